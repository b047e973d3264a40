#pragma once
// An input source for unit tests: events queued by the test, a scripted pointer, client area,
// buttons and focus, warps recorded (a warp moves the scripted pointer), and a key state with a
// layout that Keyboard's scancode queries read. Installs itself (with its key state) and
// uninstalls when destroyed.
//
//   FakeInputSource s;
//   s.KeyDown(Keyboard::kScancode1, '1');                   // a key-down and the text that follows it
//   s.Text("!");
//   s.KeyUp(Keyboard::kScancode1);
//   d.Update();                                             // the device reads them
//   s.aDown = { Keyboard::kScancodeLShift };                // the polled key state
//   s.aLayout['1'] = Keyboard::kScancode1;                  // the key that makes '1' unmodified

#include "Platform/InputSource.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

class FakeInputSource : public Corvane::EngineCore::InputSource
{
public:
                FakeInputSource         ( );
               ~FakeInputSource         ( ) override;

    bool        Attach                  ( void *pWindow ) override;
    void        Detach                  ( ) override;
    bool        PollEvent               ( Event &oOut ) override;
    bool        HasFocus                ( ) override        { return bFocus; }
    bool        GetCursorPos            ( int32_t &x, int32_t &y ) override;
    bool        GetClientRect           ( int32_t &x, int32_t &y, int32_t &iWidth, int32_t &iHeight ) override;
    uint8_t     GetButtons              ( ) override        { return iButtons; }
    bool        WarpPointer             ( int32_t x, int32_t y ) override;

    // Events, in order
    void        KeyDown                 ( uint16_t iScancode, uint32_t iKeycode = 0, bool bRepeat = false );
    void        KeyUp                   ( uint16_t iScancode, uint32_t iKeycode = 0 );
    void        Text                    ( const char *pUTF8 );      // cut to the event's size
    void        Wheel                   ( float fY, float fX = 0.0f );
    void        FocusGained             ( );                        // also sets bFocus
    void        FocusLost               ( );
    size_t      QueuedEventCount        ( ) const           { return aEvents.size(); }

    // Script
    bool        bRefuseAttach           = false;
    bool        bFocus                  = true;
    bool        bCursorKnown            = true;
    int32_t     iCursorX                = 0;
    int32_t     iCursorY                = 0;
    bool        bClientKnown            = true;
    int32_t     iClientX                = 0;
    int32_t     iClientY                = 0;
    int32_t     iClientWidth            = 100;
    int32_t     iClientHeight           = 100;
    uint8_t     iButtons                = 0;
    std::set<uint16_t>              aDown;                          // scancodes held down
    std::map<uint32_t, uint16_t>    aLayout;                        // character -> its key, unmodified

    // Record
    void       *pAttached               = nullptr;
    uint32_t    iAttachCount            = 0;
    uint32_t    iDetachCount            = 0;
    std::vector<std::pair<int32_t, int32_t>> aWarps;

private:
    Event      &Push                    ( Event::Kind eKind, uint16_t iScancode, uint32_t iKeycode, bool bRepeat );

    std::deque<Event>   aEvents;
};
