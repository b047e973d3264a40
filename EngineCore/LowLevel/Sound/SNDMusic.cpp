/*
 * Ties one back-end stream to the bytes it reads. Load closes the old stream, empties the buffer,
 * then opens either by name or from a copy of the file; the cursor query and the close go through
 * the resulting handle, where 0 means no stream. The buffer must stay unchanged while a stream
 * from memory is open, so the stream is closed before the bytes change or go.
 */
#include "EngineCore/LowLevel/Sound/SNDMusic.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Corvane { namespace EngineCore {

bool SNDMusic::Create( SNDMusic **ppOut )
{
    SNDMusic *p = Memory::New<SNDMusic>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate music");
        return false;
    }
    return true;
}

void SNDMusic::Release( )
{
    if (!DropReference()) return;
    SNDMusic *p = this;
    Memory::Delete(p);
}

SNDMusic::~SNDMusic( )
{
    // The body runs before the members are destroyed, so oFileBytes still exists while the stream
    // closes.
    CloseStream();
}

float SNDMusic::GetCursor( ) const
{
    SNDDevice *d = Kernel::GetInstance()->pSNDDevice;
    return (iStreamHandle != 0 && d != nullptr) ? d->StreamGetCursor(iStreamHandle) : 0.0f;
}

void SNDMusic::CloseStream( )
{
    if (iStreamHandle == 0) return;
    if (SNDDevice *d = Kernel::GetInstance()->pSNDDevice) d->StreamClose(iStreamHandle);
    // Cleared even when the device is already gone, so a second close does nothing.
    iStreamHandle = 0;
}

// ---------------------------------------------------------------------------------------------
// Loading. A stream of an earlier load is closed first: it reads the bytes about to be replaced.

bool SNDMusic::Load( )
{
    SNDDevice *d = Kernel::GetInstance()->pSNDDevice;
    // Tested before anything is closed: a Load refused here leaves the earlier stream and its
    // bytes in place.
    if (d == nullptr || !d->IsInitialized()) return false;
    CloseStream();
    oFileBytes.Empty(true);
    const char *pName = GetName().GetSafeBuffer();

    // A back-end that cannot stream from memory opens the music by its name; the file is not read.
    if (!d->GetCaps()->bMusicFromMemory)
    {
        // The name stands in for the data here, with its length as the size.
        const bool bOpened = d->StreamOpen(iStreamHandle, pName, pName, GetName().GetLength());
        if (!bOpened) iStreamHandle = 0;
        else fLength = d->StreamGetLength(iStreamHandle);
        return bOpened;
    }

    File oFile;
    if (!OpenForLoad(oFile, true, nullptr, false)) return false;
    oFile.LockStream(true);
    const bool bCopied = oFileBytes.AddData(oFile.GetStream().GetDataSize(), oFile.GetStream().GetData());
    oFile.LockStream(false);
    oFile.Close();
    const bool bOpened = bCopied && d->StreamOpen(iStreamHandle, pName, reinterpret_cast<const char *>(oFileBytes.GetData()),
                                                  oFileBytes.GetDataSize());
    if (!bOpened)
    {
        iStreamHandle = 0;
        oFileBytes.Empty(true);
        return false;
    }
    fLength = d->StreamGetLength(iStreamHandle);
    return true;
}

bool SNDMusic::Reload( )
{
    // Load closes the stream too, but only past its device test; closing here drops the old stream
    // even when Load then refuses.
    CloseStream();
    return Load();
}

}} // namespace Corvane::EngineCore
