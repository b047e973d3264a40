#pragma once
// The shell's choice of the pack to run: the named pack or the first one beside the program, the
// start-up pack beside it, its configuration document, the options pack when no game is to run,
// and the window title.

#include "Player/PlayerSettings.h"

namespace Corvane { namespace Player {

// The name (without folder) of the first "*.zvk" file of the folder other than the start-up and
// options packs, in name order; empty when there is none. sFolder ends with "/" or is empty.
String      FindFirstPackFile       ( const String &sFolder );
// Root folder, pack name and the three addresses. False when the options pack is needed and none
// is found: the process then ends with code 1, and pMissing (when given) says what was looked for
// and where. Relative names are tried in sCurrentFolder ("" or a folder ending with "/").
bool        ChoosePlayerPack        ( PlayerSettings &oSettings, const String &sProgramFolder, const String &sCurrentFolder = String(),
                                      String *pMissing = nullptr );
// Why the chosen game pack cannot be played (one line for the user: the file or address and the
// reason); empty when it can, and for an http or https address, which the client waits for.
String      CheckPlayerPack         ( const PlayerSettings &oSettings );
String      BuildPlayerWindowTitle  ( const String &sDataPackAddress );
String      GetProgramFolder        ( );                            // the running program's folder, ending with "/"
bool        FileOpens               ( const String &sPath );        // a file (not a folder) that can be read

}} // namespace Corvane::Player
