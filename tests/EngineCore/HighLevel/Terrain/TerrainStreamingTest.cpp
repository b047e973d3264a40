// Node meshes and node texture streaming of the terrain chunk tree: meshes read back from their
// buffers, the caches and the CRC table, and the per-frame state machine over a real file manager
// (a pack written by the pack tool) and a scripted download cache.
#include "EngineCore/HighLevel/Terrain/TerrainChunkTree.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/HangBound.h"
#include "support/ImageFixtures.h"
#include "support/TempTree.h"
#include "support/TerrainChunkFixture.h"
#include "support/TextureBackend.h"
#include "tools/lib/PakWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using Corvane::Tools::PakWriter;

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;

// The download cache as the host would answer: a status per cache name (the part after the last
// "/"), -1 for names it has never seen; an added file starts at 0 unless it is scripted to fail
struct ScriptedCache
{
    std::map<std::string, float> aStatus;
    std::set<std::string> aFailing;
    std::vector<std::string> aAdded, aAsked;                        // "name url", and names

    static std::string Tail( const String &s )
    {
        const std::string n = s.GetSafeBuffer();
        const size_t i = n.rfind('/');
        return i == std::string::npos ? n : n.substr(i + 1);
    }
    static void Add( const String &sName, const String &sURI, const String &, bool, void *p )
    {
        ScriptedCache &c = *static_cast<ScriptedCache *>(p);
        c.aAdded.push_back(std::string(sName.GetSafeBuffer()) + " " + sURI.GetSafeBuffer());
        if (!c.aFailing.count(Tail(sName))) c.aStatus[Tail(sName)] = 0.0f;
    }
    static float Status( const String &sName, void *p )
    {
        ScriptedCache &c = *static_cast<ScriptedCache *>(p);
        c.aAsked.push_back(sName.GetSafeBuffer());
        auto it = c.aStatus.find(Tail(sName));
        return it == c.aStatus.end() ? -1.0f : it->second;
    }
};

class TerrainStreamingTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    std::unique_ptr<TextureBackend> b;
    std::unique_ptr<Terrain> t;
    std::vector<Object *> aCameras;
    std::vector<Resource *> aResources;
    VelmoTest::TempTree oTemp;
    ScriptedCache oCache;
    PakFile *pPak = nullptr;

    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        k.SetWorkPath(String(oTemp.Root().c_str()));
        b = std::make_unique<TextureBackend>();
        GFXDevice::Caps &c = b->Caps();
        c.iMaxTextureSize = 2048;
        c.bDXTCompression = true;
        c.bGraphicContextCanBeLost = true;
        t = std::make_unique<Terrain>();
    }
    void TearDown( ) override
    {
        t.reset();
        for (Resource *p : aResources) p->Release();
        for (Object *p : aCameras) p->Release();
        if (pPak) k.pFileManager->RemoveAllPakFile(true);
        k.SetCacheAddFileCallback(nullptr, nullptr);
        k.SetCacheGetFileStatusCallback(nullptr, nullptr);
        b.reset();
        k.Shutdown();
    }
    TerrainChunkTree &Tree( ) { return *t->GetChunkTree(); }

    void ScriptCache( )
    {
        k.SetCacheAddFileCallback(ScriptedCache::Add, &oCache);
        k.SetCacheGetFileStatusCallback(ScriptedCache::Status, &oCache);
    }
    // A named texture resource that GetResource finds without a file
    GFXTexture *Texture( const char *pName )
    {
        Resource *p = k.pResourceFactory->CreatePersistantResource(Resource::kTypeTexture, String(pName));
        aResources.push_back(p);
        return static_cast<GFXTexture *>(p);
    }
    // A camera high above (x, z) looking straight down
    Object *Camera( float x, float z, float fHeight )
    {
        Object *c = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        aCameras.push_back(c);
        Transform &o = c->GetTransform();
        o.SetTranslation(Vector3(x, fHeight, z), Transform::kGlobalSpace);
        o.Rotate(Vector3(1, 0, 0), -90.0f, Transform::kLocalSpace);
        c->Update(true);
        c->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
        return c;
    }
    void Frame( )
    {
        Array<Object *, 0> a;
        for (Object *p : aCameras) a.Add(p);
        Tree().Update(a);
    }
    std::vector<uint32_t> Active( )
    {
        std::vector<uint32_t> a;
        for (uint32_t i = 0; i < Tree().GetActiveNodeCount(); ++i) a.push_back(Tree().GetActiveNodeAt(i));
        return a;
    }
    // The nodes of level L become the active ones: a threshold between the screen sizes of
    // levels L - 1 and L (seen from the first camera)
    void ActivateLevel( uint8_t iLevel )
    {
        const ObjectCameraAttributes &c = *aCameras[0]->GetCameraAttributes();
        float fBelow = 0.0f, fAt = 1.0e9f;
        for (uint32_t i = 0; i < Tree().GetNodeCount(); ++i)
        {
            const float f = c.ComputeScreenSize(Tree().GetNodeAABBoxAt(i));
            if (Tree().GetNodeLevelAt(i) + 1 == iLevel) fBelow = std::max(fBelow, f);
            if (Tree().GetNodeLevelAt(i) == iLevel) fAt = std::min(fAt, f);
        }
        ASSERT_LT(fBelow, fAt);
        t->SetNodeScreenSizeThreshold((fBelow + fAt) * 0.5f);
    }
    uint32_t AttachedCount( )
    {
        uint32_t n = 0;
        for (uint32_t i = 0; i < Tree().GetNodeCount(); ++i)
            for (uint32_t m = 0; m < 3; ++m) n += Tree().GetNodeMapAt(i, m) != nullptr;
        return n;
    }
    void SetQuality( uint32_t q )
    {
        if (k.pGameFactory->GetGameCount() == 0) k.pCurrentGame = k.pGameFactory->CreateEmptyGame();
        k.pGameFactory->GetGameAt(0)->SetOption(9, q, false);
    }
    void AddPack( PakWriter &w )
    {
        const std::string sPath = oTemp.Path("textures.zvk");
        ASSERT_TRUE(w.Write(sPath, PakWriter::Options()));
        pPak = Memory::New<PakFile>();
        String sPak(sPath.c_str());
        ASSERT_TRUE(pPak->LoadPakFile(sPak, false, nullptr, String("gam"), 0, nullptr, false));
        pPak->SetUsePakSystem(true);
        k.pFileManager->AddPakFile(pPak);
    }
    std::string TexturePath( const std::string &s ) { return oTemp.Root() + "/Resources/Textures/" + s + ".dds"; }
    // The main thread's side of the file manager until the condition holds (bounded only against a hang)
    bool Pump( const std::function<bool()> &f )
    {
        const auto oEnd = VelmoTest::HangDeadline();
        while (std::chrono::steady_clock::now() < oEnd)
        {
            k.pFileManager->Update();
            if (f()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

std::string DDS( )
{
    const VelmoTest::ImageBytes a = VelmoTest::MakeDDS(VelmoTest::DDSOfDXT(4, 4, "DXT1"), VelmoTest::ImageBytes(8, 0x5A));
    return std::string(a.begin(), a.end());
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Node meshes

TEST_F(TerrainStreamingTest, NodeMeshesReadBackFromTheirBuffers)
{
    struct Case { uint8_t s; bool bInterior; };
    for (const Case &c : { Case{ 2, false }, Case{ 2, true }, Case{ 32, false }, Case{ 32, true } })
    {
        SCOPED_TRACE(std::to_string(c.s) + (c.bInterior ? " interior" : " leaf"));
        t = std::make_unique<Terrain>();
        // 2 x 2 chunks of 64, 5 x 5 heights: 100 + 10 r + c + chunk, so each sample names itself
        ASSERT_TRUE(AddTestGrid(*t, 2, 2, 64.0f, 5, []( uint32_t i, uint8_t a, uint8_t b ) { return 100.0f + 10.0f * float(b) + float(a) + 0.25f * float(i); }));
        t->SetChunkSize(c.s);
        const uint32_t iNode = c.bInterior ? 0 : 4;                 // the root, or the last leaf
        ASSERT_EQ(Tree().GetNodeChunkAt(iNode) == kNone, c.bInterior);
        ASSERT_TRUE(Tree().GetNodeFlagsAt(iNode) & 0x02);
        ASSERT_TRUE(Tree().BuildNodeMesh(iNode));
        EXPECT_FALSE(Tree().GetNodeFlagsAt(iNode) & 0x02);

        Object *o = Tree().GetNodeObjectAt(iNode);
        GFXMeshInstance *pInstance = o->GetShapeAttributes()->GetMeshInstance();
        ASSERT_NE(pInstance, nullptr);
        GFXMesh *pMesh = pInstance->GetMesh();
        ASSERT_NE(pMesh, nullptr);
        EXPECT_EQ(pInstance->GetMaterial(0), Tree().GetNodeMaterial());
        ASSERT_EQ(pMesh->GetSubsetCount(), 1u);
        GFXVertexBuffer *v = pMesh->GetSubsetAt(0)->GetVB();
        GFXIndexBuffer *x = pMesh->GetSubsetAt(0)->GetIB();
        const uint32_t s = c.s, w = s + 1, nGrid = w * w;
        ASSERT_EQ(v->GetVertexFormat(), GFXVertexBuffer::kVertexFormatPNT);
        ASSERT_EQ(v->GetVertexCount(), nGrid + (c.bInterior ? 4 * w : 0));
        ASSERT_EQ(x->GetIndexSize(), 2);
        ASSERT_EQ(x->GetIndexCount(), 6 * s * s + (c.bInterior ? 24 * s : 0));
        if (s == 32 && c.bInterior)
        {
            EXPECT_EQ(v->GetVertexCount(), 1221u);
            EXPECT_EQ(x->GetIndexCount(), 6912u);
        }

        // step = floor(box X / s), offset -(s div 2) step, from the node object
        const float fStep = std::floor((c.bInterior ? 128.0f : 64.0f) / float(s));
        const float fOffset = -float(s / 2) * fStep;
        const Vector3 p = o->GetTransform().GetTranslation(Transform::kGlobalSpace);
        ASSERT_TRUE(v->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone));
        for (uint32_t i = 0; i < w; ++i)
            for (uint32_t kk = 0; kk < w; ++kk)
            {
                const uint32_t n = i * w + kk;
                const float fx = fOffset + fStep * float(i), fz = fOffset + fStep * float(kk);
                EXPECT_EQ(v->GetPosition(n)[0], fx) << n;
                EXPECT_EQ(v->GetPosition(n)[2], fz) << n;
                EXPECT_EQ(v->GetPosition(n)[1], Tree().GetVertexHeight(p.x + fx, p.z + fz, false)) << n;
                EXPECT_EQ(v->GetTexCoord(n, 0)[0], float(kk) / float(s)) << n;
                EXPECT_EQ(v->GetTexCoord(n, 0)[1], float(i) / float(s)) << n;
            }
        // Sample placement: the last leaf sits at (96, 96); its grid corner (i, k) = (0, 0) is at
        // (96 - 32, 96 - 32) = (64, 64), the first sample of chunk 3: 100 + 0.75
        if (!c.bInterior) { EXPECT_EQ(v->GetPosition(0)[1], 100.75f); }
        if (c.bInterior)
        {
            // Skirts: sides k = 0, k = s, i = 0, i = s, from index 0 to s, 10 below (heights >= 100 > terrain min 0)
            const uint32_t aSide[4][2] = { { 0, 1 }, { s, 1 }, { 0, 0 }, { s, 0 } };   // fixed coordinate, which one runs
            for (uint32_t iSide = 0; iSide < 4; ++iSide)
                for (uint32_t j = 0; j < w; ++j)
                {
                    const uint32_t i = aSide[iSide][1] ? j : aSide[iSide][0], kk = aSide[iSide][1] ? aSide[iSide][0] : j;
                    const uint32_t g = i * w + kk, n = nGrid + iSide * w + j;
                    EXPECT_EQ(v->GetPosition(n)[0], v->GetPosition(g)[0]) << n;
                    EXPECT_EQ(v->GetPosition(n)[2], v->GetPosition(g)[2]) << n;
                    EXPECT_EQ(v->GetPosition(n)[1], v->GetPosition(g)[1] - 10.0f) << n;
                    EXPECT_EQ(v->GetTexCoord(n, 0)[0], v->GetTexCoord(g, 0)[0]) << n;
                    EXPECT_EQ(v->GetTexCoord(n, 0)[1], v->GetTexCoord(g, 0)[1]) << n;
                }
        }
        v->Unlock();

        ASSERT_TRUE(x->Lock(GFXIndexBuffer::kLockModeRead, 0, 0, GFXIndexBuffer::kLockOptionNone));
        // First quad: (p00, p01, p11), (p11, p10, p00); last quad likewise
        const uint32_t aFirst[6] = { 0, 1, w + 1, w + 1, w, 0 };
        for (uint32_t n = 0; n < 6; ++n) EXPECT_EQ(x->GetIndex(n), aFirst[n]);
        const uint32_t q = (s - 1) * w + (s - 1), iLast = 6 * (s * s - 1);
        const uint32_t aLast[6] = { q, q + 1, q + w + 1, q + w + 1, q + w, q };
        for (uint32_t n = 0; n < 6; ++n) EXPECT_EQ(x->GetIndex(iLast + n), aLast[n]);
        if (c.bInterior)
        {
            // First segment of side k = 0 joins grid 0 and w with skirt vertices nGrid, nGrid + 1
            const uint32_t aSkirt[6] = { 0, w, nGrid + 1, nGrid + 1, nGrid, 0 };
            for (uint32_t n = 0; n < 6; ++n) EXPECT_EQ(x->GetIndex(6 * s * s + n), aSkirt[n]);
        }
        uint32_t iMax = 0;
        for (uint32_t n = 0; n < x->GetIndexCount(); ++n) iMax = std::max(iMax, x->GetIndex(n));
        EXPECT_EQ(iMax, v->GetVertexCount() - 1);
        x->Unlock();

        // Destroyed: no mesh, flag 0x02 again; rebuilt from the mesh cache: the same mesh
        Tree().DestroyNodeMesh(iNode);
        EXPECT_EQ(pInstance->GetMesh(), nullptr);
        EXPECT_TRUE(Tree().GetNodeFlagsAt(iNode) & 0x02);
        EXPECT_EQ(Tree().GetMeshFromLRUCache(iNode), pMesh);
        ASSERT_TRUE(Tree().BuildNodeMesh(iNode));
        EXPECT_EQ(o->GetShapeAttributes()->GetMesh(), pMesh);
        EXPECT_EQ(Tree().GetMeshCacheCount(), 1u);
    }
}

TEST_F(TerrainStreamingTest, SkirtsStopAtTheTerrainFloor)
{
    ASSERT_TRUE(AddTestGrid(*t, 2, 2, 32.0f, 3, []( uint32_t, uint8_t, uint8_t ) { return 4.0f; }));
    t->SetChunkSize(2);
    ASSERT_TRUE(Tree().BuildNodeMesh(0));
    GFXVertexBuffer *v = Tree().GetNodeObjectAt(0)->GetShapeAttributes()->GetMesh()->GetSubsetAt(0)->GetVB();
    ASSERT_TRUE(v->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone));
    for (uint32_t n = 9; n < v->GetVertexCount(); ++n) EXPECT_EQ(v->GetPosition(n)[1], 0.0f) << n;   // max(4 - 10, 0)
    v->Unlock();
}

// ------------------------------------------------------------------------------------------------
// Caches and the CRC table

TEST_F(TerrainStreamingTest, TextureCacheReleasesItsOldestAtTheNinetyThird)
{
    ASSERT_TRUE(AddTestGrid(*t, 1, 1, 32.0f));
    std::vector<GFXTexture *> a;
    for (uint32_t i = 0; i < 93; ++i) a.push_back(Texture(("c" + std::to_string(i)).c_str()));
    for (uint32_t i = 0; i < 92; ++i) Tree().AddTextureToLRUCache(a[i]);
    Tree().AddTextureToLRUCache(a[5]);                              // present: nothing
    Tree().AddTextureToLRUCache(nullptr);
    EXPECT_EQ(Tree().GetTextureCacheCount(), 92u);
    EXPECT_EQ(a[0]->GetRefCount(), 2u);
    EXPECT_EQ(a[5]->GetRefCount(), 2u);
    Tree().AddTextureToLRUCache(a[92]);
    EXPECT_EQ(a[0]->GetRefCount(), 1u);                             // the oldest released
    EXPECT_EQ(Tree().GetTextureCacheCount(), 92u);
    EXPECT_EQ(Tree().GetTextureCacheAt(0), a[1]);
    EXPECT_EQ(Tree().GetTextureCacheAt(91), a[92]);
    Tree().RemoveTextureFromLRUCache(a[40]);                        // empties both rings
    EXPECT_EQ(Tree().GetTextureCacheCount(), 0u);
    for (GFXTexture *p : a) EXPECT_EQ(p->GetRefCount(), 1u);
}

TEST_F(TerrainStreamingTest, MeshCacheKeepsTheOldestEntryOfANode)
{
    ASSERT_TRUE(AddTestGrid(*t, 1, 1, 32.0f));
    std::vector<GFXMesh *> a;
    for (uint32_t i = 0; i < 93; ++i)
    {
        a.push_back(static_cast<GFXMesh *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMesh)));
        aResources.push_back(a.back());
    }
    Tree().AddMeshToLRUCache(7, a[0]);
    Tree().AddMeshToLRUCache(7, a[1]);                              // no duplicate test
    Tree().AddMeshToLRUCache(8, nullptr);
    EXPECT_EQ(Tree().GetMeshCacheCount(), 2u);
    EXPECT_EQ(Tree().GetMeshFromLRUCache(7), a[0]);
    EXPECT_EQ(Tree().GetMeshFromLRUCache(8), nullptr);
    EXPECT_EQ(a[0]->GetRefCount(), 2u);                             // a lookup takes no reference
    for (uint32_t i = 2; i < 93; ++i) Tree().AddMeshToLRUCache(100 + i, a[i]);
    EXPECT_EQ(a[0]->GetRefCount(), 1u);
    EXPECT_EQ(Tree().GetMeshFromLRUCache(7), a[1]);
    Tree().RemoveMeshFromLRUCache(7);
    EXPECT_EQ(Tree().GetMeshCacheCount(), 0u);
    EXPECT_EQ(a[1]->GetRefCount(), 1u);
}

TEST_F(TerrainStreamingTest, CrcTableCountsItsUsers)
{
    ASSERT_TRUE(AddTestGrid(*t, 1, 1, 32.0f));
    GFXTexture *p = Texture("shared"), *q = Texture("other");
    TerrainChunkTree &o = Tree();
    o.RememberTextureWithCrc32(0, p);                               // CRC 0 is never shared
    EXPECT_EQ(o.SearchForTextureWithSameCrc32(0), nullptr);
    o.RememberTextureWithCrc32(0x1234, p);
    o.RememberTextureWithCrc32(0x1234, q);                          // present: counted, texture kept
    o.RememberTextureWithCrc32(0x99, q);
    EXPECT_EQ(o.SearchForTextureWithSameCrc32(0x1234), p);
    EXPECT_EQ(o.GetTextureCrc32UseCount(0x1234), 2u);
    EXPECT_EQ(p->GetRefCount(), 1u);                                // the table holds no reference
    o.ForgetTextureWithCrc32(0x1234);
    EXPECT_EQ(o.SearchForTextureWithSameCrc32(0x1234), p);
    o.ForgetTextureWithCrc32(0x1234);
    EXPECT_EQ(o.SearchForTextureWithSameCrc32(0x1234), nullptr);
    EXPECT_EQ(o.SearchForTextureWithSameCrc32(0x99), q);
    o.ForgetTextureWithCrc32(0x5555);                               // absent: nothing
    EXPECT_EQ(o.GetTextureCrc32UseCount(0x99), 1u);
}

TEST_F(TerrainStreamingTest, DatasURLEndsWithASlash)
{
    const std::pair<const char *, const char *> aCases[] = {
        { "", "" }, { "http://127.0.0.1/t", "http://127.0.0.1/t/" }, { "http://127.0.0.1/t/", "http://127.0.0.1/t/" }, { "a", "a/" },
    };
    for (const auto &c : aCases)
    {
        t->SetDatasURL(String(c.first));
        EXPECT_STREQ(t->GetDatasURL().GetSafeBuffer(), c.second) << c.first;
    }
}

// ------------------------------------------------------------------------------------------------
// Per-frame streaming

// Four active leaves under a root without maps; the pack holds "a" and "b" (the same stored bytes)
TEST_F(TerrainStreamingTest, PackTexturesAttachOnePerFrameAndShareByCrc)
{
    PakWriter w;
    w.Add("Resources/Textures/a.dds", DDS());
    w.AddShared("Resources/Textures/b.dds", "Resources/Textures/a.dds");
    AddPack(w);
    const uint32_t iCrc = k.pFileManager->GetCRCInPackFile(String(TexturePath("a").c_str()));
    ASSERT_NE(iCrc, 0u);
    ASSERT_EQ(k.pFileManager->GetCRCInPackFile(String(TexturePath("b").c_str())), iCrc);

    ASSERT_TRUE(AddTestGrid(*t, 2, 2, 32.0f));
    Camera(32.0f, 32.0f, 200.0f);
    t->SetNodeScreenSizeThreshold(0.0f);
    Frame();
    const std::vector<uint32_t> a = Active();
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(Tree().GetLoadingProgress(), 1.0f);                   // nothing to load
    const char *aNames[4] = { "a", "missing", "b", "..\\evil" };
    for (uint32_t i = 0; i < 4; ++i) Tree().SetNodeAlbedoMapNameAt(a[i], String(aNames[i]));

    // The first asks for its file; the others wait for that one preload; the hostile name is
    // marked unavailable without a request
    Frame();
    EXPECT_EQ(Tree().GetPendingPreloadName(), String("a"));
    EXPECT_TRUE(Tree().GetNodeFlagsAt(a[0]) & 0x20);
    EXPECT_TRUE(Tree().GetNodeFlagsAt(a[3]) & 0x04);
    EXPECT_EQ(Tree().GetLoadingProgress(), 0.0f);
    Frame();                                                        // still preloading; the hostile node no longer counts
    EXPECT_EQ(Tree().GetLoadingProgress(), 0.25f);
    EXPECT_EQ(AttachedCount(), 0u);

    ASSERT_TRUE(Pump([&] { return k.pFileManager->IsFilePreloaded(String(TexturePath("a").c_str())); }));
    Frame();
    GFXTexture *pA = Tree().GetNodeMapAt(a[0], 0);
    ASSERT_NE(pA, nullptr);
    EXPECT_EQ(Tree().GetNodeMapCrcAt(a[0], 0), iCrc);
    EXPECT_FALSE(Tree().GetNodeFlagsAt(a[0]) & 0x20);
    EXPECT_EQ(Tree().GetLoadingProgress(), 0.5f);
    EXPECT_EQ(AttachedCount(), 1u);

    Frame();                                                        // "missing" asked for; "b" waits
    EXPECT_EQ(Tree().GetPendingPreloadName(), String("missing"));
    ASSERT_TRUE(Pump([&] { return k.pFileManager->IsFileRejected(String(TexturePath("missing").c_str())); }));
    Frame();                                                        // rejected, then "b" shares "a" by CRC
    EXPECT_TRUE(Tree().GetNodeFlagsAt(a[1]) & 0x04);
    EXPECT_EQ(Tree().GetNodeMapAt(a[2], 0), pA);
    EXPECT_EQ(Tree().GetTextureCrc32UseCount(iCrc), 2u);
    EXPECT_EQ(Tree().GetLoadingProgress(), 0.75f);
    for (int i = 0; i < 3; ++i) Frame();                            // unavailable maps are not retried
    EXPECT_EQ(Tree().GetLoadingProgress(), 1.0f);
    EXPECT_EQ(Tree().GetPendingPreloadName(), String());
    EXPECT_FALSE(k.pFileManager->IsFilePreloading(String(TexturePath("missing").c_str())));
    EXPECT_EQ(Tree().GetNodeMapAt(a[1], 0), nullptr);

    // A new name clears the flag: the shared texture by CRC on the next frame
    Tree().SetNodeAlbedoMapNameAt(a[1], String("b"));
    EXPECT_FALSE(Tree().GetNodeFlagsAt(a[1]) & 0x04);
    Frame();
    EXPECT_EQ(Tree().GetNodeMapAt(a[1], 0), pA);
    EXPECT_EQ(Tree().GetTextureCrc32UseCount(iCrc), 3u);
    Tree().UnloadNodeAlbedoTexture(a[1]);
    EXPECT_EQ(Tree().GetTextureCrc32UseCount(iCrc), 2u);
    EXPECT_EQ(Tree().GetNodeMapCrcAt(a[1], 0), 0u);
}

TEST_F(TerrainStreamingTest, DownloadsAttachWhenTheCacheCompletes)
{
    ScriptCache();
    ASSERT_TRUE(AddTestGrid(*t, 2, 2, 32.0f));
    t->SetDatasURL(String("http://127.0.0.1/t"));
    Camera(32.0f, 32.0f, 200.0f);
    t->SetNodeScreenSizeThreshold(0.0f);
    Frame();
    const std::vector<uint32_t> a = Active();
    ASSERT_EQ(a.size(), 4u);
    GFXTexture *p0 = Texture("d0"), *p3 = Texture("d3");
    const char *aNames[4] = { "d0", "sub dir/d1", "x/../../y", "d3" };
    for (uint32_t i = 0; i < 4; ++i) Tree().SetNodeAlbedoMapNameAt(a[i], String(aNames[i]));
    oCache.aFailing.insert("d1.dds");

    Frame();                                                        // d0 requested; the others wait
    ASSERT_EQ(oCache.aAdded.size(), 1u);
    EXPECT_EQ(oCache.aAdded[0], "Resources/Textures/d0.dds http://127.0.0.1/t/Resources/Textures/d0.dds");
    EXPECT_EQ(Tree().GetPendingDownloadName(), String("d0.dds"));
    EXPECT_TRUE(Tree().GetNodeFlagsAt(a[2]) & 0x04);
    oCache.aStatus["d0.dds"] = 0.5f;
    Frame();
    EXPECT_EQ(AttachedCount(), 0u);
    EXPECT_EQ(Tree().GetLoadingProgress(), 0.25f);
    oCache.aStatus["d0.dds"] = 1.0f;
    oCache.aStatus["d3.dds"] = 1.0f;                                // already complete: still one per frame
    Frame();
    EXPECT_EQ(Tree().GetNodeMapAt(a[0], 0), p0);
    EXPECT_EQ(AttachedCount(), 1u);
    EXPECT_EQ(Tree().GetPendingDownloadName(), String());
    Frame();                                                        // d1 requested, percent-encoded
    ASSERT_EQ(oCache.aAdded.size(), 2u);
    EXPECT_EQ(oCache.aAdded[1], "Resources/Textures/sub dir/d1.dds http://127.0.0.1/t/Resources/Textures/sub%20dir/d1.dds");
    Frame();                                                        // d1 failed; d3 attaches
    EXPECT_TRUE(Tree().GetNodeFlagsAt(a[1]) & 0x04);
    EXPECT_EQ(Tree().GetNodeMapAt(a[3], 0), p3);
    Frame();
    EXPECT_EQ(Tree().GetLoadingProgress(), 1.0f);
    for (const std::string &s : oCache.aAsked) EXPECT_EQ(s.find(".."), std::string::npos) << s;
    for (const std::string &s : oCache.aAdded) EXPECT_EQ(s.find(".."), std::string::npos) << s;
}

// A coarser active node unloads the meshes and maps of everything below it, whatever the depth
TEST_F(TerrainStreamingTest, ACoarserActiveNodeUnloadsItsSubtree)
{
    ASSERT_TRUE(AddTestGrid(*t, 4, 4, 32.0f));
    t->SetChunkSize(2);
    Camera(64.0f, 64.0f, 300.0f);
    t->SetNodeScreenSizeThreshold(0.0f);
    GFXTexture *p = Texture("leaf");
    for (uint32_t i = 0; i < Tree().GetNodeCount(); ++i)
        if (Tree().GetNodeChunkAt(i) != kNone) Tree().SetNodeAlbedoMapNameAt(i, String("leaf"));
    for (int i = 0; i < 17; ++i) Frame();                           // one attachment per frame
    ASSERT_EQ(Tree().GetActiveNodeCount(), 16u);
    EXPECT_EQ(Tree().GetLoadingProgress(), 1.0f);
    EXPECT_EQ(p->GetRefCount(), 18u);                               // 16 leaves, the cache, the test
    for (uint32_t i = 0; i < Tree().GetNodeCount(); ++i)
        if (Tree().GetNodeChunkAt(i) != kNone) { EXPECT_NE(Tree().GetNodeObjectAt(i)->GetShapeAttributes()->GetMesh(), nullptr) << i; }

    ActivateLevel(2);                                               // the root qualifies, its children do not
    Frame();
    Frame();
    ASSERT_EQ(Active(), std::vector<uint32_t>{ 0u });
    EXPECT_EQ(p->GetRefCount(), 2u);
    for (uint32_t i = 1; i < Tree().GetNodeCount(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Tree().GetNodeMapAt(i, 0), nullptr);
        EXPECT_TRUE(Tree().GetNodeFlagsAt(i) & 0x02);
        EXPECT_EQ(Tree().GetNodeObjectAt(i)->GetShapeAttributes()->GetMesh(), nullptr);
    }
    EXPECT_NE(Tree().GetNodeObjectAt(0)->GetShapeAttributes()->GetMesh(), nullptr);
}

// Below the root a call stops at its first attached map; the root takes every map at once
TEST_F(TerrainStreamingTest, OneMapPerCallBelowTheRoot)
{
    ASSERT_TRUE(AddTestGrid(*t, 2, 2, 32.0f));
    GFXTexture *p1 = Texture("p1"), *p2 = Texture("p2");
    for (uint32_t iNode : { 0u, 1u })
    {
        Tree().SetNodeAlbedoMapNameAt(iNode, String("p1"));
        Tree().SetNodeNormalMapNameAt(iNode, String("p2"));
    }
    ASSERT_TRUE(Tree().LoadNodeTextures(1));
    EXPECT_EQ(Tree().GetNodeMapAt(1, 0), p1);
    EXPECT_EQ(Tree().GetNodeMapAt(1, 1), nullptr);
    ASSERT_TRUE(Tree().LoadNodeTextures(1));
    EXPECT_EQ(Tree().GetNodeMapAt(1, 1), p2);
    EXPECT_FALSE(Tree().LoadNodeTextures(1));                       // nothing left
    ASSERT_TRUE(Tree().LoadNodeTextures(0));
    EXPECT_EQ(Tree().GetNodeMapAt(0, 0), p1);
    EXPECT_EQ(Tree().GetNodeMapAt(0, 1), p2);
    EXPECT_EQ(p1->GetRefCount(), 4u);                               // two nodes, the cache, the test
}

TEST_F(TerrainStreamingTest, HostileNamesReachNeitherTheFilesNorTheResources)
{
    ASSERT_TRUE(AddTestGrid(*t, 2, 2, 32.0f));
    const char *aNames[] = { "/etc/passwd", "..", "a/../b", "c:x", "C:\\x", "a\\..\\b", "tab\tname", "x:y" };
    for (const char *p : aNames)
    {
        SCOPED_TRACE(p);
        for (uint32_t iNode : { 0u, 1u })                           // the root path and the pack path
        {
            Tree().SetNodeLightMapNameAt(iNode, String(p));
            const uint32_t n = k.pFileManager->GetPendingPreloadFileCount();
            EXPECT_FALSE(Tree().LoadNodeTextures(iNode));
            EXPECT_TRUE(Tree().GetNodeFlagsAt(iNode) & 0x10);
            EXPECT_EQ(k.pFileManager->GetPendingPreloadFileCount(), n);
            EXPECT_EQ(Tree().GetPendingPreloadName(), String());
            Tree().SetNodeLightMapNameAt(iNode, String());
        }
    }
    EXPECT_EQ(k.pResourceFactory->GetLoadedPersistantResourceCount(Resource::kTypeTexture), 0u);
}

// At q = 0 interior nodes of levels 1 to 3 are skipped: a level-3 node draws with the root's
// textures through a texture-coordinate transform; the root is the one to load
TEST_F(TerrainStreamingTest, FallbackTexturesComeFromTheNearestEligibleAncestor)
{
    ASSERT_TRUE(AddTestGrid(*t, 16, 16, 32.0f));
    t->SetChunkSize(2);
    ASSERT_EQ(Tree().GetLevelCount(), 5);
    SetQuality(0);
    Camera(256.0f, 256.0f, 3000.0f);
    ActivateLevel(3);
    Frame();
    std::vector<uint32_t> a = Active();
    ASSERT_EQ(a.size(), 4u);
    const uint32_t iRoot = 0;
    GFXTexture *pAlbedo = Texture("root-albedo"), *pNormal = Texture("root-normal");
    Tree().SetNodeAlbedoMapNameAt(iRoot, String("root-albedo"));
    Tree().SetNodeNormalMapNameAt(iRoot, String("root-normal"));
    for (uint32_t n : a) Tree().SetNodeAlbedoMapNameAt(n, String("own"));

    EXPECT_EQ(Tree().ChooseBestTexturesAndUVsForActiveNode(0), iRoot);  // nothing complete: the root to load
    EXPECT_EQ(Tree().GetActiveNodeAlbedoMapAt(0), nullptr);
    Frame();                                                        // the root loads (both maps in one call)
    EXPECT_EQ(Tree().GetNodeMapAt(iRoot, 0), pAlbedo);
    EXPECT_EQ(Tree().GetNodeMapAt(iRoot, 1), pNormal);
    Frame();
    EXPECT_EQ(Tree().GetLoadingProgress(), 1.0f);                   // the level-3 nodes' own maps are ignored
    for (uint32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const Box &o = Tree().GetActiveNodeAABBoxAt(i);
        EXPECT_EQ(Tree().GetNodeLevelAt(Tree().GetActiveNodeAt(i)), 3);
        EXPECT_EQ(Tree().GetActiveNodeAlbedoMapAt(i), pAlbedo);
        EXPECT_EQ(Tree().GetActiveNodeNormalMapAt(i), pNormal);
        EXPECT_EQ(Tree().GetActiveNodeLightMapAt(i), nullptr);
        EXPECT_EQ(Tree().GetNodeMapAt(Tree().GetActiveNodeAt(i), 0), nullptr);
        // (Z, X): a quarter of the root, at 0 or 256 of 512
        EXPECT_EQ(Tree().GetActiveNodeUVOffsetAt(i), Vector2(o.min.z / 512.0f, o.min.x / 512.0f));
        EXPECT_TRUE(o.min.z == 0.0f || o.min.z == 256.0f);
        EXPECT_EQ(Tree().GetActiveNodeUVScaleAt(i), Vector2(0.5f, 0.5f));
    }

    // Leaves (eligible again at level 0) lacking their own map draw with the root's at 1/16
    for (uint32_t i = 0; i < Tree().GetNodeCount(); ++i)
        if (Tree().GetNodeChunkAt(i) != kNone) Tree().SetNodeAlbedoMapNameAt(i, String("own"));
    ActivateLevel(0);
    Frame();
    ASSERT_EQ(Tree().GetActiveNodeCount(), 256u);
    for (uint32_t i : { 0u, 100u, 255u })
    {
        const Box &o = Tree().GetActiveNodeAABBoxAt(i);
        EXPECT_EQ(Tree().GetActiveNodeAlbedoMapAt(i), pAlbedo);
        EXPECT_EQ(Tree().GetActiveNodeUVOffsetAt(i), Vector2(o.min.z / 512.0f, o.min.x / 512.0f));
        EXPECT_EQ(Tree().GetActiveNodeUVScaleAt(i), Vector2(1.0f / 16.0f, 1.0f / 16.0f));
    }

    // At q = 4 every level counts: the level-3 node's parent is the root, and it loads its own
    SetQuality(4);
    ActivateLevel(3);
    Frame();
    EXPECT_EQ(Tree().GetVisualQuality(), 4);
    EXPECT_EQ(Tree().ChooseBestTexturesAndUVsForActiveNode(0), kNone);
}

// Quality changes unload exactly the maps of the interior levels that the new rule ignores
TEST_F(TerrainStreamingTest, QualityChangeUnloadsIgnoredLevels)
{
    ASSERT_TRUE(AddTestGrid(*t, 16, 16, 32.0f));
    t->SetChunkSize(2);
    Camera(256.0f, 256.0f, 3000.0f);
    t->SetNodeScreenSizeThreshold(2.0f);                            // only the root is active
    SetQuality(4);
    Frame();
    for (uint32_t i = 0; i < Tree().GetNodeCount(); ++i)
    {
        const std::string s = "q" + std::to_string(i);
        Texture(s.c_str());
        Tree().SetNodeLightMapNameAt(i, String(s.c_str()));
        ASSERT_TRUE(Tree().LoadNodeTextures(i));                    // an existing resource attaches at once
    }
    struct Case { uint32_t q; std::set<int> aUnloaded; };
    const Case aCases[] = { { 3, { 1, 3 } }, { 0, { 1, 2, 3 } } };  // levels; the root (4) and leaves stay
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.q);
        SetQuality(c.q);
        Frame();
        for (uint32_t i = 0; i < Tree().GetNodeCount(); ++i)
        {
            const int l = Tree().GetNodeLevelAt(i);
            EXPECT_EQ(Tree().GetNodeMapAt(i, 2) == nullptr, c.aUnloaded.count(l) == 1) << i << " level " << l;
        }
    }
}

// An edited chunk: its leaf takes the chunk's new name and rebuilds, every ancestor unloads that map
TEST_F(TerrainStreamingTest, EditedChunksReachTheirLeafAndAncestors)
{
    ASSERT_TRUE(AddTestGrid(*t, 4, 4, 32.0f));
    t->SetChunkSize(2);
    for (uint32_t i = 0; i < Tree().GetNodeCount(); ++i)
    {
        const std::string s = "m" + std::to_string(i);
        Texture(s.c_str());
        Tree().SetNodeNormalMapNameAt(i, String(s.c_str()));
        ASSERT_TRUE(Tree().LoadNodeTextures(i));
        ASSERT_TRUE(Tree().BuildNodeMesh(i));
    }
    uint32_t iLeaf = kNone;
    for (uint32_t i = 0; i < Tree().GetNodeCount(); ++i) if (Tree().GetNodeChunkAt(i) == 5) iLeaf = i;
    ASSERT_NE(iLeaf, kNone);
    std::set<uint32_t> aAncestors;
    for (uint32_t p = Tree().GetNodeParentAt(iLeaf); p != kNone; p = Tree().GetNodeParentAt(p)) aAncestors.insert(p);
    ASSERT_EQ(aAncestors.size(), 2u);

    t->SetChunkNormalMapNameAt(5, String("edited"));
    t->SetChunkNormalMapModifiedFlagAt(5, true);                    // the tree follows at once
    t->SetChunkGeometryModifiedFlagAt(5, true);
    EXPECT_FALSE(t->GetChunkNormalMapModifiedFlagAt(5));
    EXPECT_FALSE(t->GetChunkGeometryModifiedFlagAt(5));
    EXPECT_EQ(Tree().GetNodeNormalMapNameAt(iLeaf), String("edited"));
    EXPECT_EQ(Tree().GetMeshCacheCount(), 0u);
    for (uint32_t i = 0; i < Tree().GetNodeCount(); ++i)
    {
        SCOPED_TRACE(i);
        const bool bTouched = i == iLeaf || aAncestors.count(i);
        EXPECT_EQ(Tree().GetNodeMapAt(i, 1) == nullptr, bTouched);
        EXPECT_EQ((Tree().GetNodeFlagsAt(i) & 0x02) != 0, bTouched);
    }
}
