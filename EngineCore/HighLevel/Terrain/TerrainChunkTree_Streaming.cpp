// Node meshes and node texture streaming of the chunk tree (see TerrainChunkTree.h)
#include "EngineCore/HighLevel/Terrain/TerrainChunkTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

constexpr uint32_t kNone                 = TerrainChunkTreeNode::kNone;
// The three bits that UnavailableFlag yields for map indexes 0, 1 and 2, tested together where one
// missing map is enough to give up on the whole node.
constexpr uint32_t kFlagsMapsUnavailable = 0x04 | 0x08 | 0x10;
constexpr float    kSkirtDepth           = 10.0f;

// Map index k runs 0 albedo, 1 normal map, 2 light map. The shift relies on the three flag bits
// being adjacent and in that order: with albedo at 0x04, k = 2 gives 0x10. The preloading bits
// follow the same rule.
uint32_t UnavailableFlag( uint32_t k ) { return TerrainChunkTree::kFlagAlbedoUnavailable << k; }
uint32_t PreloadingFlag ( uint32_t k ) { return TerrainChunkTree::kFlagAlbedoPreloading << k; }

// A node map name from the scene file, as a relative name below the texture folder: "\" becomes
// "/"; an absolute name, a drive, "..", ":" or a control character refuses it
bool SafeMapName( const String &sName, String &sOut )
{
    sOut = sName;
    const uint32_t n = sOut.GetLength();
    char *p = sOut.GetBuffer();
    for (uint32_t i = 0; i < n; ++i)
    {
        // The slash is converted before the confinement check, so that a backslash form such as
        // "rocks\..\.." is judged in the same shape as its "/" form. sOut has already been altered
        // when the name is refused, so callers must not use it then.
        if (p[i] == '\\') p[i] = '/';
        if (p[i] == ':') return false;
    }
    return FileUtils::IsConfinedName(p, n);
}

// The path part of a URL: unreserved characters and "/" stay, every other byte becomes %XX
String EncodeURLPath( const String &s )
{
    static const char kHex[] = "0123456789ABCDEF";
    String sOut;
    for (uint32_t i = 0; i < s.GetLength(); ++i)
    {
        // The unsigned cast matters: a byte above 0x7F would be negative where char is signed, and
        // c >> 4 would then index outside kHex. A space (0x20) becomes %20, and the byte 0xC3
        // becomes %C3.
        const uint8_t c = uint8_t(s.GetAt(i));
        const bool bKeep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (bKeep) sOut += char(c);
        else
        {
            sOut += '%';
            sOut += kHex[c >> 4];
            sOut += kHex[c & 15];
        }
    }
    return sOut;
}

// A map without a name counts as present, so a node with no names at all is complete. A named map
// that is marked unavailable still counts as missing here, unlike in NeedsMap, which stops asking
// for it.
bool HasAllMaps( const TerrainChunkTreeNode &n )
{
    for (uint32_t k = 0; k < 3; ++k)
        if (n.apMaps[k] == nullptr && !n.aMapNames[k].IsEmpty()) return false;
    return true;
}

bool NeedsMap( const TerrainChunkTreeNode &n, uint32_t k )
{
    return n.apMaps[k] == nullptr && !n.aMapNames[k].IsEmpty() && (n.iFlags & UnavailableFlag(k)) == 0;
}

GFXTexture *GetTexture( const String &sName )
{
    ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    return pFactory ? static_cast<GFXTexture *>(pFactory->GetResource(Resource::kTypeTexture, sName)) : nullptr;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Node meshes

bool TerrainChunkTree::BuildNodeMesh( uint32_t iNode )
{
    // Success is also reported when the build flag is clear. On every failure the flag stays set,
    // so StreamTextures tries again on the next frame while the node is active.
    if (iNode >= aNodes.GetCount() || pTerrain == nullptr) return false;
    Node &n = *aNodes[iNode];
    if (!(n.iFlags & kFlagMeshToBuild)) return true;
    ObjectShapeAttributes *pShape = n.pObject ? n.pObject->GetShapeAttributes() : nullptr;
    ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    if (pShape == nullptr || pFactory == nullptr) return false;

    GFXMesh *pMesh = GetMeshFromLRUCache(iNode);
    // The cache keeps its own reference, so one is added here. A newly created mesh already comes
    // with one, and both paths are then balanced by the single Release after the mesh instance has
    // been set up.
    if (pMesh) pMesh->AddRef();
    else
    {
        pMesh = static_cast<GFXMesh *>(pFactory->CreateTemporaryResource(Resource::kTypeMesh));
        if (pMesh == nullptr) return false;
        if (!FillNodeMesh(n, *pMesh))
        {
            pMesh->Release();
            return false;
        }
        AddMeshToLRUCache(iNode, pMesh);
    }

    GFXMeshInstance *pInstance = pShape->GetMeshInstance();
    if (pInstance) pInstance->SetMesh(pMesh);                       // a different mesh is released
    else if (pShape->CreateMeshInstance(pMesh)) pInstance = pShape->GetMeshInstance();
    if (pInstance) pInstance->SetMaterial(0, pNodeMaterial);
    n.pObject->Update(true);
    pMesh->Release();
    if (pInstance == nullptr) return false;
    n.iFlags &= ~kFlagMeshToBuild;
    // Without this mark UnloadResourcesRecursive would leave the subtree at once and the mesh
    // would stay attached.
    MarkResources(iNode);
    return true;
}

// Samples the terrain on a grid of (s + 1) x (s + 1) vertices centred on the node's object. Nodes
// without a chunk also get a skirt, a strip hanging from each side that covers gaps against
// neighbours of another detail level. The caller must have checked pTerrain and n.pObject.
bool TerrainChunkTree::FillNodeMesh( const Node &n, GFXMesh &oMesh ) const
{
    const uint32_t s = pTerrain->GetChunkSize();
    // The file reader keeps the size within 1..253, so that 16-bit indexes never wrap
    assert(s >= 1 && s <= 253);
    if (s < 1 || s > 253) return false;
    const bool bInterior = n.iChunk == kNone;
    const uint32_t w = s + 1;
    // For s = 4, w is 5: 25 grid vertices plus 20 for the skirt, and 96 grid indexes plus 96 for
    // the skirt. At the limit s = 253 an interior node has 64516 + 1016 = 65532 vertices, which
    // still fits 16-bit indexes; s = 254 would need 66045.
    const uint32_t nGrid = w * w, nVertices = nGrid + (bInterior ? 4 * w : 0);
    const uint32_t nIndexes = 6 * s * s + (bInterior ? 24 * s : 0);

    GFXMeshSubset *pSubset = oMesh.CreateSubset();
    GFXVertexBuffer *pVB = nullptr;
    GFXIndexBuffer *pIB = nullptr;
    bool bOk = pSubset && GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatPNT, GFXVertexBuffer::kUsageStatic, 0, nVertices, &pVB) &&
               GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageStatic, 0, nIndexes, &pIB);
    if (bOk && pVB->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone))
    {
        // The step comes from the x extent and serves both axes, so the grid is square. A box 256
        // wide with s = 32 gives a step of 8 and an offset of -128, so the vertices run from -128
        // to 128 around the object.
        const float fStep = std::floor(std::fabs(n.oBox.max.x - n.oBox.min.x) / float(s));
        const float fOffset = -float(s / 2) * fStep;
        const Vector3 o = n.pObject->GetTransform().GetTranslation(Transform::kGlobalSpace);
        const float fInvS = 1.0f / float(s);
        for (uint32_t i = 0; i < w; ++i)
            for (uint32_t k = 0; k < w; ++k)
            {
                const uint32_t v = i * w + k;
                const float x = fOffset + fStep * float(i), z = fOffset + fStep * float(k);
                float h = 0.0f;
                Vector3 vNormal;
                // Sampling uses global coordinates while the stored x and z are relative to the
                // object, hence the added translation.
                GetVertexSample(o.x + x, o.z + z, h, vNormal);
                pVB->SetPosition(v, x, h, z);
                pVB->SetNormal(v, vNormal.x, vNormal.y, vNormal.z);
                // The first texture coordinate follows Z and the second follows X, the same order
                // in which ChooseBestTexturesAndUVsForActiveNode computes offset and scale.
                // Swapping one without the other would misplace a map borrowed from an ancestor.
                pVB->SetTexCoord(v, 0, float(k) * fInvS, float(i) * fInvS);
            }
        if (bInterior)
        {
            // Sides k = 0, k = s, i = 0, i = s, each from index 0 to s, hanging below the grid
            const float fMinY = pTerrain->GetBoundingBox().min.y;
            for (uint32_t iSide = 0; iSide < 4; ++iSide)
                for (uint32_t j = 0; j < w; ++j)
                {
                    // Each side has its own row of w skirt vertices after the grid, so corners are
                    // stored twice. Normal and texture coordinates are copied from the edge vertex
                    // so that shading continues down the strip. With an edge height of 3 and a
                    // terrain minimum of 0, the lower vertex ends at 0 and not at -7.
                    const uint32_t g = SideVertex(iSide, j, s), v = nGrid + iSide * w + j;
                    const float *p = pVB->GetPosition(g);
                    pVB->SetPosition(v, p[0], std::max(p[1] - kSkirtDepth, fMinY), p[2]);
                    pVB->SetNormal(v, pVB->GetNormal(g));
                    pVB->SetTexCoord(v, 0, pVB->GetTexCoord(g, 0));
                }
        }
        pVB->Unlock();
    }
    else bOk = false;
    if (bOk && pIB->Lock(GFXIndexBuffer::kLockModeWrite, 0, 0, GFXIndexBuffer::kLockOptionNone))
    {
        uint32_t x = 0;
        for (uint32_t i = 0; i < s; ++i)
            for (uint32_t k = 0; k < s; ++k)
            {
                // Two triangles per cell share the diagonal p00 to p11. With w = 5, i = 1 and k =
                // 2 the corners are 7, 8, 12 and 13, giving 7, 8, 13 and 13, 12, 7.
                const uint32_t p00 = i * w + k, p01 = p00 + 1, p10 = p00 + w, p11 = p10 + 1;
                pIB->SetIndex(x++, p00); pIB->SetIndex(x++, p01); pIB->SetIndex(x++, p11);
                pIB->SetIndex(x++, p11); pIB->SetIndex(x++, p10); pIB->SetIndex(x++, p00);
            }
        if (bInterior)
            for (uint32_t iSide = 0; iSide < 4; ++iSide)
                for (uint32_t j = 0; j < s; ++j)
                {
                    const uint32_t g0 = SideVertex(iSide, j, s), g1 = SideVertex(iSide, j + 1, s);
                    // The lower vertices use the row layout written above, nGrid + iSide * w + j.
                    // Each side has s quads over w vertices, so j + 1 stays inside the side's own
                    // row.
                    const uint32_t t0 = nGrid + iSide * w + j, t1 = t0 + 1;
                    pIB->SetIndex(x++, g0); pIB->SetIndex(x++, g1); pIB->SetIndex(x++, t1);
                    pIB->SetIndex(x++, t1); pIB->SetIndex(x++, t0); pIB->SetIndex(x++, g0);
                }
        pIB->Unlock();
    }
    else bOk = false;
    if (bOk)
    {
        pSubset->SetVB(pVB);
        pSubset->SetIB(pIB);
        oMesh.ComputeBoundingVolumes();
    }
    // The local references are dropped on success and failure alike, so a buffer that was created
    // before a later step failed is not leaked.
    if (pVB) pVB->Release();
    if (pIB) pIB->Release();
    return bOk;
}

// GetVertexHeight and GetVertexNormal without interpolation, sharing the cell lookup
void TerrainChunkTree::GetVertexSample( float x, float z, float &fHeight, Vector3 &vNormal ) const
{
    float fz = 0.0f, fx = 0.0f;
    const TerrainGeometryMap *pMap = LocateMap(x, z, fz, fx);
    fHeight = 0.0f;
    vNormal = Vector3(0.0f, 1.0f, 0.0f);
    // Outside the maps, or over an empty one, the sample stays at height 0 with a normal pointing
    // straight up, so the vertex is still well defined.
    if (pMap == nullptr || pMap->IsEmpty()) return;
    const float s = float(pMap->GetSize() - 1);
    // The cast truncates to a stored sample: in a map of size 33, a fraction of 0.51 gives 16.32
    // and so sample 16. Height and normal are read from the same sample.
    const uint8_t c = uint8_t(s * fz), r = uint8_t(s * fx);
    fHeight = pMap->GetHeight(c, r);
    vNormal = pMap->GetNormal(c, r);
}

// Only the instance lets go of the mesh. An entry in the mesh cache stays, so a node that becomes
// active again soon can get its mesh back without sampling the terrain. Callers whose geometry
// changed must therefore clear the caches as well.
void TerrainChunkTree::DestroyNodeMesh( uint32_t iNode )
{
    if (iNode >= aNodes.GetCount()) return;
    Node &n = *aNodes[iNode];
    ObjectShapeAttributes *pShape = n.pObject ? n.pObject->GetShapeAttributes() : nullptr;
    if (GFXMeshInstance *pInstance = pShape ? pShape->GetMeshInstance() : nullptr)
        pInstance->SetMesh(nullptr);                                // released; skinning data reset
    n.iFlags |= kFlagMeshToBuild;
}

void TerrainChunkTree::EditionNeedsChunkMeshToBeLoaded( uint32_t iChunk, bool bLoad )
{
    for (uint32_t i = 0; i < aNodes.GetCount(); ++i)
        if (aNodes[i]->iChunk == iChunk)
        {
            if (bLoad) BuildNodeMesh(i);
            else       DestroyNodeMesh(i);
            return;
        }
}

// ------------------------------------------------------------------------------------------------
// Caches and shared textures

void TerrainChunkTree::AddTextureToLRUCache( GFXTexture *p )
{
    if (p == nullptr || aTextureCache.Contains(p)) return;
    // Entries leave in the order they were added, as neither a lookup nor a repeated add moves one
    // to the end. Evicting releases only the cache's reference; a texture still attached to a node
    // lives on.
    if (aTextureCache.GetCount() >= kCacheSize)
    {
        aTextureCache[0]->Release();
        aTextureCache.RemoveAt(0);
    }
    // The reference is taken only when the entry was stored, otherwise nothing would ever release
    // it.
    if (aTextureCache.Add(p) != Array<GFXTexture *, kMemTerrain>::kInvalidIndex) p->AddRef();
}

// Duplicates are not looked for: BuildNodeMesh adds a mesh only after a lookup for the same node
// has failed. Two entries for one node would make the lookup return the older mesh.
void TerrainChunkTree::AddMeshToLRUCache( uint32_t iNode, GFXMesh *p )
{
    if (p == nullptr) return;
    if (aMeshCache.GetCount() >= kCacheSize)
    {
        aMeshCache[0].pMesh->Release();
        aMeshCache.RemoveAt(0);
    }
    LRUMeshInfo e;
    e.iNode = iNode;
    e.pMesh = p;
    if (aMeshCache.Add(e) != Array<LRUMeshInfo, kMemTerrain>::kInvalidIndex) p->AddRef();
}

GFXMesh *TerrainChunkTree::GetMeshFromLRUCache( uint32_t iNode ) const
{
    for (const LRUMeshInfo &e : aMeshCache)
        if (e.iNode == iNode) return e.pMesh;
    return nullptr;
}

void TerrainChunkTree::ClearCaches( )
{
    for (GFXTexture *p : aTextureCache) p->Release();
    aTextureCache.RemoveAll();
    for (LRUMeshInfo &e : aMeshCache) e.pMesh->Release();
    aMeshCache.RemoveAll();
}

GFXTexture *TerrainChunkTree::SearchForTextureWithSameCrc32( uint32_t iCrc ) const
{
    // A checksum of 0 stands for "unknown" and is never shared or remembered, otherwise unrelated
    // textures without a checksum would be taken for one another.
    if (iCrc == 0) return nullptr;
    for (const TextureInfo &e : aSharedTextures)
        if (e.iCrc == iCrc) return e.pTexture;
    return nullptr;
}

uint32_t TerrainChunkTree::GetTextureCrc32UseCount( uint32_t iCrc ) const
{
    for (const TextureInfo &e : aSharedTextures)
        if (e.iCrc == iCrc) return e.iUseCount;
    return 0;
}

// Counts the node maps that use the texture with this checksum. The list adds no reference of its
// own, so each attach must be paired with ForgetTextureWithCrc32 when the map is unloaded, or the
// list would keep a pointer after the last release.
void TerrainChunkTree::RememberTextureWithCrc32( uint32_t iCrc, GFXTexture *p )
{
    if (iCrc == 0) return;
    for (TextureInfo &e : aSharedTextures)
        if (e.iCrc == iCrc)
        {
            ++e.iUseCount;
            return;
        }
    TextureInfo e;
    e.iCrc = iCrc;
    e.pTexture = p;
    e.iUseCount = 1;
    aSharedTextures.Add(e);                                         // not shared when it cannot grow
}

void TerrainChunkTree::ForgetTextureWithCrc32( uint32_t iCrc )
{
    for (uint32_t i = 0; i < aSharedTextures.GetCount(); ++i)
        if (aSharedTextures[i].iCrc == iCrc)
        {
            if (--aSharedTextures[i].iUseCount == 0) aSharedTextures.RemoveAt(i);
            return;
        }
}

// Cancels the pending preload and forgets caches and sharing records. The file manager needs the
// path, so it is told before ClearPendingPreload empties it. Maps attached to nodes are not
// released here.
void TerrainChunkTree::ForgetStreamingState( )
{
    FileManager *pFiles = Kernel::GetInstance()->pFileManager;
    if (pFiles && !sPendingPreloadPath.IsEmpty())
    {
        pFiles->RemovePreloadingFile(sPendingPreloadPath);
        pFiles->RemovePreloadedFile(sPendingPreloadPath);
    }
    ClearPendingPreload();
    sPendingDownload.Empty();
    ClearCaches();                                                  // mesh entries name nodes by index
    aSharedTextures.RemoveAll();
}

// ------------------------------------------------------------------------------------------------
// Node textures

void TerrainChunkTree::ClearPendingPreload( )
{
    sPendingPreloadName.Empty();
    sPendingPreloadPath.Empty();
}

// Takes over one reference supplied by the caller, which UnloadNodeMap releases later; that is why
// a shared texture gets an AddRef before it is passed in. The slot must be empty, as a previous
// pointer is overwritten without a release.
bool TerrainChunkTree::AttachMap( uint32_t iNode, uint32_t k, GFXTexture *p, uint32_t iCrc )
{
    Node &n = *aNodes[iNode];
    MarkResources(iNode);
    n.apMaps[k] = p;
    n.aMapCRCs[k] = iCrc;
    RememberTextureWithCrc32(iCrc, p);
    return true;
}

void TerrainChunkTree::UnloadNodeMap( uint32_t iNode, uint32_t k )
{
    if (iNode >= aNodes.GetCount() || k >= 3) return;
    Node &n = *aNodes[iNode];
    // This comes before the test for an attached texture because a map that is still preloading
    // has none. Leaving earlier would keep the pending name set, and LoadNodeTextures would go on
    // holding back the other maps.
    if (!n.aMapNames[k].IsEmpty() && n.aMapNames[k] == sPendingPreloadName)
    {
        if (FileManager *pFiles = Kernel::GetInstance()->pFileManager)
        {
            pFiles->RemovePreloadingFile(sPendingPreloadPath);
            pFiles->RemovePreloadedFile(sPendingPreloadPath);
        }
        ClearPendingPreload();
        n.iFlags &= ~PreloadingFlag(k);
    }
    if (n.apMaps[k] == nullptr) return;
    // The sharing count drops before the release, so that LoadPackMap cannot later find an entry
    // whose last user is gone.
    if (n.aMapCRCs[k] != 0) ForgetTextureWithCrc32(n.aMapCRCs[k]);
    n.aMapCRCs[k] = 0;
    n.apMaps[k]->Release();
    n.apMaps[k] = nullptr;
}

// Called each frame for the subtrees below the active nodes: a subtree that holds nothing is left
// at once (its meshes are destroyed already, so flag 0x02 is set there)
void TerrainChunkTree::UnloadResourcesRecursive( uint32_t iNode )
{
    if (iNode >= aNodes.GetCount()) return;
    Node &n = *aNodes[iNode];
    if (!n.bHoldsResources)
    {
        n.iFlags |= kFlagMeshToBuild;
        return;
    }
    DestroyNodeMesh(iNode);
    for (uint32_t k = 0; k < 3; ++k) UnloadNodeMap(iNode, k);
    if (n.iChunk == kNone)
        for (uint32_t c : n.aChildren)
            if (c != kNone) UnloadResourcesRecursive(c);            // depth bounded by the tree's checks
    // Cleared only after the children were visited, since they rely on being reached through this
    // node. Until something is marked again, the next frame's call ends at the early return.
    n.bHoldsResources = false;
}

// Marks the node and its ancestors, stopping at the first one already marked. This works because a
// marked node has only marked ancestors; UnloadResourcesRecursive depends on that to reach a
// loaded node from above.
void TerrainChunkTree::MarkResources( uint32_t iNode )
{
    for (uint32_t p = iNode; p != kNone && !aNodes[p]->bHoldsResources; p = aNodes[p]->iParent) aNodes[p]->bHoldsResources = true;
}

void TerrainChunkTree::SetNodeMapNameAt( uint32_t iNode, uint32_t k, const String &s )
{
    if (iNode >= aNodes.GetCount() || k >= 3) return;
    Node &n = *aNodes[iNode];
    if (n.aMapNames[k] == s) return;
    // The caches may hold references to the texture about to be replaced, so they are emptied
    // first. The unload must also precede the new name, because a pending preload is recognised by
    // the old one.
    if (n.apMaps[k]) ClearCaches();
    UnloadNodeMap(iNode, k);
    n.aMapNames[k] = s;
    n.iFlags &= ~UnavailableFlag(k);
}

// Returns true when a texture was attached, which StreamTextures uses to restart its frame
// counter. A false result can mean that nothing is needed, that a file is still on its way, or
// that a map was given up. Root nodes take all their maps in one call; other nodes attach at most
// one per call.
bool TerrainChunkTree::LoadNodeTextures( uint32_t iNode )
{
    if (iNode >= aNodes.GetCount() || pTerrain == nullptr) return false;
    Node &n = *aNodes[iNode];
    const bool bRoot = n.iParent == kNone;
    const bool bDownload = !pTerrain->GetDatasURL().IsEmpty();
    bool bAttached = false;
    for (uint32_t k = 0; k < 3; ++k)
    {
        if (!NeedsMap(n, k)) continue;
        String sName;
        if (!SafeMapName(n.aMapNames[k], sName))
        {
            n.iFlags |= UnavailableFlag(k);                         // never asked for
            continue;
        }
        if (bRoot)
        {
            bAttached |= LoadRootMap(iNode, k, sName);                  // every map in this call
            continue;
        }
        if (bDownload)
        {
            bool bStop = false;
            if (LoadDownloadedMap(iNode, k, sName, bStop)) return true;
            if (bStop) return false;
            continue;
        }
        // One preload runs at a time for the whole tree. While another name is pending this map is
        // skipped; the pending name itself must pass, since LoadPackMap is what notices that its
        // file has arrived.
        if (!sPendingPreloadName.IsEmpty() && sPendingPreloadName != n.aMapNames[k]) continue;
        if (LoadPackMap(iNode, k, sName)) return true;                  // later maps wait for the next call
    }
    return bAttached;
}

// The texture resource attached and cached; a failure marks the map unavailable
bool TerrainChunkTree::AttachResource( uint32_t iNode, uint32_t k, const String &sResource, uint32_t iCrc )
{
    GFXTexture *p = GetTexture(sResource);
    if (p == nullptr)
    {
        aNodes[iNode]->iFlags |= UnavailableFlag(k);
        return false;
    }
    AttachMap(iNode, k, p, iCrc);
    AddTextureToLRUCache(p);
    return true;
}

bool TerrainChunkTree::LoadRootMap( uint32_t iNode, uint32_t k, const String &sName )
{
    // Root maps are looked up under the kernel's current pack name, not sPackName as in
    // LoadPackMap. The checksum is passed as 0, which keeps these textures out of the sharing
    // list.
    String sFull(Kernel::GetInstance()->GetPackName());
    sFull += sName;
    return AttachResource(iNode, k, sFull, 0);
}

// Moves one map a step further per call. The first call normally starts a preload and returns
// false, calls made while the file is preloading change nothing, and the call that finds it
// preloaded attaches the texture. A matching checksum or an already loaded resource attaches at
// once.
bool TerrainChunkTree::LoadPackMap( uint32_t iNode, uint32_t k, const String &sName )
{
    Node &n = *aNodes[iNode];
    Kernel *pKernel = Kernel::GetInstance();
    FileManager *pFiles = pKernel->pFileManager;
    ResourceFactory *pFactory = pKernel->pResourceFactory;
    if (pFiles == nullptr || pFactory == nullptr) return false;

    // The pushed name must be popped exactly once, so the branches below set bAttached and fall
    // through to PopPackName; a return among them would leave the pack name in place for later
    // code.
    pKernel->PushPackName(sPackName);
    String sFolder(pKernel->GetWorkPath());
    sFolder += sPackName;
    sFolder += pFactory->GetRootDirectory();
    sFolder += pFactory->GetDirectory(Resource::kTypeTexture);
    String sPath;
    // Two names are built for one map: a full file path with extension for the file manager, and
    // the pack name plus map name for the resource factory. An unusable path gets checksum 0 and
    // marks the map unavailable.
    const bool bPath = FileUtils::JoinConfined(sFolder, sName, sPath);
    sPath += sTextureFileExtension;
    String sResource(sPackName);
    sResource += sName;
    const uint32_t iCrc = bPath ? pFiles->GetCRCInPackFile(sPath) : 0;
    const uint32_t iUnavailable = UnavailableFlag(k), iPreloading = PreloadingFlag(k);
    bool bAttached = false;

    if (!bPath)
    {
        n.iFlags |= iUnavailable;
    }
    else if (GFXTexture *pShared = SearchForTextureWithSameCrc32(iCrc))
    {
        pShared->AddRef();
        bAttached = AttachMap(iNode, k, pShared, iCrc);
        ClearPendingPreload();
    }
    else if (pFactory->IsResourceLoaded(Resource::kTypeTexture, sResource))
    {
        if (GFXTexture *p = GetTexture(sResource))
        {
            bAttached = AttachMap(iNode, k, p, iCrc);
            AddTextureToLRUCache(p);
        }
        ClearPendingPreload();
    }
    else if (pFiles->IsFileRejected(sPath))
    {
        n.iFlags = (n.iFlags | iUnavailable) & ~iPreloading;
        ClearPendingPreload();
    }
    else if (!pFiles->IsFilePreloading(sPath))
    {
        if (pFiles->IsFilePreloaded(sPath))
        {
            n.iFlags &= ~iPreloading;
            ClearPendingPreload();
            bAttached = AttachResource(iNode, k, sResource, iCrc);
        }
        else if (!pFiles->PreloadFile(sPath))
        {
            n.iFlags = (n.iFlags | iUnavailable) & ~iPreloading;
            ClearPendingPreload();
        }
        else
        {
            sPendingPreloadName = n.aMapNames[k];
            sPendingPreloadPath = sPath;
            n.iFlags |= iPreloading;
            // Nothing is attached yet, but the node must be marked so that unloading its subtree
            // reaches UnloadNodeMap and cancels the preload.
            MarkResources(iNode);
        }
    }
    pKernel->PopPackName();
    return bAttached;
}

// Follows one download at a time through sPendingDownload. The cache status is negative when the
// file is not available, below 1 while in progress and at least 1 when complete. bStop tells the
// caller to leave the remaining maps for a later call.
bool TerrainChunkTree::LoadDownloadedMap( uint32_t iNode, uint32_t k, const String &sName, bool &bStop )
{
    Node &n = *aNodes[iNode];
    Kernel *pKernel = Kernel::GetInstance();
    String sFile(sName);
    sFile += sTextureFileExtension;
    const auto Attach = [&]( ) {
        sPendingDownload.Empty();
        return AttachResource(iNode, k, sName, 0);                  // complete but no texture: given up like a failed download
    };

    if (sPendingDownload.IsEmpty())
    {
        // Recorded before the status is read, so a negative status means "not asked for yet" in
        // this branch and starts the download. Once the name is pending, the same status further
        // down means that the download failed.
        sPendingDownload = sFile;
        const float f = pKernel->GetCacheFileStatus(sFile);
        if (f < 0.0f)
        {
            // For the map "rocks/big cliff" the address is the data URL followed by
            // Resources/Textures/rocks/big%20cliff and the extension. The cache file keeps the
            // unencoded name, which the later status checks use.
            String sURL(pTerrain->GetDatasURL());
            sURL += "Resources/Textures/";
            sURL += EncodeURLPath(sName);
            sURL += sTextureFileExtension;
            pKernel->AddCacheFile(sFile, sURL, String(), false);
            return false;                                           // the next map goes on
        }
        if (f >= 1.0f) return Attach();
        bStop = true;                                               // in progress: wait
        return false;
    }
    if (sPendingDownload != sFile) return false;                    // another map's download
    const float f = pKernel->GetCacheFileStatus(sFile);
    if (f < 0.0f)
    {
        sPendingDownload.Empty();
        n.iFlags |= UnavailableFlag(k);
        return false;
    }
    if (f >= 1.0f) return Attach();
    bStop = true;
    return false;
}

// ------------------------------------------------------------------------------------------------
// Per frame, fallbacks and visual quality

void TerrainChunkTree::StreamTextures( )
{
    // A finished download may belong to a node that is no longer active, and nobody would then
    // clear its name, blocking all others. If the map is still wanted, LoadDownloadedMap finds
    // status 1 and attaches it directly.
    if (!sPendingDownload.IsEmpty() && Kernel::GetInstance()->GetCacheFileStatus(sPendingDownload) >= 1.0f) sPendingDownload.Empty();
    ++iFramesSinceLastLoad;
    uint32_t iPending = 0;
    for (uint32_t i = 0; i < aActiveNodes.GetCount(); ++i)
    {
        const uint32_t iNode = aActiveNodes[i].iNode;
        if (aNodes[iNode]->iFlags & kFlagMeshToBuild) BuildNodeMesh(iNode);
        if (HasAllMaps(*aNodes[iNode])) continue;
        uint32_t h = ChooseBestTexturesAndUVsForActiveNode(i);
        if (h == kNone)
        {
            if (NodeTexturesCanBeIgnored(iNode)) continue;
            h = iNode;
        }
        // Going by this test, iTextureLoadsPerFrame is the number of frames between loads: with 3,
        // a load is followed by two frames without one. A successful load resets the counter, so
        // with a value above 0 the remaining nodes of this frame wait.
        if (iFramesSinceLastLoad >= iTextureLoadsPerFrame && LoadNodeTextures(h)) iFramesSinceLastLoad = 0;
        else ++iPending;
    }
    const uint32_t n = aActiveNodes.GetCount();
    // With 10 active nodes of which 3 are pending, progress is 0.7. No active nodes counts as
    // complete, which also avoids dividing by zero.
    fLoadingProgress = n == 0 ? 1.0f : 1.0f - float(iPending) / float(n);
}

bool TerrainChunkTree::IsIgnoredByQuality( const Node &n ) const
{
    const uint32_t q = iVisualQuality;
    // Quality 4 ignores nothing, 3 keeps every second level, 2 every third, and 0 every fifth.
    // Roots and chunk nodes are always kept. The quality must not exceed 4, as 5 would make the
    // modulus zero.
    return q != 4 && n.iParent != kNone && n.iChunk == kNone && (n.iLevel % (5 - q)) != 0;
}

bool TerrainChunkTree::NodeTexturesCanBeIgnored( uint32_t iNode ) const
{
    if (iNode >= aNodes.GetCount()) return true;
    const Node &n = *aNodes[iNode];
    return IsIgnoredByQuality(n) || (n.iFlags & kFlagsMapsUnavailable) != 0;
}

// Looks upward for the nearest eligible ancestor with all its maps and lends them to the active
// node, with the texture offset and scale of its part. The result is the ancestor to load next, or
// kNone when there is none, and not the one whose maps are shown.
uint32_t TerrainChunkTree::ChooseBestTexturesAndUVsForActiveNode( uint32_t iActive )
{
    if (iActive >= aActiveNodes.GetCount()) return kNone;
    ActiveNode &a = aActiveNodes[iActive];
    const Node &n = *aNodes[a.iNode];
    if (n.iParent == kNone) return kNone;
    const uint32_t q = iVisualQuality;
    uint32_t iCandidate = kNone, iComplete = kNone;
    for (uint32_t p = n.iParent; p != kNone; p = aNodes[p]->iParent)
    {
        const Node &an = *aNodes[p];
        const bool bEligible = (q == 4 || an.iParent == kNone || an.iChunk != kNone || an.iLevel % (5 - q) == 0) &&
                               (an.iFlags & kFlagsMapsUnavailable) == 0;
        if (!bEligible) continue;
        if (HasAllMaps(an))
        {
            iComplete = p;
            break;
        }
        // Overwritten on the way up, so the highest incomplete ancestor below the complete one
        // wins and detail arrives from coarse to fine. If the parent and grandparent are
        // incomplete and the next one up is complete, the grandparent is loaded first.
        iCandidate = p;
    }
    if (iComplete == kNone) return iCandidate;
    const Node &an = *aNodes[iComplete];
    // Plain pointers without added references: the ancestor remains the owner of the textures.
    for (uint32_t k = 0; k < 3; ++k) a.apMaps[k] = an.apMaps[k];
    // (Z, X) order, as every two-dimensional terrain coordinate; a flat ancestor box keeps identity
    const float fZ = std::fabs(an.oBox.max.z - an.oBox.min.z), fX = std::fabs(an.oBox.max.x - an.oBox.min.x);
    if (fZ > 0.0f && fX > 0.0f)
    {
        // For an ancestor spanning 0 to 512 and a node spanning 256 to 384 on an axis, the offset
        // is 0.5 and the scale 0.25.
        a.vUVOffset = Vector2((n.oBox.min.z - an.oBox.min.z) / fZ, (n.oBox.min.x - an.oBox.min.x) / fX);
        a.vUVScale  = Vector2(std::fabs(n.oBox.max.z - n.oBox.min.z) / fZ, std::fabs(n.oBox.max.x - n.oBox.min.x) / fX);
    }
    return iCandidate;
}

// Only releases maps of levels that the new quality skips. Levels that become wanted again are
// filled by StreamTextures, and meshes are left alone.
void TerrainChunkTree::HandleVisualQualityChange( )
{
    for (uint32_t i = 0; i < aNodes.GetCount(); ++i)
        if (aNodes[i]->iParent != kNone && IsIgnoredByQuality(*aNodes[i]))
            for (uint32_t k = 0; k < 3; ++k) UnloadNodeMap(i, k);
}

// ------------------------------------------------------------------------------------------------
// Edited chunks

void TerrainChunkTree::UpdateModificationFlags( )
{
    for (uint32_t i = 0; i < aRoots.GetCount(); ++i) UpdateModificationFlagsRecursive(aRoots[i]);
}

// Descends to the chunk nodes, takes over each chunk's edit flags and carries the effect up to the
// root, since ancestors show the same ground in coarser form.
void TerrainChunkTree::UpdateModificationFlagsRecursive( uint32_t iNode )
{
    if (iNode >= aNodes.GetCount() || pTerrain == nullptr) return;
    Node &n = *aNodes[iNode];
    if (n.iChunk == kNone)
    {
        for (uint32_t i = 0; i < 4; ++i)
            if (aNodes[iNode]->aChildren[i] != kNone) UpdateModificationFlagsRecursive(aNodes[iNode]->aChildren[i]);
        return;
    }
    const uint32_t c = n.iChunk;
    if (c >= pTerrain->GetChunkCount()) return;
    const bool bGeometry = pTerrain->GetChunkGeometryModifiedFlagAt(c);
    const bool aMaps[3] = { pTerrain->GetChunkAlbedoMapModifiedFlagAt(c), pTerrain->GetChunkNormalMapModifiedFlagAt(c),
                            pTerrain->GetChunkLightMapModifiedFlagAt(c) };
    if (!bGeometry && !aMaps[0] && !aMaps[1] && !aMaps[2]) return;
    if (bGeometry)
    {
        pTerrain->SetChunkGeometryModifiedFlagAt(c, false);
        // BuildNodeMesh looks in the mesh cache first, so without this the set flag would only
        // bring back the mesh from before the edit.
        ClearCaches();
        n.iFlags |= kFlagMeshToBuild;
    }
    for (uint32_t k = 0; k < 3; ++k)
    {
        if (!aMaps[k]) continue;
        // Clearing the bit drops the preloaded file of the chunk's name
        if (k == 0) pTerrain->SetChunkAlbedoMapModifiedFlagAt(c, false);
        if (k == 1) pTerrain->SetChunkNormalMapModifiedFlagAt(c, false);
        if (k == 2) pTerrain->SetChunkLightMapModifiedFlagAt(c, false);
        // Must run before the name is replaced, because it compares the old name with the pending
        // preload.
        UnloadNodeMap(iNode, k);
        ClearCaches();
        n.aMapNames[k] = k == 0 ? pTerrain->GetChunkAlbedoMapNameAt(c) : k == 1 ? pTerrain->GetChunkNormalMapNameAt(c) : pTerrain->GetChunkLightMapNameAt(c);
        n.iFlags &= ~UnavailableFlag(k);
    }
    for (uint32_t p = n.iParent; p != kNone; p = aNodes[p]->iParent)
    {
        if (bGeometry) aNodes[p]->iFlags |= kFlagMeshToBuild;
        for (uint32_t k = 0; k < 3; ++k)
            if (aMaps[k])
            {
                // An ancestor map that was given up earlier may exist after the edit, so it is
                // asked for again. The ancestor keeps its map name; only the attached texture is
                // dropped.
                aNodes[p]->iFlags &= ~UnavailableFlag(k);
                UnloadNodeMap(p, k);
            }
    }
}

}} // namespace Corvane::EngineCore
