#pragma once
// The scheme of an address: the name in front of "://" at its start, a letter followed by letters,
// digits, '+', '-' or '.'. Schemes compare in any case ("HTTP://host/" is an http address); a text
// without one is a path.

#include "EngineCore/LowLevel/Core/String.h"

namespace Corvane { namespace EngineCore {

class URLScheme
{
public:
    static String   Of              ( const String &sAddress );                     // as written; empty: none
    static bool     Is              ( const String &sAddress, const char *pScheme );// pScheme in lower case
    static bool     IsWeb           ( const String &sAddress );                     // http or https
    static bool     IsNetwork       ( const String &sAddress );                     // a scheme other than file
};

}} // namespace Corvane::EngineCore
