#pragma once
// The owner of the loaded games, in creation order (the running game is the first one), and the
// root folder of the game files. The factory holds no reference of its own.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Game;

class GameFactory
{
public:
                GameFactory     ( );                                // root folder "Games/"
               ~GameFactory     ( );                                // dumps, then releases every game
                GameFactory     ( const GameFactory & )             = delete;
    GameFactory &operator=      ( const GameFactory & )             = delete;

    // Games
    Game       *CreateEmptyGame ( );                                // listed, nothing loaded; the caller's reference
    Game       *GetGame         ( const String &sName );            // listed one (one more reference), else loaded; null on failure
    uint32_t    GetGameCount    ( ) const                           { return aGames.GetCount(); }
    Game       *GetGameAt       ( uint32_t i ) const                { return aGames[i]; }   // no reference

    // Every listed game, in list order
    bool        RunAllGames     ( );                                // true when every game ran (and for none)
    void        PauseAllGames   ( );
    void        ResumeAllGames  ( );
    void        StopAllGames    ( );
    void        RestartAllGames ( );                                // each game stopped, then run

    // Root folder of the game files
    const String &GetRootDirectory( ) const                         { return sRootDirectory; }
    void        SetRootDirectory( const String &s )                 { sRootDirectory = s; }

    void        DumpContent     ( ) const;                          // the list, category 0

protected:
    friend class Game;

    bool        RemoveGame      ( Game *pGame )                     { return aGames.Remove(pGame); }
    void        RemoveAllGames  ( );                                // releases until the list is empty

private:
    Array<Game *, 0> aGames;
    String      sRootDirectory;
};

}} // namespace Corvane::EngineCore
