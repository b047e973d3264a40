// 2D drawing on the null back-end (every draw counted, nothing sent): 10,000 rectangles through
// the cached unit quad against 10,000 written into the 2D rendering buffer (both reported), and the
// glyphs of a 10,000-glyph text already broken into lines against a plain loop writing four
// vertices per glyph into the same buffer (baseline BM_Baseline_PlainGlyphQuads).
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace Corvane::EngineCore;

namespace {

// Each benchmark creates its own Device, whose constructor initialises it and opens a 2D pass that
// the destructor closes, so all draws in between belong to one pass. The rectangle pair shares one
// loop and differs only in a clip value that selects the path. The text pair works on the same
// string: one passes it to Draw2DText, the other writes vertices straight into the 2D buffer after
// one untimed text draw has prepared it.
constexpr int kRectangles = 10000;
constexpr int kGlyphs = 10000;
constexpr int kLineLength = 80;

class Device : public GFXDeviceTestAccess
{
public:
    Device( )
    {
        // Has to come before Init, because SDL reads this variable when its video subsystem
        // starts; the offscreen driver needs no display.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Log::Enable(false);
        Init(0, 0, 1280, 720, false, false, 0, false, nullptr, false, false, true);
        Caps &c = MutableCaps();
        c.bFixedFunction = c.bTextureCombine = c.bLines = c.bAppendToDynamicBuffers = c.bQuads = true;
        c.iMaxTextureUnits = 4;
        SetDriver(kDriverOpenGL);               // the draws are counted; the null back-end sends nothing
        Draw2DBegin(false, 1.0f);
    }
    ~Device( )
    {
        // The pass is ended while the driver it was begun with is still selected; only then does
        // the device return to the null driver for its base destructor.
        Draw2DEnd();
        SetDriver(kDriverNULL);
    }
    GFXVertexBuffer *Buffer2D( ) { return Dynamic(kDynamicBuffer2DRendering).pBuffer; }
};

GFXColor White( ) { GFXColor c; c.SetR8G8B8A8(0xFFFFFFFFu); return c; }

void Rectangles( benchmark::State &state, float fClip )
{
    auto d = std::make_unique<Device>();
    const GFXColor c = White();
    for (auto _ : state)
        for (int i = 0; i < kRectangles; ++i)
        {
            // Lays out a grid of 100 by 100 with a step of 0.02. For i = 250 the column is 50 and
            // the row 2, giving x = 0.0 and y = -0.96. The side of 0.015 leaves gaps, and the last
            // edge is 0.995, inside the -1 to 1 range.
            const float x = float(i % 100) * 0.02f - 1.0f, y = float(i / 100) * 0.02f - 1.0f;
            benchmark::DoNotOptimize(d->Draw2DRectangle(Vector2(x, y), Vector2(x + 0.015f, y + 0.015f), 0.0f, true, c, 0, nullptr,
                                                        fClip, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 4));
        }
    state.SetItemsProcessed(state.iterations() * kRectangles);
}

void BM_Rectangles_CachedQuad( benchmark::State &state ) { Rectangles(state, 0.0f); }
void BM_Rectangles_Written( benchmark::State &state )    { Rectangles(state, 0.001f); }   // a cut sends them to the buffer
BENCHMARK(BM_Rectangles_CachedQuad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rectangles_Written)->Unit(benchmark::kMicrosecond);

// 125 lines of 79 letters and a line feed
std::string MakeText( )
{
    std::string s;
    // Index 79 is the first line feed, and index 80 starts the next line with 'c' because 80 % 26
    // is 2. 10,000 divides evenly by 80, so the text ends with a line feed.
    for (int i = 0; i < kGlyphs; ++i) s += (i % kLineLength == kLineLength - 1) ? '\n' : char('a' + i % 26);
    return s;
}

void BM_Text_10000Glyphs( benchmark::State &state )
{
    auto d = std::make_unique<Device>();
    DrawFixtures::Texture oTexture(5, 1, true);
    GFXFont *pFont = nullptr;
    GFXFont::Create(GFXFont::kFontTypeStatic, &pFont);
    pFont->StaticFontSetTexture(&oTexture);
    const std::string s = MakeText();
    // A box as tall as the lines, every line on screen
    for (auto _ : state)
        benchmark::DoNotOptimize(d->Draw2DText(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), 0.0f, s.c_str(), false, false, pFont, White(), 0,
                                               1.0f / 126.0f, 1, 1, false, 0.0f, 0.0f, 0xFFFF, White(), 0, 0xFFFF, 0, 0, 0.0f, 0.0f,
                                               0.0f, 0.0f, false, false, nullptr));
    state.SetItemsProcessed(state.iterations() * kGlyphs);
    // oTexture is a local object, so the font drops its pointer to it before being released.
    pFont->StaticFontSetTexture(nullptr);
    pFont->Release();
}
BENCHMARK(BM_Text_10000Glyphs)->Unit(benchmark::kMicrosecond);

void BM_Baseline_PlainGlyphQuads( benchmark::State &state )
{
    auto d = std::make_unique<Device>();
    // The buffer grown as the text draw grows it
    DrawFixtures::Texture oTexture(5, 1, true);
    GFXFont *pFont = nullptr;
    GFXFont::Create(GFXFont::kFontTypeStatic, &pFont);
    pFont->StaticFontSetTexture(&oTexture);
    const std::string s = MakeText();
    d->Draw2DText(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), 0.0f, s.c_str(), false, false, pFont, White(), 0, 1.0f / 126.0f,
                  1, 1, false, 0.0f, 0.0f, 0xFFFF, White(), 0, 0xFFFF, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, false, false, nullptr);
    pFont->StaticFontSetTexture(nullptr);
    pFont->Release();
    // Fetched after the draw above, so if growing replaced the buffer, the loop writes to the new
    // one.
    GFXVertexBuffer *b = d->Buffer2D();
    for (auto _ : state)
    {
        // Reserves 40,000 vertices, an upper bound: the 125 line feeds write none, so 9,875
        // letters fill 39,500.
        b->Lock(GFXVertexBuffer::kLockModeWrite, 0, kGlyphs * 4, GFXVertexBuffer::kLockOptionDiscard);
        uint32_t v = 0;
        float x = 0.0f, y = 1.0f;
        for (int i = 0; i < kGlyphs; ++i)
        {
            const uint8_t c = uint8_t(s[size_t(i)]);
            if (c == '\n') { x = 0.0f; y -= 0.016f; continue; }
            // Treats the texture as 16 by 16 cells with row 0 at the top. 'a' is 97, so column 1
            // and row 6: u = 0.0625, t = 0.625, and the cell's lower edge is 0.5625.
            const float u = float(c % 16) / 16.0f, t = 1.0f - float(c / 16) / 16.0f;
            // v advances only in SetTexCoord, so both calls of a line fill the same vertex. The
            // corners run bottom left, top left, top right, bottom right.
            b->SetPosition(v, x, y, 0.0f);           b->SetTexCoord(v++, 0, u, t - 0.0625f);
            b->SetPosition(v, x, y + 0.016f, 0.0f);  b->SetTexCoord(v++, 0, u, t);
            b->SetPosition(v, x + 0.009f, y + 0.016f, 0.0f); b->SetTexCoord(v++, 0, u + 0.0625f, t);
            b->SetPosition(v, x + 0.009f, y, 0.0f);  b->SetTexCoord(v++, 0, u + 0.0625f, t - 0.0625f);
            x += 0.009f;
        }
        b->Unlock();
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_Baseline_PlainGlyphQuads)->Unit(benchmark::kMicrosecond);

} // namespace
