#pragma once
// The player's command line: split into at most 30 words, then applied to the start-up settings.
// The last word names the pack (or "-o", "--options", "--about"); every other option takes the word
// after it as its value.

#include "Player/PlayerSettings.h"

#include <cstdint>

namespace Corvane { namespace Player {

constexpr uint32_t kMaxArguments = 30;

// Adds the program's arguments (argv[1] on), which the shell has split already, to aTable
// (kMaxArguments slots) from index iCount on, each as the word it is, and counts them. Only "="
// separates as the line's splitter has it: an option written -x=VALUE gives "-x" and VALUE whole
// (blanks, quotes and "=" included), and leading "=" signs ("--config = VALUE", "--config =VALUE")
// are no part of a word.
void        SplitProgramArguments   ( int argc, const char *const *argv, uint32_t &iCount, String *aTable );
// The same for a command line given whole: adds its words to aTable from index iCount on.
void        SplitCommandLine        ( const char *pLine, uint32_t &iCount, String *aTable );
// Applies the words; "-?" or "--help" prints the usage text and ends the process with code 0. The
// first name that begins with "-" and is no option goes to sUnknownOption.
void        ParsePlayerCommandLine  ( uint32_t iCount, const String *aTable, PlayerSettings &oSettings );
String      BuildPlayerUsageText    ( );

}} // namespace Corvane::Player
