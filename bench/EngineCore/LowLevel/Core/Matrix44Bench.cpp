// Matrix product and batch transforms against plain scalar loops and a memory-bandwidth floor.

#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Times products of neighbouring 4x4 matrices and transforms of one million vectors, beside
// simpler loops over the same input. Inputs are made from fixed seeds and outputs are allocated
// before the timing loop, so neither is measured. ClobberMemory after each pass makes the compiler
// treat the stored results as observed. Products report items, while transforms report bytes read
// plus bytes written, so their rates compare directly with the memcpy floor.
constexpr size_t kVectorCount = 1000000;
constexpr size_t kMatrixCount = 1024;

std::vector<Matrix44> RandomMatrices( )
{
    std::mt19937 oRng(5);
    std::uniform_real_distribution<float> oDist(-1.0f, 1.0f);
    std::vector<Matrix44> a(kMatrixCount);
    for (Matrix44 &m : a)
        for (float &v : m.e) v = oDist(oRng);
    return a;
}

std::vector<Vector3> RandomVectors( )
{
    std::mt19937 oRng(6);
    std::uniform_real_distribution<float> oDist(-100.0f, 100.0f);
    std::vector<Vector3> a(kVectorCount);
    for (Vector3 &v : a) v.Set(oDist(oRng), oDist(oRng), oDist(oRng));
    return a;
}

// The batch, single-call and scalar benchmarks all use this one transform, so their timings differ
// by method and not by matrix.
Matrix44 SomeTransform( )
{
    Quaternion q;
    q.SetAxisAngle(Vector3(1, 2, 3), 0.7f);
    Matrix44 m;
    m.CreateTransfo(Vector3(1, 2, 3), q, Vector3(2, 3, 4));
    return m;
}

void BM_MatrixProduct( benchmark::State &state )
{
    // Runs before the first product and outside the timed loop, so its cost is not part of the
    // result.
    Math::Init();
    const std::vector<Matrix44> a = RandomMatrices();
    std::vector<Matrix44> r(kMatrixCount);
    for (auto _ : state)
    {
        // Each matrix is multiplied by its successor, so 1024 matrices give 1023 products. The
        // last element of r is never written, and the item count below uses the same 1023.
        for (size_t k = 0; k + 1 < kMatrixCount; ++k) r[k] = a[k] * a[k + 1];
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kMatrixCount - 1));
}
BENCHMARK(BM_MatrixProduct);

// Baseline: the textbook triple loop over the same storage order.
void BM_MatrixProductScalarLoop( benchmark::State &state )
{
    const std::vector<Matrix44> a = RandomMatrices();
    std::vector<Matrix44> r(kMatrixCount);
    for (auto _ : state)
    {
        for (size_t k = 0; k + 1 < kMatrixCount; ++k)
        {
            const float *x = a[k].e, *y = a[k + 1].e;
            float *o = r[k].e;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                {
                    float s = 0.0f;
                    // With translation in elements 12 to 14, each group of four floats is a
                    // column, so this computes x * y, matching a[k] * a[k + 1]. For i = 1 and j =
                    // 2, o[6] = y[4]*x[2] + y[5]*x[6] + y[6]*x[10] + y[7]*x[14]. Swapping x and y
                    // would give the product in the opposite order.
                    for (int n = 0; n < 4; ++n) s += y[4 * i + n] * x[4 * n + j];
                    o[4 * i + j] = s;
                }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kMatrixCount - 1));
}
BENCHMARK(BM_MatrixProductScalarLoop);

void BM_BatchTransformVector34( benchmark::State &state )
{
    const std::vector<Vector3> aSrc = RandomVectors();
    std::vector<Vector3> aDst(kVectorCount);
    const Matrix44 m = SomeTransform();
    for (auto _ : state)
    {
        // Both strides equal sizeof(Vector3), so source and destination are tightly packed, the
        // same layout the scalar loops and the copy walk through.
        m.BatchTransformVector34(uint32_t(kVectorCount), aSrc.data(), sizeof(Vector3), aDst.data(), sizeof(Vector3));
        benchmark::ClobberMemory();
    }
    // The factor 2 counts each vector once as read and once as written. The other transform
    // benchmarks and the copy must keep the same formula for their rates to stay comparable.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kVectorCount * 2 * sizeof(Vector3)));
}
BENCHMARK(BM_BatchTransformVector34)->Unit(benchmark::kMillisecond);

void BM_BatchTransformVector33( benchmark::State &state )
{
    const std::vector<Vector3> aSrc = RandomVectors();
    std::vector<Vector3> aDst(kVectorCount);
    const Matrix44 m = SomeTransform();
    for (auto _ : state)
    {
        // Data, matrix and strides match the 34 benchmark, so the two rates differ only through
        // the routine called.
        m.BatchTransformVector33(uint32_t(kVectorCount), aSrc.data(), sizeof(Vector3), aDst.data(), sizeof(Vector3));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kVectorCount * 2 * sizeof(Vector3)));
}
BENCHMARK(BM_BatchTransformVector33)->Unit(benchmark::kMillisecond);

// Baseline: one TransformVector34 call per vector.
void BM_SingleTransformLoop34( benchmark::State &state )
{
    Math::Init();
    const std::vector<Vector3> aSrc = RandomVectors();
    std::vector<Vector3> aDst(kVectorCount);
    const Matrix44 m = SomeTransform();
    for (auto _ : state)
    {
        for (size_t k = 0; k < kVectorCount; ++k) aDst[k] = m.TransformVector34(aSrc[k]);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kVectorCount * 2 * sizeof(Vector3)));
}
BENCHMARK(BM_SingleTransformLoop34)->Unit(benchmark::kMillisecond);

// Baseline: a plain scalar loop written out by hand.
void BM_ScalarLoop34( benchmark::State &state )
{
    const std::vector<Vector3> aSrc = RandomVectors();
    std::vector<Vector3> aDst(kVectorCount);
    const Matrix44 m = SomeTransform();
    const float *e = m.e;
    for (auto _ : state)
    {
        for (size_t k = 0; k < kVectorCount; ++k)
        {
            const Vector3 &p = aSrc[k];
            // Each output takes every fourth element plus an offset from 12 to 14: the point (1,
            // 0, 0) becomes (e[0] + e[12], e[1] + e[13], e[2] + e[14]). Elements 3, 7, 11 and 15
            // are not read, so there is no divide by w.
            aDst[k].Set(p.x * e[0] + p.y * e[4] + p.z * e[8] + e[12], p.x * e[1] + p.y * e[5] + p.z * e[9] + e[13],
                        p.x * e[2] + p.y * e[6] + p.z * e[10] + e[14]);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kVectorCount * 2 * sizeof(Vector3)));
}
BENCHMARK(BM_ScalarLoop34)->Unit(benchmark::kMillisecond);

// Floor: copying the same bytes, read once and written once.
void BM_MemoryBandwidthCopy( benchmark::State &state )
{
    const std::vector<Vector3> aSrc = RandomVectors();
    std::vector<Vector3> aDst(kVectorCount);
    for (auto _ : state)
    {
        // Covers exactly the bytes the transforms read and write but does no arithmetic, which
        // shows how much of their time is memory traffic.
        std::memcpy(aDst.data(), aSrc.data(), kVectorCount * sizeof(Vector3));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kVectorCount * 2 * sizeof(Vector3)));
}
BENCHMARK(BM_MemoryBandwidthCopy)->Unit(benchmark::kMillisecond);

} // namespace
