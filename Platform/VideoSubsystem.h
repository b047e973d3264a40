#pragma once
// The window system's video services, shared by everything that needs them (the graphics device,
// the input device, the player's window). Each user takes one reference; the first starts the video
// subsystem, the last stops it. While it is up the desktop services (clipboard, screen saver) use
// the window system. With no display (neither DISPLAY nor WAYLAND_DISPLAY) and no driver chosen
// (SDL_VIDEODRIVER), it starts the window system's offscreen driver. Main thread only.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class VideoSubsystem
{
public:
    // References
    static bool         Acquire         ( );                // true when the video subsystem is up; take no reference otherwise
    static void         Release         ( );                // one successful Acquire each
    static bool         IsUp            ( )                 { return iUserCount != 0; }
    static uint32_t     GetUserCount    ( )                 { return iUserCount; }

    // One reference for a scope, when the subsystem can start
    class Scope
    {
    public:
                        Scope           ( ) : bUp(Acquire()) { }
                       ~Scope           ( )                 { if (bUp) Release(); }
                        Scope           ( const Scope & ) = delete;
        Scope          &operator=       ( const Scope & ) = delete;
        bool            IsUp            ( ) const           { return bUp; }
    private:
        bool            bUp;
    };

private:
    static uint32_t     iUserCount;
};

}} // namespace Corvane::EngineCore
