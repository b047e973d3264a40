/*
 * Exercises the ocean part of Scene: grid creation, the wave spectrum, the passes that turn it
 * into heights and normals, and the frame step that moves the mesh. Data runs from an initial
 * spectrum and its frequencies, through a pass at a given wave time, to heights between 0 and 1
 * and optional normal map bytes, and from there to vertices. Passes run either directly on the
 * test's thread or on an updater thread through PushScene and Flush, with the pending flag telling
 * the two sides when a scene's arrays are in use. Wave tests build just the arrays through
 * SceneTestAccess, while mesh tests go through CreateOcean and a camera. The last test recomputes
 * a whole frame step with plain formulas and compares it vertex by vertex.
 */
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneOceanUpdater.h"
#include "EngineCore/Kernel/Kernel.h"
#include "support/GFXDeviceTestAccess.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectReflectorAttributes.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
// Lets tests set up and read the wave arrays with no mesh, reflector or camera. The pointers it
// returns are borrowed and go stale when the ocean is destroyed or Waves is called again.
struct SceneTestAccess
{
    // Goes round CreateOcean and its mesh, so a normal map can be asked for even where no vertex
    // programs are enabled.
    static bool Waves( Scene &s, uint16_t N, float fTiling, bool bNormalMap )
    {
        // The old ocean goes first, while iOceanGridSize still describes its arrays; the new size
        // is written after that.
        s.DestroyOcean(true);
        s.iOceanGridSize = N;
        s.fOceanWavesTiling = fTiling;
        return s.CreateOceanWaves(bNormalMap);
    }
    static Vector2 *H0( Scene &s )          { return s.pOceanInitialSpectrum; }
    static Vector2 *H( Scene &s )           { return s.pOceanSpectrum; }
    static float *Omega( Scene &s )         { return s.pOceanFrequencies; }
    // Both times get the same value, so a pass sees t whether it is called directly or queued with
    // PushScene. Set it only while no pass is pending, because the worker may be reading the time.
    static void SetWaveTime( Scene &s, float t ) { s.fOceanWaveTime = t; s.fOceanPassWaveTime = t; }
};
}} // namespace Corvane::EngineCore

namespace {

// Gives each test a freshly initialised kernel and one scene. googletest builds a new fixture
// object per test, so the scene list starts empty.
class SceneOceanTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // A fatal failure here skips the test body, but TearDown still runs, then with an empty
        // scene list.
        ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeClient));
        s = NewScene();
    }
    void TearDown( ) override
    {
        // Scenes come from the kernel's factory, so they are released before the kernel shuts
        // down.
        for (Scene *p : aScenes) p->Release();
        Kernel::GetInstance()->Shutdown();
    }
    // The fixture keeps the reference and releases it in TearDown, so a test must not release the
    // scene itself.
    Scene *NewScene( )
    {
        Scene *p = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
        aScenes.push_back(p);
        return p;
    }
    std::vector<Scene *> aScenes;
    // Also the first entry of aScenes, and released through that list.
    Scene *s = nullptr;
};

// An updater whose worker waits at a gate before serving, so tests can fill its queue.
class GatedUpdater : public SceneOceanUpdater
{
public:
    // Runs before the base destructor. The worker reads bGate, a member of this class, and enters
    // through the virtual Run, so the members must outlive its stay at the gate. Opening the gate
    // and waiting for bPassed ensures that. If no thread was started, nobody would set bPassed,
    // hence the IsRunning test.
    ~GatedUpdater( ) override
    {
        bGate.store(true, std::memory_order_release);
        while (IsRunning() && !bPassed.load(std::memory_order_acquire)) std::this_thread::yield();
    }
    uint32_t Run( ) override
    {
        while (!bGate.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Set before the base Run is entered rather than after it returns, so the destructor waits
        // just for the gate to be passed and not for serving to end.
        bPassed.store(true, std::memory_order_release);
        return SceneOceanUpdater::Run();
    }
    // Shared between the test's thread and the worker, so both are atomic; the release stores pair
    // with the acquire loads.
    std::atomic<bool> bGate { false }, bPassed { false };
};

} // namespace

TEST_F(SceneOceanTest, GridSizesRefusedAndAccepted)
{
    // Sizes must be powers of two: 0, 100 and 3 are refused, while 1 counts as 2 to the power 0
    // and gets wave arrays.
    struct Case { uint16_t N; bool bWaves; } const a[] = { { 0, false }, { 100, false }, { 3, false }, { 1, true }, { 64, true } };
    for (const Case &c : a)
    {
        SCOPED_TRACE(c.N);
        s->CreateOcean(c.N, 1.0f, 4.0f);
        EXPECT_EQ(s->GetOceanHeights() != nullptr, c.bWaves);
        // Creating an ocean queues no pass; that is left to the frame step.
        EXPECT_FALSE(s->IsOceanUpdatePending());
    }
    EXPECT_EQ(s->GetOceanGridSize(), 64);
}

TEST_F(SceneOceanTest, MeshBuffersAndIndexSizes)
{
    // A grid has (N - 1)^2 squares of two triangles, so 6 (N - 1)^2 indices: 63 x 63 x 6 = 23814
    // for 64. A grid of 128 has 16384 vertices and keeps 2-byte indices; 256 has 65536 and gets
    // 4-byte ones.
    struct Case { uint16_t N; bool bOk; uint32_t iIndices; uint8_t iIndexSize; } const a[] = {
        { 0, false, 0, 0 }, { 100, false, 0, 0 }, { 2, true, 6, 2 }, { 64, true, 23814, 2 }, { 128, true, 96774, 2 }, { 256, true, 390150, 4 },
    };
    for (const Case &c : a)
    {
        SCOPED_TRACE(c.N);
        EXPECT_EQ(s->CreateOcean(c.N, 1.0f, 4.0f), c.bOk);
        EXPECT_EQ(s->HasOcean(), c.bOk);
        if (!c.bOk) continue;
        GFXMeshSubset *pSubset = s->GetOceanMeshInstance()->GetMesh()->GetSubsetAt(0);
        EXPECT_EQ(pSubset->GetVB()->GetVertexCount(), uint32_t(c.N) * c.N);
        EXPECT_EQ(pSubset->GetVB()->GetVertexFormat(), GFXVertexBuffer::kVertexFormatPCT);   // no vertex programs here
        EXPECT_EQ(pSubset->GetIB()->GetIndexCount(), c.iIndices);
        EXPECT_EQ(pSubset->GetIB()->GetIndexSize(), c.iIndexSize);
        // Without programs the mesh carries colours instead of normals, and no normal map is made.
        EXPECT_EQ(s->GetOceanNormalMapPixels(), nullptr);
    }
}

TEST_F(SceneOceanTest, VertexOffsetsTexCoordsAndIndexOrder)
{
    ASSERT_TRUE(s->CreateOcean(64, 1.0f, 4.0f));
    GFXMeshSubset *pSubset = s->GetOceanMeshInstance()->GetMesh()->GetSubsetAt(0);
    GFXVertexBuffer *vb = pSubset->GetVB();
    ASSERT_TRUE(vb->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone));
    // Along X (rows, column 32): +-0.5 .. +-15.5 in steps of 1, then +-17.25 .. +-45.25 in steps of 2, border +-19984.25
    std::vector<float> aExpected;
    // Rebuilds the offsets from the centred index a = k - 31.5. Up to a quarter of the 63 steps,
    // 15.75, the spacing is 1; beyond it the distance is doubled, so k = 48 has a = 16.5 and lands
    // on 15.75 + 0.75 x 2 = 17.25. The border index stands for 10000 before the doubling: 15.75 +
    // 9984.25 x 2 = 19984.25.
    for (int k = 0; k < 64; ++k)
    {
        const float a = float(k) - 31.5f, m = std::fabs(a), sg = a < 0 ? -1.0f : 1.0f;
        aExpected.push_back(k == 0 ? -19984.25f : k == 63 ? 19984.25f : m <= 15.75f ? a : sg * (15.75f + (m - 15.75f) * 2.0f));
    }
    EXPECT_EQ(aExpected[32], 0.5f);
    EXPECT_EQ(aExpected[47], 15.5f);
    EXPECT_EQ(aExpected[48], 17.25f);
    EXPECT_EQ(aExpected[62], 45.25f);
    for (uint32_t r = 0; r < 64; ++r)
    {
        // Vertex r * 64 + c takes its x from the row and its z from the column, so one table of
        // offsets checks both axes.
        const float *p = vb->GetPosition(r * 64 + 32);
        EXPECT_FLOAT_EQ(p[0], aExpected[r]) << r;
        EXPECT_EQ(p[1], 0.0f);
        EXPECT_FLOAT_EQ(vb->GetPosition(32 * 64 + r)[2], aExpected[r]) << r;
    }
    // Texture coordinates: (b, a) before the doubling, over N - 1
    EXPECT_FLOAT_EQ(vb->GetTexCoord(48 * 64 + 2, 0)[0], -29.5f / 63.0f);
    // Row 48 has a = 16.5 and column 2 has b = -29.5. The doubled position, 17.25 for the row,
    // must not leak into the texture coordinates.
    EXPECT_FLOAT_EQ(vb->GetTexCoord(48 * 64 + 2, 0)[1], 16.5f / 63.0f);
    // Vertex 0 lies on the border, so its coordinate shows the 10000 from before the doubling.
    EXPECT_FLOAT_EQ(vb->GetTexCoord(0, 0)[0], -10000.0f / 63.0f);
    vb->Unlock();
    GFXIndexBuffer *ib = pSubset->GetIB();
    ASSERT_TRUE(ib->Lock(GFXIndexBuffer::kLockModeRead, 0, 0, GFXIndexBuffer::kLockOptionNone));
    // Two squares: 0, 1, 65, 64 and then 64, 65, 129, 128. The second starts one row further on,
    // so the index order walks the rows within a column first.
    const uint32_t aFirst[12] = { 0, 1, 65, 65, 64, 0, 64, 65, 129, 129, 128, 64 };
    for (uint32_t k = 0; k < 12; ++k) EXPECT_EQ(ib->GetIndex(k), aFirst[k]) << k;
    // Each square ends on the vertex it began with, so the last index is the first corner of the
    // last square, 62 x 64 + 62 = 4030.
    EXPECT_EQ(ib->GetIndex(23813), 62u * 64 + 63 - 1);              // last triangle ends at v(62, 62)
    ib->Unlock();
}

TEST_F(SceneOceanTest, ReflectorSettings)
{
    // Values other than 1 and 4 show that the arguments, not defaults, reach the getters.
    ASSERT_TRUE(s->CreateOcean(16, 2.0f, 8.0f));
    EXPECT_EQ(s->GetOceanUnitSize(), 2.0f);
    EXPECT_EQ(s->GetOceanWavesTiling(), 8.0f);
    Object *r = s->GetOceanReflector();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetTransform().GetScale().x, 100000.0f);
    ObjectReflectorAttributes *a = r->GetReflectorAttributes();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetReflectionClearColor().GetR8G8B8A8(), 0xFFFFFF7Fu);
    EXPECT_EQ(a->GetRefractionClearColor().GetR8G8B8A8(), 0x405060FFu);
    EXPECT_EQ(a->GetRefractionFogColor().GetR8G8B8A8(), 0x405060FFu);
    EXPECT_FLOAT_EQ(a->GetRefractionFogDensity(), 0.05f);
    ASSERT_NE(a->GetReflectionRenderMap(), nullptr);
    EXPECT_EQ(a->GetReflectionRenderMap()->GetDesiredWidth(), 512);
    EXPECT_EQ(a->GetRefractionRenderMap(), nullptr);                 // refraction map only with programs
    s->DestroyOcean(false);
    EXPECT_FALSE(s->HasOcean());
    EXPECT_EQ(s->GetOceanReflector(), nullptr);
}

TEST_F(SceneOceanTest, PhillipsSpectrumAndFastSine)
{
    // A wind of length 1, which makes L = 1 / 9.81 in the formula below.
    const Vector2 w(0.7071068f, 0.7071068f);
    // The length here is about 0.071, under the cut-off of 0.1. The zero vector in the next check
    // falls under it too, which matters because the formula divides by |k|^4.
    EXPECT_EQ(Scene::OceanPhillips(Vector2(0.05f, 0.05f), w), 0.0f);        // shorter than 0.1
    EXPECT_EQ(Scene::OceanPhillips(Vector2(0.0f, 0.0f), w), 0.0f);
    EXPECT_NEAR(Scene::OceanPhillips(Vector2(1.0f, -1.0f), w), 0.0f, 1e-12f); // across the wind
    const float fAlong = Scene::OceanPhillips(Vector2(1.0f, 1.0f), w);
    EXPECT_GT(fAlong, 0.0f);
    // The wind term enters squared, so a wave running against the wind gets the same value as one
    // running with it.
    EXPECT_FLOAT_EQ(Scene::OceanPhillips(Vector2(-1.0f, -1.0f), w), fAlong);
    // |k| = sqrt 2, L = 1 / 9.81: d^2 = 1, exp(-1 / (|k| L)^2) / |k|^4
    const float L = 1.0f / 9.81f, kl = std::sqrt(2.0f) * L;
    // With |k|^4 = 4 and (|k| L)^2 of about 0.0208, the result is near 3e-22: tiny, but still a
    // normal float, so the check for more than zero above holds.
    EXPECT_FLOAT_EQ(fAlong, std::exp(-1.0f / (kl * kl)) / 4.0f);
    EXPECT_EQ(Scene::OceanPhillips(Vector2(1.0f, 1.0f), Vector2(0.0f, 0.0f)), 0.0f);   // no wind

    EXPECT_EQ(Scene::OceanFastSine(0.0f), 0.0f);
    EXPECT_NEAR(Scene::OceanFastSine(1.5707964f), 1.0f, 1e-5f);
    EXPECT_NEAR(Scene::OceanFastSine(-1.5707964f), -1.0f, 1e-5f);
    // The sine is an approximation checked between about -pi and pi, which is why callers must
    // fold their phase into that range first.
    for (float x = -3.14f; x < 3.14f; x += 0.05f) EXPECT_NEAR(Scene::OceanFastSine(x), std::sin(x), 0.0011f) << x;
}

TEST_F(SceneOceanTest, InitialSpectrumAndFrequencies)
{
    // Tiling 4 sets the step between neighbouring wave vectors to 2 pi / 4, about 1.571. Entry (i,
    // j) has the wave vector (i - 8, j - 8) times that step.
    ASSERT_TRUE(SceneTestAccess::Waves(*s, 16, 4.0f, false));
    const Vector2 *h0 = SceneTestAccess::H0(*s);
    const float *w = SceneTestAccess::Omega(*s);
    const uint32_t N = 16;
    EXPECT_EQ(h0[8 * N + 8].x, 0.0f);                                // centre: k = 0
    EXPECT_EQ(h0[8 * N + 8].y, 0.0f);
    EXPECT_EQ(w[8 * N + 8], 0.0f);
    const float fStep = 6.2831853f / 4.0f;
    // The frequency is sqrt(g |k|). One step from the centre gives sqrt(9.81 x 1.571), about 3.93;
    // the corner at index 0 is sqrt 2 x 8 steps away and gives about 13.2.
    EXPECT_FLOAT_EQ(w[9 * N + 8], std::sqrt(9.81f * fStep));
    EXPECT_FLOAT_EQ(w[0], std::sqrt(9.81f * std::sqrt(2.0f) * 8.0f * fStep));
    // Perpendicular to the wind (1, 1): (i - 8) = -(j - 8)
    for (uint32_t i = 1; i < N; ++i) { EXPECT_EQ(h0[i * N + (16 - i)].x, 0.0f); EXPECT_EQ(h0[i * N + (16 - i)].y, 0.0f); }
    bool bAnyWave = false;
    // Guards against a spectrum of nothing but zeros, which would pass the checks above.
    for (uint32_t n = 0; n < N * N; ++n) bAnyWave |= h0[n].x != 0.0f;
    EXPECT_TRUE(bAnyWave);
}

TEST_F(SceneOceanTest, PassAtWaveTimeZeroAddsTheMirroredConjugate)
{
    const uint32_t N = 16;
    ASSERT_TRUE(SceneTestAccess::Waves(*s, N, 4.0f, false));
    SceneTestAccess::SetWaveTime(*s, 0.0f);
    // Set by hand so that the check after the pass proves that the pass itself clears the flag,
    // even when no updater thread is involved.
    s->SetOceanUpdatePending();
    s->UpdateOceanPrimaryData(Vector3(0.0f));
    EXPECT_FALSE(s->IsOceanUpdatePending());
    const Vector2 *h0 = SceneTestAccess::H0(*s), *h = SceneTestAccess::H(*s);
    for (uint32_t n = 0; n < N * N; ++n)
    {
        // The partner of entry (i, j) is (N - 1 - i, N - 1 - j), which is the flat index counted
        // from the end. At phase zero the sum reduces to the entry plus its partner's conjugate:
        // real parts add, imaginary parts subtract.
        const Vector2 &a = h0[n], &m = h0[N * N - 1 - n];
        EXPECT_FLOAT_EQ(h[n].x, a.x + m.x);
        EXPECT_FLOAT_EQ(h[n].y, a.y - m.y);
    }
    const float *H = s->GetOceanHeights();
    // A pass scales its result into 0 to 1, and the frame step relies on that range when it
    // subtracts 0.5.
    for (uint32_t n = 0; n < N * N; ++n) { EXPECT_GE(H[n], 0.0f); EXPECT_LE(H[n], 1.0f); }
}

TEST_F(SceneOceanTest, PassPhaseAtLaterTime)
{
    const uint32_t N = 8;
    ASSERT_TRUE(SceneTestAccess::Waves(*s, N, 4.0f, false));
    // A late time makes the folding matter: the corner frequency is about 9.3, so its phase is
    // about 1150 radians, many turns beyond the range of the fast sine.
    SceneTestAccess::SetWaveTime(*s, 123.25f);
    s->UpdateOceanPrimaryData(Vector3(0.0f));
    const Vector2 *h0 = SceneTestAccess::H0(*s), *h = SceneTestAccess::H(*s);
    const float *w = SceneTestAccess::Omega(*s);
    for (uint32_t n = 0; n < N * N; ++n)
    {
        // fmod keeps the sign and leaves a value within one turn; the next line brings it into -pi
        // to pi.
        float f = std::fmod(w[n] * 123.25f, 6.2831853f);
        if (f < -3.1415927f) f += 6.2831853f; else if (f > 3.1415927f) f -= 6.2831853f;
        // The cosine is the sine a quarter turn later. Adding pi / 2 can leave the range again,
        // for example 3.0 becomes 4.57, so it is folded once more to about -1.71.
        float g = f + 1.5707964f;
        if (g > 3.1415927f) g -= 6.2831853f;
        const float sn = Scene::OceanFastSine(f), cs = Scene::OceanFastSine(g);
        const Vector2 &a = h0[n], &m = h0[N * N - 1 - n];
        // The entry turned by the phase plus the conjugate of its partner turned by the same
        // phase. The partner's imaginary part therefore has its sign reversed in the next line.
        EXPECT_FLOAT_EQ(h[n].x, a.x * cs - a.y * sn + m.x * cs - m.y * sn);
        EXPECT_FLOAT_EQ(h[n].y, a.x * sn + a.y * cs - m.x * sn - m.y * cs);
    }
}

TEST_F(SceneOceanTest, FlatSpectrumNormalMapAndMipChain)
{
    const uint32_t N = 16;
    ASSERT_TRUE(SceneTestAccess::Waves(*s, N, 4.0f, true));
    uint8_t *p = const_cast<uint8_t *>(s->GetOceanNormalMapPixels());
    ASSERT_NE(p, nullptr);
    // Creation fills the spectrum, so it is cleared afterwards and before the pass that reads it.
    for (uint32_t n = 0; n < N * N; ++n) SceneTestAccess::H0(*s)[n] = Vector2(0.0f, 0.0f);
    // A marker in the fourth byte of each level 0 texel shows whether the pass writes there.
    for (uint32_t n = 0; n < N * N; ++n) p[n * 4 + 3] = 0x5A;
    s->UpdateOceanPrimaryData(Vector3(0.0f));
    uint32_t iTexels = 0;
    // Adds up all mip levels, stored one after another: 256 + 64 + 16 + 4 + 1 = 341 texels for N =
    // 16. The integer division turns 1 into 0, which ends the loop.
    for (uint32_t w = N; w >= 1; w /= 2) iTexels += w * w;
    for (uint32_t n = 0; n < iTexels; ++n)
    {
        // A flat surface has the normal (0, 0, 1): a component of 0 is stored as 128 and one of 1
        // as 255, and averaging keeps this through the levels.
        ASSERT_EQ(p[n * 4 + 0], 128) << n;
        ASSERT_EQ(p[n * 4 + 1], 128) << n;
        ASSERT_EQ(p[n * 4 + 2], 255) << n;
    }
    EXPECT_EQ(p[3], 0x5A);                                          // fourth byte untouched
    EXPECT_EQ(p[(N * N - 1) * 4 + 3], 0x5A);
    // With no waves there is no height range to scale by, and the pass gives the middle value,
    // which the frame step turns into no displacement.
    for (uint32_t n = 0; n < N * N; ++n) EXPECT_FLOAT_EQ(s->GetOceanHeights()[n], 0.5f);
}

TEST_F(SceneOceanTest, WavySpectrumNormalsLeanBothWays)
{
    const uint32_t N = 32;
    ASSERT_TRUE(SceneTestAccess::Waves(*s, N, 4.0f, true));
    s->UpdateOceanPrimaryData(Vector3(0.0f));
    const uint8_t *p = s->GetOceanNormalMapPixels();
    int iLow = 0, iHigh = 0;
    // The first byte lies on either side of 128 where the surface leans one way or the other. The
    // third never drops below 128, so no normal points downwards.
    for (uint32_t n = 0; n < N * N; ++n) { iLow += p[n * 4] < 128; iHigh += p[n * 4] > 128; EXPECT_GE(p[n * 4 + 2], 128); }
    EXPECT_GT(iLow, 0);
    EXPECT_GT(iHigh, 0);
    // Level 1 texel 0 is the truncated mean of the 2 x 2 block of level 0.
    const uint8_t *q = p + N * N * 4;
    // Texels are 4 bytes, so offset 4 is the right neighbour and N * 4 the texel one row on.
    // Integer division cuts the mean: a sum of 511 gives 127.
    const uint32_t iSum = p[0] + p[4] + p[N * 4] + p[N * 4 + 4];
    EXPECT_EQ(q[0], iSum / 4);
}

// A wave time that a script's wind speed drove to infinity gives phases of no number: the normal
// map reads them as the flat normal instead of converting no number to a byte
TEST_F(SceneOceanTest, WaveTimeWithoutANumberGivesFlatNormals)
{
    const uint32_t N = 8;
    ASSERT_TRUE(SceneTestAccess::Waves(*s, N, 4.0f, true));
    // Infinity loses its number inside the pass: even the centre frequency of 0 times infinity is
    // none. The second value starts without one. Comparisons with such a value are false, so a
    // plain clamp can let it through.
    for (const float t : { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
    {
        SceneTestAccess::SetWaveTime(*s, t);
        s->UpdateOceanPrimaryData(Vector3(0.0f));
        const uint8_t *p = s->GetOceanNormalMapPixels();
        for (uint32_t n = 0; n < N * N; ++n)
        {
            ASSERT_EQ(p[n * 4 + 0], 128) << n;
            ASSERT_EQ(p[n * 4 + 1], 128) << n;
            ASSERT_EQ(p[n * 4 + 2], 255) << n;
        }
    }
}

TEST_F(SceneOceanTest, FullQueueRefusesAFifthRequest)
{
    std::vector<Scene *> a;
    // The scenes belong to the fixture and so outlive the updater in the block below, which is
    // destroyed before TearDown releases them.
    for (int i = 0; i < 5; ++i) { a.push_back(NewScene()); ASSERT_TRUE(SceneTestAccess::Waves(*a.back(), 16, 4.0f, true)); }
    {
        GatedUpdater u;
        EXPECT_EQ(std::string(u.GetName()), "SceneOceanUpdaterThread");
        EXPECT_FLOAT_EQ(u.GetPriority(), -0.3f);
        EXPECT_EQ(u.GetProcessor(), 3u);
        // Building an updater starts no thread; it is running once scenes have been pushed.
        EXPECT_FALSE(u.IsRunning());
        EXPECT_FALSE(u.PushScene(nullptr, Vector3(0.0f)));
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(u.PushScene(a[i], Vector3(float(i))));
        EXPECT_TRUE(u.IsRunning());
        // The queue holds four. The worker still waits at the gate, so nothing can have been taken
        // out and the refusal does not depend on timing.
        EXPECT_FALSE(u.PushScene(a[4], Vector3(0.0f)));
        // A refused scene must not stay marked, or it would wait for a pass that nobody will run.
        EXPECT_FALSE(a[4]->IsOceanUpdatePending());
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(a[i]->IsOceanUpdatePending());
        EXPECT_EQ(u.GetQueuedCount(), 4u);
        // Must come before Flush: nothing is served until the gate opens, and Flush is to leave
        // the queue empty.
        u.bGate.store(true, std::memory_order_release);
        u.Flush();
        EXPECT_EQ(u.GetQueuedCount(), 0u);
        for (Scene *p : a) EXPECT_FALSE(p->IsOceanUpdatePending());
        // The queue is usable again after it was full, and the scene refused before is now
        // accepted.
        EXPECT_TRUE(u.PushScene(a[4], Vector3(0.0f)));
        u.Flush();
    }
    EXPECT_FALSE(a[4]->IsOceanUpdatePending());
}

TEST_F(SceneOceanTest, ScenesShareTheKernelUpdater)
{
    SceneOceanUpdater *u = Kernel::GetInstance()->GetSceneOceanUpdater();
    ASSERT_NE(u, nullptr);
    std::vector<Scene *> a = { s, NewScene(), NewScene() };
    for (Scene *p : a) ASSERT_TRUE(SceneTestAccess::Waves(*p, 32, 4.0f, true));
    for (int iFrame = 0; iFrame < 5; ++iFrame)
    {
        std::vector<std::vector<float>> aBefore;
        for (Scene *p : a)
        {
            ASSERT_FALSE(p->IsOceanUpdatePending());
            // The worker may read the wave time during a pass, so it is changed only after the
            // check that none is pending. The frames use 0.5, 1.0 and so on up to 2.5, so each
            // pass has a new time.
            SceneTestAccess::SetWaveTime(*p, 0.5f * float(iFrame + 1));
            // Copied before the push, since the worker may write the heights from then on.
            aBefore.emplace_back(p->GetOceanHeights(), p->GetOceanHeights() + 32 * 32);
            EXPECT_TRUE(u->PushScene(p, Vector3(0.0f)));
        }
        u->Flush();
        // Heights that differ for each scene in each frame show that one Flush covers all queued
        // scenes, not just the first.
        for (size_t k = 0; k < a.size(); ++k)
            EXPECT_NE(aBefore[k], std::vector<float>(a[k]->GetOceanHeights(), a[k]->GetOceanHeights() + 32 * 32)) << iFrame;
    }
    for (Scene *p : a) EXPECT_FALSE(p->IsOceanUpdatePending());
}

TEST_F(SceneOceanTest, DestroyWaitsForARunningPass)
{
    SceneOceanUpdater *u = Kernel::GetInstance()->GetSceneOceanUpdater();
    // A pass over 65536 points takes long enough that it is likely still queued or running when
    // DestroyOcean is called.
    ASSERT_TRUE(SceneTestAccess::Waves(*s, 256, 4.0f, true));
    ASSERT_TRUE(u->PushScene(s, Vector3(1.0f, 2.0f, 3.0f)));
    s->DestroyOcean(false);                                         // frees the arrays only after the pass
    EXPECT_FALSE(s->IsOceanUpdatePending());
    EXPECT_EQ(s->GetOceanHeights(), nullptr);
    // Flush must also return when the scene it was asked to serve has already lost its ocean.
    u->Flush();
}

// The pending flag alone is no reason to wait. No scene is pushed here, so waiting for the flag to
// clear would never end.
TEST_F(SceneOceanTest, DestroyWithNoThreadStartedDoesNotWait)
{
    ASSERT_TRUE(SceneTestAccess::Waves(*s, 16, 4.0f, false));
    s->SetOceanUpdatePending();                                     // no worker will ever clear it
    const auto t0 = std::chrono::steady_clock::now();
    s->DestroyOcean(false);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_FALSE(s->IsOceanUpdatePending());
}

namespace {
Object *AddCamera( Scene &s, const Vector3 &v )
{
    Object *c = s.CreateObject(Object::kTypeCamera);
    c->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
    s.SetActiveCamera(c);
    return c;
}
// Copies the y of each mesh vertex, row by row. These are displaced heights in world units, unlike
// the 0 to 1 values of GetOceanHeights. Needs a scene whose CreateOcean succeeded.
std::vector<float> Heights( Scene &s )
{
    GFXVertexBuffer *vb = s.GetOceanMeshInstance()->GetMesh()->GetSubsetAt(0)->GetVB();
    std::vector<float> a;
    vb->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone);
    for (uint32_t n = 0; n < vb->GetVertexCount(); ++n) a.push_back(vb->GetPosition(n)[1]);
    vb->Unlock();
    return a;
}
} // namespace

TEST_F(SceneOceanTest, FrameStepNeedsACameraAndSnapsTheOrigin)
{
    ASSERT_TRUE(s->CreateOcean(32, 1.0f, 4.0f));
    const float t0 = s->GetOceanWaveTime();
    s->UpdateOcean(1.0f);                                           // no camera: nothing moves
    EXPECT_EQ(s->GetOceanWaveTime(), t0);
    EXPECT_FALSE(s->IsOceanUpdatePending());

    // With a unit size of 1 the origin moves in steps of 2 and is cut towards zero: -3.7 gives -2,
    // where rounding down would give -4, and 0.5 gives 0.
    struct Case { Vector3 P; float x, z; } const a[] = {
        { Vector3(10.3f, 5.0f, -3.7f), 10.0f, -2.0f }, { Vector3(-10.3f, 5.0f, 3.7f), -10.0f, 2.0f }, { Vector3(0.5f, 0.0f, 4.0f), 0.0f, 4.0f },
    };
    Object *c = AddCamera(*s, Vector3(0.0f));
    SceneOceanUpdater *u = Kernel::GetInstance()->GetSceneOceanUpdater();
    s->SetOceanWavesMeanHeight(-1.0f);
    for (const Case &k : a)
    {
        c->GetTransform().SetTranslation(k.P, Transform::kGlobalSpace);
        const float t = s->GetOceanWaveTime();
        s->UpdateOcean(0.5f);
        // Wave time advances by wind speed times frame time, here 0.2 x 0.5 = 0.1.
        EXPECT_FLOAT_EQ(s->GetOceanWaveTime(), t + 0.2f * 0.5f);
        EXPECT_FLOAT_EQ(s->GetOceanOrigin().x, k.x);
        EXPECT_FLOAT_EQ(s->GetOceanOrigin().z, k.z);
        EXPECT_FLOAT_EQ(s->GetOceanReflector()->GetTransform().GetTranslation(Transform::kGlobalSpace).y, -1.0f);
        // Leaves no pass outstanding, so the next step starts from finished heights.
        u->Flush();
        EXPECT_FALSE(s->IsOceanUpdatePending());
    }
    // Heights follow the last finished pass; the surface moves frame by frame.
    const std::vector<float> a1 = Heights(*s);
    // A step displaces the mesh with heights already finished and queues the next pass, so a new
    // pass shows one step later. Two steps are enough for new heights to reach the mesh.
    s->UpdateOcean(0.5f);
    u->Flush();
    s->UpdateOcean(0.5f);
    u->Flush();
    EXPECT_NE(Heights(*s), a1);
    float fMax = 0.0f;
    for (float h : Heights(*s)) fMax = std::max(fMax, std::fabs(h));
    EXPECT_GT(fMax, 0.0f);
    EXPECT_LE(fMax, 1.0f);                                          // amplitude 2 x |H - 0.5|
}

TEST_F(SceneOceanTest, NoWindNoPassAndZeroAmplitudeFlattens)
{
    ASSERT_TRUE(s->CreateOcean(16, 1.0f, 4.0f));
    AddCamera(*s, Vector3(0.0f, 10.0f, 0.0f));
    SceneOceanUpdater *u = Kernel::GetInstance()->GetSceneOceanUpdater();
    // Two steps with a Flush after each put a finished pass on the mesh, so the comparisons below
    // start from a wavy surface.
    s->UpdateOcean(0.1f);
    u->Flush();
    s->UpdateOcean(0.1f);
    u->Flush();
    const std::vector<float> a = Heights(*s);
    // Without wind the time stands still, so a new pass would give the same heights; the step
    // queues none and the mesh keeps its shape.
    s->SetOceanWavesWindSpeed(0.0f);
    const float t = s->GetOceanWaveTime();
    s->UpdateOcean(1.0f);
    EXPECT_EQ(s->GetOceanWaveTime(), t);
    EXPECT_FALSE(s->IsOceanUpdatePending());                        // no pass queued
    EXPECT_EQ(Heights(*s), a);

    s->SetOceanWavesWindSpeed(0.2f);
    s->SetOceanWavesAmplitude(0.0f);
    // Read before any further step: the setter itself flattens the mesh. The step after it must
    // keep the surface flat although its pass still produces waves.
    for (float h : Heights(*s)) ASSERT_EQ(h, 0.0f);
    s->UpdateOcean(0.1f);
    u->Flush();
    for (float h : Heights(*s)) ASSERT_EQ(h, 0.0f);
}

TEST_F(SceneOceanTest, PointQueries)
{
    ASSERT_TRUE(s->CreateOcean(16, 1.0f, 4.0f));
    s->SetOceanWavesMeanHeight(3.0f);
    EXPECT_EQ(s->GetOceanHeightAtPoint(100.0f, 0.0f), 3.0f);
    EXPECT_EQ(s->GetOceanHeightAtPoint(8.0f, 0.0f), 3.0f);          // open square: the edge is outside
    const Vector3 n = s->GetOceanNormalAtPoint(0.0f, 0.0f);         // colour format: no normals
    EXPECT_EQ(n.y, 1.0f);
    GFXVertexBuffer *vb = s->GetOceanMeshInstance()->GetMesh()->GetSubsetAt(0)->GetVB();
    // Changes just y at the four corners of one cell. Distinct values from 1 to 4 make swapped
    // rows and columns show up in the result.
    ASSERT_TRUE(vb->Lock(GFXVertexBuffer::kLockModeReadWrite, 0, 0, GFXVertexBuffer::kLockOptionNone));
    // u = x + 8: x = -7.5 blends rows 0 and 1; z = -8 + 2.25 blends columns 2 and 3
    const float *p;
    p = vb->GetPosition(0 * 16 + 2); vb->SetPosition(0 * 16 + 2, p[0], 1.0f, p[2]);
    p = vb->GetPosition(0 * 16 + 3); vb->SetPosition(0 * 16 + 3, p[0], 2.0f, p[2]);
    p = vb->GetPosition(1 * 16 + 2); vb->SetPosition(1 * 16 + 2, p[0], 3.0f, p[2]);
    p = vb->GetPosition(1 * 16 + 3); vb->SetPosition(1 * 16 + 3, p[0], 4.0f, p[2]);
    vb->Unlock();
    // rows: 0.5 blend; columns: 0.25 blend -> (1.25 + 3.25) / 2 = 2.25
    EXPECT_FLOAT_EQ(s->GetOceanHeightAtPoint(-7.5f, -5.75f), 3.0f + 2.25f);
    // A coordinate that is no number counts as outside and gives the mean height.
    EXPECT_EQ(s->GetOceanHeightAtPoint(std::nanf(""), 0.0f), 3.0f);
}

TEST_F(SceneOceanTest, SettersReachTheReflector)
{
    ASSERT_TRUE(s->CreateOcean(8, 1.0f, 4.0f));
    ObjectReflectorAttributes *a = s->GetOceanReflector()->GetReflectorAttributes();
    GFXColor c;
    c.SetR8G8B8A8(0x11223344u);
    s->SetOceanReflectionColor(c);
    EXPECT_EQ(a->GetReflectionClearColor().GetR8G8B8A8(), 0x11223344u);
    c.SetR8G8B8A8(0x55667788u);
    // One setter feeds both the clear colour and the fog colour of the refraction, so the two stay
    // equal.
    s->SetOceanUnderwaterFogColor(c);
    EXPECT_EQ(a->GetRefractionClearColor().GetR8G8B8A8(), 0x55667788u);
    EXPECT_EQ(a->GetRefractionFogColor().GetR8G8B8A8(), 0x55667788u);
    s->SetOceanUnderwaterFogDensity(0.5f);
    EXPECT_EQ(a->GetRefractionFogDensity(), 0.5f);
    s->SetOceanUseFramebufferForRefraction(true);
    EXPECT_TRUE(s->GetOceanUseFramebufferForRefraction());
    // No programs are enabled here, so there is no refraction map in either setting; the shader
    // test covers the map being dropped and made again.
    EXPECT_EQ(a->GetRefractionRenderMap(), nullptr);
    s->SetOceanUseFramebufferForRefraction(false);
    EXPECT_FALSE(s->GetOceanUseFramebufferForRefraction());
    // 2048 is a power of two, so it is refused for its size alone.
    EXPECT_FALSE(s->CreateOcean(2048, 1.0f, 4.0f));                  // beyond the largest grid
}

TEST_F(SceneOceanTest, ShaderModeNormalsAndRebuildOnModeChange)
{
    Kernel *k = Kernel::GetInstance();
    // Put aside while the block works with d, and put back after d is destroyed at the end of the
    // block.
    GFXDevice *pSaved = k->pGFXDevice;
    k->pGFXDevice = nullptr;
    {
        GFXDeviceTestAccess d;
        d.MutableCaps().bVertexPrograms = d.MutableCaps().bFragmentPrograms = d.MutableCaps().bFixedFunction = true;
        ASSERT_TRUE(d.EnableVertexPrograms(true));
        ASSERT_TRUE(d.EnableFragmentPrograms(true));
        ASSERT_TRUE(s->CreateOcean(32, 1.0f, 4.0f));
        GFXVertexBuffer *vb = s->GetOceanMeshInstance()->GetMesh()->GetSubsetAt(0)->GetVB();
        EXPECT_EQ(vb->GetVertexFormat(), GFXVertexBuffer::kVertexFormatPNT);
        EXPECT_NE(s->GetOceanNormalMapPixels(), nullptr);
        EXPECT_NE(s->GetOceanReflector()->GetReflectorAttributes()->GetRefractionRenderMap(), nullptr);
        AddCamera(*s, Vector3(0.0f, 10.0f, 0.0f));
        SceneOceanUpdater *u = k->GetSceneOceanUpdater();
        // The first steps may work on a surface with no finished pass behind it; by the third,
        // real waves are on the mesh.
        for (int i = 0; i < 3; ++i) { s->UpdateOcean(0.5f); u->Flush(); }
        const Vector3 n = s->GetOceanNormalAtPoint(0.3f, -0.6f);
        EXPECT_GT(n.y, 0.5f);
        EXPECT_NE(n.x, 0.0f);
        // Frame-buffer refraction drops the refraction map; turning it off again makes a new one.
        s->SetOceanUseFramebufferForRefraction(true);
        EXPECT_EQ(s->GetOceanReflector()->GetReflectorAttributes()->GetRefractionRenderMap(), nullptr);
        s->SetOceanUseFramebufferForRefraction(false);
        EXPECT_NE(s->GetOceanReflector()->GetReflectorAttributes()->GetRefractionRenderMap(), nullptr);

        d.EnableVertexPrograms(false);
        s->UpdateOcean(0.5f);                                       // rebuilt in the colour format
        u->Flush();
        // The rebuild replaces the mesh, so the buffer pointer taken earlier must not be used any
        // more.
        vb = s->GetOceanMeshInstance()->GetMesh()->GetSubsetAt(0)->GetVB();
        EXPECT_EQ(vb->GetVertexFormat(), GFXVertexBuffer::kVertexFormatPCT);
        EXPECT_EQ(s->GetOceanNormalMapPixels(), nullptr);
        // The ocean was made while d was in use, so it goes before the block ends and d with it.
        s->DestroyOcean(false);
    }
    k->pGFXDevice = pSaved;
}

namespace {
// The frame step's vertex work written plainly, per vertex as the formulas read, on a copy of the
// step's inputs: heights, unnormalised cross-product normals, fresnel + distance alpha.
struct OceanStepReference
{
    std::vector<float> aY;                                          // every vertex
    std::vector<Vector3> aNormals;                                  // interior vertices, row-major
    std::vector<uint32_t> aColors;                                  // stored form, interior vertices
};

OceanStepReference ReferenceOceanStep( const Scene &s, const std::vector<float> &H, const std::vector<Vector3> &aPos,
                                       const Vector3 &P, const Vector3 &Zc, bool bBGRA )
{
    const int32_t N = s.GetOceanGridSize();
    const Vector3 O = s.GetOceanOrigin();
    const float fUnit = s.GetOceanUnitSize();
    // Turns a grid offset into an index from 0 to N - 1. fmod keeps the sign, so -2 with N = 32
    // becomes 30.
    auto Periodic = [N]( float f ) { int32_t i = int32_t(std::fmod(std::trunc(f), float(N))); return i < 0 ? i + N : i; };
    // Measures to the vertex at rest, at height 0, so the waves do not influence their own fading.
    auto Distance = []( const Vector3 &a, float x, float z ) { return std::sqrt((a.x - x) * (a.x - x) + a.y * a.y + (a.z - z) * (a.z - z)); };
    // A vector of length zero is returned as it is, which avoids a division by zero.
    auto Unit = []( const Vector3 &v ) { const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); return l > 0.0f ? Vector3(v.x / l, v.y / l, v.z / l) : v; };
    auto Clamp01 = []( float f ) { return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f; };
    // The distance at which waves have faded out: for N = 32 and a unit of 1.5 it is 1.5 x 1.5 x
    // 16 = 36. A span near zero gives f = 0, which means no fading.
    const float fSpan = fUnit * 1.5f * float(N) * 0.5f;
    const float f = fSpan < 1e-6f ? 0.0f : 1.0f / fSpan;
    // When the origin moves by whole cells the sampled index moves with it, so the waves stay in
    // place in the world while the mesh follows the camera.
    const int32_t i0 = Periodic(O.x / fUnit), j0 = Periodic(O.z / fUnit);
    const Vector3 vLocal(P.x - O.x, P.y - O.y, P.z - O.z);
    OceanStepReference o;
    // Holds the displaced positions. The heights are finished for the whole grid before the second
    // loop, because a normal needs the neighbours on all four sides.
    std::vector<Vector3> q = aPos;
    for (int32_t r = 0; r < N; ++r)
        for (int32_t c = 0; c < N; ++c)
        {
            Vector3 &p = q[size_t(r * N + c)];
            const float fFade = std::max(0.0f, 1.0f - f * Distance(vLocal, p.x, p.z));
            // With amplitude 3, fade 0.5 and a sample of 1 the height is 3 x 0.5 x 0.5 = 0.75. The
            // test compares heights exactly, so regrouping this product can make it fail through
            // rounding alone.
            p.y = s.GetOceanWavesAmplitude() * fFade * (H[size_t(((r + i0) % N) * N + (c + j0) % N)] - 0.5f);
            o.aY.push_back(p.y);
        }
    const float fFull = s.GetOceanFullReflectionDistance(), fInvFull = fFull < 1e-6f ? 0.0f : 1.0f / fFull;
    // Border vertices lack a neighbour on one side, so normals and colours are worked out for the
    // interior only.
    for (int32_t r = 1; r + 1 < N; ++r)
        for (int32_t c = 1; c + 1 < N; ++c)
        {
            const int32_t n = r * N + c;
            // Central differences: a runs along the columns, towards z, and b along the rows,
            // towards x. The cross product in this order points up: (0, 0, 1) with (1, 0, 0) gives
            // (0, 1, 0). It is not normalised again, so it is shorter than 1 where a and b are not
            // at right angles.
            const Vector3 a = Unit(q[size_t(n + 1)] - q[size_t(n - 1)]), b = Unit(q[size_t(n + N)] - q[size_t(n - N)]);
            const Vector3 v(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
            o.aNormals.push_back(v);
            const float F = Clamp01(std::pow(1.0f - (v.x * Zc.x + v.y * Zc.y + v.z * Zc.z), s.GetOceanFresnelPower()) + s.GetOceanFresnelBias());
            const float D = Clamp01(Distance(vLocal, q[size_t(n)].x, q[size_t(n)].z) * fInvFull);
            GFXColor k = s.GetOceanUnderwaterFogColor();
            // Fresnel and distance terms add up and stop at full alpha. With a full distance of
            // 40, a vertex 20 away already has 0.5 from distance.
            k.SetAF(std::min(F + D, 1.0f));
            // The two forms swap red and blue but both keep alpha in the top byte, which the test
            // relies on when it shifts by 24.
            o.aColors.push_back(bBGRA ? k.GetA8R8G8B8() : k.GetA8B8G8R8());
        }
    return o;
}
} // namespace

// The step against the plain formulas: heights exact, normals and colours within float rounding
// (the alpha byte may differ by one where the fresnel term sits on a byte boundary)
TEST_F(SceneOceanTest, FrameStepMatchesThePlainFormulas)
{
    Kernel *k = Kernel::GetInstance();
    GFXDevice *pSaved = k->pGFXDevice;
    k->pGFXDevice = nullptr;
    // Covers both colour orders, both vertex formats, and whole, fractional and zero powers. Power
    // 0 makes the fresnel term 1 before the bias, so it is clamped and the alpha is full
    // throughout.
    struct Case { bool bShader, bBGRA; float fPower; uint16_t N; } const aCases[] = {
        { false, false, 8.0f, 32 }, { false, true, 8.0f, 64 }, { false, false, 2.5f, 32 }, { false, false, 0.0f, 16 }, { true, false, 8.0f, 32 },
    };
    for (const Case &t : aCases)
    {
        SCOPED_TRACE(::testing::Message() << "shader " << t.bShader << " bgra " << t.bBGRA << " power " << t.fPower << " N " << t.N);
        GFXDeviceTestAccess d;
        d.MutableCaps().bVertexPrograms = d.MutableCaps().bFragmentPrograms = d.MutableCaps().bFixedFunction = true;
        d.MutableCaps().bBGRAVertexColors = t.bBGRA;
        // The capabilities are present in all cases; only enabling the programs switches the mesh
        // from colours to normals.
        if (t.bShader)
        {
            ASSERT_TRUE(d.EnableVertexPrograms(true));
            ASSERT_TRUE(d.EnableFragmentPrograms(true));
        }
        Scene *p = NewScene();
        ASSERT_TRUE(p->CreateOcean(t.N, 1.5f, 4.0f));
        p->SetOceanWavesAmplitude(3.0f);
        p->SetOceanFresnelPower(t.fPower);
        p->SetOceanFresnelBias(0.1f);
        p->SetOceanFullReflectionDistance(40.0f);
        GFXColor oFog;
        oFog.SetR8G8B8A8(0x20406080u);
        p->SetOceanUnderwaterFogColor(oFog);
        Object *c = AddCamera(*p, Vector3(7.3f, 4.0f, -5.6f));
        Quaternion q;
        q.SetAngles(-0.6f, 0.4f, 0.1f);
        c->GetTransform().SetRotation(q, Transform::kGlobalSpace);
        SceneOceanUpdater *u = k->GetSceneOceanUpdater();
        for (int i = 0; i < 2; ++i) { p->UpdateOcean(0.3f); u->Flush(); }

        const int32_t N = t.N;
        // Taken after the Flush and before the next step, which reads exactly these heights and
        // then queues a pass that overwrites them.
        std::vector<float> H(p->GetOceanHeights(), p->GetOceanHeights() + size_t(N) * N);
        GFXVertexBuffer *vb = p->GetOceanMeshInstance()->GetMesh()->GetSubsetAt(0)->GetVB();
        ASSERT_EQ(vb->HasNormalInfos(), t.bShader);
        std::vector<Vector3> aPos;
        ASSERT_TRUE(vb->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone));
        // The step changes y only, so x and z are kept as inputs and y is left at 0.
        for (int32_t n = 0; n < N * N; ++n) aPos.push_back(Vector3(vb->GetPosition(uint32_t(n))[0], 0.0f, vb->GetPosition(uint32_t(n))[2]));
        vb->Unlock();
        p->UpdateOcean(0.3f);
        // Called after the step because it reads the origin the step has just set. It uses the
        // copy H, so it does not matter that the new pass may be running meanwhile.
        const OceanStepReference e = ReferenceOceanStep(*p, H, aPos, c->GetTransform().GetTranslation(Transform::kGlobalSpace),
                                                        c->GetTransform().GetZAxis(Transform::kGlobalSpace), t.bBGRA);
        u->Flush();

        ASSERT_TRUE(vb->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone));
        float fMaxY = 0.0f;
        uint32_t iOffByOne = 0;
        for (int32_t n = 0; n < N * N; ++n)
        {
            ASSERT_EQ(vb->GetPosition(uint32_t(n))[0], aPos[size_t(n)].x);
            ASSERT_EQ(vb->GetPosition(uint32_t(n))[1], e.aY[size_t(n)]) << "vertex " << n;
            fMaxY = std::max(fMaxY, std::fabs(e.aY[size_t(n)]));
        }
        // Counts interior vertices in the same row order as the reference. It advances in the loop
        // header, so the continue in the shader branch cannot put it out of step.
        size_t j = 0;
        for (int32_t r = 1; r + 1 < N; ++r)
            for (int32_t col = 1; col + 1 < N; ++col, ++j)
            {
                const uint32_t n = uint32_t(r * N + col);
                if (t.bShader)
                {
                    const float *v = vb->GetNormal(n);
                    for (int a = 0; a < 3; ++a) ASSERT_NEAR(v[a], (&e.aNormals[j].x)[a], 2e-6f) << "vertex " << n;
                    continue;
                }
                uint32_t iStored;
                // Copied bytewise, since the colour sits at a byte offset inside the vertex.
                std::memcpy(&iStored, vb->GetLockedData(n) + vb->GetColorOffset(), 4);
                const uint32_t iAlpha = iStored >> 24, iExpected = e.aColors[j] >> 24;
                // The low 24 bits come unchanged from the fog colour and must match exactly; only
                // alpha is computed.
                ASSERT_EQ(iStored & 0xFFFFFFu, e.aColors[j] & 0xFFFFFFu) << "vertex " << n;
                ASSERT_LE(iAlpha > iExpected ? iAlpha - iExpected : iExpected - iAlpha, 1u) << "vertex " << n;
                iOffByOne += iAlpha != iExpected;
            }
        vb->Unlock();
        EXPECT_GT(fMaxY, 0.1f);                                     // a surface that really moves
        // j has ended at (N - 2)^2, so 32 allows 9 of 900 alphas to be off by one and 16 allows 1
        // of 196.
        EXPECT_LE(iOffByOne, j / 100);
        // The scene lives on until TearDown, but d ends with this iteration, so the ocean is
        // destroyed first.
        p->DestroyOcean(false);
    }
    k->pGFXDevice = pSaved;
}
