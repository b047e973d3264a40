// The interpreter and the commands: one frame runs every immediate command up to the next timed
// command or waiting call that yields. Components, actions and timers named by the code are looked
// up in the tree before use; objects and users of the event commands in the running game.

#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTimer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"

namespace Corvane { namespace EngineCore {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// Percent runs from 0 to 100 and maps to -1 to 1, so 0 gives -1, 50 gives 0 and 75 gives 0.5.
// Nothing is clamped: 150 gives 2.
float Position( float fPercent )    { return fPercent * 0.02f - 1.0f; }
// A size has no offset, just the scale: 100 percent is 2, the full span from -1 to 1, and 25
// percent is 0.5.
float Size( float fPercent )        { return fPercent * 0.02f; }
// The integer is cut to its low 8 bits, not clamped, so 300 becomes 44 and -1 becomes 255. The
// step through uint32_t keeps negative values well defined.
uint8_t Byte( float f )             { return uint8_t(uint32_t(HUDAction::ToInteger(f))); }

GFXColor Color( float r, float g, float b, float a )
{
    GFXColor c;
    // Red goes in the top byte and alpha in the lowest, so 255, 128, 0, 255 packs to 0xFF8000FF.
    // Channel() and the shifts in RunInterpolation() rely on this order.
    c.SetR8G8B8A8(uint32_t(Byte(r)) << 24 | uint32_t(Byte(g)) << 16 | uint32_t(Byte(b)) << 8 | Byte(a));
    return c;
}

// One channel moved by f toward its target, truncated, low 8 bits kept
uint32_t Channel( uint32_t iCurrent, uint32_t iTarget, int iShift, float f )
{
    // With a current value of 200, a target of 100 and f at 0.25 the result is 175. From 10 toward
    // 20 the same f gives 12.5, kept as 12. The lost fraction does not matter at the end, because
    // the last step of an interpolation writes the target itself.
    const float c = float((iCurrent >> iShift) & 0xFF);
    const float t = float((iTarget >> iShift) & 0xFF);
    return uint32_t(Byte(c + f * (t - c))) << iShift;
}

// An address from action code or a script is an object of the game only when one of its scenes,
// its runtime objects or its users' main objects hold it; nothing is read through it before that.
bool IsObjectOfGame( const Game *g, const void *p )
{
    // Null has to be refused first: a user without a main object or camera would otherwise match
    // it in the last loop.
    if (p == nullptr) return false;
    for (uint32_t i = 0; i < g->GetRuntimeObjectCount(); ++i) if (g->GetRuntimeObjectAt(i) == p) return true;
    for (uint32_t s = 0; s < g->GetReferencedScenesCount(); ++s)
    {
        const Scene *pScene = g->GetReferencedSceneAt(s);
        if (pScene == nullptr) continue;
        for (uint32_t i = 0; i < pScene->GetObjectCount(); ++i) if (pScene->GetObjectAt(i) == p) return true;
    }
    for (uint32_t i = 0; i < g->GetPlayerCount(); ++i)
    {
        const GamePlayer *u = g->GetPlayerAt(i);
        // The main camera counts as well as the main object, so either can be the target of an
        // event or travel as an argument.
        if (u && (u->GetMainObject() == p || u->GetMainCamera() == p)) return true;
    }
    return false;
}

bool IsPlayerOfGame( const Game *g, const void *p )
{
    if (p == nullptr) return false;
    for (uint32_t i = 0; i < g->GetPlayerCount(); ++i) if (g->GetPlayerAt(i) == p) return true;
    return false;
}

} // namespace

// Runs commands from the read cursor until one yields, restarts the action or the code ends. The
// return value is true in each case; bFinished tells whether the action is over. Between frames
// the state lives in three places: the cursor, which stays on the command to resume, fStepTime,
// the time already spent in it, and bWaiting, set while a call waits for the called action.
bool HUDAction::RunCode( float fElapsedTime, bool &bFinished )
{
    // The old value is put back on leaving, so a nested run of this action does not clear the flag
    // while the outer run is still going.
    const bool bWasBusy = bBusy;
    bBusy = true;
    for (;;)
    {
        if (bEndRequested || oCode.GetReadCursorPosition() >= oCode.GetDataSize())
        {
            // The end also prepares the next run: it starts at the first byte with no step time.
            // If bWaiting were left set, the first call of that run would be taken for a resumed
            // one and would never start its action.
            bFinished = true;
            fStepTime = 0.0f;
            bWaiting = false;
            bEndRequested = false;
            oCode.SetReadCursorPosition(0);
            break;
        }
        bFinished = false;
        // Bytes that are no command code (the end mark among them) are skipped, each alone: a run
        // of them in one scan
        const uint32_t iSize = oCode.GetDataSize();
        // The scan subtracts the first command code in 8 bits, so one comparison refuses bytes on
        // both sides of the range: with a first code of 2, byte 0 wraps to 254 and lies above it.
        const uint8_t *pCode = oCode.GetData();
        uint32_t iStart = oCode.GetReadCursorPosition();
        while (iStart < iSize && uint8_t(pCode[iStart] - kCommandTypeCallAction) > kCommandTypeFinishAction - kCommandTypeCallAction) ++iStart;
        // Nothing but skipped bytes was left. The cursor goes to the end, and the next pass takes
        // the finishing branch above.
        if (iStart >= iSize) { oCode.SetReadCursorPosition(iSize); continue; }
        const uint8_t iCode = pCode[iStart];
        // iStart keeps the place of the command byte itself, since a command that yields has to be
        // decoded again from there.
        oCode.SetReadCursorPosition(iStart + 1);
        const Step e = RunCommand(iCode, fElapsedTime);
        // A read that failed (cut short, a text without its terminator) ends the action.
        if (oCode.HasReadError())
        {
            // The error must be cleared here, otherwise it would still be set when the action runs
            // again from the start. Moving the cursor to the end sends the next pass into the
            // finishing branch.
            oCode.ClearReadError();
            oCode.SetReadCursorPosition(oCode.GetDataSize());
            continue;
        }
        // An end requested while the command ran takes precedence over its yield or restart, so
        // the state is reset now and not a frame later.
        if (bEndRequested) continue;
        // The cursor returns to the command byte, so the next frame reads the same arguments again
        // and goes on from fStepTime.
        if (e == kStepYield) { oCode.SetReadCursorPosition(iStart); break; }
        // A restart also leaves the loop. An action made of immediate commands and a restart would
        // otherwise loop forever within one frame.
        if (e == kStepRestart) { oCode.SetReadCursorPosition(0); fStepTime = 0.0f; break; }
    }
    bBusy = bWasBusy;
    return true;
}

// Returns null for a component the tree does not know. The argument is consumed in either case, so
// the caller can go on reading the following ones.
HUDElement *HUDAction::ReadElement( )
{
    HUDElement *p = static_cast<HUDElement *>(CommandRead_Pointer());
    if (pTree == nullptr || p == nullptr) return nullptr;
    // Actions name the same component command after command: the last one found stays valid
    // until the tree removes a component.
    const uint64_t iRemovals = pTree->GetElementRemovalCount();
    // Both parts are needed: after a removal the same address could belong to another component,
    // so a changed count forces a new lookup.
    if (p == pCheckedElement && iRemovals == iCheckedElementRemovals) return p;
    if (!pTree->IsElementValid(p)) return nullptr;
    pCheckedElement = p;
    iCheckedElementRemovals = iRemovals;
    return p;
}

// As with components, the pointer is read before the tree is tested, which keeps the cursor in
// step with the arguments.
HUDAction *HUDAction::ReadAction( )
{
    HUDAction *p = static_cast<HUDAction *>(CommandRead_Pointer());
    return (pTree && pTree->IsActionValid(p)) ? p : nullptr;
}

HUDTimer *HUDAction::ReadTimer( )
{
    HUDTimer *p = static_cast<HUDTimer *>(CommandRead_Pointer());
    return (pTree && pTree->IsTimerValid(p)) ? p : nullptr;
}

// Steps over the arguments that are left, one at a time, then over the end mark. Callers that must
// know whether the list was whole test HasReadError() afterwards.
void HUDAction::SkipToEnd( )
{
    while (!oCode.HasReadError() && oCode.GetReadCursorPosition() < oCode.GetDataSize() && CommandCheck_Type() != kKindEndMark)
        CommandRead_Unknown();
    CommandRead_EndMark();
}

// Executes one command whose code byte has been consumed. Each command reads its arguments and the
// end mark before it acts, so a damaged one has no effect and a missing target still leaves the
// cursor on the next command. Commands that do not start with a component must be handled before
// the last switch, because the ReadElement() ahead of it consumes an argument.
HUDAction::Step HUDAction::RunCommand( uint8_t iCode, float fElapsedTime )
{
    switch (iCode)
    {
    case kCommandTypeCallAction:            return CallAction();
    case kCommandTypeSendEventToObject:     return SendEvent(false);
    case kCommandTypeSendEventToUser:       return SendEvent(true);
    case kCommandTypeSleep:                 return Sleep(fElapsedTime);
    case kCommandTypeSetBackgroundImage:    return SetBackgroundImage();
    // Without its end mark the restart is dropped, and RunCode() deals with the read error.
    case kCommandTypeRestart:               return ReadEnd() ? kStepRestart : kStepDone;
    case kCommandTypeInterpolatePosition: case kCommandTypeInterpolateSize: case kCommandTypeInterpolateOpacity:
    case kCommandTypeInterpolateProgressValue: case kCommandTypeInterpolateBackgroundColor:
    case kCommandTypeInterpolateForegroundColor: case kCommandTypeInterpolateBorderColor:
    case kCommandTypeInterpolateWidth: case kCommandTypeInterpolateHeight: case kCommandTypeInterpolateRotation:
        return RunInterpolation(iCode, fElapsedTime);
    case kCommandTypeCopyEditTextToRegister: case kCommandTypeCopyTagToRegister:
    case kCommandTypeCopyCheckStateToRegister: case kCommandTypeCopyListItemTextToRegister:
    case kCommandTypeCopyListLastSelectedItemToRegister: case kCommandTypeCopyProgressValueToRegister:
    case kCommandTypeCopySliderValueToRegister:
        return CopyToRegister(iCode);
    default: break;
    }

    // Commands without arguments of their own
    switch (iCode)
    {
    case kCommandTypeSetCursorVisible:
    {
        const bool b = CommandRead_Boolean();
        if (ReadEnd() && pTree) pTree->SetCursorVisible(b);
        return kStepDone;
    }
    case kCommandTypeStartTimer: case kCommandTypePauseTimer: case kCommandTypeStopTimer:
    {
        HUDTimer *t = ReadTimer();
        if (!ReadEnd() || t == nullptr) return kStepDone;
        if (iCode == kCommandTypeStartTimer) t->Start();
        else if (iCode == kCommandTypePauseTimer) t->Pause();
        else t->Stop();
        return kStepDone;
    }
    case kCommandTypeSetCursorPosition:
    {
        // The two reads are separate statements because the order of evaluation of function
        // arguments is not fixed; inside the Vector2 call x and y could be swapped. Unlike
        // component positions, these values are passed on without conversion.
        const float x = CommandRead_Number();
        const float y = CommandRead_Number();
        if (ReadEnd() && pTree) pTree->SetCursorPosition(Vector2(x, y));
        return kStepDone;
    }
    case kCommandTypeStopAction: case kCommandTypeFinishAction:
    {
        HUDAction *a = ReadAction();
        if (!ReadEnd() || a == nullptr) return kStepDone;
        // ReadAction() returns a non-null action only if there is a tree, so pTree needs no test
        // of its own here.
        if (iCode == kCommandTypeStopAction) pTree->StopAction(a, true);
        else pTree->FinishAction(a, true);
        return kStepDone;
    }
    case kCommandTypePlaySound: case kCommandTypePlaySoundLoop:
    {
        const int32_t iSound = ToInteger(CommandRead_Number());
        // Volume is given on a scale of 0 to 255 and handed over as a fraction: 51 becomes 0.2.
        const float fVolume = CommandRead_Number() / 255.0f;
        if (ReadEnd() && pTree) pTree->PlayASound(uint32_t(iSound), fVolume, iCode == kCommandTypePlaySoundLoop);
        return kStepDone;
    }
    case kCommandTypeStopSound: case kCommandTypePauseSound: case kCommandTypeResumeSound:
    {
        const uint32_t iSound = uint32_t(ToInteger(CommandRead_Number()));
        if (!ReadEnd() || pTree == nullptr) return kStepDone;
        if (iCode == kCommandTypeStopSound) pTree->StopSound(iSound);
        else if (iCode == kCommandTypePauseSound) pTree->PauseSound(iSound);
        else pTree->ResumeSound(iSound);
        return kStepDone;
    }
    case kCommandTypeSetFocus:
    {
        // A component that is not valid goes as null, which removes the focus.
        HUDElement *e = ReadElement();
        if (ReadEnd() && pTree) pTree->SetFocusedElement(e);
        return kStepDone;
    }
    default: break;
    }

    // Commands on one component
    HUDElement *e = ReadElement();
    // e may be null from here on. Each case therefore finishes reading its arguments before
    // testing it; returning earlier would leave the cursor in the middle of the command.
    switch (iCode)
    {
    case kCommandTypeSetVisible: case kCommandTypeSetActive: case kCommandTypeSetCheckState:
    {
        const bool b = CommandRead_Boolean();
        if (!ReadEnd() || e == nullptr) return kStepDone;
        // The check state is the one of the three that depends on the component type; on any other
        // type it does nothing.
        if (iCode == kCommandTypeSetVisible) e->SetVisible(b);
        else if (iCode == kCommandTypeSetActive) e->SetActive(b);
        else if (e->GetType() == HUDElement::kComponentTypeCheck) e->CheckSetChecked(b);
        return kStepDone;
    }
    case kCommandTypeSetPosition: case kCommandTypeSetSize: case kCommandTypeSetBackgroundImageUVOffset:
    case kCommandTypeSetBackgroundImageUVScale:
    {
        const float x = CommandRead_Number();
        const float y = CommandRead_Number();
        if (!ReadEnd() || e == nullptr) return kStepDone;
        // Position and size come in percent and are converted, while the two UV commands pass
        // their numbers on as they are.
        if (iCode == kCommandTypeSetPosition) e->SetPosition(Vector2(Position(x), Position(y)));
        else if (iCode == kCommandTypeSetSize) e->SetSize(Vector2(Size(x), Size(y)));
        else if (iCode == kCommandTypeSetBackgroundImageUVOffset) e->SetBackgroundImageOffset(Vector2(x, y));
        else e->SetBackgroundImageScale(Vector2(x, y));
        return kStepDone;
    }
    case kCommandTypeSetOpacity: case kCommandTypeSetWidth: case kCommandTypeSetHeight: case kCommandTypeSetRotation:
    case kCommandTypeRotate:
    {
        const float f = CommandRead_Number();
        if (!ReadEnd() || e == nullptr) return kStepDone;
        // Width and height each replace one axis and write the other back unchanged. Angles are in
        // degrees: 90 becomes about 1.5708 radians, and the rotate command adds its angle to the
        // current one.
        if (iCode == kCommandTypeSetOpacity) e->SetOpacity(Byte(f));
        else if (iCode == kCommandTypeSetWidth) e->SetSize(Vector2(Size(f), e->GetSize().y));
        else if (iCode == kCommandTypeSetHeight) e->SetSize(Vector2(e->GetSize().x, Size(f)));
        else if (iCode == kCommandTypeSetRotation) e->SetRotation(f * kDegreesToRadians);
        else e->SetRotation(e->GetRotation() + f * kDegreesToRadians);
        return kStepDone;
    }
    case kCommandTypeSetBackgroundColor: case kCommandTypeSetForegroundColor: case kCommandTypeSetBorderColor:
    {
        // Separate declarators are evaluated from left to right, so the channels are read in
        // stream order. Reading them inside the call to Color() would not guarantee that.
        const float r = CommandRead_Number(), g = CommandRead_Number(), b = CommandRead_Number(), a = CommandRead_Number();
        if (!ReadEnd() || e == nullptr) return kStepDone;
        const GFXColor c = Color(r, g, b, a);
        if (iCode == kCommandTypeSetBackgroundColor) e->SetBackgroundColor(c);
        else if (iCode == kCommandTypeSetForegroundColor) e->SetForegroundColor(c);
        else e->SetBorderColor(c);
        return kStepDone;
    }
    case kCommandTypeSetLabelText: case kCommandTypeSetButtonText: case kCommandTypeSetEditText:
    case kCommandTypeSetCheckText:
    {
        const String s = ReadTextArgument();
        if (!ReadEnd() || e == nullptr) return kStepDone;
        // The text is set only if the command matches the type of the component; a label command
        // aimed at a button changes nothing.
        const uint8_t t = e->GetType();
        if (iCode == kCommandTypeSetLabelText && t == HUDElement::kComponentTypeLabel) e->LabelSetText(s);
        if (iCode == kCommandTypeSetButtonText && t == HUDElement::kComponentTypeButton) e->ButtonSetText(s);
        if (iCode == kCommandTypeSetEditText && t == HUDElement::kComponentTypeEdit) e->EditSetText(s);
        if (iCode == kCommandTypeSetCheckText && t == HUDElement::kComponentTypeCheck) e->CheckSetText(s);
        return kStepDone;
    }
    case kCommandTypeEnterModalMode: case kCommandTypeLeaveModalMode:
    case kCommandTypePlayMovie: case kCommandTypePauseMovie: case kCommandTypeStopMovie:
    {
        if (!ReadEnd() || e == nullptr) return kStepDone;
        // The clip may be null, which the three movie commands test; the modal commands ignore it.
        // A non-null e implies a tree, so pTree is used directly.
        MOVMovie *m = e->MovieGetClip();
        if (iCode == kCommandTypeEnterModalMode) pTree->EnterModalLoop(e);
        else if (iCode == kCommandTypeLeaveModalMode) pTree->LeaveModalLoop(e);
        else if (m && iCode == kCommandTypePlayMovie) m->Play();
        else if (m && iCode == kCommandTypePauseMovie) m->Pause();
        else if (m && iCode == kCommandTypeStopMovie) m->Stop();
        return kStepDone;
    }
    case kCommandTypeMatchScreenSpaceCenter: case kCommandTypeMatchScreenSpaceBottomLeftCorner:
    case kCommandTypeMatchScreenSpaceTopLeftCorner: case kCommandTypeMatchScreenSpaceBottomRightCorner:
    case kCommandTypeMatchScreenSpaceTopRightCorner: case kCommandTypeMatchScreenSpaceWidth:
    case kCommandTypeMatchScreenSpaceHeight:
    {
        // The second component is the reference and is looked up in the same way. Both must be
        // valid for the first one to be changed.
        const HUDElement *r = ReadElement();
        if (!ReadEnd() || e == nullptr || r == nullptr) return kStepDone;
        switch (iCode)
        {
        case kCommandTypeMatchScreenSpaceCenter:            e->MatchElementScreenSpaceCenter(r); break;
        case kCommandTypeMatchScreenSpaceBottomLeftCorner:  e->MatchElementScreenSpaceBottomLeftCorner(r); break;
        case kCommandTypeMatchScreenSpaceTopLeftCorner:     e->MatchElementScreenSpaceTopLeftCorner(r); break;
        case kCommandTypeMatchScreenSpaceBottomRightCorner: e->MatchElementScreenSpaceBottomRightCorner(r); break;
        case kCommandTypeMatchScreenSpaceTopRightCorner:    e->MatchElementScreenSpaceTopRightCorner(r); break;
        case kCommandTypeMatchScreenSpaceWidth:             e->MatchElementScreenSpaceWidth(r); break;
        default:                                            e->MatchElementScreenSpaceHeight(r); break;
        }
        return kStepDone;
    }
    default:
        // Every code from 2 to 68 is handled above.
        ReadEnd();
        return kStepDone;
    }
}

// Timed commands

HUDAction::Step HUDAction::Sleep( float fElapsedTime )
{
    // Milliseconds become seconds. A sleep of 500 with frames of 0.2 s yields at 0.2, 0.4 and 0.5;
    // the fourth frame finds the time used up, clears fStepTime and goes on to the next command.
    const float fDuration = CommandRead_Number() * 0.001f;
    if (!ReadEnd()) return kStepDone;
    // Written so that a NaN duration completes at once.
    if (!(fDuration > fStepTime + 0.000001f)) { fStepTime = 0.0f; return kStepDone; }
    const float t = fStepTime + fElapsedTime;
    fStepTime = t < fDuration ? t : fDuration;
    return kStepYield;
}

// Shared timing of the interpolations. fApply(f, false) moves the value by the share f of the
// distance still left, and fApply(0, true) writes the exact target. The share is relative because
// callers read the current value anew each frame. An even move from 0 to 100 in four steps would
// need shares of 1/4, 1/3, 1/2 and 1, giving 25, 50, 75 and 100.
template<class Apply>
HUDAction::Step HUDAction::Interpolate( HUDElement *e, bool bAtTarget, float fInterpolator, float fDuration, float fElapsedTime, Apply fApply )
{
    // The time is cleared here too, since the next timed command shares fStepTime and has to start
    // from zero.
    if (e == nullptr) { fStepTime = 0.0f; return kStepDone; }
    fDuration *= 0.001f;
    // A value already at its target ends the command at once, whatever its duration, and the next
    // command runs in the same frame. The small margin keeps rounding from adding one more frame.
    if (bAtTarget || !(fDuration > fStepTime + 0.000001f))
    {
        fStepTime = 0.0f;
        fApply(0.0f, true);
        return kStepDone;
    }
    const float t = fStepTime + fElapsedTime;
    const float t1 = t < fDuration ? t : fDuration;
    // The factor needs both ends of this frame's interval, so fStepTime is moved forward after the
    // call. t1 never passes the duration.
    const float f = ComputeDeltaFactor(uint32_t(ToInteger(fInterpolator)), fStepTime, t1, fDuration);
    fStepTime = t1;
    fApply(f, false);
    return kStepYield;
}

// Decodes the arguments of an interpolation, then hands Interpolate() a function that writes the
// property. The target is converted as in the matching set command, so both reach the same value.
HUDAction::Step HUDAction::RunInterpolation( uint8_t iCode, float dt )
{
    HUDElement *e = ReadElement();
    float aTarget[4] = { };
    // Two targets for position and size, four for a colour, otherwise one. The range test relies
    // on the three colour codes being consecutive, with no other command between them.
    const uint32_t n = (iCode == kCommandTypeInterpolatePosition || iCode == kCommandTypeInterpolateSize) ? 2
                     : (iCode >= kCommandTypeInterpolateBackgroundColor && iCode <= kCommandTypeInterpolateBorderColor) ? 4 : 1;
    for (uint32_t i = 0; i < n; ++i) aTarget[i] = CommandRead_Number();
    const float fInterpolator = CommandRead_Number();
    const float fDuration = CommandRead_Number();
    if (!ReadEnd()) return kStepDone;

    const auto Lerp = []( float c, float t, float f ) { return c + f * (t - c); };
    switch (iCode)
    {
    case kCommandTypeInterpolatePosition: case kCommandTypeInterpolateSize:
    {
        const bool bPosition = iCode == kCommandTypeInterpolatePosition;
        const Vector2 vTarget = bPosition ? Vector2(Position(aTarget[0]), Position(aTarget[1])) : Vector2(Size(aTarget[0]), Size(aTarget[1]));
        // The fallback for a missing component is never applied, because Interpolate() returns on
        // null before it calls the function. That call happens before Interpolate() returns, so
        // capturing locals by reference is fine.
        const Vector2 vNow = e ? (bPosition ? e->GetPosition() : e->GetSize()) : Vector2(0.0f, 0.0f);
        return Interpolate(e, vNow.x == vTarget.x && vNow.y == vTarget.y, fInterpolator, fDuration, dt, [&]( float f, bool bEnd )
        {
            const Vector2 v = bEnd ? vTarget : Vector2(Lerp(vNow.x, vTarget.x, f), Lerp(vNow.y, vTarget.y, f));
            if (bPosition) e->SetPosition(v); else e->SetSize(v);
        });
    }
    case kCommandTypeInterpolateWidth: case kCommandTypeInterpolateHeight:
    {
        const bool bWidth = iCode == kCommandTypeInterpolateWidth;
        const float fTarget = Size(aTarget[0]);
        const float fNow = e ? (bWidth ? e->GetSize().x : e->GetSize().y) : 0.0f;
        return Interpolate(e, fNow == fTarget, fInterpolator, fDuration, dt, [&]( float f, bool bEnd )
        {
            const float v = bEnd ? fTarget : Lerp(fNow, fTarget, f);
            // The other axis is read at the moment of writing, so this command leaves it as it is.
            e->SetSize(bWidth ? Vector2(v, e->GetSize().y) : Vector2(e->GetSize().x, v));
        });
    }
    case kCommandTypeInterpolateOpacity: case kCommandTypeInterpolateProgressValue:
    {
        const bool bOpacity = iCode == kCommandTypeInterpolateOpacity;
        // The target is cut to a byte before the comparison, so iNow and iTarget can match
        // exactly. Steps between them are truncated as in Channel().
        const uint8_t iTarget = Byte(aTarget[0]);
        const uint8_t iNow = e ? (bOpacity ? e->GetOpacity() : e->ProgressGetValue()) : 0;
        return Interpolate(e, iNow == iTarget, fInterpolator, fDuration, dt, [&]( float f, bool bEnd )
        {
            const uint8_t v = bEnd ? iTarget : Byte(Lerp(float(iNow), float(iTarget), f));
            if (bOpacity) e->SetOpacity(v); else e->ProgressSetValue(v);
        });
    }
    case kCommandTypeInterpolateRotation:
    {
        // The angle follows the plain numeric difference and does not look for the shorter way
        // round: from 10 to 350 degrees it turns through 340.
        const float fTarget = aTarget[0] * kDegreesToRadians;
        const float fNow = e ? e->GetRotation() : 0.0f;
        return Interpolate(e, fNow == fTarget, fInterpolator, fDuration, dt, [&]( float f, bool bEnd )
        {
            e->SetRotation(bEnd ? fTarget : Lerp(fNow, fTarget, f));
        });
    }
    default:
    {
        // The remaining codes are the three colours. They are compared in packed form, so the
        // command ends early only when all four channels match.
        const uint32_t iTarget = Color(aTarget[0], aTarget[1], aTarget[2], aTarget[3]).GetR8G8B8A8();
        const auto Get = [&]
        {
            if (iCode == kCommandTypeInterpolateBackgroundColor) return e->GetBackgroundColor();
            if (iCode == kCommandTypeInterpolateForegroundColor) return e->GetForegroundColor();
            return e->GetBorderColor();
        };
        const uint32_t iNow = e ? Get().GetR8G8B8A8() : 0;
        return Interpolate(e, iNow == iTarget, fInterpolator, fDuration, dt, [&]( float f, bool bEnd )
        {
            GFXColor c;
            // Each channel is moved on its own and returned in its own byte, so the four can be
            // joined with a bitwise or.
            c.SetR8G8B8A8(bEnd ? iTarget : (Channel(iNow, iTarget, 24, f) | Channel(iNow, iTarget, 16, f) |
                                            Channel(iNow, iTarget, 8, f) | Channel(iNow, iTarget, 0, f)));
            if (iCode == kCommandTypeInterpolateBackgroundColor) e->SetBackgroundColor(c);
            else if (iCode == kCommandTypeInterpolateForegroundColor) e->SetForegroundColor(c);
            else e->SetBorderColor(c);
        });
    }
    }
}

// Calls and events

HUDAction::Step HUDAction::CallAction( )
{
    // The stream holds the action, the wait flag, the arguments and the end mark. A waiting call
    // is decoded again every frame, so the action is also validated again. bWaiting separates the
    // first pass, which starts the action, from the later ones, which just look whether it still
    // runs.
    HUDAction *a = ReadAction();
    const bool bWait = CommandRead_Boolean();
    if (!bWaiting)
    {
        if (a)
        {
            // Arguments left from an earlier call would otherwise come before the new ones.
            a->ClearCallArguments();
            while (!oCode.HasReadError() && oCode.GetReadCursorPosition() < oCode.GetDataSize())
            {
                // The kind is looked at without being consumed, so that the matching reader can
                // take the whole argument. An unknown kind is stepped over and nothing is pushed
                // for it.
                const uint8_t k = CommandCheck_Type();
                if (k == kKindEndMark) break;
                if (k == kArgumentTypeBoolean)      a->PushCallArgumentBoolean(CommandRead_Boolean());
                else if (k == kArgumentTypeNumber)  a->PushCallArgumentNumber(CommandRead_Number());
                else if (k == kArgumentTypeString)  a->PushCallArgumentString(CommandRead_String());
                else if (k == kArgumentTypePointer) a->PushCallArgumentPointer(CommandRead_Pointer());
                else CommandRead_Unknown();
            }
            if (!ReadEnd()) return kStepDone;
        }
        else SkipToEnd();
        if (oCode.HasReadError()) return kStepDone;
        // The call comes after the end mark has been read, so a list cut short never starts the
        // action.
        if (a && pTree) pTree->CallAction(a);
        // A call that waits holds this action until the called one has left the running list,
        // whether it finished, was stopped or was already running and the call was refused.
        if (!bWait || !pTree || !pTree->IsActionRunning(a)) return kStepDone;
        bWaiting = true;
        return kStepYield;
    }
    // Resumed after a yield: the cursor is past the wait flag
    if (bWait && pTree && pTree->IsActionRunning(a)) return kStepYield;
    // The flag is cleared so that the next call command starts its own action. The arguments,
    // unread on this pass, must be skipped, or their bytes would be taken for commands.
    bWaiting = false;
    SkipToEnd();
    return kStepDone;
}

HUDAction::Step HUDAction::SendEvent( bool bToUser )
{
    // The target, the names of model and handler and then the arguments are read. The list is gone
    // through twice: once to find its end, and again to push its values.
    void *pTarget = CommandRead_Pointer();
    const char *pModel = CommandRead_String();
    const char *pHandler = CommandRead_String();

    // The whole list is checked before anything is pushed: a message left half built would carry
    // its arguments into the next sender's message.
    const uint32_t iList = oCode.GetReadCursorPosition();
    SkipToEnd();
    if (oCode.HasReadError()) return kStepDone;
    const uint32_t iEnd = oCode.GetReadCursorPosition();

    Game *g = Kernel::GetInstance()->GetCurrentGame();
    MessageManager *m = g ? g->GetMessageManager() : nullptr;
    // The target is looked up among the users or the objects, depending on the command, before it
    // is cast. Without a game the test fails and no list is searched.
    const bool bTarget = g && (bToUser ? IsPlayerOfGame(g, pTarget) : IsObjectOfGame(g, pTarget));
    if (m == nullptr || !bTarget)
    {
        Log::WarningF(5, "Could not send message to ai : \"%s\"", pModel ? pModel : "nil");
        // The cursor is already past the end mark, so the action goes on with its next command.
        return kStepDone;
    }
    oCode.SetReadCursorPosition(iList);
    // The handler name is the first thing pushed, ahead of the arguments from the code.
    m->PushMessageArgument(pHandler);
    // iEnd lies just after the one-byte end mark, so the loop stops in front of it: with iEnd at
    // 32 the mark is at 31 and the last argument ends there.
    while (oCode.GetReadCursorPosition() < iEnd - 1)
    {
        switch (CommandCheck_Type())
        {
        case kArgumentTypeBoolean: m->PushMessageArgument(CommandRead_Boolean()); break;
        case kArgumentTypeNumber:  m->PushMessageArgument(CommandRead_Number()); break;
        case kArgumentTypeString:  m->PushMessageArgument(CommandRead_String()); break;
        case kArgumentTypePointer:
        {
            // Only a live object of the game travels as an object: any other address goes as nil.
            const void *p = CommandRead_Pointer();
            if (IsObjectOfGame(g, p)) m->PushMessageArgument(static_cast<const Object *>(p));
            else m->PushMessageArgument();
            break;
        }
        // A kind that is not known is pushed as nil, which keeps the later arguments in their
        // places.
        default: CommandRead_Unknown(); m->PushMessageArgument(); break;
        }
    }
    oCode.SetReadCursorPosition(iEnd);
    if (bToUser) m->SendAIMessage(static_cast<const GamePlayer *>(pTarget), pModel, MessageManager::kTypeUserHandler);
    else m->SendAIMessage(static_cast<const Object *>(pTarget), pModel, MessageManager::kTypeObjectHandler);
    return kStepDone;
}

HUDAction::Step HUDAction::SetBackgroundImage( )
{
    HUDElement *e = ReadElement();
    const String sName = ReadTextArgument();
    if (!ReadEnd() || e == nullptr) return kStepDone;
    // An empty name removes the image. A name that yields no resource, below, leaves the present
    // one alone.
    if (sName.IsEmpty()) { e->SetBackgroundImage(nullptr); return kStepDone; }
    ResourceFactory *pFactory = Resource::GetFactory();
    Resource *p = pFactory ? pFactory->GetResource(Resource::kTypeTexture, Kernel::GetInstance()->GetPackName() + sName) : nullptr;
    if (p == nullptr) return kStepDone;
    // The type is tested before the cast. Release() gives back the reference from GetResource()
    // and has to run whether or not the type fits.
    if (p->GetType() == Resource::kTypeTexture) e->SetBackgroundImage(static_cast<GFXTexture *>(p));
    p->Release();
    return kStepDone;
}

// Copies a value of a component into a register. With a missing component or one of the wrong type
// the register is still written, with a default, so it does not keep an old value: empty text,
// false, 0, or -1 for the selected item.
HUDAction::Step HUDAction::CopyToRegister( uint8_t iCode )
{
    HUDElement *e = ReadElement();
    float fItem = 0.0f, fColumn = 0.0f;
    // Item and column stand before the register number in the stream, so they must be read first.
    if (iCode == kCommandTypeCopyListItemTextToRegister) { fItem = CommandRead_Number(); fColumn = CommandRead_Number(); }
    const int32_t iRegister = ToInteger(CommandRead_Number());
    // The number is tested while still signed, so a negative one is refused too. A register out of
    // range ends the command without writing.
    if (!ReadEnd() || iRegister < 0 || iRegister >= int32_t(kSlotCount)) return kStepDone;
    // The value 0 stands for no component. This relies on none of the types tested below being 0,
    // since a match leads straight to a call through e.
    const uint8_t t = e ? e->GetType() : 0;
    switch (iCode)
    {
    case kCommandTypeCopyEditTextToRegister:
        RegisterSet_String(iRegister, t == HUDElement::kComponentTypeEdit ? e->EditGetText().GetSafeBuffer() : "");
        break;
    case kCommandTypeCopyTagToRegister:
    {
        const char *pTag = e ? pTree->GetElementTag(e) : nullptr;
        RegisterSet_String(iRegister, pTag ? pTag : "");
        break;
    }
    case kCommandTypeCopyCheckStateToRegister:
        RegisterSet_Boolean(iRegister, t == HUDElement::kComponentTypeCheck && e->CheckIsChecked());
        break;
    case kCommandTypeCopyListItemTextToRegister:
    {
        const int32_t iItem = ToInteger(fItem), iColumn = ToInteger(fColumn);
        // The order of the tests matters: the type comes before the list is asked for its count,
        // and the sign before the cast, which would turn -1 into 4294967295.
        const bool bItem = t == HUDElement::kComponentTypeList && iItem >= 0 && uint32_t(iItem) < e->ListGetItemCount() && iColumn >= 0;
        RegisterSet_String(iRegister, bItem ? e->ListGetItemTextAt(uint32_t(iItem), uint32_t(iColumn)).GetSafeBuffer() : "");
        break;
    }
    case kCommandTypeCopyListLastSelectedItemToRegister:
    {
        const uint32_t n = t == HUDElement::kComponentTypeList ? e->ListGetSelectedItemCount() : 0;
        // With three items selected the entry at index 2 is taken. Testing n first keeps n - 1
        // from wrapping when nothing is selected.
        RegisterSet_Number(iRegister, n ? float(e->ListGetSelectedItemAt(n - 1)) : -1.0f);
        break;
    }
    case kCommandTypeCopyProgressValueToRegister:
        RegisterSet_Number(iRegister, t == HUDElement::kComponentTypeProgress ? float(e->ProgressGetValue()) : 0.0f);
        break;
    default:
        RegisterSet_Number(iRegister, t == HUDElement::kComponentTypeSlider ? float(e->SliderGetValue()) : 0.0f);
        break;
    }
    return kStepDone;
}

}} // namespace Corvane::EngineCore
