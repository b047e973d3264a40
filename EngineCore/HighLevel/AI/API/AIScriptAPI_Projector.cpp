/*
 * Exposes an object's projector settings to AI scripts through one set of operations with two thin
 * layers on top, one called from Lua and one called with native argument arrays. Both layers
 * resolve a handle to an object, read the other arguments by position and call the same operation,
 * so a change of behaviour belongs in the operation. Each operation reaches the attributes through
 * GetProjector, directly or by way of GetMapMovie, and its null result turns the call into a no-op
 * or a neutral value. No state is kept here: what is read or written lives in the object's
 * attributes.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Projector.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIConversions.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectProjectorAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

namespace {

// pi / 180 and 180 / pi as single-precision values, applied in double precision
constexpr double kToRadians = 0.01745329238474369;
// The attributes hold the field of view in radians while scripts use degrees: 90 degrees is stored
// as about 1.5708 and comes back as 90 through this factor.
constexpr double kToDegrees = 57.295780181884766;

// Translates the script's map type into the resource type to look up. Any number outside the five
// known kinds gives kTypeNone, which SetMap uses to reject the call before it touches the factory.
Resource::Type ResourceTypeOfMap( uint8_t iMapType )
{
    switch (iMapType)
    {
        case ObjectProjectorAttributes::kMapTexture:     return Resource::kTypeTexture;
        case ObjectProjectorAttributes::kMapTextureClip: return Resource::kTypeTextureClip;
        case ObjectProjectorAttributes::kMapRenderMap:   return Resource::kTypeRenderMap;
        case ObjectProjectorAttributes::kMapMovie:       return Resource::kTypeMovie;
        case ObjectProjectorAttributes::kMapPixelMap:    return Resource::kTypePixelMap;
        default:                                         return Resource::kTypeNone;
    }
}

} // namespace

// Operations ---------------------------------------------------------------------------------------

ObjectProjectorAttributes *AIScriptAPI_Projector::GetProjector( const Object *p )
{
    // The type is a set of bits, so an object can be a projector and something else as well. The
    // attributes are asked for only once the projector bit is found.
    return (p && (p->GetType() & Object::kTypeProjector)) ? p->GetProjectorAttributes() : nullptr;
}

MOVMovie *AIScriptAPI_Projector::GetMapMovie( const Object *p )
{
    const ObjectProjectorAttributes *a = GetProjector(p);
    // The map type is checked before the map is fetched as a movie, so the three playback
    // operations do nothing for a texture, clip, render map or pixel map.
    return (a && a->GetMapType() == ObjectProjectorAttributes::kMapMovie) ? a->GetMapAsMovie() : nullptr;
}

void AIScriptAPI_Projector::SetColor( Object *p, float r, float g, float b )
{
    ObjectProjectorAttributes *a = GetProjector(p);
    if (a == nullptr) return;
    // The opacity byte is carried over as it is, not through a float
    GFXColor c = ScriptAPIConversions::ColorFromComponents(r, g, b, 1.0f);
    // The opacity is the low byte of the packed colour. It replaces the 1.0 given above, which is
    // only a placeholder; without this line each colour change would make the projector opaque.
    c.SetA8(uint8_t(a->GetColor().GetR8G8B8A8() & 0xFFu));
    a->SetColor(c);
}

void AIScriptAPI_Projector::GetColor( const Object *p, float (&aRGB)[3] )
{
    const ObjectProjectorAttributes *a = GetProjector(p);
    ScriptAPIConversions::ComponentsFromColor(a ? a->GetColor() : GFXColor(0.0f, 0.0f, 0.0f, 0.0f), aRGB);
}

void AIScriptAPI_Projector::SetOpacity( Object *p, float f )
{
    ObjectProjectorAttributes *a = GetProjector(p);
    if (a == nullptr) return;
    GFXColor c = a->GetColor();
    // Colour and opacity share one value in the attributes, so the whole colour is read, its
    // opacity replaced and the result stored again.
    c.SetAF(f);
    a->SetColor(c);
}

float AIScriptAPI_Projector::GetOpacity( const Object *p )
{
    const ObjectProjectorAttributes *a = GetProjector(p);
    return a ? a->GetColor().GetAF() : 0.0f;
}

void AIScriptAPI_Projector::SetFieldOfView( Object *p, float fDegrees )
{
    // The product is formed in double precision and rounded to float once, at the end.
    if (ObjectProjectorAttributes *a = GetProjector(p)) a->SetPerspFov(float(double(fDegrees) * kToRadians));
}

float AIScriptAPI_Projector::GetFieldOfView( const Object *p )
{
    const ObjectProjectorAttributes *a = GetProjector(p);
    return a ? float(double(a->GetPerspFov()) * kToDegrees) : 0.0f;
}

void AIScriptAPI_Projector::SetMinClipDistance( Object *p, float f )    { if (ObjectProjectorAttributes *a = GetProjector(p)) a->SetClipMin(f); }
void AIScriptAPI_Projector::SetMaxClipDistance( Object *p, float f )    { if (ObjectProjectorAttributes *a = GetProjector(p)) a->SetClipMax(f); }
float AIScriptAPI_Projector::GetMinClipDistance( const Object *p )      { const ObjectProjectorAttributes *a = GetProjector(p); return a ? a->GetClipMin() : 0.0f; }
float AIScriptAPI_Projector::GetMaxClipDistance( const Object *p )      { const ObjectProjectorAttributes *a = GetProjector(p); return a ? a->GetClipMax() : 0.0f; }

// Assigns or drops the projected map. The checks run from cheap to costly, and the current map
// stays in place on every early return except the one for an empty name.
void AIScriptAPI_Projector::SetMap( Object *p, const String &sName, uint8_t iMapType )
{
    ObjectProjectorAttributes *a = GetProjector(p);
    if (a == nullptr) return;
    // This comes before the type check, so an empty name drops the map whatever type number goes
    // with it.
    if (sName.IsEmpty()) { a->SetMapAsUnknown(); return; }
    const Resource::Type eType = ResourceTypeOfMap(iMapType);
    ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
    if (eType == Resource::kTypeNone || f == nullptr) return;
    // The lookup hands over a reference, which the Release at the end of the function gives back.
    // The returns above hold nothing yet and need no cleanup.
    Resource *r = f->GetResource(eType, ScriptAPICall::ResolveRunningAIModelResourceName(sName));
    if (r == nullptr) return;
    // The casts rely on the resource having been requested with the type that matches iMapType.
    // The default branch can only be the pixel map, because unknown types have already returned.
    switch (iMapType)
    {
        case ObjectProjectorAttributes::kMapTexture:     a->SetMapAsTexture(static_cast<GFXTexture *>(r));         break;
        case ObjectProjectorAttributes::kMapTextureClip: a->SetMapAsTextureClip(static_cast<GFXTextureClip *>(r)); break;
        case ObjectProjectorAttributes::kMapRenderMap:   a->SetMapAsRenderMap(static_cast<GFXRenderMap *>(r));     break;
        case ObjectProjectorAttributes::kMapMovie:       a->SetMapAsMovie(static_cast<MOVMovie *>(r));             break;
        default:                                         a->SetMapAsPixelMap(static_cast<GFXPixelMap *>(r));       break;
    }
    r->Release();
}

void AIScriptAPI_Projector::PlayMapMovie( Object *p )   { if (MOVMovie *m = GetMapMovie(p)) m->Play(); }
void AIScriptAPI_Projector::PauseMapMovie( Object *p )  { if (MOVMovie *m = GetMapMovie(p)) m->Pause(); }
void AIScriptAPI_Projector::StopMapMovie( Object *p )   { if (MOVMovie *m = GetMapMovie(p)) m->Stop(); }

void AIScriptAPI_Projector::SetClipMaskBit( Object *p, uint32_t iBit, bool b )
{
    if (ObjectProjectorAttributes *a = GetProjector(p)) a->GetClipMask().Set(iBit % 32u, b);  // the mask ignores bits from 16 on
}

// Uses the same wrap as the setter, so both address the same bit: 33 reads bit 1, just as setting
// 33 writes bit 1.
bool AIScriptAPI_Projector::GetClipMaskBit( const Object *p, uint32_t iBit )
{
    const ObjectProjectorAttributes *a = GetProjector(p);
    return a && a->GetClipMask().Get(iBit % 32u);
}

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// The binding functions below carry the same names as the operations, so the P:: prefix is what
// makes a call reach the operation and not the binding itself.
typedef AIScriptAPI_Projector P;

// Lua arguments count from 1, and the object handle is argument 1 in each binding of this package.
Object *ObjectAt( lua_State *L, int i )     { return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject)); }
uint32_t BitAt( lua_State *L, int i )       { return ReadIndex(L, i); }

int GetColor( lua_State *L )
{
    float a[3];
    P::GetColor(ObjectAt(L, 1), a);
    for (float f : a) PushNumber(L, f);
    // The return value of a Lua C function is the number of results it pushed, here red, green and
    // blue in that order.
    return 3;
}

int SetMap( lua_State *L )
{
    const char *pName = ReadText(L, 2);
    // Text that reads as null is passed on as the empty name, so such a call drops the current
    // map.
    P::SetMap(ObjectAt(L, 1), String(pName ? pName : ""), ReadByte(L, 3));
    return 0;
}

int SetColor( lua_State *L )            { P::SetColor(ObjectAt(L, 1), ReadNumber(L, 2), ReadNumber(L, 3), ReadNumber(L, 4)); return 0; }
int SetOpacity( lua_State *L )          { P::SetOpacity(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetOpacity( lua_State *L )          { PushNumber(L, P::GetOpacity(ObjectAt(L, 1))); return 1; }
int SetFieldOfView( lua_State *L )      { P::SetFieldOfView(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetFieldOfView( lua_State *L )      { PushNumber(L, P::GetFieldOfView(ObjectAt(L, 1))); return 1; }
int SetMinClipDistance( lua_State *L )  { P::SetMinClipDistance(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetMinClipDistance( lua_State *L )  { PushNumber(L, P::GetMinClipDistance(ObjectAt(L, 1))); return 1; }
int SetMaxClipDistance( lua_State *L )  { P::SetMaxClipDistance(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetMaxClipDistance( lua_State *L )  { PushNumber(L, P::GetMaxClipDistance(ObjectAt(L, 1))); return 1; }
int PlayMapMovie( lua_State *L )        { P::PlayMapMovie(ObjectAt(L, 1)); return 0; }
int PauseMapMovie( lua_State *L )       { P::PauseMapMovie(ObjectAt(L, 1)); return 0; }
int StopMapMovie( lua_State *L )        { P::StopMapMovie(ObjectAt(L, 1)); return 0; }
int SetClipMaskBit( lua_State *L )      { P::SetClipMaskBit(ObjectAt(L, 1), BitAt(L, 2), ReadBoolean(L, 3)); return 0; }
int GetClipMaskBit( lua_State *L )      { PushBoolean(L, P::GetClipMaskBit(ObjectAt(L, 1), BitAt(L, 2))); return 1; }

} // namespace

// Native binding ----------------------------------------------------------------------------------

namespace {

typedef VLMX::AIVariable V;

// Native arguments count from 0, so k is one less than the index of the same argument in the Lua
// bindings.
Object *NObject( const NativeArgs &a, uint32_t k )   { return static_cast<Object *>(a.ReadHandle(k, AIStack::kHandleObject)); }
uint32_t NBit( const NativeArgs &a, uint32_t k )     { return a.ReadIndex(k); }

// Each row becomes one callback: A reads the arguments, R collects the results and its count is
// returned, so setters that push nothing return 0. The body is variadic because it may contain
// commas and several statements.
#define VELMO_NATIVE( Name, ... ) \
    int Native##Name( int argc, const V *args, V *results ) { const NativeArgs A(argc, args); NativeResults R(results); __VA_ARGS__; return R.GetCount(); }

// The rows mirror the Lua bindings and have to be changed along with them. In SetMap the type is
// cut to its low byte, so 257 acts as 1.
VELMO_NATIVE(SetColor,              P::SetColor(NObject(A, 0), A.ReadNumber(1), A.ReadNumber(2), A.ReadNumber(3)))
VELMO_NATIVE(GetColor,              float c[3]; P::GetColor(NObject(A, 0), c); for (float f : c) R.PushNumber(f))
VELMO_NATIVE(SetOpacity,            P::SetOpacity(NObject(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(GetOpacity,            R.PushNumber(P::GetOpacity(NObject(A, 0))))
VELMO_NATIVE(SetFieldOfView,        P::SetFieldOfView(NObject(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(GetFieldOfView,        R.PushNumber(P::GetFieldOfView(NObject(A, 0))))
VELMO_NATIVE(SetMinClipDistance,    P::SetMinClipDistance(NObject(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(GetMinClipDistance,    R.PushNumber(P::GetMinClipDistance(NObject(A, 0))))
VELMO_NATIVE(SetMaxClipDistance,    P::SetMaxClipDistance(NObject(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(GetMaxClipDistance,    R.PushNumber(P::GetMaxClipDistance(NObject(A, 0))))
VELMO_NATIVE(SetMap,                const char *p = A.ReadText(1).GetBuffer(); P::SetMap(NObject(A, 0), String(p ? p : ""), uint8_t(A.ReadIndex(2) & 0xFFu)))
VELMO_NATIVE(PlayMapMovie,          P::PlayMapMovie(NObject(A, 0)))
VELMO_NATIVE(PauseMapMovie,         P::PauseMapMovie(NObject(A, 0)))
VELMO_NATIVE(StopMapMovie,          P::StopMapMovie(NObject(A, 0)))
VELMO_NATIVE(SetClipMaskBit,        P::SetClipMaskBit(NObject(A, 0), NBit(A, 1), A.ReadBoolean(2)))
VELMO_NATIVE(GetClipMaskBit,        R.PushBoolean(P::GetClipMaskBit(NObject(A, 0), NBit(A, 1))))

#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

// The macro has to be defined before the header below is included. The bindings above are local to
// this translation unit, so tables that refer to them must be built here, after their definitions.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Projector.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
