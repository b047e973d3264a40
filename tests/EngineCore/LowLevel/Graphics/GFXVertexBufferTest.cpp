/*
 * Exercises a vertex buffer in memory: its format table, locking, device copy, resizing, component
 * accessors, skinning data, comparison and conversions. Data is written through setters between
 * Lock() and Unlock(), and Unlock() passes the written range to the device. The back end stores
 * those device copies and lists the uploads, so tests compare its bytes with the buffer's system
 * copy, which stays the source from which a device copy is rebuilt. Log warnings are collected in
 * a file-wide list that the fixture resets.
 */
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/GFXBufferBackEnd.h"
#include "support/GFXRecordingDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

using VB = GFXVertexBuffer;
// The tests own one reference per created buffer and give it back through Release(), so leaving a
// scope may destroy the buffer but does not bypass its reference count.
struct Releaser { void operator()( VB *p ) const { if (p) p->Release(); } };
using VBPtr = std::unique_ptr<VB, Releaser>;

// The unnamed namespace gives this list and the helpers below internal linkage, so test files
// linked into one program can reuse the names.
std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }

// EXPECT is used since a function returning a value cannot contain ASSERT. Creation succeeds even
// for a format without components or a count of 0, and some tests rely on that.
VBPtr Make( VB::VertexFormat e, uint32_t n, VB::Usage u = VB::kUsageStatic )
{
    VB *p = nullptr;
    EXPECT_TRUE(VB::Create(e, u, 0, n, &p));
    return VBPtr(p);
}

std::vector<uint8_t> Bytes( const VB &b )
{
    const uint8_t *p = b.GetSystemData();
    return p ? std::vector<uint8_t>(p, p + b.GetBufferSize()) : std::vector<uint8_t>();
}

// The start is given in 4-byte words within the vertex, not in bytes. In a position, normal,
// texture layout, word 3 is the normal and word 6 the texture coordinate.
std::vector<float> Floats( const VB &b, uint32_t i, uint32_t iFirstWord, uint32_t n )
{
    std::vector<float> a(n);
    std::memcpy(a.data(), b.GetSystemData() + size_t(i) * b.GetVertexSize() + 4 * iFirstWord, 4 * n);
    return a;
}

// The callback is removed after each test so that later log output no longer reaches this file's
// list.
class GFXVertexBufferTest : public ::testing::Test
{
protected:
    void SetUp( ) override      { aWarnings.clear(); Log::SetWarningCallback(OnWarning); }
    void TearDown( ) override   { Log::SetWarningCallback(nullptr); }

    GFXBufferTestDevice oDevice;
    GFXBufferBackEnd    oBackEnd;
};

} // namespace

TEST_F(GFXVertexBufferTest, FormatTableGivesSizesAndOffsets)
{
    // size, then position, normal, tex 0, tex 1, tex 2, colour, weights, matrix indices, tangent
    struct Row { uint8_t iSize; std::array<int8_t, 9> a; };
    // The row index is the format number, and -1 marks a component the format lacks. Row 8, for
    // example, packs position at 0, normal at 12, colour at 24 and two texture sets at 28 and 36,
    // which ends at 44 bytes.
    const Row aRows[] =
    {
        {  0, { -1, -1, -1, -1, -1, -1, -1, -1, -1 } },
        { 32, {  0, 12, 24, -1, -1, -1, -1, -1, -1 } }, { 40, {  0, 12, 24, -1, -1, -1, 32, 36, -1 } },
        {  4, { -1, -1, -1, -1, -1,  0, -1, -1, -1 } }, { 16, { -1, -1, -1, -1, -1, -1, -1, -1,  0 } },
        { 16, {  0, -1, -1, -1, -1, 12, -1, -1, -1 } }, { 24, {  0, -1, 16, -1, -1, 12, -1, -1, -1 } },
        {  8, { -1, -1,  0, -1, -1, -1, -1, -1, -1 } }, { 44, {  0, 12, 28, 36, -1, 24, -1, -1, -1 } },
        { 40, {  0, 12, 24, 32, -1, -1, -1, -1, -1 } }, { 48, {  0, 12, 24, 32, -1, -1, 40, 44, -1 } },
        { 52, {  0, 12, 28, 36, 44, 24, -1, -1, -1 } }, { 44, {  0, 12, 28, -1, -1, 24, 36, 40, -1 } },
        { 52, {  0, 12, 28, 36, -1, 24, 44, 48, -1 } }, { 60, {  0, 12, 28, 36, 44, 24, 52, 56, -1 } },
        { 36, {  0, 12, 28, -1, -1, 24, -1, -1, -1 } }, { 24, { 12, -1,  0, -1, -1,  8, -1, -1, -1 } },
        { 32, { 20,  8,  0, -1, -1, -1, -1, -1, -1 } }, { 36, { 24, 12,  0, -1, -1,  8, -1, -1, -1 } },
        { 16, {  4, -1, -1, -1, -1,  0, -1, -1, -1 } }, { 20, {  0, -1, 12, -1, -1, -1, -1, -1, -1 } },
        { 20, {  8, -1,  0, -1, -1, -1, -1, -1, -1 } },
        {  0, { -1, -1, -1, -1, -1, -1, -1, -1, -1 } },     // 22: not a format
    };
    for (uint32_t e = 0; e < std::size(aRows); ++e)
    {
        SCOPED_TRACE(e);
        VBPtr b = Make(VB::VertexFormat(e), 3);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->GetVertexSize(), aRows[e].iSize);
        for (uint32_t c = 0; c < 9; ++c) EXPECT_EQ(b->GetOffset(VB::Component(c)), aRows[e].a[c]) << "component " << c;
        EXPECT_EQ(b->GetBufferSize(), 3u * aRows[e].iSize);
        // The first and last rows have a vertex size of 0. Such buffers can be created but hold no
        // bytes, so locking them must fail. Unlock() is called regardless and has to tolerate a
        // refused lock.
        EXPECT_EQ(b->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone), aRows[e].iSize != 0);
        b->Unlock();
    }
    VBPtr b = Make(VB::kVertexFormatPNCTTTWM, 1);
    EXPECT_TRUE(b->HasSkinningInfos() && b->HasColorInfos() && b->HasTexCoordInfos(2) && !b->HasTangentSpaceInfos());
    // A new buffer with skinning data starts with the full four weights; OptimizeSkinningData()
    // can lower that figure later.
    EXPECT_EQ(b->GetSkinningMaxWeights(), 4u);
}

TEST_F(GFXVertexBufferTest, LocksUploadExactlyTheWrittenRange)
{
    GFXRecordingDevice oRecorder;
    VBPtr b = Make(VB::kVertexFormatPNT, 10);
    // In these tests IsSoftware() is true as long as the buffer has a device copy, and turns false
    // once that copy is freed or was refused.
    ASSERT_TRUE(b->IsSoftware());
    // The handle can be kept for the whole test because locking and uploading do not replace the
    // device copy.
    const GFXHandle h = b->GetDeviceHandle();
    EXPECT_EQ(oBackEnd.oCopies.at(h).iSize, 320u);
    EXPECT_EQ(oBackEnd.oCopies.at(h).iFormat, 1u);

    // bLocks says whether the lock is accepted. An iOffset of -1 means that no upload may follow;
    // otherwise offset and size are in bytes.
    struct Case { VB::LockMode eMode; uint32_t iFirst, iCount; VB::LockOption eOption; bool bLocks; int iOffset, iSize; };
    // With 32-byte vertices, first 2 and count 3 give offset 64 and size 96. A count of 0 stands
    // for the whole buffer and is accepted only with first 0. In the last case 0xFFFFFFFF + 2 is 1
    // in 32 bits, which would look like a range inside the ten vertices.
    const Case aCases[] =
    {
        { VB::kLockModeWrite,     0, 0, VB::kLockOptionNone,        true,   0, 320 },   // whole buffer
        { VB::kLockModeRead,      0, 0, VB::kLockOptionNone,        true,  -1,   0 },   // nothing uploaded
        { VB::kLockModeReadWrite, 2, 3, VB::kLockOptionNoOverwrite, true,  64,  96 },
        { VB::kLockModeWrite,     9, 1, VB::kLockOptionDiscard,     true, 288,  32 },
        { VB::kLockModeWrite,     8, 3, VB::kLockOptionNone,        false, -1,  0 },   // past the end
        { VB::kLockModeWrite,     4, 0, VB::kLockOptionNone,        false, -1,  0 },   // whole from 4
        { VB::kLockModeWrite, 0xFFFFFFFFu, 2, VB::kLockOptionNone,  false, -1,  0 },   // wraps in 32 bits
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.iFirst * 100 + c.iCount);
        oBackEnd.aUpdates.clear();
        oRecorder.Clear();
        ASSERT_EQ(b->Lock(c.eMode, c.iFirst, c.iCount, c.eOption), c.bLocks);
        if (c.bLocks)
        {
            // Locked data is addressed relative to the first locked vertex. SetPosition(0, ...) on
            // the next line therefore writes vertex iFirst, not vertex 0.
            EXPECT_EQ(b->GetLockedData(0), b->GetSystemData() + c.iFirst * 32);
            if (b->IsLockedForWriting()) b->SetPosition(0, 1.0f, float(c.iFirst), 3.0f);
        }
        b->Unlock();
        EXPECT_FALSE(b->IsLocked());
        // Covers read locks and refused locks alike: neither may reach the device, even though
        // Unlock() has run.
        if (c.iOffset < 0) { EXPECT_TRUE(oBackEnd.aUpdates.empty()); EXPECT_EQ(oRecorder.Count("UpdateHardwareVertexBuffer"), 0u); continue; }
        ASSERT_EQ(oBackEnd.aUpdates.size(), 1u);
        EXPECT_EQ(oBackEnd.aUpdates[0].iOffset, uint32_t(c.iOffset));
        EXPECT_EQ(oBackEnd.aUpdates[0].iSize, uint32_t(c.iSize));
        EXPECT_EQ(oBackEnd.aUpdates[0].iOption, uint32_t(c.eOption));
        EXPECT_EQ(oRecorder.Count("UpdateHardwareVertexBuffer"), 1u);
    }
    // Only the locked ranges were uploaded, so equality here shows that no written byte was left
    // out of them.
    EXPECT_EQ(oBackEnd.oCopies.at(h).aBytes, Bytes(*b));

    // A second lock replaces the first without uploading it.
    oBackEnd.aUpdates.clear();
    ASSERT_TRUE(b->Lock(VB::kLockModeWrite, 0, 1, VB::kLockOptionNone));
    // Only the second range, 5 * 32 = 160 bytes in, is uploaded by the single Unlock(). Changes
    // made under the first lock would not reach the device this way.
    ASSERT_TRUE(b->Lock(VB::kLockModeWrite, 5, 2, VB::kLockOptionNone));
    b->Unlock();
    ASSERT_EQ(oBackEnd.aUpdates.size(), 1u);
    EXPECT_EQ(oBackEnd.aUpdates[0].iOffset, 160u);

    VBPtr e = Make(VB::kVertexFormatPNT, 0);
    EXPECT_FALSE(e->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone));
    EXPECT_EQ(aWarnings.back(), "Locking an empty vertex buffer");
}

TEST_F(GFXVertexBufferTest, DeviceCopiesAreCountedAndRebuiltAfterContextLoss)
{
    // The counters are shared by the whole program, so the test works with differences from these
    // starting values.
    const uint32_t iCount = Memory::GetDeviceAllocCount(), iSize = Memory::GetDeviceAllocSize();
    VBPtr b = Make(VB::kVertexFormatPC, 5);
    EXPECT_EQ(Memory::GetDeviceAllocCount(), iCount + 1);
    // Five vertices of 16 bytes, three position floats and one colour word each.
    EXPECT_EQ(Memory::GetDeviceAllocSize(), iSize + 80);
    // The peak may stem from an earlier and larger allocation, hence a lower bound instead of
    // equality.
    EXPECT_GE(Memory::GetMaxDeviceAllocSize(), iSize + 80);
    ASSERT_TRUE(b->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    for (uint32_t i = 0; i < 5; ++i) b->SetPosition(i, float(i), 1.0f, 2.0f);
    b->Unlock();

    b->FreeDeviceData();
    EXPECT_FALSE(b->IsSoftware());
    EXPECT_TRUE(oBackEnd.oCopies.empty());
    EXPECT_EQ(Memory::GetDeviceAllocCount(), iCount);
    // Without a device copy there is nothing to update. A copy has to be allocated first, which
    // the next line does while also filling it from the system copy.
    EXPECT_FALSE(b->UpdateDeviceData());
    ASSERT_TRUE(b->AllocDeviceData(true));
    EXPECT_EQ(oBackEnd.oCopies.at(b->GetDeviceHandle()).aBytes, Bytes(*b));

    // Usage change: a new copy of the new usage, filled at once
    ASSERT_TRUE(b->ChangeUsage(VB::kUsageDynamic));
    // One entry means that the copy with the old usage was released and not left beside the new
    // one. The handle is asked for again below because it may belong to a new copy.
    EXPECT_EQ(oBackEnd.oCopies.size(), 1u);
    EXPECT_EQ(oBackEnd.oCopies.at(b->GetDeviceHandle()).iUsage, 1u);
    EXPECT_EQ(oBackEnd.oCopies.at(b->GetDeviceHandle()).aBytes, Bytes(*b));

    // Listed with the kernel for the recovery
    const Array<GFXVertexBuffer *, 0> &aList = Kernel::GetInstance()->aContextLossVertexBuffers;
    EXPECT_TRUE(aList.Contains(b.get()));
    // The raw pointer is kept only to search the list by address after the buffer is gone; it is
    // not dereferenced. A leftover entry would make a later recovery touch a destroyed buffer.
    VB *p = b.get();
    b.reset();
    EXPECT_FALSE(aList.Contains(p));
    EXPECT_EQ(Memory::GetDeviceAllocCount(), iCount);
    EXPECT_EQ(Memory::GetDeviceAllocSize(), iSize);
}

TEST_F(GFXVertexBufferTest, RefusedDeviceCopyLeavesTheSystemCopy)
{
    // Set before the buffer is created, so that its very first device allocation is turned down.
    // Creation must still succeed with the system copy alone.
    oBackEnd.bRefuse = true;
    VBPtr b = Make(VB::kVertexFormatPNT, 4);
    EXPECT_FALSE(b->IsSoftware());
    EXPECT_FALSE(b->AllocDeviceData(true));
    ASSERT_TRUE(b->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    b->SetNormal(3, 0.0f, 1.0f, 0.0f);
    // The explicit update reports the absent device copy, while locking, writing and unlocking
    // carry on with system memory.
    EXPECT_FALSE(b->UpdateDeviceData());
    b->Unlock();
    EXPECT_EQ(Floats(*b, 3, 3, 3), (std::vector<float>{ 0.0f, 1.0f, 0.0f }));
}

TEST_F(GFXVertexBufferTest, ResizeKeepsTheFirstVertices)
{
    // Covers shrinking, growing, emptying and an unchanged count.
    struct Case { uint32_t iFrom, iTo; };
    for (const Case &c : { Case { 10, 4 }, Case { 4, 10 }, Case { 6, 0 }, Case { 5, 5 } })
    {
        SCOPED_TRACE(c.iFrom * 100 + c.iTo);
        VBPtr b = Make(VB::kVertexFormatT, c.iFrom);
        ASSERT_TRUE(b->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
        // Values start at 1 so that the kept vertex 0 can be told from the zeros that fill new
        // vertices.
        for (uint32_t i = 0; i < c.iFrom; ++i) b->SetTexCoord(i, 0, float(i + 1), -float(i + 1));
        b->Unlock();
        // Lowered on purpose: a real resize sets the usable count to the new vertex count, whereas
        // resizing to the same count leaves the 1 alone.
        b->SetUsableVertexCount(1);
        ASSERT_TRUE(b->Resize(c.iTo));
        EXPECT_EQ(b->GetVertexCount(), c.iTo);
        EXPECT_EQ(b->GetUsableVertexCount(), c.iFrom == c.iTo ? 1u : c.iTo);
        EXPECT_EQ(b->GetSystemData() == nullptr, c.iTo == 0);
        for (uint32_t i = 0; i < c.iTo; ++i)
        {
            const float f = i < c.iFrom ? float(i + 1) : 0.0f;
            EXPECT_EQ(Floats(*b, i, 0, 2), (std::vector<float>{ f, f == 0.0f ? 0.0f : -f })) << i;
        }
        // The device copy must have been resized too. The check is skipped when the resized buffer
        // has none.
        if (b->IsSoftware()) { EXPECT_EQ(oBackEnd.oCopies.at(b->GetDeviceHandle()).aBytes, Bytes(*b)); }
    }
    VBPtr b = Make(VB::kVertexFormatT, 20);
    // A usable count above the vertex count is cut down to the vertex count, here from 50 to 20.
    b->SetUsableVertexCount(50);
    EXPECT_EQ(b->GetUsableVertexCount(), 20u);
}

TEST_F(GFXVertexBufferTest, ColourAccessorsWriteTheirBytes)
{
    VBPtr b = Make(VB::kVertexFormatPCT, 1);
    ASSERT_TRUE(b->Lock(VB::kLockModeReadWrite, 0, 0, VB::kLockOptionNone));
    GFXColor c; c.SetR8G8B8A8(0x11223344u);
    GFXColor d; d.SetR8G8B8A8(0xAABBCCDDu);
    // The colour of this format lies at byte 12, behind the position. The bytes are read through
    // the locked pointer, so the lambda works only while the lock is held.
    auto At = [&]( ) { const uint8_t *p = b->GetLockedData(0) + 12; return std::vector<uint8_t>(p, p + 4); };
    b->SetColorRGBA(0, c);
    EXPECT_EQ(At(), (std::vector<uint8_t>{ 0x11, 0x22, 0x33, 0x44 }));
    EXPECT_EQ(b->GetColorRGBA(0).GetR8G8B8A8(), 0x11223344u);
    b->SetColorABGR(0, c);
    // The same colour is stored in the opposite byte order, and the matching getter turns it back.
    // Mixing the two accessor pairs would swap red with alpha and green with blue.
    EXPECT_EQ(At(), (std::vector<uint8_t>{ 0x44, 0x33, 0x22, 0x11 }));
    EXPECT_EQ(b->GetColorABGR(0).GetR8G8B8A8(), 0x11223344u);
    b->SetColorRGBA(0, c);
    b->SetColorRGB(0, d);
    // Only three bytes change and the alpha 0x44 of the earlier colour stays. The alpha setter
    // below is the complement and leaves the other three alone.
    EXPECT_EQ(At(), (std::vector<uint8_t>{ 0xAA, 0xBB, 0xCC, 0x44 }));
    b->SetColorA(0, d);
    EXPECT_EQ(At(), (std::vector<uint8_t>{ 0xAA, 0xBB, 0xCC, 0xDD }));
    b->Unlock();
}

TEST_F(GFXVertexBufferTest, SkinningWeightsNormaliseAndSort)
{
    struct Case { std::array<uint8_t, 4> in, out; bool bResult; };
    // The difference from 255 is spread evenly over the nonzero weights, and leftover units go to
    // the first ones. 200 + 50 + 10 = 260 is 5 too much: each weight loses 1, the remaining 2 come
    // off the first two, giving 198, 48 and 9. Four times 255 ends at 64 each, one too many in
    // total, so the first becomes 63. With four zeros there is nothing to spread over; the weights
    // stay and the result is false.
    const Case aCases[] =
    {
        { { 200, 50, 10, 0 },  { 198, 48, 9, 0 },   true },
        { { 100, 100, 50, 0 }, { 102, 102, 51, 0 }, true },
        { { 0, 0, 0, 0 },      { 0, 0, 0, 0 },      false },
        { { 255, 0, 0, 0 },    { 255, 0, 0, 0 },    true },
        { { 0, 0, 0, 1 },      { 0, 0, 0, 255 },    true },
        { { 255, 255, 255, 255 }, { 63, 64, 64, 64 }, true },
    };
    for (const Case &c : aCases)
    {
        std::array<uint8_t, 4> w = c.in;
        EXPECT_EQ(VB::NormalizeSkinningWeights(w[0], w[1], w[2], w[3]), c.bResult);
        EXPECT_EQ(w, c.out) << int(c.in[0]) << " " << int(c.in[1]) << " " << int(c.in[2]) << " " << int(c.in[3]);
    }

    VBPtr b = Make(VB::kVertexFormatPNTWM, 2);
    ASSERT_TRUE(b->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    const uint8_t aW[2][4] = { { 10, 200, 0, 45 }, { 0, 0, 255, 0 } }, aM[2][4] = { { 1, 2, 3, 4 }, { 7, 8, 9, 10 } };
    for (uint32_t i = 0; i < 2; ++i)
        for (uint8_t k = 0; k < 4; ++k) { b->SetSkinningWeight(i, k, aW[i][k]); b->SetSkinningMatrixIndex(i, k, aM[i][k]); }
    b->Unlock();
    // Each vertex is sorted by falling weight, cut to two influences and brought back to a sum of
    // 255. Vertex 0 becomes 200, 45 after dropping the 10; the missing 10 is shared equally, which
    // gives 205 and 50.
    b->OptimizeSkinningData(2);
    ASSERT_TRUE(b->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone));
    EXPECT_EQ((std::array<int, 4>{ b->GetSkinningWeight0(0), b->GetSkinningWeight1(0), b->GetSkinningWeight2(0), b->GetSkinningWeight3(0) }),
              (std::array<int, 4>{ 205, 50, 0, 0 }));
    // Matrix indices travel with their weights, so 2 and 4 come first. The dropped third pair has
    // its index cleared, while the fourth, whose weight was already 0, keeps index 3.
    EXPECT_EQ((std::array<int, 4>{ b->GetSkinningMatrixIndex0(0), b->GetSkinningMatrixIndex1(0), b->GetSkinningMatrixIndex2(0), b->GetSkinningMatrixIndex3(0) }),
              (std::array<int, 4>{ 2, 4, 0, 3 }));
    EXPECT_EQ((std::array<int, 4>{ b->GetSkinningMatrixIndex(1, 0), b->GetSkinningMatrixIndex(1, 1), b->GetSkinningMatrixIndex(1, 2), b->GetSkinningMatrixIndex(1, 3) }),
              (std::array<int, 4>{ 9, 0, 0, 10 }));     // the fourth pair keeps its index
    b->Unlock();
    EXPECT_EQ(b->GetSkinningMaxWeights(), 2u);
    // Counting again from the stored weights must agree with the limit that was applied: vertex 0
    // still uses two.
    b->CalculateSkinningMaxWeights();
    EXPECT_EQ(b->GetSkinningMaxWeights(), 2u);
}

TEST_F(GFXVertexBufferTest, CompareUsesTheToleranceOfEachFormat)
{
    // The d values are added to or taken from vertex 1 only; bColor and bSkin alter one colour
    // byte and one matrix index there.
    struct Case { VB::VertexFormat e; float dPos, dNrm, dTex; bool bColor, bSkin; bool bEqual; };
    // The pairs of cases bracket the tolerances: a position may differ by 5e-5 but not by 2e-4, a
    // normal or texture coordinate by 5e-4 but not by 2e-3. Colours and matrix indices get no such
    // margin, as a step of 1 already makes the vertices differ. The last two formats compare
    // unequal even for identical vertices.
    const Case aCases[] =
    {
        { VB::kVertexFormatPNT,   5e-5f, 5e-4f, 5e-4f, false, false, true  },
        { VB::kVertexFormatPNT,   2e-4f, 0.0f,  0.0f,  false, false, false },
        { VB::kVertexFormatPNT,   0.0f,  2e-3f, 0.0f,  false, false, false },
        { VB::kVertexFormatPNTT,  0.0f,  0.0f,  2e-3f, false, false, false },
        { VB::kVertexFormatPNTWM, 0.0f,  0.0f,  0.0f,  false, true,  false },
        { VB::kVertexFormatPNTWM, 5e-5f, 0.0f,  0.0f,  false, false, true  },
        { VB::kVertexFormatC,     0.0f,  0.0f,  0.0f,  true,  false, false },
        { VB::kVertexFormatC,     0.0f,  0.0f,  0.0f,  false, false, true  },
        { VB::kVertexFormatCP,    5e-5f, 0.0f,  0.0f,  false, false, true  },
        { VB::kVertexFormatTCP,   0.0f,  0.0f,  2e-3f, false, false, false },
        { VB::kVertexFormatT,     0.0f,  0.0f,  5e-4f, false, false, true  },
        { VB::kVertexFormatTNP,   0.0f,  2e-3f, 0.0f,  false, false, false },
        { VB::kVertexFormatPNCT,  0.0f,  0.0f,  0.0f,  false, false, false },   // never equal
        { VB::kVertexFormatPT,    0.0f,  0.0f,  0.0f,  false, false, false },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(int(c.e));
        VBPtr b = Make(c.e, 2);
        ASSERT_TRUE(b->Lock(VB::kLockModeReadWrite, 0, 0, VB::kLockOptionNone));
        for (uint32_t i = 0; i < 2; ++i)
        {
            if (b->HasPositionInfos()) b->SetPosition(i, 1.0f + (i ? c.dPos : 0.0f), 2.0f, 3.0f);
            if (b->HasNormalInfos()) b->SetNormal(i, 0.0f, 1.0f - (i ? c.dNrm : 0.0f), 0.0f);
            // The offset goes into each texture set the format has, so the two-set case differs in
            // both.
            for (uint8_t s = 0; s < 3; ++s) if (b->HasTexCoordInfos(s)) b->SetTexCoord(i, s, 0.5f, 0.5f + (i ? c.dTex : 0.0f));
            GFXColor k; k.SetR8G8B8A8(i && c.bColor ? 0x01020304u : 0x01020305u);
            if (b->HasColorInfos()) b->SetColorRGBA(i, k);
            if (b->HasSkinningInfos()) b->SetSkinningMatrixIndex(i, 2, i && c.bSkin ? 3 : 4);
        }
        // Runs inside the lock, so the comparison sees the values just written and does not depend
        // on an upload.
        EXPECT_EQ(b->Compare(0, 1), c.bEqual);
        b->Unlock();
    }
}

TEST_F(GFXVertexBufferTest, ChangeVertexFormatReordersComponents)
{
    VBPtr b = Make(VB::kVertexFormatPNT, 2);
    ASSERT_TRUE(b->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    b->SetPosition(1, 1.0f, 2.0f, 3.0f);
    b->SetNormal(1, 0.0f, 0.0f, 1.0f);
    b->SetTexCoord(1, 0, 0.5f, 0.25f);
    b->Unlock();
    // The target needs a colour that the source lacks, so the change is refused. The conversion on
    // the next line starts from the untouched buffer.
    EXPECT_FALSE(b->ChangeVertexFormat(VB::kVertexFormatTCP));
    ASSERT_TRUE(b->ChangeVertexFormat(VB::kVertexFormatTNP));
    // Read from the second vertex, so both the order within a vertex and the stride are checked:
    // texture, then normal, then position.
    EXPECT_EQ(Floats(*b, 1, 0, 8), (std::vector<float>{ 0.5f, 0.25f, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 3.0f }));
    EXPECT_EQ(b->GetPositionOffset(), 20);
    EXPECT_EQ(oBackEnd.oCopies.at(b->GetDeviceHandle()).aBytes, Bytes(*b));

    VBPtr c = Make(VB::kVertexFormatPCT, 1);
    ASSERT_TRUE(c->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    c->SetPosition(0, 1.0f, 2.0f, 3.0f);
    GFXColor k; k.SetR8G8B8A8(0x11223344u);
    c->SetColorRGBA(0, k);
    c->SetTexCoord(0, 0, 0.5f, 0.25f);
    c->Unlock();
    ASSERT_TRUE(c->ChangeVertexFormat(VB::kVertexFormatTCP));
    const std::vector<uint8_t> a = Bytes(*c);
    // The colour moves as four untouched bytes, from offset 12 to offset 8. Words 3 to 5 hold the
    // position afterwards.
    EXPECT_EQ(std::vector<uint8_t>(a.begin() + 8, a.begin() + 12), (std::vector<uint8_t>{ 0x11, 0x22, 0x33, 0x44 }));
    EXPECT_EQ(Floats(*c, 0, 0, 2), (std::vector<float>{ 0.5f, 0.25f }));
    EXPECT_EQ(Floats(*c, 0, 3, 3), (std::vector<float>{ 1.0f, 2.0f, 3.0f }));

    VBPtr d = Make(VB::kVertexFormatPNTT, 1);
    ASSERT_TRUE(d->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    d->SetTexCoord(0, 1, 7.0f, 8.0f);
    d->Unlock();
    const std::vector<uint8_t> aBefore = Bytes(*d);
    ASSERT_TRUE(d->ChangeVertexFormat(VB::kVertexFormatPNT));
    // Dropping the last texture set only changes how the vertex is described. The stride stays at
    // 40 and the bytes stay in place, so code walking the vertices must use GetVertexSize() and
    // not the usual 32 of this format.
    EXPECT_EQ(d->GetVertexSize(), 40u);
    EXPECT_FALSE(d->HasTexCoordInfos(1));
    EXPECT_EQ(Bytes(*d), aBefore);
    // There is no way back, even though the bytes of the second set are still stored.
    EXPECT_FALSE(d->ChangeVertexFormat(VB::kVertexFormatPNTT));

    VBPtr e = Make(VB::kVertexFormatPNT, 0);
    // An empty buffer refuses even a conversion that works with vertices, and keeps its old
    // format.
    EXPECT_FALSE(e->ChangeVertexFormat(VB::kVertexFormatTNP));
    EXPECT_EQ(e->GetVertexFormat(), VB::kVertexFormatPNT);
}

TEST_F(GFXVertexBufferTest, FixedPointTruncatesAndComesBack)
{
    struct Case { float f; int32_t iFixed; float fBack; };
    // Fixed values have 16 fraction bits: 1.5 * 65536 = 98304. Fractions are cut towards zero, so
    // 0.3 * 65536 = 19660.8 becomes 19660, and -0.00001, about -0.66, becomes 0 rather than -1.
    // 40000 is beyond the 32-bit range and ends up as INT32_MIN, the same word as the
    // representable -32768.
    const Case aCases[] =
    {
        { 1.5f, 98304, 1.5f }, { -0.00001f, 0, 0.0f }, { -1.75f, -114688, -1.75f }, { 0.3f, 19660, 19660.0f / 65536.0f },
        { 40000.0f, INT32_MIN, -32768.0f }, { -32768.0f, INT32_MIN, -32768.0f },
    };
    VBPtr b = Make(VB::kVertexFormatPCT, std::size(aCases));
    ASSERT_TRUE(b->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    GFXColor k; k.SetR8G8B8A8(0x01020304u);
    for (uint32_t i = 0; i < std::size(aCases); ++i)
    {
        b->SetPosition(i, aCases[i].f, 0.0f, 0.0f);
        b->SetColorRGBA(i, k);
        b->SetTexCoord(i, 0, 0.0f, aCases[i].f);
    }
    b->Unlock();
    // Converts the stored words in place, so it is called with the buffer unlocked and the results
    // are read under a new lock.
    b->SetUseFixedPointValues(true);
    EXPECT_TRUE(b->UseFixedPointValues());
    ASSERT_TRUE(b->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone));
    for (uint32_t i = 0; i < std::size(aCases); ++i)
    {
        EXPECT_EQ(b->GetPositionFixed(i)[0].GetFixedValue(), aCases[i].iFixed) << i;
        EXPECT_EQ(b->GetTexCoordFixed(i, 0)[1].GetFixedValue(), aCases[i].iFixed) << i;
        EXPECT_EQ(b->GetColorRGBA(i).GetR8G8B8A8(), 0x01020304u);       // the colour word stays
    }
    b->Unlock();
    b->SetUseFixedPointValues(false);
    EXPECT_FALSE(b->UseFixedPointValues());
    // Switching back does not restore the original floats. What the truncation removed is lost, so
    // 0.3 returns as 19660 / 65536 and 40000 as -32768.
    for (uint32_t i = 0; i < std::size(aCases); ++i) EXPECT_EQ(Floats(*b, i, 0, 1)[0], aCases[i].fBack) << i;
}

TEST_F(GFXVertexBufferTest, CopyRangeMatchesComponentsAndTransforms)
{
    VBPtr s = Make(VB::kVertexFormatPNCTWM, 3);
    ASSERT_TRUE(s->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    GFXColor k; k.SetR8G8B8A8(0x10203040u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        s->SetPosition(i, float(i), 1.0f, 2.0f);
        s->SetNormal(i, 0.0f, 1.0f, 0.0f);
        s->SetColorRGBA(i, k);
        s->SetTexCoord(i, 0, 0.25f, float(i));
        s->SetSkinningWeight(i, 0, 255);
        s->SetSkinningMatrixIndex(i, 0, uint8_t(i));
    }
    s->Unlock();

    // The formats differ on purpose. The source has a colour that the destination cannot hold, and
    // the destination has a second texture set that the source cannot fill.
    VBPtr d = Make(VB::kVertexFormatPNTTWM, 4);
    Matrix44 m; m.SetIdentity(); m.SetTranslation(10.0f, 0.0f, 0.0f);
    // Source vertices 1 and 2 go to destination vertices 2 and 3. The arguments are source start,
    // destination start and count.
    ASSERT_TRUE(d->CopyRange(s.get(), 1, 2, 2, &m));
    // The translation by 10 moves x from 1 to 11. The normal stays (0, 1, 0), as a direction must
    // not be shifted.
    EXPECT_EQ(Floats(*d, 2, 0, 8), (std::vector<float>{ 11.0f, 1.0f, 2.0f, 0.0f, 1.0f, 0.0f, 0.25f, 1.0f }));
    EXPECT_EQ(Floats(*d, 3, 0, 3), (std::vector<float>{ 12.0f, 1.0f, 2.0f }));
    // The vertex just before the destination range keeps its zeros.
    EXPECT_EQ(Floats(*d, 1, 0, 3), (std::vector<float>{ 0.0f, 0.0f, 0.0f }));
    // Weights lie at byte 40 of the 48-byte destination vertex and matrix indices at 44, although
    // the source keeps them at 36 and 40. The components are matched by meaning, not by offset.
    EXPECT_EQ(Bytes(*d)[3 * 48 + 40], 255);
    EXPECT_EQ(Bytes(*d)[3 * 48 + 44], 2);
    ASSERT_EQ(oBackEnd.aUpdates.back().iOffset, 96u);           // the two destination vertices only
    ASSERT_EQ(oBackEnd.aUpdates.back().iSize, 96u);
    // The copy locks its source for reading and has to release it, both here and after the refused
    // calls below.
    EXPECT_FALSE(s->IsLocked());

    VBPtr e = Make(VB::kVertexFormatPNCTWM, 3);
    ASSERT_TRUE(e->CopyRange(s.get(), 0, 0, 3, nullptr));
    EXPECT_EQ(Bytes(*e), Bytes(*s));
    EXPECT_FALSE(e->CopyRange(s.get(), 2, 0, 2, nullptr));      // source range past its end
    EXPECT_FALSE(e->CopyRange(s.get(), 0, 2, 2, nullptr));      // destination range past its end
    EXPECT_FALSE(s->IsLocked());
    EXPECT_FALSE(e->CopyRange(nullptr, 0, 0, 1, nullptr));
    // Refused even though the two ranges do not overlap: a buffer cannot be its own source, since
    // it holds just one lock at a time.
    EXPECT_FALSE(e->CopyRange(e.get(), 0, 1, 1, nullptr));
}

TEST_F(GFXVertexBufferTest, TexCoordFlipAndColourAnalysis)
{
    VBPtr b = Make(VB::kVertexFormatPCT, 2);
    ASSERT_TRUE(b->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    b->SetTexCoord(0, 0, 0.25f, 0.75f);
    GFXColor k; k.SetR8G8B8A8(0x000000FFu);
    b->SetColorRGBA(0, k);
    b->SetColorRGBA(1, k);
    b->Unlock();
    b->FlipTexCoords(false, true);
    // Flipping replaces a coordinate by 1 minus itself, so 0.75 becomes 0.25. Only the second
    // coordinate is affected here and only the first one in the next call.
    EXPECT_EQ(Floats(*b, 0, 4, 2), (std::vector<float>{ 0.25f, 0.25f }));
    b->FlipTexCoords(true, false);
    EXPECT_EQ(Floats(*b, 0, 4, 2), (std::vector<float>{ 0.75f, 0.25f }));

    // Both start as true, so the checks below prove that the function writes its results even when
    // it finds nothing.
    bool bColor = true, bTranslucent = true;
    b->AnalyzeColorValues(bColor, bTranslucent);
    EXPECT_FALSE(bColor);
    EXPECT_FALSE(bTranslucent);
    // One step away from opaque black: green is 1 and alpha is 254. That already counts as colour
    // and as translucency.
    k.SetR8G8B8A8(0x000100FEu);
    // Locks just the second vertex, so index 0 in the next line is vertex 1. The first vertex
    // stays opaque black, and a single differing vertex must be enough.
    ASSERT_TRUE(b->Lock(VB::kLockModeWrite, 1, 1, VB::kLockOptionNone));
    b->SetColorRGBA(0, k);
    b->Unlock();
    b->AnalyzeColorValues(bColor, bTranslucent);
    EXPECT_TRUE(bColor);
    EXPECT_TRUE(bTranslucent);
    VBPtr n = Make(VB::kVertexFormatPNT, 1);
    // Both flags are still true from the call before. A format without colour has to set them to
    // false instead of leaving them alone.
    n->AnalyzeColorValues(bColor, bTranslucent);
    EXPECT_FALSE(bColor || bTranslucent);
}
