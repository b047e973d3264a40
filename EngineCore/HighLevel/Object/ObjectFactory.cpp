#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VELMO_OBJECT_CELLS_POISONED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMO_OBJECT_CELLS_POISONED 1
#endif
#endif
#if defined(VELMO_OBJECT_CELLS_POISONED)
#include <sanitizer/asan_interface.h>
#endif

namespace Corvane { namespace EngineCore {

namespace {

// The heap side of the factory: objects past the pool live in cells of chunks of 256, so a large
// scene costs no malloc and free per object, and the cells of one scene serve the next. A free cell
// is reused first (last freed first), then the newest chunk is carved, then a chunk is added. The
// chunks are bookkeeping outside the counters: every object handed out counts as one heap block of
// its size and uncounts when it comes back, as a malloc per object did. The store is process-wide,
// like the key table, so that an object released after its factory (a late plug-in reference)
// still finds its cell; the chunks go when the last factory has gone and no object is left.
struct HeapCells
{
    static constexpr uint32_t   kCellsPerChunk  = 256;
    static constexpr size_t     kCellSize       = sizeof(Object);
    static constexpr size_t     kChunkSize      = kCellsPerChunk * kCellSize;

    uint8_t   **apChunks        = nullptr;                          // chunk starts, ascending
    uint32_t    iChunks         = 0;
    uint32_t    iChunkRoom      = 0;
    void       *pFree           = nullptr;                          // free cells, linked through their first word
    uint8_t    *pCarve          = nullptr;                          // next uncarved cell of the newest chunk
    uint8_t    *pCarveEnd       = nullptr;
    uint32_t    iLive           = 0;

    // Free cells are poisoned under AddressSanitizer, as freed heap blocks would be
    static void Poison          ( void *p, size_t n )
    {
#if defined(VELMO_OBJECT_CELLS_POISONED)
        ASAN_POISON_MEMORY_REGION(p, n);
#else
        (void)p; (void)n;
#endif
    }
    static void Unpoison        ( void *p, size_t n )
    {
#if defined(VELMO_OBJECT_CELLS_POISONED)
        ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
        (void)p; (void)n;
#endif
    }

    static uintptr_t Address    ( const void *p )                   { return reinterpret_cast<uintptr_t>(p); }

    bool        AddChunk        ( )
    {
        if (iChunks == iChunkRoom)
        {
            const uint32_t n = iChunkRoom ? iChunkRoom * 2 : 16;
            uint8_t **a = static_cast<uint8_t **>(std::realloc(apChunks, n * sizeof(uint8_t *)));
            if (a == nullptr) return false;
            apChunks = a;
            iChunkRoom = n;
        }
        uint8_t *pChunk = static_cast<uint8_t *>(std::aligned_alloc(alignof(Object) > 64 ? alignof(Object) : 64, kChunkSize));
        if (pChunk == nullptr) return false;
        uint32_t i = iChunks;
        while (i > 0 && Address(apChunks[i - 1]) > Address(pChunk)) { apChunks[i] = apChunks[i - 1]; --i; }
        apChunks[i] = pChunk;
        ++iChunks;
        Poison(pChunk, kChunkSize);
        pCarve = pChunk;
        pCarveEnd = pChunk + kChunkSize;
        return true;
    }
    void       *Take            ( )
    {
        void *p = pFree;
        if (p != nullptr)
        {
            Unpoison(p, sizeof(void *));
            std::memcpy(&pFree, p, sizeof(void *));
        }
        else
        {
            if (pCarve == pCarveEnd && !AddChunk()) return nullptr;
            p = pCarve;
            pCarve += kCellSize;
        }
        Unpoison(p, kCellSize);
        ++iLive;
        return p;
    }
    void        Give            ( void *p )
    {
        std::memcpy(p, &pFree, sizeof(void *));
        pFree = p;
        Poison(p, kCellSize);
        --iLive;
    }
    bool        Owns            ( const void *p ) const
    {
        // The last chunk starting at or below p: p must be one of its cell starts
        const uintptr_t b = Address(p);
        uint32_t lo = 0, hi = iChunks;
        while (lo < hi)
        {
            const uint32_t m = (lo + hi) / 2;
            if (Address(apChunks[m]) <= b) lo = m + 1;
            else hi = m;
        }
        if (lo == 0) return false;
        const uintptr_t c = Address(apChunks[lo - 1]);
        return b - c < kChunkSize && (b - c) % kCellSize == 0;
    }
    void        FreeAll         ( )
    {
        for (uint32_t i = 0; i < iChunks; ++i)
        {
            Unpoison(apChunks[i], kChunkSize);
            std::free(apChunks[i]);
        }
        std::free(apChunks);
        *this = HeapCells();
    }
};

HeapCells oHeapCells;

// Tag of the counters' entry for one object cell: counted as one heap block of an object's size
struct ObjectCellBlock { };

} // namespace

// The counters' own entry points, for a block that is not a malloc of its own
template<> ObjectCellBlock *Memory::New<ObjectCellBlock>( )
{
    CountAlloc(uint32_t(sizeof(Object)));
    return nullptr;
}

template<> void Memory::Delete<ObjectCellBlock>( ObjectCellBlock *& )
{
    CountFree(uint32_t(sizeof(Object)));
}

ObjectFactory::ObjectFactory( )
{
    oPool.Create(kPoolSize);
}

ObjectFactory::~ObjectFactory( )
{
    oPool.Destroy();
    TrimHeapCells();
}

Object *ObjectFactory::CreateObject( uint32_t iType, uint32_t iID )
{
    // A free slot holds a freshly constructed object; past the pool each object is one heap block.
    Object *p = oPool.New();
    if (p == nullptr) p = NewHeapObject();
    if (p == nullptr) return nullptr;
    p->CreateAttributes(iType, true);
    if (Kernel::GetInstance()->GetMode() == Kernel::kModeAuthoring) p->CreateEditionData();
    if (iID != 0) RecursivelyAssignID(p, iID);
    return p;
}

Object *ObjectFactory::CreateObject( const Object *pSource, uint32_t iID )
{
    if (pSource == nullptr) return nullptr;
    Object *p = CreateObject(pSource->GetType(), iID);
    if (p) p->Copy(*pSource, true);
    return p;
}

Object *ObjectFactory::CreateObject( ObjectModel *pModel, uint32_t iID )
{
    Object *p = CreateObject(uint32_t(Object::kTypeDummy), iID);
    if (p && pModel)
        if (const Object *pDefault = pModel->GetDefaultObject()) p->Copy(*pDefault, true);
    return p;
}

uint32_t ObjectFactory::RecursivelyAssignID( Object *pObject, uint32_t iNext )
{
    pObject->SetID(iNext++);
    for (uint32_t i = 0, n = pObject->GetChildCount(); i < n; ++i) iNext = RecursivelyAssignID(pObject->GetChildAt(i), iNext);
    return iNext;
}

bool ObjectFactory::RemoveObject( Object *pObject )
{
    if (!oPool.Delete(pObject) && pObject != nullptr && !DeleteHeapObject(pObject)) Memory::Delete(pObject);
    return true;
}

void ObjectFactory::DeleteDetached( Object *pObject )
{
    if (pObject != nullptr && !DeleteHeapObject(pObject)) Memory::Delete(pObject);
}

Object *ObjectFactory::NewHeapObject( )
{
    void *pCell = oHeapCells.Take();
    if (pCell == nullptr) return nullptr;
    Memory::New<ObjectCellBlock>();
    return new (pCell) Object;
}

bool ObjectFactory::DeleteHeapObject( Object *pObject )
{
    if (!oHeapCells.Owns(pObject)) return false;
    pObject->~Object();
    ObjectCellBlock *pBlock = nullptr;
    Memory::Delete(pBlock);
    oHeapCells.Give(pObject);
    // The last object of a factory already gone takes the chunks with it.
    if (oHeapCells.iLive == 0 && Kernel::GetInstance()->GetObjectFactory() == nullptr) TrimHeapCells();
    return true;
}

void ObjectFactory::TrimHeapCells( )
{
    if (oHeapCells.iLive == 0) oHeapCells.FreeAll();
}

uint32_t ObjectFactory::GetHeapObjectCount( )
{
    return oHeapCells.iLive;
}

uint32_t ObjectFactory::GetHeapCellCount( )
{
    return oHeapCells.iChunks * HeapCells::kCellsPerChunk;
}

// Any address may be asked (a plug-in's reference): only an object on the list in use counts
bool ObjectFactory::IsLiveInPool( const void *p ) const
{
    if (p == nullptr || !oPool.IsInStorage(p)) return false;
    for (const Object *o = oPool.GetFirst(); o != nullptr; o = oPool.GetNext(const_cast<Object *>(o)))
        if (o == p) return true;
    return false;
}

void ObjectFactory::DumpContent( ) const
{
    Log::Message(1, "========================");
    Log::Message(1, "Dumping Object Factory :");
    Log::Message(1, "========================");
    Log::MessageF(1, "%d Objects :", int(oPool.GetCount()));
    for (const Object *p = oPool.GetFirst(); p; p = oPool.GetNext(const_cast<Object *>(p)))
        Log::MessageF(1, "    -> '%s' (%d)", "", int(p->GetRefCount()));
    Log::Message(1, "========================");
}

}} // namespace Corvane::EngineCore
