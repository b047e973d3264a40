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
constexpr uint32_t kMaxSharedVertices = 0xFFFF;

// Overrides that only weigh nothing may stay: colours with a zero weight byte, no map, factors at 0
bool OverridesAreNeutral( const GFXMeshInstance &o, uint32_t nSubsets )
{
    for (uint32_t i = 0; i < nSubsets; ++i)
    {
        for (const GFXColor &c : { o.GetOverriddenEmissive(i), o.GetOverriddenAmbient(i), o.GetOverriddenDiffuse(i), o.GetOverriddenSpecular(i) })
            if ((c.GetR8G8B8A8() & 0xFFu) != 0) return false;
        if (o.GetOverriddenBaseMap(i) || o.GetOverriddenEffectMap(i) || o.GetOverriddenNormalMap(i) || o.GetOverriddenSpecularMap(i)) return false;
        for (float f : { o.GetOverriddenOpacityFactor(i), o.GetOverriddenEffectIntensityFactor(i), o.GetOverriddenNormalMapIntensityFactor(i),
                         o.GetOverriddenAlphaRefFactor(i), o.GetOverriddenShininessFactor(i) })
            if (!(f <= 1e-6f)) return false;
    }
    return true;
}

// A sub-object whose mesh can be merged; counts colliders and sensor objects
bool CanBeMerged( const Object *p, const Object *pTarget, uint32_t &nColliders, uint32_t &nSensors )
{
    if (p == nullptr || p == pTarget) return false;
    const uint32_t t = p->GetType();
    if (!(t & Object::kTypeShape) || (t & kForbiddenKinds)) return false;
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

// The first merged subset that can take the source's vertices, or a new one
uint32_t FindOrAddSubset( GFXMesh &oMesh, const GFXMeshInstance &oTarget, const GFXVertexBuffer *V, const GFXIndexBuffer *I,
                          const GFXMaterial *pMaterial, const GFXVertexBuffer *C )
{
    for (uint32_t j = 0; j < oMesh.GetSubsetCount(); ++j)
    {
        const GFXMeshSubset *s = oMesh.GetSubsetAt(j);
        const GFXVertexBuffer *pVB = s->GetVB();
        if (pVB == nullptr || pVB->GetVertexFormat() != V->GetVertexFormat()) continue;
        if ((s->GetIB() != nullptr) != (I != nullptr)) continue;
        if (oTarget.GetMaterial(j) != pMaterial) continue;
        if (oTarget.HasColorVB(j) != (C != nullptr)) continue;
        if (uint64_t(pVB->GetVertexCount()) + V->GetVertexCount() >= kMaxSharedVertices) continue;
        return j;
    }
    return oMesh.CreateSubset() ? oMesh.GetSubsetCount() - 1 : UINT32_MAX;
}

// The buffer grown by n, or a new one of the source's format with n vertices; null on failure
GFXVertexBuffer *GrowVertices( GFXVertexBuffer *pOld, const GFXVertexBuffer &oSource, uint32_t n )
{
    if (pOld) return pOld->Resize(pOld->GetVertexCount() + n) ? pOld : nullptr;
    GFXVertexBuffer *p = nullptr;
    return GFXVertexBuffer::Create(oSource.GetVertexFormat(), oSource.GetUsage(), oSource.GetDeviceFlags(), n, &p) ? p : nullptr;
}

// Triangles of the copied range turned over: first and third corner of each swapped
void TurnOverIndices( GFXIndexBuffer &o, uint32_t iFirst, uint32_t n )
{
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
        if (f <= 1e-10f) o.SetNormal(i, 0.0f, 0.0f, 0.0f);
        else
        {
            const float r = 1.0f / std::sqrt(f);
            o.SetNormal(i, x * r, y * r, z * r);
        }
    }
    o.Unlock();
}

// One source subset appended to the merged mesh; false when the merged mesh could not take it
bool MergeSubset( GFXMesh &oMesh, GFXMeshInstance &oTarget, const GFXMeshInstance &oSource, uint32_t i, const Matrix44 &M )
{
    const GFXMeshSubset *pSubset = oSource.GetMesh()->GetSubsetAt(i);
    GFXVertexBuffer *V = pSubset ? pSubset->GetVB() : nullptr;
    if (V == nullptr) return true;                                  // nothing to draw
    GFXIndexBuffer *I = pSubset->GetIB();
    GFXMaterial *pMaterial = oSource.GetMaterial(i);
    GFXVertexBuffer *C = oSource.GetColorVB(i);

    const uint32_t j = FindOrAddSubset(oMesh, oTarget, V, I, pMaterial, C);
    if (j == UINT32_MAX) return false;
    GFXMeshSubset *pTo = oMesh.GetSubsetAt(j);
    oTarget.SetMaterial(j, pMaterial);

    GFXVertexBuffer *pVB = pTo->GetVB();
    GFXVertexBuffer *pCB = oTarget.GetColorVB(j);
    GFXIndexBuffer *pIB = pTo->GetIB();
    const uint32_t baseV = pVB ? pVB->GetVertexCount() : 0, baseC = pCB ? pCB->GetVertexCount() : 0, baseI = pIB ? pIB->GetIndexCount() : 0;
    const uint32_t nV = V->GetVertexCount();

    GFXVertexBuffer *pNewVB = GrowVertices(pVB, *V, nV);
    if (pNewVB == nullptr) return false;
    if (pVB == nullptr) { pTo->SetVB(pNewVB); pNewVB->Release(); }
    pVB = pNewVB;
    if (C)
    {
        GFXVertexBuffer *pNewCB = GrowVertices(pCB, *C, C->GetVertexCount());
        if (pNewCB && pCB == nullptr) { oTarget.SetColorVB(j, pNewCB); pNewCB->Release(); }
        pCB = pNewCB;
    }
    if (I)
    {
        if (pIB) { if (!pIB->Resize(baseI + I->GetIndexCount())) pIB = nullptr; }
        else if (GFXIndexBuffer::Create(I->GetIndexSize(), GFXIndexBuffer::Usage(I->GetUsage()), I->GetDeviceFlags(), I->GetIndexCount(), &pIB))
        {
            pTo->SetIB(pIB);
            pIB->Release();
        }
        else pIB = nullptr;
        if (pIB == nullptr) Log::Error(0, "Not enough memory to allocate index buffer");
    }

    pVB->CopyRange(V, 0, baseV, nV, &M);
    if (oSource.HasOverriddenMaterialParameters())
    {
        const Vector2 vOffset = oSource.GetAdditionalBaseMapUVOffset(i), vScale = oSource.GetAdditionalBaseMapUVScale(i);
        const Vector3 vRotation = oSource.GetAdditionalBaseMapUVRotation(i);
        if (vOffset.x != 0.0f || vOffset.y != 0.0f || std::fabs(vScale.x - 1.0f) > 1e-6f || std::fabs(vScale.y - 1.0f) > 1e-6f ||
            vRotation.x != 0.0f || vRotation.y != 0.0f || vRotation.z != 0.0f)
            RewriteBaseMapUV(*pVB, baseV, nV, vOffset, vScale);
    }
    const uint32_t nC = C && pCB ? C->GetVertexCount() : 0;
    if (nC) pCB->CopyRange(C, 0, baseC, nC, nullptr);
    const uint32_t nI = I && pIB ? I->GetIndexCount() : 0;
    if (nI) pIB->CopyRange(I, 0, baseI, nI, &baseV);

    const float fDet = M.Determinant33();
    if (fDet < 0.0f)
    {
        if (I) { if (nI) TurnOverIndices(*pIB, baseI, nI); }
        else
        {
            TurnOverVertices(*pVB, baseV, nV);
            if (nC) TurnOverVertices(*pCB, baseC, nC);
        }
    }
    if (!(std::fabs(fDet - 1.0f) < 1e-6f)) RenormalizeNormals(*pVB, baseV, nV);
    return true;
}

} // namespace

bool Object::CombineObjectsGroup( Object *pGroup, Object *pTarget, const String &sName, bool bTemporary )
{
    // Every condition is checked before anything changes
    if (pGroup == nullptr || pTarget == nullptr || pGroup == pTarget) return false;
    if (bTemporary ? (pTarget->GetID() & 0x80000000u) == 0 : sName.IsEmpty()) return false;
    const ObjectGroupAttributes *pGroupAttributes = pGroup->GetType() == kTypeGroup ? pGroup->GetGroupAttributes() : nullptr;
    if (pGroupAttributes == nullptr || pGroupAttributes->GetSubObjectCount() == 0) return false;
    const uint32_t nSubObjects = pGroupAttributes->GetSubObjectCount();
    uint32_t nColliders = 0, nSensors = 0;
    for (uint32_t i = 0; i < nSubObjects; ++i)
        if (!CanBeMerged(pGroupAttributes->GetSubObjectAt(i), pTarget, nColliders, nSensors)) return false;
    if (nColliders != 0 && nColliders != nSubObjects) return false;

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
        pMesh->Release();
        return false;
    }
    GFXMeshInstance &oTarget = *pTarget->GetShapeAttributes()->GetMeshInstance();
    ObjectSensorAttributes *pTargetSensors = pTarget->GetSensorAttributes();

    const Matrix44 &mGroupInv = pGroup->GetTransform().GetGlobalMatrixInv();
    for (uint32_t s = 0; s < nSubObjects; ++s)
    {
        const Object *S = pGroupAttributes->GetSubObjectAt(s);
        const Matrix44 M = mGroupInv * S->GetTransform().GetGlobalMatrix();
        if (const ObjectSensorAttributes *pSensors = (S->GetType() & kTypeSensor) ? S->GetSensorAttributes() : nullptr)
            for (uint32_t k = 0; pTargetSensors && k < pSensors->GetSensorCount(); ++k)
            {
                uint32_t iNew = 0;
                pTargetSensors->CreateSensor(iNew, S, k, &M);
            }
        const GFXMeshInstance *pSource = S->GetShapeAttributes()->GetMeshInstance();
        const GFXMesh *pSourceMesh = pSource ? pSource->GetMesh() : nullptr;
        for (uint32_t i = 0; pSourceMesh && i < pSourceMesh->GetSubsetCount(); ++i) MergeSubset(*pMesh, oTarget, *pSource, i, M);
    }

    if (nColliders > 0 && nColliders == nSubObjects) pTarget->CreateAttributes(kTypeCollider, true);
    pMesh->ComputeBoundingVolumes();
    Transform &t = pTarget->GetTransform();
    const Transform &g = pGroup->GetTransform();
    t.SetTranslation(g.GetTranslation(Transform::kParentSpace), Transform::kParentSpace);
    t.SetRotation(g.GetRotation(Transform::kParentSpace), Transform::kParentSpace);
    t.SetScale(g.GetScale());
    pTarget->Update(true);
    pMesh->Release();                                               // the instance keeps its own reference
    return true;
}

}} // namespace Corvane::EngineCore
