#pragma once
// Stand-in desktop services for a process without a window system: the clipboard is a text held by
// this process, and the screen-saver inhibit is only remembered.

#include "Platform/Desktop.h"

namespace Corvane { namespace EngineCore {

class Desktop_InProcess : public Desktop
{
public:
    bool        SetClipboardText        ( const String &s ) override    { sClipboard = s; return true; }
    bool        GetClipboardText        ( String &sOut ) override       { sOut = sClipboard; return !sOut.IsEmpty(); }
    void        SetScreenSaverInhibited ( bool b ) override             { bInhibited = b; }
    bool        IsScreenSaverInhibited  ( ) const override              { return bInhibited; }

private:
    String      sClipboard;
    bool        bInhibited      = false;
};

}} // namespace Corvane::EngineCore
