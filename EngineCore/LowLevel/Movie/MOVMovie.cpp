// The movie resource on the main thread: lifetime, playback state, the texture taken each frame
// (start on first use, reopen, rewind, upload), files, progress, colour key, and the registrations
// with the movie player and the sound device. The Ogg stream itself is in MOVMovie_Ogg.cpp, the
// picture conversion in MOVMovie_Picture.cpp.

#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileConfinement.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Movie/MOVPlayer.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

#include <algorithm>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

// The side kept when already a power of two (1 included), else the next power of two.
uint32_t RoundUpToPowerOfTwo( uint32_t n )
{
    uint32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation and references

MOVMovie::MOVMovie( ) : Resource(kTypeMovie)
{
}

MOVMovie::~MOVMovie( )
{
    // Out of the player's list first: a pass that serves this movie ends before anything goes.
    UnregisterFromDevices();
    Lock();
    OGGStreamClose();
    oFile.Close();
    Unlock();
    FreePicture();
}

bool MOVMovie::Create( MOVMovie **ppOut )
{
    MOVMovie *p = Memory::New<MOVMovie>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate movie");
        return false;
    }
    return true;
}

void MOVMovie::Release( )
{
    if (!DropReference()) return;
    MOVMovie *p = this;
    Memory::Delete(p);
}

// ---------------------------------------------------------------------------------------------
// Playback state. Play and Pause leave a stop request in place: a Stop followed by Play in the same
// frame still rewinds the movie.

bool MOVMovie::Play( )
{
    ClearFlags(kStatePaused | kStateStartOnFirstUse);
    return true;
}

void MOVMovie::Pause( )
{
    SetFlags(kStatePaused);
    ClearFlags(kStateStartOnFirstUse);
}

void MOVMovie::Stop( )
{
    SetFlags(kStatePaused | kStateWantStop);
    ClearFlags(kStateStartOnFirstUse);
}

void MOVMovie::AdvanceClock( float fSeconds )
{
    fClock.store(fClock.load(std::memory_order_relaxed) + fSeconds, std::memory_order_release);
}

void MOVMovie::ResumeAfterWaiting( )
{
    fSoundTime = GetFrameTime();
    ClearFlags(kStateWaiting);
}

// ---------------------------------------------------------------------------------------------
// The texture, each frame

GFXTexture *MOVMovie::GetTexture( )
{
    if (WantStop())
    {
        ReallyStop();
    }
    else
    {
        if (GetStateFlags() & kStateStartOnFirstUse) ClearFlags(kStateStartOnFirstUse | kStatePaused);
        if ((GetStateFlags() & (kStatePaused | kStateStreamClosed)) == kStateStreamClosed)
        {
            // Under the movie lock: the player thread may still hold this movie in its list.
            Lock();
            if (OGGStreamOpen()) OnOpenStream();
            Unlock();
        }
    }

    // The player thread published the frame with a release store; it writes the buffer again only
    // once the flag is down.
    if (bFrameDecoded.load(std::memory_order_acquire))
    {
        const uint32_t f = GetStateFlags();
        const bool bIdle = (f & (kStatePaused | kStateWaiting)) != 0;
        if (bIdle || GetClock() - fLastUploadTime >= fFrameDuration) UploadFrame();
    }
    return pTexture;
}

void MOVMovie::UploadFrame( )
{
    if (pTexture && pFrameBuffer) pTexture->UpdateData(pFrameBuffer, 0, 0, 0, iTextureWidth, iTextureHeight, 0, 1);
    fLastUploadTime = GetClock();
    bFrameDecoded.store(false, std::memory_order_release);
}

void MOVMovie::ReallyStop( )
{
    if (!(GetStateFlags() & kStateStreamClosed))
    {
        Lock();
        fClock.store(0.0f, std::memory_order_release);
        fLastUploadTime = 0.0f;
        fSkippedTime = 0.0f;
        iSkipCount = 0;
        fFrameRate.store(0.0f, std::memory_order_release);
        fFrameDuration = 0.0f;
        bFrameBuffered = false;
        bFrameDecoded.store(false, std::memory_order_release);
        if (eStreamKind == kStreamOgg)
        {
            Kernel *k = Kernel::GetInstance();
            if (bSoundRegistered && k->pSNDDevice) k->pSNDDevice->UnregisterMovie(this);
            bSoundRegistered = false;
            OGGStreamClose();
            // From the start again, from the file it was first opened from; a registered movie whose
            // reopen fails keeps frame rate 0 and is no longer served.
            if (OGGStreamOpen())
            {
                if (IsPaused()) ClearFrameBuffer();
                RegisterWithDevices();
            }
        }
        Unlock();
    }
    ClearFlags(kStateWantStop);
}

// ---------------------------------------------------------------------------------------------
// After a successful open: texture, frame buffer, registrations

bool MOVMovie::OnOpenStream( )
{
    // Nothing more before the headers are known: a stream marked closed is opened again later.
    if (iFrameWidth == 0 || iFrameHeight == 0 || (GetStateFlags() & kStateStreamClosed)) return true;
    const uint32_t tw = RoundUpToPowerOfTwo(iFrameWidth), th = RoundUpToPowerOfTwo(iFrameHeight);
    FreePicture();

    Kernel *k = Kernel::GetInstance();
    GFXDevice *pDevice = k->pGFXDevice;
    ResourceFactory *pFactory = GetFactory();
    if (pDevice == nullptr || pFactory == nullptr || tw > 0xFFFF || th > 0xFFFF) return false;

    pTexture = static_cast<GFXTexture *>(pFactory->CreateTemporaryResource(kTypeTexture));
    const GFXTexture::Format ePicture = GFXTexture::Format(pDevice->GetCaps()->eColorFormat32);
    if (pTexture == nullptr || !pTexture->CreateFromMemory(ePicture, GFXTexture::kUsageDynamic, 0, uint16_t(tw), uint16_t(th), 1, nullptr, 0, 1, 0))
    {
        FreePicture();
        return false;
    }
    // The conversion writes the byte orders of formats 1 to 10 only.
    eTextureFormat = pTexture->GetFormat();
    iTexelSize = GFXTexture::GetTexelSize(eTextureFormat);
    const uint64_t iBytes = uint64_t(tw) * th * iTexelSize;
    if (eTextureFormat < 1 || eTextureFormat > 10 || iBytes > 0xFFFFFFF0u || !Memory::AllocSizedBlock(uint32_t(iBytes), pFrameBuffer))
    {
        FreePicture();
        return false;
    }
    iTextureWidth = uint16_t(tw);
    iTextureHeight = uint16_t(th);
    ClearFrameBuffer();
    RegisterWithDevices();
    return true;
}

void MOVMovie::ClearFrameBuffer( )
{
    if (pFrameBuffer == nullptr) return;
    const size_t n = size_t(iTextureWidth) * iTextureHeight * iTexelSize;
    std::memset(pFrameBuffer, 0, n);
    MakeOpaque(pFrameBuffer, n, eTextureFormat);
    if (pTexture) pTexture->UpdateData(pFrameBuffer, 0, 0, 0, iTextureWidth, iTextureHeight, 0, 1);
}

void MOVMovie::FreePicture( )
{
    bFrameDecoded.store(false, std::memory_order_release);
    Memory::FreeSizedBlock(pFrameBuffer);
    if (pTexture) pTexture->Release();
    pTexture = nullptr;
    eTextureFormat = 0;
    iTexelSize = 0;
    iTextureWidth = iTextureHeight = 0;
}

void MOVMovie::RegisterWithDevices( )
{
    Kernel *k = Kernel::GetInstance();
    if (k->pMoviePlayer) k->pMoviePlayer->RegisterMovie(this);
    // Once only: a sound back-end makes one stream per registration.
    if (!bSoundRegistered && k->pSNDDevice) bSoundRegistered = k->pSNDDevice->RegisterMovie(this);
}

void MOVMovie::UnregisterFromDevices( )
{
    Kernel *k = Kernel::GetInstance();
    if (bSoundRegistered && k->pSNDDevice) k->pSNDDevice->UnregisterMovie(this);
    bSoundRegistered = false;
    if (k->pMoviePlayer) k->pMoviePlayer->UnregisterMovie(this);
}

// ---------------------------------------------------------------------------------------------
// Files

bool MOVMovie::Load( )
{
    Lock();
    sExternalName.Empty();
    const bool bOk = OpenFresh();
    Unlock();
    if (!bOk) Log::WarningF(3, "Error while opening movie '%s'", sName.GetSafeBuffer());
    return bOk;
}

bool MOVMovie::OpenFresh( )
{
    // A file kept for a retry of an earlier open is not this open's.
    OGGStreamClose();
    oFile.Close();
    ClearFlags(kStateStreamClosed);
    eStreamKind = kStreamOgg;
    bool bOk = OGGStreamOpen();
    if (bOk && !OnOpenStream())
    {
        OGGStreamClose();
        bOk = false;
    }
    if (!bOk) eStreamKind = kStreamNone;
    return bOk;
}

bool MOVMovie::Reload( )
{
    UnregisterFromDevices();
    Lock();
    OGGStreamClose();
    oFile.Close();
    Unlock();
    FreePicture();
    return Load();
}

bool MOVMovie::LoadExternal( const String &sPath )
{
    const uint32_t n = sPath.GetLength();
    if (n <= 4 || sPath.GetAt(n - 4) != '.') return false;

    char aExtension[3];
    for (uint32_t i = 0; i < 3; ++i)
    {
        const char c = sPath.GetAt(n - 3 + i);
        aExtension[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    if (std::memcmp(aExtension, "ogg", 3) != 0)
    {
        Log::WarningF(3, "Error while opening movie '%s' : unsupported file extension.", sPath.GetSafeBuffer());
        return false;
    }

    // The name comes from scripts: it must pass the confinement (which reports a refusal), and the
    // file is then streamed from the checked path without following any link
    String sFull;
    if (!FileConfinement::Resolve(sPath, FileConfinement::kRead, sFull)) return false;
    Lock();
    sExternalName = sFull;
    const bool bOk = OpenFresh();
    if (!bOk)
    {
        OGGStreamClose();
        oFile.Close();
        eStreamKind = kStreamNone;
        sExternalName.Empty();
    }
    Unlock();
    if (!bOk) Log::WarningF(3, "Error while opening movie '%s'", sPath.GetSafeBuffer());
    return bOk;
}

// ---------------------------------------------------------------------------------------------
// Progress

float MOVMovie::GetPlaybackCursorInSeconds( ) const
{
    return eStreamKind == kStreamOgg ? float(GetFrameTime()) : 0.0f;
}

float MOVMovie::OGGStreamGetPlaybackProgress( ) const
{
    const uint32_t iSize = iFileSize.load(std::memory_order_acquire);
    if (eStreamKind != kStreamOgg || iSize == 0) return 0.0f;
    const uint32_t iConsumed = iBytesConsumed.load(std::memory_order_acquire);
    if (iConsumed >= iSize) return oFile.IsStreaming() ? 0.99f : 1.0f;
    const float f = float(iConsumed) / float(iSize);
    return f > 0.99f ? 0.99f : f;
}

float MOVMovie::GetBufferringProgress( )
{
    if (eStreamKind != kStreamOgg || !oFile.IsOpen()) return 0.0f;
    oFile.LockStream(true);
    const uint32_t n = oFile.GetStream().GetDataSize();
    const uint32_t iCapacity = oFile.GetStream().GetCapacity();
    float f = 0.0f;
    if (n == 0)                                         f = 0.0f;
    else if (!oFile.IsStreaming() || iReadPosition >= n) f = 1.0f;
    else if (iCapacity != 0)                            f = std::min(float(n) / float(iCapacity), 0.99f);
    oFile.LockStream(false);
    return f;
}

// ---------------------------------------------------------------------------------------------
// Colour key: under the movie lock, since the player thread reads the key while it converts

void MOVMovie::EnableTransparentColorKey( const GFXColor &oKey )
{
    Lock();
    oColorKey = oKey;
    SetFlags(kStateColorKey);
    Unlock();
}

void MOVMovie::DisableTransparentColorKey( )
{
    Lock();
    ClearFlags(kStateColorKey);
    if (pFrameBuffer) MakeOpaque(pFrameBuffer, size_t(iTextureWidth) * iTextureHeight * iTexelSize, eTextureFormat);
    Unlock();
}

// ---------------------------------------------------------------------------------------------
// Movie player thread

bool MOVMovie::BufferFrame( )
{
    bFrameBuffered = eStreamKind == kStreamOgg && OGGStreamBufferFrame();
    return bFrameBuffered;
}

bool MOVMovie::DecodeFrame( )
{
    bool bDecoded = false;
    if (bFrameBuffered && !bFrameDecoded.load(std::memory_order_acquire))
    {
        if (eStreamKind == kStreamOgg)
        {
            bDecoded = OGGStreamDecodeFrame();
            if (bDecoded) bFrameDecoded.store(true, std::memory_order_release);
        }
    }
    bFrameBuffered = false;
    return bDecoded;
}

bool MOVMovie::BufferAndDecodeAudio( )
{
    return eStreamKind == kStreamOgg && OGGStreamBufferAndDecodeAudio();
}

}} // namespace Corvane::EngineCore
