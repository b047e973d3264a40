// Reference frames of a small terrain on Mesa llvmpipe (SDL's offscreen driver), compared with the
// golden images in tests/data/golden: 2 x 2 hilly chunks of 32 under one root, seen from far (the
// root alone), from near while the leaves' maps stream in (each leaf drawing its part of the root's
// maps) and once they are in, with distance fog, and with a grass layer. The maps are named
// textures that the chunk tree's streaming finds among the resources: the root's albedo shows four
// coloured quarters crossed by a white grid, each leaf's albedo a checker of its own colour.

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainChunkTree.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/GoldenImage.h"
#include "support/RendererMesaFixture.h"
#include "support/TerrainChunkFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint16_t kWidth = 128, kHeight = 96;
constexpr uint32_t kSky = 0x304050;
constexpr uint32_t kLeafColors[4] = { 0xC04040FF, 0x40C040FF, 0x4040C0FF, 0xC0C040FF };

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

// Gentle hills, continuous across the chunks (global x, z)
float Hill( float x, float z ) { return 4.0f + 2.5f * std::sin(x * 0.11f) * std::cos(z * 0.09f); }

class RendererTerrainMesa : public RendererMesaFixture
{
protected:
    void SetUp( ) override { StartRenderer(kWidth, kHeight); }
    void ReleaseResources( ) override
    {
        if (s) s->Release();
        s = nullptr;
        for (GFXTexture *p : aTextures) p->Release();
        aTextures.clear();
    }

    // A w x w named texture from its pixels (0xRRGGBBAA of x, y), of one level or (0) a full chain
    GFXTexture *Texture( const std::string &sName, uint16_t w, const std::function<uint32_t( int, int )> &f, uint8_t iMips = 1 )
    {
        GFXTexture *t = static_cast<GFXTexture *>(k.pResourceFactory->CreatePersistantResource(Resource::kTypeTexture, String(sName.c_str())));
        EXPECT_NE(t, nullptr);
        if (t == nullptr) return nullptr;
        aTextures.push_back(t);
        std::vector<uint8_t> a(size_t(w) * w * 4);
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x)
            {
                const uint32_t v = f(x, y);
                for (int c = 0; c < 4; ++c) a[(size_t(y) * w + size_t(x)) * 4 + size_t(c)] = uint8_t(v >> (24 - 8 * c));
            }
        EXPECT_TRUE(t->CreateFromMemory(GFXTexture::kFormatR8G8B8A8, GFXTexture::kUsageStatic, 0, w, w, 1, a.data(), a.size(), iMips, 0));
        return t;
    }

    // The scene: the terrain, its maps named on the tree's nodes, an active camera at p turned by
    // yaw about +Y then pitch about its X (positive looks down), 22 degrees above and below its axis
    void Build( const Vector3 &p, float fYaw, float fPitch, float fThreshold )
    {
        s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
        ASSERT_NE(s, nullptr);
        s->SetBackgroundColor(Color(kSky << 8 | 0xFF));
        s->SetAmbientColor(Color(0x808080FF));
        r->SetDefaultClearColor(Color(kSky << 8 | 0xFF));
        pCamera = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        ASSERT_TRUE(s->AddObject(pCamera));
        pCamera->Release();
        s->SetActiveCamera(pCamera);
        Transform &x = pCamera->GetTransform();
        x.SetTranslation(p, Transform::kGlobalSpace);
        x.Rotate(Vector3(0, 1, 0), fYaw, Transform::kGlobalSpace);
        x.Rotate(Vector3(1, 0, 0), fPitch, Transform::kLocalSpace);

        ASSERT_TRUE(s->CreateTerrain());
        t = s->GetTerrain();
        ASSERT_TRUE(AddTestGrid(*t, 2, 2, 32.0f, 9, []( uint32_t i, uint8_t a, uint8_t b ) {
            return Hill(32.0f * float(i % 2) + 4.0f * float(b), 32.0f * float(i / 2) + 4.0f * float(a)); }));
        t->SetChunkSize(8);
        t->SetNodeScreenSizeThreshold(fThreshold);
        t->SetStaticLightingReceiver(true);
        t->SetMaterialDiffuse(Color(0xFFFFFFFF));
        t->SetMaterialAmbient(Color(0xFFFFFFFF));
        t->SetTextureFilteringMode(0);
        TerrainChunkTree &o = *t->GetChunkTree();
        ASSERT_EQ(o.GetNodeCount(), 5u);

        // The root: four quarters of colour crossed by a white grid; a light map darker to one side
        pRootAlbedo = Texture("terrain-root-albedo", 64, []( int x, int y ) {
            if (x % 16 == 0 || y % 16 == 0) return 0xF0F0F0FFu;
            return x < 32 ? (y < 32 ? 0x806040FFu : 0x608040FFu) : (y < 32 ? 0x406080FFu : 0x805080FFu); });
        Texture("terrain-root-light", 16, []( int x, int ) { const uint32_t v = uint32_t(120 + 8 * x); return v << 24 | v << 16 | v << 8 | 0xFF; });
        o.SetNodeAlbedoMapNameAt(0, String("terrain-root-albedo"));
        o.SetNodeLightMapNameAt(0, String("terrain-root-light"));
        for (uint32_t i = 1; i < 5; ++i)
        {
            const uint32_t c = o.GetNodeChunkAt(i), v = kLeafColors[c % 4];
            const std::string n = "terrain-leaf-" + std::to_string(c);
            Texture(n + "-albedo", 16, [v]( int x, int y ) { return ((x / 4 + y / 4) % 2) ? v : 0xE0E0E0FFu; });
            Texture(n + "-light", 8, []( int, int ) { return 0xFFFFFFFFu; });
            o.SetNodeAlbedoMapNameAt(i, String((n + "-albedo").c_str()));
            o.SetNodeLightMapNameAt(i, String((n + "-light").c_str()));
        }
    }
    void Frames( int n )
    {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(r->Draw(s, true));
    }
    // Frames until every active node draws its own maps (bounded: one map a frame)
    void StreamIn( )
    {
        const TerrainChunkTree &o = *t->GetChunkTree();
        auto Own = [&] {
            for (uint32_t i = 0; i < o.GetActiveNodeCount(); ++i)
                if (o.GetActiveNodeAlbedoMapAt(i) == nullptr || o.GetActiveNodeUVScaleAt(i) != Vector2(1.0f, 1.0f)) return false;
            return o.GetActiveNodeCount() > 0;
        };
        for (int i = 0; i < 16 && !Own(); ++i) Frames(1);
        ASSERT_TRUE(Own());
        EXPECT_EQ(o.GetLoadingProgress(), 1.0f);
    }
    // A near view: the four leaves active
    void Near( )
    {
        Build(Vector3(32.0f, 30.0f, 95.0f), 0.0f, 0.5f, 0.0f);
    }
    size_t SkyPixels( const GoldenImage::Image &a ) { return GoldenImage::CountColor(a, kSky); }

    Scene *s = nullptr;
    Terrain *t = nullptr;
    Object *pCamera = nullptr;
    GFXTexture *pRootAlbedo = nullptr;
    std::vector<GFXTexture *> aTextures;
};

// From far only the root is drawn, with its own maps
TEST_F(RendererTerrainMesa, FarCameraDrawsTheRoot)
{
    Build(Vector3(32.0f, 75.0f, 110.0f), 0.0f, 0.72f, 4.0f);
    Frames(2);
    TerrainChunkTree &o = *t->GetChunkTree();
    ASSERT_EQ(o.GetActiveNodeCount(), 1u);
    EXPECT_EQ(o.GetActiveNodeAt(0), 0u);
    EXPECT_EQ(o.GetActiveNodeAlbedoMapAt(0), pRootAlbedo);
    const GoldenImage::Image a = Read();
    EXPECT_GT(SkyPixels(a), size_t(kWidth) * kHeight / 4);
    EXPECT_LT(SkyPixels(a), size_t(kWidth) * kHeight * 3 / 4);
    EXPECT_TRUE(GoldenImage::MatchesGolden(a, "terrain_far_root"));
}

// Near, one kernel start for four frames. While streaming each leaf draws the root's maps through
// its part of them, so the root's quarters and grid run on unbroken across the leaves; streamed in,
// each leaf shows its own checker; then distance fog thickening towards the far edge; then, fog off,
// a grass layer on every chunk (blades on a regular grid, fading out towards the view distance)
TEST_F(RendererTerrainMesa, NearCameraWhileStreamingThenStreamedWithFogAndGrass)
{
    Near();
    Frames(2);                                                      // the root's maps, then the leaves take them
    TerrainChunkTree &o = *t->GetChunkTree();
    ASSERT_EQ(o.GetActiveNodeCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(o.GetActiveNodeAlbedoMapAt(i), pRootAlbedo) << i;
        EXPECT_EQ(o.GetActiveNodeUVScaleAt(i), Vector2(0.5f, 0.5f)) << i;
    }
    EXPECT_LT(o.GetLoadingProgress(), 1.0f);
    EXPECT_TRUE(GoldenImage::MatchesGolden(Read(), "terrain_near_streaming"));

    StreamIn();
    ASSERT_EQ(o.GetActiveNodeCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(o.GetActiveNodeAlbedoMapAt(i), o.GetNodeMapAt(o.GetActiveNodeAt(i), 0)) << i;
    const GoldenImage::Image aStreamed = Read();
    EXPECT_TRUE(GoldenImage::MatchesGolden(aStreamed, "terrain_near_streamed"));

    s->SetUseDistanceFog(true);
    s->SetFogDensity(0.03f);
    s->SetDistanceFogStart(0.0f);
    s->SetFogColor(Color(0xB0B0B0FF));
    Frames(1);
    EXPECT_TRUE(GoldenImage::MatchesGolden(Read(), "terrain_near_fog"));
    s->SetUseDistanceFog(false);
    s->SetFogDensity(0.0f);                                         // the grass pass turns fog on whenever height fog is off

    uint32_t l = 0;
    ASSERT_TRUE(t->AddVegetationLayer(l));
    t->SetVegetationLayerGrassViewDistanceAt(l, 60.0f);
    t->SetVegetationLayerGrassSizeAt(l, Vector2(3.0f, 4.0f));
    t->SetVegetationLayerMaxVisibleAnchorsAt(l, 1000);
    t->SetVegetationLayerGrassAlphaReferenceAt(l, 0.5f);
    // A blade narrowing upwards (row 0 is its foot), with mipmaps as the grass filter reads them
    GFXTexture *pBlade = Texture("terrain-grass", 16, []( int x, int y ) {
        const int w = 8 - y / 2;
        return (x >= 8 - w / 2 && x < 8 + (w + 1) / 2) ? 0xFFFFFFFFu : 0xFFFFFF00u; }, 0);
    t->SetVegetationLayerGrassTextureAt(l, pBlade);
    for (uint32_t c = 0; c < 4; ++c)
    {
        ASSERT_TRUE(t->AddChunkVegetationLayerInfluence(c, l));
        const Vector3 vChunk = t->GetChunkPositionAt(c);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
            {
                const float x = vChunk.x - 12.0f + 8.0f * float(i), z = vChunk.z - 12.0f + 8.0f * float(j);
                const Vector3 w(x, Hill(x, z), z);
                ASSERT_TRUE(t->AddChunkVegetationAnchor(c, l, w - vChunk, Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), 1.0f, Color(0x60C040FF)));
            }
    }
    Frames(1);
    EXPECT_GT(t->GetVegetationLayerVisibleAnchors(l).GetCount(), 0u);
    const GoldenImage::Image aGrass = Read();
    EXPECT_FALSE(GoldenImage::Identical(aGrass, aStreamed));
    EXPECT_TRUE(GoldenImage::MatchesGolden(aGrass, "terrain_near_grass"));
}

} // namespace
