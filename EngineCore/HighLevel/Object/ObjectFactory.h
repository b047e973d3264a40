#pragma once
// The one allocator of objects: a pool of pre-built objects, the counted heap once the pool is
// full, and the identifiers asked for at creation. Released objects come back here. Objects past
// the pool live in cells of chunks kept for reuse; each counts as one heap block of its size.

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Pool.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

struct ObjectTestAccess;

class ObjectFactory
{
public:
    static constexpr uint32_t kPoolSize = 8192;

                ObjectFactory   ( );                                // the pool of 8192 objects
               ~ObjectFactory   ( );                                // destroys every slot's object
                ObjectFactory   ( const ObjectFactory & )           = delete;
    ObjectFactory &operator=    ( const ObjectFactory & )           = delete;

    // Creation: the caller holds the one reference; null when the heap is exhausted. An id of 0
    // leaves the ID for the creator.
    Object     *CreateObject    ( uint32_t iType, uint32_t iID );   // with the attributes of the type mask
    Object     *CreateObject    ( const Object *pSource, uint32_t iID );    // a copy, model link included; null for null
    Object     *CreateObject    ( ObjectModel *pModel, uint32_t iID );      // a copy of the model's default object

    // Pool queries
    uint32_t    GetPoolCount    ( ) const                           { return oPool.GetCount(); }
    uint32_t    GetPoolCapacity ( ) const                           { return oPool.GetCapacity(); }
    bool        IsPoolFull      ( ) const                           { return oPool.IsFull(); }
    bool        IsInPool        ( const Object *p ) const           { return oPool.Contains(p); }
    bool        IsLiveInPool    ( const void *p ) const;            // any address: exactly a pool object in use

    void        DumpContent     ( ) const;                          // the pool's objects, category 1

    // Heap side: objects past the pool
    static uint32_t GetHeapObjectCount( );                          // live objects in heap cells
    static uint32_t GetHeapCellCount( );                            // cells kept, live or free

protected:
    friend class Object;
    friend struct ObjectTestAccess;

    uint32_t    RecursivelyAssignID( Object *pObject, uint32_t iNext );  // depth first; the next free ID
    bool        RemoveObject    ( Object *pObject );                // back to its slot, or freed
    static void DeleteDetached  ( Object *pObject );                // released with no factory alive

private:
    static Object *NewHeapObject( );                                // a constructed object in a heap cell; null when out of memory
    static bool DeleteHeapObject( Object *pObject );                // false when it is not in a heap cell
    static void TrimHeapCells   ( );                                // frees the chunks once no object lives in them

    Pool<Object, kMemSceneObject> oPool;
};

}} // namespace Corvane::EngineCore
