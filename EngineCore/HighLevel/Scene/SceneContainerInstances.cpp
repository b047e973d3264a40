// The container instantiations of the scene's object, player and preloading tables, under their
// exact template arguments, compiled once with all their members.

#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/ContainerInstantiation.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable64.h"
#include "EngineCore/LowLevel/Core/PointerHashTable.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"

namespace Corvane { namespace EngineCore {

// Objects: by identifier, by name, by address (the fast-access caches) and the object tags
template class Array<Object *, kMemSceneObject>;
VELMO_SORTED_TABLE(IntegerHashTable, unsigned int, Object *, kMemSceneObject)
VELMO_SORTED_TABLE(StringHashTable, String, Object *, kMemSceneObject)
template class PointerHashTable<Object *, kMemSceneObject>;
template class PointerHashTable<String, kMemSceneObject>;
template class Array<Object *, kMemDefault>;
template class Array<Scene *, kMemDefault>;

// The fast access lists (by creation serial) and the sensor pair table
template class HashTable<uint64_t, Object *, kMemSceneObject>;
template class SortedHashTable<uint64_t, Object *, kMemSceneObject, 3>;
template class HashTable<uint64_t, signed char, kMemGame>;
template class SortedHashTable<uint64_t, signed char, kMemGame, 3>;

// Preloading lists
template class Array<Resource *, kMemFile>;
template class Array<ObjectModel *, kMemFile>;
template class Array<ObjectModel *, kMemDefault>;

}} // namespace Corvane::EngineCore
