/*
 * Holds a grid of floats together with its width and height, and carries it through creation,
 * copying, resizing, sampling and file transfer. Resizing and copying fall back to 0 x 0 when
 * storage runs out, so the bounds tests in the accessors can rely on the sizes alone. Load gathers
 * the file's fields in locals and touches the members after its checks have passed, while Reload
 * empties the map first and then goes through Load. Save writes the fields in the order Load reads
 * them, so the two must change together.
 */
#include "EngineCore/HighLevel/Terrain/TerrainHeightMap.h"
#include "EngineCore/HighLevel/Terrain/TerrainMapSample.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

// ---------------------------------------------------------------------------------------------
// Lifetime

TerrainHeightMap::TerrainHeightMap( ) : Resource(kTypeHeightMap)
{
    iFlags = kFlagSavable;
}

TerrainHeightMap::TerrainHeightMap( const TerrainHeightMap &o ) : Resource(o)
{
    CopyFields(o);
}

bool TerrainHeightMap::Create( TerrainHeightMap **ppOut )
{
    TerrainHeightMap *p = Memory::New<TerrainHeightMap>();
    // Stored before the null test, so on failure the caller's pointer is set to null rather than
    // left with its old value.
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate height map.");
        return false;
    }
    return true;
}

void TerrainHeightMap::Release( )
{
    // The object deletes itself once DropReference reports true; nothing may touch a member after
    // that.
    if (!DropReference()) return;
    TerrainHeightMap *p = this;
    Memory::Delete(p);
}

TerrainHeightMap &TerrainHeightMap::operator=( const TerrainHeightMap &o )
{
    if (&o == this) return *this;
    Resource::operator=(o);
    CopyFields(o);
    return *this;
}

void TerrainHeightMap::CopyFields( const TerrainHeightMap &o )
{
    iWidth = o.iWidth;
    iHeight = o.iHeight;
    iUnitSize = o.iUnitSize;
    aReserved[0] = o.aReserved[0];
    aReserved[1] = o.aReserved[1];
    aValues = o.aValues;
    // Out of memory the copy comes out short: 0 x 0 then, never sizes over missing values.
    if (aValues.GetCount() != uint32_t(iWidth) * iHeight)
    {
        aValues.RemoveAll();
        iWidth = iHeight = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Size and values

bool TerrainHeightMap::SetSize( uint16_t w, uint16_t h )
{
    // An unchanged size keeps the heights already stored. Zeroing happens on a real change, so a
    // caller that wants a blank grid of the same size calls Clear.
    if (w == iWidth && h == iHeight) return true;
    aValues.RemoveAll();
    // Sizes drop to zero before the allocation and are set again at the very end, so the failure
    // return leaves a consistent 0 x 0 map.
    iWidth = iHeight = 0;
    // Widened before multiplying: 50000 x 50000 is 2500000000, too large for the int that two
    // 16-bit operands would be promoted to, while even 65535 x 65535 fits in 32 unsigned bits.
    const uint32_t iCount = uint32_t(w) * h;
    if (!aValues.Reserve(iCount) || aValues.AddEmpty(iCount, false) == Array<float, kMemTerrain>::kInvalidIndex)
    {
        aValues.RemoveAll();
        return false;
    }
    for (float &f : aValues) f = 0.0f;
    iWidth = w;
    iHeight = h;
    return true;
}

float TerrainHeightMap::GetValue( uint16_t x, uint16_t z ) const
{
    // Values lie row by row along x: in a map 4 wide, (1, 2) is at index 1 + 4 * 2 = 9. Both
    // coordinates are tested because an x past the width would otherwise land in the next row.
    return x < iWidth && z < iHeight ? aValues[x + uint32_t(iWidth) * z] : 0.0f;
}

void TerrainHeightMap::SetValue( uint16_t x, uint16_t z, float v )
{
    if (x < iWidth && z < iHeight) aValues[x + uint32_t(iWidth) * z] = v;
}

void TerrainHeightMap::Clear( float v )
{
    for (float &f : aValues) f = v;
}

float TerrainHeightMap::GetInterpolatedValue( float u, float v ) const
{
    // A map of 0 x n holds no value either: it answers as an empty one.
    if (iWidth == 0 || iHeight == 0) return 1.0f;
    // Fractions scale by the full size, not size - 1. With width 4, u = 0.625 gives 2.5, an even
    // blend of columns 2 and 3, and from u = 0.75 upwards column 3 is returned unblended. The zero
    // test above must come first, since 0 - 1u would wrap to a huge last index.
    const TerrainMapSample x(u, iWidth, iWidth - 1u), z(v, iHeight, iHeight - 1u);
    const float *p = aValues.GetData();
    const uint32_t w = iWidth;
    return TerrainMapSample::Blend(x, z, p[x.i0 + w * z.i0], p[x.i1 + w * z.i0], p[x.i0 + w * z.i1], p[x.i1 + w * z.i1]);
}

void TerrainHeightMap::FindValueRange( float &fMin, float &fMax ) const
{
    // The range starts inverted so that the first ordinary value replaces both ends. A NaN fails
    // both comparisons and leaves the range alone; a minimum above the maximum tells the caller
    // that no value counted.
    fMin = 3.4028235e38f;
    fMax = -3.4028235e38f;
    for (float f : aValues)
    {
        if (f < fMin) fMin = f;
        if (f > fMax) fMax = f;
    }
}

// ---------------------------------------------------------------------------------------------
// Files

bool TerrainHeightMap::Load( )
{
    File oFile;
    uint8_t iVersion = 0;
    if (!OpenForLoadAndCheckHeader(oFile, iVersion, kFileVersion)) return false;
    // A later layout is not read as this one (the header check has said so).
    if (iVersion != kFileVersion)
    {
        oFile.Close();
        return false;
    }
    unsigned short w = 0, h = 0, iUnit = 0;
    unsigned char r0 = 0, r1 = 0;
    unsigned int iCount = 0;
    oFile >> w >> h >> iUnit >> r0 >> r1 >> iCount;
    // The count must describe the grid and every value must be there before anything changes.
    const uint32_t iCurrent = aValues.GetCount();
    // The byte size is computed in 64 bits: 32768 x 32768 values take 4294967296 bytes, which
    // would wrap to 0 in 32 bits and pass the test against the bytes left.
    const bool bBad = oFile.HasReadError() || iCount != uint32_t(w) * h || uint64_t(iCount) * 4 > oFile.GetReadBytesLeft();
    // Reserve is asked for the elements beyond those already held: 50 when 100 are stored and 150
    // are needed. The comparison keeps the unsigned subtraction from wrapping when the new grid is
    // smaller. A bad file skips the reservation altogether.
    if (bBad || !aValues.Reserve(iCount > iCurrent ? iCount - iCurrent : 0))
    {
        oFile.Close();
        // The corruption warning is for bad content; a failed reservation returns false without
        // it.
        if (bBad) Log::WarningF(3, "Trying to load corrupted resource file '%s'", sName.GetSafeBuffer());
        return false;
    }
    // From here every read is inside the file and the storage is there: the map takes the file's content.
    aValues.RemoveAll(false, true);
    for (uint32_t i = 0; i < iCount; ++i)
    {
        float f = 0.0f;
        oFile >> f;
        aValues.Add(f);
    }
    oFile.Close();
    iWidth = w;
    iHeight = h;
    iUnitSize = iUnit;
    aReserved[0] = r0;
    aReserved[1] = r1;
    return true;
}

bool TerrainHeightMap::Reload( )
{
    // Emptying first means a failed reload leaves no heights, whereas a failed Load by itself
    // keeps the old ones. The unit size and reserved bytes stay as they were until Load succeeds.
    aValues.RemoveAll();
    iWidth = iHeight = 0;
    return Load();
}

bool TerrainHeightMap::Save( )
{
    File oFile;
    if (!OpenForSaveAndSaveHeader(oFile, kFileVersion)) return false;
    // The casts pin the stored widths to the types Load extracts: three 16-bit values, two bytes
    // and a 32-bit count, 12 bytes ahead of the heights.
    oFile << (unsigned short)iWidth << (unsigned short)iHeight << (unsigned short)iUnitSize;
    oFile << (unsigned char)aReserved[0] << (unsigned char)aReserved[1] << (unsigned int)aValues.GetCount();
    for (float f : aValues) oFile << f;
    oFile.Close();
    return true;
}

}} // namespace Corvane::EngineCore
