#pragma once
// The client's reader and writer of "VLMClient.cfg": a table of at most 64 key=value entries, read
// whole from the file. Keys and values are trimmed of blanks, tabs and line ends; keys compare
// exactly and the first entry with a key answers every look-up.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>
#include <cstdio>

namespace Corvane { namespace ClientCore {

using EngineCore::String;

class ClientConfigFile
{
public:
    static constexpr uint32_t kMaxEntries       = 64;
    static constexpr uint32_t kMaxLineLength    = 1023;             // longer lines are cut

    // Lifetime: reads the file at once (an empty path names the default file)
    explicit    ClientConfigFile    ( const String &sPath );

    // Reading and writing the file
    uint32_t    Read                ( );                            // the entry count; a file that cannot be read leaves no entry
    uint32_t    ReadStream          ( FILE *pFile );                // the same from an open stream
    uint32_t    Write               ( );                            // the entry count; 0 when the path is empty or the save failed
    const String &GetPath           ( ) const                       { return sPath; }
    static String GetDefaultPath    ( );                            // the Kernel's work path + "VLMClient.cfg"; empty without one

    // Look-ups (false leaves the output untouched)
    bool        GetString           ( const char *pKey, String &sOut ) const;
    bool        GetInteger          ( const char *pKey, int32_t &iOut ) const;   // the C atoi rule, clamped to 32 bits
    uint32_t    GetCount            ( ) const                       { return iCount; }
    String      GetKeyAt            ( uint32_t i ) const            { return aEntries[i].sKey; }     // i below the count
    String      GetValueAt          ( uint32_t i ) const            { return aEntries[i].sValue; }

    // Edits: the first entry with the key, else a new one (false when the table is full)
    bool        SetString           ( const char *pKey, const String &sValue );
    bool        SetInteger          ( const char *pKey, int32_t iValue );

    static int32_t ParseInteger     ( const char *p );              // leading blanks, sign, decimal digits

private:
    struct Entry
    {
        String  sKey;
        String  sValue;
    };

    int         Find                ( const char *pKey ) const;     // index of the first entry, -1 when none
    void        AddLine             ( const char *pLine, uint32_t n );

    String      sPath;
    uint32_t    iCount              = 0;
    Entry       aEntries[kMaxEntries];
};

}} // namespace Corvane::ClientCore
