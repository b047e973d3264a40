#include "EngineCore/LowLevel/Input/WiimoteReader.h"

#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Input/Wiimote.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

WiimoteReader &WiimoteReader::GetDefault( )
{
    // Never destroyed: the input device lets go of it as late as the kernel's teardown.
    static WiimoteReader *pReader = new WiimoteReader;
    return *pReader;
}

WiimoteReader::WiimoteReader( WiimoteHid *p )
    : pHid(p)
{
}

WiimoteReader::~WiimoteReader( )
{
    Disconnect();
}

bool WiimoteReader::Connect( )
{
    if (pRemote != nullptr) return false;
    oCallback.ResetForScan();
    pRemote = Memory::New<Wiimote>(pHid != nullptr ? pHid : WiimoteHid::GetInstance());
    if (pRemote == nullptr) return false;
    if (pRemote->Connect() && pRemote->StartReporting())
    {
        pRemote->SetHandler(&oCallback);
        pRemote->SetSleepInterval(Wiimote::kRunningSleepMs);
        if (pRemote->StartReader()) return true;
    }
    Memory::Delete(pRemote);
    return false;
}

// The thread is stopped before the remote is released, so that one thread talks to it at a time.
void WiimoteReader::Disconnect( )
{
    if (pRemote == nullptr) return;
    pRemote->StopReader();
    if (pRemote->IsOpen()) pRemote->Disconnect();
    Memory::Delete(pRemote);
}

bool WiimoteReader::IsConnected( ) const
{
    return pRemote != nullptr && pRemote->IsOpen();
}

// Battery, extension flag and IR pointer of the slot are left as they are.
void WiimoteReader::CopyInto( INPDevice::Joypad &o )
{
    const CMyCallback::Values v = oCallback.GetValues();
    o.aSticks[0].Set(Math::Clamp(v.vNunchukStick.x, -1.0f, 1.0f), Math::Clamp(v.vNunchukStick.y, -1.0f, 1.0f));
    o.aAxes[0] = v.vAcceleration;
    o.aAxes[1] = v.vNunchukAcceleration;
    for (uint8_t b = 0; b < CMyCallback::kButtonCount; ++b) o.aButtonPressures[b] = v.aButtons[b] ? 1.0f : 0.0f;
    for (uint8_t i = 0; i < CMyCallback::kIRPointCount; ++i)
    {
        const Vector3 &p = v.aIRPoints[i];
        o.aIRPoints[i].Set(Math::Clamp(p.x, -1.0f, 1.0f), Math::Clamp(p.y, -1.0f, 1.0f), p.z);
    }
}

void WiimoteReader::SetRumble( float fMagnitude )
{
    if (pRemote != nullptr) pRemote->SetRumble(std::fabs(fMagnitude) > kRumbleThreshold);
}

void WiimoteReader::EnableMotionSensors( bool b )
{
    if (IsConnected()) oCallback.EnableMotionSensors(b);
}

void WiimoteReader::EnableIRSensors( bool b )
{
    if (IsConnected()) oCallback.EnableIRSensors(b);
}

}} // namespace Corvane::EngineCore
