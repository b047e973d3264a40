#pragma once
// One object's use of a shared mesh: per subset the material to draw it with, optional vertex
// colours (pre-computed lighting), optional lightmap coordinates and optional overrides of material
// values; for the whole instance a lightmap texture, the skinning pose of a skinned mesh, an
// opacity, render options and light and projector masks. It also keeps the vertex and index buffers
// it builds at run time (an interleaved stream per subset, culled index buffers). Its record lives
// inside object records. Main thread only.
//
// Per-subset arrays are indexed by the subset's position in the mesh; they grow on demand with
// empty entries and may be shorter or longer than the mesh's subset list. Setters ignore indices of
// kMaxSubsetIndex or more (they come from scripts), with a warning.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/BitField.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderable.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class Frustum;
class GFXIndexBuffer;
class GFXMesh;
class GFXMorphingData;
class GFXPixelMap;
class GFXRenderMap;
class GFXSkinningData;
class GFXTexture;
class GFXTextureClip;
class GFXVertexBuffer;
class Matrix44;
class MOVMovie;
class Resource;

// Per-subset overrides of material values. Each factor weighs its value against the material's own.
struct GFXMeshInstanceOverriddenParams
{
    // Override flags: which values take part
    static constexpr uint16_t kEmissive             = 0x0002;
    static constexpr uint16_t kAmbient              = 0x0004;
    static constexpr uint16_t kDiffuse              = 0x0008;
    static constexpr uint16_t kSpecular             = 0x0010;
    static constexpr uint16_t kBaseMap              = 0x0020;
    static constexpr uint16_t kEffectMap            = 0x0040;
    static constexpr uint16_t kNormalMap            = 0x0080;
    static constexpr uint16_t kSpecularMap          = 0x0100;
    static constexpr uint16_t kOpacity              = 0x0200;
    static constexpr uint16_t kAlphaRef             = 0x0400;
    static constexpr uint16_t kBaseMapUVOffset      = 0x0800;
    static constexpr uint16_t kBaseMapUVScale       = 0x1000;
    static constexpr uint16_t kBaseMapUVRotation    = 0x2000;
    static constexpr uint16_t kEffectMapUVOffset    = 0x4000;
    static constexpr uint16_t kEffectMapUVScale     = 0x8000;

    GFXColor        oEmissive, oAmbient, oDiffuse, oSpecular, oFresnel;
    float           fFresnelFactor              = 0.0f;
    uint8_t         iBaseMapType                = 0;                // GFXMaterial::TextureMapType, 0: none
    uint8_t         iEffectMapType              = 0;
    uint8_t         iNormalMapType              = 0;
    uint8_t         iSpecularMapType            = 0;
    Resource       *pBaseMap                    = nullptr;          // counted
    Resource       *pEffectMap                  = nullptr;
    Resource       *pNormalMap                  = nullptr;
    Resource       *pSpecularMap                = nullptr;
    float           fOpacity                    = 0.0f, fOpacityFactor = 0.0f;
    float           fAlphaRef                   = 0.0f, fAlphaRefFactor = 0.0f;
    Vector2         vBaseMapUVOffset            { 0.0f, 0.0f };
    Vector2         vBaseMapUVScale             { 1.0f, 1.0f };
    Vector3         vBaseMapUVRotation          { 0.0f, 0.0f, 0.0f };
    Vector2         vEffectMapUVOffset          { 0.0f, 0.0f };
    Vector2         vEffectMapUVScale           { 1.0f, 1.0f };
    Vector3         vEffectMapUVRotation        { 0.0f, 0.0f, 0.0f };
    float           fEffectIntensity            = 0.0f, fEffectIntensityFactor = 0.0f;
    float           fNormalMapIntensity         = 0.0f, fNormalMapIntensityFactor = 0.0f;
    uint8_t         iShininess                  = 0, iShininessFactor = 0;
    BitField16      oFlags;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::GFXMeshInstanceOverriddenParams);

namespace Corvane { namespace EngineCore {

class GFXMeshInstance : public GFXRenderable
{
public:
    using OverriddenParams = GFXMeshInstanceOverriddenParams;

    enum RenderOption : uint32_t
    {
        kRenderOptionDynamicOccluder                = 0x01,
        kRenderOptionPointBillboard                 = 0x02,
        kRenderOptionStaticOccluder                 = 0x04,
        kRenderOptionAxisBillboard                  = 0x10,
        kRenderOptionIgnoreShadowsWhenOccluded      = 0x20,
        kRenderOptionIgnoreShadowsWhenOutOfFrustum  = 0x40,
    };
    static constexpr uint32_t kMaxSubsetIndex       = 65536;        // per-subset setters refuse this and above
    static constexpr uint32_t kMaxCullingVertices   = 65534;        // dynamic index buffers hold 16-bit indices

    // Lifetime: the destructor releases every reference, runtime buffers first
                        GFXMeshInstance             ( );
                       ~GFXMeshInstance             ( ) override;
                        GFXMeshInstance             ( const GFXMeshInstance & ) = delete;
    GFXMeshInstance    &operator=                   ( const GFXMeshInstance & ) = delete;

    // Mesh and skinning
    GFXMesh            *GetMesh                     ( ) const       { return pMesh; }
    void                SetMesh                     ( GFXMesh *p );             // counted; sets up the skinning data
    bool                SetupSkinningData           ( );                        // skinning data exactly when the mesh has a skeleton; true
    bool                HasSkinningData             ( ) const       { return (iState & kStateSkinningData) != 0; }
    GFXSkinningData    *GetSkinningData             ( ) const       { return HasSkinningData() ? pSkinningData : nullptr; }
    bool                HasMorphingData             ( ) const       { return (iState & kStateMorphingData) != 0; }
    GFXMorphingData    *GetMorphingData             ( ) const       { return HasMorphingData() ? pMorphingData : nullptr; }

    // Options, opacity, masks
    void                SetRenderOption             ( RenderOption e, bool b ) { iRenderOptions = b ? (iRenderOptions | e) : (iRenderOptions & ~uint32_t(e)); }
    bool                GetRenderOption             ( RenderOption e ) const   { return (iRenderOptions & e) != 0; }   // any of the bits
    uint32_t            GetRenderOptions            ( ) const       { return iRenderOptions; }
    bool                IsDynamicOccluder           ( ) const       { return (iRenderOptions & kRenderOptionDynamicOccluder) != 0; }
    bool                IsStaticOccluder            ( ) const       { return (iRenderOptions & kRenderOptionStaticOccluder) != 0; }
    bool                IgnoreShadowsWhenOccluded   ( ) const       { return (iRenderOptions & kRenderOptionIgnoreShadowsWhenOccluded) != 0; }
    bool                IgnoreShadowsWhenOutOfFrustum( ) const      { return (iRenderOptions & kRenderOptionIgnoreShadowsWhenOutOfFrustum) != 0; }
    void                SetOpacity                  ( float f )     { iOpacity = GFXColor::FloatToByte(f); }
    float               GetOpacity                  ( ) const       { return GFXColor::ByteToFloat(iOpacity); }
    uint8_t             GetOpacityByte              ( ) const       { return iOpacity; }
    bool                IsDynShadowCaster           ( ) const       { return iDynShadowCasterCount != 0; }
    bool                IsDynShadowReceiver         ( ) const       { return iDynShadowReceiverCount != 0; }
    int16_t             GetDynShadowCasterCount     ( ) const       { return iDynShadowCasterCount; }
    int16_t             GetDynShadowReceiverCount   ( ) const       { return iDynShadowReceiverCount; }
    void                RebuildDynShadowProperties  ( );
    BitField16         &GetLightMask                ( )             { return oLightMask; }
    const BitField16   &GetLightMask                ( ) const       { return oLightMask; }
    BitField16         &GetProjectorMask            ( )             { return oProjectorMask; }
    const BitField16   &GetProjectorMask            ( ) const       { return oProjectorMask; }

    // Materials, one per subset (counted; an entry may be none)
    GFXMaterial        *GetMaterial                 ( uint32_t i ) const { return i < aMaterials.GetCount() ? aMaterials[i] : nullptr; }
    uint32_t            GetMaterialCount            ( ) const       { return aMaterials.GetCount(); }
    void                SetMaterial                 ( uint32_t i, GFXMaterial *p );
    void                ClearMaterials              ( );

    // Colour buffers (vertex format 3), one per subset
    void                SetColorVB                  ( uint32_t i, GFXVertexBuffer *p );    // another format is refused
    GFXVertexBuffer    *GetColorVB                  ( uint32_t i ) const;
    bool                HasColorVB                  ( uint32_t i ) const { return GetColorVB(i) != nullptr; }
    uint32_t            GetColorVBCount             ( ) const       { return aColorVBs.GetCount(); }
    void                ClearColorVBs               ( );
    void                ClearColorVBColor           ( uint32_t i );             // red, green, blue to 0
    void                ClearColorVBAlpha           ( uint32_t i );             // alpha to 255

    // Lightmap: coordinate buffers (vertex format 7), one per subset, and one texture
    void                SetLightMapVB               ( uint32_t i, GFXVertexBuffer *p );    // another format is refused
    GFXVertexBuffer    *GetLightMapVB               ( uint32_t i ) const;
    uint32_t            GetLightMapVBCount          ( ) const       { return aLightMapVBs.GetCount(); }
    void                ClearLightMapVBs            ( );
    void                SetLightMapTexture          ( GFXTexture *p );          // counted; marks the texture assigned, also for none
    GFXTexture         *GetLightMapTexture          ( ) const       { return (iState & kStateLightMapTexture) ? pLightMapTexture : nullptr; }
    bool                HasLightMap                 ( uint32_t i ) const;

    // Overrides of material values, one entry per subset; getters give the defaults without one
    bool                HasOverriddenMaterialParameters( ) const    { return (iState & kStateOverrides) != 0; }
    BitField16          GetOverriddenMaterialParameterFlags( uint32_t i ) const;
    uint32_t            GetOverriddenParamsCount    ( ) const       { return aOverrides.GetCount(); }
    void                ClearOverrides              ( );                        // last entry first
    bool                SetupMissingMaterialsOverriddes( uint32_t i );          // entries up to i; false when refused

    void                SetOverriddenEmissive       ( uint32_t i, const GFXColor &c );
    void                SetOverriddenAmbient        ( uint32_t i, const GFXColor &c );
    void                SetOverriddenDiffuse        ( uint32_t i, const GFXColor &c );
    void                SetOverriddenSpecular       ( uint32_t i, const GFXColor &c );
    void                SetOverriddenFresnel        ( uint32_t i, const GFXColor &c, float fFactor );
    void                SetOverriddenShininess      ( uint32_t i, float f, float fFactor );
    void                SetOverriddenEffectIntensity( uint32_t i, float f, float fFactor );
    void                SetOverriddenNormalMapIntensity( uint32_t i, float f, float fFactor );
    void                SetOverriddenOpacity        ( uint32_t i, float f, float fFactor );
    void                SetOverriddenAlphaRef       ( uint32_t i, float f, float fFactor );
    void                SetAdditionalBaseMapUVOffset    ( uint32_t i, const Vector2 &v );
    void                SetAdditionalBaseMapUVScale     ( uint32_t i, const Vector2 &v );
    void                SetAdditionalBaseMapUVRotation  ( uint32_t i, const Vector3 &v );
    void                SetAdditionalEffectMapUVOffset  ( uint32_t i, const Vector2 &v );
    void                SetAdditionalEffectMapUVScale   ( uint32_t i, const Vector2 &v );
    void                SetAdditionalEffectMapUVRotation( uint32_t i, const Vector3 &v );

    GFXColor            GetOverriddenEmissive       ( uint32_t i ) const;
    GFXColor            GetOverriddenAmbient        ( uint32_t i ) const;
    GFXColor            GetOverriddenDiffuse        ( uint32_t i ) const;
    GFXColor            GetOverriddenSpecular       ( uint32_t i ) const;
    GFXColor            GetOverriddenFresnel        ( uint32_t i ) const;
    float               GetOverriddenFresnelFactor  ( uint32_t i ) const;
    float               GetOverriddenShininess      ( uint32_t i ) const;
    float               GetOverriddenShininessFactor( uint32_t i ) const;
    float               GetOverriddenEffectIntensity( uint32_t i ) const;       // 1.0 by default
    float               GetOverriddenEffectIntensityFactor( uint32_t i ) const;
    float               GetOverriddenNormalMapIntensity( uint32_t i ) const;    // 1.0 by default
    float               GetOverriddenNormalMapIntensityFactor( uint32_t i ) const;
    float               GetOverriddenOpacity        ( uint32_t i ) const;       // 1.0 by default
    float               GetOverriddenOpacityFactor  ( uint32_t i ) const;
    float               GetOverriddenAlphaRef       ( uint32_t i ) const;
    float               GetOverriddenAlphaRefFactor ( uint32_t i ) const;
    Vector2             GetAdditionalBaseMapUVOffset    ( uint32_t i ) const;
    Vector2             GetAdditionalBaseMapUVScale     ( uint32_t i ) const;
    Vector3             GetAdditionalBaseMapUVRotation  ( uint32_t i ) const;
    Vector2             GetAdditionalEffectMapUVOffset  ( uint32_t i ) const;
    Vector2             GetAdditionalEffectMapUVScale   ( uint32_t i ) const;
    Vector3             GetAdditionalEffectMapUVRotation( uint32_t i ) const;

    // Map overrides: base map (over effect map 0), effect map (over effect map 1), normal and
    // specular maps. Each slot holds one counted source and its kind; none clears the override.
    void                SetOverriddenBaseMap        ( uint32_t i, GFXTexture *p );
    void                SetOverriddenBaseMap        ( uint32_t i, GFXTextureClip *p );
    void                SetOverriddenBaseMap        ( uint32_t i, GFXRenderMap *p );
    void                SetOverriddenBaseMap        ( uint32_t i, GFXPixelMap *p );
    void                SetOverriddenBaseMap        ( uint32_t i, MOVMovie *p );
    void                SetOverriddenEffectMap      ( uint32_t i, GFXTexture *p );
    void                SetOverriddenEffectMap      ( uint32_t i, GFXTextureClip *p );
    void                SetOverriddenEffectMap      ( uint32_t i, GFXRenderMap *p );
    void                SetOverriddenEffectMap      ( uint32_t i, GFXPixelMap *p );
    void                SetOverriddenEffectMap      ( uint32_t i, MOVMovie *p );
    void                SetOverriddenNormalMap      ( uint32_t i, GFXTexture *p );
    void                SetOverriddenNormalMap      ( uint32_t i, GFXTextureClip *p );
    void                SetOverriddenNormalMap      ( uint32_t i, GFXRenderMap *p );
    void                SetOverriddenNormalMap      ( uint32_t i, GFXPixelMap *p );
    void                SetOverriddenNormalMap      ( uint32_t i, MOVMovie *p );
    void                SetOverriddenSpecularMap    ( uint32_t i, GFXTexture *p );
    void                SetOverriddenSpecularMap    ( uint32_t i, GFXTextureClip *p );
    void                SetOverriddenSpecularMap    ( uint32_t i, GFXRenderMap *p );
    void                SetOverriddenSpecularMap    ( uint32_t i, GFXPixelMap *p );
    void                SetOverriddenSpecularMap    ( uint32_t i, MOVMovie *p );
    Resource           *GetOverriddenBaseMap        ( uint32_t i ) const    { return GetOverriddenMap(i, kSlotBaseMap); }
    Resource           *GetOverriddenEffectMap      ( uint32_t i ) const    { return GetOverriddenMap(i, kSlotEffectMap); }
    Resource           *GetOverriddenNormalMap      ( uint32_t i ) const    { return GetOverriddenMap(i, kSlotNormalMap); }
    Resource           *GetOverriddenSpecularMap    ( uint32_t i ) const    { return GetOverriddenMap(i, kSlotSpecularMap); }
    uint8_t             GetOverriddenBaseMapType    ( uint32_t i ) const    { return GetOverriddenMapType(i, kSlotBaseMap); }
    uint8_t             GetOverriddenEffectMapType  ( uint32_t i ) const    { return GetOverriddenMapType(i, kSlotEffectMap); }
    uint8_t             GetOverriddenNormalMapType  ( uint32_t i ) const    { return GetOverriddenMapType(i, kSlotNormalMap); }
    uint8_t             GetOverriddenSpecularMapType( uint32_t i ) const    { return GetOverriddenMapType(i, kSlotSpecularMap); }
    // The texture the overriding map shows at a time (clip frame, render map colour, ...)
    GFXTexture         *GetOverriddenBaseMapTexture ( uint32_t i, float fTime ) const   { return GetOverriddenMapTexture(i, kSlotBaseMap, fTime); }
    GFXTexture         *GetOverriddenEffectMapTexture( uint32_t i, float fTime ) const  { return GetOverriddenMapTexture(i, kSlotEffectMap, fTime); }
    GFXTexture         *GetOverriddenNormalMapTexture( uint32_t i, float fTime ) const  { return GetOverriddenMapTexture(i, kSlotNormalMap, fTime); }
    GFXTexture         *GetOverriddenSpecularMapTexture( uint32_t i, float fTime ) const { return GetOverriddenMapTexture(i, kSlotSpecularMap, fTime); }

    // Whole-instance operations
    void                Optimize                    ( );                        // drops per-vertex data the materials do not use
    bool                Copy                        ( const GFXMeshInstance *pSource );    // no lightmap texture, overrides or runtime buffers

    // Record inside object records (iVersion: the object record's version, 1 to 52)
    bool                Load                        ( File &oFile, uint8_t iVersion );     // false only for a record cut short
    bool                Save                        ( File &oFile );                       // optimises and trims to the mesh first

    // Runtime interleaved vertex buffers, one per subset (never saved)
    GFXVertexBuffer    *GetRuntimeInterleavedVB     ( uint32_t i );             // built on demand, else the subset's own buffer
    bool                BuildRuntimeInterleavedVB   ( uint32_t i );
    GFXVertexBuffer    *GetBuiltRuntimeInterleavedVB( uint32_t i ) const { return i < aInterleavedVBs.GetCount() ? aInterleavedVBs[i] : nullptr; }
    void                ClearRuntimeInterleavedVB   ( uint32_t i );
    void                ClearRuntimeInterleavedVBs  ( );

    // Runtime dynamic index buffers, refilled from the subset's culling tree
    bool                CreateRuntimeDynamicIB      ( uint32_t i );
    void                DestroyRuntimeDynamicIB     ( uint32_t i );
    void                DestroyRuntimeDynamicIBs    ( );
    bool                HasRuntimeDynamicIBs        ( ) const       { return (iState & kStateDynamicIBs) != 0; }
    bool                HasRuntimeDynamicIB         ( uint32_t i ) const { return GetRuntimeDynamicIB(i) != nullptr; }
    GFXIndexBuffer     *GetRuntimeDynamicIB         ( uint32_t i ) const { return HasRuntimeDynamicIBs() && i < aDynamicIBs.GetCount() ? aDynamicIBs[i] : nullptr; }
    bool                UpdateRuntimeDynamicIB      ( uint32_t i, const Frustum &oFrustum, const Matrix44 *pMatrix );
    bool                UpdateRuntimeDynamicIBs     ( const Frustum &oFrustum, const Matrix44 *pMatrix );

    // The index buffer to draw a subset with: the dynamic one from screen size 1.0, else by LOD
    GFXIndexBuffer     *ChooseIB                    ( uint32_t i, float fScreenSize ) const;

private:
    friend struct GFXMeshInstanceTestAccess;

    static constexpr uint8_t kStateOverrides        = 0x02;
    static constexpr uint8_t kStateColorVBs         = 0x04;
    static constexpr uint8_t kStateLightMapVBs      = 0x08;
    static constexpr uint8_t kStateLightMapTexture  = 0x10;
    static constexpr uint8_t kStateSkinningData     = 0x20;
    static constexpr uint8_t kStateMorphingData     = 0x40;
    static constexpr uint8_t kStateDynamicIBs       = 0x80;

    enum MapSlot : uint8_t { kSlotBaseMap = 0, kSlotEffectMap, kSlotNormalMap, kSlotSpecularMap };

    using MaterialArray = Array<GFXMaterial *, kMemDefault>;
    using VBArray       = Array<GFXVertexBuffer *, kMemDefault>;
    using IBArray       = Array<GFXIndexBuffer *, kMemDefault>;

    const OverriddenParams *GetOverrides            ( uint32_t i ) const { return (iState & kStateOverrides) && i < aOverrides.GetCount() ? &aOverrides[i] : nullptr; }
    OverriddenParams   *EditOverrides               ( uint32_t i );             // entry i, created as needed; null when refused
    void                SetOverriddenMap            ( uint32_t i, MapSlot e, GFXMaterial::TextureMapType eKind, Resource *p );
    Resource           *GetOverriddenMap            ( uint32_t i, MapSlot e ) const;
    uint8_t             GetOverriddenMapType        ( uint32_t i, MapSlot e ) const;
    GFXTexture         *GetOverriddenMapTexture     ( uint32_t i, MapSlot e, float fTime ) const;
    void                SetVertexBuffer             ( VBArray &a, uint8_t iStateBit, uint8_t eFormat, uint32_t i, GFXVertexBuffer *p );
    void                ClearVertexBuffers          ( VBArray &a, uint8_t iStateBit );
    void                ChangeColorBytes            ( uint32_t i, bool bAlpha );
    static bool         CheckSubsetIndex            ( uint32_t i );             // false, warned, from kMaxSubsetIndex
    void                CountMaterial               ( const GFXMaterial *p, int iSign );

    bool                LoadMesh                    ( File &oFile, uint8_t iVersion );
    bool                LoadMaterials               ( File &oFile, uint8_t iVersion );
    bool                LoadColorVBs                ( File &oFile, uint8_t iVersion );
    bool                LoadLightMapVBs             ( File &oFile, uint8_t iVersion );
    bool                SaveMesh                    ( File &oFile );
    bool                SaveMaterials               ( File &oFile );
    bool                SaveColorVBs                ( File &oFile );
    bool                SaveLightMapVBs             ( File &oFile );
    void                PromoteVertexColorMaterials ( );
    void                TrimToMesh                  ( );

    uint32_t            iRenderOptions              = 0;
    uint8_t             iState                      = 0;
    uint8_t             iOpacity                    = 255;
    int16_t             iDynShadowCasterCount       = 0;
    int16_t             iDynShadowReceiverCount     = 0;
    BitField16          oLightMask                  { 0x0001 };
    BitField16          oProjectorMask              { 0x0001 };
    GFXMesh            *pMesh                       = nullptr;          // counted
    MaterialArray       aMaterials;                                     // counted entries
    Array<OverriddenParams, kMemDefault> aOverrides;
    VBArray             aColorVBs;                                      // counted entries
    VBArray             aLightMapVBs;                                   // counted entries
    GFXTexture         *pLightMapTexture            = nullptr;          // counted
    GFXSkinningData    *pSkinningData               = nullptr;          // owned (one reference)
    GFXMorphingData    *pMorphingData               = nullptr;          // nothing sets it
    VBArray             aInterleavedVBs;                                // counted entries
    IBArray             aDynamicIBs;                                    // counted entries
};

}} // namespace Corvane::EngineCore
