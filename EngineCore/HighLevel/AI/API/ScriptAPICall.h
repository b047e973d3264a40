#pragma once
// The rules every script function follows: how arguments are read from the Lua stack, how
// results and handles are pushed, and how engine values and Lua values convert into each other.
// Numbers are engine floats on both sides; no function raises a Lua error. Packages read and push
// only through here: ReadInteger's truncation is the one conversion of a number to an integer.

#include "EngineCore/HighLevel/AI/AIVariable.h"

#include <cstdint>

struct lua_State;

namespace Corvane { namespace EngineCore {

class AIModel;
class AIStack;
class MessageManager;
class String;

namespace ScriptAPICall {

struct StoreRoom;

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
uint32_t        ReadInteger         ( lua_State *L, int iIndex );   // truncated toward 0, low 32 bits; 0 for NaN and past 2^63
inline uint32_t ReadIndex          ( lua_State *L, int iIndex )    { return ReadInteger(L, iIndex); } // -1 reads 4294967295
inline uint16_t ReadShort          ( lua_State *L, int iIndex )    { return uint16_t(ReadInteger(L, iIndex) & 0xFFFFu); }
inline uint8_t  ReadByte           ( lua_State *L, int iIndex )    { return uint8_t(ReadInteger(L, iIndex) & 0xFFu); }
const char     *ReadText            ( lua_State *L, int iIndex );   // numbers become "%g" texts in place; else null
bool            ReadBoolean         ( lua_State *L, int iIndex );
void           *ReadHandle          ( lua_State *L, int iIndex, uint8_t iKind );   // the entry's pointer when of that kind, else null
bool            ReadHandleEntry     ( lua_State *L, int iIndex, uint8_t &iKind, void *&pPointer );

// The running game's AI stack, or null
AIStack        *GetCurrentAIStack   ( );
// A handle number resolved in the running game's table (both bindings): the entry's kind (low
// byte) and pointer; false for 0, a number past the count or above 32 bits, or no running game
bool            ResolveHandle       ( uintptr_t iHandle, uint8_t &iKind, void *&pPointer );

// Pushing results
void            PushNil             ( lua_State *L );
void            PushBoolean         ( lua_State *L, bool b );
void            PushNumber          ( lua_State *L, float f );
void            PushUnsigned        ( lua_State *L, uint32_t i );   // as the engine's float: 4294967295 reads 4294967296
void            PushText            ( lua_State *L, const char *p );                  // a null text gives nil
void            PushString          ( lua_State *L, const String &s );                // its characters; "" when empty
void            PushHandle          ( lua_State *L, uint8_t iKind, void *pPointer );   // a new entry; nil without a game
bool            PushOwnedHandle     ( lua_State *L, uint8_t iKind, void *pPointer );   // the entry owns it; false: not taken (nil or no entry)
void            PushHandleEntry     ( lua_State *L, uint8_t iKind, void *pPointer );   // a new entry even for null; nil without a game

// Engine values and Lua values
void            PushVariable        ( lua_State *L, const AIVariable &v );            // the read rule
bool            AssignVariable      ( lua_State *L, int iIndex, AIVariable &v );      // the assign rule: true when taken
void            StoreVariable       ( lua_State *L, int iIndex, AIVariable &v );      // the store rule: the type follows the value
bool            ReadStoredValue     ( lua_State *L, int iIndex, AIVariable &v, StoreRoom *pRoom = nullptr ); // the value the store rule stores; false: none
void            PushMessageArguments( lua_State *L, int iFirst, MessageManager &m );  // the message rule, to the last argument

// What a store into a table or hashtable may still bring in, so that the container keeps within
// AIVariable's bounds: how deep the stored value may nest tables and hashtables (its own included)
// and how many elements it may hold in all. Each value read against the room uses up its share; a
// table or hashtable that does not fit is not copied and refuses the store, with a warning. The
// container's own elements count, not those nested in them: a walk of the container at each store
// would make filling a table of tables quadratic.
struct StoreRoom
{
    uint32_t    iDepth      = 0;
    uint32_t    iElements   = 0;
    bool        bRefused    = false;    // nothing is stored: the container stays as it was
};
StoreRoom       GetStoreRoom        ( uint32_t iCount, uint32_t iAdded );   // a container of iCount elements gaining iAdded
bool            FitsStoreRoom       ( const AIVariable::TableType &a, StoreRoom &o );       // uses up the room; false: refused
bool            FitsStoreRoom       ( const AIVariable::HashTableType &h, StoreRoom &o );

// A resolved handle entry as an engine value (both bindings): the store rule takes an object, or a
// copy of a table, hashtable or XML document; the assign rule only the kind of v's declared type.
// False, v untouched, for any other kind or a null pointer (the store rule: no object for an
// object entry naming nothing), or when the table or hashtable does not fit the room given
bool            StoreHandleTarget   ( uint8_t iKind, const void *p, AIVariable &v, StoreRoom *pRoom = nullptr );
bool            AssignHandleTarget  ( uint8_t iKind, const void *p, AIVariable &v );

// A resource name given by a script, completed for a model: a name with "/" is kept; otherwise the
// model's namespaces, each followed by "/", go in front
void            ResolveAIModelResourceName( String &sOut, const String &sName, const AIModel *pModel );
String          ResolveRunningAIModelResourceName( const String &sName );   // for the running instance's model

} // namespace ScriptAPICall

}} // namespace Corvane::EngineCore
