#pragma once
// A named sequence of HUD commands that the host, scripts and components start. Holds the
// arguments of its next call; the commands come with the HUD itself.

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class String;

class HUDAction
{
public:
    static constexpr uint32_t kMaxCallArguments = 8;

                HUDAction       ( )                                 { }
               ~HUDAction       ( )                                 { ClearCallArguments(); }
                HUDAction       ( const HUDAction & )               = delete;
    HUDAction  &operator=       ( const HUDAction & )               = delete;

    // Arguments of the next call
    void        ClearCallArguments( )                               { aCallArguments.RemoveAll(); }
    bool        PushCallArgumentBoolean( bool b );
    bool        PushCallArgumentNumber( float f );
    bool        PushCallArgumentString( const String &s );
    uint32_t    GetCallArgumentCount( ) const                       { return aCallArguments.GetCount(); }
    const AIVariable &GetCallArgumentAt( uint32_t i ) const         { return aCallArguments[i]; }

    // Run state
    bool        IsRunning       ( ) const                           { return bRunning; }
    bool        Run             ( );                                // no commands yet: ends at once
    void        Stop            ( )                                 { bRunning = false; }

private:
    bool        Push            ( const AIVariable &v );

    Array<AIVariable, kMemHUD> aCallArguments;
    bool        bRunning        = false;
};

}} // namespace Corvane::EngineCore
