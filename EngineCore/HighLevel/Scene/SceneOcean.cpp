// The scene ocean's waves: the initial spectrum drawn once, the pass that moves it to the wave
// time and turns it into a periodic height field and a normal map, and the ocean's teardown.

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneOceanUpdater.h"
#include "EngineCore/HighLevel/Scene/SceneOceanVertexStep.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/IFFTransform.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectReflectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

namespace Corvane { namespace EngineCore {

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kPi = 3.1415927f;

// Grid sizes come from scene files too: above this the arrays and index counts stop fitting 32 bits.
constexpr uint32_t kMaxGridSize = 1024;

// 15-bit uniform integers (0 to 32767) from the engine's own generator.
float Uniform15( ) { return float((uint32_t(Math::NextRandom()) >> 8) & 0x7FFFu); }

// Polar method; drawn again while s is 0 or not below 1.
float Gaussian( )
{
    // The logarithm needs s above 0 and the root needs s below 1, hence the redraws. With u = v =
    // 0.5, s is 0.5 and the result is 0.5 x sqrt(2.773), about 0.83.
    for (;;)
    {
        const float u = Uniform15() / 32768.0f * 2.0f - 1.0f;
        const float v = Uniform15() / 32768.0f * 2.0f - 1.0f;
        const float s = u * u + v * v;
        if (s > 0.0f && s < 1.0f) return u * std::sqrt(-2.0f * std::log(s) / s);
    }
}

// Takes the pointer by reference and clears it, so the teardown can run on arrays that were never
// allocated or are already gone.
template<class T> void FreeIf( T *&p ) { if (p) Memory::FreeArray(p); p = nullptr; }
void DeleteTransform( IFFTransform *&p ) { delete p; p = nullptr; }

// Grid offset to local coordinate: the border lies far out, and beyond a quarter of the grid the
// spacing doubles.
float OceanOffset( float fValue, float h, float q )
{
    float v = fValue;
    // The exact comparison holds because the offsets and h are multiples of a half, which a float
    // stores exactly. With h = 4 and q = 2, offset 3 becomes 2 + 1 x 2 = 4, and the border offset
    // 4 becomes 2 + 9998 x 2 = 19998.
    if (fValue == -h)     v = -10000.0f;
    else if (fValue == h) v = 10000.0f;
    if (std::fabs(fValue) > q)
    {
        const float fSign = fValue < 0.0f ? -1.0f : 1.0f;
        v = fSign * q + (v - fSign * q) * 2.0f;
    }
    return v;
}

float BorderOffset( float fValue, float h )
{
    return fValue == -h ? -10000.0f : fValue == h ? 10000.0f : fValue;
}

// The caller owns the returned reference and gives it back once the reflector's attributes have
// taken the map.
GFXRenderMap *NewRenderMap( )
{
    ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
    GFXRenderMap *p = f ? static_cast<GFXRenderMap *>(f->CreateTemporaryResource(Resource::kTypeRenderMap)) : nullptr;
    if (p) { p->SetDesiredWidth(512); p->SetDesiredHeight(512); }
    return p;
}

// DeleteTransform clears p through its reference, so a transform that fails to initialize comes
// back as null.
IFFTransform *NewTransform( uint32_t N )
{
    IFFTransform *p = new (std::nothrow) IFFTransform;
    if (p && !p->Initialize(int32_t(N))) DeleteTransform(p);
    return p;
}

} // namespace

// A parabola with one correction step, fit for x from -pi to pi only, so callers wrap the phase
// first. At pi / 4 the first line gives 0.75 and the second about 0.708, against a true sine of
// 0.707.
float Scene::OceanFastSine( float x )
{
    const float y = 1.2732395f * x - 0.4052847f * x * std::fabs(x);
    return y + 0.225f * (y * std::fabs(y) - y);
}

// Wave energy for wave vector k under wind w. L is the length scale the wind sets: a speed of 10
// gives 100 / 9.81, about 10.2. The exponential damps waves much longer than L. The squared cosine
// d removes waves running across the wind, and squaring drops the minus sign, so waves with and
// against the wind get the same value.
float Scene::OceanPhillips( const Vector2 &k, const Vector2 &w )
{
    const float fK = std::sqrt(k.x * k.x + k.y * k.y);
    const float fW = std::sqrt(w.x * w.x + w.y * w.y);
    if (fK < 0.1f || fW <= 0.0f) return 0.0f;                      // no wind: no waves (instead of 0 / 0)
    const float L = fW * fW / 9.81f;
    const float d = -(k.x * w.x + k.y * w.y) / (fK * fW);
    const float kL = fK * L;
    return d * d * std::exp(-1.0f / (kL * kL)) / (fK * fK * fK * fK);
}

// The heights belong to the transform and are rewritten by each pass, so read them only while no
// pass is pending. Null when there is no transform.
const float *Scene::GetOceanHeights( ) const
{
    return pOceanHeightTransform ? pOceanHeightTransform->GetData() : nullptr;
}

uint32_t Scene::iLargestOceanGrid = kMaxGridSize;

void Scene::LimitOceanGridForTests( uint32_t n )
{
    iLargestOceanGrid = n < kMaxGridSize ? n : kMaxGridSize;
}

// The old ocean is torn down before the size is checked, so a refused size leaves the scene
// without one; the foam map is kept. The size must be a power of two: 64 & 63 is 0, while 48 & 47
// is 32 and is refused. A failure to build the waves ends the creation, but a missing mesh,
// reflector or normal map does not stop the rest.
bool Scene::CreateOcean( uint16_t iGridSize, float fUnitSize, float fWavesTiling )
{
    DestroyOcean(true);
    if (iGridSize == 0 || iGridSize > iLargestOceanGrid || (iGridSize & (iGridSize - 1)) != 0) return false;

    fOceanUnitSize = fUnitSize;
    iOceanGridSize = iGridSize;
    fOceanWavesTiling = fWavesTiling;
    iOceanUpdatePending.store(0, std::memory_order_release);
    const GFXDevice *pDevice = Kernel::GetInstance()->pGFXDevice;
    const bool bShaderMode = pDevice && pDevice->UseVertexPrograms() && pDevice->UseFragmentPrograms();

    if (!CreateOceanWaves(bShaderMode)) return false;
    if (!CreateOceanMesh(bShaderMode) && pOceanMeshInstance)
    {
        delete pOceanMeshInstance;
        pOceanMeshInstance = nullptr;
    }
    // The device is asked only in shader mode, where pDevice is known not to be null. The
    // reflector gets a refraction map of its own unless the framebuffer copy is wanted and the
    // device can read it.
    const bool bRefraction = bShaderMode && !(GetOceanUseFramebufferForRefraction() && pDevice->CanReadFramebufferCopy());
    CreateOceanReflector(bRefraction);

    // First pass on this thread, so the surface has heights from the first frame on.
    fOceanPassWaveTime = fOceanWaveTime;
    Object *pCamera = GetActiveCamera();
    UpdateOceanPrimaryData(pCamera ? pCamera->GetTransform().GetTranslation(Transform::kGlobalSpace) : Vector3(0.0f));
    // Comes after the first pass, which has filled the pixel buffer by then.
    if (pOceanNormalMapPixels) CreateOceanNormalMap();
    return HasOcean();
}

bool Scene::CreateOceanWaves( bool bNormalMap )
{
    const uint32_t N = iOceanGridSize, n2 = N * N;
    pOceanHeightTransform = NewTransform(N);
    if (!pOceanHeightTransform || !Memory::AllocArray(n2, pOceanInitialSpectrum) ||
        !Memory::AllocArray(n2, pOceanSpectrum) || !Memory::AllocArray(n2, pOceanFrequencies))
    {
        // Frees whatever was allocated before the failure and passes over the pointers that are
        // still null.
        DestroyOceanWaves();
        return false;
    }

    // Initial spectrum: k runs over (i - N/2, j - N/2) x 2 pi / tiling.
    const float fStep = kTwoPi / fOceanWavesTiling;
    const int32_t iHalf = int32_t(N / 2);
    for (uint32_t i = 0; i < N; ++i)
        for (uint32_t j = 0; j < N; ++j)
        {
            // For N = 64 and a tiling of 100 the step is about 0.0628, so each component of k runs
            // from about -2.01 to 1.95.
            const uint32_t n = i * N + j;
            const Vector2 k(float(int32_t(i) - iHalf) * fStep, float(int32_t(j) - iHalf) * fStep);
            const float fRoot = std::sqrt(OceanPhillips(k, vOceanWindDirection) * 0.5f);
            // Two separate statements fix which draw goes to which component; as constructor
            // arguments their order would be open.
            const float g1 = Gaussian();
            const float g2 = Gaussian();
            pOceanInitialSpectrum[n] = Vector2(g1 * fRoot, g2 * fRoot);
            // The deep water relation: the angular frequency is the root of 9.81 times the length
            // of k, so length 1 gives about 3.13.
            pOceanFrequencies[n] = std::sqrt(9.81f * std::sqrt(k.x * k.x + k.y * k.y));
        }

    if (bNormalMap)
    {
        pOceanSlopeTransforms[0] = NewTransform(N);
        pOceanSlopeTransforms[1] = NewTransform(N);
        // Twice the size of the base level covers the whole mip chain: N = 4 needs 64 + 16 + 4 =
        // 84 bytes of the 128. Either all of these buffers exist or none, so pOceanNormalMapPixels
        // alone tells later code whether there is a normal map to fill.
        const bool bOk = pOceanSlopeTransforms[0] && pOceanSlopeTransforms[1] &&
                         Memory::AllocArray(n2, pOceanSlopeSpectra[0]) && Memory::AllocArray(n2, pOceanSlopeSpectra[1]) &&
                         Memory::AllocArray(n2 * 8, pOceanNormalMapPixels);
        if (!bOk)
        {
            // The surface keeps its heights; only the normal map is given up.
            DeleteTransform(pOceanSlopeTransforms[0]);
            DeleteTransform(pOceanSlopeTransforms[1]);
            FreeIf(pOceanSlopeSpectra[0]);
            FreeIf(pOceanSlopeSpectra[1]);
            FreeIf(pOceanNormalMapPixels);
        }
        else std::memset(pOceanNormalMapPixels, 0xFF, n2 * 8);
    }
    return true;
}

// Builds a flat N x N grid around the local origin. On failure the new instance is left in
// pOceanMeshInstance for CreateOcean to delete. The creation references of the mesh and the
// buffers are given back at the end, whether the build succeeded or not.
bool Scene::CreateOceanMesh( bool bShaderMode )
{
    pOceanMeshInstance = new (std::nothrow) GFXMeshInstance;
    if (pOceanMeshInstance == nullptr) return false;
    ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    GFXMesh *pMesh = pFactory ? static_cast<GFXMesh *>(pFactory->CreateTemporaryResource(Resource::kTypeMesh)) : nullptr;
    if (pMesh == nullptr) return false;
    const uint32_t N = iOceanGridSize, n2 = N * N;
    GFXMeshSubset *pSubset = pMesh->CreateSubset();
    GFXVertexBuffer *pVB = nullptr;
    GFXIndexBuffer *pIB = nullptr;
    // The format also records the mode the ocean was built for: UpdateOcean compares
    // HasNormalInfos with the device and rebuilds on a difference.
    const GFXVertexBuffer::VertexFormat eFormat = bShaderMode ? GFXVertexBuffer::kVertexFormatPNT : GFXVertexBuffer::kVertexFormatPCT;
    const uint32_t iIndexCount = (N - 1) * (N - 1) * 6;
    // The index size follows the vertex count: a grid of 128 has 16384 vertices and uses two-byte
    // indices, one of 256 has 65536 and takes four bytes.
    bool bOk = pSubset && GFXVertexBuffer::Create(eFormat, GFXVertexBuffer::kUsageDynamic, 0, n2, &pVB) &&
               GFXIndexBuffer::Create(n2 < 65536 ? 2 : 4, GFXIndexBuffer::kUsageStatic, 0, iIndexCount, &pIB);
    if (bOk && pVB->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone))
    {
        GFXColor oWhite;
        oWhite.SetR8G8B8A8(0xFFFFFFFFu);
        const float h = float(N - 1) * 0.5f, q = float(N - 1) * 0.25f, fSpan = float(N - 1);
        for (uint32_t r = 0; r < N; ++r)
            for (uint32_t c = 0; c < N; ++c)
            {
                const uint32_t n = r * N + c;
                const float a = float(r) - h, b = float(c) - h;
                pVB->SetPosition(n, OceanOffset(a, h, q) * fOceanUnitSize, 0.0f, OceanOffset(b, h, q) * fOceanUnitSize);
                pVB->SetTexCoord(n, 0, BorderOffset(b, h) / fSpan, BorderOffset(a, h) / fSpan);
                if (bShaderMode) pVB->SetNormal(n, 0.0f, 1.0f, 0.0f);
                else             pVB->SetColorRGBA(n, oWhite);
            }
        pVB->Unlock();
    }
    else bOk = false;
    if (bOk && iIndexCount && pIB->Lock(GFXIndexBuffer::kLockModeWrite, 0, 0, GFXIndexBuffer::kLockOptionNone))
    {
        uint32_t k = 0;
        for (uint32_t c = 1; c < N; ++c)
            for (uint32_t r = 0; r + 1 < N; ++r)
            {
                // Each cell gives two triangles that share the diagonal from v00 to v11 and turn
                // the same way. N = 64 has 63 x 63 cells and so 23814 indices.
                const uint32_t v00 = r * N + c - 1, v01 = r * N + c, v11 = (r + 1) * N + c, v10 = (r + 1) * N + c - 1;
                pIB->SetIndex(k++, v00); pIB->SetIndex(k++, v01); pIB->SetIndex(k++, v11);
                pIB->SetIndex(k++, v11); pIB->SetIndex(k++, v10); pIB->SetIndex(k++, v00);
            }
        pIB->Unlock();
    }
    if (bOk)
    {
        pSubset->SetVB(pVB);
        pSubset->SetIB(pIB);
        pOceanMeshInstance->SetMesh(pMesh);
        pMesh->ComputeBoundingVolumes();
    }
    if (pVB) pVB->Release();
    if (pIB) pIB->Release();
    pMesh->Release();
    return bOk;
}

// The reflector is held by the ocean and not added to the scene's table; DestroyOcean releases it.
// The stored colours and fog density are copied in here, so the setters below must both store a
// value and pass it on.
void Scene::CreateOceanReflector( bool bRefractionMap )
{
    ObjectFactory *pFactory = Kernel::GetInstance()->GetObjectFactory();
    pOceanReflector = pFactory ? pFactory->CreateObject(Object::kTypeReflector, 0) : nullptr;
    if (pOceanReflector == nullptr) return;
    Quaternion oRotation;
    oRotation.SetAngles(-1.5707964f, 0.0f, 0.0f);
    pOceanReflector->GetTransform().SetRotation(oRotation, Transform::kGlobalSpace);
    pOceanReflector->GetTransform().SetScale(Vector3(100000.0f));
    ObjectReflectorAttributes *pAttributes = pOceanReflector->GetReflectorAttributes();
    if (pAttributes == nullptr) return;
    pAttributes->SetReflectionClearColor(oOceanReflectionColor);
    pAttributes->SetRefractionClearColor(oOceanUnderwaterFogColor);
    pAttributes->SetRefractionFogColor(oOceanUnderwaterFogColor);
    pAttributes->SetRefractionFogDensity(fOceanUnderwaterFogDensity);
    for (int i = 0; i < (bRefractionMap ? 2 : 1); ++i)
    {
        GFXRenderMap *pMap = NewRenderMap();
        if (pMap == nullptr) continue;
        if (i == 0) pAttributes->SetReflectionRenderMap(pMap);
        else        pAttributes->SetRefractionRenderMap(pMap);
        pMap->Release();                                            // the attributes hold theirs
    }
}

void Scene::CreateOceanNormalMap( )
{
    // Every level of the pixel buffer, 4 bytes a texel (x, y, z, unused).
    ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    GFXTexture *p = pFactory ? static_cast<GFXTexture *>(pFactory->CreateTemporaryResource(Resource::kTypeTexture)) : nullptr;
    if (p == nullptr) return;
    const uint32_t N = iOceanGridSize;
    // Counts the levels down to 1 x 1: N = 256 gives 9.
    uint8_t iMips = 1;
    while ((1u << (iMips - 1)) < N) ++iMips;
    if (p->CreateFromMemory(GFXTexture::kFormatR8G8B8A8, GFXTexture::kUsageDynamic, 0, uint16_t(N), uint16_t(N), 1,
                            pOceanNormalMapPixels, uint64_t(N) * N * 8, iMips, 0))
        SetCountedTexture(pOceanNormalMap, p);
    p->Release();
}

void Scene::DestroyOceanWaves( )
{
    DeleteTransform(pOceanHeightTransform);
    DeleteTransform(pOceanSlopeTransforms[0]);
    DeleteTransform(pOceanSlopeTransforms[1]);
    FreeIf(pOceanInitialSpectrum);
    FreeIf(pOceanSpectrum);
    FreeIf(pOceanFrequencies);
    FreeIf(pOceanSlopeSpectra[0]);
    FreeIf(pOceanSlopeSpectra[1]);
    FreeIf(pOceanNormalMapPixels);
}

// The pending pass is waited for first, and only then is anything it writes freed. bKeepFoamMap
// spares the foam map, which CreateOcean needs when it rebuilds.
void Scene::DestroyOcean( bool bKeepFoamMap )
{
    // A pending pass still writes the ocean's arrays: wait for it, but only while the worker runs
    // (a thread that never started or has ended cannot clear the flag).
    const SceneOceanUpdater *pUpdater = Kernel::GetInstance()->GetSceneOceanUpdater();
    while (IsOceanUpdatePending() && pUpdater && pUpdater->IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    iOceanUpdatePending.store(0, std::memory_order_release);

    if (pOceanMeshInstance)
    {
        delete pOceanMeshInstance;
        pOceanMeshInstance = nullptr;
    }
    DestroyOceanWaves();
    if (pOceanReflector)
    {
        pOceanReflector->Release();
        pOceanReflector = nullptr;
    }
    SetCountedTexture(pOceanNormalMap, nullptr);
    if (!bKeepFoamMap) SetCountedTexture(pOceanFoamMap, nullptr);
}

// One wave pass: the spectrum at the pass's time, the height field, then the normal map pixels. It
// reads fOceanPassWaveTime, so that UpdateOcean can go on advancing fOceanWaveTime meanwhile.
void Scene::UpdateOceanPrimaryData( const Vector3 & )
{
    if (pOceanHeightTransform && pOceanSpectrum)
    {
        const uint32_t N = iOceanGridSize, n2 = N * N;
        const float t = fOceanPassWaveTime;

        // h(t) = h0 e^(i phi) + conj(h0 mirrored) e^(-i phi), with the parabolic sine
        for (uint32_t n = 0; n < n2; ++n)
        {
            // The sine fits only -pi to pi, so the phase is wrapped: 4 becomes about -2.28. The
            // cosine is the sine a quarter turn further, wrapped again: phase 2 is shifted to 3.57
            // and then to -2.71, whose sine is cos 2, about -0.42.
            float fPhase = std::fmod(pOceanFrequencies[n] * t, kTwoPi);
            if (fPhase < -kPi)     fPhase += kTwoPi;
            else if (fPhase > kPi) fPhase -= kTwoPi;
            float fShifted = fPhase + kPi * 0.5f;
            if (fShifted > kPi) fShifted -= kTwoPi;
            const float s = OceanFastSine(fPhase), c = OceanFastSine(fShifted);
            // The partner is counted from the other end of the array: with N = 4, entry 1 pairs
            // with entry 14.
            const Vector2 &a = pOceanInitialSpectrum[n], &m = pOceanInitialSpectrum[n2 - 1 - n];
            pOceanSpectrum[n] = Vector2(a.x * c - a.y * s + m.x * c - m.y * s,
                                        a.x * s + a.y * c - m.x * s - m.y * c);
        }
        pOceanHeightTransform->SetSource(pOceanSpectrum);
        pOceanHeightTransform->Execute();
        pOceanHeightTransform->Normalize(0.0f);

        if (pOceanNormalMapPixels) UpdateOceanNormalMapPixels();
    }
    // The release order makes the heights and pixels written above visible to a thread that reads
    // the flag with acquire order. It is stored even when there was nothing to compute, or
    // DestroyOcean would go on waiting for a running worker.
    iOceanUpdatePending.store(0, std::memory_order_release);        // the pass's very last step
}

// Works from the spectrum of the present pass, so UpdateOceanPrimaryData calls it only after that
// is complete. The slope buffers need no check, as they exist whenever the pixels do.
void Scene::UpdateOceanNormalMapPixels( )
{
    const uint32_t N = iOceanGridSize;
    const int32_t iHalf = int32_t(N / 2);
    const float fStep = kTwoPi / float(N);
    for (uint32_t i = 0; i < N; ++i)
    {
        const float kx = fStep * float(int32_t(i) - iHalf);
        for (uint32_t j = 0; j < N; ++j)
        {
            const float kz = fStep * float(int32_t(j) - iHalf);
            const uint32_t n = i * N + j;
            const Vector2 &h = pOceanSpectrum[n];
            pOceanSlopeSpectra[0][n] = Vector2(kx * h.x, -kx * h.y);
            pOceanSlopeSpectra[1][n] = Vector2(kz * h.x, -kz * h.y);
        }
    }
    for (int a = 0; a < 2; ++a)
    {
        pOceanSlopeTransforms[a]->SetSource(pOceanSlopeSpectra[a]);
        pOceanSlopeTransforms[a]->Execute();
    }
    const float *pX = pOceanSlopeTransforms[0]->GetData(), *pZ = pOceanSlopeTransforms[1]->GetData();
    for (uint32_t n = 0; n < N * N; ++n)
    {
        Vector3 v(pZ[n], pX[n], 1.0f);
        const float fInv = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        uint8_t *p = pOceanNormalMapPixels + n * 4;
        v = Vector3(v.x * fInv, v.y * fInv, v.z * fInv);
        // A wave time or amplitude beyond the float range gives slopes of no number: the flat normal
        if (!(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))) v = Vector3(0.0f, 0.0f, 1.0f);
        // Maps -1 .. 1 to 1 .. 255 with 128 for zero: the flat normal (0, 0, 1) becomes 128, 128,
        // 255. The finite check above matters here, as converting a value that is no number to an
        // integer is undefined.
        p[0] = uint8_t(int32_t(v.x * 127.0f + 128.0f));
        p[1] = uint8_t(int32_t(v.y * 127.0f + 128.0f));
        p[2] = uint8_t(int32_t(v.z * 127.0f + 128.0f));         // the fourth byte is left as it is
    }
    // Mip chain: each level halves the one before it, packed behind it.
    uint8_t *pLevel = pOceanNormalMapPixels;
    for (uint32_t w = N; w > 1; w /= 2)
    {
        // For N = 4 the levels start at bytes 0, 64 and 80.
        uint8_t *pNext = pLevel + size_t(w) * w * 4;
        ImageUtils::Resample(w, w, 4, pLevel, w / 2, w / 2, pNext);
        pLevel = pNext;
    }
}

}} // namespace Corvane::EngineCore

namespace Corvane { namespace EngineCore {

namespace {
// Grid cell of a float (any value, NaN included), clamped to 0 .. N - 1.
uint32_t Cell( float f, uint32_t N ) { return f >= 0.0f ? (f < float(N - 1) ? uint32_t(f) : N - 1) : 0; }

// Truncated grid offset reduced modulo N into 0 .. N - 1.
int32_t PeriodicOffset( float f, int32_t N )
{
    // The result of fmod takes the sign of its first argument, hence the added N: with N = 64,
    // 70.9 gives 6, while -3.7 gives -3 and then 61. An offset that is not finite becomes 0.
    const float g = std::fmod(std::trunc(f), float(N));            // exact for |f| below 2^24
    int32_t i = std::isfinite(g) ? int32_t(g) : 0;
    if (i < 0) i += N;
    return i;
}

// Null at any missing link of the chain; the callers take that as an ocean without a mesh.
GFXVertexBuffer *OceanVB( GFXMeshInstance *p )
{
    GFXMesh *pMesh = p ? p->GetMesh() : nullptr;
    GFXMeshSubset *pSubset = pMesh && pMesh->GetSubsetCount() ? pMesh->GetSubsetAt(0) : nullptr;
    return pSubset ? pSubset->GetVB() : nullptr;
}
} // namespace

// Places the reflector, advances the wave time and, once the last pass is done, shows its results
// and orders the next. Everything from the origin on is skipped while a pass is pending, because
// the worker is then writing the heights and pixels read there.
void Scene::UpdateOcean( float dt )
{
    GFXVertexBuffer *vb = OceanVB(pOceanMeshInstance);
    if (vb == nullptr) return;
    Kernel *pKernel = Kernel::GetInstance();
    const GFXDevice *pDevice = pKernel->pGFXDevice;
    const bool bShaderMode = pDevice && pDevice->UseVertexPrograms() && pDevice->UseFragmentPrograms();

    // The device's program use changed: rebuild with the same settings, keeping the foam map.
    if (vb->HasNormalInfos() != bShaderMode)
    {
        GFXTexture *pFoam = pOceanFoamMap;
        pOceanFoamMap = nullptr;                                    // the hold moves here for the rebuild
        CreateOcean(iOceanGridSize, fOceanUnitSize, fOceanWavesTiling);
        SetCountedTexture(pOceanFoamMap, nullptr);
        pOceanFoamMap = pFoam;
        // vb belonged to the old mesh and must not be used again. The second call finds a buffer
        // of the matching format, or none and returns at once, so this goes one level deep.
        UpdateOcean(dt);
        return;
    }

    Object *pCamera = GetActiveCamera();
    if (pCamera == nullptr) return;
    const Vector3 P = pCamera->GetTransform().GetTranslation(Transform::kGlobalSpace);

    if (pOceanReflector)
    {
        pOceanReflector->GetTransform().SetTranslation(Vector3(vOceanOrigin.x, vOceanOrigin.y + fOceanReflectorOffset, vOceanOrigin.z), Transform::kGlobalSpace);
        Quaternion q;
        q.SetAngles(vOceanOrigin.y > P.y ? 1.5707964f : -1.5707964f, 0.0f, 0.0f);
        pOceanReflector->GetTransform().SetRotation(q, Transform::kGlobalSpace);
        if (ObjectReflectorAttributes *a = pOceanReflector->GetReflectorAttributes())
        {
            const ObjectCameraAttributes *c = pCamera->GetCameraAttributes();
            if (c) a->SetRefractionClipMax(c->GetClipMax());
            a->SetReflectionPlaneDistanceMax(fOceanReflectedObjectsMaxSurfaceDistance);
        }
    }

    // Advances even while a pass is pending, so slow passes lower the rate of updates but not the
    // speed of the waves.
    fOceanWaveTime += fOceanWavesWindSpeed * dt;
    if (IsOceanUpdatePending()) return;

    // The origin moves in steps of two grid units instead of sliding with the camera: with a unit
    // of 2 and the camera at x = 13 it rests at 12. Dividing it by the unit below then gives a
    // whole grid offset.
    vOceanOrigin.x = P.x - Math::Mod(P.x, 2.0f * fOceanUnitSize);
    vOceanOrigin.z = P.z - Math::Mod(P.z, 2.0f * fOceanUnitSize);
    // Without wind speed the waves stand still: the vertices keep their heights and no new pass is
    // ordered.
    if (Math::IsNullEps(fOceanWavesWindSpeed, 1e-6f)) return;

    if (pOceanNormalMap && pOceanNormalMapPixels)
    {
        uint16_t iMips = 1;
        while ((1u << (iMips - 1)) < iOceanGridSize) ++iMips;
        pOceanNormalMap->UpdateData(pOceanNormalMapPixels, 0, 0, 0, 0, 0, 1, iMips);
    }

    const float *H = GetOceanHeights();
    if (H && !Math::IsNullEps(fOceanWavesAmplitude, 1e-6f) &&
        vb->Lock(GFXVertexBuffer::kLockModeReadWrite, 0, 0, GFXVertexBuffer::kLockOptionNone))
    {
        SceneOceanVertexStep oStep;
        oStep.N = iOceanGridSize;
        // Half the width of the grid, border aside, after OceanOffset has doubled the outer
        // spacing: a quarter plus twice a quarter is 0.75 of the grid, or 1.5 times its half. N =
        // 64 with a unit of 1 gives 48.
        const float fSpan = fOceanUnitSize * 1.5f * float(oStep.N) * 0.5f;
        oStep.fFadeScale = fSpan < 1e-6f ? 0.0f : 1.0f / fSpan;
        oStep.i0 = PeriodicOffset(vOceanOrigin.x / fOceanUnitSize, oStep.N);
        oStep.j0 = PeriodicOffset(vOceanOrigin.z / fOceanUnitSize, oStep.N);
        oStep.vLocal = Vector3(P.x - vOceanOrigin.x, P.y - vOceanOrigin.y, P.z - vOceanOrigin.z);
        oStep.fAmplitude = fOceanWavesAmplitude;
        oStep.H = H;
        oStep.bNormals = bShaderMode;
        oStep.Zc = pCamera->GetTransform().GetZAxis(Transform::kGlobalSpace);
        oStep.fInvFull = fOceanFullReflectionDistance < 1e-6f ? 0.0f : 1.0f / fOceanFullReflectionDistance;
        oStep.fPower = fOceanFresnelPower;
        // A whole power from 0 to 16 is passed as an integer and anything else as -1: 5.0 gives 5,
        // 2.5 gives -1.
        oStep.iWholePower = (oStep.fPower >= 0.0f && oStep.fPower <= 16.0f && oStep.fPower == std::floor(oStep.fPower)) ? int32_t(oStep.fPower) : -1;
        oStep.fBias = fOceanFresnelBias;
        // The stored colour is the fog colour with the alpha byte on top, in the device's byte order
        GFXColor oFog = oOceanUnderwaterFogColor;
        oFog.SetAF(0.0f);
        const bool bBGRA = pDevice && pDevice->GetCaps()->bBGRAVertexColors;
        oStep.iColorBase = bBGRA ? oFog.GetA8R8G8B8() : oFog.GetA8B8G8R8();
        oStep.Run(*vb);
        vb->Unlock();
    }

    // Must stay last: from here on the worker may write the heights and pixels that were read
    // above.
    if (SceneOceanUpdater *u = pKernel->GetSceneOceanUpdater()) u->PushScene(this, P);
}

// Keeps x and z, so the widened grid survives, and resets the height and whichever of normal and
// colour the format has.
void Scene::FlattenOcean( )
{
    GFXVertexBuffer *vb = OceanVB(pOceanMeshInstance);
    if (vb == nullptr || !vb->Lock(GFXVertexBuffer::kLockModeReadWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) return;
    GFXColor oWhite;
    oWhite.SetR8G8B8A8(0xFFFFFFFFu);
    for (uint32_t n = 0; n < vb->GetVertexCount(); ++n)
    {
        const float *p = vb->GetPosition(n);
        vb->SetPosition(n, p[0], 0.0f, p[2]);
        if (vb->HasNormalInfos()) vb->SetNormal(n, 0.0f, 1.0f, 0.0f);
        if (vb->HasColorInfos())  vb->SetColorRGBA(n, oWhite);
    }
    vb->Unlock();
}

void Scene::SetOceanWavesAmplitude( float f )
{
    if (f == fOceanWavesAmplitude) return;
    fOceanWavesAmplitude = f;
    // UpdateOcean stops writing vertices at an amplitude near 0, so without this the last waves
    // would stay frozen in the buffer.
    if (std::fabs(f) < 1e-6f) FlattenOcean();
}

// Turning the framebuffer use off gives the reflector a refraction map again, in shader mode only;
// turning it on drops the map. The flag is stored even without a reflector, and CreateOcean asks
// for it at the next build.
void Scene::SetOceanUseFramebufferForRefraction( bool b )
{
    if (b == GetOceanUseFramebufferForRefraction()) return;
    ObjectReflectorAttributes *a = pOceanReflector ? pOceanReflector->GetReflectorAttributes() : nullptr;
    if (a)
    {
        const GFXDevice *pDevice = Kernel::GetInstance()->pGFXDevice;
        if (b) a->SetRefractionRenderMap(nullptr);
        else if (pDevice && pDevice->UseVertexPrograms() && pDevice->UseFragmentPrograms())
        {
            GFXRenderMap *pMap = NewRenderMap();
            a->SetRefractionRenderMap(pMap);
            if (pMap) pMap->Release();
        }
    }
    iOceanFlags = uint16_t(b ? (iOceanFlags | 0x2) : (iOceanFlags & ~0x2));
}

// Stored for the next CreateOceanReflector and passed on to the present reflector, if there is
// one; the two setters below work the same way.
void Scene::SetOceanReflectionColor( const GFXColor &c )
{
    oOceanReflectionColor = c;
    if (ObjectReflectorAttributes *a = pOceanReflector ? pOceanReflector->GetReflectorAttributes() : nullptr)
        a->SetReflectionClearColor(c);
}

void Scene::SetOceanUnderwaterFogColor( const GFXColor &c )
{
    oOceanUnderwaterFogColor = c;
    if (ObjectReflectorAttributes *a = pOceanReflector ? pOceanReflector->GetReflectorAttributes() : nullptr)
    {
        a->SetRefractionClearColor(c);
        a->SetRefractionFogColor(c);
    }
}

void Scene::SetOceanUnderwaterFogDensity( float f )
{
    fOceanUnderwaterFogDensity = f;
    if (ObjectReflectorAttributes *a = pOceanReflector ? pOceanReflector->GetReflectorAttributes() : nullptr)
        a->SetRefractionFogDensity(f);
}

// Blends the heights of four grid vertices and adds the ocean's level. Outside the range, without
// a mesh or when the lock fails, the answer is the level itself. The range test is negated so that
// a coordinate that is no number also counts as outside.
float Scene::GetOceanHeightAtPoint( float x, float z ) const
{
    GFXVertexBuffer *vb = OceanVB(pOceanMeshInstance);
    const float fHalf = float(iOceanGridSize / 2) * fOceanUnitSize;
    if (vb == nullptr || !(x > vOceanOrigin.x - fHalf && x < vOceanOrigin.x + fHalf &&
                           z > vOceanOrigin.z - fHalf && z < vOceanOrigin.z + fHalf)) return vOceanOrigin.y;
    const float u = (x - vOceanOrigin.x + fHalf) / fOceanUnitSize, v = (z - vOceanOrigin.z + fHalf) / fOceanUnitSize;
    const uint32_t N = iOceanGridSize;
    // u counts rows and v columns. ceil can reach N at the far edge, which Cell brings back to N -
    // 1. On a whole u both rows are the same and fu is 0, so the weights still add up to 1.
    const uint32_t r0 = Cell(std::floor(u), N), r1 = Cell(std::ceil(u), N), c0 = Cell(std::floor(v), N), c1 = Cell(std::ceil(v), N);
    const float fu = u - std::floor(u), fv = v - std::floor(v);
    if (!vb->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) return vOceanOrigin.y;
    // With fu = 0.25 row r0 weighs 0.75 and row r1 0.25; fv does the same along the columns.
    const float h = (vb->GetPosition(r0 * N + c0)[1] * (1 - fv) + vb->GetPosition(r0 * N + c1)[1] * fv) * (1 - fu) +
                    (vb->GetPosition(r1 * N + c0)[1] * (1 - fv) + vb->GetPosition(r1 * N + c1)[1] * fv) * fu;
    vb->Unlock();
    return vOceanOrigin.y + h;
}

// The same blend as GetOceanHeightAtPoint, taken over the vertex normals. These exist only in a
// mesh built for shader mode; otherwise the answer is straight up, as it is outside the range and
// after a failed lock.
Vector3 Scene::GetOceanNormalAtPoint( float x, float z ) const
{
    GFXVertexBuffer *vb = OceanVB(pOceanMeshInstance);
    const float fHalf = float(iOceanGridSize / 2) * fOceanUnitSize;
    if (vb == nullptr || !vb->HasNormalInfos() || !(x > vOceanOrigin.x - fHalf && x < vOceanOrigin.x + fHalf &&
                                                    z > vOceanOrigin.z - fHalf && z < vOceanOrigin.z + fHalf)) return Vector3(0.0f, 1.0f, 0.0f);
    const float u = (x - vOceanOrigin.x + fHalf) / fOceanUnitSize, v = (z - vOceanOrigin.z + fHalf) / fOceanUnitSize;
    const uint32_t N = iOceanGridSize;
    const uint32_t r0 = Cell(std::floor(u), N), r1 = Cell(std::ceil(u), N), c0 = Cell(std::floor(v), N), c1 = Cell(std::ceil(v), N);
    const float fu = u - std::floor(u), fv = v - std::floor(v);
    if (!vb->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) return Vector3(0.0f, 1.0f, 0.0f);
    float o[3];
    for (int k = 0; k < 3; ++k)
        o[k] = (vb->GetNormal(r0 * N + c0)[k] * (1 - fv) + vb->GetNormal(r0 * N + c1)[k] * fv) * (1 - fu) +
               (vb->GetNormal(r1 * N + c0)[k] * (1 - fv) + vb->GetNormal(r1 * N + c1)[k] * fv) * fu;
    vb->Unlock();
    return Vector3(o[0], o[1], o[2]);
}

}} // namespace Corvane::EngineCore
