/*
 * Gives scripts and native plug-ins control over a camera object: lens and clip distances,
 * projection and frustum tests, blur and distortion effects, and the distortion map and mesh. Each
 * operation first turns the object into its camera attributes, and an object that is null or no
 * camera makes setters do nothing and getters return a default. Projection and frustum tests
 * recompute the matrices for the current display before using them. The Lua and native bindings at
 * the end hold no camera logic: they read arguments, call the shared operation and push its
 * result.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Camera.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeCallbackOf.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIConversions.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Sphere.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXViewport.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

// Operations ------------------------------------------------------------------------------------

namespace {

typedef ObjectCameraAttributes CA;

// The gate for every operation here. The type is tested as a bit mask, so an object that has other
// type bits as well still passes as long as the camera bit is set.
CA *Camera( const Object *p )
{
    return (p && (p->GetType() & Object::kTypeCamera)) ? p->GetCameraAttributes() : nullptr;
}

// Null without a Kernel or while the Kernel has no device; callers test for it before use.
GFXDevice *Device( )
{
    const Kernel *k = Kernel::GetInstance();
    return k ? k->pGFXDevice : nullptr;
}

} // namespace

// Null comes back only when the object is no camera. Without a device, a render target or a usable
// size, the attributes are returned with their matrices left as they were, so a caller that gets a
// pointer works with whatever was computed last.
CA *AIScriptAPI_Camera::RefreshCameraMatrices( Object *p )
{
    CA *a = Camera(p);
    const GFXDevice *d = Device();
    if (a == nullptr || d == nullptr) return a;
    const int16_t iRotation = d->GetViewportRotation();
    // A camera with a render map gets an aspect of 1 and needs no default render target, so this
    // case must come before the target is looked up.
    if (a->GetRenderMap()) { a->ComputeMatrices(1.0f, iRotation); return a; }
    GFXRenderTarget *t = d->GetDefaultRenderTarget();
    if (t == nullptr) return a;
    const uint16_t W = t->GetWidth(), H = t->GetHeight();
    const GFXViewport &v = *t->GetViewport();
    // These sizes divide in the next statement. The viewport tests are negated comparisons so that
    // NaN is turned away along with values that are too small.
    if (W == 0 || H == 0 || !(v.fWidth >= 0.001f) || !(v.fHeight >= 0.001f)) return a;
    // Height over width, not the usual width over height. A target of 1920 by 1080 with a viewport
    // of 1 by 1 gives 1080 / 1920 = 0.5625; a viewport width of 0.5 doubles that to 1.125. A
    // stretch factor of 1.25 then turns 0.5625 into 0.45.
    float fAspect = (float(H) * v.fHeight) / (float(W) * v.fWidth);
    const float s = d->GetDisplayHorizontalStretchFactor();
    if (s != 0.0f) fAspect /= s;                                    // a zero stretch is left out, as the renderer does
    a->ComputeMatrices(fAspect, iRotation);
    return a;
}

// Scripts speak in degrees, the attributes in radians: 60 is stored as about 1.0472.
void AIScriptAPI_Camera::SetFieldOfView( Object *p, float f )       { if (CA *a = Camera(p)) a->SetFov(f * ScriptAPIConversions::kDegreesToRadians); }
// The minus sign undoes the negation held in the constant, so 1.0472 radians read back as about 60
// degrees.
float AIScriptAPI_Camera::GetFieldOfView( const Object *p )         { const CA *a = Camera(p); return a ? a->GetFov() * -ScriptAPIConversions::kRadiansToDegreesNegated : 0.0f; }
void AIScriptAPI_Camera::SetMinViewDistance( Object *p, float f )   { if (CA *a = Camera(p)) a->SetClipMin(f); }
float AIScriptAPI_Camera::GetMinViewDistance( const Object *p )     { const CA *a = Camera(p); return a ? a->GetClipMin() : 0.0f; }
void AIScriptAPI_Camera::SetMaxViewDistance( Object *p, float f )   { if (CA *a = Camera(p)) a->SetClipMax(f); }
float AIScriptAPI_Camera::GetMaxViewDistance( const Object *p )     { const CA *a = Camera(p); return a ? a->GetClipMax() : 0.0f; }
void AIScriptAPI_Camera::SetAspectRatioScale( Object *p, float f )  { if (CA *a = Camera(p)) a->SetAspect(f); }
// The default is 1 here, a scale that changes nothing, where the other number getters give 0.
float AIScriptAPI_Camera::GetAspectRatioScale( const Object *p )    { const CA *a = Camera(p); return a ? a->GetAspect() : 1.0f; }

void AIScriptAPI_Camera::SetFrustumMargins( Object *p, float l, float r, float t, float b )
{
    // The order is left, right, top, bottom, the same in both bindings.
    if (CA *a = Camera(p)) a->SetFrustumMargins(l, r, t, b);
}

// The projection's coordinates turned back for the viewport rotation
Vector3 AIScriptAPI_Camera::ProjectPoint( Object *p, const Vector3 &v )
{
    const CA *a = RefreshCameraMatrices(p);
    // The zero vector is also a possible projection, so the result alone does not tell a script
    // that the object was no camera.
    if (a == nullptr) return Vector3(0.0f, 0.0f, 0.0f);
    Vector3 o;
    a->ProjectPoint(o, v);
    // Only x and y turn; z is kept. At -90 a projected (0.5, 0.2) becomes (0.2, -0.5). Each case
    // here has its inverse in UnprojectPoint, so the two switches must be changed together.
    switch (Device() ? Device()->GetViewportRotation() : 0)
    {
        case -90:   return Vector3(o.y, -o.x, o.z);
        case 90:    return Vector3(-o.y, o.x, o.z);
        case 180:   return Vector3(-o.x, -o.y, o.z);
        default:    return o;
    }
}

Vector3 AIScriptAPI_Camera::UnprojectPoint( Object *p, const Vector3 &v )
{
    const CA *a = RefreshCameraMatrices(p);
    if (a == nullptr) return Vector3(0.0f, 0.0f, 0.0f);
    // A copy is turned while v is read, so swapping x and y loses neither, and z comes along
    // unchanged.
    Vector3 i = v;
    // The inverse of the turn in ProjectPoint, applied before the matrices are used instead of
    // after. At -90, (0.2, -0.5) goes back to (0.5, 0.2), the example given there.
    switch (Device() ? Device()->GetViewportRotation() : 0)
    {
        case -90:   i.x = -v.y; i.y = v.x; break;
        case 90:    i.x = v.y; i.y = -v.x; break;
        case 180:   i.x = -v.x; i.y = -v.y; break;
        default:    break;
    }
    Vector3 o;
    a->UnProjectPoint(o, i);
    return o;
}

bool AIScriptAPI_Camera::IsPointInFrustum( Object *p, const Vector3 &v )
{
    // The refresh comes first so that the frustum is tested with the aspect of the current
    // display, not with that of an earlier call or frame.
    const CA *a = RefreshCameraMatrices(p);
    return a && a->GetFrustum().IsInside(v, 0.0f);
}

bool AIScriptAPI_Camera::IsSphereInFrustum( Object *p, const Vector3 &v, float r )
{
    const CA *a = RefreshCameraMatrices(p);
    // The short circuit gives false without a camera, before the frustum is touched.
    return a && a->GetFrustum().IntersectFast(Sphere(v, r));
}

// Effects: the attributes' setters keep their ranges
void AIScriptAPI_Camera::SetMotionBlurFactor( Object *p, float f )          { if (CA *a = Camera(p)) a->SetMotionBlurAmount(f); }
// A 0 from this getter and the effect getters after it can be a real setting or the sign of no
// camera; they do not tell the two apart.
float AIScriptAPI_Camera::GetMotionBlurFactor( const Object *p )            { const CA *a = Camera(p); return a ? a->GetMotionBlurAmount() : 0.0f; }
void AIScriptAPI_Camera::SetVelocityBlurFactor( Object *p, float f )        { if (CA *a = Camera(p)) a->SetVelocityBlurAmount(f); }
float AIScriptAPI_Camera::GetVelocityBlurFactor( const Object *p )          { const CA *a = Camera(p); return a ? a->GetVelocityBlurAmount() : 0.0f; }
void AIScriptAPI_Camera::SetDepthBlurFactor( Object *p, float f )           { if (CA *a = Camera(p)) a->SetDepthBlurAmount(f); }
float AIScriptAPI_Camera::GetDepthBlurFactor( const Object *p )             { const CA *a = Camera(p); return a ? a->GetDepthBlurAmount() : 0.0f; }
void AIScriptAPI_Camera::SetDepthBlurFocusRangeMin( Object *p, float f )    { if (CA *a = Camera(p)) a->SetDepthBlurFocusMin(f); }
float AIScriptAPI_Camera::GetDepthBlurFocusRangeMin( const Object *p )      { const CA *a = Camera(p); return a ? a->GetDepthBlurFocusMin() : 0.0f; }
void AIScriptAPI_Camera::SetDepthBlurFocusRangeMax( Object *p, float f )    { if (CA *a = Camera(p)) a->SetDepthBlurFocusMax(f); }
float AIScriptAPI_Camera::GetDepthBlurFocusRangeMax( const Object *p )      { const CA *a = Camera(p); return a ? a->GetDepthBlurFocusMax() : 0.0f; }
void AIScriptAPI_Camera::SetDistortionFactor( Object *p, float f )          { if (CA *a = Camera(p)) a->SetDistortionAmount(f); }
float AIScriptAPI_Camera::GetDistortionFactor( const Object *p )            { const CA *a = Camera(p); return a ? a->GetDistortionAmount() : 0.0f; }
void AIScriptAPI_Camera::SetDistortionAmplitude( Object *p, float f )       { if (CA *a = Camera(p)) a->SetDistortionAmplitude(f); }
float AIScriptAPI_Camera::GetDistortionAmplitude( const Object *p )         { const CA *a = Camera(p); return a ? a->GetDistortionAmplitude() : 0.0f; }
void AIScriptAPI_Camera::SetDistortionFrequency( Object *p, float f )       { if (CA *a = Camera(p)) a->SetDistortionFrequency(f); }
float AIScriptAPI_Camera::GetDistortionFrequency( const Object *p )         { const CA *a = Camera(p); return a ? a->GetDistortionFrequency() : 0.0f; }
void AIScriptAPI_Camera::SetDistortionTiling( Object *p, float f )          { if (CA *a = Camera(p)) a->SetDistortionTiling(f); }
float AIScriptAPI_Camera::GetDistortionTiling( const Object *p )            { const CA *a = Camera(p); return a ? a->GetDistortionTiling() : 0.0f; }
void AIScriptAPI_Camera::SetDistortionMapFactor( Object *p, float f )       { if (CA *a = Camera(p)) a->SetDistortionMapAmount(f); }
float AIScriptAPI_Camera::GetDistortionMapFactor( const Object *p )         { const CA *a = Camera(p); return a ? a->GetDistortionMapAmount() : 0.0f; }
void AIScriptAPI_Camera::SetDistortionMapAmplitude( Object *p, float f )    { if (CA *a = Camera(p)) a->SetDistortionMapAmplitude(f); }
float AIScriptAPI_Camera::GetDistortionMapAmplitude( const Object *p )      { const CA *a = Camera(p); return a ? a->GetDistortionMapAmplitude() : 0.0f; }

void AIScriptAPI_Camera::SetDistortionMapUVOffset( Object *p, float u, float v )
{
    // The attributes keep the two axes apart, so one script call becomes two setter calls, u to X
    // and v to Y.
    if (CA *a = Camera(p)) { a->SetDistortionMapOffsetX(u); a->SetDistortionMapOffsetY(v); }
}

// Both outputs are written on every path, with or without a camera. The Lua pair getter counts on
// this, as it passes variables that hold no value yet.
void AIScriptAPI_Camera::GetDistortionMapUVOffset( const Object *p, float &u, float &v )
{
    const CA *a = Camera(p);
    u = a ? a->GetDistortionMapOffsetX() : 0.0f;
    v = a ? a->GetDistortionMapOffsetY() : 0.0f;
}

void AIScriptAPI_Camera::SetDistortionMapUVScale( Object *p, float u, float v )
{
    if (CA *a = Camera(p)) { a->SetDistortionMapScaleX(u); a->SetDistortionMapScaleY(v); }
}

// Like the offset getter, this must write both outputs even without a camera.
void AIScriptAPI_Camera::GetDistortionMapUVScale( const Object *p, float &u, float &v )
{
    const CA *a = Camera(p);
    u = a ? a->GetDistortionMapScaleX() : 0.0f;
    v = a ? a->GetDistortionMapScaleY() : 0.0f;
}

// The modes are passed on as raw bytes, u for the horizontal wrap and v for the vertical one.
void AIScriptAPI_Camera::SetDistortionMapAddressingMode( Object *p, uint8_t u, uint8_t v )
{
    if (CA *a = Camera(p)) { a->SetDistortionMapWrapU(u); a->SetDistortionMapWrapV(v); }
}

// Both outputs are written even without a camera, since the Lua caller leaves its two bytes unset.
void AIScriptAPI_Camera::GetDistortionMapAddressingMode( const Object *p, uint8_t &u, uint8_t &v )
{
    const CA *a = Camera(p);
    u = a ? a->GetDistortionMapWrapU() : 0;
    v = a ? a->GetDistortionMapWrapV() : 0;
}

// The lookup's reference goes once the camera holds its own
void AIScriptAPI_Camera::SetDistortionMap( Object *p, const String &sName, uint8_t iMapType )
{
    CA *a = Camera(p);
    if (a == nullptr) return;
    // An empty name clears the map by setting a null texture. This happens before the map type is
    // looked at, so any type will do, and no resource factory is needed.
    if (sName.IsEmpty()) { a->SetDistortionMapTexture(nullptr); return; }
    // Turns the script's map type into a resource type. Any value other than the two known ones
    // gives 0, which ends the call further down with the camera's current map untouched.
    const uint32_t iType = iMapType == CA::kDistortionMapTexture  ? uint32_t(Resource::kTypeTexture)
                         : iMapType == CA::kDistortionMapPixelMap ? uint32_t(Resource::kTypePixelMap) : 0u;
    ResourceFactory *f = Kernel::GetInstance() ? Kernel::GetInstance()->pResourceFactory : nullptr;
    if (iType == 0 || f == nullptr) return;
    // The name is resolved through the running AI model before the factory sees it. If no resource
    // is found, the camera keeps the map it has.
    Resource *r = f->GetResource(iType, ScriptAPICall::ResolveRunningAIModelResourceName(sName));
    if (r == nullptr) return;
    // The casts rest on iType: the factory was asked for exactly this type, and the same value
    // picks the setter.
    if (iType == Resource::kTypeTexture) a->SetDistortionMapTexture(static_cast<GFXTexture *>(r));
    else                                 a->SetDistortionMapPixelMap(static_cast<GFXPixelMap *>(r));
    r->Release();
}

// The factory's reference goes once the camera holds its own: replacing the mesh frees the old one
GFXMesh *AIScriptAPI_Camera::CreateDistortionMesh( Object *p )
{
    CA *a = Camera(p);
    ResourceFactory *f = Kernel::GetInstance() ? Kernel::GetInstance()->pResourceFactory : nullptr;
    // Camera and factory are both checked before anything is created, so no temporary mesh is made
    // without a camera to hold it.
    if (a == nullptr || f == nullptr) return nullptr;
    Resource *r = f->CreateTemporaryResource(Resource::kTypeMesh);
    if (r == nullptr) return nullptr;
    GFXMesh *m = static_cast<GFXMesh *>(r);
    // The camera must take the mesh before the factory's reference is released; the other way
    // round, the mesh could be freed while still needed here.
    a->SetDistortionMesh(m);
    r->Release();
    // The caller gets a borrowed pointer and owes no Release. It lasts only as long as something,
    // normally the camera, still holds the mesh, so creating another one can leave it dangling.
    return m;
}

// Borrowed as well: no reference is added here for the caller.
GFXMesh *AIScriptAPI_Camera::GetDistortionMesh( const Object *p )          { const CA *a = Camera(p); return a ? a->GetDistortionMesh() : nullptr; }
// A switch apart from the mesh itself: creating a mesh does not call it, so a script makes both
// calls.
void AIScriptAPI_Camera::EnableDistortionMesh( Object *p, bool b )          { if (CA *a = Camera(p)) a->SetDistortionMeshEnabled(b); }
void AIScriptAPI_Camera::SetDistortionMeshClearFlag( Object *p, bool b )    { if (CA *a = Camera(p)) a->SetDistortionMeshClearBefore(b); }

void AIScriptAPI_Camera::SetDistortionMeshClearColor( Object *p, float r, float g, float b )
{
    CA *a = Camera(p);
    if (a == nullptr) return;
    // The colour is kept as three separate bytes, so each channel is converted on its own; there
    // is no alpha.
    a->SetDistortionMeshClearRed(GFXColor::FloatToByte(r));
    a->SetDistortionMeshClearGreen(GFXColor::FloatToByte(g));
    a->SetDistortionMeshClearBlue(GFXColor::FloatToByte(b));
}

// Lua binding -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// Needed because the Lua functions and aliases that follow share the names of the operations:
// C::ProjectPoint is the operation, plain ProjectPoint the binding.
typedef AIScriptAPI_Camera C;

// The handle kind is given with the read. A null result can be passed straight on, since every
// operation accepts a null object.
Object *ObjectAt( lua_State *L, int i ) { return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject)); }
// Takes three positions in a row: with i = 2 it reads 2, 3 and 4, so an argument after the point
// stands at 5.
Vector3 PointAt( lua_State *L, int i )  { return Vector3(ReadNumber(L, i), ReadNumber(L, i + 1), ReadNumber(L, i + 2)); }
// The 3 returned is the number of results Lua takes from the stack, in the order x, y, z.
int Push3( lua_State *L, const Vector3 &v ) { PushNumber(L, v.x); PushNumber(L, v.y); PushNumber(L, v.z); return 3; }

// The operation is a template argument, so each one gets a Lua function of its own with no lookup
// at run time. An operation fits only if its signature matches these types exactly.
typedef void  (*Setter)( Object *, float );
typedef float (*Getter)( const Object * );
template<Setter f> int Set( lua_State *L )  { Object *p = ObjectAt(L, 1); f(p, ReadNumber(L, 2)); return 0; }
template<Getter f> int Get( lua_State *L )  { PushNumber(L, f(ObjectAt(L, 1))); return 1; }

typedef void  (*PairSetter)( Object *, float, float );
typedef void  (*PairGetter)( const Object *, float &, float & );
template<PairSetter f> int SetPair( lua_State *L ) { Object *p = ObjectAt(L, 1); const float u = ReadNumber(L, 2); f(p, u, ReadNumber(L, 3)); return 0; }
// u and v start without a value, which holds only as long as each getter used here writes both,
// camera or not.
template<PairGetter f> int GetPair( lua_State *L ) { float u, v; f(ObjectAt(L, 1), u, v); PushNumber(L, u); PushNumber(L, v); return 2; }

// Number setters and getters
constexpr lua_CFunction SetFieldOfView = Set<C::SetFieldOfView>, GetFieldOfView = Get<C::GetFieldOfView>;
// Each alias gives a template instance the plain name of its operation. A new number property
// needs its setter and getter in the class and one such line here.
constexpr lua_CFunction SetMinViewDistance = Set<C::SetMinViewDistance>, GetMinViewDistance = Get<C::GetMinViewDistance>;
constexpr lua_CFunction SetMaxViewDistance = Set<C::SetMaxViewDistance>, GetMaxViewDistance = Get<C::GetMaxViewDistance>;
constexpr lua_CFunction SetAspectRatioScale = Set<C::SetAspectRatioScale>, GetAspectRatioScale = Get<C::GetAspectRatioScale>;
constexpr lua_CFunction SetMotionBlurFactor = Set<C::SetMotionBlurFactor>, GetMotionBlurFactor = Get<C::GetMotionBlurFactor>;
constexpr lua_CFunction SetVelocityBlurFactor = Set<C::SetVelocityBlurFactor>, GetVelocityBlurFactor = Get<C::GetVelocityBlurFactor>;
constexpr lua_CFunction SetDepthBlurFactor = Set<C::SetDepthBlurFactor>, GetDepthBlurFactor = Get<C::GetDepthBlurFactor>;
constexpr lua_CFunction SetDepthBlurFocusRangeMin = Set<C::SetDepthBlurFocusRangeMin>, GetDepthBlurFocusRangeMin = Get<C::GetDepthBlurFocusRangeMin>;
constexpr lua_CFunction SetDepthBlurFocusRangeMax = Set<C::SetDepthBlurFocusRangeMax>, GetDepthBlurFocusRangeMax = Get<C::GetDepthBlurFocusRangeMax>;
constexpr lua_CFunction SetDistortionFactor = Set<C::SetDistortionFactor>, GetDistortionFactor = Get<C::GetDistortionFactor>;
constexpr lua_CFunction SetDistortionAmplitude = Set<C::SetDistortionAmplitude>, GetDistortionAmplitude = Get<C::GetDistortionAmplitude>;
constexpr lua_CFunction SetDistortionFrequency = Set<C::SetDistortionFrequency>, GetDistortionFrequency = Get<C::GetDistortionFrequency>;
constexpr lua_CFunction SetDistortionTiling = Set<C::SetDistortionTiling>, GetDistortionTiling = Get<C::GetDistortionTiling>;
constexpr lua_CFunction SetDistortionMapFactor = Set<C::SetDistortionMapFactor>, GetDistortionMapFactor = Get<C::GetDistortionMapFactor>;
constexpr lua_CFunction SetDistortionMapAmplitude = Set<C::SetDistortionMapAmplitude>, GetDistortionMapAmplitude = Get<C::GetDistortionMapAmplitude>;
// Two numbers each way: the setter reads positions 2 and 3, the getter returns two results.
constexpr lua_CFunction SetDistortionMapUVOffset = SetPair<C::SetDistortionMapUVOffset>, GetDistortionMapUVOffset = GetPair<C::GetDistortionMapUVOffset>;
constexpr lua_CFunction SetDistortionMapUVScale = SetPair<C::SetDistortionMapUVScale>, GetDistortionMapUVScale = GetPair<C::GetDistortionMapUVScale>;

int ProjectPoint( lua_State *L )        { Object *p = ObjectAt(L, 1); return Push3(L, C::ProjectPoint(p, PointAt(L, 2))); }
int UnprojectPoint( lua_State *L )      { Object *p = ObjectAt(L, 1); return Push3(L, C::UnprojectPoint(p, PointAt(L, 2))); }
int IsPointInFrustum( lua_State *L )    { Object *p = ObjectAt(L, 1); PushBoolean(L, C::IsPointInFrustum(p, PointAt(L, 2))); return 1; }
// The point fills positions 2 to 4, so the radius is read from 5.
int IsSphereInFrustum( lua_State *L )   { Object *p = ObjectAt(L, 1); const Vector3 v = PointAt(L, 2); PushBoolean(L, C::IsSphereInFrustum(p, v, ReadNumber(L, 5))); return 1; }

int SetFrustumMargins( lua_State *L )
{
    Object *p = ObjectAt(L, 1);
    // Read into locals first, so the positions are taken in a fixed order whatever order the call
    // evaluates its arguments in.
    const float l = ReadNumber(L, 2), r = ReadNumber(L, 3), t = ReadNumber(L, 4), b = ReadNumber(L, 5);
    C::SetFrustumMargins(p, l, r, t, b);
    return 0;
}

int SetDistortionMapAddressingMode( lua_State *L )
{
    Object *p = ObjectAt(L, 1);
    const uint8_t u = ReadByte(L, 2);
    C::SetDistortionMapAddressingMode(p, u, ReadByte(L, 3));
    return 0;
}

int GetDistortionMapAddressingMode( lua_State *L )
{
    // Left unset on purpose, as the operation fills both in every case.
    uint8_t u, v;
    C::GetDistortionMapAddressingMode(ObjectAt(L, 1), u, v);
    PushUnsigned(L, u);
    PushUnsigned(L, v);
    return 2;
}

// The map type is read only with a name
int SetDistortionMap( lua_State *L )
{
    Object *p = ObjectAt(L, 1);
    const char *s = ReadText(L, 2);
    // A missing text and an empty one are treated alike: both clear the map. The 0 then passed as
    // the type has no effect, since the operation returns before it looks at it.
    const bool bName = s && s[0];
    C::SetDistortionMap(p, String(bName ? s : ""), bName ? ReadByte(L, 3) : 0);
    return 0;
}

// A null mesh becomes nil, so a script can test the result directly. The 1 returned covers both
// cases.
int PushMesh( lua_State *L, GFXMesh *m ) { if (m) PushHandle(L, AIStack::kHandleMesh, m); else PushNil(L); return 1; }
int CreateDistortionMesh( lua_State *L ) { return PushMesh(L, C::CreateDistortionMesh(ObjectAt(L, 1))); }
int GetDistortionMesh( lua_State *L )   { return PushMesh(L, C::GetDistortionMesh(ObjectAt(L, 1))); }
int EnableDistortionMesh( lua_State *L ) { Object *p = ObjectAt(L, 1); C::EnableDistortionMesh(p, ReadBoolean(L, 2)); return 0; }
int SetDistortionMeshClearFlag( lua_State *L ) { Object *p = ObjectAt(L, 1); C::SetDistortionMeshClearFlag(p, ReadBoolean(L, 2)); return 0; }

int SetDistortionMeshClearColor( lua_State *L )
{
    Object *p = ObjectAt(L, 1);
    // The channels come as separate numbers and turn into bytes only inside the operation.
    const float r = ReadNumber(L, 2), g = ReadNumber(L, 3), b = ReadNumber(L, 4);
    C::SetDistortionMeshClearColor(p, r, g, b);
    return 0;
}

} // namespace

// Native binding -----------------------------------------------------------------------------------

namespace {

// The camera object is the first argument of each native function here, so its position is fixed
// at 0.
Object *NObject( const NativeArgs &a )                  { return static_cast<Object *>(a.ReadHandle(0, AIStack::kHandleObject)); }
// Native positions are one lower than in Lua: with k = 1 the point fills 1 to 3, and a sphere's
// radius follows at 4.
Vector3 NPoint( const NativeArgs &a, uint32_t k )       { return Vector3(a.ReadNumber(k), a.ReadNumber(k + 1), a.ReadNumber(k + 2)); }
void NPush3( NativeResults &r, const Vector3 &v )       { r.PushNumber(v.x); r.PushNumber(v.y); r.PushNumber(v.z); }

// Variadic, so that a body may contain commas and several statements, as the pair getters need.
#define VELMO_NATIVE( Name, ... ) VELMO_NATIVE_CALLBACK_BODY(Name, __VA_ARGS__)

// Builds a setter and a getter from one property name by pasting: FieldOfView gives SetFieldOfView
// and GetFieldOfView. Both must exist in the class under exactly these names.
#define VELMO_NATIVE_NUMBER( Name )                                                             \
    VELMO_NATIVE(Set##Name, C::Set##Name(NObject(A), A.ReadNumber(1)))                          \
    VELMO_NATIVE(Get##Name, R.PushNumber(C::Get##Name(NObject(A))))
// The same properties as the Lua number aliases above; one added there needs a line here to reach
// native plug-ins.
VELMO_NATIVE_NUMBER(FieldOfView)
VELMO_NATIVE_NUMBER(MinViewDistance)
VELMO_NATIVE_NUMBER(MaxViewDistance)
VELMO_NATIVE_NUMBER(AspectRatioScale)
VELMO_NATIVE_NUMBER(MotionBlurFactor)
VELMO_NATIVE_NUMBER(VelocityBlurFactor)
VELMO_NATIVE_NUMBER(DepthBlurFactor)
VELMO_NATIVE_NUMBER(DepthBlurFocusRangeMin)
VELMO_NATIVE_NUMBER(DepthBlurFocusRangeMax)
VELMO_NATIVE_NUMBER(DistortionFactor)
VELMO_NATIVE_NUMBER(DistortionAmplitude)
VELMO_NATIVE_NUMBER(DistortionFrequency)
VELMO_NATIVE_NUMBER(DistortionTiling)
VELMO_NATIVE_NUMBER(DistortionMapFactor)
VELMO_NATIVE_NUMBER(DistortionMapAmplitude)
#undef VELMO_NATIVE_NUMBER

#define VELMO_NATIVE_PAIR( Name )                                                               \
    VELMO_NATIVE(Set##Name, C::Set##Name(NObject(A), A.ReadNumber(1), A.ReadNumber(2)))         \
    VELMO_NATIVE(Get##Name, float u = 0.0f; float v = 0.0f; C::Get##Name(NObject(A), u, v); R.PushNumber(u); R.PushNumber(v))
VELMO_NATIVE_PAIR(DistortionMapUVOffset)
VELMO_NATIVE_PAIR(DistortionMapUVScale)
#undef VELMO_NATIVE_PAIR

// Points: the matrices refreshed for the current display by the operations
VELMO_NATIVE(ProjectPoint,          NPush3(R, C::ProjectPoint(NObject(A), NPoint(A, 1))))
VELMO_NATIVE(UnprojectPoint,        NPush3(R, C::UnprojectPoint(NObject(A), NPoint(A, 1))))
VELMO_NATIVE(IsPointInFrustum,      R.PushBoolean(C::IsPointInFrustum(NObject(A), NPoint(A, 1))))
VELMO_NATIVE(IsSphereInFrustum,     R.PushBoolean(C::IsSphereInFrustum(NObject(A), NPoint(A, 1), A.ReadNumber(4))))
VELMO_NATIVE(SetFrustumMargins,     C::SetFrustumMargins(NObject(A), A.ReadNumber(1), A.ReadNumber(2), A.ReadNumber(3), A.ReadNumber(4)))

VELMO_NATIVE(SetDistortionMapAddressingMode, C::SetDistortionMapAddressingMode(NObject(A), A.ReadByte(1), A.ReadByte(2)))
VELMO_NATIVE(GetDistortionMapAddressingMode,
             uint8_t u = 0; uint8_t v = 0; C::GetDistortionMapAddressingMode(NObject(A), u, v); R.PushUnsigned(u); R.PushUnsigned(v))

// The map type is read only with a name
VELMO_NATIVE(SetDistortionMap,
             const char *s = A.ReadText(1).GetBuffer(); const bool bName = s && s[0];
             C::SetDistortionMap(NObject(A), String(bName ? s : ""), bName ? A.ReadByte(2) : 0))

VELMO_NATIVE(CreateDistortionMesh,  R.PushHandle(AIStack::kHandleMesh, C::CreateDistortionMesh(NObject(A))))
VELMO_NATIVE(GetDistortionMesh,     R.PushHandle(AIStack::kHandleMesh, C::GetDistortionMesh(NObject(A))))
VELMO_NATIVE(EnableDistortionMesh,  C::EnableDistortionMesh(NObject(A), A.ReadBoolean(1)))
VELMO_NATIVE(SetDistortionMeshClearFlag, C::SetDistortionMeshClearFlag(NObject(A), A.ReadBoolean(1)))
VELMO_NATIVE(SetDistortionMeshClearColor, C::SetDistortionMeshClearColor(NObject(A), A.ReadNumber(1), A.ReadNumber(2), A.ReadNumber(3)))
#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

// Names the record list for the include that follows, so it must be defined first. Both stand at
// the end, after the bindings of either kind.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Camera.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
