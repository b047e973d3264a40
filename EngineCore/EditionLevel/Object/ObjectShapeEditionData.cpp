#include "EngineCore/EditionLevel/Object/ObjectShapeEditionData.h"
#include "EngineCore/EditionLevel/EditionBlockReader.h"
#include "EngineCore/LowLevel/Core/File.h"

namespace Corvane { namespace EngineCore {

namespace {
constexpr uint8_t  kBlockVersion    = 3;
constexpr uint32_t kMaxLODs         = 255;                          // the block counts them in 8 bits
}

bool ObjectShapeEditionData::Copy( const ObjectShapeEditionData &o )
{
    if (&o == this) return true;
    aLODs.Copy(o.aLODs);
    iFlags                  = o.iFlags;
    iCustomLightmapWidth    = o.iCustomLightmapWidth;
    iCustomLightmapHeight   = o.iCustomLightmapHeight;
    return true;
}

void ObjectShapeEditionData::SetLODCount( uint32_t iCount )
{
    const uint32_t n = iCount % 256;
    if (n < aLODs.GetCount()) aLODs.RemoveAt(n, aLODs.GetCount() - n);
    if (n > aLODs.GetCount()) aLODs.Reserve(n - aLODs.GetCount());
    while (aLODs.GetCount() < n)
        if (aLODs.Add(LODInfo()) == Array<LODInfo, 0>::kInvalidIndex) break;
}

uint8_t ObjectShapeEditionData::GetLODScreenSizeAt( uint32_t i ) const
{
    i %= 256;
    return i < aLODs.GetCount() ? aLODs[i].iScreenSize : 0;
}

uint8_t ObjectShapeEditionData::GetLODFactorAt( uint32_t i ) const
{
    i %= 256;
    return i < aLODs.GetCount() ? aLODs[i].iFactor : 0;
}

void ObjectShapeEditionData::SetLODScreenSizeAt( uint32_t i, uint8_t v )
{
    i %= 256;
    if (i < aLODs.GetCount()) aLODs[i].iScreenSize = v;
}

void ObjectShapeEditionData::SetLODFactorAt( uint32_t i, uint8_t v )
{
    i %= 256;
    if (i < aLODs.GetCount()) aLODs[i].iFactor = v;
}

bool ObjectShapeEditionData::Load( File &f )
{
    uint8_t iVersion = 0;
    if (!EditionBlockReader::ReadU8(f, iVersion)) return false;
    if (iVersion <= 1) return true;
    uint8_t n = 0;
    if (!EditionBlockReader::ReadU8(f, n)) return false;
    for (uint32_t i = 0; i < n; ++i)
    {
        LODInfo o;
        if (!EditionBlockReader::ReadU8(f, o.iScreenSize) || !EditionBlockReader::ReadU8(f, o.iFactor)) return false;
        if (aLODs.GetCount() < kMaxLODs) aLODs.Add(o);
    }
    if (iVersion <= 2) return true;
    return EditionBlockReader::ReadU32(f, iFlags)
        && EditionBlockReader::ReadU16(f, iCustomLightmapWidth)
        && EditionBlockReader::ReadU16(f, iCustomLightmapHeight);
}

bool ObjectShapeEditionData::Save( File &f ) const
{
    f << (unsigned char)kBlockVersion << (unsigned char)aLODs.GetCount();
    for (const LODInfo &o : aLODs) f << (unsigned char)o.iScreenSize << (unsigned char)o.iFactor;
    f << (unsigned int)iFlags << (unsigned short)iCustomLightmapWidth << (unsigned short)iCustomLightmapHeight;
    return true;
}

}} // namespace Corvane::EngineCore
