// The shape draws on the recording device: the order of an entry's set-up, override values, fog,
// z-shell and outline passes, the occlusion submission point, the final reset, curves, billboards,
// skinning matrices and the single-colour geometry draw.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/Transform.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/MeshFixtures.h"
#include "support/RendererFixture.h"

#include <cmath>
#include <limits>
#include <string>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {

struct ObjectTestAccess
{
    static void Parent( Object *p, Object *q )                      { p->SetParent(q, true); }
};

class RendererTestAccess
{
public:
    explicit RendererTestAccess( Renderer *r ) : r(r) { }
    void Scene_( Scene *s )                                         { r->pScene = s; }
    Array<RenderInfo, 0> &Opaque( )                                 { return r->aOpaqueShapes; }
    Array<RenderInfo, 0> &Transparent( )                            { return r->aTransparentShapes; }
    Array<RenderInfo, 0> &Curves( )                                 { return r->aCurves; }
    bool DrawOpaque( Object *c, bool bFull )                        { return r->DrawOpaqueShapeObjects(c, bFull); }
    bool DrawTransparent( Object *c )                               { return r->DrawTransparentShapeObjects(c, true); }
    bool DrawCurves( Object *c )                                    { return r->DrawCurves(c, true); }
    void ModelMatrix( Object *c, Object *o, GFXMeshInstance *i )    { r->SetupModelMatrix(c, o, i); }
    void Skinning( const GFXMesh *m, const GFXMeshInstance *i, const GFXMeshSubset *s ) { r->SetupSkinning(m, i, s); }
    bool Geometry( Object *c, Object *o, uint32_t iColor, bool bVertexColors, bool bAsDiffuse, GFXVertexBuffer *pColors )
    {
        GFXColor oColor; oColor.SetR8G8B8A8(iColor);
        return r->DrawShapeObjectGeometry(c, o, oColor, true, bVertexColors, bAsDiffuse, true, false, 2.0f, pColors);
    }
    static uint32_t Segments( float f )                             { return Renderer::ComputeCurveSegments(f); }
    void SetFog( bool bHeight, bool bDistance, bool bModulated, float fLevel )
    {
        r->bHeightFog = bHeight; r->bDistanceFog = bDistance; r->bModulatedFog = bModulated; r->fHeightFogLevel = fLevel;
    }
    void DebugDraw( bool b )                                        { r->pOcclusionManager->bDebugDraw = b; }
    Renderer *r;
};

}} // namespace Corvane::EngineCore

namespace {

// The device's driver byte and inverse model matrix, reached through member pointers of a derived class
struct DriverAccess : GFXDevice
{
    static void Set( GFXDevice *d, Driver e )                       { d->*(&DriverAccess::eDriver) = e; }
    static Matrix44 ModelInv( const GFXDevice *d )                  { return d->*(&DriverAccess::oModelMatrixInv); }
};

// Colours as the journal prints them
std::string Col( uint32_t v )                                       { return std::to_string(v); }

} // namespace

class RendererShapeDrawsTest : public RendererFixture
{
protected:
    void SetUp( ) override
    {
        RendererFixture::SetUp();
        s = NewScene();
        ASSERT_NE(s, nullptr);
        a.r = r.get();
        a.Scene_(s);
        pCamera = AddCamera(s, true);
        oCaps = const_cast<GFXDevice::Caps *>(Device()->GetCaps());
        oSavedCaps = *oCaps;
        eSavedDriver = Device()->GetDriver();
        m = MeshFixtures::NewMesh();
        std::vector<MeshFixtures::P3> aTri = { { -1, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
        MeshFixtures::Fill(*m->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, aTri);
        rec.Clear();
    }
    void TearDown( ) override
    {
        *oCaps = oSavedCaps;
        DriverAccess::Set(Device(), eSavedDriver);
        for (Object *p : aOwned) { if (p->GetShapeAttributes()) p->GetShapeAttributes()->DestroyMeshInstance(); p->Release(); }
        for (GFXMaterial *p : aMaterials) p->Release();
        m.reset();
        RendererFixture::TearDown();
    }
    GFXMaterial *NewMaterial( )
    {
        GFXMaterial *p = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
        EXPECT_NE(p, nullptr);
        aMaterials.push_back(p);
        return p;
    }
    // A shape object showing mesh g
    Object *Shape( GFXMesh *g, const Vector3 &v = Vector3(0, 0, 0) )
    {
        Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
        EXPECT_NE(p, nullptr);
        p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        p->SetVisible(true);
        EXPECT_TRUE(p->GetShapeAttributes()->CreateMeshInstance(g));
        aOwned.push_back(p);
        return p;
    }
    GFXMeshInstance *Inst( Object *p )                              { return p->GetShapeAttributes()->GetMeshInstance(); }
    // A queue entry for subset i of the object's mesh
    RenderInfo Entry( Object *p, GFXMaterial *pMat, float z = 0.5f, float fFade = 1.0f, uint32_t i = 0 )
    {
        GFXMeshInstance *pInst = Inst(p);
        const uint8_t f = uint8_t(pInst->GetMesh()->GetSubsetAt(i)->GetVB()->GetVertexFormat());
        return RenderInfo(p, pInst, f, i, pMat, 127, 1.0f, z, fFade, false, pInst->HasColorVB(i));
    }
    // Journal entries with one of the names
    std::vector<std::string> Calls( std::initializer_list<const char *> a ) { return Journal::Only(rec.Texts(), a); }

    Scene *s = nullptr;
    Object *pCamera = nullptr;
    RendererTestAccess a{ nullptr };
    GFXDevice::Caps *oCaps = nullptr;
    GFXDevice::Caps oSavedCaps;
    GFXDevice::Driver eSavedDriver = GFXDevice::kDriverNone;
    MeshFixtures::MeshPtr m;
    std::vector<Object *> aOwned;
    std::vector<GFXMaterial *> aMaterials;
};

static const std::vector<std::string> kFinalReset = {
    "RemoveAllLights", "RemoveAllProjectors", "ResetMaterialOverrides", "EnablePerPixelLighting", "SetVertexSource",
    "SetIndexSource", "SetColorSource", "SetTangentSource", "SetLightMapSource", "SetLightMap", "SetMaterial",
    "RemoveAllSkinMatrices" };

TEST_F(RendererShapeDrawsTest, EntrySetupOrder)
{
    GFXMaterial *pMat = NewMaterial();
    pMat->SetDepthBias(3.0f);
    Object *o = Shape(m.get());
    const std::vector<std::string> aSetup = {
        "SetModelMatrix", "RemoveAllSkinMatrices", "RemoveAllLights", "RemoveAllProjectors",
        "EnableFog", "EnableHeightFog", "EnableDistanceFog", "EnableModulatedFog", "EnablePerPixelLighting",
        "SetPrimitiveType", "SetVertexSource", "SetIndexSource", "SetColorSource", "SetTangentSource", "SetLightMapSource",
        "SetLightMap", "SetMaterial", "SetMaterialOverriddenEmissive", "SetMaterialOverriddenAmbient", "SetMaterialOverriddenDiffuse",
        "SetMaterialOverriddenSpecular", "SetMaterialOverriddenFresnel", "SetMaterialOverriddenShininess",
        "SetMaterialOverriddenBaseMap", "SetMaterialOverriddenEffectMap", "SetMaterialOverriddenNormalMap",
        "SetMaterialOverriddenSpecularMap", "SetMaterialOverriddenEffectIntensity", "SetMaterialOverriddenNormalMapIntensity",
        "SetMaterialOverriddenOpacity", "SetMaterialOverriddenAlphaRef", "SetMaterialAdditionalBaseMapUVOffset",
        "SetMaterialAdditionalBaseMapUVScale", "SetMaterialAdditionalBaseMapUVRotation", "SetMaterialAdditionalEffectMapUVOffset",
        "SetMaterialAdditionalEffectMapUVScale", "SetMaterialAdditionalEffectMapUVRotation" };

    // Opaque: write masks, the set-up, the draw with the instance's opacity, the final reset
    Inst(o)->SetOpacity(1.0f);
    a.Opaque().Add(Entry(o, pMat));
    a.DrawOpaque(pCamera, false);
    std::vector<std::string> aExpected = { "SetColorBufferAcces", "SetDepthBufferAcces" };
    aExpected.insert(aExpected.end(), aSetup.begin(), aSetup.end());
    aExpected.push_back("Draw");
    aExpected.insert(aExpected.end(), kFinalReset.begin(), kFinalReset.end());
    EXPECT_EQ(rec.Names(), aExpected) << Journal::Listing(rec.Texts());
    EXPECT_EQ(Calls({ "SetColorBufferAcces", "SetDepthBufferAcces", "Draw" }),
              (std::vector<std::string>{ "SetColorBufferAcces(1, 1, 1, 1)", "SetDepthBufferAcces(1, 1)", "Draw(0, 0, 15, 1, 3, 1)" }));

    // Transparent: depth write off for the queue, opacity x fade, depth write of the material in the colour pass
    rec.Clear();
    a.Opaque().RemoveAll(false);
    Inst(o)->SetOpacity(0.5f);
    a.Transparent().Add(Entry(o, pMat, 0.5f, 0.5f));
    a.DrawTransparent(pCamera);
    aExpected = { "SetColorBufferAcces", "SetDepthBufferAcces" };
    aExpected.insert(aExpected.end(), aSetup.begin(), aSetup.end());
    aExpected.insert(aExpected.end(), { "SetColorBufferAcces", "SetDepthBufferAcces", "Draw" });
    aExpected.insert(aExpected.end(), kFinalReset.begin(), kFinalReset.end());
    EXPECT_EQ(rec.Names(), aExpected) << Journal::Listing(rec.Texts());
    const float fOpacity = Inst(o)->GetOpacity() * 0.5f;
    char sDraw[64];
    std::snprintf(sDraw, sizeof(sDraw), "Draw(0, 0, 15, %.9g, 3, 1)", double(fOpacity));
    EXPECT_EQ(Calls({ "SetColorBufferAcces", "SetDepthBufferAcces", "Draw" }),
              (std::vector<std::string>{ "SetColorBufferAcces(1, 1, 1, 1)", "SetDepthBufferAcces(1, 0)", "SetColorBufferAcces(1, 1, 1, 1)",
                                         "SetDepthBufferAcces(1, 1)", sDraw }));
}

TEST_F(RendererShapeDrawsTest, DisplayModeSkipsToTheFinalReset)
{
    GFXMaterial *pMat = NewMaterial();
    Object *o = Shape(m.get());
    a.Opaque().Add(Entry(o, pMat));
    a.Transparent().Add(Entry(o, pMat));
    r->SetDisplayMode(Renderer::DisplayMode(1));
    a.DrawOpaque(pCamera, true);
    EXPECT_EQ(rec.Names(), kFinalReset);
    rec.Clear();
    a.DrawTransparent(pCamera);
    EXPECT_EQ(rec.Names(), kFinalReset);
    EXPECT_EQ(Calls({ "SetMaterial", "SetVertexSource", "EnablePerPixelLighting" }),
              (std::vector<std::string>{ "EnablePerPixelLighting(0)", "SetVertexSource(@(nil))", "SetMaterial(@(nil))" }));

    // Run on the device: nothing of the draws stays on it
    rec.bRecordOnly = false;
    r->SetDisplayMode(Renderer::kDisplayModeNormal);
    a.DrawOpaque(pCamera, false);
    a.DrawTransparent(pCamera);
    EXPECT_EQ(Device()->GetVertexSource(), nullptr);
    EXPECT_EQ(Device()->GetIndexSource(), nullptr);
    EXPECT_EQ(Device()->GetColorSource(), nullptr);
    EXPECT_EQ(Device()->GetMaterial(), nullptr);
    EXPECT_EQ(Device()->GetProjectorCount(), 0u);
    EXPECT_EQ(Device()->GetMaterialOverriddenMap(GFXDevice::kMapBase), nullptr);
}

TEST_F(RendererShapeDrawsTest, OverrideValues)
{
    GFXMaterial *pMat = NewMaterial();
    Object *o = Shape(m.get());
    a.Opaque().Add(Entry(o, pMat));
    const std::initializer_list<const char *> aNames = {
        "SetMaterialOverriddenEmissive", "SetMaterialOverriddenAmbient", "SetMaterialOverriddenDiffuse", "SetMaterialOverriddenSpecular",
        "SetMaterialOverriddenFresnel", "SetMaterialOverriddenShininess", "SetMaterialOverriddenBaseMap",
        "SetMaterialOverriddenEffectIntensity", "SetMaterialOverriddenNormalMapIntensity", "SetMaterialOverriddenOpacity",
        "SetMaterialOverriddenAlphaRef", "SetMaterialAdditionalBaseMapUVOffset", "SetMaterialAdditionalBaseMapUVScale",
        "SetMaterialAdditionalEffectMapUVScale" };

    // Without an entry: the defaults of the table
    a.DrawOpaque(pCamera, false);
    EXPECT_EQ(Calls(aNames), (std::vector<std::string>{
        "SetMaterialOverriddenEmissive(" + Col(0x00000000u) + ")", "SetMaterialOverriddenAmbient(" + Col(0x00000000u) + ")", "SetMaterialOverriddenDiffuse(" + Col(0x00000000u) + ")",
        "SetMaterialOverriddenSpecular(" + Col(0x00000000u) + ")", "SetMaterialOverriddenFresnel(" + Col(0x00000000u) + ", 0)", "SetMaterialOverriddenShininess(0, 0)",
        "SetMaterialOverriddenBaseMap(@(nil), 0)", "SetMaterialOverriddenEffectIntensity(1, 0)", "SetMaterialOverriddenNormalMapIntensity(0, 0)",
        "SetMaterialOverriddenOpacity(1, 0)", "SetMaterialOverriddenAlphaRef(0, 0)", "SetMaterialAdditionalBaseMapUVOffset((0, 0))",
        "SetMaterialAdditionalBaseMapUVScale((1, 1))", "SetMaterialAdditionalEffectMapUVScale((1, 1))" })) << Journal::Listing(rec.Texts());

    // With an entry: its values; the instance's normal-map intensity is not handed over
    GFXMeshInstance *pInst = Inst(o);
    GFXColor c;
    c.SetR8G8B8A8(0x11223344u); pInst->SetOverriddenEmissive(0, c);
    c.SetR8G8B8A8(0x55667788u); pInst->SetOverriddenDiffuse(0, c);
    c.SetR8G8B8A8(0x99AABBCCu); pInst->SetOverriddenFresnel(0, c, 0.25f);
    pInst->SetOverriddenShininess(0, 1.0f, 1.0f);
    pInst->SetOverriddenEffectIntensity(0, 0.5f, 0.75f);
    pInst->SetOverriddenNormalMapIntensity(0, 0.5f, 0.75f);
    pInst->SetOverriddenOpacity(0, 0.25f, 0.5f);
    pInst->SetOverriddenAlphaRef(0, 0.125f, 1.0f);
    pInst->SetAdditionalBaseMapUVOffset(0, Vector2(0.5f, 0.25f));
    pInst->SetAdditionalBaseMapUVScale(0, Vector2(2.0f, 4.0f));
    pInst->SetAdditionalEffectMapUVScale(0, Vector2(3.0f, 5.0f));
    GFXTexture *t = static_cast<GFXTexture *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeTexture));
    ASSERT_NE(t, nullptr);
    pInst->SetOverriddenBaseMap(0, t);
    rec.Clear();
    a.DrawOpaque(pCamera, false);
    char sMap[64];
    std::snprintf(sMap, sizeof(sMap), "SetMaterialOverriddenBaseMap(@%p, 1)", static_cast<void *>(static_cast<Resource *>(t)));
    std::vector<std::string> aGot = Calls(aNames);
    ASSERT_EQ(aGot.size(), 14u) << Journal::Listing(rec.Texts());
    EXPECT_EQ(aGot[0], "SetMaterialOverriddenEmissive(" + Col(0x11223344u) + ")");
    EXPECT_EQ(aGot[2], "SetMaterialOverriddenDiffuse(" + Col(0x55667788u) + ")");
    EXPECT_EQ(aGot[4], "SetMaterialOverriddenFresnel(" + Col(0x99AABBCCu) + ", 0.25)");
    EXPECT_EQ(aGot[5], "SetMaterialOverriddenShininess(1, 1)");
    EXPECT_EQ(aGot[6].substr(0, 30), std::string(sMap).substr(0, 30));
    EXPECT_EQ(aGot[6].substr(aGot[6].size() - 4), ", 1)");
    EXPECT_EQ(aGot[7], "SetMaterialOverriddenEffectIntensity(0.5, 0.75)");
    EXPECT_EQ(aGot[8], "SetMaterialOverriddenNormalMapIntensity(0, 0)");
    EXPECT_EQ(aGot[9], "SetMaterialOverriddenOpacity(0.25, 0.5)");
    EXPECT_EQ(aGot[10], "SetMaterialOverriddenAlphaRef(0.125, 1)");
    EXPECT_EQ(aGot[11], "SetMaterialAdditionalBaseMapUVOffset((0.5, 0.25))");
    EXPECT_EQ(aGot[12], "SetMaterialAdditionalBaseMapUVScale((2, 4))");
    EXPECT_EQ(aGot[13], "SetMaterialAdditionalEffectMapUVScale((3, 5))");
    pInst->ClearOverrides();
    t->Release();
}

TEST_F(RendererShapeDrawsTest, SpecularAndNormalMapFades)
{
    // Below the specular fade range the override colour fades to black; with a normal map the
    // normal-map intensity override carries the screen-size fade
    GFXMaterial *pMat = NewMaterial();
    GFXColor oSpec; oSpec.SetR8G8B8A8(0xFF0000FFu);
    pMat->SetSpecular(oSpec);
    Object *o = Shape(m.get());
    a.Opaque().Add(Entry(o, pMat, 0.1f));
    s->SetClipSpecularLightingScreenSize(0.0f);
    s->SetFadeSpecularLightingScreenSize(0.2f);
    const float kz = s->GetSpecularLightingFactorFromScreenSize(0.1f);
    ASSERT_GT(kz, 0.0f);
    ASSERT_LT(kz, 0.999999f);

    // No override entry: black with alpha 1 - k
    a.DrawOpaque(pCamera, false);
    GFXColor e; e.SetAF(1.0f - kz);
    EXPECT_EQ(Calls({ "SetMaterialOverriddenSpecular" }), std::vector<std::string>{ "SetMaterialOverriddenSpecular(" + Col(e.GetR8G8B8A8()) + ")" });

    // An override with alpha: the material's colour toward it by alpha/255, then toward black by 1 - k, alpha 255
    GFXColor oOver; oOver.SetR8G8B8A8(0x00FF0080u);
    Inst(o)->SetOverriddenSpecular(0, oOver);
    rec.Clear();
    a.DrawOpaque(pCamera, false);
    GFXColor x = oSpec;
    x.FadeToColor(oOver, 128.0f / 255.0f);
    x.FadeToColor(GFXColor(), 1.0f - kz);
    x.SetA8(255);
    EXPECT_EQ(Calls({ "SetMaterialOverriddenSpecular" }), std::vector<std::string>{ "SetMaterialOverriddenSpecular(" + Col(x.GetR8G8B8A8()) + ")" });

    // Above the range: the override as it stands
    a.Opaque()[0].fScreenSize = 0.9f;
    rec.Clear();
    a.DrawOpaque(pCamera, false);
    EXPECT_EQ(Calls({ "SetMaterialOverriddenSpecular" }), std::vector<std::string>{ "SetMaterialOverriddenSpecular(" + Col(0x00FF0080u) + ")" });
    Inst(o)->ClearOverrides();
}

TEST_F(RendererShapeDrawsTest, FogCases)
{
    GFXMaterial *pMat = NewMaterial();
    pMat->SetUseFog(true);
    Object *o = Shape(m.get());
    m->GetSubsetAt(0)->SetBoundingBox(Box(Vector3(-1, 0, -1), Vector3(1, 1, 1)));
    a.Opaque().Add(Entry(o, pMat));
    struct Row { const char *sName; bool bHeight, bDistance, bModulated; float fLevel; bool bFog; const char *sExpected; };
    const Row aRows[] = {
        { "none",                     false, false, false, 0.0f,  true,  "0000" },
        { "distance",                 false, true,  true,  0.0f,  true,  "1010" },
        { "height and distance",      true,  true,  false, 0.0f,  true,  "1110" },
        { "modulated",                true,  true,  true,  0.0f,  true,  "1111" },
        { "material without fog",     true,  true,  true,  0.0f,  false, "0000" },
        { "height only, level above", true,  false, true,  0.5f,  true,  "1100" },
        { "height only, level at 0",  true,  false, false, 0.0f,  true,  "0000" },
        { "height only, no fog",      true,  false, false, 0.5f,  false, "0000" },
    };
    for (const Row &w : aRows)
    {
        pMat->SetUseFog(w.bFog);
        a.SetFog(w.bHeight, w.bDistance, w.bModulated, w.fLevel);
        rec.Clear();
        a.DrawOpaque(pCamera, false);
        std::string sGot;
        for (const std::string &t : Calls({ "EnableFog", "EnableHeightFog", "EnableDistanceFog", "EnableModulatedFog" }))
            sGot += t[t.size() - 2];
        EXPECT_EQ(sGot, w.sExpected) << w.sName;
    }
}

TEST_F(RendererShapeDrawsTest, ZShellOnSmallAndLargeBuffers)
{
    GFXMaterial *pMat = NewMaterial();
    ASSERT_TRUE(pMat->UseZShellForTransparency());
    ASSERT_TRUE(pMat->UseDepthWrite());
    MeshFixtures::MeshPtr g = MeshFixtures::NewMesh();
    MeshFixtures::Fill(*g->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, std::vector<MeshFixtures::P3>(6, MeshFixtures::P3{ 0, 0, 0 }));
    MeshFixtures::Fill(*g->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, std::vector<MeshFixtures::P3>(400, MeshFixtures::P3{ 0, 0, 0 }));
    Object *o = Shape(g.get());
    struct Row { const char *sName; uint32_t i; bool bMulti, bZShell, bMatZShell, bDepthWrite; bool bPass; };
    const Row aRows[] = {
        { "6 vertices",             0, true,  true,  true,  true,  false },
        { "400 vertices",           1, true,  true,  true,  true,  true  },
        { "no multitexture",        1, false, true,  true,  true,  false },
        { "no z-shell capability",  1, true,  false, true,  true,  false },
        { "material without",       1, true,  true,  false, true,  false },
        { "no depth write",         1, true,  true,  true,  false, false },
    };
    for (const Row &w : aRows)
    {
        oCaps->bMultitexture = w.bMulti;
        oCaps->bZShellPass = w.bZShell;
        pMat->SetUseZShellForTransparency(w.bMatZShell);
        pMat->SetUseDepthWrite(w.bDepthWrite);
        a.Transparent().RemoveAll(false);
        a.Transparent().Add(Entry(o, pMat, 0.5f, 1.0f, w.i));
        rec.Clear();
        a.DrawTransparent(pCamera);
        const std::vector<std::string> v = Calls({ "SetColorBufferAcces", "SetDepthBufferAcces", "EnableProjectors", "Draw" });
        std::vector<std::string> aExpected = { "SetColorBufferAcces(1, 1, 1, 1)", "SetDepthBufferAcces(1, 0)" };
        if (w.bPass)
            aExpected.insert(aExpected.end(), { "SetColorBufferAcces(0, 0, 0, 0)", "SetDepthBufferAcces(1, 1)", "EnableProjectors(0)",
                                                "Draw(0, 0, 1, 1, 0, 1)", "EnableProjectors(0)" });
        aExpected.insert(aExpected.end(), { "SetColorBufferAcces(1, 1, 1, 1)",
                                            (w.bDepthWrite && !w.bPass) ? "SetDepthBufferAcces(1, 1)" : "SetDepthBufferAcces(1, 0)",
                                            "Draw(0, 0, 15, 1, 0, 1)" });
        EXPECT_EQ(v, aExpected) << w.sName;
    }
}

TEST_F(RendererShapeDrawsTest, OutlineOnDrivers)
{
    GFXMaterial *pMat = NewMaterial();
    pMat->SetUseOutline(true);
    pMat->SetDepthBias(2.0f);
    Object *o = Shape(m.get());
    Inst(o)->SetOpacity(1.0f);
    const std::initializer_list<const char *> aNames = { "Draw", "SetMaterial", "SetMaterialOverriddenOpacity", "SetMaterialOverriddenAlphaRef",
                                                          "SetMaterialOverriddenShininess" };
    char sOutline[32];
    std::snprintf(sOutline, sizeof(sOutline), "SetMaterial(@%p)", static_cast<void *>(r->GetOutlineMaterial()));
    for (GFXDevice::Driver e : { GFXDevice::kDriverOpenGL, GFXDevice::Driver(2) })
    {
        DriverAccess::Set(Device(), e);
        const bool bDrawn = e != GFXDevice::Driver(2);
        // Opaque: the outline material with its overrides cleared, then the wireframe draw
        a.Opaque().RemoveAll(false);
        a.Opaque().Add(Entry(o, pMat));
        rec.Clear();
        a.DrawOpaque(pCamera, false);
        std::vector<std::string> v = Calls(aNames);
        ASSERT_GE(v.size(), 7u);
        std::vector<std::string> aTail(v.begin() + 4, v.end());   // after the entry's overrides
        std::vector<std::string> aExpected = { "Draw(0, 0, 15, 1, 2, 1)", sOutline, "SetMaterialOverriddenShininess(0, 0)" };
        if (bDrawn) aExpected.push_back("Draw(1, 1, 15, 1, 1, 4)");
        aExpected.push_back("SetMaterial(@(nil))");
        EXPECT_EQ(aTail, aExpected) << "driver " << int(e) << Journal::Listing(v);

        // Transparent: opacity and alpha reference cleared too, the outline at the entry's opacity
        a.Opaque().RemoveAll(false);
        a.Transparent().RemoveAll(false);
        a.Transparent().Add(Entry(o, pMat, 0.5f, 0.5f));
        rec.Clear();
        a.DrawTransparent(pCamera);
        v = Calls(aNames);
        ASSERT_GE(v.size(), 7u);
        aTail.assign(v.begin() + 4, v.end());
        aExpected = { "Draw(0, 0, 15, 0.5, 2, 1)", sOutline, "SetMaterialOverriddenShininess(0, 0)", "SetMaterialOverriddenOpacity(0, 0)",
                      "SetMaterialOverriddenAlphaRef(0, 0)" };
        if (bDrawn) aExpected.push_back("Draw(1, 1, 15, 0.5, 1, 4)");
        aExpected.push_back("SetMaterial(@(nil))");
        EXPECT_EQ(aTail, aExpected) << "driver " << int(e) << Journal::Listing(v);
        a.Transparent().RemoveAll(false);
    }
}

TEST_F(RendererShapeDrawsTest, OcclusionSubmissionPlacement)
{
    GFXMaterial *pMat = NewMaterial();
    Object *pOccluder = Shape(m.get());
    Inst(pOccluder)->SetRenderOption(GFXMeshInstance::kRenderOptionDynamicOccluder, true);
    Object *pPlain = Shape(m.get());
    s->SetPotentiallyOccludedObjectMaxSize(0.25f);
    // The submission shows as the write masks of the debug-draw flag, between the entries' draws
    struct Row { const char *sName; std::vector<Object *> aQueue; bool bFull; bool bDebug; std::string sExpected; };
    const Row aRows[] = {
        { "only occluders",  { pOccluder, pOccluder }, true,  false, "DDQ" },
        { "empty queue",     { },                      true,  false, "Q" },
        { "mixed",           { pOccluder, pPlain, pPlain }, true, false, "DQDD" },
        { "plain first",     { pPlain, pOccluder },    true,  false, "QDD" },
        { "debug draw",      { pOccluder, pPlain },    true,  true,  "DqD" },
        { "not full",        { pOccluder, pPlain },    false, false, "DD" },
    };
    for (const Row &w : aRows)
    {
        a.Opaque().RemoveAll(false);
        for (Object *p : w.aQueue) a.Opaque().Add(Entry(p, pMat));
        a.DebugDraw(w.bDebug);
        r->GetOcclusionManager()->SetOccludeeMaxSize(0.0f);
        rec.Clear();
        a.DrawOpaque(pCamera, w.bFull);
        std::string sGot;
        const std::vector<std::string> v = Calls({ "Draw", "SetColorBufferAcces", "SetDepthBufferAcces" });
        for (size_t i = 2; i < v.size(); ++i)
        {
            if (v[i].rfind("Draw(", 0) == 0) sGot += 'D';
            else if (v[i] == "SetColorBufferAcces(0, 0, 0, 0)")
            {
                sGot += 'Q';
                ASSERT_LT(i + 3, v.size());
                EXPECT_EQ(v[i + 1], "SetDepthBufferAcces(1, 0)") << w.sName;
                EXPECT_EQ(v[i + 2], "SetColorBufferAcces(1, 1, 1, 1)") << w.sName;
                EXPECT_EQ(v[i + 3], "SetDepthBufferAcces(1, 1)") << w.sName;
                i += 3;
            }
            else if (v[i] == "SetColorBufferAcces(1, 1, 1, 1)" && i + 1 < v.size() && v[i + 1] == "SetDepthBufferAcces(1, 1)" && w.bDebug)
            {
                sGot += 'q';
                i += 3;
            }
        }
        EXPECT_EQ(sGot, w.sExpected) << w.sName << Journal::Listing(v);
        EXPECT_EQ(r->GetOcclusionManager()->GetOccludeeMaxSize(), w.bFull ? 0.25f : 0.0f) << w.sName;
    }
}

TEST_F(RendererShapeDrawsTest, CurveSegmentRounding)
{
    struct Row { float z; uint32_t n; };
    const Row aRows[] = { { 0.046875f, 1 }, { 0.047f, 2 }, { 0.0f, 0 }, { 0.015625f, 0 }, { 0.05f, 2 }, { 1.0f, 32 },
                          { -1.0f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 }, { std::numeric_limits<float>::infinity(), 0xFFFFFF00u } };
    for (const Row &w : aRows) EXPECT_EQ(RendererTestAccess::Segments(w.z), w.n) << w.z;

    // Each curve with its object's matrices, its segments and fade, between begin and end
    Object *o = Shape(m.get(), Vector3(1, 2, 3));
    GFXCurve *c = o->GetShapeAttributes()->AddCurve();
    ASSERT_NE(c, nullptr);
    a.Curves().Add(RenderInfo(o, c, 0.046875f, 0.5f));
    a.Curves().Add(RenderInfo(o, c, 0.047f, 1.0f));
    a.DrawCurves(pCamera);
    char s1[64], s2[64];
    std::snprintf(s1, sizeof(s1), "DrawCurve(@%p, 1, 0, 0.5)", static_cast<void *>(c));
    std::snprintf(s2, sizeof(s2), "DrawCurve(@%p, 2, 0, 1)", static_cast<void *>(c));
    EXPECT_EQ(rec.Names(), (std::vector<std::string>{ "DrawCurveBegin", "SetModelMatrix", "DrawCurve", "SetModelMatrix", "DrawCurve", "DrawCurveEnd" }));
    const std::vector<std::string> v = Calls({ "DrawCurve" });
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].substr(v[0].find(',')), std::string(s1).substr(std::string(s1).find(',')));
    EXPECT_EQ(v[1].substr(v[1].find(',')), std::string(s2).substr(std::string(s2).find(',')));

    // Nothing when the device cannot begin
    rec.Clear();
    rec.oAnswers["DrawCurveBegin"] = { 0 };
    a.DrawCurves(pCamera);
    EXPECT_EQ(rec.Names(), std::vector<std::string>{ "DrawCurveBegin" });
    a.Curves().RemoveAll(false);
    rec.Clear();
    a.DrawCurves(pCamera);
    EXPECT_TRUE(rec.Names().empty());
}

TEST_F(RendererShapeDrawsTest, BillboardsUnderAScaledParent)
{
    rec.bRecordOnly = false;                                        // the device keeps the matrices
    Object *pParent = Shape(m.get(), Vector3(0, 0, 0));
    pParent->GetTransform().SetScale(Vector3(2, 2, 2));
    Object *o = Shape(m.get(), Vector3(4, 0, 0));
    ObjectTestAccess::Parent(o, pParent);
    o->GetTransform().SetScale(Vector3(1, 3, 1));
    pCamera->GetTransform().SetTranslation(Vector3(4, 0, 10), Transform::kGlobalSpace);
    s->UpdateAllObjects();
    const Vector3 vPos = o->GetTransform().GetTranslation(Transform::kGlobalSpace);
    const Vector3 vEye = pCamera->GetTransform().GetTranslation(Transform::kGlobalSpace);
    GFXMeshInstance *pInst = Inst(o);

    struct Row { const char *sName; uint32_t iOptions; bool bInherit; };
    const Row aRows[] = {
        { "point, inherits",       GFXMeshInstance::kRenderOptionPointBillboard, true },
        { "point, own scale",      GFXMeshInstance::kRenderOptionPointBillboard, false },
        { "both: point wins",      GFXMeshInstance::kRenderOptionPointBillboard | GFXMeshInstance::kRenderOptionAxisBillboard, true },
        { "axis",                  GFXMeshInstance::kRenderOptionAxisBillboard, true },
        { "none",                  0, true },
    };
    for (const Row &w : aRows)
    {
        pInst->SetRenderOption(GFXMeshInstance::RenderOption(0x12), false);
        if (w.iOptions) pInst->SetRenderOption(GFXMeshInstance::RenderOption(w.iOptions), true);
        o->GetTransform().SetInheritsScale(w.bInherit);
        s->UpdateAllObjects();
        a.ModelMatrix(pCamera, o, pInst);
        Matrix44 mGot, mExpected, mInv;
        Device()->GetModelMatrix(&mGot);
        const Vector3 vScale = w.bInherit ? Vector3(2, 6, 2) : Vector3(1, 3, 1);
        if (w.iOptions & GFXMeshInstance::kRenderOptionPointBillboard)
            mExpected.CreatePointBillboardTransfo(vPos, vEye, pCamera->GetTransform().GetYAxis(Transform::kGlobalSpace), vScale);
        else if (w.iOptions & GFXMeshInstance::kRenderOptionAxisBillboard)
            mExpected.CreateAxisBillboardTransfo(vPos, vEye, o->GetTransform().GetYAxis(Transform::kGlobalSpace), vScale);
        else
            mExpected = o->GetTransform().GetGlobalMatrix();
        for (uint32_t i = 0; i < 4; ++i)
            for (uint32_t j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(mGot.GetAt(i, j), mExpected.GetAt(i, j)) << w.sName << " " << i << j;
        // The inverse is the matrix inverted
        mInv = DriverAccess::ModelInv(Device());
        const Matrix44 mId = mGot * mInv;
        for (uint32_t i = 0; i < 4; ++i)
            for (uint32_t j = 0; j < 4; ++j) EXPECT_NEAR(mId.GetAt(i, j), i == j ? 1.0f : 0.0f, 1e-5f) << w.sName;
    }
    ObjectTestAccess::Parent(o, nullptr);
}

TEST_F(RendererShapeDrawsTest, SkinningMatrices)
{
    rec.bRecordOnly = false;
    // The pose has joints A and B; the subset names A, an unknown joint, B, and a joint of a larger skeleton
    GFXSkeleton *pPose = nullptr, *pLarge = nullptr;
    ASSERT_TRUE(GFXSkeleton::Create(&pPose));
    ASSERT_TRUE(GFXSkeleton::Create(&pLarge));
    std::unique_ptr<RefCounter, MeshFixtures::Releaser> oPose(pPose), oLarge(pLarge);
    for (const char *p : { "A", "B" }) ASSERT_TRUE(pPose->AddEmptyJoint(String(p)));
    for (const char *p : { "A", "B", "C" }) ASSERT_TRUE(pLarge->AddEmptyJoint(String(p)));
    MeshFixtures::MeshPtr g = MeshFixtures::NewMesh();
    GFXMeshSubset *pSub = g->CreateSubset();
    MeshFixtures::Fill(*pSub, GFXVertexBuffer::kVertexFormatPNT, { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    for (const char *p : { "A", "X", "B", "C" }) pSub->AddInfluencingJoint(String(p));
    g->SetSkeleton(pPose);
    pSub->ComputeInfluencingJointsIndices(pLarge);                  // as a file could hold them
    Object *o = Shape(g.get());
    GFXMeshInstance *pInst = Inst(o);
    ASSERT_TRUE(pInst->HasSkinningData());
    GFXSkinningData *d = pInst->GetSkinningData();
    ASSERT_EQ(d->GetJointsCount(), 2);

    // Indices were computed against the three-joint skeleton: the one of them at 2 or above is past the pose
    rec.Clear();
    a.Skinning(g.get(), pInst, pSub);
    std::vector<std::string> aExpected = { "RemoveAllSkinMatrices()" };
    uint32_t nPast = 0, nNone = 0;
    for (uint8_t j = 0; j < pSub->GetInfluencingJointsCount(); ++j)
    {
        const uint8_t iIndex = pSub->GetInfluencingJointIndexAt(j);
        nNone += iIndex == 255;
        nPast += iIndex != 255 && iIndex >= 2;
        if (iIndex == 255 || iIndex >= 2) continue;
        char t[48];
        std::snprintf(t, sizeof(t), "AddSkinMatrix(@%p)", static_cast<const void *>(&d->GetJointBlendingMatrixAt(iIndex)));
        aExpected.push_back(t);
    }
    ASSERT_EQ(nNone, 1u);
    ASSERT_EQ(nPast, 1u);
    EXPECT_EQ(rec.Texts(), aExpected) << "255 and out-of-pose joints add nothing";
    EXPECT_EQ(d->GetLockMode(), GFXSkinningData::kLockModeNone);

    // Without joints, a skeleton or skinning data: only the list is emptied
    rec.Clear();
    a.Skinning(m.get(), Inst(Shape(m.get())), m->GetSubsetAt(0));
    EXPECT_EQ(rec.Texts(), std::vector<std::string>{ "RemoveAllSkinMatrices()" });
}

TEST_F(RendererShapeDrawsTest, SingleColourGeometry)
{
    MeshFixtures::MeshPtr g = MeshFixtures::NewMesh();
    MeshFixtures::Fill(*g->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    MeshFixtures::Fill(*g->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, { { 0, 0, 1 }, { 1, 0, 1 }, { 0, 1, 1 } });
    Object *o = Shape(g.get());
    GFXMaterial *pGeo = r->GetGeometryMaterial();
    ASSERT_NE(pGeo, nullptr);
    GFXVertexBuffer *pColors = MeshFixtures::MakeVB(GFXVertexBuffer::kVertexFormatC, { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } });
    ASSERT_NE(pColors, nullptr);

    a.Geometry(pCamera, o, 0x20406080u, true, false, pColors);
    EXPECT_EQ(Journal::Only(rec.Names(), { "SetModelMatrix", "EnableFog", "SetMaterial", "SetVertexSource", "SetColorSource", "Draw" }),
              (std::vector<std::string>{ "SetModelMatrix", "EnableFog", "SetMaterial", "SetVertexSource", "SetColorSource", "Draw",
                                         "SetVertexSource", "SetColorSource", "Draw" }));
    char sColors[48];
    std::snprintf(sColors, sizeof(sColors), "SetColorSource(@%p)", static_cast<void *>(pColors));
    EXPECT_EQ(Calls({ "EnableFog", "SetColorSource", "Draw" }),
              (std::vector<std::string>{ "EnableFog(0)", sColors, "Draw(1, 0, 15, 1, 2, 1)", sColors, "Draw(1, 0, 15, 1, 2, 1)" }));
    EXPECT_EQ(pGeo->GetEmissive().GetR8G8B8A8(), 0x20406080u);
    EXPECT_EQ(pGeo->GetDiffuse().GetR8G8B8A8(), 0x000000FFu);
    EXPECT_EQ(pGeo->GetAmbient().GetR8G8B8A8(), 0x808080FFu);
    EXPECT_EQ(pGeo->GetSpecular().GetR8G8B8A8(), 0x000000FFu);
    EXPECT_EQ(pGeo->GetOpacityByte(), 0x80);
    EXPECT_FALSE(pGeo->UseDepthWrite());
    EXPECT_FALSE(pGeo->IsPreLightingReceiver());                    // switched off again after the draws

    // Colour as diffuse, no vertex colours asked: no colour source
    rec.Clear();
    a.Geometry(pCamera, o, 0x10203040u, false, true, pColors);
    EXPECT_EQ(pGeo->GetEmissive().GetR8G8B8A8(), 0x000000FFu);
    EXPECT_EQ(pGeo->GetDiffuse().GetR8G8B8A8(), 0x10203040u);
    EXPECT_EQ(Calls({ "SetColorSource" }), (std::vector<std::string>{ "SetColorSource(@(nil))", "SetColorSource(@(nil))" }));
    pColors->Release();
}
