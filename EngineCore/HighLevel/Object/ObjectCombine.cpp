// Merging the static meshes of a group's sub-objects into one mesh, so that many small shapes draw
// as a few batches.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

constexpr uint32_t kForbiddenKinds = Object::kTypeCamera | Object::kTypeGroup | Object::kTypeLight | Object::kTypeSfx |
                                     Object::kTypeReflector | Object::kTypeProjector;
// Place lets a source join a merged subset only while the sum stays below this: 40000 + 20000
// vertices share one, 40000 + 30000 do not. The limit is on sharing, so a single larger source
// still gets a subset to itself.
constexpr uint32_t kMaxSharedVertices = 0xFFFF;

// Overrides that only weigh nothing may stay: colours with a zero weight byte, no map, factors at 0
bool OverridesAreNeutral( const GFXMeshInstance &o, uint32_t nSubsets )
{
    // Texture offset and scale are not looked at here because CopyPiece writes them into the
    // vertices. The overrides tested below are not carried over to the merged mesh, so one that
    // has weight rules the object out.
    for (uint32_t i = 0; i < nSubsets; ++i)
    {
        for (const GFXColor &c : { o.GetOverriddenEmissive(i), o.GetOverriddenAmbient(i), o.GetOverriddenDiffuse(i), o.GetOverriddenSpecular(i) })
            if ((c.GetR8G8B8A8() & 0xFFu) != 0) return false;
        if (o.GetOverriddenBaseMap(i) || o.GetOverriddenEffectMap(i) || o.GetOverriddenNormalMap(i) || o.GetOverriddenSpecularMap(i)) return false;
        // The test is negated so that a NaN factor is refused as well.
        for (float f : { o.GetOverriddenOpacityFactor(i), o.GetOverriddenEffectIntensityFactor(i), o.GetOverriddenNormalMapIntensityFactor(i),
                         o.GetOverriddenAlphaRefFactor(i), o.GetOverriddenShininessFactor(i) })
            if (!(f <= 1e-6f)) return false;
    }
    return true;
}

// A sub-object whose mesh can be merged; counts colliders and sensor objects
bool CanBeMerged( const Object *p, const Object *pTarget, uint32_t &nColliders, uint32_t &nSensors )
{
    // The target cannot be its own source: it is given a new mesh instance, which destroys the one
    // it had.
    if (p == nullptr || p == pTarget) return false;
    const uint32_t t = p->GetType();
    if (!(t & Object::kTypeShape) || (t & kForbiddenKinds)) return false;
    // Each piece is baked in with one fixed matrix, so an object run by a controller, or a mesh
    // bent by a skeleton, cannot take part.
    if (p->HasAIController() || p->HasAnimController() || p->HasNAVController() || p->HasDYNController() || p->HasSoundController()) return false;
    const ObjectShapeAttributes *pShape = p->GetShapeAttributes();
    if (pShape == nullptr || pShape->HasCurves()) return false;
    if (const GFXMeshInstance *pInstance = pShape->GetMeshInstance())
    {
        const GFXMesh *pMesh = pInstance->GetMesh();
        if (pMesh && pMesh->HasSkeleton()) return false;
        if (pInstance->GetLightMapTexture()) return false;
        if (pInstance->HasOverriddenMaterialParameters() && !OverridesAreNeutral(*pInstance, pMesh ? pMesh->GetSubsetCount() : 0)) return false;
    }
    if (t & Object::kTypeCollider) ++nColliders;
    if (t & Object::kTypeSensor) ++nSensors;
    return true;
}

// The merged mesh is laid out first, so that each buffer is made once at its final size: a merged
// subset (what decides sharing, and its counts) and each source subset's place in one
struct MergedSubset
{
    const GFXVertexBuffer *V;                                       // the first source's buffers give the formats
    const GFXIndexBuffer *I;
    const GFXVertexBuffer *C;
    const GFXMaterial *pMaterial;
    // Running totals while pieces are placed: each is the start of the next piece, and in the end
    // the size of the buffer to create.
    uint32_t    nVertices, nColors, nIndices;
};
struct Piece
{
    const Object *S;
    uint32_t    iSubObject, iSourceSubset, iMerged, baseV, baseC, baseI;
};

// The first merged subset that can take the source's vertices, or a new one
void Place( Array<MergedSubset, kMemDefault> &aMerged, Array<Piece, kMemDefault> &aPieces, const Object *S, uint32_t s, uint32_t i,
            const GFXVertexBuffer *V, const GFXIndexBuffer *I, const GFXMaterial *pMaterial, const GFXVertexBuffer *C )
{
    // First fit, in order of arrival. Materials are compared by address, and a merged subset is
    // indexed or coloured as a whole or not at all, so those must agree too. The 64-bit sum cannot
    // wrap.
    uint32_t j = 0;
    for (; j < aMerged.GetCount(); ++j)
    {
        const MergedSubset &m = aMerged[j];
        if (m.V->GetVertexFormat() == V->GetVertexFormat() && (m.I != nullptr) == (I != nullptr) && m.pMaterial == pMaterial &&
            (m.C != nullptr) == (C != nullptr) && uint64_t(m.nVertices) + V->GetVertexCount() < kMaxSharedVertices) break;
    }
    if (j == aMerged.GetCount() && aMerged.Add(MergedSubset{ V, I, C, pMaterial, 0, 0, 0 }) == Array<MergedSubset, kMemDefault>::kInvalidIndex) return;
    // The reference is taken only after Add, which may move the array's storage. The piece records
    // the totals before they grow: after a 100-vertex source, a 50-vertex one gets baseV 100 and
    // the total becomes 150.
    MergedSubset &m = aMerged[j];
    aPieces.Add(Piece{ S, s, i, j, m.nVertices, m.nColors, m.nIndices });
    m.nVertices += V->GetVertexCount();
    m.nColors   += C ? C->GetVertexCount() : 0;
    m.nIndices  += I ? I->GetIndexCount() : 0;
}

// The merged subsets with their buffers at their final sizes and their materials; false when the
// mesh cannot take them
bool BuildSubsets( GFXMesh &oMesh, GFXMeshInstance &oTarget, const Array<MergedSubset, kMemDefault> &aMerged )
{
    // Subset j of the mesh, material slot j and colour slot j all stand for aMerged[j]; CopyPiece
    // relies on this when it looks them up by iMerged.
    for (uint32_t j = 0; j < aMerged.GetCount(); ++j)
    {
        const MergedSubset &m = aMerged[j];
        GFXMeshSubset *s = oMesh.CreateSubset();
        if (s == nullptr) return false;
        oTarget.SetMaterial(j, const_cast<GFXMaterial *>(m.pMaterial));
        GFXVertexBuffer *v = nullptr;
        // A subset or vertex buffer that cannot be made stops the build, and the caller then
        // copies no piece. A missing colour or index buffer does not: CopyPiece finds it null and
        // sets its count to 0.
        if (!GFXVertexBuffer::Create(m.V->GetVertexFormat(), m.V->GetUsage(), m.V->GetDeviceFlags(), m.nVertices, &v)) return false;
        s->SetVB(v);
        v->Release();
        if (m.C)
        {
            GFXVertexBuffer *c = nullptr;
            if (GFXVertexBuffer::Create(m.C->GetVertexFormat(), m.C->GetUsage(), m.C->GetDeviceFlags(), m.nColors, &c))
            {
                oTarget.SetColorVB(j, c);
                c->Release();
            }
        }
        if (m.I)
        {
            GFXIndexBuffer *b = nullptr;
            if (m.nIndices > 0 && GFXIndexBuffer::Create(m.I->GetIndexSize(), GFXIndexBuffer::Usage(m.I->GetUsage()), m.I->GetDeviceFlags(), m.nIndices, &b))
            {
                s->SetIB(b);
                b->Release();
            }
            else Log::Error(0, "Not enough memory to allocate index buffer");
        }
    }
    return true;
}

// Triangles of the copied range turned over: first and third corner of each swapped
void TurnOverIndices( GFXIndexBuffer &o, uint32_t iFirst, uint32_t n )
{
    // Only the range is locked, so positions count from iFirst. Leftovers that make no full
    // triangle stay: with n = 7, 0 swaps with 2, 3 with 5, and 6 is untouched.
    if (n < 3 || !o.Lock(GFXIndexBuffer::kLockModeReadWrite, iFirst, n, GFXIndexBuffer::kLockOptionNone)) return;
    for (uint32_t i = 0; i + 2 < n; i += 3) o.Swap(i, i + 2);
    o.Unlock();
}

void TurnOverVertices( GFXVertexBuffer &o, uint32_t iFirst, uint32_t n )
{
    if (n < 3 || !o.Lock(GFXVertexBuffer::kLockModeReadWrite, iFirst, n, GFXVertexBuffer::kLockOptionNone)) return;
    for (uint32_t i = 0; i + 2 < n; i += 3) o.Swap(i, i + 2);
    o.Unlock();
}

// The base-map coordinates of the copied vertices offset and scaled (the rotation is not applied)
void RewriteBaseMapUV( GFXVertexBuffer &o, uint32_t iFirst, uint32_t n, const Vector2 &vOffset, const Vector2 &vScale )
{
    if (n == 0 || !o.HasTexCoordInfos(0) || !o.Lock(GFXVertexBuffer::kLockModeReadWrite, iFirst, n, GFXVertexBuffer::kLockOptionNone)) return;
    for (uint32_t i = 0; i < n; ++i)
    {
        // Both coordinates are computed before SetTexCoord writes, as uv may point into the locked
        // buffer. With offset 0.5 and scale 2, 0.25 becomes 1.
        const float *uv = o.GetTexCoord(i, 0);
        o.SetTexCoord(i, 0, vOffset.x + vScale.x * uv[0], vOffset.y + vScale.y * uv[1]);
    }
    o.Unlock();
}

void RenormalizeNormals( GFXVertexBuffer &o, uint32_t iFirst, uint32_t n )
{
    if (n == 0 || !o.HasNormalInfos() || !o.Lock(GFXVertexBuffer::kLockModeReadWrite, iFirst, n, GFXVertexBuffer::kLockOptionNone)) return;
    for (uint32_t i = 0; i < n; ++i)
    {
        const float *v = o.GetNormal(i);
        const float x = v[0], y = v[1], z = v[2];
        const float f = x * x + y * y + z * z;
        // Normals no longer than 1e-5 become zero instead of being divided by almost nothing; (0,
        // 3, 4) gives f = 25, r = 0.2 and the result (0, 0.6, 0.8).
        if (f <= 1e-10f) o.SetNormal(i, 0.0f, 0.0f, 0.0f);
        else
        {
            const float r = 1.0f / std::sqrt(f);
            o.SetNormal(i, x * r, y * r, z * r);
        }
    }
    o.Unlock();
}

// One source subset copied to its place in the merged mesh
void CopyPiece( GFXMesh &oMesh, GFXMeshInstance &oTarget, const Piece &o, const Matrix44 &M )
{
    // These pointers need no checks: a piece is recorded only for a subset with an instance, a
    // mesh and a vertex buffer that is not empty.
    const GFXMeshInstance &oSource = *o.S->GetShapeAttributes()->GetMeshInstance();
    const GFXMeshSubset *pSubset = oSource.GetMesh()->GetSubsetAt(o.iSourceSubset);
    GFXVertexBuffer *V = pSubset->GetVB();
    GFXIndexBuffer *I = pSubset->GetIB();
    GFXVertexBuffer *C = oSource.GetColorVB(o.iSourceSubset);
    GFXMeshSubset *pTo = oMesh.GetSubsetAt(o.iMerged);
    GFXVertexBuffer *pVB = pTo->GetVB();
    GFXVertexBuffer *pCB = C ? oTarget.GetColorVB(o.iMerged) : nullptr;
    GFXIndexBuffer *pIB = I ? pTo->GetIB() : nullptr;
    const uint32_t nV = V->GetVertexCount(), nC = pCB ? C->GetVertexCount() : 0, nI = pIB ? I->GetIndexCount() : 0;

    // M takes the vertices from the sub-object's space into the group's. The base-map rewrite must
    // follow, since it works on the copied vertices and leaves the source buffer alone.
    pVB->CopyRange(V, 0, o.baseV, nV, &M);
    if (oSource.HasOverriddenMaterialParameters())
    {
        const uint32_t i = o.iSourceSubset;
        const Vector2 vOffset = oSource.GetAdditionalBaseMapUVOffset(i), vScale = oSource.GetAdditionalBaseMapUVScale(i);
        const Vector3 vRotation = oSource.GetAdditionalBaseMapUVRotation(i);
        if (vOffset.x != 0.0f || vOffset.y != 0.0f || std::fabs(vScale.x - 1.0f) > 1e-6f || std::fabs(vScale.y - 1.0f) > 1e-6f ||
            vRotation.x != 0.0f || vRotation.y != 0.0f || vRotation.z != 0.0f)
            RewriteBaseMapUV(*pVB, o.baseV, nV, vOffset, vScale);
    }
    if (nC) pCB->CopyRange(C, 0, o.baseC, nC, nullptr);
    // Source indices count from the source's own first vertex, so baseV is passed along to shift
    // them: with baseV 100, index 7 has to become 107.
    if (nI) pIB->CopyRange(I, 0, o.baseI, nI, &o.baseV);

    // A negative determinant means the placement mirrors, as a scale of (-1, 1, 1) does, and
    // mirrored triangles face the wrong way until their corner order is reversed. With an index
    // buffer only the indices change, because triangles may share vertices.
    const float fDet = M.Determinant33();
    if (fDet < 0.0f)
    {
        if (I) { if (nI) TurnOverIndices(*pIB, o.baseI, nI); }
        else
        {
            TurnOverVertices(*pVB, o.baseV, nV);
            if (nC) TurnOverVertices(*pCB, o.baseC, nC);
        }
    }
    // A determinant away from 1, such as 8 for a uniform scale of 2, can change the length of the
    // normals. The negated test also sends a NaN this way.
    if (!(std::fabs(fDet - 1.0f) < 1e-6f)) RenormalizeNormals(*pVB, o.baseV, nV);
}

} // namespace

// Checks the group, creates the mesh, plans all pieces, builds the buffers, fills them and finally
// puts the target where the group is. The sub-objects stay in the group.
bool Object::CombineObjectsGroup( Object *pGroup, Object *pTarget, const String &sName, bool bTemporary )
{
    // Every condition is checked before anything changes
    if (pGroup == nullptr || pTarget == nullptr || pGroup == pTarget) return false;
    // A temporary mesh needs a target whose ID has the top bit set; a persistent one needs a name
    // instead.
    if (bTemporary ? (pTarget->GetID() & 0x80000000u) == 0 : sName.IsEmpty()) return false;
    const ObjectGroupAttributes *pGroupAttributes = pGroup->GetType() == kTypeGroup ? pGroup->GetGroupAttributes() : nullptr;
    if (pGroupAttributes == nullptr || pGroupAttributes->GetSubObjectCount() == 0) return false;
    const uint32_t nSubObjects = pGroupAttributes->GetSubObjectCount();
    uint32_t nColliders = 0, nSensors = 0;
    for (uint32_t i = 0; i < nSubObjects; ++i)
        if (!CanBeMerged(pGroupAttributes->GetSubObjectAt(i), pTarget, nColliders, nSensors)) return false;
    // The target becomes a collider as a whole or not at all, so 3 colliders among 5 sub-objects
    // are refused while 0 or 5 pass. Sensors are copied one by one and may be mixed.
    if (nColliders != 0 && nColliders != nSubObjects) return false;

    // The global matrices read below must be current, so the group is updated first.
    pGroup->Update(true);
    ResourceFactory *pFactory = Resource::GetFactory();
    Resource *pResource = pFactory == nullptr ? nullptr
                        : bTemporary ? pFactory->CreateTemporaryResource(Resource::kTypeMesh)
                        : pFactory->CreatePersistantResource(Resource::kTypeMesh, sName);
    if (pResource == nullptr) return false;
    GFXMesh *pMesh = static_cast<GFXMesh *>(pResource);
    if (!pTarget->CreateAttributes(kTypeShape, true) || pTarget->GetShapeAttributes() == nullptr ||
        !pTarget->GetShapeAttributes()->CreateMeshInstance(pMesh) || pTarget->GetShapeAttributes()->GetMeshInstance() == nullptr ||
        (nSensors > 0 && (!pTarget->CreateAttributes(kTypeSensor, true) || pTarget->GetSensorAttributes() == nullptr)))
    {
        // The reference from the factory is still held here, so a failure must give it up just as
        // the end of the function does.
        pMesh->Release();
        return false;
    }
    GFXMeshInstance &oTarget = *pTarget->GetShapeAttributes()->GetMeshInstance();
    ObjectSensorAttributes *pTargetSensors = pTarget->GetSensorAttributes();

    // Sensors, and where each source subset goes
    const Matrix44 &mGroupInv = pGroup->GetTransform().GetGlobalMatrixInv();
    Array<Matrix44, kMemDefault> aPlacements;
    Array<MergedSubset, kMemDefault> aMerged;
    Array<Piece, kMemDefault> aPieces;
    aPlacements.Reserve(nSubObjects);
    for (uint32_t s = 0; s < nSubObjects; ++s)
    {
        const Object *S = pGroupAttributes->GetSubObjectAt(s);
        // Every sub-object gets a matrix, even one without a mesh, so that index s matches
        // iSubObject. Without rotation or scale, a group at x = 10 and a sub-object at x = 12 give
        // a shift of 2.
        aPlacements.Add(mGroupInv * S->GetTransform().GetGlobalMatrix());
        const Matrix44 &M = aPlacements.GetLast();
        if (const ObjectSensorAttributes *pSensors = (S->GetType() & kTypeSensor) ? S->GetSensorAttributes() : nullptr)
            for (uint32_t k = 0; pTargetSensors && k < pSensors->GetSensorCount(); ++k)
            {
                uint32_t iNew = 0;
                pTargetSensors->CreateSensor(iNew, S, k, &M);
            }
        const GFXMeshInstance *pSource = S->GetShapeAttributes()->GetMeshInstance();
        const GFXMesh *pSourceMesh = pSource ? pSource->GetMesh() : nullptr;
        for (uint32_t i = 0; pSourceMesh && i < pSourceMesh->GetSubsetCount(); ++i)
        {
            const GFXMeshSubset *pSubset = pSourceMesh->GetSubsetAt(i);
            if (pSubset == nullptr || pSubset->GetVB() == nullptr || pSubset->GetVB()->GetVertexCount() == 0) continue;  // nothing to draw
            Place(aMerged, aPieces, S, s, i, pSubset->GetVB(), pSubset->GetIB(), pSource->GetMaterial(i), pSource->GetColorVB(i));
        }
    }
    // The buffers once at their final sizes, then every source subset copied to its place
    if (BuildSubsets(*pMesh, oTarget, aMerged))
        for (const Piece &o : aPieces) CopyPiece(*pMesh, oTarget, o, aPlacements[o.iSubObject]);
    if (nColliders > 0 && nColliders == nSubObjects) pTarget->CreateAttributes(kTypeCollider, true);
    pMesh->ComputeBoundingVolumes();
    Transform &t = pTarget->GetTransform();
    const Transform &g = pGroup->GetTransform();
    // The vertices are now in the group's space, so the target takes over the group's placement.
    // The values are relative to the parent, so the pieces keep their global places when both have
    // the same parent.
    t.SetTranslation(g.GetTranslation(Transform::kParentSpace), Transform::kParentSpace);
    t.SetRotation(g.GetRotation(Transform::kParentSpace), Transform::kParentSpace);
    t.SetScale(g.GetScale());
    pTarget->Update(true);
    pMesh->Release();                                               // the instance keeps its own reference
    return true;
}

}} // namespace Corvane::EngineCore
