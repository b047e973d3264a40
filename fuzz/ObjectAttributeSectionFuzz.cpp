// The attribute section readers (camera, shape, sensor, projector) on hostile bytes: byte 0 is the
// object record version, byte 1 chooses the reader, the rest is the section. What a reader kept is
// written, read back at the current version and written again: both writings must be equal.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "ScratchWorkPath.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace Corvane::EngineCore;

using FuzzSupport::ScratchWorkPath;

namespace {

constexpr uint32_t kKinds[] = { Object::kTypeCamera, Object::kTypeShape, Object::kTypeSensor, Object::kTypeProjector };

ObjectAttributes *AttributesOf( Object *p, uint32_t iType )
{
    for (uint32_t i = 0; i < 10; ++i)
        if ((1u << i) == iType) return p->GetAttributesAt(i);
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 2 || iSize > (1u << 20)) return 0;
    Log::Enable(false);
    static const bool bKernel = Kernel::GetInstance()->Init(Kernel::kModeClient);
    static ScratchWorkPath oScratch;
    if (!bKernel || oScratch.sRoot.empty()) return 0;
    ObjectFactory *pFactory = Kernel::GetInstance()->GetObjectFactory();
    const uint8_t iVersion = pData[0];
    const uint32_t iType = kKinds[pData[1] % (sizeof kKinds / sizeof kKinds[0])];

    File oIn;
    oIn.OpenForSave("", true);
    oIn.GetStream().AddData(uint32_t(iSize - 2), pData + 2);
    oIn.Goto(0);
    Object *p = pFactory->CreateObject(iType, 0);
    Object *q = pFactory->CreateObject(iType, 0);
    if (p && q)
    {
        ObjectAttributes *a = AttributesOf(p, iType), *b = AttributesOf(q, iType);
        a->Load(oIn, iVersion);
        if (oIn.GetOffset() > oIn.GetLength()) std::abort();
        Box oBox;
        a->ComputeBoundingBox(oBox);
        File oFirst, oSecond;
        oFirst.OpenForSave("", true);
        a->Save(oFirst);
        oFirst.Goto(0);
        b->Load(oFirst, 52);
        oSecond.OpenForSave("", true);
        b->Save(oSecond);
        if (oFirst.GetLength() != oSecond.GetLength() ||
            (oFirst.GetLength() && std::memcmp(oFirst.GetStream().GetData(0), oSecond.GetStream().GetData(0), oFirst.GetLength()) != 0))
            std::abort();
        oFirst.Discard();
        oSecond.Discard();
    }
    if (p) p->Release();
    if (q) q->Release();
    oIn.Discard();
    return 0;
}
