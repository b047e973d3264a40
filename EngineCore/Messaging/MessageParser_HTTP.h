#pragma once
// Readers of the player environment elements that documents from the host or the network carry:
// a "VE" element applied to a player of a game, and one "V" variable element.

#include "EngineCore/LowLevel/Core/String.h"

namespace Corvane { namespace EngineCore {

class AIVariable;
class Buffer;
class Game;
class GamePlayer;
class XMLNode;

// The player named by "i" (or "userId") takes the environment name of "n" (or "name") and every
// typed variable with status 0; an element without variables gives the nil variable "__Dummy__".
// False for a null node or game, or when no player has the id.
bool        ReadPlayerEnvironment   ( const XMLNode *pEnvironment, Game *pGame );

// One "V" (or "Var") element into v (left as it is for other elements or unknown types); the
// variable's name, empty when it has none.
String      ReadEnvironmentVariable ( AIVariable &v, const XMLNode *pVariable );

// Writers of the same elements, appended to a buffer without line breaks. Names and values are
// written as XML character data (the five reserved characters as references): values can come from
// other users, and a raw "</V>" or quote would break the document. The readers take the parsed text.
// False for a null buffer or player, or when the buffer cannot grow.
bool        WritePlayerEnvironment  ( const String &sName, Buffer *pOut, const GamePlayer *pPlayer );
// Only the variables matching the request: a wildcard pattern when it holds '*', else the exact name
bool        WritePlayerEnvironmentMatching( const String &sName, Buffer *pOut, const GamePlayer *pPlayer, const String &sPattern );
// One "V" element (a table's items as unnamed nested elements)
bool        WriteEnvironmentVariable( const AIVariable &v, const String &sName, Buffer &oOut );

}} // namespace Corvane::EngineCore
