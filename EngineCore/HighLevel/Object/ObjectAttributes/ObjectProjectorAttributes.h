/*
 * Declares the projector's settings, the one map it holds and the state derived from them. Setters
 * that shape the projection are defined out of line, because they must also rebuild the matrix and
 * frustum; colour, blend mode and the affect flags are only stored. The map is a single Resource
 * pointer with a type byte beside it, shared by the typed setters and getters. The matrix and
 * frustum have meaning only once an owner exists and they have been rebuilt for it.
 */
#pragma once
// The attributes of an object that projects a map like a light: a texture, texture clip, render
// map, movie or pixel map, through a perspective or orthographic projection. Keeps its projection
// and its frustum in global space up to date with the owner; its box is the frustum's.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/BitField.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

namespace Corvane { namespace EngineCore {

// Names are enough here, as the header handles these types only through pointers; the casts to and
// from Resource need the full classes and so stand in the source file.
class GFXPixelMap;
class GFXRenderMap;
class GFXTexture;
class GFXTextureClip;
class MOVMovie;

// A non-null pMap goes with a map type of 1 to 5 and holds one reference. The destructor,
// SetMapAsUnknown and Copy test that range before they act on the map.
class ObjectProjectorAttributes : public ObjectAttributes
{
public:
    // The bits are saved as they are, so changing a value changes the meaning of existing records.
    // With all of them clear the projection is perspective and both objects and terrain are
    // affected.
    static constexpr uint32_t kFlagOrthographic         = 0x1;
    static constexpr uint32_t kFlagAffectParentOnly     = 0x2;
    static constexpr uint32_t kFlagAffectGroupOnly      = 0x4;
    static constexpr uint32_t kFlagNotAffectObjects     = 0x8;
    static constexpr uint32_t kFlagNotAffectTerrain     = 0x10;
    // Saved as one byte. The values must stay contiguous, since the range kMapTexture to
    // kMapPixelMap is tested as a whole; a new type needs that range and ResourceTypeOfMap
    // extended.
    enum MapType : uint8_t { kMapNone = 0, kMapTexture = 1, kMapTextureClip = 2, kMapRenderMap = 3, kMapMovie = 4, kMapPixelMap = 5 };

                ObjectProjectorAttributes( );
               ~ObjectProjectorAttributes( ) override;             // releases a map of type 1 to 5

    // Flags
    uint32_t    GetFlags        ( ) const                           { return iFlags; }
    bool        IsOrthographic  ( ) const                           { return Has(kFlagOrthographic); }
    bool        DoAffectParentOnly( ) const                         { return Has(kFlagAffectParentOnly); }
    // Setting one restriction clears the other, so flags 0x5 become 0x3 here.
    void        AffectParentOnly( )                                 { iFlags = (iFlags | kFlagAffectParentOnly) & ~kFlagAffectGroupOnly; }
    bool        DoAffectGroupOnly( ) const                          { return Has(kFlagAffectGroupOnly); }
    void        AffectGroupOnly ( )                                 { iFlags = (iFlags | kFlagAffectGroupOnly) & ~kFlagAffectParentOnly; }
    // True only with both restriction bits clear, as Has already answers true for either of them.
    bool        DoAffectAllObjects( ) const                         { return !Has(kFlagAffectParentOnly | kFlagAffectGroupOnly); }
    void        AffectAllObjects( )                                 { iFlags &= ~(kFlagAffectParentOnly | kFlagAffectGroupOnly); }
    bool        DoAffectObjects ( ) const                           { return !Has(kFlagNotAffectObjects); }
    // The stored bit is the negative, so false sets 0x8 and true clears it.
    void        AffectObjects   ( bool b )                          { SetFlag(kFlagNotAffectObjects, !b); }
    bool        DoAffectTerrain ( ) const                           { return !Has(kFlagNotAffectTerrain); }
    void        AffectTerrain   ( bool b )                          { SetFlag(kFlagNotAffectTerrain, !b); }

    // Projection and look: each projection setter rebuilds the projection and marks the owner's
    // bounding volumes stale
    void        SetOrthographic ( bool b );
    void        SetClipMin      ( float f );                        // not below 0.001
    void        SetClipMax      ( float f );
    void        SetAspect       ( float f );
    void        SetPerspFov     ( float f );                        // [0.001, 2 pi]
    void        SetOrthoSize    ( float f );
    // Colour and blend mode do not enter the projection, so nothing is rebuilt for them.
    void        SetColor        ( GFXColor c )                      { oColor = c; }
    void        SetBlendMode    ( uint8_t i )                       { iBlendMode = i; }
    // Hands out the stored mask itself, so a caller's change takes effect without a setter.
    BitField16 &GetClipMask     ( )                                 { return oClipMask; }
    const BitField16 &GetClipMask( ) const                          { return oClipMask; }
    uint8_t     GetBlendMode    ( ) const                           { return iBlendMode; }
    // Tells which typed getter applies. The map can still be null beside a type other than
    // kMapNone, as when Load does not find the resource.
    uint8_t     GetMapType      ( ) const                           { return iMapType; }
    float       GetClipMin      ( ) const                           { return fClipMin; }
    float       GetClipMax      ( ) const                           { return fClipMax; }
    float       GetAspect       ( ) const                           { return fAspect; }
    float       GetPerspFov     ( ) const                           { return fPerspFov; }      // half the vertical opening, radians
    float       GetOrthoSize    ( ) const                           { return fOrthoSize; }     // full height
    GFXColor    GetColor        ( ) const                           { return oColor; }
    const Matrix44 &GetProjMatrix( ) const                          { return mProj; }
    // In global space as of the last UpdateFrustum; this getter does not refresh it.
    const Frustum &GetFrustum   ( ) const                           { return oFrustum; }

    // The one map, as the map type says
    GFXTexture     *GetMapAsTexture    ( ) const;
    GFXTextureClip *GetMapAsTextureClip( ) const;
    GFXRenderMap   *GetMapAsRenderMap  ( ) const;
    MOVMovie       *GetMapAsMovie      ( ) const;
    GFXPixelMap    *GetMapAsPixelMap   ( ) const;
    // Usable with every map type, as no cast is involved; the reference stays with the projector.
    Resource       *GetMapAsUnknown    ( ) const                    { return pMap; }
    void        SetMapAsUnknown     ( );                            // no map
    void        SetMapAsTexture     ( GFXTexture *p );              // counted; the same map changes nothing
    void        SetMapAsTextureClip ( GFXTextureClip *p );
    void        SetMapAsRenderMap   ( GFXRenderMap *p );
    void        SetMapAsMovie       ( MOVMovie *p );
    void        SetMapAsPixelMap    ( GFXPixelMap *p );

    // Virtual operations
    bool        Load            ( File &oFile, uint8_t iRecordVersion ) override;   // no section before version 38
    bool        Save            ( File &oFile ) const override;
    bool        Copy            ( const Object *pSource ) override;
    bool        SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool bSkipModels ) const override;
    void        OnObjectChanged ( ) override;                       // projection and frustum
    void        OnObjectUpdate  ( ) override;                       // frustum
    bool        ComputeBoundingBox( Box &oBox ) const override;    // around the frustum's corners; true

private:
    friend struct ObjectAttributesTestAccess;
    // The object behind p must really be of the class that iType stands for, as the typed getters
    // cast without a check.
    void        SetMap          ( Resource *p, uint8_t iType );
    // Needed after a change to any value that enters the matrix; otherwise the matrix, the frustum
    // and the owner's volumes keep the old shape.
    void        ProjectionChanged( );
    void        UpdateProjectionMatrix( );
    void        UpdateFrustum   ( );
    static Resource::Type ResourceTypeOfMap( uint8_t iType );      // kTypeNone outside 1 to 5
    // True when at least one bit of i is set, not only when all are: Has(0x6) holds for flags 0x2.
    bool        Has             ( uint32_t i ) const                { return (iFlags & i) != 0; }
    void        SetFlag         ( uint32_t i, bool b )              { iFlags = b ? (iFlags | i) : (iFlags & ~i); }

    uint32_t    iFlags          = 0;
    BitField16  oClipMask       = BitField16(1);
    uint8_t     iBlendMode      = 0;
    // A plain byte, as Load stores what the file holds, even a value outside MapType.
    uint8_t     iMapType        = kMapNone;
    float       fClipMin        = 0.1f;
    float       fClipMax        = 50.0f;
    float       fAspect         = 1.0f;
    // This is pi / 6 radians, or 30 degrees.
    float       fPerspFov       = 0.5235988f;
    // With aspect 1 this reaches from -1 to 1 both ways.
    float       fOrthoSize      = 2.0f;
    GFXColor    oColor;
    Resource   *pMap            = nullptr;                          // counted for map types 1 to 5
    // The matrix and the frustum are derived and not saved, so Load asks for a rebuild once the
    // values are in place.
    Matrix44    mProj;
    Frustum     oFrustum;
};

}} // namespace Corvane::EngineCore
