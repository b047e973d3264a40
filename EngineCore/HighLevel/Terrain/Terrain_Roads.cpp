// Road layers with their curves, and geometry modifiers. Editing tools and plug-ins pass layer,
// curve and point indexes straight through, so every one of them is checked here.

#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainMaskTables.h"
#include "EngineCore/LowLevel/Core/Curve3.h"

namespace Corvane { namespace EngineCore {

// ------------------------------------------------------------------------------------------------
// Road layers

bool Terrain::AddRoadLayer( uint32_t &iIndex )
{
    return AppendRecord(aRoadLayers, iIndex);
}

void Terrain::RemoveRoadLayerAt( uint32_t i )
{
    // Only the road layer's own record goes. Unlike material and vegetation layers, no chunk table
    // is re-keyed here, so later road layers simply move down one index.
    if (i < aRoadLayers.GetCount()) aRoadLayers.RemoveAt(i);
}

void Terrain::RemoveAllRoadLayers( )
{
    aRoadLayers.RemoveAll();
}

void Terrain::SwapRoadLayers( uint32_t a, uint32_t b )
{
    if (a < aRoadLayers.GetCount() && b < aRoadLayers.GetCount()) aRoadLayers.Swap(a, b);
}

// Null when either index is out of range. The pointer aims into the layer's curve array, so fetch
// it again after curves or road layers have been added, removed or swapped.
Curve3 *Terrain::GetRoadLayerPositionCurveAt( uint32_t i, uint32_t iCurve )
{
    TerrainRoadLayer *p = RoadLayer(i);
    return p && iCurve < p->aCurves.GetCount() ? &p->aCurves[iCurve] : nullptr;
}

bool Terrain::AddRoadLayerCurveAt( uint32_t i, uint32_t &iCurve )
{
    TerrainRoadLayer *p = RoadLayer(i);
    if (p == nullptr) return false;
    const uint32_t k = p->aCurves.AddEmpty(1, true);
    // iCurve is written only on success; after a false return the caller's variable still holds
    // its old value.
    if (k == Array<Curve3, kMemTerrain>::kInvalidIndex) return false;
    // The new element is given the curve type shared by road layers before its index is handed
    // out, so no caller sees it without one.
    p->aCurves[k].type = TerrainRoadLayer::kCurveType;
    iCurve = k;
    return true;
}

void Terrain::RemoveRoadLayerCurveAt( uint32_t i, uint32_t iCurve )
{
    TerrainRoadLayer *p = RoadLayer(i);
    if (p && iCurve < p->aCurves.GetCount()) p->aCurves.RemoveAt(iCurve);
}

bool Terrain::AddRoadLayerCurvePointAt( uint32_t i, uint32_t iCurve, const Vector3 &v )
{
    Curve3 *c = GetRoadLayerPositionCurveAt(i, iCurve);
    // False covers a missing layer, a missing curve and a point that the curve did not take.
    return c && c->AddPoint(v);
}

// The curve's edits recompute its box and mark its arc lengths stale (flag bit 0x01)
bool Terrain::SetRoadLayerCurvePointAt( uint32_t i, uint32_t iCurve, uint32_t iPoint, const Vector3 &v )
{
    Curve3 *c = GetRoadLayerPositionCurveAt(i, iCurve);
    // Valid points run from 0 to the count minus one, so a curve without points refuses any index.
    if (c == nullptr || iPoint >= c->GetPointCount()) return false;
    c->SetPointAt(iPoint, v);
    return true;
}

bool Terrain::RemoveRoadLayerCurvePointAt( uint32_t i, uint32_t iCurve, uint32_t iPoint )
{
    Curve3 *c = GetRoadLayerPositionCurveAt(i, iCurve);
    if (c == nullptr || iPoint >= c->GetPointCount()) return false;
    c->RemovePointAt(iPoint);
    return true;
}

// ------------------------------------------------------------------------------------------------
// Geometry modifiers

bool Terrain::AddGeometryModifier( uint32_t &iIndex )
{
    return AppendRecord(aGeometryModifiers, iIndex);
}

void Terrain::RemoveGeometryModifierAt( uint32_t i )
{
    // Later modifiers move down one index, so indexes held by a caller past i must be lowered too.
    if (i < aGeometryModifiers.GetCount()) aGeometryModifiers.RemoveAt(i);
}

void Terrain::RemoveAllGeometryModifiers( )
{
    aGeometryModifiers.RemoveAll();
}

float Terrain::GetGeometryModifierParameterAt( uint32_t i, uint32_t p ) const
{
    return p < GeometryModifier::kParameterCount ? aGeometryModifiers[i].afParameters[p] : 0.0f;
}

void Terrain::SetGeometryModifierParameterAt( uint32_t i, uint32_t p, float f )
{
    GeometryModifier *m = Modifier(i);
    // A bad modifier or parameter index drops the write without any report.
    if (m && p < GeometryModifier::kParameterCount) m->afParameters[p] = f;
}

Resource *Terrain::GetGeometryModifierResourceAt( uint32_t i, uint32_t r ) const
{
    return r < GeometryModifier::kResourceCount ? aGeometryModifiers[i].apResources[r] : nullptr;
}

void Terrain::SetGeometryModifierResourceAt( uint32_t i, uint32_t r, Resource *p )
{
    // Goes through the modifier's SetResource instead of writing the apResources slot directly.
    if (GeometryModifier *m = Modifier(i)) m->SetResource(r, p);
}

bool Terrain::AddGeometryModifierAffectedChunkAt( uint32_t i, uint32_t iChunk )
{
    GeometryModifier *m = Modifier(i);
    // The chunk must exist at the time it is added. The checks run left to right, so the list and
    // masks are touched only when both indexes hold.
    return m && iChunk < aChunks.GetCount() && TerrainMaskTables::AddAffectedChunk(m->aAffectedChunks, m->oMasks, iChunk);
}

void Terrain::RemoveGeometryModifierAffectedChunkAt( uint32_t i, uint32_t iChunk )
{
    if (GeometryModifier *m = Modifier(i)) TerrainMaskTables::RemoveAffectedChunk(m->aAffectedChunks, m->oMasks, iChunk);
}

void Terrain::RemoveGeometryModifierAllAffectedChunksAt( uint32_t i )
{
    if (GeometryModifier *m = Modifier(i))
    {
        // The chunk list and the masks are edited as a pair by the two functions above, so they
        // have to be emptied together.
        m->aAffectedChunks.RemoveAll();
        m->oMasks.RemoveAll();
    }
}

}} // namespace Corvane::EngineCore
