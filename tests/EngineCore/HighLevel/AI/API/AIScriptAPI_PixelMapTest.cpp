// Package "pixelmap" through the Lua harness. The world holds the pixel map "Canvas" (16 x 8, all
// pixels zero, a texture of its size on the recording texture back-end) and "Bare" (no texture, so
// it never locks); saved files go to a fake host cache.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_PixelMap.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "support/FakeHostCache.h"
#include "support/ScriptHarness.h"
#include "support/TextureBackend.h"

#include <lua.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;

namespace {

// Gives the script cases a 16 x 8 canvas to draw on and a second map that cannot be locked, and
// runs Lua chunks against the package by name. Prepare builds the back-end, the cache and both
// maps before a script runs; Finish undoes this in reverse. Scripts find the maps through
// getResourceHandle, while the tests at the end look at the same canvas through pCanvas and at
// what reached pBackend and pCache.
class PixelMapScriptCaseTest : public VelmoTest::ScriptCaseTest
{
protected:
    void Prepare( VelmoTest::ScriptWorld &w ) override
    {
        // The back-end has to exist before Resize below, as the canvas gets its texture there and
        // the upload tests count what that back-end records.
        pBackend = std::make_unique<TextureBackend>();
        pCache = std::make_unique<VelmoTest::FakeHostCache>();
        ResourceFactory *f = Resource::GetFactory();
        pCanvas = static_cast<GFXPixelMap *>(f->CreatePersistantResource(Resource::kTypePixelMap, String("Canvas")));
        pBare = static_cast<GFXPixelMap *>(f->CreatePersistantResource(Resource::kTypePixelMap, String("Bare")));
        // Clears 16 * 8 pixels of four bytes, 512 bytes, so that a case can expect "0, 0, 0, 0"
        // wherever it did not draw. Pixels can be written only between Lock and Unlock. "Bare" is
        // left without a Resize, which is why locking it returns false.
        if (pCanvas && pCanvas->Resize(16, 8) && pCanvas->Lock())
        {
            const std::vector<uint8_t> aZero(16 * 8 * 4, 0);
            pCanvas->SetPixels(aZero.data());
            pCanvas->Unlock(true);
        }
        lua_register(w.L(), "__join", Join);
    }
    void Finish( VelmoTest::ScriptWorld & ) override
    {
        // The null check matters: HandleKeepsItsMapForTheCall gives the canvas reference away and
        // sets pCanvas to null, and a second Release here would drop a reference the fixture no
        // longer owns. The maps go before the back-end that holds their texture.
        if (pCanvas) pCanvas->Release();
        if (pBare) pBare->Release();
        pCache.reset();
        pBackend.reset();
    }
    // Folds its arguments into one string. Lua cuts a call with several results down to its first
    // value unless it stands last in a list, so "getPixel(..), getPixel(..)" would lose three
    // channels of the first pixel; __join(P.getPixel(..)) keeps the four together as one value.
    static int Join( lua_State *L )
    {
        const std::string s = VelmoTest::ScriptWorld::Canonical(L, 1, lua_gettop(L));
        lua_pushlstring(L, s.data(), s.size());
        return 1;
    }

    std::unique_ptr<TextureBackend> pBackend;
    std::unique_ptr<VelmoTest::FakeHostCache> pCache;
    GFXPixelMap *pCanvas = nullptr, *pBare = nullptr;
};

// Text put before a script by literal concatenation, so the closing space is needed to keep the
// next word apart. It defines P for the package, p for "Canvas" and q for "Bare".
#define MAP "local P = pixelmap local p, q = P.getResourceHandle('Canvas'), P.getResourceHandle('Bare') "
// Leaves the canvas locked. A script that wants its drawing uploaded still has to call P.unlock(p)
// itself.
#define LOCKED MAP "P.lock(p) "

// The expected texts fix the conversions. Channels keep their low byte: 256, -1, 127.9 and 300
// become 0, 255, 127 and 44. Coordinates lose their fraction, negatives and NaN become 0, and
// 65538 wraps to 2. setPixel ignores x = 16, but drawPoint pulls 26 back to 15. Brush corners are
// inclusive and may be swapped, so 0..15 by 0..7 gives 16 x 8. A black line of alpha 128 turns 200
// into 200 * 127 / 255, about 100, and keeps the pixel's own alpha.
const ScriptCase aCases[] = {
    { "SizesAndNeutralResults", "", 0,
      MAP "local want, k = __join(nil, nil, false, nil, false, false, 0, nil, nil, nil, false), 0 "
          "for _, h in ipairs({ false, -1, 2^32, 0/0, __handle(2), __handle(16), '1', 7 }) do P.unlock(h) P.setPixel(h, 0, 0, 1, 1, 1, 1) "
          "if __join(P.getWidth(h), P.getHeight(h), P.lock(h), P.getPixel(h, 0, 0), P.createBrushFromTexture(h, 'b', 't'), "
          "P.createBrushFromRectangle(h, 'b', 0, 0, 1, 1), P.getBrushCount(h), P.getBrushOrigin(h, 'b'), P.getBrushWidth(h, 'b'), "
          "P.getBrushHeight(h, 'b'), P.saveToTexture(h, 'x.tga')) == want and __join(P.getPixel(h, 0, 0)) == 'nil, nil, nil, nil' "
          "and __join(P.getBrushOrigin(h, 'b')) == 'nil, nil' then k = k + 1 end end "
          "return k, P.getWidth(p), P.getHeight(p), P.getWidth(q), P.getResourceHandle('Nothing'), P.getResourceHandle(), P.lock(q), P.lock(p), P.lock(p)",
      "8, 16, 8, 0, nil, nil, false, true, true", "" },
    { "PixelChannelsAndCoordinates", "", 0,
      LOCKED "P.setPixel(p, -3, 0, 256, -1, 127.9, 300) P.setPixel(p, 15.9, 7.9, 1, 2, 3, 4) P.setPixel(p, 0/0, 1, 9, 9, 9, 9) "
             "P.setPixel(p, 16, 0, 5, 5, 5, 5) P.setPixel(p, 65536 + 2, 2, 6, 6, 6, 6) "
             "return __join(P.getPixel(p, 0, 0)), __join(P.getPixel(p, 15, 7)), __join(P.getPixel(p, 0, 1)), __join(P.getPixel(p, 16, 0)), "
             "__join(P.getPixel(p, 0, 8)), __join(P.getPixel(p, 1e9, 0)), __join(P.getPixel(p, 2, 2)), __join(P.getPixel(p, 15, 0))",
      "\"0, 255, 127, 44\", \"1, 2, 3, 4\", \"9, 9, 9, 9\", \"nil, nil, nil, nil\", \"nil, nil, nil, nil\", \"nil, nil, nil, nil\", \"6, 6, 6, 6\", "
      "\"0, 0, 0, 0\"", "" },
    { "WritesOnlyWhileLocked", "", 0,
      MAP "P.setPixel(p, 1, 1, 9, 9, 9, 9) P.setPenColor(p, 255, 0, 0, 255) P.drawPoint(p, 1, 1) P.drawLine(p, 0, 0, 5, 0) "
          "P.setFillMode(p, P.kFillModeSolid) P.drawRectangle(p, 0, 0, 3, 3) local a = __join(P.getPixel(p, 1, 1)) "
          "P.lock(p) P.unlock(p) P.setPixel(p, 1, 1, 9, 9, 9, 9) P.unlock(p) "
          "return a, __join(P.getPixel(p, 1, 1)), __join(P.getPixel(p, 0, 0))",
      "\"0, 0, 0, 0\", \"0, 0, 0, 0\", \"0, 0, 0, 0\"", "" },
    { "SolidPointClampsToTheEdge", "", 0,
      LOCKED "P.setPenColor(p, 255, 0, 0, 255) P.drawPoint(p, 26, 0) P.setPenColor(p, 1, 0, 0, 1) P.drawPoint(p, 3, 100) "
             "P.setBlendMode(p, P.kBlendModeDecal) P.setPenColor(p, 9, 9, 9, 0) P.drawPoint(p, 5, 5) "
             "P.setPenMode(p, P.kPenModeNone) P.drawPoint(p, 6, 6) P.setPenMode(p, 257) P.drawPoint(p, 7, 6) "
             "return __join(P.getPixel(p, 15, 0)), __join(P.getPixel(p, 3, 7)), __join(P.getPixel(p, 5, 5)), __join(P.getPixel(p, 6, 6)), "
             "__join(P.getPixel(p, 7, 6))",
      "\"255, 0, 0, 255\", \"1, 0, 0, 1\", \"9, 9, 9, 0\", \"0, 0, 0, 0\", \"9, 9, 9, 0\"", "" },
    { "LinesBlend", "", 0,
      LOCKED "for x = 0, 3 do P.setPixel(p, x, 0, 200, 200, 200, 255) end "
             "P.setPenColor(p, 0, 0, 0, 128) P.drawLine(p, 0, 0, 1, 0) "
             "P.setBlendMode(p, P.kBlendModeReplace) P.setPenColor(p, 1, 2, 3, 4) P.drawLine(p, 2, 0, 2, 0) "
             "P.setBlendMode(p, P.kBlendModeDecal) P.setPenColor(p, 7, 7, 7, 0) P.drawLine(p, 3, 0, 3, 0) "
             "return __join(P.getPixel(p, 0, 0)), __join(P.getPixel(p, 1, 0)), __join(P.getPixel(p, 2, 0)), __join(P.getPixel(p, 3, 0))",
      "\"100, 100, 100, 255\", \"100, 100, 100, 255\", \"1, 2, 3, 4\", \"200, 200, 200, 255\"", "" },
    { "RectangleFillThenOutline", "", 0,
      LOCKED "P.setFillMode(p, P.kFillModeSolid) P.setFillColor(p, 0, 255, 0, 255) P.setPenColor(p, 255, 0, 0, 255) "
             "P.drawRectangle(p, 20, 6, 2, -1) "
             "return __join(P.getPixel(p, 2, 0)), __join(P.getPixel(p, 15, 6)), __join(P.getPixel(p, 5, 3)), __join(P.getPixel(p, 1, 3)), "
             "__join(P.getPixel(p, 5, 7))",
      "\"255, 0, 0, 0\", \"255, 0, 0, 0\", \"0, 255, 0, 0\", \"0, 0, 0, 0\", \"0, 0, 0, 0\"", "" },
    { "Brushes", "", 0,
      LOCKED "P.setPixel(p, 0, 0, 10, 20, 30, 255) P.setPixel(p, 1, 0, 40, 50, 60, 255) "
             "local a, b, c = P.createBrushFromRectangle(p, 'b', 0, 0, 15, 7), P.createBrushFromRectangle(p, '', 0, 0, 1, 1), "
             "P.createBrushFromRectangle(p, 's', 1, 0, 0, 0) "
             "local w, h, n = P.getBrushWidth(p, 'b'), P.getBrushHeight(p, 'b'), P.getBrushCount(p) "
             "P.setBrushOrigin(p, 'b', 100, 100) local o = __join(P.getBrushOrigin(p, 'b')) P.setBrushOrigin(p, 'x', 1, 1) "
             "local s = __join(P.getBrushWidth(p, 's'), P.getBrushHeight(p, 's'), P.getBrushOrigin(p, 's')) "
             "P.destroyBrush(p, 'b') P.destroyBrush(p, 'b') "
             "return a, b, c, w, h, n, o, s, P.getBrushCount(p), __join(P.getBrushOrigin(p, 'b')), P.getBrushWidth(p, 'b'), "
             "P.createBrushFromTexture(p, 'b', ''), P.createBrushFromTexture(p, 'b')",
      "true, false, true, 16, 8, 2, \"15, 7\", \"2, 1, 0, 0\", 1, \"nil, nil\", nil, false, false", "" },
    { "BrushStampsMultipliedByThePen", "", 0,
      LOCKED "P.setPixel(p, 0, 0, 200, 100, 50, 255) P.setPixel(p, 1, 0, 0, 0, 0, 0) P.createBrushFromRectangle(p, 'b', 0, 0, 1, 0) "
             "P.setPenMode(p, P.kPenModeBrush) P.setPenBrush(p, 'b') P.setPenColor(p, 255, 255, 255, 255) P.drawPoint(p, 5, 5) "
             "P.setBrushOrigin(p, 'b', 1, 0) P.setBlendMode(p, P.kBlendModeReplace) P.setPenColor(p, 255, 0, 255, 255) P.drawPoint(p, 9, 5) "
             "P.setPenBrush(p, 'none') P.drawPoint(p, 12, 5) "
             "return __join(P.getPixel(p, 5, 5)), __join(P.getPixel(p, 8, 5)), __join(P.getPixel(p, 12, 5))",
      "\"200, 100, 50, 0\", \"200, 0, 50, 255\", \"0, 0, 0, 0\"", "" },
    { "FillBrushTiles", "", 0,
      LOCKED "P.setPixel(p, 0, 0, 10, 10, 10, 255) P.setPixel(p, 1, 0, 20, 20, 20, 255) P.createBrushFromRectangle(p, 'f', 0, 0, 1, 0) "
             "P.setFillMode(p, P.kFillModeBrush) P.setFillBrush(p, 'f') P.setFillColor(p, 255, 255, 255, 255) P.setPenMode(p, 0) "
             "P.setBlendMode(p, P.kBlendModeReplace) P.drawRectangle(p, 4, 4, 7, 4) "
             "return __join(P.getPixel(p, 4, 4)), __join(P.getPixel(p, 5, 4)), __join(P.getPixel(p, 6, 4))",
      "\"10, 10, 10, 255\", \"20, 20, 20, 255\", \"10, 10, 10, 255\"", "" },
    { "SaveToTextureRefusesNames", "", 0,
      MAP "local t = {} for _, n in ipairs({ '../up.tga', '/abs.tga', '\\\\abs.tga', 'c:x.tga', 'pic.png', 'pic.bmp', '' }) do "
          "t[#t + 1] = P.saveToTexture(p, n) end return unpack(t)",
      "false, false, false, false, false, false, false", nullptr },
    { "Constants", "", 0,
      "local P = pixelmap return P.kPenModeNone, P.kPenModeSolid, P.kPenModeBrush, P.kFillModeNone, P.kFillModeSolid, P.kFillModeBrush, "
      "P.kBlendModeDecal, P.kBlendModeReplace",
      "0, 1, 2, 0, 1, 2, 0, 1", "" },
};

VELMO_SCRIPT_CASES(PixelMapScriptCaseTest, PixelMap, aCases)

// Unlock uploads what was drawn; a map left unlocked uploads nothing
TEST_F(PixelMapScriptCaseTest, UnlockUploadsTheDrawing)
{
    // Taken after Prepare, so uploads made while the canvas was set up are left out of the
    // comparison.
    const size_t n = pBackend->aUpdates.size();
    // Covers an empty lock, an unlock without a lock and a refused lock on "Bare" in one script;
    // none of them may add an upload.
    EXPECT_EQ(w->Call(MAP "P.lock(p) P.unlock(p) P.unlock(p) return P.lock(q)"), "false");
    EXPECT_EQ(pBackend->aUpdates.size(), n);                       // nothing dirty
    EXPECT_EQ(w->Call(MAP "P.lock(p) P.setPixel(p, 3, 2, 1, 2, 3, 4) local d = __join(P.getPixel(p, 3, 2)) P.unlock(p) return d"), "\"1, 2, 3, 4\"");
    // Must stop the test on failure, because back() on an empty list is undefined.
    ASSERT_EQ(pBackend->aUpdates.size(), n + 1);
    const TextureBackend::Update &u = pBackend->aUpdates.back();
    ASSERT_NE(u.pData, nullptr);
    EXPECT_FALSE(pCanvas->IsLocked());
    EXPECT_FALSE(pCanvas->IsDirty());
    // Finds pixel (3, 2) in the uploaded block, which may be a part of the map starting at (u.x,
    // u.y), with rows of iRowLength pixels. For a full upload that is (2 * 16 + 3) * 4 = byte 140.
    // The block has to start at or before (3, 2), or the subtraction leaves the data.
    const uint8_t *pRow = static_cast<const uint8_t *>(u.pData) + (size_t(2 - u.y) * u.iRowLength + (3 - u.x)) * 4;
    EXPECT_EQ(std::vector<uint8_t>(pRow, pRow + 4), (std::vector<uint8_t>{ 1, 2, 3, 4 }));
}

// A saved map is a TGA (or JPEG) file in the host's cache under the name given
TEST_F(PixelMapScriptCaseTest, SavedFiles)
{
    // A name without an extension gets ".tga", while "pic.JPG" keeps its capitals in the cache
    // key. The second save works although the script locked the map just once, before the first.
    // "Bare" has no pixels to save and returns false.
    EXPECT_EQ(w->Call(MAP "P.lock(p) P.setPixel(p, 0, 0, 16, 32, 48, 64) return P.saveToTexture(p, 'shot'), P.saveToTexture(p, 'pic.JPG'), "
                      "P.saveToTexture(q, 'bare.tga')"), "true, true, false");
    ASSERT_EQ(pCache->aFiles.count("shot.tga"), 1u);
    ASSERT_EQ(pCache->aFiles.count("pic.JPG"), 1u);
    const std::string &t = pCache->aFiles.at("shot.tga");
    // A TGA header takes 18 bytes; the size and the bytes read below lie inside it.
    ASSERT_GE(t.size(), 18u);
    // Width and height are 16-bit little-endian numbers at offsets 12 and 14 of the TGA header, so
    // the low byte comes first.
    EXPECT_EQ(uint8_t(t[12]) | (uint8_t(t[13]) << 8), 16);
    EXPECT_EQ(uint8_t(t[14]) | (uint8_t(t[15]) << 8), 8);
    EXPECT_FALSE(pCanvas->IsLocked());                              // saving ends the lock
}

// A handle keeps its map alive for the call after the factory let it go; counts come back after
TEST_F(PixelMapScriptCaseTest, HandleKeepsItsMapForTheCall)
{
    // Compared again after a plain call, to show that the reference a handle holds during the call
    // is given back when the call ends.
    const uint32_t iStart = pCanvas->GetRefCount();
    EXPECT_EQ(w->Call(MAP "return P.getWidth(p)"), "16");
    EXPECT_EQ(pCanvas->GetRefCount(), iStart);
    GFXPixelMap *pKeep = pCanvas;
    // The script is about to release the fixture's reference, so Finish must find null here.
    pCanvas = nullptr;
    // The map travels as a Lua global because a lambda registered as a lua_CFunction cannot
    // capture pKeep.
    lua_pushlightuserdata(w->L(), pKeep);
    lua_setglobal(w->L(), "__canvas_release");
    lua_register(w->L(), "__release_canvas", []( lua_State *L ) {
        lua_getglobal(L, "__canvas_release");
        static_cast<GFXPixelMap *>(lua_touserdata(L, -1))->Release();
        lua_pop(L, 1);
        return 0;
    });
    // The handle is fetched before the release, and that order is the point: from then on it is
    // what keeps the map alive. Locking, writing and reading still work, and the factory still
    // finds "Canvas" by name within the same call.
    EXPECT_EQ(w->Call(MAP "__release_canvas() P.lock(p) P.setPixel(p, 1, 1, 5, 6, 7, 8) return P.getWidth(p), __join(P.getPixel(p, 1, 1)), "
                      "P.getResourceHandle('Canvas') ~= nil"),
              "16, \"5, 6, 7, 8\", true");
}

} // namespace
