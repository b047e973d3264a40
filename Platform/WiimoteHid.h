#pragma once
// The HID transport of a Wii remote: the first device with the remote's vendor and product ids,
// its 22-byte output reports written and its input reports read with a time-out. Open and Close
// come from one thread; Write and Read may be called from two threads at once (a write never waits
// for a whole read time-out).

#include <cstdint>

namespace Corvane { namespace EngineCore {

class WiimoteHid
{
public:
    static constexpr uint16_t kVendorID     = 0x057E;
    static constexpr uint16_t kProductID    = 0x0306;
    static constexpr uint32_t kReportSize   = 22;           // bytes of every report, the report id first

    virtual            ~WiimoteHid      ( )                 { }

    virtual bool        Open            ( ) = 0;            // false when no remote is there or it cannot be opened
    virtual void        Close           ( ) = 0;            // nothing when not open
    virtual bool        IsOpen          ( ) const = 0;
    virtual bool        Write           ( const uint8_t *pReport ) = 0;     // kReportSize bytes; true when all were written
    virtual int32_t     Read            ( uint8_t *pReport, uint32_t iTimeoutMs ) = 0;  // up to kReportSize bytes: how many came, 0 on time-out, -1 on failure

    // The transport in use
    static WiimoteHid  *GetInstance     ( );                // the system's HID devices unless one is installed
    static void         Install         ( WiimoteHid *p );  // not owned; null restores the system's

private:
    static WiimoteHid  *pInstalled;
};

}} // namespace Corvane::EngineCore
