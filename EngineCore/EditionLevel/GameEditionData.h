#pragma once
// What an authoring tool keeps about a game beyond the game itself: a test script (ordered command
// lines, saved as a block in the game file) and the resources the game's additional object models
// pull in without the game naming them (rebuilt from the model files, never saved).

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class Game;
class Memory;

class GameEditionData
{
public:
    static constexpr uint32_t kMaxSavedCommands = 255;             // the block counts them in 8 bits

    static void AttachToGames       ( );                            // games make, read and write theirs through it

    // Test script
    bool        HasTestScript       ( ) const                       { return !aTestScriptCommands.IsEmpty(); }
    uint32_t    GetTestScriptCommandCount( ) const                  { return aTestScriptCommands.GetCount(); }
    const String &GetTestScriptCommandAt( uint32_t i ) const;       // empty past the count
    bool        AddTestScriptCommand( const String &s );            // appends
    bool        InsertTestScriptCommandAt( uint32_t i, const String &s );  // false above the count
    void        RemoveTestScriptCommandAt( uint32_t i );            // nothing past the count
    void        RemoveAllTestScriptCommands( );                     // frees the storage

    // Implicit resource references, keyed "%#.8x##%s" (type, name)
    bool        HasImplicitResourceReference( uint8_t iType, const String &sName ) const;
    void        RebuildImplicitResourcesReferences( );              // from the owning game's additional models

    // Block (at the file's cursor)
    bool        Load                ( File &f );                    // appends; false at the first field that is not there
    bool        Save                ( File &f ) const;              // false when more than 255 commands (the first 255 are written)

protected:
    friend class Game;
    friend class Memory;

                GameEditionData     ( )                             { }
    virtual    ~GameEditionData     ( )                             { }
    GameEditionData &operator=      ( const GameEditionData &o );   // game, commands and references
    void        SetGame             ( Game *p )                     { pGame = p; }
    static String MakeReferenceKey  ( uint8_t iType, const String &sName );

private:
    Game                           *pGame   = nullptr;
    Array<String, 0>                aTestScriptCommands;
    StringHashTable<ResourceRef, 0> oImplicitResourceReferences;
};

}} // namespace Corvane::EngineCore
