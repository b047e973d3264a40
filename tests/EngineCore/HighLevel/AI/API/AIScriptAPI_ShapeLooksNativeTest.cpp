// Package "shape" through its native callbacks (materials, map overrides, UV transforms, movies,
// material overrides, curves, vertex colours): each row run natively on one shape and through the
// Lua binding on its twin, then every getter compared between the two; argument counts, hostile
// handles and indexes; a vertex colour's bytes in the locked data. Resources:
// support/ShapeLookFixtures.h.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Shape.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/NativeCallHarness.h"
#include "support/ObjectScriptCase.h"
#include "support/ShapeFixtures.h"
#include "support/ShapeLookFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;
using VelmoTest::ScriptObjects;

namespace {

// Each test gets a fresh fixture, so a shape changed by one test starts clean in the next. Native
// and Lua take the same object number and the same argument text and return the results as one
// string, which is what lets a row be compared between the bindings by plain text equality.
class AIScriptAPI_ShapeLooksNativeTest : public ::testing::Test
{
protected:
    // 1 and 2 twin shapes of two subsets, 3 a shape without instance, 4 a plain object, 5 a shape
    // whose runtime mesh has no subset
    void SetUp( ) override
    {
        // The objects made after this are addressed by their order: the first Make is number 1,
        // the next number 2, and so on. Adding a shape anywhere but at the end shifts the numbers
        // that the tests pass in.
        oObjects.Attach(w);
        for (int i = 0; i < 2; ++i)
        {
            // Each twin gets a mesh of its own, so a change made through one shape cannot show up
            // on the other and hide a difference between the bindings.
            GFXMesh *m = ShapeFixtures::MakeTwoSubsetMesh(false);
            ShapeFixtures::ShowMesh(oObjects.Make(Object::kTypeShape), m);
            // The local pointer is given up only after ShowMesh has handed the mesh to the shape.
            // Releasing it earlier could leave ShowMesh with a destroyed mesh.
            if (m) m->Release();
        }
        oObjects.Make(Object::kTypeShape);
        oObjects.Make(0);
        AIScriptAPI_Shape::CreateRuntimeMesh(oObjects.Make(Object::kTypeShape), false);
        // A fatal failure here skips the test body, but TearDown still runs. The rows look up
        // materials and maps by name, so without the resources their results would mean nothing.
        ASSERT_TRUE(oResources.Make());
    }
    // Undoes SetUp in reverse: first the objects, then the resources whose materials and maps were
    // put on them.
    void TearDown( ) override   { oObjects.Detach(); oResources.Release(); }

    static VLMX::AIVariable N( float f )            { VLMX::AIVariable v; v.SetNumberValue(f); return v; }
    static VLMX::AIVariable T( const char *p )      { VLMX::AIVariable v; v.SetStringValue(p); return v; }
    static VLMX::AIVariable Nil( )                  { return VLMX::AIVariable(); }
    // Object numbers count from 1, as in the script's __obj(i), so 0 is not a valid number here.
    VLMX::AIVariable O( size_t i )                  { return w.MakeHandle(AIStack::kHandleObject, oObjects.At(i - 1)); }

    // "1, 'Bark', nil, 2.5": the Lua argument text as native values (texts hold no comma)
    std::vector<VLMX::AIVariable> Values( const std::string &s )
    {
        // An empty argument text yields no values at all, because getline fails at once on an
        // empty stream. This is how getters such as getCurveCount get the object as their sole
        // argument.
        std::vector<VLMX::AIVariable> a;
        std::stringstream in(s);
        std::string t;
        while (std::getline(in, t, ','))
        {
            while (!t.empty() && t[0] == ' ') t.erase(0, 1);
            // Only a piece with nothing in it is dropped. An empty text is written as two quotes,
            // has length 2 and so stays an argument.
            if (t.empty()) continue;
            // A nil is added as an empty variable and still counts as an argument, which matters
            // to callbacks that look at the argument count. For a quoted text the quotes are cut
            // off ('Bark' of 6 characters gives the 4 from position 1), and c_str() is taken from
            // the copy in oTexts because the next getline overwrites t.
            if (t == "nil") a.push_back(Nil());
            else if (t[0] == '\'') { oTexts.push_back(t.substr(1, t.size() - 2)); a.push_back(T(oTexts.back().c_str())); }
            else a.push_back(N(std::strtof(t.c_str(), nullptr)));
        }
        return a;
    }
    // The native callback on object i (or a value given in place of it) with the arguments
    std::string Native( const char *pName, size_t i, const std::string &sArgs )
    {
        std::vector<VLMX::AIVariable> a = Values(sArgs);
        // The object goes in front, so the callback sees one argument more than the text lists:
        // "0, 'Reel', 4, 0" makes five. The tests' comments on argument counts include the object.
        a.insert(a.begin(), O(i));
        return w.Invoke((std::string("shape.") + pName).c_str(), a);
    }
    std::string Lua( const char *pName, size_t i, const std::string &sArgs )
    {
        // The argument text is pasted unchanged into the script, with the comma left out when
        // there is none. For example, getCurvePoint on object 2 with "0, 1" becomes: return
        // shape.getCurvePoint(__obj(2), 0, 1).
        return w.Call(std::string("return shape.") + pName + "(__obj(" + std::to_string(i) + ")" + (sArgs.empty() ? "" : ", ") + sArgs + ")");
    }
    // Takes the same numbers as Native and Lua, and lets a test check the instance itself instead
    // of trusting a getter of the binding under test.
    GFXMeshInstance *InstanceOf( size_t i ) const   { return AIScriptAPI_Shape::GetMeshInstance(oObjects.At(i - 1)); }

    NativeCallHarness           w;
    ScriptObjects               oObjects;
    ShapeLookFixtures::Resources oResources;
    // Backing store for the text arguments made by Values. It only grows during a test.
    std::vector<std::string>    oTexts;
};

// One call: the name without the "shape." prefix and the arguments without the object. Rows of the
// setter table build on one another, so their order decides the end state. Rows of the getter
// table are also referred to by position in the spot checks, so a new getter belongs at the end
// unless those indexes are moved too.
struct Row { const char *pName, *pArgs; };

// Setters, in order, on both twins
const Row aSetters[] = {
    { "setMeshSubsetMaterial", "0, 'Wood'" }, { "setMeshSubsetMaterial", "1, 'Nope'" }, { "setMeshMaterial", "'Pool'" },
    { "setMeshSubsetMaterial", "1, 'Screen'" }, { "setMeshSubsetMaterial", "0, 'Wood'" }, { "setMeshSubsetMaterial", "3, 'Glass'" },
    { "overrideMeshSubsetMaterialEffectMap0", "0, 'Bark'" }, { "overrideMeshSubsetMaterialEffectMap0", "1, 'Reel2', 4" },
    { "overrideMeshSubsetMaterialEffectMap0", "0, 'Reel', 4, 0" }, { "overrideMeshSubsetMaterialEffectMap1", "0, 'Ripples', 258" },
    { "overrideMeshSubsetMaterialEffectMap1", "1, 'Ripples', 9" }, { "overrideMeshSubsetMaterialNormalMap", "2, ''" },
    { "overrideMeshMaterialSpecularMap", "'Canvas', 5" }, { "overrideMeshMaterialNormalMap", "'Mirror', 3, 1" },
    { "overrideMeshMaterialEffectMap1", "'', 0" }, { "overrideMeshSubsetMaterialEffectMap1", "1, 'Mirror', nil" },
    { "setMeshSubsetMaterialEffectMap0AdditionalUVOffset", "0, 0.1, -0.2" }, { "setMeshSubsetMaterialEffectMap0AdditionalUVScale", "1, 1, 1.00001" },
    { "setMeshSubsetMaterialEffectMap0AdditionalUVRotation", "0, 0.5, 0.5, 90" }, { "setMeshSubsetMaterialEffectMap1AdditionalUVOffset", "1, 3, 4" },
    { "setMeshSubsetMaterialEffectMap1AdditionalUVScale", "0, 2, 0.5" }, { "setMeshSubsetMaterialEffectMap1AdditionalUVRotation", "1, 0.25, 0, -45" },
    { "overrideMeshSubsetMaterialEmissive", "0, 2, -1, 0.5, 0.004" }, { "overrideMeshSubsetMaterialAmbient", "1, 0.1, 0.2, 0.3, 0" },
    { "overrideMeshSubsetMaterialDiffuse", "4, 1, 1, 1, 1" }, { "overrideMeshSubsetMaterialShininess", "0, 2, 0.5" },
    { "overrideMeshSubsetMaterialOpacity", "1, 0.5, 0.0000011" }, { "overrideMeshSubsetMaterialOpacityThreshold", "0, -1, 7" },
    { "overrideMeshSubsetMaterialEffectIntensity", "1, 0.75, -3" }, { "overrideMeshMaterialSpecular", "0.2, 0.4, 0.6, 0.8" },
    { "overrideMeshMaterialEmissive", "1, 0, 0, 0.003" }, { "overrideMeshSubsetMaterialSpecular", "-1, 1, 1, 1, 1" },
    { "addCurve", "1" }, { "addCurve", "256" }, { "addCurvePoint", "0, 0, 0, 0" }, { "addCurvePoint", "0, 2, 0, 0" },
    { "addCurvePoint", "0, 2, 2, 0" }, { "addCurvePoint", "1, 0, 0, 1" }, { "setCurvePoint", "0, 1, 4, 0, 0" }, { "setCurvePoint", "0, 9, 1, 1, 1" },
    { "setCurveStartColor", "0, 1, 0, 0" }, { "setCurveEndColor", "0, 0, 0, 1" }, { "setCurveEndOpacity", "0, 0.5" }, { "setCurveStartOpacity", "1, 2" },
    { "removeCurvePoint", "0, 5" }, { "createMeshSubsetVertexColorBuffer", "1" }, { "setMeshSubsetVertexColorBufferDynamic", "1, true" },
};

// Getters compared between the bindings
const Row aGetters[] = {
    { "getMeshSubsetCount", "" }, { "getMeshSubsetMaterialName", "0" }, { "getMeshSubsetMaterialName", "1" }, { "getMeshSubsetMaterialName", "3" },
    { "getMeshSubsetMaterialName", "-1" }, { "compareMeshSubsetMaterial", "0, 'Wood'" }, { "compareMeshSubsetMaterial", "0, 'wood'" },
    { "getMeshSubsetMaterialEffectMap0Override", "0" }, { "getMeshSubsetMaterialEffectMap0Override", "1" }, { "getMeshSubsetMaterialEffectMap0Override", "7" },
    { "getMeshSubsetMaterialEffectMap1Override", "0" }, { "getMeshSubsetMaterialEffectMap1Override", "1" }, { "getMeshSubsetMaterialNormalMapOverride", "1" },
    { "getMeshSubsetMaterialNormalMapOverride", "2" }, { "getMeshSubsetMaterialSpecularMapOverride", "0" }, { "getMeshSubsetMaterialSpecularMapOverride", "-1" },
    { "getMeshSubsetMaterialEffectMap0", "0" }, { "getMeshSubsetMaterialEffectMap0", "1" }, { "getMeshSubsetMaterialEffectMap0", "3" },
    { "getMeshSubsetMaterialEffectMap1", "0" }, { "getMeshSubsetMaterialNormalMap", "0" }, { "getMeshSubsetMaterialSpecularMap", "0" },
    { "getMeshSubsetMaterialSpecularMap", "2" },
    { "getMeshSubsetMaterialEffectMap0AdditionalUVOffset", "0" }, { "getMeshSubsetMaterialEffectMap0AdditionalUVScale", "1" },
    { "getMeshSubsetMaterialEffectMap0AdditionalUVRotation", "0" }, { "getMeshSubsetMaterialEffectMap1AdditionalUVOffset", "1" },
    { "getMeshSubsetMaterialEffectMap1AdditionalUVScale", "0" }, { "getMeshSubsetMaterialEffectMap1AdditionalUVRotation", "1" },
    { "getMeshSubsetMaterialEffectMap1AdditionalUVScale", "9" }, { "getMeshSubsetMaterialEffectMap0MovieBufferingProgress", "0" },
    { "getMeshSubsetMaterialEffectMap0MoviePlaybackProgress", "1" }, { "getMeshSubsetMaterialEffectMap0MoviePlaybackCursor", "2" },
    { "getMeshSubsetMaterialEmissiveOverride", "0" }, { "getMeshSubsetMaterialEmissiveOverride", "1" }, { "getMeshSubsetMaterialAmbientOverride", "1" },
    { "getMeshSubsetMaterialDiffuseOverride", "4" }, { "getMeshSubsetMaterialDiffuseOverride", "9" }, { "getMeshSubsetMaterialSpecularOverride", "1" },
    { "getMeshSubsetMaterialShininessOverride", "0" }, { "getMeshSubsetMaterialShininessOverride", "9" }, { "getMeshSubsetMaterialOpacityOverride", "1" },
    { "getMeshSubsetMaterialOpacityOverride", "9" }, { "getMeshSubsetMaterialOpacityThresholdOverride", "0" },
    { "getMeshSubsetMaterialEffectIntensityOverride", "1" }, { "getMeshSubsetMaterialEffectIntensityOverride", "9" },
    { "getCurveCount", "" }, { "getCurvePointCount", "0" }, { "getCurvePointCount", "1" }, { "getCurvePoint", "0, 1" }, { "getCurvePoint", "0, 3" },
    { "getCurvePoint", "-1, 0" }, { "getCurveStartColor", "0" }, { "getCurveEndColor", "0" }, { "getCurveStartColor", "1" },
    { "evaluateCurve", "0, 0.5" }, { "evaluateCurve", "0, -1" }, { "evaluateCurve", "0, 7" }, { "evaluateCurve", "1, 0.5" }, { "evaluateCurve", "2, 0.5" },
    { "getCurveLength", "0" }, { "getCurveLength", "1" }, { "getMeshSubsetVertexColorCount", "1" }, { "getMeshSubsetVertexColorCount", "0" },
    { "isMeshSubsetVertexColorBufferDynamic", "1" }, { "getMeshSubsetVertexColor", "1, 0" },
};

TEST_F(AIScriptAPI_ShapeLooksNativeTest, EveryCallbackIsRegistered)
{
    // The tables hold bare names while the native lookup wants the full one. A misspelt row is
    // reported here by name instead of only as an odd result in the comparison.
    for (const auto &r : aSetters) EXPECT_NE(NativeCallHarness::Find((std::string("shape.") + r.pName).c_str()), nullptr) << r.pName;
    for (const auto &r : aGetters) EXPECT_NE(NativeCallHarness::Find((std::string("shape.") + r.pName).c_str()), nullptr) << r.pName;
    // These names resemble registered ones but must have no native callback. Registering one of
    // them means changing this list.
    for (const char *p : { "shape.overrideMeshSubsetMaterialFresnel", "shape.setMeshAdditionalDiffuse", "shape.getMeshSubsetMaterialFresnelOverride" })
        EXPECT_EQ(NativeCallHarness::Find(p), nullptr) << p;
}

// The twins end equal: the records, the curves and every getter
TEST_F(AIScriptAPI_ShapeLooksNativeTest, NativeAndLuaLeaveEqualRecords)
{
    std::vector<std::string> aSet;
    // The native results are gathered inside Within and compared afterwards, since the Lua calls
    // are made outside it. Each row adds exactly one string, so position k in the results matches
    // row k of the table.
    w.Within([&]( ) { for (const auto &r : aSetters) aSet.push_back(Native(r.pName, 1, r.pArgs)); });
    // The second twin gets the same rows in the same order. The setters' own return values are
    // compared as well, including those of rows with bad indexes such as -1 or 9.
    for (size_t k = 0; k < std::size(aSetters); ++k) EXPECT_EQ(aSet[k], Lua(aSetters[k].pName, 2, aSetters[k].pArgs)) << aSetters[k].pName;
    std::vector<std::string> aNative;
    // Reads start only once both twins have been through the whole setter table, so the getters
    // see the end state and not a step on the way.
    w.Within([&]( ) { for (const auto &r : aGetters) aNative.push_back(Native(r.pName, 1, r.pArgs)); });
    for (size_t k = 0; k < std::size(aGetters); ++k)
        EXPECT_EQ(aNative[k], Lua(aGetters[k].pName, 2, aGetters[k].pArgs)) << aGetters[k].pName << "(" << aGetters[k].pArgs << ")";
    const GFXMeshInstance *a = InstanceOf(1), *b = InstanceOf(2);
    // Setting an override at index i grows the records to i + 1. The highest index accepted from
    // the setter rows is 4, in the diffuse row, hence five records although the mesh has two
    // subsets. The assertion also keeps the loop below within range.
    ASSERT_EQ(a->GetOverriddenParamsCount(), 5u);
    ASSERT_EQ(b->GetOverriddenParamsCount(), 5u);
    for (uint32_t i = 0; i < 5; ++i)
    {
        // The flags are compared along with the values, because a parameter that is stored but not
        // marked as overridden would look the same in the value checks alone.
        EXPECT_EQ(a->GetOverriddenMaterialParameterFlags(i).GetBits(), b->GetOverriddenMaterialParameterFlags(i).GetBits()) << i;
        EXPECT_EQ(a->GetOverriddenBaseMap(i), b->GetOverriddenBaseMap(i)) << i;
        EXPECT_EQ(a->GetOverriddenEffectMap(i), b->GetOverriddenEffectMap(i)) << i;
        EXPECT_EQ(a->GetOverriddenNormalMap(i), b->GetOverriddenNormalMap(i)) << i;
        EXPECT_EQ(a->GetOverriddenSpecularMap(i), b->GetOverriddenSpecularMap(i)) << i;
        // Colours are compared in their packed 8-bit form, so differences too small to change a
        // byte do not count.
        EXPECT_EQ(a->GetOverriddenEmissive(i).GetR8G8B8A8(), b->GetOverriddenEmissive(i).GetR8G8B8A8()) << i;
        EXPECT_EQ(a->GetOverriddenSpecular(i).GetR8G8B8A8(), b->GetOverriddenSpecular(i).GetR8G8B8A8()) << i;
    }
    // Material slots are counted apart from the override records: setMeshSubsetMaterial changes
    // the first, the override setters the second.
    EXPECT_EQ(a->GetMaterialCount(), b->GetMaterialCount());
    // Spot values worked out by hand
    EXPECT_EQ(aNative[7], "\"Bark\", 1");                  // five arguments: "Reel" looked up as a texture, not found
    // Here the kind is read: object, subset, name and kind make the full four arguments, and the
    // getter reports the 4 back after the name.
    EXPECT_EQ(aNative[8], "\"Reel2\", 4");
    EXPECT_EQ(aNative[11], "\"\"");                         // cleared by the whole mesh; an explicit nil kind installs nothing
    EXPECT_EQ(aNative[12], "\"\"");                         // "Mirror" with four arguments: looked up as a texture
    EXPECT_EQ(aNative[14], "\"Canvas\"");                   // the name only
    EXPECT_EQ(aNative[33], "1, 0, 0, 0");                   // the whole-mesh emissive of factor 0.003 (byte 0) came last
}

// The map kind is read only with the full argument count; 257 is a texture, 9 nothing
TEST_F(AIScriptAPI_ShapeLooksNativeTest, MapKindByArgumentCount)
{
    w.Within([&]( )
    {
        // Reads back the override of subset 0 after each step. A step that is refused must leave
        // the previous override standing, so the expected text then repeats.
        const auto o = [&]( ) { return Native("getMeshSubsetMaterialEffectMap0Override", 1, "0"); };
        Native("overrideMeshSubsetMaterialEffectMap0", 1, "0, 'Bark'");
        EXPECT_EQ(o(), "\"Bark\", 1");
        Native("overrideMeshSubsetMaterialEffectMap0", 1, "0, 'Reel', 4");
        EXPECT_EQ(o(), "\"Reel\", 4");
        // Kind 9 matches nothing, and the call neither replaces nor clears the override: 'Reel'
        // remains although 'Bark' is a name that could be found.
        Native("overrideMeshSubsetMaterialEffectMap0", 1, "0, 'Bark', 9");
        EXPECT_EQ(o(), "\"Reel\", 4");
        // 257 is 256 + 1 and behaves as kind 1, the value the getter reports for a texture.
        Native("overrideMeshSubsetMaterialEffectMap0", 1, "0, 'Bark', 257");
        EXPECT_EQ(o(), "\"Bark\", 1");
        // With a fifth argument the 4 is no longer read as the kind. 'Reel2' is then looked up as
        // a texture, is not found, and 'Bark' stays.
        Native("overrideMeshSubsetMaterialEffectMap0", 1, "0, 'Reel2', 4, 4");
        EXPECT_EQ(o(), "\"Bark\", 1");
        // An empty name is not a call without effect: it still creates the record for subset 1, so
        // the count goes from 1 to 2 while the getter reports an empty name.
        Native("overrideMeshSubsetMaterialNormalMap", 1, "1, ''");
        EXPECT_EQ(InstanceOf(1)->GetOverriddenParamsCount(), 2u);
        EXPECT_EQ(Native("getMeshSubsetMaterialNormalMapOverride", 1, "1"), "\"\"");
        // A whole-mesh override works through the mesh's subsets. Object 5 has none, so no record
        // is created.
        Native("overrideMeshMaterialSpecularMap", 5, "''");
        EXPECT_EQ(InstanceOf(5)->GetOverriddenParamsCount(), 0u);
    });
}

// Bad handles and indexes give each getter's defaults, and the canary past them stays
TEST_F(AIScriptAPI_ShapeLooksNativeTest, DefaultsOnBadTargets)
{
    w.Within([&]( )
    {
        for (size_t i : { size_t(3), size_t(4) })
        {
            // The getters' results are joined with a bar so that one comparison covers them. The
            // defaults are not uniformly zero: a UV scale falls back to 1, 1, the movie cursor to
            // -1, shininess and opacity to 1, 0, and a vertex colour to four nils.
            EXPECT_EQ(Native("getMeshSubsetCount", i, "") + "|" + Native("getMeshSubsetMaterialName", i, "0") + "|" +
                      Native("getMeshSubsetMaterialEffectMap0Override", i, "0") + "|" + Native("getMeshSubsetMaterialSpecularMapOverride", i, "0") + "|" +
                      Native("getMeshSubsetMaterialNormalMap", i, "0") + "|" + Native("getMeshSubsetMaterialEffectMap1AdditionalUVScale", i, "0") + "|" +
                      Native("getMeshSubsetMaterialEffectMap0AdditionalUVRotation", i, "0") + "|" +
                      Native("getMeshSubsetMaterialEffectMap0MoviePlaybackCursor", i, "0") + "|" + Native("getMeshSubsetMaterialShininessOverride", i, "0") + "|" +
                      Native("getMeshSubsetMaterialOpacityOverride", i, "0") + "|" + Native("getMeshSubsetMaterialDiffuseOverride", i, "0") + "|" +
                      Native("getCurvePoint", i, "0, 0") + "|" + Native("evaluateCurve", i, "0, 0.5") + "|" + Native("getMeshSubsetVertexColor", i, "0, 0"),
                      "0|\"\"|\"\", 0|\"\"|\"\", 0|1, 1|0, 0, 0|-1|1, 0|1, 0|0, 0, 0, 0|0, 0, 0|0, 0, 0, 0, 0, 0, 0|nil, nil, nil, nil") << i;
        }
        // First nil in place of the object, then no arguments at all. Both must give the same
        // defaults as an object without an instance.
        EXPECT_EQ(w.Invoke("shape.getMeshSubsetMaterialEffectMap0Override", std::vector<VLMX::AIVariable>{ Nil(), N(0) }), "\"\", 0");
        EXPECT_EQ(w.Invoke("shape.getMeshSubsetMaterialEffectMap0Override", std::vector<VLMX::AIVariable>()), "\"\", 0");
        // Indexes the instance refuses change nothing
        for (const char *p : { "-1", "4294901760", "65536" })
        {
            // 4294901760 is 65535 x 65536, and like 65536 its low 16 bits are zero. If an index
            // were cut to 16 bits, both would land on subset 0 and the counts below would not stay
            // 0. Both numbers are exact as floats, so they reach the callback unchanged.
            Native("overrideMeshSubsetMaterialEmissive", 1, std::string(p) + ", 1, 1, 1, 1");
            Native("setMeshSubsetMaterial", 1, std::string(p) + ", 'Wood'");
            Native("setMeshSubsetMaterialEffectMap1AdditionalUVRotation", 1, std::string(p) + ", 0, 0, 1");
        }
        EXPECT_EQ(InstanceOf(1)->GetOverriddenParamsCount(), 0u);
        EXPECT_EQ(InstanceOf(1)->GetMaterialCount(), 0u);
    });
}

// One vertex colour's bytes (R, G, B, A) in the locked data, components as their low 8 bits
TEST_F(AIScriptAPI_ShapeLooksNativeTest, VertexColourBytes)
{
    w.Within([&]( )
    {
        EXPECT_EQ(Native("createMeshSubsetVertexColorBuffer", 1, "1"), "true");
        EXPECT_EQ(Native("lockMeshSubsetVertexColorBuffer", 1, "1, 3"), "true");
        // 324 is 256 + 68, so the alpha byte becomes 68.
        Native("setMeshSubsetVertexColor", 1, "1, 2, 17, 34, 51, 324");
        Native("setMeshSubsetVertexColor", 1, "1, 4, 1, 1, 1, 1");               // past the 4 vertices
        EXPECT_EQ(Native("getMeshSubsetVertexColor", 1, "1, 2"), "17, 34, 51, 68");
        EXPECT_EQ(Native("getMeshSubsetVertexColor", 1, "1, 4"), "nil, nil, nil, nil");
        const GFXVertexBuffer *v = InstanceOf(1)->GetColorVB(1);
        ASSERT_NE(v, nullptr);
        // The address is that of vertex 2 plus the colour's offset within a vertex. It is read
        // before the unlock, while the locked data is available.
        const uint8_t *d = v->GetLockedData(2) + v->GetColorOffset();
        EXPECT_EQ(std::vector<uint8_t>(d, d + 4), (std::vector<uint8_t>{ 17, 34, 51, 68 }));
        Native("unlockMeshSubsetVertexColorBuffer", 1, "1");
        EXPECT_EQ(Native("getMeshSubsetVertexColor", 1, "1, 2"), "nil, nil, nil, nil");   // only inside a lock
        // The system copy is still readable after the unlock. At 4 bytes per vertex, vertex 2
        // occupies bytes 8 to 11, and the zeros around it show that its neighbours were not
        // touched.
        const uint8_t *s = v->GetSystemData();
        EXPECT_EQ(std::vector<uint8_t>(s, s + 16), (std::vector<uint8_t>{ 0, 0, 0, 0, 0, 0, 0, 0, 17, 34, 51, 68, 0, 0, 0, 0 }));
    });
}

// Curves by hand: a polyline of (0, 0, 0), (2, 0, 0), (2, 2, 0) evaluated by arc length
TEST_F(AIScriptAPI_ShapeLooksNativeTest, CurveEvaluation)
{
    w.Within([&]( )
    {
        EXPECT_EQ(Native("addCurve", 4, "0"), "true");                           // a plain object gets the shape attribute
        // The two segments are 2 long each, which gives the length of 4 checked below.
        for (const char *p : { "0, 0, 0, 0", "0, 2, 0, 0", "0, 2, 2, 0" }) Native("addCurvePoint", 4, p);
        Native("setCurveStartColor", 4, "0, 1, 0, 0");
        Native("setCurveEndColor", 4, "0, 0, 0, 1");
        Native("setCurveEndOpacity", 4, "0, 0");
        EXPECT_EQ(Native("getCurveLength", 4, "0"), "4");
        // Half of the length 4 is 2, which is exactly the corner (2, 0, 0). Colour and opacity are
        // blended with the same 0.5. The start opacity is never set here and counts as 1, so
        // halfway to 0 it gives 0.5.
        EXPECT_EQ(Native("evaluateCurve", 4, "0, 0.5"), "2, 0, 0, 0.5, 0, 0.5, 0.5");
        // A parameter below 0 gives the start of the curve and one above 1 its end, with the
        // colour and opacity belonging there.
        EXPECT_EQ(Native("evaluateCurve", 4, "0, -3"), "0, 0, 0, 1, 0, 0, 1");
        EXPECT_EQ(Native("evaluateCurve", 4, "0, 9"), "2, 2, 0, 0, 0, 1, 0");
        // Curve 1 does not exist, so the seven results are zero, opacity included.
        EXPECT_EQ(Native("evaluateCurve", 4, "1, 0.5"), "0, 0, 0, 0, 0, 0, 0");
        Native("removeCurve", 4, "0");
        EXPECT_EQ(Native("getCurveCount", 4, ""), "0");
    });
}

// Every curve type with 0, 1, 2 and 5 points spaced 2 apart from x = 1 on a line: no point gives the
// origin, one point itself, more the point at arc length t x 2 (n - 1) from the first (t clamped);
// colours from red, opaque, to blue, transparent
TEST_F(AIScriptAPI_ShapeLooksNativeTest, CurvesOfEachTypeAndSize)
{
    w.Within([&]( )
    {
        // Index of the curve being built. Curves are appended and none is removed in this test, so
        // c must go up once per addCurve to keep naming the newest one.
        uint32_t c = 0;
        for (int iType = 0; iType < 4; ++iType)
            for (int n : { 0, 1, 2, 5 })
            {
                const std::string sCurve = std::to_string(c);
                Native("addCurve", 4, std::to_string(iType));
                // Point k lies at x = 1 + 2k, so five points are at 1, 3, 5, 7 and 9. Starting at
                // 1 keeps the first point apart from the origin, which is the answer for a curve
                // without points.
                for (int k = 0; k < n; ++k) Native("addCurvePoint", 4, sCurve + ", " + std::to_string(1 + 2 * k) + ", 0, 0");
                Native("setCurveStartColor", 4, sCurve + ", 1, 0, 0");
                Native("setCurveEndColor", 4, sCurve + ", 0, 0, 1");
                Native("setCurveEndOpacity", 4, sCurve + ", 0");
                // Five points give 2 x 4 = 8. With no point or a single one there is no segment
                // and the length is 0.
                EXPECT_EQ(Native("getCurveLength", 4, sCurve), std::to_string(n > 1 ? 2 * (n - 1) : 0)) << iType << "/" << n;
                for (float t : { -1.0f, 0.0f, 0.5f, 1.0f, 2.0f })
                {
                    // The expected values are worked out from the clamped parameter, while the
                    // callback is given the raw one, so its own clamping is tested.
                    const float u = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
                    char a[128];
                    // With five points and t = 0.5 the expected x is 1 + 0.5 x 2 x 4 = 5. An
                    // existing curve without points still blends its colours, giving 0, 0, 0, 0.5,
                    // 0, 0.5, 0.5, unlike a missing curve, which gives zeros throughout.
                    std::snprintf(a, sizeof a, "%.9g, 0, 0, %.9g, 0, %.9g, %.9g", n == 0 ? 0.0 : 1.0 + double(u) * 2.0 * (n - 1),
                                  double(1.0f - u), double(u), double(1.0f - u));
                    EXPECT_EQ(Native("evaluateCurve", 4, sCurve + ", " + std::to_string(t)), a) << iType << "/" << n << " at " << t;
                }
                ++c;
            }
        // Four types times four sizes.
        EXPECT_EQ(Native("getCurveCount", 4, ""), "16");
    });
}

} // namespace

// Colours copied from raw memory (native only): each 4-byte source colour stored with its bytes
// reversed, the stride rounded down to a multiple of 4, the range clamped to the colour buffer
TEST_F(AIScriptAPI_ShapeLooksNativeTest, VertexColoursFromRawMemory)
{
    const uint8_t aSource[] = { 0x11, 0x22, 0x33, 0x44, 0xA1, 0xA2, 0xA3, 0xA4, 0xB1, 0xB2, 0xB3, 0xB4, 0xC1, 0xC2, 0xC3, 0xC4 };
    // Hides the Row of the call tables inside this test. The bytes are those expected in the
    // colour buffer, one group of four per vertex.
    struct Row { std::vector<float> aRange; bool bSource; const char *pBytes; };  // subset, first, count, stride
    // The source always starts at its first colour, whatever the first vertex is: with first 2 and
    // count 9, vertices 2 and 3 receive source colours 0 and 1. Clamping the count also keeps the
    // reads inside the 16 source bytes. Stride 11 becomes 8, so the second colour is taken from
    // byte 8 (B1).
    const Row aRows[] = {
        { { 1, 0, 4, 4 },  true,  "44332211 a4a3a2a1 b4b3b2b1 c4c3c2c1" },
        { { 1, 0, 2, 11 }, true,  "44332211 b4b3b2b1 00000000 00000000" },   // stride 8
        { { 1, 2, 9, 4 },  true,  "00000000 00000000 44332211 a4a3a2a1" },   // clamped to 4 vertices
        { { 1, 1, 1, 0 },  true,  "00000000 44332211 00000000 00000000" },
        { { 1, 4, 1, 4 },  true,  "00000000 00000000 00000000 00000000" },   // first past the end
        { { 1, 0, 0, 4 },  true,  "00000000 00000000 00000000 00000000" },   // no count
        { { 1, 0, 4, 4 },  false, "00000000 00000000 00000000 00000000" },   // no address
        { { 2, 0, 4, 4 },  true,  "00000000 00000000 00000000 00000000" },   // no such subset
        { { -1, 0, 4, 4 }, true,  "00000000 00000000 00000000 00000000" },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pBytes);
        w.Within([&]( )
        {
            // Creating the buffer anew clears what the previous row wrote, so the rows do not
            // depend on each other. An ASSERT in this lambda leaves only the lambda, and the loop
            // goes on with the next row.
            ASSERT_EQ(Native("createMeshSubsetVertexColorBuffer", 1, "1"), "true");      // zeroed
            VLMX::AIVariable a;
            a.SetHandleValue(r.bSource ? aSource : nullptr);
            // The arguments are object, subset, first vertex, count, stride and source address. No
            // lock is taken around this call, unlike for setting a single vertex colour.
            w.Invoke("shape.setMeshSubsetVertexColors", { O(1), N(r.aRange[0]), N(r.aRange[1]), N(r.aRange[2]), N(r.aRange[3]), a });
            const GFXVertexBuffer *v = InstanceOf(1)->GetColorVB(1);
            ASSERT_NE(v, nullptr);
            std::string sBytes;
            char t[3];
            for (uint32_t i = 0; i < 4; ++i)
            {
                // Steps by the buffer's own vertex size and colour offset, so the check does not
                // assume tightly packed colours. Two hex digits and the terminator fill the three
                // characters of t.
                for (int k = 0; k < 4; ++k) { std::snprintf(t, sizeof t, "%02x", v->GetSystemData()[i * v->GetVertexSize() + v->GetColorOffset() + k]); sBytes += t; }
                if (i < 3) sBytes += ' ';
            }
            EXPECT_EQ(sBytes, r.pBytes);
            // Read back through the getter: the stored colour 0x11223344 reads as its bytes in memory order
            if (r.aRange[2] == 4 && r.aRange[3] == 4 && r.bSource && r.aRange[0] == 1)
            {
                // Only the first row meets the condition. The lock is needed because the getter
                // returns nils outside one, and it is released again before the next row recreates
                // the buffer.
                ASSERT_EQ(Native("lockMeshSubsetVertexColorBuffer", 1, "1, 1"), "true");
                // The source bytes 11 22 33 44 are stored as 44 33 22 11, in decimal 68, 51, 34,
                // 17.
                EXPECT_EQ(Native("getMeshSubsetVertexColor", 1, "1, 0"), "68, 51, 34, 17");
                uint32_t c;
                std::memcpy(&c, v->GetSystemData() + v->GetColorOffset(), 4);
                // Loading the stored bytes 44 33 22 11 as one integer gives 0x11223344 on a
                // little-endian machine, which this check relies on.
                EXPECT_EQ(c, 0x11223344u);
                Native("unlockMeshSubsetVertexColorBuffer", 1, "1");
            }
        });
    }
    // A wrong-kind handle or an object without colour buffers: nothing, no crash
    w.Within([&]( )
    {
        VLMX::AIVariable a;
        a.SetHandleValue(aSource);
        // Object 2 has an instance but no colour buffer, 3 has no instance, 4 is no shape and 5
        // has no subset.
        for (size_t i : { 2u, 3u, 4u, 5u }) w.Invoke("shape.setMeshSubsetVertexColors", { O(i), N(0), N(0), N(4), N(4), a });
        // Copying colours must not create a buffer as a side effect. Only
        // createMeshSubsetVertexColorBuffer does that in these tests.
        EXPECT_EQ(InstanceOf(2)->GetColorVB(0), nullptr);
    });
}
