#pragma once
// The start-up settings of the player shell: what the configuration file and the command line ask
// for, and the pack choice that follows from them.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace Player {

using EngineCore::String;

struct PlayerSettings
{
    enum Mode : int32_t { kModeGame = 0, kModeOptions = 1, kModeAbout = 2 };

    // Window and display
    int32_t     iWindowWidth            = 0;
    int32_t     iWindowHeight           = 0;
    int32_t     iFullscreenWidth        = 0;
    int32_t     iFullscreenHeight       = 0;
    bool        bFullscreen             = true;

    // Levels handed to the client (0: the user's settings)
    int32_t     iFailSafeLevel          = 0;
    int32_t     iAALevel                = 0;
    int32_t     iShadowLevel            = 0;
    int32_t     iPostRELevel            = 0;
    int32_t     iReflectLevel           = 0;

    // What to run and where
    int32_t     iMode                   = kModeGame;
    bool        bHasConfigReference     = false;                    // "-c" given
    String      sConfigReference;
    String      sPackName;                                          // empty: none
    String      sWorkFolder             = String("./");
    String      sRootFolder;
    String      sStartupPackAddress;
    String      sDataPackAddress;
    String      sConfigAddress;
    String      sUnknownOption;                                     // the first option name not known; empty: none
};

}} // namespace Corvane::Player
