#pragma once
// The client's own translation table: the three language descriptions and the French, US English
// and fallback texts of its console, launcher, menu, error, message and about strings, written into
// a Localization at start. The texts are Windows-1252 bytes, kept as they are.

#include <cstdint>

namespace Corvane { namespace EngineCore { class Localization; } }

namespace Corvane { namespace ClientCore {

struct ClientText
{
    uint32_t        iLanguage;                                      // 0 descriptions, 1 French, 2 US English, 3 fallback
    const char     *pCategory;
    const char     *pKey;
    const char     *pText;
};

void        SetClientTextsTarget        ( EngineCore::Localization *pTarget );
void        RegisterClientTexts         ( );                        // every row, in order; nothing without a target
uint32_t    GetClientTextCount          ( );
const ClientText &GetClientTextAt       ( uint32_t i );             // i below the count

}} // namespace Corvane::ClientCore
