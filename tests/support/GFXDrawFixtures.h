#pragma once
// Stand-in vertex buffers, index buffers and textures for tests of the device's draw set-up: each
// carries exactly the layout, handle and memory the test gives it, and lives on the stack (it
// starts with one reference, so the device's counting never frees it; give the device null
// before it goes).
//
//   DrawFixtures::VertexBuffer vb(32, { 0, 12, 24, 32, -1, 40 });   // size, offsets by component
//   vb.hDevice = 7;                                                 // a device copy
//   DrawFixtures::Texture t(5, /*mips*/ 1, /*alpha*/ true);

#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace DrawFixtures {

using namespace Corvane::EngineCore;

struct VertexBuffer : GFXVertexBuffer
{
    // Offsets in component order: position, normal, uv0, uv1, uv2, colour, weights, indices, tangent
    VertexBuffer( uint8_t iSize, std::initializer_list<int8_t> aComponentOffsets, uint32_t iCount = 4 )
        : aBytes(size_t(iSize) * iCount, 0)
    {
        iVertexSize = iSize;
        iVertexCount = iUsableVertexCount = iCount;
        int i = 0;
        for (int8_t o : aComponentOffsets) aOffsets[i++] = o;
        pData = aBytes.data();
    }
    ~VertexBuffer( ) override { pData = nullptr; hDevice = 0; }
    using GFXVertexBuffer::hDevice;
    using GFXVertexBuffer::iLightmapTexCoordIndex;
    using GFXVertexBuffer::iUsableVertexCount;
    using GFXVertexBuffer::iSkinningMaxWeights;
    using GFXVertexBuffer::iFlags;
    uint8_t *Bytes( ) { return aBytes.data(); }
    void SetVertexFormat( uint8_t e ) { eVertexFormat = e; }
    std::vector<uint8_t> aBytes;
};

struct IndexBuffer : GFXIndexBuffer
{
    IndexBuffer( uint8_t iSize, std::initializer_list<uint32_t> aIndices ) : aBytes(aIndices.size() * iSize, 0)
    {
        iIndexSize = iSize;
        iIndexCount = iUsableIndexCount = iShadowUsableIndexCount = uint32_t(aIndices.size());
        uint32_t i = 0, lo = 0xFFFFFFFFu, hi = 0;
        for (uint32_t v : aIndices)
        {
            if (iSize == 2) { const uint16_t s = uint16_t(v); std::memcpy(&aBytes[i * 2], &s, 2); }
            else if (iSize == 4) std::memcpy(&aBytes[i * 4], &v, 4);
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
            ++i;
        }
        iIndexMin = aIndices.size() ? lo : 0;
        iIndexMax = hi;
        pData = aBytes.data();
    }
    ~IndexBuffer( ) override { pData = nullptr; hDevice = 0; }
    using GFXIndexBuffer::hDevice;
    using GFXIndexBuffer::iIndexSize;
    using GFXIndexBuffer::iIndexMin;
    using GFXIndexBuffer::iIndexMax;
    using GFXIndexBuffer::iShadowUsableIndexCount;
    std::vector<uint8_t> aBytes;
};

struct Texture : GFXTexture
{
    // Format 3 has alpha, format 1 has none
    Texture( GFXHandle h, uint8_t iMips = 1, bool bAlpha = false, uint32_t iBorder = 0, bool bNonPowerOfTwo = false )
    {
        iHardwareHandle = h;
        iMipCount = iMips;
        eFormat = bAlpha ? Format(3) : Format(1);
        iBorderColor = iBorder;
        iStateFlags = bNonPowerOfTwo ? kStateNonPowerOfTwo : 0;
    }
    ~Texture( ) override { iHardwareHandle = 0; }
};

} // namespace DrawFixtures
