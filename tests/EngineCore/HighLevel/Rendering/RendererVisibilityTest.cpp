/*
 * Runs the renderer's collection steps one by one, through access types that reach into the
 * engine's objects. Tests create objects, write their bounds by hand, and call DisplayLists, which
 * fills the lists of visible shapes, effects, lights and projectors and, in a full pass, the
 * shadow and occlusion lists of the shadow manager and the camera. Sort turns visible shapes into
 * opaque, transparent and curve queues, and Lighting and Projectors pick from the collected lists
 * what the device receives for one object or box. Many of these lists outlive a call, so loops
 * empty them between rounds, and bounds are written after parents are linked.
 */
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/MeshFixtures.h"
#include "support/RendererFixture.h"

#include <cmath>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {

// Writes bounds and fade straight into an object, so a test decides the exact box and sphere
// whatever the geometry is. Later steps that compute bounds can replace these values, so Bounds is
// called after the object is linked to its parent.
struct ObjectTestAccess
{
    static void Bounds( Object *p, const Box &b, const Sphere &s )  { p->oBoundingBox = b; p->oBoundingSphere = s; }
    static void Fade( Object *p, float f )                          { p->fClippingFadeOpacity = f; }
    static void Parent( Object *p, Object *q )                      { p->SetParent(q, true); }
};

struct ObjectAttributesTestAccess
{
    static void SomethingToDraw( ObjectSfxAttributes *a, bool b )  { a->bSomethingToDraw = b; }
};

// Gives tests the renderer's own lists by reference, not copies: adding to Lights or Shapes
// changes what the next step reads, and a list looked at after a step shows that step's result.
// The wrapper owns nothing, and r has to be set before the first call.
class RendererTestAccess
{
public:
    explicit RendererTestAccess( Renderer *r ) : r(r) { }
    // The trailing underscore keeps the method from hiding the type Scene, which its own parameter
    // needs. Frustum_ has it for the same reason.
    void Scene_( Scene *s )                                         { r->pScene = s; }
    Frustum &Frustum_( )                                            { return r->oFrustum; }
    // Entry i here belongs to entry i of LightObjects, so code that adds to one list or clears it
    // must do the same to the other. Projectors and ProjectorFades are paired in the same way.
    Array<GFXLight, 0> &Lights( )                                   { return r->aLights; }
    Array<Object *, 0> &LightObjects( )                             { return r->aLightObjects; }
    Array<Object *, 0> &Projectors( )                               { return r->aProjectorObjects; }
    Array<float, 0> &ProjectorFades( )                              { return r->aProjectorFades; }
    Array<Object *, 0> &Shapes( )                                   { return r->aVisibleShapes; }
    Array<Object *, 0> &Sfx( )                                      { return r->aVisibleSfx; }
    bool Lighting( Object *o, const GFXMeshSubset *s, uint16_t m )  { return r->SetupLighting(o, s, m); }
    bool Lighting( const Box &b )                                   { return r->SetupLighting(b); }
    bool Projectors( Object *o, uint16_t m )                        { return r->SetupProjectors(o, nullptr, m); }
    bool Projectors( const Box &b )                                 { return r->SetupProjectors(b); }
    bool DisplayLists( Object *c, bool bFull )                      { return r->SetupDisplayLists(c, bFull); }
    void Sort( Object *c )                                          { r->SortShapeObjects(c); }
    Array<RenderInfo, 0> &Opaque( )                                 { return r->aOpaqueShapes; }
    Array<RenderInfo, 0> &Curves( )                                 { return r->aCurves; }
    Array<RenderInfo, 0> &Transparent( )                            { return r->aTransparentShapes; }
    static bool Batchable( GFXMeshInstance *i, const GFXVertexBuffer *v, const GFXMaterial *m, float f ) { return Renderer::IsBatchable(i, 0, v, m, f); }
    // The camera's occlusion state: an object hidden past the threshold, the candidates of the pass
    static void Occlude( Object *c, Object *p )                     { c->GetCameraAttributes()->GetOcclusionData().oHiddenCounts.Add(p, 2u); }
    static CameraOcclusionData &Occlusion( Object *c )              { return c->GetCameraAttributes()->GetOcclusionData(); }
    // Empties what a full pass adds to the camera, so that it can't be mistaken for the result of
    // the next pass. The hidden counts stay, so objects marked with Occlude remain hidden through
    // several rounds.
    static void ClearCandidates( Object *c )                        { Occlusion(c).aCandidates.RemoveAll(false); Occlusion(c).bHasOccluders = false; }
    Renderer *r;
};

}} // namespace Corvane::EngineCore

// Adds a scene, already set on the renderer, and helpers that build objects for it. Objects that
// were not handed to the scene are held in aOwned and released in TearDown before the base fixture
// is taken down.
class RendererVisibilityTest : public RendererFixture
{
protected:
    void SetUp( ) override
    {
        RendererFixture::SetUp();
        s = NewScene();
        ASSERT_NE(s, nullptr);
        a.r = r.get();
        a.Scene_(s);
        rec.bRecordOnly = false;                    // the device's light and projector lists are read
    }
    // Creates a visible object at v. With bInScene the creation reference is dropped as soon as
    // the scene has the object, so the returned pointer is good for as long as the scene keeps it.
    // Otherwise aOwned holds that reference until TearDown, and the test must not release it.
    Object *Make( uint32_t iType, const Vector3 &v, bool bInScene = false )
    {
        Object *p = k.GetObjectFactory()->CreateObject(iType, 0);
        EXPECT_NE(p, nullptr);
        p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        p->SetVisible(true);
        if (bInScene) { EXPECT_TRUE(s->AddObject(p)); p->Release(); } else aOwned.push_back(p);
        return p;
    }
    void TearDown( ) override
    {
        for (Object *p : aOwned) p->Release();
        RendererFixture::TearDown();
    }
    // A light object and its collected GFXLight
    Object *Light( uint16_t iType, const Vector3 &v, float fRange, uint32_t iColor, uint16_t iClip = 0xFFFF )
    {
        Object *p = Make(Object::kTypeLight, v);
        ObjectLightAttributes *la = p->GetLightAttributes();
        la->SetType(iType);
        la->GetClipMask().SetBits(iClip);
        GFXColor c; c.SetR8G8B8A8(iColor);
        la->SetColor(c);
        // Fills the paired lists by hand, so a test of Lighting does not need a collection pass
        // first. Lighting looks up masks and flags on the light object itself, which is why tests
        // may still change them through the returned pointer after this call.
        a.LightObjects().Add(p);
        // The light takes the inverse of its range, 0.5 for a range of 2. A range of 0 has no
        // inverse, so a plain division won't do here.
        a.Lights().Add(GFXLight(iType, 0, v, Math::InvIfNotNull(fRange), c));
        return p;
    }
    // Adds up the directional, point and flagged point lists at both indices, so a light is
    // counted whichever list it ends up in. The lists keep their entries between calls to
    // Lighting, so callers run RemoveAllLights first.
    uint32_t Added( )                                               // lights in the device's lists
    {
        uint32_t n = 0;
        for (uint32_t i = 0; i < 2; ++i) n += Device()->GetDirLights(i).GetCount() + Device()->GetPntLights(i).GetCount() + Device()->GetFlaggedPntLights(i).GetCount();
        return n;
    }
    Scene *s = nullptr;
    // Starts out empty because the renderer is available only after the base SetUp has run; SetUp
    // fills in the pointer.
    RendererTestAccess a{ nullptr };
    std::vector<Object *> aOwned;
};

// GetVector returns the vector passed in for both types: the position of a point light and the
// direction of a directional one.
TEST_F(RendererVisibilityTest, GFXLightFromValues)
{
    GFXColor c; c.SetR8G8B8A8(0x80FF40FFu);
    const GFXLight p(GFXLight::kTypePoint, 0x300, Vector3(1, 2, 3), 0.25f, c);
    EXPECT_EQ(p.iType, GFXLight::kTypePoint); EXPECT_EQ(p.iFlags, 0x300); EXPECT_EQ(p.GetVector(), Vector3(1, 2, 3));
    EXPECT_EQ(p.GetInvRange(), 0.25f); EXPECT_EQ(p.oColor.GetR8G8B8A8(), 0x80FF40FFu);
    const GFXLight d(GFXLight::kTypeDirectional, 0, Vector3(0, -1, 0), 0.0f, c);
    EXPECT_EQ(d.GetVector(), Vector3(0, -1, 0));
    // Default construction followed by assignment runs the assignment operator; writing GFXLight e
    // = p would test the copy constructor instead.
    GFXLight e; e = p;
    EXPECT_EQ(e.GetVector(), p.GetVector()); EXPECT_EQ(e.iFlags, p.iFlags);
}

// Each row offers one light to Lighting and expects it in the device's lists or not. Lighting
// returns true even when the light is refused, so the return value can't tell the rows apart and
// Added is what counts.
TEST_F(RendererVisibilityTest, LightsForAnObjectSubset)
{
    // A long thin object along X: sphere radius 5 at the origin, subset box [-5,5] x [-0.5,0.5] x [-0.5,0.5]
    Object *o = Make(Object::kTypeDummy, Vector3(0, 0, 0));
    ObjectTestAccess::Bounds(o, Box(Vector3(-5, -0.5f, -0.5f), Vector3(5, 0.5f, 0.5f)), Sphere(Vector3(0, 0, 0), 5.0f));
    GFXMeshSubset *pSubset = Memory::New<GFXMeshSubset>();
    ASSERT_NE(pSubset, nullptr);
    GFXMeshSubset &oSubset = *pSubset;
    oSubset.SetBoundingBox(Box(Vector3(-5, -0.5f, -0.5f), Vector3(5, 0.5f, 0.5f)));
    // With the light also placed under this parent, light and object become siblings, which is
    // what the group row needs.
    Object *pParent = Make(Object::kTypeDummy, Vector3(0, 0, 0));
    ObjectTestAccess::Parent(o, pParent);

    // The geometry rows test sphere and box separately. "Too far" is 9 from the centre, and 9 - 5
    // leaves 4, above its range of 3.9. "Beside thin object" at y 4.9 is inside the sphere of
    // radius 5 but 4.4 from the box, out of reach for 1.2, while "end of thin object" is 1.0 from
    // the box and passes. Range 0 reaches a box that contains the light, so x 4 passes and x 5.5
    // does not; a range of 2e6 is treated the same way and fails because y 3 is outside the box.
    struct Row { const char *sName; uint16_t iType; Vector3 v; float fRange; uint32_t iColor; uint16_t iClip; int iSetup; bool bAdded; };
    // iSetup: 0 none, 1 not objects, 2 parent only, 3 group only, 4 group only as the object's child, 5 parent only as the object's child
    const Row aRows[] = {
        { "near point",             1, Vector3(1, 0, 0),       2.0f,  0xFFFFFFFFu, 0xFFFF, 0, true  },
        { "black point",            1, Vector3(1, 0, 0),       2.0f,  0x000000FFu, 0xFFFF, 0, false },
        { "black directional",      2, Vector3(0, -1, 0),      0.0f,  0x000000FFu, 0xFFFF, 0, false },
        { "directional",            2, Vector3(0, -1, 0),      0.0f,  0x010000FFu, 0xFFFF, 0, true  },
        { "no clip bit",            1, Vector3(1, 0, 0),       2.0f,  0xFFFFFFFFu, 0x0002, 0, false },
        { "not objects",            1, Vector3(1, 0, 0),       2.0f,  0xFFFFFFFFu, 0xFFFF, 1, false },
        { "too far",                1, Vector3(9, 0, 0),       3.9f,  0xFFFFFFFFu, 0xFFFF, 0, false },
        { "end of thin object",     1, Vector3(5, 1.5f, 0),    1.2f,  0xFFFFFFFFu, 0xFFFF, 0, true  },
        { "beside thin object",     1, Vector3(0, 4.9f, 0),    1.2f,  0xFFFFFFFFu, 0xFFFF, 0, false },
        { "range 0 at centre",      1, Vector3(0, 0, 0),       0.0f,  0xFFFFFFFFu, 0xFFFF, 0, true  },
        { "range 0 inside box",     1, Vector3(4, 0, 0),       0.0f,  0xFFFFFFFFu, 0xFFFF, 0, true  },
        { "range 0 outside box",    1, Vector3(5.5f, 0, 0),    0.0f,  0xFFFFFFFFu, 0xFFFF, 0, false },
        { "huge range is 0",        1, Vector3(4.5f, 3, 0),    2e6f,  0xFFFFFFFFu, 0xFFFF, 0, false },
        { "parent only, other",     1, Vector3(1, 0, 0),       2.0f,  0xFFFFFFFFu, 0xFFFF, 2, false },
        { "parent only, child",     1, Vector3(1, 0, 0),       2.0f,  0xFFFFFFFFu, 0xFFFF, 5, true  },
        { "group only, sibling",    1, Vector3(1, 0, 0),       2.0f,  0xFFFFFFFFu, 0xFFFF, 3, true  },
        { "group only, own child",  1, Vector3(1, 0, 0),       2.0f,  0xFFFFFFFFu, 0xFFFF, 4, false },
    };
    // The remaining rows fail or pass on the light's own settings. Black is judged without alpha:
    // 0x000000FF is refused although its alpha is 255, and a red of 1 is enough to pass. The
    // object is lit with mask 0x0001, so a light with just 0x0002 shares no bit with it.
    for (const Row &w : aRows)
    {
        // The two paired lists are emptied together, and the device's lists as well, because Added
        // would otherwise count lights from earlier rows.
        a.Lights().RemoveAll(false); a.LightObjects().RemoveAll(false);
        Device()->RemoveAllLights();
        Object *l = Light(w.iType, w.v, w.fRange, w.iColor, w.iClip);
        ObjectLightAttributes *la = l->GetLightAttributes();
        if (w.iSetup == 1) la->AffectObjects(false);
        if (w.iSetup == 2) la->AffectParentOnly();
        if (w.iSetup == 3 || w.iSetup == 4) la->AffectGroupOnly();
        if (w.iSetup == 5) la->AffectParentOnly();
        if (w.iSetup == 3) ObjectTestAccess::Parent(l, pParent);
        // The links decide the last four rows. A parent-only light reaches the object it hangs
        // under (5) and not one it isn't linked to (2). A group-only light reaches a sibling under
        // the same parent (3) but not its own parent (4).
        if (w.iSetup == 4 || w.iSetup == 5) ObjectTestAccess::Parent(l, o);
        ObjectTestAccess::Bounds(o, Box(Vector3(-5, -0.5f, -0.5f), Vector3(5, 0.5f, 0.5f)), Sphere(Vector3(0, 0, 0), 5.0f));  // after the links
        EXPECT_TRUE(a.Lighting(o, &oSubset, 0x0001));
        EXPECT_EQ(Added(), w.bAdded ? 1u : 0u) << w.sName;
        // The light stays alive in aOwned until TearDown. Unlinking it keeps o and pParent from
        // carrying children of earlier rows into the next one.
        if (l->GetParent()) ObjectTestAccess::Parent(l, nullptr);
    }
    ObjectTestAccess::Parent(o, nullptr);
    Memory::Delete(pSubset);
}

// A bare box has no clip mask, parent or group to compare with, so a light is judged by its
// terrain flag, colour and distance.
TEST_F(RendererVisibilityTest, LightsForABoxIgnoreMasksAndGroups)
{
    const Box b(Vector3(0, 0, 0), Vector3(10, 1, 10));
    // The top face lies at y 1. A light at y 3 is exactly its range of 2 away and still counts, so
    // the limit itself is included; at y 3.5 the distance is 2.5 and the light is refused.
    struct Row { uint16_t iType; Vector3 v; float fRange; uint32_t iColor; bool bNotTerrain; bool bAdded; } aRows[] = {
        { 1, Vector3(5, 3, 5),     2.0f, 0xFFFFFFFFu, false, true  },   // touches the top face
        { 1, Vector3(5, 3.5f, 5),  2.0f, 0xFFFFFFFFu, false, false },
        { 1, Vector3(12, 2, 5),    2.0f, 0xFFFFFFFFu, false, false },   // corner distance sqrt(5) > 2
        { 1, Vector3(5, 1, 5),     0.0f, 0xFFFFFFFFu, false, true  },   // range 0 on the box
        { 1, Vector3(5, 3, 5),     2.0f, 0x000000FFu, false, false },
        { 1, Vector3(5, 3, 5),     2.0f, 0xFFFFFFFFu, true,  false },
        { 2, Vector3(0, -1, 0),    0.0f, 0xFFFFFFFFu, false, true  },
    };
    for (const Row &w : aRows)
    {
        a.Lights().RemoveAll(false); a.LightObjects().RemoveAll(false);
        Device()->RemoveAllLights();
        Object *l = Light(w.iType, w.v, w.fRange, w.iColor, 0x0000);        // no clip bit: ignored for boxes
        // Set on each row to show that the parent-only limit, which keeps a light off other
        // objects, does not stop it from reaching a box.
        l->GetLightAttributes()->AffectParentOnly();
        l->GetLightAttributes()->AffectTerrain(!w.bNotTerrain);
        EXPECT_TRUE(a.Lighting(b));
        EXPECT_EQ(Added(), w.bAdded ? 1u : 0u) << w.v.x << " " << w.v.y;
    }
}

// Of three lights in the scene one is collected. The sun is dynamic and active; the second is
// dynamic but was not switched on; the third is active but has a fade opacity of 0 with distance
// clipping on.
TEST_F(RendererVisibilityTest, DisplayListsFilterAndCollect)
{
    Object *c = AddCamera(s, true);
    c->GetTransform().SetTranslation(Vector3(0, 0, 10), Transform::kGlobalSpace);
    a.Frustum_() = Frustum();                                               // every plane empty: all inside
    Object *pSun = Make(Object::kTypeLight, Vector3(0, 100, 0), true);
    ObjectLightAttributes *sa = pSun->GetLightAttributes();
    sa->SetType(2); sa->SetDynamic(true); sa->SetActive(true); sa->ProjectDynamicShadows(true);
    GFXColor cs; cs.SetR8G8B8A8(0x808080FFu); sa->SetColor(cs);
    sa->SetUseStrongerAttenuation(true);
    Object *pOff = Make(Object::kTypeLight, Vector3(0, 0, 0), true);        // inactive
    pOff->GetLightAttributes()->SetDynamic(true);
    Object *pFaded = Make(Object::kTypeLight, Vector3(0, 0, 0), true);      // parent chain faded out
    pFaded->GetLightAttributes()->SetDynamic(true); pFaded->GetLightAttributes()->SetActive(true);
    pFaded->SetUseDistanceClipping(true); ObjectTestAccess::Fade(pFaded, 0.0f);

    // The collected light must be the same in both kinds of pass. A full pass additionally hands
    // the shadow light to the shadow manager and leaves one occlusion candidate on the camera.
    // Running the other kind first means its expected zeros are met without any earlier full pass
    // to clean up after.
    for (bool bFull : { false, true })
    {
        EXPECT_TRUE(a.DisplayLists(c, bFull));
        ASSERT_EQ(a.LightObjects().GetCount(), 1u) << bFull;
        EXPECT_EQ(a.LightObjects()[0], pSun);
        const GFXLight &l = a.Lights()[0];
        EXPECT_EQ(l.iType, GFXLight::kTypeDirectional);
        EXPECT_EQ(l.iFlags, 0x200);
        EXPECT_EQ(l.oColor.GetR8G8B8A8(), 0x808080FFu);
        EXPECT_EQ(r->GetShadowManager()->GetShadowLights().GetCount(), bFull ? 1u : 0u);   // only full passes hand over
        EXPECT_EQ(RendererTestAccess::Occlusion(c).aCandidates.GetCount(), bFull ? 1u : 0u);
        RendererTestAccess::ClearCandidates(c);
        r->GetShadowManager()->Reset();                                     // as the pass's shadow step does
    }
}

TEST_F(RendererVisibilityTest, ProjectorsNeedTheCapabilityAndScaleAlphaByFade)
{
    Object *o = Make(Object::kTypeDummy, Vector3(0, 0, 0));
    ObjectTestAccess::Bounds(o, Box(Vector3(-1.0f), Vector3(1.0f)), Sphere(Vector3(0.0f), 1.8f));
    Object *p = Make(Object::kTypeProjector, Vector3(0, 0, 0));
    ObjectTestAccess::Bounds(p, Box(Vector3(-2.0f), Vector3(2.0f)), Sphere(Vector3(0.0f), 3.5f));
    ObjectProjectorAttributes *pa = p->GetProjectorAttributes();
    GFXColor c; c.SetR8G8B8A8(0xFF8040FFu); pa->SetColor(c);
    pa->GetClipMask().SetBits(1);
    // The fade is matched to the projector by index and multiplies its alpha. 255 x 0.5 is 127.5,
    // and the fraction is cut off, which gives the 0x7F expected below.
    a.Projectors().Add(p); a.ProjectorFades().Add(0.5f);
    Device()->RemoveAllProjectors();
    // The projector keeps its default frustum, so the test asks that frustum for the answer
    // instead of assuming one. Projectors must agree with it, and the scaled colour is checked
    // only if there was a hit.
    const bool bHit = pa->GetFrustum().IntersectFast(o->GetBoundingBox());
    EXPECT_EQ(a.Projectors(o, 1), bHit);
    if (bHit)
    {
        ASSERT_EQ(Device()->GetProjectorCount(), 1u);
        EXPECT_EQ(Device()->GetProjectorAt(0).oColor.GetR8G8B8A8(), 0xFF80407Fu);   // alpha 255 x 0.5 = 127
    }
    Device()->RemoveAllProjectors();
    EXPECT_FALSE(a.Projectors(o, 2));                                           // no shared clip bit
    Object *pFar = Make(Object::kTypeDummy, Vector3(10, 0, 0));
    ObjectTestAccess::Bounds(pFar, Box(Vector3(9.0f), Vector3(11.0f)), Sphere(Vector3(10.0f), 1.8f));
    EXPECT_FALSE(a.Projectors(pFar, 1));                                        // boxes apart
    // The box passed next, -1..1, lies wholly within the projector's own -2..2, so the refusal
    // comes from the terrain flag and not from distance.
    pa->AffectTerrain(false);
    EXPECT_FALSE(a.Projectors(Box(Vector3(-1.0f), Vector3(1.0f))));
}

// Sort looks at each visible shape subset by subset, drops the ones with nothing to draw or out of
// view, and puts the rest in the opaque or the transparent queue. The cases cover that split, the
// order inside a queue and a position that can't be ordered.
TEST_F(RendererVisibilityTest, ShapeQueuesClassifyAndSort)
{
    Object *c = AddCamera(s, true);                                         // at the origin; the default frustum keeps y >= 0
    MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
    MeshFixtures::Fill(*m->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, { { -1, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    MeshFixtures::Fill(*m->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, { });          // no vertex: no entry
    MeshFixtures::Fill(*m->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, { { -1, -30, 0 }, { 1, -30, 0 }, { 0, -29, 0 } });  // outside
    m->GetSubsetAt(0)->SetBoundingBox(Box(Vector3(-1, 0, 0), Vector3(1, 1, 0)));
    // The box has to stay out of view for each shape. The highest shape stands at y 30, which
    // lifts this box to -30..-29, still below the frustum's limit of 0. A box around the vertices
    // at y -30 would be lifted to 0..1 and come into view.
    m->GetSubsetAt(2)->SetBoundingBox(Box(Vector3(-1, -60, 0), Vector3(1, -59, 0)));
    GFXMaterial *pMat = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
    ASSERT_NE(pMat, nullptr);
    pMat->SetPriority(127);
    struct Shape { float y; float fOpacity; bool bOccluder; bool bMaterial; };
    // Position and opacity are chosen so that priority and distance disagree. The opaque occluder
    // at y 30 is the farthest but must come first, the shape at y 5 precedes the one at y 10 by
    // distance, and the half-opaque occluder must leave the opaque queue altogether.
    const Shape aShapes[] = { { 10, 1.0f, false, true }, { 20, 0.5f, true, true }, { 30, 1.0f, true, true }, { 5, 1.0f, false, false } };
    std::vector<Object *> o;
    for (const Shape &d : aShapes)
    {
        Object *p = Make(Object::kTypeShape, Vector3(0, d.y, 0));
        ASSERT_TRUE(p->GetShapeAttributes()->CreateMeshInstance(m.get()));
        GFXMeshInstance *pInst = p->GetShapeAttributes()->GetMeshInstance();
        pInst->SetOpacity(d.fOpacity);
        pInst->SetRenderOption(GFXMeshInstance::kRenderOptionDynamicOccluder, d.bOccluder);
        if (d.bMaterial) pInst->SetMaterial(0, pMat);
        ObjectTestAccess::Bounds(p, Box(Vector3(-1, d.y, -1), Vector3(1, d.y + 1, 1)), Sphere(Vector3(0, d.y, 0), 1.5f));
        o.push_back(p);
        a.Shapes().Add(p);
    }
    a.Sort(c);
    // Opaque: the dynamic occluder first (383), then nearer first; the shape without material uses the default
    ASSERT_EQ(a.Opaque().GetCount(), 3u);
    // 383 is the material's 127 plus 256 for an opaque dynamic occluder. That bonus outweighs
    // distance, so the shape at y 30 is drawn before the one at y 5.
    EXPECT_EQ(a.Opaque()[0].pObject, o[2]); EXPECT_EQ(a.Opaque()[0].iPriority, 383);
    EXPECT_EQ(a.Opaque()[1].pObject, o[3]); EXPECT_EQ(a.Opaque()[1].pMaterial, r->GetDefaultMaterial());
    EXPECT_EQ(a.Opaque()[2].pObject, o[0]); EXPECT_EQ(a.Opaque()[2].iPriority, 127);
    // The stored distance is squared: the camera is at the origin and the sphere centre at y 10,
    // so 10 x 10 = 100. Comparing squares gives the same order without a square root.
    EXPECT_EQ(a.Opaque()[2].fDistance, 100.0f);
    EXPECT_EQ(a.Opaque()[2].iVertexFormat, GFXVertexBuffer::kVertexFormatPNT);
    // Transparent: the half-opaque occluder keeps the material priority alone
    ASSERT_EQ(a.Transparent().GetCount(), 1u);
    EXPECT_EQ(a.Transparent()[0].pObject, o[1]); EXPECT_EQ(a.Transparent()[0].iPriority, 127);
    // Subset 0 is the one left for each shape, because subset 1 has no vertices and subset 2 is
    // out of view.
    for (const RenderInfo &e : a.Opaque()) EXPECT_EQ(e.iSubset, 0u);

    // A NaN position sorts last in its priority and breaks nothing
    ObjectTestAccess::Bounds(o[3], Box(Vector3(-1, 5, -1), Vector3(1, 6, 1)), Sphere(Vector3(std::nanf(""), 5, 0), 1.5f));
    // Sort empties its queues before it fills them, so a second call on the same shapes gives 3
    // opaque entries again and not 6.
    a.Sort(c);
    ASSERT_EQ(a.Opaque().GetCount(), 3u);
    // NaN compares false with everything, so a bare less-than would give the sort an inconsistent
    // order. The shape that was second a moment ago must now stand behind the one at y 10.
    EXPECT_EQ(a.Opaque()[2].pObject, o[3]);
    // The objects live until TearDown, but the mesh pointer is local to this test, so the
    // instances have to let go of the mesh here.
    for (Object *p : o) p->GetShapeAttributes()->DestroyMeshInstance();
    pMat->Release();
}

// Each shape is checked against four lists: visible shapes, occlusion candidates, shadow casters
// and shadow receivers. A shape can be in one and not in another, and the table fixes which
// combinations are right.
TEST_F(RendererVisibilityTest, ShapesOcclusionShadowsAndPasses)
{
    Object *c = AddCamera(s, true);                                         // at the origin; the default frustum keeps y >= 0
    MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
    MeshFixtures::Fill(*m->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, { { -1, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    GFXMaterial *pMat = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
    ASSERT_NE(pMat, nullptr);
    pMat->SetDynLightingShadowCaster(true);
    pMat->SetDynLightingShadowReceiver(true);
    Object *pFadedParent = Make(Object::kTypeDummy, Vector3(0, 0, 0), true);
    pFadedParent->SetUseDistanceClipping(true);
    ObjectTestAccess::Fade(pFadedParent, 0.0f);

    struct Row { const char *sName; float y; uint32_t iOptions; bool bOccluded, bFadedParent; bool bVisible, bQuery, bOccluder, bCaster; };
    // An occluded shape is not drawn but is still queried, or it could not be found visible again.
    // A shape outside the frustum is neither drawn nor queried, yet it still casts, because its
    // shadow can fall into view. Option 0x20 removes an occluded shape from the casters and 0x40
    // one that is out of view. A faded parent takes its child out of every list. The dynamic
    // occluder is drawn and casts but is not queried itself.
    const Row aRows[] = {
        { "plain",                   10, 0x00, false, false, true,  true,  false, true  },
        { "occluded",                10, 0x00, true,  false, false, true,  false, true  },
        { "occluded, ignore 0x20",   10, 0x20, true,  false, false, true,  false, false },
        { "out of frustum",         -10, 0x00, false, false, false, false, false, true  },
        { "out, ignore 0x40",       -10, 0x40, false, false, false, false, false, false },
        { "child of faded parent",   10, 0x00, false, true,  false, false, false, false },
        { "dynamic occluder",        10, 0x01, false, false, true,  false, true,  true  },
    };
    std::vector<Object *> o;
    for (const Row &w : aRows)
    {
        Object *p = Make(Object::kTypeShape, Vector3(0, w.y, 0), true);
        ASSERT_TRUE(p->GetShapeAttributes()->CreateMeshInstance(m.get()));
        GFXMeshInstance *pInst = p->GetShapeAttributes()->GetMeshInstance();
        pInst->SetMaterial(0, pMat);
        pInst->SetRenderOption(GFXMeshInstance::RenderOption(w.iOptions), w.iOptions != 0);
        if (w.bFadedParent) ObjectTestAccess::Parent(p, pFadedParent);
        if (w.bOccluded) RendererTestAccess::Occlude(c, p);
        o.push_back(p);
    }
    // A second loop, so that the bounds are written after meshes, parents and scene membership are
    // in place and nothing above can overwrite them.
    for (size_t i = 0; i < o.size(); ++i)
        ObjectTestAccess::Bounds(o[i], Box(Vector3(-1, aRows[i].y, -1), Vector3(1, aRows[i].y + 1, 1)), Sphere(Vector3(0, aRows[i].y + 0.5f, 0), 1.5f));

    RendererShadowManager *pSh = r->GetShadowManager();
    // The full pass goes first and fills the shadow and occlusion lists. The reset at the start of
    // a round is therefore what lets the second round prove that a pass which is not full adds
    // nothing to them.
    for (bool bFull : { true, false })
    {
        pSh->Reset();
        RendererTestAccess::ClearCandidates(c);                             // a pass that is not full adds nothing
        EXPECT_TRUE(a.DisplayLists(c, bFull));
        for (size_t i = 0; i < o.size(); ++i)
        {
            const Row &w = aRows[i];
            EXPECT_EQ(a.Shapes().Contains(o[i]), w.bVisible) << w.sName << " full " << bFull;
            EXPECT_EQ(RendererTestAccess::Occlusion(c).aCandidates.Contains(o[i]), bFull && w.bQuery) << w.sName << " full " << bFull;
            EXPECT_EQ(pSh->GetShadowCasters().Contains(o[i]), bFull && w.bCaster) << w.sName << " full " << bFull;
            // Receivers follow visibility, since a shadow shows only on what is drawn. Casters
            // have a column of their own because shapes that are not drawn can still cast.
            EXPECT_EQ(pSh->GetShadowReceivers().Contains(o[i]), bFull && w.bVisible) << w.sName << " full " << bFull;
        }
        EXPECT_EQ(RendererTestAccess::Occlusion(c).bHasOccluders, bFull);   // the dynamic occluder in view
    }
    for (Object *p : o) p->GetShapeAttributes()->DestroyMeshInstance();
    pMat->Release();
}

namespace {
// Reaches the device's capabilities with a pointer to member. Writing &CapsAccess::oCaps is the
// form the language allows a derived class for a protected member, and the resulting pointer
// belongs to the base, so it works on a GFXDevice that is not a CapsAccess. The result is a
// reference to the live values: a test that changes one must put the old value back.
struct CapsAccess : GFXDevice
{
    static Caps &Of( GFXDevice *d )                                 { return d->*(&CapsAccess::oCaps); }
};
} // namespace

// The same projector is collected or left out depending on the device capability alone. The fade
// list must have the same length as the projector list in both cases, because entries are matched
// by index.
TEST_F(RendererVisibilityTest, ProjectorsAreCollectedOnlyWithTheCapability)
{
    Object *c = AddCamera(s, true);
    GFXTexture *pTex = static_cast<GFXTexture *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeTexture));
    ASSERT_NE(pTex, nullptr);
    Object *p = Make(Object::kTypeProjector, Vector3(0, 10, 0), true);
    ObjectProjectorAttributes *pa = p->GetProjectorAttributes();
    // The projector needs a map for this test, and the assertion on the map type below makes sure
    // the texture was accepted. Without it an empty list could have two causes.
    pa->SetMapAsTexture(pTex);
    GFXColor col; col.SetR8G8B8A8(0xFFFFFFFFu); pa->SetColor(col);
    ObjectTestAccess::Bounds(p, Box(Vector3(-1, 10, -1), Vector3(1, 11, 1)), Sphere(Vector3(0, 10.5f, 0), 1.5f));
    ASSERT_NE(pa->GetMapType(), 0);
    const bool bSaved = CapsAccess::Of(Device()).bProjectedTextures;
    for (bool bCaps : { false, true })
    {
        CapsAccess::Of(Device()).bProjectedTextures = bCaps;
        EXPECT_TRUE(a.DisplayLists(c, false));
        EXPECT_EQ(a.Projectors().GetCount(), bCaps ? 1u : 0u);
        EXPECT_EQ(a.ProjectorFades().GetCount(), a.Projectors().GetCount());
        if (bCaps) { EXPECT_EQ(a.ProjectorFades()[0], 1.0f); }
    }
    col.SetR8G8B8A8(0xFFFFFF00u); pa->SetColor(col);                         // alpha 0: not collected
    EXPECT_TRUE(a.DisplayLists(c, false));
    EXPECT_EQ(a.Projectors().GetCount(), 0u);
    CapsAccess::Of(Device()).bProjectedTextures = bSaved;
    // The projector belongs to the scene and outlives this test body, so its map is cleared before
    // the test gives up its own reference to the texture.
    pa->SetMapAsUnknown();
    pTex->Release();
}

// Calls the batching rule directly with one instance and varies the vertex buffer, fade and
// material flag. The first row passes, and each other row changes one thing that must be enough to
// refuse it.
TEST_F(RendererVisibilityTest, BatchableRule)
{
    MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
    MeshFixtures::Fill(*m->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, { { -1, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    Object *p = Make(Object::kTypeShape, Vector3(0, 0, 0));
    ASSERT_TRUE(p->GetShapeAttributes()->CreateMeshInstance(m.get()));
    GFXMeshInstance *pInst = p->GetShapeAttributes()->GetMeshInstance();
    GFXMaterial *pMat = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
    ASSERT_NE(pMat, nullptr);
    // 32 and 33 vertices lie on either side of the limit, so an off-by-one change in the rule
    // fails one of the first two rows. The positions don't matter here.
    std::vector<MeshFixtures::P3> a32(32, MeshFixtures::P3{ 0, 0, 0 }), a33(33, MeshFixtures::P3{ 0, 0, 0 });
    GFXVertexBuffer *v32 = MeshFixtures::MakeVB(GFXVertexBuffer::kVertexFormatPNT, a32);
    GFXVertexBuffer *v33 = MeshFixtures::MakeVB(GFXVertexBuffer::kVertexFormatPNT, a33);
    // A single vertex is well below the limit, so the format with two texture sets is the sole
    // reason for the refusal.
    GFXVertexBuffer *v8 = MeshFixtures::MakeVB(GFXVertexBuffer::kVertexFormatPNCTT, { { 0, 0, 0 } });
    ASSERT_TRUE(v32 && v33 && v8);
    struct Row { const char *sName; GFXVertexBuffer *pVB; float fFade; bool bDynLit; bool bBatchable; } aRows[] = {
        { "32 vertices",        v32, 1.0f,      false, true  },
        { "33 vertices",        v33, 1.0f,      false, false },
        { "two texture sets",   v8,  1.0f,      false, false },
        { "fade 0.999999",      v32, 0.999999f, false, false },     // the opaque test accepts it, this rule does not
        { "dynamic lighting",   v32, 1.0f,      true,  false },
    };
    for (const Row &w : aRows)
    {
        // The rows share one material, so the flag is written each time and no row inherits it
        // from the one before.
        pMat->SetDynLightingReceiver(w.bDynLit);
        EXPECT_EQ(RendererTestAccess::Batchable(pInst, w.pVB, pMat, w.fFade), w.bBatchable) << w.sName;
    }
    for (GFXVertexBuffer *v : { v32, v33, v8 }) v->Release();
    p->GetShapeAttributes()->DestroyMeshInstance();
    pMat->Release();
}

// Three passes go over the same four shapes. A reflection pass leaves out shapes that are not
// reflectable, a refraction pass those that are not refractable, and a normal pass takes all four.
// Being occludable does not affect whether a shape is drawn, only whether it is queried.
TEST_F(RendererVisibilityTest, PassFiltersAndCurves)
{
    Object *c = AddCamera(s, true);
    struct Row { const char *sName; bool bReflectable, bRefractable, bOccludable; } aRows[] = {
        { "all",                 true,  true,  true  },
        { "not reflectable",     false, true,  true  },
        { "not refractable",     true,  false, true  },
        { "not occludable",      true,  true,  false },
    };
    std::vector<Object *> o;
    for (const Row &w : aRows)
    {
        Object *p = Make(Object::kTypeShape, Vector3(0, 10, 0), true);
        p->SetReflectable(w.bReflectable); p->SetRefractable(w.bRefractable); p->SetOccludable(w.bOccludable);
        ASSERT_NE(p->GetShapeAttributes()->AddCurve(), nullptr);            // two curves, no mesh
        ASSERT_NE(p->GetShapeAttributes()->AddCurve(), nullptr);
        o.push_back(p);
    }
    // The bounds are written once all curves are added, so they are the last word on where the
    // shapes are.
    for (Object *p : o) ObjectTestAccess::Bounds(p, Box(Vector3(-1, 10, -1), Vector3(1, 11, 1)), Sphere(Vector3(0, 10.5f, 0), 1.5f));
    struct Pass { bool bReflection, bRefraction; std::vector<bool> aIn; } aPasses[] = {
        { false, false, { true, true, true, true } },
        { true,  false, { true, false, true, true } },
        { false, true,  { true, true, false, true } },
    };
    for (const Pass &q : aPasses)
    {
        r->SetReflectionPass(q.bReflection); r->SetRefractionPass(q.bRefraction);
        RendererTestAccess::ClearCandidates(c);
        EXPECT_TRUE(a.DisplayLists(c, true));
        // Counts the shapes the pass lets in. The normal pass admits 4 and so expects 8 curve
        // entries; the other two admit 3 and expect 6. The queues are read without a call to Sort,
        // so DisplayLists must do the queueing too.
        uint32_t nIn = 0;
        for (size_t i = 0; i < o.size(); ++i)
        {
            EXPECT_EQ(a.Shapes().Contains(o[i]), q.aIn[i]) << aRows[i].sName << " " << q.bReflection << q.bRefraction;
            if (q.aIn[i]) { EXPECT_EQ(RendererTestAccess::Occlusion(c).aCandidates.Contains(o[i]), aRows[i].bOccludable) << aRows[i].sName; }
            nIn += q.aIn[i];
        }
        // Shapes with curves only: curve entries, no shape entry
        EXPECT_EQ(a.Curves().GetCount(), 2 * nIn);
        EXPECT_EQ(a.Opaque().GetCount() + a.Transparent().GetCount(), 0u);
    }
    // Both settings stay on the renderer until changed, so they are switched off again after the
    // last pass.
    r->SetReflectionPass(false); r->SetRefractionPass(false);
}

// Only the grandparent is switched, while the parent, the shape and the light stay visible
// themselves, so the result must come from the whole chain. The third round turns it back on to
// show that being hidden leaves no lasting mark.
TEST_F(RendererVisibilityTest, InvisibleAncestorHidesShapesAndLights)
{
    Object *c = AddCamera(s, true);
    Object *pGrand = Make(Object::kTypeDummy, Vector3(0, 10, 0), true);
    Object *pParent = Make(Object::kTypeDummy, Vector3(0, 10, 0), true);
    ObjectTestAccess::Parent(pParent, pGrand);
    Object *pShape = Make(Object::kTypeShape, Vector3(0, 10, 0), true);
    ObjectTestAccess::Parent(pShape, pParent);
    ObjectTestAccess::Bounds(pShape, Box(Vector3(-1, 10, -1), Vector3(1, 11, 1)), Sphere(Vector3(0, 10.5f, 0), 1.5f));
    Object *pLight = Make(Object::kTypeLight, Vector3(0, 10, 0), true);
    ObjectTestAccess::Parent(pLight, pParent);
    ObjectLightAttributes *la = pLight->GetLightAttributes();
    la->SetType(GFXLight::kTypeDirectional); la->SetDynamic(true); la->SetActive(true);
    for (bool bVisible : { true, false, true })
    {
        pGrand->SetVisible(bVisible);
        EXPECT_TRUE(a.DisplayLists(c, false));
        EXPECT_EQ(a.Shapes().Contains(pShape), bVisible);
        EXPECT_EQ(a.LightObjects().Contains(pLight), bVisible);
    }
}

// Shapes of one triangle (subset box inside the default frustum), one object per call
class RendererQueueTest : public RendererVisibilityTest
{
protected:
    void SetUp( ) override
    {
        RendererVisibilityTest::SetUp();
        m = MeshFixtures::NewMesh();
        MeshFixtures::Fill(*m->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, { { -1, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
        m->GetSubsetAt(0)->SetBoundingBox(Box(Vector3(-1, 0, 0), Vector3(1, 1, 0)));
    }
    void TearDown( ) override
    {
        // aShapes only borrows its objects; their references are in aOwned and are released by the
        // base TearDown. The instances must therefore be destroyed before that call. A test that
        // destroys them itself clears aShapes so that this loop doesn't visit them again.
        for (Object *p : aShapes) p->GetShapeAttributes()->DestroyMeshInstance();
        RendererVisibilityTest::TearDown();
    }
    // Puts a shape straight into the visible list, so a test exercises Sort without DisplayLists.
    // The object stays at the origin and only its bounds move to y, which keeps the subset box in
    // view while y sets the sort distance and the size on screen. The return value is the mesh
    // instance; its object is the last entry of aShapes. Without pMesh the fixture's one-triangle
    // mesh is used.
    GFXMeshInstance *Shape( float y, GFXMesh *pMesh = nullptr )
    {
        Object *p = Make(Object::kTypeShape, Vector3(0, 0, 0));
        EXPECT_TRUE(p->GetShapeAttributes()->CreateMeshInstance(pMesh ? pMesh : m.get()));
        ObjectTestAccess::Bounds(p, Box(Vector3(-1, y, -1), Vector3(1, y + 1, 1)), Sphere(Vector3(0, y + 0.5f, 0), 1.5f));
        aShapes.push_back(p);
        a.Shapes().Add(p);
        return p->GetShapeAttributes()->GetMeshInstance();
    }
    // An entry stands for one subset of an object, so both have to match; with no index given it
    // looks for subset 0.
    bool Queued( const Array<RenderInfo, 0> &q, const Object *p, uint32_t i = 0 )
    {
        for (const RenderInfo &e : q) if (e.pObject == p && e.iSubset == i) return true;
        return false;
    }
    MeshFixtures::MeshPtr m;
    std::vector<Object *> aShapes;
};

TEST_F(RendererQueueTest, MaterialFirstOrderFollowsTheCapability)
{
    Object *c = AddCamera(s, true);
    GFXMaterial *m1 = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
    GFXMaterial *m2 = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
    ASSERT_TRUE(m1 && m2);
    // The creation serial orders the materials when material comes first, so the expectations
    // below rest on m1 being the older one.
    ASSERT_LT(m1->GetCreationSerial(), m2->GetCreationSerial());
    Shape(10)->SetMaterial(0, m2);                                          // nearer, with the later material
    Shape(20)->SetMaterial(0, m1);
    const bool bSaved = CapsAccess::Of(Device()).bMaterialFirstSort;
    // Without the capability distance decides and the shape at 10 leads. With it the material
    // decides, and the shape at 20 leads because m1 has the lower serial. The two shapes are set
    // up so that the rules give opposite orders.
    for (bool bMaterialFirst : { false, true })
    {
        CapsAccess::Of(Device()).bMaterialFirstSort = bMaterialFirst;
        a.Sort(c);
        ASSERT_EQ(a.Opaque().GetCount(), 2u);
        EXPECT_EQ(a.Opaque()[0].pObject, aShapes[bMaterialFirst ? 1 : 0]) << bMaterialFirst;
        EXPECT_EQ(a.Opaque()[0].pMaterial, bMaterialFirst ? m1 : m2);
    }
    CapsAccess::Of(Device()).bMaterialFirstSort = bSaved;
    m1->Release();
    m2->Release();
}

// An opacity override counts only if its factor is large enough, and a base texture override makes
// a subset transparent if the texture has an alpha channel. Each shape must be in exactly one of
// the two queues, so both are checked.
TEST_F(RendererQueueTest, OverriddenOpacityAndBaseTextureDecideTransparency)
{
    Object *c = AddCamera(s, true);
    GFXTexture *aTex[2] = { };
    const GFXTexture::Format aFormats[2] = { GFXTexture::kFormatR8G8B8A8, GFXTexture::kFormatR8G8B8 };
    // One pixel serves both formats. The one without alpha has no place for the last byte, so the
    // two textures differ in having an alpha channel and not in colour.
    const uint8_t aPixel[4] = { 255, 255, 255, 128 };
    for (int i = 0; i < 2; ++i)
    {
        aTex[i] = static_cast<GFXTexture *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeTexture));
        ASSERT_NE(aTex[i], nullptr);
        aTex[i]->CreateFromMemory(aFormats[i], GFXTexture::kUsageStatic, 0, 1, 1, 1, aPixel, 4, 1, 0);
        ASSERT_EQ(aTex[i]->HasAlphaChannel(), i == 0);
    }
    // The opacity rows bracket the limit for opaque: 0.999999 still counts as opaque and 0.99999
    // does not. With factor 0 the override has no effect, so even an opacity of 0.5 stays in the
    // opaque queue.
    struct Row { const char *sName; bool bOpacity; float fOpacity, fFactor; GFXTexture *pBase; bool bOpaque; };
    const Row aRows[] = {
        { "no override",                false, 1.0f,      0.0f,  nullptr,  true  },
        { "opacity 0.5",                true,  0.5f,      1.0f,  nullptr,  false },
        { "opacity 0.5, factor 0",      true,  0.5f,      0.0f,  nullptr,  true  },
        { "opacity 0.5, factor 1e-6",   true,  0.5f,      1e-6f, nullptr,  true  },  // the factor must be above 1e-6
        { "opacity 0.999999",           true,  0.999999f, 1.0f,  nullptr,  true  },
        { "opacity 0.99999",            true,  0.99999f,  1.0f,  nullptr,  false },
        { "base texture with alpha",    false, 1.0f,      0.0f,  aTex[0],  false },
        { "base texture without alpha", false, 1.0f,      0.0f,  aTex[1],  true  },
    };
    float y = 10.0f;
    for (const Row &w : aRows)
    {
        // Each shape gets its own y, which keeps the distances distinct; all rows then go through
        // a single Sort.
        GFXMeshInstance *pInst = Shape(y++);
        if (w.bOpacity) pInst->SetOverriddenOpacity(0, w.fOpacity, w.fFactor);
        if (w.pBase) pInst->SetOverriddenBaseMap(0, w.pBase);
    }
    a.Sort(c);
    for (size_t i = 0; i < std::size(aRows); ++i)
    {
        EXPECT_EQ(Queued(a.Opaque(), aShapes[i]), aRows[i].bOpaque) << aRows[i].sName;
        EXPECT_EQ(Queued(a.Transparent(), aShapes[i]), !aRows[i].bOpaque) << aRows[i].sName;
    }
    // The instances go first because the overrides refer to the textures released below, and the
    // list is emptied so TearDown doesn't destroy them a second time.
    for (Object *p : aShapes) p->GetShapeAttributes()->DestroyMeshInstance();
    aShapes.clear();
    for (GFXTexture *t : aTex) t->Release();
}

// A dynamic index buffer is refilled only for objects covering the screen, and a subset it leaves
// without an index is not queued.
TEST_F(RendererQueueTest, DynamicIndexBuffers)
{
    Object *c = AddCamera(s, true);
    MeshFixtures::MeshPtr d = MeshFixtures::NewMesh();
    const std::vector<uint32_t> aTri = { 0, 1, 2 };
    MeshFixtures::Fill(*d->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, { { -1, 1, 0 }, { 1, 1, 0 }, { 0, 2, 0 } }, &aTri);
    MeshFixtures::Fill(*d->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, { { -1, -30, 0 }, { 1, -30, 0 }, { 0, -29, 0 } }, &aTri);
    d->GetSubsetAt(0)->SetBoundingBox(Box(Vector3(-1, 1, 0), Vector3(1, 2, 0)));
    d->GetSubsetAt(1)->SetBoundingBox(Box(Vector3(-1, 0, -1), Vector3(1, 1, 1)));   // passes the subset test; its triangle does not
    // Zero usable indices alone don't keep a subset out of the queue. In the first row the buffers
    // are refilled: subset 0 keeps its triangle, 3 indices, and subset 1 loses its own because
    // that lies at y -30, so it is not queued. In the second row the buffers exist but were not
    // refilled, so both read 0 and both subsets are still queued.
    struct Row { const char *sName; float y; bool bDynamic; bool aQueued[2]; uint32_t aUsable[2]; };
    const Row aRows[] = {
        { "covers the screen",      1,  true,  { true, false }, { 3, 0 } },
        { "small on screen",        50, true,  { true, true  }, { 0, 0 } },   // not refilled
        { "no dynamic buffers",     1,  false, { true, true  }, { 0, 0 } },
    };
    for (const Row &w : aRows)
    {
        GFXMeshInstance *pInst = Shape(w.y, d.get());
        if (w.bDynamic) { ASSERT_TRUE(pInst->CreateRuntimeDynamicIB(0)); ASSERT_TRUE(pInst->CreateRuntimeDynamicIB(1)); }
    }
    a.Sort(c);
    // Here r is the row index and hides the fixture's renderer of the same name inside the loop.
    for (size_t r = 0; r < std::size(aRows); ++r)
    {
        const Row &w = aRows[r];
        GFXMeshInstance *pInst = aShapes[r]->GetShapeAttributes()->GetMeshInstance();
        for (uint32_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(Queued(a.Opaque(), aShapes[r], i), w.aQueued[i]) << w.sName << " subset " << i;
            // Read only for rows that created the buffers, since the last row has none to ask.
            if (w.bDynamic) { EXPECT_EQ(pInst->GetRuntimeDynamicIB(i)->GetUsableIndexCount(), w.aUsable[i]) << w.sName << " subset " << i; }
        }
    }
    // The mesh d is local to this test, so the shapes drop their instances before it ends.
    for (Object *p : aShapes) p->GetShapeAttributes()->DestroyMeshInstance();
    aShapes.clear();
}

// A corridor x 0..64, y and z 0..8 cut into eight leaves of 8 along X, marked in the pass's frustum;
// the camera stands in the first leaf.
class RendererSectorTest : public RendererVisibilityTest
{
protected:
    void SetUp( ) override
    {
        RendererVisibilityTest::SetUp();
        m = s->GetSectorManager();
        ASSERT_NE(m, nullptr);
        // An object as large as the corridor gives the sectors their extent. It is made invisible
        // so that it does not turn up in the lists the tests examine.
        Object *w = Make(Object::kTypeShape, Vector3(32, 4, 4), true);
        w->SetVisible(false);
        ObjectTestAccess::Bounds(w, Box(Vector3(0.0f), Vector3(64, 8, 8)), Sphere(Vector3(32, 4, 4), 33.0f));
        // Three levels of halving turn 64 into 32, 16 and then 8, which gives the eight leaves.
        // The minimum leaf size of 1 is far below 8, so the depth is what ends the splitting.
        m->SetMaxDepth(3);
        m->SetMinLeafSize(Vector3(1.0f));
        ASSERT_TRUE(m->Sectorize());
        m->SetPVSComputationArea(Box(Vector3(0.0f), Vector3(64, 8, 8)));
        ASSERT_TRUE(m->MarkSectorsInFrustum(a.Frustum_()));
        c = AddCamera(s, true);
        c->GetTransform().SetTranslation(Vector3(4, 4, 4), Transform::kGlobalSpace);
        // The tests below rely on exact leaf borders, so they are checked first: x 4 must be in
        // 0..8, x 20 in 16..24 and x 44 in 40..48. If the splitting changes, the failure appears
        // here and not as a puzzling visibility result.
        for (float x : { 4.0f, 20.0f, 44.0f })
        {
            const uint32_t i = Leaf(x);
            ASSERT_FALSE(m->DoSectorHasChildren(i)) << x;
            ASSERT_EQ(m->GetSectorBoundingBox(i).min.x, std::floor(x / 8) * 8) << x;
            ASSERT_EQ(m->GetSectorBoundingBox(i).max.x, std::floor(x / 8) * 8 + 8) << x;
        }
    }
    uint32_t Leaf( float x ) const                                  { return m->FindSector(Vector3(x, 4, 4)); }
    // The camera's leaf sees itself and the sectors given, nothing else
    void SeeOnly( std::initializer_list<uint32_t> aSeen )
    {
        const uint32_t iFrom = Leaf(4);
        // GetSectorAt returns a const sector, and the cast lets the test write its visibility set
        // in place. DisplayLists then reads these bits for a camera standing in that leaf.
        SceneSectorPVS &o = const_cast<SceneSector *>(m->GetSectorAt(iFrom))->oPVS;
        ASSERT_TRUE(o.Create(m->GetSectorsCount()));
        o.SetSectorVisible(iFrom, true);
        for (uint32_t i : aSeen) o.SetSectorVisible(i, true);
    }
    // An object with a box of half size h around (x, y, 4), in the sector holding that box
    Object *Placed( uint32_t iType, float x, float h, bool bInScene, float y = 4 )
    {
        Object *p = Make(iType, Vector3(x, y, 4), bInScene);
        ObjectTestAccess::Bounds(p, Box(Vector3(x - h, y - h, 4 - h), Vector3(x + h, y + h, 4 + h)), Sphere(Vector3(x, y, 4), h * 1.8f));
        // The bounds come before this call because the sector is chosen from them: a box within
        // one leaf gets that leaf, and one across a border gets the sector above.
        m->UpdateObject(p, nullptr);
        return p;
    }
    SceneSectorManager *m = nullptr;
    Object *c = nullptr;
};

TEST_F(RendererSectorTest, VisibilitySetAppliesToOccludableShapesOnly)
{
    SeeOnly({ Leaf(20) });
    // The last row has a box of 23..25, which crosses the border at x 24 and so belongs to the
    // parent sector. Part of it lies in the seen leaf 16..24, yet it is hidden, because the bit of
    // its own sector is what counts. The shape that is not occludable skips the test and stays
    // visible in a hidden leaf.
    struct Row { const char *sName; float x, h; bool bOccludable; bool bVisible; };
    const Row aRows[] = {
        { "occludable, seen leaf",         20, 1, true,  true  },
        { "occludable, hidden leaf",       44, 1, true,  false },
        { "not occludable, hidden leaf",   44, 1, false, true  },
        { "occludable, parent sector",     24, 1, true,  false },   // across two leaves: the parent's bit is clear
    };
    std::vector<Object *> o;
    for (const Row &w : aRows)
    {
        Object *p = Placed(Object::kTypeShape, w.x, w.h, true);
        p->SetOccludable(w.bOccludable);
        o.push_back(p);
    }
    // Makes sure the last row really landed above the leaves; in a leaf it would test the same
    // thing as the second row.
    ASSERT_TRUE(m->DoSectorHasChildren(o[3]->GetSector()));
    for (bool bFull : { true, false })
    {
        r->GetOcclusionManager()->CollectResults(nullptr);
        EXPECT_TRUE(a.DisplayLists(c, bFull));
        for (size_t i = 0; i < o.size(); ++i) EXPECT_EQ(a.Shapes().Contains(o[i]), aRows[i].bVisible) << aRows[i].sName << " full " << bFull;
    }
    // A camera outside the area of the visibility sets has no sector: every shape passes
    m->SetPVSComputationArea(Box(Vector3(40, 0, 0), Vector3(64, 8, 8)));
    // The camera is still at x 4, outside 40..64, so even the shapes hidden a moment ago must now
    // be listed.
    EXPECT_TRUE(a.DisplayLists(c, false));
    for (Object *p : o) EXPECT_TRUE(a.Shapes().Contains(p));
}

TEST_F(RendererSectorTest, SfxList)
{
    SeeOnly({ Leaf(20) });
    // An effect with nothing to draw is neither listed nor queried. An occluded one is not listed
    // but still queried, so it can come back. One that is not occludable is listed from a hidden
    // leaf without a query. The last row's box spans y -10..-8, below the frustum's limit of 0,
    // and is dropped from both lists.
    struct Row { const char *sName; float x, y; bool bOccludable, bDrawing, bOccluded; bool bVisible, bQuery; };
    const Row aRows[] = {
        { "drawing, seen leaf",            20,  4, true,  true,  false, true,  true  },
        { "nothing to draw",               20,  4, true,  false, false, false, false },
        { "hidden leaf",                   44,  4, true,  true,  false, false, false },
        { "hidden leaf, not occludable",   44,  4, false, true,  false, true,  false },
        { "occluded",                      20,  4, true,  true,  true,  false, true  },
        { "out of the frustum",            20, -9, true,  true,  false, false, false },
    };
    std::vector<Object *> o;
    for (const Row &w : aRows)
    {
        Object *p = Placed(Object::kTypeSfx, w.x, 1, true, w.y);
        p->SetOccludable(w.bOccludable);
        ObjectAttributesTestAccess::SomethingToDraw(p->GetSfxAttributes(), w.bDrawing);
        if (w.bOccluded) RendererTestAccess::Occlude(c, p);
        o.push_back(p);
    }
    // Visibility must be the same in both rounds; candidates may appear only in the full one.
    for (bool bFull : { false, true })
    {
        RendererTestAccess::ClearCandidates(c);
        EXPECT_TRUE(a.DisplayLists(c, bFull));
        for (size_t i = 0; i < o.size(); ++i)
        {
            EXPECT_EQ(a.Sfx().Contains(o[i]), aRows[i].bVisible) << aRows[i].sName << " full " << bFull;
            EXPECT_EQ(RendererTestAccess::Occlusion(c).aCandidates.Contains(o[i]), bFull && aRows[i].bQuery) << aRows[i].sName << " full " << bFull;
        }
    }
}

// The lights for an object: a point light whose sector neither holds nor lies in the object's is
// left out however near; a light or an object without a sector passes that test.
TEST_F(RendererSectorTest, LightsFollowSectorOverlap)
{
    // The box 19..21 fits in the leaf 16..24, so this object has a leaf as its sector. pLoose has
    // the same box but does not go through UpdateObject, which leaves it without a sector and
    // makes it the control for each row.
    Object *o = Placed(Object::kTypeDummy, 20, 1, false);
    Object *pLoose = Make(Object::kTypeDummy, Vector3(20, 4, 4));                  // no sector
    ObjectTestAccess::Bounds(pLoose, Box(Vector3(19, 3, 3), Vector3(21, 5, 5)), Sphere(Vector3(20, 4, 4), 1.8f));
    ASSERT_NE(o->GetSector(), SceneSectorManager::kNone);
    // The range of 6 used below covers each distance, so the sector test alone decides. The
    // neighbour at x 25 is 4 from the object's box yet is refused, since its box 24.5..25.5 lies
    // in the leaf 24..32. The same light without a sector is accepted.
    struct Row { const char *sName; float x, h; bool bSector; bool bAdded, bAddedLoose; };
    const Row aRows[] = {
        { "same leaf",              22,   1,  true,  true,  true },
        { "neighbour leaf",         25,   0.5f, true, false, true },
        { "parent sector",          24,   4,  true,  true,  true },   // box 20..28: the sector above both leaves
        { "light without sector",   25,   0.5f, false, true, true },
    };
    for (const Row &w : aRows)
    {
        a.Lights().RemoveAll(false);
        a.LightObjects().RemoveAll(false);
        Object *L = Light(GFXLight::kTypePoint, Vector3(w.x, 4, 4), 6.0f, 0xFFFFFFFFu);
        ObjectTestAccess::Bounds(L, Box(Vector3(w.x - w.h, 4 - w.h, 4 - w.h), Vector3(w.x + w.h, 4 + w.h, 4 + w.h)), Sphere(Vector3(w.x, 4, 4), w.h));
        // The sector is looked up from the bounds just written. Rows that skip this call leave the
        // light without one.
        if (w.bSector) m->UpdateObject(L, nullptr);
        Device()->RemoveAllLights();
        // The mask 0xFFFF overlaps the light's own, so the clip test can't be the reason for a
        // refusal. The object without a sector is then tried against the same light, with the
        // device's lists emptied in between.
        a.Lighting(o, nullptr, 0xFFFF);
        EXPECT_EQ(Added(), w.bAdded ? 1u : 0u) << w.sName;
        Device()->RemoveAllLights();
        a.Lighting(pLoose, nullptr, 0xFFFF);
        EXPECT_EQ(Added(), w.bAddedLoose ? 1u : 0u) << w.sName << " (object without sector)";
    }
    Device()->RemoveAllLights();
}
