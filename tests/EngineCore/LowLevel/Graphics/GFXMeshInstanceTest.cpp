/*
 * Tests the state a mesh instance holds and who owns it: materials, colour and lightmap buffers,
 * material overrides, skinning data, and what Optimize, Copy and the destructor do with them.
 * Tests drive the setters and then compare getters and reference counts. Materials and buffers
 * from the fixture's helpers carry one reference kept in aHeld until TearDown, so a count of 1
 * means that no instance holds the object and 2 that it is held once more. Warnings arrive through
 * a callback in a list that SetUp empties.
 */
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using MI = GFXMeshInstance;
using OP = GFXMeshInstance::OverriddenParams;
using VB = GFXVertexBuffer;

namespace {

// File-level because the callback gets no context pointer; tests that count warnings clear it
// again just before the calls they measure.
std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }

class GFXMeshInstanceTest : public ::testing::Test
{
protected:
    void SetUp( ) override      { aWarnings.clear(); Log::SetWarningCallback(OnWarning); }
    // Removes the callback before the releases, so the list takes no messages from them.
    void TearDown( ) override   { Log::SetWarningCallback(nullptr); for (RefCounter *p : aHeld) p->Release(); }

    // The shadow flags are set before the material reaches an instance, because the instance
    // counts casters and receivers when a material is assigned and doesn't notice later changes.
    GFXMaterial *Material( bool bCaster = false, bool bReceiver = false )
    {
        GFXMaterial *p = nullptr;
        EXPECT_TRUE(GFXMaterial::Create(&p));
        p->SetDynLightingShadowCaster(bCaster);
        p->SetDynLightingShadowReceiver(bReceiver);
        aHeld.push_back(p);
        return p;
    }
    // A colour buffer of n vertices, vertex k coloured (k, 2k, 3k, 100 + k)
    VB *Colors( uint32_t n, VB::VertexFormat e = VB::kVertexFormatC )
    {
        VB *p = nullptr;
        EXPECT_TRUE(VB::Create(e, VB::kUsageStatic, 0, n, &p));
        if (n && p->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone))
        {
            // A format without colour reports a negative offset, and its vertices are then left
            // unwritten; the refusal test needs such a buffer only for its format. For vertex 1
            // the bytes are 1, 2, 3, 101.
            for (uint32_t k = 0; k < n; ++k)
                if (p->GetColorOffset() >= 0) { uint8_t *c = p->GetLockedData(k) + p->GetColorOffset(); c[0] = uint8_t(k); c[1] = uint8_t(2 * k); c[2] = uint8_t(3 * k); c[3] = uint8_t(100 + k); }
            p->Unlock();
        }
        aHeld.push_back(p);
        return p;
    }
    // Vertex k gets (0.5k, 0.25k), so vertex 2 holds (1.0, 0.5).
    VB *LightMapUVs( uint32_t n )
    {
        VB *p = nullptr;
        EXPECT_TRUE(VB::Create(VB::kVertexFormatT, VB::kUsageStatic, 0, n, &p));
        if (n && p->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone))
        {
            for (uint32_t k = 0; k < n; ++k) p->SetTexCoord(k, 0, 0.5f * k, 0.25f * k);
            p->Unlock();
        }
        aHeld.push_back(p);
        return p;
    }
    // A mesh whose subset i has counts[i] vertices of format 1
    MeshFixtures::MeshPtr Mesh( const std::vector<uint32_t> &aCounts )
    {
        MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
        for (uint32_t n : aCounts)
        {
            std::vector<MeshFixtures::P3> a(n);
            for (uint32_t k = 0; k < n; ++k) a[k] = { float(k), float(k % 7), 0.0f };
            // No index list is passed, so these subsets have vertices only.
            MeshFixtures::Fill(*m->CreateSubset(), VB::kVertexFormatPNT, a);
        }
        return m;
    }
    // Packs four bytes per vertex, so vertex k starts at byte 4k whatever the vertex size. A
    // failed lock gives an empty vector.
    static std::vector<uint8_t> ColorBytes( VB *p )
    {
        std::vector<uint8_t> a;
        if (p->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone))
        {
            for (uint32_t k = 0; k < p->GetVertexCount(); ++k) { const uint8_t *c = p->GetLockedData(k) + p->GetColorOffset(); a.insert(a.end(), c, c + 4); }
            p->Unlock();
        }
        return a;
    }

    // Holds the creating reference of each object added; tests must not release those objects
    // themselves.
    std::vector<RefCounter *> aHeld;
};

} // namespace

// Fixes the defaults: fully opaque, only the lowest bit set in both masks, and null from the
// indexed getters while their arrays are empty.
TEST_F(GFXMeshInstanceTest, NewInstance)
{
    MI o;
    EXPECT_EQ(o.GetRenderOptions(), 0u);
    EXPECT_EQ(o.GetOpacityByte(), 255);
    EXPECT_EQ(o.GetOpacity(), 1.0f);
    EXPECT_EQ(o.GetLightMask().GetBits(), 1);
    EXPECT_EQ(o.GetProjectorMask().GetBits(), 1);
    EXPECT_EQ(o.GetMesh(), nullptr);
    EXPECT_FALSE(o.IsDynShadowCaster());
    EXPECT_FALSE(o.IsDynShadowReceiver());
    EXPECT_FALSE(o.HasSkinningData());
    EXPECT_FALSE(o.HasMorphingData());
    EXPECT_FALSE(o.HasOverriddenMaterialParameters());
    EXPECT_FALSE(o.HasRuntimeDynamicIBs());
    EXPECT_EQ(o.GetMaterial(0), nullptr);
    EXPECT_EQ(o.GetColorVB(0), nullptr);
    EXPECT_EQ(o.GetLightMapTexture(), nullptr);
}

// Options are bits that can be set or cleared several at a time, and opacity is stored as one
// byte.
TEST_F(GFXMeshInstanceTest, RenderOptionsAndOpacity)
{
    MI o;
    o.SetRenderOption(MI::RenderOption(MI::kRenderOptionDynamicOccluder | MI::kRenderOptionIgnoreShadowsWhenOccluded), true);
    EXPECT_TRUE(o.IsDynamicOccluder());
    EXPECT_TRUE(o.IgnoreShadowsWhenOccluded());
    EXPECT_FALSE(o.IsStaticOccluder());
    EXPECT_FALSE(o.IgnoreShadowsWhenOutOfFrustum());
    // A combined mask asks whether at least one of its bits is set: the static bit is off here,
    // the dynamic one on.
    EXPECT_TRUE(o.GetRenderOption(MI::RenderOption(MI::kRenderOptionStaticOccluder | MI::kRenderOptionDynamicOccluder)));
    o.SetRenderOption(MI::kRenderOptionDynamicOccluder, false);
    // Only the bit for ignoring shadows when occluded is left, which shows that clearing one
    // option keeps the others.
    EXPECT_EQ(o.GetRenderOptions(), 0x20u);

    // Values are clamped to 0..1 and then truncated, not rounded: 0.5 * 255 = 127.5 gives 127, and
    // 0.999 * 255 = 254.745 gives 254. NaN ends up as 0.
    const struct { float f; uint8_t b; } kCases[] = { { 0.5f, 127 }, { 1.0f, 255 }, { 2.0f, 255 }, { -1.0f, 0 }, { NAN, 0 }, { 0.999f, 254 } };
    for (const auto &c : kCases)
    {
        o.SetOpacity(c.f);
        EXPECT_EQ(o.GetOpacityByte(), c.b) << c.f;
        // The getter works from the stored byte, so 0.5 reads back as 127 / 255, about 0.498.
        EXPECT_EQ(o.GetOpacity(), float(c.b) * (1.0f / 255.0f));
    }
}

// Follows the material array together with the shadow counters and the references, which must stay
// in step when slots are added, replaced or cleared.
TEST_F(GFXMeshInstanceTest, MaterialsGrowAndCount)
{
    MI o;
    GFXMaterial *m = Material(true, false), *r = Material(false, true);
    // Setting slot 5 of an empty array grows it to six entries, with null in the gap.
    o.SetMaterial(5, m);
    EXPECT_EQ(o.GetMaterialCount(), 6u);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(o.GetMaterial(i), nullptr);
    EXPECT_EQ(o.GetMaterial(5), m);
    EXPECT_EQ(o.GetMaterial(6), nullptr);
    // One reference belongs to the fixture and one to the instance.
    EXPECT_EQ(m->GetRefCount(), 2u);
    EXPECT_TRUE(o.IsDynShadowCaster());
    EXPECT_FALSE(o.IsDynShadowReceiver());
    o.SetMaterial(5, m);                                            // same material: no second reference
    EXPECT_EQ(m->GetRefCount(), 2u);
    EXPECT_EQ(o.GetDynShadowCasterCount(), 1);
    o.SetMaterial(2, m);
    // With m in slots 2 and 5 there were two casters; replacing slot 5 takes one away and adds a
    // receiver. The reference m had for that slot goes too, leaving the fixture's and slot 2's.
    o.SetMaterial(5, r);
    EXPECT_EQ(o.GetDynShadowCasterCount(), 1);
    EXPECT_EQ(o.GetDynShadowReceiverCount(), 1);
    EXPECT_EQ(m->GetRefCount(), 2u);
    r->SetDynLightingShadowCaster(true);                            // changed behind the instance's back
    // The counters aren't derived on demand, so they have to be rebuilt by hand. Now both m and r
    // cast shadows, which gives 2.
    o.RebuildDynShadowProperties();
    EXPECT_EQ(o.GetDynShadowCasterCount(), 2);
    o.ClearMaterials();
    EXPECT_EQ(o.GetMaterialCount(), 0u);
    EXPECT_FALSE(o.IsDynShadowCaster());
    EXPECT_EQ(m->GetRefCount(), 1u);
    EXPECT_EQ(r->GetRefCount(), 1u);
}

// An array grows to index + 1 entries, so a huge index would mean a huge allocation, and
// 0xFFFFFFFF + 1 wraps to 0 in 32 bits. Indices above 65535 are therefore refused, leaving arrays
// and references untouched.
TEST_F(GFXMeshInstanceTest, HugeIndicesAreRefused)
{
    MI o;
    GFXMaterial *m = Material();
    VB *c = Colors(3);
    for (uint32_t i : { 65536u, 1000000000u, 0xFFFFFFFFu })
    {
        aWarnings.clear();
        o.SetMaterial(i, m);
        o.SetColorVB(i, c);
        o.SetLightMapVB(i, LightMapUVs(2));
        o.SetOverriddenOpacity(i, 0.5f, 1.0f);
        // One warning from each of the four setters.
        EXPECT_EQ(aWarnings.size(), 4u) << i;
    }
    EXPECT_EQ(o.GetMaterialCount(), 0u);
    EXPECT_EQ(o.GetColorVBCount(), 0u);
    EXPECT_EQ(o.GetLightMapVBCount(), 0u);
    EXPECT_FALSE(o.HasOverriddenMaterialParameters());
    EXPECT_EQ(m->GetRefCount(), 1u);
    o.SetMaterial(65535, m);                                        // the last index accepted
    EXPECT_EQ(o.GetMaterialCount(), 65536u);
}

// Each array accepts only its own vertex format, grows to the index set, and is emptied once its
// last buffer is removed.
TEST_F(GFXMeshInstanceTest, ColorAndLightMapBuffers)
{
    MI o;
    VB *c = Colors(4);
    o.SetColorVB(0, Colors(4, VB::kVertexFormatPNT));               // format 1 refused
    EXPECT_EQ(o.GetColorVBCount(), 0u);
    EXPECT_FALSE(o.HasColorVB(0));
    o.SetColorVB(2, c);
    EXPECT_EQ(o.GetColorVBCount(), 3u);
    EXPECT_TRUE(o.HasColorVB(2));
    EXPECT_FALSE(o.HasColorVB(1));
    // The fixture's reference plus the instance's.
    EXPECT_EQ(c->GetRefCount(), 2u);
    o.SetColorVB(2, nullptr);                                       // the only buffer gone: array emptied
    EXPECT_EQ(o.GetColorVBCount(), 0u);
    EXPECT_EQ(c->GetRefCount(), 1u);

    VB *l = LightMapUVs(4);
    o.SetLightMapVB(0, c);                                          // format 3 refused for lightmaps
    EXPECT_EQ(o.GetLightMapVBCount(), 0u);
    o.SetLightMapVB(1, l);
    o.SetLightMapVB(3, LightMapUVs(2));
    o.SetLightMapVB(1, nullptr);                                    // another remains
    // The buffer in slot 3 keeps the array at four entries, so slot 1 is merely null.
    EXPECT_EQ(o.GetLightMapVBCount(), 4u);
    EXPECT_EQ(o.GetLightMapVB(1), nullptr);
    EXPECT_FALSE(o.HasLightMap(3));                                 // no texture assigned yet
    o.SetLightMapTexture(nullptr);                                  // none marks it assigned
    EXPECT_EQ(o.GetLightMapTexture(), nullptr);
    // A lightmap needs two things: a buffer at that index and a texture marked as assigned. Slot 3
    // has both, slot 1 lacks the buffer.
    EXPECT_TRUE(o.HasLightMap(3));
    EXPECT_FALSE(o.HasLightMap(1));
    o.ClearLightMapVBs();
    EXPECT_FALSE(o.HasLightMap(3));
    EXPECT_EQ(l->GetRefCount(), 1u);
}

// Clearing alpha writes 255, so the vertices become opaque, while clearing colour writes 0 to the
// other three bytes. Both work directly on the shared buffer, which is why c shows the change.
TEST_F(GFXMeshInstanceTest, ClearColorBytes)
{
    MI o;
    VB *c = Colors(3);
    o.SetColorVB(0, c);
    o.ClearColorVBAlpha(0);
    // Vertex 2 started as 2, 4, 6, 102 and loses only its last byte to 255.
    EXPECT_EQ(ColorBytes(c), (std::vector<uint8_t>{ 0, 0, 0, 255, 1, 2, 3, 255, 2, 4, 6, 255 }));
    o.ClearColorVBColor(0);
    EXPECT_EQ(ColorBytes(c), (std::vector<uint8_t>{ 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255 }));
    o.ClearColorVBColor(1);                                         // no buffer: nothing
    aWarnings.clear();
    o.SetColorVB(1, Colors(0));
    o.ClearColorVBColor(1);
    // A missing buffer was skipped silently, but an empty one is still locked and so warns. The
    // helper doesn't lock when n is 0, so the single message comes from the clear call.
    EXPECT_EQ(aWarnings, std::vector<std::string>{ "Locking an empty vertex buffer" });
}

// An override flag is raised only when the override would have a visible effect, and setting a
// neutral value must lower it again.
TEST_F(GFXMeshInstanceTest, OverrideFlagsAndThresholds)
{
    using Set = void (*)( MI &, float );
    // Each row holds a value that raises the flag and one that lowers it. Factors and offsets must
    // exceed 0.000001, so exactly that value counts as neutral; offsets go by magnitude, and
    // scales are measured from 1. Rotation looks at z alone, since x and y stay at 5 in both
    // calls. Colours go by their alpha byte: 1/255 gives byte 1, while 0.0039 * 255 = 0.9945 is
    // truncated to 0.
    const struct { const char *pName; Set pSet; uint16_t iFlag; float fOn, fOff; } kCases[] = {
        { "opacity factor",   []( MI &o, float f ) { o.SetOverriddenOpacity(0, 0.5f, f); },                   OP::kOpacity,   0.0000011f, 0.000001f },
        { "alpha ref factor", []( MI &o, float f ) { o.SetOverriddenAlphaRef(0, 0.5f, f); },                   OP::kAlphaRef,  0.0000011f, 0.000001f },
        { "base offset x",    []( MI &o, float f ) { o.SetAdditionalBaseMapUVOffset(0, Vector2(f, 0.0f)); },   OP::kBaseMapUVOffset, 0.0000011f, 0.000001f },
        { "base offset y",    []( MI &o, float f ) { o.SetAdditionalBaseMapUVOffset(0, Vector2(0.0f, -f)); },  OP::kBaseMapUVOffset, 0.0000011f, 0.0000009f },
        { "base scale",       []( MI &o, float f ) { o.SetAdditionalBaseMapUVScale(0, Vector2(1.0f, 1.0f + f)); }, OP::kBaseMapUVScale, 0.01f, 0.0000005f },
        { "base rotation",    []( MI &o, float f ) { o.SetAdditionalBaseMapUVRotation(0, Vector3(5.0f, 5.0f, f)); }, OP::kBaseMapUVRotation, 0.0000011f, 0.0000009f },
        { "effect offset",    []( MI &o, float f ) { o.SetAdditionalEffectMapUVOffset(0, Vector2(f, f)); },    OP::kEffectMapUVOffset, 0.0000011f, 0.000001f },
        { "effect scale",     []( MI &o, float f ) { o.SetAdditionalEffectMapUVScale(0, Vector2(1.0f - f, 1.0f)); }, OP::kEffectMapUVScale, 0.01f, 0.0000005f },
        { "emissive alpha",   []( MI &o, float f ) { o.SetOverriddenEmissive(0, GFXColor(1, 1, 1, f)); },      OP::kEmissive,  1.0f / 255.0f, 0.0039f },
        { "ambient alpha",    []( MI &o, float f ) { o.SetOverriddenAmbient(0, GFXColor(1, 1, 1, f)); },       OP::kAmbient,   1.0f, 0.0f },
        { "diffuse alpha",    []( MI &o, float f ) { o.SetOverriddenDiffuse(0, GFXColor(1, 1, 1, f)); },       OP::kDiffuse,   1.0f, 0.0f },
        { "specular alpha",   []( MI &o, float f ) { o.SetOverriddenSpecular(0, GFXColor(1, 1, 1, f)); },      OP::kSpecular,  1.0f, 0.0f },
    };
    for (const auto &c : kCases)
    {
        // Both calls go to the same instance, so the second also proves that a raised flag is
        // cleared.
        MI o;
        c.pSet(o, c.fOn);
        EXPECT_EQ(o.GetOverriddenMaterialParameterFlags(0).GetBits(), c.iFlag) << c.pName;
        c.pSet(o, c.fOff);
        EXPECT_EQ(o.GetOverriddenMaterialParameterFlags(0).GetBits(), 0) << c.pName;
    }
    // Values without flags leave the flags alone
    MI o;
    // These setters store their values without raising a flag, however strong the factor.
    o.SetOverriddenFresnel(0, GFXColor(1, 1, 1, 1), 0.5f);
    o.SetOverriddenShininess(0, 1.0f, 1.0f);
    o.SetOverriddenEffectIntensity(0, 0.3f, 1.0f);
    o.SetOverriddenNormalMapIntensity(0, 0.3f, 1.0f);
    o.SetAdditionalEffectMapUVRotation(0, Vector3(0, 0, 1));
    EXPECT_EQ(o.GetOverriddenMaterialParameterFlags(0).GetBits(), 0);
}

// Two kinds of default must be kept apart: an index beyond the array gives the getter's neutral
// value, while an entry created by growing the array holds zeros.
TEST_F(GFXMeshInstanceTest, OverrideValuesAndDefaults)
{
    MI o;
    EXPECT_EQ(o.GetOverriddenOpacity(0), 1.0f);
    // The factor of 0 keeps the flag down, yet the opacity value is stored. Index 2 also creates
    // entries 0 and 1.
    o.SetOverriddenOpacity(2, 0.5f, 0.0f);
    EXPECT_EQ(o.GetOverriddenParamsCount(), 3u);
    EXPECT_TRUE(o.HasOverriddenMaterialParameters());
    EXPECT_EQ(o.GetOverriddenOpacity(2), 0.5f);
    EXPECT_EQ(o.GetOverriddenOpacityFactor(2), 0.0f);
    EXPECT_EQ(o.GetOverriddenMaterialParameterFlags(2).GetBits(), 0);
    // A created entry holds zeros; beyond the array the getters give their defaults
    EXPECT_EQ(o.GetOverriddenOpacity(0), 0.0f);
    EXPECT_EQ(o.GetOverriddenEffectIntensity(0), 0.0f);
    // Getters whose default is 0 have 1 added, so that one comparison with 1 serves the whole
    // table.
    const struct { const char *pName; float fValue; } kDefaults[] = {
        { "opacity", o.GetOverriddenOpacity(7) }, { "effect intensity", o.GetOverriddenEffectIntensity(7) },
        { "normal map intensity", o.GetOverriddenNormalMapIntensity(7) }, { "alpha ref", o.GetOverriddenAlphaRef(7) + 1.0f },
        { "opacity factor", o.GetOverriddenOpacityFactor(7) + 1.0f }, { "shininess", o.GetOverriddenShininess(7) + 1.0f },
        { "fresnel factor", o.GetOverriddenFresnelFactor(7) + 1.0f }, { "scale x", o.GetAdditionalBaseMapUVScale(7).x },
        { "effect scale y", o.GetAdditionalEffectMapUVScale(7).y }, { "offset", o.GetAdditionalBaseMapUVOffset(7).x + 1.0f },
        { "rotation", o.GetAdditionalBaseMapUVRotation(9).z + 1.0f },
    };
    for (const auto &c : kDefaults) EXPECT_EQ(c.fValue, 1.0f) << c.pName;
    EXPECT_EQ(o.GetOverriddenDiffuse(7).GetR8G8B8A8(), 0u);
    EXPECT_EQ(o.GetOverriddenBaseMapType(7), 0);
    EXPECT_EQ(o.GetOverriddenMaterialParameterFlags(7).GetBits(), 0);

    // Clamps: floats to 0..1, shininess bytes by the colour conversion
    o.SetOverriddenEffectIntensity(1, 3.0f, -2.0f);
    // NaN must not pass through the clamp; it comes out as 0.
    o.SetOverriddenNormalMapIntensity(1, -1.0f, NAN);
    o.SetOverriddenAlphaRef(1, 0.25f, 7.0f);
    o.SetOverriddenShininess(1, 0.5f, 2.0f);
    o.SetAdditionalBaseMapUVScale(1, Vector2(3.0f, -4.0f));
    EXPECT_EQ(o.GetOverriddenEffectIntensity(1), 1.0f);
    EXPECT_EQ(o.GetOverriddenEffectIntensityFactor(1), 0.0f);
    EXPECT_EQ(o.GetOverriddenNormalMapIntensity(1), 0.0f);
    EXPECT_EQ(o.GetOverriddenNormalMapIntensityFactor(1), 0.0f);
    EXPECT_EQ(o.GetOverriddenAlphaRefFactor(1), 1.0f);
    // Shininess is stored as a byte, so 0.5 becomes 127 and reads back as 127 / 255 rather than
    // 0.5.
    EXPECT_EQ(o.GetOverriddenShininess(1), GFXColor::ByteToFloat(127));
    EXPECT_EQ(o.GetOverriddenShininessFactor(1), 1.0f);
    EXPECT_EQ(o.GetAdditionalBaseMapUVScale(1).y, -4.0f);          // UV values unchanged
    o.SetOverriddenDiffuse(0, GFXColor(1.0f, 0.5f, 0.0f, 0.0f));
    // Red sits in the highest byte and alpha in the lowest: 1.0 gives FF and 0.5 gives 7F.
    EXPECT_EQ(o.GetOverriddenDiffuse(0).GetR8G8B8A8(), 0xFF7F0000u); // stored with its zero alpha
}

// A map override takes either a texture or a clip and keeps a reference, a type and a flag for it.
// All three have to change together when the map is replaced or removed.
TEST_F(GFXMeshInstanceTest, MapOverrides)
{
    GFXTexture *t = nullptr, *t2 = nullptr;
    ASSERT_TRUE(GFXTexture::CreateEmpty(&t));
    ASSERT_TRUE(GFXTexture::CreateEmpty(&t2));
    GFXTextureClip *clip = nullptr;
    ASSERT_TRUE(GFXTextureClip::Create(&clip));
    aHeld.insert(aHeld.end(), { t, t2, clip });
    {
        // The inner scope ends the instance's life before the last check, so the destructor's
        // release can be seen.
        MI o;
        o.SetOverriddenBaseMap(1, t);
        o.SetOverriddenNormalMap(1, clip);
        o.SetOverriddenSpecularMap(0, t2);
        EXPECT_EQ(t->GetRefCount(), 2u);
        EXPECT_EQ(o.GetOverriddenBaseMapType(1), GFXMaterial::kTextureMapTypeTexture);
        EXPECT_EQ(o.GetOverriddenNormalMapType(1), GFXMaterial::kTextureMapTypeTextureClip);
        EXPECT_EQ(o.GetOverriddenMaterialParameterFlags(1).GetBits(), OP::kBaseMap | OP::kNormalMap);
        EXPECT_EQ(o.GetOverriddenBaseMapTexture(1, 0.0f), t);
        EXPECT_EQ(o.GetOverriddenNormalMapTexture(1, 0.0f), nullptr);   // a clip without frames
        EXPECT_EQ(o.GetOverriddenEffectMapTexture(1, 0.0f), nullptr);
        o.SetOverriddenBaseMap(1, t);                               // the same: no second reference
        EXPECT_EQ(t->GetRefCount(), 2u);
        o.SetOverriddenBaseMap(1, t2);
        EXPECT_EQ(t->GetRefCount(), 1u);
        // The cast picks the texture overload; a bare nullptr would fit the clip overload just as
        // well.
        o.SetOverriddenBaseMap(1, static_cast<GFXTexture *>(nullptr));
        EXPECT_EQ(o.GetOverriddenBaseMap(1), nullptr);
        EXPECT_EQ(o.GetOverriddenBaseMapType(1), 0);
        // Removing the base map lowers its own flag only; the clip in the normal map slot keeps
        // its flag.
        EXPECT_EQ(o.GetOverriddenMaterialParameterFlags(1).GetBits(), OP::kNormalMap);
        // Slot 1 gave up t2, but the specular map in slot 0 still holds it next to the fixture.
        EXPECT_EQ(t2->GetRefCount(), 2u);
        EXPECT_EQ(clip->GetRefCount(), 2u);
        o.ClearOverrides();
        EXPECT_EQ(o.GetOverriddenParamsCount(), 0u);
        EXPECT_TRUE(o.HasOverriddenMaterialParameters());           // the bit stays
        EXPECT_EQ(t2->GetRefCount(), 1u);
        EXPECT_EQ(clip->GetRefCount(), 1u);
        // A fresh override after the clear, left in place so that the destructor has something to
        // release.
        o.SetOverriddenEffectMap(3, t);
    }
    EXPECT_EQ(t->GetRefCount(), 1u);                                // the destructor released it
}

// Assigning a mesh builds skinning data if the mesh has a skeleton and drops the old data if it
// hasn't.
TEST_F(GFXMeshInstanceTest, SkinningFollowsTheMesh)
{
    MeshFixtures::MeshPtr m = Mesh({ 3 });
    GFXSkeleton *s = nullptr;
    ASSERT_TRUE(GFXSkeleton::Create(&s));
    s->AddEmptyJoint(String("root"));
    // The skeleton has to be on the mesh before SetMesh, which is where the instance looks for
    // one.
    m->SetSkeleton(s);
    MeshFixtures::MeshPtr plain = Mesh({ 3 });
    MI o;
    o.SetMesh(m.get());
    EXPECT_EQ(m->GetRefCount(), 2u);
    ASSERT_TRUE(o.HasSkinningData());
    EXPECT_EQ(o.GetSkinningData()->GetSkeleton(), s);
    o.SetMesh(plain.get());
    EXPECT_FALSE(o.HasSkinningData());
    EXPECT_EQ(o.GetSkinningData(), nullptr);
    // Back to the fixture pointer's reference alone, so changing meshes released the old one.
    EXPECT_EQ(m->GetRefCount(), 1u);
    o.SetMesh(nullptr);
    EXPECT_EQ(plain->GetRefCount(), 1u);
    // Drops the creating reference; the mesh has its own.
    s->Release();
}

// Optimize looks at what each subset's material reads and strips the rest from the instance.
TEST_F(GFXMeshInstanceTest, OptimizeByMaterialNeeds)
{
    // Per subset: material kind, colour buffer vertex count, then the colour bytes of vertex 1 after
    // Optimize (empty: removed) and whether the lightmap buffer stays.
    enum Kind { kNone, kPlain, kVertexColors, kVertexColorsAlpha, kAlphaOnly, kEffect3, kLightMap };
    // Vertex 1 starts as 1, 2, 3, 101. If only the colour is read, its alpha becomes 255; if only
    // the alpha is read, the colour becomes 0; if neither is read, the buffer goes. In the last
    // row five colours face four vertices, so the buffer is removed although the material would
    // read it.
    const struct { const char *pName; Kind e; uint32_t iColors; std::vector<uint8_t> aAfter; bool bLightMap; } kCases[] = {
        { "no material",         kNone,              4, { },              false },
        { "plain",               kPlain,             4, { },              false },
        { "vertex colours",      kVertexColors,      4, { 1, 2, 3, 255 }, false },
        { "colours with alpha",  kVertexColorsAlpha, 4, { 1, 2, 3, 101 }, false },
        { "vertex alpha only",   kAlphaOnly,         4, { 0, 0, 0, 101 }, false },
        { "effect type 3",       kEffect3,           4, { 0, 0, 0, 101 }, false },
        { "lightmap",            kLightMap,          4, { },              true },
        { "count differs",       kVertexColors,      5, { },              false },
    };
    for (const auto &c : kCases)
    {
        MeshFixtures::MeshPtr m = Mesh({ 4 });
        MI o;
        o.SetMesh(m.get());
        GFXMaterial *mat = c.e == kNone ? nullptr : Material();
        // Pre-lighting type 1 reads vertex colours, type 2 the lightmap, and both apply only to a
        // receiver.
        if (mat && (c.e == kVertexColors || c.e == kVertexColorsAlpha || c.e == kLightMap))
        {
            mat->SetPreLightingReceiver(true);
            mat->SetPreLightingType(c.e == kLightMap ? 2 : 1);
        }
        if (mat && (c.e == kVertexColorsAlpha || c.e == kAlphaOnly)) mat->SetUseVertexAlphaOpacity(true);
        if (mat && c.e == kEffect3) mat->SetTextureEffectType(3);
        o.SetMaterial(0, mat);
        VB *col = Colors(c.iColors);
        o.SetColorVB(0, col);
        o.SetLightMapVB(0, LightMapUVs(4));
        GFXTexture *t = nullptr;
        ASSERT_TRUE(GFXTexture::CreateEmpty(&t));
        o.SetLightMapTexture(t);
        o.Optimize();
        if (c.aAfter.empty())
        {
            EXPECT_EQ(o.GetColorVB(0), nullptr) << c.pName;
            EXPECT_EQ(o.GetColorVBCount(), 0u) << c.pName;
        }
        else
        {
            // The same pointer is expected, as Optimize rewrites the bytes in place instead of
            // making a new buffer.
            ASSERT_EQ(o.GetColorVB(0), col) << c.pName;
            const std::vector<uint8_t> a = ColorBytes(col);
            // Bytes 4 to 7 belong to vertex 1. Vertex 0 would be a poor witness, as its colour is
            // already 0.
            EXPECT_EQ(std::vector<uint8_t>(a.begin() + 4, a.begin() + 8), c.aAfter) << c.pName;
        }
        EXPECT_EQ(o.GetLightMapVB(0) != nullptr, c.bLightMap) << c.pName;
        // The shared texture stays only while a subset keeps its lightmap buffer.
        EXPECT_EQ(o.GetLightMapTexture(), c.bLightMap ? t : nullptr) << c.pName;
        // Gives back the creating reference; when the instance kept the texture, it goes with the
        // instance at the end of the iteration.
        t->Release();
    }
}

// A buffer past the mesh's subsets survives as long as some subset still needs its colours, and
// goes with the whole array once none does.
TEST_F(GFXMeshInstanceTest, OptimizeKeepsPartsOfOtherSubsets)
{
    MeshFixtures::MeshPtr m = Mesh({ 2, 2 });
    MI o;
    o.Optimize();                                                   // without a mesh: nothing
    o.SetColorVB(0, Colors(2));
    o.SetColorVB(1, Colors(2));
    o.SetColorVB(3, Colors(2));                                     // past the subsets
    o.Optimize();
    // Without a mesh there is nothing to judge the buffers by, so all four slots remain.
    EXPECT_EQ(o.GetColorVBCount(), 4u);
    o.SetMesh(m.get());
    GFXMaterial *mat = Material();
    // Being a receiver is enough for subset 1 to keep its colours, with the pre-lighting type left
    // at its default.
    mat->SetPreLightingReceiver(true);
    o.SetMaterial(1, mat);
    o.Optimize();
    EXPECT_EQ(o.GetColorVB(0), nullptr);
    EXPECT_NE(o.GetColorVB(1), nullptr);
    EXPECT_NE(o.GetColorVB(3), nullptr);                            // not the mesh's: left alone
    // Subset 1 was the last to need colours. Turning this off empties the array, including slot 3,
    // which the call before had spared.
    mat->SetPreLightingReceiver(false);
    o.Optimize();
    EXPECT_EQ(o.GetColorVBCount(), 0u);                             // no subset keeps one: all released
}

// Copy shares the mesh and materials by reference but duplicates colour and lightmap buffers.
// Overrides and the lightmap texture stay behind.
TEST_F(GFXMeshInstanceTest, CopyTakesWhatDraws)
{
    MeshFixtures::MeshPtr m = Mesh({ 3, 3 });
    MI src;
    src.SetMesh(m.get());
    src.SetRenderOption(MI::kRenderOptionStaticOccluder, true);
    src.SetOpacity(0.5f);
    // The two masks get different bits, so a copy that mixed them up would fail.
    src.GetLightMask().SetBits(0x00F0);
    src.GetProjectorMask().SetBits(0x0F00);
    GFXMaterial *a = Material(true, false), *b = Material(false, true);
    src.SetMaterial(0, a);
    src.SetMaterial(1, b);
    VB *col = Colors(3);
    src.SetColorVB(1, col);
    VB *lm = LightMapUVs(3);
    src.SetLightMapVB(0, lm);
    GFXTexture *t = nullptr;
    ASSERT_TRUE(GFXTexture::CreateEmpty(&t));
    aHeld.push_back(t);
    src.SetLightMapTexture(t);
    src.SetOverriddenOpacity(0, 0.5f, 1.0f);

    MI dst;
    EXPECT_FALSE(dst.Copy(nullptr));
    GFXMaterial *c = Material();
    // Three entries against the source's two: the copy has to shrink the array and release c from
    // all three slots.
    for (uint32_t i = 0; i < 3; ++i) dst.SetMaterial(i, c);
    ASSERT_TRUE(dst.Copy(&src));
    EXPECT_EQ(dst.GetMesh(), m.get());
    EXPECT_EQ(dst.GetRenderOptions(), MI::kRenderOptionStaticOccluder);
    EXPECT_EQ(dst.GetOpacityByte(), 127);
    EXPECT_EQ(dst.GetLightMask().GetBits(), 0x00F0);
    EXPECT_EQ(dst.GetProjectorMask().GetBits(), 0x0F00);
    EXPECT_EQ(dst.GetMaterialCount(), 2u);
    EXPECT_EQ(dst.GetMaterial(0), a);
    EXPECT_EQ(dst.GetMaterial(1), b);
    EXPECT_EQ(c->GetRefCount(), 1u);
    // The fixture, the source and the copy each hold one reference.
    EXPECT_EQ(a->GetRefCount(), 3u);
    EXPECT_TRUE(dst.IsDynShadowCaster());
    EXPECT_TRUE(dst.IsDynShadowReceiver());
    ASSERT_NE(dst.GetColorVB(1), nullptr);
    // A new buffer with equal bytes, so calls that edit colours in place on one instance don't
    // alter the other.
    EXPECT_NE(dst.GetColorVB(1), col);
    EXPECT_EQ(ColorBytes(dst.GetColorVB(1)), ColorBytes(col));
    EXPECT_EQ(dst.GetColorVB(0), nullptr);
    ASSERT_NE(dst.GetLightMapVB(0), nullptr);
    EXPECT_NE(dst.GetLightMapVB(0), lm);
    EXPECT_EQ(MeshFixtures::VertexBytes(dst.GetLightMapVB(0)), MeshFixtures::VertexBytes(lm));
    EXPECT_EQ(dst.GetLightMapTexture(), nullptr);                   // not copied
    EXPECT_FALSE(dst.HasOverriddenMaterialParameters());

    // Same lengths: per-index replacement
    MI same;
    same.SetMaterial(0, c);
    same.SetMaterial(1, c);
    ASSERT_TRUE(same.Copy(&src));
    EXPECT_EQ(same.GetMaterial(0), a);
    // The counters must follow the replacement: c cast no shadow, whereas a does.
    EXPECT_EQ(same.GetDynShadowCasterCount(), 1);
    EXPECT_EQ(c->GetRefCount(), 1u);
    // Copying onto itself must succeed without first releasing the buffers it is about to read.
    EXPECT_TRUE(same.Copy(&same));
    EXPECT_NE(same.GetColorVB(1), nullptr);
}

// Fills the instance with shared objects as well as buffers it builds itself, then expects the
// outside counts to return to 1.
TEST_F(GFXMeshInstanceTest, DestructorReleasesEverything)
{
    MeshFixtures::MeshPtr m = Mesh({ 3 });
    GFXMaterial *mat = Material(true, true);
    VB *col = Colors(3);
    VB *lm = LightMapUVs(3);
    GFXTexture *t = nullptr;
    ASSERT_TRUE(GFXTexture::CreateEmpty(&t));
    aHeld.push_back(t);
    {
        // Created on the heap so that the moment of destruction is explicit.
        MI *o = Memory::New<MI>();
        o->SetMesh(m.get());
        o->SetMaterial(0, mat);
        o->SetColorVB(0, col);
        o->SetLightMapVB(0, lm);
        o->SetLightMapTexture(t);
        // The same texture is now held twice, as lightmap and as base map, and both references
        // have to be dropped.
        o->SetOverriddenBaseMap(0, t);
        // A pointer other than the subset's own proves that a merged buffer was built, so the
        // destructor has one to release.
        EXPECT_NE(o->GetRuntimeInterleavedVB(0), m->GetSubsetAt(0)->GetVB());
        // The subset has no index buffer, so this one is made from its vertex count.
        EXPECT_TRUE(o->CreateRuntimeDynamicIB(0));
        Memory::Delete(o);
    }
    EXPECT_EQ(m->GetRefCount(), 1u);
    EXPECT_EQ(mat->GetRefCount(), 1u);
    EXPECT_EQ(col->GetRefCount(), 1u);
    EXPECT_EQ(lm->GetRefCount(), 1u);
    EXPECT_EQ(t->GetRefCount(), 1u);
}
