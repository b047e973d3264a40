#pragma once
// Package "microphone": the sound capture of the kernel's sound device (rate, switch, activity
// level and spectrum), recording the captured sound as a music file of the cache or into the
// stream that the network layer diffuses, and the diffusion list of the game's default user.
//
// The device decides its own refusals (not initialised, suspended, one recording at a time,
// recording names that are not plain file names); without a device, a game or a default user the
// operations do nothing and give their neutral result.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GamePlayer;
class SNDDevice;
class String;

class AIScriptAPI_Microphone : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Microphone)
    typedef AIVariable::TableType Table;

    static SNDDevice   *GetDevice               ( );                    // the kernel's, or null
    static GamePlayer  *GetDefaultUser          ( );                    // the running game's default user, or null
    // 1 and powers of two kept; others to the nearest power of two, ties down, 0 giving 2; 256 from 256 up
    static uint32_t     RoundSpectrumWidth      ( uint32_t n );

    static void         SetRate                 ( uint32_t iRate );
    static bool         Enable                  ( bool b );
    static float        GetActivityLevel        ( );
    static bool         EnableSpectrumAnalyzer  ( bool b );
    static void         SetSpectrumWidth        ( uint32_t n );
    static uint32_t     GetSpectrumWidth        ( );
    static bool         GetSpectrumLevels       ( Table *p );           // appended; false: analyser off or no table
    static void         SetRecordingQuality     ( float f );
    static bool         StartRecordingAsMusic   ( const String &sName );
    static void         StopRecording           ( );
    static bool         StartDiffusion          ( );
    static void         StopDiffusion           ( );
    static bool         AddUserToDiffusionList  ( uint32_t iUserID );
    static void         RemoveUserFromDiffusionList( uint32_t iUserID );
    static bool         IsUserInDiffusionList   ( uint32_t iUserID );
    static void         EmptyDiffusionList      ( );
    static uint32_t     GetDiffusionListUserCount( );
    static bool         GetDiffusionListUserIDAt( uint32_t i, uint32_t &iUserID ); // false: past the count (nil)
};

}} // namespace Corvane::EngineCore
