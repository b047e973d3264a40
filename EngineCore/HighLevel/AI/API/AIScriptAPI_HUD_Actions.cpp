// Package "hud": the operations of actions built by scripts, action control, and what lies under
// the cursor, the focus and modal mode.

#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Vector2.h"

namespace Corvane { namespace EngineCore {

namespace {

// Serves script calls that build, run and control actions, and answers what lies under the cursor
// or holds the focus. The tag functions first resolve a tree, then find the action in it through
// FindAction, and act only if both exist. Calling, stopping and finishing go through the tree,
// while pausing and resuming one action go to the action itself. The command builders work on an
// action handed in directly and expect begin, pushes, end in that order. Nothing is kept here
// between calls: running state, arguments and focus live in the action and the tree.
constexpr int kCategoryScripting = 5;

// The action of that tag in the HUD of the user (or the default user), with the function's
// not-found warning; null without a HUD or without the action
HUDAction *FindAction( HUDTree *t, const char *pFunction, const char *pTag )
{
    // Without a HUD the function returns before the lookup, so no warning is logged. A warning
    // therefore means that the tree exists and the tag is null or unknown. A non-null result also
    // proves that t is non-null, which the callers rely on when they use t unchecked.
    if (t == nullptr) return nullptr;
    HUDAction *a = pTag ? t->GetActionFromTag(pTag) : nullptr;
    if (a == nullptr) Log::WarningF(kCategoryScripting, "hud.%s : action '%s' not found", pFunction, pTag ? pTag : "");
    return a;
}

} // namespace

// Actions built by scripts -------------------------------------------------------------------------

void AIScriptAPI_HUD::BeginActionCommand( HUDAction *a, uint8_t iCommand )
{
    if (a) a->BeginCommand(HUDAction::CommandType(iCommand));
}

void AIScriptAPI_HUD::PushActionCommandRuntimeArgument( HUDAction *a, uint8_t iValue )
{
    if (a) a->PushCommandRuntimeArgument(HUDAction::RuntimeValue(iValue));
}

void AIScriptAPI_HUD::EndActionCommand( HUDAction *a )     { if (a) a->EndCommand(); }

// Action control ----------------------------------------------------------------------------------

// Unsupported arguments take no slot; accepted ones past the four slots are dropped with one
// warning, never written
bool AIScriptAPI_HUD::CallAction( const GamePlayer *p, const char *pTag, const CallArgument *pArguments, uint32_t iCount )
{
    HUDTree *t = TreeOfOrDefault(p);
    HUDAction *a = FindAction(t, "callAction", pTag);
    if (a == nullptr) return false;
    // Tested before the arguments are cleared, so a refused call leaves the arguments of the
    // running action as they were.
    if (a->IsRunning())
    {
        Log::WarningF(kCategoryScripting, "hud.callAction : action '%s' already running", pTag);
        return false;
    }
    // The limit in the loop is tested against the action's own count, so arguments left by an
    // earlier call would use up slots of this one.
    a->ClearCallArguments();
    bool bTooMany = false;
    for (uint32_t i = 0; i < iCount; ++i)
    {
        const CallArgument &o = pArguments[i];
        // Kinds are checked before the count, so an unsupported argument neither fills a slot nor
        // counts as one too many. With kinds 2, 0, 3, 1, 1, 2 the 0 is logged and skipped, 2, 3,
        // 1, 1 fill the four slots, and the last 2 only sets bTooMany.
        if (o.iKind < 1 || o.iKind > 3) { Log::Warning(kCategoryScripting, "Unsupported argument type"); continue; }
        if (a->GetCallArgumentCount() >= kMaxCallArguments) { bTooMany = true; continue; }
        // After the range test only kind 3 can reach the last branch; its null text is pushed as
        // the empty text.
        if (o.iKind == 1) a->PushCallArgumentBoolean(o.b);
        else if (o.iKind == 2) a->PushCallArgumentNumber(o.f);
        else a->PushCallArgumentString(o.p ? o.p : "");
    }
    if (bTooMany) Log::Warning(kCategoryScripting, "hud.callAction : too many call arguments (max 4)");
    // Dropped or unsupported arguments do not cancel the call: the action is started with those
    // that were accepted, and the tree's answer is the result.
    return t->CallAction(a);
}

void AIScriptAPI_HUD::StopAction( const GamePlayer *p, const char *pTag )
{
    HUDTree *t = TreeOfOrDefault(p);
    HUDAction *a = FindAction(t, "stopAction", pTag);
    // An action that is not running is left alone without a message; only a tag that finds nothing
    // is logged.
    if (a && a->IsRunning()) t->StopAction(a, false);
}

void AIScriptAPI_HUD::FinishAction( const GamePlayer *p, const char *pTag )
{
    HUDTree *t = TreeOfOrDefault(p);
    HUDAction *a = FindAction(t, "finishAction", pTag);
    if (a && a->IsRunning()) t->FinishAction(a, false);
}

void AIScriptAPI_HUD::PauseAction( const GamePlayer *p, const char *pTag )
{
    HUDAction *a = FindAction(TreeOfOrDefault(p), "pauseAction", pTag);
    // Pausing needs a running action, so a pause cannot be set in advance for a later call.
    if (a && a->IsRunning()) a->SetPaused(true);
}

void AIScriptAPI_HUD::ResumeAction( const GamePlayer *p, const char *pTag )
{
    HUDAction *a = FindAction(TreeOfOrDefault(p), "resumeAction", pTag);
    if (a && a->IsRunning()) a->SetPaused(false);
}

bool AIScriptAPI_HUD::IsActionRunning( const GamePlayer *p, const char *pTag, bool &bRunning )
{
    HUDTree *t = TreeOfOrDefault(p);
    const HUDAction *a = FindAction(t, "isActionRunning", pTag);
    // The state and the return value answer different questions. An unknown tag in an existing HUD
    // gives bRunning false and returns true, with a warning; no HUD at all gives false for both.
    bRunning = a && a->IsRunning();
    return t != nullptr;
}

bool AIScriptAPI_HUD::IsActionPaused( const GamePlayer *p, const char *pTag, bool &bPaused )
{
    HUDTree *t = TreeOfOrDefault(p);
    const HUDAction *a = FindAction(t, "isActionPaused", pTag);
    // The pause state counts only while the action runs, so an action that is not running is
    // reported as not paused whatever IsPaused says.
    bPaused = a && a->IsRunning() && a->IsPaused();
    return t != nullptr;
}

void AIScriptAPI_HUD::StopAllActions( const GamePlayer *p )     { if (HUDTree *t = TreeOf(p)) t->StopAllActions(false); }
void AIScriptAPI_HUD::PauseAllActions( const GamePlayer *p )    { if (HUDTree *t = TreeOf(p)) t->PauseAllActions(); }
void AIScriptAPI_HUD::ResumeAllActions( const GamePlayer *p )   { if (HUDTree *t = TreeOf(p)) t->ResumeAllActions(); }
void AIScriptAPI_HUD::FinishAllActions( const GamePlayer *p )   { if (HUDTree *t = TreeOf(p)) t->FinishAllActions(false); }

// Under the cursor, focus and modal mode -----------------------------------------------------------

HUDElement *AIScriptAPI_HUD::GetUnderCursorComponent( const GamePlayer *p )
{
    const HUDTree *t = TreeOf(p);
    return t ? t->GetUnderCursorElement() : nullptr;
}

// Only a list's item area with an item under the cursor
bool AIScriptAPI_HUD::GetUnderCursorListItem( const GamePlayer *p, uint32_t &iIndex )
{
    const HUDTree *t = TreeOf(p);
    const HUDElement *e = t ? t->GetUnderCursorElement() : nullptr;
    // The negative test must come before the conversion below, where -1 would turn into
    // 4294967295. When false is returned, iIndex keeps the value the caller gave it.
    if (e == nullptr || e->GetType() != HUDElement::kComponentTypeList || t->GetUnderCursorSubElement() != HUDTree::kSubElementListItems ||
        t->GetUnderCursorSubElementParam() < 0) return false;
    iIndex = uint32_t(t->GetUnderCursorSubElementParam());
    return true;
}

// The modal list does not restrict this search
HUDElement *AIScriptAPI_HUD::GetComponentAtPoint( const GamePlayer *p, float fX, float fY )
{
    const HUDTree *t = TreeOf(p);
    return t ? t->FindUnderCoordElement(Vector2(fX, fY)) : nullptr;
}

HUDElement *AIScriptAPI_HUD::GetFocusedComponent( const GamePlayer *p )
{
    const HUDTree *t = TreeOf(p);
    return t ? t->GetFocusedElement() : nullptr;
}

// The tree is taken from the component, so no user is involved; a component that belongs to no
// tree gives false.
bool AIScriptAPI_HUD::EnterModalMode( HUDElement *c )          { return c && c->GetTree() && c->GetTree()->EnterModalLoop(c); }
void AIScriptAPI_HUD::LeaveModalMode( HUDElement *c )          { if (c && c->GetTree()) c->GetTree()->LeaveModalLoop(c); }

void AIScriptAPI_HUD::SetDefaultOnClickAction( const GamePlayer *p, HUDAction *a )
{
    HUDTree *t = TreeOfOrDefault(p);
    if (t && a) t->SetDefaultOnClickAction(a);
}

void AIScriptAPI_HUD::SetDefaultOnClickedAction( const GamePlayer *p, HUDAction *a )
{
    HUDTree *t = TreeOfOrDefault(p);
    if (t && a) t->SetDefaultOnClickedAction(a);
}

}} // namespace Corvane::EngineCore
