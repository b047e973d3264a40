/*
 * Gives scripts memory totals, last-frame rendering figures, shader lists and commands, content
 * dumps and a debug display switch. The Lua functions and native callbacks read arguments and push
 * results, while the shared D:: operations do the work by asking the memory counters or the
 * kernel's subsystems. Those subsystems are looked up afresh on each call and nothing is cached
 * here. Where the device, a factory or the renderer is null, queries give 0 or an empty string and
 * commands have no effect.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Debug.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

namespace {

// May return null, which callers must test. The kernel instance itself is dereferenced untested,
// so the operations that use it need a kernel that already exists.
GFXDevice *Device( )
{
    return Kernel::GetInstance()->pGFXDevice;
}

} // namespace

// Operations ------------------------------------------------------------------------------------

uint32_t AIScriptAPI_Debug::GetTotalMemoryUsed( )                   { return Memory::GetAllocSize(); }
// Like the total above, this comes straight from Memory, so it needs neither the kernel nor a
// device.
uint32_t AIScriptAPI_Debug::GetGraphicMemoryUsed( )                 { return Memory::GetDeviceAllocSize(); }
// A result of 0 can mean a frame without draw calls or no device at all; scripts cannot tell the
// two apart. The same holds for the figures below. The device is looked up once for the test and
// again for the call, so it must not be cleared between the two.
uint32_t AIScriptAPI_Debug::GetLastFrameTotalDrawCalls( )           { return Device() ? Device()->GetLastFrameTotalDrawCalls() : 0; }
uint32_t AIScriptAPI_Debug::GetLastFrameTotalTriangles( )           { return Device() ? Device()->GetLastFrameTotalTriangles() : 0; }
uint32_t AIScriptAPI_Debug::GetLastFrameTotalVertices( )            { return Device() ? Device()->GetLastFrameTotalVertices() : 0; }
uint32_t AIScriptAPI_Debug::GetLastFrameTotalCompiledShaders( )     { return Device() ? Device()->GetLastFrameTotalCompiledShaders() : 0; }
uint32_t AIScriptAPI_Debug::GetLastFrameTotalLinkedShaders( )       { return Device() ? Device()->GetLastFrameTotalLinkedShaders() : 0; }
// Passed on exactly as the device reports it, with no change of unit.
float    AIScriptAPI_Debug::GetLastFrameTotalShaderCompileTime( )   { return Device() ? Device()->GetLastFrameTotalShaderCompileTime() : 0.0f; }
float    AIScriptAPI_Debug::GetLastFrameTotalShaderLinkTime( )      { return Device() ? Device()->GetLastFrameTotalShaderLinkTime() : 0.0f; }

String AIScriptAPI_Debug::GetFailedToCompileShaderList( )           { return Device() ? Device()->GetShadersThatFailedToCompileAsString() : String(); }
// The flag is fixed at false, so scripts have no say in it.
String AIScriptAPI_Debug::GetCompiledShaderList( )                  { return Device() ? Device()->GetShadersThatDidCompileAsString(false) : String(); }

String AIScriptAPI_Debug::GetEstimatedShaderVariations( const String &sList )
{
    return Device() ? Device()->GetShadersEstimatedVariationsAsString(sList) : String();
}

void AIScriptAPI_Debug::CompileShaderList( const String &sList )
{
    if (Device()) Device()->CompileShadersList(sList);
}

// The linked pairs refer to the stages' programs: they go first, then every vertex and fragment
// program; the device makes them again when it next draws with them.
void AIScriptAPI_Debug::DestroyAllShaders( )
{
    if (Device()) Device()->ReloadShaders();
}

void AIScriptAPI_Debug::DumpLoadedResources( )
{
    // The dump runs through a const pointer, so DumpContent must stay a const method. Nothing
    // comes back to the script, not even when there is no factory.
    if (const ResourceFactory *p = Kernel::GetInstance()->pResourceFactory) p->DumpContent();
}

void AIScriptAPI_Debug::DumpLoadedModels( )
{
    if (const ObjectModelFactory *p = Kernel::GetInstance()->GetObjectModelFactory()) p->DumpContent();
}

void AIScriptAPI_Debug::SetDisplayFilter( uint32_t iFilter, bool bEnable )
{
    // Compared as a whole value, not tested as a bit: the occlusion filter combined with another
    // value would match nothing. Any other filter returns before the renderer is looked up.
    if (iFilter != kDisplayFilterOcclusionVolumes) return;
    const Renderer *r = Kernel::GetInstance()->GetMainRenderer();
    // The setting is handed to the occlusion manager and not remembered here. A call made before
    // the renderer or its manager exists is therefore lost, and the script has to repeat it later.
    if (r && r->GetOcclusionManager()) r->GetOcclusionManager()->EnableDebugDraw(bEnable);
}

// Lua binding -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// The functions below carry the same names as the operations. Without D::, a call such as
// GetTotalMemoryUsed() would find the Lua function, which expects a lua_State, and not compile.
typedef AIScriptAPI_Debug D;

int DrawLine( lua_State * )                         { return 0; }
// The returned number tells Lua how many values on top of the stack are results: 1 after a push, 0
// for commands. It must be changed together with the pushes.
int GetTotalMemoryUsed( lua_State *L )              { PushUnsigned(L, D::GetTotalMemoryUsed()); return 1; }
int GetGraphicMemoryUsed( lua_State *L )            { PushUnsigned(L, D::GetGraphicMemoryUsed()); return 1; }
int GetLastFrameTotalDrawCalls( lua_State *L )      { PushUnsigned(L, D::GetLastFrameTotalDrawCalls()); return 1; }
int GetLastFrameTotalTriangles( lua_State *L )      { PushUnsigned(L, D::GetLastFrameTotalTriangles()); return 1; }
int GetLastFrameTotalVertices( lua_State *L )       { PushUnsigned(L, D::GetLastFrameTotalVertices()); return 1; }
int GetLastFrameTotalCompiledShaders( lua_State *L ){ PushUnsigned(L, D::GetLastFrameTotalCompiledShaders()); return 1; }
int GetLastFrameTotalLinkedShaders( lua_State *L )  { PushUnsigned(L, D::GetLastFrameTotalLinkedShaders()); return 1; }
int GetLastFrameTotalShaderCompileTime( lua_State *L ) { PushNumber(L, D::GetLastFrameTotalShaderCompileTime()); return 1; }
int GetLastFrameTotalShaderLinkTime( lua_State *L ) { PushNumber(L, D::GetLastFrameTotalShaderLinkTime()); return 1; }
int GetFailedToCompileShaderList( lua_State *L )    { PushString(L, D::GetFailedToCompileShaderList()); return 1; }
int GetCompiledShaderList( lua_State *L )           { PushString(L, D::GetCompiledShaderList()); return 1; }
// The String is a temporary that lives until the whole statement ends, so it outlasts the
// operation that takes it by reference.
int GetEstimatedShaderVariations( lua_State *L )    { PushString(L, D::GetEstimatedShaderVariations(String(ReadText(L, 1)))); return 1; }
int CompileShaderList( lua_State *L )               { D::CompileShaderList(String(ReadText(L, 1))); return 0; }
int DestroyAllShaders( lua_State * )                { D::DestroyAllShaders(); return 0; }
int DumpLoadedResources( lua_State * )              { D::DumpLoadedResources(); return 0; }
int DumpLoadedModels( lua_State * )                 { D::DumpLoadedModels(); return 0; }
int SetDisplayFilter( lua_State *L )                { D::SetDisplayFilter(ReadInteger(L, 1), ReadBoolean(L, 2)); return 0; }

} // namespace

// Native binding ----------------------------------------------------------------------------------
// Lists as pool copies ("" when empty); the filter read as the Lua binding reads it

namespace {

typedef VLMX::AIVariable V;

// The String is built inside the return expression, while whatever ReadText returned is still
// alive. Here k counts from 0, so the shader list is argument 0, against index 1 in Lua.
String NString( const NativeArgs &a, uint32_t k )   { return String(a.ReadText(k).GetBuffer()); }

// Wraps one body with a reader A and a writer R, the names the body must use. CompileShaderList,
// for example, becomes NativeCompileShaderList; it pushes nothing, so it returns the count of an
// untouched R. The prefix keeps these functions apart from the Lua ones, which share the same
// unnamed namespace. A body may hold several statements, as the dumps do: their (void)A only marks
// the reader as used.
#define VELMO_NATIVE( Name, ... ) \
    int Native##Name( int argc, const V *args, V *results ) { const NativeArgs A(argc, args); NativeResults R(results); __VA_ARGS__; return R.GetCount(); }

// Written out by hand because it needs neither reader nor writer; 0 reports no results, as in the
// Lua function.
int NativeDrawLine( int, const V *, V * )           { return 0; }
VELMO_NATIVE(GetTotalMemoryUsed,                    R.PushUnsigned(D::GetTotalMemoryUsed()))
VELMO_NATIVE(GetLastFrameTotalDrawCalls,            R.PushUnsigned(D::GetLastFrameTotalDrawCalls()))
VELMO_NATIVE(GetLastFrameTotalTriangles,            R.PushUnsigned(D::GetLastFrameTotalTriangles()))
VELMO_NATIVE(GetLastFrameTotalVertices,             R.PushUnsigned(D::GetLastFrameTotalVertices()))
VELMO_NATIVE(GetLastFrameTotalCompiledShaders,      R.PushUnsigned(D::GetLastFrameTotalCompiledShaders()))
VELMO_NATIVE(GetLastFrameTotalLinkedShaders,        R.PushUnsigned(D::GetLastFrameTotalLinkedShaders()))
VELMO_NATIVE(GetLastFrameTotalShaderCompileTime,    R.PushNumber(D::GetLastFrameTotalShaderCompileTime()))
VELMO_NATIVE(GetLastFrameTotalShaderLinkTime,       R.PushNumber(D::GetLastFrameTotalShaderLinkTime()))
VELMO_NATIVE(GetFailedToCompileShaderList,          R.PushString(D::GetFailedToCompileShaderList()))
VELMO_NATIVE(GetCompiledShaderList,                 R.PushString(D::GetCompiledShaderList()))
VELMO_NATIVE(GetEstimatedShaderVariations,          R.PushString(D::GetEstimatedShaderVariations(NString(A, 0))))
VELMO_NATIVE(CompileShaderList,                     D::CompileShaderList(NString(A, 0)))
VELMO_NATIVE(DumpLoadedResources,                   (void)A; D::DumpLoadedResources())
VELMO_NATIVE(DumpLoadedModels,                      (void)A; D::DumpLoadedModels())
VELMO_NATIVE(SetDisplayFilter,                      D::SetDisplayFilter(A.ReadIndex(0), A.ReadBoolean(1)))

#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

// Must be defined before the include, since a header sees only the macros that exist at that
// point.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Debug.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
