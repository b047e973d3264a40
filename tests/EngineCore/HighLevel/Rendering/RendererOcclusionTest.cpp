// The occlusion manager against a stand-in query back-end: hidden counts across collections, the
// pending state, the submission's state and its single instanced call, and what stops a submission.

#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "support/RendererFixture.h"

#include <algorithm>
#include <map>
#include <set>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
// Writes the bounds straight into an object, so a test needs no mesh to give it a size. Box and
// sphere are independent here: a small box can carry a huge radius.
struct ObjectTestAccess
{
    static void Bounds( Object *p, const Box &b, const Sphere &s )  { p->oBoundingBox = b; p->oBoundingSphere = s; }
};
class RendererTestAccess
{
public:
    // Gives the renderer its scene and a fresh frustum and then runs only the gathering step, so a
    // test can look at the candidates before any submission uses them up.
    static void DisplayLists( Renderer *r, Scene *s, Object *c )   { r->pScene = s; r->oFrustum = Frustum(); r->SetupDisplayLists(c, true); }
};
}} // namespace Corvane::EngineCore

namespace {

// Never instantiated. Deriving from the device lets these functions name its protected members,
// and the resulting member pointers then work on any GFXDevice.
struct DeviceAccess : GFXDevice
{
    static Caps &CapsOf( GFXDevice *d )                             { return d->*(&DeviceAccess::oCaps); }
    static Driver &DriverOf( GFXDevice *d )                         { return d->*(&DeviceAccess::eDriver); }
};

// Query objects of a back-end: handles from 100 on, each answering its sample count once ready.
// Installed in the tables of the drivers that tests switch to; the previous entries come back.
class QueryBackEnd
{
public:
    // The four tables are copied before the body overwrites their entries, so the destructor can
    // put them back whole.
    QueryBackEnd( ) : oSavedGL(GFXDevice::oVariantsGL), oSavedDX9(GFXDevice::oVariantsDX9), oSavedDX11(GFXDevice::oVariantsDX11),
                      oSavedNULL(GFXDevice::oVariantsNULL)
    {
        // The entries are plain functions that cannot capture anything, so they find their object
        // through this static pointer. Only one back-end may therefore exist at a time.
        pActive = this;
        for (GFXDevice::Variants *v : { &GFXDevice::oVariantsGL, &GFXDevice::oVariantsDX9, &GFXDevice::oVariantsDX11, &GFXDevice::oVariantsNULL })
        {
            v->pCreateOcclusionQuery  = []( GFXDevice &, GFXHandle &h ) { return pActive->Create(h); };
            v->pDestroyOcclusionQuery = []( GFXDevice &, GFXHandle h )  { pActive->aDestroyed.push_back(h); };
            v->pCheckOcclusionQuery   = []( GFXDevice &, GFXHandle h, uint32_t &n ) { return pActive->Check(h, n); };
        }
    }
    ~QueryBackEnd( )
    {
        GFXDevice::oVariantsGL = oSavedGL;
        GFXDevice::oVariantsDX9 = oSavedDX9;
        GFXDevice::oVariantsDX11 = oSavedDX11;
        GFXDevice::oVariantsNULL = oSavedNULL;
        pActive = nullptr;
    }
    // A copy would restore the tables and clear the active pointer when it was destroyed, while
    // the first object was still in use.
    QueryBackEnd( const QueryBackEnd & ) = delete;
    QueryBackEnd &operator=( const QueryBackEnd & ) = delete;

    int                             iCreatesLeft = 1 << 30;        // creates answer false once it reaches 0
    // Counts up and never reuses a number, so a handle also tells in which order its query was
    // created.
    GFXHandle                       hNext       = 100;
    // A sample count of 0 means that nothing of the box was visible.
    std::map<GFXHandle, uint32_t>   oSamples;                       // missing: not ready
    // Both lists keep the order of the calls. The first includes queries that were asked but not
    // ready.
    std::vector<GFXHandle>          aChecked, aDestroyed;

private:
    bool Create( GFXHandle &h )
    {
        if (iCreatesLeft <= 0) return false;
        --iCreatesLeft;
        h = hNext++;
        return true;
    }
    bool Check( GFXHandle h, uint32_t &n )
    {
        aChecked.push_back(h);
        auto it = oSamples.find(h);
        // The caller's count is left untouched when the result is not ready.
        if (it == oSamples.end()) return false;
        n = it->second;
        return true;
    }
    GFXDevice::Variants oSavedGL, oSavedDX9, oSavedDX11, oSavedNULL;
    static inline QueryBackEnd *pActive = nullptr;
};

// The journal answers everything but the queries, which reach the stand-in back-end; it keeps the
// matrices and ids of each instanced submission.
class QueryJournal : public GFXRecordingDevice
{
public:
    bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
    {
        const std::string s(pName);
        const bool bPass = s == "CreateOcclusionQuery" || s == "CheckOcclusionQuery" || s == "DestroyOcclusionQuery";
        if (s == "SubmitInstancedOcclusionQueries")
        {
            const uint32_t n = uint32_t(pArgs[0].iValue);
            const Matrix44 *m = static_cast<const Matrix44 *>(pArgs[1].pValue);
            const GFXHandle *h = static_cast<const GFXHandle *>(pArgs[2].pValue);
            // Copied, because the arrays belong to the manager and the test looks at them after
            // the call.
            aMatrices.assign(m, m + n);
            aIds.assign(h, h + n);
        }
        // The previous setting is put back, whatever the test had chosen.
        const bool bRecordOnlySaved = bRecordOnly;
        if (bPass) bRecordOnly = false;
        const bool b = GFXRecordingDevice::OnCall(pName, pArgs, iCount, iAnswer);
        bRecordOnly = bRecordOnlySaved;
        return b;
    }
    // This and the ids hold the latest submission. A pass that submits nothing leaves the older
    // contents in place.
    std::vector<Matrix44>   aMatrices;
    std::vector<GFXHandle>  aIds;
};

} // namespace

// The tests play the driver's part. A pass submits queries, the test writes sample counts into
// q.oSamples under the submitted handles, and the next CollectResults turns them into the hidden
// counts that IsOccluded compares with the threshold. All of this state belongs to the camera and
// is read through Data.
class RendererOcclusionTest : public RendererFixture
{
protected:
    void SetUp( ) override
    {
        RendererFixture::SetUp();
        rec.Clear();
        GFXRecordingDevice::Attach(&j);                             // the fixture's journal steps aside
        // Must be set before the driver is switched below, because from then on the device would
        // choose OpenGL entries for calls that got through.
        j.bRecordOnly = true;
        s = NewScene();
        ASSERT_NE(s, nullptr);
        pCamera = AddCamera(s, true);
        ASSERT_NE(pCamera, nullptr);
        c = pCamera->GetCameraAttributes();
        o = r->GetOcclusionManager();
        ASSERT_NE(o, nullptr);
        DeviceAccess::CapsOf(Device()).bOcclusionQueries = true;
        DeviceAccess::DriverOf(Device()) = GFXDevice::kDriverOpenGL;
    }
    void TearDown( ) override
    {
        // Back to the null driver before anything runs on the device for real
        DeviceAccess::DriverOf(Device()) = GFXDevice::kDriverNULL;
        DeviceAccess::CapsOf(Device()).bOcclusionQueries = false;
        DeviceAccess::CapsOf(Device()).bShuffleOcclusionQueries = false;
        for (Object *p : aObjects) p->Release();
        // The base class gets its own journal back before it tears down, and j is no longer
        // attached when it is destroyed.
        GFXRecordingDevice::Attach(&rec);
        RendererFixture::TearDown();
    }
    // An object whose box has the given centre and half size
    Object *Make( const Vector3 &vCenter, float fHalf = 1.0f, float fRadius = -1.0f )
    {
        Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
        EXPECT_NE(p, nullptr);
        // A negative radius asks for the sphere around the cube, half the size times the square
        // root of 3: a half size of 1 gives about 1.732.
        ObjectTestAccess::Bounds(p, Box(vCenter - Vector3(fHalf), vCenter + Vector3(fHalf)), Sphere(vCenter, fRadius < 0.0f ? fHalf * 1.7320508f : fRadius));
        // The list owns the reference from the factory, and TearDown releases it.
        aObjects.push_back(p);
        return p;
    }
    // One pass of the camera: collect, gather (occluders first), submit
    void Pass( std::initializer_list<Object *> aQueries, bool bOccluder = true )
    {
        // Results come first, since queries and occluders are only accepted once nothing from the
        // last submission is pending.
        o->CollectResults(c);
        if (bOccluder) o->AddOccluder(c, nullptr);
        for (Object *p : aQueries) o->AddQuery(c, p);
        o->SetOccludeeMaxSize(9999.0f);
        o->SubmitQueries(c);
    }
    // 0 means that the object was not submitted. It cannot be mistaken for a handle, as those
    // start at 100.
    GFXHandle Query( Object *p )                                    { const GFXHandle *h = Data().oSubmitted.Get(p); return h ? *h : 0; }
    // An object without an entry reads as 0, the same as one that was just seen.
    uint32_t Hidden( Object *p )                                    { const uint32_t *n = Data().oHiddenCounts.Get(p); return n ? *n : 0u; }
    CameraOcclusionData &Data( )                                    { return c->GetOcclusionData(); }

    QueryJournal j;
    QueryBackEnd q;
    Scene *s = nullptr;
    Object *pCamera = nullptr;
    ObjectCameraAttributes *c = nullptr;
    RendererOcclusionManager *o = nullptr;
    std::vector<Object *> aObjects;
};

TEST_F(RendererOcclusionTest, ConstructionMakesTheQueryBoxAndMaterial)
{
    EXPECT_TRUE(o->IsEnabled());
    EXPECT_FALSE(o->IsDebugDrawEnabled());
    EXPECT_EQ(o->GetOcclusionThreshold(), 1u);
    EXPECT_EQ(o->GetOccludeeMaxSize(), 9999.0f);
    ASSERT_NE(o->GetBoxMesh(), nullptr);
    ASSERT_EQ(o->GetBoxMesh()->GetSubsetCount(), 1u);
    const GFXMeshSubset *b = o->GetBoxMesh()->GetSubsetAt(0);
    // The box has edges of length 1 around the origin, so scaling it by an object's size and
    // moving it to the object's centre gives that object's box.
    EXPECT_EQ(b->GetBoundingBox().min, Vector3(-0.5f));
    EXPECT_EQ(b->GetBoundingBox().max, Vector3(0.5f));
    GFXMaterial *m = o->GetQueryMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetEmissive().GetR8G8B8A8(), 0x203040FFu);
    EXPECT_EQ(m->GetAmbient().GetR8G8B8A8(), 0x000000FFu);
    EXPECT_TRUE(m->IsDoubleSided());
    // The boxes only test against the depth buffer. If they wrote to it, one box could hide the
    // next. Debug drawing turns writing on.
    EXPECT_FALSE(m->UseDepthWrite());
    o->EnableDebugDraw(true);
    EXPECT_TRUE(o->IsDebugDrawEnabled());
    EXPECT_TRUE(m->UseDepthWrite());
    o->EnableDebugDraw(false);
    EXPECT_FALSE(m->UseDepthWrite());
}

// Sample counts of consecutive collections for one object, and what IsOccluded answers after each
TEST_F(RendererOcclusionTest, HiddenCountsAcrossCollectionsAgainstTheThreshold)
{
    struct Row { const char *sName; uint32_t iThreshold; std::vector<uint32_t> aSamples; uint32_t iHidden; bool bOccluded; };
    // Each 0 adds one and any visible sample resets the count, so 0, 9, 0 ends at 1. The count
    // must be above the threshold, not equal to it: 3 hidden results at threshold 3 still draw the
    // object.
    const Row aRows[] = {
        { "hidden once",                1, { 0 },          1, false },
        { "hidden twice",               1, { 0, 0 },       2, true  },
        { "hidden three times",         1, { 0, 0, 0 },    3, true  },
        { "seen again",                 1, { 0, 0, 12 },   0, false },
        { "seen, then hidden",          1, { 0, 9, 0 },    1, false },
        { "threshold 0",                0, { 0 },          1, true  },
        { "threshold 3, hidden 3",      3, { 0, 0, 0 },    3, false },
        { "threshold 3, hidden 4",      3, { 0, 0, 0, 0 }, 4, true  },
    };
    for (const Row &w : aRows)
    {
        SCOPED_TRACE(w.sName);
        // Drops the camera's occlusion data, so no count or query carries over from the previous
        // row.
        c->OnObjectSceneChanged();
        o->SetOcclusionThreshold(w.iThreshold);
        Object *p = Make(Vector3(0, 0, -10));
        for (uint32_t n : w.aSamples)
        {
            // The collection inside the pass finds nothing, because the one below already emptied
            // the table. Each sample is therefore counted once.
            Pass({ p });
            ASSERT_NE(Query(p), 0u);
            q.oSamples[Query(p)] = n;
            o->CollectResults(c);
            EXPECT_FALSE(Data().bResultsPending);
            EXPECT_TRUE(Data().oSubmitted.IsEmpty());
        }
        EXPECT_EQ(Hidden(p), w.iHidden);
        EXPECT_EQ(o->IsOccluded(c, p), w.bOccluded);
        o->Enable(false);
        EXPECT_FALSE(o->IsOccluded(c, p));                          // disabled: nothing occluded
        o->Enable(true);
    }
    // No camera means no data to look in, so the answer is not occluded.
    EXPECT_FALSE(o->IsOccluded(nullptr, aObjects[0]));
}

TEST_F(RendererOcclusionTest, PendingResultsWaitAcrossPasses)
{
    Object *a = Make(Vector3(-5, 0, -10)), *b = Make(Vector3(0, 0, -10)), *d = Make(Vector3(5, 0, -10));
    // Starting at 2, above the threshold of 1, makes all three occluded before the first result
    // arrives.
    Data().oHiddenCounts.Add(a, 2u);
    Data().oHiddenCounts.Add(b, 2u);
    Data().oHiddenCounts.Add(d, 2u);
    Pass({ a, b, d });
    ASSERT_EQ(Data().oSubmitted.GetCount(), 3u);
    // In the table's key order: the first ready and seen, the second not ready yet
    const Object *pFirst = static_cast<const Object *>(Data().oSubmitted.GetKeyAt(0));
    const Object *pSecond = static_cast<const Object *>(Data().oSubmitted.GetKeyAt(1));
    const Object *pThird = static_cast<const Object *>(Data().oSubmitted.GetKeyAt(2));
    q.oSamples[*Data().oSubmitted.GetAt(0)] = 7;
    j.Clear();
    o->CollectResults(c);
    EXPECT_EQ(j.Count("Flush"), 1u);
    EXPECT_TRUE(Data().bResultsPending);
    // Collecting stopped at the second entry and will resume there. The first has already been
    // counted and must not be counted twice.
    EXPECT_EQ(Data().iNextResult, 1u);
    EXPECT_EQ(Hidden(const_cast<Object *>(pFirst)), 0u);
    EXPECT_TRUE(o->IsOccluded(c, const_cast<Object *>(pSecond)));    // still answering from the counts
    EXPECT_TRUE(o->IsOccluded(c, const_cast<Object *>(pThird)));

    // While pending: no candidates, no occluders, no submission at all
    Data().bHasOccluders = false;
    o->AddOccluder(c, nullptr);
    o->AddQuery(c, a);
    EXPECT_FALSE(Data().bHasOccluders);
    EXPECT_TRUE(Data().aCandidates.IsEmpty());
    j.Clear();
    o->SubmitQueries(c);
    EXPECT_TRUE(j.aCalls.empty());

    // Next pass: the second is still not ready; then both arrive
    q.aChecked.clear();
    o->CollectResults(c);
    // Only the second is asked: the first is done, and the third waits behind it.
    EXPECT_EQ(q.aChecked, (std::vector<GFXHandle>{ *Data().oSubmitted.GetAt(1) }));
    EXPECT_EQ(Data().iNextResult, 1u);
    q.oSamples[*Data().oSubmitted.GetAt(1)] = 0;
    q.oSamples[*Data().oSubmitted.GetAt(2)] = 0;
    o->CollectResults(c);
    EXPECT_FALSE(Data().bResultsPending);
    EXPECT_EQ(Data().iNextResult, 0u);
    EXPECT_TRUE(Data().oSubmitted.IsEmpty());
    // The starting 2 plus one more hidden result.
    EXPECT_EQ(Hidden(const_cast<Object *>(pSecond)), 3u);
    EXPECT_EQ(Hidden(const_cast<Object *>(pThird)), 3u);
}

TEST_F(RendererOcclusionTest, DriversWithoutReadBackStayPending)
{
    struct Row { GFXDevice::Driver e; bool bFlush, bReads; } aRows[] = {
        { GFXDevice::kDriverOpenGL,      true,  true  },
        { GFXDevice::kDriverDirect3D9,   false, true  },
        { GFXDevice::kDriverDirect3D11,  false, false },
        { GFXDevice::kDriverNULL,        false, false },
    };
    for (const Row &w : aRows)
    {
        SCOPED_TRACE(int(w.e));
        c->OnObjectSceneChanged();
        DeviceAccess::DriverOf(Device()) = w.e;
        Object *p = Make(Vector3(0, 0, -10));
        Pass({ p });
        ASSERT_EQ(Data().oSubmitted.GetCount(), 1u);
        // The answer is ready in every row, so a driver that stays pending does so because its
        // results are not read at all.
        q.oSamples[Query(p)] = 0;
        // Repeated to show that a pending state does not resolve itself after another try.
        for (int i = 0; i < 3; ++i)
        {
            j.Clear();
            o->CollectResults(c);
            EXPECT_EQ(j.Count("Flush"), w.bFlush ? 1u : 0u);
            EXPECT_EQ(Data().bResultsPending, !w.bReads);
            EXPECT_EQ(Hidden(p), w.bReads ? 1u : 0u);
            if (w.bReads) break;
        }
    }
}

TEST_F(RendererOcclusionTest, WithoutTheCapabilityNothingIsQueried)
{
    Object *p = Make(Vector3(0, 0, -10));
    Pass({ p });
    ASSERT_EQ(Data().oSubmitted.GetCount(), 1u);
    // This count survives below. Losing the capability drops queries and candidates only, while a
    // missing occluder, a disabled manager or an empty candidate list clears the counts.
    Data().oHiddenCounts.Add(p, 5u);
    DeviceAccess::CapsOf(Device()).bOcclusionQueries = false;
    j.Clear();
    o->CollectResults(c);                                           // submitted results dropped
    EXPECT_TRUE(Data().oSubmitted.IsEmpty());
    EXPECT_FALSE(Data().bResultsPending || Data().bHasOccluders);
    o->AddOccluder(c, nullptr);
    o->AddQuery(c, p);
    o->SubmitQueries(c);                                            // the candidates only are dropped
    EXPECT_TRUE(Data().aCandidates.IsEmpty());
    EXPECT_EQ(Hidden(p), 5u);
    EXPECT_TRUE(j.aCalls.empty());
}

// One submission: the box state with programs off, the queries, one instanced call, programs back
TEST_F(RendererOcclusionTest, OneSubmissionJournal)
{
    Object *a = Make(Vector3(1, 2, -10), 1.0f), *b = Make(Vector3(-3, 0, -20), 2.0f);
    // Uneven on purpose: 2 wide, 4 high and 4 deep around (-3, 1, -20), so mixed-up axes or a
    // wrong centre would show in the matrix.
    ObjectTestAccess::Bounds(b, Box(Vector3(-4, -1, -22), Vector3(-2, 3, -18)), Sphere(Vector3(-3, 1, -20), 3.0f));
    Device()->EnableVertexPrograms(true);
    Device()->EnableFragmentPrograms(true);
    // Read back instead of taken as true: the journal must end with whatever state the device
    // really reports.
    const bool bVertex = Device()->UseVertexPrograms(), bFragment = Device()->UseFragmentPrograms();
    o->CollectResults(c);
    o->AddOccluder(c, nullptr);
    o->AddQuery(c, a);
    o->AddQuery(c, b);
    j.Clear();
    o->SubmitQueries(c);
    const std::vector<std::string> aExpected = {
        "EnableFog(0)", "RemoveAllProjectors()", "RemoveAllLights()",
        "SetColorSource(@(nil))", "SetTangentSource(@(nil))", "SetLightMapSource(@(nil))", "SetLightMap(@(nil))",
        "SetMaterial", "ResetMaterialOverrides()", "SetPrimitiveType(0)", "SetVertexSource", "SetIndexSource",
        "EnableVertexPrograms(0)", "EnableFragmentPrograms(0)",
        "CreateOcclusionQuery(0)", "CreateOcclusionQuery(0)", "SubmitInstancedOcclusionQueries",
        "EnableVertexPrograms(" + std::to_string(int(bVertex)) + ")", "EnableFragmentPrograms(" + std::to_string(int(bFragment)) + ")" };
    ASSERT_EQ(j.aCalls.size(), aExpected.size()) << Journal::Listing(j.aCalls);
    // Each entry is compared only from its start, because several calls end in addresses that
    // change from run to run.
    for (size_t i = 0; i < aExpected.size(); ++i)
        EXPECT_EQ(j.aCalls[i].rfind(aExpected[i], 0), 0u) << i << ": " << j.aCalls[i];
    EXPECT_EQ(j.aCalls[7], "SetMaterial(@" + [&] { char t[32]; std::snprintf(t, sizeof(t), "%p", static_cast<void *>(o->GetQueryMaterial())); return std::string(t); }() + ")");
    EXPECT_EQ(j.aCalls[16].substr(0, 34), "SubmitInstancedOcclusionQueries(2,");

    // Ids from the camera's pool; boxes placed by translation and per-axis size
    EXPECT_EQ(j.aIds, (std::vector<GFXHandle>{ 100, 101 }));
    EXPECT_EQ(Data().aQueryPool.GetCount(), 2u);
    ASSERT_EQ(j.aMatrices.size(), 2u);
    // The diagonal holds the box's size per axis and elements 12 to 14 its centre. The first box
    // runs from (0, 1, -11) to (2, 3, -9), hence 2, 2, 2 and (1, 2, -10).
    const float aA[16] = { 2, 0, 0, 0,  0, 2, 0, 0,  0, 0, 2, 0,  1, 2, -10, 1 };
    const float aB[16] = { 2, 0, 0, 0,  0, 4, 0, 0,  0, 0, 4, 0,  -3, 1, -20, 1 };
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(static_cast<const float *>(j.aMatrices[0])[i], aA[i]) << i;
        EXPECT_EQ(static_cast<const float *>(j.aMatrices[1])[i], aB[i]) << i;
    }
    EXPECT_EQ(Query(a), 100u);
    EXPECT_EQ(Query(b), 101u);
    EXPECT_TRUE(Data().aCandidates.IsEmpty());
}

// What each candidate gets: the pool reused by position, the size limit, duplicates and failures
TEST_F(RendererOcclusionTest, CandidatesSizeLimitDuplicatesAndPoolReuse)
{
    Object *a = Make(Vector3(0, 0, -10)), *b = Make(Vector3(0, 0, -20));
    // The limit of 9999 applies to the diameter: a radius of 6000 gives 12000 and is left out,
    // while 4999.5 gives exactly 9999 and is still accepted.
    Object *pLarge = Make(Vector3(0, 0, -30), 1.0f, 6000.0f), *pEdge = Make(Vector3(0, 0, -40), 1.0f, 4999.5f);
    Pass({ a, pLarge, a, b, pEdge });
    EXPECT_EQ(j.aIds, (std::vector<GFXHandle>{ 100, 101, 102 }));   // a once, b, the one at the limit
    EXPECT_FALSE(Data().oSubmitted.Contains(pLarge));
    EXPECT_TRUE(Data().oSubmitted.Contains(pEdge));

    // Next submission: three candidates reuse the pool by position, a fourth makes a new query
    for (GFXHandle h : j.aIds) q.oSamples[h] = 0;
    Object *d = Make(Vector3(0, 0, -50));
    Pass({ b, d, a, pEdge });
    EXPECT_EQ(j.aIds, (std::vector<GFXHandle>{ 100, 101, 102, 103 }));
    // Handles belong to a position in the submission, not to an object: b had 101 last time and
    // now takes the first one.
    EXPECT_EQ(Query(b), 100u);
    EXPECT_EQ(Query(d), 101u);
    EXPECT_EQ(Data().aQueryPool.GetCount(), 4u);

    // A create that fails ends the submission; those already placed are still queried
    for (GFXHandle h : j.aIds) q.oSamples[h] = 0;
    // The pool holds four queries, so the first four candidates need no create. The fifth uses up
    // the last one and the sixth fails.
    q.iCreatesLeft = 1;
    Object *e = Make(Vector3(0, 0, -60)), *f = Make(Vector3(0, 0, -70)), *g = Make(Vector3(0, 0, -80));
    Pass({ a, b, d, e, f, g });
    EXPECT_EQ(j.aIds, (std::vector<GFXHandle>{ 100, 101, 102, 103, 104 }));
    EXPECT_TRUE(Data().oSubmitted.Contains(f));
    EXPECT_FALSE(Data().oSubmitted.Contains(g));
    EXPECT_EQ(Data().aQueryPool.GetCount(), 5u);
    // Hidden in both collections; the one no longer queried loses its count at the submission
    EXPECT_EQ(Hidden(a), 2u);
    EXPECT_EQ(Hidden(d), 1u);
    // It was hidden twice, but it is not among the last candidates, so its count is gone. An
    // object that is no longer tested must not stay hidden.
    EXPECT_EQ(Hidden(pEdge), 0u);

    // The pool goes with the camera's data
    q.aDestroyed.clear();
    DeviceAccess::DriverOf(Device()) = GFXDevice::kDriverOpenGL;
    c->OnObjectSceneChanged();
    EXPECT_EQ(q.aDestroyed, (std::vector<GFXHandle>{ 100, 101, 102, 103, 104 }));
}

TEST_F(RendererOcclusionTest, NoOccluderOrDisabledClearsEveryCount)
{
    struct Row { const char *sName; bool bOccluder, bEnabled, bCandidates; } aRows[] = {
        { "no occluder in view",  false, true,  true  },
        { "disabled",             true,  false, true  },
        { "no candidate",         true,  true,  false },
    };
    for (const Row &w : aRows)
    {
        SCOPED_TRACE(w.sName);
        c->OnObjectSceneChanged();
        Object *p = Make(Vector3(0, 0, -10));
        // Well above the threshold, so the object would stay hidden if any of these cases kept the
        // count.
        Data().oHiddenCounts.Add(p, 4u);
        o->Enable(w.bEnabled);
        j.Clear();
        o->CollectResults(c);
        if (w.bOccluder) o->AddOccluder(c, nullptr);
        if (w.bCandidates) o->AddQuery(c, p);
        o->SubmitQueries(c);
        // Switched on again before the last check, because a disabled manager answers false
        // anyway. The answer must come from the cleared counts.
        o->Enable(true);
        EXPECT_TRUE(Data().oHiddenCounts.IsEmpty());
        EXPECT_TRUE(Data().aCandidates.IsEmpty());
        EXPECT_EQ(j.Count("SubmitInstancedOcclusionQueries"), 0u);
        EXPECT_FALSE(o->IsOccluded(c, p));
    }
}

// Random order: a permutation, fixed by the seed; a draw of exactly 1.0 stays inside the list
TEST_F(RendererOcclusionTest, ShuffledOrderWithAFixedSeed)
{
    DeviceAccess::CapsOf(Device()).bShuffleOcclusionQueries = true;
    const uint32_t n = 1024;                                        // the list's storage ends right after its last entry
    std::vector<Object *> aCandidates;
    // The x position doubles as the object's number, which can be read back from the submitted
    // matrices.
    for (uint32_t i = 0; i < n; ++i) aCandidates.push_back(Make(Vector3(float(i), 0, -10), 0.25f));
    const auto Order = [&]( int iSeed )
    {
        // The camera's data and the seed are both reset before each run, so the seed alone decides
        // the order.
        c->OnObjectSceneChanged();
        Math::SetRandomSeed(iSeed);
        o->CollectResults(c);
        o->AddOccluder(c, nullptr);
        for (Object *p : aCandidates) o->AddQuery(c, p);
        o->SubmitQueries(c);
        std::vector<int> a;
        for (const Matrix44 &m : j.aMatrices) a.push_back(int(static_cast<const float *>(m)[12]));
        return a;
    };
    // This seed's first draw is 1.0: the first swap index would be n itself
    const int kSeedOfOne = 31048880;
    Math::SetRandomSeed(kSeedOfOne);
    // Floats just below 1024 are about 0.00006 apart, so subtracting 0.000001 changes nothing and
    // the range still ends at 1024. A draw of 1.0 then gives n, one past the last valid index, and
    // this makes sure the seed really produces that case.
    ASSERT_EQ(uint32_t(Math::Rand(float(n) - 1e-6f)), n);

    const std::vector<int> a = Order(kSeedOfOne), b = Order(kSeedOfOne), d = Order(12345);
    ASSERT_EQ(a.size(), size_t(n));
    // As many different values as entries, with a smallest of 0 and a largest of n - 1, means that
    // each object appears exactly once.
    EXPECT_EQ(std::set<int>(a.begin(), a.end()).size(), size_t(n));
    EXPECT_EQ(*std::min_element(a.begin(), a.end()), 0);
    EXPECT_EQ(*std::max_element(a.begin(), a.end()), int(n) - 1);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, d);
    std::vector<int> aIdentity(n);
    for (uint32_t i = 0; i < n; ++i) aIdentity[i] = int(i);
    EXPECT_NE(a, aIdentity);
    EXPECT_NE(d, aIdentity);
    // The seed outlives this test, so it is left at a fixed value for whatever runs next.
    Math::SetRandomSeed(1);
}

TEST_F(RendererOcclusionTest, ACameraInsideABoxNeverQueriesIt)
{
    Object *pAround = Make(Vector3(0, 0, 0), 2.0f), *pAway = Make(Vector3(0, 0, -10));
    for (Object *p : { pAround, pAway })
    {
        ASSERT_TRUE(s->AddObject(p));
        p->SetVisible(true);
    }
    // Set after the objects have joined the scene and become visible, so that these are the bounds
    // the gathering step sees. The camera sits at the origin, inside the first box and well
    // outside the second.
    ObjectTestAccess::Bounds(pAround, Box(Vector3(-2.0f), Vector3(2.0f)), Sphere(Vector3(0.0f), 3.5f));
    ObjectTestAccess::Bounds(pAway, Box(Vector3(-1, -1, -11), Vector3(1, 1, -9)), Sphere(Vector3(0, 0, -10), 1.8f));
    RendererTestAccess::DisplayLists(r.get(), s, pCamera);
    // Seen from inside, the sides of a box can be cut away by the near plane, so a count of 0
    // would not prove that the object is hidden.
    EXPECT_FALSE(Data().aCandidates.Contains(pAround));
    EXPECT_TRUE(Data().aCandidates.Contains(pAway));
    // The scene lets go of the objects first. TearDown then releases the references that Make
    // kept.
    for (Object *p : { pAround, pAway }) s->RemoveObject(p, false);
}
