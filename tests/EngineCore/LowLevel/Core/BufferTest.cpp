/*
 * Checks Buffer, a growable byte array with editing, searching, key and file functions, and
 * CommandBuffer, which writes typed values as bytes and reads them back through a cursor. Values
 * carry no type tags, so reads must follow the order of the writes. The file tests work in the
 * system's temporary directory and remove what they create at their end. The dump test also
 * installs a fault hook in FileSystem_Posix, which is shared state and has to be cleared again
 * after each use.
 */
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "Platform/Posix/FileSystem_Posix.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

using namespace Corvane::EngineCore;

namespace {

// Takes the length from the buffer, since the bytes have no terminator and may contain zeros.
std::string Text( const Buffer &b )
{
    return std::string(reinterpret_cast<const char *>(b.GetData()), b.GetDataSize());
}

Buffer Make( const char *p )
{
    Buffer b;
    b.AddData(uint32_t(std::strlen(p)), p);
    return b;
}

// A name with a directory that doesn't exist, such as "missing/none.bin", gives a path that can't
// be opened or created.
std::string TempPath( const char *pName )
{
    return (std::filesystem::temp_directory_path() / (std::string("velmo_buffer_") + pName)).string();
}

} // namespace

TEST(Buffer, GrowsExactlyAndCountsItsStorage)
{
    const uint32_t iCount = Memory::GetAllocCount();
    {
        Buffer b;
        EXPECT_TRUE(b.AddData(0, "x"));
        EXPECT_EQ(b.GetCapacity(), 0u);
        EXPECT_EQ(b.GetData(), nullptr);
        EXPECT_TRUE(b.AddData(3, "abc"));
        EXPECT_EQ(b.GetCapacity(), 3u);
        EXPECT_TRUE(b.AddData(2, nullptr));     // size grows, bytes unset
        EXPECT_EQ(b.GetDataSize(), 5u);
        EXPECT_EQ(b.GetCapacity(), 5u);
        // Growing from 3 to 5 bytes replaces the storage, so one allocation remains.
        EXPECT_EQ(Memory::GetAllocCount(), iCount + 1);
        EXPECT_TRUE(b.Reserve(100));
        EXPECT_EQ(b.GetCapacity(), 100u);
        // Lowering the size leaves the capacity at 100; only FreeExtra gives the rest back.
        b.SetDataSize(3);
        b.FreeExtra();
        EXPECT_EQ(b.GetCapacity(), 3u);
        EXPECT_EQ(Text(b), "abc");
        b.Empty(false);
        EXPECT_EQ(b.GetCapacity(), 3u);
        b.Empty(true);
        EXPECT_EQ(b.GetCapacity(), 0u);
        EXPECT_EQ(Memory::GetAllocCount(), iCount);
        // Leaves storage behind on purpose, so that the count after the scope proves the
        // destructor frees it.
        b.AddData(1, "z");
    }
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
}

TEST(Buffer, GetDataPastSizeGivesStart)
{
    Buffer b = Make("abcd");
    EXPECT_EQ(b.GetData(2), b.GetData() + 2);
    // An offset equal to the size already falls back to the start, so GetData(size) can't serve as
    // an end pointer.
    EXPECT_EQ(b.GetData(4), b.GetData());
    EXPECT_EQ(b.GetData(99), b.GetData());
}

TEST(Buffer, InsertWriteAndRemove)
{
    Buffer b = Make("abef");
    EXPECT_TRUE(b.InsertDataAt(2, "cd", 2));
    EXPECT_EQ(Text(b), "abcdef");
    // Opens one byte at offset 0 with unset content, so it is filled before the text is compared.
    EXPECT_TRUE(b.InsertHoleAt(1, 0));
    b.GetData()[0] = '_';
    EXPECT_EQ(Text(b), "_abcdef");
    EXPECT_TRUE(b.InsertDataAt(0, nullptr, 0));
    // A null source is accepted only with a size of zero, unlike AddData, which grows the size and
    // leaves the bytes unset.
    EXPECT_FALSE(b.InsertDataAt(1, nullptr, 0));
    EXPECT_FALSE(b.WriteDataAt(1, nullptr, 0));
    EXPECT_FALSE(b.InsertDataAt(1, "x", 8));        // past the size
    // Seven bytes are held, so offset 6 overwrites the last one and adds one more.
    EXPECT_TRUE(b.WriteDataAt(2, "XY", 6));         // runs past the size
    EXPECT_EQ(Text(b), "_abcdeXY");
    EXPECT_TRUE(b.WriteDataAt(1, "!", 10));         // past the size: gap is zero-filled
    EXPECT_EQ(b.GetDataSize(), 11u);
    EXPECT_EQ(Text(b), std::string("_abcdeXY\0\0!", 11));
    // The second argument is an exclusive end: bytes 6 to 10 go and six remain.
    EXPECT_TRUE(b.RemoveMid(6, 11));
    EXPECT_EQ(Text(b), "_abcde");
    // An end past the size of six is refused and nothing is removed, whereas RemoveLeft further
    // down accepts 50 and just empties the buffer.
    EXPECT_FALSE(b.RemoveMid(4, 7));
    EXPECT_TRUE(b.RemoveLeft(1));
    EXPECT_EQ(Text(b), "abcde");
    Buffer m;
    EXPECT_TRUE(b.Mid(1, 4, m));
    EXPECT_EQ(Text(m), "bcd");
    EXPECT_FALSE(b.Mid(3, 9, m));
    EXPECT_TRUE(b.RemoveLeft(50));
    EXPECT_EQ(b.GetDataSize(), 0u);
}

TEST(Buffer, FindData)
{
    Buffer b = Make("abcabc");
    // Results count from the start of the buffer, not from the start offset: "abc" searched from 1
    // is found at 3. "cab" begins at 2, before its start offset of 3, so it isn't found.
    struct Case { const char *pattern; uint32_t start; int32_t result; } aCases[] = {
        { "abc", 0, 0 }, { "abc", 1, 3 }, { "abcabc", 0, 0 }, { "abcabcx", 0, -1 }, { "c", 5, 5 },
        { "c", 6, -1 }, { "bca", 0, 1 }, { "x", 0, -1 }, { "cab", 3, -1 },
    };
    for (const Case &c : aCases)
        EXPECT_EQ(b.FindData(uint32_t(std::strlen(c.pattern)), c.pattern, c.start), c.result) << c.pattern << " " << c.start;
    EXPECT_EQ(b.FindData(1, nullptr, 0), -1);
}

TEST(Buffer, ApplyKeyIsItsOwnInverseAndCutAtSize)
{
    Buffer b = Make("0123456789");
    const uint8_t aKey[3] = { 0x10, 0x20, 0x40 };
    // Arguments are key size, key, first byte, length and first key index. Byte 2 uses key[1],
    // byte 3 key[2], and byte 4 wraps to key[0]. The length of 100 is cut at the ten bytes held,
    // so byte 9 is the last one changed, with key[(7 + 1) % 3] = key[2].
    EXPECT_TRUE(b.ApplyKey(3, aKey, 2, 100, 1));
    EXPECT_EQ(b.GetData()[0], '0');
    EXPECT_EQ(b.GetData()[2], '2' ^ 0x20);
    EXPECT_EQ(b.GetData()[3], '3' ^ 0x40);
    EXPECT_EQ(b.GetData()[4], '4' ^ 0x10);
    EXPECT_EQ(b.GetData()[9], '9' ^ 0x40);
    EXPECT_TRUE(b.ApplyKey(3, aKey, 2, 100, 1));
    EXPECT_EQ(Text(b), "0123456789");
    EXPECT_FALSE(b.ApplyKey(0, aKey, 0, 4, 0));     // empty key: nothing done
    EXPECT_FALSE(b.ApplyKey(3, aKey, 11, 4, 0));
    EXPECT_EQ(Text(b), "0123456789");
}

TEST(Buffer, AssignmentCopies)
{
    Buffer a = Make("hello"), b = Make("12345"), c = Make("xy");
    b = a;
    EXPECT_EQ(Text(b), "hello");
    c = a;
    EXPECT_EQ(Text(c), "hello");
    // Changing the source afterwards shows that the copy has its own storage.
    a.GetData()[0] = 'j';
    EXPECT_EQ(Text(c), "hello");
    Buffer e;
    c = e;
    EXPECT_EQ(c.GetDataSize(), 0u);
}

TEST(Buffer, FileRoundTripAndLoads)
{
    const std::string sPath = TempPath("file.bin"), sEmpty = TempPath("empty.bin");
    Buffer b = Make("0123456789");
    ASSERT_TRUE(b.DumpToFile(sPath.c_str()));
    ASSERT_TRUE(Make("ab").AppendToFile(sPath.c_str()));
    ASSERT_TRUE(Buffer().DumpToFile(sEmpty.c_str()));

    Buffer r;
    // A length of zero means everything from the offset to the end.
    EXPECT_TRUE(r.LoadFromFile(sPath.c_str(), 0, 0));
    EXPECT_EQ(Text(r), "0123456789ab");
    EXPECT_TRUE(r.LoadFromFile(sPath.c_str(), 3, 4));
    EXPECT_EQ(Text(r), "3456");
    EXPECT_TRUE(r.LoadFromFile(sPath.c_str(), 8, 100));    // explicit length past the end: what is there
    EXPECT_EQ(Text(r), "89ab");
    EXPECT_TRUE(r.LoadFromFile(sPath.c_str(), 50, 4));     // nothing read: still success, empty
    EXPECT_EQ(r.GetDataSize(), 0u);
    EXPECT_EQ(r.GetCapacity(), 0u);
    // Asking for the rest fails when nothing is left, while an explicit length that reads nothing
    // succeeds, as above.
    EXPECT_FALSE(r.LoadFromFile(sPath.c_str(), 12, 0));    // rest is empty
    EXPECT_FALSE(r.LoadFromFile(sPath.c_str(), 40, 0));    // offset past the end
    EXPECT_FALSE(r.LoadFromFile(sEmpty.c_str(), 0, 0));
    // The casts choose between the path and the FILE overloads, which a bare nullptr would leave
    // ambiguous.
    EXPECT_FALSE(r.LoadFromFile(static_cast<const char *>(nullptr), 0, 0));
    EXPECT_FALSE(r.LoadFromFile(static_cast<FILE *>(nullptr), 0, 0));
    EXPECT_FALSE(r.LoadFromFile(TempPath("missing/none.bin").c_str(), 0, 0));
    EXPECT_FALSE(b.DumpToFile(TempPath("missing/none.bin").c_str()));
    EXPECT_FALSE(b.DumpToFile(nullptr));
    std::remove(sPath.c_str());
    std::remove(sEmpty.c_str());
}

TEST(Buffer, LoadsInChunksAcrossTheChunkSize)
{
    const std::string sPath = TempPath("big.bin");
    Buffer b;
    // Two full chunks and a short third one. The null source only sets the size; the loop fills in
    // the bytes.
    b.AddData(Buffer::kLoadChunkSize * 2 + 17, nullptr);
    // i * 7 alone repeats every 256 bytes. The shifted term adds one per 2048 bytes, so byte 0 is
    // 0 and byte 2048 is 1, and data put in the wrong place shows up.
    for (uint32_t i = 0; i < b.GetDataSize(); ++i) b.GetData()[i] = uint8_t(i * 7 + (i >> 11));
    ASSERT_TRUE(b.DumpToFile(sPath.c_str()));
    Buffer r;
    // The offset of 5 keeps the chunks read from lining up with multiples of the chunk size in the
    // file.
    ASSERT_TRUE(r.LoadFromFile(sPath.c_str(), 5, 0));
    ASSERT_EQ(r.GetDataSize(), b.GetDataSize() - 5);
    EXPECT_EQ(std::memcmp(r.GetData(), b.GetData() + 5, r.GetDataSize()), 0);
    std::remove(sPath.c_str());
}

TEST(CommandBuffer, TypedValuesRoundTrip)
{
    CommandBuffer c;
    int iLocal = 0;
    // Only the low byte is kept, so 0x1FF reads back as 0xFF.
    c.Write_uint8(0x1FF);
    c.Write_string("name");
    c.Write_float(2.5f);
    c.Write_int16(-2);
    c.Write_uint32(0xDEADBEEF);
    c.Write_pointer(&iLocal);
    c.Write_string(nullptr);
    c.Write_int8(-128);
    // A string takes a 4-byte length, its text and a terminator, so "name" needs 4 + 5. A null
    // string is just the length, 4 bytes, and reads back as an empty text rather than null.
    EXPECT_EQ(c.GetSize(), 1u + 4 + 5 + 4 + 2 + 4 + CommandBuffer::kPointerSize + 4 + 1);
    EXPECT_EQ(CommandBuffer::kPointerSize, 8u);

    EXPECT_EQ(c.Read_uint8(), 0xFF);
    EXPECT_STREQ(c.Read_string(), "name");
    EXPECT_EQ(c.Read_float(), 2.5f);
    EXPECT_EQ(c.Read_int16(), -2);
    EXPECT_EQ(c.Read_uint32(), 0xDEADBEEFu);
    EXPECT_EQ(c.Read_pointer(), &iLocal);
    EXPECT_STREQ(c.Read_string(), "");
    EXPECT_EQ(c.Read_int8(), -128);
    EXPECT_EQ(c.GetReadCursorPosition(), c.GetSize());
    EXPECT_FALSE(c.HasReadError());
}

TEST(CommandBuffer, BytesAreLittleEndianAtNaturalWidth)
{
    CommandBuffer c;
    c.Write_uint16(0x0102);
    c.Write_uint32(0x03040506);
    c.Write_string("ab");
    // The length field of "ab" is 3 because it includes the terminator.
    const uint8_t aExpected[] = { 0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 0x03, 0, 0, 0, 'a', 'b', 0 };
    ASSERT_EQ(c.GetSize(), sizeof(aExpected));
    EXPECT_EQ(std::memcmp(c.GetData(), aExpected, sizeof(aExpected)), 0);
}

TEST(CommandBuffer, WritesAtOffsets)
{
    CommandBuffer c;
    c.Write_uint32(0);
    c.Write_uint32(0, 0xAABBCCDD);              // in place
    // Bytes 3 and 4 are written into a size of 4: 0x22 replaces 0xAA and 0x11 extends the stream.
    c.Write_uint16(3, 0x1122);                  // runs past the end: extends
    c.Write_uint8(5, 0x33);                     // offset equal to the size: appends
    const uint8_t aExpected[] = { 0xDD, 0xCC, 0xBB, 0x22, 0x11, 0x33 };
    ASSERT_EQ(c.GetSize(), sizeof(aExpected));
    EXPECT_EQ(std::memcmp(c.GetData(), aExpected, sizeof(aExpected)), 0);
    c.Write_string(2, "xy");
    // Offset 2 plus 4 length bytes, two letters and a terminator ends at 9.
    EXPECT_EQ(c.GetSize(), 9u);
    c.SetReadCursorPosition(2);
    EXPECT_STREQ(c.Read_string(), "xy");

    // A text that would end past 4 GiB is dropped whole, never wrapped over the start
    c.Write_string(0xFFFFFFFDu, "ab");
    // 0xFFFFFFFD plus the 7 bytes needed would wrap to 4 in 32 bits, inside the data already
    // written.
    EXPECT_EQ(c.GetSize(), 9u);
    c.SetReadCursorPosition(2);
    EXPECT_STREQ(c.Read_string(), "xy");
}

TEST(CommandBuffer, ReadsPastTheEndYieldZeroAndFlag)
{
    CommandBuffer c;
    c.Write_uint16(0x4142);
    EXPECT_EQ(c.Read_uint32(), 0u);             // would run past the end
    EXPECT_TRUE(c.HasReadError());
    // A failed read moves the cursor to the end, so later reads fail too instead of decoding
    // leftover bytes. Clearing the flag doesn't move it back, which is why the cursor is reset
    // separately.
    EXPECT_EQ(c.GetReadCursorPosition(), 2u);
    c.ClearReadError();
    c.SetReadCursorPosition(0);
    EXPECT_EQ(c.Read_uint16(), 0x4142);
    EXPECT_EQ(c.Read_uint8(), 0u);              // at the end: not the start of the stream
    EXPECT_TRUE(c.HasReadError());
    EXPECT_EQ(c.Read_uint16(), 0u);             // the flag stays
    EXPECT_TRUE(c.HasReadError());
    EXPECT_EQ(c.Read_pointer(), nullptr);
}

TEST(CommandBuffer, HostileStringLengths)
{
    // Explicit sizes keep the zero bytes in the strings. The literals are split because a hex
    // escape would otherwise take in the following 'a' and 'b' as digits.
    struct Case { std::string bytes; } aCases[] = {
        { std::string("\xff\xff\xff\xff" "ab", 6) },        // length far past the data
        { std::string("\x03\x00\x00\x00" "ab", 6) },        // one byte short
        { std::string("\x02\x00\x00\x00" "ab", 6) },        // no terminator inside the length
        { std::string("\x05\x00", 2) },                     // truncated length
    };
    for (const Case &k : aCases)
    {
        CommandBuffer c;
        c.AddData(uint32_t(k.bytes.size()), k.bytes.data());
        EXPECT_STREQ(c.Read_string(), "");
        EXPECT_TRUE(c.HasReadError());
    }
}

TEST(CommandBuffer, CursorMovesAndAssignment)
{
    CommandBuffer c;
    c.Write_uint32(1);
    c.Write_uint32(2);
    c.IncReadCursorPosition(4);
    CommandBuffer d;
    d = c;
    // Assignment carries the read cursor along with the bytes.
    EXPECT_EQ(d.GetReadCursorPosition(), 4u);
    EXPECT_EQ(d.Read_uint32(), 2u);
    // Moving back further than the current position stops at zero instead of wrapping.
    d.DecReadCursorPosition(100);
    EXPECT_EQ(d.GetReadCursorPosition(), 0u);
    EXPECT_EQ(d.Read_uint32(), 1u);
}

TEST(Buffer, InterruptedDumpKeepsTheOldFile)
{
    const std::string sPath = TempPath("kept.bin");
    ASSERT_TRUE(Make("old contents").DumpToFile(sPath.c_str()));
    // Fails one step of the dump per round. After each, the old contents must be intact and no
    // temporary file left over.
    for (const char *pStep : { "write", "sync", "close", "rename" })
    {
        // Static storage lets the lambda read the name without capturing it.
        static const char *pFailing;
        pFailing = pStep;
        FileSystem_Posix::SetFaultHook([](const char *p) { return std::strcmp(p, pFailing) != 0; });
        EXPECT_FALSE(Make("new").DumpToFile(sPath.c_str())) << pStep;
        // Cleared before the load so that the check itself runs without injected faults.
        FileSystem_Posix::SetFaultHook(nullptr);
        Buffer r;
        ASSERT_TRUE(r.LoadFromFile(sPath.c_str(), 0, 0));
        EXPECT_EQ(Text(r), "old contents") << pStep;
        EXPECT_FALSE(std::filesystem::exists(sPath + ".tmp")) << pStep;
    }
    // Names from packs and scripts may use backslashes.
    std::string sBackslashed = sPath;
    sBackslashed[sBackslashed.rfind('/')] = '\\';
    Buffer r;
    EXPECT_TRUE(r.LoadFromFile(sBackslashed.c_str(), 0, 0));
    std::remove(sPath.c_str());
}

// Bytes taken from the buffer itself stay valid while the storage grows under them.
TEST(Buffer, EditsWithItsOwnBytes)
{
    Buffer b = Make("abcd");
    // Trims the capacity to the size, so the next edit has to grow the storage its source pointer
    // refers to.
    b.FreeExtra();
    EXPECT_TRUE(b.AddData(4, b.GetData()));
    EXPECT_EQ(Text(b), "abcdabcd");
    b.FreeExtra();
    EXPECT_TRUE(b.WriteDataAt(4, b.GetData(), 6));
    EXPECT_EQ(Text(b), "abcdababcd");
    b.FreeExtra();
    // The source "bcd" straddles the insertion point: 'b' stays at offset 1 while "cd" is shifted
    // along with the tail, yet the original three bytes must be inserted.
    EXPECT_TRUE(b.InsertDataAt(3, b.GetData(1), 2));
    EXPECT_EQ(Text(b), "abbcdcdabab" "cd");

    // A text read from a command buffer written back into it.
    CommandBuffer c;
    c.Write_string("forwarded");
    c.FreeExtra();
    // The read leaves the cursor behind the first text, so the next read returns the copy appended
    // here.
    c.Write_string(c.Read_string());
    EXPECT_STREQ(c.Read_string(), "forwarded");
    EXPECT_FALSE(c.HasReadError());
}
