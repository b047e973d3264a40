// Glyph layout of 10k characters of UTF-8 text (conversion, line breaking and measuring of every
// line) on a static font, beside decoding the same text with UTF8toUCS4 alone.
#include "EngineCore/LowLevel/Core/Unicode.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

static std::string MakeText( )
{
    std::string s;
    const char *const kWords[] = { "font ", "gl\xC3\xBC" "ck ", "caf\xC3\xA9, ", "\xE2\x82\xAC" "12 ", "line.\n", "wrap " };
    for (uint32_t i = 0; s.size() < 10000; ++i) s += kWords[(i * 7) % 6];
    return s;
}

static void BM_Font_LayoutText( benchmark::State &oState )
{
    const std::string s = MakeText();
    GFXFont *p = nullptr;
    GFXFont::Create(GFXFont::kFontTypeStatic, &p);
    std::vector<uint16_t> a(2 * s.size() + 1);
    for (auto _ : oState)
    {
        uint32_t n = 0;
        uint16_t iCursor = 0xFFFF;
        p->ConvertTextToGlyphList(a.data(), uint32_t(a.size()), n, s.data(), uint32_t(s.size()), iCursor, true);
        bool bTruncated = false;
        const uint32_t iLines = p->ComputeGlyphListBreaks(a.data(), uint32_t(a.size()), n, false, 0.02f, 0.1f, 0.02f, 1.0f,
                                                          false, bTruncated, iCursor);
        float fWidth = 0.0f;
        uint32_t iStart = 0;
        for (uint32_t i = 0; i <= n; ++i)
            if (i == n || a[i] == GFXFont::kGlyphLineBreak) { fWidth += p->ComputeGlyphListWidth(a.data(), false, 0.02f, iStart, i - iStart); iStart = i + 1; }
        benchmark::DoNotOptimize(iLines);
        benchmark::DoNotOptimize(fWidth);
    }
    p->Release();
}
BENCHMARK(BM_Font_LayoutText);

static void BM_Baseline_DecodeUTF8( benchmark::State &oState )
{
    const std::string s = MakeText();
    for (auto _ : oState)
    {
        uint32_t iSum = 0;
        const unsigned char *q = reinterpret_cast<const unsigned char *>(s.c_str());
        for (size_t i = 0; i < s.size();)
        {
            unsigned int c = 0;
            const uint8_t n = Unicode::UTF8toUCS4(q + i, &c);
            iSum += c;
            i += n ? n : 1;
        }
        benchmark::DoNotOptimize(iSum);
    }
}
BENCHMARK(BM_Baseline_DecodeUTF8);
