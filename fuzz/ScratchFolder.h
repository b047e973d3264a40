#pragma once
// The scratch folder of a fuzz target that goes through files: made in the system's memory file
// system (/dev/shm) when it has one, else in /tmp. Each input writes and reads its files there, so
// that a run never waits for a disk (a save syncs its file); empty when no folder could be made.

#include <cstdlib>
#include <string>

namespace FuzzSupport {

inline std::string MakeScratchFolder( const char *pName )
{
    for (const char *pBase : { "/dev/shm", "/tmp" })
    {
        std::string s = std::string(pBase) + "/" + pName + "-XXXXXX";
        if (mkdtemp(s.data())) return s;
    }
    return std::string();
}

} // namespace FuzzSupport
