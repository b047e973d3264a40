/*
 * Makes SDL's stock cursors and selects, shows or frees them. Each Cursor holds one VideoSubsystem
 * reference from CreateSystem to Destroy, so SDL's video outlives the native handle. Creation
 * needs video already running.
 */
#include "Platform/Cursor.h"
#include "Platform/VideoSubsystem.h"

#include <SDL.h>

#include <new>

namespace Corvane { namespace EngineCore {

Cursor *Cursor::CreateSystem( Shape eShape )
{
    if (!VideoSubsystem::IsUp()) return nullptr;
    static const SDL_SystemCursor aSystem[] = { SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_HAND,
                                                SDL_SYSTEM_CURSOR_IBEAM, SDL_SYSTEM_CURSOR_CROSSHAIR,
                                                SDL_SYSTEM_CURSOR_WAIT };
    if (uint32_t(eShape) >= sizeof(aSystem) / sizeof(aSystem[0])) return nullptr;
    if (!VideoSubsystem::Acquire()) return nullptr;
    SDL_Cursor *pNative = SDL_CreateSystemCursor(aSystem[eShape]);
    // Either a failed native cursor or a failed allocation leaves p null, so one branch undoes
    // both and gives the reference back.
    Cursor *p = pNative ? new (std::nothrow) Cursor : nullptr;
    if (p == nullptr)
    {
        if (pNative) SDL_FreeCursor(pNative);
        VideoSubsystem::Release();
        return nullptr;
    }
    p->pNative = pNative;
    p->eShape  = eShape;
    return p;
}

void Cursor::Destroy( )
{
    SDL_FreeCursor(static_cast<SDL_Cursor *>(pNative));
    delete this;
    // Released last, because SDL_FreeCursor needs video still running.
    VideoSubsystem::Release();
}

void Cursor::Select( )
{
    SDL_SetCursor(static_cast<SDL_Cursor *>(pNative));
}

bool Cursor::Show( bool bShow )
{
    if (!VideoSubsystem::IsUp()) return false;
    // SDL_ShowCursor returns 0 for hidden, 1 for shown and a negative value on error, so a
    // successful hide is true.
    return SDL_ShowCursor(bShow ? SDL_ENABLE : SDL_DISABLE) >= 0;
}

}} // namespace Corvane::EngineCore
