// Package "camera" through the Lua harness: records, the projection settings, point projection and
// frustum tests against the display (rotation, window and viewport shape, render maps), the blur
// and distortion settings with their ranges, the distortion map and the distortion mesh.
// Helpers: __rotate(angle) turns the device's viewport, __viewport(w, h) sets the window target's
// viewport fractions, __rendermap(h) gives a camera a render map, __maps(h) gives the map type
// and the reference counts of the texture "Ripples" and the pixel map "Waves", __mesh(h) the
// distortion mesh switches and clear colour, __meshes() counts
// the factory's temporary meshes, __same(h1, h2) compares two handles' entries and __fov(h)
// gives the bits of the stored field of view; __raw(h, x, y, z) the camera's own projection.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Camera.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIConstant.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIFunction.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXViewport.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/ObjectScriptCase.h"

#include <lua.hpp>

#include <cstring>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;

namespace {

// Fixture for the script cases below. The helpers are plain Lua C functions with no pointer to the
// fixture, so they reach the world and the two named resources through the static pCurrent. That
// allows one live fixture at a time, and a helper may run only between Prepare and Finish.
class CameraCaseTest : public VelmoTest::ObjectScriptCaseTest
{
protected:
    // The base class goes first, because registering the helpers needs the Lua state of the
    // prepared world. pCurrent is set before any script can call a helper.
    void Prepare( VelmoTest::ScriptWorld &w ) override
    {
        ObjectScriptCaseTest::Prepare(w);
        pCurrent = this;
        ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
        // The fixture keeps the reference it gets here for both resources, so __maps reports a
        // count of 1 for each while no camera uses them. A camera that takes one raises its count
        // to 2, and the DistortionMap row reads exactly that.
        pTexture = f->CreatePersistantResource(Resource::kTypeTexture, String("Ripples"));
        pPixelMap = f->CreatePersistantResource(Resource::kTypePixelMap, String("Waves"));
        // Copies the viewport by value, since __viewport later writes into the target's own
        // viewport object and a saved pointer would only show the changed fractions.
        if (GFXRenderTarget *t = Target()) oSavedViewport = *t->GetViewport();
        lua_register(w.L(), "__rotate", Rotate);
        lua_register(w.L(), "__viewport", SetViewport);
        lua_register(w.L(), "__rendermap", GiveRenderMap);
        lua_register(w.L(), "__maps", Maps);
        lua_register(w.L(), "__meshes", Meshes);
        lua_register(w.L(), "__same", Same);
        lua_register(w.L(), "__fov", FovBits);
        lua_register(w.L(), "__mesh", MeshSettings);
        lua_register(w.L(), "__raw", RawProjection);
    }
    // Rotation and viewport belong to the kernel's device and not to the script world, so they
    // would carry over into the next case if they were not put back here. The fixture's own
    // references are released only after the base class has finished, and pCurrent is cleared
    // last.
    void Finish( VelmoTest::ScriptWorld &w ) override
    {
        Kernel::GetInstance()->pGFXDevice->SetViewportRotation(0);
        if (GFXRenderTarget *t = Target()) *t->GetViewport() = oSavedViewport;
        ObjectScriptCaseTest::Finish(w);
        if (pTexture) pTexture->Release();
        if (pPixelMap) pPixelMap->Release();
        pCurrent = nullptr;
    }

    static GFXRenderTarget *Target( )   { return Kernel::GetInstance()->pGFXDevice->GetDefaultRenderTarget(); }
    // Scripts hold a handle as light userdata whose pointer value is the handle number, so the
    // pointer is turned back into a 32-bit number and looked up among the temporary handles. The
    // result is null when there is no entry. The entry's kind is not checked: callers that cast to
    // Object must be given an object handle, while __same may also be given meshes.
    static void *Entry( lua_State *L, int i )
    {
        const AIStack::Handle *e = pCurrent->w->pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, i))));
        return e ? e->pPointer : nullptr;
    }
    // The rotation changes the aspect the camera projects with. At 90 or -90 degrees the 800 x 600
    // window counts as 600 x 800, so the point (1.5, 2, 0) lands at x = 1.5 / 10 * 800 / 600 =
    // 0.2, where the upright window gives 0.1125.
    static int Rotate( lua_State *L )   { Kernel::GetInstance()->pGFXDevice->SetViewportRotation(int16_t(lua_tonumber(L, 1))); return 0; }
    // Sets the origin to 0, 0 and takes width and height as fractions of the window. With 0.5, 1
    // the 800 x 600 window leaves 400 x 600, so the aspect becomes 600 / 400 = 1.5 and x doubles
    // from 0.1125 to 0.225. A width of 0.0005 is 0.4 of a pixel, which the cases use as a viewport
    // without area.
    static int SetViewport( lua_State *L )
    {
        if (GFXRenderTarget *t = Target()) t->GetViewport()->Set(0.0f, 0.0f, float(lua_tonumber(L, 1)), float(lua_tonumber(L, 2)));
        return 0;
    }
    // Creates an unnamed render map and hands it to the camera in the first argument, which must
    // be a camera object. With it the aspect is 1, so (1.5, 2, 0) seen from a distance of 10 gives
    // x = 0.15 whatever the window's viewport is.
    static int GiveRenderMap( lua_State *L )
    {
        Object *p = static_cast<Object *>(Entry(L, 1));
        Resource *r = Kernel::GetInstance()->pResourceFactory->CreateTemporaryResource(Resource::kTypeRenderMap);
        if (p && r) p->GetCameraAttributes()->SetRenderMap(static_cast<GFXRenderMap *>(r));
        // Gives up the reference from creating the map, also when the handle had no entry, so the
        // helper itself never keeps a render map alive.
        if (r) r->Release();
        return 0;
    }
    // Returns the kind first, -1 when the object has no camera attributes, then the counts of
    // Ripples and Waves. The counts are read through the fixture's own pointers, so they can be
    // checked after the camera has let go of a map. In the DistortionMap row a type of 261 reads
    // back as 5, because only the low byte counts: 261 - 256 = 5.
    static int Maps( lua_State *L )
    {
        const Object *p = static_cast<const Object *>(Entry(L, 1));
        const ObjectCameraAttributes *a = p ? p->GetCameraAttributes() : nullptr;
        lua_pushnumber(L, a ? a->GetDistortionMapKind() : -1);
        lua_pushnumber(L, pCurrent->pTexture->GetRefCount());
        lua_pushnumber(L, pCurrent->pPixelMap->GetRefCount());
        return 3;
    }
    // Reads the stored values directly, as the clear colour is kept in whole steps from 0 to 255.
    // The fraction is cut and not rounded: 0.5 * 255 = 127.5 gives 127 and 0.999 * 255 = 254.7
    // gives 254. Values beyond the range are clamped, so 1.2 gives 255 and -3 gives 0, and NaN
    // gives 0.
    static int MeshSettings( lua_State *L )
    {
        const Object *p = static_cast<const Object *>(Entry(L, 1));
        const ObjectCameraAttributes *a = p ? p->GetCameraAttributes() : nullptr;
        // Without a camera the helper returns no values at all, so a case that collects its
        // results gets a shorter list and not a row of zeros.
        if (a == nullptr) return 0;
        lua_pushboolean(L, a->GetDistortionMeshEnabled());
        lua_pushboolean(L, a->GetDistortionMeshClearBefore());
        lua_pushnumber(L, a->GetDistortionMeshClearRed());
        lua_pushnumber(L, a->GetDistortionMeshClearGreen());
        lua_pushnumber(L, a->GetDistortionMeshClearBlue());
        return 5;
    }
    // The camera's own projection of a point, with the matrices it holds (not turned back)
    static int RawProjection( lua_State *L )
    {
        const Object *p = static_cast<const Object *>(Entry(L, 1));
        const ObjectCameraAttributes *a = p ? p->GetCameraAttributes() : nullptr;
        if (a == nullptr) return 0;
        Vector3 o;
        a->ProjectPoint(o, Vector3(float(lua_tonumber(L, 2)), float(lua_tonumber(L, 3)), float(lua_tonumber(L, 4))));
        lua_pushnumber(L, o.x);
        lua_pushnumber(L, o.y);
        lua_pushnumber(L, o.z);
        return 3;
    }
    // Counts temporary meshes of the whole factory, not of one camera. Cases therefore take a
    // first reading and compare differences, as N0 does in TwoDistortionMeshes.
    static int Meshes( lua_State *L )   { lua_pushnumber(L, Kernel::GetInstance()->pResourceFactory->GetLoadedTemporaryResourceCount(Resource::kTypeMesh)); return 1; }
    // Compares the entries and not the handle values, since two handles may stand for one object.
    // Two handles without an entry do not count as the same; otherwise a pair of failed calls
    // would pass.
    static int Same( lua_State *L )     { lua_pushboolean(L, Entry(L, 1) != nullptr && Entry(L, 1) == Entry(L, 2)); return 1; }
    // Returns the float's bit pattern as eight hex digits, so the check is exact and free of
    // decimal rounding. Setting 90 must store 3FC90FDB, the float nearest to pi / 2, which shows
    // that the script's degrees are kept as radians. An object without camera gives eight zeros.
    static int FovBits( lua_State *L )
    {
        const Object *p = static_cast<const Object *>(Entry(L, 1));
        const ObjectCameraAttributes *a = p ? p->GetCameraAttributes() : nullptr;
        const float f = a ? a->GetFov() : 0.0f;
        uint32_t i;
        // Copying the bytes is the well-defined way to see a float's bits; reading it through a
        // uint32_t pointer would break the aliasing rules.
        std::memcpy(&i, &f, 4);
        char sHex[16];
        std::snprintf(sHex, sizeof sHex, "%08X", i);
        lua_pushstring(L, sHex);
        return 1;
    }

    // Set in Prepare and cleared in Finish; the static helpers read it without a null check.
    static CameraCaseTest *pCurrent;
    // One reference each is owned by the fixture and released in Finish.
    Resource *pTexture = nullptr, *pPixelMap = nullptr;
    GFXViewport oSavedViewport;
};
CameraCaseTest *CameraCaseTest::pCurrent = nullptr;

// Checks the package's records without a Lua state. Scripts and callers depend on names, order and
// parameter texts, so inserting a function in the middle shifts the indices below and shows up
// here.
TEST(AIScriptAPI_CameraRecordsTest, RecordsAndConstants)
{
    const ScriptAPIPackage &p = AIScriptAPI_Camera::oInstance;
    EXPECT_STREQ(p.GetName(), "camera");
    // An assertion that ends the test, because the table below reads records by index up to 46,
    // the last one of 47.
    ASSERT_EQ(p.GetFunctionCount(), 47u);
    // Transcribed by hand: a few of each shape
    const struct { uint32_t i; const char *pName, *pParameters, *pResults; } a[] = {
        { 0, "setFieldOfView", "hObject, nAngle", "" },
        { 6, "projectPoint", "hObject, x, y, z", "x, y, z" },
        { 9, "isSphereInFrustum", "hObject, x, y, z, nRadius", "bInFrustum" },
        { 10, "setFrustumMargins", "hObject, nLeft, nRight, nTop, nBottom", "" },
        { 12, "getAspectRatioScale", "hObject", "nValue" },
        { 13, "setMotionBlurFactor", "hObject, nValue", "" },
        { 36, "getDistortionMapUVOffset", "hObject", "u, v" },
        { 40, "getDistortionMapAddressingMode", "hObject", "kAddressingModeU, kAddressingModeV" },
        { 41, "setDistortionMap", "hObject, sMapName, kMapType", "" },
        { 42, "createDistortionMesh", "hObject", "hMesh" },
        { 46, "setDistortionMeshClearColor", "hObject, r, g, b", "" },
    };
    // The table gives the index of each record, and the trace adds the function's name to a
    // failure so that a shifted order can be told from a wrong text.
    for (const auto &r : a)
    {
        const ScriptAPIFunction &f = *p.GetFunctionAt(r.i);
        SCOPED_TRACE(r.pName);
        EXPECT_STREQ(f.pName, r.pName);
        EXPECT_STREQ(f.pParameterNames, r.pParameters);
        EXPECT_STREQ(f.pResultNames, r.pResults);
    }
    // Covers all 47 records, not just the ones in the table; the index is printed because the
    // names are not compared here.
    for (uint32_t i = 0; i < p.GetFunctionCount(); ++i) EXPECT_EQ(int(p.GetFunctionAt(i)->bHidden), 0) << i;
    const struct { const char *pName; float f; } k[] = {
        { "kMapTypeUnknown", 0 }, { "kMapTypeTexture", 1 }, { "kMapTypePixelMap", 5 }, { "kAddressingModeClamp", 1 }, { "kAddressingModeRepeat", 0 },
    };
    // Must hold before the loop, which reads five records from both lists side by side. The order
    // of the constants is therefore checked along with their values.
    ASSERT_EQ(p.GetConstantCount(), 5u);
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_STREQ(p.GetConstantAt(i)->pName, k[i].pName);
        EXPECT_EQ(p.GetConstantAt(i)->uValue.fNumber, k[i].f);
    }
}

// A camera at (0, 0, 10) looking down -z: half opening 45 degrees (tangent 1), view 1 to 101
#define CAM "local C, c = camera, __object(1) object.setTranslation(c, 0, 0, 10, object.kGlobalSpace) " \
            "C.setFieldOfView(c, 45) C.setMinViewDistance(c, 1) C.setMaxViewDistance(c, 101) " \
            "local r = {} local function P(...) for _, v in ipairs({ ... }) do r[#r + 1] = v end end " \
            "local function N(x) if x < 0 then return -math.floor(-x * 10000 + 0.5) / 10000 end return math.floor(x * 10000 + 0.5) / 10000 end " \
            "local function PN(...) for _, v in ipairs({ ... }) do r[#r + 1] = N(v) end end "

const ScriptCase aCases[] = {
    { "ProjectionSettings", "", 0,
      "local C, c = camera, __object(1) local r = { C.getFieldOfView(c), C.getMinViewDistance(c), C.getMaxViewDistance(c), C.getAspectRatioScale(c) } "
      "C.setFieldOfView(c, 90) r[#r + 1] = __fov(c) r[#r + 1] = C.getFieldOfView(c) "
      "C.setMinViewDistance(c, 500) C.setMaxViewDistance(c, -2) C.setAspectRatioScale(c, 0/0) "
      "r[#r + 1] = C.getMinViewDistance(c) r[#r + 1] = C.getMaxViewDistance(c) r[#r + 1] = C.getAspectRatioScale(c) ~= C.getAspectRatioScale(c) "
      "C.setAspectRatioScale(c, '2.5 ') r[#r + 1] = C.getAspectRatioScale(c) return unpack(r)",
      "22, 0.100000001, 1000, 1, \"3FC90FDB\", 90, 500, -2, true, 2.5", "" },
    { "DefaultsForWhatIsNotACamera", "", 0,
      "local C, d = camera, __object(0) local r = {} local function P(...) for _, v in ipairs({ ... }) do r[#r + 1] = v end end "
      "C.setFieldOfView(d, 10) C.setAspectRatioScale(d, 3) C.setFrustumMargins(d, 1, 1, 1, 1) C.setMotionBlurFactor(d, 1) "
      "C.setDistortionMap(d, 'Ripples', 1) C.setDistortionMeshClearColor(d, 1, 1, 1) C.enableDistortionMesh(__handle(4), false) "
      "for _, h in ipairs({ d, __handle(4), __handle(16), 'x', 0/0 }) do "
      "P(C.getFieldOfView(h), C.getAspectRatioScale(h), C.getMinViewDistance(h), C.getMotionBlurFactor(h), C.getDistortionTiling(h)) "
      "P(C.projectPoint(h, 1, 2, 3)) P(C.unprojectPoint(h, 1, 2, 3)) P(C.isPointInFrustum(h, 0, 0, 0), C.isSphereInFrustum(h, 0, 0, 0, 1e9)) "
      "P(C.getDistortionMapUVOffset(h)) P(C.getDistortionMapUVScale(h)) P(C.getDistortionMapAddressingMode(h)) "
      "P(C.createDistortionMesh(h) == nil, C.getDistortionMesh(h) == nil) end "
      "local s = '' for i = 1, #r do s = s .. tostring(r[i]) .. ' ' end "
      "local e = '0 1 0 0 0 0 0 0 0 0 0 false false 0 0 0 0 0 0 true true ' return s == e .. e .. e .. e .. e, __maps(d)",
      "true, -1, 1, 1", "" },
    // One placement worked by hand: window 800 x 600 gives the aspect 600 / 800
    { "ProjectByHand", "", 0,
      CAM "PN(C.projectPoint(c, 1.5, 2, 0)) PN(C.projectPoint(c, 0, 0, 9)) PN(C.projectPoint(c, 0, 0, -91)) "
      "PN(C.unprojectPoint(c, 0.1125, 0.2, 0.818)) "
      "__viewport(0.5, 1) PN(C.projectPoint(c, 1.5, 2, 0)) C.setAspectRatioScale(c, 2) PN(C.projectPoint(c, 1.5, 2, 0)) "
      "return unpack(r)",
      "0.112499997, 0.200000003, 0.818000019, 0, 0, -1, 0, 0, 1, 1.5, 2, 0, 0.224999994, 0.200000003, 0.818000019, 0.449999988, 0.200000003, 0.818000019", "" },
    // Rotations: the projection turned back; unprojecting gives the point again
    { "ProjectAtEachRotation", "", 0,
      CAM "for _, a in ipairs({ 0, 90, -90, 180 }) do __rotate(a) local x, y, z = C.projectPoint(c, 1.5, 2, 0) PN(x, y) "
      "local u, v, w = C.unprojectPoint(c, x, y, z) PN(u, v, w) end return unpack(r)",
      "0.112499997, 0.200000003, 1.5, 2, 0, 0.200000003, 0.200000003, 1.5, 2, 0, 0.200000003, 0.200000003, 1.5, 2, 0, 0.112499997, 0.200000003, 1.5, 2, 0", "" },
    { "RightEdgeAtNinety", "", 0,
      CAM "__rotate(90) local x, y, z = C.unprojectPoint(c, 0, 1, 0.5) PN(C.projectPoint(c, x, y, z)) PN(__raw(c, x, y, z)) "
      "return unpack(r)",
      "0, 1, 0.5, 1, 0, 0.5", "" },
    // Into a render map the aspect is 1 times the scale, whatever the window
    { "RenderMapIgnoresTheWindow", "", 0,
      CAM "__rendermap(c) PN(C.projectPoint(c, 1.5, 2, 0)) __viewport(0.25, 1) PN(C.projectPoint(c, 1.5, 2, 0)) "
      "C.setAspectRatioScale(c, 0.5) PN(C.projectPoint(c, 1.5, 2, 0)) return unpack(r)",
      "0.150000006, 0.200000003, 0.818000019, 0.150000006, 0.200000003, 0.818000019, 0.075000003, 0.200000003, 0.818000019", "" },
    // A viewport without area keeps the last matrices
    { "EmptyViewportKeepsTheLastMatrices", "", 0,
      CAM "PN(C.projectPoint(c, 1.5, 2, 0)) __viewport(0.0005, 1) C.setFieldOfView(c, 10) object.setTranslation(c, 0, 0, 20, 0) "
      "PN(C.projectPoint(c, 1.5, 2, 0)) P(C.isPointInFrustum(c, 0, 0, 9.5)) __viewport(1, 0) PN(C.projectPoint(c, 1.5, 2, 0)) "
      "__viewport(1, 1) P(C.isPointInFrustum(c, 0, 0, 9.5)) return unpack(r)",
      "0.112499997, 0.200000003, 0.818000019, 0.112499997, 0.200000003, 0.818000019, false, 0.112499997, 0.200000003, 0.818000019, true", "" },
    // Frustum: a point on a plane is inside, a radius-0 sphere there is not; margins widen their side
    { "FrustumTests", "", 0,
      CAM "P(C.isPointInFrustum(c, 0, 0, 0), C.isPointInFrustum(c, 0, 0, 11), C.isPointInFrustum(c, 0, 0, -95)) "
      "P(C.isPointInFrustum(c, 0, 0, 9), C.isSphereInFrustum(c, 0, 0, 9, 0), C.isSphereInFrustum(c, 0, 0, 8.5, 0)) "
      "P(C.isSphereInFrustum(c, 0, 0, 9.5, 0.6), C.isSphereInFrustum(c, 0, 0, 9.5, 0.4), C.isSphereInFrustum(c, 0, 0, 9.5, -1)) "
      "P(C.isPointInFrustum(c, 0, 10.5, 0), C.isPointInFrustum(c, 13.5, 0, 0), C.isPointInFrustum(c, -13.5, 0, 0), C.isPointInFrustum(c, 13, 0, 0)) "
      "C.setFrustumMargins(c, 0, 1, 0, -1) P(C.isPointInFrustum(c, 13.5, 0, 0), C.isPointInFrustum(c, -13.5, 0, 0), C.isPointInFrustum(c, 0, -10.5, 0)) "
      "C.setFrustumMargins(c, 1, 0, 1, 0) P(C.isPointInFrustum(c, 13.5, 0, 0), C.isPointInFrustum(c, -13.5, 0, 0), C.isPointInFrustum(c, 0, 10.5, 0)) "
      "C.setFrustumMargins(c, 0, 0, 0, 0.000001) P(C.isPointInFrustum(c, 0, -10.00001, 0)) "
      "return unpack(r)",
      "true, false, false, true, false, true, true, false, false, false, false, false, true, true, false, false, false, true, true, false", "" },
    // Effects: each setter's range, at and beyond its bounds and NaN
    { "EffectRanges", "", 0,
      "local C, c = camera, __object(1) local r = {} "
      "local T = { { 'MotionBlurFactor', 0, 1 }, { 'VelocityBlurFactor', 0, 1 }, { 'DepthBlurFactor', 0, 1 }, { 'DistortionFactor', 0, 1 }, "
      "{ 'DistortionAmplitude', 0, 1 }, { 'DistortionMapFactor', 0, 1 }, { 'DistortionMapAmplitude', 0, 1 }, "
      "{ 'DepthBlurFocusRangeMin', 0, nil }, { 'DepthBlurFocusRangeMax', 0, nil }, { 'DistortionFrequency', nil, nil }, { 'DistortionTiling', nil, nil } } "
      "for _, t in ipairs(T) do local s = '' for _, v in ipairs({ -1, 0, 0.3, 1, 1.5, 500, 0/0 }) do C['set' .. t[1]](c, v) "
      "local g = C['get' .. t[1]](c) s = s .. (g ~= g and 'nan' or tostring(g)) .. ' ' end r[#r + 1] = s end return unpack(r)",
      "\"0 0 0.30000001192093 1 1 1 0 \", \"0 0 0.30000001192093 1 1 1 0 \", \"0 0 0.30000001192093 1 1 1 0 \", \"0 0 0.30000001192093 1 1 1 0 \", "
      "\"0 0 0.30000001192093 1 1 1 0 \", \"0 0 0.30000001192093 1 1 1 0 \", \"0 0 0.30000001192093 1 1 1 0 \", "
      "\"0 0 0.30000001192093 1 1.5 500 0 \", \"0 0 0.30000001192093 1 1.5 500 0 \", \"-1 0 0.30000001192093 1 1.5 500 nan \", \"-1 0 0.30000001192093 1 1.5 500 nan \"", "" },
    { "MapPairsAndAddressing", "", 0,
      "local C, c = camera, __object(1) local r = {} local function P(...) for _, v in ipairs({ ... }) do r[#r + 1] = v end end "
      "C.setDistortionMapUVOffset(c, 100, -100) P(C.getDistortionMapUVOffset(c)) C.setDistortionMapUVOffset(c, 0/0, 63.5) P(C.getDistortionMapUVOffset(c)) "
      "C.setDistortionMapUVScale(c, -1, 80) P(C.getDistortionMapUVScale(c)) C.setDistortionMapUVScale(c, 2) P(C.getDistortionMapUVScale(c)) "
      "C.setDistortionMapAmplitude(c, 0.3) C.setDistortionMapFactor(c, 0) P(C.getDistortionMapAmplitude(c)) "
      "C.setDistortionMapAddressingMode(c, C.kAddressingModeClamp, C.kAddressingModeRepeat) P(C.getDistortionMapAddressingMode(c)) "
      "C.setDistortionMapAddressingMode(c, 257, -1) P(C.getDistortionMapAddressingMode(c)) C.setDistortionMapAddressingMode(c, 2.9) P(C.getDistortionMapAddressingMode(c)) "
      "return unpack(r)",
      "64, -64, -64, 63.5, 0, 64, 2, 0, 0.300000012, 1, 0, 1, 255, 2, 0", "" },
    { "MeshSwitchesAndClearColor", "", 0,
      "local C, c = camera, __object(1) local a = __object(1) local r = {} "
      "C.enableDistortionMesh(c, false) C.setDistortionMeshClearFlag(c, 1) C.setDistortionMeshClearColor(c, 0.5, 1.2, -3) "
      "C.setDistortionMeshClearColor(a, 0/0, 1, 0.999) r = { __mesh(c) } for _, v in ipairs({ __mesh(a) }) do r[#r + 1] = v end return unpack(r)",
      "false, true, 127, 255, 0, true, false, 0, 255, 254", "" },
    // The distortion map: texture or pixel map by name, one reference held by the camera
    { "DistortionMap", "", 0,
      "local C, c = camera, __object(1) local r = {} local function P(...) for _, v in ipairs({ ... }) do r[#r + 1] = v end end "
      "P(__maps(c)) C.setDistortionMap(c, 'Ripples', C.kMapTypeTexture) P(__maps(c)) "
      "C.setDistortionMap(c, 'Waves', 261) P(__maps(c)) C.setDistortionMap(c, 'Ripples', 1) P(__maps(c)) "
      "C.setDistortionMap(c, 'Nothing', 5) P(__maps(c)) C.setDistortionMap(c, 'Waves', 2) P(__maps(c)) C.setDistortionMap(c, 'Waves') P(__maps(c)) "
      "C.setDistortionMap(c, '', 5) P(__maps(c)) C.setDistortionMap(c, 'Waves', 5) C.setDistortionMap(c) P(__maps(c)) "
      "return unpack(r)",
      "0, 1, 1, 1, 2, 1, 5, 1, 2, 1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 2, 1, 0, 1, 1, 0, 1, 1",
      "warning 3 Cannot open resource file 'Resources/PixelMaps/Nothing.pmp' for load\nwarning 3 Could not load resource 'Nothing'" },
    // Meshes: a second one replaces the first, which then goes; handles of kind 16
    { "TwoDistortionMeshes", "N0 = __meshes() local C, c = camera, __object(1) local m1 = C.createDistortionMesh(c) local m2 = C.createDistortionMesh(c) "
      "local g = C.getDistortionMesh(c) S1, S2, N1 = __same(g, m2), __same(g, m1), __meshes() - N0", 0,
      "local g = camera.getDistortionMesh(__obj(1)) return S1, S2, N1, __meshes() - N0, g, camera.getDistortionMesh(__object(1))",
      "true, false, 2, 1, <h:16>, nil", "" },
};
// Runs the rows with the fixture above, whose Prepare registers the helpers that their scripts
// call. A new row needs no further code unless it needs a new helper.
VELMO_SCRIPT_CASES(CameraCaseTest, Camera, aCases)

} // namespace
