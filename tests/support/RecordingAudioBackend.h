#pragma once
// An audio back-end that records every call it gets and answers with values the test sets; and the
// sound device with such a back-end (or none) in place of its driver's, its driver number and
// suspension set directly.
//
// Two records of the calls:
// - aCalls: short text lines of the play and channel operations, as the sound controller and scene
//   music tests read them ("play sound S 0.5 loop ...", "stop 2", "volume 2 0.25");
// - aJournal: every call of the forty operations, one line each, named after the operation, its
//   arguments, then " -> " and its answer when it has one ("StopChannel 2 -> true",
//   "SampleLoad 4 file 0 0 -> true 1").
// Channels it started count as playing until stopped or marked finished, paused ones as paused,
// each with a progress the test can set. Samples and streams get handles in turn; captured blocks
// are handed out in the order the test queued them, one per Update.

#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Sound/SNDMusic.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "EngineCore/LowLevel/Sound/SNDStream.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace VelmoTest {

class RecordingAudioBackend : public Corvane::EngineCore::SNDDevice::AudioBackend
{
public:
    typedef Corvane::EngineCore::SNDDevice SNDDevice;
    typedef Corvane::EngineCore::SNDMusic SNDMusic;
    typedef Corvane::EngineCore::SNDSound SNDSound;
    typedef Corvane::EngineCore::MOVMovie MOVMovie;
    typedef Corvane::EngineCore::SNDStream SNDStream;
    typedef Corvane::EngineCore::Vector3 Vector3;

    // Lifetime
    const char *GetName( ) override                                 { Note("GetName"); return "Recording"; }
    bool    Init( SNDDevice *d ) override
    {
        if (bInitResult)
        {
            if (oInitCaps) d->oCaps = *oInitCaps;
            d->oCaps.iMusicChannels = iMusicChannels;
        }
        Note("Init", { }, B(bInitResult));
        return bInitResult;
    }
    bool    Shutdown( ) override                                    { Note("Shutdown", { }, "true"); return true; }
    void    Suspend( bool b ) override                              { bSuspended = b; Note("Suspend", { B(b) }); }
    void    UpdateListener( const Vector3 &p, const Vector3 &f, const Vector3 &u ) override
    {
        ++iListenerCalls; aListener[0] = p; aListener[1] = f; aListener[2] = u;
        Note("UpdateListener", { V(p), V(f), V(u) });
    }
    bool    GetCapturedData( uint32_t &iSize, const char *&pData ) override
    {
        if (aCapturedBlocks.empty()) { Note("GetCapturedData", { }, "false"); return false; }
        iSize = uint32_t(aCapturedBlocks.front().size());
        pData = aCapturedBlocks.front().data();
        Note("GetCapturedData", { }, "true " + std::to_string(iSize));
        return true;
    }
    void    ReleaseCapturedData( ) override                         { if (!aCapturedBlocks.empty()) aCapturedBlocks.pop_front(); Note("ReleaseCapturedData"); }

    // Plays
    int     PlaySound( SNDSound *p, float v, bool bLoop, float fPriority, float fStart, bool bReverb,
                       const float *pPos, float fRolloff, float fRef ) override
    {
        const int c = iNextChannel >= 0 ? iNextChannel++ : -1;
        const std::string sPos = pPos ? Num(pPos[0]) + "," + Num(pPos[1]) + "," + Num(pPos[2]) : std::string("nowhere");
        Add("play sound " + NameOf(p) + " " + Num(v) + (bLoop ? " loop " : " once ") + Num(fPriority) + " "
            + Num(fStart) + (bReverb ? " reverb " : " dry ") + (pPos ? "at " + sPos : sPos)
            + " rolloff " + Num(fRolloff) + " ref " + Num(fRef) + " -> " + std::to_string(c));
        Note("PlaySound", { NameOf(p), Num(v), bLoop ? "loop" : "once", Num(fPriority), Num(fStart), bReverb ? "reverb" : "dry",
                           sPos, Num(fRolloff), Num(fRef) }, std::to_string(c));
        if (c >= 0) aPlaying.insert(c);
        return c;
    }
    int     PlayMusic( SNDMusic *p, float v, bool bLoop, float fPriority, float fStart ) override
    {
        Add("play " + NameOf(p) + " " + Num(v) + (bLoop ? " loop " : " once ") + Num(fPriority) + " "
            + Num(fStart) + " -> " + std::to_string(iNextChannel));
        Note("PlayMusic", { NameOf(p), Num(v), bLoop ? "loop" : "once", Num(fPriority), Num(fStart) }, std::to_string(iNextChannel));
        return iNextChannel++;
    }

    // Movie sound and PCM streams
    bool    RegisterMovie( MOVMovie *p ) override
    {
        if (bRegisterResult) aMovies.insert(p);
        Note("RegisterMovie", { NameOf(p) }, B(bRegisterResult));
        return bRegisterResult;
    }
    void    UnregisterMovie( MOVMovie *p ) override                 { aMovies.erase(p); Note("UnregisterMovie", { NameOf(p) }); }
    bool    RegisterPCMStream( SNDStream::AudioBuffer *p ) override
    {
        if (bRegisterResult) aPCMStreams.insert(p);
        Note("RegisterPCMStream", { PCM(p) }, B(bRegisterResult));
        return bRegisterResult;
    }
    void    UnregisterPCMStream( SNDStream::AudioBuffer *p ) override { aPCMStreams.erase(p); Note("UnregisterPCMStream", { PCM(p) }); }
    float   GetMovieQueuedTime( MOVMovie *p ) override              { Note("GetMovieQueuedTime", { NameOf(p) }, Num(fMovieQueuedTime)); return fMovieQueuedTime; }

    // Channels
    void    SetChannelPosition( int c, const Vector3 &v ) override
    {
        Add("position " + std::to_string(c) + " " + V(v));
        Note("SetChannelPosition", { std::to_string(c), V(v) });
    }
    void    SetChannelRolloffFactor( int c, float f ) override      { Add("rolloff " + std::to_string(c) + " " + Num(f)); Note("SetChannelRolloffFactor", { std::to_string(c), Num(f) }); }
    void    SetChannelReferenceDistance( int c, float f ) override  { Add("ref " + std::to_string(c) + " " + Num(f)); Note("SetChannelReferenceDistance", { std::to_string(c), Num(f) }); }
    bool    IsChannelPlaying( int c ) override
    {
        const bool b = aPlaying.count(c) != 0;
        Note("IsChannelPlaying", { std::to_string(c) }, B(b));
        return b;
    }
    bool    IsChannelPaused( int c ) override
    {
        const bool b = aPaused.count(c) != 0;
        Note("IsChannelPaused", { std::to_string(c) }, B(b));
        return b;
    }
    float   GetChannelPlaybackProgress( int c ) override
    {
        Add("progress " + std::to_string(c));
        const auto it = aProgress.find(c);
        const float f = it != aProgress.end() ? it->second : fProgress;
        Note("GetChannelPlaybackProgress", { std::to_string(c) }, Num(f));
        return f;
    }
    void    SetChannelPlaybackProgress( int c, float f ) override
    {
        Add("set progress " + std::to_string(c) + " " + Num(f));
        Note("SetChannelPlaybackProgress", { std::to_string(c), Num(f) });
        aProgress[c] = f;
    }
    bool    PauseAllChannels( bool b ) override
    {
        if (bPauseResult) for (int c : aPlaying) { if (b) aPaused.insert(c); else aPaused.erase(c); }
        Note("PauseAllChannels", { B(b) }, B(bPauseResult));
        return bPauseResult;
    }
    bool    PauseChannel( int c, bool b ) override
    {
        Add("pause " + std::to_string(c) + (b ? " on" : " off"));
        if (bPauseResult) { if (b) aPaused.insert(c); else aPaused.erase(c); }
        Note("PauseChannel", { std::to_string(c), B(b) }, B(bPauseResult));
        return bPauseResult;
    }
    bool    StopAllChannels( ) override
    {
        if (bStopResult) { aPlaying.clear(); aPaused.clear(); }
        Note("StopAllChannels", { }, B(bStopResult));
        return bStopResult;
    }
    bool    StopChannel( int c ) override
    {
        Add("stop " + std::to_string(c));
        if (bStopResult) { aPlaying.erase(c); aPaused.erase(c); }
        Note("StopChannel", { std::to_string(c) }, B(bStopResult));
        return bStopResult;
    }
    void    Finish( int c )                                         { aPlaying.erase(c); aPaused.erase(c); }   // the sound came to its end

    // Volumes and channel settings
    void    SetMasterVolume( float v ) override                     { fMasterVolume = v; Note("SetMasterVolume", { Num(v) }); }
    void    SetAllChannelsVolume( float v ) override                { Note("SetAllChannelsVolume", { Num(v) }); }
    void    SetChannelVolume( int c, float v ) override             { Add("volume " + std::to_string(c) + " " + Num(v)); Note("SetChannelVolume", { std::to_string(c), Num(v) }); }
    void    SetChannelPitch( int c, float f ) override              { Add("pitch " + std::to_string(c) + " " + Num(f)); Note("SetChannelPitch", { std::to_string(c), Num(f) }); }
    void    SetChannelLooping( int c, bool b ) override             { Add("looping " + std::to_string(c) + (b ? " on" : " off")); Note("SetChannelLooping", { std::to_string(c), B(b) }); }

    // Samples and streams: handles in turn on success, the bytes kept by handle
    bool    SampleLoad( uint32_t &h, const char *pData, uint32_t iSize, bool bRaw, uint32_t iFrequency, uint32_t iChannels ) override
    {
        h = bSampleLoadResult ? iNextSample++ : 0;
        if (h) aSamples[h] = pData ? std::string(pData, iSize) : std::string();
        Note("SampleLoad", { std::to_string(iSize), bRaw ? "raw" : "file", std::to_string(iFrequency), std::to_string(iChannels) },
            B(bSampleLoadResult) + " " + std::to_string(h));
        return bSampleLoadResult;
    }
    void    SampleFree( uint32_t h ) override                       { aSamples.erase(h); Note("SampleFree", { std::to_string(h) }); }
    float   SampleGetLength( uint32_t h ) override                  { const float f = LengthOf(aSampleLengths, h, fSampleLength); Note("SampleGetLength", { std::to_string(h) }, Num(f)); return f; }
    bool    StreamOpen( uint32_t &h, const char *pData, uint32_t iSize ) override
    {
        h = bStreamOpenResult ? iNextStream++ : 0;
        if (h) aStreams[h] = pData ? std::string(pData, iSize) : std::string();
        Note("StreamOpen", { std::to_string(iSize) }, B(bStreamOpenResult) + " " + std::to_string(h));
        return bStreamOpenResult;
    }
    void    StreamClose( uint32_t h ) override                      { aStreams.erase(h); Note("StreamClose", { std::to_string(h) }); }
    float   StreamGetLength( uint32_t h ) override                  { const float f = LengthOf(aStreamLengths, h, fStreamLength); Note("StreamGetLength", { std::to_string(h) }, Num(f)); return f; }
    float   StreamGetCursor( uint32_t i ) override
    {
        Add("cursor " + std::to_string(i));
        Note("StreamGetCursor", { std::to_string(i) }, Num(fCursor));
        return fCursor;
    }

    // Capture and reverb
    bool    EnableAudioCapture( bool b, uint32_t &iFrequency ) override
    {
        const std::string sAsked = std::to_string(iFrequency);
        if (bCaptureResult && iCaptureFrequency != 0) iFrequency = iCaptureFrequency;
        bCapturing = b && bCaptureResult;
        Note("EnableAudioCapture", { B(b), sAsked }, B(bCaptureResult) + " " + std::to_string(iFrequency));
        return bCaptureResult;
    }
    bool    SetGlobalReverbPropertiesByPreset( uint32_t i ) override
    {
        Add("preset " + std::to_string(i));
        Note("SetGlobalReverbPropertiesByPreset", { std::to_string(i) }, B(i < 40));
        return i < 40;
    }
    void    SetGlobalReverbLevel( float f ) override                { ++iReverbCalls; fReverbLevel = f; Note("SetGlobalReverbLevel", { Num(f) }); }

    // Scripting captured sound: a back-end with capture, signed 16-bit samples, little-endian
    void    SupportCapture( )
    {
        SNDDevice::Caps oCaps;
        oCaps.bCaptureSupported = true;
        oInitCaps = oCaps;
        bCaptureResult = true;
    }
    void    QueueCapturedSamples( const std::vector<int16_t> &a )
    {
        std::string s;
        for (int16_t v : a) { s.push_back(char(uint16_t(v) & 0xFF)); s.push_back(char(uint16_t(v) >> 8)); }
        aCapturedBlocks.push_back(s);
    }

    // Reading the records
    void    Add( const std::string &s )                             { std::lock_guard<std::mutex> o(oRecordLock); aCalls.push_back(s); }
    std::vector<std::string> Take( )                                { std::lock_guard<std::mutex> o(oRecordLock); std::vector<std::string> a; a.swap(aCalls); return a; }
    std::vector<std::string> TakeJournal( )                         { std::lock_guard<std::mutex> o(oRecordLock); std::vector<std::string> a; a.swap(aJournal); return a; }
    size_t  CountJournal( const std::string &sOperation ) const     // calls of that operation still in the journal
    {
        std::lock_guard<std::mutex> o(oRecordLock);
        size_t n = 0;
        for (const std::string &s : aJournal) n += s.compare(0, sOperation.size(), sOperation) == 0
                                                   && (s.size() == sOperation.size() || s[sOperation.size()] == ' ');
        return n;
    }
    static std::string Num( float f )                               { char a[32]; std::snprintf(a, sizeof(a), "%g", f); return a; }

    std::vector<std::string> aCalls;                                // play and channel operations, short form
    std::vector<std::string> aJournal;                              // every call

    // Answers
    uint32_t    iMusicChannels  = 2;                                // given to the device's caps by Init
    std::optional<SNDDevice::Caps> oInitCaps;                       // when set, Init gives these whole (music channels as above)
    bool        bInitResult     = true;
    int         iNextChannel    = 0;                                // channels handed out in turn
    float       fProgress       = 0.0f;
    std::map<int, float> aProgress;                                 // per channel; else fProgress
    float       fCursor         = 0.0f;
    bool        bRegisterResult = true;                             // movies and PCM streams
    float       fMovieQueuedTime = 0.0f;
    bool        bPauseResult    = true;                             // PauseChannel, PauseAllChannels
    bool        bStopResult     = true;                             // StopChannel, StopAllChannels
    bool        bSampleLoadResult = true;
    uint32_t    iNextSample     = 1;
    float       fSampleLength   = 0.0f;
    std::map<uint32_t, float> aSampleLengths;                       // per handle; else fSampleLength
    bool        bStreamOpenResult = true;
    uint32_t    iNextStream     = 1;
    float       fStreamLength   = 0.0f;
    std::map<uint32_t, float> aStreamLengths;                       // per handle; else fStreamLength
    bool        bCaptureResult  = false;
    uint32_t    iCaptureFrequency = 0;                              // written back on success; 0 keeps the one asked
    std::deque<std::string> aCapturedBlocks;                        // the front one until released

    // State seen
    int         iReverbCalls    = 0;
    float       fReverbLevel    = -1.0f;
    float       fMasterVolume   = -1.0f;                            // the last given
    int         iListenerCalls  = 0;
    Vector3     aListener[3];                                       // the last position, forward and up given
    bool        bSuspended      = false;
    bool        bCapturing      = false;
    std::set<int> aPlaying, aPaused;                                // channel states of started sounds
    std::set<MOVMovie *> aMovies;
    std::set<SNDStream::AudioBuffer *> aPCMStreams;
    std::map<uint32_t, std::string> aSamples, aStreams;             // bytes by handle, until freed or closed

private:
    static std::string B( bool b )                                  { return b ? "true" : "false"; }
    static std::string V( const Vector3 &v )                        { return Num(v.x) + "," + Num(v.y) + "," + Num(v.z); }
    template <typename R> static std::string NameOf( const R *p )   { return p ? std::string(p->GetName().GetSafeBuffer()) : std::string("null"); }
    static std::string PCM( SNDStream::AudioBuffer *p )             // its description, read under its lock as a refill would
    {
        if (p == nullptr) return "null";
        p->oLock.Lock();
        const std::string s = std::to_string(p->iFrequency) + " " + std::to_string(p->iChannelCount);
        p->oLock.Unlock();
        return s;
    }
    static float LengthOf( const std::map<uint32_t, float> &a, uint32_t h, float fDefault )
    {
        const auto it = a.find(h);
        return it != a.end() ? it->second : fDefault;
    }
    void    Note( const char *pOperation, std::initializer_list<std::string> aArgs = { }, const std::string &sAnswer = std::string() )
    {
        std::string s = pOperation;
        for (const std::string &a : aArgs) s += " " + a;
        if (!sAnswer.empty()) s += " -> " + sAnswer;
        std::lock_guard<std::mutex> o(oRecordLock);
        aJournal.push_back(s);
    }

    // The records are written from the converter thread too (PCM streams, under the device's lock)
    // while the main thread calls the operations the device does not lock
    mutable std::mutex oRecordLock;
};

class TestSoundDevice : public Corvane::EngineCore::SNDDevice
{
public:
    explicit TestSoundDevice( AudioBackend *p )                     { pCurrentBackend = p; }
    void    UseBackend( AudioBackend *p )                           { pCurrentBackend = p; }
    void    UseDriver( uint32_t e )                                 { eDriver = Driver(e); }
    void    SetSuspended( bool b )                                  { bSuspended = b; }
    void    UseExternalBackend( Corvane::EngineCore::AudioBackend_External *p ) { pExternalBackend = p; }  // what the External setters reach
    Corvane::EngineCore::SNDConverterThread &Converter( )          { return oConverterThread; }
};

} // namespace VelmoTest
