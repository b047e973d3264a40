#pragma once
// The vertex indices of a drawing, 16-bit or 32-bit little-endian, with the vertex buffer's
// two-copy design: a system copy for the buffer's whole life, an optional device copy, one lock on
// the system copy and an upload of the locked range when a write lock ends. Static buffers keep
// their exact smallest and largest index after every write unlock. Registered in the kernel's list
// of index buffers for context-loss recovery. Main thread only.

#include "EngineCore/LowLevel/Core/RefCounter.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXHandle.h"

#include <cstdint>
#include <cstring>

namespace Corvane { namespace EngineCore {

class File;
class GFXDevice;

class GFXIndexBuffer : public RefCounter
{
public:
    enum Usage : uint8_t        { kUsageStatic = 0, kUsageDynamic = 1 };
    enum LockMode : uint8_t     { kLockModeNone = 0, kLockModeRead = 1, kLockModeWrite = 2, kLockModeReadWrite = 3 };
    enum LockOption : uint8_t   { kLockOptionNone = 0, kLockOptionDiscard = 1, kLockOptionNoOverwrite = 2 };

    // Creation and release
    static bool         Create                      ( uint8_t iIndexSize, Usage eUsage, uint32_t iDeviceFlags, uint32_t iIndexCount, GFXIndexBuffer **ppOut );
    static bool         CreateEmpty                 ( GFXIndexBuffer **ppOut );
    void                Release                     ( ) override;

    // Queries
    uint32_t            GetIndexCount               ( ) const       { return iIndexCount; }
    uint8_t             GetIndexSize                ( ) const       { return iIndexSize; }
    uint32_t            GetIndexMin                 ( ) const       { return iIndexMin; }
    uint32_t            GetIndexMax                 ( ) const       { return iIndexMax; }   // 0xFFFFFFFF when not tracked
    uint32_t            GetBufferSize               ( ) const       { return uint32_t(iIndexSize) * iIndexCount; }
    Usage               GetUsage                    ( ) const       { return Usage(eUsage); }
    uint32_t            GetDeviceFlags              ( ) const       { return iDeviceFlags; }
    bool                IsLocked                    ( ) const       { return pLockedData != nullptr; }
    bool                IsLockedForReading          ( ) const       { return (eLockMode & kLockModeRead) != 0; }
    bool                IsLockedForWriting          ( ) const       { return (eLockMode & kLockModeWrite) != 0; }
    uint32_t            GetUsableIndexCount         ( ) const       { return iUsableIndexCount; }
    void                SetUsableIndexCount         ( uint32_t n )  { iUsableIndexCount = n < iIndexCount ? n : iIndexCount; }
    uint32_t            GetShadowUsableIndexCount   ( ) const       { return iShadowUsableIndexCount; }
    void                SetShadowUsableIndexCount   ( uint32_t n )  { iShadowUsableIndexCount = n < iIndexCount ? n : iIndexCount; }
    GFXHandle           GetDeviceHandle             ( ) const       { return hDevice; }
    const uint8_t      *GetSystemData               ( ) const       { return pData; }
    uint32_t            GetLockOffset               ( ) const       { return iLockOffset; }
    uint32_t            GetLockSize                 ( ) const       { return iLockSize; }

    // Locking: as for vertex buffers (count 0 is everything; a range outside the buffer is refused)
    bool                Lock                        ( LockMode eMode, uint32_t iFirst, uint32_t iCount, LockOption eOption );
    void                Unlock                      ( )             { Unlock(eUsage == kUsageStatic); }

    // Index access on the locked data, unchecked; sizes other than 2 and 4 read 0xFFFFFFFF and write nothing
    uint32_t            GetIndex                    ( uint32_t i ) const;
    void                SetIndex                    ( uint32_t i, uint32_t v );
    void                Swap                        ( uint32_t a, uint32_t b );
    uint8_t            *GetLockedData               ( uint32_t i )          { return pLockedData + size_t(i) * iIndexSize; }
    const uint8_t      *GetLockedData               ( uint32_t i ) const    { return pLockedData + size_t(i) * iIndexSize; }

    // Operations
    bool                Resize                      ( uint32_t n );
    bool                ChangeUsage                 ( Usage e );
    bool                Optimize                    ( bool bReorder );      // true when it changed anything
    bool                CopyRange                   ( GFXIndexBuffer *pSrc, uint32_t iSrcFirst, uint32_t iDstFirst, uint32_t iCount, const uint32_t *pOffset );
    bool                Load                        ( File &oFile );
    bool                Save                        ( File &oFile );

    // Storage and device copy (also called by the graphics device)
    bool                AllocIndexData              ( );
    void                FreeIndexData               ( );
    bool                AllocDeviceData             ( bool bUpload );
    void                FreeDeviceData              ( );
    bool                UpdateDeviceData            ( );
    void                UpdateMinMax                ( );

    // The triangle reordering of Optimize on a plain index array: each next triangle is the later
    // one sharing most indices with the current (first on ties). True when it moved anything.
    static bool         ReorderTriangles            ( uint32_t *pIndices, uint32_t iTriangleCount );

protected:
                        GFXIndexBuffer              ( );
                       ~GFXIndexBuffer              ( ) override;
    friend class GFXDevice;
    friend class Memory;

    void                Unlock                      ( bool bRecomputeMinMax );
    bool                CreateDeviceCopy            ( );

    uint32_t            iIndexCount                 = 0;
    uint32_t            iUsableIndexCount           = 0;
    uint32_t            iShadowUsableIndexCount     = 0;
    uint32_t            iIndexMin                   = 0;
    uint32_t            iIndexMax                   = 0xFFFFFFFFu;
    uint8_t             iIndexSize                  = 4;
    uint8_t             eUsage                      = kUsageStatic;
    uint8_t             eLockMode                   = kLockModeNone;
    uint8_t             eLockOption                 = kLockOptionNone;
    uint8_t            *pData                       = nullptr;      // system copy, counted
    uint8_t            *pLockedData                 = nullptr;
    uint32_t            iLockOffset                 = 0;
    uint32_t            iLockSize                   = 0;
    uint32_t            iDeviceFlags                = 0;
    GFXHandle           hDevice                     = 0;
};

}} // namespace Corvane::EngineCore
