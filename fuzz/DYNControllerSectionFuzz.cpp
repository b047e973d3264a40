// The dynamics section reader on hostile bytes (the first byte is the record version), then a
// frame with steps in a physics world: nothing read may stop the process inside the physics
// engine. What was kept is written, read back and written again: the same bytes.
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "../tests/support/DYNWorldDriver.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace Corvane::EngineCore;

namespace {

bool SameBytes( File &a, File &b )
{
    return a.GetLength() == b.GetLength() && std::memcmp(a.GetStream().GetData(0), b.GetStream().GetData(0), a.GetLength()) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 16)) return 0;
    Log::Enable(false);
    static const bool bKernel = Kernel::GetInstance()->Init(Kernel::kModeClient);
    if (!bKernel) return 0;

    File oIn;
    oIn.OpenForSave("", true);
    if (iSize > 1) oIn.GetStream().AddData(uint32_t(iSize - 1), pData + 1);
    oIn.Goto(0);
    DYNWorldDriver oWorld;
    dGeomID pPlane = dCreatePlane(oWorld.pSpace, 0, 1, 0, 0);
    {
        DYNController c;
        c.Load(oIn, pData[0]);
        c.EnableDynamics(true);
        DYNController d;
        d.CreateSphereBody(0.5f);
        d.EnableDynamics(true);
        d.EnableCollisions(true);
        oWorld.Add(&c);
        oWorld.Add(&d);
        oWorld.RunOneFrame(oWorld.fStep * 2.5f);
        oWorld.RunOneFrame(oWorld.fStep);

        File oFirst, oSecond;
        oFirst.OpenForSave("", true);
        c.Save(oFirst);
        oFirst.Goto(0);
        DYNController e;
        if (!e.Load(oFirst, 52)) std::abort();
        oSecond.OpenForSave("", true);
        e.Save(oSecond);
        if (!SameBytes(oFirst, oSecond)) std::abort();
    }
    dGeomDestroy(pPlane);
    return 0;
}
