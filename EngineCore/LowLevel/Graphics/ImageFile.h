#pragma once
// Checked readers of the image file layouts, shared by the texture loaders and the ImageUtils codecs:
// DDS and DDZ, PVR (version 3 and legacy; PVRTC or ETC1), KTX (ATC), TGA and BMP. Every field is read
// little-endian from inside the data; each reader computes the bytes that its image needs (every level
// of the chain it describes) and refuses a payload shorter than that, a side of 0 or above 65,535, and
// offsets or counts that lead outside the data. Mip counts are lowered to the full chain.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class ImageFile
{
public:
    enum Result : uint8_t
    {
        kResultOK           = 0,
        kResultTooShort     = 1,                            // smaller than the header: silent
        kResultBadMagic     = 2,                            // not this format
        kResultBadFormat    = 3,                            // a pixel format the engine does not read
        kResultBadSize      = 4,                            // a side, count or payload out of range
    };

    static constexpr uint32_t kMaxSide = 65535;

    // A block-compressed or plain image with its chain of levels
    struct Info
    {
        uint32_t        iWidth          = 0;
        uint32_t        iHeight         = 0;
        uint32_t        eFormat         = 0;                // texture format, 0 when not one the engine reads
        uint32_t        iMipCount       = 1;                // 1 .. full chain
        uint32_t        iFileMipCount   = 0;                // the count as the header stores it
        uint32_t        iDDSCode        = 0;                // DDS: 1, 3, 5 (DXT), 6, 7, 8, 9 (plain)
        uint32_t        iBytesPerPixel  = 0;                // of the decoded image: 3, or 4 with alpha
        const uint8_t  *pPayload        = nullptr;          // first byte after the header (and metadata)
        uint64_t        iPayloadBytes   = 0;                // bytes from there to the end of the data
        uint64_t        iNeededBytes    = 0;                // bytes the whole chain takes
    };

    // Levels of a texture format: log2 of the larger side + 1
    static uint32_t     ComputeFullMipCount ( uint32_t iWidth, uint32_t iHeight );

    // DDS ("DDS ") or DDZ ("DDZ ") header at the start of the data. The DDZ payload is the zlib stream;
    // its inflated size must be iNeededBytes, which is not checked here.
    static Result       ReadDDS             ( const uint8_t *pData, uint64_t iSize, bool bDDZ, Info &o );
    // A zlib stream into exactly iBytes at pDst: false when it gives fewer or is corrupt (more is ignored)
    static bool         InflateExactly      ( const uint8_t *pSrc, uint64_t iSrcBytes, uint8_t *pDst, uint64_t iBytes );

    // PVR, either header. bETC chooses the formats accepted: ETC1, else PVRTC 2 or 4 bits. Byte-swapped
    // version-3 headers are refused as a bad format. Info.iFileMipCount is the header's count as stored
    // (legacy: not counting level 0).
    static Result       ReadPVR             ( const uint8_t *pData, uint64_t iSize, bool bETC, Info &o );
    static constexpr uint32_t kPVRHeaderSize = 52;
    static bool         IsPVRVersion3       ( const uint8_t *pData, uint64_t iSize );

    // KTX holding ATC. The payload starts at the first level's 32-bit size; GatherKTXLevels copies the
    // levels one after the other into iNeededBytes at pDst, false when a level's size is short or
    // runs past the data.
    static Result       ReadKTX             ( const uint8_t *pData, uint64_t iSize, Info &o );
    static bool         GatherKTXLevels     ( const Info &o, const uint8_t *pData, uint64_t iSize, uint8_t *pDst );

    // TGA of types 2 and 10 (24 or 32 bits, no colour map)
    struct TGAInfo
    {
        uint32_t        iWidth          = 0;
        uint32_t        iHeight         = 0;
        uint8_t         iImageType      = 0;
        uint8_t         iColorMapType   = 0;
        uint8_t         iBitsPerPixel   = 0;
        uint8_t         iDescriptor     = 0;
        uint16_t        iOriginX        = 0;
        uint16_t        iOriginY        = 0;
        const uint8_t  *pPixels         = nullptr;          // after the header and ID bytes
        uint64_t        iPixelBytes     = 0;                // from there to the end of the data
        uint32_t        BytesPerPixel   ( ) const           { return iBitsPerPixel == 32 ? 4 : 3; }
        bool            IsTopDown       ( ) const           { return (iDescriptor & 0x20) != 0; }
    };
    static constexpr uint32_t kTGAHeaderSize = 18;
    // Header only: false below 18 bytes or when the ID bytes run past the data
    static bool         ReadTGAHeader       ( const uint8_t *pData, uint64_t iSize, TGAInfo &o );
    // kResultBadFormat for other types, a colour map or another bit count, kResultBadSize for a side of 0
    static Result       CheckTGA            ( const TGAInfo &o );
    // Width x height pixels R, G, B (A), bottom row first; raw or run-length packets (runs cut at the
    // pixels left); false, output partly written, when the data ends first
    static bool         DecodeTGA           ( const TGAInfo &o, uint8_t *pDst );
    // The "VLMX" slice count reached through the footer whose developer-area offset lies between the
    // header (and ID) and the end of the data; 0 when absent
    static uint32_t     ReadTGASliceCount   ( const uint8_t *pData, uint64_t iSize, const TGAInfo &o );

    // BMP: 24-bit uncompressed only; pixel offset and rows of ((3w + 3) & ~3) bytes inside the data
    struct BMPInfo
    {
        uint32_t        iWidth          = 0;
        uint32_t        iHeight         = 0;
        uint32_t        iCompression    = 0;
        uint16_t        iBitsPerPixel   = 0;
        uint32_t        iPixelOffset    = 0;
        uint32_t        iImageSize      = 0;
    };
    static Result       ReadBMP             ( const uint8_t *pData, uint64_t iSize, BMPInfo &o );
};

}} // namespace Corvane::EngineCore
