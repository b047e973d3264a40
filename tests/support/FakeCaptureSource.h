#pragma once
// A capture source for unit tests: scripted cameras, a scripted start (refused, or at another size
// than asked), and frames handed out by the polls: queued frames first, in order, then (unless
// switched off) a new numbered frame at every poll. Installs itself and uninstalls when destroyed.
//
//   FakeCaptureSource cam;
//   cam.aDevices = { "Front", "Back" };
//   cam.iGivenWidth = 640; cam.iGivenHeight = 480;          // the camera's own size
//   cam.QueueFrame(std::vector<uint8_t>(5, 0));             // a frame of the wrong byte count
//   d.Update();
//   EXPECT_EQ(cam.aStarts.back().iRate, 15);
//
// Numbered frames hold frame number n in every pixel with the pixel's place: BGR24 pixel (x, y) is
// blue n, green x, red y (y = 0 the bottom row, as the source delivers); the other formats carry
// the same three values in their own layout (see NumberedFrame).

#include "Platform/CaptureSource.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class FakeCaptureSource : public Corvane::EngineCore::CaptureSource
{
public:
    enum Format { kBGR24, kRGB565, kYUY2 };
    struct StartCall { uint32_t iDevice; uint16_t iWidth, iHeight; uint8_t iRate; };

                FakeCaptureSource       ( );
               ~FakeCaptureSource       ( ) override;

    uint32_t    ListDevices             ( std::vector<std::string> &aNames ) override;
    bool        Start                   ( uint32_t iDevice, uint16_t iWidth, uint16_t iHeight, uint8_t iRate ) override;
    void        Stop                    ( ) override;
    bool        IsStarted               ( ) const override  { return bStarted; }
    uint16_t    GetWidth                ( ) const override  { return bStarted ? iWidth : 0; }
    uint16_t    GetHeight               ( ) const override  { return bStarted ? iHeight : 0; }
    const uint8_t *PollFrame            ( uint32_t &iBytes ) override;
    const char *GetLastError            ( ) const override  { return "scripted failure"; }

    // Frames: BGR24 w x h x 3, RGB565 w x h x 2 (little-endian blue n & 31, green x & 63, red y & 31),
    // YUY2 w x h x 2, w even (per pair Y0 = x, U = n, Y1 = x + 1, V = y)
    static std::vector<uint8_t> NumberedFrame( Format e, uint16_t w, uint16_t h, uint32_t n );
    void        QueueFrame              ( std::vector<uint8_t> a )  { aQueue.push_back(std::move(a)); }

    // Script
    std::vector<std::string> aDevices;
    bool        bFailStart              = false;
    uint16_t    iGivenWidth             = 0;                // the size the camera gives; 0: the one asked for
    uint16_t    iGivenHeight            = 0;
    bool        bNewFrameEachPoll       = true;             // a numbered frame when none is queued

    // Record
    std::vector<StartCall> aStarts;
    uint32_t    iStopCount              = 0;
    uint32_t    iPollCount              = 0;
    uint32_t    iLastNumber             = 0;                // of the last numbered frame handed out

private:
    std::deque<std::vector<uint8_t>> aQueue;
    std::vector<uint8_t> aCurrent;
    bool        bStarted                = false;
    uint16_t    iWidth                  = 0;
    uint16_t    iHeight                 = 0;
};
