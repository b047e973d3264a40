#pragma once
// Base64 of RFC 4648 with padding and no line breaks. Encoding only.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Base64
{
public:
    Base64     &operator=       ( const Base64 & )                  { return *this; }   // no instance data

    static String   Encode      ( uint32_t n, const void *p );      // zero bytes: empty string
};

}} // namespace Corvane::EngineCore
