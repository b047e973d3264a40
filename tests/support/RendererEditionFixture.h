#pragma once
// The renderer fixture in authoring mode with the renderer's edition manager m, a scene s and its
// active camera cam at the origin looking down -Z, matrices computed; shapes given the one-triangle
// mesh by AttachTriangle lose their mesh instances again at tear-down, before the mesh goes.

#include "EngineCore/EditionLevel/RendererEditionManager.h"
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "support/MeshFixtures.h"
#include "support/RendererFixture.h"

#include <vector>

class RendererEditionFixture : public RendererFixture
{
protected:
    Kernel::Mode KernelMode( ) const override       { return Kernel::kModeAuthoring; }
    void SetUp( ) override
    {
        RendererFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m = r->GetEditionManager();
        ASSERT_NE(m, nullptr);
        s = NewScene();
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->GetEditionManager(), nullptr);
        cam = AddCamera(s, true);
        ASSERT_NE(cam, nullptr);
        cam->GetTransform().Update();
        cam->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
    }
    void TearDown( ) override
    {
        for (Object *p : aShapes) if (p->GetShapeAttributes()) p->GetShapeAttributes()->DestroyMeshInstance();
        oMesh.reset();
        RendererFixture::TearDown();
    }
    // Gives a shape object an instance of the one-triangle mesh (made on first use)
    void AttachTriangle( Object *p )
    {
        using Corvane::EngineCore::GFXVertexBuffer;
        if (!oMesh)
        {
            oMesh = MeshFixtures::NewMesh();
            MeshFixtures::Fill(*oMesh->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, { { -1, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
        }
        EXPECT_TRUE(p->GetShapeAttributes()->CreateMeshInstance(oMesh.get()));
        aShapes.push_back(p);
    }

    Corvane::EngineCore::RendererEditionManager *m = nullptr;
    Scene                                       *s = nullptr;
    Object                                      *cam = nullptr;
    MeshFixtures::MeshPtr                        oMesh;
    std::vector<Object *>                        aShapes;
};
