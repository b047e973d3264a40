// The reflection manager on the recording device: which reflectors draw, the mirrored and the
// refraction camera, the state around each pass, render-map binding in direct and copy mode.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectReflectorAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Rendering/RendererReflectionManager.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/GFXRenderTargetTestAccess.h"
#include "support/RendererFixture.h"

#include <functional>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
// Writes the fade opacity straight into the object, so a test can have a faded-out reflector at
// once instead of moving cameras until distance clipping fades it.
struct ObjectTestAccess
{
    static void Fade( Object *p, float f )                          { p->fClippingFadeOpacity = f; }
};
// Reads the renderer's pass flags from outside. They tell something only while a pass is running,
// because the frame's own pass already finds them cleared; that is why they are read from
// PassJournal's callback and not after Draw() returns.
class RendererTestAccess
{
public:
    static bool ReflectionPass( const Renderer *r )                 { return r->bReflectionPass; }
    static bool RefractionPass( const Renderer *r )                 { return r->bRefractionPass; }
    static bool SkipFogSetup( const Renderer *r )                   { return r->bSkipFogSetup; }
};
}} // namespace Corvane::EngineCore

namespace {

// Opens the device's capabilities to the tests without creating a DeviceAccess. Naming the member
// through the derived class is allowed even if it is protected, and the resulting pointer to
// member belongs to GFXDevice, so it applies to any device.
struct DeviceAccess : GFXDevice
{
    // The result is a reference into the live device, so a write changes what the renderer sees
    // from the next query on and has to be undone before the test ends.
    static Caps &CapsOf( GFXDevice *d )                             { return d->*(&DeviceAccess::oCaps); }
};

// Red sits in the highest byte and alpha in the lowest: 0x708090FF has red 0x70 and alpha 0xFF,
// and shows up in the journal as the decimal 1887473919.
GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

// A journal that also calls back at each camera pass's view set-up, while the pass runs
class PassJournal : public GFXRecordingDevice
{
public:
    // The callbacks run before the base class handles the call, so a callback that looks into the
    // journal does not find the current call there yet. The name is compared as a string, not by
    // pointer, and the arguments are read only once the name has matched.
    bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
    {
        // The value check lets only the scene's own ambient colour count as a pass; a
        // SetGlobalAmbient call with another colour is recorded but calls nothing back.
        if (fnOnPass && std::string(pName) == "SetGlobalAmbient" && pArgs[0].iValue == kSceneAmbient) fnOnPass();
        if (fnOnBegin && std::string(pName) == "BeginScene") fnOnBegin();
        return GFXRecordingDevice::OnCall(pName, pArgs, iCount, iAnswer);
    }
    // SetUp gives the scene this same colour. A test that changes the scene's ambient colour
    // silences fnOnPass, and aPasses then stays empty.
    static constexpr int64_t kSceneAmbient = 0x01020304;           // set by each camera pass after its display lists
    std::function<void( )> fnOnPass, fnOnBegin;
};

// What a camera pass saw of the renderer, its target and its camera
struct PassState
{
    // Values are copied because the renderer, the viewport and the one reflection camera are
    // reused from pass to pass and would show only the last state after the draw.
    bool bReflection, bRefraction, bSkipFog, bHeightFog, bDistanceFog, bModulatedFog;
    float fHeightFogLevel, fDensityFactor, fDistanceFogStart;
    GFXViewport oViewport;
    GFXRenderMap *pMap;
    // Read from the reflection camera in every pass, so in the entry for the frame's own pass
    // these values still describe that camera and not the main one.
    float fAspect, fClipMax, fFov, fEyeOffset;
    Plane oPlane4, oPlane5;                                         // the renderer's frustum planes of the pass
    Vector3 vCamera;
};

} // namespace

// Fixture that turns each camera pass of a draw into one PassState. A test adds reflectors, poses
// the main camera, calls Aim() and then Draw(); the reflector passes land in aPasses first and the
// frame's own pass last, while the journal j keeps the device calls of the same draw.
class RendererReflectionTest : public RendererFixture
{
protected:
    void SetUp( ) override
    {
        RendererFixture::SetUp();
        // From here on the device's calls go to j instead of the base fixture's journal, which
        // TearDown() puts back.
        GFXRecordingDevice::Attach(&j);
        j.bRecordOnly = true;
        s = NewScene();
        ASSERT_NE(s, nullptr);
        pMain = AddCamera(s, true);
        pMain->GetTransform().SetTranslation(Vector3(0.0f, 5.0f, 10.0f), Transform::kGlobalSpace);
        m = r->GetReflectionManager();
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->GetReflectionCamera(), nullptr);
        // Reflectors draw nothing on a software renderer, so the flag is needed for any reflection
        // pass to run; ReflectorsThatDrawNothing switches it off in one row.
        DeviceAccess::CapsOf(Device()).bHardwareRendering = true;
        s->SetAmbientColor(Color(uint32_t(PassJournal::kSceneAmbient)));
        j.fnOnPass = [this]
        {
            const ObjectCameraAttributes *c = m->GetReflectionCamera()->GetCameraAttributes();
            // The initialisers are matched to the members of PassState by position, so a member
            // added or moved there needs the same change here.
            aPasses.push_back(PassState { RendererTestAccess::ReflectionPass(r.get()), RendererTestAccess::RefractionPass(r.get()),
                                          RendererTestAccess::SkipFogSetup(r.get()), r->UseHeightFog(), r->UseDistanceFog(),
                                          r->UseModulatedFog(), r->GetHeightFogLevel(), r->GetHeightFogDensityFactor(),
                                          r->GetDistanceFogStart(), *pTarget->GetViewport(), c->GetRenderMap(),
                                          c->GetAspect(), c->GetClipMax(), c->GetFov(), c->GetEyeOffset(),
                                          r->GetFrustum().GetPlane(4), r->GetFrustum().GetPlane(5),
                                          m->GetReflectionCamera()->GetTransform().GetTranslation(Transform::kGlobalSpace) });
        };
    }
    void TearDown( ) override
    {
        // The callbacks refer to this fixture, and sometimes to a test's local variables, so they
        // go first, before later steps can cause device calls.
        j.fnOnPass = nullptr;
        j.fnOnBegin = nullptr;
        DeviceAccess::CapsOf(Device()).bHardwareRendering = false;
        DeviceAccess::CapsOf(Device()).bFramebufferObjects = false;
        Device()->bFramebufferRestore = false;
        for (GFXRenderMap *p : aMaps) p->Release();
        // The journal j is a member of this class and is destroyed before the base fixture's
        // members, so the device must stop pointing at it while the base still tears down.
        GFXRecordingDevice::Attach(&rec);
        RendererFixture::TearDown();
    }
    GFXRenderMap *NewMap( )
    {
        GFXRenderMap *p = static_cast<GFXRenderMap *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeRenderMap));
        EXPECT_NE(p, nullptr);
        // The fixture keeps the reference that came with the creation and gives it back in
        // TearDown(), so tests must not release the map themselves.
        aMaps.push_back(p);
        return p;
    }
    // A reflector in the scene whose plane is the horizontal y = h facing up (its local XY plane
    // faces -Z), with the maps asked for
    Object *AddReflector( float h, bool bReflection, bool bRefraction )
    {
        Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeReflector, 0);
        EXPECT_TRUE(s->AddObject(p));
        // The creation reference is given up at once and the scene keeps the object alive. The
        // returned pointer is good only while the object stays in the scene.
        p->Release();
        p->SetVisible(true);
        Quaternion q;
        // With this engine's rotations a positive angle about X tips -Z downwards, as the cameras
        // looking down show, so minus 90 degrees turns the plane's facing side from -Z to +Y.
        q.SetAxisAngle(Vector3(1.0f, 0.0f, 0.0f), -1.5707964f);
        p->GetTransform().SetRotation(q, Transform::kGlobalSpace);
        p->GetTransform().SetTranslation(Vector3(0.0f, h, 0.0f), Transform::kGlobalSpace);
        p->GetTransform().SetScale(Vector3(20.0f));
        ObjectReflectorAttributes *a = p->GetReflectorAttributes();
        if (bReflection) a->SetReflectionRenderMap(NewMap());
        if (bRefraction) a->SetRefractionRenderMap(NewMap());
        return p;
    }
    // The main camera's matrices and frustum for its pose, as its last pass left them
    void Aim( )
    {
        // The reflector passes run ahead of the main camera's own pass within Draw(), so without
        // this step they would work from the matrices and frustum of an earlier pose. Call it
        // after the last change to the camera's pose or lens.
        pMain->Update(true);
        pMain->GetCameraAttributes()->ComputeMatrices(float(kHeight) / float(kWidth), 0);
    }
    // The calls of the reflection passes: those before the frame's own scene begins
    std::vector<std::string> ReflectionCalls( ) const
    {
        std::vector<std::string> a = j.Texts();
        size_t iLast = 0;
        // The search for the prefix at position 0 finds calls of that name only, and the last hit
        // wins. With scenes beginning at entries 0, 7 and 20, entries 0 to 19 are kept; with no
        // scene at all the result is empty. The journal should hold just one draw, or earlier
        // frames are taken for reflection passes.
        for (size_t i = 0; i < a.size(); ++i) if (a[i].rfind("BeginScene(", 0) == 0) iLast = i;
        a.resize(iLast);
        return a;
    }
    static void ExpectNear( const Vector3 &a, const Vector3 &b, const char *sWhat )
    {
        EXPECT_NEAR(a.x, b.x, 1e-4f) << sWhat;
        EXPECT_NEAR(a.y, b.y, 1e-4f) << sWhat;
        EXPECT_NEAR(a.z, b.z, 1e-4f) << sWhat;
    }

    PassJournal j;
    Scene *s = nullptr;
    Object *pMain = nullptr;
    RendererReflectionManager *m = nullptr;
    std::vector<GFXRenderMap *> aMaps;
    // Grows with every draw, so a test that draws more than once clears it in between.
    std::vector<PassState> aPasses;
};

// The reflection camera after a reflection pass: mirrored position, reflected direction, Y axis
// reflected and negated (a horizontal mirror keeps it upright, a vertical one turns it over)
TEST_F(RendererReflectionTest, MirroredCameraPlacement)
{
    struct Row
    {
        const char *sName;
        Vector3 vReflector; Vector3 vAxis; float fAngle;            // the reflector's plane faces its local -Z
        Vector3 vCamera; Vector3 vCameraAxis; float fCameraAngle;
        Vector3 vPosition, vDirection, vY, vX;
    };
    const float h = 0.70710678f;
    // Mirroring moves a coordinate c to 2p - c for a plane at p: the camera at y = 5 over water at
    // 2 lands at -1, and the one at x = 5 before the wall at 2 also at -1. A mirror flips the
    // handedness of the axes; negating the reflected Y axis restores it, so X stays the cross
    // product of direction and Y.
    const Row aRows[] = {
        { "water, level view",      { 0, 0, 0 }, { 1, 0, 0 }, -1.5707964f, { 0, 5, 10 }, { 1, 0, 0 },  0.0f,
                                    { 0, -5, 10 }, { 0, 0, -1 }, { 0, 1, 0 }, { 1, 0, 0 } },
        { "water at 2, looking down", { 0, 2, 0 }, { 1, 0, 0 }, -1.5707964f, { 0, 5, 10 }, { 1, 0, 0 }, 0.78539816f,
                                    { 0, -1, 10 }, { 0, h, -h }, { 0, h, h }, { 1, 0, 0 } },
        { "wall at x = 2",          { 2, 0, 0 }, { 0, 1, 0 }, 1.5707964f, { 5, 1, 0 }, { 0, 1, 0 }, -1.5707964f,
                                    { -1, 1, 0 }, { 1, 0, 0 }, { 0, -1, 0 }, { 0, 0, -1 } },
    };
    for (const Row &w : aRows)
    {
        SCOPED_TRACE(w.sName);
        Object *p = AddReflector(0.0f, true, false);
        Quaternion q;
        q.SetAxisAngle(w.vAxis, w.fAngle);
        // Replaces the horizontal pose that AddReflector() gave, since the wall row needs a
        // vertical plane.
        p->GetTransform().SetRotation(q, Transform::kGlobalSpace);
        p->GetTransform().SetTranslation(w.vReflector, Transform::kGlobalSpace);
        q.SetAxisAngle(w.vCameraAxis, w.fCameraAngle);
        pMain->GetTransform().SetRotation(q, Transform::kGlobalSpace);
        pMain->GetTransform().SetTranslation(w.vCamera, Transform::kGlobalSpace);
        Aim();
        aPasses.clear();
        EXPECT_TRUE(r->Draw(s, true));
        ASSERT_EQ(aPasses.size(), 2u);                              // the reflection pass, then the frame's own
        const Transform &t = m->GetReflectionCamera()->GetTransform();
        ExpectNear(t.GetTranslation(Transform::kGlobalSpace), w.vPosition, "position");
        ExpectNear(t.GetDirection(Transform::kGlobalSpace), w.vDirection, "direction");
        ExpectNear(t.GetYAxis(Transform::kGlobalSpace), w.vY, "Y axis");
        ExpectNear(t.GetXAxis(Transform::kGlobalSpace), w.vX, "X axis");
        // Without the removal the next row would draw this reflector too and the pass count of two
        // would not hold.
        s->RemoveObject(p, false);
    }
}

// Which reflectors draw: the camera's side of the plane, visibility, fading, occlusion, the device
TEST_F(RendererReflectionTest, ReflectorsThatDrawNothing)
{
    // nPasses counts the reflector's passes alone: two where it draws, one for each of its maps.
    struct Row { const char *sName; float fCameraY; bool bVisible, bFaded, bOccluded, bHardware; size_t nPasses; };
    const Row aRows[] = {
        { "above the water",          5.0f, true,  false, false, true,  2 },
        { "below the water",         -5.0f, true,  false, false, true,  0 },
        { "hidden reflector",         5.0f, false, false, false, true,  0 },
        { "faded out",                5.0f, true,  true,  false, true,  0 },
        { "occluded for the camera",  5.0f, true,  false, true,  true,  0 },
        { "software renderer",        5.0f, true,  false, false, false, 0 },
    };
    for (const Row &w : aRows)
    {
        SCOPED_TRACE(w.sName);
        Object *p = AddReflector(0.0f, true, true);
        p->SetVisible(w.bVisible);
        if (w.bFaded) { p->SetUseDistanceClipping(true); ObjectTestAccess::Fade(p, 0.0f); }
        CameraOcclusionData &d = pMain->GetCameraAttributes()->GetOcclusionData();
        // The main camera serves all rows, so the hidden entry of an earlier row has to go before
        // this row sets its own.
        d.oHiddenCounts.RemoveAll();
        if (w.bOccluded) d.oHiddenCounts.Add(p, 5u);
        // Set in each row, not just in the software one, so that no row depends on the order of
        // the table.
        DeviceAccess::CapsOf(Device()).bHardwareRendering = w.bHardware;
        pMain->GetTransform().SetTranslation(Vector3(0.0f, w.fCameraY, 10.0f), Transform::kGlobalSpace);
        Aim();
        aPasses.clear();
        j.Clear();
        EXPECT_TRUE(r->Draw(s, true));
        EXPECT_EQ(aPasses.size(), w.nPasses + 1);                   // with the frame's own pass
        // A reflector seen from below is still collected, although it draws no pass: the side of
        // the plane is not part of this list's selection, unlike visibility, fading, occlusion and
        // the device.
        EXPECT_EQ(m->GetReflectors().GetCount(), w.bVisible && !w.bFaded && !w.bOccluded && w.bHardware ? 1u : 0u);
        EXPECT_EQ(j.Count("BeginScene"), w.nPasses + 1);
        s->RemoveObject(p, false);
    }
}

// A plane is held as normal and distance with n·p + d = 0, so the horizontal plane y = 2 facing up
// is (0, 1, 0) with distance -2.
static void ExpectPlane( const Plane &a, const Vector3 &n, float d, const char *sWhat )
{
    EXPECT_NEAR(a.normal.x, n.x, 1e-5f) << sWhat;
    EXPECT_NEAR(a.normal.y, n.y, 1e-5f) << sWhat;
    EXPECT_NEAR(a.normal.z, n.z, 1e-5f) << sWhat;
    EXPECT_NEAR(a.distance, d, 1e-5f) << sWhat;
}

// The reflection and refraction passes of one reflector drawn into the frame's corner and copied
TEST_F(RendererReflectionTest, ReflectionAndRefractionPassesThroughTheFrame)
{
    Object *p = AddReflector(2.0f, true, true);
    ObjectReflectorAttributes *a = p->GetReflectorAttributes();
    a->SetReflectionClipMax(300.0f);        a->SetRefractionClipMax(40.0f);
    a->SetReflectionPlaneDistanceMax(3.0f);
    a->SetReflectionClearColor(Color(0x102030FF)); a->SetRefractionClearColor(Color(0x405060FF));
    a->SetReflectionFogColor(Color(0x708090FF));   a->SetRefractionFogColor(Color(0xA0B0C0FF));
    a->SetReflectionFogDensity(0.25f);             a->SetRefractionFogDensity(0.5f);
    a->SetReflectionHeightFogLevel(7.0f);          a->SetRefractionHeightFogLevel(-3.0f);
    a->SetReflectionUseHeightFog(true);            a->SetRefractionUseHeightFog(false);
    ObjectCameraAttributes *c = pMain->GetCameraAttributes();
    // Lens values unlike one another, so that the checks below show each one reaching the
    // reflection camera and none taken for another.
    c->SetFov(0.5f);
    c->SetAspect(1.25f);
    c->SetEyeOffset(0.125f);
    Aim();
    std::vector<Frustum> aAtBegin;                                  // the renderer's frustum as each scene begins
    // Stores a copy of the frustum for each scene: index 0 is the reflection, 1 the refraction and
    // 2 the frame itself.
    j.fnOnBegin = [&] { aAtBegin.push_back(r->GetFrustum()); };
    EXPECT_TRUE(r->Draw(s, true));
    ASSERT_EQ(aPasses.size(), 3u);
    // The main view's frustum is back once the reflector is done, before the frame's scene begins
    ASSERT_EQ(aAtBegin.size(), 3u);
    for (uint8_t i = 0; i < 6; ++i)
    {
        // Compared exactly, with no tolerance: the renderer has to hold the main camera's very
        // numbers again, not a close recomputation.
        const Plane &a = aAtBegin[2].GetPlane(i), &b = c->GetFrustum().GetPlane(i);
        EXPECT_TRUE(a.normal == b.normal && a.distance == b.distance) << int(i);
    }

    // The device's part of each pass
    const std::vector<std::string> aCalls = Journal::Only(ReflectionCalls(), { "BeginScene", "EndScene", "EnableOffscreenPass",
        "SetFogDensity", "SetFogColor", "SetHeightFogLevel", "CopyToTexture", "EnableRenderToTexture", "DisableRenderToTexture" });
    // The journal writes an object argument as its address, so the two copy calls can only be
    // spelled out at run time.
    char aCopy[2][64];
    std::snprintf(aCopy[0], sizeof(aCopy[0]), "CopyToTexture(@%p)", static_cast<void *>(a->GetReflectionRenderMap()->GetColorTexture()));
    std::snprintf(aCopy[1], sizeof(aCopy[1]), "CopyToTexture(@%p)", static_cast<void *>(a->GetRefractionRenderMap()->GetColorTexture()));
    // Both passes follow the same order, and the copy comes after EndScene. The third fog argument
    // is the pass's clip distance, 300 or 40, and 0.100000001 is the float 0.1 printed with nine
    // digits.
    const std::vector<std::string> aExpected = {
        "BeginScene(1, 1, 1)", "EnableOffscreenPass(0)", "SetFogDensity(0.25, 0.100000001, 300)", "SetFogColor(1887473919)",
        "SetHeightFogLevel(7)", "EnableOffscreenPass(0)", "EndScene()", aCopy[0],
        "BeginScene(1, 1, 1)", "EnableOffscreenPass(0)", "SetFogDensity(0.5, 0.100000001, 40)", "SetFogColor(2695938303)",
        "SetHeightFogLevel(-3)", "EnableOffscreenPass(0)", "EndScene()", aCopy[1] };
    EXPECT_EQ(aCalls, aExpected) << Journal::Listing(aCalls);

    // The renderer's part: pass flags, fog state, the corner of the frame, the camera's lens
    const float fCorner = 128.0f / 192.0f;                          // a 128-texel map in a 256 x 192 frame
    for (int i = 0; i < 2; ++i)
    {
        const PassState &q = aPasses[size_t(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(q.bReflection, i == 0);
        EXPECT_EQ(q.bRefraction, i == 1);
        EXPECT_TRUE(q.bSkipFog);
        // The height fog setting is on for the reflection and off for the refraction; where it is
        // off, the pass uses distance fog instead.
        EXPECT_EQ(q.bHeightFog, i == 0);
        EXPECT_EQ(q.bDistanceFog, i == 1);
        EXPECT_FALSE(q.bModulatedFog);
        EXPECT_EQ(q.fHeightFogLevel, i == 0 ? 7.0f : -3.0f);
        EXPECT_EQ(q.fDensityFactor, 1.0f);
        EXPECT_EQ(q.fDistanceFogStart, 0.0f);
        EXPECT_EQ(q.oViewport.fX, 0.0f);
        // The 128 texels of the map take half of the 256-pixel width, and two thirds of the
        // 192-pixel height.
        EXPECT_EQ(q.oViewport.fWidth, 0.5f);
        EXPECT_FLOAT_EQ(q.oViewport.fHeight, fCorner);
        EXPECT_EQ(q.pMap, i == 0 ? a->GetReflectionRenderMap() : a->GetRefractionRenderMap());
        EXPECT_FLOAT_EQ(q.fAspect, 0.75f * 1.25f);                 // the frame's factor, the corner being square
        EXPECT_EQ(q.fClipMax, i == 0 ? 300.0f : 40.0f);
        EXPECT_EQ(q.fFov, 0.5f);
        EXPECT_EQ(q.fEyeOffset, 0.125f);
    }
    // Reflection: the oblique plane is the reflector's, the far cut 3 units behind it; refraction:
    // the reflector's plane turned over, the camera where the main one is
    ExpectPlane(aPasses[0].oPlane5, Vector3(0, 1, 0), -2.0f, "reflection plane");
    // The limit of 3 is added to the plane's height: -y + 5 is zero at y = 5. Both normals point
    // inwards, so the pass is left with the slab from y = 2 to y = 5.
    ExpectPlane(aPasses[0].oPlane4, Vector3(0, -1, 0), 5.0f, "reflection cut");
    ExpectPlane(aPasses[1].oPlane5, Vector3(0, -1, 0), 2.0f, "refraction plane");
    ExpectNear(aPasses[0].vCamera, Vector3(0, -1, 10), "reflection camera");
    ExpectNear(aPasses[1].vCamera, Vector3(0, 5, 10), "refraction camera");

    // Afterwards: flags and fog state cleared, the frame's viewport back, the map released
    const PassState &q = aPasses[2];
    EXPECT_FALSE(q.bReflection || q.bRefraction || q.bSkipFog);
    EXPECT_EQ(q.oViewport.fWidth, 1.0f);
    EXPECT_EQ(q.oViewport.fHeight, 1.0f);
    EXPECT_EQ(m->GetReflectionCamera()->GetCameraAttributes()->GetRenderMap(), nullptr);
}

// Zero counts as a real distance and not as "no limit": the cut lies at y = 2 + 0, on the
// reflector's own plane.
TEST_F(RendererReflectionTest, ADistanceLimitOfZeroCutsAtThePlane)
{
    Object *p = AddReflector(2.0f, true, false);
    p->GetReflectorAttributes()->SetReflectionPlaneDistanceMax(0.0f);
    Aim();
    EXPECT_TRUE(r->Draw(s, true));
    ASSERT_EQ(aPasses.size(), 2u);
    ExpectPlane(aPasses[0].oPlane4, Vector3(0, -1, 0), 2.0f, "reflection cut");
}

// Straight into the map: bound around the pass, the whole viewport, the map's own square aspect
TEST_F(RendererReflectionTest, DirectRenderingIntoTheMap)
{
    // This capability alone switches from copying the frame's corner to drawing into the map, and
    // it must be set before the draw.
    DeviceAccess::CapsOf(Device()).bFramebufferObjects = true;
    Object *p = AddReflector(0.0f, true, false);
    Aim();
    EXPECT_TRUE(r->Draw(s, true));
    ASSERT_EQ(aPasses.size(), 2u);
    const std::vector<std::string> aCalls = Journal::Only(ReflectionCalls(), { "BeginScene", "EndScene", "CopyToTexture",
                                                                               "EnableRenderToTexture", "DisableRenderToTexture" });
    const std::vector<std::string> aExpected = { "EnableRenderToTexture(0)", "BeginScene(1, 1, 1)", "EndScene()", "DisableRenderToTexture()" };
    EXPECT_EQ(aCalls, aExpected) << Journal::Listing(aCalls);
    EXPECT_EQ(aPasses[0].oViewport.fWidth, 1.0f);
    EXPECT_EQ(aPasses[0].oViewport.fHeight, 1.0f);
    EXPECT_FLOAT_EQ(aPasses[0].fAspect, 1.0f);
    // Drawn directly, the map has its 256 texels; a square of that size would not fit into the
    // frame's 192 rows, and the copying test gets 128.
    EXPECT_EQ(p->GetReflectorAttributes()->GetReflectionRenderMap()->GetColorTexture()->GetWidth(), 256u);

    // A scene that fails to begin leaves the map unbound and undrawn
    aPasses.clear();
    j.Clear();
    // One answer for one call: the reflection pass's BeginScene gets the 0, and the frame's own
    // BeginScene after it succeeds again, as its EndScene in the expected list shows.
    j.oAnswers["BeginScene"] = { 0 };
    // The draw still reports success, because a failed reflection pass does not fail the frame.
    EXPECT_TRUE(r->Draw(s, true));
    // Takes the whole journal and not ReflectionCalls(), as the frame's own scene has to be seen
    // beginning and ending after the failure.
    const std::vector<std::string> aFailed = Journal::Only(j.Texts(), { "BeginScene", "EndScene", "EnableRenderToTexture", "DisableRenderToTexture" });
    EXPECT_EQ(aFailed, (std::vector<std::string>{ "EnableRenderToTexture(0)", "BeginScene(1, 1, 1)", "DisableRenderToTexture()",
                                                  "BeginScene(1, 1, 1)", "EndScene()" })) << Journal::Listing(aFailed);
}

// Passes drawn in the frame over a partial viewport: the frame is copied first and restored once
TEST_F(RendererReflectionTest, FrameRestoredOnceAfterAllReflectors)
{
    Device()->bFramebufferRestore = true;
    GFXTexture *pCopy = static_cast<GFXTexture *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeTexture));
    ASSERT_NE(pCopy, nullptr);
    GFXRenderTargetTestAccess::ColorCopy(*pTarget, 0) = pCopy;      // the target's from now on
    DeviceAccess::CapsOf(Device()).bFragmentPrograms = true;
    j.bRecordOnly = false;
    // Recording only is lifted around this call so that the device's state really changes and is
    // not just noted in the journal.
    Device()->EnableFragmentPrograms(true);                         // the restoring pass needs them
    j.bRecordOnly = true;
    AddReflector(0.0f, true, true);
    // A second reflector makes three passes in all, enough to tell one restore for the frame from
    // one per reflector or per pass.
    AddReflector(-1.0f, true, false);
    char aFrame[48];
    std::snprintf(aFrame, sizeof(aFrame), "@%p", static_cast<void *>(pCopy));
    for (float fWidth : { 0.5f, 1.0f })
    {
        SCOPED_TRACE(fWidth);
        pTarget->GetViewport()->Set(0.0f, 0.0f, fWidth, 1.0f);
        Aim();
        j.Clear();
        EXPECT_TRUE(r->Draw(s, true));
        std::vector<std::string> aCalls = Journal::Only(ReflectionCalls(), { "BeginScene", "CopyToTexture", "DrawSfxColorCopy" });
        // Addresses are replaced by names to make the lists comparable: calls that mention the
        // frame's copy become "(frame)", and other CopyToTexture calls become "(map)". The frame
        // is tested first, or its copy would be labelled as a map.
        for (std::string &t : aCalls) if (t.find(aFrame) != std::string::npos) t = Journal::NameOf(t) + "(frame)";
            else if (Journal::NameOf(t) == "CopyToTexture") t = "CopyToTexture(map)";
        std::vector<std::string> aExpected = { "BeginScene(1, 1, 1)", "CopyToTexture(map)", "BeginScene(1, 1, 1)", "CopyToTexture(map)",
                                               "BeginScene(1, 1, 1)", "CopyToTexture(map)" };
        // Only the partial viewport adds the pair: the frame is saved before the first pass
        // overwrites it and drawn back after the last one. At full width the three passes run
        // without it.
        if (fWidth < 1.0f)
        {
            aExpected.insert(aExpected.begin(), "CopyToTexture(frame)");
            aExpected.push_back("DrawSfxColorCopy(frame)");
        }
        EXPECT_EQ(aCalls, aExpected) << Journal::Listing(aCalls);
        // The passes set the viewport to their corner of the frame, so the caller's width has to
        // be back after the draw.
        EXPECT_EQ(pTarget->GetViewport()->fWidth, fWidth);
        EXPECT_EQ(pTarget->GetViewport()->fHeight, 1.0f);
    }
    // TearDown() does not reset the viewport or the fragment programs, so the test undoes them
    // here; the programs are switched off while the capability is still reported.
    pTarget->GetViewport()->Set(0.0f, 0.0f, 1.0f, 1.0f);
    j.bRecordOnly = false;
    Device()->EnableFragmentPrograms(false);
    DeviceAccess::CapsOf(Device()).bFragmentPrograms = false;
}

TEST_F(RendererReflectionTest, TheOceanReflectorComesFirst)
{
    Object *p = AddReflector(0.0f, true, false);
    // The ocean is created after the plain reflector on purpose: the order checked below is then
    // the manager's rule and not the order of creation.
    ASSERT_TRUE(s->CreateOcean(2, 1.0f, 1.0f));
    ASSERT_NE(s->GetOceanReflector(), nullptr);
    Aim();
    EXPECT_TRUE(r->Draw(s, true));
    ASSERT_EQ(m->GetReflectors().GetCount(), 2u);
    EXPECT_EQ(m->GetReflectors()[0], s->GetOceanReflector());
    EXPECT_EQ(m->GetReflectors()[1], p);
    s->DestroyOcean(false);
}

// The manager's camera: made once with the one reference it holds, back to the factory with it
TEST_F(RendererReflectionTest, TheReflectionCameraLivesWithItsManager)
{
    EXPECT_EQ(m->GetReflectionCamera()->GetRefCount(), 1u);
    EXPECT_NE(m->GetReflectionCamera()->GetCameraAttributes(), nullptr);
    // Taken while the fixture's own manager already has its camera, so the counts below measure
    // only the second manager.
    const uint32_t n = k.GetObjectFactory()->GetPoolCount();
    {
        // The constructor alone takes a camera from the factory, which raises the count by one
        // before any update; the end of this scope gives it back and the count returns to n.
        RendererReflectionManager o;
        EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), n + 1);
        EXPECT_TRUE(o.Update());                                    // without a renderer: nothing
        EXPECT_EQ(o.GetReflectors().GetCount(), 0u);
    }
    EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), n);
}
