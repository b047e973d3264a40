#pragma once
// The input source of SDL's video subsystem. The message layer's pump hands every event over
// (ReceiveEvent); those of the attached window are queued, up to kQueueSize (later ones are dropped
// until the input device reads the queue). Text input is switched on when a window is attached.

#include "Platform/InputSource.h"

#include <deque>

union SDL_Event;

namespace Corvane { namespace EngineCore {

class InputSource_Sdl : public InputSource
{
public:
    static constexpr uint32_t kQueueSize = 256;

    bool        Attach          ( void *pWindow ) override;
    void        Detach          ( ) override;
    bool        PollEvent       ( Event &oOut ) override;
    bool        HasFocus        ( ) override;
    bool        GetCursorPos    ( int32_t &x, int32_t &y ) override;
    bool        GetClientRect   ( int32_t &x, int32_t &y, int32_t &iWidth, int32_t &iHeight ) override;
    uint8_t     GetButtons      ( ) override;
    bool        WarpPointer     ( int32_t x, int32_t y ) override;

    // From the message layer's pump: every event SDL reported, in order
    static void ReceiveEvent    ( const SDL_Event &e );

private:
    void       *Native          ( ) const;                  // the attached SDL_Window, null when gone
    void        Receive         ( const SDL_Event &e );
    void        Queue           ( const Event &e );

    uint32_t            iWindowID       = 0;                // SDL's id of the attached window; 0 none
    std::deque<Event>   aEvents;
    uint8_t             iPressedSince   = 0;                // button bits pressed since GetButtons
};

}} // namespace Corvane::EngineCore
