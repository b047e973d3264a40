// The OpenAL back-end: start and stop, the source pool and its channels, samples, the driver error
// report, capture and the global reverb. Streams are in AudioBackend_OpenAL_Streams.cpp.
#include "EngineCore/LowLevel/Sound/AudioBackend_OpenAL.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "Platform/OpenALDevice.h"

#include <AL/al.h>
#include <AL/efx.h>
#include <AL/efx-presets.h>

#include <cmath>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

// One thirty-second of normal speed. OpenAL wants a pitch above zero, so smaller requests are
// raised to this in SetChannelPitch.
constexpr float kPitchFloor     = 0.03125f;
// At or below this rolloff a source counts as not attenuated by distance, and its position is then
// read relative to the listener.
constexpr float kRelativeBelow  = 1e-6f;
// Serves two purposes in SetGlobalReverbLevel: the smallest change worth applying, and the level
// below which the reverb counts as off.
constexpr float kLevelEpsilon   = 1e-6f;

// The EFX functions, fetched by name at Init
const char *const aEFXNames[] = {
    "alGenEffects", "alDeleteEffects", "alIsEffect", "alEffecti", "alEffectiv", "alEffectf", "alEffectfv",
    "alGetEffecti", "alGetEffectiv", "alGetEffectf", "alGetEffectfv",
    "alGenFilters", "alDeleteFilters", "alIsFilter", "alFilteri", "alFilteriv", "alFilterf", "alFilterfv",
    "alGetFilteri", "alGetFilteriv", "alGetFilterf", "alGetFilterfv",
    "alGenAuxiliaryEffectSlots", "alDeleteAuxiliaryEffectSlots", "alIsAuxiliaryEffectSlot", "alAuxiliaryEffectSloti",
    "alAuxiliaryEffectSlotiv", "alAuxiliaryEffectSlotf", "alAuxiliaryEffectSlotfv", "alGetAuxiliaryEffectSloti",
    "alGetAuxiliaryEffectSlotiv", "alGetAuxiliaryEffectSlotf", "alGetAuxiliaryEffectSlotfv",
};
constexpr uint32_t kEFXFunctionCount = sizeof(aEFXNames) / sizeof(aEFXNames[0]);
// The enum below indexes the name table by hand-written numbers, so adding, removing or moving a
// name means checking those numbers too. The count catches a changed length but not a changed
// order.
static_assert(kEFXFunctionCount == 33);
// Only the entries this code calls are listed; each value is the position of its name in
// aEFXNames. For example alGenAuxiliaryEffectSlots follows 11 effect and 11 filter names, which
// makes it 22.
enum EFXFunction
{
    kGenEffects = 0, kDeleteEffects = 1, kIsEffect = 2, kEffecti = 3, kEffectf = 5, kEffectfv = 6,
    kDeleteFilters = 12, kIsFilter = 13,
    kGenSlots = 22, kDeleteSlots = 23, kSloti = 25, kSlotf = 27,
};
// Filled by LoadEFX in one go, and to be called through only while bEFXSupported is true; before
// that the entries are null.
void *aEFX[kEFXFunctionCount] = { };

// The type F must match the function behind the index, because the cast from void * checks
// nothing.
template <typename F> F EFX( EFXFunction e ) { return reinterpret_cast<F>(aEFX[e]); }

// Presets 1 to 26: the classic environments, in order
const EFXEAXREVERBPROPERTIES aReverbPresets[AudioBackend_OpenAL::kReverbPresetCount] = {
    EFX_REVERB_PRESET_GENERIC, EFX_REVERB_PRESET_PADDEDCELL, EFX_REVERB_PRESET_ROOM, EFX_REVERB_PRESET_BATHROOM,
    EFX_REVERB_PRESET_LIVINGROOM, EFX_REVERB_PRESET_STONEROOM, EFX_REVERB_PRESET_AUDITORIUM, EFX_REVERB_PRESET_CONCERTHALL,
    EFX_REVERB_PRESET_CAVE, EFX_REVERB_PRESET_ARENA, EFX_REVERB_PRESET_HANGAR, EFX_REVERB_PRESET_CARPETEDHALLWAY,
    EFX_REVERB_PRESET_HALLWAY, EFX_REVERB_PRESET_STONECORRIDOR, EFX_REVERB_PRESET_ALLEY, EFX_REVERB_PRESET_FOREST,
    EFX_REVERB_PRESET_CITY, EFX_REVERB_PRESET_MOUNTAINS, EFX_REVERB_PRESET_QUARRY, EFX_REVERB_PRESET_PLAIN,
    EFX_REVERB_PRESET_PARKINGLOT, EFX_REVERB_PRESET_SEWERPIPE, EFX_REVERB_PRESET_UNDERWATER, EFX_REVERB_PRESET_DRUGGED,
    EFX_REVERB_PRESET_DIZZY, EFX_REVERB_PRESET_PSYCHOTIC,
};

// alGetString can return null, and a null passed for %s would be undefined behaviour.
const char *Text( const char *p )    { return p != nullptr ? p : "Unknown"; }
const char *YesNo( bool b )          { return b ? "Yes" : "No"; }

// Starting from AL_INITIAL means that a failed query, which leaves the variable unwritten, reads
// as a source that is not playing.
ALint SourceState( ALuint iSource )
{
    ALint i = AL_INITIAL;
    alGetSourcei(iSource, AL_SOURCE_STATE, &i);
    return i;
}

// A failed query yields 0, which the callers treat as an empty or unusable buffer.
ALint BufferInt( ALuint iBuffer, ALenum e )
{
    ALint i = 0;
    alGetBufferi(iBuffer, e, &i);
    return i;
}

} // namespace

// The object is built on the first call and lives until the program ends; callers share it and
// must not delete it.
AudioBackend_OpenAL *AudioBackend_OpenAL::GetInstance( )
{
    static AudioBackend_OpenAL oBackend;
    return &oBackend;
}

// The device can be replaced only while the back-end is stopped, since the sources, buffers and
// effects in use belong to the context of the current one. The pointer is kept and not deleted
// here.
void AudioBackend_OpenAL::SetDevice( OpenALDevice *p )
{
    if (!bInitialized) pDevice = p;
}

// ---------------------------------------------------------------------------------------------
// Start and stop

bool AudioBackend_OpenAL::Init( SNDDevice *pOwner )
{
    // A device set earlier through SetDevice wins; the default one is only a fallback.
    if (pDevice == nullptr) pDevice = OpenALDevice::GetDefault();
    if (!pDevice->Open())
    {
        Log::Warning(7, "OpenAL could not be initialized.");
        return false;
    }
    // Drops any error left from opening, as alGetError keeps the first error until it is read.
    alGetError();
    const char *pVendor     = reinterpret_cast<const char *>(alGetString(AL_VENDOR));
    const char *pRenderer   = reinterpret_cast<const char *>(alGetString(AL_RENDERER));
    const char *pVersion    = reinterpret_cast<const char *>(alGetString(AL_VERSION));
    const char *pOutput     = pDevice->GetOutputSpecifier();

    bCaptureSupported   = pDevice->HasExtension("ALC_EXT_CAPTURE");
    bASASupported       = false;
    // The order matters: the functions are looked up only if the extension is there, and one
    // missing function turns EFX off as a whole. Everything that calls through the table relies on
    // this flag.
    bEFXSupported       = pDevice->HasExtension("ALC_EXT_EFX") && LoadEFX();
    bEAX2Supported      = alIsExtensionPresent("EAX2.0") == AL_TRUE;
    // An owner is optional. The support flags are therefore kept in members as well, where capture
    // and reverb read them later.
    if (pOwner != nullptr)
    {
        SNDDevice::Caps &c = pOwner->oCaps;
        c.iMaxChannels          = 0;
        for (uint32_t &n : c.aCounts) n = 0;
        c.iMusicChannels        = 2;
        c.bCanSuspend           = false;
        c.bMusicFromMemory      = true;
        c.bBackendDecodesSounds = false;
        c.bCaptureSupported     = bCaptureSupported;
        c.bASASupported         = false;
        c.bEFXSupported         = bEFXSupported;
        const char *aEAX[4] = { "EAX2.0", "EAX3.0", "EAX4.0", "EAX5.0" };
        for (uint32_t i = 0; i < 4; ++i) c.aEAXSupported[i] = alIsExtensionPresent(aEAX[i]) == AL_TRUE;
    }

    const char *pDashes = "--------------------------------------------";
    Log::Message(7, pDashes);
    Log::MessageF(7, "SND Driver Vendor : %s", Text(pVendor));
    Log::MessageF(7, "SND Driver : %s", Text(pRenderer));
    Log::MessageF(7, "SND Driver Version : %s", Text(pVersion));
    Log::MessageF(7, "SND Output default specifier : %s", Text(pOutput));
    if (bCaptureSupported) Log::MessageF(7, "SND Capture default specifier : %s", Text(pDevice->GetCaptureSpecifier()));
    Log::Message(7, pDashes);
    Log::MessageF(7, "SND ASA Support : %s", YesNo(false));
    Log::MessageF(7, "SND EFX Support : %s", YesNo(bEFXSupported));
    const char *aEAXNames[4] = { "EAX2.0", "EAX3.0", "EAX4.0", "EAX5.0" };
    const char *aEAXLines[4] = { "SND EAX 2.0 Support : %s", "SND EAX 3.0 Support : %s", "SND EAX 4.0 Support : %s", "SND EAX 5.0 Support : %s" };
    for (uint32_t i = 0; i < 4; ++i) Log::MessageF(7, aEAXLines[i], YesNo(alIsExtensionPresent(aEAXNames[i]) == AL_TRUE));
    Log::MessageF(7, "SND Max Auxiliary Sends : %d", int(pDevice->GetMaxAuxiliarySends()));

    // The pool: sources generated one at a time until the first error
    iSourceCount    = 0;
    // Resets everything a previous run may have left. The source records are cleared without
    // deleting the sources they name, so Shutdown has to come between two calls of Init.
    iNextSearch     = kFirstSoundSource;
    fReverbLevel    = 0.0f;
    iEffectSlot     = 0;
    iEffect         = 0;
    pDevice->CloseCapture();
    oCaptureBuffer.Empty(true);
    ForgetStreams();
    for (SourceRecord &r : aSources) r = SourceRecord();
    // Without this an older error would look like a failure of the first alGenSources and leave
    // the pool empty.
    alGetError();
    for (uint32_t i = 0; i < kMaxSources; ++i)
    {
        ALuint iSource = 0;
        alGenSources(1, &iSource);
        // Drivers limit the number of sources, so running out here is normal and not a failure. If
        // the 65th request fails, for instance, iSourceCount is 64 and records 0 to 63 are in use.
        if (alGetError() != AL_NO_ERROR) break;
        aSources[i].iSource     = iSource;
        aSources[i].bGenerated  = true;
        ++iSourceCount;
    }
    bInitialized = true;
    return true;
}

// Collects the addresses in a local table and copies it only when complete, so a missing function
// leaves aEFX as it was and never half filled.
bool AudioBackend_OpenAL::LoadEFX( )
{
    void *a[kEFXFunctionCount] = { };
    for (uint32_t i = 0; i < kEFXFunctionCount; ++i)
    {
        a[i] = alGetProcAddress(aEFXNames[i]);
        if (a[i] == nullptr) return false;
    }
    std::memcpy(aEFX, a, sizeof(a));
    return true;
}

// Releases things in order of dependence: streams, sources with their filters, then effect and
// slot, and last the context, which all the calls before it need. Calling it when not initialised
// does nothing and still returns true.
bool AudioBackend_OpenAL::Shutdown( )
{
    if (!bInitialized) return true;
    StopAllChannels();
    // The stream records go too: their buffers belong to the context that closes here.
    for (uint32_t h = 1; h <= kStreamSlots; ++h) if (aStreams[h - 1] != nullptr) StreamClose(h);
    // The sources must go before the effect slot, because OpenAL refuses to delete a slot that a
    // source still sends to.
    for (uint32_t i = 0; i < kMaxSources; ++i)
    {
        SourceRecord &r = aSources[i];
        if (!r.bGenerated) continue;
        alDeleteSources(1, &r.iSource);
        // The filter is deleted after the source that used it, and only if the driver still knows
        // its name.
        if (bEFXSupported && r.iSendFilter != 0 && EFX<LPALISFILTER>(kIsFilter)(r.iSendFilter))
            EFX<LPALDELETEFILTERS>(kDeleteFilters)(1, &r.iSendFilter);
        r = SourceRecord();
    }
    iSourceCount = 0;
    if (bEFXSupported)
    {
        // Empties the slot first, so that it no longer plays the effect while both are being
        // deleted.
        if (iEffectSlot != 0) EFX<LPALAUXILIARYEFFECTSLOTI>(kSloti)(iEffectSlot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
        if (iEffect != 0) EFX<LPALDELETEEFFECTS>(kDeleteEffects)(1, &iEffect);
        if (iEffectSlot != 0) EFX<LPALDELETEAUXILIARYEFFECTSLOTS>(kDeleteSlots)(1, &iEffectSlot);
    }
    // Forgotten, so that a later Init followed by a preset makes new ones
    iEffect         = 0;
    iEffectSlot     = 0;
    fReverbLevel    = 0.0f;
    oCaptureBuffer.Empty(true);
    pDevice->Close();
    bInitialized = false;
    return true;
}

void AudioBackend_OpenAL::Suspend( bool bSuspend )
{
    if (bInitialized) pDevice->SuspendContext(bSuspend);
}

// ---------------------------------------------------------------------------------------------
// The source pool

bool AudioBackend_OpenAL::IsChannel( int iChannel ) const
{
    // The gate for channel numbers coming from outside. It turns away the -1 of a failed
    // PlaySound, numbers beyond the generated pool, and a source that StopSource could not make
    // again.
    return bInitialized && iChannel >= 0 && uint32_t(iChannel) < iSourceCount && aSources[iChannel].bGenerated;
}

// Returns 0, which is never the name of a source, if the channel is not valid.
uint32_t AudioBackend_OpenAL::GetSourceName( int iChannel ) const
{
    return IsChannel(iChannel) ? aSources[iChannel].iSource : 0;
}

// Picks a source for a new sound: a stopped one if possible, otherwise one whose sound may be cut
// off. Sources below kFirstSoundSource are not considered. Returns -1 if every candidate is
// looping or has a higher priority than the request; the caller then plays nothing.
int AudioBackend_OpenAL::ChooseSoundSource( float fPriority )
{
    if (iSourceCount <= kFirstSoundSource) return -1;
    const uint32_t iCount = iSourceCount - kFirstSoundSource;
    uint32_t iStart = iNextSearch;
    // The remembered position can lie outside the pool, for example when a new Init generated
    // fewer sources.
    if (iStart < kFirstSoundSource || iStart >= iSourceCount) iStart = kFirstSoundSource;
    int iChosen = -1;
    int iVictim = -1;
    for (uint32_t k = 0; k < iCount && iChosen < 0; ++k)
    {
        // Walks the sound sources as a ring, once round. With kFirstSoundSource 2, ten sources and
        // a start at 8, iCount is 8 and the order is 8, 9, 2, 3 and so on up to 7.
        const uint32_t i = kFirstSoundSource + (iStart - kFirstSoundSource + k) % iCount;
        const SourceRecord &r = aSources[i];
        if (!r.bGenerated) continue;
        ALint iLooping = AL_FALSE;
        alGetSourcei(r.iSource, AL_LOOPING, &iLooping);
        // A looping sound is never taken away, whatever its priority; it ends only when it is
        // stopped or its looping is switched off.
        if (iLooping) continue;
        const ALint iState = SourceState(r.iSource);
        if (iState == AL_STOPPED || iState == AL_INITIAL)
        {
            iChosen = int(i);
            break;
        }
        // A sound of equal priority may be replaced, only a higher one is protected.
        if (r.fPriority > fPriority) continue;
        // Remembers a source to cut off in case the walk finds no stopped one. Among equal
        // priorities the lowest start stamp wins: with stamps 10, 7 and 12 the source stamped 7 is
        // given up, the one that has played longest.
        if (iVictim < 0) iVictim = int(i);
        else if (r.fPriority <= aSources[iVictim].fPriority && r.iStartStamp < aSources[iVictim].iStartStamp) iVictim = int(i);
    }
    if (iChosen < 0)
    {
        if (iVictim < 0) return -1;
        // The victim has to be stopped before it is handed out, since OpenAL does not accept a new
        // AL_BUFFER on a source that is playing or paused.
        StopSource(uint32_t(iVictim));
        iChosen = iVictim;
    }
    // The next search starts just after this source, which spreads sounds over the pool and tends
    // to find a free source quickly. After the last source it returns to the first sound source.
    iNextSearch = uint32_t(iChosen) + 1 >= iSourceCount ? kFirstSoundSource : uint32_t(iChosen) + 1;
    SourceRecord &r = aSources[iChosen];
    // The stamp grows with each choice, so a smaller stamp means an earlier start.
    r.iStartStamp   = iPlayCounter++;
    r.fPriority     = fPriority;
    return iChosen;
}

// Stopped and rewound; a source that still holds queued buffers is made again, which drops them.
void AudioBackend_OpenAL::StopSource( uint32_t i )
{
    SourceRecord &r = aSources[i];
    if (!r.bGenerated) return;
    alSourcei(r.iSource, AL_LOOPING, AL_FALSE);
    alSourceStop(r.iSource);
    alSourceRewind(r.iSource);
    ALint iQueued = 0;
    alGetSourcei(r.iSource, AL_BUFFERS_QUEUED, &iQueued);
    if (iQueued > 0)
    {
        alDeleteSources(1, &r.iSource);
        ALuint iSource = 0;
        // Clears older errors, so that the test after alGenSources speaks only of that call.
        alGetError();
        alGenSources(1, &iSource);
        r.iSource = alGetError() == AL_NO_ERROR ? iSource : 0;
        // A source that could not be made again is marked as absent. IsChannel and the loops over
        // the pool then pass it by until the next Init.
        if (r.iSource == 0) r.bGenerated = false;
    }
    if (r.pStream != nullptr) DetachStream(*r.pStream);
}

int AudioBackend_OpenAL::PlaySound( SNDSound *pSound, float fVolume, bool bLoop, float fPriority, float fStartProgress,
                                    bool bReverb, const float *pPosition, float fRolloffFactor, float fReferenceDistance )
{
    // Returns the channel number that the other channel methods take, or -1 if nothing was
    // started. Pool sources keep the settings of their previous sound, which is why each property
    // used here is set anew, even those with default values.
    if (!bInitialized || pSound == nullptr) return -1;
    const int i = ChooseSoundSource(fPriority);
    if (i < 0) return -1;
    SourceRecord &r = aSources[i];
    const ALuint s = r.iSource;
    r.pStream = nullptr;
    if (bEFXSupported)
    {
        // The sound feeds the reverb only if it asks for it and a slot and effect exist; otherwise
        // send 0 is disconnected, which also undoes the routing left by the previous sound.
        const bool bToSlot = bReverb && iEffectSlot != 0 && iEffect != 0;
        alSource3i(s, AL_AUXILIARY_SEND_FILTER, bToSlot ? ALint(iEffectSlot) : AL_EFFECTSLOT_NULL, 0, ALint(r.iSendFilter));
        r.bReverb = bReverb;
    }
    if (pPosition != nullptr) alSource3f(s, AL_POSITION, pPosition[0], pPosition[1], pPosition[2]);
    else alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
    // Without rolloff the position is an offset from the listener, so a sound with no position
    // given sits right at the listener wherever that moves.
    alSourcei(s, AL_SOURCE_RELATIVE, fRolloffFactor <= kRelativeBelow ? AL_TRUE : AL_FALSE);
    alSourcef(s, AL_ROLLOFF_FACTOR, fRolloffFactor);
    alSourcef(s, AL_REFERENCE_DISTANCE, fReferenceDistance);
    alSourcei(s, AL_BUFFER, ALint(pSound->GetDeviceObject()));
    alSourcei(s, AL_LOOPING, bLoop ? AL_TRUE : AL_FALSE);
    alSourcef(s, AL_GAIN, fVolume);
    alSourcef(s, AL_PITCH, 1.0f);
    // Progress is a fraction of the length: 0.25 of a sound of 4 seconds gives an offset of 1
    // second. Set before the play call, it takes effect when the source starts; it needs the
    // buffer attached above.
    alSourcef(s, AL_SEC_OFFSET, pSound->GetLength() * fStartProgress);
    alSourcePlay(s);
    return i;
}

// ---------------------------------------------------------------------------------------------
// Channels

void AudioBackend_OpenAL::SetChannelPosition( int c, const Vector3 &v )
{
    if (IsChannel(c)) alSource3f(aSources[c].iSource, AL_POSITION, v.x, v.y, v.z);
}

// Switches between world and listener-relative positions along with the rolloff, by the same limit
// as PlaySound, so the two settings stay consistent.
void AudioBackend_OpenAL::SetChannelRolloffFactor( int c, float f )
{
    if (!IsChannel(c)) return;
    alSourcef(aSources[c].iSource, AL_ROLLOFF_FACTOR, f);
    alSourcei(aSources[c].iSource, AL_SOURCE_RELATIVE, f <= kRelativeBelow ? AL_TRUE : AL_FALSE);
}

void AudioBackend_OpenAL::SetChannelReferenceDistance( int c, float f )
{
    if (IsChannel(c)) alSourcef(aSources[c].iSource, AL_REFERENCE_DISTANCE, f);
}

bool AudioBackend_OpenAL::IsChannelPlaying( int c )
{
    if (!IsChannel(c)) return false;
    ALint iLooping = AL_FALSE;
    alGetSourcei(aSources[c].iSource, AL_LOOPING, &iLooping);
    const ALint iState = SourceState(aSources[c].iSource);
    // A paused channel still counts as playing, because it holds its sound and can go on. A
    // looping one counts whatever its state; use IsChannelPaused to tell the cases apart.
    return iLooping || iState == AL_PLAYING || iState == AL_PAUSED;
}

bool AudioBackend_OpenAL::IsChannelPaused( int c )
{
    return IsChannel(c) && SourceState(aSources[c].iSource) == AL_PAUSED;
}

// Gives a fraction of the whole sound, or 0 for a channel that is not playing. Music is measured
// from the stream record, since its source holds only a few pieces of the file at a time;
// everything else is measured by the byte offset in the current buffer.
float AudioBackend_OpenAL::GetChannelPlaybackProgress( int c )
{
    if (!IsChannelPlaying(c)) return 0.0f;
    const SourceRecord &r = aSources[c];
    ALint iBuffer = 0;
    alGetSourcei(r.iSource, AL_BUFFER, &iBuffer);
    const ALint iSize = iBuffer != 0 ? BufferInt(ALuint(iBuffer), AL_SIZE) : 0;
    const StreamRecord *s = r.pStream;
    // Streams fed by PCM or by a movie are left to the byte offset below.
    if (s != nullptr && s->pPCM == nullptr && s->pMovie == nullptr)
    {
        // A music: where the oldest queued buffer starts, plus the buffer being played. OpenAL Soft
        // names no current buffer for a queued source: the oldest queued one is the one playing.
        if (s->iTotalSize <= 0) return 0.0f;
        // Counts the buffer being played as fully played, so progress moves in steps of a buffer.
        // With a start of 65536, a size of 32768 and a total of 131072 the result is 98304 /
        // 131072 = 0.75.
        const double fSize = iBuffer != 0 ? double(iSize) : double(s->aSizes[s->iRead]);
        return float((double(s->aPositions[s->iRead]) + fSize) / double(s->iTotalSize));
    }
    // Also keeps the division below from dividing by zero when no buffer is attached.
    if (iSize <= 0) return 0.0f;
    ALint iOffset = 0;
    alGetSourcei(r.iSource, AL_BYTE_OFFSET, &iOffset);
    const float f = float(iOffset) / float(iSize);
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

void AudioBackend_OpenAL::SetChannelPlaybackProgress( int c, float p )
{
    if (!IsChannelPlaying(c)) return;
    // Written as a negated comparison so that NaN becomes 0 too, as every comparison with NaN is
    // false.
    p = !(p > 0.0f) ? 0.0f : (p > 1.0f ? 1.0f : p);
    ALint iBuffer = 0;
    alGetSourcei(aSources[c].iSource, AL_BUFFER, &iBuffer);
    const ALint iSize = iBuffer != 0 ? BufferInt(ALuint(iBuffer), AL_SIZE) : 0;
    // Computed in double because a float holds whole numbers exactly only up to 16777216, less
    // than the byte size of a long sound. Half of a buffer of 176400 bytes gives 88200.
    const int64_t iOffset = int64_t(double(iSize) * double(p));
    alSourcei(aSources[c].iSource, AL_BYTE_OFFSET, ALint(iOffset < iSize ? iOffset : iSize));
}

bool AudioBackend_OpenAL::PauseAllChannels( bool bPause )
{
    for (uint32_t i = 0; i < iSourceCount; ++i)
        if (aSources[i].bGenerated) PauseChannel(int(i), bPause);
    return true;
}

// Returns true even for a number that is no channel, so the result does not tell whether anything
// changed. Resuming goes through alSourcePlay, which continues a paused source from where it
// stopped.
bool AudioBackend_OpenAL::PauseChannel( int c, bool bPause )
{
    if (!IsChannel(c)) return true;
    if (bPause) alSourcePause(aSources[c].iSource);
    else alSourcePlay(aSources[c].iSource);
    return true;
}

bool AudioBackend_OpenAL::StopAllChannels( )
{
    for (uint32_t i = 0; i < iSourceCount; ++i) StopSource(i);
    return true;
}

bool AudioBackend_OpenAL::StopChannel( int c )
{
    if (IsChannel(c)) StopSource(uint32_t(c));
    return true;
}

// Acts on the listener, whose gain multiplies that of every source, so the volumes of single
// channels survive a change.
void AudioBackend_OpenAL::SetMasterVolume( float f )
{
    if (bInitialized) alListenerf(AL_GAIN, f);
}

// Unlike the master volume this overwrites the gain of every source in the pool, including those
// below kFirstSoundSource; earlier single volumes are lost.
void AudioBackend_OpenAL::SetAllChannelsVolume( float f )
{
    for (uint32_t i = 0; i < iSourceCount; ++i)
        if (aSources[i].bGenerated) alSourcef(aSources[i].iSource, AL_GAIN, f);
}

void AudioBackend_OpenAL::SetChannelVolume( int c, float f )
{
    if (IsChannel(c)) alSourcef(aSources[c].iSource, AL_GAIN, f);
}

void AudioBackend_OpenAL::SetChannelPitch( int c, float f )
{
    if (IsChannel(c)) alSourcef(aSources[c].iSource, AL_PITCH, f < kPitchFloor ? kPitchFloor : f);
}

void AudioBackend_OpenAL::SetChannelLooping( int c, bool b )
{
    if (IsChannel(c)) alSourcei(aSources[c].iSource, AL_LOOPING, b ? AL_TRUE : AL_FALSE);
}

// ---------------------------------------------------------------------------------------------
// Samples

bool AudioBackend_OpenAL::SampleLoad( uint32_t &iHandle, const char *pData, uint32_t iSize, bool bRawPCM,
                                      uint32_t iFrequency, uint32_t iChannels )
{
    // Turns sound data into an OpenAL buffer by one of three ways: raw 16-bit samples, VAG data
    // decoded here, or a file image left to the device. Returning at this line leaves the handle
    // as it was, while any later failure leaves it 0.
    if (!bInitialized || pData == nullptr || iSize == 0) return false;
    iHandle = 0;
    ALuint iBuffer = 0;
    int32_t iError = 0;
    // Errors from earlier calls must not be taken for a failure of this load.
    alGetError();
    if (bRawPCM)
    {
        alGenBuffers(1, &iBuffer);
        if (iBuffer != 0 && alIsBuffer(iBuffer))
        {
            // Every channel count other than 1 is treated as stereo. OpenAL copies the data during
            // this call, so the caller may free its memory afterwards.
            alBufferData(iBuffer, iChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pData, ALsizei(iSize), ALsizei(iFrequency));
            iError = alGetError();
            if (iError != AL_NO_ERROR)
            {
                alDeleteBuffers(1, &iBuffer);
                iBuffer = 0;
            }
        }
    }
    else if (iSize >= 4 && std::memcmp(pData, "VAGp", 4) == 0)
    {
        // 8 bytes of samples per byte of file at most, capped like decoded sounds
        const uint64_t iWanted = uint64_t(iSize) * 8u;
        // The product is formed in 64 bits, as a file of 0x20000000 bytes times 8 would wrap to 0
        // in 32 bits.
        const uint32_t iCapacity = iWanted < SNDSound::kMaxDecodedSize ? uint32_t(iWanted) : SNDSound::kMaxDecodedSize;
        Buffer oDecoded;
        uint32_t iDecoded = 0;
        bool bOverflow = false;
        // The size is set before decoding because the decoder writes straight into the buffer's
        // memory, up to iCapacity bytes. A decoding that yields nothing counts as a failure.
        if (oDecoded.Reserve(iCapacity) && oDecoded.SetDataSize(iCapacity)
            && SNDDevice::DecompressVAG(pData, iSize, iCapacity, reinterpret_cast<char *>(oDecoded.GetData()), iDecoded, bOverflow)
            && iDecoded > 0)
        {
            alGenBuffers(1, &iBuffer);
            if (iBuffer != 0)
            {
                // Clearing the lowest bit keeps whole 16-bit samples: 1001 decoded bytes are
                // passed on as 1000.
                alBufferData(iBuffer, AL_FORMAT_MONO16, oDecoded.GetData(), ALsizei(iDecoded & ~1u), 44100);
                iError = alGetError();
                if (iError != AL_NO_ERROR)
                {
                    alDeleteBuffers(1, &iBuffer);
                    iBuffer = 0;
                }
            }
        }
    }
    else if (!IsWholeFileImage(pData, iSize))
    {
        iError = kErrorCorruptOrTruncated;
    }
    else
    {
        iBuffer = pDevice->CreateBufferFromFileImage(pData, int32_t(iSize), iError);
    }
    // All three ways meet here: a buffer of 0 means failure, with the reason in iError if one was
    // recorded.
    if (iBuffer == 0)
    {
        // Reading the first byte is fine because empty data was refused at the start. 0xFF is how
        // an MP3 frame begins, hence the more helpful message.
        if (uint8_t(pData[0]) == 0xFF) Log::Warning(7, "MP3 files not supported anymore. Use OGG Vorbis instead.");
        if (iError == 0) iError = alGetError();
        ReportError(iError);
        return false;
    }
    iHandle = iBuffer;
    return true;
}

// freealut trusts the chunk and header sizes of RIFF WAVE and Sun AU files and reads past the end
// of data that is cut short: those sizes are checked against the data first, stepping through the
// chunks as freealut does. After a chunk of odd size it skips RIFF's pad byte, whether or not the
// data holds one, and reads the next chunk's header from there.
bool AudioBackend_OpenAL::IsWholeFileImage( const char *pData, uint32_t iSize )
{
    // Works on unsigned bytes and 64-bit positions. A char of 0x80 or more could otherwise turn
    // negative in the shifts, and a chunk size near 4 GB could wrap a 32-bit sum and pass the
    // test.
    const uint8_t *p = reinterpret_cast<const uint8_t *>(pData);
    auto LE32 = [p]( uint64_t i ) { return uint64_t(p[i]) | (uint64_t(p[i + 1]) << 8) | (uint64_t(p[i + 2]) << 16) | (uint64_t(p[i + 3]) << 24); };
    auto BE32 = [p]( uint64_t i ) { return (uint64_t(p[i]) << 24) | (uint64_t(p[i + 1]) << 16) | (uint64_t(p[i + 2]) << 8) | uint64_t(p[i + 3]); };
    // The size is later handed on as an int32_t, which cannot hold more.
    if (iSize > 0x7FFFFFFFu) return false;
    if (iSize >= 4 && std::memcmp(p, "RIFF", 4) == 0)
    {
        // "RIFF", size, "WAVE", then chunks up to the data, each whole; the format chunk first
        if (iSize < 12 || std::memcmp(p + 8, "WAVE", 4) != 0) return false;
        bool bFormat = false;
        for (uint64_t i = 12; ; )
        {
            // Reaching the end without a data chunk is a failure. This test must come before the
            // size is read, as it makes sure that the 8 header bytes exist.
            if (i + 8 > iSize) return false;
            const uint64_t n = LE32(i + 4);
            if (i + 8 + n > iSize) return false;
            if (std::memcmp(p + i, "fmt ", 4) == 0)
            {
                if (n < 16) return false;
                bFormat = true;
            }
            else if (std::memcmp(p + i, "data", 4) == 0)
            {
                // The data chunk ends the walk; it is accepted only if a format chunk came before
                // it.
                return bFormat;
            }
            // Moves on by at least 8 bytes, so the loop ends even with chunks of size 0. A chunk
            // of 5 bytes advances by 8 + 5 + 1 = 14.
            i += 8 + n + (n & 1);
        }
    }
    if (iSize >= 4 && std::memcmp(p, ".snd", 4) == 0)
    {
        // ".snd", data offset, data size, encoding, rate, channels: the data inside the file
        if (iSize < 24) return false;
        const uint64_t iOffset = BE32(4), n = BE32(8);
        // The offset may not point into the 24 header bytes. For an offset of 24 and a size of
        // 1000 the file needs at least 1024 bytes.
        return iOffset >= 24 && iOffset + n <= iSize;
    }
    // Other kinds of data pass unchecked here and are judged by the loader itself.
    return true;
}

// Takes the buffer off every source first, because OpenAL will not delete a buffer that is still
// attached. Sounds playing it are cut off. A handle of 0 is ignored, so freeing a failed load does
// no harm.
void AudioBackend_OpenAL::SampleFree( uint32_t iHandle )
{
    if (!bInitialized || iHandle == 0) return;
    for (uint32_t i = 0; i < iSourceCount; ++i)
    {
        const SourceRecord &r = aSources[i];
        if (!r.bGenerated) continue;
        ALint iBuffer = 0;
        alGetSourcei(r.iSource, AL_BUFFER, &iBuffer);
        if (uint32_t(iBuffer) != iHandle) continue;
        alSourceStop(r.iSource);
        // Must follow the stop: the buffer of a source cannot be changed while it is playing or
        // paused.
        alSourcei(r.iSource, AL_BUFFER, 0);
    }
    ALuint iBuffer = iHandle;
    alDeleteBuffers(1, &iBuffer);
}

float AudioBackend_OpenAL::SampleGetLength( uint32_t iHandle )
{
    if (!bInitialized || iHandle == 0 || !alIsBuffer(iHandle)) return 0.0f;
    const ALint iSize = BufferInt(iHandle, AL_SIZE), iBits = BufferInt(iHandle, AL_BITS);
    const ALint iChannels = BufferInt(iHandle, AL_CHANNELS), iFrequency = BufferInt(iHandle, AL_FREQUENCY);
    const ALint iBytes = iBits / 8;
    // Guards the three divisions below; a failed query gives 0 and ends here as well.
    if (iSize <= 0 || iBytes <= 0 || iChannels <= 0 || iFrequency <= 0) return 0.0f;
    // Bytes to samples, to frames, to seconds. For 176400 bytes of 16-bit stereo at 44100 Hz:
    // 88200 samples, 44100 frames, 1 second.
    return float(iSize / iBytes) / float(iChannels) / float(iFrequency);
}

// Takes both loader codes and OpenAL error codes in one table, as their ranges do not overlap. A
// code not listed is logged as a decimal number, so 0x20E appears as 526.
void AudioBackend_OpenAL::ReportError( int32_t iCode )
{
    struct Entry { int32_t iCode; const char *pText; };
    static const Entry aTexts[] = {
        { 0x200, "SND Driver Error : ALUT ran out of memory." },
        { 0x203, "SND Driver Error : ALUT has not been initialised." },
        { 0x204, "SND Driver Error : There is no current AL context." },
        { 0x205, "SND Driver Error : There was already an AL error on entry to alutCreateBufferFromFileImage." },
        { 0x206, "SND Driver Error : There was already an ALC error on entry to alutCreateBufferFromFileImage." },
        { 0x20C, "SND Driver Error : There was an error generating an AL buffer." },
        { 0x20D, "SND Driver Error : There was an error passing buffer data to AL." },
        { 0x20F, "SND Driver Error : Unsupported file type." },
        { 0x210, "SND Driver Error : Unsupported mode within an otherwise usable file type." },
        { 0x211, "SND Driver Error : The sound data was corrupt or truncated." },
        { 0xA001, "SND Driver Error : AL_INVALID_NAME" },
        { 0xA002, "SND Driver Error : AL_INVALID_ENUM" },
        { 0xA003, "SND Driver Error : AL_INVALID_VALUE" },
        { 0xA004, "SND Driver Error : AL_INVALID_OPERATION" },
        { 0xA005, "SND Driver Error : AL_OUT_OF_MEMORY" },
    };
    for (const Entry &e : aTexts)
        if (e.iCode == iCode)
        {
            Log::Warning(1, e.pText);
            return;
        }
    Log::WarningF(1, "SND Driver Error : %d", int(iCode));
}

// ---------------------------------------------------------------------------------------------
// Capture

bool AudioBackend_OpenAL::EnableAudioCapture( bool bOn, uint32_t &iFrequency )
{
    // Switches capture on or off. An open capture is closed first in either case, so switching on
    // again restarts it, possibly at another rate. The frequency is both input and output: the
    // caller must read it back after success.
    if (!bInitialized || !bCaptureSupported) return false;
    pDevice->StopCapture();
    pDevice->CloseCapture();
    oCaptureBuffer.Empty(false);
    if (!bOn) return true;
    bool bOpen = pDevice->OpenCapture(iFrequency, kCaptureBufferSamples);
    // Reached with the requested rate already tried; the others follow from high to low. If 48000
    // is refused and 44100 opens, iFrequency becomes 44100. If all are refused it keeps the
    // requested value.
    for (uint32_t f : { 44100u, 22050u, 11025u, 8000u, 5000u })
    {
        if (bOpen) break;
        if (pDevice->OpenCapture(f, kCaptureBufferSamples))
        {
            bOpen       = true;
            iFrequency  = f;
        }
    }
    if (!bOpen) return false;
    pDevice->StartCapture();
    return true;
}

// Fetches what has been captured since the last read. The pointer leads into oCaptureBuffer, which
// stays the owner, so it must not be used after the next call, ReleaseCapturedData or a change of
// capture. On false the outputs are not written.
bool AudioBackend_OpenAL::GetCapturedData( uint32_t &iSize, const char *&pData )
{
    if (!bInitialized || !pDevice->IsCaptureOpen()) return false;
    const int32_t n = pDevice->GetCapturedSampleCount();
    if (n <= 0 || uint64_t(n) * 2u > 0xFFFFFFFFu) return false;
    // Each captured sample takes two bytes: 1000 samples need 2000.
    if (!oCaptureBuffer.Reserve(uint32_t(n) * 2u) || !oCaptureBuffer.SetDataSize(uint32_t(n) * 2u)) return false;
    pDevice->ReadCapturedSamples(oCaptureBuffer.GetData(), n);
    iSize = oCaptureBuffer.GetDataSize();
    pData = reinterpret_cast<const char *>(oCaptureBuffer.GetData());
    return true;
}

void AudioBackend_OpenAL::ReleaseCapturedData( )
{
    oCaptureBuffer.SetDataSize(0);
}

// ---------------------------------------------------------------------------------------------
// Reverb

void AudioBackend_OpenAL::SetSendToSlot( uint32_t i, bool bToSlot )
{
    const SourceRecord &r = aSources[i];
    if (!r.bGenerated) return;
    // Rewrites send 0 as a whole, so the source's own filter has to be passed again or it would be
    // lost.
    alSource3i(r.iSource, AL_AUXILIARY_SEND_FILTER, bToSlot && iEffectSlot != 0 ? ALint(iEffectSlot) : AL_EFFECTSLOT_NULL, 0, ALint(r.iSendFilter));
}

// Chooses the environment for all sounds that send to the slot. Slot and effect are made at the
// first use and then kept until Shutdown; 0 switches the effect off but keeps both for later.
bool AudioBackend_OpenAL::SetGlobalReverbPropertiesByPreset( uint32_t iPreset )
{
    if (!bInitialized || !bEFXSupported) return false;
    if (iEffectSlot == 0 || iEffect == 0)
    {
        alGetError();
        if (iEffectSlot == 0) EFX<LPALGENAUXILIARYEFFECTSLOTS>(kGenSlots)(1, &iEffectSlot);
        // Each name is checked on its own and set back to 0 on failure, so a later call tries
        // again only what is still missing.
        if (alGetError() != AL_NO_ERROR) { iEffectSlot = 0; return false; }
        if (iEffect == 0) EFX<LPALGENEFFECTS>(kGenEffects)(1, &iEffect);
        if (alGetError() != AL_NO_ERROR) { iEffect = 0; return false; }
    }
    const auto pSloti = EFX<LPALAUXILIARYEFFECTSLOTI>(kSloti);
    if (iPreset == 0)
    {
        pSloti(iEffectSlot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
        return alGetError() == AL_NO_ERROR;
    }
    // An unknown number silences the reverb as 0 does, but reports false. It must not reach
    // ApplyReverbPreset, which would read outside the table.
    if (iPreset > kReverbPresetCount)
    {
        pSloti(iEffectSlot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
        return false;
    }
    ApplyReverbPreset(iPreset);
    // Needed after every change of preset: a slot takes a copy of the effect's parameters when it
    // is attached, and later changes to the effect do not reach it.
    pSloti(iEffectSlot, AL_EFFECTSLOT_EFFECT, ALint(iEffect));
    return true;
}

// Expects a preset from 1 to kReverbPresetCount and an existing effect. It only fills the effect
// object; the caller has to attach it to the slot for the change to be heard.
void AudioBackend_OpenAL::ApplyReverbPreset( uint32_t iPreset )
{
    const EFXEAXREVERBPROPERTIES &p = aReverbPresets[iPreset - 1];
    const auto pEffecti     = EFX<LPALEFFECTI>(kEffecti);
    const auto pEffectf     = EFX<LPALEFFECTF>(kEffectf);
    const auto pEffectfv    = EFX<LPALEFFECTFV>(kEffectfv);
    alGetError();
    bool bEAX = false;
    if (bEAX2Supported || bForceEAX2)
    {
        // The type comes before the parameters, as it decides which ones the effect accepts.
        // Setting it doubles as the test: a driver without the extended reverb reports an error,
        // and the standard one below is used.
        pEffecti(iEffect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
        bEAX = alGetError() == AL_NO_ERROR;
    }
    if (bEAX)
    {
        pEffectf(iEffect, AL_EAXREVERB_DENSITY, p.flDensity);
        pEffectf(iEffect, AL_EAXREVERB_DIFFUSION, p.flDiffusion);
        pEffectf(iEffect, AL_EAXREVERB_GAIN, p.flGain);
        pEffectf(iEffect, AL_EAXREVERB_GAINHF, p.flGainHF);
        pEffectf(iEffect, AL_EAXREVERB_GAINLF, p.flGainLF);
        pEffectf(iEffect, AL_EAXREVERB_DECAY_TIME, p.flDecayTime);
        pEffectf(iEffect, AL_EAXREVERB_DECAY_HFRATIO, p.flDecayHFRatio);
        pEffectf(iEffect, AL_EAXREVERB_DECAY_LFRATIO, p.flDecayLFRatio);
        pEffectf(iEffect, AL_EAXREVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
        pEffectf(iEffect, AL_EAXREVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
        pEffectfv(iEffect, AL_EAXREVERB_REFLECTIONS_PAN, p.flReflectionsPan);
        pEffectf(iEffect, AL_EAXREVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
        pEffectf(iEffect, AL_EAXREVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
        pEffectfv(iEffect, AL_EAXREVERB_LATE_REVERB_PAN, p.flLateReverbPan);
        pEffectf(iEffect, AL_EAXREVERB_ECHO_TIME, p.flEchoTime);
        pEffectf(iEffect, AL_EAXREVERB_ECHO_DEPTH, p.flEchoDepth);
        pEffectf(iEffect, AL_EAXREVERB_MODULATION_TIME, p.flModulationTime);
        pEffectf(iEffect, AL_EAXREVERB_MODULATION_DEPTH, p.flModulationDepth);
        pEffectf(iEffect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
        pEffectf(iEffect, AL_EAXREVERB_HFREFERENCE, p.flHFReference);
        pEffectf(iEffect, AL_EAXREVERB_LFREFERENCE, p.flLFReference);
        pEffectf(iEffect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
        pEffecti(iEffect, AL_EAXREVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
        return;
    }
    // The standard reverb has no low-frequency, panning, echo or modulation parameters, so those
    // parts of the preset are dropped.
    pEffecti(iEffect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    pEffectf(iEffect, AL_REVERB_DENSITY, p.flDensity);
    pEffectf(iEffect, AL_REVERB_DIFFUSION, p.flDiffusion);
    pEffectf(iEffect, AL_REVERB_GAIN, p.flGain);
    pEffectf(iEffect, AL_REVERB_GAINHF, p.flGainHF);
    pEffectf(iEffect, AL_REVERB_DECAY_TIME, p.flDecayTime);
    pEffectf(iEffect, AL_REVERB_DECAY_HFRATIO, p.flDecayHFRatio);
    pEffectf(iEffect, AL_REVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
    pEffectf(iEffect, AL_REVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
    pEffectf(iEffect, AL_REVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
    pEffectf(iEffect, AL_REVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
    pEffectf(iEffect, AL_REVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
    pEffectf(iEffect, AL_REVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
    pEffecti(iEffect, AL_REVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
}

void AudioBackend_OpenAL::SetGlobalReverbLevel( float fLevel )
{
    if (!bInitialized) return;
    // After Init the stored level is 0, so a first call with 0 ends here and creates no effect
    // objects.
    if (std::fabs(fLevel - fReverbLevel) < kLevelEpsilon) return;
    fReverbLevel = fLevel;
    if (!bEFXSupported) return;
    // Turning the level up with no preset chosen yet would have nothing to play through, so a
    // concert hall is set up first.
    if (iEffectSlot == 0 && fLevel > kLevelEpsilon) SetGlobalReverbPropertiesByPreset(SNDDevice::kReverbPresetConcertHall);
    if (iEffectSlot != 0) EFX<LPALAUXILIARYEFFECTSLOTF>(kSlotf)(iEffectSlot, AL_EFFECTSLOT_GAIN, fLevel);
    // The level also opens or closes the sends of all sound sources, so at 0 they stop feeding the
    // slot altogether. Sources below kFirstSoundSource are left alone.
    for (uint32_t i = kFirstSoundSource; i < iSourceCount; ++i) SetSendToSlot(i, fLevel > kLevelEpsilon);
}

}} // namespace Corvane::EngineCore
