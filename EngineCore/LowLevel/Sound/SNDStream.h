#pragma once
// Live sound produced or consumed a little at a time (voices captured for the network, voices
// received and played).

#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Thread.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class SNDStream
{
public:
    // Signed 16-bit PCM that a producer appends and the back-end takes whole, both under the lock
    struct AudioBuffer
    {
        Buffer          oBuffer;
        uint16_t        iFrequency      = 0;                        // Hz
        uint8_t         iChannelCount   = 0;
        Thread::Mutex   oLock;
    };
};

}} // namespace Corvane::EngineCore
