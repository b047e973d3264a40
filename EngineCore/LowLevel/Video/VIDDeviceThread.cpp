#include "EngineCore/LowLevel/Video/VIDDeviceThread.h"

#include <chrono>
#include <thread>

namespace Corvane { namespace EngineCore {

VIDDeviceThread::VIDDeviceThread( )
{
    SetName("VIDDeviceThread");
}

VIDDeviceThread::~VIDDeviceThread( )
{
    bStop.store(true, std::memory_order_release);
    while (IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

uint32_t VIDDeviceThread::Run( )
{
    while (!bStop.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}

}} // namespace Corvane::EngineCore
