#pragma once
// The checks of paths and URIs that scripts (and plug-ins) pass to the engine: outside input that
// must never reach a file or a host service outside the folders a function may touch.
//
// Local paths and "file://" URIs (scheme in any case, escapes decoded; a plain path is taken as
// it is) pass the one confinement of local names (FileConfinement), which reports a refusal;
// listings may name a root folder itself. URIs: none holds a control byte or a space. http and https (scheme in any case) pass
// when they are printable ASCII, at most kMaxURLLength bytes, with something after "://"; every
// other scheme is refused.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class ScriptAPIPaths
{
public:
    enum Direction : uint8_t { kList = 0, kRead = 1, kWrite = 2 };
    static constexpr uint32_t kMaxURLLength = 2048;

    // A local path (all sPath's bytes, NULs included). sOut: the confined path, links resolved
    static bool         CheckLocalPath      ( const String &sPath, Direction e, String &sOut );
    static bool         CheckURI            ( const String &sURI, Direction e );
    static bool         IsScreenedOut       ( const String &sURI );         // refused before any local check: nothing logged
    // A URI to read that a host opens later: sOut is a web URI as it is, and for a local name
    // "file://" and the path its check resolved (taken as it is, no escapes), once that opened as a
    // file. The host opens that path with FileConfinement::OpenResolved.
    static bool         CheckHostedURI      ( const String &sURI, String &sOut );
    static bool         IsWebURI            ( const String &sURI );         // http or https, any case

    // A text for the host's URL opener: not empty, no control byte, NUL or space
    static bool         CheckOpenURL        ( const String &sURL );
};

}} // namespace Corvane::EngineCore
