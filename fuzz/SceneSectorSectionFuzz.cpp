// The scene sectors section reader on hostile bytes: byte 0 is the scene file version, the rest is
// the section. Whatever tree is kept must answer every query without leaving the array or looping,
// and written at the current version and read back it must write the same bytes again.
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Plane.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace Corvane::EngineCore;

namespace {

void Query( SceneSectorManager &o )
{
    const uint32_t n = o.GetSectorsCount();
    for (uint32_t i = 0; i < n && i < 64; ++i)
    {
        const Box &b = o.GetSectorBoundingBox(i);
        if (o.FindSector(b.GetCenter()) > n && o.FindSector(b.GetCenter()) != 0xFFFFFFFFu) std::abort();
        if (o.RecursivelyFindBestSector(0, b) >= n) std::abort();
        for (uint32_t j = 0; j < n && j < 64; ++j)
        {
            o.AreSectorsOverlapping(i, j);
            o.AreSectorsMutuallyVisible(i, j);
        }
    }
    Frustum f;
    for (uint8_t i = 0; i < 6; ++i) f.SetPlane(i, Plane(Vector3(0.0f, 1.0f, 0.0f), 1e30f));
    o.MarkSectorsInFrustum(f);
    for (uint32_t i = 0; i < n && i < 64; ++i) o.IsSectorMarkedInFrustum(i);
}

void Write( const SceneSectorManager &o, File &f )
{
    f.OpenForSave("", true);
    o.Save(f);
    f.Goto(0);
}

bool Same( File &a, File &b )
{
    return a.GetLength() == b.GetLength()
        && (a.GetLength() == 0 || std::memcmp(a.GetStream().GetData(0), b.GetStream().GetData(0), a.GetLength()) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 20)) return 0;
    Log::Enable(false);
    File oIn;
    oIn.OpenForSave("", true);
    oIn.GetStream().AddData(uint32_t(iSize - 1), pData + 1);
    oIn.Goto(0);

    SceneSectorManager a, b, c;
    a.Load(oIn, pData[0]);
    if (oIn.GetOffset() > oIn.GetLength()) std::abort();
    Query(a);

    File aOut[3];
    Write(a, aOut[0]);
    b.Load(aOut[0], 42);
    Write(b, aOut[1]);
    c.Copy(&b);
    Write(c, aOut[2]);
    if (!Same(aOut[0], aOut[1]) || !Same(aOut[1], aOut[2])) std::abort();
    Query(c);
    for (File &f : aOut) f.Discard();
    oIn.Discard();
    return 0;
}
