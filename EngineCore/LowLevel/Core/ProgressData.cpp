/*
 * Keeps the progress state of a long operation and tells its watchers when that state changes.
 * Setters store first, under oLock for texts and atomically for numbers, and then call Notify with
 * the lock released. Stop requests travel the other way: StopProgress marks the last child if
 * there is one, and RemoveProgressChild copies that mark back into this object. oLock is not
 * recursive, so a method holding it must not call another that takes it.
 */
#include "EngineCore/LowLevel/Core/ProgressData.h"

namespace Corvane { namespace EngineCore {

ProgressData::ProgressData( )
{
    ResetProgress();
}

ProgressData::~ProgressData( )
{
    // Runs before the guard below because StopProgress takes oLock itself; the other order would
    // lock the same mutex twice.
    StopProgress();
    std::lock_guard<std::mutex> oGuard(oLock);
    aStepTitles.RemoveAll(true, true);
    aChildren.RemoveAll(true, true);
    sStepDescr.Empty();
    sAction.Empty();
    sTitle.Empty();
}

void ProgressData::ResetProgress( )
{
    {
        std::lock_guard<std::mutex> oGuard(oLock);
        aStepTitles.RemoveAll(true, true);
        sStepDescr.Empty();
        sAction.Empty();
        sTitle.Empty();
        aChildren.RemoveAll(true, true);
    }
    // Flag and numbers are atomics, so they are cleared outside the lock. Notify is not called, so
    // watchers hear of a reset only at the next setter.
    bStop.store(false, std::memory_order_release);
    iPosition.store(0, std::memory_order_relaxed);
    iMaxPosition.store(0, std::memory_order_relaxed);
    iStep.store(0, std::memory_order_relaxed);
}

void ProgressData::StopProgress( )
{
    std::lock_guard<std::mutex> oGuard(oLock);
    // With children present only the last one is marked, and this object's own flag stays as it
    // was.
    ProgressData *p = aChildren.IsEmpty() ? this : aChildren.GetLast();
    p->bStop.store(true, std::memory_order_release);
}

void ProgressData::AddProgressChild( ProgressData *pChild )
{
    if (pChild == nullptr) return;
    std::lock_guard<std::mutex> oGuard(oLock);
    pChild->pParent = this;
    // The bare pointer is stored, so the child must stay alive until it is removed from the list.
    aChildren.Add(pChild);
}

void ProgressData::RemoveProgressChild( )
{
    std::lock_guard<std::mutex> oGuard(oLock);
    if (aChildren.IsEmpty()) return;        // its own flag taken over: nothing changes
    // Copied before RemoveLast, while the child can still be reached through the list.
    bStop.store(aChildren.GetLast()->bStop.load(std::memory_order_acquire), std::memory_order_release);
    aChildren.RemoveLast();
}

ProgressData *ProgressData::GetProgressObject( )
{
    std::lock_guard<std::mutex> oGuard(oLock);
    return aChildren.IsEmpty() ? this : aChildren.GetLast();
}

bool ProgressData::HasChild( ) const
{
    std::lock_guard<std::mutex> oGuard(oLock);
    return !aChildren.IsEmpty();
}

uint32_t ProgressData::GetProgressStepCount( ) const
{
    std::lock_guard<std::mutex> oGuard(oLock);
    return aStepTitles.GetCount();
}

void ProgressData::Notify( )
{
    // Both callbacks run on the thread that called the setter, which waits for them. They may call
    // the text getters, since oLock is free here.
    if (pProgressCallback) pProgressCallback();
    if (pChangedCallback) pChangedCallback(pUserData);
}

void ProgressData::SetProgressPosition( uint32_t n )    { iPosition.store(n, std::memory_order_relaxed); Notify(); }
void ProgressData::SetProgressMaxPosition( uint32_t n ) { iMaxPosition.store(n, std::memory_order_relaxed); Notify(); }
void ProgressData::SetProgressStep( uint32_t n )        { iStep.store(n, std::memory_order_relaxed); Notify(); }

String ProgressData::GetProgressStepTitleAt( uint32_t i ) const
{
    std::lock_guard<std::mutex> oGuard(oLock);
    // Test and copy share one lock, so the list cannot shrink between them.
    return i < aStepTitles.GetCount() ? aStepTitles[i] : String();
}

String ProgressData::GetProgressStepDescr( ) const      { std::lock_guard<std::mutex> oGuard(oLock); return sStepDescr; }
String ProgressData::GetProgressAction( ) const         { std::lock_guard<std::mutex> oGuard(oLock); return sAction; }
String ProgressData::GetProgressTitle( ) const          { std::lock_guard<std::mutex> oGuard(oLock); return sTitle; }

void ProgressData::AddProgressStepTitle( const String &s )
{
    {
        std::lock_guard<std::mutex> oGuard(oLock);
        aStepTitles.Add(s);
    }
    Notify();
}

void ProgressData::SetProgressStepTitleAt( uint32_t i, const String &s )
{
    {
        std::lock_guard<std::mutex> oGuard(oLock);
        // With 2 titles, index 5 adds the text at index 2, not at 5.
        if (i < aStepTitles.GetCount()) aStepTitles[i] = s;
        else aStepTitles.Add(s);
    }
    Notify();
}

// sField must be one of this object's own texts, since only this object's lock is taken.
void ProgressData::SetText( String &sField, const String &s )
{
    {
        std::lock_guard<std::mutex> oGuard(oLock);
        sField = s;
    }
    Notify();
}

void ProgressData::SetProgressStepDescr( const String &s )  { SetText(sStepDescr, s); }
void ProgressData::SetProgressAction( const String &s )     { SetText(sAction, s); }
void ProgressData::SetProgressTitle( const String &s )      { SetText(sTitle, s); }

}} // namespace Corvane::EngineCore
