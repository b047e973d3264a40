/*
 * Lets scripts read and change the light of an object. Each operation first passes the object
 * through GetLight, the one place that decides whether there is a light to work on; on null a
 * setter skips its write and a getter gives its neutral result. Lua and native callbacks decode
 * their arguments, use the same clip mask bit conversion and call the same operations, so the
 * rules for objects without a light hold for both. Nothing is stored here between calls.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Light.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIConversions.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeCallbackOf.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

// Operations ---------------------------------------------------------------------------------------

ObjectLightAttributes *AIScriptAPI_Light::GetLight( const Object *p )
{
    // The type is tested as a bit, so an object that carries further type bits still passes, where
    // a comparison for equality would turn it away. The result may still be null, and it is not
    // const even for a const object, which lets getters and setters share this function.
    return (p && (p->GetType() & Object::kTypeLight)) ? p->GetLightAttributes() : nullptr;
}

bool AIScriptAPI_Light::GetType( const Object *p, uint16_t &iType )
{
    const ObjectLightAttributes *a = GetLight(p);
    // iType is written only when there is a light. Otherwise it keeps the caller's value, so the
    // bool has to be looked at first.
    if (a) iType = a->GetType();
    return a != nullptr;
}

// False covers both a light that is not dynamic and an object with no light; GetType is the call
// that tells these apart.
bool AIScriptAPI_Light::IsDynamic( const Object *p )            { const ObjectLightAttributes *a = GetLight(p); return a && a->IsDynamic(); }
void AIScriptAPI_Light::SetDynamic( Object *p, bool b )         { if (ObjectLightAttributes *a = GetLight(p)) a->SetDynamic(b); }
bool AIScriptAPI_Light::IsActive( const Object *p )             { const ObjectLightAttributes *a = GetLight(p); return a && a->IsActive(); }
void AIScriptAPI_Light::SetActive( Object *p, bool b )          { if (ObjectLightAttributes *a = GetLight(p)) a->SetActive(b); }

void AIScriptAPI_Light::SetColor( Object *p, float r, float g, float b )
{
    // Scripts supply three components, so the alpha is filled in here and they cannot choose it.
    if (ObjectLightAttributes *a = GetLight(p)) a->SetColor(ScriptAPIConversions::ColorFromComponents(r, g, b, 1.0f));
}

// The reference to an array of exactly three floats makes the compiler refuse a buffer of another
// size.
void AIScriptAPI_Light::GetColor( const Object *p, float (&aRGB)[3] )
{
    const ObjectLightAttributes *a = GetLight(p);
    ScriptAPIConversions::ComponentsFromColor(a ? a->GetColor() : GFXColor(0.0f, 0.0f, 0.0f, 0.0f), aRGB);
}

void AIScriptAPI_Light::SetClipMaskBit( Object *p, uint32_t iBit, bool b )
{
    if (ObjectLightAttributes *a = GetLight(p)) a->GetClipMask().Set(iBit, b);      // the mask ignores bits from 16 on
}

bool AIScriptAPI_Light::GetClipMaskBit( const Object *p, uint32_t iBit )
{
    const ObjectLightAttributes *a = GetLight(p);
    // A clear bit and a missing light both read as false.
    return a && a->GetClipMask().Get(iBit);
}

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
typedef AIScriptAPI_Light P;

Object *ObjectAt( lua_State *L, int i )     { return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject)); }
// The script's number becomes a bit index through the shared conversion. The native BitAt uses it
// too, and changing just one of them would make the bindings disagree.
uint32_t BitAt( lua_State *L, int i )       { return ScriptAPIConversions::ClipMaskBitFromNumber(ReadNumber(L, i)); }

int GetType( lua_State *L )
{
    uint16_t i = 0;
    // The decision rests on the bool and not on the value, so a type of 0 would still be pushed as
    // a number. One result is pushed on either path, which the single return count relies on.
    if (P::GetType(ObjectAt(L, 1), i)) PushUnsigned(L, i); else PushNil(L);
    return 1;
}

int IsDynamic( lua_State *L )       { PushBoolean(L, P::IsDynamic(ObjectAt(L, 1))); return 1; }
int SetDynamic( lua_State *L )      { P::SetDynamic(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int IsActive( lua_State *L )        { PushBoolean(L, P::IsActive(ObjectAt(L, 1))); return 1; }
int SetActive( lua_State *L )       { P::SetActive(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int SetColor( lua_State *L )        { P::SetColor(ObjectAt(L, 1), ReadNumber(L, 2), ReadNumber(L, 3), ReadNumber(L, 4)); return 0; }
int SetClipMaskBit( lua_State *L )  { P::SetClipMaskBit(ObjectAt(L, 1), BitAt(L, 2), ReadBoolean(L, 3)); return 0; }
int GetClipMaskBit( lua_State *L )  { PushBoolean(L, P::GetClipMaskBit(ObjectAt(L, 1), BitAt(L, 2))); return 1; }

int GetColor( lua_State *L )
{
    float a[3];
    P::GetColor(ObjectAt(L, 1), a);
    // Pushed in the order red, green, blue, which is the order in which the script receives its
    // three results. The count returned below must match the length of this array.
    for (float f : a) PushNumber(L, f);
    return 3;
}

} // namespace

// Native binding ------------------------------------------------------------------------------------

namespace {

// Indexes start at 0 here, against 1 in the Lua callbacks.
Object *ObjectAt( const NativeArgs &a, uint32_t k )  { return static_cast<Object *>(a.ReadHandle(k, AIStack::kHandleObject)); }
uint32_t BitAt( const NativeArgs &a, uint32_t k )    { return ScriptAPIConversions::ClipMaskBitFromNumber(a.ReadNumber(k)); }

// nil, not 0, without a light
void GetType( const NativeArgs &a, NativeResults &r )
{
    uint16_t i = 0;
    if (P::GetType(ObjectAt(a, 0), i)) r.PushUnsigned(i); else r.PushNil();
}

// These functions share their names with the Lua callbacks and are told apart by their parameters.
// They return no count themselves; results go into r.
void IsDynamic( const NativeArgs &a, NativeResults &r )         { r.PushBoolean(P::IsDynamic(ObjectAt(a, 0))); }
void SetDynamic( const NativeArgs &a, NativeResults & )         { P::SetDynamic(ObjectAt(a, 0), a.ReadBoolean(1)); }
void IsActive( const NativeArgs &a, NativeResults &r )          { r.PushBoolean(P::IsActive(ObjectAt(a, 0))); }
void SetActive( const NativeArgs &a, NativeResults & )          { P::SetActive(ObjectAt(a, 0), a.ReadBoolean(1)); }
void SetColor( const NativeArgs &a, NativeResults & )           { P::SetColor(ObjectAt(a, 0), a.ReadNumber(1), a.ReadNumber(2), a.ReadNumber(3)); }
void SetClipMaskBit( const NativeArgs &a, NativeResults & )     { P::SetClipMaskBit(ObjectAt(a, 0), BitAt(a, 1), a.ReadBoolean(2)); }
void GetClipMaskBit( const NativeArgs &a, NativeResults &r )     { r.PushBoolean(P::GetClipMaskBit(ObjectAt(a, 0), BitAt(a, 1))); }

// Without a light this still pushes three numbers, all 0, so a script can always unpack three
// values.
void GetColor( const NativeArgs &a, NativeResults &r )
{
    float c[3];
    P::GetColor(ObjectAt(a, 0), c);
    for (float f : c) r.PushNumber(f);
}

// The macro is given nothing but a name, so the function it refers to has to be defined above this
// point.
VELMO_NATIVE_CALLBACK_OF(GetType)
VELMO_NATIVE_CALLBACK_OF(IsDynamic)
VELMO_NATIVE_CALLBACK_OF(SetDynamic)
VELMO_NATIVE_CALLBACK_OF(IsActive)
VELMO_NATIVE_CALLBACK_OF(SetActive)
VELMO_NATIVE_CALLBACK_OF(SetColor)
VELMO_NATIVE_CALLBACK_OF(GetColor)
VELMO_NATIVE_CALLBACK_OF(SetClipMaskBit)
VELMO_NATIVE_CALLBACK_OF(GetClipMaskBit)


} // namespace

}} // namespace Corvane::EngineCore

// Has to precede the include below, which can see only macros defined before it.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Light.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
