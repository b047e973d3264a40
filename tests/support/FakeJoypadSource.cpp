/*
 * Keeps a record per device in a map and the attached ones in a separate ordered list. Detaching
 * thus ends enumeration while the record, its open state and its recorded forces stay readable.
 * Attach raises a flag that TakeArrivals reports once; after that a device must be opened by the
 * method for its kind before reads or force effects work.
 */
#include "support/FakeJoypadSource.h"

#include <algorithm>
#include <cstring>

using namespace Corvane::EngineCore;

FakeJoypadSource::FakeJoypadSource( )
{
    JoypadSource::Install(this);
}

FakeJoypadSource::~FakeJoypadSource( )
{
    JoypadSource::Install(nullptr);
}

bool FakeJoypadSource::Start( )
{
    if (bRefuseStart) return false;
    ++iReferences;
    return true;
}

void FakeJoypadSource::Stop( )
{
    // Signed, so more stops than starts show up as a negative count.
    --iReferences;
}

uint32_t FakeJoypadSource::GetDevices( Device *pOut, uint32_t iMax )
{
    for (uint32_t i = 0; i < aOrder.size() && i < iMax; ++i) pOut[i] = { aOrder[i], aFakes[aOrder[i]].bController };
    // Returns the full count even when fewer fit: with five devices and iMax 4, four are written
    // and 5 is returned.
    return uint32_t(aOrder.size());
}

bool FakeJoypadSource::TakeArrivals( )
{
    const bool b = bArrivals;
    bArrivals = false;
    return b;
}

bool FakeJoypadSource::OpenStick( DeviceID iID, StickInfo &oOut )
{
    auto i = aFakes.find(iID);
    if (i == aFakes.end() || i->second.bController || i->second.bOpen || i->second.bRefuseOpen || !i->second.bAttached) return false;
    i->second.bOpen = true;
    oOut = i->second.oInfo;
    return true;
}

bool FakeJoypadSource::OpenPad( DeviceID iID )
{
    auto i = aFakes.find(iID);
    if (i == aFakes.end() || !i->second.bController || i->second.bOpen || i->second.bRefuseOpen || !i->second.bAttached) return false;
    i->second.bOpen = true;
    return true;
}

void FakeJoypadSource::Close( DeviceID iID )
{
    auto i = aFakes.find(iID);
    // Closing a device that is not open is not recorded, so aClosed lists real closings only.
    if (i == aFakes.end() || !i->second.bOpen) return;
    i->second.bOpen = false;
    // The effect ends with the opening; after reopening, CreateForceEffect is needed again.
    i->second.bEffect = false;
    aClosed.push_back(iID);
}

bool FakeJoypadSource::CreateForceEffect( DeviceID iID )
{
    Fake &f = aFakes.at(iID);
    f.bEffect = f.bOpen && !f.bRefuseEffect;
    return f.bEffect;
}

JoypadSource::Result FakeJoypadSource::ReadStick( DeviceID iID, StickState &oOut )
{
    Fake &f = aFakes.at(iID);
    if (!f.bOpen || f.bController) return kFailed;
    // Tested before bFailRead, so a detached open device reads as unplugged even when reads are
    // set to fail.
    if (!f.bAttached) return kUnplugged;
    if (f.bFailRead) return kFailed;
    oOut = f.oStick;
    return kOk;
}

JoypadSource::Result FakeJoypadSource::ReadPad( DeviceID iID, PadState &oOut )
{
    Fake &f = aFakes.at(iID);
    if (!f.bOpen || !f.bController) return kFailed;
    if (!f.bAttached) return kUnplugged;
    if (f.bFailRead) return kFailed;
    oOut = f.oPad;
    return kOk;
}

bool FakeJoypadSource::SetForce( DeviceID iID, float fMagnitude )
{
    Fake &f = aFakes.at(iID);
    // Counted before the check, so iForceCalls minus the size of aForces is the number of failed
    // calls.
    ++f.iForceCalls;
    if (!f.bEffect || f.bFailForce) return false;
    f.aForces.push_back(fMagnitude);
    return true;
}

FakeJoypadSource::Fake &FakeJoypadSource::Attach( bool bController, const char *pName, uint32_t iAxisMask )
{
    const DeviceID iID = iNextID++;
    // Map references survive later insertions, so a test may keep the returned Fake while
    // attaching more devices.
    Fake &f = aFakes[iID];
    f.iID = iID;
    f.bController = bController;
    std::strncpy(f.oInfo.aName, pName, kNameSize - 1);
    f.oInfo.iAxisMask = iAxisMask;
    f.oStick.iHat = kHatCentred;
    aOrder.push_back(iID);
    bArrivals = true;
    return f;
}

void FakeJoypadSource::Detach( DeviceID iID )
{
    aFakes.at(iID).bAttached = false;
    aOrder.erase(std::remove(aOrder.begin(), aOrder.end(), iID), aOrder.end());
}

void FakeJoypadSource::WithEffects( Fake &f, std::vector<Effect> a )
{
    f.oInfo.bForceFeedback = true;
    // Clamped before the copy, which keeps a long list from overrunning aEffects; the surplus is
    // dropped.
    f.oInfo.iEffectCount = uint8_t(std::min<size_t>(a.size(), kEffectCount));
    std::copy_n(a.begin(), f.oInfo.iEffectCount, f.oInfo.aEffects);
}
