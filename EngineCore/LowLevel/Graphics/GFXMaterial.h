/*
 * Keeps a material's state in two 32-bit flag words, a row of bytes, five colours and a few
 * floats, with one untyped source pointer per map slot. A slot's pointer does not say what it
 * points to; the kind bits in the flag words do, so pointer and bits have to change together. The
 * inline setters write a field or bit at once, while map sources and modifiers go through
 * out-of-line methods because they involve ownership. Readers test a Has query first and then
 * fetch the source with the matching cast getter. Create and Release bound the object's life.
 */
#pragma once
// Material resource: how one mesh subset looks. Colours, lighting and shadow switches, blending and
// depth state, up to four texture maps (effect maps 0 and 1, normal and specular maps) and the
// texture-coordinate modifiers of the first two. The kind of each map's source lives in the two
// flag words, so that every query the draw code makes per subset is a bit test. Main thread only.

#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/Wave.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

// Forward declarations are enough because these types appear here only as pointers and references.
// The getters that cast a source to its kind are therefore declared without bodies: the downcast
// needs the full class definitions.
class File;
class GFXPixelMap;
class GFXRenderMap;
class GFXTexture;
class GFXTextureClip;
class MOVMovie;

// The constructor and destructor are protected, so outside code gets an instance from Create and
// gives it up with Release.
class GFXMaterial : public Resource
{
public:
    static constexpr uint8_t kFileVersion = 22;

    // Kind of a map slot's source (0: none, for mesh-instance overrides only)
    enum TextureMapType : uint8_t
    {
        // The framebuffer kind differs from the others: it is switched by a bool instead of a
        // resource, and of the four slots only effect map 0 has a flag bit for it.
        kTextureMapTypeNone = 0, kTextureMapTypeTexture = 1, kTextureMapTypeTextureClip = 2, kTextureMapTypeRenderMap = 3,
        kTextureMapTypeMovie = 4, kTextureMapTypePixelMap = 5, kTextureMapTypeFramebuffer = 6,
    };
    // The material stores this and the filtering mode as plain bytes, and their setters do no
    // range check, so callers must pass one of the listed values.
    enum TextureAddressingMode : uint8_t { kTextureAddressingModeRepeat = 0, kTextureAddressingModeClamp = 1 };
    enum TextureFilteringMode : uint8_t
    {
        // Modes 3 and 4 repeat 0 and 1 without mipmaps. Trilinear has no such twin, as it blends
        // between mipmap levels.
        kTextureFilteringModeNearest = 0, kTextureFilteringModeBilinear = 1, kTextureFilteringModeTrilinear = 2,
        kTextureFilteringModeNearestNoMipmaps = 3, kTextureFilteringModeBilinearNoMipmaps = 4,
    };
    // Numbering starts at 1 and the choice is stored as a single flag bit, so there is no stored
    // state for "no type".
    enum PreLightingType : uint8_t { kPreLightingTypeVertexColors = 1, kPreLightingTypeLightmap = 2 };

    // Generated texture coordinates and animated offsets and scales of effect maps 0 and 1
    struct TextureMappingModifier
    {
        // 0, the default, means no generated coordinates; the modifier can still animate offsets
        // and scales.
        uint8_t     iMappingType    = 0;                // 1-8 generated coordinates; 6-8 in local space
        // Bits combine: 9 (1 + 8) animates the U offset and the V scale and leaves the other two
        // alone.
        uint8_t     iAnimationBits  = 0;                // 1 U offset, 2 V offset, 4 U scale, 8 V scale
        // The scales are declared before the translations, while the animation bits put the
        // offsets first, so a bit's position cannot serve as an index into these waves.
        Wave        oScaleU, oScaleV, oTranslationU, oTranslationV, oFifth;     // the fifth is kept, not evaluated
    };

    // First flag word
    static constexpr uint32_t kFlagEffectMap0Texture        = 0x00000001;
    // The four plain-texture bits follow the slot order: 1 shifted left by the slot number gives
    // 1, 2, 4 and 8. This does not hold for the other kinds, whose bits are scattered over both
    // words.
    static constexpr uint32_t kFlagEffectMap1Texture        = 0x00000002;
    static constexpr uint32_t kFlagNormalMapTexture         = 0x00000004;
    static constexpr uint32_t kFlagSpecularMapTexture       = 0x00000008;
    static constexpr uint32_t kFlagSharpDynLighting         = 0x00000010;
    static constexpr uint32_t kFlagDepthWrite               = 0x00000020;
    static constexpr uint32_t kFlagAdditiveBlending         = 0x00000040;
    static constexpr uint32_t kFlagDoubleSided              = 0x00000080;
    // The two modifier bits mirror aModifiers[0] and [1]. HasEffectMap0Modifier reads the bit
    // while GetEffectMap0Modifier returns the pointer, so the two must be kept in step.
    static constexpr uint32_t kFlagEffectMap0Modifier       = 0x00000100;
    static constexpr uint32_t kFlagEffectMap1Modifier       = 0x00000200;
    static constexpr uint32_t kFlagFog                      = 0x00000400;
    static constexpr uint32_t kFlagPreLightingReceiver      = 0x00000800;
    static constexpr uint32_t kFlagDynLightingReceiver      = 0x00001000;
    static constexpr uint32_t kFlagDynLightingShadowCaster  = 0x00002000;
    static constexpr uint32_t kFlagDynLightingShadowReceiver= 0x00004000;
    static constexpr uint32_t kFlagPreLightingShadowCaster  = 0x00008000;
    // One bit for a two-way choice: set means lightmap, clear means vertex colours.
    static constexpr uint32_t kFlagPreLightingLightmap      = 0x00010000;
    // The clip bits cannot be found by shifting with the slot number: 0x20000 and 0x40000 serve
    // the effect maps, then 0x80000 belongs to per-pixel lighting, and the normal and specular
    // maps continue at 0x100000.
    static constexpr uint32_t kFlagEffectMap0TextureClip    = 0x00020000;
    static constexpr uint32_t kFlagEffectMap1TextureClip    = 0x00040000;
    static constexpr uint32_t kFlagPerPixelDynLighting      = 0x00080000;
    static constexpr uint32_t kFlagNormalMapTextureClip     = 0x00100000;
    static constexpr uint32_t kFlagSpecularMapTextureClip   = 0x00200000;
    static constexpr uint32_t kFlagOutline                  = 0x00400000;
    static constexpr uint32_t kFlagNormalMapUseEffectMap0UVs= 0x00800000;
    static constexpr uint32_t kFlagSpecularMapUseEffectMap0UVs = 0x01000000;
    static constexpr uint32_t kFlagEffectMap0RenderMap      = 0x02000000;
    static constexpr uint32_t kFlagEffectMap1RenderMap      = 0x04000000;
    // Movie bits are split between the words: effect map 0 has its bit here, effect map 1 has
    // kFlag2EffectMap1Movie in the second. Testing one with the wrong word reads an unrelated
    // switch.
    static constexpr uint32_t kFlagEffectMap0Movie          = 0x08000000;
    // A two-bit number in bits 28 and 29, not a switch: mode 2 is stored as 0x20000000. Masking
    // alone only tells zero from non-zero; shift right by 28 to get the mode.
    static constexpr uint32_t kFlagEffectMap0AlphaMode      = 0x30000000;
    static constexpr uint32_t kFlagFresnelOpacity           = 0x40000000;
    // Goes with kFlagFresnelOpacity: the setters do not leave this bit set without the other. It
    // is also the last free place in the first word, where all 32 bits are now taken, so a further
    // switch has to go into the second.
    static constexpr uint32_t kFlagFresnelInvOpacity        = 0x80000000;
    // Second flag word
    static constexpr uint32_t kFlag2ZShellForTransparency   = 0x001;
    // The second-word kind bits are not grouped by slot: effect map 0 owns 0x002 and 0x010, effect
    // map 1 owns 0x004 and 0x008. The kEffectMap masks below gather them.
    static constexpr uint32_t kFlag2EffectMap0PixelMap      = 0x002;
    static constexpr uint32_t kFlag2EffectMap1Movie         = 0x004;
    static constexpr uint32_t kFlag2EffectMap1PixelMap      = 0x008;
    static constexpr uint32_t kFlag2EffectMap0Framebuffer   = 0x010;
    static constexpr uint32_t kFlag2VertexAlphaOpacity      = 0x020;
    static constexpr uint32_t kFlag2NotAdditive             = 0x040;   // cleared by additive blending, kept otherwise
    static constexpr uint32_t kFlag2AlphaTest               = 0x080;
    static constexpr uint32_t kFlag2DepthTest               = 0x100;

    // Lifetime
    static bool         Create                      ( GFXMaterial **ppOut );    // false, logged, when out of memory
    void                Release                     ( ) override;

    // Resource operations
    bool                SearchReferencedResources   ( Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified, bool bNested ) const override;
    // Covers the material alone; memory taken by the textures, movies or other sources in its
    // slots is not added here.
    uint32_t            ComputeDeviceMemoryUsed     ( ) const override          { return 0; }
    // A constant, so the figure stays the same whether or not the material has modifiers or
    // sources.
    uint32_t            ComputeSystemMemoryUsed     ( ) const override          { return 28; }
    bool                Load                        ( ) override;
    bool                Reload                      ( ) override;               // slots and modifiers emptied first
    bool                Save                        ( ) override;               // version 22

    // Flag words
    uint32_t            GetFlags                    ( ) const                   { return iFlags1; }
    // The two words reuse the same bit values for different switches, so a kFlag2 constant may
    // only be tested against this one: 0x020 is depth write in the first word and vertex alpha
    // opacity here.
    uint32_t            GetFlags2                   ( ) const                   { return iFlags2; }

    // Plain values; bytes stand for 0.0 to 1.0 (depth bias: whole steps 0 to 10)
    uint8_t             GetPriority                 ( ) const                   { return iPriority; }
    void                SetPriority                 ( uint8_t i )               { iPriority = i; }
    const GFXColor     &GetEmissive                 ( ) const                   { return oEmissive; }
    const GFXColor     &GetAmbient                  ( ) const                   { return oAmbient; }
    const GFXColor     &GetDiffuse                  ( ) const                   { return oDiffuse; }
    const GFXColor     &GetSpecular                 ( ) const                   { return oSpecular; }
    const GFXColor     &GetFresnel                  ( ) const                   { return oFresnel; }
    void                SetEmissive                 ( const GFXColor &c )       { oEmissive = c; }
    void                SetAmbient                  ( const GFXColor &c )       { oAmbient = c; }
    void                SetDiffuse                  ( const GFXColor &c )       { oDiffuse = c; }
    void                SetSpecular                 ( const GFXColor &c )       { oSpecular = c; }
    void                SetFresnel                  ( const GFXColor &c )       { oFresnel = c; }
    float               GetShininess                ( ) const                   { return GFXColor::ByteToFloat(iShininess); }
    float               GetOpacity                  ( ) const                   { return GFXColor::ByteToFloat(iOpacity); }
    float               GetAlphaRef                 ( ) const                   { return GFXColor::ByteToFloat(iAlphaRef); }
    // Not scaled like the three getters above: a stored 10 comes back as 10.0, not as a fraction.
    float               GetDepthBias                ( ) const                   { return float(iDepthBias); }
    // UnitToByte truncates, so 0.5 becomes 127 (from 127.5), one step below the default of 128.
    // Values outside 0 to 1 are clamped, not wrapped.
    void                SetShininess                ( float f )                 { iShininess = UnitToByte(f); }
    void                SetOpacity                  ( float f )                 { iOpacity = UnitToByte(f); }
    void                SetAlphaRef                 ( float f )                 { iAlphaRef = UnitToByte(f); }
    // Needs its own conversion because its range is 0 to 10: UnitToByte would turn every bias from
    // 1 upwards into 255.
    void                SetDepthBias                ( float f );
    // The byte getters return what is stored. Use them for exact tests, since writing a value back
    // through the float setters goes through a truncation.
    uint8_t             GetShininessByte            ( ) const                   { return iShininess; }
    uint8_t             GetOpacityByte              ( ) const                   { return iOpacity; }
    uint8_t             GetAlphaRefByte             ( ) const                   { return iAlphaRef; }
    uint8_t             GetSurfaceID                ( ) const                   { return iSurfaceID; }
    void                SetSurfaceID                ( uint8_t i )               { iSurfaceID = i; }
    float               GetPreLightingEmissionFactor( ) const                   { return fPreLightingEmissionFactor; }
    // Held as a full float and not clamped, unlike opacity or shininess, so factors above 1 are
    // kept.
    void                SetPreLightingEmissionFactor( float f )                 { fPreLightingEmissionFactor = f; }
    uint8_t             GetTextureAddressingMode    ( ) const                   { return iAddressingMode; }
    uint8_t             GetTextureFilteringMode     ( ) const                   { return iFilteringMode; }
    // Some predicates below depend on this value as well as on the flags: type 3 brings in vertex
    // alpha and type 10 requires tangent space.
    uint8_t             GetTextureEffectType        ( ) const                   { return iEffectType; }
    void                SetTextureAddressingMode    ( uint8_t i )               { iAddressingMode = i; }
    void                SetTextureFilteringMode     ( uint8_t i )               { iFilteringMode = i; }
    void                SetTextureEffectType        ( uint8_t i )               { iEffectType = i; }
    // The index wraps to stay inside the four-element array: 5 reads parameter 1. An index that is
    // too large is therefore not reported, it lands on another parameter.
    float               GetTextureEffectParameter   ( uint8_t i ) const         { return aEffectParameters[i & 3]; }
    void                SetTextureEffectParameter   ( uint8_t i, float f )      { aEffectParameters[i & 3] = f; }
    // Yields 1 or 2, matching PreLightingType; a material that receives no prelighting still
    // answers with one of them.
    uint8_t             GetPreLightingType          ( ) const                   { return (iFlags1 & kFlagPreLightingLightmap) ? 2 : 1; }
    // Only 2 selects the lightmap. Any other value, 0 included, clears the bit and reads back as
    // 1.
    void                SetPreLightingType          ( uint8_t i )               { Set1(kFlagPreLightingLightmap, i == 2); }
    uint8_t             GetEffectMap0AlphaMode      ( ) const                   { return uint8_t((iFlags1 & kFlagEffectMap0AlphaMode) >> 28); }
    // Both bits are cleared before the new mode goes in; otherwise setting 2 over 1 would leave 3.
    // Only the low two bits of the argument count, so 5 is stored as mode 1.
    void                SetEffectMap0AlphaMode      ( uint8_t i )               { iFlags1 = (iFlags1 & ~kFlagEffectMap0AlphaMode) | ((uint32_t(i) & 3u) << 28); }

    // Switches, one bit each
    bool                UseSharpDynLighting         ( ) const                   { return iFlags1 & kFlagSharpDynLighting; }
    bool                UseDepthWrite               ( ) const                   { return iFlags1 & kFlagDepthWrite; }
    bool                UseAdditiveBlending         ( ) const                   { return iFlags1 & kFlagAdditiveBlending; }
    bool                IsDoubleSided               ( ) const                   { return iFlags1 & kFlagDoubleSided; }
    bool                UseFog                      ( ) const                   { return iFlags1 & kFlagFog; }
    bool                IsPreLightingReceiver       ( ) const                   { return iFlags1 & kFlagPreLightingReceiver; }
    bool                IsDynLightingReceiver       ( ) const                   { return iFlags1 & kFlagDynLightingReceiver; }
    bool                IsDynLightingShadowCaster   ( ) const                   { return iFlags1 & kFlagDynLightingShadowCaster; }
    bool                IsDynLightingShadowReceiver ( ) const                   { return iFlags1 & kFlagDynLightingShadowReceiver; }
    bool                IsPreLightingShadowCaster   ( ) const                   { return iFlags1 & kFlagPreLightingShadowCaster; }
    bool                UsePerPixelDynLighting      ( ) const                   { return iFlags1 & kFlagPerPixelDynLighting; }
    bool                UseOutline                  ( ) const                   { return iFlags1 & kFlagOutline; }
    bool                NormalMapUseEffectMap0UVs   ( ) const                   { return iFlags1 & kFlagNormalMapUseEffectMap0UVs; }
    bool                SpecularMapUseEffectMap0UVs ( ) const                   { return iFlags1 & kFlagSpecularMapUseEffectMap0UVs; }
    bool                UseFresnelOpacity           ( ) const                   { return iFlags1 & kFlagFresnelOpacity; }
    // The masked word becomes a bool by a non-zero test, so even the top bit reads as true.
    // Passing the result through a narrower integer first would lose it.
    bool                UseFresnelInvOpacity        ( ) const                   { return iFlags1 & kFlagFresnelInvOpacity; }
    bool                UseZShellForTransparency    ( ) const                   { return iFlags2 & kFlag2ZShellForTransparency; }
    bool                UseVertexAlphaOpacity       ( ) const                   { return iFlags2 & kFlag2VertexAlphaOpacity; }
    bool                UseAlphaTest                ( ) const                   { return iFlags2 & kFlag2AlphaTest; }
    bool                UseDepthTest                ( ) const                   { return iFlags2 & kFlag2DepthTest; }
    void                SetUseSharpDynLighting      ( bool b )                  { Set1(kFlagSharpDynLighting, b); }
    void                SetUseDepthWrite            ( bool b )                  { Set1(kFlagDepthWrite, b); }
    // Not symmetrical: switching on also clears kFlag2NotAdditive, and switching off does not set
    // it again. Turning blending on and then off can therefore leave GetFlags2 different from
    // before, though GetFlags ends with the additive bit clear.
    void                SetUseAdditiveBlending      ( bool b )                  { Set1(kFlagAdditiveBlending, b); if (b) iFlags2 &= ~kFlag2NotAdditive; }
    void                SetDoubleSided              ( bool b )                  { Set1(kFlagDoubleSided, b); }
    void                SetUseFog                   ( bool b )                  { Set1(kFlagFog, b); }
    void                SetPreLightingReceiver      ( bool b )                  { Set1(kFlagPreLightingReceiver, b); }
    void                SetDynLightingReceiver      ( bool b )                  { Set1(kFlagDynLightingReceiver, b); }
    void                SetDynLightingShadowCaster  ( bool b )                  { Set1(kFlagDynLightingShadowCaster, b); }
    void                SetDynLightingShadowReceiver( bool b )                  { Set1(kFlagDynLightingShadowReceiver, b); }
    void                SetPreLightingShadowCaster  ( bool b )                  { Set1(kFlagPreLightingShadowCaster, b); }
    void                SetUsePerPixelDynLighting   ( bool b )                  { Set1(kFlagPerPixelDynLighting, b); }
    void                SetUseOutline               ( bool b )                  { Set1(kFlagOutline, b); }
    void                SetNormalMapUseEffectMap0UVs( bool b )                  { Set1(kFlagNormalMapUseEffectMap0UVs, b); }
    void                SetSpecularMapUseEffectMap0UVs( bool b )                { Set1(kFlagSpecularMapUseEffectMap0UVs, b); }
    // Switching off clears the inverse bit too, so no inverse setting is left without the base
    // one. Switching on sets the base bit alone and keeps the inverse bit as it is.
    void                SetUseFresnelOpacity        ( bool b )                  { Set1(b ? kFlagFresnelOpacity : kFlagFresnelOpacity | kFlagFresnelInvOpacity, b); }
    // The mirror case: switching on sets both bits (0xC0000000), and switching off removes only
    // the inverse one, leaving 0x40000000, that is, ordinary Fresnel opacity. To end with neither,
    // call SetUseFresnelOpacity(false).
    void                SetUseFresnelInvOpacity     ( bool b )                  { Set1(b ? kFlagFresnelOpacity | kFlagFresnelInvOpacity : kFlagFresnelInvOpacity, b); }
    void                SetUseZShellForTransparency ( bool b )                  { Set2(kFlag2ZShellForTransparency, b); }
    void                SetUseVertexAlphaOpacity    ( bool b )                  { Set2(kFlag2VertexAlphaOpacity, b); }
    void                SetUseAlphaTest             ( bool b )                  { Set2(kFlag2AlphaTest, b); }
    void                SetUseDepthTest             ( bool b )                  { Set2(kFlag2DepthTest, b); }

    // Map sources, counted; one kind per slot, a new kind releasing the old source
    bool                SetEffectMap0Texture        ( GFXTexture *p );
    bool                SetEffectMap0TextureClip    ( GFXTextureClip *p );
    bool                SetEffectMap0RenderMap      ( GFXRenderMap *p );
    bool                SetEffectMap0PixelMap       ( GFXPixelMap *p );
    bool                SetEffectMap0Movie          ( MOVMovie *p );
    // Takes a bool because the framebuffer is not a resource that could be passed in and counted.
    // The choice is recorded by a flag bit in the second word.
    bool                SetEffectMap0UseFramebuffer ( bool b );
    bool                SetEffectMap1Texture        ( GFXTexture *p );
    bool                SetEffectMap1TextureClip    ( GFXTextureClip *p );
    bool                SetEffectMap1RenderMap      ( GFXRenderMap *p );
    bool                SetEffectMap1PixelMap       ( GFXPixelMap *p );
    bool                SetEffectMap1Movie          ( MOVMovie *p );
    // The normal and specular slots accept a texture or a texture clip; the flag words hold no
    // bits for other kinds in these slots.
    bool                SetNormalMapTexture         ( GFXTexture *p );
    bool                SetNormalMapTextureClip     ( GFXTextureClip *p );
    bool                SetSpecularMapTexture       ( GFXTexture *p );
    bool                SetSpecularMapTextureClip   ( GFXTextureClip *p );

    // Map queries: any source of the slot, or one kind
    bool                HasEffectMap0Texture        ( ) const                   { return (iFlags1 & kEffectMap0Bits1) || (iFlags2 & kEffectMap0Bits2); }
    // Despite the name, true for any kind of source, a movie or pixel map included. Both words
    // must be tested, since a slot holding only a movie has no bit in the first. Use
    // GetEffectMap1Type to learn the kind.
    bool                HasEffectMap1Texture        ( ) const                   { return (iFlags1 & kEffectMap1Bits1) || (iFlags2 & kEffectMap1Bits2); }
    bool                HasNormalMap                ( ) const                   { return iFlags1 & (kFlagNormalMapTexture | kFlagNormalMapTextureClip); }
    bool                HasSpecularMap              ( ) const                   { return iFlags1 & (kFlagSpecularMapTexture | kFlagSpecularMapTextureClip); }
    bool                HasEffectMap0TextureClip    ( ) const                   { return iFlags1 & kFlagEffectMap0TextureClip; }
    bool                HasEffectMap0RenderMap      ( ) const                   { return iFlags1 & kFlagEffectMap0RenderMap; }
    bool                HasEffectMap0PixelMap       ( ) const                   { return iFlags2 & kFlag2EffectMap0PixelMap; }
    bool                HasEffectMap0Movie          ( ) const                   { return iFlags1 & kFlagEffectMap0Movie; }
    bool                HasEffectMap0Framebuffer    ( ) const                   { return iFlags2 & kFlag2EffectMap0Framebuffer; }
    // Reads the same bit as HasEffectMap0Framebuffer, under the name that pairs with
    // SetEffectMap0UseFramebuffer.
    bool                GetEffectMap0UseFramebuffer ( ) const                   { return iFlags2 & kFlag2EffectMap0Framebuffer; }
    bool                HasEffectMap1TextureClip    ( ) const                   { return iFlags1 & kFlagEffectMap1TextureClip; }
    bool                HasEffectMap1RenderMap      ( ) const                   { return iFlags1 & kFlagEffectMap1RenderMap; }
    bool                HasEffectMap1PixelMap       ( ) const                   { return iFlags2 & kFlag2EffectMap1PixelMap; }
    bool                HasEffectMap1Movie          ( ) const                   { return iFlags2 & kFlag2EffectMap1Movie; }
    bool                HasNormalMapTextureClip     ( ) const                   { return iFlags1 & kFlagNormalMapTextureClip; }
    bool                HasSpecularMapTextureClip   ( ) const                   { return iFlags1 & kFlagSpecularMapTextureClip; }
    // The stored source cast to the kind asked, unchecked
    GFXTextureClip     *GetEffectMap0TextureClip    ( ) const;
    // Call the matching Has query first. If the slot holds a movie, this still returns that
    // pointer, typed as a render map, and using it is undefined behaviour.
    GFXRenderMap       *GetEffectMap0RenderMap      ( ) const;
    GFXPixelMap        *GetEffectMap0PixelMap       ( ) const;
    MOVMovie           *GetEffectMap0Movie          ( ) const;
    GFXTextureClip     *GetEffectMap1TextureClip    ( ) const;
    GFXRenderMap       *GetEffectMap1RenderMap      ( ) const;
    GFXPixelMap        *GetEffectMap1PixelMap       ( ) const;
    MOVMovie           *GetEffectMap1Movie          ( ) const;
    GFXTextureClip     *GetNormalMapTextureClip     ( ) const;
    GFXTextureClip     *GetSpecularMapTextureClip   ( ) const;
    // The source as stored, without a cast, for callers that only need its identity or its
    // Resource interface; an empty slot gives null.
    Resource           *GetEffectMap0Source         ( ) const                   { return aSources[kSlotEffectMap0]; }
    Resource           *GetEffectMap1Source         ( ) const                   { return aSources[kSlotEffectMap1]; }
    Resource           *GetNormalMapSource          ( ) const                   { return aSources[kSlotNormalMap]; }
    Resource           *GetSpecularMapSource        ( ) const                   { return aSources[kSlotSpecularMap]; }
    // Kinds (1 for an empty slot) and the texture each slot shows now
    TextureMapType      GetEffectMap0Type           ( ) const;
    // Since an empty slot also answers 1, the result means "texture" only after
    // HasEffectMap1Texture has returned true.
    TextureMapType      GetEffectMap1Type           ( ) const;
    // Only the clip bit is tested, which is enough because the slot has two possible kinds; a
    // texture and an empty slot give the same answer, so ask HasNormalMap first.
    TextureMapType      GetNormalMapType            ( ) const                   { return HasNormalMapTextureClip() ? kTextureMapTypeTextureClip : kTextureMapTypeTexture; }
    TextureMapType      GetSpecularMapType          ( ) const                   { return HasSpecularMapTextureClip() ? kTextureMapTypeTextureClip : kTextureMapTypeTexture; }
    GFXTexture         *GetEffectMap0Texture        ( float fTime ) const;
    GFXTexture         *GetEffectMap1Texture        ( float fTime ) const;
    GFXTexture         *GetNormalMapTexture         ( ) const;
    GFXTexture         *GetSpecularMapTexture       ( ) const;

    // Modifiers of effect maps 0 and 1
    bool                CreateEffectMap0Modifier    ( )                         { return CreateModifier(0); }
    bool                CreateEffectMap1Modifier    ( )                         { return CreateModifier(1); }
    void                DestroyEffectMap0Modifier   ( )                         { DestroyModifier(0); }
    void                DestroyEffectMap1Modifier   ( )                         { DestroyModifier(1); }
    bool                HasEffectMap0Modifier       ( ) const                   { return iFlags1 & kFlagEffectMap0Modifier; }
    bool                HasEffectMap1Modifier       ( ) const                   { return iFlags1 & kFlagEffectMap1Modifier; }
    // The material keeps ownership: do not delete the pointer, and do not hold it past
    // DestroyEffectMap0Modifier or a Reload, which empties the modifiers.
    TextureMappingModifier *GetEffectMap0Modifier   ( ) const                   { return aModifiers[0]; }
    TextureMappingModifier *GetEffectMap1Modifier   ( ) const                   { return aModifiers[1]; }

    // Derived predicates
    bool                UseColorOrAlphaBlending     ( ) const;
    bool                UseVertexAlphaTextureBlending( ) const                  { return iEffectType == 3; }
    // Either cause is enough: with the opacity switch off, effect type 3 still makes this true.
    // UseVertexAlphaOpacity reports the switch alone.
    bool                UseVertexAlpha              ( ) const                   { return (iFlags2 & kFlag2VertexAlphaOpacity) || iEffectType == 3; }
    bool                UseLocalSpaceTexGen         ( ) const;
    // Effect type 10 needs tangents even with no normal map set. A specular map on its own does
    // not ask for them.
    bool                NeedsTangentSpace           ( ) const                   { return (iFlags1 & (kFlagNormalMapTexture | kFlagNormalMapTextureClip)) || iEffectType == 10; }

    // Same values, the same sources and modifiers by identity, floats within 1e-6
    bool                Compare                     ( const GFXMaterial *p ) const;

    // trunc(clamp(x, 0, 1) x 255); NaN gives 0
    static uint8_t      UnitToByte                  ( float f );

protected:
                        GFXMaterial                 ( );
                       ~GFXMaterial                 ( ) override;
    // Memory needs this access to construct and destroy the object, as both special members are
    // protected.
    friend class Memory;

    // The values index aSources, so kSlotCount must stay last to size it. The effect maps must
    // stay 0 and 1, because the modifier calls use those same numbers for aModifiers.
    enum Slot : uint32_t { kSlotEffectMap0 = 0, kSlotEffectMap1, kSlotNormalMap, kSlotSpecularMap, kSlotCount };
    // All the kind bits of effect map 0 in the first word, 0x0A020001 in total. A new source kind
    // must be added to the mask of its word, or HasEffectMap0Texture would report a filled slot as
    // empty.
    static constexpr uint32_t kEffectMap0Bits1 = kFlagEffectMap0Texture | kFlagEffectMap0TextureClip | kFlagEffectMap0RenderMap | kFlagEffectMap0Movie;
    static constexpr uint32_t kEffectMap0Bits2 = kFlag2EffectMap0PixelMap | kFlag2EffectMap0Framebuffer;
    // Lacks the movie bit found in the effect map 0 mask, because effect map 1 keeps its movie bit
    // in the second word.
    static constexpr uint32_t kEffectMap1Bits1 = kFlagEffectMap1Texture | kFlagEffectMap1TextureClip | kFlagEffectMap1RenderMap;
    // Adds up to 0x00C; there is no framebuffer bit here, as effect map 1 cannot show the
    // framebuffer.
    static constexpr uint32_t kEffectMap1Bits2 = kFlag2EffectMap1Movie | kFlag2EffectMap1PixelMap;

    // The mask may hold several bits, which are then set or cleared together; the Fresnel setters
    // rely on this. Bits outside the mask keep their value.
    void                Set1                        ( uint32_t m, bool b )      { iFlags1 = b ? (iFlags1 | m) : (iFlags1 & ~m); }
    void                Set2                        ( uint32_t m, bool b )      { iFlags2 = b ? (iFlags2 | m) : (iFlags2 & ~m); }
    // Kind and pointer come in together, so the caller must pass an object that really is of that
    // kind: the cast getters later trust the kind without checking.
    bool                SetSource                   ( Slot e, TextureMapType eKind, Resource *p );
    // Unlike the public type getters, which answer 1 for an empty slot, this one can tell an empty
    // slot from a texture.
    TextureMapType      GetSourceKind               ( Slot e ) const;           // kTextureMapTypeNone when empty
    void                EmptySlots                  ( );
    // The index must be 0 or 1: aModifiers has two elements, and the normal and specular maps have
    // no modifiers.
    bool                CreateModifier              ( uint32_t i );
    void                DestroyModifier             ( uint32_t i );
    bool                ReadMapRecord               ( File &oFile, Slot e, TextureMapType eKind, bool bAllowed );

    // A new material writes depth, and everything else in this word is off: no maps, fog, lighting
    // or shadows until a setter turns them on.
    uint32_t            iFlags1                     = kFlagDepthWrite;
    // Starts as 0x101, so depth testing is on and alpha testing is off. kFlag2NotAdditive starts
    // clear.
    uint32_t            iFlags2                     = kFlag2ZShellForTransparency | kFlag2DepthTest;
    uint8_t             iAddressingMode             = 0;
    // Bilinear with mipmaps, by TextureFilteringMode.
    uint8_t             iFilteringMode              = 1;
    // Neither 3 nor 10, so a new material asks for no vertex alpha and no tangent space.
    uint8_t             iEffectType                 = 1;
    // About the middle of the byte's range, which leaves room to sort other materials on either
    // side.
    uint8_t             iPriority                   = 127;
    uint8_t             iDepthBias                  = 0;
    uint8_t             iShininess                  = 128;
    uint8_t             iOpacity                    = 255;
    uint8_t             iAlphaRef                   = 0;
    // No initialisers here: the starting colours are whatever GFXColor's default constructor
    // gives.
    GFXColor            oEmissive, oAmbient, oDiffuse, oSpecular, oFresnel;
    // Typed as Resource so that one array can hold every kind of source. The null pointers at the
    // start agree with the cleared kind bits in both flag words.
    Resource           *aSources[kSlotCount]        = { };                      // counted
    // Null until created. Compare goes by pointer identity, so two materials that each have their
    // own modifier count as different, even when the contents match.
    TextureMappingModifier *aModifiers[2]           = { };                      // owned
    // The length is tied to the "& 3" in the accessors; another size would need a different index
    // rule there.
    float               aEffectParameters[4]        = { 1.0f, 1.0f, 1.0f, 1.0f };
    float               fPreLightingEmissionFactor  = 1.0f;
    uint8_t             iSurfaceID                  = 0;
};

}} // namespace Corvane::EngineCore
