#include "EngineCore/LowLevel/Movie/MOVPlayer.h"

namespace Corvane { namespace EngineCore {

MOVMovie *MOVPlayer::OpenMovie( const String & )
{
    // Movie resources come with the movie decoder: until then no movie can be opened.
    return nullptr;
}

MOVMovie *MOVPlayer::OpenExternalMovie( const String & )
{
    return nullptr;
}

}} // namespace Corvane::EngineCore
