#pragma once
// Process-wide table of live objects by their 32-bit key. Every object takes a key when it is
// constructed and gives it back when it is destroyed, so a key that outlived its object resolves
// to null. Keys count up from 1 (0 is never given) and skip any key still in use after wrapping,
// so a stale key can only meet a new object after 2^32 creations. The table is an open-addressed
// hash of (key, object) pairs outside the counted heap: it is process bookkeeping, and the kernel's
// heap balance must not depend on how many objects ever lived. Main thread only, like objects.

#include "EngineCore/LowLevel/Core/CreationSerial.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class ObjectKeyHolder;

class ObjectKeyTable
{
public:
    static uint32_t Register    ( ObjectKeyHolder *p );             // a fresh key for p; never 0
    static void     Unregister  ( uint32_t iKey );                  // no effect for 0 or an unknown key
    static ObjectKeyHolder *Find( uint32_t iKey );                  // null for 0 or a key without a live holder
    static uint32_t GetCount    ( );                                // live keys

private:
    friend struct ObjectKeyTableTestAccess;

    struct Entry
    {
        uint32_t    iKey;                                           // 0: empty
        ObjectKeyHolder *pObject;
    };
    static bool     Grow        ( );
    // Keys are handed out in sequence: four consecutive keys share one 64-byte line of slots (a
    // scene load registers its objects one line at a time), and the lines are scattered by hash.
    static constexpr uint32_t kLineKeys = 4;                        // entries per 64-byte line
    static uint32_t HomeOf      ( uint32_t iKey, uint32_t iMask )   { return (((iKey / kLineKeys) * 0x9E3779B1u) * kLineKeys + iKey % kLineKeys) & iMask; }
    static uint32_t IndexOf     ( uint32_t iKey );                  // slot holding the key, or the capacity

    static Entry   *pEntries;
    static uint32_t iCapacity;                                      // a power of two, or 0
    static uint32_t iCount;
    static uint32_t iNextKey;
};

}} // namespace Corvane::EngineCore

namespace Corvane { namespace EngineCore {

// The identity an object takes at construction and keeps until destruction: its key and its
// 64-bit creation serial (one process-wide counter). A copy is a new object with its own identity;
// assignment leaves the identity alone. Object derives from it first, so the object's defaulted
// copy operations stay right as fields are added.
class ObjectKeyHolder
{
public:
    uint32_t    GetKey          ( ) const                           { return iKey; }
    uint64_t    GetCreationSerial( ) const                          { return iCreationSerial; }

protected:
                ObjectKeyHolder ( )                                 : iKey(ObjectKeyTable::Register(this)), iCreationSerial(CreationSerial::Next()) { }
                ObjectKeyHolder ( const ObjectKeyHolder & )         : ObjectKeyHolder() { }
    ObjectKeyHolder &operator=  ( const ObjectKeyHolder & )         { return *this; }
               ~ObjectKeyHolder ( )                                 { ObjectKeyTable::Unregister(iKey); }

private:
    uint32_t    iKey;
    uint64_t    iCreationSerial;
};

}} // namespace Corvane::EngineCore
