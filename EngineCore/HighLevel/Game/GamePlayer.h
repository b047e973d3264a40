#pragma once
// One user of a game: the local user, a further local user or a distant one. It owns the AI
// controller that runs the game's user AI models on it. Created and destroyed by its game.

#include "EngineCore/LowLevel/Core/RefCounter.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIController;
class Game;

class GamePlayer : public RefCounter
{
public:
    static constexpr uint32_t kFlagDistant          = 0x02;
    static constexpr uint32_t kFlagRenderingEnabled = 0x08;
    static constexpr uint32_t kInvalidID            = 0xFFFFFFFF;

    void        Release                 ( ) override;               // destroyed when the last one goes

    uint32_t    GetID                   ( ) const                   { return iID; }
    Game       *GetGame                 ( ) const                   { return pGame; }
    AIController *GetAIController       ( ) const                   { return pAIController; }
    bool        IsLocal                 ( ) const                   { return (iFlags & kFlagDistant) == 0; }
    bool        IsRenderingEnabled      ( ) const                   { return (iFlags & kFlagRenderingEnabled) != 0; }
    void        SetRenderingEnabled     ( bool b )                  { iFlags = b ? (iFlags | kFlagRenderingEnabled) : (iFlags & ~kFlagRenderingEnabled); }
    uint32_t    GetSceneID              ( ) const                   { return iSceneID; }
    void        SetSceneID              ( uint32_t i )              { iSceneID = i; }

protected:
    friend class Game;
    friend class Memory;

                GamePlayer              ( );                        // a local user with its AI controller
               ~GamePlayer              ( ) override;
                GamePlayer              ( const GamePlayer & )      = delete;
    GamePlayer &operator=               ( const GamePlayer & )      = delete;

    void        SetID                   ( uint32_t i )              { iID = i; }
    void        SetGame                 ( Game *p )                 { pGame = p; }
    void        SetDistantFlag          ( bool b )                  { iFlags = b ? (iFlags | kFlagDistant) : (iFlags & ~kFlagDistant); }

    uint32_t    iFlags                  = kFlagRenderingEnabled;
    uint32_t    iID                     = kInvalidID;
    uint32_t    iSceneID                = 0;
    Game       *pGame                   = nullptr;                  // not counted
    AIController *pAIController         = nullptr;                  // owned; null when it could not be made
};

}} // namespace Corvane::EngineCore
