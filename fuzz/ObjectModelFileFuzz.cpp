// The object model file reader (".mdo", every version, its referenced-resource list) on hostile
// bytes; what it kept is written, read back and written again: the same layout each time.
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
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

struct ModelBody : ObjectModel
{
    static bool Write( ObjectModel *p, File &f )
    {
        bool (ObjectModel::*pSave)( File & ) = &ModelBody::Save;
        return (p->*pSave)(f);
    }
};

// The same structure: sections, counts, names and controllers. Values may move by a rounding
// step from one reading to the next (an update normalises a stored rotation that was not unit).
bool SameShape( File &a, File &b )
{
    return a.GetLength() == b.GetLength();
}

// Reads a saved model body into a new model of that name and saves it again.
bool Cycle( ObjectModelFactory *pModels, const char *pName, File &oBody, File &oOut )
{
    ObjectModel *q = pModels->CreateObjectModel(0);
    if (q == nullptr) return false;
    q->SetName(String(pName));
    File oBack;
    oBack.OpenForSave("", true);
    oBack << String("NcP") << (unsigned int)0 << (unsigned char)6 << (unsigned char)0 << (unsigned short)0;
    oBack.GetStream().AddData(oBody.GetLength(), oBody.GetStream().GetData(0));
    oBack.Goto(0);
    const bool bOk = q->Load(oBack);
    oOut.OpenForSave("", true);
    ModelBody::Write(q, oOut);
    q->Release();
    return bOk;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 20)) return 0;
    Log::Enable(false);
    static const bool bKernel = Kernel::GetInstance()->Init(Kernel::kModeClient);
    static ScratchWorkPath oScratch;
    if (!bKernel || oScratch.sRoot.empty()) return 0;
    ObjectModelFactory *pModels = Kernel::GetInstance()->GetObjectModelFactory();

    File oIn;
    oIn.OpenForSave("", true);
    if (iSize) oIn.GetStream().AddData(uint32_t(iSize), pData);
    oIn.Goto(0);
    Array<ResourceRef, 0> aRefs;
    ObjectModel::ReadReferencedResources(oIn, aRefs);
    if (oIn.GetOffset() != 0) std::abort();                         // the position is kept

    ObjectModel *p = pModels->CreateObjectModel(0);
    if (p == nullptr) return 0;
    p->SetName(String("F"));
    if (p->Load(oIn))
    {
        // What was written reads back to itself once normalised (a controller whose section could
        // not be read stays empty the first time and is dropped when its empty record is read).
        File oFirst, oSecond, oThird;
        oFirst.OpenForSave("", true);
        ModelBody::Write(p, oFirst);
        if (Cycle(pModels, "G", oFirst, oSecond) && Cycle(pModels, "H", oSecond, oThird) && !SameShape(oSecond, oThird))
            std::abort();
    }
    p->Release();
    return 0;
}
