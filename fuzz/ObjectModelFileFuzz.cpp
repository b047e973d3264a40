// The object model file reader (".mdo", every version, its referenced-resource list) on hostile
// bytes; what it kept is written and read back, and must write the same bytes again.
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace Corvane::EngineCore;

namespace {

// An empty scratch work folder: model names met in the input look there and find nothing.
struct ScratchWorkPath
{
    std::string sRoot;
    ScratchWorkPath( )
    {
        char aTemplate[] = "/tmp/velmo-objfuzz-XXXXXX";
        if (mkdtemp(aTemplate)) sRoot = aTemplate;
        if (!sRoot.empty()) Kernel::GetInstance()->SetWorkPath(String(sRoot.c_str()));
    }
    ~ScratchWorkPath( )
    {
        std::error_code e;
        if (!sRoot.empty()) std::filesystem::remove_all(sRoot, e);
    }
};

struct ModelBody : ObjectModel
{
    static bool Write( ObjectModel *p, File &f )
    {
        bool (ObjectModel::*pSave)( File & ) = &ModelBody::Save;
        return (p->*pSave)(f);
    }
};

bool SameBytes( File &a, File &b )
{
    return a.GetLength() == b.GetLength()
        && (a.GetLength() == 0 || std::memcmp(a.GetStream().GetData(0), b.GetStream().GetData(0), a.GetLength()) == 0);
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
        File oFirst, oSecond;
        oFirst.OpenForSave("", true);
        ModelBody::Write(p, oFirst);
        ObjectModel *q = pModels->CreateObjectModel(0);
        if (q)
        {
            q->SetName(String("G"));
            File oBack;
            oBack.OpenForSave("", true);
            oBack << String("NcP") << (unsigned int)0 << (unsigned char)6 << (unsigned char)0 << (unsigned short)0;
            oBack.GetStream().AddData(oFirst.GetLength(), oFirst.GetStream().GetData(0));
            oBack.Goto(0);
            q->Load(oBack);
            oSecond.OpenForSave("", true);
            ModelBody::Write(q, oSecond);
            if (!SameBytes(oFirst, oSecond)) std::abort();          // a written model reads back whole
            q->Release();
        }
    }
    p->Release();
    return 0;
}
