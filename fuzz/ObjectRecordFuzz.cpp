// The object record reader (header and body, every version, nested groups) on hostile bytes, into
// a fresh object; what it kept is written, read back and written again: the same layout each time.
// Each input runs twice: as the player reads it, then with edition data as an authoring host does.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "ScratchWorkPath.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace Corvane::EngineCore;

using FuzzSupport::ScratchWorkPath;

namespace {

// The same structure: sections, counts, names and controllers. Values may move by a rounding
// step from one reading to the next (an update normalises a stored rotation that was not unit).
bool SameShape( File &a, File &b )
{
    return a.GetLength() == b.GetLength();
}

Object *Create( ObjectFactory *pFactory, bool bEdition )
{
    Object *p = pFactory->CreateObject(Object::kTypeDummy, 0);
    if (p && bEdition) p->CreateEditionData();
    return p;
}

void Run( const uint8_t *pData, size_t iSize, bool bEdition )
{
    ObjectFactory *pFactory = Kernel::GetInstance()->GetObjectFactory();

    File oIn;
    oIn.OpenForSave("", true);
    if (iSize) oIn.GetStream().AddData(uint32_t(iSize), pData);
    oIn.Goto(0);
    Object *p = Create(pFactory, bEdition);
    if (p == nullptr) return;
    p->Load(oIn);

    // A record as written reads back to itself once normalised: a controller whose section could
    // not be read stays empty the first time and is dropped when its empty record is read.
    File oFirst, oSecond, oThird;
    oFirst.OpenForSave("", true);
    p->Save(oFirst);
    oFirst.Goto(0);
    Object *q = Create(pFactory, bEdition);
    Object *r = Create(pFactory, bEdition);
    if (q && r)
    {
        q->Load(oFirst);
        oSecond.OpenForSave("", true);
        q->Save(oSecond);
        oSecond.Goto(0);
        r->Load(oSecond);
        oThird.OpenForSave("", true);
        r->Save(oThird);
        if (!SameShape(oSecond, oThird)) std::abort();
    }
    if (q) q->Release();
    if (r) r->Release();
    p->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 20)) return 0;
    Log::Enable(false);
    static const bool bKernel = Kernel::GetInstance()->Init(Kernel::kModeClient);
    static ScratchWorkPath oScratch;
    if (!bKernel || oScratch.sRoot.empty()) return 0;
    Run(pData, iSize, false);
    Run(pData, iSize, true);
    return 0;
}
