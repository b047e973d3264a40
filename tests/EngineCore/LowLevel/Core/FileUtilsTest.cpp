/*
 * Runs the FileUtils functions against real folders and plain values. A test that needs the disk
 * builds its own TempTree, passes paths under it to FileUtils, and checks both the returned flag
 * and what is on disk afterwards. Name checks, joins and time comparisons work on values alone.
 * The two save tests also reach FileSystem_Posix, one to make a chosen step of a save fail, the
 * other to race two writers against a reader. The fault hook is installed through a static
 * function and not through the tree, so the test that sets it clears it again.
 */
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "Platform/Posix/FileSystem_Posix.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::TempTree;

namespace {

// The conversion goes through c_str(), so a text with a zero byte inside would be cut at that
// byte. The confinement test that needs such a name appends it with AddData instead.
String S( const std::string &s )                { return String(s.c_str()); }

// A folder listing has no guaranteed order, so results are sorted before they are compared. The
// sort goes by byte value, which puts capitals first: "One.TXT" comes before "noext", and expected
// lists have to be written in that order.
std::vector<std::string> Sorted( const Array<String, 0> &a )
{
    std::vector<std::string> v;
    for (uint32_t i = 0; i < a.GetCount(); ++i) v.push_back(a[i].GetSafeBuffer());
    std::sort(v.begin(), v.end());
    return v;
}

// The day of the week comes before the day, as in the struct. Time(2024, 5, 1, 10, 12, 30, 15,
// 500) is therefore 10 May 2024, 12:30:15.500, with day of week 1.
FileUtils::FileTime Time( uint16_t y, uint16_t mo, uint16_t dow, uint16_t d, uint16_t h, uint16_t mi, uint16_t s, uint16_t ms )
{
    FileUtils::FileTime t;
    t.iYear = y; t.iMonth = mo; t.iDayOfWeek = dow; t.iDay = d; t.iHour = h; t.iMinute = mi; t.iSecond = s; t.iMilliseconds = ms;
    return t;
}

} // namespace

TEST(FileUtils, ConvertToValidFileNameCases)
{
    const struct { const char *pIn; const char *pOut; } aCases[] = {
        { "file:///C$/Games/My%20Pack/",    "C:\\Games\\My Pack" },
        { "file://host/a",                  "host\\a" },
        { "%00",                            "%00" },        // a zero byte is not decoded
        { "abc%4",                          "abc%4" },      // '%' among the last two characters
        { "ab%41",                          "abA" },
        { "%41bc",                          "Abc" },
        { "a%2fb",                          "a\\b" },
        { "a%zzb",                          "a%zzb" },
        { "dir/",                           "dir" },
        { "",                               "" },
    };
    for (const auto &c : aCases)
    {
        // The function rewrites its argument in place, so each case needs its own String.
        String s(c.pIn);
        FileUtils::ConvertToValidFileName(s);
        EXPECT_STREQ(s.GetSafeBuffer(), c.pOut) << c.pIn;
    }
}

TEST(FileUtils, IsValidFileName)
{
    // Letters, digits and the underscore pass, and so does the empty name. The dot is refused, so
    // a name with an extension does not pass.
    EXPECT_TRUE(FileUtils::IsValidFileName(String("Abc_019")));
    EXPECT_TRUE(FileUtils::IsValidFileName(String("")));
    EXPECT_FALSE(FileUtils::IsValidFileName(String("a-b")));
    EXPECT_FALSE(FileUtils::IsValidFileName(String("a b")));
    EXPECT_FALSE(FileUtils::IsValidFileName(String("a.b")));
}

TEST(FileUtils, CompareFileTime)
{
    const FileUtils::FileTime a = Time(2024, 5, 1, 10, 12, 30, 15, 500);
    // The results are -1, 0 and 1 for earlier, equal and later.
    EXPECT_EQ(FileUtils::CompareFileTime(a, Time(2024, 5, 3, 10, 12, 30, 15, 500)), 0);   // day of week ignored
    // The larger year decides although the month, day and time of the second value are all
    // smaller.
    EXPECT_EQ(FileUtils::CompareFileTime(a, Time(2025, 1, 1, 1, 0, 0, 0, 0)), -1);
    EXPECT_EQ(FileUtils::CompareFileTime(a, Time(2024, 5, 1, 10, 12, 30, 15, 499)), 1);
    // As third argument this is a tolerance of 2.999 seconds. Against 12:30:13.000 the gap is 2.5
    // seconds and the times count as equal; against 12:30:12.000 it is 3.5 seconds and the first
    // one is later.
    const FileUtils::FileTime t = Time(0, 0, 0, 0, 0, 0, 2, 999);
    EXPECT_EQ(FileUtils::CompareFileTime(a, Time(2024, 5, 1, 10, 12, 30, 13, 0), t), 0);
    EXPECT_EQ(FileUtils::CompareFileTime(a, Time(2024, 5, 1, 10, 12, 30, 12, 0), t), 1);
    // The difference comes in seconds. From 28 February to 1 March 2024 there are two days because
    // of the 29th, so 172800.
    EXPECT_EQ(FileUtils::DeltaFileTime(Time(2024, 3, 0, 1, 0, 0, 0, 0), Time(2024, 2, 0, 28, 0, 0, 0, 0)), 2 * 86400);  // leap year
}

TEST(FileUtils, ConfinementRejects)
{
    // Covers parent steps with both separators, absolute paths, drive prefixes, control characters
    // and the empty name. The "\x01" literal is closed before the "b" because a hex escape takes
    // in all hex digits that follow, and "b" is one.
    const char *aRejected[] = { "..", "../x", "a/../b", "a\\..\\b", "/etc/passwd", "\\x", "C:x", "c:/x",
                                ("a\x01" "b"), "a\x7f", "" };
    // Holds a known text so that the loop can show that a refused join leaves its output
    // untouched.
    String sOut("unchanged");
    for (const char *p : aRejected)
    {
        EXPECT_FALSE(FileUtils::JoinConfined(String("/root"), String(p), sOut)) << p;
        EXPECT_STREQ(sOut.GetSafeBuffer(), "unchanged");
    }
    // Embedded NUL, and escapes that decode to a traversal or a control character.
    String sNul("ab");
    // The length is given explicitly, so the name becomes "abc", a zero byte and "d". A check that
    // stopped at the zero would see the harmless "abc" and accept it.
    sNul.AddData(3, "c\0d");
    EXPECT_FALSE(FileUtils::JoinConfined(String("/root"), sNul, sOut));
    // With decoding on, the check has to apply to the decoded text: "%2e%2e/x" turns into "../x".
    EXPECT_FALSE(FileUtils::JoinConfined(String("/root"), String("%2e%2e/x"), sOut, true));
    // ConvertToValidFileName keeps "%00" as plain text, while a decoding join refuses the name.
    EXPECT_FALSE(FileUtils::JoinConfined(String("/root"), String("a%00b"), sOut, true));
    EXPECT_FALSE(FileUtils::JoinConfined(String("/root"), String("%2Fetc"), sOut, true));
    EXPECT_TRUE(FileUtils::JoinConfined(String("/root"), String("%2e%2e/x"), sOut, false));  // literal name, not decoded
}

// Each mark (control, DEL, separator, "..") found at every offset of a long name, across the
// 8-byte steps the check takes between marks
TEST(FileUtils, ConfinedNameMarksAtEveryOffset)
{
    // The length is stored beside the mark because one mark is a zero byte, which strlen would
    // count as empty. The accepted marks sit right next to the refused ones: "..." and "..x" are
    // ordinary names, and space, '~' and bytes from 0x80 up border on the control range and DEL.
    struct Case { const char *pMark; size_t n; bool bConfined; } const kCases[] = {
        { "/", 1, true }, { "\\", 1, true }, { "\x01", 1, false }, { "\x1f", 1, false }, { "\x7f", 1, false },
        { "\0", 1, false }, { "/../", 4, false }, { "\\..\\", 4, false }, { "/..", 3, false }, { "/.../", 5, true },
        { "/./", 3, true }, { "\x80\xff ~", 4, true }, { "..x/", 4, true },
    };
    for (const Case &c : kCases)
        for (size_t iAt = 1; iAt < 40; ++iAt)
        {
            // The last offset is 39 and the longest mark has 5 bytes, so it ends by 44 and some
            // 'a' still follow it within the 48.
            std::string s(48, 'a');
            s.replace(iAt, c.n, c.pMark, c.n);
            // Without the cut, "/.." would run on as "/..aaa", which is an ordinary name. The
            // condition also cuts after "/./", which is accepted there too.
            if (c.pMark[0] == '/' && c.n == 3) s.resize(iAt + 3);                    // "/.." closing the name
            // The message prints the first byte as a number since several marks are not printable.
            EXPECT_EQ(FileUtils::IsConfinedName(s.data(), uint32_t(s.size())), c.bConfined) << int(c.pMark[0]) << " at " << iAt;
        }
    // A mark-free name of 1 MiB, then the same with a parent step at its very end, which has to be
    // found after a long run without marks.
    const std::string sLong(1u << 20, 'a');
    EXPECT_TRUE(FileUtils::IsConfinedName(sLong.data(), uint32_t(sLong.size())));
    EXPECT_FALSE(FileUtils::IsConfinedName((sLong + "/..").data(), uint32_t(sLong.size() + 3)));
    // Names shorter than one 8-byte step, with the two dots as the whole name, its last part, its
    // first part, or just the start of a longer part.
    EXPECT_TRUE(FileUtils::IsConfinedName("..a", 3));
    EXPECT_FALSE(FileUtils::IsConfinedName("..", 2));
    EXPECT_FALSE(FileUtils::IsConfinedName("a/..", 4));
    EXPECT_FALSE(FileUtils::IsConfinedName("../a", 4));
}

TEST(FileUtils, ConfinementJoins)
{
    // A separator goes between root and name unless the root already ends in one. An empty root
    // adds none, since "/..a/b.." would be an absolute path. Backslashes in the name come out as
    // slashes, while "./" is kept as written.
    const struct { const char *pRoot; const char *pName; bool bDecode; const char *pOut; } aCases[] = {
        { "/root",  "a/b.txt",      false,  "/root/a/b.txt" },
        { "/root/", "a\\b",         false,  "/root/a/b" },
        { "",       "..a/b..",      false,  "..a/b.." },
        { "w",      "./x",          false,  "w/./x" },
        { "w",      "My%20File",    true,   "w/My File" },
    };
    for (const auto &c : aCases)
    {
        String sOut;
        // Stops the test on a refusal, as the output would then have no joined path to compare.
        ASSERT_TRUE(FileUtils::JoinConfined(String(c.pRoot), String(c.pName), sOut, c.bDecode)) << c.pName;
        EXPECT_STREQ(sOut.GetSafeBuffer(), c.pOut);
    }
}

TEST(FileUtils, FileQueries)
{
    TempTree t;
    t.AddFile("a/check.bin", "123456789");
    t.AddFolder("a/sub");
    uint32_t iSize = 0, iCrc = 0;
    EXPECT_TRUE(FileUtils::FileExists(S(t.Path("a/check.bin"))));
    EXPECT_TRUE(FileUtils::FileExists(S(t.Path("a/sub"))));              // a folder counts
    EXPECT_TRUE(FileUtils::FileExists(S(t.Path("a\\check.bin"))));       // backslashes reach the disk as "/"
    EXPECT_FALSE(FileUtils::FileExists(S(t.Path("a/none"))));
    EXPECT_FALSE(FileUtils::FileExists(String("")));
    // Stops here on failure because the size would be meaningless; the same holds for the other
    // ASSERT lines that fill an output.
    ASSERT_TRUE(FileUtils::GetFileSize(S(t.Path("a/check.bin")), iSize));
    EXPECT_EQ(iSize, 9u);
    // A folder exists for FileExists but has no file size.
    EXPECT_FALSE(FileUtils::GetFileSize(S(t.Path("a/sub")), iSize));
    ASSERT_TRUE(FileUtils::ComputeFileCrc32(S(t.Path("a/check.bin")), iCrc));
    // The CRC-32 of the nine digits "123456789", the customary check value for this polynomial.
    EXPECT_EQ(iCrc, 0xCBF43926u);
    EXPECT_TRUE(FileUtils::DirectoryExists(S(t.Path("a/sub"))));
    EXPECT_FALSE(FileUtils::DirectoryExists(S(t.Path("a/check.bin"))));

    FileUtils::FileTime oTime;
    ASSERT_TRUE(FileUtils::GetFileLastWriteTime(S(t.Path("a/check.bin")), oTime));
    // The file was written just now, so the test checks for a plausible date, not an exact one.
    EXPECT_GE(oTime.iYear, 2020);
    EXPECT_GE(oTime.iMonth, 1);
    EXPECT_LE(oTime.iMonth, 12);
    EXPECT_FALSE(FileUtils::GetFileLastWriteTime(S(t.Path("a/none")), oTime));

    // Copies; a target that is the source itself, under any name, is refused and keeps its bytes
    EXPECT_TRUE(FileUtils::CopyFile(S(t.Path("a/check.bin")), S(t.Path("a/copy.bin")), true));
    EXPECT_EQ(t.Read("a/copy.bin"), "123456789");
    // The copy made just before is now in the way, and the last argument asks to fail if the
    // target exists.
    EXPECT_FALSE(FileUtils::CopyFile(S(t.Path("a/check.bin")), S(t.Path("a/copy.bin")), true));
    // The same file as equal text, with a backslash, and by way of "a/sub/..", which resolves
    // because the folder "a/sub" was created above.
    for (const char *pSame : { "a/check.bin", "a\\check.bin", "a/sub/../check.bin" })
    {
        // Overwriting is allowed here, so the refusal has to come from recognising the same file.
        // A copy that opened its target for writing first would empty its own source.
        EXPECT_FALSE(FileUtils::CopyFile(S(t.Path("a/check.bin")), S(t.Path(pSame)), false)) << pSame;
        EXPECT_EQ(t.Read("a/check.bin"), "123456789") << pSame;
    }
}

TEST(FileUtils, FindWithWildcards)
{
    TempTree t;
    t.AddFile("d/One.TXT", "1");
    t.AddFile("d/two.txt", "2");
    t.AddFile("d/three.dat", "3");
    t.AddFile("d/noext", "4");
    t.AddFolder("d/folder.txt");
    t.AddFolder("e/only");

    const struct { const char *pPattern; std::vector<std::string> aExpected; } aCases[] = {
        { "d/*.txt",    { "One.TXT", "two.txt" } },         // case-insensitive; folders left out
        { "d/???.txt",  { "One.TXT", "two.txt" } },
        { "d/t*",       { "three.dat", "two.txt" } },
        { "d/*.*",      { "One.TXT", "noext", "three.dat", "two.txt" } },
        { "d\\NOEXT",   { "noext" } },
        { "d/*.zip",    { } },
    };
    for (const auto &c : aCases)
    {
        Array<String, 0> aNames;
        const bool bFound = FileUtils::FindFiles(S(t.Path(c.pPattern)), aNames);
        // The return value tells whether something matched, so it has to agree with the list.
        EXPECT_EQ(bFound, !c.aExpected.empty()) << c.pPattern;
        EXPECT_EQ(Sorted(aNames), c.aExpected) << c.pPattern;
    }
    Array<String, 0> aNames;
    EXPECT_FALSE(FileUtils::FindFiles(S(t.Path("e/*")), aNames));           // only folders match
    // Takes the folder itself, not a pattern, and lists the folders in it by bare name.
    EXPECT_TRUE(FileUtils::FindDirectories(S(t.Path("d")), aNames));
    EXPECT_EQ(Sorted(aNames), std::vector<std::string>{ "folder.txt" });
}

TEST(FileUtils, FindFilesInDirectoryRecursive)
{
    TempTree t;
    t.AddFile("r/a.lua", "");
    t.AddFile("r/b.xml", "");
    t.AddFile("r/x.lua/c.lua", "");             // a folder that matches the pattern is entered
    t.AddFile("r/plain/d.lua", "");             // one that does not match is not
    Array<String, 0> aPaths;
    // The pattern filters folders as well as files: "r/x.lua" matches "*.lua" and is entered,
    // "r/plain" does not, so "r/plain/d.lua" is missed.
    ASSERT_TRUE(FileUtils::FindFilesInDirectory(FileUtils::kPool0, S(t.Path("r")), String("*.lua"), true, aPaths));
    // The results are whole paths, unlike the bare names from FindFiles.
    EXPECT_EQ(Sorted(aPaths), (std::vector<std::string>{ t.Path("r/a.lua"), t.Path("r/x.lua/c.lua") }));
    EXPECT_FALSE(FileUtils::FindFilesInDirectory(FileUtils::kPool0, S(t.Path("none")), String("*"), true, aPaths));

    uint32_t iBytes = 0;
    t.AddFile("s/a", "12345");
    t.AddFile("s/b/c", "123");
    ASSERT_TRUE(FileUtils::GetDirectorySize(FileUtils::kPool0, S(t.Path("s")), iBytes));
    // Subfolders count: 5 bytes in "s/a" and 3 in "s/b/c".
    EXPECT_EQ(iBytes, 8u);
}

TEST(FileUtils, CreateAndCopyDirectories)
{
    TempTree t;
    // Creates the missing parents too, and accepts both separators in one path.
    EXPECT_TRUE(FileUtils::CreateDirectory(S(t.Path("n1/n2\\n3"))));
    EXPECT_TRUE(std::filesystem::is_directory(t.Path("n1/n2/n3")));
    t.AddFile("blocker", "x");
    EXPECT_FALSE(FileUtils::CreateDirectory(S(t.Path("blocker/sub"))));    // a file in the way
    EXPECT_FALSE(FileUtils::CreateDirectory(String("")));

    t.AddFile("src/a.txt", "A");
    t.AddFile("src/deep/b.txt", "B");
    t.AddFolder("dst");
    t.AddFile("dst/a.txt", "old");
    // Copying a folder onto itself succeeds and changes nothing. The next call allows overwriting
    // and spells the folder differently, so comparing the two texts would not be enough to protect
    // the files.
    EXPECT_TRUE(FileUtils::CopyDirectoryContent(S(t.Path("src")), S(t.Path("src")), true));
    EXPECT_TRUE(FileUtils::CopyDirectoryContent(S(t.Path("src")), S(t.Path("src/.")), false));  // same folder, other text
    EXPECT_EQ(t.Read("src/a.txt"), "A");
    EXPECT_EQ(t.Read("src/deep/b.txt"), "B");
    // A kept file is no failure: the call still returns true and goes on to create "dst/deep" and
    // copy into it.
    EXPECT_TRUE(FileUtils::CopyDirectoryContent(S(t.Path("src")), S(t.Path("dst")), true));
    EXPECT_EQ(t.Read("dst/a.txt"), "old");                                  // fail-if-exists kept it
    EXPECT_EQ(t.Read("dst/deep/b.txt"), "B");
    EXPECT_TRUE(FileUtils::CopyDirectoryContent(S(t.Path("src")), S(t.Path("dst")), false));
    EXPECT_EQ(t.Read("dst/a.txt"), "A");
    // The target folder has to exist beforehand, although subfolders inside it are created.
    EXPECT_FALSE(FileUtils::CopyDirectoryContent(S(t.Path("src")), S(t.Path("missing")), false));
}

TEST(FileUtils, RecursiveDeleteNeverFollowsLinks)
{
    TempTree t;
    t.AddFile("outside/keep.txt", "keep");
    t.AddFile("victim/a/b.txt", "x");
    // One link to a folder and one to a file, both pointing out of the tree to be deleted. A
    // delete that followed them would remove "outside/keep.txt".
    std::filesystem::create_directory_symlink(t.Path("outside"), t.Path("victim/a/link"));
    std::filesystem::create_symlink(t.Path("outside/keep.txt"), t.Path("victim/filelink"));

    EXPECT_FALSE(FileUtils::DeleteDirectory(S(t.Path("victim")), false));  // not empty
    // The links themselves go with the folder, while what they point to stays.
    EXPECT_TRUE(FileUtils::DeleteDirectory(S(t.Path("victim")), true));
    EXPECT_FALSE(t.Exists("victim"));
    EXPECT_EQ(t.Read("outside/keep.txt"), "keep");

    // A link given as the folder itself is not entered either.
    std::filesystem::create_directory_symlink(t.Path("outside"), t.Path("dirlink"));
    EXPECT_FALSE(FileUtils::DeleteDirectory(S(t.Path("dirlink")), true));
    EXPECT_EQ(t.Read("outside/keep.txt"), "keep");
}

TEST(FileUtils, FileWritableNeverTruncates)
{
    TempTree t;
    t.AddFile("f.txt", "content");
    // This pool value is refused although the file itself can be written, as the next call shows.
    EXPECT_FALSE(FileUtils::FileWritable(FileUtils::Pool(3), S(t.Path("f.txt"))));
    EXPECT_TRUE(FileUtils::FileWritable(FileUtils::kPool0, S(t.Path("f.txt"))));
    // The probe must not open the file in a mode that empties it.
    EXPECT_EQ(t.Read("f.txt"), "content");
    EXPECT_TRUE(FileUtils::FileWritable(FileUtils::kPool2, S(t.Path("new.txt"))));
    // A missing file counts as writable if its folder exists, and the probe leaves no file behind.
    EXPECT_FALSE(t.Exists("new.txt"));
    EXPECT_FALSE(FileUtils::FileWritable(FileUtils::kPool0, S(t.Path("nofolder/new.txt"))));
}

namespace {
// Names the step that FailAt refuses; null lets all steps pass.
const char *pFailingStep = nullptr;
// Returns true to let a step go ahead. With pFailingStep at "sync", FailAt("open") is true and
// FailAt("sync") is false.
bool FailAt( const char *pStep ) { return pFailingStep == nullptr || std::strcmp(pStep, pFailingStep) != 0; }
}

TEST(FileUtils, SaveIsAtomic)
{
    TempTree t;
    t.AddFile("save.bin", "old contents");
    Buffer oData;
    oData.AddData(3, "new");
    FileSystem_Posix::SetFaultHook(FailAt);
    // The names must match those passed to the hook. A misspelt one would block nothing, the save
    // would succeed, and the check below would report it.
    for (const char *pStep : { "open", "write", "sync", "close", "rename" })
    {
        pFailingStep = pStep;
        EXPECT_FALSE(FileUtils::SaveFileBuffer(FileUtils::kPool0, S(t.Path("save.bin")), oData)) << pStep;
        // Whichever step fails, the old bytes must survive, up to and including the rename that
        // puts the new file in place.
        EXPECT_EQ(t.Read("save.bin"), "old contents") << pStep;
        EXPECT_FALSE(t.Exists("save.bin.tmp")) << pStep;
    }
    pFailingStep = nullptr;
    // Cleared before the last save, which has to run all its steps undisturbed.
    FileSystem_Posix::SetFaultHook(nullptr);
    EXPECT_TRUE(FileUtils::SaveFileBuffer(FileUtils::kPool0, S(t.Path("save.bin")), oData));
    // The new content is shorter than the old, so a leftover tail would show up here.
    EXPECT_EQ(t.Read("save.bin"), "new");
    EXPECT_FALSE(t.Exists("save.bin.tmp"));

    Buffer oBack;
    ASSERT_TRUE(FileUtils::LoadFileBuffer(FileUtils::kPool1, S(t.Path("save.bin")), oBack));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(oBack.GetData()), oBack.GetDataSize()), "new");
}

// Two threads saving the same file at once (the file manager's worker and the main thread): every
// save succeeds and a reader only ever sees one whole version, never a mix or a cut copy.
TEST(FileUtils, ConcurrentSavesOfOneFileStayWhole)
{
    TempTree t;
    const std::string sPath = t.Path("shared.bin");
    constexpr size_t kSize = 65536;
    // Two versions of equal length, each made of one letter, so a mixed or shortened read equals
    // neither.
    const std::string aVersions[2] = { std::string(kSize, 'a'), std::string(kSize, 'b') };
    // Written before the threads start, so the reader finds a whole version from its first pass; a
    // missing file would count as a bad read.
    ASSERT_TRUE(FileSystem_Posix::WriteFileAtomic(sPath.c_str(), aVersions[0].data(), kSize));

    // The threads just count into atomics, and the expectations run on the main thread after the
    // joins.
    std::atomic<bool> bDone { false };
    std::atomic<int> iFailedSaves { 0 }, iBadReads { 0 };
    auto Writer = [&]( int v )
    {
        for (int i = 0; i < 20; ++i)
            if (!FileSystem_Posix::WriteFileAtomic(sPath.c_str(), aVersions[v].data(), kSize)) ++iFailedSaves;
    };
    std::thread oReader([&]
    {
        while (!bDone.load())
        {
            const std::string s = t.Read("shared.bin");
            if (s != aVersions[0] && s != aVersions[1]) ++iBadReads;
        }
    });
    std::thread oA(Writer, 0), oB(Writer, 1);
    oA.join();
    oB.join();
    // Set after both writers have finished and before the reader is joined. The reader loops until
    // it sees this, so joining it first would wait for ever.
    bDone = true;
    oReader.join();
    EXPECT_EQ(iFailedSaves.load(), 0);
    EXPECT_EQ(iBadReads.load(), 0);
    EXPECT_FALSE(t.Exists("shared.bin.tmp"));
}

TEST(FileUtils, PersistentPool)
{
    EXPECT_TRUE(FileUtils::SetPersistentPoolProductID("0123456789abcdefXYZ"));
    // The ID has 19 characters and the first 16 fill the array, leaving no room for a terminator;
    // hence memcmp and not a string comparison.
    EXPECT_EQ(std::memcmp(FileUtils::aPersistentPoolProductID, "0123456789abcdef", 16), 0);   // filled, not terminated
    EXPECT_FALSE(FileUtils::IsPersistentPoolManagerRunning());
    EXPECT_FALSE(FileUtils::StartPersistentPoolManager());
    EXPECT_TRUE(FileUtils::CheckPersistentPoolDevice());
    // Sets the static state directly: a result cannot be cleared while the pool is busy, and
    // becomes 0 once it is not.
    FileUtils::iPersistentPoolLastOperationResult = 5;
    FileUtils::bPersistentPoolBusy = true;
    EXPECT_FALSE(FileUtils::ClearPersistentPoolLastOperationResult());
    FileUtils::bPersistentPoolBusy = false;
    EXPECT_TRUE(FileUtils::ClearPersistentPoolLastOperationResult());
    EXPECT_EQ(FileUtils::GetPersistentPoolLastOperationResult(), 0);
}

TEST(FileUtils, StreamHelpers)
{
    TempTree t;
    t.AddFile("s.bin", "abcdef");
    FILE *f = std::fopen(t.Path("s.bin").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 2, SEEK_SET);
    // Gives the size of the whole file and puts the cursor back to 2, where fseek left it.
    EXPECT_EQ(_FSIZE(f), 6);
    EXPECT_EQ(std::ftell(f), 2);
    char a[3] = { };
    // The last argument is the offset to read from: offset 3 gives "def", whereas going on from
    // the cursor at 2 would give "cde".
    EXPECT_EQ(_FREAD(a, 1, 3, f, 3), 3u);
    EXPECT_EQ(std::string(a, 3), "def");
    std::fclose(f);
    EXPECT_EQ(_FSIZE(nullptr), 0);
}
