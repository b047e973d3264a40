// The scene's static collision geometry (collider meshes and terrain chunks) and ray casts on it.
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectColliderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <ode/ode.h>

#include <cassert>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// Turns collider meshes and terrain chunks into static ODE triangle meshes and casts one shared
// ray against them. For an object, CreateObjectStaticGeom bakes each subset through
// BuildCollisionMesh, places the geom and stores its record under a new handle, which the collider
// lists too. Each stored record holds one reference to its object; RemoveObjectStaticGeom gives it
// back, even after a Clear has destroyed the geom and moved the handle to the cleared table.
// Terrain records are keyed by chunk index and hold no reference. Creation needs the manager's
// space. Ray casts set the ray, compare boxes, collide with the remaining geoms and park the ray
// again.
static_assert(sizeof(Vector3) == 3 * sizeof(float), "vertices are handed over as packed floats");

// Triangles below this area are dropped: a right triangle with two sides of 0.001 has an area of
// 5e-7 and goes.
constexpr float kMinArea = 1e-6f;
constexpr float kMinRayLength = 1e-6f;
// Hash spaces index positions by whole cell numbers: geoms are kept within this bound (as bodies)
constexpr dReal kWorldBound = 1e8;

inline void AssertMainThread( )
{
    assert(Thread::GetCallingThreadID() == Kernel::GetInstance()->GetMainThreadID());
}

dReal InWorld( float f )
{
    // A non-finite coordinate becomes 0 and a far one is clamped: 3e9 gives 1e8.
    if (!std::isfinite(f)) return 0.0;
    return f > kWorldBound ? kWorldBound : (f < -kWorldBound ? -kWorldBound : dReal(f));
}

bool IsFinite( const Vector3 &v )
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A vertex the collision pass can index: finite and within the bound of geom placements
bool IsUsable( const Vector3 &v )
{
    // NaN fails each comparison and infinity exceeds the bound, so no separate test for finite
    // values is needed.
    return std::fabs(v.x) <= float(kWorldBound) && std::fabs(v.y) <= float(kWorldBound) && std::fabs(v.z) <= float(kWorldBound);
}

// The geom at the object's global placement; the engine's rotation carries parent directions into
// local space, so the physics engine takes it as (-w, x, y, z).
void PlaceAtObject( dGeomID g, const Object *pObject )
{
    const Transform &t = pObject->GetTransform();
    const Vector3 p = t.GetTranslation(Transform::kGlobalSpace);
    dGeomSetPosition(g, InWorld(p.x), InWorld(p.y), InWorld(p.z));
    const Quaternion r = t.GetRotation(Transform::kGlobalSpace);
    const dReal n = dReal(r.x) * r.x + dReal(r.y) * r.y + dReal(r.z) * r.z + dReal(r.w) * r.w;
    // The position is already set at this point; the geom just keeps the rotation it had, which is
    // none for a new geom.
    if (!(n > 1e-12) || !std::isfinite(n)) return;                 // never a zero or non-finite rotation
    // ODE puts w first. Negating w alone reverses the turn: (x, y, z, w) = (0, 0.707, 0, 0.707)
    // becomes (-0.707, 0, 0.707, 0), the same rotation as (0.707, 0, -0.707, 0).
    const dQuaternion q = { -r.w, r.x, r.y, r.z };
    dGeomSetQuaternion(g, q);
}

ObjectColliderAttributes *ColliderOf( const Object *p )
{
    // Null for a null object and for one without the collider type, so callers need one test.
    return p && (p->GetType() & Object::kTypeCollider) ? p->GetColliderAttributes() : nullptr;
}

// The surface of a geom's subset: its material's, 0 without one
unsigned char SurfaceIDOf( const Object *p, uint32_t iSubset )
{
    // Looked up at the time of the cast, not stored in the record, so a changed material counts
    // without rebuilding the geom. A missing link anywhere in the chain gives 0.
    const ObjectShapeAttributes *s = (p->GetType() & Object::kTypeShape) ? p->GetShapeAttributes() : nullptr;
    const GFXMeshInstance *m = s ? s->GetMeshInstance() : nullptr;
    const GFXMaterial *g = m ? m->GetMaterial(iSubset) : nullptr;
    return g ? g->GetSurfaceID() : 0;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Records

uint32_t SceneDynamicsManager::NewStaticGeomHandle( ) const
{
    // Unique in the process while the record lives: a handle never names another scene's geom
    static uint32_t iNext = 1;
    // The counter is shared by all managers and starts at 1. Once it wraps, 0 and the handles
    // still held in either table of this manager are skipped.
    uint32_t i = iNext++;
    while (i == 0 || oObjectStaticGeoms.Contains(i) || oClearedObjectStaticGeoms.Contains(i)) i = iNext++;
    return i;
}

// Accepts null and half-built records. It does not release the object's reference; that is left to
// the caller.
void SceneDynamicsManager::DestroyStaticGeom( ODEStaticGeom *&p )
{
    if (p == nullptr) return;
    // The order matters: the geom uses the mesh data, and the mesh data points into the record's
    // arrays, so the arrays are freed last.
    if (p->pGeom) dGeomDestroy(p->pGeom);
    if (p->pMeshData) dGeomTriMeshDataDestroy(p->pMeshData);
    Memory::Delete(p);
}

const SceneDynamicsManager::ODEStaticGeom *SceneDynamicsManager::GetObjectStaticGeom( uint32_t iHandle ) const
{
    ODEStaticGeom *const *p = oObjectStaticGeoms.Get(iHandle);
    return p ? *p : nullptr;
}

const SceneDynamicsManager::ODEStaticGeom *SceneDynamicsManager::GetTerrainStaticGeom( uint32_t iChunk ) const
{
    ODEStaticGeom *const *p = oTerrainStaticGeoms.Get(iChunk);
    return p ? *p : nullptr;
}

void SceneDynamicsManager::ODEClearSceneStaticGeom( )
{
    // The objects keep their references and handles until RemoveObjectStaticGeom
    LockObjectStaticGeom();
    for (uint32_t i = 0; i < oObjectStaticGeoms.GetCount(); ++i)
    {
        ODEStaticGeom *p = *oObjectStaticGeoms.GetAt(i);
        // The reference is handed to the cleared table under the same handle. If it cannot be
        // stored there, it is released here, as no later removal could find it.
        if (p->pObject && !oClearedObjectStaticGeoms.Add(*oObjectStaticGeoms.GetKeyAt(i), p->pObject)) p->pObject->Release();
        DestroyStaticGeom(p);
    }
    // The records are already destroyed, so the table must not keep their pointers.
    oObjectStaticGeoms.RemoveAll();
    UnlockObjectStaticGeom();
    // RemoveTerrainStaticGeom takes this lock again, which works because the lock is recursive.
    LockTerrainStaticGeom();
    while (!oTerrainStaticGeoms.IsEmpty()) RemoveTerrainStaticGeom(*oTerrainStaticGeoms.GetKeyAt(0));
    oTerrainStaticGeoms.RemoveAll();
    UnlockTerrainStaticGeom();
}

// ------------------------------------------------------------------------------------------------
// Collider objects

bool SceneDynamicsManager::BuildCollisionMesh( Object *pObject, const GFXMeshSubset *pSubset, const char *pMeshName, ODEStaticGeom &o ) const
{
    if (pSubset->GetPrimitiveType() != GFXMeshSubset::kPrimitiveTypeTriangleList)
    {
        Log::Warning(1, "Cannot build collision mesh from non triangle mesh primitives");
        return false;
    }
    GFXVertexBuffer *pVB = pSubset->GetVB();
    // A negative position offset means the vertices carry no position to build from.
    if (pVB == nullptr || pVB->GetPositionOffset() < 0) return false;
    if (!pVB->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) return false;

    // Scale and shear are baked; translation and rotation are the geom's own placement
    const Transform &t = pObject->GetTransform();
    const bool bScale = t.HasScale(), bShear = t.HasShear();
    const Vector3 vScale = t.GetScale(), vShear = t.GetShear();
    const Transform *pParent = t.HasParent() && t.InheritsRotation() ? t.GetParent() : nullptr;
    const bool bParentScale = t.InheritsScale();
    const uint32_t nVertices = pVB->GetVertexCount();
    // Room for all vertices is taken at once; on failure the buffer has to be unlocked before
    // leaving.
    if (!o.aVertices.Reserve(nVertices)) { pVB->Unlock(); return false; }
    for (uint32_t i = 0; i < nVertices; ++i)
    {
        Vector3 v(pVB->GetPosition(i));
        // A vertex at the local origin stays there under scale and shear, so it skips the whole
        // block.
        if (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f)
        {
            if (bScale) { v.x *= vScale.x; v.y *= vScale.y; v.z *= vScale.z; }
            if (bShear)
            {
                // x has to be computed before y changes. For (1, 2, 3) with shear (0.5, 0, 1), x =
                // 1 + 0 + 1 = 2 and y = 2 + 3 = 5; with y first, x would come out as 3.5.
                v.x += v.z * vShear.y + v.y * vShear.x;
                v.y += v.z * vShear.z;
            }
            if (pParent) pParent->LocalToGlobal(v, false, false, bParentScale, true);
        }
        o.aVertices.Add(v);
    }

    const GFXIndexBuffer *pIB = pSubset->GetIB();
    GFXIndexBuffer *pLockedIB = nullptr;
    // Without an index buffer the vertices are taken in order, three to a triangle.
    uint32_t nIndices = nVertices;
    if (pIB && pIB->GetIndexCount() > 0 && const_cast<GFXIndexBuffer *>(pIB)->Lock(GFXIndexBuffer::kLockModeRead, 0, 0, GFXIndexBuffer::kLockOptionNone))
    {
        pLockedIB = const_cast<GFXIndexBuffer *>(pIB);
        nIndices = pIB->GetIndexCount();
    }
    else if (pIB && pIB->GetIndexCount() > 0)
        nIndices = 0;                                               // indices that cannot be read give no triangle

    // Whole triangles whose corners lie among the vertices (scripts may change indices); unless the
    // subset is known to hold none, null-area triangles are dropped. Non-finite or far-off ones
    // never reach the physics engine (its collision pass cannot index them).
    const bool bCheckArea = (pSubset->GetFlags() & GFXMeshSubset::kFlagNoNullArea) == 0;
    uint32_t nNullArea = 0;
    // Rounded down to whole triangles: 8 indices reserve room for 6, and the loop ignores the last
    // 2 as well.
    o.aIndices.Reserve(nIndices - nIndices % 3);
    for (uint32_t k = 0; k + 3 <= nIndices; k += 3)
    {
        const uint32_t a = pLockedIB ? pLockedIB->GetIndex(k) : k;
        const uint32_t b = pLockedIB ? pLockedIB->GetIndex(k + 1) : k + 1;
        const uint32_t c = pLockedIB ? pLockedIB->GetIndex(k + 2) : k + 2;
        // An index past the vertices would read outside the array just below.
        if (a >= nVertices || b >= nVertices || c >= nVertices) continue;
        const Vector3 &p0 = o.aVertices[a], &p1 = o.aVertices[b], &p2 = o.aVertices[c];
        const float aXYZ[9] = { p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, p2.x, p2.y, p2.z };
        const float fArea = Math::Calculate3DPolygonArea(aXYZ, 3);
        // Tested on the baked positions, since scaling can carry a harmless vertex out of bounds.
        // These triangles are left out of the null-area count.
        if (!std::isfinite(fArea) || !IsUsable(p0) || !IsUsable(p1) || !IsUsable(p2)) continue;
        if (bCheckArea && fArea < kMinArea) { ++nNullArea; continue; }
        o.aIndices.Add(int(a));
        o.aIndices.Add(int(b));
        o.aIndices.Add(int(c));
    }
    // Both buffers stay locked until the last index is read; from here on the record's own copies
    // are used.
    if (pLockedIB) pLockedIB->Unlock();
    pVB->Unlock();
    // The physics engine bounds a mesh by all its vertices, used or not: those no kept triangle can
    // reference (non-finite or far off) move to the origin
    for (uint32_t i = 0; i < nVertices; ++i)
        if (!IsUsable(o.aVertices[i])) o.aVertices[i] = Vector3(0.0f);
    if (nNullArea) Log::WarningF(0, "%d null area polygon(s) detected in collision mesh '%s' : ignored.", int(nNullArea), pMeshName);
    // A complete triangle list or nothing: the physics engine never sees empty data
    return !o.aVertices.IsEmpty() && o.aIndices.GetCount() >= 3 && o.aIndices.GetCount() % 3 == 0;
}

void SceneDynamicsManager::CreateObjectStaticGeom( Object *pObject )
{
    AssertMainThread();
    // Both type bits must be present: a shape without a collider, or a collider without a shape,
    // gets no geom.
    if (pObject == nullptr || (pObject->GetType() & (Object::kTypeShape | Object::kTypeCollider)) != (Object::kTypeShape | Object::kTypeCollider)) return;
    ObjectColliderAttributes *pCollider = pObject->GetColliderAttributes();
    const ObjectShapeAttributes *pShape = pObject->GetShapeAttributes();
    if (pCollider == nullptr || pShape == nullptr) return;
    // Comes before the mesh test, so an object that has lost its mesh also loses its old geoms,
    // and calling this twice leaves no duplicates.
    if (pCollider->GetSceneStaticGeomIDCount() > 0) RemoveObjectStaticGeom(pObject);
    const GFXMesh *pMesh = pShape->GetMesh();
    if (pMesh == nullptr || pSpace == nullptr) return;

    LockObjectStaticGeom();
    const String sName = pMesh->GetNameForSave();
    for (uint32_t i = 0; i < pMesh->GetSubsetCount(); ++i)
    {
        const GFXMeshSubset *pSubset = pMesh->GetSubsetAt(i);
        if (pSubset == nullptr) continue;
        ODEStaticGeom *p = Memory::New<ODEStaticGeom>();
        if (p == nullptr) continue;
        // A subset that yields no usable triangles is skipped and the remaining ones still get
        // their geoms.
        if (!BuildCollisionMesh(pObject, pSubset, sName.GetSafeBuffer(), *p) || (p->pMeshData = dGeomTriMeshDataCreate()) == nullptr)
        {
            DestroyStaticGeom(p);
            continue;
        }
        // ODE keeps pointers to these arrays instead of copying them, so they must not grow or
        // move while the geom lives. The strides are 12 bytes per vertex and three ints per
        // triangle.
        dGeomTriMeshDataBuildSingle(p->pMeshData, p->aVertices.GetData(), int(sizeof(Vector3)), int(p->aVertices.GetCount()),
                                    p->aIndices.GetData(), int(p->aIndices.GetCount()), int(3 * sizeof(int)));
        p->pGeom = dCreateTriMesh(pSpace, p->pMeshData, nullptr, nullptr, nullptr);
        if (p->pGeom == nullptr) { DestroyStaticGeom(p); continue; }
        PlaceAtObject(p->pGeom, pObject);
        if (!pCollider->IsEnabled()) dGeomDisable(p->pGeom);        // a new geom takes the collider's state
        // The collision callback reads this pointer to tell a controller which object it touched.
        dGeomSetData(p->pGeom, pObject);
        p->pObject = pObject;
        p->iSourceIndex = i;
        const uint32_t iHandle = NewStaticGeomHandle();
        // On failure the record goes before any reference is taken, so there is nothing to
        // release.
        if (!oObjectStaticGeoms.Add(iHandle, p)) { DestroyStaticGeom(p); continue; }
        // One reference per stored subset: a mesh with three usable subsets adds three references
        // and three handles.
        pObject->AddRef();
        pCollider->AddSceneStaticGeomID(iHandle);
    }
    UnlockObjectStaticGeom();
}

void SceneDynamicsManager::RemoveObjectStaticGeom( Object *pObject )
{
    RemoveObjectStaticGeom(pObject, ColliderOf(pObject));
}

void SceneDynamicsManager::RemoveObjectStaticGeom( Object *pObject, ObjectColliderAttributes *pCollider )
{
    AssertMainThread();
    if (pObject == nullptr || pCollider == nullptr) return;
    LockObjectStaticGeom();
    // The releases in the loop could otherwise drop the last reference while the object is still
    // in use here.
    pObject->AddRef();
    // Reads index 0 each time because each pass removes that handle from the collider.
    while (pCollider->GetSceneStaticGeomIDCount() > 0)
    {
        // Only a handle this manager issued gives back the reference its creation took
        const uint32_t iHandle = pCollider->GetSceneStaticGeomIDAt(0);
        bool bIssued = false;
        if (ODEStaticGeom **pp = oObjectStaticGeoms.Get(iHandle))
        {
            ODEStaticGeom *p = *pp;
            // Taken out of the table first, so no lookup can reach a destroyed record.
            oObjectStaticGeoms.Remove(iHandle);
            DestroyStaticGeom(p);
            bIssued = true;
        }
        else if (Object **pp = oClearedObjectStaticGeoms.Get(iHandle); pp && *pp == pObject)
        {
            // The geom went with an earlier Clear; what remains to give back is the reference kept
            // for this handle.
            oClearedObjectStaticGeoms.Remove(iHandle);
            if (oClearedObjectStaticGeoms.IsEmpty()) oClearedObjectStaticGeoms.RemoveAll();
            bIssued = true;
        }
        // Handles unknown to this manager are removed from the collider too, or the loop would not
        // end, but they release nothing.
        pCollider->RemoveSceneStaticGeomID(iHandle);
        if (bIssued) pObject->Release();
    }
    pObject->Release();
    UnlockObjectStaticGeom();
}

void SceneDynamicsManager::UpdateObjectStaticGeomData( Object *pObject )
{
    if (ColliderOf(pObject) == nullptr) return;
    // Removal may give back the last other references, so the object is held until it has been
    // built again.
    pObject->AddRef();
    RemoveObjectStaticGeom(pObject);
    CreateObjectStaticGeom(pObject);
    pObject->Release();
}

void SceneDynamicsManager::UpdateStaticGeomTransform( uint32_t iHandle )
{
    AssertMainThread();
    ODEStaticGeom **pp = oObjectStaticGeoms.Get(iHandle);
    // Moves the geom by position and rotation alone. Scale and shear are baked into the vertices,
    // so a change to those needs UpdateObjectStaticGeomData. A handle whose geom was cleared is
    // not in this table and does nothing.
    if (pp && (*pp)->pObject) PlaceAtObject((*pp)->pGeom, (*pp)->pObject);
}

void SceneDynamicsManager::EnableStaticGeom( uint32_t iHandle, bool bEnable )
{
    AssertMainThread();
    ODEStaticGeom **pp = oObjectStaticGeoms.Get(iHandle);
    if (pp == nullptr) return;
    // A disabled geom is left out of the space's collision pass. The ray casts call dCollide
    // directly and look at the collider's own enabled state instead.
    if (bEnable) dGeomEnable((*pp)->pGeom);
    else         dGeomDisable((*pp)->pGeom);
}

// ------------------------------------------------------------------------------------------------
// Terrain chunks

void SceneDynamicsManager::CreateTerrainStaticGeom( uint32_t iChunk )
{
    AssertMainThread();
    const Terrain *pTerrain = pScene ? pScene->GetTerrain() : nullptr;
    if (pTerrain == nullptr || !pTerrain->IsCollider()) return;
    // The old geom goes before the map is looked up, so a chunk that no longer has a map ends up
    // without one.
    RemoveTerrainStaticGeom(iChunk);
    const TerrainGeometryMap *pMap = pTerrain->GetChunkGeometryMapAt(iChunk);
    if (pSpace == nullptr || pMap == nullptr) return;
    LockTerrainStaticGeom();

    const Object *pChunkObject = pTerrain->GetChunkObjectAt(iChunk);
    const Vector3 P = pChunkObject ? pChunkObject->GetTransform().GetTranslation(Transform::kGlobalSpace) : Vector3(0.0f);
    const Box oBox = pTerrain->GetChunkBoundingBoxAt(iChunk);
    const uint32_t N = pMap->GetSize();
    // The spacing is a whole number taken from the x extent and used for both axes. N = 33 and a
    // width of 70 give floor(70 / 32) = 2; a width below 32 gives 0 and therefore no geom.
    const float fStep = N >= 2 ? std::floor(std::fabs(oBox.max.x - oBox.min.x) / float(N - 1)) : 0.0f;
    // A grid without extent would be all degenerate triangles: no geom
    if (N >= 2 && fStep > 0.0f && std::isfinite(fStep))
    {
        // Centres the grid on the chunk's position: N = 33 with spacing 2 runs from -32 to 32.
        const float fStart = -float((N - 1) / 2) * fStep;
        ODEStaticGeom *p = Memory::New<ODEStaticGeom>();
        // Two triangles per cell make six indices: N = 33 needs 1089 vertices and 32 * 32 * 6 =
        // 6144 indices.
        if (p && p->aVertices.Reserve(N * N) && p->aIndices.Reserve(6 * (N - 1) * (N - 1)))
        {
            // Rows run along z and columns along x, so the vertex of row r and column c has index
            // r * N + c; the index loop below relies on this.
            for (uint32_t r = 0; r < N; ++r)
                for (uint32_t c = 0; c < N; ++c)
                    p->aVertices.Add(Vector3(std::trunc(fStart + float(c) * fStep), pMap->GetHeight(uint8_t(r), uint8_t(c)), std::trunc(fStart + float(r) * fStep)));
            for (uint32_t j = 0; j + 1 < N; ++j)
                for (uint32_t i = 0; i + 1 < N; ++i)
                {
                    // Here i is the row and j the column; A is a corner of the cell and B the same
                    // corner one row further on.
                    const int A = int(i * N + j), B = int((i + 1) * N + j);
                    // The two triangles share the diagonal from A to B + 1 and both face up on
                    // flat ground. For N = 3 and the first cell, A = 0 and B = 3 give 0, 4, 1 and
                    // 4, 0, 3.
                    const int aTriangles[6] = { A, B + 1, A + 1, B + 1, A, B };
                    for (int k : aTriangles) p->aIndices.Add(k);
                }
            bool bFinite = true;
            // One unusable height rejects the whole chunk, whereas object meshes drop just the
            // triangles concerned.
            for (const Vector3 &v : p->aVertices) bFinite = bFinite && IsUsable(v);
            if (bFinite && (p->pMeshData = dGeomTriMeshDataCreate()) != nullptr)
            {
                dGeomTriMeshDataBuildSingle(p->pMeshData, p->aVertices.GetData(), int(sizeof(Vector3)), int(p->aVertices.GetCount()),
                                            p->aIndices.GetData(), int(p->aIndices.GetCount()), int(3 * sizeof(int)));
                p->pGeom = dCreateTriMesh(pSpace, p->pMeshData, nullptr, nullptr, nullptr);
            }
            if (p->pGeom)
            {
                // Terrain takes a position and no rotation; its vertices are relative to the
                // chunk's position.
                dGeomSetPosition(p->pGeom, InWorld(P.x), InWorld(P.y), InWorld(P.z));
                dGeomSetData(p->pGeom, nullptr);
                p->iSourceIndex = iChunk;
                // Once stored, the table owns the record; the null pointer keeps the clean-up
                // below from destroying it.
                if (oTerrainStaticGeoms.Add(iChunk, p)) p = nullptr;
            }
        }
        DestroyStaticGeom(p);                                       // only what was not stored
    }
    UnlockTerrainStaticGeom();
}

void SceneDynamicsManager::RemoveTerrainStaticGeom( uint32_t iChunk )
{
    AssertMainThread();
    LockTerrainStaticGeom();
    // An unknown chunk is ignored, which lets CreateTerrainStaticGeom call this without checking.
    if (ODEStaticGeom **pp = oTerrainStaticGeoms.Get(iChunk))
    {
        ODEStaticGeom *p = *pp;
        oTerrainStaticGeoms.Remove(iChunk);
        DestroyStaticGeom(p);
    }
    UnlockTerrainStaticGeom();
}

void SceneDynamicsManager::ODERebuildSceneStaticGeom( )
{
    // Covers terrain chunks alone; collider objects keep their geoms. CreateTerrainStaticGeom
    // replaces an existing chunk, so this can be repeated.
    if (pWorld == nullptr || pSpace == nullptr || pScene == nullptr || pScene->GetTerrain() == nullptr) return;
    for (uint32_t i = 0, n = pScene->GetTerrain()->GetChunkCount(); i < n; ++i) CreateTerrainStaticGeom(i);
}

// ------------------------------------------------------------------------------------------------
// Ray casts

bool SceneDynamicsManager::SetRay( const Vector3 &vOrigin, const Vector3 &vDirection, float fLength, bool bClosestHit, double aBox[6] )
{
    // A direction the physics engine cannot normalise, or values it cannot place, give no ray
    if (!IsFinite(vOrigin) || !IsFinite(vDirection) || !std::isfinite(fLength) || fLength < 0.0f) return false;
    if (vDirection.x == 0.0f && vDirection.y == 0.0f && vDirection.z == 0.0f) return false;
    // ODE normalises the direction, so its length has no effect and the reach is set separately.
    dGeomRaySet(pRay, vOrigin.x, vOrigin.y, vOrigin.z, vDirection.x, vDirection.y, vDirection.z);
    dGeomRaySetLength(pRay, fLength);
    // The two modes are opposites: either the mesh test may stop at the first triangle it finds,
    // or it has to look for the nearest one.
    dGeomRaySetFirstContact(pRay, bClosestHit ? 0 : 1);
    // With culling off, triangles are hit from behind as well.
    dGeomRaySetBackfaceCull(pRay, 0);
    dGeomRaySetClosestHit(pRay, bClosestHit ? 1 : 0);
    // The box depends on the origin, direction and length just set, so it is read last. The casts
    // compare it with each geom's box before the costlier mesh test.
    dGeomGetAABB(pRay, aBox);
    return true;
}

void SceneDynamicsManager::ParkRay( )
{
    // The ray stays in the space between casts, so it is shrunk to a point at the origin and does
    // not leave a long box there.
    dGeomRaySet(pRay, 0, 0, 0, 0, 0, 1);
    dGeomRaySetLength(pRay, 0);
}

static bool BoxesOverlap( const dReal a[6], const dReal b[6] )
{
    // ODE orders a box as min and max of x, then y, then z. Touching counts as overlap: [0, 2] and
    // [2, 5] pass.
    return a[0] <= b[1] && b[0] <= a[1] && a[2] <= b[3] && b[2] <= a[3] && a[4] <= b[5] && b[4] <= a[5];
}

bool SceneDynamicsManager::LaunchRayOnObjectStaticGeomFast( const Vector3 &vOrigin, const Vector3 &vDirection, float fLength, Vector3 &vHitPoint )
{
    AssertMainThread();
    if (pRay == nullptr) return false;
    dReal aRay[6];
    bool bHit = false;
    if (SetRay(vOrigin, vDirection, fLength, false, aRay))
    {
        // Stops at the first geom hit in table order, so the point returned need not be the
        // nearest one. On a miss vHitPoint is left as it was.
        for (uint32_t i = 0, n = oObjectStaticGeoms.GetCount(); i < n && !bHit; ++i)
        {
            const ODEStaticGeom *p = *oObjectStaticGeoms.GetAt(i);
            const ObjectColliderAttributes *c = ColliderOf(p->pObject);
            if (c == nullptr || !c->IsEnabled()) continue;
            dReal aBox[6];
            dGeomGetAABB(p->pGeom, aBox);
            if (!BoxesOverlap(aRay, aBox)) continue;
            dContactGeom k;
            if (dCollide(pRay, p->pGeom, 1, &k, sizeof(dContactGeom)) > 0)
            {
                vHitPoint = Vector3(float(k.pos[0]), float(k.pos[1]), float(k.pos[2]));
                bHit = true;
            }
        }
    }
    ParkRay();
    return bHit;
}

bool SceneDynamicsManager::CastOnObjectGeoms( const Ray3 &oRay, bool bFilterSurface, unsigned char iFilterSurfaceID, Object *&pHitObject, Vector3 &vHitPoint, Vector3 &vHitNormal, float &fHitDistance, unsigned char *pSurfaceID )
{
    AssertMainThread();
    if (pRay == nullptr || oObjectStaticGeoms.IsEmpty()) return false;
    const float fLength = oRay.GetLength();
    // Negated so that a NaN length is refused too. The outputs are untouched up to here.
    if (!(fLength > kMinRayLength)) return false;
    // Serves as the distance to beat; after a miss the caller finds the full ray length here.
    fHitDistance = fLength;
    dReal aRay[6];
    bool bHit = false;
    if (SetRay(oRay.GetOrigin(), oRay.GetEndPoint() - oRay.GetOrigin(), fLength, true, aRay))
    {
        for (uint32_t i = 0, n = oObjectStaticGeoms.GetCount(); i < n; ++i)
        {
            const ODEStaticGeom *p = *oObjectStaticGeoms.GetAt(i);
            const ObjectColliderAttributes *c = ColliderOf(p->pObject);
            if (c == nullptr || !c->IsEnabled()) continue;
            // Geoms with another surface are ignored, not treated as obstacles, so the ray passes
            // through them.
            if (bFilterSurface && SurfaceIDOf(p->pObject, p->iSourceIndex) != iFilterSurfaceID) continue;
            dReal aBox[6];
            dGeomGetAABB(p->pGeom, aBox);
            if (!BoxesOverlap(aRay, aBox)) continue;
            dContactGeom k;
            // For a ray, depth is the distance from the origin to the hit. With a length of 10 and
            // hits at 7, 4 and 6, the first two are taken in turn and 6 is refused. The strict
            // comparison keeps the earlier geom on a tie and leaves out a hit at exactly the full
            // length.
            if (dCollide(pRay, p->pGeom, 1, &k, sizeof(dContactGeom)) <= 0 || !(k.depth < fHitDistance)) continue;
            // No reference is added for the caller; the pointer is the one held by the record.
            pHitObject = p->pObject;
            vHitPoint = Vector3(float(k.pos[0]), float(k.pos[1]), float(k.pos[2]));
            vHitNormal = Vector3(float(k.normal[0]), float(k.normal[1]), float(k.normal[2]));
            fHitDistance = float(k.depth);
            if (pSurfaceID) *pSurfaceID = SurfaceIDOf(p->pObject, p->iSourceIndex);
            bHit = true;
        }
    }
    ParkRay();
    return bHit;
}

bool SceneDynamicsManager::LaunchRayOnObjectStaticGeom( const Ray3 &oRay, Object *&pHitObject, Vector3 &vHitPoint, Vector3 &vHitNormal, float &fHitDistance, unsigned char &iSurfaceID )
{
    return CastOnObjectGeoms(oRay, false, 0, pHitObject, vHitPoint, vHitNormal, fHitDistance, &iSurfaceID);
}

bool SceneDynamicsManager::LaunchRayOnObjectStaticGeomWithSurfaceID( const Ray3 &oRay, Object *&pHitObject, Vector3 &vHitPoint, Vector3 &vHitNormal, float &fHitDistance, unsigned char iSurfaceID )
{
    // The surface is an input here, so no surface is written back.
    return CastOnObjectGeoms(oRay, true, iSurfaceID, pHitObject, vHitPoint, vHitNormal, fHitDistance, nullptr);
}

bool SceneDynamicsManager::LaunchRayOnTerrainStaticGeom( const Ray3 &oRay, unsigned &iHitChunk, Vector3 &vHitPoint, Vector3 &vHitNormal, float &fHitDistance, unsigned char &iSurfaceID )
{
    AssertMainThread();
    if (pRay == nullptr || oTerrainStaticGeoms.IsEmpty()) return false;
    const float fLength = oRay.GetLength();
    if (!(fLength > kMinRayLength)) return false;
    // As in the object casts, a miss from here on leaves the full ray length in fHitDistance.
    fHitDistance = fLength;
    dReal aRay[6];
    bool bHit = false;
    if (SetRay(oRay.GetOrigin(), oRay.GetEndPoint() - oRay.GetOrigin(), fLength, true, aRay))
    {
        for (uint32_t i = 0, n = oTerrainStaticGeoms.GetCount(); i < n; ++i)
        {
            // Terrain records have no object or collider, so there is no enabled state to check,
            // just the box and the mesh.
            const ODEStaticGeom *p = *oTerrainStaticGeoms.GetAt(i);
            dReal aBox[6];
            dGeomGetAABB(p->pGeom, aBox);
            if (!BoxesOverlap(aRay, aBox)) continue;
            dContactGeom k;
            // The same nearest-hit rule as for objects; where neighbouring chunks are hit at equal
            // distance, the one earlier in the table wins.
            if (dCollide(pRay, p->pGeom, 1, &k, sizeof(dContactGeom)) <= 0 || !(k.depth < fHitDistance)) continue;
            iHitChunk = p->iSourceIndex;
            vHitPoint = Vector3(float(k.pos[0]), float(k.pos[1]), float(k.pos[2]));
            vHitNormal = Vector3(float(k.normal[0]), float(k.normal[1]), float(k.normal[2]));
            fHitDistance = float(k.depth);
            // Terrain hits report surface 0, the same value as an object without a material.
            iSurfaceID = 0;
            bHit = true;
        }
    }
    ParkRay();
    return bHit;
}

}} // namespace Corvane::EngineCore
