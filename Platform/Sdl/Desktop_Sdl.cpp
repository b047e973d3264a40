/*
 * Passes clipboard text and the screen-saver setting to SDL; an empty clipboard reads as false.
 */
#include "Platform/Sdl/Desktop_Sdl.h"

#include <SDL.h>

namespace Corvane { namespace EngineCore {

bool Desktop_Sdl::SetClipboardText( const String &s )
{
    return SDL_SetClipboardText(s.GetSafeBuffer()) == 0;
}

bool Desktop_Sdl::GetClipboardText( String &sOut )
{
    sOut.Empty();
    if (!SDL_HasClipboardText()) return false;
    char *p = SDL_GetClipboardText();                       // "" on failure, never null in SDL 2
    if (p == nullptr) return false;
    sOut = p;
    // SDL allocates this text for the caller, who must hand it back through SDL_free.
    SDL_free(p);
    return !sOut.IsEmpty();
}

void Desktop_Sdl::SetScreenSaverInhibited( bool b )
{
    if (b) SDL_DisableScreenSaver(); else SDL_EnableScreenSaver();
    // Kept here because IsScreenSaverInhibited answers from this flag without asking SDL.
    bInhibited = b;
}

bool Desktop_Sdl::IsScreenSaverInhibited( ) const
{
    return bInhibited;
}

}} // namespace Corvane::EngineCore
