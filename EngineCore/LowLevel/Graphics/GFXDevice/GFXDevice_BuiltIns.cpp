// The device's own generated resources: the dummy texture and material, the noise texture, the
// projector masks and material, and the hemisphere kernel. The random ones are drawn from the
// engine's generators with both seeds set to 1 for the time and put back after, so every run (and
// every device) gets the same contents and other code sees its sequence unchanged.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <cmath>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

// Returns null both when the engine has no resource factory and when the factory yields nothing,
// so callers need just one test.
Resource *CreateTemporary( uint32_t iType )
{
    ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    return pFactory ? pFactory->CreateTemporaryResource(iType) : nullptr;
}

GFXColor NoColor( )
{
    GFXColor c;
    c.SetR8G8B8A8(0);
    return c;
}

// A temporary 32-bit texture of the given texels (null: opaque white); null when there is no resource
GFXTexture *CreateColorTexture( uint16_t iSide, const uint8_t *pTexels, GFXTexture::Format eFormat, bool &bCreated )
{
    // The texture is returned even when filling it failed, with bCreated false; the caller then
    // still holds a reference to release.
    GFXTexture *p = static_cast<GFXTexture *>(CreateTemporary(Resource::kTypeTexture));
    bCreated = p != nullptr
            && p->CreateColor32(iSide, iSide, 1, GFXTexture::kUsageStatic, 0, NoColor(), pTexels,
                                pTexels ? uint64_t(iSide) * iSide * 4 : 0, eFormat, 1);
    return p;
}

// Drops one reference and clears the caller's pointer, which makes repeated releases harmless and
// lets the Check methods see that the resource is gone.
template<class T> void ReleaseCounted( T *&p )
{
    if (p != nullptr) p->Release();
    p = nullptr;
}

} // namespace

bool GFXDevice::CreateDummyTexture( )
{
    bool bCreated = false;
    // No texels are given, so the 8 x 8 texture is filled with opaque white, which leaves a colour
    // multiplied by it unchanged.
    pDummyTexture = CreateColorTexture(8, nullptr, GFXTexture::kFormatNone, bCreated);
    return bCreated;
}

void GFXDevice::ReleaseDummyTexture( )      { ReleaseCounted(pDummyTexture); }

bool GFXDevice::CreateDummyMaterial( )
{
    pDummyMaterial = static_cast<GFXMaterial *>(CreateTemporary(Resource::kTypeMaterial));
    return pDummyMaterial != nullptr;
}

void GFXDevice::ReleaseDummyMaterial( )     { ReleaseCounted(pDummyMaterial); }

bool GFXDevice::CheckNoiseTexture( )
{
    // Creates the texture on first use; later calls only find the pointer set.
    return pNoiseTexture != nullptr || CreateNoiseTexture();
}

bool GFXDevice::CreateNoiseTexture( )
{
    pNoiseTexture = static_cast<GFXTexture *>(CreateTemporary(Resource::kTypeTexture));
    if (pNoiseTexture == nullptr) return false;
    // Only the uniform generator is used here, so its seed alone is saved.
    const int iSavedSeed = Math::GetRandomSeed();
    Math::SetRandomSeed(1);
    uint8_t aTexels[16 * 16 * 4];
    for (uint32_t i = 0; i < 16 * 16; ++i)
    {
        // Two separate statements fix the order of the draws; as arguments of one call their order
        // would be up to the compiler and the texture could differ between builds.
        const float x = Math::Rand(-1.0f, 1.0f);
        const float y = Math::Rand(-1.0f, 1.0f);
        // The small term keeps the root away from zero. If both draws are 0, s is not above the
        // limit, k becomes 0 and the texel holds the neutral pair 127, 127.
        const float s = x * x + y * y + 1e-10f;
        const float k = s > 1e-10f ? 1.0f / std::sqrt(s) : 0.0f;
        // Maps -1..1 to 0..254 with 127 as zero, cutting off the fraction: the unit vector (0.6,
        // 0.8) is stored as 203 and 228. The constant 127 in the third channel is then a zero
        // component.
        aTexels[i * 4 + 0] = uint8_t(int32_t(x * k * 127.0f + 127.0f));
        aTexels[i * 4 + 1] = uint8_t(int32_t(y * k * 127.0f + 127.0f));
        aTexels[i * 4 + 2] = 127;
        aTexels[i * 4 + 3] = 0;
    }
    Math::SetRandomSeed(iSavedSeed);                       // 0 becomes 1
    return pNoiseTexture->CreateColor32(16, 16, 1, GFXTexture::kUsageStatic, 0, NoColor(), aTexels, sizeof(aTexels),
                                        GFXTexture::kFormatR8G8B8A8, 1);
}

void GFXDevice::ReleaseNoiseTexture( )      { ReleaseCounted(pNoiseTexture); }

bool GFXDevice::CheckProjectorMaterial( )
{
    return pProjectorMaterial != nullptr || CreateProjectorMaterial();
}

bool GFXDevice::CreateProjectorMaterial( )
{
    // Two 32 x 32 masks: a clear border row at the top and bottom, white or mid-grey between
    static const uint8_t aInner[2][4] = { { 255, 255, 255, 255 }, { 127, 127, 127, 255 } };
    for (uint32_t m = 0; m < 2; ++m)
    {
        uint8_t aTexels[32 * 32 * 4];
        for (uint32_t iRow = 0; iRow < 32; ++iRow)
            for (uint32_t iColumn = 0; iColumn < 32; ++iColumn)
            {
                // Row by row, four bytes a texel: row 1, column 2 starts at byte (32 + 2) x 4 =
                // 136.
                uint8_t *p = aTexels + (iRow * 32 + iColumn) * 4;
                // The clear rows work together with the clamp addressing set below: coordinates
                // beyond the top or bottom repeat an empty row instead of smearing the mask.
                if (iRow == 0 || iRow == 31) std::memset(p, 0, 4);
                else std::memcpy(p, aInner[m], 4);
            }
        bool bCreated = false;
        aProjectorMasks[m] = CreateColorTexture(32, aTexels, GFXTexture::kFormatR8G8B8A8, bCreated);
    }

    pProjectorMaterial = static_cast<GFXMaterial *>(CreateTemporary(Resource::kTypeMaterial));
    if (pProjectorMaterial == nullptr) return true;
    GFXMaterial &o = *pProjectorMaterial;
    GFXColor c;
    c.SetR8G8B8A8(0x7F7F7FFFu);
    // With ambient, diffuse and specular at zero, the grey emissive colour alone remains, so the
    // material does not depend on the lights.
    o.SetEmissive(c);
    o.SetAmbient(NoColor());
    o.SetDiffuse(NoColor());
    o.SetSpecular(NoColor());
    // Leaves the depth buffer as it was, so drawing with this material does not hide what is drawn
    // later.
    o.SetUseDepthWrite(false);
    o.SetTextureEffectType(2);
    o.SetTextureAddressingMode(GFXMaterial::kTextureAddressingModeClamp);
    o.SetTextureFilteringMode(GFXMaterial::kTextureFilteringModeBilinearNoMipmaps);
    // The mapping type can only be set on a modifier that exists, hence the test of each creation.
    if (o.CreateEffectMap0Modifier()) o.GetEffectMap0Modifier()->iMappingType = 5;
    if (o.CreateEffectMap1Modifier()) o.GetEffectMap1Modifier()->iMappingType = 4;
    return true;
}

void GFXDevice::ReleaseProjectorMaterial( )
{
    ReleaseCounted(pProjectorMaterial);
    for (GFXTexture *&p : aProjectorMasks) ReleaseCounted(p);
    // These textures are not made by CreateProjectorMaterial, but the device's references to them
    // end here as well.
    for (GFXTexture *&p : aProjectorTextures) ReleaseCounted(p);
}

void GFXDevice::CreateRandomHemisphereKernel( )
{
    // Both generators are drawn from below, so both seeds have to be saved and put back.
    const int iSavedSeed = Math::GetRandomSeed(), iSavedGaussianSeed = Math::GetGaussianRandomSeed();
    Math::SetRandomSeed(1);
    Math::SetGaussianRandomSeed(1);
    for (float (&v)[4] : aHemisphereKernel)
    {
        // The absolute value folds negative lengths back: a draw of -0.65 gives 0.4. Reordering
        // this and the next three draws would change the kernel.
        const float fLength = std::fabs(Math::GaussianRand(0.0f, 0.75f) + 0.25f);
        const float x = Math::GaussianRand(0.0f, 1.0f);
        const float y = Math::GaussianRand(0.0f, 1.0f);
        // With z at least 0.5 the vector is never zero, so it always has a direction to scale, and
        // it stays on the positive z side.
        const float z = Math::Rand(0.5f, 1.0f);
        Vector3 d(x, y, z);
        d.SetLength(fLength);
        v[0] = d.x; v[1] = d.y; v[2] = d.z; v[3] = 0.0f;
    }
    Math::SetRandomSeed(iSavedSeed);
    Math::SetGaussianRandomSeed(iSavedGaussianSeed);
}

// Each release accepts a resource that was never created, so this also suits a device that was
// only partly set up.
void GFXDevice::ReleaseBuiltInResources( )
{
    ReleaseProjectorMaterial();
    ReleaseNoiseTexture();
    ReleaseDummyMaterial();
    ReleaseDummyTexture();
}

}} // namespace Corvane::EngineCore
