/*
 * Checks how progress state passes between a parent and its child, how setters report through two
 * callbacks, and that one thread can read while another writes. The callbacks append to one shared
 * vector, so both the number and the order of notifications can be compared. A last test pins the
 * profiler calls, which accept a timer but record nothing.
 */
#include "EngineCore/LowLevel/Core/ProgressData.h"
#include "EngineCore/LowLevel/Core/Profiler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// The using-declaration republishes HasChild as a public member so that the tests can call it.
struct Progress : ProgressData
{
    using ProgressData::HasChild;
};

std::vector<std::string> aCalls;
void OnProgress( )                  { aCalls.push_back("progress"); }
// p is the user pointer given at registration and must point to a null-terminated string.
void OnChanged( void *p )           { aCalls.push_back(std::string("changed:") + static_cast<const char *>(p)); }

} // namespace

TEST(ProgressData, NestedChildrenTakeTheStop)
{
    Progress oParent, oChild;
    EXPECT_EQ(oParent.GetProgressObject(), &oParent);
    oParent.AddProgressChild(&oChild);
    EXPECT_TRUE(oParent.HasChild());
    EXPECT_EQ(oChild.GetParentProgress(), &oParent);
    EXPECT_EQ(oParent.GetProgressObject(), &oChild);
    // The stop goes to the object GetProgressObject returns, here the child, so the parent's own
    // flag stays false until the child is removed.
    oParent.StopProgress();
    EXPECT_TRUE(oChild.GetProgressState());
    EXPECT_FALSE(oParent.GetProgressState());
    oParent.RemoveProgressChild();
    EXPECT_TRUE(oParent.GetProgressState());                    // taken over from the child
    EXPECT_FALSE(oParent.HasChild());
    *oParent.GetProgressCancel() = false;
    // GetProgressCancel points at the live flag, so a write through it shows up in
    // GetProgressState.
    EXPECT_FALSE(oParent.GetProgressState());
}

TEST(ProgressData, SettersNotifyOnceInOrder)
{
    Progress p;
    char aData[] = "u";
    p.SetProgressCallBack(OnProgress);
    p.SetProgressDataChangedCallBack(OnChanged, aData);
    aCalls.clear();
    p.SetProgressPosition(3);
    p.SetProgressMaxPosition(10);
    p.SetProgressStep(1);
    p.AddProgressStepTitle(String("a"));
    p.SetProgressStepTitleAt(1, String("b"));                   // at the count: appended
    p.SetProgressStepTitleAt(0, String("A"));
    p.SetProgressStepDescr(String("d"));
    p.SetProgressAction(String("act"));
    p.SetProgressTitle(String("t"));
    // Nine setter calls, each making one progress and one changed entry: 9 * 2 = 18.
    ASSERT_EQ(aCalls.size(), 18u);
    for (size_t i = 0; i < aCalls.size(); i += 2)
    {
        EXPECT_EQ(aCalls[i], "progress");
        EXPECT_EQ(aCalls[i + 1], "changed:u");
    }
    EXPECT_EQ(p.GetProgressStepCount(), 2u);
    EXPECT_STREQ(p.GetProgressStepTitleAt(0).GetSafeBuffer(), "A");
    EXPECT_STREQ(p.GetProgressStepTitleAt(1).GetSafeBuffer(), "b");
    // An index past the two titles gives an empty string.
    EXPECT_TRUE(p.GetProgressStepTitleAt(5).IsEmpty());
    EXPECT_STREQ(p.GetProgressAction().GetSafeBuffer(), "act");
    EXPECT_EQ(p.GetProgressPosition(), 3u);

    p.ResetProgress();                                          // callbacks stay
    EXPECT_EQ(p.GetProgressStepCount(), 0u);
    EXPECT_EQ(p.GetProgressMaxPosition(), 0u);
    EXPECT_TRUE(p.GetProgressTitle().IsEmpty());
    aCalls.clear();
    p.SetProgressPosition(1);
    EXPECT_EQ(aCalls.size(), 2u);
}

TEST(ProgressData, WatcherReadsWhileWorkerWrites)
{
    Progress p;
    std::atomic<bool> bDone { false };
    std::thread oWorker([&]
    {
        for (int i = 0; i < 2000; ++i)
        {
            p.SetProgressAction(String(i % 2 ? "reading a fairly long action text" : "x"));
            // The index runs 0, 1, 2, so the first three passes append a title and later ones
            // overwrite them.
            p.SetProgressStepTitleAt(uint32_t(i % 3), String("step"));
            p.SetProgressPosition(uint32_t(i));
        }
        bDone = true;
    });
    while (!bDone)
    {
        const String s = p.GetProgressAction();
        // The text must be one whole value, old or new; a mixture would mean that reads and writes
        // overlap.
        EXPECT_TRUE(s.IsEmpty() || s == "x" || s == "reading a fairly long action text");
        p.GetProgressStepTitleAt(1);
    }
    oWorker.join();
    EXPECT_EQ(p.GetProgressPosition(), 1999u);
}

TEST(Profiler, Inert)
{
    // Registration reports success, yet the timer has neither a value nor a name afterwards.
    EXPECT_TRUE(Profiler::RegisterTimer(1, "t"));
    Profiler::StartTimer(1);
    EXPECT_EQ(Profiler::GetTimerValue(1), 0.0f);
    EXPECT_EQ(Profiler::GetCounterValue(1), 0u);
    EXPECT_EQ(Profiler::GetTimerName(1), nullptr);
}
