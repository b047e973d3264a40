#include "Platform/VideoSubsystem.h"
#include "Platform/Desktop.h"
#include "Platform/Sdl/Desktop_Sdl.h"

#include <SDL.h>

#include <cstdlib>

namespace Corvane { namespace EngineCore {

uint32_t VideoSubsystem::iUserCount = 0;

namespace {
Desktop_Sdl *pDesktop = nullptr;                            // the desktop back-end while video is up

bool IsSet( const char *pValue ) { return pValue != nullptr && *pValue != 0; }

// With no display to reach (neither an X server nor a Wayland compositor named) and no driver chosen
// (SDL_VIDEODRIVER, or the hint set in the program), SDL is given its offscreen driver for this start:
// its own search would try a Wayland compositor first, and the Wayland library writes its failure on
// standard error. True when the hint was set here (it is taken back once video is up).
bool ChooseDriverWithoutDisplay( )
{
    if (IsSet(SDL_GetHint(SDL_HINT_VIDEODRIVER)) || IsSet(std::getenv("DISPLAY")) || IsSet(std::getenv("WAYLAND_DISPLAY"))) return false;
    return SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE) == SDL_TRUE;
}
}

bool VideoSubsystem::Acquire( )
{
    if (iUserCount != 0) { ++iUserCount; return true; }
    const bool bChosen = ChooseDriverWithoutDisplay();
    const bool bUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (bChosen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!bUp) return false;
    iUserCount = 1;
    // The window system's desktop takes over from the stand-in (not from a desktop installed by
    // someone else) with the inhibit state asked for so far: SDL itself inhibits the screen saver
    // whenever video starts, the engine decides here.
    static Desktop_Sdl oDesktop;
    if (!Desktop::IsInstalled())
    {
        const bool bInhibited = Desktop::GetInstance()->IsScreenSaverInhibited();
        pDesktop = &oDesktop;
        Desktop::Install(pDesktop);
        pDesktop->SetScreenSaverInhibited(bInhibited);
    }
    return true;
}

void VideoSubsystem::Release( )
{
    if (iUserCount == 0 || --iUserCount != 0) return;
    // Hand the desktop back to the stand-in before the window system goes, with the inhibit state.
    if (pDesktop != nullptr)
    {
        if (Desktop::GetInstance() == pDesktop)
        {
            Desktop::Install(nullptr);
            Desktop::GetInstance()->SetScreenSaverInhibited(pDesktop->IsScreenSaverInhibited());
        }
        pDesktop->Forget();
        pDesktop = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Free SDL's own tables when no other part of the program uses any SDL subsystem.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}} // namespace Corvane::EngineCore
