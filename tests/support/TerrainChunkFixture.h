#pragma once
// A terrain chunk built through the terrain's own operations, for tests of the terrain's users:
// a new chunk with the given global box, position and n x n heights (element order), then the
// terrain's box and grid counts recomputed.

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"

#include <cstdint>
#include <functional>

namespace Corvane { namespace EngineCore {

inline bool AddTestChunk( Terrain &t, const Box &oBox, const Vector3 &vPosition, uint8_t n, const float *pHeights, uint32_t *pIndex = nullptr )
{
    uint32_t i = 0;
    if (!t.AddChunk(i)) return false;
    t.SetChunkBoundingBoxAt(i, oBox);
    t.SetChunkPositionAt(i, vPosition);
    t.GetChunkObjectAt(i)->Update(true);
    if (pHeights && !t.GetChunkGeometryMapAt(i)->SetHeights(n, pHeights)) return false;
    t.RebuildChunkTree();                                           // box and counts; no tree yet
    if (pIndex) *pIndex = i;
    return true;
}

// A grid of nx x nz square chunks of width w from the origin, row by row along X: boxes with Y
// from 0 to 8, objects at the chunk centres (Y 0), n x n heights h(chunk, c, r) when n > 0 (c runs
// along Z, r along X); then the terrain's box, counts and chunk tree are rebuilt.
inline bool AddTestGrid( Terrain &t, uint32_t nx, uint32_t nz, float w, uint8_t n = 0,
                         const std::function<float( uint32_t, uint8_t, uint8_t )> &h = nullptr )
{
    for (uint32_t r = 0; r < nz; ++r)
        for (uint32_t c = 0; c < nx; ++c)
        {
            uint32_t i = 0;
            if (!t.AddChunk(i)) return false;
            t.SetChunkBoundingBoxAt(i, Box(Vector3(w * float(c), 0.0f, w * float(r)), Vector3(w * float(c + 1), 8.0f, w * float(r + 1))));
            t.SetChunkPositionAt(i, Vector3(w * (float(c) + 0.5f), 0.0f, w * (float(r) + 0.5f)));
            t.GetChunkObjectAt(i)->Update(true);
            TerrainGeometryMap &m = *t.GetChunkGeometryMapAt(i);
            if (n > 0 && !m.SetSize(n)) return false;
            for (uint8_t a = 0; a < n; ++a)
                for (uint8_t b = 0; b < n; ++b)
                    m.SetHeight(a, b, h ? h(i, a, b) : 0.0f);
        }
    t.RebuildChunkTree();
    return true;
}

// A new camera object at p turned by yaw about +Y (from looking along -Z) then pitch about its X,
// with its matrices and frustum computed for aspect 1; the caller releases it
inline Object *CreateTestCamera( const Vector3 &p, float fYaw, float fPitch, float fFov )
{
    Object *c = Object::GetFactory()->CreateObject(Object::kTypeCamera, 0);
    if (c == nullptr) return nullptr;
    Transform &x = c->GetTransform();
    x.SetTranslation(p, Transform::kGlobalSpace);
    if (fYaw != 0.0f) x.Rotate(Vector3(0, 1, 0), fYaw, Transform::kGlobalSpace);
    if (fPitch != 0.0f) x.Rotate(Vector3(1, 0, 0), fPitch, Transform::kLocalSpace);
    c->GetCameraAttributes()->SetFov(fFov);
    c->Update(true);
    c->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
    return c;
}

}} // namespace Corvane::EngineCore
