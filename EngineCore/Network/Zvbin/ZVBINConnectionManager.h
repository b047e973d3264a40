#pragma once
// The relay side of the client: every relay connection (the client pair and, on a server, one per
// accepted peer), the routes from user ids to the connections that carry their messages and
// voice, the server switch and the frame tag. It also keeps the snapshot of the game's players
// that the relay thread reads while it routes frames: the main thread refreshes it once per frame.
// The connection list and the routes are guarded by the lock (recursive: the relay thread holds it
// for a whole turn); the main thread takes it for table changes.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Core/Timer.h"

#include <cstdint>

namespace Corvane { namespace ClientCore {

using EngineCore::String;

class ClientEnvironment;
class NetworkManager;
class ZVBINRequest;

class ZVBINConnectionManager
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
               ~ZVBINConnectionManager  ( );                        // destroys every connection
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
    void        Lock                    ( )                         { oLock.Lock(); }
    void        Unlock                  ( )                         { oLock.Unlock(); }

    // Routes: null unless the route exists and its connection is open
    ZVBINRequest *GetUserConnection     ( uint32_t iUserID );
    ZVBINRequest *GetUserStreamConnection( uint32_t iUserID );
    void        RegisterUserConnection  ( ZVBINRequest *p, uint32_t iUserID );        // kind 3
    void        RegisterUserStreamConnection( ZVBINRequest *p, uint32_t iUserID );  // kind 7
    void        UnregisterUser          ( uint32_t iUserID );
    uint32_t    GetConnectionUserId     ( const ZVBINRequest *p );  // the first user routed to it, 0xFFFFFFFF for none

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

    // Ping
    EngineCore::Timer &GetPingTimer     ( )                         { return oPingTimer; }
    float       GetRoundTripTime        ( ) const                   { return fRoundTripTime; }
    void        SetRoundTripTime        ( float f )                 { fRoundTripTime = f; }

    // Player snapshot: written by the main thread, copied by the relay thread
    void        RefreshPlayerTable      ( const ClientEnvironment *pEnvironment );
    void        CopyPlayerTable         ( EngineCore::Array<PlayerEntry, 0> &aOut );

private:
    ZVBINRequest *OpenRoute             ( EngineCore::IntegerHashTable<ZVBINRequest *, 0> &aRoutes, uint32_t iUserID );

    NetworkManager         *pNetworkManager         = nullptr;
    ZVBINRequest           *pMessageConnection      = nullptr;
    EngineCore::Array<ZVBINRequest *, 0> aConnections;
    EngineCore::IntegerHashTable<ZVBINRequest *, 0> aMessageRoutes;
    EngineCore::IntegerHashTable<ZVBINRequest *, 0> aVoiceRoutes;
    EngineCore::Thread::Mutex oLock;
    EngineCore::Array<uint32_t, 0> aUserList;
    EngineCore::StringHashTable<EngineCore::Array<uint32_t, 0>, 0> aChannels;
    EngineCore::IntegerHashTable<String, 0> aUserChannels;
    EngineCore::Timer       oPingTimer;
    float                   fRoundTripTime          = -1.0f;
    EngineCore::Array<PlayerEntry, 0> aPlayers;
    EngineCore::Thread::Mutex oPlayerLock;
    bool                    bServer                 = false;
    char                    aFrameTag[5]            = { 'Q', 'X', 'S', '5', 0 };
    EngineCore::Buffer      oVoiceScratch;                          // audio bytes while a voice frame is written
};

}} // namespace Corvane::ClientCore
