// The terrain chunk draw of a camera pass on the recording device: the flat and textured looks,
// the fog of each chunk, the chunks skipped, the state left behind, maps streamed in by the chunk
// tree, and the vegetation layers (grass and model layers with their materials and skinning).

#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainChunkTree.h"
#include "EngineCore/LowLevel/Graphics/GFXEntityAnchor.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/MeshFixtures.h"
#include "support/RendererFixture.h"
#include "support/TerrainChunkFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
struct ObjectTestAccess
{
    static void SetSector( Object &o, uint32_t i )                 { o.iSector = i; }
};
class RendererTestAccess
{
public:
    static bool Baked( Renderer *r, Scene *s, Object *c, bool bFull )
    {
        r->pScene = s;
        r->oFrustum = c->GetCameraAttributes()->GetFrustum();
        if (s->GetSectorManager()) s->GetSectorManager()->MarkSectorsInFrustum(r->oFrustum);
        return r->DrawTerrainBase_BakedLayers(c, bFull);
    }
    static bool Vegetation( Renderer *r, Scene *s, Object *c )     { r->pScene = s; return r->DrawTerrainVegetation(c, true); }
    static void Mapping( Renderer *r, const Vector2 &vOffset, const Vector2 &vScale, bool bLightMap ) { r->SetupTerrainChunkMapping(vOffset, vScale, bLightMap); }
    static void Fog( Renderer *r, bool bHeight, bool bDistance, bool bModulated, float fLevel ) { r->SetPassFog(bHeight, bDistance, bModulated, fLevel, 1.0f, 0.0f); }
    static void Mode( Renderer *r, uint32_t e )                     { r->eDisplayMode = Renderer::DisplayMode(e); }
    static const GFXLight &FlatLight( const Renderer *r )           { return r->oTerrainFlatLight; }
};
}} // namespace Corvane::EngineCore

namespace {

using Names = std::vector<std::string>;

std::string At( const void *p ) { char a[32]; std::snprintf(a, sizeof(a), "@%p", p); return a; }

// Hands every call on to the fixture's journal and, just before each draw, lets the test look at
// the state that draw uses; the fixture's journal is attached again at the end
class DrawWatch : public GFXDeviceJournal
{
public:
    DrawWatch( GFXRecordingDevice &r, std::function<void( )> f ) : rec(r), fOnDraw(std::move(f)) { Attach(this); }
    ~DrawWatch( ) override                                          { Attach(&rec); }
    bool OnCall( const char *pName, const Arg *pArgs, uint32_t n, int64_t &iAnswer ) override
    {
        if (std::strcmp(pName, "Draw") == 0) fOnDraw();
        return rec.OnCall(pName, pArgs, n, iAnswer);
    }
private:
    GFXRecordingDevice &rec;
    std::function<void( )> fOnDraw;
};

// What the terrain material hands one chunk draw
struct ChunkDrawState
{
    const GFXTexture *pAlbedo, *pNormal;
    uint8_t iBits;
    float aMapping[4];                                              // scale u, v, offset u, v
};

} // namespace

class RendererTerrainTest : public RendererFixture
{
protected:
    void SetUp( ) override
    {
        RendererFixture::SetUp();
        s = NewScene();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->CreateTerrain());
        t = s->GetTerrain();
        // One 64-unit chunk from y 0 to 8 with a mesh (activation rebuilds it from the heights), seen from +Z
        ASSERT_TRUE(AddTestGrid(*t, 1, 1, 64.0f));
        ASSERT_TRUE(GFXMesh::Create(&pMesh));
        ASSERT_NE(pMesh->CreateSubset(), nullptr);
        ASSERT_NE(pMesh->CreateSubset(), nullptr);
        ASSERT_TRUE(t->SetChunkMeshAt(0, pMesh));
        t->GetChunkObjectAt(0)->Update(true);
        pCamera = CreateTestCamera(Vector3(32, 20, 120), 0.0f, -0.3f, 1.0f);
        ASSERT_NE(pCamera, nullptr);
        pBehind = CreateTestCamera(Vector3(32, 20, 120), 3.14159265f, 0.0f, 1.0f);
        ASSERT_NE(pBehind, nullptr);
        Array<Object *, 0> a;
        a.Add(pCamera);
        t->GetChunkTree()->Update(a);
        ASSERT_EQ(t->GetChunkTree()->GetActiveNodeCount(), 1u);
        ASSERT_EQ(t->GetChunkTree()->GetActiveNodeObjectAt(0), t->GetChunkObjectAt(0));
    }
    void TearDown( ) override
    {
        RendererTestAccess::Mode(r.get(), 0);
        RendererTestAccess::Fog(r.get(), false, false, false, 0.0f);
        if (pCamera) pCamera->Release();
        if (pBehind) pBehind->Release();
        ReleaseTextures();
        RendererFixture::TearDown();
        if (pMesh) pMesh->Release();
    }
    void ReleaseTextures( )
    {
        for (GFXTexture *p : aTextures) p->Release();
        aTextures.clear();
    }
    // The chunk's mesh as the tree left it (activation builds it from the chunk's heights)
    size_t Subsets( ) const
    {
        const GFXMeshInstance *i = t->GetChunkObjectAt(0)->GetShapeAttributes()->GetMeshInstance();
        return i && i->GetMesh() ? i->GetMesh()->GetSubsetCount() : 0;
    }
    Names Draw( Object *c, bool bFull = true )
    {
        rec.Clear();
        EXPECT_TRUE(RendererTestAccess::Baked(r.get(), s, c, bFull));
        return rec.Texts();
    }
    // Draw, noting the terrain material's maps and mapping at each draw
    Names Draw( Object *c, std::vector<ChunkDrawState> &aStates )
    {
        aStates.clear();
        DrawWatch w(rec, [&] {
            const GFXMaterial *m = r->GetTerrainMaterial();
            const GFXMaterial::TextureMappingModifier *x = m->GetEffectMap0Modifier();
            aStates.push_back({ m->GetEffectMap0Texture(0.0f), m->GetNormalMapTexture(), x ? x->iAnimationBits : uint8_t(0xFF),
                                { x ? x->oScaleU.GetBase() : 0.0f, x ? x->oScaleV.GetBase() : 0.0f,
                                  x ? x->oTranslationU.GetBase() : 0.0f, x ? x->oTranslationV.GetBase() : 0.0f } });
        });
        return Draw(c);
    }
    // One frame of the chunk tree seen from camera c
    void TreeFrame( Object *c )
    {
        Array<Object *, 0> a;
        a.Add(c);
        t->GetChunkTree()->Update(a);
    }
    // A named texture that the chunk tree's streaming finds among the resources
    GFXTexture *NamedTexture( const char *pName )
    {
        GFXTexture *p = static_cast<GFXTexture *>(k.pResourceFactory->CreatePersistantResource(Resource::kTypeTexture, String(pName)));
        EXPECT_NE(p, nullptr);
        if (p) aTextures.push_back(p);
        return p;
    }

    Scene *s = nullptr;
    Terrain *t = nullptr;
    GFXMesh *pMesh = nullptr;
    Object *pCamera = nullptr, *pBehind = nullptr;
    std::vector<GFXTexture *> aTextures;                            // the test's references
};

// Flat display modes: one light along -Z - X/2 - Y/2 of the camera, dim ambient, grey untextured
TEST_F(RendererTerrainTest, FlatModesDrawUntexturedUnderOneLight)
{
    for (uint32_t iMode : { 1u, 2u })
    {
        SCOPED_TRACE(iMode);
        RendererTestAccess::Mode(r.get(), iMode);
        const Names a = Draw(pCamera);
        const Names d = Journal::Only(a, { "Draw" });
        ASSERT_EQ(d.size(), Subsets()) << Journal::Listing(a);
        EXPECT_EQ(Journal::NameOf(d[0]), "Draw");
        EXPECT_EQ(d[0].substr(0, 7), iMode == 1 ? "Draw(1," : "Draw(0,") << d[0];
        EXPECT_EQ(Journal::Only(a, { "AddLight" }).size(), 1u);
        EXPECT_EQ(Journal::Only(a, { "SetGlobalAmbient" }).size(), 1u);
        EXPECT_TRUE(Journal::InOrder(a, { "RemoveAllLights()", "RemoveAllProjectors()" }));
        EXPECT_TRUE(Journal::Only(a, { "SetLightMapMappingModifier", "EnableProjectors" }).empty());
        const GFXMaterial *m = r->GetTerrainMaterial();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetDiffuse().GetR8G8B8A8(), 0x444444FFu);
        EXPECT_EQ(m->GetEmissive().GetR8G8B8A8(), 0x000000FFu);
        EXPECT_EQ(m->GetSpecular().GetR8G8B8A8(), 0x000000FFu);
        EXPECT_FALSE(m->IsPreLightingReceiver());
        EXPECT_FALSE(m->UsePerPixelDynLighting());
    }
    // The light itself: directional, grey, along -Z - X/2 - Y/2 of the camera turned half round
    RendererTestAccess::Mode(r.get(), 1);
    Draw(pBehind);
    const GFXLight &l = RendererTestAccess::FlatLight(r.get());
    EXPECT_EQ(l.iType, GFXLight::kTypeDirectional);
    EXPECT_EQ(l.iFlags, 0);
    EXPECT_EQ(l.oColor.GetR8G8B8A8(), 0x808080FFu);
    const float k = 1.0f / std::sqrt(1.5f);
    EXPECT_NEAR(l.vDirection.x, 0.5f * k, 1e-4f);
    EXPECT_NEAR(l.vDirection.y, -0.5f * k, 1e-4f);
    EXPECT_NEAR(l.vDirection.z, k, 1e-4f);
}

// Modes 0 and 3: the terrain's colours and filtering; neutral mapping at scale 1; maps cleared at the end
TEST_F(RendererTerrainTest, TexturedModesUseTheTerrainsMaterial)
{
    GFXColor c;
    c.SetR8G8B8A8(0x10203040); t->SetMaterialDiffuse(c);
    t->SetTextureFilteringMode(2);
    t->SetStaticLightingReceiver(true);
    for (uint32_t iMode : { 0u, 3u })
    {
        SCOPED_TRACE(iMode);
        RendererTestAccess::Mode(r.get(), iMode);
        const Names a = Draw(pCamera);
        const Names d = Journal::Only(a, { "Draw" });
        ASSERT_EQ(d.size(), Subsets()) << Journal::Listing(a);
        EXPECT_EQ(d[0].substr(0, 7), "Draw(0,") << d[0];
        EXPECT_TRUE(Journal::Only(a, { "AddLight", "SetGlobalAmbient" }).empty());
        // Per chunk: lights and projectors rebuilt for its box; light-map mapping reset after its draws
        EXPECT_TRUE(Journal::InOrder(a, { "RemoveAllLights()", "RemoveAllProjectors()", "Draw", "SetLightMapMappingModifier((0, 0), (1, 1))" }))
            << Journal::Listing(a);
        const GFXMaterial *m = r->GetTerrainMaterial();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetDiffuse().GetR8G8B8A8(), 0x10203040u);
        EXPECT_TRUE(m->IsPreLightingReceiver());
        EXPECT_EQ(m->GetPreLightingType(), 2);
        EXPECT_TRUE(m->NormalMapUseEffectMap0UVs());
        ASSERT_TRUE(m->HasEffectMap0Modifier());
        EXPECT_EQ(m->GetEffectMap0Modifier()->iAnimationBits, 0);
        EXPECT_FALSE(m->HasEffectMap0Texture());
        EXPECT_FALSE(m->HasNormalMap());
    }
    // Per-pixel lighting only in full passes of a terrain that asks for it
    t->SetUsePerPixelDynamicLighting(true);
    Draw(pCamera, false);
    EXPECT_FALSE(r->GetTerrainMaterial()->UsePerPixelDynLighting());
    Draw(pCamera, true);
    EXPECT_TRUE(r->GetTerrainMaterial()->UsePerPixelDynLighting());
    // Without light maps, no mapping reset
    t->SetStaticLightingReceiver(false);
    EXPECT_TRUE(Journal::Only(Draw(pCamera), { "SetLightMapMappingModifier" }).empty());
}

// The three fog cases; with height fog only a chunk is fogged when the level is above its bottom
TEST_F(RendererTerrainTest, FogPerChunk)
{
    struct Row { const char *sName; bool bHeight, bDistance, bModulated; float fLevel; Names aFog; } aRows[] = {
        { "none",              false, false, true, 0.0f,  { "EnableFog(0)", "EnableHeightFog(0)", "EnableDistanceFog(0)", "EnableModulatedFog(0)" } },
        { "distance",          false, true,  true, 0.0f,  { "EnableFog(1)", "EnableHeightFog(0)", "EnableDistanceFog(1)", "EnableModulatedFog(0)" } },
        { "both",              true,  true,  true, 0.0f,  { "EnableFog(1)", "EnableHeightFog(1)", "EnableDistanceFog(1)", "EnableModulatedFog(1)" } },
        { "height above box",  true,  false, true, 0.5f,  { "EnableFog(1)", "EnableHeightFog(1)", "EnableDistanceFog(0)", "EnableModulatedFog(0)" } },
        { "height at bottom",  true,  false, true, 0.0f,  { "EnableFog(0)", "EnableHeightFog(0)", "EnableDistanceFog(0)", "EnableModulatedFog(0)" } },
        { "height below box",  true,  false, true, -3.0f, { "EnableFog(0)", "EnableHeightFog(0)", "EnableDistanceFog(0)", "EnableModulatedFog(0)" } },
    };
    for (const Row &w : aRows)
    {
        SCOPED_TRACE(w.sName);
        RendererTestAccess::Fog(r.get(), w.bHeight, w.bDistance, w.bModulated, w.fLevel);
        EXPECT_EQ(Journal::Only(Draw(pCamera), { "EnableFog", "EnableHeightFog", "EnableDistanceFog", "EnableModulatedFog" }), w.aFog);
    }
}

// Chunks out of the frustum, or without a mesh, or with no terrain at all draw nothing
TEST_F(RendererTerrainTest, SkippedChunks)
{
    ASSERT_GT(Subsets(), 0u);
    EXPECT_EQ(Journal::Only(Draw(pCamera), { "Draw" }).size(), Subsets());
    EXPECT_TRUE(Journal::Only(Draw(pBehind), { "Draw", "SetModelMatrix" }).empty());
    // The chunk is placed by a translation to its position
    rec.bRecordOnly = false;
    RendererTestAccess::Baked(r.get(), s, pCamera, true);
    rec.bRecordOnly = true;
    Matrix44 mModel;
    Device()->GetModelMatrix(&mModel);
    const float *f = static_cast<const float *>(mModel);
    EXPECT_EQ(f[12], 32.0f);
    EXPECT_EQ(f[14], 32.0f);
    EXPECT_EQ(f[0], 1.0f);
    // The occlusion data learns that the terrain occludes
    EXPECT_TRUE(pCamera->GetCameraAttributes()->GetOcclusionData().bHasOccluders);
    ASSERT_TRUE(t->SetChunkMeshAt(0, nullptr));
    EXPECT_TRUE(Journal::Only(Draw(pCamera), { "Draw" }).empty());
    s->DestroyTerrain();
    EXPECT_TRUE(Draw(pCamera).empty());
}

// Grass draws the last n = min(count, maximum) anchors; model layers go subset by subset, each
// over those anchors from the last down; layers are skipped when disabled or not seen by the pass
TEST_F(RendererTerrainTest, VegetationDrawsTheLastAnchorsUpToTheMaximum)
{
    uint32_t g = 0, m = 0;
    ASSERT_TRUE(t->AddVegetationLayer(g));
    ASSERT_TRUE(t->AddVegetationLayer(m));
    t->SetVegetationLayerTypeAt(m, 1);
    ObjectModel *pModel = k.GetObjectModelFactory()->CreateObjectModel(Object::kTypeShape);
    ASSERT_NE(pModel, nullptr);
    GFXMesh *pTwo = nullptr;
    ASSERT_TRUE(GFXMesh::Create(&pTwo));
    ASSERT_NE(pTwo->CreateSubset(), nullptr);
    ASSERT_NE(pTwo->CreateSubset(), nullptr);
    ASSERT_TRUE(pModel->GetDefaultObject()->GetShapeAttributes()->CreateMeshInstance(pTwo));
    t->SetVegetationLayerMeshModelAt(m, pModel);
    pModel->Release();
    pTwo->Release();
    for (uint32_t l : { g, m })
    {
        Array<GFXEntityAnchor, kMemTerrain> &a = t->GetVegetationLayerVisibleAnchors(l);
        for (uint32_t i = 0; i < 100; ++i)
        {
            GFXEntityAnchor x;
            x.oMatrix.CreateTranslation(float(i), 0.0f, 0.0f);
            a.Add(x);
        }
        t->SetVegetationLayerMaxVisibleAnchorsAt(l, 30);
    }
    t->SetVegetationLayerGrassAlphaReferenceAt(g, 0.25f);
    t->SetVegetationLayerGrassTextureFilteringModeAt(g, 2);
    const Array<GFXEntityAnchor, kMemTerrain> &aGrass = t->GetVegetationLayerVisibleAnchors(g);
    const Array<GFXEntityAnchor, kMemTerrain> &aModels = t->GetVegetationLayerVisibleAnchors(m);

    rec.Clear();
    EXPECT_TRUE(RendererTestAccess::Vegetation(r.get(), s, pCamera));
    const Names a = rec.Texts();
    const Names aGrassDraws = Journal::Only(a, { "DrawGrass" });
    ASSERT_EQ(aGrassDraws.size(), 1u) << Journal::Listing(a);
    EXPECT_EQ(aGrassDraws[0].rfind("DrawGrass(" + At(&aGrass[70]) + ", 30, ", 0), 0u) << aGrassDraws[0];
    EXPECT_TRUE(Journal::InOrder(a, { "DrawGrassBegin()", "DrawGrass", "DrawGrassEnd()" }));
    // Subset-major, anchors 99 down to 70 for each subset (the identity matrices are locals: left out)
    auto IsModelAnchor = [&]( const std::string &x ) {
        for (uint32_t i = 0; i < 100; ++i) if (x == At(&aModels[i].oMatrix)) return true;
        return false; };
    Names aModelPlaced, aExpected;
    for (const std::string &x : Journal::Only(a, { "SetModelMatrix" }))
    {
        const std::string p = x.substr(15, x.find(',') - 15);
        if (IsModelAnchor(p)) aModelPlaced.push_back(p);
    }
    for (int j = 0; j < 2; ++j)
        for (uint32_t i = 100; i-- > 70; ) aExpected.push_back(At(&aModels[i].oMatrix));
    EXPECT_EQ(aModelPlaced, aExpected);
    EXPECT_EQ(Journal::Only(a, { "Draw" }).size(), 60u);

    // Fewer anchors than the maximum: all of them
    t->SetVegetationLayerMaxVisibleAnchorsAt(g, 1000);
    t->SetVegetationLayerEnabledAt(m, false);
    rec.Clear();
    EXPECT_TRUE(RendererTestAccess::Vegetation(r.get(), s, pCamera));
    EXPECT_EQ(Journal::Only(rec.Texts(), { "DrawGrass" })[0].rfind("DrawGrass(" + At(&aGrass[0]) + ", 100, ", 0), 0u);
    EXPECT_TRUE(Journal::Only(rec.Texts(), { "Draw" }).empty());
    t->SetVegetationLayerEnabledAt(m, true);

    // Reflection and refraction passes draw only the layers made for them
    struct Row { bool bReflection; bool bReflectable, bRefractable; size_t nGrass, nModels; } aRows[] = {
        { true,  false, true,  0, 60 },
        { true,  true,  false, 1, 60 },
        { false, true,  false, 0, 60 },
        { false, false, true,  1, 60 },
    };
    for (const Row &w : aRows)
    {
        SCOPED_TRACE(testing::Message() << w.bReflection << w.bReflectable << w.bRefractable);
        t->SetVegetationLayerReflectableAt(g, w.bReflectable);
        t->SetVegetationLayerRefractableAt(g, w.bRefractable);
        t->SetVegetationLayerReflectableAt(m, true);
        t->SetVegetationLayerRefractableAt(m, true);
        (w.bReflection ? r->SetReflectionPass(true) : r->SetRefractionPass(true));
        rec.Clear();
        EXPECT_TRUE(RendererTestAccess::Vegetation(r.get(), s, pCamera));
        r->SetReflectionPass(false);
        r->SetRefractionPass(false);
        EXPECT_EQ(Journal::Only(rec.Texts(), { "DrawGrass" }).size(), w.nGrass);
        EXPECT_EQ(Journal::Only(rec.Texts(), { "Draw" }).size(), w.nModels);
    }
}

// A chunk drawing with part of an ancestor's textures: the scale and offset as constant waves, and
// for its light map too; a scale x of 1 (within 1e-6) leaves the coordinates alone whatever the offset
TEST_F(RendererTerrainTest, ChunkTextureMapping)
{
    struct Row { const char *sName; Vector2 vOffset, vScale; bool bLightMap; uint8_t iBits; size_t nLightMapCalls; } aRows[] = {
        { "quarter with light map", Vector2(0.5f, 0.25f), Vector2(0.5f, 0.5f), true,  15, 1 },
        { "quarter, no light map",  Vector2(0.5f, 0.25f), Vector2(0.5f, 0.5f), false, 15, 0 },
        { "own maps with offset",   Vector2(0.5f, 0.25f), Vector2(1.0f + 5e-7f, 0.5f), true, 0, 0 },
        { "just off one",           Vector2(0.5f, 0.25f), Vector2(1.0f + 4e-6f, 1.0f), true, 15, 1 },
    };
    for (const Row &w : aRows)
    {
        SCOPED_TRACE(w.sName);
        rec.Clear();
        RendererTestAccess::Mapping(r.get(), w.vOffset, w.vScale, w.bLightMap);
        const GFXMaterial *m = r->GetTerrainMaterial();
        ASSERT_TRUE(m->HasEffectMap0Modifier());
        const GFXMaterial::TextureMappingModifier &x = *m->GetEffectMap0Modifier();
        EXPECT_EQ(x.iAnimationBits, w.iBits);
        const Names a = Journal::Only(rec.Texts(), { "SetLightMapMappingModifier" });
        ASSERT_EQ(a.size(), w.nLightMapCalls);
        if (w.iBits == 0) continue;
        EXPECT_EQ(x.oScaleU.GetBase(), w.vScale.x);
        EXPECT_EQ(x.oScaleV.GetBase(), w.vScale.y);
        EXPECT_EQ(x.oTranslationU.GetBase(), w.vOffset.x);
        EXPECT_EQ(x.oTranslationV.GetBase(), w.vOffset.y);
        for (const Wave *v : { &x.oScaleU, &x.oScaleV, &x.oTranslationU, &x.oTranslationV })
            EXPECT_EQ(v->GetShapeType(), Wave::kShapeTypeConstant);
        if (w.nLightMapCalls)
        {
            EXPECT_EQ(a[0], "SetLightMapMappingModifier((0.5, 0.25), (" + std::string(w.vScale.x == 0.5f ? "0.5, 0.5" : "1.00000405, 1") + "))");
        }
    }
}

// A chunk in a sector that the camera's sector cannot see is left out
TEST_F(RendererTerrainTest, ChunkHiddenFromTheCameraSector)
{
    SceneSectorManager &m = *s->GetSectorManager();
    m.SetMaxDepth(4);
    m.SetMinLeafObjects(0);
    m.SetMinLeafSize(Vector3(1.0f));
    ASSERT_TRUE(m.Sectorize());
    const uint32_t n = m.GetSectorsCount();
    Object *pInside = CreateTestCamera(Vector3(32, 4, 60), 0.0f, -0.3f, 1.0f);
    ASSERT_NE(pInside, nullptr);
    const uint32_t iCameraSector = m.FindSector(Vector3(32, 4, 60)), iChunkSector = m.FindSector(Vector3(32, 4, 16));
    ASSERT_NE(iCameraSector, SceneSectorManager::kNone);
    ASSERT_NE(iChunkSector, SceneSectorManager::kNone);
    ASSERT_NE(iCameraSector, iChunkSector);
    ObjectTestAccess::SetSector(*t->GetChunkObjectAt(0), iChunkSector);
    EXPECT_EQ(Journal::Only(Draw(pInside), { "Draw" }).size(), Subsets());
    SceneSectorPVS &o = const_cast<SceneSectorPVS &>(m.GetSectorAt(iCameraSector)->oPVS);    // as a scene file would load it
    ASSERT_TRUE(o.Create(n));
    for (uint32_t i = 0; i < n; ++i) o.SetSectorVisible(i, i != iChunkSector);
    EXPECT_TRUE(Journal::Only(Draw(pInside), { "Draw" }).empty());
    o.SetSectorVisible(iChunkSector, true);
    EXPECT_EQ(Journal::Only(Draw(pInside), { "Draw" }).size(), Subsets());
    pInside->Release();
}

// Albedo, normal and light maps streamed in by the chunk tree reach each subset draw: the normal
// map builds the subset's tangent space, which becomes the tangent source; the light map draws
// from the subset's own vertices; both material maps are gone once the terrain is drawn
TEST_F(RendererTerrainTest, StreamedMapsReachTheChunkDraw)
{
    TerrainChunkTree &o = *t->GetChunkTree();
    const uint32_t iNode = o.GetActiveNodeAt(0);
    GFXTexture *pAlbedo = NamedTexture("chunk-albedo"), *pNormal = NamedTexture("chunk-normal"), *pLight = NamedTexture("chunk-light");
    o.SetNodeAlbedoMapNameAt(iNode, String("chunk-albedo"));
    o.SetNodeNormalMapNameAt(iNode, String("chunk-normal"));
    o.SetNodeLightMapNameAt(iNode, String("chunk-light"));
    TreeFrame(pCamera);                                             // a root takes every map at once...
    TreeFrame(pCamera);                                             // ...and draws with them from the next frame
    ASSERT_EQ(o.GetActiveNodeAlbedoMapAt(0), pAlbedo);
    ASSERT_EQ(o.GetActiveNodeNormalMapAt(0), pNormal);
    ASSERT_EQ(o.GetActiveNodeLightMapAt(0), pLight);
    t->SetStaticLightingReceiver(true);
    RendererTestAccess::Mode(r.get(), 0);

    GFXMesh *m = t->GetChunkObjectAt(0)->GetShapeAttributes()->GetMeshInstance()->GetMesh();
    ASSERT_NE(m, nullptr);
    ASSERT_GT(m->GetSubsetCount(), 0u);
    for (uint32_t i = 0; i < m->GetSubsetCount(); ++i) ASSERT_FALSE(m->GetSubsetAt(i)->HasTangentSpace());
    std::vector<ChunkDrawState> aStates;
    const Names a = Draw(pCamera, aStates);

    Names aExpected;
    for (uint32_t i = 0; i < m->GetSubsetCount(); ++i)
    {
        GFXMeshSubset *p = m->GetSubsetAt(i);
        ASSERT_TRUE(p->HasTangentSpace()) << i;
        ASSERT_NE(p->GetTangentSpaceVB(), nullptr);
        for (const std::string &x : { "SetVertexSource(" + At(p->GetVB()) + ")", "SetTangentSource(" + At(p->GetTangentSpaceVB()) + ")",
                                      "SetLightMapSource(" + At(p->GetVB()) + ")", "SetLightMap(" + At(pLight) + ")",
                                      std::string("Draw(0, 0, 15, 1, 0, 1)") })
            aExpected.push_back(x);
    }
    aExpected.push_back("SetLightMapMappingModifier((0, 0), (1, 1))");
    EXPECT_EQ(Journal::Only(a, { "SetVertexSource", "SetTangentSource", "SetLightMapSource", "SetLightMap", "Draw", "SetLightMapMappingModifier" }),
              aExpected) << Journal::Listing(a);
    ASSERT_EQ(aStates.size(), size_t(m->GetSubsetCount()));
    for (const ChunkDrawState &x : aStates)
    {
        EXPECT_EQ(x.pAlbedo, pAlbedo);
        EXPECT_EQ(x.pNormal, pNormal);
        EXPECT_EQ(x.iBits, 0);                                      // its own maps: coordinates unchanged
    }
    const GFXMaterial *pMaterial = r->GetTerrainMaterial();
    EXPECT_FALSE(pMaterial->HasEffectMap0Texture());
    EXPECT_FALSE(pMaterial->HasNormalMap());
}

// Leaves still streaming draw with the root's maps, each through its part of them (scale and
// offset for the albedo and the light map, the light-map mapping reset after each leaf); once a
// leaf has all its own maps it draws them with unchanged coordinates
TEST_F(RendererTerrainTest, LeavesDrawTheirAncestorsMapsUntilTheirOwnStreamIn)
{
    s->DestroyTerrain();
    ASSERT_TRUE(s->CreateTerrain());
    t = s->GetTerrain();
    ASSERT_TRUE(AddTestGrid(*t, 2, 2, 32.0f));                       // root (0, 0)-(64, 64), four leaves of 32
    t->SetNodeScreenSizeThreshold(0.0f);
    t->SetStaticLightingReceiver(true);
    Object *pAbove = CreateTestCamera(Vector3(32, 150, 32), 0.0f, 1.5707964f, 1.0f);   // looking down
    ASSERT_NE(pAbove, nullptr);
    TerrainChunkTree &o = *t->GetChunkTree();
    TreeFrame(pAbove);
    ASSERT_EQ(o.GetActiveNodeCount(), 4u);
    GFXTexture *pRoot = NamedTexture("root-albedo"), *pRootNormal = NamedTexture("root-normal"), *pRootLight = NamedTexture("root-light");
    o.SetNodeAlbedoMapNameAt(0, String("root-albedo"));
    o.SetNodeNormalMapNameAt(0, String("root-normal"));
    o.SetNodeLightMapNameAt(0, String("root-light"));
    std::vector<GFXTexture *> aLeafAlbedo;
    for (uint32_t i = 0; i < 4; ++i)
    {
        const std::string n = "leaf-" + std::to_string(i);
        aLeafAlbedo.push_back(NamedTexture((n + "-albedo").c_str()));
        NamedTexture((n + "-light").c_str());
        o.SetNodeAlbedoMapNameAt(o.GetActiveNodeAt(i), String((n + "-albedo").c_str()));
        o.SetNodeLightMapNameAt(o.GetActiveNodeAt(i), String((n + "-light").c_str()));
    }
    RendererTestAccess::Mode(r.get(), 0);

    TreeFrame(pAbove);                                              // the root's maps
    TreeFrame(pAbove);                                              // the leaves take them; the first leaf its first own map
    ASSERT_EQ(o.GetNodeMapAt(0, 0), pRoot);
    std::vector<ChunkDrawState> aStates;
    Names a = Draw(pAbove, aStates);
    Names aLightMapping, aExpected;
    std::vector<ChunkDrawState> aExpectedStates;
    for (uint32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(o.GetActiveNodeAlbedoMapAt(i), pRoot);
        ASSERT_EQ(o.GetActiveNodeLightMapAt(i), pRootLight);
        const Box &b = o.GetActiveNodeAABBoxAt(i);
        const Vector2 vOffset(b.min.z / 64.0f, b.min.x / 64.0f);      // (Z, X) in the root's box
        char x[96];
        std::snprintf(x, sizeof(x), "SetLightMapMappingModifier((%.9g, %.9g), (0.5, 0.5))", double(vOffset.x), double(vOffset.y));
        aExpected.push_back(x);
        aExpected.push_back("SetLightMap(" + At(pRootLight) + ")");
        aExpected.push_back("SetLightMapMappingModifier((0, 0), (1, 1))");
        aExpectedStates.push_back({ pRoot, pRootNormal, 15, { 0.5f, 0.5f, vOffset.x, vOffset.y } });
    }
    EXPECT_EQ(Journal::Only(a, { "SetLightMapMappingModifier", "SetLightMap" }), aExpected) << Journal::Listing(a);
    ASSERT_EQ(aStates.size(), 4u);                                  // one subset per leaf
    for (uint32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(aStates[i].pAlbedo, aExpectedStates[i].pAlbedo);
        EXPECT_EQ(aStates[i].pNormal, aExpectedStates[i].pNormal);
        EXPECT_EQ(aStates[i].iBits, 15);
        for (int j = 0; j < 4; ++j) EXPECT_EQ(aStates[i].aMapping[j], aExpectedStates[i].aMapping[j]) << j;
    }

    // Streamed in, one map a frame: every leaf with its own maps, the coordinates left alone
    for (int i = 0; i < 12; ++i) TreeFrame(pAbove);                 // 8 leaf maps
    a = Draw(pAbove, aStates);
    ASSERT_EQ(aStates.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const uint32_t iLeaf = uint32_t(std::find(aLeafAlbedo.begin(), aLeafAlbedo.end(), o.GetActiveNodeAlbedoMapAt(i)) - aLeafAlbedo.begin());
        ASSERT_LT(iLeaf, 4u);
        EXPECT_EQ(aStates[i].pAlbedo, aLeafAlbedo[iLeaf]);
        EXPECT_EQ(aStates[i].pNormal, nullptr);
        EXPECT_EQ(aStates[i].iBits, 0);
    }
    EXPECT_EQ(Journal::Only(a, { "SetLightMapMappingModifier" }), Names(4, "SetLightMapMappingModifier((0, 0), (1, 1))"));
    pAbove->Release();
}

// A model layer draws subset by subset, each with its own material (the renderer's default one
// when it has none), its skinning matrices and, when the device interleaves at load, the
// instance's interleaved buffer; a normal-mapped material gets the subset's tangent space built,
// the tangent source stays released
TEST_F(RendererTerrainTest, ModelLayerSubsetsWithTheirMaterialsSkinningAndBuffers)
{
    GFXSkeleton *pPose = nullptr;
    ASSERT_TRUE(GFXSkeleton::Create(&pPose));
    std::unique_ptr<RefCounter, MeshFixtures::Releaser> oPose(pPose);
    for (const char *p : { "A", "B" }) ASSERT_TRUE(pPose->AddEmptyJoint(String(p)));
    MeshFixtures::MeshPtr g = MeshFixtures::NewMesh();
    const std::vector<MeshFixtures::P3> aTri = { { -1, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
    GFXMeshSubset *aSub[2] = { g->CreateSubset(), g->CreateSubset() };
    MeshFixtures::Fill(*aSub[0], GFXVertexBuffer::kVertexFormatPNT, aTri);
    MeshFixtures::Fill(*aSub[1], GFXVertexBuffer::kVertexFormatPNT, aTri);
    aSub[0]->AddInfluencingJoint(String("B"));
    aSub[1]->AddInfluencingJoint(String("A"));
    aSub[1]->AddInfluencingJoint(String("B"));
    g->SetSkeleton(pPose);
    for (GFXMeshSubset *p : aSub) p->ComputeInfluencingJointsIndices(pPose);
    g->ComputeBoundingVolumes();

    ObjectModel *pModel = k.GetObjectModelFactory()->CreateObjectModel(Object::kTypeShape);
    ASSERT_NE(pModel, nullptr);
    ASSERT_TRUE(pModel->GetDefaultObject()->GetShapeAttributes()->CreateMeshInstance(g.get()));
    GFXMeshInstance *pInstance = pModel->GetDefaultObject()->GetShapeAttributes()->GetMeshInstance();
    ASSERT_TRUE(pInstance->HasSkinningData());
    const GFXSkinningData *d = pInstance->GetSkinningData();
    GFXMaterial *pBumpy = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
    GFXTexture *pBumps = static_cast<GFXTexture *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeTexture));
    ASSERT_NE(pBumpy, nullptr);
    ASSERT_NE(pBumps, nullptr);
    pBumpy->SetNormalMapTexture(pBumps);
    pInstance->SetMaterial(0, pBumpy);                              // subset 1 keeps none
    GFXVertexBuffer *pColors = MeshFixtures::MakeVB(GFXVertexBuffer::kVertexFormatC, aTri);   // interleaved with subset 0's vertices
    ASSERT_NE(pColors, nullptr);
    pInstance->SetColorVB(0, pColors);
    pColors->Release();
    uint32_t l = 0;
    ASSERT_TRUE(t->AddVegetationLayer(l));
    t->SetVegetationLayerTypeAt(l, 1);
    t->SetVegetationLayerMeshModelAt(l, pModel);
    pModel->Release();
    Array<GFXEntityAnchor, kMemTerrain> &aAnchors = t->GetVegetationLayerVisibleAnchors(l);
    for (uint32_t i = 0; i < 3; ++i)
    {
        GFXEntityAnchor x;
        x.oMatrix.CreateTranslation(float(i), 0.0f, 0.0f);
        aAnchors.Add(x);
    }
    t->SetVegetationLayerMaxVisibleAnchorsAt(l, 2);

    GFXDevice::Caps &c = *const_cast<GFXDevice::Caps *>(Device()->GetCaps());
    const bool bSaved = c.bInterleaveAtLoad;
    for (bool bInterleaved : { false, true })
    {
        SCOPED_TRACE(bInterleaved);
        c.bInterleaveAtLoad = bInterleaved;
        rec.Clear();
        EXPECT_TRUE(RendererTestAccess::Vegetation(r.get(), s, pCamera));
        const Names a = rec.Texts();
        ASSERT_TRUE(aSub[0]->HasTangentSpace());
        EXPECT_FALSE(aSub[1]->HasTangentSpace());
        auto Skin = [&]( uint32_t j, uint8_t i ) { return "AddSkinMatrix(" + At(&d->GetJointBlendingMatrixAt(aSub[j]->GetInfluencingJointIndexAt(i))) + ")"; };
        auto Buffer = [&]( uint32_t j ) { return "SetVertexSource(" + At(bInterleaved ? pInstance->GetRuntimeInterleavedVB(j) : aSub[j]->GetVB()) + ")"; };
        const std::string sDraw = "Draw(0, 0, 15, 1, 0, 1)";
        const Names aExpected = {
            "RemoveAllSkinMatrices()", Skin(0, 0), "SetMaterial(" + At(pBumpy) + ")", Buffer(0), "SetTangentSource(@(nil))", sDraw, sDraw,
            "RemoveAllSkinMatrices()", Skin(1, 0), Skin(1, 1), "SetMaterial(" + At(r->GetDefaultMaterial()) + ")", Buffer(1), "SetTangentSource(@(nil))", sDraw, sDraw,
        };
        EXPECT_EQ(Journal::Only(a, { "RemoveAllSkinMatrices", "AddSkinMatrix", "SetMaterial", "SetVertexSource", "SetTangentSource", "Draw" }), aExpected)
            << Journal::Listing(a);
        if (bInterleaved) { EXPECT_NE(pInstance->GetRuntimeInterleavedVB(0), aSub[0]->GetVB()); }
    }
    c.bInterleaveAtLoad = bSaved;
    pBumpy->SetNormalMapTexture(nullptr);
    pBumps->Release();
    pBumpy->Release();
}

// A grass layer whose begin the device refuses draws nothing and does not end; the next layer draws
TEST_F(RendererTerrainTest, GrassRefusedByTheDeviceIsSkipped)
{
    uint32_t g = 0, h = 0;
    ASSERT_TRUE(t->AddVegetationLayer(g));
    ASSERT_TRUE(t->AddVegetationLayer(h));
    for (uint32_t l : { g, h })
    {
        GFXEntityAnchor x;
        x.oMatrix.CreateTranslation(1.0f, 0.0f, 0.0f);
        t->GetVegetationLayerVisibleAnchors(l).Add(x);
        t->SetVegetationLayerMaxVisibleAnchorsAt(l, 10);
    }
    rec.oAnswers["DrawGrassBegin"] = { 0 };
    rec.Clear();
    EXPECT_TRUE(RendererTestAccess::Vegetation(r.get(), s, pCamera));
    EXPECT_EQ(Journal::Only(rec.Texts(), { "DrawGrassBegin", "DrawGrass", "DrawGrassEnd" }),
              (Names{ "DrawGrassBegin()", "DrawGrassBegin()", "DrawGrass(" + At(&t->GetVegetationLayerVisibleAnchors(h)[0]) + ", 1, @(nil), 0, 0.200000003, 1, 1)", "DrawGrassEnd()" }))
        << Journal::Listing(rec.Texts());
}
