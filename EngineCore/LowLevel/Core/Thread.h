#pragma once
// Base of every worker thread: a float priority, a name and a running flag that the thread
// clears itself as its very last action. Owners request a stop their own way and wait until
// IsRunning turns false before destroying the object.

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Corvane { namespace EngineCore {

class Thread
{
public:
    // The lock every worker shares with the main thread; recursive for the thread that holds it.
    class Mutex
    {
    public:
                    Mutex           ( )                         { }
                   ~Mutex           ( )                         { }
                    Mutex           ( const Mutex & )           = delete;
        Mutex      &operator=       ( const Mutex & )           = delete;

        void        Lock            ( )                         { oMutex.lock(); }
        void        Unlock          ( )                         { oMutex.unlock(); }
        bool        TryLock         ( )                         { return oMutex.try_lock(); }   // never waits

    private:
        std::recursive_mutex oMutex;
    };

    static constexpr uint32_t kNameCapacity = 64;               // 63 characters and the terminator

    // Lifetime
                    Thread          ( );
    virtual        ~Thread          ( );
                    Thread          ( const Thread & )          = delete;
    Thread         &operator=       ( const Thread & )          = delete;

    virtual uint32_t Run            ( )                         = 0;    // the thread's body

    // Control and settings
    bool            Start           ( );                        // true at once when already running
    bool            IsRunning       ( ) const                   { return bRunning.load(std::memory_order_acquire); }
    void            SetName         ( const char *pName );      // keeps at most 63 characters
    void            SetPriority     ( float fPriority );        // clamped to -1 .. 1; NaN gives -1
    void            SetProcessor    ( uint32_t n )              { iProcessor = n; }     // recorded only
    void            SetStackSize    ( uint32_t n )              { iStackSize = n; }     // recorded only

    // Queries
    const char     *GetName         ( ) const                   { return aName; }
    float           GetPriority     ( ) const                   { return fPriority; }
    uint32_t        GetProcessor    ( ) const                   { return iProcessor; }
    uint32_t        GetStackSize    ( ) const                   { return iStackSize; }
    static int      GetPriorityLevel( float fPriority );        // -2 lowest, -1, 0 normal, 1, 2 highest
    static uint64_t GetCallingThreadID( );

protected:
    bool            CreateThread    ( );
    [[noreturn]] void ExitThread    ( );                        // from the thread itself: ends it now

private:
    static void    *EntryPoint      ( void *pThis );

    std::atomic<bool> bRunning      { false };
    uint64_t        iHandle         = 0;                        // system thread, recorded at creation
    float           fPriority       = 0.0f;
    char            aName[kNameCapacity] = { };
    uint32_t        iProcessor      = 0;
    uint32_t        iStackSize      = 0;
};

}} // namespace Corvane::EngineCore
