// The terrain block of the scene file: chunks with their relief, the geometry modifier, material,
// vegetation and road layer sections, the chunk tree and the flags, with the gates of every older
// version. Outside input: each count is checked against the bytes left in its section before
// anything is reserved. A section that is missing or cut short, a count that does not fit or a
// record that cannot be read whole fails the load with its warning and leaves the terrain empty;
// references to chunks that do not exist are dropped, and a broken tree is built from the chunks.
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"

namespace Corvane { namespace EngineCore {

namespace {

constexpr uint8_t  kFileVersion         = 39;
constexpr int      kLogCategory         = 3;
constexpr uint8_t  kDefaultChunkSize    = 32;
constexpr uint8_t  kMaxChunkSize        = 253;                      // node meshes index 16 bits
constexpr uint32_t kMinChunkRecordBytes = 4 + 12 + 24 + 7 + 4 + 4 + 4;  // light map name not counted

void WarnDropped( const char *pWhat, uint32_t n )
{
    if (n) Log::WarningF(kLogCategory, "Terrain file: %u %s name no chunk and were dropped", n, pWhat);
}

bool SectionMissing( const char *pWhat )
{
    Log::WarningF(kLogCategory, "Terrain file: the %s section is missing or cut short", pWhat);
    return false;
}

} // namespace

void Terrain::RemoveAllContent( )
{
    RemoveAllChunks();
    RemoveAllMaterialLayers();
    RemoveAllVegetationLayers();
    RemoveAllRoadLayers();
    RemoveAllGeometryModifiers();
    aModifierSection.RemoveAll();
    oChunkTree.DestroyNodes();
}

bool Terrain::Load( File &f )
{
    RemoveAllContent();
    if (!LoadContent(f))
    {
        RemoveAllContent();
        return false;
    }
    Log::MessageF(kLogCategory, "Terrain loaded (%d chunks, %d nodes, %d levels)",
                  int(aChunks.GetCount()), int(oChunkTree.GetNodeCount()), int(oChunkTree.GetLevelCount()));
    return true;
}

bool Terrain::LoadContent( File &f )
{
    // Reads stay inside the terrain's section: the scene's next section follows it
    if (f.GetReadBytesLeft() < 1)
    {
        Log::Warning(kLogCategory, "Terrain file: the version is missing");
        return false;
    }
    uint8_t v = 0;
    f >> v;
    if (!LoadChunks(f, v)) return false;

    // Geometry modifiers: kept as bytes (reading them would load the height maps they name)
    if (!f.TryBeginReadSection())
    {
        Log::Warning(kLogCategory, "Terrain file: the geometry modifier section is missing or cut short");
        return false;
    }
    const uint32_t nModifierBytes = f.GetReadBytesLeft();
    if (nModifierBytes && aModifierSection.AddEmpty(nModifierBytes, false) != Array<uint8_t, kMemTerrain>::kInvalidIndex)
        f.ReadBuffer(aModifierSection.GetData(), 1, nModifierBytes);
    f.EndReadSection();
    if (!LoadMaterialLayers(f, v) || !LoadVegetationLayers(f, v)) return false;
    CheckVegetationKeys();
    if (v > 31 && !LoadRoadLayers(f)) return false;
    ComputeBoundingBox();

    if (v < 12) oChunkTree.Build(this);
    else if (f.TryBeginReadSection())
    {
        // A broken tree is dropped (with its warning) and built from the chunks
        if (!oChunkTree.Load(f, v, this)) oChunkTree.Build(this);
        f.EndReadSection();
    }
    else
    {
        Log::Warning(kLogCategory, "Terrain file: the chunk tree section is missing or cut short");
        return false;
    }
    if (v > 16)
    {
        if (f.GetReadBytesLeft() < 4)
        {
            Log::Warning(kLogCategory, "Terrain file: the flags are cut short");
            return false;
        }
        f >> iFlags;
    }
    if (v < 22) iFlags |= kFlagDynamicLightingReceiver;
    if (v < 39) SetFlag(kFlagPerPixelDynamicLighting, Has(kFlagDynamicLightingReceiver));
    return true;
}

bool Terrain::LoadChunks( File &f, uint8_t v )
{
    if (!f.TryBeginReadSection())
    {
        Log::Warning(kLogCategory, "Terrain file: the chunk section is missing or cut short");
        return false;
    }
    uint16_t nChunks = 0;
    if (v > 10) f >> oBoundingBox.min >> oBoundingBox.max;
    f >> nChunks;
    if (v > 10) f >> iChunkCountInX >> iChunkCountInZ;
    if (v > 30) f >> iChunkSize;
    if (v > 33) f >> iChunkAlbedoMapSize;
    if (v > 37) f >> iChunkNormalMapSize >> iChunkLightMapSize;
    if (iChunkSize == 0 || iChunkSize > kMaxChunkSize)
    {
        Log::WarningF(kLogCategory, "Terrain file: chunk size %u is not usable, 32 is taken", unsigned(iChunkSize));
        iChunkSize = kDefaultChunkSize;
    }
    const uint32_t iMinBytes = kMinChunkRecordBytes + (v > 17 ? 4 : 0);
    bool bOk = true;
    if (f.HasReadError() || uint64_t(nChunks) * iMinBytes > f.GetReadBytesLeft())
    {
        Log::WarningF(kLogCategory, "Terrain file: %u chunks do not fit in the chunk section", unsigned(nChunks));
        nChunks = 0;
        bOk = false;
    }
    aChunks.Reserve(nChunks);
    for (uint32_t k = 0; k < nChunks; ++k)
    {
        uint32_t i = 0;
        if (!AddChunk(i))
        {
            Log::WarningF(kLogCategory, "Terrain file: chunk %u cannot be added", k);
            bOk = false;
            break;
        }
        if (!aChunks[i].Load(f, v))
        {
            Log::WarningF(kLogCategory, "Terrain file: chunk %u is corrupted", k);
            bOk = false;
            break;
        }
    }
    if (v < 11) ComputeBoundingBox();
    f.ClearReadError();
    f.EndReadSection();
    return bOk;
}

bool Terrain::LoadMaterialLayers( File &f, uint8_t v )
{
    if (!f.TryBeginReadSection()) return SectionMissing("material layer");
    bool bOk = true;
    if (v > 25) f >> oMaterialEmissive;
    if (v > 3) f >> oMaterialAmbient >> oMaterialDiffuse >> oMaterialSpecular;
    uint16_t n = 0;
    f >> n;
    // A record takes at least 28 bytes (type, flags, two names, UV offset and scale, chunk count)
    if (f.HasReadError() || uint32_t(n) * 28 > f.GetReadBytesLeft())
    {
        Log::WarningF(kLogCategory, "Terrain file: %u material layers do not fit in their section", unsigned(n));
        n = 0;
        bOk = false;
    }
    for (uint32_t k = 0; k < n; ++k)
    {
        uint32_t i = 0, iDropped = 0;
        if (!AppendRecord(aMaterialLayers, i) || !aMaterialLayers[i].Load(f, v, aChunks.GetCount(), iDropped))
        {
            Log::WarningF(kLogCategory, "Terrain file: material layer %u is corrupted", k);
            bOk = false;
            break;
        }
        WarnDropped("material layer chunks", iDropped);
        for (uint32_t iChunk : aMaterialLayers[i].aAffectedChunks)
            if (!aChunks[iChunk].oMaterialInfos.Contains(i)) aChunks[iChunk].oMaterialInfos.AddEmpty(i);
    }
    f.ClearReadError();
    f.EndReadSection();
    return bOk;
}

bool Terrain::LoadVegetationLayers( File &f, uint8_t v )
{
    if (!f.TryBeginReadSection()) return SectionMissing("vegetation layer");
    bool bOk = true;
    uint16_t n = 0;
    f >> n;
    // A record takes at least 28 bytes (type, flags, colour, size, three floats, chunk count)
    if (f.HasReadError() || uint32_t(n) * 28 > f.GetReadBytesLeft())
    {
        Log::WarningF(kLogCategory, "Terrain file: %u vegetation layers do not fit in their section", unsigned(n));
        n = 0;
        bOk = false;
    }
    for (uint32_t k = 0; k < n; ++k)
    {
        uint32_t i = 0, iDropped = 0;
        if (!AppendRecord(aVegetationLayers, i) || !aVegetationLayers[i].Load(f, v, aChunks.GetCount(), iDropped))
        {
            Log::WarningF(kLogCategory, "Terrain file: vegetation layer %u is corrupted", k);
            bOk = false;
            break;
        }
        WarnDropped("vegetation layer chunks", iDropped);
        for (uint32_t iChunk : aVegetationLayers[i].aAffectedChunks)
            if (!aChunks[iChunk].oVegetationInfos.Contains(i)) aChunks[iChunk].oVegetationInfos.AddEmpty(i);
    }
    f.ClearReadError();
    f.EndReadSection();
    return bOk;
}

void Terrain::CheckVegetationKeys( )
{
    for (uint32_t c = 0; c < aChunks.GetCount(); ++c)
    {
        auto &o = aChunks[c].oVegetationInfos;
        for (uint32_t k = o.GetCount(); k-- > 0; )
        {
            const uint32_t iKey = *o.GetKeyAt(k);
            if (iKey < aVegetationLayers.GetCount() && aVegetationLayers[iKey].aAffectedChunks.Contains(c)) continue;
            Log::WarningF(kLogCategory, "Terrain file: chunk %u holds anchors of vegetation layer %u, which does not affect it; dropped", c, iKey);
            o.Remove(iKey);
        }
    }
}

bool Terrain::LoadRoadLayers( File &f )
{
    if (!f.TryBeginReadSection()) return SectionMissing("road layer");
    bool bOk = true;
    uint16_t n = 0;
    f >> n;
    // A record takes at least 34 bytes (three names, type, flags, four values, two counts)
    if (f.HasReadError() || uint32_t(n) * 34 > f.GetReadBytesLeft())
    {
        Log::WarningF(kLogCategory, "Terrain file: %u road layers do not fit in their section", unsigned(n));
        n = 0;
        bOk = false;
    }
    for (uint32_t k = 0; k < n; ++k)
    {
        uint32_t i = 0, iDropped = 0;
        if (!AppendRecord(aRoadLayers, i) || !aRoadLayers[i].Load(f, aChunks.GetCount(), iDropped))
        {
            Log::WarningF(kLogCategory, "Terrain file: road layer %u is corrupted", k);
            bOk = false;
            break;
        }
        WarnDropped("road layer chunks", iDropped);
    }
    f.ClearReadError();
    f.EndReadSection();
    return bOk;
}

bool Terrain::Save( File &f )
{
    ComputeBoundingBox();
    UnifyChunksBorders();
    UnifyChunkCorners();

    f << kFileVersion;
    f.BeginWriteSection();
    f << oBoundingBox.min << oBoundingBox.max << uint16_t(aChunks.GetCount()) << iChunkCountInX << iChunkCountInZ << iChunkSize
      << iChunkAlbedoMapSize << iChunkNormalMapSize << iChunkLightMapSize;
    for (Chunk &o : aChunks)
    {
        o.oGeometryMap.SetComputeNormalsAtLoadingTime(Has(kFlagComputeNormalsAtLoading));
        o.Save(f);
    }
    f.EndWriteSection();

    f.BeginWriteSection();
    if (!aGeometryModifiers.IsEmpty() || aModifierSection.IsEmpty())
    {
        f << uint16_t(aGeometryModifiers.GetCount());
        for (GeometryModifier &o : aGeometryModifiers) o.Save(f);
    }
    else f.WriteBuffer(aModifierSection.GetData(), 1, aModifierSection.GetCount());
    f.EndWriteSection();

    f.BeginWriteSection();
    f << oMaterialEmissive << oMaterialAmbient << oMaterialDiffuse << oMaterialSpecular << uint16_t(aMaterialLayers.GetCount());
    for (TerrainMaterialLayer &o : aMaterialLayers) o.Save(f);
    f.EndWriteSection();

    f.BeginWriteSection();
    f << uint16_t(aVegetationLayers.GetCount());
    for (TerrainVegetationLayer &o : aVegetationLayers) o.Save(f);
    f.EndWriteSection();

    f.BeginWriteSection();
    f << uint16_t(aRoadLayers.GetCount());
    for (const TerrainRoadLayer &o : aRoadLayers) o.Save(f);
    f.EndWriteSection();

    f.BeginWriteSection();
    const bool bTree = oChunkTree.Save(f);
    f.EndWriteSection();
    f << iFlags;
    return bTree;
}

}} // namespace Corvane::EngineCore
