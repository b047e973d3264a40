#pragma once
// A plain block of pixels in system memory, of a fixed pixel count and one of four byte layouts,
// into which rendered images are read back (render targets, scene draws, screenshots). Reference
// counted, no resource: no name and no file. Locking only computes a pointer.

#include "EngineCore/LowLevel/Core/RefCounter.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXPixelBuffer : public RefCounter
{
public:
    enum PixelFormat : uint32_t
    {
        kPixelFormatR8G8B8      = 1,
        kPixelFormatR8G8B8A8    = 2,
        kPixelFormatB8G8R8      = 3,
        kPixelFormatB8G8R8A8    = 4,
    };
    enum LockMode : uint32_t                                        // stored, not interpreted
    {
        kLockModeNone           = 0,
        kLockModeRead           = 1,
        kLockModeWrite          = 2,
        kLockModeReadWrite      = 3,
    };

    // Lifetime. Create stores the object even when its data fails (false); the caller releases it.
    static bool         Create          ( uint32_t iPixelCount, PixelFormat eFormat, GFXPixelBuffer **ppOut );
    void                Release         ( ) override;

    // Access: a lock of count pixels from first (count 0: the pixel count), inside the buffer
    bool                Lock            ( LockMode eMode, uint32_t iFirst, uint32_t iCount );
    void                Unlock          ( )                         { eLockMode = kLockModeNone; pLockedData = nullptr; }
    uint8_t            *GetLockedData   ( uint32_t i )              { return pLockedData ? pLockedData + uint64_t(i) * GetPixelSize() : nullptr; }
    const uint8_t      *GetLockedData   ( uint32_t i ) const        { return pLockedData ? pLockedData + uint64_t(i) * GetPixelSize() : nullptr; }

    // Queries
    uint32_t            GetPixelCount   ( ) const                   { return iPixelCount; }
    PixelFormat         GetPixelFormat  ( ) const                   { return ePixelFormat; }
    uint8_t             GetPixelSize    ( ) const;                  // 3 or 4 by the format, 0 for an unknown one
    uint32_t            GetBufferSize   ( ) const                   { return iPixelCount * GetPixelSize(); }

private:
                        GFXPixelBuffer  ( )                         { }
                       ~GFXPixelBuffer  ( ) override                { FreePixelData(); }
                        GFXPixelBuffer  ( const GFXPixelBuffer & )  = delete;
    GFXPixelBuffer     &operator=       ( const GFXPixelBuffer & )  = delete;
    friend class Memory;
    friend class GFXRenderTarget;                           // reads frames into the pixel data

    bool                AllocPixelData  ( );
    void                FreePixelData   ( );

    uint32_t            iPixelCount     = 0;
    uint32_t            iBytesPerPixel  = 0;
    PixelFormat         ePixelFormat    = PixelFormat(0);
    LockMode            eLockMode       = kLockModeNone;
    uint8_t            *pPixelData      = nullptr;                  // counted sized storage; null when empty
    uint8_t            *pLockedData     = nullptr;                  // null when unlocked
};

} } // namespace Corvane::EngineCore
