// The animation controller's section of the object record on hostile bytes: byte 0 is the record
// version, the rest the section. The work folder holds one bank ("Hero", one empty clip) so that
// names can resolve. A controller that kept a bank runs a frame; what it kept is written and read
// back at the current version twice, and the last two writings must be equal.
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "ScratchWorkPath.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Corvane::EngineCore;

using FuzzSupport::ScratchWorkPath;

namespace {

// The folder and extension come from the resource factory, so the file lands where a lookup by
// type and name searches. No separator is added between folder and name, so the type's directory
// must end with its own.
void WriteResource( const std::string &sRoot, uint32_t iType, const char *pName, const std::string &sBytes )
{
    ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
    const std::string sFolder = sRoot + "/" + f->GetRootDirectory().GetSafeBuffer() + f->GetDirectory(iType).GetSafeBuffer();
    std::error_code e;
    std::filesystem::create_directories(sFolder, e);
    std::ofstream(sFolder + pName + "." + f->GetExtension(iType, 0).GetSafeBuffer(), std::ios::binary) << sBytes;
}

// Lowest byte first: 5 gives 05 00 00 00. The braces build the string from four chars, so zero
// bytes stay in it.
std::string U32( uint32_t v )       { return std::string{ char(v), char(v >> 8), char(v >> 16), char(v >> 24) }; }
// Length, then the characters without a terminator: "NcX" gives 03 00 00 00 4E 63 58.
std::string Str( const char *p )    { return U32(uint32_t(std::strlen(p))) + p; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 20)) return 0;
    Log::Enable(false);
    static const bool bKernel = Kernel::GetInstance()->Init(Kernel::kModeClient);
    static ScratchWorkPath oScratch;
    // Runs once per process, after the two statics above, which it reads. A failed setup stays
    // false, and every later input returns early.
    static const bool bFiles = [ ]( )
    {
        if (!bKernel || oScratch.sRoot.empty()) return false;
        WriteResource(oScratch.sRoot, Resource::kTypeAnimClip, "Walk", Str("NcX") + char(5) + U32(0));
        // The trailing name must match the clip file written just before, or the bank's reference
        // finds nothing.
        WriteResource(oScratch.sRoot, Resource::kTypeAnimBank, "Hero", Str("NcX") + char(2) + U32(1) + U32(0) + Str("Walk"));
        return true;
    }();
    if (!bFiles) return 0;
    ObjectFactory *pFactory = Kernel::GetInstance()->GetObjectFactory();

    File oIn;
    oIn.OpenForSave("", true);
    oIn.GetStream().AddData(uint32_t(iSize - 1), pData + 1);
    oIn.Goto(0);
    Object *aObjects[3] = { pFactory->CreateObject(Object::kTypeDummy, 0), pFactory->CreateObject(Object::kTypeDummy, 0), pFactory->CreateObject(Object::kTypeDummy, 0) };
    bool bReady = true;
    // Stops creating controllers at the first failure; the release loop below still runs and skips
    // null objects.
    for (Object *p : aObjects) bReady = bReady && p && p->CreateAnimController();
    if (bReady)
    {
        AnimController *c = aObjects[0]->GetAnimController();
        c->Load(oIn, pData[0]);
        // The reader may stop early, but must not move past the end of the section.
        if (oIn.GetOffset() > oIn.GetLength()) std::abort();
        if (c->GetAnimBank())
        {
            c->ChangeClip(0, 0);
            c->RunOneFrame(0.016f, nullptr, true);
            c->RunOneFrame(0.016f, aObjects[1], false);
        }
        File aOut[3];
        // A chain: object 0 is saved and loaded into 1, 1 into 2, and 2 is only saved. Writing 0
        // comes from a controller read at the input's version and perhaps run, so only writings 1
        // and 2 are compared.
        for (int i = 0; i < 3; ++i)
        {
            aOut[i].OpenForSave("", true);
            aObjects[i]->GetAnimController()->Save(aOut[i]);
            aOut[i].Goto(0);
            if (i < 2) aObjects[i + 1]->GetAnimController()->Load(aOut[i], Object::kFileVersion);
        }
        // Lengths are compared first, so memcmp stays inside both buffers; two empty writings
        // count as equal without touching their data.
        if (aOut[1].GetLength() != aOut[2].GetLength() ||
            (aOut[1].GetLength() && std::memcmp(aOut[1].GetStream().GetData(0), aOut[2].GetStream().GetData(0), aOut[1].GetLength()) != 0))
            std::abort();
        for (File &f : aOut) f.Discard();
    }
    for (Object *p : aObjects) if (p) p->Release();
    oIn.Discard();
    return 0;
}
