/*
 * Checks how the device handles textures when it runs on its null back end: what create, update
 * and destroy calls answer, what a recording device notes of them, and how many references the
 * device holds. Each test starts the device through InitNull and hands it textures the fixture
 * made, so a reference count read from a texture shows what the device keeps. The null back end
 * accepts 2D textures and refuses the other kinds. Lightmap and shadow textures are held until
 * they are replaced or dropped by Reset or Shutdown, the lightmap also by EndScene or a new render
 * target.
 */
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXRecordingDevice.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

class GFXDeviceTextures : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        Log::Enable(false);
        GFXDeviceContext::ResetCurrentForTests();
        for (GFXTexture *&p : a) ASSERT_TRUE(GFXTexture::CreateEmpty(&p));
    }
    void TearDown( ) override
    {
        // The device must let go of its textures before the loop below, which expects the
        // fixture's own reference to be the only one left.
        if (d.IsInitialized()) d.Shutdown();
        for (GFXTexture *p : a) { EXPECT_EQ(p->GetRefCount(), 1u); p->Release(); }
        Log::Enable(true);
    }
    bool InitNull( ) { return d.Init(0, 0, 64, 64, false, false, 0, false, nullptr, false, false, true); }

    // Declared ahead of the device, so the variable is set before the device is constructed and
    // restored after it is destroyed.
    ScopedEnv           oDriver { "SDL_VIDEODRIVER", "offscreen" };
    GFXDeviceTestAccess d;
    GFXTexture         *a[3] = { };
};

} // namespace

TEST_F(GFXDeviceTextures, NullBackEndAnswers)
{
    ASSERT_TRUE(InitNull());
    const uint8_t aPixels[16] = { };
    // Non-zero start values, so that the zeros expected below can only have been written by the
    // call.
    GFXHandle h = 7, hPixels = 7, hSecond = 7;
    EXPECT_TRUE(d.CreateHardwareTexture2D(h, 3, 2, 2, 1, 0, 0, aPixels, 16, 3, hPixels, hSecond, 0));
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(hPixels, 0u);
    EXPECT_TRUE(d.UpdateHardwareTexture2D(0, 0, 0, 0, 2, 2, 2, aPixels, 3, 0, 0));
    EXPECT_FALSE(d.CreateHardwareRenderBuffer(h, 15, 2, 2, hSecond));
    EXPECT_FALSE(d.CreateHardwareTexture3D(h, 1, 2, 2, 2, 1, 0, 0, aPixels, 16, 1, hPixels, hSecond, 0));
    EXPECT_FALSE(d.UpdateHardwareTexture3D());
    const void *aFaces[6] = { };
    EXPECT_FALSE(d.CreateHardwareTextureCUBE(h, 1, 2, 1, aFaces, 0, 1));
    EXPECT_FALSE(d.UpdateHardwareTextureCUBE(h, 0, 0, 0, 1, 1, aFaces, 1));
    GFXHandle hObject = 5;
    EXPECT_FALSE(d.CreateRenderToTextureObject(a[0], a[1], nullptr, &hObject));
    EXPECT_FALSE(d.CreateRenderToFramebufferObject(a[0], a[1], nullptr, &hObject));
    EXPECT_FALSE(d.CreateRenderToTextureObject(a[0], a[1], nullptr, nullptr));
    d.DestroyRenderToTextureObject(&hObject);           // zeroed in every case
    EXPECT_EQ(hObject, 0u);
    hObject = 5;
    d.DestroyRenderToFramebufferObject(&hObject);
    EXPECT_EQ(hObject, 0u);
    d.DestroyRenderToTextureObject(nullptr);

    // Destroys do nothing at all while the device is not initialised.
    d.Shutdown();
    hObject = 5;
    d.DestroyRenderToTextureObject(&hObject);
    EXPECT_EQ(hObject, 5u);
    // The table is static and shared by every device, so a copy is kept and put back at the end.
    // The checks between are EXPECTs, which carry on after a failure, so the restore is still
    // reached.
    GFXDevice::Variants oSaved = GFXDevice::oVariantsNULL;
    // Static, because the lambda below captures nothing and could not reach an ordinary local.
    static int iDestroys = 0;
    GFXDevice::oVariantsNULL.pDestroyHardwareTexture2D = []( GFXDevice &, GFXHandle &, GFXHandle &, GFXHandle & ) { ++iDestroys; };
    h = 9;
    d.DestroyHardwareTexture2D(h, hPixels, hSecond);
    EXPECT_EQ(iDestroys, 0);
    EXPECT_EQ(h, 9u);
    GFXDevice::oVariantsNULL = oSaved;
}

TEST_F(GFXDeviceTextures, JournalSeesTheTextureFamily)
{
    ASSERT_TRUE(InitNull());
    GFXRecordingDevice rec;
    rec.bRecordOnly = true;
    // The prepared answer 0 makes the 2D create return false. The render buffer call has no entry
    // and still returns true.
    rec.oAnswers["CreateHardwareTexture2D"] = { 0 };
    GFXHandle h = 0, hPixels = 0, hSecond = 0;
    EXPECT_FALSE(d.CreateHardwareTexture2D(h, 3, 4, 2, 1, 1, 0, nullptr, 0, 3, hPixels, hSecond, 0xFF));
    EXPECT_TRUE(d.CreateHardwareRenderBuffer(h, 15, 8, 8, hSecond));
    EXPECT_EQ(rec.Texts(), (std::vector<std::string>{ "CreateHardwareTexture2D(3, 4, 2, 1, 1, 0, @(nil), 0, 3, 255)",
                                                       "CreateHardwareRenderBuffer(15, 8, 8)" }));
}

TEST_F(GFXDeviceTextures, TextureSourcesAreCountedAndDropped)
{
    ASSERT_TRUE(InitNull());
    // Counted stores; the current object again changes nothing.
    EXPECT_TRUE(d.SetLightMap(a[0]));
    EXPECT_TRUE(d.SetLightMap(a[0]));
    EXPECT_EQ(a[0]->GetRefCount(), 2u);
    EXPECT_EQ(d.GetLightMap(), a[0]);
    EXPECT_TRUE(d.SetLightMap(a[1]));
    EXPECT_EQ(a[0]->GetRefCount(), 1u);
    // One texture in a colour slot and a depth slot is counted once for each: 1 + 1 + 1 = 3.
    EXPECT_TRUE(d.SetShadowColorTexture(0, a[2]));
    EXPECT_TRUE(d.SetShadowDepthTexture(3, a[2]));
    EXPECT_EQ(a[2]->GetRefCount(), 3u);
    GFXTexture *pOut = nullptr;
    EXPECT_TRUE(d.GetShadowDepthTexture(3, &pOut));
    EXPECT_EQ(pOut, a[2]);

    // EndScene drops the lightmap and keeps the shadow textures; Reset drops both.
    d.EndScene();
    EXPECT_EQ(d.GetLightMap(), nullptr);
    EXPECT_EQ(a[1]->GetRefCount(), 1u);
    // Still 3 after GetShadowDepthTexture as well, so that getter hands out the pointer without
    // adding a reference.
    EXPECT_EQ(a[2]->GetRefCount(), 3u);
    d.Reset();
    EXPECT_EQ(a[2]->GetRefCount(), 1u);
    // An empty slot is a successful answer with a null texture, not a failure.
    EXPECT_TRUE(d.GetShadowColorTexture(0, &pOut));
    EXPECT_EQ(pOut, nullptr);

    // A change of render target drops the lightmap; the same target keeps it.
    d.SetLightMap(a[0]);
    d.SetRenderTarget(d.GetCurrentRenderTarget());
    EXPECT_EQ(d.GetLightMap(), a[0]);
    d.SetRenderTarget(nullptr);
    EXPECT_EQ(d.GetLightMap(), nullptr);

    // Shutdown releases what is left.
    d.SetDefaultRenderTarget();
    d.SetShadowColorTexture(1, a[1]);
    // Set after the render target, since a change of target would drop it again.
    d.SetLightMap(a[1]);
    d.Shutdown();
    EXPECT_EQ(a[1]->GetRefCount(), 1u);
}
