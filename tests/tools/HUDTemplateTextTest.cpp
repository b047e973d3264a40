/*
 * Tests that turn HUD templates written as text into .hud files and check both sides of that step.
 * Accepted text is built into a temporary work folder, its bytes are handed to a ResourceSandbox,
 * and the engine's own factory loads them, so the checks read what the engine sees and not what
 * the builder meant. Refused text must give one exact message, with the line number where the
 * fault lies in the text, and must write no file. The help text is tested too, so that its
 * examples and defaults stay in step with the builder.
 */
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTemplate.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/ResourceSandbox.h"
#include "support/TempTree.h"
#include "tools/lib/HUDTemplateText.h"

#include <gtest/gtest.h>

#include <string>

using namespace Corvane::EngineCore;
using Corvane::Tools::HUDTemplateText;
using VelmoTest::ResourceSandbox;
using VelmoTest::TempTree;

namespace {

// One template with four kinds of component, two actions and a timer. The three spaces in "Velmo
// demo" are deliberate input for a check below. In the command line the lengths count characters:
// <4,5>panel has 5 and <1,1>0 has 1.
const char *const kMenu = R"(# the main menu
initial show
element panel container
  visible true
  size 1.5 1
  background 0x202020C0
element title label
  parent panel
  position 0 0.6
  text Velmo   demo
  textheight 0.25
  align 1 1
  font Menu
element play button
  parent panel
  active true
  text Play
  onclick start
element volume slider
  range -10 10
  value 5
  onchanged volume
action show
  line <7><4,5>panel<1,1>0<1,1>0
  note slides the panel in
action start
  line <1>
timer blink 500 show
)";

// Turns an engine String into a std::string, so that the checks compare the text itself and gtest
// can print it when they fail.
std::string S( const String &s ) { return s.GetSafeBuffer(); }

} // namespace

TEST(HUDTemplateTextTest, BuildsATemplateTheEngineLoads)
{
    TempTree oWork;
    std::string sError;
    ASSERT_TRUE(HUDTemplateText::Build(kMenu, oWork.Root(), "Menu", sError)) << sError;
    // Build takes the work folder and the template's name and puts the result at
    // Resources/HUD/NAME.hud below that folder.
    const std::string sFile = oWork.Read("Resources/HUD/Menu.hud");
    ASSERT_FALSE(sFile.empty());
    // Bytes 4 to 7 are compared with a string of explicit length 4. A change of the file's version
    // has to be followed here.
    EXPECT_EQ(sFile.substr(4, 4), std::string("NcX\x0C", 4));      // the current version

    ResourceSandbox oBox;
    oBox.AddResourceFile(Resource::kTypeHUDTemplate, "Menu", sFile);
    // The factory returns the base type, and the cast relies on the resource type asked for. The
    // reference obtained here is given back by the Release at the end of the test.
    HUDTemplate *p = static_cast<HUDTemplate *>(oBox.Factory().GetResource(Resource::kTypeHUDTemplate, String("Menu")));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(S(p->GetInitialAction()), "show");
    // Panel, title, play and volume. The count is asserted before the lookups because their
    // results are dereferenced without a check of their own.
    ASSERT_EQ(p->GetElementCount(), 4u);
    const HUDTemplate::ElementDesc *t = p->GetElement("title");
    EXPECT_EQ(t->iType, HUDElement::kComponentTypeLabel);
    EXPECT_EQ(S(t->sParentTag), "panel");
    // The value of a text field is the rest of the line with its inner spaces kept, not a list of
    // words joined by single spaces.
    EXPECT_EQ(S(t->sLabelText), "Velmo   demo");
    EXPECT_EQ(t->fLabelTextHeight, 0.25f);
    EXPECT_EQ(t->iLabelTextHAlign, 1);
    // 0.6 has no exact float, so the parsed number must round to the same float as the literal;
    // 0.25 above is exact.
    EXPECT_EQ(t->vPosition.y, 0.6f);
    // The font Menu was never added to the sandbox. The template loads all the same, and the lack
    // shows as a warning.
    EXPECT_TRUE(ResourceSandbox::aWarnings.size() >= 1);           // the font has no file here
    EXPECT_TRUE(p->GetElement("panel")->IsVisible());
    // The colour is written as red, green, blue, alpha, so C0 is the alpha and the value comes
    // back in the same order.
    EXPECT_EQ(p->GetElement("panel")->oBackgroundColor.GetR8G8B8A8(), 0x202020C0u);
    EXPECT_TRUE(p->GetElement("play")->IsActive());
    EXPECT_EQ(S(p->GetElement("play")->sButtonOnClickAction), "start");
    EXPECT_EQ(p->GetElement("volume")->iSliderRangeMin, -10);
    EXPECT_EQ(p->GetElement("volume")->iSliderValue, 5);
    // Asserted first, since the next lines dereference the action.
    ASSERT_NE(p->GetAction("show"), nullptr);
    EXPECT_EQ(S(p->GetAction("show")->aLines[0]), "<7><4,5>panel<1,1>0<1,1>0");
    EXPECT_EQ(S(p->GetAction("show")->sNote), "slides the panel in");
    EXPECT_EQ(p->GetTimer("blink")->iPeriod, 500u);
    EXPECT_EQ(S(p->GetTimer("blink")->sOnTickAction), "show");
    p->Release();
}

// Each text holds one fault and the whole message is compared, so its wording and its line number
// are both fixed. A change of wording in the builder must be made here too.
TEST(HUDTemplateTextTest, FaultsNameTheirLineAndWriteNothing)
{
    const struct { const char *pText, *pError; } aCases[] = {
        { "element a label\nelement a button\n",              "line 2: the component tag 'a' is used twice" },
        { "element a widget\n",                               "line 1: unknown component kind 'widget'" },
        { "position 1 2\n",                                   "line 1: 'position' outside a component" },
        { "element a label\n  size 1\n",                      "line 2: 'size' takes 2 values" },
        { "element a label\n  opacity 256\n",                 "line 2: '256' is not a number from 0 to 255" },
        { "element a label\n  rotation 1x\n",                 "line 2: '1x' is not a number" },
        { "element a label\n  onclick go\n",                  "line 2: 'onclick' is not a field of this component's kind" },
        { "element a slider\n\n# c\n  range 1 40000\n",       "line 4: '40000' is not a number from -32768 to 32767" },
        { "element a label\n  visible yes\n",                 "line 2: 'yes' is not true or false" },
        { "action a\n  line\n",                               "line 2: an empty command line" },
        { "timer t -5\n",                                     "line 1: '-5' is not a number from 0 to 4294967295" },
        { "element a label\n  colour 1\n",                    "line 2: unknown component field 'colour'" },
    };
    for (const auto &c : aCases)
    {
        // A new tree for each case, so the check for a missing file cannot be answered by an
        // earlier case.
        TempTree oWork;
        std::string sError;
        EXPECT_FALSE(HUDTemplateText::Build(c.pText, oWork.Root(), "Bad", sError)) << c.pText;
        EXPECT_EQ(sError, c.pError);
        EXPECT_FALSE(oWork.Exists("Resources/HUD/Bad.hud")) << c.pText;
    }
    TempTree oWork;
    std::string sError;
    // The name becomes part of the output path, so one that climbs out with ".." is refused. The
    // message has no line number because the fault is not in the text.
    EXPECT_FALSE(HUDTemplateText::Build("", oWork.Root(), "../Out", sError));
    EXPECT_EQ(sError, "the template name must stay inside the work folder");
}

// Each argument's length must fit its value as instantiation reads it: a line that would lose its
// end there is refused with the length to write; lengths that fit, a value holding '<' among them,
// are kept as written
TEST(HUDTemplateTextTest, ActionLinesWhoseLengthsDoNotFitTheirValuesAreRefused)
{
    // Lines that must pass unchanged: a command without arguments, one with a word after its code,
    // and a value that holds '<' itself. "a <b> c" is 7 characters, so <2,7> covers it up to the
    // end.
    for (const char *pLine : { "<23><8,2>13<2,8>DemoUser<2,9>onDropBox", "<23><8,2>13<2,6>MyUser<2,9>onDropBox", "<1>",
                               "<29><4,5>title<2,7>a <b> c", "<7 position><4,5>title<1,1>0<1,1>0" })
    {
        TempTree oWork;
        std::string sError;
        ASSERT_TRUE(HUDTemplateText::Build(std::string("action a\n  line ") + pLine + "\n", oWork.Root(), "Good", sError)) << pLine << ": " << sError;
        ResourceSandbox oBox;
        oBox.AddResourceFile(Resource::kTypeHUDTemplate, "Good", oWork.Read("Resources/HUD/Good.hud"));
        HUDTemplate *p = static_cast<HUDTemplate *>(oBox.Factory().GetResource(Resource::kTypeHUDTemplate, String("Good")));
        ASSERT_NE(p, nullptr);
        // The line is compared after the engine has loaded it, so neither the builder nor the file
        // format may have altered it.
        EXPECT_EQ(S(p->GetAction("a")->aLines[0]), pLine);
        p->Release();
    }
    // Arguments count from 1 after the code, so <8,2>13 is argument 1 and the user's model is
    // argument 2. A length of 8 on MyUser would take "MyUser<2" and swallow part of the next
    // header; a length of 4 would stop at "MyUs". The length 99999999999 does not fit 32 bits and
    // must still be reported as written, not wrapped to another number.
    const struct { const char *pLine, *pError; } aCases[] = {
        { "<23><8,2>13<2,8>MyUser<2,9>onDropBox",
          "line 2: argument 2 <2,8>: the length 8 does not match its value MyUser (6 characters): write <2,6>MyUser" },
        { "<23><8,2>13<2,4>MyUser<2,9>onDropBox",
          "line 2: argument 2 <2,4>: the length 4 does not match its value MyUser (6 characters): write <2,6>MyUser" },
        { "<23><8,2>13<2,6>MyUser<2,12>onDropBox",
          "line 2: argument 3 <2,12>: the length 12 does not match its value onDropBox (9 characters): write <2,9>onDropBox" },
        { "<23><8,2>13<2,99999999999>MyUser",
          "line 2: argument 2 <2,99999999999>: the length 99999999999 does not match its value MyUser (6 characters): write <2,6>MyUser" },
        { "<29><4,5>title<2,0>hello", "line 2: argument 2 <2,0>: the length 0 does not match its value hello (5 characters): write <2,5>hello" },
        { "<23> <8,2>13",           "line 2: ' <8,2>13' after the code: each argument is written <TYPE,LENGTH>VALUE" },
        { "<7><4,5panel",           "line 2: argument 1 '<4,5panel' has no header <TYPE,LENGTH>" },
        { "23><8,2>13",             "line 2: a command starts with its code, as in <23>" },
        { "<23",                    "line 2: a command starts with its code, as in <23>" },
    };
    for (const auto &c : aCases)
    {
        TempTree oWork;
        std::string sError;
        EXPECT_FALSE(HUDTemplateText::Build(std::string("action a\n  line ") + c.pLine + "\n", oWork.Root(), "Bad", sError)) << c.pLine;
        EXPECT_EQ(sError, c.pError);
        // A wrong length is refused, not corrected: the message offers the right header, and no
        // file is written.
        EXPECT_FALSE(oWork.Exists("Resources/HUD/Bad.hud")) << c.pLine;
    }
    // The help explains the encoding with the demo's command
    const std::string sHelp = HUDTemplateText::kFormat;
    // If the help is reworded or its example changes, these two pieces have to be kept or changed
    // here as well.
    for (const char *p : { "<TYPE,LENGTH>VALUE, LENGTH the number of characters of VALUE", "<23><8,2>13<2,6>MyUser<2,9>onDropBox" })
        EXPECT_NE(sHelp.find(p), std::string::npos) << p;
}

// Given the folder's user models, an event sent to a user (command 23) must name one of them and
// one of its handlers, each as a text: at run time any other name drops the event without a word.
// The fault names what the line holds and what the folder offers. Without them nothing is checked.
TEST(HUDTemplateTextTest, EventsToAModelOrHandlerTheFolderLacksAreRefused)
{
    // The handlers are listed in messages in the order given here, as in "onInit, onDropBox and
    // onTick". Radar has no handlers, which gives the ending "it has none".
    const HUDTemplateText::EventTargets aOne = { { "MyUser", { "onInit", "onDropBox", "onTick" } } };
    const HUDTemplateText::EventTargets aTwo = { { "MyUser", { "onInit" } }, { "Radar", { } } };
    // An empty pError means that the line must be accepted. The refused lines differ from a good
    // one in a single point: model, letter case, handler, argument type, a missing handler or a
    // length. The length case has a model name that would fit, and shows that the length is
    // reported before the names are looked at.
    const struct { const HUDTemplateText::EventTargets *pTargets; const char *pLine, *pError; } aCases[] = {
        { &aOne, "<23><8,2>13<2,6>MyUser<2,9>onDropBox",                 "" },
        { &aOne, "<23 send><8,2>13<2,6>MyUser<2,6>onTick<1,1>5<2,3>abc", "" },     // further arguments are the handler's
        { &aOne, "<3><8,2>13<2,8>DemoUser<2,9>onDropBox",                "" },     // an object's models are not the folder's
        { &aOne, "<29><4,5>title<2,8>DemoUser",                          "" },
        { nullptr, "<23><8,2>13<2,8>DemoUser<2,9>onDropBax",             "" },
        { &aOne, "<23><8,2>13<2,8>DemoUser<2,9>onDropBox",
          "line 2: argument 2 <2,8>DemoUser: no AI model DemoUser; the folder's AI model is MyUser: write <2,6>MyUser" },
        { &aOne, "<23><8,2>13<2,6>myUser<2,9>onDropBox",
          "line 2: argument 2 <2,6>myUser: no AI model myUser; the folder's AI model is MyUser: write <2,6>MyUser" },
        { &aOne, "<23><8,2>13<2,6>MyUser<2,9>onDropBax",
          "line 2: argument 3 <2,9>onDropBax: the AI model MyUser has no handler onDropBax; its handlers are onInit, onDropBox and onTick" },
        { &aOne, "<23><8,2>13<1,6>MyUser<2,9>onDropBox",     "line 2: argument 2 <1,6>MyUser: the AI model's name is a text: write <2,6>MyUser" },
        { &aOne, "<23><8,2>13<2,6>MyUser<7,6>onInit",        "line 2: argument 3 <7,6>onInit: the handler's name is a text: write <2,6>onInit" },
        { &aOne, "<23><8,2>13<2,6>MyUser",
          "line 2: command 23 sends an event to a user: it takes the user, the AI model and the handler; the folder's AI model is MyUser" },
        { &aOne, "<23><8,2>13<2,8>MyUser<2,9>onDropBox",     // the length first
          "line 2: argument 2 <2,8>: the length 8 does not match its value MyUser (6 characters): write <2,6>MyUser" },
        { &aTwo, "<23><8,2>13<2,5>Other<2,6>onInit",         "line 2: argument 2 <2,5>Other: no AI model Other; the folder's AI models are MyUser and Radar" },
        { &aTwo, "<23><8,2>13<2,5>Radar<2,6>onInit",         "line 2: argument 3 <2,6>onInit: the AI model Radar has no handler onInit; it has none" },
    };
    for (const auto &c : aCases)
    {
        SCOPED_TRACE(c.pLine);
        TempTree oWork;
        std::string sError;
        // !*c.pError is true when the expected message is empty, so one expression states both
        // that Build succeeds and, below, that the file exists. On success sError must have stayed
        // empty.
        EXPECT_EQ(HUDTemplateText::Build(std::string("action a\n  line ") + c.pLine + "\n", oWork.Root(), "Menu", sError, c.pTargets), !*c.pError);
        EXPECT_EQ(sError, c.pError);
        EXPECT_EQ(oWork.Exists("Resources/HUD/Menu.hud"), !*c.pError);
    }
}

// The help gives the coordinate space and the defaults, and the defaults it gives are the ones a
// component gets
TEST(HUDTemplateTextTest, HelpGivesSpaceDefaultsAndHowToShowAComponent)
{
    const std::string s = HUDTemplateText::kFormat;
    // The first piece contains a line break, so it also depends on where the help wraps its lines.
    for (const char *p : { "x and y from\n-1 to 1", "(2 2 covers the parent)", "starts invisible", "with opacity 0",
                           "visible true | opacity 255 | size W H" })
        EXPECT_NE(s.find(p), std::string::npos) << p;

    TempTree oWork;
    std::string sError;
    // The first component sets nothing and so shows the defaults; the second sets the three fields
    // that the help names for making a component visible.
    ASSERT_TRUE(HUDTemplateText::Build("element bare label\nelement shown label\n  visible true\n  opacity 255\n  size 2 2\n",
                                       oWork.Root(), "Defaults", sError)) << sError;
    ResourceSandbox oBox;
    oBox.AddResourceFile(Resource::kTypeHUDTemplate, "Defaults", oWork.Read("Resources/HUD/Defaults.hud"));
    HUDTemplate *p = static_cast<HUDTemplate *>(oBox.Factory().GetResource(Resource::kTypeHUDTemplate, String("Defaults")));
    ASSERT_NE(p, nullptr);
    const HUDTemplate::ElementDesc *pBare = p->GetElement("bare"), *pShown = p->GetElement("shown");
    // A bare component is hidden in three ways at once: not visible, opacity 0 and size 0. That is
    // why the help has to name all three fields, and a changed default must be changed in the help
    // too.
    EXPECT_FALSE(pBare->IsVisible());
    EXPECT_FALSE(pBare->IsActive());
    EXPECT_EQ(pBare->iOpacity, 0);
    EXPECT_EQ(pBare->vSize.x, 0.0f);
    EXPECT_TRUE(pShown->IsVisible());
    EXPECT_EQ(pShown->iOpacity, 255);
    EXPECT_EQ(pShown->vSize.y, 2.0f);
    p->Release();
}
