#pragma once
// The extra values of the script functions that send AI events to objects and scenes, after the
// event name: nil gives an object argument naming no object, a boolean, a number and a text stay
// themselves, a handle of kind 2 gives an object argument. Other handles and other Lua values are
// skipped with a logged line (errors or warnings, category 5, behind an optional prefix). The
// message rule of ai.sendEvent is another one (ScriptAPICall::PushMessageArguments).
//
// The values are plain (texts stay the Lua strings or the native texts, valid during the call), so that the operations
// that send them serve the Lua binding and the native one alike.

#include <cstdint>
#include <vector>

struct lua_State;

namespace Corvane { namespace EngineCore {

class AIVariable;
class MessageManager;
class NativeArgs;
class Object;

// A plain aggregate ({} gives an object argument naming no object): the local slots of the
// argument list stay unwritten until used
struct ScriptEventValue
{
    enum Kind : uint8_t { kNoObject, kBoolean, kNumber, kText, kObject };
    Kind        eKind;
    bool        bValue;
    float       fValue;
    const char *pText;
    const Object *pObject;
};

class ScriptEventArguments
{
public:
                ScriptEventArguments( )                             { }
                ScriptEventArguments( const ScriptEventArguments & ) = delete;
    ScriptEventArguments &operator=( const ScriptEventArguments & ) = delete;

    // The values from iFirst to the last argument; skipped ones logged as errors or warnings
    void        Read            ( lua_State *L, int iFirst, bool bErrors, const char *pPrefix );
    void        Read            ( const NativeArgs &a, uint32_t iFirst, bool bErrors, const char *pPrefix );   // 0-based
    void        Add             ( const ScriptEventValue &v )       { if (iCount < kLocal) aLocal[iCount++] = v; else AddMore(v); }

    uint32_t    GetCount        ( ) const                           { return iCount; }
    const ScriptEventValue &operator[]( uint32_t i ) const          { return i < kLocal ? aLocal[i] : aMore[i - kLocal]; }

    // One value as a message argument, or as an AI value (handler arguments)
    static void Push            ( MessageManager &m, const ScriptEventValue &v );
    static void Store           ( AIVariable &o, const ScriptEventValue &v );

private:
    void        AddMore         ( const ScriptEventValue &v );
    static constexpr uint32_t kLocal = 16;                          // most events: no allocation
    ScriptEventValue aLocal[kLocal];
    std::vector<ScriptEventValue> aMore;
    uint32_t    iCount          = 0;
};

}} // namespace Corvane::EngineCore
