/*
 * Allocates one block of pixel bytes, hands out a pointer into it and frees it together with the
 * object. Create sets the count and format first, since the allocation size is computed from them.
 * Lock then checks a range and sets the pointer from which GetLockedData counts, until Unlock
 * clears it.
 */
#include "EngineCore/LowLevel/Graphics/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

bool GFXPixelBuffer::Create( uint32_t iPixelCount, PixelFormat eFormat, GFXPixelBuffer **ppOut )
{
    GFXPixelBuffer *p = Memory::New<GFXPixelBuffer>();
    *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate pixel buffer");
        return false;
    }
    p->iPixelCount  = iPixelCount;
    p->ePixelFormat = eFormat;
    p->iBytesPerPixel = p->GetPixelSize();
    // An unknown layout has no pixel size: nothing is allocated for it.
    if (p->iBytesPerPixel == 0)
    {
        Log::Error(0, "Unknown pixel buffer pixel format");
        return false;
    }
    return p->AllocPixelData();
}

void GFXPixelBuffer::Release( )
{
    if (!DropReference()) return;
    GFXPixelBuffer *p = this;
    Memory::Delete(p);
}

uint8_t GFXPixelBuffer::GetPixelSize( ) const
{
    switch (ePixelFormat)
    {
        case kPixelFormatR8G8B8:
        case kPixelFormatB8G8R8:    return 3;
        case kPixelFormatR8G8B8A8:
        case kPixelFormatB8G8R8A8:  return 4;
    }
    return 0;
}

// The size is computed in 64 bits: a count whose bytes exceed 32 bits fails like a full heap.
bool GFXPixelBuffer::AllocPixelData( )
{
    const uint64_t iSize = uint64_t(iBytesPerPixel) * iPixelCount;
    // Zero pixels count as success with pPixelData left null; a later Lock returns false.
    if (iSize == 0) return true;
    // The test must precede the cast: 1,500,000,000 pixels of 3 bytes are 4,500,000,000 bytes,
    // which 32 bits would cut to 205,032,704.
    if (iSize > 0xFFFFFFFFull || !AllocateByteArray(uint32_t(iSize), pPixelData) || pPixelData == nullptr)
    {
        pPixelData = nullptr;
        Log::Error(0, "Not enough memory to allocate pixel buffer data");
        return false;
    }
    return true;
}

void GFXPixelBuffer::FreePixelData( )
{
    Memory::FreeArray(pPixelData);
}

bool GFXPixelBuffer::Lock( LockMode eMode, uint32_t iFirst, uint32_t iCount )
{
    if (iPixelCount == 0) Log::Warning(1, "Locking an empty pixel buffer");
    // A count of 0 means the whole buffer, not the rest after iFirst: with 100 pixels, first 10
    // and count 0 reach 110 and are refused. In 64 bits the sum below cannot wrap.
    const uint64_t n = iCount ? iCount : iPixelCount;
    if (uint64_t(iBytesPerPixel) * n == 0 || pPixelData == nullptr)
    {
        pLockedData = nullptr;
        return false;
    }
    // Callers pass sizes that come from scripts: a range outside the buffer is refused.
    if (uint64_t(iFirst) + n > iPixelCount)
    {
        Log::WarningF(1, "Locking pixels %u to %llu of a pixel buffer of %u pixels", iFirst,
                      (unsigned long long)(uint64_t(iFirst) + n - 1), iPixelCount);
        pLockedData = nullptr;
        return false;
    }
    // With 3 bytes per pixel, first 10 puts the pointer at byte 30, so index 0 of GetLockedData is
    // pixel 10.
    pLockedData = pPixelData + uint64_t(iFirst) * iBytesPerPixel;
    eLockMode = eMode;
    return true;
}

} } // namespace Corvane::EngineCore
