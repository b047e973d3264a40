// Scene lightmaps: size limits, pixels by mode, the file section, TGA files, shrinking, baked
// vertex colours, and the copy of a scene.
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"
#include "support/ByteWriter.h"
#include "support/MeshFixtures.h"
#include "support/TextureBackend.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using Lightmap = SceneLightmapManager::Lightmap;

namespace {

// Warnings and plain messages are kept apart, because one test expects an exact message and others
// count warnings.
std::vector<std::string> aWarnings, aMessages;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }
void OnMessage( int, const char *p ) { aMessages.push_back(p); }

// A repeatable byte pattern: seed 5 gives 5, 12, 19 and so on. As 7 is odd, a value comes back
// only after 256 bytes, so shifted or swapped texels show up in a comparison.
std::vector<uint8_t> Texels( uint32_t n, uint8_t iSeed )
{
    std::vector<uint8_t> a(n);
    for (uint32_t i = 0; i < n; ++i) a[i] = uint8_t(i * 7 + iSeed);
    return a;
}

std::vector<uint8_t> Deflate( const std::vector<uint8_t> &a )
{
    // The buffer starts at zlib's worst case. compress2 then writes the real length into n, and
    // the resize cuts the rest, because the stream's size goes into the section as its length.
    uLongf n = compressBound(uLong(a.size()));
    std::vector<uint8_t> o(n);
    compress2(o.data(), &n, a.data(), uLong(a.size()), 9);
    o.resize(n);
    return o;
}

// A File held in memory, for writing by default or filled with given bytes. The second constructor
// goes back to offset 0, since adding the data is a write and a load has to start at the first
// byte.
struct MemoryFile
{
    File f;
    MemoryFile( )                                                   { f.OpenForSave("", true); }
    explicit MemoryFile( const ByteWriter &w )                      { f.OpenForSave("", true); f.GetStream().AddData(uint32_t(w.Size()), w.Ptr()); f.Goto(0); }
    ~MemoryFile( )                                                  { f.Discard(); }
};

// The kernel is a singleton, so a test that needs several configurations takes everything down and
// starts again within its own body.
class SceneLightmapManagerTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    std::unique_ptr<TextureBackend> pBackend;
    Scene *s = nullptr;
    SceneLightmapManager *m = nullptr;
    std::vector<MeshFixtures::MeshPtr> aMeshes;
    std::filesystem::path oDir;

    // Called by each test and not by SetUp, because the mode and the device's texture limit differ
    // between tests. An ASSERT that fails here leaves this helper but not the test that called it.
    void Start( Kernel::Mode eMode, int iMaxTexture = 4096 )
    {
        ASSERT_TRUE(k.Init(eMode));
        pBackend = std::make_unique<TextureBackend>();
        // Set before any lightmap is added, as the limit decides the size of the textures made
        // from it.
        pBackend->Caps().iMaxTextureSize = iMaxTexture;
        s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
        ASSERT_NE(s, nullptr);
        m = s->GetLightmapManager();
        // Emptied and hooked up last, so nothing logged while the kernel and the scene start is
        // counted.
        aWarnings.clear();
        aMessages.clear();
        Log::SetWarningCallback(OnWarning);
        Log::SetMessageCallback(OnMessage);
    }
    void SetUp( ) override
    {
        // The process ID keeps test processes that run at the same time out of each other's
        // directory.
        oDir = std::filesystem::temp_directory_path() / ("velmo-lightmaps-" + std::to_string(::getpid()));
        std::filesystem::create_directories(oDir);
    }
    void TearDown( ) override
    {
        // Unhooked first, so that what the shutdown logs does not reach the lists.
        Log::SetWarningCallback(nullptr);
        Log::SetMessageCallback(nullptr);
        // The order matters: the scene goes first, as its objects use the meshes, then the meshes,
        // then the texture backend, and the kernel last. s is null when no scene was created, or
        // when a test has reset it.
        if (s) s->Release();
        aMeshes.clear();
        pBackend.reset();
        k.Shutdown();
        std::filesystem::remove_all(oDir);
    }
    void StartGame( uint32_t iOption )
    {
        k.pCurrentGame = k.pGameFactory->CreateEmptyGame();        // the kernel takes the creation reference
        k.pCurrentGame->SetOption(Game::kOptionMaxLightmapSize, iOption, false);
    }

    // A shape of the scene showing a one-subset mesh; with a lightmap coordinate buffer when asked
    Object *Shape( bool bLightmapVB = true, const std::vector<MeshFixtures::P3> &aVertices = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } },
                   GFXVertexBuffer::VertexFormat e = GFXVertexBuffer::kVertexFormatPC )
    {
        // The fixture owns the mesh, so it lives until the scene that shows it has been released.
        aMeshes.push_back(MeshFixtures::NewMesh());
        GFXMesh *pMesh = aMeshes.back().get();
        MeshFixtures::Fill(*pMesh->CreateSubset(), e, aVertices);
        Object *p = s->CreateObject(Object::kTypeShape);
        p->GetShapeAttributes()->CreateMeshInstance(pMesh);
        if (bLightmapVB)
        {
            GFXVertexBuffer *v = MeshFixtures::MakeVB(GFXVertexBuffer::kVertexFormatT, aVertices);
            // Subset 0 is the mesh's only one. The buffer copies the mesh's vertex list, so both
            // have the same number of vertices.
            p->GetShapeAttributes()->GetMeshInstance()->SetLightMapVB(0, v);
            // The instance still hands the buffer out later, so only the creation reference is
            // dropped here.
            v->Release();
        }
        return p;
    }
    // What the object really displays, which can differ from the texture held in the manager's
    // entry; several tests compare the two.
    GFXTexture *ShownTexture( Object *p )                           { return p->GetShapeAttributes()->GetMeshInstance()->GetLightMapTexture(); }
};

// ------------------------------------------------------------------------------------------------
// Adding

TEST_F(SceneLightmapManagerTest, TexturesAreCappedByTheDeviceAndTheGameOption)
{
    struct Case { int iDevice; int iOption; uint16_t w, h; int iExpectW, iExpectH; };   // option -1: no game; expect 0: none shown
    // The limit is the lower of the device's and the option's, with the option taken to the
    // nearest power of two: 300 becomes 256 and 400 becomes 512. Each side is limited on its own,
    // so 1024 x 512 under 512 becomes 512 x 512 and the proportions are not kept.
    const Case aCases[] = {
        { 4096, -1,   64,   32,   64,  32 },
        { 4096, -1, 1024,  512, 1024, 512 },
        {  256, -1, 1024,  512,  256, 256 },
        { 4096,  0,   64,   32,    0,   0 },
        { 4096, 300, 512,  512,  256, 256 },
        { 4096, 384, 512,  512,  256, 256 },                         // a tie goes down
        { 4096, 400, 1024, 512,  512, 512 },
        {  256, 400, 1024, 512,  256, 256 },                         // the device is lower
        {    0, -1,   64,  32,     0,   0 },                         // no device limit known
    };
    for (const Case &c : aCases)
    {
        Start(Kernel::kModeClient, c.iDevice);
        if (c.iOption >= 0) StartGame(uint32_t(c.iOption));
        Object *p = Shape();
        // A texture shown before: a limit of 0 takes it away
        GFXTexture *pOld = nullptr;
        // Without an earlier texture, a shape showing nothing would pass whether or not the limit
        // of 0 had removed anything.
        ASSERT_TRUE(GFXTexture::CreateEmpty(&pOld));
        p->GetShapeAttributes()->GetMeshInstance()->SetLightMapTexture(pOld);
        pOld->Release();
        const std::vector<uint8_t> a = Texels(uint32_t(c.w) * c.h * 3, 1);
        const std::string sWhat = std::to_string(c.iDevice) + "/" + std::to_string(c.iOption) + " " + std::to_string(c.w) + "x" + std::to_string(c.h);
        // True even when the limit leaves nothing to show: the entry is still added and counted.
        EXPECT_TRUE(m->AddLightmap(p->GetID(), SceneLightmapManager::kLightmapFormatR8G8B8, c.w, c.h, a.data())) << sWhat;
        ASSERT_EQ(m->GetLightmapCount(), 1u) << sWhat;
        const Lightmap *l = m->GetLightmap(p->GetID());
        // The entry keeps the size it was given; only the texture is reduced.
        EXPECT_EQ(l->iWidth, c.w);
        EXPECT_EQ(l->pPixels, nullptr) << sWhat;                  // the player keeps no pixels
        // An option of 0 must leave the shape with no texture. When the device limit is unknown
        // the check is weaker: whatever the shape shows must not be the entry's own texture.
        if (c.iExpectW == 0 && c.iOption == 0) EXPECT_EQ(ShownTexture(p), nullptr) << sWhat;
        else if (c.iExpectW == 0) EXPECT_NE(ShownTexture(p), l->pTexture) << sWhat;
        else
        {
            ASSERT_EQ(ShownTexture(p), l->pTexture) << sWhat;
            EXPECT_EQ(l->pTexture->GetWidth(), c.iExpectW) << sWhat;
            EXPECT_EQ(l->pTexture->GetHeight(), c.iExpectH) << sWhat;
        }
        TearDown();
        // Needed because gtest runs TearDown once more after the loop, and a stale pointer would
        // be released twice. SetUp then makes the directory again that TearDown removed.
        s = nullptr;
        SetUp();
    }
}

TEST_F(SceneLightmapManagerTest, OnlyShapesWithMeshesTakeLightmapsAndAuthoringKeepsPixels)
{
    Start(Kernel::kModeAuthoring);
    // 32 bytes: 4 x 4 texels of 16 bits.
    const std::vector<uint8_t> a = Texels(4 * 4 * 2, 3);
    Object *pDummy = s->CreateObject(Object::kTypeDummy);
    Object *pNoMesh = s->CreateObject(Object::kTypeShape);
    // Three refusals: an object that is not a shape, a shape without a mesh, and an ID that no
    // object has. None may leave an entry behind.
    EXPECT_FALSE(m->AddLightmap(pDummy->GetID(), SceneLightmapManager::kLightmapFormatR5G6B5, 4, 4, a.data()));
    EXPECT_FALSE(m->AddLightmap(pNoMesh->GetID(), SceneLightmapManager::kLightmapFormatR5G6B5, 4, 4, a.data()));
    EXPECT_FALSE(m->AddLightmap(999, SceneLightmapManager::kLightmapFormatR5G6B5, 4, 4, a.data()));
    EXPECT_EQ(m->GetLightmapCount(), 0u);

    Object *p = Shape(), *q = Shape();
    // q is added first although p has the lower ID, so the order check below cannot pass by order
    // of adding.
    ASSERT_TRUE(m->AddLightmap(q->GetID(), SceneLightmapManager::kLightmapFormatR5G6B5, 4, 4, a.data()));
    ASSERT_TRUE(m->AddLightmap(p->GetID(), SceneLightmapManager::LightmapFormat(7), 4, 4, a.data()));  // shown as nothing
    ASSERT_EQ(m->GetLightmapCount(), 2u);
    EXPECT_EQ(m->GetLightmapObjectAt(0), p->GetID());               // in ID order
    // An index past the end gives ID 0 and is not an error.
    EXPECT_EQ(m->GetLightmapObjectAt(2), 0u);
    const Lightmap *l = m->GetLightmap(q->GetID());
    ASSERT_NE(l->pPixels, nullptr);
    // The entry keeps the 16-bit texels just as they were given; the expansion to 24 bits concerns
    // the texture alone.
    EXPECT_EQ(std::vector<uint8_t>(l->pPixels, l->pPixels + 32), a);
    EXPECT_EQ(ShownTexture(q), l->pTexture);                        // 5:6:5 expanded to 24 bits
    // 16 for 4 x 4 texels, so a format the manager does not know counts as one byte per texel.
    EXPECT_EQ(m->GetLightmap(p->GetID())->GetPixelBytes(), 16u);
    EXPECT_EQ(ShownTexture(p), nullptr);
    m->RemoveLightmap(q->GetID());
    EXPECT_EQ(m->GetLightmapCount(), 1u);
    m->Clear();
    EXPECT_EQ(m->GetLightmapCount(), 0u);
}

// ------------------------------------------------------------------------------------------------
// The file section

TEST_F(SceneLightmapManagerTest, SectionRoundTripInAuthoringAndSizesOnlyInThePlayer)
{
    for (Kernel::Mode eMode : { Kernel::kModeAuthoring, Kernel::kModeClient })
    {
        Start(eMode);
        // The third shape has no lightmap coordinate buffer, so none of its subsets can use a
        // lightmap.
        Object *p = Shape(), *q = Shape(), *pUnused = Shape(false);
        const std::vector<uint8_t> a = Texels(8 * 4 * 3, 5), b = Texels(2 * 2 * 2, 9);
        ASSERT_TRUE(m->AddLightmap(p->GetID(), SceneLightmapManager::kLightmapFormatR8G8B8, 8, 4, a.data()));
        ASSERT_TRUE(m->AddLightmap(q->GetID(), SceneLightmapManager::kLightmapFormatR5G6B5, 2, 2, b.data()));
        ASSERT_TRUE(m->AddLightmap(pUnused->GetID(), SceneLightmapManager::kLightmapFormatR8G8B8, 8, 4, a.data()));
        MemoryFile f;
        ASSERT_TRUE(m->Save(f.f));
        // Saving changes the manager itself: three entries went in, and the unused one is dropped
        // from memory as well as from the file.
        EXPECT_EQ(m->GetLightmapCount(), 2u);                       // no subset of one used its lightmap
        // Read back into a fresh manager of the same scene
        f.f.Goto(0);
        m->Clear();
        ASSERT_TRUE(m->Load(f.f));
        // The load has to stop exactly where the section ends, or whatever follows in a real file
        // would be read from the wrong place.
        EXPECT_EQ(f.f.GetOffset(), f.f.GetLength());
        if (eMode == Kernel::kModeAuthoring)
        {
            ASSERT_EQ(m->GetLightmapCount(), 2u);
            // Index 0 is p and index 1 is q, because entries are in ID order and p was created
            // first.
            EXPECT_EQ(std::vector<uint8_t>(m->GetLightmapAt(0)->pPixels, m->GetLightmapAt(0)->pPixels + a.size()), a);
            EXPECT_EQ(m->GetLightmapAt(1)->eFormat, 1u);
            EXPECT_EQ(std::vector<uint8_t>(m->GetLightmapAt(1)->pPixels, m->GetLightmapAt(1)->pPixels + b.size()), b);
        }
        else
        {
            // Sizes only: version, count, and 13 bytes per entry
            EXPECT_EQ(f.f.GetLength(), 1u + 4u + 2u * 13u);
            // The 13 bytes are an ID of 4, a format of 1, two sides of 2 each and a pixel size of
            // 4, here with no pixels after it. Such entries add no lightmap on loading and, as
            // checked below, raise no warning.
            EXPECT_EQ(m->GetLightmapCount(), 0u);
        }
        EXPECT_TRUE(aWarnings.empty());
        TearDown();
        s = nullptr;
        SetUp();
    }
}

TEST_F(SceneLightmapManagerTest, HandWrittenSectionsAndMalformedEntries)
{
    Start(Kernel::kModeAuthoring);
    Object *p = Shape();
    const uint32_t id = p->GetID();
    // The same 24 bytes of texels, plain for version 1 and as a zlib stream for version 2.
    const std::vector<uint8_t> a = Texels(4 * 2 * 3, 11), z = Deflate(a);

    // Version 1: raw pixels
    {
        ByteWriter w;
        // The second entry has the same ID and a pixel size of 0. It is passed over and must not
        // replace or remove the first.
        w.U8(1).U32(2).U32(id).U8(0).U16(4).U16(2).U32(24).Bytes(a).U32(id).U8(0).U16(4).U16(2).U32(0);
        MemoryFile f(w);
        ASSERT_TRUE(m->Load(f.f));
        ASSERT_EQ(m->GetLightmapCount(), 1u);
        EXPECT_EQ(std::vector<uint8_t>(m->GetLightmapAt(0)->pPixels, m->GetLightmapAt(0)->pPixels + 24), a);
        EXPECT_EQ(f.f.GetOffset(), f.f.GetLength());
        m->Clear();
    }
    // Version 2: zlib streams
    {
        ByteWriter w;
        // Version 2 puts the length of the stream after the unpacked size, so an entry can be
        // skipped without being inflated.
        w.U8(2).U32(1).U32(id).U8(0).U16(4).U16(2).U32(24).U32(uint32_t(z.size())).Bytes(z);
        MemoryFile f(w);
        ASSERT_TRUE(m->Load(f.f));
        ASSERT_EQ(m->GetLightmapCount(), 1u);
        EXPECT_EQ(std::vector<uint8_t>(m->GetLightmapAt(0)->pPixels, m->GetLightmapAt(0)->pPixels + 24), a);
        m->Clear();
    }
    // Malformed entries: each skipped with a warning; a good entry after those that can be passed
    struct Case { const char *pName; ByteWriter w; uint32_t nWarnings; bool bGoodAfter; };
    // A valid stream that inflates to 12 bytes where the entry promises 24, so the fault shows
    // only after unpacking.
    const std::vector<uint8_t> aShort = Deflate(std::vector<uint8_t>(a.begin(), a.begin() + 12));
    std::vector<uint8_t> aCorrupt = z;
    // Flips a byte in the middle, leaving the stream's length right and its first bytes intact, so
    // the failure comes from inflating and not from the entry's fields.
    aCorrupt[aCorrupt.size() / 2] ^= 0xFF;
    // Writes the stream's true length whatever the other fields say. That is what lets the loader
    // step over a bad entry and find the next one.
    const auto Entry = [&]( ByteWriter &w, uint8_t eFormat, uint16_t ww, uint16_t hh, uint32_t s, const std::vector<uint8_t> &aStream ) -> ByteWriter &
    {
        return w.U32(id).U8(eFormat).U16(ww).U16(hh).U32(s).U32(uint32_t(aStream.size())).Bytes(aStream);
    };
    // A correct entry for the same object. Since the bad entry before it adds nothing, the count
    // afterwards is exactly 1.
    const auto Good = [&]( ByteWriter &w ) -> ByteWriter & { return Entry(w, 0, 4, 2, 24, z); };
    // The overflowing case stores the product as it wraps in 32 bits, 4294574083, so a size check
    // done in 32 bits would accept it. The two cases without a good entry have data that runs past
    // the end, which leaves no place to go on from. The huge count is followed by one entry, and
    // the end of the data stops the loop without a warning.
    std::vector<Case> aCases;
    { ByteWriter w; w.U8(2).U32(2); Entry(w, 0, 4, 2, 23, z); Good(w); aCases.push_back({ "s not w x h x 3", w, 1, true }); }
    { ByteWriter w; w.U8(2).U32(2); Entry(w, 1, 4, 2, 24, z); Good(w); aCases.push_back({ "s not w x h x 2", w, 1, true }); }
    { ByteWriter w; w.U8(2).U32(2); Entry(w, 0, 4, 2, 24, aShort); Good(w); aCases.push_back({ "short stream", w, 1, true }); }
    { ByteWriter w; w.U8(2).U32(2); Entry(w, 0, 4, 2, 24, aCorrupt); Good(w); aCases.push_back({ "corrupt stream", w, 1, true }); }
    { ByteWriter w; w.U8(2).U32(2); Entry(w, 0, 4, 2, 24, { }); Good(w); aCases.push_back({ "empty stream", w, 1, true }); }
    // 65535 x 65535 x 3 overflows 32 bits to 0xFFFA0003 - 0x100000000 ... any 32-bit s disagrees
    { ByteWriter w; w.U8(2).U32(2); Entry(w, 0, 0xFFFF, 0xFFFF, uint32_t(uint64_t(0xFFFF) * 0xFFFF * 3), z); Good(w); aCases.push_back({ "overflowing size", w, 1, true }); }
    { ByteWriter w; w.U8(2).U32(2).U32(id).U8(0).U16(4).U16(2).U32(24).U32(1000).Bytes(z); aCases.push_back({ "z beyond the section", w, 1, false }); }
    { ByteWriter w; w.U8(1).U32(1).U32(id).U8(0).U16(4).U16(2).U32(24).Bytes(std::vector<uint8_t>(10, 0)); aCases.push_back({ "raw pixels cut short", w, 1, false }); }
    { ByteWriter w; w.U8(2).U32(0xFFFFFFFFu); Good(w); aCases.push_back({ "hostile count", w, 0, true }); }
    for (const Case &c : aCases)
    {
        aWarnings.clear();
        MemoryFile f(c.w);
        // A malformed entry costs itself and not the load, so the result is true in every case.
        EXPECT_TRUE(m->Load(f.f)) << c.pName;
        EXPECT_EQ(aWarnings.size(), c.nWarnings) << c.pName;
        EXPECT_EQ(m->GetLightmapCount(), c.bGoodAfter ? 1u : 0u) << c.pName;
        // The count is tested again because a failed EXPECT does not stop the test, and index 0
        // may then have no entry.
        if (c.bGoodAfter && m->GetLightmapCount() == 1)
        {
            EXPECT_EQ(std::vector<uint8_t>(m->GetLightmapAt(0)->pPixels, m->GetLightmapAt(0)->pPixels + 24), a) << c.pName;
        }
        m->Clear();
    }
}

// ------------------------------------------------------------------------------------------------
// Files and sizes

TEST_F(SceneLightmapManagerTest, TGAFilesOutAndIn)
{
    Start(Kernel::kModeAuthoring);
    Object *p = Shape();
    // A width of 5 gives rows of 15 bytes, so any row padding would shift the texels and be seen.
    const std::vector<uint8_t> a = Texels(5 * 3 * 3, 13);
    ASSERT_TRUE(m->AddLightmap(p->GetID(), SceneLightmapManager::kLightmapFormatR8G8B8, 5, 3, a.data()));
    const std::string sFile = (oDir / "map.tga").string();
    ASSERT_TRUE(m->ExportLightmapToFile(p->GetID(), String(sFile.c_str())));
    // An ID without a lightmap has nothing to export.
    EXPECT_FALSE(m->ExportLightmapToFile(p->GetID() + 100, String(sFile.c_str())));
    m->Clear();
    ASSERT_TRUE(m->ImportLightmapFromFile(p->GetID(), String(sFile.c_str())));
    const Lightmap *l = m->GetLightmap(p->GetID());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->iWidth, 5);
    EXPECT_EQ(l->iHeight, 3);
    // Byte for byte the same, so writing and reading agree on the order of rows and of channels.
    EXPECT_EQ(std::vector<uint8_t>(l->pPixels, l->pPixels + a.size()), a);

    // 32 bits in: the alpha dropped
    std::vector<uint8_t> a32;
    // Puts a fourth byte of 0x40 after every three, making 60 bytes out of 45. The import has to
    // give the 45 back.
    for (size_t i = 0; i < a.size(); i += 3) a32.insert(a32.end(), { a[i], a[i + 1], a[i + 2], 0x40 });
    const std::string s32 = (oDir / "map32.tga").string();
    ASSERT_TRUE(ImageUtils::WriteTGA(s32.c_str(), 5, 3, 4, a32.data(), false, false));
    ASSERT_TRUE(m->ImportLightmapFromFile(p->GetID(), String(s32.c_str())));
    EXPECT_EQ(std::vector<uint8_t>(m->GetLightmap(p->GetID())->pPixels, m->GetLightmap(p->GetID())->pPixels + a.size()), a);

    // Refused: 16 bits, a short header, texels beyond the file, a missing file
    const auto Write = [&]( const char *pName, const std::vector<uint8_t> &b ) {
        const std::string sPath = (oDir / pName).string();
        FILE *pf = std::fopen(sPath.c_str(), "wb");
        std::fwrite(b.data(), 1, b.size(), pf);
        std::fclose(pf);
        return String(sPath.c_str());
    };
    std::vector<uint8_t> aHeader(18, 0);
    // In a TGA header byte 2 is the image type, 2 being uncompressed true colour, bytes 12 to 15
    // are width and height with the low byte first, and byte 16 is the bits per pixel.
    aHeader[2] = 2; aHeader[12] = 4; aHeader[14] = 4; aHeader[16] = 16;
    std::vector<uint8_t> a16 = aHeader;
    // The 32 bytes of a 4 x 4 image at 16 bits are all there, so the depth is the one reason to
    // refuse it.
    a16.resize(18 + 32, 0x11);
    EXPECT_FALSE(m->ImportLightmapFromFile(p->GetID(), Write("16.tga", a16)));
    // 17 bytes, one less than a complete header.
    EXPECT_FALSE(m->ImportLightmapFromFile(p->GetID(), Write("short.tga", std::vector<uint8_t>(aHeader.begin(), aHeader.begin() + 17))));
    std::vector<uint8_t> aHuge = aHeader;
    // 65535 x 65535 texels of 3 bytes would need over 12 GB, while the file has 46 bytes after its
    // header. The claim has to be checked against the file's length.
    aHuge[12] = 0xFF; aHuge[13] = 0xFF; aHuge[14] = 0xFF; aHuge[15] = 0xFF; aHuge[16] = 24;
    aHuge.resize(64, 0);
    EXPECT_FALSE(m->ImportLightmapFromFile(p->GetID(), Write("huge.tga", aHuge)));
    EXPECT_FALSE(m->ImportLightmapFromFile(p->GetID(), String((oDir / "none.tga").string().c_str())));
    EXPECT_NE(m->GetLightmap(p->GetID()), nullptr);                 // a refused file changes nothing
}

TEST_F(SceneLightmapManagerTest, ResizeShrinksOnly24BitLightmapsWithPixels)
{
    Start(Kernel::kModeAuthoring);
    // One shape for each outcome: 24 bits and too large, 16 bits and too large, 24 bits and small
    // enough.
    Object *p = Shape(), *q = Shape(), *r = Shape();
    const std::vector<uint8_t> a = Texels(64 * 16 * 3, 1), b = Texels(64 * 16 * 2, 2), c = Texels(8 * 8 * 3, 3);
    ASSERT_TRUE(m->AddLightmap(p->GetID(), SceneLightmapManager::kLightmapFormatR8G8B8, 64, 16, a.data()));
    ASSERT_TRUE(m->AddLightmap(q->GetID(), SceneLightmapManager::kLightmapFormatR5G6B5, 64, 16, b.data()));
    ASSERT_TRUE(m->AddLightmap(r->GetID(), SceneLightmapManager::kLightmapFormatR8G8B8, 8, 8, c.data()));
    // Kept for comparing addresses only; the texture may be gone after the resize, so it must not
    // be read through this pointer.
    GFXTexture *pOld = m->GetLightmap(p->GetID())->pTexture;
    EXPECT_TRUE(m->ResizeLightmaps(32));
    const Lightmap *l = m->GetLightmap(p->GetID());
    EXPECT_EQ(l->iWidth, 32);
    // The height was within 32 already and stays, as each side is reduced by itself.
    EXPECT_EQ(l->iHeight, 16);
    EXPECT_NE(l->pTexture, pOld);
    EXPECT_EQ(ShownTexture(p), l->pTexture);
    EXPECT_EQ(l->pTexture->GetWidth(), 32);
    std::vector<uint8_t> aExpected(32 * 16 * 3);
    // The expected texels come from the engine's own resampler with the same sizes, so this checks
    // what the manager passes to it and stores, not the filter.
    ImageUtils::Resample(64, 16, 3, a.data(), 32, 16, aExpected.data(), 0);
    EXPECT_EQ(std::vector<uint8_t>(l->pPixels, l->pPixels + aExpected.size()), aExpected);
    EXPECT_EQ(m->GetLightmap(q->GetID())->iWidth, 64);              // 16-bit: untouched
    EXPECT_EQ(m->GetLightmap(r->GetID())->iWidth, 8);               // within the size
    // Comparing the whole list also proves that the two untouched lightmaps logged nothing. The
    // object has no name, which the message gives as Unknown.
    EXPECT_EQ(aMessages, std::vector<std::string>{ "Resized light map from 64x16 to 32x16 for object Unknown" });
}

// ------------------------------------------------------------------------------------------------
// Vertex colours

TEST_F(SceneLightmapManagerTest, StaticLightsAreBakedIntoVertexColours)
{
    Start(Kernel::kModeAuthoring);
    // Two vertices on the Z axis, at 0 and 4, in a format with normals, which the lighting needs.
    // Both normals are set to +Z below.
    Object *p = Shape(false, { { 0, 0, 0 }, { 0, 0, 4 } }, GFXVertexBuffer::kVertexFormatPNT);
    GFXMeshInstance *pInstance = p->GetShapeAttributes()->GetMeshInstance();
    GFXVertexBuffer *v = p->GetShapeAttributes()->GetMesh()->GetSubsetAt(0)->GetVB();
    ASSERT_TRUE(v->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone));
    v->SetNormal(0, 0.0f, 0.0f, 1.0f);
    v->SetNormal(1, 0.0f, 0.0f, 1.0f);
    v->Unlock();
    GFXVertexBuffer *c = MeshFixtures::MakeVB(GFXVertexBuffer::kVertexFormatC, { { 0, 0, 0 }, { 0, 0, 0 } });
    pInstance->SetColorVB(0, c);
    c->Release();
    // Read back from the instance, whose reference keeps the buffer alive now that the creation
    // reference is gone.
    c = pInstance->GetColorVB(0);
    GFXMaterial *pMaterial = nullptr;
    ASSERT_TRUE(GFXMaterial::Create(&pMaterial));
    GFXColor oEmissive, oAmbient, oDiffuse, oSceneAmbient, oWhite;
    oEmissive.SetR8G8B8A8(0x10000000u); oAmbient.SetR8G8B8A8(0x808080FFu); oDiffuse.SetR8G8B8A8(0x80FF40FFu);
    oSceneAmbient.SetR8G8B8A8(0x204060FFu); oWhite.SetR8G8B8A8(0xFFFFFFFFu);
    pMaterial->SetEmissive(oEmissive);
    pMaterial->SetAmbient(oAmbient);
    pMaterial->SetDiffuse(oDiffuse);
    pInstance->SetMaterial(0, pMaterial);
    pMaterial->Release();
    s->SetAmbientColor(oSceneAmbient);
    // What each vertex gets without any static light. In red: 0x10 emissive plus 0x80 x 0x20 /
    // 255, that is 16 + 16 = 32.
    const GFXColor oBase = oEmissive + oAmbient * oSceneAmbient;
    const auto Colour = [&]( uint32_t i ) {
        EXPECT_TRUE(c->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone));
        // Alpha is the lowest byte of the packed value, so the shift leaves RGB alone to be
        // compared.
        const uint32_t iRGB = c->GetColorRGBA(i).GetR8G8B8A8() >> 8;
        // Unlocked at once, because a buffer still locked for reading makes the next computation
        // fail, as the end of this test shows.
        c->Unlock();
        return iRGB;
    };

    // Not a pre-lighting receiver: false, nothing written
    EXPECT_FALSE(m->ComputeVertexColors(p->GetID(), 0));
    EXPECT_EQ(Colour(0), 0u);
    pMaterial->SetPreLightingReceiver(true);
    // The mesh has one subset, so 1 is the first index out of range. The receiver flag is already
    // set, so it cannot be the reason for the refusal.
    EXPECT_FALSE(m->ComputeVertexColors(p->GetID(), 1));            // no such subset

    // Only a dynamic light: the base colour everywhere
    const auto Light = [&]( uint16_t iType, const Vector3 &vAt, float fScale ) {
        Object *l = s->CreateObject(Object::kTypeLight);
        l->SetVisible(true);
        l->GetLightAttributes()->SetType(iType);
        l->GetLightAttributes()->SetActive(true);
        l->GetLightAttributes()->SetColor(oWhite);
        l->GetTransform().SetTranslation(vAt, Transform::kGlobalSpace);
        // The scale doubles as the range of a point light: 5 for the one below.
        l->GetTransform().SetScale(Vector3(fScale));
        l->Update(true);
        return l;
    };
    // Placed between the two vertices, 2 from each, so distance cannot explain a difference
    // between them.
    Object *pDynamic = Light(1, Vector3(0.0f, 0.0f, 2.0f), 5.0f);
    pDynamic->GetLightAttributes()->SetDynamic(true);
    ASSERT_TRUE(m->ComputeVertexColors(p->GetID(), 0));
    EXPECT_EQ(Colour(0), oBase.GetR8G8B8A8() >> 8);
    EXPECT_EQ(Colour(1), oBase.GetR8G8B8A8() >> 8);

    // A static point light of range 5 two units above vertex 0 (a = 1 - (2/5)^2); vertex 1 lies
    // beside it (n.L below the threshold)
    pDynamic->GetLightAttributes()->SetDynamic(false);
    ASSERT_TRUE(m->ComputeVertexColors(p->GetID(), 0));
    // For vertex 0 the light is straight along the normal, so n.L is 1 and the falloff 1 - 0.16 =
    // 0.84 is the whole factor. For vertex 1 the light is behind the normal, n.L is -1, and
    // nothing is added to the base.
    EXPECT_EQ(Colour(0), (oBase + oWhite * oDiffuse * (1.0f * (1.0f - 0.16f))).GetR8G8B8A8() >> 8);
    EXPECT_EQ(Colour(1), oBase.GetR8G8B8A8() >> 8);
    // Plus a directional light along -Z: full strength on both
    Light(2, Vector3(0.0f), 1.0f);
    ASSERT_TRUE(m->ComputeVertexColors(p->GetID(), 0));
    // The base appears once although this is the third successful pass, so each call starts afresh
    // and does not add to the colours already in the buffer.
    EXPECT_EQ(Colour(1), (oBase + oWhite * oDiffuse * 1.0f).GetR8G8B8A8() >> 8);
    // A buffer locked for reading by someone else refuses
    ASSERT_TRUE(c->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone));
    EXPECT_FALSE(m->ComputeVertexColors(p->GetID(), 0));
    c->Unlock();
}

TEST_F(SceneLightmapManagerTest, ACopiedSceneTakesTheLightmapsAndTheirCoordinates)
{
    Start(Kernel::kModeAuthoring);
    Object *p = Shape();
    const std::vector<uint8_t> a = Texels(4 * 4 * 3, 21);
    ASSERT_TRUE(m->AddLightmap(p->GetID(), SceneLightmapManager::kLightmapFormatR8G8B8, 4, 4, a.data()));
    Scene *t = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
    // The copy keeps the object IDs, so an ID taken from the first scene finds the matching object
    // and lightmap in the second.
    ASSERT_TRUE(t->Copy(*s));
    Object *q = t->GetObjectWithID(p->GetID());
    ASSERT_NE(q, nullptr);
    const Lightmap *l = t->GetLightmapManager()->GetLightmap(p->GetID());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(l->pPixels, l->pPixels + a.size()), a);
    GFXVertexBuffer *v = q->GetShapeAttributes()->GetMeshInstance()->GetLightMapVB(0);
    ASSERT_NE(v, nullptr);
    // A different buffer with the same bytes: the copied object has its own coordinates and does
    // not share those of the first scene.
    EXPECT_NE(v, p->GetShapeAttributes()->GetMeshInstance()->GetLightMapVB(0));
    EXPECT_EQ(MeshFixtures::VertexBytes(v), MeshFixtures::VertexBytes(p->GetShapeAttributes()->GetMeshInstance()->GetLightMapVB(0)));
    // The fixture knows only its own scene, so this one is released here, before TearDown shuts
    // the kernel down.
    t->Release();
}

} // namespace
