#pragma once
// One loaded application: its users, runtime objects, referenced scenes, options, AI message queue
// and Lua state. Games are made by the GameFactory and destroyed by their last Release.

#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/RefCounter.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIStack;
class GameFactory;
class GamePlayer;
class MessageManager;
class Object;
class Scene;

class Game : public RefCounter
{
public:
    static constexpr uint32_t kOptionCount = 64;

    // A scene the game holds a reference to, keyed by its identifier
    struct SceneRef
    {
        Scene      *pScene      = nullptr;                          // one reference
        uint32_t    iFlags      = 0;                                // bit 0 external, bit 1 runtime
    };

    // References and identity
    void        Release         ( ) override;                       // destroyed when the last one goes
    static GameFactory *GetFactory( );
    const String &GetName       ( ) const                           { return sName; }
    void        SetName         ( const String &s )                 { sName = s; }

    // Lookups
    Object     *GetObjectA      ( uint32_t iObjectID, uint32_t iSceneID ) const; // scene 0: runtime objects
    GamePlayer *GetPlayer       ( uint32_t iUserID ) const;         // null when absent
    GamePlayer *GetDefaultPlayer( ) const                           { return GetPlayer(iDefaultPlayerID); }
    uint32_t    GetDefaultPlayerID( ) const                         { return iDefaultPlayerID; }
    uint32_t    GetOption       ( uint32_t iOption ) const          { return iOption < kOptionCount ? aOptions[iOption] : 0; }
    AIStack    *GetAIStack      ( ) const                           { return pAIStack; }
    MessageManager *GetMessageManager( ) const                      { return pMessageManager; }

protected:
    friend class GameFactory;
    friend class Memory;

                Game            ( );
               ~Game            ( ) override;                       // releases what the game holds, leaves the factory
                Game            ( const Game & )                    = delete;
    Game       &operator=       ( const Game & )                    = delete;

    String      sName;
    MessageManager *pMessageManager = nullptr;                      // owned
    AIStack    *pAIStack        = nullptr;                          // owned
    uint32_t    iDefaultPlayerID = 0;
    IntegerHashTable<SceneRef, kMemGame>     aReferencedScenes;     // by scene identifier
    IntegerHashTable<GamePlayer *, kMemGame> aPlayers;              // by user identifier, owned
    IntegerHashTable<Object *, kMemGame>     aRuntimeObjects;       // by runtime identifier, one reference each
    uint32_t    aOptions        [kOptionCount] = { };
};

}} // namespace Corvane::EngineCore
