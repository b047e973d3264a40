// Included once at the end of a package's source, after
//   #define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_<Name>.inc"
// and after the C functions that the records name: builds the package's function and constant
// tables (each closed by an unused blank record, so that an empty package still has an array) and
// defines the operations of its class. No include guard: one use per source.

#ifndef VELMO_SCRIPT_RECORDS
#error "VELMO_SCRIPT_RECORDS names the package's record file"
#endif

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/Vlmx/AIEngineAPI.h"

#include <cassert>
#include <iterator>

namespace Corvane { namespace EngineCore {

namespace {

// The record file is included four times, and in each pass one kind of line yields code while the
// others expand to nothing. All four macros must therefore be defined at each include, and one
// that changes meaning is undefined first.
#define VELMO_SCRIPT_PACKAGE( Class, Name )
#define VELMO_NATIVE_CALLBACK( Package, Function, Callback )
// The getSize line of hashtable becomes { "getSize", GetSize, "nSize", "hHashTable", "", 0 }, so
// the Lua name is the first field's spelling, and the trailing comma lets the blank record follow.
#define VELMO_SCRIPT_FUNCTION( Name, Function, Results, Parameters, Note, Hidden ) { #Name, Function, Results, Parameters, Note, Hidden },
#define VELMO_SCRIPT_CONSTANT( Name, Value, Hidden )
const ScriptAPIFunction aScriptFunctions[] =
{
#include VELMO_SCRIPT_RECORDS
    { nullptr, nullptr, "", "", "", 0 }
};
#undef VELMO_SCRIPT_FUNCTION
#undef VELMO_SCRIPT_CONSTANT

#define VELMO_SCRIPT_FUNCTION( Name, Function, Results, Parameters, Note, Hidden )
// Values are held as float: 1 becomes 1.0f, but whole numbers beyond 16777216 may be rounded, as
// 16777217 is.
#define VELMO_SCRIPT_CONSTANT( Name, Value, Hidden ) { #Name, ScriptAPIConstant::kTypeNumber, { float(Value) }, Hidden },
const ScriptAPIConstant aScriptConstants[] =
{
#include VELMO_SCRIPT_RECORDS
    { nullptr, ScriptAPIConstant::kTypeNumber, { 0.0f }, 0 }
};
#undef VELMO_SCRIPT_CONSTANT
#undef VELMO_NATIVE_CALLBACK

#define VELMO_SCRIPT_CONSTANT( Name, Value, Hidden )
// Pastes the slot's name, so hashtable and getSize give kSlot_hashtable_getSize; a name the engine
// list lacks fails to compile.
#define VELMO_NATIVE_CALLBACK( Package, Function, Callback ) { VLMX::AIEngineAPI::kSlot_##Package##_##Function, Callback },
const ScriptAPINativeCallback aNativeCallbacks[] =
{
#include VELMO_SCRIPT_RECORDS
    { VLMX::AIEngineAPI::kSlotCount, nullptr }
};
#undef VELMO_SCRIPT_CONSTANT
#undef VELMO_NATIVE_CALLBACK
#undef VELMO_SCRIPT_PACKAGE

// Leaves out the blank closing record: three function lines make an array of 4 and a count of 3,
// and an empty package gives 1 - 1 = 0.
constexpr uint32_t kScriptFunctionCount = uint32_t(std::size(aScriptFunctions) - 1);
constexpr uint32_t kScriptConstantCount = uint32_t(std::size(aScriptConstants) - 1);
constexpr uint32_t kNativeCallbackCount = uint32_t(std::size(aNativeCallbacks) - 1);

} // namespace

// The last pass defines the package's one object and its operations. The asserts test against the
// count and not the array size, so debug builds also stop at the blank record.
#define VELMO_SCRIPT_PACKAGE( Class, Name )                                                                             \
    Class Class::oInstance;                                                                                             \
    const char *Class::GetName( ) const                             { return Name; }                                    \
    uint32_t Class::GetFunctionCount( ) const                       { return kScriptFunctionCount; }                    \
    uint32_t Class::GetConstantCount( ) const                       { return kScriptConstantCount; }                    \
    const ScriptAPIFunction *Class::GetFunctionAt( uint32_t i ) const { assert(i < kScriptFunctionCount); return aScriptFunctions + i; } \
    const ScriptAPIConstant *Class::GetConstantAt( uint32_t i ) const { assert(i < kScriptConstantCount); return aScriptConstants + i; } \
    uint32_t Class::GetNativeCallbackCount( ) const                 { return kNativeCallbackCount; }                    \
    const ScriptAPINativeCallback *Class::GetNativeCallbackAt( uint32_t i ) const { assert(i < kNativeCallbackCount); return aNativeCallbacks + i; }
// VELMO_SCRIPT_FUNCTION still has its empty definition from the constants pass, so only these two
// are defined again.
#define VELMO_SCRIPT_CONSTANT( Name, Value, Hidden )
#define VELMO_NATIVE_CALLBACK( Package, Function, Callback )
#include VELMO_SCRIPT_RECORDS
#undef VELMO_SCRIPT_PACKAGE
#undef VELMO_SCRIPT_FUNCTION
#undef VELMO_SCRIPT_CONSTANT
#undef VELMO_NATIVE_CALLBACK

}} // namespace Corvane::EngineCore

#undef VELMO_SCRIPT_RECORDS
