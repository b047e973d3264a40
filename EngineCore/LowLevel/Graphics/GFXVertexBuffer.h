/*
 * Holds interleaved vertex data as raw bytes and finds each component through a table of byte
 * offsets. Load settles count, stride and format first, has the offsets recomputed from the
 * format, allocates, and then fills the storage through a lock. The inline accessors turn a vertex
 * index and a component slot into an address inside the locked data, so they depend on the lock,
 * the stride and the offsets all being current. Save goes the other way under a read lock: it
 * tries a quantised body and falls back to the raw bytes when that is declined.
 */
#pragma once
// An array of vertices in one of 21 fixed interleaved layouts. The buffer keeps a system copy of
// its vertices for its whole life and, when the graphics device makes one, a device copy. Reading
// and writing go through one lock on the system copy; unlocking after a write uploads the locked
// byte range to the device copy. Registered in the kernel's list of vertex buffers, so that a lost
// graphics context can be rebuilt from the system copy. Main thread only.
//
// Components are read and written with memcpy at their offsets; the typed accessors check neither
// the lock nor the index (callers keep inside the locked range and the format's components).

#include "EngineCore/LowLevel/Core/RefCounter.h"
#include "EngineCore/LowLevel/Core/fixed32.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXHandle.h"

#include <cstdint>
#include <cstring>

namespace Corvane { namespace EngineCore {

// Used here only by reference or pointer, so declarations are enough; code that calls into them
// includes their headers itself.
class File;
class GFXDevice;
class Matrix44;

// The constructor and destructor are protected, so outside code cannot place a buffer on the stack
// or delete it directly. It gets one from Create or CreateEmpty and gives it up through Release;
// the two friends can reach the protected members.
class GFXVertexBuffer : public RefCounter
{
public:
    // These numbers are stored in records as one byte, so renumbering an entry would make existing
    // mesh files load with the wrong layout.
    enum VertexFormat : uint8_t
    {
        kVertexFormatNone = 0,
        kVertexFormatPNT = 1, kVertexFormatPNTWM = 2, kVertexFormatC = 3, kVertexFormatTangent = 4,
        kVertexFormatPC = 5, kVertexFormatPCT = 6, kVertexFormatT = 7, kVertexFormatPNCTT = 8,
        kVertexFormatPNTT = 9, kVertexFormatPNTTWM = 10, kVertexFormatPNCTTT = 11, kVertexFormatPNCTWM = 12,
        kVertexFormatPNCTTWM = 13, kVertexFormatPNCTTTWM = 14, kVertexFormatPNCT = 15,
        kVertexFormatTCP = 16, kVertexFormatTNP = 17, kVertexFormatTCNP = 18, kVertexFormatCP = 19,
        kVertexFormatPT = 20, kVertexFormatTP = 21,
        // Load refuses 0 and everything from this value up, so a new format needs this number
        // raised or its records are rejected.
        kVertexFormatCount = 22
    };
    enum Usage : uint8_t        { kUsageStatic = 0, kUsageDynamic = 1 };
    // The modes are bits: 3 is 1 | 2, so a read-write lock passes both IsLockedForReading and
    // IsLockedForWriting. Save takes a read lock, so its unlock has nothing to upload.
    enum LockMode : uint8_t     { kLockModeNone = 0, kLockModeRead = 1, kLockModeWrite = 2, kLockModeReadWrite = 3 };
    enum LockOption : uint8_t   { kLockOptionNone = 0, kLockOptionDiscard = 1, kLockOptionNoOverwrite = 2 };
    // Component slots of the offset table
    enum Component : uint8_t
    {
        // The three texture slots must stay consecutive and in this order, because the accessors
        // compute kTexCoord0 + iSet; set 2 is slot 2 + 2 = 4.
        kPosition = 0, kNormal, kTexCoord0, kTexCoord1, kTexCoord2, kColor, kWeights, kMatrixIndices, kTangent,
        kComponentCount
    };
    // Fixed and float components fill the same four bytes, so only this bit tells them apart. Save
    // keeps the raw body when it is set, as the quantiser would read the stored integers as
    // floats.
    static constexpr uint8_t kFlagFixedPoint    = 0x02;             // float components hold fixed32 values
    static constexpr uint8_t kFlagDeviceLost    = 0x01;             // set by the device when its copy was lost

    // Format table: vertex size and component offsets (-1 absent); any other value gives 0 and -1
    static uint8_t      GetFormatVertexSize         ( uint32_t eFormat );
    static int8_t       GetFormatOffset             ( uint32_t eFormat, Component e );

    // Creation and release
    static bool         Create                      ( VertexFormat eFormat, Usage eUsage, uint32_t iDeviceFlags, uint32_t iVertexCount, GFXVertexBuffer **ppOut );
    static bool         CreateEmpty                 ( GFXVertexBuffer **ppOut );
    void                Release                     ( ) override;

    // Size, usage and format
    uint32_t            GetVertexCount              ( ) const       { return iVertexCount; }
    // This is the stride to step by. It can exceed GetFormatVertexSize for the same format,
    // because a buffer converted from 9 to 1 keeps its 40-byte vertices.
    uint8_t             GetVertexSize               ( ) const       { return iVertexSize; }
    VertexFormat        GetVertexFormat             ( ) const       { return VertexFormat(eVertexFormat); }
    Usage               GetUsage                    ( ) const       { return Usage(eUsage); }
    // The product is 32 bits wide. Load works it out in 64 bits first and refuses anything above
    // 0xFFFFFF00, so a loaded buffer cannot wrap here. Save writes this many bytes as the raw
    // body.
    uint32_t            GetBufferSize               ( ) const       { return uint32_t(iVertexSize) * iVertexCount; }
    uint32_t            GetUsableVertexCount        ( ) const       { return iUsableVertexCount; }
    // Clamps instead of failing: with 100 vertices, a request for 150 gives 100. The storage is
    // left alone.
    void                SetUsableVertexCount        ( uint32_t n )  { iUsableVertexCount = n < iVertexCount ? n : iVertexCount; }
    uint32_t            GetDeviceFlags              ( ) const       { return iDeviceFlags; }
    bool                Resize                      ( uint32_t n );
    bool                ChangeUsage                 ( Usage e );
    // Load uses the first two conversions when the device asks for reversed layouts, once the data
    // is in and unlocked. After 9 to 1 the stride no longer matches the format's size, which makes
    // Save choose the raw body.
    bool                ChangeVertexFormat          ( VertexFormat e );     // only 1 -> 17, 6 -> 16, 9 -> 1

    // Locking: count 0 is the whole buffer; a range outside the buffer is refused; a second lock
    // replaces the first without upload
    bool                Lock                        ( LockMode eMode, uint32_t iFirst, uint32_t iCount, LockOption eOption );
    // Must come before any method that takes its own lock. Load unlocks before
    // CalculateSkinningMaxWeights for this reason: a second lock would replace the first, and the
    // upload of the loaded vertices would be lost.
    void                Unlock                      ( );
    bool                IsLocked                    ( ) const       { return pLockedData != nullptr; }
    bool                IsLockedForReading          ( ) const       { return (eLockMode & kLockModeRead) != 0; }
    bool                IsLockedForWriting          ( ) const       { return (eLockMode & kLockModeWrite) != 0; }
    LockOption          GetLockOption               ( ) const       { return LockOption(eLockOption); }
    uint32_t            GetLockOffset               ( ) const       { return iLockOffset; }
    uint32_t            GetLockSize                 ( ) const       { return iLockSize; }
    // The index is widened before the multiplication, so large buffers do not wrap at 32 bits
    // where size_t is wider. With 40-byte vertices, index 3 is 120 bytes past pLockedData.
    uint8_t            *GetLockedData               ( uint32_t i )          { return pLockedData + size_t(i) * iVertexSize; }
    const uint8_t      *GetLockedData               ( uint32_t i ) const    { return pLockedData + size_t(i) * iVertexSize; }

    // Layout
    int8_t              GetOffset                   ( Component e ) const   { return aOffsets[e]; }
    // Offset 0 is a valid place for a component, so presence is tested with >= 0 and not with
    // non-zero.
    bool                HasPositionInfos            ( ) const       { return aOffsets[kPosition] >= 0; }
    bool                HasNormalInfos              ( ) const       { return aOffsets[kNormal] >= 0; }
    // The range test has to come first: set 3 would index slot 5, which is kColor, and report a
    // colour as texture coordinates.
    bool                HasTexCoordInfos            ( uint8_t iSet ) const  { return iSet < 3 && aOffsets[kTexCoord0 + iSet] >= 0; }
    bool                HasColorInfos               ( ) const       { return aOffsets[kColor] >= 0; }
    bool                HasTangentSpaceInfos        ( ) const       { return aOffsets[kTangent] >= 0; }
    // Looks at the weights slot only, so it relies on formats carrying weights and matrix indices
    // together.
    bool                HasSkinningInfos            ( ) const       { return aOffsets[kWeights] >= 0; }
    int8_t              GetPositionOffset           ( ) const       { return aOffsets[kPosition]; }
    int8_t              GetNormalOffset             ( ) const       { return aOffsets[kNormal]; }
    // A set number of 3 or more gives the same -1 as an absent set, so callers need one test.
    // GetQuantisedLayout in the record code relies on that -1 to leave a set out.
    int8_t              GetTexCoordOffset           ( uint8_t iSet ) const  { return iSet < 3 ? aOffsets[kTexCoord0 + iSet] : int8_t(-1); }
    int8_t              GetColorOffset              ( ) const       { return aOffsets[kColor]; }
    int8_t              GetWeightOffset             ( ) const       { return aOffsets[kWeights]; }
    int8_t              GetMatrixOffset             ( ) const       { return aOffsets[kMatrixIndices]; }
    int8_t              GetTangentOffset            ( ) const       { return aOffsets[kTangent]; }
    uint8_t             GetLightmapTexCoordIndex    ( ) const       { return iLightmapTexCoordIndex; }
    void                SetLightmapTexCoordIndex    ( uint8_t i )   { iLightmapTexCoordIndex = i; }
    uint8_t             GetSkinningMaxWeights       ( ) const       { return iSkinningMaxWeights; }
    bool                UseFixedPointValues         ( ) const       { return (iFlags & kFlagFixedPoint) != 0; }
    uint8_t             GetFlags                    ( ) const       { return iFlags; }
    bool                IsSoftware                  ( ) const       { return hDevice != 0; }    // true: holds a device copy
    GFXHandle           GetDeviceHandle             ( ) const       { return hDevice; }
    // Points at the system copy without needing a lock, unlike GetLockedData. Null on a fresh
    // object.
    const uint8_t      *GetSystemData               ( ) const       { return pData; }

    // Typed vertex access on the locked data
    void                SetPosition                 ( uint32_t i, float x, float y, float z )   { const float a[3] = { x, y, z }; Put(i, kPosition, a, 12); }
    void                SetPosition                 ( uint32_t i, const float a[3] )            { Put(i, kPosition, a, 12); }
    // Returns a pointer into the locked data, not a copy, so it must not be kept past the unlock,
    // and a later SetPosition on the same vertex shows through it.
    const float        *GetPosition                 ( uint32_t i ) const                        { return Floats(i, kPosition); }
    // Stores the raw 32-bit fixed values without converting them, in the same bytes the float
    // setter uses. Neither setter looks at kFlagFixedPoint, so the caller picks the one that
    // matches UseFixedPointValues.
    void                SetPositionFixed            ( uint32_t i, fixed32 x, fixed32 y, fixed32 z ) { const int32_t a[3] = { x.GetFixedValue(), y.GetFixedValue(), z.GetFixedValue() }; Put(i, kPosition, a, 12); }
    void                SetPositionFixed            ( uint32_t i, const fixed32 a[3] )          { SetPositionFixed(i, a[0], a[1], a[2]); }
    const fixed32      *GetPositionFixed            ( uint32_t i ) const                        { return Fixeds(i, kPosition); }
    void                SetNormal                   ( uint32_t i, float x, float y, float z )   { const float a[3] = { x, y, z }; Put(i, kNormal, a, 12); }
    void                SetNormal                   ( uint32_t i, const float a[3] )            { Put(i, kNormal, a, 12); }
    const float        *GetNormal                   ( uint32_t i ) const                        { return Floats(i, kNormal); }
    void                SetNormalFixed              ( uint32_t i, fixed32 x, fixed32 y, fixed32 z ) { const int32_t a[3] = { x.GetFixedValue(), y.GetFixedValue(), z.GetFixedValue() }; Put(i, kNormal, a, 12); }
    void                SetNormalFixed              ( uint32_t i, const fixed32 a[3] )          { SetNormalFixed(i, a[0], a[1], a[2]); }
    const fixed32      *GetNormalFixed              ( uint32_t i ) const                        { return Fixeds(i, kNormal); }
    // iSet must be 0 to 2 and present in the format; HasTexCoordInfos answers both. Set 3 would
    // select the colour slot and write eight bytes there.
    void                SetTexCoord                 ( uint32_t i, uint8_t iSet, float u, float v ) { const float a[2] = { u, v }; Put(i, Component(kTexCoord0 + iSet), a, 8); }
    void                SetTexCoord                 ( uint32_t i, uint8_t iSet, const float a[2] ) { Put(i, Component(kTexCoord0 + iSet), a, 8); }
    const float        *GetTexCoord                 ( uint32_t i, uint8_t iSet ) const          { return Floats(i, Component(kTexCoord0 + iSet)); }
    void                SetTexCoordFixed            ( uint32_t i, uint8_t iSet, fixed32 u, fixed32 v ) { const int32_t a[2] = { u.GetFixedValue(), v.GetFixedValue() }; Put(i, Component(kTexCoord0 + iSet), a, 8); }
    void                SetTexCoordFixed            ( uint32_t i, uint8_t iSet, const fixed32 a[2] ) { SetTexCoordFixed(i, iSet, a[0], a[1]); }
    const fixed32      *GetTexCoordFixed            ( uint32_t i, uint8_t iSet ) const          { return Fixeds(i, Component(kTexCoord0 + iSet)); }
    void                SetTangent                  ( uint32_t i, float x, float y, float z, float w ) { const float a[4] = { x, y, z, w }; Put(i, kTangent, a, 16); }
    void                SetTangent                  ( uint32_t i, const float a[4] )            { Put(i, kTangent, a, 16); }
    const float        *GetTangent                  ( uint32_t i ) const                        { return Floats(i, kTangent); }
    // Colours: RGBA as bytes red, green, blue, alpha; ABGR as the colour's value unchanged
    void                SetColorRGBA                ( uint32_t i, GFXColor c )                  { const uint32_t v = c.GetA8B8G8R8(); Put(i, kColor, &v, 4); }
    // The byte swap undoes the storage order. Red 0x11, green 0x22, blue 0x33, alpha 0x44 are
    // stored as 11 22 33 44, which a little-endian load reads as 0x44332211; swapped, that is
    // 0x11223344, the form SetR8G8B8A8 takes.
    GFXColor            GetColorRGBA                ( uint32_t i ) const                        { uint32_t v; Get(i, kColor, &v, 4); GFXColor c; c.SetR8G8B8A8(__builtin_bswap32(v)); return c; }
    // Needs no swap in either direction: 0x11223344 is stored low byte first as 44 33 22 11 on a
    // little-endian machine and loads back as the same value. A buffer must be read with the order
    // it was written in.
    void                SetColorABGR                ( uint32_t i, GFXColor c )                  { const uint32_t v = c.GetR8G8B8A8(); Put(i, kColor, &v, 4); }
    GFXColor            GetColorABGR                ( uint32_t i ) const                        { uint32_t v; Get(i, kColor, &v, 4); GFXColor c; c.SetR8G8B8A8(v); return c; }
    // Copies three of the four bytes, so red, green and blue change and the alpha byte at position
    // 3 keeps its value. This suits the RGBA order only.
    void                SetColorRGB                 ( uint32_t i, GFXColor c )                  { const uint32_t v = c.GetA8B8G8R8(); Put(i, kColor, &v, 3); }
    // Alpha is the low byte of the R8G8B8A8 value, 0x44 in 0x11223344, and goes to byte 3 of the
    // colour. In ABGR order that byte holds red, so pair this with the RGBA accessors.
    void                SetColorA                   ( uint32_t i, GFXColor c )                  { const uint8_t a = uint8_t(c.GetR8G8B8A8()); PutAt(i, kColor, 3, &a, 1); }
    // Skinning bytes
    void                SetSkinningWeight           ( uint32_t i, uint8_t k, uint8_t w )        { PutAt(i, kWeights, k, &w, 1); }
    // k is added to the component's offset unchecked. It runs from 0 to 3, one byte per weight;
    // the numbered forms below fix it.
    uint8_t             GetSkinningWeight           ( uint32_t i, uint8_t k ) const             { return Byte(i, kWeights, k); }
    void                SetSkinningWeight0          ( uint32_t i, uint8_t w )                   { SetSkinningWeight(i, 0, w); }
    void                SetSkinningWeight1          ( uint32_t i, uint8_t w )                   { SetSkinningWeight(i, 1, w); }
    void                SetSkinningWeight2          ( uint32_t i, uint8_t w )                   { SetSkinningWeight(i, 2, w); }
    void                SetSkinningWeight3          ( uint32_t i, uint8_t w )                   { SetSkinningWeight(i, 3, w); }
    uint8_t             GetSkinningWeight0          ( uint32_t i ) const                        { return Byte(i, kWeights, 0); }
    uint8_t             GetSkinningWeight1          ( uint32_t i ) const                        { return Byte(i, kWeights, 1); }
    uint8_t             GetSkinningWeight2          ( uint32_t i ) const                        { return Byte(i, kWeights, 2); }
    uint8_t             GetSkinningWeight3          ( uint32_t i ) const                        { return Byte(i, kWeights, 3); }
    void                SetSkinningMatrixIndex      ( uint32_t i, uint8_t k, uint8_t m )        { PutAt(i, kMatrixIndices, k, &m, 1); }
    uint8_t             GetSkinningMatrixIndex      ( uint32_t i, uint8_t k ) const             { return Byte(i, kMatrixIndices, k); }
    void                SetSkinningMatrixIndex0     ( uint32_t i, uint8_t m )                   { SetSkinningMatrixIndex(i, 0, m); }
    void                SetSkinningMatrixIndex1     ( uint32_t i, uint8_t m )                   { SetSkinningMatrixIndex(i, 1, m); }
    void                SetSkinningMatrixIndex2     ( uint32_t i, uint8_t m )                   { SetSkinningMatrixIndex(i, 2, m); }
    void                SetSkinningMatrixIndex3     ( uint32_t i, uint8_t m )                   { SetSkinningMatrixIndex(i, 3, m); }
    uint8_t             GetSkinningMatrixIndex0     ( uint32_t i ) const                        { return Byte(i, kMatrixIndices, 0); }
    uint8_t             GetSkinningMatrixIndex1     ( uint32_t i ) const                        { return Byte(i, kMatrixIndices, 1); }
    uint8_t             GetSkinningMatrixIndex2     ( uint32_t i ) const                        { return Byte(i, kMatrixIndices, 2); }
    uint8_t             GetSkinningMatrixIndex3     ( uint32_t i ) const                        { return Byte(i, kMatrixIndices, 3); }

    // Whole vertices of the locked data
    void                Copy                        ( uint32_t iDst, uint32_t iSrc );
    void                Swap                        ( uint32_t a, uint32_t b );
    bool                Compare                     ( uint32_t a, uint32_t b ) const;  // tolerances by format; false for formats without a rule

    // Processing (each takes its own locks)
    bool                CopyRange                   ( GFXVertexBuffer *pSrc, uint32_t iSrcFirst, uint32_t iDstFirst, uint32_t iCount, const Matrix44 *pMatrix );
    void                FlipTexCoords               ( bool bFlipU, bool bFlipV );
    static bool         NormalizeSkinningWeights    ( uint8_t &w0, uint8_t &w1, uint8_t &w2, uint8_t &w3 );
    void                OptimizeSkinningData        ( uint8_t iMaxWeights );
    // Load calls this for every non-empty record whatever its format, so it has to cope with
    // buffers that have no weights.
    void                CalculateSkinningMaxWeights ( );
    void                AnalyzeColorValues          ( bool &bAnyColor, bool &bAnyTranslucent );
    void                SetUseFixedPointValues      ( bool bFixedPoint );

    // Device copy (also called by the graphics device after a lost context)
    bool                AllocDeviceData             ( bool bUpload );
    void                FreeDeviceData              ( );
    bool                UpdateDeviceData            ( );

    // Record (inside mesh files)
    bool                Load                        ( File &oFile );
    // Writes a marker of 0xFFFFFFFF, the version, count, stride and format, then a mode byte and
    // the body. Older records begin with the count itself, so Load tells the two apart by the
    // first word. The order of these fields must match the reads in Load.
    bool                Save                        ( File &oFile );

protected:
                        GFXVertexBuffer             ( );
                       ~GFXVertexBuffer             ( ) override;
    friend class GFXDevice;
    friend class Memory;

    // The count and stride must be set first, as they give the size. Load asks for zero fill when
    // a quantised body covers only part of the vertex: colours, for example, are not in it and
    // would otherwise hold leftover memory.
    bool                AllocVertexData             ( bool bZeroFill = true );     // false: the caller fills every byte
    // Load calls this before it zeroes the count and stride, so they still describe the storage
    // being released. It may also be called on a buffer that holds nothing.
    void                FreeVertexData              ( );
    // Must follow every change of eVertexFormat, including the reset to none when a record is
    // refused; otherwise the accessors would go on using the old layout. Load also runs it before
    // allocating, because the size check on a quantised body depends on which components are
    // present.
    void                CalculateOffsets            ( );
    // Expects Load to have set the format and offsets, allocated and locked. The body opens with
    // the minimum and range of each axis; a stored step s becomes s / 65535 * range + minimum, so
    // step 32768 with minimum -1 and range 2 gives about 0.000015. Normals are normalised again
    // after decoding. A streamed file is copied to a temporary block first, since its bytes may
    // move.
    bool                LoadCompressedData          ( File &oFile, uint8_t iRecordVersion );
    // Returns false to decline, not to report an error; nothing may reach the file before that is
    // settled, so the body is built in memory. With minimum 0 and range 10, 2.5 becomes step 16384
    // and decodes to about 2.50004, a relative error near 4e-6, which passes. Rounding alone costs
    // at most 7.6e-6, so the 1e-5 limit is mostly passed by narrow ranges far from zero, where
    // float precision runs out. A format 9 vertex shrinks from 40 bytes to 20, plus a 56-byte
    // header.
    bool                SaveCompressedData          ( File &oFile );
    bool                CreateDeviceCopy            ( );            // true when the device made one (counted)

    // The component must be present: an offset of -1 would start the write one byte before the
    // vertex. With 40-byte vertices and an offset of 12, vertex 2 is written at byte 92 of the
    // locked data.
    void                Put                         ( uint32_t i, Component e, const void *p, size_t n )               { std::memcpy(pLockedData + size_t(i) * iVertexSize + aOffsets[e], p, n); }
    // k is a byte position within the component, which lets one weight, one matrix index or the
    // alpha byte change without touching its neighbours.
    void                PutAt                       ( uint32_t i, Component e, uint32_t k, const void *p, size_t n )   { std::memcpy(pLockedData + size_t(i) * iVertexSize + aOffsets[e] + k, p, n); }
    void                Get                         ( uint32_t i, Component e, void *p, size_t n ) const               { std::memcpy(p, pLockedData + size_t(i) * iVertexSize + aOffsets[e], n); }
    uint8_t             Byte                        ( uint32_t i, Component e, uint32_t k ) const                      { return pLockedData[size_t(i) * iVertexSize + aOffsets[e] + k]; }
    // Casts where Get copies, so the address must be aligned for a float. That is why Load refuses
    // a stride that is not a multiple of four: with 42, vertex 1 would already be off a word
    // boundary.
    const float        *Floats                      ( uint32_t i, Component e ) const   { return reinterpret_cast<const float *>(pLockedData + size_t(i) * iVertexSize + aOffsets[e]); }
    // Relies on a fixed32 being nothing more than its 32-bit value, since the setters store plain
    // int32_t.
    const fixed32      *Fixeds                      ( uint32_t i, Component e ) const   { return reinterpret_cast<const fixed32 *>(pLockedData + size_t(i) * iVertexSize + aOffsets[e]); }

    uint32_t            iVertexCount                = 0;
    // Goes into the record as a single byte, like eVertexFormat; widening either field would
    // change the file layout.
    uint8_t             iVertexSize                 = 0;
    uint8_t             eVertexFormat               = kVertexFormatNone;
    uint8_t             eLockMode                   = kLockModeNone;
    uint8_t             eUsage                      = kUsageStatic;
    uint32_t            iDeviceFlags                = 0;            // handed unchanged to the device
    // Kept at or below iVertexCount. Load sets both to the same number, and Save writes the full
    // count, so a reduced value does not survive a save and load.
    uint32_t            iUsableVertexCount          = 0;
    uint8_t            *pData                       = nullptr;      // system copy, counted
    // Null means unlocked; no separate flag exists. The record code reads and writes vertices
    // through this pointer, not through pData.
    uint8_t            *pLockedData                 = nullptr;
    uint8_t             iFlags                      = 0;
    // Load puts this back to 4 before reading and then has it recalculated from the data; a record
    // with no vertices returns earlier and keeps 4.
    uint8_t             iSkinningMaxWeights         = 4;
    uint32_t            iLockOffset                 = 0;
    uint32_t            iLockSize                   = 0;
    uint8_t             eLockOption                 = kLockOptionNone;
    // Needs one -1 for each component slot. A slot added without its own -1 would start as 0 and
    // look like a component present at the start of the vertex.
    int8_t              aOffsets[kComponentCount]   = { -1, -1, -1, -1, -1, -1, -1, -1, -1 };
    // Not part of the record: Save does not write it and Load leaves it as it was.
    uint8_t             iLightmapTexCoordIndex      = 0;
    GFXHandle           hDevice                     = 0;            // the device copy, 0 when none
};

}} // namespace Corvane::EngineCore
