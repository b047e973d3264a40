// Descriptors of paths that hold no link: every component is opened without following links, so a
// link anywhere on the way fails the open (ELOOP) instead of leading it elsewhere; and the writes,
// removals and listings done on an open folder never follow a link either. An open descriptor
// tells its own size and kind.
#include "Platform/Posix/FileSystem_Posix.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

using Corvane::EngineCore::FileSystem_Posix;
using VelmoTest::TempTree;
namespace fs = std::filesystem;

namespace {

std::string ReadAll( int f )
{
    std::string s;
    char a[64];
    for (int64_t n, iAt = 0; (n = FileSystem_Posix::ReadAt(f, a, sizeof a, uint64_t(iAt))) > 0; iAt += n) s.append(a, size_t(n));
    return s;
}

bool Names( const char *pName, bool bDirectory, bool bLink, void *pUser )
{
    static_cast<std::vector<std::string> *>(pUser)->push_back(std::string(pName) + (bDirectory ? "/" : "") + (bLink ? "@" : ""));
    return true;
}

} // namespace

TEST(FileSystem_Posix, OpeningWithoutLinksFailsAtAnyLinkOnTheWay)
{
    TempTree t;
    const std::string sRoot = fs::canonical(t.Root()).string();
    t.AddFile("in/sub/file.txt", "inside");
    t.AddFile("out/file.txt", "outside");
    t.AddFile("out/sub/file.txt", "outside");
    fs::create_directory_symlink(sRoot + "/out", sRoot + "/in/dirlink");
    fs::create_symlink(sRoot + "/out/file.txt", sRoot + "/in/filelink.txt");
    ASSERT_EQ(::mkfifo((sRoot + "/in/pipe").c_str(), 0600), 0);

    const int f = FileSystem_Posix::OpenFileNoFollow((sRoot + "/in/sub/file.txt").c_str());
    ASSERT_GE(f, 0);
    EXPECT_EQ(ReadAll(f), "inside");
    FileSystem_Posix::Close(f);

    struct Case { std::string sPath; int iError; } aCases[] = {
        { sRoot + "/in/dirlink/file.txt",       ELOOP },            // a folder link on the way
        { sRoot + "/in/dirlink/sub/file.txt",   ELOOP },
        { sRoot + "/in/filelink.txt",           ELOOP },            // the file itself a link
        { sRoot + "/in/sub",                    EISDIR },
        { sRoot + "/in/pipe",                   EINVAL },           // no plain file, and no wait for a writer
        { sRoot + "/in/missing.txt",            ENOENT },
        { sRoot + "/in/sub/file.txt/x",         ENOTDIR },
        { sRoot + "/in/../out/file.txt",        EINVAL },           // "..", "." and empty components are no part of such a path
        { sRoot + "/in/./sub/file.txt",         EINVAL },
        { sRoot + "/in//sub/file.txt",          EINVAL },
        { "in/sub/file.txt",                    EINVAL },           // relative
        { "/",                                  EISDIR },
    };
    for (const Case &c : aCases)
    {
        errno = 0;
        EXPECT_EQ(FileSystem_Posix::OpenFileNoFollow(c.sPath.c_str()), -1) << c.sPath;
        EXPECT_EQ(errno, c.iError) << c.sPath;
    }
    errno = 0;
    EXPECT_EQ(FileSystem_Posix::OpenFolderNoFollow((sRoot + "/in/dirlink").c_str(), false), -1);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(FileSystem_Posix::OpenFolderNoFollow((sRoot + "/in/sub/file.txt").c_str(), false), -1);
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(FileSystem_Posix::OpenStreamNoFollow((sRoot + "/in/filelink.txt").c_str()), nullptr);

    // Missing folders are made on request, never through a link
    const int d = FileSystem_Posix::OpenFolderNoFollow((sRoot + "/in/made/deeper").c_str(), true);
    ASSERT_GE(d, 0);
    FileSystem_Posix::Close(d);
    EXPECT_TRUE(fs::is_directory(sRoot + "/in/made/deeper"));
    EXPECT_EQ(FileSystem_Posix::OpenFolderNoFollow((sRoot + "/in/dirlink/made").c_str(), true), -1);
    EXPECT_FALSE(fs::exists(sRoot + "/out/made"));
}

TEST(FileSystem_Posix, WritesRemovalsAndListingsInAFolderNeverFollowALink)
{
    TempTree t;
    const std::string sRoot = fs::canonical(t.Root()).string();
    t.AddFile("in/old.txt", "old");
    t.AddFile("out/target.txt", "target");
    t.AddFolder("in/folder");
    fs::create_symlink(sRoot + "/out/target.txt", sRoot + "/in/link.txt");
    fs::create_symlink(sRoot + "/out/target.txt", sRoot + "/in/new.txt.tmp");      // a planted temporary name
    const int d = FileSystem_Posix::OpenFolderNoFollow((sRoot + "/in").c_str(), false);
    ASSERT_GE(d, 0);

    EXPECT_TRUE(FileSystem_Posix::WriteFileIn(d, "new.txt", "new", 3));
    EXPECT_EQ(t.Read("in/new.txt"), "new");
    EXPECT_TRUE(FileSystem_Posix::WriteFileIn(d, "link.txt", "over", 4));       // the link is replaced
    EXPECT_FALSE(fs::is_symlink(sRoot + "/in/link.txt"));
    EXPECT_EQ(t.Read("in/link.txt"), "over");
    EXPECT_EQ(t.Read("out/target.txt"), "target");
    errno = 0;
    EXPECT_FALSE(FileSystem_Posix::WriteFileIn(d, "folder", "x", 1));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(FileSystem_Posix::WriteFileIn(d, "a/b", "x", 1));               // one name, no path

    fs::create_symlink(sRoot + "/out/target.txt", sRoot + "/in/link2.txt");
    EXPECT_TRUE(FileSystem_Posix::RemoveFileIn(d, "link2.txt"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(sRoot + "/in/link2.txt")));
    EXPECT_EQ(t.Read("out/target.txt"), "target");
    EXPECT_FALSE(FileSystem_Posix::RemoveFileIn(d, "folder"));
    EXPECT_TRUE(fs::is_directory(sRoot + "/in/folder"));

    fs::create_directory_symlink(sRoot + "/out", sRoot + "/in/dirlink");
    std::vector<std::string> a;
    ASSERT_TRUE(FileSystem_Posix::ListFolder(d, Names, &a));
    std::sort(a.begin(), a.end());
    EXPECT_EQ(a, (std::vector<std::string>{ "dirlink/@", "folder/", "link.txt", "new.txt", "old.txt" }));
    a.clear();
    ASSERT_TRUE(FileSystem_Posix::ListFolder(d, Names, &a));                     // again, from the start
    EXPECT_EQ(a.size(), 5u);
    uint64_t iBytes = 0;
    EXPECT_TRUE(FileSystem_Posix::GetFreeSpace(d, iBytes));
    EXPECT_GT(iBytes, 0u);
    FileSystem_Posix::Close(d);
    EXPECT_FALSE(FileSystem_Posix::ListFolder(-1, Names, &a));
}

// What an open descriptor tells of itself matches what its path tells: size and kind, a link
// followed to its target
TEST(FileSystem_Posix, AnOpenDescriptorGivesTheInfoOfItsPath)
{
    TempTree t;
    const std::string sRoot = fs::canonical(t.Root()).string();
    t.AddFile("sized.bin", std::string(1234, 'x'));
    t.AddFile("empty.bin", "");
    fs::create_directory(sRoot + "/folder");
    fs::create_symlink(sRoot + "/sized.bin", sRoot + "/link.bin");
    const struct { const char *pName; uint64_t iSize; bool bDirectory; } aCases[] = {
        { "sized.bin",  1234,   false },
        { "empty.bin",  0,      false },
        { "link.bin",   1234,   false },
        { "folder",     0,      true },
    };
    for (const auto &c : aCases)
    {
        const std::string sPath = sRoot + "/" + c.pName;
        const int f = FileSystem_Posix::OpenRead(sPath.c_str());
        ASSERT_GE(f, 0) << c.pName;
        FileSystem_Posix::Info oOpen, oPath;
        ASSERT_TRUE(FileSystem_Posix::GetOpenInfo(f, oOpen)) << c.pName;
        ASSERT_TRUE(FileSystem_Posix::GetInfo(sPath.c_str(), oPath, true)) << c.pName;
        FileSystem_Posix::Close(f);
        EXPECT_EQ(oOpen.bDirectory, c.bDirectory) << c.pName;
        if (!c.bDirectory) { EXPECT_EQ(oOpen.iSize, c.iSize) << c.pName; }
        EXPECT_EQ(oOpen.iSize, oPath.iSize) << c.pName;
        EXPECT_EQ(oOpen.iWriteTime, oPath.iWriteTime) << c.pName;
    }
    FileSystem_Posix::Info o;
    EXPECT_FALSE(FileSystem_Posix::GetOpenInfo(-1, o));
}
