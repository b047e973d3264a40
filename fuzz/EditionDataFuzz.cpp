// The edition data file reader on hostile bytes (an in-memory file): never crashes, over-reads or
// keeps a partial table; what it kept is written, read back and written again to the same bytes.
#include "EngineCore/EditionLevel/EditionData.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace Corvane::EngineCore;

namespace {

struct FuzzEditionData : EditionData
{
    bool Read( File &f )
    {
        uint8_t iVersion = 0;
        if (!CheckHeader(f, iVersion)) return false;
        if (LoadEntries(f)) return true;
        if (HasEntries()) std::abort();                             // a failed load keeps nothing
        return false;
    }
    void Write( File &f ) const
    {
        f.OpenForSave("", true);
        f << String("NcX") << (unsigned char)1;
        SaveEntries(f);
        f.Goto(0);
    }
};

bool Same( File &a, File &b )
{
    return a.GetLength() == b.GetLength()
        && (a.GetLength() == 0 || std::memcmp(a.GetStream().GetData(), b.GetStream().GetData(), a.GetLength()) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 20)) return 0;
    Log::Enable(false);
    static const bool bKernel = Kernel::GetInstance()->Init(Kernel::kModeAuthoring);
    if (!bKernel) return 0;
    File f;
    f.OpenForSave("", true);
    if (iSize) f.GetStream().AddData(uint32_t(iSize), pData);
    f.Goto(0);
    FuzzEditionData d;
    if (!d.Read(f)) return 0;

    File oFirst, oSecond;
    d.Write(oFirst);
    FuzzEditionData e;
    if (!e.Read(oFirst) || e.GetEntryCount() != d.GetEntryCount()) std::abort();
    e.Write(oSecond);
    if (!Same(oFirst, oSecond)) std::abort();
    return 0;
}
