#pragma once
// The native callback of a package function written as Name( const NativeArgs &, NativeResults & ):
// VELMO_NATIVE_CALLBACK_OF(Name) defines NativeName with the callback signature, which reads the
// arguments, lets Name push its results and returns their count. Used inside a package source's
// anonymous namespace, after Name.
//
// VELMO_NATIVE_CALLBACK_BODY(Name, statements) defines NativeName around the statements, which read
// the arguments from A (a NativeArgs) and push to R (a NativeResults).

#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"

#define VELMO_NATIVE_CALLBACK_OF( Name )                                                        \
    int Native##Name( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )     \
    {                                                                                           \
        const NativeArgs a(argc, args);                                                         \
        NativeResults r(results);                                                               \
        Name(a, r);                                                                             \
        return r.GetCount();                                                                    \
    }

#define VELMO_NATIVE_CALLBACK_BODY( Name, ... )                                                 \
    int Native##Name( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )     \
    {                                                                                           \
        const NativeArgs A(argc, args);                                                         \
        NativeResults R(results);                                                               \
        __VA_ARGS__;                                                                            \
        return R.GetCount();                                                                    \
    }
