#pragma once
// The shell's own reading of "VLMClient.cfg": only the window, full-screen and work-folder keys, with
// no trimming (a blank before "=" makes the key unknown here), and the look-up of the file.

#include "Player/PlayerSettings.h"

#include <cstdio>

namespace Corvane { namespace Player {

constexpr uint32_t kMaxConfigLineLength = 1023;                     // longer lines are cut

// Applies the keys of an open file; a carriage return before a line feed is dropped.
void        ReadPlayerConfig        ( FILE *pFile, PlayerSettings &oSettings );
bool        ReadPlayerConfigFile    ( const String &sPath, PlayerSettings &oSettings );    // false when it does not open
// The file in the current folder, else in the per-user player folder, and once more in the work
// folder that results. sCurrentFolder ends with "/".
void        LookUpPlayerConfig      ( PlayerSettings &oSettings, const String &sCurrentFolder = String("./") );

}} // namespace Corvane::Player
