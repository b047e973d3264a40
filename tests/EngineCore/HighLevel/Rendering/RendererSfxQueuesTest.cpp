// The renderer's particle and trail queues: which queue each running emitter and trail joins, the
// sort orders, the trail draw, the particle runs (soft, offscreen, composited) and the screen
// rectangle of a box.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Rendering/RenderInfo.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Sphere.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/LowLevel/Core/Vector4.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrail.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/GFXRenderTargetTestAccess.h"
#include "support/RendererFixture.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {

// Runs the renderer's private sfx sorting and drawing steps by hand, then checks the resulting
// queues and the calls journalled by a recording device. The access types open private state,
// while the fixture builds a scene with one camera, sfx objects of fixed bounds, and stepped
// emitters and trails. Sorting tests fill the visible list, run the sort and read the before-ocean
// and after-ocean queues. The direct drawing tests build a queue themselves and read the journal,
// which they clear between checks because recorded calls accumulate. The camera-pass test instead
// goes through the renderer's complete Draw.
struct ObjectTestAccess
{
    static void Bounds( Object *p, const Box &b, const Sphere &s )  { p->oBoundingBox = b; p->oBoundingSphere = s; }
    static void Fade( Object *p, float f )                          { p->fClippingFadeOpacity = f; }
};

// Forwards to the renderer's private members. The queue accessors return references, not copies,
// so a reference taken before another Sort shows the rebuilt contents afterwards.
class RendererTestAccess
{
public:
    explicit RendererTestAccess( Renderer *r ) : r(r) { }
    void SetScene( Scene *s )                                       { r->pScene = s; }
    Array<Object *, 0> &VisibleSfx( )                               { return r->aVisibleSfx; }
    void Sort( Object *c )                                          { r->SortSfxObjects(c); }
    Array<RenderInfo, 0> &ParticlesBefore( )                        { return r->aParticlesBeforeOcean; }
    Array<RenderInfo, 0> &ParticlesAfter( )                         { return r->aParticlesAfterOcean; }
    Array<RenderInfo, 0> &TrailsBefore( )                           { return r->aTrailsBeforeOcean; }
    Array<RenderInfo, 0> &TrailsAfter( )                            { return r->aTrailsAfterOcean; }
    bool Trails( const Array<RenderInfo, 0> &q, Object *c, bool b ) { return r->DrawTrailsRenderQueue(q, c, b); }
    // The last argument tells whether the pass is a full one. Soft particles get the depth copy
    // only when it is true, as the rows of ParticleRunsWithoutOffscreenTarget show.
    bool Particles( const Array<RenderInfo, 0> &q, Object *c, bool b ) { return r->DrawParticlesRenderQueue(q, c, b); }
    static Vector4 ScreenRect( const Box &b, const Matrix44 &m )    { return Renderer::ComputeScreenRectangle(b, m); }
    Renderer *r;
};

}} // namespace Corvane::EngineCore

namespace {

// Sets the device's driver byte (a protected member reached through a derived class)
struct DriverAccess : GFXDevice
{
    // The member pointer is named through the derived class, which satisfies the protected access
    // rule, yet its type belongs to GFXDevice. It can therefore be applied to a device that is not
    // a DriverAccess, with no cast.
    static void Set( GFXDevice &d, Driver e ) { d.*(&DriverAccess::eDriver) = e; }
};

// The journal, also keeping the rectangles handed to the offscreen composite
class Recorder : public GFXRecordingDevice
{
public:
    // Copies matrices and rectangles by value, because the journal holds only the texts of the
    // calls and the tests need the numbers. The base class still receives every call and decides
    // the answer, so recording here never changes what the renderer sees.
    bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
    {
        if (std::string(pName) == "DrawSfxApplyOffscreenSoftParticles" && iCount == 3)
            aRects.push_back(*static_cast<const Vector4 *>(pArgs[2].pValue));
        // Both pointers are checked before they are read, so a call with a null matrix adds to
        // neither list. The two lists thus stay the same length, and equal indices belong to the
        // same call.
        if (std::string(pName) == "SetModelMatrix" && iCount == 2 && pArgs[0].pValue && pArgs[1].pValue)
        {
            aModels.push_back(*static_cast<const Matrix44 *>(pArgs[0].pValue));
            aModelInverses.push_back(*static_cast<const Matrix44 *>(pArgs[1].pValue));
        }
        return GFXRecordingDevice::OnCall(pName, pArgs, iCount, iAnswer);
    }
    // These lists belong to this class and are emptied separately from the journal: a test that
    // counts entries after an earlier draw clears them itself, next to oRec.Clear().
    std::vector<Vector4> aRects;
    std::vector<Matrix44> aModels, aModelInverses;
};

// The arguments of a journal text "Name(a, b, c)"
std::vector<std::string> Args( const std::string &s )
{
    std::vector<std::string> v;
    size_t i = s.find('(') + 1;
    const size_t e = s.rfind(')');
    while (i < e)
    {
        size_t j = s.find(", ", i);
        if (j == std::string::npos || j > e) j = e;
        v.push_back(s.substr(i, j - i));
        i = j + 2;
    }
    return v;
}

// Builds the text the journal is expected to hold for a pointer. How %p prints a null pointer
// depends on the platform, so expectations for null arguments are built here too and not written
// out as literals.
std::string Address( const void *p )
{
    char a[32];
    std::snprintf(a, sizeof(a), "@%p", p);
    return a;
}

// Compares exactly, with no tolerance. That suits rectangles produced by the same arithmetic or by
// divisions that round to the literal, such as 1 / 5 against 0.2f. A NaN in either rectangle makes
// the result false.
bool SameRect( const Vector4 &a, const Vector4 &b ) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

class RendererSfxQueuesTest : public RendererFixture
{
protected:
    void SetUp( ) override
    {
        RendererFixture::SetUp();
        s = NewScene();
        ASSERT_NE(s, nullptr);
        c = AddCamera(s, true);
        ASSERT_NE(c, nullptr);
        // The access object is constructed with a null renderer and gets the real one here, after
        // the base SetUp. It must be set before SetScene, which writes through it.
        a.r = r.get();
        a.SetScene(s);
        oRec.bRecordOnly = true;
    }
    void TearDown( ) override
    {
        oRec.bRecordOnly = false;
        // Gives back the creation references that System and Trail kept, before the base class
        // takes the engine down.
        for (GFXParticleSystem *p : aSystems) p->Release();
        if (pTrail) pTrail->Release();
        RendererFixture::TearDown();
    }
    void PlaceCamera( const Vector3 &v )
    {
        c->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        c->GetTransform().Update();
    }
    // Makes an emitter description whose particles do not depend on timing: they are there from
    // the start, none are generated later, and their life of 1 second far outlasts the two steps
    // of 0.01 that Emitter runs. Priority, additivity and forced full resolution are parameters
    // because sorting and run splitting depend on them.
    GFXParticleSystem *System( uint8_t iPriority, bool bAdditive = false, bool bFullResolution = false )
    {
        GFXParticleSystem *p = nullptr;
        EXPECT_TRUE(GFXParticleSystem::Create(&p));
        p->SetPriority(iPriority);
        p->SetParticleMaxCount(4);
        p->SetParticleInitialyAlive(1.0f);
        p->SetParticleGenerationRate(0.0f);
        p->SetParticleLifeTime(1.0f);
        p->SetParticleGenerationInitialDelay(0.0f);
        p->SetSystemUseAutoStart(true);
        p->SetSystemUseSynchronousUpdate(true);
        p->SetParticleUseAdditiveBlending(bAdditive);
        p->SetSystemForceFullResolutionRendering(bFullResolution);
        aSystems.push_back(p);
        return p;
    }
    // An sfx object of the scene, its bounding sphere centred at v (radius 1, box of half size 1)
    Object *Sfx( const Vector3 &v )
    {
        Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeSfx, 0);
        EXPECT_NE(p, nullptr);
        EXPECT_TRUE(s->AddObject(p));
        // Drops the reference from the factory. The scene's own reference keeps the object alive,
        // so the pointer stays usable for the rest of the test.
        p->Release();
        p->SetVisible(true);
        p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        p->GetTransform().Update();
        // The bounds are written last, so nothing in the set-up above can replace them. For v =
        // (0, 3, -10) the box runs from (-1, 2, -11) to (1, 4, -9).
        ObjectTestAccess::Bounds(p, Box(v - Vector3(1.0f), v + Vector3(1.0f)), Sphere(v, 1.0f));
        return p;
    }
    // A running emitter of that system on the object (two frames: the lists, then the first step;
    // its particles are alive unless the system makes none)
    GFXParticleSystemInstance *Emitter( Object *p, GFXParticleSystem *pSystem )
    {
        GFXParticleSystemInstance *e = p->GetSfxAttributes()->CreateParticleEmitter(pSystem);
        EXPECT_NE(e, nullptr);
        e->RunOneFrame(0.01f, nullptr);
        e->RunOneFrame(0.01f, nullptr);
        return e;
    }
    // All trails of a test share one description, created on first use and released in TearDown.
    // Each of the three steps of 0.02 exceeds the segment step of 0.01, so segments appear, and a
    // life time of 100 keeps them through the 5 second timer jump. With bAlive false the trail is
    // never stepped and has nothing to draw.
    GFXPolygonTrailInstance *Trail( Object *p, bool bAlive )
    {
        if (pTrail == nullptr)
        {
            EXPECT_TRUE(GFXPolygonTrail::Create(&pTrail));
            pTrail->SetSegmentMaxCount(8);
            pTrail->SetSegmentGenerationStep(0.01f);
            pTrail->SetSegmentLifeTime(100.0f);
            pTrail->SetUseAutoStart(true);
        }
        GFXPolygonTrailInstance *t = p->GetSfxAttributes()->CreatePolygonTrail(pTrail);
        EXPECT_NE(t, nullptr);
        if (bAlive) for (int i = 0; i < 3; ++i) t->RunOneFrame(0.02f);
        return t;
    }
    // Replaces the visible list, so earlier contents cannot leak into the next sort. The parameter
    // is called a_ because the body needs the fixture's member a.
    void Collect( std::initializer_list<Object *> a_ )
    {
        a.VisibleSfx().RemoveAll(false);
        for (Object *p : a_) a.VisibleSfx().Add(p);
    }
    // The camera's matrices, as a camera pass computes them
    void ComputeCamera( ) { c->GetCameraAttributes()->ComputeMatrices(0.75f, 0); }
    // Keeps only the calls that mark the structure of a run, in journal order, so tests can use
    // fixed positions. With two entries in one full-resolution run, index 0 is the begin, 1 and 2
    // the draws and 3 the end.
    std::vector<std::string> Draws( )
    {
        return Journal::Only(oRec.Texts(), { "DrawParticlesBegin", "DrawParticles", "DrawParticlesEnd", "EnableRenderToTexture",
                                             "DisableRenderToTexture", "SetupViewport", "Clear", "DrawSfxBegin",
                                             "DrawSfxApplyOffscreenSoftParticles", "DrawSfxEnd" });
    }

    Scene *s = nullptr;
    Object *c = nullptr;
    RendererTestAccess a{ nullptr };
    Recorder oRec;
    std::vector<GFXParticleSystem *> aSystems;
    GFXPolygonTrail *pTrail = nullptr;
};

std::vector<Object *> Objects( const Array<RenderInfo, 0> &q )
{
    std::vector<Object *> v;
    for (const RenderInfo &e : q) v.push_back(e.pObject);
    return v;
}

} // namespace

TEST_F(RendererSfxQueuesTest, OceanSplit)
{
    Object *pBelow = Sfx(Vector3(0.0f, -2.0f, -10.0f));
    Object *pAbove = Sfx(Vector3(0.0f, 3.0f, -10.0f));
    for (Object *p : { pBelow, pAbove }) { Emitter(p, System(127)); Trail(p, true); }
    // Emitters and trails with nothing alive are left out of the queues, so this check and the
    // next ensure that a missing entry in the table below comes from the ocean split and not from
    // an idle effect.
    ASSERT_GT(pBelow->GetSfxAttributes()->GetParticleEmitterAt(0)->GetParticleAliveCount(), 0);
    ASSERT_GT(pBelow->GetSfxAttributes()->GetPolygonTrailAt(0)->GetSegmentAliveCount(), 0);
    Collect({ pBelow, pAbove });

    // The expected lists name only which objects belong in each queue; their order is worked out
    // later by Sorted. A split needs both an ocean and framebuffer refraction. Then objects on the
    // other side of the water from the camera go before the ocean, and those on its own side after
    // it. A camera exactly at the water height counts as below.
    struct Row { const char *sName; bool bOcean, bFramebuffer; float fCameraY; std::vector<Object *> aBefore, aAfter; };
    const std::vector<Row> aRows = {
        { "no ocean",                            false, true,  5.0f,  { },        { pAbove, pBelow } },
        { "ocean refracting its own map",        true,  false, 5.0f,  { },        { pAbove, pBelow } },
        { "camera above the water",              true,  true,  5.0f,  { pBelow }, { pAbove } },
        { "camera below the water",              true,  true,  -5.0f, { pAbove }, { pBelow } },
        { "camera on the water",                 true,  true,  0.0f,  { pAbove }, { pBelow } },
    };
    for (const Row &w : aRows)
    {
        SCOPED_TRACE(w.sName);
        // The ocean is created once and kept by the following rows, so only its refraction setting
        // and the camera height change between them.
        if (w.bOcean && !s->HasOcean()) { ASSERT_TRUE(s->CreateOcean(16, 1.0f, 4.0f)); }
        if (!w.bOcean && s->HasOcean()) s->DestroyOcean(false);
        // A height of 0 puts the surface between the two objects, whose centres are at y = -2 and
        // y = 3.
        s->SetOceanWavesMeanHeight(0.0f);
        s->SetOceanUseFramebufferForRefraction(w.bFramebuffer);
        PlaceCamera(Vector3(0.0f, w.fCameraY, 0.0f));
        a.Sort(c);
        // Same priority: the farther entry first
        auto Sorted = [&]( std::vector<Object *> v ) {
            std::sort(v.begin(), v.end(), [&]( Object *x, Object *y ) {
                const float dx = std::fabs(x->GetBoundingSphere().GetCenter().y - w.fCameraY);
                const float dy = std::fabs(y->GetBoundingSphere().GetCenter().y - w.fCameraY);
                return dx > dy;
            });
            return v;
        };
        EXPECT_EQ(Objects(a.ParticlesBefore()), Sorted(w.aBefore));
        EXPECT_EQ(Objects(a.ParticlesAfter()), Sorted(w.aAfter));
        EXPECT_EQ(a.TrailsBefore().GetCount(), w.aBefore.size());
        EXPECT_EQ(a.TrailsAfter().GetCount(), w.aAfter.size());
    }
}

TEST_F(RendererSfxQueuesTest, EntriesAndSortOrders)
{
    PlaceCamera(Vector3(0.0f, 0.0f, 0.0f));
    Object *pNear = Sfx(Vector3(0.0f, 0.0f, -2.0f));               // squared distance 4
    Object *pFar = Sfx(Vector3(0.0f, 0.0f, -3.0f));                // 9
    Object *pHigh = Sfx(Vector3(0.0f, 0.0f, -1.0f));               // 1, priority 200
    Object *pEmpty = Sfx(Vector3(0.0f, 0.0f, -5.0f));              // an emitter and a trail with nothing alive
    Object *pTwin = Sfx(Vector3(0.0f, 0.0f, -3.0f));               // equal keys to pFar except the object
    GFXParticleSystem *p127 = System(127);
    GFXParticleSystem *pNone = System(127);
    pNone->SetParticleInitialyAlive(0.0f);
    GFXParticleSystemInstance *eNear = Emitter(pNear, p127);
    GFXParticleSystemInstance *eFar = Emitter(pFar, p127);
    GFXParticleSystemInstance *eHigh = Emitter(pHigh, System(200));
    GFXParticleSystemInstance *eTwin = Emitter(pTwin, p127);
    EXPECT_EQ(Emitter(pEmpty, pNone)->GetParticleAliveCount(), 0);
    Trail(pEmpty, false);
    GFXPolygonTrailInstance *tNear = Trail(pNear, true), *tHigh = Trail(pHigh, true);
    ObjectTestAccess::Fade(pNear, 0.5f);
    pNear->SetUseDistanceClipping(true);
    // The visible list is deliberately in neither distance nor creation order: pTwin stands before
    // pFar although it was made later, so the tie check below cannot pass just by keeping the
    // input order.
    Collect({ pTwin, pNear, pEmpty, pFar, pHigh });
    a.Sort(c);

    const Array<RenderInfo, 0> &q = a.ParticlesAfter();
    // Five objects give four entries because pEmpty has no live particle. Priority 200 leads
    // although its distance is the smallest; the priority 127 entries follow by falling squared
    // distance: 9, 9, 4.
    ASSERT_EQ(q.GetCount(), 4u);
    EXPECT_EQ(q[0].pInstance, eHigh);
    EXPECT_EQ(q[0].iPriority, 200);
    EXPECT_EQ(q[0].fDistance, 1.0f);
    // Equal priority and distance: the object made first comes first
    EXPECT_EQ(q[1].pInstance, eFar);
    EXPECT_EQ(q[2].pInstance, eTwin);
    EXPECT_EQ(q[3].pInstance, eNear);
    EXPECT_EQ(q[3].fDistance, 4.0f);
    EXPECT_EQ(q[3].fFade, 0.5f);
    EXPECT_EQ(q[3].iFlags, 0);
    // Trails: priority 127 each, in the objects' creation order
    const Array<RenderInfo, 0> &t = a.TrailsAfter();
    ASSERT_EQ(t.GetCount(), 2u);
    EXPECT_EQ(t[0].pInstance, tNear);
    EXPECT_EQ(t[0].iPriority, 127);
    EXPECT_EQ(t[0].fFade, 0.5f);
    EXPECT_EQ(t[1].pInstance, tHigh);
    EXPECT_EQ(a.ParticlesBefore().GetCount() + a.TrailsBefore().GetCount(), 0u);

    // The display lists hand their sfx objects over: the queues are rebuilt, not appended to
    a.Sort(c);
    EXPECT_EQ(a.ParticlesAfter().GetCount(), 4u);
    // Without a camera the queues are still emptied, so entries from the previous sort do not
    // survive.
    a.Sort(nullptr);
    EXPECT_EQ(a.ParticlesAfter().GetCount(), 0u);
}

TEST_F(RendererSfxQueuesTest, TrailDraw)
{
    Object *p = Sfx(Vector3(0.0f, 0.0f, -4.0f));
    GFXPolygonTrailInstance *t0 = Trail(p, true), *t1 = Trail(p, true);
    Array<RenderInfo, 0> q;
    q.Add(RenderInfo(p, t0, 127, 1.0f));
    // For a trail the fourth value is the fade, not a distance: 0.25 comes back as the last
    // argument of DrawTrail. Particle entries take a distance fourth and the fade fifth.
    q.Add(RenderInfo(p, t1, 127, 0.25f));
    ASSERT_NE(k.GetMainTimer(), nullptr);
    // Moving the timer on by 5 makes the time since the last rendering clearly non-zero, so the
    // zero found after the draw can only come from the draw itself.
    k.GetMainTimer()->SetElapsed(k.GetMainTimer()->GetElapsed() + 5.0f);
    EXPECT_GE(t0->GetLastRenderingTimeDelta(), 5.0f);
    ASSERT_TRUE(a.Trails(q, c, true));
    EXPECT_EQ(t0->GetLastRenderingTimeDelta(), 0.0f);               // stamped as drawn now
    EXPECT_EQ(t1->GetLastRenderingTimeDelta(), 0.0f);
    const std::vector<std::string> v = Journal::Only(oRec.Texts(), { "SetColorBufferAcces", "SetDepthBufferAcces", "EnableFog",
        "SetMaterial", "RemoveAllLights", "RemoveAllProjectors", "DrawTrailBegin", "DrawTrail", "DrawTrailEnd" });
    EXPECT_EQ(v, (std::vector<std::string>{ "SetColorBufferAcces(1, 1, 1, 1)", "SetDepthBufferAcces(1, 0)", "EnableFog(0)",
        "SetMaterial(" + Address(nullptr) + ")", "RemoveAllLights()", "RemoveAllProjectors()", "DrawTrailBegin()",
        "DrawTrail(" + Address(t0) + ", 1)", "DrawTrail(" + Address(t1) + ", 0.25)", "DrawTrailEnd()" })) << Journal::Listing(v);
    // The model matrix and its inverse are the identity
    ASSERT_EQ(oRec.aModels.size(), 1u);
    EXPECT_TRUE(oRec.aModels[0].IsIdentity44());
    EXPECT_TRUE(oRec.aModelInverses[0].IsIdentity44());

    // A failing begin draws nothing; an empty queue sets nothing
    oRec.Clear();
    oRec.oAnswers["DrawTrailBegin"] = { 0 };
    ASSERT_TRUE(a.Trails(q, c, true));
    EXPECT_EQ(oRec.Count("DrawTrail"), 0u);
    EXPECT_EQ(oRec.Count("DrawTrailEnd"), 0u);
    oRec.Clear();
    ASSERT_TRUE(a.Trails(Array<RenderInfo, 0>(), c, true));
    EXPECT_TRUE(oRec.Texts().empty());
}

TEST_F(RendererSfxQueuesTest, ScreenRectangle)
{
    // A projection with w = -z, near 1 and far 100
    Matrix44 m;
    m.SetIdentity();
    // With these entries the clip w equals -z, so a corner is divided by its distance in front of
    // the eye. At z = -5 an x of 1 becomes 1 / 5 = 0.2.
    m.e[10] = -101.0f / 99.0f; m.e[14] = -200.0f / 99.0f; m.e[11] = -1.0f; m.e[15] = 0.0f;
    struct Row { const char *sName; Box b; Vector4 r; };
    // A corner nearer than the near plane is still projected while w is positive: z = -0.5 gives 1
    // / 0.5 = 2, left unclamped. When a corner has w zero or negative, or lies past the far plane,
    // the result is the whole screen from -1 to 1. At z = -200 the depth is about 1.01, just
    // outside.
    const Row aRows[] = {
        { "in front",                Box(Vector3(-1.0f, -1.0f, -10.0f), Vector3(1.0f, 1.0f, -5.0f)), Vector4(-0.2f, -0.2f, 0.2f, 0.2f) },
        { "off to the side",         Box(Vector3(2.0f, 0.0f, -4.0f), Vector3(4.0f, 1.0f, -4.0f)),    Vector4(0.5f, 0.0f, 1.0f, 0.25f) },
        { "across the near plane",   Box(Vector3(-1.0f, -1.0f, -5.0f), Vector3(1.0f, 1.0f, -0.5f)),  Vector4(-2.0f, -2.0f, 2.0f, 2.0f) },
        { "behind the camera",       Box(Vector3(-1.0f, -1.0f, -2.0f), Vector3(1.0f, 1.0f, 2.0f)),   Vector4(-1.0f, -1.0f, 1.0f, 1.0f) },
        { "corner on the eye plane", Box(Vector3(-1.0f, -1.0f, -2.0f), Vector3(1.0f, 1.0f, 0.0f)),   Vector4(-1.0f, -1.0f, 1.0f, 1.0f) },
        { "beyond the far plane",    Box(Vector3(-1.0f, -1.0f, -200.0f), Vector3(1.0f, 1.0f, -5.0f)), Vector4(-1.0f, -1.0f, 1.0f, 1.0f) },
    };
    for (const Row &w : aRows)
    {
        const Vector4 r = RendererTestAccess::ScreenRect(w.b, m);
        EXPECT_TRUE(SameRect(r, w.r)) << w.sName << ": " << r.x << ", " << r.y << ", " << r.z << ", " << r.w;
    }
}

TEST_F(RendererSfxQueuesTest, ParticleRunsWithoutOffscreenTarget)
{
    ComputeCamera();
    Object *p = Sfx(Vector3(0.0f, 0.0f, -4.0f));
    GFXParticleSystem *pPlain = System(127), *pAdditive = System(127, true, false);
    // The second system gets values that differ from those of the plain one, so each setting can
    // be recognised in the draw arguments. Columns 4 and rows 2 differ from each other as well,
    // which would reveal a swap.
    pAdditive->SetSystemUseFacingUpParticles(true);
    pAdditive->SetParticleRotationSpeed(0.5f);
    pAdditive->SetParticleSoftness(3.0f);
    pAdditive->SetParticleTextureSheetColumnCount(4);
    pAdditive->SetParticleTextureSheetRowCount(2);
    pAdditive->SetParticleTextureSheetFrequency(8.0f);
    pAdditive->SetParticleTextureSheetUseLifeTime(true);
    pAdditive->SetParticleAspectRatio(2.0f);
    GFXParticleSystemInstance *e0 = Emitter(p, pPlain), *e1 = Emitter(p, pAdditive);
    Array<RenderInfo, 0> q;
    q.Add(RenderInfo(p, e0, 127, 16.0f, 1.0f));
    q.Add(RenderInfo(p, e1, 127, 16.0f, 0.5f));

    GFXTexture *pDepth = static_cast<GFXTexture *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeTexture));
    ASSERT_NE(pDepth, nullptr);
    GFXRenderTargetTestAccess::DepthCopy(*pTarget, 0) = pDepth;     // the target's depth copy (it takes the reference)
    const float fNear = c->GetCameraAttributes()->GetClipMin(), fFar = c->GetCameraAttributes()->GetClipMax();
    char aBegin[160];

    struct Row { const char *sName; bool bSoft, bFull; bool bDepth; };
    // The depth copy is handed to DrawParticlesBegin only when soft particles are on and the pass
    // is full. Otherwise a null address is expected, though the target still has its copy.
    const Row aRows[] = {
        { "soft particles off",          false, true,  false },
        { "a pass that is not full",     true,  false, false },
        { "soft particles",              true,  true,  true  },
    };
    for (const Row &w : aRows)
    {
        SCOPED_TRACE(w.sName);
        r->SetUseSoftParticles(w.bSoft);
        r->SetUseLowResolutionParticles(true);                     // no offscreen target on the null back-end
        oRec.Clear();
        ASSERT_TRUE(a.Particles(q, c, w.bFull));
        // Nine significant digits identify a float uniquely, so the clip distances match the
        // journal text without loss.
        std::snprintf(aBegin, sizeof(aBegin), "DrawParticlesBegin(%s, %.9g, %.9g, 0)", Address(w.bDepth ? pDepth : nullptr).c_str(),
                      double(fNear), double(fFar));
        const std::vector<std::string> v = Draws();
        // One begin, two draws and one end. Any offscreen call would raise the count, so this also
        // shows that everything was drawn straight to the target, and that a change of additivity
        // alone does not split a full-resolution run.
        ASSERT_EQ(v.size(), 4u) << Journal::Listing(v);
        EXPECT_EQ(v[0], aBegin);
        EXPECT_EQ(v[3], "DrawParticlesEnd()");
        const std::vector<std::string> p0 = Args(v[1]), p1 = Args(v[2]);
        ASSERT_EQ(p0.size(), 16u);
        ASSERT_EQ(p1.size(), 16u);
        EXPECT_EQ(p0[0], Address(e0->GetParticleList()));
        EXPECT_EQ(p0[1], std::to_string(e0->GetParticleAliveCount()));
        // additive, object space, fade, facing up, rotations, velocity oriented, velocity scaled, softness,
        // sheet columns and rows, frequency, life time, aspect ratio
        EXPECT_EQ(std::vector<std::string>(p0.begin() + 3, p0.end()),
                  (std::vector<std::string>{ "0", "0", "1", "0", "0", "0", "0", "0.5", "1", "1", "1", "0", "1" }));
        EXPECT_EQ(std::vector<std::string>(p1.begin() + 3, p1.end()),
                  (std::vector<std::string>{ "1", "0", "0.5", "1", "1", "0", "0", "3", "4", "2", "8", "1", "2" }));
    }
    EXPECT_TRUE(Journal::InOrder(oRec.Names(), { "SetColorBufferAcces", "SetDepthBufferAcces", "EnableFog", "SetMaterial",
                                                 "RemoveAllLights", "RemoveAllProjectors", "DrawParticlesBegin" }));

    // Each drawn instance is stamped
    k.GetMainTimer()->SetElapsed(k.GetMainTimer()->GetElapsed() + 5.0f);
    ASSERT_TRUE(a.Particles(q, c, true));
    EXPECT_EQ(e0->GetLastRenderingTimeDelta(), 0.0f);
    EXPECT_EQ(e1->GetLastRenderingTimeDelta(), 0.0f);

    // Model matrices: the object's global matrix for a system in the object's space, else the identity
    p->GetTransform().SetTranslation(Vector3(1.0f, 2.0f, 3.0f), Transform::kGlobalSpace);
    p->GetTransform().Update();
    GFXParticleSystem *pLocal = System(127);
    pLocal->SetSystemUseObjectTransform(true);
    Array<RenderInfo, 0> q2;
    // The object-space system comes first and the plain one second, so the second recorded matrix
    // also shows that the object's matrix does not carry over to the next entry.
    q2.Add(RenderInfo(p, Emitter(p, pLocal), 127, 16.0f, 1.0f));
    q2.Add(RenderInfo(p, e0, 127, 16.0f, 1.0f));
    oRec.Clear();
    oRec.aModels.clear();
    oRec.aModelInverses.clear();
    ASSERT_TRUE(a.Particles(q2, c, true));
    ASSERT_EQ(oRec.aModels.size(), 2u);
    for (uint32_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ(oRec.aModels[0].e[i], p->GetTransform().GetGlobalMatrix().e[i]) << i;
        EXPECT_EQ(oRec.aModelInverses[0].e[i], p->GetTransform().GetGlobalMatrixInv().e[i]) << i;
    }
    EXPECT_FALSE(oRec.aModels[0].IsIdentity44());
    EXPECT_TRUE(oRec.aModels[1].IsIdentity44());
    EXPECT_TRUE(oRec.aModelInverses[1].IsIdentity44());
    EXPECT_EQ(Args(Journal::Only(oRec.Texts(), { "DrawParticles" })[0])[4], "1");

    // Rotations need the system's speed and the shared setting
    GFXParticleSystemInstance::SetRotationsEnabled(false);
    oRec.Clear();
    ASSERT_TRUE(a.Particles(q, c, true));
    // Index 2 of the draw calls is the additive system, the one with a rotation speed. Argument 7
    // is its rotation flag: the values start at 3 with additivity, then object space, fade and
    // facing up.
    EXPECT_EQ(Args(Draws()[2])[7], "0");
    // The setting is static and shared by all instances, so it is switched back on for whatever
    // runs next.
    GFXParticleSystemInstance::SetRotationsEnabled(true);

    // A failing begin draws nothing and leaves no source bound
    oRec.Clear();
    oRec.oAnswers["DrawParticlesBegin"] = { 0 };
    ASSERT_TRUE(a.Particles(q, c, true));
    EXPECT_EQ(oRec.Count("DrawParticles"), 0u);
    EXPECT_TRUE(Journal::InOrder(oRec.Texts(), { "DrawParticlesBegin", "SetVertexSource(" + Address(nullptr) + ")",
                                                 "SetColorSource(" + Address(nullptr) + ")" }));
}

TEST_F(RendererSfxQueuesTest, OffscreenRuns)
{
    ComputeCamera();
    const Matrix44 mViewProj = c->GetCameraAttributes()->GetViewProjMatrix();
    GFXParticleSystem *pLow = System(127), *pFull = System(127, false, true), *pAdd = System(127, true, false);
    std::vector<Object *> aObjects;
    for (int i = 0; i < 6; ++i) aObjects.push_back(Sfx(Vector3(float(i) - 2.0f, 0.0f, -8.0f - float(i))));
    // Starts a new emitter on object i and wraps it in an entry. Distance and priority are equal
    // throughout, and the entries go straight into the queue without a sort, so the order of the
    // Add calls is the drawing order.
    auto Entry = [&]( int i, GFXParticleSystem *pSystem ) { return RenderInfo(aObjects[size_t(i)], Emitter(aObjects[size_t(i)], pSystem), 127, 0.0f, 1.0f); };

    // The offscreen target: blur texture D and its object, with the capability on the OpenGL back-end
    GFXTexture *pQuarter = static_cast<GFXTexture *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeTexture));
    ASSERT_NE(pQuarter, nullptr);
    // The value 4242 is returned as the argument of EnableRenderToTexture below, which shows that
    // the object stored here is the one drawn into.
    GFXRenderTargetTestAccess::SetDownsampled(*pTarget, pQuarter, 4242);   // the target takes the reference
    GFXTexture *pDepth = static_cast<GFXTexture *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeTexture));
    GFXRenderTargetTestAccess::DepthCopy(*pTarget, 0) = pDepth;
    GFXDevice::Caps &oCaps = *const_cast<GFXDevice::Caps *>(Device()->GetCaps());
    oCaps.bFramebufferObjects = oCaps.bBlendFuncSeparate = true;
    // Changes only the driver value that the device reports, not the device. Together with the two
    // capabilities above it is what makes the renderer use the offscreen target.
    DriverAccess::Set(*Device(), GFXDevice::kDriverOpenGL);
    r->SetUseSoftParticles(true);
    r->SetUseLowResolutionParticles(true);
    auto Union = [&]( std::initializer_list<int> a_ ) {
        // Starts from an inverted rectangle, lower bounds huge and upper bounds hugely negative,
        // so the first box replaces all four bounds and a single index returns that box's own
        // rectangle.
        Vector4 u(999999.0f, 999999.0f, -999999.0f, -999999.0f);
        for (int i : a_)
        {
            const Vector4 v = RendererTestAccess::ScreenRect(aObjects[size_t(i)]->GetBoundingBox(), mViewProj);
            u.Set(std::min(u.x, v.x), std::min(u.y, v.y), std::max(u.z, v.z), std::max(u.w, v.w));
        }
        return u;
    };
    const std::string sTexture = Address(pQuarter);

    // Forcing full resolution: no, no, yes, no: three runs
    Array<RenderInfo, 0> q;
    // The full-resolution entry in the middle ends the first offscreen run. That run is composited
    // before the middle entry is drawn, and a second run starts after it, which keeps the queue's
    // order on screen.
    q.Add(Entry(0, pLow)); q.Add(Entry(1, pLow)); q.Add(Entry(2, pFull)); q.Add(Entry(3, pLow));
    ASSERT_TRUE(a.Particles(q, c, true));
    std::vector<std::string> v = Journal::Only(oRec.Texts(), { "DrawParticlesBegin", "DrawParticles", "DrawParticlesEnd",
        "EnableRenderToTexture", "DisableRenderToTexture", "SetupViewport", "Clear", "DrawSfxApplyOffscreenSoftParticles" });
    std::vector<std::string> aNames;
    for (const std::string &t : v) aNames.push_back(Journal::NameOf(t));
    EXPECT_EQ(aNames, (std::vector<std::string>{
        "EnableRenderToTexture", "SetupViewport", "Clear", "DrawParticlesBegin", "DrawParticles", "DrawParticles", "DrawParticlesEnd",
        "DisableRenderToTexture", "DrawSfxApplyOffscreenSoftParticles",
        "DrawParticlesBegin", "DrawParticles", "DrawParticlesEnd",
        "EnableRenderToTexture", "SetupViewport", "Clear", "DrawParticlesBegin", "DrawParticles", "DrawParticlesEnd",
        "DisableRenderToTexture", "DrawSfxApplyOffscreenSoftParticles" })) << Journal::Listing(v);
    EXPECT_EQ(v[0], "EnableRenderToTexture(4242)");
    EXPECT_EQ(v[1], "SetupViewport(1)");
    EXPECT_EQ(v[2], "Clear(1, 0, 0, 0, 255, 1, 1, 1, 1)");
    EXPECT_EQ(Args(v[3])[3], "1");                                  // offscreen
    EXPECT_EQ(Args(v[9])[3], "0");
    EXPECT_EQ(Args(v[8])[0], sTexture);
    EXPECT_EQ(Args(v[8])[1], "0");
    // Only the offscreen runs are composited, each with the union of the rectangles of its own
    // entries: objects 0 and 1 for the first run, object 3 for the second.
    ASSERT_EQ(oRec.aRects.size(), 2u);
    EXPECT_TRUE(SameRect(oRec.aRects[0], Union({ 0, 1 })));
    EXPECT_TRUE(SameRect(oRec.aRects[1], Union({ 3 })));
    // The composite keeps the view and projection matrices
    EXPECT_TRUE(Journal::InOrder(oRec.Names(), { "DrawSfxBegin", "DrawSfxApplyOffscreenSoftParticles", "DrawSfxEnd", "SetViewMatrix",
                                                 "SetProjMatrix" }));

    // Additivity changing between offscreen entries splits them too
    oRec.Clear();
    oRec.aRects.clear();
    q.RemoveAll(false);
    // The composite takes a single additive flag for the whole texture, so one run cannot mix both
    // kinds of blending.
    q.Add(Entry(4, pLow)); q.Add(Entry(5, pAdd));
    ASSERT_TRUE(a.Particles(q, c, true));
    EXPECT_EQ(oRec.Count("DrawParticlesBegin"), 2u);
    v = Journal::Only(oRec.Texts(), { "DrawSfxApplyOffscreenSoftParticles" });
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(Args(v[0])[1], "0");
    EXPECT_EQ(Args(v[1])[1], "1");

    // A later run that cannot begin: the rest is skipped, the texture switched off, nothing composited for it
    oRec.Clear();
    oRec.aRects.clear();
    q.RemoveAll(false);
    q.Add(Entry(0, pLow)); q.Add(Entry(1, pFull)); q.Add(Entry(2, pLow));
    // The answers are used in order: the first begin succeeds and the second fails. The opening
    // offscreen run is thus drawn and composited, while the full-resolution run and the entry
    // after it are not drawn.
    oRec.oAnswers["DrawParticlesBegin"] = { 1, 0 };
    ASSERT_TRUE(a.Particles(q, c, true));
    EXPECT_EQ(oRec.Count("DrawParticles"), 1u);
    EXPECT_EQ(oRec.Count("DrawSfxApplyOffscreenSoftParticles"), 1u);
    EXPECT_EQ(oRec.Count("EnableRenderToTexture"), oRec.Count("DisableRenderToTexture"));

    // A texture that cannot be drawn into: everything at full resolution, the frame never cleared
    oRec.Clear();
    oRec.oAnswers["EnableRenderToTexture"] = { 0 };
    ASSERT_TRUE(a.Particles(q, c, true));
    EXPECT_EQ(oRec.Count("Clear"), 0u);
    // With no offscreen target the entries no longer differ in where they are drawn, so the same
    // queue that needed separate runs now fits into one begin with three draws.
    EXPECT_EQ(oRec.Count("DrawParticlesBegin"), 1u);
    EXPECT_EQ(oRec.Count("DrawParticles"), 3u);
    EXPECT_EQ(oRec.Count("DrawSfxApplyOffscreenSoftParticles"), 0u);

    // Another back-end, or no capability: no offscreen target
    for (int iCase = 0; iCase < 2; ++iCase)
    {
        oRec.Clear();
        if (iCase == 0) DriverAccess::Set(*Device(), GFXDevice::kDriverDirect3D9);
        else { DriverAccess::Set(*Device(), GFXDevice::kDriverOpenGL); oCaps.bBlendFuncSeparate = false; }
        ASSERT_TRUE(a.Particles(q, c, true));
        EXPECT_EQ(oRec.Count("EnableRenderToTexture"), 0u) << iCase;
        EXPECT_EQ(oRec.Count("DrawParticlesBegin"), 1u) << iCase;
    }
    // Restores the null driver value before the fixture takes the device down.
    DriverAccess::Set(*Device(), GFXDevice::kDriverNULL);
}

TEST_F(RendererSfxQueuesTest, CameraPassDrawsTrailsThenParticlesAroundTheOcean)
{
    Object *p = Sfx(Vector3(0.0f, 0.0f, -10.0f));
    Emitter(p, System(127));
    Trail(p, true);
    p->RunOneFrame(0.01f, c);                                       // the frame's step: something to draw
    ASSERT_TRUE(p->GetSfxAttributes()->SomethingToActuallyDraw());
    // Here the renderer fills the visible list and sorts it itself, so this covers the whole path
    // from scene object to draw calls, with trails ahead of particles.
    ASSERT_TRUE(r->Draw(s, true));
    EXPECT_TRUE(Journal::InOrder(oRec.Names(), { "DrawTrailBegin", "DrawTrail", "DrawTrailEnd", "DrawParticlesBegin", "DrawParticles",
                                                 "DrawParticlesEnd" }));
}

TEST_F(RendererSfxQueuesTest, SteadyFramesAllocateNothing)
{
    for (int i = 0; i < 150; ++i)                                   // more than the queues hold at first
    {
        Object *p = Sfx(Vector3(float(i % 7), 0.0f, -10.0f - float(i)));
        // The cast wraps the priority at 256: object 51 gets 255 and object 52 gets 260 - 256 = 4.
        // Priorities therefore rise and fall along the list, and the sort has real reordering to
        // do.
        Emitter(p, System(uint8_t(i * 5)));
        Trail(p, true);
        a.VisibleSfx().Add(p);
    }
    a.Sort(c);                                                      // the first pass sizes the queues
    // Read only after the first sort, since growing the queues to 150 entries may allocate. The
    // ten sorts that follow must leave both figures unchanged, so they have to reuse that storage.
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    for (int i = 0; i < 10; ++i) a.Sort(c);
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
    // The visible list is filled once and never refilled, so full queues after the repeated sorts
    // also show that sorting neither consumes its input nor piles up entries.
    EXPECT_EQ(a.ParticlesAfter().GetCount(), 150u);
    EXPECT_EQ(a.TrailsAfter().GetCount(), 150u);
}
