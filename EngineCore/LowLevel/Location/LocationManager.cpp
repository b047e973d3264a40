/*
 * Passes a switch request to the host's callback and keeps its answer as the enabled flag; without
 * support or a callback nothing is called.
 */
#include "EngineCore/LowLevel/Location/LocationManager.h"

namespace Corvane { namespace EngineCore {

bool LocationManager::EnableLocation( bool b )
{
    if (bLocationSupported && pEnableLocation) bLocationEnabled = pEnableLocation(b, pEnableLocationUserData);
    return bLocationEnabled;
}

bool LocationManager::EnableHeading( bool b )
{
    if (bHeadingSupported && pEnableHeading) bHeadingEnabled = pEnableHeading(b, pEnableHeadingUserData);
    return bHeadingEnabled;
}

}} // namespace Corvane::EngineCore
