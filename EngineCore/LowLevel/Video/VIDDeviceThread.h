#pragma once
// The capture companion of the video device: starts and stops the camera of the platform's capture
// source, reads its newest frame as 32-bit pixels and holds the pixel converters. Frames are read on
// the caller's (main) thread; the thread itself only idles, from the first camera start until the
// object is destroyed.
//
// Converters take the source bytes, the destination bytes and a row width in pixels; they convert
// whole rows only, as many as both the source and the destination hold (a zero width, or a partial
// last row, converts nothing of it). Horizontal flip alone reverses the pixels within each row,
// vertical flip alone takes the rows from last to first, both reverse the whole picture.

#include "EngineCore/LowLevel/Core/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace Corvane { namespace EngineCore {

class CaptureSource;

class VIDDeviceThread : public Thread
{
public:
    typedef bool (*CaptureStartCallback)    ( int iDevice, int iWidth, int iHeight, int iRate, void *pUserData );
    typedef void (*CaptureStopCallback)     ( int iDevice, void *pUserData );

    static constexpr uint32_t kMaxDevices   = 20;           // device indexes that can be started

    // Lifetime
                VIDDeviceThread ( );                        // "VIDDeviceThread"
               ~VIDDeviceThread ( ) override;               // stops the thread and waits for it
    uint32_t    Run             ( ) override;               // idles in 100 ms steps until stopped

    // The camera
    bool        CaptureStart    ( uint8_t iDevice, uint16_t iWidth, uint16_t iHeight, uint8_t iRate ); // once; the started flag
    void        CaptureStop     ( );                        // the camera stopped, started false
    bool        IsStarted       ( ) const                   { return bStarted; }
    uint8_t     GetStartedDevice( ) const                   { return iStartedDevice; }
    void        CaptureEnableHorizontalFlip( bool b )       { bHorizontalFlip = b; }   // from the next frame read
    bool        CaptureGetImageSize( uint16_t &iWidth, uint16_t &iHeight ) const;    // (0, 0) and false without a camera
    bool        CaptureGetImageData( uint8_t *pPixels, size_t iBytes );  // newest frame, 4 bytes a pixel; false when none fits
    void        Lock            ( )                         { oLock.Lock(); }
    void        Unlock          ( )                         { oLock.Unlock(); }

    // Host side: stored, never called on this platform
    void        SetExternalCaptureStartCallback( CaptureStartCallback p, void *pData ) { pStartCallback = p; pStartCallbackData = p ? pData : nullptr; }
    void        SetExternalCaptureStopCallback ( CaptureStopCallback p, void *pData )  { pStopCallback = p; pStopCallbackData = p ? pData : nullptr; }
    CaptureStartCallback GetExternalCaptureStartCallback( ) const { return pStartCallback; }
    CaptureStopCallback  GetExternalCaptureStopCallback ( ) const { return pStopCallback; }
    void        ExternalSetCapturedImage( const void *, uint16_t, uint16_t ) { }

    // Pixel converters (source, its bytes, destination, its bytes, flips, row width in pixels)
    static void RGB24ToRGB32    ( const uint8_t *pSrc, size_t iSrcBytes, uint8_t *pDst, size_t iDstBytes, bool bHFlip, bool bVFlip, uint32_t iWidth ); // B, G, R to R, G, B, byte 3 kept
    static void RGB24ToRGB24    ( const uint8_t *pSrc, size_t iSrcBytes, uint8_t *pDst, size_t iDstBytes, bool bHFlip, bool bVFlip, uint32_t iWidth ); // B, G, R to R, G, B
    static void RGB16ToRGB24    ( const uint8_t *pSrc, size_t iSrcBytes, uint8_t *pDst, size_t iDstBytes, bool bHFlip, bool bVFlip, uint32_t iWidth ); // 5-6-5 to 8-8-8
    static void RGB16ToRGBA32   ( const uint8_t *pSrc, size_t iSrcBytes, uint8_t *pDst, size_t iDstBytes, bool bHFlip, bool bVFlip, uint32_t iWidth ); // 5-6-5 to 8-8-8, byte 3 kept
    static void YUY2ToRGBA32    ( const uint8_t *pSrc, size_t iSrcBytes, uint8_t *pDst, size_t iDstBytes, bool bHFlip, bool bVFlip, uint32_t iWidth ); // only with vertical flip; byte 3 kept
    static void YUY2ToRGB24     ( const uint8_t *, size_t, uint8_t *, size_t, bool, bool, uint32_t ) { }   // converts nothing

private:
    std::atomic<bool>       bStop           { false };
    std::mutex              oWaitMutex;                     // the idle wait, cut short by the destruction
    std::condition_variable oWake;
    bool                    bStarted        = false;        // a camera was set up
    uint8_t                 iStartedDevice  = 0;
    bool                    bHorizontalFlip = true;
    CaptureSource          *pSource         = nullptr;      // the source the camera was started on
    Thread::Mutex           oLock;
    CaptureStartCallback    pStartCallback  = nullptr;
    void                   *pStartCallbackData = nullptr;
    CaptureStopCallback     pStopCallback   = nullptr;
    void                   *pStopCallbackData = nullptr;
};

}} // namespace Corvane::EngineCore
