#pragma once
// The player's command line: split into at most 30 words, then applied to the start-up settings.
// The last word names the pack (or "-o", "--options", "--about"); every other option takes the word
// after it as its value.

#include "Player/PlayerSettings.h"

#include <cstdint>

namespace Corvane { namespace Player {

constexpr uint32_t kMaxArguments = 30;

// The program's arguments (argv[1] on) as one line that SplitCommandLine gives back word for word:
// the shell has already split the words, so an argument that is no option stays whole whatever "="
// or blanks it holds (it is quoted), an option written -x=VALUE still splits at its "=", and a word
// made of "=" alone stays the separator of "--config = VALUE".
String      BuildCommandLine        ( int argc, char **argv );
// Adds the words of the line to aTable (kMaxArguments slots) from index iCount on, and counts them.
void        SplitCommandLine        ( const char *pLine, uint32_t &iCount, String *aTable );
// Applies the words; "-?" or "--help" prints the usage text and ends the process with code 0. The
// first name that begins with "-" and is no option goes to sUnknownOption.
void        ParsePlayerCommandLine  ( uint32_t iCount, const String *aTable, PlayerSettings &oSettings );
String      BuildPlayerUsageText    ( );

}} // namespace Corvane::Player
