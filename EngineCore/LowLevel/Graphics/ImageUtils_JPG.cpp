// JPEG reading and writing of ImageUtils through libjpeg. Every library error ends in a longjmp back
// to the small function that called setjmp; no object with a destructor lives in those frames and no
// C++ exception crosses the library. All state is per call, so any thread may decode or encode.
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <jerror.h>

namespace Corvane { namespace EngineCore {

namespace {

constexpr uint32_t kJPEGHeaderRoom = 4096;             // markers, tables and headers of a baseline file

struct ErrorManager
{
    jpeg_error_mgr  oBase;
    std::jmp_buf    oJump;
};

extern "C" void OnJPEGError( j_common_ptr p )
{
    std::longjmp(reinterpret_cast<ErrorManager *>(p->err)->oJump, 1);
}

extern "C" void OnJPEGMessage( j_common_ptr ) { }               // warnings are not printed

void InitErrors( ErrorManager &e )
{
    jpeg_std_error(&e.oBase);
    e.oBase.error_exit = &OnJPEGError;
    e.oBase.output_message = &OnJPEGMessage;
}

// What a decoding asks and the temporary image it may need (freed by the caller).
struct DecodeJob
{
    const uint8_t  *pData;
    uint32_t        iSize;
    uint32_t        iWidth;                             // 0: header only
    uint32_t        iHeight;
    uint8_t        *pDst;
    uint8_t        *pTemp;
    uint32_t        iFileWidth;
    uint32_t        iFileHeight;
    bool            bHeaderOnly;
};

// Header (and, unless asked for the header only, the scan lines) into the job.
bool RunDecode( DecodeJob &j )
{
    jpeg_decompress_struct d;
    ErrorManager e;
    InitErrors(e);
    d.err = &e.oBase;
    if (setjmp(e.oJump))
    {
        jpeg_destroy_decompress(&d);
        return false;
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, j.pData, j.iSize);
    jpeg_read_header(&d, TRUE);
    j.iFileWidth = d.image_width;
    j.iFileHeight = d.image_height;
    if (d.jpeg_color_space != JCS_RGB && d.jpeg_color_space != JCS_YCbCr) { jpeg_destroy_decompress(&d); return false; }
    if (j.bHeaderOnly) { jpeg_destroy_decompress(&d); return true; }

    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    if (d.output_components != 3) { jpeg_destroy_decompress(&d); return false; }
    const uint32_t w = d.output_width, h = d.output_height;
    uint8_t *pTarget = j.pDst;
    if (w != j.iWidth || h != j.iHeight)
    {
        const uint64_t n = uint64_t(w) * h * 3;
        if (n == 0 || n > 0xFFFFFFF0u || !Memory::AllocSizedBlock(uint32_t(n), j.pTemp)) { jpeg_destroy_decompress(&d); return false; }
        pTarget = j.pTemp;
    }
    // From the last row upward: the image's bottom row comes first.
    while (d.output_scanline < h)
    {
        JSAMPROW pRow = pTarget + size_t(h - 1 - d.output_scanline) * w * 3;
        jpeg_read_scanlines(&d, &pRow, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return true;
}

// A fixed memory destination: running out of room is an error, not a wait.
struct Destination
{
    jpeg_destination_mgr    oBase;
    uint8_t                *pData;
    uint32_t                iCapacity;
};

extern "C" void OnInitDestination( j_compress_ptr p )
{
    Destination *pDest = reinterpret_cast<Destination *>(p->dest);
    pDest->oBase.next_output_byte = pDest->pData;
    pDest->oBase.free_in_buffer = pDest->iCapacity;
}

extern "C" boolean OnEmptyOutput( j_compress_ptr p )
{
    p->err->msg_code = JERR_BUFFER_SIZE;
    p->err->error_exit(reinterpret_cast<j_common_ptr>(p));
    return FALSE;
}

extern "C" void OnTermDestination( j_compress_ptr ) { }

struct EncodeJob
{
    uint32_t        iWidth;
    uint32_t        iHeight;
    const uint8_t  *pSrc;                               // R, G, B
    uint8_t        *pDst;
    uint32_t        iCapacity;
    uint32_t        iWritten;
    int             iQuality;
};

bool RunEncode( EncodeJob &j )
{
    jpeg_compress_struct c;
    ErrorManager e;
    Destination oDest;
    InitErrors(e);
    c.err = &e.oBase;
    if (setjmp(e.oJump))
    {
        jpeg_destroy_compress(&c);
        return false;
    }
    jpeg_create_compress(&c);
    oDest.oBase.init_destination = &OnInitDestination;
    oDest.oBase.empty_output_buffer = &OnEmptyOutput;
    oDest.oBase.term_destination = &OnTermDestination;
    oDest.pData = j.pDst;
    oDest.iCapacity = j.iCapacity;
    c.dest = &oDest.oBase;
    c.image_width = j.iWidth;
    c.image_height = j.iHeight;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, j.iQuality, TRUE);
    jpeg_start_compress(&c, TRUE);
    // The buffer's last row first: its first row becomes the bottom of the image.
    while (c.next_scanline < j.iHeight)
    {
        JSAMPROW pRow = const_cast<uint8_t *>(j.pSrc) + size_t(j.iHeight - 1 - c.next_scanline) * j.iWidth * 3;
        jpeg_write_scanlines(&c, &pRow, 1);
    }
    jpeg_finish_compress(&c);
    j.iWritten = uint32_t(j.iCapacity - oDest.oBase.free_in_buffer);
    jpeg_destroy_compress(&c);
    return true;
}

} // namespace

bool ImageUtils::ReadHeaderInfosJPG( const char *pPath, uint32_t &w, uint32_t &h )
{
    File oFile;
    if (pPath == nullptr || !oFile.OpenForLoad(pPath, true)) return false;
    if (oFile.GetLength() == 0)
    {
        Log::WarningF(3, "Null size image file : '%s'", pPath);
        return false;
    }
    return ReadHeaderInfosJPG(oFile.GetStream().GetData(), oFile.GetLength(), w, h);
}

bool ImageUtils::ReadHeaderInfosJPG( const uint8_t *p, uint32_t iSize, uint32_t &w, uint32_t &h )
{
    if (p == nullptr || iSize == 0) return false;
    DecodeJob j { p, iSize, 0, 0, nullptr, nullptr, 0, 0, true };
    if (!RunDecode(j)) return false;
    w = j.iFileWidth;
    h = j.iFileHeight;
    return true;
}

bool ImageUtils::DecompressJPG( const uint8_t *p, uint32_t iSize, uint32_t w, uint32_t h, uint8_t *pDst )
{
    if (p == nullptr || iSize == 0 || w == 0 || h == 0 || pDst == nullptr) return false;
    DecodeJob j { p, iSize, w, h, pDst, nullptr, 0, 0, false };
    bool bOK = RunDecode(j);
    if (bOK && j.pTemp) Resample(j.iFileWidth, j.iFileHeight, 3, j.pTemp, w, h, pDst);
    Memory::FreeSizedBlock(j.pTemp);
    return bOK;
}

bool ImageUtils::CompressJPG( uint32_t w, uint32_t h, uint32_t m, const uint8_t *pSrc, uint8_t *pDst, uint32_t &ioSize,
                              uint8_t iQuality, bool )
{
    if (m != 3 || pSrc == nullptr || pDst == nullptr || w == 0 || h == 0 || w > 65500 || h > 65500 || ioSize == 0) return false;
    EncodeJob j { w, h, pSrc, pDst, ioSize, 0, iQuality };
    if (!RunEncode(j)) return false;
    ioSize = j.iWritten;
    return true;
}

bool ImageUtils::WriteJPG( const char *pPath, uint32_t w, uint32_t h, uint32_t m, const uint8_t *pSrc, uint8_t iQuality, bool bSwapRedBlue )
{
    if (pPath == nullptr || m != 3 || pSrc == nullptr || w == 0 || h == 0 || w > 65500 || h > 65500) return false;
    // Room for the pixels' size plus the headers, so that small images fit too.
    const uint64_t n = uint64_t(w) * h * 3, iRoom = n + kJPEGHeaderRoom;
    if (iRoom > 0xFFFFFFF0u) return false;
    uint8_t *pOut = nullptr, *pSwapped = nullptr;
    bool bOK = Memory::AllocSizedBlock(uint32_t(iRoom), pOut);
    if (bOK && bSwapRedBlue)
    {
        bOK = Memory::AllocSizedBlock(uint32_t(n), pSwapped);
        if (bOK) bOK = Convert(w, h, pSrc, kPixelFormatB8G8R8, pSwapped, kPixelFormatR8G8B8);
    }
    uint32_t iSize = uint32_t(iRoom);
    if (bOK) bOK = CompressJPG(w, h, 3, pSwapped ? pSwapped : pSrc, pOut, iSize, iQuality, false);
    if (bOK)
    {
        FILE *f = std::fopen(pPath, "wb");
        bOK = f != nullptr && std::fwrite(pOut, 1, iSize, f) == iSize;
        if (f && std::fclose(f) != 0) bOK = false;
    }
    Memory::FreeSizedBlock(pOut);
    Memory::FreeSizedBlock(pSwapped);
    return bOK;
}

}} // namespace Corvane::EngineCore
