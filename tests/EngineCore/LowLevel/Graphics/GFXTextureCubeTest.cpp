/*
 * Tests that a cube texture's file holds nothing but a resource header, and that a normalization
 * cubemap is refused for the sizes and usages tried. The first test takes one named resource
 * through save, load and reload in a temporary folder, then feeds it a bad file and asks for a
 * missing one. It borrows the Kernel singleton and the global log switch, so both are put back at
 * the end.
 */
#include "EngineCore/LowLevel/Graphics/GFXTextureCube.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "support/ByteWriter.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::TempTree;

TEST(GFXTextureCube, FileIsTheHeaderAlone)
{
    TempTree t;
    ResourceFactory oFactory;
    Kernel *k = Kernel::GetInstance();
    k->SetWorkPath(String(t.Root().c_str()));
    k->pResourceFactory = &oFactory;
    // The failing loads below are expected, so logging stays off until they are done.
    Log::Enable(false);

    Resource *p = oFactory.CreatePersistantResource(Resource::kTypeTextureCube, String("sky"));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->CanBeSaved());
    t.AddFolder("Resources/TextureCubes");
    EXPECT_TRUE(p->Save());
    EXPECT_EQ(t.Read("Resources/TextureCubes/sky.tcm"), ByteWriter().Header("NcX", 1).String());
    EXPECT_TRUE(p->Load());
    EXPECT_TRUE(p->Reload());
    Array<ResourceRef, 0> aRefs;
    EXPECT_FALSE(p->SearchReferencedResources(Resource::kTypeTexture, aRefs, false, false));

    // A file that does not start with a resource header, and a missing file.
    t.AddFile("Resources/TextureCubes/sky.tcm", "garbage!");
    EXPECT_FALSE(p->Load());
    // Must come before oFactory leaves scope, since the factory created this resource.
    p->Release();
    Resource *q = oFactory.GetResource(Resource::kTypeTextureCube, String("none"));
    EXPECT_EQ(q, nullptr);

    Log::Enable(true);
    k->pResourceFactory = nullptr;
    k->SetWorkPath(String());
}

TEST(GFXTextureCube, NormalizationCubemapIsNeverMade)
{
    GFXTextureCube *p = nullptr;
    ASSERT_TRUE(GFXTextureCube::Create(&p));
    EXPECT_EQ(p->GetType(), Resource::kTypeTextureCube);
    // Sizes run from 0 to the largest 16-bit value, each with three usage values; every
    // combination must return false.
    for (uint16_t iSize : { 0, 1, 64, 65535 })
        for (uint32_t iUsage : { 0u, 1u, 2u })
            EXPECT_FALSE(p->CreateNormalizationCubemap(iSize, GFXTextureCube::Usage(iUsage)));
    p->Release();
}
