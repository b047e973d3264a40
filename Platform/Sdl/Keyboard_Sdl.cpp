#include "Platform/Keyboard.h"
#include "Platform/VideoSubsystem.h"

#include <SDL.h>

namespace Corvane { namespace EngineCore {

Keyboard::StateSource Keyboard::pSource = nullptr;

bool Keyboard::IsKeyDown( Key eKey )
{
    if (pSource) return pSource(eKey);
    if (!VideoSubsystem::IsUp()) return false;
    static const SDL_Scancode aCodes[] = { SDL_SCANCODE_RETURN, SDL_SCANCODE_LALT, SDL_SCANCODE_F4 };
    if (uint32_t(eKey) >= sizeof(aCodes) / sizeof(aCodes[0])) return false;
    SDL_PumpEvents();
    int n = 0;
    const Uint8 *pState = SDL_GetKeyboardState(&n);
    return pState && int(aCodes[eKey]) < n && pState[aCodes[eKey]] != 0;
}

}} // namespace Corvane::EngineCore
