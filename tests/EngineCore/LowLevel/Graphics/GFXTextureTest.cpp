#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::TempTree;

namespace {

std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// Reaches the stored description and the file dispatch.
class TestTexture : public GFXTexture
{
public:
    static TestTexture *Make( )         { return Memory::New<TestTexture>(); }
    void Release( ) override            { if (DropReference()) { TestTexture *p = this; Memory::Delete(p); } }
    void Describe( Format e, uint16_t w, uint16_t h, uint8_t iMips ) { eFormat = e; iWidth = w; iHeight = h; iMipCount = iMips; }
    using GFXTexture::CreateFromFile;
};

bool Listed( const GFXTexture *p )
{
    for (const GFXTexture *q : Kernel::GetInstance()->aContextLossTextures)
        if (q == p) return true;
    return false;
}

} // namespace

TEST(GFXTexture, NewTextureIsEmptyAndListedWhileItLives)
{
    GFXTexture *p = nullptr;
    ASSERT_TRUE(GFXTexture::CreateEmpty(&p));
    EXPECT_EQ(p->GetType(), Resource::kTypeTexture);
    EXPECT_EQ(p->GetRefCount(), 1u);
    EXPECT_EQ(p->GetWidth(), 0);
    EXPECT_EQ(p->GetHeight(), 0);
    EXPECT_EQ(p->GetDepth(), 1);
    EXPECT_EQ(p->GetFormat(), GFXTexture::kFormatNone);
    EXPECT_EQ(p->GetMipCount(), 0);
    EXPECT_EQ(p->GetUsage(), GFXTexture::kUsageStatic);
    EXPECT_EQ(p->GetHardwareHandle(), 0u);
    EXPECT_EQ(p->GetSystemCopy(), nullptr);
    EXPECT_FALSE(p->Save());
    EXPECT_TRUE(Listed(p));
    GFXTexture *q = nullptr;
    ASSERT_TRUE(GFXTexture::CreateEmpty(&q));
    p->Release();
    EXPECT_FALSE(Listed(p));
    EXPECT_TRUE(Listed(q));
    q->Release();
    EXPECT_TRUE(Kernel::GetInstance()->aContextLossTextures.IsEmpty());
}

TEST(GFXTexture, FormatTables)
{
    // Texel size, level-0 estimate of a 16 x 8 texture, alpha, depth, colour.
    struct Case { uint32_t e; uint8_t iTexel; uint32_t iLevel0; bool bAlpha, bDepth, bColor; };
    const Case aCases[] = {
        { 0, 0, 0, false, false, false },
        { 1, 3, 384, false, false, true }, { 2, 3, 384, false, false, true },
        { 3, 4, 512, true, false, true }, { 4, 4, 512, false, false, true }, { 5, 4, 512, true, false, true },
        { 6, 4, 512, false, false, true }, { 7, 4, 512, true, false, true }, { 8, 4, 512, false, false, true },
        { 9, 4, 512, true, false, true }, { 10, 4, 512, false, false, true },
        { 11, 0, 48, false, false, true }, { 12, 0, 96, true, false, true }, { 13, 0, 96, true, false, true },
        { 14, 4, 512, false, true, false }, { 15, 3, 384, false, true, false }, { 16, 2, 256, false, true, false },
        { 17, 4, 512, false, true, false },
        { 18, 0, 0, false, false, true }, { 19, 0, 0, false, false, true }, { 20, 0, 0, true, false, true }, { 21, 0, 0, true, false, true },
        { 22, 2, 256, false, false, true }, { 23, 0, 48, false, false, true }, { 24, 0, 0, false, false, true }, { 25, 0, 0, false, false, true },
        { 26, 2, 256, true, false, true }, { 27, 2, 256, true, false, true }, { 28, 2, 256, true, false, true },
        { 29, 0, 48, false, false, true }, { 30, 0, 96, true, false, true },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.e);
        EXPECT_EQ(GFXTexture::GetTexelSize(c.e), c.iTexel);
        EXPECT_EQ(GFXTexture::ComputeLevel0Size(c.e, 16, 8), c.iLevel0);
        EXPECT_EQ(GFXTexture::HasAlphaChannel(c.e), c.bAlpha);
        EXPECT_EQ(GFXTexture::HasDepthChannel(c.e), c.bDepth);
        EXPECT_EQ(GFXTexture::HasColorChannel(c.e), c.bColor);
    }
    // Whole products before the division: 3 x 3 DXT1 is 27 / 8.
    EXPECT_EQ(GFXTexture::ComputeLevel0Size(GFXTexture::kFormatDXT1, 3, 3), 3u);
}

TEST(GFXTexture, FullMipChainAndMemoryEstimate)
{
    const uint32_t aMips[][3] = { { 256, 64, 9 }, { 1, 1, 1 }, { 0, 0, 1 }, { 0, 8, 4 }, { 300, 200, 0 }, { 300, 256, 9 }, { 32768, 2, 16 } };
    for (const auto &a : aMips) EXPECT_EQ(GFXTexture::ComputeFullMipCount(a[0], a[1]), a[2]) << a[0] << "x" << a[1];
    for (uint32_t n : { 1u, 2u, 64u, 32768u }) EXPECT_TRUE(GFXTexture::IsPowerOfTwo(n));
    for (uint32_t n : { 0u, 3u, 300u, 65535u }) EXPECT_FALSE(GFXTexture::IsPowerOfTwo(n));

    TestTexture *p = TestTexture::Make();
    struct Case { GFXTexture::Format e; uint16_t w, h; uint8_t iMips; uint32_t iBytes; };
    const Case aCases[] = {
        { GFXTexture::kFormatR8G8B8A8, 256, 256, 9, 349524 },
        { GFXTexture::kFormatR8G8B8A8, 256, 256, 1, 262144 },
        { GFXTexture::kFormatR8G8B8, 4, 4, 3, 48 + 12 + 3 },
        { GFXTexture::kFormatDXT1, 4, 4, 3, 6 + 1 + 0 },
        { GFXTexture::kFormatDXT5, 65535, 65535, 1, uint32_t(uint64_t(65535) * 65535 * 3 / 4) },
        { GFXTexture::kFormatNone, 256, 256, 9, 0 },
    };
    for (const Case &c : aCases)
    {
        p->Describe(c.e, c.w, c.h, c.iMips);
        EXPECT_EQ(p->ComputeDeviceMemoryUsed(), c.iBytes) << int(c.e) << " " << c.w << "x" << c.h;
    }
    p->Describe(GFXTexture::kFormatR8G8B8A8, 256, 256, 9);
    EXPECT_TRUE(p->HasMipMaps());
    EXPECT_TRUE(p->HasAlphaChannel());
    EXPECT_EQ(p->GetTexelSize(), 4);
    p->Release();
}

TEST(GFXTexture, FileDispatchAndFailedLoad)
{
    TempTree t;
    ResourceFactory oFactory;
    Kernel *k = Kernel::GetInstance();
    k->SetWorkPath(String(t.Root().c_str()));
    k->pResourceFactory = &oFactory;
    aWarnings.clear();
    Log::SetWarningCallback(OnWarning);

    TestTexture *p = TestTexture::Make();
    struct Case { const char *pPath; bool bWarns; };
    const Case aCases[] = { { "a.png", true }, { "a", true }, { "a.bmp", false }, { "a.TPL", false }, { "a.Tga", false } };
    for (const Case &c : aCases)
    {
        aWarnings.clear();
        EXPECT_FALSE(p->CreateFromFile(String(c.pPath)));
        EXPECT_EQ(aWarnings, c.bWarns ? std::vector<std::string>{ "Unknown texture file format" } : std::vector<std::string>{ }) << c.pPath;
    }
    p->Release();

    // A texture that no file gives names itself without its pack; a name leaving the work path
    // is refused.
    aWarnings.clear();
    EXPECT_EQ(oFactory.GetResource(Resource::kTypeTexture, String("Pack/wall")), nullptr);
    ASSERT_FALSE(aWarnings.empty());
    EXPECT_EQ(aWarnings[0], "Could not load texture 'wall'");
    aWarnings.clear();
    EXPECT_EQ(oFactory.GetResource(Resource::kTypeTexture, String("../../etc/wall")), nullptr);
    ASSERT_GE(aWarnings.size(), 2u);
    EXPECT_EQ(aWarnings[0], "Refusing resource file name '../../etc/wall'");

    Log::SetWarningCallback(nullptr);
    k->pResourceFactory = nullptr;
    k->SetWorkPath(String());
}
