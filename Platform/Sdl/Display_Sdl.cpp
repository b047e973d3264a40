/*
 * Reads the primary display's modes and name from SDL. Each query opens a VideoSubsystem::Scope,
 * checks that video is up, and returns false with its output reset when SDL has no answer.
 */
#include "Platform/Display.h"
#include "Platform/VideoSubsystem.h"

#include <SDL.h>

namespace Corvane { namespace EngineCore {

namespace {

// The primary display is SDL's display 0.
constexpr int kPrimaryDisplay = 0;

uint16_t ClampSide( int v )
{
    return uint16_t(v < 0 ? 0 : (v > 65535 ? 65535 : v));
}

} // namespace

bool Display::EnumSettings( int32_t iNumber, Mode &oOut )
{
    oOut = Mode();
    VideoSubsystem::Scope oVideo;
    if (!oVideo.IsUp() || SDL_GetNumVideoDisplays() <= kPrimaryDisplay) return false;

    SDL_DisplayMode m;
    // kCurrentSettings asks for the desktop's mode; other numbers are SDL mode indices, valid from
    // 0 to the count minus one.
    if (iNumber == kCurrentSettings)
    {
        if (SDL_GetDesktopDisplayMode(kPrimaryDisplay, &m) != 0) return false;
    }
    else
    {
        if (iNumber < 0 || iNumber >= SDL_GetNumDisplayModes(kPrimaryDisplay)) return false;
        if (SDL_GetDisplayMode(kPrimaryDisplay, iNumber, &m) != 0) return false;
    }
    oOut.iWidth         = ClampSide(m.w);
    oOut.iHeight        = ClampSide(m.h);
    // Counts storage, not colour bits: a format with 24 colour bits in 4 bytes gives 32.
    oOut.iBitsPerPixel  = uint8_t(SDL_BYTESPERPIXEL(m.format) * 8);
    oOut.iFrequency     = ClampSide(m.refresh_rate);
    return true;
}

bool Display::GetPrimaryAdapter( String &sOut )
{
    sOut.Empty();
    VideoSubsystem::Scope oVideo;
    if (!oVideo.IsUp() || SDL_GetNumVideoDisplays() <= kPrimaryDisplay) return false;
    const char *pName = SDL_GetDisplayName(kPrimaryDisplay);
    if (pName == nullptr || *pName == 0) return false;
    sOut = pName;
    return true;
}

}} // namespace Corvane::EngineCore
