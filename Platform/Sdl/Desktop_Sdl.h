#pragma once
// Desktop services through SDL's video subsystem: the system clipboard and the screen-saver inhibit.
// Installed by VideoSubsystem while video is up.

#include "Platform/Desktop.h"

namespace Corvane { namespace EngineCore {

class Desktop_Sdl : public Desktop
{
public:
    bool        SetClipboardText        ( const String &s ) override;
    bool        GetClipboardText        ( String &sOut ) override;
    void        SetScreenSaverInhibited ( bool bInhibited ) override;
    bool        IsScreenSaverInhibited  ( ) const override;

    void        Forget                  ( )                         { bInhibited = false; } // video stopped

private:
    bool        bInhibited              = false;
};

}} // namespace Corvane::EngineCore
