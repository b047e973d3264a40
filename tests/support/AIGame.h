#pragma once
// A running game of the kernel, current while a test runs, with its own AI stack, and AI models
// built in memory: variables, handlers and states whose scripts are compiled to byte code as the
// model compiler does. Scripts may call T(text) to append to a trace that the test reads back.

#include "EngineCore/HighLevel/AI/AIVariable.h"

#include <string>
#include <vector>

struct lua_State;

namespace Corvane { namespace EngineCore {
class AIModel;
class AIStack;
class Game;
class Script;
}}

namespace VelmoTest {

class AIGame
{
public:
                AIGame          ( );
               ~AIGame          ( );
                AIGame          ( const AIGame & )              = delete;
    AIGame     &operator=       ( const AIGame & )              = delete;

    Corvane::EngineCore::Game    *pGame     = nullptr;
    Corvane::EngineCore::AIStack *pStack    = nullptr;
    lua_State  *L               ( ) const;

    // A model of that resource name (its Lua name follows the last "/"), released with the game
    Corvane::EngineCore::AIModel *Model( const char *pName );
    // "function <LuaName>.<name> ( <params> ) <body> end"; an empty body marks the handler empty
    void        Handler         ( Corvane::EngineCore::AIModel *p, const char *pName, const char *pParams, const std::string &sBody, bool bCustom = false );
    // The state's three bodies; an empty one is marked empty and has no script
    void        State           ( Corvane::EngineCore::AIModel *p, const char *pName, const std::string &sEnter,
                                  const std::string &sLoop, const std::string &sLeave );
    void        Variable        ( Corvane::EngineCore::AIModel *p, const char *pName, const Corvane::EngineCore::AIVariable &v );

    std::string Eval            ( const std::string &sExpression );  // tostring of the value, or "error: ..."
    std::string Trace           ( );                                 // the texts given to T, space-separated; cleared
    static Corvane::EngineCore::Script *Compile( const std::string &sText, const std::string &sChunk );

private:
    std::vector<Corvane::EngineCore::AIModel *> aModels;
};

} // namespace VelmoTest
