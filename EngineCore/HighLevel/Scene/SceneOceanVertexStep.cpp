// The ocean's per-vertex frame step. Built with the vectoriser on and without errno for sqrt (its
// arguments are sums of squares); the float operations themselves are the exact IEEE ones.

#include "EngineCore/HighLevel/Scene/SceneOceanVertexStep.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Corvane { namespace EngineCore {

namespace {
float Clamp01( float f ) { return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f; }
// GFXColor::FloatToByte of a value at most 1 or NaN, as selects
uint32_t ToByte( float f ) { return uint32_t(int32_t(double(f > 0.0f ? f : 0.0f) * 255.0)); }
#define VELMO_CROSS_ROW_PARAMS const float *__restrict X, const float *__restrict Y, const float *__restrict Z, \
    const float *__restrict Xu, const float *__restrict Yu, const float *__restrict Zu, \
    const float *__restrict Xd, const float *__restrict Yd, const float *__restrict Zd, \
    float *__restrict NX, float *__restrict NY, float *__restrict NZ, size_t n
// Normals of a row's interior: the cross product of the unit vectors along the row and the
// column, formed as cross(a, b) / (|a| |b|) (one division instead of six); zero where a or b is.
inline __attribute__((always_inline))
void CrossRowBody( VELMO_CROSS_ROW_PARAMS )
{
    for (size_t c = 1; c + 1 < n; ++c)
    {
        const float ax = X[c + 1] - X[c - 1], ay = Y[c + 1] - Y[c - 1], az = Z[c + 1] - Z[c - 1];
        const float bx = Xd[c] - Xu[c], by = Yd[c] - Yu[c], bz = Zd[c] - Zu[c];
        const float l = std::sqrt(ax * ax + ay * ay + az * az) * std::sqrt(bx * bx + by * by + bz * bz);
        const float fInv = 1.0f / l;                                // computed always: the select vectorises
        const float s = l > 0.0f ? fInv : 0.0f;
        NX[c] = (ay * bz - az * by) * s;
        NY[c] = (az * bx - ax * bz) * s;
        NZ[c] = (ax * by - ay * bx) * s;
    }
}

// The heaviest loop of the step has an AVX2 copy (the same IEEE operations, eight at a time; no
// FMA), chosen on first use where the processor has it. Chosen by a plain test rather than an
// indirect function: the loader runs an indirect function's chooser while it is still relocating
// the library, where sanitizer-instrumented code crashes.
__attribute__((target("avx2"))) void CrossRowAVX2( VELMO_CROSS_ROW_PARAMS )
{
    CrossRowBody(X, Y, Z, Xu, Yu, Zu, Xd, Yd, Zd, NX, NY, NZ, n);
}
void CrossRowDefault( VELMO_CROSS_ROW_PARAMS )
{
    CrossRowBody(X, Y, Z, Xu, Yu, Zu, Xd, Yd, Zd, NX, NY, NZ, n);
}
void CrossRow( VELMO_CROSS_ROW_PARAMS )
{
    static const auto pChosen = __builtin_cpu_supports("avx2") ? &CrossRowAVX2 : &CrossRowDefault;
    pChosen(X, Y, Z, Xu, Yu, Zu, Xd, Yd, Zd, NX, NY, NZ, n);
}
#undef VELMO_CROSS_ROW_PARAMS

} // namespace

// The heights of row r + 1 are made first (their fade distances kept for the colours), then row
// r's normals and colours from rows r - 1 .. r + 1, held in a ring of three.
void SceneOceanVertexStep::Run( GFXVertexBuffer &vb ) const
{
    const size_t n = size_t(N);
    // Three rows of x, y, z and fade distance, then one row of normal x, y, z and fresnel terms
    std::vector<float> aScratch(n * 16);
    std::vector<uint32_t> aAlpha(bNormals ? 0 : n);
    auto Row = [&]( int32_t r, uint32_t iArray ) { return aScratch.data() + (size_t(r % 3) * 4 + iArray) * n; };
    float *NX = aScratch.data() + 12 * n, *NY = NX + n, *NZ = NY + n, *T = NZ + n;
    const uint32_t iStride = vb.GetVertexSize();
    uint8_t *pData = vb.GetLockedData(0);
    const int32_t iPos = vb.GetPositionOffset(), iNormal = vb.GetNormalOffset(), iColor = vb.GetColorOffset();
    const float fLy2 = vLocal.y * vLocal.y;

    auto Heights = [&]( int32_t r )
    {
        float *X = Row(r, 0), *Y = Row(r, 1), *Z = Row(r, 2), *D = Row(r, 3);
        const uint8_t *p = pData + size_t(r) * n * iStride + iPos;
        for (size_t c = 0; c < n; ++c)
        {
            std::memcpy(&X[c], p + c * iStride, 4);
            std::memcpy(&Z[c], p + c * iStride + 8, 4);
        }
        for (size_t c = 0; c < n; ++c)
            D[c] = std::sqrt((vLocal.x - X[c]) * (vLocal.x - X[c]) + fLy2 + (vLocal.z - Z[c]) * (vLocal.z - Z[c]));
        // The height row, read from column j0 on and wrapped round
        const float *pH = H + size_t((r + i0) % N) * n;
        const size_t iSplit = n - size_t(j0);
        for (size_t c = 0; c < iSplit; ++c)
            Y[c] = fAmplitude * std::max(0.0f, 1.0f - fFadeScale * D[c]) * (pH[c + size_t(j0)] - 0.5f);
        for (size_t c = iSplit; c < n; ++c)
            Y[c] = fAmplitude * std::max(0.0f, 1.0f - fFadeScale * D[c]) * (pH[c - iSplit] - 0.5f);
        uint8_t *q = pData + size_t(r) * n * iStride + iPos + 4;
        for (size_t c = 0; c < n; ++c) std::memcpy(q + c * iStride, &Y[c], 4);
    };

    auto Surface = [&]( int32_t r )
    {
        const float *X = Row(r, 0), *Y = Row(r, 1), *Z = Row(r, 2), *D = Row(r, 3);
        const float *Xu = Row(r - 1, 0), *Yu = Row(r - 1, 1), *Zu = Row(r - 1, 2);
        const float *Xd = Row(r + 1, 0), *Yd = Row(r + 1, 1), *Zd = Row(r + 1, 2);
        CrossRow(X, Y, Z, Xu, Yu, Zu, Xd, Yd, Zd, NX, NY, NZ, n);
        uint8_t *p = pData + size_t(r) * n * iStride;
        if (bNormals)
        {
            for (size_t c = 1; c + 1 < n; ++c)
            {
                const float v[3] = { NX[c], NY[c], NZ[c] };
                std::memcpy(p + c * iStride + iNormal, v, 12);
            }
            return;
        }
        for (size_t c = 1; c + 1 < n; ++c) T[c] = 1.0f - (NX[c] * Zc.x + NY[c] * Zc.y + NZ[c] * Zc.z);
        if (iWholePower >= 0)
        {
            // By squaring: the bits of the power, each a pass over the row
            float *B = NX;                                          // the normals are used up
            for (size_t c = 1; c + 1 < n; ++c) { B[c] = T[c]; T[c] = 1.0f; }
            for (int32_t e = iWholePower; e > 0; e >>= 1)
            {
                if (e & 1) for (size_t c = 1; c + 1 < n; ++c) T[c] *= B[c];
                if (e > 1) for (size_t c = 1; c + 1 < n; ++c) B[c] *= B[c];
            }
        }
        else for (size_t c = 1; c + 1 < n; ++c) T[c] = std::pow(T[c], fPower);
        uint32_t *A = aAlpha.data();
        for (size_t c = 1; c + 1 < n; ++c)
        {
            const float a = std::min(Clamp01(T[c] + fBias) + Clamp01(D[c] * fInvFull), 1.0f);
            A[c] = ToByte(a);
        }
        for (size_t c = 1; c + 1 < n; ++c)
        {
            const uint32_t v = iColorBase | (A[c] << 24);
            std::memcpy(p + c * iStride + iColor, &v, 4);
        }
    };

    if (N < 1) return;
    Heights(0);
    for (int32_t r = 1; r < N; ++r)
    {
        Heights(r);
        if (r >= 2) Surface(r - 1);
    }
}

}} // namespace Corvane::EngineCore
