#pragma once
// The client's bridge between the host and the running game. It is also an XML document: the
// start-up document and network configuration documents land in it and are applied to the game
// at its next update. The client engine creates one, attaches the game of each loaded pack to it
// and destroys it at shutdown. Main thread only.

#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/Network/NetworkEnvironment.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"
#include "EngineCore/Vlmx/AIVariable.h"

#include <cstdint>

namespace Corvane { namespace EngineCore { class Buffer; class Game; } }


namespace Corvane { namespace ClientCore {

using EngineCore::String;

class NetworkManager;
class ZVBINConnectionManager;
struct ServerInfos;

// A HUD action the host asked for, run later on the default player's HUD
struct PendingHUDActionCommand
{
    String      sTag;
    uint16_t    iArgumentCount      = 0;
    String      sArguments;                                         // separated by commas
};

struct PendingHUDActionCall
{
    String      sTag;
    uint32_t    iArgumentCount      = 0;                            // 0 to 4 are used
    String      aArguments[4];
};

}} // namespace Corvane::ClientCore

VELMO_RELOCATABLE(Corvane::ClientCore::PendingHUDActionCommand);
VELMO_RELOCATABLE(Corvane::ClientCore::PendingHUDActionCall);

namespace Corvane { namespace ClientCore {

class ClientEnvironment final : public NetworkEnvironment
{
public:
                ClientEnvironment       ( )                         { }
               ~ClientEnvironment       ( );                        // unlinks the network manager, detaches the game
                ClientEnvironment       ( const ClientEnvironment & ) = delete;
    ClientEnvironment &operator=        ( const ClientEnvironment & ) = delete;

    // The game
    void        AttachGame              ( EngineCore::Game *pGame, const String &sReference ); // null detaches
    EngineCore::Game *GetGame           ( ) const override          { return pGame; }
    uint32_t    GetGameID               ( ) const override          { return iGameID; }
    const String &GetGameIDText         ( ) const                   { return sGameIDText; }
    const String &GetPackNameText       ( ) const                   { return sPackNameText; }
    const String &GetSavesFolder        ( ) const                   { return sSavesFolder; }
    bool        IsSavesFolderCreated    ( ) const                   { return bSavesFolderCreated; }
    void        SetSavesFolder          ( const String &sFolder );  // takes effect at the next attach
    static uint32_t ComputeGameID       ( const EngineCore::Game *pGame );  // the network ID, else CRC-32 of the name ^ 0x203C
    uint32_t    NextUserID              ( ) override                { return ++iUserCounter; }  // relay servers assign ids from 5 on

    // Once per frame: the document's environment element, host events, queued HUD actions
    void        Update                  ( );
    // A "file:/" document from disk, else over HTTP. bChecked: a game's launch, whose "file://"
    // address holds the path its check resolved, read as it is without following links
    bool        LoadEnvironment         ( const String &sAddress, bool bChecked = false );

    // The game's message flush callback: while a relay session is active, broadcasts go to the
    // relay (and are still delivered here) and messages to routed distant users leave by their
    // route only; other user messages reach a host hook
    static bool DispatchFlushedMessage  ( EngineCore::CommandBuffer &oMessages, void *pEnvironment );
    // Captured voice of each local player, framed and queued on the relay for its listeners
    void        SendVoiceStreams        ( );
    // The game's player-scene-changed callback: a local player's scene (16) or absence (32) to the relay
    static void OnPlayerSceneChanged    ( EngineCore::GamePlayer *pPlayer, void *pEnvironment );
    static bool IsRelaySessionActive    ( );                        // the Kernel's session status is 2

    // HUD action queues (false without a game)
    bool        RunPendingHUDActionCommands( );
    bool        RunPendingHUDActionCalls( );

    // Pure steps of the queues: the values pushed and the text logged
    struct HUDActionArguments
    {
        EngineCore::Array<String, 0> aTexts;                        // as cut or given
        String      sCallText;
    };
    static void ParseHUDActionCommand   ( const String &sTag, uint32_t iCount, const String &sArguments, HUDActionArguments &o );
    static void ParseHUDActionCall      ( const PendingHUDActionCall &oCall, HUDActionArguments &o );
    enum ArgumentKind : uint8_t { kArgumentBoolean, kArgumentNumber, kArgumentString };
    static ArgumentKind ClassifyHUDActionArgument( const String &sText, bool bQuotesMakeStrings, bool &b, float &f, String &s );

    // Called when the client engine stops its game
    void        Reset                   ( bool bRestart );
    void        RemovePlayer            ( uint32_t iPlayerID ) override;    // a distant player is destroyed; a local one's leave goes to the relay
    void        ChangePlayerID          ( uint32_t iOldID, uint32_t iNewID ) override;  // the old id leaves the relay routes
    void        SetDistantPlayerScene   ( uint32_t iPlayerID, uint32_t iSceneID ) override; // creates the distant player when unknown
    void        ClearPendingHUDActions  ( );

    // Network link (not owned)
    void        SetNetworkManager       ( NetworkManager *p ) override { pNetworkManager = p; }
    NetworkManager *GetNetworkManager   ( ) const override          { return pNetworkManager; }

    // Players of the attached game
    EngineCore::GamePlayer *GetPlayer   ( uint32_t iPlayerID ) const override;
    uint32_t    GetPlayerCount          ( ) const override;
    EngineCore::GamePlayer *GetPlayerAt ( uint32_t i ) const override;
    bool        IsLocalPlayer           ( uint32_t iPlayerID ) const override;

    // HUD actions asked for by the host
    bool        CallHUDAction           ( const char *pTag, uint32_t iArgumentCount, const char *const *pArguments );
    bool        AddPendingHUDActionCommand( const String &sTag, uint16_t iArgumentCount, const String &sArguments );
    uint32_t    GetPendingHUDActionCommandCount( ) const            { return aPendingCommands.GetCount(); }
    uint32_t    GetPendingHUDActionCallCount( ) const               { return aPendingCalls.GetCount(); }
    const PendingHUDActionCall &GetPendingHUDActionCallAt( uint32_t i ) const { return aPendingCalls[i]; }

    // Host hooks on the current user's AI messages (key: model name followed by handler name)
    typedef void (*EventHook)           ( uint8_t iArgumentCount, const VLMX::AIVariable *pArguments, void *pUserData );
    static constexpr uint32_t kMaxHookArguments = 64;
    bool        InstallCurrentUserEventHook  ( const char *pModel, const char *pHandler, EventHook pHook, void *pUserData );
    void        UninstallCurrentUserEventHook( const char *pModel, const char *pHandler );
    uint32_t    GetHookCount            ( ) const                   { return aHooks.GetCount(); }

    // Host events: AI message records for a user, flushed into the game
    bool        QueueHostEvent          ( uint32_t iUserID, const char *pModel, const char *pHandler,
                                          uint32_t iArgumentCount, const VLMX::AIVariable *pArguments );
    bool        FlushHostEvents         ( );
    const EngineCore::CommandBuffer &GetHostEventBuffer( bool bSecond ) const { return bSecond ? oHostEventsB : oHostEventsA; }
    bool        GetAlternationFlag      ( ) const                   { return bAlternate; }

    // Player environments and files: the game's storage callbacks (user data: the client
    // environment): requests to the environment and data servers of the network configuration,
    // else local files below the saves folder
    static bool SavePlayerEnvironment   ( EngineCore::GamePlayer *pPlayer, const String &sName, void *pEnvironment );
    static bool LoadPlayerEnvironment   ( EngineCore::GamePlayer *pPlayer, const String &sName, void *pEnvironment );
    static bool DeleteLocalPlayerEnvironment( EngineCore::GamePlayer *pPlayer, const String &sName, void *pEnvironment );
    static bool SavePlayerEnvironmentVariable( EngineCore::GamePlayer *pPlayer, const String &sEnvironmentName,
                                          const String &sVariable, void *pEnvironment );
    static bool LoadPlayerEnvironmentVariable( EngineCore::GamePlayer *pPlayer, const String &sEnvironmentName,
                                          const String &sVariable, void *pEnvironment );
    static bool SavePlayerFile          ( EngineCore::GamePlayer *pPlayer, const String &sFileName, const EngineCore::Buffer &oData, void *pEnvironment );
    bool        LoadLocalPlayerEnvironmentFile( const String &sName );    // into the loaded environment table
    bool        WriteLocalPlayerEnvironmentFile( const String &sName, const EngineCore::Buffer &oPayload ); // empty: deletes
    const EngineCore::GamePlayer::Environment &GetLoadedEnvironment( ) const { return oLoadedEnvironment; }
    // The binary payload of a local file: count, then name, type and value per variable
    static bool BuildEnvironmentPayload ( const EngineCore::GamePlayer::Environment &o, EngineCore::Buffer &oOut );
    static bool ReadEnvironmentPayload  ( const uint8_t *p, uint32_t n, EngineCore::GamePlayer::Environment &oOut );
    // A whole local file: kind 2, payload size, the payload as one zlib stream (level 9)
    static bool PackEnvironmentFile     ( const EngineCore::Buffer &oPayload, EngineCore::Buffer &oFile );
    // A local file's bytes into the loaded environment table; logs with the path as a load does
    bool        ReadLocalPlayerEnvironmentFile( const String &sPath, const EngineCore::Buffer &oFile );

private:
    bool        SendToRelay             ( EngineCore::CommandBuffer &oMessages, bool &bSent );
    bool        SendBroadcastToRelay    ( ZVBINConnectionManager &m, EngineCore::CommandBuffer &oMessages, uint32_t iSceneID );
    void        AnnounceLocalUsers      ( );                        // local users unknown to the relay, with 0x4000

    void        DetachCallbacks         ( );
    bool        SavesFolderPath         ( const String &sName, const char *pExtension, String &sPath );   // creates the folder
    void        CallHook                ( EngineCore::CommandBuffer &oMessages );
    // The servers of the network configuration (null without one) and their requests
    const ServerInfos *GetEnvironmentServer( ) const;
    const ServerInfos *GetDataServer    ( ) const;              // the environment server's without a data server
    bool        PostEnvironmentLoad     ( const ServerInfos &oServer, const EngineCore::GamePlayer &oPlayer, const String &sName, const String *pVariable );
    bool        PostEnvironmentSave     ( const ServerInfos &oServer, const EngineCore::GamePlayer &oPlayer, const String &sName, const String *pVariable );
    bool        UploadPlayerFile        ( const ServerInfos &oServer, const String &sFileName, const EngineCore::Buffer &oData );

    EngineCore::Buffer      oNetworkFrames;                         // relay frames built from flushed messages
    EngineCore::Buffer      oVoiceStream;                           // captured voice while it is framed
    NetworkManager         *pNetworkManager         = nullptr;
    EngineCore::Game       *pGame                   = nullptr;      // not counted
    uint32_t                iGameID                 = 0;
    uint32_t                iUserCounter            = 4;            // ids below 5 are the clients' own, unassigned
    String                  sSavesFolderOverride;
    String                  sSavesFolder;
    String                  sGameIDText;
    String                  sPackNameText;
    bool                    bSavesFolderCreated     = false;
    EngineCore::Array<PendingHUDActionCommand, 0> aPendingCommands;
    EngineCore::Array<PendingHUDActionCall, 0> aPendingCalls;
    EngineCore::StringHashTable<EventHook, 0> aHooks;
    EngineCore::StringHashTable<void *, 0> aHookUserData;
    EngineCore::CommandBuffer oHostEventArguments;
    EngineCore::CommandBuffer oHostEventsA;
    EngineCore::CommandBuffer oHostEventsB;
    bool                    bAlternate              = false;        // false: events go into buffer A
    VLMX::AIVariable        aHookArguments[kMaxHookArguments];      // the slots handed to a hook
    EngineCore::GamePlayer::Environment oLoadedEnvironment;         // the variables of the last local file read
};

}} // namespace Corvane::ClientCore
