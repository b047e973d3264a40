/*
 * Builds, loads, saves and copies a quadtree over a terrain's chunk grid, and picks the nodes to
 * draw each frame from their screen size. Nodes live in one array and name each other by index;
 * the index is a node's identity, and the roots, child links and active list all depend on it.
 * Build, Load and Copy first empty the tree and empty it again on failure, so a caller finds
 * either a whole tree or none. Update then gathers the cameras, walks down from each root, sorts
 * the chosen nodes and hands over to texture streaming.
 */
#include "EngineCore/HighLevel/Terrain/TerrainChunkTree.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Corvane { namespace EngineCore {

namespace {

constexpr uint32_t kNone               = TerrainChunkTreeNode::kNone;
constexpr uint32_t kFlagsMapsUnavailable = 0x04 | 0x08 | 0x10;
constexpr uint32_t kOptionTerrainsQuality = 9;

// Clearing the lowest set bit leaves zero for a power of two: 8 & 7 is 0, while 6 & 5 is 4. Zero
// is excluded by hand, since it would pass the bit test.
bool IsPowerOfTwo( uint32_t n ) { return n != 0 && (n & (n - 1)) == 0; }

} // namespace

TerrainChunkTree::TerrainChunkTree( Terrain *pOwner )
    : pTerrain(pOwner)
{
    sTextureFileExtension = ".dds";
    // One material for every node mesh: baked lighting from the light map, dynamic shadows both ways
    ResourceFactory *pFactory = Resource::GetFactory();
    // Without a factory the material stays null and the tree still works, so users of
    // GetNodeMaterial must expect null. The reference gained here is given back in the destructor.
    pNodeMaterial = pFactory ? static_cast<GFXMaterial *>(pFactory->CreateTemporaryResource(Resource::kTypeMaterial)) : nullptr;
    if (pNodeMaterial)
    {
        pNodeMaterial->SetPreLightingReceiver(true);
        pNodeMaterial->SetDynLightingShadowCaster(true);
        pNodeMaterial->SetDynLightingShadowReceiver(true);
        pNodeMaterial->SetPreLightingType(2);
    }
}

TerrainChunkTree::~TerrainChunkTree( )
{
    aRoots.RemoveAll();
    DestroyNodes();
    if (pNodeMaterial) pNodeMaterial->Release();
    pNodeMaterial = nullptr;
}

// Gives back what the nodes hold: one reference on the object, whether shared with a chunk or
// created for an interior node, and one on each attached map.
void TerrainChunkTree::DestroyNodes( )
{
    // This comes before the releases because the CRC table keeps uncounted texture pointers, which
    // would dangle once the nodes drop their references.
    ForgetStreamingState();
    for (Node *p : aNodes)
    {
        if (p == nullptr) continue;
        if (p->pObject) p->pObject->Release();
        for (GFXTexture *&t : p->apMaps)
        {
            if (t) t->Release();
            t = nullptr;
        }
        Memory::Delete(p);
    }
    aNodes.RemoveAll();
    aRoots.RemoveAll();
    aActiveNodes.RemoveAll();                                       // they name nodes by index
    iLevelCount = 0;
}

// ------------------------------------------------------------------------------------------------
// Building

void TerrainChunkTree::CopyTerrainSettings( const Terrain &t )
{
    oBoundingBox = t.GetBoundingBox();
    iChunkCountInX = t.GetChunkCountInX();
    iChunkCountInZ = t.GetChunkCountInZ();
    const float fWidth = std::fabs(oBoundingBox.max.x - oBoundingBox.min.x);
    // The width is truncated to whole units: 1000 over 16 chunks gives 62, not 62.5. The limit is
    // the largest float below 2^32; a wider box, or a NaN width, fails the comparison and gives 0
    // instead of an undefined float to integer conversion.
    iChunkWidth = iChunkCountInX != 0 && fWidth < 4294967040.0f ? uint32_t(fWidth / float(iChunkCountInX)) : 0;
    fNodeScreenSizeThreshold = t.GetNodeScreenSizeThreshold();
}

// Adds a node at the end of the array and reports its index, which is written on success alone.
// Each node is its own allocation, so a Node reference stays valid when the array grows.
TerrainChunkTree::Node *TerrainChunkTree::AppendNode( uint32_t iParent, uint32_t &iIndex )
{
    Node *p = Memory::New<Node>();
    if (p == nullptr) return nullptr;
    const uint32_t i = aNodes.Add(p);
    // The array did not take the pointer, so nothing else would free the node.
    if (i == Array<Node *, kMemTerrain>::kInvalidIndex)
    {
        Memory::Delete(p);
        return nullptr;
    }
    p->iParent = iParent;
    p->iFlags = kFlagMeshToBuild;
    iIndex = i;
    return p;
}

// Makes the node a leaf. An index past the terrain's chunks is refused before the node is touched;
// a chunk without an object is accepted and leaves pObject null.
bool TerrainChunkTree::BindLeaf( Node &n, uint32_t iChunk )
{
    if (pTerrain == nullptr || iChunk >= pTerrain->GetChunkCount()) return false;
    n.iChunk = iChunk;
    n.pObject = pTerrain->GetChunkObjectAt(iChunk);
    if (n.pObject) n.pObject->AddRef();
    n.oBox = pTerrain->GetChunkBoundingBoxAt(iChunk);
    return true;
}

// Call after BindLeaf has succeeded: the chunk index and the terrain pointer are used here without
// a test.
void TerrainChunkTree::SetLeafNames( Node &n, bool bWithLight )
{
    n.aMapNames[0] = pTerrain->GetChunkAlbedoMapNameAt(n.iChunk);
    n.aMapNames[1] = pTerrain->GetChunkNormalMapNameAt(n.iChunk);
    if (bWithLight) n.aMapNames[2] = pTerrain->GetChunkLightMapNameAt(n.iChunk);
}

// The node's box must be final before this call, because the object is placed from its centre.
// That position is later what camera distances are measured to.
bool TerrainChunkTree::GiveInteriorObject( Node &n )
{
    ObjectFactory *pFactory = Object::GetFactory();
    n.pObject = pFactory ? pFactory->CreateObject(Object::kTypeShape, 0) : nullptr;
    if (n.pObject == nullptr) return false;
    const Vector3 c = n.oBox.GetCenter();
    Transform &t = n.pObject->GetTransform();
    t.SetTranslation(Vector3(c.x, 0.0f, c.z), Transform::kGlobalSpace);
    t.Invalidate();
    n.pObject->Update(true);
    return true;
}

// Cuts the grid into square blocks along its longer side, one root per block. A grid of 16 x 8
// chunks gives m = 8, M = 16 and k = 2: two roots of 8 x 8 chunks each.
bool TerrainChunkTree::Build( Terrain *pOwner )
{
    DestroyNodes();
    if (pOwner == nullptr || pOwner->GetChunkCount() == 0) return false;
    pTerrain = pOwner;
    CopyTerrainSettings(*pOwner);

    const uint32_t nx = iChunkCountInX, nz = iChunkCountInZ;
    const uint32_t m = std::min(nx, nz), M = std::max(nx, nz);
    if (m == 0) return false;                                       // no grid yet
    const uint32_t k = M / m;
    // Both shapes are kept as they are; each is reported once
    if (M % m != 0)
        Log::WarningF(0, "Terrain quadtree: a %d x %d chunk grid leaves %d chunk rows or columns out of the tree", int(nx), int(nz), int(M % m));
    // Halving 3 gives 1 and 2, so a block of 1 row by 2 columns appears. Its row range splits into
    // an empty half and the row itself, and both halves end as leaves on the same chunk.
    if (!IsPowerOfTwo(m))
        Log::WarningF(0, "Terrain quadtree: blocks of %d x %d chunks give duplicate leaves", int(m), int(m));

    for (uint32_t b = 0; b < k; ++b)
    {
        uint32_t iRoot = 0;
        if (AppendNode(kNone, iRoot) == nullptr || aRoots.Add(iRoot) == Array<uint32_t, kMemTerrain>::kInvalidIndex)
        {
            DestroyNodes();
            return false;
        }
        // Block b starts at s on the longer axis. With 16 x 8 chunks, block 1 covers rows 0 to 7
        // and columns 8 to 15; BuildRecursive takes the row range first.
        const uint32_t s = b * m;
        const bool bAlongX = nx >= nz;
        const bool bOk = bAlongX ? BuildRecursive(iRoot, 0, m, s, s + m) : BuildRecursive(iRoot, s, s + m, 0, m);
        if (!bOk)
        {
            // A grid whose counts name chunks that do not exist, or no memory
            Log::Warning(0, "Terrain quadtree could not be built");
            DestroyNodes();
            return false;
        }
    }
    UpdateLevels();
    Log::MessageF(0, "Terrain quadtree built : %d nodes (total depth : %d)", int(aNodes.GetCount()), int(iLevelCount));
    return true;
}

// Fills the subtree of an existing node for rows [r0, r1) and columns [c0, c1). On false the tree
// is left half built, and Build then destroys it.
bool TerrainChunkTree::BuildRecursive( uint32_t iNode, uint32_t r0, uint32_t r1, uint32_t c0, uint32_t c1 )
{
    // A range of one or zero counts as finished, so recursion also ends for the empty halves of
    // uneven blocks.
    if (r0 + 1 >= r1 && c0 + 1 >= c1)
    {
        Node &n = *aNodes[iNode];
        // Chunks are numbered row by row: with 16 chunks in X, row 2 and column 3 give 3 + 16 * 2
        // = 35.
        if (!BindLeaf(n, c0 + iChunkCountInX * r0)) return false;
        SetLeafNames(n, false);
        return true;
    }
    const uint32_t rm = r0 + (r1 - r0) / 2, cm = c0 + (c1 - c0) / 2;
    // Child order is low rows and low columns, high rows and low columns, low rows and high
    // columns, then high rows and high columns. Child 1 is therefore the neighbour in Z, not in X.
    const uint32_t aRanges[4][4] = { { r0, rm, c0, cm }, { rm, r1, c0, cm }, { r0, rm, cm, c1 }, { rm, r1, cm, c1 } };
    // All four children are appended before any is descended into, so siblings get consecutive
    // indexes: the first root is 0, its children 1 to 4, and the children of node 1 are 5 to 8.
    for (uint32_t k = 0; k < 4; ++k)
    {
        uint32_t iChild = 0;
        if (AppendNode(iNode, iChild) == nullptr) return false;
        aNodes[iNode]->aChildren[k] = iChild;
    }
    for (uint32_t k = 0; k < 4; ++k)
        if (!BuildRecursive(aNodes[iNode]->aChildren[k], aRanges[k][0], aRanges[k][1], aRanges[k][2], aRanges[k][3])) return false;

    // Boxes are known at the leaves first, so the union has to wait until the children have
    // returned.
    Node &n = *aNodes[iNode];
    n.oBox = aNodes[n.aChildren[0]]->oBox;
    for (uint32_t k = 1; k < 4; ++k) n.oBox.AddBox(aNodes[n.aChildren[k]]->oBox);
    return GiveInteriorObject(n);
}

void TerrainChunkTree::UpdateLevels( )
{
    for (uint32_t r : aRoots) UpdateLevelsRecursive(r);
    // The depth is read from node 0, which Build makes the first root. An 8 x 8 block has levels 0
    // to 3, so the count is 4.
    iLevelCount = aNodes.IsEmpty() ? 0 : uint8_t(aNodes[0]->iLevel + 1);
}

// A leaf is level 0; an interior node one above its first child (its first existing child in a
// loaded tree that lacks some; 1 when it has none)
uint8_t TerrainChunkTree::UpdateLevelsRecursive( uint32_t iNode )
{
    Node &n = *aNodes[iNode];
    if (n.iChunk != kNone)
    {
        n.iLevel = 0;
        return 0;
    }
    int iFirst = -1;
    // The walk goes on after the first child has settled this node's level, because the other
    // subtrees need their levels set too.
    for (uint32_t c : n.aChildren)
    {
        if (c == kNone) continue;
        const uint8_t l = UpdateLevelsRecursive(c);
        if (iFirst < 0) iFirst = l;
    }
    n.iLevel = uint8_t(iFirst < 0 ? 1 : iFirst + 1);
    return n.iLevel;
}

void TerrainChunkTree::UpdateBoundingVolumes( )
{
    for (uint32_t r : aRoots) UpdateBoundingVolumesRecursive(r);
}

// Works from the bottom up. Leaf boxes are taken as they stand, and an interior node without
// children keeps the box it has.
void TerrainChunkTree::UpdateBoundingVolumesRecursive( uint32_t iNode )
{
    Node &n = *aNodes[iNode];
    if (n.iChunk != kNone) return;
    // The first child's box replaces the old one instead of being added to it; otherwise an
    // interior box could grow but never shrink after its chunks change.
    bool bFirst = true;
    for (uint32_t c : n.aChildren)
    {
        if (c == kNone) continue;
        UpdateBoundingVolumesRecursive(c);
        if (bFirst) n.oBox = aNodes[c]->oBox;
        else        n.oBox.AddBox(aNodes[c]->oBox);
        bFirst = false;
    }
}

// Does nothing until the terrain is in a scene that has sectors, so it has to be called again once
// they exist.
void TerrainChunkTree::UpdateNodesSectors( )
{
    Scene *pScene = pTerrain ? pTerrain->GetScene() : nullptr;
    SceneSectorManager *pSectors = pScene ? pScene->GetSectorManager() : nullptr;
    if (pSectors == nullptr || pSectors->GetSectorsCount() == 0) return;
    // The sector manager's own placement: the deepest sector holding the box, none outside the root
    for (Node *p : aNodes)
        if (p->pObject) pSectors->UpdateObject(p->pObject, &p->oBox);
}

// ------------------------------------------------------------------------------------------------
// File records and copies

bool TerrainChunkTree::Save( File &f )
{
    UpdateBoundingVolumes();
    // The counts are 16-bit: a larger tree is written empty (and rebuilt by whoever needs it)
    const bool bFits = aNodes.GetCount() <= 0xFFFF && aRoots.GetCount() <= 0xFFFF;
    if (!bFits) Log::WarningF(0, "Terrain quadtree of %d nodes is too large for the file and is not saved", int(aNodes.GetCount()));
    // Two zero counts still make a well-formed record, which Load reads as an empty tree. The
    // false result is what tells the caller that the nodes were not written.
    const uint32_t nRoots = bFits ? aRoots.GetCount() : 0, nNodes = bFits ? aNodes.GetCount() : 0;
    f << uint16_t(nRoots);
    for (uint32_t i = 0; i < nRoots; ++i) f << uint16_t(aRoots[i]);
    f << uint16_t(nNodes);
    for (uint32_t i = 0; i < nNodes; ++i)
    {
        const Node &n = *aNodes[i];
        // Which meshes were built and which maps were missing is this run's state: written as a load sets it
        f << uint32_t(n.iParent) << uint32_t(n.iChunk) << uint32_t((n.iFlags | kFlagMeshToBuild) & ~kFlagsMapsUnavailable);
        // A leaf's record stops at its flags: box, object and names come from its chunk again on
        // loading.
        if (n.iChunk != kNone) continue;
        f << n.oBox.min << n.oBox.max << n.aMapNames[0] << n.aMapNames[1] << n.aMapNames[2];
        for (uint32_t c : n.aChildren) f << uint32_t(c);
    }
    return bFits;
}

// The terrain's chunks must be in place before this call, since leaves are bound to them while the
// records are read. A null owner keeps the terrain already set.
bool TerrainChunkTree::Load( File &f, uint8_t v, Terrain *pOwner )
{
    DestroyNodes();
    if (pOwner) pTerrain = pOwner;
    if (pTerrain) CopyTerrainSettings(*pTerrain);

    bool bOk = pTerrain != nullptr;
    uint16_t nRoots = 0, nNodes = 0;
    f >> nRoots;
    for (uint32_t i = 0; bOk && i < nRoots && !f.HasReadError(); ++i)
    {
        uint16_t r = 0;
        f >> r;
        bOk = aRoots.Add(r) != Array<uint32_t, kMemTerrain>::kInvalidIndex;
    }
    if (bOk) f >> nNodes;
    for (uint32_t i = 0; bOk && i < nNodes && !f.HasReadError(); ++i)
    {
        uint32_t iIndex = 0, iParent = 0, iChunk = 0, iFlags = 0;
        f >> iParent >> iChunk >> iFlags;
        Node *p = AppendNode(iParent, iIndex);
        if (p == nullptr) { bOk = false; break; }
        p->iFlags = (iFlags | kFlagMeshToBuild) & ~kFlagsMapsUnavailable;
        if (iChunk != kNone)
        {
            // A leaf: its chunk's object, box and names
            bOk = BindLeaf(*p, iChunk);
            if (bOk) SetLeafNames(*p, true);
            continue;
        }
        f >> p->oBox.min >> p->oBox.max;
        bOk = f.GetBoundedString(p->aMapNames[0]) && f.GetBoundedString(p->aMapNames[1]);
        // Records up to version 17 hold two names. Asking for a third would eat the bytes of the
        // child indexes; the light map name then stays empty.
        if (bOk && v > 17) bOk = f.GetBoundedString(p->aMapNames[2]);
        for (uint32_t &c : p->aChildren) f >> c;
        bOk = bOk && !f.HasReadError() && GiveInteriorObject(*p);
    }
    // Children and roots must name nodes, each once, no deeper than the level limit
    bOk = bOk && !f.HasReadError() && CheckStructure();
    if (!bOk)
    {
        Log::Warning(0, "Terrain quadtree records are corrupted: the tree is not loaded");
        DestroyNodes();
        return false;
    }
    // Child indexes are used unchecked from here on, and the level walk recurses along them, so
    // both steps must follow CheckStructure.
    LinkParents();
    UpdateLevels();
    // Update falls back to a root when no camera finds it large enough, so roots get their mesh
    // and maps at once. A failure here does not fail the load.
    for (uint32_t r : aRoots)
    {
        BuildNodeMesh(r);
        LoadNodeTextures(r);
    }
    return true;
}

// Walks the links with its own stack, so a damaged file cannot drive deep recursion. A node met
// twice, through a cycle, a shared child or a repeated root, ends the check, which also guarantees
// that the loop finishes.
bool TerrainChunkTree::CheckStructure( ) const
{
    const uint32_t n = aNodes.GetCount();
    std::vector<bool> aSeen(n, false);
    std::vector<std::pair<uint32_t, uint32_t>> aStack;              // node, depth
    for (uint32_t r : aRoots) aStack.emplace_back(r, 1);
    uint32_t iSeen = 0;
    while (!aStack.empty())
    {
        const auto [i, d] = aStack.back();
        aStack.pop_back();
        // The range test must come first, as it protects the lookup in aSeen. Roots have depth 1,
        // so a chain of 32 nodes passes and one of 33 is refused.
        if (i >= n || aSeen[i] || d > kMaxLevelCount) return false;
        aSeen[i] = true;
        ++iSeen;
        for (uint32_t c : aNodes[i]->aChildren)
            if (c != kNone)
            {
                if (aNodes[i]->iChunk != kNone) return false;       // a leaf has no children
                aStack.emplace_back(c, d + 1);
            }
    }
    return iSeen == n;                                              // nothing outside the trees
}

// Once the structure holds: each node's parent is the one whose children name it (ancestor walks
// then end at a root whatever the file's parent fields said)
void TerrainChunkTree::LinkParents( )
{
    for (uint32_t r : aRoots) aNodes[r]->iParent = kNone;
    for (uint32_t i = 0; i < aNodes.GetCount(); ++i)
        for (uint32_t c : aNodes[i]->aChildren)
            if (c != kNone) aNodes[c]->iParent = i;
}

// Nodes are appended in the source's order into an empty array, so every index keeps its meaning
// and roots, parents and children can be copied as plain numbers. Loaded textures are not taken
// over, and pTerrain stays this tree's own.
bool TerrainChunkTree::Copy( const TerrainChunkTree &o )
{
    // Without this test DestroyNodes would empty the source.
    if (&o == this) return true;
    DestroyNodes();
    oBoundingBox = o.oBoundingBox;
    iChunkCountInX = o.iChunkCountInX;
    iChunkCountInZ = o.iChunkCountInZ;
    iChunkWidth = o.iChunkWidth;
    fNodeScreenSizeThreshold = o.fNodeScreenSizeThreshold;
    bool bOk = true;
    for (uint32_t r : o.aRoots) bOk = bOk && aRoots.Add(r) != Array<uint32_t, kMemTerrain>::kInvalidIndex;
    for (uint32_t i = 0; bOk && i < o.aNodes.GetCount(); ++i)
    {
        const Node &s = *o.aNodes[i];
        uint32_t iIndex = 0;
        Node *p = AppendNode(s.iParent, iIndex);
        if (p == nullptr) { bOk = false; break; }
        p->iFlags = (s.iFlags | kFlagMeshToBuild) & ~kFlagsMapsUnavailable;
        if (s.iChunk != kNone)
        {
            bOk = BindLeaf(*p, s.iChunk);
            if (bOk) SetLeafNames(*p, true);
            continue;
        }
        p->oBox = s.oBox;
        for (uint32_t k = 0; k < 3; ++k) p->aMapNames[k] = s.aMapNames[k];
        for (uint32_t k = 0; k < 4; ++k) p->aChildren[k] = s.aChildren[k];
        bOk = GiveInteriorObject(*p);
    }
    if (!bOk)
    {
        // This terrain lacks a chunk that the other tree names, or no memory
        DestroyNodes();
        return false;
    }
    UpdateLevels();
    return true;
}

// ------------------------------------------------------------------------------------------------
// Level-of-detail selection

void TerrainChunkTree::Update( const Array<Object *, 0> &aCameras )
{
    if (pTerrain == nullptr || aCameras.IsEmpty()) return;
    // The three camera arrays run in parallel: entry k of each belongs to the same camera, which
    // is why non-cameras are skipped before anything is added.
    aCameraPositions.RemoveAll(false);
    aCameraFrustums.RemoveAll(false);
    aCameraAttributes.RemoveAll(false);
    for (Object *p : aCameras)
    {
        const ObjectCameraAttributes *pCamera = p ? p->GetCameraAttributes() : nullptr;
        if (pCamera == nullptr) continue;                           // only cameras look
        if (aCameraAttributes.Add(pCamera) == Array<const ObjectCameraAttributes *, kMemTerrain>::kInvalidIndex ||
            aCameraPositions.Add(p->GetTransform().GetTranslation(Transform::kGlobalSpace)) == Array<Vector3, kMemTerrain>::kInvalidIndex ||
            aCameraFrustums.Add(pCamera->GetFrustum()) == Array<Frustum, kMemTerrain>::kInvalidIndex)
        {
            // Clearing this one array is enough to make Update return below, leaving the previous
            // active list as it was.
            aCameraAttributes.RemoveAll(false);
            break;
        }
    }
    if (aCameraAttributes.IsEmpty()) return;

    oBoundingBox = pTerrain->GetBoundingBox();
    Scene *pScene = pTerrain->GetScene();
    if (sPackName.IsEmpty() && pScene) sPackName = pScene->ExtractPackName(false);

    const GameFactory *pGames = Kernel::GetInstance()->pGameFactory;
    if (pGames && pGames->GetGameCount() > 0 && pGames->GetGameAt(0))
    {
        // Levels 0 to 4; a larger option value reads as 4 (the level rule divides by 5 - q)
        const uint8_t q = uint8_t(std::min<uint32_t>(pGames->GetGameAt(0)->GetOption(kOptionTerrainsQuality), 4));
        // The option is clamped before it is narrowed to 8 bits: 256 reads as 4, where a bare cast
        // would wrap it to 0.
        if (q != iVisualQuality)
        {
            iVisualQuality = q;
            HandleVisualQualityChange();
        }
    }

    aActiveNodes.RemoveAll(false);
    // No active node lies inside another's block, so a tree built on a power-of-two grid has at
    // most as many as there are chunks.
    aActiveNodes.Reserve(pTerrain->GetChunkCount());
    // A root that does not qualify is drawn itself, so a distant terrain still gets one node per
    // root.
    for (uint32_t r : aRoots)
        if (!UpdateRecursive(r)) AppendActiveNode(r, false);
    std::sort(aActiveNodes.begin(), aActiveNodes.end(), NodeSortFunc);
    StreamTextures();
}

// True means the node's whole block is now covered by active nodes; false means nothing was
// appended and the caller must cover it. With a threshold of 0.5, a node of size 0.8 and leaf
// children of 0.6, 0.4, 0.3 and 0.2, the first child appends itself, the other three are appended
// below, and the parent is left out.
bool TerrainChunkTree::UpdateRecursive( uint32_t iNode )
{
    const Node &n = *aNodes[iNode];
    bool bQualifies = false;
    for (const ObjectCameraAttributes *pCamera : aCameraAttributes)
        if (pCamera->ComputeScreenSize(n.oBox) >= fNodeScreenSizeThreshold) { bQualifies = true; break; }
    if (!bQualifies) return false;

    bool aRefined[4] = { false, false, false, false }, bAny = false;
    for (uint32_t k = 0; k < 4; ++k)
        if (n.aChildren[k] != kNone)
        {
            // No early exit once a child is refined: each call may append nodes, so all children
            // must be visited.
            aRefined[k] = UpdateRecursive(n.aChildren[k]);
            bAny |= aRefined[k];
        }
    if (bAny)
    {
        // Siblings of a refined child stay at their own level; a missing child is never drawn
        for (uint32_t k = 0; k < 4; ++k)
            if (!aRefined[k] && n.aChildren[k] != kNone) AppendActiveNode(n.aChildren[k], false);
        return true;
    }
    AppendActiveNode(iNode, true);
    // The node now stands for its whole block, so the finer meshes and maps can go. No descendant
    // was appended, so no active entry holds one of their uncounted map pointers.
    if (n.iChunk == kNone)
        for (uint32_t c : n.aChildren)
            if (c != kNone) UnloadResourcesRecursive(c);
    return true;
}

void TerrainChunkTree::AppendActiveNode( uint32_t iNode, bool bExactForFirst )
{
    const Node &n = *aNodes[iNode];
    ActiveNode a;
    a.iNode = iNode;
    const Vector3 p = n.pObject ? n.pObject->GetTransform().GetTranslation(Transform::kGlobalSpace) : n.oBox.GetCenter();
    // The largest finite float, so that the first camera's distance replaces it.
    a.fSquaredDistance = 3.4028235e38f;
    for (uint32_t k = 0; k < aCameraPositions.GetCount(); ++k)
    {
        a.fSquaredDistance = std::min(a.fSquaredDistance, aCameraPositions[k].SqrDistTo(p));
        // One camera that sees the box settles visibility; the remaining ones still count for the
        // distance.
        if (a.iVisible) continue;
        // The exact test is kept for the first camera and for nodes that qualified by size. Other
        // cameras, and nodes that merely fill in for a block, use the fast one.
        if (k == 0 && bExactForFirst) a.iVisible = aCameraFrustums[0].Intersect(n.oBox);
        else                          a.iVisible = aCameraFrustums[k].IntersectFast(n.oBox) ? 1 : 0;
    }
    for (uint32_t k = 0; k < 3; ++k) a.apMaps[k] = n.apMaps[k];
    aActiveNodes.Add(a);                                            // room was reserved; a failure drops the node this frame
}

// Visible first, then nearest; the node index settles ties so that frames repeat exactly
bool TerrainChunkTree::NodeSortFunc( const ActiveNode &a, const ActiveNode &b )
{
    // Reduced to yes or no, so that two visible nodes with different nonzero values are still
    // ordered by distance.
    const bool va = a.iVisible != 0, vb = b.iVisible != 0;
    if (va != vb) return va;
    if (a.fSquaredDistance != b.fSquaredDistance) return a.fSquaredDistance < b.fSquaredDistance;
    return a.iNode < b.iNode;
}

// ------------------------------------------------------------------------------------------------
// Height and normal under a point

Vector3 TerrainChunkTree::GetVertexNormal( float x, float z, bool bInterpolate ) const
{
    float fz = 0.0f, fx = 0.0f;
    const TerrainGeometryMap *pMap = LocateMap(x, z, fz, fx);
    // Tested before the size is used below; without height data the ground counts as flat and the
    // normal points straight up.
    if (pMap == nullptr || pMap->IsEmpty()) return Vector3(0.0f, 1.0f, 0.0f);
    if (bInterpolate) return pMap->GetInterpolatedNormal(fz, fx);
    // Fractions run from 0 to 1 across the cell. With 33 samples a side, s is 32: 0.5 picks sample
    // 16, 0.99 is cut down to 31, and 1 reaches the last one, 32.
    const float s = float(pMap->GetSize() - 1);
    return pMap->GetNormal(uint8_t(s * fz), uint8_t(s * fx));
}

}} // namespace Corvane::EngineCore
