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

}} // namespace Corvane::EngineCore
