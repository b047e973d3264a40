// AI messages: the record bytes, sending, posting, delivery and maintenance, in a real game.
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "support/AIGame.h"
#include "support/ByteWriter.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;

namespace Corvane { namespace EngineCore {
// Marks a scene made in memory as loaded without reading a scene file. The flag is added with an
// OR, so other state bits stay as they are.
struct SceneTestAccess
{
    static void SetLoaded( Scene &s )                               { s.iStateFlags |= Scene::kStateLoaded; }
};
}} // namespace Corvane::EngineCore

namespace {

// The log takes a plain function as its callback, which cannot carry a fixture along, so the
// warnings are gathered in a global. SetUp clears it for each test.
std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// Names the game's protected table of runtime objects through a derived type, so that the fixture
// can add objects to an ordinary Game.
struct GameAccess : Game
{
    static constexpr auto pRuntimeObjects = &GameAccess::aRuntimeObjects;
};

// The Lua functions below get nothing but the Lua state, so they reach the fixture's manager
// through this pointer, which SetUp sets.
MessageManager *pManager = nullptr;

// Called from a handler, this starts a flush inside the one that is delivering. The nested flush
// tests are built on it.
int Flush( lua_State * )   { pManager->FlushAIMessages(); return 0; }
// sendSelf(handler[, number]): a user handler message to user 1's model "Hero"
int SendSelf( lua_State *L )
{
    // The first argument pushed is the name of the handler; what follows is passed to it. A
    // message sent from a handler this way is a bounce: it joins the queue that is being flushed.
    pManager->PushMessageArgument(lua_tostring(L, 1));
    if (lua_gettop(L) > 1) pManager->PushMessageArgument(float(lua_tonumber(L, 2)));
    pManager->SendAIMessage(Kernel::GetInstance()->GetCurrentGame()->GetPlayer(1), "Hero", MessageManager::kTypeUserHandler);
    return 0;
}

std::vector<uint8_t> Bytes( const CommandBuffer &o )
{
    return std::vector<uint8_t>(o.GetData(), o.GetData() + o.GetSize());
}

// A record: size, then what the writer holds
std::vector<uint8_t> Record( const ByteWriter &w )
{
    // The 16-bit size counts the bytes after it and not itself. A body of 15 bytes gives a record
    // of 17, and a body cannot be longer than 65535.
    ByteWriter r;
    r.U16(uint16_t(w.Size())).Bytes(w.Data());
    return r.Data();
}

// Runs a real game with user 1 and the model "Hero". The handlers note what they receive with T,
// and g.Trace() gives those notes and clears them, so a test sees just what was delivered since it
// last asked.
class MessageManagerTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        m = g.pGame->GetMessageManager();
        pManager = m;
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
        // The warnings reach the callback through the log, so the log has to be on; TearDown turns
        // it off again and takes the callback away.
        Log::Enable(true);
        lua_register(g.L(), "flush", Flush);
        lua_register(g.L(), "sendSelf", SendSelf);
        pHero = g.Model("Hero");
        g.Handler(pHero, "onMsg", "a, b, c, d", "T(a) T(b) T(c) T(d)");
        g.Handler(pHero, "onNumber", "n", "T(n)");
        g.Handler(pHero, "onQuiet", "n", "local x = n");
        // This handler sends itself again on each run, so nothing but the manager's bounce limit
        // ends it.
        g.Handler(pHero, "onBounce", "", "T'b' sendSelf('onBounce')");
        g.Handler(pHero, "onPrio", "", "T'A' sendSelf('onNumber', 1) sendSelf('onNumber', 2)");
        g.Handler(pHero, "onNest", "", "T'A' flush()");
        // It bounces, flushes while it still runs, then bounces once more. The last message shows
        // where a bounce goes after the nested flush has changed the queue.
        g.Handler(pHero, "onPrioNest", "", "T'P' sendSelf('onNumber', 1) sendSelf('onEcho') flush() sendSelf('onNumber', 2)");
        g.Handler(pHero, "onEcho", "", "T'E' sendSelf('onEcho2')");
        g.Handler(pHero, "onEcho2", "", "T'F' sendSelf('onNumber', 8)");
        // n is a Lua global, so it counts across the nested calls and stops the chain at 40, above
        // the limit of 32 nested flushes.
        g.Handler(pHero, "onDeep", "", "n = (n or 0) + 1 T(n) if n < 40 then sendSelf('onDeep') flush() end");
        g.State(pHero, "idle", "T'idle'", "", "");
        AIVariable v;
        v.Set(1.0f);
        g.Variable(pHero, "speed", v);
        g.pGame->AddDefaultPlayerAIModel(pHero);
        pUser = g.pGame->CreatePlayer(1, 0, 0);
        pUser->GetAIController()->AddAIInstance(pHero);
        pInstance = pUser->GetAIController()->GetAIInstanceAt(0);
        pInstance->RunOneFrame();                          // initialised: deliveries run at once
    }
    void TearDown( ) override
    {
        // These are the references that RuntimeObject took. They are given back while g still
        // exists, since members are destroyed after TearDown.
        for (Object *p : aObjects) p->Release();
        Log::SetWarningCallback(nullptr);
        Log::Enable(false);
    }
    // A runtime object of the game, active, running "Hero"
    Object *RuntimeObject( uint32_t iID )
    {
        Object *p = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, iID);
        (g.pGame->*GameAccess::pRuntimeObjects).Add(iID, p);
        // This reference belongs to the fixture and is released in TearDown, so a test can go on
        // using p whatever the game does with its own.
        p->AddRef();
        aObjects.push_back(p);
        p->CreateAIController();
        // One frame initialises the instance, as for the user's in SetUp, so that a delivery runs
        // its handler at once.
        p->GetAIController()->AddAIInstance(pHero)->RunOneFrame();
        return p;
    }
    // Queues a message and runs nothing; the handler runs when the queue is flushed.
    void SendNumber( float f, const char *pHandler = "onNumber" )
    {
        m->PushMessageArgument(pHandler);
        m->PushMessageArgument(f);
        m->SendAIMessage(pUser, "Hero", MessageManager::kTypeUserHandler);
    }
    void SendNumberTo( const Object *o, float f )
    {
        m->PushMessageArgument("onNumber");
        m->PushMessageArgument(f);
        m->SendAIMessage(o, "Hero", MessageManager::kTypeObjectHandler);
    }
    // Puts the message into the pending buffer. It needs UpdateAIPendingMessages to reach the
    // queue and then a flush to be delivered.
    void PostNumber( float f, float fDelay )
    {
        m->PushMessageArgument("onNumber");
        m->PushMessageArgument(f);
        m->PostAIMessage(pUser, "Hero", MessageManager::kTypeUserHandler, fDelay);
    }

    VelmoTest::AIGame g;
    MessageManager *m = nullptr;
    AIModel *pHero = nullptr;
    GamePlayer *pUser = nullptr;
    AIInstance *pInstance = nullptr;
    std::vector<Object *> aObjects;
};

TEST_F(MessageManagerTest, RecordsAreByteExactForEveryTagAndTarget)
{
    // An object outside the scenes is written with scene ID 0 followed by its own ID.
    Object *o = RuntimeObject(0x80000010u);
    m->PushMessageArgument("onMsg");
    m->PushMessageArgument();
    m->PushMessageArgument(true);
    m->PushMessageArgument(1.5f);
    m->PushMessageArgument(static_cast<const char *>(nullptr));
    m->PushMessageArgument(o);
    m->PushMessageArgument(static_cast<const Object *>(nullptr));
    EXPECT_EQ(m->GetPushedArgumentCount(), 7u);
    // The record carries "Hero" alone: the folder part of the model name is cut off.
    m->SendAIMessage(o, "Folder/Hero", MessageManager::kTypeObjectHandler);
    ByteWriter w;
    // The header is the type, the scene ID, the object ID, the name length, the name and the
    // argument count. The length of 5 counts the terminator, and the count of 7 includes the
    // handler name.
    w.U8(1).U32(0).U32(0x80000010u).U32(5).Chars("Hero").U8(0).U8(7)
     .U8(9).U32(6).Chars("onMsg").U8(0)
     .U8(0).U8(1).U8(1).U8(8).F32(1.5f).U8(9).U32(0).U8(10).U32(o->GetKey()).U8(10).U32(0);
    EXPECT_EQ(Bytes(m->GetAIMessageBuffer()), Record(w));
    m->GetAIMessageBuffer().Empty(false);

    // iKind picks the overload of SendAIMessage: 0 sends to a player, 1 to a scene and 2 to a bare
    // number. The player gives its ID 1, the null scene 0, and the number goes in as it is.
    struct Case { int iKind; uint8_t iType; uint32_t iTarget; };
    const Case aCases[] = { { 0, 17, 1 }, { 1, 34, 0 }, { 2, 40, 77 } };
    for (const Case &c : aCases)
    {
        m->PushMessageArgument("x");
        if (c.iKind == 0) m->SendAIMessage(pUser, nullptr, c.iType);
        if (c.iKind == 1) m->SendAIMessage(static_cast<const Scene *>(nullptr), nullptr, c.iType);
        if (c.iKind == 2) m->SendAIMessage(c.iTarget, nullptr, c.iType);
        ByteWriter e;
        // Without a model name the length is 0 and no terminator follows, so the argument count
        // comes straight after it. These targets are one number, where an object takes two.
        e.U8(c.iType).U32(c.iTarget).U32(0).U8(1).U8(9).U32(2).Chars("x").U8(0);
        EXPECT_EQ(Bytes(m->GetAIMessageBuffer()), Record(e)) << c.iKind;
        m->GetAIMessageBuffer().Empty(false);
    }
}

// Arguments and headers are written in place: after a reset drops a half-built message, the next
// record holds only its own bytes, and flushing the same traffic again allocates nothing.
TEST_F(MessageManagerTest, AfterAResetRecordsAreExactAndSteadyFlushesAllocateNothing)
{
    m->PushMessageArgument("onMsg");
    m->PushMessageArgument(String("dropped"));
    // Reset drops the two arguments already pushed. If any of their bytes stayed, they would show
    // at the start of the next record.
    m->Reset();
    EXPECT_EQ(m->GetPushedArgumentCount(), 0u);
    m->PushMessageArgument(String("onNumber"));
    m->PushMessageArgument(2.0f);
    m->SendAIMessage(pUser, "Hero", MessageManager::kTypeUserHandler);
    ByteWriter w;
    w.U8(17).U32(1).U32(5).Chars("Hero").U8(0).U8(2).U8(9).U32(9).Chars("onNumber").U8(0).U8(8).F32(2.0f);
    EXPECT_EQ(Bytes(m->GetAIMessageBuffer()), Record(w));
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "2");

    // "onQuiet" notes nothing, so the trace table does not grow and the frames differ in nothing
    // that would need memory.
    const auto Frame = [&]
    {
        for (int i = 0; i < 50; ++i) SendNumber(float(i), "onQuiet");
        m->FlushAIMessages();
    };
    // The first frame lets the buffers grow to the size this traffic needs. The count is taken
    // after it, so the second frame has to manage with what is there.
    Frame();
    const uint32_t iAllocations = Memory::GetAllocCount();
    Frame();
    EXPECT_EQ(Memory::GetAllocCount(), iAllocations);
    EXPECT_EQ(m->GetAIMessageBufferSize(), 0u);
}

TEST_F(MessageManagerTest, HandlersStatesAndVariablesAreDeliveredWithDecodedArguments)
{
    Object *o = RuntimeObject(0x80000011u);
    m->PushMessageArgument("onMsg");
    m->PushMessageArgument(o);
    m->PushMessageArgument(false);
    // The folder is dropped here too, so "Other/Hero" reaches the instance of "Hero".
    m->SendAIMessage(pUser, "Other/Hero", MessageManager::kTypeUserHandler);
    m->PushMessageArgument("onMsg");
    m->PushMessageArgument("s");
    m->SendAIMessage(pUser, "Hero", MessageManager::kTypeUserHandler);   // nil where a number was
    // For a state message the first argument names the state. Entering "idle" notes its name in
    // the trace.
    m->PushMessageArgument("idle");
    m->SendAIMessage(pUser, "Hero", MessageManager::kTypeUserState);
    EXPECT_TRUE(m->FlushAIMessages());
    // The trace holds four values from each call of onMsg, with nil for arguments that were not
    // sent, and then the note of the state.
    EXPECT_EQ(g.Trace(), "userdata: 0x1 false nil nil s nil nil nil idle");   // the object as handle 1
    EXPECT_STREQ(pInstance->GetCurrentStateName(), "idle");
    EXPECT_EQ(m->GetAIMessageBufferSize(), 0u);

    // Tags 2 to 7 and a variable message, as the network layer writes them
    ByteWriter w;
    // The count of 5 is the name and four numbers. The tags stand for the number types written
    // after them: 2 for int8, 5 for uint16, 6 for int32 and 3 for uint8. A script sees plain
    // numbers for them all.
    w.U8(17).U32(1).U32(5).Chars("Hero").U8(0).U8(5).U8(9).U32(6).Chars("onMsg").U8(0)
     .U8(2).I8(-3).U8(5).U16(60000).U8(6).I32(-70000).U8(3).U8(200);
    ByteWriter v;
    // Type 20 sets a variable of a user's model: the first argument is its name and the second the
    // new value, here an int16 under tag 4.
    v.U8(20).U32(1).U32(5).Chars("Hero").U8(0).U8(2).U8(9).U32(6).Chars("speed").U8(0).U8(4).I16(-9);
    CommandBuffer b;
    // The records lie one after the other in a single buffer; the size in front of each tells
    // where the next begins.
    for (const auto &r : { Record(w), Record(v) }) b.AddData(uint32_t(r.size()), r.data());
    m->SendAIMessageBuffer(b);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "-3 60000 -70000 200");
    EXPECT_EQ(pInstance->GetVariable(String("speed"))->GetNumberValue(), -9.0f);
    EXPECT_TRUE(aWarnings.empty());
}

// Numbers alone go to the handler as they are; beside any other argument all are decoded in order
TEST_F(MessageManagerTest, NumbersAloneAndBesideOtherArgumentsArriveInOrder)
{
    // Each entry pushes just the arguments; the loop pushes the handler name in front. The
    // negative zero would lose its sign in a detour through an integer.
    const std::vector<std::function<void ( )>> aSends =
    {
        [&] { m->PushMessageArgument(1.5f); m->PushMessageArgument(-0.0f); m->PushMessageArgument(3.0f); m->PushMessageArgument(4.0f); },
        [&] { m->PushMessageArgument(1.0f); m->PushMessageArgument("x"); m->PushMessageArgument(2.0f); },
        [&] { m->PushMessageArgument("y"); m->PushMessageArgument(5.0f); },
        [&] { m->PushMessageArgument(7.0f); m->PushMessageArgument(8.0f); m->PushMessageArgument(true); },
        [&] { },
    };
    for (const auto &f : aSends)
    {
        m->PushMessageArgument("onMsg");
        f();
        m->SendAIMessage(pUser, "Hero", MessageManager::kTypeUserHandler);
    }
    m->FlushAIMessages();
    // Five calls give four values each. A call with fewer arguments must fill up with nil and not
    // with values left over from the call before.
    EXPECT_EQ(g.Trace(), "1.5 -0 3 4 1 x 2 nil y 5 nil nil 7 8 true nil nil nil nil nil");
}

// Handler names and texts of every length up to 40 travel whole: written into the record, copied
// into the name slot and found, and decoded for the handler (short copies take word moves)
TEST_F(MessageManagerTest, NamesAndTextsOfEveryShortLengthArriveWhole)
{
    AIModel *p = g.Model("Len");
    // The letters step by 7 and repeat only after 26, so a chunk copied to the wrong place changes
    // the text. Text(4) is "ahov".
    const auto Text = []( size_t n ) { std::string t; for (size_t i = 0; i < n; ++i) t += char('a' + (i * 7) % 26); return t; };
    for (size_t n = 1; n <= 40; ++n)
        g.Handler(p, std::string(n, 'h').c_str(), "a, b", "T(a == '" + Text(n) + "' and b == '" + Text(n - 1) + "' and " + std::to_string(n) + ")");
    pUser->GetAIController()->AddAIInstance(p);
    std::string sExpected;
    // The second text is one shorter than the first, so a length of 0 is covered too. The handler
    // compares both texts itself and notes n if they match, or false if they do not.
    for (size_t n = 1; n <= 40; ++n)
    {
        const std::string sName(n, 'h');
        m->PushMessageArgument(sName.c_str());
        m->PushMessageArgument(Text(n).c_str());
        m->PushMessageArgument(Text(n - 1).c_str());
        m->SendAIMessage(pUser, "Len", MessageManager::kTypeUserHandler);
        ByteWriter w;
        // The stored lengths count the terminator: n + 1 for the name and the first text, and (n -
        // 1) + 1 = n for the second.
        w.U8(17).U32(1).U32(4).Chars("Len").U8(0).U8(3).U8(9).U32(uint32_t(n + 1)).Chars(sName.c_str()).U8(0)
         .U8(9).U32(uint32_t(n + 1)).Chars(Text(n).c_str()).U8(0).U8(9).U32(uint32_t(n)).Chars(Text(n - 1).c_str()).U8(0);
        EXPECT_EQ(Bytes(m->GetAIMessageBuffer()), Record(w)) << n;
        // Flushing inside the loop empties the queue, so the next round compares a buffer holding
        // just its own record.
        EXPECT_TRUE(m->FlushAIMessages());
        sExpected += (n > 1 ? " " : "") + std::to_string(n);
    }
    EXPECT_EQ(g.Trace(), sExpected);
}

// A handler name from outside with a zero inside names the handler of the text before the zero
TEST_F(MessageManagerTest, AHandlerNameIsCutAtItsFirstZero)
{
    ByteWriter w;
    // The length of 9 covers "onMsg", the zero inside, "xx" and the terminator. The next argument
    // must be found by this length: reading on from the first zero would take "xx" for a tag, and
    // 200 would not arrive.
    w.U8(17).U32(1).U32(5).Chars("Hero").U8(0).U8(2).U8(9).U32(9).Chars("onMsg").U8(0).Chars("xx").U8(0).U8(3).U8(200);
    CommandBuffer b;
    const auto r = Record(w);
    b.AddData(uint32_t(r.size()), r.data());
    m->SendAIMessageBuffer(b);
    EXPECT_TRUE(m->FlushAIMessages());
    EXPECT_EQ(g.Trace(), "200 nil nil nil");
    EXPECT_TRUE(aWarnings.empty());
}

// Names in a row at one flush depth, each named exactly, whatever the one before: the same name
// again, another of its length, the same bytes cut by a zero, the same length holding a zero
TEST_F(MessageManagerTest, EachHandlerNameInARowIsTakenAsItsOwnRecordGivesIt)
{
    AIModel *p = g.Model("Same");
    // Each handler notes its own name, so the trace shows which one was picked.
    for (const char *s : { "a", "ab", "ac" }) g.Handler(p, s, "", std::string("T'") + s + "'");
    pUser->GetAIController()->AddAIInstance(p);
    // The strings with a zero inside are given their length, since a plain literal would end at
    // the zero. "a\0" has the same length as "ab" but names the handler "a", so neither the length
    // nor the handler of the message before may decide.
    const std::string aNames[] = { "ab", "ab", "ac", std::string("ab\0c", 4), "ab", std::string("a\0", 2), "ab", "a", "ac" };
    CommandBuffer b;
    for (const std::string &s : aNames)
    {
        ByteWriter w;
        // The length written is the full size of the string plus the terminator, 5 bytes for
        // "ab\0c".
        w.U8(17).U32(1).U32(5).Chars("Same").U8(0).U8(1).U8(9).U32(uint32_t(s.size() + 1)).Chars(s).U8(0);
        const auto r = Record(w);
        b.AddData(uint32_t(r.size()), r.data());
    }
    // All names go in as one buffer, so a single flush takes them directly after one another.
    m->SendAIMessageBuffer(b);
    EXPECT_TRUE(m->FlushAIMessages());
    EXPECT_EQ(g.Trace(), "ab ab ac ab ab a ab a ac");
    EXPECT_TRUE(aWarnings.empty());
}

TEST_F(MessageManagerTest, ObjectMessagesNeedAnActiveObjectUnlessItTakesCustomEvents)
{
    Object *o = RuntimeObject(0x80000012u);
    // The message to the inactive object is used up by the flush and not kept: after the flag is
    // set, the trace has 2 and no 1.
    o->SetActive(false);
    SendNumberTo(o, 1);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "");
    o->SetCanHandleCustomAIEventsWhenInactive(true);
    SendNumberTo(o, 2);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "2");
    // The flag is about the object alone. A disabled instance gets nothing, even on an object that
    // takes events while inactive.
    o->GetAIController()->GetAIInstanceAt(0)->Enable(false);
    SendNumberTo(o, 3);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "");
    m->PushMessageArgument("onNumber");
    m->SendAIMessage(static_cast<const Object *>(nullptr), "Hero", MessageManager::kTypeObjectHandler);
    // A target that cannot be found is not a failed flush. The flush returns false below, where no
    // game is current.
    EXPECT_TRUE(m->FlushAIMessages());                      // object ID 0 finds nothing
    Game *pGame = Kernel::GetInstance()->pCurrentGame;
    Kernel::GetInstance()->pCurrentGame = nullptr;
    EXPECT_FALSE(m->FlushAIMessages());
    // The fixture still needs its game in TearDown, so the pointer is put back.
    Kernel::GetInstance()->pCurrentGame = pGame;
}

// A message is due once the time left has fallen below 0. The delays 0.5 and 0.25 are exact as
// floats, so two steps of 0.25 leave exactly 0 of the 0.5 and the result does not hang on
// rounding.
TEST_F(MessageManagerTest, PostedMessagesFollowTheirDelaysInPostingOrder)
{
    PostNumber(1, 0.5f);
    PostNumber(2, 0.25f);
    PostNumber(3, 0.5f);                                    // equal delay: after the first
    PostNumber(4, 0.0f);
    m->UpdateAIPendingMessages(0.0f);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "");                               // a delay of 0 needs a positive elapsed time
    m->UpdateAIPendingMessages(0.25f);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "4");                              // exactly 0 left: not yet
    // Message 2 stood at exactly 0 and is now below it, while 1 and 3 have just reached 0 and wait
    // for the next step.
    m->UpdateAIPendingMessages(0.25f);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "2");
    m->UpdateAIPendingMessages(0.01f);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "1 3");
    EXPECT_EQ(m->GetAIPendingMessageBufferSize(), 0u);
}

// The limit keeps a handler that answers itself from holding up the frame. Nothing is lost: the
// bounce over the limit stays queued for the next flush.
TEST_F(MessageManagerTest, BouncesStopAtTheLimitAndWaitForTheNextFlush)
{
    SendNumber(0, "onBounce");
    m->FlushAIMessages();
    EXPECT_EQ(g.Eval("#trace"), "513");                     // the first and 512 bounces
    ASSERT_EQ(aWarnings.size(), 1u);
    EXPECT_EQ(aWarnings[0], "New messages limit per frame reached, delaying some messages to next frame");
    // Eval reads the trace without clearing it, so it is emptied by hand before the next count.
    luaL_dostring(g.L(), "trace = { }");
    m->SetMaxMessageBouncePerFrame(3);
    m->FlushAIMessages();
    // The bounce left over from the first flush is delivered as an ordinary message, and the limit
    // of 3 then allows three more: 1 + 3 = 4.
    EXPECT_EQ(g.Eval("#trace"), "4");
    EXPECT_GT(m->GetAIMessageBufferSize(), 0u);
}

TEST_F(MessageManagerTest, PrioritisedBouncesGoRightAfterTheMessageBeingHandled)
{
    // The order of the two values matters: the setting stays on after the last pass, and the
    // nested cases below depend on it.
    for (bool bPrioritize : { false, true })
    {
        m->SetPrioritizeEventBounces(bPrioritize);
        SendNumber(0, "onPrio");
        SendNumber(9);
        m->FlushAIMessages();
        // Without priority the bounces go to the end, behind 9. With it they go in front of 9 but
        // keep their own order, so 1 still comes before 2.
        EXPECT_EQ(g.Trace(), bPrioritize ? "A 1 2 9" : "A 9 1 2");
    }
    // A bounce sent after a nested flush goes right after the handled message again, also when
    // the nested flush stopped at the bounce limit with bounces of its own inserted
    SendNumber(0, "onPrioNest");
    SendNumber(9);
    m->FlushAIMessages();
    // The nested flush delivers the whole queue, 9 included, before onPrioNest goes on; its last
    // bounce, 2, therefore comes at the end.
    EXPECT_EQ(g.Trace(), "P 1 E F 8 9 2");
    // 1 and E were queued before the nested flush began, so F is the one bounce it allows and 8
    // stays behind. The 2 sent afterwards must still go in front of 8.
    m->SetMaxMessageBouncePerFrame(1);
    SendNumber(0, "onPrioNest");
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "P 1 E F 2");                     // 8 was over the nested flush's limit
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "8");
    EXPECT_EQ(m->GetAIMessageBufferSize(), 0u);
}

TEST_F(MessageManagerTest, NestedFlushesDeliverTheRestAndStopAt32)
{
    // The handler flushes while its own message is being delivered. The nested flush takes 1 and
    // 2, and the outer one must then find the queue empty and deliver nothing twice.
    SendNumber(0, "onNest");
    SendNumber(1);
    SendNumber(2);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "A 1 2");
    EXPECT_EQ(m->GetAIMessageBufferSize(), 0u);

    SendNumber(0, "onDeep");
    m->FlushAIMessages();
    // No message is lost at the limit: when a nested call is refused, the flush already running at
    // the deepest level delivers the waiting message after the handler returns.
    EXPECT_EQ(g.Eval("#trace"), "40");
    ASSERT_EQ(aWarnings.size(), 8u);                       // deliveries 32 to 39 found 32 flushes running
    EXPECT_EQ(aWarnings[0], "Too many recursive events flushing calls (max 32), ignored.");
    // The refused calls must not disturb the count of running flushes, which has to be back at
    // none here.
    EXPECT_FALSE(m->IsFlushRunning());
}

TEST_F(MessageManagerTest, TooManyArgumentsAndOversizedMessagesAreRefused)
{
    for (int i = 0; i < 256; ++i) m->PushMessageArgument(float(i));
    // The 256th argument is dropped with a warning and the 255 before it stay. The count takes one
    // byte in the record, which holds no more than 255.
    EXPECT_EQ(m->GetPushedArgumentCount(), 255u);
    ASSERT_EQ(aWarnings.size(), 1u);
    EXPECT_EQ(aWarnings[0], "Too many message arguments (max 255)");
    // Sending uses up the pushed arguments, so the next part starts from none. The result does not
    // matter here.
    m->SendAIMessage(pUser, "Hero", MessageManager::kTypeUserHandler);
    aWarnings.clear();

    const std::string sLong(300, 'x');
    // With its terminator this name takes 256 bytes and is refused. The name of 254 at the end
    // takes 255 and is the longest accepted.
    m->PushMessageArgument(std::string(255, 'h').c_str());
    EXPECT_FALSE(m->SendAIMessage(pUser, "Hero", MessageManager::kTypeUserHandler));
    // One argument takes a tag byte, a 4-byte length and 301 bytes of text. All together that is
    // 255 * 306 = 78030 bytes, more than a 16-bit size can express.
    for (int i = 0; i < 255; ++i) m->PushMessageArgument(sLong.c_str());
    EXPECT_FALSE(m->SendAIMessage(pUser, "Hero", MessageManager::kTypeUserHandler));
    EXPECT_EQ(aWarnings.size(), 2u);
    // A refused message takes its arguments with it; otherwise they would end up in front of the
    // next one.
    EXPECT_EQ(m->GetPushedArgumentCount(), 0u);
    m->PushMessageArgument(std::string(254, 'h').c_str());
    EXPECT_TRUE(m->SendAIMessage(pUser, "Hero", MessageManager::kTypeUserHandler));
}

TEST_F(MessageManagerTest, MalformedRecordsFromOutsideAreDroppedOneByOne)
{
    // Writes the header of a message to user 1 and "Hero" and stops before the argument count,
    // which each case adds itself.
    const auto Handler = [](ByteWriter &w) -> ByteWriter & { return w.U8(17).U32(1).U32(5).Chars("Hero").U8(0); };
    // Record puts the true size in front of these bodies, so the damage lies inside the record and
    // the one after it can still be found. In "name without terminator" the length of 4 ends on
    // the "o" of "Hero", so the zero after it is not part of the name.
    struct Case { const char *pName; std::vector<uint8_t> aBytes; };
    std::vector<Case> aCases;
    { ByteWriter w; w.U8(17).U32(1); aCases.push_back({ "shorter than the header", Record(w) }); }
    { ByteWriter w; w.U8(17).U32(1).U32(50).Chars("Hero").U8(0).U8(0); aCases.push_back({ "name past the end", Record(w) }); }
    { ByteWriter w; w.U8(17).U32(1).U32(4).Chars("Hero").U8(0); aCases.push_back({ "name without terminator", Record(w) }); }
    { ByteWriter w; Handler(w).U8(2).U8(9).U32(9).Chars("onNumber").U8(0).U8(11); aCases.push_back({ "tag 11", Record(w) }); }
    { ByteWriter w; Handler(w).U8(2).U8(9).U32(9).Chars("onNumber").U8(0).U8(9).U32(100).Chars("ab"); aCases.push_back({ "text past the end", Record(w) }); }
    { ByteWriter w; Handler(w).U8(3).U8(9).U32(9).Chars("onNumber").U8(0).U8(8).F32(1); aCases.push_back({ "count past the arguments", Record(w) }); }
    { ByteWriter w; Handler(w).U8(1).U8(9).U32(256).Chars(std::string(255, 'h')).U8(0); aCases.push_back({ "handler name of 255", Record(w) }); }
    ByteWriter good;
    Handler(good).U8(2).U8(9).U32(9).Chars("onNumber").U8(0).U8(8).F32(7);
    for (const Case &c : aCases)
    {
        aWarnings.clear();
        CommandBuffer b;
        const std::vector<uint8_t> r = Record(good);
        // The damaged record lies between two good ones, so the check also shows that reading
        // picks up again at the right byte.
        b.AddData(uint32_t(r.size()), r.data());
        b.AddData(uint32_t(c.aBytes.size()), c.aBytes.data());
        b.AddData(uint32_t(r.size()), r.data());
        // Dropping a record is not a failure of the call: it returns true and gives one warning
        // for the record.
        EXPECT_TRUE(m->SendAIMessageBuffer(b));
        EXPECT_EQ(m->GetAIMessageBufferSize(), 2 * r.size()) << c.pName;
        EXPECT_EQ(aWarnings.size(), 1u) << c.pName;
        m->FlushAIMessages();
        EXPECT_EQ(g.Trace(), "7 7") << c.pName;
    }
    // A size running past the buffer: the rest cannot be framed and is dropped
    CommandBuffer b;
    const std::vector<uint8_t> r = Record(good);
    b.AddData(uint32_t(r.size()), r.data());
    // The size promises 500 bytes but one follows. Unlike the cases above, there is no telling
    // where another record would begin; the good record in front is still taken.
    b.Write_uint16(500);
    b.Write_uint8(17);
    m->SendAIMessageBuffer(b);
    EXPECT_EQ(m->GetAIMessageBufferSize(), r.size());
    CommandBuffer oEmpty;
    EXPECT_TRUE(m->SendAIMessageBuffer(oEmpty));
}

// Headers read at their bounds: the name's terminator or the argument count on the record's last
// byte, no name, a name length past the end (wrapping included), for user and object targets
TEST(MessageManagerRecord, HeadersAreCheckedAtTheirBounds)
{
    // CheckRecord gives the size of the whole record, its 16-bit size included, or 0 if it refuses
    // it. It is static, so this test needs neither a game nor the fixture.
    struct Case { const char *pName; std::vector<uint8_t> aBytes; uint32_t iExpected; };
    std::vector<Case> aCases;
    const auto Add = [&]( const char *pName, const ByteWriter &w, bool bGood )
    {
        // For "user, count last" the body has 1 + 4 + 4 + 5 + 1 = 15 bytes and the expected result
        // is 17.
        const std::vector<uint8_t> r = Record(w);
        aCases.push_back({ pName, r, bGood ? uint32_t(r.size()) : 0u });
    };
    { ByteWriter w; w.U8(17).U32(1).U32(5).Chars("Hero").U8(0).U8(0); Add("user, count last", w, true); }
    { ByteWriter w; w.U8(17).U32(1).U32(5).Chars("Hero").U8(0); Add("user, no count", w, false); }
    { ByteWriter w; w.U8(17).U32(1).U32(5).Chars("Heroo").U8(0); Add("user, no terminator", w, false); }
    { ByteWriter w; w.U8(17).U32(1).U32(0).U8(0); Add("user, no name, short", w, true); }
    { ByteWriter w; w.U8(17).U32(1).U32(0).U8(1).U8(8).F32(1); Add("user, no name, an argument", w, true); }
    { ByteWriter w; w.U8(1).U32(2).U32(3).U32(5).Chars("Hero").U8(0).U8(0); Add("object, count last", w, true); }
    { ByteWriter w; w.U8(1).U32(2).U32(3).U32(6).Chars("Hero").U8(0).U8(0); Add("object, count taken by the name", w, false); }
    { ByteWriter w; w.U8(1).U32(2).U32(3).U32(0xFFFFFFFFu).Chars("Hero").U8(0).U8(0); Add("object, length wraps", w, false); }
    { ByteWriter w; w.U8(17).U32(1).U32(0xFFFFFFF0u).Chars("Hero").U8(0).U8(0); Add("user, length wraps", w, false); }
    // In "object, length wraps" the name starts at byte 13 of the body, and 13 + 0xFFFFFFFF is 12
    // in 32 bits. A check that adds before it compares would let this pass, so the length has to
    // be held against the bytes that are left.
    for (const Case &c : aCases)
        EXPECT_EQ(MessageManager::CheckRecord(c.aBytes.data(), uint32_t(c.aBytes.size())), c.iExpected) << c.pName;
}

// Covers the places an object can be named in: as the target of a queued message and as an
// argument of a posted one. Object a is known by its scene and r by its ID alone.
TEST_F(MessageManagerTest, InvalidationForgetsTheObjectAsTargetAndArgument)
{
    Kernel &k = *Kernel::GetInstance();
    Scene *s = k.GetSceneFactory()->GetScene(String("One"));
    Object *a = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    ASSERT_TRUE(s->AddObject(a));
    Object *r = RuntimeObject(0x80000013u);
    m->PushMessageArgument("onMsg");
    m->SendAIMessage(a, "Hero", MessageManager::kTypeObjectHandler);
    m->PushMessageArgument("onMsg");
    m->PushMessageArgument(r);
    m->PushMessageArgument(a);
    m->PostAIMessage(pUser, "Hero", MessageManager::kTypeUserHandler, 0.1f);
    // The record is changed in place and not removed, so the expected bytes below have the same
    // length, with 0 for both target IDs.
    m->InvalidateObjectReferences(a);
    m->InvalidateObjectReferences(nullptr);
    ByteWriter w;
    w.U8(1).U32(0).U32(0).U32(5).Chars("Hero").U8(0).U8(1).U8(9).U32(6).Chars("onMsg").U8(0);
    EXPECT_EQ(Bytes(m->GetAIMessageBuffer()), Record(w));
    m->InvalidateObjectReferences(r);
    m->UpdateAIPendingMessages(0.2f);
    m->FlushAIMessages();
    // The queued message has no target any more and reaches nobody. The posted one still runs,
    // with nil for the two forgotten objects and for the two arguments not sent.
    EXPECT_EQ(g.Trace(), "nil nil nil nil");
    a->Release();
    s->Release();
}

TEST_F(MessageManagerTest, UserIDChangesFollowQueuedAndPendingMessages)
{
    SendNumber(5);
    PostNumber(6, 0.1f);
    // The change has to reach both the queue and the pending buffer, so one message waits in each.
    m->ChangePlayerIDReferences(1, 7);
    m->FlushAIMessages();
    m->UpdateAIPendingMessages(1);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "");                               // user 7 does not exist
    SendNumber(5);
    PostNumber(6, 0.1f);
    m->ChangePlayerIDReferences(1, 7);
    // Changing the ID there and back leads both messages to user 1 again. The first pair does not
    // turn up, since the flushes above used it up.
    m->ChangePlayerIDReferences(7, 1);
    m->FlushAIMessages();
    m->UpdateAIPendingMessages(1);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "5 6");
}

// A backup takes out the messages to objects, queued and posted, and leaves those to users.
// Restoring puts them all into the pending buffer, so they come back through
// UpdateAIPendingMessages.
TEST_F(MessageManagerTest, ObjectMessagesMoveToTheBackupAndComeBackPending)
{
    Object *o = RuntimeObject(0x80000014u);
    SendNumberTo(o, 1);
    SendNumber(2);
    m->PushMessageArgument("onNumber");
    m->PushMessageArgument(3.0f);
    m->PostAIMessage(o, "Hero", MessageManager::kTypeObjectHandler, 0.5f);
    CommandBuffer oBackup;
    EXPECT_TRUE(m->BackupObjectAIMessages(oBackup));
    const uint32_t iUserRecord = m->GetAIMessageBufferSize();
    EXPECT_EQ(m->GetAIPendingMessageBufferSize(), 0u);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "2");
    // Restoring empties the backup, so its bytes are copied first for the comparisons below.
    CommandBuffer oCopy;
    oCopy.AddData(oBackup.GetSize(), oBackup.GetData());
    float f = -1;
    // An entry begins with its delay as a float. The message that was queued has none of its own
    // and is saved with 0; starting f at -1 shows that the 0 was really read.
    std::memcpy(&f, oCopy.GetData(), 4);
    EXPECT_EQ(f, 0.0f);
    EXPECT_TRUE(m->RestoreObjectAIMessages(oBackup));
    EXPECT_EQ(oBackup.GetSize(), 0u);
    EXPECT_EQ(m->GetAIPendingMessageBufferSize(), oCopy.GetSize());
    // A delay of 0 is due after any positive time, so the message once queued comes first. The
    // posted one has 0.49 left of its 0.5 and follows after the next step.
    m->UpdateAIPendingMessages(0.01f);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "1");
    m->UpdateAIPendingMessages(0.5f);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "3");
    EXPECT_GT(iUserRecord, 0u);
}

} // namespace

// A target found for one record is kept for the next ones to it, and given up when what it names
// goes: an object taken out of its scene (another object with its ID then receives), an object
// destroyed after a message to it was sent, the instance of a removed model
TEST_F(MessageManagerTest, KeptTargetsGoWithTheirObjectsAndInstances)
{
    Kernel &k = *Kernel::GetInstance();
    Scene *s = k.GetSceneFactory()->GetScene(String("Kept"));
    ASSERT_NE(s, nullptr);
    // The scene is marked as loaded and made one of the game's scenes before messages go to the
    // objects in it.
    SceneTestAccess::SetLoaded(*s);
    g.pGame->AddReferencedScene(String("Kept"), 0);
    const auto Make = [&]( uint32_t iID )
    {
        Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, iID);
        // These objects are not switched on, so they are set to take messages while inactive.
        p->SetCanHandleCustomAIEventsWhenInactive(true);
        p->CreateAIController();
        p->GetAIController()->AddAIInstance(pHero)->RunOneFrame();
        return p;
    };
    // The test reads a variable here because the trace is shared and would not tell which of the
    // two objects received the message.
    const auto Speed = []( const Object *p ) { return p->GetAIController()->GetAIInstanceAt(0)->GetVariable(String("speed"))->GetNumberValue(); };
    const auto SendSpeed = [&]( const Object *p, float f )
    {
        m->PushMessageArgument("speed");
        m->PushMessageArgument(f);
        m->SendAIMessage(p, "Hero", MessageManager::kTypeObjectVariable);
    };
    // The ID is read before a joins the scene, so that b can be made with the very ID that a is
    // about to get.
    const uint32_t iID = s->GetNextObjectID();
    Object *a = Make(0), *b = Make(iID);
    ASSERT_TRUE(s->AddObject(a));
    ASSERT_EQ(a->GetID(), iID);
    SendSpeed(a, 5);
    // This delivery makes a the target last found. The next message has the same IDs and must not
    // go to a out of habit.
    m->FlushAIMessages();
    EXPECT_EQ(Speed(a), 5.0f);

    // a leaves the scene alive; b takes its ID: the record's target is b now
    SendSpeed(a, 6);
    ASSERT_TRUE(s->RemoveObject(a, false));
    // RestoreObject puts b in under the ID it already has, so the waiting record now leads to b.
    ASSERT_TRUE(s->RestoreObject(b));
    m->FlushAIMessages();
    EXPECT_NE(Speed(a), 6.0f);                              // (its values start again as it leaves)
    EXPECT_EQ(Speed(b), 6.0f);

    // b destroyed after the send, without the game's clean-up of the queue: nobody receives
    SendSpeed(b, 7);
    ASSERT_TRUE(s->RemoveObject(b, false));
    // b is gone while a message to it still waits. The flush must look the target up again and not
    // use the object it found before.
    b->Release();
    EXPECT_TRUE(m->FlushAIMessages());

    // A user's instance removed and made again between two messages
    SendNumber(1);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "1");
    // The first message found this instance. Once it is removed the second must reach nobody, and
    // the third must find the new one.
    pUser->GetAIController()->RemoveAIInstance(pHero);
    SendNumber(2);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "");
    pUser->GetAIController()->AddAIInstance(pHero)->RunOneFrame();
    // Reading the trace clears whatever was noted while the new instance started, so the next
    // check sees the message alone.
    g.Trace();
    SendNumber(3);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "3");
    a->Release();
    // The game lets go of the scene before the test releases its own reference.
    g.pGame->RemoveReferencedScene(String("Kept"));
    s->Release();
}

// A model reloaded between two messages (unregistered, its handler table rebuilt): the second
// message runs the new handler, read from the model's table at the call; a handler the model no
// longer has runs nothing
TEST_F(MessageManagerTest, AModelReloadedBetweenTwoMessagesRunsItsNewHandlers)
{
    // This first delivery finds the instance and its handler, so anything kept from it would be
    // out of date after the reload.
    SendNumber(1);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "1");
    g.pGame->GetAIStack()->UnregisterAIModel(pHero);
    // All handlers go and just onNumber is added again. "onQuiet" is therefore missing when
    // message 3 asks for it, and nothing runs.
    pHero->RemoveAllHandlers();
    g.Handler(pHero, "onNumber", "n", "T('new' .. n)");
    SendNumber(2);
    SendNumber(3, "onQuiet");
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "new2");
    // A script that replaces the handler in the model's table runs the new one at once
    luaL_dostring(g.L(), "Hero.onNumber = function ( n ) T('replaced' .. n) end");
    // Nothing was registered again this time; the script changed the table directly. A handler
    // function kept from message 2 would still give "new4".
    SendNumber(4);
    m->FlushAIMessages();
    EXPECT_EQ(g.Trace(), "replaced4");
}
