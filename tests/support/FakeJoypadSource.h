#pragma once
// A joypad source for unit tests: joysticks and game controllers attached and detached by the test,
// their states set directly, openings, closings and forces recorded. Installs itself and
// uninstalls when destroyed.
//
//   FakeJoypadSource s;
//   FakeJoypadSource::Fake &a = s.Attach(false, "Stick", 0x1F);  // a joystick with five axes
//   a.oStick.aAxes[0] = 32767;
//   a.oStick.iHat = 4500;
//   s.Attach(true);                                             // a game controller
//   d.EnableJoypadHandling();                                   // the scan opens them
//   s.Detach(a.iID);                                            // reads give kUnplugged

#include "Platform/JoypadSource.h"

#include <cstdint>
#include <map>
#include <vector>

class FakeJoypadSource : public Corvane::EngineCore::JoypadSource
{
public:
    struct Fake
    {
        DeviceID    iID             = kNoDevice;
        bool        bController     = false;
        StickInfo   oInfo           = { };                          // what OpenStick reports
        StickState  oStick          = { };
        PadState    oPad            = { };
        bool        bRefuseOpen     = false;
        bool        bRefuseEffect   = false;
        bool        bFailForce      = false;
        bool        bFailRead       = false;
        bool        bAttached       = true;
        bool        bOpen           = false;
        bool        bEffect         = false;                        // CreateForceEffect succeeded
        std::vector<float> aForces;                                 // every SetForce that succeeded
        uint32_t    iForceCalls     = 0;
    };

                FakeJoypadSource        ( );
               ~FakeJoypadSource        ( ) override;

    bool        Start                   ( ) override;
    void        Stop                    ( ) override;
    uint32_t    GetDevices              ( Device *pOut, uint32_t iMax ) override;
    bool        TakeArrivals            ( ) override;
    void        Update                  ( ) override            { ++iUpdateCount; }
    bool        OpenStick               ( DeviceID iID, StickInfo &oOut ) override;
    bool        OpenPad                 ( DeviceID iID ) override;
    void        Close                   ( DeviceID iID ) override;
    bool        CreateForceEffect       ( DeviceID iID ) override;
    Result      ReadStick               ( DeviceID iID, StickState &oOut ) override;
    Result      ReadPad                 ( DeviceID iID, PadState &oOut ) override;
    bool        SetForce                ( DeviceID iID, float fMagnitude ) override;

    // Devices, in the order attached
    Fake       &Attach                  ( bool bController, const char *pName = "", uint32_t iAxisMask = 0x03 );    // an arrival
    void        Detach                  ( DeviceID iID );       // off the list; an open one reads as unplugged
    Fake       &Get                     ( DeviceID iID )        { return aFakes.at(iID); }
    static void WithEffects             ( Fake &f, std::vector<Effect> a );    // force feedback with these kinds

    // Script
    bool        bRefuseStart            = false;

    // Record
    int32_t     iReferences             = 0;
    uint32_t    iUpdateCount            = 0;
    std::vector<DeviceID> aClosed;

private:
    std::map<DeviceID, Fake>    aFakes;
    std::vector<DeviceID>       aOrder;                             // attached ones
    DeviceID                    iNextID = 10;
    bool                        bArrivals = false;
};
