#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "support/ByteWriter.h"
#include "support/HangBound.h"
#include "support/ResourceSandbox.h"
#include "support/SceneFileWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::ResourceSandbox;
using VelmoTest::SceneFileWriter;

namespace {

std::vector<std::string> aLines;
void OnMessage( int, const char *p ) { aLines.push_back(p); }

bool Has( const std::vector<std::string> &a, const std::string &s )
{
    for (const std::string &x : a) if (x.find(s) != std::string::npos) return true;
    return false;
}

constexpr uint8_t kXML = Resource::kTypeXMLTemplate;

class ScenePreloadingTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    SceneFactory *f = nullptr;
    std::unique_ptr<ResourceSandbox> pBox;
    Scene *p = nullptr;

    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        f = k.GetSceneFactory();
        pBox = std::make_unique<ResourceSandbox>(Kernel::kModeClient);
        aLines.clear();
        Log::SetMessageCallback(OnMessage);
        p = f->CreatePersistantScene(String("Level"));
    }
    void TearDown( ) override
    {
        p->Release();
        Log::SetMessageCallback(nullptr);
        // The worker may still be sizing a preload with the sandbox's paths and mode: its work goes
        // (under the worker's locks) before the sandbox puts the kernel's back
        if (k.pFileManager) k.pFileManager->Reset();
        pBox.reset();
        k.Shutdown();
    }
    std::vector<std::string> &Warnings( )                           { return ResourceSandbox::aWarnings; }

    // A scene file referencing n XML templates R0 .. Rn-1, whose files exist
    void PutScene( uint32_t n )
    {
        SceneFileWriter::Values v;
        for (uint32_t i = 0; i < n; ++i)
        {
            const std::string s = "R" + std::to_string(i);
            v.aReferences.push_back({ kXML, s });
            pBox->AddResourceFile(kXML, s, "<a/>");
        }
        pBox->Tree().AddFile("Scenes/Level.scn", SceneFileWriter::File(42, v).String());
    }
    // Steps until the status is 1 or -1; the statuses seen
    std::vector<float> Run( )
    {
        std::vector<float> a;
        for (const auto tEnd = VelmoTest::HangDeadline(); std::chrono::steady_clock::now() < tEnd; )
        {
            k.pFileManager->Update();
            const float s = p->StepPreloading();
            a.push_back(s);
            if (s == 1.0f || s == -1.0f) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return a;
    }
};

} // namespace

TEST_F(ScenePreloadingTest, StatusRisesFromZeroToOneAndLoadUsesWhatWasGathered)
{
    PutScene(6);
    ASSERT_TRUE(p->StartPreloading(Array<String, 0>(), 0));
    const std::vector<float> a = Run();
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.front(), 0.0f);                                     // the scene file is still being read
    EXPECT_EQ(a.back(), 1.0f);
    float fLast = 0.0f;
    for (size_t i = 0; i + 1 < a.size(); ++i)
    {
        EXPECT_LE(a[i], 0.99f);
        EXPECT_GE(a[i], fLast);
        // Mode 0 loads one resource per step: n / 6 rises by at most one sixth
        EXPECT_LE(std::lround((a[i] - fLast) * 6.0f), 1);
        fLast = a[i];
    }

    // Load takes the file preloading left open: it is gone from the disk now
    std::remove(pBox->Tree().Path("Scenes/Level.scn").c_str());
    ASSERT_TRUE(p->Load());
    EXPECT_EQ(p->GetPreloadingStatus(), 1.0f);
    EXPECT_TRUE(Has(aLines, "Preloading statistics:"));
    EXPECT_TRUE(Has(aLines, "- XML:               6 files, "));
    EXPECT_TRUE(Has(aLines, "- Total:             6 files, "));
}

TEST_F(ScenePreloadingTest, BatchSizeComesFromTheMode)
{
    PutScene(12);
    ASSERT_TRUE(p->StartPreloading(Array<String, 0>(), 4));
    const std::vector<float> a = Run();
    ASSERT_EQ(a.back(), 1.0f);
    float fLast = 0.0f;
    long iLargest = 0;
    for (size_t i = 0; i + 1 < a.size(); ++i)
    {
        const long d = std::lround((a[i] - fLast) * 12.0f);
        EXPECT_LE(d, 4);
        iLargest = std::max(iLargest, d);
        fLast = a[i];
    }
    EXPECT_GT(iLargest, 1);
}

TEST_F(ScenePreloadingTest, ModelsAddTheirResourcesAndMissingModelsAreDropped)
{
    PutScene(1);
    // A model referencing one more template
    ByteWriter m;
    m.Str("NcP").U32(0).U8(6).U8(0).U16(0);
    m.BeginSection().U32(1).U8(kXML).Str("FromModel").EndSection();
    m.U32(0).BeginSection().EndSection();
    pBox->Tree().AddFile("Models/Hero.mdo", m.String());
    pBox->AddResourceFile(kXML, "FromModel", "<b/>");

    Array<String, 0> aModels;
    aModels.Add(String("Hero"));
    aModels.Add(String("Missing"));
    ASSERT_TRUE(p->StartPreloading(aModels, 2));
    EXPECT_EQ(p->GetPreloadingStatus(), 0.0f);
    const std::vector<float> a = Run();
    ASSERT_EQ(a.back(), 1.0f);
    ASSERT_TRUE(p->Load());
    EXPECT_EQ(p->GetPreloadedModelCount(), 1u);
    EXPECT_TRUE(Has(aLines, "   2 files, "));                       // the scene's template and the model's
}

TEST_F(ScenePreloadingTest, RefusalsAndFailures)
{
    PutScene(0);
    ASSERT_TRUE(p->StartPreloading(Array<String, 0>(), 1));
    EXPECT_FALSE(p->StartPreloading(Array<String, 0>(), 1));
    EXPECT_TRUE(Has(Warnings(), "Trying to preload a scene that is already preloading"));
    EXPECT_EQ(Run().back(), 1.0f);
    ASSERT_TRUE(p->Load());
    EXPECT_FALSE(Has(aLines, "Preloading statistics:"));           // the resource stage had nothing to sort
    EXPECT_FALSE(p->StartPreloading(Array<String, 0>(), 1));
    EXPECT_TRUE(Has(Warnings(), "Trying to preload a scene that is already loaded"));

    Scene *q = f->CreateTemporaryScene(nullptr);
    EXPECT_FALSE(q->StartPreloading(Array<String, 0>(), 1));
    EXPECT_TRUE(Has(Warnings(), "Trying to preload a scene with an empty file name"));
    q->Release();

    // A scene whose file does not exist stops with -1 and goes back to idle
    Scene *r = f->CreatePersistantScene(String("Nowhere"));
    ASSERT_TRUE(r->StartPreloading(Array<String, 0>(), 1));
    float s = 0.0f;
    for (const auto tEnd = VelmoTest::HangDeadline(); s == 0.0f && std::chrono::steady_clock::now() < tEnd; )
    {
        k.pFileManager->Update();
        s = r->StepPreloading();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(s, -1.0f);
    EXPECT_TRUE(r->StartPreloading(Array<String, 0>(), 1));         // idle again
    r->StopPreloading(true);
    r->Release();
}

TEST_F(ScenePreloadingTest, RefusedQueueReadsTheSceneFileAtOnce)
{
    PutScene(3);
    // No queue to take the file: it is read at once
    FileManager *pFiles = k.pFileManager;
    k.pFileManager = nullptr;
    const bool bStarted = p->StartPreloading(Array<String, 0>(), 1);
    k.pFileManager = pFiles;
    ASSERT_TRUE(bStarted);
    // The file was read at once: the resource stage starts with the first step
    const std::vector<float> a = Run();
    EXPECT_EQ(a.back(), 1.0f);
    ASSERT_TRUE(p->Load());
    EXPECT_TRUE(Has(aLines, "- XML:               3 files, "));
}
