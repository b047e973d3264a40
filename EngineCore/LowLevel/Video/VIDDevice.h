#pragma once
// The video capture device: the picture of a camera for scripts, the HUD and the renderer. A
// capture runs while it has users: one pixel map that Update fills at the wanted rate, and any
// number of texture users who read the picture as a texture. The camera is the platform's capture
// source, started with the wanted device, size and rate; the size it actually gives is the image
// size. Main thread only.
//
// Device names sit in the capability area in fixed slots of kDeviceNameSlotSize bytes, name i at
// byte kDeviceNameSlotSize x i, cut at a character boundary and terminated; read them with
// GetCaptureDeviceNameAt.

#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/LowLevel/Video/VIDDeviceThread.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXPixelMap;
class GFXTexture;

class VIDDevice
{
public:
    static constexpr uint32_t kMaxDeviceNames       = 20;
    static constexpr uint32_t kDeviceNameSlotSize   = 100;  // 99 bytes of text and the terminator

    struct Caps
    {
        uint8_t     iDeviceCount    = 0;
        char        aNames[2048]    = { };                  // kMaxDeviceNames slots of kDeviceNameSlotSize bytes
    };

    // Lifetime
                VIDDevice       ( );                        // initialised, names listed
               ~VIDDevice       ( );                        // stops the capture; the thread ends with its object
    bool        Init            ( );                        // names listed again; true
    bool        Shutdown        ( );                        // stops the capture when initialised; true
    void        Reset           ( );                        // stops pixel-map capture, wanted values back to 320 x 240 at 15
    bool        Update          ( );                        // once per frame: fills the pixel map at the wanted rate
    bool        IsInitialized   ( ) const                   { return bInitialized; }
    bool        IsCapturing     ( ) const                   { return bCapturing; }
    const Caps &GetCaps         ( ) const                   { return oCaps; }
    void        UpdateCaps      ( );                        // the capture source's cameras

    // Wanted settings, used at the next start
    void        CaptureSetDesiredDevice( uint8_t i )        { if (!bCapturing) iDesiredDevice = i; }
    void        CaptureSetDesiredWidth ( uint16_t i )       { iDesiredWidth = i; }
    void        CaptureSetDesiredHeight( uint16_t i )       { iDesiredHeight = i; }
    void        CaptureSetDesiredRate  ( uint8_t i )        { iDesiredRate = i ? i : 1; }
    void        CaptureSetHorizontalFlip( bool b )          { bHorizontalFlip = b; oThread.CaptureEnableHorizontalFlip(b); }
    bool        CaptureGetHorizontalFlip( ) const           { return bHorizontalFlip; }
    uint8_t     GetDesiredDevice( ) const                   { return iDesiredDevice; }
    uint16_t    GetDesiredWidth ( ) const                   { return iDesiredWidth; }
    uint16_t    GetDesiredHeight( ) const                   { return iDesiredHeight; }
    uint8_t     GetDesiredRate  ( ) const                   { return iDesiredRate; }

    // Users of the capture
    bool        CaptureToPixelMapStart( GFXPixelMap *pMap );// holds the map, its picture opaque black; false when capture cannot start
    void        CaptureToPixelMapStop( );                   // releases the map; stops without texture users
    bool        CaptureToTextureAddRef( );                  // one texture user more, starting the capture when needed
    void        CaptureToTextureRelease( );                 // one less; the last one stops without a pixel map
    uint32_t    GetTextureUserCount( ) const                { return iTextureUsers; }
    void        CaptureStop     ( );                        // every user dropped, the camera stopped

    // The picture
    GFXTexture *CaptureGetTexture( );                       // refreshed from the newest frame; null without texture users
    GFXPixelMap*CaptureGetPixelMap( ) const                 { return pPixelMap; }
    bool        CaptureGetImageSize( uint16_t &iWidth, uint16_t &iHeight ); // (0, 0) and false when not capturing
    bool        CaptureGetImageData( uint8_t *pPixels, size_t iBytes );     // newest frame, 4 bytes a pixel, into a buffer that holds it

    // Host side
    void        SetExternalCaptureStartCallback( VIDDeviceThread::CaptureStartCallback p, void *pData ) { oThread.SetExternalCaptureStartCallback(p, pData); }
    void        SetExternalCaptureStopCallback ( VIDDeviceThread::CaptureStopCallback p, void *pData )  { oThread.SetExternalCaptureStopCallback(p, pData); }
    void        ExternalSetCaptureDeviceCount( uint8_t n ); // at most kMaxDeviceNames
    void        ExternalSetCaptureDeviceName( uint8_t i, const char *pName ); // ignored at or above kMaxDeviceNames
    void        ExternalSetCapturedImage( const void *pPixels, uint16_t iWidth, uint16_t iHeight ) { oThread.ExternalSetCapturedImage(pPixels, iWidth, iHeight); }
    const char *GetCaptureDeviceNameAt( uint32_t i ) const; // "" at or past the count

protected:
    void        CaptureStart    ( );                        // nothing when not initialised or already capturing
    static bool HasMainWindow   ( );                        // the graphics device's window render target has a window
    void        SetDeviceName   ( uint32_t i, const char *pName );
    void        ReleaseTexture  ( );                        // the capture texture and its picture
    void        ReleasePixelMap ( );                        // the pixel map and its picture

    Caps        oCaps;
    bool        bInitialized    = true;
    bool        bCapturing      = false;
    bool        bHorizontalFlip = true;
    VIDDeviceThread oThread;
    Timer       oRateTimer;                                 // since the pixel map was last filled
    uint32_t    iTextureUsers   = 0;
    uint8_t    *pTexturePicture = nullptr;                  // texture width x height x texel size
    uint32_t    iTexturePictureSize = 0;
    GFXTexture *pCaptureTexture = nullptr;                  // temporary texture, counted
    GFXPixelMap*pPixelMap       = nullptr;                  // counted while capturing into it
    uint8_t    *pPixelMapPicture = nullptr;                 // pixel map width x height x 4
    uint32_t    iPixelMapPictureSize = 0;
    uint16_t    iDesiredWidth   = 320;
    uint16_t    iDesiredHeight  = 240;
    uint8_t     iDesiredRate    = 15;
    uint8_t     iDesiredDevice  = 0;
};

}} // namespace Corvane::EngineCore
