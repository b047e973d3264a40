// Terrain chunk and road point selection, the deletion of selected road points, and the plain
// index lists of selected terrain modifiers and layers.

#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Curve3.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace Corvane { namespace EngineCore {

void SceneEditionManager::SetTerrainChunkSelected( uint32_t i, bool bSelect, bool )
{
    SelectItem(SelectionItem(kItemTerrainChunk, i, 0, 0), bSelect);
}

bool SceneEditionManager::IsPointInASelectedTerrainChunk( const Vector3 &v ) const
{
    const Terrain *pTerrain = pScene ? pScene->GetTerrain() : nullptr;
    uint32_t iChunk = 0;
    return pTerrain != nullptr && pTerrain->GetContainingChunk(iChunk, v, false) && IsTerrainChunkSelected(iChunk);
}

// ------------------------------------------------------------------------------------------------
// Road points

void SceneEditionManager::DecodeTerrainRoadPoint( uint32_t iCode, uint32_t &iLayer, uint32_t &iRoad, uint32_t &iPoint )
{
    iPoint = iCode & 0xFFu;
    iRoad  = (iCode >> 8) & 0xFFFu;
    iLayer = iCode >> 20;
}

SceneEditionManager::SelectionItem SceneEditionManager::RoadPointItem( uint32_t iCode )
{
    uint32_t l = 0, r = 0, p = 0;
    DecodeTerrainRoadPoint(iCode, l, r, p);
    return SelectionItem(kItemTerrainRoadPoint, l, r, p);
}

uint32_t SceneEditionManager::GetSelectedTerrainRoadPointAt( uint32_t i ) const
{
    if (i >= GetSelectedTerrainRoadPointCount()) return kNone;
    const SelectionItem o = GetSelectedItemAt(kItemTerrainRoadPoint, i);
    return EncodeTerrainRoadPoint(o.iKey, o.iSubKey1, o.iSubKey2);
}

uint32_t SceneEditionManager::GetLastSelectedTerrainRoadPoint( ) const
{
    const uint32_t n = GetSelectedTerrainRoadPointCount();
    return n == 0 ? kNone : GetSelectedTerrainRoadPointAt(n - 1);
}

Vector3 SceneEditionManager::GetSelectedTerrainRoadPointPositionAt( uint32_t i ) const
{
    if (i >= GetSelectedTerrainRoadPointCount()) return Vector3(0.0f, 0.0f, 0.0f);
    return GetSelectedItemPosition(GetSelectedItemAt(kItemTerrainRoadPoint, i));
}

Vector3 SceneEditionManager::GetLastSelectedTerrainRoadPointPosition( ) const
{
    const uint32_t n = GetSelectedTerrainRoadPointCount();
    return n == 0 ? Vector3(0.0f, 0.0f, 0.0f) : GetSelectedTerrainRoadPointPositionAt(n - 1);
}

// Higher points of a road go before lower ones and higher roads of a layer before lower ones, so
// that no removal renumbers a point or road still to be removed. The order is that of decreasing
// codes; it is taken on the indices themselves, which stays right for indices past the code's
// field widths. Items naming a layer, road or point that is gone are skipped.
void SceneEditionManager::DeleteSelectedTerrainRoadPoints( )
{
    Terrain *pTerrain = pScene ? pScene->GetTerrain() : nullptr;
    const uint32_t n = GetSelectedTerrainRoadPointCount();
    if (pTerrain != nullptr && n != 0)
    {
        std::vector<SelectionItem> a;
        a.reserve(n);
        for (uint32_t i = 0; i < n; ++i) a.push_back(GetSelectedItemAt(kItemTerrainRoadPoint, i));
        std::sort(a.begin(), a.end(), []( const SelectionItem &x, const SelectionItem &y )
        {
            return std::tie(x.iKey, x.iSubKey1, x.iSubKey2) > std::tie(y.iKey, y.iSubKey1, y.iSubKey2);
        });
        for (const SelectionItem &o : a)
        {
            if (!pTerrain->RemoveRoadLayerCurvePointAt(o.iKey, o.iSubKey1, o.iSubKey2)) continue;
            const Curve3 *pRoad = pTerrain->GetRoadLayerPositionCurveAt(o.iKey, o.iSubKey1);
            if (pRoad != nullptr && pRoad->GetPointCount() == 0) pTerrain->RemoveRoadLayerCurveAt(o.iKey, o.iSubKey1);
        }
    }
    ClearTerrainRoadPointSelection();
}

// ------------------------------------------------------------------------------------------------
// Index lists

void SceneEditionManager::SetIndexSelected( Array<uint32_t, 0> &a, uint32_t i, bool bSelect )
{
    if (bSelect) a.AddIfNotPresent(i);
    else         a.Remove(i);
}

}} // namespace Corvane::EngineCore
