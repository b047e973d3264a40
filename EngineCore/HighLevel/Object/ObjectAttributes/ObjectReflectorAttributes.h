/*
 * Keeps parallel settings for two passes, reflection and refraction, with a getter and a setter
 * for each value. The simple values are stored with no range check and no recalculation, since the
 * plane and the box are worked out from the owner on demand. The two map slots are counted, and
 * their setters hand over to Replace. Load and Save carry only part of the settings, while Copy
 * carries them all.
 */
#pragma once
// The attributes of an object that is a reflector: a mirror or water plane (the owner's local XY
// plane) drawn through a reflection and a refraction render map, with the clip distances, clear
// and fog settings of both passes.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/Plane.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

namespace Corvane { namespace EngineCore {

// A name is enough here, as the inline setters only pass the pointer on to Replace, whose body
// needs the full class to count references.
class GFXRenderMap;

// Each non-null slot owns one reference. The same map may stand in both slots and is then counted
// twice, so either slot can be emptied without harm to the other.
class ObjectReflectorAttributes : public ObjectAttributes
{
public:
    // There is one bit for each pass and kind of fog, all independent: 0x5 turns on height and
    // distance fog for the reflection alone. The bits are saved as they are, so their values are
    // part of the file format.
    static constexpr uint32_t kFlagReflectionUseHeightFog   = 0x1;
    static constexpr uint32_t kFlagRefractionUseHeightFog   = 0x2;
    static constexpr uint32_t kFlagReflectionUseDistanceFog = 0x4;
    static constexpr uint32_t kFlagRefractionUseDistanceFog = 0x8;

                ObjectReflectorAttributes( );
               ~ObjectReflectorAttributes( ) override;             // releases both maps

    // Flags
    uint32_t    GetFlags        ( ) const                           { return iFlags; }
    bool        GetReflectionUseHeightFog  ( ) const                { return (iFlags & kFlagReflectionUseHeightFog) != 0; }
    // Only its own bit changes: with flags 0x5, passing false leaves 0x4.
    void        SetReflectionUseHeightFog  ( bool b )               { SetFlag(kFlagReflectionUseHeightFog, b); }
    bool        GetRefractionUseHeightFog  ( ) const                { return (iFlags & kFlagRefractionUseHeightFog) != 0; }
    void        SetRefractionUseHeightFog  ( bool b )               { SetFlag(kFlagRefractionUseHeightFog, b); }
    bool        GetReflectionUseDistanceFog( ) const                { return (iFlags & kFlagReflectionUseDistanceFog) != 0; }
    // Does not touch the height fog bit, so both kinds can be on in the same pass.
    void        SetReflectionUseDistanceFog( bool b )               { SetFlag(kFlagReflectionUseDistanceFog, b); }
    bool        GetRefractionUseDistanceFog( ) const                { return (iFlags & kFlagRefractionUseDistanceFog) != 0; }
    void        SetRefractionUseDistanceFog( bool b )               { SetFlag(kFlagRefractionUseDistanceFog, b); }

    // Render maps (counted; setting the map already held changes nothing)
    GFXRenderMap *GetReflectionRenderMap( ) const                   { return pReflectionRenderMap; }
    // The new map gains a reference and the old one loses the slot's; null empties the slot.
    void        SetReflectionRenderMap( GFXRenderMap *p )           { Replace(pReflectionRenderMap, p); }
    GFXRenderMap *GetRefractionRenderMap( ) const                   { return pRefractionRenderMap; }
    void        SetRefractionRenderMap( GFXRenderMap *p )           { Replace(pRefractionRenderMap, p); }

    // Values (stored unchanged)
    float       GetReflectionClipMax( ) const                       { return fReflectionClipMax; }
    // The value is not compared with the refraction distance; the two passes may differ.
    void        SetReflectionClipMax( float f )                     { fReflectionClipMax = f; }
    float       GetRefractionClipMax( ) const                       { return fRefractionClipMax; }
    // Load sets this to the reflection distance when the record is older than version 32.
    void        SetRefractionClipMax( float f )                     { fRefractionClipMax = f; }
    float       GetReflectionPlaneDistanceMax( ) const              { return fReflectionPlaneDistanceMax; }
    // Neither plane distance is part of the file section, so Load leaves both unchanged; Copy
    // takes them over.
    void        SetReflectionPlaneDistanceMax( float f )            { fReflectionPlaneDistanceMax = f; }
    float       GetRefractionPlaneDistanceMax( ) const              { return fRefractionPlaneDistanceMax; }
    void        SetRefractionPlaneDistanceMax( float f )            { fRefractionPlaneDistanceMax = f; }
    GFXColor    GetReflectionClearColor( ) const                    { return oReflectionClearColor; }
    void        SetReflectionClearColor( GFXColor c )               { oReflectionClearColor = c; }
    GFXColor    GetRefractionClearColor( ) const                    { return oRefractionClearColor; }
    void        SetRefractionClearColor( GFXColor c )               { oRefractionClearColor = c; }
    GFXColor    GetReflectionFogColor( ) const                      { return oReflectionFogColor; }
    // Saved whether or not a fog flag is on, so turning fog off does not lose the colour.
    void        SetReflectionFogColor( GFXColor c )                 { oReflectionFogColor = c; }
    GFXColor    GetRefractionFogColor( ) const                      { return oRefractionFogColor; }
    void        SetRefractionFogColor( GFXColor c )                 { oRefractionFogColor = c; }
    float       GetReflectionFogDensity( ) const                    { return fReflectionFogDensity; }
    // A record before version 32 leaves both densities as they are.
    void        SetReflectionFogDensity( float f )                  { fReflectionFogDensity = f; }
    float       GetRefractionFogDensity( ) const                    { return fRefractionFogDensity; }
    void        SetRefractionFogDensity( float f )                  { fRefractionFogDensity = f; }
    float       GetReflectionHeightFogLevel( ) const                { return fReflectionHeightFogLevel; }
    // A record before version 34 leaves both height fog levels as they are.
    void        SetReflectionHeightFogLevel( float f )              { fReflectionHeightFogLevel = f; }
    float       GetRefractionHeightFogLevel( ) const                { return fRefractionHeightFogLevel; }
    void        SetRefractionHeightFogLevel( float f )              { fRefractionHeightFogLevel = f; }
    float       GetReflectionHeightFogDensityFactor( ) const        { return fReflectionHeightFogDensityFactor; }
    // This factor and its refraction twin stand outside the file section; they change only through
    // their setters or Copy.
    void        SetReflectionHeightFogDensityFactor( float f )      { fReflectionHeightFogDensityFactor = f; }
    float       GetRefractionHeightFogDensityFactor( ) const        { return fRefractionHeightFogDensityFactor; }
    void        SetRefractionHeightFogDensityFactor( float f )      { fRefractionHeightFogDensityFactor = f; }
    float       GetReflectionDistanceFogStart( ) const              { return fReflectionDistanceFogStart; }
    // The two start distances are not saved either, so after a load they still hold their earlier
    // values.
    void        SetReflectionDistanceFogStart( float f )            { fReflectionDistanceFogStart = f; }
    float       GetRefractionDistanceFogStart( ) const              { return fRefractionDistanceFogStart; }
    void        SetRefractionDistanceFogStart( float f )            { fRefractionDistanceFogStart = f; }

    // Geometry
    Plane       GetPlane        ( ) const;                          // the owner's local XY plane, facing -Z

    // Virtual operations
    bool        Load            ( File &oFile, uint8_t iRecordVersion ) override;   // false only when the section cannot be read
    // Gives the result of closing the section, or false at once when the section cannot be opened.
    bool        Save            ( File &oFile ) const override;
    bool        Copy            ( const Object *pSource ) override;
    // True only when a new entry was added; a map already in the list does not count.
    bool        SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool bSkipModels ) const override;
    bool        ComputeBoundingBox( Box &oBox ) const override;    // the scaled quad through the owner

private:
    // Works on the bits of i and leaves the rest: clearing 0x4 keeps 0x1, 0x2 and 0x8 as they
    // were.
    void        SetFlag         ( uint32_t i, bool b )              { iFlags = b ? (iFlags | i) : (iFlags & ~i); }
    // The slot is a reference to the member pointer, so one function serves both maps and writes
    // the member itself.
    static void Replace         ( GFXRenderMap *&pSlot, GFXRenderMap *p );
    // Fills the slot with a reference that the look-up already counted, so a caller must not add
    // another.
    static void LoadMap         ( GFXRenderMap *&pSlot, const String &sName );

    uint32_t    iFlags                          = 0;
    GFXRenderMap *pReflectionRenderMap          = nullptr;
    GFXRenderMap *pRefractionRenderMap          = nullptr;
    // These defaults apply until a setter or Copy changes them; Load replaces only the two clip
    // distances of the four.
    float       fReflectionClipMax              = 1000.0f;
    float       fRefractionClipMax              = 1000.0f;
    float       fReflectionPlaneDistanceMax     = 1000.0f;
    float       fRefractionPlaneDistanceMax     = 1000.0f;
    // The colours have no initialiser here: the constructor fills them from a list, so a further
    // colour has to be added there.
    GFXColor    oReflectionClearColor;
    GFXColor    oRefractionClearColor;
    GFXColor    oReflectionFogColor;
    GFXColor    oRefractionFogColor;
    float       fReflectionFogDensity           = 0.0f;
    float       fRefractionFogDensity           = 0.0f;
    // Read only from version 34 on, together with the flags.
    float       fReflectionHeightFogLevel       = 0.0f;
    float       fRefractionHeightFogLevel       = 0.0f;
    // A factor of 1 is the neutral value for a multiplier.
    float       fReflectionHeightFogDensityFactor = 1.0f;
    float       fRefractionHeightFogDensityFactor = 1.0f;
    float       fReflectionDistanceFogStart     = 0.0f;
    float       fRefractionDistanceFogStart     = 0.0f;
};

}} // namespace Corvane::EngineCore
