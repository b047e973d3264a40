#pragma once
// The player window's context menu (full screen, mute, options, about) and the options tool it
// starts. One per client engine, created zeroed with the engine as its owner. The menu is a model
// of the platform layer's pop-up menus (shown only where a menu display is installed).

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>
#include <sys/types.h>

namespace Corvane { namespace EngineCore { class PopupMenu; } }

namespace Corvane { namespace ClientCore {

class ClientEngine;

class ClientContextMenu
{
public:
    enum Command : uint32_t { kCommandFullScreen = 101, kCommandMute = 102, kCommandOptions = 103, kCommandAbout = 104 };
    static constexpr uint32_t kCommandCount = 4;

    explicit    ClientContextMenu       ( ClientEngine *pOwner )    : pEngine(pOwner) { }
               ~ClientContextMenu       ( )                         { Release(); }
                ClientContextMenu       ( const ClientContextMenu & ) = delete;
    ClientContextMenu &operator=        ( const ClientContextMenu & ) = delete;

    void        Show                    ( void *pWindow );          // builds the menu and shows it at the cursor
    void        HandleCommand           ( uint32_t iCommand );      // 101 to 104; others do nothing
    void        Release                 ( );                        // destroys the menu and forgets it

    // The four labels in command order: the defaults, replaced by the "|"-terminated labels of the
    // HTML-decoded text as far as it holds them
    static void BuildLabels             ( const char *pText, EngineCore::String aOut[kCommandCount] );

    pid_t                   iOptionsToolProcess     = 0;            // the started options tool, or 0
    bool                    bOptionsToolRunning     = false;
    ClientEngine           *pEngine                 = nullptr;      // the owner
    EngineCore::PopupMenu  *pMenu                   = nullptr;      // the menu last built, or none
};

}} // namespace Corvane::ClientCore
