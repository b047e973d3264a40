// Package "light" through the Lua harness: objects come from __object (support/ObjectScriptCase.h).
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Light.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "support/ObjectScriptCase.h"

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ObjectScriptCaseTest;

namespace {

// l: a light (type 4), s: a shape without one
#define LIGHTS "local L = light local l, s = __object(4), __object(16) "

const ScriptCase aCases[] = {
    { "NeutralResultsWithoutALight", "", 0,
      LIGHTS "return L.getType(s), L.isActive(s), L.isDynamic(s), L.getClipMaskBit(s, 0), L.getColor(s)",
      "nil, false, false, false, 0, 0, 0", "" },
    { "HandlesOfOtherKindsAreNoLight", "", 0,
      LIGHTS "return L.getType(__handle(4)), L.getType(nil), L.getType('x'), L.getType(), L.getColor(__handle(3))",
      "nil, nil, nil, nil, 0, 0, 0", "" },
    { "TypeAndConstants", "", 0,
      LIGHTS "return L.getType(l), L.kTypePoint, L.kTypeDirectional",
      "0, 1, 2", "" },
    { "ColourComponentsClampAndAlphaIsFull", "", 0,
      LIGHTS "L.setColor(l, 2, -1, 0.5) return L.getColor(l)",
      "1, 0, 0.498039246", "" },
    { "SwitchesFollowTheTruthOfTheArgument", "", 0,
      LIGHTS "L.setDynamic(l, true) L.setActive(l, 1) local a, b = L.isDynamic(l), L.isActive(l) "
             "L.setDynamic(l) L.setActive(l, nil) return a, b, L.isDynamic(l), L.isActive(l)",
      "true, true, false, false", "" },
    { "ClipMaskBitsZeroToFifteenOnly", "", 0,
      LIGHTS "L.setClipMaskBit(l, 3.9, true) L.setClipMaskBit(l, 15, true) L.setClipMaskBit(l, 0, false) "
             "for _, b in ipairs({ 16, 31, 32, -1, 2^32, 0/0 }) do L.setClipMaskBit(l, b, true) end "
             "return L.getClipMaskBit(l, 3), L.getClipMaskBit(l, 15), L.getClipMaskBit(l, 0), L.getClipMaskBit(l, 16), "
             "L.getClipMaskBit(l, 32), L.getClipMaskBit(l, -1), L.getClipMaskBit(l, '3'), L.getClipMaskBit(l, -0.5)",
      "true, true, false, false, false, false, true, false", "" },
    { "HostileArgumentsChangeNothing", "", 0,
      LIGHTS "L.setColor(s, 1, 1, 1) L.setActive(s, true) L.setClipMaskBit(s, 1, true) L.setColor(l, {}, 'x', nil) "
             "L.setClipMaskBit(l, 0, false) L.setClipMaskBit(l, {}, true) return L.isActive(s), L.getClipMaskBit(l, 0), L.getColor(l)",
      "false, true, 0, 0, 0", "" },
};

VELMO_SCRIPT_CASES(ObjectScriptCaseTest, Light, aCases)

// The stored bytes, alpha included
TEST_F(ObjectScriptCaseTest, LightColourBytes)
{
    Object *p = oObjects.Make(Object::kTypeLight);
    ASSERT_NE(p, nullptr);
    AIScriptAPI_Light::SetColor(p, 2.0f, -1.0f, 0.5f);
    EXPECT_EQ(p->GetLightAttributes()->GetColor().GetR8G8B8A8(), 0xFF007FFFu);
    p->GetLightAttributes()->SetType(ObjectLightAttributes::kTypeDirectional);
    EXPECT_EQ(w->Call("return light.getType(__obj(1))"), "2");
    AIScriptAPI_Light::SetClipMaskBit(p, 2, true);
    EXPECT_EQ(p->GetLightAttributes()->GetClipMask().GetBits(), 0x5u);   // bit 0 is set from the start
}

} // namespace
