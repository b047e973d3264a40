#pragma once
// Readers of the player environment elements that documents from the host or the network carry:
// a "VE" element applied to a player of a game, and one "V" variable element.

#include "EngineCore/LowLevel/Core/String.h"

namespace Corvane { namespace EngineCore {

class AIVariable;
class Game;
class XMLNode;

// The player named by "i" (or "userId") takes the environment name of "n" (or "name") and every
// typed variable with status 0; an element without variables gives the nil variable "__Dummy__".
// False for a null node or game, or when no player has the id.
bool        ReadPlayerEnvironment   ( const XMLNode *pEnvironment, Game *pGame );

// One "V" (or "Var") element into v (left as it is for other elements or unknown types); the
// variable's name, empty when it has none.
String      ReadEnvironmentVariable ( AIVariable &v, const XMLNode *pVariable );

}} // namespace Corvane::EngineCore
