#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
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

// Run state

void HUDAction::SetPaused( bool b )
{
    if (b == bPaused) return;
    bPaused = b;
    if (bRunning && pTree) pTree->OnRunningActionPaused(b);
}

void HUDAction::PrepareCall( )
{
    oCode.SetReadCursorPosition(0);
    fStepTime = 0.0f;
    bWaiting = false;
    SetPaused(false);
}

bool HUDAction::RunCode( float fElapsedTime, bool &bFinished )
{
    for (;;)
    {
        if (oCode.GetReadCursorPosition() >= oCode.GetDataSize())
        {
            bFinished = true;
            fStepTime = 0.0f;
            oCode.SetReadCursorPosition(0);
            return true;
        }
        bFinished = false;
        const uint32_t iStart = oCode.GetReadCursorPosition();
        const uint8_t iCode = oCode.Read_uint8();
        // A byte that is no command code (the end mark among them) is skipped alone.
        if (iCode < 2 || iCode > 68) continue;
        if (!RunCommand(iCode, iStart, fElapsedTime)) return true;
    }
}

bool HUDAction::RunCommand( uint8_t, uint32_t, float )
{
    // No command is known yet: its code byte is skipped like any other.
    return true;
}

void HUDAction::Finish( )
{
    SetPaused(false);
    bool bFinished = false;
    do RunOneFrame(9999.0f, bFinished); while (!bFinished);
}

}} // namespace Corvane::EngineCore
