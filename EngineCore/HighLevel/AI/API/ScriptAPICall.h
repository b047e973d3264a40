#pragma once
// The rules every script function follows: how arguments are read from the Lua stack, how
// results and handles are pushed, and how engine values and Lua values convert into each other.
// Numbers are engine floats on both sides; no function raises a Lua error.

#include <cstdint>

struct lua_State;

namespace Corvane { namespace EngineCore {

class AIStack;
class AIVariable;
class MessageManager;

namespace ScriptAPICall {

// Classification of an argument: 0 nil, 1 boolean, 2 number, 3 string, 4 handle (light userdata),
// -1 anything else and a position past the last argument
enum LuaArgumentKind : int
{
    kArgumentUnsupported = -1, kArgumentNil = 0, kArgumentBoolean = 1, kArgumentNumber = 2,
    kArgumentString = 3, kArgumentHandle = 4
};
int             GetLuaArgumentKind  ( lua_State *L, int iIndex );

// Reading arguments
float           ReadNumber          ( lua_State *L, int iIndex );   // a number, a whole decimal text, else 0
uint32_t        ReadInteger         ( lua_State *L, int iIndex );   // the number truncated, low 32 bits
const char     *ReadText            ( lua_State *L, int iIndex );   // numbers become "%g" texts in place; else null
bool            ReadBoolean         ( lua_State *L, int iIndex );
void           *ReadHandle          ( lua_State *L, int iIndex, uint8_t iKind );   // the entry's pointer, else null
bool            ReadHandleEntry     ( lua_State *L, int iIndex, uint8_t &iKind, void *&pPointer );

// The running game's AI stack, or null
AIStack        *GetCurrentAIStack   ( );

// Pushing results
void            PushNumber          ( lua_State *L, float f );
void            PushHandle          ( lua_State *L, uint8_t iKind, void *pPointer );   // a new entry; nil without a game
void            PushVariable        ( lua_State *L, const AIVariable &v );            // the read rule
bool            AssignVariable      ( lua_State *L, int iIndex, AIVariable &v );      // the assign rule: true when taken
void            PushMessageArguments( lua_State *L, int iFirst, MessageManager &m );  // the message rule, to the last argument

} // namespace ScriptAPICall

}} // namespace Corvane::EngineCore
