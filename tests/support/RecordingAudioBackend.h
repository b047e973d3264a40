#pragma once
// An audio back-end that records every call it gets as a line of text, in order, and answers with
// values the test sets (channels it started count as playing until stopped or marked finished,
// paused ones as paused, each with a progress the test can set); and the sound device with such a back-end (or none) in place of its
// driver's, its driver number and suspension set directly.

#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Sound/SNDMusic.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace VelmoTest {

class RecordingAudioBackend : public Corvane::EngineCore::SNDDevice::AudioBackend
{
public:
    typedef Corvane::EngineCore::SNDDevice SNDDevice;
    typedef Corvane::EngineCore::SNDMusic SNDMusic;
    typedef Corvane::EngineCore::Vector3 Vector3;

    const char *GetName( ) override                                 { return "Recording"; }
    bool    Init( SNDDevice *d ) override                           { d->oCaps.iMusicChannels = iMusicChannels; return true; }
    bool    Shutdown( ) override                                    { return true; }
    void    Suspend( bool ) override                                { }
    void    UpdateListener( const Vector3 &p, const Vector3 &f, const Vector3 &u ) override { ++iListenerCalls; aListener[0] = p; aListener[1] = f; aListener[2] = u; }
    bool    GetCapturedData( uint32_t &, const char *& ) override   { return false; }
    void    ReleaseCapturedData( ) override                         { }
    int     PlayMusic( SNDMusic *p, float v, bool bLoop, float fPriority, float fStart ) override
    {
        Add("play " + std::string(p->GetName().GetSafeBuffer()) + " " + Num(v) + (bLoop ? " loop " : " once ") + Num(fPriority) + " "
            + Num(fStart) + " -> " + std::to_string(iNextChannel));
        return iNextChannel++;
    }
    int     PlaySound( Corvane::EngineCore::SNDSound *p, float v, bool bLoop, float fPriority, float fStart, bool bReverb,
                       const float *pPos, float fRolloff, float fRef ) override
    {
        const int c = iNextChannel >= 0 ? iNextChannel++ : -1;
        Add("play sound " + std::string(p->GetName().GetSafeBuffer()) + " " + Num(v) + (bLoop ? " loop " : " once ") + Num(fPriority) + " "
            + Num(fStart) + (bReverb ? " reverb " : " dry ") + (pPos ? "at " + Num(pPos[0]) + "," + Num(pPos[1]) + "," + Num(pPos[2]) : std::string("nowhere"))
            + " rolloff " + Num(fRolloff) + " ref " + Num(fRef) + " -> " + std::to_string(c));
        if (c >= 0) aPlaying.insert(c);
        return c;
    }
    void    SetChannelPosition( int c, const Vector3 &v ) override  { Add("position " + std::to_string(c) + " " + Num(v.x) + "," + Num(v.y) + "," + Num(v.z)); }
    void    SetChannelRolloffFactor( int c, float f ) override      { Add("rolloff " + std::to_string(c) + " " + Num(f)); }
    void    SetChannelReferenceDistance( int c, float f ) override  { Add("ref " + std::to_string(c) + " " + Num(f)); }
    bool    IsChannelPlaying( int c ) override                      { return aPlaying.count(c) != 0; }
    bool    IsChannelPaused( int c ) override                       { return aPaused.count(c) != 0; }
    float   GetChannelPlaybackProgress( int c ) override
    {
        Add("progress " + std::to_string(c));
        const auto it = aProgress.find(c);
        return it != aProgress.end() ? it->second : fProgress;
    }
    void    SetChannelPlaybackProgress( int c, float f ) override   { Add("set progress " + std::to_string(c) + " " + Num(f)); aProgress[c] = f; }
    bool    PauseChannel( int c, bool b ) override
    {
        Add("pause " + std::to_string(c) + (b ? " on" : " off"));
        if (b) aPaused.insert(c); else aPaused.erase(c);
        return true;
    }
    bool    StopAllChannels( ) override                             { return true; }
    bool    StopChannel( int c ) override                           { Add("stop " + std::to_string(c)); aPlaying.erase(c); aPaused.erase(c); return true; }
    void    SetMasterVolume( float ) override                       { }
    void    SetChannelVolume( int c, float v ) override             { Add("volume " + std::to_string(c) + " " + Num(v)); }
    void    SetChannelPitch( int c, float f ) override              { Add("pitch " + std::to_string(c) + " " + Num(f)); }
    void    SetChannelLooping( int c, bool b ) override             { Add("looping " + std::to_string(c) + (b ? " on" : " off")); }
    void    Finish( int c )                                         { aPlaying.erase(c); aPaused.erase(c); }   // the sound came to its end
    float   StreamGetCursor( uint32_t i ) override                  { Add("cursor " + std::to_string(i)); return fCursor; }
    bool    EnableAudioCapture( bool, uint32_t & ) override         { return false; }
    bool    SetGlobalReverbPropertiesByPreset( uint32_t i ) override { Add("preset " + std::to_string(i)); return i < 40; }
    void    SetGlobalReverbLevel( float f ) override                { ++iReverbCalls; fReverbLevel = f; }

    void    Add( const std::string &s )                             { aCalls.push_back(s); }
    std::vector<std::string> Take( )                                { std::vector<std::string> a; a.swap(aCalls); return a; }
    static std::string Num( float f )                               { char a[32]; std::snprintf(a, sizeof(a), "%g", f); return a; }

    std::vector<std::string> aCalls;
    uint32_t    iMusicChannels  = 2;                                // given to the device's caps by Init
    int         iNextChannel    = 0;                                // channels handed out in turn
    float       fProgress       = 0.0f;
    float       fCursor         = 0.0f;
    int         iReverbCalls    = 0;
    float       fReverbLevel    = -1.0f;
    int         iListenerCalls  = 0;
    std::set<int> aPlaying, aPaused;                                // channel states of started sounds
    std::map<int, float> aProgress;                                 // per channel; else fProgress
    Vector3     aListener[3];                                       // the last position, forward and up given
};

class TestSoundDevice : public Corvane::EngineCore::SNDDevice
{
public:
    explicit TestSoundDevice( AudioBackend *p )                     { pCurrentBackend = p; }
    void    UseBackend( AudioBackend *p )                           { pCurrentBackend = p; }
    void    UseDriver( uint32_t e )                                 { eDriver = Driver(e); }
    void    SetSuspended( bool b )                                  { bSuspended = b; }
};

} // namespace VelmoTest
