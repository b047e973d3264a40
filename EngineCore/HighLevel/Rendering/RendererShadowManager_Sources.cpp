// Shadow sources of a pass: which light views exist, which casters each keeps, the cascades'
// depth slices and the light matrices of both kinds of source, and the receiver draws they see.

#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/LowLevel/Core/Capsule.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Sphere.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"

#include <algorithm>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

constexpr float kShadowReach        = 1000.0f;                      // how far a caster's shadow is followed
constexpr float kHalfPi             = 1.57079632679489661923f;
constexpr float kPi                 = 3.14159265358979323846f;
// One source per cube face of a point light. A directional light uses one, so this is also the
// upper bound for reserving sources.
constexpr uint32_t kSourcesPerLight = 6;
constexpr uint32_t kWorkPolygonSize = 32;

// Cascade weights by cascade count: each split is the mean of this split and the uniform one.
constexpr float kSplitWeights[4][4] = {
    { 1.0f,  0.0f,  0.0f,  0.0f },
    { 0.25f, 1.0f,  0.0f,  0.0f },
    { 0.1f,  0.45f, 1.0f,  0.0f },
    { 0.05f, 0.25f, 0.55f, 1.0f },
};

// Accepts a null object, unlike the shape lookup it wraps.
const GFXMeshInstance *MeshInstanceOf( const Object *p )
{
    const ObjectShapeAttributes *s = p ? p->GetShapeAttributes() : nullptr;
    return s ? s->GetMeshInstance() : nullptr;
}

// Bit 0 of k picks x, bit 1 y and bit 2 z, a set bit meaning the maximum: corner 5 is (max.x,
// min.y, max.z). The edge table in IsShadowInsideFrustum relies on this numbering.
Vector3 BoxCorner( const Box &b, uint32_t k )
{
    return Vector3((k & 1) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y, (k & 4) ? b.max.z : b.min.z);
}

// The camera frustum with its near plane at distance fNear and its far plane at fFar along the view.
void CutFrustum( Frustum &oOut, const Frustum &oCamera, const Vector3 &vPosition, const Vector3 &vDirection, float fNear, float fFar )
{
    oOut = oCamera;
    // Planes 0 to 3 stay those of the camera. Both new normals point into the kept volume, and
    // vDirection must have unit length for the distances to hold.
    oOut.SetPlane(5, Plane(vDirection, vPosition + vDirection * fNear));
    oOut.SetPlane(4, Plane(-vDirection, vPosition + vDirection * fFar));
}

// View matrix of a light placed at vEye with orientation q: the inverse of its placement.
Matrix44 LightViewMatrix( const Quaternion &q, const Vector3 &vTranslation )
{
    // The translation is applied after the rotation, so callers pass the eye position already
    // rotated and negated, not the eye itself.
    Matrix44 m;
    m.CreateTransfo(vTranslation, q.GetInverse(), Vector3(1.0f, 1.0f, 1.0f));
    return m;
}

} // namespace

// Without a renderer or device the answer is false, which keeps the margin around the cascades.
bool RendererShadowManager::UsesTightShadowBounds( ) const
{
    const GFXDevice *pDevice = pRenderer ? pRenderer->GetDevice() : nullptr;
    return pDevice != nullptr && pDevice->GetCaps()->bNoShadowMapMargin;
}

void RendererShadowManager::SetupTextureBiasMatrix( )
{
    // Clip x and y from [-1, 1] to [0, 1]; depth too unless the clip depth already runs from 0 to 1.
    const float fDepthScale = bZeroToOneDepth ? 1.0f : 0.5f;
    // With clip depth from -1 to 1, a depth of -1 becomes 0 and 0 becomes 0.5; with depth from 0
    // to 1 the value passes unchanged. The matrix is a factor of every amTexture, so it has to be
    // set before the light matrices are built.
    const float fDepthOffset = bZeroToOneDepth ? 0.0f : 0.5f;
    mTextureBias.CreateScale(0.5f, 0.5f, fDepthScale);
    mTextureBias.SetTranslation(0.5f, 0.5f, fDepthOffset);
}

// Rebuilds the sources from scratch, then the receiver draws, which need the sources' frusta. True
// means that there is at least one source and at least one receiver draw; the early failures leave
// the source count at zero.
bool RendererShadowManager::PrepareShadowSources( )
{
    iSourceCount = 0;
    const ObjectCameraAttributes *pCam = pCamera ? pCamera->GetCameraAttributes() : nullptr;
    if (pCam == nullptr) return false;

    // Multiplied in 64 bits: 715827883 lights times 6 would wrap to 2 in 32 bits and pass the size
    // check.
    const uint64_t iWanted = uint64_t(aLights.GetCount()) * kSourcesPerLight;
    if (iWanted > aSources.GetCount())
    {
        if (iWanted > 0xFFFF0000u) return false;
        // The array is sized for the worst case up front, because the light functions index it by
        // iSourceCount unchecked and hold references into it. It only grows here; existing entries
        // are filled again.
        if (aSources.AddEmpty(uint32_t(iWanted) - aSources.GetCount(), true) == aSources.kInvalidIndex) return false;
    }
    // IsShadowInsideFrustum clips with these two lists for every caster edge, so their room is
    // reserved once here.
    if (aQuad.GetCapacity() < kWorkPolygonSize) aQuad.Reserve(kWorkPolygonSize);
    if (aClippedQuad.GetCapacity() < kWorkPolygonSize) aClippedQuad.Reserve(kWorkPolygonSize);

    const GFXDevice *pDevice = pRenderer ? pRenderer->GetDevice() : nullptr;
    const uint32_t iDriver = pDevice ? pDevice->GetDriver() : 0;
    const bool bPointLights = iDriver == GFXDevice::kDriverOpenGL || iDriver == 8;
    for (const Object *pLight : aLights)
    {
        const ObjectLightAttributes *la = pLight ? pLight->GetLightAttributes() : nullptr;
        if (la == nullptr) continue;
        // A point light on another driver fails both tests and is skipped, as is a light of any
        // other type.
        if (la->GetType() == ObjectLightAttributes::kTypePoint && bPointLights) AddPointLightSources(pLight);
        else if (la->GetType() == ObjectLightAttributes::kTypeDirectional) AddDirectionalLightSource(pLight);
    }
    return iSourceCount > 0 && BuildShadowReceiversRenderInfos();
}

// Adds up to six sources, one per face, and leaves out faces without casters. The camera and light
// attributes are used unchecked; PrepareShadowSources has tested them.
void RendererShadowManager::AddPointLightSources( const Object *pLight )
{
    const Transform &t = pLight->GetTransform();
    const Matrix44 &mCameraView = pCamera->GetCameraAttributes()->GetViewMatrix();
    const Vector3 vPosition = t.GetTranslation(Transform::kGlobalSpace);
    const Vector3 vViewSpacePosition = mCameraView.TransformVector44(vPosition);
    const float fRange = pLight->GetLightAttributes()->GetRange();
    Quaternion qOrientation = t.GetRotation(Transform::kGlobalSpace);

    // Each face turns the previous one in the light's own frame: three quarter turns about Y, then a
    // quarter and a half turn about X; the six views look along -Z, +X, +Z, -X, -Y and +Y of the light.
    const Vector3 aSteps[kSourcesPerLight] = {
        Vector3(0.0f), Vector3(0.0f, kHalfPi, 0.0f), Vector3(0.0f, kHalfPi, 0.0f), Vector3(0.0f, kHalfPi, 0.0f),
        Vector3(kHalfPi, 0.0f, 0.0f), Vector3(kPi, 0.0f, 0.0f),
    };
    for (uint32_t f = 0; f < kSourcesPerLight; ++f)
    {
        Quaternion qStep;
        if (f == 0) qStep.SetNeutral();
        else qStep.SetAngles(aSteps[f]);
        // The turn accumulates, so it must be made before a face can be rejected: face 3 stands at
        // three quarter turns about Y only if faces 1 and 2 were both applied.
        qOrientation *= qStep;
        const Vector3 vDirection = -qOrientation.GetZAxis();         // where this face's view looks

        // The slot is claimed only when the count is raised below, so a rejected face is
        // overwritten by the next one.
        ShadowSource &s = aSources[iSourceCount];
        s.iMethod = ShadowSource::kMethodPerspective;
        s.fRange = fRange;
        s.vPosition = vPosition;
        s.vViewSpacePosition = vViewSpacePosition;
        s.vDirection = vDirection;
        s.qOrientation = qOrientation;
        s.iMapCount = 1;
        // The caster list reads the method and position set above, and the bounds need the list,
        // so the order of these calls matters.
        if (BuildShadowCasterList(iSourceCount) && ComputeShadowCastersBoundingBox(iSourceCount) && TSM_ComputeLightMatrices(iSourceCount))
            ++iSourceCount;
    }
}

// Adds one source for the whole light; its cascades are the maps of that source.
void RendererShadowManager::AddDirectionalLightSource( const Object *pLight )
{
    const Transform &t = pLight->GetTransform();
    const Matrix44 &mCameraView = pCamera->GetCameraAttributes()->GetViewMatrix();
    ShadowSource &s = aSources[iSourceCount];
    s.iMethod = ShadowSource::kMethodCascaded;
    s.fRange = pLight->GetLightAttributes()->GetRange();
    s.vDirection = -t.GetZAxis(Transform::kGlobalSpace);
    // A direction is only rotated, while the position below takes the full transform with
    // translation.
    s.vViewSpaceDirection = mCameraView.TransformVector33(s.vDirection).Normalize();
    s.vPosition = t.GetTranslation(Transform::kGlobalSpace);
    s.vViewSpacePosition = mCameraView.TransformVector44(s.vPosition);
    s.qOrientation = t.GetRotation(Transform::kGlobalSpace);
    s.iMapCount = 1;
    // CSM_Prepare replaces the map count with the number of cascades built. If no caster is left,
    // the count stays put and the slot is reused.
    if (CSM_Prepare(iSourceCount)) ++iSourceCount;
}

// Keeps the casters that are large enough on screen and whose shadow can reach the view. Method,
// position and direction of the source must be set beforehand. An empty result returns false and
// drops the source.
bool RendererShadowManager::BuildShadowCasterList( uint32_t iSource )
{
    ShadowSource &s = aSources[iSource];
    s.aCasters.RemoveAll(false);
    const ObjectCameraAttributes *pCam = pCamera ? pCamera->GetCameraAttributes() : nullptr;
    if (pCam == nullptr) return false;
    for (Object *p : aCasters)
        if (p != nullptr && pCam->ComputeScreenSize(p->GetBoundingBox()) > fClipScreenSize && IsShadowInsideFrustum(iSource, p))
            s.aCasters.Add(p);
    if (s.aCasters.IsEmpty()) return false;

    // The keys are read once into the work list, sorted there and written back.
    const uint32_t n = s.aCasters.GetCount();
    aCasterKeys.RemoveAll(false);
    // The sort affects only the drawing order, so the list is still valid when the work list
    // cannot grow.
    if (aCasterKeys.GetCapacity() < n && !aCasterKeys.Reserve(n)) return true;     // kept unsorted
    for (Object *p : s.aCasters)
    {
        const GFXMeshInstance *pInstance = MeshInstanceOf(p);
        const GFXMesh *pMesh = pInstance ? pInstance->GetMesh() : nullptr;
        // A caster without a mesh gets serial 0 and so sorts behind those with a higher one.
        aCasterKeys.Add({ pMesh ? pMesh->GetCreationSerial() : 0, p->GetCreationSerial(), p, pInstance != nullptr && pInstance->IsDynamicOccluder() });
    }
    // Occluders first, then grouped by mesh (later meshes first); creation order breaks ties so that runs repeat.
    std::sort(aCasterKeys.begin(), aCasterKeys.end(), []( const CasterSortKey &a, const CasterSortKey &b )
    {
        if (a.bOccluder != b.bOccluder) return a.bOccluder;
        // Among non-occluders, (mesh 7, object 3), (mesh 9, object 5) and (mesh 9, object 4) end
        // up as 9/4, 9/5, 7/3. Equal keys must compare false both ways, as std::sort requires.
        if (a.iMeshSerial != b.iMeshSerial) return a.iMeshSerial > b.iMeshSerial;
        return a.iObjectSerial < b.iObjectSerial;
    });
    for (uint32_t i = 0; i < n; ++i) s.aCasters[i] = aCasterKeys[i].pObject;
    return true;
}

// Tests the space the shadow may sweep, not the caster alone, since an object outside the view can
// still throw its shadow into it. A source of any other method keeps only the casters accepted by
// the first test.
bool RendererShadowManager::IsShadowInsideFrustum( uint32_t iSource, const Object *pCaster )
{
    const ShadowSource &s = aSources[iSource];
    const Box &b = pCaster->GetBoundingBox();
    // Quick acceptance by the box centre, or by the camera being inside the box. A caster that is
    // only partly in view goes on to the sweep below.
    if (oClippedCameraFrustum.IsInside(b.GetCenter(), 0.0f) || b.Contains(vCameraPosition)) return true;

    if (s.iMethod == ShadowSource::kMethodCascaded)
    {
        // The shadow runs from the caster along the light.
        const Sphere &o = pCaster->GetBoundingSphere();
        // The capsule starts at the caster's own sphere, so it covers the caster as well: with
        // light straight down and a centre at height 50, it ends at height -950.
        return oClippedCameraFrustum.IntersectFast(Capsule(o.center, o.center + s.vDirection * kShadowReach, o.radius));
    }
    if (s.iMethod == ShadowSource::kMethodPerspective)
    {
        // Each box edge swept away from the light: a quad that reaches the view when any of it survives.
        static constexpr uint8_t kEdges[12][2] = {
            { 0, 1 }, { 2, 3 }, { 4, 5 }, { 6, 7 },                 // along x
            { 0, 2 }, { 1, 3 }, { 4, 6 }, { 5, 7 },                 // along y
            { 0, 4 }, { 1, 5 }, { 2, 6 }, { 3, 7 },                 // along z
        };
        for (const auto &e : kEdges)
        {
            const Vector3 a = BoxCorner(b, e[0]), c = BoxCorner(b, e[1]);
            Vector3 vA = a - s.vPosition, vC = c - s.vPosition;
            // The vector runs from the light through the corner and is stretched to the full
            // reach: for a light at the origin and corner (3, 0, 4), it becomes (600, 0, 800) and
            // the far point is (603, 0, 804).
            vA.SetLength(kShadowReach);
            vC.SetLength(kShadowReach);
            aQuad.RemoveAll(false);
            // The corners go round the quad; swapping the two far points would make it cross
            // itself.
            aQuad.Add(a);
            aQuad.Add(a + vA);
            aQuad.Add(c + vC);
            aQuad.Add(c);
            if (oClipper.ClipPolygon(oClippedCameraFrustum, aQuad, aClippedQuad)) return true;
        }
    }
    return false;
}

// Writes to oCasterBounds, which all sources share, so the cascades of a source must be computed
// before the next source gets here.
bool RendererShadowManager::ComputeShadowCastersBoundingBox( uint32_t iSource )
{
    const ShadowSource &s = aSources[iSource];
    if (s.aCasters.IsEmpty()) return false;
    oCasterBounds = s.aCasters[0]->GetBoundingBox();
    for (uint32_t i = 1; i < s.aCasters.GetCount(); ++i) oCasterBounds.AddBox(s.aCasters[i]->GetBoundingBox());
    return true;
}

// The near and far distances feed the splits, and the splits feed the matrices of each cascade.
// False means only that no caster was left.
bool RendererShadowManager::CSM_Prepare( uint32_t iSource )
{
    if (!BuildShadowCasterList(iSource) || !ComputeShadowCastersBoundingBox(iSource)) return false;
    CSM_ComputeViewFrustumNearFar(iSource);
    CSM_ComputeSplitDistances(iSource);
    ShadowSource &s = aSources[iSource];
    s.iMapCount = 0;
    const uint8_t n = std::min<uint8_t>(iCascadesInUse, ShadowSource::kMaxMaps);
    // Counting stops at the first cascade that fails, so the valid maps are always 0 to iMapCount
    // - 1.
    for (uint8_t c = 0; c < n && CSM_ComputeLightMatrices(iSource, c); ++c) ++s.iMapCount;
    return true;
}

void RendererShadowManager::CSM_ComputeViewFrustumNearFar( uint32_t iSource )
{
    ShadowSource &s = aSources[iSource];
    const ObjectCameraAttributes *pCam = pCamera->GetCameraAttributes();
    const float fClipMin = pCam->GetClipMin(), fClipMax = pCam->GetClipMax();
    if (bFixedResolution)
    {
        // The range depends on the camera's near clip and the clip distance alone, so the cascades
        // do not change size as receivers move: near clip 0.1 and distance 100 give 0.1 to 100.1.
        s.fNear = fClipMin;
        s.fFar = fClipMin + fClipDistance;
    }
    else
    {
        // The receivers' extent beyond the camera's near plane, kept within the clip distance and far clip.
        const Plane &oNear = oCameraFrustum.GetPlane(5);
        // Distances are measured from the near plane and can be negative for corners behind it;
        // the near clip is added back below.
        float fMin = oNear.ComputePointDistance(BoxCorner(oReceiverBounds, 0)), fMax = fMin;
        for (uint32_t k = 1; k < 8; ++k)
        {
            const float d = oNear.ComputePointDistance(BoxCorner(oReceiverBounds, k));
            fMin = std::min(fMin, d);
            fMax = std::max(fMax, d);
        }
        // With near clip 0.5, clip distance 100 and far clip 1000, receivers from -3 to 40 give
        // 0.5 to 40.5, and receivers from 20 to 400 give 20.5 to 100.5.
        s.fNear = fClipMin + std::max(0.0f, fMin);
        s.fFar = fClipMin + std::min(std::min(std::max(0.0f, fMax), fClipDistance), fClipMax);
    }
    // BuildShadowReceiversRenderInfos later culls the receivers of this source against this
    // frustum.
    CutFrustum(s.oReceiverFrustum, oCameraFrustum, vCameraPosition, vCameraDirection, s.fNear, s.fFar);
}

void RendererShadowManager::CSM_ComputeSplitDistances( uint32_t iSource )
{
    ShadowSource &s = aSources[iSource];
    const uint32_t n = std::min<uint32_t>(iCascadesInUse, ShadowSource::kMaxMaps);
    if (n == 0) return;
    const float L = s.fFar - s.fNear;
    for (uint32_t i = 0; i < n; ++i)
    {
        // For two cascades over a length of 100, the first split is 12.5 + 25 = 37.5 and the last
        // 50 + 50 = 100. The last weight of each row is 1, so the last split falls on the far
        // distance.
        const float fSplit = 0.5f * L * kSplitWeights[n - 1][i] + 0.5f * L * float(i + 1) / float(n);
        // Keeps the splits apart when the range is short: with length 1 and four cascades they lie
        // 1, 2, 3 and 4 beyond the near distance, the last one then past the far distance.
        s.afSplitDistances[i] = s.fNear + std::max(float(i + 1), fSplit);
    }
}

void RendererShadowManager::CSM_ComputeViewFrustum( uint32_t iSource, uint8_t c )
{
    ShadowSource &s = aSources[iSource];
    // Each slice starts where the previous one ends, so the cascades leave no gap. The split
    // distances must already be computed.
    const float fSliceNear = c == 0 ? s.fNear : s.afSplitDistances[c - 1];
    CutFrustum(s.aoSliceFrusta[c], oCameraFrustum, vCameraPosition, vCameraDirection, fSliceNear, s.afSplitDistances[c]);
}

void RendererShadowManager::CSM_ComputeViewFrustumPoints( uint32_t iSource, uint8_t c )
{
    ShadowSource &s = aSources[iSource];
    const Frustum &f = s.aoSliceFrusta[c];
    // Neighbouring pairs share a side plane, so the corners go round the rectangle. Corners k and
    // k + 4 lie on the same frustum edge, and 4 and 6 are opposite on the far face, which
    // CSM_ComputeLightMatrices relies on.
    static constexpr uint8_t kSidePairs[4][2] = { { 2, 1 }, { 2, 0 }, { 3, 0 }, { 3, 1 } };
    for (uint32_t k = 0; k < 8; ++k)
    {
        const Plane &oEnd = f.GetPlane(k < 4 ? 5 : 4);              // near plane, then far plane
        Vector3 &v = s.avSliceCorners[c][k];
        if (!oEnd.ComputeIntersectionPoint(f.GetPlane(kSidePairs[k & 3][0]), f.GetPlane(kSidePairs[k & 3][1]), v))
            v = vCameraPosition;                                    // degenerate camera: no corner
    }
}

void RendererShadowManager::ComputeViewFrustumBoundingBox( uint32_t iSource, uint8_t c )
{
    ShadowSource &s = aSources[iSource];
    Box &b = s.aoSliceBoxes[c];
    // Starts inside out, so the first corner sets both ends.
    b = Box(Vector3(999999.0f), Vector3(-999999.0f));
    for (const Vector3 &v : s.avSliceCorners[c]) b.Extend(v);
}

// Builds the geometry of slice c, then its view, projection, texture matrix and light frustum. It
// needs the split distances and the caster bounds of this same source.
bool RendererShadowManager::CSM_ComputeLightMatrices( uint32_t iSource, uint8_t c )
{
    ShadowSource &s = aSources[iSource];
    if (s.iMethod != ShadowSource::kMethodCascaded || c >= ShadowSource::kMaxMaps) return false;
    CSM_ComputeViewFrustum(iSource, c);
    CSM_ComputeViewFrustumPoints(iSource, c);
    ComputeViewFrustumBoundingBox(iSource, c);
    const Vector3 (&aCorners)[8] = s.avSliceCorners[c];

    // The light looks along its direction at the slice from far behind it.
    const Box &oSlice = s.aoSliceBoxes[c];
    const float fRadius = 0.5f * oSlice.GetDiagonalLength();
    // The distance does not affect the size of anything in the map, as the projection is
    // orthographic, and the depth range is measured from this eye further down. A slice diagonal
    // of 20 puts the eye 320 behind the centre.
    const Vector3 vEye = oSlice.GetCenter() - s.vDirection * (fRadius * 32.0f);
    Vector3 t = -s.qOrientation.TransformVector(vEye);
    // The longer of the slice's space diagonal and its far face diagonal. It depends on the
    // slice's shape and not on where the camera looks, so the texel size stays the same while the
    // camera turns.
    const float fSize = std::max(aCorners[0].DistTo(aCorners[6]), aCorners[4].DistTo(aCorners[6]));

    // Fixed resolution: the view moves in whole texels, so that shadow edges do not crawl.
    const bool bFixed = bFixedResolution;
    // A map size of zero gives a texel of zero, which switches the snapping off.
    const float fTexel = iMapSizeInUse ? fSize / float(iMapSizeInUse) : 0.0f;
    if (bFixed && fTexel > 1e-6f)
    {
        for (float *p : { &t.x, &t.y, &t.z })
        {
            const float v = *p / fTexel;
            // Rounds to the nearest texel, exact halves downwards: with a texel of 0.5, 3.3
            // becomes 3.5, 3.25 becomes 3.0 and -3.3 becomes -3.5.
            float k = std::floor(v);
            if (v - k > 0.5f) k += 1.0f;
            *p = k * fTexel;
        }
    }
    Matrix44 &mView = s.amView[c];
    mView = LightViewMatrix(s.qOrientation, t);

    Vector3 aCaster[8], aSlice[8];
    for (uint32_t k = 0; k < 8; ++k)
    {
        // Casters and slice corners are brought into the same light space, where their extents can
        // be compared directly.
        aCaster[k] = mView.TransformVector34(BoxCorner(oCasterBounds, k));
        aSlice[k] = mView.TransformVector34(aCorners[k]);
    }

    Vector2 vMin, vMax;
    if (bFixed)
    {
        // A square of constant size around the view axis, which passes through the slice centre
        // apart from the snapping.
        vMin = Vector2(-0.5f * fSize, -0.5f * fSize);
        vMax = Vector2(0.5f * fSize, 0.5f * fSize);
    }
    else
    {
        // The slice's rectangle cut to the casters' rectangle.
        Vector2 vSliceMin(aSlice[0].x, aSlice[0].y), vSliceMax = vSliceMin;
        Vector2 vCasterMin(aCaster[0].x, aCaster[0].y), vCasterMax = vCasterMin;
        for (uint32_t k = 1; k < 8; ++k)
        {
            vSliceMin = Vector2(std::min(vSliceMin.x, aSlice[k].x), std::min(vSliceMin.y, aSlice[k].y));
            vSliceMax = Vector2(std::max(vSliceMax.x, aSlice[k].x), std::max(vSliceMax.y, aSlice[k].y));
            vCasterMin = Vector2(std::min(vCasterMin.x, aCaster[k].x), std::min(vCasterMin.y, aCaster[k].y));
            vCasterMax = Vector2(std::max(vCasterMax.x, aCaster[k].x), std::max(vCasterMax.y, aCaster[k].y));
        }
        // A slice from -10 to 10 with casters from -4 to 25 leaves -4 to 10. The map's texels are
        // then not spent on areas where nothing casts or nothing is seen.
        vMin = Vector2(std::max(vSliceMin.x, vCasterMin.x), std::max(vSliceMin.y, vCasterMin.y));
        vMax = Vector2(std::min(vSliceMax.x, vCasterMax.x), std::min(vSliceMax.y, vCasterMax.y));
        if (bZeroToOneDepth)
        {
            // Makes the rectangle symmetric about the view axis by taking the larger side: -4 to
            // 10 becomes -10 to 10, which still covers the original.
            const float hx = std::max(std::fabs(vMin.x), std::fabs(vMax.x));
            const float hy = std::max(std::fabs(vMin.y), std::fabs(vMax.y));
            vMin = Vector2(-hx, -hy);
            vMax = Vector2(hx, hy);
        }
        if (!UsesTightShadowBounds())
        {
            // Widens each side by a twentieth of the extent: -10 to 10 becomes -11 to 11.
            const float mx = 0.05f * (vMax.x - vMin.x), my = 0.05f * (vMax.y - vMin.y);
            vMin = Vector2(vMin.x - mx, vMin.y - my);
            vMax = Vector2(vMax.x + mx, vMax.y + my);
        }
    }

    // Depth: everything that casts or receives in the slice, with a tenth of the span to spare.
    float fZMin = -aCaster[0].z, fZMax = fZMin;
    for (uint32_t k = 0; k < 8; ++k)
    {
        // The view looks along -Z, so the negated z is the distance in front of the eye. Casters
        // outside the slice count too, as their shadows can fall into it.
        fZMin = std::min({ fZMin, -aCaster[k].z, -aSlice[k].z });
        fZMax = std::max({ fZMax, -aCaster[k].z, -aSlice[k].z });
    }
    // The lower limit keeps a usable range when everything lies at one depth. Depths from 300 to
    // 320 give planes at 298 and 322; a single depth of 300 gives 299.9 and 300.1.
    const float fSpan = std::max(1.0f, fZMax - fZMin);

    Matrix44 &mProjection = s.amProjection[c];
    mProjection.CreateOrtho(vMin, vMax, fZMin - 0.1f * fSpan, fZMax + 0.1f * fSpan, bZeroToOneDepth);
    // Applied from right to left: world to light view, then clip, then map coordinates.
    // DrawShadowReceiver appends the model matrix on the right.
    s.amTexture[c] = mTextureBias * mProjection * mView;
    // DrawShadowCaster culls against this frustum, so each cascade draws just the casters that
    // touch it.
    s.aoLightFrusta[c].Setup(mView, mProjection);
    return true;
}

// A cascaded source passes through untouched, as its matrices come from CSM_ComputeLightMatrices.
bool RendererShadowManager::TSM_ComputeLightMatrices( uint32_t iSource )
{
    ShadowSource &s = aSources[iSource];
    if (s.iMethod == ShadowSource::kMethodCascaded) return true;
    if (s.iMethod != ShadowSource::kMethodPerspective) return false;
    // A square 90-degree frustum from the light along the face, out to the light's range.
    s.amView[0] = LightViewMatrix(s.qOrientation, -s.qOrientation.TransformVector(s.vPosition));
    // The angles are half angles: 45 degrees to each side make the 90 with which six faces close
    // up around the light.
    s.amProjection[0].CreatePersp(kPi / 4.0f, kPi / 4.0f, 0.01f, s.fRange, false);
    s.amTexture[0] = mTextureBias * s.amProjection[0] * s.amView[0];
    s.aoLightFrusta[0].Setup(s.amView[0], s.amProjection[0]);
    return true;
}

// Fills one table of draws shared by all sources, and for each source the list of keys it has to
// draw. It must run after the sources are complete, because it culls with their frusta.
bool RendererShadowManager::BuildShadowReceiversRenderInfos( )
{
    oReceiverDraws.RemoveAll(false);
    const ObjectCameraAttributes *pCam = pCamera ? pCamera->GetCameraAttributes() : nullptr;
    for (uint32_t iSource = 0; iSource < iSourceCount; ++iSource)
    {
        ShadowSource &s = aSources[iSource];
        s.aReceiverDrawKeys.RemoveAll(false);
        if (pCam == nullptr || pRenderer == nullptr) continue;
        // A cascaded source takes the receivers within the camera's shadow range, a perspective
        // one those within the frustum of its face.
        const Frustum &f = s.iMethod == ShadowSource::kMethodCascaded ? s.oReceiverFrustum : s.aoLightFrusta[0];
        // The receiver index has to fit the upper 16 bits of the key, so receivers past 65536 get
        // no shadow draw.
        for (uint32_t j = 0; j < aReceivers.GetCount() && j <= 0xFFFF; ++j)
        {
            Object *pObject = aReceivers[j];
            if (pObject == nullptr) continue;
            if (!f.IntersectFast(pObject->GetBoundingSphere()) || !f.IntersectFast(pObject->GetBoundingBox())) continue;
            ObjectShapeAttributes *pShape = pObject->GetShapeAttributes();
            GFXMeshInstance *pInstance = pShape ? pShape->GetMeshInstance() : nullptr;
            const GFXMesh *pMesh = pInstance ? pInstance->GetMesh() : nullptr;
            if (pMesh == nullptr) continue;
            // Measured from the camera and so the same for every source, which is why an entry
            // added by one source serves another unchanged.
            const float fScreenSize = pCam->ComputeScreenSize(pObject->GetBoundingBox());
            // Limits the subset index to the lower 16 bits of the key, so it cannot spill into the
            // receiver index.
            const uint32_t n = std::min<uint32_t>(pMesh->GetSubsetCount(), 0x10000);
            for (uint32_t i = 0; i < n; ++i)
            {
                if (i >= pInstance->GetMaterialCount() || !pRenderer->IsInFrustum(pMesh->GetSubsetAt(i), pObject->GetTransform())) continue;
                const GFXMaterial *pMaterial = pInstance->GetMaterial(i);
                if (pMaterial == nullptr || !pMaterial->IsDynLightingShadowReceiver()) continue;
                const float fFactor = pInstance->GetOverriddenOpacityFactor(i);
                // The same blend as in DrawShadowCaster, so a subset faded out by its override
                // receives no shadow either.
                const float fOpacity = pMaterial->GetOpacity() * (1.0f - fFactor) + pInstance->GetOverriddenOpacity(i) * fFactor;
                if (fOpacity < 1e-6f) continue;
                // Without depth maps a subset that casts would shadow itself.
                if (apShadowDepthMaps[0] == nullptr && pMaterial->IsDynLightingShadowCaster()) continue;
                // Receiver 3 with subset 2 gives 196610, which is 3 * 65536 + 2.
                const uint32_t iKey = (j << 16) | i;
                // Keys come in ascending order for a source, so the add takes the table's append path;
                // it refuses a key already there (another source's), which is drawn just the same.
                if (!oReceiverDraws.Add(iKey, RenderInfo(pObject, pInstance, i, fScreenSize)) && !oReceiverDraws.Contains(iKey)) continue;
                s.aReceiverDrawKeys.Add(iKey);
            }
        }
    }
    return !oReceiverDraws.IsEmpty();
}

}} // namespace Corvane::EngineCore
