#pragma once
// Drives a HUD tree's input dispatch frame by frame through the kernel's input device (a running
// kernel is needed, e.g. VelmoTest::AIGame). Each frame sets host input through the device's
// host-input operations, then Frame runs INPDevice::Update and HUDTree::UpdateFromInput and gives
// the tags of the actions the dispatch called, in order. Messages reads back the AI messages the
// game queued, one text per message: "<target>/<model>/<handler>(<arguments>)", the target "u<id>"
// for a user and "o<id>" for an object, numbers with %g.
//
//   HUDInputScript s(pTree);
//   s.MoveTo(0.1f, 0.2f).Button(true);                      // a move, then the first button down
//   EXPECT_EQ(s.Frame(), Tags({ "onClick" }));
//   EXPECT_EQ(s.Messages(), Tags({ "u1/Hero/onMouseButtonDown(0,0.1,0.2,0,0,0,0,0,0)" }));

#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VelmoTest {

class HUDInputScript
{
public:
    explicit    HUDInputScript  ( Corvane::EngineCore::HUDTree *t );   // mouse and keyboard handled; pointer at the centre
               ~HUDInputScript  ( );                                   // handling off, host state cleared
    Corvane::EngineCore::INPDevice &Device( ) const;

    // Host input for the next frame. Button changes come after moves (one button change per frame).
    HUDInputScript &MoveTo      ( float x, float y );                   // screen coordinates -1 to 1
    HUDInputScript &Button      ( bool bDown, uint8_t iButton = 0 );
    HUDInputScript &Wheel       ( float f );                            // > 0 up
    HUDInputScript &Key         ( uint8_t iKey, bool bDown );           // the key state
    HUDInputScript &Event       ( uint8_t iKey, uint16_t iCharacter, bool bDown = true ); // a queued key event
    HUDInputScript &Queue       ( bool b );                             // the keyboard event queue on or off
    HUDInputScript &VirtualMouse( bool bOn, float x = 0.0f, float y = 0.0f, bool bButton0 = false );
    HUDInputScript &Joypads     ( bool b );                             // joypad handling, without a joypad source
    HUDInputScript &Stick       ( uint8_t j, uint8_t s, float x, float y );
    HUDInputScript &Pressure    ( uint8_t j, uint8_t b, float f );      // > 0: the button is down
    HUDInputScript &IRPoint     ( uint8_t j, uint8_t p, float x, float y, float z );
    HUDInputScript &Touches     ( bool b );                             // multi-touch handling
    HUDInputScript &Touch       ( uint8_t i, uint8_t iState, float x, float y );

    std::vector<std::string> Frame( bool bNoFocus = false );             // the called actions' tags
    std::vector<std::string> Messages( );                                // and the queue emptied
    static std::vector<std::string> Decode( const uint8_t *p, uint32_t n );

private:
    Corvane::EngineCore::HUDTree *t;
};

} // namespace VelmoTest
