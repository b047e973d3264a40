#pragma once
// A native plug-in: code from a game pack or linked into the program that extends the script API
// with packages, may supply audio back ends and follows the engine's run through events. The
// engine calls these virtual operations, in this order, on objects that plug-in code creates.

#include "EngineCore/Vlmx/AIEngineAPI.h"
#include "EngineCore/Vlmx/APIPackage.h"
#include "EngineCore/Vlmx/Export.h"

#include <cstdint>

namespace VLMX {

class AudioBackend;

// Engine events, sent with OnEngineEvent(event, 0, null) to plug-ins that take them.
constexpr uint32_t  kEngineEventGameRun         = 0x7CBB0AEF;   // the game runs, its first player created
constexpr uint32_t  kEngineEventGamePause       = 0x3458CD8D;   // after "onApplicationWillPause" was delivered
constexpr uint32_t  kEngineEventGameResume      = 0x2D9073A7;   // before "onApplicationHasResumed" is sent
constexpr uint32_t  kEngineEventGameStop        = 0x1802643E;   // after "onApplicationWillQuit" was delivered
constexpr uint32_t  kEngineEventFrameStart      = 0x9791C035;   // before players and messages are handled
constexpr uint32_t  kEngineEventFrameEnd        = 0x6A05F39A;
constexpr uint32_t  kEngineEventRenderStart     = 0x7D99BEB9;   // before the players' views are drawn
constexpr uint32_t  kEngineEventRenderEnd       = 0x5ECCBEF5;   // after the players' views are drawn

// What the engine calls depends on the plug-in's interface version, compared as a whole number.
constexpr uint32_t  kSDKVersion                 = 0x01090200;   // the interface this engine offers
constexpr bool      IsNewerThanEngine           ( uint32_t v )  { return v > 0x01090200; }  // a warning, registration goes on
constexpr bool      TakesJavaVM                 ( uint32_t v )  { return v > 0x01090005; }
constexpr bool      TakesDeviceAndEvents        ( uint32_t v )  { return v > 0x01090008; }  // SetDirect3DDevice, SetXAudio2, engine events
constexpr bool      TakesNaClModuleInstance     ( uint32_t v )  { return v > 0x010900FF; }
constexpr bool      OffersAudioBackends         ( uint32_t v )  { return v > 0x010901FF; }  // plug-ins loaded from a pack only

class VLMX_EXPORT Plugin
{
public:
                        Plugin              ( )                         { }
                        Plugin              ( const Plugin & )          { }
    Plugin             &operator=           ( const Plugin & )          { return *this; }
    virtual            ~Plugin              ( )                         { }

    virtual uint32_t    GetSDKVersion       ( ) = 0;
    virtual void        SetContentsDirectory( const char *pPath ) = 0;  // the plug-in's folder + "Contents"
    virtual AIEngineAPI *GetEngineAPI       ( ) = 0;                    // null when the plug-in needs none
    virtual uint32_t    GetAPIPackageCount  ( ) = 0;
    virtual APIPackage *GetAPIPackageAt     ( uint32_t i ) = 0;         // may be null
    virtual void        SetJavaVM           ( void * )                  { }
    virtual void        SetDirect3DDevice   ( void * )                  { }
    virtual void        SetXAudio2          ( void * )                  { }
    virtual void        OnEngineEvent       ( uint32_t, uint32_t, const AIVariable * ) { }
    virtual void        SetNaClModuleInstance( void * )                 { }
    virtual uint32_t    GetAudioBackendCount( )                         { return 0; }
    virtual AudioBackend *GetAudioBackendAt ( uint32_t )                { return nullptr; }
};

} // namespace VLMX
