/*
 * Manages the counted resources of a height operator, copies its content and writes its file
 * record. Within these methods resource slots change only through SetResource, which the
 * destructor and Copy both use to keep reference counts balanced. TerrainMaskTables handles the
 * affected chunks and their masks for copying and saving.
 */
#include "EngineCore/HighLevel/Terrain/TerrainGeometryModifier.h"
#include "EngineCore/HighLevel/Terrain/TerrainMaskTables.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Resource.h"

namespace Corvane { namespace EngineCore {

TerrainGeometryModifier::~TerrainGeometryModifier( )
{
    for (uint32_t r = 0; r < kResourceCount; ++r) SetResource(r, nullptr);
}

void TerrainGeometryModifier::SetResource( uint32_t r, Resource *p )
{
    if (r >= kResourceCount || apResources[r] == p) return;
    // Referenced before the old one is released, so a resource kept alive only by the old one
    // survives the swap.
    if (p) p->AddRef();
    if (apResources[r]) apResources[r]->Release();
    apResources[r] = p;
}

bool TerrainGeometryModifier::Copy( const TerrainGeometryModifier &o )
{
    if (&o == this) return true;
    iFlags = o.iFlags;
    iType = o.iType;
    iOperatorType = o.iOperatorType;
    fAmount = o.fAmount;
    fSoftness = o.fSoftness;
    fHeightMin = o.fHeightMin;
    fHeightMax = o.fHeightMax;
    fDotMin = o.fDotMin;
    fDotMax = o.fDotMax;
    for (uint32_t p = 0; p < kParameterCount; ++p) afParameters[p] = o.afParameters[p];
    for (uint32_t r = 0; r < kResourceCount; ++r) SetResource(r, o.apResources[r]);
    // The result reflects this step alone: on false, the fields and resources above are already
    // replaced.
    return TerrainMaskTables::CopyAffectedChunks(aAffectedChunks, oMasks, o.aAffectedChunks, o.oMasks);
}

void TerrainGeometryModifier::Save( File &f )
{
    f << iType << iOperatorType << iFlags << fAmount << fSoftness << fHeightMin << fHeightMax << fDotMin << fDotMax;
    for (float p : afParameters) f << p;
    for (const Resource *p : apResources)
    {
        // An empty slot writes only the kTypeNone byte, so a reader must check the type before
        // expecting a name.
        f << uint8_t(p ? p->GetType() : Resource::kTypeNone);
        if (p) f << p->GetName();
    }
    TerrainMaskTables::SaveAffectedChunks(f, aAffectedChunks, oMasks);
}

}} // namespace Corvane::EngineCore
