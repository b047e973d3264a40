#pragma once
// A client kernel with a terrain t of its own, and cameras made for the test that are released
// before the terrain goes; tear-down checks that no object of the pools is left.

#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "support/TerrainChunkFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class TerrainTestFixture : public ::testing::Test
{
protected:
    using Kernel = Corvane::EngineCore::Kernel;
    using Object = Corvane::EngineCore::Object;
    using Terrain = Corvane::EngineCore::Terrain;
    using Vector3 = Corvane::EngineCore::Vector3;

    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        t = std::make_unique<Terrain>();
    }
    void TearDown( ) override
    {
        for (Object *p : aCameraObjects) p->Release();
        t.reset();
        EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 0u);
        k.Shutdown();
    }
    // A camera at p turned by yaw about +Y (from looking along -Z) then pitch about its X
    Object *Camera( const Vector3 &p, float fYaw, float fPitch = 0.0f, float fFov = 1.5f )
    {
        Object *c = Corvane::EngineCore::CreateTestCamera(p, fYaw, fPitch, fFov);
        aCameraObjects.push_back(c);
        return c;
    }

    Kernel                  &k = *Kernel::GetInstance();
    std::unique_ptr<Terrain> t;
    std::vector<Object *>    aCameraObjects;
};
