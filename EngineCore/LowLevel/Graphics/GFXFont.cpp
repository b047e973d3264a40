#include "EngineCore/LowLevel/Graphics/GFXFont.h"

namespace Corvane { namespace EngineCore {

void GFXFont::Shutdown( )
{
    // No dynamic font has opened the font library yet: nothing to release.
}

}} // namespace Corvane::EngineCore
