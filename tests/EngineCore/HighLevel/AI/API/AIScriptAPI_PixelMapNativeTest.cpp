// Package "pixelmap" through its native callbacks, on the pixel maps "Small" (2 x 2) and "Large"
// (64 x 64) with textures of their size on the recording texture back-end, and "Odd" (never sized,
// so its texture has no size and it never locks): a hand-written pixel image goes in by setPixels and
// comes out by getPixel, and the reverse, so that packing and memory order cannot agree on a wrong
// form; every other callback answers as its Lua twin.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "support/NativeCallHarness.h"
#include "support/TextureBackend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;
typedef NativeCallHarness::Arg Arg;

namespace {

// Every test gets its own back-end, maps and harness. Lua snippets reach the same maps by name
// through getResourceHandle, so native and Lua calls act on shared pixels and settings. The
// harness is a plain member, so it is built before SetUp and destroyed after TearDown.
class AIScriptAPI_PixelMapNativeTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // The back-end has to stand before the first Make, whose Resize and Lock already work on
        // textures.
        pBackend = std::make_unique<TextureBackend>();
        pSmall = Make("Small", 2, 2);
        pLarge = Make("Large", 64, 64);
        pOdd = Make("Odd", 0, 0);
        // A fatal failure here skips the test body but TearDown still runs, so it has to cope with
        // null maps.
        ASSERT_TRUE(pSmall && pLarge && pOdd);
    }
    void TearDown( ) override
    {
        // A test may end with a map still locked, either on purpose as with Large or because an
        // ASSERT left early. Each map is therefore unlocked before its release, and the back-end
        // goes last, after the maps that use it.
        for (GFXPixelMap *p : { pSmall, pLarge, pOdd }) if (p) { if (p->IsLocked()) p->Unlock(false); p->Release(); }
        pBackend.reset();
    }
    // Returns a map of the given size with every byte zero. A width of 0 skips sizing and filling,
    // which is how Odd stays without a size. If Resize or Lock fails, the map comes back unfilled.
    // Inside this method w is the width and hides the harness member of the same name.
    GFXPixelMap *Make( const char *pName, uint16_t w, uint16_t h )
    {
        GFXPixelMap *p = static_cast<GFXPixelMap *>(Resource::GetFactory()->CreatePersistantResource(Resource::kTypePixelMap, String(pName)));
        if (p && w && p->Resize(w, h) && p->Lock())
        {
            // Four bytes per pixel, so Large needs 64 * 64 * 4 = 16384. The known zero content is
            // what later checks for "nothing was written" compare against.
            const std::vector<uint8_t> aZero(size_t(w) * h * 4, 0);
            p->SetPixels(aZero.data());
            p->Unlock(true);
        }
        return p;
    }
    static Arg Map( GFXPixelMap *p )            { return Arg::Target(AIStack::kHandlePixelMap, p); }
    // Wraps a raw address as a handle value with no resource behind it, unlike Map, which names
    // the handle kind along with its target.
    static Arg Address( const void *p )         { Arg a; a.v.SetHandleValue(p); return a; }

    std::unique_ptr<TextureBackend> pBackend;
    GFXPixelMap *pSmall = nullptr, *pLarge = nullptr, *pOdd = nullptr;
    NativeCallHarness w;
};

// R, G, B, A of pixels (0, 0), (1, 0), (0, 1), (1, 1), as a plug-in lays them out
const uint8_t aImage[16] = { 0x01, 0x02, 0x03, 0x04,  0x11, 0x12, 0x13, 0x14,  0x21, 0x22, 0x23, 0x24,  0xF1, 0xF2, 0xF3, 0xF4 };

TEST_F(AIScriptAPI_PixelMapNativeTest, SetPixelsReadBackByGetPixelAndTheReverse)
{
    // Not locked: nothing is copied
    EXPECT_EQ(w.CallNative("pixelmap.setPixels", { Map(pSmall), Address(aImage) }).iReturned, 0);
    // A copy would have put 241, 242, 243, 244 here, so the zeros from the fixture prove that
    // setPixels did nothing. The call returns no results in either case, so only the content can
    // tell.
    EXPECT_EQ(w.Call("return pixelmap.getPixel(pixelmap.getResourceHandle('Small'), 1, 1)"), "0, 0, 0, 0");

    EXPECT_EQ(w.CallNative("pixelmap.lock", { Map(pSmall) }).sResults, "true");
    EXPECT_EQ(w.CallNative("pixelmap.setPixels", { Map(pSmall), Address(aImage) }).iReturned, 0);
    // The rows of aImage in decimal, for example 0x11 = 17 and 0xF1 = 241. All sixteen bytes
    // differ, so swapped channels or swapped axes cannot pass.
    const char *aWant[] = { "1, 2, 3, 4", "17, 18, 19, 20", "33, 34, 35, 36", "241, 242, 243, 244" };
    for (int k = 0; k < 4; ++k)
    {
        // k counts along the rows: k = 2 gives x = 0, y = 1, whose bytes start at offset 8 with
        // 0x21 = 33.
        const Arg x = Arg::Number(float(k % 2)), y = Arg::Number(float(k / 2));
        EXPECT_EQ(w.CallNative("pixelmap.getPixel", { Map(pSmall), x, y }).sResults, aWant[k]) << k;
    }
    EXPECT_EQ(w.Call("return pixelmap.getPixel(pixelmap.getResourceHandle('Small'), 1, 0)"), "17, 18, 19, 20");

    // The reverse: setPixel, then the bytes at the address getPixels gives
    w.CallNative("pixelmap.setPixel", { Map(pSmall), Arg::Number(1), Arg::Number(0), Arg::Number(0xAB), Arg::Number(0xCD), Arg::Number(0xEF), Arg::Number(0x12) });
    // Channels drop the fraction and wrap to a byte: 256 + 7 becomes 7, -1 becomes 255 and 9.9
    // becomes 9. The pixel (0, 1) is therefore expected as 07 FF 09 00.
    w.CallNative("pixelmap.setPixel", { Map(pSmall), Arg::Number(0), Arg::Number(1), Arg::Number(256 + 7), Arg::Number(-1), Arg::Number(9.9f), Arg::Number(0) });
    const NativeCallHarness::Outcome r = w.CallNative("pixelmap.getPixels", { Map(pSmall) });
    ASSERT_EQ(r.iReturned, 1);
    ASSERT_EQ(r.aResults[0].GetType(), VLMX::AIVariable::eTypeHandle);
    const uint8_t *p = static_cast<const uint8_t *>(r.aResults[0].GetHandleValue());
    // The address is the map's own buffer and no copy, so the bytes compared below are the ones
    // setPixel wrote.
    ASSERT_EQ(p, pSmall->GetPixelBytes());
    // A heap address never reads as a handle number (position-independent programs)
    EXPECT_GT(reinterpret_cast<uintptr_t>(p), uintptr_t(0xFFFFFFFFu));
    // Pixels (0, 0) and (1, 1) keep their values from aImage; only the two pixels set above
    // differ.
    const uint8_t aWantBytes[16] = { 0x01, 0x02, 0x03, 0x04,  0xAB, 0xCD, 0xEF, 0x12,  0x07, 0xFF, 0x09, 0x00,  0xF1, 0xF2, 0xF3, 0xF4 };
    EXPECT_EQ(std::memcmp(p, aWantBytes, 16), 0);

    // Anything but a non-null address of type 0x80 is no pixel buffer
    const uint8_t aOnes[16] = { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
    // The text is sixteen characters long, enough to fill Small, so taking it for a buffer would
    // show up in the comparison below.
    for (const Arg &a : { Arg::Nil(), Arg::Number(1), Arg::Text("xxxxxxxxxxxxxxxx"), Arg::Boolean(true), Address(nullptr), Arg::Handle(1), Arg::Live(AIStack::kHandleObject) })
        w.CallNative("pixelmap.setPixels", { Map(pSmall), a });
    // Here the address is good and the map is missing; ones appearing in Small would mean that the
    // call fell back to some earlier map.
    w.CallNative("pixelmap.setPixels", { Arg::Nil(), Address(aOnes) });
    EXPECT_EQ(std::memcmp(pSmall->GetPixelBytes(), aWantBytes, 16), 0);

    // No map: getPixels gives no result
    EXPECT_EQ(w.CallNative("pixelmap.getPixels", { Arg::Nil() }).iReturned, 0);
    // A live handle of another kind counts as no map, just like nil.
    EXPECT_EQ(w.CallNative("pixelmap.getPixels", { Arg::Live(AIStack::kHandleObject) }).iReturned, 0);
    EXPECT_EQ(w.CallNative("pixelmap.unlock", { Map(pSmall) }).iReturned, 0);
    EXPECT_FALSE(pSmall->IsLocked());

    // The large map: a whole copy marks it all dirty
    std::vector<uint8_t> aBig(64 * 64 * 4);
    // Since 7 is odd, the 256 bytes of a row take each byte value once, so a shift within a row is
    // visible.
    for (size_t i = 0; i < aBig.size(); ++i) aBig[i] = uint8_t(i * 7 + 3);
    EXPECT_EQ(w.CallNative("pixelmap.lock", { Map(pLarge) }).sResults, "true");
    w.CallNative("pixelmap.setPixels", { Map(pLarge), Address(aBig.data()) });
    EXPECT_EQ(std::memcmp(pLarge->GetPixelBytes(), aBig.data(), aBig.size()), 0);
    uint32_t x0, y0, x1, y1;
    // The right and bottom edges are exclusive: a fully dirty map gives 64, not 63.
    pLarge->GetDirtyRectangle(x0, y0, x1, y1);
    EXPECT_EQ(std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " + std::to_string(y1), "0 0 64 64");
    // Row 63, column 5 is pixel 4037, byte 16148. The pattern there gives 143, 150, 157, 164.
    const size_t k = (size_t(63) * 64 + 5) * 4;
    EXPECT_EQ(w.CallNative("pixelmap.getPixel", { Map(pLarge), Arg::Number(5), Arg::Number(63) }).sResults,
              std::to_string(aBig[k]) + ", " + std::to_string(aBig[k + 1]) + ", " + std::to_string(aBig[k + 2]) + ", " + std::to_string(aBig[k + 3]));
}

TEST_F(AIScriptAPI_PixelMapNativeTest, CoordinatesBoundsAndTheDirtyRectangle)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    ASSERT_EQ(w.CallNative("pixelmap.lock", { Map(pLarge) }).sResults, "true");
    pLarge->Unlock(true);                                   // clean, then locked again
    ASSERT_EQ(w.CallNative("pixelmap.lock", { Map(pLarge) }).sResults, "true");
    // The rectangle checked at the end must come from the rows below alone, so the map has to
    // start clean.
    EXPECT_FALSE(pLarge->IsDirty());
    // pRead names the pixel the coordinates land on, or is empty if they fall outside. The test
    // only looks at whether it is empty; the numbers are for the reader.
    struct Row { float x, y; const char *pRead; };
    // Negative and NaN coordinates become 0, and fractions are cut. Large values wrap at 16 bits:
    // 65538 becomes 2, while 1e9 leaves 51712, which is still outside. This differs from colour
    // channels, where -1 becomes 255.
    const Row aRows[] = {
        { 10, 20, "10 20" }, { -3, 5, "0 5" }, { kNaN, 6, "0 6" }, { 63.9f, 63.9f, "63 63" },
        { 64, 0, "" }, { 0, 64, "" }, { 65536 + 2, 7, "2 7" }, { 1e9f, 1, "" },
    };
    for (const Row &r : aRows)
        w.CallNative("pixelmap.setPixel", { Map(pLarge), Arg::Number(r.x), Arg::Number(r.y), Arg::Number(1), Arg::Number(2), Arg::Number(3), Arg::Number(4) });
    // Reading converts coordinates the same way as writing, so this loop alone cannot show where a
    // pixel landed; the dirty rectangle below adds that check. Outside pixels answer four nils.
    for (const Row &r : aRows)
    {
        const std::string s = w.CallNative("pixelmap.getPixel", { Map(pLarge), Arg::Number(r.x), Arg::Number(r.y) }).sResults;
        EXPECT_EQ(s, *r.pRead ? "1, 2, 3, 4" : "nil, nil, nil, nil") << r.x << " " << r.y;
    }
    uint32_t x0, y0, x1, y1;
    pLarge->GetDirtyRectangle(x0, y0, x1, y1);
    // The left edge 0 comes from the rows with -3 and NaN, the top 5 from (-3, 5), and 64 is one
    // past pixel 63. Had (64, 0) or (1e9, 1) been recorded, the top would be below 5.
    EXPECT_EQ(std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " + std::to_string(y1), "0 5 64 64");

    // A map whose texture has no size never locks, so nothing is written
    EXPECT_EQ(w.CallNative("pixelmap.lock", { Map(pOdd) }).sResults, "false");
    w.CallNative("pixelmap.setPixels", { Map(pOdd), Address(aImage) });
    w.CallNative("pixelmap.setPixel", { Map(pOdd), Arg::Number(0), Arg::Number(0), Arg::Number(9), Arg::Number(9), Arg::Number(9), Arg::Number(9) });
    EXPECT_EQ(w.CallNative("pixelmap.getPixel", { Map(pOdd), Arg::Number(0), Arg::Number(0) }).sResults, "nil, nil, nil, nil");
}

// Every callback with a script twin gives the twin's results, on the same maps and arguments
TEST_F(AIScriptAPI_PixelMapNativeTest, CallbacksGiveTheLuaTwinsResults)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    // One map argument in both languages; the Lua text and the native value of a row must mean the
    // same thing.
    struct Map_ { const char *pLua; Arg oNative; };
    const Map_ aMaps[] = {
        { "pixelmap.getResourceHandle('Small')", Map(pSmall) }, { "pixelmap.getResourceHandle('Odd')", Map(pOdd) },
        { "nil", Arg::Nil() }, { "__handle(2)", Arg::Live(AIStack::kHandleObject) },
    };
    // pLuaArgs starts with a comma because it is pasted straight after the map argument.
    struct Row { const char *pFunction; const char *pLuaArgs; std::vector<Arg> aArgs; };
    // The order matters: the brush rows after createBrushFromRectangle read the brush "b" it
    // makes.
    const std::vector<Row> aRows = {
        { "getWidth", "", { } }, { "getHeight", "", { } }, { "getBrushCount", "", { } },
        { "createBrushFromRectangle", ", 'b', 0, 0, 1, 1", { Arg::Text("b"), Arg::Number(0), Arg::Number(0), Arg::Number(1), Arg::Number(1) } },
        { "getBrushOrigin", ", 'b'", { Arg::Text("b") } }, { "getBrushWidth", ", 'b'", { Arg::Text("b") } },
        { "getBrushHeight", ", 'b'", { Arg::Text("b") } }, { "getBrushOrigin", ", 'none'", { Arg::Text("none") } },
        { "getPixel", ", 1, 1", { Arg::Number(1), Arg::Number(1) } }, { "getPixel", ", 0/0, -1", { Arg::Number(kNaN), Arg::Number(-1) } },
        { "getPixel", ", 2, 0", { Arg::Number(2), Arg::Number(0) } },
        { "createBrushFromTexture", ", 'c', 'missing'", { Arg::Text("c"), Arg::Text("missing") } },
        { "saveToTexture", ", 'bad.png'", { Arg::Text("bad.png") } },
    };
    uint32_t iDone = 0;
    for (const Map_ &m : aMaps)
        for (const Row &r : aRows)
        {
            // Each binding on its own copy of the state: the brush is made by both, then removed
            std::vector<Arg> a = { m.oNative };
            a.insert(a.end(), r.aArgs.begin(), r.aArgs.end());
            const std::string sNative = w.CallNative((std::string("pixelmap.") + r.pFunction).c_str(), a).sResults;
            // The Lua call runs on the same map right after the native one, so a row that changes
            // state must give the same answer when repeated.
            const std::string sLua = w.Call(std::string("return pixelmap.") + r.pFunction + "(" + m.pLua + r.pLuaArgs + ")");
            EXPECT_EQ(sNative, sLua) << r.pFunction << "(" << m.pLua << r.pLuaArgs << ")";
            ++iDone;
        }
    // Four maps times thirteen rows; a new row or map needs this count changed too.
    EXPECT_EQ(iDone, 4u * 13u);
    // Both bindings created "b" under one name, which leaves a single brush, and the missing
    // texture added none.
    EXPECT_EQ(w.CallNative("pixelmap.getBrushCount", { Map(pSmall) }).sResults, "1");
    w.CallNative("pixelmap.destroyBrush", { Map(pSmall), Arg::Text("b") });
    EXPECT_EQ(w.CallNative("pixelmap.getBrushCount", { Map(pSmall) }).sResults, "0");
    EXPECT_EQ(w.CallNative("pixelmap.getBrushCount", { Arg::Nil() }).sResults, "0");

    // Pen, fill and blend settings reach the map as the Lua binding sets them
    w.CallNative("pixelmap.setPenColor", { Map(pSmall), Arg::Number(256 + 1), Arg::Number(-1), Arg::Number(2.9f), Arg::Number(kNaN) });
    w.CallNative("pixelmap.setPenMode", { Map(pSmall), Arg::Number(256 + 2) });
    w.CallNative("pixelmap.setFillMode", { Map(pSmall), Arg::Number(-1) });
    w.CallNative("pixelmap.setBlendMode", { Map(pSmall), Arg::Number(1) });
    w.CallNative("pixelmap.setPenBrush", { Map(pSmall), Arg::Text("pen") });
    // A number given as a brush name is taken as its text, "7".
    w.CallNative("pixelmap.setFillBrush", { Map(pSmall), Arg::Number(7) });
    const GFXColor c = pSmall->GetPenColor(), cZero(0.0f, 0.0f, 0.0f, 0.0f);
    const std::string sNative = std::to_string(pSmall->GetPenMode()) + " " + std::to_string(pSmall->GetFillMode()) + " "
        + std::to_string(pSmall->GetBlendMode()) + " " + pSmall->GetPenBrush().GetBuffer() + " " + pSmall->GetFillBrush().GetBuffer();
    // Clears what the native calls set, so that a Lua setter without effect cannot pass on their
    // leftovers.
    w.Call("local p = pixelmap.getResourceHandle('Small') pixelmap.setPenColor(p, 0, 0, 0, 0) pixelmap.setPenMode(p, 0) "
           "pixelmap.setFillMode(p, 0) pixelmap.setBlendMode(p, 0) pixelmap.setPenBrush(p, '') pixelmap.setFillBrush(p, '')");
    w.Call("local p = pixelmap.getResourceHandle('Small') pixelmap.setPenColor(p, 257, -1, 2.9, 0/0) pixelmap.setPenMode(p, 258) "
           "pixelmap.setFillMode(p, -1) pixelmap.setBlendMode(p, 1) pixelmap.setPenBrush(p, 'pen') pixelmap.setFillBrush(p, 7)");
    const std::string sLua = std::to_string(pSmall->GetPenMode()) + " " + std::to_string(pSmall->GetFillMode()) + " "
        + std::to_string(pSmall->GetBlendMode()) + " " + pSmall->GetPenBrush().GetBuffer() + " " + pSmall->GetFillBrush().GetBuffer();
    // Modes wrap to a byte like colours: 258 becomes 2 and -1 becomes 255.
    EXPECT_EQ(sNative, "2 255 1 pen 7");
    EXPECT_EQ(sLua, sNative);
    const GFXColor cLua = pSmall->GetPenColor();
    EXPECT_EQ(std::memcmp(&c, &cLua, sizeof c), 0);
    // Guards the equality above against both bindings having set nothing but zeros.
    EXPECT_NE(std::memcmp(&c, &cZero, sizeof c), 0);

    // Drawing while locked: a rectangle drawn natively equals one drawn from Lua on the large map
    w.CallNative("pixelmap.lock", { Map(pLarge) });
    w.CallNative("pixelmap.setFillColor", { Map(pLarge), Arg::Number(9), Arg::Number(8), Arg::Number(7), Arg::Number(6) });
    w.CallNative("pixelmap.setFillMode", { Map(pLarge), Arg::Number(1) });
    w.CallNative("pixelmap.setPenColor", { Map(pLarge), Arg::Number(1), Arg::Number(2), Arg::Number(3), Arg::Number(4) });
    w.CallNative("pixelmap.drawRectangle", { Map(pLarge), Arg::Number(2), Arg::Number(3), Arg::Number(10), Arg::Number(12) });
    w.CallNative("pixelmap.drawLine", { Map(pLarge), Arg::Number(0), Arg::Number(63), Arg::Number(63), Arg::Number(0) });
    w.CallNative("pixelmap.drawPoint", { Map(pLarge), Arg::Number(40), Arg::Number(41) });
    // A copy is needed, as the Lua pass draws into the same buffer.
    const std::vector<uint8_t> aNative(pLarge->GetPixelBytes(), pLarge->GetPixelBytes() + 64 * 64 * 4);
    const std::vector<uint8_t> aZero(64 * 64 * 4, 0);
    // Large is still locked here, which SetPixels and the Lua drawing rely on; the blank start
    // matches the one the native pass had.
    pLarge->SetPixels(aZero.data());
    w.Call("local P, p = pixelmap, pixelmap.getResourceHandle('Large') P.setFillColor(p, 9, 8, 7, 6) P.setFillMode(p, 1) "
           "P.setPenColor(p, 1, 2, 3, 4) P.drawRectangle(p, 2, 3, 10, 12) P.drawLine(p, 0, 63, 63, 0) P.drawPoint(p, 40, 41)");
    const std::vector<uint8_t> aLua(pLarge->GetPixelBytes(), pLarge->GetPixelBytes() + 64 * 64 * 4);
    for (size_t i = 0; i < aNative.size(); ++i)
        if (aNative[i] != aLua[i]) { ADD_FAILURE() << "byte " << i << ": " << int(aNative[i]) << " " << int(aLua[i]); break; }
    // Two untouched maps would also be equal, so this shows that something was drawn.
    EXPECT_NE(aNative, aZero);

    // getResourceHandle never loads; its handle is a pixel map one
    EXPECT_EQ(w.CallNative("pixelmap.getResourceHandle", { Arg::Text("Small") }).sResults, "<h:15>");
    EXPECT_EQ(w.CallNative("pixelmap.getResourceHandle", { Arg::Text("Nothing") }).sResults, "nil");
    EXPECT_EQ(w.CallNative("pixelmap.getResourceHandle", { }).sResults, "nil");
}

} // namespace
