/*
 * Turns a projector's settings into a projection matrix, and that matrix and the owner's transform
 * into a frustum in global space. The projection setters store a value and go through
 * ProjectionChanged, which rebuilds both and marks the owner's volumes stale; OnObjectUpdate
 * redoes only the frustum. ComputeBoundingBox reads the stored frustum, so that must be current
 * first. One counted map is held beside a type byte, which decides how the map is cast, saved and
 * released. Neither matrix nor frustum is rebuilt while there is no owner.
 */
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"

namespace Corvane { namespace EngineCore {

// The identity gives the matrix a defined value until an owner exists, as UpdateProjectionMatrix
// does nothing before that. The colour starts as mid grey, 0x7F or 127 of 255 in red, green and
// blue, with full alpha.
ObjectProjectorAttributes::ObjectProjectorAttributes( )
{
    oColor.SetR8G8B8A8(0x7F7F7FFFu);
    mProj.SetIdentity();
}

ObjectProjectorAttributes::~ObjectProjectorAttributes( )
{
    // Only a map under types 1 to 5 carries a reference to give back; the null test covers a type
    // whose map Load did not find.
    if (iMapType >= kMapTexture && iMapType <= kMapPixelMap && pMap) pMap->Release();
    pMap = nullptr;
    iMapType = kMapNone;
}

// These casts check nothing: the caller must look at GetMapType first, since a texture fetched
// through GetMapAsMovie would be treated as a MOVMovie. No reference is added for the caller.
GFXTexture     *ObjectProjectorAttributes::GetMapAsTexture    ( ) const { return static_cast<GFXTexture *>(pMap); }
GFXTextureClip *ObjectProjectorAttributes::GetMapAsTextureClip( ) const { return static_cast<GFXTextureClip *>(pMap); }
GFXRenderMap   *ObjectProjectorAttributes::GetMapAsRenderMap  ( ) const { return static_cast<GFXRenderMap *>(pMap); }
MOVMovie       *ObjectProjectorAttributes::GetMapAsMovie      ( ) const { return static_cast<MOVMovie *>(pMap); }
GFXPixelMap    *ObjectProjectorAttributes::GetMapAsPixelMap   ( ) const { return static_cast<GFXPixelMap *>(pMap); }

Resource::Type ObjectProjectorAttributes::ResourceTypeOfMap( uint8_t iType )
{
    switch (iType)
    {
        case kMapTexture:       return Resource::kTypeTexture;
        case kMapTextureClip:   return Resource::kTypeTextureClip;
        case kMapRenderMap:     return Resource::kTypeRenderMap;
        case kMapMovie:         return Resource::kTypeMovie;
        case kMapPixelMap:      return Resource::kTypePixelMap;
        // Zero and values above 5, which a file can hold, come out as kTypeNone, so Load looks up
        // no map for them and Save writes no name.
        default:                return Resource::kTypeNone;
    }
}

void ObjectProjectorAttributes::SetMapAsUnknown( )
{
    if (iMapType >= kMapTexture && iMapType <= kMapPixelMap && pMap) pMap->Release();
    pMap = nullptr;
    iMapType = kMapNone;
}

// Takes a reference of its own, so the caller still has to release the one it holds. A null p just
// empties the slot.
void ObjectProjectorAttributes::SetMap( Resource *p, uint8_t iType )
{
    // Without this test, setting the held map again could drop its last reference before AddRef is
    // reached.
    if (p == pMap) return;
    SetMapAsUnknown();
    if (p == nullptr) return;
    pMap = p;
    iMapType = iType;
    p->AddRef();
}

void ObjectProjectorAttributes::SetMapAsTexture    ( GFXTexture *p )     { SetMap(p, kMapTexture); }
void ObjectProjectorAttributes::SetMapAsTextureClip( GFXTextureClip *p ) { SetMap(p, kMapTextureClip); }
void ObjectProjectorAttributes::SetMapAsRenderMap  ( GFXRenderMap *p )   { SetMap(p, kMapRenderMap); }
void ObjectProjectorAttributes::SetMapAsMovie      ( MOVMovie *p )       { SetMap(p, kMapMovie); }
void ObjectProjectorAttributes::SetMapAsPixelMap   ( GFXPixelMap *p )    { SetMap(p, kMapPixelMap); }

void ObjectProjectorAttributes::ProjectionChanged( )
{
    UpdateProjectionMatrix();
    if (Object *pOwner = GetObject()) pOwner->InvalidateBoundingVolumes(false);
}

void ObjectProjectorAttributes::SetOrthographic( bool b )   { SetFlag(kFlagOrthographic, b); ProjectionChanged(); }
// Zero, negative and NaN inputs all fail the comparison and give 0.001.
void ObjectProjectorAttributes::SetClipMin( float f )       { fClipMin = f > 0.001f ? f : 0.001f; ProjectionChanged(); }
void ObjectProjectorAttributes::SetClipMax( float f )       { fClipMax = f; ProjectionChanged(); }
void ObjectProjectorAttributes::SetAspect( float f )        { fAspect = f; ProjectionChanged(); }
void ObjectProjectorAttributes::SetPerspFov( float f )      { fPerspFov = Math::Clamp(f, 0.001f, 6.2831855f); ProjectionChanged(); }
void ObjectProjectorAttributes::SetOrthoSize( float f )     { fOrthoSize = f; ProjectionChanged(); }

void ObjectProjectorAttributes::UpdateProjectionMatrix( )
{
    if (GetObject() == nullptr) return;
    // In perspective the aspect multiplies the angle itself, not its tangent: 0.5 at aspect 1.5
    // gives 0.75 across.
    if (IsOrthographic())
    {
        // Size 2 and aspect 1.5 give h = 1 and w = 1.5, so the view runs from (-1.5, -1) to (1.5,
        // 1).
        const float h = fOrthoSize * 0.5f, w = h * fAspect;
        mProj.CreateOrtho(Vector2(-w, -h), Vector2(w, h), fClipMin, fClipMax, false);
    }
    else mProj.CreatePersp(fAspect * fPerspFov, fPerspFov, fClipMin, fClipMax, false);
    UpdateFrustum();
}

// The frustum in global space, through the owner's inverse global matrix (brought up to date).
void ObjectProjectorAttributes::UpdateFrustum( )
{
    Object *pOwner = GetObject();
    if (pOwner == nullptr) return;
    Transform &t = pOwner->GetTransform();
    // A stale transform would leave the frustum where the owner used to be, so it is updated
    // before its inverse matrix is read.
    if (t.NeedsUpdate()) t.Update();
    oFrustum.Setup(t.GetGlobalMatrixInv(), mProj);
}

void ObjectProjectorAttributes::OnObjectChanged( )
{
    // The frustum is covered too, as UpdateProjectionMatrix ends with UpdateFrustum.
    UpdateProjectionMatrix();
}

void ObjectProjectorAttributes::OnObjectUpdate( )
{
    UpdateFrustum();
}

// The eight corners, each where three planes meet: far or near, bottom or top, left or right.
bool ObjectProjectorAttributes::ComputeBoundingBox( Box &oBox ) const
{
    // Each row takes one plane from each of the pairs 5 and 4, 2 and 3, 1 and 0, which gives 2 x 2
    // x 2 = 8 corners.
    static const uint8_t aCorners[8][3] = { { 5, 2, 1 }, { 5, 2, 0 }, { 5, 3, 0 }, { 5, 3, 1 }, { 4, 2, 1 }, { 4, 2, 0 }, { 4, 3, 0 }, { 4, 3, 1 } };
    for (int i = 0; i < 8; ++i)
    {
        Vector3 p(0.0f);
        oFrustum.GetPlane(aCorners[i][0]).ComputeIntersectionPoint(oFrustum.GetPlane(aCorners[i][1]), oFrustum.GetPlane(aCorners[i][2]), p);
        // The first corner replaces whatever the caller's box held; extending it instead would
        // keep that old content inside.
        if (i == 0) oBox = Box(p, p);
        else oBox.Extend(p);
    }
    return true;
}

bool ObjectProjectorAttributes::Copy( const Object *pSource )
{
    const ObjectProjectorAttributes *p = pSource ? pSource->GetProjectorAttributes() : nullptr;
    // A source without projector attributes, or this object itself, changes nothing and still
    // counts as success.
    if (p == nullptr || p == this) return true;
    fClipMin    = p->fClipMin;
    fClipMax    = p->fClipMax;
    fAspect     = p->fAspect;
    fPerspFov   = p->fPerspFov;
    fOrthoSize  = p->fOrthoSize;
    oColor      = p->oColor;
    iBlendMode  = p->iBlendMode;
    iFlags      = p->iFlags;
    // Matrix and frustum are taken as they stand; the next UpdateFrustum fits the frustum to this
    // owner's own transform.
    mProj       = p->mProj;
    oFrustum    = p->oFrustum;
    oClipMask   = p->oClipMask;
    // SetMap adds a reference for this object, so the two projectors can release the shared map
    // independently.
    if (p->iMapType >= kMapTexture && p->iMapType <= kMapPixelMap && p->pMap) SetMap(p->pMap, p->iMapType);
    else SetMapAsUnknown();
    return true;
}

bool ObjectProjectorAttributes::SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool ) const
{
    const Resource::Type eOwn = ResourceTypeOfMap(iMapType);
    if (pMap == nullptr || eOwn == Resource::kTypeNone) return false;
    bool bAdded = AddResourceRef(pMap, eOwn, eType, aOut, bOnlyModified);
    // The map is also asked for the resources it refers to itself; |= makes this call even when
    // the map was already added.
    bAdded |= pMap->SearchReferencedResources(eType, aOut, bOnlyModified, false);
    return bAdded;
}

// Records before version 38 hold no projector section. The map is looked up by its type with the
// pack name in front; the look-up's reference is the projector's. A short section changes nothing.
bool ObjectProjectorAttributes::Load( File &oFile, uint8_t v )
{
    if (v < 38) return true;
    if (!oFile.TryBeginReadSection()) return false;
    SetMapAsUnknown();
    const auto Fail = [this, &oFile]( )
    {
        // The matrix is rebuilt from the fields as they stand, and the opened section is closed
        // before false is returned.
        UpdateProjectionMatrix();
        oFile.EndReadSection();
        return false;
    };
    // The fixed part is 30 bytes: flags 4, five floats 20, colour 4, blend mode 1 and map type 1.
    if (oFile.GetReadBytesLeft() < 30) return Fail();
    unsigned int iNewFlags = 0;
    float aValues[5];
    GFXColor c;
    uint8_t iNewBlend = 0, iNewMapType = 0;
    oFile >> iNewFlags;
    for (float &f : aValues) oFile >> f;
    oFile >> c >> iNewBlend >> iNewMapType;
    String sName;
    if (!oFile.GetBoundedString(sName)) return Fail();
    // Records up to version 46 have no mask, so the current one is the fallback.
    unsigned short iMask = oClipMask.GetBits();
    if (v > 46)
    {
        if (oFile.GetReadBytesLeft() < 2) return Fail();
        oFile >> iMask;
    }
    // Nothing more is read after this point, so the locals can now replace the fields.
    iFlags = iNewFlags;
    fClipMin = aValues[0]; fClipMax = aValues[1]; fAspect = aValues[2]; fPerspFov = aValues[3]; fOrthoSize = aValues[4];
    oColor = c;
    iBlendMode = iNewBlend;
    iMapType = iNewMapType;
    oClipMask.SetBits(iMask);
    const Resource::Type eMapType = ResourceTypeOfMap(iMapType);
    if (!sName.IsEmpty() && eMapType != Resource::kTypeNone)
    {
        Kernel *pKernel = Kernel::GetInstance();
        // No AddRef here: the pointer keeps the look-up's reference, and SetMapAsUnknown above has
        // already emptied the slot. If nothing is found, the type stays set beside a null map.
        pMap = pKernel->pResourceFactory ? pKernel->pResourceFactory->GetResource(eMapType, pKernel->GetPackName() + sName) : nullptr;
    }
    UpdateProjectionMatrix();
    return oFile.EndReadSection();
}

// Writes the fields in the order Load reads them, the clip mask included, so the record needs a
// version above 46 for Load to read it whole.
bool ObjectProjectorAttributes::Save( File &oFile ) const
{
    if (!oFile.BeginWriteSection()) return false;
    oFile << (unsigned int)iFlags << fClipMin << fClipMax << fAspect << fPerspFov << fOrthoSize;
    oFile << oColor << (unsigned char)iBlendMode << (unsigned char)iMapType;
    // Without a usable map the name is empty, and Load then looks nothing up.
    oFile << ((pMap && ResourceTypeOfMap(iMapType) != Resource::kTypeNone) ? pMap->GetNameForSave() : String());
    oFile << (unsigned short)oClipMask.GetBits();
    return oFile.EndWriteSection();
}

}} // namespace Corvane::EngineCore
