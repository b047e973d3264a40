/*
 * Finds out which objects a camera need not draw, by testing their bounding boxes with hardware
 * occlusion queries and counting, per object, the hidden results it has had in a row. For one
 * camera the order is CollectResults, then AddOccluder and AddQuery, then SubmitQueries;
 * IsOccluded reads the counts that earlier collections left. Candidates, submitted queries, counts
 * and the pool of query handles live in the camera's CameraOcclusionData, so cameras keep separate
 * results. While a batch has unread results, neither gathering nor submission goes on, because the
 * next batch takes the same handles from the start of the pool.
 */
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"

namespace Corvane { namespace EngineCore {

RendererOcclusionManager::RendererOcclusionManager( )
{
    ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    if (pFactory == nullptr) return;
    pBoxMesh = static_cast<GFXMesh *>(pFactory->CreateTemporaryResource(Resource::kTypeMesh));
    if (pBoxMesh)
    {
        GFXMeshSubset *pSubset = pBoxMesh->CreateSubset();
        // A box of size one about the origin fits any bounding box through a matrix of its centre
        // and size: centre (10, 0, 0) and size (4, 2, 6) make it span 8 to 12 in x.
        if (pSubset) GFXMeshGenerator::GetInstance()->GenerateBox(pSubset, Vector3(1.0f, 1.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f));
    }
    pQueryMaterial = static_cast<GFXMaterial *>(pFactory->CreateTemporaryResource(Resource::kTypeMaterial));
    if (pQueryMaterial)
    {
        GFXColor c;
        c.SetR8G8B8A8(0x203040FF);
        pQueryMaterial->SetEmissive(c);
        c.SetR8G8B8A8(0x000000FF);
        pQueryMaterial->SetAmbient(c);
        // With the camera inside a box its near faces lie behind the view, and only the back faces
        // can still yield samples.
        pQueryMaterial->SetDoubleSided(true);
        // Without depth writes the boxes cannot hide one another, so an answer depends on the
        // scene's depth alone. EnableDebugDraw keeps this in step with its flag.
        pQueryMaterial->SetUseDepthWrite(bDebugDraw);
    }
}

RendererOcclusionManager::~RendererOcclusionManager( )
{
    if (pBoxMesh) pBoxMesh->Release();
    if (pQueryMaterial) pQueryMaterial->Release();
}

void RendererOcclusionManager::EnableDebugDraw( bool b )
{
    if (b == bDebugDraw) return;
    bDebugDraw = b;
    if (pQueryMaterial) pQueryMaterial->SetUseDepthWrite(b);
}

// The renderer's device goes first and the kernel's is the fallback. The result can still be null,
// which the callers test.
GFXDevice *RendererOcclusionManager::GetDevice( ) const
{
    if (pRenderer && pRenderer->GetDevice()) return pRenderer->GetDevice();
    return Kernel::GetInstance()->pGFXDevice;
}

// While results are pending the camera gathers nothing new: the submission waits for them.
void RendererOcclusionManager::AddOccluder( ObjectCameraAttributes *pCamera, Object * )
{
    if (pCamera == nullptr) return;
    CameraOcclusionData &d = pCamera->GetOcclusionData();
    // Only the fact that some occluder exists is kept. Without one, SubmitQueries issues nothing
    // and clears the hidden counts.
    if (!d.bResultsPending) d.bHasOccluders = true;
}

void RendererOcclusionManager::AddQuery( ObjectCameraAttributes *pCamera, Object *pObject )
{
    if (pCamera == nullptr || pObject == nullptr) return;
    CameraOcclusionData &d = pCamera->GetOcclusionData();
    // The same object may be added twice; the submission sorts duplicates out through its table.
    if (!d.bResultsPending) d.aCandidates.Add(pObject);
}

bool RendererOcclusionManager::IsOccluded( ObjectCameraAttributes *pCamera, Object *pObject ) const
{
    if (!bEnabled || pCamera == nullptr) return false;
    const uint32_t *pCount = pCamera->GetOcclusionData().oHiddenCounts.Get(pObject);
    // No entry means visible. The comparison is strict: with a threshold of 2, an object is
    // skipped from its third hidden result in a row.
    return pCount != nullptr && *pCount > iOcclusionThreshold;
}

// Reopens gathering for the camera. The hidden counts stay, since IsOccluded needs them until the
// next batch is read.
static void EndCollection( CameraOcclusionData &d )
{
    d.oSubmitted.RemoveAll(false);
    d.iNextResult = 0;
    d.bHasOccluders = false;
    d.bResultsPending = false;
}

// Results are read in the submitted table's order from the first one not yet read; the first that
// is not ready ends the collection until a later pass. Only OpenGL and Direct3D 9 read results
// back: on other drivers a camera with submitted queries stays pending.
void RendererOcclusionManager::CollectResults( ObjectCameraAttributes *pCamera ) const
{
    if (pCamera == nullptr) return;
    CameraOcclusionData &d = pCamera->GetOcclusionData();
    GFXDevice *pDevice = GetDevice();
    // This path also clears the occluder flag, so a pass has to collect before it adds its
    // occluders.
    if (pDevice == nullptr || !pDevice->GetCaps()->bOcclusionQueries || d.oSubmitted.IsEmpty()) { EndCollection(d); return; }

    const GFXDevice::Driver eDriver = pDevice->GetDriver();
    const bool bReadBack = eDriver == GFXDevice::kDriverOpenGL || eDriver == GFXDevice::kDriverDirect3D9;
    // On OpenGL a query still waiting in the command buffer may not become ready, however often it
    // is polled.
    if (eDriver == GFXDevice::kDriverOpenGL) pDevice->Flush(false);
    for (uint32_t i = d.iNextResult; i < d.oSubmitted.GetCount(); ++i)
    {
        uint32_t iSamples = 0;
        if (!bReadBack || !pDevice->CheckOcclusionQuery(*d.oSubmitted.GetAt(i), iSamples))
        {
            // Remembering the position keeps a result from being counted twice: if 0 to 2 are
            // ready and 3 is not, the next pass resumes at 3.
            d.iNextResult = i;
            d.bResultsPending = true;
            return;
        }
        const void *pObject = d.oSubmitted.GetKeyAt(i);
        // A single visible sample removes the whole count, so an object reappears at once but
        // needs a new run of hidden results to vanish.
        if (iSamples != 0) d.oHiddenCounts.Remove(pObject);
        else if (uint32_t *pCount = d.oHiddenCounts.Get(pObject)) ++*pCount;
        else d.oHiddenCounts.Add(pObject, 1u);
    }
    EndCollection(d);
}

void RendererOcclusionManager::SubmitQueries( ObjectCameraAttributes *pCamera )
{
    if (pCamera == nullptr) return;
    CameraOcclusionData &d = pCamera->GetOcclusionData();
    GFXDevice *pDevice = GetDevice();
    GFXMeshSubset *pBox = pBoxMesh && pBoxMesh->GetSubsetCount() > 0 ? pBoxMesh->GetSubsetAt(0) : nullptr;
    if (pDevice == nullptr || !pDevice->GetCaps()->bOcclusionQueries || pBox == nullptr || pQueryMaterial == nullptr)
    {
        // Dropped here too, or the list would grow with each pass on a device that cannot query.
        d.aCandidates.RemoveAll(false);
        return;
    }
    if (d.bResultsPending) return;
    if (!bEnabled || !d.bHasOccluders || d.aCandidates.IsEmpty())
    {
        d.oHiddenCounts.RemoveAll(false);                           // nothing hides anything: all drawn again
        d.aCandidates.RemoveAll(false);
        return;
    }

    // Random order spreads the queries that one frame leaves unread over the objects. Rand is in
    // (0, 1], and n - 1e-6 rounds to n for large n in single precision: the index is clamped.
    const uint32_t n = d.aCandidates.GetCount();
    if (pDevice->GetCaps()->bShuffleOcclusionQueries)
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            uint32_t j = uint32_t(Math::Rand(float(n) - 1e-6f));
            // For n = 100 the subtraction is lost to rounding, so a draw of exactly 100 would
            // index past the end; it becomes 99. n is at least 1 here.
            if (j > n - 1) j = n - 1;
            Object *p = d.aCandidates[i];
            d.aCandidates[i] = d.aCandidates[j];
            d.aCandidates[j] = p;
        }
    }

    pDevice->EnableFog(false);
    pDevice->RemoveAllProjectors();
    pDevice->RemoveAllLights();
    pDevice->SetColorSource(nullptr);
    pDevice->SetTangentSource(nullptr);
    pDevice->SetLightMapSource(nullptr);
    pDevice->SetLightMap(nullptr);
    pDevice->SetMaterial(pQueryMaterial);
    pDevice->ResetMaterialOverrides();
    pDevice->SetPrimitiveType(GFXDevice::PrimitiveType(pBox->GetPrimitiveType()));
    pDevice->SetVertexSource(pBox->GetVB());
    pDevice->SetIndexSource(pBox->GetIB());
    // The boxes are drawn without programs, and both switches are put back after the submission.
    // The material and sources set above stay set.
    const bool bVertexPrograms = pDevice->UseVertexPrograms(), bFragmentPrograms = pDevice->UseFragmentPrograms();
    pDevice->EnableVertexPrograms(false);
    pDevice->EnableFragmentPrograms(false);

    aQueryIds.RemoveAll(false);
    aQueryMatrices.RemoveAll(false);
    // The limit is a full size and the sphere gives a radius: a maximum of 10 admits radii up to
    // 5. Larger objects are not queried and lose their count below, so they are drawn.
    const float fRadiusMax = fOccludeeMaxSize * 0.5f;
    for (uint32_t i = 0; i < n; ++i)
    {
        Object *p = d.aCandidates[i];
        if (p->GetBoundingSphere().radius > fRadiusMax || d.oSubmitted.Contains(p)) continue;
        // The n-th accepted object takes the n-th pooled handle; a new one is created only when
        // the pool is too short.
        const uint32_t iPosition = aQueryIds.GetCount();
        GFXHandle hQuery = 0;
        if (d.aQueryPool.GetCount() > iPosition) hQuery = d.aQueryPool[iPosition];
        else
        {
            if (!pDevice->CreateOcclusionQuery(hQuery)) break;
            // A handle the pool cannot hold would have no owner, so it is destroyed at once.
            if (d.aQueryPool.Add(hQuery) == Array<GFXHandle, kMemDefault>::kInvalidIndex) { pDevice->DestroyOcclusionQuery(hQuery); break; }
        }
        const Box &b = p->GetBoundingBox();
        Matrix44 m;
        m.CreateTranslationScale(b.GetCenter(), b.GetSize());
        // On failure the handle simply remains in the pool, and the boxes gathered so far are
        // still submitted.
        if (!d.oSubmitted.Add(p, hQuery)) break;
        aQueryIds.Add(hQuery);
        aQueryMatrices.Add(m);
    }
    if (!aQueryIds.IsEmpty()) pDevice->SubmitInstancedOcclusionQueries(aQueryIds.GetCount(), aQueryMatrices.GetData(), aQueryIds.GetData());

    pDevice->EnableVertexPrograms(bVertexPrograms);
    pDevice->EnableFragmentPrograms(bFragmentPrograms);
    // Counts survive only for objects still being queried
    for (uint32_t i = d.oHiddenCounts.GetCount(); i-- > 0; )
        if (!d.oSubmitted.Contains(d.oHiddenCounts.GetKeyAt(i))) d.oHiddenCounts.RemoveAt(i);
    d.aCandidates.RemoveAll(false);
}

// Sets only the model matrix; geometry and material are whatever the device has set at the time of
// the call.
void RendererOcclusionManager::DrawObjectAABox( Object *pObject ) const
{
    GFXDevice *pDevice = GetDevice();
    if (pDevice == nullptr || pObject == nullptr) return;
    const Box &b = pObject->GetBoundingBox();
    Matrix44 m, mInverse;
    m.CreateTranslationScale(b.GetCenter(), b.GetSize());
    mInverse.SetInverse(m);
    pDevice->SetModelMatrix(&m, &mInverse);
    pDevice->Draw(false, false, GFXDevice::kDrawPassDefault, 1.0f, 0.0f, 1.0f);
}

}} // namespace Corvane::EngineCore
