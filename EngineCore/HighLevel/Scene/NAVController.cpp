/*
 * Walks an object over its scene's navigation mesh, one step per frame. A walk starts with
 * SetCurrentNode, which places the object and records its cluster, followed by SetTargetNode,
 * which accepts goals in that cluster alone. RunOneFrame then searches a path when none is held,
 * marks the next node as in use, advances the progress along the segment and sets the object's
 * position from it. The path is stored backwards: the target is entry 0 and the next node to enter
 * is the last entry, so reaching a node removes the last one. The mesh is looked up again on each
 * call, so held indexes are compared with its node count before use.
 */
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Math.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {

// In-use marks on the nodes the controller holds; indexes the mesh no longer holds are left alone
void Mark( SceneNavigationManager &m, uint32_t i, bool b )
{
    // kNoNode is the largest 32-bit value and fails this test too, so callers pass held indexes
    // without checking them for none.
    if (i < m.GetNodeCount()) m.SetNodeInUseAt(i, b);
}

bool InUse( const SceneNavigationManager &m, uint32_t i )
{
    // A stale index reads as free here, so callers need their own range check before they use the
    // node.
    return i < m.GetNodeCount() && m.IsNodeInUseAt(i);
}

// An index a script may pass: below the node count, or none
bool Acceptable( const SceneNavigationManager &m, uint32_t i )
{
    return i < m.GetNodeCount() || i == NAVController::kNoNode;
}

} // namespace

NAVController::~NAVController( )
{
    // Reaches the mesh through pObject to release the marks, so the owner must still be alive or
    // have been reset to null.
    Reinit();
}

SceneNavigationManager *NAVController::GetMesh( ) const
{
    // A non-null mesh therefore implies a non-null pObject, which the callers rely on when they
    // use its transform unchecked.
    Scene *pScene = pObject ? pObject->GetScene() : nullptr;
    return pScene ? pScene->GetNavigationManager() : nullptr;
}

// --- Nodes ------------------------------------------------------------------------------------------

void NAVController::SetCurrentNode( uint32_t iNode )
{
    SceneNavigationManager *m = GetMesh();
    // Setting the node already held changes nothing: target, path and speed survive and the object
    // is not moved back onto it.
    if (iNode == iCurrentNode || m == nullptr || !Acceptable(*m, iNode)) return;
    Mark(*m, iPreviousNode, false);
    Mark(*m, iCurrentNode, false);
    Mark(*m, iNextNode, false);
    // Comes after the three releases because iNode may be the old next or previous node, whose
    // mark has just been cleared.
    Mark(*m, iNode, true);
    iCurrentNode        = iNode;
    iNextNode           = kNoNode;
    iPreviousNode       = kNoNode;
    iTargetNode         = kNoNode;
    iCurrentCluster     = kNoNode;
    fCurrentSpeed       = 0.0f;
    fPathFollowValue    = 0.0f;
    fTargetNodeDistance = 0.0f;
    vCurrentVelocity    = Vector3(0.0f, 0.0f, 0.0f);
    aCurrentPath.RemoveAll();
    // With none, the controller ends up holding no node and the object stays where it is.
    if (iNode == kNoNode) return;
    Transform &t = pObject->GetTransform();
    t.SetTranslation(m->GetNodePositionAt(iNode), Transform::kGlobalSpace);
    t.Translate(Vector3(0.0f, fYOffset, 0.0f), Transform::kGlobalSpace);
    iCurrentCluster = m->GetNodeClusterAt(iNode);
}

void NAVController::SetNearestCurrentNode( )
{
    const SceneNavigationManager *m = GetMesh();
    if (m == nullptr) return;
    SetCurrentNode(m->FindNearestNode(pObject->GetTransform().GetTranslation(Transform::kParentSpace)));
}

bool NAVController::SetTargetNode( uint32_t iNode )
{
    SceneNavigationManager *m = GetMesh();
    if (m && !Acceptable(*m, iNode)) return false;
    // Repeating the present target leaves a running walk untouched; any other value stops it and
    // drops the path, even when the new goal is refused.
    if (iNode != iTargetNode && m != nullptr)
    {
        // A goal in another cluster becomes none, so the comparison at the end yields false.
        // Passing none clears the target and yields true.
        iTargetNode = (iNode != kNoNode && m->GetNodeClusterAt(iNode) == iCurrentCluster) ? iNode : kNoNode;
        if (iNextNode != kNoNode && iNextNode != iCurrentNode) Mark(*m, iNextNode, false);   // the index stays
        fCurrentSpeed       = 0.0f;
        fPathFollowValue    = 0.0f;
        fTargetNodeDistance = 0.0f;
        vCurrentVelocity    = Vector3(0.0f, 0.0f, 0.0f);
        aCurrentPath.RemoveAll(false);
    }
    return iTargetNode == iNode;
}

void NAVController::SetPathMaxLength( float f )
{
    fPathMaxLength = f;
    LimitCurrentPathLength();
}

void NAVController::SetYOffset( float f )
{
    if (f == fYOffset) return;
    const float fOld = fYOffset;
    fYOffset = f;
    // Moves by the difference only: going from 0.5 to 2 lifts the object by 1.5. Outside a scene
    // the value is just stored, and SetCurrentNode applies it on placement.
    if (pObject && pObject->GetScene()) pObject->GetTransform().Translate(Vector3(0.0f, f - fOld, 0.0f), Transform::kGlobalSpace);
}

// Keeps the path's last entry and one more for each segment, from the last toward the first, while
// the summed length stays within the maximum; the first kept entry becomes the target
void NAVController::LimitCurrentPathLength( )
{
    const SceneNavigationManager *m = GetMesh();
    if (m == nullptr || aCurrentPath.IsEmpty()) return;
    const uint32_t n = aCurrentPath.GetCount(), iNodes = m->GetNodeCount();
    uint32_t iKept = 1;
    float fSum = 0.0f;
    // With path 9, 7, 4, 2, segment lengths from the end of 3, 4 and 5, and a maximum of 8, the
    // sums are 3, 7 and 12. Three entries are kept, 9 is removed and 7 becomes the target.
    for (uint32_t i = n - 1; i > 0; --i)
    {
        const uint32_t a = aCurrentPath[i], b = aCurrentPath[i - 1];
        if (a >= iNodes || b >= iNodes) break;
        fSum += m->GetNodePositionAt(a).DistTo(m->GetNodePositionAt(b));
        if (fSum > fPathMaxLength) break;
        ++iKept;
    }
    if (iKept < n) aCurrentPath.RemoveAt(0, n - iKept);
    // At least one entry is always kept, so index 0 exists. During a walk the current node is no
    // longer in the path, so the segment being walked is not counted.
    iTargetNode = aCurrentPath[0];
}

// --- Walking ----------------------------------------------------------------------------------------

bool NAVController::RunOneFrame( float fTime )
{
    if (fTime > 1e-6f) RunOneFramePathFinding(fTime);
    return true;
}

void NAVController::Wait( float fTime )
{
    // The time adds up over blocked frames and is cleared once a node is taken or the target is
    // reached. With a maximum of 1 and frames of 0.4, the third blocked frame reaches 1.2 and
    // drops the path.
    fWaitTime       += fTime;
    fCurrentSpeed    = 0.0f;
    vCurrentVelocity = Vector3(0.0f, 0.0f, 0.0f);
    if (fWaitTime > fMaxWaitTime)
    {
        fPathFollowValue    = 0.0f;
        fTargetNodeDistance = 0.0f;
        aCurrentPath.RemoveAll(false);                              // the next frame searches again
    }
}

void NAVController::RunOneFramePathFinding( float fTime )
{
    SceneNavigationManager *m = GetMesh();
    if (m == nullptr) return;
    // Arrival is handled here, on the frame after the last node was reached. An unplaced
    // controller without a target also ends here, both indexes being none.
    if (iTargetNode == iCurrentNode)
    {
        iTargetNode         = kNoNode;
        fCurrentSpeed       = 0.0f;
        fTargetNodeDistance = 0.0f;
        fWaitTime           = 0.0f;
        return;
    }
    const uint32_t iNodes = m->GetNodeCount();
    // A remesh may have left the held indexes past the nodes: stand still until placed again
    if (iCurrentNode >= iNodes || iTargetNode >= iNodes) return;

    if (aCurrentPath.IsEmpty() && m->FindPath(iCurrentNode, iTargetNode, aCurrentPath))
    {
        // Must run while the current node is still the last entry; otherwise the first segment
        // would be missing from the summed length.
        LimitCurrentPathLength();
        fPathFollowValue = 0.0f;
        aCurrentPath.RemoveLast();                                  // the current node itself
    }
    if (aCurrentPath.IsEmpty()) return;                             // a failed search is tried again next frame

    uint32_t n = aCurrentPath.GetLast();
    // A node already held as next skips the test, since this controller's own mark would make it
    // look taken.
    if (n != iNextNode)
    {
        if (InUse(*m, n)) { Wait(fTime); return; }
        iNextNode = n;
        fWaitTime = 0.0f;
        Mark(*m, n, true);
    }
    // InUse reports an index past the mesh as free, so a path outdated by a remesh gets this far
    // and is dropped here for a new search.
    if (iNextNode >= iNodes) { aCurrentPath.RemoveAll(false); return; }

    // From rest, an acceleration of 1 and a frame of 0.1 give a speed of 0.05. A limit of 0 keeps
    // the object standing.
    fCurrentSpeed = std::min(fSpeedLimit, fCurrentSpeed + fAcceleration * 0.5f * fTime);
    if (fCurrentSpeed > 0.0f)
    {
        float d = fCurrentSpeed * fTime;
        float fRemaining = m->GetNodePositionAt(iCurrentNode).DistTo(m->GetNodePositionAt(iNextNode)) * (1.0f - fPathFollowValue);
        // One frame may pass several nodes. On a segment of length 4 at progress 0.75, 1 remains;
        // a step of 1.5 passes the node and carries 0.5 into the next segment, giving progress
        // 0.25 if that one is 2 long.
        while (d > fRemaining)
        {
            aCurrentPath.RemoveLast();
            iPreviousNode    = iCurrentNode;
            iCurrentNode     = iNextNode;
            fPathFollowValue = 0.0f;
            Mark(*m, iPreviousNode, false);
            Mark(*m, iCurrentNode, true);
            if (!aCurrentPath.IsEmpty())
            {
                n = aCurrentPath.GetLast();
                // iNextNode still equals the node just reached, so the next frame sees a different
                // last entry and tests it again before taking it.
                if (InUse(*m, n) || n >= iNodes) { Wait(fTime); return; }
                fWaitTime = 0.0f;
                iNextNode = n;
                Mark(*m, n, true);
            }
            if (iCurrentNode == iNextNode)                          // the path is exhausted: no move this frame
            {
                d = 0.0f;
                fRemaining = 0.0f;
            }
            else
            {
                d -= fRemaining;
                fRemaining = m->GetNodePositionAt(iCurrentNode).DistTo(m->GetNodePositionAt(iNextNode));
            }
        }
        const float fSegment = m->GetNodePositionAt(iCurrentNode).DistTo(m->GetNodePositionAt(iNextNode));
        // Turns the distance into a fraction of the segment; the inverse helper covers a zero
        // length, as when the path has just run out.
        fPathFollowValue = std::min(1.0f, fPathFollowValue + d * Math::InvIfNotNull(fSegment));
        if (d > 0.0f)
        {
            // Reads the progress, the previous node and the path, so all of them must be up to
            // date by now.
            Vector3 p = ComputeNextPosition(iNextNode);
            p.y += fYOffset;
            Transform &t = pObject->GetTransform();
            // Taken before the object is moved, as the difference would be zero afterwards. Only
            // its direction is kept; the length is set to the current speed.
            vCurrentVelocity = p - t.GetTranslation(Transform::kGlobalSpace);
            vCurrentVelocity.SetLength(fCurrentSpeed);
            t.SetTranslation(p, Transform::kGlobalSpace);
        }
    }
    // Straight-line distance, not the length of the remaining path. Frames that return earlier,
    // such as waiting ones, leave the old value.
    fTargetNodeDistance = pObject->GetTransform().GetTranslation(Transform::kParentSpace).DistTo(m->GetNodePositionAt(iTargetNode));
}

// The point at the current progress of a Catmull-Rom curve through the previous, current, next and
// after-next nodes (x and z), straight in height
Vector3 NAVController::ComputeNextPosition( uint32_t iNode )
{
    const SceneNavigationManager *m = GetMesh();
    // A count of 0 without a mesh makes the next test return before m is used.
    const uint32_t iNodes = m ? m->GetNodeCount() : 0;
    if (iCurrentNode >= iNodes) return Vector3(0.0f, 0.0f, 0.0f);
    const Vector3 &p1 = m->GetNodePositionAt(iCurrentNode);
    if (iNode == iCurrentNode || iNode >= iNodes) return p1;
    const float t = std::clamp(fPathFollowValue, 0.0f, 1.0f);
    fPathFollowValue = t;
    const Vector3 &p2 = m->GetNodePositionAt(iNode);
    // At the first segment there is no previous node and at the last no after-next one; the
    // segment's own end then stands in as the curve's outer point.
    const Vector3 &p0 = iPreviousNode < iNodes ? m->GetNodePositionAt(iPreviousNode) : p1;
    // The last entry is the next node, so the one before it is the after-next: in path 9, 7, 4 the
    // object heads for 4 and then 7.
    const uint32_t iAfter = aCurrentPath.GetCount() >= 2 ? aCurrentPath[aCurrentPath.GetCount() - 2] : kNoNode;
    const Vector3 &p3 = iAfter < iNodes ? m->GetNodePositionAt(iAfter) : p2;
    return Vector3(Math::EvaluateCatmullRom(p0.x, p1.x, p2.x, p3.x, t),
                   p1.y + (p2.y - p1.y) * t,
                   Math::EvaluateCatmullRom(p0.z, p1.z, p2.z, p3.z, t));
}

// --- Life cycle -------------------------------------------------------------------------------------

// Progress, target distance, y offset and current cluster are kept
bool NAVController::Reinit( )
{
    // The marks must go before the indexes are reset, since these are the only record of which
    // nodes are held.
    if (SceneNavigationManager *m = GetMesh())
    {
        Mark(*m, iPreviousNode, false);
        Mark(*m, iCurrentNode, false);
        Mark(*m, iNextNode, false);
    }
    iPreviousNode    = kNoNode;
    iCurrentNode     = kNoNode;
    iNextNode        = kNoNode;
    iTargetNode      = kNoNode;
    fCurrentSpeed    = 0.0f;
    fAcceleration    = 1.0f;
    fSpeedLimit      = 10.0f;
    fPathMaxLength   = FLT_MAX;
    aCurrentPath.RemoveAll();
    vCurrentVelocity = Vector3(0.0f, 0.0f, 0.0f);
    fMaxWaitTime     = 1.0f;
    fWaitTime        = 0.0f;
    return true;
}

bool NAVController::Copy( const NAVController *pSource )
{
    // The source's path is not taken over; if this controller's own is empty, its next frame
    // searches between the copied nodes.
    if (pSource == nullptr) return false;
    iCurrentNode    = pSource->iCurrentNode;
    fCurrentSpeed   = pSource->fCurrentSpeed;
    iTargetNode     = pSource->iTargetNode;
    fAcceleration   = pSource->fAcceleration;
    fSpeedLimit     = pSource->fSpeedLimit;
    fMaxWaitTime    = pSource->fMaxWaitTime;
    return true;
}

bool NAVController::Load( File &oFile, uint8_t )
{
    if (!oFile.TryBeginReadSection()) return false;                 // none, or one longer than the file
    oFile.EndReadSection();                                         // the stored value is not used
    return true;
}

bool NAVController::Save( File &oFile ) const
{
    // The section is written although it carries no state, because Load fails when it finds none.
    if (!oFile.BeginWriteSection()) return false;
    oFile << 0u;
    return oFile.EndWriteSection();
}

}} // namespace Corvane::EngineCore
