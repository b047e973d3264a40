// Texture coordinates of mesh subsets generated from their positions: a box projection chosen per
// triangle by its summed vertex normals.
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

bool GFXMeshSubset::ComputeTexCoordsCubic( float fScale )
{
    if (pVB == nullptr || ePrimitiveType != kPrimitiveTypeTriangleList || pVB->GetVertexCount() == 0) return false;
    // The projection reads normals and positions and writes texture set 0.
    if (pVB->GetPositionOffset() < 0 || pVB->GetNormalOffset() < 0 || pVB->GetTexCoordOffset(0) < 0) return false;
    const bool bExpanded = pIB != nullptr;
    if (bExpanded) RemoveIB();
    if (pIB == nullptr && pVB->Lock(GFXVertexBuffer::kLockModeReadWrite, 0, 0, GFXVertexBuffer::kLockOptionNone))
    {
        const uint32_t m = pVB->GetVertexCount();
        for (uint32_t v = 0; v + 2 < m; v += 3)
        {
            float N[3] = { 0.0f, 0.0f, 0.0f };
            for (uint32_t k = 0; k < 3; ++k)
            {
                const float *n = pVB->GetNormal(v + k);
                N[0] += n[0]; N[1] += n[1]; N[2] += n[2];
            }
            const float ax = std::fabs(N[0]), ay = std::fabs(N[1]), az = std::fabs(N[2]);
            int u, w;                                               // the two position axes kept
            if (ay < ax && az < ax)         { u = 1; w = 2; }
            else if (ax <= ay && az < ay)   { u = 0; w = 2; }
            else                            { u = 0; w = 1; }
            for (uint32_t k = 0; k < 3; ++k)
            {
                const float *p = pVB->GetPosition(v + k);
                pVB->SetTexCoord(v + k, 0, p[u] * fScale, p[w] * fScale);
            }
        }
        pVB->Unlock();
    }
    if (bExpanded && pIB == nullptr)
    {
        BuildIB();
        OptimizeIB();
    }
    return true;
}

}} // namespace Corvane::EngineCore
