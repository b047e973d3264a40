#pragma once
// One relay connection: a socket to a peer, or a loop-back into this process's own relay server,
// with the buffers that carry frames between the relay thread and the main thread. The thread
// sends and receives; the main thread queues outgoing frames and collects, once per frame, what
// was received. Received bytes cross through two inbound sets: the thread fills the one the fill
// switch names, under that set's lock, and signals the manager's received event; the main thread
// drains the other with try-locks only and, when its set runs dry, flips the switch and drains
// the set the thread filled at once (one hand-off). Queued bytes wait in two sides, the thread
// sending one while the main thread appends to the other; drained sides keep their storage up to
// a size. Neither side ever waits for the other. Frames that go unchanged to many connections (a
// broadcast, a voice block for many listeners) are queued as one shared copy; the queues' storage
// counts in the relay manager's send budget.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/Network/Zvbin/ZVBINOutgoingQueue.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <cstdint>

namespace Corvane { namespace EngineCore { class GamePlayer; class SNDStream; } }

namespace Corvane { namespace ClientCore {

using EngineCore::String;

class NetworkEnvironment;
class NetworkManager;
class ZVBINConnectionManager;
class ZVBINSharedFrames;

class ZVBINRequest
{
public:
    // Connection kinds (bits)
    static constexpr uint8_t  kKindWatched      = 0x1;          // time-outs and pings
    static constexpr uint8_t  kKindMessages     = 0x2;
    static constexpr uint8_t  kKindVoice        = 0x4;
    static constexpr uint8_t  kKindMessageConnection = 0x3;
    static constexpr uint16_t kNoPort           = 0xFFFF;
    static constexpr uint32_t kNoUser           = 0xFFFFFFFFu;
    // The receive buffer: storage at the first bytes, doubled (or grown to the frame it holds)
    // while a frame needs more; emptied, it keeps no more than the first storage
    static constexpr uint32_t kReceiveStart     = 16u << 10;
    static constexpr uint32_t kMaxReceiveBuffer = 2u << 20;     // it never grows past this
    static constexpr uint32_t kMaxReadSlice     = 64u << 10;    // bytes taken from a socket at one read
    // Server: all that a peer may send before a hello or channel list admits it (those frames and
    // the requests a client sends behind them): the largest session frame with its header
    static constexpr uint32_t kMaxUnadmittedBytes = (64u << 10) + 17;
    static constexpr uint32_t kKeptReceiveCapacity = 4u << 10;  // a drained buffer of received frames keeps at most this much storage
    static constexpr uint32_t kMaxOutgoing      = 8u << 20;     // queued bytes; more closes the connection
    // A drained queue keeps at most this much storage for the next burst; less with many
    // connections, none while the relay is past its send budget (ZVBINConnectionManager::GetKeptQueueCapacity)
    static constexpr uint32_t kKeptQueueCapacity = 1u << 20;
    // Frames of this size or more that go to many connections are queued as one shared copy;
    // a smaller one costs less copied than referred to
    static constexpr uint32_t kMinSharedFrames  = 256;
    static constexpr uint32_t kMaxVoiceListeners = 1024;        // in one listener request
    static constexpr uint32_t kMaxChannelName   = 255;          // bytes of a channel name, the terminator not counted
    static constexpr uint32_t kMaxHelloUsers    = 16;           // ids a peer's hellos named that its pings may carry
    static constexpr uint32_t kMaxSessionFramesPerUpdate = 1024;    // the rest wait for the next updates
    // Session frames received and not handled yet past which the relay thread stops reading the
    // connection until the updates drained them: a peer or server that floods them is slowed by
    // its own socket, rather than held in memory
    static constexpr uint32_t kMaxSessionBacklog = 4 * kMaxSessionFramesPerUpdate;
    static constexpr char     kSocketMark       = '#';          // in the session frames only: the frames behind it came on a new socket
    static const char *const  kNoServerHost;                    // "": pointed at no server
    static const char *const  kRemoteControlGameName;           // "VLMRemoteControl"

    // Session request codes (the target field of 'S', 'T' and 'Y' frames)
    enum RequestCode : uint32_t
    {
        kRequestJoin = 1, kRequestLeave = 2, kRequestChannelList = 4, kRequestScene = 16, kRequestPresent = 32,
        kRequestVoiceListeners = 64, kRequestPing = 256, kRequestPingReply = 512, kRequestRefused = 1024,
        kRequestHello = 4096, kRequestHello2 = 0x4000
    };

    // Lifetime
                ZVBINRequest            ( NetworkManager *pManager, uint32_t iTransport = 1, int iSocket = -1 );
               ~ZVBINRequest            ( );                        // disconnects and leaves the manager's tables
                ZVBINRequest            ( const ZVBINRequest & ) = delete;
    ZVBINRequest &operator=             ( const ZVBINRequest & ) = delete;

    // Peer
    void        SetHost                 ( const String &sNewHost, uint16_t iNewPort );
    bool        CreateListener          ( uint16_t iNewPort );      // false and a warning for port 0
    // The listening socket on the port (each failure a warning with the socket error); the host
    // becomes the address this machine announces
    bool        OpenListener            ( );
    // The address a listener binds: every local address unless set (tests bind 127.0.0.N)
    static void SetListenAddress        ( uint32_t iAddress );

    // Requests: built into the scratch buffer, then looped back or queued. A user id of kNoUser
    // builds the request for every local player, or, as a reply, for the game's default player.
    // Hello replies name the user's id and the assigned one (iSecondUserID); a channel-list reply
    // to a version-1 peer carries the user id behind 'U'.
    bool        SendRequest             ( bool bReply, uint32_t iSecondUserID, uint32_t iCode, uint32_t iUserID ); // true
    bool        BuildRequest            ( uint32_t iCode, uint32_t iUserID, uint32_t iSecondUserID, EngineCore::Buffer &oOut, bool bReply );
    // Main thread: the current server's session under the current session id, as scripts set it
    static String GetCurrentSessionName ( );
    // Main thread: the collected session frames in order. A server handles nothing but hellos and
    // channel lists of this game (or any game, running the remote-control game) before one of
    // them admitted the peer, and then only frames about users bound to this connection.
    // At most kMaxSessionFramesPerUpdate a call: the rest are handled first by the next ones.
    void        HandleSessionFrames     ( );
    // Main thread: the collected voice frames in order. A server forwards each block to its sender's
    // listeners and plays it when one of them is local; a client plays every block. Blocks play
    // through this connection's voice stream, set up anew when their format changes; a block whose
    // format names no channel count of 1 or 2, or no frequency, is dropped.
    void        HandleVoiceFrames       ( );
    EngineCore::SNDStream *GetVoiceStream( ) const              { return pVoiceStream; }
    // The gains of a voice from a source at vSource heard at vListener (whose +X is the right):
    // distance attenuation with reference distance r and rolloff f, then the side; each in 0.2 .. 1
    static void ComputeVoicePanning     ( const EngineCore::Vector3 &vSource, const EngineCore::Vector3 &vListener,
                                          const EngineCore::Vector3 &vListenerXAxis, float r, float f, float &fLeft, float &fRight );
    static constexpr float kMaxVoiceDistance = 1000.0f;         // no further attenuation beyond
    // Tests of whole engine processes: with a prefix set, each voice block this side sends is
    // appended to the file "<prefix>.sent" and each block given to a voice stream's input to
    // "<prefix>.received" (the audio bytes alone). Set before the first frame; empty: no files.
    static void SetVoiceDumpPrefix      ( const char *pPrefix );
    static void DumpVoiceBlock          ( bool bSent, const uint8_t *pAudio, uint32_t iSize );

    // Main thread: queueing
    // The AI message record at the cursor framed straight into the outgoing frames, as
    // WriteZVBINMessageFrame frames it (the result is its result); a loop-back takes the framed
    // bytes as QueueOutgoingData does
    bool        QueueMessageFrame       ( EngineCore::CommandBuffer &oRecords, uint32_t iSenderID, uint32_t iTargetID );
    void        QueueOutgoingData       ( uint32_t n, const void *p );
    void        QueueOutgoingFrame      ( uint32_t n, const void *p );
    void        QueueOutgoingStreamData ( uint32_t n, const void *p );
    // The same for one of the many connections a frame goes to: a peer that takes it unchanged
    // refers to one shared copy, made by the first that needs it; the caller releases it at the end
    // (ZVBINSharedFrames::Release)
    void        QueueOutgoingFrame      ( uint32_t n, const void *p, ZVBINSharedFrames *&pShared );
    void        QueueOutgoingStreamData ( uint32_t n, const void *p, ZVBINSharedFrames *&pShared );

    // Relay thread
    // The peer's (or, with bUseProxy and a proxy host, the proxy's) IPv4 address and port: a
    // dotted name is taken as is, another name is looked up; false for no host, port 0 or a failed look-up
    bool        ResolveAddress          ( bool bUseProxy, uint32_t &iAddress, uint16_t &iPort ) const;
    // Connects to the peer, waiting at most the socket time-out; false leaves no socket (and sets
    // closing for no host or port 0). Never called with the manager's lock held.
    bool        Connect                 ( );
    bool        Reconnect               ( );                        // false leaves no socket
    // The relay thread: this connection had a socket before (a connect now reopens the session);
    // the manager points only new connections at a server
    bool        HasOpenedBefore         ( ) const                   { return bOpenedBefore; }
    // A reopened connection's users join again and tell their scenes once the server named their
    // ids: the reply to each one's hello, or a version-1 server's channel list. The relay thread
    // sets the users whose hellos the new socket carries before they leave; the main thread takes
    // each as its id is named.
    void        SetRejoinUsers          ( const uint32_t *pUsers, uint32_t n );
    bool        IsRejoinPending         ( ) const                   { return bRejoinPending.load(); }
    bool        RequestProxyConnection  ( int &iProxySocket );      // SOCKS exchange; false closes the socket
    float       UpdateIdleTimer         ( );                        // seconds (either thread)
    float       UpdateReplyTimer        ( );
    // Each code for each user, built from the manager's snapshot of the game (never the game
    // itself) into the calling thread's own buffer, and queued. Ahead (the relay thread, on a new
    // socket): before everything queued or being sent, so that a (re)connected client says its
    // hello before the frames queued until then
    void        QueueRequestsForUsers   ( const uint32_t *pCodes, uint32_t nCodes, const uint32_t *pUsers, uint32_t nUsers, bool bAhead = false );
    // A request that is not a reply, built from that snapshot
    bool        BuildThreadRequest      ( uint32_t iCode, uint32_t iUserID, EngineCore::Buffer &oOut );
    bool        IsConnecting            ( ) const                   { return bConnecting.load(); }
    void        SetConnecting           ( bool b )                  { bConnecting = b; }
    // Taken by the relay thread (set and cleared under the manager's lock) for a connect or a poll
    // and its transfers outside that lock: the update frees it only once it is given back
    bool        IsInUse                 ( ) const                   { return bInUse.load(); }
    void        SetInUse                ( bool b )                  { bInUse = b; }
    bool        Send                    ( );
    bool        Receive                 ( );
    int32_t     SendBuffer              ( EngineCore::Buffer &oData );  // bytes sent, 0 nothing to send, -1 failed
    int32_t     ReceiveIntoBuffer       ( EngineCore::Buffer &oData );  // bytes received, 0 none, -1 failed for good
    bool        NoteSocketFailure       ( int iError );             // true (and the error byte set) unless it only would block
    void        CloseSocket             ( );
    void        DropSocket              ( );                        // the socket and what it half read (a cut frame never continues)
    // The relay thread, after a read or send of a client's connection failed for good (reset or
    // closed by the server): its socket goes, with one line naming the cause. A socket that had
    // lasted the socket time-out is connected again at once (the watched connection at the next
    // turn, the voice connection with its next block); one lost sooner waits that time-out first
    // (the watched connection counts it as a time-out), so that a server that drops every
    // connection is asked again at a steady pace, and the watched connection given up on at the third.
    void        LoseConnection          ( );
    // The relay thread: a lost connection waits out the time-out before it is connected again
    // (the watched one, once its time-out counted; the voice connection, once the time-out passed)
    bool        IsPacedAfterLoss        ( ) const                   { return bWaiting.load() && !IsConnected(); }
    // What a counted time-out met: the relay thread notes it at each count (silent while
    // connected, else what its last socket met) and names the three in the line that closes it
    enum Met : uint8_t { kMetUnreached, kMetSilent, kMetReset, kMetClosed, kMetLost, kMetBadFrame };
    void        NoteTimeOutMet          ( uint32_t iCount );        // iCount: 1 to 3
    String      DescribeTimeOuts        ( ) const;                  // "not reached three times within the time-out", ...
    // Main thread: the frame being handled came from a socket the connection no longer has (lost,
    // or replaced by a new one): the answers to its hellos and channel lists name ids on that
    // socket only, and are not taken
    bool        IsFromLostSocket        ( ) const;
    // The voice connection once its users' ids changed: what it carried and holds to send names
    // the old ids, which its server bound to its socket. Asked by the main thread, done by the
    // relay thread at its next turn (the connection not in use): the socket and everything queued
    // go, and the next block opens a new socket.
    void        AskStartOver            ( )                         { bStartOver = true; }
    bool        TakeStartOver           ( )                         { return bStartOver.load() && bStartOver.exchange(false); }
    void        StartOver               ( );

    // Main thread: collecting (true when the main-thread buffer of that kind holds data)
    bool        TakeAIMessages          ( );
    bool        TakeSessionFrames       ( );                        // none taken while the last walk left some
    bool        TakeVoiceFrames         ( );
    EngineCore::CommandBuffer &GetAIMessages( )                     { return oAIMessages; }
    EngineCore::Buffer &GetSessionFrames( )                         { return oSessionFrames; }
    uint32_t    GetSessionFramesPosition( ) const                   { return iSessionFramesPosition; }
    EngineCore::Buffer &GetVoiceFrames  ( )                         { return oVoiceFrames; }

    void        Disconnect              ( );

    // State
    bool        IsClosed                ( ) const                   { return bClosed.load() || bClosing.load(); }
    bool        IsConnected             ( ) const                   { return iSocket.load() != -1; }
    bool        IsRemote                ( ) const;
    bool        IsLoopBack              ( ) const;                  // opened here while this process is the relay server
    void        SetClosed               ( bool b )                  { bClosed = b; }
    void        SetClosing              ( bool b )                  { bClosing = b; }
    bool        HasError                ( ) const                   { return bError.load(); }
    void        SetError                ( bool b )                  { bError = b; }
    bool        IsWaiting               ( ) const                   { return bWaiting.load(); }
    void        SetWaiting              ( bool b )                  { bWaiting = b; }
    void        ClearWaiting            ( )                         { if (bWaiting.load(std::memory_order_relaxed)) bWaiting = false; }
    bool        IsOpenedHere            ( ) const                   { return bOpenedHere; }
    // Server: a hello or channel list of this game admitted the peer (either thread)
    bool        IsAdmitted              ( ) const                   { return bAdmitted.load(); }
    void        SetAdmitted             ( bool b )                  { bAdmitted = b; }
    // Server: a peer accepted and not admitted yet, whose frames the reader holds to what it may
    // send before its admission (either thread)
    bool        IsAwaitingAdmission     ( ) const;
    // The reader's thread, a peer awaiting admission: session frames pass while all its bytes stay
    // within kMaxUnadmittedBytes (iEnd: the bytes of this read up to the frame's end); a voice
    // frame passes and admits it when this connection may carry its sender's voice (the user's
    // message connection comes from the same host). Any other frame after a hello or channel list
    // waits for the update's answer to it (a client need not wait for the reply): false, the
    // connection held. Anything else closes it with the reason: false.
    bool        AcceptBeforeAdmission   ( uint8_t cKind, uint32_t iLength, uint32_t iSender, uint64_t iEnd );
    // The reader's thread: a session frame taken from a peer awaiting admission, whose request
    // code tells whether it asks for the admission (a hello or a channel list)
    void        NoteRequestBeforeAdmission( uint32_t iCode );
    // The reader's thread: the parse stopped in front of a frame that waits for the peer's
    // admission; the bytes from there stay in the receive buffer (within kMaxUnadmittedBytes) and
    // the socket is not read until the update admitted the peer and handled every session frame
    // that came in front of them (its hello time-out still runs)
    bool        IsHeldForAdmission      ( ) const                   { return bHeldForAdmission; }
    void        ClearHeldForAdmission   ( )                         { bHeldForAdmission = false; }
    bool        MayResumeAfterAdmission ( ) const                   { return bAdmitted.load() && iSessionHandled.load() >= iHoldMark; }
    // Server, the reader's thread: session frames the peer sent wait for the update (an answer to
    // its hello is the host's to give)
    bool        AwaitsSessionAnswer     ( ) const                   { return iSessionHandled.load() < iSessionDelivered; }
    // The relay thread: bytes wait in the socket that it has not read yet
    bool        HasUnreadBytes          ( ) const;
    // The relay thread: it stopped reading this connection (its session backlog full, or its reads
    // paused for the receive budget) while the peer's bytes wait in the socket and the peer has not
    // hung up. Such a peer is not silent, only unread: its time-outs do not count.
    bool        IsHeardUnread           ( ) const;
    // The relay thread, under the manager's lock: closed by a time-out of that many seconds, named
    // in one line (what); an accepted peer that never sent a byte goes unlogged
    void        CloseForTimeout         ( const char *pWhat, float fSeconds );
    // Session frames: the reader counts those it passes on, the update those it handled; past the
    // backlog the reader stops reading this connection (either thread)
    void        CountSessionFrame       ( )                         { iSessionFramesDelivered.fetch_add(1, std::memory_order_relaxed); }
    uint64_t    GetSessionBacklog       ( ) const;
    bool        IsSessionBacklogFull    ( ) const                   { return GetSessionBacklog() >= kMaxSessionBacklog; }
    // The reader's thread, at the end of a parse of iReceived bytes: those it consumed count, and
    // all the peer sent before its admission must stay within the limit (false: closed)
    bool        CountBeforeAdmission    ( uint32_t iConsumed, uint32_t iReceived );
    // Server: time since the peer was accepted, which its hello must not outlast (the relay
    // thread's once the connection is in the list)
    float       UpdateHelloTimer        ( )                         { oHelloTimer.Update(); return oHelloTimer.GetElapsed(); }
    void        SetOpenedHere           ( bool b )                  { bOpenedHere = b; }
    uint8_t     GetConnectionKind       ( ) const                   { return iConnectionKind.load(); }
    void        SetConnectionKind       ( uint8_t i )               { iConnectionKind = i; }
    uint8_t     GetClientSideVersion    ( ) const                   { return iClientSideVersion.load(); }
    void        SetClientSideVersion    ( uint8_t i )               { iClientSideVersion = i; }
    uint8_t     GetServerSideVersion    ( ) const                   { return iServerSideVersion.load(); }
    void        SetServerSideVersion    ( uint8_t i )               { iServerSideVersion = i; }
    uint32_t    GetIdleCount            ( ) const                   { return iIdleCount.load(); }
    void        SetIdleCount            ( uint32_t i )              { iIdleCount = i; }
    void        RestartTimers           ( );                        // idle and reply timers (either thread)
    EngineCore::Timer &GetIdleTimer     ( )                         { return oIdleTimer; }
    EngineCore::Timer &GetReplyTimer    ( )                         { return oReplyTimer; }
    bool        GetFillSwitch           ( ) const                   { return bFillA.load(); }    // true: the thread fills set A

    // Accessors
    const String &GetHost               ( ) const                   { return sHost; }
    void        SetHostName             ( const String &s )         { sHost = s; }
    uint16_t    GetPort                 ( ) const                   { return iPort; }
    void        SetPort                 ( uint16_t i )              { iPort = i; }
    uint32_t    GetTransport            ( ) const                   { return iTransport; }
    void        SetTransport            ( uint32_t i )              { iTransport = i; }
    int         GetSocket               ( ) const                   { return iSocket.load(); }
    void        SetSocket               ( int i )                   { iSocket = i; }
    NetworkManager *GetManager          ( ) const                   { return pManager; }
    void        SetManager              ( NetworkManager *p );
    // The network manager's relay manager (looked up once: it owns this connection and outlives it)
    ZVBINConnectionManager *GetConnectionManager( ) const           { return pConnectionManager ? pConnectionManager : LookUpConnectionManager(); }
    EngineCore::Buffer &GetReceiveBuffer( )                         { return oReceive; }
    uint32_t    GetOutgoingSize         ( );                        // frames and voice, under the send lock
    uint64_t    GetOutgoingStorage      ( );                        // the bytes the outgoing queues hold reserved, under the send lock
    // The outgoing queues' own storage as counted in the relay manager's send count (shared copies
    // count there once, apart)
    int64_t     GetSendStorage          ( ) const                   { return iSendStorage.load(); }
    bool        HasQueuedOutput         ( ) const                   { return bQueued.load(); }  // queued since the relay thread last took the queue
    // Bytes queued or still being sent, read without the send lock (the relay thread never waits
    // for a queueing main thread): what the thread takes from the queue moves into the sent count
    bool        HasOutgoing             ( ) const                   { return bQueued.load() || iSending.load() != 0; }

    // Received frames that must not be handled (either thread)
    // The frame reader found a frame it cannot take. A peer's connection on a server is closed; a
    // client's connection to its server is dropped by the relay thread after the read, the reason
    // going to the network manager's pending warning (its statuses drop), and time-outs reconnect it.
    void        RejectReceivedFrame     ( bool bOversized, uint8_t cKind, uint32_t iLength );
    // Server: a relayed message or voice block whose sender is not bound to this connection, or a
    // request about such a user, is dropped; the first of them per connection is logged. True for
    // that first one (either thread).
    bool        ClaimUnboundSenderWarning( )                        { return !bSpoofLogged.exchange(true); }
    // The users whose message route is this connection, the users it brought: kept by the manager
    // under its lock, in id order (their count read anywhere)
    uint32_t    GetRoutedUserCount      ( ) const                   { return iRoutedUsers.load(); }
    const EngineCore::Array<uint32_t, 0> &GetRoutedUsers( ) const   { return aRoutedUsers; }
    uint32_t    GetFirstRoutedUser      ( ) const                   { return aRoutedUsers.IsEmpty() ? kNoUser : aRoutedUsers[0]; }
    void        AddRoutedUser           ( uint32_t iUserID );
    void        RemoveRoutedUser        ( uint32_t iUserID );
    void        RemoveRoutedUsers       ( );
    // Under the manager's lock: false when the walk of that mark took this connection already
    bool        MarkWalk                ( uint32_t iMark )          { if (iWalkMark == iMark) return false; iWalkMark = iMark; return true; }
    // A warning of the relay thread, logged by the main thread's next update: every one, in order,
    // up to kMaxPostedWarnings waiting (past them one line counts the rest)
    static constexpr uint32_t kMaxPostedWarnings = 16;
    void        PostWarning             ( const String &s );
    bool        TakePostedWarning       ( String &sOut );           // main thread: the oldest waiting
    // The reader's thread cut the peer off: the connection is closed, and the reason is logged by
    // the update that frees it (one line; the first reason stays)
    void        CloseWithReason         ( const String &s );
    bool        TakeCloseReason         ( String &sOut );           // main thread
    // Server: the IPv4 address the accepted peer connects from (0: unknown, or not IPv4)
    uint32_t    GetPeerAddress          ( ) const                   { return iPeerAddress; }
    void        SetPeerAddress          ( uint32_t i )              { iPeerAddress = i; }   // tests: peers without sockets
    // The accepted peer as the log names it: "address:port"
    String      GetPeerName             ( ) const;

    // What this connection counts in the relay manager's receive budget: the storage its buffers
    // of received bytes hold (the receive buffer, both inbound sets and the main thread's buffers),
    // not only the bytes in them
    int64_t     GetHeldBytes            ( ) const                   { return iHeldBytes.load(); }
    // That storage measured now (tests, with the relay thread at rest)
    uint64_t    GetReceiveStorage       ( );
    void        CountMainStorage        ( );                        // main thread: its buffers' storage counted anew
    // The bytes received and not handled yet: an unfinished frame in the receive buffer and the
    // frames waiting for the update (the relay thread, or under the manager's lock)
    uint64_t    GetUnfinishedBytes      ( ) const                   { return uint64_t(oReceive.GetDataSize()) + iInboundBytes.load(); }
    // The relay thread, under the manager's lock: past the budget, this peer is cut off (its
    // receive buffer freed, its count given back), with the reason
    void        CloseForBudget          ( uint64_t iBudget );
    // Under the manager's lock: past the send budget, this connection is cut off with the reason,
    // what it queued freed (what the relay thread took goes when the thread gives it back)
    void        CloseForSendBudget      ( uint64_t iBudget );
    // The relay turn of this connection's last send progress: bytes taken by its socket, or bytes
    // queued while nothing was waiting (a connection with nothing to send is up to date)
    uint64_t    GetSendProgress         ( ) const                   { return iSendProgress.load(std::memory_order_relaxed); }
    // The bytes of shared copies in the side the relay thread took (what a cut-off may free of them)
    int64_t     GetSendingSharedBytes   ( ) const                   { return iSendingShared.load(std::memory_order_relaxed); }
    // Cut off past the send budget or its own cap: nothing more of it is sent, and the side the
    // relay thread took is dropped, by the relay thread once it gives the connection back, or under
    // the manager's lock when the thread does not hold it
    bool        IsCutOff                ( ) const                   { return bCutOff.load(std::memory_order_relaxed); }
    void        DropSendingSide         ( );
    bool        IsReadPaused            ( ) const                   { return bReadPaused.load(std::memory_order_relaxed); }   // the relay thread found no room for it
    // The relay thread: the room in the receive budget the next read of the socket needs now (what
    // a paused read waits for); 0 when it could take nothing
    uint64_t    GetReadRoomNeed         ( ) const;
    // The send lock: held only to append to or swap the queue (and for the last send of a
    // disconnect), never twice by one thread, so a flag does: one atomic exchange to take it, a
    // release store to leave it. A waiter yields.
    class SendLock
    {
    public:
        bool    try_lock        ( )                         { return !bTaken.load(std::memory_order_relaxed) && !bTaken.exchange(true, std::memory_order_acquire); }
        void    lock            ( )                         { while (!try_lock()) std::this_thread::yield(); }
        void    unlock          ( )                         { bTaken.store(false, std::memory_order_release); }
    private:
        std::atomic<bool> bTaken { false };
    };

    // The locks the two threads share (tests hold them to show that nobody waits)
    SendLock   &GetSendLock             ( )                         { return oSendLock; }
    EngineCore::Thread::Mutex &GetInboundLock( bool bSetA )         { return aInbound[bSetA ? 0 : 1].oLock; }

private:
    struct InboundSet
    {
        EngineCore::CommandBuffer oAIMessages;
        EngineCore::Buffer      oSessionFrames;
        EngineCore::Buffer      oVoiceFrames;
        EngineCore::Thread::Mutex oLock;
    };

    struct PayloadReader;
    ZVBINConnectionManager *LookUpConnectionManager( ) const;
    void        HandleUserRequest       ( uint32_t iCode, uint32_t iUserID, PayloadReader &r, bool bAsServer );
    void        HandleJoin              ( uint32_t iUserID, PayloadReader &r, bool bAsServer );
    bool        HandleChannelList       ( PayloadReader &r );      // client side; false for a list that does not fit
    void        EndLocalSession         ( uint32_t iUserID );       // a local user's leave or refusal
    void        RejectFrame             ( bool bAsServer );         // a server closes the peer, a client skips
    bool        IsAssignableID          ( uint32_t iUserID );       // client: false (and a warning) for an id that names nobody
    bool        MayBringUser            ( ZVBINConnectionManager &m, uint32_t iUserID );  // false (and a warning) past the users it may bring
    void        DropAfterRejectedFrame  ( );
    void        HandleSessionFrame      ( char cKind, uint32_t iSender, uint32_t iCode, const uint8_t *pPayload, uint32_t L );
    void        HandleServerPing        ( uint32_t iCode, uint32_t iSender );
    struct ThreadView;
    bool        BuildOneRequest         ( uint32_t iCode, uint32_t iUserID, uint32_t iSecondUserID, EngineCore::Buffer &oOut, bool bAsReply,
                                          const ThreadView *pView = nullptr );
    bool        Queue                   ( bool bVoice, uint32_t n, const void *p, bool bRewriteTarget, uint32_t iTargetUser,
                                          ZVBINSharedFrames **ppShared = nullptr );
    bool        IsWithinCap             ( uint64_t n ) const;       // under the send lock: n more bytes queued stay within the cap
    // Under the send lock: room for n more own bytes (bGrew set when storage was taken); false past the cap
    bool        ReserveQueue            ( ZVBINOutgoingQueue &oTarget, uint32_t n, bool &bGrew );
    bool        AfterQueue              ( bool bQueuedNow, bool bTookStorage );   // wakes the thread and keeps the budget, or closes past the cap
    uint32_t    GetKeptQueueCapacity    ( ) const;                  // 0 while the relay is past its send budget
    // Frames, then (once they all fit in one send) voice: the bytes sent, 0 nothing, -1 failed
    int64_t     SendQueues              ( ZVBINOutgoingQueue &oFrames, ZVBINOutgoingQueue *pVoice );
    void        ConnectQueues           ( );                        // their storage counted here and in the manager's send count
    void        CutOffSending           ( const String &sReason );  // closed with the reason, the queued side freed
    String      GetLogName              ( ) const;                  // "Relay peer address:port" or "Relay server host:port"
    void        QueueGathered           ( );                        // the walk's requests, taken whole when nothing is queued
    EngineCore::Buffer &GatheredRoom    ( );                        // the walk's requests, room for one more
    void        ParseLoopBack           ( uint32_t n, const void *p );  // into the main-thread buffers
    bool        Take                    ( int iKind );
    void        CloseForOverflow        ( );
    void        CloseAsTooLargeBeforeAdmission( );                  // the reader's thread: past kMaxUnadmittedBytes
    void        QueueAhead              ( const EngineCore::Buffer &oFrames );  // the relay thread
    void        CountHeld               ( int64_t n );              // this connection's and the manager's count
    void        CountReceiveStorage     ( );                        // the relay thread: the receive buffer's storage, counted anew
    void        CountInboundStorage     ( uint32_t iSet );          // under that set's lock: its storage counted anew
    uint64_t    InboundGrowthBound      ( uint64_t n ) const;       // what a parse of n more bytes may add to an inbound set
    // A read into the buffer with that many bytes pending: the storage it grows to and the bytes it
    // asks for (false: full, it takes nothing), and the room in the budget that needs
    bool        PlanRead                ( const EngineCore::Buffer &oData, int iPending, uint32_t &iGrown, uint32_t &iWanted ) const;
    uint64_t    ReadRoomNeed            ( const EngineCore::Buffer &oData, uint32_t iGrown, uint32_t iWanted ) const;
    void        MarkQueued              ( );                        // under the send lock, once bytes were queued
    void        StampSendProgress       ( );                        // the send progress: this relay turn
    void        NoteSendingShared       ( );                        // the relay thread: the shared bytes of the side it took
    // Voice (main thread)
    bool        AcceptVoiceSender       ( ZVBINConnectionManager &m, uint32_t iSender, bool bCarriesMessages );
    bool        ResolveVoiceListeners   ( ZVBINConnectionManager &m, const NetworkEnvironment &e, const EngineCore::GamePlayer &oSender,
                                          EngineCore::Array<ZVBINRequest *, 0> &aOut );   // true when a listener is local
    void        PlayVoiceBlock          ( const NetworkEnvironment &e, const EngineCore::GamePlayer &oSender, const uint8_t *pAudio,
                                          uint32_t D, int iFrequency, int iChannelCount );
    void        DestroyVoiceStream      ( );
    bool        TakeRejoinUser          ( uint32_t iUserID );       // main thread: false when it was not pending
    void        RejoinUser              ( uint32_t iOldID, uint32_t iUserID );    // main thread: join and scene, when the user is local
    void        RejoinAll               ( uint32_t iOldDefault, uint32_t iNewDefault );   // every pending user, the default renamed

    std::atomic<bool>       bWaiting                { false };
    bool                    bOpenedHere             = true;
    std::atomic<uint8_t>    iConnectionKind         { 0 };
    std::atomic<uint8_t>    iClientSideVersion      { 0 };
    std::atomic<uint8_t>    iServerSideVersion      { 0 };
    EngineCore::Buffer      oReceive;
    EngineCore::Timer       oIdleTimer;
    EngineCore::Timer       oReplyTimer;
    std::mutex              oTimerLock;                             // both threads restart the timers
    std::atomic<uint32_t>   iIdleCount              { 0 };
    EngineCore::Buffer      oSessionFrames;
    uint32_t                iSessionFramesPosition  = 0;
    EngineCore::CommandBuffer oAIMessages;
    EngineCore::Buffer      oVoiceFrames;
    EngineCore::Buffer      oRequestScratch;
    InboundSet              aInbound[2];                            // [0] set A, [1] set B
    std::atomic<bool>       bFillA                  { true };
    // Outgoing bytes: the main thread queues into one side under the send lock; the relay thread
    // flips the sides under it once it has sent the other, then sends without it
    // The frames' two sides and the walk's gathered requests: three stores, so that a walk's
    // replies become the queued side without a copy when that side is empty
    ZVBINOutgoingQueue      aFrameStore[3];
    uint8_t                 aFrameSlot[2]           = { 0, 1 };     // side to store; the queued side's under the send lock
    uint8_t                 iGatherSlot             = 2;            // main thread, swapped under the send lock
    ZVBINOutgoingQueue     &OutgoingFrames          ( uint32_t iSide ) { return aFrameStore[aFrameSlot[iSide]]; }
    ZVBINOutgoingQueue      aOutgoingVoice[2];
    uint8_t                 iQueueSide              = 0;            // written under the send lock, by the relay thread only
    std::atomic<uint32_t>   iSending                { 0 };          // bytes of the side being sent
    std::atomic<bool>       bQueued                 { false };      // set by queueing, cleared when the thread takes the queue
    std::atomic<int64_t>    iSendStorage            { 0 };          // the queues' storage, counted in the manager's send count
    std::atomic<uint64_t>   iSendProgress           { 0 };          // the relay turn of the last send progress
    std::atomic<int64_t>    iSendingShared          { 0 };          // shared bytes of the side being sent
    SendLock                oSendLock;
    NetworkManager         *pManager                = nullptr;
    ZVBINConnectionManager *pConnectionManager      = nullptr;      // pManager's, once it has one
    String                  sHost                   = kNoServerHost;
    uint16_t                iPort                   = kNoPort;
    uint32_t                iTransport              = 1;
    std::atomic<int>        iSocket                 { -1 };
    std::atomic<bool>       bError                  { false };
    std::atomic<bool>       bClosed                 { false };
    std::atomic<bool>       bClosing                { false };
    std::atomic<bool>       bCutOff                 { false };      // closed past the send budget or its cap
    std::atomic<bool>       bConnecting             { false };      // the thread connects it outside the lock
    std::atomic<bool>       bInUse                  { false };
    std::atomic<bool>       bAdmitted               { false };      // server: a hello or channel list of this game came
    EngineCore::Timer       oHelloTimer;                            // reset at construction
    std::atomic<bool>       bSpoofLogged            { false };      // one warning per connection
    bool                    bOpenedBefore           = false;        // the relay thread
    EngineCore::Timer       oConnectTimer;                          // the relay thread: since the socket was connected
    std::atomic<int>        iLostError              { 0 };          // errno of the last lasting socket failure, 0 for a close by the peer
    std::mutex              oRejoinLock;
    EngineCore::Array<uint32_t, 0> aRejoinUsers;                    // under the rejoin lock
    std::atomic<bool>       bRejoinPending          { false };
    std::atomic<bool>       bStartOver              { false };
    std::mutex              oPostedLock;
    EngineCore::Array<String, 0> aPosted;                           // warnings posted for the main thread, under its lock
    uint32_t                iPostedDropped          = 0;            // past kMaxPostedWarnings, under that lock
    std::atomic<bool>       bPosted                 { false };
    // Sockets: the relay thread counts each one it connects and, before the first bytes of a new
    // one reach the inbound sets, puts a mark there (a session frame of kind kSocketMark whose
    // sender field is the count), so that the update knows which socket each frame came on
    std::atomic<uint32_t>   iSocketSerial           { 0 };
    uint32_t                iParsedSerial           = 0;            // the relay thread: the socket the inbound sets' last bytes came on
    uint32_t                iWalkSerial             = 0;            // main thread: the socket of the frame being handled
    std::atomic<uint8_t>    iMet                    { kMetUnreached };  // the relay thread: what the last socket or connect met
    uint8_t                 aTimeOutsMet[3]         = { };          // the relay thread: what each counted time-out met
    bool                    bFrameRejected          = false;        // the reader's thread: a client connection drops after the read
    String                  sRejectReason;
    bool                    bInvalidIDLogged        = false;        // client: one warning per connection
    std::atomic<uint32_t>   iRoutedUsers            { 0 };          // aRoutedUsers' count
    EngineCore::Array<uint32_t, 0> aRoutedUsers;                    // under the manager's lock, in id order
    uint32_t                iWalkMark               = 0;            // under the manager's lock
    bool                    bUserLimitLogged        = false;        // one warning per connection
    bool                    bSessionBacklog         = false;        // the last walk left frames for the next update
    uint32_t                iPeerAddress            = 0;            // network order; accepted peers
    uint16_t                iPeerPort               = 0;
    uint32_t                iUnadmittedBytes        = 0;            // the reader's thread: consumed before the admission
    bool                    bAdmissionAsked         = false;        // the reader's thread: a hello or channel list came before it
    bool                    bHeldForAdmission       = false;        // the reader's thread
    uint64_t                iSessionDelivered       = 0;            // the reader's thread: session bytes given to the update
    uint64_t                iHoldMark               = 0;            // the reader's thread: those in front of the held frame
    std::atomic<uint64_t>   iSessionHandled         { 0 };          // session bytes the update handled
    std::atomic<uint64_t>   iSessionFramesDelivered { 0 };          // session frames passed on to the update
    std::atomic<uint64_t>   iSessionFramesHandled   { 0 };          // and handled by it
    bool                    bReceivedAny            = false;        // the relay thread: the peer sent a byte
    std::atomic<int64_t>    iHeldBytes              { 0 };          // counted in the manager's receive budget
    std::atomic<uint64_t>   iInboundBytes           { 0 };          // in the inbound sets
    uint32_t                iCountedStorage         = 0;            // the relay thread: the receive buffer's storage as counted
    std::atomic<uint64_t>   aCountedInbound[2]      = { 0, 0 };     // each written under its set's lock: the set's storage as counted
    uint64_t                iCountedMain            = 0;            // main thread: its buffers' storage as counted
    std::atomic<bool>       bReadPaused             { false };      // written by the relay thread, read by tests too
    String                  sCloseReason;                           // under the posted lock
    EngineCore::Array<uint32_t, 0> aHelloUsers;                     // server: the ids this peer's hellos named (its pings before the replies)
    bool                    bRestartTimers          = false;        // a handled frame restarts the timers after the walk
    bool                    bGathering              = false;        // requests gather while a peer's session frames are handled
    EngineCore::Buffer      oPayload;                               // the session frame being handled, copied
    uint32_t                iCheckedSender          = kNoUser;      // the last ping's sender found bound in this walk
    uint32_t                iUnnamedUser            = kNoUser;      // server: the id a version-1 hello was given
    EngineCore::SNDStream  *pVoiceStream            = nullptr;      // owned; made by the first block played
    uint32_t                iVoiceSender            = kNoUser;      // server: the one sender a voice-only connection carries
    EngineCore::Array<ZVBINRequest *, 0> aVoiceTargets;             // the connections a voice walk relays its sender's frames to
};

}} // namespace Corvane::ClientCore
