#pragma once
// Script cases that need objects. ScriptObjects registers two Lua helpers in a world:
// __object(type, inScene = true, id) makes an object of that type mask (in the world's scene,
// which gives it an ID, or alone with the ID given) and returns a handle; __runtime() makes a
// runtime object of the game (scene ID 0: messages reach it) and returns a handle; __obj(i) gives a new
// handle on the i-th object made (1-based), also in a later call. Objects live until Detach.
// ObjectScriptCaseTest is the case fixture with them.

#include "support/ScriptHarness.h"

#include <vector>

namespace Corvane { namespace EngineCore { class Object; }}

namespace VelmoTest {

class ScriptObjects
{
public:
    void        Attach          ( ScriptWorld &w );
    void        Detach          ( );
    Corvane::EngineCore::Object *Make( uint32_t iType, bool bInScene = true, uint32_t iID = 0 );
    Corvane::EngineCore::Object *MakeRuntime( );
    Corvane::EngineCore::Object *At( size_t i ) const               { return i < aObjects.size() ? aObjects[i] : nullptr; }  // 0-based

private:
    static int  NewObject       ( lua_State *L );
    static int  ObjectHandle    ( lua_State *L );
    static int  NewRuntimeObject( lua_State *L );
    ScriptWorld *pWorld         = nullptr;
    std::vector<Corvane::EngineCore::Object *> aObjects;
};

class ObjectScriptCaseTest : public ScriptCaseTest
{
protected:
    void        Prepare         ( ScriptWorld &w ) override         { oObjects.Attach(w); }
    void        Finish          ( ScriptWorld & ) override          { oObjects.Detach(); }
    ScriptObjects oObjects;
};

} // namespace VelmoTest
