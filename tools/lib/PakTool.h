#pragma once
// The commands of the vlmpak tool (create, list, extract), kept apart from its main so that tests
// run them with their own output streams.

#include <cstdio>
#include <string>
#include <vector>

namespace Corvane { namespace Tools {

class PakTool
{
public:
    // One file to pack: its entry name (the lexical path below the folder) and its path on disk.
    struct Source
    {
        std::string     sName;
        std::string     sPath;
    };

    static int          Run             ( int argc, char **argv, FILE *pOut, FILE *pErr );    // the exit status
    static const char  *Help            ( );

    // Files below a folder in name order. Links to files count under their own name; dangling
    // links, link loops, links to folders and special files are reported on pErr and skipped.
    static bool         CollectFolder   ( const std::string &sFolder, std::vector<Source> &aOut, FILE *pErr );
    // A name from a pack made safe for a terminal: controls, backslash and invalid UTF-8 as escapes.
    static std::string  EscapeName      ( const char *p, size_t n );
};

}} // namespace Corvane::Tools
