// Package "hud" through the Lua harness: users 0 (__handle(3)) and 1 are local, user 2 distant. A
// resource sandbox holds one HUD template, "Menu": a container "panel" with a label "label", an
// action "go" and a timer "tick".
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "support/FakeInputSource.h"
#include "support/HUDTemplateWriter.h"
#include "support/ResourceSandbox.h"
#include "support/ScriptHarness.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ScriptCaseTest;

namespace {

// Copies the float's representation with memcpy, which is defined behaviour where reading it
// through a uint32_t pointer would not be. Comparing the bits is stricter than EXPECT_FLOAT_EQ,
// which accepts neighbours within 4 ULPs: 0x3F7FFFFF would pass there as 1.0f (0x3F800000), and
// -0.0f as 0.0f.
uint32_t Bits( float f ) { uint32_t i; memcpy(&i, &f, 4); return i; }

// Gives the scripts a sandbox holding "Menu", on top of the world the base class works with.
// Creating an instance of the template under a prefix tags its objects "prefix.name", so prefix
// "m" yields m.panel, m.label, m.go and m.tick: two components, one action and one timer. The
// counts expected in the tests below rest on these numbers.
class HUDCaseTest : public ScriptCaseTest
{
protected:
    void Prepare( VelmoTest::ScriptWorld & ) override
    {
        // The sandbox has to exist before the template is added to it at the end of this method.
        pBox = std::make_unique<VelmoTest::ResourceSandbox>(Kernel::kModeClient);
        VelmoTest::HUDTemplateRecords o;
        VelmoTest::HUDElementRecord e;
        // One record is filled twice and copied into the list at each push. The panel goes in
        // while sParent is still unset, so it has no parent; a field set here and not overwritten
        // would carry over into the label.
        e.sTag = "panel"; e.iKind = HUDElement::kComponentTypeContainer;
        o.aElements.push_back(e);
        // The parent is named by its tag, which must match the panel record pushed before. This
        // link makes the label a child, and a later test relies on it when destroying the panel
        // takes the label along.
        e.sTag = "label"; e.iKind = HUDElement::kComponentTypeLabel; e.sParent = "panel";
        o.aElements.push_back(e);
        o.aActions.push_back({ "go", { }, "" });
        o.aTimers.push_back({ "tick", 500, "" });
        pBox->AddResourceFile(Resource::kTypeHUDTemplate, "Menu", VelmoTest::HUDTemplateWriter::Write(o, 12).String());
    }
    // Drops the sandbox in this hook and not later, when the fixture's own members are destroyed.
    void Finish( VelmoTest::ScriptWorld & ) override { pBox.reset(); }

    // Sole owner of the sandbox; null until Prepare has run and again after Finish.
    std::unique_ptr<VelmoTest::ResourceSandbox> pBox;
};

// u, v: local users, d: distant user. The world gives user 0's tree one component of its own.
#define USERS "local H, u, v, d = hud, __handle(3), application.getUser(1), application.getUser(2) "

// Each row gives a name, a script and the expected text of its results. Handles print by kind, not
// by object: <h:5> is a component, <h:6> an action, <h:7> a timer. User 0's counts include the
// world's own component, so rows need a fresh world: in TemplateInstancesByPrefix 1 + 1 + 2 x 2 =
// 6, then 4 once "m" is destroyed. Numbers read as bytes wrap: opacity 300 gives 44, and Z order
// 276 gives 20, which sorts "z" between 10 and 30. A component type does not wrap: 257 is refused
// with nil.
const ScriptCase aCases[] = {
    { "NewComponentTagsOnlyWithAThirdArgument", "", 0,
      USERS "local c = H.newComponent(u, 1, 'box') local c2 = H.newComponent(u, 4) local c3 = H.newComponent(u, 4, 'box') "
            "local c4 = H.newComponent(u, 4, nil) "
            "return c, H.getComponentTag(c), H.getComponentTag(c2), c3, H.getComponentTag(c4), H.getComponentCount(u), H.getComponentCount(v), "
            "H.getComponent(u, 'box') ~= nil, H.newComponent(u, 257)",
      "<h:5>, \"box\", nil, nil, nil, 4, 0, true, nil", nullptr },
    { "NewActionTagsOnlyWithExactlyTwoArguments", "", 0,
      USERS "local a = H.newAction(u, 'go') local b = H.newAction(u, 'go2', 1) local c = H.newAction(u) local t = H.newTimer(u) "
            "return H.getActionTag(a), H.getActionTag(b), H.getActionTag(c), t, H.getActionCount(u), H.getTimerCount(u), H.newAction(u, 'go')",
      "\"go\", nil, nil, <h:7>, 3, 1, nil", nullptr },
    { "DistantAndUnresolvedUsersGiveDefaults", "", 0,
      USERS "return H.newComponent(d, 1), H.newAction(d, 'x'), H.newTimer(d), H.getComponentCount(d), H.getComponentCount(nil), "
            "H.getComponentAt(u, 1), H.checkValidity(d), H.checkValidity(nil), H.newTemplateInstance(d, 'Menu', 'm'), "
            "H.newTemplateInstance(nil, 'Menu', 'm'), H.getComponent(d, 'x'), H.getActionCount(__handle(2))",
      "nil, nil, nil, 0, 0, nil, false, false, false, false, nil, 0", "" },
    { "EnumerationIndexesAreUnsigned", "", 0,
      USERS "H.newComponent(u, 1) H.newComponent(u, 1) H.newAction(u) H.newTimer(u) "
            "return H.getComponentAt(u, 2), H.getComponentAt(u, 3), H.getComponentAt(u, -1), H.getActionAt(u, 0), H.getActionAt(u, 1), "
            "H.getTimerAt(u, 0), H.getTimerAt(u, -1), H.getComponentAt(v, 0)",
      "<h:5>, nil, nil, <h:6>, nil, <h:7>, nil, nil", "" },
    { "TagsAreTexts", "", 0,
      USERS "H.newComponent(u, 1, '12') H.newAction(u, 'go') H.newComponent(u, 1, '') "
            "return H.getComponent(u, 12), H.getComponent(u, 'x'), H.getComponent(u), H.getAction(u, 'go'), H.getAction(v, 'go'), "
            "H.getComponentTag(H.getComponent(u, ''))",
      "<h:5>, nil, nil, <h:6>, nil, \"\"", "" },
    { "DestroyedObjectsResolveToNothing", "", 0,
      USERS "local c = H.newComponent(u, 1, 'a') local a = H.newAction(u, 'b') local t = H.newTimer(u) "
            "H.destroyComponent(c) H.destroyAction(a) H.destroyTimer(t) H.destroyComponent(c) H.destroyAction(a) H.destroyTimer(t) "
            "return H.getComponentTag(c), H.getActionTag(a), H.getComponentCount(u), H.getActionCount(u), H.getTimerCount(u), H.checkValidity(u)",
      "nil, nil, 1, 0, 0, true", "" },
    { "HandlesOfOtherKindsAreNothing", "", 0,
      USERS "local a = H.newAction(u, 'go') local c = H.newComponent(u, 1, 'box') local t = H.newTimer(u) "
            "H.destroyComponent(a) H.destroyAction(c) H.destroyTimer(c) H.destroyComponent(u) "
            "return H.getComponentTag(a), H.getActionTag(c), H.getComponentTag(u), H.getComponentCount(c), H.getComponentCount(u), "
            "H.getActionCount(u), H.getTimerCount(u)",
      "nil, nil, nil, 0, 2, 1, 1", "" },
    // NaN and 2^40 read index 0
    { "HostileArgumentsAreQuiet", "", 0,
      USERS "H.destroyTemplateInstance(u, {}) H.destroyComponent({}) H.setInitialAction(u, {}) H.checkValidity(0/0) "
            "return H.newComponent(d, {}, {}), H.getComponentAt(u, 0/0), H.getComponent(u, {}), H.newTemplateInstance(u, {}, {}), "
            "H.getComponentTag('x'), H.getComponentAt(u, 2^40), H.newTemplateInstance(u, string.rep('a', 5000), 'p')",
      "nil, <h:5>, nil, false, nil, <h:5>, false", nullptr },
    { "Constants", "", 0,
      "local H = hud return H.kComponentTypeCheck, H.kComponentTypeSlider, H.kCursorShapeIBeam, H.kEventTypeLooseFocus, "
      "H.kEventTypeKeyUp, H.kOriginBottomRight, H.kWaveTypeSinusNoise, H.kFilteringModeBilinearNoMipmaps, H.kAddressingModeClamp, "
      "H.kShapeTypeEllipsoid, H.kUnitTypePixels, H.kKeyLeft",
      "15, 11, 7, 8, 1, 8, 6, 4, 1, 2, 1, 3", "" },
    { "TemplateInstancesByPrefix", "", 0,
      USERS "H.newComponent(u, 1, 'm') "
            "local a, b, c, e, f, g = H.newTemplateInstance(u, 'Menu', 'm'), H.newTemplateInstance(u, 'Menu', 'm2'), "
            "H.newTemplateInstance(u, 'Menu'), H.newTemplateInstance(u, 'Nope', 'x'), H.newTemplateInstance(u, '', 'x'), "
            "H.newTemplateInstance(u, nil, 'x') "
            "local n, l = H.getComponentCount(u), H.getComponent(u, 'm.label') "
            "H.destroyTemplateInstance(u, 'm') "
            "return a, b, c, e, f, g, n, H.getComponentCount(u), H.getComponent(u, 'm.panel'), H.getComponentTag(l), H.getComponent(u, 'm2.label') ~= nil, "
            "H.getComponent(u, 'm') ~= nil, H.getActionCount(u), H.getTimerCount(u), H.getAction(u, 'm2.go') ~= nil, "
            "H.newTemplateInstance(u, 'Menu', ''), H.getComponent(u, '.panel') ~= nil",
      "true, true, false, false, false, false, 6, 4, nil, nil, true, true, 1, 1, true, true, true", nullptr },
    { "ShadowColourCursorAndRecordsWithoutFunction", "", 0,
      USERS "H.setDefaultTextShadowColor(u, 256, 1, 2, -1) H.setDefaultTextShadowColor(d, 9, 9, 9, 9) "
            "local r, g, b, a = H.getDefaultTextShadowColor(u) H.setCursorPosition(u, 50, 100) H.setCursorPosition(d, 0, 0) "
            "local x, y = H.getCursorPosition(u) local dx, dy = H.getCursorPosition(d) local dr, dg, db, da = H.getDefaultTextShadowColor(d) "
            "return r, g, b, a, x, y, dx, dy, dr, dg, db, da, H.setDefaultFocusedBorderColor(u, 1, 2, 3, 4)",
      "0, 1, 2, 255, 50, 100, 50, 50, 0, 0, 0, 0", "" },
    { "FocusFontsAndBanks", "", 0,
      USERS "local c, h = H.newComponent(u, 6), H.newComponent(u, 6) "
            "return H.setFocus(c), H.killFocus(u), H.killFocus(u), H.killFocus(d), H.setFocus(nil), H.setFocus(u), "
            "H.setDefaultFont(u, ''), H.setDefaultFont(u, 'NoFont'), H.getDefaultFontName(u), H.setDefaultFont(d, ''), H.getDefaultFontName(d), "
            "H.setSoundBank(u, ''), H.setSoundBank(u), H.setSoundBank(u, 'NoBank'), H.getSoundBankName(u), H.setSoundBank(d, ''), "
            "H.isSoundPlaying(u, 0), H.isSoundPaused(u, 0), H.getSoundPlaybackProgress(u, 0), H.getSoundName(u, 0)",
      "true, true, true, false, false, false, true, false, \"\", false, \"\", true, true, false, \"\", false, false, false, 0, \"\"", nullptr },
    { "ContainersRefuseCyclesOtherTreesAndOtherTypes", "", 0,
      USERS "local a, b, l, o = H.newComponent(u, 1), H.newComponent(u, 1), H.newComponent(u, 4), H.newComponent(v, 1) "
            "local c = H.newComponent(u, 1) H.setComponentContainer(c, b) "
            "return H.setComponentContainer(b, a), H.setComponentContainer(a, b), H.setComponentContainer(a, c), H.setComponentContainer(a, a), "
            "H.setComponentContainer(b, l), H.setComponentContainer(b, o), H.setComponentContainer(o, a), H.getComponentContainer(b) ~= nil, "
            "H.getContainerChildCount(a), H.setComponentContainer(b), H.setComponentContainer(b), H.getComponentContainer(b), "
            "H.getContainerChildCount(a), H.getContainerChildCount(l), H.setComponentContainer(nil, a)",
      "true, false, false, false, false, false, false, true, 1, true, false, nil, 0, 0, false", "" },
    { "ZOrderSortsSiblings", "", 0,
      USERS "local a = H.newComponent(u, 1) local x, y, z = H.newComponent(u, 4, 'x'), H.newComponent(u, 4, 'y'), H.newComponent(u, 4, 'z') "
            "H.setComponentZOrder(x, 30) H.setComponentZOrder(y, 10) H.setComponentZOrder(z, 276) "
            "H.setComponentContainer(x, a) H.setComponentContainer(y, a) H.setComponentContainer(z, a) "
            "local t0, t1, t2 = H.getComponentTag(H.getContainerChildAt(a, 0)), H.getComponentTag(H.getContainerChildAt(a, 1)), H.getComponentTag(H.getContainerChildAt(a, 2)) "
            "H.setComponentZOrder(y, 40) "
            "return t0, t1, t2, H.getComponentTag(H.getContainerChildAt(a, 2)), H.getContainerChildAt(a, 3), H.getContainerChildAt(a, -1), "
            "H.getComponentZOrder(z), H.getComponentZOrder(nil), H.getComponentType(a), H.getComponentType(nil)",
      "\"y\", \"z\", \"x\", \"y\", nil, nil, 20, nil, 1, nil", "" },
    // Angles within single-precision rounding (the tree reduces them)
    { "PositionSizeRotationAndOrigin", "", 0,
      USERS "local c = H.newComponent(u, 1) H.setComponentPosition(c, 0, 100) H.setComponentSize(c, 33, 200) H.setComponentRotation(c, 450) "
            "local r1 = H.getComponentRotation(c) H.setComponentRotation(c, -450) H.setComponentOrigin(c, 263) "
            "local px, py = H.getComponentPosition(c) local sx, sy = H.getComponentSize(c) local nx, ny = H.getComponentPosition(nil) "
            "local zx, zy = H.getComponentSize(nil) H.setContainerClipChildren(c, 1) "
            "return px, py, sx, sy, string.format('%.4f', r1), string.format('%.4f', H.getComponentRotation(c)), H.getComponentOrigin(c), nx, ny, zx, zy, H.getComponentRotation(nil), "
            "H.getComponentOrigin(nil), H.getContainerClipChildren(c), H.getContainerClipChildren(nil), H.setComponentPositionUnits(c, 1)",
      "0, 100, 33, 200, \"90.0000\", \"-90.0000\", 7, 50, 50, 0, 0, 0, 0, true, false", "" },
    { "ScreenSpaceCornersIgnoreRotations", "", 0,
      USERS "local a, b = H.newComponent(u, 1), H.newComponent(u, 1) H.setComponentPosition(a, 50, 50) H.setComponentSize(a, 100, 100) "
            "H.setComponentRotation(a, 33) "
            "local x0, y0 = H.getComponentScreenSpaceBottomLeftCorner(a) local x1, y1 = H.getComponentScreenSpaceTopRightCorner(a) "
            "H.setComponentSize(a, 50, 50) H.setComponentPosition(b, 50, 50) H.setComponentSize(b, 100, 100) H.setComponentContainer(b, a) "
            "local x2, y2 = H.getComponentScreenSpaceTopLeftCorner(b) local x3, y3 = H.getComponentScreenSpaceBottomRightCorner(b) "
            "local x4, y4 = H.getComponentScreenSpaceCenter(b) local n1, n2 = H.getComponentScreenSpaceCenter(nil) "
            "return x0, y0, x1, y1, x2, y2, x3, y3, x4, y4, n1, n2",
      "0, 0, 100, 100, 25, 75, 75, 25, 50, 50, nil, nil", "" },
    { "MatchingStaysInOneTree", "", 0,
      USERS "local a, b, o = H.newComponent(u, 1), H.newComponent(u, 1), H.newComponent(v, 1) H.setComponentPosition(a, 20, 30) "
            "H.setComponentSize(a, 10, 10) H.setComponentSize(b, 4, 4) "
            "H.matchComponentScreenSpaceBottomLeftCorner(b, a) local x, y = H.getComponentPosition(b) "
            "H.setComponentPosition(o, 90, 90) H.matchComponentScreenSpaceCenter(o, a) local ox, oy = H.getComponentPosition(o) "
            "H.setComponentContainer(b, H.newComponent(u, 1)) "
            "return string.format('%.4f %.4f', x, y), ox, oy, H.setComponentOffscreenOutput(b, 'RT'), H.setComponentOffscreenOutput(a, ''), H.setComponentOffscreenOutput(nil, 'RT')",
      "\"15.0000 25.0000\", 90, 90, false, false, false", "" },
    { "AppearanceConversions", "", 0,
      USERS "local c = H.newComponent(u, 1) H.setComponentOpacity(c, 300) H.setComponentBackgroundColor(c, 256, 1, 2, -1) "
            "H.setComponentForegroundColor(c, 10, 20, 30, 40) H.setComponentBorderColor(c, 1.9, '2', nil, 511) "
            "H.setComponentShapeRoundRectangleCornerRadius(c, 80) "
            "local o = H.getComponentOpacity(c) local r, g, b, a = H.getComponentBackgroundColor(c) local fr, fg, fb, fa = H.getComponentForegroundColor(c) "
            "local br, bg, bb, ba = H.getComponentBorderColor(c) local k1 = H.getComponentShapeRoundRectangleCornerRadius(c) "
            "H.setComponentShapeRoundRectangleCornerRadius(c, -1) local k2 = H.getComponentShapeRoundRectangleCornerRadius(c) "
            "H.setComponentShapeRoundRectangleCornerRadius(c, 256) local k3 = H.getComponentShapeRoundRectangleCornerRadius(c) "
            "H.setComponentShapeRoundRectangleCornerRadius(c, 20) local k4 = H.getComponentShapeRoundRectangleCornerRadius(c) "
            "H.setComponentShapeEllipseMaxAngle(c, 720) H.setComponentOpacityWaveModifier(c, 1, 0.5, 0.5, 0, 2) "
            "local nr, ng, nb, na = H.getComponentBorderColor(nil) "
            "return o, r, g, b, a, fr, fg, fb, fa, br, bg, bb, ba, k1, k2, k3, string.format('%.4f', k4), "
            "string.format('%.3f', H.getComponentShapeEllipseMaxAngle(c)), H.getComponentShapeEllipseMaxAngle(nil), "
            "H.getComponentShapeEllipseMinAngle(nil), H.getComponentOpacity(nil), nr, ng, nb, na",
      "44, 0, 1, 2, 255, 10, 20, 30, 40, 1, 2, 0, 255, 50, 50, 0, \"20.0000\", \"720.000\", 360, 0, 0, 0, 0, 0, 0", "" },
    { "ImageModesAndDefaults", "", 0,
      USERS "local c = H.newComponent(u, 1) H.setComponentBackgroundImageAddressingMode(c, H.kAddressingModeRepeat, H.kAddressingModeClamp) "
            "H.setComponentBackgroundImageFilteringMode(c, 259) H.setComponentFillMode(c, 2) H.setComponentBlendMode(c, 1) "
            "H.setComponentShapeType(c, 2) H.setComponentBackgroundImageUVOffset(c, 0.25, -3) H.setComponentBackgroundImageUVScale(c, 2, 4) "
            "local au, av = H.getComponentBackgroundImageAddressingMode(c) local ou, ov = H.getComponentBackgroundImageUVOffset(c) "
            "local su, sv = H.getComponentBackgroundImageUVScale(c) local nu, nv = H.getComponentBackgroundImageUVOffset(nil) "
            "local mu, mv = H.getComponentBackgroundImageUVScale(nil) local du, dv = H.getComponentBackgroundImageAddressingMode(nil) "
            "return au, av, H.getComponentBackgroundImageFilteringMode(c), H.getComponentFillMode(c), H.getComponentBlendMode(c), "
            "H.getComponentShapeType(c), ou, ov, su, sv, nu, nv, mu, mv, du, dv, H.getComponentBackgroundImageFilteringMode(nil), "
            "H.getComponentFillMode(nil), H.setComponentBackgroundImage(c, ''), H.setComponentBackgroundImage(c, 'NoImage'), "
            "H.getComponentBackgroundImageName(c), H.setComponentBackgroundImage(nil, ''), H.getComponentBackgroundImageName(nil)",
      "0, 1, 3, 2, 1, 2, 0.25, -3, 2, 4, 1, 1, 1, 1, 1, 1, 4, 0, true, false, \"\", false, \"\"", nullptr },
    { "StateFlags", "", 0,
      USERS "local c = H.newComponent(u, 1) H.setComponentVisible(c) H.setComponentActive(c, 0) H.setComponentAspectInvariant(c, true) "
            "H.setComponentIgnoredByMouse(c, 'yes') H.setComponentAdjustedToNearestPixels(c, true) "
            "return H.isComponentVisible(c), H.isComponentActive(c), H.isComponentAspectInvariant(c), H.isComponentIgnoredByMouse(c), "
            "H.isComponentIgnoredByMouse(nil), H.isComponentVisible(nil), H.isComponentVisible(H.newComponent(u, 1))",
      "false, true, true, true, false, false, true", "" },
};

// Binds the table to HUDCaseTest, because rows such as TemplateInstancesByPrefix need the "Menu"
// template from the fixture's sandbox.
VELMO_SCRIPT_CASES(HUDCaseTest, HUD, aCases)

// Without a user the creation functions and tag lookups take the game's default user
TEST_F(HUDCaseTest, FallbackToTheDefaultUser)
{
    // The default player's tree is fetched natively, so the checks after the script look at that
    // tree directly and don't depend on the script's own lookups. The assertions stop the test
    // before a null game or player is dereferenced.
    const Game *g = Kernel::GetInstance()->GetCurrentGame();
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->GetDefaultPlayer(), nullptr);
    HUDTree *t = g->GetDefaultPlayer()->GetHUDTree();
    // The fallback is not general. Creating and looking up by tag with nil reach the default user,
    // and newTimer does so even without an argument, but getComponentCount(nil) answers 0 although
    // "fb" has just been created.
    EXPECT_EQ(w->Call("local c = hud.newComponent(nil, 2, 'fb') local a = hud.newAction(nil, 'fa') hud.newTimer() "
                      "hud.setInitialAction(nil, a) "
                      "return hud.getComponent(nil, 'fb') ~= nil, hud.getAction(nil, 'fa') ~= nil, hud.getComponentCount(nil)"),
              "true, true, 0");
    // Asserted, not just expected, because the next line dereferences the element.
    ASSERT_NE(t->GetElementFromTag("fb"), nullptr);
    // The script passed the plain number 2 as the type, so this also ties that number to the
    // button type.
    EXPECT_EQ(t->GetElementFromTag("fb")->GetType(), HUDElement::kComponentTypeButton);
    EXPECT_NE(t->GetActionFromTag("fa"), nullptr);
    // Exactly one, so the default user's tree must hold no timer before the script runs.
    EXPECT_EQ(t->GetTimerCount(), 1u);
}

// Handles made earlier in the call die with their objects, whatever destroys them
TEST_F(HUDCaseTest, ContainerChildrenAndTemplateObjectsDieWithTheirHandles)
{
    // Destroying "m.panel" takes its child "m.label" along, so the label's handle, fetched
    // earlier, no longer yields a tag. The action and timer of "m" are not children of the panel
    // and survive. Instance "n" then comes and goes as a whole, which kills the handle to "n.go".
    // What remains is one timer (m.tick), one action (m.go) and one component, the world's own.
    EXPECT_EQ(w->Call(USERS "H.newTemplateInstance(u, 'Menu', 'm') local l, p = H.getComponent(u, 'm.label'), H.getComponent(u, 'm.panel') "
                            "H.destroyComponent(p) local r1 = H.getComponentTag(l) "
                            "H.newTemplateInstance(u, 'Menu', 'n') local g = H.getAction(u, 'n.go') "
                            "H.destroyTemplateInstance(u, 'n') "
                            "return r1, H.getActionTag(g), H.getTimerCount(u), H.getActionCount(u), H.getComponentCount(u), H.checkValidity(u)"),
              "nil, nil, 1, 1, 1, true");
}

// Sounds of a bank set on user 0's tree: sound 0 "Shot", no sound 1
TEST_F(HUDCaseTest, SoundsGoThroughTheTreesChannels)
{
    // The factory needs a way to build sound resources before "Shot" can be created below. The
    // lambda captures nothing, so it converts to a plain function pointer. The setting is static
    // and outlives this fixture, which is why the end of the test puts it back to null.
    ResourceFactory::SetCreateFunction(Resource::kTypeSound, []( ) -> Resource * { SNDSound *p = nullptr; SNDSound::Create(&p); return p; });
    SoundBank *b = nullptr;
    // The test receives a reference of its own here and gives it up once the tree has the bank.
    ASSERT_TRUE(SoundBank::Create(&b));
    Resource *r = Kernel::GetInstance()->pResourceFactory->CreatePersistantResource(Resource::kTypeSound, String("Shot"));
    ASSERT_NE(r, nullptr);
    // The factory returns the base type. The downcast holds because the create function registered
    // above builds an SNDSound for this resource type.
    b->SetSound(0, static_cast<SNDSound *>(r));
    // Gives up the test's reference only after the bank has been handed the sound. The bank must
    // keep it alive from here on, since the scripts below still play it and read its name.
    r->Release();
    // This is the tree the scripts reach through u, so the bank set natively here is the one that
    // playSound(u, ...) uses.
    HUDTree *t = w->pUser->GetHUDTree();
    t->SetSoundBank(b);
    // Same order as for the sound: hand over first, release second. Releasing before SetSoundBank
    // could destroy the bank while it is still needed.
    b->Release();
    // Takes the audio calls recorded since the last take and keeps those that start with "play" or
    // mention a volume or a loop, one per line. Taking empties the record, so each use sees only
    // what happened after the one before; an extra call between a script and its check would
    // swallow the evidence.
    auto Calls = [&]( ) { std::string s; for (const std::string &c : w->oAudio.Take()) if (c.rfind("play", 0) == 0 || c.find("volume") != std::string::npos || c.find("loop") != std::string::npos) s += c + "\n"; return s; };
    // The result is thrown away on purpose: calls recorded during set-up must not count as calls
    // made by the first script.
    Calls();

    // Full volume once; playing again, a distant user and an index without a sound change nothing
    EXPECT_EQ(w->Call(USERS "H.playSound(u, 0, 510, false) H.playSound(u, 0, 10, true) H.playSound(d, 0, 255) H.playSound(u, 1, 255) "
                            "return H.isSoundPlaying(u, 0), H.isSoundPaused(u, 0), H.getSoundName(u, 0), H.getSoundName(u, 1), "
                            "H.isSoundPlaying(u, 7), H.isSoundPlaying(d, 0)"),
              "true, false, \"Shot\", \"\", false, false");
    // Stored because two checks read it and a second take would come back without these calls.
    const std::string sFirst = Calls();
    // Volume 510 is held to 1 and loop flag false reads as "once", which gives "Shot 1 once". The
    // second playSound, with volume 10 and looping, must not replace this.
    EXPECT_NE(sFirst.find("play sound Shot 1 once"), std::string::npos) << sFirst;
    // Searches again from one character past the first match, so a second start of the sound would
    // be found. If there were no match at all, npos + 1 wraps to 0 and this check would pass, so
    // it means something only together with the one before it.
    EXPECT_EQ(sFirst.find("play sound Shot", sFirst.find("play sound Shot") + 1), std::string::npos) << sFirst;

    // Paused, then played again: resumed with the new volume (held to 0) and loop flag
    EXPECT_EQ(w->Call(USERS "H.pauseSound(u, 0) local p = H.isSoundPaused(u, 0) H.playSound(u, 0, -20, true) return p, H.isSoundPaused(u, 0)"),
              "true, false");
    // Resuming must not start the sound a second time. The earlier take emptied the record, so a
    // "play sound" found here could only come from the pause and resume script.
    EXPECT_EQ(Calls().find("play sound"), std::string::npos);
    // Stopping differs from pausing: the sound no longer counts as playing and its progress reads
    // 0.
    EXPECT_EQ(w->Call(USERS "H.stopSound(u, 0) return H.isSoundPlaying(u, 0), H.getSoundPlaybackProgress(u, 0)"), "false, 0");
    // Taking the bank away succeeds and leaves the tree without one, so index 0, which gave "Shot"
    // before, now has no name.
    EXPECT_EQ(w->Call(USERS "return H.setSoundBank(u, ''), H.getSoundBankName(u), H.getSoundName(u, 0)"), "true, \"\", \"\"");
    EXPECT_EQ(t->GetSoundBank(), nullptr);
    // Undoes the static registration made at the start, so that it does not reach into other
    // tests.
    ResourceFactory::SetCreateFunction(Resource::kTypeSound, nullptr);
}

// Hiding, deactivating or making transparent the focused component drops the focus; another one
// leaves it
TEST_F(HUDCaseTest, FocusFollowsVisibilityActivityAndOpacity)
{
    HUDTree *t = w->pUser->GetHUDTree();
    // Component "b" is hidden and made transparent while "a" holds the focus, which must stay
    // where it is. "b" is left in that state for the last check of this test.
    EXPECT_EQ(w->Call(USERS "local a, b = H.newComponent(u, 6, 'a'), H.newComponent(u, 6, 'b') "
                            "local f = H.setFocus(a) H.setComponentVisible(b, false) H.setComponentOpacity(b, 0) return f"), "true");
    // The tree outlives a single Call, so the focus given by the script can be read natively
    // afterwards.
    EXPECT_EQ(t->GetFocusedElement(), t->GetElementFromTag("a"));
    // One way of losing the focus per entry. The nil reads as false, and opacity 256 wraps to 0 as
    // a byte, so the last entry makes the component fully transparent and not opaque.
    const char *aDrops[] = { "H.setComponentVisible(a, nil)", "H.setComponentActive(a, false)", "H.setComponentOpacity(a, 256)" };
    for (const char *p : aDrops)
    {
        // Lua locals end with their call, so "a" is fetched again by tag. Visibility, activity and
        // opacity are all restored first, because the previous round left one of them off and
        // setFocus could then fail. f is stored before the dropping step: "true" proves the focus
        // was really gained, so the null below is the work of that step alone.
        EXPECT_EQ(w->Call(std::string(USERS "local a = H.getComponent(u, 'a') H.setComponentVisible(a, true) H.setComponentActive(a, true) "
                                            "H.setComponentOpacity(a, 255) local f = H.setFocus(a) ") + p + " return f"), "true") << p;
        EXPECT_EQ(t->GetFocusedElement(), nullptr) << p;
    }
    // "b" still carries the state from the first script, and a hidden component is refused the
    // focus.
    EXPECT_EQ(w->Call(USERS "return H.setFocus(H.getComponent(u, 'b'))"), "false");  // hidden
}

// Event types 1 to 8 name the eight slots; a nil action or the remover empties one, other types do nothing
TEST_F(HUDCaseTest, EventHandlersFillTheirSlots)
{
    HUDTree *t = w->pUser->GetHUDTree();
    // The loop puts a1 to a8 into slots 1 to 8. Types 0, 9 and 2^32 + 1 must change nothing, type
    // 2 is then overwritten with a3, and slots 5 and 6 are emptied in the two possible ways. The
    // script returns nothing, hence the empty expected text.
    EXPECT_EQ(w->Call(USERS "local c = H.newComponent(u, 1, 'c') "
                            "for k = 1, 8 do H.addComponentEventHandler(c, k, H.newAction(u, 'a' .. k)) end "
                            "H.addComponentEventHandler(c, 0, H.getAction(u, 'a1')) H.addComponentEventHandler(c, 9, H.getAction(u, 'a1')) "
                            "H.addComponentEventHandler(c, 2^32 + 1, H.getAction(u, 'a8')) "
                            "H.addComponentEventHandler(c, 2, H.getAction(u, 'a3')) H.addComponentEventHandler(c, 5, nil) "
                            "H.removeComponentEventHandler(c, 6) H.removeComponentEventHandler(c, 9)"), "");
    // Handlers are compared as pointers with the actions found by tag in the same tree, so a match
    // means the very same action object.
    const HUDElement *c = t->GetElementFromTag("c");
    ASSERT_NE(c, nullptr);
    // Still a1. Had 2^32 + 1 been cut down to 32 bits, it would have become type 1 and this slot
    // would hold a8.
    EXPECT_EQ(c->GetEventHandlerOnKeyUp(), t->GetActionFromTag("a1"));
    EXPECT_EQ(c->GetEventHandlerOnKeyDown(), t->GetActionFromTag("a3"));      // replaced
    // One action may serve several slots: a3 stays here although it also took over the key-down
    // slot.
    EXPECT_EQ(c->GetEventHandlerOnKeyRight(), t->GetActionFromTag("a3"));
    EXPECT_EQ(c->GetEventHandlerOnKeyLeft(), t->GetActionFromTag("a4"));
    // Emptied by adding a nil action for type 5; the next slot, type 6, is emptied by the remover.
    EXPECT_EQ(c->GetEventHandlerOnMouseEnter(), nullptr);
    EXPECT_EQ(c->GetEventHandler(HUDElement::kHandlerMouseLeave), nullptr);
    EXPECT_EQ(c->GetEventHandlerOnGainFocus(), t->GetActionFromTag("a7"));
    EXPECT_EQ(c->GetEventHandlerOnLooseFocus(), t->GetActionFromTag("a8"));
}

// The kernel's input device is initialised: the system mouse follows a local user's cursor only
TEST_F(HUDCaseTest, SetCursorPositionMovesTheSystemMouse)
{
    // The client area gets an origin other than 0 and unequal sides, so an added offset or swapped
    // axes would show in the warp position below.
    FakeInputSource oSource;
    oSource.iClientX = 100; oSource.iClientY = 50; oSource.iClientWidth = 200; oSource.iClientHeight = 100;
    int iWindow = 0;
    // The address of a local serves as the window handle. The device must let go of it before this
    // function returns, which the last line takes care of.
    INPDevice::SetWindow(&iWindow);
    INPDevice *d = Kernel::GetInstance()->pINPDevice;
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->IsInitialized());
    // Mouse handling is switched on and the device updated once before the script moves the
    // cursor; the end of the test switches it off again because the device belongs to the kernel
    // and not to this test.
    d->EnableMouseHandling();
    d->Update();
    EXPECT_EQ(w->Call(USERS "H.setCursorPosition(u, 75, 25) H.setCursorPosition(d, 0, 0) return H.getCursorPosition(u)"), "75, 25");
    // Asserted because the next line reads element 0.
    ASSERT_EQ(oSource.aWarps.size(), 1u);                           // the distant user's call moved nothing
    // Script coordinates are percentages counted from the bottom left, the warp is in pixels from
    // the top left of the client area: x = 75% of 200 = 150, y = 100 - 25% of 100 = 75. The client
    // origin is not added, which would give 250 and 125.
    EXPECT_EQ(oSource.aWarps[0], std::make_pair(150, 75));
    EXPECT_FLOAT_EQ(d->GetMousePos().x, 0.5f);                      // 75 x 0.02 - 1 in single precision
    EXPECT_FLOAT_EQ(d->GetMousePos().y, -0.5f);
    EXPECT_TRUE(w->pUser->GetHUDTree()->HasCursorPositionBeenChangedByScript());
    // Without a user the position reads as the centre, 50 and 50, and not as user 0's 75 and 25.
    // Leaving out the second argument of setCursorVisible counts as false, so the cursor is
    // hidden.
    EXPECT_EQ(w->Call(USERS "H.forceCursorShape(u, 262) H.setCursorVisible(u) return H.getCursorPosition(nil)"), "50, 50");
    EXPECT_FALSE(w->pUser->GetHUDTree()->IsCursorVisible());
    d->DisableMouseHandling();
    // Clears the handle while iWindow still exists, so the device is not left with a dangling
    // pointer.
    INPDevice::SetWindow(nullptr);
}

// Conversions: bits computed apart from the code
TEST(AIScriptAPI_HUDConversions, ExactValues)
{
    // The conversions are static functions, so this is a plain TEST without a script world or
    // sandbox.
    typedef AIScriptAPI_HUD P;
    struct Row { const char *pName; float fGot; uint32_t iBits; };
    // The last bits fix how each result is computed. 50 x 0.02f is about 0.99999998; subtracting 1
    // without rounding the product first leaves -2.2e-8 (0xB2C00000), whereas a rounded product
    // would be 1 and give 0. Size 33 ends in C2 because it is multiplied by 0.02f; dividing by 50
    // would end in C3. Corner radii stop at 0.5, so 80 and the byte 255 made from -1 give the same
    // value, while 256 wraps to 0. Volumes are held to 0 to 1, and NaN becomes 0.
    const Row aRows[] = {
        { "position 100",   P::PositionFromScript(100.0f),          0x3F7FFFFFu },   // 0.99999994
        { "position 50",    P::PositionFromScript(50.0f),           0xB2C00000u },
        { "position 0",     P::PositionFromScript(0.0f),            0xBF800000u },
        { "back to 100",    P::PositionToScript(P::PositionFromScript(100.0f)), 0x42C80000u },
        { "size 33",        P::SizeFromScript(33.0f),               0x3F28F5C2u },
        { "size back",      P::SizeToScript(1.0f),                  0x42480000u },
        { "angle 90",       P::AngleFromScript(90.0f),              0x3FC90FDBu },
        { "angle back",     P::AngleToScript(P::AngleFromScript(90.0f)), 0x42B40000u },
        { "volume 127.5",   P::VolumeFromScript(127.5f),            0x3F000000u },
        { "volume 100",     P::VolumeFromScript(100.0f),            0x3EC8C8CAu },
        { "volume 510",     P::VolumeFromScript(510.0f),            0x3F800000u },
        { "volume -20",     P::VolumeFromScript(-20.0f),            0x00000000u },
        { "volume NaN",     P::VolumeFromScript(std::nanf("")),     0x00000000u },
        { "progress half",  P::ProgressToScript(0.5f),              0x42FF0000u },   // 127.5
        { "corner 30",      P::CornerRadiusFromScript(30),          0x3E999999u },
        { "corner 80",      P::CornerRadiusFromScript(80),          0x3F000000u },
        { "corner -1",      P::CornerRadiusFromScript(uint8_t(-1)), 0x3F000000u },
        { "corner 256",     P::CornerRadiusFromScript(uint8_t(256)), 0x00000000u },
        { "corner back",    P::CornerRadiusToScript(0.5f),          0x42480000u },
    };
    // The row's name is printed on failure, and EXPECT lets the remaining rows run, so one changed
    // conversion does not hide another.
    for (const Row &r : aRows) EXPECT_EQ(Bits(r.fGot), r.iBits) << r.pName;
    // Red lands in the highest byte and alpha in the lowest. 256 wraps to 0 and -1 to 255, so the
    // bytes are 00, 01, 02, FF.
    EXPECT_EQ(P::ColorFromBytes(uint8_t(256), 1, 2, uint8_t(-1)), 0x000102FFu);
}

} // namespace
