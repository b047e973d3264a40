/*
 * Drives the exported pixel map calls through the opaque handles a host program would hold. One
 * test starts a whole client and follows a map's reference count from lookup to shutdown. The
 * other needs no client: it builds a map over a test texture backend and follows bytes from the
 * lock, through the setters, to the update recorded at unlock.
 */
#include "EngineCore/Engine/ClientEngine.h"
#include "EngineCore/Engine/VLMClient.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "support/ResourceSandbox.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"
#include "support/TextureBackend.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace Corvane::EngineCore;
using Px = std::array<uint8_t, 4>;

namespace {

Px Get( void *h, uint16_t x, uint16_t y )
{
    // No test writes 7, so four sevens coming back mean the call left its outputs alone, while
    // zeros mean it wrote them.
    Px v = { 7, 7, 7, 7 };
    VLMClient_GetPixelMapPixel(h, x, y, &v[0], &v[1], &v[2], &v[3]);
    return v;
}

} // namespace

TEST(ClientPixelMapExportsTest, HandlesAreLoadedMapsWithAReferenceKept)
{
    EXPECT_EQ(VLMClient_GetPixelMapHandle("pm"), nullptr);      // no client
    VelmoTest::TempTree t;
    ScopedEnv oData("XDG_DATA_HOME", t.AddFolder("data").c_str());
    ScopedEnv oNull("VLM_GFX_NULL", "1");
    ASSERT_TRUE(VLMClient_Init(t.AddFolder("work").c_str()));
    ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(VLMClient_GetPixelMapHandle("pm"), nullptr);      // not loaded: nothing is loaded
    EXPECT_EQ(f->GetLoadedPersistantResourceCount(Resource::kTypePixelMap), 0u);
    EXPECT_EQ(VLMClient_GetPixelMapHandle(nullptr), nullptr);

    Resource *p = f->CreatePersistantResource(Resource::kTypePixelMap, String("pm"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(VLMClient_GetPixelMapHandle("pm"), p);
    // One reference from the creation and one added by the lookup, so both releases below are
    // needed.
    EXPECT_EQ(p->GetRefCount(), 2u);
    EXPECT_EQ(VLMClient_GetPixelMapWidth(p), 0);
    EXPECT_FALSE(VLMClient_LockPixelMap(p));                    // no texture of its size yet
    p->Release();
    p->Release();
    VLMClient_Shutdown();
    EXPECT_EQ(VLMClient_GetPixelMapHandle("pm"), nullptr);
}

TEST(ClientPixelMapExportsTest, PixelsAreReadAndWrittenBetweenLockAndUnlock)
{
    VelmoTest::ResourceSandbox s;
    TextureBackend b;
    b.Caps().iMaxTextureSize = 64;
    b.Caps().bNonPowerOfTwoTextures = true;
    // This byte order puts red, green, blue and alpha in memory as the setter takes them; the
    // offset check at the end relies on it.
    b.Caps().eColorFormat32 = GFXTexture::kFormatR8G8B8A8;
    GFXPixelMap *m = nullptr;
    ASSERT_TRUE(GFXPixelMap::Create(&m));
    ASSERT_TRUE(m->Resize(4, 2));
    void *h = m;
    EXPECT_EQ(VLMClient_GetPixelMapWidth(h), 4);
    EXPECT_EQ(VLMClient_GetPixelMapHeight(h), 2);

    // Unlocked: neither form writes.
    const std::vector<uint8_t> aAll(4 * 2 * 4, 0x5A);
    VLMClient_SetPixelMapPixels(h, aAll.data());
    VLMClient_SetPixelMapPixel(h, 1, 1, 1, 2, 3, 4);
    EXPECT_EQ(Get(h, 1, 1), (Px{ 0, 0, 0, 0 }));

    // A first lock and unlock keeps any update they cause out of n, so n + 1 below counts the
    // second pair alone.
    ASSERT_TRUE(VLMClient_LockPixelMap(h));
    VLMClient_UnlockPixelMap(h);
    const size_t n = b.aUpdates.size();
    ASSERT_TRUE(VLMClient_LockPixelMap(h));
    VLMClient_SetPixelMapPixels(h, aAll.data());
    // Comes after the whole fill, which would otherwise overwrite it.
    VLMClient_SetPixelMapPixel(h, 1, 1, 1, 2, 3, 4);
    VLMClient_SetPixelMapPixel(h, 4, 0, 9, 9, 9, 9);            // outside: ignored
    EXPECT_EQ(Get(h, 1, 1), (Px{ 1, 2, 3, 4 }));
    EXPECT_EQ(Get(h, 3, 0), (Px{ 0x5A, 0x5A, 0x5A, 0x5A }));
    EXPECT_EQ(Get(h, 4, 0), (Px{ 0, 0, 0, 0 }));                // outside: zeros, nothing read
    EXPECT_EQ(Get(h, 0, 60000), (Px{ 0, 0, 0, 0 }));
    EXPECT_EQ(Get(nullptr, 0, 0), (Px{ 7, 7, 7, 7 }));          // no map: nothing written
    VLMClient_UnlockPixelMap(h);
    EXPECT_FALSE(m->IsLocked());
    ASSERT_EQ(b.aUpdates.size(), n + 1);
    // Row 1 times 4 plus column 1 is pixel 5, at byte 20; two further is its blue, 3.
    EXPECT_EQ(static_cast<const uint8_t *>(b.aUpdates.back().pData)[(1 * 4 + 1) * 4 + 2], 3);

    // A map whose texture could not be made cannot be locked.
    b.bFailCreate = true;
    // 8 by 8 is within the limit of 64, so only the backend's refusal fails it.
    EXPECT_FALSE(m->Resize(8, 8));
    EXPECT_FALSE(VLMClient_LockPixelMap(h));
    m->Release();
}
