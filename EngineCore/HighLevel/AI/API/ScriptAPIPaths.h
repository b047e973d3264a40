#pragma once
// The checks of paths and URIs that scripts (and plug-ins) pass to the engine: outside input that
// must never reach a file or a host service outside the folders a function may touch.
//
// Local paths: "\" reads as "/"; a relative path joins the first root, an absolute one must lie
// under one of the roots; either way the part below the root must pass FileUtils::JoinConfined
// (no "..", NUL, control characters or drive prefixes). Roots by direction: listings the work
// folder, the user's home folder and the pack's folder; files read the work folder and the pack's
// folder; files written the work folder. Empty roots and a root of "/" alone are skipped.
//
// URIs: none holds a control byte or a space. http and https (scheme in any case) pass when they
// are printable ASCII, at most kMaxURLLength bytes, with something after "://"; a "file://" URI or
// a plain path passes by the local rule of its direction after its %XX escapes are decoded; every
// other scheme is refused.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class ScriptAPIPaths
{
public:
    enum Direction : uint8_t { kList = 0, kRead = 1, kWrite = 2 };
    static constexpr uint32_t kMaxURLLength = 2048;
    static constexpr uint32_t kMaxRoots     = 3;

    // The roots of a direction, from the Kernel's work folder, the user's home folder and the
    // current game's pack folder, each ending with "/"; returns how many
    static uint32_t     GetRoots            ( Direction e, String aRoots[kMaxRoots] );

    // A local path (all sPath's bytes, NULs included); bRootItself accepts a root folder alone
    // (listings). sOut: the confined path
    static bool         CheckLocalPath      ( const String &sPath, const String *aRoots, uint32_t iRoots, bool bRootItself, String &sOut );
    static bool         CheckLocalPath      ( const String &sPath, Direction e, String &sOut );

    static bool         CheckURI            ( const String &sURI, const String *aRoots, uint32_t iRoots );
    static bool         CheckURI            ( const String &sURI, Direction e );
    static bool         IsWebURI            ( const String &sURI );         // http or https, any case

    // A text for the host's URL opener: not empty, no control byte, NUL or space
    static bool         CheckOpenURL        ( const String &sURL );

private:
    static void         AddRoot             ( String &sRoot, String *aRoots, uint32_t &n );
};

}} // namespace Corvane::EngineCore
