/*
 * Pairs 32 bits of flags with a raw pointer that it stores and hands back without following or
 * freeing it.
 */
#pragma once
// A small exported value: flags and an untyped pointer, both 0 when made and when destroyed.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Handle
{
public:
                Handle          ( )                                 { }
               ~Handle          ( )                                 { iFlags = 0; pValue = nullptr; }
                // Copies are shallow: both handles then hold the same address, and destroying one
                // clears its own fields only, leaving the other's pointer and flags as they were.
                Handle          ( const Handle &o )                 : iFlags(o.iFlags), pValue(o.pValue) { }
    Handle     &operator=       ( const Handle &o )                 { iFlags = o.iFlags; pValue = o.pValue; return *this; }

    uint32_t    GetFlags        ( ) const                           { return iFlags; }
    void        SetFlags        ( uint32_t i )                      { iFlags = i; }
    void       *GetValue        ( ) const                           { return pValue; }
    void        SetValue        ( void *p )                         { pValue = p; }

private:
    uint32_t    iFlags          = 0;
    void       *pValue          = nullptr;
};

}} // namespace Corvane::EngineCore
