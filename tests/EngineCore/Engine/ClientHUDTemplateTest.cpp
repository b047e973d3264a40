// A HUD template shipped in a pack, end to end through the exported client: loaded by the resource
// factory, instantiated into the default user's tree of the running game, its button clicked by
// host input, its actions called from the host, then destroyed and released.

#include "EngineCore/Engine/ClientEngine.h"
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/Engine/VLMClient.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIHandler.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTemplate.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "tools/lib/PakWriter.h"

#include "support/AIGame.h"
#include "support/GamePackFixture.h"
#include "support/HUDTemplateWriter.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using Corvane::Tools::PakWriter;
using VelmoTest::HUDElementRecord;
using VelmoTest::HUDTemplateRecords;
using VelmoTest::HUDTemplateWriter;
using VelmoTest::TempTree;

namespace {

// Filled by both log callbacks during a test and emptied in SetUp, so lines from client start-up
// remain until a test clears it.
std::vector<std::string> aLines;
// Puts the category before the text: a line "x" of category 0 is stored as "0:x", which is why
// several expected strings below begin with "0:".
void OnLine( int iCategory, const char *p ) { aLines.push_back(std::to_string(iCategory) + ":" + p); }
// Counts lines that contain s, not occurrences: a line holding s twice adds one. As lines
// accumulate, tests that expect a number from certain frames clear aLines just before them.
size_t Count( const std::string &s )
{
    size_t n = 0;
    for (const std::string &l : aLines) if (l.find(s) != std::string::npos) ++n;
    return n;
}

HUDElementRecord Element( const char *pTag, uint8_t iKind, const char *pParent )
{
    HUDElementRecord o;
    o.sTag = pTag;
    o.iKind = iKind;
    o.sParent = pParent;
    o.iFlags = 3;                                                   // visible, active
    o.aSize[0] = o.aSize[1] = 1.0f;
    o.iOpacity = 255;
    return o;
}

// A button filling the middle of the screen, whose click sends onHit to the current user's model
// Hero; "show" hides the panel and "wait" sleeps
HUDTemplateRecords Menu( )
{
    // Makes six tree objects per instance: two elements, three actions and one timer. The memory
    // test passes that sum to RoundTrip, so adding a record here means changing the 6 there.
    HUDTemplateRecords o;
    o.aElements.push_back(Element("panel", HUDElement::kComponentTypeContainer, ""));
    HUDElementRecord b = Element("ok", HUDElement::kComponentTypeButton, "panel");
    b.sText = "OK";
    b.aKindActions[0] = "click";
    o.aElements.push_back(b);
    // The last two texts reach the handler as sWhat and n, giving the log line "hit clicked 2.5".
    // In each pair in angle brackets the second number equals the length of the text after it: 4
    // for Hero, 5 for onHit.
    o.aActions.push_back({ "click", { "<23><8,2>13<2,4>Hero<2,5>onHit<2,7>clicked<1,3>2.5" }, "" });
    // Names the panel by its tag inside the template; in an instance called main this acts on
    // main.panel.
    o.aActions.push_back({ "show", { "<4><4,5>panel<3,1>0" }, "" });
    o.aActions.push_back({ "wait", { "<13><1,4>1000" }, "" });
    o.aTimers.push_back({ "tick", 500, "show" });
    return o;
}

// Parent tags in a cycle: the loader opens it, instantiation and destruction still terminate
HUDTemplateRecords Cycle( )
{
    HUDTemplateRecords o;
    // Refers to c before c is added. The chain runs a to c to b and back to a, so no element has
    // an empty parent as the panel in Menu does.
    o.aElements.push_back(Element("a", HUDElement::kComponentTypeContainer, "c"));
    o.aElements.push_back(Element("b", HUDElement::kComponentTypeContainer, "a"));
    o.aElements.push_back(Element("c", HUDElement::kComponentTypeContainer, "b"));
    o.sInitialAction = "go";
    o.aActions.push_back({ "go", { "<4><4,1>a<3,1>1" }, "" });
    return o;
}

class ClientHUDTemplateTest : public ::testing::Test
{
protected:
    // Declared first because the initialisers below create folders in it; members are destroyed in
    // reverse order, so it also outlives them.
    TempTree t;
    ScopedEnv oHome {"HOME", t.AddFolder("home").c_str()};
    ScopedEnv oData {"XDG_DATA_HOME", t.AddFolder("data").c_str()};
    ScopedEnv oConfig {"XDG_CONFIG_HOME", t.AddFolder("config").c_str()};
    ScopedEnv oNull {"VLM_GFX_NULL", "1"};
    // Selects SDL's offscreen video driver, so no display is needed.
    ScopedEnv oVideo {"SDL_VIDEODRIVER", "offscreen"};
    // Bound while the fixture is constructed, before VLMClient_Init; its members are read only
    // after that call, through the reference at each use.
    Kernel &k = *Kernel::GetInstance();
    ClientEngine *e = nullptr;
    // Borrowed from the default player in SetUp; the tests never release it.
    HUDTree *pTree = nullptr;

    void SetUp( ) override
    {
        aLines.clear();
        // Installed before the client starts, so that its start-up lines are captured as well.
        Log::SetMessageCallback(OnLine);
        Log::SetWarningCallback(OnLine);
        ASSERT_TRUE(VLMClient_Init(t.AddFolder("work").c_str()));
        e = ClientEngine::GetInstance();

        PakWriter w;
        w.Add("Games/Demo.gam", VelmoTest::MakeEmptyGameFile(77));
        // Folder and extension come from the factory, so the packed paths match where it looks. No
        // separator is added before the template name, so the directory text has to end with its
        // own.
        const std::string sFolder = std::string("Resources/") + k.pResourceFactory->GetDirectory(Resource::kTypeHUDTemplate).GetSafeBuffer();
        const std::string sExtension = std::string(".") + k.pResourceFactory->GetExtension(Resource::kTypeHUDTemplate, 0).GetSafeBuffer();
        w.Add(sFolder + "Menu" + sExtension, HUDTemplateWriter::Write(Menu(), 12).String());
        w.Add(sFolder + "Cycle" + sExtension, HUDTemplateWriter::Write(Cycle(), 12).String());
        t.AddFolder("packs");
        ASSERT_TRUE(w.Write(t.Path("packs/demo.zvk"), PakWriter::Options()));
        VLMClient_LoadPack(nullptr, t.Path("packs/demo.zvk").c_str(), nullptr);
        // The result of this first frame is ignored; the second must succeed, and the game is
        // expected to exist only after both.
        VLMClient_RunOneFrame();
        ASSERT_TRUE(VLMClient_RunOneFrame());
        ASSERT_NE(e->pGame, nullptr);
        GamePlayer *u = e->pGame->GetDefaultPlayer();
        ASSERT_NE(u, nullptr);
        pTree = u->GetHUDTree();
        ASSERT_NE(pTree, nullptr);
    }
    void TearDown( ) override
    {
        // GoogleTest runs TearDown even when SetUp failed an assertion, so this can follow a
        // partial start. The callbacks are removed afterwards, which keeps lines logged during
        // shutdown.
        VLMClient_Shutdown();
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
    }
    HUDTemplate *Load( const char *pName )
    {
        // The cast is unchecked and relies on the type constant passed beside it. Callers test for
        // null and owe one Release for each successful load.
        return static_cast<HUDTemplate *>(k.pResourceFactory->GetResource(Resource::kTypeHUDTemplate, String(pName)));
    }
    // Loaded, instantiated, destroyed and released; the tree holds nothing of it afterwards
    void RoundTrip( const char *pName, const char *pInstance, uint32_t iObjects )
    {
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        HUDTemplate *p = Load(pName);
        ASSERT_NE(p, nullptr) << pName;
        // A baseline rather than zero, so objects already in the tree do not matter: with n
        // before, Menu must give n + 6 and then n again.
        const uint32_t n = pTree->GetElementCount() + pTree->GetActionCount() + pTree->GetTimerCount();
        ASSERT_TRUE(pTree->InstanciateTemplate(p, pInstance));
        EXPECT_EQ(pTree->GetElementCount() + pTree->GetActionCount() + pTree->GetTimerCount(), n + iObjects);
        // Lets the instance live through a frame, so a cyclic parent chain meets the per-frame
        // work as well as creation and destruction.
        VLMClient_RunOneFrame();
        pTree->DestroyTemplateInstance(pInstance);
        p->Release();
        EXPECT_EQ(pTree->GetElementCount() + pTree->GetActionCount() + pTree->GetTimerCount(), n);
    }
};

} // namespace

TEST_F(ClientHUDTemplateTest, AClickSendsAnEventThatTheUsersHandlerRuns)
{
    // The name has to match the Hero in the click action, or the event finds no model.
    AIModel *m = static_cast<AIModel *>(k.pResourceFactory->CreatePersistantResource(Resource::kTypeAIModel, String("Hero")));
    ASSERT_NE(m, nullptr);
    AIHandler *h = m->AddEmptyHandler(String("onHit"));
    Script *s = VelmoTest::AIGame::Compile("function Hero.onHit ( sWhat, n ) log.message ( 'hit ', sWhat, ' ', n ) end",
                                           m->BuildScriptName("_Handler_", String("onHit"), nullptr).GetSafeBuffer());
    ASSERT_NE(s, nullptr);
    h->SetScript(s);
    // The test gives up its own reference here, yet the script runs later on the click, so the
    // handler must keep it alive.
    s->Release();
    ASSERT_NE(e->pGame->GetDefaultPlayer()->GetAIController()->AddAIInstance(m), nullptr);
    m->Release();

    HUDTemplate *p = Load("Menu");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(pTree->InstanciateTemplate(p, "main"));
    p->Release();
    // Instance tags are the instance name, a dot and the template tag: "ok" in "main" becomes
    // "main.ok".
    HUDElement *b = pTree->GetElementFromTag("main.ok");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetParent(), pTree->GetElementFromTag("main.panel"));
    EXPECT_EQ(b->ButtonGetOnClickAction(), pTree->GetActionFromTag("main.click"));

    INPDevice &d = *k.pINPDevice;
    d.EnableMouseHandling();
    d.ExternalSetMousePos(Vector2(0.0f, 0.0f));
    // Position, press and release each get a frame of their own, so the button sees the pointer
    // arrive before the state changes.
    VLMClient_RunOneFrame();
    d.ExternalSetMouseButtonState(0, true);
    VLMClient_RunOneFrame();
    d.ExternalSetMouseButtonState(0, false);
    // The event may need several frames to travel from button to handler; the loop allows four and
    // stops at the first hit.
    for (int i = 0; i < 4 && Count("hit clicked 2.5") == 0; ++i) VLMClient_RunOneFrame();
    EXPECT_EQ(Count("hit clicked 2.5"), 1u);
    d.DisableMouseHandling();
    pTree->DestroyTemplateInstance("main");
    EXPECT_EQ(pTree->GetElementFromTag("main.ok"), nullptr);
}

TEST_F(ClientHUDTemplateTest, HostCallsAndCommandsFindTheTemplatesActions)
{
    HUDTemplate *p = Load("Menu");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(pTree->InstanciateTemplate(p, "main"));
    p->Release();
    HUDElement *pPanel = pTree->GetElementFromTag("main.panel");
    HUDAction *pShow = pTree->GetActionFromTag("main.show"), *pWait = pTree->GetActionFromTag("main.wait");
    ASSERT_TRUE(pPanel && pShow && pWait);

    // A call with arguments of each kind: quotes make a text
    const char *aArguments[] = { "\"text\"", "2.5", "true" };
    // Only queues the call; the action is looked up and started in the next frame, so clearing
    // aLines in between loses nothing.
    ASSERT_TRUE(VLMClient_CallHUDAction("main.show", 3, aArguments));
    aLines.clear();
    VLMClient_RunOneFrame();
    // The log keeps the quotes while the stored argument drops them; the space after the last
    // argument is part of the match.
    EXPECT_EQ(Count("0:Lua call : main.show : \"text\", 2.5, true "), 1u);
    EXPECT_EQ(Count("No Action found"), 0u);
    ASSERT_EQ(pShow->GetCallArgumentCount(), 3u);
    EXPECT_EQ(pShow->CallArgumentGet_Type(0), HUDAction::kArgumentTypeString);
    EXPECT_STREQ(pShow->CallArgumentGet_String(0), "text");
    EXPECT_EQ(pShow->CallArgumentGet_Type(1), HUDAction::kArgumentTypeNumber);
    EXPECT_EQ(pShow->CallArgumentGet_Number(1), 2.5f);
    EXPECT_EQ(pShow->CallArgumentGet_Type(2), HUDAction::kArgumentTypeBoolean);
    EXPECT_TRUE(pShow->CallArgumentGet_Boolean(2));
    for (int i = 0; i < 3 && pPanel->IsVisible(); ++i) VLMClient_RunOneFrame();
    EXPECT_FALSE(pPanel->IsVisible());

    // A queued command: its texts classified without quotes
    ASSERT_TRUE(e->pClientEnvironment->AddPendingHUDActionCommand(String("main.show"), 2, String("7,word")));
    aLines.clear();
    VLMClient_RunOneFrame();
    EXPECT_EQ(Count("0:Lua call : main.show(7, word) "), 1u);
    EXPECT_EQ(pShow->CallArgumentGet_Number(0), 7.0f);
    EXPECT_STREQ(pShow->CallArgumentGet_String(1), "word");

    // A running action: the call waits, a frame at a time, until the action has stopped
    ASSERT_TRUE(VLMClient_CallHUDAction("main.wait", 0, nullptr));
    VLMClient_RunOneFrame();
    EXPECT_TRUE(pTree->IsActionRunning(pWait));
    // Skips the first entry, so the single argument is 2.5, which identifies this call when it
    // finally runs.
    ASSERT_TRUE(VLMClient_CallHUDAction("main.wait", 1, aArguments + 1));
    aLines.clear();
    VLMClient_RunOneFrame();
    VLMClient_RunOneFrame();
    // One line per frame waited, two here, while the call stays in the queue and is neither
    // dropped nor duplicated.
    EXPECT_EQ(Count("0:Action main.wait already running"), 2u);
    EXPECT_EQ(e->pClientEnvironment->GetPendingHUDActionCallCount(), 1u);
    pTree->StopAction(pWait, false);
    aLines.clear();
    VLMClient_RunOneFrame();
    EXPECT_EQ(Count("0:Lua call : main.wait : 2.5 "), 1u);
    EXPECT_EQ(e->pClientEnvironment->GetPendingHUDActionCallCount(), 0u);

    // Gone with the instance
    pTree->DestroyTemplateInstance("main");
    // Still returns true although the action is gone, because the tag is resolved only when the
    // queue is processed; the failure shows up as a log line.
    ASSERT_TRUE(VLMClient_CallHUDAction("main.show", 0, nullptr));
    aLines.clear();
    VLMClient_RunOneFrame();
    EXPECT_EQ(Count("0:No Action found named main.show"), 1u);
}

TEST_F(ClientHUDTemplateTest, InstancesAndTemplatesGiveTheirMemoryBack)
{
    RoundTrip("Menu", "warm", 6);                                   // pools and tables made on first use
    RoundTrip("Cycle", "warm", 4);
    // Taken once both templates have gone through a full round trip, so one-time allocations are
    // already in the baseline.
    const uint32_t iBefore = Memory::GetAllocCount();
    RoundTrip("Menu", "main", 6);
    RoundTrip("Cycle", "loop", 4);
    // Repeats the same instance name, which also shows that destruction frees it for reuse.
    RoundTrip("Cycle", "loop", 4);
    EXPECT_EQ(Memory::GetAllocCount(), iBefore);
    // Three counts the warm-up load too, since aLines is not cleared within this test.
    EXPECT_EQ(Count("forms a cycle"), 3u);                          // each load opened the cycle once
}
