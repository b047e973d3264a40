// The object record reader (header and body, every version, nested groups) on hostile bytes, into
// a fresh object; what it kept is written and read back, and must write the same bytes again.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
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
    ObjectFactory *pFactory = Kernel::GetInstance()->GetObjectFactory();

    File oIn;
    oIn.OpenForSave("", true);
    if (iSize) oIn.GetStream().AddData(uint32_t(iSize), pData);
    oIn.Goto(0);
    Object *p = pFactory->CreateObject(Object::kTypeDummy, 0);
    if (p == nullptr) return 0;
    p->Load(oIn);

    File oFirst, oSecond;
    oFirst.OpenForSave("", true);
    p->Save(oFirst);
    oFirst.Goto(0);
    Object *q = pFactory->CreateObject(Object::kTypeDummy, 0);
    if (q)
    {
        q->Load(oFirst);
        oSecond.OpenForSave("", true);
        q->Save(oSecond);
        if (!SameBytes(oFirst, oSecond)) std::abort();              // a written record reads back whole
        q->Release();
    }
    p->Release();
    return 0;
}
