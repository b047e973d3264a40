// Package "scene" through its native callbacks: background, sky box, ambience, fog, ocean and
// post-render effects. One table of setter and getter rows drives the read-backs, the neutral
// results on no scene and the parity with the Lua binding; maps are found by name among textures
// and pixel maps made here.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/NativeCallHarness.h"
#include "support/TextureBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;

namespace {

// Sent to setters that limit their value, to pin down where a NaN ends up: at the lower bound,
// which is 0 for a colour channel but -1 for the contrast.
const float kNaN = std::nanf("");

// N, T and B wrap a number, a text and a boolean as the variables a native callback takes.
VLMX::AIVariable N( float f )           { VLMX::AIVariable v; v.SetNumberValue(f); return v; }
VLMX::AIVariable T( const char *p )     { VLMX::AIVariable v; v.SetStringValue(p); return v; }
VLMX::AIVariable B( bool b )            { VLMX::AIVariable v; v.SetBooleanValue(b); return v; }

// One setter call with its getter. The results are compared as text, so a read-back has to be
// written with the digits the harness prints: 2.2f comes back as "2.20000005". Setters that take
// anything but numbers do not fit in aArgs and are tested separately.
struct LookRow
{
    const char         *pSet;
    std::vector<float>  aArgs;          // after the scene
    const char         *pGet;
    const char         *pReadBack;      // the getter's results after the setter
    const char         *pNeutral;       // on no scene
};

// Rows run in order on one scene, and for a repeated setter the last row decides what remains.
// Colours: 0.5 * 255 = 127.5 becomes 127, read as 0.498039216. Sample counts go to the nearest
// multiple of 8, halves upward: 12 gives 16, 27.9 is cut to 27 and gives 24, and -1 turns into a
// huge unsigned number limited to 32. setColorLevels returns its values in the order passed: 3
// limited to 2, then 1, 0.5, and 1.5 limited to 1.
const LookRow aRows[] = {
    // Colours: x 255, truncated toward zero, limited to 0..255; read back as byte / 255
    { "setBackgroundColor",         { 1.5f, -0.2f, 0.999f },    "getBackgroundColor",       "1, 0, 0.996078432", "0, 0, 0" },
    { "setSkyBoxColor",             { 0.5f, 0.25f, 1 },         "getSkyBoxColor",           "0.498039216, 0.247058824, 1", "0, 0, 0" },
    { "setAmbientColor",            { 0.1f, kNaN, 2 },          "getAmbientColor",          "0.0980392173, 0, 1", "0, 0, 0" },
    { "setShadowAmbientColor",      { 0, 1, 0.5f },             "getShadowAmbientColor",    "0, 1, 0.498039216", "0, 0, 0" },
    { "setFogColor",                { 0.999f, 0, -1 },          "getFogColor",              "0.996078432, 0, 0", "0, 0, 0" },
    { "setOceanUnderwaterFogColor", { 1.5f, 0.5f, -1 },         "getOceanUnderwaterFogColor", "1, 0.498039216, 0", "0, 0, 0" },
    { "setBackgroundOpacity",       { 0.5f },                   "getBackgroundOpacity",     "0.498039216", "1" },
    // Numbers stored unlimited
    { "setFogDensity",              { -3.5f },                  "getFogDensity",            "-3.5", "0" },
    { "setDistanceFogStart",        { 12 },                     "getDistanceFogStart",      "12", "0" },
    { "setHeightFogLevel",          { -7 },                     "getHeightFogLevel",        "-7", "0" },
    { "setHeightFogDensityFactor",  { 1e6f },                   "getHeightFogDensityFactor", "1000000", "0" },
    { "setOceanWavesAmplitude",     { 2.5f },                   "getOceanWavesAmplitude",   "2.5", "0" },
    { "setOceanWavesMeanHeight",    { -4 },                     "getOceanWavesMeanHeight",  "-4", "0" },
    { "setOceanWavesFrequency",     { 0.75f },                  "getOceanWavesFrequency",   "0.75", "0" },
    { "setOceanUnderwaterFogDensity", { 0.125f },               "getOceanUnderwaterFogDensity", "0.125", "0" },
    { "setOceanFoamMapTiling",      { 3 },                      "getOceanFoamMapTiling",    "3", "0" },
    { "setOceanNormalMapTiling",    { 5 },                      "getOceanNormalMapTiling",  "5", "0" },
    { "setOceanReflectionNoiseScale", { 0.5f },                 "getOceanReflectionNoiseScale", "0.5", "0" },
    { "setOceanRefractionNoiseScale", { -0.5f },                "getOceanRefractionNoiseScale", "-0.5", "0" },
    { "setOceanFresnelPower",       { 60 },                     "getOceanFresnelPower",     "60", "0" },
    { "setOceanFresnelBias",        { -0.25f },                 "getOceanFresnelBias",      "-0.25", "0" },
    { "setOceanReflectorBias",      { -1.5f },                  "getOceanReflectorBias",    "-1.5", "0" },
    { "setOceanReflectedObjectsMaxSurfaceDistance", { 75 },     "getOceanReflectedObjectsMaxSurfaceDistance", "75", "9999" },
    { "setOceanFoamMapScrollingSpeed", { 1, -2 },               "getOceanFoamMapScrollingSpeed", "1, -2", "0, 0" },
    { "setOceanNormalMapScrollingSpeed", { 0.5f, 4 },           "getOceanNormalMapScrollingSpeed", "0.5, 4", "0, 0" },
    // Limited: [0, 32] for the depth attenuation, the post effects as their table gives
    { "setOceanDepthAttenuationFactor", { 40 },                 "getOceanDepthAttenuationFactor", "32", "0" },
    { "setOceanDepthAttenuationFactor", { 31.5f },              "getOceanDepthAttenuationFactor", "31.5", "0" },
    { "setOceanDepthAttenuationFactor", { -2 },                 "getOceanDepthAttenuationFactor", "0", "0" },
    { "setOceanDepthAttenuationFactor", { kNaN },               "getOceanDepthAttenuationFactor", "0", "0" },
    { "setColorContrast",           { -5 },                     "getColorContrast",         "-1", "0" },
    { "setColorContrast",           { 500 },                    "getColorContrast",         "100", "0" },
    { "setColorContrast",           { kNaN },                   "getColorContrast",         "-1", "0" },
    { "setColorContrast",           { 0.5f },                   "getColorContrast",         "0.5", "0" },
    { "setGammaCorrection",         { 200 },                    "getGammaCorrection",       "100", "0" },
    { "setGammaCorrection",         { 2.2f },                   "getGammaCorrection",       "2.20000005", "0" },
    { "setBloomIntensity",          { 4 },                      "getBloomIntensity",        "3", "0" },
    { "setBloomIntensity",          { kNaN },                   "getBloomIntensity",        "0", "0" },
    { "setBloomThreshold",          { 0.5f },                   "getBloomThreshold",        "0.5", "0" },
    { "setBloomColoring",           { 2 },                      "getBloomColoring",         "1", "0" },
    { "setBloomMotionBlurFactor",   { -1 },                     "getBloomMotionBlurFactor", "0", "0" },
    { "setAmbientOcclusionIntensity", { 9 },                    "getAmbientOcclusionIntensity", "8", "0" },
    { "setAmbientOcclusionDistance", { 150 },                   "getAmbientOcclusionDistance", "100", "0" },
    { "setAmbientOcclusionDepthBias", { 0.5f },                 "getAmbientOcclusionDepthBias", "0.5", "0" },
    { "setColorGradingIntensity",   { 1.25f },                  "getColorGradingIntensity", "1", "0" },
    { "setColorGradingFadeTime",    { 10 },                     "getColorGradingFadeTime",  "8", "0" },
    { "setColorGradingFadeTime",    { -1 },                     "getColorGradingFadeTime",  "0", "0" },
    // Sample counts: an unsigned whole number first, then 8, 16, 24 or 32
    { "setAmbientOcclusionSampleCount", { 10 },                 "getAmbientOcclusionSampleCount", "8", "0" },
    { "setAmbientOcclusionSampleCount", { 12 },                 "getAmbientOcclusionSampleCount", "16", "0" },
    { "setAmbientOcclusionSampleCount", { 27.9f },              "getAmbientOcclusionSampleCount", "24", "0" },
    { "setAmbientOcclusionSampleCount", { 28 },                 "getAmbientOcclusionSampleCount", "32", "0" },
    { "setAmbientOcclusionSampleCount", { -1 },                 "getAmbientOcclusionSampleCount", "32", "0" },
    // Modes: low bytes, unchecked
    { "setColorGradingFilteringMode", { 258 },                  "getColorGradingFilteringMode", "2", "0" },
    { "setColorGradingFilteringMode", { -1 },                   "getColorGradingFilteringMode", "255", "0" },
    // Channel groups: master first; read back red, green, blue, then the master
    { "setColorLevels",             { 3, 1, 0.5f, 1.5f },       "getColorLevels",           "2, 1, 0.5, 1", "0, 0, 0, 0" },
    { "setColorLevels",             { -1, kNaN, 2, -1 },        "getColorLevels",           "0, 0, 2, 0", "0, 0, 0, 0" },
    { "setColorSaturation",         { 0.25f, 2, -1, 0.5f },     "getColorSaturation",       "0.25, 1, 0, 0.5", "0, 0, 0, 0" },
    { "setMonochromeFilter",        { 0.5f, 0.25f, 0.125f, 3 }, "getMonochromeFilter",      "0.5, 0.25, 0.125, 1", "0, 0, 0, 0" },
    { "setAmbientOcclusionColor",   { 0.2f, 2, -1 },            "getAmbientOcclusionColor", "0.200000003, 1, 0", "0, 0, 0" },
    { "setOceanUseFramebufferAsRefractionMap", { 1 },           "getOceanUseFramebufferAsRefractionMap", "true", "false" },
    // Without a reflector or an ocean: nothing stored, the neutral read
    { "setOceanSurfaceColor",       { 1, 1, 1 },                "getOceanSurfaceColor",     "0, 0, 0", "0, 0, 0" },
    { "setOceanSurfaceColorFactor", { 0.5f },                   "getOceanSurfaceColorFactor", "0", "0" },
    { "setOceanSurfaceColorMaxDistance", { 30 },                "getOceanSurfaceColorMaxDistance", "0", "0" },
};

// The rows hold bare names because the Lua test writes them after "S."; the native lookup needs
// the package in front.
std::string Scene_( const char *p )     { return std::string("scene.") + p; }

// The row's arguments as Lua text (NaN as 0/0)
std::string LuaArgs( const std::vector<float> &a )
{
    std::string s;
    // Each value brings its own leading comma, as the text follows the scene handle in the call.
    // Nine significant digits are enough to restore the same float, so both bindings receive equal
    // input. NaN needs 0/0, because a printed "nan" would be read by Lua as the name of a global.
    for (float f : a)
    {
        char b[32];
        std::snprintf(b, sizeof b, "%.9g", double(f));
        s += std::string(", ") + (std::isnan(f) ? "0/0" : b);
    }
    return s;
}

class AIScriptAPI_SceneLookNativeTest : public ::testing::Test
{
protected:
    std::string I( const char *pName, const std::vector<VLMX::AIVariable> &a ) { return w.Invoke(pName, a); }
    // Without an argument the handle is for the harness's own scene; the parity test passes its
    // second scene.
    VLMX::AIVariable S( Scene *p = nullptr )    { return w.MakeHandle(AIStack::kHandleScene, p ? p : w.pScene); }
    // The handle is a separate argument so that an empty variable or an object's handle can take
    // the scene's place with the same numbers behind it.
    std::vector<VLMX::AIVariable> Args( const VLMX::AIVariable &h, const std::vector<float> &a )
    {
        std::vector<VLMX::AIVariable> v = { h };
        for (float f : a) v.push_back(N(f));
        return v;
    }

    NativeCallHarness w;
};

TEST_F(AIScriptAPI_SceneLookNativeTest, EveryRowReadsBackAndGivesItsNeutralOnNoScene)
{
    w.Within([&]( )
    {
        for (const LookRow &r : aRows)
        {
            // Names the setter and its arguments in a failure, which is needed because many rows
            // share the checks below.
            SCOPED_TRACE(r.pSet + LuaArgs(r.aArgs));
            const std::string sSet = Scene_(r.pSet), sGet = Scene_(r.pGet);
            // Read first because the scene carries what earlier rows left. The refused calls have
            // to leave exactly this value, whatever it is, and not the row's neutral result.
            const std::string sBefore = I(sGet.c_str(), Args(S(), { }));
            EXPECT_EQ(I(sSet.c_str(), Args(VLMX::AIVariable(), r.aArgs)), "");
            // A valid handle of the wrong kind must count as no scene, just as an empty variable
            // does.
            EXPECT_EQ(I(sSet.c_str(), Args(w.MakeHandle(AIStack::kHandleObject, w.pObject), r.aArgs)), "");
            EXPECT_EQ(I(sGet.c_str(), Args(S(), { })), sBefore);      // no scene: nothing set
            EXPECT_EQ(I(sSet.c_str(), Args(S(), r.aArgs)), "");
            EXPECT_EQ(I(sGet.c_str(), Args(S(), { })), r.pReadBack);
            // Asked after the scene has stored a value, so a getter that fell back to the current
            // scene would return the read-back instead of the neutral text.
            EXPECT_EQ(I(sGet.c_str(), Args(VLMX::AIVariable(), { })), r.pNeutral);
            EXPECT_EQ(I(sGet.c_str(), Args(w.MakeHandle(AIStack::kHandleObject, w.pObject), { })), r.pNeutral);
        }
    });
}

TEST_F(AIScriptAPI_SceneLookNativeTest, ColourBytesAsWorkedOutByHand)
{
    Scene &s = *w.pScene;
    w.Within([&]( )
    {
        // Colour and opacity share one 32-bit value with the opacity in the low byte. 0.25 * 255 =
        // 63.75 gives 3F, and setting the colour afterwards must keep it: 7F, 00 and FF from 0.5,
        // -1 and 2, then 3F.
        I("scene.setBackgroundOpacity", { S(), N(0.25f) });         // 63
        I("scene.setBackgroundColor", { S(), N(0.5f), N(-1), N(2) });
        EXPECT_EQ(s.GetBackgroundColor().GetR8G8B8A8(), 0x7F00FF3Fu);
        // The other direction: a new opacity changes the last byte and leaves 7F00FF alone.
        I("scene.setBackgroundOpacity", { S(), N(1.5f) });
        EXPECT_EQ(s.GetBackgroundColor().GetR8G8B8A8(), 0x7F00FFFFu);
        I("scene.setBackgroundOpacity", { S(), N(0.999f) });        // 254.7 truncated
        EXPECT_EQ(s.GetBackgroundColor().GetR8G8B8A8(), 0x7F00FFFEu);
        EXPECT_EQ(I("scene.getBackgroundColor", { S() }), "0.498039216, 0, 1");
        EXPECT_EQ(I("scene.getBackgroundOpacity", { S() }), "0.996078432");
        // Truncation, not rounding: 25.5, 51 and 76.5 become 19, 33 and 4C in hex.
        I("scene.setSkyBoxColor", { S(), N(0.1f), N(0.2f), N(0.3f) });      // 25.5, 51, 76.5
        EXPECT_EQ(s.GetSkyBoxColor().GetR8G8B8A8(), 0x19334CFFu);
        // NaN gives 00, and 0.004 * 255 = 1.02 gives 01, the smallest step above black.
        I("scene.setFogColor", { S(), N(kNaN), N(1), N(0.004f) });
        EXPECT_EQ(s.GetFogColor().GetR8G8B8A8(), 0x00FF01FFu);
        I("scene.setAmbientColor", { S(), N(1), N(1), N(1) });
        I("scene.setShadowAmbientColor", { S(), N(0), N(0.5f), N(1) });
        // 0.75 * 255 = 191.25, cut to 191, which is BF.
        I("scene.setOceanUnderwaterFogColor", { S(), N(0.75f), N(0), N(0) });
        EXPECT_EQ(s.GetAmbientColor().GetR8G8B8A8(), 0xFFFFFFFFu);
        EXPECT_EQ(s.GetShadowAmbientColor().GetR8G8B8A8(), 0x007FFFFFu);
        EXPECT_EQ(s.GetOceanUnderwaterFogColor().GetR8G8B8A8(), 0xBF0000FFu);
        I("scene.setBackgroundTextureUVOffset", { S(), N(0.25f), N(-2) });
        I("scene.setBackgroundTextureUVScale", { S(), N(3), N(4) });
        // Both addressing modes keep their low byte, so 1 stays 1 and 256 becomes 0. The filtering
        // mode on the next line turns -1 into 255 the same way. None of these is checked against a
        // list of modes.
        I("scene.setBackgroundTextureAddressingMode", { S(), N(1), N(256) });
        I("scene.setBackgroundTextureFilteringMode", { S(), N(-1) });
    });
    // These settings have no row in the table, so they are read from the scene itself. Offset and
    // scale are stored as given, the negative offset included.
    EXPECT_EQ(s.GetBackgroundTextureUVOffset().x, 0.25f);
    EXPECT_EQ(s.GetBackgroundTextureUVOffset().y, -2.0f);
    EXPECT_EQ(s.GetBackgroundTextureUVScale().x, 3.0f);
    EXPECT_EQ(s.GetBackgroundTextureUVScale().y, 4.0f);
    EXPECT_EQ(s.GetBackgroundTextureWrapU(), 1);
    EXPECT_EQ(s.GetBackgroundTextureWrapV(), 0);
    EXPECT_EQ(s.GetBackgroundTextureFilteringMode(), 255);
}

// Every setter row through Lua on one scene and through the native binding on another leaves the
// same settings, read through every getter on both
TEST_F(AIScriptAPI_SceneLookNativeTest, ParityWithTheLuaBinding)
{
    // Gives the temporary scene's reference back through Release on every way out, also when an
    // ASSERT leaves the test early.
    struct Releaser { void operator()( Scene *p ) const { p->Release(); } };
    std::unique_ptr<Scene, Releaser> pHeld(Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr));
    ASSERT_NE(pHeld, nullptr);
    std::string sLua = "local S, h = scene, __handle(4) ";
    // Writes the whole table into one script in table order. The native loop below keeps the same
    // order, so repeated setters end on the same row on both scenes.
    for (const LookRow &r : aRows)
        sLua += "S." + std::string(r.pSet) + "(h" + LuaArgs(r.aArgs) + ") ";
    sLua += "S.setBackgroundTextureAddressingMode(h, 1, 257) S.setBackgroundTextureFilteringMode(h, 2) "
            "S.setBackgroundTextureUVOffset(h, 0.5, 3) S.setBackgroundTextureUVScale(h, -1, 2)";
    // The setters return nothing, so an empty text is the sign that the script ran to its end.
    // With anything else the comparison below would mean little, hence ASSERT.
    ASSERT_EQ(w.Call(sLua), "");
    w.Within([&]( )
    {
        // The second scene is set natively alone; the first was set by Lua alone. Swapping the two
        // handles would hide a difference between the bindings.
        const VLMX::AIVariable h = S(pHeld.get());
        for (const LookRow &r : aRows)
            I(Scene_(r.pSet).c_str(), Args(h, r.aArgs));
        I("scene.setBackgroundTextureAddressingMode", Args(h, { 1, 257 }));
        I("scene.setBackgroundTextureFilteringMode", Args(h, { 2 }));
        I("scene.setBackgroundTextureUVOffset", Args(h, { 0.5f, 3 }));
        I("scene.setBackgroundTextureUVScale", Args(h, { -1, 2 }));
        // Both scenes are read through the native getters, so this compares what was stored and
        // not how Lua returns it.
        for (const LookRow &r : aRows)
        {
            const std::string sGet = Scene_(r.pGet);
            EXPECT_EQ(I(sGet.c_str(), Args(h, { })), I(sGet.c_str(), Args(S(), { }))) << r.pGet;
        }
    });
    // Goes past the getters for the values that have none in the table, such as addressing,
    // filtering and UV settings, and for the raw background bytes, where colour and opacity sit
    // together.
    const Scene &a = *w.pScene, &b = *pHeld;
    EXPECT_EQ(a.GetBackgroundColor().GetR8G8B8A8(), b.GetBackgroundColor().GetR8G8B8A8());
    EXPECT_EQ(a.GetBackgroundTextureWrapU(), b.GetBackgroundTextureWrapU());
    EXPECT_EQ(a.GetBackgroundTextureWrapV(), b.GetBackgroundTextureWrapV());
    EXPECT_EQ(a.GetBackgroundTextureFilteringMode(), b.GetBackgroundTextureFilteringMode());
    EXPECT_EQ(a.GetBackgroundTextureUVOffset().y, b.GetBackgroundTextureUVOffset().y);
    EXPECT_EQ(a.GetBackgroundTextureUVScale().x, b.GetBackgroundTextureUVScale().x);
    EXPECT_EQ(a.GetSSAOSamples(), b.GetSSAOSamples());
    // Equality alone would also hold if neither binding had set anything. The last sample count
    // row passes -1, so both scenes must stand at 32.
    EXPECT_EQ(a.GetSSAOSamples(), 32.0f);
}

TEST_F(AIScriptAPI_SceneLookNativeTest, OceanWithAndWithoutAReflector)
{
    Scene &s = *w.pScene;
    // Kept outside the lambda because GTEST_SKIP and ASSERT return from the function they stand
    // in: inside, they would leave the lambda and the test would go on.
    std::string sCreated;
    w.Within([&]( )
    {
        // With no ocean the height is 0 and the normal points straight up, the same answer as for
        // a missing scene. These checks have to come before the successful createOcean below.
        EXPECT_EQ(I("scene.getOceanHeight", { S(), N(1), N(2) }), "0");
        EXPECT_EQ(I("scene.getOceanNormal", { S(), N(1), N(2) }), "0, 1, 0");
        EXPECT_EQ(I("scene.getOceanNormal", { VLMX::AIVariable(), N(1), N(2) }), "0, 1, 0");
        EXPECT_EQ(I("scene.createOcean", { S(), N(48), N(1), N(1) }), "false");             // not a power of two
        EXPECT_EQ(I("scene.createOcean", { VLMX::AIVariable(), N(64), N(1), N(1) }), "false");
        EXPECT_EQ(I("scene.createOcean", { S(), N(65536), N(1), N(1) }), "false");          // low 16 bits: 0
        // 65600 - 65536 = 64, a power of two, so this call is the one that may succeed; the grid
        // size read below shows that 64 was used.
        sCreated = I("scene.createOcean", { S(), N(65600), N(2), N(1) });                    // low 16 bits: 64
    });
    if (sCreated != "true") GTEST_SKIP() << "the ocean needs a graphics device that makes meshes here: " << sCreated;
    EXPECT_EQ(s.GetOceanGridSize(), 64);
    // The reflector is looked for after two frames have run. The surface colour setters store
    // nothing without one, as the last rows of the table show, so the checks on them come after
    // this.
    w.Frames(2);
    ASSERT_NE(s.GetOceanReflector(), nullptr);
    w.Within([&]( )
    {
        // The points include negative and fractional coordinates. Each expected text is printed
        // from the scene's own answer with %.9g, as the wave heights cannot be written down
        // beforehand. No frame runs between the two readings, so they describe the same surface.
        const float aPoints[][2] = { { 1, 2 }, { -7.5f, 30 }, { 100, -3 } };
        for (const auto &p : aPoints)
        {
            char b[64];
            std::snprintf(b, sizeof b, "%.9g", double(s.GetOceanHeightAtPoint(p[0], p[1])));
            EXPECT_EQ(I("scene.getOceanHeight", { S(), N(p[0]), N(p[1]) }), b);
            const Vector3 v = s.GetOceanNormalAtPoint(p[0], p[1]);
            std::snprintf(b, sizeof b, "%.9g, %.9g, %.9g", double(v.x), double(v.y), double(v.z));
            EXPECT_EQ(I("scene.getOceanNormal", { S(), N(p[0]), N(p[1]) }), b);
        }
        // The same call that reads back 0 in the table stores its value now that a reflector
        // exists.
        I("scene.setOceanSurfaceColorMaxDistance", { S(), N(30) });
        EXPECT_EQ(I("scene.getOceanSurfaceColorMaxDistance", { S() }), "30");
        // The factor lies in the low byte of the reflection colour, as opacity does in the
        // background. 1.5 is limited to FF and the colour set next must keep it: FF, 00, 7F, then
        // FF.
        I("scene.setOceanSurfaceColorFactor", { S(), N(1.5f) });
        I("scene.setOceanSurfaceColor", { S(), N(1), N(0), N(0.5f) });
        EXPECT_EQ(s.GetOceanReflectionColor().GetR8G8B8A8(), 0xFF007FFFu);
        // NaN puts the factor at 00, and the three colour bytes stay.
        I("scene.setOceanSurfaceColorFactor", { S(), N(kNaN) });
        EXPECT_EQ(s.GetOceanReflectionColor().GetR8G8B8A8(), 0xFF007F00u);
        EXPECT_EQ(I("scene.getOceanSurfaceColor", { S() }), "1, 0, 0.498039216");
        EXPECT_EQ(I("scene.getOceanSurfaceColorFactor", { S() }), "0");
        // Within the same run the getters must already answer as they did before there was an
        // ocean.
        I("scene.destroyOcean", { S() });
        EXPECT_EQ(I("scene.getOceanHeight", { S(), N(1), N(2) }), "0");
        EXPECT_EQ(I("scene.getOceanSurfaceColorMaxDistance", { S() }), "0");
    });
    EXPECT_FALSE(s.HasOcean());
    EXPECT_EQ(s.GetOceanReflector(), nullptr);
    EXPECT_EQ(s.GetOceanFoamMap(), nullptr);
}

// Named maps ----------------------------------------------------------------------------------------

class AIScriptAPI_SceneLookNativeMapTest : public AIScriptAPI_SceneLookNativeTest
{
protected:
    // Faces and the tests rely on the order: index 0 is "Sky/A" and index 1 "Sky/B". The pixel map
    // has a name of its own, so that looking it up as a texture must fail.
    void SetUp( ) override
    {
        ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
        for (const char *p : { "Sky/A", "Sky/B" })
            aTextures.push_back(static_cast<GFXTexture *>(f->CreatePersistantResource(Resource::kTypeTexture, String(p))));
        pPixelMap = static_cast<GFXPixelMap *>(f->CreatePersistantResource(Resource::kTypePixelMap, String("Maps/Back")));
        ASSERT_TRUE(aTextures[0] && aTextures[1] && pPixelMap);
    }
    void TearDown( ) override
    {
        // The harness, a member of the base class, still holds its scene here. The scene lets go
        // of the maps before the fixture gives its own references back.
        Scene &s = *w.pScene;
        s.SetBackgroundTexture(nullptr);
        s.SetBackgroundPixelMap(nullptr);
        s.SetOceanFoamMap(nullptr);
        s.SetSkyBoxTexturePositiveX(nullptr); s.SetSkyBoxTextureNegativeX(nullptr);
        s.SetSkyBoxTexturePositiveY(nullptr); s.SetSkyBoxTextureNegativeY(nullptr);
        s.SetSkyBoxTexturePositiveZ(nullptr); s.SetSkyBoxTextureNegativeZ(nullptr);
        // Fading to none moves the current table into the previous slot, as ColorGradingTexture
        // checks, so one call should not be taken to empty both slots.
        s.SetColorGradingLUT(nullptr);
        s.SetColorGradingLUT(nullptr);
        for (GFXTexture *t : aTextures) t->Release();
        pPixelMap->Release();
    }
    // The six faces as +X -X +Y -Y +Z -Z: "A", "B" or "-"
    std::string Faces( ) const
    {
        const Scene &s = *w.pScene;
        std::string r;
        // Any texture other than the first prints as B, which is right as long as the fixture
        // makes just these two.
        for (GFXTexture *t : { s.GetSkyBoxTexturePositiveX(), s.GetSkyBoxTextureNegativeX(), s.GetSkyBoxTexturePositiveY(),
                               s.GetSkyBoxTextureNegativeY(), s.GetSkyBoxTexturePositiveZ(), s.GetSkyBoxTextureNegativeZ() })
            r += t == nullptr ? '-' : (t == aTextures[0] ? 'A' : 'B');
        return r;
    }

    std::vector<GFXTexture *> aTextures;
    GFXPixelMap *pPixelMap = nullptr;
};

TEST_F(AIScriptAPI_SceneLookNativeMapTest, SkyBoxFacesByTheLowByte)
{
    // The steps build on one another, and each text is the state of the whole box after its step.
    // Face numbers do not follow the printed order: 0 is -Z, 1 +X, 2 +Z, 3 -X, 4 +Y and 5 -Y. 6
    // and -1, whose low byte is 255, name no face and change nothing. An unknown name clears the
    // face just as the empty one does. 257 means face 1, and 260 means face 4.
    const struct { float fFace; const char *pName; const char *pFaces; } aSteps[] = {
        { 0, "Sky/A", "-----A" }, { 1, "Sky/A", "A----A" }, { 2, "Sky/B", "A---BA" }, { 3, "Sky/B", "AB--BA" },
        { 4, "Sky/A", "ABA-BA" }, { 5, "Sky/B", "ABABBA" }, { 6, "Sky/B", "ABABBA" }, { -1, "Sky/B", "ABABBA" },
        { 0, "NoSuchMap", "ABABB-" }, { 257, "", "-BABB-" }, { 256 + 4, "Sky/B", "-BBBB-" },
    };
    // Taken before a face is set. "Sky/A" is put on three faces and leaves them in three ways: an
    // unknown name, an empty name and another texture taking its place.
    const uint32_t iA = aTextures[0]->GetRefCount();
    w.Within([&]( )
    {
        for (const auto &r : aSteps)
        {
            I("scene.setSkyBoxFaceMap", { S(), N(r.fFace), T(r.pName) });
            EXPECT_EQ(Faces(), r.pFaces) << r.fFace << " " << r.pName;
        }
        // With no scene this must do nothing; otherwise +X would show A in the check below.
        I("scene.setSkyBoxFaceMap", { VLMX::AIVariable(), N(1), T("Sky/A") });
    });
    EXPECT_EQ(Faces(), "-BBBB-");
    EXPECT_EQ(aTextures[0]->GetRefCount(), iA);                     // no face holds A any more
}

TEST_F(AIScriptAPI_SceneLookNativeMapTest, BackgroundMapsKeepTheirsAndTheFoamMapGoesForUnknownNames)
{
    Scene &s = *w.pScene;
    // Start values, so that the checks below count just the references the scene takes: two on
    // "Sky/A", as background and as foam map, and one on the pixel map.
    const uint32_t iA = aTextures[0]->GetRefCount(), iP = pPixelMap->GetRefCount();
    w.Within([&]( )
    {
        I("scene.setBackgroundTexture", { S(), T("Sky/A") });
        I("scene.setBackgroundPixelMap", { S(), T("Maps/Back") });
        I("scene.setOceanFoamMap", { S(), T("Sky/A") });
        EXPECT_EQ(s.GetBackgroundTexture(), aTextures[0]);
        EXPECT_EQ(s.GetBackgroundPixelMap(), pPixelMap);
        EXPECT_EQ(s.GetOceanFoamMap(), aTextures[0]);
        EXPECT_EQ(aTextures[0]->GetRefCount(), iA + 2);
        EXPECT_EQ(pPixelMap->GetRefCount(), iP + 1);
        // The same unknown name has two outcomes: both background maps stay, while the foam map is
        // dropped. That is why "Sky/A" falls from two extra references to one.
        for (const char *p : { "scene.setBackgroundTexture", "scene.setBackgroundPixelMap", "scene.setOceanFoamMap" })
            I(p, { S(), T("NoSuchMap") });
        I("scene.setBackgroundTexture", { S(), T("Maps/Back") });   // a pixel map's name is no texture
        EXPECT_EQ(s.GetBackgroundTexture(), aTextures[0]);
        EXPECT_EQ(s.GetBackgroundPixelMap(), pPixelMap);
        EXPECT_EQ(s.GetOceanFoamMap(), nullptr);
        EXPECT_EQ(aTextures[0]->GetRefCount(), iA + 1);
        // For the background maps an empty name, not an unknown one, is what removes them. The
        // counts after the block show that the references were returned.
        I("scene.setBackgroundTexture", { S(), T("") });
        I("scene.setBackgroundPixelMap", { S(), B(true) });          // a boolean reads as the empty name
        EXPECT_EQ(s.GetBackgroundTexture(), nullptr);
        EXPECT_EQ(s.GetBackgroundPixelMap(), nullptr);
    });
    EXPECT_EQ(aTextures[0]->GetRefCount(), iA);
    EXPECT_EQ(pPixelMap->GetRefCount(), iP);
}

TEST_F(AIScriptAPI_SceneLookNativeMapTest, ColorGradingTexture)
{
    // Stands in for the graphics device while the textures are made, with size limits that leave
    // room for the 4 x 4 x 4 volume.
    TextureBackend b;
    b.Caps().iMaxTextureSize = 64;
    b.Caps().iMaxVolumeTextureSize = 64;
    // 4 * 4 * 4 texels of four bytes, 256 bytes. The flat texture below uses a quarter of them, 64
    // bytes for 4 x 4 texels.
    std::vector<uint8_t> aPixels(4 * 4 * 4 * 4, 0x80);
    ASSERT_TRUE(aTextures[1]->CreateFromMemory(GFXTexture::kFormatR8G8B8A8, GFXTexture::kUsageStatic, 0, 4, 4, 4, aPixels.data(), aPixels.size(), 1, 0));
    ASSERT_TRUE(aTextures[0]->CreateFromMemory(GFXTexture::kFormatR8G8B8A8, GFXTexture::kUsageStatic, 0, 4, 4, 1, aPixels.data(), aPixels.size() / 4, 1, 0));
    ASSERT_TRUE(aTextures[1]->Is3D());
    Scene &s = *w.pScene;
    // Throws away earlier messages, so that entry 0 read at the end comes from the calls below.
    w.TakeLog();
    w.Within([&]( )
    {
        // With no table set, an empty name must not start a fade, so the previous slot stays
        // empty.
        I("scene.setColorGradingTexture", { S(), T("") });          // none set: nothing
        EXPECT_EQ(s.GetColorGradingPreviousLUT(), nullptr);
        I("scene.setColorGradingTexture", { S(), T("Sky/B") });
        EXPECT_EQ(s.GetColorGradingLUT(), aTextures[1]);
        EXPECT_EQ(s.GetColorGradingPreviousLUT(), nullptr);
        // Moves the fade on before the same name is set again. A setter that restarted it would
        // put the cursor back to 0, as the fade to none further down does, and would show up in
        // the comparison.
        s.AdvanceColorGradingLUTCrossfade(0.25f);
        const float fCursor = s.GetColorGradingLUTCrossfadeCursor();
        const uint32_t iB = aTextures[1]->GetRefCount();
        I("scene.setColorGradingTexture", { S(), T("Sky/B") });     // the current one again: nothing
        EXPECT_EQ(s.GetColorGradingLUTCrossfadeCursor(), fCursor);
        EXPECT_EQ(aTextures[1]->GetRefCount(), iB);
        // The flat texture and the unknown name both leave the current table in place, but the
        // flat one also logs a warning.
        I("scene.setColorGradingTexture", { S(), T("Sky/A") });     // two-dimensional: refused
        I("scene.setColorGradingTexture", { S(), T("NoSuchMap") });
        EXPECT_EQ(s.GetColorGradingLUT(), aTextures[1]);
        // The table moves from the current slot to the previous one and the cursor starts at 0, so
        // the fade has something to fade from.
        I("scene.setColorGradingTexture", { S(), T("") });          // a fade to none
        EXPECT_EQ(s.GetColorGradingLUT(), nullptr);
        EXPECT_EQ(s.GetColorGradingPreviousLUT(), aTextures[1]);
        EXPECT_EQ(s.GetColorGradingLUTCrossfadeCursor(), 0.0f);
    });
    const std::vector<std::string> aLog = w.TakeLog();
    ASSERT_FALSE(aLog.empty());
    // Being the first entry, it also shows that the calls before the refusal, with an empty name
    // and with "Sky/B" twice, logged nothing.
    EXPECT_EQ(aLog[0], "warning 2 Volume texture required for color grading LUT, ignoring this one: Sky/A");
}

} // namespace
