/*
 * Checks how a material keeps its state, shares its texture sources and passes through its file
 * format. The fixture points the kernel at a temporary folder, a resource factory and a test
 * device, so Load() and Save() work on files built byte by byte. Named() makes resources that the
 * factory finds by name, and Body22() writes the fixed part of a version 22 file, to which a test
 * adds names, modifiers and the fresnel colour. References run through all of it: the test holds
 * its own, a material slot holds one for its source, and TearDown() expects the factory to be
 * empty at the end.
 */
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "support/ByteWriter.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::TempTree;
using M = GFXMaterial;

namespace {

// At file level because the callback is a plain function without a context argument. The text is
// copied into a string, so it stays valid after the callback returns.
std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }

class GFXMaterialTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // The kernel is one shared instance, so whatever is set here has to be undone in
        // TearDown(), or it would point at fixture members that no longer exist.
        Kernel *k = Kernel::GetInstance();
        k->SetWorkPath(String(t.Root().c_str()));
        k->pResourceFactory = &oFactory;
        pSavedDevice = k->pGFXDevice;
        k->pGFXDevice = &oDevice;
        // Both capabilities start switched on so that no slot is dropped on load. The capability
        // test turns them off one at a time.
        oDevice.MutableCaps().bMultitexture = true;
        oDevice.MutableCaps().bFragmentPrograms = true;
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
        t.AddFolder("Resources/Materials");
    }
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        // The held resources go first; only then does a count other than 0 mean that a test kept a
        // reference too many.
        for (Resource *p : aHeld) p->Release();
        EXPECT_EQ(oFactory.GetLoadedPersistantResourceCount() + oFactory.GetLoadedTemporaryResourceCount(), 0u);
        Kernel *k = Kernel::GetInstance();
        k->pGFXDevice = pSavedDevice;
        k->pResourceFactory = nullptr;
        k->SetWorkPath(String());
    }
    // The caller owns the one reference and ends it with Release().
    static M *New( )
    {
        M *p = nullptr;
        EXPECT_TRUE(M::Create(&p));
        return p;
    }
    // A named resource the factory finds (held by the test until it ends)
    template<class T> T *Named( Resource::Type e, const char *pName )
    {
        // The reference from the factory goes to aHeld, so a resource nobody else uses has a count
        // of 1, and 2 once a material slot shows it. The type must match T, since the cast below
        // is unchecked.
        Resource *p = oFactory.CreatePersistantResource(e, String(pName));
        EXPECT_NE(p, nullptr);
        aHeld.push_back(p);
        return static_cast<T *>(p);
    }
    // Only creates the resource under its name; the test calls Load() or Reload() itself and
    // releases it before the end.
    M *Material( const char *pName ) { return static_cast<M *>(oFactory.CreatePersistantResource(Resource::kTypeMaterial, String(pName))); }
    // A second call with the same name replaces the file, which the loops over "v18" and "bad"
    // depend on.
    void File( const char *pName, const ByteWriter &w ) { t.AddFile(std::string("Resources/Materials/") + pName + ".mat", w.String()); }

    TempTree                t;
    ResourceFactory         oFactory;
    GFXDeviceTestAccess     oDevice;
    GFXDevice              *pSavedDevice = nullptr;
    std::vector<Resource *> aHeld;
};

// The version-22 body of a material: everything up to the name records
ByteWriter &Body22( ByteWriter &w, uint32_t iFlags1, uint32_t iFlags2 )
{
    // In file order: effect type, four effect parameters, two flag words, four colours from
    // emissive to specular, then single bytes for shininess, opacity, priority, depth bias, alpha
    // reference and surface id, the emission factor as a float, and addressing and filtering. The
    // flags decide which records must follow, so a caller has to append exactly those and end with
    // the fresnel colour.
    return w.U8(4).F32(0.25f).F32(0.5f).F32(0.75f).F32(2.0f).U32(iFlags1).U32(iFlags2)
            .Hex("11223344 55667788 99AABBCC DDEEFF00").U8(200).U8(100).U8(50).U8(3).U8(64).U8(9).F32(0.5f).U8(1).U8(2);
}

// A texture with an alpha channel, without a device
class AlphaTexture : public GFXTexture
{
public:
    // Setting the format directly is enough for the blending test, which only needs a texture that
    // counts as having alpha.
    static AlphaTexture *Make( )        { AlphaTexture *p = Memory::New<AlphaTexture>(); p->eFormat = kFormatR8G8B8A8; return p; }
    // Pairs Memory::Delete with the Memory::New in Make(), and runs it only when the last
    // reference is dropped.
    void Release( ) override            { if (DropReference()) { AlphaTexture *p = this; Memory::Delete(p); } }
};

} // namespace

TEST_F(GFXMaterialTest, NewMaterialDefaults)
{
    M *p = New();
    EXPECT_EQ(p->GetType(), Resource::kTypeMaterial);
    EXPECT_TRUE(p->CanBeSaved());
    // 0x20 is depth write. In the second word, 0x101 is the depth test, 0x100, together with the
    // z-shell bit, 0x001.
    EXPECT_EQ(p->GetFlags(), 0x20u);
    EXPECT_EQ(p->GetFlags2(), 0x101u);
    EXPECT_TRUE(p->UseDepthWrite());
    EXPECT_TRUE(p->UseDepthTest());
    EXPECT_TRUE(p->UseZShellForTransparency());
    EXPECT_FALSE(p->UseAlphaTest());
    EXPECT_EQ(p->GetOpacity(), 1.0f);
    // Shininess is stored as a byte, so the default reads back as an exact fraction of 255.
    EXPECT_EQ(p->GetShininess(), 128.0f / 255.0f);
    EXPECT_EQ(p->GetPriority(), 127);
    EXPECT_EQ(p->GetTextureEffectType(), 1);
    EXPECT_EQ(p->GetTextureFilteringMode(), 1);
    EXPECT_EQ(p->GetTextureAddressingMode(), 0);
    EXPECT_EQ(p->GetDepthBias(), 0.0f);
    EXPECT_EQ(p->GetAlphaRef(), 0.0f);
    // The packed colours carry alpha in the lowest byte: 0x3F3F3FFF is a dark grey with full
    // alpha. Fresnel alone starts with alpha 0 as well.
    EXPECT_EQ(p->GetEmissive().GetR8G8B8A8(), 0x000000FFu);
    EXPECT_EQ(p->GetAmbient().GetR8G8B8A8(), 0x3F3F3FFFu);
    EXPECT_EQ(p->GetDiffuse().GetR8G8B8A8(), 0x7F7F7FFFu);
    EXPECT_EQ(p->GetSpecular().GetR8G8B8A8(), 0x000000FFu);
    EXPECT_EQ(p->GetFresnel().GetR8G8B8A8(), 0u);
    for (uint8_t i = 0; i < 4; ++i) EXPECT_EQ(p->GetTextureEffectParameter(i), 1.0f);
    EXPECT_EQ(p->GetPreLightingEmissionFactor(), 1.0f);
    EXPECT_EQ(p->GetPreLightingType(), 1);
    // The type reads as texture even for an empty slot, so the Has...() calls, not the type, tell
    // whether anything is set.
    EXPECT_EQ(p->GetEffectMap0Type(), M::kTextureMapTypeTexture);
    EXPECT_EQ(p->GetEffectMap1Type(), M::kTextureMapTypeTexture);
    EXPECT_EQ(p->GetNormalMapType(), M::kTextureMapTypeTexture);
    EXPECT_EQ(p->GetSpecularMapType(), M::kTextureMapTypeTexture);
    EXPECT_FALSE(p->HasEffectMap0Texture() || p->HasEffectMap1Texture() || p->HasNormalMap() || p->HasSpecularMap());
    EXPECT_EQ(p->GetEffectMap0Texture(0.0f), nullptr);
    EXPECT_FALSE(p->UseColorOrAlphaBlending());
    EXPECT_EQ(p->ComputeSystemMemoryUsed(), 28u);
    EXPECT_EQ(p->ComputeDeviceMemoryUsed(), 0u);
    p->Release();
}

TEST_F(GFXMaterialTest, EveryFlagIsOneBit)
{
    // The member pointers are wrapped in std::function, so one loop can drive getters and setters
    // of both flag words.
    struct Case { int iWord; uint32_t iMask; std::function<bool( const M & )> get; std::function<void( M &, bool )> set; };
    const Case aCases[] = {
        { 1, 0x10, &M::UseSharpDynLighting, &M::SetUseSharpDynLighting },
        { 1, 0x20, &M::UseDepthWrite, &M::SetUseDepthWrite },
        { 1, 0x80, &M::IsDoubleSided, &M::SetDoubleSided },
        { 1, 0x400, &M::UseFog, &M::SetUseFog },
        { 1, 0x800, &M::IsPreLightingReceiver, &M::SetPreLightingReceiver },
        { 1, 0x1000, &M::IsDynLightingReceiver, &M::SetDynLightingReceiver },
        { 1, 0x2000, &M::IsDynLightingShadowCaster, &M::SetDynLightingShadowCaster },
        { 1, 0x4000, &M::IsDynLightingShadowReceiver, &M::SetDynLightingShadowReceiver },
        { 1, 0x8000, &M::IsPreLightingShadowCaster, &M::SetPreLightingShadowCaster },
        { 1, 0x80000, &M::UsePerPixelDynLighting, &M::SetUsePerPixelDynLighting },
        { 1, 0x400000, &M::UseOutline, &M::SetUseOutline },
        { 1, 0x800000, &M::NormalMapUseEffectMap0UVs, &M::SetNormalMapUseEffectMap0UVs },
        { 1, 0x1000000, &M::SpecularMapUseEffectMap0UVs, &M::SetSpecularMapUseEffectMap0UVs },
        { 1, 0x40000000, &M::UseFresnelOpacity, &M::SetUseFresnelOpacity },
        { 2, 0x001, &M::UseZShellForTransparency, &M::SetUseZShellForTransparency },
        { 2, 0x020, &M::UseVertexAlphaOpacity, &M::SetUseVertexAlphaOpacity },
        { 2, 0x080, &M::UseAlphaTest, &M::SetUseAlphaTest },
        { 2, 0x100, &M::UseDepthTest, &M::SetUseDepthTest },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.iWord << ":" << std::hex << c.iMask);
        M *p = New();
        // Both words are compared whole against these starting values, so a setter that touches a
        // neighbouring bit or the other word fails. For bits that are on by default, such as 0x20,
        // setting changes nothing and only the clearing half shows an effect.
        const uint32_t a1 = p->GetFlags(), a2 = p->GetFlags2();
        c.set(*p, true);
        EXPECT_TRUE(c.get(*p));
        EXPECT_EQ(p->GetFlags(), c.iWord == 1 ? a1 | c.iMask : a1);
        EXPECT_EQ(p->GetFlags2(), c.iWord == 2 ? a2 | c.iMask : a2);
        c.set(*p, false);
        EXPECT_FALSE(c.get(*p));
        EXPECT_EQ(p->GetFlags(), c.iWord == 1 ? a1 & ~c.iMask : a1);
        EXPECT_EQ(p->GetFlags2(), c.iWord == 2 ? a2 & ~c.iMask : a2);
        p->Release();
    }

    // The setters with side effects
    M *p = New();
    // The inverse mode needs the plain one: setting it switches both on, clearing it leaves plain
    // fresnel opacity on, and clearing the plain flag takes both away.
    p->SetUseFresnelInvOpacity(true);
    EXPECT_TRUE(p->UseFresnelOpacity());
    EXPECT_TRUE(p->UseFresnelInvOpacity());
    p->SetUseFresnelInvOpacity(false);
    EXPECT_TRUE(p->UseFresnelOpacity());
    EXPECT_FALSE(p->UseFresnelInvOpacity());
    p->SetUseFresnelInvOpacity(true);
    p->SetUseFresnelOpacity(false);
    EXPECT_FALSE(p->UseFresnelOpacity() || p->UseFresnelInvOpacity());
    // Switching off what is already off must not bring bit 0x40 into the second word.
    p->SetUseAdditiveBlending(false);
    EXPECT_EQ(p->GetFlags2() & 0x40u, 0u);
    p->Release();
    // These flags announce no names or modifiers, so the four fresnel bytes complete the file.
    File("b6", Body22(ByteWriter().Header("NcX", 22), 0x20, 0x141).Hex("00000000"));
    M *r = Material("b6");
    ASSERT_TRUE(r->Load());
    EXPECT_EQ(r->GetFlags2(), 0x141u);                 // bit 6 kept as read
    // Only switching additive blending on clears bit 0x40 of the second word: 0x141 becomes 0x101.
    // Switching it off leaves the bit as it was read.
    r->SetUseAdditiveBlending(false);
    EXPECT_EQ(r->GetFlags2(), 0x141u);
    r->SetUseAdditiveBlending(true);
    EXPECT_TRUE(r->UseAdditiveBlending());
    EXPECT_EQ(r->GetFlags2(), 0x101u);
    // Type 2 is kept as bit 0x10000 of the first word. The 7 set below is not a type it can hold
    // and reads back as 1.
    r->SetPreLightingType(2);
    EXPECT_EQ(r->GetFlags() & 0x10000u, 0x10000u);
    EXPECT_EQ(r->GetPreLightingType(), 2);
    r->SetPreLightingType(7);
    EXPECT_EQ(r->GetPreLightingType(), 1);
    // The mode fills the two bits 0x30000000. Going from 3 to 1 works only if the field is cleared
    // before the new value is put in; otherwise 3 | 1 would stay 3.
    r->SetEffectMap0AlphaMode(3);
    EXPECT_EQ(r->GetFlags() & 0x30000000u, 0x30000000u);
    r->SetEffectMap0AlphaMode(1);
    EXPECT_EQ(r->GetEffectMap0AlphaMode(), 1);
    r->Release();
}

TEST_F(GFXMaterialTest, ByteConversions)
{
    // One input feeds all the setters. iByte is the input held to 0..1, times 255 and cut down:
    // 0.5 gives 127.5 and so 127, 0.999 gives 254. iBias is the input held to 0..10 with its
    // fraction dropped, so 3.7 gives 3. NaN ends as 0 in both.
    struct Case { float f; uint8_t iByte; uint8_t iBias; };
    const Case aCases[] = {
        { 0.5f, 127, 0 }, { 2.0f, 255, 2 }, { -1.0f, 0, 0 }, { 1.0f, 255, 1 }, { 0.0f, 0, 0 }, { 3.7f, 255, 3 },
        { 25.0f, 255, 10 }, { NAN, 0, 0 }, { INFINITY, 255, 10 }, { -INFINITY, 0, 0 }, { 0.999f, 254, 0 },
    };
    M *p = New();
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.f);
        p->SetOpacity(c.f);
        p->SetShininess(c.f);
        p->SetAlphaRef(c.f);
        p->SetDepthBias(c.f);
        EXPECT_EQ(p->GetOpacityByte(), c.iByte);
        EXPECT_EQ(p->GetShininessByte(), c.iByte);
        EXPECT_EQ(p->GetAlphaRefByte(), c.iByte);
        // Reading multiplies the stored byte by 1/255, so 0.5 comes back as about 0.498. The
        // expected value uses the same expression, because dividing by 255 may round differently.
        EXPECT_EQ(p->GetOpacity(), float(c.iByte) * (1.0f / 255.0f));
        EXPECT_EQ(p->GetDepthBias(), float(c.iBias));
    }
    // The emission factor stays a float: it is neither held to 1 nor rounded to a byte.
    p->SetPreLightingEmissionFactor(7.5f);
    EXPECT_EQ(p->GetPreLightingEmissionFactor(), 7.5f);
    p->Release();
}

TEST_F(GFXMaterialTest, SlotSourcesAndReferences)
{
    GFXTexture *pTex = nullptr, *pTex2 = nullptr;
    ASSERT_TRUE(GFXTexture::CreateEmpty(&pTex));
    ASSERT_TRUE(GFXTexture::CreateEmpty(&pTex2));
    GFXTextureClip *pClip = nullptr;
    ASSERT_TRUE(GFXTextureClip::Create(&pClip));
    // The clip takes its own reference to the frame, which is why the clip has to be released
    // before the count of pTex2 is back at 1.
    ASSERT_TRUE(pClip->AddTexture(pTex2));
    M *p = New();

    // Texture, then a clip: the texture goes, only the clip bit stays.
    p->SetEffectMap0Texture(pTex);
    EXPECT_EQ(pTex->GetRefCount(), 2u);
    EXPECT_TRUE(p->HasEffectMap0Texture());
    // Bit 0 of the first word marks a plain texture in effect map 0. HasEffectMap0Texture() is
    // broader and stays true for a clip or the frame buffer, as the steps below show.
    EXPECT_EQ(p->GetFlags() & 1u, 1u);
    EXPECT_EQ(p->GetEffectMap0Texture(5.0f), pTex);
    p->SetEffectMap0Texture(pTex);                        // the same object: no reference added
    EXPECT_EQ(pTex->GetRefCount(), 2u);
    p->SetEffectMap0TextureClip(pClip);
    EXPECT_EQ(pTex->GetRefCount(), 1u);
    EXPECT_EQ(pClip->GetRefCount(), 2u);
    EXPECT_TRUE(p->HasEffectMap0TextureClip());
    EXPECT_TRUE(p->HasEffectMap0Texture());
    EXPECT_EQ(p->GetFlags() & 1u, 0u);
    EXPECT_EQ(p->GetEffectMap0Type(), M::kTextureMapTypeTextureClip);
    EXPECT_EQ(p->GetEffectMap0TextureClip(), pClip);
    // The clip has a single frame, so the material resolves to that frame rather than to a texture
    // of its own.
    EXPECT_EQ(p->GetEffectMap0Texture(0.0f), pTex2);

    // Frame buffer: the clip goes, nothing is shown; a texture afterwards clears the frame buffer.
    p->SetEffectMap0UseFramebuffer(true);
    EXPECT_EQ(pClip->GetRefCount(), 1u);
    EXPECT_EQ(p->GetEffectMap0Type(), M::kTextureMapTypeFramebuffer);
    EXPECT_TRUE(p->HasEffectMap0Framebuffer());
    EXPECT_TRUE(p->HasEffectMap0Texture());
    // The slot counts as filled yet has no texture to hand out, so a caller has to be ready for
    // null even when HasEffectMap0Texture() is true.
    EXPECT_EQ(p->GetEffectMap0Texture(0.0f), nullptr);
    p->SetEffectMap0Texture(pTex);
    EXPECT_FALSE(p->HasEffectMap0Framebuffer());
    EXPECT_EQ(p->GetEffectMap0Type(), M::kTextureMapTypeTexture);
    // Null empties the slot and gives the reference back.
    p->SetEffectMap0Texture(nullptr);
    EXPECT_FALSE(p->HasEffectMap0Texture());
    EXPECT_EQ(pTex->GetRefCount(), 1u);

    // Normal and specular maps: a clip shows its first frame; a texture replaces it.
    p->SetNormalMapTextureClip(pClip);
    EXPECT_TRUE(p->HasNormalMap());
    // A normal map alone is enough to ask for tangent space, whatever source it comes from.
    EXPECT_TRUE(p->NeedsTangentSpace());
    EXPECT_EQ(p->GetNormalMapType(), M::kTextureMapTypeTextureClip);
    EXPECT_EQ(p->GetNormalMapTexture(), pTex2);
    p->SetNormalMapTexture(pTex);
    EXPECT_EQ(pClip->GetRefCount(), 1u);
    EXPECT_FALSE(p->HasNormalMapTextureClip());
    EXPECT_EQ(p->GetNormalMapTexture(), pTex);
    p->SetSpecularMapTextureClip(pClip);
    EXPECT_EQ(p->GetSpecularMapTexture(), pTex2);

    // Effect map 1 kinds and what they show
    GFXRenderMap *pMap = nullptr;
    ASSERT_TRUE(GFXRenderMap::Create(&pMap));
    GFXPixelMap *pPixels = nullptr;
    ASSERT_TRUE(GFXPixelMap::Create(&pPixels));
    MOVMovie *pMovie = nullptr;
    ASSERT_TRUE(MOVMovie::Create(&pMovie));
    // Each new source pushes out the one before it, so a slot never holds two. The count of the
    // replaced object falling back to 1 shows that its reference went too.
    p->SetEffectMap1RenderMap(pMap);
    EXPECT_EQ(p->GetEffectMap1Type(), M::kTextureMapTypeRenderMap);
    EXPECT_EQ(p->GetEffectMap1Texture(0.0f), pMap->GetColorTexture());
    p->SetEffectMap1PixelMap(pPixels);
    EXPECT_EQ(pMap->GetRefCount(), 1u);
    EXPECT_EQ(p->GetEffectMap1Type(), M::kTextureMapTypePixelMap);
    EXPECT_EQ(p->GetFlags2() & 0x8u, 0x8u);
    p->SetEffectMap1Movie(pMovie);
    EXPECT_EQ(p->GetEffectMap1Type(), M::kTextureMapTypeMovie);
    EXPECT_TRUE(p->HasEffectMap1Movie());
    EXPECT_FALSE(p->HasEffectMap1PixelMap());
    EXPECT_EQ(pPixels->GetRefCount(), 1u);
    p->SetEffectMap0Movie(pMovie);
    EXPECT_EQ(p->GetEffectMap0Type(), M::kTextureMapTypeMovie);
    // One reference from the test and one from each of the two effect map slots, since the same
    // movie may sit in both.
    EXPECT_EQ(pMovie->GetRefCount(), 3u);

    // The destructor releases every source.
    p->Release();
    // Taken through the common base so that one loop covers all kinds; what remains is the
    // reference the test holds itself.
    for (RefCounter *q : std::vector<RefCounter *>{ pTex, pClip, pMap, pPixels, pMovie }) EXPECT_EQ(q->GetRefCount(), 1u);
    pClip->Release();
    EXPECT_EQ(pTex2->GetRefCount(), 1u);
    for (Resource *q : std::vector<Resource *>{ pTex, pTex2, pMap, pPixels, pMovie }) q->Release();
}

TEST_F(GFXMaterialTest, ModifiersAndPredicates)
{
    M *p = New();
    // A new modifier is the identity: scales 1, translations 0, mapping type 0. Bit 0x100 says
    // that effect map 0 has one, 0x200 does the same for effect map 1.
    ASSERT_TRUE(p->CreateEffectMap0Modifier());
    M::TextureMappingModifier *m = p->GetEffectMap0Modifier();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(p->HasEffectMap0Modifier());
    EXPECT_EQ(p->GetFlags() & 0x100u, 0x100u);
    EXPECT_EQ(m->oScaleU.GetBase(), 1.0f);
    EXPECT_EQ(m->oScaleV.GetBase(), 1.0f);
    EXPECT_EQ(m->oTranslationU.GetBase(), 0.0f);
    EXPECT_EQ(m->iMappingType, 0);
    // Creating again succeeds but keeps the existing object, so pointers to it stay valid and its
    // settings are not reset.
    ASSERT_TRUE(p->CreateEffectMap0Modifier());
    EXPECT_EQ(p->GetEffectMap0Modifier(), m);           // kept
    EXPECT_FALSE(p->UseLocalSpaceTexGen());
    m->iMappingType = 7;
    EXPECT_TRUE(p->UseLocalSpaceTexGen());
    // Removed before effect map 1 is tried, so the local space answer further down can come only
    // from the second modifier.
    p->DestroyEffectMap0Modifier();
    EXPECT_FALSE(p->HasEffectMap0Modifier());
    EXPECT_EQ(p->GetEffectMap0Modifier(), nullptr);
    ASSERT_TRUE(p->CreateEffectMap1Modifier());
    EXPECT_EQ(p->GetFlags() & 0x200u, 0x200u);
    p->GetEffectMap1Modifier()->iMappingType = 8;
    EXPECT_TRUE(p->UseLocalSpaceTexGen());

    // Type 3 draws on vertex alpha by itself. Type 10 needs tangent space but no vertex alpha,
    // until the separate opacity flag asks for it.
    p->SetTextureEffectType(3);
    EXPECT_TRUE(p->UseVertexAlphaTextureBlending());
    EXPECT_TRUE(p->UseVertexAlpha());
    p->SetTextureEffectType(10);
    EXPECT_TRUE(p->NeedsTangentSpace());
    EXPECT_FALSE(p->UseVertexAlpha());
    p->SetUseVertexAlphaOpacity(true);
    EXPECT_TRUE(p->UseVertexAlpha());
    p->Release();
}

TEST_F(GFXMaterialTest, BlendingPredicateInItsOrder)
{
    AlphaTexture *pAlpha = AlphaTexture::Make();
    // The flag columns are not written to the material; they choose which setters the loop calls.
    struct Case { uint8_t iOpacity; uint8_t iEffectType; bool bTexture; uint8_t iAlphaMode; uint32_t iFlags1, iFlags2; bool bBlend; };
    // The first row is opaque in every respect, and the later rows depart from it to show which
    // inputs alone cause blending. The texture's alpha counts only with alpha mode 0 and an effect
    // type other than 0.
    const Case aCases[] = {
        { 255, 1, false, 0, 0, 0, false },
        { 254, 1, false, 0, 0, 0, true },
        { 255, 1, true, 0, 0, 0, true },               // a texture with alpha, mode 0
        { 255, 1, true, 1, 0, 0, false },              // other alpha modes take no part
        { 255, 0, true, 0, 0, 0, false },              // no texturing
        { 255, 1, false, 0, 0x40, 0, true },           // additive
        { 255, 1, false, 0, 0x40000000, 0, true },     // fresnel opacity
        { 255, 1, false, 0, 0x80000000, 0, true },     // inverse fresnel opacity
        { 255, 1, false, 0, 0, 0x20, true },           // vertex alpha opacity
    };
    for (const Case &c : aCases)
    {
        M *p = New();
        // 255 / 255 is exactly 1, so the opaque rows store 255. The 254 row only has to land below
        // that.
        p->SetOpacity(c.iOpacity / 255.0f);
        p->SetTextureEffectType(c.iEffectType);
        if (c.bTexture) p->SetEffectMap0Texture(pAlpha);
        p->SetEffectMap0AlphaMode(c.iAlphaMode);
        if (c.iFlags1 & 0x40) p->SetUseAdditiveBlending(true);
        if (c.iFlags1 & 0x40000000) p->SetUseFresnelOpacity(true);
        // This setter switches plain fresnel opacity on as well, so the row tests both bits
        // together.
        if (c.iFlags1 & 0x80000000) p->SetUseFresnelInvOpacity(true);
        if (c.iFlags2 & 0x20) p->SetUseVertexAlphaOpacity(true);
        EXPECT_EQ(p->UseColorOrAlphaBlending(), c.bBlend) << int(c.iOpacity) << " " << c.bTexture << int(c.iAlphaMode) << " " << std::hex << c.iFlags1 << " " << c.iFlags2;
        p->Release();
    }
    pAlpha->Release();
}

TEST_F(GFXMaterialTest, CompareAndReferencedResources)
{
    M *a = New(), *b = New();
    EXPECT_FALSE(a->Compare(nullptr));
    EXPECT_TRUE(a->Compare(b));
    // Each entry changes one property of a fresh material, so a field left out of Compare() shows
    // up by its index. The parameter change of 0.00001 is above the tolerance and has to count as
    // a difference.
    const std::vector<std::function<void( M & )>> aChanges = {
        []( M &m ) { m.SetPriority(1); }, []( M &m ) { m.SetUseFog(true); }, []( M &m ) { m.SetUseAlphaTest(true); },
        []( M &m ) { m.SetTextureEffectParameter(2, 1.00001f); }, []( M &m ) { m.SetPreLightingEmissionFactor(0.9f); },
        []( M &m ) { m.SetSurfaceID(4); }, []( M &m ) { GFXColor c; c.SetR8G8B8A8(0x01020304u); m.SetFresnel(c); },
        []( M &m ) { m.SetDepthBias(1.0f); }, []( M &m ) { m.SetTextureFilteringMode(2); },
    };
    for (size_t i = 0; i < aChanges.size(); ++i)
    {
        M *c = New();
        aChanges[i](*c);
        EXPECT_FALSE(a->Compare(c)) << i;
        c->Release();
    }
    b->SetTextureEffectParameter(0, 1.0000001f);       // within 1e-6
    EXPECT_TRUE(a->Compare(b));
    // Both modifiers hold the same identity values, yet they are separate objects, and that is
    // enough to make the materials differ.
    a->CreateEffectMap0Modifier();
    b->CreateEffectMap0Modifier();
    EXPECT_FALSE(a->Compare(b));                       // modifiers by identity

    // References: filter, no duplicates, nested searches of clips.
    GFXTextureClip *pClip = Named<GFXTextureClip>(Resource::kTypeTextureClip, "clip");
    // The frame is reachable only through the clip; no slot of the material shows it directly.
    GFXTexture *pFrame = Named<GFXTexture>(Resource::kTypeTexture, "frame");
    GFXTexture *pTex = Named<GFXTexture>(Resource::kTypeTexture, "tex");
    pClip->AddTexture(pFrame);
    a->SetEffectMap0TextureClip(pClip);
    a->SetEffectMap1Texture(pTex);
    Array<ResourceRef, 0> aRefs;
    EXPECT_TRUE(a->SearchReferencedResources(Resource::kTypeTextureClip, aRefs, false, false));
    ASSERT_EQ(aRefs.GetCount(), 1u);
    EXPECT_TRUE(aRefs[0] == ResourceRef(Resource::kTypeTextureClip, String("clip")));
    // The result says whether something was added, not whether something was found: the clip is
    // already in the list, so the answer is false.
    EXPECT_FALSE(a->SearchReferencedResources(Resource::kTypeTextureClip, aRefs, false, false));
    EXPECT_EQ(aRefs.GetCount(), 1u);
    // Added to the same list, so the count goes from 1 to 3.
    EXPECT_TRUE(a->SearchReferencedResources(Resource::kTypeTexture, aRefs, false, false));  // the clip's frame and tex
    EXPECT_EQ(aRefs.GetCount(), 3u);
    Array<ResourceRef, 0> aAll;
    // This value is accepted as a filter for all types: the clip, its frame and the second texture
    // are all listed.
    EXPECT_TRUE(a->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aAll, false, false));
    EXPECT_EQ(aAll.GetCount(), 3u);
    Array<ResourceRef, 0> aModified;
    EXPECT_FALSE(a->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aModified, true, false));
    // Choosing the frame buffer releases the clip, so a search for clips comes back empty.
    a->SetEffectMap0UseFramebuffer(true);
    Array<ResourceRef, 0> aNone;
    EXPECT_FALSE(a->SearchReferencedResources(Resource::kTypeTextureClip, aNone, false, false));
    a->Release();
    b->Release();
}

TEST_F(GFXMaterialTest, Version22FileByteByByte)
{
    GFXTextureClip *pClip = Named<GFXTextureClip>(Resource::kTypeTextureClip, "clip");
    GFXRenderMap *pMap = Named<GFXRenderMap>(Resource::kTypeRenderMap, "rmap");
    GFXTexture *pNormal = Named<GFXTexture>(Resource::kTypeTexture, "nrm");
    // The bits have to agree with the records below: 0x20000 a clip in effect map 0, 0x04000000 a
    // render map in effect map 1, 0x4 a normal map, 0x100 and 0x200 the modifiers. Nothing in the
    // file counts the records, so one bit too many or too few would shift everything after it.
    const uint32_t iFlags1 = 0x20 | 0x20000 | 0x04000000 | 0x4 | 0x100 | 0x200 | 0x10000;
    ByteWriter w;
    Body22(w.Header("NcX", 22), iFlags1, 0x181).Str("clip").Str("rmap").Str("nrm");
    // A modifier is a mapping type and the animation bits, then five waves of 20 bytes: two single
    // bytes, a 16-bit value and four floats. That makes 102 bytes.
    w.U8(3).U8(5).U8(1).U8(0).U16(0).F32(0.1f).F32(0.2f).F32(0.3f).F32(0.4f)       // translation U
     .U8(0).U8(0).U16(0).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f)                   // translation V
     .U8(2).U8(0).U16(0).F32(1.0f).F32(0.5f).F32(0.0f).F32(2.0f)                   // scale U
     .U8(0).U8(0).U16(0).F32(1.0f).F32(0.0f).F32(0.0f).F32(0.0f)                   // scale V
     .U8(4).U8(7).U16(9).F32(9.0f).F32(8.0f).F32(7.0f).F32(6.0f);                  // fifth
    // The same 102 bytes in short: type 6, bits 0 and 5 * 20 zeros.
    w.U8(6).U8(0).Fill(100, 0);                                                    // effect map 1 modifier
    // The fresnel colour comes last, so reading it right shows that every record before it was
    // taken at its proper length.
    w.Hex("0A0B0C0D");
    File("m", w);

    M *p = Material("m");
    ASSERT_TRUE(p->Load());
    EXPECT_TRUE(aWarnings.empty());
    EXPECT_EQ(p->GetTextureEffectType(), 4);
    EXPECT_EQ(p->GetTextureEffectParameter(0), 0.25f);
    EXPECT_EQ(p->GetTextureEffectParameter(3), 2.0f);
    EXPECT_EQ(p->GetFlags(), iFlags1);
    EXPECT_EQ(p->GetFlags2(), 0x181u);
    EXPECT_EQ(p->GetEmissive().GetR8G8B8A8(), 0x11223344u);
    EXPECT_EQ(p->GetSpecular().GetR8G8B8A8(), 0xDDEEFF00u);
    EXPECT_EQ(p->GetShininessByte(), 200);
    EXPECT_EQ(p->GetOpacityByte(), 100);
    EXPECT_EQ(p->GetPriority(), 50);
    EXPECT_EQ(p->GetDepthBias(), 3.0f);
    EXPECT_EQ(p->GetAlphaRefByte(), 64);
    EXPECT_EQ(p->GetSurfaceID(), 9);
    EXPECT_EQ(p->GetPreLightingEmissionFactor(), 0.5f);
    EXPECT_EQ(p->GetTextureAddressingMode(), 1);
    EXPECT_EQ(p->GetTextureFilteringMode(), 2);
    EXPECT_EQ(p->GetEffectMap0TextureClip(), pClip);
    EXPECT_EQ(p->GetEffectMap1RenderMap(), pMap);
    EXPECT_EQ(p->GetNormalMapTexture(), pNormal);
    ASSERT_NE(p->GetEffectMap0Modifier(), nullptr);
    EXPECT_EQ(p->GetEffectMap0Modifier()->iMappingType, 3);
    EXPECT_EQ(p->GetEffectMap0Modifier()->iAnimationBits, 5);
    EXPECT_EQ(p->GetEffectMap0Modifier()->oTranslationU.GetBase(), 0.1f);
    EXPECT_EQ(p->GetEffectMap0Modifier()->oScaleU.GetFrequency(), 2.0f);
    EXPECT_EQ(p->GetEffectMap0Modifier()->oFifth.GetBase(), 9.0f);
    EXPECT_EQ(p->GetEffectMap1Modifier()->iMappingType, 6);
    EXPECT_EQ(p->GetFresnel().GetR8G8B8A8(), 0x0A0B0C0Du);
    // One from the test and one from the material's slot; loading adds no further reference.
    EXPECT_EQ(pClip->GetRefCount(), 2u);

    // Saving writes the same bytes back.
    ASSERT_TRUE(p->Save());
    // Every byte read has to be kept to get this result, including those of the fifth wave and the
    // 16-bit field of each wave.
    EXPECT_EQ(t.Read("Resources/Materials/m.mat"), w.String());

    // Reload empties slots and modifiers first, then reads the same.
    ASSERT_TRUE(p->Reload());
    // Still 2, not 3: the reference from the first load was given back before the name was looked
    // up again.
    EXPECT_EQ(pClip->GetRefCount(), 2u);
    EXPECT_EQ(p->GetEffectMap0Modifier()->iMappingType, 3);
    p->Release();
    EXPECT_EQ(pClip->GetRefCount(), 1u);
}

TEST_F(GFXMaterialTest, OlderVersionsByTheirRules)
{
    // Version 5: skipped word and type 1, floats, no priority, addressing and filtering, nothing after.
    File("v5", ByteWriter().Header("NcX", 5).U32(77).U32(0x1000).Hex("01020304 05060708 090A0B0C 0D0E0F10")
                           .F32(0.5f).F32(1.5f).U8(1).U8(3));
    // The 77 is the skipped word, so the effect type comes from the version rule and not from the
    // file. The second flag word does not exist yet and ends up as 0x181, the default 0x101 plus
    // the alpha test, 0x080.
    M *p = Material("v5");
    ASSERT_TRUE(p->Load());
    EXPECT_EQ(p->GetTextureEffectType(), 1);
    EXPECT_EQ(p->GetTextureEffectParameter(0), 1.0f);
    EXPECT_EQ(p->GetFlags(), 0x1000u | 0x20u);                 // depth write switched on
    EXPECT_EQ(p->GetFlags2(), 0x181u);
    // Shininess and opacity are floats at this version and go through the byte conversion: 0.5
    // gives 127, and 1.5 is held to 255.
    EXPECT_EQ(p->GetShininessByte(), 127);
    EXPECT_EQ(p->GetOpacityByte(), 255);
    EXPECT_EQ(p->GetPriority(), 127);
    EXPECT_EQ(p->GetTextureAddressingMode(), 1);
    EXPECT_EQ(p->GetTextureFilteringMode(), 3);
    p->Release();

    // Version 3: no addressing or filtering bytes.
    File("v3", ByteWriter().Header("NcX", 3).U32(0).U32(0).Fill(16).F32(-0.2f).F32(0.25f));
    // The same conversion gives 0 for -0.2, and 63 for 0.25, from 63.75. Filtering keeps the
    // default of a new material, since the file says nothing about it.
    p = Material("v3");
    ASSERT_TRUE(p->Load());
    EXPECT_EQ(p->GetShininessByte(), 0);
    EXPECT_EQ(p->GetOpacityByte(), 63);
    EXPECT_EQ(p->GetTextureFilteringMode(), 1);
    p->Release();

    // Version 6: type + 1; bits 8 and 9 cleared (no modifiers before 7).
    File("v6", ByteWriter().Header("NcX", 6).U8(2).U32(0x300).Fill(16).F32(0.0f).F32(1.0f).U8(0).U8(1));
    // The 0x300 in this file announces two modifiers whose bytes are not there. Clearing the bits
    // keeps the loader from reading past the end, and the type stored as 2 becomes 3.
    p = Material("v6");
    ASSERT_TRUE(p->Load());
    EXPECT_EQ(p->GetTextureEffectType(), 3);
    EXPECT_FALSE(p->HasEffectMap0Modifier() || p->HasEffectMap1Modifier());
    EXPECT_EQ(p->GetEffectMap0Modifier(), nullptr);
    p->Release();

    // Version 8 with a modifier: waves only, mapping type and bits stay 0.
    ByteWriter w8;
    // Bit 0x100 is honoured at this version, but the two bytes before the waves do not exist yet.
    // Expecting them would put every wave two bytes out of step.
    w8.Header("NcX", 8).U8(1).U32(0x100).Fill(16).F32(0.0f).F32(1.0f).U8(0).U8(1);
    // Each wave gets its own index as base, so the checks below show the order: translation U,
    // translation V, scale U, scale V, fifth.
    for (int i = 0; i < 5; ++i) w8.U8(1).U8(0).U16(0).F32(float(i)).F32(0.0f).F32(0.0f).F32(0.0f);
    File("v8", w8);
    p = Material("v8");
    ASSERT_TRUE(p->Load());
    ASSERT_NE(p->GetEffectMap0Modifier(), nullptr);
    EXPECT_EQ(p->GetEffectMap0Modifier()->iMappingType, 0);
    EXPECT_EQ(p->GetEffectMap0Modifier()->iAnimationBits, 0);
    EXPECT_EQ(p->GetEffectMap0Modifier()->oTranslationU.GetBase(), 0.0f);
    EXPECT_EQ(p->GetEffectMap0Modifier()->oScaleU.GetBase(), 2.0f);
    EXPECT_EQ(p->GetEffectMap0Modifier()->oFifth.GetBase(), 4.0f);
    p->Release();

    // Version 11: floats clamped; priority present, depth bias not.
    File("v11", ByteWriter().Header("NcX", 11).U8(1).U32(0).Fill(16).F32(0.5f).F32(1.5f).U8(12).U8(0).U8(1));
    // The byte 12 after the two floats is the priority; the next two are addressing and filtering.
    // Taking a depth bias from here would use up one of them.
    p = Material("v11");
    ASSERT_TRUE(p->Load());
    EXPECT_EQ(p->GetOpacityByte(), 255);
    EXPECT_EQ(p->GetPriority(), 12);
    EXPECT_TRUE(p->UseDepthWrite());
    p->Release();

    // Versions 16 and 17: the emission factor, then the surface id before it.
    File("v16", ByteWriter().Header("NcX", 16).U8(1).Fill(16).U32(0).Fill(16).U8(1).U8(2).U8(3).U8(4).U8(5).F32(0.75f).U8(0).U8(1));
    File("v17", ByteWriter().Header("NcX", 17).U8(1).Fill(16).U32(0).Fill(16).U8(1).U8(2).U8(3).U8(4).U8(5).U8(6).F32(0.75f).U8(0).U8(1));
    // Both files count their single bytes up from 1, so the alpha reference is 5 in each. Version
    // 17 adds one more byte, 6, which is the surface id; at version 16 it stays 0.
    for (const char *pName : { "v16", "v17" })
    {
        p = Material(pName);
        ASSERT_TRUE(p->Load());
        EXPECT_EQ(p->GetPreLightingEmissionFactor(), 0.75f) << pName;
        // The third character of the name tells the two versions apart.
        EXPECT_EQ(p->GetSurfaceID(), pName[2] == '7' ? 6 : 0);
        EXPECT_EQ(p->GetAlphaRefByte(), 5);
        p->Release();
    }

    // Version 18: type 5 keeps parameter 0, type 2 gets 1.0; fresnel read; alpha and depth test added.
    for (uint8_t iType : { uint8_t(5), uint8_t(2) })
    {
        File("v18", ByteWriter().Header("NcX", 18).U8(iType).F32(0.3f).F32(0.0f).F32(0.0f).F32(0.0f).U32(0).Fill(16)
                                .U8(1).U8(2).U8(3).U8(4).U8(5).U8(6).F32(1.0f).U8(0).U8(1).Hex("01020304"));
        p = Material("v18");
        ASSERT_TRUE(p->Load());
        // The other three parameters are 0 in the file, so the 1.0 for type 2 has to come from the
        // version rule.
        EXPECT_EQ(p->GetTextureEffectParameter(0), iType == 5 ? 0.3f : 1.0f);
        EXPECT_EQ(p->GetFresnel().GetR8G8B8A8(), 0x01020304u);
        EXPECT_EQ(p->GetFlags2(), 0x181u);
        p->Release();
    }

    // Version 21 carries the second word; depth test is still added.
    File("v21", Body22(ByteWriter().Header("NcX", 21), 0, 0x080).Hex("00000000"));
    p = Material("v21");
    ASSERT_TRUE(p->Load());
    // Only the depth test is added: 0x080 | 0x100. The z-shell bit stays off, because the second
    // word now comes from the file and not from the defaults.
    EXPECT_EQ(p->GetFlags2(), 0x180u);
    p->Release();
}

TEST_F(GFXMaterialTest, NameRecordsAndCapabilities)
{
    // Looked up by name among the resources already held, so the names resolve without any texture
    // file on disk.
    Named<GFXTexture>(Resource::kTypeTexture, "t1");
    Named<GFXTexture>(Resource::kTypeTexture, "nrm");
    // Effect map 0 texture, effect map 1 texture, normal and specular maps, then the fresnel colour.
    const auto Write = [&]( const char *pName, const char *p0, const char *p1 ) {
        // Bits 0x1, 0x2, 0x4 and 0x8 announce exactly the four names, in this order.
        File(pName, Body22(ByteWriter().Header("NcX", 22), 0x20 | 0x1 | 0x2 | 0x4 | 0x8, 0x101).Str(p0).Str(p1).Str("nrm").Str("nrm").Hex("A1B2C3D4"));
    };
    Write("caps", "t1", "t1");

    // Without multitexture: effect map 1 dropped with the warning, the fields after it still right.
    oDevice.MutableCaps().bMultitexture = false;
    M *p = Material("caps");
    ASSERT_TRUE(p->Load());
    // The name is still read from the file before the slot is dropped; skipping the read would
    // make the fresnel colour below come out of the name's bytes.
    EXPECT_EQ(aWarnings, std::vector<std::string>{ "Did not load texture 't1' (multitexture not supported)" });
    EXPECT_TRUE(p->HasEffectMap0Texture());
    EXPECT_FALSE(p->HasEffectMap1Texture());
    EXPECT_TRUE(p->HasNormalMap());
    EXPECT_TRUE(p->HasSpecularMap());
    EXPECT_EQ(p->GetFresnel().GetR8G8B8A8(), 0xA1B2C3D4u);
    p->Release();

    // Without fragment programs: normal and specular maps dropped silently.
    aWarnings.clear();
    oDevice.MutableCaps().bMultitexture = true;
    oDevice.MutableCaps().bFragmentPrograms = false;
    p = Material("caps");
    // Reload() also works on a material that was not loaded before, where there is nothing to
    // empty.
    ASSERT_TRUE(p->Reload());
    EXPECT_TRUE(aWarnings.empty());
    EXPECT_TRUE(p->HasEffectMap1Texture());
    EXPECT_FALSE(p->HasNormalMap() || p->HasSpecularMap());
    EXPECT_EQ(p->GetFresnel().GetR8G8B8A8(), 0xA1B2C3D4u);

    // Saved again: no record for the emptied slots.
    ASSERT_TRUE(p->Save());
    EXPECT_EQ(t.Read("Resources/Materials/caps.mat"),
              Body22(ByteWriter().Header("NcX", 22), 0x20 | 0x1 | 0x2, 0x101).Str("t1").Str("t1").Hex("A1B2C3D4").String());
    p->Release();

    // Names that resolve to nothing, one leaving the work path: slots empty, warnings, load true.
    aWarnings.clear();
    Write("gone", "missing", "../x");
    p = Material("gone");
    // A missing texture is not a load failure: the slot stays empty, a warning is left and reading
    // goes on to the end.
    ASSERT_TRUE(p->Load());
    EXPECT_FALSE(p->HasEffectMap0Texture());
    EXPECT_FALSE(p->HasEffectMap1Texture());
    // A lower bound, and a search rather than fixed positions, because a failed lookup may log
    // more than the one line checked here.
    ASSERT_GE(aWarnings.size(), 2u);
    EXPECT_NE(std::find(aWarnings.begin(), aWarnings.end(), "Could not load texture : 'missing'"), aWarnings.end());
    EXPECT_NE(std::find(aWarnings.begin(), aWarnings.end(), "Could not load texture : '../x'"), aWarnings.end());
    EXPECT_EQ(p->GetFresnel().GetR8G8B8A8(), 0xA1B2C3D4u);
    p->Release();

    // A movie and a pixel map that no factory makes: their own warnings.
    aWarnings.clear();
    // 0x08000000 announces a movie in effect map 0, and 0x8 in the second word a pixel map in
    // effect map 1.
    File("kinds", Body22(ByteWriter().Header("NcX", 22), 0x08000000, 0x101 | 0x8).Str("mov").Str("pix").Hex("00000000"));
    p = Material("kinds");
    ASSERT_TRUE(p->Load());
    EXPECT_NE(std::find(aWarnings.begin(), aWarnings.end(), "Could not load movie : 'mov'"), aWarnings.end());
    EXPECT_NE(std::find(aWarnings.begin(), aWarnings.end(), "Could not load pixel map : 'pix'"), aWarnings.end());
    EXPECT_FALSE(p->HasEffectMap0Movie() || p->HasEffectMap1PixelMap());
    p->Release();
}

TEST_F(GFXMaterialTest, MalformedFilesFailOrLoadCleanly)
{
    struct Case { const char *pWhat; ByteWriter w; bool bOk; };
    ByteWriter oLong;
    // Flag 0x1 asks for a texture name, whose length claims almost 2 GB while three characters
    // follow. The length has to be held against what is left in the file.
    Body22(oLong.Header("NcX", 22), 0x21, 0x101).U32(0x7FFFFFF0u).Chars("abc");
    ByteWriter oCutFlags;
    // Ends exactly where the colours would begin, so every value read so far is complete and only
    // the next one is missing.
    oCutFlags.Header("NcX", 22).U8(1).F32(1.0f).F32(1.0f).F32(1.0f).F32(1.0f).U32(0x20).U32(0x101);
    ByteWriter oCutModifier;
    // Bit 0x100 asks for a modifier of 102 bytes, of which only 2 + 30 are there.
    Body22(oCutModifier.Header("NcX", 22), 0x120, 0x101).U8(1).U8(1).Fill(30);
    ByteWriter oOld;
    // The one complete file of the set. Of its flags 0x320, the modifier bits 0x300 are cleared at
    // this version and 0x20 remains.
    oOld.Header("NcX", 6).U8(1).U32(0x320).Fill(16).F32(1.0f).F32(1.0f).U8(0).U8(1);
    ByteWriter oBadTag;
    oBadTag.Header("NcX", 22).U8(1);
    ByteWriter oHugeTag;
    // The file opens with the length of its tag, so this is a length with nothing behind it.
    oHugeTag.U32(0xFFFFFFFFu);
    Case aCases[] = {
        { "name length past the end", oLong, false },
        { "cut after the flag words", oCutFlags, false },
        { "cut inside a modifier", oCutModifier, false },
        { "bits 8 and 9 at version 6", oOld, true },
        { "cut after the type", oBadTag, false },
        { "huge tag length", oHugeTag, false },
    };
    for (Case &c : aCases)
    {
        SCOPED_TRACE(c.pWhat);
        File("bad", c.w);
        M *p = Material("bad");
        EXPECT_EQ(p->Load(), c.bOk);
        if (c.bOk)
        {
            EXPECT_FALSE(p->HasEffectMap0Modifier() || p->HasEffectMap1Modifier());
            EXPECT_EQ(p->GetFlags(), 0x20u);
        }
        // Released after a failed load too; the count in TearDown() then shows that a half-read
        // material keeps nothing alive.
        p->Release();
    }
}

TEST_F(GFXMaterialTest, DeviceHoldsTheMaterialAndLightmapModifier)
{
    GFXDeviceContext::ResetCurrentForTests();
    M *p = New();
    EXPECT_TRUE(oDevice.SetMaterial(p));
    // Setting the same material again adds no reference, so the count stays at one for the test
    // and one for the device.
    EXPECT_TRUE(oDevice.SetMaterial(p));
    EXPECT_EQ(p->GetRefCount(), 2u);
    EXPECT_EQ(oDevice.GetMaterial(), p);
    // The end of a scene drops the device's material and its reference, just as setting null does
    // further down.
    oDevice.EndScene();
    EXPECT_EQ(oDevice.GetMaterial(), nullptr);
    EXPECT_EQ(p->GetRefCount(), 1u);
    oDevice.SetMaterial(p);
    oDevice.SetMaterial(nullptr);
    EXPECT_EQ(p->GetRefCount(), 1u);
    p->Release();

    // Lightmap offset and scale: components away from identity are flagged as constant waves.
    EXPECT_TRUE(oDevice.SetLightMapMappingModifier(Vector2(0.5f, 0.0f), Vector2(1.0f, 2.0f)));
    const M::TextureMappingModifier &m = oDevice.GetLightMapMappingModifier();
    // Bit 1 stands for translation U, which is 0.5 and not 0, and bit 8 for scale V, which is 2
    // and not 1. The other two components are at identity and stay unflagged.
    EXPECT_EQ(m.iAnimationBits, 1 | 8);
    EXPECT_EQ(m.oTranslationU.GetBase(), 0.5f);
    EXPECT_EQ(m.oScaleV.GetBase(), 2.0f);
    EXPECT_EQ(m.oScaleV.GetShapeType(), Wave::kShapeTypeConstant);
    EXPECT_TRUE(oDevice.SetLightMapMappingModifier(Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f)));
    // m is a reference to the device's own modifier, so it shows the new state without being
    // fetched again. The bits have to be looked at before the waves, since an unflagged wave may
    // still hold an old value.
    EXPECT_EQ(m.iAnimationBits, 0);
    EXPECT_EQ(m.oTranslationU.GetBase(), 0.5f);         // kept, not flagged
}
