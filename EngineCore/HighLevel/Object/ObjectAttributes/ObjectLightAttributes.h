/*
 * Holds a light's settings as plain values that the accessors read and change without touching the
 * owner object. The yes/no settings share one 32-bit word through Has and SetFlag; some bits are
 * stored negated, and two of them form a three-way choice of scope. GetRange and
 * ComputeBoundingBox depend on the owner's transform, so their results can change when it moves or
 * is scaled. Save may alter the flag word although it is const.
 */
#pragma once
// The attributes of an object that is a light source: a point or directional light placed by its
// object, with its colour, flags and optional complex attenuation. Its range grows with the mean
// scale of the owner and of each of its ancestors.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/BitField.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

namespace Corvane { namespace EngineCore {

class ObjectLightAttributes : public ObjectAttributes
{
public:
    // Stored in records as a u16, so the values must not be renumbered. Load accepts any value;
    // for one outside this list IsPoint and IsDirectional are both false.
    enum Type : uint16_t { kTypeNone = 0, kTypePoint = 1, kTypeDirectional = 2 };

    // Save writes the whole word, so giving a bit another position would change the meaning of
    // existing records.
    static constexpr uint32_t kFlagDynamic              = 0x1;
    static constexpr uint32_t kFlagProjectDynamicShadows = 0x2;
    static constexpr uint32_t kFlagActive               = 0x4;
    static constexpr uint32_t kFlagAffectParentOnly     = 0x8;
    static constexpr uint32_t kFlagAffectGroupOnly      = 0x10;
    static constexpr uint32_t kFlagComplexAttenuation   = 0x20;
    // This bit and the next are negated: clear means affected, so a flag word of 0 affects both
    // objects and terrain.
    static constexpr uint32_t kFlagNotAffectObjects     = 0x40;
    static constexpr uint32_t kFlagNotAffectTerrain     = 0x80;
    static constexpr uint32_t kFlagAttenuationOnly      = 0x100;
    static constexpr uint32_t kFlagStrongerAttenuation  = 0x200;
    static constexpr uint32_t kFlagForcePerVertex       = 0x400;

                // A new light is white, of no type and with all flags clear, so it is inactive
                // until SetActive(true) and has no bounding box until its type is point.
                ObjectLightAttributes( );

    // Kind, colour and mask
    uint16_t    GetType         ( ) const                           { return iLightType; }
    void        SetType         ( uint16_t i )                      { iLightType = i; OnTypeChanged(); }
    bool        IsPoint         ( ) const                           { return iLightType == kTypePoint; }
    bool        IsDirectional   ( ) const                           { return iLightType == kTypeDirectional; }
    // Hands out the member itself, so callers change the mask in place.
    BitField16 &GetClipMask     ( )                                 { return oClipMask; }
    const BitField16 &GetClipMask( ) const                          { return oClipMask; }
    GFXColor    GetColor        ( ) const                           { return oColor; }
    void        SetColor        ( GFXColor c )                      { oColor = c; }
    float       GetRange        ( ) const;                          // base range x the mean scales up the parent chain
    uint32_t    GetFlags        ( ) const                           { return iFlags; }

    // Flags
    bool        IsDynamic       ( ) const                           { return Has(kFlagDynamic); }
    // Changes this bit alone; a bit that does not fit a dynamic or a static light is cleared when
    // the light is saved.
    void        SetDynamic      ( bool b )                          { SetFlag(kFlagDynamic, b); }
    bool        DoProjectDynamicShadows( ) const                    { return Has(kFlagProjectDynamicShadows); }
    void        ProjectDynamicShadows( bool b )                     { SetFlag(kFlagProjectDynamicShadows, b); }
    bool        IsActive        ( ) const                           { return Has(kFlagActive); }
    void        SetActive       ( bool b )                          { SetFlag(kFlagActive, b); }
    bool        DoAffectParentOnly( ) const                         { return Has(kFlagAffectParentOnly); }
    // Sets one scope bit and clears the other, so that the two are not set together: 0x10 becomes
    // 0x08.
    void        AffectParentOnly( )                                 { iFlags = (iFlags | kFlagAffectParentOnly) & ~kFlagAffectGroupOnly; }
    bool        DoAffectGroupOnly( ) const                          { return Has(kFlagAffectGroupOnly); }
    void        AffectGroupOnly ( )                                 { iFlags = (iFlags | kFlagAffectGroupOnly) & ~kFlagAffectParentOnly; }
    // Has is true when either bit is set, so this holds only while both are clear.
    bool        DoAffectAllObjects( ) const                         { return !Has(kFlagAffectParentOnly | kFlagAffectGroupOnly); }
    void        AffectAllObjects( )                                 { iFlags &= ~(kFlagAffectParentOnly | kFlagAffectGroupOnly); }
    bool        UseComplexAttenuation( ) const                      { return Has(kFlagComplexAttenuation); }
    void        SetUseComplexAttenuation( bool b )                  { SetFlag(kFlagComplexAttenuation, b); }
    bool        DoAffectObjects ( ) const                           { return !Has(kFlagNotAffectObjects); }
    // The argument is inverted on its way to the bit: AffectObjects(false) sets 0x40.
    void        AffectObjects   ( bool b )                          { SetFlag(kFlagNotAffectObjects, !b); }
    bool        DoAffectTerrain ( ) const                           { return !Has(kFlagNotAffectTerrain); }
    void        AffectTerrain   ( bool b )                          { SetFlag(kFlagNotAffectTerrain, !b); }
    bool        DoUseAttenuationOnly( ) const                       { return Has(kFlagAttenuationOnly); }
    void        SetOnlyUseAttenuation( bool b )                     { SetFlag(kFlagAttenuationOnly, b); }
    bool        UseStrongerAttenuation( ) const                     { return Has(kFlagStrongerAttenuation); }
    void        SetUseStrongerAttenuation( bool b )                 { SetFlag(kFlagStrongerAttenuation, b); }
    bool        GetForcePerVertex( ) const                          { return Has(kFlagForcePerVertex); }
    void        SetForcePerVertex( bool b )                         { SetFlag(kFlagForcePerVertex, b); }

    // Complex attenuation
    float       GetComplexLinearAttenuation( ) const                { return fComplexLinearAttenuation; }
    // Negative input is stored as 0: -0.5 gives 0, while 0.3 stays.
    void        SetComplexLinearAttenuation( float f )              { fComplexLinearAttenuation = f < 0.0f ? 0.0f : f; }
    float       GetComplexSquareAttenuation( ) const                { return fComplexSquareAttenuation; }
    void        SetComplexSquareAttenuation( float f )              { fComplexSquareAttenuation = f < 0.0f ? 0.0f : f; }
    float       GetComplexAttenuationCutoff( ) const                { return fComplexAttenuationCutoff; }
    // The lower limit equals the default, so 0 is raised to 0.01.
    void        SetComplexAttenuationCutoff( float f )              { fComplexAttenuationCutoff = f < 0.01f ? 0.01f : f; }

    // Virtual operations
    bool        Load            ( File &oFile, uint8_t iRecordVersion ) override;   // false only when the section cannot be read
    bool        Save            ( File &oFile ) const override;     // normalises the flags first
    bool        Copy            ( const Object *pSource ) override;
    bool        ComputeBoundingBox( Box &oBox ) const override;    // point lights only

private:
    void        OnTypeChanged   ( )                                 { }
    // One matching bit of i is enough, not all of them: with flags 0x10, Has(0x18) is true.
    bool        Has             ( uint32_t i ) const                { return (iFlags & i) != 0; }
    // The other bits stay: 0x5 with bit 0x4 cleared gives 0x1.
    void        SetFlag         ( uint32_t i, bool b )              { iFlags = b ? (iFlags | i) : (iFlags & ~i); }

    uint16_t    iLightType      = kTypeNone;
    BitField16  oClipMask       = BitField16(1);
    float       fBaseRange      = 1.0f;                             // never stored, never changed
    mutable uint32_t iFlags     = 0;                                // saving normalises it in place
    GFXColor    oColor;
    float       fComplexLinearAttenuation = 1.0f;
    float       fComplexSquareAttenuation = 0.3f;
    float       fComplexAttenuationCutoff = 0.01f;
};

}} // namespace Corvane::EngineCore
