#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/LowLevel/Core/String.h"

namespace Corvane { namespace EngineCore {

bool HUDAction::Push( const AIVariable &v )
{
    if (aCallArguments.GetCount() >= kMaxCallArguments) return false;
    return aCallArguments.Add(v) != Array<AIVariable, kMemHUD>::kInvalidIndex;
}

bool HUDAction::PushCallArgumentBoolean( bool b )
{
    AIVariable v;
    v.Set(b);
    return Push(v);
}

bool HUDAction::PushCallArgumentNumber( float f )
{
    AIVariable v;
    v.Set(f);
    return Push(v);
}

bool HUDAction::PushCallArgumentString( const String &s )
{
    AIVariable v;
    v.SetStringValue(s);
    return Push(v);
}

bool HUDAction::Run( )
{
    // Without commands an action ends in the frame it starts.
    bRunning = false;
    ClearCallArguments();
    return true;
}

}} // namespace Corvane::EngineCore
