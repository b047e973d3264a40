#pragma once
// The Wii remote's transport over the system's hidraw nodes. The HID library's calls on one device
// are made one at a time; a read waits in short slices so that a write from another thread is never
// held back for a whole time-out. While a remote is open, the window system's own Wii remote
// driver is switched off so that only one program configures the remote.

#include "Platform/WiimoteHid.h"

#include <mutex>

struct hid_device_;

namespace Corvane { namespace EngineCore {

class WiimoteHid_Hidapi : public WiimoteHid
{
public:
    static constexpr uint32_t kReadSliceMs = 5;         // longest wait inside the HID library per call

                WiimoteHid_Hidapi   ( )                 { }
               ~WiimoteHid_Hidapi   ( ) override        { Close(); }

    bool        Open                ( ) override;
    void        Close               ( ) override;
    bool        IsOpen              ( ) const override  { return pDevice != nullptr; }
    bool        Write               ( const uint8_t *pReport ) override;
    int32_t     Read                ( uint8_t *pReport, uint32_t iTimeoutMs ) override;

private:
    std::mutex      oLock;                              // one HID library call at a time
    hid_device_    *pDevice     = nullptr;              // set and cleared by Open and Close only
};

}} // namespace Corvane::EngineCore
