/*
 * Opens the listening socket and closes it again, with no accept anywhere between the two.
 */
#include "support/net/SilentListener.h"

#include "support/net/LoopbackListener.h"

#include <unistd.h>

namespace VelmoTest {

SilentListener::SilentListener( )
{
    iListener = LoopbackListener::Listen(kBacklog, iPort);
}

SilentListener::~SilentListener( )
{
    if (iListener >= 0) close(iListener);
}

} // namespace VelmoTest
