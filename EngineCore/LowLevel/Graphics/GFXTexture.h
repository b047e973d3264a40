#pragma once
// The texture resource: a 2D or 3D image held by the graphics device, made from pixels in memory,
// from an image file of the pack or empty as a render target or render buffer. It chooses the
// stored format from what the device supports, converts or decodes pixels the device cannot take,
// builds the mipmap chain on the processor and keeps a system copy where the device can lose its
// objects. Every texture is on the Kernel's context-loss list while it lives. Main thread only.

#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXHandle.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/ImageFile.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXTexture : public Resource
{
public:
    // Pixel formats of the device object; 1 to 10 are the ImageUtils::PixelFormat layouts
    enum Format : uint8_t
    {
        kFormatNone             = 0,
        kFormatR8G8B8           = 1,
        kFormatB8G8R8           = 2,
        kFormatR8G8B8A8         = 3,
        kFormatR8G8B8X8         = 4,
        kFormatB8G8R8A8         = 5,
        kFormatB8G8R8X8         = 6,
        kFormatA8R8G8B8         = 7,
        kFormatX8R8G8B8         = 8,
        kFormatA8B8G8R8         = 9,
        kFormatX8B8G8R8         = 10,
        kFormatDXT1             = 11,
        kFormatDXT3             = 12,
        kFormatDXT5             = 13,
        kFormatDepth32          = 14,
        kFormatDepth24          = 15,
        kFormatDepth16          = 16,
        kFormatDepth24Stencil8  = 17,
        kFormatPVRTC2RGB        = 18,
        kFormatPVRTC4RGB        = 19,
        kFormatPVRTC2RGBA       = 20,
        kFormatPVRTC4RGBA       = 21,
        kFormatR5G6B5           = 22,
        kFormatETC1             = 23,
        kFormatR4G4B4A4         = 27,                   // channel order of the back-end
        kFormatATCRGB           = 29,
        kFormatATCRGBA          = 30,
    };

    enum Usage : uint8_t
    {
        kUsageStatic            = 0,                    // pixels given once
        kUsageDynamic           = 1,                    // pixels updated through UpdateData
        kUsageRenderTarget      = 2,                    // drawn into
        kUsageRenderBuffer      = 3,                    // made by the device's render-buffer operation
    };

    static constexpr uint8_t    kStateNonPowerOfTwo     = 1;
    static constexpr uint8_t    kState3D                = 2;
    static constexpr uint32_t   kCreationCompressOnUpload = 1;  // the device may compress the pixels

    // Lifetime
    static bool         CreateEmpty                 ( GFXTexture **ppOut );     // false, logged, when out of memory
    void                Release                     ( ) override;

    // Creation from pixels in memory (null: none), of which at most iPixelBytes are read. A device
    // object held already is freed first. False leaves the texture empty.
    bool                CreateFromMemory            ( Format eSupplied, Usage eNewUsage, uint32_t iFlags, uint16_t iNewWidth,
                                                      uint16_t iNewHeight, uint16_t iNewDepth, const void *pPixels, uint64_t iPixelBytes,
                                                      uint8_t iNewMipCount, uint32_t iNewBorderColor );
    // Colour textures by usage: static without pixels is opaque white, dynamic and render-target
    // usages take the device's preferred format, render buffers are refused
    bool                CreateColor16               ( uint16_t w, uint16_t h, uint16_t d, Usage e, uint32_t iFlags, GFXColor oBorder,
                                                      const void *pPixels, uint64_t iPixelBytes, Format ePixels, uint32_t iMips );
    bool                CreateColor24               ( uint16_t w, uint16_t h, uint16_t d, Usage e, uint32_t iFlags, GFXColor oBorder,
                                                      const void *pPixels, uint64_t iPixelBytes, Format ePixels, uint32_t iMips );
    bool                CreateColor32               ( uint16_t w, uint16_t h, uint16_t d, Usage e, uint32_t iFlags, GFXColor oBorder,
                                                      const void *pPixels, uint64_t iPixelBytes, Format ePixels, uint32_t iMips );
    // Depth textures: static usage is filled with 0xFF, the other usages have no pixels
    bool                CreateDepth16               ( uint16_t w, uint16_t h, uint16_t d, Usage e, uint32_t iFlags, GFXColor oBorder );
    bool                CreateDepth24               ( uint16_t w, uint16_t h, uint16_t d, Usage e, uint32_t iFlags, GFXColor oBorder );
    bool                CreateDepth24Stencil8       ( uint16_t w, uint16_t h, uint16_t d, Usage e, uint32_t iFlags, GFXColor oBorder );
    bool                CreateDepth32               ( uint16_t w, uint16_t h, uint16_t d, Usage e, uint32_t iFlags, GFXColor oBorder );

    // New pixels for a 2D texture of formats 1-10 and 26-28: a rectangle of level 0 (iMips 1;
    // width or height 0 the whole side), or every level whole from consecutive blocks (no rectangle)
    bool                UpdateData                  ( const void *pPixels, uint16_t x, uint16_t y, uint16_t z, uint16_t w, uint16_t h,
                                                      uint16_t d, uint16_t iMips );

    // Device object around a loss of the device's context
    void                FreeDeviceData              ( );
    bool                AllocDeviceData             ( bool bUpload );           // reloads a persistent texture
    bool                UpdateDeviceData            ( )                         { return false; }

    // Resource operations
    uint32_t            ComputeDeviceMemoryUsed     ( ) const override;         // estimate of every level
    uint32_t            ComputeSystemMemoryUsed     ( ) const override          { return uint32_t(sizeof(GFXTexture)); }
    bool                Load                        ( ) override;               // files tried in the fixed order
    bool                Reload                      ( ) override                { return Load(); }
    bool                Save                        ( ) override                { return false; }   // never written
    bool                FinishLoading               ( ) override;               // false while a JPEG still decodes
    bool                IsDecoding                  ( ) const                   { return pDecompressor != nullptr; }

    // Queries
    uint16_t            GetWidth                    ( ) const                   { return iWidth; }
    uint16_t            GetHeight                   ( ) const                   { return iHeight; }
    uint16_t            GetDepth                    ( ) const                   { return iDepth; }
    Format              GetFormat                   ( ) const                   { return eFormat; }
    Usage               GetUsage                    ( ) const                   { return eUsage; }
    uint8_t             GetMipCount                 ( ) const                   { return iMipCount; }
    uint32_t            GetCreationFlags            ( ) const                   { return iCreationFlags; }
    uint32_t            GetBorderColor              ( ) const                   { return iBorderColor; }
    uint8_t             GetTexelSize                ( ) const                   { return GetTexelSize(eFormat); }
    bool                HasPowerOfTwoSize           ( ) const                   { return (iStateFlags & kStateNonPowerOfTwo) == 0; }
    uint8_t             GetDeviceKind               ( ) const                   { return iStateFlags & (kStateNonPowerOfTwo | kState3D); }  // the unit's texture kind bits: 1 rectangle, 2 volume
    bool                HasMipMaps                  ( ) const                   { return iMipCount > 1; }
    bool                Is3D                        ( ) const                   { return iDepth > 1; }
    bool                IsStatic                    ( ) const                   { return eUsage == kUsageStatic; }
    bool                IsDynamic                   ( ) const                   { return eUsage == kUsageDynamic; }
    bool                IsRenderTarget              ( ) const                   { return eUsage == kUsageRenderTarget; }
    bool                IsRenderBuffer              ( ) const                   { return eUsage == kUsageRenderBuffer; }
    bool                HasDepthChannel             ( ) const                   { return HasDepthChannel(eFormat); }
    bool                HasColorChannel             ( ) const                   { return HasColorChannel(eFormat); }
    bool                HasAlphaChannel             ( ) const                   { return HasAlphaChannel(eFormat); }
    GFXHandle           GetHardwareHandle           ( ) const                   { return iHardwareHandle; }
    GFXHandle           GetUploadBufferHandle       ( ) const                   { return iUploadBufferHandle; }
    GFXHandle           GetExtraHardwareHandle      ( ) const                   { return iExtraHardwareHandle; }
    const uint8_t      *GetSystemCopy               ( ) const                   { return pSystemCopy; }
    uint32_t            GetSystemCopySize           ( ) const;                  // bytes; 0 without a copy

    // Format tables
    static uint8_t      GetTexelSize                ( uint32_t eFormat );       // bytes per texel, 0 for blocks
    static uint32_t     ComputeLevel0Size           ( uint32_t eFormat, uint32_t iWidth, uint32_t iHeight ); // memory estimate
    static bool         HasDepthChannel             ( uint32_t eFormat )        { return eFormat >= 14 && eFormat <= 17; }
    static bool         HasColorChannel             ( uint32_t eFormat )        { return (eFormat >= 1 && eFormat <= 13) || eFormat > 17; }
    static bool         HasAlphaChannel             ( uint32_t eFormat );
    static bool         IsPowerOfTwo                ( uint32_t n )              { return n != 0 && (n & (n - 1)) == 0; }
    static uint8_t      ComputeFullMipCount         ( uint32_t iWidth, uint32_t iHeight ); // 0 for non-power-of-two sizes
    static uint64_t     ComputeLevelBytes           ( uint32_t eFormat, uint32_t iWidth, uint32_t iHeight, uint32_t iDepth ); // real bytes
    static uint64_t     ComputeChainBytes           ( uint32_t eFormat, uint32_t iWidth, uint32_t iHeight, uint32_t iDepth, uint32_t iMipCount );

    // Extensions that Load tries, in order
    static constexpr uint32_t kFileExtensionCount = 7;
    static const char  *const aFileExtensions[kFileExtensionCount];

protected:
                        GFXTexture                  ( );
                       ~GFXTexture                  ( ) override;
    friend class Memory;

    // Pixels handed to the device by a creation: the caller's or the work buffer's
    struct Upload
    {
        const uint8_t  *pPixels         = nullptr;  // null: none
        uint64_t        iBytes          = 0;                                    // readable bytes at pPixels
        Format          ePixelFormat    = kFormatNone;                          // layout of those pixels
        uint8_t        *pBuffer         = nullptr;                              // counted work buffer, owned
    };

    // Processor half of a creation: checks the size against the capabilities, stores the
    // description, chooses the stored format, converts or decodes the pixels and builds the mip
    // chain in a work buffer. False leaves the description cleared and no buffer.
    bool                PrepareCreation             ( const GFXDevice::Caps &oCaps, Format eSupplied, Usage eNewUsage,
                                                      uint32_t iFlags, uint16_t iNewWidth, uint16_t iNewHeight, uint16_t iNewDepth,
                                                      const uint8_t *pPixels, uint64_t iPixelBytes, uint8_t iNewMipCount,
                                                      uint32_t iNewBorderColor, Upload &oOut );
    static void         FreeUpload                  ( Upload &o );
public:
    // Frees the work buffer that creations keep for the next one (the Kernel at shutdown, tests)
    static void         ReleaseWorkBuffer           ( );
protected:

    void                Destroy                     ( );                        // device object, system copy and size
    void                ClearDescription            ( );                        // the failed-creation state
    bool                CreateFromFile              ( const String &sPath );    // by the path's extension
    bool                CreateColor                 ( uint32_t iBits, uint16_t w, uint16_t h, uint16_t d, Usage e, uint32_t iFlags,
                                                      GFXColor oBorder, const void *pPixels, uint64_t iPixelBytes, Format ePixels, uint32_t iMips );
    bool                CreateDepth                 ( Format eDepth, uint32_t iTexel, uint16_t w, uint16_t h, uint16_t d, Usage e,
                                                      uint32_t iFlags, GFXColor oBorder );
    bool                CreateDeviceObject          ( GFXDevice &oDevice, const uint8_t *pPixels, uint64_t iBytes, Format ePixels );

    // Loaders of the image file formats (GFXTexture_FileLoaders.cpp)
    bool                CreateFromFileDDS           ( const String &sPath );
    bool                CreateFromFileDDZ           ( const String &sPath );
    bool                CreateFromFileETC           ( const String &sPath );
    bool                CreateFromFileATC           ( const String &sPath );
    bool                CreateFromFilePVR           ( const String &sPath );
    bool                CreateFromFileTGA           ( const String &sPath );
    bool                CreateFromFileJPG           ( const String &sPath );
    bool                CreateFromFilePVRContainer  ( const String &sPath, bool bETC );
    bool                CreateFromDDSHeader         ( const ImageFile::Info &oHeader, uint8_t *pPixels, uint64_t iPixelBytes );
    void                WaitForDecompressor         ( );                        // a pending JPEG decode ends and is dropped
    bool                CreateFromFileBMP           ( const String &sPath ) { (void)sPath; return false; }  // not loaded as textures
    bool                CreateFromFileTPL           ( const String &sPath ) { (void)sPath; return false; }

    Format              eFormat                     = kFormatNone;
    uint8_t             iMipCount                   = 0;
    uint8_t             iStateFlags                 = 0;
    Usage               eUsage                      = kUsageStatic;
    uint16_t            iWidth                      = 0;
    uint16_t            iHeight                     = 0;
    uint16_t            iDepth                      = 1;
    uint32_t            iCreationFlags              = 0;
    uint32_t            iBorderColor                = 0;                        // GFXColor value
    GFXHandle           iHardwareHandle             = 0;                        // device texture or render buffer
    GFXHandle           iUploadBufferHandle         = 0;                        // pixel upload buffer of dynamic textures
    uint8_t            *pSystemCopy                 = nullptr;                  // counted sized block, pixels as uploaded
    GFXHandle           iExtraHardwareHandle        = 0;
    Format              eSystemCopyFormat           = kFormatNone;              // layout of the system copy
    bool                bDeviceMemoryCounted        = false;                    // in the device memory counters
    uint32_t            iDeviceMemoryCounted        = 0;                        // bytes counted there
    ImageUtils::JPGDecompressor *pDecompressor      = nullptr;                  // the JPEG decode of a pending load
};

}} // namespace Corvane::EngineCore
