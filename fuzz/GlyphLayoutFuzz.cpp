// Text and layout parameters from the input through conversion, shaping, right to left, width and
// line breaking, on a static font of the Arabic layout and on a dynamic font (DejaVu Sans when the
// system has it; no device, so its glyphs stay ungenerated). The first six bytes choose the font,
// the flags and the sizes; the rest is the text.
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Vector2.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

struct Fonts
{
    Fonts( )
    {
        Log::Enable(false);
        GFXFont::Create(GFXFont::kFontTypeStatic, &pStatic);
        pStatic->StaticFontSetCodePage(GFXFont::kCodePageArabic);
        for (uint32_t g = 0; g < 256; ++g) pStatic->StaticFontSetGlyphWidth(uint8_t(g), float(g % 7) / 6.0f);
        GFXFont::Create(GFXFont::kFontTypeDynamic, &pDynamic);
        std::ifstream s("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        const std::string sFont((std::istreambuf_iterator<char>(s)), std::istreambuf_iterator<char>());
        pDynamic->DynamicFontSetData(sFont.data(), uint32_t(sFont.size()));
        Log::Enable(true);
    }
    GFXFont *pStatic = nullptr, *pDynamic = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 6 || iSize > (1u << 16)) return 0;
    static Fonts oFonts;
    const uint8_t iFlags = pData[0];
    GFXFont *p = (iFlags & 1) ? oFonts.pDynamic : oFonts.pStatic;
    const bool bUTF8 = (iFlags & 2) != 0, bFixed = (iFlags & 4) != 0, bTruncate = (iFlags & 8) != 0;
    const float fTextHeight = float(pData[1]) / 255.0f, fAspect = float(pData[2]) / 32.0f;
    const float fLetterSpacing = float(int8_t(pData[3])) / 64.0f, fLineSpacing = float(int8_t(pData[4])) / 64.0f;
    const char *pText = reinterpret_cast<const char *>(pData + 6);
    const uint32_t n = uint32_t(iSize - 6);

    // Capacity from the input too: the operations must keep within it whatever it is.
    const uint32_t iCapacity = (iFlags & 16) ? 2 * n + 1 : n / 2 + 1;
    std::vector<uint16_t> aGlyphs(iCapacity);
    std::vector<Vector2> aPositions(iCapacity);
    std::vector<float> aWidths(iCapacity);
    uint32_t iCount = 0;
    uint16_t iCursor = uint16_t(pData[5] * 3);
    if (!p->ConvertTextToGlyphList(aGlyphs.data(), iCapacity, iCount, pText, n, iCursor, bUTF8)) return 0;
    bool bTruncated = false;
    p->ComputeGlyphListBreaks(aGlyphs.data(), iCapacity, iCount, bFixed, fLetterSpacing, fLineSpacing, fTextHeight, fAspect,
                              bTruncate, bTruncated, iCursor, (iFlags & 32) ? aPositions.data() : nullptr, aWidths.data());
    // Per line, as the text draw does: shape, reorder, measure.
    uint32_t iStart = 0;
    for (uint32_t i = 0; i <= iCount && i < iCapacity; ++i)
    {
        if (i < iCount && aGlyphs[i] != GFXFont::kGlyphLineBreak) continue;
        p->ConvertGlyphListToCursive(aGlyphs.data(), iStart, i - iStart);
        if (iFlags & 64) p->ConvertGlyphListToRTL(aGlyphs.data(), iStart, i - iStart);
        p->ComputeGlyphListWidth(aGlyphs.data(), bFixed, fLetterSpacing, iStart, i - iStart);
        iStart = i + 1;
    }
    return 0;
}
