/*
 * Serves the "cache" script package to Lua scripts and native plug-ins. Most calls read their
 * arguments and go straight to the Kernel's cache operations; only property reading, content
 * reading, raw copies and file creation pass through the class's own methods. Both content readers
 * share one private lookup, which tries the cache and the packs first and then a confined local
 * file. Lua arguments count from 1 and native ones from 0, but both bindings end in the same
 * calls, so a change of behaviour belongs in the shared operations.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Cache.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeCallbackOf.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/FileConfinement.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"

#include <lua.hpp>

#include <cstring>

namespace Corvane { namespace EngineCore {

// Operations ------------------------------------------------------------------------------------

bool AIScriptAPI_Cache::GetFileProperty( const String &sName, uint32_t iProperty, float &fValue )
{
    return Kernel::GetInstance()->GetCacheFileProperty(sName, Kernel::FileProperty(iProperty), fValue);
}

// The cached file first (the cache or the packs, never the disk by that name); failing that, a
// local file of that plain name, as the confinement allows. A name that could leave the cache (the
// Kernel reported it) reads nothing.
String AIScriptAPI_Cache::GetFileContentAsString( const String &sName )
{
    String sContent;
    Buffer oBytes;
    // An absent file and an empty one both give "". The size is passed along, so the text does not
    // depend on a closing zero byte.
    if (ReadFileContent(sName, oBytes) && oBytes.GetDataSize() > 0)
        sContent.AddData(oBytes.GetDataSize(), reinterpret_cast<const char *>(oBytes.GetData(0)));
    return sContent;
}

// True with nothing added to oBytes means an empty file was found, so callers test the size as
// well as the result.
bool AIScriptAPI_Cache::ReadFileContent( const String &sName, Buffer &oBytes )
{
    const String sCacheName = Kernel::BuildCompleteFileNameForCaching(sName);
    File oFile;
    // An empty built name skips the cache but not the local lookup further down, which makes its
    // own checks on the name.
    if (!sCacheName.IsEmpty() && oFile.OpenForLoad(sCacheName.GetSafeBuffer(), true, "", true, nullptr, false, File::kDiskNone))
    {
        const uint32_t n = oFile.GetStream().GetDataSize();
        // Once a cached file has opened, its result is final: if the bytes can't be added the
        // answer is false, and no local file of that name is tried. Zero bytes count as read.
        const bool bRead = n == 0 || oBytes.AddData(n, oFile.GetStream().GetData());
        oFile.Close();
        return bRead;
    }
    // A "file://" name is a file of the cache's own: only the cache serves it
    return !FileConfinement::IsFileAddress(sName) && FileUtils::IsConfinedName(sName.GetBuffer(), sName.GetLength())
        && FileConfinement::ReadFile(sName, oBytes) == FileConfinement::kDone;
}

// The whole file is read into a buffer of its own first, so the size is known before pBuffer is
// touched. With a capacity of 64, a file of 100 bytes gives false and one of 64 is copied. A null
// pCapacity sets no limit: the caller must then have room for the whole file.
bool AIScriptAPI_Cache::CopyFileContent( const String &sName, void *pBuffer, const uint32_t *pCapacity )
{
    Buffer oBytes;
    if (pBuffer == nullptr || !ReadFileContent(sName, oBytes)) return false;
    const uint32_t n = oBytes.GetDataSize();
    const bool bFits = n != 0 && (pCapacity == nullptr || n <= *pCapacity);
    if (bFits) std::memcpy(pBuffer, oBytes.GetData(), n);
    return bFits;
}

bool AIScriptAPI_Cache::CreateFile( const String &sName, const void *pBuffer, uint32_t iSize )
{
    Buffer oBytes;
    if (pBuffer == nullptr || iSize == 0 || !oBytes.AddData(iSize, pBuffer)) return false;
    Kernel &k = *Kernel::GetInstance();
    // The status is asked only after a successful creation, so true needs both the creation and a
    // status above 0.
    return k.CreateCacheFile(sName, oBytes) && k.GetCacheFileStatus(sName) > 0.0f;
}

// Lua binding -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// The binding functions carry the same names as the operations; the prefix C:: picks the
// operation.
typedef AIScriptAPI_Cache C;

String Text( lua_State *L, int i )
{
    return String(ReadText(L, i));
}

// Relies on a Kernel existing whenever a script or plug-in calls in.
Kernel &K( )
{
    return *Kernel::GetInstance();
}

// The header only when a third argument is given
int AddFile( lua_State *L )
{
    // lua_gettop counts an explicit nil too, so a nil in third place still takes the Text branch.
    const String sHeader = lua_gettop(L) > 2 ? Text(L, 3) : String();
    K().AddCacheFile(Text(L, 1), Text(L, 2), sHeader, false);
    return 0;
}

// Differs from AddFile in the last argument and in never passing a header.
int AddStreamFile( lua_State *L )           { K().AddCacheFile(Text(L, 1), Text(L, 2), String(), true); return 0; }
int GetFileStatus( lua_State *L )           { PushNumber(L, K().GetCacheFileStatus(Text(L, 1))); return 1; }
int PauseFileReceiving( lua_State *L )      { K().PauseCacheFileReceive(Text(L, 1)); return 0; }
int ResumeFileReceiving( lua_State *L )     { K().ResumeCacheFileReceive(Text(L, 1)); return 0; }
int CancelFileReceiving( lua_State *L )     { K().CancelCacheFileReceive(Text(L, 1)); return 0; }
// The first text is read in a statement of its own, as C++ leaves the order in which call
// arguments are evaluated open.
int SendFile( lua_State *L )                { const String s = Text(L, 1); PushBoolean(L, K().SendCacheFile(s, Text(L, 2))); return 1; }
int GetFileSendStatus( lua_State *L )       { PushNumber(L, K().GetCacheFileSendStatus(Text(L, 1))); return 1; }
int RemoveFile( lua_State *L )              { K().DeleteCacheFile(Text(L, 1)); return 0; }
int Empty( lua_State * )                    { K().ClearCache(); return 0; }
int GetFileContentAsString( lua_State *L )  { PushString(L, C::GetFileContentAsString(Text(L, 1))); return 1; }

int GetFileProperty( lua_State *L )
{
    const String sName = Text(L, 1);
    float f = 0.0f;
    // nil means no value, which keeps it apart from a property that is really 0.
    if (C::GetFileProperty(sName, ReadInteger(L, 2), f)) PushNumber(L, f);
    else                                                   PushNil(L);
    return 1;
}

} // namespace

// Native binding ----------------------------------------------------------------------------------
// The same Kernel operations as the Lua binding, read from (argc, args) by 0-based position.

namespace {

// A null text becomes "", so a String is never built from a null pointer.
String NString( const NativeArgs &a, uint32_t k )       { const char *p = a.ReadText(k).GetBuffer(); return String(p ? p : ""); }

// The body is variadic because it may hold commas and several statements. In it, A stands for the
// arguments and R for the results.
#define VELMO_NATIVE( Name, ... ) VELMO_NATIVE_CALLBACK_BODY(Name, __VA_ARGS__)

VELMO_NATIVE(AddFile,               K().AddCacheFile(NString(A, 0), NString(A, 1), A.GetCount() >= 3 ? NString(A, 2) : String(), false))
VELMO_NATIVE(AddStreamFile,         K().AddCacheFile(NString(A, 0), NString(A, 1), String(), true))
VELMO_NATIVE(GetFileStatus,         R.PushNumber(K().GetCacheFileStatus(NString(A, 0))))
VELMO_NATIVE(GetFileSendStatus,     R.PushNumber(K().GetCacheFileSendStatus(NString(A, 0))))
VELMO_NATIVE(SendFile,              R.PushBoolean(K().SendCacheFile(NString(A, 0), NString(A, 1))))
VELMO_NATIVE(PauseFileReceiving,    K().PauseCacheFileReceive(NString(A, 0)))
VELMO_NATIVE(ResumeFileReceiving,   K().ResumeCacheFileReceive(NString(A, 0)))
VELMO_NATIVE(CancelFileReceiving,   K().CancelCacheFileReceive(NString(A, 0)))
VELMO_NATIVE(RemoveFile,            K().DeleteCacheFile(NString(A, 0)))
VELMO_NATIVE(Empty,                 K().ClearCache())
VELMO_NATIVE(GetFileProperty,       float f = 0.0f; if (C::GetFileProperty(NString(A, 0), A.ReadIndex(1), f)) R.PushNumber(f); else R.PushNil())
VELMO_NATIVE(GetFileContentAsString, R.PushString(C::GetFileContentAsString(NString(A, 0))))

// Native only: exactly a string and a raw address (and, for the copy, optionally the buffer's size
// as a number; for the creation, exactly a number above 0), else false
bool NCopyFileContent( const NativeArgs &a )
{
    // Kinds are tested strictly before anything is read: a number in place of the name is refused,
    // not turned into text.
    if (!a.Get(0).IsString() || !a.Get(1).IsHandle()) return false;
    const uint32_t iCapacity = a.ReadIndex(2);
    // A third argument that isn't a number counts as no capacity given, and a null pointer is
    // passed for it.
    return C::CopyFileContent(NString(a, 0), a.ReadAddress(1), a.Get(2).IsNumber() ? &iCapacity : nullptr);
}

bool NCreateFile( const NativeArgs &a )
{
    // Written as a negated comparison so that NaN is refused too. A size of 1 passes; 0.5 and 0 do
    // not.
    if (!a.Get(0).IsString() || !a.Get(1).IsHandle() || !a.Get(2).IsNumber() || !(a.ReadNumber(2) >= 1.0f)) return false;
    return C::CreateFile(NString(a, 0), a.ReadAddress(1), a.ReadIndex(2));
}

VELMO_NATIVE(CopyFileContent,       R.PushBoolean(NCopyFileContent(A)))
VELMO_NATIVE(CreateFile,            R.PushBoolean(NCreateFile(A)))

#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

// Must be defined before the include that follows it. Both come last, when all the bindings above
// are already declared.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Cache.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
