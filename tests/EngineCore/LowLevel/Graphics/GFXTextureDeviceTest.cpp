/*
 * Tests what GFXTexture asks of the graphics device and what state it keeps afterwards. A
 * TextureBackend stands in for the device: a test sets its capabilities, creates or updates a
 * texture, then reads the recorded calls and compares them with the texture's own size, format,
 * handle and system copy. Most tests reuse one texture for several creations, so each new creation
 * also has to replace the previous one properly. The last test runs on the null back-end instead,
 * where textures exist without a handle.
 */
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "support/TextureBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using T = GFXTexture;

namespace {

std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }

// Opens up protected state for the tests, namely the format of the system copy and the persistent
// flag. Objects come from Memory::New, so Release has to pass the pointer to Memory::Delete once
// the last reference is dropped.
class Tex : public GFXTexture
{
public:
    static Tex *Make( )                 { return Memory::New<Tex>(); }
    void Release( ) override            { if (DropReference()) { Tex *p = this; Memory::Delete(p); } }
    Format SystemCopyFormat( ) const    { return eSystemCopyFormat; }
    void MakePersistent( )              { iFlags |= kFlagPersistent; }
};

class GFXTextureDevice : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
        GFXDevice::Caps &c = b.Caps();
        c.iMaxTextureSize = 4096;
        c.iMaxRectangleTextureSize = 1024;
        c.bMipmaps = true;
        // These three decide how plain colours are stored. A texture supplied as R8G8B8A8, for
        // example, is converted and reaches the device as B8G8R8A8.
        c.eColorFormat16 = T::kFormatR5G6B5;
        c.eColorFormat24 = T::kFormatB8G8R8;
        c.eColorFormat32 = T::kFormatB8G8R8A8;
        p = Tex::Make();
    }
    void TearDown( ) override
    {
        // The texture has to go while the back-end is still alive, because its release destroys
        // the device object; the next line then expects no live handles.
        if (p) p->Release();
        EXPECT_TRUE(b.oLive.empty());
        Log::SetWarningCallback(nullptr);
    }

    TextureBackend          b;
    Tex                    *p = nullptr;
    // 65536 bytes, more than any size the tests claim for this buffer, so a test can vary the
    // stated size without the code reading past the end.
    std::vector<uint8_t>    aPixels = std::vector<uint8_t>(1 << 16, 0x80);
};

} // namespace

TEST_F(GFXTextureDevice, NoInitialisedDeviceRefusesWithTheWarning)
{
    // The refusal has to come before any device call, so the back-end records no creation.
    b.oDevice.Shutdown();
    EXPECT_FALSE(p->CreateFromMemory(T::kFormatR8G8B8A8, T::kUsageStatic, 0, 4, 4, 1, aPixels.data(), 64, 1, 0));
    EXPECT_EQ(aWarnings, std::vector<std::string>{ "Graphic device not initialized" });
    EXPECT_TRUE(b.aCreates.empty());
}

TEST_F(GFXTextureDevice, DeviceGetsStoredFormatPixelsAndChain)
{
    // Supplied format and size, capabilities -> what the device is asked to make.
    struct Case { bool bS3TC, bCompress; uint32_t iFlags; T::Format e; uint16_t w, h; uint8_t iMips;
                  uint32_t eStored, eData, iMipsOut; uint64_t iBytes; };
    // Plain pixels are stored as DXT1 only when both capabilities are on and flag 1 is set; the
    // driver compresses, so the data stays R8G8B8. Taking away the flag or the driver capability
    // gives the plain device format. A level count of 0 asks for the full chain: 8 x 8 at 3 bytes
    // a pixel is 192, then 48, 12 and 3. A count of 255 is cut to the 3 levels that 4 x 4 has.
    const Case aCases[] = {
        { true,  true,  1, T::kFormatR8G8B8,   8, 8, 0,   T::kFormatDXT1,     T::kFormatR8G8B8,   4, 192 + 48 + 12 + 3 },
        { true,  true,  0, T::kFormatR8G8B8,   8, 8, 1,   T::kFormatB8G8R8,   T::kFormatB8G8R8,   1, 192 },
        { true,  false, 1, T::kFormatR8G8B8A8, 4, 4, 1,   T::kFormatB8G8R8A8, T::kFormatB8G8R8A8, 1, 64 },
        { true,  true,  1, T::kFormatDXT1,     8, 8, 1,   T::kFormatDXT1,     T::kFormatDXT1,     1, 4096 },   // as supplied
        { false, false, 0, T::kFormatDXT5,     4, 4, 1,   T::kFormatB8G8R8A8, T::kFormatB8G8R8A8, 1, 64 },     // decoded
        { false, false, 0, T::kFormatR8G8B8A8, 4, 4, 255, T::kFormatB8G8R8A8, T::kFormatB8G8R8A8, 3, 64 + 16 + 4 }, // lowered to the chain
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(int(c.e));
        b.Caps().bDXTCompression = c.bS3TC;
        b.Caps().bDriverTextureCompression = c.bCompress;
        ASSERT_TRUE(p->CreateFromMemory(c.e, T::kUsageStatic, c.iFlags, c.w, c.h, 1, aPixels.data(), 4096, c.iMips, 0x11223344));
        const TextureBackend::Create &r = b.aCreates.back();
        EXPECT_EQ(r.cKind, '2');
        EXPECT_EQ(r.eFormat, c.eStored);
        EXPECT_EQ(r.eDataFormat, c.eData);
        EXPECT_EQ(r.iMipCount, c.iMipsOut);
        EXPECT_EQ(p->GetMipCount(), c.iMipsOut);
        EXPECT_EQ(r.iDataBytes, c.iBytes);
        EXPECT_EQ(r.iFlags, c.iFlags);
        EXPECT_EQ(r.iBorderColor, 0x11223344u);
        EXPECT_EQ(p->GetHardwareHandle(), r.hHandle);
    }
}

TEST_F(GFXTextureDevice, SizeRulesAndNonPowerOfTwo)
{
    struct Case { bool bNPOT, bRect; uint16_t w, h; bool bOk; uint8_t iMips; bool bWarns; };
    // The level count asked for is 0, the full chain, which only power-of-two sizes get: 256 x 64
    // halves down to 1 x 1 in 9 levels, while 300 x 200 gets one. Sizes that are not powers of two
    // need one of the two capabilities, and the rectangle path has its own limit of 1024. Being
    // too large is refused without a warning; having no capability for the size is refused with
    // one.
    const Case aCases[] = {
        { false, false, 300, 200, false, 0, true },
        { false, true,  300, 200, true,  1, false },
        { false, true,  1100, 200, false, 0, false },       // above the rectangle limit
        { true,  false, 1100, 200, true,  1, false },
        { false, false, 256, 64, true,  9, false },
        { false, false, 8192, 8, false, 0, false },         // above the largest texture
        { false, false, 0, 8, false, 0, true },             // 0 is not a power of two
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        aWarnings.clear();
        b.Caps().bNonPowerOfTwoTextures = c.bNPOT;
        b.Caps().bRectangleTextures = c.bRect;
        // Twice the size of level 0 covers the whole chain, and the extra 4 bytes keep the vector
        // from being empty when the width is 0.
        std::vector<uint8_t> aBig(size_t(c.w) * c.h * 4 * 2 + 4);
        EXPECT_EQ(p->CreateFromMemory(T::kFormatB8G8R8A8, T::kUsageStatic, 0, c.w, c.h, 1, aBig.data(), aBig.size(), 0, 0), c.bOk);
        EXPECT_EQ(p->GetMipCount(), c.iMips);
        // A refused creation also wipes what the previous row left behind. The emptied texture has
        // width 0 and still answers true to HasPowerOfTwoSize.
        EXPECT_EQ(p->GetWidth(), c.bOk ? c.w : 0);
        EXPECT_EQ(p->HasPowerOfTwoSize(), !c.bOk || (T::IsPowerOfTwo(c.w) && T::IsPowerOfTwo(c.h)));
        EXPECT_EQ(aWarnings.size(), c.bWarns ? 1u : 0u);
    }
    // Without pixels there is one level.
    ASSERT_TRUE(p->CreateFromMemory(T::kFormatB8G8R8A8, T::kUsageStatic, 0, 256, 64, 1, nullptr, 0, 0, 0));
    EXPECT_EQ(p->GetMipCount(), 1);
}

TEST_F(GFXTextureDevice, PayloadOneByteShortOfItsLevelsIsRefused)
{
    // 8 x 8 DXT1 with its full chain: 32 + 8 + 8 + 8 bytes, handed to the device as they are.
    b.Caps().bDXTCompression = true;
    // The two smallest levels, 2 x 2 and 1 x 1, still take a whole 8-byte block each, which is why
    // the chain needs 56 bytes and 55 is refused.
    EXPECT_FALSE(p->CreateFromMemory(T::kFormatDXT1, T::kUsageStatic, 0, 8, 8, 1, aPixels.data(), 55, 0, 0));
    EXPECT_EQ(p->GetFormat(), T::kFormatNone);
    EXPECT_EQ(p->GetWidth(), 0);
    EXPECT_EQ(p->GetDepth(), 0);
    EXPECT_EQ(p->GetHardwareHandle(), 0u);
    EXPECT_TRUE(p->CreateFromMemory(T::kFormatDXT1, T::kUsageStatic, 0, 8, 8, 1, aPixels.data(), 56, 0, 0));
    EXPECT_EQ(b.aCreates.back().iDataBytes, 56u);
    // Plain pixels one byte short of level 0 never reach the device.
    const size_t n = b.aCreates.size();
    // 8 x 8 at 4 bytes a pixel needs 256 bytes.
    EXPECT_FALSE(p->CreateFromMemory(T::kFormatR8G8B8A8, T::kUsageStatic, 0, 8, 8, 1, aPixels.data(), 255, 0, 0));
    EXPECT_EQ(b.aCreates.size(), n);
}

TEST_F(GFXTextureDevice, SecondCreationFreesTheFirstAndCountersBalance)
{
    // The counters are global to the process, so the test compares against their starting values
    // and not against zero.
    const uint32_t iCount = Memory::GetDeviceAllocCount(), iSize = Memory::GetDeviceAllocSize();
    ASSERT_TRUE(p->CreateFromMemory(T::kFormatB8G8R8A8, T::kUsageStatic, 0, 16, 16, 1, aPixels.data(), 1024, 1, 0));
    const GFXHandle hFirst = p->GetHardwareHandle();
    EXPECT_NE(hFirst, 0u);
    EXPECT_EQ(Memory::GetDeviceAllocSize(), iSize + 1024);
    ASSERT_TRUE(p->CreateFromMemory(T::kFormatB8G8R8A8, T::kUsageStatic, 0, 8, 8, 1, aPixels.data(), 256, 1, 0));
    // The old object is destroyed as part of the new creation. The count therefore stays one above
    // the start, and the size changes from 16 * 16 * 4 = 1024 to 8 * 8 * 4 = 256 instead of adding
    // up.
    EXPECT_EQ(b.aDestroyed, std::vector<GFXHandle>{ hFirst });
    EXPECT_EQ(b.oLive.size(), 1u);
    EXPECT_EQ(Memory::GetDeviceAllocCount(), iCount + 1);
    EXPECT_EQ(Memory::GetDeviceAllocSize(), iSize + 256);

    // A failed device creation leaves the texture empty and uncounted.
    b.bFailCreate = true;
    // The previous texture is already gone when the device refuses, so both counters return to
    // their starting values.
    EXPECT_FALSE(p->CreateFromMemory(T::kFormatB8G8R8A8, T::kUsageStatic, 0, 8, 8, 1, aPixels.data(), 256, 1, 0));
    EXPECT_EQ(p->GetWidth(), 0);
    EXPECT_EQ(p->GetHardwareHandle(), 0u);
    EXPECT_EQ(Memory::GetDeviceAllocCount(), iCount);
    EXPECT_EQ(Memory::GetDeviceAllocSize(), iSize);
}

TEST_F(GFXTextureDevice, SystemCopyHoldsTheRealBytesAndRestoresAfterLoss)
{
    b.Caps().bDXTCompression = true;
    // This capability is what makes the texture keep its pixels in system memory.
    b.Caps().bGraphicContextCanBeLost = true;
    // 8 x 8 DXT1: 4 blocks of 8 bytes, where the memory estimate says 24.
    ASSERT_TRUE(p->CreateFromMemory(T::kFormatDXT1, T::kUsageStatic, 0, 8, 8, 1, aPixels.data(), 32, 1, 0));
    // The copy must be sized by the bytes supplied. Sized by the estimate it would hold 24 of 32
    // bytes and lose the last block on restore.
    EXPECT_EQ(p->ComputeDeviceMemoryUsed(), 24u);
    ASSERT_NE(p->GetSystemCopy(), nullptr);
    EXPECT_EQ(p->GetSystemCopySize(), 32u);
    EXPECT_EQ(p->SystemCopyFormat(), T::kFormatDXT1);

    // Context loss: freed, then made again from the copy in its own format.
    p->FreeDeviceData();
    EXPECT_EQ(p->GetHardwareHandle(), 0u);
    ASSERT_TRUE(p->AllocDeviceData(true));
    const TextureBackend::Create &r = b.aCreates.back();
    EXPECT_EQ(r.eFormat, T::kFormatDXT1);
    EXPECT_EQ(r.eDataFormat, T::kFormatDXT1);
    // The device is given the copy itself, with no conversion on the way, so the data format has
    // to be the copy's format.
    EXPECT_EQ(r.pData, p->GetSystemCopy());
    EXPECT_EQ(r.iDataBytes, 32u);
    EXPECT_NE(p->GetHardwareHandle(), 0u);

    // Compressed on upload: the copy keeps the plain pixels that went to the device.
    b.Caps().bDriverTextureCompression = true;
    // Here the texture format and the copy format differ: DXT1 on the device, 4 * 4 * 3 = 48 plain
    // bytes in the copy. Reading the copy as DXT1 on restore would misinterpret it.
    ASSERT_TRUE(p->CreateFromMemory(T::kFormatR8G8B8, T::kUsageStatic, 1, 4, 4, 1, aPixels.data(), 48, 1, 0));
    EXPECT_EQ(p->GetFormat(), T::kFormatDXT1);
    EXPECT_EQ(p->SystemCopyFormat(), T::kFormatR8G8B8);
    EXPECT_EQ(p->GetSystemCopySize(), 48u);

    // No copy without pixels, for a persistent texture or where the device keeps its objects.
    ASSERT_TRUE(p->CreateFromMemory(T::kFormatB8G8R8A8, T::kUsageRenderTarget, 0, 4, 4, 1, nullptr, 0, 0, 0));
    EXPECT_EQ(p->GetSystemCopy(), nullptr);
    p->MakePersistent();
    // Pixels are supplied this time, so the persistent flag alone accounts for the missing copy.
    ASSERT_TRUE(p->CreateFromMemory(T::kFormatB8G8R8A8, T::kUsageStatic, 0, 4, 4, 1, aPixels.data(), 64, 1, 0));
    EXPECT_EQ(p->GetSystemCopy(), nullptr);
}

TEST_F(GFXTextureDevice, CreationHelpersByUsage)
{
    enum Helper { k16, k24, k32, kD16, kD24, kD24S8, kD32 };
    struct Case { Helper e; T::Usage u; bool bPixels; bool bOk; char cKind; uint32_t eFormat, eData, iMips; uint64_t iBytes; };
    // Without pixels a static texture is filled with one white level, while render targets and
    // dynamic textures are made with no data. The 24-bit dynamic row has no data even though
    // pixels are passed. A render buffer works for depth, as kind 'r', but is refused for 32-bit
    // colour. The expected colour formats are those set as capabilities in SetUp.
    const Case aCases[] = {
        { k32, T::kUsageStatic,       true,  true,  '2', T::kFormatB8G8R8A8, T::kFormatB8G8R8A8, 3, 64 + 16 + 4 },
        { k32, T::kUsageStatic,       false, true,  '2', T::kFormatB8G8R8A8, T::kFormatB8G8R8A8, 1, 64 },     // white
        { k32, T::kUsageDynamic,      true,  true,  '2', T::kFormatB8G8R8A8, T::kFormatB8G8R8A8, 3, 64 + 16 + 4 },
        { k32, T::kUsageRenderTarget, false, true,  '2', T::kFormatB8G8R8A8, T::kFormatB8G8R8A8, 1, 0 },
        { k32, T::kUsageRenderBuffer, false, false, 0,   0, 0, 0, 0 },
        { k24, T::kUsageStatic,       false, true,  '2', T::kFormatB8G8R8,   T::kFormatB8G8R8,   1, 48 },     // R8G8B8 white converted
        { k24, T::kUsageDynamic,      true,  true,  '2', T::kFormatB8G8R8,   T::kFormatB8G8R8,   1, 0 },      // no pixels
        { k16, T::kUsageStatic,       false, true,  '2', T::kFormatR5G6B5,   T::kFormatR5G6B5,   1, 48 },
        { k16, T::kUsageRenderTarget, false, true,  '2', T::kFormatR5G6B5,   T::kFormatR5G6B5,   1, 0 },
        { kD24, T::kUsageStatic,      false, true,  '2', T::kFormatDepth24,  T::kFormatDepth24,  1, 48 },
        { kD24, T::kUsageRenderBuffer, false, true, 'r', T::kFormatDepth24,  0, 1, 0 },
        { kD16, T::kUsageRenderTarget, false, true, '2', T::kFormatDepth16,  T::kFormatDepth16,  1, 0 },
        { kD32, T::kUsageStatic,      false, true,  '2', T::kFormatDepth32,  T::kFormatDepth32,  1, 64 },
        { kD24S8, T::kUsageDynamic,   false, true,  '2', T::kFormatDepth24Stencil8, T::kFormatDepth24Stencil8, 1, 0 },
    };
    const GFXColor oBorder;
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(testing::Message() << int(c.e) << " usage " << int(c.u));
        const size_t n = b.aCreates.size();
        const void *pPixels = c.bPixels ? aPixels.data() : nullptr;
        bool bOk = false;
        switch (c.e)
        {
        case k16:    bOk = p->CreateColor16(4, 4, 1, c.u, 0, oBorder, pPixels, 4096, T::kFormatB8G8R8A8, 0); break;
        case k24:    bOk = p->CreateColor24(4, 4, 1, c.u, 0, oBorder, pPixels, 4096, T::kFormatB8G8R8A8, 0); break;
        case k32:    bOk = p->CreateColor32(4, 4, 1, c.u, 0, oBorder, pPixels, 4096, T::kFormatB8G8R8A8, 0); break;
        case kD16:   bOk = p->CreateDepth16(4, 4, 1, c.u, 0, oBorder); break;
        case kD24:   bOk = p->CreateDepth24(4, 4, 1, c.u, 0, oBorder); break;
        case kD24S8: bOk = p->CreateDepth24Stencil8(4, 4, 1, c.u, 0, oBorder); break;
        case kD32:   bOk = p->CreateDepth32(4, 4, 1, c.u, 0, oBorder); break;
        }
        EXPECT_EQ(bOk, c.bOk);
        // A refused row must not have reached the device. The rest is skipped because the last
        // recorded creation belongs to an earlier row.
        if (!c.bOk) { EXPECT_EQ(b.aCreates.size(), n); continue; }
        ASSERT_EQ(b.aCreates.size(), n + 1);
        const TextureBackend::Create &r = b.aCreates.back();
        EXPECT_EQ(r.cKind, c.cKind);
        EXPECT_EQ(r.eFormat, c.eFormat);
        EXPECT_EQ(r.eUsage, uint32_t(c.u));
        EXPECT_EQ(p->GetUsage(), c.u);
        // Level count and data apply to textures only, and the data format is compared only where
        // data was sent.
        if (c.cKind == '2')
        {
            EXPECT_EQ(r.iMipCount, c.iMips);
            EXPECT_EQ(r.iDataBytes, c.iBytes);
            if (c.iBytes) { EXPECT_EQ(r.eDataFormat, c.eData); }
        }
    }
}

TEST_F(GFXTextureDevice, UpdateDataRectanglesAndLevels)
{
    ASSERT_TRUE(p->CreateFromMemory(T::kFormatB8G8R8A8, T::kUsageDynamic, 0, 16, 8, 1, aPixels.data(), 4096, 0, 0));
    ASSERT_EQ(p->GetMipCount(), 5);
    const GFXHandle h = p->GetHardwareHandle();
    struct Case { uint16_t x, y, w, h, iMips; bool bOk; std::vector<std::vector<uint32_t>> aCalls; };  // level, x, y, w, h, row
    // Width and height 0 mean the whole level. A level count of 0 means all five levels, and 9 is
    // cut to five. A rectangle must end inside the level: 12 + 4 = 16 fits a width of 16, 13 + 4 =
    // 17 does not. It may be combined with neither 0 nor several levels. The row length is always
    // that of the full level, also for a rectangle.
    const Case aCases[] = {
        { 0, 0, 0, 0, 1, true, { { 0, 0, 0, 16, 8, 16 } } },                     // whole level 0
        { 2, 1, 4, 3, 1, true, { { 0, 2, 1, 4, 3, 16 } } },
        { 12, 0, 4, 8, 1, true, { { 0, 12, 0, 4, 8, 16 } } },                    // touching the edge
        { 13, 0, 4, 1, 1, false, { } },                                          // past the right side
        { 0, 8, 1, 1, 1, false, { } },                                           // below the last row
        { 0, 0, 0, 0, 0, true, { { 0, 0, 0, 16, 8, 16 }, { 1, 0, 0, 8, 4, 8 }, { 2, 0, 0, 4, 2, 4 }, { 3, 0, 0, 2, 1, 2 }, { 4, 0, 0, 1, 1, 1 } } },
        { 0, 0, 0, 0, 2, true, { { 0, 0, 0, 16, 8, 16 }, { 1, 0, 0, 8, 4, 8 } } },
        { 0, 0, 0, 0, 9, true, { { 0, 0, 0, 16, 8, 16 }, { 1, 0, 0, 8, 4, 8 }, { 2, 0, 0, 4, 2, 4 }, { 3, 0, 0, 2, 1, 2 }, { 4, 0, 0, 1, 1, 1 } } },
        { 1, 0, 0, 0, 0, false, { } },                                           // a rectangle with levels
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h << " mips " << c.iMips);
        b.aUpdates.clear();
        EXPECT_EQ(p->UpdateData(aPixels.data(), c.x, c.y, 0, c.w, c.h, 1, c.iMips), c.bOk);
        ASSERT_EQ(b.aUpdates.size(), c.aCalls.size());
        size_t iOffset = 0;
        for (size_t i = 0; i < c.aCalls.size(); ++i)
        {
            const TextureBackend::Update &u = b.aUpdates[i];
            EXPECT_EQ(u.hTexture, h);
            EXPECT_EQ((std::vector<uint32_t>{ u.iLevel, u.x, u.y, u.iWidth, u.iHeight, u.iRowLength }), c.aCalls[i]);
            EXPECT_EQ(u.eDataFormat, uint32_t(T::kFormatB8G8R8A8));
            // The levels lie one after another in the source, so each starts where the previous
            // one ended: bytes 0, 512, 640, 672 and 680 for the five levels. For a rectangle the
            // source pointer is passed on unmoved.
            EXPECT_EQ(u.pData, aPixels.data() + iOffset);
            iOffset += size_t(u.iWidth) * u.iHeight * 4;
        }
    }
    // A failed level stops the walk.
    b.aUpdates.clear();
    b.bFailUpdate = true;
    // All five levels are asked for, yet only the first call is recorded.
    EXPECT_FALSE(p->UpdateData(aPixels.data(), 0, 0, 0, 0, 0, 1, 0));
    EXPECT_EQ(b.aUpdates.size(), 1u);
    b.bFailUpdate = false;

    // Block formats, 3D textures and textures without a device object are not updated.
    b.Caps().bDXTCompression = true;
    ASSERT_TRUE(p->CreateFromMemory(T::kFormatDXT5, T::kUsageStatic, 0, 4, 4, 1, aPixels.data(), 16, 1, 0));
    EXPECT_FALSE(p->UpdateData(aPixels.data(), 0, 0, 0, 0, 0, 1, 1));
    // A depth of 2 makes this a 3D texture, with 4 * 4 * 2 * 3 = 96 bytes of data.
    ASSERT_TRUE(p->CreateFromMemory(T::kFormatR8G8B8, T::kUsageStatic, 0, 4, 4, 2, aPixels.data(), 96, 1, 0));
    EXPECT_EQ(b.aCreates.back().cKind, '3');
    EXPECT_FALSE(p->UpdateData(aPixels.data(), 0, 0, 0, 0, 0, 1, 1));
    p->FreeDeviceData();
    EXPECT_FALSE(p->UpdateData(aPixels.data(), 0, 0, 0, 0, 0, 1, 1));
}

TEST_F(GFXTextureDevice, UpdateDataRefreshesTheSystemCopy)
{
    b.Caps().bGraphicContextCanBeLost = true;
    ASSERT_TRUE(p->CreateFromMemory(T::kFormatB8G8R8A8, T::kUsageDynamic, 0, 4, 4, 1, aPixels.data(), 64, 1, 0));
    ASSERT_EQ(p->GetSystemCopySize(), 64u);
    std::vector<uint8_t> aNew(64, 0x21);
    ASSERT_TRUE(p->UpdateData(aNew.data(), 1, 1, 0, 2, 2, 1, 1));      // a rectangle leaves the copy
    EXPECT_EQ(p->GetSystemCopy()[0], 0x80);
    // Updating the whole level replaces all 64 bytes of the copy, so a later restore would bring
    // back the new pixels.
    ASSERT_TRUE(p->UpdateData(aNew.data(), 0, 0, 0, 0, 0, 1, 1));
    EXPECT_EQ(std::vector<uint8_t>(p->GetSystemCopy(), p->GetSystemCopy() + 64), aNew);
}

TEST(GFXTextureNullDevice, CreatesWithoutHandleAndCountersBalance)
{
    // The null back-end's own variants: a 2D texture without device object, no render buffer.
    ScopedEnv oDriver("SDL_VIDEODRIVER", "offscreen");
    GFXDeviceContext::ResetCurrentForTests();
    GFXDeviceTestAccess d;
    ASSERT_TRUE(d.Init(0, 0, 64, 64, false, false, 0, false, nullptr, false, false, true));
    Kernel *k = Kernel::GetInstance();
    GFXDevice *pSaved = k->pGFXDevice;
    // Textures find their device through the Kernel, so the test's device is put in its place for
    // the duration and the saved one is restored at the end.
    k->pGFXDevice = &d;
    const uint32_t iCount = Memory::GetDeviceAllocCount(), iSize = Memory::GetDeviceAllocSize();
    Tex *p = Tex::Make();
    std::vector<uint8_t> aPixels(64 * 4, 1);
    EXPECT_TRUE(p->CreateFromMemory(T::kFormatR8G8B8A8, T::kUsageStatic, 0, 8, 8, 1, aPixels.data(), aPixels.size(), 1, 0));
    EXPECT_EQ(p->GetHardwareHandle(), 0u);
    EXPECT_EQ(p->GetWidth(), 8);
    // The 8 * 8 * 4 = 256 bytes are counted although the handle is 0, so a handle of 0 does not
    // mean that nothing was counted.
    EXPECT_EQ(Memory::GetDeviceAllocSize(), iSize + 256);
    EXPECT_FALSE(p->UpdateData(aPixels.data(), 0, 0, 0, 0, 0, 1, 1));    // no device object to update
    // The refused render buffer still frees the texture made before it, which brings the count
    // back to its start.
    EXPECT_FALSE(p->CreateDepth24(8, 8, 1, T::kUsageRenderBuffer, 0, GFXColor()));
    EXPECT_EQ(Memory::GetDeviceAllocCount(), iCount);
    // Made once more so that Release has a counted texture to take off the counters.
    EXPECT_TRUE(p->CreateFromMemory(T::kFormatR8G8B8A8, T::kUsageStatic, 0, 8, 8, 1, aPixels.data(), aPixels.size(), 1, 0));
    // Must happen while the test's device is still the Kernel's current one.
    p->Release();
    EXPECT_EQ(Memory::GetDeviceAllocCount(), iCount);
    EXPECT_EQ(Memory::GetDeviceAllocSize(), iSize);
    k->pGFXDevice = pSaved;
}
