#pragma once
// The one escape of addresses that go into a request line: every byte that would end the line or
// the request, or is no printable ASCII (controls, the blank, DEL and bytes from 0x80), becomes
// "%XX"; every other byte, "%" included, stays as given, so an address already escaped is left
// as it is. The HTTP requests write their paths through it, and scripts' pack addresses are kept
// under the same form.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class URLEscape
{
public:
    static bool     IsUnsafe        ( uint8_t c )               { return c <= 0x20 || c >= 0x7F; }
    static bool     HasUnsafe       ( const String &s );
    static void     Append          ( String &sOut, const char *p, uint32_t n );   // the n bytes, escaped
    static String   Escaped         ( const String &s );
};

}} // namespace Corvane::EngineCore
