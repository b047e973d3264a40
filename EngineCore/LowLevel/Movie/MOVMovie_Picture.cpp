// Decoded 4:2:0 pictures into the frame buffer in the texture's byte order, the colour key, and
// the opaque alpha of 4-byte formats. Full-range ITU-R BT.601 in 16.16 fixed point: each product is
// shifted right by itself (an arithmetic shift, so negative values round down), then clamped.

#include "EngineCore/LowLevel/Movie/MOVMovie.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {

// Where a format keeps its bytes: texel size, red, green, blue and alpha positions (alpha 0xFF:
// none). Formats 2, 5, 6, 9 and 10 store blue first; 7 to 10 keep alpha in the first byte.
struct Layout { uint8_t iTexel, iR, iG, iB, iA; };

bool GetLayout( uint32_t eFormat, Layout &o )
{
    switch (eFormat)
    {
    case 1:         o = { 3, 0, 1, 2, 0xFF }; return true;
    case 2:         o = { 3, 2, 1, 0, 0xFF }; return true;
    case 3: case 4: o = { 4, 0, 1, 2, 3 };    return true;
    case 5: case 6: o = { 4, 2, 1, 0, 3 };    return true;
    case 7: case 8: o = { 4, 1, 2, 3, 0 };    return true;
    case 9: case 10: o = { 4, 3, 2, 1, 0 };   return true;
    default:        return false;
    }
}

inline uint8_t Clamp( int v ) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

template<int T, int R, int G, int B>
void ConvertRows( const MOVMovie::PicturePlane aPlanes[3], uint32_t iWidth, uint32_t iHeight, uint8_t *pOut, size_t iRowBytes )
{
    const uint32_t iPairs = iWidth / 2;
    for (uint32_t i = 0; i < iHeight; ++i)
    {
        // Rows are flipped; a chroma row serves two picture rows.
        const uint32_t iRow = iHeight - 1 - i;
        const uint8_t *pY = aPlanes[0].pData + ptrdiff_t(iRow) * aPlanes[0].iStride;
        const uint8_t *pU = aPlanes[1].pData + ptrdiff_t(iRow / 2) * aPlanes[1].iStride;
        const uint8_t *pV = aPlanes[2].pData + ptrdiff_t(iRow / 2) * aPlanes[2].iStride;
        uint8_t *d = pOut + size_t(i) * iRowBytes;
        for (uint32_t j = 0; j < iPairs; ++j)
        {
            const int u = int(pU[j]) - 128;
            const int v = int(pV[j]) - 128;
            const int r = (v * 91881) >> 16;
            const int b = (u * 116129) >> 16;
            const int g = ((u * 22553) >> 16) + ((v * 46801) >> 16);
            const int y0 = pY[2 * j], y1 = pY[2 * j + 1];
            d[R] = Clamp(y0 + r);
            d[G] = Clamp(y0 - g);
            d[B] = Clamp(y0 + b);
            d[T + R] = Clamp(y1 + r);
            d[T + G] = Clamp(y1 - g);
            d[T + B] = Clamp(y1 + b);
            d += 2 * T;
        }
    }
}

} // namespace

bool MOVMovie::ConvertPicture( const PicturePlane aPlanes[3], uint32_t iWidth, uint32_t iHeight, uint32_t eFormat, uint8_t *pOut, size_t iRowBytes )
{
    Layout o;
    if (pOut == nullptr || !GetLayout(eFormat, o) || size_t(iWidth) * o.iTexel > iRowBytes) return false;
    for (int i = 0; i < 3; ++i) if (aPlanes[i].pData == nullptr) return false;
    switch (eFormat)
    {
    case 1:         ConvertRows<3, 0, 1, 2>(aPlanes, iWidth, iHeight, pOut, iRowBytes); break;
    case 2:         ConvertRows<3, 2, 1, 0>(aPlanes, iWidth, iHeight, pOut, iRowBytes); break;
    case 3: case 4: ConvertRows<4, 0, 1, 2>(aPlanes, iWidth, iHeight, pOut, iRowBytes); break;
    case 5: case 6: ConvertRows<4, 2, 1, 0>(aPlanes, iWidth, iHeight, pOut, iRowBytes); break;
    case 7: case 8: ConvertRows<4, 1, 2, 3>(aPlanes, iWidth, iHeight, pOut, iRowBytes); break;
    default:        ConvertRows<4, 3, 2, 1>(aPlanes, iWidth, iHeight, pOut, iRowBytes); break;
    }
    return true;
}

void MOVMovie::ApplyColorKey( uint8_t *pPixels, size_t iRowBytes, uint32_t iWidth, uint32_t iHeight, uint32_t eFormat, const GFXColor &oKey )
{
    Layout o;
    if (pPixels == nullptr || !GetLayout(eFormat, o) || o.iTexel != 4 || size_t(iWidth) * 4 > iRowBytes) return;
    // Each channel's window around the key, as wide as the tolerance (the key's alpha) allows.
    const uint32_t c = oKey.GetR8G8B8A8();
    const int iTolerance = int(c & 0xFF);
    const int aKey[3] = { int(c >> 24), int((c >> 16) & 0xFF), int((c >> 8) & 0xFF) };
    int aLow[3], aHigh[3];
    for (int k = 0; k < 3; ++k)
    {
        aLow[k] = aKey[k] - std::min(aKey[k], iTolerance);
        aHigh[k] = aKey[k] + std::min(255 - aKey[k], iTolerance);
    }
    for (uint32_t i = 0; i < iHeight; ++i)
    {
        uint8_t *d = pPixels + size_t(i) * iRowBytes;
        for (uint32_t j = 0; j < iWidth; ++j, d += 4)
        {
            const bool bKeyed = d[o.iR] >= aLow[0] && d[o.iR] <= aHigh[0]
                             && d[o.iG] >= aLow[1] && d[o.iG] <= aHigh[1]
                             && d[o.iB] >= aLow[2] && d[o.iB] <= aHigh[2];
            d[o.iA] = bKeyed ? 0 : 255;
        }
    }
}

void MOVMovie::MakeOpaque( uint8_t *pPixels, size_t iBytes, uint32_t eFormat )
{
    Layout o;
    if (pPixels == nullptr || !GetLayout(eFormat, o) || o.iTexel != 4) return;
    for (size_t i = o.iA; i < iBytes; i += 4) pPixels[i] = 255;
}

}} // namespace Corvane::EngineCore
