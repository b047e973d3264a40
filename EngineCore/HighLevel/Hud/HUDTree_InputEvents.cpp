// The AI side of a HUD tree's input dispatch: the frame's input events as handler messages to the
// user's AI models, every event to every model that handles it, or only the mapped events to
// their targets.

#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIHandler.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// The handler names, made once
enum Handler : uint8_t
{
    // Each value is an index into the name table in HandlerName, so the order here and the order
    // of the strings there must match: kOnMouseWheel is 3 and aNames[3] is "onMouseWheel".
    // kHandlerCount stays last because it sizes the table.
    kOnMouseMove, kOnMouseButtonDown, kOnMouseButtonUp, kOnMouseWheel, kOnKeyboardKeyDown, kOnKeyboardKeyUp,
    kOnJoypadStickMove, kOnJoypadMove, kOnJoypadIRMove, kOnJoypadIRPointerMove, kOnJoypadButtonDown,
    kOnJoypadButtonUp, kOnJoypadButtonPressureChange, kOnTouchSequenceBegin, kOnTouchSequenceChange,
    kOnTouchSequenceEnd, kHandlerCount
};

// Returns a reference into a function-level static, which stays valid between calls, so callers
// may keep it for a whole loop instead of copying the string.
const String &HandlerName( Handler e )
{
    // Built on the first call. A surplus string would not compile, but a forgotten one would, and
    // would shift the names after it.
    static const String aNames[kHandlerCount] =
    {
        String("onMouseMove"), String("onMouseButtonDown"), String("onMouseButtonUp"), String("onMouseWheel"),
        String("onKeyboardKeyDown"), String("onKeyboardKeyUp"), String("onJoypadStickMove"), String("onJoypadMove"),
        String("onJoypadIRMove"), String("onJoypadIRPointerMove"), String("onJoypadButtonDown"), String("onJoypadButtonUp"),
        String("onJoypadButtonPressureChange"), String("onTouchSequenceBegin"), String("onTouchSequenceChange"),
        String("onTouchSequenceEnd"),
    };
    return aNames[e];
}

// The one test that decides whether a model receives an event, used by the broadcast and by the
// mapped path. A null model, a handler the model lacks and a custom handler all answer false.
bool HasPlainHandler( const AIModel *pModel, const String &sName )
{
    const AIHandler *h = pModel ? pModel->GetHandler(sName) : nullptr;
    return h && !h->IsCustom();
}

// One message per AI instance of the user whose model has the plain handler, in controller order;
// fPush pushes the arguments after the handler name.
template<class Push> void SendToModels( MessageManager *m, GamePlayer *u, Handler eHandler, Push fPush )
{
    // With no user or no AI controller on it there is nobody to send to, and nothing is pushed.
    const AIController *c = u ? u->GetAIController() : nullptr;
    if (m == nullptr || c == nullptr) return;
    const String &sName = HandlerName(eHandler);
    for (uint32_t i = 0; i < c->GetAIInstanceCount(); ++i)
    {
        const AIInstance *a = c->GetAIInstanceAt(i);
        const AIModel *pModel = a ? a->GetModel() : nullptr;
        // Tested before anything is pushed, so a model that is passed over leaves no arguments
        // behind for the next message.
        if (!HasPlainHandler(pModel, sName)) continue;
        // The handler name has to be the first argument. The whole set is pushed again for every
        // receiving model, so fPush can run several times per event, or not at all.
        m->PushMessageArgument(sName);
        fPush();
        m->SendAIMessage(u, pModel->GetLuaName().GetBuffer(), MessageManager::kTypeUserHandler);
    }
}

// Six numbers, origin before direction. Each message that carries a ray ends with it, so its
// scripts find the ray in their last six parameters.
void PushRay( MessageManager *m, const Ray3 &r )
{
    const Vector3 &o = r.GetOrigin();
    const Vector3 d = r.GetDirection();
    m->PushMessageArgument(o.x); m->PushMessageArgument(o.y); m->PushMessageArgument(o.z);
    m->PushMessageArgument(d.x); m->PushMessageArgument(d.y); m->PushMessageArgument(d.z);
}

// Shared by button down, button up and the mapped path, so the three give a handler the same nine
// numbers: button, cursor x and y, then the ray. Integers travel as floats, button 2 as 2.0.
void PushMouseButton( MessageManager *m, const HUDTree *t, uint8_t iButton )
{
    m->PushMessageArgument(float(iButton));
    m->PushMessageArgument(t->GetCursorPosition().x);
    m->PushMessageArgument(t->GetCursorPosition().y);
    PushRay(m, t->GetMousePickRay());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Senders

void HUDTree::SendMessage_onMouseMove( MessageManager *m, GamePlayer *u, const HUDTree *t )
{
    // Capturing by reference works because SendToModels calls the lambda before it returns and
    // keeps no copy of it.
    SendToModels(m, u, kOnMouseMove, [ & ]
    {
        // The movement is the difference from the previous position: going from (0.25, 0.5) to
        // (0.75, 0.5) sends (0.5, 0). The previous position must therefore not be overwritten
        // until the messages have gone out.
        const Vector2 &p = t->vCursorPosition, d = t->vCursorPosition - t->vPreviousCursorPosition;
        m->PushMessageArgument(p.x); m->PushMessageArgument(p.y);
        m->PushMessageArgument(d.x); m->PushMessageArgument(d.y);
        PushRay(m, t->oMousePickRay);
    });
}

void HUDTree::SendMessage_onMouseButtonDown( MessageManager *m, GamePlayer *u, const HUDTree *t, uint8_t iButton )
{
    SendToModels(m, u, kOnMouseButtonDown, [ & ] { PushMouseButton(m, t, iButton); });
}

void HUDTree::SendMessage_onMouseButtonUp( MessageManager *m, GamePlayer *u, const HUDTree *t, uint8_t iButton )
{
    SendToModels(m, u, kOnMouseButtonUp, [ & ] { PushMouseButton(m, t, iButton); });
}

void HUDTree::SendMessage_onMouseWheel( MessageManager *m, GamePlayer *u, float fDelta )
{
    // UpdateFromInput_AutoMapping passes 1 or -1 here, so a handler learns the direction and not
    // the number of steps.
    SendToModels(m, u, kOnMouseWheel, [ & ] { m->PushMessageArgument(fDelta); });
}

void HUDTree::SendMessage_onKeyboardKeyDown( MessageManager *m, GamePlayer *u, uint8_t iKey )
{
    // A key code of 0 to 255 is exact as a float.
    SendToModels(m, u, kOnKeyboardKeyDown, [ & ] { m->PushMessageArgument(float(iKey)); });
}

void HUDTree::SendMessage_onKeyboardKeyUp( MessageManager *m, GamePlayer *u, uint8_t iKey )
{
    SendToModels(m, u, kOnKeyboardKeyUp, [ & ] { m->PushMessageArgument(float(iKey)); });
}

void HUDTree::SendMessage_onJoypadStickMove( MessageManager *m, GamePlayer *u, const HUDTree *t, uint8_t j, uint8_t iStick )
{
    SendToModels(m, u, kOnJoypadStickMove, [ & ]
    {
        // The mask and the fallback keep both array reads in range: j = 9 would read joypad 1, and
        // a stick number of 3 or more would read stick 0. The dispatch loop passes 0 to 7 and 0 to
        // 2, which come through unchanged.
        const Vector2 &v = t->aJoypads[j & 7].aSticks[iStick < 3 ? iStick : 0];
        m->PushMessageArgument(float(j)); m->PushMessageArgument(float(iStick));
        m->PushMessageArgument(v.x); m->PushMessageArgument(v.y);
    });
}

void HUDTree::SendMessage_onJoypadMove( MessageManager *m, GamePlayer *u, const HUDTree *t, uint8_t j, uint8_t iAxis )
{
    SendToModels(m, u, kOnJoypadMove, [ & ]
    {
        // Same bounding as for the sticks, with two sets of axes of three components each.
        const Vector3 &v = t->aJoypads[j & 7].aAxes[iAxis < 2 ? iAxis : 0];
        m->PushMessageArgument(float(j)); m->PushMessageArgument(float(iAxis));
        m->PushMessageArgument(v.x); m->PushMessageArgument(v.y); m->PushMessageArgument(v.z);
    });
}

void HUDTree::SendMessage_onJoypadIRMove( MessageManager *m, GamePlayer *u, const HUDTree *t, uint8_t j, uint8_t iSensor )
{
    SendToModels(m, u, kOnJoypadIRMove, [ & ]
    {
        m->PushMessageArgument(float(j)); m->PushMessageArgument(float(iSensor));
        // All the points go out in one message, three numbers each after the joypad and sensor, so
        // the size of aIRPoints fixes how many parameters the handler gets.
        for (const Vector3 &v : t->aJoypads[j & 7].aIRPoints)
        {
            m->PushMessageArgument(v.x); m->PushMessageArgument(v.y); m->PushMessageArgument(v.z);
        }
    });
}

void HUDTree::SendMessage_onJoypadIRPointerMove( MessageManager *m, GamePlayer *u, const HUDTree *t, uint8_t j, uint8_t iSensor )
{
    SendToModels(m, u, kOnJoypadIRPointerMove, [ & ]
    {
        const InputJoypad &p = t->aJoypads[j & 7];
        // Same rule as for the mouse: vPrevIRPointer must still hold the earlier position when
        // this runs.
        const Vector2 d = p.vIRPointer - p.vPrevIRPointer;
        m->PushMessageArgument(float(j)); m->PushMessageArgument(float(iSensor));
        m->PushMessageArgument(p.vIRPointer.x); m->PushMessageArgument(p.vIRPointer.y);
        m->PushMessageArgument(d.x); m->PushMessageArgument(d.y);
        PushRay(m, p.oIRRay);
    });
}

void HUDTree::SendMessage_onJoypadButtonDown( MessageManager *m, GamePlayer *u, uint8_t j, uint8_t iButton )
{
    // Only the two numbers are sent. Whether the button really went down is decided by the caller,
    // which compares the present and previous button bits.
    SendToModels(m, u, kOnJoypadButtonDown, [ & ] { m->PushMessageArgument(float(j)); m->PushMessageArgument(float(iButton)); });
}

void HUDTree::SendMessage_onJoypadButtonUp( MessageManager *m, GamePlayer *u, uint8_t j, uint8_t iButton )
{
    SendToModels(m, u, kOnJoypadButtonUp, [ & ] { m->PushMessageArgument(float(j)); m->PushMessageArgument(float(iButton)); });
}

void HUDTree::SendMessage_onJoypadButtonPressureChange( MessageManager *m, GamePlayer *u, uint8_t j, uint8_t iButton, float fPressure )
{
    SendToModels(m, u, kOnJoypadButtonPressureChange, [ & ]
    {
        // The pressure sent is the new one, not the change.
        m->PushMessageArgument(float(j)); m->PushMessageArgument(float(iButton)); m->PushMessageArgument(fPressure);
    });
}

void HUDTree::SendMessage_onTouchSequenceBegin( MessageManager *m, GamePlayer *u )
{
    // No arguments beyond the handler name. The positions follow in the change message that the
    // dispatch sends right after this one.
    SendToModels(m, u, kOnTouchSequenceBegin, [ ] { });
}

void HUDTree::SendMessage_onTouchSequenceChange( MessageManager *m, GamePlayer *u, const HUDTree *t )
{
    SendToModels(m, u, kOnTouchSequenceChange, [ & ]
    {
        // All five touch slots are always sent, as status, x and y, so the handler has fifteen
        // parameters however many fingers are down. The status tells the slots apart.
        for (uint8_t i = 0; i < 5; ++i)
        {
            const INPDevice::Touch &o = t->aTouches[i];
            m->PushMessageArgument(float(o.iStatus1));
            m->PushMessageArgument(o.vPosition.x); m->PushMessageArgument(o.vPosition.y);
        }
    });
}

void HUDTree::SendMessage_onTouchSequenceEnd( MessageManager *m, GamePlayer *u )
{
    SendToModels(m, u, kOnTouchSequenceEnd, [ ] { });
}

// ---------------------------------------------------------------------------------------------
// Dispatch

void HUDTree::UpdateFromInput_Mapping( )
{
    // The presence of one mapping switches the broadcast off entirely: events without a mapping
    // then reach no model from here.
    if (aInputEventMappings.GetCount() == 0) { UpdateFromInput_AutoMapping(); return; }
    Game *g = Kernel::GetInstance()->GetCurrentGame();
    MessageManager *m = g ? g->GetMessageManager() : nullptr;
    if (m == nullptr) return;
    // Mappings are handled independently and in list order, so two mappings of one event send two
    // messages.
    for (uint32_t i = 0; i < aInputEventMappings.GetCount(); ++i) SendMapped(m, aInputEventMappings[i]);
}

// Resolves target, model and handler, then checks that the event took place, and only then pushes.
// Every way out before the send comes ahead of the first push, an order to keep when adding event
// types.
void HUDTree::SendMapped( MessageManager *m, const InputEventMapping &o )
{
    // The target and its AI
    Object *pObject = nullptr;
    const AIController *c = nullptr;
    if (pPlayer == nullptr) return;
    // Target 0 is the user's main camera, 1 the user's main object and 255 the user itself; other
    // values send nothing. pObject stays null for 255, which later selects the kind of message.
    if (o.iTarget == 0 || o.iTarget == 1)
    {
        pObject = o.iTarget == 0 ? pPlayer->GetMainCamera() : pPlayer->GetMainObject();
        if (pObject == nullptr || !pObject->HasAIController()) return;
        c = pObject->GetAIController();
    }
    else if (o.iTarget == 255) c = pPlayer->GetAIController();
    else return;
    // The controller must hold an instance of the named model. Unlike the broadcast, a mapping
    // reaches this one model only.
    const AIInstance *a = c ? c->GetAIInstance(o.sModel) : nullptr;
    if (a == nullptr) return;

    // An event packs its type in the top 8 bits and a code in the lower 24: 0x02000041 is type 2
    // with code 65.
    const uint8_t eType = uint8_t(o.iEvent >> 24);
    const uint32_t iCode = o.iEvent & 0xFFFFFFu;
    Handler eHandler;
    // Wheel, touch, joypad axes, IR and pressure have no case here, so those handlers cannot be
    // reached through a mapping.
    switch (eType)
    {
    case kEventTypeOnMouseMove:         eHandler = kOnMouseMove; break;
    case kEventTypeOnMouseButtonDown:   eHandler = kOnMouseButtonDown; break;
    case kEventTypeOnMouseButtonUp:     eHandler = kOnMouseButtonUp; break;
    case kEventTypeOnKeyboardKeyDown:   eHandler = kOnKeyboardKeyDown; break;
    case kEventTypeOnKeyboardKeyUp:     eHandler = kOnKeyboardKeyUp; break;
    case kEventTypeOnJoypadStickMove:   eHandler = kOnJoypadStickMove; break;
    case kEventTypeOnJoypadButtonDown:  eHandler = kOnJoypadButtonDown; break;
    case kEventTypeOnJoypadButtonUp:    eHandler = kOnJoypadButtonUp; break;
    default: return;
    }
    if (!HasPlainHandler(a->GetModel(), HandlerName(eHandler))) return;

    // Whether the event happened, then its arguments. A key code comes from a script and may be
    // beyond the 256 keys: such a mapping sends nothing.
    const InputJoypad &p = aJoypads[0];
    switch (eType)
    {
    case kEventTypeOnMouseMove:
        if (!bMouseMoved) return;
        {
            const Vector2 d = vCursorPosition - vPreviousCursorPosition;
            m->PushMessageArgument(HandlerName(eHandler));
            m->PushMessageArgument(vCursorPosition.x); m->PushMessageArgument(vCursorPosition.y);
            m->PushMessageArgument(d.x); m->PushMessageArgument(d.y);
            PushRay(m, oMousePickRay);
        }
        break;
    case kEventTypeOnMouseButtonDown:
    case kEventTypeOnMouseButtonUp:
        // Mapped mouse events concern button 0 only; the code part of the event is not looked at.
        if (!(eType == kEventTypeOnMouseButtonDown ? IsMouseButtonPressed(0) : IsMouseButtonReleased(0))) return;
        m->PushMessageArgument(HandlerName(eHandler));
        PushMouseButton(m, this, 0);
        break;
    case kEventTypeOnKeyboardKeyDown:
    case kEventTypeOnKeyboardKeyUp:
        // The range test comes first, so the key sets are not asked for a key beyond 255. The sets
        // are read even when a keyboard event queue is in use, so a mapping sends at most one
        // message per call.
        if (iCode >= 256 || !(eType == kEventTypeOnKeyboardKeyDown ? oKeysPressed.Get(iCode) : oKeysReleased.Get(iCode))) return;
        m->PushMessageArgument(HandlerName(eHandler));
        m->PushMessageArgument(float(iCode));
        break;
    case kEventTypeOnJoypadStickMove:
        // Sticks 0 and 1 can be mapped; the test also keeps a script's code from indexing past the
        // arrays.
        if (iCode > 1 || !p.aStickMoved[iCode]) return;
        m->PushMessageArgument(HandlerName(eHandler));
        m->PushMessageArgument(0.0f); m->PushMessageArgument(float(iCode));
        m->PushMessageArgument(p.aSticks[iCode].x); m->PushMessageArgument(p.aSticks[iCode].y);
        break;
    default:                                                        // joypad 0's buttons
    {
        // A shift by 32 or more would be undefined for a 32-bit value, so the code is bounded
        // before the shifts.
        if (iCode > 31) return;
        // Only a change counts: with present bits 0110 and previous bits 0011, button 2 went down,
        // button 0 went up, and button 1, held in both, sends nothing.
        const bool bNow = (p.iButtons >> iCode) & 1u, bBefore = (p.iPrevButtons >> iCode) & 1u;
        if (eType == kEventTypeOnJoypadButtonDown ? !(bNow && !bBefore) : !(bBefore && !bNow)) return;
        m->PushMessageArgument(HandlerName(eHandler));
        m->PushMessageArgument(0.0f); m->PushMessageArgument(float(iCode));
        break;
    }
    }
    // The recipient and the message type go together: the object handler type for a camera or
    // object, the user handler type for the user.
    if (pObject) m->SendAIMessage(pObject, o.sModel.GetBuffer(), MessageManager::kTypeObjectHandler);
    else m->SendAIMessage(pPlayer, o.sModel.GetBuffer(), MessageManager::kTypeUserHandler);
}

// Messages go out in a fixed order: mouse, joypads by index, keyboard, then touch. Handlers that
// build on one another's state depend on it.
void HUDTree::UpdateFromInput_AutoMapping( )
{
    Game *g = Kernel::GetInstance()->GetCurrentGame();
    MessageManager *m = g ? g->GetMessageManager() : nullptr;
    GamePlayer *u = pPlayer;
    // SendToModels would refuse a user without a controller as well; testing here spares the scan
    // of all the devices.
    if (m == nullptr || u == nullptr || u->GetAIController() == nullptr) return;

    if (bMouseMoved) SendMessage_onMouseMove(m, u, this);
    for (uint8_t b = 0; b < 5; ++b)
    {
        // If both flags are set for a button, the press is sent before the release.
        if (IsMouseButtonPressed(b)) SendMessage_onMouseButtonDown(m, u, this, b);
        if (IsMouseButtonReleased(b)) SendMessage_onMouseButtonUp(m, u, this, b);
    }
    // Only the sign is used: a wheel value of 3 sends a single message with 1.0.
    if (iWheel > 0) SendMessage_onMouseWheel(m, u, 1.0f);
    else if (iWheel < 0) SendMessage_onMouseWheel(m, u, -1.0f);

    for (uint8_t j = 0; j < 8; ++j)
    {
        const InputJoypad &p = aJoypads[j];
        for (uint8_t s = 0; s < 3; ++s) if (p.aStickMoved[s]) SendMessage_onJoypadStickMove(m, u, this, j, s);
        for (uint8_t a = 0; a < 2; ++a) if (p.aAxisChanged[a]) SendMessage_onJoypadMove(m, u, this, j, a);
        // The sensor number is always 0 here.
        if (p.bIRPointsChanged) SendMessage_onJoypadIRMove(m, u, this, j, 0);
        if (p.bIRPointerMoved) SendMessage_onJoypadIRPointerMove(m, u, this, j, 0);
        for (uint8_t b = 0; b < 32; ++b)
        {
            const bool bNow = (p.iButtons >> b) & 1u, bBefore = (p.iPrevButtons >> b) & 1u;
            if (bNow && !bBefore) SendMessage_onJoypadButtonDown(m, u, j, b);
            if (bBefore && !bNow) SendMessage_onJoypadButtonUp(m, u, j, b);
            // Pressure is compared apart from the button bits, so one press can give both a down
            // and a pressure message. Differences below a millionth are dropped as rounding noise.
            if (std::fabs(p.aPrevPressures[b] - p.aPressures[b]) >= 0.000001f)
                SendMessage_onJoypadButtonPressureChange(m, u, j, b, p.aPressures[b]);
        }
    }

    // The queue keeps the order of typing and repeated strokes: down, up, down of one key gives
    // three messages in that order. Without it the sets below give at most one down and one up per
    // key, in key code order.
    if (bKeyboardEventQueue)
    {
        for (uint32_t i = 0; i < aKeyboardEvents.GetCount(); ++i)
        {
            const INPDevice::KeyboardEvent &e = aKeyboardEvents[i];
            if (e.iDown) SendMessage_onKeyboardKeyDown(m, u, e.iKey);
            else SendMessage_onKeyboardKeyUp(m, u, e.iKey);
        }
    }
    else
    {
        // The counter is wider than a key code because a uint8_t would wrap at 255 and the loop
        // would not end.
        for (uint32_t k = 0; k < 256; ++k)
        {
            if (oKeysPressed.Get(k)) SendMessage_onKeyboardKeyDown(m, u, uint8_t(k));
            if (oKeysReleased.Get(k)) SendMessage_onKeyboardKeyUp(m, u, uint8_t(k));
        }
    }

    // One branch at most runs, and an end takes precedence over a begin. The change message goes
    // before the end message, so the handler has the last positions by the time the sequence
    // closes, and after the begin message, which carries none.
    if (bTouchEnded) { SendMessage_onTouchSequenceChange(m, u, this); SendMessage_onTouchSequenceEnd(m, u); }
    else if (bTouchBegun) { SendMessage_onTouchSequenceBegin(m, u); SendMessage_onTouchSequenceChange(m, u, this); }
    else if (bTouchChanged) SendMessage_onTouchSequenceChange(m, u, this);
}

}} // namespace Corvane::EngineCore
