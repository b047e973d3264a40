#include "EngineCore/LowLevel/Video/VIDDevice.h"

namespace Corvane { namespace EngineCore {

void VIDDevice::Reset( )
{
    CaptureToPixelMapStop();
    iDesiredWidth = 320;
    iDesiredHeight = 240;
    iDesiredRate = 15;
    iDesiredDevice = 0;
}

bool VIDDevice::Update( )
{
    if (!bInitialized) return false;
    // Nothing captures yet: there is no picture to copy.
    return true;
}

void VIDDevice::CaptureStop( )
{
    bCapturing = false;
    iTextureUsers = 0;
    if (oThread.IsStarted()) oThread.CaptureStop();
}

void VIDDevice::CaptureToPixelMapStop( )
{
    if (iTextureUsers == 0) CaptureStop();
}

bool VIDDevice::CaptureToTextureAddRef( )
{
    // Capture cannot start without a camera, and none can be reached yet.
    if (!bInitialized || !bCapturing) return false;
    ++iTextureUsers;
    return true;
}

void VIDDevice::CaptureToTextureRelease( )
{
    if (iTextureUsers < 2)
    {
        iTextureUsers = 0;
        CaptureStop();                                              // no pixel-map target is ever held yet
    }
    else --iTextureUsers;
}

}} // namespace Corvane::EngineCore
