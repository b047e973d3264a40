/*
 * Lets scripts build, edit and query meshes: subsets, vertex and index buffers, single vertex
 * values, normals, bounds and morphs. A binding function, Lua or native, reads a mesh handle and
 * some numbers, calls a static operation of the class and pushes the result. The operations look
 * up their subset and buffer anew on every call, and a null mesh or a number out of range ends in
 * false, 0 or no action. Single vertex and index values need the buffer locked first and unlocked
 * afterwards, while the bulk copy goes to the vertex buffer's system data. Changed bounds are also
 * passed on to the shapes that use the mesh.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Mesh.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeCallbackOf.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>

namespace Corvane { namespace EngineCore {

// Targets ------------------------------------------------------------------------------------------

GFXMeshSubset *AIScriptAPI_Mesh::GetSubset( const GFXMesh *p, uint32_t iSubset )
{
    // The mesh is tested before its count is read. With three subsets the numbers 0 to 2 are valid
    // and 3 gives null.
    return (p && iSubset < p->GetSubsetCount()) ? p->GetSubsetAt(iSubset) : nullptr;
}

GFXVertexBuffer *AIScriptAPI_Mesh::GetVB( const GFXMesh *p, uint32_t iSubset )
{
    // Null stands for three cases alike: no mesh, no such subset, or a subset without a vertex
    // buffer.
    const GFXMeshSubset *s = GetSubset(p, iSubset);
    return s ? s->GetVB() : nullptr;
}

uint32_t AIScriptAPI_Mesh::GetIBCount( const GFXMeshSubset *s )
{
    // Counts the base buffer, if there is one, together with the LODs: a base and two LODs give 3.
    // A null subset gives 0, so callers may ask before they test the subset.
    return s ? s->GetLODCount() + (s->GetIB(0) ? 1u : 0u) : 0u;
}

GFXIndexBuffer *AIScriptAPI_Mesh::GetIB( const GFXMesh *p, uint32_t iSubset, uint32_t iLOD )
{
    const GFXMeshSubset *s = GetSubset(p, iSubset);
    // Number 0 is the base buffer and 1 to GetLODCount() are the LODs, so a number equal to the
    // count is still valid here, unlike with subset numbers.
    if (s == nullptr || iLOD > s->GetLODCount()) return nullptr;
    return s->GetIB(iLOD);
}

// The vertex operations are inline: both bindings call them from this file only, one call a
// vertex, and each is a handful of tests and a copy
inline GFXVertexBuffer *AIScriptAPI_Mesh::LockedVertex( const GFXMesh *p, uint32_t iSubset, uint32_t iVertex, GFXVertexBuffer::Component e )
{
    // Vertex numbers count from the start of the lock (the package locks whole buffers)
    GFXVertexBuffer *v = (p && iSubset < p->GetSubsetCount()) ? p->GetSubsetAt(iSubset)->GetVB() : nullptr;
    // The callers copy plain floats, so a buffer with fixed-point values is refused. A negative
    // offset means that the vertex format lacks the component.
    if (v == nullptr || !v->IsLocked() || v->UseFixedPointValues() || v->GetOffset(e) < 0) return nullptr;
    // The vertex must start inside the locked range: with 32-byte vertices and 320 bytes locked, 0
    // to 9 pass and 10 does not. The product is taken in 64 bits because a large number could wrap
    // in 32: 2^27 times 32 would come out as 0 and pass.
    return uint64_t(iVertex) * v->GetVertexSize() < v->GetLockSize() ? v : nullptr;
}

// The counterpart of LockedVertex for indices: it gives the buffer only while it is locked and the
// index lies inside the lock, so its callers need no checks of their own.
GFXIndexBuffer *AIScriptAPI_Mesh::LockedIndex( const GFXMesh *p, uint32_t iSubset, uint32_t iLOD, uint32_t iIndex )
{
    GFXIndexBuffer *b = GetIB(p, iSubset, iLOD);
    // An index is either 2 or 4 bytes wide; a buffer reporting any other size is refused.
    if (b == nullptr || !b->IsLocked() || (b->GetIndexSize() != 2 && b->GetIndexSize() != 4)) return nullptr;
    // With 2-byte indices and 12 bytes locked, 0 to 5 pass. The product is 64 bits wide for the
    // same reason as for vertices.
    return uint64_t(iIndex) * b->GetIndexSize() < b->GetLockSize() ? b : nullptr;
}

// Subsets and buffers ------------------------------------------------------------------------------

uint32_t AIScriptAPI_Mesh::GetSubsetCount( const GFXMesh *p )  { return p ? p->GetSubsetCount() : 0u; }

uint32_t AIScriptAPI_Mesh::GetSubsetVertexCount( const GFXMesh *p, uint32_t iSubset )
{
    // A missing buffer reads as 0 vertices, so the script cannot tell it from an empty one.
    const GFXVertexBuffer *v = GetVB(p, iSubset);
    return v ? v->GetVertexCount() : 0u;
}

uint32_t AIScriptAPI_Mesh::GetSubsetIndexCount( const GFXMesh *p, uint32_t iSubset, uint32_t iLOD )
{
    // Each LOD has an index buffer of its own, so the count depends on iLOD; a LOD without a
    // buffer gives 0.
    const GFXIndexBuffer *b = GetIB(p, iSubset, iLOD);
    return b ? b->GetIndexCount() : 0u;
}

uint32_t AIScriptAPI_Mesh::GetSubsetLODCount( const GFXMesh *p, uint32_t iSubset )
{
    const GFXMeshSubset *s = GetSubset(p, iSubset);
    // The base counts as a level: with a base and two LODs the answer is 3. Without a base buffer
    // it is 0 whatever LODs are present, which sets it apart from GetIBCount.
    return (s && s->GetIB(0)) ? s->GetLODCount() + 1u : 0u;
}

bool AIScriptAPI_Mesh::AddSubset( GFXMesh *p )                                  { return p && p->CreateSubset() != nullptr; }
// The lookup serves as the range check, so DestroySubsetAt is never given a number past the end.
void AIScriptAPI_Mesh::RemoveSubset( GFXMesh *p, uint32_t iSubset )             { if (GetSubset(p, iSubset)) p->DestroySubsetAt(iSubset); }

bool AIScriptAPI_Mesh::CreateSubsetVertexBuffer( GFXMesh *p, uint32_t iSubset, uint32_t iVertexCount )
{
    GFXMeshSubset *s = GetSubset(p, iSubset);
    // Starts as null so that the failure path can tell whether a buffer was handed over.
    GFXVertexBuffer *v = nullptr;
    // Both tests come before the creation, so a refused call leaves the subset's current vertex
    // buffer in place. So does a failed creation, as SetVB is not reached.
    if (s == nullptr || iVertexCount > kMaxVertexCount) return false;
    if (!GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatPNT, GFXVertexBuffer::kUsageStatic, 0, iVertexCount, &v))
    {
        if (v) v->Release();                                    // a failed creation still hands its buffer over
        return false;
    }
    // The order matters: the subset must hold the buffer before the local reference is given up,
    // or the release would destroy it.
    s->SetVB(v);
    v->Release();                                               // the subset holds the only reference
    return true;
}

void AIScriptAPI_Mesh::DestroySubsetVertexBuffer( GFXMesh *p, uint32_t iSubset )
{
    // Passing null detaches the vertex buffer; the subset itself and its number remain.
    if (GFXMeshSubset *s = GetSubset(p, iSubset)) s->SetVB(nullptr);
}

bool AIScriptAPI_Mesh::CreateSubsetIndexBuffer( GFXMesh *p, uint32_t iSubset, uint32_t iLOD, uint32_t iIndexCount, bool b32Bits )
{
    GFXMeshSubset *s = GetSubset(p, iSubset);
    // Read before the subset is tested, which works because GetIBCount accepts null.
    const uint32_t n = GetIBCount(s);
    // A number equal to the count is allowed and adds a level; anything above it would leave a
    // gap. An empty subset has a count of 0, so its base buffer has to be created first.
    if (s == nullptr || iLOD > n || iIndexCount > kMaxIndexCount) return false;
    GFXIndexBuffer *b = nullptr;
    if (!GFXIndexBuffer::Create(b32Bits ? 4 : 2, GFXIndexBuffer::kUsageStatic, 0, iIndexCount, &b))
    {
        // As with vertex buffers, a failed creation can still hand over a buffer, which must be
        // released here.
        if (b) b->Release();
        return false;
    }
    // The default screen size falls as the level rises: about 0.667 for LOD 1, 0.4 for LOD 2 and
    // 0.286 for LOD 3. The value worked out for level 0 is not used.
    const float fScreenSize = float(1.0 / (double(iLOD) + 0.5));
    // Level 0 is the base, the first free number appends, and a number in between replaces. The
    // subset's LOD list starts at 0 for level 1, hence the minus one: with a base and two LODs,
    // level 3 appends and level 2 replaces entry 1.
    if (iLOD == 0)      s->SetIB(b);
    else if (iLOD == n) s->AddLOD(b, fScreenSize);
    else                s->SetLOD(iLOD - 1, b, fScreenSize);
    // The subset has taken the buffer by now, so the reference from the creation is given up.
    b->Release();
    return true;
}

void AIScriptAPI_Mesh::DestroySubsetIndexBuffer( GFXMesh *p, uint32_t iSubset, uint32_t iLOD )
{
    GFXMeshSubset *s = GetSubset(p, iSubset);
    // Levels at or past the count are ignored, and so is a null subset.
    if (s == nullptr || iLOD >= GetIBCount(s)) return;
    // The base has its own setter. A higher level is cleared in the LOD list, where level 1 is
    // entry 0, by writing a null buffer with a screen size of 0.
    if (iLOD == 0) s->SetIB(nullptr);
    else if (iLOD <= s->GetLODCount()) s->SetLOD(iLOD - 1, nullptr, 0.0f);
}

void AIScriptAPI_Mesh::DestroySubsetIndexBuffers( GFXMesh *p, uint32_t iSubset, bool bRebuildVertexBuffer )
{
    GFXMeshSubset *s = GetSubset(p, iSubset);
    if (s == nullptr) return;
    // The flag picks between two ways of removing the indices. With it, the whole job goes to
    // RemoveIB of the subset and nothing else is done here.
    if (bRebuildVertexBuffer)
    {
        s->RemoveIB();
        return;
    }
    // Without the rebuild the base buffer and the LOD list are cleared one after the other, as
    // they are stored separately.
    s->SetIB(nullptr);
    s->RemoveAllLOD();
}

// Locking and usage --------------------------------------------------------------------------------

bool AIScriptAPI_Mesh::LockSubsetVertexBuffer( GFXMesh *p, uint32_t iSubset, uint32_t iMode )
{
    GFXVertexBuffer *v = GetVB(p, iSubset);
    // The two zeros ask for the whole buffer, which LockedVertex counts on when it measures vertex
    // numbers from the start of the lock. Only the low 8 bits of the mode count, so 257 reads as
    // 1. False means no buffer or a failed lock, and the vertex setters then have no effect.
    return v && v->Lock(GFXVertexBuffer::LockMode(uint8_t(iMode)), 0, 0, GFXVertexBuffer::kLockOptionNone);
}

void AIScriptAPI_Mesh::UnlockSubsetVertexBuffer( GFXMesh *p, uint32_t iSubset )
{
    // Ends the access opened by LockSubsetVertexBuffer; once the buffer is unlocked, LockedVertex
    // refuses it again.
    if (GFXVertexBuffer *v = GetVB(p, iSubset)) v->Unlock();
}

bool AIScriptAPI_Mesh::LockSubsetIndexBuffer( GFXMesh *p, uint32_t iSubset, uint32_t iLOD, uint32_t iMode )
{
    GFXIndexBuffer *b = GetIB(p, iSubset, iLOD);
    // The lock belongs to the buffer of one LOD, so a script editing several levels has to lock
    // and unlock each of them.
    return b && b->Lock(GFXIndexBuffer::LockMode(uint8_t(iMode)), 0, 0, GFXIndexBuffer::kLockOptionNone);
}

void AIScriptAPI_Mesh::UnlockSubsetIndexBuffer( GFXMesh *p, uint32_t iSubset, uint32_t iLOD )
{
    if (GFXIndexBuffer *b = GetIB(p, iSubset, iLOD)) b->Unlock();
}

void AIScriptAPI_Mesh::SetSubsetVertexBufferDynamic( GFXMesh *p, uint32_t iSubset, bool b )
{
    // The result of the change is not passed on; a script that needs to know can ask
    // IsSubsetVertexBufferDynamic afterwards.
    if (GFXVertexBuffer *v = GetVB(p, iSubset)) v->ChangeUsage(b ? GFXVertexBuffer::kUsageDynamic : GFXVertexBuffer::kUsageStatic);
}

bool AIScriptAPI_Mesh::IsSubsetVertexBufferDynamic( const GFXMesh *p, uint32_t iSubset )
{
    const GFXVertexBuffer *v = GetVB(p, iSubset);
    // False covers a missing buffer as well as any usage other than dynamic.
    return v && v->GetUsage() == GFXVertexBuffer::kUsageDynamic;
}

void AIScriptAPI_Mesh::SetSubsetIndexBufferDynamic( GFXMesh *p, uint32_t iSubset, uint32_t iLOD, bool b )
{
    // Applies to the buffer of the given level alone; the other levels keep their usage.
    if (GFXIndexBuffer *x = GetIB(p, iSubset, iLOD)) x->ChangeUsage(b ? GFXIndexBuffer::kUsageDynamic : GFXIndexBuffer::kUsageStatic);
}

bool AIScriptAPI_Mesh::IsSubsetIndexBufferDynamic( const GFXMesh *p, uint32_t iSubset, uint32_t iLOD )
{
    const GFXIndexBuffer *b = GetIB(p, iSubset, iLOD);
    return b && b->GetUsage() == GFXIndexBuffer::kUsageDynamic;
}

// Vertex and index values --------------------------------------------------------------------------

inline void AIScriptAPI_Mesh::SetSubsetVertexPosition( GFXMesh *p, uint32_t iSubset, uint32_t iVertex, float x, float y, float z )
{
    // Without a lock, a position component or a valid number the call does nothing, and the script
    // is not told.
    if (GFXVertexBuffer *v = LockedVertex(p, iSubset, iVertex, GFXVertexBuffer::kPosition)) v->SetPosition(iVertex, x, y, z);
}

inline bool AIScriptAPI_Mesh::GetSubsetVertexPosition( const GFXMesh *p, uint32_t iSubset, uint32_t iVertex, float (&a)[3] )
{
    const GFXVertexBuffer *v = LockedVertex(p, iSubset, iVertex, GFXVertexBuffer::kPosition);
    // a is a reference to an array, so sizeof gives all 12 bytes and not the size of a pointer.
    // The array stays unwritten when the result is false, so callers must test that first.
    if (v) std::memcpy(a, v->GetLockedData(iVertex) + v->GetPositionOffset(), sizeof(a));
    return v != nullptr;
}

inline void AIScriptAPI_Mesh::SetSubsetVertexNormal( GFXMesh *p, uint32_t iSubset, uint32_t iVertex, float x, float y, float z )
{
    if (GFXVertexBuffer *v = LockedVertex(p, iSubset, iVertex, GFXVertexBuffer::kNormal)) v->SetNormal(iVertex, x, y, z);
}

inline bool AIScriptAPI_Mesh::GetSubsetVertexNormal( const GFXMesh *p, uint32_t iSubset, uint32_t iVertex, float (&a)[3] )
{
    // Asking for the normal component makes sure that the offset used in the next step is not
    // negative.
    const GFXVertexBuffer *v = LockedVertex(p, iSubset, iVertex, GFXVertexBuffer::kNormal);
    if (v) std::memcpy(a, v->GetLockedData(iVertex) + v->GetNormalOffset(), sizeof(a));
    return v != nullptr;
}

inline void AIScriptAPI_Mesh::SetSubsetVertexTexCoord( GFXMesh *p, uint32_t iSubset, uint32_t iVertex, uint8_t iSet, float u, float v )
{
    // Three texture sets exist, 0 to 2. The test comes before the number is added to kTexCoord0,
    // as a higher one would name something other than a texture set.
    if (iSet > 2) return;
    if (GFXVertexBuffer *b = LockedVertex(p, iSubset, iVertex, GFXVertexBuffer::Component(GFXVertexBuffer::kTexCoord0 + iSet)))
        b->SetTexCoord(iVertex, iSet, u, v);
}

inline bool AIScriptAPI_Mesh::GetSubsetVertexTexCoord( const GFXMesh *p, uint32_t iSubset, uint32_t iVertex, uint8_t iSet, float (&a)[2] )
{
    if (iSet > 2) return false;
    const GFXVertexBuffer *b = LockedVertex(p, iSubset, iVertex, GFXVertexBuffer::Component(GFXVertexBuffer::kTexCoord0 + iSet));
    // Two floats, so 8 bytes are copied here where positions and normals take 12.
    if (b) std::memcpy(a, b->GetLockedData(iVertex) + b->GetTexCoordOffset(iSet), sizeof(a));
    return b != nullptr;
}

void AIScriptAPI_Mesh::CopySubsetVertexComponent( GFXMesh *p, uint32_t iSubset, GFXVertexBuffer::Component e, uint32_t iFirst, uint32_t iCount, uint32_t iStride, const void *pSource )
{
    // Positions and normals are three floats, 12 bytes; the other components are treated as two
    // floats, 8 bytes.
    const uint32_t iBytes = (e == GFXVertexBuffer::kPosition || e == GFXVertexBuffer::kNormal) ? 12u : 8u;
    // The source bytes are copied in their own order, hence the false. A subset without a vertex
    // buffer passes null, which the copy accepts.
    CopyVertexComponent(GetVB(p, iSubset), e, iFirst, iCount, iStride, pSource, iBytes, false);
}

// Copies one component of up to iCount vertices from a strided source into the buffer's system
// data, leaving the other components of each vertex alone. The caller must provide iStride,
// rounded down to a multiple of 4, times the vertices copied less one, plus iBytes readable bytes:
// 10 vertices at stride 16 with 12 bytes each need 156.
void AIScriptAPI_Mesh::CopyVertexComponent( GFXVertexBuffer *v, GFXVertexBuffer::Component e, uint32_t iFirst, uint32_t iCount, uint32_t iStride, const void *pSource, uint32_t iBytes, bool bReverse )
{
    // The system data belongs to the (non-const) buffer; only the accessor is const
    uint8_t *pData = v ? const_cast<uint8_t *>(v->GetSystemData()) : nullptr;
    // A null buffer gets the offset of a missing component, so the single test below handles both.
    const int iOffset = v ? v->GetOffset(e) : -1;
    // The component has to fit inside the vertex, or the copy would run into the next one. The
    // first vertex must exist, which also keeps the subtraction in the next step from wrapping.
    if (pData == nullptr || pSource == nullptr || iCount == 0 || iOffset < 0 || uint32_t(iOffset) + iBytes > uint32_t(v->GetVertexSize()) || iFirst >= v->GetVertexCount()) return;
    // The count is cut at the end of the buffer: with 100 vertices, starting at 90 and asking for
    // 50 copies 10.
    const uint32_t n = std::min(iCount, v->GetVertexCount() - iFirst);
    // The source stride is rounded down to a multiple of 4, so 14 becomes 12. A stride of 0
    // repeats the first source element for every vertex. The destination advances by whole
    // vertices.
    const size_t iStep = iStride & ~3u, iVertex = v->GetVertexSize();
    const uint8_t *pFrom = static_cast<const uint8_t *>(pSource);
    // Points at the component inside the first vertex, so the loop only has to add whole vertices.
    // The product is widened first to keep it from wrapping in 32 bits where size_t is larger.
    uint8_t *pTo = pData + size_t(iFirst) * iVertex + iOffset;
    // One loop per kind of copy, the sizes known to the compiler: a plain strided copy
    const auto Loop = [&]( auto fCopy ) { for (uint32_t i = 0; i < n; ++i) fCopy(pTo + size_t(i) * iVertex, pFrom + size_t(i) * iStep); };
    // Reversal runs over the whole component, not over each float: bytes 1 2 3 4 become 4 3 2 1,
    // and an 8-byte value also swaps its halves. The fixed sizes 12 and 8 have their own branches
    // so that memcpy gets a constant; other sizes take the last one.
    if (bReverse)           Loop([iBytes]( uint8_t *t, const uint8_t *f ) { std::reverse_copy(f, f + iBytes, t); });
    else if (iBytes == 12)  Loop([ ]( uint8_t *t, const uint8_t *f ) { std::memcpy(t, f, 12); });
    else if (iBytes == 8)   Loop([ ]( uint8_t *t, const uint8_t *f ) { std::memcpy(t, f, 8); });
    else                    Loop([iBytes]( uint8_t *t, const uint8_t *f ) { std::memcpy(t, f, iBytes); });
}

void AIScriptAPI_Mesh::SetSubsetIndexValue( GFXMesh *p, uint32_t iSubset, uint32_t iLOD, uint32_t iIndex, uint32_t iValue )
{
    // A missing lock or an index outside it makes this do nothing.
    if (GFXIndexBuffer *b = LockedIndex(p, iSubset, iLOD, iIndex)) b->SetIndex(iIndex, iValue);
}

bool AIScriptAPI_Mesh::GetSubsetIndexValue( const GFXMesh *p, uint32_t iSubset, uint32_t iLOD, uint32_t iIndex, uint32_t &iValue )
{
    const GFXIndexBuffer *b = LockedIndex(p, iSubset, iLOD, iIndex);
    // iValue is written on success only, so the caller's value survives a failed read.
    if (b) iValue = b->GetIndex(iIndex);
    return b != nullptr;
}

// Geometry -----------------------------------------------------------------------------------------

void AIScriptAPI_Mesh::InvalidateShapes( const GFXMesh *p )
{
    // Shapes are found by way of the running game; without one there is nothing to tell.
    const Game *pGame = Kernel::GetInstance()->GetCurrentGame();
    if (p == nullptr || pGame == nullptr) return;
    // Only the scenes of local players are searched. When two of them are in the same scene it is
    // walked twice, which merely repeats the invalidation.
    for (uint32_t i = 0; i < pGame->GetLocalPlayerCount(); ++i)
    {
        const GamePlayer *pUser = pGame->GetLocalPlayerAt(i);
        const Scene *pScene = pUser ? pUser->GetScene() : nullptr;
        if (pScene == nullptr) continue;
        // The iterator holds the position of the walk, so the first call fixes the type and the
        // following ones just step on.
        SceneObjectIterator it(pScene);
        for (Object *o = it.GetFirstObject(Object::kTypeShape); o; o = it.GetNextObject())
        {
            const ObjectShapeAttributes *a = o->GetShapeAttributes();
            // A shape may have no attributes or no mesh instance yet, so each step is tested.
            const GFXMeshInstance *m = a ? a->GetMeshInstance() : nullptr;
            // Meshes are compared by address: a shape is affected when it uses this very mesh, not
            // a copy with the same content.
            if (m && m->GetMesh() == p) o->InvalidateBoundingVolumes(false);
        }
    }
}

void AIScriptAPI_Mesh::SetSubsetBoundingBox( GFXMesh *p, uint32_t iSubset, const Box &b )
{
    GFXMeshSubset *s = GetSubset(p, iSubset);
    if (s == nullptr) return;
    // The three steps go from the inside out: the box of the subset, then the volumes of the mesh,
    // then the shapes using the mesh. In another order the later ones would be refreshed while the
    // subset still had its old box.
    s->SetBoundingBox(b);
    p->UpdateBoundingVolumes();
    InvalidateShapes(p);
}

void AIScriptAPI_Mesh::ComputeSubsetVertexNormals( GFXMesh *p, uint32_t iSubset, float fAngle )
{
    GFXMeshSubset *s = GetSubset(p, iSubset);
    if (s == nullptr) return;
    // The angle is rounded to whole degrees before it is compared, so 178.6 counts as 179 and
    // takes the averaging path, while 0.4 counts as 0 and gets normals without smoothing.
    const float a = Math::GetNearestInteger(fAngle);
    if (a >= 179.0f)
    {
        // At 179 degrees and above the normals are simply averaged, so no angle is passed on.
        s->ComputeAverageNormals();
        return;
    }
    // NaN rounds to NaN: neither branch above, and no smoothing below
    if (s->ComputeNormals() && a > 0.0f) s->SmoothNormals(Math::DegToRad(a));
}

void AIScriptAPI_Mesh::ComputeSubsetVertexTangents( GFXMesh *p, uint32_t iSubset )
{
    // The result depends on what the subset holds now, so a script that edits vertices has to call
    // this again afterwards.
    if (GFXMeshSubset *s = GetSubset(p, iSubset)) s->BuildTangentSpace();
}

void AIScriptAPI_Mesh::UpdateBoundingVolumes( GFXMesh *p )
{
    if (p == nullptr) return;
    // Works the volumes out anew, where SetSubsetBoundingBox calls the mesh's update after setting
    // a box by hand. The shapes are told afterwards, once the new volumes are in place.
    p->ComputeBoundingVolumes();
    InvalidateShapes(p);
}

void AIScriptAPI_Mesh::MorphSubset( GFXMesh *p, uint32_t iSubset, GFXMesh *pBase, uint32_t iBaseSubset,
                                    GFXMesh *pTarget, uint32_t iTargetSubset, float fFactor, MorphKind e )
{
    GFXMeshSubset *s = GetSubset(p, iSubset), *b = GetSubset(pBase, iBaseSubset), *t = GetSubset(pTarget, iTargetSubset);
    // All three subsets must exist, and the destination also needs a vertex buffer to write to.
    if (s == nullptr || b == nullptr || t == nullptr || s->GetVB() == nullptr) return;
    // The absolute form sends its factor through the last parameter of Morph and leaves the usual
    // one at 0. A negative factor or NaN fails the comparison and becomes 0.
    if (e == kMorphPositionsAbsolute)
    {
        // Not above 0 the positions become the base's: a factor of 0 does exactly that
        s->Morph(b, t, 0.0f, true, false, false, fFactor > 0.0f ? fFactor : 0.0f);
        return;
    }
    // Exactly one of the three flags is true for these kinds, so a call morphs either positions,
    // normals or tangents. The factor is passed on without clamping.
    s->Morph(b, t, fFactor, e == kMorphPositions, e == kMorphNormals, e == kMorphTangents, 0.0f);
}

// Resources ----------------------------------------------------------------------------------------

GFXMesh *AIScriptAPI_Mesh::GetResource( const String &sName )
{
    ResourceFactory *f = Resource::GetFactory();
    // Asking first whether the mesh is loaded keeps a script lookup from starting a load; a name
    // that is not loaded gives null.
    if (f == nullptr || !f->IsResourceLoaded(Resource::kTypeMesh, sName)) return nullptr;
    Resource *r = f->GetResource(Resource::kTypeMesh, sName);     // found, not loaded: one reference
    if (r == nullptr) return nullptr;
    r->Release();                                                   // the factory keeps it
    // The cast relies on the type asked for above. The pointer is borrowed: the reference has been
    // given back, so callers must not release it.
    return static_cast<GFXMesh *>(r);
}

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// The Lua functions share the names of the operations, so P:: is what reaches the operation.
typedef AIScriptAPI_Mesh P;

// The result may be passed on without a test, since the operations accept a null mesh.
GFXMesh *MeshAt( lua_State *L, int i )      { return static_cast<GFXMesh *>(ReadHandle(L, i, AIStack::kHandleMesh)); }
// Pushes n values in either case, so the script gets a fixed number of results. When b is false
// the array is not read, as the operation left it unset.
void PushFloats( lua_State *L, bool b, const float *a, int n ) { for (int i = 0; i < n; ++i) { if (b) PushNumber(L, a[i]); else PushNil(L); } }

int GetSubsetCount( lua_State *L )              { PushUnsigned(L, P::GetSubsetCount(MeshAt(L, 1))); return 1; }
int GetSubsetVertexCount( lua_State *L )        { PushUnsigned(L, P::GetSubsetVertexCount(MeshAt(L, 1), ReadIndex(L, 2))); return 1; }
// Arguments are in the order mesh, subset, LOD, as for the other index buffer functions below.
int GetSubsetIndexCount( lua_State *L )         { PushUnsigned(L, P::GetSubsetIndexCount(MeshAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3))); return 1; }
int GetSubsetLODCount( lua_State *L )           { PushUnsigned(L, P::GetSubsetLODCount(MeshAt(L, 1), ReadIndex(L, 2))); return 1; }
int AddSubset( lua_State *L )                   { PushBoolean(L, P::AddSubset(MeshAt(L, 1))); return 1; }
int RemoveSubset( lua_State *L )                { P::RemoveSubset(MeshAt(L, 1), ReadIndex(L, 2)); return 0; }
int CreateSubsetVertexBuffer( lua_State *L )    { PushBoolean(L, P::CreateSubsetVertexBuffer(MeshAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3))); return 1; }
int DestroySubsetVertexBuffer( lua_State *L )   { P::DestroySubsetVertexBuffer(MeshAt(L, 1), ReadIndex(L, 2)); return 0; }
int DestroySubsetIndexBuffer( lua_State *L )    { P::DestroySubsetIndexBuffer(MeshAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3)); return 0; }
// The third argument is the rebuild flag, not a LOD: this call removes the indices of all levels.
int DestroySubsetIndexBuffers( lua_State *L )   { P::DestroySubsetIndexBuffers(MeshAt(L, 1), ReadIndex(L, 2), ReadBoolean(L, 3)); return 0; }
int LockSubsetVertexBuffer( lua_State *L )      { PushBoolean(L, P::LockSubsetVertexBuffer(MeshAt(L, 1), ReadIndex(L, 2), ReadInteger(L, 3))); return 1; }
int UnlockSubsetVertexBuffer( lua_State *L )    { P::UnlockSubsetVertexBuffer(MeshAt(L, 1), ReadIndex(L, 2)); return 0; }
// The LOD takes the third place, so the lock mode is fourth here and third for vertex buffers.
int LockSubsetIndexBuffer( lua_State *L )       { PushBoolean(L, P::LockSubsetIndexBuffer(MeshAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3), ReadInteger(L, 4))); return 1; }
int UnlockSubsetIndexBuffer( lua_State *L )     { P::UnlockSubsetIndexBuffer(MeshAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3)); return 0; }
int SetSubsetVertexBufferDynamic( lua_State *L ){ P::SetSubsetVertexBufferDynamic(MeshAt(L, 1), ReadIndex(L, 2), ReadBoolean(L, 3)); return 0; }
int IsSubsetVertexBufferDynamic( lua_State *L ) { PushBoolean(L, P::IsSubsetVertexBufferDynamic(MeshAt(L, 1), ReadIndex(L, 2))); return 1; }
int SetSubsetIndexBufferDynamic( lua_State *L ) { P::SetSubsetIndexBufferDynamic(MeshAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3), ReadBoolean(L, 4)); return 0; }
int IsSubsetIndexBufferDynamic( lua_State *L )  { PushBoolean(L, P::IsSubsetIndexBufferDynamic(MeshAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3))); return 1; }

// The fifth argument counts only when present
int CreateSubsetIndexBuffer( lua_State *L )
{
    // A call with four arguments therefore creates 2-byte indices.
    const bool b32 = lua_gettop(L) >= 5 && ReadBoolean(L, 5);
    PushBoolean(L, P::CreateSubsetIndexBuffer(MeshAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3), ReadIndex(L, 4), b32));
    return 1;
}

// Positions and normals: three floats written or read at one vertex
typedef void (*SetVectorOperation)( GFXMesh *, uint32_t, uint32_t, float, float, float );
// The array is passed by reference with its length in the type, so an operation filling any other
// number of floats would not compile here.
typedef bool (*GetVectorOperation)( const GFXMesh *, uint32_t, uint32_t, float (&)[3] );

int SetVector( lua_State *L, SetVectorOperation f )
{
    // Mesh, subset and vertex come first, then x, y and z at 4 to 6.
    f(MeshAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3), ReadNumber(L, 4), ReadNumber(L, 5), ReadNumber(L, 6));
    return 0;
}

int GetVector( lua_State *L, GetVectorOperation f )
{
    float a[3];
    // The operation runs before PushFloats is entered, so the array is filled by the time it is
    // read.
    PushFloats(L, f(MeshAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3), a), a, 3);
    return 3;
}

// Positions and normals differ only in the operation handed over; the reading of the arguments is
// shared.
int SetSubsetVertexPosition( lua_State *L )     { return SetVector(L, P::SetSubsetVertexPosition); }
int GetSubsetVertexPosition( lua_State *L )     { return GetVector(L, P::GetSubsetVertexPosition); }
int SetSubsetVertexNormal( lua_State *L )       { return SetVector(L, P::SetSubsetVertexNormal); }
int GetSubsetVertexNormal( lua_State *L )       { return GetVector(L, P::GetSubsetVertexNormal); }

int SetSubsetVertexTexCoord( lua_State *L )
{
    // The texture set is fourth, ahead of u and v, and is read as a byte to match the operation.
    P::SetSubsetVertexTexCoord(MeshAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3), ReadByte(L, 4), ReadNumber(L, 5), ReadNumber(L, 6));
    return 0;
}

int GetSubsetVertexTexCoord( lua_State *L )
{
    float a[2];
    // Two results, both nil when the set, the vertex or the lock is not valid.
    PushFloats(L, P::GetSubsetVertexTexCoord(MeshAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3), ReadByte(L, 4), a), a, 2);
    return 2;
}

int SetSubsetIndexValue( lua_State *L )
{
    // The LOD is third and the index fourth; the value to store comes last.
    P::SetSubsetIndexValue(MeshAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3), ReadIndex(L, 4), ReadInteger(L, 5));
    return 0;
}

int GetSubsetIndexValue( lua_State *L )
{
    uint32_t v = 0;
    // nil marks a failed read, so the script can tell it from a stored index of 0.
    if (P::GetSubsetIndexValue(MeshAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3), ReadIndex(L, 4), v)) PushUnsigned(L, v); else PushNil(L);
    return 1;
}

int SetSubsetBoundingBox( lua_State *L )
{
    // Six numbers from 3 on: the minimum corner x, y, z and then the maximum corner.
    const Box b(Vector3(ReadNumber(L, 3), ReadNumber(L, 4), ReadNumber(L, 5)), Vector3(ReadNumber(L, 6), ReadNumber(L, 7), ReadNumber(L, 8)));
    P::SetSubsetBoundingBox(MeshAt(L, 1), ReadIndex(L, 2), b);
    return 0;
}

int ComputeSubsetVertexNormals( lua_State *L )  { P::ComputeSubsetVertexNormals(MeshAt(L, 1), ReadIndex(L, 2), ReadNumber(L, 3)); return 0; }
int ComputeSubsetVertexTangents( lua_State *L ) { P::ComputeSubsetVertexTangents(MeshAt(L, 1), ReadIndex(L, 2)); return 0; }
int UpdateBoundingVolumes( lua_State *L )       { P::UpdateBoundingVolumes(MeshAt(L, 1)); return 0; }

int Morph( lua_State *L, P::MorphKind e )
{
    // Three pairs of mesh and subset, for the destination, the base and the target, then the
    // factor at 7. Each mesh uses its own subset number here, unlike in the native binding.
    P::MorphSubset(MeshAt(L, 1), ReadIndex(L, 2), MeshAt(L, 3), ReadIndex(L, 4), MeshAt(L, 5), ReadIndex(L, 6), ReadNumber(L, 7), e);
    return 0;
}

// These four differ only in the kind, which decides what part of the vertices is morphed.
int MorphSubsetVertexPositions( lua_State *L )          { return Morph(L, P::kMorphPositions); }
int MorphSubsetVertexPositionsAbsolute( lua_State *L )  { return Morph(L, P::kMorphPositionsAbsolute); }
int MorphSubsetVertexNormals( lua_State *L )            { return Morph(L, P::kMorphNormals); }
int MorphSubsetVertexTangents( lua_State *L )           { return Morph(L, P::kMorphTangents); }

int GetResourceHandle( lua_State *L )
{
    // A missing text arrives as null and is replaced, so String is built from a valid pointer.
    const char *pName = ReadText(L, 1);
    GFXMesh *m = P::GetResource(String(pName ? pName : ""));
    // A mesh that is not loaded gives nil, so scripts can use this to test whether it is
    // available.
    if (m) PushHandle(L, AIStack::kHandleMesh, m); else PushNil(L);
    return 1;
}

} // namespace

// Native binding ------------------------------------------------------------------------------------

namespace {

// Native overloads share their names with the Lua functions and are told apart by their
// parameters. Positions count from 0 here, so the mesh is argument 0.
[[gnu::always_inline]] inline GFXMesh *MeshAt( const NativeArgs &a, uint32_t k )  { return static_cast<GFXMesh *>(a.ReadHandle(k, AIStack::kHandleMesh)); }
void PushFloats( NativeResults &r, bool b, const float *p, int n ) { for (int i = 0; i < n; ++i) { if (b) r.PushNumber(p[i]); else r.PushNil(); } }

// The native functions return nothing; their results are whatever they push to r.
void GetSubsetCount( const NativeArgs &a, NativeResults &r )            { r.PushUnsigned(P::GetSubsetCount(MeshAt(a, 0))); }
void GetSubsetVertexCount( const NativeArgs &a, NativeResults &r )      { r.PushUnsigned(P::GetSubsetVertexCount(MeshAt(a, 0), a.ReadIndex(1))); }
void GetSubsetIndexCount( const NativeArgs &a, NativeResults &r )       { r.PushUnsigned(P::GetSubsetIndexCount(MeshAt(a, 0), a.ReadIndex(1), a.ReadIndex(2))); }
void GetSubsetLODCount( const NativeArgs &a, NativeResults &r )         { r.PushUnsigned(P::GetSubsetLODCount(MeshAt(a, 0), a.ReadIndex(1))); }
void AddSubset( const NativeArgs &a, NativeResults &r )                 { r.PushBoolean(P::AddSubset(MeshAt(a, 0))); }
// The results parameter is left unnamed in functions that push nothing.
void RemoveSubset( const NativeArgs &a, NativeResults & )               { P::RemoveSubset(MeshAt(a, 0), a.ReadIndex(1)); }
void CreateSubsetVertexBuffer( const NativeArgs &a, NativeResults &r )  { r.PushBoolean(P::CreateSubsetVertexBuffer(MeshAt(a, 0), a.ReadIndex(1), a.ReadIndex(2))); }
void DestroySubsetVertexBuffer( const NativeArgs &a, NativeResults & )  { P::DestroySubsetVertexBuffer(MeshAt(a, 0), a.ReadIndex(1)); }
void DestroySubsetIndexBuffer( const NativeArgs &a, NativeResults & )   { P::DestroySubsetIndexBuffer(MeshAt(a, 0), a.ReadIndex(1), a.ReadIndex(2)); }
void DestroySubsetIndexBuffers( const NativeArgs &a, NativeResults & )  { P::DestroySubsetIndexBuffers(MeshAt(a, 0), a.ReadIndex(1), a.ReadBoolean(2)); }
// The mode is read as an index here, and the operation cuts it to its low 8 bits as for Lua.
void LockSubsetVertexBuffer( const NativeArgs &a, NativeResults &r )    { r.PushBoolean(P::LockSubsetVertexBuffer(MeshAt(a, 0), a.ReadIndex(1), a.ReadIndex(2))); }
void UnlockSubsetVertexBuffer( const NativeArgs &a, NativeResults & )   { P::UnlockSubsetVertexBuffer(MeshAt(a, 0), a.ReadIndex(1)); }
void LockSubsetIndexBuffer( const NativeArgs &a, NativeResults &r )     { r.PushBoolean(P::LockSubsetIndexBuffer(MeshAt(a, 0), a.ReadIndex(1), a.ReadIndex(2), a.ReadIndex(3))); }
void UnlockSubsetIndexBuffer( const NativeArgs &a, NativeResults & )    { P::UnlockSubsetIndexBuffer(MeshAt(a, 0), a.ReadIndex(1), a.ReadIndex(2)); }
void SetSubsetVertexBufferDynamic( const NativeArgs &a, NativeResults & ) { P::SetSubsetVertexBufferDynamic(MeshAt(a, 0), a.ReadIndex(1), a.ReadBoolean(2)); }
void IsSubsetVertexBufferDynamic( const NativeArgs &a, NativeResults &r ) { r.PushBoolean(P::IsSubsetVertexBufferDynamic(MeshAt(a, 0), a.ReadIndex(1))); }
void SetSubsetIndexBufferDynamic( const NativeArgs &a, NativeResults & )  { P::SetSubsetIndexBufferDynamic(MeshAt(a, 0), a.ReadIndex(1), a.ReadIndex(2), a.ReadBoolean(3)); }
void IsSubsetIndexBufferDynamic( const NativeArgs &a, NativeResults &r )  { r.PushBoolean(P::IsSubsetIndexBufferDynamic(MeshAt(a, 0), a.ReadIndex(1), a.ReadIndex(2))); }

// More than four arguments and the fifth true: 4-byte indices
void CreateSubsetIndexBuffer( const NativeArgs &a, NativeResults &r )
{
    // Position 4 is the fifth argument, so the count has to be tested before it is read.
    const bool b32 = a.GetCount() > 4 && a.ReadBoolean(4);
    r.PushBoolean(P::CreateSubsetIndexBuffer(MeshAt(a, 0), a.ReadIndex(1), a.ReadIndex(2), a.ReadIndex(3), b32));
}

[[gnu::always_inline]] inline void SetVectorOf( const NativeArgs &a, SetVectorOperation f )
{
    f(MeshAt(a, 0), a.ReadIndex(1), a.ReadIndex(2), a.ReadNumber(3), a.ReadNumber(4), a.ReadNumber(5));
}

// Kept out of line on purpose: inlined, the general conversions would bring their calls and saved
// registers into the fast path below.
[[gnu::noinline]] void SetVectorConverted( const NativeArgs &a, SetVectorOperation f )  { SetVectorOf(a, f); }

// One call a vertex: when the five numbers come as numbers (the common case) nothing on the way is
// a call, so nothing is saved around one; any other argument takes the general conversions
[[gnu::always_inline]] inline void SetVector( const NativeArgs &a, SetVectorOperation f )
{
    // The test covers arguments 1 to 5, that is subset, vertex, x, y and z; the mesh handle is
    // read separately. IndexAt and NumberAt are used only behind this test. A text given for x,
    // for example, sends the whole call to SetVectorConverted.
    if (a.AreNumbers<5>(1)) f(MeshAt(a, 0), a.IndexAt(1), a.IndexAt(2), a.NumberAt(3), a.NumberAt(4), a.NumberAt(5));
    else SetVectorConverted(a, f);
}

[[gnu::always_inline]] inline void GetVector( const NativeArgs &a, NativeResults &r, GetVectorOperation f )
{
    float v[3];
    // Gives three results, all nil when the vertex cannot be read; v is then left unread.
    PushFloats(r, f(MeshAt(a, 0), a.ReadIndex(1), a.ReadIndex(2), v), v, 3);
}

void SetSubsetVertexPosition( const NativeArgs &a, NativeResults & )    { SetVector(a, P::SetSubsetVertexPosition); }
void GetSubsetVertexPosition( const NativeArgs &a, NativeResults &r )   { GetVector(a, r, P::GetSubsetVertexPosition); }
void SetSubsetVertexNormal( const NativeArgs &a, NativeResults & )      { SetVector(a, P::SetSubsetVertexNormal); }
void GetSubsetVertexNormal( const NativeArgs &a, NativeResults &r )     { GetVector(a, r, P::GetSubsetVertexNormal); }

void SetSubsetVertexTexCoord( const NativeArgs &a, NativeResults & )
{
    // Same order as for Lua, each position one lower: the set at 3, u and v at 4 and 5.
    P::SetSubsetVertexTexCoord(MeshAt(a, 0), a.ReadIndex(1), a.ReadIndex(2), a.ReadByte(3), a.ReadNumber(4), a.ReadNumber(5));
}

void GetSubsetVertexTexCoord( const NativeArgs &a, NativeResults &r )
{
    float v[2];
    PushFloats(r, P::GetSubsetVertexTexCoord(MeshAt(a, 0), a.ReadIndex(1), a.ReadIndex(2), a.ReadByte(3), v), v, 2);
}

void SetSubsetIndexValue( const NativeArgs &a, NativeResults & )
{
    // The value at 4 is passed on whole; its width in the buffer is left to SetIndex.
    P::SetSubsetIndexValue(MeshAt(a, 0), a.ReadIndex(1), a.ReadIndex(2), a.ReadIndex(3), a.ReadIndex(4));
}

void GetSubsetIndexValue( const NativeArgs &a, NativeResults &r )
{
    uint32_t v = 0;
    // nil for a failed read, as in the Lua binding, so that it differs from index 0.
    if (P::GetSubsetIndexValue(MeshAt(a, 0), a.ReadIndex(1), a.ReadIndex(2), a.ReadIndex(3), v)) r.PushUnsigned(v); else r.PushNil();
}

void SetSubsetBoundingBox( const NativeArgs &a, NativeResults & )
{
    // The corners take arguments 2 to 7, the minimum first.
    const Box b(Vector3(a.ReadNumber(2), a.ReadNumber(3), a.ReadNumber(4)), Vector3(a.ReadNumber(5), a.ReadNumber(6), a.ReadNumber(7)));
    P::SetSubsetBoundingBox(MeshAt(a, 0), a.ReadIndex(1), b);
}

void ComputeSubsetVertexNormals( const NativeArgs &a, NativeResults & )  { P::ComputeSubsetVertexNormals(MeshAt(a, 0), a.ReadIndex(1), a.ReadNumber(2)); }
void ComputeSubsetVertexTangents( const NativeArgs &a, NativeResults & ) { P::ComputeSubsetVertexTangents(MeshAt(a, 0), a.ReadIndex(1)); }
void UpdateBoundingVolumes( const NativeArgs &a, NativeResults & )       { P::UpdateBoundingVolumes(MeshAt(a, 0)); }

// The destination's subset number names the subset in all three meshes; the other two are unused
void Morph( const NativeArgs &a, P::MorphKind e )
{
    const uint32_t iSubset = a.ReadIndex(1);
    // The meshes are at 0, 2 and 4 and the factor at 6, the same layout as for Lua, so a script
    // passes the same list to both bindings.
    P::MorphSubset(MeshAt(a, 0), iSubset, MeshAt(a, 2), iSubset, MeshAt(a, 4), iSubset, a.ReadNumber(6), e);
}

void MorphSubsetVertexPositions( const NativeArgs &a, NativeResults & )         { Morph(a, P::kMorphPositions); }
void MorphSubsetVertexPositionsAbsolute( const NativeArgs &a, NativeResults & ) { Morph(a, P::kMorphPositionsAbsolute); }
void MorphSubsetVertexNormals( const NativeArgs &a, NativeResults & )           { Morph(a, P::kMorphNormals); }
void MorphSubsetVertexTangents( const NativeArgs &a, NativeResults & )          { Morph(a, P::kMorphTangents); }

// Native only: mesh, subset, [texture set,] first vertex, count, stride, raw source address
void SetSubsetVertexPositions( const NativeArgs &a, NativeResults & )
{
    // First vertex, count, stride and source address are at 2 to 5. The address is read directly,
    // so the caller has to keep the memory valid for the call and large enough for the count and
    // stride given.
    P::CopySubsetVertexComponent(MeshAt(a, 0), a.ReadIndex(1), GFXVertexBuffer::kPosition, a.ReadIndex(2), a.ReadIndex(3), a.ReadIndex(4), a.ReadAddress(5));
}

void SetSubsetVertexNormals( const NativeArgs &a, NativeResults & )
{
    P::CopySubsetVertexComponent(MeshAt(a, 0), a.ReadIndex(1), GFXVertexBuffer::kNormal, a.ReadIndex(2), a.ReadIndex(3), a.ReadIndex(4), a.ReadAddress(5));
}

void SetSubsetVertexTexCoords( const NativeArgs &a, NativeResults & )
{
    const uint32_t iSet = a.ReadIndex(2);
    // A set above 2 is ignored. The set number moves the remaining arguments up by one, so the
    // address is at 6 here and at 5 for positions and normals.
    if (iSet < 3)
        P::CopySubsetVertexComponent(MeshAt(a, 0), a.ReadIndex(1), GFXVertexBuffer::Component(GFXVertexBuffer::kTexCoord0 + iSet),
                                     a.ReadIndex(3), a.ReadIndex(4), a.ReadIndex(5), a.ReadAddress(6));
}

void GetResourceHandle( const NativeArgs &a, NativeResults &r )
{
    // The text is held in a local so that its buffer can be tested and then used to build the
    // name.
    const ConstString t = a.ReadText(0);
    GFXMesh *m = P::GetResource(String(t.GetBuffer() ? t.GetBuffer() : ""));
    if (m) r.PushHandle(AIStack::kHandleMesh, m); else r.PushNil();
}

// Each native function above has its line here, the three bulk setters last; a new one has to be
// added to the list as well.
VELMO_NATIVE_CALLBACK_OF(GetSubsetCount)
VELMO_NATIVE_CALLBACK_OF(GetSubsetVertexCount)
VELMO_NATIVE_CALLBACK_OF(GetSubsetIndexCount)
VELMO_NATIVE_CALLBACK_OF(GetSubsetLODCount)
VELMO_NATIVE_CALLBACK_OF(AddSubset)
VELMO_NATIVE_CALLBACK_OF(RemoveSubset)
VELMO_NATIVE_CALLBACK_OF(CreateSubsetVertexBuffer)
VELMO_NATIVE_CALLBACK_OF(DestroySubsetVertexBuffer)
VELMO_NATIVE_CALLBACK_OF(CreateSubsetIndexBuffer)
VELMO_NATIVE_CALLBACK_OF(DestroySubsetIndexBuffer)
VELMO_NATIVE_CALLBACK_OF(DestroySubsetIndexBuffers)
VELMO_NATIVE_CALLBACK_OF(LockSubsetVertexBuffer)
VELMO_NATIVE_CALLBACK_OF(UnlockSubsetVertexBuffer)
VELMO_NATIVE_CALLBACK_OF(LockSubsetIndexBuffer)
VELMO_NATIVE_CALLBACK_OF(UnlockSubsetIndexBuffer)
VELMO_NATIVE_CALLBACK_OF(SetSubsetVertexBufferDynamic)
VELMO_NATIVE_CALLBACK_OF(IsSubsetVertexBufferDynamic)
VELMO_NATIVE_CALLBACK_OF(SetSubsetIndexBufferDynamic)
VELMO_NATIVE_CALLBACK_OF(IsSubsetIndexBufferDynamic)
VELMO_NATIVE_CALLBACK_OF(SetSubsetVertexPosition)
VELMO_NATIVE_CALLBACK_OF(GetSubsetVertexPosition)
VELMO_NATIVE_CALLBACK_OF(SetSubsetVertexNormal)
VELMO_NATIVE_CALLBACK_OF(GetSubsetVertexNormal)
VELMO_NATIVE_CALLBACK_OF(SetSubsetVertexTexCoord)
VELMO_NATIVE_CALLBACK_OF(GetSubsetVertexTexCoord)
VELMO_NATIVE_CALLBACK_OF(SetSubsetIndexValue)
VELMO_NATIVE_CALLBACK_OF(GetSubsetIndexValue)
VELMO_NATIVE_CALLBACK_OF(SetSubsetBoundingBox)
VELMO_NATIVE_CALLBACK_OF(ComputeSubsetVertexNormals)
VELMO_NATIVE_CALLBACK_OF(ComputeSubsetVertexTangents)
VELMO_NATIVE_CALLBACK_OF(UpdateBoundingVolumes)
VELMO_NATIVE_CALLBACK_OF(MorphSubsetVertexPositions)
VELMO_NATIVE_CALLBACK_OF(MorphSubsetVertexPositionsAbsolute)
VELMO_NATIVE_CALLBACK_OF(MorphSubsetVertexNormals)
VELMO_NATIVE_CALLBACK_OF(MorphSubsetVertexTangents)
VELMO_NATIVE_CALLBACK_OF(GetResourceHandle)
VELMO_NATIVE_CALLBACK_OF(SetSubsetVertexPositions)
VELMO_NATIVE_CALLBACK_OF(SetSubsetVertexNormals)
VELMO_NATIVE_CALLBACK_OF(SetSubsetVertexTexCoords)


} // namespace

}} // namespace Corvane::EngineCore

// Names the record list for the include that follows, so it must be defined before it. The pair
// comes last because the functions it is to use have to be declared by then.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Mesh.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
