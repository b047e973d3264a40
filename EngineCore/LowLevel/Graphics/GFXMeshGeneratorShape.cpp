/*
 * Fills one locked vertex buffer and hands it to a subset. Begin creates and locks the buffer, the
 * Add calls write at a shared running index and move it on, and Install unlocks the buffer, passes
 * it over and runs the finishing. Calls must come in that order, with exactly the announced number
 * of vertices. A buffer that does not reach Install is released by the destructor.
 */
#include "EngineCore/LowLevel/Graphics/GFXMeshGeneratorShape.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshGenerator.h"

#include <cassert>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int   kLogRendering   = 2;
constexpr float kSmoothAngle    = 0.78539819f;                 // 45 degrees

} // namespace

GFXMeshGeneratorShape::~GFXMeshGeneratorShape( )
{
    if (pVB == nullptr) return;
    if (pVB->IsLocked()) pVB->Unlock();
    pVB->Release();
}

bool GFXMeshGeneratorShape::Begin( GFXVertexBuffer::VertexFormat e, uint64_t n, const char *pError )
{
    assert(pVB == nullptr);
    if (n == 0 || n > GFXMeshGenerator::kMaxVertices) return false;
    GFXVertexBuffer *p = nullptr;
    if (!GFXVertexBuffer::Create(e, GFXVertexBuffer::kUsageStatic, 0, uint32_t(n), &p))
    {
        if (p) p->Release();
        if (pError) Log::Error(kLogRendering, pError);
        return false;
    }
    if (!p->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone))
    {
        p->Release();
        return false;
    }
    // Set only once the buffer is created and locked, so the destructor and the Add calls never
    // meet a half-made one.
    pVB = p;
    iCount = uint32_t(n);
    iNext = 0;
    return true;
}

void GFXMeshGeneratorShape::Add( const Vector3 &p, float u, float v )
{
    assert(iNext < iCount);
    if (iNext >= iCount) return;
    pVB->SetPosition(iNext, p.x, p.y, p.z);
    pVB->SetTexCoord(iNext, 0, u, v);
    ++iNext;
}

void GFXMeshGeneratorShape::Add( const Vector3 &p, float u, float v, const Vector3 &n )
{
    // Must come before the other Add, which moves iNext past this vertex.
    if (iNext < iCount) pVB->SetNormal(iNext, n.x, n.y, n.z);
    Add(p, u, v);
}

void GFXMeshGeneratorShape::AddColored( const Vector3 &p, GFXColor c )
{
    assert(iNext < iCount);
    if (iNext >= iCount) return;
    pVB->SetPosition(iNext, p.x, p.y, p.z);
    pVB->SetColorRGBA(iNext, c);
    ++iNext;
}

bool GFXMeshGeneratorShape::Install( GFXMeshSubset *pSubset, GFXMeshSubset::PrimitiveType e, Finish eFinish )
{
    assert(pVB && iNext == iCount);
    if (pVB == nullptr) return false;
    pVB->Unlock();
    pSubset->SetVB(pVB);
    // Drops the writer's own reference; the null then keeps the destructor from releasing it a
    // second time.
    pVB->Release();
    pVB = nullptr;
    pSubset->SetPrimitiveType(e);
    RunFinish(pSubset, eFinish);
    return true;
}

void GFXMeshGeneratorShape::RunFinish( GFXMeshSubset *pSubset, Finish eFinish )
{
    if (eFinish == kFinishNone) return;
    if (eFinish != kFinishIndexOnly) pSubset->ComputeNormals();
    if (eFinish == kFinishAverage) pSubset->AverageNormals();
    if (eFinish == kFinishSmooth) pSubset->SmoothNormals(kSmoothAngle);
    // Indexing waits until the normals have their final values.
    pSubset->BuildIB();
    pSubset->OptimizeIB();
}

}} // namespace Corvane::EngineCore
