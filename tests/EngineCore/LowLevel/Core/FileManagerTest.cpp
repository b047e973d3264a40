#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "support/HangBound.h"
#include "support/TempTree.h"
#include "tools/lib/PakWriter.h"
#include "Platform/Posix/FileSystem_Posix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using Corvane::Tools::PakWriter;
using VelmoTest::TempTree;

namespace {

std::mutex oWarningLock;
std::vector<std::string> aWarnings;
void OnWarning( int iCategory, const char *p )
{
    std::lock_guard<std::mutex> g(oWarningLock);
    aWarnings.push_back(std::to_string(iCategory) + ":" + p);
}

std::string Text( const Buffer &b ) { return std::string(reinterpret_cast<const char *>(b.GetData()), b.GetDataSize()); }

class FileManagerTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        t.AddFolder("w");
        Kernel::GetInstance()->SetWorkPath(String((t.Root() + "/w").c_str()));
        Kernel::GetInstance()->pFileManager = &oManager;
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        oManager.RemoveAllPakFile(true);
        Log::SetWarningCallback(nullptr);
        Kernel::GetInstance()->pFileManager = nullptr;
        Kernel::GetInstance()->SetWorkPath(String());
    }
    // Runs the main thread's side until the condition holds (bounded only against a hang: a
    // sanitizer build on a loaded machine reads the 24 MB files slowly).
    bool Pump( const std::function<bool()> &f )
    {
        const auto oEnd = VelmoTest::HangDeadline();
        while (std::chrono::steady_clock::now() < oEnd)
        {
            oManager.Update();
            if (f()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    PakFile *AddPack( const std::string &sFile, PakWriter &w, const char *pFriendly = nullptr )
    {
        const std::string sPath = t.Path(sFile);
        EXPECT_TRUE(w.Write(sPath, PakWriter::Options()));
        PakFile *p = Memory::New<PakFile>();
        String s(sPath.c_str());
        EXPECT_TRUE(p->LoadPakFile(s, false, nullptr, String("gam"), 0, nullptr, false));
        p->SetUsePakSystem(true);
        if (pFriendly) p->SetFriendlyName(String(pFriendly));
        oManager.AddPakFile(p);
        return p;
    }
    std::string W( const std::string &s ) const { return t.Root() + "/w/" + s; }
    std::string Open( const char *pName )
    {
        String sName(pName);
        Buffer b;
        uint32_t iSize = 0;
        if (!oManager.OpenFileInPackFile(sName, b, iSize, nullptr, 0, 0)) return "<none>";
        return Text(b) + "@" + sName.GetSafeBuffer();
    }

    TempTree    t;
    FileManager oManager;
};

} // namespace

TEST_F(FileManagerTest, PackOrderAndFriendlyNames)
{
    PakWriter a, b, c;
    a.Add("shared.txt", "from A");
    a.Add("Data/a.txt", "only A");
    b.Add("shared.txt", "from B");
    c.Add("x.txt", "from C");
    c.Add("shared.txt", "from C");
    AddPack("a.zvk", a);
    AddPack("b.zvk", b);
    AddPack("c.zvk", c, "Extra");
    ASSERT_EQ(oManager.GetPakFileCount(), 3u);

    const struct { const char *pAsk; const char *pExpected; } aCases[] = {
        { "shared.txt",             "from B@shared.txt" },      // the last added pack without a friendly name
        { "Extra/shared.txt",       "from C@shared.txt" },      // the friendly pack, asked for the rest
        { "pre/Extra/x.txt",        "from C@x.txt" },
        { "x.txt",                  "<none>" },                 // the friendly pack is not asked
        { "Data/a.txt",             "only A@Data/a.txt" },
        { "Data\\a.txt",            "only A@Data\\a.txt" },
        { "none.txt",               "<none>" },
    };
    for (const auto &k : aCases) EXPECT_EQ(Open(k.pAsk), k.pExpected) << k.pAsk;
    EXPECT_EQ(oManager.GetSizeInPackFile(String("Data/a.txt")), 6u);
    EXPECT_EQ(oManager.GetSizeInPackFile(String("none")), 0u);
    EXPECT_EQ(oManager.IsFileInPackFile(String("shared.txt")), oManager.GetCRCInPackFile(String("shared.txt")) != 0);

    // File looks in the packs before the disk.
    t.AddFile("w/shared.txt", "from disk");
    File f;
    ASSERT_TRUE(f.OpenForLoad(W("shared.txt").c_str(), true));
    EXPECT_EQ(Text(f.GetStream()), "from B");
    EXPECT_STREQ(f.GetFilePath().GetSafeBuffer(), "shared.txt");
}

TEST_F(FileManagerTest, PreloadFromDiskAndPack)
{
    PakWriter a;
    a.Add("packed.txt", std::string(3000, 'p'));
    AddPack("a.zvk", a);
    t.AddFile("w/disk.txt", "on disk");
    ASSERT_TRUE(oManager.PreloadFile(String(W("disk.txt").c_str())));
    ASSERT_TRUE(oManager.PreloadFile(String("packed.txt")));
    EXPECT_TRUE(oManager.IsFilePreloading(String("disk.txt")));
    ASSERT_TRUE(Pump([&] { return oManager.IsFilePreloaded(String("disk.txt")) && oManager.IsFilePreloaded(String("packed.txt")); }));
    EXPECT_EQ(oManager.GetPendingPreloadFileCount(), 0u);
    EXPECT_EQ(oManager.GetPreloadedBytes(), 3007u);

    Buffer b;
    ASSERT_TRUE(oManager.OpenPreloadedFile(String("packed.txt"), b, 0, 0));
    EXPECT_EQ(Text(b), std::string(3000, 'p'));
    ASSERT_TRUE(oManager.OpenPreloadedFile(String(W("disk.txt").c_str()), b, 3, 2));
    EXPECT_EQ(Text(b), "di");
    EXPECT_FALSE(oManager.OpenPreloadedFile(String("disk.txt"), b, 8, 0));   // offset past the size
    EXPECT_FALSE(oManager.OpenPreloadedFile(String("none.txt"), b, 0, 0));

    // Preloading again drops the old copy until the new read is done.
    t.AddFile("w/disk.txt", "changed");
    ASSERT_TRUE(oManager.PreloadFile(String("disk.txt")));
    EXPECT_FALSE(oManager.IsFilePreloaded(String("disk.txt")));
    ASSERT_TRUE(Pump([&] { return oManager.IsFilePreloaded(String("disk.txt")); }));
    ASSERT_TRUE(oManager.OpenPreloadedFile(String("disk.txt"), b, 0, 0));
    EXPECT_EQ(Text(b), "changed");

    // A new pack discards every preloaded file.
    PakWriter c;
    c.Add("other.txt", "x");
    AddPack("c.zvk", c);
    EXPECT_FALSE(oManager.IsFilePreloaded(String("disk.txt")));
    EXPECT_FALSE(oManager.IsFilePreloaded(String("packed.txt")));
    EXPECT_EQ(oManager.GetPreloadedBytes(), 0u);
}

TEST_F(FileManagerTest, MissingEmptyAndOversizedFilesAreRejected)
{
    t.AddFile("w/empty.txt", "");
    std::filesystem::resize_file(t.AddFile("w/max.bin", ""), 25165824);
    std::filesystem::resize_file(t.AddFile("w/below.bin", ""), 25165823);
    for (const char *p : { "missing.txt", "empty.txt", "max.bin", "below.bin" }) ASSERT_TRUE(oManager.PreloadFile(String(p)));
    ASSERT_TRUE(Pump([&] { return oManager.IsFilePreloaded(String("below.bin")) && oManager.GetPendingPreloadFileCount() == 0; }));
    EXPECT_TRUE(oManager.IsFileRejected(String("missing.txt")));
    EXPECT_TRUE(oManager.IsFileRejected(String("empty.txt")));
    EXPECT_TRUE(oManager.IsFileRejected(String("max.bin")));
    EXPECT_FALSE(oManager.IsFileRejected(String("below.bin")));
    EXPECT_TRUE(oManager.RemoveRejectedFile(String("max.bin")));
    EXPECT_FALSE(oManager.IsFileRejected(String("max.bin")));
    EXPECT_TRUE(oManager.RemovePreloadedFile(String("below.bin")));
    EXPECT_EQ(oManager.GetPreloadedBytes(), 0u);
}

TEST_F(FileManagerTest, KeepSizeAndEviction)
{
    t.AddFile("w/a.bin", std::string(60, 'a'));
    t.AddFile("w/b.bin", std::string(60, 'b'));
    Buffer out;

    // Keeping off: a preloaded file serves one open and is gone.
    oManager.SetMaxKeepSize(0);
    ASSERT_TRUE(oManager.PreloadFile(String("a.bin")));
    ASSERT_TRUE(Pump([&] { return oManager.IsFilePreloaded(String("a.bin")); }));
    EXPECT_TRUE(oManager.OpenPreloadedFile(String("a.bin"), out, 0, 0));
    EXPECT_FALSE(oManager.OpenPreloadedFile(String("a.bin"), out, 0, 0));
    EXPECT_FALSE(oManager.RemovePreloadedFile(String("")));              // no eviction while keeping is off

    // A budget of 100 bytes: the opened (kept) file is evicted to make room for the next one.
    oManager.SetMaxKeepSize(100);
    ASSERT_TRUE(oManager.PreloadFile(String("a.bin")));
    ASSERT_TRUE(Pump([&] { return oManager.IsFilePreloaded(String("a.bin")); }));
    EXPECT_TRUE(oManager.OpenPreloadedFile(String("a.bin"), out, 0, 0));
    EXPECT_TRUE(oManager.IsFilePreloaded(String("a.bin")));
    ASSERT_TRUE(oManager.PreloadFile(String("b.bin")));
    ASSERT_TRUE(Pump([&] { return oManager.IsFilePreloaded(String("b.bin")); }));
    EXPECT_FALSE(oManager.IsFilePreloaded(String("a.bin")));
    EXPECT_EQ(oManager.GetPreloadedBytes(), 60u);
    // A file never opened has no use count and is not evicted.
    EXPECT_FALSE(oManager.RemovePreloadedFile(String("")));
}

TEST_F(FileManagerTest, ClientModeHandsLoadedFilesToTheKeepStore)
{
    t.AddFile("w/k.bin", "kept bytes");
    ASSERT_TRUE(oManager.PreloadFile(String("k.bin")));
    ASSERT_TRUE(Pump([&] { return oManager.IsFilePreloaded(String("k.bin")); }));
    EXPECT_TRUE(oManager.RemovePreloadedFile(String("k.bin")));
    ASSERT_TRUE(oManager.PreloadFile(String("k.bin")));
    ASSERT_TRUE(Pump([&] { return oManager.IsFilePreloaded(String("k.bin")); }));
    // An entry that failed is refreshed by the next load from disk.
    oManager.GetPreloadedFile(String("k.bin"))->Set(FileManager::FileEntry::kFlagFailed);
    File f;
    ASSERT_TRUE(f.OpenForLoad(W("k.bin").c_str(), true));
    f.Close();
    Buffer b;
    ASSERT_TRUE(oManager.OpenPreloadedFile(String("k.bin"), b, 0, 0));
    EXPECT_EQ(Text(b), "kept bytes");
}

TEST_F(FileManagerTest, Writes)
{
    Buffer oData;
    oData.AddData(5, "hello");
    EXPECT_FALSE(oManager.WriteFile(String("")));                        // refused: it could never be written
    EXPECT_FALSE(oManager.WriteFile(String(""), oData));

    // A write that is not ready holds up the queue until its owner marks it ready.
    const String sFirst(W("first.txt").c_str()), sSecond(W("second.txt").c_str());
    ASSERT_TRUE(oManager.WriteFile(sFirst));
    ASSERT_TRUE(oManager.WriteFile(sSecond, oData));
    EXPECT_TRUE(oManager.WriteFile(sSecond, oData));                    // already queued
    EXPECT_EQ(oManager.GetPendingWriteFileCount(), 2u);
    for (int i = 0; i < 20; ++i) { oManager.Update(); std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
    EXPECT_FALSE(t.Exists("w/second.txt"));
    FileManager::FileEntry *e = oManager.GetPendingWrite(sFirst);
    ASSERT_NE(e, nullptr);
    e->oData.AddData(3, "one");
    e->Set(FileManager::FileEntry::kFlagReady);
    ASSERT_TRUE(Pump([&] { return !oManager.IsFileWriting(sFirst) && !oManager.IsFileWriting(sSecond); }));
    EXPECT_EQ(t.Read("w/first.txt"), "one");
    EXPECT_EQ(t.Read("w/second.txt"), "hello");
    EXPECT_FALSE(t.Exists("w/second.txt.tmp"));

    // A write that fails is reported.
    const String sBad(W("nofolder/x.txt").c_str());
    ASSERT_TRUE(oManager.WriteFile(sBad, oData));
    ASSERT_TRUE(Pump([&] { return !oManager.IsFileWriting(sBad); }));
    std::lock_guard<std::mutex> g(oWarningLock);
    EXPECT_EQ(aWarnings, std::vector<std::string>{ "3:Could not write file '" + W("nofolder/x.txt") + "'" });
}

// A preloaded entry written back to disk is shared with the write queue only while it waits or is
// written; afterwards, or when its write is removed, its table alone owns it again.
TEST_F(FileManagerTest, SharedWritesGoBackToTheirTable)
{
    t.AddFile("k.bin", "kept");
    const String sName(t.Path("k.bin").c_str());
    ASSERT_TRUE(oManager.PreloadFile(sName));
    ASSERT_TRUE(Pump([&] { return oManager.IsFilePreloaded(sName); }));
    Buffer b;
    ASSERT_TRUE(oManager.OpenPreloadedFile(sName, b, 0, 0));             // kept, use count 1
    std::filesystem::remove(t.Path("k.bin"));
    ASSERT_TRUE(oManager.WriteFile(oManager.GetPreloadedFile(sName)));
    ASSERT_TRUE(Pump([&] { return !oManager.IsFileWriting(sName) && oManager.IsFilePreloaded(sName); }));
    EXPECT_EQ(t.Read("k.bin"), "kept");
    EXPECT_TRUE(oManager.RemovePreloadedFile(String("")));               // evictable again, and freed
    EXPECT_FALSE(oManager.IsFilePreloaded(sName));

    ASSERT_TRUE(oManager.PreloadFile(sName));
    ASSERT_TRUE(Pump([&] { return oManager.IsFilePreloaded(sName); }));
    FileManager::FileEntry *e = oManager.GetPreloadedFile(sName);
    ASSERT_TRUE(oManager.WriteFile(e));                                  // queued, never started
    EXPECT_TRUE(oManager.WriteFile(e));                                  // once only
    EXPECT_EQ(oManager.GetPendingWriteFileCount(), 1u);
    EXPECT_TRUE(oManager.RemoveWriteFile(sName));
    EXPECT_TRUE(oManager.IsFilePreloaded(sName));
    ASSERT_TRUE(oManager.OpenPreloadedFile(sName, b, 0, 0));
    EXPECT_EQ(Text(b), "kept");
    EXPECT_TRUE(oManager.RemovePreloadedFile(sName));                    // freed here
}

// The worker's disk write holds up none of the main thread's write queries or queuing; removing
// the write in progress waits for it to end, and the file is whole.
namespace {
std::atomic<bool> bDiskHeld { false }, bDiskRelease { false };
bool HoldTheDisk( const char *pStep )
{
    if (std::strcmp(pStep, "write") != 0) return true;
    bDiskHeld = true;
    // Held until the test lets go, however long its main thread takes to get there
    for (const auto tEnd = VelmoTest::HangDeadline(); !bDiskRelease && std::chrono::steady_clock::now() < tEnd; )
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}
} // namespace

TEST_F(FileManagerTest, AWriteInProgressHoldsUpNoQueryAndEndsBeforeItsRemoval)
{
    bDiskHeld = bDiskRelease = false;
    FileSystem_Posix::SetFaultHook(HoldTheDisk);
    Buffer oData, oMore;
    oData.AddData(5, "hello");
    oMore.AddData(4, "more");
    const String sName(W("held.txt").c_str()), sNext(W("next.txt").c_str());
    ASSERT_TRUE(oManager.WriteFile(sName, oData));
    ASSERT_TRUE(Pump([&] { return bDiskHeld.load(); }));
    const auto tStart = std::chrono::steady_clock::now();
    EXPECT_TRUE(oManager.IsFileWriting(sName));
    EXPECT_TRUE(oManager.WriteFile(sNext, oMore));
    EXPECT_EQ(oManager.GetPendingWriteFileCount(), 1u);
    oManager.Update();
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(2));
    EXPECT_FALSE(t.Exists("w/held.txt"));

    std::thread oRelease([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); bDiskRelease = true; });
    EXPECT_FALSE(oManager.RemoveWriteFile(sName));                       // the current one: no queued write found
    oRelease.join();
    FileSystem_Posix::SetFaultHook(nullptr);
    EXPECT_FALSE(oManager.IsFileWriting(sName));
    EXPECT_EQ(t.Read("w/held.txt"), "hello");
    ASSERT_TRUE(Pump([&] { return !oManager.IsFileWriting(sNext); }));
    EXPECT_EQ(t.Read("w/next.txt"), "more");
}

TEST_F(FileManagerTest, RemovingQueuedWork)
{
    ASSERT_TRUE(oManager.WriteFile(String(W("never.txt").c_str())));
    EXPECT_TRUE(oManager.RemoveWriteFile(String(W("never.txt").c_str())));
    EXPECT_FALSE(oManager.IsFileWriting(String(W("never.txt").c_str())));
    oManager.Update();
    EXPECT_EQ(oManager.GetPendingWriteFileCount(), 0u);

    ASSERT_TRUE(oManager.PreloadFile(String("gone.txt")));
    EXPECT_TRUE(oManager.RemovePreloadingFile(String("gone.txt")));
    EXPECT_FALSE(oManager.IsFilePreloading(String("gone.txt")));
    ASSERT_TRUE(Pump([&] { return oManager.GetPendingPreloadFileCount() == 0; }));
    EXPECT_FALSE(oManager.IsFileRejected(String("gone.txt")));          // cancelled, not rejected
    oManager.Reset();
    EXPECT_EQ(oManager.GetPreloadedFileCount(), 0u);
}

TEST_F(FileManagerTest, Validation)
{
    PakWriter a;
    a.Add("x.txt", "x");
    ASSERT_TRUE(a.Write(t.Path("good.zvk"), PakWriter::Options()));
    t.AddFile("bad.zvk", std::string(40, 'z'));
    ASSERT_TRUE(oManager.ValidateFile(String(t.Path("good.zvk").c_str()), 0));
    ASSERT_TRUE(oManager.ValidateFile(String(t.Path("bad.zvk").c_str()), 0));
    ASSERT_TRUE(Pump([&] { return oManager.IsFileValidated(String(t.Path("good.zvk").c_str()))
                               && oManager.IsFileRejected(String(t.Path("bad.zvk").c_str())); }));
    EXPECT_FALSE(oManager.IsFileValidated(String(t.Path("bad.zvk").c_str())));
    EXPECT_TRUE(oManager.RemoveValidatedFile(String(t.Path("good.zvk").c_str())));
}

TEST_F(FileManagerTest, StreamFromPack)
{
    std::string sContent;
    for (int i = 0; i < 9000; ++i) sContent += char('A' + i % 23);
    PakWriter a;
    a.Add("movie.ogg", sContent, PakWriter::kRaw);
    AddPack("a.zvk", a);
    oManager.SetMaxStreamSize(1000);

    File f;
    ASSERT_TRUE(f.OpenForLoad("movie.ogg", true, "", true, nullptr, true));
    ASSERT_TRUE(f.IsStreaming());
    std::string sGot;
    ASSERT_TRUE(Pump([&]
    {
        f.LockStream(true);
        sGot += Text(f.GetStream());
        f.GetStream().Empty(false);
        const bool bMore = f.IsStreaming();
        f.LockStream(false);
        return !bMore;
    }));
    f.LockStream(true);
    sGot += Text(f.GetStream());
    EXPECT_EQ(f.GetFileSize(), 9000u);
    f.LockStream(false);
    EXPECT_EQ(sGot, sContent);
}

TEST_F(FileManagerTest, DumpWritesEverySection)
{
    std::vector<std::string> aLines;
    static std::vector<std::string> *pLines;
    pLines = &aLines;
    Log::SetMessageCallback([]( int, const char *p ) { pLines->push_back(p); });
    oManager.DumpFileManager();
    Log::SetMessageCallback(nullptr);
    std::vector<std::string> aHeadings;
    for (const std::string &s : aLines) if (s.back() == ':') aHeadings.push_back(s);
    EXPECT_EQ(aHeadings, (std::vector<std::string>{ "Waiting for Preload :", "Current :", "Preloaded file :",
                                                    "Waiting for Validate :", "Current :", "Validated file :", "Rejected file :" }));
}

TEST_F(FileManagerTest, DiskStreamLargerThanTheFileEndsAfterOnePass)
{
    t.AddFile("w/short.ogg", "short movie");
    File f;
    ASSERT_TRUE(f.OpenForLoad(W("short.ogg").c_str(), true, "", true, nullptr, true));
    ASSERT_TRUE(Pump([&] { f.LockStream(true); const bool b = !f.IsStreaming(); f.LockStream(false); return b; }));
    f.LockStream(true);
    EXPECT_EQ(Text(f.GetStream()), "short movie");
    EXPECT_EQ(f.GetFileSize(), 11u);
    f.LockStream(false);
}

// Reset and destruction in the middle of every kind of work while the worker is busy with it:
// nothing is freed under the worker, nothing twice (TSan and ASan watch this one).
TEST_F(FileManagerTest, ResetAndDestructionWhileTheWorkerRuns)
{
    const std::string sBig(300000, 'z');
    for (int i = 0; i < 6; ++i) t.AddFile("w/p" + std::to_string(i) + ".bin", sBig);
    Buffer oData;
    oData.AddData(uint32_t(sBig.size()), sBig.data());
    auto Queue = [&]( FileManager &m, int iRound )
    {
        for (int i = 0; i < 6; ++i)
        {
            const std::string s = "p" + std::to_string(i) + ".bin";
            m.PreloadFile(String(s.c_str()));
            m.ValidateFile(String(W(s).c_str()), 0);
            m.WriteFile(String(W("out" + std::to_string(iRound) + "_" + std::to_string(i) + ".bin").c_str()), oData);
        }
    };
    for (int iRound = 0; iRound < 4; ++iRound)
    {
        Queue(oManager, iRound);
        for (int i = 0; i < iRound * 2; ++i) { oManager.Update(); std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
        oManager.Reset();
        EXPECT_EQ(oManager.GetPendingPreloadFileCount(), 0u);
        EXPECT_EQ(oManager.GetPendingWriteFileCount(), 0u);
    }
    for (int iRound = 0; iRound < 3; ++iRound)
    {
        FileManager *m = Memory::New<FileManager>();
        Queue(*m, iRound);
        for (int i = 0; i < iRound * 2; ++i) { m->Update(); std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
        Memory::Delete(m);
    }
}

// Older packs only hand out whole entries: a streamed file from one arrives once and then ends.
TEST_F(FileManagerTest, StreamFromOlderPackArrivesOnce)
{
    std::string sContent;
    for (int i = 0; i < 9000; ++i) sContent += char('A' + i % 23);
    PakWriter a;
    a.Add("movie.ogg", sContent, PakWriter::kRaw);
    PakWriter::Options o;
    o.iVersion = 4;
    const std::string sPath = t.Path("old.zvk");
    ASSERT_TRUE(a.Write(sPath, o));
    PakFile *p = Memory::New<PakFile>();
    String s(sPath.c_str());
    ASSERT_TRUE(p->LoadPakFile(s, false, nullptr, String("gam"), 0, nullptr, false));
    p->SetUsePakSystem(true);
    oManager.AddPakFile(p);
    oManager.SetMaxStreamSize(1000);

    File f;
    ASSERT_TRUE(f.OpenForLoad("movie.ogg", true, "", true, nullptr, true));
    std::string sGot;
    const bool bEnded = Pump([&]
    {
        f.LockStream(true);
        sGot += Text(f.GetStream());
        f.GetStream().Empty(false);
        const bool bMore = f.IsStreaming();
        f.LockStream(false);
        return !bMore || sGot.size() > sContent.size();
    });
    f.LockStream(true);
    sGot += Text(f.GetStream());
    f.LockStream(false);
    EXPECT_TRUE(bEnded);
    EXPECT_EQ(sGot.size(), sContent.size());
    EXPECT_TRUE(sGot == sContent);
}

TEST_F(FileManagerTest, PreloadsAreReadAheadAndMoveOnTogether)
{
    // Reserved preloads are read while they wait in the queue, and one Update moves on every one
    // that is read: 24 files need a handful of frames, not one frame each. Contents and states
    // stay those of the one-at-a-time pipeline.
    constexpr int kFiles = 24;
    for (int i = 0; i < kFiles; ++i) t.AddFile("w/f" + std::to_string(i) + ".txt", "content " + std::to_string(i));
    for (int i = 0; i < kFiles; ++i) ASSERT_TRUE(oManager.PreloadFile(String(("f" + std::to_string(i) + ".txt").c_str())));
    int iFrames = 0;
    auto fAll = [&] {
        for (int i = 0; i < kFiles; ++i) if (!oManager.IsFilePreloaded(String(("f" + std::to_string(i) + ".txt").c_str()))) return false;
        return true;
    };
    while (!fAll() && iFrames < 400)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        oManager.Update();
        ++iFrames;
    }
    EXPECT_LT(iFrames, kFiles);
    EXPECT_EQ(oManager.GetPendingPreloadFileCount(), 0u);
    for (int i = 0; i < kFiles; ++i)
    {
        const std::string sName = "f" + std::to_string(i) + ".txt";
        EXPECT_FALSE(oManager.IsFilePreloading(String(sName.c_str())));
        Buffer b;
        ASSERT_TRUE(oManager.OpenPreloadedFile(String(sName.c_str()), b, 0, 0));
        EXPECT_EQ(Text(b), "content " + std::to_string(i));
    }
}

TEST_F(FileManagerTest, ReplacingTheBytesOfAReadAheadPreloadKeepsTheGivenBytes)
{
    // The main thread gives a queued preload bytes of the file's size while the worker may be
    // reading it ahead: the given bytes stay. (The current preload, not yet read, is left alone.)
    for (int i = 0; i < 6; ++i) t.AddFile("w/g" + std::to_string(i) + ".txt", "from disk");
    for (int iRound = 0; iRound < 10; ++iRound)
    {
        for (int i = 0; i < 6; ++i) ASSERT_TRUE(oManager.PreloadFile(String(("g" + std::to_string(i) + ".txt").c_str())));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        oManager.Update();
        const bool bGiven = oManager.AddPreloadedFile(String("g3.txt"), 9, "GIVENBYTE", true);
        ASSERT_TRUE(Pump([&] { return oManager.IsFilePreloaded(String("g3.txt")) && oManager.GetPendingPreloadFileCount() == 0; }));
        Buffer b;
        ASSERT_TRUE(oManager.OpenPreloadedFile(String("g3.txt"), b, 0, 0));
        EXPECT_EQ(Text(b), bGiven ? "GIVENBYTE" : "from disk");
    }
}

// The main thread can wait for the worker between two Update calls instead of polling: each wait
// ends when the worker has done something, or at once when Update has something to move on (a
// write to start or to finish, preloads to reserve or to move on), so no wait of a run that has
// work in hand ever reaches its time limit. Counted in waits, not in time.
TEST_F(FileManagerTest, TheMainThreadWaitsForTheWorkersProgress)
{
    constexpr uint32_t kLimit = 60000;                          // milliseconds: only a lost wake reaches it
    constexpr int kFiles = 24;
    for (int i = 0; i < kFiles; ++i) t.AddFile("w/p" + std::to_string(i) + ".txt", "preload " + std::to_string(i));
    for (int i = 0; i < kFiles; ++i) ASSERT_TRUE(oManager.PreloadFile(String(("p" + std::to_string(i) + ".txt").c_str())));
    auto fAll = [&] {
        for (int i = 0; i < kFiles; ++i) if (!oManager.IsFilePreloaded(String(("p" + std::to_string(i) + ".txt").c_str()))) return false;
        return oManager.GetPendingPreloadFileCount() == 0;
    };
    int iFrames = 0, iTimedOut = 0;
    for (oManager.Update(); !fAll() && iFrames < 1000; oManager.Update(), ++iFrames)
        if (!oManager.WaitForProgress(kLimit)) ++iTimedOut;
    EXPECT_TRUE(fAll());
    EXPECT_EQ(iTimedOut, 0);
    for (int i = 0; i < kFiles; ++i)
    {
        Buffer b;
        ASSERT_TRUE(oManager.OpenPreloadedFile(String(("p" + std::to_string(i) + ".txt").c_str()), b, 0, 0));
        EXPECT_EQ(Text(b), "preload " + std::to_string(i));
    }

    // A queued write is due for its start before any Update; once started, the wait ends when it
    // is written, and the finish is due until Update takes it
    Buffer oData;
    oData.AddData(5, "saved");
    const String sFile(W("saved.txt").c_str());
    ASSERT_TRUE(oManager.WriteFile(sFile, oData));
    EXPECT_TRUE(oManager.WaitForProgress(kLimit));
    for (iFrames = 0; oManager.IsFileWriting(sFile) && iFrames < 1000; ++iFrames)
    {
        oManager.Update();
        if (oManager.IsFileWriting(sFile) && !oManager.WaitForProgress(kLimit)) ++iTimedOut;
    }
    EXPECT_FALSE(oManager.IsFileWriting(sFile));
    EXPECT_EQ(iTimedOut, 0);
    EXPECT_EQ(t.Read("w/saved.txt"), "saved");

    // Nothing in hand (once the worker's last pass has told of itself): the wait takes its whole
    // short time and says so
    for (int i = 0; i < 100 && oManager.WaitForProgress(50); ++i) { }
    EXPECT_FALSE(oManager.WaitForProgress(1));
}
