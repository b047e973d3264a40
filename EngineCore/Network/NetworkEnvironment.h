#pragma once
// The client environment as the network side sees it: the environment document, which network
// configuration replies fill, and the players of the attached game, whom relay traffic creates,
// renumbers and removes. Declared here so that the network needs nothing of the client; the
// client environment implements it. Main thread only.

#include "EngineCore/HighLevel/Xml/XMLObject.h"

#include <cstdint>

namespace Corvane { namespace EngineCore { class Game; class GamePlayer; } }

namespace Corvane { namespace ClientCore {

class NetworkManager;

class NetworkEnvironment : public EngineCore::XMLObject
{
public:
    // The game
    virtual EngineCore::Game *GetGame   ( ) const                   = 0;
    virtual uint32_t    GetGameID       ( ) const                   = 0;
    virtual uint32_t    NextUserID      ( )                         = 0;    // relay servers assign ids from 5 on

    // Players of the attached game
    virtual EngineCore::GamePlayer *GetPlayer( uint32_t iPlayerID ) const = 0;
    virtual uint32_t    GetPlayerCount  ( ) const                   = 0;
    virtual EngineCore::GamePlayer *GetPlayerAt( uint32_t i ) const = 0;
    virtual bool        IsLocalPlayer   ( uint32_t iPlayerID ) const = 0;
    virtual void        RemovePlayer    ( uint32_t iPlayerID )      = 0;    // a distant player is destroyed; a local one's leave goes to the relay
    virtual void        ChangePlayerID  ( uint32_t iOldID, uint32_t iNewID ) = 0;
    virtual void        SetDistantPlayerScene( uint32_t iPlayerID, uint32_t iSceneID ) = 0;  // creates the distant player when unknown

    // Network link (not owned)
    virtual void        SetNetworkManager( NetworkManager *p )      = 0;
    virtual NetworkManager *GetNetworkManager( ) const              = 0;

protected:
                NetworkEnvironment  ( )                             = default;
               ~NetworkEnvironment  ( )                             = default;
};

}} // namespace Corvane::ClientCore
