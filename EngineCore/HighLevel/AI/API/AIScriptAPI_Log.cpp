/*
 * Writes script log lines at three levels and switches the log on and off. A lone text goes
 * directly to Write; any other argument list is joined in one static buffer by BeginLine, an
 * append for each printable value and then Write on GetLine. The Lua and native callbacks follow
 * the same steps and share that buffer, so a line has to be finished before another is begun, and
 * two threads must not build lines at once.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Log.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <lua.hpp>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Corvane { namespace EngineCore {

// Operations ------------------------------------------------------------------------------------

namespace {

// Between calls aLine[iLineLength] is the terminator and iLineLength is at most kLineSize - 1.
// Code that changes one of the two has to keep the other in step.
char     aLine[AIScriptAPI_Log::kLineSize];
uint32_t iLineLength = 0;

// Appends at most n characters, stopping where the line is full
void AppendCharacters( const char *p, size_t n )
{
    // One byte is held back for the terminator. With 3 characters of room left, "false" is cut to
    // "fal"; with none left, later appends add nothing. As the length never passes kLineSize - 1,
    // this unsigned subtraction cannot wrap.
    const size_t iRoom = AIScriptAPI_Log::kLineSize - 1 - iLineLength;
    if (n > iRoom) n = iRoom;
    std::memcpy(aLine + iLineLength, p, n);
    iLineLength += uint32_t(n);
    aLine[iLineLength] = '\0';
}

// The attribute makes the compiler check the arguments against the format. It sits on a separate
// declaration because GCC does not accept it in this place on a definition.
void AppendFormatted( const char *pFormat, ... ) __attribute__((format(printf, 1, 2)));
void AppendFormatted( const char *pFormat, ... )
{
    char aFragment[64];
    va_list args;
    va_start(args, pFormat);
    const int n = std::vsnprintf(aFragment, sizeof aFragment, pFormat, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, which can exceed the fragment, so
    // the length is measured again. A negative return is an error and appends nothing.
    if (n > 0) AppendCharacters(aFragment, std::strlen(aFragment));
}

} // namespace

void AIScriptAPI_Log::Write( Level eLevel, const char *pText )
{
    // There is no default: a level outside these three writes nothing.
    switch (eLevel)
    {
        case kLevelMessage: Log::Message(kCategory, pText); break;
        case kLevelWarning: Log::Warning(kCategory, pText); break;
        case kLevelError:   Log::Error(kCategory, pText);   break;
    }
}

void AIScriptAPI_Log::BeginLine( )
{
    // Length and terminator are reset together, so a call without arguments writes an empty line
    // and not the previous one.
    iLineLength = 0;
    aLine[0] = '\0';
}

void AIScriptAPI_Log::AppendNil( )                  { AppendCharacters("nil", 3); }
void AIScriptAPI_Log::AppendBoolean( bool b )       { if (b) AppendCharacters("true", 4); else AppendCharacters("false", 5); }
// %g keeps six significant digits, so 0.5 prints as 0.5 and 1234567 as 1.23457e+06.
void AIScriptAPI_Log::AppendNumber( float f )       { AppendFormatted("%g", double(f)); }
// strnlen bounds how far one text is read, so a single long value is cut at kTextFragmentSize even
// if the line has room for more.
void AIScriptAPI_Log::AppendText( const char *p )   { if (p) AppendCharacters(p, strnlen(p, kTextFragmentSize)); }
// This points into the shared buffer, so its content lasts only until the next line is begun.
const char *AIScriptAPI_Log::GetLine( )             { return aLine; }
void AIScriptAPI_Log::Enable( bool b )              { Log::Enable(b); }
bool AIScriptAPI_Log::IsEnabled( )                  { return Log::IsEnabled(); }

void AIScriptAPI_Log::AppendHandle( bool bEntry, uint8_t iKind, void *pPointer )
{
    // The pointer is tested before it is used as an object. An object entry with a null pointer
    // falls through to the plain pointer format at the end.
    if (bEntry && iKind == AIStack::kHandleObject && pPointer)
    {
        // Eight digits at least: ID 0x1a prints as 0x0000001a. For ID 0, printf leaves the prefix
        // out and prints 00000000.
        AppendFormatted("%#.8x", static_cast<const Object *>(pPointer)->GetID());
        return;
    }
    if (bEntry && iKind == AIStack::kHandleScene && pPointer)
    {
        const String &s = static_cast<const Scene *>(pPointer)->GetName();
        // The name is appended directly and not through AppendFormatted, whose 64-byte fragment
        // would cut it at 63 characters.
        AppendCharacters(s.GetSafeBuffer(), s.GetLength());
        return;
    }
    // Without an entry, null is printed whatever pPointer holds.
    AppendFormatted("%p", bEntry ? pPointer : nullptr);
}

// Lua binding -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
typedef AIScriptAPI_Log G;

// One text argument goes out unchanged; any other call is formatted. Nothing is read while the
// log is off.
template<G::Level eLevel> int WriteLine( lua_State *L )
{
    if (!G::IsEnabled()) return 0;
    const int n = lua_gettop(L);
    // lua_type is used because lua_isstring also accepts numbers, and a lone number would then
    // miss the %g format.
    if (n == 1 && lua_type(L, 1) == LUA_TSTRING)
    {
        // Bypassing the buffer means that neither the line size nor the fragment limit cuts this
        // text.
        G::Write(eLevel, lua_tostring(L, 1));
        return 0;
    }
    G::BeginLine();
    // Values are joined without separators, so the arguments 1, true print as 1true.
    for (int i = 1; i <= n; ++i)
    {
        switch (lua_type(L, i))
        {
            case LUA_TNIL:      G::AppendNil(); break;
            case LUA_TBOOLEAN:  G::AppendBoolean(ReadBoolean(L, i)); break;
            case LUA_TNUMBER:   G::AppendNumber(ReadNumber(L, i)); break;
            // Called only on real strings; on a number, lua_tostring would convert the value on
            // the stack in place.
            case LUA_TSTRING:   G::AppendText(lua_tostring(L, i)); break;
            case LUA_TLIGHTUSERDATA:
            {
                uint8_t iKind = 0;
                void *p = nullptr;
                const bool bEntry = ReadHandleEntry(L, i, iKind, p);
                G::AppendHandle(bEntry, iKind, p);
                break;
            }
            default: break;     // tables, functions, userdata, threads
        }
    }
    G::Write(eLevel, G::GetLine());
    return 0;
}

// Lua gives a callback nothing but its state, so the level is fixed at compile time, with one
// instance for each.
int Message( lua_State *L )     { return WriteLine<G::kLevelMessage>(L); }
int Warning( lua_State *L )     { return WriteLine<G::kLevelWarning>(L); }
int Error( lua_State *L )       { return WriteLine<G::kLevelError>(L); }
// Not guarded by IsEnabled, or a script could not turn the log back on.
int Enable( lua_State *L )      { G::Enable(ReadBoolean(L, 1)); return 0; }
int IsEnabled( lua_State *L )   { PushBoolean(L, G::IsEnabled()); return 1; }

} // namespace

// Native binding ------------------------------------------------------------------------------------

namespace {

// The same line rule over 16-byte values: one text value whole, else every value appended
template<G::Level eLevel> int NativeWriteLine( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    if (!G::IsEnabled()) return r.GetCount();
    const uint32_t n = a.GetCount();
    // The type bytes as this function treats them: 0 nil, 1 boolean, 2 number, 3 text, 4 handle.
    if (n == 1 && a.GetNativeArgumentVariableType(0) == 3)
    {
        G::Write(eLevel, a.Get(0).GetStringValue());
        return r.GetCount();
    }
    G::BeginLine();
    for (uint32_t k = 0; k < n; ++k)
    {
        switch (a.GetNativeArgumentVariableType(k))
        {
            case 0: G::AppendNil(); break;
            case 1: G::AppendBoolean(a.ReadBoolean(k)); break;
            case 2: G::AppendNumber(a.ReadNumber(k)); break;
            // AppendText copies the characters before the statement ends, so no pointer to the
            // text is kept.
            case 3: G::AppendText(a.ReadText(k).GetBuffer()); break;
            case 4:
            {
                uint8_t iKind = 0;
                void *p = nullptr;
                const bool bEntry = a.ReadHandleEntry(k, iKind, p);
                G::AppendHandle(bEntry, iKind, p);
                break;
            }
            default: break;     // unknown type bytes add nothing
        }
    }
    G::Write(eLevel, G::GetLine());
    return r.GetCount();
}

int NativeEnable( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    G::Enable(a.ReadBoolean(0));
    return r.GetCount();
}

int NativeIsEnabled( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushBoolean(G::IsEnabled());
    return r.GetCount();
}

} // namespace

}} // namespace Corvane::EngineCore

// Defined after the callbacks and before the include, which needs both in place.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Log.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
