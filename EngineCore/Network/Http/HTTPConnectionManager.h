#pragma once
// Runs the client's HTTP transfers. Requesters create GET, POST and upload requests here; they wait
// in a queue, start one at a time on up to 8 of 32 numbered channels, and the manager's own thread
// moves their bytes. Once per frame, Update (main thread) hands what came to the requesters' data
// callbacks, follows redirects, applies time-outs, keeps each host's cookies and frees finished
// requests. The main thread only try-locks the lock the thread works under, so a frame never waits
// for the network; data callbacks always run on the main thread.
// Also holds the settings the client engine and the host give it: the request limit, whether links
// open in the host's browser, the host's URL-opening hooks and the source page.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/Network/Http/HTTPRequest.h"
#include "Platform/Posix/WakeEvent_Posix.h"

#include <atomic>
#include <cstdint>

namespace Corvane { namespace ClientCore {

using EngineCore::Buffer;
using EngineCore::String;

class NetworkManager;

class HTTPConnectionManager : public EngineCore::Thread
{
public:
    static constexpr uint32_t kChannelCount     = 32;
    static constexpr uint16_t kMaxRequestLimit  = 8;
    static constexpr uint32_t kMaxRedirects     = 10;       // per transfer; one more fails it
    static constexpr uint32_t kMinThreadSleep   = 1;        // milliseconds
    static constexpr uint32_t kMaxThreadSleep   = 500;

    typedef void (*OpenURLHook)         ( const char *pURL, const char *pTarget );
    typedef void (*OpenURLHookWithData) ( const char *pURL, const char *pTarget, void *pUserData );

                HTTPConnectionManager   ( );
               ~HTTPConnectionManager   ( ) override;        // stops the thread, closes every channel, frees every request
                HTTPConnectionManager   ( const HTTPConnectionManager & ) = delete;
    HTTPConnectionManager &operator=    ( const HTTPConnectionManager & ) = delete;

    // Requests (main thread). Queued, they report through their callbacks; any callback may be null.
    // False when the request cannot be made (logged with the address and why): nothing is queued.
    // A failed transfer logs one line with its address and the reason in words; pFailure (with the
    // data callback's arguments) learns the reason as data just before the data callback.
    bool        CreateHTTPGetRequest    ( HTTPRequest::DataCallback pData, void *pData1, void *pData2,
                                          HTTPRequest::ArgCallback pPause, void *pPause1, void *pPause2,
                                          HTTPRequest::ArgCallback pCancel, void *pCancel1, void *pCancel2,
                                          const String &sURL, const String &sCookie, HTTPRequest::FailureCallback pFailure = nullptr );
    // The body is the form buffer, emptied whether or not the request could be made
    bool        CreateHTTPPostRequest   ( HTTPRequest::DataCallback pData, void *pData1, void *pData2,
                                          HTTPRequest::ArgCallback pPause, void *pPause1, void *pPause2,
                                          HTTPRequest::ArgCallback pCancel, void *pCancel1, void *pCancel2,
                                          const String &sURL, const String &sCookie, HTTPRequest::FailureCallback pFailure = nullptr );
    bool        CreateHTTPFilePostRequest( const Buffer &oFile, const String &sFileName,
                                          HTTPRequest::DataCallback pData, void *pData1, void *pData2,
                                          HTTPRequest::ArgCallback pPause, void *pPause1, void *pPause2,
                                          HTTPRequest::ArgCallback pCancel, void *pCancel1, void *pCancel2,
                                          const String &sURL, const String &sCookie, HTTPRequest::FailureCallback pFailure = nullptr );

    // Form buffer: key and value are form-encoded ("&" and "=" in a value stay data); an empty key adds nothing
    void        AddPostValue            ( const String &sKey, uint32_t iReserve, const String &sValue );
    void        AddPostData             ( const String &sKey, uint32_t iReserve, const Buffer &oValue );
    void        AddPostText             ( const String &sText );                // as given, no separator
    const Buffer &GetFormBuffer         ( ) const                   { return oFormBuffer; }
    void        EmptyFormBuffer         ( )                         { oFormBuffer.Empty(false); }

    // Main-thread pump, once per frame
    void        Update                  ( );
    void        CancelAllConnections    ( bool bRestart );          // drops every request; the flag changes nothing
    void        CancelRequestsOf        ( const void *pOwner );     // requests whose first data argument is pOwner
    void        CloseChannel            ( uint32_t iChannel );      // merges its cookies; freed by the next Update

    // Settings
    void        SetMaxRequests          ( int32_t n );              // kept within 1 to 8
    uint16_t    GetMaxRequests          ( ) const                   { return iMaxConcurrent; }
    void        SetUseBrowser           ( bool b )                  { bUseBrowser = b; }
    bool        GetUseBrowser           ( ) const                   { return bUseBrowser; }
    void        SetOpenURLHook          ( OpenURLHook p )           { pOpenURLHook = p; }
    void        SetOpenURLHook          ( OpenURLHookWithData p, void *pUserData ) { pOpenURLHookWithData = p; pOpenURLUserData = pUserData; }
    OpenURLHook GetOpenURLHook          ( ) const                   { return pOpenURLHook; }
    OpenURLHookWithData GetOpenURLHookWithData( ) const             { return pOpenURLHookWithData; }
    void       *GetOpenURLUserData      ( ) const                   { return pOpenURLUserData; }
    void        SetOwner                ( NetworkManager *p )       { pOwner = p; }
    NetworkManager *GetOwner            ( ) const                   { return pOwner; }
    const String &GetSourcePage         ( ) const                   { return sSourcePage; }
    void        SetSourcePage           ( const String &s )         { sSourcePage = s; }
    uint32_t    GetThreadSleep          ( ) const                   { return iThreadSleep.load(std::memory_order_relaxed); }
    uint32_t    GetTransport            ( ) const                   { return iTransport; }
    uint16_t    GetChannelCursor        ( ) const                   { return iCursor; }

    // State (main thread)
    uint32_t    GetQueuedCount          ( ) const                   { return aQueue.GetCount(); }
    uint32_t    GetOccupiedChannelCount ( ) const;
    bool        HasConnected            ( const void *pRequester ) const;   // a running request of its has reached its server
    const HTTPRequest *GetChannelRequest( uint32_t i ) const        { return i < aChannels.GetCount() ? aChannels[i] : nullptr; }
    const HTTPRequest *GetQueuedRequest ( uint32_t i ) const        { return i < aQueue.GetCount() ? aQueue[i] : nullptr; }
    uint32_t    GetLockWaitCount        ( ) const                   { return iLockWaits.load(); }   // main-thread locks that had to wait
    uint64_t    GetPassCount            ( ) const                   { return iPasses.load(); }      // the thread's waits so far

    // The main thread waits here between frames that found nothing to do, instead of spinning on
    // Update: true once the thread moved bytes (or a queued request is due to start), false after
    // iMilliseconds without that.
    bool        WaitForResults          ( uint32_t iMilliseconds );

    uint32_t    Run                     ( ) override;               // the thread: PumpSockets

private:
    void        PumpSockets             ( );
    bool        QueueRequest            ( HTTPRequest *p, const String &sHost, int32_t iPort, bool bSecure, uint32_t iHostKey,
                                          HTTPRequest::DataCallback pData, void *pData1, void *pData2,
                                          HTTPRequest::ArgCallback pPause, void *pPause1, void *pPause2,
                                          HTTPRequest::ArgCallback pCancel, void *pCancel1, void *pCancel2,
                                          HTTPRequest::FailureCallback pFailure );
    static void LogCreationFailure      ( const char *pKind, const String &sURL, bool bValidTarget );
    static void ReportFailure           ( HTTPRequest &r );         // the failure line, once it was delivered
    bool        UpdateChannel           ( uint32_t iChannel, HTTPRequest &r ); // true when something happened
    bool        PrepareRequest          ( const String &sURL, const String &sCookie, String &sHost, int32_t &iPort, bool &bSecure,
                                          String &sUseCookie, uint32_t &iHostKey );
    String      GetHostCookie           ( const String &sHost, uint32_t &iHostKey );
    bool        Redirect                ( uint32_t iChannel, HTTPRequest &r );  // true when the channel was handled
    void        FailChannel             ( uint32_t iChannel, HTTPRequest &r, bool bTimeout );
    void        EndPendingStatus        ( );
    void        StartQueuedRequest      ( );
    void        EnsureThread            ( );
    void        Wake                    ( );                        // the thread looks at its channels now
    void        LockWaiting             ( );                        // main thread's blocking lock, counted when it waits
    static void AddFormValue            ( Buffer &o, const uint8_t *p, uint32_t n );

    EngineCore::Array<HTTPRequest *, 0> aChannels;
    EngineCore::Array<HTTPRequest *, 0> aQueue;
    Thread::Mutex           oLock;
    NetworkManager         *pOwner                  = nullptr;
    OpenURLHook             pOpenURLHook            = nullptr;
    OpenURLHookWithData     pOpenURLHookWithData    = nullptr;
    void                   *pOpenURLUserData        = nullptr;
    String                  sSourcePage;
    Buffer                  oFormBuffer;
    std::atomic<uint32_t>   iThreadSleep            { 10 };     // milliseconds between passes
    uint32_t                iTransport              = HTTPRequest::kTransportTCP;
    uint16_t                iMaxConcurrent          = 1;
    uint16_t                iCursor                 = 0;
    bool                    bUseBrowser             = false;
    bool                    bInUpdate               = false;
    std::atomic<bool>       bStopThread             { false };
    std::atomic<uint32_t>   iLockWaits              { 0 };
    std::atomic<uint64_t>   iPasses                 { 0 };
    EngineCore::WakeEvent_Posix oWake;                              // main thread to the thread: work placed
    EngineCore::WakeEvent_Posix oResults;                           // the thread to the main thread: bytes moved
};

}} // namespace Corvane::ClientCore
