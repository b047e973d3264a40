/*
 * Sorts a mesh's triangles into a binary tree of boxes and, for a given frustum, copies the
 * indices of the nodes in view into an index buffer. Build checks the indices into a working list,
 * makes the root from their bounding box, and lets BuildRecursive partition that list in place
 * while it appends to aNodes and aIndices. A last pass fills aSubtreeEnd, which relies on a node's
 * own indices being written before those of its subtrees. UpdateIB reads the three arrays without
 * changing them and must find them as one Build left them.
 */
#include "EngineCore/LowLevel/Graphics/GFXCullingTree.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace Corvane { namespace EngineCore {

namespace {

// The callers hold the vertex buffer's read lock for as long as they use the returned pointer.
inline const float *Position( const GFXVertexBuffer &b, uint16_t i ) { return b.GetPosition(i); }

} // namespace

// iLowestLevel is not copied: Build sets it before BuildRecursive reads it, so it means nothing
// between builds.
GFXCullingTree &GFXCullingTree::operator=( const GFXCullingTree &o )
{
    if (this != &o)
    {
        aNodes = o.aNodes;
        aIndices = o.aIndices;
        aSubtreeEnd = o.aSubtreeEnd;
        iDepth = o.iDepth;
    }
    return *this;
}

void GFXCullingTree::Clear( )
{
    iDepth = 0;
    aNodes.RemoveAll(true);
    aIndices.RemoveAll(true);
    aSubtreeEnd.RemoveAll(true);
}

// Takes and releases its own read lock, so Build must not hold one yet. With no indices or a
// failed lock the result is the zero box.
Box GFXCullingTree::ComputeRootNodeBoundingBox( GFXVertexBuffer *pVB, const uint16_t *pIndices, uint32_t iCount )
{
    Box b(Vector3(0.0f), Vector3(0.0f));
    if (iCount == 0 || !pVB->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) return b;
    // The box starts at the first vertex, not at the zero box, which would pull the origin into
    // the bounds of a mesh lying away from it.
    const float *p = Position(*pVB, pIndices[0]);
    b.min = b.max = Vector3(p[0], p[1], p[2]);
    for (uint32_t i = 1; i < iCount; ++i)
    {
        p = Position(*pVB, pIndices[i]);
        b.Extend(Vector3(p[0], p[1], p[2]));
    }
    pVB->Unlock();
    return b;
}

bool GFXCullingTree::Build( GFXVertexBuffer *pVB, GFXIndexBuffer *pIB, uint32_t iLevels )
{
    // Clearing first means that a build that fails leaves an empty tree, never the previous one.
    Clear();
    if (pVB == nullptr || pVB->GetVertexCount() == 0 || pVB->GetVertexCount() > kMaxVertices || pVB->GetPositionOffset() < 0) return false;
    if (pIB && pIB->GetIndexCount() == 0) return false;
    const uint32_t m = pVB->GetVertexCount();
    uint32_t n = pIB ? pIB->GetIndexCount() : m;
    n -= n % 3;
    if (n == 0) return false;

    // The working list; an index beyond the vertices fails the build (indices come from files and scripts).
    std::vector<uint16_t> aWork(n);
    // Without an index buffer the vertices are taken in order; n is then at most kMaxVertices, so
    // each number fits 16 bits.
    if (pIB)
    {
        if (!pIB->Lock(GFXIndexBuffer::kLockModeRead, 0, 0, GFXIndexBuffer::kLockOptionNone)) return false;
        bool bOk = true;
        for (uint32_t i = 0; i < n && bOk; ++i)
        {
            // Read as 32 bits and compared before narrowing: 65,537 cast to uint16_t would become
            // 1 and pass for a valid vertex.
            const uint32_t v = pIB->GetIndex(i);
            bOk = v < m;
            aWork[i] = uint16_t(v);
        }
        pIB->Unlock();
        if (!bOk) return false;
    }
    else for (uint32_t i = 0; i < n; ++i) aWork[i] = uint16_t(i);

    if (!aNodes.Reserve(n / 3 + 1)) return false;
    Node oRoot;
    oRoot.oBounds = ComputeRootNodeBoundingBox(pVB, aWork.data(), n);
    // A failed lock in ComputeRootNodeBoundingBox shows up here as a zero box and ends the build.
    if (oRoot.oBounds.IsZero()) { Clear(); return false; }
    aNodes.Add(oRoot);
    iDepth = iLevels;
    iLowestLevel = iLevels;
    // Room for n indices is exact, since each triangle ends up in one node only.
    if (!aIndices.Reserve(n) || !pVB->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) { Clear(); return false; }
    BuildRecursive(0, iLevels, aWork.data(), n, *pVB);
    pVB->Unlock();
    aNodes.FreeExtra();
    // Counts the levels that were split, with a minimum of 1. Given 5 levels and splits made at 5
    // and 4, the result is 5 - 4 + 1 = 2; a root left whole gives 1.
    iDepth = iLevels - iLowestLevel + 1;
    // A node's indices are followed by those of its first child's subtree, then its second's (the
    // order UpdateIB visits them in): each subtree is one contiguous range. Children come after
    // their parent in the node array.
    if (!aSubtreeEnd.Reserve(aNodes.GetCount())) { Clear(); return false; }
    aSubtreeEnd.AddEmpty(aNodes.GetCount(), true);
    // Runs backwards so that both children's ends are final when their parent takes the largest. A
    // node owning indices 0 to 5, whose children end at 54 and 90, gets 90.
    for (uint32_t i = aNodes.GetCount(); i-- > 0; )
    {
        const Node &o = aNodes[i];
        uint32_t e = o.iFirstIndex + o.iIndexCount;
        if (o.iFirstChild >= 0 && aSubtreeEnd[uint32_t(o.iFirstChild)] > e) e = aSubtreeEnd[uint32_t(o.iFirstChild)];
        if (o.iSecondChild >= 0 && aSubtreeEnd[uint32_t(o.iSecondChild)] > e) e = aSubtreeEnd[uint32_t(o.iSecondChild)];
        aSubtreeEnd[i] = e;
    }
    return true;
}

// Picks the longest side of the node's box. Ties go to Z, then Y, so a cube is split on Z.
GFXCullingTree::SplitAxis GFXCullingTree::FindBestSplitAxis( int32_t iNode ) const
{
    const Vector3 s = aNodes[uint32_t(iNode)].oBounds.GetSize();
    if (s.z >= s.x && s.z >= s.y) return kSplitAxisZ;
    if (s.y >= s.x) return kSplitAxisY;
    return kSplitAxisX;
}

// The upper side recurses, the lower side loops: the recursion is at most the levels deep.
void GFXCullingTree::BuildRecursive( int32_t iNode, uint32_t iLevels, uint16_t *pRange, uint32_t iCount, const GFXVertexBuffer &oVB )
{
    if (iCount == 0) return;
    std::vector<uint16_t> aUpper, aLower;
    // iLevels drops on each pass, which ends the loop even when a split sends all the triangles to
    // one side.
    while (iLevels > 0 && iCount > kLeafIndices)
    {
        if (iLevels < iLowestLevel) iLowestLevel = iLevels;
        const SplitAxis eAxis = FindBestSplitAxis(iNode);
        const int a = int(eAxis) - 1;
        float fSum = 0.0f;
        for (uint32_t i = 0; i < iCount; ++i) fSum += Position(oVB, pRange[i])[a];
        const float fMean = fSum / float(iCount);
        // The split is the vertex coordinate nearest the mean, the earlier one on a tie. For
        // coordinates 0, 1, 2 and 9 the mean is 3 and the split 2.
        float fSplit = Position(oVB, pRange[0])[a], fBest = std::fabs(fSplit - fMean);
        for (uint32_t i = 1; i < iCount; ++i)
        {
            const float v = Position(oVB, pRange[i])[a], d = std::fabs(v - fMean);
            if (d < fBest) { fBest = d; fSplit = v; }
        }
        Node &o = aNodes[uint32_t(iNode)];
        o.eSplitAxis = uint8_t(eAxis);
        o.fSplitValue = fSplit;
        Box oUpper = o.oBounds, oLower = o.oBounds;
        (&oUpper.min.x)[a] = fSplit;
        (&oLower.max.x)[a] = fSplit;
        // Set before the triangles are sorted: those that straddle the split are appended from
        // here on, ahead of both subtrees.
        o.iFirstIndex = aIndices.GetCount();
        o.iIndexCount = 0;

        aUpper.clear();
        aLower.clear();
        for (uint32_t i = 0; i + 2 < iCount; i += 3)
        {
            auto Inside = [&]( const Box &b ) {
                for (uint32_t k = 0; k < 3; ++k)
                {
                    const float *p = Position(oVB, pRange[i + k]);
                    if (!b.Contains(Vector3(p[0], p[1], p[2]))) return false;
                }
                return true;
            };
            // The upper box is tested first, so a triangle that fits both goes up. One that fits
            // neither stays with this node.
            std::vector<uint16_t> *pTarget = Inside(oUpper) ? &aUpper : Inside(oLower) ? &aLower : nullptr;
            if (pTarget) pTarget->insert(pTarget->end(), pRange + i, pRange + i + 3);
            else
            {
                for (uint32_t k = 0; k < 3; ++k) aIndices.Add(pRange[i + k]);
                aNodes[uint32_t(iNode)].iIndexCount += 3;
            }
        }
        const uint32_t iUpper = uint32_t(aUpper.size()), iLower = uint32_t(aLower.size());
        // Both sides are packed back into the range, upper first. They fit because straddling
        // triangles have already left it, and the recursion below touches the upper part alone.
        if (iUpper) std::memcpy(pRange, aUpper.data(), iUpper * sizeof(uint16_t));
        if (iLower) std::memcpy(pRange + iUpper, aLower.data(), iLower * sizeof(uint16_t));

        if (iUpper)
        {
            Node c;
            c.iParent = iNode;
            c.oBounds = oUpper;
            const int32_t iChild = int32_t(aNodes.Add(c));
            // The parent is looked up by index again, so no reference to a node is held across
            // Add, which may move the array.
            aNodes[uint32_t(iNode)].iFirstChild = iChild;
            BuildRecursive(iChild, iLevels - 1, pRange, iUpper, oVB);
        }
        if (iLower == 0) return;
        Node c;
        c.iParent = iNode;
        c.oBounds = oLower;
        const int32_t iChild = int32_t(aNodes.Add(c));
        aNodes[uint32_t(iNode)].iSecondChild = iChild;
        iNode = iChild;
        --iLevels;
        pRange += iUpper;
        iCount = iLower;
    }
    // A leaf takes what is left of the range, which can exceed kLeafIndices when the levels ran
    // out. Its eSplitAxis stays 0.
    Node &o = aNodes[uint32_t(iNode)];
    o.iFirstIndex = aIndices.GetCount();
    o.iIndexCount = iCount;
    for (uint32_t i = 0; i < iCount; ++i) aIndices.Add(pRange[i]);
}

bool GFXCullingTree::UpdateIB( GFXIndexBuffer *pIB, const Frustum &oFrustum, const Matrix44 *pMatrix ) const
{
    // The tree's indices are 16-bit: a buffer of another size would be written in the wrong layout.
    if (pIB == nullptr || pIB->GetIndexSize() != 2) return false;
    if (!pIB->Lock(GFXIndexBuffer::kLockModeWrite, 0, 0, GFXIndexBuffer::kLockOptionNone)) return false;
    // The usable count is zero while the buffer is being written, and an empty tree leaves it so
    // and still returns true.
    pIB->SetUsableIndexCount(0);
    Frustum oLocal = oFrustum;
    if (pMatrix) oLocal.Transform(*pMatrix);
    const uint32_t iCapacity = pIB->GetIndexCount();
    uint32_t iUsable = 0;
    if (!aNodes.IsEmpty())
    {
        // Node, then its first child's subtree, then its second child's: an explicit stack. A node
        // wholly inside has every descendant inside (their boxes lie within its box): its subtree's
        // range is copied at once, the same indices in the same order.
        std::vector<int32_t> aStack(1, 0);
        while (!aStack.empty())
        {
            const uint32_t i = uint32_t(aStack.back());
            const Node &o = aNodes[i];
            aStack.pop_back();
            const uint8_t r = oLocal.Intersect(o.oBounds);
            if (r == Frustum::kOutside) continue;
            const uint32_t iCount = (r == Frustum::kInside ? aSubtreeEnd[i] : o.iFirstIndex + o.iIndexCount) - o.iFirstIndex;
            // Clamped to the room left: with a capacity of 99 and 90 used, a range of 48 copies 9.
            // iUsable never passes iCapacity, so the subtraction cannot wrap.
            const uint32_t n = iCount < iCapacity - iUsable ? iCount : iCapacity - iUsable;
            if (n) std::memcpy(pIB->GetLockedData(iUsable), aIndices.GetData() + o.iFirstIndex, n * sizeof(uint16_t));
            iUsable += n;
            // The children's indices were part of the range just copied; visiting them would write
            // them twice.
            if (r == Frustum::kInside) continue;
            // The second child is pushed first so that the first is popped first, which keeps the
            // order of aIndices.
            if (o.iSecondChild >= 0) aStack.push_back(o.iSecondChild);
            if (o.iFirstChild >= 0) aStack.push_back(o.iFirstChild);
        }
    }
    pIB->Unlock();
    pIB->SetUsableIndexCount(iUsable);
    return true;
}

}} // namespace Corvane::EngineCore
