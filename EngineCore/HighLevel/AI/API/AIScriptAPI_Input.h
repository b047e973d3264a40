#pragma once
// Package "input": the joypads, the Wii remote's sensors, the virtual mouse and the multi-touch
// switch of the kernel's one input device, a rescan of the joypads, and (hidden) input event
// mappings added to the default user's HUD tree. Its constants are the joypad types, the joypad
// button numbers of each pad family and the key codes that input handlers receive.
//
// A user (kind 3) does not choose a device: it only gates the call. The operations take the user
// resolved (null: a handle that did not resolve) and do nothing, or give their neutral result, for
// a null or distant user. Joypad and button numbers arrive as bytes (the low 8 bits of the
// truncated number); the device answers joypad queries only while joypad handling is on and for
// joypads 0 to 7.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GamePlayer;
class INPDevice;
class String;

class AIScriptAPI_Input : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Input)

    static INPDevice   *GetDevice                   ( );                // the kernel's, or null
    static bool         IsLocalUser                 ( const GamePlayer *p );
    static float        ClampMagnitude              ( float f );        // -1 .. 1; NaN gives -1

    static void         SetJoypadVibrationsMagnitude( const GamePlayer *p, uint8_t j, float fMagnitude );
    static uint8_t      GetJoypadType               ( const GamePlayer *p, uint8_t j );
    static bool         IsJoypadExtensionAttached   ( const GamePlayer *p, uint8_t j );
    static float        GetJoypadBatteryLevel       ( const GamePlayer *p, uint8_t j );
    static void         EnableJoypadMotionSensors   ( const GamePlayer *p, uint8_t j, bool b );
    static void         EnableJoypadIRMotionSensors ( const GamePlayer *p, uint8_t j, bool b );
    static bool         EnableMultiTouch            ( const GamePlayer *p, bool b );   // never available: the opposite of b
    static bool         EnableVirtualMouse          ( const GamePlayer *p, bool b );   // false: distant or no user, nothing changed
    static void         SetVirtualMousePosition     ( const GamePlayer *p, float x, float y );
    static void         SetVirtualMouseButtonDown   ( const GamePlayer *p, uint8_t iButton, bool b );   // buttons 0 to 7
    static void         ScanDevices                 ( );
    // Appends (type << 24 | filter, destination, model) to the default user's HUD tree; the filter
    // is not masked and the model name is taken unchanged
    static void         BindEvent                   ( uint32_t iType, uint32_t iFilter, uint32_t iDestination, const String &sModel );
};

}} // namespace Corvane::EngineCore
