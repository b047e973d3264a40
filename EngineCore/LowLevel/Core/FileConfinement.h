#pragma once
// The one check of the local names that scripts and plug-ins give the engine (paths and "file://"
// addresses), and the file operations done on what passes it. Every script function and native
// callback that reads, writes, removes or lists a local file by a name from outside goes through
// here.
//
// Roots: the cache folder and the Kernel's work folder take absolute names and "file://"
// addresses (escapes decoded) as well as names relative to the work folder; the pack's folder is
// readable only by names relative to it that hold no ".." and no component starting with ".".
// Writes reach the work and cache folders; a cache file of a script's own naming the cache folder
// alone. Links are resolved before the check, and a name for a file must not find a folder (nor
// one for a folder a file). Every open walks the checked path from the root folder with each
// component opened without following links: a link swapped in after the check fails the open. A
// refusal logs one warning with the name as given (pShown: the caller's own name, when it built
// sName from it).

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>
#include <string>

namespace Corvane { namespace EngineCore {

class Buffer;

class FileConfinement
{
public:
    enum Access : uint8_t
    {
        kRead       = 0,                                            // a file to read
        kList       = 1,                                            // a folder to list (a root itself too)
        kWrite      = 2,                                            // a file to write: work and cache folders
        kCacheFile  = 3,                                            // a file the cache keeps: the cache folder only
    };
    enum Result : uint8_t { kDone = 0, kMissing = 1, kRefused = 2 };    // kMissing: allowed, but not there or not readable
    static constexpr uint32_t kMaxNameLength = 4095;

    // Roots besides the Kernel's work folder, set by their owners; empty for none
    static void         SetCacheFolder      ( const String &sFolder );
    static void         SetPackFolder       ( const String &sFolder );
    static const String &GetCacheFolder     ( );
    static const String &GetPackFolder      ( );

    // The check alone: sResolved is the absolute path, links resolved. False when refused (logged
    // unless bReport is false: a second look at a name already reported)
    static bool         Resolve             ( const String &sName, Access e, String &sResolved, bool bReport = true );
    static bool         IsFileAddress       ( const String &sName );    // "file://" in any case
    static String       ToAddress           ( const String &sPath );    // "file://" and the path, its '%' escaped

    // Operations on the file checked
    static Result       ReadFile            ( const String &sName, Buffer &oData, const String *pShown = nullptr );
    static Result       GetFileSize         ( const String &sName, uint64_t &iSize, const String *pShown = nullptr );
    static Result       WriteFile           ( const String &sName, Access e, const Buffer &oData );   // missing folders made
    static Result       RemoveFile          ( const String &sName, Access e );
    static Result       ListFolder          ( const String &sName, const String &sPattern, bool bFolders, Array<String, 0> &aNames );
    static Result       GetFreeSpace        ( const String &sName, uint64_t &iBytes );
    static int          OpenFile            ( const String &sName, Result &eResult, const String *pShown = nullptr );   // a descriptor to read, -1 unless kDone

    // A name whose file is opened later by another part (a host): checked, and opened and closed
    // again, so that a folder or a link swapped in since the check is refused now. sResolved is
    // what that part opens, with the operations below.
    static Result       CheckFile           ( const String &sName, String &sResolved );
    // A path Resolve gave earlier, opened as it is: no second check (the roots may have changed
    // since), every component opened without following links, so that a link swapped in since the
    // check fails the open. Anything but an absolute path is refused.
    static int          OpenResolved        ( const String &sResolved, const String &sShown, Result &eResult );
    static Result       ReadResolved        ( const String &sResolved, const String &sShown, Buffer &oData );

    // Test seam: called with each resolved path after its check passed, before anything is opened
    typedef void      (*CheckedHook)        ( const char *pResolved, void *pUser );
    static void         SetCheckedHook      ( CheckedHook p, void *pUser );

private:
    static bool         Check               ( const String &sName, const String &sShown, Access e, String &sResolved, bool bReport );
    static Result       ReadOpened          ( int iFile, Buffer &oData );   // the whole file; closed
    static int          OpenFolderOf        ( const String &sName, Access e, bool bCreate, std::string &sLeaf, Result &eResult );
};

}} // namespace Corvane::EngineCore
