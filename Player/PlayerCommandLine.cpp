/*
 * Turns the player's arguments into PlayerSettings in two steps. SplitProgramArguments, for an
 * argv, or SplitCommandLine, for a single line of text, first fills a flat table of words in which
 * an option's name and value are separate entries. ParsePlayerCommandLine then walks that table in
 * pairs and treats a last unpaired word as the pack to open or a panel switch. Both splitters
 * append at iCount, which the caller sets beforehand, and stop at kMaxArguments, so the table
 * needs room for that many.
 */
#include "Player/PlayerCommandLine.h"
#include "EngineCore/Engine/ClientConfigFile.h"
#include "EngineCore/LowLevel/Core/SystemInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Corvane { namespace Player {

namespace {

const char kProgramName[]   = "VLMEngine";
const char kStartupPack[]   = "VLMStartup.zvk";

// BuildPlayerUsageText fills the four %s in order: program, startup pack, program, program. Adding
// or moving one means changing that call too, and a literal percent sign has to be written %%.
const char kUsageFormat[] =
    "\n"
    "Velmo Standalone Engine 1.9.0.0\n"
    "\n"
    "Usage : %s [OPTIONS] [ZVKfile]\n"
    "\n\n"
    "-c=PATH/URL, --server=PATH/URL\n"
    "  set the path or the url to retrieve the start environnement xml.\n"
    "\n"
    "-w=NUM, --width=NUM\n"
    "  set the width of window engine\n"
    "\n"
    "-h=NUM, --height=NUM\n"
    "  set the height of window engine\n"
    "\n"
    "-f=0-1, --fullscreen=0-1\n"
    "  set 0 to force windowed mode at start\n"
    "  set 1 to force fullscreen mode at start (default)\n"
    "\n"
    "-F=0-1, --forcefailsafe=0-1\n"
    "  set 0 to start the application normally (default)\n"
    "  set 1 to force failsafe mode at start\n"
    "\n"
    "-a=0-3, --appaalevel=0-3\n"
    "  set antialias level\n"
    "  \t- set 0 to use user settings for antialias (default)\n"
    "  \t- set 1 for antialias to None\n"
    "  \t- set 2 for antialias to 2x\n"
    "  \t- set 3 for antialias to 4x\n"
    "\n"
    "-s=0-1, --appshadowlevel=0-1\n"
    "  set the use of shadows\n"
    "  \t- set 0 to use user settings for shadows (default)\n"
    "  \t- set 1 not to use shadows\n"
    "\n"
    "-p=0-1, --apppostrelevel=0-1\n"
    "  set the use of post render effects\n"
    "  \t- set 0 to use user settings for post render effects (default)\n"
    "  \t- set 1 not to use post render effects\n"
    "\n"
    "-r=0-1, --appreflectlevel=0-1\n"
    "  set the use of reflections\n"
    "  \t- set 0 to use user settings for reflections (default)\n"
    "  \t- set 1 not to use reflections\n"
    "\n"
    "-fw=NUM, --fullwidth=NUM\n"
    "  set the width of the fullscreen mode\n"
    "\n"
    "-fh=NUM, --fullheight=NUM\n"
    "  set the height of the fullscreen mode\n"
    "\n"
    "-wd=PATH\n"
    "  set the work folder (configuration, log VLMClient.log, download cache, saved data)\n"
    "\n"
    "-uwd=NAME\n"
    "  set the work folder to NAME inside the user's data folder\n"
    "\n"
    "-o, --options\n"
    "  open the options panel (VLMOptions.zvk) instead of a game; last word only\n"
    "\n"
    "--about\n"
    "  open the about panel instead of a game; last word only\n"
    "\n"
    "-?, --help\n"
    "  print this text and exit\n"
    "\n"
    "Other names of the options above:\n"
    "  --config=PATH/URL             same as -c=PATH/URL\n"
    "  --failsafe=0-1                same as -F=0-1\n"
    "  --antialias=0-3               same as -a=0-3\n"
    "  --shadows=0-1                 same as -s=0-1\n"
    "  --post-render-effects=0-1     same as -p=0-1\n"
    "  --reflections=0-1             same as -r=0-1\n"
    "\n"
    "Note: if ZVKfile is not specified, Velmo Engine will launch the first .zvk file found different from %s .\n"
    "\n"
    "Example: %s -w=800 -h=600 -f=0 Demo-1.0.zvk\n"
    "\n"
    "Example: %s --server=Demo-2.0-start.xml --width=800 --height=600 --fullscreen=0 Demo-2.0.zvk\n";

// The match is exact and minds case, which keeps -f (full screen) and -F (fail-safe) apart.
bool Is( const String &s, const char *pName )
{
    return std::strcmp(s.GetSafeBuffer(), pName) == 0;
}

int32_t Decimal( const String &s )
{
    return ClientCore::ClientConfigFile::ParseInteger(s.GetSafeBuffer());
}

// A name that looks like an option but is none: the first one is kept for the shell to report (its
// value is skipped all the same). A pack name that begins with "-" is written "./-name".
void NoteUnknownOption( const String &sName, PlayerSettings &o )
{
    if (sName.GetLength() != 0 && sName.GetAt(0) == '-' && o.sUnknownOption.IsEmpty()) o.sUnknownOption = sName;
}

} // namespace

String BuildPlayerUsageText( )
{
    String s;
    s.Format(kUsageFormat, kProgramName, kStartupPack, kProgramName, kProgramName);
    return s;
}

void SplitProgramArguments( int argc, const char *const *argv, uint32_t &iCount, String *aTable )
{
    if (argv == nullptr || aTable == nullptr) return;
    auto Store = [&]( const char *p, size_t n )
    {
        // Tested here as well as in the loop, because one argument can store two words and the
        // first may take the last place.
        if (iCount >= kMaxArguments) return;
        String &s = aTable[iCount++];
        s.Empty();
        s.AddData(uint32_t(n), p);
    };
    for (int i = 1; i < argc && iCount < kMaxArguments; ++i)
    {
        const char *p = argv[i] ? argv[i] : "";
        // "=" signs in front separate this word from the one before; alone they are no word
        if (*p == '=')
        {
            p += std::strspn(p, "=");
            if (*p != 0) Store(p, std::strlen(p));
            continue;
        }
        // An option's name ends at its first "="; the run of "=" there separates, as on a line
        const char *pEquals = *p == '-' ? std::strchr(p, '=') : nullptr;
        if (pEquals == nullptr)
        {
            Store(p, std::strlen(p));
            continue;
        }
        // "-w=800" becomes "-w" and "800", and "-c==a=b" becomes "-c" and "a=b". "-c=" stores an
        // empty value, so names and values stay in step for the parser. A word without a leading
        // "-", such as "a=b", stays whole.
        Store(p, size_t(pEquals - p));
        const char *pValue = pEquals + std::strspn(pEquals, "=");
        Store(pValue, std::strlen(pValue));
    }
}

// Words are separated by blanks, and by "=" while "=" separates: after a separator that is followed
// by "=" (as in "--config =value"), "=" stops separating until the next separator, so such a value
// keeps its own "=" signs. A double quote opens a word that runs to the next quote; an unclosed quote
// takes the rest of the line as one word, and a quote inside an unquoted word is a plain character.
void SplitCommandLine( const char *pLine, uint32_t &iCount, String *aTable )
{
    if (pLine == nullptr || aTable == nullptr) return;
    while (*pLine == ' ') ++pLine;

    // pStart is the current word's first character, its opening quote included, or null between
    // words. bStoredAny is separate from iCount because the table may already hold words from
    // before the call.
    const char *p = pLine, *pStart = nullptr;
    bool bInQuote = false, bEqualSeparates = true, bStoredAny = false;
    auto Store = [&]( const char *pBegin, const char *pEnd, bool bQuoted )
    {
        // An unquoted empty word (two separators in a row) is no argument; "" is one.
        if (iCount >= kMaxArguments || (pEnd == pBegin && !bQuoted)) return;
        String &s = aTable[iCount++];
        s.Empty();
        s.AddData(uint32_t(pEnd - pBegin), pBegin);
        bStoredAny = true;
    };

    while (*p != 0 && iCount < kMaxArguments)
    {
        const char c = *p;
        // A quote opens a word only at its very start: pStart is null at the line's beginning or
        // right after a closing quote, and equals p after separators.
        if (c == '"' && (pStart == nullptr || pStart == p || bInQuote))
        {
            if (bInQuote) { Store(pStart + 1, p, true); pStart = nullptr; }
            else if (pStart == nullptr) pStart = p;
            bInQuote = !bInQuote;
            ++p;
            continue;
        }
        // In "--config =a=b" the blank ends "--config"; the "=" after it turns separation off, so
        // the run " =" is skipped and "a=b" stays one word. In "-w=800 -h=600" each "=" still
        // splits.
        if (!bInQuote && pStart != nullptr && (c == ' ' || (c == '=' && bEqualSeparates)))
        {
            Store(pStart, p, false);
            pStart = nullptr;
            bEqualSeparates = p[1] != '=';
        }
        const char *pBefore = p;
        if (c == ' ' || (c == '=' && !bEqualSeparates))
        {
            while (*p == ' ' || (*p == '=' && !bEqualSeparates)) ++p;
        }
        else ++p;
        if (pStart == nullptr)
        {
            // The first word begins with the line's first character; a character right after a
            // closing quote begins the next word instead of being lost.
            const bool bSeparator = c == ' ' || c == '=';
            // The first word starts at p - 1 because exactly one character has been passed:
            // leading blanks are gone and "=" still separates. After a separator the word starts
            // at p, past what was skipped. In "a"b it is the b itself, held in pBefore.
            pStart = !bStoredAny ? p - 1 : bSeparator ? p : pBefore;
        }
    }
    if (pStart != nullptr && iCount < kMaxArguments)
    {
        const char *pEnd = pStart + std::strlen(pStart);
        // An unclosed quote before my pack gives the one word my pack; a lone quote that ends the
        // line gives none. A line ending in separators leaves pStart at its end, an empty word
        // that Store drops.
        if (bInQuote) { if (pEnd > pStart + 1) Store(pStart + 1, pEnd, true); }
        else Store(pStart, pEnd, false);
    }
}

void ParsePlayerCommandLine( uint32_t iCount, const String *aTable, PlayerSettings &o )
{
    if (aTable == nullptr) return;
    if (iCount > kMaxArguments) iCount = kMaxArguments;
    for (uint32_t i = 0; i < iCount; )
    {
        const String &sName = aTable[i];
        // Looked for only where a name may stand: as the value of another option, as in "-c
        // --help", it is plain text. The process ends here, with no return to the caller.
        if (Is(sName, "-?") || Is(sName, "--help"))
        {
            const String sUsage = BuildPlayerUsageText();
            std::fputs(sUsage.GetSafeBuffer(), stdout);
            std::fflush(stdout);
            std::exit(0);
        }
        // A last word without a partner cannot be a pair, and aTable[i + 1] would lie past the
        // words given. With "-w 800 Demo.zvk" the pair takes entries 0 and 1 and entry 2 is the
        // pack. "-o Demo.zvk" is a pair instead: -o is noted as unknown and Demo.zvk is skipped.
        if (i + 1 == iCount)
        {
            if (Is(sName, "-o") || Is(sName, "--options"))  o.iMode = PlayerSettings::kModeOptions;
            else if (Is(sName, "--about"))                  o.iMode = PlayerSettings::kModeAbout;
            else                                            { o.sPackName = sName; NoteUnknownOption(sName, o); }
            ++i;
            continue;
        }
        const String &v = aTable[i + 1];
        // A repeated option overwrites the earlier value, and settings not named keep what the
        // caller put in o.
        if (Is(sName, "-w") || Is(sName, "--width"))                                        o.iWindowWidth = Decimal(v);
        else if (Is(sName, "-h") || Is(sName, "--height"))                                  o.iWindowHeight = Decimal(v);
        else if (Is(sName, "-fw") || Is(sName, "--fullwidth"))                              o.iFullscreenWidth = Decimal(v);
        else if (Is(sName, "-fh") || Is(sName, "--fullheight"))                             o.iFullscreenHeight = Decimal(v);
        else if (Is(sName, "-f") || Is(sName, "--fullscreen"))                              o.bFullscreen = Decimal(v) > 0;
        else if (Is(sName, "-F") || Is(sName, "--failsafe") || Is(sName, "--forcefailsafe"))   o.iFailSafeLevel = Decimal(v);
        else if (Is(sName, "-a") || Is(sName, "--antialias") || Is(sName, "--appaalevel"))     o.iAALevel = Decimal(v);
        else if (Is(sName, "-s") || Is(sName, "--shadows") || Is(sName, "--appshadowlevel"))   o.iShadowLevel = Decimal(v);
        else if (Is(sName, "-p") || Is(sName, "--post-render-effects") || Is(sName, "--apppostrelevel")) o.iPostRELevel = Decimal(v);
        else if (Is(sName, "-r") || Is(sName, "--reflections") || Is(sName, "--appreflectlevel")) o.iReflectLevel = Decimal(v);
        else if (Is(sName, "-wd"))                                                          o.sWorkFolder = v;
        else if (Is(sName, "-uwd"))                                                         o.sWorkFolder = ClientCore::GetUserLocalDataBase() + v;
        else if (Is(sName, "-c") || Is(sName, "--config") || Is(sName, "--server"))
        {
            o.sConfigReference = v;
            // Set even for an empty value, which SplitProgramArguments stores for "-c=", so that
            // case still differs from no -c at all.
            o.bHasConfigReference = true;
        }
        else NoteUnknownOption(sName, o);
        i += 2;
    }
}

}} // namespace Corvane::Player
