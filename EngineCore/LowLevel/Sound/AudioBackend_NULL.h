#pragma once
// The silent audio back-end: accepts everything, plays nothing.

#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Corvane { namespace EngineCore {

class AudioBackend_NULL : public SNDDevice::AudioBackend
{
public:
    static AudioBackend_NULL *GetInstance   ( );

    const char *GetName             ( ) override                    { return "NULL"; }
    bool        Init                ( SNDDevice * ) override        { return true; }    // capabilities untouched
    bool        Shutdown            ( ) override                    { return true; }
    void        Suspend             ( bool ) override               { }
    void        UpdateListener      ( const Vector3 &, const Vector3 &, const Vector3 & ) override { }
    bool        GetCapturedData     ( uint32_t &, const char *& ) override { return false; }
    void        ReleaseCapturedData ( ) override                    { }
    bool        StopAllChannels     ( ) override                    { return true; }
    void        SetMasterVolume     ( float ) override              { }
    bool        EnableAudioCapture  ( bool, uint32_t & ) override   { return false; }
    bool        SetGlobalReverbPropertiesByPreset( uint32_t ) override { return false; }
    void        SetGlobalReverbLevel( float ) override              { }
};

}} // namespace Corvane::EngineCore
