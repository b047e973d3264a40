/*
 * Rasterises characters with FreeType on demand and packs them into texture pages that fill in
 * slot order. Setting font data drops the old face and pages and opens a new face, which fixes the
 * page size and makes the space glyph first. Text must go through generation before conversion to
 * glyph indexes, because lookup creates nothing. New pixels collect in a memory copy of the last
 * page and reach its texture when the page fills or that texture is next requested.
 */
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Unicode.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int kLogResources = 3;
constexpr uint32_t kMinPageSize = 16;           // a smaller page would have cells of 0 texels

// One library object for every font, from the first face opened until Shutdown.
FT_Library pLibrary = nullptr;

} // namespace

// FreeType frees remaining faces along with the library, so fonts must close theirs first or their
// pFace dangles. The null pointer lets a later face opening initialise the library again.
void GFXFont::Shutdown( )
{
    if (pLibrary == nullptr) return;
    FT_Done_FreeType(pLibrary);
    pLibrary = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Face

bool GFXFont::DynamicFontFaceOpen( )
{
    if (pFace != nullptr) return true;
    if (oFontFile.GetDataSize() == 0) return false;
    if (pLibrary == nullptr && FT_Init_FreeType(&pLibrary) != 0)
    {
        pLibrary = nullptr;
        return false;
    }
    // The face reads the font's own bytes for as long as it lives: it is closed before they change.
    FT_Face p = nullptr;
    if (FT_New_Memory_Face(pLibrary, oFontFile.GetData(), FT_Long(oFontFile.GetDataSize()), 0, &p) != 0) return false;
    pFace = p;

    // The smallest of preference, device limit and rounded kernel option wins; an option of 0 sets
    // no limit. A preference of 2048, a device limit of 4096 and an option of 1024 give pages of
    // 1024 and cells of 64 texels.
    uint32_t n = iPreferredPageSize;
    const GFXDevice *pDevice = Kernel::GetInstance()->pGFXDevice;
    if (pDevice && pDevice->GetCaps()->iMaxTextureSize > 0 && uint32_t(pDevice->GetCaps()->iMaxTextureSize) < n)
        n = uint32_t(pDevice->GetCaps()->iMaxTextureSize);
    const uint32_t iOption = Kernel::GetInstance()->GetMaxDynamicFontSize();
    if (iOption != 0)
    {
        const uint32_t iLimit = Math::GetNearestPowerOf2(iOption, false);
        if (iLimit < n) n = iLimit;
    }
    iPageSize = uint16_t(n < kMinPageSize ? kMinPageSize : n);

    // The glyph size is set once here, so that every glyph, the first included, loads at the
    // size of a cell.
    const FT_F26Dot6 iCell = FT_F26Dot6(iPageSize / 16) * 64;
    // Sizes are in 1/64 point, and zero resolutions mean 72 dpi, where a point is a pixel: a page
    // of 512 gives 32 x 64 = 2048, an em of 32 pixels.
    FT_Set_Char_Size(p, iCell, iCell, 0, 0);
    // The space later stands in for characters without a glyph. The face counts as open even when
    // this call fails.
    DynamicFontGenerateGlyph(32);
    return true;
}

void GFXFont::DynamicFontFaceClose( )
{
    if (pFace == nullptr) return;
    FT_Done_Face(pFace);
    pFace = nullptr;
}

bool GFXFont::DynamicFontImportData( const String &sPath )
{
    FILE *pStream = std::fopen(sPath.GetSafeBuffer(), "rb");
    if (pStream == nullptr) return false;
    Buffer oRead;
    const bool bRead = oRead.LoadFromFile(pStream, 0, 0);
    std::fclose(pStream);
    if (!bRead) return false;
    return DynamicFontSetData(oRead.GetData(), oRead.GetDataSize());
}

// p must not point into the font's own data, which is emptied before p is read. The pages go
// before the face opens, because opening may choose another page size and fills a slot at once.
// With n = 0 the font ends up without face or pages and the result is false.
bool GFXFont::DynamicFontSetData( const void *p, uint32_t n )
{
    DynamicFontFaceClose();
    oFontFile.Empty(true);
    if (n > 0 && !oFontFile.AddData(n, p)) return false;
    DynamicFontPageDestroyAll();
    return DynamicFontFaceOpen();
}

void GFXFont::DynamicFontSetPreferredTextureSize( uint16_t n )
{
    if (n == 1 || GFXTexture::IsPowerOfTwo(n)) { iPreferredPageSize = n; return; }
    iPreferredPageSize = n == 0 ? 2 : uint16_t(Math::GetNearestPowerOf2(n, false));
}

// ---------------------------------------------------------------------------------------------
// Glyphs

bool GFXFont::DynamicFontGenerateGlyphs( const char *pText, uint32_t iLength, bool bUTF8 )
{
    // True does not mean that each character got a glyph: a failed one stays unmapped and is tried
    // again the next time it occurs.
    if (eFontType != kFontTypeDynamic) return false;
    if (pText == nullptr) return true;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(pText);
    uint32_t iOffset = 0;
    while (iOffset < iLength)
    {
        uint32_t iCode = p[iOffset];
        uint32_t n = 1;
        if (bUTF8)
        {
            // Near the end the sequence (up to six bytes) is decoded from a zero-padded copy: never
            // past the text.
            unsigned char aTail[7] = { 0, 0, 0, 0, 0, 0, 0 };
            const unsigned char *q = p + iOffset;
            if (iLength - iOffset < 6) { std::memcpy(aTail, q, iLength - iOffset); q = aTail; }
            unsigned int iDecoded = 0;
            n = Unicode::UTF8toUCS4(q, &iDecoded);
            // A zero length cannot advance the offset, so the loop would never end.
            if (n == 0) break;
            iCode = iDecoded;
        }
        if (GetGlyphIndexFromCharCode(iCode) == kGlyphNone) DynamicFontGenerateGlyph(iCode);
        iOffset += n;
    }
    return true;
}

bool GFXFont::DynamicFontGenerateGlyph( uint32_t iCode )
{
    if (pFace == nullptr) return false;
    FT_Face f = pFace;
    // Without a character map the code itself serves as glyph index. With one, an unknown code
    // gives index 0, the font's missing-glyph image, which is then handled like any other glyph.
    const FT_UInt iIndex = f->charmap ? FT_Get_Char_Index(f, FT_ULong(iCode)) : FT_UInt(iCode);
    if (FT_Load_Glyph(f, iIndex, FT_LOAD_TARGET_LIGHT) != 0) return false;
    FT_Glyph pGlyph = nullptr;
    // This copy is owned here, so each exit below must free it. The bitmap conversion replaces
    // pGlyph and frees the outline on success and leaves pGlyph alone on failure, so one
    // FT_Done_Glyph fits both cases.
    if (FT_Get_Glyph(f->glyph, &pGlyph) != 0) return false;
    FT_BBox oBox;
    FT_Glyph_Get_CBox(pGlyph, FT_GLYPH_BBOX_PIXELS, &oBox);
    const uint32_t iCell = iPageSize / 16u;
    FT_Set_Char_Size(f, FT_F26Dot6(iCell) * 64, FT_F26Dot6(iCell) * 64, 0, 0);

    const FT_Bitmap *pBitmap = nullptr;
    FT_BitmapGlyph pBitmapGlyph = nullptr;
    if (FT_Glyph_To_Bitmap(&pGlyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0 && pGlyph->format == FT_GLYPH_FORMAT_BITMAP)
    {
        pBitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(pGlyph);
        pBitmap = &pBitmapGlyph->bitmap;
    }
    const bool bPixels = pBitmap != nullptr && pBitmap->buffer != nullptr;
    if (!bPixels && iCode != 32 && iCode != 0xA0 && iCode != 0x3000)
    {
        FT_Done_Glyph(pGlyph);
        return false;
    }

    // The next slot; page 255 belongs to the control codes, so generation stops before it.
    const uint32_t iPage = iNextGlyphSlot >> 8, iSlot = iNextGlyphSlot & 0xFFu;
    // Slots advance in order, so at most one page has to be added. After slot 255 of page 254 the
    // counter is 0xFF00 and further glyphs are refused.
    if (iPage >= kControlPage || (iPage >= aPages.GetCount() && !DynamicFontPageCreate()) || iPage >= aPages.GetCount())
    {
        FT_Done_Glyph(pGlyph);
        return false;
    }
    GlyphPage &oPage = aPages[iPage];

    if (bPixels)
    {
        // Slots run left to right, but their rows start at the last texel rows: with cells of 32,
        // slot 33 is column 1 of row 2 and starts at x = 32, y = 32 x 13 = 416.
        const uint32_t x0 = iCell * (iSlot % 16u), y0 = iCell * (15u - iSlot / 16u);
        const int32_t iLeft = pBitmapGlyph->left;
        const uint32_t iRows = pBitmap->rows, iWidth = pBitmap->width;
        // The bitmap's rows run top first, the cell's bottom first, so the copy starts at the last
        // kept row and moves up. A bitmap taller than the cell loses its lowest rows.
        const int32_t L = int32_t(iRows < iCell ? iRows : iCell) - 1;
        GFXColor *pTexels = aTexelCache.GetData();
        uint32_t h = 0;
        // Columns are clipped to the cell: a negative bearing or a bitmap wider than the cell
        // must not reach the neighbours or leave the cache.
        int32_t cFirst = -iLeft, cEnd = int32_t(iCell) - iLeft;
        if (cFirst < 0) cFirst = 0;
        if (cEnd > int32_t(iWidth)) cEnd = int32_t(iWidth);
        for (int32_t k = L; k >= 0; --k)
        {
            const unsigned char *pRow = pBitmap->buffer + ptrdiff_t(k) * pBitmap->pitch;
            if (h == 0)
                for (uint32_t c = 0; c < iWidth; ++c)
                    if (pRow[c] != 0) { h = uint32_t(k) + 1; break; }
            GFXColor *pOut = pTexels + size_t(y0 + uint32_t(L - k)) * iPageSize + x0;
            for (int32_t c = cFirst; c < cEnd; ++c) pOut[c + iLeft].SetR8G8B8A8(uint32_t(pRow[c]) * 0x01010101u);
        }
        const float fInvCell = 1.0f / float(iCell);
        // The left bearing counts towards the width: with cells of 32, left 2 and width 14 give 16
        // / 32 x 255 = 127.5, stored as 127.
        const int32_t iW = int32_t(double(int32_t(iWidth) + iLeft) * double(fInvCell) * 255.0);
        oPage.aWidths[iSlot] = uint16_t(iW) > 255 ? 255 : uint8_t(iW);
        const int32_t iH = int32_t(double(h) * double(fInvCell) * 255.0);
        oPage.aHeights[iSlot] = uint16_t(iH) > 255 ? 255 : uint8_t(iH);
        const float fInvSpan = Math::InvIfNotNull(float(f->bbox.yMax - f->bbox.yMin));
        // The font's box sets how far the baseline lies above the line bottom, and the glyph's
        // lowest pixel shifts that. A box from -500 to 1500 gives 500 / 2000 x 127 = 31.75; a
        // glyph reaching 4 pixels below the baseline in a cell of 32 adds -15.875, which is stored
        // as 15.
        const float fBase = float(double(-f->bbox.yMin) * double(fInvSpan) * 127.0);
        const int32_t iY = int32_t(double(fInvCell) * double(oBox.yMin) * 127.0 + double(fBase));
        oPage.aYOffsets[iSlot] = int8_t(uint8_t(iY & 0xFF));
        bTexelCacheDirty = true;
    }
    else
    {
        // A blank glyph advances by 127 / 255, about half the text height.
        oPage.aWidths[iSlot] = 127;
        oPage.aHeights[iSlot] = 0;
        oPage.aYOffsets[iSlot] = 0;
    }

    oCharMap.Add(iCode, uint16_t((iPage << 8) | iSlot));
    if (iSlot < 255) ++iNextGlyphSlot;
    else
    {
        // Creating the next page wipes the cache, so a full page must be uploaded now or its
        // unsent glyphs would be lost.
        DynamicFontPageUploadTexelCache(uint8_t(iPage));
        iNextGlyphSlot = uint16_t((iPage + 1) << 8);
    }
    FT_Done_Glyph(pGlyph);
    return true;
}

bool GFXFont::DynamicFontComputeGlyphListPages( const uint16_t *pGlyphs, uint32_t iCount, Array<uint8_t, 0> &aPageList ) const
{
    if (eFontType != kFontTypeDynamic) return false;
    if (pGlyphs == nullptr) return true;
    for (uint32_t i = 0; i < iCount; ++i)
    {
        // The high byte is the page, so skipping 255 leaves out line break markers (0xFFFF) as
        // well as control glyphs. Pages already in the list stay.
        const uint8_t iPage = uint8_t(pGlyphs[i] >> 8);
        if (iPage != kControlPage) aPageList.AddIfNotPresent(iPage);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Pages

bool GFXFont::DynamicFontPageCreate( )
{
    if (eFontType != kFontTypeDynamic) return false;
    const uint32_t n = uint32_t(iPageSize) * iPageSize;
    aTexelCache.RemoveAll(false);
    if (!aTexelCache.Reserve(n) || aTexelCache.AddEmpty(n, false) == Array<GFXColor, 0>::kInvalidIndex) return false;
    std::memset(static_cast<void *>(aTexelCache.GetData()), 0, size_t(n) * sizeof(GFXColor));
    bTexelCacheDirty = false;

    ResourceFactory *pFactory = GetFactory();
    GFXTexture *pTexture = pFactory ? static_cast<GFXTexture *>(pFactory->CreateTemporaryResource(kTypeTexture)) : nullptr;
    if (pTexture == nullptr) return false;
    const uint32_t iPage = aPages.Add(GlyphPage());
    if (iPage == Array<GlyphPage, 0>::kInvalidIndex) { pTexture->Release(); return false; }
    if (!pTexture->CreateColor32(iPageSize, iPageSize, 1, GFXTexture::kUsageStatic, 0, GFXColor(0.0f, 0.0f, 0.0f, 0.0f),
                                 aTexelCache.GetData(), uint64_t(n) * 4u, GFXTexture::kFormatR8G8B8A8, 1))
    {
        pTexture->Release();
        // The entry goes too, so that the page count keeps matching the slot counter and a later
        // glyph can retry the creation.
        aPages.RemoveLast();
        return false;
    }
    Log::MessageF(kLogResources, "Created dynamic font page %d (%dx%d)", int(iPage), int(iPageSize), int(iPageSize));
    aPages[iPage].pTexture = pTexture;
    return true;
}

void GFXFont::DynamicFontPageUploadTexelCache( uint8_t iPage )
{
    // iPage must be the page the cache holds, the last one; another page would be overwritten with
    // its texels.
    if (!bTexelCacheDirty || iPage >= aPages.GetCount() || aTexelCache.IsEmpty()) return;
    if (aPages[iPage].pTexture) aPages[iPage].pTexture->UpdateData(aTexelCache.GetData(), 0, 0, 0, 0, 0, 0, 1);
    bTexelCacheDirty = false;
}

GFXTexture *GFXFont::DynamicFontGetPageTexture( uint8_t iPage )
{
    if (iPage >= aPages.GetCount()) return nullptr;
    if (bTexelCacheDirty && iPage + 1u == aPages.GetCount()) DynamicFontPageUploadTexelCache(iPage);
    return aPages[iPage].pTexture;
}

void GFXFont::DynamicFontPageDestroy( uint8_t iPage )
{
    if (iPage >= aPages.GetCount()) return;
    if (aPages[iPage].pTexture) aPages[iPage].pTexture->Release();
    if (aPages[iPage].pShadowTexture) aPages[iPage].pShadowTexture->Release();
    // Later pages would move down by one while glyph indexes still name their old numbers, so
    // pages have to be removed from the end.
    aPages.RemoveAt(iPage);
}

void GFXFont::DynamicFontPageDestroyAll( )
{
    while (!aPages.IsEmpty()) DynamicFontPageDestroy(uint8_t(aPages.GetCount() - 1));
    aPages.RemoveAll();
    aTexelCache.RemoveAll();
    bTexelCacheDirty = false;
    // Glyph indexes point into the pages: they go with them, and the slots start again.
    if (eFontType == kFontTypeDynamic)
    {
        // Glyph lists converted before this hold stale indexes and must be converted again.
        oCharMap.RemoveAll();
        iNextGlyphSlot = 1;
    }
}

}} // namespace Corvane::EngineCore
