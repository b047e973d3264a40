// Full-screen effects of the window render target on the machine's own driver (Mesa llvmpipe through
// SDL's offscreen video driver), checked pixel by pixel.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GLDriverLeaks.h"
#include "support/ScopedEnv.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace Corvane::EngineCore;
using T = GFXRenderTarget;

TEST(GFXRenderTargetEffectsMesa, LevelsOverAUniformFrameGivesTheFormulasColour)
{
    ScopedEnv oDriver("SDL_VIDEODRIVER", "offscreen");
    KeepGLDriverLoaded();
    GFXDeviceContext::ResetCurrentForTests();
    GFXDeviceTestAccess d;
    constexpr uint16_t kSize = 32;
    if (!d.InitOpenGL(kSize, kSize)) VELMO_NEEDS(kMesa, "no OpenGL");
    T *t = d.GetDefaultRenderTarget();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->EnableFSFXSupport(true));
    d.EnableVertexPrograms(false);                              // the colour pass through the fixed pipeline
    d.EnableFragmentPrograms(false);

    // Master 0.5, levels (1, 0.5, 0): the colour drawn is (0.5, 0.375, 0.25) and blend type 3
    // doubles its product with the frame: frame x (1, 0.75, 0.5)
    t->EnableFSFX(T::kFSFXTypeLevels, true);
    t->SetFSFXParameter(T::kFSFXParamLevelsMaster, 0.5f);
    t->SetFSFXParameter(T::kFSFXParamLevelsRed, 1.0f);
    t->SetFSFXParameter(T::kFSFXParamLevelsGreen, 0.5f);
    t->SetFSFXParameter(T::kFSFXParamLevelsBlue, 0.0f);

    ASSERT_TRUE(d.BeginScene(false, false, false));
    ASSERT_TRUE(d.Clear(true, true, true, true, GFXColor(200.0f / 255.0f, 100.0f / 255.0f, 160.0f / 255.0f, 1.0f), true, true, true, true));
    EXPECT_TRUE(t->PerformColorBasedFSFX());
    GFXDeviceContext::CommitState(GFXDeviceContext::GetCurrent());

    const GLEntryPoints &gl = GLEntryPoints::oTable;
    gl.glFinish();
    std::vector<uint8_t> a(size_t(kSize) * kSize * 4);
    gl.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, a.data());
    // The colour's bytes: 0.5 -> 127, 0.375 -> 95, 0.25 -> 63; the frame times twice them over 255
    const int aExpected[3] = { 2 * 200 * 127 / 255, 2 * 100 * 95 / 255, 2 * 160 * 63 / 255 };
    for (size_t i = 0; i < a.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            ASSERT_LE(std::abs(int(a[i + c]) - aExpected[c]), 1) << "pixel " << i / 4 << " channel " << c << ": " << int(a[i + c]);
    d.EndScene();
    EXPECT_TRUE(d.Shutdown());
    GFXDeviceContext::ResetCurrentForTests();
}
