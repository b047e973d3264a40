#pragma once
// Joysticks and game controllers of the window system, read for the input device's joypad slots.
// A game controller is a device whose buttons and axes the system knows by name (a pad laid out like
// the usual console pads); any other joystick is read as numbered axes, buttons and one hat. Devices
// are named by the system's id, which stays valid while the device is attached and is never reused.
// The message layer's pump hands the device-added and device-removed events over; Update refreshes
// the states once per frame and never waits on a device. Main thread only.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class JoypadSource
{
public:
    static constexpr uint8_t  kAxisCount    = 7;            // roles: X, Y, Z, rotation X, Y and Z, slider
    static constexpr uint8_t  kButtonCount  = 28;           // buttons of a joystick that are read
    static constexpr int32_t  kAxisRange    = 32767;        // an axis or a thumb at its end
    static constexpr uint16_t kHatCentred   = 0xFFFF;
    static constexpr uint8_t  kEffectCount  = 32;           // effect kinds listed per device, at most
    static constexpr uint32_t kNameSize     = 128;          // bytes of a device name, terminator included

    typedef int32_t DeviceID;
    static constexpr DeviceID kNoDevice     = -1;

    // Force-feedback effect kinds a joystick offers
    enum Effect : uint8_t
    {
        kEffectConstantForce, kEffectRampForce, kEffectSquare, kEffectSine, kEffectTriangle,
        kEffectSawtoothUp, kEffectSawtoothDown, kEffectSpring, kEffectDamper, kEffectInertia,
        kEffectFriction, kEffectCustomForce,
        kEffectLeftRight,                                   // two motors of their own strengths
        kEffectRumble                                       // the device's rumble motors, without a haptic device
    };

    // A game controller's buttons, one bit each
    enum PadButton : uint16_t
    {
        kPadUp = 0x0001, kPadDown = 0x0002, kPadLeft = 0x0004, kPadRight = 0x0008,
        kPadStart = 0x0010, kPadBack = 0x0020, kPadLeftThumb = 0x0040, kPadRightThumb = 0x0080,
        kPadLeftShoulder = 0x0100, kPadRightShoulder = 0x0200,
        kPadA = 0x1000, kPadB = 0x2000, kPadX = 0x4000, kPadY = 0x8000
    };

    enum Result : uint8_t { kOk, kUnplugged, kFailed };

    struct Device                                           // an attached device
    {
        DeviceID    iID;
        bool        bController;
    };
    struct StickInfo                                        // a joystick, as opened
    {
        char        aName[kNameSize];
        uint32_t    iAxisMask;                              // bit r: the axis of role r exists
        bool        bForceFeedback;                         // any force feedback at all
        uint8_t     iEffectCount;
        Effect      aEffects[kEffectCount];
    };
    struct StickState                                       // a joystick in one frame; absent axes and buttons read 0
    {
        int16_t     aAxes   [kAxisCount];                   // by role; y values grow downwards
        uint8_t     aButtons[kButtonCount];                 // non-zero while down
        uint16_t    iHat;                                   // the first hat: hundredths of a degree clockwise from up, or kHatCentred
    };
    struct PadState                                         // a game controller in one frame
    {
        uint16_t    iButtons;                               // PadButton bits
        uint8_t     iLeftTrigger;                           // 0 to 255
        uint8_t     iRightTrigger;
        int32_t     iLeftX, iLeftY, iRightX, iRightY;       // -32768 to 32768 (kAxisRange at the ends); up and right positive
    };

    virtual            ~JoypadSource    ( )                 { }

    // References: the first starts the system's joystick services, the last stops them
    virtual bool        Start           ( ) = 0;            // false when joysticks cannot be read; no reference then
    virtual void        Stop            ( ) = 0;            // once per successful Start; open devices are closed with the last

    // Devices attached now, and new arrivals
    virtual uint32_t    GetDevices      ( Device *pOut, uint32_t iMax ) = 0;    // in the system's order; returns how many are attached
    virtual bool        TakeArrivals    ( ) = 0;            // true once after devices were added
    virtual void        Update          ( ) = 0;            // once per frame: fresh states, rumble kept going

    // One device
    virtual bool        OpenStick       ( DeviceID iID, StickInfo &oOut ) = 0;
    virtual bool        OpenPad         ( DeviceID iID ) = 0;
    virtual void        Close           ( DeviceID iID ) = 0;
    virtual bool        CreateForceEffect( DeviceID iID ) = 0;  // a joystick's constant force, else its rumble
    virtual Result      ReadStick       ( DeviceID iID, StickState &oOut ) = 0;
    virtual Result      ReadPad         ( DeviceID iID, PadState &oOut ) = 0;
    virtual bool        SetForce        ( DeviceID iID, float fMagnitude ) = 0;  // -1 to 1 (rumble: its size); held until changed

    // The source in use
    static JoypadSource *GetInstance    ( );                // the window system's unless one is installed
    static void         Install         ( JoypadSource *p );    // not owned; null restores the window system's

private:
    static JoypadSource *pInstalled;
};

}} // namespace Corvane::EngineCore
