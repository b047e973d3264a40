#pragma once
// Font resources; the static part releases the dynamic-font library at engine shutdown. The font
// resource itself comes with the fonts.

namespace Corvane { namespace EngineCore {

class GFXFont
{
public:
    static void Shutdown        ( );                                // releases the dynamic-font library
};

}} // namespace Corvane::EngineCore
