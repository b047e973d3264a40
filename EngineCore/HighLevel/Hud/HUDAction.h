#pragma once
// A named sequence of HUD commands that the host, scripts and components start: its code, the
// arguments of its next call and its run state. Made by its tree, which steps it once per frame
// while it runs; the commands themselves come with the rest of the HUD.

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class HUDTree;
class String;

class HUDAction
{
public:
    static constexpr uint32_t kMaxCallArguments = 8;
    static constexpr uint8_t  kEndMark          = 255;

                HUDAction       ( )                                 { }
               ~HUDAction       ( )                                 { ClearCallArguments(); }
                HUDAction       ( const HUDAction & )               = delete;
    HUDAction  &operator=       ( const HUDAction & )               = delete;

    // Owner
    void        SetTree         ( HUDTree *p )                      { pTree = p; }
    HUDTree    *GetTree         ( ) const                           { return pTree; }

    // Arguments of the next call
    void        ClearCallArguments( )                               { aCallArguments.RemoveAll(); }
    bool        PushCallArgumentBoolean( bool b );
    bool        PushCallArgumentNumber( float f );
    bool        PushCallArgumentString( const String &s );
    uint32_t    GetCallArgumentCount( ) const                       { return aCallArguments.GetCount(); }
    const AIVariable &GetCallArgumentAt( uint32_t i ) const         { return aCallArguments[i]; }

    // Code
    uint32_t    GetCodeSize     ( ) const                           { return oCode.GetDataSize(); }
    void        CommandWrite_EndMark( )                             { oCode.Write_uint8(kEndMark); }

    // Run state
    bool        IsRunning       ( ) const                           { return bRunning; }    // in its tree's running list
    bool        IsPaused        ( ) const                           { return bPaused; }
    void        SetPaused       ( bool b );                         // the tree counts its paused running actions
    void        PrepareCall     ( );                                // from the start of the code, not waiting, not paused
    bool        RunOneFrame     ( float fElapsedTime, bool &bFinished ) // always true
    {
        // Empty code ends at once; a paused action stays where it is. Checked here: the tree steps
        // every running action each frame, paused ones included.
        if (oCode.GetDataSize() == 0) { bFinished = true; return true; }
        if (bPaused) { bFinished = false; return true; }
        return RunCode(fElapsedTime, bFinished);
    }
    void        Finish          ( );                                // runs the rest of the code at once

private:
    friend class HUDTree;

    bool        Push            ( const AIVariable &v );
    bool        RunCode         ( float fElapsedTime, bool &bFinished ); // from the read cursor to the end or a yield
    bool        RunCommand      ( uint8_t iCode, uint32_t iStart, float fElapsedTime ); // false: the command yields

    // What every frame step reads comes first, in one cache line
    CommandBuffer oCode;                                            // its read cursor is the position in the code
    uint64_t    iSteppedWalk    = 0;                                // the tree's walk that last stepped it
    bool        bPaused         = false;                            // changed through SetPaused only
    bool        bRunning        = false;                            // kept by the tree
    bool        bWaiting        = false;                            // a call waits for the action it called
    float       fStepTime       = 0.0f;                             // seconds spent in the current timed command
    HUDTree    *pTree           = nullptr;                          // the owner
    Array<AIVariable, kMemHUD> aCallArguments;
};

}} // namespace Corvane::EngineCore
