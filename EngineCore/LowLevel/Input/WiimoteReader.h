#pragma once
// The Wii remote behind joypad slot 0 of the input device: the scan's look for a remote (connect,
// start reporting, start the reader thread), the teardown, the per-frame copy of the handler's
// values into the slot, the rumble and the two sensor switches. Main thread only; the remote's
// values arrive from its reader thread through the handler's lock.

#include "EngineCore/LowLevel/Input/CMyCallback.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"

namespace Corvane { namespace EngineCore {

class Wiimote;
class WiimoteHid;

class WiimoteReader : public INPDevice::WiimoteHook
{
public:
    static constexpr float kRumbleThreshold = 0.5f;             // magnitudes above it (absolute) rumble

    explicit    WiimoteReader       ( WiimoteHid *pHid = nullptr );   // null: the platform's transport at each scan
               ~WiimoteReader       ( ) override;               // disconnects

    bool        Connect             ( ) override;               // false when a remote exists already or none answers
    void        Disconnect          ( ) override;               // reader stopped and joined, remote released
    bool        IsConnected         ( ) const override;
    void        CopyInto            ( INPDevice::Joypad &o ) override;
    void        SetRumble           ( float fMagnitude ) override;
    void        EnableMotionSensors ( bool b ) override;        // with a connected remote
    void        EnableIRSensors     ( bool b ) override;

    Wiimote    *GetRemote           ( )                         { return pRemote; }
    CMyCallback &GetCallback        ( )                         { return oCallback; }

    static WiimoteReader &GetDefault( );                        // the process's; never destroyed

private:
    WiimoteHid *pHid;
    Wiimote    *pRemote             = nullptr;
    CMyCallback oCallback;                                      // the values shared with the input device
};

}} // namespace Corvane::EngineCore
