/*
 * Copies road layers and moves them to and from a file, including their curves, point by point,
 * and the chunks they refer to. Load checks each stored count against the bytes left before
 * looping over it, and fills the members directly, so a failed load can leave a partly read layer.
 * Save writes the same order without version gates. The texture slots are just released here, by
 * the destructor.
 */
#include "EngineCore/HighLevel/Terrain/TerrainRoadLayer.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

namespace Corvane { namespace EngineCore {

TerrainRoadLayer::TerrainRoadLayer( )
{
    oColor.SetR8G8B8A8(0xFFFFFFFF);
}

TerrainRoadLayer::~TerrainRoadLayer( )
{
    for (GFXTexture *&p : apTextures)
    {
        if (p) p->Release();
        p = nullptr;
    }
}

bool TerrainRoadLayer::Copy( const TerrainRoadLayer &o )
{
    if (&o == this) return true;
    iFlags = o.iFlags;
    aTextureNames[0] = o.aTextureNames[0];
    aTextureNames[1] = o.aTextureNames[1];
    oColor = o.oColor;
    fRoadParameter = o.fRoadParameter;
    fInnerWidth = o.fInnerWidth;
    fOuterWidth = o.fOuterWidth;
    sName = o.sName;
    aCurves.Copy(o.aCurves);
    // The count before appending is needed for the final test: with 4 chunks here and 3 in the
    // other layer, success means 7. Copying into a layer that already has chunks keeps them, and
    // repeated indexes are not merged.
    const uint32_t iChunks = aChunks.GetCount();
    aChunks.Append(o.aChunks);
    return aCurves.GetCount() == o.aCurves.GetCount() && aChunks.GetCount() == iChunks + o.aChunks.GetCount();
}


bool TerrainRoadLayer::Load( File &f, uint32_t nChunks, uint32_t &iDropped )
{
    if (!f.GetBoundedString(sName)) return false;
    f >> iType >> iFlags;
    if (!f.GetBoundedString(aTextureNames[0]) || !f.GetBoundedString(aTextureNames[1])) return false;
    uint16_t nCurves = 0;
    f >> fRoadParameter >> oColor >> fInnerWidth >> fOuterWidth >> nCurves;
    // A curve takes at least its type and point count
    if (f.HasReadError() || uint32_t(nCurves) * 3 > f.GetReadBytesLeft()) return false;
    aCurves.RemoveAll();
    for (uint32_t c = 0; c < nCurves; ++c)
    {
        uint8_t iCurveType = 0;
        uint16_t nPoints = 0;
        f >> iCurveType >> nPoints;
        // A point takes 12 bytes, three floats. The largest count, 65535, needs 786420 bytes, so
        // the 32-bit product cannot wrap.
        if (f.HasReadError() || uint32_t(nPoints) * 12 > f.GetReadBytesLeft()) return false;
        if (aCurves.AddEmpty(1, true) == Array<Curve3, kMemTerrain>::kInvalidIndex) return false;
        // The reference is taken after the append and used before the next one, since growing the
        // array may move its curves.
        Curve3 &o = aCurves.GetLast();
        o.SetType(iCurveType);
        for (uint32_t k = 0; k < nPoints; ++k)
        {
            Vector3 p;
            f >> p;
            if (!o.AddPoint(p)) return false;
        }
    }
    uint16_t nChunkRefs = 0;
    f >> nChunkRefs;
    if (f.HasReadError() || uint32_t(nChunkRefs) * 2 > f.GetReadBytesLeft()) return false;
    // Loading replaces the chunk list, where Copy appends to it.
    aChunks.RemoveAll();
    for (uint32_t k = 0; k < nChunkRefs; ++k)
    {
        uint16_t iChunk = 0;
        f >> iChunk;
        // The index has already been read, so skipping it keeps the stream aligned. With 10
        // chunks, 9 is kept and 10 is dropped and counted.
        if (iChunk >= nChunks) { ++iDropped; continue; }
        if (aChunks.Add(iChunk) == Array<uint32_t, kMemTerrain>::kInvalidIndex) return false;
    }
    // Catches a read error from the fixed-size reads in the loops above, which do not test for one
    // themselves.
    return !f.HasReadError();
}

void TerrainRoadLayer::Save( File &f ) const
{
    f << sName << iType << iFlags << aTextureNames[0] << aTextureNames[1] << fRoadParameter << oColor << fInnerWidth << fOuterWidth;
    f << uint16_t(aCurves.GetCount());
    for (const Curve3 &o : aCurves)
    {
        // The type byte and 16-bit point count form the 3-byte minimum that Load assumes per
        // curve; changing their widths means changing that check too.
        f << o.GetType() << uint16_t(o.GetPointCount());
        for (uint32_t k = 0; k < o.GetPointCount(); ++k) f << o.GetPointAt(k);
    }
    f << uint16_t(aChunks.GetCount());
    for (uint32_t iChunk : aChunks) f << uint16_t(iChunk);
}

}} // namespace Corvane::EngineCore
