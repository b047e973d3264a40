#pragma once
// The package classes and their record files. Each package keeps its records in one file,
// "AIScriptAPI_<Name>.inc", of three kinds of lines in table order:
//
//   VELMO_SCRIPT_PACKAGE  ( AIScriptAPI_HashTable, "hashtable" )                      // first, once
//   VELMO_SCRIPT_FUNCTION ( getSize, GetSize, "nSize", "hHashTable", "", 0 )          // name, C function, results, parameters, note, hidden
//   VELMO_SCRIPT_CONSTANT ( kPropertyWidth, 1, 0 )                                     // name, number, hidden
//   VELMO_NATIVE_CALLBACK ( hashtable, getSize, NativeGetSize )                        // native list entry, callback
//
// Native callback lines name the package and function as the engine API list does (the slot
// VLMX::AIEngineAPI::kSlot_<package>_<function>); aliases are two lines naming one callback.
// The package's source defines its Lua functions, then names its record file and includes
// ScriptAPIRecordTables.h, which turns the file into the two static tables and the class's
// operations. Other code may include a record file with its own definitions of the three macros.

#include "EngineCore/HighLevel/AI/API/ScriptAPIPackage.h"

// The members every package class declares: the package's operations and its one static object
#define VELMO_SCRIPT_PACKAGE_MEMBERS( Class )                                                   \
public:                                                                                         \
    const char             *GetName             ( ) const override;                             \
    uint32_t                GetFunctionCount    ( ) const override;                             \
    uint32_t                GetConstantCount    ( ) const override;                             \
    const ScriptAPIFunction *GetFunctionAt      ( uint32_t i ) const override;                  \
    const ScriptAPIConstant *GetConstantAt      ( uint32_t i ) const override;                  \
    uint32_t                GetNativeCallbackCount( ) const override;                           \
    const ScriptAPINativeCallback *GetNativeCallbackAt( uint32_t i ) const override;            \
    static Class            oInstance;
