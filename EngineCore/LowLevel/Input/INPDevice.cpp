/*
 * Gathers mouse, keyboard, touch and joypad input and serves it through getters. Update reads the
 * joypads, drains the window's event source, polls the cursor and keys, then applies the mouse
 * events the host queued through the ExternalSet methods; host touches and joypad axes skip the
 * queue and are stored at once. Mouse and keyboard share one attachment to the window in
 * pInputWindow, made when the first reader is enabled and released when the last is disabled.
 */
#include "EngineCore/LowLevel/Input/INPDevice.h"

#include "EngineCore/LowLevel/Core/Log.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

// Shared by all devices; while it is null, enabling the mouse or keyboard marks it as handled but
// attaches no reader.
void *INPDevice::pInputWindow = nullptr;

namespace {

// A normalised coordinate as a pixel of a side of n pixels; values from scripts may be anything, so
// the product is kept inside what a pixel can be before it is truncated.
int32_t ToPixel( float fUnit, int32_t n )
{
    const float f = fUnit * float(n);
    // Converting NaN or an out-of-range float to an integer is undefined, hence this test and the
    // clamp to one billion, which fits in int32_t. In the plain case 0.25 of 800 pixels gives 200.
    if (std::isnan(f)) return 0;
    return int32_t(f < -1e9f ? -1e9f : (f > 1e9f ? 1e9f : f));
}

} // namespace

void INPDevice::Joypad::Reset( )
{
    iType = kTypeNone;
    iBatteryLevel = 255;
    bExtensionAttached = false;
    for (Vector2 &v : aSticks) v.SetNull();
    // These are the same neutral values the getters return for a bad index or while joypads are
    // not handled.
    for (Vector3 &v : aAxes) v.Set(0.0f, 0.0f, 1.0f);
    for (float &f : aButtonPressures) f = 0.0f;
    for (Vector3 &v : aIRPoints) v.Set(0.0f, 0.0f, -1.0f);
    vIRPointerPos.SetNull();
}

INPDevice::INPDevice( )
{
    for (Touch &t : aTouches) { t.iStatus1 = 0; t.iStatus2 = 0; t.iUnused = 0; t.vPosition.SetNull(); }
    for (uint8_t j = 0; j < kJoypadCount; ++j)
    {
        aForceFeedbackSupported[j] = false;
        aForceFeedbackMagnitude[j] = 0.0f;
        aForceFeedbackChanged[j]   = false;
        aJoypads[j].Reset();
        aJoypadSlots[j] = JoypadSlot();
        aJoypadSlots[j].iDevice = JoypadSource::kNoDevice;
    }
    oCurrentKeyboardEvent = KeyboardEvent();
    vMousePos.SetNull();
    vVirtualMousePos.SetNull();
    oPendingKey = PendingKey();
    for (PressRecord &r : aPressed) r = PressRecord();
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

// ---------------------------------------------------------------------------------------------
// Lifetime

bool INPDevice::Init( )
{
    // The window system's input source is always there: the device is ready at once.
    bInitialized = true;
    return bInitialized;
}

bool INPDevice::Shutdown( )
{
    // If both readers are on, this call leaves the source attached for the mouse, and the next one
    // releases it.
    DisableKeyboardHandling();
    DisableMouseHandling();
    DisableJoypadHandling();
    return true;
}

bool INPDevice::Reset( )
{
    iMouseButtons = 0;
    oKeyDown.SetAll(false);
    oKeyboardEvents.Empty();
    return false;
}

void INPDevice::Update( )
{
    // The wheel flags describe a single frame, so they start cleared each time.
    bMouseWheelUp = false;
    bMouseWheelDown = false;

    // The system part: the joypads, the source's events, the wheel, the cursor, the polled keys
    ReadJoypads();
    // Must come before the wheel test below, as it both sums the wheel turns and updates the
    // focus.
    ReadSource();
    if (bMouseReader && bMouseWheelAvailable && bWindowFocused)
    {
        // Turns within a frame add up: +1, +1 and -1 report up only, while +1 and -1 cancel and
        // report neither.
        bMouseWheelUp   = fWheelSum > 0.0f;
        bMouseWheelDown = fWheelSum < 0.0f;
    }
    // Cleared even when the test above fails, so a turn followed by a loss of focus in the same
    // frame is not reported later.
    fWheelSum = 0.0f;
    ReadCursor();
    PollKeyboard();

    // Runs after ReadCursor, so a host move or wheel turn replaces what the system reported this
    // frame.
    ApplyHostMouseEvents();
    oKeyChanged.SetAll(false);
}

// ---------------------------------------------------------------------------------------------
// Readers

bool INPDevice::AttachSource( )
{
    // The second reader on the same window shares the attachment the first one made.
    if ((bKeyboardReader || bMouseReader) && pSourceWindow == pInputWindow) return true;
    InputSource *pSource = InputSource::GetInstance();
    if (!pSource->Attach(pInputWindow)) return false;
    if (pSourceWindow != pInputWindow)
    {
        // For a new window the focus is asked for directly, as the events seen so far concerned
        // the old one; a key still pending belonged there too and is dropped.
        bWindowFocused = pSource->HasFocus();
        oPendingKey = PendingKey();
    }
    pSourceWindow = pInputWindow;
    return true;
}

void INPDevice::ReleaseSource( )
{
    // The source stays attached while either reader needs it.
    if (bKeyboardReader || bMouseReader || pSourceWindow == nullptr) return;
    InputSource::GetInstance()->Detach();
    pSourceWindow = nullptr;
    oPendingKey = PendingKey();
    fWheelSum = 0.0f;
}

bool INPDevice::EnableMouseHandling( )
{
    // A repeat call does nothing here while the reader is on this window; once pInputWindow has
    // changed, it moves the source to the new window.
    if (pInputWindow != nullptr && (!bMouseReader || pSourceWindow != pInputWindow))
    {
        if (AttachSource())
        {
            bMouseReader = true;
            bMouseWheelAvailable = true;
        }
        else Log::Warning(0, "Unable to handle mouse");
    }
    // Set even when attaching failed: ReadCursor polls the position and buttons without a reader,
    // and only the wheel depends on one.
    bMouseHandled = true;
    return true;
}

void INPDevice::DisableMouseHandling( )
{
    // Cleared before ReleaseSource, which would otherwise see a reader in use and keep the source.
    bMouseReader = false;
    ReleaseSource();
    bMouseHandled = false;
}

bool INPDevice::EnableKeyboardHandling( )
{
    // Without a keyboard reader no events are queued: keys are polled instead.
    if (pInputWindow != nullptr && (!bKeyboardReader || pSourceWindow != pInputWindow))
    {
        if (AttachSource()) bKeyboardReader = true;
        else Log::Warning(0, "Unable to handle keyboard");
    }
    bKeyboardHandled = true;
    bKeyboardQueueHandled = bKeyboardReader;
    return true;
}

void INPDevice::DisableKeyboardHandling( )
{
    bKeyboardReader = false;
    ReleaseSource();
    bKeyboardHandled = false;
    bKeyboardQueueHandled = false;
}

// ---------------------------------------------------------------------------------------------
// Update steps

// The source's events in the order they came: a key event counts only while the window had the
// focus, so keys typed elsewhere never reach the queue.
void INPDevice::ReadSource( )
{
    InputSource *pSource = InputSource::GetInstance();
    if (pSourceWindow == nullptr)
    {
        // Without an attached source no focus events are read, so the focus is polled each time.
        bWindowFocused = pInputWindow != nullptr && pSource->HasFocus();
        return;
    }
    InputSource::Event e;
    while (pSource->PollEvent(e))
    {
        switch (e.eKind)
        {
        case InputSource::Event::kKeyDown:      OnKeyDown(e); break;
        case InputSource::Event::kKeyUp:        OnKeyUp(e); break;
        case InputSource::Event::kText:         OnText(e.aText); break;
        case InputSource::Event::kWheel:
            // A key still pending came before this event, so it goes first to keep the order.
            FlushPendingKey();
            if (bMouseReader && bWindowFocused) fWheelSum += e.fWheelY;
            break;
        case InputSource::Event::kFocusGained:
        case InputSource::Event::kFocusLost:
            // Flushed while bWindowFocused still holds the state the key was pressed under.
            FlushPendingKey();
            bWindowFocused = e.eKind == InputSource::Event::kFocusGained;
            bHasFocus = bWindowFocused;
            break;
        }
    }
    // The last key has no later event to push it out, so it is flushed here instead of waiting for
    // the next frame.
    FlushPendingKey();
}

void INPDevice::ReadCursor( )
{
    if (!bMouseHandled || pInputWindow == nullptr) return;
    InputSource *pSource = InputSource::GetInstance();
    int32_t cx, cy, l, t, w, h;
    // On failure vMousePos keeps its last value.
    if (!pSource->GetCursorPos(cx, cy) || !pSource->GetClientRect(l, t, w, h)) bMouseInsideWindow = false;
    else
    {
        // A zero side makes its quotient 0.
        const float fX = w != 0 ? float(int64_t(cx) - l) / float(w) : 0.0f;
        const float fY = h != 0 ? float(int64_t(cy) - t) / float(h) : 0.0f;
        // Maps the client area to -1 to 1 with y pointing up. With the area at (100, 50), 800 by
        // 600, a cursor at (300, 200) gives quotients of 0.25 and 0.25, so (-0.5, 0.5) before
        // rotation.
        vMousePos = RotatePolled(Vector2(fX * 2.0f - 1.0f, (1.0f - fY) * 2.0f - 1.0f));
        // Both edges count as inside; the sums are made in 64 bits because left plus width may
        // overflow 32.
        bMouseInsideWindow = l <= cx && int64_t(cx) <= int64_t(l) + w && t <= cy && int64_t(cy) <= int64_t(t) + h;
    }
    // The low kButtonCount bits belong to the system's buttons and are replaced by each poll;
    // higher bits are kept while the window has the focus.
    constexpr uint8_t kSourceButtons = (1u << InputSource::kButtonCount) - 1u;
    if (bWindowFocused) iMouseButtons = uint8_t((iMouseButtons & ~kSourceButtons) | (pSource->GetButtons() & kSourceButtons));
    else                iMouseButtons = 0;
}

// Host mouse events: moves and wheel turns go on, one button change ends the frame's share.
void INPDevice::ApplyHostMouseEvents( )
{
    while (const MouseEvent *p = oMouseEvents.GetFirst())
    {
        // Copied first, because the pointer refers to the entry that PopFirst removes.
        const MouseEvent e = *p;
        oMouseEvents.PopFirst();
        switch (e.iKind)
        {
        case MouseEvent::kMove:
            vMousePos.Set(e.fValue1, e.fValue2);
            break;
        case MouseEvent::kWheel:
            bMouseWheelUp   = e.fValue2 > 0.0f;
            bMouseWheelDown = e.fValue2 < 0.0f;
            break;
        case MouseEvent::kButtonDown:
        case MouseEvent::kButtonUp:
            SetMouseButtonDown(e.iButton, e.iKind == MouseEvent::kButtonDown);
            // Stopping here spreads a quick click over two frames: with move, down, move, up
            // queued, one Update applies the first two events and the next Update the rest.
            return;
        default:
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse

Vector2 INPDevice::Rotate( const Vector2 &v ) const
{
    // Angles a full turn apart share a case, as 90, 450 and -270 do. At 90 the point (1, 0)
    // becomes (0, 1); an angle not listed leaves the point unchanged.
    switch (iViewportRotation)
    {
    case 90:  case 450:  case -270: return Vector2(-v.y, v.x);
    case 180: case 540:  case -180: return Vector2(-v.x, -v.y);
    case 270: case -450: case -90:  return Vector2(v.y, -v.x);
    default:                        return v;
    }
}

Vector2 INPDevice::RotatePolled( const Vector2 &v ) const
{
    // Serves the system cursor and takes just these three angles; Rotate, which serves host input,
    // also accepts their equivalents a full turn away.
    switch (iViewportRotation)
    {
    case 90:  return Vector2(-v.y, v.x);
    case 180: return Vector2(-v.x, -v.y);
    case -90: return Vector2(v.y, -v.x);
    default:  return v;
    }
}

bool INPDevice::IsMouseButtonDown( uint8_t iButton ) const
{
    // Also keeps the shift below within range. Each button is one bit: a mask of 5 means buttons 0
    // and 2 are down. While the virtual mouse is handled, its mask replaces the real one entirely.
    if (iButton >= kMouseButtonCount) return false;
    return ((bVirtualMouseHandled ? iVirtualMouseButtons : iMouseButtons) >> iButton) & 1u;
}

// The pointer goes to the client-area pixel of the position, so that the next Update reads the
// same position back.
void INPDevice::SetMousePos( const Vector2 &v )
{
    if (!bMouseHandled || pInputWindow == nullptr || !bWindowFocused) return;
    InputSource *pSource = InputSource::GetInstance();
    int32_t l, t, w, h;
    if (!pSource->GetClientRect(l, t, w, h)) return;
    vMousePos = RotatePolled(v);
    // Undoes the mapping of ReadCursor, relative to the client area: (-0.5, 0.5) in 800 by 600
    // becomes pixel (200, 150).
    pSource->WarpPointer(ToPixel(vMousePos.x * 0.5f + 0.5f, w), ToPixel(1.0f - (vMousePos.y * 0.5f + 0.5f), h));
}

// ---------------------------------------------------------------------------------------------
// Host input

void INPDevice::ExternalSetMousePos( const Vector2 &v )
{
    // Tested first so that a move that cannot be queued does not change bMouseInsideWindow either.
    if (oMouseEvents.IsFull()) return;
    const Vector2 r = Rotate(v);
    bMouseInsideWindow = std::fabs(r.x) <= 1.0f && std::fabs(r.y) <= 1.0f;
    oMouseEvents.PushBack({ MouseEvent::kMove, 0, { 0, 0 }, r.x, r.y });
}

void INPDevice::ExternalSetMouseButtonState( uint8_t iButton, bool bDown )
{
    oMouseEvents.PushBack({ uint8_t(bDown ? MouseEvent::kButtonDown : MouseEvent::kButtonUp), iButton, { 0, 0 }, 0.0f, 0.0f });
}

void INPDevice::ExternalSetMouseWheelDelta( float f1, float f2 )
{
    // ApplyHostMouseEvents takes the direction from the second value's sign and does not read the
    // first.
    oMouseEvents.PushBack({ MouseEvent::kWheel, 0, { 0, 0 }, f1, f2 });
}

// Touches are not queued, so a later call for the same touch replaces the earlier state at once.
void INPDevice::ExternalSetTouchState( uint8_t iTouch, uint8_t a, uint8_t b, const Vector2 &v )
{
    if (iTouch >= kTouchCount) return;
    Touch &t = aTouches[iTouch];
    t.iStatus2  = a;
    t.iStatus1  = b;
    t.vPosition = Rotate(v);
}

void INPDevice::ExternalSetJoypadAxis( uint8_t j, uint8_t a, const Vector3 &v )
{
    if (j >= kJoypadCount || a >= kJoypadAxisCount) return;
    const Vector2 r = Rotate(Vector2(v.x, v.y));
    // Only x and y turn with the viewport; z passes through.
    aJoypads[j].aAxes[a].Set(r.x, r.y, v.z);
}

INPDevice::Touch INPDevice::GetTouchAt( uint8_t i ) const
{
    if (i < kTouchCount) return aTouches[i];
    Touch t;
    t.iStatus1 = 0; t.iStatus2 = 0; t.iUnused = 0; t.vPosition.SetNull();
    return t;
}

// ---------------------------------------------------------------------------------------------
// Joypads

uint8_t INPDevice::GetJoypadType( uint8_t j ) const
{
    return (bJoypadHandled && j < kJoypadCount) ? aJoypads[j].iType : uint8_t(Joypad::kTypeNone);
}

bool INPDevice::IsJoypadExtensionAttached( uint8_t j ) const
{
    return bJoypadHandled && j < kJoypadCount && aJoypads[j].bExtensionAttached;
}

float INPDevice::GetJoypadBatteryLevel( uint8_t j ) const
{
    // The type is tested because Reset leaves the level at 255, which would read as a full battery
    // on an empty slot.
    if (!bJoypadHandled || j >= kJoypadCount || aJoypads[j].iType == Joypad::kTypeNone) return 0.0f;
    return float(aJoypads[j].iBatteryLevel) / 255.0f;
}

bool INPDevice::IsJoypadButtonDown( uint8_t j, uint8_t b ) const
{
    // A bad index or unhandled joypads give a pressure of 0, hence not down.
    return GetJoypadButtonPressure(j, b) > 1e-6f;
}

float INPDevice::GetJoypadButtonPressure( uint8_t j, uint8_t b ) const
{
    return (bJoypadHandled && j < kJoypadCount && b < kJoypadButtonCount) ? aJoypads[j].aButtonPressures[b] : 0.0f;
}

Vector2 INPDevice::GetJoypadStickAxis( uint8_t j, uint8_t s ) const
{
    return (bJoypadHandled && j < kJoypadCount && s < kJoypadStickCount) ? aJoypads[j].aSticks[s] : Vector2(0.0f, 0.0f);
}

Vector3 INPDevice::GetJoypadAxis( uint8_t j, uint8_t a ) const
{
    return (bJoypadHandled && j < kJoypadCount && a < kJoypadAxisCount) ? aJoypads[j].aAxes[a] : Vector3(0.0f, 0.0f, 1.0f);
}

Vector3 INPDevice::GetJoypadIRPoint( uint8_t j, uint8_t iSensor, uint8_t p ) const
{
    // Sensor 0 is the only one served; others get the absent point, of size -1.
    return (bJoypadHandled && j < kJoypadCount && iSensor == 0 && p < kJoypadIRPointCount) ? aJoypads[j].aIRPoints[p] : Vector3(0.0f, 0.0f, -1.0f);
}

Vector2 INPDevice::GetJoypadIRPointerPos( uint8_t j, uint8_t iSensor ) const
{
    return (bJoypadHandled && j < kJoypadCount && iSensor == 0) ? aJoypads[j].vIRPointerPos : Vector2(0.0f, 0.0f);
}

bool INPDevice::SetForceFeedbackMagnitude( uint8_t j, float fMagnitude )
{
    if (j >= kJoypadCount || !aForceFeedbackSupported[j]) return false;
    // Setting the same magnitude again raises no new change flag, so callers may repeat it every
    // frame.
    if (fMagnitude != aForceFeedbackMagnitude[j])
    {
        aForceFeedbackMagnitude[j] = fMagnitude;
        aForceFeedbackChanged[j] = true;
    }
    return true;
}

}} // namespace Corvane::EngineCore
