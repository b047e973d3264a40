/*
 * Scene descriptions in XML go through SceneWriter::Build into a temporary tree, and the tests
 * then check the files, the loaded scene or the error text. For the loading tests the order is
 * fixed: build the files, Init the shared Kernel, set its work path to the tree, create and load
 * the scene, release it, then Shutdown. Numbers in the descriptions reappear in the assertions, so
 * a change to one needs a change to the other. The remaining tests feed in faulty descriptions and
 * need no Kernel at all.
 */
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"
#include "support/TempTree.h"
#include "tools/lib/SceneWriter.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>

using namespace Corvane::EngineCore;
using Corvane::Tools::SceneWriter;

namespace {

// One description that touches settings, background, skybox, model, nesting and model references.
// Lamp is used twice, by dummy 12 inside the group and by the last light, which has no id of its
// own.
const char *const kDescription = R"(<?xml version="1.0"?>
<scene name="Pack/Level">
  <settings fogDensity="0.5" ambientColor="0x20304050" gamma="1.5"/>
  <background texture="Stars"/>
  <skybox negx="Left" posy="Up"/>
  <model name="Lamp"><light type="directional" color="0xFF0000FF"/></model>
  <dummy id="3" tag="spawn" position="1 2 3" scale="2 2 2"/>
  <camera id="4" tag="eye" fov="0.7" active="true" position="0 5 -10"/>
  <group id="10" tag="props">
    <dummy id="11" position="1 0 0"/>
    <dummy id="12" tag="second" model="Lamp"/>
  </group>
  <light model="Lamp" position="0 10 0"/>
</scene>
)";

} // namespace

// Follows one description from text to files to a loaded scene, and checks that values, ids, tags,
// parents and model links survive.
TEST(SceneWriterTest, BuildsASceneTheEngineLoads)
{
    VelmoTest::TempTree oTree;
    std::string sError;
    ASSERT_TRUE(SceneWriter::Build(kDescription, oTree.Root(), sError)) << sError;
    EXPECT_TRUE(oTree.Exists("Scenes/Pack/Level.scn"));
    EXPECT_TRUE(oTree.Exists("Models/Lamp.mdo"));
    const std::string sFile = oTree.Read("Scenes/Pack/Level.scn");
    // The texture names and tags appear as plain text in the scene file, so a simple search finds
    // them without parsing the format.
    for (const char *s : { "Stars", "Left", "Up", "spawn", "props" }) EXPECT_NE(sFile.find(s), std::string::npos) << s;

    // The player reads it from the pack's folder
    Kernel &k = *Kernel::GetInstance();
    ASSERT_TRUE(k.Init(Kernel::kModeClient));
    k.SetWorkPath(String(oTree.Root().c_str()));
    // Build wrote Scenes/Pack/Level.scn, but the scene named Pack/Level is loaded from
    // Pack/Scenes/Level.scn. The files are therefore laid out again with the pack name as the
    // leading folder, and the model likewise.
    oTree.AddFile("Pack/Scenes/Level.scn", sFile);
    oTree.AddFile("Pack/Models/Lamp.mdo", oTree.Read("Models/Lamp.mdo"));
    Scene *p = k.GetSceneFactory()->CreatePersistantScene(String("Pack/Level"));
    ASSERT_TRUE(p->Load());
    EXPECT_FLOAT_EQ(p->GetFogDensity(), 0.5f);
    // The four bytes of this colour all differ, so swapped channels would be noticed.
    EXPECT_EQ(p->GetAmbientColor().GetR8G8B8A8(), 0x20304050u);
    EXPECT_FLOAT_EQ(p->GetGammaMaster(), 1.5f);
    // Ids 3, 4, 10, 11 and 12 plus the light without an id make 6. Children of the group count,
    // the light inside the Lamp model does not.
    EXPECT_EQ(p->GetObjectCount(), 6u);
    Object *pCamera = p->GetTaggedObject(String("eye"));
    ASSERT_NE(pCamera, nullptr);
    EXPECT_EQ(pCamera->GetID(), 4u);
    EXPECT_EQ(p->GetActiveCamera(), pCamera);
    EXPECT_FLOAT_EQ(pCamera->GetCameraAttributes()->GetFov(), 0.7f);
    Object *pSpawn = p->GetObjectWithID(3);
    ASSERT_NE(pSpawn, nullptr);
    // The position "1 2 3" has three different numbers, so a y of 2 also shows that the axes were
    // not mixed up.
    EXPECT_FLOAT_EQ(pSpawn->GetTransform().GetTranslation(Transform::kGlobalSpace).y, 2.0f);
    Object *pSecond = p->GetTaggedObject(String("second"));
    ASSERT_NE(pSecond, nullptr);
    // Nesting in the XML becomes a parent link: dummy 12 stands inside group 10.
    EXPECT_EQ(pSecond->GetParent(), p->GetObjectWithID(10));
    // The element was a dummy, so its light and the red colour can only come from the Lamp model
    // it refers to.
    ASSERT_NE(pSecond->GetLightAttributes(), nullptr);
    EXPECT_EQ(pSecond->GetLightAttributes()->GetColor().GetR8G8B8A8(), 0xFF0000FFu);
    ASSERT_NE(pSecond->GetModel(), nullptr);
    // The description says Lamp, the loaded model is called Pack/Lamp: the pack part of the
    // scene's name has been put in front.
    EXPECT_STREQ(pSecond->GetModel()->GetName().GetSafeBuffer(), "Pack/Lamp");
    // The scene is released while the Kernel that made it is still up; Shutdown comes last.
    p->Release();
    k.Shutdown();
}

// Loads a terrain of 4 by 2 chunks that is not square, so a swap of the two counts would show in
// GetChunkCountInX.
TEST(SceneWriterTest, AddsATerrainThePlayerLoads)
{
    VelmoTest::TempTree oTree;
    std::string sError;
    ASSERT_TRUE(SceneWriter::Build("<scene name=\"Land\"><terrain chunks=\"4 2\" width=\"16\" vertices=\"9\" relief=\"2\"/></scene>",
                                   oTree.Root(), sError)) << sError;
    Kernel &k = *Kernel::GetInstance();
    ASSERT_TRUE(k.Init(Kernel::kModeClient));
    k.SetWorkPath(String(oTree.Root().c_str()));
    Scene *p = k.GetSceneFactory()->CreatePersistantScene(String("Land"));
    ASSERT_TRUE(p->Load());
    const Terrain *t = p->GetTerrain();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetChunkCount(), 8u);
    EXPECT_EQ(t->GetChunkCountInX(), 4);
    EXPECT_TRUE(t->IsCollider());
    // Each 2 x 2 block has four leaves, so the total is 2 roots + 8 leaves = 10.
    EXPECT_EQ(t->GetChunkTree()->GetNodeCount(), 10u);          // two roots over 2 x 2 blocks
    float h = 0.0f;
    ASSERT_TRUE(t->GetHeight(8.0f, 0.0f, h));                       // x 8 on the first chunk's z = 0 edge
    // The relief is sin(0.05 x) + cos(0.07 z), scaled here by 2. At x 8 and z 0 that is 2 * (sin
    // 0.4 + 1), about 2.779; the tolerance leaves room for the precision of the stored heights.
    EXPECT_NEAR(h, 2.0f * (std::sin(0.4f) + 1.0f), 0.011f);
    p->Release();
    k.Shutdown();
    // No chunks along one axis, or a single vertex, cannot make a surface, so Build refuses both.
    EXPECT_FALSE(SceneWriter::Build("<scene name=\"L\"><terrain chunks=\"0 2\"/></scene>", oTree.Root(), sError));
    EXPECT_FALSE(SceneWriter::Build("<scene name=\"L\"><terrain vertices=\"1\"/></scene>", oTree.Root(), sError));
}

// Maps, grass and a model layer: the files the description asks for, read back by the player
TEST(SceneWriterTest, WritesTerrainMapsAndVegetation)
{
    // This terrain adds an origin, a slope, named maps and two vegetation layers. Two chunks of
    // width 8 from origin -8 cover -8 to 8 in x and z, which the bounding box and the height
    // checks below rely on.
    VelmoTest::TempTree oTree;
    std::string sError;
    ASSERT_TRUE(SceneWriter::Build(R"(<scene name="Land">
          <model name="Marker"><dummy/></model>
          <terrain chunks="2 2" width="8" vertices="9" relief="1" origin="-8 2 -8" slope="0 -0.25" maps="Map">
            <grass texture="Blades" count="5" size="0.5 0.25" viewDistance="20" color="0x80C060FF"/>
            <vegetation model="Marker" count="2" viewDistance="50"/>
          </terrain></scene>)", oTree.Root(), sError)) << sError;
    // Four chunks give the maps C0 to C3, and the one node above them gives N0.
    for (const char *p : { "MapN0", "MapC0", "MapC1", "MapC2", "MapC3" })
    {
        uint32_t w = 0, h = 0, n = 0;
        EXPECT_TRUE(ImageUtils::ReadHeaderInfosDDS((oTree.Root() + "/Resources/Textures/" + p + ".dds").c_str(), w, h, n)) << p;
        // Folds the three header values into one number, so a single check covers them: 32, 32 and
        // 3 give 32323.
        EXPECT_EQ(w * 1000 + h * 10 + n, 32u * 1000 + 32u * 10 + 3u) << p;
    }
    EXPECT_NE(oTree.Read("Scenes/Land.scn").find("Blades"), std::string::npos);

    Kernel &k = *Kernel::GetInstance();
    ASSERT_TRUE(k.Init(Kernel::kModeClient));
    k.SetWorkPath(String(oTree.Root().c_str()));
    Scene *p = k.GetSceneFactory()->CreatePersistantScene(String("Land"));
    ASSERT_TRUE(p->Load());
    Terrain *t = p->GetTerrain();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetChunkSize(), 8);                                // one vertex per height in the node meshes
    const Box b = t->GetBoundingBox();
    EXPECT_FLOAT_EQ(b.min.x, -8.0f);
    EXPECT_FLOAT_EQ(b.max.z, 8.0f);
    float fHeight = 0.0f;
    ASSERT_TRUE(t->GetHeight(0.0f, 0.0f, fHeight));
    // The point is the corner shared by all four chunks; the slope adds nothing at z 0.
    EXPECT_NEAR(fHeight, 3.0f, 0.011f);                             // 2 + sin 0 + cos 0
    // Everywhere: the relief around y 2, and the slope's tilt
    const float aPoints[4][2] = { { -7.5f, -6.0f }, { -3.0f, 5.0f }, { 6.0f, -2.5f }, { 7.0f, 7.0f } };
    for (const auto &v : aPoints)
    {
        ASSERT_TRUE(t->GetHeight(v[0], v[1], fHeight));
        // The second number of the slope tilts along z. At x -3, z 5 the sum is 2 + sin(-0.15) +
        // cos(0.35) - 1.25, about 1.54. The wider tolerance allows for points that lie between
        // vertices, where the height is interpolated.
        EXPECT_NEAR(fHeight, 2.0f + std::sin(0.05f * v[0]) + std::cos(0.07f * v[1]) - 0.25f * v[1], 0.02f) << v[0] << " " << v[1];
    }

    // Every node names its map: leaves by their chunk, the root by its index
    const TerrainChunkTree &oNodes = *t->GetChunkTree();
    ASSERT_EQ(oNodes.GetNodeCount(), 5u);
    for (uint32_t i = 0; i < 5; ++i)
    {
        // Below 4 the value is a chunk index and the node is a leaf. Leaves are matched by chunk
        // and not by node index, so the check does not depend on the order of the leaves in the
        // tree.
        const uint32_t c = oNodes.GetNodeChunkAt(i);
        const std::string sExpected = c < 4 ? "MapC" + std::to_string(c) : "MapN" + std::to_string(i);
        EXPECT_STREQ(oNodes.GetNodeAlbedoMapNameAt(i).GetSafeBuffer(), sExpected.c_str());
    }

    // A grass layer and a model layer over every chunk, anchors on the ground inside their chunk
    ASSERT_EQ(t->GetVegetationLayerCount(), 2u);
    // Layers keep the order of the description: grass is 0, the model layer is 1.
    EXPECT_EQ(t->GetVegetationLayerTypeAt(0), TerrainVegetationLayer::kTypeGrass);
    EXPECT_FLOAT_EQ(t->GetVegetationLayerGrassViewDistanceAt(0), 20.0f);
    EXPECT_FLOAT_EQ(t->GetVegetationLayerGrassSizeAt(0).y, 0.25f);
    EXPECT_EQ(t->GetVegetationLayerTypeAt(1), TerrainVegetationLayer::kTypeMesh);
    ASSERT_NE(t->GetVegetationLayerMeshModelAt(1), nullptr);
    EXPECT_STREQ(t->GetVegetationLayerMeshModelAt(1)->GetName().GetSafeBuffer(), "Marker");
    // The count in the description applies to each chunk, not to the whole terrain: 4 chunks with
    // 5 and 2 anchors make 28 in all.
    const uint32_t aCounts[2] = { 5, 2 };
    for (uint32_t l = 0; l < 2; ++l)
        for (uint32_t c = 0; c < 4; ++c)
        {
            ASSERT_EQ(t->GetChunkVegetationAnchorCount(c, l), aCounts[l]);
            const Box oChunk = t->GetChunkBoundingBoxAt(c);
            for (uint32_t a = 0; a < aCounts[l]; ++a)
            {
                // Anchor positions are relative to their chunk, so the chunk's position is added
                // before comparing with the scene's coordinates.
                const Vector3 v = t->GetChunkPositionAt(c) + t->GetChunkVegetationAnchorPosition(c, l, a);
                EXPECT_TRUE(v.x > oChunk.min.x && v.x < oChunk.max.x && v.z > oChunk.min.z && v.z < oChunk.max.z) << c << " " << a;
                float h = 0.0f;
                ASSERT_TRUE(t->GetHeight(v.x, v.z, h));
                EXPECT_NEAR(v.y, h, 0.02f);
                // Anchors stand upright and do not lean with the ground: the slope of 0.25 alone
                // would bring the y of a surface normal down to about 0.97, outside this
                // tolerance.
                EXPECT_NEAR(t->GetChunkVegetationAnchorBasisUp(c, l, a).y, 1.0f, 0.01f);
                const float f = t->GetChunkVegetationAnchorScale(c, l, a);
                EXPECT_TRUE(f >= 0.69f && f <= 1.0f) << f;
            }
        }
    p->Release();
    k.Shutdown();

    // In turn: grass without a texture, grass without a count, a layer naming a model that is not
    // declared, and an unknown element. The wrapper declares M, so the third case fails on the
    // name None and not for want of models.
    for (const char *pBad : { "<grass count=\"3\"/>", "<grass texture=\"G\"/>", "<vegetation model=\"None\" count=\"1\"/>", "<rocks/>" })
    {
        SCOPED_TRACE(pBad);
        EXPECT_FALSE(SceneWriter::Build(std::string("<scene name=\"L\"><model name=\"M\"><dummy/></model><terrain>") + pBad + "</terrain></scene>",
                                        oTree.Root(), sError));
    }
}

// Covers faults of structure and reference: a wrong root element, a scene without a name, an
// unknown element, an id used twice, an undeclared model and a name that climbs out of the folder.
TEST(SceneWriterTest, RefusesBadDescriptions)
{
    VelmoTest::TempTree oTree;
    std::string sError;
    EXPECT_FALSE(SceneWriter::Build("<level/>", oTree.Root(), sError));
    EXPECT_FALSE(SceneWriter::Build("<scene/>", oTree.Root(), sError));
    EXPECT_FALSE(SceneWriter::Build("<scene name=\"L\"><teapot/></scene>", oTree.Root(), sError));
    EXPECT_NE(sError.find("teapot"), std::string::npos);
    EXPECT_FALSE(SceneWriter::Build("<scene name=\"L\"><dummy id=\"2\"/><dummy id=\"2\"/></scene>", oTree.Root(), sError));
    EXPECT_FALSE(SceneWriter::Build("<scene name=\"L\"><dummy model=\"None\"/></scene>", oTree.Root(), sError));
    EXPECT_FALSE(SceneWriter::Build("<scene name=\"../L\"><dummy/></scene>", oTree.Root(), sError));
    EXPECT_FALSE(oTree.Exists("Scenes/L.scn"));
}

// A description that is not exactly right stops the build at its first fault, named with its line,
// its element and its attribute; nothing is written
TEST(SceneWriterTest, RefusesBadInputWithTheLineAtFault)
{
    struct Case { const char *pBody; std::string sError; } aCases[] = {
        { "<group>\n<camera/>\n", "line 4: malformed XML: mismatched tag" },                 // <group> never closed
        { "<camera fov=\"wide\"/>\n", "line 2: <camera> fov=\"wide\": not a number" },
        { "<camera fov=\"0.5 0.5\"/>\n", "line 2: <camera> fov=\"0.5 0.5\": not a number" },
        { "<camera active=\"yes\"/>\n", "line 2: <camera> active=\"yes\": not true or false" },
        { "<light color=\"red\"/>\n", "line 2: <light> color=\"red\": not a colour 0xRRGGBBAA" },
        { "<light type=\"spot\"/>\n", "line 2: <light> type=\"spot\": not point or directional" },
        { "<dummy postion=\"1 2 3\"/>\n", "line 2: <dummy>: unknown attribute postion" },
        { "<dummy position=\"1 2\"/>\n", "line 2: <dummy> position=\"1 2\": not three numbers separated by blanks" },
        { "<dummy id=\"-3\"/>\n", "line 2: <dummy> id=\"-3\": not a whole number from 0" },
        { "<dummy/>\n<spot/>\n", "line 3: unknown element <spot> in <scene>" },
        { "<dummy><grass/></dummy>\n", "line 2: element <grass> cannot stand in <dummy>" },
        { "<settings gamma=\"high\"/>\n", "line 2: <settings> gamma=\"high\": not a number" },
        { "<terrain chunks=\"2\"/>\n", "line 2: <terrain> chunks=\"2\": not two numbers separated by blanks" },
        { "<terrain><grass texture=\"G\" count=\"many\"/></terrain>\n", "line 2: <grass> count=\"many\": not a whole number from 0 to 4096" },
        { "words\n", "line 2: text inside <scene>: only elements and blanks may stand there" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pBody);
        // A new tree for each case ensures that a scene file found afterwards was written by that
        // case.
        VelmoTest::TempTree oTree;
        std::string sError;
        EXPECT_FALSE(SceneWriter::Build(std::string("<scene name=\"L\">\n") + c.pBody + "</scene>\n", oTree.Root(), sError));
        // The whole text is compared, so rewording a message in the writer means updating this
        // table.
        EXPECT_EQ(sError, c.sError);
        EXPECT_FALSE(oTree.Exists("Scenes/L.scn"));
    }
    // The same kinds of values written right pass
    VelmoTest::TempTree oTree;
    std::string sError;
    // Blanks around a number and a tab between numbers are accepted, in contrast to the two
    // numbers refused for fov above.
    EXPECT_TRUE(SceneWriter::Build("<scene name=\"L\">\n<camera fov=\" 0.5 \" active=\"false\"/>\n<light type=\"point\" color=\"0xFF8000FF\"/>\n"
                                   "<dummy id=\"7\" position=\"1 2\t3\"/>\n</scene>\n", oTree.Root(), sError)) << sError;
}
