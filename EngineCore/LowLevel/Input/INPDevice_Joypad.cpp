// Joypads: the scan that gives joysticks their slots, the per-frame reading of joysticks and game
// controllers, and force feedback. Joysticks take the slots after a Wii remote in slot 0 and are
// placed only by the scan; game controllers take the free slots after the scanned ones as they
// arrive, and read like the usual console pad (type 6).
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/LowLevel/Input/WiimoteReader.h"

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {

const char *const kRule = "--------------------------------------------";

// Indexed by axis role, in the order of INPDevice's Axis enum. ScanStick prints entry r for bit r
// of the axis mask, so reordering these names would mislabel the log.
const char *const aAxisNames[JoypadSource::kAxisCount] =
{
    "X axis", "Y axis", "Z axis", "X rotation", "Y rotation", "Z rotation", "Slider"
};

// The effect kinds that the scan names; the others are listed without a line
const char *EffectName( JoypadSource::Effect e )
{
    switch (e)
    {
    case JoypadSource::kEffectConstantForce:    return "ConstantForce";
    case JoypadSource::kEffectRampForce:        return "RampForce";
    case JoypadSource::kEffectSquare:           return "Square";
    case JoypadSource::kEffectSine:             return "Sine";
    case JoypadSource::kEffectTriangle:         return "Triangle";
    case JoypadSource::kEffectSawtoothUp:       return "SawtoothUp";
    case JoypadSource::kEffectSawtoothDown:     return "SawtoothDown";
    case JoypadSource::kEffectSpring:           return "Spring";
    case JoypadSource::kEffectDamper:           return "Damper";
    case JoypadSource::kEffectInertia:          return "Inertia";
    case JoypadSource::kEffectFriction:         return "Friction";
    case JoypadSource::kEffectCustomForce:      return "CustomForce";
    // Null tells ScanStick to skip the log line only. The effect is still stored and counted, so
    // the printed numbers can jump, for example from 00 to 02.
    default:                                    return nullptr;
    }
}

// A game controller's buttons by joypad button number; 5 has none
struct PadButtonSlot { uint8_t iButton; uint16_t iBit; };
// ReadPad walks this table each frame and writes 1 or 0 for every entry. The triggers, 13 and 14,
// are left out because they carry an analogue pressure.
constexpr PadButtonSlot aPadButtons[] =
{
    { 0,  JoypadSource::kPadA },            { 1,  JoypadSource::kPadB },
    { 2,  JoypadSource::kPadY },            { 3,  JoypadSource::kPadX },
    { 4,  JoypadSource::kPadLeftShoulder }, { 6,  JoypadSource::kPadRightShoulder },
    { 7,  JoypadSource::kPadUp },           { 8,  JoypadSource::kPadDown },
    { 9,  JoypadSource::kPadLeft },         { 10, JoypadSource::kPadRight },
    { 11, JoypadSource::kPadBack },         { 12, JoypadSource::kPadStart },
    { 15, JoypadSource::kPadLeftThumb },    { 16, JoypadSource::kPadRightThumb },
};
constexpr uint8_t kPadLeftTriggerButton  = 13;
constexpr uint8_t kPadRightTriggerButton = 14;
// Four buttons from 28 end at 31, the last index of a 32-button record, so this number cannot be
// raised without enlarging kJoypadButtonCount.
constexpr uint8_t kHatButton             = 28;          // up, down, left, right follow
constexpr uint8_t kTriggerThreshold      = 30;

float Pressure( bool b )            { return b ? 1.0f : 0.0f; }
// The clamp holds a reading beyond kAxisRange at the end of [-1, 1], which is the range that the
// joypad record promises for its sticks.
float StickAxis( int16_t v )        { return Math::Clamp(float(v) / float(JoypadSource::kAxisRange), -1.0f, 1.0f); }
float Thumb( int32_t v )            { return Math::Clamp(float(v) * (1.0f / float(JoypadSource::kAxisRange)), -1.0f, 1.0f); }
// The threshold cuts off light pulls but does not rescale what remains: 30 gives 0, 31 jumps to
// about 0.12, and 255 gives 1.
float Trigger( uint8_t v )          { return v > kTriggerThreshold ? float(v) / 255.0f : 0.0f; }

} // namespace

// Until one is set, the HID reader, which is never destroyed (a device may let go of it during
// static destruction).
INPDevice::WiimoteHook *INPDevice::pWiimoteHook = nullptr;
// Tells a hook set to null, meaning no remote at all, from one that was never set. The pointer is
// null in both cases.
bool INPDevice::bWiimoteHookSet = false;

void INPDevice::SetWiimoteHook( WiimoteHook *p )
{
    pWiimoteHook = p;
    bWiimoteHookSet = true;
}

// The result may be null once a null hook has been set, so callers test it before use.
INPDevice::WiimoteHook *INPDevice::GetWiimoteHook( )
{
    return bWiimoteHookSet ? pWiimoteHook : &WiimoteReader::GetDefault();
}

void INPDevice::EnableJoypadMotionSensors( uint8_t j, bool b )
{
    if (WiimoteHook *p = GetWiimoteHook(); j == 0 && bJoypadHandled && p != nullptr) p->EnableMotionSensors(b);
}

void INPDevice::EnableJoypadIRMotionSensors( uint8_t j, bool b )
{
    if (WiimoteHook *p = GetWiimoteHook(); j == 0 && bJoypadHandled && p != nullptr) p->EnableIRSensors(b);
}

// ---------------------------------------------------------------------------------------------
// The scan

bool INPDevice::EnableJoypadHandling( )
{
    // A second call does not scan again. To force a new scan, handling must be switched off first,
    // as ScanDevices does.
    if (bJoypadHandled) return true;
    if (pInputWindow == nullptr)
    {
        Log::Warning(1, "Unable to handle Joypad : window must be attached first");
        return false;
    }
    JoypadSource *pSource = JoypadSource::GetInstance();
    if (!pSource->Start()) return false;
    // Stored only after Start succeeded, so a failed start leaves the pointer as it was. It must
    // be set before the device listing below, which uses it without a null test.
    pJoypadSource = pSource;

    Log::Message(0, kRule);
    Log::Message(0, "Scanning for game controllers:");
    Log::Message(0, kRule);
    bWiimoteFound   = false;
    iScannedJoypads = 0;
    iJoypadCursor   = 0;

    if (WiimoteHook *p = GetWiimoteHook(); p != nullptr && p->Connect())
    {
        // The remote gets a joypad record but no device in aJoypadSlots[0], whose kind stays none.
        // Moving the cursor to 1 keeps joysticks out of slot 0.
        aJoypads[0].iType = Joypad::kTypeWiimote;
        iJoypadCursor = 1;
        bWiimoteFound = true;
    }

    // Game controllers are left to PlacePads: they never take a joystick's slot.
    for (const JoypadSource::Device &d : ListJoypadDevices())
    {
        if (d.bController) continue;
        if (iJoypadCursor >= kJoypadCount) Log::Warning(0, "Joypad device ignored : no joypad slot left");
        else ScanStick(d.iID);
    }

    // Fixes the border between scanned slots and those open to game controllers. With a remote and
    // two joysticks it is 3, and PlacePads starts searching there.
    iScannedJoypads = iJoypadCursor;
    for (uint8_t j = 0; j < kJoypadCount; ++j)
    {
        switch (aJoypads[j].iType)
        {
        // A joystick needs both a listed effect and a force effect that was really created;
        // otherwise ReadStick sends it no force.
        case Joypad::kTypeStandard: aForceFeedbackSupported[j] = aJoypadSlots[j].bForceEffect && aJoypadSlots[j].iEffectCount != 0; break;
        case Joypad::kTypeWiimote:  aForceFeedbackSupported[j] = true; break;
        case Joypad::kTypeXbox360:  aForceFeedbackSupported[j] = false; break;
        default: break;
        }
    }
    Log::Message(0, kRule);
    // Must come before PlacePads, which returns at once while handling is off.
    bJoypadHandled = true;

    // Controllers attached now take their slots at once; their arrival events are then old news.
    pJoypadSource->TakeArrivals();
    PlacePads();
    return true;
}

void INPDevice::ScanStick( JoypadSource::DeviceID iID )
{
    const uint8_t j = iJoypadCursor;
    JoypadSource::StickInfo oInfo;
    // A joystick that fails to open leaves the cursor where it is, so the next one gets this same
    // slot and no gap appears.
    if (!pJoypadSource->OpenStick(iID, oInfo)) return;
    JoypadSlot &s = aJoypadSlots[j];
    s = JoypadSlot();
    s.eKind   = JoypadSlot::kStick;
    s.iDevice = iID;
    aJoypads[j].iType = Joypad::kTypeStandard;

    Log::Message(0, kRule);
    Log::MessageF(0, "Joypad device %d detected : %s", int(j), oInfo.aName);
    Log::Message(0, "Scanning axis configuration :");
    // The value shown is the axis's bit in the axis mask.
    for (uint8_t r = 0; r < JoypadSource::kAxisCount; ++r)
        if (oInfo.iAxisMask & (1u << r)) Log::MessageF(0, "    - found axis : %s (0x%#.8x)", aAxisNames[r], 1u << r);
    // Bits beyond the known axes are dropped because ReadStick compares the whole mask for
    // equality to choose a stick layout; a stray high bit would select the wrong one.
    s.iAxisMask = oInfo.iAxisMask & ((1u << JoypadSource::kAxisCount) - 1u);

    if (oInfo.bForceFeedback)
    {
        Log::Message(0, "Scanning force feedback effets :");
        // The cap keeps the copy within aEffects, which has room for kEffectCount entries.
        const uint8_t n = std::min(oInfo.iEffectCount, JoypadSource::kEffectCount);
        for (uint8_t k = 0; k < n; ++k)
        {
            s.aEffects[s.iEffectCount] = oInfo.aEffects[k];
            if (const char *pName = EffectName(oInfo.aEffects[k])) Log::MessageF(0, "    - %.2d. %s", int(s.iEffectCount), pName);
            ++s.iEffectCount;
        }
        if (s.iEffectCount == 0) Log::Warning(0, "Unable to enumerate force feedback effects...");
        else if (pJoypadSource->CreateForceEffect(iID)) s.bForceEffect = true;
        else Log::Warning(0, "Unable to create force feedback rumble effect...");
    }
    else Log::Message(0, "Force feedback not supported");
    ++iJoypadCursor;
}

// Each controller takes the first free slot after the scanned ones. One that finds none is logged
// once and tried again when devices arrive or a controller leaves.
void INPDevice::PlacePads( )
{
    if (!bJoypadHandled) return;
    for (const JoypadSource::Device &d : ListJoypadDevices())
    {
        if (!d.bController) continue;
        bool bPlaced = false;
        // The kind is tested along with the device, since an empty slot still holds a device
        // number that must not count as a match.
        for (const JoypadSlot &s : aJoypadSlots) bPlaced = bPlaced || (s.eKind != JoypadSlot::kNone && s.iDevice == d.iID);
        if (bPlaced) continue;

        // Starting after the scanned slots means that a slot freed by an unplugged joystick is not
        // handed to a controller; it waits for the next scan.
        uint8_t j = iScannedJoypads;
        while (j < kJoypadCount && aJoypadSlots[j].eKind != JoypadSlot::kNone) ++j;
        if (j >= kJoypadCount)
        {
            if (std::find(aIgnoredPads.begin(), aIgnoredPads.end(), d.iID) == aIgnoredPads.end())
            {
                Log::Warning(0, "Joypad device ignored : no joypad slot left");
                aIgnoredPads.push_back(d.iID);
            }
            continue;
        }
        if (!pJoypadSource->OpenPad(d.iID)) continue;
        JoypadSlot &s = aJoypadSlots[j];
        s = JoypadSlot();
        s.eKind   = JoypadSlot::kPad;
        s.iDevice = d.iID;
        // Clears values left in the record, so the controller starts neutral until ReadPad first
        // fills it.
        aJoypads[j].Reset();
        aJoypads[j].iType = Joypad::kTypeXbox360;
        aForceFeedbackSupported[j] = false;
    }
}

std::vector<JoypadSource::Device> INPDevice::ListJoypadDevices( ) const
{
    // The first call only asks for the count. The second fills the list, and the resize trims it
    // if devices left in between; if more arrived, the list stays at the first count.
    std::vector<JoypadSource::Device> a(pJoypadSource->GetDevices(nullptr, 0));
    a.resize(std::min<size_t>(a.size(), pJoypadSource->GetDevices(a.data(), uint32_t(a.size()))));
    return a;
}

void INPDevice::DisableJoypadHandling( )
{
    if (WiimoteHook *p = GetWiimoteHook()) p->Disconnect();
    // Slots are emptied while the source is still set, because EmptyJoypadSlot closes devices
    // through it. Stopping the source first would break that order.
    for (uint8_t j = 0; j < kJoypadCount; ++j) EmptyJoypadSlot(j);
    bJoypadHandled = false;
    aIgnoredPads.clear();
    if (pJoypadSource != nullptr) pJoypadSource->Stop();
    pJoypadSource = nullptr;
}

// Joysticks are counted against the last scan, capped at the slots they could have; controllers
// come and go by themselves.
void INPDevice::ScanDevices( )
{
    if (!bJoypadHandled) return;
    uint8_t iScanned = 0, iSticks = 0;
    for (const Joypad &o : aJoypads)
    {
        iScanned += o.iType == Joypad::kTypeStandard || o.iType == Joypad::kTypeWiimote;
        iSticks  += o.iType == Joypad::kTypeStandard;
    }
    // Catches a joystick that was unplugged: ReadStick reset its record to type none, so three
    // scanned slots now count as two.
    bool bChanged = iScanned != iScannedJoypads;
    if (!bChanged)
    {
        uint32_t iAttached = 0;
        for (const JoypadSource::Device &d : ListJoypadDevices()) iAttached += !d.bController;
        // The cap prevents endless rescans when there are too many joysticks. With a remote and
        // nine joysticks, min(9, 7) equals the seven placed, so nothing changed.
        bChanged = std::min<uint32_t>(iAttached, kJoypadCount - (bWiimoteFound ? 1u : 0u)) != iSticks;
    }
    if (!bChanged) return;
    // Switching off first is required, since EnableJoypadHandling returns early while handling is
    // on. Controllers are closed too and placed again by the new scan.
    DisableJoypadHandling();
    EnableJoypadHandling();
}

// ---------------------------------------------------------------------------------------------
// Reading

void INPDevice::ReadJoypads( )
{
    if (!bJoypadHandled || pJoypadSource == nullptr) return;
    pJoypadSource->Update();
    if (pJoypadSource->TakeArrivals()) PlacePads();
    bool bPadLeft = false;
    for (uint8_t j = 0; j < kJoypadCount; ++j)
    {
        // Only slot 0 can belong to the remote, and only if the last scan found one.
        WiimoteHook *pWiimote = j == 0 && bWiimoteFound ? GetWiimoteHook() : nullptr;
        if (pWiimote != nullptr && pWiimote->IsConnected())
        {
            pWiimote->CopyInto(aJoypads[0]);
            if (aForceFeedbackChanged[0])
            {
                pWiimote->SetRumble(aForceFeedbackMagnitude[0]);
                aForceFeedbackChanged[0] = false;
            }
            continue;
        }
        switch (aJoypadSlots[j].eKind)
        {
        case JoypadSlot::kStick: ReadStick(j); break;
        // ReadPad stands first in the expression so that it runs for each controller; with
        // bPadLeft first, one departure would skip reading the later ones.
        case JoypadSlot::kPad:   bPadLeft = !ReadPad(j) || bPadLeft; break;
        default: break;
        }
    }
    // A controller that was left waiting can take the freed slot now. This runs after the loop, so
    // it is first read next frame.
    if (bPadLeft) PlacePads();
}

void INPDevice::ReadStick( uint8_t j )
{
    JoypadSlot &s = aJoypadSlots[j];
    JoypadSource::StickState o;
    switch (pJoypadSource->ReadStick(s.iDevice, o))
    {
    case JoypadSource::kUnplugged: EmptyJoypadSlot(j); return;
    // A failed read keeps the slot and last frame's values, unlike an unplugged device, which is
    // emptied.
    case JoypadSource::kFailed:    return;
    default: break;
    }

    Joypad &p = aJoypads[j];
    float a[JoypadSource::kAxisCount];
    for (uint8_t r = 0; r < JoypadSource::kAxisCount; ++r) a[r] = StickAxis(o.aAxes[r]);
    // Up is positive: every y is negated. The second and third sticks depend on the axes found.
    p.aSticks[0].Set(a[kAxisX], -a[kAxisY]);
    // 0x1F means X, Y, Z and the X and Y rotations: the rotations form the second stick and Z goes
    // to the third. 0x27 means X, Y, Z and Z rotation, where Z and Z rotation form the second
    // stick. Other masks use Z rotation and the slider.
    if (s.iAxisMask == 0x1F)
    {
        p.aSticks[1].Set(a[kAxisRotationX], -a[kAxisRotationY]);
        p.aSticks[2].x = a[kAxisZ];
    }
    else if (s.iAxisMask == 0x27) p.aSticks[1].Set(a[kAxisZ], -a[kAxisRotationZ]);
    else                          p.aSticks[1].Set(a[kAxisRotationZ], -a[kAxisSlider]);

    for (uint8_t b = 0; b < JoypadSource::kButtonCount; ++b) p.aButtonPressures[b] = Pressure(o.aButtons[b] != 0);

    // The hat's angle presses up, down, left and right; each diagonal presses two, bounds included.
    const uint32_t h = o.iHat;
    // Angles are in hundredths of a degree, clockwise from up: 9000 presses right only, 4500
    // presses up and right. These writes follow the button loop, so the hat decides buttons 28 to
    // 31.
    const bool bHat = h != JoypadSource::kHatCentred;
    p.aButtonPressures[kHatButton + 0] = Pressure(bHat && (h <= 4500 || (h >= 31500 && h <= 36000)));
    p.aButtonPressures[kHatButton + 1] = Pressure(bHat && h >= 13500 && h <= 22500);
    p.aButtonPressures[kHatButton + 2] = Pressure(bHat && h >= 22500 && h <= 31500);
    p.aButtonPressures[kHatButton + 3] = Pressure(bHat && h >= 4500 && h <= 13500);

    // A force that could not be sent is tried again next frame.
    if (aForceFeedbackSupported[j] && aForceFeedbackChanged[j])
    {
        if (pJoypadSource->SetForce(s.iDevice, aForceFeedbackMagnitude[j])) aForceFeedbackChanged[j] = false;
        else Log::Warning(2, "Error while updating force feedback effect...");
    }
}

bool INPDevice::ReadPad( uint8_t j )
{
    JoypadSource::PadState o;
    switch (pJoypadSource->ReadPad(aJoypadSlots[j].iDevice, o))
    {
    case JoypadSource::kUnplugged: EmptyJoypadSlot(j); return false;
    // Returning true keeps the controller in its slot with its last values; false is reserved for
    // one that has left.
    case JoypadSource::kFailed:    return true;
    default: break;
    }
    Joypad &p = aJoypads[j];
    p.iType = Joypad::kTypeXbox360;
    // Unlike in ReadStick, y is not negated here.
    p.aSticks[0].Set(Thumb(o.iLeftX), Thumb(o.iLeftY));
    p.aSticks[1].Set(Thumb(o.iRightX), Thumb(o.iRightY));
    for (const PadButtonSlot &b : aPadButtons) p.aButtonPressures[b.iButton] = Pressure((o.iButtons & b.iBit) != 0);
    p.aButtonPressures[kPadLeftTriggerButton]  = Trigger(o.iLeftTrigger);
    p.aButtonPressures[kPadRightTriggerButton] = Trigger(o.iRightTrigger);
    return true;
}

void INPDevice::EmptyJoypadSlot( uint8_t j )
{
    aJoypads[j].Reset();
    JoypadSlot &s = aJoypadSlots[j];
    // The device must be closed before the slot is overwritten, as the slot holds the only number
    // used to close it. Slots of kind none have nothing to close.
    if (s.eKind != JoypadSlot::kNone && pJoypadSource != nullptr) pJoypadSource->Close(s.iDevice);
    s = JoypadSlot();
    s.iDevice = JoypadSource::kNoDevice;
}

}} // namespace Corvane::EngineCore
