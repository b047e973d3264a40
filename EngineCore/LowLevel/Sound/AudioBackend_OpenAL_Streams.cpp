// The OpenAL back-end's streams: musics decoded from their file bytes, movie sound and PCM buffers,
// each a queue of 64 buffers on its own source (0 to 15), refilled from UpdateListener.
#include "EngineCore/LowLevel/Sound/AudioBackend_OpenAL.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Sound/SNDMusic.h"

#include <AL/al.h>

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

// Sources 0 to 15 play streams: they are set up alike
void SetUpStreamSource( ALuint s, float fGain )
{
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(s, AL_BUFFER, 0);
    alSourcei(s, AL_LOOPING, AL_FALSE);
    alSourcef(s, AL_GAIN, fGain);
    alSourcef(s, AL_PITCH, 1.0f);
}

// The record's 64 buffers; on failure the record is freed
bool GenerateBuffers( AudioBackend_OpenAL::StreamRecord *p )
{
    alGetError();
    alGenBuffers(ALsizei(AudioBackend_OpenAL::kStreamBuffers), p->aBuffers);
    if (alGetError() == AL_NO_ERROR) return true;
    Memory::Delete(p);
    return false;
}

ALenum FormatOf( uint32_t iChannels )
{
    return iChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

} // namespace

AudioBackend_OpenAL::StreamRecord *AudioBackend_OpenAL::GetStream( uint32_t iHandle ) const
{
    return iHandle >= 1 && iHandle <= kStreamSlots ? aStreams[iHandle - 1] : nullptr;
}

const AudioBackend_OpenAL::StreamRecord *AudioBackend_OpenAL::GetStreamRecord( uint32_t iHandle ) const
{
    return GetStream(iHandle);
}

// Records left from an earlier run hold buffers of a closed context: only their memory is freed.
void AudioBackend_OpenAL::ForgetStreams( )
{
    for (StreamRecord *&p : aStreams)
    {
        Memory::Delete(p);
        p = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Frame refill

void AudioBackend_OpenAL::UpdateListener( const Vector3 &vPosition, const Vector3 &vForward, const Vector3 &vUp )
{
    if (!bInitialized) return;
    alListener3f(AL_POSITION, vPosition.x, vPosition.y, vPosition.z);
    const ALfloat aOrientation[6] = { vForward.x, vForward.y, vForward.z, vUp.x, vUp.y, vUp.z };
    alListenerfv(AL_ORIENTATION, aOrientation);
    for (StreamRecord *p : aStreams)
        if (p != nullptr && p->iSource >= 0) RefillStream(*p);
}

void AudioBackend_OpenAL::RefillStream( StreamRecord &r )
{
    const ALuint s = aSources[r.iSource].iSource;
    ALint iProcessed = 0;
    alGetSourcei(s, AL_BUFFERS_PROCESSED, &iProcessed);
    if (iProcessed > 0)
    {
        ALuint aDone[kStreamBuffers];
        const ALint n = iProcessed < ALint(kStreamBuffers) ? iProcessed : ALint(kStreamBuffers);
        alSourceUnqueueBuffers(s, n, aDone);
        r.iRead = (r.iRead + uint32_t(n)) % kStreamBuffers;
    }
    ALint iQueued = 0;
    alGetSourcei(s, AL_BUFFERS_QUEUED, &iQueued);
    if (iQueued < ALint(kStreamBuffers))
    {
        const ALint iFills = ALint(kStreamBuffers) - iQueued < ALint(kRefillsPerFrame) ? ALint(kStreamBuffers) - iQueued : ALint(kRefillsPerFrame);
        for (ALint k = 0; k < iFills; ++k)
        {
            if (!FillBuffer(r, r.iWrite)) continue;
            alSourceQueueBuffers(s, 1, &r.aBuffers[r.iWrite]);
            r.iWrite = (r.iWrite + 1) % kStreamBuffers;
        }
    }
    alGetSourcei(s, AL_BUFFERS_QUEUED, &iQueued);
    if (r.pMovie != nullptr && r.pMovie->IsPaused())
    {
        alSourcePause(s);
    }
    else if ((!IsChannelPlaying(r.iSource) || (r.pMovie != nullptr && IsChannelPaused(r.iSource))) && iQueued > 0)
    {
        alSourcePlay(s);
    }
    r.iQueued = iQueued;
}

bool AudioBackend_OpenAL::FillBuffer( StreamRecord &r, uint32_t iBuffer )
{
    const ALuint b = r.aBuffers[iBuffer];
    if (r.pPCM != nullptr)
    {
        SNDStream::AudioBuffer &o = *r.pPCM;
        o.oLock.Lock();
        bool bFilled = false;
        if (o.oBuffer.GetDataSize() > 0 && (o.iChannelCount == 1 || o.iChannelCount == 2))
        {
            alBufferData(b, FormatOf(o.iChannelCount), o.oBuffer.GetData(), ALsizei(o.oBuffer.GetDataSize()), ALsizei(o.iFrequency));
            o.oBuffer.SetDataSize(0);
            bFilled = true;
        }
        o.oLock.Unlock();
        return bFilled;
    }
    if (r.pMovie != nullptr)
    {
        MOVMovie &m = *r.pMovie;
        if (!m.IsDecodedAudioBufferReady()) return false;
        m.LockDecodedAudioBuffer();
        const Array<int16_t, 0> &aSamples = m.GetDecodedAudioBuffer();  // interleaved 16-bit samples
        const uint32_t n = aSamples.GetCount();
        bool bFilled = false;
        if (n > 0)
        {
            const uint32_t iChannels = m.GetAudioChannelCount();
            if (iChannels > 2)
            {
                Log::Warning(0, "Too many audio channels (1 or 2 supported)");
            }
            else
            {
                alBufferData(b, FormatOf(iChannels), aSamples.GetData(), ALsizei(size_t(n) * 2), ALsizei(m.GetAudioFrequency()));
                m.ClearDecodedAudioBuffer();
                bFilled = true;
            }
        }
        m.UnlockDecodedAudioBuffer();
        return bFilled;
    }
    return FillMusicBuffer(r, iBuffer);
}

// Up to 16384 bytes from the reader; a short read rewinds it, so that a music always loops.
bool AudioBackend_OpenAL::FillMusicBuffer( StreamRecord &r, uint32_t iBuffer )
{
    if (!r.oReader.IsOpen()) return false;
    const int64_t iPosition = r.oReader.GetCurrentDecodedPosition();
    uint32_t iBytes = 0;
    while (iBytes < kMusicBufferBytes)
    {
        const int32_t n = r.oReader.Read(aMusicBuffer + iBytes, kMusicBufferBytes - iBytes);
        if (n <= 0) break;
        iBytes += uint32_t(n);
    }
    if (iBytes == 0) return false;
    const uint32_t iChannels = r.oReader.GetChannelCount();
    if (iChannels == 0 || iChannels > 2) return false;
    alBufferData(r.aBuffers[iBuffer], FormatOf(iChannels), aMusicBuffer, ALsizei(iBytes), ALsizei(r.oReader.GetRate()));
    r.aPositions[iBuffer]   = iPosition > 0 ? uint64_t(iPosition) : 0;
    r.aSizes[iBuffer]       = iBytes;
    if (iBytes < kMusicBufferBytes) r.oReader.Rewind();
    return true;
}

void AudioBackend_OpenAL::DetachStream( StreamRecord &r )
{
    if (r.iSource >= 0 && aSources[r.iSource].pStream == &r) aSources[r.iSource].pStream = nullptr;
    r.iSource   = -1;
    r.iRead     = 0;
    r.iWrite    = 0;
    r.iQueued   = 0;
    if (r.oReader.IsOpen()) r.oReader.Rewind();
}

// ---------------------------------------------------------------------------------------------
// Musics

bool AudioBackend_OpenAL::StreamOpen( uint32_t &iHandle, const char *pData, uint32_t iSize )
{
    if (!bInitialized || pData == nullptr || iSize <= 3 || std::memcmp(pData, "OggS", 4) != 0) return false;
    uint32_t i = 0;
    while (i < kStreamSlots && aStreams[i] != nullptr) ++i;
    if (i == kStreamSlots) return false;
    StreamRecord *p = Memory::New<StreamRecord>();
    if (p == nullptr) return false;
    if (!p->oReader.Open(pData, iSize))
    {
        Memory::Delete(p);
        return false;
    }
    if (!GenerateBuffers(p)) return false;
    p->iTotalSize   = p->oReader.IsSeekable() ? p->oReader.GetTotalDecodedSize() : -1;
    p->iSource      = -1;
    aStreams[i]     = p;
    iHandle         = i + 1;
    return true;
}

void AudioBackend_OpenAL::StreamClose( uint32_t iHandle )
{
    StreamRecord *p = GetStream(iHandle);
    if (p == nullptr) return;
    if (p->iSource >= 0) StopSource(uint32_t(p->iSource));
    if (bInitialized) alDeleteBuffers(ALsizei(kStreamBuffers), p->aBuffers);
    if (p->pMovie == nullptr) p->oReader.Close();
    Memory::Delete(p);
    aStreams[iHandle - 1] = nullptr;
}

float AudioBackend_OpenAL::StreamGetLength( uint32_t iHandle )
{
    StreamRecord *p = GetStream(iHandle);
    return p != nullptr && p->oReader.IsOpen() && p->oReader.IsSeekable() ? p->oReader.GetTotalTime() : 0.0f;
}

float AudioBackend_OpenAL::StreamGetCursor( uint32_t iHandle )
{
    StreamRecord *p = GetStream(iHandle);
    return p != nullptr && p->oReader.IsOpen() && p->oReader.IsSeekable() ? p->oReader.GetCurrentTime() : 0.0f;
}

int AudioBackend_OpenAL::PlayMusic( SNDMusic *pMusic, float fVolume, bool, float, float fStartProgress )
{
    if (!bInitialized || pMusic == nullptr) return -1;
    const uint32_t h = pMusic->GetDeviceObject();
    StreamRecord *p = GetStream(h);
    if (p == nullptr || h > iSourceCount || !aSources[h - 1].bGenerated) return -1;
    // Buffers still queued cannot be filled again: a music that plays is stopped first.
    if (p->iSource >= 0) StopSource(uint32_t(p->iSource));
    StreamRecord &r = *p;
    r.iSource = int32_t(h - 1);
    aSources[h - 1].pStream = p;
    if (fStartProgress > 1e-6f && r.iTotalSize > 0)
        r.oReader.SeekToDecodedPosition(uint64_t(double(fStartProgress) * double(r.iTotalSize)));
    r.iRead     = 0;
    r.iWrite    = 0;
    r.iQueued   = 0;
    uint32_t iFilled = 0;
    while (iFilled < kStreamBuffers && FillBuffer(r, iFilled)) ++iFilled;
    const ALuint s = aSources[h - 1].iSource;
    SetUpStreamSource(s, 1.0f);
    if (iFilled > 0) alSourceQueueBuffers(s, ALsizei(iFilled), r.aBuffers);
    r.iWrite = iFilled % kStreamBuffers;
    alSourcef(s, AL_GAIN, fVolume);
    alSourcef(s, AL_PITCH, 1.0f);
    alSourcePlay(s);
    return int(h - 1);
}

// ---------------------------------------------------------------------------------------------
// Movie sound and PCM streams

bool AudioBackend_OpenAL::RegisterStream( StreamRecord *p )
{
    uint32_t i = 0;
    while (i < kStreamSlots && aStreams[i] != nullptr) ++i;
    if (i == kStreamSlots || i >= iSourceCount || !aSources[i].bGenerated)
    {
        Memory::Delete(p);
        return false;
    }
    if (!GenerateBuffers(p)) return false;
    p->iSource              = int32_t(i);
    aStreams[i]             = p;
    aSources[i].pStream     = p;
    const ALuint s = aSources[i].iSource;
    SetUpStreamSource(s, 1.0f);
    alSourcePlay(s);
    alSourcePause(s);
    return true;
}

bool AudioBackend_OpenAL::RegisterMovie( MOVMovie *pMovie )
{
    if (!bInitialized || pMovie == nullptr || !pMovie->HasVorbisAudioData()) return false;
    StreamRecord *p = Memory::New<StreamRecord>();
    if (p == nullptr) return false;
    p->pMovie = pMovie;
    return RegisterStream(p);
}

bool AudioBackend_OpenAL::RegisterPCMStream( SNDStream::AudioBuffer *pBuffer )
{
    if (!bInitialized || pBuffer == nullptr) return false;
    StreamRecord *p = Memory::New<StreamRecord>();
    if (p == nullptr) return false;
    p->pPCM = pBuffer;
    return RegisterStream(p);
}

void AudioBackend_OpenAL::CloseStreamOf( const void *pProducer )
{
    for (uint32_t i = 0; i < kStreamSlots; ++i)
    {
        const StreamRecord *p = aStreams[i];
        if (p != nullptr && (p->pMovie == pProducer || p->pPCM == pProducer))
        {
            StreamClose(i + 1);
            return;
        }
    }
}

void AudioBackend_OpenAL::UnregisterMovie( MOVMovie *pMovie )
{
    if (pMovie != nullptr) CloseStreamOf(pMovie);
}

void AudioBackend_OpenAL::UnregisterPCMStream( SNDStream::AudioBuffer *pBuffer )
{
    if (pBuffer != nullptr) CloseStreamOf(pBuffer);
}

float AudioBackend_OpenAL::GetMovieQueuedTime( MOVMovie *pMovie )
{
    if (pMovie == nullptr) return 0.0f;
    for (const StreamRecord *p : aStreams)
    {
        if (p == nullptr || p->pMovie != pMovie) continue;
        const double fBytesPerSecond = double(pMovie->GetAudioFrequency()) * double(pMovie->GetAudioChannelCount()) * 2.0;
        return fBytesPerSecond > 0.0 ? float(double(p->iQueued) * double(kMusicBufferBytes) / fBytesPerSecond) : 0.0f;
    }
    return 0.0f;
}

}} // namespace Corvane::EngineCore
