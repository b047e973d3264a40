#include "EngineCore/LowLevel/Input/INPDevice.h"

namespace Corvane { namespace EngineCore {

void *INPDevice::pInputWindow = nullptr;

INPDevice::INPDevice( )
{
    // A queue that cannot be allocated stays without storage: every push on it then fails.
    oMouseEvents.Create(kQueueSize);
    oKeyboardEvents.Create(kQueueSize);
    Init();
}

INPDevice::~INPDevice( )
{
    if (bInitialized) Shutdown();
    oMouseEvents.Destroy();
    oKeyboardEvents.Destroy();
}

bool INPDevice::Init( )
{
    // This platform has no system input library to look for: the device is ready at once.
    bInitialized = true;
    return bInitialized;
}

bool INPDevice::Shutdown( )
{
    bKeyboardHandled = false;
    bKeyboardQueueHandled = false;
    bMouseHandled = false;
    bJoypadHandled = false;
    return true;
}

void INPDevice::Update( )
{
    bMouseWheelUp = false;
    bMouseWheelDown = false;
}

bool INPDevice::EnableMouseHandling( )
{
    bMouseHandled = true;
    return true;
}

bool INPDevice::EnableKeyboardHandling( )
{
    // Without a keyboard reader of the platform no events are queued: keys are polled instead.
    bKeyboardHandled = true;
    bKeyboardQueueHandled = false;
    return true;
}

bool INPDevice::EnableJoypadHandling( )
{
    bJoypadHandled = true;
    return true;
}

}} // namespace Corvane::EngineCore
