/*
 * Keeps a shape's one owned mesh instance and its curves, and answers for them when the object is
 * copied, saved, loaded, boxed or picked. CreateMeshInstance destroys the old instance before it
 * makes another, so there is never more than one. The flag bits mirror what is held and go into
 * the record, so Save corrects them before writing. Boxing and picking work in the mesh's local
 * space and use the owner's transform to go to and from global space.
 */
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"

#include <cfloat>
#include <cmath>

namespace Corvane { namespace EngineCore {

ObjectShapeAttributes::~ObjectShapeAttributes( )
{
    DestroyMeshInstance();
    aCurves.RemoveAll();
}

GFXMesh *ObjectShapeAttributes::GetMesh( ) const
{
    return pMeshInstance ? pMeshInstance->GetMesh() : nullptr;
}

bool ObjectShapeAttributes::CreateMeshInstance( GFXMesh *pMesh )
{
    // The old instance goes first, so a failed allocation leaves the object with none and its bit
    // cleared. A null mesh gives an empty instance, which Load and CopyMeshInstance then fill.
    DestroyMeshInstance();
    pMeshInstance = Memory::New<GFXMeshInstance>();
    if (pMeshInstance == nullptr) return false;
    if (pMesh)
    {
        pMeshInstance->SetMesh(pMesh);                              // counted; sets up the skinning data
    }
    iFlags |= kFlagHasMeshInstance;
    return true;
}

void ObjectShapeAttributes::DestroyMeshInstance( )
{
    if (pMeshInstance == nullptr) return;
    Memory::Delete(pMeshInstance);
    iFlags &= uint8_t(~kFlagHasMeshInstance);
}

void ObjectShapeAttributes::ResetMeshInstance( )
{
    if (pMeshInstance == nullptr) return;
    pMeshInstance->ClearColorVBs();
    pMeshInstance->ClearMaterials();
    pMeshInstance->SetMesh(nullptr);
    pMeshInstance->SetupSkinningData();
}

bool ObjectShapeAttributes::CopyMeshInstance( const GFXMeshInstance *pSource )
{
    if (pSource == nullptr) return true;
    if (pMeshInstance == nullptr && !CreateMeshInstance(nullptr)) return false;
    return pMeshInstance->Copy(pSource);
}

GFXCurve *ObjectShapeAttributes::AddCurve( )
{
    const uint32_t i = aCurves.Add(GFXCurve());
    if (i == aCurves.kInvalidIndex) return nullptr;
    iFlags |= kFlagHasCurves;
    return &aCurves[i];
}

void ObjectShapeAttributes::RemoveCurveAt( uint32_t i )
{
    if (i < aCurves.GetCount()) aCurves.RemoveAt(i);
}

bool ObjectShapeAttributes::Copy( const Object *pSource )
{
    const ObjectShapeAttributes *p = pSource ? pSource->GetShapeAttributes() : nullptr;
    // A source that is no shape or holds no instance counts as success and leaves this object as
    // it was.
    if (p == nullptr || p == this || p->pMeshInstance == nullptr) return true;
    return CopyMeshInstance(p->pMeshInstance);
}

void ObjectShapeAttributes::OnObjectReinit( )
{
    if (GFXSkinningData *s = pMeshInstance ? pMeshInstance->GetSkinningData() : nullptr) s->SetInitialPose();
}

bool ObjectShapeAttributes::SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool ) const
{
    const GFXMesh *pMesh = GetMesh();
    // The mesh is reached only through the instance, so past this test pMeshInstance cannot be
    // null.
    if (pMesh == nullptr) return false;
    bool bAdded = AddResourceRef(pMesh, Resource::kTypeMesh, eType, aOut, bOnlyModified);
    if (pMesh->HasSkeleton() && pMesh->GetSkeleton())
        bAdded |= AddResourceRef(pMesh->GetSkeleton(), Resource::kTypeSkeleton, eType, aOut, bOnlyModified);
    for (uint32_t i = 0; i < pMesh->GetSubsetCount(); ++i)
    {
        // Materials are taken from the instance, by subset index, and each is followed by the
        // resources it refers to itself.
        const GFXMaterial *pMaterial = pMeshInstance->GetMaterial(i);
        if (pMaterial == nullptr) continue;
        bAdded |= AddResourceRef(pMaterial, Resource::kTypeMaterial, eType, aOut, bOnlyModified);
        bAdded |= pMaterial->SearchReferencedResources(eType, aOut, bOnlyModified, false);
    }
    return bAdded;
}

// The mesh's local box (widened by the skinned joints), then every curve, taken through the owner.
// The accumulator starts empty (maximum at the most negative float), so curves lying at negative
// coordinates keep their own box.
bool ObjectShapeAttributes::ComputeBoundingBox( Box &oBox ) const
{
    Box oLocal(Vector3(FLT_MAX), Vector3(-FLT_MAX));
    bool bHasBox = false;
    const GFXMesh *pMesh = GetMesh();
    if (pMesh)
    {
        // Assigned, not added: the mesh box replaces the empty accumulator. A zero joints box is
        // left out, since adding it would stretch the box to the origin.
        oLocal = pMesh->GetBoundingBox();
        if (const GFXSkinningData *s = pMeshInstance->GetSkinningData())
            if (!s->GetJointsBoundingBox().IsZero()) oLocal.AddBox(s->GetJointsBoundingBox());
        bHasBox = true;
    }
    for (const GFXCurve &c : aCurves)
    {
        oLocal.AddBox(c.GetBoundingBox());
        bHasBox = true;
    }
    if (!bHasBox)
    {
        oBox = Box(Vector3(0.0f), Vector3(0.0f));
        return false;
    }
    const Vector3 &a = oLocal.min, &b = oLocal.max;
    // All eight corners are transformed, because two do not bound a rotated box. Turned 45 degrees
    // about z, a square from (-1, -1) to (1, 1) reaches 1.41 along x, yet those two corners both
    // land at x = 0.
    const Vector3 aCorners[8] = {
        Vector3(a.x, a.y, a.z), Vector3(b.x, a.y, a.z), Vector3(a.x, b.y, a.z), Vector3(b.x, b.y, a.z),
        Vector3(a.x, a.y, b.z), Vector3(b.x, a.y, b.z), Vector3(a.x, b.y, b.z), Vector3(b.x, b.y, b.z) };
    oBox = GlobalBoxAroundLocalPoints(GetObject(), aCorners, 8);
    // Billboards turn towards the camera: any turn of the box stays inside this cube.
    if (pMesh && pMeshInstance->GetRenderOption(GFXMeshInstance::RenderOption(GFXMeshInstance::kRenderOptionPointBillboard | GFXMeshInstance::kRenderOptionAxisBillboard)))
    {
        // A 2 by 2 by 1 box has a diagonal of 3, so h is 1.5 and the result is a cube with sides
        // of 3 around the same centre.
        const Vector3 c = oBox.GetCenter();
        const float h = oBox.GetDiagonalLength() * 0.5f;
        oBox = Box(c - Vector3(h), c + Vector3(h));
    }
    return true;
}

namespace {

// Global to local and back through the owner's caches when they are up to date.
Vector3 ToLocal( const Transform *t, Vector3 p )
{
    if (t == nullptr) return p;
    if (t->IsUpToDate()) return t->GetGlobalMatrixInv().TransformVector34(p);
    t->GlobalToLocal(p, true, true, true, true);
    return p;
}

Vector3 ToGlobal( const Transform *t, Vector3 p )
{
    if (t == nullptr) return p;
    if (t->IsUpToDate()) return t->GetGlobalMatrix().TransformVector34(p);
    t->LocalToGlobal(p, true, true, true, true);
    return p;
}

} // namespace

bool ObjectShapeAttributes::SearchIntersectingMeshSubsets( const Ray3 &oRay, Array<uint32_t, kMemDefault> &aSubsets, Array<float, kMemDefault> *pSqrDistances, Array<uint32_t, kMemDefault> *pTriangles ) const
{
    const GFXMesh *pMesh = GetMesh();
    if (pMesh == nullptr) return false;
    const Transform *t = GetObject() ? &GetObject()->GetTransform() : nullptr;
    const Ray3 oLocal(ToLocal(t, oRay.origin), ToLocal(t, oRay.endPoint));
    // Hits are appended, so distances the caller already had lie before iFirst and must not be
    // converted.
    const uint32_t iFirst = pSqrDistances ? pSqrDistances->GetCount() : 0;
    if (!pMesh->SearchIntersectingSubsets(oLocal, aSubsets, pSqrDistances, pTriangles)) return false;
    if (pSqrDistances)
    {
        const Vector3 vDir = oLocal.GetDirection();
        for (uint32_t i = iFirst; i < pSqrDistances->GetCount(); ++i)
        {
            // The mesh reports local distances, which the owner's scale distorts. The hit is
            // rebuilt on the local ray, taken to global space and measured again: with a uniform
            // scale of 2, a local 9 means 3 units, 6 in global space, and 36 is stored. Negative
            // values count as 0 to keep the root valid.
            const float d = (*pSqrDistances)[i];
            const Vector3 vHit = ToGlobal(t, oLocal.origin + vDir * std::sqrt(d > 0.0f ? d : 0.0f));
            (*pSqrDistances)[i] = (vHit - oRay.origin).SqrLength();
        }
    }
    return true;
}

bool ObjectShapeAttributes::SearchNearestIntersectingMeshSubset( const Ray3 &oRay, uint32_t &iSubset, float *pSqrDistance, uint32_t *pTriangle ) const
{
    Array<uint32_t, kMemDefault> aSubsets, aTriangles;
    Array<float, kMemDefault> aDistances;
    if (!SearchIntersectingMeshSubsets(oRay, aSubsets, &aDistances, &aTriangles) || aSubsets.IsEmpty()) return false;
    uint32_t iBest = 0;
    // The strict comparison keeps the first of equal hits: 9, 4, 4 gives index 1. The arrays run
    // in parallel, so the index also picks the subset and triangle.
    for (uint32_t i = 1; i < aDistances.GetCount(); ++i)
        if (aDistances[i] < aDistances[iBest]) iBest = i;
    iSubset = aSubsets[iBest];
    if (pSqrDistance) *pSqrDistance = aDistances[iBest];
    if (pTriangle) *pTriangle = aTriangles[iBest];
    return true;
}

// Flags byte (from version 29; older records always hold an instance), then the instance record.
// An empty section keeps the attribute as it is. Curves are never stored.
bool ObjectShapeAttributes::Load( File &oFile, uint8_t v )
{
    if (!oFile.TryBeginReadSection()) return false;
    if (oFile.GetCurrentSectionSize() == 0) return oFile.EndReadSection();
    // For a record without the flags byte, the instance bit is forced on and the curve bit
    // dropped: 0x4 becomes 0x2.
    uint8_t iNewFlags = uint8_t((iFlags & ~(kFlagHasMeshInstance | kFlagHasCurves)) | kFlagHasMeshInstance);
    if (v > 28)
    {
        if (oFile.GetReadBytesLeft() < 1)
        {
            oFile.EndReadSection();
            return false;
        }
        oFile >> iNewFlags;
    }
    iFlags = iNewFlags;
    bool bOK = true;
    if (iFlags & kFlagHasMeshInstance)
    {
        // CreateMeshInstance removes the present instance before the record is read, so a failed
        // load ends with none, not with the old one.
        if (!CreateMeshInstance(nullptr) || !pMeshInstance->Load(oFile, v))
        {
            DestroyMeshInstance();
            Log::Warning(3, "Could not load mesh instance data");
            bOK = false;
        }
    }
    oFile.EndReadSection();
    return bOK;
}

bool ObjectShapeAttributes::Save( File &oFile ) const
{
    // The bits are corrected before the byte is written, because Load decides from it whether an
    // instance record follows.
    if (pMeshInstance == nullptr) iFlags &= uint8_t(~kFlagHasMeshInstance);
    if (aCurves.IsEmpty()) iFlags &= uint8_t(~kFlagHasCurves);
    if (!oFile.BeginWriteSection()) return false;
    oFile << (unsigned char)iFlags;
    bool bOK = true;
    if ((iFlags & kFlagHasMeshInstance) && !pMeshInstance->Save(oFile))
    {
        Log::Warning(3, "Could not save mesh instance data");
        bOK = false;
    }
    // EndWriteSection stands first so that it runs even when bOK is false; the other order would
    // leave the section open after a failed instance save.
    return oFile.EndWriteSection() && bOK;
}

}} // namespace Corvane::EngineCore
