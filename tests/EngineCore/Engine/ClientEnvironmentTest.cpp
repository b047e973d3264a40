#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/SystemInfo.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/Messaging/MessageParser_HTTP.h"
#include "EngineCore/Network/Zvbin/ZVBINFrame.h"
#include "EngineCore/Vlmx/AIVariable.h"

#include "support/ByteWriter.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using VelmoTest::ByteWriter;

namespace {

std::vector<std::string> aLines;
void OnLine( int iCategory, const char *p ) { aLines.push_back(std::to_string(iCategory) + ":" + p); }

std::string Bytes( const Buffer &b ) { return std::string(reinterpret_cast<const char *>(b.GetData()), b.GetDataSize()); }

// A record string: u32 length with the terminator, the bytes, the terminator
ByteWriter &Text( ByteWriter &w, const std::string &s ) { return w.U32(uint32_t(s.size() + 1)).Chars(s).U8(0); }

class ClientEnvironmentTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    Game *g = nullptr;
    ClientEnvironment e;

    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        g = k.pGameFactory->CreateEmptyGame();
        g->SetName(String("Env"));
        e.AttachGame(g, String("file:///packs/env.zvk"));
        ASSERT_TRUE(g->IsRunning());
        aLines.clear();
        Log::SetMessageCallback(OnLine);
        Log::SetWarningCallback(OnLine);
    }
    void TearDown( ) override
    {
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        e.AttachGame(nullptr, String());
        g->Release();
        k.Shutdown();
    }
};

struct HookCall { uint8_t n = 0; std::vector<std::string> aArgs; void *pData = nullptr; int iCalls = 0; };
HookCall oHook;
void Hook( uint8_t n, const VLMX::AIVariable *p, void *pData )
{
    oHook.n = n;
    oHook.aArgs.clear();
    for (uint8_t i = 0; i < n; ++i)
        oHook.aArgs.push_back(p[i].IsBoolean() ? (p[i].GetBooleanValue() ? "true" : "false")
                            : p[i].IsString() ? std::string("'") + p[i].GetStringValue() + "'"
                            : p[i].IsNumber() ? std::to_string(int(p[i].GetNumberValue())) : "nil");
    oHook.pData = pData;
    ++oHook.iCalls;
}

} // namespace

TEST_F(ClientEnvironmentTest, AttachSetsIdentifiersAndDetachForgets)
{
    EXPECT_EQ(e.GetGameID(), Crc32::Compute("Env", 0) ^ 0x203Cu);
    char aText[16];
    std::snprintf(aText, sizeof(aText), "%.8x", e.GetGameID());
    EXPECT_EQ(std::string(e.GetGameIDText().GetSafeBuffer()), aText);
    EXPECT_EQ(std::string(e.GetPackNameText().GetSafeBuffer()), std::string(BuildCrcFileName("file:///packs/env.zvk").GetSafeBuffer()));
    EXPECT_EQ(std::string(e.GetSavesFolder().GetSafeBuffer()), std::string(k.GetWorkPath().GetSafeBuffer()) + "Saves");
    EXPECT_TRUE(e.CallHUDAction("tag", 1, nullptr));
    e.AttachGame(nullptr, String());
    EXPECT_EQ(e.GetGame(), nullptr);
    EXPECT_EQ(e.GetGameID(), 0u);
    EXPECT_EQ(e.GetPendingHUDActionCallCount(), 0u);
    e.AttachGame(g, String());
}

TEST_F(ClientEnvironmentTest, HostEventRecordBytes)
{
    VLMX::AIVariable aArgs[4];
    aArgs[0].SetNumberValue(1.5f);
    aArgs[1].SetStringValue("ab");
    aArgs[2].SetBooleanValue(true);
    aArgs[3].SetHandleValue(&aArgs[0]);                             // written as nothing, still counted
    ASSERT_TRUE(e.QueueHostEvent(5, "Model", "onHit", 4, aArgs));
    ByteWriter w;
    w.U16(42).U8(17).U32(5);
    Text(w, "Model").U8(5);
    Text(w.U8(9), "onHit");
    w.U8(8).F32(1.5f);
    Text(w.U8(9), "ab");
    w.U8(1).U8(1);
    EXPECT_EQ(Bytes(e.GetHostEventBuffer(false)), w.String());
    EXPECT_EQ(e.GetHostEventBuffer(true).GetDataSize(), 0u);
}

TEST_F(ClientEnvironmentTest, HostEventsReachTheGameAtTheSecondFlush)
{
    ASSERT_FALSE(e.GetAlternationFlag());
    e.QueueHostEvent(g->GetDefaultPlayerID(), "M", "a", 0, nullptr);
    e.QueueHostEvent(g->GetDefaultPlayerID(), "M", "b", 0, nullptr);
    const uint32_t iBoth = e.GetHostEventBuffer(false).GetDataSize();
    EXPECT_GT(iBoth, 0u);
    EXPECT_TRUE(e.FlushHostEvents());                               // flag false: buffer A waits
    EXPECT_EQ(e.GetHostEventBuffer(false).GetDataSize(), iBoth);
    EXPECT_TRUE(e.GetAlternationFlag());
    e.QueueHostEvent(g->GetDefaultPlayerID(), "M", "c", 0, nullptr);  // into buffer B
    EXPECT_TRUE(e.FlushHostEvents());                               // buffer A goes, both records together
    EXPECT_EQ(e.GetHostEventBuffer(false).GetDataSize(), 0u);
    EXPECT_GT(e.GetHostEventBuffer(true).GetDataSize(), 0u);
    EXPECT_TRUE(e.FlushHostEvents());                               // flag false again: buffer B goes
    EXPECT_EQ(e.GetHostEventBuffer(true).GetDataSize(), 0u);
}

TEST_F(ClientEnvironmentTest, HooksTakeAtMost64ArgumentsAndKeepTheReadPosition)
{
    int iFirst = 1, iSecond = 2;
    ASSERT_TRUE(e.InstallCurrentUserEventHook("M", "H", Hook, &iFirst));
    EXPECT_FALSE(e.InstallCurrentUserEventHook("M", "H", Hook, &iSecond));   // the first one stays
    auto Record = []( CommandBuffer &b, uint32_t nArgs, bool bMixed )
    {
        ByteWriter a;
        Text(a.U8(9), "H");
        for (uint32_t i = 0; i < nArgs; ++i)
        {
            if (!bMixed) { a.U8(1).U8(i & 1); continue; }
            switch (i % 4)
            {
            case 0: a.U8(2).I8(-3); break;
            case 1: a.U8(7).U32(70000); break;
            case 2: Text(a.U8(9), "s"); break;
            default: a.U8(4).I16(-300); break;
            }
        }
        ByteWriter w;
        w.U16(uint16_t(11 + 1 + a.String().size())).U8(17).U32(0);
        Text(w, "M").U8(uint8_t(nArgs + 1)).Chars(a.String());
        b.AddData(uint32_t(w.String().size()), w.String().data());
    };
    CommandBuffer b;
    Record(b, 70, false);
    oHook = HookCall();
    EXPECT_FALSE(ClientEnvironment::DispatchFlushedMessage(b, &e));   // not consumed: the game's AI still gets it
    EXPECT_EQ(b.GetReadCursorPosition(), 0u);
    EXPECT_EQ(oHook.n, 64);
    EXPECT_EQ(oHook.pData, &iFirst);
    EXPECT_EQ(oHook.aArgs[1], "true");

    CommandBuffer m;
    Record(m, 4, true);
    EXPECT_FALSE(ClientEnvironment::DispatchFlushedMessage(m, &e));
    EXPECT_EQ(oHook.aArgs, (std::vector<std::string>{ "-3", "70000", "'s'", "-300" }));

    e.UninstallCurrentUserEventHook("M", "H");
    EXPECT_TRUE(e.InstallCurrentUserEventHook("M", "H", Hook, &iSecond));
    EXPECT_FALSE(ClientEnvironment::DispatchFlushedMessage(m, &e));
    EXPECT_EQ(oHook.pData, &iSecond);
    EXPECT_EQ(oHook.iCalls, 3);

    // Peeks
    uint32_t iUser = 9, iScene = 9;
    EXPECT_TRUE(PeekAIMessageTargetID(m, iUser, iScene));
    EXPECT_EQ(iUser, 0u);
    String sKey;
    uint8_t n = 0;
    EXPECT_GT(PeekAIMessageHandlerName(m, sKey, n), 0u);
    EXPECT_EQ(std::string(sKey.GetSafeBuffer()), "MH");
    EXPECT_EQ(n, 5);
    CommandBuffer oShort;
    oShort.AddData(5, "\x05\x00\x11\x00\x00");
    EXPECT_FALSE(PeekAIMessageTargetID(oShort, iUser, iScene));
    EXPECT_EQ(PeekAIMessageHandlerName(oShort, sKey, n), 0u);
}

TEST(ClientEnvironmentStepsTest, HUDActionArguments)
{
    struct Case { uint32_t n; const char *pArgs; std::vector<std::string> aTexts; const char *pCall; };
    const Case aCases[] = {
        { 2, "1,true,x",    { "1", "true" },            "tag(1, true, )" },
        { 2, "7",           { "7" },                    "tag(7)" },
        { 0, "a",           { },                        "tag" },
        { 3, "a,,b",        { "a", "", "b" },           "tag(a, , b)" },
        { 4, "\"q\",2.5",   { "\"q\"", "2.5" },         "tag(\"q\", 2.5)" },
    };
    for (const Case &c : aCases)
    {
        ClientEnvironment::HUDActionArguments o;
        ClientEnvironment::ParseHUDActionCommand(String("tag"), c.n, String(c.pArgs), o);
        std::vector<std::string> a;
        for (uint32_t i = 0; i < o.aTexts.GetCount(); ++i) a.push_back(o.aTexts[i].GetSafeBuffer());
        EXPECT_EQ(a, c.aTexts) << c.pArgs;
        EXPECT_EQ(std::string(o.sCallText.GetSafeBuffer()), c.pCall);
    }
    PendingHUDActionCall oCall;
    oCall.sTag = "go";
    oCall.iArgumentCount = 6;
    oCall.aArguments[0] = "\"12\"";
    oCall.aArguments[1] = "3";
    oCall.aArguments[2] = "true";
    ClientEnvironment::HUDActionArguments o;
    ClientEnvironment::ParseHUDActionCall(oCall, o);
    EXPECT_EQ(std::string(o.sCallText.GetSafeBuffer()), "go : \"12\", 3, true, ");
    EXPECT_EQ(o.aTexts.GetCount(), 4u);

    struct Kind { const char *p; bool bQuotes; ClientEnvironment::ArgumentKind e; };
    const Kind aKinds[] = { { "\"12\"", true, ClientEnvironment::kArgumentString }, { "\"12\"", false, ClientEnvironment::kArgumentString },
                            { "12", true, ClientEnvironment::kArgumentNumber }, { "-1.5e2", false, ClientEnvironment::kArgumentNumber },
                            { "true", false, ClientEnvironment::kArgumentBoolean }, { "True", false, ClientEnvironment::kArgumentString },
                            { "", false, ClientEnvironment::kArgumentString }, { "1,2", false, ClientEnvironment::kArgumentString } };
    for (const Kind &x : aKinds)
    {
        bool b; float f; String s;
        EXPECT_EQ(ClientEnvironment::ClassifyHUDActionArgument(String(x.p), x.bQuotes, b, f, s), x.e) << x.p;
    }
    bool b; float f; String s;
    ClientEnvironment::ClassifyHUDActionArgument(String("\"12\""), true, b, f, s);
    EXPECT_EQ(std::string(s.GetSafeBuffer()), "12");
}

TEST_F(ClientEnvironmentTest, QueuedHUDActionsWithoutActions)
{
    ASSERT_TRUE(e.AddPendingHUDActionCommand(String("big"), 5, String("1,2,3,4,5")));
    ASSERT_TRUE(e.AddPendingHUDActionCommand(String("four"), 4, String("1,2,3,4")));
    ASSERT_TRUE(e.CallHUDAction("call", 0, nullptr));
    EXPECT_FALSE(e.CallHUDAction("", 0, nullptr));
    GamePlayer *p = g->GetDefaultPlayer();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->GetHUDTree(), nullptr);
    EXPECT_TRUE(e.RunPendingHUDActionCommands());                   // no action can exist yet
    EXPECT_EQ(aLines, (std::vector<std::string>{ "0:too much LUA arguments (max = 4)", "0:No Action found named four" }));
    EXPECT_EQ(e.GetPendingHUDActionCommandCount(), 0u);
    aLines.clear();
    EXPECT_TRUE(e.RunPendingHUDActionCalls());                      // no action can exist yet
    EXPECT_EQ(aLines, (std::vector<std::string>{ "0:No Action found named call" }));
    EXPECT_EQ(e.GetPendingHUDActionCallCount(), 0u);
}

TEST_F(ClientEnvironmentTest, EnvironmentDocumentsReachThePlayer)
{
    GamePlayer *p = g->GetDefaultPlayer();
    ASSERT_NE(p, nullptr);
    const std::string sID = std::to_string(p->GetID());
    ASSERT_TRUE(e.CreateFromString(("<VLMStartUp><VE i=\"" + sID + "\" n=\"Start\"><V t=\"1\" n=\"a\">2.5</V><V t=\"BOOLEAN\" n=\"b\">1</V>"
        "<V t=\"7\" n=\"c\">x</V><V t=\"2\" n=\"s\">text</V><V t=\"4\" n=\"t\"><V t=\"1\">1</V><V t=\"2\">s</V></V></VE></VLMStartUp>").c_str()));
    e.Update();
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(std::string(p->GetEnvironmentName().GetSafeBuffer()), "Start");
    ASSERT_NE(p->GetEnvironmentVariableA(String("a")), nullptr);
    EXPECT_FLOAT_EQ(p->GetEnvironmentVariableA(String("a"))->GetNumberValue(), 2.5f);
    EXPECT_TRUE(p->GetEnvironmentVariableA(String("b"))->GetBooleanValue());
    EXPECT_EQ(p->GetEnvironmentVariableA(String("c")), nullptr);     // type 7 is ignored
    EXPECT_EQ(std::string(p->GetEnvironmentVariableA(String("s"))->GetStringValue().GetSafeBuffer()), "text");
    ASSERT_TRUE(p->GetEnvironmentVariableA(String("t"))->IsTable());
    EXPECT_EQ(p->GetEnvironmentVariableA(String("t"))->GetTableValue()->GetCount(), 2u);
    EXPECT_EQ(p->GetEnvironmentVariableStatus(String("a")), 0);

    ASSERT_TRUE(e.CreateFromString(("<X><VE i=\"" + sID + "\" n=\"Empty\"/></X>").c_str()));
    e.Update();
    EXPECT_NE(p->GetEnvironmentVariableA(String("__Dummy__")), nullptr);
    EXPECT_EQ(std::string(p->GetEnvironmentName().GetSafeBuffer()), "Empty");
}

TEST_F(ClientEnvironmentTest, DistantPlayerScenesAndPlayerRenames)
{
    GamePlayer *pLocal = g->GetDefaultPlayer();
    ASSERT_NE(pLocal, nullptr);
    const uint32_t iLocal = pLocal->GetID(), iSceneBefore = pLocal->GetSceneID();
    const uint32_t nLocal = g->GetLocalPlayerCount();

    e.SetDistantPlayerScene(iLocal, 9);                             // a local player is left alone
    EXPECT_EQ(pLocal->GetSceneID(), iSceneBefore);

    e.SetDistantPlayerScene(500, 3);                                // unknown: created distant
    GamePlayer *pDistant = g->GetPlayer(500);
    ASSERT_NE(pDistant, nullptr);
    EXPECT_FALSE(pDistant->IsLocal());
    EXPECT_EQ(pDistant->GetSceneID(), 3u);
    EXPECT_EQ(g->GetLocalPlayerCount(), nLocal);
    EXPECT_FALSE(e.IsLocalPlayer(500));
    e.SetDistantPlayerScene(500, 4);                                // known and distant: the scene follows
    EXPECT_EQ(pDistant->GetSceneID(), 4u);

    e.ChangePlayerID(500, 600);
    EXPECT_EQ(g->GetPlayer(500), nullptr);
    EXPECT_EQ(g->GetPlayer(600), pDistant);
    e.ChangePlayerID(600, 600);                                     // same ID: nothing
    EXPECT_EQ(g->GetPlayer(600), pDistant);
    e.RemovePlayer(600);
    EXPECT_EQ(g->GetPlayer(600), nullptr);

    e.AttachGame(nullptr, String());                                // without a game nothing happens
    e.SetDistantPlayerScene(700, 1);
    e.ChangePlayerID(iLocal, 701);
    EXPECT_EQ(g->GetPlayer(700), nullptr);
    EXPECT_EQ(g->GetPlayer(iLocal), pLocal);
    e.AttachGame(g, String());
}

// ---------------------------------------------------------------------------------------------
// Player environments and files on local files

namespace {

bool HasLine( const std::vector<std::string> &a, const std::string &s )
{
    for (const std::string &l : a) if (l == s) return true;
    return false;
}

class PlayerFilesTest : public ::testing::Test
{
protected:
    VelmoTest::TempTree t;
    ScopedEnv oConfig {"XDG_CONFIG_HOME", t.AddFolder("config").c_str()};
    Kernel &k = *Kernel::GetInstance();
    Game *g = nullptr;
    GamePlayer *p = nullptr;
    ClientEnvironment e;

    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        k.SetWorkPath(String(t.AddFolder("work").c_str()));
        g = k.pGameFactory->CreateEmptyGame();
        g->SetName(String("Env"));
        g->SetNetworkID(0x1234);
        e.AttachGame(g, String("file:///packs/env.zvk"));
        p = g->GetDefaultPlayer();
        ASSERT_NE(p, nullptr);
        aLines.clear();
        Log::SetMessageCallback(OnLine);
        Log::SetWarningCallback(OnLine);
    }
    void TearDown( ) override
    {
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        e.AttachGame(nullptr, String());
        g->Release();
        k.Shutdown();
    }
    void Set( const char *pName, const AIVariable &v ) { p->SetEnvironmentVariableA(String(pName), v); }
    std::string Names( )
    {
        std::string s;
        for (uint32_t i = 0; i < p->GetEnvironmentVariableCount(); ++i) s += std::string(i ? " " : "") + p->GetEnvironmentVariableNameAt(i).GetSafeBuffer();
        return s;
    }
    // A ".zvs" file: kind, payload size, the zlib stream
    static std::string FileOf( uint8_t iKind, const std::string &sPayload )
    {
        std::string s(compressBound(uLong(sPayload.size())), '\0');
        uLongf n = s.size();
        compress2(reinterpret_cast<Bytef *>(s.data()), &n, reinterpret_cast<const Bytef *>(sPayload.data()), uLong(sPayload.size()), 9);
        ByteWriter w;
        w.U8(iKind).U32(uint32_t(sPayload.size())).Chars(s.substr(0, n));
        return w.String();
    }
    static std::string PayloadOf( const std::string &sFile )
    {
        if (sFile.size() < 5) return "<short>";
        const uint32_t n = uint8_t(sFile[1]) | uint8_t(sFile[2]) << 8 | uint8_t(sFile[3]) << 16 | uint32_t(uint8_t(sFile[4])) << 24;
        std::string s(n, '\0');
        uLongf iLength = n;
        if (uncompress(reinterpret_cast<Bytef *>(s.data()), &iLength, reinterpret_cast<const Bytef *>(sFile.data() + 5), uLong(sFile.size() - 5)) != Z_OK) return "<bad>";
        return s;
    }
};

AIVariable Number( float f ) { AIVariable v; v.Set(f); return v; }
AIVariable Text( const char *s ) { AIVariable v; v.SetStringValue(String(s)); return v; }
AIVariable Boolean( bool b ) { AIVariable v; v.Set(b); return v; }

} // namespace

TEST_F(PlayerFilesTest, SaveWritesTheBinaryPayloadAndLoadReadsItBack)
{
    Set("score", Number(12));
    Set("name", Text("abc"));
    Set("ok", Boolean(true));
    p->SetEnvironmentName(String("Slot"));
    ASSERT_TRUE(p->SaveEnvironment(false));
    EXPECT_EQ(p->GetEnvironmentLastSaveResult(), 1);
    const std::string sFile = t.Read("work/Saves/Slot.zvs");
    ASSERT_GE(sFile.size(), 5u);
    EXPECT_EQ(sFile[0], 2);
    ByteWriter w;                                                   // the table's order: shorter names first
    w.U32(3);
    Text(w, "ok").U8(3).U8(1);
    Text(w, "name").U8(2);
    Text(w, "abc");
    Text(w, "score").U8(1).F32(12.0f);
    EXPECT_EQ(PayloadOf(sFile), w.String());
    EXPECT_TRUE(HasLine(aLines, "102:Wrote local player environment " + t.Path("work/Saves/Slot.zvs") + "."));

    p->RemoveAllEnvironmentVariables();
    Set("stale", Number(1));
    ASSERT_TRUE(p->LoadEnvironment(String("Slot")));
    EXPECT_EQ(Names(), "ok name score");                            // the load starts from nothing
    EXPECT_FLOAT_EQ(p->GetEnvironmentVariableA(String("score"))->GetNumberValue(), 12.0f);
    EXPECT_EQ(std::string(p->GetEnvironmentVariableA(String("name"))->GetStringValue().GetSafeBuffer()), "abc");
    EXPECT_EQ(p->GetEnvironmentVariableStatus(String("ok")), GamePlayer::kVariableInStep);
    EXPECT_TRUE(HasLine(aLines, "102:Loaded local player environment " + t.Path("work/Saves/Slot.zvs") + "."));

    // No variables: the file goes and a later load fails, leaving the player empty
    p->RemoveAllEnvironmentVariables();
    ASSERT_TRUE(p->SaveEnvironment(false));
    EXPECT_FALSE(t.Exists("work/Saves/Slot.zvs"));
    EXPECT_FALSE(p->LoadEnvironment(String("Slot")));
    EXPECT_LT(p->GetEnvironmentLastLoadResult(), 0);
    EXPECT_EQ(p->GetEnvironmentVariableCount(), 0u);
    bool bFound = false;
    for (const std::string &l : aLines) bFound |= l.rfind("102:Failed to load local player environment ", 0) == 0;
    EXPECT_TRUE(bFound);
}

TEST_F(PlayerFilesTest, VariableSavesMergeIntoTheStoredEnvironment)
{
    // Nothing matches and no file yet: the payload is only the count 0, which loads as "__Dummy__"
    Set("other", Number(1));
    p->SetEnvironmentName(String("Game"));
    ASSERT_TRUE(p->SaveEnvironmentVariable(String("level*")));
    ByteWriter w0;
    w0.U32(0);
    EXPECT_EQ(PayloadOf(t.Read("work/Saves/Game.zvs")), w0.String());
    ASSERT_TRUE(p->LoadEnvironment(String("Game")));
    EXPECT_EQ(Names(), "__Dummy__");

    // A pattern writes the matching variables only and keeps what the file holds
    p->RemoveAllEnvironmentVariables();
    Set("kept", Number(5));
    ASSERT_TRUE(p->SaveEnvironment(false));
    p->RemoveAllEnvironmentVariables();
    Set("level1", Number(1));
    Set("level2", Number(2));
    Set("lives", Number(3));
    ASSERT_TRUE(p->SaveEnvironmentVariable(String("level*")));
    EXPECT_EQ(p->GetEnvironmentVariableStatus(String("level1")), GamePlayer::kVariableInStep);
    p->RemoveAllEnvironmentVariables();
    ASSERT_TRUE(p->LoadEnvironment(String("Game")));
    EXPECT_EQ(Names(), "kept level1 level2");

    // Loading one variable by name: only that one comes back
    p->RemoveAllEnvironmentVariables();
    Set("level2", Number(0));
    Set("kept", Number(0));
    ASSERT_TRUE(p->LoadEnvironmentVariable(String("level2")));
    EXPECT_FLOAT_EQ(p->GetEnvironmentVariableA(String("level2"))->GetNumberValue(), 2.0f);
    EXPECT_FLOAT_EQ(p->GetEnvironmentVariableA(String("kept"))->GetNumberValue(), 0.0f);
    EXPECT_EQ(p->GetEnvironmentVariableStatus(String("level2")), GamePlayer::kVariableInStep);

    // A variable the file does not have is marked missing
    Set("absent", Number(0));
    EXPECT_TRUE(p->LoadEnvironmentVariable(String("absent")));
    EXPECT_EQ(p->GetEnvironmentVariableStatus(String("absent")), GamePlayer::kVariableMissing);
}

TEST_F(PlayerFilesTest, FileKindsLocationsAndDamage)
{
    struct Case { const char *pLabel; std::string sPath, sFile; bool bLoads; const char *pNames; };
    const std::string sVE = "<VE i=\"1\" n=\"x\"><V t=\"1\" n=\"a\">3.000000</V></VE>";
    ByteWriter w;
    w.U32(1);
    Text(w, "b").U8(3).U8(1);
    const std::string sBinary = FileOf(2, w.String());
    const std::string sTruncated = FileOf(2, w.String()).substr(0, 9);
    char aUser[32];
    std::snprintf(aUser, sizeof(aUser), "%x", p->GetID());
    const std::string sPackFolder = std::string("config/Quarryfen/.save/") + BuildCrcFileName("file:///packs/env.zvk").GetSafeBuffer() + "0/";
    const Case aCases[] = {
        { "XML in a VE element",        "work/Saves/E.zvs",                        FileOf(1, "<R>" + sVE + "</R>"), true, "a" },
        { "XML root Environnement",     "work/Saves/E.zvs",                        FileOf(1, "<Environnement><V t=\"1\" n=\"a\">3</V></Environnement>"), true, "a" },
        { "work path .saves",           "work/.saves/00001234/E.zvs",              sBinary, true, "b" },
        { "user .saves",                "config/Quarryfen/.saves/00001234/E.zvs",  sBinary, true, "b" },
        { "user .save of the pack",     sPackFolder + "E.zvs",                     sBinary, true, "b" },
        { "truncated stream",           "work/Saves/E.zvs",                        sTruncated, false, "" },
        { "shorter than its header",    "work/Saves/E.zvs",                        std::string("\x02\x01\x00", 3), false, "" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pLabel);
        std::filesystem::remove_all(t.Path("work/Saves"));
        std::filesystem::remove_all(t.Path("work/.saves"));
        std::filesystem::remove_all(t.Path("config/Quarryfen"));
        t.AddFile(c.sPath, c.sFile);
        aLines.clear();
        EXPECT_EQ(p->LoadEnvironment(String("E")), c.bLoads);
        EXPECT_EQ(Names(), c.pNames);
        if (!c.bLoads) { EXPECT_TRUE(HasLine(aLines, "102:Corrupted local player environment " + t.Path(c.sPath) + ".")); }
        else if (c.pNames[0] == 'a') { EXPECT_FLOAT_EQ(p->GetEnvironmentVariableA(String("a"))->GetNumberValue(), 3.0f); }
        else { EXPECT_TRUE(p->GetEnvironmentVariableA(String("b"))->GetBooleanValue()); }
    }
    // The user's own folder for that pack, by the default user's ID
    std::filesystem::remove_all(t.Path("work/Saves"));
    std::filesystem::remove_all(t.Path("config/Quarryfen"));
    t.AddFile(sPackFolder + aUser + "/E.zvs", sBinary);
    aLines.clear();
    EXPECT_TRUE(p->LoadEnvironment(String("E"))) << (aLines.empty() ? "" : aLines.back());
}

TEST_F(PlayerFilesTest, DeletesPlayerFilesAndConfinedNames)
{
    Set("a", Number(1));
    p->SetEnvironmentName(String("Gone"));
    ASSERT_TRUE(p->SaveEnvironment(false));
    ASSERT_TRUE(p->DeleteEnvironment(String("Gone")));
    EXPECT_FALSE(t.Exists("work/Saves/Gone.zvs"));
    EXPECT_TRUE(HasLine(aLines, "102:Deleted local player environment " + t.Path("work/Saves/Gone.zvs") + "."));
    EXPECT_FALSE(p->DeleteEnvironment(String("Gone")));             // nothing left to delete
    EXPECT_LT(p->GetEnvironmentLastDeleteResult(), 0);

    Buffer b;
    b.AddData(3, "png");
    EXPECT_TRUE(ClientEnvironment::SavePlayerFile(p, String("shot.png"), b, &e));
    EXPECT_EQ(t.Read("work/Saves/shot.png"), "png");
    EXPECT_TRUE(HasLine(aLines, "102:Write local GamePlayerFile " + t.Path("work/Saves/shot.png") + "."));
    EXPECT_FALSE(ClientEnvironment::SavePlayerFile(p, String("shot.png"), b, nullptr));

    // Names from scripts stay below the saves folder
    for (const char *pName : { "../escape", "/abs", "a/../../b" })
    {
        EXPECT_FALSE(ClientEnvironment::SavePlayerFile(p, String(pName), b, &e)) << pName;
        p->SetEnvironmentName(String(pName));
        EXPECT_FALSE(p->SaveEnvironment(false)) << pName;
    }
    EXPECT_FALSE(t.Exists("escape.zvs"));
    EXPECT_FALSE(t.Exists("escape"));

    // The callbacks leave with the game
    e.AttachGame(nullptr, String());
    EXPECT_FALSE(p->SaveEnvironment(false));
    e.AttachGame(g, String());
}

TEST_F(PlayerFilesTest, NamesFromScriptsAreOnePlainFileName)
{
    // A file that a name with a separator would reach through the older locations
    t.AddFile("work/.saves/00001234/sub/E.zvs", FileOf(2, std::string(4, '\0')));
    Buffer b;
    b.AddData(1, "x");
    struct Case { std::string sName; bool bAccepted; };
    const Case aCases[] = {
        { "plain", true }, { "a..b", true }, { "x.y z", true }, { std::string(200, 'n'), true },
        { "", false }, { ".", false }, { "..", false }, { "sub/E", false }, { "a\\b", false },
        { "C:x", false }, { "c:", false }, { std::string("a\x01b"), false }, { std::string("a\nb"), false },
        { std::string("a\x7f"), false }, { std::string(256, 'n'), false }, { "/abs", false },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.sName.size() > 20 ? std::to_string(c.sName.size()) + " bytes" : c.sName);
        const String sName(c.sName.c_str());
        p->RemoveAllEnvironmentVariables();
        Set("v", Number(1));
        p->SetEnvironmentName(sName);
        EXPECT_EQ(p->SaveEnvironment(false), c.bAccepted);
        EXPECT_EQ(p->GetEnvironmentLastSaveResult(), c.bAccepted ? 1 : -1);
        EXPECT_EQ(p->SaveEnvironmentVariable(String("v")), c.bAccepted);
        EXPECT_EQ(p->LoadEnvironment(sName), c.bAccepted);
        EXPECT_EQ(p->GetEnvironmentLastLoadResult(), c.bAccepted ? 1 : -1);
        EXPECT_EQ(p->DeleteEnvironment(sName), c.bAccepted);
        EXPECT_EQ(ClientEnvironment::SavePlayerFile(p, sName, b, &e), c.bAccepted);
        EXPECT_EQ(p->GetEnvironmentStatus(), 0u);
    }
    // Nothing landed outside the saves folder, and only accepted names inside it
    uint32_t nFiles = 0;
    for (const auto &f : std::filesystem::recursive_directory_iterator(t.Path("")))
        if (f.is_regular_file() && f.path() != t.Path("work/.saves/00001234/sub/E.zvs"))
        { ++nFiles; EXPECT_EQ(f.path().string().find(t.Path("work/Saves/")), 0u) << f.path(); }
    EXPECT_EQ(nFiles, 4u);                                          // the accepted names' player files
    EXPECT_TRUE(HasLine(aLines, "102:Refusing player file name 'a?b'"));
}

TEST_F(PlayerFilesTest, HostileFileHeadersReadAsDamage)
{
    ByteWriter w;
    w.U32(1);
    Text(w, "b").U8(3).U8(1);
    const std::string sPayload = w.String();
    const std::string sGood = FileOf(2, sPayload);
    auto WithSize = []( std::string s, uint32_t n ) { for (int i = 0; i < 4; ++i) s[1 + i] = char(n >> (8 * i)); return s; };
    struct Case { const char *pLabel; std::string sFile; bool bLoads; const char *pNames; };
    const Case aCases[] = {
        { "kind 2",                     sGood, true, "b" },
        { "kind 7 reads binary",        FileOf(7, sPayload), true, "b" },
        { "kind 1 with binary bytes",   FileOf(1, sPayload), true, "" },
        { "declared size larger",       WithSize(sGood, uint32_t(sPayload.size()) + 100), true, "b" },
        { "declared size 64 MiB",       WithSize(sGood, 64u << 20), true, "b" },
        { "declared size smaller",      WithSize(sGood, 3), false, "" },
        { "declared size over 64 MiB",  WithSize(sGood, (64u << 20) + 1), false, "" },
        { "declared size 4 GiB - 1",    WithSize(sGood, 0xFFFFFFFFu), false, "" },
        { "no stream",                  sGood.substr(0, 5), false, "" },
        { "not zlib",                   sGood.substr(0, 5) + "garbage!", false, "" },
        { "hostile count",              FileOf(2, ByteWriter().U32(0xFFFFFFFFu).String() + sPayload.substr(4)), true, "b" },
        { "hostile name length",        FileOf(2, ByteWriter().U32(2).String() + sPayload.substr(4) + ByteWriter().U32(0xFFFFFFF0u).String()), true, "b" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pLabel);
        t.AddFile("work/Saves/H.zvs", c.sFile);
        aLines.clear();
        EXPECT_EQ(p->LoadEnvironment(String("H")), c.bLoads);
        EXPECT_EQ(Names(), c.pNames[0] || !c.bLoads ? c.pNames : "__Dummy__");
        if (!c.bLoads) { EXPECT_TRUE(HasLine(aLines, "102:Corrupted local player environment " + t.Path("work/Saves/H.zvs") + ".")); }
    }
    // A failed save leaves the saved file whole (written beside it, then renamed)
    t.AddFile("work/Saves/Keep.zvs", sGood);
    std::filesystem::create_directory(t.Path("work/Saves/Keep.zvs.tmp"));
    p->RemoveAllEnvironmentVariables();
    Set("new", Number(1));
    p->SetEnvironmentName(String("Keep"));
    EXPECT_FALSE(p->SaveEnvironment(false));
    EXPECT_EQ(t.Read("work/Saves/Keep.zvs"), sGood);
}

TEST_F(PlayerFilesTest, EnvironmentWritersEscapeAndTheReadersGetTheValuesBack)
{
    p->SetEnvironmentVariableA(String("n"), Number(1.5f));
    Set("b", Boolean(false));
    Set("s", Text("</V><V t=\"1\" n=\"evil\">9</V> & 'q'"));
    Set("a<\"b", Text("x"));
    AIVariable::TableType aItems;
    aItems.Add(Number(1));
    aItems.Add(Number(2));
    AIVariable oTable;
    oTable.SetTableValue(aItems);
    Set("tab", oTable);
    Set("nil", AIVariable());

    Buffer oOut;
    ASSERT_TRUE(WritePlayerEnvironmentMatching(String("E\"x"), &oOut, p, String("n")));
    const std::string sID = std::to_string(int32_t(p->GetID()));
    EXPECT_EQ(Bytes(oOut), "<VE i=\"" + sID + "\" n=\"E&quot;x\"><V t=\"1\" n=\"n\" >1.500000</V></VE>");
    oOut.Empty(false);
    ASSERT_TRUE(WritePlayerEnvironmentMatching(String("E"), &oOut, p, String("ta*")));
    EXPECT_EQ(Bytes(oOut), "<VE i=\"" + sID + "\" n=\"E\"><V t=\"4\" n=\"tab\" ><V t=\"1\" >1.000000</V><V t=\"1\" >2.000000</V></V></VE>");
    EXPECT_FALSE(WritePlayerEnvironment(String("E"), nullptr, p));
    EXPECT_FALSE(WritePlayerEnvironment(String("E"), &oOut, nullptr));

    oOut.Empty(false);
    ASSERT_TRUE(WritePlayerEnvironment(String("Round <&> trip"), &oOut, p));
    EXPECT_EQ(Bytes(oOut).find("</V><V t=\"1\" n=\"evil"), std::string::npos);
    EXPECT_NE(Bytes(oOut).find("<V t=\"0\" n=\"nil\" ></V>"), std::string::npos);
    const std::string sDocument = Bytes(oOut);
    XMLObject oDocument;
    ASSERT_TRUE(oDocument.CreateFromString(sDocument.c_str()));
    p->RemoveAllEnvironmentVariables();
    ASSERT_TRUE(ReadPlayerEnvironment(oDocument.GetDocument().RootElement(), g));
    EXPECT_EQ(std::string(p->GetEnvironmentName().GetSafeBuffer()), "Round <&> trip");
    EXPECT_EQ(Names(), "b n s tab a<\"b");                           // nil is skipped
    EXPECT_EQ(std::string(p->GetEnvironmentVariableA(String("s"))->GetStringValue().GetSafeBuffer()), "</V><V t=\"1\" n=\"evil\">9</V> & 'q'");
    EXPECT_EQ(std::string(p->GetEnvironmentVariableA(String("a<\"b"))->GetStringValue().GetSafeBuffer()), "x");
    EXPECT_FALSE(p->GetEnvironmentVariableA(String("b"))->GetBooleanValue());
    EXPECT_TRUE(p->GetEnvironmentVariableA(String("b"))->IsBoolean());
    EXPECT_FLOAT_EQ(p->GetEnvironmentVariableA(String("n"))->GetNumberValue(), 1.5f);
    ASSERT_TRUE(p->GetEnvironmentVariableA(String("tab"))->IsTable());
    ASSERT_EQ(p->GetEnvironmentVariableA(String("tab"))->GetTableValue()->GetCount(), 2u);
    EXPECT_FLOAT_EQ((*p->GetEnvironmentVariableA(String("tab"))->GetTableValue())[1].GetNumberValue(), 2.0f);

    // The same document as a kind-1 local file
    t.AddFile("work/Saves/X.zvs", FileOf(1, sDocument));
    p->RemoveAllEnvironmentVariables();
    ASSERT_TRUE(p->LoadEnvironment(String("X")));
    EXPECT_EQ(std::string(p->GetEnvironmentVariableA(String("s"))->GetStringValue().GetSafeBuffer()), "</V><V t=\"1\" n=\"evil\">9</V> & 'q'");
}

TEST(PlayerEnvironmentPayloadTest, ReaderStopsAtTheEndOfItsBytes)
{
    ByteWriter w;
    w.U32(2);
    Text(w, "n").U8(1).F32(2.5f);
    Text(w, "s").U8(2);
    Text(w, "long text");
    const std::string s = w.String();
    for (size_t n = 0; n <= s.size(); ++n)
    {
        GamePlayer::Environment o;
        const bool bWhole = ClientEnvironment::ReadEnvironmentPayload(reinterpret_cast<const uint8_t *>(s.data()), uint32_t(n), o);
        EXPECT_EQ(bWhole, n == s.size()) << n;
        EXPECT_LE(o.GetCount(), 2u);
    }
    // A huge count or length in a short payload
    ByteWriter w2;
    w2.U32(0xFFFFFFFFu).U32(0xFFFFFFF0u).U8(0);
    GamePlayer::Environment o;
    EXPECT_FALSE(ClientEnvironment::ReadEnvironmentPayload(reinterpret_cast<const uint8_t *>(w2.String().data()), uint32_t(w2.String().size()), o));
    EXPECT_EQ(o.GetCount(), 0u);
}
