// Sound capture: the capture switch, the activity and spectrum levels of each captured block, and
// recording, as music (a cache file) or as a voice stream.
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FFTSampleIter.h"
#include "EngineCore/LowLevel/Core/FFTransform.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

#include <bit>
#include <cctype>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr uint32_t kMinAnalysedSamples      = 128;
constexpr uint32_t kMaxAnalysedSamples      = 1024;
constexpr int32_t  kSpectrumCapacity        = 2048;
constexpr uint32_t kMaxRecordingNameBytes   = 255;
constexpr uint32_t kShownNameBytes          = 64;

int32_t Read16( const uint8_t *p )
{
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

void Write16( uint8_t *p, int32_t v )
{
    p[0] = uint8_t(uint32_t(v) & 0xFF);
    p[1] = uint8_t((uint32_t(v) >> 8) & 0xFF);
}

// Largest |sample| in 32 bits: -32768 gives 32768.
uint32_t PeakOf( const uint8_t *p, uint32_t n )
{
    uint32_t iPeak = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        const int32_t s = Read16(p + 2 * size_t(i));
        const uint32_t a = uint32_t(s < 0 ? -s : s);
        iPeak = a > iPeak ? a : iPeak;
    }
    return iPeak;
}

// Appends with geometric growth: a take grows one captured block per frame.
void AppendSamples( Buffer &o, const char *pData, uint32_t n )
{
    if (SNDStream::GrowOutput(o, uint64_t(o.GetDataSize()) + n)) o.AddData(n, pData);
}

// A refused name as the log shows it: control characters as '?', long ones cut.
String ShownName( const String &sName )
{
    const uint32_t n = sName.GetLength();
    String s;
    for (uint32_t i = 0; i < n && i < kShownNameBytes; ++i)
    {
        const uint8_t c = uint8_t(sName.GetBuffer()[i]);
        s += (c < 0x20 || c == 0x7F) ? '?' : char(c);
    }
    if (n > kShownNameBytes) s += "...";
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Capture switch

void SNDDevice::SetAudioCaptureFrequency( uint32_t f )
{
    if (!Guards()) return;
    iCaptureFrequency = f >= 44100 ? 44100 : f >= 22050 ? 22050 : f >= 11025 ? 11025 : f >= 8000 ? 8000 : 5000;
}

bool SNDDevice::EnableAudioCapture( bool bOn )
{
    if (!Guards()) return false;
    if (!bOn && bRecording) StopRecording();
    return pCurrentBackend->EnableAudioCapture(bOn, iCaptureFrequency);
}

// ---------------------------------------------------------------------------------------------
// Levels

bool SNDDevice::EnableAudioCaptureSpectrumAnalyzer( bool bOn )
{
    if (!bOn)
    {
        Memory::Delete(pSpectrumTransform);
        Memory::Delete(pSpectrumInput);
        return true;
    }
    if (!oCaps.bCaptureSupported) return false;
    if (pSpectrumTransform != nullptr) return true;
    FFTransform *pTransform = Memory::New<FFTransform>();
    FFTSampleIter *pInput = Memory::New<FFTSampleIter>();
    if (pTransform == nullptr || pInput == nullptr || !pTransform->Init(int32_t(iCaptureFrequency), kSpectrumCapacity))
    {
        Memory::Delete(pTransform);
        Memory::Delete(pInput);
        return false;
    }
    pSpectrumTransform  = pTransform;
    pSpectrumInput      = pInput;
    return true;
}

void SNDDevice::ComputeActivityAndSpectrumLevels( const char *pSamples, uint32_t iSize )
{
    const uint32_t n = pSamples != nullptr ? iSize / 2 : 0;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(pSamples);
    fCaptureActivityLevel = float(PeakOf(p, n)) * (1.0f / 32768.0f);
    if (pSpectrumTransform == nullptr || pSpectrumInput == nullptr || n < kMinAnalysedSamples) return;

    // The first power of two of the block, at most 1024 samples
    const uint32_t m = n >= kMaxAnalysedSamples ? kMaxAnalysedSamples : std::bit_floor(n);
    FFTSampleIter &oInput   = *pSpectrumInput;
    oInput.iChannel         = 2;                                    // signed 16-bit
    oInput.pData            = p;
    oInput.iByteCount       = int32_t(2 * m);
    oInput.iBytesPerSample  = 2;
    oInput.bStereo          = false;
    oInput.iPosition        = 0;
    if (!pSpectrumTransform->fftTransformMag(oInput, true)) return;
    const float *pMagnitudes = pSpectrumMagnitudes != nullptr ? pSpectrumMagnitudes(*pSpectrumTransform)
                                                              : pSpectrumTransform->fftGetMagArray();
    if (pMagnitudes != nullptr) StoreSpectrumLevels(pMagnitudes, m / 2);
}

// Bins are grouped from the lowest frequency up, group + 1 bins a group, each keeping its largest
// magnitude as an integer. The first group (the lowest frequencies) is left out; the bins past the
// last whole group make one more value.
void SNDDevice::StoreSpectrumLevels( const float *pMagnitudes, uint32_t iBins )
{
    int32_t aValues[kMaxSpectrumLevels] = { };
    const uint32_t iGroup = iBins / (iSpectrumLevelCount + 1);
    int32_t iMax = 0;
    uint32_t iInGroup = 0;
    uint32_t iKept = 0;
    bool bFirst = true;
    for (uint32_t b = 0; b < iBins; ++b)
    {
        if (pMagnitudes[b] > float(iMax)) iMax = SNDStream::ToInt32(pMagnitudes[b]);
        if (++iInGroup <= iGroup) continue;
        if (bFirst) bFirst = false;
        else if (iKept < kMaxSpectrumLevels) aValues[iKept++] = iMax;
        iMax = 0;
        iInGroup = 0;
    }
    if (iKept < kMaxSpectrumLevels) aValues[iKept] = iMax;
    for (uint32_t k = 0; k < iSpectrumLevelCount; ++k) aSpectrumLevels[k] = float(aValues[k]) / 255.0f;
}

// ---------------------------------------------------------------------------------------------
// The captured block of a frame

void SNDDevice::HandleCapturedBlock( const char *pData, uint32_t iSize )
{
    const uint32_t iBytes = pData != nullptr ? (iSize & ~1u) : 0;  // whole samples only
    if (bRecording && iBytes > 0)
    {
        if (pRecordingStream != nullptr)
        {
            pRecordingStream->LockInputAudioBuffer();
            pRecordingStream->ClearInputAudioBuffer();
            AppendSamples(pRecordingStream->GetInputAudioBuffer(), pData, iBytes);
            pRecordingStream->UnlockInputAudioBuffer();
        }
        else
        {
            oRecordingLock.Lock();
            AppendSamples(oRecordingBuffer, pData, iBytes);
            oRecordingLock.Unlock();
        }
    }
    ComputeActivityAndSpectrumLevels(pData, iSize);
}

// ---------------------------------------------------------------------------------------------
// Recording

void SNDDevice::SetRecordingQuality( float q )
{
    fRecordingQuality = !(q > 0.0f) ? 0.0f : (q > 1.0f ? 1.0f : q);
}

// The name comes from scripts and becomes a cache file name: one plain file name, no folder.
bool SNDDevice::IsPlainRecordingName( const String &sName )
{
    const uint32_t n = sName.GetLength();
    if (n > kMaxRecordingNameBytes) return false;
    const char *p = sName.GetBuffer();
    if (n >= 2 && p[1] == ':' && std::isalpha(uint8_t(p[0]))) return false;    // drive prefix
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint8_t c = uint8_t(p[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
        if (c == '.' && i + 1 < n && p[i + 1] == '.') return false;
    }
    return true;
}

bool SNDDevice::StartRecordingAsMusic( const String &sName )
{
    if (!Guards() || bRecording) return false;
    if (!IsPlainRecordingName(sName))
    {
        Log::WarningF(7, "Cannot record as music under the name '%s' : it must be a file name of at most 255 bytes, "
                         "without folders or control characters", ShownName(sName).GetSafeBuffer());
        return false;
    }
    DeleteRecordingStream();
    const ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    sRecordingName = sName + ".";
    sRecordingName += pFactory != nullptr ? pFactory->GetExtension(Resource::kTypeMusic, 0) : String("mus");
    oRecordingLock.Lock();
    oRecordingBuffer.Empty(false);
    oEncodedRecording.Empty(false);
    oRecordingLock.Unlock();
    bRecording = true;
    return true;
}

bool SNDDevice::StartRecordingAsStream( )
{
    if (!Guards() || bRecording) return false;
    sRecordingName.Empty();
    DeleteRecordingStream();
    SNDStream *p = Memory::New<SNDStream>();
    if (p == nullptr) return false;
    p->SetTask(SNDStream::kTaskEncode);
    p->SetAudioChannelCount(1);
    p->SetAudioFrequency(int(iCaptureFrequency));
    p->SetAudioEncodeQuality(fRecordingQuality);
    oRecordingLock.Lock();
    oRecordingBuffer.Empty(false);
    oEncodedRecording.Empty(false);
    pRecordingStream = p;
    oRecordingLock.Unlock();
    RegisterStream(p);
    bRecording = true;
    return true;
}

void SNDDevice::StopRecording( )
{
    if (!Guards() || !bRecording) return;
    bRecording = false;
    if (pRecordingStream != nullptr)
    {
        // What was captured is encoded now, however far the converter thread got, and the stream
        // closed, so that leaving the converter keeps the encoded bytes readable until the next
        // recording or the shutdown; the network voice code takes them once more.
        pRecordingStream->FinishEncoding();
        bStoppedStreamFlushDue = true;
        UnregisterStream(pRecordingStream);
        return;
    }

    oRecordingLock.Lock();
    bool bEncoded = false;
    if (!sRecordingName.IsEmpty() && oRecordingBuffer.GetDataSize() > 0)
    {
        NormalizeRecording();
        bEncoded = VorbisEncodeCapturedData();
        if (bEncoded) oRecordingBuffer.Empty(true);
    }
    oRecordingLock.Unlock();
    if (bEncoded && !Kernel::GetInstance()->CreateCacheFile(sRecordingName, oEncodedRecording))
        Log::WarningF(7, "Cannot write the recording to the cache file '%s' : the recording is lost", sRecordingName.GetSafeBuffer());
    EndRecording();
}

// Scaled so that the loudest sample reaches full scale; a take that is silent or already at full
// scale is left alone.
void SNDDevice::NormalizeRecording( )
{
    uint8_t *p = oRecordingBuffer.GetData();
    const uint32_t n = oRecordingBuffer.GetDataSize() / 2;
    const uint16_t iPeak = uint16_t(PeakOf(p, n));
    if (iPeak == 0 || iPeak >= 32767) return;
    const float fGain = 32767.0f / float(iPeak);
    for (uint32_t i = 0; i < n; ++i)
    {
        uint8_t *pSample = p + 2 * size_t(i);
        float v = float(Read16(pSample)) * fGain;
        if (v <= -32767.0f) v = -32767.0f;
        Write16(pSample, int32_t(v));
    }
}

void SNDDevice::EndRecording( )
{
    bRecording = false;
    sRecordingName.Empty();
    oRecordingLock.Lock();
    oRecordingBuffer.Empty(true);
    oEncodedRecording.Empty(true);
    oRecordingLock.Unlock();
}

// Readers choose the buffer under the recording lock: the stream is let go outside it.
void SNDDevice::DeleteRecordingStream( )
{
    bStoppedStreamFlushDue = false;
    oRecordingLock.Lock();
    SNDStream *p = pRecordingStream;
    pRecordingStream = nullptr;
    oRecordingLock.Unlock();
    if (p == nullptr) return;
    UnregisterStream(p);
    Memory::Delete(p);
}

// ---------------------------------------------------------------------------------------------
// The recording's bytes, for hosts and the network voice code

bool SNDDevice::TakeStoppedStreamFlush( )
{
    const bool b = bStoppedStreamFlushDue && pRecordingStream != nullptr;
    bStoppedStreamFlushDue = false;
    return b;
}

void SNDDevice::LockRecordingBuffer( )
{
    oRecordingLock.Lock();
    if (pRecordingStream != nullptr) pRecordingStream->LockOutputAudioBuffer();
}

void SNDDevice::UnlockRecordingBuffer( )
{
    if (pRecordingStream != nullptr) pRecordingStream->UnlockOutputAudioBuffer();
    oRecordingLock.Unlock();
}

Buffer &SNDDevice::GetRecordingBuffer( )
{
    return pRecordingStream != nullptr ? pRecordingStream->GetOutputAudioBuffer().oBuffer : oRecordingBuffer;
}

void SNDDevice::ClearRecordingBuffer( )
{
    // The locks are recursive: taken again here, a caller that forgot them cannot race the writers.
    LockRecordingBuffer();
    if (pRecordingStream != nullptr) pRecordingStream->ClearOutputAudioBuffer(pRecordingStream->GetOutputAudioBuffer().oBuffer.GetDataSize());
    else oRecordingBuffer.Empty(false);
    UnlockRecordingBuffer();
}

}} // namespace Corvane::EngineCore
