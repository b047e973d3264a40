// Transform tools, measure and paint, screen overlays and scene overlays, called from Draw (steps 4,
// 7, 8, 9 and 11).
#include "EngineCore/EditionLevel/RendererEditionManager.h"
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainMaskMap.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Curve3.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <cmath>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr float kHalfPi = 1.57079632679489661923f;

// Materials of the internal table used by the tools
constexpr uint32_t kMaterialRed       = 0;
constexpr uint32_t kMaterialGreen     = 2;
constexpr uint32_t kMaterialBlue      = 4;
constexpr uint32_t kMaterialHighlight = 6;
constexpr uint32_t kMaterialDarkGrey  = 16;
constexpr uint32_t kMaterialShaft     = 17;
constexpr uint32_t kMaterialSectors   = 3;
constexpr uint32_t kMaterialSectorRoot = 9;

constexpr uint32_t kFilterNavigation     = 0x00010000u;
constexpr uint32_t kFilterSectors        = 0x00800000u;
constexpr uint32_t kFilterBottomLeftAxis = 0x02000000u;

constexpr int      kLogRendering         = 2;

GFXColor Color( uint32_t i )
{
    GFXColor c;
    c.SetR8G8B8A8(i);
    return c;
}

SceneEditionManager *EditionOf( Scene *pScene )    { return pScene ? pScene->GetEditionManager() : nullptr; }

// The vertex count a colour buffer drawn with every subset of the mesh must have: the largest of
// its subsets' vertex buffers (one colour buffer serves them all)
uint32_t ColorVertexCountOf( const GFXMesh &oMesh )
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < oMesh.GetSubsetCount(); ++i)
    {
        const GFXMeshSubset *s = oMesh.GetSubsetAt(i);
        const GFXVertexBuffer *v = s ? s->GetVB() : nullptr;
        if (v && v->GetVertexCount() > n) n = v->GetVertexCount();
    }
    return n;
}

// A layer's weights on a chunk as white vertex colours whose alpha is the weight. A vertex reads the
// mask at its first texture coordinate pair, which chunk meshes lay out as the mask's (column, row)
// fractions; a vertex index is read from the first subset that has it. No mask (the layer does not
// cover the chunk) and vertices without texture coordinates give weight 0.
bool FillLayerWeights( GFXVertexBuffer &oColors, const GFXMesh &oMesh, const TerrainMaskMap *pMask )
{
    if (!oColors.Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) return false;
    const uint32_t n = oColors.GetVertexCount();
    auto Put = [&]( uint32_t j, float fWeight )
    {
        const float f = fWeight > 0.0f ? (fWeight < 1.0f ? fWeight : 1.0f) : 0.0f;     // NaN reads 0
        GFXColor c;
        c.SetR8G8B8A8(0xFFFFFF00u | uint32_t(f * 255.0f + 0.5f));
        oColors.SetColorRGBA(j, c);
    };
    uint32_t iDone = 0;
    for (uint32_t i = 0; i < oMesh.GetSubsetCount() && iDone < n; ++i)
    {
        const GFXMeshSubset *s = oMesh.GetSubsetAt(i);
        const GFXVertexBuffer *v = s ? s->GetVB() : nullptr;
        const uint8_t *pData = v ? v->GetSystemData() : nullptr;
        if (pData == nullptr || v->GetVertexCount() <= iDone) continue;
        const uint32_t iEnd = v->GetVertexCount() < n ? v->GetVertexCount() : n;
        const int8_t iUV = v->GetTexCoordOffset(0);
        for (uint32_t j = iDone; j < iEnd; ++j)
        {
            float fWeight = 0.0f;
            if (pMask && iUV >= 0)
            {
                // Read from the system copy, so that the mesh's own lock is left alone
                const uint8_t *p = pData + size_t(j) * v->GetVertexSize() + size_t(iUV);
                float u, w;
                if (v->UseFixedPointValues())
                {
                    int32_t a[2];
                    std::memcpy(a, p, sizeof(a));
                    u = float(a[0]) * (1.0f / 65536.0f);
                    w = float(a[1]) * (1.0f / 65536.0f);
                }
                else
                {
                    float a[2];
                    std::memcpy(a, p, sizeof(a));
                    u = a[0];
                    w = a[1];
                }
                fWeight = pMask->GetInterpolatedValue(u, w);
            }
            Put(j, fWeight);
        }
        iDone = iEnd;
    }
    for (uint32_t j = iDone; j < n; ++j) Put(j, 0.0f);
    oColors.Unlock();
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Tool gizmos

// Colour writes, depth tested and written, no skinning, fog or colour stream, lit from the camera
void RendererEditionManager::SetupToolPass( )
{
    SetupDefaultLight();
    GFXDevice *d = GetDevice();
    if (d == nullptr) return;
    d->RemoveAllSkinMatrices();
    d->SetColorBufferAcces(true, true, true, true);
    d->SetDepthBufferAcces(true, true);
    d->EnableFog(false);
    d->SetColorSource(nullptr);
}

// A handle: the shaft (subset 0) in the shaft material, the head (subset 1) dark grey when the axis
// cannot be used, highlighted when it is the selected axis (or all are), else in the axis colour
void RendererEditionManager::DrawToolHandles( const GFXMesh *pMesh, const Vector3 &vPosition, const Quaternion &qRotation, const Vector3 &vScale,
                                              uint8_t iSelectedAxis, const bool abAxes[3], bool bYHandle )
{
    GFXDevice *d = GetDevice();
    if (d == nullptr) return;
    static const uint32_t kAxisMaterial[3] = { kMaterialRed, kMaterialGreen, kMaterialBlue };
    for (uint8_t iAxis = 1; iAxis <= 3; ++iAxis)
    {
        if (iAxis == 2 && !bYHandle) continue;
        Quaternion q = qRotation;
        if (iAxis != 3)
        {
            Quaternion qTurn;
            qTurn.SetAxisAngle(iAxis == 1 ? Vector3(0.0f, -1.0f, 0.0f) : Vector3(1.0f, 0.0f, 0.0f), kHalfPi);
            q = qRotation * qTurn;
        }
        Matrix44 mModel;
        mModel.CreateTransfo(vPosition, q);
        mModel.Scale(vScale);
        SetModelMatrix(mModel);
        if (GFXMaterial *m = GetMaterial(kMaterialShaft)) d->SetMaterial(m);
        DrawSubset(pMesh, 0);
        uint32_t iHead = kMaterialDarkGrey;
        if (abAxes[iAxis - 1]) iHead = (iSelectedAxis == iAxis || iSelectedAxis == 4) ? kMaterialHighlight : kAxisMaterial[iAxis - 1];
        if (GFXMaterial *m = GetMaterial(iHead)) d->SetMaterial(m);
        DrawSubset(pMesh, 1);
    }
}

bool RendererEditionManager::DrawTranslationTool( const Vector3 &vPosition, const Quaternion &qRotation, float fScale, uint8_t iSelectedAxis, bool bAxis1, bool bAxis2, bool bAxis3 )
{
    const bool abAxes[3] = { bAxis1, bAxis2, bAxis3 };
    SetupToolPass();
    DrawToolHandles(pArrowMesh, vPosition, qRotation, Vector3(0.1f * fScale, 0.1f * fScale, fScale), iSelectedAxis, abAxes, true);
    return true;
}

bool RendererEditionManager::DrawRotationTool( const Vector3 &vPosition, const Quaternion &qRotation, float fScale, uint8_t iSelectedAxis, bool bAxis1, bool bAxis2, bool bAxis3 )
{
    const bool abAxes[3] = { bAxis1, bAxis2, bAxis3 };
    SetupToolPass();
    DrawToolHandles(pRotationHandleMesh, vPosition, qRotation, Vector3(fScale, fScale, fScale), iSelectedAxis, abAxes, true);
    return true;
}

// The handles, then a dark grey cube at the centre
bool RendererEditionManager::DrawScaleTool( const Vector3 &vPosition, const Quaternion &qRotation, float fScale, uint8_t iSelectedAxis, bool bAxis1, bool bAxis2, bool bAxis3 )
{
    const bool abAxes[3] = { bAxis1, bAxis2, bAxis3 };
    SetupToolPass();
    DrawToolHandles(pScaleHandleMesh, vPosition, qRotation, Vector3(0.1f * fScale, 0.1f * fScale, fScale), iSelectedAxis, abAxes, true);
    GFXDevice *d = GetDevice();
    if (d == nullptr) return true;
    if (GFXMaterial *m = GetMaterial(kMaterialDarkGrey)) d->SetMaterial(m);
    Matrix44 mModel;
    mModel.CreateTransfo(vPosition, qRotation);
    mModel.Scale(Vector3(0.15f * fScale, 0.15f * fScale, 0.15f * fScale));
    SetModelMatrix(mModel);
    DrawSubset(pBoxMesh);
    return true;
}

// Horizontal handles only: the drop follows the ground
bool RendererEditionManager::DrawGravityTool( const Vector3 &vPosition, const Quaternion &qRotation, float fScale, uint8_t iSelectedAxis, bool bAxis1, bool bAxis2, bool bAxis3 )
{
    const bool abAxes[3] = { bAxis1, bAxis2, bAxis3 };
    SetupToolPass();
    DrawToolHandles(pArrowMesh, vPosition, qRotation, Vector3(0.1f * fScale, 0.1f * fScale, fScale), iSelectedAxis, abAxes, false);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Measure, paint brush and screen overlays

bool RendererEditionManager::DrawMeasureDistance( Scene *pScene )
{
    const SceneEditionManager *e = EditionOf(pScene);
    if (e == nullptr || uint32_t(e->GetMeasureMode()) != 1) return true;
    const Vector3 &a = e->GetMeasureDistanceStart(), &b = e->GetMeasureDistanceEnd();
    QueryDraw3DLine(a, b, Color(0x808022FFu));
    QueryDraw2DValueFloat(a.DistTo(b), Vector2(0.0f, -0.75f), 0.05f, Color(0x808022FFu));
    return true;
}

bool RendererEditionManager::DrawPaintTool( Scene *pScene )
{
    const SceneEditionManager *e = EditionOf(pScene);
    if (e == nullptr) return true;
    switch (uint32_t(e->GetPaintMode()))
    {
    case 1:
        QueryDraw3DSphere(e->GetPaintBrushPosition(), e->GetPaintBrushSize(), Color(0x80802244u));
        QueryDraw3DCircle(e->GetPaintBrushPosition(), e->GetPaintBrushNormal(), e->GetPaintBrushSize(), Color(0x808022FFu));
        break;
    case 2: case 3: case 4:
    {
        // Closed outlines of the inner then the outer circle; two vertices or fewer make no outline
        auto Outline = [&]( uint32_t n, const Vector3 &(SceneEditionManager::*pAt)( uint32_t ) const )
        {
            if (n <= 2) return;
            for (uint32_t i = 0; i < n; ++i) QueryDraw3DLine((e->*pAt)(i), (e->*pAt)((i + 1) % n), Color(0x808022FFu));
        };
        Outline(e->GetPaintBrushInnerCircleVertexCount(), &SceneEditionManager::GetPaintBrushInnerCircleVertexAt);
        Outline(e->GetPaintBrushOuterCircleVertexCount(), &SceneEditionManager::GetPaintBrushOuterCircleVertexAt);
        break;
    }
    default:
        break;
    }
    return true;
}

bool RendererEditionManager::DrawSelectionRectangle( Scene *pScene )
{
    const SceneEditionManager *e = EditionOf(pScene);
    GFXDevice *d = GetDevice();
    if (e == nullptr || d == nullptr || uint32_t(e->GetSelectionMode()) != 1) return true;
    const Vector2 &a = e->GetRectangleSelectionStart(), &b = e->GetRectangleSelectionEnd();
    d->Draw2DBegin(false, 1.0f);
    d->Draw2DRectangle(a, b, 0.0f, true, Color(0x22222244u), 0, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 4);
    d->Draw2DRectangle(a, b, 0.0f, false, Color(0xCCCCCCFFu), 0, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 4);
    d->Draw2DEnd();
    return true;
}

bool RendererEditionManager::DrawInfoBox( Scene *pScene )
{
    const SceneEditionManager *e = EditionOf(pScene);
    GFXDevice *d = GetDevice();
    if (e == nullptr || d == nullptr || e->GetInfoBoxText().GetSize() <= 1) return true;
    const char *pText = e->GetInfoBoxText().GetBuffer() ? e->GetInfoBoxText().GetBuffer() : "";
    const Vector2 a(-0.75f, -0.8f), b(0.75f, -0.6f);
    d->Draw2DBegin(false, 1.0f);
    d->Draw2DRoundRectangle(a, b, 0.0f, true, Color(0x00000080u), 0, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 1, 0.05f);
    d->Draw2DRoundRectangle(a, b, 0.0f, false, Color(0xCCCCCCFFu), 0, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 1, 0.05f);
    d->Draw2DText(Vector2(-0.6f, -0.8f), Vector2(0.6f, -0.6f), 0.0f, pText, false, false, nullptr, Color(0xFFFFFFFFu), 0, 0.45f, 0, 0, false,
                  0.05f, 0.05f, 0xFFFF, Color(0xFFFFFFFFu), 0, 0xFFFF, 0xFFFF, 0xFFFF, 0.0f, 0.0f, 0.0f, 0.0f, true, false, nullptr);
    d->Draw2DEnd();
    return true;
}

// A small world axis in the lower left corner: points 35 units in front of the camera, projected,
// enlarged by the camera's 2D coefficient and moved to the corner
bool RendererEditionManager::DrawBottomLeftAxis( Scene *pScene )
{
    const SceneEditionManager *e = EditionOf(pScene);
    GFXDevice *d = GetDevice();
    if (e == nullptr || d == nullptr || (e->GetDisplayFilterMask() & kFilterBottomLeftAxis) == 0) return true;
    Object *c = pScene->GetActiveCamera();
    const ObjectCameraAttributes *a = c ? c->GetCameraAttributes() : nullptr;
    if (a == nullptr || !d->Draw2DBegin(false, 1.0f)) return true;

    const Vector3 o = c->GetTransform().GetTranslation(Transform::kGlobalSpace) - c->GetTransform().GetZAxis(Transform::kGlobalSpace) * 35.0f;
    const float fCoef = 1.5f * a->GetCoef2dTo3d();
    auto Screen = [&]( const Vector3 &p )
    {
        const Vector3 v = a->GetViewProjMatrix().TransformVector44(p);
        return Vector2(v.x * fCoef - 0.9f, v.y * fCoef - 0.9f);
    };
    static const uint32_t kColours[3] = { 0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu };
    static const char *const kLabels[3] = { "X", "Y", "Z" };
    const Vector2 vOrigin = Screen(o);
    for (int i = 0; i < 3; ++i)
    {
        const Vector3 vAxis(i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f);
        d->Draw2DLine(vOrigin, Screen(o + vAxis), Color(kColours[i]), 0);
    }
    for (int i = 0; i < 3; ++i)
    {
        const Vector3 vAxis(i == 0 ? 1.5f : 0.0f, i == 1 ? 1.5f : 0.0f, i == 2 ? 1.5f : 0.0f);
        const Vector2 p = Screen(o + vAxis);
        d->Draw2DText(Vector2(p.x - 0.025f, p.y - 0.025f), Vector2(p.x + 0.025f, p.y + 0.025f), 0.0f, kLabels[i], false, false, nullptr,
                      Color(kColours[i]), 0, 1.0f, 0, 0, false, 0.0f, 0.05f, 0xFFFF, Color(0xFFFFFFFFu), 0, 0xFFFF, 0xFFFF, 0xFFFF,
                      0.0f, 0.0f, 0.0f, 0.0f, true, false, nullptr);
    }
    d->Draw2DEnd();
    return true;
}

// The grid settings are kept for the host; the overlay draws no grid
bool RendererEditionManager::DrawGrid( Scene * )                               { return true; }

// ---------------------------------------------------------------------------------------------------
// Scene overlays

// The nodes as points in five passes (selected, in use, disabled, inner, border; each node in the
// first that takes it), in batches of at most 64, then the paths of the navigating objects. The
// nodes are sorted by pass into a kept array (one count, one copy), so a frame reads them twice
// instead of once per pass.
bool RendererEditionManager::DrawNavMesh( Scene *pScene )
{
    const SceneEditionManager *e = EditionOf(pScene);
    const SceneNavigationManager *n = pScene ? pScene->GetNavigationManager() : nullptr;
    GFXDevice *d = GetDevice();
    if (e == nullptr || n == nullptr || d == nullptr || (e->GetDisplayFilterMask() & kFilterNavigation) == 0) return true;

    d->SetColorBufferAcces(true, true, true, true);
    d->SetDepthBufferAcces(true, false);
    if (GFXMaterial *m = GetMaterial(kMaterialSectors)) d->SetMaterial(m);
    d->EnableFog(false);
    d->RemoveAllLights();
    d->RemoveAllSkinMatrices();
    const GFXMeshSubset *pBox = pBoxMesh && pBoxMesh->GetSubsetCount() ? pBoxMesh->GetSubsetAt(0) : nullptr;
    d->SetVertexSource(pBox ? pBox->GetVB() : nullptr);
    d->SetIndexSource(pBox ? pBox->GetIB() : nullptr);
    d->SetColorSource(nullptr);
    Matrix44 mIdentity;
    mIdentity.SetIdentity();
    SetModelMatrix(mIdentity);

    struct Pass { uint32_t iColor, iSize; };
    static const Pass kPasses[5] = { { 0xFF0000FFu, 5 }, { 0xFF00FFFFu, 7 }, { 0x404040FFu, 3 }, { 0xFFFF00FFu, 3 }, { 0x00FF00FFu, 5 } };
    static_assert(sizeof(Vector3) == 12, "points are read as 12-byte positions");
    using Node = SceneNavigationManager::Node;
    auto PassOf = []( const Node &o ) -> uint32_t
    {
        if (o.iSelection & SceneNavigationManager::kNodeSelected)  return 0;
        if (o.iFlags & SceneNavigationManager::kNodeFlagInUse)     return 1;
        if (o.iFlags & SceneNavigationManager::kNodeFlagDisabled)  return 2;
        if (!(o.iFlags & SceneNavigationManager::kNodeFlagBorder)) return 3;
        return 4;
    };
    const Node *pNodes = n->GetNodes().GetData();
    const uint32_t iCount = n->GetNodeCount();
    // One sweep of the nodes (their pass and position, into kept arrays), then the positions sorted by
    // pass: the nodes are read once, not once per pass
    auto Fit = []( auto &a, uint32_t n ) { return n <= a.GetCount() || (a.Reserve(n - a.GetCount()) && a.AddEmpty(n - a.GetCount(), false) != a.kInvalidIndex); };
    const bool bSorted = iCount <= 0x7FFFFFFFu && Fit(aNavPoints, 2 * iCount) && Fit(aNavPasses, iCount);
    if (bSorted)
    {
        Vector3 *pSorted = aNavPoints.GetData(), *pCopied = pSorted + iCount;
        uint8_t *pPasses = aNavPasses.GetData();
        // The counters and cursors live in registers (a switch, not an indexed array), so a run of
        // nodes of one pass does not wait on its own stores
        uint32_t n0 = 0, n1 = 0, n2 = 0, n3 = 0, n4 = 0;
        for (uint32_t i = 0; i < iCount; ++i)
        {
            const uint32_t p = PassOf(pNodes[i]);
            pPasses[i] = uint8_t(p);
            pCopied[i] = pNodes[i].vPosition;
            switch (p) { case 0: ++n0; break; case 1: ++n1; break; case 2: ++n2; break; case 3: ++n3; break; default: ++n4; break; }
        }
        const uint32_t aStart[6] = { 0, n0, n0 + n1, n0 + n1 + n2, n0 + n1 + n2 + n3, iCount };   // pass p at [aStart[p], aStart[p + 1])
        uint32_t a0 = aStart[0], a1 = aStart[1], a2 = aStart[2], a3 = aStart[3], a4 = aStart[4];
        for (uint32_t i = 0; i < iCount; ++i)
        {
            uint32_t k;
            switch (pPasses[i]) { case 0: k = a0++; break; case 1: k = a1++; break; case 2: k = a2++; break; case 3: k = a3++; break; default: k = a4++; break; }
            pSorted[k] = pCopied[i];
        }
        for (uint32_t p = 0; p < 5; ++p)
            for (uint32_t k = aStart[p]; k < aStart[p + 1]; k += 64)
                d->DrawPoints(pSorted + k, aStart[p + 1] - k < 64 ? aStart[p + 1] - k : 64, 12, Color(kPasses[p].iColor), kPasses[p].iSize);
    }
    else
    {
        // No room to sort: one sweep of the nodes per pass through a batch on the stack
        Vector3 aBatch[64];
        for (uint32_t p = 0; p < 5; ++p)
        {
            uint32_t iBatch = 0;
            for (uint32_t i = 0; i < iCount; ++i)
            {
                if (PassOf(pNodes[i]) != p) continue;
                aBatch[iBatch++] = pNodes[i].vPosition;
                if (iBatch == 64) { d->DrawPoints(aBatch, iBatch, 12, Color(kPasses[p].iColor), kPasses[p].iSize); iBatch = 0; }
            }
            if (iBatch) d->DrawPoints(aBatch, iBatch, 12, Color(kPasses[p].iColor), kPasses[p].iSize);
        }
    }

    SceneObjectIterator it(pScene);
    for (Object *o = it.GetFirstObject(0); o != nullptr; o = it.GetNextObject())
        if (o->HasNAVController()) DrawObjectNavPath(o, pScene);
    return true;
}

// The current path as a curve: five pieces per pair of consecutive nodes, x and z along the
// Catmull-Rom spline of the neighbouring nodes, y straight between the pair's heights. A pair that
// names a node the mesh does not have (a path left over from an older mesh) is skipped.
bool RendererEditionManager::DrawObjectNavPath( Object *pObject, Scene *pScene )
{
    const SceneEditionManager *e = EditionOf(pScene);
    const SceneNavigationManager *n = pScene ? pScene->GetNavigationManager() : nullptr;
    const NAVController *c = pObject && pObject->HasNAVController() ? pObject->GetNAVController() : nullptr;
    if (e == nullptr || n == nullptr || c == nullptr || (e->GetDisplayFilterMask() & kFilterNavigation) == 0) return true;
    const uint32_t iLength = c->GetCurrentPathNodeCount(), iNodes = n->GetNodeCount();
    for (uint32_t i = 1; i < iLength; ++i)
    {
        const uint32_t aIndex[4] = { c->GetCurrentPathNodeAt(i >= 2 ? i - 2 : i - 1), c->GetCurrentPathNodeAt(i - 1),
                                     c->GetCurrentPathNodeAt(i), c->GetCurrentPathNodeAt(i + 1 < iLength ? i + 1 : i) };
        if (aIndex[0] >= iNodes || aIndex[1] >= iNodes || aIndex[2] >= iNodes || aIndex[3] >= iNodes) continue;
        const Vector3 P0 = n->GetNodePositionAt(aIndex[0]), P1 = n->GetNodePositionAt(aIndex[1]);
        const Vector3 P2 = n->GetNodePositionAt(aIndex[2]), P3 = n->GetNodePositionAt(aIndex[3]);
        auto At = [&]( float t )
        {
            return Vector3(Math::EvaluateCatmullRom(P0.x, P1.x, P2.x, P3.x, t), P1.y + (P2.y - P1.y) * t,
                           Math::EvaluateCatmullRom(P0.z, P1.z, P2.z, P3.z, t));
        };
        for (int j = 0; j < 5; ++j) QueryDraw3DLine(At(0.2f * float(j)), At(0.2f * float(j + 1)), Color(0xFF00FFFFu));
    }
    return true;
}
// Corners of the selected chunks; the painted layer weights under paint mode 4; the selected road
// layers' roads as ladders of unit pieces. False without a terrain, and when no road layer is
// selected.
bool RendererEditionManager::DrawTerrainGizmos( Scene *pScene )
{
    SceneEditionManager *e = EditionOf(pScene);
    Terrain *t = pScene ? pScene->GetTerrain() : nullptr;
    if (t == nullptr) return false;
    if (e == nullptr) return true;

    for (uint32_t i = 0; i < e->GetSelectedTerrainChunkCount(); ++i)
    {
        const Box oBox = t->GetChunkBoundingBoxAt(e->GetSelectedTerrainChunkAt(i));
        QueryDraw3DAABoxCorners(oBox.min, oBox.max, Color(0x218851FFu));
    }

    if (uint32_t(e->GetPaintMode()) == 4) DrawTerrainLayerWeights(pScene, *e, *t);

    if (e->GetSelectedTerrainRoadLayerCount() == 0) return false;
    for (uint32_t l = 0; l < e->GetSelectedTerrainRoadLayerCount(); ++l)
    {
        const uint32_t iLayer = e->GetSelectedTerrainRoadLayerAt(l);
        if (iLayer >= t->GetRoadLayerCount()) continue;
        const float fWidth = t->GetRoadLayerInnerWidthAt(iLayer);
        for (uint32_t r = 0; r < t->GetRoadLayerCurveCountAt(iLayer); ++r)
            if (Curve3 *pRoad = t->GetRoadLayerPositionCurveAt(iLayer, r)) DrawRoad(*pRoad, fWidth);
    }
    return true;
}

// Each selected material layer on each selected chunk that has a mesh, drawn over the chunk with its
// weights as vertex colours. The colour buffers are kept from frame to frame, one per (layer, chunk)
// pair in visiting order, and made again when the chunk's mesh no longer has the kept buffer's
// vertex count (a buffer too short would be written and read past its end).
void RendererEditionManager::DrawTerrainLayerWeights( Scene *pScene, SceneEditionManager &e, Terrain &t )
{
    GFXDevice *d = GetDevice();
    if (d == nullptr || pRenderer == nullptr) return;
    d->SetColorBufferAcces(true, true, true, true);
    d->SetDepthBufferAcces(true, false);
    d->RemoveAllSkinMatrices();
    d->RemoveAllLights();

    uint32_t iPair = 0;
    for (uint32_t l = 0; l < e.GetSelectedTerrainMaterialLayerCount(); ++l)
    {
        const uint32_t iLayer = e.GetSelectedTerrainMaterialLayerAt(l);
        if (iLayer >= t.GetMaterialLayerCount()) continue;
        for (uint32_t c = 0; c < e.GetSelectedTerrainChunkCount(); ++c)
        {
            const uint32_t iChunk = e.GetSelectedTerrainChunkAt(c);
            Object *o = t.GetChunkObjectAt(iChunk);
            const ObjectShapeAttributes *pShape = o ? o->GetShapeAttributes() : nullptr;
            const GFXMesh *pMesh = pShape ? pShape->GetMesh() : nullptr;
            const uint32_t n = pMesh ? ColorVertexCountOf(*pMesh) : 0;
            if (n == 0) continue;

            const uint32_t k = iPair++;
            if (k == aTemporaryVertexBuffers.GetCount() && aTemporaryVertexBuffers.Add(nullptr) == Array<GFXVertexBuffer *, 0>::kInvalidIndex)
            {
                Log::Error(kLogRendering, "Not enough memory to allocate vertex buffer");
                continue;
            }
            GFXVertexBuffer *&b = aTemporaryVertexBuffers[k];
            if (b && b->GetVertexCount() != n)
            {
                b->Release();
                b = nullptr;
            }
            if (b == nullptr)
            {
                GFXVertexBuffer *pNew = nullptr;
                if (!GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatC, GFXVertexBuffer::kUsageDynamic, 0, n, &pNew))
                {
                    if (pNew) pNew->Release();
                    Log::Error(kLogRendering, "Not enough memory to allocate vertex buffer");
                    continue;
                }
                b = pNew;
            }
            if (!FillLayerWeights(*b, *pMesh, t.GetMaterialLayerAffectedChunkMaskMap(iLayer, iChunk))) continue;
            pRenderer->DrawShapeObjectGeometry(pScene->GetActiveCamera(), o, Color(0x000000C0u), false, true, false, false, false, 1.0f, b);
        }
    }
}

// Pieces of unit arc length (the length rounded to the nearest whole number, a half down), at most
// kMaxRoadPieces of them so that a damaged curve cannot flood the queue: per piece a cross line at
// its start and the two side lines, offset sideways by the width
void RendererEditionManager::DrawRoad( Curve3 &oRoad, float fWidth )
{
    const float fLength = oRoad.GetLength();
    if (!(fLength > 0.5f)) return;                                  // also NaN
    const uint32_t n = fLength >= float(kMaxRoadPieces) ? kMaxRoadPieces : uint32_t(std::ceil(fLength - 0.5f));
    aDrawQueries3D.Reserve(3 * n);                                  // one growth, not one per 1,024 lines past the first 1,024
    for (uint32_t k = 0; k < n; ++k)
    {
        const Vector3 a = oRoad.Evaluate(float(k) / float(n)), b = oRoad.Evaluate(float(k + 1) / float(n));
        Vector3 d = b - a;
        d = d.SqrLength() > 1e-10f ? d / d.Length() : Vector3(0.0f, 0.0f, 0.0f);
        const Vector3 v = d.CrossProduct(Vector3(0.0f, 1.0f, 0.0f)) * fWidth;
        QueryDraw3DLine(a - v, a + v, Color(0x8080807Fu));
        QueryDraw3DLine(a - v, b - v, Color(0x808022FFu));
        QueryDraw3DLine(a + v, b + v, Color(0x808022FFu));
    }
}

// A translucent double-sided box over each chosen sector (each once), then the root bounds. The
// sectors are those of the selected terrain chunks, else of the selected objects, else the leaves.
bool RendererEditionManager::DrawSectors( Scene *pScene )
{
    SceneEditionManager *e = EditionOf(pScene);
    SceneSectorManager *pSectors = pScene ? pScene->GetSectorManager() : nullptr;
    GFXDevice *d = GetDevice();
    if (e == nullptr || pSectors == nullptr || d == nullptr || (e->GetDisplayFilterMask() & kFilterSectors) == 0) return true;
    if (pSectors->GetSectorsCount() == 0) return true;              // not sectorized: no boxes, not even an empty root

    aDrawnSectors.RemoveAll(false);
    d->SetColorBufferAcces(true, true, true, true);
    d->SetDepthBufferAcces(true, false);
    d->EnableFog(false);
    d->RemoveAllLights();
    d->RemoveAllSkinMatrices();
    d->SetColorSource(nullptr);
    auto Translucent = [&]( uint32_t iMaterial )
    {
        GFXMaterial *m = GetMaterial(iMaterial);
        if (m == nullptr) return m;
        m->SetOpacity(0.2f);
        m->SetDoubleSided(true);
        m->SetUseDepthWrite(false);
        d->SetMaterial(m);
        return m;
    };
    auto Restore = []( GFXMaterial *m )
    {
        if (m == nullptr) return;
        m->SetOpacity(1.0f);
        m->SetDoubleSided(false);
        m->SetUseDepthWrite(true);
    };
    auto DrawBox = [&]( const Box &b )
    {
        Matrix44 mModel;
        mModel.SetIdentity();
        mModel.Translate(b.GetCenter());
        mModel.Scale(b.GetSize());
        SetModelMatrix(mModel);
        DrawSubset(pBoxMesh);
    };
    auto DrawSector = [&]( uint32_t i )
    {
        if (i == Object::kNoSector || aDrawnSectors.Contains(i)) return;
        aDrawnSectors.Add(i);
        DrawBox(pSectors->GetSectorBoundingBox(i));
    };

    GFXMaterial *m = Translucent(kMaterialSectors);
    const Terrain *t = pScene->GetTerrain();
    if (e->GetSelectedTerrainChunkCount() != 0)
    {
        for (uint32_t i = 0; i < e->GetSelectedTerrainChunkCount(); ++i)
        {
            const Object *o = t ? t->GetChunkObjectAt(e->GetSelectedTerrainChunkAt(i)) : nullptr;
            if (o) DrawSector(o->GetSector());
        }
    }
    else if (e->GetSelectedObjectCount() != 0)
    {
        for (Object *o = e->GetFirstSelectedObject(SceneEditionManager::kAllTypes, false); o != nullptr; o = e->GetNextSelectedObject(o, SceneEditionManager::kAllTypes, false))
            DrawSector(o->GetSector());
    }
    else
    {
        for (uint32_t i = 0; i < pSectors->GetSectorsCount(); ++i)
            if (!pSectors->DoSectorHasChildren(i)) DrawSector(i);
    }
    Restore(m);
    aDrawnSectors.RemoveAll(false);

    m = Translucent(kMaterialSectorRoot);
    DrawBox(pSectors->GetSectorBoundingBox(0));
    Restore(m);
    return true;
}

// The tag of each shown tagged object whose box centre is in the active camera's view, at its
// projection on screen
bool RendererEditionManager::DrawObjectTags( Scene *pScene )
{
    const SceneEditionManager *e = EditionOf(pScene);
    Object *c = pScene ? pScene->GetActiveCamera() : nullptr;
    const ObjectCameraAttributes *a = c ? c->GetCameraAttributes() : nullptr;
    if (e == nullptr || a == nullptr) return true;
    for (uint32_t i = 0; i < pScene->GetTaggedObjectCount(); ++i)
    {
        const Object *o = pScene->GetTaggedObjectAt(i);
        if (o == nullptr || !e->TestObjectVisibility(o)) continue;
        const Vector3 vCentre = o->GetBoundingBox().GetCenter();
        if (!a->GetFrustum().IsInside(vCentre, 0.0f)) continue;
        const Vector3 p = a->GetViewProjMatrix().TransformVector44(vCentre);
        const String *pTag = pScene->GetObjectTagAt(i);
        QueryDraw2DText(pTag && pTag->GetBuffer() ? pTag->GetBuffer() : "", Vector2(p.x, p.y), 0.025f, Color(0xFFFFFFFFu));
    }
    return true;
}

}} // namespace Corvane::EngineCore
