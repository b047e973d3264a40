// The overlay movie: one movie drawn over the whole game, from the game's packs or from a file, or
// played by the host through its callbacks.

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Movie/MOVPlayer.h"

namespace Corvane { namespace EngineCore {

// Asking for the name already recorded does not restart the movie. The result is the playing state
// at the end, not whether this call opened anything.
bool Game::PlayOverlayMovie( const String &sName )
{
    if (!(sName == sOverlayMovieName))
    {
        // The old movie goes first, so if opening fails nothing plays and no name is recorded, and
        // the same request can be tried again.
        StopOverlayMovie();
        MOVPlayer *pPlayer = Kernel::GetInstance()->GetMoviePlayer();
        if (MOVMovie *pMovie = pPlayer ? pPlayer->OpenMovie(sName) : nullptr)
        {
            pOverlayMovie = pMovie;
            pMovie->Play();
            sOverlayMovieName = sName;
        }
    }
    return IsOverlayMoviePlaying();
}

// A host callback takes precedence. The engine's own player opens the file only without one, and
// only if it does not report native overlay playback.
bool Game::PlayOverlayExternalMovie( const String &sName )
{
    if (!(sName == sOverlayMovieName))
    {
        StopOverlayMovie();
        MOVPlayer *pPlayer = Kernel::GetInstance()->GetMoviePlayer();
        if (oPlayOverlayExternalMovie.pFunction)
        {
            // On this path pOverlayMovie stays null: only the name records that the host accepted
            // the movie.
            if (oPlayOverlayExternalMovie.pFunction(this, sName, oPlayOverlayExternalMovie.pUserData)) sOverlayMovieName = sName;
        }
        else if (pPlayer && !pPlayer->GetCaps().bNativeOverlayPlayback)
        {
            if (MOVMovie *pMovie = pPlayer->OpenExternalMovie(sName))
            {
                pOverlayMovie = pMovie;
                pMovie->Play();
                sOverlayMovieName = sName;
            }
        }
    }
    return IsOverlayMoviePlaying();
}

void Game::StopOverlayMovie( )
{
    // Called on each stop, also before a new movie starts, so the host must accept it when it is
    // playing nothing.
    if (oStopOverlayExternalMovie.pFunction) oStopOverlayExternalMovie.pFunction(this, oStopOverlayExternalMovie.pUserData);
    if (pOverlayMovie)
    {
        pOverlayMovie->Stop();
        pOverlayMovie->Release();
        pOverlayMovie = nullptr;
    }
    // Clearing the name is what allows the same movie to be started again.
    sOverlayMovieName.Empty();
}

}} // namespace Corvane::EngineCore
