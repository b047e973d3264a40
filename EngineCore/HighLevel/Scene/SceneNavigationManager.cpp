/*
 * Copies a whole manager and gives bounds-checked access to single nodes by index, so that a bad
 * index from a script changes nothing and a missing link reads as no node.
 */
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"

namespace Corvane { namespace EngineCore {

// The copy constructor assigns through here as well, so a field left out would keep its default in
// a copied manager.
SceneNavigationManager &SceneNavigationManager::operator=( const SceneNavigationManager &o )
{
    if (&o == this) return *this;
    pScene          = o.pScene;
    aNodes          = o.aNodes;
    aLookupTable    = o.aLookupTable;
    aClusters       = o.aClusters;                                  // each cluster with its own node array
    fPrecision      = o.fPrecision;
    aOpenList       = o.aOpenList;
    iOpenStamp      = o.iOpenStamp;
    iClosedStamp    = o.iClosedStamp;
    return *this;
}

void SceneNavigationManager::SetNodeSelectedAt( uint32_t i, bool b )
{
    if (i >= aNodes.GetCount()) return;
    uint8_t &s = aNodes[i].iSelection;
    s = uint8_t(b ? (s | kNodeSelected) : (s & ~kNodeSelected));
}

void SceneNavigationManager::SetNodeFlag( uint32_t i, uint16_t iFlag, bool b )
{
    if (i >= aNodes.GetCount()) return;
    uint16_t &f = aNodes[i].iFlags;
    // Only the bits in iFlag change: clearing 0x200 from 0x301 leaves 0x101.
    f = uint16_t(b ? (f | iFlag) : (f & ~iFlag));
}

uint32_t SceneNavigationManager::GetNodeConnectedNodeIndex( const Node *pNode, uint32_t iDirection )
{
    // Being static, this can't check the stored index against a node count; callers must.
    return (pNode && iDirection < kDirectionCount) ? pNode->aNeighbours[iDirection] : kNoNode;
}

// An index the nodes array does not hold answers no node, as the missing neighbour does.
SceneNavigationManager::Node *SceneNavigationManager::GetNodeConnectedNode( const Node *pNode, uint32_t iDirection )
{
    const uint32_t i = GetNodeConnectedNodeIndex(pNode, iDirection);
    // kNoNode is the largest uint32_t, so one comparison also rejects a missing link. A remesh
    // reorders the array, so don't keep the pointer across one.
    return i < aNodes.GetCount() ? &aNodes[i] : nullptr;
}

const SceneNavigationManager::Node *SceneNavigationManager::GetNodeConnectedNode( const Node *pNode, uint32_t iDirection ) const
{
    const uint32_t i = GetNodeConnectedNodeIndex(pNode, iDirection);
    return i < aNodes.GetCount() ? &aNodes[i] : nullptr;
}

}} // namespace Corvane::EngineCore
