// Native plug-ins of a game with a real plug-in library (built by the suite): manifests and their
// certificates, the trust rule (only libraries whose content a verified pack signature covered, or
// any under the development setting), hostile references, interface-version gates, events, the
// sound device's back-ends, unregistering, forced loading and plug-ins linked into the program.

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/CodeSigning.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/Vlmx/AINativeAPI.h"
#include "EngineCore/Vlmx/Plugin.h"
#include "EngineCore/Vlmx/PluginRegistry.h"
#include "support/TempTree.h"
#include "tools/lib/PakWriter.h"
#include "tools/lib/TestPki.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Corvane::Tools::PakWriter;
using Corvane::Tools::TestPki;
using VelmoTest::TempTree;

namespace {

// Filled by the two callbacks below and shared by the tests. SetUp empties both, and a test clears
// them again before a step whose log it checks; without that an earlier entry with the same prefix
// would satisfy the check.
std::vector<std::string> aMessages, aWarnings;
void OnMessage( int, const char *p ) { aMessages.emplace_back(p); }
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }

// A prefix match, so callers can leave out what follows the fixed text, such as a path. An entry
// shorter than sStart compares as unequal rather than failing, since compare clips the length.
bool Logged( const std::vector<std::string> &a, const std::string &sStart )
{
    for (const std::string &s : a) if (s.compare(0, sStart.size(), sStart) == 0) return true;
    return false;
}

// Binary mode keeps the library's bytes exact, which matters because they are hashed, signed and
// written out again. A file that cannot be opened gives an empty string and no error here.
std::string ReadFile( const std::string &sPath )
{
    std::ifstream f(sPath, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The attributes go directly behind "<plugin", so a caller has to bring the leading blank, as in "
// name=\"T\"". An empty string gives a plug-in without a name, which one table row needs. The
// certificate text is likewise a complete element or nothing.
std::string Manifest( const std::string &sPluginAttributes, const std::string &sFiles, const std::string &sCertificate )
{
    return "<manifest>\n<plugin" + sPluginAttributes + ">\n" + sFiles + sCertificate + "</plugin>\n</manifest>\n";
}

// The file name is relative to the platform folder: AddPlugin places the library at
// Contents/Linux/libtest.so to match it.
const std::string kLinux = "<files><platform type=\"Linux\"><arch type=\"x86_64\">libtest.so</arch></platform></files>\n";

// The library's test controls, reached through the same loaded copy the game opens
struct PluginControls
{
    // Holding this handle keeps the library mapped after the game has closed its own, so the
    // record can still be read once a plug-in is unregistered. The function pointers below are
    // valid just as long.
    void       *pHandle = nullptr;
    void      (*pfnConfigure)( uint32_t, bool, bool ) = nullptr;
    const char *(*pfnRecord)( ) = nullptr;
    void      (*pfnClear)( ) = nullptr;

    // RTLD_LOCAL keeps the exported names of several loaded copies apart, so dlsym on this handle
    // finds this copy's functions. If one of the three symbols is missing the result is false, but
    // the handle stays set and the destructor closes it.
    bool Open( const std::string &sPath )
    {
        pHandle = dlopen(sPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (pHandle == nullptr) return false;
        pfnConfigure = reinterpret_cast<void (*)( uint32_t, bool, bool )>(dlsym(pHandle, "TestPlugin_Configure"));
        pfnRecord    = reinterpret_cast<const char *(*)( )>(dlsym(pHandle, "TestPlugin_Record"));
        pfnClear     = reinterpret_cast<void (*)( )>(dlsym(pHandle, "TestPlugin_ClearRecord"));
        return pfnConfigure && pfnRecord && pfnClear;
    }
    // A copied object would close the same handle twice, so the fixture holds these through
    // unique_ptr, which moves the pointer and not the object when the vector grows.
    ~PluginControls( ) { if (pHandle) dlclose(pHandle); }
    // Needs a successful Open first. The text is copied into a string, so a later pfnClear does
    // not change a value already taken.
    std::string Record( ) const { return pfnRecord(); }
};

// Starts a client kernel with a small graphics device and an empty game whose plug-in directory
// lies in a temporary tree. The kernel is a process-wide singleton and several settings are
// static, so TearDown has to put back what a test changed or the next test would inherit it.
class GameNativePluginsTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        ASSERT_TRUE(k.pGFXDevice->Init(0, 0, 320, 240, false, true, 0, false, nullptr, false, false, true));
        g = k.pGameFactory->CreateEmptyGame();
        ASSERT_NE(g, nullptr);
        g->SetNativePluginsDirectory(String((t.Root() + "/Plugins/").c_str()));
        // The set of verified files is static and outlives a game, so a library accepted in an
        // earlier test must not count as covered here. TearDown empties it too.
        PakFile::ForgetVerifiedPluginFiles();
        aMessages.clear();
        aWarnings.clear();
        Log::SetMessageCallback(OnMessage);
        Log::SetWarningCallback(OnWarning);
    }
    // The order matters. The log callbacks go first, the game is released while the kernel still
    // runs, and the library handles are dropped last, because releasing the game can still call
    // into plug-in code. GoogleTest runs this even when an assertion ended SetUp early, hence the
    // test of g.
    void TearDown( ) override
    {
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        if (g) g->Release();
        k.Shutdown();
        k.eClientType = Kernel::kClientTypeStandalone;
        PakFile::bAllowUnsignedPlugins = false;
        PakFile::ForgetVerifiedPluginFiles();
        CodeSigning::SetTrustListFolder(nullptr);
        aControls.clear();                                  // the library goes once nothing holds it
    }

    // A plug-in folder with that manifest and a copy of the test library (or other bytes)
    std::string AddPlugin( const std::string &sName, const std::string &sManifest, const std::string *pLibrary = nullptr )
    {
        // Every plug-in name has its own file, and the loader treats different files as different
        // libraries, so two plug-ins do not share the configuration or the record kept in the
        // library's globals.
        t.AddFile("Plugins/" + sName + "/Manifest.xml", sManifest);
        return t.AddFile("Plugins/" + sName + "/Contents/Linux/libtest.so", pLibrary ? *pLibrary : sLibrary);
    }
    // The controls of the library copy of that plug-in, configured before it is registered
    PluginControls &Controls( const std::string &sName, uint32_t iVersion = 0x01090200, bool bNoPlugin = false )
    {
        // The object lives on the heap, so the returned reference survives later growth of the
        // vector and ends when aControls is cleared. The loader hands the game the copy opened
        // here, which is why settings made now are in force when the game asks for the plug-in.
        // Clearing the record last makes it start with what the game does.
        aControls.emplace_back(new PluginControls);
        EXPECT_TRUE(aControls.back()->Open(t.Path("Plugins/" + sName + "/Contents/Linux/libtest.so"))) << dlerror();
        aControls.back()->pfnConfigure(iVersion, bNoPlugin, true);
        aControls.back()->pfnClear();
        return *aControls.back();
    }

    Kernel     &k = *Kernel::GetInstance();
    Game       *g = nullptr;
    TempTree    t;
    const std::string sLibrary = ReadFile(VELMO_TEST_PLUGIN);
    // Declared last and so destroyed first: the libraries are closed before the temporary tree
    // that holds their files goes.
    std::vector<std::unique_ptr<PluginControls>> aControls;
};

} // namespace

// Runs one table of manifests under both client types. Each row states whether the plug-in must
// register and which log line must explain it, so a row refused for the wrong reason fails as
// well.
TEST_F(GameNativePluginsTest, ManifestsAndCertificatesUnderEveryClientType)
{
    // A test chain: the root in the trust list, the plug-in's certificate issued by it.
    TempTree oPki;
    TestPki::Key oRootKey = TestPki::NewKey(), oLeafKey = TestPki::NewKey();
    TestPki::Certificate oRoot = TestPki::Issue("Plugin Test Root", oRootKey.get(), nullptr, oRootKey.get(), -86400, 86400 * 30, true);
    const std::string sLeafPem = TestPki::ToPem(TestPki::Issue("Plugin Signer", oLeafKey.get(), oRoot.get(), oRootKey.get(), -86400, 86400 * 30, false).get());
    // Uses the same key as the valid certificate but is signed by itself. It is well formed and
    // yet has no path to the root in the trust list, which separates "Invalid" from "Empty" and
    // "Missing" certificates in the table.
    const std::string sSelfPem = TestPki::ToPem(TestPki::Issue("Self", oLeafKey.get(), nullptr, oLeafKey.get(), -86400, 86400 * 30, false).get());
    oPki.AddFile("trust01.pem", TestPki::ToPem(oRoot.get()));
    CodeSigning::SetTrustListFolder(oPki.Root().c_str());
    // The Base64 body, each line indented with blanks (removed by the reader; line breaks stay)
    auto fBody = []( const std::string &sPem ) {
        // Drops the BEGIN line and everything from the END line on. A body of the lines AAAA and
        // BBBB becomes "<certificate>  AAAA", a line break, then four blanks and
        // "BBBB</certificate>", so the reader meets blanks both at the start and in the middle.
        std::string sBody = sPem.substr(sPem.find('\n') + 1);
        sBody = sBody.substr(0, sBody.find("-----END"));
        std::string s;
        std::istringstream i(sBody);
        for (std::string sLine; std::getline(i, sLine); ) s += (s.empty() ? "  " : "\n    ") + sLine;
        return "<certificate>" + s + "</certificate>\n";
    };
    const std::string sValid = fBody(sLeafPem), sSelf = fBody(sSelfPem);

    struct Case
    {
        const char *pName;
        std::string sManifest;
        bool        bDevelopment;                           // unsigned plug-ins allowed
        // The expected answer of the registration, of the lookup after it, and of the question
        // whether the library's entry point was called.
        bool        bRegistered;
        const char *pLog;                                   // a warning (or message) that must appear
    };
    // The rows about broken or unsuitable manifests allow unsigned plug-ins, so the trust rule
    // cannot be what refuses them. The rows from "no certificate" on vary that setting: a
    // certificate problem refuses the plug-in when it is off and is merely logged when it is on. A
    // valid certificate alone is not enough either, because the library's own content must be
    // covered by a verified signature.
    const Case aCases[] = {
        { "not XML", "<manifest><plugin", true, false, "Could not open or parse native plugin manifest file : " },
        { "no name", Manifest("", kLinux, ""), true, false, "Malformed native plugin manifest file : " },
        { "no files", Manifest(" name=\"T\"", "", ""), true, false, "Malformed native plugin manifest file : " },
        { "Windows only", Manifest(" name=\"T\"", "<files><platform type=\"Windows\"><arch type=\"x86_64\">t.dll</arch></platform></files>", ""),
          true, false, "No native library file found for this platform in native plugin manifest file : " },
        { "Linux with a tool set", Manifest(" name=\"T\"", "<files><platform type=\"Linux\" toolset=\"clang\"><arch type=\"x86_64\">libtest.so</arch></platform></files>", ""),
          true, false, "No native library file found for this platform in native plugin manifest file : " },
        { "32-bit only", Manifest(" name=\"T\"", "<files><platform type=\"Linux\"><arch type=\"x86_32\">libtest.so</arch></platform></files>", ""),
          true, false, "No native library file found for this architecture in native plugin manifest file : " },
        { "empty library name", Manifest(" name=\"T\"", "<files><platform type=\"Linux\"><arch type=\"x86_64\"></arch></platform></files>", ""),
          true, false, "Empty library file name for this platform/architecture in native plugin manifest file : " },
        { "library outside its folder", Manifest(" name=\"T\"", "<files><platform type=\"Linux\"><arch type=\"x86_64\">../../../libtest.so</arch></platform></files>", ""),
          true, false, "Could not open native plugin file : " },
        { "second arch used, tool set skipped", Manifest(" name=\"T\"",
          "<files><platform type=\"Linux\" toolset=\"x\"><arch type=\"x86_64\">none.so</arch></platform>"
          "<platform type=\"Linux\"><arch type=\"x86_32\">none.so</arch><arch type=\"x86_64\">libtest.so</arch></platform></files>", ""),
          true, true, "No certificate found in native plugin manifest file : " },
        { "no certificate", Manifest(" name=\"T\"", kLinux, ""), false, false, "No certificate found in native plugin manifest file : " },
        { "empty certificate", Manifest(" name=\"T\"", kLinux, "<certificate>  </certificate>"), false, false, "Empty certificate found in native plugin manifest file : " },
        { "invalid certificate", Manifest(" name=\"T\"", kLinux, "<certificate>bm90IGEgY2VydGlmaWNhdGU=</certificate>"), false, false, "Invalid certificate found in native plugin manifest file : " },
        { "self-signed certificate", Manifest(" name=\"T\"", kLinux, sSelf), false, false, "Invalid certificate found in native plugin manifest file : " },
        { "invalid certificate, development", Manifest(" name=\"T\"", kLinux, sSelf), true, true, "Invalid certificate found in native plugin manifest file : " },
        { "valid certificate, library not covered by a signature", Manifest(" name=\"T\"", kLinux, sValid), false, false,
          "Refusing native plugin file not covered by a verified signature : " },
        { "valid certificate, development", Manifest(" name=\"T\"", kLinux, sValid), true, true, "Valid certificate found in native plugin manifest file : " },
    };
    for (Kernel::ClientType eClient : { Kernel::kClientTypeStandalone, Kernel::kClientTypeEmbedded })
    {
        k.eClientType = eClient;
        // Restarts for each client type, and the client type is part of the name, so row 3 of the
        // two passes gets two different folders. Fresh names keep an earlier registration or
        // record out of the result, since the same game serves the whole table.
        int n = 0;
        for (const Case &c : aCases)
        {
            SCOPED_TRACE(std::string(c.pName) + ", client type " + std::to_string(eClient));
            const std::string sName = "P" + std::to_string(eClient) + "_" + std::to_string(n++);
            AddPlugin(sName, c.sManifest);
            // The test loads the library itself even for rows that must be refused. That gives it
            // a record to read, and an empty one shows that the game did not call the entry point.
            PluginControls &o = Controls(sName);
            PakFile::bAllowUnsignedPlugins = c.bDevelopment;
            aMessages.clear();
            aWarnings.clear();
            EXPECT_EQ(g->RegisterNativePlugin(String(sName.c_str())), c.bRegistered);
            EXPECT_EQ(g->IsNativePluginRegistered(String(sName.c_str())), c.bRegistered);
            // Both lists are searched because a valid certificate is reported as a message, while
            // the refusals are warnings.
            EXPECT_TRUE(Logged(aWarnings, c.pLog) || Logged(aMessages, c.pLog));
            // Nothing is run from a library that was refused.
            EXPECT_EQ(o.Record().find("get plugin") != std::string::npos, c.bRegistered);
            if (c.bRegistered)
            {
                // T is the name attribute from the manifest. The registration and the lookup above
                // go by the folder name instead.
                EXPECT_TRUE(Logged(aMessages, "Registered native plugin : T"));
            }
        }
    }
}

// Builds a signed pack in memory, lets the reader extract it, and registers the plug-in from the
// extracted files without turning on the development setting. It then changes the library on disk
// to show that the acceptance belongs to the content and not to the path.
TEST_F(GameNativePluginsTest, ALibraryFromASignedPackRegistersAndATamperedOneDoesNot)
{
    TempTree oPki;
    TestPki::Key oRootKey = TestPki::NewKey(), oLeafKey = TestPki::NewKey();
    TestPki::Certificate oRoot = TestPki::Issue("Pack Test Root", oRootKey.get(), nullptr, oRootKey.get(), -86400, 86400 * 30, true);
    const std::string sLeaf = TestPki::ToPem(TestPki::Issue("Pack Signer", oLeafKey.get(), oRoot.get(), oRootKey.get(), -86400, 86400 * 30, false).get());
    oPki.AddFile("trust01.pem", TestPki::ToPem(oRoot.get()));
    CodeSigning::SetTrustListFolder(oPki.Root().c_str());

    // The pack: the plug-in's manifest (with the plug-in certificate) and its library, signed.
    std::string sBody = sLeaf.substr(sLeaf.find('\n') + 1);
    sBody = sBody.substr(0, sBody.find("-----END"));
    const std::string sPluginXml = "<plugin name=\"Signed\">\n" + kLinux + "<certificate>" + sBody + "</certificate>\n</plugin>\n";
    const std::string sHead = PakWriter::ManifestHead(sPluginXml, sLeaf.c_str(), false);
    PakWriter w;
    PakWriter::Group oGroup;
    oGroup.aKeys = { PakWriter::Key("Plugins/Demo/Contents/Linux/libtest.so") };
    // The signed text is the digest of the manifest head followed by the library's SHA-1 in
    // hexadecimal, so one signature binds the two together. The head carries the signer's
    // certificate, whose key is oLeafKey; signing with another key would not verify.
    const std::string sSigned = PakWriter::ManifestDigest(sHead) + PakWriter::Sha1Hex(sLibrary);
    oGroup.sSignature = TestPki::SignSha1(oLeafKey.get(), sSigned.data(), sSigned.size());
    // Has to be built from the same sHead that was hashed above, as any other head would give a
    // different digest and break the signature.
    w.Add("Plugins/Demo/Manifest.xml", PakWriter::Manifest(sHead, { oGroup }, false, false, PakFile::iSignatureMask));
    w.Add("Plugins/Demo/Contents/Linux/libtest.so", sLibrary, PakWriter::kRaw);
    const std::vector<uint8_t> aPack = w.Build(PakWriter::Options());
    Buffer oPack;
    oPack.AddData(uint32_t(aPack.size()), aPack.data());
    TempTree oGames;
    String sFolder((oGames.Root() + "/").c_str());
    PakFile oReader;
    // Loading extracts the plug-in into sFolder and verifies the signature on the way. The
    // registrations below depend on that step, because SetUp emptied the set of verified files.
    ASSERT_TRUE(oReader.LoadPakFile(oPack, false, nullptr, String("gam"), 0, &sFolder));
    ASSERT_TRUE(oGames.Exists("Plugins/Demo/Contents/Linux/libtest.so"));

    for (Kernel::ClientType eClient : { Kernel::kClientTypeStandalone, Kernel::kClientTypeEmbedded })
    {
        k.eClientType = eClient;
        // A new game per client type, so that the second pass registers from the beginning. It is
        // released before the next one is made; the fixture's g stays unused until the last step.
        Game *h = k.pGameFactory->CreateEmptyGame();
        h->SetNativePluginsDirectory(sFolder);
        EXPECT_TRUE(h->RegisterNativePlugin(String("Demo")));
        EXPECT_TRUE(Logged(aMessages, "Valid certificate found in native plugin manifest file : "));
        EXPECT_TRUE(Logged(aMessages, "Registered native plugin : Signed"));
        h->Release();
    }

    // The file changed on disk after extraction: refused, and nothing of it runs.
    {
        std::ofstream f(oGames.Path("Plugins/Demo/Contents/Linux/libtest.so"), std::ios::binary | std::ios::app);
        f << "!";
    }
    aWarnings.clear();
    // Until here g pointed at the fixture's own tree; now it looks at the extracted files.
    g->SetNativePluginsDirectory(sFolder);
    EXPECT_FALSE(g->RegisterNativePlugin(String("Demo")));
    EXPECT_TRUE(Logged(aWarnings, "Refusing native plugin file not covered by a verified signature : "));
    EXPECT_EQ(g->GetRegisteredNativePluginCount(), 0u);
}

// Plug-in names act as folder names, so their form is checked before a path is built from them.
// Unsigned plug-ins are allowed here to rule out the trust rule as the cause of a refusal.
TEST_F(GameNativePluginsTest, HostileReferencesAreRefusedBeforeAnythingIsOpened)
{
    PakFile::bAllowUnsignedPlugins = true;
    AddPlugin("Good", Manifest(" name=\"Good\"", kLinux, ""));
    // A complete, loadable plug-in outside the plug-in directory. From Plugins/, the name
    // "../elsewhere/x" leads to exactly this folder, so without the check on the name it would
    // register.
    t.AddFile("elsewhere/x/Manifest.xml", Manifest(" name=\"Evil\"", kLinux, ""));
    t.AddFile("elsewhere/x/Contents/Linux/libtest.so", sLibrary);
    // Existence does not help a name: "Good/../Good" ends at a folder that is there and is refused
    // all the same. The list also holds the empty name, the dot names, a blank, a backslash and an
    // absolute path.
    for (const char *p : { "../elsewhere/x", "../../elsewhere/x", "Good/../Good", "a/b", "", ".", "..", "a b", "x\\y", "/abs" })
    {
        SCOPED_TRACE(p);
        aWarnings.clear();
        EXPECT_FALSE(g->RegisterNativePlugin(String(p)));
        EXPECT_TRUE(Logged(aWarnings, "Could not register native plugin : "));
        EXPECT_EQ(g->GetRegisteredNativePluginCount(), 0u);
    }
    // The control: the plain name registers under the same settings, so the refusals above are due
    // to the names and not to the set-up.
    EXPECT_TRUE(g->RegisterNativePlugin(String("Good")));
}

// A plug-in reports the interface version it was built with, and the game must not call what that
// version lacks. The library records every call in order, so comparing the whole record shows
// missing, extra and misplaced calls alike.
TEST_F(GameNativePluginsTest, InterfaceVersionsGateSettersEventsAndAudio)
{
    PakFile::bAllowUnsignedPlugins = true;
    // Each row lists what its version receives. 0x01090005 gets no setter, 0x01090006 adds the
    // Java one, 0x01090009 adds two more and the events, 0x01090100 the fourth setter and
    // 0x01090200 audio. 0x01090300 is newer than the engine: it is warned about but still
    // registered with everything.
    struct Case { uint32_t iVersion; const char *pSetters; bool bEvents, bAudio, bNewer; } aCases[] = {
        { 0x01090005, "", false, false, false },
        { 0x01090006, "java vm null\n", false, false, false },
        { 0x01090009, "java vm null\nd3d device null\nxaudio2 null\n", true, false, false },
        { 0x01090100, "java vm null\nd3d device null\nxaudio2 null\nnacl null\n", true, false, false },
        { 0x01090200, "java vm null\nd3d device null\nxaudio2 null\nnacl null\n", true, true, false },
        { 0x01090300, "java vm null\nd3d device null\nxaudio2 null\nnacl null\n", true, true, true },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.iVersion);
        AddPlugin("V", Manifest(" name=\"Versioned\"", kLinux, ""));
        // Configured before Run, because the game reads the version while registering. The
        // reference o is valid until aControls is cleared at the end of the pass.
        PluginControls &o = Controls("V", c.iVersion);
        aWarnings.clear();
        // Adding a reference just names the plug-in; Run does the registering, as the checks after
        // it show.
        g->AddNativePluginReference(String("V"));
        ASSERT_TRUE(g->Run());
        ASSERT_TRUE(g->IsNativePluginRegistered(String("V")));
        const std::string sContents = t.Root() + "/Plugins/V/Contents";
        // The order is part of the check: the entry point, the contents folder, the setters, the
        // audio start and finally the event. For 0x01090006 the text ends after the Java line.
        std::string sExpected = "get plugin\ncontents " + sContents + "\n" + c.pSetters;
        if (c.bAudio) sExpected += "audio initialize\n";
        if (c.bEvents) sExpected += "event 7cbb0aef\n";
        EXPECT_EQ(o.Record(), sExpected);
        EXPECT_EQ(Logged(aWarnings, "Native plugin file has been compiled with a more recent SDK version : "), c.bNewer);
        // The plug-in's audio back-end is added to the sound device and made current in the same
        // step, so both answers follow the audio gate.
        EXPECT_EQ(k.pSNDDevice->GetAudioBackendCount(), c.bAudio ? 1u : 0u);
        EXPECT_EQ(k.pSNDDevice->GetCurrentPluginBackend() != nullptr, c.bAudio);
        if (c.bAudio)
        {
            EXPECT_STREQ(k.pSNDDevice->GetAudioBackendNameAt(0), "plugaudio");
        }

        // A second registration opens nothing again; only the eight engine events go out.
        o.pfnClear();
        EXPECT_TRUE(g->RegisterNativePlugin(String("V")));
        g->SendNativePluginsEvent(VLMX::kEngineEventFrameStart);
        // Not an engine event, so it must not reach the plug-in: three sends leave two lines in
        // the record.
        g->SendNativePluginsEvent(12345);
        g->SendNativePluginsEvent(VLMX::kEngineEventRenderEnd);
        EXPECT_EQ(o.Record(), c.bEvents ? "event 9791c035\nevent 5eccbef5\n" : "");

        // Stopping sends the stop event, and the reset after it unregisters everything.
        o.pfnClear();
        aMessages.clear();
        g->Stop();
        // The event comes before the audio shutdown, so the plug-in learns of the stop while its
        // back-end is still running.
        std::string sStop = c.bEvents ? "event 1802643e\n" : "";
        if (c.bAudio) sStop += "audio shutdown\n";
        EXPECT_EQ(o.Record(), sStop);
        EXPECT_FALSE(g->IsNativePluginRegistered(String("V")));
        EXPECT_TRUE(Logged(aMessages, "Unregistered native plugin file : Versioned"));
        EXPECT_EQ(k.pSNDDevice->GetAudioBackendCount(), 0u);
        g->RemoveNativePluginReference(String("V"));
        aControls.clear();                                  // unloaded: the next case starts afresh
    }
}

// Covers three failures at different depths, a file that is no library, a folder that is missing
// and a library that answers no plug-in, and then the switch that keeps plug-ins registered while
// no game runs.
TEST_F(GameNativePluginsTest, FailuresLeaveNoEntryAndForcedLoadingKeepsPlugins)
{
    PakFile::bAllowUnsignedPlugins = true;
    // The manifest is fine and unsigned plug-ins are allowed, so the attempt gets as far as
    // opening the library and fails there.
    const std::string sGarbage = "not a shared library";
    AddPlugin("Garbage", Manifest(" name=\"G\"", kLinux, ""), &sGarbage);
    EXPECT_FALSE(g->RegisterNativePlugin(String("Garbage")));
    EXPECT_TRUE(Logged(aWarnings, "Could not open native plugin file : "));
    EXPECT_FALSE(g->RegisterNativePlugin(String("Missing")));
    EXPECT_TRUE(Logged(aWarnings, "Could not open or parse native plugin manifest file : "));

    AddPlugin("Empty", Manifest(" name=\"E\"", kLinux, ""));
    Controls("Empty", 0x01090200, true);                    // the entry point answers no plug-in
    aWarnings.clear();
    EXPECT_FALSE(g->RegisterNativePlugin(String("Empty")));
    EXPECT_TRUE(Logged(aWarnings, "Could not register native plugin : "));
    // Counted after the three failures together, so an entry left behind by one of them would show
    // here.
    EXPECT_EQ(g->GetRegisteredNativePluginCount(), 0u);

    // Forced loading: registered now, kept over a reset, dropped when it ends on a stopped game.
    AddPlugin("Kept", Manifest(" name=\"Kept\"", kLinux, ""));
    PluginControls &o = Controls("Kept");
    g->AddNativePluginReference(String("Kept"));
    // A repeated reference is absorbed, so the count stays at 1.
    g->AddNativePluginReference(String("Kept"));
    EXPECT_EQ(g->GetNativePluginReferenceCount(), 1u);
    // Registers at once, without waiting for Run. The return value is true here and false when the
    // switch is turned off below, so that false goes with a switch-off that did work.
    EXPECT_TRUE(g->ForceAllNativePluginsToBeLoaded(true));
    EXPECT_TRUE(g->IsNativePluginRegistered(String("Kept")));
    ASSERT_TRUE(g->Run());
    g->Stop();
    // The version test shows Stop unregistering a plug-in; with forced loading on, the same call
    // has to leave it in place.
    EXPECT_TRUE(g->IsNativePluginRegistered(String("Kept")));
    // The first and the last occurrence are at the same position, so neither Run nor Stop asked
    // the library for its plug-in again.
    EXPECT_EQ(o.Record().find("get plugin"), o.Record().rfind("get plugin"));   // opened once
    EXPECT_FALSE(g->ForceAllNativePluginsToBeLoaded(false));
    EXPECT_FALSE(g->IsNativePluginRegistered(String("Kept")));
}

// A plug-in with an engine API object of its own gets the engine's callbacks in it, calls them by
// name through the kit's header, and reads the exported constant records with the engine's layout.
// One built against an older list (ten identifiers fewer) gets the rest.
TEST_F(GameNativePluginsTest, APluginsOwnEngineAPIObjectIsFilled)
{
    PakFile::bAllowUnsignedPlugins = true;
    // These ten identifiers have to be the ones the older library was built without, and their
    // number is the 10 subtracted from kSlotCount below. A change to that library's list needs a
    // change in both places.
    const uint32_t aDropped[] = {
        VLMX::AIEngineAPI::kID_animation_setCurrentClip, VLMX::AIEngineAPI::kID_application_getName,
        VLMX::AIEngineAPI::kID_camera_setFieldOfView, VLMX::AIEngineAPI::kID_dynamics_addForce,
        VLMX::AIEngineAPI::kID_hud_setLabelText, VLMX::AIEngineAPI::kID_object_getParent,
        VLMX::AIEngineAPI::kID_scene_getName, VLMX::AIEngineAPI::kID_shape_getMesh,
        VLMX::AIEngineAPI::kID_system_getOSType, VLMX::AIEngineAPI::kID_xml_copy,
    };
    const Corvane::EngineCore::AINativeAPI *pEngine = k.GetAINativeAPI();
    ASSERT_NE(pEngine, nullptr);
    // Counts the slots the engine really fills, as some may be null. The dropped ones are counted
    // the same way: if one of the ten were null in the engine, the older plug-in would expect
    // iEngine - 9 filled slots and not iEngine - 10.
    uint32_t iEngine = 0, iEngineDropped = 0;
    for (VLMX::NativeCallback p : pEngine->aSlots) iEngine += p != nullptr;
    for (uint32_t i : aDropped) iEngineDropped += pEngine->aSlots[VLMX::AIEngineAPI::FindSlot(i)] != nullptr;

    // E is built with the current list and O with the shorter one. The name serves as both folder
    // and manifest name.
    struct Variant { const char *pName; std::string sLibrary; uint32_t iSlots; uint32_t iFilled; } aVariants[] = {
        { "E", sLibrary,                    VLMX::AIEngineAPI::kSlotCount,      iEngine },
        { "O", ReadFile(VELMO_TEST_PLUGIN_OLDER), VLMX::AIEngineAPI::kSlotCount - 10, iEngine - iEngineDropped },
    };
    for (const Variant &v : aVariants)
    {
        SCOPED_TRACE(v.pName);
        AddPlugin(v.pName, Manifest(std::string(" name=\"") + v.pName + "\"", kLinux, ""), &v.sLibrary);
        PluginControls &o = Controls(v.pName);
        auto pfnOffer  = reinterpret_cast<void (*)( bool )>(dlsym(o.pHandle, "TestPlugin_OfferEngineAPI"));
        auto pfnFilled = reinterpret_cast<uint32_t (*)( )>(dlsym(o.pHandle, "TestPlugin_FilledSlotCount"));
        auto pfnCall   = reinterpret_cast<int (*)( )>(dlsym(o.pHandle, "TestPlugin_CallXmlGetRootElement"));
        auto pfnPort   = reinterpret_cast<float (*)( )>(dlsym(o.pHandle, "TestPlugin_ReadDefaultServerPort"));
        auto pfnLayout = reinterpret_cast<void (*)( size_t *, size_t *, size_t * )>(dlsym(o.pHandle, "TestPlugin_Layout"));
        auto pfnSlots  = reinterpret_cast<uint32_t (*)( )>(dlsym(o.pHandle, "TestPlugin_SlotCount"));
        auto pfnSlotOf = reinterpret_cast<uint32_t (*)( uint32_t )>(dlsym(o.pHandle, "TestPlugin_SlotOf"));
        ASSERT_TRUE(pfnOffer && pfnFilled && pfnCall && pfnPort && pfnLayout && pfnSlots && pfnSlotOf);
        EXPECT_EQ(pfnSlots(), v.iSlots);
        // kID_xml_copy is one of the ten dropped identifiers, so the plug-in's own lookup must
        // fail in O and succeed in E. Both sides are booleans, which lets one line cover the two
        // variants.
        EXPECT_EQ(pfnSlotOf(VLMX::AIEngineAPI::kID_xml_copy) == VLMX::AIEngineAPI::kNoSlotFound, v.iSlots != VLMX::AIEngineAPI::kSlotCount);
        // The object has to be on offer before the registration, since that is when the engine
        // fills it.
        pfnOffer(true);
        aMessages.clear();
        ASSERT_TRUE(g->RegisterNativePlugin(String(v.pName)));
        EXPECT_EQ(pfnFilled(), v.iFilled) << "the slots both lists know";
        EXPECT_TRUE(Logged(aMessages, "Registered "));
        // The expectation follows the engine: with no callback in that slot the call through the
        // plug-in's object must report 0.
        const int iExpected = pEngine->aSlots[VLMX::AIEngineAPI::kSlot_xml_getRootElement] ? 1 : 0;
        EXPECT_EQ(pfnCall(), iExpected) << "a named call through the plug-in's object";
        EXPECT_EQ(pfnPort(), 5354.0f) << "an exported record read from the plug-in";
        // The plug-in reports sizes and an offset as it was compiled, and they are compared with
        // this program's. A difference in packing or member order would make it read the exported
        // records at the wrong places.
        size_t iValue = 0, iOffset = 0, iHud = 0;
        pfnLayout(&iValue, &iOffset, &iHud);
        EXPECT_EQ(iValue, sizeof(VLMX::AIVariable));
        EXPECT_EQ(iOffset, offsetof(VLMX::AIEngineAPI::ObjectPackage, kTypeCollider));
        EXPECT_EQ(iHud, sizeof(VLMX::AIEngineAPI::HudPackage));
        pfnOffer(false);
    }
}

namespace {

// A plug-in linked into the program
struct LinkedPlugin : public VLMX::Plugin
{
    // Collects the calls in order, like the record of the loadable library, but writes events in
    // decimal where that one uses hexadecimal.
    std::string         sRecord;
    uint32_t            GetSDKVersion       ( ) override                { return 0x01090200; }
    void                SetContentsDirectory( const char *p ) override  { sRecord += std::string("contents ") + p + "\n"; }
    // Null means there is no engine API object to fill, so registration has to work without one.
    VLMX::AIEngineAPI  *GetEngineAPI        ( ) override                { return nullptr; }
    // With no packages on offer the sound device gains no back-end, although the version above is
    // one that gets audio in the version test.
    uint32_t            GetAPIPackageCount  ( ) override                { return 0; }
    VLMX::APIPackage   *GetAPIPackageAt     ( uint32_t ) override       { return nullptr; }
    void                OnEngineEvent       ( uint32_t e, uint32_t, const VLMX::AIVariable * ) override { sRecord += "event " + std::to_string(e) + "\n"; }
};

} // namespace

// Last: the program's registry cannot be emptied again.
TEST_F(GameNativePluginsTest, PluginsLinkedIntoTheProgramRegisterWithEveryGame)
{
    // Static because the registry keeps the pointer for the rest of the process, long after this
    // test body has ended.
    static LinkedPlugin oPlugin;
    ASSERT_TRUE(VLMX::RegisterStaticallyLinkedNativePlugin(&oPlugin, "Linked"));
    // No reference was added for this plug-in: Run takes it from the program's registry.
    ASSERT_TRUE(g->Run());
    EXPECT_TRUE(Logged(aMessages, "Found 1 statically linked native plugin"));
    EXPECT_TRUE(Logged(aMessages, "Registered statically linked native plugin 0 (Linked)"));
    EXPECT_TRUE(g->IsNativePluginRegistered(String("Linked")));
    EXPECT_EQ(g->GetRegisteredNativePlugin(String("Linked")), &oPlugin);
    // The contents path is formed from the plug-in directory and the registered name, even though
    // no such folder was created. The run event follows it.
    EXPECT_EQ(oPlugin.sRecord, "contents " + t.Root() + "/Plugins/Linked/Contents\nevent " + std::to_string(VLMX::kEngineEventGameRun) + "\n");
    EXPECT_EQ(k.pSNDDevice->GetAudioBackendCount(), 0u);
    g->Stop();
    // Stop ends the registration with this game; the program's registry still holds the plug-in.
    EXPECT_FALSE(g->IsNativePluginRegistered(String("Linked")));
}
