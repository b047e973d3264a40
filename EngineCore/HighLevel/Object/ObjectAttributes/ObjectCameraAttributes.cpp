/*
 * Turns a camera's settings and its owner's placement into matrices, a frustum and size
 * coefficients, and holds the counted resources that go with them. ComputeMatrices builds the
 * projections, then runs OnObjectUpdate, which joins them to the owner's transform; the projecting
 * and screen-size methods read those cached results. Setters, Copy and Load change only the
 * inputs, so ComputeMatrices has to run before the matrices reflect them. The destructor gives
 * references back through the same setters that took them.
 */
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

ObjectCameraAttributes::ObjectCameraAttributes( )
{
    // Until ComputeMatrices or OnObjectUpdate has run, the matrix getters return identity, so a
    // new camera projects points onto themselves.
    mProj.SetIdentity();
    mView.SetIdentity();
    mViewInv.SetIdentity();
    mViewProj.SetIdentity();
    mViewProjInv.SetIdentity();
    mSkyboxProj.SetIdentity();
}

ObjectCameraAttributes::~ObjectCameraAttributes( )
{
    // Passing null releases what is held. The texture setter alone covers both kinds of distortion
    // map, since it hands a pixel map over to the other setter first.
    SetRenderMap(nullptr);
    SetDistortionMapTexture(nullptr);
    SetDistortionMesh(nullptr);
    ClearOcclusionData();
}

void ObjectCameraAttributes::SetRenderMap( GFXRenderMap *p )
{
    // Without this test, setting the map already held would release it before the new reference is
    // taken, and could destroy it if this was the last one.
    if (p == pRenderMap) return;
    if (pRenderMap) pRenderMap->Release();
    pRenderMap = p;
    if (pRenderMap) pRenderMap->AddRef();
}

// One map at a time: a map of the other kind is released first, the same map changes nothing.
void ObjectCameraAttributes::SetDistortionMapTexture( GFXTexture *p )
{
    // The two map setters call each other only with null and only for the other kind, so the
    // nested call goes straight to its own release branch and the recursion ends there.
    if (iDistortionMapKind == kDistortionMapPixelMap) SetDistortionMapPixelMap(nullptr);
    if (iDistortionMapKind == kDistortionMapTexture)
    {
        if (pDistortionMap == p) return;
        if (pDistortionMap) pDistortionMap->Release();
        // Pointer and kind change together: kind 0 goes with a null pointer, and any other kind
        // with a counted map. The typed getters cast on the strength of this.
        pDistortionMap = nullptr;
        iDistortionMapKind = 0;
    }
    if (p == nullptr) return;
    pDistortionMap = p;
    iDistortionMapKind = kDistortionMapTexture;
    p->AddRef();
}

void ObjectCameraAttributes::SetDistortionMapPixelMap( GFXPixelMap *p )
{
    // Mirror of the texture setter; after this line the kind is either 0 or pixel map, so the
    // pointer comparison below never mixes two resource types.
    if (iDistortionMapKind == kDistortionMapTexture) SetDistortionMapTexture(nullptr);
    if (iDistortionMapKind == kDistortionMapPixelMap)
    {
        if (pDistortionMap == p) return;
        if (pDistortionMap) pDistortionMap->Release();
        pDistortionMap = nullptr;
        iDistortionMapKind = 0;
    }
    if (p == nullptr) return;
    pDistortionMap = p;
    iDistortionMapKind = kDistortionMapPixelMap;
    p->AddRef();
}

void ObjectCameraAttributes::SetDistortionMesh( GFXMesh *p )
{
    if (p == pDistortionMesh) return;
    if (pDistortionMesh) pDistortionMesh->Release();
    pDistortionMesh = p;
    if (pDistortionMesh) pDistortionMesh->AddRef();
}

// The device deletes the queries (nothing while it is not initialised); then everything is emptied.
void ObjectCameraAttributes::ClearOcclusionData( )
{
    CameraOcclusionData &d = oOcclusionData;
    GFXDevice *pDevice = Kernel::GetInstance()->pGFXDevice;
    // The queries must go before the pool is emptied, as the pool holds the handles needed to
    // delete them. Without a working device the handles are simply forgotten.
    if (pDevice && pDevice->IsInitialized())
        for (GFXHandle h : d.aQueryPool) pDevice->DestroyOcclusionQuery(h);
    // The counts, submissions and candidates refer to objects by raw pointer, so they are emptied
    // together with the flags and the read position; a leftover position would point into a
    // submission that is gone.
    d.oHiddenCounts.RemoveAll(true);
    d.oSubmitted.RemoveAll(true);
    d.aCandidates.RemoveAll(true);
    d.aQueryPool.RemoveAll(true);
    d.bHasOccluders = false;
    d.bResultsPending = false;
    d.iNextResult = 0;
}

// The stored object pointers and query results belong to the scene being left, so none may survive
// into the next one.
void ObjectCameraAttributes::OnObjectSceneChanged( )
{
    ClearOcclusionData();
}

// Aspect factor r (height over width of the viewport) and the viewport's turn in degrees: a quarter
// turn swaps the viewport's sides, so the factor is inverted and the projection turned with it.
void ObjectCameraAttributes::ComputeMatrices( float r, short iAngle )
{
    // With the default fov 0.384 and aspect 1, a factor of 0.5625 gives h = 0.216; at a quarter
    // turn the factor becomes 1.778 and h = 0.683, while v stays at 0.384.
    if (iAngle == 90 || iAngle == -90) r = Math::InvIfNotNull(r);
    const float h = fAspect * fFov * r, v = fFov;
    // A tile other than the full (0,0)-(1,1) range takes precedence over stereo: the eye offset
    // and focal plane offset are then not used.
    const bool bFullView = Math::IsEqualEps(vTileMin.x, 0.0f, 1e-6f) && Math::IsEqualEps(vTileMin.y, 0.0f, 1e-6f) &&
                           Math::IsEqualEps(vTileMax.x, 1.0f, 1e-6f) && Math::IsEqualEps(vTileMax.y, 1.0f, 1e-6f);
    if (!bFullView)
    {
        mProj.CreatePerspTile(h, v, fClipMin, fClipMax, vTileMin.x, vTileMin.y, vTileMax.x, vTileMax.y);
        // The skybox projection differs only in its far distance, doubled in all three branches
        // (1000 becomes 2000), which leaves room for geometry beyond the camera's own far clip.
        mSkyboxProj.CreatePerspTile(h, v, fClipMin, 2.0f * fClipMax, vTileMin.x, vTileMin.y, vTileMax.x, vTileMax.y);
    }
    else if (std::fabs(fEyeOffset) < 1e-6f)
    {
        mProj.CreatePersp(h, v, fClipMin, fClipMax, false);
        mSkyboxProj.CreatePersp(h, v, fClipMin, 2.0f * fClipMax, false);
    }
    else
    {
        // The eye offset is scaled by the near distance: an offset of 0.5 with a near clip of 0.1
        // passes 0.05.
        mProj.CreatePerspStereo(h, v, fClipMin, fClipMax, fEyeOffset * fClipMin, fFocalPlaneOffset);
        mSkyboxProj.CreatePerspStereo(h, v, fClipMin, 2.0f * fClipMax, fEyeOffset * fClipMin, fFocalPlaneOffset);
    }
    // Only these three values turn the image; any other angle, -180 and 270 included, leaves the
    // projections unturned.
    if (iAngle == 90 || iAngle == -90 || iAngle == 180)
    {
        const float fRadians = iAngle == 90 ? 1.5707964f : (iAngle == -90 ? -1.5707964f : 3.1415927f);
        Quaternion q;
        q.SetAngles(0.0f, 0.0f, fRadians);
        Matrix44 mRotation;
        mRotation.CreateRotation(q);
        // The rotation stands on the left, as the projection does in mProj * mView, so it acts
        // after the projection and turns the resulting image rather than the scene.
        mProj = mRotation * mProj;
        mSkyboxProj = mRotation * mSkyboxProj;
    }
    // The view-projection matrices and the frustum are built from mProj and would otherwise keep
    // the previous projection.
    OnObjectUpdate();
}

// Runs on owner updates and at the end of ComputeMatrices. It reuses mProj as it stands but reads
// fFov afresh, so after a fov change alone the coefficients move on while the projection does not.
void ObjectCameraAttributes::OnObjectUpdate( )
{
    const Object *pOwner = GetObject();
    // Without an owner the camera sits at the origin, unrotated and with unit scale.
    Quaternion q(0.0f, 0.0f, 0.0f, 1.0f);
    Vector3 p(0.0f), s(1.0f);
    if (pOwner)
    {
        const Transform &t = pOwner->GetTransform();
        q = t.GetRotation(Transform::kGlobalSpace);
        p = t.GetTranslation(Transform::kGlobalSpace);
        s = t.GetScale();
    }
    Quaternion qView = q;
    // Negating w of a unit quaternion gives the inverse rotation, the same as negating x, y and z.
    qView.w = -qView.w;
    mView.CreateTransfo(-q.TransformVector(p), qView);
    mView.Scale(s);
    mViewInv = mView;
    mViewInv.Invert();
    mViewProj = mProj * mView;
    mViewProjInv = mViewProj;
    mViewProjInv.Invert();
    // As fFov is half the opening, this is the height seen at distance 1: for 22 degrees 2 * 0.404
    // = 0.808, and its inverse is 1.238.
    fCoef2dTo3d = 2.0f * std::tan(fFov);
    fCoef3dTo2d = Math::InvIfNotNull(fCoef2dTo3d);
    oFrustum.Setup(mView, mProj);
    // Margins 0 to 3 go to planes 1, 0, 3 and 2, so each pair is swapped. They are added after
    // Setup has derived the planes, and margins that are zero or negative are ignored.
    static const uint8_t aPlaneOfMargin[4] = { 1, 0, 3, 2 };
    for (int i = 0; i < 4; ++i)
        if (afFrustumMargins[i] > 1e-6f) oFrustum.GetPlane(aPlaneOfMargin[i]).distance += afFrustumMargins[i];
}

// A source that is null, has no camera or is this camera counts as success and changes nothing.
// Aspect, tile, stereo offsets, frustum margins, the distortion map and mesh themselves and the
// mesh settings stay as they are here, as do the matrices.
bool ObjectCameraAttributes::Copy( const Object *pSource )
{
    const ObjectCameraAttributes *p = pSource ? pSource->GetCameraAttributes() : nullptr;
    if (p == nullptr || p == this) return true;
    fFov                    = p->fFov;
    fClipMin                = p->fClipMin;
    fClipMax                = p->fClipMax;
    // Goes through the setter so that this camera takes its own reference; copying the pointer
    // alone would leave two owners for one count.
    SetRenderMap(p->pRenderMap);
    fVelocityBlurAmount     = p->fVelocityBlurAmount;
    fMotionBlurAmount       = p->fMotionBlurAmount;
    fDepthBlurAmount        = p->fDepthBlurAmount;
    fDepthBlurFocusMin      = p->fDepthBlurFocusMin;
    fDepthBlurFocusMax      = p->fDepthBlurFocusMax;
    fDistortionAmount       = p->fDistortionAmount;
    fDistortionAmplitude    = p->fDistortionAmplitude;
    fDistortionFrequency    = p->fDistortionFrequency;
    fDistortionTiling       = p->fDistortionTiling;
    fDistortionMapAmount    = p->fDistortionMapAmount;
    fDistortionMapAmplitude = p->fDistortionMapAmplitude;
    fDistortionMapOffsetX   = p->fDistortionMapOffsetX;
    fDistortionMapOffsetY   = p->fDistortionMapOffsetY;
    fDistortionMapScaleX    = p->fDistortionMapScaleX;
    fDistortionMapScaleY    = p->fDistortionMapScaleY;
    iDistortionMapWrapU     = p->iDistortionMapWrapU;
    iDistortionMapWrapV     = p->iDistortionMapWrapV;
    return true;
}

// Only the render map is reported; the distortion map and mesh are not listed.
bool ObjectCameraAttributes::SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool ) const
{
    return AddResourceRef(pRenderMap, Resource::kTypeRenderMap, eType, aOut, bOnlyModified);
}

GFXTexture *ObjectCameraAttributes::GetDistortionMapTexture( ) const
{
    return HasDistortionMapTexture() ? static_cast<GFXTexture *>(pDistortionMap) : nullptr;
}

GFXPixelMap *ObjectCameraAttributes::GetDistortionMapPixelMap( ) const
{
    return HasDistortionMapPixelMap() ? static_cast<GFXPixelMap *>(pDistortionMap) : nullptr;
}

void ObjectCameraAttributes::InterpolateFov( float a, float b, float t )
{
    // From 0.4 to 0.8 at t = 0.25 this gives 0.5. With t clamped, the result never leaves the
    // range between a and b.
    fFov = a + (b - a) * Math::Clamp(t, 0.0f, 1.0f);
}

// The limits in this group hold for calls to the setters only: Load and Copy write the fields
// directly.
void ObjectCameraAttributes::SetVelocityBlurAmount( float f )     { fVelocityBlurAmount = Math::Clamp(f, 0.0f, 1.0f); }
void ObjectCameraAttributes::SetMotionBlurAmount( float f )       { fMotionBlurAmount = Math::Clamp(f, 0.0f, 1.0f); }
void ObjectCameraAttributes::SetDepthBlurAmount( float f )        { fDepthBlurAmount = Math::Clamp(f, 0.0f, 1.0f); }
void ObjectCameraAttributes::SetDistortionAmount( float f )       { fDistortionAmount = Math::Clamp(f, 0.0f, 1.0f); }
void ObjectCameraAttributes::SetDistortionAmplitude( float f )    { fDistortionAmplitude = Math::Clamp(f, 0.0f, 1.0f); }
void ObjectCameraAttributes::SetDistortionMapAmount( float f )    { fDistortionMapAmount = Math::Clamp(f, 0.0f, 1.0f); }
void ObjectCameraAttributes::SetDistortionMapAmplitude( float f ) { fDistortionMapAmplitude = Math::Clamp(f, 0.0f, 1.0f); }
void ObjectCameraAttributes::SetDistortionMapOffsetX( float f )   { fDistortionMapOffsetX = Math::Clamp(f, -64.0f, 64.0f); }
void ObjectCameraAttributes::SetDistortionMapOffsetY( float f )   { fDistortionMapOffsetY = Math::Clamp(f, -64.0f, 64.0f); }
void ObjectCameraAttributes::SetDistortionMapScaleX( float f )    { fDistortionMapScaleX = Math::Clamp(f, 0.0f, 64.0f); }
void ObjectCameraAttributes::SetDistortionMapScaleY( float f )    { fDistortionMapScaleY = Math::Clamp(f, 0.0f, 64.0f); }

void ObjectCameraAttributes::ProjectPoint( Vector3 &vOut, const Vector3 &vPoint ) const
{
    // Uses the product cached by the last OnObjectUpdate, so an owner moved since then is not yet
    // taken into account.
    vOut = mViewProj.TransformVector44(vPoint);
}

void ObjectCameraAttributes::UnProjectPoint( Vector3 &vOut, const Vector3 &vPoint ) const
{
    vOut = mViewProjInv.TransformVector44(vPoint);
}

float ObjectCameraAttributes::ComputeDepthBufferValue( float z ) const
{
    const float n = fClipMin, f = fClipMax;
    // With clips 0.1 and 1000 this is about 1.0001 - 0.10001 / z: 0 at 0.1, already 0.5 at 0.2,
    // and 1 at 1000. The two clip distances must differ, or the divisions have a zero divisor.
    return (f * n / (n - f)) * Math::InvIfNotNull(z) + f / (f - n);
}

float ObjectCameraAttributes::ComputeLinearDepthValue( float d ) const
{
    const float n = fClipMin, f = fClipMax;
    // Solves the mapping above for z: with clips 0.1 and 1000, a depth of 0.5 gives 100 / 500.05,
    // about 0.2.
    return f * n * Math::InvIfNotNull(f - (f - n) * d);
}

// Straight-line distance from the eye, not depth along the view axis, so turning the camera does
// not change the screen sizes computed from it.
float ObjectCameraAttributes::DistanceFromOwner( const Vector3 &p ) const
{
    const Object *pOwner = GetObject();
    const Vector3 vEye = pOwner ? pOwner->GetTransform().GetTranslation(Transform::kGlobalSpace) : Vector3(0.0f, 0.0f, 0.0f);
    return vEye.DistTo(p);
}

float ObjectCameraAttributes::ComputeScreenSize( const Sphere &oSphere ) const
{
    // Diameter over the height visible at that distance: radius 1 at distance 10 with a 22 degree
    // fov gives 2 * 1.238 / 10, about 0.25 of the view height.
    const float s = 2.0f * oSphere.GetRadius() * fCoef3dTo2d * Math::InvIfNotNull(DistanceFromOwner(oSphere.GetCenter()));
    return Math::Clamp(s, 0.0f, 1.0f);
}

float ObjectCameraAttributes::ComputeScreenSize( const Box &oBox ) const
{
    // The diagonal stands in for the diameter, so the result does not depend on how the box is
    // turned towards the camera.
    const float s = oBox.GetDiagonalLength() * fCoef3dTo2d * Math::InvIfNotNull(DistanceFromOwner(oBox.GetCenter()));
    return Math::Clamp(s, 0.0f, 1.0f);
}

float ObjectCameraAttributes::ComputeScreenSize( const Object *pObject ) const
{
    return pObject ? ComputeScreenSize(pObject->GetBoundingBox()) : 0.0f;
}

// Fields by record version: fov and clip distances from 19, the render map name from 27, blur and
// distortion settings from 36, the velocity blur from 39. Values are taken as stored (only the focus
// maximum is limited to 9999); a section too short for its fields changes nothing.
bool ObjectCameraAttributes::Load( File &oFile, uint8_t v )
{
    if (!oFile.TryBeginReadSection()) return false;
    // Every failure after the section has been opened leaves through here, so that the section is
    // closed again.
    const auto Fail = [&oFile]( )
    {
        Log::Warning(3, "Corrupted camera attributes section");
        oFile.EndReadSection();
        return false;
    };
    // Values are read into locals that start from the current fields: an older record keeps the
    // present value of what it lacks, and a failure half way leaves the camera untouched.
    float aClip[3] = { fFov, fClipMin, fClipMax };
    float aBlur[8] = { fMotionBlurAmount, fDepthBlurAmount, fDepthBlurFocusMin, fDepthBlurFocusMax,
                       fDistortionAmount, fDistortionAmplitude, fDistortionFrequency, fDistortionTiling };
    float fVelocity = fVelocityBlurAmount;
    String sMapName;
    if (v > 18)
    {
        if (oFile.GetReadBytesLeft() < 12) return Fail();
        for (float &f : aClip) oFile >> f;
    }
    if (v > 26 && !oFile.GetBoundedString(sMapName)) return Fail();
    if (v > 35)
    {
        if (oFile.GetReadBytesLeft() < 32) return Fail();
        for (float &f : aBlur) oFile >> f;
    }
    if (v > 38)
    {
        if (oFile.GetReadBytesLeft() < 4) return Fail();
        oFile >> fVelocity;
    }
    fFov = aClip[0]; fClipMin = aClip[1]; fClipMax = aClip[2];
    fMotionBlurAmount = aBlur[0]; fDepthBlurAmount = aBlur[1]; fDepthBlurFocusMin = aBlur[2];
    // A stored 20000 becomes 9999, the same value as the field's default.
    fDepthBlurFocusMax = aBlur[3] > 9999.0f ? 9999.0f : aBlur[3];
    fDistortionAmount = aBlur[4]; fDistortionAmplitude = aBlur[5]; fDistortionFrequency = aBlur[6]; fDistortionTiling = aBlur[7];
    fVelocityBlurAmount = fVelocity;
    if (!sMapName.IsEmpty())
    {
        Kernel *pKernel = Kernel::GetInstance();
        Resource *p = pKernel->pResourceFactory ? pKernel->pResourceFactory->GetResource(Resource::kTypeRenderMap, pKernel->GetPackName() + sMapName) : nullptr;
        // A map that cannot be found is only a warning: the load goes on, and the render map held
        // before stays, as it does for an empty name.
        if (p == nullptr) Log::WarningF(3, "Could not load render map : '%s'", sMapName.GetSafeBuffer());
        else
        {
            SetRenderMap(static_cast<GFXRenderMap *>(p));
            // GetResource's reference is given back only after SetRenderMap has taken the camera's
            // own, so the count does not reach zero in between.
            p->Release();
        }
    }
    return oFile.EndReadSection();
}

bool ObjectCameraAttributes::Save( File &oFile ) const
{
    if (!oFile.BeginWriteSection()) return false;
    // The order must match Load's, with no gaps, as the fields carry no tags. All of them are
    // written, which corresponds to record version 39 or later.
    oFile << fFov << fClipMin << fClipMax;
    // Without a render map an empty name keeps the field's place in the section; Load then looks
    // nothing up.
    oFile << (pRenderMap ? pRenderMap->GetNameForSave() : String());
    oFile << fMotionBlurAmount << fDepthBlurAmount << fDepthBlurFocusMin << fDepthBlurFocusMax;
    oFile << fDistortionAmount << fDistortionAmplitude << fDistortionFrequency << fDistortionTiling;
    oFile << fVelocityBlurAmount;
    return oFile.EndWriteSection();
}

bool ObjectCameraAttributes::ComputeBoundingBox( Box &oBox ) const
{
    // A single point at the origin, whatever the owner's position.
    oBox = Box(Vector3(0.0f), Vector3(0.0f));
    return true;
}

}} // namespace Corvane::EngineCore
