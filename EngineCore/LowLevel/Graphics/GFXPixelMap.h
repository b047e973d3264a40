#pragma once
// Pixel map resource: an image that scripts, plug-ins and hosts draw into on the processor and that
// the engine shows through its own dynamic texture. Pixels are R, G, B, A bytes, row 0 (the bottom
// row of the image) first; writes happen only between Lock and Unlock and mark a dirty rectangle,
// and an Unlock that asks for it uploads the whole map when anything was written. Drawing uses a
// pen, a fill and a blend mode, brushes are named images cut from the map or loaded from texture
// files, and filters convolve the map with a kernel. The file keeps a stored value and the size
// only. Main thread only.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Buffer;
class GFXTexture;

// A named image stamped by the pen or tiled by the fill (GFXPixelMap::Brush)
struct GFXPixelMapBrush
{
    uint32_t            iReserved       = 0;
    uint16_t            iWidth          = 0;
    uint16_t            iHeight         = 0;
    uint16_t            iOriginX        = 0;            // the brush pixel placed on the drawing position
    uint16_t            iOriginY        = 0;
    Array<GFXColor, 0>  aPixels;                        // width x height, R, G, B, A bytes, row by row
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::GFXPixelMapBrush);

namespace Corvane { namespace EngineCore {

class GFXPixelMap : public Resource
{
public:
    static constexpr uint8_t kFileVersion       = 1;

    enum PenMode : uint8_t      { kPenModeNone = 0, kPenModeSolid = 1, kPenModeBrush = 2 };
    enum FillMode : uint8_t     { kFillModeNone = 0, kFillModeSolid = 1, kFillModeBrush = 2 };
    enum BlendMode : uint8_t
    {
        kBlendModeDecal         = 0,                    // by the colour's alpha, the map's alpha kept
        kBlendModeReplace       = 1,
        kBlendModeMultiply      = 2,
        kBlendModeAdd           = 3,                    // saturating
        kBlendModeDecalAddAlpha = 4,                    // decal, the colour's alpha added to the map's
        kBlendModeDecalSubAlpha = 5,                    // decal, the colour's alpha taken from the map's
    };

    static constexpr uint8_t kFlagBlueFirst     = 1;    // the texture stores blue before red
    static constexpr uint8_t kFlagAlphaFirst    = 2;    // the texture stores alpha first
    static constexpr uint8_t kFlagLocked        = 4;

    static constexpr uint16_t kMaxKernelRadius  = 16;   // a larger kernel would stall a frame for minutes

    using Brush = GFXPixelMapBrush;

    // Lifetime
    static bool         Create                      ( GFXPixelMap **ppOut );    // false, logged, when out of memory
    static GFXPixelMap *FindLoaded                  ( const String &sName );    // in the factory, no reference added; null when not loaded
    void                Release                     ( ) override;

    // Size and access. Every write below does nothing while the map is not locked.
    bool                Resize                      ( uint16_t iNewWidth, uint16_t iNewHeight ); // clamped to the device; pixels zero
    bool                Lock                        ( );                        // only with a texture of the map's size
    void                Unlock                      ( bool bUpload );
    bool                IsLocked                    ( ) const                   { return (iStateFlags & kFlagLocked) != 0; }
    void                SetPixels                   ( const void *pPixels );    // width x height pixels, R, G, B, A
    void                SetPixels                   ( const void *pPixels, uint16_t w, uint16_t h ); // h rows of w, top-left corner
    void                SetPixel                    ( uint16_t x, uint16_t y, GFXColor c ); // no blending; ignored outside
    void                UploadDeviceData            ( );                        // the whole map, when something was written

    // Queries
    GFXTexture         *GetTexture                  ( ) const                   { return pTexture; }  // may be null
    uint16_t            GetWidth                    ( ) const                   { return iWidth; }
    uint16_t            GetHeight                   ( ) const                   { return iHeight; }
    uint32_t            GetStoredValue              ( ) const                   { return iStoredValue; }
    void                SetStoredValue              ( uint32_t v )              { iStoredValue = v; }
    uint8_t             GetFlags                    ( ) const                   { return iStateFlags; }
    const Array<GFXColor, 0> &GetPixels             ( ) const                   { return aPixels; }
    const uint8_t      *GetPixelBytes               ( ) const                   { return reinterpret_cast<const uint8_t *>(aPixels.GetData()); }
    bool                IsDirty                     ( ) const                   { return !(iDirtyX1 <= iDirtyX0 && iDirtyY1 <= iDirtyY0); }
    void                GetDirtyRectangle           ( uint32_t &x0, uint32_t &y0, uint32_t &x1, uint32_t &y1 ) const
                                                    { x0 = iDirtyX0; y0 = iDirtyY0; x1 = iDirtyX1; y1 = iDirtyY1; }

    // Texture files through the host's cache: "name.tga", "name.jpg" or "name" (a TGA "name.tga")
    bool                SaveToTexture               ( const String &sName, uint16_t iUnusedWidth, uint16_t iUnusedHeight );

    // Modes, colours and brush names (at any time)
    void                SetPenMode                  ( uint8_t e )               { ePenMode = e; }
    void                SetFillMode                 ( uint8_t e )               { eFillMode = e; }
    void                SetBlendMode                ( uint8_t e )               { eBlendMode = e; }
    uint8_t             GetPenMode                  ( ) const                   { return ePenMode; }
    uint8_t             GetFillMode                 ( ) const                   { return eFillMode; }
    uint8_t             GetBlendMode                ( ) const                   { return eBlendMode; }
    void                SetPenColor                 ( GFXColor c )              { oPenColor = c; }
    void                SetFillColor                ( GFXColor c )              { oFillColor = c; }
    GFXColor            GetPenColor                 ( ) const                   { return oPenColor; }
    GFXColor            GetFillColor                ( ) const                   { return oFillColor; }
    void                SetPenBrush                 ( const String &s )         { sPenBrush = s; }
    void                SetFillBrush                ( const String &s )         { sFillBrush = s; }
    String              GetPenBrush                 ( ) const                   { return sPenBrush; }
    String              GetFillBrush                ( ) const                   { return sFillBrush; }

    // Brushes
    bool                CreateBrushFromRectangle    ( const String &sName, uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1 );
    bool                CreateBrushFromTexture      ( const String &sName, const String &sTextureName ); // Kernel mode 1 only
    void                DestroyBrush                ( const String &sName )     { aBrushes.Remove(sName); }
    void                SetBrushOrigin              ( const String &sName, uint16_t x, uint16_t y ); // within the brush
    const uint16_t     *GetBrushWidth               ( const String &sName ) const; // null for an unknown brush
    const uint16_t     *GetBrushHeight              ( const String &sName ) const;
    const uint16_t     *GetBrushOriginX             ( const String &sName ) const;
    const uint16_t     *GetBrushOriginY             ( const String &sName ) const;
    uint32_t            GetBrushCount               ( ) const                   { return aBrushes.GetCount(); }
    const Brush        *GetBrush                    ( const String &sName ) const { return aBrushes.Get(sName); }

    // Drawing, by the pen and fill modes (coordinates limited to the map)
    void                DrawPoint                   ( uint16_t x, uint16_t y );
    void                DrawLine                    ( uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1 );
    void                DrawRectangle               ( uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1 );

    // Filters on all four channels. A custom kernel has (2r + 1)^2 weights row by row; another count
    // or a radius above kMaxKernelRadius is refused with a warning.
    bool                ApplyCustomKernel           ( uint16_t iRadius, const float *pWeights, uint32_t iWeightCount );
    void                ApplyFilterBox              ( uint16_t iRadius );       // nothing for radius 0
    void                ApplyFilterLaplace          ( );
    void                ApplyFilterSharpen          ( );
    void                ApplyFilterGaussian         ( uint16_t )                { }
    void                ApplyFilterMedian           ( )                         { }
    void                ApplyFilterSobel            ( )                         { }

    // Resource operations
    bool                SearchReferencedResources   ( Type, Array<ResourceRef, 0> &, bool, bool ) const override { return false; }
    uint32_t            ComputeSystemMemoryUsed     ( ) const override          { return uint32_t(sizeof(GFXPixelMap)); }
    bool                Load                        ( ) override;               // stored value and size; pixels zero
    bool                Reload                      ( ) override                { return Load(); }
    bool                Save                        ( ) override;
    bool                FinishProcessing            ( ) override                { return true; }

protected:
                        GFXPixelMap                 ( );
                       ~GFXPixelMap                 ( ) override;
    friend class Memory;

    // Encoders of the whole map (the map ends unlocked)
    bool                EncodeToTGA                 ( Buffer &oOut );
    bool                EncodeToJPG                 ( Buffer &oOut );
    bool                TextureMatches              ( ) const;                  // a texture of the map's non-zero size

    // Drawing internals; colours in pixel byte order (R, G, B, A at increasing addresses)
    Brush              *CreateEmptyBrush            ( const String &sName, uint16_t w, uint16_t h ); // zero pixels
    void                WritePixel                  ( uint32_t iIndex, uint32_t iColor );
    void                WriteSpan                   ( uint32_t iIndex, uint32_t n, uint32_t iColor ); // n pixels of one colour
    void                DrawPoint_Solid             ( uint16_t x, uint16_t y );
    void                DrawPoint_Brush             ( int32_t x, int32_t y, const Brush &b );
    void                DrawLine_Solid              ( uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1 );
    void                DrawLine_Brush              ( uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, const Brush &b );
    void                GrowDirtyRectangle          ( uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1 ); // x1, y1 exclusive
    void                SetDirtyRectangle           ( uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1 );
    uint8_t            *PixelBytes                  ( )                         { return reinterpret_cast<uint8_t *>(aPixels.GetData()); }

    uint32_t            iStoredValue                = 0;
    uint16_t            iWidth                      = 0;
    uint16_t            iHeight                     = 0;
    GFXTexture         *pTexture                    = nullptr;                  // counted, temporary
    Array<GFXColor, 0>  aPixels;                                                // R, G, B, A bytes each
    uint32_t            iDirtyX0                    = 0;                        // x1 and y1 exclusive
    uint32_t            iDirtyY0                    = 0;
    uint32_t            iDirtyX1                    = 0;
    uint32_t            iDirtyY1                    = 0;
    uint8_t             ePenMode                    = kPenModeSolid;
    uint8_t             eFillMode                   = kFillModeNone;
    uint8_t             eBlendMode                  = kBlendModeDecal;
    uint8_t             iStateFlags                 = 0;
    GFXColor            oPenColor;
    GFXColor            oFillColor;
    String              sPenBrush;
    String              sFillBrush;
    StringHashTable<Brush, 0> aBrushes;
    Array<GFXColor, 0>  aUpload;                                                // converted upload, the filters' copy
    Array<float, 0>     aKernel;                                                // weights of the built-in filters
};

}} // namespace Corvane::EngineCore
