#pragma once
// The handler of the Wii remote behind joypad slot 0: after every report, on the reader thread, it
// publishes the buttons, accelerations, Nunchuk stick and IR points that the input device copies
// into the slot each frame. The values and the two sensor switches sit under one lock, so that a
// copy is always one report's values and a switch never races a report.

#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Input/CWiimoteHandlerCallback.h"

#include <cstdint>
#include <mutex>

namespace Corvane { namespace EngineCore {

class CMyCallback : public CWiimoteHandlerCallback
{
public:
    static constexpr uint8_t kButtonCount   = 13;               // the joypad buttons of the remote
    static constexpr uint8_t kIRPointCount  = 4;

    // Joypad button numbers, as the script constants give them
    enum Button : uint8_t
    {
        kA, kB, kOne, kTwo, kMinus, kHome, kPlus, kUp, kDown, kLeft, kRight, kZ, kC
    };

    struct Values
    {
        bool        aButtons        [kButtonCount];
        Vector3     vAcceleration;                              // (0, 0, 1) at rest or with motion sensing off
        Vector2     vNunchukStick;
        Vector3     vNunchukAcceleration;
        Vector3     aIRPoints       [kIRPointCount];            // x, y from -1 to 1, size; size -1 when absent
    };

                CMyCallback             ( );                    // neutral values, both switches off

    void        OnReport                ( Wiimote &oRemote ) override;

    Values      GetValues               ( ) const;              // one report's values
    void        ResetForScan            ( );                    // buttons up, IR points absent
    void        EnableMotionSensors     ( bool b );             // off: accelerations at rest, stick centred
    void        EnableIRSensors         ( bool b );             // off: IR points absent
    bool        AreMotionSensorsEnabled ( ) const;
    bool        AreIRSensorsEnabled     ( ) const;

private:
    void        ResetIRPoints           ( );

    mutable std::mutex oLock;
    Values      oValues;
    bool        bMotionSensors          = false;
    bool        bIRSensors              = false;
};

}} // namespace Corvane::EngineCore
