// Package "hud" through its native callbacks: the HUD objects, focus, cursor and sounds, component
// geometry and appearance, actions and timers, the text of labels, edits, checks and buttons. A
// scripted sequence runs through the native callbacks on user 0 and through the Lua functions on
// user 1 (both local; user 2 is distant): every step gives the same results and both HUDs end
// equal; the text family likewise through every kind's names. Then the defaults of bad and
// wrong-kind handles, the default-user rule, commands built natively byte for byte, and call
// arguments.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTimer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "support/NativeCallHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;

namespace {

// Together with T, B and Nil this builds the typed values that Invoke takes as arguments, so a
// native callback sees a number, text, boolean or nil just as the step names it. Numbers go in as
// float, so an integer above 2^24 may be rounded before the callback reads it.
VLMX::AIVariable N( float f )           { VLMX::AIVariable v; v.SetNumberValue(f); return v; }
// Takes a bare pointer. The text behind it has to outlive the call that reads the variable, which
// is why NativeArgument passes text owned by sTexts and not a temporary string.
VLMX::AIVariable T( const char *p )     { VLMX::AIVariable v; v.SetStringValue(p); return v; }
VLMX::AIVariable B( bool b )            { VLMX::AIVariable v; v.SetBooleanValue(b); return v; }
VLMX::AIVariable Nil( )                 { return VLMX::AIVariable(); }

// Splits at each single c. Two spaces in a row would give an empty token, which NativeArgument
// would send on to std::stof and so to an exception. Quotes have no meaning here either: a text
// with a space inside would break into two arguments, so the step tables keep their texts free of
// spaces.
std::vector<std::string> Split( const std::string &s, char c )
{
    std::vector<std::string> a;
    std::stringstream ss(s);
    for (std::string t; std::getline(ss, t, c); ) a.push_back(t);
    return a;
}

// Writes the action's code as upper-case hex pairs with one space between them, so the bytes 13
// and 8 give "0D 08". A null action gives an empty string because the loop condition tests the
// pointer before the size, which lets callers pass the result of a lookup straight in.
std::string Hex( const HUDAction *a )
{
    std::string s;
    // Room for the longest piece: a space, two hex digits and the terminating zero.
    char aByte[4];
    for (uint32_t i = 0; a && i < a->GetCodeSize(); ++i)
    {
        std::snprintf(aByte, sizeof(aByte), i ? " %02X" : "%02X", a->GetCode().GetData()[i]);
        s += aByte;
    }
    return s;
}

// Each step through both bindings; the expected result where hand-worked ("" : only parity)
struct Step { const char *pStep, *pResult; };

// Owns the harness with its users and turns one textual step into either a native callback call or
// a Lua call. The test framework builds a new fixture for each test, so handles, HUD contents and
// pending log lines don't carry over from one test to the next.
class AIScriptAPI_HUDNativeTest : public ::testing::Test
{
protected:
    // User 0's HUD starts empty, as user 1's does (the world's own component goes)
    void SetUp( ) override                      { Tree(w.pUser)->DestroyElement(Tree(w.pUser)->GetElementFromTag("harness")); }
    HUDTree *Tree( const GamePlayer *p ) const  { return p->GetHUDTree(); }

    // A step "function arg arg ...": u the user, d the distant user, c/k/b/l/e/h/n/i/s/m/r/p/g the
    // components of those tags, a the action "go", x the action "other", t the first timer, nil, true, false, 'text', numbers
    static bool IsTag( const std::string &s )   { return s.size() == 1 && std::string("ckblehnismrpg").find(s[0]) != std::string::npos; }
    // Turns one token into a typed value for a native call. Tags are looked up in the given user's
    // tree at the moment of the call, so a step sees what earlier steps created or destroyed. A
    // tag with no object passes a null pointer to MakeHandle. A new one-letter tag must also be
    // added to IsTag, since an unknown word falls through to the number conversion and throws.
    VLMX::AIVariable NativeArgument( const std::string &s, GamePlayer *pUser )
    {
        HUDTree *h = Tree(pUser);
        if (s == "u") return w.MakeHandle(AIStack::kHandleUser, pUser);
        if (s == "d") return w.MakeHandle(AIStack::kHandleUser, w.pDistantUser);
        if (IsTag(s)) return w.MakeHandle(AIStack::kHandleHUDComponent, h->GetElementFromTag(s.c_str()));
        if (s == "a") return w.MakeHandle(AIStack::kHandleHUDAction, h->GetActionFromTag("go"));
        if (s == "x") return w.MakeHandle(AIStack::kHandleHUDAction, h->GetActionFromTag("other"));
        // Index 0 is read only when a timer exists. Before newTimer or after destroyTimer the
        // token stands for a handle made from null.
        if (s == "t") return w.MakeHandle(AIStack::kHandleHUDTimer, h->GetTimerCount() ? h->GetTimerAt(0) : nullptr);
        if (s == "nil") return Nil();
        if (s == "true" || s == "false") return B(s == "true");
        // Cuts off both quotes: "'abc'" has five characters and keeps the three from index 1,
        // while "''" keeps none. push_back on a deque leaves its existing elements where they are,
        // so pointers taken for earlier arguments of the same step stay valid. A vector could move
        // its strings and break them.
        if (s[0] == '\'') { sTexts.push_back(s.substr(1, s.size() - 2)); return T(sTexts.back().c_str()); }
        // Whatever is left must be a number. The "12" used as a bad handle arrives here too and
        // becomes a plain number, not a handle.
        return N(std::stof(s));
    }
    // Writes the same token as Lua source. Tags, actions and the timer become lookup calls
    // evaluated inside the chunk, so "c" turns into H.getComponent(u, 'c'). The rest passes
    // through unchanged: u and d are locals that Lua() declares, while nil, booleans, quoted texts
    // and numbers are already valid Lua.
    static std::string LuaArgument( const std::string &s )
    {
        if (IsTag(s)) return "H.getComponent(u, '" + s + "')";
        if (s == "a") return "H.getAction(u, 'go')";
        if (s == "x") return "H.getAction(u, 'other')";
        if (s == "t") return "H.getTimerAt(u, 0)";
        return s;
    }
    // Runs one step through the callback: the first token names the function in package "hud", the
    // others become its arguments. The result comes back as text, in the form that w.Call gives
    // for Lua, so that the two can be compared as strings.
    std::string Native( const std::string &sStep, GamePlayer *pUser )
    {
        const std::vector<std::string> a = Split(sStep, ' ');
        std::string sOut;
        // Arguments are built inside the same Within scope as the call that uses them, and the
        // result is copied out to sOut before the scope ends.
        w.Within([&]( )
        {
            std::vector<VLMX::AIVariable> v;
            for (size_t i = 1; i < a.size(); ++i) v.push_back(NativeArgument(a[i], pUser));
            sOut = w.Invoke(("hud." + a[0]).c_str(), v);
        });
        // The texts are needed only while the callback runs. Clearing them earlier would leave the
        // variables pointing at destroyed strings.
        sTexts.clear();
        return sOut;
    }
    // Runs the same step as a one-line chunk. "getComponentAt u 2" becomes the locals followed by
    // return H.getComponentAt(u, 2), and return hands all results back, so functions with several
    // values compare in full. Here u is user 1, whereas Native is given its user by the caller,
    // and that keeps the two HUDs apart.
    std::string Lua( const std::string &sStep )
    {
        const std::vector<std::string> a = Split(sStep, ' ');
        std::string s = "local H, u, d = hud, application.getUser(1), application.getUser(2) return H." + a[0] + "(";
        // The separator comes before each argument but the first, so a step without arguments
        // yields an empty pair of brackets.
        for (size_t i = 1; i < a.size(); ++i) s += (i > 1 ? ", " : "") + LuaArgument(a[i]);
        return w.Call(s + ")");
    }
    // Takes the pending log lines and joins them with line breaks. Because taking them empties the
    // log, a call to this right after a step returns just that step's lines, and an empty string
    // means that nothing was logged.
    std::string Log( )
    {
        std::string s;
        for (const std::string &t : w.TakeLog()) s += (s.empty() ? "" : "\n") + t;
        return s;
    }
    // The fields of every tagged component, the actions' code, the cursor and the shadow colour
    static std::string Dump( const HUDTree *h )
    {
        // Objects are written by tag and never by address, since the two users own different
        // objects that should only look alike. The casts to int make byte-sized values print as
        // numbers and not as characters. A field added to the HUD is compared between the bindings
        // only once it is printed here.
        std::ostringstream o;
        for (const char *pTag : { "k", "c", "b" })
        {
            const HUDElement *e = h->GetElementFromTag(pTag);
            // A missing component still leaves a line. The first table destroys b near its end, so
            // both dumps should say "b none", and a binding that failed to destroy it would show
            // up as a difference.
            if (e == nullptr) { o << pTag << " none\n"; continue; }
            const HUDElement *p = e->GetParent();
            o << pTag << " type " << int(e->GetType()) << " parent " << (p ? h->GetElementTag(p) : "-")
              << " pos " << e->GetPosition().x << ' ' << e->GetPosition().y << " size " << e->GetSize().x << ' ' << e->GetSize().y
              << " rot " << e->GetRotation() << " z " << int(e->GetZOrder()) << " origin " << int(e->GetOrigin())
              << " opacity " << int(e->GetOpacity()) << " colours " << e->GetBackgroundColor().GetR8G8B8A8() << ' '
              << e->GetForegroundColor().GetR8G8B8A8() << ' ' << e->GetBorderColor().GetR8G8B8A8()
              << " modes " << int(e->GetFillMode()) << ' ' << int(e->GetBlendMode()) << ' ' << int(e->GetShapeType())
              << " corner " << e->GetShapeRoundRectangleFactor() << " ellipse " << e->GetShapeEllipseMinAngle() << ' ' << e->GetShapeEllipseMaxAngle()
              << " uv " << e->GetBackgroundImageOffset().x << ' ' << e->GetBackgroundImageOffset().y << ' '
              << e->GetBackgroundImageScale().x << ' ' << e->GetBackgroundImageScale().y
              << " wrap " << int(e->GetBackgroundImageWrapU()) << ' ' << int(e->GetBackgroundImageWrapV()) << " filter " << int(e->GetBackgroundImageFilter())
              << " flags " << e->IsVisible() << e->IsActive() << e->IsAspectInvariant() << e->IsIgnoredByMouse() << e->ContainerGetClipChildren()
              << " handlers";
            // All eight slots are printed in order, with "-" for an empty one, so a handler stored
            // in the wrong slot differs even though the number of handlers is the same.
            for (uint8_t i = 0; i < 8; ++i) o << ' ' << (e->GetEventHandler(i) ? h->GetActionTag(e->GetEventHandler(i)) : "-");
            o << '\n';
        }
        // Hex accepts a null lookup, which matters because the first table ends by destroying this
        // action. The counts at the end catch objects that have no place in the tag list above,
        // such as a timer that was not destroyed.
        o << "go " << Hex(h->GetActionFromTag("go")) << " focus " << (h->GetFocusedElement() ? h->GetElementTag(h->GetFocusedElement()) : "-")
          << " cursor " << h->GetCursorPosition().x << ' ' << h->GetCursorPosition().y
          << " shadow " << h->GetDefaultTextShadowColor().GetR8G8B8A8() << " counts " << h->GetElementCount() << ' '
          << h->GetActionCount() << ' ' << h->GetTimerCount();
        return o.str();
    }

    // The text fields of the label, edit, check and button, and their action slots
    static std::string DumpTexts( const HUDTree *h )
    {
        // All four components must exist, since the lookups are used without a test; the text
        // table creates them in its first rows. Label, edit and button getters are read on each of
        // them whatever its type, because the script names of one kind are also applied to
        // components of another.
        std::ostringstream o;
        for (const char *pTag : { "l", "e", "h", "n" })
        {
            const HUDElement *e = h->GetElementFromTag(pTag);
            const HUDAction *a1 = e->ButtonGetOnClickAction(), *a2 = e->ButtonGetOnClickedAction();
            // A text that was never set may have no buffer, and streaming a null character pointer
            // is undefined, so null is printed as an empty text.
            const char *t = e->GetText().GetBuffer();
            o << pTag << " '" << (t ? t : "") << "' " << e->GetTextHeight() << ' ' << e->GetTextLetterSpacing() << ' '
              << e->GetTextLineSpacing() << " align " << int(e->GetTextHorizontalAlignment()) << ' ' << int(e->GetTextVerticalAlignment())
              << " case " << int(e->GetTextCase()) << " enc " << int(e->GetTextEncoding()) << " dir " << int(e->GetTextDirection())
              << " range " << e->LabelGetTextDisplayRangeMin() << ' ' << e->LabelGetTextDisplayRangeMax() << " aa " << e->IsTextAntialiased()
              << " max " << e->EditGetTextMaxChars() << " bit " << e->EditIsSecure() << " cursor " << e->EditGetCursorPos(false)
              << " slots " << (a1 ? h->GetActionTag(a1) : "-") << ' ' << (a2 ? h->GetActionTag(a2) : "-") << '\n';
        }
        return o.str();
    }

    // The list's items, columns, selection, look and scrolling, and the slider
    static std::string DumpList( const HUDTree *h )
    {
        // Needs the list "i" and the slider "s", which the list table creates first. Cell texts
        // are printed item by item and, within an item, column by column. That table empties the
        // list before the dump is taken, so what remains to compare there is mainly columns, look,
        // scrolling and the slider.
        std::ostringstream o;
        const HUDElement *e = h->GetElementFromTag("i"), *s = h->GetElementFromTag("s");
        o << "items " << e->ListGetItemCount() << ':';
        for (uint32_t i = 0; i < e->ListGetItemCount(); ++i)
            for (uint32_t k = 0; k < e->ListGetColumnCount(); ++k) { const char *t = e->ListGetItemTextAt(i, k).GetBuffer(); o << ' ' << (t ? t : ""); }
        o << " columns " << e->ListGetColumnCount() << ':';
        for (uint32_t k = 0; k < e->ListGetColumnCount(); ++k) o << ' ' << e->ListGetColumnWidth(k);
        o << " selected " << e->ListGetSelectedItemCount() << ':';
        for (uint32_t k = 0; k < e->ListGetSelectedItemCount(); ++k) o << ' ' << e->ListGetSelectedItemAt(k);
        o << " heights " << e->ListGetItemsHeight() << ' ' << e->ListGetTextHeight() << ' ' << e->ListGetTextLeftMargin() << ' '
          << e->ListGetTextRightMargin() << ' ' << e->ListGetVScrollBarWidth() << ' ' << e->ListGetVScrollBarArrowsHeight()
          << " colours " << e->ListGetItemsBackgroundColorOdd().GetR8G8B8A8() << ' ' << e->ListGetItemsBackgroundColorEven().GetR8G8B8A8() << ' '
          << e->ListGetItemsBackgroundColorSelected().GetR8G8B8A8() << ' ' << e->ListGetItemsForegroundColorSelected().GetR8G8B8A8()
          << " text " << int(e->ListGetTextCase()) << int(e->ListGetTextEncoding()) << int(e->ListGetTextDirection())
          << " scroll " << e->ListGetVScrollPos() << ' ' << e->ListGetFingerScrollingInertia();
        // The range comes back through two reference arguments. Starting them at 0 keeps the
        // output defined whatever the call does with them.
        int32_t a = 0, b = 0;
        AIScriptAPI_HUD::GetSliderRange(s, a, b);
        o << " slider " << int(AIScriptAPI_HUD::GetSliderType(s)) << ' ' << a << ' ' << b << ' ' << AIScriptAPI_HUD::GetSliderValue(s);
        return o.str();
    }

    // Each step natively on user 0, then through Lua on user 1: equal results and log lines
    template <size_t N>
    void RunBothWays( const Step (&aSteps)[N] )
    {
        // Drops log lines from set-up, so that the first step is compared on its own lines alone.
        w.TakeLog();
        for (const Step &s : aSteps)
        {
            // The two variables are initialised from left to right, so the log is taken after the
            // native call and before the Lua call. Swapping them or merging the lines would credit
            // one binding with the other's warnings.
            const std::string sNative = Native(s.pStep, w.pUser), sNativeLog = Log();
            const std::string sLua = Lua(s.pStep), sLuaLog = Log();
            EXPECT_EQ(sNative, sLua) << s.pStep;
            EXPECT_EQ(sNativeLog, sLuaLog) << s.pStep;
            // An empty expected result switches this check off; it does not demand an empty
            // result. Setters and values that depend on float rounding are therefore held only to
            // agreement between the bindings.
            if (s.pResult[0]) { EXPECT_EQ(sNative, s.pResult) << s.pStep; }
        }
    }

    NativeCallHarness           w;
    std::deque<std::string>     sTexts;                 // texts of the current step, kept in place
};

// Order matters: each row works on what the rows before it left behind. <h:5> is a component
// handle, <h:6> an action and <h:7> a timer. Byte values wrap and drop fractions, so -1 reads back
// as 255, 127.9 as 127, 300 as 44 and origin 261 as 5. A component type doesn't wrap: 257 is
// refused with nil. A second component tagged k is refused too, as is any component for the
// distant user.
const Step aSteps[] = {
    { "newComponent u 1 'k'", "<h:5>" }, { "newComponent u 4 'c'", "<h:5>" }, { "newComponent u 2 'b'", "<h:5>" },
    { "newComponent u 1 'k'", "nil" }, { "newComponent d 1 'z'", "nil" }, { "newComponent u 257 'z'", "nil" },
    { "newAction u 'go'", "<h:6>" }, { "newAction u 'other'", "<h:6>" }, { "newTimer u", "<h:7>" },
    { "getComponentCount u", "3" }, { "getActionCount u", "2" }, { "getTimerCount u", "1" }, { "getComponentCount d", "0" },
    { "getComponentAt u -1", "nil" }, { "getComponentAt u 2", "<h:5>" }, { "getComponentTag c", "\"c\"" }, { "getActionTag a", "\"go\"" },
    { "getComponentType c", "4" }, { "getComponentType a", "nil" },
    // Containers: cycles, the component itself and non-containers are refused; nil detaches
    { "setComponentContainer c k", "true" }, { "setComponentContainer k c", "false" }, { "setComponentContainer k k", "false" },
    { "setComponentContainer b c", "false" }, { "getComponentContainer c", "<h:5>" }, { "getContainerChildCount k", "1" },
    { "getContainerChildAt k 0", "<h:5>" }, { "getContainerChildAt k 1", "nil" }, { "setComponentOffscreenOutput c ''", "false" },
    { "setComponentContainer b nil", "false" }, { "setComponentContainer b k", "true" }, { "setComponentContainer b nil", "true" },
    { "setContainerClipChildren k true", "" }, { "getContainerClipChildren k", "true" },
    // Geometry: positions and sizes outside 0..100, angles beyond one turn
    { "setComponentPosition c 150 -20", "" }, { "getComponentPosition c", "" }, { "setComponentPosition k 50 50", "" },
    { "getComponentPosition k", "50, 50" }, { "setComponentSize c 30 250", "" }, { "getComponentSize c", "" },
    { "setComponentSize k 100 100", "" }, { "getComponentSize k", "100, 100" }, { "getComponentScreenSpaceTopRightCorner k", "100, 100" },
    { "getComponentScreenSpaceBottomLeftCorner k", "0, 0" }, { "getComponentScreenSpaceCenter c", "" },
    { "setComponentRotation c 450", "" }, { "getComponentRotation c", "" }, { "setComponentRotation b -450", "" }, { "getComponentRotation b", "" },
    { "setComponentOrigin c 261", "" }, { "getComponentOrigin c", "5" }, { "setComponentZOrder c 300", "" }, { "getComponentZOrder c", "44" },
    { "matchComponentScreenSpaceCenter b c", "" }, { "getComponentPosition b", "" },
    // Look: bytes, colour channels outside a byte and with fractions, corner radii around the clamp
    { "setComponentOpacity b 256", "" }, { "getComponentOpacity b", "0" }, { "setComponentOpacity c 128.9", "" }, { "getComponentOpacity c", "128" },
    { "setComponentBackgroundColor c -1 256 127.9 300", "" }, { "getComponentBackgroundColor c", "255, 0, 127, 44" },
    { "setComponentForegroundColor c 1 2 3 4", "" }, { "getComponentForegroundColor c", "1, 2, 3, 4" },
    { "setComponentBorderColor k 9 8 7 6", "" }, { "getComponentBorderColor k", "9, 8, 7, 6" },
    { "setComponentShapeRoundRectangleCornerRadius c 80", "" }, { "getComponentShapeRoundRectangleCornerRadius c", "50" },
    { "setComponentShapeRoundRectangleCornerRadius b 300", "" }, { "getComponentShapeRoundRectangleCornerRadius b", "" },
    { "setComponentShapeRoundRectangleCornerRadius k -1", "" }, { "getComponentShapeRoundRectangleCornerRadius k", "50" },
    { "setComponentShapeRoundRectangleCornerRadius k 0", "" }, { "getComponentShapeRoundRectangleCornerRadius k", "0" },
    { "setComponentShapeEllipseMaxAngle c 720", "" }, { "getComponentShapeEllipseMaxAngle c", "" }, { "setComponentShapeEllipseMinAngle c 45", "" },
    { "setComponentFillMode c 2", "" }, { "setComponentBlendMode c 258", "" }, { "getComponentBlendMode c", "2" }, { "setComponentShapeType c 1", "" },
    { "setComponentBackgroundImageUVOffset c 2 -3", "" }, { "getComponentBackgroundImageUVOffset c", "2, -3" },
    { "setComponentBackgroundImageUVScale c 0.5 4", "" }, { "getComponentBackgroundImageUVScale c", "0.5, 4" },
    { "setComponentBackgroundImageAddressingMode c 256 1", "" }, { "getComponentBackgroundImageAddressingMode c", "0, 1" },
    { "setComponentBackgroundImageFilteringMode c 3", "" }, { "getComponentBackgroundImageFilteringMode c", "3" },
    { "setComponentBackgroundImage c ''", "true" }, { "setComponentBackgroundImage c 'nosuchimage'", "false" },
    { "getComponentBackgroundImageName c", "\"\"" }, { "setComponentOpacityWaveModifier c 1 0.5 0.25 0 2", "" },
    // Flags and handlers: slots 1 to 8 only, an unresolved action empties the slot
    { "setComponentAspectInvariant c true", "" }, { "isComponentAspectInvariant c", "true" }, { "setComponentIgnoredByMouse b true", "" },
    { "isComponentIgnoredByMouse b", "true" }, { "setComponentAdjustedToNearestPixels c true", "" },
    { "addComponentEventHandler c 1 a", "" }, { "addComponentEventHandler c 8 x", "" }, { "addComponentEventHandler c 0 a", "" },
    { "addComponentEventHandler c 9 a", "" }, { "addComponentEventHandler c 5 a", "" }, { "addComponentEventHandler c 5 nil", "" },
    { "removeComponentEventHandler c 1", "" }, { "addComponentEventHandler c 2 c", "" },
    // Focus follows hiding; modal mode
    { "setFocus c", "" }, { "getFocusedComponent u", "" }, { "setComponentVisible c false", "" },
    { "getFocusedComponent u", "" }, { "setFocus b", "" }, { "setComponentOpacity b 0", "" }, { "getFocusedComponent u", "" }, { "isComponentVisible c", "false" }, { "setComponentVisible c true", "" },
    { "setComponentActive k false", "" }, { "isComponentActive k", "false" }, { "setComponentActive k true", "" },
    { "enterModalMode k", "true" }, { "enterModalMode k", "false" }, { "leaveModalMode k", "" }, { "killFocus u", "true" }, { "killFocus d", "false" },
    // User defaults, cursor and sounds (no bank: defaults)
    { "setDefaultTextShadowColor u 1 2 3 260", "" }, { "getDefaultTextShadowColor u", "1, 2, 3, 4" }, { "getDefaultTextShadowColor d", "0, 0, 0, 0" },
    { "setCursorPosition u 25 75", "" }, { "getCursorPosition u", "25, 75" }, { "getCursorPosition d", "50, 50" },
    { "setCursorVisible u false", "" }, { "forceCursorShape u 258", "" }, { "getComponentAtPoint u 50 50", "" },
    { "getUnderCursorComponent u", "" }, { "getUnderCursorListItem u", "nil" }, { "setSoundBank u ''", "true" },
    { "getSoundBankName u", "\"\"" }, { "playSound u 0 300 true", "" }, { "isSoundPlaying u 0", "false" },
    { "getSoundPlaybackProgress u 0", "0" }, { "getSoundName u 0", "\"\"" }, { "setDefaultFont u ''", "true" }, { "getDefaultFontName u", "\"\"" },
    { "checkValidity u", "" }, { "checkValidity d", "false" },
    // Actions built at run time, timers
    { "pushActionCommandArgument a 1", "" }, { "beginActionCommand a 13", "" }, { "pushActionCommandArgument a 500", "" },
    { "endActionCommand a", "" }, { "beginActionCommand a 29", "" }, { "pushActionCommandArgument a true", "" },
    { "pushActionCommandArgument a 'abc'", "" }, { "pushActionCommandRuntimeArgument a 263", "" }, { "endActionCommand a", "" },
    { "beginActionCommand c 13", "" }, { "setTimerTickTime t 2", "" }, { "setTimerOnTickAction t x", "" }, { "setTimerOnTickAction t nil", "" },
    { "startTimer t", "" }, { "stopTimer t", "" },
    { "callAction u 'other' 1 'x' true", "true" }, { "callAction u 'other'", "false" }, { "isActionRunning u 'other'", "true" },
    { "pauseAction u 'other'", "" }, { "isActionPaused u 'other'", "true" }, { "resumeAction u 'other'", "" }, { "stopAction u 'other'", "" },
    { "isActionRunning u 'other'", "false" }, { "stopAction u 'nope'", "" }, { "isActionRunning d 'other'", "" },
    { "pauseAllActions u", "" }, { "resumeAllActions u", "" }, { "finishAllActions u", "" }, { "stopAllActions u", "" },
    { "setInitialAction u x", "" }, { "isActionRunning u 'other'", "true" }, { "finishAction u 'other'", "" },
    { "getComponent u 'c'", "<h:5>" }, { "getAction u 'go'", "<h:6>" }, { "getComponent u 'none'", "nil" },
    { "destroyComponent b", "" }, { "destroyTimer t", "" }, { "destroyAction a", "" }, { "destroyAction c", "" },
};

// The step results alone don't cover setters whose value is never read back in the table, such as
// the fill mode, the shape type and the smallest ellipse angle. Comparing the two dumps at the end
// covers those fields.
TEST_F(AIScriptAPI_HUDNativeTest, AScriptedSequenceGivesTheSameResultsAndHUDsThroughBothBindings)
{
    RunBothWays(aSteps);
    EXPECT_EQ(Dump(Tree(w.pUser)), Dump(Tree(w.pSecondUser)));
}

// The text family: every row through the label's, edit's, check's and button's names, against
// components of another type than the name's; the secure and checked bit and the action slots shared
const Step aTextSteps[] = {
    { "newComponent u 4 'l'", "<h:5>" }, { "newComponent u 6 'e'", "<h:5>" }, { "newComponent u 15 'h'", "<h:5>" },
    { "newComponent u 2 'n'", "<h:5>" }, { "newAction u 'go'", "<h:6>" }, { "newAction u 'other'", "<h:6>" },
    { "setLabelText l 'hello'", "" }, { "getLabelText l", "\"hello\"" }, { "setCheckText n 12", "" }, { "getButtonText n", "\"12\"" },
    { "setButtonText h 'box'", "" }, { "getCheckText h", "\"box\"" }, { "setLabelText h nil", "" }, { "getEditText h", "\"\"" },
    { "setEditText e 'abcdef'", "" }, { "getLabelText e", "\"abcdef\"" },
    { "setEditTextHeight l 5", "" }, { "getButtonTextHeight l", "" }, { "setButtonTextLetterSpacing h 20", "" },
    { "getCheckTextLetterSpacing h", "" }, { "setCheckTextLineSpacing n -10", "" }, { "getLabelTextLineSpacing n", "" },
    { "setLabelTextAlignment e 2 260", "" }, { "getEditTextAlignment e", "2, 4" }, { "setButtonTextAlignment h 3 4", "" },
    { "getLabelTextAlignment h", "3, 4" }, { "setEditTextCase n 1", "" }, { "getButtonTextCase n", "1" },
    { "setButtonTextDirection l 257", "" }, { "getLabelTextDirection l", "1" }, { "setLabelTextEncoding h 1", "" }, { "getCheckTextEncoding h", "1" },
    { "setLabelTextDisplayRange l -1 70000", "" }, { "getLabelTextDisplayRange l", "65535, 4464" },
    { "setEditTextDisplayRange e 2 3", "" }, { "getEditTextDisplayRange e", "2, 3" }, { "getLabelTextDisplayRange nil", "0, 65535" },
    { "setLabelFont l ''", "true" }, { "setEditFont e 'nosuchfont'", "false" }, { "setCheckFont nil ''", "false" },
    { "getButtonFontName n", "\"\"" }, { "getLabelFontName nil", "\"\"" },
    { "enableButtonTextAntialiasing l true", "" }, { "isLabelTextAntialiasingEnabled l", "true" },
    { "enableListTextAntialiasing e false", "" }, { "isEditTextAntialiasingEnabled e", "false" },
    { "isListTextAntialiasingEnabled n", "" }, { "getCheckTextTotalLineCount h", "" }, { "getEditTextTotalLineCount nil", "0" },
    // Edits: maximum length and cursor as 16-bit values; the cursor only on an edit
    { "setEditTextMaxLength e 70003", "" }, { "getEditTextMaxLength e", "4467" }, { "setEditTextMaxLength l 9", "" },
    { "getEditTextMaxLength l", "9" }, { "setEditCursorPosition e 100", "" }, { "getEditCursorPosition e", "6" },
    { "setEditCursorPosition e 65538", "" }, { "getEditCursorPosition e", "2" }, { "getEditTextBeforeCursor e", "\"ab\"" },
    { "getEditTextAfterCursor e", "\"cdef\"" }, { "setEditCursorPosition l 2", "" }, { "getEditCursorPosition l", "0" },
    { "getEditTextBeforeCursor l", "\"\"" },
    // A UTF-8 edit counts characters: three two-byte characters
    { "setCheckTextEncoding e 1", "" }, { "setEditText e '\xC3\xA9\xC3\xA9\xC3\xA9'", "" }, { "setEditCursorPosition e 2", "" },
    { "getEditCursorPosition e", "2" }, { "getEditTextBeforeCursor e", "\"\\195\\169\\195\\169\"" }, { "setEditCursorPosition e 100", "" },
    { "getEditCursorPosition e", "3" },
    // One bit for secure and checked
    { "setCheckState h true", "" }, { "getCheckState h", "true" }, { "isEditSecure h", "true" }, { "setEditSecure h false", "" },
    { "getCheckState h", "false" }, { "setEditSecure e true", "" }, { "isEditSecure e", "true" }, { "getCheckState nil", "false" },
    // Action slots: both handles must resolve; nil keeps the slot
    { "setEditOnChangedAction e a", "" }, { "setEditOnChangedAction e nil", "" }, { "getButtonOnClickedAction e", "<h:6>" },
    { "setCheckOnCheckedAction h x", "" }, { "setCheckOnUncheckedAction h a", "" }, { "getButtonOnClickAction h", "<h:6>" },
    { "setButtonOnClickAction n a", "" }, { "setButtonOnClickedAction n x", "" }, { "setButtonOnClickAction n l", "" },
    { "getButtonOnClickAction n", "<h:6>" }, { "getButtonOnClickAction l", "nil" }, { "getButtonOnClickedAction nil", "nil" },
    // Check icons: empty names clear without counting, a missing name is not bound
    { "setCheckIcons h '' ''", "false" }, { "setCheckIcons h 'nosuchicon' ''", "false" }, { "setCheckIcons nil '' ''", "false" },
};

// Display range, maximum length and cursor wrap at 65536: -1 reads back as 65535, 70000 as 4464,
// 70003 as 4467 and cursor 65538 as 2. The cursor also stops at the end of the text, so 100 in
// "abcdef" gives 6. In the UTF-8 text of three two-byte characters it stops at 3, and position 2
// has four bytes before it, shown as \195\169\195\169.
TEST_F(AIScriptAPI_HUDNativeTest, TheTextFamilyGivesTheSameResultsAndFieldsThroughBothBindings)
{
    RunBothWays(aTextSteps);
    // A result of <h:6> says only that a slot holds some action. The dump prints the tags, so "go"
    // stored where "other" belongs is found here. It also shows that an edit's on-changed action
    // sits in the slot the button names call clicked.
    EXPECT_EQ(DumpTexts(Tree(w.pUser)), DumpTexts(Tree(w.pSecondUser)));
}

// Lists and sliders: items, columns (a list starts with one), selection and scrolling on a list of
// five items; slider ranges equal and inverted
const Step aListSteps[] = {
    { "newComponent u 3 'i'", "<h:5>" }, { "newComponent u 11 's'", "<h:5>" }, { "newComponent u 4 'l'", "<h:5>" },
    { "newAction u 'go'", "<h:6>" }, { "addListColumn i", "1" }, { "addListColumn i", "2" }, { "addListColumn nil", "4.2949673e+09" },
    { "addListItem i 'one'", "0" }, { "addListItem i 'two'", "1" }, { "addListItem i 'three'", "2" }, { "addListItem i 'four'", "3" },
    { "addListItem i 'five'", "4" }, { "addListItem nil 'x'", "nil" }, { "getListItemCount i", "5" }, { "getListColumnCount i", "3" },
    { "setListItemTextAt i 1 1 'b'", "" }, { "getListItemTextAt i 1 1", "\"b\"" }, { "getListItemTextAt i -1 0", "\"\"" },
    { "getListItemTextAt i 0 0", "\"one\"" }, { "setListItemTextAt i 9 0 'z'", "" }, { "setListItemIconAt i 0 0 'nosuchicon'", "false" },
    { "setListItemChildAt i 0 0 l", "" }, { "removeListItemAt i -1", "" }, { "removeListItemAt i 3", "" }, { "getListItemCount i", "4" },
    { "setListColumnWidthAt i 0 60", "" }, { "getListColumnWidthAt i 0", "" }, { "getListColumnWidthAt i -1", "" },
    { "setListColumnTextAlignmentAt i 1 2 260", "" },
    // Selection: the index must be above 0 by the margin; -1 when none
    { "getListSelectedItemAt i 0", "-1" }, { "selectListItemAt i 2 true", "" }, { "selectListItemAt i -0.5 true", "" },
    { "selectListItemAt i 0 true", "" }, { "getListSelectedItemCount i", "" }, { "getListSelectedItemAt i 0", "" },
    { "enableListSingleSelection i true", "" }, { "selectListItemAt i 1 true", "" }, { "getListSelectedItemCount i", "" },
    { "enableListItemSelectionAt i 3 false", "" }, { "selectListItemAt i 3 true", "" }, { "enableListSingleSelectionToggling i true", "" },
    { "enableListSelection i true", "" }, { "selectListAllItems i false", "" }, { "getListSelectedItemCount i", "0" },
    { "setListOnSelectionChangedAction i a", "" }, { "getListSelectedItemAt nil 0", "0" },
    // Look
    { "setListItemsHeight i 30", "" }, { "getListItemsHeight i", "" }, { "setListTextHeight i 5", "" }, { "getListTextHeight i", "" },
    { "setListTextLeftMargin i 2", "" }, { "getListTextLeftMargin i", "" }, { "setListTextRightMargin i -3", "" },
    { "setListTextLetterSpacing i 10", "" }, { "getListTextLetterSpacing i", "" }, { "setListTextLineSpacing i 20", "" },
    { "getListTextLineSpacing i", "" }, { "setListItemsBackgroundColor i 1 2 3 260", "" }, { "getListItemsBackgroundColorEven i", "1, 2, 3, 4" },
    { "setListItemsBackgroundColorOdd i 5 6 7 8", "" }, { "getListItemsBackgroundColorOdd i", "5, 6, 7, 8" },
    { "setListItemsBackgroundColorSelected i -1 0 0 0", "" }, { "getListItemsBackgroundColorSelected i", "255, 0, 0, 0" },
    { "setListItemsForegroundColorSelected i 9 9 9 9", "" }, { "getListItemsForegroundColorSelected i", "9, 9, 9, 9" },
    { "setListItemsBackgroundImage i 'nosuchimage'", "" }, { "getListItemsBackgroundImageName i", "\"\"" },
    { "setListItemsBackgroundImageSelected i ''", "" }, { "getListItemsBackgroundImageSelectedName i", "\"\"" },
    { "setListTextFont i ''", "true" }, { "getListTextFontName i", "\"\"" }, { "setListTextCase i 257", "" }, { "getListTextCase i", "1" },
    { "setListTextEncoding i 1", "" }, { "getListTextEncoding i", "1" }, { "setListTextDirection i 1", "" }, { "getListTextDirection i", "1" },
    { "getListTextCase nil", "0" },
    // Scrolling: a percentage of the range
    { "enableListSmoothScrolling i false", "" }, { "enableListFingerScrolling i true", "" }, { "enableListMouseWheelHandling i true", "" },
    { "setListFingerScrollingInertia i 0.5", "" }, { "getListFingerScrollingInertia i", "0.5" }, { "setListVerticalScrollBarWidth i 10", "" },
    { "setListVerticalScrollBarArrowHeight i 5", "" }, { "getListVerticalScrollPos i", "" }, { "setListVerticalScrollPos i 50", "" },
    { "getListVerticalScrollPos i", "" }, { "setListVerticalScrollPos i 500", "" }, { "getListVerticalScrollPos i", "" },
    { "getListVerticalScrollPos nil", "0" }, { "setListScrollBarBackgroundColor i 1 1 1 1", "" }, { "setListScrollBarForegroundColor i 2 2 2 2", "" },
    { "setListScrollBarArrowColor i 3 3 3 3", "" }, { "setListScrollBarBackgroundImages i '' 'nosuch' ''", "true" },
    { "setListScrollBarForegroundImages i 'nosuch' 'nosuch' 'nosuch'", "false" }, { "setListScrollBarArrowImages i '' ''", "true" },
    { "setListScrollBarArrowImages nil '' ''", "false" }, { "removeListAllItems i", "" }, { "getListItemCount i", "0" },
    // Sliders: type-tested, the value clamped by min then max
    { "setSliderType s 2", "" }, { "getSliderType s", "2" }, { "setSliderType i 3", "" }, { "getSliderType i", "0" },
    { "setSliderRange s -10 10", "" }, { "getSliderRange s", "-10, 10" }, { "setSliderValue s 20", "" }, { "getSliderValue s", "10" },
    { "setSliderValue s -20", "" }, { "getSliderValue s", "-10" }, { "setSliderRange s 5 5", "" }, { "setSliderValue s 7", "" },
    { "getSliderValue s", "5" }, { "setSliderRange s 8 2", "" }, { "getSliderRange s", "8, 2" }, { "setSliderValue s 4", "" },
    { "getSliderValue s", "8" }, { "setSliderRange s 70000 -70000", "" }, { "getSliderRange s", "" }, { "getSliderRange i", "nil, nil" },
    { "getSliderValue i", "0" }, { "setSliderThumbImage s 'nosuchimage'", "false" }, { "setSliderOnChangedAction i a", "" },
    { "setSliderOnChangedAction s nil", "" },
};

// The list starts with one column, so adding two returns 1 and 2 and leaves a count of 3; on nil
// the result is 4294967295, printed after rounding to float. For sliders, 20 in the range -10 to
// 10 gives 10. With the inverted range 8 to 2, the value 4 is below the minimum and becomes 8, and
// the maximum is not applied after that.
TEST_F(AIScriptAPI_HUDNativeTest, ListsAndSlidersGiveTheSameResultsAndFieldsThroughBothBindings)
{
    RunBothWays(aListSteps);
    // Columns, colours, heights and scrollbar sizes survive removeListAllItems and are compared
    // here, including those the table sets without reading them back.
    EXPECT_EQ(DumpList(Tree(w.pUser)), DumpList(Tree(w.pSecondUser)));
}

// Movies without a clip, render and pixel maps without a resource, progress bars: type tests,
// bytes and the results the map setters do not give
const Step aMediaSteps[] = {
    { "newComponent u 7 'm'", "<h:5>" }, { "newComponent u 12 'r'", "<h:5>" }, { "newComponent u 14 'p'", "<h:5>" },
    { "newComponent u 8 'g'", "<h:5>" }, { "newComponent u 4 'l'", "<h:5>" },
    { "setMovieClip m ''", "true" }, { "setMovieClip m 'nosuchmovie'", "false" }, { "setMovieClip l ''", "true" },
    { "setMovieClip nil ''", "false" }, { "setMovieExternalClip m 'nosuch.ogv'", "false" }, { "setMovieExternalClip nil 'x'", "false" },
    { "getMovieBufferingProgress m", "0" }, { "getMoviePlaybackProgress m", "0" }, { "getMoviePlaybackCursor m", "0" },
    { "getMoviePlaybackCursor l", "0" }, { "setMovieTransparentColor m 1 2 3 -1", "" }, { "setMovieTransparentColor m 1 2 3 300", "" },
    { "playMovie m", "" }, { "pauseMovie m", "" }, { "stopMovie nil", "" },
    { "setRenderMap r 'nosuchmap'", "" }, { "setRenderMap r ''", "" }, { "getRenderMapName r", "\"\"" }, { "getRenderMapName nil", "\"\"" },
    { "setPixelMap p 'nosuchmap'", "" }, { "setPixelMap p ''", "" }, { "getPixelMapName p", "\"\"" }, { "getPixelMap p", "nil" },
    { "getPixelMap nil", "nil" },
    { "setProgressValue g 300", "" }, { "getProgressValue g", "44" }, { "setProgressValue l 7", "" }, { "getProgressValue l", "0" },
    { "setProgressType g 257", "" }, { "getProgressType g", "1" }, { "setProgressType l 2", "" }, { "getProgressType l", "0" },
    { "getProgressValue nil", "0" },
};

TEST_F(AIScriptAPI_HUDNativeTest, MediaComponentsGiveTheSameResultsThroughBothBindings)
{
    RunBothWays(aMediaSteps);
    // There is no dump for media components, so the progress fields are read straight from both
    // trees. This shows that the wrapped byte is what gets stored, 300 - 256 = 44 and 257 - 256 =
    // 1, and that the later calls on the label l left g alone.
    for (const GamePlayer *u : { w.pUser, w.pSecondUser })
    {
        const HUDElement *g = Tree(u)->GetElementFromTag("g");
        EXPECT_EQ(int(g->ProgressGetValue()), 44);
        EXPECT_EQ(int(g->ProgressGetType()), 1);
    }
}

// Percentages set natively are stored as hundredths (the nearest floats), read from the fields themselves
TEST_F(AIScriptAPI_HUDNativeTest, TextPercentagesAreStoredAsHundredths)
{
    // One button takes all three values, set through the check, label and edit names. That works
    // because the names of the text family write the same fields whatever the component's type.
    Native("newComponent u 2 'n'", w.pUser);
    Native("setCheckTextHeight n 5", w.pUser);
    Native("setLabelTextLetterSpacing n 20", w.pUser);
    Native("setEditTextLineSpacing n -10", w.pUser);
    const HUDElement *e = Tree(w.pUser)->GetElementFromTag("n");
    // Exact comparison is intended: 5 divided by 100 with a single rounding is the very float
    // written as 0.05f. A conversion that rounds twice, such as multiplying by 0.01f, may land on
    // a neighbouring float and fail here.
    EXPECT_EQ(e->GetTextHeight(), 0.05f);
    EXPECT_EQ(e->GetTextLetterSpacing(), 0.2f);
    EXPECT_EQ(e->GetTextLineSpacing(), -0.1f);
    // Going back to a percentage multiplies a value that was already rounded, so the result is
    // compared with a small tolerance and not as text.
    EXPECT_FLOAT_EQ(std::stof(Native("getButtonTextHeight n", w.pUser)), 5.0f);
}

// List heights, margins, widths and the scroll position set natively, read from the fields: values
// whose hundredths are the nearest floats of a quarter and a half
TEST_F(AIScriptAPI_HUDNativeTest, ListPercentagesAndScrollPositionAreStoredAsFractions)
{
    Native("newComponent u 3 'i'", w.pUser);
    // Five items are needed for the scroll range worked out further down. The quotes make each
    // digit a text argument and not a number.
    for (const char *p : { "'1'", "'2'", "'3'", "'4'", "'5'" }) Native(std::string("addListItem i ") + p, w.pUser);
    // 50 is stored as 0.5, which a float holds exactly, as it does 0.25 for the margin and the
    // scrollbar width. The comparisons below can therefore be exact, and the negative right margin
    // shows that the sign is kept.
    Native("setListItemsHeight i 50", w.pUser);
    Native("setListTextLeftMargin i 25", w.pUser);
    Native("setListTextRightMargin i -25", w.pUser);
    Native("setListColumnWidthAt i 0 50", w.pUser);
    Native("setListVerticalScrollBarWidth i 25", w.pUser);
    const HUDElement *e = Tree(w.pUser)->GetElementFromTag("i");
    EXPECT_EQ(e->ListGetItemsHeight(), 0.5f);
    EXPECT_EQ(e->ListGetTextLeftMargin(), 0.25f);
    EXPECT_EQ(e->ListGetTextRightMargin(), -0.25f);
    EXPECT_EQ(e->ListGetColumnWidth(0), 0.5f);
    EXPECT_EQ(e->ListGetVScrollBarWidth(), 0.25f);
    // Five rows of half the height: the range is 1 - 1 / 2.5 = 0.6, half of it 0.3
    EXPECT_NEAR(e->ListGetVScrollRange(), 0.6f, 1e-6f);
    // The script value is a percentage of the scroll range, so the stored position depends on the
    // item count and height set above: 50 percent of 0.6 is 0.3. Reading it back divides by the
    // same range, 0.3 / 0.6, and gives 50 again.
    Native("setListVerticalScrollPos i 50", w.pUser);
    EXPECT_NEAR(e->ListGetVScrollPos(), 0.3f, 1e-6f);
    EXPECT_NEAR(std::stof(Native("getListVerticalScrollPos i", w.pUser)), 50.0f, 1e-4f);
    // With no items there is nothing to scroll, and the getter answers a plain 0. The exact text
    // comparison would also fail if a division by an empty range leaked out as nan or inf.
    Native("removeListAllItems i", w.pUser);
    EXPECT_EQ(Native("getListVerticalScrollPos i", w.pUser), "0");
}

// Bad, wrong-kind and distant handles give the defaults of the table, and change nothing
TEST_F(AIScriptAPI_HUDNativeTest, BadHandlesGiveTheDefaults)
{
    // Both objects exist so that the wrong-kind handles are real ones: "a" resolves to an action,
    // and k is a valid second argument and a witness for unwanted changes.
    Native("newComponent u 1 'k'", w.pUser);
    Native("newAction u 'go'", w.pUser);
    struct Row { const char *pFunction, *pResult; };
    const Row aRows[] = {
        { "getComponentPosition", "50, 50" }, { "getComponentSize", "0, 0" }, { "getComponentZOrder", "nil" },
        { "getComponentShapeEllipseMaxAngle", "360" }, { "getComponentShapeEllipseMinAngle", "0" },
        { "getComponentBackgroundImageUVOffset", "1, 1" }, { "getComponentBackgroundImageUVScale", "1, 1" },
        { "getComponentBackgroundImageAddressingMode", "1, 1" }, { "getComponentBackgroundImageFilteringMode", "4" },
        { "getComponentScreenSpaceTopRightCorner", "nil, nil" }, { "getComponentScreenSpaceCenter", "nil, nil" },
        { "getComponentTag", "nil" }, { "getComponentType", "nil" }, { "getComponentBackgroundColor", "0, 0, 0, 0" },
        { "getComponentOpacity", "0" }, { "getComponentRotation", "0" }, { "getComponentOrigin", "0" },
        { "getComponentContainer", "nil" }, { "getContainerChildCount", "0" }, { "isComponentVisible", "false" },
        { "setFocus", "false" }, { "enterModalMode", "false" }, { "setComponentContainer", "false" },
        { "setComponentBackgroundImage", "false" }, { "getComponentBackgroundImageName", "\"\"" },
        { "getComponentShapeRoundRectangleCornerRadius", "0" }, { "getContainerClipChildren", "false" },
    };
    // Four kinds of bad handle are tried on each row: none at all, an action, a user and a plain
    // number. The trailing k is a proper container, so when setComponentContainer answers false it
    // is the first argument that was refused. For the plain getters it is just a surplus argument.
    for (const Row &r : aRows)
        for (const char *pHandle : { "nil", "a", "u", "12" })
            EXPECT_EQ(Native(std::string(r.pFunction) + " " + pHandle + " k", w.pUser), r.pResult) << r.pFunction << " on " << pHandle;
    // The action handle is not a component, the component not an action
    EXPECT_EQ(Native("getActionTag c", w.pUser), "nil");
    EXPECT_EQ(Native("getActionTag a", w.pUser), "\"go\"");
    // USER callbacks take no default user; the distant user gives the defaults
    const Row aUserRows[] = {
        { "getComponentCount", "0" }, { "getActionCount", "0" }, { "getCursorPosition", "50, 50" }, { "killFocus", "false" },
        { "getFocusedComponent", "nil" }, { "checkValidity", "false" }, { "getComponentAt", "nil" }, { "isSoundPlaying", "false" },
        { "getSoundName", "\"\"" }, { "getSoundPlaybackProgress", "0" }, { "getUnderCursorComponent", "nil" },
    };
    // Here nil must not fall back to the default user, unlike in the test after this one. The
    // trailing 0 serves as the index for getComponentAt and the sound functions, so the defaults
    // come from the user argument and not from a missing index.
    for (const Row &r : aUserRows)
        for (const char *pUser : { "nil", "d", "k" })
            EXPECT_EQ(Native(std::string(r.pFunction) + " " + pUser + " 0", w.pUser), r.pResult) << r.pFunction << " for " << pUser;
    // Finding the text at position 0 means the dump begins with it: k still has type 1, no parent
    // and its starting position after all the refused calls.
    EXPECT_EQ(Dump(Tree(w.pUser)).find("k type 1 parent - pos 0 0"), 0u);
}

// USER-OR-DEFAULT: nil stands for the game's default user (user 0); a distant user does not
TEST_F(AIScriptAPI_HUDNativeTest, NilTakesTheDefaultUserWhereTheRuleSaysSo)
{
    // Runs natively only. Nil means user 0 in both bindings, so a paired run would apply such a
    // step twice to the same HUD. Emptying the log first lets the exact log comparisons below see
    // nothing but this test's lines.
    w.TakeLog();
    EXPECT_EQ(Native("newComponent nil 1 'k'", w.pUser), "<h:5>");
    EXPECT_EQ(Native("newAction nil 'go'", w.pUser), "<h:6>");
    EXPECT_EQ(Native("newTimer nil", w.pUser), "<h:7>");
    EXPECT_EQ(Native("getComponent nil 'k'", w.pUser), "<h:5>");
    EXPECT_EQ(Native("getAction nil 'go'", w.pUser), "<h:6>");
    EXPECT_EQ(Native("setDefaultTextShadowColor nil 10 20 30 40", w.pUser), "");
    EXPECT_EQ(Native("getDefaultTextShadowColor nil", w.pUser), "10, 20, 30, 40");
    EXPECT_EQ(Native("callAction nil 'go'", w.pUser), "true");
    EXPECT_EQ(Native("isActionRunning nil 'go'", w.pUser), "true");
    // The action is still running from the call two steps earlier, so a second start is refused
    // and logged and does not restart it.
    EXPECT_EQ(Native("callAction nil 'go'", w.pUser), "false");
    EXPECT_EQ(Log(), "warning 5 hud.callAction : action 'go' already running");
    // The distant user is refused without falling back to user 0, and silently: the next log check
    // expects the pauseAction line alone, so a warning from here would make it fail.
    EXPECT_EQ(Native("callAction d 'go'", w.pUser), "false");
    EXPECT_EQ(Native("stopAction nil 'go'", w.pUser), "");
    EXPECT_EQ(Native("isActionRunning nil 'go'", w.pUser), "false");
    EXPECT_EQ(Native("pauseAction nil 'gone'", w.pUser), "");
    EXPECT_EQ(Log(), "warning 5 hud.pauseAction : action 'gone' not found");
    // Results alone would not tell whose HUD was used. These counts place the component and the
    // timer with user 0 and show that the distant user's tree stayed empty.
    EXPECT_EQ(Tree(w.pUser)->GetElementCount(), 1u);
    EXPECT_EQ(Tree(w.pUser)->GetTimerCount(), 1u);
    EXPECT_EQ(Tree(w.pDistantUser)->GetElementCount(), 0u);
}

// Commands written natively, byte for byte; a handle argument is an 8-byte address in memory
TEST_F(AIScriptAPI_HUDNativeTest, CommandsBuiltNativelyMatchTheHandWrittenBytes)
{
    // Each row lists the steps and the whole code they should leave. In the first, command 13 is
    // 0D and 500 appears as the float bytes 00 00 FA 43, lowest byte first. Command numbers keep
    // one byte, so 300 gives 2C and -1 gives FF; the run-time argument 263 gives 07 in the same
    // way.
    struct Row { const char *pName; std::vector<const char *> aSteps; const char *pBytes; };
    const Row aRows[] = {
        { "sleep 500", { "beginActionCommand a 13", "pushActionCommandArgument a 500", "endActionCommand a" }, "0D 08 00 00 FA 43 FF" },
        { "true and abc", { "beginActionCommand a 29", "pushActionCommandArgument a true", "pushActionCommandArgument a 'abc'", "endActionCommand a" },
          "1D 01 01 09 04 00 00 00 61 62 63 00 FF" },
        { "nil and none", { "beginActionCommand a 7", "pushActionCommandArgument a nil", "pushActionCommandArgument a" },
          "07 0A 00 00 00 00 00 00 00 00 0A 00 00 00 00 00 00 00 00" },
        { "bytes", { "beginActionCommand a 300", "beginActionCommand a -1", "endActionCommand a" }, "2C FF FF" },
        { "run-time", { "beginActionCommand a 2", "pushActionCommandRuntimeArgument a 263", "pushActionCommandRuntimeArgument a '13'" }, "02 0B 07 0B 0D" },
        { "locked", { "pushActionCommandArgument a 5", "pushActionCommandRuntimeArgument a 7", "beginActionCommand c 13" }, "" },
    };
    // Used by the last row, which passes a component where an action is expected, and by the
    // address check after the loop.
    Native("newComponent u 1 'c'", w.pUser);
    for (const Row &r : aRows)
    {
        // Each row gets a new action. Commands append to the code, and some rows never end theirs,
        // so a shared action would carry bytes and an open command into the next row.
        Native("newAction u 'go'", w.pUser);
        w.TakeLog();
        for (const char *p : r.aSteps) Native(p, w.pUser);
        EXPECT_EQ(Hex(Tree(w.pUser)->GetActionFromTag("go")), r.pBytes) << r.pName;
        // The row has three steps but only two log lines are expected, and the empty byte string
        // shows that none of the three wrote anything. The log was emptied after newAction, so
        // these lines belong to the row.
        if (std::string(r.pName) == "locked") { EXPECT_EQ(w.TakeLog().size(), 2u); }
        Native("destroyAction a", w.pUser);
    }
    // The component's address comes back from the 8 bytes after the pointer tag
    Native("newAction u 'go'", w.pUser);
    Native("beginActionCommand a 7", w.pUser);
    Native("pushActionCommandArgument a c", w.pUser);
    const HUDAction *a = Tree(w.pUser)->GetActionFromTag("go");
    // One byte for the command, one for the argument's tag and eight for the address. This is an
    // assertion because the loop below reads up to index 9 and must not run past shorter code.
    ASSERT_EQ(a->GetCodeSize(), 10u);
    uint64_t iAddress = 0;
    // Puts the address together from bytes 2 to 9, lowest byte first. The cast to 64 bits has to
    // come before the shift: a promoted int could not be shifted by 32 or more.
    for (int i = 0; i < 8; ++i) iAddress |= uint64_t(a->GetCode().GetData()[2 + i]) << (8 * i);
    EXPECT_EQ(iAddress, uint64_t(reinterpret_cast<uintptr_t>(Tree(w.pUser)->GetElementFromTag("c"))));
}

// Call arguments: typed values kept in order, nil and handles skipped with a warning, four at most
TEST_F(AIScriptAPI_HUDNativeTest, CallArgumentsAreKeptByType)
{
    // The kinds follow from the first row: 1 is a boolean, 2 a number and 3 a text. A skipped
    // argument leaves no gap, so nil between 1 and 'x' still gives "2 3 1" and a count of 3. Of
    // five numbers the first four stay and the fifth is dropped with a warning, yet the call
    // itself succeeds.
    struct Row { const char *pArguments; uint32_t iCount; const char *pKinds, *pLog; };
    const Row aRows[] = {
        { " 1 'x' true", 3, "2 3 1", "" },
        { " 1 nil 'x' true", 3, "2 3 1", "warning 5 Unsupported argument type" },
        { " 1 2 3 4 5", 4, "2 2 2 2", "warning 5 hud.callAction : too many call arguments (max 4)" },
        { " u false", 1, "1", "warning 5 Unsupported argument type" },
    };
    for (const Row &r : aRows)
    {
        // A new action for each row is needed because callAction leaves it running, and a further
        // call on a running action would return false and keep none of the new arguments to check.
        Native("newAction u 'go'", w.pUser);
        w.TakeLog();
        EXPECT_EQ(Native(std::string("callAction u 'go'") + r.pArguments, w.pUser), "true") << r.pArguments;
        EXPECT_EQ(Log(), r.pLog) << r.pArguments;
        const HUDAction *a = Tree(w.pUser)->GetActionFromTag("go");
        // Stops the test before the pointer is used, should the action be gone after the call.
        ASSERT_NE(a, nullptr);
        std::string sKinds;
        for (uint32_t i = 0; i < a->GetCallArgumentCount(); ++i) sKinds += (i ? " " : "") + std::to_string(a->CallArgumentGet_Type(i));
        EXPECT_EQ(a->GetCallArgumentCount(), r.iCount) << r.pArguments;
        EXPECT_EQ(sKinds, r.pKinds) << r.pArguments;
        Native("destroyAction a", w.pUser);
    }
}

// Focus leaves a component that turns transparent, hidden or inactive; setFocus refuses those
TEST_F(AIScriptAPI_HUDNativeTest, FocusFollowsOpacityVisibilityAndActivity)
{
    Native("newComponent u 2 'b'", w.pUser);
    // Opacity 1 still counts as visible. 256 wraps to 0, so focus is lost, yet setFocus takes the
    // transparent component again and returns true. A hidden or inactive component both loses
    // focus and is refused afterwards.
    struct Row { const char *pChange, *pFocus, *pSetFocusAfter; };
    const Row aRows[] = {
        { "setComponentOpacity b 1", "<h:5>", "true" },
        { "setComponentOpacity b 256", "nil", "true" },
        { "setComponentVisible b false", "nil", "false" },
        { "setComponentActive b false", "nil", "false" },
    };
    for (const Row &r : aRows)
    {
        // Checks the starting point as well: if the previous row had left b hidden or inactive,
        // this would fail here and not confuse the results that follow.
        EXPECT_EQ(Native("setFocus b", w.pUser), "true") << r.pChange;
        Native(r.pChange, w.pUser);
        EXPECT_EQ(Native("getFocusedComponent u", w.pUser), r.pFocus) << r.pChange;
        EXPECT_EQ(Native("setFocus b", w.pUser), r.pSetFocusAfter) << r.pChange;
        // Undoes all three possible changes whichever one the row made, so that rows can be added
        // or reordered freely.
        Native("setComponentVisible b true", w.pUser);
        Native("setComponentActive b true", w.pUser);
        Native("setComponentOpacity b 255", w.pUser);
    }
}

// Event types 1 to 8 fill one slot each; other types change nothing; an unresolved action empties
TEST_F(AIScriptAPI_HUDNativeTest, EventHandlerSlots)
{
    Native("newComponent u 1 'c'", w.pUser);
    Native("newAction u 'go'", w.pUser);
    const HUDElement *c = Tree(w.pUser)->GetElementFromTag("c");
    const HUDAction *a = Tree(w.pUser)->GetActionFromTag("go");
    // Draws the eight slots as a string: 1 for the action "go", ? for some other action and 0 for
    // empty. The lambda reads the component afresh at each call, so it can be used after every
    // change.
    auto Filled = [&]( ) { std::string s; for (uint8_t i = 0; i < 8; ++i) s += c->GetEventHandler(i) == a ? '1' : (c->GetEventHandler(i) ? '?' : '0'); return s; };
    // Runs one step beyond both ends and one more below, so -1, 0 and 9 check that types outside 1
    // to 8 write to no slot, where a careless type - 1 would index outside the array.
    for (int iType = -1; iType <= 9; ++iType)
    {
        const std::string sType = std::to_string(iType);
        Native("addComponentEventHandler c " + sType + " a", w.pUser);
        const std::string sFilled = Filled();
        // Counts the filled slots without fixing which type uses which position. One type filling
        // two slots would fail, as would a type that fills none.
        const size_t n = std::count(sFilled.begin(), sFilled.end(), '1');
        EXPECT_EQ(n, (iType >= 1 && iType <= 8) ? 1u : 0u) << iType << " " << sFilled;
        Native("addComponentEventHandler c " + sType + " c", w.pUser);   // a component is no action
        // Holds for the types outside the range too, since they filled nothing. It also gives the
        // next pass an empty start, without which the count of one would be wrong from the second
        // valid type on.
        EXPECT_EQ(Filled(), "00000000") << iType;
    }
    Native("addComponentEventHandler c 3 a", w.pUser);
    // Removal by type must find the slot that adding with the same type filled. Type 3 is used for
    // both, so a different mapping in the two callbacks would leave a 1 behind.
    Native("removeComponentEventHandler c 3", w.pUser);
    EXPECT_EQ(Filled(), "00000000");
}

} // namespace
