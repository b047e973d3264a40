/*
 * Checks that scene files and scenes in memory agree, for format versions from 1 to 42 and for cut
 * or altered files. The usual path is that SceneFileWriter turns a Values record into bytes, Put
 * stores them in the sandbox's tree, a scene loads them, and its getters and messages are compared
 * with the record. The fixture starts the kernel, then the sandbox, and takes them down in reverse
 * after the scenes are released. Log lines and warnings pile up in shared lists during a test, so
 * a test clears a list when an earlier step could satisfy a later check. Once a scene is loaded,
 * Load only warns, so changed files are read through Reload.
 */
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectReflectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "support/ByteWriter.h"
#include "support/MeshFixtures.h"
#include "support/ResourceSandbox.h"
#include "support/SceneFileWriter.h"
#include "support/TerrainChunkFixture.h"
#include "support/TextureBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::ResourceSandbox;
using VelmoTest::SceneFileWriter;

namespace Corvane { namespace EngineCore {
// Lets a test call the object list reader directly on an open file, with no scene header in front,
// and read how many slots the object table has reserved, which the object count does not show.
struct SceneTestAccess
{
    static bool LoadObjects( Scene &s, File &f, uint8_t v )         { return s.LoadObjects(f, v); }
    static uint32_t ObjectCapacity( const Scene &s )                { return s.aObjects.GetCapacity(); }
};
}} // namespace Corvane::EngineCore

namespace {

// Filled by OnMessage while the log callback is installed and emptied in SetUp. Within one test
// the lines of several loads and saves stay together.
std::vector<std::string> aLines;
void OnMessage( int, const char *p ) { aLines.push_back(p); }

// A global because the host callback is a plain function and OnLoaded ignores its user pointer.
// The test that uses it clears it first.
std::string LoadedName;
void OnLoaded( const String &s, void * ) { LoadedName = s.GetSafeBuffer(); }

// True when some entry contains s anywhere, so callers can leave out changing parts of a message
// such as times and memory sizes.
bool Has( const std::vector<std::string> &a, const std::string &s )
{
    for (const std::string &x : a) if (x.find(s) != std::string::npos) return true;
    return false;
}

class SceneFileTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    SceneFactory *f = nullptr;
    std::unique_ptr<ResourceSandbox> pBox;
    std::vector<Scene *> aScenes;

    // The kernel comes up first because the scene factory is taken from it. The message list is
    // emptied just before the callback is installed, so a test starts with no lines of an earlier
    // one. If Init fails, gtest skips the test body but still runs TearDown.
    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        f = k.GetSceneFactory();
        pBox = std::make_unique<ResourceSandbox>(Kernel::kModeClient);
        aLines.clear();
        Log::SetMessageCallback(OnMessage);
    }
    // The order matters: scenes give back their objects first, then the sandbox goes, and only
    // then must the object pool be empty. A test that leaks an object reference fails here rather
    // than in its own body. The count has to be read before Shutdown, while the factory is still
    // there.
    void TearDown( ) override
    {
        for (Scene *p : aScenes) p->Release();
        Log::SetMessageCallback(nullptr);
        pBox.reset();
        EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 0u);
        k.Shutdown();
    }
    // The fixture owns the reference and releases it in TearDown. A test that releases such a
    // scene itself must take it out of aScenes first.
    Scene *NewScene( const char *pName )
    {
        Scene *p = f->CreatePersistantScene(String(pName));
        aScenes.push_back(p);
        return p;
    }
    void Put( const std::string &sPath, const ByteWriter &w )       { pBox->Tree().AddFile(sPath, w.String()); }
    // Returns the sandbox's static list by reference, so clearing it here clears what later
    // warnings are appended to.
    std::vector<std::string> &Warnings( )                           { return ResourceSandbox::aWarnings; }
};

// One field of the block table: present from a version (and up to one), with the value the
// writer stores and the scene's getter
struct FieldCase
{
    const char *pName;
    // Inclusive: a file of exactly this version already holds the field.
    uint8_t     iFrom;
    // Brings all kinds of value to float so that one table can hold them: flags become 1 or 0, and
    // packed colours are cast. A float has 24 bits of precision, so large colour values are
    // rounded, in the same way on both sides of the comparison.
    std::function<float( const Scene & )> get;
    float       fFile;
};

// The expected values come from a default Values record, the same one the version test writes to
// its file, so changing a default in the writer needs no change here. The flags are the exception,
// with their expected 0 or 1 written out. The getters capture nothing and the values are copied,
// so the table outlives v.
std::vector<FieldCase> FieldTable( )
{
    const SceneFileWriter::Values v;
    return {
        { "clip visibility",    10, []( const Scene &s ) { return s.GetClipVisibilityScreenSize(); }, v.aVisibility[0] },
        { "fade visibility",    10, []( const Scene &s ) { return s.GetFadeVisibilityScreenSize(); }, v.aVisibility[1] },
        { "clip shadow",        14, []( const Scene &s ) { return s.GetClipShadowScreenSize(); }, v.aVisibility[2] },
        { "fade shadow",        14, []( const Scene &s ) { return s.GetFadeShadowScreenSize(); }, v.aVisibility[3] },
        { "clip per pixel",     26, []( const Scene &s ) { return s.GetClipPerPixelLightingScreenSize(); }, v.aVisibility[4] },
        { "clip specular",      26, []( const Scene &s ) { return s.GetClipSpecularLightingScreenSize(); }, v.aVisibility[5] },
        { "fade specular",      26, []( const Scene &s ) { return s.GetFadeSpecularLightingScreenSize(); }, v.aVisibility[6] },
        { "clip normal map",    26, []( const Scene &s ) { return s.GetClipNormalMappingScreenSize(); }, v.aVisibility[7] },
        { "fade normal map",    27, []( const Scene &s ) { return s.GetFadeNormalMappingScreenSize(); }, v.aVisibility[8] },
        { "shadow fade",        28, []( const Scene &s ) { return s.GetShadowFadeDistance(); }, v.aVisibility[9] },
        { "shadow clip",        28, []( const Scene &s ) { return s.GetShadowClipDistance(); }, v.aVisibility[10] },
        { "fog density",        1,  []( const Scene &s ) { return s.GetFogDensity(); }, v.fFogDensity },
        { "fog colour",         1,  []( const Scene &s ) { return float(s.GetFogColor().GetR8G8B8A8()); }, float(v.iFogColor) },
        { "distance fog",       21, []( const Scene &s ) { return s.UseDistanceFog() ? 1.0f : 0.0f; }, 0.0f },
        { "height fog",         21, []( const Scene &s ) { return s.UseHeightFog() ? 1.0f : 0.0f; }, 1.0f },
        { "modulated fog",      21, []( const Scene &s ) { return s.UseModulatedDistanceAndHeightFog() ? 1.0f : 0.0f; }, 1.0f },
        { "height fog level",   21, []( const Scene &s ) { return s.GetHeightFogLevel(); }, v.fHeightFogLevel },
        { "height fog factor",  38, []( const Scene &s ) { return s.GetHeightFogDensityFactor(); }, v.fHeightFogFactor },
        { "distance fog start", 38, []( const Scene &s ) { return s.GetDistanceFogStart(); }, v.fDistanceFogStart },
        { "levels master",      17, []( const Scene &s ) { return s.GetLevelsMaster(); }, v.aLevels[0] },
        { "levels blue",        17, []( const Scene &s ) { return s.GetLevelsBlue(); }, v.aLevels[3] },
        { "saturation red",     17, []( const Scene &s ) { return s.GetSaturationRed(); }, v.aSaturation[1] },
        { "contrast",           32, []( const Scene &s ) { return s.GetContrastMaster(); }, v.fContrast },
        { "gamma",              42, []( const Scene &s ) { return s.GetGammaMaster(); }, v.fGamma },
        { "bloom exposure",     13, []( const Scene &s ) { return s.GetBloomExposure(); }, v.aBloom[0] },
        { "bloom passes",       13, []( const Scene &s ) { return s.GetBloomBlurPasses(); }, v.aBloom[2] },
        { "bloom colouring",    15, []( const Scene &s ) { return s.GetBloomColoring(); }, v.aBloom[3] },
        { "bloom motion blur",  25, []( const Scene &s ) { return s.GetBloomMotionBlur(); }, v.aBloom[4] },
        { "monochrome green",   20, []( const Scene &s ) { return s.GetMonochromeGreen(); }, v.aMonochrome[2] },
        { "SSAO master",        41, []( const Scene &s ) { return s.GetSSAOMaster(); }, v.aSSAO[0] },
        { "SSAO samples",       41, []( const Scene &s ) { return s.GetSSAOSamples(); }, v.aSSAO[2] },
        { "SSAO clip",          41, []( const Scene &s ) { return s.GetSSAOClipDistance(); }, v.aSSAO[8] },
        { "outline master",     29, []( const Scene &s ) { return s.GetDepthOutlineMaster(); }, v.aOutline[0] },
        { "outline threshold",  29, []( const Scene &s ) { return s.GetDepthOutlineThreshold(); }, v.aOutline[4] },
        { "outline thickness",  37, []( const Scene &s ) { return s.GetDepthOutlineThickness(); }, v.aOutline[5] },
        { "outline clip",       37, []( const Scene &s ) { return s.GetDepthOutlineClipDistance(); }, v.aOutline[7] },
        { "ambient",            2,  []( const Scene &s ) { return float(s.GetAmbientColor().GetR8G8B8A8()); }, float(v.iAmbient) },
        { "background",         3,  []( const Scene &s ) { return float(s.GetBackgroundColor().GetR8G8B8A8()); }, float(v.iBackground) },
        { "background uv x",    23, []( const Scene &s ) { return s.GetBackgroundTextureUVOffset().x; }, v.vUVOffset.x },
        { "background scale y", 23, []( const Scene &s ) { return s.GetBackgroundTextureUVScale().y; }, v.vUVScale.y },
        { "sky box colour",     19, []( const Scene &s ) { return float(s.GetSkyBoxColor().GetR8G8B8A8()); }, float(v.iSkyBox) },
        { "ocean mean height",  31, []( const Scene &s ) { return s.GetOceanWavesMeanHeight(); }, v.aOcean[1] },
        { "ocean amplitude",    31, []( const Scene &s ) { return s.GetOceanWavesAmplitude(); }, v.aOcean[4] },
        { "ocean fresnel bias", 31, []( const Scene &s ) { return s.GetOceanFresnelBias(); }, v.aOcean[16] },
        { "ocean reflector",    33, []( const Scene &s ) { return s.GetOceanReflectorOffset(); }, v.fOceanReflectorOffset },
        { "ocean depth",        36, []( const Scene &s ) { return s.GetOceanDepthAttenuationFactor(); }, v.fOceanDepthAttenuation },
        { "ocean receive fog",  40, []( const Scene &s ) { return s.GetOceanReceiveFog() ? 1.0f : 0.0f; }, 1.0f },
        { "shadow ambient",     4,  []( const Scene &s ) { return float(s.GetShadowAmbientColor().GetR8G8B8A8()); }, float(v.iShadowAmbient) },
        { "attenuation mode",   34, []( const Scene &s ) { return float(s.GetShadowAttenuationMode()); }, float(v.iAttenuationMode) },
    };
}

} // namespace

// Loads the same values written at different versions. A field must have the file's value from its
// first version on and the value of a cleared scene before that. For bloom colouring, which starts
// at 15, version 14 expects the default and version 15 the written value.
TEST_F(SceneFileTest, EveryBlockIsReadFromItsFirstVersion)
{
    Scene *pDefaults = NewScene("Defaults");
    // Getters of this scene give the expected value for fields that the tested version does not
    // hold yet.
    pDefaults->Clear();
    const std::vector<FieldCase> aTable = FieldTable();
    // Contains the first version of each row of the field table, so a block read one version too
    // late shows up. A new row with another first version needs that number added here.
    for (uint8_t v : { 1, 2, 3, 4, 6, 7, 10, 13, 14, 15, 17, 19, 20, 21, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42 })
    {
        // Cast because a uint8_t would be printed as a character instead of a number.
        SCOPED_TRACE(int(v));
        Put("Scenes/Level.scn", SceneFileWriter::File(v, SceneFileWriter::Values()));
        Scene *p = NewScene("Level");
        ASSERT_TRUE(p->Load());
        for (const FieldCase &c : aTable)
        {
            SCOPED_TRACE(c.pName);
            // Exact equality, with no tolerance: the values must come through the file unchanged.
            EXPECT_EQ(c.get(*p), v >= c.iFrom ? c.fFile : c.get(*pDefaults));
        }
        // A dummy (5) and a group (7) holding a dummy (8), in the old lists or as sections
        EXPECT_EQ(p->GetObjectCount(), 3u);
        ASSERT_NE(p->GetObjectWithID(7), nullptr);
        EXPECT_EQ(p->GetObjectWithID(8)->GetParent(), p->GetObjectWithID(7));
        // Tags are expected from version 12 on. The nearest versions run are 10, where the lookup
        // must give null, and 13, where it must find the dummy with ID 5.
        EXPECT_EQ(p->GetTaggedObject(String("hero")), v >= 12 ? p->GetObjectWithID(5) : nullptr);
        // Holds whether the sectors were read from the file or cut during the load.
        EXPECT_EQ(p->GetSectorManager()->GetSectorsCount() > 0, true);
        EXPECT_TRUE(p->IsLoaded());
        EXPECT_FALSE(p->HasBeenModified());
        // NewScene put this scene last in the list. Taking it out before the release keeps
        // TearDown from releasing it a second time; if an assertion ends the test earlier, the
        // scene is still listed and TearDown frees it.
        aScenes.pop_back();
        p->Release();
    }
}

// Load followed by Save must give back the same bytes, so a field that is dropped, reordered or
// rounded on either side breaks the comparison. The expected bytes come from the separate test
// writer, not from an earlier save.
TEST_F(SceneFileTest, SavedSceneEqualsItsHandWrittenFile)
{
    const ByteWriter w = SceneFileWriter::File(42, SceneFileWriter::Values());
    Put("Scenes/Level.scn", w);
    Scene *p = NewScene("Level");
    ASSERT_TRUE(p->Load());
    EXPECT_TRUE(Has(aLines, "No edition data found"));
    EXPECT_FALSE(Has(aLines, "Sectorizing scene"));             // the file has its sectors
    // Emptied after the load, so the bytes compared below can only come from Save and not from the
    // file stored at the start.
    pBox->Tree().AddFile("Scenes/Level.scn", "");
    ASSERT_TRUE(p->Save());
    EXPECT_EQ(pBox->Tree().Read("Scenes/Level.scn"), w.String());
    EXPECT_TRUE(Has(aLines, "Saved scene 'Level' ( 3 objects )"));
}

// Follows one scene through a first load, a refused second load, a reload and a load during
// shutdown, checking the messages and return values along the way.
TEST_F(SceneFileTest, LoadLogsItsStepsAndCallsTheHost)
{
    LoadedName.clear();
    f->SetSceneLoadedCallback(OnLoaded, nullptr);
    SceneFileWriter::Values v;
    // Without sectors in the file, the load has to cut the space itself, which gives the log line
    // and the sector count checked below.
    v.bSectors = false;
    Put("Scenes/Level.scn", SceneFileWriter::File(42, v));
    Scene *p = NewScene("Level");
    ASSERT_TRUE(p->Load());
    // Removed before the later loads, so LoadedName reflects the first load alone.
    f->SetSceneLoadedCallback(nullptr, nullptr);
    EXPECT_EQ(LoadedName, "Level");
    for (const char *s : { "Sectorizing scene 'Level'", "Scene 'Level' loaded in ", "(3 objects, memory used: ",
                           "Total persistent resources loaded: 0", "Total temporary  resources loaded: 0", "Total models loaded: 0" })
        EXPECT_TRUE(Has(aLines, s)) << s;
    EXPECT_FALSE(Has(aLines, "Preloading statistics:"));
    EXPECT_GT(p->GetSectorManager()->GetSectorsCount(), 0u);

    Warnings().clear();
    // Loading a loaded scene counts as success: it only warns. Reload does read the file again,
    // and the count stays 3 rather than growing to 6, since the old contents are replaced.
    EXPECT_TRUE(p->Load());
    EXPECT_TRUE(Has(Warnings(), "Scene already loaded..."));
    EXPECT_TRUE(p->Reload());
    EXPECT_EQ(p->GetObjectCount(), 3u);

    // Has to come last in the test, because scene loading is refused from here on.
    k.SetWillShutdown();
    EXPECT_FALSE(p->Reload());
    EXPECT_TRUE(Has(Warnings(), "Cancelled scene loading because engine will shutdown"));
}

// The header bytes that matter here are the three characters of the tag at offsets 4 to 6 and the
// version at offset 7. The checks go through a missing file, a wrong tag, the other accepted tags,
// a newer version and a scene without a name.
TEST_F(SceneFileTest, HeaderChecks)
{
    Scene *p = NewScene("Level");
    EXPECT_FALSE(p->Load());                                    // no file: the warning names it and the scene
    ASSERT_EQ(Warnings().size(), 1u);
    // rfind with start position 0 can only match at the very beginning, so this is a test for a
    // prefix. The folder in the middle of the message depends on the sandbox and is left out.
    EXPECT_EQ(Warnings()[0].rfind("Cannot open scene file '", 0), 0u) << Warnings()[0];
    EXPECT_NE(Warnings()[0].find("Scenes/Level.scn' of scene 'Level'"), std::string::npos) << Warnings()[0];
    Warnings().clear();

    ByteWriter w = SceneFileWriter::File(42, SceneFileWriter::Values());
    std::string s = w.String();
    // Changes only the first tag character. The rest of the file stays valid, so the refusal must
    // come from the tag check.
    s[4] = 'Z';
    pBox->Tree().AddFile("Scenes/Level.scn", s);
    EXPECT_FALSE(p->Load());
    EXPECT_TRUE(Has(Warnings(), "with a bad magic number"));

    // These two tags are accepted besides the NcX that Save writes. Reload is needed because after
    // the first pass the scene is loaded, and Load would return true without reading the second
    // file.
    for (const char *pTag : { "NcP", "NcI" })
    {
        std::string t = w.String();
        t.replace(4, 3, pTag);
        pBox->Tree().AddFile("Scenes/Level.scn", t);
        EXPECT_TRUE(p->Reload()) << pTag;
    }
    std::string t = w.String();
    // One above the current version 42. Such a file is still loaded, with a warning, and not
    // refused.
    t[7] = 43;
    pBox->Tree().AddFile("Scenes/Level.scn", t);
    Warnings().clear();
    EXPECT_TRUE(p->Reload());
    EXPECT_TRUE(Has(Warnings(), "which has been saved in a more recent format..."));

    // Created directly through the factory and so not in aScenes; the test releases it itself at
    // the end.
    Scene *pEmpty = f->CreateTemporaryScene(nullptr);
    EXPECT_FALSE(pEmpty->Load());
    EXPECT_FALSE(pEmpty->Save());
    EXPECT_TRUE(Has(Warnings(), "Trying to load a scene file an empty file name"));
    EXPECT_TRUE(Has(Warnings(), "Trying to save a scene file an empty file name"));
    pEmpty->Release();
}

// A name with a folder is looked up in two ways: A/B loads from A/Scenes/B.scn when the file lies
// there, but is saved to Scenes/A/B.scn.
TEST_F(SceneFileTest, PathsOfPackScenesAndRefusedNames)
{
    const ByteWriter w = SceneFileWriter::File(42, SceneFileWriter::Values());
    Put("A/Scenes/B.scn", w);
    Scene *p = NewScene("A/B");
    ASSERT_TRUE(p->Load());
    ASSERT_TRUE(p->Save());
    EXPECT_EQ(pBox->Tree().Read("Scenes/A/B.scn").size(), w.Size());

    // Names that could point outside the work folder: steps to the parent, a leading slash or
    // backslash, and a colon. A/../../B goes down one folder and up two, so it ends above its
    // start although it does not begin with dots.
    for (const char *pName : { "../B", "A/../../B", "/B", "\\B", "c:B", "A:B" })
    {
        SCOPED_TRACE(pName);
        Warnings().clear();
        // The scene itself can be created with such a name; the refusal comes at Load and Save.
        Scene *q = NewScene(pName);
        EXPECT_FALSE(q->Load());
        EXPECT_FALSE(q->Save());
        EXPECT_TRUE(Has(Warnings(), "its name leaves the work folder"));
    }
}

// Four objects with IDs 5, 5, 0 and 9 must all survive with unique IDs that are not zero. The
// repeated 5 and the 0 get 10 and 11, the next numbers above the highest listed ID, 9. The objects
// have no names, so the warnings do not tell which of the two gets which number.
TEST_F(SceneFileTest, DuplicateAndZeroIDsAreRenumbered)
{
    SceneFileWriter::Values v;
    v.aObjectIDs = { 5, 5, 0, 9 };
    // Without the group and the tags, the file holds only the four objects listed above and
    // nothing refers to the changed IDs.
    v.bGroup = false;
    v.aTags.clear();
    Put("Scenes/Level.scn", SceneFileWriter::File(42, v));
    Scene *p = NewScene("Level");
    ASSERT_TRUE(p->Load());
    EXPECT_EQ(p->GetObjectCount(), 4u);
    EXPECT_NE(p->GetObjectWithID(10), nullptr);
    EXPECT_NE(p->GetObjectWithID(11), nullptr);
    EXPECT_TRUE(Has(Warnings(), "Changed ID of object '' to 0x0000000a"));
    EXPECT_TRUE(Has(Warnings(), "Changed ID of object '' to 0x0000000b"));
    // The scene must be the only holder; an extra reference left over from renumbering would keep
    // the object alive after the scene.
    for (uint32_t i = 0; i < p->GetObjectCount(); ++i) EXPECT_EQ(p->GetObjectAt(i)->GetRefCount(), 1u);

    // The old lists renumber at once
    Warnings().clear();
    // Only the start of the warning is checked for version 6, so the numbers picked on this path
    // are left open.
    Put("Scenes/Level.scn", SceneFileWriter::File(6, v));
    ASSERT_TRUE(p->Reload());
    EXPECT_EQ(p->GetObjectCount(), 4u);
    EXPECT_TRUE(Has(Warnings(), "Changed ID of object ''"));
}

// Of three objects in the scene, only the plain one may reach the file: one is marked temporary
// and one has an ID with the runtime flag.
TEST_F(SceneFileTest, TemporaryAndRuntimeObjectsAreNotSaved)
{
    Scene *p = NewScene("Level");
    ObjectFactory *o = k.GetObjectFactory();
    Object *a = p->CreateObject(Object::kTypeDummy);
    Object *b = p->CreateObject(Object::kTypeDummy);
    b->SetTemporary(true);
    // Made through the object factory because the ID has to be chosen here. The test holds its own
    // reference and gives it up once the scene has the object.
    Object *r = o->CreateObject(Object::kTypeDummy, Object::kRuntimeIDFlag | 3);
    ASSERT_TRUE(p->AddObject(r));
    r->Release();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(p->Save());
    EXPECT_TRUE(Has(aLines, "Saved scene 'Level' ( 1 objects )"));

    Scene *q = NewScene("Other");
    // Copied under a second name, so a fresh scene reads the file and the three objects of the
    // first scene cannot hide what was saved.
    pBox->Tree().AddFile("Scenes/Other.scn", pBox->Tree().Read("Scenes/Level.scn"));
    ASSERT_TRUE(q->Load());
    EXPECT_EQ(q->GetObjectCount(), 1u);
    EXPECT_NE(q->GetObjectWithID(a->GetID()), nullptr);
}

// Loading a version 6 file must leave it untouched in client mode, while the same load in
// authoring mode replaces it with a version 42 file.
TEST_F(SceneFileTest, OldFilesAreRewrittenOnlyWhereTheyAreAuthored)
{
    const ByteWriter w = SceneFileWriter::File(6, SceneFileWriter::Values());
    Put("Scenes/Level.scn", w);
    Scene *p = NewScene("Level");
    ASSERT_TRUE(p->Load());
    EXPECT_EQ(pBox->Tree().Read("Scenes/Level.scn"), w.String());    // the player writes nothing

    // Set directly on the running kernel, so only the reload below sees authoring mode. It is put
    // back at once because the last reload and TearDown belong to client mode.
    k.eMode = Kernel::kModeAuthoring;
    ASSERT_TRUE(p->Reload());
    k.eMode = Kernel::kModeClient;
    const std::string s = pBox->Tree().Read("Scenes/Level.scn");
    // Makes sure the header is there before the tag and the version byte at offset 7 are read.
    ASSERT_GT(s.size(), 8u);
    EXPECT_EQ(s.substr(4, 3), "NcX");
    EXPECT_EQ(int(uint8_t(s[7])), 42);
    // The rewritten file must load in its turn and still give the dummy, the group and the dummy
    // inside the group.
    ASSERT_TRUE(p->Reload());
    EXPECT_EQ(p->GetObjectCount(), 3u);
}

// A texture named in the file but absent from the sandbox costs a warning, not the load.
// Background, sky box and foam have separate messages, so each of the three is checked.
TEST_F(SceneFileTest, MissingTexturesAreWarnedAndLeftEmpty)
{
    SceneFileWriter::Values v;
    v.sBackground = "Sky";
    v.aSkyBox[2] = "Up";
    v.sFoam = "Foam";
    Put("Scenes/Level.scn", SceneFileWriter::File(42, v));
    Scene *p = NewScene("Level");
    ASSERT_TRUE(p->Load());
    EXPECT_TRUE(Has(Warnings(), "Could not load texture"));
    EXPECT_TRUE(Has(Warnings(), "Could not load skybox texture"));
    EXPECT_TRUE(Has(Warnings(), "Could not load ocean foam texture"));
    EXPECT_EQ(p->GetBackgroundTexture(), nullptr);
}

// The terrain block that a terrain writes
static std::string TerrainBytes( Terrain &t )
{
    File f;
    f.OpenForSave("", true);
    t.Save(f);
    // Built with an explicit length because the block is binary and can contain zero bytes. The
    // copy has to be made before Discard gives up the stream.
    std::string s(reinterpret_cast<const char *>(f.GetStream().GetData()), f.GetLength());
    f.Discard();
    return s;
}

// References in the file that do not fit are dropped without failing the load. The active camera
// names a dummy, so it stays null, and the tag for ID 77 has no object, which leaves one tag of
// two.
TEST_F(SceneFileTest, ActiveCameraTerrainAndTags)
{
    SceneFileWriter::Values v;
    v.iActiveCamera = 5;                                        // a dummy: not a camera
    v.bTerrain = true;
    v.aTags = { { "hero", 5 }, { "nobody", 77 } };
    Put("Scenes/Level.scn", SceneFileWriter::File(42, v));
    Scene *p = NewScene("Level");
    ASSERT_TRUE(p->Load());
    EXPECT_EQ(p->GetActiveCamera(), nullptr);
    EXPECT_NE(p->GetTerrain(), nullptr);
    EXPECT_EQ(p->GetTaggedObjectCount(), 1u);

    // The same scene reloads a file without a terrain block, so the terrain of the previous load
    // must be gone and not carried over.
    v.bTerrain = false;
    Put("Scenes/Level.scn", SceneFileWriter::File(42, v));
    ASSERT_TRUE(p->Reload());
    EXPECT_EQ(p->GetTerrain(), nullptr);
}

// The terrain block is read and written by the terrain: a 2 x 2 grid with a road survives a scene
// load, save and reload, and the saved block is the terrain's own bytes
TEST_F(SceneFileTest, TerrainBlockLoadsAndSavesThroughTheScene)
{
    // Declared outside the inner block so that the source terrain is destroyed before the scene
    // loads; from there on only its bytes remain.
    std::string sBlock;
    {
        Terrain t;
        // The height depends on c and r as well as on i: i = 4, c = 1, r = 1 gives 4 + 0.25 + 0.5
        // = 4.75. Chunks therefore start with different heights along a shared border, which gives
        // the first save something to unify.
        ASSERT_TRUE(AddTestGrid(t, 2, 2, 16.0f, 5, []( uint32_t i, uint8_t c, uint8_t r ) { return float(i) + 0.25f * c + 0.5f * r; }));
        uint32_t iRoad = 0, iCurve = 0;
        ASSERT_TRUE(t.AddRoadLayer(iRoad) && t.AddRoadLayerCurveAt(iRoad, iCurve));
        ASSERT_TRUE(t.AddRoadLayerCurvePointAt(iRoad, iCurve, Vector3(1, 2, 3)));
        t.SetCollider(true);
        const std::string sFirst = TerrainBytes(t);                 // borders unified and heights rounded in memory
        sBlock = TerrainBytes(t);
        EXPECT_TRUE(sFirst == sBlock);                              // the second save finds nothing to move
    }
    SceneFileWriter::Values v;
    v.bTerrain = true;
    v.sTerrainBlock = sBlock;
    Put("Scenes/Level.scn", SceneFileWriter::File(42, v));
    Scene *p = NewScene("Level");
    ASSERT_TRUE(p->Load());
    Terrain *t = p->GetTerrain();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetChunkCount(), 4u);
    EXPECT_EQ(t->GetRoadLayerCount(), 1u);
    EXPECT_TRUE(t->IsCollider());
    // More nodes than the four chunks, so the tree holds more than one node for each chunk.
    EXPECT_GT(t->GetChunkTree()->GetNodeCount(), 4u);
    float h = 0.0f;
    // Only the success of the query is checked, not the height it returns.
    ASSERT_TRUE(t->GetHeight(16.0f + 4.0f, 16.0f + 8.0f, h));
    EXPECT_EQ(TerrainBytes(*t), sBlock);

    ASSERT_TRUE(p->Save());
    ASSERT_TRUE(p->Reload());
    ASSERT_NE(p->GetTerrain(), nullptr);
    EXPECT_EQ(TerrainBytes(*p->GetTerrain()), sBlock);
    const std::string sFile = pBox->Tree().Read("Scenes/Level.scn");
    // The scene writes its own data around the terrain, so the block is searched for as one
    // unbroken run of bytes and its position is left open.
    EXPECT_NE(sFile.find(sBlock), std::string::npos);
}

// A damaged terrain fails the scene as any damaged section does: the load says so and nothing of
// the scene, the terrain included, stays
TEST_F(SceneFileTest, ADamagedTerrainFailsTheSceneAndLeavesNothing)
{
    Terrain t;
    ASSERT_TRUE(AddTestGrid(t, 2, 2, 16.0f, 5, []( uint32_t i, uint8_t c, uint8_t r ) { return float(i) + 0.25f * c + 0.5f * r; }));
    const std::string sBlock = TerrainBytes(t);
    Scene *p = NewScene("Level");
    // The cuts leave one byte, 40 bytes, half of the block, and all but its last byte, so the
    // damage is met early, midway and at the very end.
    for (size_t n : { size_t(1), size_t(40), sBlock.size() / 2, sBlock.size() - 1 })
    {
        SCOPED_TRACE(n);
        SceneFileWriter::Values v;
        v.bTerrain = true;
        v.sTerrainBlock = sBlock.substr(0, n);
        Put("Scenes/Level.scn", SceneFileWriter::File(42, v));
        Warnings().clear();
        EXPECT_FALSE(p->Reload());
        EXPECT_EQ(p->GetTerrain(), nullptr);
        EXPECT_EQ(p->GetObjectCount(), 0u);
        // Compares the whole message, unlike Has, which accepts a part of it.
        EXPECT_NE(std::find(Warnings().begin(), Warnings().end(), "The terrain of scene 'Level' is damaged"), Warnings().end());
    }
    // After four failed loads the same scene object gets the complete block and must load it, so a
    // failure leaves nothing behind that blocks the next load.
    SceneFileWriter::Values v;
    v.bTerrain = true;
    v.sTerrainBlock = sBlock;
    Put("Scenes/Level.scn", SceneFileWriter::File(42, v));
    EXPECT_TRUE(p->Reload());
    EXPECT_NE(p->GetTerrain(), nullptr);
}

// Cuts a valid file at many lengths, then gives it counts far larger than its contents. An object
// count that cannot be met fails the load, while such a tag count only costs the tags.
TEST_F(SceneFileTest, DamagedFilesFailCleanly)
{
    const std::string s = SceneFileWriter::File(42, SceneFileWriter::Values()).String();
    Scene *p = NewScene("Level");
    // Starts at 8, just past the version byte, so tag and version are intact and the cut falls in
    // the data behind them: 8, 13, 18 and so on.
    for (size_t n = 8; n < s.size(); n += 5)
    {
        pBox->Tree().AddFile("Scenes/Level.scn", s.substr(0, n));
        // The result is left unchecked, since this loop does not say which cuts still load. It has
        // to get through without a crash, and TearDown then finds objects that were not given
        // back.
        p->Reload();
    }
    // A hostile object count and tag count
    SceneFileWriter::Values v;
    // 0x40000000 is 1,073,741,824 objects. Setting the override back to 0 makes the writer store a
    // count that loads again, as the tag case below shows.
    v.iObjectCountOverride = 0x40000000;
    Put("Scenes/Level.scn", SceneFileWriter::File(42, v));
    EXPECT_FALSE(p->Reload());
    EXPECT_EQ(p->GetObjectCount(), 0u);
    v.iObjectCountOverride = 0;
    v.iTagCountOverride = 0x40000000;
    Put("Scenes/Level.scn", SceneFileWriter::File(42, v));
    EXPECT_TRUE(p->Reload());
    EXPECT_EQ(p->GetTaggedObjectCount(), 0u);
}

// The object table is reserved from the listed count, never beyond what the bytes left can carry:
// 40,000 empty records (a size field of 0 each) hold 160,000 bytes, room for at most 13,333 objects
TEST_F(SceneFileTest, TheObjectTableIsReservedNoFurtherThanTheBytesLeftCanCarry)
{
    // The data is only the object list, with no scene header: the count, then one size field for
    // each record.
    ByteWriter w;
    w.U32(40000);
    for (int i = 0; i < 40000; ++i) w.U32(0);
    Put("Objects.bin", w);
    Scene *p = NewScene("Level");
    // Taken before the read because the table may already have slots of its own; the limit at the
    // end is the larger of this and the bound from the bytes.
    const uint32_t iBefore = SceneTestAccess::ObjectCapacity(*p);
    // Hides the fixture's scene factory f for the rest of this test.
    File f;
    ASSERT_TRUE(f.OpenForLoad((k.GetWorkPath() + "Objects.bin").GetBuffer(), true));
    // With no header in the file, the version has to be passed in. Empty records are skipped
    // rather than refused, so the reader succeeds and adds no object.
    EXPECT_TRUE(SceneTestAccess::LoadObjects(*p, f, 42));
    f.Close();
    EXPECT_EQ(p->GetObjectCount(), 0u);
    // 160000 / 12 is 13,333 in whole numbers. Reserving straight from the listed count would give
    // 40,000 slots and go over it.
    EXPECT_LE(SceneTestAccess::ObjectCapacity(*p), std::max(iBefore, 160000u / 12));
}

TEST_F(SceneFileTest, OceanPresentBuildsTheOcean)
{
    // An ocean is built when it is marked present and its grid is one of the powers of two here:
    // 8, 16 or 32. With 100 or 0 there is no ocean, yet the load succeeds and the grid size is
    // kept as read.
    struct Case { uint8_t v; uint8_t iPresent; uint16_t N; bool bOcean; } const a[] = {
        { 31, 1, 16, true }, { 33, 1, 16, true }, { 36, 1, 8, true }, { 40, 1, 16, true }, { 42, 1, 32, true },
        { 42, 0, 16, false }, { 42, 1, 100, false }, { 42, 1, 0, false },
    };
    int i = 0;
    for (const Case &c : a)
    {
        // Packs version and grid into one number for the failure message: version 42 with grid 100
        // shows as 42100.
        SCOPED_TRACE(int(c.v) * 1000 + c.N);
        const std::string sName = "Ocean" + std::to_string(i++);
        SceneFileWriter::Values w;
        w.iOceanPresent = c.iPresent;
        w.iOceanGrid = c.N;
        Put("Scenes/" + sName + ".scn", SceneFileWriter::File(c.v, w));
        Scene *p = NewScene(sName.c_str());
        ASSERT_TRUE(p->Load());
        EXPECT_EQ(p->HasOcean(), c.bOcean);
        EXPECT_EQ(p->GetOceanGridSize(), c.N);
        EXPECT_EQ(p->GetOceanUnitSize(), w.aOcean[3]);
        EXPECT_EQ(p->GetOceanWavesMeanHeight(), w.aOcean[1]);
        // The offset is in the file from version 33 on, so the version 31 case expects 0.
        EXPECT_EQ(p->GetOceanReflectorOffset(), c.v > 32 ? w.fOceanReflectorOffset : 0.0f);
        // The reflector is looked at only where an ocean was built.
        if (c.bOcean) { EXPECT_EQ(p->GetOceanReflector()->GetReflectorAttributes()->GetReflectionClearColor().GetR8G8B8A8(), w.iOceanReflection); }
    }
}

// Lightmaps through the whole file: in authoring mode every entry used by a subset comes back with
// its format, size and pixels and shows on its object again; the player writes sizes only and
// reads nothing back
TEST_F(SceneFileTest, LightmapsSurviveSaveAndLoad)
{
    // The mesh, material, scenes and sandbox are made anew for each mode, and the scenes and
    // resources are released at the end of the pass.
    for (Kernel::Mode eMode : { Kernel::kModeAuthoring, Kernel::kModeClient })
    {
        SCOPED_TRACE(eMode == Kernel::kModeAuthoring ? "authoring" : "player");
        // Destroyed first on purpose: assigning the new sandbox directly would construct it while
        // the old one still exists.
        pBox.reset();
        pBox = std::make_unique<ResourceSandbox>(eMode);
        TextureBackend oBackend;
        GFXMesh *pMesh = static_cast<GFXMesh *>(pBox->Factory().CreatePersistantResource(Resource::kTypeMesh, String("Ground")));
        ASSERT_NE(pMesh, nullptr);
        const std::vector<MeshFixtures::P3> aTriangle = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 1 } };
        MeshFixtures::Fill(*pMesh->CreateSubset(), GFXVertexBuffer::kVertexFormatPC, aTriangle);
        // A subset keeps its lightmap coordinates only under a material that receives a lightmap
        GFXMaterial *pBaked = static_cast<GFXMaterial *>(pBox->Factory().CreatePersistantResource(Resource::kTypeMaterial, String("Baked")));
        ASSERT_NE(pBaked, nullptr);
        pBaked->SetPreLightingReceiver(true);
        pBaked->SetPreLightingType(GFXMaterial::kPreLightingTypeLightmap);

        // Not made through NewScene, because both scenes must be gone before the next pass
        // replaces the sandbox, long before TearDown.
        Scene *p = f->CreatePersistantScene(String("Lit"));
        // Makes a shape on the shared mesh with the baked material in slot 0. The lightmap
        // coordinates are optional, so the same helper also makes the shape whose lightmap nothing
        // uses.
        auto Shape = [&]( bool bLightmapVB )
        {
            Object *o = p->CreateObject(Object::kTypeShape);
            o->GetShapeAttributes()->CreateMeshInstance(pMesh);
            o->GetShapeAttributes()->GetMeshInstance()->SetMaterial(0, pBaked);
            if (bLightmapVB)
            {
                GFXVertexBuffer *v = MeshFixtures::MakeVB(GFXVertexBuffer::kVertexFormatT, aTriangle);
                o->GetShapeAttributes()->GetMeshInstance()->SetLightMapVB(0, v);
                v->Release();
            }
            return o;
        };
        Object *a = Shape(true), *b = Shape(true), *c = Shape(false);
        // The sizes are width x height x bytes per pixel: 8 x 4 x 3 = 96 bytes for the first
        // format and 2 x 2 x 2 = 8 for the second.
        std::vector<uint8_t> aRGB(8 * 4 * 3), a565(2 * 2 * 2);
        // Because 7 is odd, the 96 bytes all differ even after wrapping at 256, so swapped
        // channels or shifted rows cannot pass the pixel comparison.
        for (size_t i = 0; i < aRGB.size(); ++i) aRGB[i] = uint8_t(i * 7 + 3);
        for (size_t i = 0; i < a565.size(); ++i) a565[i] = uint8_t(i * 13 + 1);
        SceneLightmapManager *m = p->GetLightmapManager();
        ASSERT_TRUE(m->AddLightmap(a->GetID(), SceneLightmapManager::kLightmapFormatR8G8B8, 8, 4, aRGB.data()));
        ASSERT_TRUE(m->AddLightmap(b->GetID(), SceneLightmapManager::kLightmapFormatR5G6B5, 2, 2, a565.data()));
        // c has no lightmap coordinates, yet its entry is accepted here. It is Save that drops it,
        // taking the count from 3 to 2.
        ASSERT_TRUE(m->AddLightmap(c->GetID(), SceneLightmapManager::kLightmapFormatR8G8B8, 8, 4, aRGB.data()));
        ASSERT_TRUE(p->Save());
        EXPECT_EQ(m->GetLightmapCount(), 2u);                       // c's subset uses no lightmap

        pBox->Tree().AddFile("Scenes/Relit.scn", pBox->Tree().Read("Scenes/Lit.scn"));
        Scene *q = f->CreatePersistantScene(String("Relit"));
        ASSERT_TRUE(q->Load());
        const SceneLightmapManager *n = q->GetLightmapManager();
        if (eMode == Kernel::kModeAuthoring)
        {
            struct Expected { Object *o; uint32_t eFormat; uint16_t w, h; const std::vector<uint8_t> &aPixels; } const aExpected[] = {
                { a, SceneLightmapManager::kLightmapFormatR8G8B8, 8, 4, aRGB }, { b, SceneLightmapManager::kLightmapFormatR5G6B5, 2, 2, a565 },
            };
            ASSERT_EQ(n->GetLightmapCount(), 2u);
            for (const Expected &e : aExpected)
            {
                const SceneLightmapManager::Lightmap *l = n->GetLightmap(e.o->GetID());
                ASSERT_NE(l, nullptr);
                EXPECT_EQ(l->eFormat, e.eFormat);
                EXPECT_EQ(l->iWidth, e.w);
                EXPECT_EQ(l->iHeight, e.h);
                ASSERT_NE(l->pPixels, nullptr);
                // The length comes from the expected pixels, since the entry has only a bare
                // pointer; format, width and height are checked before it.
                EXPECT_EQ(std::vector<uint8_t>(l->pPixels, l->pPixels + e.aPixels.size()), e.aPixels);
                Object *pLoaded = q->GetObjectWithID(e.o->GetID());
                ASSERT_NE(pLoaded, nullptr);
                const GFXMeshInstance *pInstance = pLoaded->GetShapeAttributes()->GetMeshInstance();
                ASSERT_NE(pInstance, nullptr);
                EXPECT_EQ(pInstance->GetMesh(), pMesh);
                EXPECT_NE(pInstance->GetLightMapVB(0), nullptr);
                // The shape must show the very texture of its entry. The next check is needed with
                // it, as two null pointers would be equal too.
                EXPECT_EQ(pInstance->GetLightMapTexture(), l->pTexture);
                EXPECT_NE(l->pTexture, nullptr);
            }
            EXPECT_EQ(n->GetLightmap(c->GetID()), nullptr);
            // Written again, the copy's section equals the original's
            auto Section = []( SceneLightmapManager &o )
            {
                File w;
                w.OpenForSave("", true);
                o.Save(w);
                std::string s(reinterpret_cast<const char *>(w.GetStream().GetData()), w.GetLength());
                w.Discard();
                return s;
            };
            EXPECT_EQ(Section(*q->GetLightmapManager()), Section(*m));
        }
        else EXPECT_EQ(n->GetLightmapCount(), 0u);
        // Scenes go before the material and mesh that their shapes use, and all of them before the
        // next pass resets the sandbox.
        q->Release();
        p->Release();
        pBaked->Release();
        pMesh->Release();
    }
}

// The sectors cut during a load must be the same as those a later Sectorize finds, in their number
// and in the sector of each object.
TEST_F(SceneFileTest, ASceneSectorizedAtLoadHasEveryObjectInItsSector)
{
    // Shapes spread over a grid, saved without sectors so that the load cuts the space itself
    Scene *p = NewScene("Level");
    for (uint32_t i = 0; i < 24; ++i)
    {
        Object *o = p->CreateObject(Object::kTypeShape);
        ASSERT_NE(o, nullptr);
        // Lays the 24 shapes out in 6 columns and 4 rows, 10 units apart, with heights alternating
        // between 0 and 1. For i = 13 the position is (10, 1, 20).
        o->GetTransform().SetTranslation(Vector3(float(i % 6) * 10.0f, float(i % 2), float(i / 6) * 10.0f), Transform::kParentSpace);
        o->Update(true);
    }
    p->GetSectorManager()->SetMaxDepth(4);
    p->GetSectorManager()->SetMinLeafSize(Vector3(1.0f));
    // Leaves the scene without sectors before the save, so the file carries none.
    p->GetSectorManager()->Clear();
    ASSERT_TRUE(p->Save());

    Scene *q = NewScene("Other");
    pBox->Tree().AddFile("Scenes/Other.scn", pBox->Tree().Read("Scenes/Level.scn"));
    // The same limits as on the first scene, set before the load because the load does the
    // cutting.
    q->GetSectorManager()->SetMaxDepth(4);
    q->GetSectorManager()->SetMinLeafSize(Vector3(1.0f));
    ASSERT_TRUE(q->Load());
    EXPECT_TRUE(Has(aLines, "Sectorizing scene 'Other'"));
    SceneSectorManager *m = q->GetSectorManager();
    // With a single sector, the comparisons below would hold for almost any placement.
    ASSERT_GT(m->GetSectorsCount(), 1u);
    std::vector<uint32_t> aLoaded;
    for (uint32_t i = 0; i < q->GetObjectCount(); ++i) aLoaded.push_back(q->GetObjectAt(i)->GetSector());

    // A sectorization of the loaded scene finds the same tree and puts every object where it was
    const uint32_t n = m->GetSectorsCount();
    ASSERT_TRUE(m->Sectorize());
    EXPECT_EQ(m->GetSectorsCount(), n);
    uint32_t iPlaced = 0;
    for (uint32_t i = 0; i < q->GetObjectCount(); ++i)
    {
        EXPECT_EQ(q->GetObjectAt(i)->GetSector(), aLoaded[i]) << i;
        // Equality alone would also hold if an object had no sector both times, so placed objects
        // are counted too, and the total must reach the object count.
        iPlaced += aLoaded[i] != SceneSectorManager::kNone ? 1 : 0;
    }
    EXPECT_EQ(iPlaced, q->GetObjectCount());
}
