#pragma once
// A script package: the name of a global Lua table and the static tables of its function and
// constant records. Each package is one class derived from this one without data, of which exactly
// one static object exists; no code creates or destroys package objects at run time.

#include "EngineCore/HighLevel/AI/API/ScriptAPIConstant.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIFunction.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPINativeCallback.h"

#include <cassert>
#include <cstddef>
#include <cstdint>

namespace Corvane { namespace EngineCore {

class String;

class ScriptAPIPackage
{
public:
    constexpr                   ScriptAPIPackage    ( )                 { }
    virtual                    ~ScriptAPIPackage    ( )                 { }

    virtual const char         *GetName             ( ) const = 0;      // the global Lua table's name
    virtual const char         *GetDescription      ( ) const;          // the empty text
    virtual uint32_t            GetFunctionCount    ( ) const = 0;
    virtual uint32_t            GetConstantCount    ( ) const = 0;
    virtual const ScriptAPIFunction *GetFunctionAt  ( uint32_t i ) const = 0; // unchecked: stay below the count
    virtual const ScriptAPIConstant *GetConstantAt  ( uint32_t i ) const = 0; // unchecked: stay below the count

    void                        BuildHTMLDocumentation( String &sOut ) const; // does nothing

    // The package's native callbacks, each with the slot it fills (none by default)
    virtual uint32_t            GetNativeCallbackCount( ) const     { return 0; }
    virtual const ScriptAPINativeCallback *GetNativeCallbackAt( uint32_t ) const { return nullptr; }

protected:
    // For GetFunctionAt and GetConstantAt of the package classes: callers stay below the counts,
    // which only debug builds check.
    template<class R, size_t N> static const R *RecordAt( const R (&aTable)[N], uint32_t i ) { assert(i < N); return aTable + i; }
};

}} // namespace Corvane::EngineCore
