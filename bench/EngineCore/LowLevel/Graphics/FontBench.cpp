// Glyph layout of 10k characters of UTF-8 text (conversion, line breaking and measuring of every
// line) on a static font, beside decoding the same text with UTF8toUCS4 alone. And the first use
// of 200 characters on a fresh dynamic font (DejaVu Sans, 32-pixel cells, pages on an initialised
// null device), beside loading and rendering the same glyphs with FreeType alone.
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Unicode.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

static std::string MakeText( )
{
    std::string s;
    // Two literals are split because a hex escape takes in as many hex digits as follow: without
    // the gap, the 'c' of "ck" and the "12" would become part of the escape.
    const char *const kWords[] = { "font ", "gl\xC3\xBC" "ck ", "caf\xC3\xA9, ", "\xE2\x82\xAC" "12 ", "line.\n", "wrap " };
    // 7 leaves remainder 1 when divided by 6, so the words come in listed order, over and over.
    // The limit counts bytes and not characters, and the last word is kept whole.
    for (uint32_t i = 0; s.size() < 10000; ++i) s += kWords[(i * 7) % 6];
    return s;
}

static void BM_Font_LayoutText( benchmark::State &oState )
{
    const std::string s = MakeText();
    GFXFont *p = nullptr;
    GFXFont::Create(GFXFont::kFontTypeStatic, &p);
    // Two entries per byte of text and one more. Both calls below get this capacity next to n, the
    // number of entries in use.
    std::vector<uint16_t> a(2 * s.size() + 1);
    for (auto _ : oState)
    {
        uint32_t n = 0;
        uint16_t iCursor = 0xFFFF;
        p->ConvertTextToGlyphList(a.data(), uint32_t(a.size()), n, s.data(), uint32_t(s.size()), iCursor, true);
        bool bTruncated = false;
        // Works on the list made by the conversion and adds line breaks to it, so it has to run
        // before the lines are measured.
        const uint32_t iLines = p->ComputeGlyphListBreaks(a.data(), uint32_t(a.size()), n, false, 0.02f, 0.1f, 0.02f, 1.0f,
                                                          false, bTruncated, iCursor);
        float fWidth = 0.0f;
        uint32_t iStart = 0;
        // i goes up to n itself, because the last line has no break after it; i == n is tested
        // first, so a[n] is not read. With breaks at 3 and 7 and n = 9, the lines measured are (0,
        // 3), (4, 3) and (8, 1), given as start and length.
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
            // A result of 0 still moves on by one byte, so the loop ends on bytes that can't be
            // decoded too.
            i += n ? n : 1;
        }
        benchmark::DoNotOptimize(iSum);
    }
}
BENCHMARK(BM_Baseline_DecodeUTF8);

// ---------------------------------------------------------------------------------------------
// First use of 200 glyphs

namespace {

constexpr const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr uint32_t kPageSize = 512;                             // cells of 32 pixels

// Returns an empty string if the file can't be opened; no error is raised here.
std::string ReadFont( )
{
    std::ifstream f(kDejaVu, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// 200 distinct printable characters: ASCII, Latin-1 and Greek capitals.
std::vector<uint32_t> Characters( )
{
    // 94 ASCII characters, then 94 of Latin-1 without the invisible soft hyphen 0xAD, make 188.
    // The Greek loop adds the missing 12, 0x391 to 0x39C. BM_Font_FirstUseOf200Glyphs depends on
    // the total of 200.
    std::vector<uint32_t> a;
    for (uint32_t c = 0x21; c < 0x7F; ++c) a.push_back(c);
    for (uint32_t c = 0xA1; c <= 0xFF && a.size() < 189; ++c) if (c != 0xAD) a.push_back(c);
    for (uint32_t c = 0x391; a.size() < 200; ++c) if (c != 0x3A2) a.push_back(c);
    return a;
}

std::string Utf8( const std::vector<uint32_t> &a )
{
    std::string s;
    for (uint32_t c : a)
    {
        unsigned char b[8] = { };
        // The return value is the number of bytes written to b, so the zero padding is not
        // appended.
        s.append(reinterpret_cast<char *>(b), Unicode::UCS4toUTF8(c, b));
    }
    return s;
}

// What a dynamic font needs from the engine: a resource factory for its page textures and an
// initialised device (the null back-end creates and updates textures without hardware).
struct Engine
{
    Engine( )
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);              // the display probe stays headless
        Kernel *k = Kernel::GetInstance();
        // The kernel is given plain pointers to members of this object, so the Engine must outlive
        // each font that uses them.
        k->pResourceFactory = &oFactory;
        oDevice.Init(0, 0, 64, 64, false, false, 0, false, nullptr, false, false, true);
        k->pGFXDevice = &oDevice;
    }
    ~Engine( )
    {
        // The device is shut down while the kernel still points to it and to the factory. Both
        // pointers are cleared before the members die, so that none is left dangling.
        oDevice.Shutdown();
        Kernel *k = Kernel::GetInstance();
        k->pGFXDevice = nullptr;
        k->pResourceFactory = nullptr;
        GFXFont::Shutdown();
    }
    ResourceFactory oFactory;
    GFXDevice       oDevice;
};

void BM_Font_FirstUseOf200Glyphs( benchmark::State &oState )
{
    Engine e;
    const std::string sFont = ReadFont();
    const std::string sText = Utf8(Characters());
    for (auto _ : oState)
    {
        // Each pass needs a new font, since on a used one the glyphs would already exist. Creating
        // it and opening the face stay untimed.
        oState.PauseTiming();
        GFXFont *p = nullptr;
        GFXFont::Create(GFXFont::kFontTypeDynamic, &p);
        p->DynamicFontSetPreferredTextureSize(kPageSize);
        p->DynamicFontSetData(sFont.data(), uint32_t(sFont.size()));      // face opened, space made
        oState.ResumeTiming();

        p->DynamicFontGenerateGlyphs(sText.data(), uint32_t(sText.size()), true);

        oState.PauseTiming();
        // Tied to Characters(): 200 glyphs and two further slots. Changing the number of
        // characters means changing this value as well, or the run ends with an error.
        if (p->DynamicFontGetNextGlyphSlot() != 202) oState.SkipWithError("not every glyph was made");
        p->Release();
        oState.ResumeTiming();
    }
}
BENCHMARK(BM_Font_FirstUseOf200Glyphs)->Unit(benchmark::kMicrosecond);

void BM_Baseline_FreeTypeLoadAndRender200( benchmark::State &oState )
{
    const std::string sFont = ReadFont();
    const std::vector<uint32_t> aCodes = Characters();
    FT_Library pLibrary = nullptr;
    FT_Init_FreeType(&pLibrary);
    for (auto _ : oState)
    {
        oState.PauseTiming();
        FT_Face f = nullptr;
        // FreeType reads from the given memory without copying it, so sFont must live longer than
        // the face.
        FT_New_Memory_Face(pLibrary, reinterpret_cast<const FT_Byte *>(sFont.data()), FT_Long(sFont.size()), 0, &f);
        // Sizes are in 1/64 point: 512 / 16 = 32, times 64. With a resolution of 0, FreeType
        // assumes 72 dpi, where a point is a pixel, so this gives the 32-pixel size.
        FT_Set_Char_Size(f, FT_F26Dot6(kPageSize / 16) * 64, FT_F26Dot6(kPageSize / 16) * 64, 0, 0);
        oState.ResumeTiming();

        uint32_t iSum = 0;
        for (uint32_t c : aCodes)
        {
            // A character the font lacks gets index 0, and its "missing glyph" shape is loaded;
            // only a real failure skips the character.
            if (FT_Load_Glyph(f, FT_Get_Char_Index(f, c), FT_LOAD_TARGET_LIGHT) != 0) continue;
            if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
            // Adding up the bitmap heights gives DoNotOptimize a value that depends on each
            // rendered glyph.
            iSum += f->glyph->bitmap.rows;
        }
        benchmark::DoNotOptimize(iSum);

        oState.PauseTiming();
        // A face is opened in each pass and so closed in each, ahead of the library it belongs to.
        FT_Done_Face(f);
        oState.ResumeTiming();
    }
    FT_Done_FreeType(pLibrary);
}
BENCHMARK(BM_Baseline_FreeTypeLoadAndRender200)->Unit(benchmark::kMicrosecond);

} // namespace
