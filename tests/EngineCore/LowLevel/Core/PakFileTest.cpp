/*
 * Builds packs in memory with PakWriter, or takes them from hex text, loads them through PakFile
 * and compares what comes back with what went in. Most tests go through LoadMemory and Read;
 * others write the pack to a temporary folder, because loading from a file and the IsValid check
 * follow paths of their own. Damaged packs are made by changing bytes at known header or table
 * positions. The second half covers plug-ins inside a pack, which the loader checks, writes to
 * disk and takes out of the entry table. Log callbacks collect warnings and messages so that tests
 * can tell one refusal from another.
 */
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/CodeSigning.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "tools/lib/PakWriter.h"
#include "tools/lib/TestPki.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Corvane::Tools::PakWriter;
using Corvane::Tools::TestPki;

namespace {

std::vector<uint8_t> FromHex( const char *p )
{
    std::vector<uint8_t> a;
    // Takes two digits at a time and drops a single digit left at the end. A pair that does not
    // start with a hex digit makes std::stoi throw, which fails the test.
    for (; p[0] && p[1]; p += 2) a.push_back(uint8_t(std::stoi(std::string(p, 2), nullptr, 16)));
    return a;
}

Buffer ToBuffer( const std::vector<uint8_t> &a )
{
    Buffer b;
    b.AddData(uint32_t(a.size()), a.data());
    return b;
}

std::string Pattern( size_t n, uint32_t iSeed = 1 )
{
    std::string s(n, '\0');
    uint32_t x = iSeed;
    // A linear congruential step that wraps at 32 bits; the top byte is taken because the low bits
    // of such a sequence repeat quickly. The same length and seed give the same bytes, so a test
    // can call Pattern again instead of keeping the data.
    for (char &c : s) { x = x * 1103515245u + 12345u; c = char(x >> 24); }
    return s;
}

std::unique_ptr<PakFile> LoadMemory( const std::vector<uint8_t> &a, uint32_t iStart = 0, bool bAlternate = false )
{
    std::unique_ptr<PakFile> p(new PakFile);
    // This buffer ends with the function, so every later read through the returned pack happens
    // after the caller's data is gone.
    Buffer b = ToBuffer(a);
    if (!p->LoadPakFile(b, bAlternate, nullptr, String("gam"), iStart, nullptr)) return nullptr;
    // Needed before any read: with the pak system off, lookups fail even on a loaded pack. A pack
    // that fails to load is returned as null instead.
    p->SetUsePakSystem(true);
    return p;
}

std::string Read( PakFile &oPak, const char *pName, bool *pOk = nullptr )
{
    Buffer b;
    // A value no entry here has, so the comparison below fails if OpenFile succeeds without
    // writing the size. Offset 0 with length 0 asks for the whole entry.
    uint32_t iSize = 0xDEAD;
    const bool bOk = oPak.OpenFile(String(pName), &b, iSize, 0, 0);
    if (pOk) *pOk = bOk;
    // An empty entry reads as "", so failure needs a text of its own. Tests that expect a failure
    // use pOk, which is written on both outcomes.
    if (!bOk) return "<fail>";
    EXPECT_EQ(iSize, b.GetDataSize());
    return std::string(reinterpret_cast<const char *>(b.GetData()), b.GetDataSize());
}

// The log callbacks are plain function pointers and cannot carry a test object, hence the globals.
// They grow through a test, so one that looks for the same warning twice has to clear them in
// between.
std::vector<std::string> aWarnings, aMessages;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }
void OnMessage( int, const char *p ) { aMessages.push_back(p); }

// Compares beginnings only, since many warnings end in a file name or a checksum.
bool Warned( const std::string &sPrefix )
{
    for (const std::string &s : aWarnings) if (s.compare(0, sPrefix.size(), sPrefix) == 0) return true;
    return false;
}

class PakFileTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        aWarnings.clear();
        aMessages.clear();
        Log::SetWarningCallback(OnWarning);
        Log::SetMessageCallback(OnMessage);
    }
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        Log::SetMessageCallback(nullptr);
        // These switches are static and would carry over into the next test, which would then run
        // with unsigned plug-ins allowed or extraction turned off.
        PakFile::bAllowUnsignedPlugins = false;
        PakFile::bEnablePluginsExtraction = true;
        PakFile::bEnableExternalPlugins = false;
    }
};

// Packs written by hand, byte by byte, independently of the writer.
// Version 1, check value 0x44332211 (not checked below version 2), one entry "a.txt" whose
// stored bytes are an NRV2B stream of "A", scrambled in the stream phase.
const char *const kHandV1 =
    "0108000000564c4d5041434b3111223344010000003400000014223344700c473c65223344112b334411233344115691d0aa2233c450223344112073bb";
// Version 6 behind a 3-byte prefix: "Games/demo.gam" (tag "NcP", version 16, network ID 0x2a)
// and "b/c.txt" ("hello hello hello"), zlib entries, flag 0x04 stored on both.
const char *const kHandV6 =
    "58595a0608000000564c4d5041434b315060e0fd020000005a0000005e60e0fd17018d98234f84983d0fce9a310de0fd5060f2fd5060ecfd50608e"
    "24637ee4fd5760e0fd324f83d3241894ef5060e0ed5060e0ec5060e0161b30cef95028ba839b300010b65e7030ff8260e8d0515f28ba2bb59da929aa98"
    "2070fd6a4ee680";

} // namespace

TEST_F(PakFileTest, HandWrittenPacks)
{
    auto p1 = LoadMemory(FromHex(kHandV1));
    ASSERT_TRUE(p1);
    EXPECT_EQ(p1->GetVersion(), 1);
    EXPECT_EQ(p1->GetFileCount(), 1u);
    EXPECT_EQ(Read(*p1, "a.txt"), "A");
    // For version 1 the stored check value is reported as it stands, although loading did not
    // compare it with the table.
    EXPECT_TRUE(p1->CompareCRC(0x44332211u));

    std::unique_ptr<PakFile> p6(new PakFile);
    Buffer b = ToBuffer(FromHex(kHandV6));
    String sGame("Games/");
    // Start offset 3 skips the prefix. sGame goes in as the folder to look in, "Games/", and comes
    // out as the bare name of the game found there, "demo".
    ASSERT_TRUE(p6->LoadPakFile(b, false, &sGame, String("gam"), 3, nullptr));
    EXPECT_TRUE(sGame == "demo");
    p6->SetUsePakSystem(true);
    EXPECT_EQ(Read(*p6, "b/c.txt"), "hello hello hello");
    // The checksum covers the stored, compressed bytes and not the 17 unpacked ones, so the
    // expected value is computed over the writer's compressed form.
    EXPECT_EQ(p6->GetCRCFile(String("b/c.txt")), PakWriter::Crc(PakWriter::Compress("hello hello hello", 6)));
    uint32_t iStored = 0, iUnpacked = 0;
    EXPECT_TRUE(p6->GetLengthFile(String("b/c.txt"), iStored, iUnpacked));
    EXPECT_EQ(iUnpacked, 17u);
    EXPECT_FALSE(p6->GetLengthFile(String("b/none.txt"), iStored, iUnpacked));

    // The writer produces the same bytes for the same content.
    PakWriter w;
    // The explicit length is needed because the text contains zero bytes: 4 for the leading
    // number, 3 for the tag, 1 for the version and 4 for the network ID make 12.
    w.Add("Games/demo.gam", std::string("\x03\x00\x00\x00NcP\x10\x2a\x00\x00\x00", 12));
    w.Add("b/c.txt", "hello hello hello");
    PakWriter::Options o;
    o.aPrefix = { 'X', 'Y', 'Z' };
    // Default options have to mean version 6 for this to hold. With the writer tied to a hand-made
    // pack here, the later tests can rely on it for their input.
    EXPECT_EQ(w.Build(o), FromHex(kHandV6));
}

TEST_F(PakFileTest, EveryVersionAndFormRoundTrips)
{
    const std::string sBig = Pattern(10000), sSmall = Pattern(3000, 7), sText(20000, 'q');
    VelmoTest::TempTree oTree;
    // Eight versions with and without a prefix give 16 packs, and each is loaded in three ways:
    // from memory, from a file that stays open, and from a file read into memory.
    for (int iVersion = 0; iVersion <= 7; ++iVersion)
    {
        for (uint32_t iPrefix : { 0u, 5u })
        {
            PakWriter w;
            w.Add("big.bin", sBig, PakWriter::kRaw);        // raw from version 4
            w.Add("small.bin", sSmall, PakWriter::kRaw);    // 4096 bytes or less: stored compressed
            w.Add("dir/text.txt", sText);
            w.Add("empty", "");
            PakWriter::Options o;
            o.iVersion = uint8_t(iVersion);
            o.aPrefix.assign(iPrefix, 0x77);
            // Spare bytes between the last record and the data. They are only added together with
            // the prefix, and the reader must step over them by using the stored data offset.
            o.iTrailingTableBytes = iPrefix ? 3 : 0;
            const std::vector<uint8_t> aPack = w.Build(o);
            const std::string sPath = oTree.AddFile("v" + std::to_string(iVersion) + "_" + std::to_string(iPrefix) + ".zvk",
                                                    std::string(aPack.begin(), aPack.end()));
            for (int iMode = 0; iMode < 3; ++iMode)
            {
                SCOPED_TRACE("version " + std::to_string(iVersion) + " prefix " + std::to_string(iPrefix) + " mode " + std::to_string(iMode));
                std::unique_ptr<PakFile> p;
                if (iMode == 0) p = LoadMemory(aPack, iPrefix);
                else
                {
                    p.reset(new PakFile);
                    String s(sPath.c_str());
                    ASSERT_TRUE(p->LoadPakFile(s, false, nullptr, String("gam"), iPrefix, nullptr, iMode == 2));
                    EXPECT_EQ(p->IsFileOpen(), iMode == 1);        // kept in memory: the file is closed
                    p->SetUsePakSystem(true);
                }
                ASSERT_TRUE(p);
                EXPECT_EQ(p->GetFileCount(), 4u);
                EXPECT_TRUE(Read(*p, "big.bin") == sBig);
                EXPECT_TRUE(Read(*p, "small.bin") == sSmall);
                EXPECT_TRUE(Read(*p, "dir/text.txt") == sText);
                EXPECT_EQ(Read(*p, "empty"), "");
                uint32_t iStored = 0, iUnpacked = 0;
                p->GetLengthFile(String("big.bin"), iStored, iUnpacked);
                // Equal sizes mean the entry was stored raw. Before version 4 the raw request is
                // not honoured and the sizes differ.
                EXPECT_EQ(iStored == iUnpacked, iVersion >= 4);
            }
            EXPECT_TRUE(PakFile::IsValid(String(sPath.c_str()), false, iPrefix, true));
        }
    }
}

TEST_F(PakFileTest, RawEntriesScrambleOnlyTheirFirst4096Bytes)
{
    const std::string sData = Pattern(10000, 3);
    PakWriter w;
    w.Add("raw.bin", sData, PakWriter::kRaw);
    const std::vector<uint8_t> aPack = w.Build(PakWriter::Options());
    // Stored bytes 4096 to 9999 are plain in the pack.
    const size_t iData = aPack.size() - sData.size();
    // With a single entry, its 10000 stored bytes are the last ones in the pack, so counting back
    // from the end finds them without reading the table.
    EXPECT_EQ(std::memcmp(aPack.data() + iData + 4096, sData.data() + 4096, sData.size() - 4096), 0);
    EXPECT_NE(std::memcmp(aPack.data() + iData, sData.data(), 4096), 0);
}

TEST_F(PakFileTest, PartialReadsOfRawEntries)
{
    const std::string sData = Pattern(10000, 5);
    PakWriter w;
    w.Add("stream.ogg", sData, PakWriter::kRaw);
    PakWriter::Options o;
    o.iVersion = 5;
    auto p = LoadMemory(w.Build(o));
    ASSERT_TRUE(p);

    // Offset, length, then the part of the data expected back. The fifth row crosses the end of
    // the scrambled part: 96 bytes from 4000 to 4095 need unscrambling and the 104 after them do
    // not. Requests that run past the end are cut, so 50 bytes at 9990 give 10.
    struct Case { uint32_t iOffset, iLength; size_t iFrom, iCount; } aCases[] = {
        { 0, 100, 0, 100 }, { 0, 20000, 0, 10000 }, { 100, 5000, 100, 5000 }, { 4096, 100, 4096, 100 },
        { 4000, 200, 4000, 200 }, { 9990, 50, 9990, 10 },
    };
    for (const Case &c : aCases)
    {
        Buffer b;
        uint32_t iSize = 0;
        ASSERT_TRUE(p->OpenFile(String("stream.ogg"), &b, iSize, c.iOffset, c.iLength)) << c.iOffset;
        EXPECT_EQ(iSize, 10000u);                           // the unpacked size, not the bytes returned
        ASSERT_EQ(b.GetDataSize(), c.iCount);
        EXPECT_EQ(std::memcmp(b.GetData(), sData.data() + c.iFrom, c.iCount), 0) << c.iOffset;
    }
    // A read further on appends; one from the start replaces.
    Buffer b;
    uint32_t iSize = 0;
    ASSERT_TRUE(p->OpenFile(String("stream.ogg"), &b, iSize, 0, 10));
    // Streaming depends on this: b still holds the first 10 bytes, and a read with a non-zero
    // offset adds to them. The later read from offset 0 starts over and leaves 5.
    ASSERT_TRUE(p->OpenFile(String("stream.ogg"), &b, iSize, 10, 10));
    EXPECT_EQ(b.GetDataSize(), 20u);
    EXPECT_EQ(std::memcmp(b.GetData(), sData.data(), 20), 0);
    ASSERT_TRUE(p->OpenFile(String("stream.ogg"), &b, iSize, 0, 5));
    EXPECT_EQ(b.GetDataSize(), 5u);
    // An offset equal to the size has nothing left to read and fails instead of returning an empty
    // buffer. Length 0 means the whole entry only together with offset 0; at offset 5 it is
    // refused.
    EXPECT_FALSE(p->OpenFile(String("stream.ogg"), &b, iSize, 10000, 5));
    EXPECT_FALSE(p->OpenFile(String("stream.ogg"), &b, iSize, 5, 0));
    EXPECT_FALSE(p->OpenFile(String("stream.ogg"), nullptr, iSize, 0, 0));

    // Below version 5 a partial request reads the whole entry.
    o.iVersion = 4;
    auto p4 = LoadMemory(w.Build(o));
    ASSERT_TRUE(p4->OpenFile(String("stream.ogg"), &b, iSize, 100, 10));
    // Exactly 10000 bytes: the offset and length are ignored, and nothing from the earlier reads
    // stays in b in spite of the non-zero offset.
    EXPECT_EQ(b.GetDataSize(), 10000u);
}

TEST_F(PakFileTest, StaticOpenFileUsesReservedBuffers)
{
    const std::string sData = Pattern(9000, 9), sText(5000, 't');
    PakWriter w;
    w.Add("raw.bin", sData, PakWriter::kRaw);
    w.Add("text.txt", sText);
    auto p = LoadMemory(w.Build(PakWriter::Options()));
    ASSERT_TRUE(p);
    Buffer oScratch, oOut;
    EXPECT_FALSE(p->StaticOpenFile(StaticString<1024, 0>("text.txt"), &oScratch, &oOut, 0, 0));   // nothing reserved
    // This call works in the space given to it and does not enlarge the buffers, as the refusal
    // above shows. 9000 bytes is the size of the largest entry read here.
    oScratch.Reserve(9000);
    oOut.Reserve(9000);
    ASSERT_TRUE(p->StaticOpenFile(StaticString<1024, 0>("text.txt"), &oScratch, &oOut, 0, 0));
    EXPECT_TRUE(std::string(reinterpret_cast<const char *>(oOut.GetData()), oOut.GetDataSize()) == sText);
    ASSERT_TRUE(p->StaticOpenFile(StaticString<1024, 0>("raw.bin"), &oScratch, &oOut, 0, 0));
    EXPECT_TRUE(std::string(reinterpret_cast<const char *>(oOut.GetData()), oOut.GetDataSize()) == sData);
    // Six bytes before position 4096 and 14 after it, so a partial read has to unscramble only the
    // front of what it fetched.
    ASSERT_TRUE(p->StaticOpenFile(StaticString<1024, 0>("raw.bin"), &oScratch, &oOut, 4090, 20));
    EXPECT_EQ(std::memcmp(oOut.GetData(), sData.data() + 4090, 20), 0);
    EXPECT_FALSE(p->StaticOpenFile(StaticString<1024, 0>("raw.bin"), &oScratch, &oOut, 9000, 20));
}

TEST_F(PakFileTest, CollidingNamesKeepTheFirstRecord)
{
    // Entries are found by a 32-bit key made from the name, and these two words are a known
    // collision. The test rests on it, so it is checked first.
    ASSERT_EQ(PakWriter::Key("plumless"), PakWriter::Key("buckeroo"));
    PakWriter w;
    w.Add("plumless", "first");
    w.Add("buckeroo", "second");
    // A lookup turns backslashes into slashes before the key is made, so it asks for "a/b" and
    // never for this name. The entry still counts: four added, one lost to the collision, three
    // left.
    w.Add("a\\b", "never reached by a slash name");
    w.Add("dir/file.txt", "in a folder");
    auto p = LoadMemory(w.Build(PakWriter::Options()));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetFileCount(), 3u);
    EXPECT_EQ(Read(*p, "plumless"), "first");
    EXPECT_EQ(Read(*p, "buckeroo"), "first");
    EXPECT_EQ(Read(*p, "dir\\file.txt"), "in a folder");    // backslashes find the "/" entry
    EXPECT_EQ(Read(*p, "dir/file.txt/"), "in a folder");
    // Set to the opposite of the expected result, so that the check cannot pass on a leftover
    // value.
    bool bOk = true;
    Read(*p, "dir/none.txt", &bOk);
    EXPECT_FALSE(bOk);
    // Positions follow the ascending keys.
    for (uint32_t i = 1; i < p->GetFileCount(); ++i)
        EXPECT_LT(PakWriter::Key(p->GetFileNameAt(i - 1).GetBuffer()), PakWriter::Key(p->GetFileNameAt(i).GetBuffer()));
    EXPECT_TRUE(p->GetPakFileEntry(PakWriter::Key("plumless")) != nullptr);

    p->SetUsePakSystem(false);
    bOk = true;
    Read(*p, "plumless", &bOk);
    EXPECT_FALSE(bOk);
    EXPECT_EQ(p->GetCRCFile(String("plumless")), 0u);
}

TEST_F(PakFileTest, ContentChecksumFlag)
{
    // Below version 6 the reader computes flag 0x04: shared blocks keep it on both records; the
    // same checksum at another offset loses it on the later record.
    PakWriter w;
    w.Add("one", "same bytes");
    // The alias is a second record that points at the same stored block, whereas "two" stores
    // equal bytes again at another offset. That difference decides which record keeps the flag.
    w.AddShared("one-alias", "one");
    w.Add("two", "same bytes");
    w.Add("other", "other bytes");
    for (uint8_t iVersion : { uint8_t(5), uint8_t(6) })
    {
        PakWriter::Options o;
        o.iVersion = iVersion;
        auto p = LoadMemory(w.Build(o));
        ASSERT_TRUE(p);
        const uint32_t iCrc = PakWriter::Crc(PakWriter::Compress("same bytes", iVersion));
        EXPECT_EQ(p->GetCRCFile(String("one")), iCrc);
        EXPECT_EQ(p->GetCRCFile(String("one-alias")), iCrc);
        // A checksum of 0 stands for "no flag". The entry itself is sound and still reads back
        // below.
        EXPECT_EQ(p->GetCRCFile(String("two")), 0u);
        EXPECT_NE(p->GetCRCFile(String("other")), 0u);
        EXPECT_EQ(Read(*p, "one-alias"), "same bytes");
        EXPECT_EQ(Read(*p, "two"), "same bytes");
    }
    // From version 6 the stored bit is taken as it is.
    w.SetFlags("other", 0);
    w.SetFlags("two", PakFile::kFlagContentChecksum);
    auto p = LoadMemory(w.Build(PakWriter::Options()));
    EXPECT_EQ(p->GetCRCFile(String("other")), 0u);
    EXPECT_NE(p->GetCRCFile(String("two")), 0u);
}

// Version 6, one entry "m.txt" ("memory flag", zlib) whose stored flags are 0x14.
const char *const kStoredMemoryFlag =
    "0608000000564c4d5041434b31d77b74800100000034000000d27b7480ba5500f8a37b7480d7687480d7707480d7d75a63346f74afa1bfcd1ab65b"
    "2a8333bfc99b7c749a457f20";

TEST_F(PakFileTest, StoredMemoryFlagIsIgnored)
{
    // 0x10 marks entries served from the memory copy; stored in a pack it must not stop reads from
    // the file, and the content flag beside it stays.
    VelmoTest::TempTree oTree;
    const std::vector<uint8_t> a = FromHex(kStoredMemoryFlag);
    const std::string sPath = oTree.AddFile("flag.zvk", std::string(a.begin(), a.end()));
    EXPECT_TRUE(PakFile::IsValid(String(sPath.c_str()), false, 0, true));
    for (bool bKeepInMemory : { false, true })
    {
        PakFile oPak;
        String sPak(sPath.c_str());
        ASSERT_TRUE(oPak.LoadPakFile(sPak, false, nullptr, String("gam"), 0, nullptr, bKeepInMemory));
        oPak.SetUsePakSystem(true);
        EXPECT_EQ(Read(oPak, "m.txt"), "memory flag") << bKeepInMemory;
        // The bit has to describe how this pack was loaded and not what the file said. If the
        // stored bit survived in the first round, the read would look for a memory copy that does
        // not exist.
        EXPECT_EQ(oPak.GetPakFileEntryAt(0)->iFlags & PakFile::kFlagInMemory, bKeepInMemory ? PakFile::kFlagInMemory : 0);
        EXPECT_NE(oPak.GetCRCFile(String("m.txt")), 0u);
    }
}

TEST_F(PakFileTest, TableCheckValue)
{
    PakWriter w;
    w.Add("x", "data");
    PakWriter::Options o;
    o.bWrongCheckValue = true;
    o.iVersion = 1;
    // The options are changed step by step from here on, so each check inherits the earlier
    // settings; the version stays 2 after the next line.
    EXPECT_TRUE(LoadMemory(w.Build(o)));                    // not checked below version 2
    o.iVersion = 2;
    EXPECT_FALSE(LoadMemory(w.Build(o)));
    o.bWrongCheckValue = false;
    o.bAlternateKind = true;
    EXPECT_TRUE(LoadMemory(w.Build(o), 0, true));
    // The kind is not detected: the caller says which one it expects, and a mismatch fails in
    // either direction, both when loading and in IsValid.
    EXPECT_FALSE(LoadMemory(w.Build(o), 0, false));
    VelmoTest::TempTree oAlternate;
    const std::vector<uint8_t> aAlternate = w.Build(o);
    const String sAlternate(oAlternate.AddFile("alt.zvk", std::string(aAlternate.begin(), aAlternate.end())).c_str());
    EXPECT_TRUE(PakFile::IsValid(sAlternate, true, 0, true));
    EXPECT_FALSE(PakFile::IsValid(sAlternate, false, 0, true));
    o.bAlternateKind = false;
    EXPECT_FALSE(LoadMemory(w.Build(o), 0, true));

    // The header alone is a valid pack without entries.
    const std::vector<uint8_t> aEmpty = FromHex("0608000000564c4d5041434b31000000000000000019000000");
    auto p = LoadMemory(aEmpty);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetFileCount(), 0u);
    VelmoTest::TempTree oTree;
    const std::string sPath = oTree.AddFile("empty.zvk", std::string(aEmpty.begin(), aEmpty.end()));
    EXPECT_TRUE(PakFile::IsValid(String(sPath.c_str()), false, 0, true));
}

TEST_F(PakFileTest, HostilePacksAreRefused)
{
    PakWriter w;
    w.Add("a", "alpha alpha");
    w.Add("b", "beta");
    const std::vector<uint8_t> aGood = w.Build(PakWriter::Options());
    // Writes a 32-bit number, low byte first, into a fresh copy of the good pack, so each case has
    // exactly one fault. In the header the tag length is at 1, the entry count at 17 and the data
    // offset at 21.
    auto fPatch = [&]( size_t iAt, uint32_t v ) {
        std::vector<uint8_t> a = aGood;
        for (int i = 0; i < 4; ++i) a[iAt + i] = uint8_t(v >> (8 * i));
        return a;
    };
    // The table fills the space between the 25-byte header and the data. Reading two of the four
    // offset bytes is enough for a pack this small.
    const uint32_t iTable = uint32_t(aGood[21] | (aGood[22] << 8)) - 25;
    // A record takes 22 bytes plus its name. The two records here need 23 each, 46 in all, and 46
    // / 22 + 1 = 3 records cannot fit even with empty names. The huge count checks that the limit
    // is tested before anything is sized from it.
    struct Case { const char *pWhat; std::vector<uint8_t> aPack; } aCases[] = {
        { "short header", std::vector<uint8_t>(aGood.begin(), aGood.begin() + 24) },
        { "tag length", fPatch(1, 7) },
        { "data offset inside the header", fPatch(21, 10) },
        { "data offset past the end", fPatch(21, uint32_t(aGood.size()) + 1) },
        { "entry count beyond the table", fPatch(17, iTable / 22 + 1) },
        { "entry count huge", fPatch(17, 0xFFFFFFFF) },
        { "truncated data", std::vector<uint8_t>(aGood.begin(), aGood.end() - 1) },
    };
    VelmoTest::TempTree oTree;
    for (const Case &c : aCases)
    {
        // All three entrances get the same bytes: loading from memory, the check without loading,
        // and loading from a file. None may accept a pack that another refuses.
        EXPECT_FALSE(LoadMemory(c.aPack)) << c.pWhat;
        const std::string sPath = oTree.AddFile("hostile.zvk", std::string(c.aPack.begin(), c.aPack.end()));
        EXPECT_FALSE(PakFile::IsValid(String(sPath.c_str()), false, 0, false)) << c.pWhat;
        PakFile oPak;
        String s(sPath.c_str());
        EXPECT_FALSE(oPak.LoadPakFile(s, false, nullptr, String("gam"), 0, nullptr, false)) << c.pWhat;
    }
    EXPECT_FALSE(LoadMemory(aGood, uint32_t(aGood.size())));      // start offset at the end
    EXPECT_FALSE(PakFile::IsValid(String(""), false, 0, false));
    EXPECT_FALSE(PakFile::IsValid(String("/nonexistent/pack.zvk"), false, 0, false));
}

TEST_F(PakFileTest, RecordsRunningPastTheTableOrTheFile)
{
    // Hand-made table: one record whose stored bytes lie past the end of the file.
    PakWriter w;
    w.Add("a", "alpha");
    std::vector<uint8_t> aPack = w.Build(PakWriter::Options());
    // The table is scrambled with its own check value, used as a repeating 4-byte key.
    const uint8_t aKey[4] = { aPack[13], aPack[14], aPack[15], aPack[16] };
    // Record: name length at 25, name at 29, data offset at 30, stored size at 34.
    auto fSet = [&]( std::vector<uint8_t> &a, size_t iAt, uint32_t v ) {
        // Table position modulo 4 picks the key byte. The table starts at 25, so the stored size
        // at 34 is table position 9 and begins with key byte 1.
        for (int i = 0; i < 4; ++i) a[iAt + i] = uint8_t(v >> (8 * i)) ^ aKey[(iAt + i - 25) & 3];
    };
    // The last row is about overflow: 0xFFFFFFF0 plus the 22 fixed bytes is 6 in 32-bit
    // arithmetic, which would look like a short record that fits.
    struct Case { const char *pWhat; size_t iAt; uint32_t v; } aCases[] = {
        { "stored bytes past the file", 34, 1000 }, { "offset past the file", 30, 0xFFFFFFF0 },
        { "name past the table", 25, 100 }, { "name length wrapping", 25, 0xFFFFFFF0 },
    };
    VelmoTest::TempTree oTree;
    for (const Case &c : aCases)
    {
        std::vector<uint8_t> a = aPack;
        fSet(a, c.iAt, c.v);
        // Keep the table check right so that only the record is at fault.
        std::vector<uint8_t> aTable(a.begin() + 25, a.begin() + 25 + 23);
        for (size_t i = 0; i < aTable.size(); ++i) aTable[i] ^= aKey[i & 3];
        // Since the check value is also the key, a corrected value alone is not enough. The table
        // is unscrambled with the old key, the checksum of the plain bytes becomes the new key,
        // and the table is scrambled again with it before both go back into the pack.
        const uint32_t iCrc = PakWriter::Crc(std::string(aTable.begin(), aTable.end()));
        const uint8_t aNewKey[4] = { uint8_t(iCrc), uint8_t(iCrc >> 8), uint8_t(iCrc >> 16), uint8_t(iCrc >> 24) };
        for (size_t i = 0; i < aTable.size(); ++i) a[25 + i] = aTable[i] ^ aNewKey[i & 3];
        std::memcpy(a.data() + 13, aNewKey, 4);
        EXPECT_FALSE(LoadMemory(a)) << c.pWhat;
        const std::string sPath = oTree.AddFile("bad.zvk", std::string(a.begin(), a.end()));
        EXPECT_FALSE(PakFile::IsValid(String(sPath.c_str()), false, 0, false)) << c.pWhat;
    }
}

TEST_F(PakFileTest, CorruptEntriesFailAlone)
{
    PakWriter w;
    w.Add("good.txt", "good content");
    w.Add("bad.txt", std::string(300, 'b'));
    w.Add("big.bin", Pattern(8000), PakWriter::kRaw);
    std::vector<uint8_t> aPack = w.Build(PakWriter::Options());
    const size_t iLast = aPack.size() - 1;
    // Entries are stored in the order they were added, so the 8000 raw bytes of big.bin end the
    // pack and the byte just before them belongs to bad.txt.
    aPack[iLast - 8000] ^= 0x01;                             // last stored byte of bad.txt
    VelmoTest::TempTree oTree;
    const std::string sPath = oTree.AddFile("corrupt.zvk", std::string(aPack.begin(), aPack.end()));
    auto p = LoadMemory(aPack);
    ASSERT_TRUE(p);
    bool bOk = true;
    Read(*p, "bad.txt", &bOk);
    EXPECT_FALSE(bOk);
    EXPECT_TRUE(Warned("PakFile::OpenFile : Open file CRC Check failed (0x"));
    EXPECT_EQ(Read(*p, "good.txt"), "good content");
    EXPECT_TRUE(Read(*p, "big.bin") == Pattern(8000));
    // The last argument decides how deep the check goes. Without it only the header and the table
    // are examined, and those are intact; with it the stored bytes are compared with their
    // checksums too.
    EXPECT_TRUE(PakFile::IsValid(String(sPath.c_str()), false, 0, false));
    EXPECT_FALSE(PakFile::IsValid(String(sPath.c_str()), false, 0, true));

    // A checksum that matches over a stream that does not decompress.
    PakWriter v;
    v.Add("x", "xxxxxxxxxxxxxxxxxxxxxxxx");
    std::vector<uint8_t> aBroken = v.Build(PakWriter::Options());
    auto q = LoadMemory(aBroken);
    PakFileEntry *e = q->GetPakFileEntry(PakWriter::Key("x"));
    ASSERT_NE(e, nullptr);
    // The record is changed after loading, so the stored bytes and their checksum still agree and
    // the read gets as far as decompression. The stream unpacks to 24 bytes, which must not be
    // written into room for 5.
    e->iUnpackedSize = 5;                                    // the stream holds more than the record says
    aWarnings.clear();
    Read(*q, "x", &bOk);
    EXPECT_FALSE(bOk);
    EXPECT_TRUE(Warned("PakFile::OpenFile : decompression failed, file has been corrupted"));
    e->iUnpackedSize = 0x7FFFFFFF;                           // above the unpacked size cap
    Read(*q, "x", &bOk);
    EXPECT_FALSE(bOk);
}

TEST_F(PakFileTest, GameEntryNeedsPrefixNameAndExtension)
{
    // An entry counts as the game only if it starts with the given folder, ends in the extension
    // with its dot, and has at least one character between them.
    struct Case { const char *pName; const char *pGame; } aCases[] = {
        { "Games/demo.gam", "demo" }, { "Games/x.gam", "x" }, { "x.gam", "" }, { "Games/.gam", "" },
        { "Other/demo.gam", "" }, { "Games/demo.gamx", "" }, { "Games/demogam", "" },
    };
    for (const Case &c : aCases)
    {
        PakWriter w;
        w.Add(c.pName, "game");
        Buffer b = ToBuffer(w.Build(PakWriter::Options()));
        PakFile oPak;
        String sGame("Games/");
        ASSERT_TRUE(oPak.LoadPakFile(b, false, &sGame, String("gam"), 0, nullptr)) << c.pName;
        // Without a match the string keeps the folder it came in with, so a caller cannot take a
        // non-empty result as proof that a game was found.
        EXPECT_TRUE(sGame == (c.pGame[0] ? c.pGame : "Games/")) << c.pName << " -> " << sGame.GetSafeBuffer();
    }
}

TEST_F(PakFileTest, LongRecordEndsTheChunkedCheck)
{
    PakWriter w;
    // IsValid reads the table from the file in chunks and needs a record to fit into one. This
    // name alone is ten bytes longer than a chunk.
    w.Add(std::string(PakFile::kChunkSize + 10, 'n'), "long name");
    w.Add("short", "s");
    const std::vector<uint8_t> aPack = w.Build(PakWriter::Options());
    VelmoTest::TempTree oTree;
    const std::string sPath = oTree.AddFile("long.zvk", std::string(aPack.begin(), aPack.end()));
    EXPECT_FALSE(PakFile::IsValid(String(sPath.c_str()), false, 0, false));
    auto p = LoadMemory(aPack);                              // loading reads the table whole
    ASSERT_TRUE(p);
    EXPECT_EQ(Read(*p, "short"), "s");

    // Many records across several chunks, with trailing table bytes.
    PakWriter m;
    // Each record takes 71 to 74 bytes, so the chunk boundaries fall inside records, and the check
    // has to carry the unfinished part over into the next chunk.
    for (int i = 0; i < 8000; ++i) m.Add("Resources/Textures/some/deeper/folder/entry_" + std::to_string(i) + ".bin", std::to_string(i));
    PakWriter::Options o;
    o.iTrailingTableBytes = 7;
    const std::vector<uint8_t> aMany = m.Build(o);
    const std::string sMany = oTree.AddFile("many.zvk", std::string(aMany.begin(), aMany.end()));
    EXPECT_TRUE(PakFile::IsValid(String(sMany.c_str()), false, 0, true));
}

TEST_F(PakFileTest, CloseLogsAndEmpties)
{
    PakWriter w;
    w.Add("a", "b");
    VelmoTest::TempTree oTree;
    const std::vector<uint8_t> a = w.Build(PakWriter::Options());
    String sPath(oTree.AddFile("c.zvk", std::string(a.begin(), a.end())).c_str());
    PakFile oPak;
    ASSERT_TRUE(oPak.LoadPakFile(sPath, false, nullptr, String("gam"), 0, nullptr, false));
    oPak.Close();
    EXPECT_EQ(oPak.GetFileCount(), 0u);
    ASSERT_FALSE(aMessages.empty());
    EXPECT_EQ(aMessages.back(), "Closed PAK '" + std::string(sPath.GetBuffer()) + "'");
    String sEmpty;
    // An empty path is refused on a pack object that has already been used and closed.
    EXPECT_FALSE(oPak.LoadPakFile(sEmpty, false, nullptr, String("gam"), 0, nullptr, false));
}

TEST_F(PakFileTest, WorkPathInFrontOfNamesIsRemoved)
{
    PakWriter w;
    w.Add("Scenes/a.scn", "scene");
    auto p = LoadMemory(w.Build(PakWriter::Options()));
    ASSERT_TRUE(p);
    // The kernel is shared by the whole process, so the path is cleared again at the end of the
    // test. The checks in between are expectations that do not leave the function, so the clearing
    // runs even when one fails.
    Kernel::GetInstance()->SetWorkPath(String("/games/demo"));
    EXPECT_EQ(Read(*p, "/games/demo/Scenes/a.scn"), "scene");
    EXPECT_EQ(Read(*p, "Scenes/a.scn"), "scene");
    EXPECT_NE(p->GetCRCFile(String("/games/demo/Scenes/a.scn")), 0u);
    Buffer oScratch, oOut;
    oScratch.Reserve(64);
    oOut.Reserve(64);
    // The fixed-length lookup has to remove the work path as well; it is a separate path through
    // the code from OpenFile.
    EXPECT_TRUE(p->StaticOpenFile(StaticString<1024, 0>("/games/demo/Scenes/a.scn"), &oScratch, &oOut, 0, 0));
    EXPECT_EQ(oOut.GetDataSize(), 5u);
    Kernel::GetInstance()->SetWorkPath(String());
}

TEST_F(PakFileTest, ConvertToValidFileName)
{
    // Backslashes become slashes and a slash at the end is dropped, in that order: "\" turns into
    // "/" and then into nothing.
    struct Case { const char *in, *out; } aCases[] = {
        { "a\\b\\", "a/b" }, { "", "" }, { "a/b/", "a/b" }, { "\\", "" }, { "x", "x" },
    };
    for (const Case &c : aCases)
    {
        String s(c.in);
        PakFile::ConvertToValidFileName(s);
        EXPECT_TRUE(s == c.out) << c.in;
    }
}

// ---------------------------------------------------------------------------------------------
// Native plug-ins

namespace {

struct PluginPack
{
    PakWriter   oWriter;
    std::string sLibrary = Pattern(6000, 11);
};

// Four entries for one plug-in, of which only the Linux shared library and the manifest should
// reach the disk here. The Windows library and the static archive are there to be left out.
void AddPluginFiles( PakWriter &w, const std::string &sFolder, const std::string &sManifest )
{
    w.Add(sFolder + "Manifest.xml", sManifest);
    w.Add(sFolder + "Contents/Linux/libplugin.so", Pattern(6000, 11), PakWriter::kRaw);
    w.Add(sFolder + "Contents/Windows/plugin.dll", "windows code");
    w.Add(sFolder + "Contents/Linux/libstatic.a", "archive");
}

std::unique_ptr<PakFile> LoadWithPlugins( const PakWriter &w, String &sFolder, String *pGame = nullptr, uint8_t iVersion = 6 )
{
    PakWriter::Options o;
    o.iVersion = iVersion;
    Buffer b = ToBuffer(w.Build(o));
    std::unique_ptr<PakFile> p(new PakFile);
    // sFolder works in both directions: it brings the folder to extract into and comes back as the
    // plug-in folder actually used, or empty when the pack has no manifest.
    if (!p->LoadPakFile(b, false, pGame, String("gam"), 0, &sFolder)) return nullptr;
    p->SetUsePakSystem(true);
    return p;
}

} // namespace

TEST_F(PakFileTest, UnsignedPluginsAreRefusedByDefault)
{
    VelmoTest::TempTree oTree;
    PakWriter w;
    AddPluginFiles(w, "Plugins/Demo/", PakWriter::ManifestHead("<name>Demo</name>\n", nullptr, false));
    w.Add("other.txt", "other");
    String sFolder((oTree.Root() + "/").c_str());
    auto p = LoadWithPlugins(w, sFolder);
    ASSERT_TRUE(p);
    // A refused plug-in still counts as present, and the folder is still reported. Only the
    // extraction and the removal from the pack are held back.
    EXPECT_TRUE(p->HasPlugins());
    EXPECT_TRUE(sFolder == (oTree.Root() + "/Plugins/").c_str());
    EXPECT_EQ(p->GetFileCount(), 5u);                       // refused: every file stays in the pack
    EXPECT_FALSE(oTree.Exists("Plugins/Demo/Contents/Linux/libplugin.so"));
}

TEST_F(PakFileTest, DevelopmentSettingExtractsUnsignedPlugins)
{
    PakFile::bAllowUnsignedPlugins = true;
    VelmoTest::TempTree oTree;
    PakWriter w;
    AddPluginFiles(w, "Plugins/Net/", PakWriter::ManifestHead("<name>Net</name>\n", nullptr, false));
    // The name starts with "Plugins/Net" too. A prefix test without the closing slash would treat
    // it as part of the Net plug-in.
    w.Add("Plugins/Network/Contents/Linux/libnetwork.so", "network library");   // another plug-in's folder
    w.Add("Plugins/Net/../../escape.so", "hostile");
    // The tag and the network ID 0xab lead to the "ab" folder expected below. The second load
    // passes no game string, and there the extra folder is missing.
    w.Add("Games/demo.gam", std::string("\x03\x00\x00\x00NcX\x11\xab\x00\x00\x00", 12));
    String sFolder((oTree.Root() + "/").c_str()), sGame("Games/");
    auto p = LoadWithPlugins(w, sFolder, &sGame);
    ASSERT_TRUE(p);
    EXPECT_TRUE(sGame == "demo");
    // The game's network ID names a folder between the caller's folder and "Plugins/".
    EXPECT_TRUE(sFolder == (oTree.Root() + "/ab/Plugins/").c_str()) << sFolder.GetSafeBuffer();
    EXPECT_EQ(oTree.Read("ab/Plugins/Net/Contents/Linux/libplugin.so"), Pattern(6000, 11));
    EXPECT_TRUE(oTree.Exists("ab/Plugins/Net/Manifest.xml"));
    EXPECT_FALSE(oTree.Exists("ab/Plugins/Net/Contents/Windows/plugin.dll"));
    EXPECT_FALSE(oTree.Exists("ab/Plugins/Net/Contents/Linux/libstatic.a"));
    EXPECT_FALSE(std::ifstream(oTree.Root() + "/escape.so").good());
    EXPECT_TRUE(Warned("Failed to extract native plug-in file: "));
    // Handled entries leave the pack, the other plug-in's folder stays.
    EXPECT_EQ(p->GetFileCount(), 2u);
    EXPECT_EQ(Read(*p, "Plugins/Network/Contents/Linux/libnetwork.so"), "network library");
    bool bOk = true;
    Read(*p, "Plugins/Net/Contents/Windows/plugin.dll", &bOk);
    EXPECT_FALSE(bOk);

    // With extraction off the files are expected on disk and still leave the pack.
    PakFile::bEnablePluginsExtraction = false;
    VelmoTest::TempTree oOther;
    String sOther((oOther.Root() + "/").c_str());
    auto q = LoadWithPlugins(w, sOther, nullptr);
    ASSERT_TRUE(q);
    EXPECT_TRUE(sOther == (oOther.Root() + "/Plugins/").c_str());
    EXPECT_FALSE(oOther.Exists("Plugins/Net/Contents/Linux/libplugin.so"));
    bool bExpecting = false;
    for (const std::string &s : aMessages) if (s.find("Expecting native plug-in file: ") == 0) bExpecting = true;
    EXPECT_TRUE(bExpecting);

    // No manifest: the folder is emptied.
    PakWriter n;
    n.Add("a", "b");
    String sNone("somewhere/");
    ASSERT_TRUE(LoadWithPlugins(n, sNone));
    EXPECT_TRUE(sNone.IsEmpty());
}

TEST_F(PakFileTest, SignedPlugins)
{
    // A test chain: root in the trust list (row 1, read from a folder), leaf signs the plug-in.
    VelmoTest::TempTree oPki;
    // The keys own their memory and are handed on as plain pointers, so they have to live until
    // the last pack has been signed.
    TestPki::Key oRootKey = TestPki::NewKey(), oLeafKey = TestPki::NewKey(), oOtherKey = TestPki::NewKey();
    TestPki::Certificate oRoot = TestPki::Issue("Pack Test Root", oRootKey.get(), nullptr, oRootKey.get(), -86400, 86400 * 30, true);
    const std::string sLeaf = TestPki::ToPem(TestPki::Issue("Pack Signer", oLeafKey.get(), oRoot.get(), oRootKey.get(), -86400, 86400 * 30, false).get());
    // Issued with the leaf key, so a signature made with that key matches this certificate. It can
    // only be turned down for having no trusted issuer.
    const std::string sSelf = TestPki::ToPem(TestPki::Issue("Self", oLeafKey.get(), nullptr, oLeafKey.get(), -86400, 86400 * 30, false).get());
    oPki.AddFile("trust01.pem", TestPki::ToPem(oRoot.get()));
    CodeSigning::SetTrustListFolder(oPki.Root().c_str());

    const std::string sLibrary = Pattern(6000, 11), sHelper = "helper data", sUnsigned = "not signed";
    // Makes one plug-in pack. The certificate in the manifest and the key that signs are separate
    // arguments, so they can be made to disagree.
    auto fBuild = [&]( const std::string &sCertificate, EVP_PKEY *pSigner, bool bAttributes, bool bTamper ) {
        PakWriter w;
        const std::string sHead = PakWriter::ManifestHead("<name>Demo</name>\n", sCertificate.c_str(), bAttributes);
        PakWriter::Group g;
        // The order of the keys matters: the signed text is the manifest digest followed by one
        // file digest for each key, in the same sequence.
        g.aKeys = { PakWriter::Key("Plugins/Demo/Contents/Linux/libdemo.so"), PakWriter::Key("Plugins/Demo/helper.txt") };
        const std::string sSigned = PakWriter::ManifestDigest(sHead) + PakWriter::Sha1Hex(sLibrary) + PakWriter::Sha1Hex(sHelper);
        g.sSignature = TestPki::SignSha1(pSigner, sSigned.data(), sSigned.size());
        w.Add("Plugins/Demo/Manifest.xml", PakWriter::Manifest(sHead, { g }, bAttributes, false, PakFile::iSignatureMask));
        // The extra character is added after the digest was taken, so the signature itself is
        // genuine and only the file no longer matches it.
        w.Add("Plugins/Demo/Contents/Linux/libdemo.so", bTamper ? sLibrary + "!" : sLibrary, PakWriter::kRaw);
        w.Add("Plugins/Demo/helper.txt", sHelper);
        w.Add("Plugins/Demo/unsigned.txt", sUnsigned);
        return w;
    };

    for (bool bAttributes : { false, true })
    {
        VelmoTest::TempTree oTree;
        String sFolder((oTree.Root() + "/").c_str());
        auto p = LoadWithPlugins(fBuild(sLeaf, oLeafKey.get(), bAttributes, false), sFolder);
        ASSERT_TRUE(p);
        EXPECT_EQ(oTree.Read("Plugins/Demo/Contents/Linux/libdemo.so"), sLibrary);
        EXPECT_EQ(oTree.Read("Plugins/Demo/helper.txt"), sHelper);
        EXPECT_TRUE(oTree.Exists("Plugins/Demo/Manifest.xml"));
        EXPECT_FALSE(oTree.Exists("Plugins/Demo/unsigned.txt"));    // not covered by the signature
        // Unlike the signed files, the unsigned one stays readable in the pack. It is left out
        // with a warning and does not cause the whole plug-in to be refused.
        EXPECT_EQ(Read(*p, "Plugins/Demo/unsigned.txt"), sUnsigned);
        EXPECT_TRUE(Warned("Native plug-in file is not signed: "));
    }

    // The warnings separate the two stages: the first two rows have an acceptable certificate and
    // fail on the signature, while the third fails on the certificate.
    struct Refusal { const char *pWhat; std::string sCertificate; EVP_PKEY *pSigner; bool bTamper; const char *pWarning; } aRefusals[] = {
        { "tampered file", sLeaf, oLeafKey.get(), true, "Failed to open plugin : cannot validate signature." },
        { "other signer", sLeaf, oOtherKey.get(), false, "Failed to open plugin : cannot validate signature." },
        { "self-signed", sSelf, oLeafKey.get(), false, "Failed to open plugin : cannot validate certificate." },
    };
    for (const Refusal &r : aRefusals)
    {
        aWarnings.clear();
        VelmoTest::TempTree oTree;
        String sFolder((oTree.Root() + "/").c_str());
        auto p = LoadWithPlugins(fBuild(r.sCertificate, r.pSigner, false, r.bTamper), sFolder);
        ASSERT_TRUE(p) << r.pWhat;
        EXPECT_FALSE(oTree.Exists("Plugins/Demo/Contents/Linux/libdemo.so")) << r.pWhat;
        // All four entries remain, the properly hashed helper file among them: one bad file or
        // signature stops the whole plug-in.
        EXPECT_EQ(p->GetFileCount(), 4u) << r.pWhat;
        EXPECT_TRUE(Warned(r.pWarning)) << r.pWhat;
    }

    // A signed file missing from the pack.
    {
        aWarnings.clear();
        PakWriter w;
        const std::string sHead = PakWriter::ManifestHead("<name>Demo</name>\n", sLeaf.c_str(), false);
        PakWriter::Group g;
        g.aKeys = { PakWriter::Key("Plugins/Demo/gone.so") };
        g.sSignature = "whatever";
        w.Add("Plugins/Demo/Manifest.xml", PakWriter::Manifest(sHead, { g }, false, false, PakFile::iSignatureMask));
        VelmoTest::TempTree oTree;
        String sFolder((oTree.Root() + "/").c_str());
        auto p = LoadWithPlugins(w, sFolder);
        ASSERT_TRUE(p);
        // The signature text is no real signature either, yet the warning expected is the one
        // about the missing file. The manifest is the pack's only entry and stays in it.
        EXPECT_TRUE(Warned("Failed to open plugin : a signed file is missing"));
        EXPECT_EQ(p->GetFileCount(), 1u);
    }
    // The setting is static and would otherwise outlast this test.
    CodeSigning::SetTrustListFolder(nullptr);
}

TEST_F(PakFileTest, ManifestWithoutEndMarker)
{
    PakFile::bAllowUnsignedPlugins = true;
    PakWriter w;
    w.Add("Plugins/Demo/Manifest.xml", "<manifest>no end");
    w.Add("Plugins/Demo/lib.so", "x");
    VelmoTest::TempTree oTree;
    String sFolder((oTree.Root() + "/").c_str());
    auto p = LoadWithPlugins(w, sFolder);
    ASSERT_TRUE(p);
    // Allowing unsigned plug-ins does not excuse a broken manifest: nothing is handled and both
    // entries stay in the pack.
    EXPECT_TRUE(Warned("Native plug-in is invalid: cannot find manifest end marker"));
    EXPECT_EQ(p->GetFileCount(), 2u);
}

// The signature block starts 12 bytes after the end marker's position; a manifest that stops three
// bytes into its group count has no group to check (lenient rules accept it, strict ones refuse it).
TEST_F(PakFileTest, ManifestCutInsideTheGroupCount)
{
    const char *pPem = "-----BEGIN CERTIFICATE-----\nQUJD\n-----END CERTIFICATE-----\n";
    // The 5000 spaces lift the manifest above 4096 bytes, below which the writer would compress it
    // in spite of kRaw. Stored raw, it ends exactly at the cut, so reading a full 4-byte count
    // would run past the data.
    const std::string sManifest = PakWriter::ManifestHead(std::string(5000, ' '), pPem, false) + std::string("\x01\x00\x00", 3);
    for (bool bLenient : { true, false })
    {
        PakFile::bAllowUnsignedPlugins = bLenient;
        PakWriter w;
        w.Add("Plugins/Demo/Manifest.xml", sManifest, PakWriter::kRaw);   // read back with no spare byte
        w.Add("Plugins/Demo/Contents/Linux/lib.so", "x");
        VelmoTest::TempTree oTree;
        String sFolder((oTree.Root() + "/").c_str());
        auto p = LoadWithPlugins(w, sFolder);
        ASSERT_TRUE(p);
        // With lenient rules both files are handled and leave the pack; with strict ones both stay
        // and nothing is written.
        EXPECT_EQ(p->GetFileCount(), bLenient ? 0u : 2u);
        EXPECT_EQ(oTree.Exists("Plugins/Demo/Contents/Linux/lib.so"), bLenient);
    }
}

// A manifest may name one large entry many times, in one group or across manifests: each entry is
// read and digested once per load, or a small hostile pack keeps the loader busy for hours.
TEST_F(PakFileTest, RepeatedSignedKeysAreDigestedOnce)
{
    PakFile::bAllowUnsignedPlugins = true;
    const char *pPem = "-----BEGIN CERTIFICATE-----\nQUJD\n-----END CERTIFICATE-----\n";
    // 4 MiB of one letter compresses to very little, so the pack stays small while each reading of
    // the entry is expensive.
    const std::string sLarge(4u << 20, 'z');
    PakWriter w;
    PakWriter::Group g;
    // 2000 keys in each of two groups in each of two manifests make 8000 mentions of the entry.
    // Digesting it each time would mean over 31 GiB of data. No time limit is asserted, so a
    // regression shows as a test that hardly ends.
    g.aKeys.assign(2000, PakWriter::Key("Plugins/Big/Contents/Linux/big.so"));
    g.sSignature = std::string(128, 's');
    for (const char *pName : { "Plugins/A/Manifest.xml", "Plugins/B/Manifest.xml" })
        w.Add(pName, PakWriter::Manifest(PakWriter::ManifestHead("<name>X</name>\n", pPem, false), { g, g }, false, false, PakFile::iSignatureMask));
    w.Add("Plugins/Big/Contents/Linux/big.so", sLarge);
    VelmoTest::TempTree oTree;
    String sFolder((oTree.Root() + "/").c_str());
    auto p = LoadWithPlugins(w, sFolder);
    ASSERT_TRUE(p);
    bool bOk = false;
    // The entry belongs to neither plug-in A nor B, so it stays in the pack and can still be read
    // whole.
    EXPECT_EQ(Read(*p, "Plugins/Big/Contents/Linux/big.so", &bOk).size(), sLarge.size());
}

// A manifest's certificate element of megabytes is gathered in linear time.
TEST_F(PakFileTest, LargeCertificateElementIsRead)
{
    PakFile::bAllowUnsignedPlugins = true;
    std::string sBody;
    // 2 MiB of letters and blanks, so that gathering the text by copying it again for each piece
    // would take very long.
    for (int i = 0; i < (1 << 20); ++i) sBody += "A ";
    const std::string sPem = "-----BEGIN CERTIFICATE-----\n" + sBody + "\n-----END CERTIFICATE-----\n";
    PakWriter w;
    PakWriter::Group g;
    g.iKind = 2;                                                    // not a signature kind: skipped
    w.Add("Plugins/Demo/Manifest.xml", PakWriter::Manifest(PakWriter::ManifestHead("<name>X</name>\n", sPem.c_str(), false), { g }, false, false, PakFile::iSignatureMask));
    w.Add("Plugins/Demo/Contents/Linux/lib.so", "x");
    VelmoTest::TempTree oTree;
    String sFolder((oTree.Root() + "/").c_str());
    auto p = LoadWithPlugins(w, sFolder);
    ASSERT_TRUE(p);
    EXPECT_EQ(oTree.Read("Plugins/Demo/Contents/Linux/lib.so"), "x");   // lenient rules: extracted
}

// The files a plug-in step handles leave the entry table together, not one shifting removal each.
TEST_F(PakFileTest, ManyPluginFilesLeaveThePackTogether)
{
    PakFile::bAllowUnsignedPlugins = true;
    // The files are then only expected on disk, so the test measures the entry table and does not
    // create files.
    PakFile::bEnablePluginsExtraction = false;
    PakWriter w;
    w.Add("Plugins/Demo/Manifest.xml", PakWriter::ManifestHead("<name>X</name>\n", nullptr, false));
    for (int i = 0; i < 30000; ++i) w.Add("Plugins/Demo/Contents/Windows/" + std::to_string(i), "");
    w.Add("kept.txt", "kept");
    w.Add("Plugins/Other/a.txt", "other");
    Buffer b = ToBuffer(w.Build(PakWriter::Options()));
    VelmoTest::TempTree oTree;
    String sFolder((oTree.Root() + "/").c_str());
    std::unique_ptr<PakFile> p(new PakFile);
    ASSERT_TRUE(p->LoadPakFile(b, false, nullptr, String("gam"), 0, &sFolder));
    p->SetUsePakSystem(true);
    // Of 30003 entries the manifest and the 30000 files beside it go. "Plugins/Other/" has no
    // manifest of its own, so its file is an ordinary entry and stays with kept.txt; reading both
    // shows that the table is still in order.
    EXPECT_EQ(p->GetFileCount(), 2u);
    EXPECT_EQ(Read(*p, "kept.txt"), "kept");
    EXPECT_EQ(Read(*p, "Plugins/Other/a.txt"), "other");
}
