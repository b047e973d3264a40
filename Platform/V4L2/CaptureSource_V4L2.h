#pragma once
// The capture source of Linux: Video4Linux2 capture nodes through libv4l2, which converts whatever
// the camera sends (MJPEG, YUYV, ...) to the 24-bit blue-first frames asked for. Cameras are the
// "video<N>" nodes of the device folder that answer the capability query as video capture, in the
// order of N. Frames stream through memory-mapped driver buffers; a poll takes the newest queued
// one without waiting and turns it upside down into the source's own frame (V4L2 sends the top row
// first).

#include "Platform/CaptureSource.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Corvane { namespace EngineCore {

class CaptureSource_V4L2 : public CaptureSource
{
public:
    static constexpr uint32_t kBufferCount  = 4;            // driver buffers asked for

    explicit            CaptureSource_V4L2  ( const char *pDeviceFolder = "/dev" );
                       ~CaptureSource_V4L2  ( ) override    { Stop(); }

    uint32_t            ListDevices         ( std::vector<std::string> &aNames ) override;
    bool                Start               ( uint32_t iDevice, uint16_t iWidth, uint16_t iHeight, uint8_t iRate ) override;
    void                Stop                ( ) override;
    bool                IsStarted           ( ) const override  { return iFile >= 0; }
    uint16_t            GetWidth            ( ) const override  { return IsStarted() ? iFrameWidth : 0; }
    uint16_t            GetHeight           ( ) const override  { return IsStarted() ? iFrameHeight : 0; }
    const uint8_t      *PollFrame           ( uint32_t &iBytes ) override;
    const char         *GetLastError        ( ) const override  { return sLastError.c_str(); }

private:
    struct Node     { uint32_t iNumber; std::string sPath, sName; };
    struct Mapping  { void *pData; size_t iLength; };

    std::vector<Node>   ListNodes           ( ) const;          // capture nodes by number, at most kMaxDevices
    bool                Fail                ( const std::string &sWhat, int iError ); // records why, closes the camera; false
    bool                StartStreaming      ( );                // buffers mapped and queued, stream on
    bool                TakeFrame           ( uint32_t iIndex, uint32_t iBytesUsed );   // copied upside down; false when cut short

    std::string         sFolder;
    std::string         sLastError;
    int                 iFile               = -1;               // libv4l2 descriptor; -1 when stopped
    std::vector<Mapping> aBuffers;
    std::unique_ptr<uint8_t[]> aFrame;                          // width x height x 3, bottom row first
    uint32_t            iFrameBytes         = 0;
    uint16_t            iFrameWidth         = 0;
    uint16_t            iFrameHeight        = 0;
    uint32_t            iDriverStride       = 0;                // bytes of a driver row
};

}} // namespace Corvane::EngineCore
