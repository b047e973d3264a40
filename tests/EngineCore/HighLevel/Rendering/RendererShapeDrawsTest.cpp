// The shape draws on the recording device: the order of an entry's set-up, override values, fog,
// z-shell and outline passes, the occlusion submission point, the final reset, curves, billboards,
// skinning matrices and the single-colour geometry draw.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "support/MeshFixtures.h"
#include "support/RendererFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {

// Calls the renderer's separate draw steps directly and compares the device calls they make with
// expected lists. Two access types open private members of objects and of the renderer, so a test
// can fill the render queues, lights, projectors and fog state by hand instead of running a whole
// frame. The fixture creates the scene, camera and a one-triangle mesh, and clears the journal
// last, so that each test starts with an empty one. Queues keep their entries after a draw, so
// tests empty them and clear the journal between cases. Device capabilities and the driver value
// are changed in place and restored in TearDown.
struct ObjectTestAccess
{
    static void Parent( Object *p, Object *q )                      { p->SetParent(q, true); }
    // The sphere gets a fixed radius of 2 around the box's centre, whatever the size of the box.
    static void Bounds( Object *p, const Box &b )                   { p->oBoundingBox = b; p->oBoundingSphere = Sphere(b.GetCenter(), 2.0f); }
};

// Forwards to the renderer's private members. Queues and arrays come back by reference, so a test
// can add entries or change one in place, for example its fScreenSize, without rebuilding the
// queue.
class RendererTestAccess
{
public:
    explicit RendererTestAccess( Renderer *r ) : r(r) { }
    // The draw steps are called without Renderer::Draw, so the scene has to be set on the renderer
    // by hand.
    void Scene_( Scene *s )                                         { r->pScene = s; }
    Array<RenderInfo, 0> &Opaque( )                                 { return r->aOpaqueShapes; }
    Array<RenderInfo, 0> &Transparent( )                            { return r->aTransparentShapes; }
    Array<RenderInfo, 0> &Curves( )                                 { return r->aCurves; }
    // bFull is left to the caller here, because the occlusion submission depends on it. The
    // transparent and curve wrappers pass true.
    bool DrawOpaque( Object *c, bool bFull )                        { return r->DrawOpaqueShapeObjects(c, bFull); }
    bool DrawTransparent( Object *c )                               { return r->DrawTransparentShapeObjects(c, true); }
    bool DrawCurves( Object *c )                                    { return r->DrawCurves(c, true); }
    void ModelMatrix( Object *c, Object *o, GFXMeshInstance *i )    { r->SetupModelMatrix(c, o, i); }
    void Skinning( const GFXMesh *m, const GFXMeshInstance *i, const GFXMeshSubset *s ) { r->SetupSkinning(m, i, s); }
    // Fixes the arguments that the tests do not vary. The 2.0f comes back as the fifth argument of
    // the recorded Draw calls.
    bool Geometry( Object *c, Object *o, uint32_t iColor, bool bVertexColors, bool bAsDiffuse, GFXVertexBuffer *pColors )
    {
        GFXColor oColor; oColor.SetR8G8B8A8(iColor);
        return r->DrawShapeObjectGeometry(c, o, oColor, true, bVertexColors, bAsDiffuse, true, false, 2.0f, pColors);
    }
    static uint32_t Segments( float f )                             { return Renderer::ComputeCurveSegments(f); }
    // Writes the fog state straight into the renderer, so the fog cases need no fog set-up in the
    // scene.
    void SetFog( bool bHeight, bool bDistance, bool bModulated, float fLevel )
    {
        r->bHeightFog = bHeight; r->bDistanceFog = bDistance; r->bModulatedFog = bModulated; r->fHeightFogLevel = fLevel;
    }
    // Used as a pair with ProjectorFades: a test adds one fade for each projector and empties both
    // together. LightObjects and Lights are paired in the same way.
    Array<Object *, 0> &Projectors( )                               { return r->aProjectorObjects; }
    Array<Object *, 0> &LightObjects( )                             { return r->aLightObjects; }
    Array<GFXLight, 0> &Lights( )                                   { return r->aLights; }
    Array<float, 0> &ProjectorFades( )                              { return r->aProjectorFades; }
    // The index is not checked, so it must lie within the renderer's array of batch buffers.
    GFXVertexBuffer *BatchVB( int i )                               { return r->aBatchVBs[i]; }
    GFXVertexBuffer *CurrentBatchVB( )                              { return r->pCurrentBatchVB; }
    bool BatchOpen( )                                               { return r->bBatchOpen; }
    // Not owned. It is null until the fixture's SetUp assigns it, so no wrapper may be called
    // before that.
    Renderer *r;
};

}} // namespace Corvane::EngineCore

namespace {

// The device's driver byte and inverse model matrix, reached through member pointers of a derived class
struct DriverAccess : GFXDevice
{
    // A pointer to an inherited member has the base class as its class type. Naming it through
    // DriverAccess passes the access check, and it can then be applied to any GFXDevice without a
    // cast.
    static void Set( GFXDevice *d, Driver e )                       { d->*(&DriverAccess::eDriver) = e; }
    static Matrix44 ModelInv( const GFXDevice *d )                  { return d->*(&DriverAccess::oModelMatrixInv); }
};

// Colours as the journal prints them
std::string Col( uint32_t v )                                       { return std::to_string(v); }

} // namespace

// Owns the objects and materials a test creates through Shape and NewMaterial. Objects from Shape
// are not added to the scene; they reach the renderer through the queue entries.
class RendererShapeDrawsTest : public RendererFixture
{
protected:
    // The base SetUp runs first, since the scene, the renderer and the device come from it. The
    // journal is cleared at the very end, so the calls made during set-up do not appear in any
    // expected list.
    void SetUp( ) override
    {
        RendererFixture::SetUp();
        s = NewScene();
        ASSERT_NE(s, nullptr);
        a.r = r.get();
        a.Scene_(s);
        pCamera = AddCamera(s, true);
        // The constness is cast away so that a test can switch single capabilities in place. The
        // copy taken next is what TearDown writes back.
        oCaps = const_cast<GFXDevice::Caps *>(Device()->GetCaps());
        oSavedCaps = *oCaps;
        eSavedDriver = Device()->GetDriver();
        m = MeshFixtures::NewMesh();
        std::vector<MeshFixtures::P3> aTri = { { -1, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
        // Three vertices and no index list. The small size matters to the batching tests, where
        // several such triangles are merged into one draw.
        MeshFixtures::Fill(*m->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, aTri);
        rec.Clear();
    }
    void TearDown( ) override
    {
        *oCaps = oSavedCaps;
        DriverAccess::Set(Device(), eSavedDriver);
        // Mesh instances go before their objects, and objects before the materials and the mesh.
        // The base TearDown comes last, because the releases still need what it set up.
        for (Object *p : aOwned) { if (p->GetShapeAttributes()) p->GetShapeAttributes()->DestroyMeshInstance(); p->Release(); }
        for (GFXMaterial *p : aMaterials) p->Release();
        m.reset();
        RendererFixture::TearDown();
    }
    GFXMaterial *NewMaterial( )
    {
        GFXMaterial *p = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
        EXPECT_NE(p, nullptr);
        // The creation reference stays in this list until TearDown, so callers do not release the
        // material.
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
        // The list keeps the creation reference. Objects are released in the order in which they
        // were created, which matters when one is the parent of another.
        aOwned.push_back(p);
        return p;
    }
    GFXMeshInstance *Inst( Object *p )                              { return p->GetShapeAttributes()->GetMeshInstance(); }
    // A queue entry for subset i of the object's mesh
    RenderInfo Entry( Object *p, GFXMaterial *pMat, float z = 0.5f, float fFade = 1.0f, uint32_t i = 0, bool bBatchable = false )
    {
        // Shape must have created the mesh instance already, since the vertex format is read from
        // the subset's own buffer. The parameter z ends up as the entry's screen size, which
        // several tests later change through fScreenSize.
        GFXMeshInstance *pInst = Inst(p);
        const uint8_t f = uint8_t(pInst->GetMesh()->GetSubsetAt(i)->GetVB()->GetVertexFormat());
        // Whether the instance has a colour buffer is read at this moment. A buffer given to the
        // instance later does not change the argument passed here.
        return RenderInfo(p, pInst, f, i, pMat, 127, 1.0f, z, fFade, bBatchable, pInst->HasColorVB(i));
    }
    // Journal entries with one of the names
    std::vector<std::string> Calls( std::initializer_list<const char *> a ) { return Journal::Only(rec.Texts(), a); }

    Scene *s = nullptr;
    Object *pCamera = nullptr;
    // Starts without a renderer; SetUp fills in the pointer once the base fixture has made one.
    RendererTestAccess a{ nullptr };
    GFXDevice::Caps *oCaps = nullptr;
    // Copy of all capabilities as they were before the test, including those a test never touches.
    GFXDevice::Caps oSavedCaps;
    GFXDevice::Driver eSavedDriver = GFXDevice::kDriverNone;
    MeshFixtures::MeshPtr m;
    std::vector<Object *> aOwned;
    std::vector<GFXMaterial *> aMaterials;
};

// The calls that end an opaque or transparent draw, in order. They are expected even when no entry
// is drawn, so the device is not left pointing at buffers, maps or materials of the last entry.
static const std::vector<std::string> kFinalReset = {
    "RemoveAllLights", "RemoveAllProjectors", "ResetMaterialOverrides", "EnablePerPixelLighting", "SetVertexSource",
    "SetIndexSource", "SetColorSource", "SetTangentSource", "SetLightMapSource", "SetLightMap", "SetMaterial",
    "RemoveAllSkinMatrices" };

// Compares complete lists of call names, so an added, missing or moved device call fails the test.
// The arguments are checked separately for the write masks and the draw.
TEST_F(RendererShapeDrawsTest, EntrySetupOrder)
{
    GFXMaterial *pMat = NewMaterial();
    // The bias comes back as the 3 in the fifth argument of Draw.
    pMat->SetDepthBias(3.0f);
    Object *o = Shape(m.get());
    // One list serves both queues, because the set-up of an entry is the same for them. Just the
    // write masks and the opacity differ around it.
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
    // The opaque entry would otherwise stay queued, since a draw does not empty its queue.
    a.Opaque().RemoveAll(false);
    Inst(o)->SetOpacity(0.5f);
    a.Transparent().Add(Entry(o, pMat, 0.5f, 0.5f));
    a.DrawTransparent(pCamera);
    aExpected = { "SetColorBufferAcces", "SetDepthBufferAcces" };
    aExpected.insert(aExpected.end(), aSetup.begin(), aSetup.end());
    // Unlike the opaque queue, the transparent one sets the write masks again after the set-up.
    // Depth writing was switched off for the whole queue, and the material's own choice has to be
    // applied for the colour pass.
    aExpected.insert(aExpected.end(), { "SetColorBufferAcces", "SetDepthBufferAcces", "Draw" });
    aExpected.insert(aExpected.end(), kFinalReset.begin(), kFinalReset.end());
    EXPECT_EQ(rec.Names(), aExpected) << Journal::Listing(rec.Texts());
    // Starts from the opacity the instance returns and not from the literal, so rounding in its
    // storage cannot fail the test. If it returns 0.5, the fade of 0.5 gives 0.25.
    const float fOpacity = Inst(o)->GetOpacity() * 0.5f;
    char sDraw[64];
    // Nine significant digits are enough to tell any two different floats apart, so equal text
    // means an equal opacity.
    std::snprintf(sDraw, sizeof(sDraw), "Draw(0, 0, 15, %.9g, 3, 1)", double(fOpacity));
    EXPECT_EQ(Calls({ "SetColorBufferAcces", "SetDepthBufferAcces", "Draw" }),
              (std::vector<std::string>{ "SetColorBufferAcces(1, 1, 1, 1)", "SetDepthBufferAcces(1, 0)", "SetColorBufferAcces(1, 1, 1, 1)",
                                         "SetDepthBufferAcces(1, 1)", sDraw }));
}

// With a display mode other than normal, both queues are filled and yet no write mask, set-up or
// draw is recorded. The second half repeats the draws in normal mode with the calls passed on, and
// reads the device's state back.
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
    // The arguments show that these calls release the sources: null pointers, and per-pixel
    // lighting at 0.
    EXPECT_EQ(Calls({ "SetMaterial", "SetVertexSource", "EnablePerPixelLighting" }),
              (std::vector<std::string>{ "EnablePerPixelLighting(0)", "SetVertexSource(@(nil))", "SetMaterial(@(nil))" }));

    // Run on the device: nothing of the draws stays on it
    rec.bRecordOnly = false;
    r->SetDisplayMode(Renderer::kDisplayModeNormal);
    a.DrawOpaque(pCamera, false);
    a.DrawTransparent(pCamera);
    // These getters read the device itself and not the journal, which works because recording only
    // has been switched off above.
    EXPECT_EQ(Device()->GetVertexSource(), nullptr);
    EXPECT_EQ(Device()->GetIndexSource(), nullptr);
    EXPECT_EQ(Device()->GetColorSource(), nullptr);
    EXPECT_EQ(Device()->GetMaterial(), nullptr);
    EXPECT_EQ(Device()->GetProjectorCount(), 0u);
    EXPECT_EQ(Device()->GetMaterialOverriddenMap(GFXDevice::kMapBase), nullptr);
}

// Draws the same entry twice, first without and then with overrides on the instance, and compares
// the arguments the device receives. The list of names sets which calls are compared; the other
// map and rotation calls are left to the set-up order test.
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
    // Most values default to 0, but the effect intensity, the opacity and the UV scales default to
    // 1. A scale of 0 would collapse the texture coordinates to a single point.
    EXPECT_EQ(Calls(aNames), (std::vector<std::string>{
        "SetMaterialOverriddenEmissive(" + Col(0x00000000u) + ")", "SetMaterialOverriddenAmbient(" + Col(0x00000000u) + ")", "SetMaterialOverriddenDiffuse(" + Col(0x00000000u) + ")",
        "SetMaterialOverriddenSpecular(" + Col(0x00000000u) + ")", "SetMaterialOverriddenFresnel(" + Col(0x00000000u) + ", 0)", "SetMaterialOverriddenShininess(0, 0)",
        "SetMaterialOverriddenBaseMap(@(nil), 0)", "SetMaterialOverriddenEffectIntensity(1, 0)", "SetMaterialOverriddenNormalMapIntensity(0, 0)",
        "SetMaterialOverriddenOpacity(1, 0)", "SetMaterialOverriddenAlphaRef(0, 0)", "SetMaterialAdditionalBaseMapUVOffset((0, 0))",
        "SetMaterialAdditionalBaseMapUVScale((1, 1))", "SetMaterialAdditionalEffectMapUVScale((1, 1))" })) << Journal::Listing(rec.Texts());

    // With an entry: its values; the instance's normal-map intensity is not handed over
    GFXMeshInstance *pInst = Inst(o);
    GFXColor c;
    // The four bytes of each colour differ, so swapped channels would show up in the printed
    // number.
    c.SetR8G8B8A8(0x11223344u); pInst->SetOverriddenEmissive(0, c);
    c.SetR8G8B8A8(0x55667788u); pInst->SetOverriddenDiffuse(0, c);
    c.SetR8G8B8A8(0x99AABBCCu); pInst->SetOverriddenFresnel(0, c, 0.25f);
    pInst->SetOverriddenShininess(0, 1.0f, 1.0f);
    pInst->SetOverriddenEffectIntensity(0, 0.5f, 0.75f);
    // Set to values other than the defaults on purpose for the check below, which still expects
    // (0, 0).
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
    // One entry gives one call for each of the 14 names, because the final reset clears overrides
    // through ResetMaterialOverrides. The size is asserted first, since the checks below index the
    // list directly.
    ASSERT_EQ(aGot.size(), 14u) << Journal::Listing(rec.Texts());
    EXPECT_EQ(aGot[0], "SetMaterialOverriddenEmissive(" + Col(0x11223344u) + ")");
    EXPECT_EQ(aGot[2], "SetMaterialOverriddenDiffuse(" + Col(0x55667788u) + ")");
    EXPECT_EQ(aGot[4], "SetMaterialOverriddenFresnel(" + Col(0x99AABBCCu) + ", 0.25)");
    EXPECT_EQ(aGot[5], "SetMaterialOverriddenShininess(1, 1)");
    // The first 30 characters are the call name, the opening bracket and the @, so the address is
    // not part of the comparison. The next line checks the flag at the end.
    EXPECT_EQ(aGot[6].substr(0, 30), std::string(sMap).substr(0, 30));
    EXPECT_EQ(aGot[6].substr(aGot[6].size() - 4), ", 1)");
    EXPECT_EQ(aGot[7], "SetMaterialOverriddenEffectIntensity(0.5, 0.75)");
    // Without a normal map on the material and with no fade, the intensity call keeps its default.
    EXPECT_EQ(aGot[8], "SetMaterialOverriddenNormalMapIntensity(0, 0)");
    EXPECT_EQ(aGot[9], "SetMaterialOverriddenOpacity(0.25, 0.5)");
    EXPECT_EQ(aGot[10], "SetMaterialOverriddenAlphaRef(0.125, 1)");
    EXPECT_EQ(aGot[11], "SetMaterialAdditionalBaseMapUVOffset((0.5, 0.25))");
    EXPECT_EQ(aGot[12], "SetMaterialAdditionalBaseMapUVScale((2, 4))");
    EXPECT_EQ(aGot[13], "SetMaterialAdditionalEffectMapUVScale((3, 5))");
    // The overrides are cleared before the test gives up its reference to the texture.
    pInst->ClearOverrides();
    t->Release();
}

// Four checks on one entry, each changing one condition: the material's light switch, the screen
// size with the fragment program capability, a normal map, and the interleaving capability. Each
// part puts back what it changed where the next part would notice it.
TEST_F(RendererShapeDrawsTest, LightsTangentsBuffersAndPerPixelLighting)
{
    GFXMaterial *pMat = NewMaterial();
    Object *o = Shape(m.get());
    GFXMeshInstance *pInst = Inst(o);
    GFXMeshSubset *pSub = m->GetSubsetAt(0);
    a.Opaque().Add(Entry(o, pMat, 0.5f));

    // A directional light reaches the device only for a dynamic-lighting receiver
    Object *L = k.GetObjectFactory()->CreateObject(Object::kTypeLight, 0);
    ASSERT_NE(L, nullptr);
    aOwned.push_back(L);
    L->GetLightAttributes()->SetType(GFXLight::kTypeDirectional);
    L->GetLightAttributes()->GetClipMask().SetBits(0xFFFF);
    // The light object and the GFXLight added below share index 0 in their arrays, so both have to
    // be filled.
    a.LightObjects().Add(L);
    GFXColor oWhite; oWhite.SetR8G8B8A8(0xFFFFFFFFu);
    a.Lights().Add(GFXLight(GFXLight::kTypeDirectional, 0, Vector3(0, -1, 0), 0.0f, oWhite));
    for (bool bReceiver : { false, true })
    {
        pMat->SetDynLightingReceiver(bReceiver);
        rec.Clear();
        a.DrawOpaque(pCamera, false);
        EXPECT_EQ(rec.Count("AddLight"), bReceiver ? 1u : 0u);
        // A receiver has AddLight between the two clearing calls of the set-up. Otherwise the list
        // looks for RemoveAllProjectors twice, once in the set-up and once in the final reset.
        EXPECT_TRUE(Journal::InOrder(rec.Names(), { "RemoveAllLights", bReceiver ? "AddLight" : "RemoveAllProjectors", "RemoveAllProjectors" }));
    }
    pMat->SetDynLightingReceiver(false);
    // Both light arrays are emptied together. The light object itself stays in aOwned until
    // TearDown.
    a.LightObjects().RemoveAll(false);
    a.Lights().RemoveAll(false);

    // Per-pixel lighting from the scene's clip size, with fragment programs only
    s->SetClipPerPixelLightingScreenSize(0.25f);
    struct Row { float z; bool bPrograms; const char *sExpected; };
    // The clip size is 0.25, so a screen size of 0.5 turns per-pixel lighting on and 0.1 turns it
    // off. The third row has the large size again but no fragment programs, which keeps it off.
    for (const Row &w : { Row{ 0.5f, true, "EnablePerPixelLighting(1)" }, Row{ 0.1f, true, "EnablePerPixelLighting(0)" },
                          Row{ 0.5f, false, "EnablePerPixelLighting(0)" } })
    {
        oCaps->bFragmentPrograms = w.bPrograms;
        a.Opaque()[0].fScreenSize = w.z;
        rec.Clear();
        a.DrawOpaque(pCamera, false);
        const std::vector<std::string> v = Calls({ "EnablePerPixelLighting" });
        // One call comes from the entry and one from the final reset. The reset follows the
        // capability alone, so in the second row the entry has 0 and the reset 1.
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(v[0], w.sExpected) << w.z;
        EXPECT_EQ(v[1], w.bPrograms ? "EnablePerPixelLighting(1)" : "EnablePerPixelLighting(0)");    // the final reset
    }
    oCaps->bFragmentPrograms = false;

    // A normal map builds the tangent space on demand; the normal-map fade follows the screen size
    ASSERT_EQ(pSub->GetTangentSpaceVB(), nullptr);
    GFXTexture *t = static_cast<GFXTexture *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeTexture));
    ASSERT_NE(t, nullptr);
    pMat->SetNormalMapTexture(t);
    s->SetClipNormalMappingScreenSize(0.2f);
    s->SetFadeNormalMappingScreenSize(0.6f);
    // One size below the clip size of 0.2, one between it and the fade size of 0.6, and one above
    // both.
    for (float z : { 0.1f, 0.4f, 0.9f })
    {
        a.Opaque()[0].fScreenSize = z;
        rec.Clear();
        a.DrawOpaque(pCamera, false);
        ASSERT_NE(pSub->GetTangentSpaceVB(), nullptr);
        char sTangent[48], sFade[64];
        std::snprintf(sTangent, sizeof(sTangent), "SetTangentSource(@%p)", static_cast<void *>(pSub->GetTangentSpaceVB()));
        // The override holds the faded part, the complement of the scene's factor. Below the clip
        // size the normal map is gone entirely, so the value is 1; 0.1 takes that branch.
        const float f = z < 0.2f ? 1.0f : 1.0f - s->GetNormalMappingFactorFromScreenSize(z);
        std::snprintf(sFade, sizeof(sFade), "SetMaterialOverriddenNormalMapIntensity(0, %.9g)", double(f));
        // The first call belongs to the entry. The last one is the final reset with a null source.
        EXPECT_EQ(Calls({ "SetTangentSource" }).front(), sTangent) << z;
        EXPECT_EQ(Calls({ "SetMaterialOverriddenNormalMapIntensity" }).front(), sFade) << z;
    }
    pMat->SetNormalMapTexture(nullptr);
    t->Release();

    // With interleaved buffers, the instance's stream replaces the colour, tangent and lightmap buffers
    GFXVertexBuffer *pColors = MeshFixtures::MakeVB(GFXVertexBuffer::kVertexFormatC, { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } });
    ASSERT_NE(pColors, nullptr);
    pInst->SetColorVB(0, pColors);
    // The instance keeps the buffer for the draws below, so the test can drop its own reference
    // here.
    pColors->Release();
    for (bool bInterleaved : { false, true })
    {
        oCaps->bInterleaveAtLoad = bInterleaved;
        rec.Clear();
        a.DrawOpaque(pCamera, false);
        // With interleaving on, the expected stream is read after the draw, and it must exist by
        // then.
        GFXVertexBuffer *pVB = bInterleaved ? pInst->GetRuntimeInterleavedVB(0) : pSub->GetVB();
        ASSERT_NE(pVB, nullptr);
        char sVB[48], sColor[48];
        std::snprintf(sVB, sizeof(sVB), "SetVertexSource(@%p)", static_cast<void *>(pVB));
        // When interleaved, the colour source is the same buffer as the vertex source. Otherwise
        // it is the colour buffer set on the instance.
        std::snprintf(sColor, sizeof(sColor), "SetColorSource(@%p)", static_cast<void *>(bInterleaved ? pVB : pInst->GetColorVB(0)));
        EXPECT_EQ(Calls({ "SetVertexSource", "SetColorSource" }),
                  (std::vector<std::string>{ sVB, sColor, "SetVertexSource(@(nil))", "SetColorSource(@(nil))" })) << bInterleaved;
        if (bInterleaved) { EXPECT_NE(pVB, pSub->GetVB()); }
    }
    oCaps->bInterleaveAtLoad = false;
}

// Sets a known fade state through the scene's screen-size range and recomputes the expected colour
// with the same GFXColor operations. This way the comparison is exact, including the rounding to
// bytes.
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
    // The screen size of 0.1 lies inside the range from 0 to 0.2. The factor is asserted to be
    // strictly between 0 and 1, because at either end the partial fade would not be tested.
    const float kz = s->GetSpecularLightingFactorFromScreenSize(0.1f);
    ASSERT_GT(kz, 0.0f);
    ASSERT_LT(kz, 0.999999f);

    // No override entry: black with alpha 1 - k
    a.DrawOpaque(pCamera, false);
    // The alpha carries the strength of the fade: a factor of 0.75 would give black at alpha 0.25.
    GFXColor e; e.SetAF(1.0f - kz);
    EXPECT_EQ(Calls({ "SetMaterialOverriddenSpecular" }), std::vector<std::string>{ "SetMaterialOverriddenSpecular(" + Col(e.GetR8G8B8A8()) + ")" });

    // An override with alpha: the material's colour toward it by alpha/255, then toward black by 1 - k, alpha 255
    GFXColor oOver; oOver.SetR8G8B8A8(0x00FF0080u);
    Inst(o)->SetOverriddenSpecular(0, oOver);
    rec.Clear();
    a.DrawOpaque(pCamera, false);
    GFXColor x = oSpec;
    // The alpha of 0x80 is 128, so the material's red moves about 0.502 of the way to the
    // override's green.
    x.FadeToColor(oOver, 128.0f / 255.0f);
    // This step has to follow the override blend, since the fade darkens the blended colour and
    // not just the material's own.
    x.FadeToColor(GFXColor(), 1.0f - kz);
    // The result already contains the material's colour, so alpha is set to full and the colour
    // replaces the material's completely.
    x.SetA8(255);
    EXPECT_EQ(Calls({ "SetMaterialOverriddenSpecular" }), std::vector<std::string>{ "SetMaterialOverriddenSpecular(" + Col(x.GetR8G8B8A8()) + ")" });

    // Above the range: the override as it stands
    a.Opaque()[0].fScreenSize = 0.9f;
    rec.Clear();
    a.DrawOpaque(pCamera, false);
    // At 0.9 the size is past the fade range, so the override keeps its own alpha of 0x80 instead
    // of being blended beforehand.
    EXPECT_EQ(Calls({ "SetMaterialOverriddenSpecular" }), std::vector<std::string>{ "SetMaterialOverriddenSpecular(" + Col(0x00FF0080u) + ")" });
    Inst(o)->ClearOverrides();
}

// Each row sets the fog state by hand and reads back four switches as one string of digits, in the
// order fog, height, distance, modulated.
TEST_F(RendererShapeDrawsTest, FogCases)
{
    GFXMaterial *pMat = NewMaterial();
    pMat->SetUseFog(true);
    Object *o = Shape(m.get());
    // The bottom of the box is at y = 0 and the object stands at the origin. A height fog level of
    // 0.5 therefore reaches into the shape, while a level of 0 only touches its lower edge.
    m->GetSubsetAt(0)->SetBoundingBox(Box(Vector3(-1, 0, -1), Vector3(1, 1, 1)));
    a.Opaque().Add(Entry(o, pMat));
    struct Row { const char *sName; bool bHeight, bDistance, bModulated; float fLevel; bool bFog; const char *sExpected; };
    // Modulated fog needs height and distance fog together: it stays 0 in the distance row and in
    // the row with the level above, although the flag is set in both. Distance fog applies
    // whatever the level is, which the height and distance row shows with level 0.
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
        // The character before the closing bracket is the argument, so EnableFog(1) adds a 1. Four
        // calls in order give a string such as 1110.
        for (const std::string &t : Calls({ "EnableFog", "EnableHeightFog", "EnableDistanceFog", "EnableModulatedFog" }))
            sGot += t[t.size() - 2];
        EXPECT_EQ(sGot, w.sExpected) << w.sName;
    }
}

// The shell pass needs all of its conditions at once: enough vertices, multitexturing, the device
// capability, and a material that asks for both the shell and depth writing. Each row after the
// second takes away one of them.
TEST_F(RendererShapeDrawsTest, ZShellOnSmallAndLargeBuffers)
{
    GFXMaterial *pMat = NewMaterial();
    ASSERT_TRUE(pMat->UseZShellForTransparency());
    ASSERT_TRUE(pMat->UseDepthWrite());
    MeshFixtures::MeshPtr g = MeshFixtures::NewMesh();
    // Just the vertex counts of the two subsets matter, 6 and 400, so the positions can all be the
    // same point.
    MeshFixtures::Fill(*g->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, std::vector<MeshFixtures::P3>(6, MeshFixtures::P3{ 0, 0, 0 }));
    MeshFixtures::Fill(*g->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, std::vector<MeshFixtures::P3>(400, MeshFixtures::P3{ 0, 0, 0 }));
    Object *o = Shape(g.get());
    // The field i picks the subset, which sets the vertex count. bPass tells whether the
    // depth-only draw is expected.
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
        // The queue is rebuilt for each row because the subset index is part of the entry.
        a.Transparent().RemoveAll(false);
        a.Transparent().Add(Entry(o, pMat, 0.5f, 1.0f, w.i));
        rec.Clear();
        a.DrawTransparent(pCamera);
        const std::vector<std::string> v = Calls({ "SetColorBufferAcces", "SetDepthBufferAcces", "EnableProjectors", "Draw" });
        std::vector<std::string> aExpected = { "SetColorBufferAcces(1, 1, 1, 1)", "SetDepthBufferAcces(1, 0)" };
        if (w.bPass)
            aExpected.insert(aExpected.end(), { "SetColorBufferAcces(0, 0, 0, 0)", "SetDepthBufferAcces(1, 1)", "EnableProjectors(0)",
                                                "Draw(0, 0, 1, 1, 0, 1)", "EnableProjectors(0)" });
        // The colour pass writes depth itself only if the material wants it and no shell has laid
        // it already. So the 6-vertex row ends with (1, 1), while the 400-vertex row and the row
        // without depth writing end with (1, 0).
        aExpected.insert(aExpected.end(), { "SetColorBufferAcces(1, 1, 1, 1)",
                                            (w.bDepthWrite && !w.bPass) ? "SetDepthBufferAcces(1, 1)" : "SetDepthBufferAcces(1, 0)",
                                            "Draw(0, 0, 15, 1, 0, 1)" });
        EXPECT_EQ(v, aExpected) << w.sName;
    }
}

// Draws an outlined entry from both queues under two driver values. The calls after the entry's
// own set-up are compared, which leaves the main draw, the switch to the outline material and the
// outline draw.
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
    // The outline material belongs to the renderer, so its address is read from there and the
    // expected text is built once.
    std::snprintf(sOutline, sizeof(sOutline), "SetMaterial(@%p)", static_cast<void *>(r->GetOutlineMaterial()));
    for (GFXDevice::Driver e : { GFXDevice::kDriverOpenGL, GFXDevice::Driver(2) })
    {
        DriverAccess::Set(Device(), e);
        // Under the second driver value the outline material and its cleared overrides are still
        // set. Just the draw call itself is left out.
        const bool bDrawn = e != GFXDevice::Driver(2);
        // Opaque: the outline material with its overrides cleared, then the wireframe draw
        a.Opaque().RemoveAll(false);
        a.Opaque().Add(Entry(o, pMat));
        rec.Clear();
        a.DrawOpaque(pCamera, false);
        std::vector<std::string> v = Calls(aNames);
        // Four of the calls belong to the entry's set-up: the material, shininess, opacity and
        // alpha reference. The size check keeps the iterator arithmetic below inside the list.
        ASSERT_GE(v.size(), 7u);
        std::vector<std::string> aTail(v.begin() + 4, v.end());   // after the entry's overrides
        std::vector<std::string> aExpected = { "Draw(0, 0, 15, 1, 2, 1)", sOutline, "SetMaterialOverriddenShininess(0, 0)" };
        if (bDrawn) aExpected.push_back("Draw(1, 1, 15, 1, 1, 4)");
        aExpected.push_back("SetMaterial(@(nil))");
        EXPECT_EQ(aTail, aExpected) << "driver " << int(e) << Journal::Listing(v);

        // Transparent: opacity and alpha reference cleared too, the outline at the entry's opacity
        a.Opaque().RemoveAll(false);
        a.Transparent().RemoveAll(false);
        // The instance's opacity of 1 times the fade of 0.5 gives the 0.5 expected in both the
        // main draw and the outline draw.
        a.Transparent().Add(Entry(o, pMat, 0.5f, 0.5f));
        rec.Clear();
        a.DrawTransparent(pCamera);
        v = Calls(aNames);
        ASSERT_GE(v.size(), 7u);
        aTail.assign(v.begin() + 4, v.end());
        // The opaque case does not clear opacity and alpha reference, so these two extra calls are
        // the difference between the queues.
        aExpected = { "Draw(0, 0, 15, 0.5, 2, 1)", sOutline, "SetMaterialOverriddenShininess(0, 0)", "SetMaterialOverriddenOpacity(0, 0)",
                      "SetMaterialOverriddenAlphaRef(0, 0)" };
        if (bDrawn) aExpected.push_back("Draw(1, 1, 15, 0.5, 1, 4)");
        aExpected.push_back("SetMaterial(@(nil))");
        EXPECT_EQ(aTail, aExpected) << "driver " << int(e) << Journal::Listing(v);
        a.Transparent().RemoveAll(false);
    }
}

// The submission has to come after the last occluder at the front of the queue and before the
// first plain shape. Each queue is turned into a short string, with D for a draw, Q for a
// submission and q for one with debug drawing.
TEST_F(RendererShapeDrawsTest, OcclusionSubmissionPlacement)
{
    GFXMaterial *pMat = NewMaterial();
    Object *pOccluder = Shape(m.get());
    Inst(pOccluder)->SetRenderOption(GFXMeshInstance::kRenderOptionDynamicOccluder, true);
    Object *pPlain = Shape(m.get());
    // A full draw hands this size to the occlusion manager, which the last check of the loop reads
    // back.
    s->SetPotentiallyOccludedObjectMaxSize(0.25f);
    // The submission shows as the write masks of the debug-draw flag, between the entries' draws
    struct Row { const char *sName; std::vector<Object *> aQueue; bool bFull; bool bDebug; std::string sExpected; };
    // In the mixed row the occluder is drawn, the submission follows, and then the two plain
    // shapes: DQDD. When a plain shape comes first the submission precedes all draws, even that of
    // the later occluder. With nothing queued, or with occluders alone, it still takes place at
    // the end.
    const Row aRows[] = {
        { "only occluders",  { pOccluder, pOccluder }, true,  false, "DDQ" },
        { "empty queue",     { },                      true,  false, "Q" },
        { "mixed",           { pOccluder, pPlain, pPlain }, true, false, "DQDD" },
        { "plain first",     { pPlain, pOccluder },    true,  false, "QDD" },
        { "debug draw",      { pOccluder, pPlain },    true,  true,  "DqD" },
        { "not full",        { pOccluder, pPlain },    false, false, "DD" },
    };
    // Batchable entries: the occluders' batch is drawn before the submission, the others batch after it
    Object *pOccluder2 = Shape(m.get());
    Inst(pOccluder2)->SetRenderOption(GFXMeshInstance::kRenderOptionDynamicOccluder, true);
    Object *pPlain2 = Shape(m.get());
    a.Opaque().RemoveAll(false);
    // All four entries share mesh and material and could form a single batch. Only the submission
    // point between the second and third splits them.
    for (Object *p : { pOccluder, pOccluder2, pPlain, pPlain2 }) a.Opaque().Add(Entry(p, pMat, 0.5f, 1.0f, 0, true));
    rec.Clear();
    a.DrawOpaque(pCamera, true);
    const std::vector<std::string> vb = Calls({ "Draw", "SetColorBufferAcces" });
    // One draw lies on each side of the point where colour writing goes off and on again, so two
    // occluders and two plain shapes cost two draws.
    EXPECT_EQ(vb, (std::vector<std::string>{ "SetColorBufferAcces(1, 1, 1, 1)", "Draw(0, 0, 15, 1, 0, 1)", "SetColorBufferAcces(0, 0, 0, 0)",
                                             "SetColorBufferAcces(1, 1, 1, 1)", "Draw(0, 0, 15, 1, 0, 1)" })) << Journal::Listing(vb);
    EXPECT_EQ(rec.Count("ResetMaterialOverrides"), 3u);             // two batch draws and the final reset

    for (const Row &w : aRows)
    {
        a.Opaque().RemoveAll(false);
        for (Object *p : w.aQueue) a.Opaque().Add(Entry(p, pMat));
        r->GetOcclusionManager()->EnableDebugDraw(w.bDebug);
        // Set back to 0 for each row, so that finding 0.25 afterwards proves that this draw passed
        // it on. The row that is not full must leave it at 0.
        r->GetOcclusionManager()->SetOccludeeMaxSize(0.0f);
        rec.Clear();
        a.DrawOpaque(pCamera, w.bFull);
        std::string sGot;
        const std::vector<std::string> v = Calls({ "Draw", "SetColorBufferAcces", "SetDepthBufferAcces" });
        // The first two calls are the write masks that open the queue, not part of a draw or
        // submission.
        for (size_t i = 2; i < v.size(); ++i)
        {
            if (v[i].rfind("Draw(", 0) == 0) sGot += 'D';
            else if (v[i] == "SetColorBufferAcces(0, 0, 0, 0)")
            {
                sGot += 'Q';
                // A submission is a group of four mask calls. The guard makes sure that the three
                // after this one exist before they are indexed.
                ASSERT_LT(i + 3, v.size());
                EXPECT_EQ(v[i + 1], "SetDepthBufferAcces(1, 0)") << w.sName;
                EXPECT_EQ(v[i + 2], "SetColorBufferAcces(1, 1, 1, 1)") << w.sName;
                EXPECT_EQ(v[i + 3], "SetDepthBufferAcces(1, 1)") << w.sName;
                // Skips the rest of the group; the loop's own increment passes the fourth call.
                i += 3;
            }
            else if (v[i] == "SetColorBufferAcces(1, 1, 1, 1)" && i + 1 < v.size() && v[i + 1] == "SetDepthBufferAcces(1, 1)" && w.bDebug)
            {
                sGot += 'q';
                // The debug form also takes up four mask calls, but leaves colour writing on, so
                // it is recognised by its first two.
                i += 3;
            }
        }
        EXPECT_EQ(sGot, w.sExpected) << w.sName << Journal::Listing(v);
        EXPECT_EQ(r->GetOcclusionManager()->GetOccludeeMaxSize(), w.bFull ? 0.25f : 0.0f) << w.sName;
    }
}

// Checks the conversion from screen size to segment count by value, then the calls made for a
// queue of curves, a device that refuses to begin, and an empty queue.
TEST_F(RendererShapeDrawsTest, CurveSegmentRounding)
{
    struct Row { float z; uint32_t n; };
    // The finite rows match 32 x z rounded to the nearest integer with halves going down: 0.046875
    // gives 1.5 and so 1, 0.047 gives 1.504 and so 2, 0.015625 gives 0.5 and so 0. Negative values
    // and NaN give 0. Infinity is capped at 0xFFFFFF00, the largest float below 2 to the power of
    // 32, which can still be converted.
    const Row aRows[] = { { 0.046875f, 1 }, { 0.047f, 2 }, { 0.0f, 0 }, { 0.015625f, 0 }, { 0.05f, 2 }, { 1.0f, 32 },
                          { -1.0f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 }, { std::numeric_limits<float>::infinity(), 0xFFFFFF00u } };
    for (const Row &w : aRows) EXPECT_EQ(RendererTestAccess::Segments(w.z), w.n) << w.z;

    // Each curve with its object's matrices, its segments and fade, between begin and end
    Object *o = Shape(m.get(), Vector3(1, 2, 3));
    GFXCurve *c = o->GetShapeAttributes()->AddCurve();
    ASSERT_NE(c, nullptr);
    // Both entries show the same curve, so the different segment counts and fades can come only
    // from the entries.
    a.Curves().Add(RenderInfo(o, c, 0.046875f, 0.5f));
    a.Curves().Add(RenderInfo(o, c, 0.047f, 1.0f));
    a.DrawCurves(pCamera);
    char s1[64], s2[64];
    std::snprintf(s1, sizeof(s1), "DrawCurve(@%p, 1, 0, 0.5)", static_cast<void *>(c));
    std::snprintf(s2, sizeof(s2), "DrawCurve(@%p, 2, 0, 1)", static_cast<void *>(c));
    // The model matrix is set for each entry, even when the object is the same as before.
    EXPECT_EQ(rec.Names(), (std::vector<std::string>{ "DrawCurveBegin", "SetModelMatrix", "DrawCurve", "SetModelMatrix", "DrawCurve", "DrawCurveEnd" }));
    const std::vector<std::string> v = Calls({ "DrawCurve" });
    ASSERT_EQ(v.size(), 2u);
    // Comparing from the first comma onward leaves the curve's address out and keeps the segments,
    // the offset and the fade.
    EXPECT_EQ(v[0].substr(v[0].find(',')), std::string(s1).substr(std::string(s1).find(',')));
    EXPECT_EQ(v[1].substr(v[1].find(',')), std::string(s2).substr(std::string(s2).find(',')));

    // Nothing when the device cannot begin
    rec.Clear();
    // The prepared answer of 0 makes the device report failure. DrawCurveEnd must then be absent
    // too, as nothing was begun.
    rec.oAnswers["DrawCurveBegin"] = { 0 };
    a.DrawCurves(pCamera);
    EXPECT_EQ(rec.Names(), std::vector<std::string>{ "DrawCurveBegin" });
    a.Curves().RemoveAll(false);
    rec.Clear();
    a.DrawCurves(pCamera);
    // An empty queue does not even ask the device to begin, so the failure answer left in place
    // above has no effect here.
    EXPECT_TRUE(rec.Names().empty());
}

// Compares the model matrix on the device with one built by the Matrix44 billboard functions from
// the same position, eye, axis and scale.
TEST_F(RendererShapeDrawsTest, BillboardsUnderAScaledParent)
{
    rec.bRecordOnly = false;                                        // the device keeps the matrices
    Object *pParent = Shape(m.get(), Vector3(0, 0, 0));
    pParent->GetTransform().SetScale(Vector3(2, 2, 2));
    Object *o = Shape(m.get(), Vector3(4, 0, 0));
    ObjectTestAccess::Parent(o, pParent);
    // The child's scale of (1, 3, 1) under the parent's 2 becomes (2, 6, 2) when it inherits and
    // stays (1, 3, 1) when it does not. The uneven y shows whether the axes are kept apart.
    o->GetTransform().SetScale(Vector3(1, 3, 1));
    pCamera->GetTransform().SetTranslation(Vector3(4, 0, 10), Transform::kGlobalSpace);
    // Global transforms are brought up to date before they are read. The position is then taken
    // from the transform instead of being assumed, since the object has been given a scaled
    // parent.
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
        // The same instance serves all rows, so options are switched off here before the row's own
        // are switched on.
        pInst->SetRenderOption(GFXMeshInstance::RenderOption(0x12), false);
        if (w.iOptions) pInst->SetRenderOption(GFXMeshInstance::RenderOption(w.iOptions), true);
        o->GetTransform().SetInheritsScale(w.bInherit);
        // Needed again in each row, because changing the inheritance flag changes the global
        // matrix that the last row compares.
        s->UpdateAllObjects();
        a.ModelMatrix(pCamera, o, pInst);
        Matrix44 mGot, mExpected, mInv;
        Device()->GetModelMatrix(&mGot);
        // Written out as numbers and not read from the transform, so a wrong combination of the
        // scales would be found.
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
        // A matrix times its inverse must be the identity. The tolerance is wider than for the
        // matrix itself, because inversion and multiplication both round.
        const Matrix44 mId = mGot * mInv;
        for (uint32_t i = 0; i < 4; ++i)
            for (uint32_t j = 0; j < 4; ++j) EXPECT_NEAR(mId.GetAt(i, j), i == j ? 1.0f : 0.0f, 1e-5f) << w.sName;
    }
    // TearDown releases the parent first, as it was created first, so the link is cut while both
    // objects exist.
    ObjectTestAccess::Parent(o, nullptr);
}

// The joint indices stored in a subset may not fit the skeleton the instance is posed with. The
// test makes such indices on purpose and expects the renderer to pass over the ones that cannot be
// used.
TEST_F(RendererShapeDrawsTest, SkinningMatrices)
{
    rec.bRecordOnly = false;
    // The pose has joints A and B; the subset names A, an unknown joint, B, and a joint of a larger skeleton
    GFXSkeleton *pPose = nullptr, *pLarge = nullptr;
    ASSERT_TRUE(GFXSkeleton::Create(&pPose));
    ASSERT_TRUE(GFXSkeleton::Create(&pLarge));
    // From here the references belong to these holders, so a failed assertion further down still
    // releases both skeletons.
    std::unique_ptr<RefCounter, MeshFixtures::Releaser> oPose(pPose), oLarge(pLarge);
    for (const char *p : { "A", "B" }) ASSERT_TRUE(pPose->AddEmptyJoint(String(p)));
    for (const char *p : { "A", "B", "C" }) ASSERT_TRUE(pLarge->AddEmptyJoint(String(p)));
    MeshFixtures::MeshPtr g = MeshFixtures::NewMesh();
    GFXMeshSubset *pSub = g->CreateSubset();
    MeshFixtures::Fill(*pSub, GFXVertexBuffer::kVertexFormatPNT, { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    // X is in neither skeleton and C only in the larger one, so the subset has one joint of each
    // unusable kind beside two good ones.
    for (const char *p : { "A", "X", "B", "C" }) pSub->AddInfluencingJoint(String(p));
    // The instance created below takes its joints from this pose, which is why its skinning data
    // has 2 and not 3.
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
        // 255 marks a joint that was not found in the skeleton. It has to be told apart from an
        // index that was found but lies past the pose.
        nNone += iIndex == 255;
        nPast += iIndex != 255 && iIndex >= 2;
        if (iIndex == 255 || iIndex >= 2) continue;
        char t[48];
        // The device is given the address of the matrix inside the skinning data, so the expected
        // text is built from that same address.
        std::snprintf(t, sizeof(t), "AddSkinMatrix(@%p)", static_cast<const void *>(&d->GetJointBlendingMatrixAt(iIndex)));
        aExpected.push_back(t);
    }
    // These counts make sure that the case is really present: without one index of each kind the
    // comparison below would prove less.
    ASSERT_EQ(nNone, 1u);
    ASSERT_EQ(nPast, 1u);
    EXPECT_EQ(rec.Texts(), aExpected) << "255 and out-of-pose joints add nothing";
    // The skinning data must not stay locked after its matrices have been handed over.
    EXPECT_EQ(d->GetLockMode(), GFXSkinningData::kLockModeNone);

    // Without joints, a skeleton or skinning data: only the list is emptied
    rec.Clear();
    a.Skinning(m.get(), Inst(Shape(m.get())), m->GetSubsetAt(0));
    EXPECT_EQ(rec.Texts(), std::vector<std::string>{ "RemoveAllSkinMatrices()" });
}

// One colour for a whole object, drawn with the renderer's own geometry material. The calls are
// checked first, then the values left on that material, which the next use overwrites.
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
    // Matrix, fog and material are set once for the object, while the sources and the draw are
    // repeated for each of the two subsets.
    EXPECT_EQ(Journal::Only(rec.Names(), { "SetModelMatrix", "EnableFog", "SetMaterial", "SetVertexSource", "SetColorSource", "Draw" }),
              (std::vector<std::string>{ "SetModelMatrix", "EnableFog", "SetMaterial", "SetVertexSource", "SetColorSource", "Draw",
                                         "SetVertexSource", "SetColorSource", "Draw" }));
    char sColors[48];
    std::snprintf(sColors, sizeof(sColors), "SetColorSource(@%p)", static_cast<void *>(pColors));
    // The same colour buffer is used for both subsets, so it needs an entry for each vertex of
    // each of them; here both have three.
    EXPECT_EQ(Calls({ "EnableFog", "SetColorSource", "Draw" }),
              (std::vector<std::string>{ "EnableFog(0)", sColors, "Draw(1, 0, 15, 1, 2, 1)", sColors, "Draw(1, 0, 15, 1, 2, 1)" }));
    // The colour goes to the emissive value while diffuse and specular are black, so it shows
    // without any light. Its low byte, 0x80, also becomes the opacity.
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
    // With the colour as diffuse the two roles are exchanged, and the emissive value from the
    // previous call must be gone.
    EXPECT_EQ(pGeo->GetEmissive().GetR8G8B8A8(), 0x000000FFu);
    EXPECT_EQ(pGeo->GetDiffuse().GetR8G8B8A8(), 0x10203040u);
    EXPECT_EQ(Calls({ "SetColorSource" }), (std::vector<std::string>{ "SetColorSource(@(nil))", "SetColorSource(@(nil))" }));
    // The test held this buffer itself the whole time; it was only passed as an argument and never
    // set on the instance.
    pColors->Release();
}

// Per draw: 'b' a batch (overrides reset), 'e' an entry alone (its override table); between draws the entries' model matrices 'm'
static std::string DrawPattern( const std::vector<std::string> &aNames )
{
    std::string o;
    // Remembers which kind of set-up came last. An entry drawn alone writes its override table,
    // while a batch only resets the overrides, so the next Draw can be attributed. The reset at
    // the end of a queue changes the flag too, but no Draw follows it.
    bool bBatch = false;
    for (size_t i = 0; i < aNames.size(); ++i)
    {
        // For three merged entries the result is mmmmb: a matrix for each entry, the identity for
        // the batch, and the batch draw.
        if (aNames[i] == "SetModelMatrix") o += 'm';
        else if (aNames[i] == "ResetMaterialOverrides") bBatch = true;
        else if (aNames[i] == "SetMaterialOverriddenEmissive") bBatch = false;
        else if (aNames[i] == "Draw") o += bBatch ? 'b' : 'e';
    }
    return o;
}

// Runs several queues of entries that could be merged and reads the result as a pattern string.
// Each part changes one thing that may end a batch: the switch, the opacity, the material, the
// batchable flag, a projector, or the room in the buffer.
TEST_F(RendererShapeDrawsTest, BatchingSequences)
{
    rec.bRecordOnly = false;                                        // the batch reads the device's model matrices
    GFXMaterial *pMat = NewMaterial();
    Object *A = Shape(m.get(), Vector3(1, 0, 0)), *B = Shape(m.get(), Vector3(2, 0, 0)), *C = Shape(m.get(), Vector3(3, 0, 0));
    GFXVertexBuffer *pBatchVB = a.BatchVB(0);
    ASSERT_NE(pBatchVB, nullptr);
    char sBatchSource[48];
    std::snprintf(sBatchSource, sizeof(sBatchSource), "SetVertexSource(@%p)", static_cast<void *>(pBatchVB));

    // Opaque A, B, C: A and B merged, C added, one batch draw with the identity model matrix, then cleared
    for (Object *p : { A, B, C }) a.Opaque().Add(Entry(p, pMat, 0.5f, 1.0f, 0, true));
    a.DrawOpaque(pCamera, false);
    EXPECT_EQ(DrawPattern(rec.Names()), "mmmmb") << Journal::Listing(rec.Texts());
    // The batch draws from the renderer's own buffer, not from the mesh.
    EXPECT_EQ(Calls({ "SetVertexSource" }).front(), sBatchSource);
    Matrix44 mModel;
    // The vertices in a batch are already in world space, so the matrix left on the device must be
    // the identity. The two extra elements look for a translation in the last row and in the last
    // column.
    Device()->GetModelMatrix(&mModel);
    EXPECT_TRUE(mModel.IsIdentity33());
    EXPECT_EQ(mModel.GetAt(3, 0), 0.0f);
    EXPECT_EQ(mModel.GetAt(0, 3), 0.0f);
    // No batch may stay open after the queue, and the used buffer must be empty again for the next
    // one.
    EXPECT_EQ(a.CurrentBatchVB(), nullptr);
    EXPECT_FALSE(a.BatchOpen());
    EXPECT_EQ(pBatchVB->GetUsableVertexCount(), 0u);

    // Batching off: three draws
    r->SetUseBatching(false);
    rec.Clear();
    a.DrawOpaque(pCamera, false);
    // A matrix and a draw of its own for each entry, with no identity matrix in between.
    EXPECT_EQ(DrawPattern(rec.Names()), "mememe");
    r->SetUseBatching(true);

    // Transparent opacities 1, 1, 0.5: A merged, B ends the batch (the next opacity differs), C alone
    a.Opaque().RemoveAll(false);
    Inst(C)->SetOpacity(0.5f);
    for (Object *p : { A, B, C }) a.Transparent().Add(Entry(p, pMat, 0.5f, 1.0f, 0, true));
    rec.Clear();
    a.DrawTransparent(pCamera);
    // A and B give two matrices, the batch adds the identity and its draw, and C follows with its
    // own matrix and draw.
    EXPECT_EQ(DrawPattern(rec.Names()), "mmmbme") << Journal::Listing(rec.Texts());
    // The same opacities in the opaque draw do not break the batch
    a.Transparent().RemoveAll(false);
    for (Object *p : { A, B, C }) a.Opaque().Add(Entry(p, pMat, 0.5f, 1.0f, 0, true));
    rec.Clear();
    a.DrawOpaque(pCamera, false);
    // The opaque queue merges all three although C is at 0.5, so opacity is not a condition there.
    EXPECT_EQ(DrawPattern(rec.Names()), "mmmmb");
    Inst(C)->SetOpacity(1.0f);

    // A different material, or a non-batchable next entry, ends the run
    GFXMaterial *pOther = NewMaterial();
    a.Opaque().RemoveAll(false);
    a.Opaque().Add(Entry(A, pMat, 0.5f, 1.0f, 0, true));
    a.Opaque().Add(Entry(B, pMat, 0.5f, 1.0f, 0, true));
    a.Opaque().Add(Entry(C, pOther, 0.5f, 1.0f, 0, true));
    rec.Clear();
    a.DrawOpaque(pCamera, false);
    EXPECT_EQ(DrawPattern(rec.Names()), "mmmbme");
    // The entry is replaced in place with the first material again, so the batchable flag is the
    // only difference left.
    a.Opaque()[2] = Entry(C, pMat, 0.5f, 1.0f, 0, false);
    rec.Clear();
    a.DrawOpaque(pCamera, false);
    EXPECT_EQ(DrawPattern(rec.Names()), "mmmbme");

    // B has a projector: it never continues a batch; the open batch takes it and is drawn with B's projectors
    Object *P = k.GetObjectFactory()->CreateObject(Object::kTypeProjector, 0);
    ASSERT_NE(P, nullptr);
    aOwned.push_back(P);
    // Large bounds around the origin, which contain every candidate box tried below.
    ObjectTestAccess::Bounds(P, Box(Vector3(-50.0f), Vector3(50.0f)));
    ObjectProjectorAttributes *pa = P->GetProjectorAttributes();
    pa->GetClipMask().SetBits(1);
    bool bHit = false;
    // Tries boxes 5 units away along several directions and gives B the first one that the
    // projector's frustum meets. The test then does not depend on which way a new projector faces.
    for (const Vector3 &v : { Vector3(0, 0, -5), Vector3(0, 0, 5), Vector3(5, 0, 0), Vector3(0, -5, 0), Vector3(0, 5, 0) })
    {
        const Box b(v - Vector3(1.0f), v + Vector3(1.0f));
        if (pa->GetFrustum().IntersectFast(b)) { ObjectTestAccess::Bounds(B, b); bHit = true; break; }
    }
    ASSERT_TRUE(bHit);
    // A and C are moved far outside the projector's bounds, so B alone is lit by it.
    ObjectTestAccess::Bounds(A, Box(Vector3(200.0f), Vector3(201.0f)));
    ObjectTestAccess::Bounds(C, Box(Vector3(300.0f), Vector3(301.0f)));
    a.Projectors().Add(P);
    a.ProjectorFades().Add(1.0f);
    a.Opaque().RemoveAll(false);
    for (Object *p : { A, B, C }) a.Opaque().Add(Entry(p, pMat, 0.5f, 1.0f, 0, true));
    rec.Clear();
    a.DrawOpaque(pCamera, false);
    // The same pattern as with a differing material: A and B share the batch and C is drawn alone.
    EXPECT_EQ(DrawPattern(rec.Names()), "mmmbme") << Journal::Listing(rec.Texts());
    // The projector is enabled after B's matrix and before the identity matrix of the batch, so it
    // is in effect when the batch is drawn.
    EXPECT_TRUE(Journal::InOrder(rec.Texts(), { "SetModelMatrix", "SetModelMatrix", "EnableProjectors(1)", "SetModelMatrix", "ResetMaterialOverrides", "Draw" }));
    a.Projectors().RemoveAll(false);
    a.ProjectorFades().RemoveAll(false);

    // A full batch: 32-vertex entries fill it at 32,512 vertices (1,016 entries), the rest make a second batch
    MeshFixtures::MeshPtr g = MeshFixtures::NewMesh();
    MeshFixtures::Fill(*g->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, std::vector<MeshFixtures::P3>(32, MeshFixtures::P3{ 0, 0, 0 }));
    // One object is enough, because the same entry can be queued many times.
    Object *D = Shape(g.get());
    a.Opaque().RemoveAll(false);
    // 1,016 entries x 32 vertices are 32,512. The remaining 84 entries, with 2,688 vertices, go
    // into the second batch.
    for (int i = 0; i < 1100; ++i) a.Opaque().Add(Entry(D, pMat, 0.5f, 1.0f, 0, true));
    rec.Clear();
    a.DrawOpaque(pCamera, false);
    const std::string sPattern = DrawPattern(rec.Names());
    EXPECT_EQ(std::count(sPattern.begin(), sPattern.end(), 'b'), 2) << sPattern.size();
    EXPECT_EQ(std::count(sPattern.begin(), sPattern.end(), 'e'), 0);
    // One matrix for each entry, and one identity matrix for each of the two batches.
    EXPECT_EQ(std::count(sPattern.begin(), sPattern.end(), 'm'), 1100 + 2);
    // Shows where the first batch ends: 1,016 entry matrices, then the identity and the draw.
    EXPECT_EQ(sPattern.substr(0, 1016 + 2), std::string(1016, 'm') + "mb");
}

// Unlike the tests above, this one adds the shapes to the scene and calls Renderer::Draw, so the
// renderer fills the queues itself.
TEST_F(RendererShapeDrawsTest, ThousandCubesDrawAsAHandfulOfBatches)
{
    // 1,000 small indexed cubes (8 vertices, 36 indices) with one unlit material, through the whole frame
    MeshFixtures::MeshPtr g = MeshFixtures::NewMesh();
    const std::vector<MeshFixtures::P3> aCorners = { { -0.1f, -0.1f, -0.1f }, { 0.1f, -0.1f, -0.1f }, { 0.1f, 0.1f, -0.1f }, { -0.1f, 0.1f, -0.1f },
                                                     { -0.1f, -0.1f, 0.1f }, { 0.1f, -0.1f, 0.1f }, { 0.1f, 0.1f, 0.1f }, { -0.1f, 0.1f, 0.1f } };
    const std::vector<uint32_t> aIndices = { 0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5 };
    GFXMeshSubset *pSub = g->CreateSubset();
    MeshFixtures::Fill(*pSub, GFXVertexBuffer::kVertexFormatPNT, aCorners, &aIndices);
    // The mesh is filled by hand, so its bounds are computed here, before the objects that use it
    // enter the scene.
    pSub->ComputeBoundingBox();
    GFXMaterial *pMat = NewMaterial();
    // A lit material would bring lights into the entries; the counts below are meant for the unlit
    // case.
    ASSERT_FALSE(pMat->IsDynLightingReceiver());
    for (int i = 0; i < 1000; ++i)
    {
        Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->GetShapeAttributes()->CreateMeshInstance(g.get()));
        p->GetShapeAttributes()->GetMeshInstance()->SetMaterial(0, pMat);
        p->SetVisible(true);
        // A 10 x 10 x 10 grid in front of the camera. For i = 237 the cube is at x = 7 - 4.5 =
        // 2.5, y = 3 - 4.5 = -1.5 and z = -22.
        p->GetTransform().SetTranslation(Vector3(float(i % 10) - 4.5f, float((i / 10) % 10) - 4.5f, -20.0f - float(i / 100)), Transform::kGlobalSpace);
        ASSERT_TRUE(s->AddObject(p));
        // The scene holds the object now. It is not put into aOwned, so TearDown does not release
        // it a second time.
        p->Release();
    }
    r->SetUseBatching(false);
    ASSERT_TRUE(r->Draw(s, true));
    // Without batching there is one draw for each cube, which also shows that none was culled.
    EXPECT_EQ(rec.Count("Draw"), 1000u);
    r->SetUseBatching(true);
    rec.Clear();
    ASSERT_TRUE(r->Draw(s, true));
    // 36 indices an entry: the room rule closes a batch at 904 entries (32,544 indices)
    EXPECT_EQ(rec.Count("Draw"), 2u);
    // Steady frames allocate nothing: the queues and the batch buffers keep their room
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    // The two frames above have already grown the queues and batch buffers, so the counters taken
    // after them are the level that three more frames must keep.
    for (int i = 0; i < 3; ++i) { rec.Clear(); ASSERT_TRUE(r->Draw(s, true)); }
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
    // These objects are not in aOwned, so TearDown would not destroy their mesh instances. It is
    // done here, while the mesh g still exists.
    SceneObjectIterator it(s);
    for (Object *p = it.GetFirstObject(Object::kTypeShape); p; p = it.GetNextObject()) p->GetShapeAttributes()->DestroyMeshInstance();
}
