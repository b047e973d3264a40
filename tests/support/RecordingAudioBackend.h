#pragma once
// An audio back-end that records every call it gets as a line of text, in order, and answers with
// values the test sets; and the sound device with such a back-end (or none) in place of its
// driver's, its driver number and suspension set directly.

#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Sound/SNDMusic.h"

#include <cstdio>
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
    float   GetChannelPlaybackProgress( int c ) override            { Add("progress " + std::to_string(c)); return fProgress; }
    bool    PauseChannel( int c, bool b ) override                  { Add("pause " + std::to_string(c) + (b ? " on" : " off")); return true; }
    bool    StopAllChannels( ) override                             { return true; }
    bool    StopChannel( int c ) override                           { Add("stop " + std::to_string(c)); return true; }
    void    SetMasterVolume( float ) override                       { }
    void    SetChannelVolume( int c, float v ) override             { Add("volume " + std::to_string(c) + " " + Num(v)); }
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
