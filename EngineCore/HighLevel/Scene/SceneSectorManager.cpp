#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"

namespace Corvane { namespace EngineCore {

void SceneSectorManager::Clear( )
{
    aSectors.RemoveAll();
    iLeafCount = 0;
    iFlags &= ~kFlagHasPVS;
}

bool SceneSectorManager::Copy( const SceneSectorManager *pSource )
{
    aSectors.RemoveAll();
    if (pSource == nullptr || pSource == this) return true;
    iFlags          = pSource->iFlags;
    iMaxDepth       = pSource->iMaxDepth;
    iMinLeafObjects = pSource->iMinLeafObjects;
    vMinLeafSize    = pSource->vMinLeafSize;
    iLeafCount      = pSource->iLeafCount;
    iPVSResolution  = pSource->iPVSResolution;
    oPVSArea        = pSource->oPVSArea;
    oMaxArea        = pSource->oMaxArea;
    if (!aSectors.Reserve(pSource->aSectors.GetCount())) return true;
    for (const Sector &s : pSource->aSectors)
    {
        Sector o = s;
        o.iFrustumMark = 0;
        aSectors.Add(o);
    }
    return true;
}

const Box &SceneSectorManager::GetSectorBoundingBox( uint32_t i ) const
{
    static const Box oZero(Vector3(0.0f), Vector3(0.0f));
    return i < aSectors.GetCount() ? aSectors[i].oBox : oZero;
}

uint32_t SceneSectorManager::RecursivelyFindBestSector( uint32_t iStart, const Box &oBox ) const
{
    const uint32_t n = aSectors.GetCount();
    uint32_t i = iStart;
    if (i >= n) return kNone;
    for (;;)
    {
        const Sector &s = aSectors[i];
        if (s.iSplitAxis == kSplitNone || s.iSplitAxis > kSplitZ) return i;
        const int a = s.iSplitAxis - 1;
        uint32_t iNext;
        if (s.fSplitPosition <= oBox.min[a] + kTolerance)       iNext = s.iUpperChild;
        else if (s.fSplitPosition >= oBox.max[a] - kTolerance)  iNext = s.iLowerChild;
        else return i;
        // A child that is not after its parent (or missing) would loop or leave the array.
        if (iNext >= n || iNext <= i) return i;
        i = iNext;
    }
}

uint32_t SceneSectorManager::FindSectorForBox( const Box &oBox ) const
{
    if (aSectors.IsEmpty()) return kNone;
    if (!aSectors[0].oBox.ContainsBox(oBox, kTolerance)) return kNone;
    return RecursivelyFindBestSector(0, oBox);
}

void SceneSectorManager::SetPVSComputationResolution( uint16_t i )
{
    iPVSResolution = i < 5 ? 4 : (i >= 512 ? 512 : i);
}

}} // namespace Corvane::EngineCore
