// The mesh file reader on hostile bytes, loaded through the resource factory from a scratch work
// folder. A mesh that loads must keep every index below its subset's vertex count; then its
// volumes are computed, a ray and a box query run, the mesh is optimised (indices must still fit),
// normals, tangents, texture coordinates and culling trees are built, and the mesh is saved, and the saved file must load again with as many subsets.
#include "ResourceSandbox.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Graphics/GFXCullingTree.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Corvane::EngineCore;

namespace {

void CheckIndices( const GFXMesh &m )
{
    for (uint32_t i = 0; i < m.GetSubsetCount(); ++i)
    {
        const GFXMeshSubset *s = m.GetSubsetAt(i);
        GFXIndexBuffer *b = s->GetIB(0);
        if (b == nullptr || b->GetIndexCount() == 0) continue;
        b->UpdateMinMax();
        if (s->GetVB() == nullptr || b->GetIndexMax() >= s->GetVB()->GetVertexCount()) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 16)) return 0;
    Log::Enable(false);
    static ResourceFuzz::Sandbox oBox({ Resource::kTypeMesh, Resource::kTypeSkeleton });
    if (!oBox.IsReady() || !ResourceFuzz::WriteAll(oBox.Path(Resource::kTypeMesh, "F"), pData, iSize)) return 0;

    GFXMesh *p = static_cast<GFXMesh *>(oBox.oFactory.GetResource(Resource::kTypeMesh, String("F")));
    if (p == nullptr) return 0;
    CheckIndices(*p);
    p->ComputeBoundingVolumes();
    const Vector3 c = p->GetBoundingSphere().center;
    const float r = p->GetBoundingSphere().radius + 1.0f;
    Array<uint32_t, kMemDefault> aSubsets, aTriangles;
    Array<float, kMemDefault> aDistances;
    p->SearchIntersectingSubsets(Ray3(c + Vector3(0.0f, 0.0f, r), c - Vector3(0.0f, 0.0f, r)), aSubsets, &aDistances, &aTriangles);
    if (aSubsets.GetCount() != aTriangles.GetCount() || aSubsets.GetCount() != aDistances.GetCount()) std::abort();
    Array<Vector3, kMemDefault> aVertices;
    p->SearchIntersectingTriangles(p->GetBoundingBox(), aVertices);
    if (aVertices.GetCount() % 3 != 0) std::abort();
    p->Optimize();
    CheckIndices(*p);
    // Geometry over whatever survived: smooth normals, tangent space and the culling tree.
    for (uint32_t i = 0; i < p->GetSubsetCount(); ++i)
    {
        GFXMeshSubset *s = p->GetSubsetAt(i);
        s->ComputeAverageNormals();
        s->BuildTangentSpace();
        s->ComputeTexCoordsCubic(1.0f);
        if (s->BuildCullingTree(32) && s->GetCullingTree()->GetIndexCount() > 3 * ((s->GetIB(0) ? s->GetIB(0)->GetIndexCount() : s->GetVB()->GetVertexCount()) / 3)) std::abort();
    }
    CheckIndices(*p);

    if (p->Save())
    {
        const uint32_t n = p->GetSubsetCount();
        p->Release();
        p = static_cast<GFXMesh *>(oBox.oFactory.GetResource(Resource::kTypeMesh, String("F")));
        if (p == nullptr || p->GetSubsetCount() != n) std::abort();
    }
    if (p) p->Release();
    return 0;
}
