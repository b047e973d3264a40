/*
 * Checks a reference-counted block of pixels whose byte size is the pixel count times the size of
 * its format. Lock tests a range and sets the start address that GetLockedData counts from, while
 * Unlock or a refused Lock takes that address away. The tests read the global allocation counters
 * before and after, which shows both how much a buffer takes and that its last Release gives it
 * back. Log lines are gathered through callbacks, so the number and wording of the messages are
 * part of what is checked.
 */
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using PB = GFXPixelBuffer;

namespace {

// Collects log lines of all levels for the length of a test.
class GFXPixelBufferTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // The list is static because the lambdas below capture nothing and couldn't reach a member
        // of the fixture. It therefore outlives each test and has to be emptied here.
        aLines.clear();
        // A line is the level letter, the code and the text, so a warning with code 1 starts with
        // "W1 ".
        Log::SetWarningCallback([]( int c, const char *p ) { aLines.push_back("W" + std::to_string(c) + " " + p); });
        Log::SetErrorCallback([]( int c, const char *p ) { aLines.push_back("E" + std::to_string(c) + " " + p); });
    }
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        Log::SetErrorCallback(nullptr);
    }
    static std::vector<std::string> aLines;
};
std::vector<std::string> GFXPixelBufferTest::aLines;

} // namespace

TEST_F(GFXPixelBufferTest, CreateSizesTheDataByFormat)
{
    const struct { PB::PixelFormat e; uint8_t iSize; } kCases[] = {
        { PB::kPixelFormatR8G8B8, 3 }, { PB::kPixelFormatR8G8B8A8, 4 }, { PB::kPixelFormatB8G8R8, 3 }, { PB::kPixelFormatB8G8R8A8, 4 },
    };
    for (const auto &o : kCases)
    {
        const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
        PB *p = nullptr;
        ASSERT_TRUE(PB::Create(100, o.e, &p));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetRefCount(), 1u);
        EXPECT_EQ(p->GetPixelCount(), 100u);
        EXPECT_EQ(p->GetPixelFormat(), o.e);
        EXPECT_EQ(p->GetPixelSize(), o.iSize);
        EXPECT_EQ(p->GetBufferSize(), 100u * o.iSize);
        // The object at its size, the data with its 4-byte header.
        EXPECT_EQ(Memory::GetAllocCount(), iCount + 2);
        // For 100 pixels of 3 bytes the counter grows by sizeof(PB) + 300 + 4.
        EXPECT_EQ(Memory::GetAllocSize(), iSize + sizeof(PB) + 100 * o.iSize + 4);
        // This pair takes the count from 1 to 2 and back, which must free nothing. The Release
        // after it drops the last reference and frees both blocks.
        p->AddRef();
        p->Release();
        EXPECT_EQ(Memory::GetAllocCount(), iCount + 2);
        p->Release();
        EXPECT_EQ(Memory::GetAllocCount(), iCount);
        EXPECT_EQ(Memory::GetAllocSize(), iSize);
    }
    EXPECT_TRUE(aLines.empty());
}

TEST_F(GFXPixelBufferTest, LockComputesThePointerOfARange)
{
    PB *p = nullptr;
    ASSERT_TRUE(PB::Create(100, PB::kPixelFormatR8G8B8, &p));
    EXPECT_EQ(p->GetLockedData(0), nullptr);
    ASSERT_TRUE(p->Lock(PB::kLockModeRead, 0, 0));              // whole buffer
    uint8_t *pStart = p->GetLockedData(0);
    ASSERT_NE(pStart, nullptr);
    pStart[299] = 0x5A;                                         // last byte is ours
    // Locking again without an Unlock replaces the range. Pixel 10 of 3 bytes starts at byte 30,
    // and index 2 counts from there, so it gives 30 + 6 = 36.
    ASSERT_TRUE(p->Lock(PB::kLockModeWrite, 10, 5));
    EXPECT_EQ(p->GetLockedData(0), pStart + 30);
    EXPECT_EQ(p->GetLockedData(2), pStart + 36);
    const PB *q = p;
    EXPECT_EQ(q->GetLockedData(2), pStart + 36);
    // The last pixel starts at byte 297, so its byte 2 is byte 299, the one written above.
    ASSERT_TRUE(p->Lock(PB::kLockModeReadWrite, 99, 1));
    EXPECT_EQ(p->GetLockedData(0)[2], 0x5A);
    p->Unlock();
    EXPECT_EQ(p->GetLockedData(0), nullptr);
    p->Release();
    EXPECT_TRUE(aLines.empty());
}

TEST_F(GFXPixelBufferTest, LocksOutsideTheBufferAreRefused)
{
    PB *p = nullptr;
    ASSERT_TRUE(PB::Create(100, PB::kPixelFormatB8G8R8A8, &p));
    // A count of 0 means the whole buffer only together with start 0, so { 1, 0 } is refused. The
    // last two would pass a check made in 32 bits: 0xFFFFFFFF + 2 wraps to 1 and 50 + 0xFFFFFFFF
    // wraps to 49.
    const uint32_t kRanges[][2] = { { 100, 1 }, { 95, 6 }, { 1, 0 }, { 0, 101 }, { 0xFFFFFFFF, 2 }, { 50, 0xFFFFFFFF } };
    for (const auto &r : kRanges)
    {
        // A good lock comes first, so the null address below shows that a refused lock also ends
        // the earlier one.
        ASSERT_TRUE(p->Lock(PB::kLockModeRead, 0, 0));
        EXPECT_FALSE(p->Lock(PB::kLockModeRead, r[0], r[1])) << r[0] << "+" << r[1];
        EXPECT_EQ(p->GetLockedData(0), nullptr);
    }
    EXPECT_EQ(aLines.size(), 6u);
    EXPECT_EQ(aLines[0], "W1 Locking pixels 100 to 100 of a pixel buffer of 100 pixels");
    // 95 + 5 is exactly 100, the largest end that fits.
    EXPECT_TRUE(p->Lock(PB::kLockModeRead, 95, 5));
    p->Release();
}

TEST_F(GFXPixelBufferTest, EmptyBufferHasNoDataAndDoesNotLock)
{
    const uint32_t iCount = Memory::GetAllocCount();
    PB *p = nullptr;
    ASSERT_TRUE(PB::Create(0, PB::kPixelFormatR8G8B8, &p));
    EXPECT_EQ(Memory::GetAllocCount(), iCount + 1);             // the object only
    EXPECT_EQ(p->GetBufferSize(), 0u);
    // Start and count 0 ask for the whole buffer, but here there are no bytes to point to, so this
    // is refused with a warning as well.
    EXPECT_FALSE(p->Lock(PB::kLockModeRead, 0, 0));
    EXPECT_FALSE(p->Lock(PB::kLockModeRead, 0, 4));
    EXPECT_EQ(p->GetLockedData(0), nullptr);
    EXPECT_EQ(aLines, (std::vector<std::string>{ "W1 Locking an empty pixel buffer", "W1 Locking an empty pixel buffer" }));
    p->Release();
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
}

TEST_F(GFXPixelBufferTest, UnknownFormatOrOversizedDataFails)
{
    const uint32_t iCount = Memory::GetAllocCount();
    for (uint32_t e : { 0u, 5u, 0xFFFFFFFFu })
    {
        PB *p = nullptr;
        EXPECT_FALSE(PB::Create(100, PB::PixelFormat(e), &p));
        ASSERT_NE(p, nullptr);                                  // kept for the caller to release
        EXPECT_EQ(p->GetPixelSize(), 0);
        EXPECT_EQ(p->GetBufferSize(), 0u);
        EXPECT_FALSE(p->Lock(PB::kLockModeRead, 0, 0));
        p->Release();
    }
    // One line for each of the three formats, although both Create and Lock fail for each.
    EXPECT_EQ(aLines, std::vector<std::string>(3, "E0 Unknown pixel buffer pixel format"));
    aLines.clear();

    // Byte counts beyond 32 bits are refused before anything is allocated.
    for (const auto &o : { std::pair<uint32_t, PB::PixelFormat>{ 0x40000000u, PB::kPixelFormatR8G8B8A8 }, { 0xFFFFFFFFu, PB::kPixelFormatR8G8B8 } })
    {
        // In 32 bits 0x40000000 * 4 would wrap to 0 and 0xFFFFFFFF * 3 to 0xFFFFFFFD, so the
        // product must be tested at a greater width.
        PB *p = nullptr;
        EXPECT_FALSE(PB::Create(o.first, o.second, &p));
        ASSERT_NE(p, nullptr);
        // The requested count stays readable although there is no data, so a count above 0 doesn't
        // mean that the buffer can be locked.
        EXPECT_EQ(p->GetPixelCount(), o.first);
        EXPECT_FALSE(p->Lock(PB::kLockModeRead, 0, 1));
        EXPECT_EQ(p->GetLockedData(0), nullptr);
        p->Release();
    }
    EXPECT_EQ(aLines, std::vector<std::string>(2, "E0 Not enough memory to allocate pixel buffer data"));
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
}

TEST_F(GFXPixelBufferTest, AccessorsByFormatAndDestructionGiveTheCountersBack)
{
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    // Plain numbers pin the values of the formats: 1 to 4 are known, and 0 and 5 on either side
    // have a pixel size of 0.
    const struct { uint32_t e; uint8_t iPixelSize; } kCases[] = { { 0, 0 }, { 1, 3 }, { 2, 4 }, { 3, 3 }, { 4, 4 }, { 5, 0 } };
    for (const auto &o : kCases)
    {
        SCOPED_TRACE(o.e);
        PB *p = nullptr;
        EXPECT_EQ(PB::Create(100, PB::PixelFormat(o.e), &p), o.iPixelSize != 0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetPixelCount(), 100u);
        EXPECT_EQ(uint32_t(p->GetPixelFormat()), o.e);
        EXPECT_EQ(p->GetPixelSize(), o.iPixelSize);
        EXPECT_EQ(p->GetBufferSize(), 100u * o.iPixelSize);
        if (o.iPixelSize != 0)
        {
            ASSERT_TRUE(p->Lock(PB::kLockModeWrite, 0, 0));
            uint8_t *pStart = p->GetLockedData(0);
            EXPECT_EQ(p->GetLockedData(10), pStart + 10 * o.iPixelSize);
            EXPECT_EQ(static_cast<const PB *>(p)->GetLockedData(99), pStart + 99 * o.iPixelSize);
            p->Unlock();
        }
        else EXPECT_EQ(p->GetLockedData(7), nullptr);           // nothing to lock: no address
        // A failed Create also leaves an object with one reference, so the counters only return to
        // their start if it is released too.
        p->Release();
        EXPECT_EQ(Memory::GetAllocCount(), iCount);
        EXPECT_EQ(Memory::GetAllocSize(), iSize);
    }
}
