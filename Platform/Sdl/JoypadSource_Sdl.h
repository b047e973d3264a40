#pragma once
// The joypad source of SDL's joystick, game-controller and haptic subsystems. A joystick's axes take
// their roles by position (the order SDL keeps from the kernel's axis codes); a game controller is
// read through SDL's mapping. Force feedback is a haptic constant force when SDL offers one, else
// the joystick's rumble, sent again before SDL's duration cap would stop it. The message layer's
// pump hands every event over (ReceiveEvent).

#include "Platform/JoypadSource.h"

#include <vector>

union SDL_Event;

namespace Corvane { namespace EngineCore {

class JoypadSource_Sdl : public JoypadSource
{
public:
    static constexpr uint32_t kRumbleDurationMs = 0xFFFF;   // SDL's longest rumble
    static constexpr uint32_t kRumbleRefreshMs  = 60000;    // a held rumble is sent again this often

    bool        Start           ( ) override;
    void        Stop            ( ) override;
    uint32_t    GetDevices      ( Device *pOut, uint32_t iMax ) override;
    bool        TakeArrivals    ( ) override;
    void        Update          ( ) override;
    bool        OpenStick       ( DeviceID iID, StickInfo &oOut ) override;
    bool        OpenPad         ( DeviceID iID ) override;
    void        Close           ( DeviceID iID ) override;
    bool        CreateForceEffect( DeviceID iID ) override;
    Result      ReadStick       ( DeviceID iID, StickState &oOut ) override;
    Result      ReadPad         ( DeviceID iID, PadState &oOut ) override;
    bool        SetForce        ( DeviceID iID, float fMagnitude ) override;

    // From the message layer's pump: every event SDL reported, in order
    static void ReceiveEvent    ( const SDL_Event &e );
    static bool IsStarted       ( );                        // the window system's source holds a reference

    // Milliseconds for the rumble refresh; null restores SDL's ticks (tests)
    static void SetClock        ( uint64_t (*pfnClock)( ) );

private:
    struct OpenDevice
    {
        DeviceID    iID;
        void       *pJoystick;                              // SDL_Joystick
        void       *pController;                            // SDL_GameController, pads only
        void       *pHaptic;                                // SDL_Haptic, when SDL offers one
        int         iEffect;                                // the haptic constant force; -1 none
        bool        bRumble;                                // force feedback by rumble
        bool        bRemoved;                               // SDL reported the device gone
        uint16_t    iRumble;                                // the strength held
        uint64_t    iRumbleSent;                            // when it was last sent
    };

    OpenDevice *Find            ( DeviceID iID );
    bool        Open            ( DeviceID iID, bool bController );
    void        Receive         ( const SDL_Event &e );
    bool        Rumble          ( OpenDevice &o, uint16_t iStrength );

    uint32_t                iUserCount  = 0;
    bool                    bHaptic     = false;            // the haptic subsystem started
    bool                    bArrivals   = false;
    std::vector<OpenDevice> aOpen;
};

}} // namespace Corvane::EngineCore
