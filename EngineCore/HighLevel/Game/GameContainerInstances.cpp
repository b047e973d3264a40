// The container instantiations of the kernel and the game, under their exact template arguments,
// compiled once with all their members.

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ContainerInstantiation.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"
#include "EngineCore/Vlmx/AIFunction.h"

namespace Corvane { namespace EngineCore {

// Kernel
VELMO_ARRAY_OF_UNCOMPARABLE(Kernel::SessionInfos, kMemDefault)
VELMO_SORTED_TABLE(IntegerHashTable, unsigned int, Kernel::SessionInfos, kMemDefault)
VELMO_ARRAY_OF_UNCOMPARABLE(Kernel::ServerInfos, kMemDefault)
VELMO_SORTED_TABLE(IntegerHashTable, unsigned int, Kernel::ServerInfos, kMemDefault)
template class Array<VLMX::AIFunction *, kMemDefault>;
// The macro takes the table template, the key, the value and the memory category; changing one of
// them here names a different class from the one the callers use.
VELMO_SORTED_TABLE(StringHashTable, String, VLMX::AIFunction *, kMemDefault)

// Game factory and game
template class Array<Game *, kMemDefault>;
// An explicit class instantiation compiles all members, comparisons included. Pointers can be
// compared with ==, so this plain form works for them; element types without that operator take
// the uncomparable macro.
template class Array<GamePlayer *, kMemGame>;
VELMO_SORTED_TABLE(IntegerHashTable, unsigned int, GamePlayer *, kMemGame)
template class Array<Object *, kMemGame>;
VELMO_SORTED_TABLE(IntegerHashTable, unsigned int, Object *, kMemGame)
VELMO_ARRAY_OF_UNCOMPARABLE(Game::SceneRef, kMemGame)
VELMO_SORTED_TABLE(IntegerHashTable, unsigned int, Game::SceneRef, kMemGame)
template class Array<AIVariable, kMemGame>;
VELMO_SORTED_TABLE(StringHashTable, String, AIVariable, kMemGame)
VELMO_ARRAY_OF_UNCOMPARABLE(Game::ShaderInfo, kMemGame)
template class Array<ResourceRef, kMemGame>;
template class Array<AIModel *, kMemGame>;
// The memory category is part of the type, so this array and the kMemGame one above are unrelated
// classes, and each needs its own instantiation although the elements are the same.
template class Array<AIModel *, kMemAI>;
template class Array<ObjectModel *, kMemGame>;
template class Array<Resource *, kMemGame>;

}} // namespace Corvane::EngineCore
