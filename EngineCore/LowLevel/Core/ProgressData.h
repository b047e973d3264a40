#pragma once
// Base through which long operations (pack loading, XML parsing, sectorising, mesh generation)
// publish their progress to a watcher on another thread: a position against a maximum, step
// titles, texts and a stop flag the watcher may set. Objects nest; watchers look at the innermost.
// Texts and the child list are guarded by a small lock (readers get copies); numbers are atomics;
// callbacks run outside the lock.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Corvane { namespace EngineCore {

class ProgressData
{
public:
    typedef void (*ProgressCallback)        ( );
    typedef void (*DataChangedCallback)     ( void *pUserData );

    virtual    ~ProgressData            ( );                        // stops the innermost object

    // Control
    void        ResetProgress           ( );                        // callbacks stay
    void        StopProgress            ( );                        // the innermost object's stop flag
    void        AddProgressChild        ( ProgressData *pChild );   // not owned
    void        RemoveProgressChild     ( );                        // the last child; its stop flag is taken over
    ProgressData *GetParentProgress     ( ) const                   { return pParent; }
    ProgressData *GetProgressObject     ( );                        // the last child, or this object

    // Numbers
    uint32_t    GetProgressPosition     ( ) const                   { return iPosition.load(std::memory_order_relaxed); }
    uint32_t    GetProgressMaxPosition  ( ) const                   { return iMaxPosition.load(std::memory_order_relaxed); }
    uint32_t    GetProgressStep         ( ) const                   { return iStep.load(std::memory_order_relaxed); }
    uint32_t    GetProgressStepCount    ( ) const;
    bool        GetProgressState        ( ) const                   { return bStop.load(std::memory_order_acquire); }
    std::atomic<bool> *GetProgressCancel( )                         { return &bStop; }
    void        SetProgressPosition     ( uint32_t n );
    void        SetProgressMaxPosition  ( uint32_t n );
    void        SetProgressStep         ( uint32_t n );

    // Texts (copies, taken under the lock)
    String      GetProgressStepTitleAt  ( uint32_t i ) const;       // empty past the count
    String      GetProgressStepDescr    ( ) const;
    String      GetProgressAction       ( ) const;
    String      GetProgressTitle        ( ) const;
    void        AddProgressStepTitle    ( const String &s );
    void        SetProgressStepTitleAt  ( uint32_t i, const String &s );   // appends at or past the count
    void        SetProgressStepDescr    ( const String &s );
    void        SetProgressAction       ( const String &s );
    void        SetProgressTitle        ( const String &s );

    // Watchers
    void        SetProgressCallBack     ( ProgressCallback p )      { pProgressCallback = p; }
    void        SetProgressDataChangedCallBack( DataChangedCallback p, void *pData ) { pChangedCallback = p; pUserData = pData; }

protected:
                ProgressData            ( );
    bool        HasChild                ( ) const;

private:
                ProgressData            ( const ProgressData & )    = delete;
    ProgressData &operator=             ( const ProgressData & )    = delete;
    void        Notify                  ( );
    void        SetText                 ( String &sField, const String &s );

    std::atomic<uint32_t>   iPosition       { 0 };
    std::atomic<uint32_t>   iMaxPosition    { 0 };
    Array<String, 0>        aStepTitles;
    String                  sStepDescr;
    std::atomic<uint32_t>   iStep           { 0 };
    String                  sAction;
    String                  sTitle;
    Array<ProgressData *, 0> aChildren;                             // innermost last; not owned
    ProgressData           *pParent         = nullptr;
    mutable std::mutex      oLock;                                  // texts and children
    std::atomic<bool>       bStop           { false };
    ProgressCallback        pProgressCallback = nullptr;
    DataChangedCallback     pChangedCallback  = nullptr;
    void                   *pUserData       = nullptr;
};

}} // namespace Corvane::EngineCore
