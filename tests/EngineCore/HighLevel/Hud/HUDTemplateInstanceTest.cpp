/*
 * Checks how the descriptions in a HUDTemplate become live elements, timers and actions of a
 * HUDTree, and how an instance is destroyed again. The fixture owns one tree and one template; its
 * helpers fill the template, InstanciateTemplate makes objects tagged with the instance name, a
 * dot and the description's tag, and the tests look them up by that full tag. Compiled action code
 * is compared byte for byte with sequences built by Code. Warnings are gathered in a global list
 * that tests compare in order. Memory is counted around each test, so a test must release every
 * template it creates itself.
 */
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTemplate.h"
#include "EngineCore/HighLevel/Hud/HUDTimer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
typedef HUDTemplate::ElementDesc Desc;

namespace {

// Global because the log takes a plain function as callback. SetUp empties it, so a test starts
// without the warnings of the one before.
std::vector<std::string> aWarnings;
// Joins category and text, so category 0 with text "abc" is kept as "0:abc". The expected lists
// below are written in that form.
void OnWarning( int iCategory, const char *pText ) { aWarnings.push_back(std::to_string(iCategory) + ":" + pText); }

// Expected code, written byte by byte
struct Code
{
    // The bytes gathered so far. Each method appends and returns the object, so a command reads
    // from left to right in one chained expression.
    std::vector<uint8_t> a;
    // Keeps the low byte only: 300 would be stored as 44, which is 300 - 256.
    Code &U8( uint32_t v )          { a.push_back(uint8_t(v)); return *this; }
    Code &Raw( const void *p, size_t n ) { const uint8_t *q = static_cast<const uint8_t *>(p); a.insert(a.end(), q, q + n); return *this; }
    // Marker 8, then the four bytes of the float as they lie in memory, so the expected code
    // follows the byte order of the machine running the test.
    Code &Num( float f )            { U8(8); return Raw(&f, 4); }
    Code &Bool( bool b )            { return U8(1).U8(b ? 1 : 0); }
    // Marker 10, then the address itself: Raw reads eight bytes from the parameter variable, not
    // from the object it points to. This needs pointers of eight bytes. A null pointer gives eight
    // zero bytes.
    Code &Ptr( const void *p )      { U8(10); return Raw(&p, 8); }
    Code &Run( uint8_t v )          { return U8(11).U8(v); }
    // Marker 9, a four-byte length that counts the terminator, then the characters with the
    // terminator. "hello" gives length 6 and six bytes; an empty text gives length 1 and a single
    // zero byte.
    Code &Str( const std::string &s ) { U8(9); const uint32_t n = uint32_t(s.size() + 1); Raw(&n, 4); return Raw(s.c_str(), n); }
    // The byte 255 closes a command; every expected sequence ends with it.
    Code &End( )                    { return U8(255); }
};

// Returns a copy, so the result stays usable after the action is destroyed. A null action gives no
// bytes, which can't equal an expected code, as that holds at least a header byte and the closing
// byte.
std::vector<uint8_t> CodeOf( const HUDAction *p )
{
    if (p == nullptr) return { };
    const uint8_t *q = p->GetCode().GetData();
    return std::vector<uint8_t>(q, q + p->GetCodeSize());
}

class HUDTemplateInstanceTest : public ::testing::Test
{
protected:
    // The order matters: the log file is put aside before the kernel starts, the callbacks are set
    // after it, and the allocation count is taken just before the first object the test owns.
    void SetUp( ) override
    {
        pSaved = Log::pOutputFile;
        Log::SetOutputFile(nullptr);
        ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeClient));
        Log::SetWarningCallback(OnWarning);
        Log::SetMessageCallback(OnWarning);
        aWarnings.clear();
        // Text pools are made on first use and kept: one text of each block size first
        for (uint32_t n = 1; n <= 4096; n *= 2) { String s; s.AddData(n, std::string(n, 'w').c_str()); }
        // The tree and the template are made after this point, so TearDown finds the same number
        // again only if both are gone with everything they hold.
        iAllocCount = Memory::GetAllocCount();
        t = Memory::New<HUDTree>();
        ASSERT_TRUE(HUDTemplate::Create(&p));
    }
    // Runs even when an assertion in SetUp has failed, so either pointer can still be null. The
    // tree and the template must go before the count is compared, and the saved log file is put
    // back last.
    void TearDown( ) override
    {
        if (t) t->Release();
        if (p) p->Release();
        EXPECT_EQ(Memory::GetAllocCount(), iAllocCount);
        Log::SetWarningCallback(nullptr);
        Log::SetMessageCallback(nullptr);
        Kernel::GetInstance()->Shutdown();
        Log::SetOutputFile(pSaved);
    }
    // A new description is neither visible nor active, so both flags are set here and a test
    // clears what it wants off. The template owns the returned description; the caller only
    // changes its fields. An empty parent tag means top level.
    Desc *Element( const char *pTag, uint8_t iKind, const char *pParent = "", uint8_t iZOrder = 0 )
    {
        Desc *d = p->CreateElement(String(pTag), iKind);
        EXPECT_NE(d, nullptr) << pTag;
        if (d) { d->sParentTag = pParent; d->iZOrder = iZOrder; d->SetVisible(true); d->SetActive(true); }
        return d;
    }
    // The lines are stored as written and are read only when the template is instantiated, so a
    // malformed line can be added here without any error.
    HUDTemplate::ActionDesc *Action( const char *pTag, std::vector<std::string> aLines )
    {
        HUDTemplate::ActionDesc *a = p->CreateAction(String(pTag));
        EXPECT_NE(a, nullptr) << pTag;
        if (a) for (const std::string &s : aLines) a->aLines.Add(String(s.c_str()));
        return a;
    }
    // The period is in milliseconds: 1500 becomes a tick time of 1.5 in the live timer.
    HUDTemplate::TimerDesc *Timer( const char *pTag, uint32_t iPeriod, const char *pOnTick )
    {
        HUDTemplate::TimerDesc *d = p->CreateTimer(String(pTag));
        EXPECT_NE(d, nullptr) << pTag;
        if (d) { d->iPeriod = iPeriod; d->sOnTickAction = pOnTick; }
        return d;
    }
    std::string Tags( ) const
    {
        std::string s;
        for (uint32_t i = 0; i < t->GetElementCount(); ++i) { const char *q = t->GetElementTag(t->GetElementAt(i)); s += std::string(q ? q : "-") + " "; }
        return s;
    }
    // All tagged and untagged objects of the tree together, so one number shows how many a
    // destruction took.
    uint32_t Objects( ) const { return t->GetElementCount() + t->GetActionCount() + t->GetTimerCount(); }

    HUDTree    *t               = nullptr;
    HUDTemplate *p              = nullptr;
    FILE       *pSaved          = nullptr;
    uint32_t    iAllocCount     = 0;
};

} // namespace

// A line is one command: the number in the first brackets gives the header byte, each
// <type,length> takes that many of the following characters as an argument, and 255 closes the
// command.
TEST_F(HUDTemplateInstanceTest, LinesBecomeCommands)
{
    Element("panel", HUDElement::kComponentTypeContainer);
    Timer("tick", 100, "");
    Action("act", { });
    // Makes real objects first, because the reference arguments below must compile to their
    // addresses. The case templates use the same instance name, so "panel" in a line finds
    // main.panel.
    ASSERT_TRUE(t->InstanciateTemplate(p, "main"));
    const HUDElement *pPanel = t->GetElementFromTag("main.panel");
    const HUDTimer *pTick = t->GetTimerFromTag("main.tick");
    const HUDAction *pAct = t->GetActionFromTag("main.act");
    ASSERT_TRUE(pPanel && pTick && pAct);
    // Longer than the limit of 1023 characters, to show where a text argument is cut.
    const std::string sLong(1500, 'x');
    float f16 = 0.0f;                                               // the first 16 digits, as the engine reads numbers
    // The expected value comes from the engine's own parser given 16 digits. The matching case
    // states a length of 17, and its last digit must have no effect on the number.
    ASSERT_TRUE(String::ParseFloat("1234567890123456", 16, false, &f16));

    struct Case { std::string sLine; Code oCode; };
    // In the second line, type 4 with length 5 takes "panel" and gives its address, then 50 and 25
    // follow as numbers. A run-time value keeps its low byte, so 270 becomes 14. A length beyond
    // the end of the line, as in "<1,9>5", ends the command: arguments already read stay, that one
    // is dropped, and the closing byte is still written.
    const Case aCases[] = {
        // The two worked lines
        { "<13><1,4>1000",                      Code().U8(13).Num(1000.0f).End() },
        { "<7><4,5>panel<1,2>50<1,2>25",        Code().U8(7).Ptr(pPanel).Num(50.0f).Num(25.0f).End() },
        // Numbers: exponent, sign errors, trailing letters, 17 digits, leading blanks, type 7
        { "<12><1,6>-1.5e2",                    Code().U8(12).Num(-150.0f).End() },
        { "<12><1,3>1-2",                       Code().U8(12).End() },
        { "<12><1,6>1.5abc",                    Code().U8(12).Num(1.5f).End() },
        { "<12><1,17>12345678901234567",        Code().U8(12).Num(f16).End() },
        { "<12><1,4>  12<7,3>2.5",              Code().U8(12).Num(12.0f).Num(2.5f).End() },
        { "<12><1,0>",                          Code().U8(12).End() },
        // Booleans from the leading digits
        { "<4><3,1>0<3,1>2<3,4>true<3,3>010<3,2>00", Code().U8(4).Bool(false).Bool(true).Bool(false).Bool(true).Bool(false).End() },
        // Texts, cut at 1023 characters
        { "<29><2,5>hello<2,0>",                Code().U8(29).Str("hello").Str("").End() },
        { "<29><2,1500>" + sLong,               Code().U8(29).Str(sLong.substr(0, 1023)).End() },
        // References: found, naming nothing, of each kind
        { "<15><5,4>tick<6,3>act<4,7>missing",  Code().U8(15).Ptr(pTick).Ptr(pAct).Ptr(nullptr).End() },
        { "<2><6,4>tick",                       Code().U8(2).Ptr(nullptr).End() },
        // Run-time values (low byte), unknown types
        { "<2><8,2>14<8,3>270",                 Code().U8(2).Run(14).Run(14).End() },
        { "<2><9,3>abc<0,1>z<1,1>5",            Code().U8(2).Num(5.0f).End() },
        // Code headers
        { "<300>",                              Code().U8(44).End() },
        { "<>",                                 Code().U8(0).End() },
        { "plain",                              Code().U8(0).End() },
        { "",                                   Code().U8(0).End() },
        // Malformed: the command still closes
        { "<5",                                 Code().U8(5).End() },
        { "<4><1,1",                            Code().U8(4).End() },
        { "<4><1;1>5",                          Code().U8(4).End() },
        { "<4><1,9>5",                          Code().U8(4).End() },
        { "<4><1,1>5xx<1,1>6",                  Code().U8(4).Num(5.0f).End() },
        { "<4>junk<1,1>5",                      Code().U8(4).End() },
        { "<4><1,1>5<1,99999999999>x",          Code().U8(4).Num(5.0f).End() },
        { "<4><1,1>5<1,4294967295>x",           Code().U8(4).Num(5.0f).End() },
    };
    for (const Case &c : aCases)
    {
        // Each case has a template of its own with a single action, but all of them work on the
        // one tree of the fixture.
        HUDTemplate *q = nullptr;
        ASSERT_TRUE(HUDTemplate::Create(&q));
        q->CreateAction(String("line"))->aLines.Add(String(c.sLine.c_str()));
        ASSERT_TRUE(t->InstanciateTemplate(q, "main"));
        HUDAction *a = t->GetActionFromTag("main.line");
        EXPECT_EQ(CodeOf(a), c.oCode.a) << c.sLine.substr(0, 60);
        // An open command would take in whatever is compiled next, so this must hold for the
        // malformed lines too.
        EXPECT_FALSE(a && a->IsCommandOpen());
        // The action must go before the next case. Instantiating onto an existing main.line would
        // warn and append the new code behind the old.
        t->DestroyAction(a);
        q->Release();
    }
    // Malformed lines are dropped silently. The message is only evaluated on failure, when the
    // list has a first entry.
    EXPECT_TRUE(aWarnings.empty()) << aWarnings.front();

    // A line holding a terminator ends there
    HUDTemplate *q = nullptr;
    ASSERT_TRUE(HUDTemplate::Create(&q));
    String sLine;
    // AddData gets the length explicitly, since the zero byte would otherwise end the literal
    // early. The argument states three characters but only "5" stands before the terminator, so
    // the argument is dropped and the second one is never reached.
    sLine.AddData(16, "<4><1,3>5\0<1,1>6");
    q->CreateAction(String("line"))->aLines.Add(sLine);
    ASSERT_TRUE(t->InstanciateTemplate(q, "main"));
    EXPECT_EQ(CodeOf(t->GetActionFromTag("main.line")), Code().U8(4).End().a);
    q->Release();
}

TEST_F(HUDTemplateInstanceTest, InstantiationMakesTheTemplatesObjects)
{
    // In tag order, shorter tags first, "ok" comes before its parent "panel". An element therefore
    // can't depend on its parent having been made first.
    Desc *pTitle = Element("title", HUDElement::kComponentTypeLabel, "panel", 5);
    pTitle->sLabelText = "Hello";
    pTitle->fLabelTextHeight = 20.0f;
    pTitle->vPosition = Vector2(10.0f, -5.0f);
    pTitle->iOpacity = 200;
    pTitle->sOnMouseEnterAction = "go";
    pTitle->sOnMouseLeaveAction = "nothing";
    Element("panel", HUDElement::kComponentTypeContainer);
    Desc *pOk = Element("ok", HUDElement::kComponentTypeButton, "panel", 1);
    pOk->sButtonText = "OK";
    pOk->sButtonOnClickAction = "go";
    pOk->sButtonOnClickedAction = "nothing";
    // The parent tag names no description, so the element must still be made and end up at top
    // level.
    Desc *pSlider = Element("slide", HUDElement::kComponentTypeSlider, "nothing");
    pSlider->iSliderRangeMin = -10;
    pSlider->iSliderRangeMax = 10;
    pSlider->iSliderValue = 7;
    pSlider->sSliderOnChangedAction = "go";
    // Turns off what the helper turned on, so the check below shows that the flag is carried over
    // and isn't a default.
    pSlider->SetVisible(false);
    Desc *pList = Element("list", HUDElement::kComponentTypeList);
    pList->SetListUseSingleSelection(true);
    pList->SetListDisableSelection(true);
    pList->fListItemsHeight = 4.0f;
    Action("go", { "<4><4,5>panel<3,1>0" });
    Timer("slow", 1500, "nothing");
    Timer("fast", 250, "go");

    ASSERT_TRUE(t->InstanciateTemplate(p, "main"));
    EXPECT_TRUE(aWarnings.empty());
    HUDElement *pPanel = t->GetElementFromTag("main.panel");
    HUDElement *e = t->GetElementFromTag("main.title");
    HUDElement *b = t->GetElementFromTag("main.ok");
    HUDElement *s = t->GetElementFromTag("main.slide");
    HUDElement *l = t->GetElementFromTag("main.list");
    HUDAction *pGo = t->GetActionFromTag("main.go");
    ASSERT_TRUE(pPanel && e && b && s && l && pGo);
    EXPECT_EQ(t->GetElementCount(), 5u);
    EXPECT_EQ(e->GetParent(), pPanel);
    EXPECT_EQ(b->GetParent(), pPanel);
    EXPECT_EQ(s->GetParent(), nullptr);                             // its parent names nothing
    ASSERT_EQ(pPanel->ContainerGetChildCount(), 2u);
    // "ok" has z-order 1 and "title" 5, so "ok" is drawn first.
    EXPECT_EQ(pPanel->ContainerGetChildAt(0), b);                   // children in z-order
    EXPECT_EQ(std::string(e->LabelGetText().GetSafeBuffer()), "Hello");
    EXPECT_EQ(e->LabelGetTextHeight(), 20.0f);
    EXPECT_EQ(e->GetPosition().x, 10.0f);
    EXPECT_EQ(e->GetOpacity(), 200);
    EXPECT_TRUE(e->IsVisible());
    EXPECT_EQ(e->GetEventHandlerOnMouseEnter(), pGo);
    EXPECT_EQ(e->GetEventHandlerOnMouseLeave(), nullptr);
    EXPECT_EQ(std::string(b->ButtonGetText().GetSafeBuffer()), "OK");
    EXPECT_EQ(b->ButtonGetOnClickAction(), pGo);
    EXPECT_EQ(b->ButtonGetOnClickedAction(), nullptr);
    EXPECT_EQ(s->SliderGetValue(), 7);
    EXPECT_FALSE(s->IsVisible());
    EXPECT_EQ(s->SliderGetOnChangedAction(), pGo);
    EXPECT_TRUE(l->ListIsSingleSelectionEnabled());
    EXPECT_TRUE(l->ListIsSelectionDisabled());
    // The description holds a flag that disables toggling. It was left clear, so toggling is on in
    // the live list.
    EXPECT_TRUE(l->ListIsSingleSelectionTogglingEnabled());
    EXPECT_EQ(l->ListGetItemsHeight(), 4.0f);
    // The line names plain "panel", while the code holds the address of main.panel: tags in lines
    // are looked up inside the instance.
    EXPECT_EQ(CodeOf(pGo), Code().U8(4).Ptr(pPanel).Bool(false).End().a);

    HUDTimer *pSlow = t->GetTimerFromTag("main.slow"), *pFast = t->GetTimerFromTag("main.fast");
    ASSERT_TRUE(pSlow && pFast);
    EXPECT_FLOAT_EQ(pSlow->GetTickTime(), 1.5f);
    EXPECT_EQ(pSlow->GetOnTickAction(), nullptr);
    EXPECT_FLOAT_EQ(pFast->GetTickTime(), 0.25f);
    EXPECT_EQ(pFast->GetOnTickAction(), pGo);
    EXPECT_FALSE(t->HasActionRunning());                            // no initial action

    // A second name gives a second, independent set whose code names its own components
    ASSERT_TRUE(t->InstanciateTemplate(p, "alt"));
    EXPECT_EQ(t->GetElementCount(), 10u);
    EXPECT_EQ(CodeOf(t->GetActionFromTag("alt.go")), Code().U8(4).Ptr(t->GetElementFromTag("alt.panel")).Bool(false).End().a);
    EXPECT_EQ(t->GetElementFromTag("alt.ok")->ButtonGetOnClickAction(), t->GetActionFromTag("alt.go"));
    EXPECT_EQ(t->GetElementFromTag("alt.title")->GetParent(), t->GetElementFromTag("alt.panel"));
    EXPECT_TRUE(aWarnings.empty());

    // The same name again: nothing new, one warning a description, code twice over
    ASSERT_TRUE(t->InstanciateTemplate(p, "main"));
    EXPECT_EQ(t->GetElementCount(), 10u);
    EXPECT_EQ(t->GetActionCount(), 2u);
    EXPECT_EQ(t->GetTimerCount(), 4u);
    // The order shows the passes: components, then timers, then actions, each in tag order with
    // shorter tags first.
    EXPECT_EQ(aWarnings, (std::vector<std::string>{
        "0:Could not create component : tag 'main.ok' already in use", "0:Could not create component : tag 'main.list' already in use",
        "0:Could not create component : tag 'main.panel' already in use", "0:Could not create component : tag 'main.slide' already in use",
        "0:Could not create component : tag 'main.title' already in use",
        "0:Could not create timer : tag 'main.fast' already in use", "0:Could not create timer : tag 'main.slow' already in use",
        "0:Could not create action : tag 'main.go' already in use" }));
    // Creation is refused, but the lines are still compiled into the action found under the tag,
    // behind the code it already has.
    Code oTwice = Code().U8(4).Ptr(pPanel).Bool(false).End();
    oTwice.U8(4).Ptr(pPanel).Bool(false).End();
    EXPECT_EQ(CodeOf(pGo), oTwice.a);
    EXPECT_EQ(e->GetParent(), pPanel);

    // Null template or name: nothing
    aWarnings.clear();
    EXPECT_FALSE(t->InstanciateTemplate(nullptr, "x"));
    EXPECT_FALSE(t->InstanciateTemplate(p, nullptr));
    EXPECT_EQ(t->GetElementCount(), 10u);
    EXPECT_TRUE(aWarnings.empty());
}

TEST_F(HUDTemplateInstanceTest, ObjectsAlreadyHoldingATagAreWorkedOn)
{
    // Made by a script before: a label under the instance's tag, a timer with an on-tick action
    HUDElement *pOld = t->CreateElement(HUDElement::kComponentTypeContainer, "main.box");
    HUDAction *pOldAction = t->CreateAction("elsewhere");
    HUDTimer *pOldTimer = t->CreateTimer("main.tick");
    pOldTimer->SetOnTickAction(pOldAction);
    pOldTimer->SetTickTime(9.0f);
    // Asks for a button where a container already holds the tag. The old element is kept with its
    // type, and other descriptions link to it.
    Element("box", HUDElement::kComponentTypeButton);
    Element("inner", HUDElement::kComponentTypeLabel, "box");
    Timer("tick", 3000, "");
    // References find objects by tag in the tree, so the one made by the script serves as well as
    // one made from the template.
    Action("ref", { "<6><4,3>box" });
    ASSERT_TRUE(t->InstanciateTemplate(p, "main"));
    EXPECT_EQ(t->GetElementFromTag("main.box"), pOld);
    EXPECT_EQ(pOld->GetType(), HUDElement::kComponentTypeContainer);
    EXPECT_EQ(t->GetElementFromTag("main.inner")->GetParent(), pOld);
    EXPECT_EQ(pOldTimer->GetOnTickAction(), nullptr);               // set even for an empty tag
    EXPECT_EQ(pOldTimer->GetTickTime(), 9.0f);                      // settings only for created timers
    EXPECT_EQ(CodeOf(t->GetActionFromTag("main.ref")), Code().U8(6).Ptr(pOld).End().a);
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "0:Could not create component : tag 'main.box' already in use",
                                                    "0:Could not create timer : tag 'main.tick' already in use" }));
}

TEST_F(HUDTemplateInstanceTest, SortingAndTheInitialAction)
{
    // The z-orders are neither in tag order nor in creation order, so only real sorting gives the
    // sequence expected below. An element made outside the template with 150 has to land between
    // "c" with 100 and "a" with 200.
    Element("a", HUDElement::kComponentTypeContainer, "", 200);
    Element("b", HUDElement::kComponentTypeContainer, "", 10);
    Element("c", HUDElement::kComponentTypeContainer, "", 100);
    Element("ca", HUDElement::kComponentTypeLabel, "c", 90);
    Element("cb", HUDElement::kComponentTypeLabel, "c", 30);
    Action("start", { "<4><4,1>b<3,1>0" });
    p->SetInitialAction(String("start"));
    HUDElement *pFront = t->CreateElement(HUDElement::kComponentTypeContainer, "front");
    pFront->SetZOrder(150);

    // Switched off first, to show that instantiating switches it on.
    t->EnableSortingByZOrder(false);
    ASSERT_TRUE(t->InstanciateTemplate(p, "main"));
    EXPECT_TRUE(t->IsSortingByZOrderEnabled());
    std::string sOrder;
    for (uint32_t i = 0; i < t->GetTopLevelElementCount(); ++i) sOrder += std::string(t->GetElementTag(t->GetTopLevelElementAt(i))) + " ";
    EXPECT_EQ(sOrder, "main.b main.c front main.a ");
    HUDElement *c = t->GetElementFromTag("main.c");
    // Children are sorted as well: "cb" with 30 comes before "ca" with 90.
    EXPECT_EQ(c->ContainerGetChildAt(0), t->GetElementFromTag("main.cb"));

    // Called before returning, first step with the tree's next frame step
    HUDAction *pStart = t->GetActionFromTag("main.start");
    EXPECT_TRUE(t->IsActionRunning(pStart));
    EXPECT_TRUE(t->GetElementFromTag("main.b")->IsVisible());
    // The action was only started before. This step runs its one command, which hides main.b, and
    // the action ends.
    t->RunOneFrame(0.016f);
    EXPECT_FALSE(t->GetElementFromTag("main.b")->IsVisible());
    EXPECT_FALSE(t->IsActionRunning(pStart));

    // An initial action naming nothing calls nothing
    t->DestroyTemplateInstance("main");
    p->SetInitialAction(String("none"));
    ASSERT_TRUE(t->InstanciateTemplate(p, "main"));
    EXPECT_FALSE(t->HasActionRunning());
}

TEST_F(HUDTemplateInstanceTest, ACycleOfParentsIsBrokenWhereTheLinkIsRefused)
{
    // The links are made in tag order. "a" goes under "c", then "b" under "a"; putting "c" under
    // "b" would make it a child of its own grandchild, so it stays at top level.
    Element("a", HUDElement::kComponentTypeContainer, "c");
    Element("b", HUDElement::kComponentTypeContainer, "a");
    Element("c", HUDElement::kComponentTypeContainer, "b");
    ASSERT_TRUE(t->InstanciateTemplate(p, "main"));
    HUDElement *a = t->GetElementFromTag("main.a"), *b = t->GetElementFromTag("main.b"), *c = t->GetElementFromTag("main.c");
    EXPECT_EQ(a->GetParent(), c);
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(c->GetParent(), nullptr);                             // the last link would close the cycle
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "0:Trying to add an element as a child of itself or of one of its children" }));
    t->DestroyTemplateInstance("main");
    EXPECT_EQ(t->GetElementCount(), 0u);
    EXPECT_EQ(t->GetTopLevelElementCount(), 0u);
}

TEST_F(HUDTemplateInstanceTest, DestructionTakesEverythingUnderThePrefix)
{
    // One instance makes five objects: three elements, an action and a timer. The step table below
    // counts with this number.
    Element("panel", HUDElement::kComponentTypeContainer, "", 40);
    Element("label", HUDElement::kComponentTypeLabel, "panel");
    Element("free", HUDElement::kComponentTypeLabel, "", 20);
    Action("go", { "<13><1,4>1000" });
    Timer("tick", 1000, "go");
    p->SetInitialAction(String("go"));
    ASSERT_TRUE(t->InstanciateTemplate(p, "main"));
    ASSERT_TRUE(t->InstanciateTemplate(p, "main.x"));               // nested name
    // Shares the first letters of "main" but not "main." with the dot, so destroying "main" must
    // leave it alone.
    ASSERT_TRUE(t->InstanciateTemplate(p, "mainx"));
    ASSERT_TRUE(t->InstanciateTemplate(p, "ma"));
    t->CreateAction("main.script");                                 // made by a script under the prefix
    // The tag starts with the dot itself. It is what a null instance name matches, as the name
    // part is then empty.
    t->CreateTimer(".dot");
    // Tagged exactly like the instance but without a dot, so it isn't under the prefix.
    t->CreateElement(HUDElement::kComponentTypeLabel, "main");
    HUDElement *pUntagged = t->CreateElement(HUDElement::kComponentTypeLabel, nullptr);
    // Moves an element of "mainx" into a container of "main". Destroying the container takes its
    // children along, whatever their tags are.
    t->GetElementFromTag("main.panel")->ContainerAddChild(t->GetElementFromTag("mainx.free"));  // another instance's child
    const uint32_t n = Objects();
    // Four instances of five objects, and the four made by hand: main.script, .dot, main and the
    // untagged label.
    EXPECT_EQ(n, 4u * 5u + 4u);

    struct Step { const char *pName; uint32_t iGone; const char *pKept; };
    // Starting from 24, the steps leave 24, 12, 12, 11 and 6 objects. The 12 that go with "main"
    // are two instances of five, the script's action and the element moved from mainx.
    const Step aSteps[] = {
        { "nothing", 0, "mainx.panel" },
        { "main", 2u * 5u + 2u, "mainx.tick" },                     // main.*, main.x.*, main.script, and mainx.free inside main.panel
        { "main", 0, "ma.go" },
        { nullptr, 1, "ma.panel" },                                 // only the tags beginning with '.'
        { "ma", 5, "main" },
    };
    uint32_t iLeft = n;
    for (const Step &s : aSteps)
    {
        t->DestroyTemplateInstance(s.pName);
        iLeft -= s.iGone;
        EXPECT_EQ(Objects(), iLeft) << (s.pName ? s.pName : "null");
        EXPECT_TRUE(t->GetElementFromTag(s.pKept) || t->GetActionFromTag(s.pKept) || t->GetTimerFromTag(s.pKept)) << s.pKept;
        EXPECT_TRUE(t->CheckValidity());
        // The top-level list holds exactly the components without a parent, in drawing order
        uint32_t nTop = 0;
        for (uint32_t i = 0; i < t->GetElementCount(); ++i) nTop += t->GetElementAt(i)->GetParent() == nullptr;
        // An assertion that stops the test, since the loop below indexes the list up to this
        // count.
        ASSERT_EQ(t->GetTopLevelElementCount(), nTop);
        for (uint32_t i = 0; i < nTop; ++i)
        {
            EXPECT_TRUE(t->IsElementValid(t->GetTopLevelElementAt(i)));
            if (i) { EXPECT_LE(t->GetTopLevelElementAt(i - 1)->GetZOrder(), t->GetTopLevelElementAt(i)->GetZOrder()); }
        }
    }
    EXPECT_EQ(t->GetElementFromTag("main.x.panel"), nullptr);
    EXPECT_EQ(t->GetActionFromTag("main.script"), nullptr);
    EXPECT_EQ(t->GetElementFromTag("mainx.free"), nullptr);         // went with its container
    t->RunOneFrame(0.016f);                                         // the running list holds no destroyed action
    EXPECT_TRUE(t->IsElementValid(pUntagged));
    // Four objects of this instance are left, its "free" label being gone already, so the six
    // become two.
    t->DestroyTemplateInstance("mainx");
    EXPECT_EQ(Objects(), 2u);                                       // "main" and the untagged one
}
