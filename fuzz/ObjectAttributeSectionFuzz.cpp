// The attribute section readers (camera, shape, sensor, projector, collider) on hostile bytes: byte 0 is the
// object record version, byte 1 chooses the reader (0xFF: the navigation controller's), the rest is the section. What a reader kept is
// written and read back at the current version twice: the last two writings must be equal.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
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

constexpr uint32_t kKinds[] = { Object::kTypeCamera, Object::kTypeShape, Object::kTypeSensor, Object::kTypeProjector, Object::kTypeCollider };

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
    if (pData[1] == 0xFF)
    {
        // The navigation controller skips its section whole: reading stays inside the bytes and its
        // own section reads back to the same writing
        File oIn;
        oIn.OpenForSave("", true);
        oIn.GetStream().AddData(uint32_t(iSize - 2), pData + 2);
        oIn.Goto(0);
        NAVController a, b;
        a.Load(oIn, iVersion);
        if (oIn.GetOffset() > oIn.GetLength()) std::abort();
        File aOut[2];
        aOut[0].OpenForSave("", true);
        a.Save(aOut[0]);
        aOut[0].Goto(0);
        if (!b.Load(aOut[0], 52) || aOut[0].GetOffset() != aOut[0].GetLength()) std::abort();
        aOut[1].OpenForSave("", true);
        b.Save(aOut[1]);
        if (aOut[0].GetLength() != aOut[1].GetLength() ||
            std::memcmp(aOut[0].GetStream().GetData(0), aOut[1].GetStream().GetData(0), aOut[0].GetLength()) != 0)
            std::abort();
        for (File &f : aOut) f.Discard();
        oIn.Discard();
        return 0;
    }
    const uint32_t iType = kKinds[pData[1] % (sizeof kKinds / sizeof kKinds[0])];

    File oIn;
    oIn.OpenForSave("", true);
    oIn.GetStream().AddData(uint32_t(iSize - 2), pData + 2);
    oIn.Goto(0);
    // A section as written settles after one more reading (a mesh instance trims what its mesh does
    // not use): the second and third writings must be equal.
    Object *aObjects[3] = { pFactory->CreateObject(iType, 0), pFactory->CreateObject(iType, 0), pFactory->CreateObject(iType, 0) };
    if (aObjects[0] && aObjects[1] && aObjects[2])
    {
        ObjectAttributes *a = AttributesOf(aObjects[0], iType);
        a->Load(oIn, iVersion);
        if (oIn.GetOffset() > oIn.GetLength()) std::abort();
        Box oBox;
        a->ComputeBoundingBox(oBox);
        File aOut[3];
        for (int i = 0; i < 3; ++i)
        {
            aOut[i].OpenForSave("", true);
            AttributesOf(aObjects[i], iType)->Save(aOut[i]);
            aOut[i].Goto(0);
            if (i < 2) AttributesOf(aObjects[i + 1], iType)->Load(aOut[i], 52);
        }
        if (aOut[1].GetLength() != aOut[2].GetLength() ||
            (aOut[1].GetLength() && std::memcmp(aOut[1].GetStream().GetData(0), aOut[2].GetStream().GetData(0), aOut[1].GetLength()) != 0))
            std::abort();
        for (File &f : aOut) f.Discard();
    }
    for (Object *p : aObjects) if (p) p->Release();
    oIn.Discard();
    return 0;
}
