// The multi-view draws on the recording device: the views each frame draw sees (viewport, camera
// state, tile window, HUD text scale, output route, clear), the state left afterwards, and the
// pixel-buffer draw's tiling with a copy that fills each tile with a known pattern.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelBuffer.h"
#include "support/GFXRenderTargetTestAccess.h"
#include "support/RendererFixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

using Names = std::vector<std::string>;
constexpr float kPi = 3.14159265f;

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }
// The arguments are radians about x, y and z, so tests that think in degrees scale by kPi / 180
// first.
Quaternion Angles( float x, float y, float z ) { Quaternion q; q.SetAngles(x, y, z); return q; }

// Same rotation (q and -q turn alike)
::testing::AssertionResult SameRotation( const Quaternion &a, const Quaternion &b )
{
    // Both signs are tried within a tolerance of 1e-5, since composed turns can end on either one:
    // a half turn about y may come out as (0, 1, 0, 0) or as (0, -1, 0, 0).
    if (a.IsEqualTo(b, 1e-5f) || a.IsEqualTo(Quaternion(-b.x, -b.y, -b.z, -b.w), 1e-5f)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

// What one frame draw saw when it began its scene
struct View
{
    GFXViewport oViewport;
    // The first is relative to the parent object, the second to the world. For a camera without a
    // parent they describe the same turn.
    Quaternion  qLocal, qGlobal;
    Vector3     vLocal;
    // These keep their zeros when the test has no camera, because the hook fills them from the
    // camera's attributes.
    float       fFov = 0, fAspect = 0, fEye = 0, fFocal = 0, fTextScale = 0;
    // The stereo draw uses 1 for the first eye and 2 for the second. Outside stereo the device is
    // back on 0.
    int         iRoute = 0;
    Vector2     vTileMin, vTileMax;
    bool        bClear = false;
    uint32_t    iFSFXFlags = 0;
};

// The recording device with a look at the renderer's state on each scene begin, and a copy that
// fills the pixel buffer with a pattern: byte 0 the copy's number, then the column and row.
class Watcher : public GFXRecordingDevice
{
public:
    // Both hooks run before the base class handles the call, so they see the renderer exactly as
    // it stands when it makes the call. The base class then records the call and decides the
    // answer, which is passed on unchanged.
    bool OnCall( const char *pName, const Arg *a, uint32_t n, int64_t &iAnswer ) override
    {
        const std::string s(pName);
        if (s == "BeginScene" && fnBegin) fnBegin(a[0].iValue != 0);
        if (s == "CopyToPixelBuffer" && fnCopy) fnCopy();
        // The argument count is checked first because the width and height are read from the
        // fourth and fifth arguments.
        if (s == "CopyToPixelBuffer" && bFillCopies && n == 5)
        {
            auto *p = static_cast<GFXPixelBuffer *>(const_cast<void *>(a[0].pValue));
            // m is the number of bytes per pixel. The pattern below needs at least three, and uses
            // a fourth when there is one.
            const uint32_t w = uint32_t(a[3].iValue), h = uint32_t(a[4].iValue), m = p->GetPixelSize();
            if (p->Lock(GFXPixelBuffer::kLockModeWrite, 0, 0))
            {
                uint8_t *d = p->GetLockedData(0);
                // Rows follow each other without padding, so pixel (c, r) lies at index r * w + c.
                // The index is widened to 64 bits and compared with the pixel count, which keeps a
                // copy larger than the buffer from writing past its end.
                for (uint32_t r = 0; r < h; ++r)
                    for (uint32_t c = 0; c < w && uint64_t(r) * w + c < p->GetPixelCount(); ++c)
                    {
                        uint8_t *q = d + (uint64_t(r) * w + c) * m;
                        q[0] = uint8_t(iCopies); q[1] = uint8_t(c); q[2] = uint8_t(r);
                        // Bytes 1 and 2 hold only the low eight bits of the position, so the
                        // fourth takes the rest: column 300 gives 44 in byte 1 and 1 here. A
                        // column past 255 therefore cannot pass for one that is 256 lower.
                        if (m == 4) q[3] = uint8_t((c >> 8) | ((r >> 8) << 4));
                    }
                p->Unlock();
            }
            // Counted even when the lock fails, so that byte 0 of the next copy still matches its
            // place in the sequence of copies.
            ++iCopies;
        }
        return GFXRecordingDevice::OnCall(pName, a, n, iAnswer);
    }
    // Receives the first argument of BeginScene as a bool, which the tests take as the clear flag.
    std::function<void( bool )> fnBegin;
    std::function<void( )> fnCopy;
    // Off unless a test checks pixels. Without it a copy is only recorded and the buffer keeps its
    // contents.
    bool        bFillCopies = false;
    uint32_t    iCopies = 0;
};

// Each BeginScene that reaches the watcher appends one View to aViews, so a test runs a multi-view
// draw, compares the views in order with what each should have seen, and ends with ExpectRestored.
// The journal in w shows the device calls around them.
class RendererMultiViewTest : public RendererFixture
{
protected:
    void SetUp( ) override
    {
        RendererFixture::SetUp();
        w.Clear();
        w.bRecordOnly = true;
        // Recorded calls do not reach the device, but the hook below asks the device itself for
        // its output route, so this one call has to go through or every view would report the old
        // route.
        w.oPassThrough = { "SetOutputRoute" };
        w.fnBegin = [this]( bool bClear ) {
            View v;
            // Copied by value, because the draw puts the target's viewport back before the test
            // looks at the view.
            v.oViewport = *pTarget->GetViewport();
            v.bClear = bClear;
            v.fTextScale = r->GetHUDManager()->GetTextScale();
            v.iRoute = int(Device()->GetOutputRoute());
            v.iFSFXFlags = GFXRenderTargetTestAccess::Flags(*pTarget);
            // Null in tests that draw without a scene or never call SceneWithCamera. The camera
            // fields then stay at their defaults.
            if (pCamera)
            {
                const ObjectCameraAttributes *c = pCamera->GetCameraAttributes();
                v.qLocal = pCamera->GetTransform().GetRotation(Transform::kParentSpace);
                v.qGlobal = pCamera->GetTransform().GetRotation(Transform::kGlobalSpace);
                v.vLocal = pCamera->GetTransform().GetTranslation(Transform::kParentSpace);
                v.fFov = c->GetFov(); v.fAspect = c->GetAspect(); v.fEye = c->GetEyeOffset(); v.fFocal = c->GetFocalPlaneOffset();
                v.vTileMin = c->GetTileMin(); v.vTileMax = c->GetTileMax();
            }
            aViews.push_back(v);
        };
    }
    void TearDown( ) override
    {
        // Calls made while the base class tears down must reach the device again and not stop at
        // the journal.
        w.bRecordOnly = false;
        // The hook reads pTarget, r and pCamera, so it is dropped before the base class takes them
        // down.
        w.fnBegin = nullptr;
        RendererFixture::TearDown();
    }
    // Also sets pCamera, which switches on the camera part of the begin hook and is what
    // Attributes and ExpectRestored read. Call it before either of them.
    Scene *SceneWithCamera( )
    {
        Scene *s = NewScene();
        pCamera = AddCamera(s, true);
        return s;
    }
    ObjectCameraAttributes *Attributes( ) { return pCamera->GetCameraAttributes(); }
    // Keeps only the named calls, with their arguments as text and in recorded order, so unrelated
    // device calls do not disturb a comparison.
    Names Calls( std::initializer_list<const char *> a ) { return Journal::Only(w.Texts(), a); }
    // The device state that every draw restores
    void ExpectRestored( const GFXViewport &oViewport, const Quaternion &qLocal, float fFov )
    {
        // The comparisons from here on are exact: a draw has to put the saved values back, not
        // work them out again.
        EXPECT_EQ(pTarget->GetViewport()->fX, oViewport.fX);
        EXPECT_EQ(pTarget->GetViewport()->fY, oViewport.fY);
        EXPECT_EQ(pTarget->GetViewport()->fWidth, oViewport.fWidth);
        EXPECT_EQ(pTarget->GetViewport()->fHeight, oViewport.fHeight);
        const Quaternion q = pCamera->GetTransform().GetRotation(Transform::kParentSpace);
        // Compared component by component, since the tolerance in SameRotation would let through a
        // rotation that was turned back by arithmetic. SameRotation only supplies the failure
        // text.
        EXPECT_TRUE(q.x == qLocal.x && q.y == qLocal.y && q.z == qLocal.z && q.w == qLocal.w) << SameRotation(q, qLocal).message();
        EXPECT_EQ(Attributes()->GetFov(), fFov);
        EXPECT_EQ(Attributes()->GetTileMin().x, 0.0f); EXPECT_EQ(Attributes()->GetTileMax().y, 1.0f);
        EXPECT_EQ(int(Device()->GetOutputRoute()), 0);
        EXPECT_EQ(r->GetHUDManager()->GetTextScale(), 1.0f);
    }

    Watcher w;
    // Null until SceneWithCamera runs.
    Object *pCamera = nullptr;
    // Clearing the journal does not empty this list, so a test that draws several times clears
    // both.
    std::vector<View> aViews;
};

// The target is split into four columns, each covering a quarter turn, so together they go once
// round the horizon. The camera's heading is kept as the starting direction while its pitch is
// dropped.
TEST_F(RendererMultiViewTest, PanoramaDrawsFourLevelQuarterViewsAndRestoresTheCamera)
{
    Scene *s = SceneWithCamera();
    // Turned 30 degrees about the vertical axis, then pitched 20 degrees
    const float kYaw = 30.0f * kPi / 180.0f;
    const Quaternion qStart = Angles(20.0f * kPi / 180.0f, 0.0f, 0.0f) * Angles(0.0f, kYaw, 0.0f);
    pCamera->GetTransform().SetRotation(qStart, Transform::kParentSpace);
    const float fFov = Attributes()->GetFov();
    // Deliberately not the full area: the views must ignore this viewport, and the check at the
    // end must find it again.
    pTarget->GetViewport()->Set(0.1f, 0.2f, 0.5f, 0.6f);

    EXPECT_TRUE(r->DrawPanoramic(s, false));
    ASSERT_EQ(aViews.size(), 4u);
    for (uint32_t d = 0; d < 4; ++d)
    {
        SCOPED_TRACE(d);
        const View &v = aViews[d];
        EXPECT_EQ(v.oViewport.fX, 0.25f * float(d)); EXPECT_EQ(v.oViewport.fY, 0.0f);
        EXPECT_EQ(v.oViewport.fWidth, 0.25f);       EXPECT_EQ(v.oViewport.fHeight, 1.0f);
        // Only the heading is left: view 1 looks at 30 + 90 = 120 degrees, with none of the 20
        // degrees of pitch.
        EXPECT_TRUE(SameRotation(v.qLocal, Angles(0.0f, kYaw + float(d) * kPi / 2.0f, 0.0f)));
        // The field of view is half the vertical angle. A column is a quarter of the width, and a
        // quarter turn across has a half angle with tangent 1, so the vertical tangent is height /
        // (width / 4). On the 256 by 192 target that is 192 / 64 = 3, or about 1.249 radians.
        EXPECT_NEAR(v.fFov, std::atan(4.0f * kHeight / kWidth), 1e-6f);
        EXPECT_EQ(v.bClear, d == 0);                                // only the first view clears
    }
    ExpectRestored(GFXViewport(0.1f, 0.2f, 0.5f, 0.6f), qStart, fFov);
}

TEST_F(RendererMultiViewTest, CubeFacesLookAlongTheSixAxesWithAQuarterTurnOfView)
{
    Scene *s = SceneWithCamera();
    // A turn about all three axes, so that a face which was added to the camera's own rotation
    // would not match the table below.
    const Quaternion qStart = Angles(0.3f, 0.2f, 0.1f);
    pCamera->GetTransform().SetRotation(qStart, Transform::kParentSpace);
    const float fFov = Attributes()->GetFov();
    // Faces 0 to 3 go round the vertical axis and 4 and 5 pitch a quarter turn up or down. They
    // are absolute directions and do not depend on where the camera looked before.
    const Quaternion aFaces[6] = { Quaternion(0, 0, 0, 1), Angles(0, kPi / 2, 0), Angles(0, kPi, 0), Angles(0, -kPi / 2, 0),
                                   Angles(kPi / 2, 0, 0), Angles(-kPi / 2, 0, 0) };
    for (uint8_t iFace = 0; iFace < 6; ++iFace)
    {
        SCOPED_TRACE(int(iFace));
        aViews.clear();
        // Even faces ask for a clear and odd ones do not, so both settings of the flag are seen to
        // reach the scene.
        EXPECT_TRUE(r->DrawCubeFace(s, iFace, iFace % 2 == 0));
        ASSERT_EQ(aViews.size(), 1u);
        EXPECT_TRUE(aViews[0].oViewport.HasFullArea());
        EXPECT_TRUE(SameRotation(aViews[0].qLocal, aFaces[iFace]));
        // A quarter of pi: half of the quarter turn that one cube face spans.
        EXPECT_FLOAT_EQ(aViews[0].fFov, 0.7853982f);
        EXPECT_EQ(aViews[0].bClear, iFace % 2 == 0);
        ExpectRestored(GFXViewport(0, 0, 1, 1), qStart, fFov);
    }
    // Face 2 looks backwards
    aViews.clear();
    EXPECT_TRUE(r->DrawCubeFace(s, 2, true));
    // The rotation caught during the draw is put on the camera again so that its world direction
    // can be read. Update has to run before the global value is asked for. An unturned camera
    // looks along -z, so the half turn of face 2 gives +z.
    pCamera->GetTransform().SetRotation(aViews[0].qLocal, Transform::kParentSpace);
    pCamera->GetTransform().Update();
    EXPECT_NEAR(pCamera->GetTransform().GetDirection(Transform::kGlobalSpace).z, 1.0f, 1e-5f);
    // Needed by the last check, which expects the starting rotation.
    pCamera->GetTransform().SetRotation(qStart, Transform::kParentSpace);

    // Above 5: nothing drawn, the camera untouched
    w.Clear();
    aViews.clear();
    EXPECT_FALSE(r->DrawCubeFace(s, 6, true));
    EXPECT_TRUE(aViews.empty());
    EXPECT_TRUE(w.Texts().empty()) << Journal::Listing(w.Texts());
    ExpectRestored(GFXViewport(0, 0, 1, 1), qStart, fFov);
}

TEST_F(RendererMultiViewTest, TileSetsDeviceOffsetAndCameraWindowThenResetsBoth)
{
    Scene *s = SceneWithCamera();
    // A tile covers the whole target whatever the viewport was, so a smaller one is set here and
    // expected back afterwards.
    pTarget->GetViewport()->Set(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(r->DrawTile(s, 0.5f, 0.0f, 1.0f, 0.5f, false));
    ASSERT_EQ(aViews.size(), 1u);
    EXPECT_TRUE(aViews[0].oViewport.HasFullArea());
    EXPECT_EQ(aViews[0].vTileMin.x, 0.5f); EXPECT_EQ(aViews[0].vTileMin.y, 0.0f);
    EXPECT_EQ(aViews[0].vTileMax.x, 1.0f); EXPECT_EQ(aViews[0].vTileMax.y, 0.5f);
    EXPECT_FALSE(aViews[0].bClear);
    // The offset is the window's lower corner and the scale its size: (0.5, 0) to (1, 0.5) gives
    // offset (0.5, 0) and scale (0.5, 0.5). The second call returns to the whole picture.
    EXPECT_EQ(Calls({ "SetTileOffsetAndScale" }), (Names{ "SetTileOffsetAndScale((0.5, 0), (0.5, 0.5))", "SetTileOffsetAndScale((0, 0), (1, 1))" }));
    // The offset must be in place before the scene begins and may only be reset once it has ended,
    // or part of the tile would be drawn with the wrong window.
    EXPECT_TRUE(Journal::InOrder(w.Names(), { "SetTileOffsetAndScale", "BeginScene", "EndScene", "SetTileOffsetAndScale" }));
    ExpectRestored(GFXViewport(0.5f, 0.5f, 0.5f, 0.5f), Quaternion(0, 0, 0, 1), Attributes()->GetFov());
}

TEST_F(RendererMultiViewTest, WithoutAnActiveCameraTheCameraDrawsRefuseAndDrawNothing)
{
    Scene *s = NewScene();
    // The scene does contain a camera, but it is not the active one, and the draws must not fall
    // back on it.
    AddCamera(s, false);
    GFXPixelBuffer *p = nullptr;
    ASSERT_TRUE(GFXPixelBuffer::Create(64 * 64, GFXPixelBuffer::kPixelFormatR8G8B8A8, &p));
    for (Scene *t : { s, static_cast<Scene *>(nullptr) })
    {
        EXPECT_FALSE(r->DrawPanoramic(t, true));
        EXPECT_FALSE(r->DrawCubeFace(t, 0, true));
        EXPECT_FALSE(r->DrawTile(t, 0, 0, 0.5f, 0.5f, true));
        EXPECT_FALSE(r->DrawToPixelBuffer(t, 64, 64, p));
        EXPECT_FALSE(r->DrawToPixelBuffer(t, 640, 640, p));
    }
    // The refusal has to come before the first device call, for the inactive camera as well as for
    // the null scene.
    EXPECT_TRUE(w.Texts().empty()) << Journal::Listing(w.Texts());
    p->Release();
}

TEST_F(RendererMultiViewTest, AParentedCameraKeepsItsLocalRotation)
{
    Scene *s = SceneWithCamera();
    Object *pParent = k.GetObjectFactory()->CreateObject(Object::kTypeGroup, 0);
    ASSERT_TRUE(s->AddObject(pParent));
    // The scene holds its own reference from here on, which is why pParent can still be used
    // below.
    pParent->Release();
    pParent->GetTransform().SetRotation(Angles(0.0f, 0.7f, 0.0f), Transform::kParentSpace);
    ASSERT_TRUE(pParent->GetGroupAttributes()->AddSubObject(pCamera, false));
    // Set after the camera has joined the group, so that these angles are relative to the parent,
    // which is itself turned by 0.7 radians.
    pCamera->GetTransform().SetRotation(Angles(0.2f, 0.1f, 0.0f), Transform::kParentSpace);
    pCamera->GetTransform().Update();
    // The two rotations differ by the parent's turn. A draw that saved the global one and wrote it
    // back as the local one would leave the camera 0.7 radians off, and the checks below would
    // catch it.
    const Quaternion qLocal = pCamera->GetTransform().GetRotation(Transform::kParentSpace);
    const Quaternion qGlobal = pCamera->GetTransform().GetRotation(Transform::kGlobalSpace);
    const float fFov = Attributes()->GetFov();

    EXPECT_TRUE(r->DrawPanoramic(s, false));
    ExpectRestored(GFXViewport(0, 0, 1, 1), qLocal, fFov);
    EXPECT_TRUE(r->DrawCubeFace(s, 3, true));
    ExpectRestored(GFXViewport(0, 0, 1, 1), qLocal, fFov);
    // The global rotation is derived from the parent's and the local one, so it is refreshed
    // before the comparison.
    pCamera->GetTransform().Update();
    EXPECT_TRUE(SameRotation(pCamera->GetTransform().GetRotation(Transform::kGlobalSpace), qGlobal));
    EXPECT_TRUE(pParent->GetGroupAttributes()->RemoveSubObject(pCamera, true));
}

// Layout, eye viewports, aspect factor
struct StereoCase { uint8_t iLayout; GFXViewport aEyes[2]; float fAspect; };

TEST_F(RendererMultiViewTest, StereoDrawsBothEyesApartAndPutsEverythingBack)
{
    Scene *s = SceneWithCamera();
    s->SetBackgroundColor(Color(0x102030FF));
    // Layout 1 puts the eyes side by side, and half the width halves the aspect. Layout 2 stacks
    // them with the first eye in the half that starts at y 0.5, and half the height doubles it.
    // Layouts 3 and 4 interlace both eyes in the target's own viewport and leave the aspect alone.
    const StereoCase aCases[] = {
        { 1, { GFXViewport(0, 0, 0.5f, 1), GFXViewport(0.5f, 0, 0.5f, 1) }, 0.5f },
        { 2, { GFXViewport(0, 0.5f, 1, 0.5f), GFXViewport(0, 0, 1, 0.5f) }, 2.0f },
        { 3, { GFXViewport(0.1f, 0.2f, 0.3f, 0.4f), GFXViewport(0.1f, 0.2f, 0.3f, 0.4f) }, 1.0f },
        { 4, { GFXViewport(0.1f, 0.2f, 0.3f, 0.4f), GFXViewport(0.1f, 0.2f, 0.3f, 0.4f) }, 1.0f },
    };
    const Vector3 vStart(1.0f, 2.0f, 3.0f);
    // Turned a quarter about the vertical axis: its X axis lies along the parent's Z axis
    const Quaternion qTurn = Angles(0.0f, kPi / 2, 0.0f);
    // With the camera turned, its own X axis no longer matches the parent's. An eye moved along
    // the parent's X axis would show up as an error in x.
    pCamera->GetTransform().SetRotation(qTurn, Transform::kParentSpace);
    const Vector3 vAxis = pCamera->GetTransform().GetXAxis(Transform::kParentSpace);
    ASSERT_NEAR(std::fabs(vAxis.z), 1.0f, 1e-5f);
    for (const StereoCase &c : aCases)
    {
        for (bool bClear : { true, false })
        {
            SCOPED_TRACE(::testing::Message() << int(c.iLayout) << " clear " << bClear);
            // Everything that the draw changes is set again in each round, so one failing layout
            // does not spoil the next.
            pCamera->GetTransform().SetTranslation(vStart, Transform::kParentSpace);
            Attributes()->SetAspect(1.5f);
            pTarget->GetViewport()->Set(0.1f, 0.2f, 0.3f, 0.4f);
            aViews.clear();
            w.Clear();
            EXPECT_TRUE(r->DrawStereo(s, 0.06f, 0.45f, c.iLayout, bClear));
            ASSERT_EQ(aViews.size(), 2u);
            const bool bInterlaced = c.iLayout >= 3;
            for (int e = 0; e < 2; ++e)
            {
                const View &v = aViews[e];
                const float fSide = e == 0 ? -1.0f : 1.0f;
                EXPECT_EQ(v.iRoute, e + 1);
                EXPECT_EQ(v.oViewport.fX, c.aEyes[e].fX);         EXPECT_EQ(v.oViewport.fY, c.aEyes[e].fY);
                EXPECT_EQ(v.oViewport.fWidth, c.aEyes[e].fWidth); EXPECT_EQ(v.oViewport.fHeight, c.aEyes[e].fHeight);
                // The eyes are 0.06 apart, so each moves 0.03 from the middle. The projection
                // offset has the opposite sign to the move: the first eye goes to -0.03 along the
                // axis and gets +0.03 here.
                EXPECT_FLOAT_EQ(v.fEye, -fSide * 0.03f);
                EXPECT_NEAR(v.vLocal.x, vStart.x + fSide * 0.03f * vAxis.x, 1e-6f);
                EXPECT_NEAR(v.vLocal.z, vStart.z + fSide * 0.03f * vAxis.z, 1e-6f);
                // With the starting aspect of 1.5 this gives 0.75 for layout 1, 3.0 for layout 2
                // and 1.5 for the interlaced ones.
                EXPECT_FLOAT_EQ(v.fAspect, 1.5f * c.fAspect);
                EXPECT_FLOAT_EQ(v.fFocal, 0.45f);
                EXPECT_FLOAT_EQ(v.fTextScale, c.fAspect);
                EXPECT_EQ(v.bClear, bClear && !bInterlaced);        // the interlaced eyes never clear
            }
            // Interlaced: one clear with the background colour, all channels, before the stencil pattern
            const Names v = Calls({ "Clear", "PrepareStencilForStereoRendering", "BeginScene", "SetOutputRoute" });
            Names aExpected;
            if (bInterlaced && bClear) aExpected.push_back("Clear(1, 1, 1, 1, " + std::to_string(0x102030FFu) + ", 1, 1, 1, 1)");
            if (bInterlaced) aExpected.push_back(c.iLayout == 3 ? "PrepareStencilForStereoRendering(1)" : "PrepareStencilForStereoRendering(0)");
            const std::string sBegin = bClear && !bInterlaced ? "BeginScene(1, 1, 1)" : "BeginScene(0, 0, 0)";
            // The route is chosen before each eye's scene begins and returns to 0 only after the
            // second eye.
            aExpected.insert(aExpected.end(), { "SetOutputRoute(1)", sBegin, "SetOutputRoute(2)", sBegin, "SetOutputRoute(0)" });
            EXPECT_EQ(v, aExpected) << Journal::Listing(v);

            const Vector3 t = pCamera->GetTransform().GetTranslation(Transform::kParentSpace);
            // Exact again: moving the eye back by subtraction could leave a rounding error that
            // grows from frame to frame.
            EXPECT_EQ(t.x, vStart.x); EXPECT_EQ(t.y, vStart.y); EXPECT_EQ(t.z, vStart.z);
            EXPECT_EQ(Attributes()->GetAspect(), 1.5f);
            EXPECT_EQ(Attributes()->GetEyeOffset(), 0.0f);
            EXPECT_EQ(Attributes()->GetFocalPlaneOffset(), 0.0f);
            ExpectRestored(GFXViewport(0.1f, 0.2f, 0.3f, 0.4f), qTurn, Attributes()->GetFov());
        }
    }
}

TEST_F(RendererMultiViewTest, StereoWithoutASceneDrawsTheHUDTwiceWithoutStencil)
{
    // Without a scene there is no background colour, so the clear expected below must use this
    // one.
    r->SetDefaultClearColor(Color(0x203040FF));
    // A queued tree is seen by both eyes, then dropped
    HUDTree *t = Memory::New<HUDTree>();
    r->GetHUDManager()->DrawTree(t);
    std::vector<uint32_t> aQueued;
    // Replaces the fixture's hook, so the views are empty and serve only as a count. It refers to
    // a local list, which is fine because TearDown drops the hook before any later scene begins.
    w.fnBegin = [&]( bool ) { aViews.emplace_back(); aQueued.push_back(r->GetHUDManager()->GetQueuedTreeCount()); };
    EXPECT_TRUE(r->DrawStereo(nullptr, 0.06f, 0.45f, 3, true));
    // The first eye must leave the tree in the queue, otherwise the second would be drawn without
    // its HUD.
    EXPECT_EQ(aQueued, (std::vector<uint32_t>{ 1, 1 }));
    EXPECT_EQ(r->GetHUDManager()->GetQueuedTreeCount(), 0u);
    // The reference from New is the only one left, so the queue no longer holds the tree.
    EXPECT_EQ(t->GetRefCount(), 1u);
    t->Release();
    EXPECT_EQ(Calls({ "Clear", "PrepareStencilForStereoRendering", "SetOutputRoute" }),
              (Names{ "Clear(1, 1, 1, 1, " + std::to_string(0x203040FFu) + ", 1, 1, 1, 1)", "SetOutputRoute(1)", "SetOutputRoute(2)", "SetOutputRoute(0)" }));
    EXPECT_EQ(aViews.size(), 2u);
    EXPECT_EQ(r->GetHUDManager()->GetTextScale(), 1.0f);
}

// Picture size, then the tile counts (0: drawn once into the viewport)
struct PixelCase { uint16_t w, h; uint32_t nx, ny; };

TEST_F(RendererMultiViewTest, PixelBufferDrawsOnceWhenItFitsElseInClippedTiles)
{
    Scene *s = SceneWithCamera();
    // The target is 256 by 192, and a picture larger in either direction is split into as many
    // tiles as cover it, rounded up: 600 by 200 needs 3 across and 2 down, 300 by 500 needs 2 and
    // 3.
    const PixelCase aCases[] = {
        { 128, 96, 0, 0 }, { 256, 192, 0, 0 }, { 100, 192, 0, 0 },  // below and equal
        { 257, 192, 2, 1 }, { 256, 193, 1, 2 }, { 512, 384, 2, 2 },  // just above, exact multiples
        { 600, 200, 3, 2 }, { 300, 500, 2, 3 },
    };
    w.bFillCopies = true;
    for (const PixelCase &c : aCases)
    {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
        GFXPixelBuffer *p = nullptr;
        ASSERT_TRUE(GFXPixelBuffer::Create(uint32_t(c.w) * c.h, GFXPixelBuffer::kPixelFormatR8G8B8A8, &p));
        pTarget->GetViewport()->Set(0.1f, 0.2f, 0.3f, 0.4f);
        aViews.clear();
        w.Clear();
        // Byte 0 of the pattern is compared with the tile's number, so the count starts over for
        // each picture.
        w.iCopies = 0;
        EXPECT_TRUE(r->DrawToPixelBuffer(s, c.w, c.h, p));
        const Names aCopies = Calls({ "CopyToPixelBuffer" });
        if (c.nx == 0)
        {
            ASSERT_EQ(aViews.size(), 1u);
            // The picture takes its own size in pixels out of the target: 100 wide gives 100 / 256
            // = 0.390625, whatever viewport was set before.
            EXPECT_FLOAT_EQ(aViews[0].oViewport.fWidth, float(c.w) / kWidth);
            EXPECT_FLOAT_EQ(aViews[0].oViewport.fHeight, float(c.h) / kHeight);
            EXPECT_TRUE(aViews[0].bClear);
            ASSERT_EQ(aCopies.size(), 1u);
            EXPECT_NE(aCopies[0].find(", 0, 0, " + std::to_string(c.w) + ", " + std::to_string(c.h) + ")"), std::string::npos) << aCopies[0];
            EXPECT_TRUE(Calls({ "SetTileOffsetAndScale" }).empty());
        }
        else
        {
            ASSERT_EQ(aViews.size(), c.nx * c.ny);
            ASSERT_EQ(aCopies.size(), c.nx * c.ny);
            const Names aTiles = Calls({ "SetTileOffsetAndScale" });
            // Two calls for each tile: one sets its window and one resets it.
            ASSERT_EQ(aTiles.size(), 2 * c.nx * c.ny);
            for (uint32_t k = 0; k < c.nx * c.ny; ++k)
            {
                // Tiles run down a column before moving to the next: with 2 across and 3 down,
                // draw 4 is column 1, row 1.
                const uint32_t i = k / c.ny, j = k % c.ny;
                EXPECT_TRUE(aViews[k].oViewport.HasFullArea());
                EXPECT_FLOAT_EQ(aViews[k].vTileMin.x, float(i) / float(c.nx));
                EXPECT_FLOAT_EQ(aViews[k].vTileMin.y, float(j) / float(c.ny));
                EXPECT_FLOAT_EQ(aViews[k].vTileMax.x, float(i + 1) / float(c.nx));
                EXPECT_FLOAT_EQ(aViews[k].vTileMax.y, float(j + 1) / float(c.ny));
                // Tiles at the right and lower edges are copied whole as well. What lies outside
                // the picture is cut off when the tile goes into the destination.
                EXPECT_NE(aCopies[k].find(", 0, 0, 256, 192)"), std::string::npos) << aCopies[k];
            }
        }
        // Every destination pixel comes from the tile over it, at its place in that tile
        ASSERT_TRUE(p->Lock(GFXPixelBuffer::kLockModeRead, 0, 0));
        // Mismatches are counted and checked once, since the largest picture has 196608 pixels and
        // a check for each would flood the output.
        uint32_t iWrong = 0;
        for (uint32_t Y = 0; Y < c.h; ++Y)
            for (uint32_t X = 0; X < c.w; ++X)
            {
                const uint8_t *q = p->GetLockedData(Y * c.w + X);
                const uint32_t ny = c.ny ? c.ny : 1;
                // In the 300 by 500 picture, pixel (299, 400) belongs to tile 1 * 3 + 2 = 5, at
                // column 43 and row 16 within it. An undivided picture comes from copy 0.
                const uint32_t iTile = c.nx ? (X / kWidth) * ny + Y / kHeight : 0;
                const uint32_t cx = c.nx ? X % kWidth : X, ry = c.nx ? Y % kHeight : Y;
                if (q[0] != iTile || q[1] != uint8_t(cx) || q[2] != uint8_t(ry) || q[3] != uint8_t((cx >> 8) | ((ry >> 8) << 4))) ++iWrong;
            }
        p->Unlock();
        EXPECT_EQ(iWrong, 0u);
        ExpectRestored(GFXViewport(0.1f, 0.2f, 0.3f, 0.4f), Quaternion(0, 0, 0, 1), Attributes()->GetFov());
        p->Release();
    }
}

TEST_F(RendererMultiViewTest, PixelBufferRefusesADestinationThatCannotHoldThePicture)
{
    Scene *s = SceneWithCamera();
    GFXPixelBuffer *p = nullptr;
    // One pixel short of 100 by 100, the tightest size that must be refused.
    ASSERT_TRUE(GFXPixelBuffer::Create(100 * 100 - 1, GFXPixelBuffer::kPixelFormatR8G8B8, &p));
    EXPECT_FALSE(r->DrawToPixelBuffer(s, 100, 100, p));
    EXPECT_FALSE(r->DrawToPixelBuffer(s, 1000, 1000, p));
    EXPECT_FALSE(r->DrawToPixelBuffer(s, 0, 10, p));
    EXPECT_FALSE(r->DrawToPixelBuffer(s, 10, 10, nullptr));
    EXPECT_TRUE(w.Texts().empty()) << Journal::Listing(w.Texts());
    // 9900 pixels fit into the 9999 there are, which shows that the refusals came from the size
    // and not from the buffer itself.
    EXPECT_TRUE(r->DrawToPixelBuffer(s, 99, 100, p));               // fits
    p->Release();
    GFXPixelBuffer *q = nullptr;
    // Create answers false for this format but still hands back a buffer, which is used below and
    // has to be released.
    EXPECT_FALSE(GFXPixelBuffer::Create(100, GFXPixelBuffer::PixelFormat(7), &q));
    w.Clear();
    EXPECT_FALSE(r->DrawToPixelBuffer(s, 10, 10, q));               // no pixel size
    EXPECT_TRUE(w.Texts().empty());
    q->Release();
}

TEST_F(RendererMultiViewTest, PixelBufferCopyFailuresStopTheDraw)
{
    Scene *s = SceneWithCamera();
    GFXPixelBuffer *p = nullptr;
    ASSERT_TRUE(GFXPixelBuffer::Create(512 * 384, GFXPixelBuffer::kPixelFormatR8G8B8, &p));
    // Answers are used up in call order: the first copy succeeds and the second does not.
    w.oAnswers["CopyToPixelBuffer"] = { 1, 0 };                     // the second tile's copy fails
    EXPECT_FALSE(r->DrawToPixelBuffer(s, 512, 384, p));
    // The picture needs four tiles, so two views mean that the draw stopped right at the failed
    // copy.
    EXPECT_EQ(aViews.size(), 2u);
    EXPECT_EQ(w.Count("CopyToPixelBuffer"), 2u);
    // The early exit has to put the state back just like a finished draw.
    ExpectRestored(GFXViewport(0, 0, 1, 1), Quaternion(0, 0, 0, 1), Attributes()->GetFov());

    // The null back-end has no copy: false, once and tiled
    w.bRecordOnly = false;
    EXPECT_FALSE(r->DrawToPixelBuffer(s, 128, 96, p));
    EXPECT_FALSE(r->DrawToPixelBuffer(s, 512, 384, p));
    w.bRecordOnly = true;
    p->Release();
}

TEST_F(RendererMultiViewTest, PixelBufferTilesStartWithoutEffectHistoryWhenBloomIsOn)
{
    Scene *s = SceneWithCamera();
    GFXPixelBuffer *p = nullptr;
    ASSERT_TRUE(GFXPixelBuffer::Create(512 * 384, GFXPixelBuffer::kPixelFormatR8G8B8A8, &p));
    // Each tile's draw leaves a valid frame copy behind
    w.fnCopy = [this] { GFXRenderTargetTestAccess::Flags(*pTarget) = GFXRenderTarget::kFSFXColorCopyValid; };
    for (float fBloom : { 0.0f, 0.5f })
    {
        s->SetBloomExposure(fBloom);
        // Set before the first tile too, so that it is held to the same rule as the later ones.
        GFXRenderTargetTestAccess::Flags(*pTarget) = GFXRenderTarget::kFSFXColorCopyValid;
        aViews.clear();
        EXPECT_TRUE(r->DrawToPixelBuffer(s, 512, 384, p));
        ASSERT_EQ(aViews.size(), 4u);
        // With bloom at 0 the flag must still be set when each tile begins. With bloom on it must
        // be gone, because the copy behind it shows a different part of the picture.
        for (const View &v : aViews)
            EXPECT_EQ((v.iFSFXFlags & GFXRenderTarget::kFSFXColorCopyValid) == 0, fBloom > 0.0f) << fBloom;   // effects restarted
    }
    p->Release();
}

} // namespace
