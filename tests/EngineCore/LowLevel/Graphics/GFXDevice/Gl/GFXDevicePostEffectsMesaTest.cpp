// Post-effect passes on the machine's own OpenGL driver (Mesa llvmpipe, SDL's offscreen video
// driver), on a 16 x 16 window: a copy texel for texel, every blend type over a known target, a
// seven-tap blur of one bright texel against the kernel weights with linear filtering, gamma,
// linear depth packed into four channels then decoded, and a bloom chain against a golden image
// (tests/data/golden/bloom_chain.ppm; VELMO_UPDATE_GOLDEN=1 writes it anew).

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/DeterministicFrames.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXRenderTargetTestAccess.h"
#include "support/GLDriverLeaks.h"
#include "support/GoldenImage.h"
#include "support/ScopedEnv.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;

namespace {

constexpr int kSize = 16;

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

// A texture of RGBA bytes on the device
struct TestTexture : GFXTexture
{
    TestTexture( GFXDevice &d, uint16_t w, uint16_t h, const std::vector<uint8_t> &aRGBA ) : oDevice(d)
    {
        iWidth = w;
        iHeight = h;
        eFormat = kFormatR8G8B8A8;
        GFXHandle hTexture = 0;
        bOK = d.CreateHardwareTexture2D(hTexture, kFormatR8G8B8A8, w, h, 1, 0, 0, aRGBA.data(), aRGBA.size(), kFormatR8G8B8A8,
                                        hPixels, hSecond, 0);
        iHardwareHandle = hTexture;
    }
    ~TestTexture( ) override
    {
        GFXHandle h = iHardwareHandle;
        if (h != 0) oDevice.DestroyHardwareTexture2D(h, hPixels, hSecond);
        iHardwareHandle = 0;
    }
    GFXDevice  &oDevice;
    GFXHandle   hPixels = 0, hSecond = 0;
    bool        bOK = false;
};

std::vector<uint8_t> Uniform( int w, int h, uint32_t v )
{
    std::vector<uint8_t> a(size_t(w) * h * 4);
    for (size_t i = 0; i < a.size(); i += 4)
        for (int k = 0; k < 4; ++k) a[i + k] = uint8_t(v >> (24 - 8 * k));
    return a;
}

class GFXDevicePostEffectsMesa : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        KeepGLDriverLoaded();
        Ctx::ResetCurrentForTests();
        if (!d.InitOpenGL(kSize, kSize)) VELMO_NEEDS(kMesa, "no OpenGL");
        if (!d.GetCaps()->bVertexPrograms || !d.GetCaps()->bFragmentPrograms) VELMO_NEEDS(kMesa, "no ARB programs");
        d.EnableVertexPrograms(true);
        d.EnableFragmentPrograms(true);
        ASSERT_TRUE(d.BeginScene(true, true, false));
    }
    void TearDown( ) override
    {
        if (d.IsInsideScene()) d.EndScene();
        d.Shutdown();
    }
    void Clear( uint32_t v ) { d.Clear(true, true, false, true, Color(v), true, true, true, true); }
    void Read( )
    {
        aPixels.assign(kSize * kSize * 4, 0);
        GLEntryPoints::oTable.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, aPixels.data());
        EXPECT_EQ(GLEntryPoints::oTable.glGetError(), GLenum(GL_NO_ERROR));
    }
    const uint8_t *Pixel( int x, int y ) const { return &aPixels[4 * (kSize * y + x)]; }

    // The frame as read (bottom row first), for the golden images (shared tolerance of GoldenImage)
    GoldenImage::Image Frame( ) const                               { return GoldenImage::FromRGBA(aPixels.data(), kSize, kSize, true); }

    ScopedEnv oDriver { "SDL_VIDEODRIVER", "offscreen" };
    DeterministicFrames oFixed;
    GFXDeviceTestAccess d;
    std::vector<uint8_t> aPixels;
};

TEST_F(GFXDevicePostEffectsMesa, CopyIsTexelExact)
{
    std::vector<uint8_t> a(kSize * kSize * 4);
    for (int i = 0; i < kSize * kSize; ++i)
    {
        a[4 * i] = uint8_t(i);
        a[4 * i + 1] = uint8_t(255 - i);
        a[4 * i + 2] = uint8_t(i * 7);
        a[4 * i + 3] = 255;
    }
    TestTexture t(d, kSize, kSize, a);
    ASSERT_TRUE(t.bOK);
    Clear(0x000000FF);
    ASSERT_TRUE(d.DrawSfxBegin());
    ASSERT_TRUE(d.DrawSfxColorCopy(&t, false));
    d.DrawSfxEnd();
    Read();
    int iBad = 0;
    for (int i = 0; i < kSize * kSize; ++i)
        for (int k = 0; k < 3; ++k) iBad += aPixels[4 * i + k] != a[4 * i + k];
    EXPECT_EQ(iBad, 0);
}

TEST_F(GFXDevicePostEffectsMesa, BlendTypes)
{
    // Source (200, 100, 50) drawn with alpha = factor 0.5 over the target (40, 80, 160)
    TestTexture t(d, 4, 4, Uniform(4, 4, 0xC86432FF));
    ASSERT_TRUE(t.bOK);
    const float s[3] = { 200.0f, 100.0f, 50.0f }, g[3] = { 40.0f, 80.0f, 160.0f }, a = 0.5f;
    for (int iType = 0; iType <= 6; ++iType)
    {
        SCOPED_TRACE(iType);
        Clear(0x2850A0FF);
        ASSERT_TRUE(d.DrawSfxBegin());
        ASSERT_TRUE(d.DrawSfxByPass(&t, GFXDevice::SfxBlendType(iType), a));
        d.DrawSfxEnd();
        Read();
        for (int k = 0; k < 3; ++k)
        {
            float e = 0.0f;
            switch (iType)
            {
            case 0: e = s[k] * a; break;
            case 1: e = s[k] * a + g[k] * (1.0f - a); break;
            case 2: e = g[k] * s[k] / 255.0f; break;
            case 3: e = 2.0f * g[k] * s[k] / 255.0f; break;
            case 4: e = s[k] * a + g[k]; break;
            case 5: e = s[k] + g[k] * a; break;
            default: e = s[k] + g[k]; break;
            }
            e = std::min(e, 255.0f);
            EXPECT_NEAR(float(Pixel(8, 8)[k]), e, 2.0f) << "channel " << k;
        }
    }
}

TEST_F(GFXDevicePostEffectsMesa, SevenTapBlurReproducesTheKernel)
{
    // One white texel at x = 8 of a black row; each pixel sums the taps at 0.75, 1.75 and 2.75
    // texels either side, each read with linear filtering
    std::vector<uint8_t> a = Uniform(kSize, kSize, 0x000000FF);
    for (int y = 0; y < kSize; ++y)
        for (int k = 0; k < 3; ++k) a[4 * (kSize * y + 8) + k] = 255;
    TestTexture t(d, kSize, kSize, a);
    ASSERT_TRUE(t.bOK);
    Clear(0x000000FF);
    ASSERT_TRUE(d.DrawSfxBegin());
    ASSERT_TRUE(d.DrawSfxBlurU(&t, GFXDevice::kSfxBlendTypeReplace, 1.0f, 1.0f));
    d.DrawSfxEnd();
    Read();
    const float aOffsets[7] = { -2.75f, -1.75f, -0.75f, 0.0f, 0.75f, 1.75f, 2.75f };
    const float aWeights[7] = { 0.05f, 0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.05f };
    for (int x = 0; x < kSize; ++x)
    {
        float e = 0.0f;
        for (int i = 0; i < 7; ++i) e += aWeights[i] * std::max(0.0f, 1.0f - std::fabs(float(x) + aOffsets[i] - 8.0f));
        EXPECT_NEAR(float(Pixel(x, 5)[0]), 255.0f * e, 3.0f) << "x " << x;
    }
}

TEST_F(GFXDevicePostEffectsMesa, Gamma)
{
    TestTexture t(d, 4, 4, Uniform(4, 4, 0x40804000 | 0xFF));
    ASSERT_TRUE(t.bOK);
    Clear(0x000000FF);
    ASSERT_TRUE(d.DrawSfxBegin());
    ASSERT_TRUE(d.DrawSfxGamma(&t, 2.2f));
    d.DrawSfxEnd();
    Read();
    EXPECT_NEAR(float(Pixel(3, 3)[0]), 255.0f * std::pow(64.0f / 255.0f, 1.0f / 2.2f), 2.0f);
    EXPECT_NEAR(float(Pixel(3, 3)[1]), 255.0f * std::pow(128.0f / 255.0f, 1.0f / 2.2f), 2.0f);
}

TEST_F(GFXDevicePostEffectsMesa, LineariseAndPackDecodes)
{
    // Stored depths in the red channel of a colour texture read as the depth map
    const float n = 1.0f, f = 100.0f;
    std::vector<uint8_t> a = Uniform(kSize, kSize, 0x000000FF);
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y) a[4 * (kSize * y + x)] = uint8_t(x * 16 + 8);
    TestTexture t(d, kSize, kSize, a);
    ASSERT_TRUE(t.bOK);
    Clear(0x000000FF);
    ASSERT_TRUE(d.DrawSfxBegin());
    ASSERT_TRUE(d.DrawSfxDepthLinearizeAndPack(&t, n, f));
    d.DrawSfxEnd();
    Read();
    for (int x = 0; x < kSize; ++x)
    {
        const float dv = float(x * 16 + 8) / 255.0f;
        const float e = 1.0f / ((f + n) / (2.0f * n) + (n - f) / (2.0f * n) * (2.0f * dv - 1.0f));
        const uint8_t *p = Pixel(x, 4);
        const float dec = p[0] / 255.0f + p[1] / 65025.0f + p[2] / 16581375.0f + p[3] / 4228250625.0f;
        EXPECT_NEAR(dec, std::min(e, 1.0f), 0.005f) << "x " << x;
    }
}

TEST_F(GFXDevicePostEffectsMesa, DepthCopyReachesTheDepthBuffer)
{
    // The copy programs exist only for Direct3D; through the fixed pipeline the quad's own depth
    // (the middle of the range) must still reach the buffer, which a disabled depth test would stop
    d.EnableVertexPrograms(false);
    d.EnableFragmentPrograms(false);
    TestTexture t(d, 4, 4, Uniform(4, 4, 0x808080FF));
    ASSERT_TRUE(t.bOK);
    Clear(0x000000FF);
    ASSERT_TRUE(d.DrawSfxBegin());
    ASSERT_TRUE(d.DrawSfxDepthCopy(&t));
    d.DrawSfxEnd();
    std::vector<float> aDepth(kSize * kSize, -1.0f);
    GLEntryPoints::oTable.glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, aDepth.data());
    EXPECT_EQ(GLEntryPoints::oTable.glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_NEAR(aDepth[kSize * 8 + 8], 0.5f, 0.01f);
    EXPECT_NEAR(aDepth[0], 0.5f, 0.01f);
    // Colour writes were off for the copy
    Read();
    EXPECT_EQ(int(Pixel(8, 8)[0]), 0);
}

TEST_F(GFXDevicePostEffectsMesa, BloomChainMatchesItsGoldenImage)
{
    // A dark scene with a white square and a grey bar: high pass, blur across then down, composite.
    // All at the scene's size: the downsampling taps, made for a half-size target, fall on texel
    // edges here and shift the glow half a texel toward the origin
    std::vector<uint8_t> a = Uniform(kSize, kSize, 0x101830FF);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            uint8_t *p = &a[4 * (kSize * y + x)];
            if (x >= 6 && x < 10 && y >= 6 && y < 10) p[0] = p[1] = p[2] = 255;
            else if (y == 2) p[0] = p[1] = p[2] = 100;
        }
    TestTexture oScene(d, kSize, kSize, a), oBloom(d, kSize, kSize, Uniform(kSize, kSize, 0));
    ASSERT_TRUE(oScene.bOK && oBloom.bOK);
    GFXRenderTarget *pWindow = d.GetDefaultRenderTarget();
    ASSERT_NE(pWindow, nullptr);
    auto Pass = [&]( const std::function<bool( )> &fn, bool bCopy )
    {
        Clear(0x000000FF);
        ASSERT_TRUE(d.DrawSfxBegin());
        ASSERT_TRUE(fn());
        d.DrawSfxEnd();
        if (bCopy) { ASSERT_TRUE(GFXRenderTargetTestAccess::CopyToTexture_GL(*pWindow, &oBloom)); }
    };
    auto Chain = [&]( )
    {
        Pass([&] { return d.DrawSfxDownsampleHiPass(&oScene, GFXDevice::kSfxBlendTypeReplace, 1.0f, 0.5f, 1.0f); }, true);
        Pass([&] { return d.DrawSfxBlurU(&oBloom, GFXDevice::kSfxBlendTypeReplace, 1.0f, 1.0f); }, true);
        Pass([&] { return d.DrawSfxBlurV(&oBloom, GFXDevice::kSfxBlendTypeReplace, 1.0f, 1.0f); }, true);
        Pass([&] { return d.DrawSfxBloomComposite(&oScene, 1.0f, &oBloom, 1.0f); }, false);
        Read();
        return Frame();
    };
    const GoldenImage::Image oFirst = Chain();
    // The square glows past its edge; the grey bar is under the threshold and stays as it was
    EXPECT_GT(int(Pixel(5, 7)[0]), 0x10 + 8);
    EXPECT_EQ(int(Pixel(7, 7)[0]), 255);
    EXPECT_NEAR(int(Pixel(1, 2)[0]), 100, 2);
    EXPECT_TRUE(GoldenImage::MatchesGolden(oFirst, "bloom_chain"));
    EXPECT_TRUE(GoldenImage::Identical(oFirst, Chain()));          // the chain again: the same pixels
}

} // namespace
