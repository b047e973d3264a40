#pragma once
// The scene of the ray-cast tests of package scene (Lua and native), built in code in a script
// world's scene. Objects are tagged with their names:
//  - collider plates (half size 1) at x 0 and x 10: "up0" / "up10" at y 5 (no material: surface
//    0), "low0" / "low10" at y 0 (surface 7); at x 0 the upper plate is made first, at x 10 last;
//  - sensor objects on the Z axis at x 20: "ball" (sphere radius 1 at z 0, ID 255), "crate" (box
//    -1..1 at z -5, ID 7), "far" (sphere at z -10, ID 9);
//  - a collider terrain of one chunk over x 40..48, z 0..8 with 5 x 5 heights 1 + 0.25 r (r along
//    X: 0.125 per unit), its normals computed, and two vegetation layers.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "support/MeshFixtures.h"
#include "support/ScriptWorld.h"
#include "support/TerrainChunkFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VelmoTest {

using namespace Corvane::EngineCore;

class SceneRayWorld
{
public:
    void Build( ScriptWorld &w )
    {
        pScene = w.pScene;
        for (float x : { 0.0f, 10.0f })
        {
            const bool bUpperFirst = x == 0.0f;
            const std::string sX = std::to_string(int(x));
            if (bUpperFirst) Plate(Vector3(x, 5.0f, 0.0f), -1, "up" + sX);
            Plate(Vector3(x, 0.0f, 0.0f), 7, "low" + sX);
            if (!bUpperFirst) Plate(Vector3(x, 5.0f, 0.0f), -1, "up" + sX);
        }
        Sensor(Vector3(20.0f, 0.0f, 0.0f), 255, ObjectSensorAttributes::kShapeSphere, "ball");
        Sensor(Vector3(20.0f, 0.0f, -5.0f), 7, ObjectSensorAttributes::kShapeBox, "crate");
        Sensor(Vector3(20.0f, 0.0f, -10.0f), 9, ObjectSensorAttributes::kShapeSphere, "far");

        ASSERT_TRUE(pScene->CreateTerrain());
        Terrain &t = *pScene->GetTerrain();
        std::vector<float> aHeights;
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 5; ++r) aHeights.push_back(1.0f + 0.25f * float(r));
        // Element order is (c, r) at r * size + c: heights rise along the second coordinate, X
        std::vector<float> aElements(25);
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 5; ++r) aElements[r * 5 + c] = aHeights[c * 5 + r];
        ASSERT_TRUE(AddTestChunk(t, Box(Vector3(40.0f, 1.0f, 0.0f), Vector3(48.0f, 2.0f, 8.0f)), Vector3(44.0f, 0.0f, 4.0f), 5, aElements.data()));
        t.GetChunkGeometryMapAt(0)->ComputeNormals(false);
        uint32_t i = 0;
        ASSERT_TRUE(t.AddVegetationLayer(i) && t.AddVegetationLayer(i));
        t.SetCollider(true);
        pScene->GetDynamicsManager()->CreateTerrainStaticGeom(0);
        ASSERT_EQ(pScene->GetDynamicsManager()->GetTerrainStaticGeomCount(), 1u);
    }

private:
    void Plate( const Vector3 &v, int iSurface, const std::string &sTag )
    {
        aMeshes.push_back(MeshFixtures::NewMesh());
        GFXMesh *m = aMeshes.back().get();
        const std::vector<uint32_t> aIndices = { 0, 2, 1, 0, 3, 2 };
        MeshFixtures::Fill(*m->CreateSubset(), GFXVertexBuffer::kVertexFormatPC, { { -1, 0, -1 }, { 1, 0, -1 }, { 1, 0, 1 }, { -1, 0, 1 } }, &aIndices);
        Object *p = pScene->CreateObject(Object::kTypeShape | Object::kTypeCollider);
        p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        p->Update(true);
        p->GetShapeAttributes()->CreateMeshInstance(m);
        if (iSurface >= 0)
        {
            GFXMaterial *pMaterial = nullptr;
            ASSERT_TRUE(GFXMaterial::Create(&pMaterial));
            pMaterial->SetSurfaceID(uint8_t(iSurface));
            p->GetShapeAttributes()->GetMeshInstance()->SetMaterial(0, pMaterial);
            pMaterial->Release();
        }
        pScene->GetDynamicsManager()->CreateObjectStaticGeom(p);
        pScene->AddObjectTag(String(sTag.c_str()), p->GetID());
    }
    void Sensor( const Vector3 &v, uint8_t iID, uint8_t iShape, const char *pTag )
    {
        Object *p = pScene->CreateObject(Object::kTypeSensor);
        p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        ObjectSensorAttributes *a = p->GetSensorAttributes();
        uint32_t i = 0;
        a->CreateSensor(i);
        a->SetSensorIDAt(i, iID);
        a->SetSensorShapeTypeAt(i, iShape);
        if (iShape == ObjectSensorAttributes::kShapeBox) a->SetSensorLocalBoxAt(i, Box(Vector3(-1.0f), Vector3(1.0f)));
        p->Update(true);
        pScene->AddObjectTag(String(pTag), p->GetID());
    }

    Scene *pScene = nullptr;
    std::vector<MeshFixtures::MeshPtr> aMeshes;
};

} // namespace VelmoTest
