#pragma once
// Fixture for dynamics controller tests: a started kernel, a physics world driven by the controller
// protocol, and objects with controllers in it, released before the world goes.
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "support/DYNWorldDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline Corvane::EngineCore::Vector3 V( const dReal *p ) { return Corvane::EngineCore::Vector3(float(p[0]), float(p[1]), float(p[2])); }

inline void ExpectVector( const Corvane::EngineCore::Vector3 &a, const Corvane::EngineCore::Vector3 &b, float fTolerance = 1e-4f )
{
    EXPECT_NEAR(a.x, b.x, fTolerance);
    EXPECT_NEAR(a.y, b.y, fTolerance);
    EXPECT_NEAR(a.z, b.z, fTolerance);
}

class DYNWorldTest : public ::testing::Test
{
protected:
    using C = Corvane::EngineCore::DYNController;
    Corvane::EngineCore::Kernel &k = *Corvane::EngineCore::Kernel::GetInstance();
    std::unique_ptr<Corvane::EngineCore::DYNWorldDriver> pDriver;
    std::vector<Corvane::EngineCore::Object *> aObjects;

    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Corvane::EngineCore::Kernel::kModeClient));
        pDriver = std::make_unique<Corvane::EngineCore::DYNWorldDriver>();
    }
    void TearDown( ) override
    {
        for (Corvane::EngineCore::Object *p : aObjects) p->Release();   // bodies go before the world
        pDriver.reset();
        k.Shutdown();
    }

    // An object at a place with a controller in the world (no body yet)
    C &NewController( const Corvane::EngineCore::Vector3 &vAt = Corvane::EngineCore::Vector3(0.0f) )
    {
        using namespace Corvane::EngineCore;
        Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
        aObjects.push_back(p);
        p->GetTransform().SetTranslation(vAt, Transform::kParentSpace);
        p->Update(true);
        p->CreateDYNController();
        C &c = *p->GetDYNController();
        pDriver->Add(&c);
        return c;
    }

    void Frame( int iSteps = 1 )    { pDriver->RunOneFrame(pDriver->fStep * float(iSteps)); }
};
