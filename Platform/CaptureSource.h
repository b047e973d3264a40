#pragma once
// Camera capture of the platform: lists the cameras, opens one at a wanted size and frame rate,
// hands over the newest frame without waiting for one, and stops. Frames are 24-bit, blue first,
// rows of width pixels with no padding, the bottom row of the picture first (as the pixel maps and
// textures store their rows). The size the camera actually gives is the frame size. One camera is
// open at a time; frames are read on the caller's thread (no thread of the source's own).

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane { namespace EngineCore {

class CaptureSource
{
public:
    static constexpr uint32_t kMaxDevices   = 20;

    virtual            ~CaptureSource   ( )                 { }

    // Devices, by index: at most kMaxDevices names, in the order the indexes follow
    virtual uint32_t    ListDevices     ( std::vector<std::string> &aNames ) = 0;

    // The camera. Start asks for the size and for 1/iRate seconds a frame (0: the camera's rate);
    // false, with GetLastError set, when the camera cannot be opened at all.
    virtual bool        Start           ( uint32_t iDevice, uint16_t iWidth, uint16_t iHeight, uint8_t iRate ) = 0;
    virtual void        Stop            ( ) = 0;
    virtual bool        IsStarted       ( ) const = 0;
    virtual uint16_t    GetWidth        ( ) const = 0;      // of the frames; 0 when not started
    virtual uint16_t    GetHeight       ( ) const = 0;
    virtual const uint8_t *PollFrame    ( uint32_t &iBytes ) = 0;   // newest frame since the last poll, valid until the next poll or Stop; null when none
    virtual const char *GetLastError    ( ) const = 0;      // why the last Start failed

    // The source in use
    static CaptureSource *GetInstance   ( );                // the system's (V4L2) unless one is installed
    static void         Install         ( CaptureSource *p ); // not owned; null restores the system's

private:
    static CaptureSource *pInstalled;
};

}} // namespace Corvane::EngineCore
