#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/HighLevel/Terrain/TerrainMapSample.h"
#include "EngineCore/LowLevel/Core/File.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Corvane { namespace EngineCore {

namespace {

constexpr float kLargestFloat   = 3.4028235e38f;

// A component already scaled by 127, truncated; kept within -127..127, NaN packing as 0
int8_t PackScaled( double x )
{
    if (!(x > -127.0)) return x == x ? int8_t(-127) : int8_t(0);
    if (!(x < 127.0)) return int8_t(127);
    return int8_t(x);
}

// Divided rather than multiplied by 1/127: the quotient times 127 truncates back to the same byte
// for all 255 values, so a normal read and written back stays as it was. The quotients come from a
// table: a division per component would dominate the interpolated normal.
struct DecodeTable
{
    float a[256];
    constexpr DecodeTable( ) : a() { for (int b = -128; b < 128; ++b) a[b & 0xFF] = float(b) / 127.0f; }
};
constexpr DecodeTable kDecode;

float DecodeComponent( int8_t b )
{
    return kDecode.a[uint8_t(b)];
}

Vector3 Decode( const int8_t a[3] )
{
    return Vector3(DecodeComponent(a[0]), DecodeComponent(a[1]), DecodeComponent(a[2]));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Copies and size

TerrainGeometryMap &TerrainGeometryMap::operator=( const TerrainGeometryMap &o )
{
    if (&o == this) return *this;
    iSize = o.iSize;
    iUnitSize = o.iUnitSize;
    iFlags = o.iFlags;
    iReserved = o.iReserved;
    aElements = o.aElements;
    aRelaxedUVs = o.aRelaxedUVs;
    // Out of memory the arrays come out short: an empty map then, never a size over missing elements.
    if (aElements.GetCount() != uint32_t(iSize) * iSize)
    {
        aElements.RemoveAll();
        iSize = 0;
    }
    if (aRelaxedUVs.GetCount() != aElements.GetCount()) aRelaxedUVs.RemoveAll();
    return *this;
}

bool TerrainGeometryMap::Copy( const TerrainGeometryMap &o )
{
    if (&o == this) return true;
    if (!SetSize(o.iSize)) return false;
    for (uint32_t i = 0; i < aElements.GetCount(); ++i) aElements[i] = o.aElements[i];
    iUnitSize = o.iUnitSize;
    iFlags = o.iFlags;
    iReserved = o.iReserved;
    return true;
}

bool TerrainGeometryMap::SetSize( uint8_t n )
{
    if (n == iSize) return true;
    // The relaxed UVs belong to the old grid.
    aElements.RemoveAll();
    aRelaxedUVs.RemoveAll();
    iSize = 0;
    const uint32_t iCount = uint32_t(n) * n;
    if (!aElements.Reserve(iCount) || aElements.AddEmpty(iCount, true) == Array<Element, kMemTerrain>::kInvalidIndex)
    {
        aElements.RemoveAll();
        return false;
    }
    iSize = n;
    return true;
}

void TerrainGeometryMap::SetComputeNormalsAtLoadingTime( bool b )
{
    iFlags = b ? uint8_t(iFlags | kFlagNormalsAtLoadingTime) : uint8_t(iFlags & ~kFlagNormalsAtLoadingTime);
}

// ---------------------------------------------------------------------------------------------
// Vertices

TerrainGeometryMap::Element *TerrainGeometryMap::GetElement( uint8_t c, uint8_t r )
{
    return c < iSize && r < iSize ? &aElements[uint32_t(r) * iSize + c] : nullptr;
}

const TerrainGeometryMap::Element *TerrainGeometryMap::GetElement( uint8_t c, uint8_t r ) const
{
    return c < iSize && r < iSize ? &aElements[uint32_t(r) * iSize + c] : nullptr;
}

float TerrainGeometryMap::GetHeight( uint8_t c, uint8_t r ) const
{
    const Element *e = GetElement(c, r);
    return e ? e->fHeight : 0.0f;
}

void TerrainGeometryMap::SetHeight( uint8_t c, uint8_t r, float h )
{
    if (Element *e = GetElement(c, r)) e->fHeight = h;
}

bool TerrainGeometryMap::SetHeights( uint8_t n, const float *pHeights )
{
    if (n != 0 && pHeights == nullptr) return false;
    if (!SetSize(n)) return false;
    for (uint32_t i = 0; i < aElements.GetCount(); ++i) aElements[i] = Element{ pHeights[i], { 0, 0, 0 } };
    return true;
}

Vector3 TerrainGeometryMap::GetNormal( uint8_t c, uint8_t r ) const
{
    const Element *e = GetElement(c, r);
    return e ? Decode(e->aNormal) : Vector3(0.0f);
}

void TerrainGeometryMap::SetNormal( uint8_t c, uint8_t r, const Vector3 &v )
{
    if (Element *e = GetElement(c, r)) PackNormal(v, e->aNormal);
}

Vector2 TerrainGeometryMap::GetRelaxedUV( uint8_t c, uint8_t r ) const
{
    if (aRelaxedUVs.IsEmpty() || c >= iSize || r >= iSize) return Vector2(0.0f, 0.0f);
    return aRelaxedUVs[uint32_t(r) * iSize + c];
}

void TerrainGeometryMap::SetRelaxedUV( uint8_t c, uint8_t r, const Vector2 &v )
{
    if (aRelaxedUVs.IsEmpty() || c >= iSize || r >= iSize) return;
    aRelaxedUVs[uint32_t(r) * iSize + c] = v;
}

void TerrainGeometryMap::Clear( float fHeight, const Vector3 &vNormal )
{
    Element o;
    o.fHeight = fHeight;
    PackNormal(vNormal, o.aNormal);
    for (Element &e : aElements) e = o;
}

void TerrainGeometryMap::PackNormal( const Vector3 &v, int8_t aOut[3] )
{
    aOut[0] = PackScaled(v.x * 127.0f);
    aOut[1] = PackScaled(v.y * 127.0f);
    aOut[2] = PackScaled(v.z * 127.0f);
}

void TerrainGeometryMap::PackNormalizedSum( const Vector3 &vSum, int8_t aOut[3] )
{
    // Normalised in double: a sum straight up packs as 127 exactly, where float rounding of the
    // reciprocal length would often give 0.99999994 and so 126.
    const double x = vSum.x, y = vSum.y, z = vSum.z;
    const double s = x * x + y * y + z * z;
    const double k = s > 1e-10 ? 1.0 / std::sqrt(s) : 0.0;
    aOut[0] = PackScaled(x * k * 127.0);
    aOut[1] = PackScaled(y * k * 127.0);
    aOut[2] = PackScaled(z * k * 127.0);
}

// ---------------------------------------------------------------------------------------------
// Bilinear samples

Vector3 TerrainGeometryMap::GetInterpolatedNormal( float u, float v ) const
{
    if (iSize == 0) return Vector3(0.0f, 1.0f, 0.0f);
    const uint32_t n = iSize - 1u;
    const TerrainMapSample c(u, n, n), r(v, n, n);
    const Element *p = aElements.GetData();
    return TerrainMapSample::Blend(c, r, Decode(p[r.i0 * iSize + c.i0].aNormal), Decode(p[r.i0 * iSize + c.i1].aNormal),
                                   Decode(p[r.i1 * iSize + c.i0].aNormal), Decode(p[r.i1 * iSize + c.i1].aNormal)).Normalized();
}

Vector2 TerrainGeometryMap::GetInterpolatedRelaxedUV( float u, float v ) const
{
    if (iSize == 0 || aRelaxedUVs.IsEmpty()) return Vector2(0.0f, 0.0f);
    const uint32_t n = iSize - 1u;
    const TerrainMapSample c(u, n, n), r(v, n, n);
    const Vector2 *p = aRelaxedUVs.GetData();
    return TerrainMapSample::Blend(c, r, p[r.i0 * iSize + c.i0], p[r.i0 * iSize + c.i1], p[r.i1 * iSize + c.i0], p[r.i1 * iSize + c.i1]);
}

// ---------------------------------------------------------------------------------------------
// Normals

void TerrainGeometryMap::ComputeNormals( bool bInteriorOnly )
{
    // The eight neighbours in turn around the vertex, as (dc, dr): world X follows r and world Z
    // follows c, and this order (+X, +X-Z, -Z, -X-Z, -X, -X+Z, +Z, +X+Z) makes the cross product
    // of each edge with the next point up.
    static const int kRing[8][2] = { { 0, 1 }, { -1, 1 }, { -1, 0 }, { -1, -1 }, { 0, -1 }, { 1, -1 }, { 1, 0 }, { 1, 1 } };
    const int n = iSize;
    const int iFirst = bInteriorOnly ? 1 : 0;
    const int iLast = bInteriorOnly ? n - 2 : n - 1;
    const float fUnit = float(iUnitSize);
    for (int r = iFirst; r <= iLast; ++r)
        for (int c = iFirst; c <= iLast; ++c)
        {
            const float h = aElements[uint32_t(r * n + c)].fHeight;
            Vector3 aEdges[8];
            bool aInside[8];
            for (int k = 0; k < 8; ++k)
            {
                const int dc = kRing[k][0], dr = kRing[k][1];
                const int nc = c + dc, nr = r + dr;
                aInside[k] = nc >= 0 && nc < n && nr >= 0 && nr < n;
                // Indexes clamped into the map keep the read inside; such edges only serve
                // triangles that are left out below.
                const int cc = nc < 0 ? 0 : (nc >= n ? n - 1 : nc);
                const int rr = nr < 0 ? 0 : (nr >= n ? n - 1 : nr);
                aEdges[k] = Vector3(float(dr) * fUnit, aElements[uint32_t(rr * n + cc)].fHeight - h, float(dc) * fUnit).Normalized();
            }
            Vector3 vSum(0.0f);
            for (int k = 0; k < 8; ++k)
            {
                const int j = (k + 1) & 7;
                if (aInside[k] && aInside[j]) vSum += aEdges[k].CrossProduct(aEdges[j]);
            }
            PackNormalizedSum(vSum, aElements[uint32_t(r * n + c)].aNormal);
        }
}

// ---------------------------------------------------------------------------------------------
// Relaxed texture coordinates

bool TerrainGeometryMap::ComputeRelaxedUVs( uint16_t iIterations )
{
    const uint32_t n = iSize, iCount = n * n;
    if (n == 0)
    {
        aRelaxedUVs.RemoveAll();
        return true;
    }
    // Work arrays, one block: heights, u, v, steepness, then the next u, v and steepness.
    Array<float, kMemTerrain> aWork;
    if (!aWork.Reserve(7 * iCount) || aWork.AddEmpty(7 * iCount, true) == Array<float, kMemTerrain>::kInvalidIndex) return false;
    float *g = aWork.GetData(), *u = g + iCount, *v = u + iCount, *w = v + iCount;
    float *u2 = w + iCount, *v2 = u2 + iCount, *w2 = v2 + iCount;

    // 1. Heights in units of the vertex spacing (a unit size of 0 counts as 1), lowest at 0.
    const float fUnit = iUnitSize ? float(iUnitSize) : 1.0f;
    float fMin = kLargestFloat;
    for (uint32_t i = 0; i < iCount; ++i)
    {
        g[i] = aElements[i].fHeight / fUnit;
        if (g[i] < fMin) fMin = g[i];
    }
    for (uint32_t i = 0; i < iCount; ++i) g[i] -= fMin;

    // 2. Arc length along each row (u) and each column (v), as a fraction of the line's length;
    //    each step between neighbours is sqrt(dh^2 + 1).
    for (uint32_t r = 0; r < n; ++r)
    {
        float fArc = 0.0f;
        u[r * n] = 0.0f;
        for (uint32_t c = 1; c < n; ++c)
        {
            const float d = g[r * n + c] - g[r * n + c - 1];
            fArc += std::sqrt(d * d + 1.0f);
            u[r * n + c] = fArc;
        }
        for (uint32_t c = 0; c < n; ++c) u[r * n + c] = fArc > 0.0f ? u[r * n + c] / fArc : 0.0f;
    }
    for (uint32_t c = 0; c < n; ++c)
    {
        float fArc = 0.0f;
        v[c] = 0.0f;
        for (uint32_t r = 1; r < n; ++r)
        {
            const float d = g[r * n + c] - g[(r - 1) * n + c];
            fArc += std::sqrt(d * d + 1.0f);
            v[r * n + c] = fArc;
        }
        for (uint32_t r = 0; r < n; ++r) v[r * n + c] = fArc > 0.0f ? v[r * n + c] / fArc : 0.0f;
    }

    // 3. Steepness: 1 - normal.y.
    for (uint32_t i = 0; i < iCount; ++i) w[i] = 1.0f - DecodeComponent(aElements[i].aNormal[1]);

    // 4. Relaxation over the interior vertices, every vertex from the previous pass's values.
    //    Each coordinate goes to (a + 2 x current) / 3, where a averages its two neighbours on its
    //    own axis with the weights 1 + k (the neighbour before) and 1 - k (the one after),
    //    k = d x |d| kept within -1..1, d = steepness after - steepness before: the flatter
    //    neighbour pulls harder, so steep stretches keep more of the texture. The weights always
    //    add up to 2. The steepness goes to (mean of its four neighbours + 2 x current) / 3.
    for (uint32_t iPass = 0; iPass < iIterations && n > 2; ++iPass)
    {
        for (uint32_t i = 0; i < iCount; ++i) { u2[i] = u[i]; v2[i] = v[i]; w2[i] = w[i]; }
        for (uint32_t r = 1; r + 1 < n; ++r)
            for (uint32_t c = 1; c + 1 < n; ++c)
            {
                const uint32_t i = r * n + c;
                const auto fPull = []( float fBefore, float fAfter, float fWBefore, float fWAfter, float fSelf )
                {
                    const float d = fWAfter - fWBefore;
                    float k = d * std::fabs(d);
                    k = k > 1.0f ? 1.0f : (k < -1.0f ? -1.0f : k);
                    const float a = ((1.0f + k) * fBefore + (1.0f - k) * fAfter) * 0.5f;
                    return (a + 2.0f * fSelf) / 3.0f;
                };
                u2[i] = fPull(u[i - 1], u[i + 1], w[i - 1], w[i + 1], u[i]);
                v2[i] = fPull(v[i - n], v[i + n], w[i - n], w[i + n], v[i]);
                w2[i] = ((w[i - 1] + w[i + 1] + w[i - n] + w[i + n]) * 0.25f + 2.0f * w[i]) / 3.0f;
            }
        std::swap(u, u2);
        std::swap(v, v2);
        std::swap(w, w2);
    }

    // 5. Clamped to 0..1 (NaN heights give 0).
    if (aRelaxedUVs.GetCount() != iCount)
    {
        aRelaxedUVs.RemoveAll();
        if (!aRelaxedUVs.Reserve(iCount) || aRelaxedUVs.AddEmpty(iCount, true) == Array<Vector2, kMemTerrain>::kInvalidIndex)
        {
            aRelaxedUVs.RemoveAll();
            return false;
        }
    }
    const auto fClamp = []( float f ) { return f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f; };
    for (uint32_t i = 0; i < iCount; ++i) aRelaxedUVs[i] = Vector2(fClamp(u[i]), fClamp(v[i]));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Height range

float TerrainGeometryMap::ComputeMinHeight( ) const
{
    float f = kLargestFloat;
    for (const Element &e : aElements)
        if (e.fHeight < f) f = e.fHeight;
    return f;
}

float TerrainGeometryMap::ComputeMaxHeight( ) const
{
    float f = -kLargestFloat;
    for (const Element &e : aElements)
        if (e.fHeight > f) f = e.fHeight;
    return f;
}

}} // namespace Corvane::EngineCore

namespace Corvane { namespace EngineCore {

namespace {

bool IsBorder( uint32_t i, uint32_t n )
{
    const uint32_t x = i % n, z = i / n;
    return x == 0 || z == 0 || x == n - 1 || z == n - 1;
}

// Heights in memory are rounded to two decimals before saving (a fraction of exactly one half
// goes down), so that the steps written are exact
float RoundToHundredths( float h )
{
    if (!(std::fabs(h) < 1e30f)) return h;                          // huge or NaN: kept as it is (stored as a float)
    const double d = double(h) * 100.0;
    double r = std::floor(d);
    if (d - r > 0.5) r += 1.0;
    return float(r / 100.0);
}

} // namespace

bool TerrainGeometryMap::Load( File &f )
{
    uint8_t iVersion = 0, n = 0, iUnit = 0, iFlagsRead = 0, iReservedRead = 0;
    float fBase = 0.0f;
    uint16_t iCount = 0;
    f >> iVersion >> n >> iUnit >> iFlagsRead >> iReservedRead;
    if (iFlagsRead & (kFlagHeightsAsBytes | kFlagHeightsAsWords)) f >> fBase;
    f >> iCount;
    SetSize(0);
    if (f.HasReadError() || iVersion > 1 || iCount != uint32_t(n) * n) return false;

    // Every byte the elements need must be there before anything is sized
    const uint32_t iHeightBytes = (iFlagsRead & kFlagHeightsAsBytes) ? 1 : (iFlagsRead & kFlagHeightsAsWords) ? 2 : 4;
    const uint32_t iNormalBytes = iVersion == 1 ? 2 : 3;
    const bool bBorderOnly = (iFlagsRead & kFlagNormalsAtLoadingTime) != 0;
    const uint32_t iBorder = n == 0 ? 0 : n == 1 ? 1 : 4 * (uint32_t(n) - 1);
    const uint64_t iNeeded = uint64_t(iCount) * iHeightBytes + uint64_t(bBorderOnly ? iBorder : iCount) * iNormalBytes;
    if (iNeeded > f.GetReadBytesLeft()) return false;
    if (!SetSize(n)) return false;
    iUnitSize = iUnit;
    iFlags = iFlagsRead;
    iReserved = iReservedRead;
    aRelaxedUVs.RemoveAll();

    for (uint32_t i = 0; i < iCount; ++i)
    {
        Element &e = aElements[i];
        if (iHeightBytes == 1)      { uint8_t s = 0;  f >> s; e.fHeight = fBase + float(s) * 0.01f; }
        else if (iHeightBytes == 2) { uint16_t s = 0; f >> s; e.fHeight = fBase + float(s) * 0.01f; }
        else                        f >> e.fHeight;
        if (bBorderOnly && !IsBorder(i, n)) continue;
        if (iVersion == 1)
        {
            int8_t nx = 0, nz = 0;
            f >> nx >> nz;
            // A pair beyond the unit circle has no real y: 0 rather than NaN
            const int r = 16129 - int(nx) * nx - int(nz) * nz;
            e.aNormal[0] = nx;
            e.aNormal[1] = r > 0 ? int8_t(std::sqrt(float(r))) : int8_t(0);
            e.aNormal[2] = nz;
        }
        else f >> e.aNormal[0] >> e.aNormal[1] >> e.aNormal[2];
    }
    if (f.HasReadError()) { SetSize(0); return false; }
    if (bBorderOnly) ComputeNormals(true);
    return true;
}

void TerrainGeometryMap::Save( File &f )
{
    float fMin = 3.4028235e38f, fMax = -3.4028235e38f;
    for (Element &e : aElements)
    {
        e.fHeight = RoundToHundredths(e.fHeight);
        fMin = std::min(fMin, e.fHeight);
        fMax = std::max(fMax, e.fHeight);
    }
    // Steps are the nearest whole number of hundredths, in double: truncating would store 0.53
    // above the minimum as 52 steps and lose 0.01 on every save
    auto Steps = [fMin]( float h ) { const double d = (double(h) - double(fMin)) * 100.0; return d >= 0.0 && d < 65536.0 ? std::lround(d) : 0L; };
    iFlags = uint8_t(iFlags & ~(kFlagHeightsAsBytes | kFlagHeightsAsWords));
    // The range is taken in float, as the encoding has always been chosen (2.55 above the minimum
    // takes words); a NaN or infinite height leaves no usable range: floats are written
    bool bFinite = true;
    for (const Element &e : aElements) bFinite = bFinite && std::fabs(e.fHeight) <= 3.4028235e38f;
    const float fRange = aElements.IsEmpty() ? 0.0f : bFinite ? (fMax - fMin) * 100.0f : -1.0f;
    if (fRange >= 0.0f && fRange < 255.0f) iFlags |= kFlagHeightsAsBytes;
    else if (fRange >= 0.0f && fRange < 65535.0f) iFlags |= kFlagHeightsAsWords;
    if (aElements.IsEmpty()) fMin = 0.0f;

    const uint8_t iVersion = 1;
    f << iVersion << iSize << iUnitSize << iFlags << iReserved;
    if (iFlags & (kFlagHeightsAsBytes | kFlagHeightsAsWords)) f << fMin;
    f << uint16_t(aElements.GetCount());
    const bool bBorderOnly = (iFlags & kFlagNormalsAtLoadingTime) != 0;
    for (uint32_t i = 0; i < aElements.GetCount(); ++i)
    {
        const Element &e = aElements[i];
        if (iFlags & kFlagHeightsAsBytes)       f << uint8_t(Steps(e.fHeight));
        else if (iFlags & kFlagHeightsAsWords)  f << uint16_t(Steps(e.fHeight));
        else                                    f << e.fHeight;
        if (bBorderOnly && !IsBorder(i, iSize)) continue;
        f << e.aNormal[0] << e.aNormal[2];
    }
}

}} // namespace Corvane::EngineCore
