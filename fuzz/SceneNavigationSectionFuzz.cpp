// The navigation section of the scene file (versions 1 to 6; older ones remesh) on hostile bytes:
// what loads has only links inside the mesh and lookup entries naming its nodes, and what it saves
// reads back to the same bytes.
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Corvane::EngineCore;

namespace {

std::string Saved( const SceneNavigationManager &m )
{
    File f;
    f.OpenForSave("", true);
    m.Save(f);
    return std::string(reinterpret_cast<const char *>(f.GetStream().GetData()), f.GetLength());
}

bool Load( SceneNavigationManager &m, const void *p, size_t n )
{
    File f;
    f.OpenForSave("", true);
    if (n) f.GetStream().AddData(uint32_t(n), p);
    f.Goto(0);
    return m.Load(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 16)) return 0;
    Log::Enable(false);
    static const bool bKernel = Kernel::GetInstance()->Init(Kernel::kModeClient);
    if (!bKernel) return 0;
    SceneNavigationManager m;
    if (!Load(m, pData, iSize)) return 0;
    const uint32_t n = m.GetNodeCount();
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t d = 0; d < 8; ++d)
        {
            const uint32_t k = m.GetNodes()[i].aNeighbours[d];
            if (k != SceneNavigationManager::kNoNode && k >= n) std::abort();
        }
    for (const SceneNavigationManager::NodeLookupInfo &l : m.GetLookupTable())
        if (uint64_t(l.iFirst) + l.iCount > n) std::abort();
    const std::string s = Saved(m);
    SceneNavigationManager b;
    if (!Load(b, s.data(), s.size()) || Saved(b) != s) std::abort();
    return 0;
}
