/*
 * Turns the bytes of a sound file into a back-end sample, directly or by way of a decoding. Load
 * passes the bytes to LoadBytes, which gives them to the back-end or has StartDecoding copy them
 * into a decompressor; TakeDecoded later hands the output to the back-end. The decoding thread
 * touches only the decompressor, so with a thread the sample appears only once FinishLoading is
 * called after its end. Until then pDecoder is set, and Unload waits for it before a new load or
 * the destruction goes on.
 */
#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Sound/SNDDevice_OGGDecompressor.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace Corvane { namespace EngineCore {

namespace {

SNDDevice *Device( )
{
    return Kernel::GetInstance()->pSNDDevice;
}

void SleepOneMillisecond( )
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

bool SNDSound::Create( SNDSound **ppOut )
{
    SNDSound *p = Memory::New<SNDSound>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate sound");
        return false;
    }
    return true;
}

void SNDSound::Release( )
{
    if (!DropReference()) return;
    SNDSound *p = this;
    Memory::Delete(p);
}

SNDSound::~SNDSound( )
{
    Unload();
}

// A back-end of a native plug-in may throw: a sound on its way out swallows it.
void SNDSound::Unload( )
{
    while (!FinishLoading()) SleepOneMillisecond();
    // Tested after the wait, because finishing a decoding may just have created the sample that
    // has to be freed.
    if (iSampleHandle == 0) return;
    if (SNDDevice *d = Device())
    {
        try { d->SampleFree(iSampleHandle); }
        catch (...) { }
    }
    iSampleHandle = 0;
}

// ---------------------------------------------------------------------------------------------
// Loading

bool SNDSound::Load( )
{
    SNDDevice *d = Device();
    if (d == nullptr || !d->IsInitialized()) return false;
    // Needed before LoadBytes, which overwrites the sample handle and may overwrite pDecoder. The
    // device test above comes first, so a Load refused there keeps the earlier sample.
    Unload();
    File oFile;
    if (!OpenForLoad(oFile, true, nullptr, false)) return false;
    oFile.LockStream(true);
    const Buffer &oBytes = oFile.GetStream();
    const bool bLoaded = LoadBytes(*d, reinterpret_cast<const char *>(oBytes.GetData()), oBytes.GetDataSize());
    oFile.LockStream(false);
    oFile.Close();
    // True may also mean that a decoding has only started; IsLoading tells the two apart.
    return bLoaded;
}

bool SNDSound::Reload( )
{
    // Unlike a plain Load, this gives up the old sample even when no device is ready.
    Unload();
    return Load();
}

bool SNDSound::LoadBytes( SNDDevice &oDevice, const char *pData, uint32_t iSize )
{
    if (iSize > kBigFileSize)
        Log::WarningF(3, "Loading a big sound file : '%s' (%d bytes)", GetName().GetSafeBuffer(), int(iSize));

    const bool bBackendDecodes = oDevice.GetCaps()->bBackendDecodesSounds;
    uint32_t iChannels = 0, iRate = 0, iDecodedSize = 0;
    float fHeaderLength = 0.0f;
    if (!bBackendDecodes && SNDDevice::ReadHeaderInfosOGG(pData, iSize, iChannels, iRate, fHeaderLength, iDecodedSize))
    {
        fLength = fHeaderLength;
        // A file that announces no samples is refused here, before any decompressor is made.
        if (iDecodedSize == 0) return false;
        return StartDecoding(pData, iSize, iChannels, iRate, iDecodedSize);
    }

    const bool bLoaded = oDevice.SampleLoad(iSampleHandle, GetName().GetSafeBuffer(), pData, iSize, false, 0, 0);
    if (!bLoaded)
    {
        iSampleHandle = 0;
        return false;
    }
    fLength = oDevice.SampleGetLength(iSampleHandle);
    // The back-end's own length comes first; the header serves only when a decoding back-end
    // reports 0 and the bytes are Ogg Vorbis.
    if (bBackendDecodes && fLength == 0.0f && SNDDevice::ReadHeaderInfosOGG(pData, iSize, iChannels, iRate, fHeaderLength, iDecodedSize))
        fLength = fHeaderLength;
    return true;
}

// The decoded size is what the file's last granule says: the file chooses it. Nothing is reserved
// for a size that is unknown or above the cap.
bool SNDSound::StartDecoding( const char *pData, uint32_t iSize, uint32_t iChannels, uint32_t iRate, uint32_t iDecodedSize )
{
    // An unknown size arrives as 0xFFFFFFFF, so this one test refuses it as well as anything above
    // 67108864 bytes.
    if (iDecodedSize > kMaxDecodedSize)
    {
        Log::WarningF(3, "Cannot load sound file '%s' : its decoded size is unknown or above %u bytes",
                      GetName().GetSafeBuffer(), kMaxDecodedSize);
        return false;
    }
    SNDDevice::OGGDecompressor *p = Memory::New<SNDDevice::OGGDecompressor>(iSize, iChannels, iRate);
    if (p == nullptr) return false;
    // Leaves 128 bytes beyond the announced size: 1000 announced gives a capacity of 1128. The cap
    // above keeps the sum from wrapping, at most 67108992.
    p->iCapacity = iDecodedSize + 128;
    if (!Memory::AllocSizedBlock(iSize, p->pCompressed) || !Memory::AllocSizedBlock(p->iCapacity, p->pOutput))
    {
        // The destructor frees both blocks, so a failed second allocation does not leak the first.
        Memory::Delete(p);
        return false;
    }
    // The thread may still be decoding after the caller has closed the file, hence a copy of its
    // own.
    std::memcpy(p->pCompressed, pData, iSize);

    // Set before the start, since TakeDecoded picks the decompressor up from here when the
    // decoding ran on this thread.
    pDecoder = p;
    if (p->StartOrRun())
    {
        if (ResourceFactory *f = GetFactory()) f->AddLoadPendingResource(this);
        return true;
    }
    // Decoded on this thread: loaded when the back-end took the sample.
    return TakeDecoded();
}

// The decoding is over once the thread has cleared its running flag; its output is ours from then.
bool SNDSound::FinishLoading( )
{
    if (pDecoder == nullptr) return true;
    if (pDecoder->IsRunning()) return false;
    // The answer is dropped: FinishLoading returning true means that nothing is pending, not that
    // a sample exists. After a failed decoding GetDeviceObject gives 0.
    TakeDecoded();
    return true;
}

bool SNDSound::TakeDecoded( )
{
    SNDDevice::OGGDecompressor *p = pDecoder;
    pDecoder = nullptr;
    bool bLoaded = false;
    // A full output still loads what it holds; a decoding that failed loads nothing.
    if (p->iResult != 0 || (!p->bDecoded && !p->bOverflow))
        Log::WarningF(3, "Cannot decode sound file '%s'", GetName().GetSafeBuffer());
    else if (SNDDevice *d = Device())
        bLoaded = d->SampleLoad(iSampleHandle, GetName().GetSafeBuffer(), p->pOutput, p->iOutputSize, true, p->iRate, p->iChannels);
    // Reached with false after a failed decoding, without a device or when the back-end refused
    // the sample; all three leave no handle.
    if (!bLoaded) iSampleHandle = 0;
    // Comes last because the destructor frees the output that SampleLoad was given.
    Memory::Delete(p);
    return bLoaded;
}

}} // namespace Corvane::EngineCore
