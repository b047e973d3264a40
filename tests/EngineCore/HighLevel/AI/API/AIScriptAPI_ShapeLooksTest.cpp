// Package "shape": subset materials, map overrides, extra UV transforms, effect map 0 movies and
// colour and scalar overrides. Objects (support/ObjectScriptCase.h, in order): 1 a shape of two
// subsets, 2 a shape without mesh instance, 3 a plain object, 4 a shape whose runtime mesh has no
// subset. Resources: support/ShapeLookFixtures.h.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Shape.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "support/ObjectScriptCase.h"
#include "support/ShapeFixtures.h"
#include "support/ShapeLookFixtures.h"

#include <lua.hpp>

#include <map>
#include <string>

namespace Corvane { namespace EngineCore {
// The override records as stored
struct GFXMeshInstanceTestAccess
{
    // Hands out a reference into the instance's own array with no range check, so test the record
    // count first and don't keep the reference across a setter call or the instance's destruction.
    static const GFXMeshInstance::OverriddenParams &At( const GFXMeshInstance *m, uint32_t i ) { return m->aOverrides[i]; }
};
}}

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;

namespace {

// Scripts reach the objects through __obj(n), while the C++ checks use At(n) and InstanceOf(n)
// with the same n, so both sides look at the same object. Made(name) gives the resource that a
// script names in a setter, which lets a test compare pointers and reference counts.
class ShapeLooksTest : public VelmoTest::ObjectScriptCaseTest
{
protected:
    // Builds what the scripts rely on. The order of the four Make calls is part of the contract,
    // because an object's number is its place in that order: putting a new object anywhere but at
    // the end would shift the numbers used by LOOKS, At and InstanceOf.
    void Prepare( VelmoTest::ScriptWorld &w ) override
    {
        // The base fixture comes first, since the steps below need its world and its object list.
        ObjectScriptCaseTest::Prepare(w);
        // Makes __join a global of this Lua state. The case scripts call it by that name, so it
        // has to exist before the first of them runs.
        lua_register(w.L(), "__join", Join);
        Object *a = oObjects.Make(Object::kTypeShape);
        // The mesh comes back with a reference that this function owns. It is given up after
        // ShowMesh, and the null test keeps a failed creation from crashing at that point.
        GFXMesh *m = ShapeFixtures::MakeTwoSubsetMesh(false);
        ShapeFixtures::ShowMesh(a, m);
        if (m) m->Release();
        oObjects.Make(Object::kTypeShape);
        // Type 0 carries no shape type, so this object stands for a caller passing something that
        // isn't a shape. The getters still have to answer with neutral values for it, such as 1, 1
        // for a UV scale.
        oObjects.Make(0);
        AIScriptAPI_Shape::CreateRuntimeMesh(oObjects.Make(Object::kTypeShape), false);

        // A fatal assertion only leaves this function. It stands last, so the objects are already
        // in place when it fails.
        ASSERT_TRUE(oResources.Make());
    }
    void Finish( VelmoTest::ScriptWorld &w ) override
    {
        ObjectScriptCaseTest::Finish(w);                    // the instances let their references go first
        oResources.Release();
    }
    // __join(...): its arguments printed as the harness prints results, in one text
    static int Join( lua_State *L )
    {
        // Covers the arguments from 1 to the top of the stack, so a call without arguments covers
        // an empty range. Lua cuts a call in the middle of a list to its first result; wrapping a
        // getter in __join keeps all of its results, for example 'Bark' and 1 as the single text
        // "Bark", 1.
        const std::string s = VelmoTest::ScriptWorld::Canonical(L, 1, lua_gettop(L));
        // Passes the length along, so a zero byte inside the text would not cut it short. Lua
        // makes its own copy, which is why the local string may go away on return.
        lua_pushlstring(L, s.data(), s.size());
        return 1;
    }
    // Returns the base type. A caller that needs more casts it, as the movie test does, and must
    // know what kind of resource the name stands for.
    Resource *Made( const char *pName ) const               { return oResources.At(pName); }
    // Object numbers start at 1 as in the scripts, while the list starts at 0. Passing 0 would
    // wrap to a huge index, so it is not a valid number here.
    Object *At( size_t i ) const                            { return oObjects.At(i - 1); }
    // Looks the instance up on each call instead of caching it, so a test that destroys the
    // instance has to ask again rather than go on using an old pointer.
    GFXMeshInstance *InstanceOf( size_t i ) const           { return AIScriptAPI_Shape::GetMeshInstance(At(i)); }

    ShapeLookFixtures::Resources oResources;
};

// B(...): colour values as bytes; R(...): values rounded to 3 decimals; C(t): texts joined by " | "
#define LOOKS "local S = shape local a, e, n, d = __obj(1), __obj(2), __obj(3), __obj(4) " \
              "local function B(...) local t = { ... } for i = 1, select('#', ...) do t[i] = math.floor(t[i] * 255 + 0.5) end return unpack(t, 1, select('#', ...)) end " \
              "local function C(t) local s = t[1] for i = 2, #t do s = s .. ' | ' .. t[i] end return s end " \
              "local function R(...) local t = { ... } for i = 1, select('#', ...) do t[i] = math.floor(t[i] * 1000 + 0.5) / 1000 end return unpack(t, 1, select('#', ...)) end "

// Each script begins with LOOKS, which defines the objects a, e, n, d and the helpers, and its
// results are compared as printed text. Texts made by __join are printed a second time, hence the
// escaped quotes inside quotes. Colours are stored as bytes by cutting off, not rounding: a factor
// of 0.003 gives 0.765 and so 0, 0.004 gives 1.02 and so 1. B multiplies by 255 and rounds, which
// turns the value read back into that same byte. NaN counts as 0 in colours and factors.
const ScriptCase aCases[] = {
    // Subset materials
    { "MaterialsByName", "", 0,
      LOOKS "S.setMeshSubsetMaterial(a, 0, 'Wood') S.setMeshSubsetMaterial(a, 1, 'Nope') local m0, m1 = S.getMeshSubsetMaterialName(a, 0), S.getMeshSubsetMaterialName(a, 1) "
            "S.setMeshMaterial(a, 'Screen') local w0, w1 = S.getMeshSubsetMaterialName(a, 0), S.getMeshSubsetMaterialName(a, 1) "
            "S.setMeshMaterial(a, 'Nope') S.setMeshSubsetMaterial(a, 1, 'Wood') S.setMeshSubsetMaterial(a, 0, '') "
            "local x0, x1 = S.getMeshSubsetMaterialName(a, 0), S.getMeshSubsetMaterialName(a, 1) S.setMeshMaterial(a, nil) "
            "S.setMeshSubsetMaterial(n, 0, 'Wood') S.setMeshMaterial(d, 'Wood') S.setMeshSubsetMaterial(a, 3, 'Pool') "
            "return m0, m1, w0, w1, x0, x1, S.getMeshSubsetMaterialName(a, 1), S.getMeshSubsetMaterialName(n, 0), "
            "S.getMeshSubsetMaterialName(d, 0), S.getMeshSubsetMaterialName(a, 3), S.getMeshSubsetMaterialName(a, -1)",
      "\"Wood\", \"\", \"Screen\", \"Screen\", \"\", \"Wood\", \"\", \"\", \"\", \"Pool\", \"\"", nullptr },
    // Map overrides: the kind is read from exactly four arguments (three for the whole mesh)
    { "MapKindFromTheArgumentCount", "", 0,
      LOOKS "local function o(i) return __join(S.getMeshSubsetMaterialEffectMap0Override(a, i)) end local t = {} "
            "S.overrideMeshSubsetMaterialEffectMap0(a, 0, 'Bark') t[#t + 1] = o(0) "
            "S.overrideMeshSubsetMaterialEffectMap0(a, 0, 'Reel', S.kMapTypeMovie) t[#t + 1] = o(0) "
            "S.overrideMeshSubsetMaterialEffectMap0(a, 1, 'Reel', S.kMapTypeMovie, 0) t[#t + 1] = o(1) "
            "S.overrideMeshSubsetMaterialEffectMap0(a, 1, 'Bark', nil) t[#t + 1] = o(1) "
            "S.overrideMeshSubsetMaterialEffectMap0(a, 1, 'Ripples', 258) t[#t + 1] = o(1) "
            "S.overrideMeshSubsetMaterialEffectMap0(a, 1, 'Bark', 6) t[#t + 1] = o(1) "
            "S.overrideMeshSubsetMaterialEffectMap0(a, 1, 'Bark', 257) t[#t + 1] = o(1) "
            "S.overrideMeshSubsetMaterialEffectMap0(a, 1, 'Bark', S.kMapTypeMovie) t[#t + 1] = o(1) "
            "S.overrideMeshSubsetMaterialEffectMap0(a, 1, '', 0) t[#t + 1] = o(1) "
            "S.overrideMeshSubsetMaterialEffectMap0(a, 0, 'Canvas', 5) t[#t + 1] = o(0) "
            "S.overrideMeshSubsetMaterialEffectMap0(a, 0, 'Mirror', 3) t[#t + 1] = o(0) "
            "return unpack(t)",
      "\"\\\"Bark\\\", 1\", \"\\\"Reel\\\", 4\", \"\\\"\\\", 0\", \"\\\"\\\", 0\", \"\\\"Ripples\\\", 2\", \"\\\"Ripples\\\", 2\", "
      "\"\\\"Bark\\\", 1\", \"\\\"Bark\\\", 1\", \"\\\"\\\", 0\", \"\\\"Canvas\\\", 5\", \"\\\"Mirror\\\", 3\"", nullptr },
    { "NameOnlyGettersAndWholeMesh", "", 0,
      LOOKS "S.overrideMeshMaterialSpecularMap(a, 'Shine') S.overrideMeshMaterialNormalMap(a, 'Ripples', 2) "
            "S.overrideMeshMaterialEffectMap1(a, 'Canvas', S.kMapTypePixelMap) S.overrideMeshMaterialEffectMap0(a, 'Reel', 4, 0) "
            "local c = select('#', S.getMeshSubsetMaterialNormalMapOverride(a, 1)) "
            "local s = __join(S.getMeshSubsetMaterialSpecularMapOverride(a, 0), S.getMeshSubsetMaterialSpecularMapOverride(a, 1), "
            "S.getMeshSubsetMaterialNormalMapOverride(a, 0), S.getMeshSubsetMaterialEffectMap1Override(a, 1), S.getMeshSubsetMaterialEffectMap0Override(a, 1)) "
            "S.overrideMeshMaterialSpecularMap(a, '') S.overrideMeshSubsetMaterialEffectMap1(a, 1, 'Nope') "
            "S.overrideMeshMaterialNormalMap(d, 'Ripples', 2) S.overrideMeshMaterialNormalMap(n, 'Ripples', 2) "
            "return c, s, S.getMeshSubsetMaterialSpecularMapOverride(a, 1), S.getMeshSubsetMaterialEffectMap1Override(a, 1), "
            "select('#', S.getMeshSubsetMaterialEffectMap1Override(e, 0)), S.getMeshSubsetMaterialNormalMapOverride(d, 0), "
            "S.getMeshSubsetMaterialEffectMap0Override(n, 0)",
      "1, \"\\\"Shine\\\", \\\"Shine\\\", \\\"Ripples\\\", \\\"Canvas\\\", \\\"\\\", 0\", \"\", \"Canvas\", 1, \"\", \"\", 0", nullptr },
    { "MaterialMapsOfEachKind", "", 0,
      LOOKS "S.setMeshSubsetMaterial(a, 0, 'Wood') S.setMeshSubsetMaterial(a, 1, 'Pool') S.setMeshSubsetMaterial(a, 2, 'Screen') S.setMeshSubsetMaterial(a, 3, 'Glass') "
            "S.overrideMeshSubsetMaterialEffectMap0(a, 0, 'Shine') "
            "return __join(S.getMeshSubsetMaterialEffectMap0(a, 0)), __join(S.getMeshSubsetMaterialEffectMap1(a, 0)), "
            "__join(S.getMeshSubsetMaterialNormalMap(a, 0)), __join(S.getMeshSubsetMaterialSpecularMap(a, 0)), "
            "__join(S.getMeshSubsetMaterialEffectMap0(a, 1)), __join(S.getMeshSubsetMaterialEffectMap1(a, 1)), "
            "__join(S.getMeshSubsetMaterialNormalMap(a, 1)), __join(S.getMeshSubsetMaterialEffectMap0(a, 2)), "
            "__join(S.getMeshSubsetMaterialEffectMap0(a, 3)), __join(S.getMeshSubsetMaterialEffectMap0(a, 4)), "
            "__join(S.getMeshSubsetMaterialSpecularMap(n, 0))",
      "\"\\\"Bark\\\", 1\", \"\\\"\\\", 0\", \"\\\"Ripples\\\", 2\", \"\\\"Shine\\\", 1\", \"\\\"Canvas\\\", 5\", \"\\\"Mirror\\\", 3\", "
      "\"\\\"\\\", 0\", \"\\\"Reel\\\", 4\", \"\\\"\\\", 0\", \"\\\"\\\", 0\", \"\\\"\\\", 0\"", nullptr },
    // Extra UV transforms
    { "UVTransformsReadBack", "", 0,
      LOOKS "S.setMeshSubsetMaterialEffectMap0AdditionalUVRotation(a, 1, 0.5, 0.5, 90) S.setMeshSubsetMaterialEffectMap1AdditionalUVRotation(a, 0, 0.25, 0, -45) "
            "S.setMeshSubsetMaterialEffectMap0AdditionalUVOffset(a, 0, 0.1, -0.2) S.setMeshSubsetMaterialEffectMap1AdditionalUVScale(a, 1, 2, 3) "
            "return __join(R(S.getMeshSubsetMaterialEffectMap0AdditionalUVRotation(a, 1))), __join(R(S.getMeshSubsetMaterialEffectMap1AdditionalUVRotation(a, 0))), "
            "__join(R(S.getMeshSubsetMaterialEffectMap0AdditionalUVOffset(a, 0))), __join(S.getMeshSubsetMaterialEffectMap1AdditionalUVScale(a, 1)), "
            "__join(S.getMeshSubsetMaterialEffectMap0AdditionalUVScale(a, 0)), __join(S.getMeshSubsetMaterialEffectMap1AdditionalUVOffset(a, 5)), "
            "__join(S.getMeshSubsetMaterialEffectMap1AdditionalUVScale(n, 0)), __join(S.getMeshSubsetMaterialEffectMap0AdditionalUVRotation(e, 0)), "
            "__join(S.getMeshSubsetMaterialEffectMap1AdditionalUVScale(d, 0))",
      "\"0.5, 0.5, 90\", \"0.25, 0, -45\", \"0.100000001, -0.200000003\", \"2, 3\", \"1, 1\", \"0, 0\", \"1, 1\", \"0, 0, 0\", \"1, 1\"", nullptr },
    // Colour overrides: bytes of clamped components, the factor in alpha
    { "ColourOverrideBytes", "", 0,
      LOOKS "local t = {} for _, f in ipairs({ 0, 0.003, 0.004, 1, 2, -1, 0/0 }) do S.overrideMeshSubsetMaterialDiffuse(a, 1, 2, -1, 0.5, f) "
            "t[#t + 1] = __join(B(S.getMeshSubsetMaterialDiffuseOverride(a, 1))) end "
            "S.overrideMeshSubsetMaterialEmissive(a, 0, 0/0, 1, 0.2, 1) S.overrideMeshSubsetMaterialSpecular(a, 0, 0.1, 0.2, 0.3, 0.4) "
            "S.overrideMeshSubsetMaterialAmbient(a, 0, 1, 1, 1, 0.5) "
            "return C(t), __join(B(S.getMeshSubsetMaterialEmissiveOverride(a, 0))), __join(B(S.getMeshSubsetMaterialSpecularOverride(a, 0))), "
            "__join(B(S.getMeshSubsetMaterialAmbientOverride(a, 0))), __join(S.getMeshSubsetMaterialAmbientOverride(a, 1)), "
            "__join(S.getMeshSubsetMaterialEmissiveOverride(n, 0))",
      "\"255, 0, 127, 0 | 255, 0, 127, 0 | 255, 0, 127, 1 | 255, 0, 127, 255 | 255, 0, 127, 255 | 255, 0, 127, 0 | 255, 0, 127, 0\", \"0, 255, 51, 255\", \"25, 51, 76, 102\", \"255, 255, 255, 127\", \"0, 0, 0, 0\", \"0, 0, 0, 0\"", nullptr },
    { "ScalarOverrideDefaults", "", 0,
      LOOKS "local function J(...) return __join(...) end "
            "local s = { J(S.getMeshSubsetMaterialShininessOverride(n, 0)), J(S.getMeshSubsetMaterialShininessOverride(a, 0)), "
            "J(S.getMeshSubsetMaterialOpacityOverride(a, 0)), J(S.getMeshSubsetMaterialOpacityOverride(e, 0)), "
            "J(S.getMeshSubsetMaterialOpacityThresholdOverride(n, 0)), J(S.getMeshSubsetMaterialEffectIntensityOverride(a, 0)), "
            "J(S.getMeshSubsetMaterialEffectIntensityOverride(n, 0)) } "
            "S.overrideMeshSubsetMaterialEmissive(a, 1, 1, 0, 0, 1) "
            "return C(s), J(S.getMeshSubsetMaterialOpacityOverride(a, 0)), J(S.getMeshSubsetMaterialEffectIntensityOverride(a, 0)), "
            "J(S.getMeshSubsetMaterialOpacityOverride(a, 2)), J(S.getMeshSubsetMaterialFresnelOverride(n, 0)), J(S.getMeshSubsetMaterialShininessOverride(a, 0))",
      "\"1, 0 | 0, 0 | 1, 0 | 1, 0 | 0, 0 | 1, 0 | 1, 0\", \"0, 0\", \"0, 0\", \"1, 0\", \"0, 0, 0, 0, 0\", \"0, 0\"", nullptr },
    { "ScalarOverrideValues", "", 0,
      LOOKS "S.overrideMeshSubsetMaterialShininess(a, 0, 2, 0.5) local sh = __join(B(S.getMeshSubsetMaterialShininessOverride(a, 0))) "
            "S.overrideMeshSubsetMaterialOpacity(a, 0, 1.5, 0.25) local op = __join(S.getMeshSubsetMaterialOpacityOverride(a, 0)) "
            "S.overrideMeshSubsetMaterialOpacityThreshold(a, 0, -1, 7) local th = __join(S.getMeshSubsetMaterialOpacityThresholdOverride(a, 0)) "
            "S.overrideMeshSubsetMaterialEffectIntensity(a, 0, 0.75, 0/0) local ei = __join(S.getMeshSubsetMaterialEffectIntensityOverride(a, 0)) "
            "S.overrideMeshSubsetMaterialFresnel(a, 1, 0.2, 0.4, 0.6, 0.8, 3) local fr = __join(B(S.getMeshSubsetMaterialFresnelOverride(a, 1))) "
            "S.overrideMeshMaterialFresnel(a, 1, 1, 1, 1, -2) "
            "return sh, op, th, ei, fr, __join(B(S.getMeshSubsetMaterialFresnelOverride(a, 0)))",
      "\"255, 127\", \"1, 0.25\", \"0, 1\", \"0.75, 0\", \"51, 102, 153, 204, 255\", \"255, 255, 255, 255, 0\"", nullptr },
    { "WholeMeshColours", "", 0,
      LOOKS "S.overrideMeshMaterialSpecular(a, 0.2, 0.4, 0.6, 0.8) S.overrideMeshMaterialEmissive(d, 1, 1, 1, 1) S.overrideMeshMaterialAmbient(e, 1, 1, 1, 1) "
            "return __join(B(S.getMeshSubsetMaterialSpecularOverride(a, 0))), __join(B(S.getMeshSubsetMaterialSpecularOverride(a, 1))), "
            "__join(B(S.getMeshSubsetMaterialSpecularOverride(a, 2)))",
      "\"51, 102, 153, 204\", \"51, 102, 153, 204\", \"0, 0, 0, 0\"", nullptr },
    { "AdditionalColours", "", 0,
      LOOKS "S.setMeshSubsetMaterial(a, 0, 'Wood') S.setMeshSubsetAdditionalEmissive(a, 0, 0.5, 0.5, 0.5) "
            "local e0 = __join(B(S.getMeshSubsetMaterialEmissiveOverride(a, 0))) "
            "S.setMeshAdditionalDiffuse(a, 0.5, 2, -1) -- subset 0: Wood's diffuse (127, 127, 127), subset 1: black\n"
            " S.setMeshSubsetAdditionalAmbient(a, 1, 0.2, 0.2, 0.2) S.setMeshAdditionalEmissive(d, 1, 1, 1) "
            "return e0, __join(B(S.getMeshSubsetMaterialDiffuseOverride(a, 0))), __join(B(S.getMeshSubsetMaterialDiffuseOverride(a, 1))), "
            "__join(B(S.getMeshSubsetMaterialAmbientOverride(a, 1)))",
      "\"255, 178, 127, 255\", \"254, 255, 127, 255\", \"127, 255, 0, 255\", \"51, 51, 51, 255\"", nullptr },
    // Movies: none without a material, or without a movie
    { "MovieNeutralResults", "", 0,
      LOOKS "S.overrideMeshSubsetMaterialEffectMap0(a, 1, 'Reel', 4) S.setMeshSubsetMaterial(a, 0, 'Wood') "
            "return S.getMeshSubsetMaterialEffectMap0MoviePlaybackCursor(a, 1), S.getMeshSubsetMaterialEffectMap0MovieBufferingProgress(a, 0), "
            "S.getMeshSubsetMaterialEffectMap0MoviePlaybackProgress(n, 0), S.getMeshSubsetMaterialEffectMap0MoviePlaybackProgress(e, 0), "
            "S.getMeshSubsetMaterialEffectMap0MovieBufferingProgress(a, -1)",
      "-1, -1, -1, -1, -1", nullptr },
    { "MovieProgressOfAStreamlessMovie", "", 0,
      LOOKS "S.setMeshSubsetMaterial(a, 0, 'Screen') "
            "return S.getMeshSubsetMaterialEffectMap0MovieBufferingProgress(a, 0), S.getMeshSubsetMaterialEffectMap0MoviePlaybackProgress(a, 0)",
      "0, 0", nullptr },
};

// Binds the table to this fixture, so the scripts meet the objects and resources made in Prepare.
// The rows see only what the getters return; the tests below also read the stored records,
// reference counts and movie states.
VELMO_SCRIPT_CASES(ShapeLooksTest, ShapeLooks, aCases)

// Record bytes written by hand ---------------------------------------------------------------------

TEST_F(ShapeLooksTest, RecordFieldsAfterEachSetter)
{
    // Writes to subset 1 only, with values picked around the limits. The opacity factor 0.0000011
    // lies just above 0.000001 and the threshold factor lies right on it; the scale 1.00001 is
    // just far enough from 1 to count, while the offset 0.0000005 is too close to 0. In the
    // record, what scripts call effect map 0 sits in the BaseMap fields and effect map 1 in the
    // EffectMap fields.
    w->Call("local a = __obj(1) shape.overrideMeshSubsetMaterialEmissive(a, 1, 1, 0.5, 0.2, 0.004) "
            "shape.overrideMeshSubsetMaterialDiffuse(a, 1, 0.1, 0.2, 0.3, 0) "
            "shape.overrideMeshSubsetMaterialOpacity(a, 1, 0.5, 0.0000011) shape.overrideMeshSubsetMaterialOpacityThreshold(a, 1, 0.5, 0.000001) "
            "shape.overrideMeshSubsetMaterialShininess(a, 1, 0.5, 300) "
            "shape.setMeshSubsetMaterialEffectMap0AdditionalUVScale(a, 1, 1, 1.00001) shape.setMeshSubsetMaterialEffectMap0AdditionalUVOffset(a, 1, 0.0000005, 0) "
            "shape.setMeshSubsetMaterialEffectMap0AdditionalUVRotation(a, 1, 0.5, 0.5, 90) shape.setMeshSubsetMaterialEffectMap1AdditionalUVRotation(a, 1, 0, 0, 30) "
            "shape.setMeshSubsetMaterialEffectMap1AdditionalUVOffset(a, 1, 0, 0.5) shape.setMeshSubsetMaterialEffectMap1AdditionalUVScale(a, 1, 1, 1) "
            "shape.overrideMeshSubsetMaterialEffectMap1(a, 1, 'Ripples', 2) shape.overrideMeshSubsetMaterialSpecularMap(a, 1, 'Canvas', 5)");
    GFXMeshInstance *m = InstanceOf(1);
    // Writing subset 1 makes records 0 and 1, as the array is indexed by subset. This has to be a
    // fatal check, because the next line indexes record 1 without a range test.
    ASSERT_EQ(m->GetOverriddenParamsCount(), 2u);
    // The reference stays good to the end of the test because no setter runs after this point.
    const GFXMeshInstance::OverriddenParams &o = GFXMeshInstanceTestAccess::At(m, 1);
    // Red is the top byte and the factor, kept as alpha, the lowest one.
    EXPECT_EQ(o.oEmissive.GetR8G8B8A8(), 0xFF7F3301u);       // 255, 127 (0.5 x 255 = 127.5), 51, 1 (0.004 x 255 = 1.02)
    // The colour bytes are stored even though the factor is 0: 0.1 x 255 = 25.5 is cut to 25 and
    // 0.3 x 255 = 76.5 to 76. A zero factor only keeps the diffuse flag from being set.
    EXPECT_EQ(o.oDiffuse.GetR8G8B8A8(), 0x19334C00u);        // 25, 51, 76, factor 0
    // Shininess is kept as a byte as well: 0.5 x 255 = 127.5, cut to 127.
    EXPECT_EQ(o.iShininess, 127u);
    // The factor 300 is clamped to 1 before the conversion, giving 255. Without the clamp it could
    // not fit in a byte.
    EXPECT_EQ(o.iShininessFactor, 255u);
    // Opacity and its factor stay floats, unlike the colours and the shininess. That is what lets
    // a factor as small as 0.0000011 survive; as a byte it would become 0.
    EXPECT_EQ(o.fOpacity, 0.5f);
    EXPECT_EQ(o.fOpacityFactor, 0.0000011f);
    // Stored exactly as given although it doesn't switch the override on. The value and the flag
    // are separate: a getter can report a factor that the flags leave out.
    EXPECT_EQ(o.fAlphaRefFactor, 0.000001f);
    // Scripts pass degrees and the record holds radians, here 90 x 0.017453292, about 1.5708. The
    // comparison is exact, so the setter has to arrive at the same float as this product.
    EXPECT_EQ(o.vBaseMapUVRotation.z, 90.0f * 0.017453292f);
    EXPECT_EQ(o.vEffectMapUVRotation.z, 30.0f * 0.017453292f);
    // Differs from the neutral 1 by about 0.00001, ten times the limit, so this one component is
    // enough to flag the scale even though x is exactly 1.
    EXPECT_EQ(o.vBaseMapUVScale.y, 1.00001f);
    // The kind is stored next to the pointer, and both have to change together: the pointer alone
    // doesn't tell which class of map it refers to.
    EXPECT_EQ(o.iEffectMapType, 2u);
    // The slot points at the very resource the factory knows by that name, not at a copy.
    EXPECT_EQ(o.pEffectMap, Made("Ripples"));
    EXPECT_EQ(o.iSpecularMapType, 5u);
    EXPECT_EQ(o.pSpecularMap, Made("Canvas"));
    // No effect map 0 was given, so its slot must be empty in both kind and pointer. Setting the
    // UV scale, offset and rotation of that map must not create a map override.
    EXPECT_EQ(o.iBaseMapType, 0u);
    EXPECT_EQ(o.pBaseMap, nullptr);
    // emissive, opacity, effect and specular maps, base scale and rotation, effect offset: not the
    // diffuse (factor 0), the alpha reference (not above 0.000001), the base offset, the effect scale
    EXPECT_EQ(o.oFlags.GetBits(), uint16_t(0x0002 | 0x0200 | 0x0040 | 0x0100 | 0x1000 | 0x2000 | 0x4000));
    // Record 0 came neutral
    const GFXMeshInstance::OverriddenParams &z = GFXMeshInstanceTestAccess::At(m, 0);
    // Record 0 exists only because record 1 was needed, so it must not override anything on subset
    // 0.
    EXPECT_EQ(z.oFlags.GetBits(), 0u);
    // Neutral is not the same as zeroed: a scale of 0 would collapse the texture coordinates, so a
    // new record has to start with 1.
    EXPECT_EQ(z.vBaseMapUVScale.x, 1.0f);
}

// Subset indexes the instance refuses change nothing
TEST_F(ShapeLooksTest, HostileSubsetIndexesChangeNothing)
{
    // Sends the same bad indexes through five different setters: a colour, an empty map name, a UV
    // rotation, a material and an additional colour. -1 and 2^32 - 1 test the two ends of the
    // unsigned 32-bit range and 65536 a value just past 16 bits. Any of them taken at face value
    // would make the arrays grow enormously.
    w->Call("local a = __obj(1) for _, i in ipairs({ -1, 2^32 - 1, 65536, 1e30, 0/0 }) do "
            "shape.overrideMeshSubsetMaterialEmissive(a, i, 1, 1, 1, 1) shape.overrideMeshSubsetMaterialEffectMap0(a, i, '') "
            "shape.setMeshSubsetMaterialEffectMap1AdditionalUVRotation(a, i, 0, 0, 1) shape.setMeshSubsetMaterial(a, i, 'Wood') "
            "shape.setMeshSubsetAdditionalDiffuse(a, i, 1, 1, 1) end");
    GFXMeshInstance *m = InstanceOf(1);
    // 1e30 and NaN read as 0: record 0 and material 0 only
    EXPECT_EQ(m->GetOverriddenParamsCount(), 1u);
    // The single material is the 'Wood' set through the two indexes that read as 0. The override
    // setters don't add materials.
    EXPECT_EQ(m->GetMaterialCount(), 1u);
    // Reading far past the last material gives an empty name instead of an error. Call returns the
    // results as printed, so the empty text shows up as a pair of quotes.
    EXPECT_EQ(w->Call("return shape.getMeshSubsetMaterialName(__obj(1), 65535)"), "\"\"");
}

// References held by override slots and materials -------------------------------------------------

TEST_F(ShapeLooksTest, ReferenceCountsAcrossInstallReplaceClearAndDestruction)
{
    // Wood itself uses Bark and Ripples as maps, so those two are already referenced before any
    // script runs.
    const char *aNames[] = { "Bark", "Ripples", "Mirror", "Canvas", "Reel", "Wood" };
    std::map<std::string, uint32_t> oBefore;
    // Counts are taken as a baseline and the checks below look at differences only, because the
    // factory and the materials may hold references of their own.
    for (const char *p : aNames) oBefore[p] = Made(p)->GetRefCount();
    // The order matters: Bark first goes to both subsets, then the movie Reel takes its place on
    // subset 1. The other maps each go to a single subset, and the material goes to both.
    w->Call("local a = __obj(1) shape.overrideMeshMaterialEffectMap0(a, 'Bark') shape.overrideMeshSubsetMaterialNormalMap(a, 1, 'Ripples', 2) "
            "shape.overrideMeshSubsetMaterialEffectMap1(a, 0, 'Mirror', 3) shape.overrideMeshSubsetMaterialSpecularMap(a, 0, 'Canvas', 5) "
            "shape.overrideMeshSubsetMaterialEffectMap0(a, 1, 'Reel', 4) shape.setMeshMaterial(a, 'Wood')");
    EXPECT_EQ(Made("Bark")->GetRefCount(), oBefore["Bark"] + 1);        // subset 0 only now; subset 1 took the movie
    // Exactly one more, from subset 1's normal map slot. Installing Wood adds references to the
    // material, not a second set to its maps.
    EXPECT_EQ(Made("Ripples")->GetRefCount(), oBefore["Ripples"] + 1);
    EXPECT_EQ(Made("Mirror")->GetRefCount(), oBefore["Mirror"] + 1);
    EXPECT_EQ(Made("Canvas")->GetRefCount(), oBefore["Canvas"] + 1);
    EXPECT_EQ(Made("Reel")->GetRefCount(), oBefore["Reel"] + 1);
    // Two, since the whole mesh setter gives each subset its own reference to the material.
    EXPECT_EQ(Made("Wood")->GetRefCount(), oBefore["Wood"] + 2);
    // Replaced and cleared
    w->Call("local a = __obj(1) shape.overrideMeshSubsetMaterialEffectMap0(a, 0, 'Reel', 4) shape.overrideMeshMaterialNormalMap(a, '') "
            "shape.overrideMeshSubsetMaterialEffectMap1(a, 0, 'Mirror', 3) shape.setMeshSubsetMaterial(a, 1, '')");
    // Reel replaced Bark on subset 0, its last holder among the slots, so the count is back at the
    // baseline.
    EXPECT_EQ(Made("Bark")->GetRefCount(), oBefore["Bark"]);
    // The empty name clears the normal map on the whole mesh. Subset 0 never had one, and clearing
    // its empty slot must not release anything.
    EXPECT_EQ(Made("Ripples")->GetRefCount(), oBefore["Ripples"]);
    // Mirror was installed again in the slot that already held it. Taking the new reference and
    // dropping the old one must even out; a count of 2 would be a leak, a count of 0 a slot
    // pointing at something it no longer holds.
    EXPECT_EQ(Made("Mirror")->GetRefCount(), oBefore["Mirror"] + 1);
    // One from subset 0, installed just now, and one from subset 1, left over from the first
    // script.
    EXPECT_EQ(Made("Reel")->GetRefCount(), oBefore["Reel"] + 2);
    // Only subset 1 lost its material, so subset 0 still holds one reference.
    EXPECT_EQ(Made("Wood")->GetRefCount(), oBefore["Wood"] + 1);
    // The instance's destruction releases the rest
    At(1)->GetShapeAttributes()->DestroyMeshInstance();
    // Still held until then were Mirror, Canvas, Wood and two references to Reel. Bark and Ripples
    // are checked again too, to show that slots already cleared aren't released a second time.
    for (const char *p : aNames) EXPECT_EQ(Made(p)->GetRefCount(), oBefore[p]) << p;
}

// Movie resolution -------------------------------------------------------------------------------

TEST_F(ShapeLooksTest, MovieResolutionAndState)
{
    // Reel is the movie that the material Screen shows, and Reel2 comes in only through an
    // override, so the pointer found tells which source was used. The casts are unchecked and rely
    // on both names being movies.
    MOVMovie *pReel = static_cast<MOVMovie *>(Made("Reel")), *pReel2 = static_cast<MOVMovie *>(Made("Reel2"));
    // The rows run one after another on subset 0 of the same object, and each sets both the
    // material and the override, so none depends on what the row before left behind. An override
    // that is a movie wins, otherwise the material's movie is used, and without a material the
    // result is null even if a movie override is in place. In the last row Wood's own map is the
    // texture Bark, so there is no movie either.
    const struct { const char *pSetup; MOVMovie *pWanted; } aRows[] = {
        { "shape.setMeshSubsetMaterial(a, 0, 'Screen') shape.overrideMeshSubsetMaterialEffectMap0(a, 0, 'Bark')", pReel },   // texture override: the material's
        { "shape.setMeshSubsetMaterial(a, 0, 'Screen') shape.overrideMeshSubsetMaterialEffectMap0(a, 0, 'Reel2', 4)", pReel2 },
        { "shape.setMeshSubsetMaterial(a, 0, 'Wood') shape.overrideMeshSubsetMaterialEffectMap0(a, 0, 'Reel2', 4)", pReel2 },
        { "shape.setMeshSubsetMaterial(a, 0, '') shape.overrideMeshSubsetMaterialEffectMap0(a, 0, 'Reel2', 4)", nullptr },   // no material
        { "shape.setMeshSubsetMaterial(a, 0, 'Wood') shape.overrideMeshSubsetMaterialEffectMap0(a, 0, '')", nullptr },
    };
    for (const auto &r : aRows)
    {
        // Adds the row's script to a failure message, since all rows share the same check below.
        SCOPED_TRACE(r.pSetup);
        w->Call(std::string("local a = __obj(1) ") + r.pSetup);
        // Asks for the movie directly, through the lookup by object and subset, and compares
        // addresses: two movies in the same state would otherwise look alike.
        EXPECT_EQ(AIScriptAPI_Shape::GetMeshSubsetMaterialEffectMap0Movie(At(1), 0), r.pWanted);
    }
    // Play, pause and stop reach the movie the subset shows
    w->Call("local a = __obj(1) shape.setMeshSubsetMaterial(a, 0, 'Screen') shape.overrideMeshSubsetMaterialEffectMap0(a, 0, 'Reel2', 4) "
            "shape.playMeshSubsetMaterialEffectMap0Movie(a, 0)");
    // Screen and Reel2 are both in place here, so play has two movies it could reach and must
    // choose the override.
    EXPECT_FALSE(pReel2->IsPaused());
    EXPECT_TRUE(pReel->IsPaused());                         // the material's movie is left alone
    w->Call("shape.pauseMeshSubsetMaterialEffectMap0Movie(__obj(1), 0)");
    EXPECT_TRUE(pReel2->IsPaused());
    // Pausing must not ask for a stop. This flag is what tells the two apart, as both leave the
    // movie paused.
    EXPECT_FALSE(pReel2->WantStop());
    // Plays again first, so that the paused state seen below comes from the stop and not from the
    // earlier pause.
    w->Call("shape.playMeshSubsetMaterialEffectMap0Movie(__obj(1), 0) shape.stopMeshSubsetMaterialEffectMap0Movie(__obj(1), 0)");
    EXPECT_TRUE(pReel2->IsPaused());
    // A stop sets the request on top of the pause.
    EXPECT_TRUE(pReel2->WantStop());
    // The colour key: on from tolerance 0, off below it
    w->Call("shape.setMeshSubsetMaterialEffectMap0MovieTransparentColor(__obj(1), 0, 1, 0, 1, 0)");
    // Masks out the one bit, as the other state flags are not the concern here. The last argument
    // is the tolerance, and 0 already switches the key on.
    EXPECT_NE(pReel2->GetStateFlags() & MOVMovie::kStateColorKey, 0u);
    w->Call("shape.setMeshSubsetMaterialEffectMap0MovieTransparentColor(__obj(1), 0, 1, 0, 1, -0.1)");
    // A negative tolerance is the way to switch the key off again; the colour passed with it is
    // the same as before, so only the tolerance can have made the difference.
    EXPECT_EQ(pReel2->GetStateFlags() & MOVMovie::kStateColorKey, 0u);
}

} // namespace
