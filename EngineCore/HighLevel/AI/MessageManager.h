#pragma once
// The queue of AI messages of one game. Here: its delivery settings and reset; the queues and their
// delivery join with the AI run-time.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class MessageManager
{
public:
    static constexpr uint32_t kDefaultMaxMessageBouncePerFrame = 512;

                MessageManager  ( )                                 = default;
                MessageManager  ( const MessageManager & )          = delete;
    MessageManager &operator=   ( const MessageManager & )          = delete;

    void        Reset           ( )                                 { }     // no queued message yet

    void        SetMaxMessageBouncePerFrame( uint32_t n )           { iMaxMessageBouncePerFrame = n; }
    uint32_t    GetMaxMessageBouncePerFrame( ) const                { return iMaxMessageBouncePerFrame; }
    void        SetPrioritizeEventBounces( bool b )                 { bPrioritizeEventBounces = b; }
    bool        GetPrioritizeEventBounces( ) const                  { return bPrioritizeEventBounces; }

private:
    uint32_t    iMaxMessageBouncePerFrame = kDefaultMaxMessageBouncePerFrame;
    bool        bPrioritizeEventBounces = false;
};

}} // namespace Corvane::EngineCore
