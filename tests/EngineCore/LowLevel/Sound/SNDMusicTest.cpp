// Music resources loaded through the factory: the file's bytes kept for a back-end that streams from
// memory, the name alone for one that does not, the cursor behind the device's guards, reloads and
// destruction closing the stream.
#include "EngineCore/LowLevel/Sound/SNDMusic.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Sound/AudioBackend_NULL.h"
#include "support/RecordingAudioBackend.h"
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::RecordingAudioBackend;
using VelmoTest::ResourceSandbox;
using VelmoTest::TestSoundDevice;

namespace {

typedef std::vector<std::string> Lines;

class SNDMusicTest : public ::testing::Test
{
protected:
    SNDMusicTest( )
    {
        pOldDevice = Kernel::GetInstance()->pSNDDevice;
        Kernel::GetInstance()->pSNDDevice = &oDevice;
    }
    ~SNDMusicTest( ) override
    {
        EXPECT_EQ(oBox.LoadedCount(), 0u);
        Kernel::GetInstance()->pSNDDevice = pOldDevice;
    }

    void    Start( bool bFromMemory )
    {
        SNDDevice::Caps oCaps;
        oCaps.bMusicFromMemory = bFromMemory;
        oBackend.oInitCaps = oCaps;
        ASSERT_TRUE(oDevice.Init());
        oBackend.TakeJournal();
    }
    SNDMusic *Get( const std::string &sName )
    {
        return static_cast<SNDMusic *>(oBox.Factory().GetResource(Resource::kTypeMusic, String(sName.c_str())));
    }
    Lines   Streams( )                                              // the journal's stream operations
    {
        Lines a;
        for (const std::string &s : oBackend.TakeJournal()) if (s.compare(0, 6, "Stream") == 0) a.push_back(s);
        return a;
    }

    ResourceSandbox         oBox;
    RecordingAudioBackend   oBackend;
    TestSoundDevice         oDevice { &oBackend };
    SNDDevice              *pOldDevice;
};

} // namespace

TEST_F(SNDMusicTest, FromMemoryKeepsTheFileBytes)
{
    Start(true);
    oBackend.fStreamLength = 3.0f;
    const std::string sBytes = "OggS" + std::string(1000, '\x05');
    oBox.AddResourceFile(Resource::kTypeMusic, "Pack/Theme", sBytes);
    SNDMusic *p = Get("Pack/Theme");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Streams(), (Lines{ "StreamOpen 1004 -> true 1", "StreamGetLength 1 -> 3" }));
    EXPECT_EQ(oBackend.aStreams[1], sBytes);
    EXPECT_EQ(p->GetDeviceObject(), 1u);
    EXPECT_EQ(p->GetLength(), 3.0f);
    EXPECT_EQ(p->ComputeSystemMemoryUsed(), 28u + 1004u);

    // A reload closes the stream before its bytes are replaced
    EXPECT_TRUE(p->Reload());
    EXPECT_EQ(Streams(), (Lines{ "StreamClose 1", "StreamOpen 1004 -> true 2", "StreamGetLength 2 -> 3" }));
    p->Release();
    EXPECT_EQ(Streams(), Lines{ "StreamClose 2" });
    EXPECT_TRUE(oBackend.aStreams.empty());
}

TEST_F(SNDMusicTest, FailedOpenFreesTheBytes)
{
    Start(true);
    oBox.AddResourceFile(Resource::kTypeMusic, "Theme", std::string(500, 'x'));
    SNDMusic *p = static_cast<SNDMusic *>(oBox.Factory().CreatePersistantResource(Resource::kTypeMusic, String("Theme")));
    ASSERT_NE(p, nullptr);
    oBackend.bStreamOpenResult = false;
    EXPECT_FALSE(p->Load());
    EXPECT_EQ(Streams(), Lines{ "StreamOpen 500 -> false 0" });
    EXPECT_EQ(p->GetDeviceObject(), 0u);
    EXPECT_EQ(p->ComputeSystemMemoryUsed(), 28u);
    // No file: nothing reaches the back-end
    SNDMusic *q = static_cast<SNDMusic *>(oBox.Factory().CreatePersistantResource(Resource::kTypeMusic, String("Missing")));
    ASSERT_NE(q, nullptr);
    EXPECT_FALSE(q->Load());
    EXPECT_EQ(Streams(), Lines{ });
    p->Release();
    q->Release();
    EXPECT_EQ(Streams(), Lines{ });
}

TEST_F(SNDMusicTest, ByNameWithoutMusicFromMemory)
{
    Start(false);
    oBackend.fStreamLength = 7.0f;
    SNDMusic *p = Get("Pack/Theme");                                // no file: it is not read
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Streams(), (Lines{ "StreamOpen 10 -> true 1", "StreamGetLength 1 -> 7" }));
    EXPECT_EQ(oBackend.aStreams[1], "Pack/Theme");
    EXPECT_EQ(p->ComputeSystemMemoryUsed(), 28u);
    p->Release();
    oBackend.bStreamOpenResult = false;
    EXPECT_EQ(Get("Pack/Theme"), nullptr);
}

TEST_F(SNDMusicTest, SilentBackEndOpensByNameWithLengthZero)
{
    oDevice.UseBackend(AudioBackend_NULL::GetInstance());
    ASSERT_TRUE(oDevice.Init());
    SNDMusic *p = Get("Theme");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetDeviceObject(), 0u);
    EXPECT_EQ(p->GetLength(), 0.0f);
    EXPECT_EQ(p->GetCursor(), 0.0f);
    p->Release();
    oDevice.Shutdown();
    oDevice.UseBackend(&oBackend);
}

TEST_F(SNDMusicTest, NothingLoadsWithoutAnInitialisedDevice)
{
    oBox.AddResourceFile(Resource::kTypeMusic, "Theme", "OggS....");
    EXPECT_EQ(Get("Theme"), nullptr);
    EXPECT_EQ(Streams(), Lines{ });
}

TEST_F(SNDMusicTest, CursorIsGuarded)
{
    Start(false);
    oBackend.fCursor = 1.25f;
    SNDMusic *p = Get("Theme");
    ASSERT_NE(p, nullptr);
    oBackend.TakeJournal();
    EXPECT_EQ(p->GetCursor(), 1.25f);
    oDevice.SetSuspended(true);
    EXPECT_EQ(p->GetCursor(), 0.0f);
    EXPECT_EQ(Streams(), Lines{ "StreamGetCursor 1 -> 1.25" });
    // Destroyed while suspended: the back-end is not reached
    p->Release();
    EXPECT_EQ(Streams(), Lines{ });
    oDevice.SetSuspended(false);
}
