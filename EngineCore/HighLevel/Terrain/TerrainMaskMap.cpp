/*
 * Stores a square grid of byte weights in which size 0 stands for full weight. The value count is
 * kept equal to size x size, and a failed allocation or read falls back to size 0. Load and Save
 * move one mask within a larger record, and Save also reduces a mask full of 255 to the empty
 * form.
 */
#include "EngineCore/HighLevel/Terrain/TerrainMaskMap.h"
#include "EngineCore/HighLevel/Terrain/TerrainMapSample.h"
#include "EngineCore/LowLevel/Core/File.h"

namespace Corvane { namespace EngineCore {

TerrainMaskMap &TerrainMaskMap::operator=( const TerrainMaskMap &o )
{
    if (&o == this) return *this;
    iSize = o.iSize;
    iSecond = o.iSecond;
    aValues = o.aValues;
    // Out of memory the copy comes out short: no mask then, never a size over missing values.
    if (aValues.GetCount() != uint32_t(iSize) * iSize)
    {
        aValues.RemoveAll();
        iSize = 0;
    }
    return *this;
}

bool TerrainMaskMap::Copy( const TerrainMaskMap &o )
{
    if (&o == this) return true;
    // After SetSize both grids have the same count, so one index serves both. Equal sizes reuse
    // the present storage; a failure leaves this mask empty. Unlike assignment, iSecond stays
    // untouched.
    if (!SetSize(o.iSize)) return false;
    for (uint32_t i = 0; i < aValues.GetCount(); ++i) aValues[i] = o.aValues[i];
    return true;
}

bool TerrainMaskMap::SetSize( uint8_t n )
{
    // The same size returns with the weights intact. A new size starts at zero weight, the
    // opposite of what an empty mask reads as.
    if (n == iSize) return true;
    aValues.RemoveAll();
    iSize = 0;
    const uint32_t iCount = uint32_t(n) * n;
    if (!aValues.Reserve(iCount) || aValues.AddEmpty(iCount, false) == Array<uint8_t, kMemTerrain>::kInvalidIndex)
    {
        aValues.RemoveAll();
        return false;
    }
    for (uint8_t &b : aValues) b = 0;
    iSize = n;
    return true;
}

uint8_t TerrainMaskMap::GetValue( uint8_t c, uint8_t r ) const
{
    return c < iSize && r < iSize ? aValues[uint32_t(r) * iSize + c] : uint8_t(255);
}

void TerrainMaskMap::SetValue( uint8_t c, uint8_t r, uint8_t v )
{
    if (c < iSize && r < iSize) aValues[uint32_t(r) * iSize + c] = v;
}

void TerrainMaskMap::Clear( uint8_t v )
{
    for (uint8_t &b : aValues) b = v;
}

float TerrainMaskMap::GetInterpolatedValue( float u, float v ) const
{
    if (iSize == 0) return 1.0f;
    const uint32_t iLast = iSize - 1u;
    const TerrainMapSample c(u, iSize, iLast), r(v, iSize, iLast);
    const uint8_t *p = aValues.GetData();
    // Dividing by 255 maps a full byte to 1.0. In a 2 x 2 mask whose rows both hold 0, 255, u =
    // 0.25 scales to 0.5 and blends to 127.5, which returns 0.5.
    return TerrainMapSample::Blend(c, r, float(p[r.i0 * iSize + c.i0]), float(p[r.i0 * iSize + c.i1]),
                                   float(p[r.i1 * iSize + c.i0]), float(p[r.i1 * iSize + c.i1])) / 255.0f;
}

}} // namespace Corvane::EngineCore

namespace Corvane { namespace EngineCore {

bool TerrainMaskMap::Load( File &f )
{
    uint8_t n = 0;
    f >> n;
    // The old mask goes before the checks, so a failure return leaves the map empty instead of
    // holding weights from before.
    SetSize(0);
    const uint32_t iBytes = uint32_t(n) * n;
    if (f.HasReadError() || iBytes > f.GetReadBytesLeft()) return false;
    if (n == 0) return true;
    if (!SetSize(n)) return false;
    f.ReadBuffer(aValues.GetData(), 1, iBytes);
    if (!f.HasReadError()) return true;
    SetSize(0);
    return false;
}

void TerrainMaskMap::Save( File &f )
{
    bool bFull = true;
    // One value below 255 ends the scan and keeps the whole mask. Reducing a full mask loses
    // nothing for readers, since size 0 gives the same weights: a 16 x 16 one then takes 1 byte in
    // the file instead of 257. An empty mask passes the scan too and stays empty.
    for (uint32_t i = 0; bFull && i < aValues.GetCount(); ++i) bFull = aValues[i] == 255;
    if (bFull) SetSize(0);
    f << iSize;
    if (iSize) f.WriteBuffer(aValues.GetData(), 1, aValues.GetCount());
}

}} // namespace Corvane::EngineCore
