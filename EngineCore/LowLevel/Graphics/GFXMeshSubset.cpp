/*
 * Keeps a subset's buffers, levels of detail, joints and culling tree in step with the flag bits
 * the accessors go by, and moves them to and from the mesh file. Each buffer pointer stands for
 * one reference, taken when it is set and given back by the matching removal or by ReleaseAll.
 * Load reads the parts in the order Save writes them: flags and type, vertices, indices, tangent
 * space, levels of detail, joints, box. Vertices come first because the level and index checks
 * compare against their count, and CheckIndices runs last, when the joints are known too.
 */
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXCullingTree.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>
#include <vector>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int       kLogLoadSave        = 3;
// Lets LoadLODInfos refuse a count before it loops: at 9 bytes an entry, 80 bytes left can hold 8
// levels at most.
constexpr uint32_t  kMinLODEntryBytes   = 4 + 5;        // screen size, then the shortest index record

// Takes the pointer by reference and nulls it, so a second call on the same member does nothing.
template<class B> void ReleaseRef( B *&p )
{
    if (p) p->Release();
    p = nullptr;
}

} // namespace

GFXMeshSubset::~GFXMeshSubset( )
{
    ReleaseAll();
}

void GFXMeshSubset::ReleaseAll( )
{
    // Leaves the subset without buffers but keeps the primitive type, the box and the
    // kFlagNoNullArea bit. Copy relies on this before it fills the subset again.
    ReleaseRef(pVB);
    ReleaseRef(pIB);
    iFlags &= ~kFlagHasIB;
    RemoveTangentSpace();
    RemoveAllLOD();
    RemoveAllInfluencingJoints();
    RemoveCullingTree();
}

// ---------------------------------------------------------------------------------------------
// Buffers

void GFXMeshSubset::SetVB( GFXVertexBuffer *p )
{
    if (p == pVB) return;
    // The new reference is taken before the old one is given back. Levels, tangent space, box and
    // culling tree are not touched and still describe the previous vertices.
    if (p) p->AddRef();
    ReleaseRef(pVB);
    pVB = p;
}

void GFXMeshSubset::SetIB( GFXIndexBuffer *p )
{
    if (p != pIB)
    {
        if (p) p->AddRef();
        ReleaseRef(pIB);
        pIB = p;
    }
    // The bit is set again even when the buffer is unchanged, so that flag and pointer agree after
    // every call.
    if (pIB) iFlags |= kFlagHasIB;
    else     iFlags &= ~kFlagHasIB;
}

void GFXMeshSubset::RemoveTangentSpace( )
{
    ReleaseRef(pTangentVB);
    iFlags &= ~kFlagHasTangentSpace;
}

// ---------------------------------------------------------------------------------------------
// Levels of detail

void GFXMeshSubset::AddLOD( GFXIndexBuffer *p, float fScreenSize )
{
    if (p == nullptr) return;
    GFXLODInfo o;
    o.pIB = p;
    o.fScreenSize = fScreenSize;
    // The reference is taken only once the entry is stored, so a failed Add leaves the caller's
    // buffer as it was. Entries are appended unsorted; ChooseIB depends on decreasing screen
    // sizes.
    if (aLODs.Add(o) == aLODs.kInvalidIndex) return;
    p->AddRef();
    iFlags |= kFlagHasLOD;
}

void GFXMeshSubset::SetLOD( uint32_t i, GFXIndexBuffer *p, float fScreenSize )
{
    if (i >= aLODs.GetCount() || aLODs[i].pIB == p) return;
    if (p) p->AddRef();
    ReleaseRef(aLODs[i].pIB);
    aLODs[i].pIB = p;
    aLODs[i].fScreenSize = fScreenSize;
}

void GFXMeshSubset::RemoveLOD( uint32_t i )
{
    if (i >= aLODs.GetCount()) return;
    ReleaseRef(aLODs[i].pIB);
    aLODs.RemoveAt(i);
    // With the last level gone the bit has to go too, as GetLODCount and ChooseIB look at it
    // first.
    if (aLODs.IsEmpty())
    {
        aLODs.RemoveAll(true);
        iFlags &= ~kFlagHasLOD;
    }
}

void GFXMeshSubset::RemoveAllLOD( )
{
    for (GFXLODInfo &o : aLODs) ReleaseRef(o.pIB);
    aLODs.RemoveAll(true);
    iFlags &= ~kFlagHasLOD;
}

GFXIndexBuffer *GFXMeshSubset::ChooseIB( float fScreenSize ) const
{
    GFXIndexBuffer *p = pIB;
    if ((iFlags & kFlagHasLOD) == 0) return p;
    // Walks down the levels while their screen size lies above the given one and keeps the last
    // match. With levels at 0.5 and 0.25, a size of 0.3 picks the first, 0.1 the second, and 0.5
    // stays with the base indices because equality does not count.
    for (const GFXLODInfo &o : aLODs)
    {
        if (!(o.fScreenSize > fScreenSize)) break;
        p = o.pIB;
    }
    return p;
}

// ---------------------------------------------------------------------------------------------
// Joints

void GFXMeshSubset::AddInfluencingJoint( uint32_t iKey )
{
    GFXJointInfo o;
    o.iKey = iKey;
    // The position in the list is what the vertices' matrix indices refer to, so keys are appended
    // in call order and duplicates are kept.
    aJoints.Add(o);
    iFlags |= kFlagHasJoints;
}

void GFXMeshSubset::AddInfluencingJoint( const String &sName )
{
    // Hashing the name here gives joints read by name and joints read by key the same kind of
    // entry.
    AddInfluencingJoint(Crc32::Compute(sName.GetLength(), sName.GetSafeBuffer(), 0));
}

void GFXMeshSubset::RemoveAllInfluencingJoints( )
{
    aJoints.RemoveAll(true);
    iFlags &= ~kFlagHasJoints;
}

// ---------------------------------------------------------------------------------------------
// Bounding box and null-area triangles

bool GFXMeshSubset::ComputeBoundingBox( )
{
    // Without readable positions the old box stays and the result is still true; an empty buffer
    // leaves it alone as well.
    if (pVB == nullptr || pVB->GetPositionOffset() < 0) return true;
    if (!pVB->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) return true;
    const uint32_t n = pVB->GetVertexCount();
    if (n > 0)
    {
        // The box starts inside out, so the first vertex sets both corners: a single vertex (1, 2,
        // 3) gives min and max of (1, 2, 3).
        Box b(Vector3(9999999.0f), Vector3(-9999999.0f));
        for (uint32_t i = 0; i < n; ++i)
        {
            const float *p = pVB->GetPosition(i);
            b.Extend(Vector3(p[0], p[1], p[2]));
        }
        oBoundingBox = b;
    }
    pVB->Unlock();
    return true;
}

bool GFXMeshSubset::CheckNullAreaPolygons( )
{
    // The bit is set first and cleared on a find. A subset whose vertices cannot be read therefore
    // counts as having no null-area triangle, and the result is false.
    iFlags |= kFlagNoNullArea;
    if (pVB == nullptr || pVB->GetPositionOffset() < 0) return false;
    if (!pVB->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) return false;
    const uint32_t m = pVB->GetVertexCount();
    // Positions are copied out so that the vertex buffer is unlocked again before the index buffer
    // is locked.
    std::vector<float> aPositions(size_t(m) * 3);
    for (uint32_t i = 0; i < m; ++i) std::copy_n(pVB->GetPosition(i), 3, &aPositions[size_t(i) * 3]);
    pVB->Unlock();

    std::vector<uint32_t> aIndices;
    if (pIB && pIB->GetIndexCount() > 0 && pIB->Lock(GFXIndexBuffer::kLockModeRead, 0, 0, GFXIndexBuffer::kLockOptionNone))
    {
        aIndices.resize(pIB->GetIndexCount());
        for (uint32_t i = 0; i < aIndices.size(); ++i) aIndices[i] = pIB->GetIndex(i);
        pIB->Unlock();
    }
    else
    {
        // Without indices the vertices are taken in order, three to a triangle.
        aIndices.resize(m);
        for (uint32_t i = 0; i < m; ++i) aIndices[i] = i;
    }

    // One or two indices left over at the end are ignored: 8 indices give the triangles at 0 and
    // 3.
    for (size_t t = 0; t + 3 <= aIndices.size(); t += 3)
    {
        // Indices can be changed by scripts after loading: a triangle that leaves the vertices is skipped.
        if (aIndices[t] >= m || aIndices[t + 1] >= m || aIndices[t + 2] >= m) continue;
        float aTriangle[9];
        for (int k = 0; k < 3; ++k) std::copy_n(&aPositions[size_t(aIndices[t + k]) * 3], 3, aTriangle + 3 * k);
        // A corner used twice gives area 0, but tiny triangles count as well: a right angle with
        // sides of 0.001 has area 0.0000005 and falls below the limit. One find is enough, so the
        // search stops.
        if (Math::Calculate3DPolygonArea(aTriangle, 3) < 1e-6f)
        {
            iFlags &= ~kFlagNoNullArea;
            break;
        }
    }
    return (iFlags & kFlagNoNullArea) == 0;
}

// ---------------------------------------------------------------------------------------------
// Culling tree

bool GFXMeshSubset::BuildCullingTree( uint8_t iLevels )
{
    // An existing tree object is built again in place. If the build fails it is deleted along with
    // its bit, so no half-built tree can be reached.
    if (pCullingTree == nullptr && (pCullingTree = Memory::New<GFXCullingTree>()) == nullptr) return false;
    if (pCullingTree->Build(pVB, pIB, iLevels))
    {
        iFlags |= kFlagHasCullingTree;
        return true;
    }
    RemoveCullingTree();
    return false;
}

void GFXMeshSubset::RemoveCullingTree( )
{
    if (pCullingTree) Memory::Delete(pCullingTree);
    pCullingTree = nullptr;
    iFlags &= ~kFlagHasCullingTree;
}

// ---------------------------------------------------------------------------------------------
// Copy and memory

bool GFXMeshSubset::Copy( const GFXMeshSubset *pSource )
{
    if (pSource == nullptr) return false;
    // This has to come before ReleaseAll, which would otherwise drop the very buffers that are to
    // be copied.
    if (pSource == this) return true;
    ReleaseAll();
    // The bits of parts copied below are cleared first and come back only when the copy exists:
    // SetIB restores the one for indices, the end of the method the one for tangent space.
    iFlags = pSource->iFlags & ~(kFlagHasLOD | kFlagHasCullingTree | kFlagHasIB | kFlagHasTangentSpace);
    ePrimitiveType = pSource->ePrimitiveType;
    oBoundingBox = pSource->oBoundingBox;
    aJoints.Append(pSource->aJoints);

    if (GFXIndexBuffer *s = pSource->pIB)
    {
        GFXIndexBuffer *d = nullptr;
        if (GFXIndexBuffer::Create(s->GetIndexSize(), s->GetUsage(), s->GetDeviceFlags(), s->GetIndexCount(), &d))
        {
            if (s->GetIndexCount() > 0) d->CopyRange(s, 0, 0, s->GetIndexCount(), nullptr);
            // SetIB takes its own reference, so the one from Create is given back and the subset
            // holds exactly one.
            SetIB(d);
            d->Release();
        }
    }
    auto CopyVB = []( GFXVertexBuffer *s ) -> GFXVertexBuffer * {
        GFXVertexBuffer *d = nullptr;
        if (s == nullptr || !GFXVertexBuffer::Create(s->GetVertexFormat(), s->GetUsage(), s->GetDeviceFlags(), s->GetVertexCount(), &d)) return nullptr;
        if (s->GetVertexCount() > 0) d->CopyRange(s, 0, 0, s->GetVertexCount(), nullptr);
        return d;
    };
    if (GFXVertexBuffer *d = CopyVB(pSource->pVB))
    {
        SetVB(d);
        d->Release();
    }
    if (pSource->HasTangentSpace())
    {
        if (GFXVertexBuffer *d = CopyVB(pSource->pTangentVB))
        {
            // Here the reference from Create is kept as the subset's own, which is why no Release
            // follows.
            pTangentVB = d;
            iFlags |= kFlagHasTangentSpace;
        }
    }
    return true;
}

uint32_t GFXMeshSubset::ComputeDeviceMemoryUsed( ) const
{
    uint32_t n = 0;
    if (pIB) n += pIB->GetBufferSize();
    if (pVB) n += pVB->GetBufferSize();
    if (pTangentVB) n += pTangentVB->GetBufferSize();
    // A buffer shared between subsets is counted in each of them, so sums over a mesh can exceed
    // what the device holds.
    if (iFlags & kFlagHasLOD)
        for (const GFXLODInfo &o : aLODs) if (o.pIB) n += o.pIB->GetBufferSize();
    return n;
}

// ---------------------------------------------------------------------------------------------
// Record

bool GFXMeshSubset::Load( File &oFile, uint8_t iVersion )
{
    unsigned int iFileFlags = 0, iType = 0;
    oFile >> iFileFlags >> iType;
    if (oFile.HasReadError()) return false;
    iFlags = iFileFlags;
    ePrimitiveType = iType;

    // Records come from downloaded packs: a buffer record that does not read leaves the file
    // position out of step, so the subset fails rather than reading on.
    GFXVertexBuffer *pNewVB = nullptr;
    if (!GFXVertexBuffer::CreateEmpty(&pNewVB)) return false;
    SetVB(pNewVB);
    pNewVB->Release();
    if (!pVB->Load(oFile)) return false;

    if (iFlags & kFlagHasIB)
    {
        GFXIndexBuffer *pNewIB = nullptr;
        if (!GFXIndexBuffer::CreateEmpty(&pNewIB)) return false;
        // The creation reference becomes the subset's own without SetIB. Load therefore expects a
        // subset that holds no index buffer yet.
        pIB = pNewIB;
        if (!pIB->Load(oFile)) return false;
    }

    // Before version 8 the bit is ignored and no tangent-space record is read, whatever the flags
    // in the file say.
    if (iVersion < 8) iFlags &= ~kFlagHasTangentSpace;
    else if (iFlags & kFlagHasTangentSpace)
    {
        if (!GFXVertexBuffer::CreateEmpty(&pTangentVB)) { iFlags &= ~kFlagHasTangentSpace; return false; }
        if (!pTangentVB->Load(oFile)) return false;
    }

    // Version 1 has one string here that is read only to move past it. Up to version 5 the joint
    // bit is cleared, so no joint list is expected.
    if (iVersion == 1)
    {
        String sObsolete;
        if (!oFile.GetBoundedString(sObsolete)) return false;
        iFlags &= ~kFlagHasJoints;
    }
    else if (iVersion >= 2 && iVersion <= 5) iFlags &= ~kFlagHasJoints;

    if ((iFlags & kFlagHasLOD) && !LoadLODInfos(oFile)) return false;
    if ((iFlags & kFlagHasJoints) && !LoadSkinningInfos(oFile, iVersion)) return false;

    // Older records carry no box, and oBoundingBox keeps the value it had.
    if (iVersion >= 9)
    {
        oFile >> oBoundingBox.min >> oBoundingBox.max;
        if (oFile.HasReadError()) return false;
    }

    // Tangents belong to vertices one by one, so a different count makes them useless. The subset
    // can do without them, so the load goes on.
    if (pTangentVB && pTangentVB->GetVertexCount() != pVB->GetVertexCount())
    {
        Log::Warning(kLogLoadSave, "Tangent space buffer does not match the vertex buffer: dropped");
        RemoveTangentSpace();
    }
    return CheckIndices();
}

bool GFXMeshSubset::LoadLODInfos( File &oFile )
{
    unsigned int n = 0;
    oFile >> n;
    // Dividing the bytes left, rather than multiplying the count, keeps a huge count from wrapping
    // around in 32 bits and passing the test.
    if (oFile.HasReadError() || n > oFile.GetReadBytesLeft() / kMinLODEntryBytes)
    {
        Log::WarningF(kLogLoadSave, "Invalid level of detail count (%u)", n);
        return false;
    }
    const uint32_t iVertexCount = pVB->GetVertexCount();
    for (uint32_t i = 0; i < n; ++i)
    {
        float fScreenSize = 0.0f;
        oFile >> fScreenSize;
        GFXIndexBuffer *p = nullptr;
        if (!GFXIndexBuffer::CreateEmpty(&p))
        {
            Log::Error(0, "Not enough memory to allocate index buffer");
            return true;
        }
        if (!p->Load(oFile))
        {
            p->Release();
            return false;
        }
        // An empty level, or one whose indices leave the vertices, is dropped.
        bool bKeep = p->GetIndexCount() > 0;
        if (bKeep)
        {
            p->UpdateMinMax();
            // GetIndexMax is read after UpdateMinMax has refreshed it. With 100 vertices a level
            // whose highest index is 99 stays and one that reaches 100 is dropped.
            bKeep = p->GetIndexMax() < iVertexCount;
            if (!bKeep) Log::Warning(kLogLoadSave, "Level of detail indices beyond the vertices: level dropped");
        }
        // AddLOD takes its own reference, so the Release below leaves a kept level with one
        // reference and gives up a dropped one.
        if (bKeep) AddLOD(p, fScreenSize);
        p->Release();
    }
    return true;
}

bool GFXMeshSubset::LoadSkinningInfos( File &oFile, uint8_t iVersion )
{
    // The limit of 255 also protects GetInfluencingJointsCount, which returns one byte: a count of
    // 256 would read as 0.
    unsigned int n = 0;
    oFile >> n;
    // Every key takes 4 bytes, every name at least its 4-byte length.
    if (oFile.HasReadError() || n > kMaxJoints || n > oFile.GetReadBytesLeft() / 4)
    {
        Log::WarningF(kLogLoadSave, "Invalid influencing joint count (%u)", n);
        return false;
    }
    if (!aJoints.Reserve(n)) return false;
    for (uint32_t i = 0; i < n; ++i)
    {
        // Keys are stored directly from version 7 on; earlier records hold names, which are hashed
        // to keys while reading.
        if (iVersion >= 7)
        {
            unsigned int k = 0;
            oFile >> k;
            AddInfluencingJoint(uint32_t(k));
        }
        else
        {
            String sName;
            if (!oFile.GetBoundedString(sName)) return false;
            AddInfluencingJoint(sName);
        }
    }
    // Key reads are not tested one by one; the loop is short and bounded, and a read error in any
    // of them shows here.
    return !oFile.HasReadError();
}

bool GFXMeshSubset::CheckIndices( ) const
{
    // Needs a vertex buffer, which Load has made sure of by the time it calls this.
    const uint32_t m = pVB->GetVertexCount();
    if (pIB && pIB->GetIndexCount() > 0)
    {
        pIB->UpdateMinMax();
        if (pIB->GetIndexMax() >= m)
        {
            Log::WarningF(kLogLoadSave, "Index %u beyond the %u vertices of the subset", pIB->GetIndexMax(), m);
            return false;
        }
    }
    // The renderer indexes the joint list with every weighted matrix index.
    if ((iFlags & kFlagHasJoints) && pVB->HasSkinningInfos() && m > 0)
    {
        if (!pVB->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) return false;
        const uint32_t iJoints = aJoints.GetCount();
        bool bOk = true;
        // Unweighted entries may hold any index: with 3 joints, matrix index 3 passes at weight 0
        // and fails at any other weight. A find ends both loops without returning, so the buffer
        // is still unlocked.
        for (uint32_t i = 0; i < m && bOk; ++i)
            for (uint8_t k = 0; k < 4; ++k)
                if (pVB->GetSkinningWeight(i, k) != 0 && pVB->GetSkinningMatrixIndex(i, k) >= iJoints) { bOk = false; break; }
        pVB->Unlock();
        if (!bOk)
        {
            Log::WarningF(kLogLoadSave, "Skinning matrix index beyond the %u influencing joints of the subset", iJoints);
            return false;
        }
    }
    return true;
}

bool GFXMeshSubset::Save( File &oFile )
{
    // An empty list loses its bit, so no count is written for it and Load does not look for one.
    if (aJoints.IsEmpty()) iFlags &= ~kFlagHasJoints;
    if (aLODs.IsEmpty()) iFlags &= ~kFlagHasLOD;
    // Refreshes kFlagNoNullArea, which is part of the flags written below, so it has to run before
    // they are put together.
    CheckNullAreaPolygons();
    // A record always holds a vertex buffer record: without one there is nothing a reader can take.
    if (pVB == nullptr) return false;
    // Only bits whose data really follows are written, and iFlags itself stays unchanged. Flags
    // 0x61 become 0x21 with an index buffer and 0x20 without one.
    const uint32_t iSaved = (iFlags & ~kFlagHasCullingTree) & ~((pIB ? 0u : kFlagHasIB) | (pTangentVB ? 0u : kFlagHasTangentSpace));
    oFile << (unsigned int)iSaved << (unsigned int)ePrimitiveType;
    if (!pVB->Save(oFile)) return false;
    if ((iSaved & kFlagHasIB) && !pIB->Save(oFile)) return false;
    if ((iSaved & kFlagHasTangentSpace) && !pTangentVB->Save(oFile)) return false;
    if (iSaved & kFlagHasLOD)
    {
        oFile << (unsigned int)aLODs.GetCount();
        for (const GFXLODInfo &o : aLODs)
        {
            oFile << o.fScreenSize;
            if (!o.pIB->Save(oFile)) return false;
        }
    }
    if (iSaved & kFlagHasJoints)
    {
        oFile << (unsigned int)aJoints.GetCount();
        // Only the keys are stored. The skeleton indices are not, so after loading they start at
        // 255, unresolved.
        for (const GFXJointInfo &o : aJoints) oFile << (unsigned int)o.iKey;
    }
    // The box is written unconditionally, which matches the layout Load expects from version 9 on.
    oFile << oBoundingBox.min << oBoundingBox.max;
    return true;
}

}} // namespace Corvane::EngineCore
