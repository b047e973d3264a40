/*
 * Checks how resources are loaded, saved, named and released through the factory, using real files
 * in a temporary folder. A fixture points the kernel singleton at that folder and at its own
 * factory, registers create functions and undoes all this afterwards. A request goes from the
 * factory through a create function into the test resource's Load, which records the path,
 * streaming mode and payload it saw. Callbacks write to globals, so these must be cleared before a
 * test compares them. The last tests work without the fixture and without files.
 */
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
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
std::vector<std::string> aMessages;
void OnMessage( int, const char *p ) { aMessages.push_back(p); }

// Turns pairs of hex digits into bytes, zero bytes included: "03000000 4E" gives 03 00 00 00 4E. A
// last digit without a partner is dropped, and std::stoi throws for a pair such as ZZ.
std::string Hex( const char *p )
{
    std::string s;
    for (; p[0] && p[1]; p += 2)
    {
        // Stepping back one makes the loop's += 2 move on by one character in all, so the digits
        // after the space stay paired.
        if (*p == ' ') { --p; continue; }
        s += char(std::stoi(std::string(p, 2), nullptr, 16));
    }
    return s;
}

// A resource class for the tests: its file is the common header and one byte of payload.
class TestResource : public Resource
{
public:
    explicit TestResource( Type e ) : Resource(e) { iFlags |= kFlagSavable; }
    // Memory::Delete matches the Memory::New of the create functions and runs only when
    // DropReference returns true; after it no member may be touched.
    void        Release         ( ) override        { if (DropReference()) { TestResource *p = this; Memory::Delete(p); } }
    bool        Load            ( ) override
    {
        // Counted before the file is opened, so failed attempts count too; FailuresAndShutdown
        // relies on that.
        ++iLoads;
        File f;
        uint8_t iVersion = 0;
        // 3 is the newest version known here; a file with a later one still passes, with a
        // warning. On failure the recorded path, streaming flag and payload keep their old values.
        if (!OpenForLoadAndCheckHeader(f, iVersion, 3)) return false;
        sLoadedPath = f.GetFilePath().GetSafeBuffer();
        bStreamed = f.IsStreaming();
        f >> iPayload;
        return true;
    }
    bool        Reload          ( ) override        { return Load(); }
    bool        Save            ( ) override
    {
        File f;
        if (!OpenForSaveAndSaveHeader(f, 3)) return false;
        f << iPayload;
        sSavedPath = f.GetFilePath().GetSafeBuffer();
        f.Close();
        return true;
    }
    bool        FinishLoading   ( ) override        { return bFinished; }

    using Resource::CheckHeader;

    unsigned char   iPayload    = 0;
    bool            bFinished   = true;
    bool            bStreamed   = false;
    std::string     sLoadedPath;
    std::string     sSavedPath;
    static int      iLoads;
};
int TestResource::iLoads = 0;

Resource *CreateMesh( )     { return Memory::New<TestResource>(Resource::kTypeMesh); }
Resource *CreateMovie( )    { return Memory::New<TestResource>(Resource::kTypeMovie); }
Resource *CreateMaterial( ) { return Memory::New<TestResource>(Resource::kTypeMaterial); }

int iUnloaded = 0;
std::string sUnloadedName;
void OnUnloaded( Resource::Type, const String &s, void * ) { ++iUnloaded; sUnloadedName = s.GetSafeBuffer(); }
int iLoadedCalls = 0;
void OnLoaded( Resource::Type, const String &, void * ) { ++iLoadedCalls; }

class Factory : public ResourceFactory
{
public:
    using ResourceFactory::CreatePersistantResource;
    using ResourceFactory::SearchResource;
    using ResourceFactory::ReleaseAllResources;
};

class ResourceTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        Kernel *k = Kernel::GetInstance();
        k->SetWorkPath(String(t.Root().c_str()));
        k->pResourceFactory = &oFactory;
        // Create functions are static and not part of oFactory, so TearDown has to clear them
        // along with the kernel's settings.
        ResourceFactory::SetCreateFunction(Resource::kTypeMesh, CreateMesh);
        ResourceFactory::SetCreateFunction(Resource::kTypeMovie, CreateMovie);
        ResourceFactory::SetCreateFunction(Resource::kTypeMaterial, CreateMaterial);
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
        TestResource::iLoads = 0;
        iUnloaded = 0;
        iLoadedCalls = 0;
    }
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        Log::SetMessageCallback(nullptr);
        Kernel *k = Kernel::GetInstance();
        // A test that forgets a Release fails here: every resource it got must be gone from both
        // lists before the factory is detached.
        EXPECT_EQ(oFactory.GetLoadedPersistantResourceCount() + oFactory.GetLoadedTemporaryResourceCount(), 0u);
        k->pResourceFactory = nullptr;
        k->SetWorkPath(String());
        k->SetAlternativeWorkPath(String());
        // FailuresAndShutdown sets this flag through SetWillShutdown; left on, it would cancel
        // loads in later tests, because the kernel outlives the fixture.
        k->bWillShutdown = false;
        ResourceFactory::SetCreateFunction(Resource::kTypeMesh, nullptr);
        ResourceFactory::SetCreateFunction(Resource::kTypeMovie, nullptr);
        ResourceFactory::SetCreateFunction(Resource::kTypeMaterial, nullptr);
    }
    // Writes nine bytes: tag length, three-letter tag, version 3 and the payload. The resource
    // type is not stored, so the same bytes also serve as a .mat file, and different payload
    // letters show which file was read.
    std::string Mesh( const std::string &sRelative, char cPayload = 'x' )
    {
        return t.AddFile(sRelative, Hex("03000000 4E6358 03") + cPayload);
    }

    TempTree    t;
    Factory     oFactory;
};

} // namespace

TEST_F(ResourceTest, HeaderTags)
{
    // Each row has the tag's length in four bytes, lowest first, then the tag and the version.
    // Three tags of length 3 pass, differing in the last letter. A lower-case first letter,
    // another last letter, a length of 2 or FFFFFFFF, or a missing version byte count as
    // corrupted. Version 4 is above the 3 passed to CheckHeader, which warns but still succeeds.
    const struct { const char *pHex; bool bOk; uint8_t iVersion; const char *pWarning; } aCases[] = {
        { "03000000 4E6358 02", true,  2, nullptr },
        { "03000000 4E6349 03", true,  3, nullptr },
        { "03000000 4E6350 00", true,  0, nullptr },
        { "03000000 4E6358 04", true,  4, "Trying to load resource file 'T' which has been saved in a more recent format" },
        { "03000000 6E6378 02", false, 0, "Trying to load corrupted resource file 'T'" },
        { "02000000 4E63 02",   false, 0, "Trying to load corrupted resource file 'T'" },
        { "03000000 4E635A 02", false, 0, "Trying to load corrupted resource file 'T'" },
        { "FFFFFFFF 4E6358 02", false, 0, "Trying to load corrupted resource file 'T'" },
        { "03000000 4E6358",    false, 0, "Trying to load corrupted resource file 'T'" },   // no version byte
    };
    for (const auto &c : aCases)
    {
        aWarnings.clear();
        const std::string sPath = t.AddFile("h.bin", Hex(c.pHex));
        File f;
        ASSERT_TRUE(f.OpenForLoad(sPath.c_str(), true));
        // No row uses this value as its version, so it shows whether CheckHeader wrote anything.
        uint8_t iVersion = 0xEE;
        // CheckHeader reports with the resource's name.
        struct Named : TestResource { using TestResource::TestResource; using Resource::SetName; };
        // Lives on the stack, so Release must not be called on it: that could pass it to
        // Memory::Delete.
        Named n(Resource::kTypeMesh);
        n.SetName(String("T"));
        EXPECT_EQ(n.CheckHeader(f, iVersion, 3), c.bOk) << c.pHex;
        if (c.bOk) EXPECT_EQ(iVersion, c.iVersion);
        else EXPECT_EQ(iVersion, 0xEE);                             // no version read
        if (c.pWarning) { ASSERT_EQ(aWarnings.size(), 1u); EXPECT_EQ(aWarnings[0], c.pWarning); }
        else EXPECT_TRUE(aWarnings.empty());
    }
}

TEST_F(ResourceTest, LoadAndSavePaths)
{
    const std::string W = t.Root() + "/";
    // A pack, the part of the name before the last slash, goes in front of Resources for loading
    // but below the type folder for saving: Pack/Rock is read from Pack/Resources/Meshes and
    // written to Resources/Meshes/Pack. Without a pack both paths are the same.
    const struct { const char *pName; const char *pLoad; const char *pSave; } aCases[] = {
        { "Rock",           "Resources/Meshes/Rock.msh",            "Resources/Meshes/Rock.msh" },
        { "Pack/Rock",      "Pack/Resources/Meshes/Rock.msh",       "Resources/Meshes/Pack/Rock.msh" },
        { "Pack/Sub/Rock",  "Pack/Sub/Resources/Meshes/Rock.msh",   "Resources/Meshes/Pack/Sub/Rock.msh" },
    };
    for (const auto &c : aCases)
    {
        Mesh(c.pLoad);
        // Mesh made the folder for loading only. Cutting at the last slash gives the one for
        // saving, such as Resources/Meshes/Pack.
        t.AddFolder(std::string(c.pSave).substr(0, std::string(c.pSave).rfind('/')));
        TestResource *p = static_cast<TestResource *>(oFactory.GetResource(Resource::kTypeMesh, String(c.pName)));
        ASSERT_NE(p, nullptr) << c.pName;
        EXPECT_TRUE(p->IsReady());
        EXPECT_TRUE(p->IsPersistant());
        EXPECT_EQ(p->sLoadedPath, W + c.pLoad);
        EXPECT_FALSE(p->bStreamed);
        ASSERT_TRUE(p->Save());
        EXPECT_EQ(p->sSavedPath, W + c.pSave);
        EXPECT_EQ(t.Read(c.pSave), Hex("03000000 4E6358 03") + "x");
        p->Release();
    }
    EXPECT_TRUE(aWarnings.empty());
}

TEST_F(ResourceTest, AlternativeWorkPathAndEmptyFiles)
{
    // The same name in both folders: payload w marks the work path, a the alternative one, and a
    // must win.
    Mesh("Resources/Meshes/Rock.msh", 'w');
    Mesh("alt/Resources/Meshes/Rock.msh", 'a');
    Kernel::GetInstance()->SetAlternativeWorkPath(String((t.Root() + "/alt/").c_str()));
    TestResource *p = static_cast<TestResource *>(oFactory.GetResource(Resource::kTypeMesh, String("Rock")));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->iPayload, 'a');
    p->Release();
    Mesh("Resources/Meshes/Other.msh", 'w');                         // not in the alternative folder: silent fallback
    p = static_cast<TestResource *>(oFactory.GetResource(Resource::kTypeMesh, String("Other")));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->iPayload, 'w');
    p->Release();
    EXPECT_TRUE(aWarnings.empty());

    // An empty file does open, so one warning appears; the missing file below gives two, the first
    // naming the path under the work path although the alternative is still set.
    t.AddFile("Resources/Meshes/Empty.msh", "");
    EXPECT_EQ(oFactory.GetResource(Resource::kTypeMesh, String("Empty")), nullptr);
    EXPECT_EQ(aWarnings, std::vector<std::string>{ "Could not load resource 'Empty'" });   // no open warning
    aWarnings.clear();
    EXPECT_EQ(oFactory.GetResource(Resource::kTypeMesh, String("Missing")), nullptr);
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "Cannot open resource file '" + t.Root() + "/Resources/Meshes/Missing.msh' for load",
                                                    "Could not load resource 'Missing'" }));
    aWarnings.clear();
    // By the pack rule this name would lead from alt/ to alt/../Resources/Meshes/Rock.msh, which
    // is the existing file with payload w, so null here does not just mean a missing file.
    EXPECT_EQ(oFactory.GetResource(Resource::kTypeMesh, String("../Rock")), nullptr);      // never leaves the work path
}

TEST_F(ResourceTest, MoviesAreStreamed)
{
    t.AddFile("Resources/Movies/Intro.ogg", Hex("03000000 4E6358 01") + "m");
    TestResource *p = static_cast<TestResource *>(oFactory.GetResource(Resource::kTypeMovie, String("Intro")));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->bStreamed);
    p->Release();
}

TEST_F(ResourceTest, ReferenceCountingAndUnload)
{
    Mesh("Resources/Meshes/Rock.msh");
    Mesh("Resources/Materials/Rock.mat");
    oFactory.SetResourceUnloadedCallback(OnUnloaded, nullptr);
    oFactory.SetResourceLoadedCallback(OnLoaded, nullptr);
    // Three requests give two objects: the mesh is found again by type and name, while the
    // material of the same name stays apart. That makes 2 references on the mesh, 2 loads and 2
    // loaded calls.
    Resource *a = oFactory.GetResource(Resource::kTypeMesh, String("Rock"));
    Resource *b = oFactory.GetResource(Resource::kTypeMesh, String("Rock"));
    Resource *c = oFactory.GetResource(Resource::kTypeMaterial, String("Rock"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(TestResource::iLoads, 2);
    EXPECT_EQ(iLoadedCalls, 2);
    a->Release();
    EXPECT_EQ(iUnloaded, 0);
    // The last reference: the callback runs and the entry leaves the factory, so a is dangling
    // until it is assigned again below.
    b->Release();
    EXPECT_EQ(iUnloaded, 1);
    EXPECT_EQ(sUnloadedName, "Rock");
    EXPECT_EQ(oFactory.SearchResource(Resource::kTypeMesh, String("Rock")), nullptr);
    a = oFactory.GetResource(Resource::kTypeMesh, String("Rock"));             // loaded anew
    EXPECT_EQ(TestResource::iLoads, 3);
    a->Release();
    c->Release();
    EXPECT_EQ(iUnloaded, 3);
}

TEST_F(ResourceTest, UnregisteredDuplicateLeavesTheLiveEntry)
{
    // Called directly, this creates without loading, so IsReady is false. The second call also
    // returns an object, but the count stays 1 because the first keeps the entry.
    Resource *a = oFactory.CreatePersistantResource(Resource::kTypeMesh, String("Dup"));
    Resource *b = oFactory.CreatePersistantResource(Resource::kTypeMesh, String("Dup"));
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->IsReady());
    EXPECT_EQ(oFactory.GetLoadedPersistantResourceCount(Resource::kTypeMesh), 1u);
    // Removing the entry by name alone would take a out of the factory while it is still in use.
    b->Release();
    EXPECT_EQ(oFactory.SearchResource(Resource::kTypeMesh, String("Dup")), a);
    a->Release();
    EXPECT_EQ(oFactory.SearchResource(Resource::kTypeMesh, String("Dup")), nullptr);
}

TEST_F(ResourceTest, TemporariesAreFoundByTheirCurrentName)
{
    struct Named : TestResource { using TestResource::TestResource; using Resource::SetName; };
    ResourceFactory::SetCreateFunction(Resource::kTypeMesh, []( ) -> Resource * { return Memory::New<Named>(Resource::kTypeMesh); });
    const String sTemporary("Temporary resource"), sA("A"), sB("B");
    // Hides the fixture's t, the folder tree, for the rest of this test.
    Named *t[3];
    for (Named *&p : t)
    {
        p = static_cast<Named *>(oFactory.CreateTemporaryResource(Resource::kTypeMesh));
        ASSERT_NE(p, nullptr);
    }
    // All three have the default name and the first one created is found; the type has to match as
    // well.
    EXPECT_EQ(oFactory.SearchResource(Resource::kTypeMesh, sTemporary), t[0]);
    EXPECT_EQ(oFactory.SearchResource(Resource::kTypeMaterial, sTemporary), nullptr);
    t[0]->SetName(sA);                                              // renamed: the first match moves on
    EXPECT_EQ(oFactory.SearchResource(Resource::kTypeMesh, sTemporary), t[1]);
    EXPECT_EQ(oFactory.SearchResource(Resource::kTypeMesh, sA), t[0]);
    *t[2] = *t[0];                                                  // assigned: the name comes along
    EXPECT_EQ(oFactory.SearchResource(Resource::kTypeMesh, sA), t[0]);
    t[0]->Release();
    // With t[0] gone the name leads to t[2], so the search also follows a name that came by
    // assignment.
    EXPECT_EQ(oFactory.SearchResource(Resource::kTypeMesh, sA), t[2]);
    t[1]->SetName(sB);
    EXPECT_EQ(oFactory.SearchResource(Resource::kTypeMesh, sTemporary), nullptr);
    EXPECT_EQ(oFactory.SearchResource(Resource::kTypeMesh, sB), t[1]);
    // The extra reference carries t[2] past ReleaseAllResources. t[1] has none and must not be
    // used after that call.
    t[2]->AddRef();
    oFactory.ReleaseAllResources();                                 // the list lets go; t[2] lives on
    EXPECT_EQ(oFactory.SearchResource(Resource::kTypeMesh, sA), nullptr);
    EXPECT_EQ(oFactory.GetLoadedTemporaryResourceCount(), 0u);
    // Renaming must not bring a resource back into a factory that has let it go.
    t[2]->SetName(sB);
    EXPECT_EQ(oFactory.SearchResource(Resource::kTypeMesh, sB), nullptr);
    t[2]->Release();
}

TEST_F(ResourceTest, FailuresAndShutdown)
{
    EXPECT_EQ(oFactory.GetResource(Resource::kTypeMesh, String("")), nullptr);
    EXPECT_EQ(oFactory.GetResource(0, String("x")), nullptr);
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "Bad resource file name", "Could not load resource : unknown file extension",
                                                    "Could not load resource 'x'" }));
    // A failed load is not registered and is tried again next time.
    EXPECT_EQ(oFactory.GetResource(Resource::kTypeMesh, String("Missing")), nullptr);
    EXPECT_EQ(oFactory.SearchResource(Resource::kTypeMesh, String("Missing")), nullptr);
    EXPECT_EQ(oFactory.GetResource(Resource::kTypeMesh, String("Missing")), nullptr);
    // Both attempts ran Load, so the failure was not remembered; the two requests before them
    // never got that far.
    EXPECT_EQ(TestResource::iLoads, 2);
    // A type without a class is not created.
    aWarnings.clear();
    EXPECT_EQ(oFactory.GetResource(Resource::kTypeUnused, String("Arrow")), nullptr);
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "Cannot allocate memory for a resource", "Could not load resource 'Arrow'" }));
    // A cursor is created, but never loads.
    aWarnings.clear();
    EXPECT_EQ(oFactory.GetResource(Resource::kTypeCursor, String("Arrow")), nullptr);
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "Could not load resource 'Arrow'" }));

    Mesh("Resources/Meshes/Rock.msh");
    Resource *a = oFactory.GetResource(Resource::kTypeMesh, String("Rock"));
    Kernel::GetInstance()->SetWillShutdown();
    aWarnings.clear();
    Resource *b = oFactory.GetResource(Resource::kTypeMesh, String("Rock"));
    EXPECT_EQ(a, b);
    // The file exists, so the null result comes from the shutdown flag alone.
    Mesh("Resources/Meshes/New.msh");
    EXPECT_EQ(oFactory.GetResource(Resource::kTypeMesh, String("New")), nullptr);
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "Cancelled resource loading because engine will shutdown", "Could not load resource 'New'" }));
    a->Release();
    b->Release();
}

TEST_F(ResourceTest, OneLoadPendingResourceFinishedPerFlush)
{
    TestResource *a[3];
    for (int i = 0; i < 3; ++i)
    {
        a[i] = static_cast<TestResource *>(oFactory.CreateTemporaryResource(Resource::kTypeMesh));
        a[i]->bFinished = false;
        oFactory.AddLoadPendingResource(a[i]);
        oFactory.AddLoadPendingResource(a[i]);                      // listed once
        // One reference from creation and one from the list; a second add takes none, or the flush
        // would leave it behind.
        EXPECT_EQ(a[i]->GetRefCount(), 2u);
    }
    // The last in the list is ready, so the flush has to pass over two unfinished ones. It returns
    // how many still wait: 3 less 1.
    a[2]->bFinished = true;
    EXPECT_EQ(oFactory.FlushLoadPendingResources(), 2u);
    EXPECT_EQ(a[2]->GetRefCount(), 1u);
    // Both are ready, yet each flush finishes only one, so the results are 1 and 0, and 0 again on
    // the empty list.
    a[0]->bFinished = a[1]->bFinished = true;
    EXPECT_EQ(oFactory.FlushLoadPendingResources(), 1u);
    EXPECT_EQ(oFactory.FlushLoadPendingResources(), 0u);
    EXPECT_EQ(oFactory.FlushLoadPendingResources(), 0u);

    for (int i = 0; i < 3; ++i) oFactory.AddProcessingResource(a[i]);
    EXPECT_EQ(oFactory.FlushProcessingResources(), 0u);             // every finished one leaves at once

    EXPECT_STREQ(a[0]->GetName().GetSafeBuffer(), "Temporary resource");
    EXPECT_EQ(oFactory.GetLoadedTemporaryResourceCount(Resource::kTypeMesh), 3u);
    for (int i = 0; i < 3; ++i) a[i]->Release();
    EXPECT_EQ(oFactory.GetLoadedTemporaryResourceCount(Resource::kTypeMesh), 0u);
}

TEST_F(ResourceTest, DuplicateCopiesTheFile)
{
    Mesh("Resources/Meshes/Src.msh", 's');
    EXPECT_EQ(oFactory.DuplicatePersistantResource(Resource::kTypeMesh, String("Src"), String("Src")), nullptr);
    EXPECT_FALSE(t.Exists("Resources/Meshes/Src.msh.msh"));
    // The payload s shows that the new resource was read from a copy of Src's file and not just
    // created under the new name.
    TestResource *p = static_cast<TestResource *>(oFactory.DuplicatePersistantResource(Resource::kTypeMesh, String("Src"), String("Copy")));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->iPayload, 's');
    EXPECT_STREQ(p->GetName().GetSafeBuffer(), "Copy");
    p->Release();
    EXPECT_EQ(oFactory.DuplicatePersistantResource(Resource::kTypeMesh, String("Src"), String("../Escape")), nullptr);
}

TEST_F(ResourceTest, DumpContent)
{
    aMessages.clear();
    Log::SetMessageCallback(OnMessage);
    const std::string sRule(56, '=');
    oFactory.DumpContent();
    EXPECT_EQ(aMessages, (std::vector<std::string>{ sRule, "Dumping Resource Factory :", sRule, sRule, sRule }));

    Resource *a = oFactory.CreatePersistantResource(Resource::kTypeMesh, String("Rock"));
    Resource *b = oFactory.CreateTemporaryResource(Resource::kTypeMaterial);
    aMessages.clear();
    oFactory.DumpContent();
    // The number in brackets runs on across types, and types that hold nothing get no line. Labels
    // fill 16 characters: Meshes: is 7 plus 9 spaces, Materials: is 10 plus 6.
    EXPECT_EQ(aMessages, (std::vector<std::string>{ sRule, "Dumping Resource Factory :", sRule,
        "    [000] Meshes:         'Rock' (ref:1)", "    [001] Materials:      'Temporary resource' (ref:1)", sRule,
        "Total Meshes:         1", "Total Materials:      1", sRule }));
    a->Release();
    b->Release();
}

TEST(ResourceTypes, ExtensionsAndFileNames)
{
    ResourceFactory oFactory;
    aWarnings.clear();
    Log::SetWarningCallback(OnWarning);
    // Only three characters are valid. An unknown extension of that length gives 0 silently, and
    // case matters, so TGA is unknown; lengths 4, 2 and 0 also warn.
    const struct { const char *pExtension; uint32_t iType; bool bWarn; } aExtensions[] = {
        { "tga", 1, false }, { "tpl", 1, false }, { "lub", 5, false }, { "xml", 6, false }, { "ske", 11, false },
        { "ogg", 16, false }, { "pmp", 24, false }, { "TGA", 0, false }, { "abc", 0, false },
        { "jpeg", 0, true }, { "tg", 0, true }, { "", 0, true },
    };
    for (const auto &c : aExtensions)
    {
        aWarnings.clear();
        EXPECT_EQ(oFactory.GetResourceTypeFromExtension(String(c.pExtension)), c.iType) << c.pExtension;
        EXPECT_EQ(aWarnings.size(), c.bWarn ? 1u : 0u) << c.pExtension;
    }
    aWarnings.clear();
    EXPECT_EQ(oFactory.GetResourceTypeFromExtension(String("jpeg")), 0u);
    EXPECT_EQ(aWarnings, std::vector<std::string>{ "Invalid file extension ( 'jpeg' )" });

    // Here case does not matter, so a.TGA gives 1. There must be a name before the dot, and
    // Rock.jpeg warns because of its four-letter extension.
    const struct { const char *pName; uint32_t iType; bool bWarn; } aNames[] = {
        { "a.tga", 1, false }, { "a.TGA", 1, false }, { "Rock.Msh", 2, false }, { ".tga", 0, true }, { "Rock.jpeg", 0, true },
    };
    for (const auto &c : aNames)
    {
        aWarnings.clear();
        EXPECT_EQ(oFactory.GetResourceTypeFromFileName(String(c.pName)), c.iType) << c.pName;
        EXPECT_EQ(aWarnings.size(), c.bWarn ? 1u : 0u) << c.pName;
    }
    aWarnings.clear();
    EXPECT_EQ(oFactory.GetResourceTypeFromFileName(String(".tga")), 0u);
    EXPECT_EQ(aWarnings, std::vector<std::string>{ "Invalid file name ( '.tga' ) : format must be 'filename.ext'" });
    Log::SetWarningCallback(nullptr);
}

TEST(ResourceTypes, FoldersAndExtensions)
{
    ResourceFactory oFactory;
    // Type 7 is inside the range but unused: empty strings, 0 extensions and no warning.
    const struct { uint32_t iType; const char *pFolder; uint32_t iCount; const char *pFirst; } aCases[] = {
        { 1, "Textures/", 8, "tga" }, { 2, "Meshes/", 1, "msh" }, { 3, "Materials/", 1, "mat" }, { 4, "Fonts/", 1, "fnt" },
        { 5, "Scripts/", 2, "lua" }, { 6, "XML/", 1, "xml" }, { 7, "", 0, "" }, { 8, "AIModels/", 1, "aim" },
        { 9, "AnimClips/", 1, "ani" }, { 10, "AnimBanks/", 1, "anb" }, { 11, "Skeletons/", 1, "ske" },
        { 12, "Sounds/", 1, "snd" }, { 13, "Musics/", 1, "mus" }, { 14, "Particles/", 1, "par" }, { 15, "Cursors/", 1, "cur" },
        { 16, "Movies/", 1, "ogg" }, { 17, "TextureClips/", 1, "txc" }, { 18, "SoundBanks/", 1, "snb" }, { 19, "HUD/", 1, "hud" },
        { 20, "Trails/", 1, "tra" }, { 21, "TextureCubes/", 1, "tcm" }, { 22, "RenderMaps/", 1, "rmp" },
        { 23, "HeightMaps/", 1, "hmp" }, { 24, "PixelMaps/", 1, "pmp" },
    };
    aWarnings.clear();
    Log::SetWarningCallback(OnWarning);
    for (const auto &c : aCases)
    {
        EXPECT_STREQ(oFactory.GetDirectory(c.iType).GetSafeBuffer(), c.pFolder) << c.iType;
        EXPECT_EQ(oFactory.GetExtensionCount(c.iType), c.iCount) << c.iType;
        EXPECT_STREQ(oFactory.GetExtension(c.iType, 0).GetSafeBuffer(), c.pFirst) << c.iType;
    }
    EXPECT_STREQ(oFactory.GetExtension(1, 7).GetSafeBuffer(), "tpl");
    EXPECT_STREQ(oFactory.GetExtension(5, 1).GetSafeBuffer(), "lub");
    EXPECT_STREQ(oFactory.GetRootDirectory().GetSafeBuffer(), "Resources/");
    EXPECT_TRUE(aWarnings.empty());

    // Outside 1 to 24: the defaults, each with the warning.
    EXPECT_STREQ(oFactory.GetDirectory(25).GetSafeBuffer(), "Unknown/");
    EXPECT_STREQ(oFactory.GetExtension(0, 0).GetSafeBuffer(), "xxx");
    EXPECT_EQ(oFactory.GetExtensionCount(25), 0u);
    oFactory.SetDirectory(0, String("Zero/"));
    oFactory.SetDirectory(2, String("Models/"));
    EXPECT_STREQ(oFactory.GetDirectory(2).GetSafeBuffer(), "Models/");
    // Four calls above use a type outside the range, but three warnings are expected, so one of
    // them is silent.
    EXPECT_EQ(aWarnings, std::vector<std::string>(3, "Unknown resource type"));
    Log::SetWarningCallback(nullptr);
}

TEST(ResourceTypes, PrioritiesAndReferences)
{
    // Indexed by type. Types 0 and 7 have 255, as has the out-of-range 25 below; the other 23
    // share out 0 to 22 with no value twice.
    const uint8_t aPriorities[25] = { 255, 22, 4, 1, 5, 11, 12, 255, 8, 13, 9, 14, 20, 21, 6, 15, 16, 7, 10, 0, 2, 3, 17, 18, 19 };
    for (uint32_t t = 0; t < 25; ++t) EXPECT_EQ(ResourceFactory::GetResourceTypeLoadingPriority(t), aPriorities[t]) << t;
    EXPECT_EQ(ResourceFactory::GetResourceTypeLoadingPriority(25), 255);
    // Types 7 and 25 also answer true, so a true result does not show that a type is valid.
    EXPECT_TRUE(ResourceFactory::CanResourceTypeHaveReferences(7));
    EXPECT_TRUE(ResourceFactory::CanResourceTypeHaveReferences(25));
    EXPECT_FALSE(ResourceFactory::CanResourceTypeHaveReferences(0));
    EXPECT_FALSE(ResourceFactory::CanResourceTypeHaveReferences(1));
    EXPECT_TRUE(ResourceFactory::CanResourceTypeHaveReferences(19));
    EXPECT_TRUE(ResourceFactory::CanResourceTypeBeStreamed(16));
    EXPECT_FALSE(ResourceFactory::CanResourceTypeBeStreamed(1));
    EXPECT_TRUE(ResourceFactory::CheckFileName(String("a")));
    EXPECT_FALSE(ResourceFactory::CheckFileName(String("")));
}

TEST(ResourceNames, PackAndRealNames)
{
    struct Named : Resource
    {
        Named( ) : Resource(kTypeMesh) { }
        void Release( ) override { }
        bool Load( ) override { return false; }
        bool Reload( ) override { return false; }
        bool Save( ) override { return false; }
        using Resource::SetName;
    };
    // The last slash splits the name, so pack and real name joined give the whole again: Pack/Sub/
    // and Rock. With true the closing slash is dropped. A name that ends in a slash has an empty
    // real name.
    const struct { const char *pName; const char *pPack; const char *pPackNoSlash; const char *pReal; } aCases[] = {
        { "Pack/Sub/Rock", "Pack/Sub/", "Pack/Sub", "Rock" },
        { "Rock",          "",          "",         "Rock" },
        { "Pack/",         "Pack/",     "Pack",     "" },
    };
    for (const auto &c : aCases)
    {
        Named n;
        n.SetName(String(c.pName));
        EXPECT_STREQ(n.ExtractPackName(false).GetSafeBuffer(), c.pPack);
        EXPECT_STREQ(n.ExtractPackName(true).GetSafeBuffer(), c.pPackNoSlash);
        EXPECT_STREQ(n.ExtractRealName().GetSafeBuffer(), c.pReal);
        EXPECT_TRUE(n.ExtractProfileName(true).IsEmpty());
    }
}
