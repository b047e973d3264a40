// Package "camera" through its native callbacks: a sequence of calls made through the Lua binding
// on one camera and through the native binding on another camera at the same place gives the same
// results at every step, including the point callbacks at viewport rotations 0, 90, -90 and 180
// (the Lua twin's tests work those out by hand); defaults for what is not a camera.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "support/NativeCallHarness.h"
#include "support/ObjectScriptCase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <list>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;

namespace {

// One argument of a row: "true", "false", "nil", 'text' or a number, as Lua reads it
VLMX::AIVariable Value( const std::string &s )
{
    // A fresh variable is already nil, so the "nil" branch below has nothing to do. Texts are kept
    // in a static list because a list does not move its elements when it grows: the pointers given
    // out for earlier arguments stay valid. The word must not be empty, as its first character is
    // looked at. strtof also reads "nan", which gives the rows a way to pass a value that is not a
    // number.
    VLMX::AIVariable v;
    if (s == "true" || s == "false") v.SetBooleanValue(s == "true");
    else if (s == "nil") { }
    else if (s[0] == '\'') { static std::list<std::string> aKept; aKept.push_back(s.substr(1, s.size() - 2)); v.SetStringValue(aKept.back().c_str()); }
    else v.SetNumberValue(std::strtof(s.c_str(), nullptr));
    return v;
}

// A function of the package, or "@rotate" to turn the device's viewport before the next rows. The
// camera sits at (0, 0, 10) looking down -z; with a half opening of 45 degrees, view 1 to 101 and
// the 800 x 600 window, (1.5, 2, 0) projects to (1.5 / 10 x 600 / 800, 2 / 10, 0.818) within a unit
// in the last place.
struct Row { const char *pFunction; std::vector<std::string> aArgs; const char *pExpected; };

// The rows form one sequence, so a setter affects those after it. The depth 0.818 is (1.02 x 10 -
// 2.02) / 10 for view 1 to 101, and an aspect scale of 2 doubles x from 0.1125 to 0.225. The near
// plane lies at z = 9: a sphere at 9.5 with radius 0.6 reaches 8.9 and counts, while one of radius
// 0 on the plane does not. At distance 10 the half width is 13.33, so x = 13.5 is inside just
// because of the margins. A null pExpected leaves the comparison with Lua alone.
const Row aRows[] = {
    { "getFieldOfView",             { },                        "22" },
    { "getAspectRatioScale",        { },                        "1" },
    { "setFieldOfView",             { "45" },                   "" },
    { "getFieldOfView",             { },                        "45" },
    { "setMinViewDistance",         { "1" },                    "" },
    { "setMaxViewDistance",         { "101" },                  "" },
    { "getMaxViewDistance",         { },                        "101" },
    { "projectPoint",               { "1.5", "2", "0" },        "0.112500004, 0.200000003, 0.818000019" },
    { "unprojectPoint",             { "0.1125", "0.2", "0.818" }, nullptr },
    { "isPointInFrustum",           { "0", "0", "0" },          "true" },
    { "isPointInFrustum",           { "0", "0", "11" },         "false" },
    { "isSphereInFrustum",          { "0", "0", "9.5", "0.6" }, "true" },
    { "isSphereInFrustum",          { "0", "0", "9", "0" },     "false" },
    { "@rotate",                    { "90" },                   nullptr },
    { "projectPoint",               { "1.5", "2", "0" },        nullptr },
    { "unprojectPoint",             { "0", "1", "0.5" },        nullptr },
    { "@rotate",                    { "-90" },                  nullptr },
    { "projectPoint",               { "1.5", "2", "0" },        nullptr },
    { "unprojectPoint",             { "0.3", "-0.2", "0.5" },   nullptr },
    { "@rotate",                    { "180" },                  nullptr },
    { "projectPoint",               { "1.5", "2", "0" },        nullptr },
    { "unprojectPoint",             { "0.3", "-0.2", "0.5" },   nullptr },
    { "@rotate",                    { "0" },                    nullptr },
    { "setFrustumMargins",          { "0", "1", "0", "-1" },    "" },
    { "isPointInFrustum",           { "13.5", "0", "0" },       "true" },
    { "isPointInFrustum",           { "0", "-10.5", "0" },      "false" },
    { "setAspectRatioScale",        { "2" },                    "" },
    { "projectPoint",               { "1.5", "2", "0" },        "0.225000009, 0.200000003, 0.818000019" },
    // Effects and their ranges
    { "setMotionBlurFactor",        { "1.5" },                  "" },
    { "getMotionBlurFactor",        { },                        "1" },
    { "setVelocityBlurFactor",      { "nan" },                  "" },
    { "getVelocityBlurFactor",      { },                        "0" },
    { "setDepthBlurFactor",         { "0.3" },                  "" },
    { "getDepthBlurFactor",         { },                        "0.300000012" },
    { "setDepthBlurFocusRangeMin",  { "-1" },                   "" },
    { "getDepthBlurFocusRangeMin",  { },                        "0" },
    { "setDepthBlurFocusRangeMax",  { "500" },                  "" },
    { "getDepthBlurFocusRangeMax",  { },                        "500" },
    { "setDistortionFactor",        { "-1" },                   "" },
    { "getDistortionFactor",        { },                        "0" },
    { "setDistortionAmplitude",     { "0.5" },                  "" },
    { "getDistortionAmplitude",     { },                        "0.5" },
    { "setDistortionFrequency",     { "-3" },                   "" },
    { "getDistortionFrequency",     { },                        "-3" },
    { "setDistortionTiling",        { "7" },                    "" },
    { "getDistortionTiling",        { },                        "7" },
    { "setDistortionMapFactor",     { "2" },                    "" },
    { "getDistortionMapFactor",     { },                        "1" },
    { "setDistortionMapAmplitude",  { "0.25" },                 "" },
    { "getDistortionMapAmplitude",  { },                        "0.25" },
    { "setDistortionMapUVOffset",   { "100", "-100" },          "" },
    { "getDistortionMapUVOffset",   { },                        "64, -64" },
    { "setDistortionMapUVScale",    { "-1", "80" },             "" },
    { "getDistortionMapUVScale",    { },                        "0, 64" },
    { "setDistortionMapAddressingMode", { "1", "256" },         "" },
    { "getDistortionMapAddressingMode", { },                    "1, 0" },
    { "setDistortionMap",           { "'Ripples'", "1" },       "" },
    { "setDistortionMap",           { "'Ripples'", "5" },       "" },
    { "setDistortionMap",           { "'Waves'", "5" },         "" },
    { "setDistortionMap",           { "''", "7" },              "" },
    { "getDistortionMesh",          { },                        "nil" },
    { "enableDistortionMesh",       { "true" },                 "" },
    { "setDistortionMeshClearFlag", { "true" },                 "" },
    { "setDistortionMeshClearColor", { "0.5", "2", "nan" },     "" },
};

// The cameras are two separate objects with the same position, so the setters of the Lua pass
// cannot influence the native pass. The dummy object is there for the calls that must find no
// camera.
class AIScriptAPI_CameraNativeTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // The object list has to be attached to the harness before Make() and before a script can
        // use __obj().
        o.Attach(w);
        ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
        // The names match those in the setDistortionMap rows. One is made as a texture and the
        // other as a pixel map, so both sorts of map can be found by name.
        pTexture = f->CreatePersistantResource(Resource::kTypeTexture, String("Ripples"));
        pPixelMap = f->CreatePersistantResource(Resource::kTypePixelMap, String("Waves"));
        ASSERT_TRUE(pTexture && pPixelMap);
        // The order of creation fixes the indexes: At(0) is the camera for Lua, At(1) the one for
        // the native calls and At(2) the dummy. Scripts count from 1, so __obj(1) is At(0).
        ASSERT_NE(o.Make(Object::kTypeCamera), nullptr);
        ASSERT_NE(o.Make(Object::kTypeCamera), nullptr);
        ASSERT_NE(o.Make(Object::kTypeDummy), nullptr);
        // Both cameras are placed by the same script call, so a difference found later cannot come
        // from their positions. The empty result shows that the script ran and returned nothing.
        ASSERT_EQ(w.Call("for i = 1, 2 do object.setTranslation(__obj(i), 0, 0, 10, object.kGlobalSpace) end"), "");
    }
    void TearDown( ) override
    {
        // The rotation belongs to the graphics device that the Kernel shares between tests, not to
        // a camera, so it has to be put back here.
        Kernel::GetInstance()->pGFXDevice->SetViewportRotation(0);
        o.Detach();
        // The fixture releases its two resources after the objects are detached, not while the
        // cameras may still be using them as maps.
        pTexture->Release();
        pPixelMap->Release();
    }
    // Acts on the device and not on a camera, so each pass has to make the same turns at the same
    // rows.
    static void Rotate( const Row &r )  { Kernel::GetInstance()->pGFXDevice->SetViewportRotation(int16_t(std::atoi(r.aArgs[0].c_str()))); }

    NativeCallHarness       w;
    VelmoTest::ScriptObjects o;
    Resource *pTexture = nullptr, *pPixelMap = nullptr;
};

// The whole Lua pass runs first and its results are stored; the native pass then repeats the rows
// and compares them one by one. The last "@rotate" row sets 0, so the second pass starts from the
// same viewport as the first.
TEST_F(AIScriptAPI_CameraNativeTest, EachCallGivesWhatItsLuaTwinGives)
{
    std::vector<std::string> aLua;
    for (const Row &r : aRows)
    {
        // The empty entry keeps aLua at the same index as aRows. Without it, the results after the
        // first rotation would be compared with the wrong rows.
        if (r.pFunction[0] == '@') { Rotate(r); aLua.emplace_back(); continue; }
        std::string s = std::string("return camera.") + r.pFunction + "(__obj(1)";
        // Lua has no literal for a value that is not a number, so "nan" is written as 0/0. The
        // native pass gets it through Value() instead.
        for (const std::string &a : r.aArgs) s += ", " + (a == "nan" ? std::string("0/0") : a);
        aLua.push_back(w.Call(s + ")"));
        // A fixed expectation is checked on the Lua side only. The native side is compared with
        // the Lua result, so it is covered through that.
        if (r.pExpected) { EXPECT_EQ(aLua.back(), r.pExpected) << s; }
    }
    // The native calls are made inside one Within(), where the handles for their first argument
    // are created too.
    w.Within([&]( )
    {
        for (size_t k = 0; k < std::size(aRows); ++k)
        {
            const Row &r = aRows[k];
            if (r.pFunction[0] == '@') { Rotate(r); continue; }
            // The camera handle comes first, as __obj(1) does in the script, and the row's
            // arguments follow in order.
            std::vector<VLMX::AIVariable> a = { w.MakeHandle(AIStack::kHandleObject, o.At(1)) };
            for (const std::string &s : r.aArgs) a.push_back(Value(s));
            // Both sides are compared as text with all printed digits, so even a difference in the
            // last place of a float would show.
            EXPECT_EQ(w.Invoke((std::string("camera.") + r.pFunction).c_str(), a), aLua[k]) << r.pFunction << " row " << k;
        }
    });
    // Some settings have no getter among the rows: the kind of map, the mesh switch and the clear
    // values. These are compared directly on the two cameras' attributes.
    const ObjectCameraAttributes &x = *o.At(0)->GetCameraAttributes(), &y = *o.At(1)->GetCameraAttributes();
    EXPECT_EQ(x.GetDistortionMapKind(), y.GetDistortionMapKind());
    EXPECT_EQ(x.GetDistortionMeshEnabled(), y.GetDistortionMeshEnabled());
    EXPECT_EQ(x.GetDistortionMeshClearBefore(), y.GetDistortionMeshClearBefore());
    EXPECT_EQ(x.GetDistortionMeshClearRed(), y.GetDistortionMeshClearRed());
    EXPECT_EQ(x.GetDistortionMeshClearGreen(), y.GetDistortionMeshClearGreen());
    EXPECT_EQ(x.GetDistortionMeshClearBlue(), y.GetDistortionMeshClearBlue());
    // The row passes 0.5, 2 and nan as red, green and blue. Green is limited to 1 and stored as
    // 255, and the nan in blue ends as 0. Fixed values are needed here, since two equal but wrong
    // results would pass the comparisons above.
    EXPECT_EQ(y.GetDistortionMeshClearGreen(), 255);
    EXPECT_EQ(y.GetDistortionMeshClearBlue(), 0);
    EXPECT_EQ(x.GetFov(), y.GetFov());
}

TEST_F(AIScriptAPI_CameraNativeTest, DistortionMeshAndDefaultsForWhatIsNotACamera)
{
    // Taken before any call, so the growth at the end counts the meshes made by this test alone.
    const uint32_t nMeshes = Kernel::GetInstance()->pResourceFactory->GetLoadedTemporaryResourceCount(Resource::kTypeMesh);
    w.Within([&]( )
    {
        const VLMX::AIVariable c = w.MakeHandle(AIStack::kHandleObject, o.At(1));
        EXPECT_EQ(w.Invoke("camera.createDistortionMesh", std::vector<VLMX::AIVariable>{ c }), "<h:16>");
        // The getter has to return a handle of the same type as the create call; the next line
        // checks that the camera itself holds the mesh.
        EXPECT_EQ(w.Invoke("camera.getDistortionMesh", std::vector<VLMX::AIVariable>{ c }), "<h:16>");
        EXPECT_EQ(o.At(1)->GetCameraAttributes()->GetDistortionMesh() != nullptr, true);
        // Three different ways of not being a camera: a nil value, a handle to an object of
        // another type, and a handle of another kind altogether.
        for (const VLMX::AIVariable &h : { VLMX::AIVariable(), w.MakeHandle(AIStack::kHandleObject, o.At(2)), w.MakeHandle(AIStack::kHandleScene, w.pScene) })
        {
            EXPECT_EQ(w.Invoke("camera.setFieldOfView", std::vector<VLMX::AIVariable>{ h, Value("10") }), "");
            EXPECT_EQ(w.Invoke("camera.getFieldOfView", std::vector<VLMX::AIVariable>{ h }), "0");
            // The default scale is 1, not 0 as for the field of view, which is the value a new
            // camera reports in the table above.
            EXPECT_EQ(w.Invoke("camera.getAspectRatioScale", std::vector<VLMX::AIVariable>{ h }), "1");
            EXPECT_EQ(w.Invoke("camera.projectPoint", std::vector<VLMX::AIVariable>{ h, Value("1"), Value("2"), Value("3") }), "0, 0, 0");
            // A sphere of radius 1e9 around the origin would touch the view of any camera placed
            // here, so false has to come from the missing camera.
            EXPECT_EQ(w.Invoke("camera.isSphereInFrustum", std::vector<VLMX::AIVariable>{ h, Value("0"), Value("0"), Value("0"), Value("1e9") }), "false");
            EXPECT_EQ(w.Invoke("camera.getDistortionMapAddressingMode", std::vector<VLMX::AIVariable>{ h }), "0, 0");
            EXPECT_EQ(w.Invoke("camera.createDistortionMesh", std::vector<VLMX::AIVariable>{ h }), "nil");
            EXPECT_EQ(w.Invoke("camera.getDistortionMesh", std::vector<VLMX::AIVariable>{ h }), "nil");
        }
    });
    // One mesh more, for the single create call on the real camera. The three failed creates must
    // not leave a mesh behind, and neither may the getters.
    EXPECT_EQ(Kernel::GetInstance()->pResourceFactory->GetLoadedTemporaryResourceCount(Resource::kTypeMesh), nMeshes + 1);
}

} // namespace
