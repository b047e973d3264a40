#pragma once
// The capture companion of the video device: holds the capture state; its body only idles.

#include "EngineCore/LowLevel/Core/Thread.h"

#include <atomic>
#include <cstdint>

namespace Corvane { namespace EngineCore {

class VIDDeviceThread : public Thread
{
public:
                VIDDeviceThread ( );                                // "VIDDeviceThread"
               ~VIDDeviceThread ( ) override;                       // stops the thread and waits for it

    uint32_t    Run             ( ) override;                       // sleeps in 100 ms steps until stopped
    void        CaptureStop     ( )                                 { bStarted = false; }
    bool        IsStarted       ( ) const                           { return bStarted; }

private:
    std::atomic<bool>   bStop   { false };
    bool        bStarted        = false;                            // a camera was set up
};

}} // namespace Corvane::EngineCore
