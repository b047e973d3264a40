/*
 * Keeps a terrain's chunks together with everything that refers to them: material, vegetation and
 * road layers, geometry modifiers, the chunk tree and the dynamics geoms. Chunks are named by
 * their index in one array, so adding, removing or copying them has to keep those other tables in
 * step. The bounding box and the chunk counts are derived from the chunk boxes by
 * ComputeBoundingBox, and the neighbour and containing-chunk queries rely on them. Removing chunks
 * destroys the tree nodes, so RebuildChunkTree is needed before the tree can serve again. Height,
 * normal and ray queries are answered through the tree, not through the chunk array.
 */
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Terrain/TerrainMaskTables.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <algorithm>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// As the requested type, this value passes each type test in SearchReferencedResources.
constexpr uint32_t kAnyResourceType = 0x7FFFFFFF;

// Returns true only for a reference that was really added. One already listed, or one the array
// could not take, gives false, and the searches build their own result from this.
bool AddReference( Array<ResourceRef, 0> &aOut, uint32_t iType, const String &sName )
{
    const ResourceRef oRef(uint8_t(iType), sName);
    return !aOut.Contains(oRef) && aOut.Add(oRef) != Array<ResourceRef, 0>::kInvalidIndex;
}

void DropPreloadedFile( const String &sName )
{
    // An empty name would evict the least used kept file instead
    FileManager *pFiles = Kernel::GetInstance()->pFileManager;
    if (pFiles && !sName.IsEmpty()) pFiles->RemovePreloadedFile(sName);
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Lifetime

Terrain::Terrain( )
    : oChunkTree(this)
{
    oMaterialEmissive.SetR8G8B8A8(0x000000FF);
    oMaterialAmbient.SetR8G8B8A8(0x404040FF);
    oMaterialDiffuse.SetR8G8B8A8(0x808080FF);
    oMaterialSpecular.SetR8G8B8A8(0x000000FF);
}

Terrain::~Terrain( )
{
    // The members that follow go in reverse order: the URL, the sorted chunks, the tree, then roads
    pScene = nullptr;
    // Reaches into the layers, modifiers, roads and tree to clear their chunk indices, so it runs
    // while all of them still exist.
    RemoveAllChunks();
    RemoveAllMaterialLayers();
    RemoveAllVegetationLayers();
    RemoveAllGeometryModifiers();
}

// The box and the chunk counts are refreshed before the tree is built from this terrain, so this
// is the call to make after chunks were added, removed or given other boxes.
bool Terrain::RebuildChunkTree( )
{
    ComputeBoundingBox();
    return oChunkTree.Build(this);
}

bool Terrain::Copy( const Terrain *pSource )
{
    // Without this test a copy onto itself would empty its own source in the next step.
    if (pSource == this) return true;
    // Must come before the layers are copied, because it clears the affected chunks of every layer
    // and modifier. A null source therefore leaves a terrain without chunks and returns false.
    RemoveAllChunks();
    if (pSource == nullptr) return false;
    const Terrain &o = *pSource;
    bool bOk = true;
    oBoundingBox = o.oBoundingBox;
    iChunkCountInX = o.iChunkCountInX;
    iChunkCountInZ = o.iChunkCountInZ;
    iChunkSize = o.iChunkSize;
    iChunkAlbedoMapSize = o.iChunkAlbedoMapSize;
    iChunkNormalMapSize = o.iChunkNormalMapSize;
    iChunkLightMapSize = o.iChunkLightMapSize;
    iFlags = o.iFlags;

    // Receives the index of each new entry from the Add calls below and is reused for all kinds.
    uint32_t n = 0;
    RemoveAllGeometryModifiers();
    // The running result stands last in the condition, so one failed entry does not keep the
    // following ones from being copied. The loops below do the same.
    for (const GeometryModifier &m : o.aGeometryModifiers)
        bOk = AddGeometryModifier(n) && aGeometryModifiers[n].Copy(m) && bOk;
    oMaterialEmissive = o.oMaterialEmissive;
    oMaterialAmbient = o.oMaterialAmbient;
    oMaterialDiffuse = o.oMaterialDiffuse;
    oMaterialSpecular = o.oMaterialSpecular;
    RemoveAllMaterialLayers();
    for (const TerrainMaterialLayer &l : o.aMaterialLayers)
        bOk = AddMaterialLayer(n) && aMaterialLayers[n].Copy(l) && bOk;
    RemoveAllVegetationLayers();
    for (const TerrainVegetationLayer &l : o.aVegetationLayers)
        bOk = AddVegetationLayer(n) && aVegetationLayers[n].Copy(l) && bOk;
    RemoveAllRoadLayers();
    for (const TerrainRoadLayer &l : o.aRoadLayers)
        bOk = AddRoadLayer(n) && aRoadLayers[n].Copy(l) && bOk;
    for (const Chunk &c : o.aChunks)
        bOk = AddChunk(n) && aChunks[n].Copy(c) && bOk;
    // A chunk copy leaves its material keys behind, while the layers came with their affected
    // chunks: the keys are restored from the layers so that both sides agree again.
    for (uint32_t l = 0; l < aMaterialLayers.GetCount(); ++l)
        for (uint32_t iChunk : aMaterialLayers[l].aAffectedChunks)
            if (iChunk < aChunks.GetCount() && !aChunks[iChunk].oMaterialInfos.Contains(l))
                bOk = aChunks[iChunk].oMaterialInfos.AddEmpty(l) && bOk;
    bOk = oChunkTree.Copy(o.oChunkTree) && bOk;

    // Runs after the chunks and the tree are in place, since both calls reach into the tree: a
    // changed height range may give it a new box, and each flag that is set updates its
    // modification flags.
    for (uint32_t i = 0; i < aChunks.GetCount(); ++i)
    {
        UpdateChunkBoundingBoxAt(i);
        SetChunkGeometryModifiedFlagAt(i, true);
        SetChunkAlbedoMapModifiedFlagAt(i, true);
        SetChunkNormalMapModifiedFlagAt(i, true);
        SetChunkLightMapModifiedFlagAt(i, true);
    }
    (void)bOk;                                                      // a short copy keeps what it could
    return true;
}

bool Terrain::SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool bSkipModifiers ) const
{
    const uint32_t iType = uint32_t(eType);
    bool bAdded = false;
    if (iType == kAnyResourceType || iType == Resource::kTypeTexture)
    {
        // Root nodes hold loaded textures, which can be asked whether they were modified. The
        // other nodes are listed further down by map name alone.
        const TerrainChunkTree &t = oChunkTree;
        for (uint32_t r = 0; r < t.GetRootNodeCount(); ++r)
            for (const GFXTexture *p : { t.GetRootNodeAlbedoMapAt(r), t.GetRootNodeNormalMapAt(r), t.GetRootNodeLightMapAt(r) })
                if (p && (!bOnlyModified || p->HasBeenModified()))
                    bAdded |= AddReference(aOut, Resource::kTypeTexture, p->GetName());
        // A name carries no modified state, so names are left out when only modified resources are
        // wanted. The same holds for the material layers below.
        if (!ExcludeTexturesFromPack() && !bOnlyModified)
            for (uint32_t i = 0; i < t.GetNodeCount(); ++i)
            {
                // Root nodes have no parent and were handled above.
                if (t.GetNodeParentAt(i) == TerrainChunkTree::Node::kNone) continue;
                for (const String *s : { &t.GetNodeAlbedoMapNameAt(i), &t.GetNodeNormalMapNameAt(i), &t.GetNodeLightMapNameAt(i) })
                    if (!s->IsEmpty()) bAdded |= AddReference(aOut, Resource::kTypeTexture, *s);
            }
        if (!bOnlyModified)
            for (const TerrainMaterialLayer &l : aMaterialLayers)
                for (const String *s : { &l.sAlbedoMapName, &l.sNormalMapName })
                    if (!s->IsEmpty()) bAdded |= AddReference(aOut, Resource::kTypeTexture, *s);
        for (const TerrainVegetationLayer &l : aVegetationLayers)
        {
            if (l.iType == TerrainVegetationLayer::kTypeGrass && l.pGrassTexture && (!bOnlyModified || l.pGrassTexture->HasBeenModified()))
                bAdded |= AddReference(aOut, Resource::kTypeTexture, l.pGrassTexture->GetName());
            // A mesh layer has no texture of its own here; the search goes on into the default
            // object of its model.
            if (l.iType == TerrainVegetationLayer::kTypeMesh && l.pMeshModel && l.pMeshModel->GetDefaultObject())
                bAdded |= l.pMeshModel->GetDefaultObject()->SearchReferencedResources(eType, aOut, bOnlyModified, false);
        }
    }
    // Each modifier resource is entered under its own type, not under the type that was asked for.
    if (!bSkipModifiers && (iType == kAnyResourceType || iType == Resource::kTypeHeightMap))
        for (const GeometryModifier &m : aGeometryModifiers)
            for (const Resource *p : m.apResources)
                if (p) bAdded |= AddReference(aOut, p->GetType(), p->GetName());
    return bAdded;
}

bool Terrain::SearchReferencedObjectModels( uint32_t iObjectType, Array<ObjectModel *, 0> &aOut ) const
{
    bool bAdded = false;
    for (const TerrainVegetationLayer &l : aVegetationLayers)
    {
        if (l.iType != TerrainVegetationLayer::kTypeMesh || l.pMeshModel == nullptr) continue;
        // The return value speaks of new entries only. A model that was already listed is still
        // searched below, since its default object may lead to models not yet in the array.
        if (aOut.AddIfNotPresent(l.pMeshModel)) bAdded = true;
        if (const Object *p = l.pMeshModel->GetDefaultObject())
            bAdded |= p->SearchReferencedObjectModels(iObjectType, aOut);
    }
    return bAdded;
}

// ------------------------------------------------------------------------------------------------
// Chunks

bool Terrain::AddChunk( uint32_t &iIndex )
{
    // The object is created before the array grows, so a failure at either step leaves no chunk
    // without an object. The index is written only on success.
    ObjectFactory *pFactory = Object::GetFactory();
    Object *pObject = pFactory ? pFactory->CreateObject(Object::kTypeShape | Object::kTypeCollider, 0) : nullptr;
    if (pObject == nullptr) return false;
    const uint32_t i = aChunks.AddEmpty(1, true);
    if (i == Array<Chunk, kMemTerrain>::kInvalidIndex)
    {
        pObject->Release();
        return false;
    }
    aChunks[i].pObject = pObject;                                   // the creation reference
    iIndex = i;
    return true;
}

// Takes one chunk out and moves every later index down by one, in all tables that use them. The
// terrain's box and counts are not recomputed and the tree is left without nodes, so
// RebuildChunkTree should follow once the removals are done.
void Terrain::RemoveChunkAt( uint32_t i )
{
    const uint32_t n = aChunks.GetCount();
    if (i >= n) return;

    // The dynamics keys its terrain geoms by chunk index: the later ones are built again below
    SceneDynamicsManager *pDynamics = pScene ? pScene->GetDynamicsManager() : nullptr;
    Array<uint32_t, kMemTerrain> aRebuild;
    // Geoms are removed while the old indices still hold. With five chunks that all have one,
    // removing chunk 2 drops geoms 2, 3 and 4 and notes 2 and 3, the new indices of the former
    // chunks 3 and 4.
    if (pDynamics)
        for (uint32_t k = i; k < n; ++k)
            if (pDynamics->GetTerrainStaticGeom(k))
            {
                pDynamics->RemoveTerrainStaticGeom(k);
                if (k > i) aRebuild.Add(k - 1);
            }

    for (TerrainMaterialLayer &l : aMaterialLayers)      TerrainMaskTables::ShiftOutChunk(l.aAffectedChunks, l.oMasks, i);
    for (TerrainVegetationLayer &l : aVegetationLayers)  TerrainMaskTables::ShiftOutChunk(l.aAffectedChunks, l.oMasks, i);
    for (GeometryModifier &m : aGeometryModifiers)       TerrainMaskTables::ShiftOutChunk(m.aAffectedChunks, m.oMasks, i);
    for (TerrainRoadLayer &l : aRoadLayers)              TerrainMaskTables::ShiftOutChunk(l.aChunks, i);

    // The pointer is saved because RemoveAt takes the entry away. The reference AddChunk stored is
    // released after the chunk has left the array.
    Object *pObject = aChunks[i].pObject;
    aChunks.RemoveAt(i);
    if (pObject) pObject->Release();
    // Both refer to chunks by the old arrangement and cannot be kept.
    aSortedChunks.RemoveAll();
    oChunkTree.DestroyNodes();

    // Built last, when the array and the tables already use the new indices. The list has entries
    // only if there is a dynamics manager, so the pointer needs no test.
    for (uint32_t k : aRebuild) pDynamics->CreateTerrainStaticGeom(k);
}

void Terrain::RemoveAllChunks( )
{
    // Goes from the last chunk to the first, so that no remaining chunk changes its index on the
    // way. The decrement inside the condition ends the loop at 0 without wrapping the unsigned
    // counter.
    for (uint32_t i = aChunks.GetCount(); i-- > 0; )
    {
        Object *pObject = aChunks[i].pObject;
        aChunks.RemoveAt(i);
        if (pObject) pObject->Release();
    }
    aChunks.RemoveAll();
    // No chunk is left for a layer or modifier to affect
    for (TerrainMaterialLayer &l : aMaterialLayers)     { l.aAffectedChunks.RemoveAll(); l.oMasks.RemoveAll(); }
    for (TerrainVegetationLayer &l : aVegetationLayers) { l.aAffectedChunks.RemoveAll(); l.oMasks.RemoveAll(); }
    for (GeometryModifier &m : aGeometryModifiers)      { m.aAffectedChunks.RemoveAll(); m.oMasks.RemoveAll(); }
    for (TerrainRoadLayer &l : aRoadLayers)             l.aChunks.RemoveAll();
    aSortedChunks.RemoveAll();
    oChunkTree.DestroyNodes();
}

Box Terrain::GetChunkBoundingBoxAt( uint32_t i ) const
{
    return i < aChunks.GetCount() ? aChunks[i].oBoundingBox : Box(Vector3(0.0f), Vector3(0.0f));
}

// The index is not checked here. A chunk without an object is reported at the origin, which
// GetNearestChunk then uses as its position.
Vector3 Terrain::GetChunkPositionAt( uint32_t i ) const
{
    const Object *p = aChunks[i].pObject;
    return p ? p->GetTransform().GetTranslation(Transform::kGlobalSpace) : Vector3(0.0f);
}

// Moves the object only. The chunk's box keeps its place until SetChunkBoundingBoxAt gives it
// another.
void Terrain::SetChunkPositionAt( uint32_t i, const Vector3 &v )
{
    if (i >= aChunks.GetCount() || aChunks[i].pObject == nullptr) return;
    // Global space goes through the parent's space when the object has a parent
    Transform &t = aChunks[i].pObject->GetTransform();
    t.SetTranslation(v, Transform::kGlobalSpace);
    t.Invalidate();
}

// The mesh belongs to the shape attributes of the chunk's object; a gap anywhere on that path
// gives null. The index must be valid.
GFXMesh *Terrain::GetChunkMeshAt( uint32_t i ) const
{
    const Object *p = aChunks[i].pObject;
    const ObjectShapeAttributes *pShape = p ? p->GetShapeAttributes() : nullptr;
    return pShape ? pShape->GetMesh() : nullptr;
}

bool Terrain::SetChunkMeshAt( uint32_t i, GFXMesh *pMesh )
{
    return i < aChunks.GetCount() && aChunks[i].SetMesh(pMesh);
}

// The box of the whole terrain does not follow by itself; ComputeBoundingBox or RebuildChunkTree
// brings it up to date.
void Terrain::SetChunkBoundingBoxAt( uint32_t i, const Box &o )
{
    if (i < aChunks.GetCount()) aChunks[i].oBoundingBox = o;
}

// Refreshes the height range of one chunk from its relief and leaves X and Z alone. All chunks are
// gone through again only when the terrain's own range may have changed.
void Terrain::UpdateChunkBoundingBoxAt( uint32_t i )
{
    if (i >= aChunks.GetCount()) return;
    Chunk &c = aChunks[i];
    // An empty relief has no height range: the box keeps its own rather than turning inside out
    if (c.oGeometryMap.IsEmpty()) return;
    const float fOldMin = c.oBoundingBox.min.y, fOldMax = c.oBoundingBox.max.y;
    const float fMin = c.oGeometryMap.ComputeMinHeight(), fMax = c.oGeometryMap.ComputeMaxHeight();
    c.oBoundingBox.min.y = fMin;
    c.oBoundingBox.max.y = fMax;
    const bool bLeaves = fMin < oBoundingBox.min.y || fMax > oBoundingBox.max.y;
    // A chunk that marked the terrain's top or bottom and now draws back may make the whole box
    // smaller. With a terrain from 0 to 50, a chunk going from 0..50 to 0..40 triggers the
    // recomputation, while one going from 10..30 to 10..35 does not. Exact comparison works
    // because the terrain's limits are copies of chunk limits.
    const bool bShrinks = (fOldMin == oBoundingBox.min.y && fMin > fOldMin) || (fOldMax == oBoundingBox.max.y && fMax < fOldMax);
    if (bLeaves || bShrinks)
    {
        ComputeBoundingBox();
        oChunkTree.SetBoundingBox(oBoundingBox);
    }
}

void Terrain::SetDatasURL( const String &s )
{
    sDatasURL = s;
    // "maps/a" becomes "maps/a/", so a file name can be appended directly. An empty URL stays
    // empty instead of turning into a lone slash.
    if (!s.IsEmpty() && s.GetAt(s.GetLength() - 1) != '/') sDatasURL += '/';
}

// Shared by the three map name setters, which choose the name through the member pointer. The kept
// file of the old name is dropped first, as the name is lost with the assignment.
void Terrain::SetChunkMapName( uint32_t i, String Chunk::*pName, const String &s )
{
    if (i >= aChunks.GetCount()) return;
    String &sName = aChunks[i].*pName;
    DropPreloadedFile(sName);
    sName = s;
}

void Terrain::SetChunkAlbedoMapNameAt( uint32_t i, const String &s ) { SetChunkMapName(i, &Chunk::sAlbedoMapName, s); }
void Terrain::SetChunkNormalMapNameAt( uint32_t i, const String &s ) { SetChunkMapName(i, &Chunk::sNormalMapName, s); }
void Terrain::SetChunkLightMapNameAt ( uint32_t i, const String &s ) { SetChunkMapName(i, &Chunk::sLightMapName, s); }

// Sets or clears one flag bit. The geometry passes no name since no map file belongs to it; for
// the maps the kept file is dropped whether the flag is set or cleared. The tree is told only when
// a flag is set.
void Terrain::SetChunkModifiedFlag( uint32_t i, uint32_t iBit, String Chunk::*pName, bool b )
{
    if (i >= aChunks.GetCount()) return;
    Chunk &c = aChunks[i];
    c.iFlags = b ? (c.iFlags | iBit) : (c.iFlags & ~iBit);
    if (pName) DropPreloadedFile(c.*pName);
    if (b) oChunkTree.UpdateModificationFlags();
}

void Terrain::SetChunkGeometryModifiedFlagAt ( uint32_t i, bool b ) { SetChunkModifiedFlag(i, Chunk::kFlagGeometryModified, nullptr, b); }
void Terrain::SetChunkAlbedoMapModifiedFlagAt( uint32_t i, bool b ) { SetChunkModifiedFlag(i, Chunk::kFlagAlbedoMapModified, &Chunk::sAlbedoMapName, b); }
void Terrain::SetChunkNormalMapModifiedFlagAt( uint32_t i, bool b ) { SetChunkModifiedFlag(i, Chunk::kFlagNormalMapModified, &Chunk::sNormalMapName, b); }
void Terrain::SetChunkLightMapModifiedFlagAt ( uint32_t i, bool b ) { SetChunkModifiedFlag(i, Chunk::kFlagLightMapModified, &Chunk::sLightMapName, b); }

// The counts come out right when the chunks form a regular grid: a chunk reaching more than half
// a unit past the box on a side adds one row or column there.
void Terrain::ComputeBoundingBox( )
{
    if (aChunks.IsEmpty())
    {
        oBoundingBox = Box(Vector3(0.0f), Vector3(0.0f));
        return;
    }
    // The first chunk stands for one row and one column; the others add to that.
    oBoundingBox = aChunks[0].oBoundingBox;
    uint32_t iX = 1, iZ = 1;
    for (uint32_t i = 1; i < aChunks.GetCount(); ++i)
    {
        const Box &b = aChunks[i].oBoundingBox;
        Box &t = oBoundingBox;
        // For 100-unit chunks in a 3 by 2 grid, chunk 1 reaches x = 200, past 100.5, and makes two
        // columns, and chunk 2 makes three. Chunk 3 lies back at x = 0 but reaches z = 200 and
        // makes the second row; chunks 4 and 5 add nothing. The half unit keeps rounding noise on
        // shared edges from counting.
        if (b.max.x > t.max.x + 0.5f) { ++iX; t.max.x = b.max.x; }
        if (b.min.x < t.min.x - 0.5f) { ++iX; t.min.x = b.min.x; }
        if (b.max.z > t.max.z + 0.5f) { ++iZ; t.max.z = b.max.z; }
        if (b.min.z < t.min.z - 0.5f) { ++iZ; t.min.z = b.min.z; }
        t.min.y = std::min(t.min.y, b.min.y);
        t.max.y = std::max(t.max.y, b.max.y);
    }
    // Limited to 65535, since a plain conversion to 16 bits would wrap a larger count round to a
    // small one.
    iChunkCountInX = uint16_t(std::min<uint32_t>(iX, 0xFFFF));
    iChunkCountInZ = uint16_t(std::min<uint32_t>(iZ, 0xFFFF));
}

// ------------------------------------------------------------------------------------------------
// Neighbours (n chunks along X; a grid without counts has no neighbours)

bool Terrain::GetChunkNAdjacentChunk( uint32_t i, uint32_t &iOut ) const
{
    // Chunks are numbered along X first, so with n = 4 and 12 chunks, chunk 5 has 6 to the north,
    // 4 south, 9 east and 1 west. The 64-bit copies keep sums such as k + n from wrapping for very
    // large indices.
    const uint64_t n = iChunkCountInX, c = aChunks.GetCount(), k = i;
    // The last chunk of a run of n has no northern neighbour: for chunk 3 with n = 4, (3 + 1) % 4
    // is 0.
    if (n == 0 || !(k + 1 < c && (k + 1) % n != 0)) return false;
    iOut = i + 1;
    return true;
}

bool Terrain::GetChunkSAdjacentChunk( uint32_t i, uint32_t &iOut ) const
{
    const uint64_t n = iChunkCountInX, c = aChunks.GetCount(), k = i;
    // The first chunk of a run has no southern neighbour, as chunk 4 with n = 4 shows: 4 % 4 is 0.
    if (n == 0 || !(k != 0 && k % n != 0 && k < c)) return false;
    iOut = i - 1;
    return true;
}

bool Terrain::GetChunkEAdjacentChunk( uint32_t i, uint32_t &iOut ) const
{
    const uint64_t n = iChunkCountInX, c = aChunks.GetCount(), k = i;
    // East is one whole run further on, so the last run has none: chunk 9 of 12 would need 13.
    if (n == 0 || !(k + n < c)) return false;
    iOut = uint32_t(k + n);
    return true;
}

bool Terrain::GetChunkWAdjacentChunk( uint32_t i, uint32_t &iOut ) const
{
    const uint64_t n = iChunkCountInX, c = aChunks.GetCount(), k = i;
    // The k >= n test shuts out the first run and keeps the subtraction from going below zero.
    if (n == 0 || !(k >= n && k < c)) return false;
    iOut = uint32_t(k - n);
    return true;
}

// Combines the north and east steps: with n = 4 and 12 chunks, chunk 5 gives 10.
bool Terrain::GetChunkNEAdjacentChunk( uint32_t i, uint32_t &iOut ) const
{
    const uint64_t n = iChunkCountInX, c = aChunks.GetCount(), k = i;
    if (n == 0 || !(k + n + 1 < c && (k + 1) % n != 0)) return false;
    iOut = uint32_t(k + n + 1);
    return true;
}

bool Terrain::GetChunkSEAdjacentChunk( uint32_t i, uint32_t &iOut ) const
{
    // i + n - 1 must name a chunk: i + n <= count
    const uint64_t n = iChunkCountInX, c = aChunks.GetCount(), k = i;
    // In an incomplete grid this neighbour can exist without the eastern one. With n = 4 and 11
    // chunks, chunk 7 has no chunk 11 to its east but does have chunk 10 here.
    if (n == 0 || !(k + n <= c && k % n != 0)) return false;
    iOut = uint32_t(k + n - 1);
    return true;
}

bool Terrain::GetChunkNWAdjacentChunk( uint32_t i, uint32_t &iOut ) const
{
    const uint64_t n = iChunkCountInX, c = aChunks.GetCount(), k = i;
    // The range test is made on the result, k - n + 1, rather than on k. Chunk 5 with n = 4 gives
    // 2.
    if (n == 0 || !((k + 1) % n != 0 && k >= n && k - n + 1 < c)) return false;
    iOut = uint32_t(k - n + 1);
    return true;
}

bool Terrain::GetChunkSWAdjacentChunk( uint32_t i, uint32_t &iOut ) const
{
    const uint64_t n = iChunkCountInX, c = aChunks.GetCount(), k = i;
    // Needs both a previous run and a place that is not first in its run; chunk 5 with n = 4 gives
    // 0.
    if (n == 0 || !(k >= n && k % n != 0 && k < c)) return false;
    iOut = uint32_t(k - n - 1);
    return true;
}

// ------------------------------------------------------------------------------------------------
// Ground queries

bool Terrain::GetNormal( float x, float z, Vector3 &vNormal ) const
{
    // Outside the terrain the output is left as the caller had it; GetHeightAndNormal keeps the
    // same rule for both of its outputs.
    if (!IsOverTerrain(x, z)) return false;
    vNormal = oChunkTree.GetVertexNormal(x, z, true);
    return true;
}

bool Terrain::GetHeightAndNormal( float x, float z, float &fHeight, Vector3 &vNormal ) const
{
    if (!IsOverTerrain(x, z)) return false;
    fHeight = oChunkTree.GetVertexHeight(x, z, true);
    vNormal = oChunkTree.GetVertexNormal(x, z, true);
    return true;
}

// Compares the positions of the chunk objects, not the distances to their boxes. Squared distances
// give the same order without a root, and on a tie the lower index wins.
bool Terrain::GetNearestChunk( uint32_t &iOut, const Vector3 &vPoint ) const
{
    if (aChunks.IsEmpty()) return false;
    uint32_t iBest = 0;
    float fBest = 0.0f;
    for (uint32_t i = 0; i < aChunks.GetCount(); ++i)
    {
        const float d = GetChunkPositionAt(i).SqrDistTo(vPoint);
        if (i == 0 || d < fBest) { iBest = i; fBest = d; }
    }
    iOut = iBest;
    return true;
}

// Computes the cell from an even grid over the terrain's box, then lets the chunk's own box
// confirm it, so an irregular grid gives false rather than a wrong chunk. The counts and box must
// be current.
bool Terrain::GetContainingChunk( uint32_t &iOut, const Vector3 &vPoint, bool bIgnoreHeight ) const
{
    if (aChunks.IsEmpty()) return false;
    const Box &b = oBoundingBox;
    Vector3 p = vPoint;
    // With the height ignored, the point is put at mid-height of the box being tested, first the
    // terrain's and later the chunk's, so that only X and Z can decide.
    if (bIgnoreHeight) p.y = (b.min.y + b.max.y) * 0.5f;
    if (!b.Contains(p)) return false;
    // Cells on the max edges are the last ones; a zero extent counts as the first cell
    const auto Cell = []( float f, float fMin, float fMax, uint32_t n ) -> uint32_t
    {
        const float e = fMax - fMin;
        if (n == 0 || e == 0.0f) return 0;
        // With four cells over 0 to 400, 250 gives 2.5 and so cell 2. The far edge at 400 gives 4
        // and is held at 3.
        const float t = float(n) * (f - fMin) / e;
        return t > 0.0f ? std::min(uint32_t(std::min(t, float(n - 1))), n - 1) : 0;
    };
    const uint32_t iColumn = Cell(p.x, b.min.x, b.max.x, iChunkCountInX), iRow = Cell(p.z, b.min.z, b.max.z, iChunkCountInZ);
    const uint32_t i = (uint32_t(iChunkCountInX) * iRow + iColumn) & 0xFFFF;
    if (i >= aChunks.GetCount()) return false;
    const Box &c = aChunks[i].oBoundingBox;
    if (bIgnoreHeight) p.y = (c.min.y + c.max.y) * 0.5f;
    if (!c.Contains(p)) return false;
    iOut = i;
    return true;
}

// Finds the smallest hit distance among the meshes of the active nodes. The distance is written
// only when something was hit, and the pointer may be null.
bool Terrain::SearchNearestActiveNodeIntersection( const Ray3 &oRay, float *pDistance ) const
{
    // The largest finite float, so the first hit replaces it.
    float fBest = 3.4028235e38f;
    bool bFound = false;
    // A nearly vertical ray ends the search at the first node it hits. A slanted ray may cross
    // several nodes, so all of them are tried before the nearest is known.
    const bool bVertical = std::fabs(oRay.GetDirection().y) > 0.99f;
    Array<uint32_t, kMemDefault> aSubsets;
    Array<float, kMemDefault> aDistances;
    for (uint32_t i = 0; i < oChunkTree.GetActiveNodeCount(); ++i)
    {
        const Object *pObject = oChunkTree.GetActiveNodeObjectAt(i);
        const ObjectShapeAttributes *pShape = pObject ? pObject->GetShapeAttributes() : nullptr;
        const GFXMesh *pMesh = pShape ? pShape->GetMesh() : nullptr;
        if (pMesh == nullptr) continue;
        const Vector3 t = pObject->GetTransform().GetTranslation(Transform::kGlobalSpace);
        // The two arrays are shared by all nodes and must be emptied for each, or distances from
        // an earlier mesh would be counted again.
        aSubsets.RemoveAll(false);
        aDistances.RemoveAll(false);
        // The ray is shifted by the node's translation instead of moving the mesh. Both ends shift
        // alike, so its length and the distances along it stay the same.
        if (!pMesh->SearchIntersectingSubsets(Ray3(oRay.GetOrigin() - t, oRay.GetEndPoint() - t), aSubsets, &aDistances, nullptr)) continue;
        for (float d : aDistances) fBest = std::min(fBest, d);
        if (pDistance) *pDistance = fBest;
        if (bVertical) return true;
        bFound = true;
    }
    return bFound;
}

// Appends n points to the array without clearing it. The first point is not repeated at the end,
// so a caller that draws a closed ring has to join the last to the first.
bool Terrain::SearchActiveNodeProjectedCirclePoints( const Vector3 &vCentre, float fRadius, uint32_t n, Array<Vector3, 0> &aPoints ) const
{
    if (n < 3) return false;
    const Box &b = oBoundingBox;
    for (uint32_t i = 0; i < n; ++i)
    {
        // Spreads the points evenly over a full turn, 2 pi: with n = 4, radius 10 and a centre at
        // x = 50, the x values are about 60, 50, 40 and 50.
        const float a = float(i) * 6.2831855f / float(n);
        const float x = vCentre.x + fRadius * std::cos(a), z = vCentre.z + fRadius * std::sin(a);
        const bool bOff = x < b.min.x || x > b.max.x || z < b.min.z || z > b.max.z;
        // The tree is asked for a height only inside the terrain's box; a point beyond it takes
        // the height of the centre, so a circle over the border still gets all its points.
        aPoints.Add(Vector3(x, bOff ? vCentre.y : oChunkTree.GetVertexHeight(x, z, true), z));
    }
    return true;
}

}} // namespace Corvane::EngineCore
