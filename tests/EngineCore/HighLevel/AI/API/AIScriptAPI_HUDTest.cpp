// Package "hud" through the Lua harness: users 0 (__handle(3)) and 1 are local, user 2 distant. A
// resource sandbox holds one HUD template, "Menu": a container "panel" with a label "label", an
// action "go" and a timer "tick".
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "support/HUDTemplateWriter.h"
#include "support/ResourceSandbox.h"
#include "support/ScriptHarness.h"

#include <cmath>
#include <cstring>
#include <memory>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ScriptCaseTest;

namespace {

uint32_t Bits( float f ) { uint32_t i; memcpy(&i, &f, 4); return i; }

class HUDCaseTest : public ScriptCaseTest
{
protected:
    void Prepare( VelmoTest::ScriptWorld & ) override
    {
        pBox = std::make_unique<VelmoTest::ResourceSandbox>(Kernel::kModeClient);
        VelmoTest::HUDTemplateRecords o;
        VelmoTest::HUDElementRecord e;
        e.sTag = "panel"; e.iKind = HUDElement::kComponentTypeContainer;
        o.aElements.push_back(e);
        e.sTag = "label"; e.iKind = HUDElement::kComponentTypeLabel; e.sParent = "panel";
        o.aElements.push_back(e);
        o.aActions.push_back({ "go", { }, "" });
        o.aTimers.push_back({ "tick", 500, "" });
        pBox->AddResourceFile(Resource::kTypeHUDTemplate, "Menu", VelmoTest::HUDTemplateWriter::Write(o, 12).String());
    }
    void Finish( VelmoTest::ScriptWorld & ) override { pBox.reset(); }

    std::unique_ptr<VelmoTest::ResourceSandbox> pBox;
};

// u, v: local users, d: distant user. The world gives user 0's tree one component of its own.
#define USERS "local H, u, v, d = hud, __handle(3), application.getUser(1), application.getUser(2) "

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
};

VELMO_SCRIPT_CASES(HUDCaseTest, HUD, aCases)

// Without a user the creation functions and tag lookups take the game's default user
TEST_F(HUDCaseTest, FallbackToTheDefaultUser)
{
    const Game *g = Kernel::GetInstance()->GetCurrentGame();
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->GetDefaultPlayer(), nullptr);
    HUDTree *t = g->GetDefaultPlayer()->GetHUDTree();
    EXPECT_EQ(w->Call("local c = hud.newComponent(nil, 2, 'fb') local a = hud.newAction(nil, 'fa') hud.newTimer() "
                      "hud.setInitialAction(nil, a) "
                      "return hud.getComponent(nil, 'fb') ~= nil, hud.getAction(nil, 'fa') ~= nil, hud.getComponentCount(nil)"),
              "true, true, 0");
    ASSERT_NE(t->GetElementFromTag("fb"), nullptr);
    EXPECT_EQ(t->GetElementFromTag("fb")->GetType(), HUDElement::kComponentTypeButton);
    EXPECT_NE(t->GetActionFromTag("fa"), nullptr);
    EXPECT_EQ(t->GetTimerCount(), 1u);
}

// Handles made earlier in the call die with their objects, whatever destroys them
TEST_F(HUDCaseTest, ContainerChildrenAndTemplateObjectsDieWithTheirHandles)
{
    EXPECT_EQ(w->Call(USERS "H.newTemplateInstance(u, 'Menu', 'm') local l, p = H.getComponent(u, 'm.label'), H.getComponent(u, 'm.panel') "
                            "H.destroyComponent(p) local r1 = H.getComponentTag(l) "
                            "H.newTemplateInstance(u, 'Menu', 'n') local g = H.getAction(u, 'n.go') "
                            "H.destroyTemplateInstance(u, 'n') "
                            "return r1, H.getActionTag(g), H.getTimerCount(u), H.getActionCount(u), H.getComponentCount(u), H.checkValidity(u)"),
              "nil, nil, 1, 1, 1, true");
}

// Conversions: bits computed apart from the code
TEST(AIScriptAPI_HUDConversions, ExactValues)
{
    typedef AIScriptAPI_HUD P;
    struct Row { const char *pName; float fGot; uint32_t iBits; };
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
    for (const Row &r : aRows) EXPECT_EQ(Bits(r.fGot), r.iBits) << r.pName;
    EXPECT_EQ(P::ColorFromBytes(uint8_t(256), 1, 2, uint8_t(-1)), 0x000102FFu);
}

} // namespace
