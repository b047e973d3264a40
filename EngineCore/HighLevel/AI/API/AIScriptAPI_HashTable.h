#pragma once
// Package "hashtable": string-keyed tables of engine values, kept in key order (shorter keys
// first, then bytes). A script reaches one through a hashtable AI variable or newInstance, whose
// table the handle table owns until the outermost AI call ends.
//
// The operations below hold the work of each script function, for the Lua binding and the native
// one alike: arguments come resolved (a null table is a handle that did not resolve), values to
// store come built by the binding's store rule (null: nothing to store) within the table's room
// (ScriptAPICall::StoreRoom, AIVariable's bounds as for tables): a refused room changes nothing,
// and a copy that would pass the bounds is refused, with a warning.

#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/ConstString.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_HashTable : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_HashTable)
    typedef AIVariable::HashTableType HashTable;
    typedef ScriptAPICall::StoreRoom Room;

    // Queries
    static bool             IsEmpty     ( const HashTable *p )      { return p == nullptr || p->IsEmpty(); }
    static uint32_t         GetSize     ( const HashTable *p )      { return p ? p->GetCount() : 0; }
    static const AIVariable *Get        ( const HashTable *p, const ConstString &sKey );   // null: unknown key; the key not copied
    static const AIVariable *GetAt      ( const HashTable *p, uint32_t i );            // null: out of range
    static bool             GetIndex    ( const HashTable *p, const String &sKey, uint32_t &i );
    static const String    *GetKeyAt    ( const HashTable *p, uint32_t i );            // null: out of range
    static bool             Contains    ( const HashTable *p, const String &sKey )  { return p && p->Contains(sKey); }

    // Changes; a stored value is moved out of pValue
    static Room             RoomToSet   ( const HashTable *p )      { return ScriptAPICall::GetStoreRoom(GetSize(p), 0); }
    static Room             RoomToAdd   ( const HashTable *p )      { return ScriptAPICall::GetStoreRoom(GetSize(p), 1); }
    static bool             Set         ( HashTable *p, const String &sKey, AIVariable *pValue, const Room &o );  // an unknown key adds nothing
    static bool             Add         ( HashTable *p, const String &sKey, AIVariable *pValue, const Room &o );  // a present key changes nothing
    static void             Remove      ( HashTable *p, const String &sKey )        { if (p) p->Remove(sKey); }
    static void             Empty       ( HashTable *p )            { if (p) p->RemoveAll(false); }
    static void             Copy        ( HashTable *p, const HashTable *pFrom );   // nothing past the bounds
    static HashTable       *NewInstance ( );                        // counted allocator; null when out of memory
    static void             DeleteInstance( HashTable *p );
};

}} // namespace Corvane::EngineCore
