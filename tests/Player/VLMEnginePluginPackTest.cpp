// A native plug-in shipped in a signed pack, end to end: the pack (a game whose user model is
// compiled by vlmluac, the tour plug-in under "Contents/Linux/" with its manifest, signed with a
// generated PKI whose root the test trust folder holds) runs headless in the player program and
// through the engine library's client interface (their test builds, which take the trust folder
// from the environment), under the strict default trust rules. A Lua
// handler calls the plug-in, which calls every engine package through its own engine API object
// and logs what it found; then the hostile-argument sweep runs in a later handler. An unsigned
// copy of the pack is refused.
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "support/ChildProgram.h"
#include "support/DemoSources.h"
#include "support/TempTree.h"
#include "tools/lib/DemoPack.h"
#include "tools/lib/PakWriter.h"
#include "tools/lib/TestPki.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Corvane::EngineCore::PakFile;
using Corvane::Tools::DemoPack;
using Corvane::Tools::PakWriter;
using Corvane::Tools::TestPki;
using VelmoTest::TempTree;

namespace {

const char *const kPackages[] = {
    "animation", "application", "cache", "camera", "collider", "debug", "dynamics", "group", "hashtable", "hud", "input",
    "light", "log", "math", "mesh", "microphone", "music", "navigation", "network", "object", "pixelmap", "projector",
    "scene", "sensor", "server", "session", "sfx", "shape", "sound", "string", "system", "table", "user", "video", "xml",
};

// The player's log: its work folder is the user's player folder
const char *const kPlayerLog = "home/.config/Quarryfen/Player/VLMClient.log";

std::string ReadFile( const std::string &sPath )
{
    std::ifstream f(sPath, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The dynamic symbols of a shared object: (name, defined)
std::vector<std::pair<std::string, bool>> DynamicSymbols( const std::string &sBytes )
{
    std::vector<std::pair<std::string, bool>> a;
    Elf64_Ehdr h;
    if (sBytes.size() < sizeof(h)) return a;
    std::memcpy(&h, sBytes.data(), sizeof(h));
    for (uint32_t i = 0; i < h.e_shnum; ++i)
    {
        Elf64_Shdr oSection, oStrings;
        if (h.e_shoff + (i + 1) * size_t(h.e_shentsize) > sBytes.size()) break;
        std::memcpy(&oSection, sBytes.data() + h.e_shoff + i * size_t(h.e_shentsize), sizeof(oSection));
        if (oSection.sh_type != SHT_DYNSYM) continue;
        std::memcpy(&oStrings, sBytes.data() + h.e_shoff + oSection.sh_link * size_t(h.e_shentsize), sizeof(oStrings));
        for (size_t k = 1; k < oSection.sh_size / sizeof(Elf64_Sym); ++k)
        {
            Elf64_Sym y;
            std::memcpy(&y, sBytes.data() + oSection.sh_offset + k * sizeof(y), sizeof(y));
            a.emplace_back(sBytes.data() + oStrings.sh_offset + y.st_name, y.st_shndx != SHN_UNDEF);
        }
    }
    return a;
}

// The user model: the scene first, the tour at the first tick, the sweep at the second
const char *const kHandlers[][2] = {
    { "onInit", "application.setCurrentUserScene(\"Demo\")\nthis.postEvent(0, \"onTick\", 1)\n" },
    { "onTick", "if nTick == 1 then\n    log.message(tour.run())\n    this.postEvent(0, \"onTick\", 2)\n"
                "elseif nTick == 2 then\n    log.message(tour.sweep())\nend\n" },
    { "onHello", "" }, { "onApplicationWillPause", "" }, { "onApplicationHasResumed", "" }, { "onApplicationWillQuit", "" },
};

// The assets the tour needs beyond the demo's: object models "TourProjector" and "TourSfx", and a
// 16 x 16 pixel map resource "TourMap". The map's size takes effect when it is loaded with a
// device, so the saved file gets its size written into its last four bytes (width, height as
// little-endian 16-bit numbers after the stored value).
bool AuthorTourAssets( std::string &sError )
{
    using namespace Corvane::EngineCore;
    Kernel *k = Kernel::GetInstance();
    for (const auto &[iType, pName] : { std::pair<uint32_t, const char *>{ Object::kTypeProjector, "TourProjector" }, { Object::kTypeSfx, "TourSfx" } })
    {
        Object *p = k->GetObjectFactory()->CreateObject(iType, 0);
        ObjectModel *m = p ? k->GetObjectModelFactory()->CreateObjectModel(iType) : nullptr;
        bool bModel = m && m->UpdateDefaultObject(p);
        if (p) p->Release();
        if (bModel)
        {
            m->SetName(String(pName));
            bModel = m->SaveToDisk();
        }
        if (m) m->Release();
        if (!bModel) { sError = std::string("cannot save the model ") + pName; return false; }
    }

    namespace fs = std::filesystem;
    const std::string sResources = std::string(k->GetWorkPath().GetSafeBuffer()) + "Resources";
    fs::create_directories(sResources + "/PixelMaps");
    Resource *r = k->pResourceFactory->CreatePersistantResource(Resource::kTypePixelMap, String("TourMap"));
    const bool bSaved = r && r->Save();
    if (r) r->Release();
    if (!bSaved) { sError = "cannot save the pixel map"; return false; }
    for (const fs::directory_entry &d : fs::recursive_directory_iterator(sResources))
    {
        if (d.path().stem() != "TourMap") continue;
        std::fstream f(d.path(), std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(-4, std::ios::end);
        const char aSize[4] = { 16, 0, 16, 0 };
        f.write(aSize, 4);
        return bool(f);
    }
    sError = "no pixel map file";
    return false;
}

class VLMEnginePluginPackTest : public ::testing::Test
{
protected:
    // Builds the signed pack and its unsigned copy once for the suite. Under ctest one entry builds
    // them into the folder VELMO_PLUGIN_PACK_FOLDER names (VELMO_PLUGIN_PACK_MAKE set) and the
    // entries that run the cases use that folder: the pack is made once per test run.
    static void SetUpTestSuite( )
    {
        namespace fs = std::filesystem;
        const char *pShared = std::getenv("VELMO_PLUGIN_PACK_FOLDER");
        if (pShared && std::getenv("VELMO_PLUGIN_PACK_MAKE") == nullptr)
        {
            sRoot = pShared;
            for (const char *p : kMade) ASSERT_TRUE(fs::exists(Made(p))) << Made(p) << " (made by the ctest entry VLMEnginePluginPackTest.Pack)";
            return;
        }
        t = new TempTree;
        sRoot = t->Root();
        AddDemoSources(*t, "sources", kHandlers);

        // The PKI: a root in the trust folder, the plug-in's certificate issued by it
        TestPki::Key oRootKey = TestPki::NewKey(), oLeafKey = TestPki::NewKey();
        TestPki::Certificate oRoot = TestPki::Issue("Tour Test Root", oRootKey.get(), nullptr, oRootKey.get(), -86400, 86400 * 30, true);
        const std::string sLeaf = TestPki::ToPem(TestPki::Issue("Tour Signer", oLeafKey.get(), oRoot.get(), oRootKey.get(), -86400, 86400 * 30, false).get());
        t->AddFile("pki/trust01.pem", TestPki::ToPem(oRoot.get()));

        const std::string sLibrary = ReadFile(VELMO_TOUR_PLUGIN);
        ASSERT_FALSE(sLibrary.empty());
        const std::string kFolder = "Plugins/PackageTour/", kLibraryEntry = kFolder + "Contents/Linux/libPackageTour.so";
        std::string sBody = sLeaf.substr(sLeaf.find('\n') + 1);
        sBody = sBody.substr(0, sBody.find("-----END"));
        const std::string sPluginXml = "<plugin name=\"PackageTour\">\n"
            "<files><platform type=\"Linux\"><arch type=\"x86_64\">libPackageTour.so</arch></platform></files>\n"
            "<certificate>" + sBody + "</certificate>\n</plugin>\n";
        const std::string sHead = PakWriter::ManifestHead(sPluginXml, sLeaf.c_str(), false);
        PakWriter::Group oGroup;
        oGroup.aKeys = { PakWriter::Key(kLibraryEntry) };
        const std::string sSigned = PakWriter::ManifestDigest(sHead) + PakWriter::Sha1Hex(sLibrary);
        oGroup.sSignature = TestPki::SignSha1(oLeafKey.get(), sSigned.data(), sSigned.size());

        // The game as the demo tool authors it, referencing the plug-in; then the pack with the
        // signed manifest and the copy whose manifest carries no signature
        DemoPack::Options o;
        o.sSources = t->Path("sources");
        o.sCompiler = VELMO_VLMLUAC;
        o.sWorkFolder = t->Path("authoring");
        o.aNativePlugins = { "PackageTour" };
        o.fnAuthor = AuthorTourAssets;
        std::vector<std::pair<std::string, std::string>> aEntries;
        o.pEntries = &aEntries;
        std::string sError;
        ASSERT_TRUE(DemoPack::Build(o, sError)) << sError;
        for (bool bSigned : { true, false })
        {
            PakWriter w;
            for (const auto &e : aEntries) w.Add(e.first, e.second);
            const std::string sManifest = bSigned ? PakWriter::Manifest(sHead, { oGroup }, false, false, PakFile::iSignatureMask) : sHead;
            w.Add(kFolder + "Manifest.xml", sManifest);
            if (bSigned)                                    // as a signed run extracts them
            {
                t->AddFile("extracted/Manifest.xml", sManifest);
                t->AddFile("extracted/Contents/Linux/libPackageTour.so", sLibrary);
            }
            w.Add(kLibraryEntry, sLibrary, PakWriter::kRaw);
            ASSERT_TRUE(w.Write(t->Path(bSigned ? "Tour.zvk" : "Unsigned.zvk"), PakWriter::Options()));
        }
        if (pShared)                                        // kept for the entries that use them
        {
            std::error_code e;
            fs::remove_all(pShared, e);
            fs::create_directories(pShared, e);
            for (const char *p : kMade)
            {
                fs::copy(t->Path(p), std::string(pShared) + "/" + p, fs::copy_options::recursive, e);
                ASSERT_FALSE(e) << pShared << "/" << p << ": " << e.message();
            }
        }
    }
    static void TearDownTestSuite( ) { delete t; t = nullptr; }

    // What the suite's set-up made: the packs, the trust folder and the plug-in as a signed run extracts it
    static constexpr const char *kMade[] = { "Tour.zvk", "Unsigned.zvk", "pki", "extracted" };
    static std::string Made( const std::string &sRelative ) { return sRoot + "/" + sRelative; }

    // A fresh folder for one run: home, work folder, the environment of a headless run
    std::vector<std::string> Environment( TempTree &r ) const
    {
        r.AddFolder("home");
        r.AddFolder("run");
        return { "HOME=" + r.Path("home"), "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", "LP_NUM_THREADS=1", "VLM_GFX_NULL=1",
                 "VLM_TEST_TRUST_FOLDER=" + Made("pki") };
    }

    // The tour's and the sweep's report in a run's log
    static void ExpectEveryPackagePassed( const std::string &sLog )
    {
        EXPECT_NE(sLog.find("Registered 1539 native API functions"), std::string::npos) << sLog;
        EXPECT_NE(sLog.find("Registered native plugin : PackageTour"), std::string::npos) << sLog;
        for (const char *p : kPackages)
            EXPECT_NE(sLog.find(std::string("Tour: package ") + p + " passed "), std::string::npos) << p;
        EXPECT_NE(sLog.find("Tour: 35 packages ran, 35 passed, "), std::string::npos) << sLog.substr(sLog.find("Tour: "));
        // Every identifier of the plug-in's table (1538: the 1539 registrations count one identifier
        // twice) swept but the thirteen that reach outside; no overrun; the handle kept from the
        // tour's handler no longer resolves.
        EXPECT_NE(sLog.find("Sweep: 1525 of 1538 identifiers, "), std::string::npos) << sLog.substr(sLog.find("Tour: "));
        EXPECT_NE(sLog.find(" 0 overruns, stale handle missing"), std::string::npos) << sLog.substr(sLog.find("Tour: "));
    }

    static TempTree *t;
    static std::string sRoot;                               // the folder of kMade
};

TempTree *VLMEnginePluginPackTest::t = nullptr;
std::string VLMEnginePluginPackTest::sRoot;

// Built against the kit alone: GetPlugin is its one export, and it needs nothing of the engine
// (no symbol of the plug-in interface or the engine is left for the loader to resolve).
TEST_F(VLMEnginePluginPackTest, ThePluginExportsGetPluginAndNeedsNothingOfTheEngine)
{
    std::vector<std::string> aDefined;
    for (const auto &[sName, bDefined] : DynamicSymbols(ReadFile(VELMO_TOUR_PLUGIN)))
    {
        if (bDefined) aDefined.push_back(sName);
        else EXPECT_TRUE(sName.find("VLMX") == std::string::npos && sName.find("Corvane") == std::string::npos) << sName;
    }
    EXPECT_EQ(aDefined, std::vector<std::string>{ "GetPlugin" });
}

TEST_F(VLMEnginePluginPackTest, ThePlayerRunsTheSignedPluginThroughEveryPackage)
{
    TempTree r;
    VelmoTest::ChildProgram p(VELMO_PLAYER_PROGRAM, r, r.Path("run"), { "-w=320", "-h=240", "-f=0", Made("Tour.zvk") }, Environment(r));
    EXPECT_EQ(p.Wait(120), 0) << r.Read("stderr.txt");
    const std::string sLog = r.Read(kPlayerLog);
    EXPECT_NE(sLog.find("Valid certificate found in native plugin manifest file : "), std::string::npos) << sLog;
    ExpectEveryPackagePassed(sLog);
}

TEST_F(VLMEnginePluginPackTest, TheEngineLibraryRunsTheSamePack)
{
    TempTree r;
    const std::vector<std::string> aEnvironment = Environment(r);
    VelmoTest::ChildProgram p(VELMO_CLIENT_LIBRARY_HOST, r, r.Path("run"), { VELMO_ENGINE_LIBRARY, r.Path("run"), Made("Tour.zvk"), "2000" },
                              aEnvironment);
    EXPECT_EQ(p.Wait(120), 0) << r.Read("stderr.txt");
    ExpectEveryPackagePassed(r.Read("run/VLMClient.log"));
}

// An unsigned copy: nothing of its plug-in is extracted, and files that an earlier signed run left
// in the plug-in folder are not opened either (this run's pack reader verified none). The game runs
// on (its handler fails at the missing package) until it is told to end.
TEST_F(VLMEnginePluginPackTest, AnUnsignedCopyIsRefused)
{
    const std::string kFolder = "home/.config/Quarryfen/Player/44454d4f/Plugins/PackageTour/";
    struct Case { bool bLeftOver; const char *pLine; } aCases[] = {
        { false, "Could not open or parse native plugin manifest file : " },
        { true,  "Refusing native plugin file not covered by a verified signature : " },
    };
    // Both runs at once
    TempTree r[2];
    std::vector<std::unique_ptr<VelmoTest::ChildProgram>> aRuns;
    for (int i = 0; i < 2; ++i)
    {
        const std::vector<std::string> aEnvironment = Environment(r[i]);
        if (aCases[i].bLeftOver)
        {
            r[i].AddFile(kFolder + "Manifest.xml", ReadFile(Made("extracted/Manifest.xml")));
            r[i].AddFile(kFolder + "Contents/Linux/libPackageTour.so", ReadFile(Made("extracted/Contents/Linux/libPackageTour.so")));
        }
        aRuns.emplace_back(new VelmoTest::ChildProgram(VELMO_PLAYER_PROGRAM, r[i], r[i].Path("run"),
                                                       { "-w=320", "-h=240", "-f=0", Made("Unsigned.zvk") }, aEnvironment));
    }
    for (int i = 0; i < 2; ++i)
    {
        const Case &c = aCases[i];
        VelmoTest::ChildProgram &p = *aRuns[i];
        EXPECT_TRUE(p.WaitForText(r[i], kPlayerLog, "Could not register all referenced native plugins !\n", 120)) << r[i].Read(kPlayerLog);
        p.Signal(SIGTERM);
        EXPECT_EQ(p.Wait(60), 0) << r[i].Read("stderr.txt");
        const std::string sLog = r[i].Read(kPlayerLog);
        EXPECT_NE(sLog.find(c.pLine), std::string::npos) << sLog;
        EXPECT_EQ(r[i].Exists(kFolder + "Contents/Linux/libPackageTour.so"), c.bLeftOver);
        EXPECT_EQ(sLog.find("Registered native plugin : PackageTour"), std::string::npos) << sLog;
        EXPECT_EQ(sLog.find("Tour: "), std::string::npos) << sLog;
    }
}

} // namespace
