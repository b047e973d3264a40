#pragma once
// Runs the client's HTTP transfers. Holds the settings the client engine and the host give it:
// the number of transfers that may run at once, whether links open in the host's browser, the
// host's URL-opening hook and the source page that relative addresses are resolved against.
// Main thread only.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace ClientCore {

using EngineCore::String;

class NetworkManager;

class HTTPConnectionManager
{
public:
    static constexpr uint32_t kChannelCount     = 32;
    static constexpr uint16_t kMaxRequestLimit  = 8;

    typedef void (*OpenURLHook)         ( const char *pURL, const char *pTarget );
    typedef void (*OpenURLHookWithData) ( const char *pURL, const char *pTarget, void *pUserData );

                HTTPConnectionManager   ( )                         { }
               ~HTTPConnectionManager   ( )                         { bStopThread = true; }
                HTTPConnectionManager   ( const HTTPConnectionManager & ) = delete;
    HTTPConnectionManager &operator=    ( const HTTPConnectionManager & ) = delete;

    // Transfers: none is queued or running yet, so these have nothing to drop or pump
    void        Update                  ( )                         { }
    void        CancelAllConnections    ( bool /*bRestart*/ )       { }
    void        CancelRequestsOf        ( const void * /*pOwner*/ ) { }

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
    uint32_t    GetThreadSleep          ( ) const                   { return iThreadSleep; }
    uint32_t    GetTransport            ( ) const                   { return iTransport; }
    uint16_t    GetChannelCursor        ( ) const                   { return iCursor; }

private:
    NetworkManager         *pOwner                  = nullptr;
    OpenURLHook             pOpenURLHook            = nullptr;
    OpenURLHookWithData     pOpenURLHookWithData    = nullptr;
    void                   *pOpenURLUserData        = nullptr;
    String                  sSourcePage;
    uint32_t                iThreadSleep            = 10;       // milliseconds between passes
    uint32_t                iTransport              = 1;        // TCP socket
    uint16_t                iMaxConcurrent          = 1;
    uint16_t                iCursor                 = 0;
    bool                    bUseBrowser             = false;
    bool                    bStopThread             = false;
};

}} // namespace Corvane::ClientCore
