// Projector attributes: setters, maps of every kind, projections and their frustum box, copies,
// referenced resources and the record section.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "support/ResourceSandbox.h"
#include "support/SectionWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace VelmoTest;

namespace {

struct MemoryFile
{
    File f;
    MemoryFile( )                                                   { f.OpenForSave("", true); }
    explicit MemoryFile( const ByteWriter &w )                      { f.OpenForSave("", true); f.GetStream().AddData(uint32_t(w.Size()), w.Ptr()); f.Goto(0); }
    std::vector<uint8_t> Bytes( )                                   { const uint8_t *p = f.GetStream().GetData(0); return std::vector<uint8_t>(p, p + f.GetLength()); }
};

std::vector<SectionField> ProjectorTable( uint8_t iMapType, const std::string &sMap )
{
    return { U32F("flags", 0x9), F32F("clipMin", 0.5f), F32F("clipMax", 20.0f), F32F("aspect", 2.0f), F32F("fov", 0.25f),
             F32F("orthoSize", 4.0f), U32F("color", 0x11223344u), U8F("blend", 3), U8F("mapType", iMapType), StrF("map", sMap),
             U16F("clipMask", 0x00F0, 47) };
}

class ObjectProjectorAttributesTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    std::vector<Object *> aObjects;
    Object *pOwner = nullptr;
    ObjectProjectorAttributes *p = nullptr;
    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        pOwner = Make();
        p = pOwner->GetProjectorAttributes();
    }
    void TearDown( ) override
    {
        for (Object *o : aObjects) o->Release();
        k.Shutdown();
    }
    Object *Make( )
    {
        Object *o = k.GetObjectFactory()->CreateObject(Object::kTypeProjector, 0);
        aObjects.push_back(o);
        return o;
    }
    static Box FrustumBox( const ObjectProjectorAttributes &a )
    {
        Box b;
        EXPECT_TRUE(a.ComputeBoundingBox(b));
        return b;
    }
};

void ExpectBox( const Box &b, const Vector3 &vMin, const Vector3 &vMax, float fTolerance = 5e-3f )
{
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR((&b.min.x)[k], (&vMin.x)[k], fTolerance) << "min " << k;
        EXPECT_NEAR((&b.max.x)[k], (&vMax.x)[k], fTolerance) << "max " << k;
    }
}

} // namespace

TEST_F(ObjectProjectorAttributesTest, SettersClampRebuildAndMarkTheBoxStale)
{
    struct Row { const char *pName; std::function<void( float )> fnSet; std::function<float( )> fnGet; float fIn, fOut; };
    ObjectProjectorAttributes *a = p;
    const Row aRows[] = {
        { "clip min 0",       [a]( float f ) { a->SetClipMin(f); },    [a] { return a->GetClipMin(); },    0.0f,  0.001f },
        { "clip min -1",      [a]( float f ) { a->SetClipMin(f); },    [a] { return a->GetClipMin(); },    -1.0f, 0.001f },
        { "clip min NaN",     [a]( float f ) { a->SetClipMin(f); },    [a] { return a->GetClipMin(); },    NAN,   0.001f },
        { "clip min 0.5",     [a]( float f ) { a->SetClipMin(f); },    [a] { return a->GetClipMin(); },    0.5f,  0.5f },
        { "fov 7",            [a]( float f ) { a->SetPerspFov(f); },   [a] { return a->GetPerspFov(); },   7.0f,  6.2831855f },
        { "fov 0",            [a]( float f ) { a->SetPerspFov(f); },   [a] { return a->GetPerspFov(); },   0.0f,  0.001f },
        { "fov 0.4",          [a]( float f ) { a->SetPerspFov(f); },   [a] { return a->GetPerspFov(); },   0.4f,  0.4f },
        { "clip max",         [a]( float f ) { a->SetClipMax(f); },    [a] { return a->GetClipMax(); },    30.0f, 30.0f },
        { "aspect",           [a]( float f ) { a->SetAspect(f); },     [a] { return a->GetAspect(); },     1.5f,  1.5f },
        { "ortho size",       [a]( float f ) { a->SetOrthoSize(f); },  [a] { return a->GetOrthoSize(); },  3.0f,  3.0f },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        pOwner->UpdateBoundingVolumes();
        ASSERT_TRUE(pOwner->AreBoundingVolumesUpToDate());
        const Matrix44 mBefore = p->GetProjMatrix();
        r.fnSet(r.fIn);
        EXPECT_EQ(r.fnGet(), r.fOut);
        EXPECT_FALSE(pOwner->AreBoundingVolumesUpToDate());
        if (std::strcmp(r.pName, "fov 0.4") == 0 || std::strcmp(r.pName, "clip max") == 0)
        {
            EXPECT_NE(std::memcmp(mBefore.e, p->GetProjMatrix().e, sizeof mBefore.e), 0);
        }
    }
    p->SetColor(GFXColor());
    p->SetBlendMode(4);
    EXPECT_EQ(p->GetBlendMode(), 4u);
}

TEST_F(ObjectProjectorAttributesTest, OrthographicAndPerspectiveFrusta)
{
    p->SetClipMax(50.0f);
    p->SetOrthoSize(2.0f);
    p->SetAspect(2.0f);
    p->SetOrthographic(true);
    ExpectBox(FrustumBox(*p), Vector3(-2.0f, -1.0f, -50.0f), Vector3(2.0f, 1.0f, -0.1f));

    p->SetOrthographic(false);
    p->SetPerspFov(0.5235988f);
    const float h = 50.0f * std::tan(0.5235988f);
    ExpectBox(FrustumBox(*p), Vector3(-h / 2.0f, -h, -50.0f), Vector3(h / 2.0f, h, -0.1f));   // aspect 2: half as wide
    p->SetAspect(1.0f);
    ExpectBox(FrustumBox(*p), Vector3(-h, -h, -50.0f), Vector3(h, h, -0.1f));

    // The frustum follows the owner
    pOwner->GetTransform().SetTranslation(Vector3(10.0f, 0.0f, 0.0f), Transform::kParentSpace);
    pOwner->Update(true);
    ExpectBox(FrustumBox(*p), Vector3(10.0f - h, -h, -50.0f), Vector3(10.0f + h, h, -0.1f));
}

TEST_F(ObjectProjectorAttributesTest, MapsOfEveryKindAreCounted)
{
    GFXTexture *pTexture = nullptr;
    GFXTextureClip *pClip = nullptr;
    GFXRenderMap *pRender = nullptr;
    MOVMovie *pMovie = nullptr;
    GFXPixelMap *pPixels = nullptr;
    ASSERT_TRUE(GFXTexture::CreateEmpty(&pTexture) && GFXTextureClip::Create(&pClip) && GFXRenderMap::Create(&pRender) && MOVMovie::Create(&pMovie) && GFXPixelMap::Create(&pPixels));
    const std::vector<Resource *> aMaps = { pTexture, pClip, pRender, pMovie, pPixels };

    p->SetMapAsTexture(pTexture);
    p->SetMapAsTexture(pTexture);
    EXPECT_EQ(pTexture->GetRefCount(), 2u);
    p->SetMapAsMovie(pMovie);
    EXPECT_EQ(pTexture->GetRefCount(), 1u);
    p->SetMapAsTexture(pTexture);                                   // a texture while a movie is the map
    EXPECT_EQ(pMovie->GetRefCount(), 1u);

    struct Row { std::function<void( )> fnSet; uint8_t iType; Resource::Type eResource; Resource *pMap; };
    ObjectProjectorAttributes *a = p;
    const Row aRows[] = {
        { [a, pTexture] { a->SetMapAsTexture(pTexture); },      1, Resource::kTypeTexture,      pTexture },
        { [a, pClip]    { a->SetMapAsTextureClip(pClip); },     2, Resource::kTypeTextureClip,  pClip },
        { [a, pRender]  { a->SetMapAsRenderMap(pRender); },     3, Resource::kTypeRenderMap,    pRender },
        { [a, pMovie]   { a->SetMapAsMovie(pMovie); },          4, Resource::kTypeMovie,        pMovie },
        { [a, pPixels]  { a->SetMapAsPixelMap(pPixels); },      5, Resource::kTypePixelMap,     pPixels },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(int(r.iType));
        r.fnSet();
        EXPECT_EQ(p->GetMapType(), r.iType);
        EXPECT_EQ(p->GetMapAsUnknown(), r.pMap);
        for (Resource *m : aMaps) EXPECT_EQ(m->GetRefCount(), m == r.pMap ? 2u : 1u);
        Array<ResourceRef, 0> aRefs;
        EXPECT_TRUE(p->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false, false));
        ASSERT_EQ(aRefs.GetCount(), 1u);
        EXPECT_EQ(aRefs[0].GetType(), uint8_t(r.eResource));
        EXPECT_FALSE(p->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false, false));
        EXPECT_FALSE(p->SearchReferencedResources(Resource::kTypeFont, aRefs, false, false));

        // Copy through the setter of the source's kind
        Object *q = Make();
        EXPECT_TRUE(q->GetProjectorAttributes()->Copy(pOwner));
        EXPECT_EQ(q->GetProjectorAttributes()->GetMapType(), r.iType);
        EXPECT_EQ(r.pMap->GetRefCount(), 3u);
        q->DestroyProjectorAttributes();
        EXPECT_EQ(r.pMap->GetRefCount(), 2u);
    }
    p->SetMapAsUnknown();
    for (Resource *m : aMaps) EXPECT_EQ(m->GetRefCount(), 1u);
    Array<ResourceRef, 0> aRefs;
    EXPECT_FALSE(p->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false, false));
    for (Resource *m : aMaps) m->Release();
}

TEST_F(ObjectProjectorAttributesTest, CopyTakesTheSettingsAndLeavesNoMapFromAMaplessSource)
{
    GFXTexture *pTexture = nullptr;
    ASSERT_TRUE(GFXTexture::CreateEmpty(&pTexture));
    Object *pSource = Make();
    ObjectProjectorAttributes *s = pSource->GetProjectorAttributes();
    s->SetClipMin(1.0f); s->SetClipMax(9.0f); s->SetAspect(3.0f); s->SetPerspFov(0.2f); s->SetOrthoSize(5.0f);
    GFXColor c;
    c.SetR8G8B8A8(0x10203040u);
    s->SetColor(c); s->SetBlendMode(2); s->SetOrthographic(true); s->AffectTerrain(false); s->GetClipMask().SetBits(6);
    p->SetMapAsTexture(pTexture);
    EXPECT_TRUE(p->Copy(pSource));
    EXPECT_EQ(p->GetClipMin(), 1.0f);
    EXPECT_EQ(p->GetClipMax(), 9.0f);
    EXPECT_EQ(p->GetAspect(), 3.0f);
    EXPECT_EQ(p->GetPerspFov(), 0.2f);
    EXPECT_EQ(p->GetOrthoSize(), 5.0f);
    EXPECT_EQ(p->GetColor().GetR8G8B8A8(), 0x10203040u);
    EXPECT_EQ(p->GetBlendMode(), 2u);
    EXPECT_EQ(p->GetFlags(), 0x11u);
    EXPECT_EQ(p->GetClipMask().GetBits(), 6u);
    EXPECT_EQ(std::memcmp(p->GetProjMatrix().e, s->GetProjMatrix().e, sizeof(float) * 16), 0);
    EXPECT_EQ(p->GetMapType(), 0u);
    EXPECT_EQ(p->GetMapAsUnknown(), nullptr);
    EXPECT_EQ(pTexture->GetRefCount(), 1u);
    pTexture->Release();
}

TEST_F(ObjectProjectorAttributesTest, SectionOfEachVersion)
{
    ResourceSandbox oSandbox;
    Resource *pStone = oSandbox.Factory().CreatePersistantResource(Resource::kTypeTexture, String("Stone"));
    ASSERT_NE(pStone, nullptr);
    struct Row { const char *pName; uint8_t v; uint8_t iMapType; const char *pMap; size_t iConsumed; bool bLoaded; uint16_t iMask; bool bMap; };
    const size_t iV46 = SectionWriter::Section(ProjectorTable(1, "Stone"), 46).Size();
    const Row aRows[] = {
        { "v37: no section at all",       37, 1, "Stone",   0,    false, 1,    false },
        { "v38 texture",                  38, 1, "Stone",   iV46, true,  1,    true },
        { "v46 keeps the mask default",   46, 1, "Stone",   iV46, true,  1,    true },
        { "v47 clip mask",                47, 1, "Stone",   iV46 + 2, true, 0xF0, true },
        { "type outside 1 to 5",          52, 6, "Stone",   iV46 + 2, true, 0xF0, false },
        { "type 0",                       52, 0, "Stone",   iV46 + 2, true, 0xF0, false },
        { "empty name",                   52, 1, "",        iV46 - 3, true, 0xF0, false },
        { "unknown name",                 52, 1, "Nothing", iV46 + 4, true, 0xF0, false },
        { "name leaving the work folder", 52, 1, "../x",    iV46 + 1, true, 0xF0, false },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        ObjectProjectorAttributes *a = Make()->GetProjectorAttributes();
        a->SetMapAsTexture(static_cast<GFXTexture *>(pStone));      // released first by every section read
        MemoryFile m(SectionWriter::Section(ProjectorTable(r.iMapType, r.pMap), r.v));
        EXPECT_TRUE(a->Load(m.f, r.v));
        EXPECT_EQ(m.f.GetOffset(), r.iConsumed);
        EXPECT_EQ(a->GetClipMax(), r.bLoaded ? 20.0f : 50.0f);
        EXPECT_EQ(a->GetClipMin(), r.bLoaded ? 0.5f : 0.1f);
        EXPECT_EQ(a->GetColor().GetR8G8B8A8(), r.bLoaded ? 0x11223344u : 0x7F7F7FFFu);
        EXPECT_EQ(a->GetClipMask().GetBits(), r.iMask);
        if (r.bLoaded)
        {
            EXPECT_EQ(a->GetMapType(), r.iMapType);                 // the type stays as read
            EXPECT_EQ(a->GetMapAsUnknown(), r.bMap ? pStone : nullptr);
            EXPECT_EQ(a->GetFlags(), 0x9u);
        }
        a->GetObject()->DestroyProjectorAttributes();
        EXPECT_EQ(pStone->GetRefCount(), 1u);
    }
    pStone->Release();
}

TEST_F(ObjectProjectorAttributesTest, Version47SectionReadsAndWritesBackByteForByte)
{
    ResourceSandbox oSandbox;
    Resource *pStone = oSandbox.Factory().CreatePersistantResource(Resource::kTypeTexture, String("Stone"));
    ASSERT_NE(pStone, nullptr);
    ByteWriter w;
    w.Hex("29 00 00 00"                                             // 41 bytes
          "09 00 00 00"                                             // orthographic, objects not affected
          "00 00 00 3F  00 00 A0 41  00 00 00 40  00 00 80 3E  00 00 80 40"  // 0.5, 20, 2, 0.25, 4
          "44 33 22 11"                                             // colour 0x11223344
          "03 01"                                                   // blend 3, texture
          "05 00 00 00 53 74 6F 6E 65"                              // "Stone"
          "F0 00");                                                 // clip mask
    MemoryFile m(w);
    ASSERT_TRUE(p->Load(m.f, 47));
    EXPECT_EQ(m.f.GetOffset(), w.Size());
    EXPECT_TRUE(p->IsOrthographic());
    EXPECT_FALSE(p->DoAffectObjects());
    EXPECT_EQ(p->GetOrthoSize(), 4.0f);
    EXPECT_EQ(p->GetMapAsTexture(), pStone);
    ExpectBox(FrustumBox(*p), Vector3(-4.0f, -2.0f, -20.0f), Vector3(4.0f, 2.0f, -0.5f));   // rebuilt after loading
    MemoryFile o;
    ASSERT_TRUE(p->Save(o.f));
    EXPECT_EQ(o.Bytes(), w.Data());
    pOwner->DestroyProjectorAttributes();
    EXPECT_EQ(pStone->GetRefCount(), 1u);
    pStone->Release();
}

TEST_F(ObjectProjectorAttributesTest, MalformedSectionsFailWithinTheirBounds)
{
    const std::vector<SectionField> t = ProjectorTable(1, "");
    struct Row { const char *pName; ByteWriter w; };
    const Row aRows[] = {
        { "cut in the floats", SectionWriter::Short(t, 52, 20) },
        { "cut in the mask", SectionWriter::Short(t, 52, 1) },
        { "name past the section", SectionWriter::Section(t, 52).PatchU32(4 + 30, 0x7FFFFFFFu) },
        { "past the record", SectionWriter::Oversized(t, 52, 100) },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        MemoryFile m(r.w);
        EXPECT_FALSE(p->Load(m.f, 52));
        EXPECT_EQ(p->GetClipMax(), 50.0f);
        EXPECT_LE(m.f.GetOffset(), r.w.Size());
    }
}
