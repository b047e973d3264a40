// Package "projector" through the Lua harness, and its maps against named resources of the factory.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Projector.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectProjectorAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "support/ObjectScriptCase.h"

#include <memory>
#include <string>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ObjectScriptCaseTest;

namespace {

// p: a projector (type 512), s: a shape without one
#define PROJECTORS "local P = projector local p, s = __object(512), __object(16) "

// Numbers behind the expected texts: opacity 0.5 is stored as the byte 127 and read as 127 / 255 =
// 0.498, and 0.25 as 63 / 255 = 0.247. An angle of 0 or -10 is raised to 0.001 radian, read back
// as 0.0573 degrees, and 720 is cut to 360. The near distance has a floor of 0.001, the far one
// takes -5 as given. Bit 33 lands on bit 1, but bits 16 to 31 do not stick: 19 reads false after
// being set.
const ScriptCase aCases[] = {
    { "NeutralResultsWithoutAProjector", "", 0,
      PROJECTORS "P.setOpacity(s, 1) P.setFieldOfView(s, 10) P.setClipMaskBit(s, 1, true) "
                 "return P.getOpacity(s), P.getFieldOfView(s), P.getMinClipDistance(s), "
                 "P.getMaxClipDistance(s), P.getClipMaskBit(s, 1), P.getOpacity(__handle(4)), P.getOpacity(), P.getColor(s)",
      "0, 0, 0, 0, false, 0, 0, 0, 0, 0", "" },
    { "ColourKeepsTheOpacityAndOpacityTheColour", "", 0,
      PROJECTORS "P.setOpacity(p, 0.5) P.setColor(p, 2, -1, 0.5) local a = P.getOpacity(p) P.setOpacity(p, 0.25) "
                 "return a, P.getOpacity(p), P.getColor(p)",
      "0.498039246, 0.247058839, 1, 0, 0.498039246", "" },
    { "FieldOfViewInDegreesWithinItsBounds", "", 0,
      PROJECTORS "local r = {} for _, a in ipairs({ 90, 720, 0, -10 }) do P.setFieldOfView(p, a) r[#r + 1] = P.getFieldOfView(p) end "
                 "return unpack(r)",
      "90, 360, 0.0572957844, 0.0572957844", "" },
    { "ClipDistances", "", 0,
      PROJECTORS "P.setMinClipDistance(p, 0) local a = P.getMinClipDistance(p) P.setMinClipDistance(p, 2.5) "
                 "P.setMaxClipDistance(p, -5) return a, P.getMinClipDistance(p), P.getMaxClipDistance(p)",
      "0.00100000005, 2.5, -5", "" },
    { "ClipMaskBitsModulo32", "", 0,
      PROJECTORS "P.setClipMaskBit(p, 3, true) P.setClipMaskBit(p, 0, false) "
                 "for _, b in ipairs({ 16, 19, 31, -1 }) do P.setClipMaskBit(p, b, true) end P.setClipMaskBit(p, 33, true) "
                 "return P.getClipMaskBit(p, 3), P.getClipMaskBit(p, 19), P.getClipMaskBit(p, 0), P.getClipMaskBit(p, 1), "
                 "P.getClipMaskBit(p, 32), P.getClipMaskBit(p, 2^32), P.getClipMaskBit(p, 47)",
      "true, false, false, true, false, false, false", "" },
    { "MapConstantsInTableOrder", "", 0,
      "return projector.kMapTypeTexture, projector.kMapTypeTextureClip, projector.kMapTypeRenderMap, "
      "projector.kMapTypePixelMap, projector.kMapTypeMovie",
      "1, 2, 3, 5, 4", "" },
    { "HostileMapArgumentsChangeNothing", "", 0,
      PROJECTORS "P.setMap(p, {}, 1) P.setMap(s, 'x', 1) P.setMap(p, 'x', 0) P.setMap(p, 'x', 6) P.setMap(p, 'x', {}) "
                 "P.playMapMovie(p) P.pauseMapMovie(s) P.stopMapMovie(nil) return P.getFieldOfView(p)",
      "30.0000019", nullptr },
};

VELMO_SCRIPT_CASES(ObjectScriptCaseTest, Projector, aCases)

// Maps: named resources made in the factory, a projector made through __object
class ProjectorMapTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // The world comes first because the object helper attaches to it; TearDown detaches the
        // helper before the world goes.
        w = std::make_unique<VelmoTest::ScriptWorld>();
        o.Attach(*w);
        ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
        // The index is the script's map type number, so 4 is the movie and 5 the pixel map; slot 0
        // stands for no map and stays empty. The five resources share the name "map", which makes
        // the type argument alone decide which one setMap finds.
        const uint32_t aTypes[6] = { 0, Resource::kTypeTexture, Resource::kTypeTextureClip, Resource::kTypeRenderMap,
                                     Resource::kTypeMovie, Resource::kTypePixelMap };
        for (uint32_t i = 1; i <= 5; ++i) ap[i] = f->CreatePersistantResource(aTypes[i], String("map"));
        p = o.Make(Object::kTypeProjector);
    }
    void TearDown( ) override
    {
        o.Detach();
        for (uint32_t i = 1; i <= 5; ++i) if (ap[i]) ap[i]->Release();
        w.reset();
    }
    // The test code is appended to a local statement that sets P to the package and h to the first
    // object made, the projector from SetUp. New calls should use those two names.
    std::string Call( const std::string &s )                        { return w->Call("local P, h = projector, __obj(1) " + s); }
    // Dereferences without a check, so p has to be an object with projector attributes.
    ObjectProjectorAttributes &A( )                                 { return *p->GetProjectorAttributes(); }

    std::unique_ptr<VelmoTest::ScriptWorld> w;
    VelmoTest::ScriptObjects o;
    Resource *ap[6] = { };
    Object *p = nullptr;
};

TEST_F(ProjectorMapTest, EachTypeTakesItsResourceWithOneReference)
{
    for (uint32_t i = 1; i <= 5; ++i)
    {
        ASSERT_NE(ap[i], nullptr) << i;
        // Read anew in each round, before the map is set, so the count expected afterwards is
        // exactly one higher.
        const uint32_t iBefore = ap[i]->GetRefCount();
        // For i = 1 this passes 257, whose low byte is 1, and the projector must report type 1.
        EXPECT_EQ(Call("P.setMap(h, 'map', " + std::to_string(i + 256) + ")"), "") << i;   // low byte only
        EXPECT_EQ(A().GetMapType(), i);
        EXPECT_EQ(A().GetMapAsUnknown(), ap[i]);
        EXPECT_EQ(ap[i]->GetRefCount(), iBefore + 1) << i;
        // Setting the map that is already there must leave the count alone: neither a second
        // reference taken nor the held one lost.
        Call("P.setMap(h, 'map', " + std::to_string(i) + ")");   // the same map again
        EXPECT_EQ(ap[i]->GetRefCount(), iBefore + 1) << i;
    }
    EXPECT_EQ(ap[4]->GetRefCount(), 1u);   // the previous maps were given back
}

TEST_F(ProjectorMapTest, EmptyNameDropsUnknownNameAndBadTypeKeep)
{
    Call("P.setMap(h, 'map', P.kMapTypeTexture)");
    // An unknown name leaves the texture in place, and so do the types 0 and 6 on the next line,
    // just outside 1 to 5. The count of 2 is the fixture's reference plus the projector's.
    Call("P.setMap(h, 'nothing', P.kMapTypeMovie)");
    Call("P.setMap(h, 'map', 0) P.setMap(h, 'map', 6)");
    EXPECT_EQ(A().GetMapType(), ObjectProjectorAttributes::kMapTexture);
    EXPECT_EQ(ap[1]->GetRefCount(), 2u);
    // The empty name wins over the type: 77 is no map type, yet the map is dropped and its
    // reference returned.
    Call("P.setMap(h, '', 77)");
    EXPECT_EQ(A().GetMapType(), ObjectProjectorAttributes::kMapNone);
    EXPECT_EQ(A().GetMapAsUnknown(), nullptr);
    EXPECT_EQ(ap[1]->GetRefCount(), 1u);
}

TEST_F(ProjectorMapTest, MovieControlsActOnlyOnAMovieMap)
{
    MOVMovie *m = static_cast<MOVMovie *>(ap[4]);
    // The flags of a movie not yet on the projector; playing while a texture is the map must leave
    // them as they were.
    const uint32_t iInitial = m->GetStateFlags();
    Call("P.setMap(h, 'map', P.kMapTypeTexture) P.playMapMovie(h)");
    EXPECT_EQ(m->GetStateFlags(), iInitial);
    Call("P.setMap(h, 'map', P.kMapTypeMovie)");
    Call("P.playMapMovie(h)");
    // Playing clears both flags. Pausing then sets the paused flag alone, while stopping sets
    // paused and want-stop together, so the steps below tell the two apart.
    EXPECT_EQ(m->GetStateFlags() & (MOVMovie::kStatePaused | MOVMovie::kStateWantStop), 0u);
    Call("P.pauseMapMovie(h)");
    EXPECT_TRUE(m->IsPaused());
    EXPECT_FALSE(m->WantStop());
    Call("P.playMapMovie(h)");
    EXPECT_FALSE(m->IsPaused());
    Call("P.stopMapMovie(h)");
    EXPECT_TRUE(m->IsPaused());
    EXPECT_TRUE(m->WantStop());
}

TEST_F(ProjectorMapTest, ColourBytesAndAngles)
{
    // Calls the native functions directly, so the stored bytes can be checked without text
    // conversion. Opacity goes in first and has to survive SetColor: red FF, green 00, blue 0.5 *
    // 255 = 127 = 7F, and the earlier 0.5 as alpha 7F.
    AIScriptAPI_Projector::SetOpacity(p, 0.5f);
    AIScriptAPI_Projector::SetColor(p, 1.0f, 0.0f, 0.5f);
    EXPECT_EQ(A().GetColor().GetR8G8B8A8(), 0xFF007F7Fu);
    AIScriptAPI_Projector::SetFieldOfView(p, 90.0f);
    EXPECT_FLOAT_EQ(A().GetPerspFov(), float(90.0 * 0.01745329238474369));
    AIScriptAPI_Projector::SetFieldOfView(p, 720.0f);
    // 720 degrees is limited to one full turn, 6.2831855 radians, in the stored value and not just
    // when it is read.
    EXPECT_FLOAT_EQ(A().GetPerspFov(), 6.2831855f);
}

} // namespace
