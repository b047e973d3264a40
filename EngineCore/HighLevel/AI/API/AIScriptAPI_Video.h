#pragma once
// Package "video": the Kernel's video capture device: its cameras, the wanted size, rate and
// mirroring, and a capture into a pixel map resource. Sizes and rates are clamped before they are
// truncated (a NaN reads as 0); the settings apply at the next capture start. Without a device,
// setters do nothing and getters give 0, "" and false.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class String;
class VIDDevice;

class AIScriptAPI_Video : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Video)

    static VIDDevice   *GetDevice               ( );                        // the Kernel's, or null
    static float        Clamp                   ( float f, float fMax );    // into 0..fMax, NaN gives 0

    static uint32_t     GetCaptureDeviceCount   ( );
    static const char  *GetCaptureDeviceNameAt  ( uint8_t i );              // "" at or past the count
    static void         SetActiveCaptureDevice  ( uint8_t i );              // ignored while capturing
    static bool         StartCaptureToPixelMap  ( const String &sName );    // the name as a script gives it
    static void         StopCapture             ( );
    static uint16_t     GetCaptureWidth         ( );                        // of the images delivered; 0 unless capturing
    static uint16_t     GetCaptureHeight        ( );
    static bool         GetCaptureHorizontalFlip( );
    static void         SetCaptureWidth         ( float f );                // 0..1024
    static void         SetCaptureHeight        ( float f );                // 0..1024
    static void         SetCaptureRate          ( float f );                // 0..60, 0 stored as 1
    static void         SetCaptureHorizontalFlip( bool b );
};

}} // namespace Corvane::EngineCore
