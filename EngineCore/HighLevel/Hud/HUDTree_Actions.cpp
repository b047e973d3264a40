// The tree's running actions and its frame step: timers, then one step of each running action,
// then the deferred stops.

#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDTimer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Corvane { namespace EngineCore {

bool HUDTree::IsActionRunning( const HUDAction *p ) const
{
    // Checked against the table first: a caller may hold an action that is gone.
    return IsActionValid(p) && p->bRunning;
}

bool HUDTree::AddRunning( HUDAction *p )
{
    if (aRunningActions.Add(p) == Array<HUDAction *, kMemHUD>::kInvalidIndex) return false;
    p->bRunning = true;
    if (p->bPaused) ++iPausedRunningActions;
    bRunningActionsGrew = true;
    bRunningActionsSettled = false;
    return true;
}

void HUDTree::RemoveRunningAt( uint32_t i )
{
    HUDAction *p = aRunningActions[i];
    aRunningActions.RemoveAt(i);
    p->bRunning = false;
    if (p->bPaused) --iPausedRunningActions;
}

void HUDTree::RemoveRunning( HUDAction *p )
{
    uint32_t i;
    if (p->bRunning && aRunningActions.Search(p, i)) RemoveRunningAt(i);
}

bool HUDTree::CallAction( HUDAction *p )
{
    if (!IsActionValid(p) || p->bRunning) return false;
    p->PrepareCall();
    return AddRunning(p);
}

void HUDTree::StopAction( HUDAction *p, bool bDeferred )
{
    if (!IsActionValid(p)) return;
    if (bDeferred) { aActionsToStop.AddIfNotPresent(p); return; }
    aActionsToStop.Remove(p);
    RemoveRunning(p);
}

void HUDTree::FinishAction( HUDAction *p, bool bDeferred )
{
    if (!IsActionValid(p)) return;
    p->Finish();
    StopAction(p, bDeferred);
}

void HUDTree::StopAllActions( bool bDeferred )
{
    if (bDeferred)
    {
        for (uint32_t i = 0; i < aRunningActions.GetCount(); ++i) aActionsToStop.AddIfNotPresent(aRunningActions[i]);
        return;
    }
    while (aRunningActions.GetCount())
    {
        aActionsToStop.Remove(aRunningActions[0]);
        RemoveRunningAt(0);
    }
}

void HUDTree::FinishAllActions( bool bDeferred )
{
    // Finishing may call further actions: the count is read again at every step.
    for (uint32_t i = 0; i < aRunningActions.GetCount(); ++i) aRunningActions[i]->Finish();
    StopAllActions(bDeferred);
}

void HUDTree::SetAllActionsPaused( bool b )
{
    for (uint32_t i = 0; i < aRunningActions.GetCount(); ++i) aRunningActions[i]->SetPaused(b);
}

bool HUDTree::RunOneFrame( float fElapsedTime )
{
    if (Kernel::GetInstance()->WillShutdown()) return false;

    RefreshSoundChannels(GetSoundDevice());

    // Timers in address order; an action called by a tick takes its first step below.
    for (uint32_t i = 0; i < oTimers.GetCount(); ++i)
    {
        HUDTimer *pTimer = oTimers.GetAt(i);
        if (pTimer->RunOneFrame(fElapsedTime)) CallAction(pTimer->GetOnTickAction());
    }

    // The running list is walked by index with its count read again at every step: actions call,
    // stop and finish others while they run. An action takes at most one step per walk: one that is
    // called again after its step this frame waits for the next one, so that actions calling each
    // other as they finish cannot keep the walk going for ever. A first call is stepped at once.
    // A walk over paused actions only, each seen by the last walk (so its code is not empty: code only
    // grows), with none to stop, would change nothing: it is left out.
    if (!bRunningActionsSettled || !aActionsToStop.IsEmpty() || iPausedRunningActions != aRunningActions.GetCount())
    {
        const uint64_t iWalk = ++iActionWalk;
        bRunningActionsGrew = false;
        uint32_t i = 0;
        while (i < aRunningActions.GetCount())
        {
            HUDAction *p = aRunningActions[i];
            if (!aActionsToStop.IsEmpty() && aActionsToStop.Remove(p)) { RemoveRunningAt(i); continue; }
            if (p->iSteppedWalk == iWalk) { ++i; continue; }
            p->iSteppedWalk = iWalk;
            bool bFinished = true;
            if (p->RunOneFrame(fElapsedTime, bFinished) && !bFinished) { ++i; continue; }
            // The step may have changed the list in front of this entry: take the action out where it is.
            if (i < aRunningActions.GetCount() && aRunningActions[i] == p) RemoveRunningAt(i);
            else RemoveRunning(p);
        }
        bRunningActionsSettled = !bRunningActionsGrew;
    }

    for (uint32_t k = 0; k < aActionsToStop.GetCount(); ++k) RemoveRunning(aActionsToStop[k]);
    aActionsToStop.RemoveAll(false);
    return true;
}

}} // namespace Corvane::EngineCore
