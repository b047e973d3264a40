#pragma once
// The relay side of the client: every relay connection (the client pair and, on a server, one per
// accepted peer), the routes from user ids to the connections that carry their messages and
// voice, the server switch and the frame tag. It also keeps the snapshot of the game's players
// that the relay thread reads while it routes frames: the main thread refreshes it once per frame.
// The connection list and the routes are guarded by the lock (recursive); the main thread takes
// it for table changes.
// The relay thread connects the client pair, sends and receives. It holds the lock only to choose
// its work: the connections it connects or polls are marked in use and served without the lock
// (each connection's buffers have their own locks), and the update frees a closed connection the
// thread still uses only once it is given back. A queued frame wakes the thread, as does storage
// freed that gives a read paused at the receive budget its room. It never writes
// the network tables: what it has to report is posted and applied by the next update.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "Platform/Posix/Socket_Posix.h"
#include "Platform/Posix/WakeEvent_Posix.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Corvane { namespace ClientCore {

using EngineCore::String;

class NetworkEnvironment;
class NetworkManager;
class ZVBINRequest;

class ZVBINConnectionManager : public EngineCore::Thread
{
public:
    // One player of the running game as the relay thread sees it
    struct PlayerEntry
    {
        uint32_t    iUserID     = 0;
        uint32_t    iSceneID    = 0;
        bool        bLocal      = false;
    };

                ZVBINConnectionManager  ( )                         { }
               ~ZVBINConnectionManager  ( ) override;               // stops the thread, destroys every connection
                ZVBINConnectionManager  ( const ZVBINConnectionManager & ) = delete;
    ZVBINConnectionManager &operator=   ( const ZVBINConnectionManager & ) = delete;

    // Settings
    void        SetNetworkManager       ( NetworkManager *p )       { pNetworkManager = p; }
    NetworkManager *GetNetworkManager   ( ) const                   { return pNetworkManager; }
    void        SetFrameTag             ( const char *pTag );       // 4 characters
    const char *GetFrameTag             ( ) const                   { return aFrameTag; }
    bool        IsServer                ( ) const                   { return bServer; }
    void        SetServer               ( bool b )                  { bServer = b; }
    EngineCore::Buffer &GetVoiceScratch ( )                         { return oVoiceScratch; }
    uint32_t    GetTransport            ( ) const                   { return iTransport; }

    // Main thread: once per frame; collected frames handled, closed connections freed, a stopped
    // manager with connections restarted, a requested disconnect applied last
    void        Update                  ( );
    // Stops the thread, drops the listener, every connection and route and the connection state;
    // a new client pair; the thread runs again when it ran before (or when told so)
    void        Restart                 ( )                         { Restart(IsRunning()); }
    void        Restart                 ( bool bRunAfter );
    // Stops the thread before a change it must not see (the attached game it builds requests
    // from); whether it ran, for the Restart that follows
    bool        StopForChange           ( );
    // Points the client pair at a server; an empty host or port -1 disconnects for good
    void        SetHost                 ( const String &sHost, int32_t iPort );
    // A local user's leave or refusal: disconnects at the end of the next update (the request
    // comes while a connection's frames are handled, which disconnecting would destroy)
    void        RequestDisconnect       ( )                         { bDisconnectRequested = true; }
    bool        IsDisconnectRequested   ( ) const                   { return bDisconnectRequested; }
    void        CreateClientConnections ( );                        // under the lock
    // Becomes a relay server on the port (listener, both tables' server "host:port" with the
    // session "Default", the client pair looping back); 0 or -1 stops being one
    void        StartServer             ( int32_t iPort );
    ZVBINRequest *GetListener           ( ) const                   { return pListener; }
    // Looks for a relay server on the port among this machine's neighbours (private ranges and
    // 127/8 only; the first found ends it); the update records it and sets the network status 3
    void        StartServerScan         ( int32_t iPort );
    bool        IsScanning              ( ) const                   { return iScanPort.load() != -1; }
    static constexpr int32_t kLastScanHost = 246;
    // Tests: replaces the probe of a scan candidate (address in network order); null restores the sockets
    typedef bool (*ScanProbe)( uint32_t iAddress, uint16_t iPort );
    static void SetScanProbe            ( ScanProbe p );
    static constexpr uint32_t kMaxConnections = 1024;             // further accepts are closed at once
    // The system's send buffer of an accepted peer's socket: fixed, so that peers that stop
    // reading cannot make the system hold megabytes each (its TCP memory runs out for every
    // program); the relay's queue holds the rest, within the send budget
    static constexpr uint32_t kPeerSendBuffer = 64u << 10;
    void        SetConnectionLimit      ( uint32_t n )              { iConnectionLimit = n; }  // tests: a lower one
    uint32_t    GetConnectionLimit      ( ) const                   { return iConnectionLimit.load(); }
    // A peer must be admitted (a hello or channel list of this game) within this many seconds of
    // its accept, else it is closed; peers not yet admitted take at most three quarters of the
    // limit, the oldest of them making room for a new one, so that the rest stays for admitted peers
    static constexpr float kHelloTimeout = 3.0f;
    // The time-out counts the peer's time: while a hello that came in time waits for a busy host's
    // update, or lies unread in its socket behind a slow turn of the relay thread, the peer stays,
    // up to this many seconds of its accept
    static constexpr float kHelloAnswerTimeout = 30.0f;
    // Tests: runs at the top of every turn of the relay thread, before its time-outs (a slow turn
    // is one that waits there); null removes it
    typedef void (*TurnHook)( );
    static void SetTurnHook             ( TurnHook p );
    uint32_t    GetUnadmittedLimit      ( ) const                   { const uint32_t n = iConnectionLimit.load() / 4 * 3; return n ? n : 1; }
    // Peers accepted by the thread that the next update wraps (tests)
    uint32_t    GetPendingPeerCount     ( );
    // The receive budget: what every peer's connection holds of received bytes (its receive
    // buffer's storage and the frames waiting for the update) stays within it, all peers together.
    // A read that would pass it cuts off the peer holding the most unfinished bytes (its frames
    // never completing, or the update not keeping up with them), one log line naming it; with no
    // peer to cut off, reading pauses until there is room. The default fits the voice of a full
    // session many times over.
    static constexpr uint64_t kDefaultReceiveBudget = 64ull << 20;
    void        SetReceiveBudget        ( uint64_t n )              { iReceiveBudget = n; }
    uint64_t    GetReceiveBudget        ( ) const                   { return iReceiveBudget.load(); }
    int64_t     GetReceiveHeld          ( ) const                   { return iReceiveHeld.load(); }
    // Any thread: storage freed that gives a read paused at the budget its room wakes the relay thread
    void        CountReceiveHeld        ( int64_t n );
    // What the connections gave back goes back to the system (Memory::ReleaseFreePages) from the
    // update once this much came together, at most once a second
    static constexpr uint64_t kReleaseAfter = 16ull << 20;
    // The relay thread: room for n more received bytes on the connection, a peer cut off when
    // needed (the connection itself maybe); false when there is none (it is closed, or reading pauses)
    bool        MakeReceiveRoom         ( ZVBINRequest *p, uint64_t n );
    bool        HasReceiveRoom          ( ) const                   { return iReceiveHeld.load() < int64_t(iReceiveBudget.load()); }
    bool        HasReceiveRoomFor       ( uint64_t n ) const        { return iReceiveHeld.load() + int64_t(n) <= int64_t(iReceiveBudget.load()); }
    // The send budget: what the connections hold to send (their queues' storage, what the relay
    // thread is sending, and each copy shared by many queues once) stays within it, all
    // connections together. A queueing that passes it cuts off the connections that stopped
    // taking bytes (no send progress for the most relay turns; among equals, the most unsent
    // bytes), one log line each, until a sixteenth of the budget is spare; the peers that read go
    // on. Within it, every connection keeps its own cap (ZVBINRequest::kMaxOutgoing). The default
    // holds a full session's broadcasts and voice many times over on a small machine.
    static constexpr uint64_t kDefaultSendBudget = 32ull << 20;
    void        SetSendBudget           ( uint64_t n )              { iSendBudget = n; FollowConnectionCount(true); }
    uint64_t    GetSendBudget           ( ) const                   { return iSendBudget.load(); }
    int64_t     GetSendHeld             ( ) const                   { return iSendHeld.load(); }
    std::atomic<int64_t> &GetSendCounter( )                         { return iSendHeld; }
    bool        IsPastSendBudget        ( ) const                   { return iSendHeld.load() > int64_t(iSendBudget.load()); }
    // What a drained outgoing queue keeps for the next burst: a sixteenth of the budget shared by
    // the connections that send (the update follows their count), each of their five queues
    // keeping that much at most; none while past the budget
    uint32_t    GetKeptQueueCapacity    ( ) const                   { return IsPastSendBudget() ? 0 : iKeptQueueCapacity.load(); }
    // Any thread, holding no connection's send lock: past the budget, peers are cut off
    void        KeepSendBudget          ( );
    // The relay thread's turns, counted: a connection's last send progress is stamped with it
    uint64_t    GetSendTurn             ( ) const                   { return iSendTurn.load(std::memory_order_relaxed); }
    // The reader's thread: a connection not admitted yet may carry the voice of the user when the
    // user's open message connection is another one from the same host and no other open
    // connection carries that user's voice
    bool        MayCarryVoiceOf         ( const ZVBINRequest *p, uint32_t iUserID );
    ZVBINRequest *GetVoiceConnection    ( ) const                   { return pVoiceConnection; }
    bool        IsStopRequested         ( ) const                   { return bStop.load(); }
    // The caller is the relay thread (which alone sends: the side a connection is sending is its own)
    bool        IsRelayThread           ( ) const                   { return EngineCore::Thread::GetCallingThreadID() == iRelayThreadID.load(); }
    uint32_t    GetSleepMilliseconds    ( ) const                   { return iSleep.load(); }

    // Relay thread
    uint32_t    Run                     ( ) override;
    uint32_t    RunSockets              ( );

    // Connections (owned)
    void        AddConnection           ( ZVBINRequest *p );        // under the lock
    // Its users leave (their channel hears 2 on a server, their players go), then its routes and its
    // list entry; under the lock
    void        RemoveConnection        ( ZVBINRequest *p );
    // The client pair's message connection (not owned apart from the list): the session's main connection
    ZVBINRequest *GetMessageConnection  ( ) const                   { return pMessageConnection; }
    void        SetMessageConnection    ( ZVBINRequest *p )         { pMessageConnection = p; }
    uint32_t    GetConnectionCount      ( ) const                   { return aConnections.GetCount(); }
    ZVBINRequest *GetConnectionAt       ( uint32_t i ) const        { return aConnections[i]; }
    // Closed connections out of the list but still in use by the thread, freed by a later update
    uint32_t    GetRetiredCount         ( ) const                   { return aRetired.GetCount(); }
    void        Lock                    ( );
    void        Unlock                  ( )                         { oLock.Unlock(); }
    // A frame was queued: the thread's wait ends at once (any thread; never waits). While the
    // main thread holds the wakes (the update's walk over the connections, a voice walk), the
    // wake waits for the release: one wake-up sends all it queued, and the thread does not read
    // the queues while they are being written.
    void        WakeThread              ( )                         { if (iWakeHolds.load() > 0) bWakeWanted = true; else oWake.Signal(); }
    void        HoldWakes               ( )                         { ++iWakeHolds; }     // main thread, paired with ReleaseWakes
    void        ReleaseWakes            ( )                         { if (--iWakeHolds == 0 && bWakeWanted.exchange(false)) oWake.Signal(); }
    // The thread put received frames where the update takes them: a main thread that waits for
    // them (a host between frames, a test, a benchmark) wakes. Each update clears it.
    void        SignalReceived          ( )                         { oReceived.Signal(); }
    // Main thread: waits at most the time for frames received since the last update (true when
    // some came, or came before the call)
    bool        WaitForReceived         ( uint32_t iMicroseconds );

    // Test builds (without NDEBUG): how often another thread found the lock taken while the relay
    // thread was connecting, or waiting in a poll. Both stay 0: it holds the lock in neither.
#ifndef NDEBUG
    static constexpr bool kCountsLockWaits = true;
#else
    static constexpr bool kCountsLockWaits = false;
#endif
    uint32_t    GetLockWaitsWhileConnecting( ) const                { return iLockWaitsConnecting.load(); }
    uint32_t    GetLockWaitsWhilePolling( ) const                   { return iLockWaitsPolling.load(); }

    // Routes: null unless the route exists and its connection is open
    ZVBINRequest *GetUserConnection     ( uint32_t iUserID );
    ZVBINRequest *GetUserStreamConnection( uint32_t iUserID );
    // Main thread (which alone frees connections): the same, the last answer kept until a route
    // changes (a flush of messages to one user looks its route up once)
    ZVBINRequest *GetUserConnectionOnMainThread( uint32_t iUserID );
    void        RegisterUserConnection  ( ZVBINRequest *p, uint32_t iUserID );        // kind 3
    void        RegisterUserStreamConnection( ZVBINRequest *p, uint32_t iUserID );  // kind 7
    void        UnregisterUser          ( uint32_t iUserID );
    uint32_t    GetConnectionUserId     ( const ZVBINRequest *p );  // the first user routed to it, 0xFFFFFFFF for none
    // Id lists kept in order and searched by bisection (a channel's users, a connection's users)
    static bool AddSortedID             ( EngineCore::Array<uint32_t, 0> &a, uint32_t iID );    // false when present or out of storage
    static bool RemoveSortedID          ( EngineCore::Array<uint32_t, 0> &a, uint32_t iID );    // false when absent
    // Under the lock: a new mark for a walk that takes each connection once (ZVBINRequest::MarkWalk)
    uint32_t    NextWalkMark            ( )                         { return ++iWalkMark ? iWalkMark : ++iWalkMark; }
    // The users one connection to a relay server may bring (its message routes, main thread):
    // further users it announces are dropped, one line naming the server. The default is well above
    // a real session: a full server's peers (kMaxConnections), each with a few local users.
    static constexpr uint32_t kDefaultDistantUserLimit = 4 * kMaxConnections;
    void        SetDistantUserLimit     ( uint32_t n )              { iDistantUserLimit = n; }
    uint32_t    GetDistantUserLimit     ( ) const                   { return iDistantUserLimit; }

    // Channels: only "Default" exists; joining or leaving another name is refused
    static constexpr const char *kDefaultChannel = "Default";
    bool        AddUserToChannel        ( const String &sChannel, uint32_t iUserID );
    bool        RemoveUserFromChannel   ( const String &sChannel, uint32_t iUserID );
    String      GetUserChannel          ( uint32_t iUserID ) const; // empty when in none
    uint32_t    GetChannelUsers         ( const String &sChannel ); // into the user list; the count
    const EngineCore::Array<uint32_t, 0> &GetUserList( ) const      { return aUserList; }
    uint32_t    GetChannelCount         ( ) const                   { return aChannels.GetCount(); }
    String      GetChannelName          ( uint32_t i ) const;
    uint32_t    GetChannelUserCount     ( uint32_t i ) const;
    // A request about the user, sent as a reply on the message connection of every user of its
    // channel that is open, accepted from a peer and carries messages
    // (skipping one connection: the one a joining user gets its own join on)
    void        NotifyChannel           ( uint32_t iCode, uint32_t iUserID, uint32_t iSecondUserID, const ZVBINRequest *pExcept = nullptr );

    static constexpr uint32_t kMaxTimeOuts = 3;                     // the time-out count that closes a watched connection

    // Ping (both threads build pings)
    void        RestartPingTimer        ( );
    float       UpdatePingTimer         ( );                        // seconds since the last ping was built
    float       GetRoundTripTime        ( ) const                   { return fRoundTripTime.load(); }
    void        SetRoundTripTime        ( float f )                 { fRoundTripTime = f; }
    static constexpr float kPingPeriod  = 10.0f;                    // seconds between pings of a client
    static constexpr float kFirstPingPeriod = 1.0f;                 // while no round-trip time is known

    // Player snapshot: written by the main thread, copied by the relay thread; in user id order
    void        RefreshPlayerTable      ( const NetworkEnvironment *pEnvironment );
    static const PlayerEntry *FindPlayer( const EngineCore::Array<PlayerEntry, 0> &a, uint32_t iUserID );   // by bisection; null when absent
    void        CopyPlayerTable         ( EngineCore::Array<PlayerEntry, 0> &aOut );
    // The same when the table changed since the copy of generation iSeen (which it then updates)
    bool        CopyPlayerTableIfChanged( EngineCore::Array<PlayerEntry, 0> &aOut, uint32_t &iSeen );
    static uint32_t NextPlayerGeneration( );                        // never 0
    // What else the thread builds requests from and waits by, never read from the game or the
    // tables themselves: the game id, the current session's name and the socket time-out. The
    // main thread refreshes them in every update and before it starts the thread.
    void        RefreshFacts            ( );
    void        CopyFacts               ( uint32_t &iGameID, String &sSessionName );
    uint32_t    GetSocketTimeout        ( ) const                   { return iSocketTimeout.load(); }

private:
    void        StopThread              ( );                        // stop set, waits until the thread ended
    bool        StartThread             ( );                        // stop cleared, started when not running
    void        DestroyConnections      ( );                        // every connection and both route tables
    void        ClearConnectionState    ( );                        // ids and statuses of both tables
    void        Disconnect              ( );                        // the end of a disconnecting SetHost
    void        DestroyListener         ( );
    void        WrapAcceptedSockets     ( );                        // main thread
    void        AcceptPeers             ( );                        // relay thread
    void        ScanStep                ( );                        // relay thread: one candidate
    bool        ProbeServer             ( uint32_t iAddress, uint16_t iPort );
    void        ApplyScanResult         ( );                        // main thread
    void        GrowSleep               ( );
    void        FollowConnectionCount   ( bool bForce = false );    // main thread: the kept queue storage
    // Waits up to the time for the entries (the wake last); a wake is drained and drops the sleep to 0
    int         WaitForWork             ( EngineCore::Array<EngineCore::Socket_Posix::WaitEntry, 0> &aWait, uint32_t iMicroseconds );
    void        FreeRetired             ( );                        // main thread, under the lock
    enum Phase : uint32_t { kPhaseOther = 0, kPhaseConnecting = 1, kPhasePolling = 2 };
    void        EnterPhase              ( Phase e );                // test builds: what the thread waits on
    // Connects (or reconnects) outside the lock and queues the codes for every local user
    bool        ServeConnection         ( ZVBINRequest *p, bool bReconnect, const EngineCore::Array<PlayerEntry, 0> &aPlayers );
    // Under the lock: time-outs and pings of one watched connection; true when it must reconnect
    bool        WatchConnection         ( ZVBINRequest *p, const EngineCore::Array<PlayerEntry, 0> &aPlayers );
    void        WatchHello              ( ZVBINRequest *p );        // under the lock: a peer not admitted yet
    ZVBINRequest *OpenRoute             ( EngineCore::IntegerHashTable<ZVBINRequest *, 0> &aRoutes, uint32_t iUserID );

    NetworkManager         *pNetworkManager         = nullptr;
    ZVBINRequest           *pMessageConnection      = nullptr;
    ZVBINRequest           *pVoiceConnection        = nullptr;
    ZVBINRequest           *pListener               = nullptr;      // owned, not in the list
    EngineCore::Array<int, 0> aAcceptedSockets;
    std::atomic<uint32_t>   iConnectionLimit        { kMaxConnections };
    std::atomic<uint64_t>   iReceiveBudget          { kDefaultReceiveBudget };
    std::atomic<int64_t>    iReceiveHeld            { 0 };
    std::atomic<uint64_t>   iGivenBack              { 0 };          // since the last release to the system
    std::atomic<uint64_t>   iRoomAwaited            { 0 };          // while the relay thread waits: the least room a paused read needs (0: none)
    std::atomic<uint64_t>   iSendBudget             { kDefaultSendBudget };
    std::atomic<int64_t>    iSendHeld               { 0 };
    std::atomic<uint64_t>   iSendTurn               { 1 };          // moved on by the relay thread every turn
    uint32_t                iWalkMark               = 0;            // under the lock
    std::atomic<uint32_t>   iKeptQueueCapacity      { 1u << 20 };   // a drained queue's (the most, until the first update)
    uint32_t                iFollowedCount          = ~0u;          // main thread: the connection count it was set for
    EngineCore::Timer       oReleaseTimer;                          // main thread
    std::atomic<int32_t>    iScanPort               { -1 };
    std::atomic<int32_t>    iScanHost               { 1 };
    std::atomic<uint32_t>   iScanNetworkStatus      { 0 };          // the tables' status, copied by the update
    std::atomic<bool>       bScanDone               { false };      // posted: status 3 (and the server found)
    String                  sScanFound;                             // under the accept lock
    int32_t                 iScanFoundPort          = -1;
    EngineCore::Thread::Mutex oAcceptLock;
    std::atomic<bool>       bStop                   { false };
    std::atomic<bool>       bRestart                { true };
    std::atomic<bool>       bClearStatePosted       { false };      // the thread ended its loop with restart set
    std::atomic<uint32_t>   iSleep                  { 0 };
    uint32_t                iTransport              = 1;
    bool                    bDisconnectRequested    = false;
    EngineCore::Array<ZVBINRequest *, 0> aConnections;
    EngineCore::Array<ZVBINRequest *, 0> aRetired;                  // under the lock
    EngineCore::WakeEvent_Posix oWake;
    EngineCore::WakeEvent_Posix oReceived;                          // signalled by the thread, drained by the update
    std::atomic<uint32_t>   iWakeHolds              { 0 };          // the update's walk holds the thread's wakes
    std::atomic<bool>       bWakeWanted             { false };      // a wake came while held
    std::atomic<uint64_t>   iRelayThreadID          { 0 };
    std::atomic<uint32_t>   iPhaseWord              { 0 };          // change count << 2 | phase
    std::atomic<uint32_t>   iLockWaitsConnecting    { 0 };
    std::atomic<uint32_t>   iLockWaitsPolling       { 0 };
    EngineCore::IntegerHashTable<ZVBINRequest *, 0> aMessageRoutes;
    std::atomic<uint32_t>   iRouteGeneration        { 0 };          // moved on (under the lock) by every change of the message routes or the list
    uint32_t                iLastRouteUser          = 0xFFFFFFFFu;  // the main thread's last route look-up
    uint32_t                iLastRouteGeneration    = 0xFFFFFFFFu;
    ZVBINRequest           *pLastRoute              = nullptr;
    EngineCore::IntegerHashTable<ZVBINRequest *, 0> aVoiceRoutes;
    uint32_t                iDistantUserLimit       = kDefaultDistantUserLimit;
    EngineCore::Thread::Mutex oLock;
    EngineCore::Array<uint32_t, 0> aUserList;
    EngineCore::StringHashTable<EngineCore::Array<uint32_t, 0>, 0> aChannels;
    EngineCore::IntegerHashTable<String, 0> aUserChannels;
    EngineCore::Timer       oPingTimer;
    std::mutex              oPingLock;
    std::atomic<float>      fRoundTripTime          { -1.0f };
    std::atomic<bool>       bEndedOnItsOwn          { false };      // the thread stopped itself (a lost server)
    EngineCore::Array<PlayerEntry, 0> aPlayers;                     // under the player lock
    std::atomic<uint32_t>   iPlayerGeneration       { NextPlayerGeneration() };     // new when the players change
    uint32_t                iFactGameID             = 0;            // under the player lock
    String                  sFactSessionName;                       // under the player lock
    EngineCore::Thread::Mutex oPlayerLock;
    std::atomic<uint32_t>   iSocketTimeout          { 5 };          // seconds, the network manager's
    std::atomic<bool>       bServer                 { false };
    char                    aFrameTag[5]            = { 'Q', 'X', 'S', '5', 0 };
    EngineCore::Buffer      oVoiceScratch;                          // audio bytes while a voice frame is written
};

}} // namespace Corvane::ClientCore
