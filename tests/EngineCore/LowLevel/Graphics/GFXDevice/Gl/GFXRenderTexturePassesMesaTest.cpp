// Post-effect passes between render textures on the machine's own OpenGL driver (Mesa llvmpipe,
// SDL's offscreen video driver): a pass into a fresh render texture smaller than the window covers
// the whole texture (the viewport follows the bound texture, not the window), and the next pass,
// with the filters the bracket keeps, reads what was drawn, at a plain and a rectangle size.

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/GLDriverLeaks.h"
#include "support/ScopedEnv.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint16_t kWindow = 64;

class GFXRenderTexturePassesMesa : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        KeepGLDriverLoaded();
        GFXDeviceContext::ResetCurrentForTests();
        pSavedOutput = Log::pOutputFile;
        Log::SetOutputFile(nullptr);
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        d = k.pGFXDevice;
        ASSERT_NE(d, nullptr);
        if (!d->Init(0, 0, kWindow, kWindow, false, false, 0, false, nullptr, false, false, false) || d->GetDriver() != GFXDevice::kDriverOpenGL)
            VELMO_NEEDS(kMesa, "no OpenGL");
        if (!d->GetCaps()->bVertexPrograms || !d->GetCaps()->bFragmentPrograms || !d->GetCaps()->bFramebufferObjects)
            VELMO_NEEDS(kMesa, "no ARB programs or framebuffer objects");
        d->EnableVertexPrograms(true);
        d->EnableFragmentPrograms(true);
        ASSERT_TRUE(d->BeginScene(true, true, false));
    }
    void TearDown( ) override
    {
        for (GFXHandle &h : aTargets) if (h != 0) d->DestroyRenderToTextureObject(&h);
        for (GFXTexture *p : aTextures) p->Release();
        if (d != nullptr && d->IsInsideScene()) d->EndScene();
        k.Shutdown();
        GFXDeviceContext::ResetCurrentForTests();
        Log::SetOutputFile(pSavedOutput);
    }

    GFXTexture *Texture( GFXTexture::Usage e, GFXTexture::Format f, uint16_t w, uint16_t h, const std::vector<uint8_t> &aPixels = { } )
    {
        GFXTexture *p = static_cast<GFXTexture *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeTexture));
        EXPECT_NE(p, nullptr);
        if (p == nullptr) return nullptr;
        aTextures.push_back(p);
        EXPECT_TRUE(p->CreateFromMemory(f, e, 0, w, h, 1, aPixels.empty() ? nullptr : aPixels.data(), aPixels.size(), 1, 0));
        return p;
    }
    // A colour render texture with a depth buffer of its own, and its render-to-texture object
    GFXHandle Target( GFXTexture *&pColor, uint16_t w, uint16_t h )
    {
        pColor = Texture(GFXTexture::kUsageRenderTarget, GFXTexture::Format(d->GetCaps()->eColorFormat32), w, h);
        GFXTexture *pDepth = Texture(GFXTexture::kUsageRenderBuffer, GFXTexture::kFormatDepth24, w, h);
        GFXHandle hTarget = 0;
        EXPECT_TRUE(d->CreateRenderToTextureObject(pColor, pDepth, nullptr, &hTarget));
        aTargets.push_back(hTarget);
        return hTarget;
    }
    // One full-screen pass drawn into a target
    void PassInto( GFXHandle h, const std::function<bool( )> &fPass )
    {
        ASSERT_TRUE(d->EnableRenderToTexture(h));
        ASSERT_TRUE(d->DrawSfxBegin());
        EXPECT_TRUE(fPass());
        d->DrawSfxEnd();
        d->DisableRenderToTexture();
    }
    // The target's pixels, RGBA bytes from the bottom row up
    std::vector<uint8_t> Read( GFXHandle h, uint16_t w, uint16_t hh )
    {
        std::vector<uint8_t> a(size_t(w) * hh * 4, 0xCD);
        EXPECT_TRUE(d->EnableRenderToTexture(h));
        GLEntryPoints::oTable.glReadPixels(0, 0, w, hh, GL_RGBA, GL_UNSIGNED_BYTE, a.data());
        EXPECT_EQ(GLEntryPoints::oTable.glGetError(), GLenum(GL_NO_ERROR));
        d->DisableRenderToTexture();
        return a;
    }

    ScopedEnv oDriver { "SDL_VIDEODRIVER", "offscreen" };
    ScopedEnv oThreads { "LP_NUM_THREADS", "1" };
    Kernel &k = *Kernel::GetInstance();
    GFXDevice *d = nullptr;
    std::vector<GFXTexture *> aTextures;
    std::vector<GFXHandle> aTargets;
    FILE *pSavedOutput = nullptr;
};

// The soft-shadow chain: a term in the source's alpha replicated into render texture A, A blurred
// across into render texture B. B holds the blurred term (not black), at a plain and a rectangle size.
TEST_F(GFXRenderTexturePassesMesa, BlurReadsAFreshlyDrawnRenderTexture)
{
    struct Size { uint16_t w, h; };
    for (const Size s : { Size{ 32, 32 }, Size{ 24, 20 } })
    {
        SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
        // Alpha 255 in one column, colour black everywhere
        std::vector<uint8_t> aSource(size_t(s.w) * s.h * 4, 0);
        for (uint16_t y = 0; y < s.h; ++y) aSource[4 * (size_t(y) * s.w + s.w / 2) + 3] = 255;
        GFXTexture *pSource = Texture(GFXTexture::kUsageStatic, GFXTexture::kFormatR8G8B8A8, s.w, s.h, aSource);
        GFXTexture *pA = nullptr, *pB = nullptr;
        const GFXHandle hA = Target(pA, s.w, s.h), hB = Target(pB, s.w, s.h);
        ASSERT_TRUE(pSource && pA && pB && hA && hB);

        PassInto(hA, [&] { return d->DrawSfxAlphaReplicate(pSource); });
        PassInto(hB, [&] { return d->DrawSfxBlurU(pA, GFXDevice::kSfxBlendTypeReplace, 1.0f, 1.0f); });

        const std::vector<uint8_t> a = Read(hA, s.w, s.h), b = Read(hB, s.w, s.h);
        const int y = s.h / 2, x = s.w / 2;
        auto At = [&]( const std::vector<uint8_t> &v, int px ) { return int(v[4 * (size_t(y) * s.w + px)]); };
        EXPECT_EQ(At(a, x), 255);
        EXPECT_EQ(At(a, x - 4), 0);
        EXPECT_EQ(int(a[4 * (size_t(s.h - 1) * s.w + x)]), 255) << "the top row of A was drawn";
        // The blur keeps part of the column in place, spreads some either side, nothing far away
        EXPECT_GT(At(b, x), 40);
        EXPECT_LT(At(b, x), 200);
        EXPECT_GT(At(b, x - 1), 10);
        EXPECT_GT(At(b, x + 1), 10);
        EXPECT_EQ(At(b, x - 5), 0);
        EXPECT_EQ(At(b, x + 5), 0);
    }
}

} // namespace
