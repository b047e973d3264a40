// The native callback frame in a running game: handles read and written through the game's
// temporary handle table, their lifetime, "any" values, the result canary of the call harness and
// plug-in code called outside any AI call.

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/Vlmx/Plugin.h"
#include "EngineCore/Vlmx/PluginRegistry.h"
#include "support/NativeCallHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;
using Arg = NativeCallHarness::Arg;

namespace {

// Native callbacks are plain functions and cannot capture the fixture, so they reach the harness
// of the running test through this pointer. It is null between tests.
NativeCallHarness *pWorld = nullptr;

uintptr_t HandleNumber( const VLMX::AIVariable &v ) { return reinterpret_cast<uintptr_t>(v.GetHandleValue()); }

// Wraps a bare number as a handle without making a table entry, so tests can present numbers that
// were not handed out, have gone stale or are too wide.
VLMX::AIVariable Handle( uintptr_t h )
{
    VLMX::AIVariable v;
    v.SetHandleValue(reinterpret_cast<const void *>(h));
    return v;
}

// Copies the complete object representation, padding included. A caller comparing it has to zero
// the storage beforehand.
std::vector<uint8_t> Bytes( const VLMX::AIVariable &v )
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&v);
    return std::vector<uint8_t>(p, p + sizeof v);
}

// Callbacks as plug-in code calls them
int ObjectHandle( int, const VLMX::AIVariable *, VLMX::AIVariable *pResults )
{
    NativeResults r(pResults);
    r.PushHandle(AIStack::kHandleObject, pWorld->pObject);
    return r.GetCount();
}

// A handle that does not resolve reads as null, which differs from the object, so stale or foreign
// handles give false and not an error.
int IsObject( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *pResults )
{
    const NativeArgs a(argc, args);
    NativeResults r(pResults);
    r.PushBoolean(a.ReadHandle(0, AIStack::kHandleObject) == pWorld->pObject);
    return r.GetCount();
}

// The table belongs to this callback until PushOwnedHandle returns true. From then on the handle
// entry owns it, and deleting it here as well would free it twice. When the push is refused, the
// callback still has to delete it.
int NewTable( int, const VLMX::AIVariable *, VLMX::AIVariable *pResults )
{
    NativeResults r(pResults);
    AIVariable::TableType *t = Memory::New<AIVariable::TableType>();
    t->AddEmpty(100, true);
    if (!r.PushOwnedHandle(AIStack::kHandleTable, t)) Memory::Delete(t);
    return r.GetCount();
}

int TwoResultsThreeWritten( int, const VLMX::AIVariable *, VLMX::AIVariable *pResults )
{
    // Written straight into the array, so the slot is touched but not counted: the two pushes
    // below fill slots 0 and 1 and the callback returns 2.
    pResults[2].SetNil();
    NativeResults r(pResults);
    r.PushNumber(1.0f);
    r.PushText("t");
    return r.GetCount();
}

class NativeCallFrameTest : public ::testing::Test
{
protected:
    // Each test gets its own harness. TakeLog throws away what was logged during start-up, so a
    // later TakeLog returns just the messages of the test.
    void SetUp( ) override      { w = std::make_unique<NativeCallHarness>(); pWorld = w.get(); w->TakeLog(); }
    // The pointer is cleared before the harness goes, so code that checks pWorld does not see an
    // object being destroyed.
    void TearDown( ) override   { pWorld = nullptr; w.reset(); }

    std::unique_ptr<NativeCallHarness> w;
};

} // namespace

TEST_F(NativeCallFrameTest, HandleArgumentsResolveOnlyToLiveEntriesOfTheirKind)
{
    // The body runs inside an AI call, because temporary handles are dropped when the outermost
    // call ends.
    w->Within([&]( )
    {
        AIStack &s = *w->pStack;
        const uint32_t hObject = s.CreateTemporaryHandle(AIStack::kHandleObject, w->pObject, false);
        const uint32_t hOwned  = s.CreateTemporaryHandle(AIStack::kHandleObject, w->pObject, true);
        const uint32_t hScene  = s.CreateTemporaryHandle(AIStack::kHandleScene, w->pScene, false);
        const uint32_t hNull   = s.CreateTemporaryHandle(AIStack::kHandleObject, nullptr, false);
        // Handles are numbered from 1, so the count is also the newest number. Count + 1 is the
        // first number not yet given out, which makes it the closest invalid one above the valid
        // range.
        const uint32_t iCount  = s.GetTemporaryHandleCount();
        VLMX::AIVariable oNumber;
        // Carries the same number as a valid handle, so nothing but the type can make it fail.
        oNumber.SetNumberValue(float(hObject));
        // The case above 32 bits has a valid handle in its low half. Cutting the value to 32 bits
        // before the range check would make it resolve to the object.
        struct Case { const char *pName; VLMX::AIVariable v; bool bResolves; } aCases[] = {
            { "nil",            VLMX::AIVariable(),                     false },
            { "number",         oNumber,                                false },
            { "zero",           Handle(0),                              false },
            { "count + 1",      Handle(iCount + 1),                     false },
            { "above 32 bits",  Handle((uintptr_t(1) << 32) | hObject), false },
            { "all ones",       Handle(~uintptr_t(0)),                  false },
            { "wrong kind",     Handle(hScene),                         false },
            { "null pointer",   Handle(hNull),                          false },
            { "object",         Handle(hObject),                        true },
            { "owned entry",    Handle(hOwned),                         true },
        };
        for (const Case &c : aCases)
        {
            const NativeArgs a(1, &c.v);
            EXPECT_EQ(a.ReadHandle(0, AIStack::kHandleObject) != nullptr, c.bResolves) << c.pName;
            if (c.bResolves) { EXPECT_EQ(a.ReadHandle(0, AIStack::kHandleObject), w->pObject); }
        }
        // The last entry: a number equal to the count
        const uint32_t hLast = s.CreateTemporaryHandle(AIStack::kHandleScene, w->pScene, false);
        // This is the number that failed as count + 1 a moment ago. It resolves now because the
        // entry exists, so the upper bound is inclusive.
        const VLMX::AIVariable oLast = Handle(hLast);
        EXPECT_EQ(hLast, s.GetTemporaryHandleCount());
        EXPECT_EQ(NativeArgs(1, &oLast).ReadHandle(0, AIStack::kHandleScene), w->pScene);
        // Any live entry, with its kind
        uint8_t iKind = 0;
        // ReadHandleEntry is given no expected kind. It accepts whichever live entry the number
        // names and reports the kind with the pointer.
        void *p = nullptr;
        const VLMX::AIVariable oScene = Handle(hScene);
        EXPECT_TRUE(NativeArgs(1, &oScene).ReadHandleEntry(0, iKind, p));
        EXPECT_EQ(iKind, AIStack::kHandleScene);
        EXPECT_EQ(p, w->pScene);
    });
}

TEST_F(NativeCallFrameTest, ServerAndSessionEntriesHoldIdentifiers)
{
    w->Within([&]( )
    {
        AIStack &s = *w->pStack;
        // These are numbers kept in the pointer field of an entry and must not be dereferenced.
        // The session number needs more than 32 bits, so a reading that narrows it would lose its
        // top digits.
        const uintptr_t iServer = 0xC0DE1234u, iSession = uintptr_t(0x1234567890ull);
        const VLMX::AIVariable aArgs[3] = {
            Handle(s.CreateTemporaryHandle(AIStack::kHandleServer, reinterpret_cast<void *>(iServer), false)),
            Handle(s.CreateTemporaryHandle(AIStack::kHandleSession, reinterpret_cast<void *>(iSession), false)),
            Handle(s.CreateTemporaryHandle(AIStack::kHandleObject, w->pObject, false)),
        };
        // An identifier is returned when the requested kind is an identifier kind and the entry is
        // of that same kind; otherwise the result is 0. The address reading refuses the server
        // entry even though its kind matches.
        const NativeArgs a(3, aArgs);
        EXPECT_EQ(a.ReadIdentifier(0, AIStack::kHandleServer), iServer);
        EXPECT_EQ(a.ReadIdentifier(1, AIStack::kHandleSession), iSession) << "the full width";
        EXPECT_EQ(a.ReadIdentifier(0, AIStack::kHandleSession), 0u);
        EXPECT_EQ(a.ReadIdentifier(2, AIStack::kHandleObject), 0u) << "only kinds 9 and 10 are identifiers";
        EXPECT_EQ(a.ReadHandle(0, AIStack::kHandleServer), nullptr) << "never handed out as an address";

        VLMX::AIVariable aResults[2];
        std::memset(static_cast<void *>(aResults), 0, sizeof aResults);
        NativeResults r(aResults);
        r.PushIdentifier(AIStack::kHandleSession, iSession);
        // Identifier 0 stands for none, so it is written as nil and not as a handle to an entry
        // holding 0.
        r.PushIdentifier(AIStack::kHandleServer, 0);
        EXPECT_EQ(NativeCallHarness::Canonical(aResults, 2), "<h:10>, nil");
        EXPECT_EQ(NativeArgs(1, aResults).ReadIdentifier(0, AIStack::kHandleSession), iSession);
    });
}

TEST_F(NativeCallFrameTest, HandleResultsAreNewEntriesWrittenZeroExtended)
{
    w->Within([&]( )
    {
        // Taken before the pushes, so the numbers of the new entries can be predicted: the first
        // is one above this count and the second two above.
        const uint32_t iBefore = w->pStack->GetTemporaryHandleCount();
        VLMX::AIVariable aResults[2];
        // The first result is compared byte for byte below, so bytes that a push may leave alone
        // must have a known value.
        std::memset(static_cast<void *>(aResults), 0, sizeof aResults);
        NativeResults r(aResults);
        r.PushHandle(AIStack::kHandleObject, w->pObject);
        r.PushHandle(AIStack::kHandleObject, w->pObject);
        // With an empty table this is 1: the expected image then has 0x80 first, seven zero bytes,
        // 1 at offset 8 and zeros up to byte 15. The four upper bytes must be zero because the
        // reader checks the full pointer width.
        const uint32_t h = iBefore + 1;
        const std::vector<uint8_t> aImage = { 0x80, 0, 0, 0, 0, 0, 0, 0, uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16), uint8_t(h >> 24), 0, 0, 0, 0 };
        EXPECT_EQ(Bytes(aResults[0]), aImage);
        EXPECT_EQ(HandleNumber(aResults[1]), h + 1) << "two handles to one object differ";
        const NativeArgs a(2, aResults);
        EXPECT_EQ(a.ReadHandle(0, AIStack::kHandleObject), w->pObject);
        EXPECT_EQ(a.ReadHandle(1, AIStack::kHandleObject), w->pObject);
    });
}

TEST_F(NativeCallFrameTest, HandlesLiveUntilTheOutermostCallEnds)
{
    // This is the outermost call, so its handles are gone on return. The result still holds the
    // number, but no entry stands behind it.
    const auto r = w->CallNative(ObjectHandle, { });
    EXPECT_EQ(r.iReturned, 1);
    EXPECT_EQ(r.sResults, "<h:2>");
    EXPECT_EQ(w->pStack->GetTemporaryHandleCount(), 0u) << "cleared when the call ended";
    EXPECT_EQ(w->CallNative(IsObject, { Arg::Value(r.aResults[0]) }).sResults, "false") << "stale in the next call";

    // Inside one call: a handle made by one callback is read by the next
    w->Within([&]( )
    {
        // The result array of the first callback is passed unchanged as the arguments of the
        // second. That works here because both run inside the same AI call.
        VLMX::AIVariable aOut[VLMX::kMaxResultCount], aBack[VLMX::kMaxResultCount];
        ASSERT_EQ(ObjectHandle(0, nullptr, aOut), 1);
        ASSERT_EQ(IsObject(1, aOut, aBack), 1);
        EXPECT_TRUE(aBack[0].GetBooleanValue());
    });
}

TEST_F(NativeCallFrameTest, OwnedEntriesAreFreedAndDeadEntriesResolveToNothing)
{
    // The leak checker fails the program when an owned table outlives its call
    EXPECT_EQ(w->CallNative(NewTable, { }).sResults, "<h:8>");
    w->Within([&]( )
    {
        VLMX::AIVariable aOut[VLMX::kMaxResultCount];
        ASSERT_EQ(NewTable(0, nullptr, aOut), 1);
        // Passing aOut + 1 makes the second call write its first result into slot 1, so both
        // handles stay available for the comparison.
        ASSERT_EQ(NewTable(0, nullptr, aOut + 1), 1);
        EXPECT_NE(HandleNumber(aOut[0]), HandleNumber(aOut[1]));

        // A value destroyed inside the call: its entry resolves to nothing afterwards
        AIVariable v;
        v.SetType(AIVariable::eTypeTable);
        // Not an owned entry: the table stays with v, and the handle merely refers to it.
        NativeResults r(aOut + 2);
        r.PushHandle(AIStack::kHandleTable, v.GetTableValue());
        const NativeArgs a(1, aOut + 2);
        EXPECT_EQ(a.ReadHandle(0, AIStack::kHandleTable), v.GetTableValue());
        // Changing the type destroys the table while the handle is still in use. The entry must be
        // cleared at that moment, or the next read would return a pointer to freed memory.
        v.SetType(AIVariable::eTypeNil);
        EXPECT_EQ(a.ReadHandle(0, AIStack::kHandleTable), nullptr);
        uint8_t iKind;
        void *p;
        EXPECT_FALSE(a.ReadHandleEntry(0, iKind, p));
        // The value still has the handle type after its entry has died, so it is shown as a handle
        // without a kind and not as nil.
        EXPECT_EQ(NativeCallHarness::Canonical(aOut + 2, 1), "<h:none>");
    });
}

// The handle resolved last for a kind is kept, and given up with its entry: the object freed inside
// the call, the number made again for another object in the next call, no game current
TEST_F(NativeCallFrameTest, KeptHandlesGoWithTheirEntries)
{
    // A second object is needed because a kept result could not be told from a fresh one if the
    // reused number named the same object.
    Object *pOther = w->pScene->CreateObject(Object::kTypeDummy);
    ASSERT_NE(pOther, nullptr);
    // Declared outside both calls, since the second call has to arrive at the number the first one
    // used.
    uint32_t h = 0;
    w->Within([&]( )
    {
        AIStack &s = *w->pStack;
        h = s.CreateTemporaryHandle(AIStack::kHandleObject, w->pObject, false);
        const VLMX::AIVariable v = Handle(h);
        // Read twice on purpose: the first read looks the entry up, and the second may be answered
        // from the kept result, which the next step has to invalidate.
        EXPECT_EQ(NativeArgs(1, &v).ReadHandle(0, AIStack::kHandleObject), w->pObject);
        EXPECT_EQ(NativeArgs(1, &v).ReadHandle(0, AIStack::kHandleObject), w->pObject) << "kept";
        s.ForgetTemporaryHandles(w->pObject);                       // what an engine object does as it goes
        EXPECT_EQ(NativeArgs(1, &v).ReadHandle(0, AIStack::kHandleObject), nullptr);
    });
    w->Within([&]( )
    {
        AIStack &s = *w->pStack;
        // Numbering starts again in a new call, so handles are made until the old number returns.
        // If h was 1, one handle is enough. A result kept from the first call would now give
        // w->pObject instead of pOther.
        uint32_t h2 = 0;
        while (h2 < h) h2 = s.CreateTemporaryHandle(AIStack::kHandleObject, pOther, false);
        ASSERT_EQ(h2, h);
        const VLMX::AIVariable v = Handle(h);
        EXPECT_EQ(NativeArgs(1, &v).ReadHandle(0, AIStack::kHandleObject), pOther);
        Kernel &k = *Kernel::GetInstance();
        Game *pGame = k.pCurrentGame;
        // A kept handle must not bypass the check for a current game. The pointer is put back
        // straight after the check, and since EXPECT does not leave the function, a failure cannot
        // skip that.
        k.pCurrentGame = nullptr;
        EXPECT_EQ(NativeArgs(1, &v).ReadHandle(0, AIStack::kHandleObject), nullptr);
        k.pCurrentGame = pGame;
        EXPECT_EQ(NativeArgs(1, &v).ReadHandle(0, AIStack::kHandleObject), pOther);
    });
}

TEST_F(NativeCallFrameTest, MessageArgumentsFollowTheMessageRule)
{
    // Lives outside the AI call and is inspected after it, when the handles used to fill it are
    // already gone.
    MessageManager m;
    w->Within([&]( )
    {
        const uint32_t hObject = w->pStack->CreateTemporaryHandle(AIStack::kHandleObject, w->pObject, false);
        const uint32_t hScene = w->pStack->CreateTemporaryHandle(AIStack::kHandleScene, w->pScene, false);
        // Slot 1 is left as nil, which is a valid argument and is pushed.
        VLMX::AIVariable aArgs[9];
        aArgs[0].SetStringValue("skipped: before the first");
        aArgs[2].SetBooleanValue(true);
        aArgs[3].SetNumberValue(2.5f);
        aArgs[4].SetStringValue("ab");
        aArgs[5] = Handle(hScene);                          // another kind: skipped
        aArgs[6] = Handle(0);                               // unresolved: skipped
        reinterpret_cast<uint8_t *>(&aArgs[7])[0] = 0x40;   // no type: skipped
        aArgs[8] = Handle(hObject);
        // Starts at position 1, so the text in slot 0 is left out without a warning. Positions 1
        // to 4 and 8 are pushed, which makes five. Positions 5, 6 and 7 are skipped with one
        // warning each, and a skipped argument does not stop those after it.
        NativeArgs(9, aArgs).PushMessageArguments(1, m);
    });
    EXPECT_EQ(m.GetPushedArgumentCount(), 5);
    // The warnings come in argument order: the scene handle and handle 0 share the first text, and
    // the value without a known type gets the other.
    EXPECT_EQ(w->TakeLog(), (std::vector<std::string>{
        "warning 5 Unsupported handle argument type : only use object handles",
        "warning 5 Unsupported handle argument type : only use object handles",
        "warning 5 Unsupported argument : please contact support (because it should be)" }));
    ASSERT_TRUE(m.SendAIMessage(uint32_t(7), nullptr, MessageManager::kTypeUserHandler));
    const CommandBuffer &b = m.GetAIMessageBuffer();
    // size, type, target, no model name, then the count and the arguments
    const std::vector<uint8_t> aArguments = { 5, 0x00, 0x01, 0x01, 0x08, 0x00, 0x00, 0x20, 0x40, 0x09, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 0x00, 0x0A };
    // Fatal, because the next line reads 18 bytes from offset 11 and would run past a shorter
    // buffer. The four bytes after the listed ones are required to exist, but their content is not
    // compared.
    ASSERT_GE(b.GetDataSize(), 11u + aArguments.size() + 4);
    EXPECT_EQ(std::vector<uint8_t>(b.GetData() + 11, b.GetData() + 11 + aArguments.size()), aArguments);
}

TEST_F(NativeCallFrameTest, AnyValuesBecomeEngineValues)
{
    w->Within([&]( )
    {
        AIStack &s = *w->pStack;
        // Its table is lent to an entry that does not own it, so oSource has to outlive the reads
        // below.
        AIVariable oSource;
        oSource.SetType(AIVariable::eTypeTable);
        oSource.GetTableValue()->AddEmpty(3, true);
        VLMX::AIVariable aArgs[7];
        aArgs[1].SetBooleanValue(false);
        aArgs[2].SetNumberValue(0.0f);
        aArgs[3].SetStringValue("12");
        aArgs[4] = Handle(s.CreateTemporaryHandle(AIStack::kHandleObject, w->pObject, false));
        aArgs[5] = Handle(s.CreateTemporaryHandle(AIStack::kHandleTable, oSource.GetTableValue(), false));
        aArgs[6] = Handle(s.CreateTemporaryHandle(AIStack::kHandleScene, w->pScene, false));
        const NativeArgs a(7, aArgs);

        // By the argument's own type
        AIVariable v;
        // The same variable takes one value after another. A successful read replaces its type as
        // well as its content, whatever it held before.
        ASSERT_TRUE(a.ReadStoredValue(0, v));
        EXPECT_TRUE(v.IsObject());
        EXPECT_EQ(v.GetObjectID(), 0u) << "nil stores no object";
        ASSERT_TRUE(a.ReadStoredValue(1, v));
        EXPECT_TRUE(v.IsBoolean() && !v.GetBooleanValue());
        ASSERT_TRUE(a.ReadStoredValue(3, v));
        EXPECT_TRUE(v.IsString());
        EXPECT_STREQ(v.GetStringValue().GetSafeBuffer(), "12");
        ASSERT_TRUE(a.ReadStoredValue(4, v));
        EXPECT_TRUE(v.IsObject() && v.GetObjectID() != 0u);
        ASSERT_TRUE(a.ReadStoredValue(5, v));
        ASSERT_TRUE(v.IsTable());
        EXPECT_NE(v.GetTableValue(), oSource.GetTableValue()) << "a copy";
        EXPECT_EQ(v.GetTableValue()->GetCount(), 3u);
        // Makes v a number first, so the failed read that follows can be seen to leave its target
        // unchanged.
        v.Set(1.0f);
        EXPECT_FALSE(a.ReadStoredValue(6, v)) << "a scene is no engine value";
        EXPECT_TRUE(v.IsNumber());

        // By the declared type of the target
        AIVariable n, t, b, o, x;
        // One target for each declared type. Unlike ReadStoredValue, AssignVariable keeps the type
        // of the target and converts the argument to it, or refuses: the text "12" becomes 12 in a
        // number and the number 0 becomes "0" in a text.
        n.Set(5.0f);
        t.SetStringValue(String("old"));
        b.Set(false);
        o.SetType(AIVariable::eTypeObject);
        x.SetType(AIVariable::eTypeTable);
        EXPECT_TRUE(a.AssignVariable(3, n));
        EXPECT_EQ(n.GetNumberValue(), 12.0f);
        EXPECT_TRUE(a.AssignVariable(2, t));
        EXPECT_STREQ(t.GetStringValue().GetSafeBuffer(), "0");
        EXPECT_TRUE(a.AssignVariable(0, t));
        EXPECT_STREQ(t.GetStringValue().GetSafeBuffer(), "") << "nil is an empty text";
        EXPECT_TRUE(a.AssignVariable(2, b));
        EXPECT_TRUE(b.GetBooleanValue()) << "the number 0 reads as true";
        EXPECT_FALSE(a.AssignVariable(5, o)) << "a table handle for an object";
        // Differs from ReadStoredValue, which turns nil into an object variable with identifier 0.
        // An object target accepts nothing but a handle to an object.
        EXPECT_FALSE(a.AssignVariable(0, o)) << "only a handle";
        EXPECT_TRUE(a.AssignVariable(4, o));
        EXPECT_NE(o.GetObjectID(), 0u);
        // The mirror of the table handle refused for an object: handles are not converted between
        // kinds.
        EXPECT_FALSE(a.AssignVariable(4, x));
        EXPECT_TRUE(a.AssignVariable(5, x));
        EXPECT_EQ(x.GetTableValue()->GetCount(), 3u);
    });
}

TEST_F(NativeCallFrameTest, TheCanaryCatchesResultsPastTheCount)
{
    // The count and the printed results look correct, since they cover two slots. Only the canary
    // shows that the callback wrote further than it reported.
    const auto r = w->CallNative(TwoResultsThreeWritten, { Arg::Nil() });
    EXPECT_EQ(r.iReturned, 2);
    EXPECT_EQ(r.sResults, "1, \"t\"");
    EXPECT_FALSE(r.bCanaryKept) << "the third slot was written";
    // The counter-check with a callback that stays within its count. The handle is made for the
    // call itself, as one from an earlier call would be stale and give false.
    const auto o = w->CallNative(IsObject, { Arg::Live(AIStack::kHandleObject) });
    EXPECT_EQ(o.sResults, "true");
    EXPECT_TRUE(o.bCanaryKept);
}

TEST_F(NativeCallFrameTest, CallsByNameGoThroughTheKernelsTable)
{
    // For a name without a callback the harness reports -1 and a marker text. A count of -1 cannot
    // be confused with a callback that returned no results, which would be 0.
    for (const char *p : { "hud.getListItemIconAt", "ai.getVariable", "nothing" })
    {
        const auto r = w->CallNative(p, { });
        EXPECT_EQ(r.iReturned, -1) << p;
        EXPECT_EQ(r.sResults, "<no callback>") << p;
    }
}

namespace {

// A plug-in whose engine events call callbacks that return texts and handles
struct EventPlugin : public VLMX::Plugin
{
    // Holds the bare pointers and not copies, because the test compares addresses to see whether
    // the text pool was restarted between events.
    std::vector<const char *> aTexts;
    std::vector<uint32_t> aCounts;
    uint32_t            GetSDKVersion       ( ) override                { return VLMX::kSDKVersion; }
    void                SetContentsDirectory( const char * ) override   { }
    VLMX::AIEngineAPI  *GetEngineAPI        ( ) override                { return nullptr; }
    uint32_t            GetAPIPackageCount  ( ) override                { return 0; }
    VLMX::APIPackage   *GetAPIPackageAt     ( uint32_t ) override       { return nullptr; }
    void                OnEngineEvent       ( uint32_t, uint32_t, const VLMX::AIVariable * ) override
    {
        // The plug-in stays registered after the test that added it, so an event can arrive when
        // no harness is set.
        if (pWorld == nullptr) return;
        VLMX::AIVariable aOut[VLMX::kMaxResultCount];
        NativeResults r(aOut);
        r.PushText("event text");
        r.PushHandle(AIStack::kHandleObject, pWorld->pObject);
        r.PushHandle(AIStack::kHandleScene, pWorld->pScene);
        aTexts.push_back(aOut[0].GetStringValue());
        // Taken while the event is still running. The two pushes above give 2 when the table was
        // empty at the start; handles left from an earlier event would raise it to 4 and beyond.
        aCounts.push_back(pWorld->pStack->GetTemporaryHandleCount());
    }
};

} // namespace

// Last: the program's registry of linked plug-ins cannot be emptied again.
TEST_F(NativeCallFrameTest, EngineEventsOutsideAICallsLeaveNoHandles)
{
    // Static because the registry keeps the plug-in beyond this test, and a local object would
    // leave it with a dangling pointer.
    static EventPlugin oPlugin;
    ASSERT_TRUE(VLMX::RegisterStaticallyLinkedNativePlugin(&oPlugin, "NativeFrameEvents"));
    ASSERT_TRUE(w->pGame->ForceAllNativePluginsToBeLoaded(true));
    // Repeated, since handles or texts that were not cleared would show from the second event on.
    for (int i = 0; i < 3; ++i)
    {
        w->pGame->SendNativePluginsEvent(VLMX::kEngineEventFrameStart);
        EXPECT_EQ(w->pStack->GetTemporaryHandleCount(), 0u) << i;
    }
    w->Frames(2);
    EXPECT_EQ(w->pStack->GetTemporaryHandleCount(), 0u);
    // A lower bound: the three events sent by hand must have arrived, and running frames may add
    // more. It also guarantees that the element access below is valid.
    ASSERT_GE(oPlugin.aCounts.size(), 3u);
    // Must run before the event sent inside an AI call further down, which records a count above 2
    // because that call already holds a handle.
    for (uint32_t n : oPlugin.aCounts) EXPECT_EQ(n, 2u) << "each event starts with an empty table";
    for (const char *p : oPlugin.aTexts) EXPECT_EQ(p, oPlugin.aTexts[0]) << "the pool starts afresh for each event";
    EXPECT_STREQ(oPlugin.aTexts.back(), "event text");

    // Inside an AI call the bracket stays out of the way: the call's handles survive the event
    w->Within([&]( )
    {
        const uint32_t h = w->pStack->CreateTemporaryHandle(AIStack::kHandleObject, w->pObject, false);
        w->pGame->SendNativePluginsEvent(VLMX::kEngineEventFrameEnd);
        // The handle number equals the table count before the event, and the plug-in adds two
        // more: with h = 1 the count is 3. Clearing after the event would give 0, and clearing
        // before it would give 2.
        EXPECT_EQ(w->pStack->GetTemporaryHandleCount(), h + 2);
    });
    w->pGame->ForceAllNativePluginsToBeLoaded(false);
}
