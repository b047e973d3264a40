#pragma once
// SDL's virtual joysticks and game controllers, for tests of the SDL joypad path (SDL's joystick
// subsystem must be up). Values are set through the handle SDL opened for the reader and arrive
// with SDL's next joystick update; rumble calls are recorded and answered as the test says. Devices
// still attached are detached when the set is destroyed.
//
//   VirtualJoysticks v;
//   VirtualJoysticks::Device &a = v.AttachStick("Stick", 7, 28, 1, true);  // axes, buttons, hats, rumble
//   ... the reader opens it ...
//   v.SetHat(a, 0, SDL_HAT_UP);

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

class VirtualJoysticks
{
public:
    struct Device
    {
        int32_t     iID             = -1;                           // SDL's instance id
        int         iRumbleResult   = 0;                            // the rumble callback's answer
        std::vector<std::pair<uint16_t, uint16_t>> aRumbles;        // every rumble asked for, low and high motor
    };

               ~VirtualJoysticks        ( );

    Device     &AttachStick             ( const char *pName, int iAxes, int iButtons, int iHats, bool bRumble );
    Device     &AttachPad               ( const char *pName, bool bRumble = false );   // made a game controller by a mapping of its own
    void        Detach                  ( Device &d );

    // Through the reader's handle: false when the device is not open
    bool        SetAxis                 ( const Device &d, int iAxis, int16_t iValue );
    bool        SetButton               ( const Device &d, int iButton, bool bDown );
    bool        SetHat                  ( const Device &d, int iHat, uint8_t iValue );

private:
    Device     &Attach                  ( const char *pName, bool bPad, int iAxes, int iButtons, int iHats, bool bRumble );

    std::deque<Device>  aDevices;                                   // stable: the rumble callback holds its device
};
