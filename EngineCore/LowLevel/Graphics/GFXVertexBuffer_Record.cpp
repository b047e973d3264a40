// The stored record of a vertex buffer inside mesh files: a raw body, or a quantised one that keeps
// positions and texture coordinates as 16-bit steps of a per-buffer range and normals as 16-bit
// fixed values. Records come from downloaded packs: every size is checked before allocation.
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <algorithm>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int       kLogRendering   = 2;
constexpr int       kLogLoadSave    = 3;
constexpr uint32_t  kMarker         = 0xFFFFFFFFu;
constexpr uint8_t   kRecordVersion  = 2;
constexpr float     kStepScale      = 1.5259022e-5f;    // nearest float to 1 / 65535
constexpr float     kNormalScale    = 3.051851e-5f;     // nearest float to 1 / 32767

// The quantised components: position (3 axes), then texture sets 0 and 1 (2 axes each)
struct QuantisedLayout
{
    int8_t      aOffset[3]  = { -1, -1, -1 };           // position, texture set 0, texture set 1
    int8_t      iNormal     = -1;
    uint32_t    iHeaderSize = 0;                        // minimum and range of each component present
    uint32_t    iVertexSize = 0;                        // bytes per quantised vertex
};

constexpr uint32_t kAxes[3] = { 3, 2, 2 };

QuantisedLayout GetQuantisedLayout( const GFXVertexBuffer &b )
{
    QuantisedLayout q;
    q.aOffset[0] = b.GetPositionOffset();
    q.aOffset[1] = b.GetTexCoordOffset(0);
    q.aOffset[2] = b.GetTexCoordOffset(1);
    q.iNormal    = b.GetNormalOffset();
    for (int c = 0; c < 3; ++c)
        if (q.aOffset[c] >= 0) { q.iHeaderSize += 8 * kAxes[c]; q.iVertexSize += 2 * kAxes[c]; }
    if (q.iNormal >= 0) q.iVertexSize += 6;
    return q;
}

float       ReadF32 ( const uint8_t *p )    { float f; uint32_t u = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; std::memcpy(&f, &u, 4); return f; }
uint16_t    ReadU16 ( const uint8_t *p )    { return uint16_t(p[0] | p[1] << 8); }
void        WriteF32( uint8_t *&p, float f ) { uint32_t u; std::memcpy(&u, &f, 4); p[0] = uint8_t(u); p[1] = uint8_t(u >> 8); p[2] = uint8_t(u >> 16); p[3] = uint8_t(u >> 24); p += 4; }
void        WriteU16( uint8_t *&p, uint32_t v ) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p += 2; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Load

bool GFXVertexBuffer::Load( File &oFile )
{
    FreeVertexData();
    iVertexCount = iUsableVertexCount = 0;
    iVertexSize = 0;
    eVertexFormat = kVertexFormatNone;
    iFlags = 0;
    iSkinningMaxWeights = 4;
    CalculateOffsets();

    uint32_t iFirst = 0, iCount = 0;
    uint8_t iVersion = 0, iSize = 0, iFormat = 0;
    oFile >> iFirst;
    if (iFirst == kMarker) oFile >> iVersion >> iCount >> iSize >> iFormat;
    else
    {
        iCount = iFirst;
        oFile >> iSize >> iFormat;
        if (iSize == 4) iFormat = kVertexFormatC;           // the legacy colour-only record
    }
    if (oFile.HasReadError())
    {
        Log::Warning(kLogLoadSave, "Truncated vertex buffer record");
        return false;
    }
    // A larger size than the table's is kept: a buffer converted from 9 to 1 keeps 40-byte vertices.
    // Sizes stay whole words, as every format's are, so float components stay aligned.
    if (iFormat == kVertexFormatNone || iFormat >= kVertexFormatCount || iSize < GetFormatVertexSize(iFormat) || (iSize & 3) != 0)
    {
        Log::WarningF(kLogLoadSave, "Invalid vertex buffer record (format %u, vertex size %u)", unsigned(iFormat), unsigned(iSize));
        return false;
    }
    if (iCount == 0)
    {
        iVertexSize = iSize;
        eVertexFormat = iFormat;
        CalculateOffsets();
        return true;
    }

    bool bQuantised = false;
    if (iVersion > 1)
    {
        uint8_t iMode = 0;
        oFile >> iMode;
        bQuantised = (iMode & 1) != 0;
    }
    const uint64_t iBytes = uint64_t(iCount) * iSize;
    uint64_t iBody = iBytes;
    QuantisedLayout q;
    if (bQuantised)
    {
        eVertexFormat = iFormat;
        CalculateOffsets();
        q = GetQuantisedLayout(*this);
        iBody = q.iHeaderSize + uint64_t(iCount) * q.iVertexSize;
    }
    // A quantised body of a format without quantised components would hold nothing per vertex.
    if (oFile.HasReadError() || iBody > oFile.GetReadBytesLeft() || iBytes > 0xFFFFFF00u || (bQuantised && q.iVertexSize == 0))
    {
        eVertexFormat = kVertexFormatNone;
        CalculateOffsets();
        Log::WarningF(kLogLoadSave, "Vertex buffer record of %u vertices of %u bytes runs past its data", iCount, unsigned(iSize));
        return false;
    }

    iVertexCount = iUsableVertexCount = iCount;
    iVertexSize = iSize;
    eVertexFormat = iFormat;
    CalculateOffsets();
    // A raw body, or a quantised one of a whole format-1 or format-9 vertex, writes every byte.
    const bool bFills = !bQuantised || ((iFormat == kVertexFormatPNT || iFormat == kVertexFormatPNTT) && iSize == GetFormatVertexSize(iFormat));
    if (!AllocVertexData(!bFills)) { iVertexCount = iUsableVertexCount = 0; return false; }
    if (!Lock(kLockModeReadWrite, 0, 0, kLockOptionNone))
    {
        Log::Warning(kLogLoadSave, "Could not lock vertex buffer data while attempting to load it");
        return false;
    }
    if (!bQuantised) oFile.ReadBuffer(pLockedData, 1, uint32_t(iBytes));
    else if (!LoadCompressedData(oFile, iVersion))
    {
        Unlock();
        FreeVertexData();
        iVertexCount = iUsableVertexCount = 0;
        Log::Warning(kLogLoadSave, "Could not read quantised vertex buffer data");
        return false;
    }
    Unlock();
    CalculateSkinningMaxWeights();

    GFXDevice *pDevice = Kernel::GetInstance()->pGFXDevice;
    if (pDevice != nullptr && pDevice->GetCaps()->bReversedVertexLayouts)
    {
        if      (eVertexFormat == kVertexFormatPNT) ChangeVertexFormat(kVertexFormatTNP);
        else if (eVertexFormat == kVertexFormatPCT) ChangeVertexFormat(kVertexFormatTCP);
        else if (eVertexFormat != kVertexFormatC)
            Log::WarningF(kLogLoadSave, "Could not find suitable reversed vertex format (format %u)", unsigned(eVertexFormat));
    }
    return true;
}

// The body-mode byte has been read by Load (its checks need it before allocating); here the
// quantised body, whose size Load has checked against the bytes left, into the locked storage.
bool GFXVertexBuffer::LoadCompressedData( File &oFile, uint8_t )
{
    const QuantisedLayout q = GetQuantisedLayout(*this);
    const uint64_t iBody = q.iHeaderSize + uint64_t(iVertexCount) * q.iVertexSize;
    if (iBody > oFile.GetReadBytesLeft()) return false;
    // Decoded in place, unless more of a streamed file may arrive and move its bytes.
    uint8_t *pBody = nullptr;
    const uint8_t *pSource = nullptr;
    if (oFile.IsStreaming())
    {
        if (!Memory::AllocSizedBlock(uint32_t(iBody), pBody)) return false;
        oFile.ReadBuffer(pBody, 1, uint32_t(iBody));
        if (oFile.HasReadError()) { Memory::FreeSizedBlock(pBody); return false; }
        pSource = pBody;
    }
    else
    {
        pSource = oFile.GetStream().GetData(oFile.GetOffset());
        oFile.Forward(uint32_t(iBody));
    }

    float aMin[3][3] = { }, aRange[3][3] = { };
    const uint8_t *p = pSource;
    for (int c = 0; c < 3; ++c)
    {
        if (q.aOffset[c] < 0) continue;
        for (uint32_t a = 0; a < kAxes[c]; ++a, p += 4) aMin[c][a] = ReadF32(p);
        for (uint32_t a = 0; a < kAxes[c]; ++a, p += 4) aRange[c][a] = ReadF32(p);
    }
    for (uint32_t i = 0; i < iVertexCount; ++i)
    {
        uint8_t *v = pLockedData + size_t(i) * iVertexSize;
        float f[3];
        if (q.aOffset[0] >= 0)
        {
            for (int a = 0; a < 3; ++a, p += 2) f[a] = float(ReadU16(p)) * kStepScale * aRange[0][a] + aMin[0][a];
            std::memcpy(v + q.aOffset[0], f, 12);
        }
        if (q.iNormal >= 0)
        {
            Vector3 n(float(int16_t(ReadU16(p))) * kNormalScale, float(int16_t(ReadU16(p + 2))) * kNormalScale,
                      float(int16_t(ReadU16(p + 4))) * kNormalScale);
            p += 6;
            n.Normalize();
            f[0] = n.x; f[1] = n.y; f[2] = n.z;
            std::memcpy(v + q.iNormal, f, 12);
        }
        for (int c = 1; c < 3; ++c)
        {
            if (q.aOffset[c] < 0) continue;
            for (int a = 0; a < 2; ++a, p += 2) f[a] = float(ReadU16(p)) * kStepScale * aRange[c][a] + aMin[c][a];
            std::memcpy(v + q.aOffset[c], f, 8);
        }
    }
    Memory::FreeSizedBlock(pBody);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Save

bool GFXVertexBuffer::Save( File &oFile )
{
    if (!Lock(kLockModeRead, 0, 0, kLockOptionNone))
    {
        Log::Warning(kLogRendering, "Could not lock vertex buffer data while attempting to save it");
        return false;
    }
    oFile << kMarker << kRecordVersion << iVertexCount << iVertexSize << eVertexFormat;
    if (!SaveCompressedData(oFile))
    {
        oFile << uint8_t(0);
        oFile.WriteBuffer(pLockedData, 1, GetBufferSize());
    }
    Unlock();
    return true;
}

// Quantises formats 1 and 9 when every component is finite and every axis keeps its relative
// error within 1e-5; else writes nothing and declines. Buffers whose vertices are larger than the
// format's (a 9 converted to 1) or hold fixed-point values keep the raw body, which loses nothing.
bool GFXVertexBuffer::SaveCompressedData( File &oFile )
{
    if ((eVertexFormat != kVertexFormatPNT && eVertexFormat != kVertexFormatPNTT) ||
        iVertexSize != GetFormatVertexSize(eVertexFormat) || UseFixedPointValues() || pLockedData == nullptr)
        return false;
    const QuantisedLayout q = GetQuantisedLayout(*this);

    // Minimum and maximum of every quantised axis; the normals must be finite too.
    float aMin[3][3], aMax[3][3];
    for (int c = 0; c < 3; ++c) for (int a = 0; a < 3; ++a) { aMin[c][a] = INFINITY; aMax[c][a] = -INFINITY; }
    for (uint32_t i = 0; i < iVertexCount; ++i)
    {
        const uint8_t *v = pLockedData + size_t(i) * iVertexSize;
        float f[3];
        for (int c = 0; c < 3; ++c)
        {
            if (q.aOffset[c] < 0) continue;
            std::memcpy(f, v + q.aOffset[c], 4 * kAxes[c]);
            for (uint32_t a = 0; a < kAxes[c]; ++a)
            {
                if (!std::isfinite(f[a])) return false;
                aMin[c][a] = std::min(aMin[c][a], f[a]);
                aMax[c][a] = std::max(aMax[c][a], f[a]);
            }
        }
        std::memcpy(f, v + q.iNormal, 12);
        if (!std::isfinite(f[0]) || !std::isfinite(f[1]) || !std::isfinite(f[2])) return false;
    }
    float aRange[3][3] = { }, aInv[3][3] = { };
    for (int c = 0; c < 3; ++c)
        for (uint32_t a = 0; q.aOffset[c] >= 0 && a < kAxes[c]; ++a)
        {
            aRange[c][a] = aMax[c][a] - aMin[c][a];
            // The reader's top step must decode to a finite value too.
            if (!std::isfinite(aRange[c][a]) || !std::isfinite(65535.0f * kStepScale * aRange[c][a] + aMin[c][a])) return false;
            aInv[c][a] = Math::InvIfNotNull(aRange[c][a]);
        }

    // Steps into a staging block, with the error test on the way.
    const uint64_t iBody = q.iHeaderSize + uint64_t(iVertexCount) * q.iVertexSize;
    uint8_t *pBody = nullptr;
    if (iBody > 0xFFFFFF00u || !Memory::AllocSizedBlock(uint32_t(iBody), pBody)) return false;
    uint8_t *p = pBody;
    for (int c = 0; c < 3; ++c)
    {
        if (q.aOffset[c] < 0) continue;
        for (uint32_t a = 0; a < kAxes[c]; ++a) WriteF32(p, aMin[c][a]);
        for (uint32_t a = 0; a < kAxes[c]; ++a) WriteF32(p, aRange[c][a]);
    }
    float aError[3][3] = { };
    auto Step = [&]( int c, uint32_t a, float x ) -> uint32_t
    {
        const float s = Math::GetNearestInteger((x - aMin[c][a]) * aInv[c][a] * 65535.0f);
        const float r = aMin[c][a] + (aRange[c][a] / 65535.0f) * s;
        aError[c][a] = std::max(aError[c][a], std::fabs(x - r));
        return s <= 0.0f ? 0u : s >= 65535.0f ? 65535u : uint32_t(s);
    };
    for (uint32_t i = 0; i < iVertexCount; ++i)
    {
        const uint8_t *v = pLockedData + size_t(i) * iVertexSize;
        float f[3];
        std::memcpy(f, v + q.aOffset[0], 12);
        for (uint32_t a = 0; a < 3; ++a) WriteU16(p, Step(0, a, f[a]));
        std::memcpy(f, v + q.iNormal, 12);
        for (uint32_t a = 0; a < 3; ++a)
        {
            const float s = std::clamp(Math::GetNearestInteger(f[a] * 32767.0f), -32767.0f, 32767.0f);
            WriteU16(p, uint16_t(int16_t(s)));
        }
        for (int c = 1; c < 3; ++c)
        {
            if (q.aOffset[c] < 0) continue;
            std::memcpy(f, v + q.aOffset[c], 8);
            for (uint32_t a = 0; a < 2; ++a) WriteU16(p, Step(c, a, f[a]));
        }
    }
    for (int c = 0; c < 3; ++c)
        for (uint32_t a = 0; q.aOffset[c] >= 0 && a < kAxes[c]; ++a)
            if (aError[c][a] * aInv[c][a] > 1e-5f) { Memory::FreeSizedBlock(pBody); return false; }

    oFile << uint8_t(1);
    oFile.WriteBuffer(pBody, 1, uint32_t(iBody));
    Memory::FreeSizedBlock(pBody);
    return true;
}

}} // namespace Corvane::EngineCore
