/*
 * Keeps a mesh as a list of subsets it owns, together with one counted skeleton reference and a
 * bounding box and sphere around the whole. Loading reads flags, bounds and subsets and attaches
 * the skeleton last, because attaching it makes the subsets present at that moment work out their
 * joint indices. The skeleton flag is shared between memory and file: it decides whether a
 * skeleton name follows the subsets. Geometry processing is mostly handed on to the subsets, while
 * the ray and box searches lock their buffers and walk the triangles here. The ray search trusts
 * the stored sphere, so the bounds must be brought up to date after vertices change.
 */
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Clipper.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

namespace Corvane { namespace EngineCore {

namespace {

constexpr int       kLogRendering       = 2;
constexpr int       kLogLoadSave        = 3;
constexpr uint32_t  kMinSubsetBytes     = 4 + 4 + 6;       // flags, primitive type, the shortest vertex record
// Used only for the warning in SetSkeleton: 64 joints pass quietly, 65 are reported.
constexpr uint32_t  kCPUSkinningJoints  = 64;

inline Vector3 ToVector( const float *p ) { return Vector3(p[0], p[1], p[2]); }

// The locked buffers of one subset for a triangle walk; the corners of triangle t.
struct TriangleWalk
{
    // Borrowed from the subset, not owned, and locked only between a successful Begin and its End.
    // A null index buffer means that the vertices are taken in their stored order.
    GFXVertexBuffer *pVB = nullptr;
    GFXIndexBuffer  *pIB = nullptr;
    uint32_t         iTriangles = 0;

    // After true both buffers are locked and End must follow. After false nothing is left locked
    // and End must not be called, as the vertex buffer may even be null.
    bool Begin( const GFXMeshSubset &s )
    {
        pVB = s.GetVB();
        pIB = s.GetIB(0);
        if (pVB == nullptr || pVB->GetPositionOffset() < 0) return false;
        if (!pVB->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) return false;
        if (pIB && !pIB->Lock(GFXIndexBuffer::kLockModeRead, 0, 0, GFXIndexBuffer::kLockOptionNone))
        {
            // The vertex lock already succeeded and has to be undone here, since the caller will
            // not call End.
            pVB->Unlock();
            return false;
        }
        // Whole triangles only: 10 indices give 3, and the last index is ignored.
        iTriangles = (pIB ? pIB->GetIndexCount() : pVB->GetVertexCount()) / 3;
        return true;
    }
    // False for a triangle whose indices leave the vertices (scripts can change indices).
    bool Corners( uint32_t t, Vector3 &a, Vector3 &b, Vector3 &c ) const
    {
        // Triangle 2 takes positions 6, 7 and 8; with an index buffer these are places in that
        // buffer and are replaced by the vertex numbers found there.
        uint32_t i[3] = { 3 * t, 3 * t + 1, 3 * t + 2 };
        if (pIB) for (uint32_t &k : i) k = pIB->GetIndex(k);
        const uint32_t m = pVB->GetVertexCount();
        // Tested before any position is fetched, so a refused triangle leaves a, b and c as they
        // were.
        if (i[0] >= m || i[1] >= m || i[2] >= m) return false;
        a = ToVector(pVB->GetPosition(i[0]));
        b = ToVector(pVB->GetPosition(i[1]));
        c = ToVector(pVB->GetPosition(i[2]));
        return true;
    }
    void End( )
    {
        if (pIB) pIB->Unlock();
        pVB->Unlock();
    }
};

} // namespace

GFXMesh::GFXMesh( )
    : Resource(kTypeMesh)
{
    iFlags |= kFlagSavable;
}

// The subsets are owned and deleted, whereas the skeleton may be shared and only loses this mesh's
// reference.
GFXMesh::~GFXMesh( )
{
    DestroyAllSubsets();
    if (pSkeleton) pSkeleton->Release();
}

bool GFXMesh::Create( GFXMesh **ppOut )
{
    GFXMesh *p = Memory::New<GFXMesh>();
    // Stored before the test, so that on failure the caller's pointer becomes null.
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate mesh.");
        return false;
    }
    return true;
}

void GFXMesh::Release( )
{
    // The object is deleted only when DropReference reports true; after that no member may be
    // touched.
    if (!DropReference()) return;
    GFXMesh *p = this;
    Memory::Delete(p);
}

// ---------------------------------------------------------------------------------------------
// Subsets

GFXMeshSubset *GFXMesh::CreateSubset( )
{
    GFXMeshSubset *p = Memory::New<GFXMeshSubset>();
    if (p == nullptr) return nullptr;
    // The list is the owner. A subset that could not be added has no owner and is deleted at once;
    // a returned one belongs to the mesh, and the caller must not delete it.
    if (aSubsets.Add(p) == aSubsets.kInvalidIndex)
    {
        Memory::Delete(p);
        return nullptr;
    }
    return p;
}

void GFXMesh::DestroySubsetAt( uint32_t i )
{
    // An index past the end is ignored.
    if (i >= aSubsets.GetCount()) return;
    GFXMeshSubset *p = aSubsets[i];
    Memory::Delete(p);
    aSubsets.RemoveAt(i);
}

void GFXMesh::DestroyAllSubsets( )
{
    // The list holds bare pointers, so the objects are deleted one by one before the entries are
    // dropped.
    for (GFXMeshSubset *p : aSubsets) Memory::Delete(p);
    aSubsets.RemoveAll(true);
}

// ---------------------------------------------------------------------------------------------
// File

bool GFXMesh::Load( )
{
    File oFile;
    if (!OpenForLoad(oFile, true, nullptr, false)) return false;
    return LoadFromFile(oFile);
}

bool GFXMesh::Reload( )
{
    // The old content goes first, so a failed reload does not bring it back.
    DestroyAllSubsets();
    SetSkeleton(nullptr);
    return Load();
}

// Works on a file that is already open. A bad header returns before the mesh changes; later
// failures return false with the flags and bounds already replaced.
bool GFXMesh::LoadFromFile( File &oFile )
{
    uint8_t iVersion = 0;
    if (!CheckHeader(oFile, iVersion, kFileVersion)) return false;
    unsigned int iFileFlags = 0, iCount = 0;
    oFile >> iFileFlags;
    // At this point the skeleton bit only says that a name follows the subsets. The error exits
    // clear it, because that name has not been turned into a skeleton.
    iMeshFlags = iFileFlags;
    // Versions before 3 store no bounds, 3 to 8 only the sphere, and 9 onwards the box as well.
    // All files before 9 have both computed again once the subsets are loaded.
    if (iVersion >= 3) oFile >> oBoundingSphere.center >> oBoundingSphere.radius;
    if (iVersion >= 9) oFile >> oBoundingBox.min >> oBoundingBox.max;
    oFile >> iCount;

    // Mesh files come from downloaded packs: no more subsets than the bytes left can hold.
    DestroyAllSubsets();
    // With 1000 bytes left and at least 14 per subset, 71 subsets are possible and a count of 72
    // is refused. The test stands before Reserve, so a false count cannot request a huge block of
    // memory.
    if (oFile.HasReadError() || iCount > oFile.GetReadBytesLeft() / kMinSubsetBytes)
    {
        Log::WarningF(kLogLoadSave, "Corrupted mesh file '%s'", sName.GetSafeBuffer());
        iMeshFlags &= ~kFlagHasSkeleton;
        return false;
    }
    aSubsets.Reserve(iCount);
    for (uint32_t i = 0; i < iCount; ++i)
    {
        GFXMeshSubset *p = CreateSubset();
        // Subsets read before the failing one stay in the mesh, so a false result does not mean an
        // empty mesh.
        if (p == nullptr || !p->Load(oFile, iVersion))
        {
            Log::WarningF(kLogLoadSave, "Could not load subset %u of mesh '%s'", i, sName.GetSafeBuffer());
            iMeshFlags &= ~kFlagHasSkeleton;
            return false;
        }
    }

    if (iMeshFlags & kFlagHasSkeleton)
    {
        // Cleared until a skeleton is really attached; SetSkeleton sets it again. A skeleton that
        // cannot be found costs a warning, and the mesh still loads.
        iMeshFlags &= ~kFlagHasSkeleton;
        String sSkeleton;
        if (!oFile.GetBoundedString(sSkeleton))
        {
            Log::WarningF(kLogLoadSave, "Corrupted mesh file '%s'", sName.GetSafeBuffer());
            return false;
        }
        if (!sSkeleton.IsEmpty())
        {
            String sFull = Kernel::GetInstance()->GetPackName();
            sFull += sSkeleton;
            ResourceFactory *pFactory = GetFactory();
            Resource *r = pFactory ? pFactory->GetResource(kTypeSkeleton, sFull) : nullptr;
            if (r != nullptr && r->GetType() == kTypeSkeleton)
            {
                SetSkeleton(static_cast<GFXSkeleton *>(r));
                // SetSkeleton has added its own reference, so the one from the factory is given
                // back.
                r->Release();
            }
            else
            {
                if (r) r->Release();
                Log::Warning(kLogLoadSave, "Could not load skeleton");
            }
        }
    }
    oFile.Close();

    if (iVersion < 9) ComputeBoundingVolumes();
    if (aSubsets.IsEmpty())
    {
        Log::WarningF(kLogLoadSave, "Mesh '%s' has no subsets", sName.GetSafeBuffer());
        // Gives a mesh without subsets a zero box and a reset sphere, whatever bounds the file
        // contained.
        oBoundingBox = Box(Vector3(0.0f), Vector3(0.0f));
        oBoundingSphere.Reset();
    }
    return true;
}

bool GFXMesh::Save( )
{
    File oFile;
    if (!OpenForSaveAndSaveHeader(oFile, kFileVersion)) return false;
    oFile << (unsigned int)iMeshFlags;
    // The bounds are refreshed before they are written, so the file matches the current vertices
    // and not the last stored values.
    ComputeBoundingVolumes();
    oFile << oBoundingSphere.center << oBoundingSphere.radius << oBoundingBox.min << oBoundingBox.max;
    oFile << (unsigned int)aSubsets.GetCount();
    for (GFXMeshSubset *p : aSubsets)
        if (!p->Save(oFile))
        {
            // The file on disk stays as it was: nothing of an unfinished record is written.
            Log::WarningF(kLogLoadSave, "Could not save mesh '%s'", sName.GetSafeBuffer());
            oFile.Discard();
            return false;
        }
    // The name is written whenever the bit is set, even as an empty string, because LoadFromFile
    // reads one under the same bit. It skips the lookup when the string is empty.
    if (iMeshFlags & kFlagHasSkeleton) oFile << (pSkeleton ? pSkeleton->GetNameForSave() : String());
    oFile.Close();
    return true;
}

bool GFXMesh::Copy( const GFXMesh *pSource )
{
    if (pSource == nullptr) return false;
    // Without this exit, copying a mesh onto itself would destroy the subsets it is about to copy.
    if (pSource == this) return true;
    DestroyAllSubsets();
    iMeshFlags = pSource->iMeshFlags;
    oBoundingSphere = pSource->oBoundingSphere;
    oBoundingBox = pSource->oBoundingBox;
    for (const GFXMeshSubset *s : pSource->aSubsets)
        if (GFXMeshSubset *d = CreateSubset()) d->Copy(s);
    // Comes after the subsets are made, since SetSkeleton only deals with those already in the
    // list.
    SetSkeleton(pSource->pSkeleton);
    // The copied flags may carry the bit although the source has no skeleton, and SetSkeleton
    // returns early when this mesh has none either, so it is cleared here.
    if (pSkeleton == nullptr) iMeshFlags &= ~kFlagHasSkeleton;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Skeleton

void GFXMesh::SetSkeleton( GFXSkeleton *p )
{
    // Besides saving work, this keeps the Release below from dropping the last reference to the
    // very skeleton that is being set.
    if (p == pSkeleton) return;
    if (pSkeleton) pSkeleton->Release();
    pSkeleton = p;
    if (p == nullptr)
    {
        iMeshFlags &= ~kFlagHasSkeleton;
        return;
    }
    p->AddRef();
    iMeshFlags |= kFlagHasSkeleton;
    for (uint32_t i = 0; i < aSubsets.GetCount(); ++i)
    {
        GFXMeshSubset *s = aSubsets[i];
        // Must come before the count is tested, as the joints are matched against the new skeleton
        // here.
        s->ComputeInfluencingJointsIndices(p);
        if (s->HasInfluencingJoints() && s->GetInfluencingJointsCount() > kCPUSkinningJoints)
            Log::WarningF(kLogRendering, "Detected %d skeleton joints for subset %d of mesh '%s', skinning will be performed on the CPU",
                          int(s->GetInfluencingJointsCount()), int(i), sName.GetSafeBuffer());
    }
}

// ---------------------------------------------------------------------------------------------
// Bounding volumes

void GFXMesh::ComputeBoundingVolumes( )
{
    if (aSubsets.IsEmpty())
    {
        oBoundingBox = Box(Vector3(0.0f), Vector3(0.0f));
        oBoundingSphere.Reset();
        return;
    }
    // The box starts inside out, so the first box added sets both corners. Coordinates beyond
    // 9999999 in size would not be covered by these start values.
    Box b(Vector3(9999999.0f), Vector3(-9999999.0f));
    for (GFXMeshSubset *s : aSubsets)
        if (s->ComputeBoundingBox()) b.AddBox(s->GetBoundingBox());
    oBoundingBox = b;
    // The sphere starts tiny at the centre of the box and is extended by the vertices themselves,
    // which is why the box has to be finished first.
    oBoundingSphere = Sphere(b.GetCenter(), 0.01f);
    for (GFXMeshSubset *s : aSubsets)
    {
        GFXVertexBuffer *v = s->GetVB();
        // A subset without positions, or whose buffer cannot be locked, adds nothing to the
        // sphere.
        if (v == nullptr || v->GetPositionOffset() < 0 || !v->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) continue;
        for (uint32_t i = 0; i < v->GetVertexCount(); ++i) oBoundingSphere.Extend(ToVector(v->GetPosition(i)));
        v->Unlock();
    }
}

// The cheaper counterpart of ComputeBoundingVolumes: it joins the boxes the subsets already hold
// and locks no vertex buffer, so those boxes must be current.
void GFXMesh::UpdateBoundingVolumes( )
{
    if (aSubsets.IsEmpty())
    {
        oBoundingBox = Box(Vector3(0.0f), Vector3(0.0f));
        oBoundingSphere.Reset();
        return;
    }
    Box b(Vector3(9999999.0f), Vector3(-9999999.0f));
    for (GFXMeshSubset *s : aSubsets) b.AddBox(s->GetBoundingBox());
    oBoundingBox = b;
    // Half the diagonal reaches the corners: a box of 2 by 4 by 4 has a diagonal of 6 and gets
    // radius 3.
    oBoundingSphere = Sphere(b.GetCenter(), (b.max - b.min).Length() * 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Processing

bool GFXMesh::Optimize( )
{
    for (GFXMeshSubset *s : aSubsets)
    {
        if (s->GetVB() == nullptr) continue;
        s->GetVB()->OptimizeSkinningData(4);
        // A subset drawn without indices gets an index buffer first, so that OptimizeIB has one to
        // work on.
        if (s->GetIB(0) == nullptr) s->BuildIB();
        s->OptimizeIB();
        s->RemoveUnusedInfluencingJoints();
    }
    return true;
}

// Gives each triangle one flat normal. A subset that is not a triangle list makes the result
// false, but the rest are still processed; one without vertices, positions or normals is passed
// over without affecting the result.
bool GFXMesh::ComputeNormals( )
{
    bool bResult = true;
    for (GFXMeshSubset *s : aSubsets)
    {
        if (s->GetPrimitiveType() != GFXMeshSubset::kPrimitiveTypeTriangleList) { bResult = false; continue; }
        GFXVertexBuffer *v = s->GetVB();
        if (v == nullptr || v->GetVertexCount() == 0 || v->GetNormalOffset() < 0 || v->GetPositionOffset() < 0) continue;
        const bool bIndexed = s->GetIB(0) != nullptr;
        // The loop below takes vertices three at a time as one triangle, which holds only without
        // indices. Shared vertices would also have their normal overwritten by the next triangle.
        if (bIndexed) s->RemoveIB();
        // Fetched again because removing the indices may have changed the subset's vertex buffer.
        v = s->GetVB();
        if (v->Lock(GFXVertexBuffer::kLockModeReadWrite, 0, 0, GFXVertexBuffer::kLockOptionNone))
        {
            // An incomplete last triangle is left alone: 7 vertices give triangles 0 and 1.
            for (uint32_t t = 0; 3 * t + 2 < v->GetVertexCount(); ++t)
            {
                const Vector3 p0 = ToVector(v->GetPosition(3 * t)), p1 = ToVector(v->GetPosition(3 * t + 1)), p2 = ToVector(v->GetPosition(3 * t + 2));
                const Vector3 e1 = (p1 - p0).Normalized(), e2 = (p2 - p1).Normalized();
                // The corner order decides the side: (0,0,0), (2,0,0), (2,3,0) give the edges
                // (1,0,0) and (0,1,0) and the normal (0,0,1).
                const Vector3 n = e1.CrossProduct(e2).Normalized();
                for (uint32_t k = 0; k < 3; ++k) v->SetNormal(3 * t + k, n.x, n.y, n.z);
            }
            v->Unlock();
        }
        if (bIndexed)
        {
            // Restores indexed drawing only for subsets that had it before.
            s->BuildIB();
            s->OptimizeIB();
        }
    }
    return bResult;
}

// One failing subset makes the result false but does not stop the others; the next two methods
// follow the same rule.
bool GFXMesh::AverageNormals( )
{
    bool bResult = true;
    for (GFXMeshSubset *s : aSubsets) if (!s->AverageNormals()) bResult = false;
    return bResult;
}

bool GFXMesh::ComputeAverageNormals( )
{
    bool bResult = true;
    for (GFXMeshSubset *s : aSubsets) if (!s->ComputeAverageNormals()) bResult = false;
    return bResult;
}

bool GFXMesh::ComputeTexCoordsCubic( float fScale )
{
    bool bResult = true;
    for (GFXMeshSubset *s : aSubsets) if (!s->ComputeTexCoordsCubic(fScale)) bResult = false;
    return bResult;
}

// ---------------------------------------------------------------------------------------------
// Memory

uint32_t GFXMesh::ComputeDeviceMemoryUsed( ) const
{
    // Counts the subsets only; the skeleton is not included.
    uint32_t n = 0;
    for (const GFXMeshSubset *s : aSubsets) n += s->ComputeDeviceMemoryUsed();
    return n;
}

// ---------------------------------------------------------------------------------------------
// Queries

bool GFXMesh::SearchIntersectingSubsets( const Ray3 &oRay, Array<uint32_t, kMemDefault> &aOut, Array<float, kMemDefault> *pDistances, Array<uint32_t, kMemDefault> *pTriangles ) const
{
    // The sphere rejects a ray cheaply before any buffer is locked. Results are appended, so the
    // caller's arrays are not emptied first, and hits come in subset and triangle order, not by
    // distance.
    if (aSubsets.IsEmpty() || !oRay.Intersect(oBoundingSphere)) return false;
    bool bHit = false;
    for (uint32_t i = 0; i < aSubsets.GetCount(); ++i)
    {
        const GFXMeshSubset &s = *aSubsets[i];
        if (s.GetPrimitiveType() != GFXMeshSubset::kPrimitiveTypeTriangleList) continue;
        TriangleWalk w;
        if (!w.Begin(s)) continue;
        for (uint32_t t = 0; t < w.iTriangles; ++t)
        {
            Vector3 a, b, c;
            float fDist = 0.0f;
            if (!w.Corners(t, a, b, c) || !oRay.Intersect(a, b, c, fDist, true)) continue;
            bHit = true;
            aOut.Add(i);
            if (pDistances) pDistances->Add(fDist);
            if (pTriangles) pTriangles->Add(t);
            // If only the subsets are asked for, one hit each is enough. With an optional array
            // each hit triangle adds an entry: hits in triangles 5 and 9 of subset 2 add 2, 2 to
            // aOut and 5, 9 to pTriangles. The break leaves only the triangle loop, so End still
            // runs.
            if (!pDistances && !pTriangles) break;
        }
        w.End();
    }
    return bHit;
}

// Appends three corners for each overlapping triangle, without merging shared ones: two triangles
// add six vertices. The subset's own box is tested first, so a stale box can hide triangles from
// this search.
bool GFXMesh::SearchIntersectingTriangles( const Box &oBox, Array<Vector3, kMemDefault> &aVertices ) const
{
    bool bHit = false;
    for (const GFXMeshSubset *p : aSubsets)
    {
        const GFXMeshSubset &s = *p;
        if (s.GetPrimitiveType() != GFXMeshSubset::kPrimitiveTypeTriangleList || !s.GetBoundingBox().Intersects(oBox)) continue;
        TriangleWalk w;
        if (!w.Begin(s)) continue;
        for (uint32_t t = 0; t < w.iTriangles; ++t)
        {
            Vector3 a, b, c;
            if (!w.Corners(t, a, b, c) || !TestTriangleBoxOverlap(oBox, a, b, c)) continue;
            aVertices.Add(a);
            aVertices.Add(b);
            aVertices.Add(c);
            bHit = true;
        }
        w.End();
    }
    return bHit;
}

}} // namespace Corvane::EngineCore
