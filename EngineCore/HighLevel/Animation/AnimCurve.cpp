/*
 * Stores a curve's keys as packed records in one byte buffer, a 32-bit frame followed by one to
 * four floats, and evaluates the curve at fractional frames. The key type fixes the record size,
 * and size 0 stands for an untyped curve that has no keys. Edits by frame keep the records sorted
 * and without duplicates, which the binary searches rely on, and refresh the constant flag.
 * Evaluation tries the constant flag first, then direct indexing of a baked curve, then a search
 * with interpolation. Loading and saving move the same records through a file section.
 */
#include "EngineCore/HighLevel/Animation/AnimCurve.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Core/Vector4.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
// Tolerance for comparing key values; it decides both which curves count as constant and which
// keys Optimize drops.
constexpr float kEqualEps = 1e-6f;

// Built byte by byte, so it needs no alignment and gives the same frame on any host. The casts
// come before the shifts because a byte promoted to int could overflow at 24 bits.
inline uint32_t ReadU32( const uint8_t *p )
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void WriteU32( uint8_t *p, uint32_t v )
{
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}

// Baked curves index by the frame truncated towards zero and taken as unsigned, so a negative
// frame wraps to a large one and clamps to the last frame. Out-of-range and NaN inputs saturate.
inline uint32_t TruncateToUnsigned( float f )
{
    // Written as a negated comparison so that NaN, which fails every comparison, lands here too
    // and becomes 0.
    if (!(f > -2147483648.0f)) return f < 0.0f ? 0x80000000u : 0u;
    if (!(f < 4294967296.0f)) return 0xFFFFFFFFu;
    // Goes through a signed integer because converting a float of -1 or below straight to unsigned
    // is undefined: -3.7 becomes -3, then 4294967293, while -0.5 becomes 0.
    if (f < 0.0f) return uint32_t(int32_t(f));
    return uint32_t(f);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Key type and keys

uint8_t AnimCurve::ComputeKeySize( uint8_t iType )
{
    // Four bytes of frame plus four per component. An unknown type gives 0, which the other
    // methods treat as a curve without keys.
    switch (iType)
    {
    case kKeyTypeVector3:       return 16;
    case kKeyTypeQuaternion:    return 20;
    case kKeyTypeFloat:         return 8;
    case kKeyTypeVector2:       return 12;
    case kKeyTypeVector4:       return 20;
    default:                    return 0;
    }
}

uint32_t AnimCurve::GetComponentCount( uint8_t iType )
{
    const uint8_t iSize = ComputeKeySize(iType);
    // A 16-byte key gives (16 - 4) / 4 = 3. Size 0 is caught first, since the unsigned subtraction
    // would wrap.
    return iSize ? (iSize - 4u) / 4u : 0u;
}

// Type and size must change together. Keys already in the buffer are not converted, so they would
// be read with the new stride; Load empties the buffer right after this call.
void AnimCurve::SetKeyType( KeyType e )
{
    iKeyType = e;
    iKeySize = ComputeKeySize(e);
}

uint32_t AnimCurve::GetKeysCount( ) const
{
    // The key sizes are constants: each division becomes a multiplication
    const uint32_t n = oKeys.GetDataSize();
    switch (iKeySize)
    {
    case 8:     return n / 8;
    case 12:    return n / 12;
    case 16:    return n / 16;
    case 20:    return n / 20;
    default:    return 0;
    }
}

// No range check: the index must be below GetKeysCount().
uint32_t AnimCurve::GetKeyFrameAt( uint32_t i ) const
{
    return ReadU32(oKeys.GetData(i * iKeySize));
}

// Copies as many floats as the key type has, so the destination needs room for them. An untyped
// curve leaves it untouched.
void AnimCurve::ReadValue( uint32_t i, float *pValue ) const
{
    const uint8_t *p = oKeys.GetData(i * iKeySize + 4);
    switch (iKeySize)
    {
    case 8:     std::memcpy(pValue, p, 4); break;
    case 12:    std::memcpy(pValue, p, 8); break;
    case 16:    std::memcpy(pValue, p, 12); break;
    case 20:    std::memcpy(pValue, p, 16); break;
    default:    break;
    }
}

void AnimCurve::WriteValue( uint32_t i, const float *pValue )
{
    // The key size must not be 0 here, or the unsigned length wraps to a huge copy; the callers
    // check the type or the size beforehand.
    std::memcpy(oKeys.GetData(i * iKeySize + 4), pValue, iKeySize - 4u);
}

// In these getters a type mismatch leaves the output as it was and reports nothing, so the caller
// must know the key type or set a default first.
void AnimCurve::GetKeyValueAt( uint32_t i, float &v ) const         { if (iKeyType == kKeyTypeFloat)      ReadValue(i, &v); }
void AnimCurve::GetKeyValueAt( uint32_t i, Vector2 &v ) const       { if (iKeyType == kKeyTypeVector2)    ReadValue(i, v); }
void AnimCurve::GetKeyValueAt( uint32_t i, Vector3 &v ) const       { if (iKeyType == kKeyTypeVector3)    ReadValue(i, v); }
void AnimCurve::GetKeyValueAt( uint32_t i, Vector4 &v ) const       { if (iKeyType == kKeyTypeVector4)    ReadValue(i, v); }
void AnimCurve::GetKeyValueAt( uint32_t i, Quaternion &v ) const    { if (iKeyType == kKeyTypeQuaternion) ReadValue(i, v); }

bool AnimCurve::ReserveKeys( uint32_t n )
{
    // Multiplied in 64 bits: 0x10000000 keys of 16 bytes would wrap to 0 in 32 bits and pass the
    // limit.
    const uint64_t iBytes = uint64_t(n) * iKeySize;
    if (iBytes > 0xFFFFFFF0ull) return false;
    return oKeys.Reserve(uint32_t(iBytes));
}

// Both ends of the range are inclusive. Evaluation reads the key at index frame - iFirst, so the
// keys must be one per frame starting at iFirst.
void AnimCurve::SetBaked( bool b, uint32_t iFirst, uint32_t iLast )
{
    if (b) iFlags |= kFlagBaked;
    else iFlags &= uint16_t(~kFlagBaked);
    iBakedFirstFrame = iFirst;
    iBakedLastFrame  = iLast;
}

// ---------------------------------------------------------------------------------------------
// Editing

bool AnimCurve::AddKeyInternal( uint8_t iType, uint32_t iFrame, const float *pValue, bool bReplace )
{
    if (iType != iKeyType || iKeySize == 0) return false;
    float aValue[4];
    std::memcpy(aValue, pValue, iKeySize - 4u);
    // Rotations are normalised in the local copy, so the stored key has unit length and the
    // caller's value stays unchanged.
    if (iType == kKeyTypeQuaternion)
    {
        Quaternion q(aValue);
        q.Normalize();
        std::memcpy(aValue, &q.x, 16);
    }

    // The first key at or after the frame, found on whole frames (exact beyond float precision)
    const uint32_t n = GetKeysCount();
    // With keys at 0, 10 and 20, frame 10 ends at index 1 and is a match, frame 15 ends at index 2
    // and is inserted there, and frame 25 ends at 3, the end of the buffer.
    uint32_t iLow = 0, iHigh = n;
    while (iLow < iHigh)
    {
        const uint32_t iMid = iLow + (iHigh - iLow) / 2;
        if (GetKeyFrameAt(iMid) < iFrame) iLow = iMid + 1;
        else iHigh = iMid;
    }
    // The index is tested first because a frame past the last key gives iLow == n, where there is
    // nothing to read. On a match, AddKey fails and SetKey overwrites, so no frame gets two keys.
    if (iLow < n && GetKeyFrameAt(iLow) == iFrame)
    {
        if (!bReplace) return false;
        WriteValue(iLow, aValue);
        UpdateConstantFlag();
        return true;
    }

    // 20 bytes hold the largest key, a frame and four floats.
    uint8_t aKey[20];
    WriteU32(aKey, iFrame);
    std::memcpy(aKey + 4, aValue, iKeySize - 4u);
    if (!oKeys.InsertDataAt(iKeySize, aKey, iLow * iKeySize)) return false;
    UpdateConstantFlag();
    return true;
}

// Skips the search, the type check, the normalisation and the constant flag. The caller supplies
// ascending frames and values of the curve's own type, which must be set, and refreshes the flag
// afterwards: a curve still marked constant evaluates to its first key.
bool AnimCurve::AppendKey( uint32_t iFrame, const float *pValue )
{
    uint8_t aKey[20];
    WriteU32(aKey, iFrame);
    std::memcpy(aKey + 4, pValue, iKeySize - 4u);
    return oKeys.AddData(iKeySize, aKey);
}

// Each overload passes its own type tag, and a curve of another type refuses the key instead of
// converting it.
bool AnimCurve::AddKey( uint32_t f, float v )                       { return AddKeyInternal(kKeyTypeFloat, f, &v, false); }
bool AnimCurve::AddKey( uint32_t f, const Vector2 &v )              { return AddKeyInternal(kKeyTypeVector2, f, v, false); }
bool AnimCurve::AddKey( uint32_t f, const Vector3 &v )              { return AddKeyInternal(kKeyTypeVector3, f, v, false); }
bool AnimCurve::AddKey( uint32_t f, const Vector4 &v )              { return AddKeyInternal(kKeyTypeVector4, f, v, false); }
bool AnimCurve::AddKey( uint32_t f, const Quaternion &v )           { return AddKeyInternal(kKeyTypeQuaternion, f, v, false); }
bool AnimCurve::SetKey( uint32_t f, float v )                       { return AddKeyInternal(kKeyTypeFloat, f, &v, true); }
bool AnimCurve::SetKey( uint32_t f, const Vector2 &v )              { return AddKeyInternal(kKeyTypeVector2, f, v, true); }
bool AnimCurve::SetKey( uint32_t f, const Vector3 &v )              { return AddKeyInternal(kKeyTypeVector3, f, v, true); }
bool AnimCurve::SetKey( uint32_t f, const Vector4 &v )              { return AddKeyInternal(kKeyTypeVector4, f, v, true); }
bool AnimCurve::SetKey( uint32_t f, const Quaternion &v )           { return AddKeyInternal(kKeyTypeQuaternion, f, v, true); }

void AnimCurve::RemoveKeyAt( uint32_t i )
{
    oKeys.RemoveMid(i * iKeySize, (i + 1) * iKeySize);
    UpdateConstantFlag();
}

// Compares values only, never frames. Keys of an untyped curve are never equal.
bool AnimCurve::CompareKeysAt( uint32_t i, uint32_t j ) const
{
    float a[4], b[4];
    switch (iKeyType)
    {
    case kKeyTypeVector3:
        ReadValue(i, a); ReadValue(j, b);
        return Vector3(a[0], a[1], a[2]).IsEqualTo(Vector3(b[0], b[1], b[2]), kEqualEps);
    case kKeyTypeQuaternion:
        ReadValue(i, a); ReadValue(j, b);
        return Quaternion(a).IsEqualTo(Quaternion(b), kEqualEps);
    case kKeyTypeFloat:
        ReadValue(i, a); ReadValue(j, b);
        return Math::IsEqualEps(a[0], b[0], kEqualEps);
    case kKeyTypeVector2:
        ReadValue(i, a); ReadValue(j, b);
        return Vector2(a).IsEqualTo(Vector2(b), kEqualEps);
    case kKeyTypeVector4:
        ReadValue(i, a); ReadValue(j, b);
        return Vector4(a).IsEqualTo(Vector4(b), kEqualEps);
    default:
        return false;
    }
}

void AnimCurve::UpdateConstantFlag( )
{
    const uint32_t n = GetKeysCount();
    // Three or more equal keys are not flagged until Optimize has reduced them to two.
    if (n == 1 || (n == 2 && CompareKeysAt(0, 1))) iFlags |= kFlagConstant;
    else iFlags &= uint16_t(~kFlagConstant);
}

// ---------------------------------------------------------------------------------------------
// Evaluation

namespace {

// The interval of a frame strictly between the first and the last key: frame(lower) <= x <
// frame(upper), upper the first key after x among keys 1 to n - 1 (so lower and upper stay inside
// the keys whatever their order). Below 2^24 every frame is exact as a float, and comparing the
// integer frames with x's floor gives the same answer without a conversion per step.
template<uint32_t iStride> inline uint32_t FindUpperKey( const uint8_t *pKeys, uint32_t iStrideIn, uint32_t n, uint32_t iLast, float x )
{
    const uint32_t k = iStride ? iStride : iStrideIn;
    // Searches keys 1 to n - 2; if none lies after x, the answer is n - 1, the last key. It needs
    // n of at least 2, or the length wraps.
    uint32_t iFirst = 1, iLength = n - 2;
    if (iLast < (1u << 24))
    {
        const uint32_t iX = uint32_t(x);
        // With frames 0, 5, 7, 8 and x = 7.5, iX is 7. Key 2 is probed first, 7 < 7 fails, the
        // search moves to index 3 with nothing left, and 3 is the upper key.
        while (iLength > 0)
        {
            const uint32_t iHalf = iLength >> 1;
            if (iX < ReadU32(pKeys + (iFirst + iHalf) * k)) iLength = iHalf;
            else
            {
                iFirst += iHalf + 1;
                iLength -= iHalf + 1;
            }
        }
        return iFirst;
    }
    // From 2^24 on, a frame may round when converted (16777217 becomes 16777216), so it is
    // compared as a float, as the callers' tests on the end keys do.
    while (iLength > 0)
    {
        const uint32_t iHalf = iLength >> 1;
        if (x < float(ReadU32(pKeys + (iFirst + iHalf) * k))) iLength = iHalf;
        else
        {
            iFirst += iHalf + 1;
            iLength -= iHalf + 1;
        }
    }
    return iFirst;
}

} // namespace

// Fails only on an empty curve. With keys at 10 and 20, frame 15 gives 0 and 1, frame 20 or later
// gives lower 1 and no upper, and frame 10 or earlier gives upper 0 and no lower.
bool AnimCurve::FindKeyInterval( float fFrame, uint32_t &iLower, uint32_t &iUpper ) const
{
    iLower = kNone;
    iUpper = kNone;
    const uint32_t n = GetKeysCount();
    if (n == 0) return false;
    const uint8_t *pKeys = oKeys.GetData();
    const uint32_t iLast = ReadU32(pKeys + (n - 1) * iKeySize);
    if (fFrame >= float(iLast))
    {
        iLower = n - 1;
        return true;
    }
    if (fFrame <= float(ReadU32(pKeys)))
    {
        iUpper = 0;
        return true;
    }
    iUpper = FindUpperKey<0>(pKeys, iKeySize, n, iLast, fFrame);
    iLower = iUpper - 1;
    return true;
}

namespace {

// The keyed evaluation for one value layout (c floats after the frame): the same steps as
// FindKeyInterval and the interpolation, with the key size known to the compiler.
template<uint32_t c, bool bRotation> void EvaluateKeys( const uint8_t *pKeys, uint32_t n, float x, float *pValue )
{
    // Must agree with ComputeKeySize, as the buffer was laid out with that size: three components
    // give 16.
    constexpr uint32_t iStride = 4 + 4 * c;
    const uint32_t iLast = ReadU32(pKeys + (n - 1) * iStride);
    uint32_t iUpper;
    if (x >= float(iLast))                  iUpper = n;             // the last key's value
    else if (x <= float(ReadU32(pKeys)))    iUpper = 0;             // the first key's value
    else                                    iUpper = FindUpperKey<iStride>(pKeys, iStride, n, iLast, x);
    // FindUpperKey answers within 1 to n - 1, so 0 and n are free to mark the two ends, where the
    // value is copied without interpolation.
    if (iUpper == 0 || iUpper == n)
    {
        std::memcpy(pValue, pKeys + (iUpper ? n - 1 : 0) * iStride + 4, 4 * c);
        return;
    }
    const uint8_t *pA = pKeys + (iUpper - 1) * iStride, *pB = pA + iStride;
    const float fLower = float(ReadU32(pA));
    // Keys at 10 and 20 with x = 12.5 give t = 2.5 / 10 = 0.25.
    const float t = (x - fLower) * Math::InvIfNotNull(float(ReadU32(pB)) - fLower);
    if constexpr (bRotation)
    {
        float a[4], b[4];
        std::memcpy(a, pA + 4, 16);
        std::memcpy(b, pB + 4, 16);
        Quaternion q;
        q.Slerp(Quaternion(a), Quaternion(b), t);
        std::memcpy(pValue, &q.x, 16);
    }
    else
    {
        for (uint32_t k = 0; k < c; ++k)
        {
            float fA, fB;
            std::memcpy(&fA, pA + 4 + 4 * k, 4);
            std::memcpy(&fB, pB + 4 + 4 * k, 4);
            pValue[k] = fA + (fB - fA) * t;
        }
    }
}

} // namespace

bool AnimCurve::EvaluateInternal( uint8_t iType, float fFrame, float *pValue ) const
{
    // Both failures leave the output untouched; the reads below rely on at least one key being
    // there.
    if (iType != iKeyType) return false;
    const uint32_t n = GetKeysCount();
    if (n == 0) return false;
    if (iFlags & kFlagConstant)
    {
        ReadValue(0, pValue);
        return true;
    }
    if (iFlags & kFlagBaked)
    {
        // No interpolation here. With a baked range of 10 to 40, frame 12.9 reads index 2, and
        // frame -3 wraps, clamps to 40 and reads index 30.
        uint32_t f = TruncateToUnsigned(fFrame);
        if (f < iBakedFirstFrame) f = iBakedFirstFrame;
        if (f > iBakedLastFrame)  f = iBakedLastFrame;
        uint32_t i = f - iBakedFirstFrame;
        // Covers a baked range that spans more frames than there are keys.
        if (i >= n) i = n - 1;
        ReadValue(i, pValue);
        return true;
    }
    const uint8_t *pKeys = oKeys.GetData();
    switch (iType)
    {
    case kKeyTypeVector3:       EvaluateKeys<3, false>(pKeys, n, fFrame, pValue); break;
    case kKeyTypeQuaternion:    EvaluateKeys<4, true>(pKeys, n, fFrame, pValue); break;
    case kKeyTypeFloat:         EvaluateKeys<1, false>(pKeys, n, fFrame, pValue); break;
    case kKeyTypeVector2:       EvaluateKeys<2, false>(pKeys, n, fFrame, pValue); break;
    default:                    EvaluateKeys<4, false>(pKeys, n, fFrame, pValue); break;
    }
    return true;
}


// ---------------------------------------------------------------------------------------------
// Whole-curve operations

bool AnimCurve::Optimize( )
{
    // A key equal to both neighbours lies on a flat stretch: without it the curve evaluates the
    // same. The first and last keys always stay.
    if (GetKeysCount() > 2)
    {
        uint32_t i = 1;
        while (i + 1 < GetKeysCount())
        {
            // After a removal the next key slides into index i, so i stays put. Values 5, 5, 5, 5,
            // 9 shrink to 5, 5, 9: the second 5 stays because it marks where the ramp to 9 begins.
            if (CompareKeysAt(i - 1, i) && CompareKeysAt(i + 1, i)) RemoveKeyAt(i);
            else ++i;
        }
    }
    UpdateConstantFlag();
    return true;
}

bool AnimCurve::Scale( float f )
{
    // Rotations are refused because scaling the components would break their unit length.
    if (iKeyType == kKeyTypeQuaternion || iKeySize == 0) return false;
    const uint32_t n = GetKeysCount();
    const uint32_t c = GetComponentCount(iKeyType);
    float a[4];
    for (uint32_t i = 0; i < n; ++i)
    {
        ReadValue(i, a);
        for (uint32_t k = 0; k < c; ++k) a[k] *= f;
        WriteValue(i, a);
    }
    return true;
}

// Shifts an Euler angle by a full turn when it jumps more than half a turn from the previous key.
// Each key is written back before the next one is compared with it, so corrections carry forward
// along the curve.
bool AnimCurve::MakeRotationsContinuous( )
{
    const uint32_t n = GetKeysCount();
    if (iKeyType != kKeyTypeQuaternion || n <= 2) return true;
    const float kPi = 3.1415927f, kTwoPi = 6.2831855f;
    for (uint32_t i = 1; i < n; ++i)
    {
        Quaternion qPrevious, qCurrent;
        ReadValue(i - 1, qPrevious);
        ReadValue(i, qCurrent);
        Vector3 vPrevious, vCurrent;
        // If either key yields no angles, the pair is left as it is.
        if (!qPrevious.GetAngles(vPrevious) || !qCurrent.GetAngles(vCurrent)) continue;
        bool bChanged = false;
        float *pPrevious = vPrevious, *pCurrent = vCurrent;
        for (int k = 0; k < 3; ++k)
        {
            // A step from 3.0 to -3.0 is a jump of 6.0, above pi, so the current angle becomes
            // -3.0 + 6.2831855, about 3.283.
            if (pCurrent[k] - pPrevious[k] > kPi)      { pCurrent[k] -= kTwoPi; bChanged = true; }
            else if (pPrevious[k] - pCurrent[k] > kPi) { pCurrent[k] += kTwoPi; bChanged = true; }
        }
        // Unchanged keys are not rewritten, which spares them the rounding of a trip through
        // angles.
        if (bChanged)
        {
            qCurrent.SetAngles(vCurrent);
            WriteValue(i, qCurrent);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// File section

bool AnimCurve::Load( File &oFile, uint8_t iVersion )
{
    // If the section does not open, the curve keeps its keys. Once it is open, each way out has to
    // end it.
    if (!oFile.TryBeginReadSection()) return false;
    // A section too short for its key type and byte count, or keys that it cannot hold: the
    // curve fails. Otherwise only whole keys are kept; an untyped curve has none.
    if (oFile.GetReadBytesLeft() < 5)
    {
        oFile.EndReadSection();
        return false;
    }
    // One byte of type and four of byte count make up the 5 bytes required above.
    unsigned char iType = 0;
    unsigned int iByteCount = 0;
    oFile >> iType >> iByteCount;
    SetKeyType(KeyType(iType));
    oKeys.Empty(true);
    // Checked before any allocation, so a corrupt count cannot ask for more than the section
    // holds. The old keys are already gone at this point.
    if (iByteCount > oFile.GetReadBytesLeft())
    {
        oFile.EndReadSection();
        return false;
    }
    if (iKeySize != 0)
    {
        if (iVersion >= 4)
        {
            // For 16-byte keys, 50 bytes are cut to 48. The buffer is first grown without source
            // data and then filled straight from the file.
            const uint32_t iBytes = iByteCount - iByteCount % iKeySize;
            if (iBytes && oKeys.AddData(iBytes, nullptr)) oFile.ReadBuffer(oKeys.GetData(), 1, iBytes);
        }
        else
        {
            // Older keys: a 16-bit frame and the value, widened to the 32-bit frame
            const uint32_t iOldSize = iKeySize - 2u;
            // A three-float key took 2 + 12 = 14 bytes, so 30 bytes hold two keys and the last 2
            // bytes are ignored.
            const uint32_t n = iByteCount / iOldSize;
            if (n && ReserveKeys(n))
            {
                uint8_t aKey[20];
                for (uint32_t i = 0; i < n; ++i)
                {
                    unsigned short iFrame = 0;
                    oFile >> iFrame;
                    WriteU32(aKey, iFrame);
                    oFile.ReadBuffer(aKey + 4, 1, iKeySize - 4u);
                    oKeys.AddData(iKeySize, aKey);
                }
            }
        }
    }
    oFile.EndReadSection();
    // The flag is not in the file, so it has to be derived again from the loaded keys.
    UpdateConstantFlag();
    return true;
}

// Writes the layout that Load expects from version 4 on, with 32-bit frames. The flags and the
// baked range are not written.
bool AnimCurve::Save( File &oFile ) const
{
    oFile.BeginWriteSection();
    oFile << (unsigned char)iKeyType << (unsigned int)oKeys.GetDataSize();
    if (oKeys.GetDataSize()) oFile.WriteBuffer(oKeys.GetData(), 1, oKeys.GetDataSize());
    oFile.EndWriteSection();
    return true;
}

}} // namespace Corvane::EngineCore
