#pragma once
// A HUD timer: measures time while it runs and ticks whenever the measured time reaches its tick
// time; its tree then calls the timer's on-tick action. Made, stepped and destroyed by its tree.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class HUDAction;
class HUDTree;

class HUDTimer
{
public:
    enum Flag : uint32_t { kFlagRunning = 1u << 0, kFlagPaused = 1u << 1 };

    // Run state
    void        Start           ( );                                // a fresh period, unless resuming from a pause
    void        Pause           ( )                                 { iFlags = (iFlags & ~kFlagRunning) | kFlagPaused; }
    void        Stop            ( )                                 { iFlags &= ~(kFlagRunning | kFlagPaused); }
    bool        RunOneFrame     ( float fElapsedTime );             // true when the timer ticks in this step
    bool        IsRunning       ( ) const                           { return (iFlags & kFlagRunning) != 0; }
    bool        IsPaused        ( ) const                           { return (iFlags & kFlagPaused) != 0; }
    uint32_t    GetFlags        ( ) const                           { return iFlags; }
    float       GetElapsedTime  ( ) const                           { return fElapsed; }

    // Settings
    void        SetTickTime     ( float f )                         { fTickTime = f; }
    float       GetTickTime     ( ) const                           { return fTickTime; }
    void        SetOnTickAction ( HUDAction *p )                    { pOnTickAction = p; }
    HUDAction  *GetOnTickAction ( ) const                           { return pOnTickAction; }   // not owned; may name a destroyed action
    void        SetTree         ( HUDTree *p )                      { pTree = p; }
    HUDTree    *GetTree         ( ) const                           { return pTree; }

private:
    float       fElapsed        = 0.0f;                             // seconds since the last tick or start
    uint32_t    iFlags          = 0;
    float       fTickTime       = 1.0f;
    HUDAction  *pOnTickAction   = nullptr;                          // not owned
    HUDTree    *pTree           = nullptr;                          // the owner
};

}} // namespace Corvane::EngineCore
