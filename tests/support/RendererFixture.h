#pragma once
// An initialised kernel with its device on the null back-end (a 256 x 192 default target, current),
// a renderer of its own on that device, a journal of the device's calls (record-only: every call
// answered true unless a test sets answers or runs the device), and a scene builder that
// makes scenes and cameras through the engine's own factories.
//
//   class MyTest : public RendererFixture { };
//   TEST_F(MyTest, X) { Scene *s = NewScene(); AddCamera(s, true); r->Draw(s, true); rec.Names(); }

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/GFXRecordingDevice.h"
#include "support/JournalMatchers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

class RendererFixture : public ::testing::Test
{
protected:
    using Kernel = Corvane::EngineCore::Kernel;
    using Scene = Corvane::EngineCore::Scene;
    using Object = Corvane::EngineCore::Object;
    using Renderer = Corvane::EngineCore::Renderer;
    using GFXDevice = Corvane::EngineCore::GFXDevice;
    using GFXRenderTarget = Corvane::EngineCore::GFXRenderTarget;

    void SetUp( ) override
    {
        pSavedOutput = Corvane::EngineCore::Log::pOutputFile;
        Corvane::EngineCore::Log::SetOutputFile(nullptr);
        ASSERT_TRUE(k.Init(KernelMode()));
        ASSERT_TRUE(k.pGFXDevice->Init(0, 0, kWidth, kHeight, false, true, 0, false, nullptr, false, false, true));
        pTarget = k.pGFXDevice->GetDefaultRenderTarget();
        ASSERT_NE(pTarget, nullptr);
        if (k.pGFXDevice->GetCurrentRenderTarget() != pTarget) k.pGFXDevice->SetRenderTarget(pTarget);
        Corvane::EngineCore::GFXDeviceContext::SetCurrent(pTarget->GetDeviceContext());
        r = std::make_unique<Renderer>(k.pGFXDevice);
        rec.Clear();
        rec.bRecordOnly = true;                     // the device answers: the journal shows the renderer's own calls
    }
    void TearDown( ) override
    {
        rec.bRecordOnly = false;                    // the teardown runs on the device
        r.reset();
        for (Scene *s : aScenes) s->Release();
        k.Shutdown();
        Corvane::EngineCore::Log::SetOutputFile(pSavedOutput);
    }

    // Scene builder
    Scene *NewScene( )
    {
        Scene *s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
        if (s) aScenes.push_back(s);
        return s;
    }
    // A camera object in the scene, made active when asked
    Object *AddCamera( Scene *s, bool bActive )
    {
        Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        EXPECT_NE(p, nullptr);
        if (p == nullptr) return nullptr;
        EXPECT_TRUE(s->AddObject(p));
        p->Release();
        if (bActive) s->SetActiveCamera(p);
        return p;
    }
    GFXDevice *Device( )                            { return k.pGFXDevice; }
    // The kernel's mode; a fixture of authoring code returns Kernel::kModeAuthoring
    virtual Kernel::Mode KernelMode( ) const        { return Kernel::kModeClient; }

    static constexpr uint16_t kWidth = 256, kHeight = 192;
    Kernel &k = *Kernel::GetInstance();
    GFXRecordingDevice rec;
    std::unique_ptr<Renderer> r;
    GFXRenderTarget *pTarget = nullptr;
    std::vector<Scene *> aScenes;
    FILE *pSavedOutput = nullptr;
};
