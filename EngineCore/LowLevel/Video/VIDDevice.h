#pragma once
// The video capture device: the picture of a camera for scripts and the HUD. No camera can be
// reached on this platform yet, so capture never starts; the wanted settings are kept.

#include "EngineCore/LowLevel/Video/VIDDeviceThread.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class VIDDevice
{
public:
    struct Caps
    {
        uint8_t     iDeviceCount    = 0;
        char        aNames[2048]    = { };                          // name i at byte 8 × i
    };

                VIDDevice       ( )                                 { }
               ~VIDDevice       ( )                                 { CaptureStop(); }   // the thread ends with its object

    // Lifetime
    bool        Init            ( )                                 { bInitialized = true; return true; }
    bool        Shutdown        ( )                                 { if (bInitialized) CaptureStop(); return true; }
    void        Reset           ( );                                // stops pixel-map capture, wanted values back to 320 × 240 at 15
    bool        IsInitialized   ( ) const                           { return bInitialized; }
    bool        IsCapturing     ( ) const                           { return bCapturing; }
    const Caps &GetCaps         ( ) const                           { return oCaps; }
    bool        Update          ( );                                // once per frame

    // Capture
    void        CaptureStop     ( );
    void        CaptureToPixelMapStop( );
    bool        CaptureToTextureAddRef( );                          // one more texture user when capture runs or can start
    void        CaptureToTextureRelease( );                         // the last user stops the capture
    uint32_t    GetTextureUserCount( ) const                        { return iTextureUsers; }
    void        CaptureSetDesiredDevice( uint8_t i )                { if (!bCapturing) iDesiredDevice = i; }
    void        CaptureSetDesiredWidth ( uint16_t i )               { iDesiredWidth = i; }
    void        CaptureSetDesiredHeight( uint16_t i )               { iDesiredHeight = i; }
    void        CaptureSetDesiredRate  ( uint8_t i )                { iDesiredRate = i ? i : 1; }
    uint8_t     GetDesiredDevice( ) const                           { return iDesiredDevice; }
    uint16_t    GetDesiredWidth ( ) const                           { return iDesiredWidth; }
    uint16_t    GetDesiredHeight( ) const                           { return iDesiredHeight; }
    uint8_t     GetDesiredRate  ( ) const                           { return iDesiredRate; }

private:
    Caps        oCaps;
    bool        bInitialized    = true;
    bool        bCapturing      = false;
    VIDDeviceThread oThread;
    uint32_t    iTextureUsers   = 0;
    uint16_t    iDesiredWidth   = 320;
    uint16_t    iDesiredHeight  = 240;
    uint8_t     iDesiredRate    = 15;
    uint8_t     iDesiredDevice  = 0;
};

}} // namespace Corvane::EngineCore
