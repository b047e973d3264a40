// Hostile mesh data and placements turned into a scene's static collision geometry (a collider's
// subset and a terrain chunk), then a body dropped on it through frames with steps, and ray casts:
// nothing a pack can hold may stop the process inside the physics engine.
//
// Bytes: options, vertex count, index count, chunk size; then floats (scale, shear, ray, terrain
// width, vertices, heights) and indices, each read while bytes remain (zeros after).
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// A cursor over the caller's bytes, which it neither owns nor copies. Reading past the end gives
// zeros and not a failure, so a short input still runs the whole target.
struct Reader
{
    const uint8_t *p;
    size_t n;
    uint8_t U8( )           { if (n == 0) return 0; --n; return *p++; }
    // Least significant byte first: 01 02 00 00 gives 513. A word cut short by the end of the
    // input has zeros for its missing high bytes.
    uint32_t U32( )         { uint32_t v = 0; for (int i = 0; i < 4; ++i) v |= uint32_t(U8()) << (8 * i); return v; }
    // The bits are taken as they are, so NaN, infinities and denormals all reach the engine.
    float F32( )            { const uint32_t v = U32(); float f; std::memcpy(&f, &v, 4); return f; }
    // x and y are read before the constructor call because the order in which arguments are
    // evaluated is unspecified; with F32() the sole read inside the call, z is surely the third.
    Vector3 V( )            { const float x = F32(), y = F32(); return Vector3(x, y, F32()); }
};

} // namespace

// One cursor feeds every stage in turn, so a stage that is skipped leaves its bytes to the next
// one. The longest walk reads 4644 bytes: 56 of header, 3060 of vertices, 1020 of indices, 12 of
// collider position, 484 of heights and 12 of chunk position.
extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 14)) return 0;
    Log::Enable(false);
    static const bool bKernel = Kernel::GetInstance()->Init(Kernel::kModeClient);
    if (!bKernel) return 0;

    Reader r{ pData, iSize };
    const uint8_t iOptions = r.U8();
    // The chunk side comes out as 0 to 11, and 0 (from a byte of 12, say) means no terrain.
    const uint32_t nVertices = r.U8(), nIndices = r.U8(), iChunkSize = r.U8() % 12;
    // Scale and shear are read whether or not their option bits are set, so flipping those bits
    // does not shift the data behind them.
    const Vector3 vScale = r.V(), vShear = r.V(), vRayFrom = r.V(), vRayTo = r.V();
    const float fTerrainWidth = r.F32();

    Scene *pScene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    if (pScene == nullptr) return 0;
    SceneDynamicsManager &m = *pScene->GetDynamicsManager();

    // The collider: one subset of the given vertices and indices
    GFXMesh *pMesh = nullptr;
    GFXMesh::Create(&pMesh);
    GFXMeshSubset *pSubset = pMesh ? pMesh->CreateSubset() : nullptr;
    GFXVertexBuffer *pVB = nullptr;
    if (pSubset && GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatPC, GFXVertexBuffer::kUsageStatic, 0, nVertices, &pVB))
    {
        if (nVertices && pVB->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone))
        {
            for (uint32_t i = 0; i < nVertices; ++i) { const Vector3 v = r.V(); pVB->SetPosition(i, v.x, v.y, v.z); }
            pVB->Unlock();
        }
        pSubset->SetVB(pVB);
        pVB->Release();
    }
    GFXIndexBuffer *pIB = nullptr;
    // Without option 0x1 the subset keeps no index buffer and no index bytes are consumed.
    if (pSubset && (iOptions & 0x1) && GFXIndexBuffer::Create((iOptions & 0x2) ? 4 : 2, GFXIndexBuffer::kUsageStatic, 0, nIndices, &pIB))
    {
        if (nIndices && pIB->Lock(GFXIndexBuffer::kLockModeWrite, 0, 0, GFXIndexBuffer::kLockOptionNone))
        {
            // Indices are not held to the vertex count: with 3 vertices an index may be 299 in the
            // four-byte format or 255 in the two-byte one.
            for (uint32_t i = 0; i < nIndices; ++i) pIB->SetIndex(i, (iOptions & 0x2) ? r.U32() % 300 : r.U8());
            pIB->Unlock();
        }
        pSubset->SetIB(pIB);
        pIB->Release();
    }
    if (pSubset)
    {
        pSubset->SetPrimitiveType((iOptions & 0x4) ? GFXMeshSubset::kPrimitiveTypeLineList : GFXMeshSubset::kPrimitiveTypeTriangleList);
        if (iOptions & 0x8) pSubset->CheckNullAreaPolygons();
    }

    Object *pCollider = pScene->CreateObject(Object::kTypeShape | Object::kTypeCollider);
    if (pCollider && pMesh)
    {
        // The placement has to be set and updated before CreateObjectStaticGeom below, which takes
        // the object as it then stands.
        pCollider->GetTransform().SetTranslation(r.V(), Transform::kGlobalSpace);
        if (iOptions & 0x10) pCollider->GetTransform().SetScale(vScale);
        if (iOptions & 0x20) pCollider->GetTransform().SetShear(vShear);
        pCollider->Update(true);
        pCollider->GetShapeAttributes()->CreateMeshInstance(pMesh);
        m.CreateObjectStaticGeom(pCollider);
    }
    if (pMesh) pMesh->Release();

    // A terrain chunk of hostile heights and width
    if (iChunkSize && pScene->CreateTerrain())
    {
        // Row count and column count are the same, so a side of 11 takes 121 heights.
        std::vector<float> aHeights(size_t(iChunkSize) * iChunkSize);
        for (float &f : aHeights) f = r.F32();
        Terrain *pTerrain = pScene->GetTerrain();
        uint32_t iChunk = 0;
        if (pTerrain->AddChunk(iChunk))
        {
            // The width is any float: a negative one puts the box's maximum below its minimum.
            pTerrain->SetChunkBoundingBoxAt(iChunk, Box(Vector3(0.0f), Vector3(fTerrainWidth, 1.0f, fTerrainWidth)));
            pTerrain->SetChunkPositionAt(iChunk, r.V());
            pTerrain->GetChunkObjectAt(iChunk)->Update(true);
            pTerrain->GetChunkGeometryMapAt(iChunk)->SetHeights(uint8_t(iChunkSize), aHeights.data());
            pTerrain->SetCollider(true);
            // The rebuild comes last, once the chunk has its box, position and heights and the
            // terrain is a collider.
            m.ODERebuildSceneStaticGeom();
        }
    }

    // A body falling on it, and rays
    Object *pBody = pScene->CreateObject(Object::kTypeDummy);
    if (pBody && pBody->CreateDYNController())
    {
        // The body starts where the rays do, so its position may be non-finite too.
        pBody->GetTransform().SetTranslation(vRayFrom, Transform::kGlobalSpace);
        pBody->Update(true);
        DYNController &c = *pBody->GetDYNController();
        c.CreateBoxBody(Vector3(1.0f));
        c.EnableDynamics(true);
        c.EnableCollisions(true);
        // Three frames of 25 ms, 75 ms of simulated time in all.
        for (int i = 0; i < 3; ++i) m.RunOneFrame(1.0f / 40.0f);
    }
    Object *pHit = nullptr;
    Vector3 vPoint, vNormal;
    float fDistance = 0.0f;
    unsigned char iSurface = 0;
    unsigned iChunk = 0;
    const Ray3 oRay(vRayFrom, vRayTo);
    // Results are ignored and the output variables reused: what counts is that each query returns.
    m.LaunchRayOnObjectStaticGeom(oRay, pHit, vPoint, vNormal, fDistance, iSurface);
    m.LaunchRayOnObjectStaticGeomWithSurfaceID(oRay, pHit, vPoint, vNormal, fDistance, 0);
    m.LaunchRayOnObjectStaticGeomFast(vRayFrom, vRayTo - vRayFrom, fTerrainWidth, vPoint);
    m.LaunchRayOnTerrainStaticGeom(oRay, iChunk, vPoint, vNormal, fDistance, iSurface);

    // This also runs when there was no mesh, and so no static geometry made for the collider. It
    // must precede the scene's release, as it uses the scene's dynamics manager.
    if (pCollider) m.RemoveObjectStaticGeom(pCollider);
    pScene->Release();
    return 0;
}
