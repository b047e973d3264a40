/*
 * Checks the log's line format, its callbacks, the on/off switch, text limits and the category
 * names. The fixture puts a temporary file, a fixed clock and recording callbacks into the global
 * log state, and takes them out again afterwards. A report goes to the callback for its level
 * first and then to the file as a stamped line. Tests therefore compare two records: the calls in
 * aCalls and the bytes returned by FileText.
 */
#include "EngineCore/LowLevel/Core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

struct Call { char cLevel; int iCategory; std::string sText; };
// Global because the callbacks are plain functions without a context pointer; SetUp empties it for
// each test. It has no lock.
std::vector<Call> aCalls;
FILE *pSeenFile = nullptr;
long iFileSizeAtCallback = -1;

// When a test sets pSeenFile, this also notes the stream position at the time of the call, which
// shows whether the line was already written.
void OnMessage( int c, const char *p ) { aCalls.push_back({ 'M', c, p }); if (pSeenFile) iFileSizeAtCallback = ftell(pSeenFile); }
void OnWarning( int c, const char *p ) { aCalls.push_back({ 'W', c, p }); }
void OnError  ( int c, const char *p ) { aCalls.push_back({ 'E', c, p }); }

// 9 February 2026, 12:40:42 UTC
time_t FixedClock( ) { struct tm t = { }; t.tm_year = 126; t.tm_mon = 1; t.tm_mday = 9; t.tm_hour = 12; t.tm_min = 40; t.tm_sec = 42; return timegm(&t); }

class LogTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // Fixes the time zone so that the stamps in the expected text do not depend on the
        // machine.
        setenv("TZ", "UTC", 1);
        tzset();
        aCalls.clear();
        pSeenFile = nullptr;
        Log::Init();
        Log::Enable(true);
        Log::SetClock(FixedClock);
        Log::SetMessageCallback(OnMessage);
        Log::SetWarningCallback(OnWarning);
        Log::SetErrorCallback(OnError);
        pFile = tmpfile();
        ASSERT_NE(pFile, nullptr);
        Log::SetOutputFile(pFile);
    }
    void TearDown( ) override
    {
        // The log must let go of the stream before fclose below, or it would keep a pointer to a
        // closed file.
        Log::SetOutputFile(nullptr);
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        Log::SetErrorCallback(nullptr);
        Log::SetClock(nullptr);
        Log::Enable(true);
        // CategoryNames has already called Shutdown by the time this runs, so a second call has to
        // be harmless.
        Log::Shutdown();
        fclose(pFile);
    }
    std::string FileText( )
    {
        // The write position marks the end of the text. Reading exactly that many bytes leaves the
        // stream at the end again, so later log lines would still be appended. The rewind is also
        // what C requires between writing and reading the same stream.
        const long iEnd = ftell(pFile);
        std::string s(size_t(iEnd), '\0');
        rewind(pFile);
        if (iEnd > 0) { EXPECT_EQ(fread(&s[0], 1, size_t(iEnd), pFile), size_t(iEnd)); }
        return s;
    }
    FILE *pFile = nullptr;
};

} // namespace

TEST_F(LogTest, ExactLineBytes)
{
    Log::Message(3, "loaded");
    Log::Warning(102, "slow");
    Log::ErrorF(5, "%s=%d", "x", 7);
    // The marker tells the level: dots for a message, exclamation marks for a warning, XXX for an
    // error. The category is passed to the callback but does not appear in the line.
    EXPECT_EQ(FileText(),
              "[02/09 12:40:42] ... loaded\n"
              "[02/09 12:40:42] !!! slow\n"
              "[02/09 12:40:42] XXX x=7\n");
    ASSERT_EQ(aCalls.size(), 3u);
    EXPECT_EQ(aCalls[1].cLevel, 'W');
    EXPECT_EQ(aCalls[1].iCategory, 102);
    EXPECT_EQ(aCalls[2].sText, "x=7");
}

TEST_F(LogTest, CallbackRunsBeforeTheLineIsWritten)
{
    pSeenFile = pFile;
    Log::Message(1, "first");
    EXPECT_EQ(iFileSizeAtCallback, 0);
    Log::Message(1, "second");
    // The first line only, 27 bytes; the 1 taken off is the terminating zero that sizeof counts.
    EXPECT_EQ(iFileSizeAtCallback, long(sizeof("[02/09 12:40:42] ... first\n") - 1));
}

TEST_F(LogTest, CallbackThatLogsKeepsTheOuterText)
{
    // A callback may report in turn: the line being written is not overwritten by its text.
    Log::SetWarningCallback([]( int, const char * ) { Log::MessageF(2, "inner %d", 2); });
    // The inner line comes first in the file because the callback runs before the outer line is
    // written. The outer text must survive the inner formatting.
    Log::WarningF(1, "outer %d", 1);
    EXPECT_EQ(FileText(),
              "[02/09 12:40:42] ... inner 2\n"
              "[02/09 12:40:42] !!! outer 1\n");
}

TEST_F(LogTest, DisabledOrEmptyReportsNothing)
{
    Log::Enable(false);
    EXPECT_FALSE(Log::IsEnabled());
    Log::Message(1, "a"); Log::Warning(1, "a"); Log::Error(1, "a");
    Log::MessageF(1, "%d", 1); Log::WarningF(1, "%d", 1); Log::ErrorF(1, "%d", 1);
    Log::Enable(true);
    const char *pEmpty = "";
    // Empty and null texts are dropped before the callback and before the stamp, so no bare stamp
    // reaches the file.
    Log::Message(1, ""); Log::Warning(1, nullptr); Log::Error(1, "");
    Log::MessageF(1, pEmpty, 0); Log::WarningF(1, nullptr); Log::ErrorF(1, pEmpty, 0);     // an argument keeps the format check quiet
    EXPECT_TRUE(aCalls.empty());
    EXPECT_EQ(FileText(), "");
}

TEST_F(LogTest, PrintIntAndFloat)
{
    Log::PrintInt(1, 42);
    Log::PrintFloat(1, 1.5f);
    ASSERT_EQ(aCalls.size(), 2u);
    // The text already ends in a newline and the log adds its own, which gives the blank line in
    // the file.
    EXPECT_EQ(aCalls[0].sText, "42\n");
    EXPECT_EQ(aCalls[1].sText, "1.500000\n");
    EXPECT_EQ(FileText(), "[02/09 12:40:42] ... 42\n\n[02/09 12:40:42] ... 1.500000\n\n");
}

TEST_F(LogTest, LongFormattedTextIsCut)
{
    const std::string sLong(20000, 'q');
    Log::WarningF(1, "%s", sLong.c_str());
    ASSERT_EQ(aCalls.size(), 1u);
    // Formatted text stops after 8191 characters; the same text through the plain Warning arrives
    // in full.
    EXPECT_EQ(aCalls[0].sText, std::string(8191, 'q'));
    Log::Warning(1, sLong.c_str());                         // plain forms write the whole text
    EXPECT_EQ(aCalls[1].sText.size(), 20000u);
}

TEST_F(LogTest, FormattingFromSeveralThreads)
{
    // OnMessage would push into the unguarded aCalls from four threads at once, so it is removed
    // first.
    Log::SetMessageCallback(nullptr);
    std::vector<std::thread> aThreads;
    for (int t = 0; t < 4; ++t)
        aThreads.emplace_back([t] { for (int k = 0; k < 200; ++k) Log::MessageF(1, "thread %d line %d", t, k); });
    for (std::thread &o : aThreads) o.join();
    const std::string s = FileText();
    size_t iLines = 0;
    for (char c : s) iLines += c == '\n';
    // Four threads with 200 lines each. Only newlines are counted, as the order between threads is
    // not fixed.
    EXPECT_EQ(iLines, 800u);
}

TEST_F(LogTest, CategoryNames)
{
    EXPECT_STREQ(Log::GetCategoryName(0), "None");
    // A category needs no name to be used: 102 is reported in ExactLineBytes without being
    // registered.
    EXPECT_EQ(Log::GetCategoryName(102), nullptr);
    EXPECT_FALSE(Log::IsCategoryRegistered(5));
    Log::RegisterCategory(5, "A");
    Log::RegisterCategory(5, "B");
    // The first name wins; a second registration has no effect until the category is unregistered.
    EXPECT_STREQ(Log::GetCategoryName(5), "A");
    Log::UnregisterCategory(5);
    EXPECT_FALSE(Log::IsCategoryRegistered(5));
    Log::RegisterCategory(5, "B");
    EXPECT_STREQ(Log::GetCategoryName(5), "B");
    // 256 and -1 are out of range: registering them is ignored and the lookups return null.
    Log::RegisterCategory(256, "X");
    Log::RegisterCategory(-1, "X");
    EXPECT_EQ(Log::GetCategoryName(256), nullptr);
    EXPECT_EQ(Log::GetCategoryName(-1), nullptr);
    Log::Shutdown();
    EXPECT_EQ(Log::GetCategoryName(0), nullptr);
    EXPECT_EQ(Log::GetCategoryName(5), nullptr);
}

TEST_F(LogTest, NoStreamMeansCallbackOnly)
{
    Log::SetOutputFile(nullptr);
    Log::Error(116, "down");
    ASSERT_EQ(aCalls.size(), 1u);
    EXPECT_EQ(aCalls[0].iCategory, 116);
    // The file from SetUp is still open, only detached, so it can be read to show that nothing was
    // written.
    EXPECT_EQ(FileText(), "");
}
