// The device's generated resources: contents, the random seeds put back, and the same results
// from every device.

#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/TextureBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// A resource factory in the Kernel for the device's temporary resources, while it lives
struct KernelFactory
{
    ResourceFactory     oFactory;
    // This initialiser runs before the constructor body, so it saves the old pointer before the
    // body replaces it.
    ResourceFactory    *pOld = Kernel::GetInstance()->pResourceFactory;
    KernelFactory( )    { Kernel::GetInstance()->pResourceFactory = &oFactory; }
    ~KernelFactory( )   { Kernel::GetInstance()->pResourceFactory = pOld; }
};

// The noise texels as the device made them (kept as a system copy where the context can be lost)
std::vector<uint8_t> NoiseOfANewDevice( )
{
    // Declared ahead of the back-end, so the factory is still installed while the back-end and its
    // device are destroyed.
    KernelFactory f;
    TextureBackend b;
    b.Caps().bGraphicContextCanBeLost = true;
    EXPECT_TRUE(b.oDevice.CheckNoiseTexture());
    GFXTexture *p = b.oDevice.NoiseTexture();
    EXPECT_TRUE(p != nullptr && p->GetSystemCopy() != nullptr);
    // The expectation above doesn't stop the function, so this return keeps a missing texture from
    // being dereferenced; the caller then fails on the size.
    if (p == nullptr || p->GetSystemCopy() == nullptr) return { };
    EXPECT_EQ(p->GetWidth(), 16);
    EXPECT_EQ(p->GetFormat(), GFXTexture::kFormatR8G8B8A8);
    EXPECT_TRUE(b.oDevice.CheckNoiseTexture());             // made once
    EXPECT_EQ(b.aCreates.size(), 1u);
    return std::vector<uint8_t>(p->GetSystemCopy(), p->GetSystemCopy() + p->GetSystemCopySize());
}

} // namespace

TEST(GFXDeviceBuiltInsTest, NoiseIsTheSameForEveryDeviceAndLeavesTheSequenceAlone)
{
    // The two runs start from different seeds, so equal texels show that the noise doesn't depend
    // on the caller's seed, and the seed read afterwards shows that it was put back.
    Math::SetRandomSeed(4242);
    const std::vector<uint8_t> a = NoiseOfANewDevice();
    EXPECT_EQ(Math::GetRandomSeed(), 4242);
    Math::SetRandomSeed(0);                                 // stored as 1, and 1 comes back
    const std::vector<uint8_t> b = NoiseOfANewDevice();
    EXPECT_EQ(Math::GetRandomSeed(), 1);
    // 16 by 16 texels of 4 bytes; the size must hold before the loop below indexes 256 texels.
    ASSERT_EQ(a.size(), 1024u);
    EXPECT_EQ(a, b);

    for (size_t i = 0; i < 256; ++i)
    {
        // A zero component is stored as 0 * 127 + 127 = 127, so blue says that the vector has no
        // third component.
        EXPECT_EQ(a[i * 4 + 2], 127) << i;
        EXPECT_EQ(a[i * 4 + 3], 0) << i;
        // A unit vector in the plane, up to the truncation of each byte
        const double x = (a[i * 4] - 127.0) / 127.0, y = (a[i * 4 + 1] - 127.0) / 127.0;
        // Truncation takes less than 1/127, about 0.008, from each component, so the length is off
        // by about 0.011 at most, well within the tolerance.
        EXPECT_NEAR(std::sqrt(x * x + y * y), 1.0, 0.025) << i;
    }

    // The first texel from the first two values of the minimal-standard generator from seed 1:
    // 16807 and 282475249, each over 2^31, taken to [-1, 1]
    const float x = -1.0f + 2.0f * float(16807.0 / 2147483648.0);
    const float y = -1.0f + 2.0f * float(282475249.0 / 2147483648.0);
    // The small term keeps the division finite for a zero vector. Here the length is about 1.242
    // and k about 0.805, so x becomes -0.805 * 127 + 127 = 24.76, cut to 24, and y becomes 51.66,
    // cut to 51.
    const float k = 1.0f / std::sqrt(x * x + y * y + 1e-10f);
    EXPECT_EQ(a[0], uint8_t(int32_t(x * k * 127.0f + 127.0f)));
    EXPECT_EQ(a[1], uint8_t(int32_t(y * k * 127.0f + 127.0f)));
    EXPECT_EQ(a[0], 24);                                    // (-0.805, -0.593)
}

TEST(GFXDeviceBuiltInsTest, HemisphereKernelIsTheSameForEveryDeviceAndLeavesBothSeedsAlone)
{
    Math::SetRandomSeed(77);
    Math::SetGaussianRandomSeed(0);
    std::vector<float> a, b;
    {
        GFXDevice d;
        // 32 vectors of four floats, copied out because they are compared after the device is
        // gone.
        a.assign(d.GetHemisphereKernel(), d.GetHemisphereKernel() + 128);
    }
    EXPECT_EQ(Math::GetRandomSeed(), 77);
    EXPECT_EQ(Math::GetGaussianRandomSeed(), 1);
    // A different Gaussian seed for the second device, so the equality below also rules out any
    // influence of that seed.
    Math::SetGaussianRandomSeed(99);
    {
        GFXDevice d;
        b.assign(d.GetHemisphereKernel(), d.GetHemisphereKernel() + 128);
    }
    EXPECT_EQ(Math::GetGaussianRandomSeed(), 99);
    EXPECT_EQ(a, b);
    // Without this a kernel of 32 equal vectors would pass the other checks; one x that differs
    // from the first is enough.
    bool bVaried = false;
    for (size_t i = 0; i < 32; ++i)
    {
        EXPECT_GE(a[i * 4 + 2], 0.0f) << i;                 // upper half-space
        EXPECT_EQ(a[i * 4 + 3], 0.0f) << i;
        const float fLength = std::sqrt(a[i * 4] * a[i * 4] + a[i * 4 + 1] * a[i * 4 + 1] + a[i * 4 + 2] * a[i * 4 + 2]);
        EXPECT_LE(fLength, 1.0f + 1e-5f) << i;              // |mean 0 within 0.75, + 0.25|
        bVaried = bVaried || a[i * 4] != a[0];
    }
    EXPECT_TRUE(bVaried);
}

TEST(GFXDeviceBuiltInsTest, ProjectorMasksAndMaterial)
{
    KernelFactory f;
    TextureBackend b;
    b.Caps().bGraphicContextCanBeLost = true;
    ASSERT_TRUE(b.oDevice.CheckProjectorMaterial());
    // The grey level of each mask away from its edge rows: full for mask 0, half for mask 1.
    const uint8_t aInner[2] = { 255, 127 };
    for (uint32_t m = 0; m < 2; ++m)
    {
        GFXTexture *p = b.oDevice.ProjectorMask(m);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->GetSystemCopySize(), 32u * 32u * 4u);
        const uint8_t *t = p->GetSystemCopy();
        for (uint32_t iRow = 0; iRow < 32; ++iRow)
        {
            const bool bEdge = iRow == 0 || iRow == 31;
            // Row 1, for example, is read at byte 1 * 128 + 20 = 148. Rows 0 and 31 must be zero
            // in all four channels, the others opaque.
            const uint8_t *q = t + iRow * 32 * 4 + 5 * 4;  // one texel of the row
            const std::vector<uint8_t> aExpected = bEdge ? std::vector<uint8_t>(4, 0)
                                                         : std::vector<uint8_t>({ aInner[m], aInner[m], aInner[m], 255 });
            EXPECT_EQ(std::vector<uint8_t>(q, q + 4), aExpected) << m << " " << iRow;
        }
    }
    const GFXMaterial *o = b.oDevice.ProjectorMaterial();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetEmissive().GetR8G8B8A8(), 0x7F7F7FFFu);
    EXPECT_EQ(o->GetDiffuse().GetR8G8B8A8(), 0u);
    EXPECT_FALSE(o->UseDepthWrite());
    EXPECT_EQ(o->GetTextureEffectType(), 2);
    EXPECT_EQ(o->GetTextureAddressingMode(), GFXMaterial::kTextureAddressingModeClamp);
    EXPECT_EQ(o->GetTextureFilteringMode(), GFXMaterial::kTextureFilteringModeBilinearNoMipmaps);
    // Has to stop the test on failure, since the lines below dereference both modifiers.
    ASSERT_TRUE(o->HasEffectMap0Modifier() && o->HasEffectMap1Modifier());
    EXPECT_EQ(o->GetEffectMap0Modifier()->iMappingType, 5);
    EXPECT_EQ(o->GetEffectMap1Modifier()->iMappingType, 4);
    EXPECT_EQ(o->GetEffectMap0Modifier()->oScaleU.GetBase(), 1.0f);
    EXPECT_TRUE(b.oDevice.CheckProjectorMaterial());
    // One texture per mask, and none added by the second check call, which finds the material
    // already made.
    EXPECT_EQ(b.aCreates.size(), 2u);

    // Released whole: both masks' device objects go
    b.oDevice.ReleaseBuiltInResources();
    EXPECT_EQ(b.oDevice.ProjectorMaterial(), nullptr);
    EXPECT_TRUE(b.oLive.empty());
}

TEST(GFXDeviceBuiltInsTest, TheDummyTextureIsWhite)
{
    KernelFactory f;
    TextureBackend b;
    b.Caps().bGraphicContextCanBeLost = true;
    ASSERT_TRUE(b.oDevice.CreateDummyTexture());
    GFXTexture *p = nullptr;
    ASSERT_TRUE(b.oDevice.GetDummyTexture(&p));
    EXPECT_EQ(p->GetWidth(), 8);
    EXPECT_EQ(p->GetHeight(), 8);
    // The copy exists because the capability set above says that the context can be lost; without
    // it there would be no bytes to check.
    ASSERT_NE(p->GetSystemCopy(), nullptr);
    for (uint32_t i = 0; i < p->GetSystemCopySize(); ++i) EXPECT_EQ(p->GetSystemCopy()[i], 0xFF) << i;
    EXPECT_EQ(b.oLive.size(), 1u);
    b.oDevice.Shutdown();                                   // released there
    // Only the result counts here; p still has its earlier value and isn't read again.
    EXPECT_FALSE(b.oDevice.GetDummyTexture(&p));
    EXPECT_TRUE(b.oLive.empty());
}
