#include "EngineCore/LowLevel/Sound/SNDConverterThread.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace Corvane { namespace EngineCore {

namespace {

typedef SNDStream::ScopedLock ScopedLock;

void SleepOneMillisecond( )
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

uint32_t SaturatedSum( uint64_t a, uint64_t b )
{
    return uint32_t(std::min<uint64_t>(a + b, 0xFFFFFFFFull));
}

int32_t Clamp16( int64_t v )
{
    return int32_t(std::clamp<int64_t>(v, -32768, 32767));
}

int32_t Pan( int32_t s, int32_t iPan )
{
    return iPan >= 65536 ? s : int32_t((int64_t(s) * iPan) >> 16);
}

// Two voices add, less their product: one alone passes unchanged. Kept within 16 bits, where a wrap
// would click.
int32_t MixSample( int32_t a, int32_t b )
{
    return Clamp16(int64_t(a) + b - ((int64_t(a) * b) >> 16));
}

int32_t Read16( const uint8_t *p )
{
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

void Write16( uint8_t *p, int32_t v )
{
    p[0] = uint8_t(uint32_t(v) & 0xFF);
    p[1] = uint8_t((uint32_t(v) >> 8) & 0xFF);
}

bool IsMixed( const SNDStream *p )
{
    return (p->GetTask() & SNDStream::kTaskMix) != 0;
}

} // namespace

SNDConverterThread::SNDConverterThread( SNDDevice *pDevice_ )
    : pDevice(pDevice_)
{
    SetName("SNDConverterThread");
    SetPriority(0.0f);
    oMixBuffer.iFrequency       = uint16_t(kInitialMixFrequency);
    oMixBuffer.iChannelCount    = 2;
}

// The thread is waited for before the streams are let go: a stream destroyed meanwhile still
// unregisters itself.
SNDConverterThread::~SNDConverterThread( )
{
    {
        ScopedLock oLocked(oStreamsLock);
        bQuit.store(true);
        bStop.store(true);
    }
    while (IsRunning()) SleepOneMillisecond();
    ScopedLock oLocked(oStreamsLock);
    for (SNDStream *p : aStreams) p->pConverter = nullptr;
    aStreams.RemoveAll(true, true);
}

// ---------------------------------------------------------------------------------------------
// Streams

void SNDConverterThread::RegisterStream( SNDStream *p )
{
    if (p == nullptr) return;
    {
        ScopedLock oLocked(oStreamsLock);
        if (aStreams.Contains(p)) return;
    }
    const uint32_t iTask = p->GetTask();
    bool bOpen = true;
    if (iTask & SNDStream::kTaskDecode)         bOpen = p->OpenStreamForDecode(nullptr, true);
    else if (iTask & SNDStream::kTaskEncode)    bOpen = p->OpenStreamForEncode(nullptr, true);
    if (!bOpen) return;

    if (iTask & SNDStream::kTaskMix)
    {
        {
            ScopedLock oLocked(oStreamsLock);
            if (JoinMix(p))
            {
                AddStream(p);
                return;
            }
        }
        // Not mixable: played on its own
        p->iTaskBits.fetch_and(~uint32_t(SNDStream::kTaskMix));
        p->bOwnPCMStream = pDevice != nullptr && pDevice->RegisterPCMStream(&p->oOutput);
    }
    ScopedLock oLocked(oStreamsLock);
    AddStream(p);
}

// A mono voice joins the mix when nothing is mixed yet or it has the mix frequency.
bool SNDConverterThread::JoinMix( SNDStream *p )
{
    if (p->iChannelCount != 1 || (p->iCodec != SNDStream::kCodecADPCM && p->iCodec != SNDStream::kCodecPCM)) return false;
    if (iMixedStreamCount != 0 && p->iFrequency != oMixBuffer.iFrequency) return false;
    {
        ScopedLock oLocked(oMixBuffer.oLock);
        oMixBuffer.iFrequency = p->iFrequency;
        if (iMixedStreamCount == 0)
        {
            oMixBuffer.oBuffer.Empty(false);
            oMixBuffer.oBuffer.Reserve(2u * p->iFrequency);
        }
    }
    ++iMixedStreamCount;
    return true;
}

void SNDConverterThread::AddStream( SNDStream *p )
{
    if (aStreams.Add(p) == Array<SNDStream *, kMemDefault>::kInvalidIndex)
    {
        if (IsMixed(p)) --iMixedStreamCount;
        return;
    }
    p->pConverter = this;
    Serve();
}

// A thread that has made its last pass may still be on its way out: it is let finish (it takes no
// lock any more) and a new one serves the streams.
void SNDConverterThread::Serve( )
{
    if (bServing || bHeld || bQuit.load()) return;
    while (IsRunning()) SleepOneMillisecond();
    bStop.store(false);
    bServing = Start();
}

void SNDConverterThread::HoldForTests( bool b )
{
    ScopedLock oLocked(oStreamsLock);
    bHeld = b;
    if (!aStreams.IsEmpty()) Serve();
}

// Searched and removed under the lock: a pass may be walking the array.
void SNDConverterThread::UnregisterStream( SNDStream *p )
{
    if (p == nullptr) return;
    {
        ScopedLock oLocked(oStreamsLock);
        if (!aStreams.Remove(p)) return;
        if (IsMixed(p)) --iMixedStreamCount;
        p->pConverter = nullptr;
    }
    if (p->bOwnPCMStream)
    {
        p->bOwnPCMStream = false;
        if (pDevice != nullptr) pDevice->UnregisterPCMStream(&p->oOutput);
    }
    p->ReallyStop();
}

uint32_t SNDConverterThread::GetStreamCount( )
{
    ScopedLock oLocked(oStreamsLock);
    return aStreams.GetCount();
}

uint32_t SNDConverterThread::GetMixedStreamCount( )
{
    ScopedLock oLocked(oStreamsLock);
    return iMixedStreamCount;
}

// ---------------------------------------------------------------------------------------------
// Work

void SNDConverterThread::RegisterMixBuffer( )
{
    bMixBufferPlayed = pDevice != nullptr && pDevice->RegisterPCMStream(&oMixBuffer);
}

void SNDConverterThread::UnregisterMixBuffer( )
{
    if (pDevice != nullptr) pDevice->UnregisterPCMStream(&oMixBuffer);
    bMixBufferPlayed = false;
}

uint32_t SNDConverterThread::Run( )
{
    Timer oTimer;
    oTimer.Reset();
    for (;;)
    {
        RegisterMixBuffer();
        while (!bStop.load())
        {
            oTimer.Update();
            const float fDt = oTimer.GetElapsed();
            oTimer.Reset();
            if (!RunPass(fDt)) bStop.store(true);
            SleepOneMillisecond();
        }
        UnregisterMixBuffer();
        ScopedLock oLocked(oStreamsLock);
        if (bQuit.load() || aStreams.IsEmpty())
        {
            bServing = false;
            return 0;
        }
        // Registered while this thread was ending: it goes on.
        bStop.store(false);
    }
}

bool SNDConverterThread::RunPass( float fDt )
{
    ScopedLock oLocked(oStreamsLock);
    const bool bAny = !aStreams.IsEmpty();
    try
    {
        for (SNDStream *p : aStreams) p->Convert(fDt);
        if (iMixedStreamCount > 0)
        {
            fMixClock += fDt;
            MixPCMStreams();
        }
    }
    catch (...)
    {
        // An exception ends this pass only.
    }
    return bAny;
}

// Mixes what every mixed voice has decoded, as far as the voice with the least output reaches, once
// that covers the time due. Quiet voices (peak 256 or less) count for the amount but are not heard.
void SNDConverterThread::MixPCMStreams( )
{
    const uint32_t f = oMixBuffer.iFrequency;
    if (f == 0) return;
    const float fBehind = fMixClock - fMixedUntil + fMixLag;
    const int64_t iWant = 2 * int64_t(SNDStream::ToInt32(fBehind * float(f)));     // mono bytes
    if (iWant < 0) return;

    // The mixed voices' outputs stay locked for the whole mix.
    aMixed.RemoveAll(false, false);
    for (SNDStream *p : aStreams)
        if (IsMixed(p) && aMixed.Add(p) != Array<SNDStream *, kMemDefault>::kInvalidIndex) p->oOutput.oLock.Lock();

    bool bAny = false;
    uint32_t q = 0;
    for (SNDStream *p : aMixed)
    {
        p->bMixedInThisPass = false;
        const int64_t iAvailable = int64_t(p->oOutput.oBuffer.GetDataSize()) - p->iOutputSkip;
        const bool bPanned = float(p->iLeftPan) / 65536.0f > 1e-6f || float(p->iRightPan) / 65536.0f > 1e-6f;
        if (!bPanned || iAvailable <= 0) continue;
        q = bAny ? std::min(q, uint32_t(iAvailable)) : uint32_t(iAvailable);
        bAny = true;
        p->bMixedInThisPass = p->iOutputPeak > 256;
    }

    if (!bAny)
    {
        // Starved for long: the voices drop what the mix has not waited for.
        if (fBehind > 0.2f)
        {
            for (SNDStream *p : aMixed)
                if (p->bDecoded) p->ClearOutputAudioBuffer(SaturatedSum(uint64_t(iWant), p->iOutputSkip));
            fMixedUntil = fMixClock;
        }
    }
    else if (int64_t(q) < iWant)
    {
        fMixLag     = 0.0f;
        fMixedUntil = fMixClock;
    }
    else
    {
        const uint32_t iFrames = q / 2;
        if (bMixBufferPlayed)
        {
            ScopedLock oLocked(oMixBuffer.oLock);
            Buffer &m = oMixBuffer.oBuffer;
            const uint32_t iStart = m.GetDataSize();
            const uint64_t iEnd = uint64_t(iStart) + uint64_t(iFrames) * 4;
            if (SNDStream::GrowOutput(m, iEnd) && m.AddData(uint32_t(iEnd - iStart), nullptr))
            {
                uint8_t *pFrames = m.GetData() + iStart;
                std::memset(pFrames, 0, size_t(iFrames) * 4);
                for (SNDStream *p : aMixed)
                {
                    if (!p->bMixedInThisPass) continue;
                    const uint8_t *pIn = p->oOutput.oBuffer.GetData() + p->iOutputSkip;
                    for (uint32_t k = 0; k < iFrames; ++k)
                    {
                        const int32_t s = Read16(pIn + 2 * size_t(k));
                        uint8_t *pFrame = pFrames + 4 * size_t(k);
                        Write16(pFrame,     MixSample(Read16(pFrame),     Pan(s, p->iLeftPan)));
                        Write16(pFrame + 2, MixSample(Read16(pFrame + 2), Pan(s, p->iRightPan)));
                    }
                }
            }
        }
        const float fSince = fMixClock - fMixedUntil;
        if (fLastMixStep > 0.0f && 2.0f * fLastMixStep < fSince + fMixLag) fMixLag += fSince - fLastMixStep;
        fLastMixStep    = fSince;
        fMixedUntil     = fMixClock + float(q) / float(2 * f);
        for (SNDStream *p : aMixed) p->ClearOutputAudioBuffer(SaturatedSum(p->iOutputSkip, q));
    }

    for (SNDStream *p : aMixed) p->oOutput.oLock.Unlock();
}

}} // namespace Corvane::EngineCore
