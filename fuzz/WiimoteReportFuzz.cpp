// Sequences of Wii remote input reports through the dispatcher and the handler, on the tests'
// scripted HID device; some of them arrive while a memory read waits for its replies.
//
// Input: one flags byte (bit 0 a Nunchuk, bit 1 the device answers requests, bit 2 motion sensing,
// bit 3 IR sensing, bit 4 connect first), then records: a control byte (bits 0 to 4 the report's
// length, 0 a time-out, 31 a failed read; bit 5 one report handled now; bit 6 a memory read at
// address 0 starts now, of 21 bytes with bit 7, else 7) followed by the report's bytes. Reports
// queue up until something reads them; what is left is handled at the end.
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Input/CMyCallback.h"
#include "EngineCore/LowLevel/Input/Wiimote.h"
#include "support/FakeWiimoteHid.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace Corvane::EngineCore;

namespace {

void Check( bool b )
{
    if (!b) __builtin_trap();
}

bool Finite( const Vector3 &v ) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Every query on the decoded state: finite values, angles in range
void Query( Wiimote &w, CMyCallback &c )
{
    float fPitch = 0.0f, fRoll = 0.0f;
    w.GetOrientation(fPitch, fRoll);
    Check(fPitch > -180.0f && fPitch <= 180.0f && fRoll > -180.0f && fRoll <= 180.0f);
    w.GetSmoothedOrientation(fPitch, fRoll);
    w.GetNunchukOrientation(fPitch, fRoll);
    Check(std::isfinite(fPitch) && std::isfinite(fRoll));
    Check(Finite(w.GetAcceleration()) && Finite(w.GetNunchukAcceleration()));
    Check(Finite(w.GetIRPointer()) && Finite(w.GetSmoothedIRPointer()));
    const Vector2 v = w.GetSmoothedNunchukStick();
    Check(std::isfinite(v.x) && std::isfinite(v.y));
    const CMyCallback::Values o = c.GetValues();
    for (const Vector3 &p : o.aIRPoints) Check(Finite(p));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize == 0 || iSize > 4096) return 0;
    Log::Enable(false);
    Wiimote::SetClock(FakeWiimoteHid::Now);
    Wiimote::SetSleep(FakeWiimoteHid::Sleep);

    const uint8_t iFlags = pData[0];
    FakeWiimoteHid h;
    h.bNunchuk = (iFlags & 0x01) != 0;
    h.bAnswer  = (iFlags & 0x02) != 0;
    Wiimote w(&h);
    CMyCallback c;
    c.EnableMotionSensors((iFlags & 0x04) != 0);
    c.EnableIRSensors((iFlags & 0x08) != 0);
    w.SetHandler(&c);
    if (iFlags & 0x10)
    {
        if (w.Connect()) w.StartReporting();
    }
    if (!h.IsOpen()) h.Open();

    uint8_t aRead[64];
    size_t i = 1;
    while (i < iSize)
    {
        const uint8_t iControl = pData[i++];
        const uint32_t iLength = iControl & 0x1F;
        if (iLength == 0)       h.PushTimeOut();
        else if (iLength == 31) h.PushFailure();
        else
        {
            const size_t n = iLength < iSize - i ? iLength : iSize - i;
            FakeWiimoteHid::Report a = { };
            for (size_t k = 0; k < n && k < a.size(); ++k) a[k] = pData[i + k];
            i += n;
            h.Push(a, uint32_t(n));
        }
        if (iControl & 0x20)
        {
            w.HandleOneReport();
            Query(w, c);
        }
        if (iControl & 0x40)
        {
            const bool bDone = w.ReadMemory(0x0000, aRead, (iControl & 0x80) ? 21 : 7);
            Check(bDone == (w.GetReadState() == Wiimote::kReadDone));
            Check(w.GetReadState() != Wiimote::kReadReading);
            Query(w, c);
        }
    }
    for (uint32_t n = 0; n < 1000 && h.GetQueued() != 0; ++n)
    {
        w.HandleOneReport();
        Query(w, c);
    }
    w.Disconnect();
    Wiimote::SetClock(nullptr);
    Wiimote::SetSleep(nullptr);
    return 0;
}
