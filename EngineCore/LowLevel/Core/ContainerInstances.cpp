// The container instantiations of the engine, under their exact template arguments: each one is
// compiled here once with all its members, so that every element type proves it fits its template
// and the library carries one copy of each.
//
// Members that compare elements (Search, Contains, Remove of a value, AddIfNotPresent) exist only
// for comparable element types: arrays of tables, pools and matrices get the others.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/ContainerInstantiation.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/HashTable.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable64.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/PointerHashTable.h"
#include "EngineCore/LowLevel/Core/Pool.h"
#include "EngineCore/LowLevel/Core/Queue.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"
#include "EngineCore/LowLevel/Core/StringManager.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Core/uint128.h"

#include <type_traits>

namespace Corvane { namespace EngineCore {

// The category is part of the type: two instantiations that differ only in it are distinct types.
static_assert(!std::is_same_v<Array<String, kMemSceneObject>, Array<String, kMemDefault>>);
// Assigning across categories must stay a compile error, so that storage counted under one
// category cannot slip into an array typed for another. The test names a non-const target and a
// const source, the form of an ordinary copy assignment.
static_assert(!std::is_assignable_v<Array<String, kMemSceneObject> &, const Array<String, kMemDefault> &>);
// Taking the size instantiates both classes implicitly, but not their member bodies; the explicit
// instantiations further down still emit those.
static_assert(sizeof(Array<String, kMemSceneObject>) == sizeof(Array<String, kMemDefault>), "the category adds no field");

// The aliases are needed by the macros below: the preprocessor splits arguments at commas, so
// IntegerHashTable<String, kMemDefault> written in place would count as two arguments. An alias is
// the same type as its long form, so the instantiated names do not change.
typedef IntegerHashTable<String, kMemDefault>                       StringByInteger;
// A table whose values are tables: the first integer selects an inner table, the second selects
// the text in it.
typedef IntegerHashTable<StringByInteger, kMemDefault>              StringByIntegerPair;
typedef Pool<StringManager::MemoryBlock16, kMemStringManager>       BlockPool16;
typedef Pool<StringManager::MemoryBlock32, kMemStringManager>       BlockPool32;
typedef Pool<StringManager::MemoryBlock64, kMemStringManager>       BlockPool64;
typedef Pool<StringManager::MemoryBlock128, kMemStringManager>      BlockPool128;
typedef Pool<StringManager::MemoryBlock256, kMemStringManager>      BlockPool256;

// Core runtime
VELMO_ARRAY_OF_UNCOMPARABLE(StringByIntegerPair, kMemDefault)
VELMO_ARRAY_OF_UNCOMPARABLE(StringByInteger, kMemDefault)
VELMO_ARRAY_OF_UNCOMPARABLE(BlockPool128, kMemStringManager)
VELMO_ARRAY_OF_UNCOMPARABLE(BlockPool16, kMemStringManager)
VELMO_ARRAY_OF_UNCOMPARABLE(BlockPool256, kMemStringManager)
VELMO_ARRAY_OF_UNCOMPARABLE(BlockPool32, kMemStringManager)
VELMO_ARRAY_OF_UNCOMPARABLE(BlockPool64, kMemStringManager)
VELMO_SORTED_TABLE(IntegerHashTable, unsigned int, StringByInteger, kMemDefault)
VELMO_SORTED_TABLE(IntegerHashTable, unsigned int, String, kMemDefault)
template class Pool<StringManager::MemoryBlock128, kMemStringManager>;
// The arrays of pools above pull in only those pool members that the array code uses. These lines
// compile the remaining ones too, so a member that does not fit its block type fails here.
template class Pool<StringManager::MemoryBlock16, kMemStringManager>;
template class Pool<StringManager::MemoryBlock256, kMemStringManager>;
template class Pool<StringManager::MemoryBlock32, kMemStringManager>;
template class Pool<StringManager::MemoryBlock64, kMemStringManager>;

// Files, packs and resources
template class Array<String, kMemResourceFactory>;
// Pointers compare by address, so the whole array class can be instantiated whether or not the
// pointed-to type has an equality. Element types held by value, such as PakFileEntry below, do not
// get this for free and go through the macro.
template class Array<Resource *, kMemResourceFactory>;
// Expands to HashTable<String, Resource *, kMemResourceFactory> followed by
// StringHashTable<Resource *, kMemResourceFactory>. Both are needed because explicitly
// instantiating a class does not instantiate the members of its base. The key appears in the base
// alone, so it has to be the key type the table really derives with.
VELMO_SORTED_TABLE(StringHashTable, String, Resource *, kMemResourceFactory)
template class Array<String, kMemFile>;
template class Array<bool, kMemFile>;
template class Array<PakFile *, kMemFile>;
template class Array<File *, kMemFile>;
template class Array<FileManager::FileEntry *, kMemFile>;
template class Queue<FileManager::FileEntry *, kMemFile>;
VELMO_SORTED_TABLE(StringHashTable, String, bool, kMemFile)
VELMO_SORTED_TABLE(StringHashTable, String, FileManager::FileEntry *, kMemFile)
VELMO_ARRAY_OF_UNCOMPARABLE(PakFileEntry, kMemDefault)
VELMO_SORTED_TABLE(IntegerHashTable, unsigned int, PakFileEntry, kMemDefault)
template class Array<ResourceRef, kMemFile>;
// The same element type under two categories makes two types, so both lines are needed. The
// reverse also holds: a given set of arguments may be explicitly instantiated only once in the
// program, so look for an existing line in the other sections before adding one.
template class Array<ResourceRef, kMemDefault>;

// Application core
template class Array<unsigned int, kMemGameTable>;
template class Array<String, kMemGame>;
template class Array<unsigned int, kMemGame>;
VELMO_SORTED_TABLE(StringHashTable, String, String, kMemDefault)
VELMO_SORTED_TABLE(IntegerHashTable, unsigned int, unsigned int, kMemGameTable)
template class Queue<float, kMemGame>;

// AI models and script runtime
template class Array<String, kMemAI>;
template class Array<unsigned int, kMemAI>;
// Shares key and category with the String to String table above; the value type alone keeps the
// two bases distinct.
VELMO_SORTED_TABLE(StringHashTable, String, unsigned int, kMemDefault)
VELMO_SORTED_TABLE(StringHashTable, String, String, kMemAI)

// Scene
template class Array<Vector3, kMemDynamics>;
template class Array<int, kMemDynamics>;
// Signed and unsigned integers are separate element types, so the int array above does not cover
// this one.
template class Array<unsigned int, kMemDynamics>;
template class Array<String, kMemSceneObject>;
template class Array<unsigned int, kMemSceneObject>;
template class Array<Vector3, kMemSceneSector>;
// Plain char, signed char and unsigned char are three distinct types, so this line serves neither
// of the other two.
template class Array<signed char, kMemGame>;
// Spelled out rather than as uint64_t, which on some platforms names unsigned long, a different
// type even at the same width. Replacing one spelling by the other could change which array is
// emitted.
template class Array<unsigned long long, kMemGame>;
// Differs from the kMemGameTable version above only in its category, which is enough to need its
// own table and base.
VELMO_SORTED_TABLE(IntegerHashTable, unsigned int, unsigned int, kMemGame)
VELMO_SORTED_TABLE(IntegerHashTable64, uint64_t, signed char, kMemGame)

// Objects and controllers
template class Array<unsigned int, kMemAnimation>;
template class Array<unsigned int, kMemNavigation>;
template class Array<unsigned int, kMemSoundBank>;

// Graphics device
template class Array<uint128, kMemDefault>;
template class Array<unsigned long long, kMemDefault>;

// Textures, images, fonts and particles
VELMO_SORTED_TABLE(IntegerHashTable, unsigned int, unsigned short, kMemDefault)

// Renderer
VELMO_ARRAY_OF_UNCOMPARABLE(Matrix44, kMemDefault)
template class PointerHashTable<unsigned int, kMemDefault>;

// HUD
template class Array<Vector2, kMemDefault>;
template class Array<String, kMemHUD>;
template class Array<int, kMemHUD>;
template class Array<unsigned int, kMemHUD>;

// Terrain
template class Array<Vector2, kMemTerrain>;
// Instantiated whole, comparing members included, so the vector types must keep an equality;
// Matrix44 above goes through the macro instead.
template class Array<Vector3, kMemTerrain>;
template class Array<float, kMemTerrain>;
template class Array<unsigned char, kMemTerrain>;
template class Array<unsigned int, kMemTerrain>;

// Edition support
template class Array<int, kMemDefault>;
template class Array<signed char, kMemDefault>;

// Used across subsystems
template class Array<String, kMemDefault>;
template class Array<Vector3, kMemDefault>;
template class Array<float, kMemDefault>;
template class Array<short, kMemDefault>;
template class Array<unsigned char, kMemDefault>;
template class Array<unsigned int, kMemDefault>;
template class Array<unsigned short, kMemDefault>;

}} // namespace Corvane::EngineCore
