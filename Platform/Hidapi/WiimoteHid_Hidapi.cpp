/*
 * Exchanges fixed-size reports with one Wii remote through the HID library, and picks the
 * transport callers get: the installed one, else a process-wide default. Write and Read fail until
 * Open has succeeded, and again after Close. One mutex covers reading, writing and closing, so a
 * reader and a writer may be on different threads.
 */
#include "Platform/Hidapi/WiimoteHid_Hidapi.h"

#include <SDL_hints.h>
#include <hidapi.h>

#include <chrono>

namespace Corvane { namespace EngineCore {

namespace {

// Never destroyed: the input device may let go of it during static destruction.
WiimoteHid_Hidapi &SystemHid( )
{
    static WiimoteHid_Hidapi *pHid = new WiimoteHid_Hidapi;
    return *pHid;
}

// SDL's joystick layer drives Wii remotes through its own HID driver; two programs configuring
// one remote fight over its reporting mode. The override wins over the environment's setting.
void SwitchWindowSystemDriver( bool bOn )
{
    if (bOn) SDL_ResetHint(SDL_HINT_JOYSTICK_HIDAPI_WII);
    else     SDL_SetHintWithPriority(SDL_HINT_JOYSTICK_HIDAPI_WII, "0", SDL_HINT_OVERRIDE);
}

} // namespace

WiimoteHid *WiimoteHid::pInstalled = nullptr;

WiimoteHid *WiimoteHid::GetInstance( )
{
    return pInstalled ? pInstalled : &SystemHid();
}

void WiimoteHid::Install( WiimoteHid *p )
{
    pInstalled = p;
}

bool WiimoteHid_Hidapi::Open( )
{
    // Reopening drops the earlier handle first; overwriting pDevice would leak it.
    Close();
    if (hid_init() != 0) return false;
    SwitchWindowSystemDriver(false);
    hid_device *p = hid_open(kVendorID, kProductID, nullptr);
    if (p == nullptr)
    {
        SwitchWindowSystemDriver(true);
        return false;
    }
    std::lock_guard<std::mutex> oGuard(oLock);
    pDevice = p;
    return true;
}

void WiimoteHid_Hidapi::Close( )
{
    if (pDevice == nullptr) return;
    {
        std::lock_guard<std::mutex> oGuard(oLock);
        hid_close(pDevice);
        pDevice = nullptr;
    }
    SwitchWindowSystemDriver(true);
}

bool WiimoteHid_Hidapi::Write( const uint8_t *pReport )
{
    std::lock_guard<std::mutex> oGuard(oLock);
    if (pDevice == nullptr) return false;
    // A partial write counts as failure, as does the library's -1.
    return hid_write(pDevice, pReport, kReportSize) == int(kReportSize);
}

int32_t WiimoteHid_Hidapi::Read( uint8_t *pReport, uint32_t iTimeoutMs )
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point tEnd = Clock::now() + std::chrono::milliseconds(iTimeoutMs);
    for (;;)
    {
        const auto iLeft = std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - Clock::now()).count();
        // With 12 ms and no report, the waits are roughly 5, 5 and 2 ms, then a final poll of 0; a
        // time-out of 0 polls once.
        const int iSlice = iLeft <= 0 ? 0 : int(iLeft < kReadSliceMs ? iLeft : kReadSliceMs);
        int n;
        {
            std::lock_guard<std::mutex> oGuard(oLock);
            // Tested again for each slice, since Close can take the lock between two of them.
            if (pDevice == nullptr) return -1;
            n = hid_read_timeout(pDevice, pReport, kReportSize, iSlice);
        }
        if (n < 0) return -1;
        if (n > 0) return n;
        if (iSlice == 0) return 0;
    }
}

}} // namespace Corvane::EngineCore
