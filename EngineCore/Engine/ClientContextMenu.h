#pragma once
// The player window's context menu (full screen, mute, options, about) and the options tool it
// starts. One per client engine, created zeroed with the engine as its owner.

#include <cstdint>
#include <sys/types.h>

namespace Corvane { namespace ClientCore {

class ClientEngine;

class ClientContextMenu
{
public:
    enum Command : uint32_t { kCommandFullScreen = 101, kCommandMute = 102, kCommandOptions = 103, kCommandAbout = 104 };

    explicit    ClientContextMenu       ( ClientEngine *pOwner )    : pEngine(pOwner) { }
               ~ClientContextMenu       ( )                         { Release(); }
                ClientContextMenu       ( const ClientContextMenu & ) = delete;
    ClientContextMenu &operator=        ( const ClientContextMenu & ) = delete;

    void        Release                 ( )                         { pMenu = nullptr; }    // forgets the menu

    pid_t                   iOptionsToolProcess     = 0;            // the started options tool, or 0
    bool                    bOptionsToolRunning     = false;
    ClientEngine           *pEngine                 = nullptr;      // the owner
    void                   *pMenu                   = nullptr;      // the menu last built, or none
};

}} // namespace Corvane::ClientCore
