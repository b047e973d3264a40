#pragma once
// The desktop services of the platform: the clipboard's text and the screen-saver inhibit. A window
// back-end installs its own implementation; until one does, an in-process stand-in serves.

#include "EngineCore/LowLevel/Core/String.h"

namespace Corvane { namespace EngineCore {

class Desktop
{
public:
    virtual            ~Desktop                 ( )                 { }

    // Clipboard
    virtual bool        SetClipboardText        ( const String &s ) = 0;   // s is not empty
    virtual bool        GetClipboardText        ( String &sOut ) = 0;      // false when there is no text

    // Screen saver: the inhibit lasts at most as long as the process
    virtual void        SetScreenSaverInhibited ( bool bInhibited ) = 0;
    virtual bool        IsScreenSaverInhibited  ( ) const = 0;

    // The services in use (main thread)
    static Desktop     *GetInstance             ( );                // never null
    static void         Install                 ( Desktop *p );     // not owned; null restores the stand-in
    static bool         IsInstalled             ( )                 { return pInstalled != nullptr; } // false while the stand-in serves

private:
    static Desktop     *pInstalled;
};

}} // namespace Corvane::EngineCore
