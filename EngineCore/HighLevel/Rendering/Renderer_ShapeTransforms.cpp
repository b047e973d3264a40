// What a shape draw sets up besides its material: the model matrix (with the billboard modes) and
// the skinning matrices, shared with the shadow passes; the curve draw; and the single-colour
// geometry draw of the editing overlay.

#include "EngineCore/HighLevel/Rendering/Renderer.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/GFXCurve.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

// Gives the device what a draw needs to place and deform geometry. SetupModelMatrix and
// SetupSkinning are called for each queue entry before its draw, and SetupSkinning also serves
// vegetation and the ocean. DrawCurves walks the curve queue that SortShapeObjects filled, turning
// each stored screen size into a segment count. DrawShapeObjectGeometry stands apart from the
// queues: it writes one shared material, then draws an object's subsets itself under the object's
// plain matrix. All of them leave their state on the device, so each draw must set again what it
// depends on.
void Renderer::SetupModelMatrix( Object *pCamera, Object *pObject, GFXMeshInstance *pInstance )
{
    const Transform &t = pObject->GetTransform();
    const uint32_t iOptions = pInstance ? pInstance->GetRenderOptions() : 0u;
    const bool bPoint = (iOptions & GFXMeshInstance::kRenderOptionPointBillboard) != 0;
    const bool bAxis = (iOptions & GFXMeshInstance::kRenderOptionAxisBillboard) != 0;
    // A billboard has nothing to face without a camera and falls back to the object's own matrix.
    if ((!bPoint && !bAxis) || pCamera == nullptr)
    {
        pDevice->SetModelMatrix(&t.GetGlobalMatrix(), &t.GetGlobalMatrixInv());
        return;
    }
    // The billboard matrix is built from nothing, so the parent's scale, which the global matrix
    // would have carried, is multiplied in by hand.
    Vector3 vScale = t.GetScale();
    if (const Object *pParent = pObject->GetParent())
        if (t.InheritsScale()) vScale *= pParent->GetTransform().GetGlobalUniformScale();

    const Vector3 vPosition = t.GetTranslation(Transform::kGlobalSpace);
    const Vector3 vEye = pCamera->GetTransform().GetTranslation(Transform::kGlobalSpace);
    Matrix44 m;
    // With both options set the point billboard wins. It takes its up direction from the camera,
    // whereas the axis billboard turns about the object's own Y axis.
    if (bPoint) m.CreatePointBillboardTransfo(vPosition, vEye, pCamera->GetTransform().GetYAxis(Transform::kGlobalSpace), vScale);
    else        m.CreateAxisBillboardTransfo(vPosition, vEye, t.GetYAxis(Transform::kGlobalSpace), vScale);
    Matrix44 mInv = m;
    mInv.Invert();
    pDevice->SetModelMatrix(&m, &mInv);
}

// Joint indices come from mesh files: one past the pose's joints adds nothing, like 255 (no joint)
void Renderer::SetupSkinning( const GFXMesh *pMesh, const GFXMeshInstance *pInstance, const GFXMeshSubset *pSubset )
{
    // Cleared ahead of the early returns, so that a rigid mesh is not deformed by the joints of
    // the mesh drawn before it.
    pDevice->RemoveAllSkinMatrices();
    if (pMesh == nullptr || pInstance == nullptr || pSubset == nullptr) return;
    if (!pMesh->HasSkeleton() || !pInstance->HasSkinningData() || !pSubset->HasInfluencingJoints()) return;
    GFXSkinningData *pData = pInstance->GetSkinningData();
    if (pData == nullptr) return;
    // The returns above all come before the lock, so each Lock meets its Unlock. The joint count
    // is read under the lock too, to match the matrices.
    pData->Lock(GFXSkinningData::kLockModeRead);
    const uint8_t nJoints = pData->GetJointsCount();
    const uint8_t n = pSubset->GetInfluencingJointsCount();
    for (uint8_t j = 0; j < n; ++j)
    {
        const uint8_t iIndex = pSubset->GetInfluencingJointIndexAt(j);
        if (iIndex != 255 && iIndex < nJoints) pDevice->AddSkinMatrix(&pData->GetJointBlendingMatrixAt(iIndex));
    }
    pData->Unlock();
}

uint32_t Renderer::ComputeCurveSegments( float fScreenSize )
{
    // Thirty-two segments for a screen size of 1, so 0.5 gives 16.
    const float x = fScreenSize * 32.0f;
    if (!(x > 0.0f)) return 0;                                      // also NaN
    // Converting a float of 2^32 or more to uint32_t is undefined, hence the cap.
    if (x >= 4294967040.0f) return 0xFFFFFF00u;                     // the largest float below 2^32
    const float fFloor = std::floor(x);
    // Rounds to the nearest count with exact halves going down: 2.5 gives 2 and 2.75 gives 3.
    return uint32_t(fFloor) + ((x - fFloor > 0.5f) ? 1u : 0u);
}

bool Renderer::DrawCurves( Object *, bool )
{
    // DrawCurveBegin is tried last, so an empty queue never opens a curve pass, and a refused
    // begin is not followed by DrawCurveEnd.
    if (pDevice == nullptr || aCurves.GetCount() == 0 || !pDevice->DrawCurveBegin()) return true;
    for (const RenderInfo &r : aCurves)
    {
        const Transform &t = r.pObject->GetTransform();
        pDevice->SetModelMatrix(&t.GetGlobalMatrix(), &t.GetGlobalMatrixInv());
        // In a curve entry pInstance holds a GFXCurve, not a mesh instance, so this cast is valid
        // for aCurves alone.
        pDevice->DrawCurve(*static_cast<GFXCurve *>(r.pInstance), ComputeCurveSegments(r.fScreenSize), false, r.fFade);
    }
    pDevice->DrawCurveEnd();
    return true;
}

bool Renderer::DrawShapeObjectGeometry( Object *pCamera, Object *pObject, GFXColor oColor, bool bWireframe, bool bVertexColors,
                                        bool bColorAsDiffuse, bool bCoarserDetail, bool bDepthWrite, float fDepthBias,
                                        GFXVertexBuffer *pColorVB )
{
    if (pDevice == nullptr || pObject == nullptr || pGeometryMaterial == nullptr) return true;
    const Transform &t = pObject->GetTransform();
    pDevice->SetModelMatrix(&t.GetGlobalMatrix(), &t.GetGlobalMatrixInv());
    const ObjectCameraAttributes *pAttributes = pCamera ? pCamera->GetCameraAttributes() : nullptr;
    float z = pAttributes ? pAttributes->ComputeScreenSize(pObject->GetBoundingBox()) : 0.0f;
    // Halving the size makes ChooseIB choose as if the object covered half as much of the screen.
    if (bCoarserDetail) z *= 0.5f;
    pDevice->EnableFog(false);

    GFXColor oBlack, oGrey;
    oBlack.SetR8G8B8A8(0x000000FFu);
    oGrey.SetR8G8B8A8(0x808080FFu);
    // The colour goes to one channel and black to the other: as emissive it shows whatever the
    // lights are, as diffuse it is shaded by them.
    pGeometryMaterial->SetEmissive(bColorAsDiffuse ? oBlack : oColor);
    pGeometryMaterial->SetDiffuse(bColorAsDiffuse ? oColor : oBlack);
    pGeometryMaterial->SetAmbient(oGrey);
    pGeometryMaterial->SetSpecular(oBlack);
    pGeometryMaterial->SetUseDepthWrite(bDepthWrite);
    // The low byte of the packed colour is its alpha and becomes the material's opacity; the
    // instance's opacity is passed separately with each draw.
    pGeometryMaterial->SetOpacity(GFXColor::ByteToFloat(uint8_t(oColor.GetR8G8B8A8() & 0xFFu)));
    pGeometryMaterial->SetPreLightingReceiver(bVertexColors);
    pGeometryMaterial->SetPreLightingType(1);
    pDevice->SetMaterial(pGeometryMaterial);

    ObjectShapeAttributes *pShape = pObject->GetShapeAttributes();
    GFXMeshInstance *pInstance = pShape ? pShape->GetMeshInstance() : nullptr;
    GFXMesh *pMesh = pInstance ? pInstance->GetMesh() : nullptr;
    if (pMesh)
    {
        for (uint32_t i = 0; i < pMesh->GetSubsetCount(); ++i)
        {
            const GFXMeshSubset *pSubset = pMesh->GetSubsetAt(i);
            if (pSubset == nullptr) continue;
            SetupSkinning(pMesh, pInstance, pSubset);
            pDevice->SetPrimitiveType(GFXDevice::PrimitiveType(pSubset->GetPrimitiveType()));
            pDevice->SetVertexSource(pSubset->GetVB());
            pDevice->SetIndexSource(pInstance->ChooseIB(i, z));
            // A colour buffer given by the caller replaces the instance's own for every subset.
            pDevice->SetColorSource(bVertexColors ? (pColorVB ? pColorVB : pInstance->GetColorVB(i)) : nullptr);
            pDevice->SetTangentSource(nullptr);
            pDevice->SetLightMapSource(nullptr);
            pDevice->SetLightMap(nullptr);
            pDevice->Draw(bWireframe, false, GFXDevice::kDrawPassDefault, pInstance->GetOpacity(), fDepthBias, 1.0f);
        }
        pInstance->UpdateRenderingTime();
    }
    // The other settings stay on the shared material until the next call writes them again.
    pGeometryMaterial->SetPreLightingReceiver(false);
    return true;
}

}} // namespace Corvane::EngineCore
