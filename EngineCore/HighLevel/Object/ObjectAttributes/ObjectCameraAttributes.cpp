#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

namespace Corvane { namespace EngineCore {

ObjectCameraAttributes::ObjectCameraAttributes( )
{
    mProj.SetIdentity();
    mView.SetIdentity();
    mViewInv.SetIdentity();
    mViewProj.SetIdentity();
    mViewProjInv.SetIdentity();
    mSkyboxProj.SetIdentity();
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
    fFov = a + (b - a) * Math::Clamp(t, 0.0f, 1.0f);
}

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
    vOut = mViewProj.TransformVector44(vPoint);
}

void ObjectCameraAttributes::UnProjectPoint( Vector3 &vOut, const Vector3 &vPoint ) const
{
    vOut = mViewProjInv.TransformVector44(vPoint);
}

float ObjectCameraAttributes::ComputeDepthBufferValue( float z ) const
{
    const float n = fClipMin, f = fClipMax;
    return (f * n / (n - f)) * Math::InvIfNotNull(z) + f / (f - n);
}

float ObjectCameraAttributes::ComputeLinearDepthValue( float d ) const
{
    const float n = fClipMin, f = fClipMax;
    return f * n * Math::InvIfNotNull(f - (f - n) * d);
}

float ObjectCameraAttributes::DistanceFromOwner( const Vector3 &p ) const
{
    const Object *pOwner = GetObject();
    const Vector3 vEye = pOwner ? pOwner->GetTransform().GetTranslation(Transform::kGlobalSpace) : Vector3(0.0f, 0.0f, 0.0f);
    return vEye.DistTo(p);
}

float ObjectCameraAttributes::ComputeScreenSize( const Sphere &oSphere ) const
{
    const float s = 2.0f * oSphere.GetRadius() * fCoef3dTo2d * Math::InvIfNotNull(DistanceFromOwner(oSphere.GetCenter()));
    return Math::Clamp(s, 0.0f, 1.0f);
}

float ObjectCameraAttributes::ComputeScreenSize( const Box &oBox ) const
{
    const float s = oBox.GetDiagonalLength() * fCoef3dTo2d * Math::InvIfNotNull(DistanceFromOwner(oBox.GetCenter()));
    return Math::Clamp(s, 0.0f, 1.0f);
}

float ObjectCameraAttributes::ComputeScreenSize( const Object *pObject ) const
{
    return pObject ? ComputeScreenSize(pObject->GetBoundingBox()) : 0.0f;
}

bool ObjectCameraAttributes::Load( File &oFile, uint8_t )
{
    return SkipSection(oFile);
}

bool ObjectCameraAttributes::Save( File &oFile ) const
{
    return SaveEmptySection(oFile);
}

bool ObjectCameraAttributes::ComputeBoundingBox( Box & ) const
{
    return false;
}

}} // namespace Corvane::EngineCore
