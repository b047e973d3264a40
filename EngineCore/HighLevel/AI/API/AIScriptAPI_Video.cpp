/*
 * Gives scripts control of the video capture device: listing and choosing cameras, starting and
 * stopping capture into a pixel map, and reading or setting size, rate and flip. The work sits in
 * the static operations of the first half, and the Lua and native functions below them only read
 * arguments, call the same operation and push its result. No state is kept here, as each operation
 * fetches the device from the kernel anew. Without a device, queries give 0, false or empty text
 * and setters do nothing.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Video.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Video/VIDDevice.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/Native/NativeCallbackOf.h"
namespace Corvane { namespace EngineCore {

// Operations ---------------------------------------------------------------------------------------

VIDDevice *AIScriptAPI_Video::GetDevice( )
{
    // Either the kernel or its device can be absent, so every caller tests the result for null
    // before using it.
    Kernel *k = Kernel::GetInstance();
    return k ? k->GetVideoDevice() : nullptr;
}

// Bounds a script's number before it is cast to an integer, since C++ leaves the cast of a NaN or
// out-of-range float undefined. With fMax 1024, -5 gives 0, 2000 gives 1024 and 640.9 passes
// unchanged, to be cut to 640 by the caller's cast.
float AIScriptAPI_Video::Clamp( float f, float fMax )
{
    if (!(f > 0.0f)) return 0.0f;                               // NaN included
    return f > fMax ? fMax : f;
}

uint32_t AIScriptAPI_Video::GetCaptureDeviceCount( )
{
    const VIDDevice *d = GetDevice();
    return d ? d->GetCaps().iDeviceCount : 0u;
}

const char *AIScriptAPI_Video::GetCaptureDeviceNameAt( uint8_t i )
{
    const VIDDevice *d = GetDevice();
    // Empty text rather than null stands for a missing device, so both bindings can push the
    // result untested.
    return d ? d->GetCaptureDeviceNameAt(i) : "";
}

// Without a device the choice is dropped, not remembered for a later one.
void AIScriptAPI_Video::SetActiveCaptureDevice( uint8_t i )     { if (VIDDevice *d = GetDevice()) d->CaptureSetDesiredDevice(i); }

bool AIScriptAPI_Video::StartCaptureToPixelMap( const String &sName )
{
    VIDDevice *d = GetDevice();
    ResourceFactory *f = Kernel::GetInstance() ? Kernel::GetInstance()->pResourceFactory : nullptr;
    if (d == nullptr || f == nullptr) return false;
    // The name is resolved against the running AI model first, so the same text can lead to
    // different resources in different models. Asking for kTypePixelMap is what makes the
    // static_cast below valid.
    Resource *r = f->GetResource(Resource::kTypePixelMap, ScriptAPICall::ResolveRunningAIModelResourceName(sName));
    if (r == nullptr) return false;
    const bool b = d->CaptureToPixelMapStart(static_cast<GFXPixelMap *>(r));   // keeps its own reference
    // Gives up the reference obtained from GetResource, whether or not the capture started; the
    // result is held in b so that it can be returned afterwards.
    r->Release();
    return b;
}

void AIScriptAPI_Video::StopCapture( )                          { if (VIDDevice *d = GetDevice()) d->CaptureToPixelMapStop(); }

uint16_t AIScriptAPI_Video::GetCaptureWidth( )
{
    VIDDevice *d = GetDevice();
    uint16_t w = 0, h = 0;
    // The size is asked for only while a capture runs on an initialised device; otherwise w keeps
    // its 0, which a script can take as no image yet.
    if (d && d->IsInitialized() && d->IsCapturing()) d->CaptureGetImageSize(w, h);
    return w;
}

uint16_t AIScriptAPI_Video::GetCaptureHeight( )
{
    VIDDevice *d = GetDevice();
    uint16_t w = 0, h = 0;
    // Same conditions as for the width, so both read 0 together when nothing is being captured.
    if (d && d->IsInitialized() && d->IsCapturing()) d->CaptureGetImageSize(w, h);
    return h;
}

bool AIScriptAPI_Video::GetCaptureHorizontalFlip( )
{
    const VIDDevice *d = GetDevice();
    return d && d->CaptureGetHorizontalFlip();
}

// The limit of 1024 fits 16 bits, so the cast after Clamp only drops the fraction.
void AIScriptAPI_Video::SetCaptureWidth( float f )      { if (VIDDevice *d = GetDevice()) d->CaptureSetDesiredWidth(uint16_t(Clamp(f, 1024.0f))); }
void AIScriptAPI_Video::SetCaptureHeight( float f )     { if (VIDDevice *d = GetDevice()) d->CaptureSetDesiredHeight(uint16_t(Clamp(f, 1024.0f))); }
// The rate travels in 8 bits, hence the clamp before the cast: 300 arrives as 60, and 0.5 is cut
// to 0.
void AIScriptAPI_Video::SetCaptureRate( float f )       { if (VIDDevice *d = GetDevice()) d->CaptureSetDesiredRate(uint8_t(Clamp(f, 60.0f))); }  // 0 becomes 1
void AIScriptAPI_Video::SetCaptureHorizontalFlip( bool b ) { if (VIDDevice *d = GetDevice()) d->CaptureSetHorizontalFlip(b); }

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// The bindings bear the same names as the operations, so the P:: prefix is needed to reach the
// operation instead of the binding itself.
typedef AIScriptAPI_Video P;

// As Lua requires, each binding returns the number of values it pushed: 1 for queries and
// StartCaptureToPixelMap, 0 for the others. Arguments start at stack index 1.
int GetCaptureDeviceCount( lua_State *L )       { PushUnsigned(L, P::GetCaptureDeviceCount()); return 1; }
int GetCaptureDeviceNameAt( lua_State *L )      { PushText(L, P::GetCaptureDeviceNameAt(ReadByte(L, 1))); return 1; }
int SetActiveCaptureDevice( lua_State *L )      { P::SetActiveCaptureDevice(ReadByte(L, 1)); return 0; }
int StartCaptureToPixelMap( lua_State *L )      { PushBoolean(L, P::StartCaptureToPixelMap(String(ReadText(L, 1)))); return 1; }
int StopCapture( lua_State * )                  { P::StopCapture(); return 0; }
int GetCaptureWidth( lua_State *L )             { PushUnsigned(L, P::GetCaptureWidth()); return 1; }
int GetCaptureHeight( lua_State *L )            { PushUnsigned(L, P::GetCaptureHeight()); return 1; }
int GetCaptureHorizontalFlip( lua_State *L )    { PushBoolean(L, P::GetCaptureHorizontalFlip()); return 1; }
int SetCaptureWidth( lua_State *L )             { P::SetCaptureWidth(ReadNumber(L, 1)); return 0; }
int SetCaptureHeight( lua_State *L )            { P::SetCaptureHeight(ReadNumber(L, 1)); return 0; }
int SetCaptureRate( lua_State *L )              { P::SetCaptureRate(ReadNumber(L, 1)); return 0; }
int SetCaptureHorizontalFlip( lua_State *L )    { P::SetCaptureHorizontalFlip(ReadBoolean(L, 1)); return 0; }

} // namespace

// Native binding ------------------------------------------------------------------------------------

namespace {

// Native arguments count from 0, so index 0 here matches index 1 in the Lua binding.
uint8_t ByteAt( const NativeArgs &a, uint32_t k )   { return uint8_t(a.ReadIndex(k)); }     // as the Lua binding reads it

// These share their names and unnamed namespace with the Lua functions and coexist as overloads,
// told apart by their parameters alone.
void GetCaptureDeviceCount( const NativeArgs &, NativeResults &r )      { r.PushUnsigned(P::GetCaptureDeviceCount()); }
void GetCaptureDeviceNameAt( const NativeArgs &a, NativeResults &r )    { r.PushText(P::GetCaptureDeviceNameAt(ByteAt(a, 0))); }
void SetActiveCaptureDevice( const NativeArgs &a, NativeResults & )     { P::SetActiveCaptureDevice(ByteAt(a, 0)); }
void StartCaptureToPixelMap( const NativeArgs &a, NativeResults &r )    { r.PushBoolean(P::StartCaptureToPixelMap(String(a.ReadText(0).GetBuffer()))); }
void StopCapture( const NativeArgs &, NativeResults & )                 { P::StopCapture(); }
void GetCaptureWidth( const NativeArgs &, NativeResults &r )            { r.PushUnsigned(P::GetCaptureWidth()); }
void GetCaptureHeight( const NativeArgs &, NativeResults &r )           { r.PushUnsigned(P::GetCaptureHeight()); }
void GetCaptureHorizontalFlip( const NativeArgs &, NativeResults &r )   { r.PushBoolean(P::GetCaptureHorizontalFlip()); }
void SetCaptureWidth( const NativeArgs &a, NativeResults & )            { P::SetCaptureWidth(a.ReadNumber(0)); }
void SetCaptureHeight( const NativeArgs &a, NativeResults & )           { P::SetCaptureHeight(a.ReadNumber(0)); }
void SetCaptureRate( const NativeArgs &a, NativeResults & )             { P::SetCaptureRate(a.ReadNumber(0)); }
void SetCaptureHorizontalFlip( const NativeArgs &a, NativeResults & )   { P::SetCaptureHorizontalFlip(a.ReadBoolean(0)); }

// One entry for each native function above; a new function needs its own entry here.
VELMO_NATIVE_CALLBACK_OF(GetCaptureDeviceCount)
VELMO_NATIVE_CALLBACK_OF(GetCaptureDeviceNameAt)
VELMO_NATIVE_CALLBACK_OF(SetActiveCaptureDevice)
VELMO_NATIVE_CALLBACK_OF(StartCaptureToPixelMap)
VELMO_NATIVE_CALLBACK_OF(StopCapture)
VELMO_NATIVE_CALLBACK_OF(GetCaptureWidth)
VELMO_NATIVE_CALLBACK_OF(GetCaptureHeight)
VELMO_NATIVE_CALLBACK_OF(GetCaptureHorizontalFlip)
VELMO_NATIVE_CALLBACK_OF(SetCaptureWidth)
VELMO_NATIVE_CALLBACK_OF(SetCaptureHeight)
VELMO_NATIVE_CALLBACK_OF(SetCaptureRate)
VELMO_NATIVE_CALLBACK_OF(SetCaptureHorizontalFlip)

} // namespace

}} // namespace Corvane::EngineCore

// Must be defined before the include below, which comes last so that the functions of both
// bindings are already declared.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Video.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
