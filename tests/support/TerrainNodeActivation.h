#pragma once
// Makes a terrain's chunk tree nodes active for ray queries, for tests of the terrain's users: a
// camera at the given point looking straight down, with a node screen size threshold of 0.5.

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"

namespace Corvane { namespace EngineCore {

inline void ActivateTestChunkNodes( Terrain &t, ObjectFactory &f, const Vector3 &v )
{
    Object *pCamera = f.CreateObject(Object::kTypeCamera, 0);
    pCamera->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
    pCamera->GetTransform().Rotate(Vector3(1, 0, 0), -1.5707964f, Transform::kLocalSpace);
    pCamera->Update(true);
    pCamera->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
    t.SetNodeScreenSizeThreshold(0.5f);
    Array<Object *, 0> a;
    a.Add(pCamera);
    t.GetChunkTree()->Update(a);
    pCamera->Release();
}

}} // namespace Corvane::EngineCore
