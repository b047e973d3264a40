// Package "scene": background, sky box, ambient, fog and post-render effects. One table walks every
// setting: value in, value read back, and the neutral result for an unresolved handle and for a
// handle of another kind. Maps are found by name among textures and pixel maps made here.
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/ScriptWorld.h"
#include "support/TextureBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// One setting per row, held as Lua text so that a single loop can drive setters with one, two,
// three or four arguments. The expected results are text too and are compared exactly, so they
// must be written the way ScriptWorld::Call prints them, joined with a comma and a space.
struct LookRow
{
    // Holds the whole call as the ROW macro joins it, for example scene.setFogDensity(h, -3.5).
    // The h is a Lua local that the test must declare before this text runs.
    const char *pSet;           // the setter's arguments after the handle, in Lua
    // Bare function name; the test puts the scene. prefix in front and adds the handle itself.
    const char *pGet;           // the getter
    const char *pReadBack;      // its results after the setter
    // Also expected for a handle of another kind. Not always zero: background opacity gives 1 and
    // the reflected objects distance gives 9999.
    const char *pNeutral;       // its results for an unresolved handle
};

// Joins adjacent string literals, so set and args must be literals, not variables. The Lua
// arguments sit inside one quoted string, which keeps their commas from splitting the macro's own
// arguments.
#define ROW( set, args, get, back, neutral ) { "scene." set "(h, " args ")", get, back, neutral }
const LookRow aRows[] = {
    // Colours: x 255, truncated, clamped; the background keeps its alpha byte
    ROW("setBackgroundColor",       "1.5, -0.2, 0.999",   "getBackgroundColor",       "1, 0, 0.996078432", "0, 0, 0"),
    ROW("setSkyBoxColor",           "0.5, 0.25, 1",       "getSkyBoxColor",           "0.498039216, 0.247058824, 1", "0, 0, 0"),
    ROW("setAmbientColor",          "0.1, 'x', 2",        "getAmbientColor",          "0.0980392173, 0, 1", "0, 0, 0"),
    ROW("setShadowAmbientColor",    "0, 1, 0.5",          "getShadowAmbientColor",    "0, 1, 0.498039216", "0, 0, 0"),
    ROW("setFogColor",              "0.999, 0, -1",       "getFogColor",              "0.996078432, 0, 0", "0, 0, 0"),
    ROW("setBackgroundOpacity",     "0.5",                "getBackgroundOpacity",     "0.498039216", "1"),
    // Numbers the scene stores unchanged
    ROW("setFogDensity",            "-3.5",               "getFogDensity",            "-3.5", "0"),
    ROW("setDistanceFogStart",      "12",                 "getDistanceFogStart",      "12", "0"),
    ROW("setHeightFogLevel",        "-7",                 "getHeightFogLevel",        "-7", "0"),
    ROW("setHeightFogDensityFactor", "0.25",              "getHeightFogDensityFactor", "0.25", "0"),
    // Numbers the scene clamps
    ROW("setColorContrast",         "-5",                 "getColorContrast",         "-1", "0"),
    ROW("setColorContrast",         "250",                "getColorContrast",         "100", "0"),
    ROW("setGammaCorrection",       "200",                "getGammaCorrection",       "100", "0"),
    ROW("setBloomIntensity",        "10",                 "getBloomIntensity",        "3", "0"),
    ROW("setBloomThreshold",        "0.5",                "getBloomThreshold",        "0.5", "0"),
    ROW("setBloomColoring",         "2",                  "getBloomColoring",         "1", "0"),
    ROW("setBloomMotionBlurFactor", "-1",                 "getBloomMotionBlurFactor", "0", "0"),
    ROW("setAmbientOcclusionIntensity", "9",              "getAmbientOcclusionIntensity", "8", "0"),
    ROW("setAmbientOcclusionDistance", "50",              "getAmbientOcclusionDistance", "50", "0"),
    ROW("setAmbientOcclusionDepthBias", "0.5",            "getAmbientOcclusionDepthBias", "0.5", "0"),
    ROW("setColorGradingIntensity", "0.75",               "getColorGradingIntensity", "0.75", "0"),
    ROW("setColorGradingFadeTime",  "20",                 "getColorGradingFadeTime",  "8", "0"),
    // Sample counts: read as an unsigned whole number first
    ROW("setAmbientOcclusionSampleCount", "5",            "getAmbientOcclusionSampleCount", "8", "0"),
    ROW("setAmbientOcclusionSampleCount", "12",           "getAmbientOcclusionSampleCount", "16", "0"),
    ROW("setAmbientOcclusionSampleCount", "27.9",         "getAmbientOcclusionSampleCount", "24", "0"),
    ROW("setAmbientOcclusionSampleCount", "100",          "getAmbientOcclusionSampleCount", "32", "0"),
    ROW("setAmbientOcclusionSampleCount", "-1",           "getAmbientOcclusionSampleCount", "32", "0"),
    // Modes keep their low 8 bits
    ROW("setColorGradingFilteringMode", "258",            "getColorGradingFilteringMode", "2", "0"),
    ROW("setColorGradingFilteringMode", "-1",             "getColorGradingFilteringMode", "255", "0"),
    // Channel groups: master first, then red, green, blue; read back red, green, blue, master
    ROW("setColorLevels",           "3, 1, 0.5, 2",       "getColorLevels",           "2, 1, 0.5, 1", "0, 0, 0, 0"),
    ROW("setColorSaturation",       "0.25, 2, -1, 0.5",   "getColorSaturation",       "0.25, 1, 0, 0.5", "0, 0, 0, 0"),
    ROW("setMonochromeFilter",      "0.5, 0.25, 0.125, 3", "getMonochromeFilter",     "0.5, 0.25, 0.125, 1", "0, 0, 0, 0"),
    ROW("setAmbientOcclusionColor", "0.2, 2, -1",         "getAmbientOcclusionColor", "0.200000003, 1, 0", "0, 0, 0"),
    // Ocean settings, stored with or without an ocean
    ROW("setOceanWavesAmplitude",   "2.5",                "getOceanWavesAmplitude",   "2.5", "0"),
    ROW("setOceanWavesMeanHeight",  "-4",                 "getOceanWavesMeanHeight",  "-4", "0"),
    ROW("setOceanWavesFrequency",   "0.75",               "getOceanWavesFrequency",   "0.75", "0"),
    ROW("setOceanUnderwaterFogDensity", "0.125",          "getOceanUnderwaterFogDensity", "0.125", "0"),
    ROW("setOceanUnderwaterFogColor", "1.5, 0.5, -1",     "getOceanUnderwaterFogColor", "1, 0.498039216, 0", "0, 0, 0"),
    ROW("setOceanFoamMapTiling",    "3",                  "getOceanFoamMapTiling",    "3", "0"),
    ROW("setOceanNormalMapTiling",  "5",                  "getOceanNormalMapTiling",  "5", "0"),
    ROW("setOceanReflectionNoiseScale", "0.5",            "getOceanReflectionNoiseScale", "0.5", "0"),
    ROW("setOceanRefractionNoiseScale", "-0.5",           "getOceanRefractionNoiseScale", "-0.5", "0"),
    ROW("setOceanFresnelPower",     "6",                  "getOceanFresnelPower",     "6", "0"),
    ROW("setOceanFresnelBias",      "0.25",               "getOceanFresnelBias",      "0.25", "0"),
    ROW("setOceanReflectorBias",    "-1.5",               "getOceanReflectorBias",    "-1.5", "0"),
    ROW("setOceanDepthAttenuationFactor", "40",           "getOceanDepthAttenuationFactor", "32", "0"),
    ROW("setOceanDepthAttenuationFactor", "-2",           "getOceanDepthAttenuationFactor", "0", "0"),
    ROW("setOceanDepthAttenuationFactor", "0/0",          "getOceanDepthAttenuationFactor", "0", "0"),
    ROW("setOceanReflectedObjectsMaxSurfaceDistance", "75", "getOceanReflectedObjectsMaxSurfaceDistance", "75", "9999"),
    ROW("setOceanFoamMapScrollingSpeed", "1, -2",         "getOceanFoamMapScrollingSpeed", "1, -2", "0, 0"),
    ROW("setOceanNormalMapScrollingSpeed", "0.5, 4",      "getOceanNormalMapScrollingSpeed", "0.5, 4", "0, 0"),
    ROW("setOceanUseFramebufferAsRefractionMap", "true",  "getOceanUseFramebufferAsRefractionMap", "true", "false"),
    // Without an ocean reflector or an ocean these read their neutral and store nothing
    ROW("setOceanSurfaceColor",     "1, 1, 1",            "getOceanSurfaceColor",     "0, 0, 0", "0, 0, 0"),
    ROW("setOceanSurfaceColorFactor", "0.5",              "getOceanSurfaceColorFactor", "0", "0"),
    ROW("setOceanSurfaceColorMaxDistance", "30",          "getOceanSurfaceColorMaxDistance", "0", "0"),
};
#undef ROW

// Runs each row through the same four steps: set and read back on the scene, read with nil, read
// with a handle of another kind, then call the setter on both of those handles and read the scene
// again.
TEST(SceneLook, EveryRowReadsBackAndHasItsNeutral)
{
    // One world serves the whole table, so values set by earlier rows stay in the scene. Rows that
    // share a setter work because each one sets its value again before reading. No ocean is
    // created here, which the last three rows depend on.
    VelmoTest::ScriptWorld w;
    for (const LookRow &r : aRows)
    {
        // Names the failing row in the output, since each check below reports the same source line
        // for the whole table.
        SCOPED_TRACE(r.pSet);
        const std::string sGet = std::string("scene.") + r.pGet;
        // Handle 4 is the scene throughout these tests. Setter and getter run in one chunk, so the
        // local h covers both.
        EXPECT_EQ(w.Call(std::string("local h = __handle(4) ") + r.pSet + " return " + sGet + "(h)"), r.pReadBack);
        EXPECT_EQ(w.Call("return " + sGet + "(nil)"), r.pNeutral);
        EXPECT_EQ(w.Call("return " + sGet + "(__handle(2))"), r.pNeutral);
        // A setter on an unresolved handle or one of another kind changes nothing
        const std::string sBefore = w.Call("return " + sGet + "(__handle(4))");
        // Works on a copy, because the table's text is constant. The first "(h" is the opening of
        // the argument list, as no setter name contains a parenthesis; its two characters are
        // swapped for the other handle and the rest of the arguments stay as they are.
        std::string sOther = r.pSet;
        sOther.replace(sOther.find("(h"), 2, "(__handle(2)");
        // Builds one chunk of three parts: the setter on handle 2, the same setter on nil, then
        // the getter on the real scene. The second find runs on its own temporary copy with the
        // same text, so the position it returns fits the string being changed.
        EXPECT_EQ(w.Call(sOther + " " + std::string(r.pSet).replace(std::string(r.pSet).find("(h"), 2, "(nil") + " return " + sGet + "(__handle(4))"), sBefore);
    }
}

// Colour and opacity share one packed value, so either setter has to leave the other's bytes
// alone. Both orders are tried: opacity after colour, then colour after opacity.
TEST(SceneLook, OpacityAndColourKeepEachOthersBytes)
{
    VelmoTest::ScriptWorld w;
    // The first colour is caught in locals because Lua cuts a call in the middle of a return list
    // to its first result. Only the last call there keeps all three, which is why the second
    // colour read stands at the end.
    EXPECT_EQ(w.Call("local S, h = scene, __handle(4) S.setBackgroundColor(h, 1, 0, 0) S.setBackgroundOpacity(h, 0.5) "
                     "local r, g, b = S.getBackgroundColor(h) local o = S.getBackgroundOpacity(h) S.setBackgroundColor(h, 0, 1, 0) "
                     "return r, g, b, o, S.getBackgroundOpacity(h), S.getBackgroundColor(h)"),
              "1, 0, 0, 0.498039216, 0.498039216, 0, 1, 0");
    // Red is the highest byte and alpha the lowest: green at full is 0x00FF0000, and the opacity
    // 0.5 is 127, or 0x7F.
    EXPECT_EQ(w.pScene->GetBackgroundColor().GetR8G8B8A8(), 0x00FF007Fu);
    w.Call("scene.setSkyBoxColor(__handle(4), 1, 0, 0)");
    // The sky box colour setter takes no opacity, and its alpha byte is expected to be full.
    EXPECT_EQ(w.pScene->GetSkyBoxColor().GetR8G8B8A8(), 0xFF0000FFu);
    // These settings are read back through the scene object in C++. Modes keep their low 8 bits:
    // 257 is 256 + 1 and becomes 1, and -1 becomes 255.
    w.Call("scene.setBackgroundTextureUVOffset(__handle(4), 0.25, -2) scene.setBackgroundTextureUVScale(__handle(4), 3, 4) "
           "scene.setBackgroundTextureAddressingMode(__handle(4), 1, 257) scene.setBackgroundTextureFilteringMode(__handle(4), -1)");
    EXPECT_EQ(w.pScene->GetBackgroundTextureUVOffset().x, 0.25f);
    EXPECT_EQ(w.pScene->GetBackgroundTextureUVOffset().y, -2.0f);
    EXPECT_EQ(w.pScene->GetBackgroundTextureUVScale().y, 4.0f);
    EXPECT_EQ(w.pScene->GetBackgroundTextureWrapU(), 1);
    EXPECT_EQ(w.pScene->GetBackgroundTextureWrapV(), 1);
    EXPECT_EQ(w.pScene->GetBackgroundTextureFilteringMode(), 255);
}

// Follows an ocean from none, through refused sizes, to creation and destruction. The order
// matters, as each stage checks what the one before it left in the scene.
TEST(SceneOcean, CreationSamplingAndTheSurfaceColour)
{
    VelmoTest::ScriptWorld w;
    // Without an ocean the surface is flat: height 0 and a normal pointing straight up along Y.
    EXPECT_EQ(w.Call("local S, h = scene, __handle(4) return S.getOceanHeight(h, 1, 2), S.getOceanNormal(h, 1, 2)"), "0, 0, 1, 0");
    // Grid sizes 48 and 0 are refused, and so is a good size on a nil handle. The check after it
    // makes sure that no refused call left an ocean behind.
    EXPECT_EQ(w.Call("local S, h = scene, __handle(4) return S.createOcean(h, 48, 1, 1), S.createOcean(nil, 64, 1, 1), "
                     "S.createOcean(h, 0, 1, 1)"), "false, false, false");
    EXPECT_FALSE(w.pScene->HasOcean());
    const std::string s = w.Call("return scene.createOcean(__handle(4), 65600, 2, 1)");    // low 16 bits: 64
    // Creation can fail for want of a device, so any other answer skips the rest of the test and
    // prints what came back. The checks above have already run by then.
    if (s != "true") GTEST_SKIP() << "the ocean needs a graphics device that makes meshes here: " << s;
    EXPECT_EQ(w.pScene->GetOceanGridSize(), 64);
    w.Frames(2);
    // With an ocean the distance is now stored, where the table's row reads 0. The waves make the
    // exact normal unpredictable, so only its squared length is checked, with a little room for
    // rounding.
    EXPECT_EQ(w.Call("local S, h = scene, __handle(4) S.setOceanSurfaceColorMaxDistance(h, 30) local x, y, z = S.getOceanNormal(h, 1, 2) "
                     "return S.getOceanSurfaceColorMaxDistance(h), x * x + y * y + z * z > 0.99"), "30, true");
    // Factor and colour need the reflector, so the test stops here if there is none.
    ASSERT_NE(w.pScene->GetOceanReflector(), nullptr);
    // The factor is held to 0..1: 2 reads back as 1, and -1 as 0. The first reading is kept in f
    // because the second setter would overwrite it.
    EXPECT_EQ(w.Call("local S, h = scene, __handle(4) S.setOceanSurfaceColorFactor(h, 2) S.setOceanSurfaceColor(h, 1, 0, 0.5) "
                     "local f = S.getOceanSurfaceColorFactor(h) S.setOceanSurfaceColorFactor(h, -1) "
                     "return f, S.getOceanSurfaceColorFactor(h), S.getOceanSurfaceColor(h)"), "1, 0, 1, 0, 0.498039216");
    w.Call("scene.destroyOcean(__handle(4))");
    EXPECT_FALSE(w.pScene->HasOcean());
    // Sampling after destruction falls back to the flat height.
    EXPECT_EQ(w.Call("return scene.getOceanHeight(__handle(4), 0, 0)"), "0");
}

// Named maps ----------------------------------------------------------------------------------------

class SceneMapTest : public ::testing::Test
{
protected:
    // Creates the named resources that the Lua calls look up. The pointers are checked only after
    // all three are made, and each creation gives the fixture a reference that TearDown releases.
    void SetUp( ) override
    {
        w = std::make_unique<VelmoTest::ScriptWorld>();
        ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
        for (const char *p : { "Sky/A", "Sky/B" })
            aTextures.push_back(static_cast<GFXTexture *>(f->CreatePersistantResource(Resource::kTypeTexture, String(p))));
        pPixelMap = static_cast<GFXPixelMap *>(f->CreatePersistantResource(Resource::kTypePixelMap, String("Maps/Back")));
        ASSERT_TRUE(aTextures[0] && aTextures[1] && pPixelMap);
    }
    // Clears what the scene holds first, then gives up the fixture's own references, and ends the
    // world last. The ocean foam map is not cleared here; its test ends with none set, and a new
    // test that sets one should do the same.
    void TearDown( ) override
    {
        if (w->pScene)
        {
            w->pScene->SetBackgroundTexture(nullptr);
            w->pScene->SetBackgroundPixelMap(nullptr);
            for (int i = 0; i < 6; ++i) SetFace(i, nullptr);
            // Setting no map starts a fade in which the old map stays on as the previous one, as
            // ColorGradingSequence shows. One call can therefore leave a texture held, hence the
            // second.
            w->pScene->SetColorGradingLUT(nullptr);
            w->pScene->SetColorGradingLUT(nullptr);
        }
        for (GFXTexture *t : aTextures) t->Release();
        pPixelMap->Release();
        w.reset();
    }
    // Index order is +X, -X, +Y, -Y, +Z, -Z, the same as the letters in Faces. It is not the
    // numbering of the script's face constants, where 0 is the front, or -Z. Any index outside
    // 0..4 lands on -Z.
    void SetFace( int i, GFXTexture *t )
    {
        Scene &s = *w->pScene;
        switch (i)
        {
            case 0: s.SetSkyBoxTexturePositiveX(t); break;
            case 1: s.SetSkyBoxTextureNegativeX(t); break;
            case 2: s.SetSkyBoxTexturePositiveY(t); break;
            case 3: s.SetSkyBoxTextureNegativeY(t); break;
            case 4: s.SetSkyBoxTexturePositiveZ(t); break;
            default: s.SetSkyBoxTextureNegativeZ(t); break;
        }
    }
    // The six faces as +X -X +Y -Y +Z -Z: "A", "B" or "-"
    std::string Faces( ) const
    {
        const Scene &s = *w->pScene;
        std::string r;
        // The order of this list fixes which letter stands for which face. A texture that is
        // neither null nor Sky/A is shown as B without a further check.
        for (GFXTexture *t : { s.GetSkyBoxTexturePositiveX(), s.GetSkyBoxTextureNegativeX(), s.GetSkyBoxTexturePositiveY(),
                               s.GetSkyBoxTextureNegativeY(), s.GetSkyBoxTexturePositiveZ(), s.GetSkyBoxTextureNegativeZ() })
            r += t == nullptr ? '-' : (t == aTextures[0] ? 'A' : 'B');
        return r;
    }

    // Held by pointer so that TearDown can end the world at a chosen moment, after the resources
    // are released.
    std::unique_ptr<VelmoTest::ScriptWorld> w;
    // Index 0 is Sky/A and index 1 is Sky/B, in the order SetUp creates them.
    std::vector<GFXTexture *> aTextures;
    GFXPixelMap *pPixelMap = nullptr;
};

TEST_F(SceneMapTest, SkyBoxFaces)
{
    // Steps build on each other: each expected string is the state after all calls so far, so
    // moving or removing a step changes the ones that follow. Faces 6 and -1 and a nil handle
    // change nothing. An unknown name clears the face, just as an empty one does, and 256 + 1
    // keeps its low 8 bits and clears face 1, the right one.
    const struct { const char *pCall; const char *pFaces; } aSteps[] = {
        { "S.setSkyBoxFaceMap(h, S.kSkyBoxFaceFront, 'Sky/A')",     "-----A" },
        { "S.setSkyBoxFaceMap(h, S.kSkyBoxFaceRight, 'Sky/A')",     "A----A" },
        { "S.setSkyBoxFaceMap(h, S.kSkyBoxFaceBack, 'Sky/B')",      "A---BA" },
        { "S.setSkyBoxFaceMap(h, S.kSkyBoxFaceLeft, 'Sky/B')",      "AB--BA" },
        { "S.setSkyBoxFaceMap(h, S.kSkyBoxFaceTop, 'Sky/A')",       "ABA-BA" },
        { "S.setSkyBoxFaceMap(h, S.kSkyBoxFaceBottom, 'Sky/B')",    "ABABBA" },
        { "S.setSkyBoxFaceMap(h, 6, 'Sky/B') S.setSkyBoxFaceMap(h, -1, 'Sky/B') S.setSkyBoxFaceMap(nil, 0, 'Sky/B')", "ABABBA" },
        { "S.setSkyBoxFaceMap(h, 0, 'NoSuchMap')",                  "ABABB-" },
        { "S.setSkyBoxFaceMap(h, 256 + 1, '')",                     "-BABB-" },
    };
    // Taken before the first step, so the check at the end counts only references the scene still
    // holds. Sky/A was put on three faces, and two of them, front and right, are cleared by the
    // last steps.
    const uint32_t iA = aTextures[0]->GetRefCount();
    for (const auto &s : aSteps)
    {
        // The setter returns nothing to Lua, so the text of its results must be empty.
        EXPECT_EQ(w->Call(std::string("local S, h = scene, __handle(4) ") + s.pCall), "") << s.pCall;
        EXPECT_EQ(Faces(), s.pFaces) << s.pCall;
    }
    EXPECT_EQ(aTextures[0]->GetRefCount(), iA + 1);                 // one face left holds A
}

// Here an unknown name leaves the current map in place, unlike the sky box faces and the foam map,
// where it clears.
TEST_F(SceneMapTest, BackgroundMapsKeepTheirsForUnknownNames)
{
    // Reference counts before any map is set; the scene should add exactly one to each while it
    // holds the map and give it back when cleared.
    const uint32_t iA = aTextures[0]->GetRefCount(), iP = pPixelMap->GetRefCount();
    w->Call("scene.setBackgroundTexture(__handle(4), 'Sky/A') scene.setBackgroundPixelMap(__handle(4), 'Maps/Back')");
    EXPECT_EQ(w->pScene->GetBackgroundTexture(), aTextures[0]);
    EXPECT_EQ(w->pScene->GetBackgroundPixelMap(), pPixelMap);
    EXPECT_EQ(aTextures[0]->GetRefCount(), iA + 1);
    EXPECT_EQ(pPixelMap->GetRefCount(), iP + 1);
    // Setting Sky/A again must not add a second reference, and the empty name on a nil handle must
    // not clear the scene's map.
    w->Call("scene.setBackgroundTexture(__handle(4), 'NoSuchMap') scene.setBackgroundPixelMap(__handle(4), 'NoSuchMap') "
            "scene.setBackgroundTexture(__handle(4), 'Sky/A') scene.setBackgroundTexture(nil, '')");
    EXPECT_EQ(w->pScene->GetBackgroundTexture(), aTextures[0]);
    EXPECT_EQ(w->pScene->GetBackgroundPixelMap(), pPixelMap);
    EXPECT_EQ(aTextures[0]->GetRefCount(), iA + 1);
    // Two ways to clear: an empty name, and no name at all.
    w->Call("scene.setBackgroundTexture(__handle(4), '') scene.setBackgroundPixelMap(__handle(4))");
    EXPECT_EQ(w->pScene->GetBackgroundTexture(), nullptr);
    EXPECT_EQ(w->pScene->GetBackgroundPixelMap(), nullptr);
    EXPECT_EQ(aTextures[0]->GetRefCount(), iA);
    EXPECT_EQ(pPixelMap->GetRefCount(), iP);
}

// Both an unknown name and an empty one drop the map and its reference. The map is set again
// between the two so that the second clearing has something to release. No ocean is needed to hold
// it.
TEST_F(SceneMapTest, FoamMapGoesForEmptyAndUnknownNames)
{
    const uint32_t iA = aTextures[0]->GetRefCount();
    w->Call("scene.setOceanFoamMap(__handle(4), 'Sky/A')");
    EXPECT_EQ(w->pScene->GetOceanFoamMap(), aTextures[0]);
    EXPECT_EQ(aTextures[0]->GetRefCount(), iA + 1);
    w->Call("scene.setOceanFoamMap(__handle(4), 'NoSuchMap')");
    EXPECT_EQ(w->pScene->GetOceanFoamMap(), nullptr);
    EXPECT_EQ(aTextures[0]->GetRefCount(), iA);
    w->Call("scene.setOceanFoamMap(__handle(4), 'Sky/A') scene.setOceanFoamMap(__handle(4), '')");
    EXPECT_EQ(w->pScene->GetOceanFoamMap(), nullptr);
    EXPECT_EQ(aTextures[0]->GetRefCount(), iA);
}

// Walks the colour grading map through set, repeat, refuse and fade out. Each step relies on the
// map and the fade position left by the one before.
TEST_F(SceneMapTest, ColorGradingSequence)
{
    TextureBackend b;
    b.Caps().iMaxTextureSize = 64;
    b.Caps().iMaxVolumeTextureSize = 64;
    // Room for 4 x 4 x 4 texels of 4 bytes, 256 bytes in all. The flat texture below uses only the
    // first quarter, 64 bytes for 4 x 4 x 1.
    std::vector<uint8_t> aPixels(4 * 4 * 4 * 4, 0x80);
    // Sky/B becomes a volume texture with depth 4 and Sky/A a flat one with depth 1; the steps
    // below need one of each.
    if (!aTextures[1]->CreateFromMemory(GFXTexture::kFormatR8G8B8A8, GFXTexture::kUsageStatic, 0, 4, 4, 4, aPixels.data(), aPixels.size(), 1, 0) ||
        !aTextures[0]->CreateFromMemory(GFXTexture::kFormatR8G8B8A8, GFXTexture::kUsageStatic, 0, 4, 4, 1, aPixels.data(), aPixels.size() / 4, 1, 0))
        GTEST_FAIL() << "the test device makes no textures";
    ASSERT_TRUE(aTextures[1]->Is3D());
    Scene &s = *w->pScene;
    // Empties the log, so that the first entry read later comes from the calls below.
    w->TakeLog();
    w->Call("scene.setColorGradingTexture(__handle(4), 'Sky/B')");
    EXPECT_EQ(s.GetColorGradingLUT(), aTextures[1]);
    EXPECT_EQ(s.GetColorGradingPreviousLUT(), nullptr);
    // Moves the fade off its start, so that a restart by the next call would show as a cursor back
    // at 0.
    s.AdvanceColorGradingLUTCrossfade(0.5f);
    const uint32_t iB = aTextures[1]->GetRefCount();
    w->Call("scene.setColorGradingTexture(__handle(4), 'Sky/B')");  // the same again: nothing
    // The cursor stops at the fade time, so the expected value is the smaller of that time and
    // 0.5.
    EXPECT_EQ(s.GetColorGradingLUTCrossfadeCursor(), s.GetColorGradingLUTCrossfadeTime() < 0.5f ? s.GetColorGradingLUTCrossfadeTime() : 0.5f);
    EXPECT_EQ(aTextures[1]->GetRefCount(), iB);
    // Neither call replaces the map: the flat texture is refused with a warning, and the unknown
    // name is not taken as a request to clear.
    w->Call("scene.setColorGradingTexture(__handle(4), 'Sky/A') scene.setColorGradingTexture(__handle(4), 'NoSuchMap')");
    EXPECT_EQ(s.GetColorGradingLUT(), aTextures[1]);
    std::vector<std::string> aLog = w->TakeLog();
    ASSERT_FALSE(aLog.empty());
    EXPECT_EQ(aLog[0], "warning 2 Volume texture required for color grading LUT, ignoring this one: Sky/A");
    // The empty name does start a fade: the volume moves to the previous slot, the current one
    // becomes empty and the cursor returns to 0.
    w->Call("scene.setColorGradingTexture(__handle(4), '')");       // a fade to none
    EXPECT_EQ(s.GetColorGradingLUT(), nullptr);
    EXPECT_EQ(s.GetColorGradingPreviousLUT(), aTextures[1]);
    EXPECT_EQ(s.GetColorGradingLUTCrossfadeCursor(), 0.0f);
    // A second clearing must not start another fade, which would push the empty current map into
    // the previous slot and cut off the fade from Sky/B.
    w->Call("scene.setColorGradingTexture(__handle(4))");           // none set: nothing changes
    EXPECT_EQ(s.GetColorGradingPreviousLUT(), aTextures[1]);
}

} // namespace
