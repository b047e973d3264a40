#pragma once
// Package "table": ordered lists of engine values (the storage of table AI variables), reached by
// kind-8 handles. Elements count from 0; indexes are unsigned, so a negative one is out of range.
//
// The operations below hold the work of each script function, for the Lua binding and the native
// one alike: a null table is a handle that did not resolve; values to store come built by the
// binding's store rule (null: nothing to store) and are moved in. Freed elements forget the
// handles that named their tables (AIVariable does it as it dies).
//
// A table keeps within AIVariable's bounds (kMaxTableDepth, kMaxTableElements): a store gets its
// room first (RoomToAdd, RoomToSet), the binding reads its values against it, and a refused room
// changes nothing (ScriptAPICall::StoreRoom); copy and reserve refuse what would pass the bounds.
// Each refusal is logged as a warning.

#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Object;

class AIScriptAPI_Table : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Table)
    typedef AIVariable::TableType Table;
    typedef ScriptAPICall::StoreRoom Room;

    // A value looked for by Contains: nil and handles compare object references
    struct Probe
    {
        enum Kind : uint8_t { kNil, kBoolean, kNumber, kString, kObject, kOther };
        Kind            eKind       = kOther;
        bool            bBoolean    = false;
        float           fNumber     = 0.0f;
        const char     *pText       = nullptr;
        const Object   *pObject     = nullptr;  // kObject: null when the handle gives no object
    };

    // Queries
    static bool         IsEmpty     ( const Table *p )                  { return p == nullptr || p->GetCount() == 0; }
    static uint32_t     GetSize     ( const Table *p )                  { return p ? p->GetCount() : 0; }
    static const AIVariable *GetAt  ( const Table *p, uint32_t i );     // null: out of range
    static const AIVariable *GetFirst( const Table *p )                 { return GetAt(p, 0); }
    static const AIVariable *GetLast( const Table *p );
    static bool         Contains    ( const Table *p, const Probe &o );
    static uint32_t     GetRange    ( const Table *p, uint32_t i, uint32_t n );    // elements from i, at most n

    // Changes
    static Room         RoomToAdd   ( const Table *p )                  { return ScriptAPICall::GetStoreRoom(GetSize(p), 1); }  // add, insertAt
    static Room         RoomToSet   ( const Table *p )                  { return ScriptAPICall::GetStoreRoom(GetSize(p), 0); }  // setAt, setRangeAt
    static void         SetAt       ( Table *p, uint32_t i, AIVariable *pValue, const Room &o );
    static void         SetRangeAt  ( Table *p, uint32_t i, AIVariable *const *apValues, uint32_t n, const Room &o ); // never grows
    static uint32_t     GetSetRangeCount( const Table *p, uint32_t i, uint32_t n ); // how many of n values land
    static void         Empty       ( Table *p )                        { if (p) p->RemoveAll(false, true); }
    static void         Add         ( Table *p, AIVariable *pValue, const Room &o );   // starts nil
    static void         InsertAt    ( Table *p, uint32_t i, AIVariable *pValue, const Room &o );  // i up to the count; starts nil
    static void         RemoveAt    ( Table *p, uint32_t i );
    static void         RemoveFirst ( Table *p )                        { if (p) p->RemoveFirst(); }
    static void         RemoveLast  ( Table *p )                        { if (p) p->RemoveLast(); }
    static void         Shuffle     ( Table *p );                       // draws from the engine's uniform generator
    static void         Reverse     ( Table *p );
    static void         Swap        ( Table *p, uint32_t i, uint32_t j );
    static bool         Reserve     ( Table *p, uint32_t n );           // room for n more (32-bit sum), within the bound
    static void         Copy        ( Table *p, const Table *pFrom );   // nothing onto itself or past the bounds
    static Table       *NewInstance ( );                                // null when out of memory
    static void         DeleteInstance( Table *p );
};

}} // namespace Corvane::EngineCore
