/*
 * Reads joysticks and game controllers through SDL and plays force feedback on them. Start counts
 * users and brings up the SDL subsystems; while the count is zero, events are ignored and nothing
 * can be listed or opened. An opened device becomes an entry in aOpen, found again by its instance
 * ID, and reads, force and Close go through that entry. SDL events reach only the shared instance,
 * where they flag arrivals and mark entries as removed. Update has to run regularly, since it
 * refreshes joystick states and resends a held rumble.
 */
#include "Platform/Sdl/JoypadSource_Sdl.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

// Never destroyed: devices that outlive static destruction may still let go of it.
JoypadSource_Sdl &WindowSystemSource( )
{
    // Built on the first call, so it does not depend on the order in which static objects of
    // different files are constructed.
    static JoypadSource_Sdl *pSource = new JoypadSource_Sdl;
    return *pSource;
}

uint64_t SdlTicks( )            { return SDL_GetTicks64(); }
// Both the send time in Rumble and the age check in Update read the time through this pointer, so
// they compare values of one clock.
uint64_t (*pfnNow)( )           = SdlTicks;

// SDL's effect bits in the order they are listed, with the kinds they stand for
struct EffectBit { unsigned iBit; JoypadSource::Effect eEffect; };
// OpenStick lists a device's effects in this order, so moving a row changes the order callers see.
constexpr EffectBit aEffectBits[] =
{
    { SDL_HAPTIC_CONSTANT,      JoypadSource::kEffectConstantForce },
    { SDL_HAPTIC_SINE,          JoypadSource::kEffectSine },
    { SDL_HAPTIC_LEFTRIGHT,     JoypadSource::kEffectLeftRight },
    { SDL_HAPTIC_TRIANGLE,      JoypadSource::kEffectTriangle },
    { SDL_HAPTIC_SAWTOOTHUP,    JoypadSource::kEffectSawtoothUp },
    { SDL_HAPTIC_SAWTOOTHDOWN,  JoypadSource::kEffectSawtoothDown },
    { SDL_HAPTIC_RAMP,          JoypadSource::kEffectRampForce },
    { SDL_HAPTIC_SPRING,        JoypadSource::kEffectSpring },
    { SDL_HAPTIC_DAMPER,        JoypadSource::kEffectDamper },
    { SDL_HAPTIC_INERTIA,       JoypadSource::kEffectInertia },
    { SDL_HAPTIC_FRICTION,      JoypadSource::kEffectFriction },
    { SDL_HAPTIC_CUSTOM,        JoypadSource::kEffectCustomForce },
};

// The controller buttons that have a bit
struct PadBit { SDL_GameControllerButton eButton; uint16_t iBit; };
constexpr PadBit aPadBits[] =
{
    { SDL_CONTROLLER_BUTTON_DPAD_UP,        JoypadSource::kPadUp },
    { SDL_CONTROLLER_BUTTON_DPAD_DOWN,      JoypadSource::kPadDown },
    { SDL_CONTROLLER_BUTTON_DPAD_LEFT,      JoypadSource::kPadLeft },
    { SDL_CONTROLLER_BUTTON_DPAD_RIGHT,     JoypadSource::kPadRight },
    { SDL_CONTROLLER_BUTTON_START,          JoypadSource::kPadStart },
    { SDL_CONTROLLER_BUTTON_BACK,           JoypadSource::kPadBack },
    { SDL_CONTROLLER_BUTTON_LEFTSTICK,      JoypadSource::kPadLeftThumb },
    { SDL_CONTROLLER_BUTTON_RIGHTSTICK,     JoypadSource::kPadRightThumb },
    { SDL_CONTROLLER_BUTTON_LEFTSHOULDER,   JoypadSource::kPadLeftShoulder },
    { SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,  JoypadSource::kPadRightShoulder },
    { SDL_CONTROLLER_BUTTON_A,              JoypadSource::kPadA },
    { SDL_CONTROLLER_BUTTON_B,              JoypadSource::kPadB },
    { SDL_CONTROLLER_BUTTON_X,              JoypadSource::kPadX },
    { SDL_CONTROLLER_BUTTON_Y,              JoypadSource::kPadY },
};

// SDL's hat bits as an angle in hundredths of a degree, clockwise from up
uint16_t HatAngle( Uint8 iHat )
{
    // A diagonal is the OR of two direction bits, so right plus up gives 4500. Centred and any
    // other combination fall to the default.
    switch (iHat)
    {
    case SDL_HAT_UP:        return 0;
    case SDL_HAT_RIGHTUP:   return 4500;
    case SDL_HAT_RIGHT:     return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN:      return 18000;
    case SDL_HAT_LEFTDOWN:  return 22500;
    case SDL_HAT_LEFT:      return 27000;
    case SDL_HAT_LEFTUP:    return 31500;
    default:                return JoypadSource::kHatCentred;
    }
}

// A trigger (0 to 32767) as a byte
uint8_t TriggerByte( Sint16 iValue )
{
    // The shift brings 15 bits down to 8: 32767 gives 255, 16384 gives 128. Negative values are
    // raised to 0 first, because the cast to a byte would turn them into large ones.
    return uint8_t(std::max<int>(iValue, 0) >> 7);
}

// Device indices shift as devices come and go while an instance ID stays with its device, so the
// index is looked up right before an open and not kept. Gives -1 when the device is no longer
// listed.
int DeviceIndex( JoypadSource::DeviceID iID )
{
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) if (SDL_JoystickGetDeviceInstanceID(i) == iID) return i;
    return -1;
}

SDL_HapticEffect ConstantForce( Sint16 iLevel )
{
    // One axis pushed along its positive direction, for as long as it runs.
    SDL_HapticEffect e;
    // Clearing the whole union leaves delay, attack and fade at zero, so the level applies at once
    // and unshaped.
    SDL_zero(e);
    e.type = SDL_HAPTIC_CONSTANT;
    e.constant.direction.type = SDL_HAPTIC_CARTESIAN;
    e.constant.direction.dir[0] = 1;
    e.constant.length = SDL_HAPTIC_INFINITY;
    e.constant.level = iLevel;
    return e;
}

} // namespace

JoypadSource *JoypadSource::pInstalled = nullptr;

JoypadSource *JoypadSource::GetInstance( )
{
    return pInstalled ? pInstalled : &WindowSystemSource();
}

void JoypadSource::Install( JoypadSource *p )
{
    // The pointer is only stored, never deleted here, so the caller keeps the object alive while
    // it is installed. Null brings back the SDL source.
    pInstalled = p;
}

void JoypadSource_Sdl::ReceiveEvent( const SDL_Event &e )
{
    // Events go to the shared SDL source even while another source is installed.
    WindowSystemSource().Receive(e);
}

bool JoypadSource_Sdl::IsStarted( )
{
    return WindowSystemSource().iUserCount != 0;
}

void JoypadSource_Sdl::SetClock( uint64_t (*pfnClock)( ) )
{
    pfnNow = pfnClock ? pfnClock : SdlTicks;
}

// ---------------------------------------------------------------------------------------------
// References

bool JoypadSource_Sdl::Start( )
{
    // Later users only raise the count, and each successful Start needs its own Stop. A failed
    // start leaves the count at zero, so it can be tried again.
    if (iUserCount != 0) { ++iUserCount; return true; }
    // Joypads are read whether or not a window of the program has the focus; SDL would otherwise
    // hold every joystick at rest while the video subsystem is up and no window is focused.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The game-controller subsystem starts the joystick and event subsystems with it.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    // Force feedback is optional: without the haptic subsystem joysticks may still rumble.
    bHaptic = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    bArrivals = false;
    iUserCount = 1;
    return true;
}

void JoypadSource_Sdl::Stop( )
{
    // A surplus Stop is ignored, which keeps the unsigned count from wrapping.
    if (iUserCount == 0 || --iUserCount != 0) return;
    while (!aOpen.empty()) Close(aOpen.back().iID);
    // The devices are closed by now, because their SDL handles must be released while the
    // subsystems are still up.
    if (bHaptic) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    bHaptic = false;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    bArrivals = false;
    // Free SDL's own tables when no other part of the program uses any SDL subsystem.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// ---------------------------------------------------------------------------------------------
// Devices

uint32_t JoypadSource_Sdl::GetDevices( Device *pOut, uint32_t iMax )
{
    if (iUserCount == 0) return 0;
    const int n = std::max(SDL_NumJoysticks(), 0);
    for (int i = 0; i < n && uint32_t(i) < iMax; ++i)
    {
        pOut[i].iID         = SDL_JoystickGetDeviceInstanceID(i);
        pOut[i].bController = SDL_IsGameController(i) == SDL_TRUE;
    }
    // The full count is returned even beyond iMax, so a caller can tell that its array was too
    // small: with 5 devices and room for 4, four entries are filled and 5 is returned.
    return uint32_t(n);
}

bool JoypadSource_Sdl::TakeArrivals( )
{
    // Reading clears the flag, so several arrivals between two calls are reported once, without
    // saying which devices came.
    const bool b = bArrivals;
    bArrivals = false;
    return b;
}

void JoypadSource_Sdl::Update( )
{
    if (iUserCount == 0) return;
    // Fresh states now, whether or not the pump ran since the last frame; SDL does not block here.
    SDL_JoystickUpdate();
    // A refresh at 60000 ms leaves 5535 ms before a rumble of 65535 ms runs out, which is the
    // slack for late frames. A held strength of zero needs no refresh.
    const uint64_t iNow = pfnNow();
    for (OpenDevice &o : aOpen)
        if (o.bRumble && o.iRumble != 0 && !o.bRemoved && iNow - o.iRumbleSent >= kRumbleRefreshMs) Rumble(o, o.iRumble);
}

void JoypadSource_Sdl::Receive( const SDL_Event &e )
{
    if (iUserCount == 0) return;
    // For an added device the event carries a device index, not an instance ID, so only the fact
    // is kept.
    if (e.type == SDL_JOYDEVICEADDED) bArrivals = true;
    else if (e.type == SDL_JOYDEVICEREMOVED)
    {
        // For a removal the field is the instance ID. The entry is only marked: its handles stay
        // open until Close, and reads report kUnplugged meanwhile.
        if (OpenDevice *p = Find(e.jdevice.which)) p->bRemoved = true;
    }
}

// The pointer can go stale once aOpen grows or shrinks, so callers must not keep it across an Open
// or Close.
JoypadSource_Sdl::OpenDevice *JoypadSource_Sdl::Find( DeviceID iID )
{
    for (OpenDevice &o : aOpen) if (o.iID == iID) return &o;
    return nullptr;
}

bool JoypadSource_Sdl::Open( DeviceID iID, bool bController )
{
    // A device already open, as stick or as pad, is refused, so an ID has at most one entry.
    if (iUserCount == 0 || Find(iID) != nullptr) return false;
    const int i = DeviceIndex(iID);
    if (i < 0) return false;
    // The values follow the field order of OpenDevice. iEffect starts at -1 because 0 is a valid
    // effect number.
    OpenDevice o = { iID, nullptr, nullptr, nullptr, -1, false, false, 0, 0 };
    if (bController)
    {
        SDL_GameController *p = SDL_GameControllerOpen(i);
        if (p == nullptr) return false;
        o.pController = p;
        // This joystick belongs to the controller and goes with it, so Close closes only the
        // controller.
        o.pJoystick   = SDL_GameControllerGetJoystick(p);
    }
    else
    {
        o.pJoystick = SDL_JoystickOpen(i);
        if (o.pJoystick == nullptr) return false;
    }
    aOpen.push_back(o);
    return true;
}

bool JoypadSource_Sdl::OpenStick( DeviceID iID, StickInfo &oOut )
{
    std::memset(&oOut, 0, sizeof(oOut));
    if (!Open(iID, false)) return false;
    OpenDevice &o = aOpen.back();
    SDL_Joystick *j = static_cast<SDL_Joystick *>(o.pJoystick);

    const char *pName = SDL_JoystickName(j);
    // The cleared structure keeps the last byte zero, so a name cut to kNameSize - 1 characters is
    // still terminated.
    std::strncpy(oOut.aName, pName ? pName : "", kNameSize - 1);
    const int iAxes = std::clamp(SDL_JoystickNumAxes(j), 0, int(kAxisCount));
    // One bit per axis from bit 0 up: 6 axes give (1 << 6) - 1 = 0x3F, none gives 0.
    oOut.iAxisMask = (1u << iAxes) - 1u;

    // SDL answers -1 on error, hence the test for exactly 1. If the open fails, pHaptic stays null
    // and the stick still works without haptics.
    if (bHaptic && SDL_JoystickIsHaptic(j) == 1) o.pHaptic = SDL_HapticOpenFromJoystick(j);
    if (o.pHaptic != nullptr)
    {
        const unsigned iKinds = SDL_HapticQuery(static_cast<SDL_Haptic *>(o.pHaptic));
        for (const EffectBit &b : aEffectBits)
            if ((iKinds & b.iBit) && oOut.iEffectCount < kEffectCount) oOut.aEffects[oOut.iEffectCount++] = b.eEffect;
    }
    const bool bRumble = SDL_JoystickHasRumble(j) == SDL_TRUE;
    if (bRumble && oOut.iEffectCount < kEffectCount) oOut.aEffects[oOut.iEffectCount++] = kEffectRumble;
    // Taken from the device and not from the list, so it holds even if the list was full before
    // rumble could be added.
    oOut.bForceFeedback = o.pHaptic != nullptr || bRumble;
    return true;
}

bool JoypadSource_Sdl::OpenPad( DeviceID iID )
{
    return Open(iID, true);
}

void JoypadSource_Sdl::Close( DeviceID iID )
{
    OpenDevice *p = Find(iID);
    if (p == nullptr) return;
    if (p->pHaptic != nullptr)
    {
        // The haptic side goes first, effect before device, because it was opened from the
        // joystick that is closed below.
        if (p->iEffect >= 0) SDL_HapticDestroyEffect(static_cast<SDL_Haptic *>(p->pHaptic), p->iEffect);
        SDL_HapticClose(static_cast<SDL_Haptic *>(p->pHaptic));
    }
    if (p->bRumble && p->iRumble != 0 && !p->bRemoved) SDL_JoystickRumble(static_cast<SDL_Joystick *>(p->pJoystick), 0, 0, 0);
    if (p->pController != nullptr) SDL_GameControllerClose(static_cast<SDL_GameController *>(p->pController));
    else                           SDL_JoystickClose(static_cast<SDL_Joystick *>(p->pJoystick));
    // p points into aOpen, so its distance from the start is the index to erase; p must not be
    // used afterwards.
    aOpen.erase(aOpen.begin() + (p - aOpen.data()));
}

bool JoypadSource_Sdl::CreateForceEffect( DeviceID iID )
{
    OpenDevice *p = Find(iID);
    if (p == nullptr || p->pController != nullptr) return false;
    // A repeated call keeps the earlier choice, so no second effect is created.
    if (p->iEffect >= 0 || p->bRumble) return true;
    SDL_Haptic *h = static_cast<SDL_Haptic *>(p->pHaptic);
    if (h != nullptr && (SDL_HapticQuery(h) & SDL_HAPTIC_CONSTANT))
    {
        // The level is only a starting value; nothing plays until SetForce updates the effect and
        // runs it.
        SDL_HapticEffect e = ConstantForce(0x7FFF);
        p->iEffect = SDL_HapticNewEffect(h, &e);
        if (p->iEffect >= 0) return true;
    }
    // Reached without constant force or when SDL refused the effect; iEffect is negative then, so
    // SetForce takes the rumble path.
    p->bRumble = SDL_JoystickHasRumble(static_cast<SDL_Joystick *>(p->pJoystick)) == SDL_TRUE;
    return p->bRumble;
}

// ---------------------------------------------------------------------------------------------
// Reading and force

JoypadSource::Result JoypadSource_Sdl::ReadStick( DeviceID iID, StickState &oOut )
{
    std::memset(&oOut, 0, sizeof(oOut));
    // Zero is the angle for up, so a merely cleared state would read as a hat held up.
    oOut.iHat = kHatCentred;
    OpenDevice *p = Find(iID);
    if (p == nullptr || p->pController != nullptr) return kFailed;
    SDL_Joystick *j = static_cast<SDL_Joystick *>(p->pJoystick);
    if (p->bRemoved || !SDL_JoystickGetAttached(j)) return kUnplugged;
    const int iAxes = std::min(SDL_JoystickNumAxes(j), int(kAxisCount));
    for (int a = 0; a < iAxes; ++a) oOut.aAxes[a] = SDL_JoystickGetAxis(j, a);
    const int iButtons = std::min(SDL_JoystickNumButtons(j), int(kButtonCount));
    for (int b = 0; b < iButtons; ++b) oOut.aButtons[b] = SDL_JoystickGetButton(j, b);
    if (SDL_JoystickNumHats(j) > 0) oOut.iHat = HatAngle(SDL_JoystickGetHat(j, 0));
    return kOk;
}

JoypadSource::Result JoypadSource_Sdl::ReadPad( DeviceID iID, PadState &oOut )
{
    std::memset(&oOut, 0, sizeof(oOut));
    OpenDevice *p = Find(iID);
    if (p == nullptr || p->pController == nullptr) return kFailed;
    SDL_GameController *c = static_cast<SDL_GameController *>(p->pController);
    if (p->bRemoved || !SDL_GameControllerGetAttached(c)) return kUnplugged;
    for (const PadBit &b : aPadBits)
        if (SDL_GameControllerGetButton(c, b.eButton)) oOut.iButtons |= b.iBit;
    oOut.iLeftTrigger  = TriggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    oOut.iRightTrigger = TriggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    // SDL's sticks grow downwards; up is positive here.
    oOut.iLeftX  =  int32_t(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
    // Widened before the sign changes: -32768 becomes 32768, which does not fit in 16 bits.
    oOut.iLeftY  = -int32_t(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    oOut.iRightX =  int32_t(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX));
    oOut.iRightY = -int32_t(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    return kOk;
}

bool JoypadSource_Sdl::SetForce( DeviceID iID, float fMagnitude )
{
    OpenDevice *p = Find(iID);
    if (p == nullptr || p->bRemoved) return false;
    // Magnitudes come from scripts: anything outside the range is brought into it.
    const float m = std::isnan(fMagnitude) ? 0.0f : std::clamp(fMagnitude, -1.0f, 1.0f);
    if (p->iEffect >= 0)
    {
        SDL_Haptic *h = static_cast<SDL_Haptic *>(p->pHaptic);
        // The sign of the level reverses the push. Full scale is 32767 both ways: -1 gives -32767
        // and 0.5 gives 16383.
        SDL_HapticEffect e = ConstantForce(Sint16(m * 0x7FFF));
        return SDL_HapticUpdateEffect(h, p->iEffect, &e) == 0 && SDL_HapticRunEffect(h, p->iEffect, 1) == 0;
    }
    // Rumble has no direction, so only the size counts: -0.5 and 0.5 both give 32767.
    if (p->bRumble) return Rumble(*p, uint16_t(std::fabs(m) * 0xFFFF));
    return false;
}

bool JoypadSource_Sdl::Rumble( OpenDevice &o, uint16_t iStrength )
{
    // On failure the old strength and time stay, so an overdue refresh is tried again at the next
    // Update.
    if (SDL_JoystickRumble(static_cast<SDL_Joystick *>(o.pJoystick), iStrength, iStrength, kRumbleDurationMs) != 0) return false;
    o.iRumble     = iStrength;
    o.iRumbleSent = pfnNow();
    return true;
}

}} // namespace Corvane::EngineCore
