// The frame's input dispatch of a HUD tree: the snapshot of the input device, the components'
// side (focus, keys, typing, hover, press, click, list and slider drags, cursor shape) and the
// actions it calls. The AI side is in HUDTree_InputEvents.cpp.

#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Unicode.h"

#include <cmath>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

typedef INPDevice K;

// Values outside -1 to 1 are held at the nearer end, so 1.3 gives 1 and -4 gives -1.
float Clamp1( float f ) { return f < -1.0f ? -1.0f : f > 1.0f ? 1.0f : f; }
// Zero has a sign of its own here, so comparing two signs treats a standstill as different from
// movement either way.
float Sign( float f ) { return f > 0.0f ? 1.0f : f < 0.0f ? -1.0f : 0.0f; }

// Accepts null, so callers can ask about pPressedElement without checking first that something is
// pressed.
bool IsKind( const HUDElement *e, uint8_t iType ) { return e && e->GetType() == iType; }

// The fixed order in which the keys pressed in a frame are applied to an edit without an event queue
struct KeyOrder
{
    // The constructor writes 89 entries without checking the bound, so any key added there must
    // still fit into the 128 places.
    uint8_t aKeys[128];
    uint8_t iCount = 0;
    KeyOrder( )
    {
        for (uint8_t k = 0; k <= 25; ++k) aKeys[iCount++] = k;
        // Two key ranges give the same digits, and they are interleaved: both keys for 0 come
        // before both keys for 1.
        for (uint8_t k = 0; k <= 9; ++k) { aKeys[iCount++] = uint8_t(56 + k); aKeys[iCount++] = uint8_t(66 + k); }
        aKeys[iCount++] = K::kKeySpace;
        for (uint8_t k = 77; k <= 97; ++k) aKeys[iCount++] = k;
        for (uint8_t k = 99; k <= 106; ++k) aKeys[iCount++] = k;
        aKeys[iCount++] = 114;
        for (uint8_t k = 107; k <= 111; ++k) aKeys[iCount++] = k;
        aKeys[iCount++] = 98;
        // The editing keys come last, so they act on the characters entered in the same frame: a
        // letter and backspace pressed together add the letter and then remove it.
        for (uint8_t k : { uint8_t(K::kKeyBackspace), uint8_t(K::kKeyDelete), uint8_t(K::kKeyLeft), uint8_t(K::kKeyRight),
                           uint8_t(K::kKeyEnd), uint8_t(K::kKeyHome) }) aKeys[iCount++] = k;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The input state starts all zero

HUDTree::HUDTree( )
{
    for (Vector2 &v : aPressPositions) v.SetNull();
    for (uint8_t i = 0; i < 8; ++i)
    {
        aTouches[i].iStatus1 = aTouches[i].iStatus2 = 0;
        aTouches[i].iUnused = 0;
        aTouches[i].vPosition.SetNull();
        // Both snapshots start out equal, so the first frame reports a change only if the device
        // really delivers something else.
        aPrevTouches[i] = aTouches[i];
    }
}

HUDTree::InputJoypad::InputJoypad( )
{
    // Current and previous values start equal for the same reason: the moved and changed flags
    // come from comparing them.
    for (uint8_t i = 0; i < 3; ++i) { aSticks[i].SetNull(); aPrevSticks[i].SetNull(); }
    for (uint8_t i = 0; i < 2; ++i) { aAxes[i].SetNull(); aPrevAxes[i].SetNull(); }
    for (uint8_t i = 0; i < 4; ++i) { aIRPoints[i].SetNull(); aPrevIRPoints[i].SetNull(); }
    vIRPointer.SetNull();
    vPrevIRPointer.SetNull();
}

// ---------------------------------------------------------------------------------------------
// Dispatch

bool HUDTree::UpdateFromInput( bool bNoFocus )
{
    Kernel *pKernel = Kernel::GetInstance();
    if (pKernel->WillShutdown()) return false;
    INPDevice *pInput = pKernel->pINPDevice;
    if (pInput == nullptr || !pInput->IsInitialized())
    {
        Log::Warning(1, "HUDTree::UpdateFromInput ( ) : input device not initialized");
        return false;
    }
    // Focus is only cleared here. The comparison with pPreviousFocusedElement further down notices
    // it and still calls the old element's loose focus action.
    if (bNoFocus || pFocusedElement == nullptr || !pFocusedElement->CanKeepFocus()) pFocusedElement = nullptr;
    iCursorShape = kCursorShapeDefault;

    // The snapshot has to come first: everything after it reads the pressed, released and moved
    // flags that it computes for this frame.
    UpdateFromInput_Filters(pInput);
    UpdateFromInput_Common(bNoFocus);
    // A virtual mouse counts as inside wherever the real cursor is.
    bCursorInside = pInput->IsVirtualMouseHandled() || pInput->IsMousePosInsideWindow();

    if (pFocusedElement != pPreviousFocusedElement)
    {
        HUDElement *pOld = pPreviousFocusedElement;
        // Stored before the two actions are called, so that a focus change made while they run
        // still shows up as a difference in the next frame.
        pPreviousFocusedElement = pFocusedElement;
        if (pOld) CallAction(pOld->GetEventHandlerOnLooseFocus());
        if (pFocusedElement) CallAction(pFocusedElement->GetEventHandlerOnGainFocus());
    }
    UpdateFromInput_Mapping();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Snapshot

void HUDTree::UpdateFromInput_Filters( INPDevice *d )
{
    // Keyboard. Without keyboard handling nothing of the last frame is reported again.
    bKeyboardHandled = d->IsKeyboardHandled();
    aKeyboardEvents.RemoveAll(false);
    bKeyboardEventQueue = false;
    if (bKeyboardHandled)
    {
        bKeyboardEventQueue = d->IsKeyboardEventQueueHandled();
        // The events are copied into the tree's own array, so that typing can replay them later in
        // the frame in the order they arrived.
        if (bKeyboardEventQueue)
            while (const INPDevice::KeyboardEvent *e = d->PeekNextKeyboardEvent()) aKeyboardEvents.Add(*e);
        for (uint32_t k = 0; k < 256; ++k)
        {
            // The state of the last frame must be read before it is overwritten below. A key held
            // for three frames is pressed in the first only, and released in the first frame it is
            // up.
            const bool bWas = oKeysDown.Get(k);
            const bool bDown = d->IsKeyDown(uint8_t(k));
            oKeysPressed.Set(k, bDown && !bWas);
            oKeysReleased.Set(k, !bDown && bWas);
            oKeysDown.Set(k, bDown);
        }
    }
    else { oKeysPressed.SetAll(false); oKeysReleased.SetAll(false); }

    // Mouse: a button counts from a press inside the window and is followed outside while held.
    bMouseHandled = d->IsMouseHandled() || d->IsVirtualMouseHandled();
    // The movement, wheel, press and release values describe one frame, so they are cleared even
    // while no mouse is handled. iMouseButtonsDown is not cleared here and carries on.
    bMouseMoved = false;
    iWheel = 0;
    iMouseButtonsPressed = 0;
    iMouseButtonsReleased = 0;
    if (bMouseHandled)
    {
        vPreviousCursorPosition = vCursorPosition;
        vCursorPosition = ScreenToViewport(d->GetMousePos());       // the virtual mouse's while it is handled
        // A cursor position set by script is not taken for a movement of the user. The flag is
        // used up by this one frame.
        bMouseMoved = vCursorPosition != vPreviousCursorPosition && !bCursorMovedByScript;
        bCursorMovedByScript = false;
        iWheel = d->IsMouseWheelDown() ? -1 : d->IsMouseWheelUp() ? 1 : 0;
        const bool bInside = d->IsMousePosInsideWindow();
        for (uint8_t b = 0; b < 8; ++b)
        {
            const uint8_t m = uint8_t(1u << b);
            const bool bWas = IsMouseButtonDown(b);
            // Only the button's state is looked at, not the moment it went down: a button pushed
            // outside the window and still held as the cursor enters counts as pressed on that
            // frame, at the position of entry. Once counted, it is followed wherever the cursor
            // goes.
            if ((bWas || bInside) && d->IsMouseButtonDown(b))
            {
                if (!bWas) { iMouseButtonsPressed |= m; aPressPositions[b] = vCursorPosition; }
                iMouseButtonsDown |= m;
            }
            else
            {
                if (bWas) iMouseButtonsReleased |= m;
                iMouseButtonsDown &= uint8_t(~m);
            }
        }
    }

    // Joypads
    bJoypadHandled = d->IsJoypadHandled();
    for (uint8_t j = 0; j < 8; ++j)
    {
        InputJoypad &p = aJoypads[j];
        // Without joypad handling the last values stay, but previous is made equal to current and
        // the flags are cleared, so that no old press or movement is reported again.
        if (!bJoypadHandled)
        {
            for (bool &b : p.aStickMoved) b = false;
            for (bool &b : p.aAxisChanged) b = false;
            p.bIRPointsChanged = p.bIRPointerMoved = false;
            p.iPrevButtons = p.iButtons;
            std::memcpy(p.aPrevPressures, p.aPressures, sizeof(p.aPressures));
            continue;
        }
        for (uint8_t s = 0; s < 3; ++s)
        {
            // Each current value moves to its previous slot before the device is read. Reversing
            // the two would make them equal and hide every movement.
            p.aPrevSticks[s] = p.aSticks[s];
            p.aSticks[s] = d->GetJoypadStickAxis(j, s);
            p.aStickMoved[s] = p.aSticks[s] != p.aPrevSticks[s];
        }
        for (uint8_t a = 0; a < 2; ++a)
        {
            p.aPrevAxes[a] = p.aAxes[a];
            p.aAxes[a] = d->GetJoypadAxis(j, a);
            p.aAxisChanged[a] = p.aAxes[a] != p.aPrevAxes[a];
        }
        p.vPrevIRPointer = p.vIRPointer;
        p.vIRPointer = d->GetJoypadIRPointerPos(j, 0);
        p.bIRPointerMoved = p.vIRPointer != p.vPrevIRPointer;
        // The points' flag compares what the last frame read with the frame before: it reports a
        // change one frame late, while the message carries the newest points.
        p.bIRPointsChanged = std::memcmp(p.aIRPoints, p.aPrevIRPoints, sizeof(p.aIRPoints)) != 0;
        std::memcpy(p.aPrevIRPoints, p.aIRPoints, sizeof(p.aIRPoints));
        for (uint8_t i = 0; i < 4; ++i) p.aIRPoints[i] = d->GetJoypadIRPoint(j, 0, i);
        p.iPrevButtons = p.iButtons;
        p.iButtons = 0;
        for (uint8_t b = 0; b < 32; ++b)
        {
            p.aPrevPressures[b] = p.aPressures[b];
            p.aPressures[b] = d->GetJoypadButtonPressure(j, b);
            if (d->IsJoypadButtonDown(j, b)) p.iButtons |= 1u << b;
        }
        // The ray is renewed only in frames in which the pointer moved. Otherwise it stays as
        // computed from the camera at the last movement.
        if (p.bIRPointerMoved) ComputePickRay(Vector2(Clamp1(p.vIRPointer.x), Clamp1(p.vIRPointer.y)), p.oIRRay);
    }

    // Touches
    bTouchBegun = bTouchEnded = bTouchChanged = false;
    if (d->IsMultiTouchHandled())
    {
        bool bAny = false, bAnyBefore = false;
        for (uint8_t i = 0; i < 8; ++i)
        {
            const INPDevice::Touch t = d->GetTouchAt(i);
            // A raw copy, so the elements of aTouches must keep the same layout as
            // INPDevice::Touch.
            std::memcpy(&aTouches[i], &t, sizeof(t));
            bAny = bAny || aTouches[i].iStatus1 != 0;
            bAnyBefore = bAnyBefore || aPrevTouches[i].iStatus1 != 0;
        }
        // Begun and ended concern the touches as a whole: the first finger down begins, the last
        // finger up ends. A second finger joining the first sets only bTouchChanged.
        bTouchBegun = bAny && !bAnyBefore;
        bTouchEnded = bAnyBefore && !bAny;
        bTouchChanged = std::memcmp(aTouches, aPrevTouches, sizeof(aTouches)) != 0;
        // Must follow the comparisons above, which need the touches of the last frame.
        std::memcpy(aPrevTouches, aTouches, sizeof(aTouches));
    }
}

// The ray from the user's active (else main) camera through a viewport point; without a camera the
// ray is left as it was.
bool HUDTree::ComputePickRay( const Vector2 &vCursor, Ray3 &oRay ) const
{
    Object *pCamera = pPlayer ? pPlayer->GetActiveCamera() : nullptr;
    const ObjectCameraAttributes *c = pCamera ? pCamera->GetCameraAttributes() : nullptr;
    if (c == nullptr) return false;
    float x = Clamp1(vCursor.x), y = Clamp1(vCursor.y);
    // Turns the point back by the viewport's rotation before it is unprojected. With 90, the point
    // (0.5, 0.2) becomes (0.2, -0.5); with -90 it becomes (-0.2, 0.5). An absent device or another
    // angle leaves it as it is.
    const int16_t iRotation = Kernel::GetInstance()->pINPDevice ? Kernel::GetInstance()->pINPDevice->GetViewportRotation() : 0;
    switch (iRotation)
    {
    case -90: { const float t = x; x = -y; y = t; break; }
    case 90:  { const float t = x; x = y; y = -t; break; }
    case 180: x = -x; y = -y; break;
    default: break;
    }
    const float fNear = c->GetClipMin();
    Vector3 vPoint;
    c->UnProjectPoint(vPoint, Vector3(x, y, -fNear));
    const Vector3 vEye = pCamera->GetTransform().GetTranslation(Transform::kGlobalSpace);
    const Vector3 vDir = (vPoint - vEye).Normalized();
    // The ray starts at the near clip distance from the eye, measured along the ray itself, and
    // not at the eye.
    oRay = Ray3(vEye + vDir * fNear, vDir, 100.0f);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Component side

bool HUDTree::IsInsideModal( const HUDElement *e ) const
{
    // Only the last modal on the stack counts: those below it are blocked as well, unless they lie
    // inside it. With a modal present e must not be null, which the caller checks first.
    if (aModalStack.GetCount() == 0) return true;
    return e->IsSelfOrAncestor(aModalStack.GetLast());
}

void HUDTree::UpdateFromInput_Common( bool bNoFocus )
{
    // Actions are gathered while the hover and press state is being updated and called at the very
    // end, so that no handler runs while that state is half changed.
    aActionsToCall.RemoveAll(false);
    INPDevice *pInput = Kernel::GetInstance()->pINPDevice;

    // Runs before the mouse part, so the keys of this frame go to the element that had the focus
    // before a click in the same frame moves it.
    if (bKeyboardHandled && pFocusedElement) UpdateKeyboardFocus(pInput);

    if (bMouseHandled)
    {
        // Renewed each frame, even with a still cursor, because the camera may have moved.
        ComputePickRay(vCursorPosition, oMousePickRay);
        pPreviousUnderCursorElement = pUnderCursorElement;
        eUnderCursorSubElement = kSubElementNone;
        iUnderCursorSubElementParam = -1;
        // With bNoFocus nothing is found, so the frame takes the branch without a hit below: a
        // press then calls the tree's default action and reaches no element.
        pUnderCursorElement = bNoFocus ? nullptr : FindUnderCursorElement(vCursorPosition, eUnderCursorSubElement, iUnderCursorSubElementParam);
        HUDElement *H = pUnderCursorElement;
        const bool bHit = H && H->IsFocusable() && H->IsActive() && IsInsideModal(H);
        const bool bDown = IsMouseButtonDown(0), bPressed = IsMouseButtonPressed(0), bReleased = IsMouseButtonReleased(0);

        // Cursor shape
        auto ShapeOf = [ ]( const HUDElement *e, bool bOnPart ) -> uint8_t
        {
            const uint8_t t = e->GetType();
            if (t == HUDElement::kComponentTypeList || t == HUDElement::kComponentTypeSlider) return bOnPart ? kCursorShapeHandPointing : kCursorShapeDefault;
            if (t == HUDElement::kComponentTypeEdit) return kCursorShapeIBeam;
            return kCursorShapeHandPointing;
        };
        // The order gives the priority: a forced shape, then the element being pressed, then the
        // one under the cursor. A slider being dragged thus keeps its hand when the cursor slips
        // off it.
        if (iForcedCursorShape != kCursorShapeNone) iCursorShape = iForcedCursorShape;
        else if (bDown && pPressedElement) iCursorShape = ShapeOf(pPressedElement, ePressSubElement != kSubElementNone);
        else if (bHit)
        {
            // A list's item area without an item (parameter -1) counts as its body and shows the
            // default shape, while item 3 shows the hand.
            const bool bBody = eUnderCursorSubElement == kSubElementNone ||
                               (eUnderCursorSubElement == kSubElementListItems && iUnderCursorSubElementParam == -1);
            iCursorShape = ShapeOf(H, !bBody);
        }

        // Counted before the press is handled, so the press frame ends at 0 and the next held
        // frame sees 1, which DragList tests for. Stopping at 255 keeps the counter from wrapping
        // back to small values.
        if (pPressedElement && iFramesSincePress < 255) ++iFramesSincePress;

        if (bHit)
        {
            // Hover
            if (H != pHilightedElement)
            {
                // While the button is held, an element newly under the cursor gets its enter
                // action only if it is the one pressed. Others get it at the release.
                if (!bDown)
                {
                    if (pHilightedElement) AddActionToCall(pHilightedElement->GetEventHandlerOnMouseLeave());
                    AddActionToCall(H->GetEventHandlerOnMouseEnter());
                }
                else if (H == pPressedElement) AddActionToCall(H->GetEventHandlerOnMouseEnter());
                else if (pHilightedElement) AddActionToCall(pHilightedElement->GetEventHandlerOnMouseLeave());
            }
            if (bPressed)
            {
                pFocusedElement = pClickedElement = pPressedElement = pHilightedElement = H;
                ePressSubElement = eUnderCursorSubElement;
                iPressSubElementParam = iUnderCursorSubElementParam;
                iFramesSincePress = 0;
                switch (H->GetType())
                {
                // A button has two actions: this one at the press, and the clicked one when the
                // release comes over the same button.
                case HUDElement::kComponentTypeButton: AddActionToCall(H->ButtonGetOnClickAction()); break;
                case HUDElement::kComponentTypeEdit:
                    H->EditSetCursorPos(H->EditFindNearestCursorPos(vCursorPosition), true);
                    break;
                case HUDElement::kComponentTypeList: PressList(H); break;
                case HUDElement::kComponentTypeSlider:
                    // A slider is dragged with no offset, so the thumb's centre goes to the
                    // cursor. A press beside the thumb moves it there at once and then continues
                    // as a thumb drag; a press on the thumb changes nothing until the next held
                    // frame.
                    fDragValue = 0.0f;
                    if (eUnderCursorSubElement != kSubElementSliderThumb)
                    {
                        eUnderCursorSubElement = ePressSubElement = kSubElementSliderThumb;
                        iPressSubElementParam = -1;
                        UpdateSlider(H, true);
                    }
                    break;
                default: break;
                }
            }
            else if (bDown)
            {
                // During a drag the focus stays with the element the press began on, whatever is
                // under the cursor. If the press began on nothing, there is no focus either.
                pFocusedElement = pClickedElement = pPressedElement;
                pHilightedElement = H;
                if (IsKind(pPressedElement, HUDElement::kComponentTypeList)) DragList(true);
                else if (IsKind(pPressedElement, HUDElement::kComponentTypeSlider) && ePressSubElement == kSubElementSliderThumb) UpdateSlider(pPressedElement, false);
            }
            else
            {
                if (bReleased && pPressedElement)
                {
                    // A press and release count as a click only on the same element. Sliding off
                    // before letting go cancels it.
                    if (pPressedElement == H)
                    {
                        switch (H->GetType())
                        {
                        case HUDElement::kComponentTypeButton: AddActionToCall(H->ButtonGetOnClickedAction()); break;
                        case HUDElement::kComponentTypeCheck:
                            // Toggled first, so that the action chosen next matches the new state.
                            H->CheckSetChecked(!H->CheckIsChecked());
                            AddActionToCall(H->CheckIsChecked() ? H->CheckGetOnCheckedAction() : H->CheckGetOnUncheckedAction());
                            break;
                        case HUDElement::kComponentTypeList:
                            // Lists without finger scrolling have already changed their selection
                            // at the press, so they do nothing here. ReleaseList reads
                            // pPressedElement and bTap and therefore has to run before the press
                            // state is cleared below.
                            if (H->ListIsFingerScrollingEnabled() && ePressSubElement == kSubElementListItems) ReleaseList(H);
                            break;
                        default: break;
                        }
                    }
                    // Makes up for the enter action held back while the button was down.
                    if (H != pPressedElement) AddActionToCall(H->GetEventHandlerOnMouseEnter());
                }
                pClickedElement = pPressedElement = nullptr;
                ePressSubElement = kSubElementNone;
                iPressSubElementParam = -1;
                iFramesSincePress = 0;
                pHilightedElement = H;
            }
        }
        else
        {
            if (pHilightedElement && pHilightedElement != H && (!bDown || pHilightedElement == pPressedElement))
                AddActionToCall(pHilightedElement->GetEventHandlerOnMouseLeave());
            if (bDown)
            {
                if (bPressed)
                {
                    // A press on nothing usable drops the focus and leaves no pressed element, so
                    // the held frames that follow drag nothing.
                    pFocusedElement = pClickedElement = pPressedElement = pHilightedElement = nullptr;
                    ePressSubElement = kSubElementNone;
                    iPressSubElementParam = -1;
                    iFramesSincePress = 0;
                }
                // Drags go on outside the element. For a list, passing false means that only the
                // scroll thumb follows; finger scrolling pauses.
                if (IsKind(pPressedElement, HUDElement::kComponentTypeList)) DragList(false);
                else if (IsKind(pPressedElement, HUDElement::kComponentTypeSlider) && ePressSubElement == kSubElementSliderThumb) UpdateSlider(pPressedElement, false);
            }
            else
            {
                if (bPressed) pFocusedElement = nullptr;
                pClickedElement = pPressedElement = pHilightedElement = nullptr;
                ePressSubElement = kSubElementNone;
                iPressSubElementParam = -1;
                iFramesSincePress = 0;
            }
            // Depends only on where the cursor is now: a button pressed and then released over
            // nothing calls the default clicked action and not its own.
            if (bPressed) AddActionToCall(pDefaultOnClickAction);
            else if (bReleased) AddActionToCall(pDefaultOnClickedAction);
            // Also cleared during a drag, so that coming back to the pressed element counts as a
            // new hover and calls its enter action again.
            pHilightedElement = nullptr;
            HUDElement *pPrev = pPreviousUnderCursorElement;
            // The same leave action may have been added above, hence the check for one already
            // present.
            if (pPrev && pPrev->IsActive() && pPrev->GetEventHandlerOnMouseLeave() && !bDown)
                aActionsToCall.AddIfNotPresent(pPrev->GetEventHandlerOnMouseLeave());
        }
    }

    // The collected actions, in order; a running one is not restarted.
    for (uint32_t i = 0; i < aActionsToCall.GetCount(); ++i) CallAction(aActionsToCall[i]);
    aActionsToCall.RemoveAll(false);
}

void HUDTree::UpdateKeyboardFocus( INPDevice *pInput )
{
    HUDElement *e = pFocusedElement;
    // These use the press edges and not the held state, so a key kept down acts once.
    if (oKeysPressed.Get(K::kKeyUp))    AddActionToCall(e->GetEventHandlerOnKeyUp());
    if (oKeysPressed.Get(K::kKeyDown))  AddActionToCall(e->GetEventHandlerOnKeyDown());
    if (oKeysPressed.Get(K::kKeyRight)) AddActionToCall(e->GetEventHandlerOnKeyRight());
    if (oKeysPressed.Get(K::kKeyLeft))  AddActionToCall(e->GetEventHandlerOnKeyLeft());
    if (oKeysPressed.Get(K::kKeyReturn))
    {
        // Return does the same as a finished mouse click on the button.
        if (e->GetType() == HUDElement::kComponentTypeButton) AddActionToCall(e->ButtonGetOnClickedAction());
        else if (e->GetType() == HUDElement::kComponentTypeEdit) AddActionToCall(e->EditGetOnChangedAction());
    }
    // A changed action added for Return is only waiting at this point, so it runs after the typing
    // of this frame has been applied.
    if (e->GetType() == HUDElement::kComponentTypeEdit) UpdateEditTyping(pInput, e);
    // The wheel scrolls the focused list wherever the cursor is, and only while the keyboard is
    // handled, since this method is not called otherwise.
    if (e->GetType() == HUDElement::kComponentTypeList && e->ListIsMouseScrollWheelEnabled())
    {
        if (iWheel > 0) e->ListScrollUp();
        else if (iWheel < 0) e->ListScrollDown();
    }
}

// ---------------------------------------------------------------------------------------------
// Edit typing

bool HUDTree::ApplyEditKey( HUDElement *e, uint8_t k, bool bShift )
{
    // The strings are indexed by key number less the first key of the range, so their order and
    // length must match the ranges tested below. Key 79 gives index 2, a colon.
    static const char aSymbols[] = ",!:;<=>?@[]{}()_.#/\\$";            // keys 77 to 97
    static const char aSymbols2[] = "&-+*'`\"|";                        // keys 99 to 106
    static const uint8_t aAccents[] = { 0xE8, 0xE9, 0xE0, 0xE7, 0xF9 }; // keys 107 to 111
    char c = 0;
    // Shift changes letters only. Two ranges yield the digits: 58 and 68 both give '2'.
    if (k <= 25) c = char((bShift ? 'A' : 'a') + k);
    else if (k == K::kKeySpace) c = ' ';
    else if (k >= 56 && k <= 65) c = char('0' + (k - 56));
    else if (k >= 66 && k <= 75) c = char('0' + (k - 66));
    else if (k >= 77 && k <= 97) c = aSymbols[k - 77];
    else if (k == 98) c = char(0x80);
    else if (k >= 99 && k <= 106) c = aSymbols2[k - 99];
    else if (k >= 107 && k <= 111) c = char(aAccents[k - 107]);
    else if (k == 114) c = '%';
    else
    {
        switch (k)
        {
        case K::kKeyRight:      e->EditIncreaseCursorPos(); return true;
        case K::kKeyLeft:       e->EditDecreaseCursorPos(); return true;
        case K::kKeyHome:       e->EditSetCursorPos(0); return true;
        case K::kKeyEnd:        e->EditSetCursorPos(uint16_t(e->EditGetText().GetLength())); return true;
        case K::kKeyDelete:     e->EditRemoveCharAfterCursor(); return true;
        case K::kKeyBackspace:  e->EditRemoveCharBeforeCursor(); return true;
        default:                return false;
        }
    }
    // Reached only with a character; the editing keys have returned above, and a key with neither
    // returns false and leaves the edit as it was.
    e->EditAddCharAfterCursor(c);
    return true;
}

void HUDTree::UpdateEditTyping( INPDevice *, HUDElement *e )
{
    // The shift state is that of the whole frame's snapshot, so it applies alike to all events
    // replayed below.
    const bool bShift = oKeysDown.Get(K::kKeyLShift) || oKeysDown.Get(K::kKeyRShift);
    if (!bKeyboardEventQueue)
    {
        // Without a queue the order of presses within a frame is unknown, so a fixed one is used:
        // b and a pressed in the same frame give "ab".
        static const KeyOrder oOrder;
        for (uint8_t i = 0; i < oOrder.iCount; ++i)
            if (oKeysPressed.Get(oOrder.aKeys[i])) ApplyEditKey(e, oOrder.aKeys[i], bShift);
        return;
    }
    const bool bUTF8 = e->EditGetTextEncoding() == 1;
    for (uint32_t i = 0; i < aKeyboardEvents.GetCount(); ++i)
    {
        const INPDevice::KeyboardEvent &v = aKeyboardEvents[i];
        if (v.iDown == 0) continue;
        // Without UTF-8 the key number decides what is entered, and the character of the event is
        // ignored.
        if (!bUTF8) { ApplyEditKey(e, v.iKey, bShift); continue; }
        switch (v.iKey)
        {
        case K::kKeyRight:      e->EditIncreaseCursorPos(); continue;
        case K::kKeyLeft:       e->EditDecreaseCursorPos(); continue;
        case K::kKeySpace:      e->EditAddCharAfterCursor(' '); continue;
        case K::kKeyHome:       e->EditSetCursorPos(0); continue;
        case K::kKeyEnd:        e->EditSetCursorPos(uint16_t(e->EditGetText().GetLength())); continue;
        case K::kKeyDelete:     e->EditRemoveCharAfterCursor(); continue;
        case K::kKeyBackspace:  e->EditRemoveCharBeforeCursor(); continue;
        // These keys enter nothing, even if their event carries a character.
        case 26: case 27: case 28: case 29: case 30: case 31: case 34: case 35: case 37: case 38: case 43: case 112: case 113:
            continue;
        default: break;
        }
        // The character is one UTF-16 unit: a surrogate alone encodes no character.
        if (v.iCharacter == 0 || (v.iCharacter >= 0xD800 && v.iCharacter <= 0xDFFF)) continue;
        unsigned char aBytes[5] = { };
        // One UTF-16 unit needs at most three bytes in UTF-8: 0xE9 becomes C3 A9 with n = 2, and
        // 0x20AC becomes E2 82 AC with n = 3. With n = 0 nothing is added.
        const uint8_t n = Unicode::UCS4toUTF8(v.iCharacter, aBytes);
        if (n) e->EditAddCharAfterCursor(reinterpret_cast<const char *>(aBytes), n);
    }
}

// ---------------------------------------------------------------------------------------------
// Lists

void HUDTree::PressList( HUDElement *e )
{
    switch (ePressSubElement)
    {
    case kSubElementListItems:
        if (e->ListIsFingerScrollingEnabled())
        {
            // For a finger drag fDragValue holds the scroll position at the press, to which
            // UpdateListFingerTracking adds the distance moved since.
            fDragValue = e->ListGetVScrollPos();
            bTap = false;
            fFingerVelocity = 0.0f;
            // 255 stays 255, so DragList never sees frame 1 and bTap stays false: the press stops
            // the list and its release selects nothing.
            if (e->ListGetVScrollVelocity() > 0.000001f) iFramesSincePress = 255;   // still moving: no tap
        }
        else if (iPressSubElementParam >= 0 && e->ListToggleSelectItemAt(uint32_t(iPressSubElementParam)))
            AddActionToCall(e->ListGetOnSelectionChangedAction());
        break;
    case kSubElementListScrollThumb:
    {
        const float r = fViewportAspectRatioInv;
        // Brings the bar's corners from the range 0 to 1 into the element's local range -1 to 1:
        // 0.5 becomes 0, and 1 stays 1.
        const Vector2 vMax = e->ListGetVScrollBarForegroundMax() * 2.0f - Vector2(1.0f, 1.0f);
        const Vector2 vMin = e->ListGetVScrollBarForegroundMin() * 2.0f - Vector2(1.0f, 1.0f);
        const float fCentre = (e->LocalToGlobal(vMax, r).y + e->LocalToGlobal(vMin, r).y) * 0.5f;
        // For the scroll thumb fDragValue holds instead how far from the thumb's centre it was
        // grabbed, so that it does not jump to the cursor when the drag starts.
        fDragValue = vCursorPosition.y - fCentre;
        break;
    }
    case kSubElementListScrollArrowTop:     e->ListScrollUp(); break;
    case kSubElementListScrollArrowBottom:  e->ListScrollDown(); break;
    default: break;
    }
    // Any press on the list stops its movement. This has to come after the velocity was read for
    // the tap decision above.
    e->ListSetVScrollVelocity(0.0f);
}

// Called for each held frame after the press. bHit says that the cursor is over some usable
// element, which need not be this list.
void HUDTree::DragList( bool bHit )
{
    HUDElement *e = pPressedElement;
    const float r = fViewportAspectRatioInv;
    if (ePressSubElement == kSubElementListScrollThumb)
    {
        const float fTop = e->LocalToGlobal(e->ListGetVScrollBarBackgroundMax() * 2.0f - Vector2(1.0f, 1.0f), r).y;
        const float fBottom = e->LocalToGlobal(e->ListGetVScrollBarBackgroundMin() * 2.0f - Vector2(1.0f, 1.0f), r).y;
        const float h = e->LocalToGlobal(e->ListGetVScrollBarForegroundMax() * 2.0f - Vector2(1.0f, 1.0f), r).y -
                        e->LocalToGlobal(e->ListGetVScrollBarForegroundMin() * 2.0f - Vector2(1.0f, 1.0f), r).y;
        // The thumb's centre can travel only between t and b, half a thumb inside each end of the
        // track. With a track from -0.8 to 0.8 and a thumb 0.4 high, t is 0.6 and b is -0.6; a
        // centre at -0.3 gives 0.9 / 1.2, that is 75% of the scroll range.
        const float t = fTop - h * 0.5f, b = fBottom + h * 0.5f;
        e->ListSetVScrollPos((t - vCursorPosition.y + fDragValue) * Math::InvIfNotNull(t - b) * e->ListGetVScrollRange());
        return;
    }
    if (ePressSubElement != kSubElementListItems || !e->ListIsFingerScrollingEnabled() || !bHit) return;
    UpdateListFingerTracking();
    if (e->ListIsSelectionDisabled()) return;
    // Still means no finger velocity, a scroll target where it was at the press, and a cursor that
    // has not moved vertically since the last frame.
    const bool bStill = std::fabs(fFingerVelocity) < 0.000001f && std::fabs(fDragValue - e->ListGetVScrollTargetPos()) < 0.01f &&
                        std::fabs(vCursorPosition.y - vPreviousCursorPosition.y) < 0.01f;
    const bool bSameItem = iUnderCursorSubElementParam >= 0 && iUnderCursorSubElementParam == iPressSubElementParam;
    // A tap can begin only in the first held frame after the press, with the list still and the
    // cursor on the pressed item. Later movement on that item turns it back into a scroll.
    if (!bTap) { if (iFramesSincePress == 1 && bStill && bSameItem) bTap = true; }
    else if (iFramesSincePress > 1 && !bStill && bSameItem) bTap = false;
}

void HUDTree::UpdateListFingerTracking( )
{
    HUDElement *e = pPressedElement;
    if (!IsKind(e, HUDElement::kComponentTypeList)) return;
    const float fRange = e->ListGetVScrollRange();
    // With nothing to scroll the velocity keeps the 0 set at the press, so a short list can still
    // be tapped.
    if (fRange <= 0.000001f) return;
    const float r = fViewportAspectRatioInv;
    const float fHeight = e->LocalToGlobal(Vector2(1.0f, 1.0f), r).y - e->LocalToGlobal(Vector2(-1.0f, -1.0f), r).y;
    // The items' total height in units of the list's height, so fTotal - 1 is the part that does
    // not fit.
    const float fTotal = e->ListGetItemsHeight() * float(e->ListGetItemCount());
    // Makes the content follow the finger. With ten items of height 0.2 the total is 2, so one
    // list height is hidden; moving up by a quarter of the list's height adds a quarter of the
    // scroll range to the starting position.
    const float fPos = Math::InvIfNotNull(fHeight) * (vCursorPosition.y - aPressPositions[0].y) * fRange / (fTotal - 1.0f) + fDragValue;
    float fDelta = fPos - e->ListGetVScrollTargetPos();
    // Movement in the same direction is averaged with the last velocity to smooth it: 0.04
    // followed by 0.02 gives 0.03. A start or a turn takes the new value at once. The unit is
    // scroll distance per frame, not per second.
    if (Sign(fDelta) == Sign(fFingerVelocity)) fDelta = (fDelta + fFingerVelocity) * 0.5f;
    fFingerVelocity = std::fabs(fDelta) < 0.002f ? 0.0f : fDelta;
    // Set last, because fDelta needs the target from before this movement.
    e->ListSetVScrollPos(fPos);
}

void HUDTree::ReleaseList( HUDElement *e )
{
    // Takes in the movement of the release frame, for which DragList is not called, so that the
    // list leaves with an up-to-date velocity.
    UpdateListFingerTracking();
    if (bTap)
    {
        if (iUnderCursorSubElementParam >= 0 && e->ListToggleSelectItemAt(uint32_t(iUnderCursorSubElementParam)))
            AddActionToCall(e->ListGetOnSelectionChangedAction());
    }
    else e->ListSetVScrollVelocity(fFingerVelocity);
}

// ---------------------------------------------------------------------------------------------
// Sliders

void HUDTree::UpdateSlider( HUDElement *e, bool )
{
    float s = 1.0f;
    const Vector2 p = FindElementSpaceMousePos(vCursorPosition, e, s);
    // From the element's range -1 to 1 to 0 to 1, to match the thumb's size below.
    const float u = p.x * 0.5f + 0.5f, v = p.y * 0.5f + 0.5f;
    const float fRange = float(e->SliderGetRangeMax()) - float(e->SliderGetRangeMin());
    // The thumb as hit testing finds it: the slider's height over width as displayed
    const Vector2 vMax = e->SliderGetThumbMax(s * fViewportAspectRatioInv), vMin = e->SliderGetThumbMin(s * fViewportAspectRatioInv);
    // Half the thumb's size. Its centre runs from w to 1 - w, which is why the formulas subtract w
    // and divide by 1 - 2w.
    const float w = (vMax.x - vMin.x) * 0.5f, h = (vMax.y - vMin.y) * 0.5f;
    float f;
    switch (e->SliderGetType())
    {
    // With a range of 0 to 100 and w = 0.1, u = 0.5 gives 0.4 * 100 / 0.8 = 50. At u = 0.05 the
    // result is -6.25, below the range. Types 1 and 3 count down from the maximum, and types 2 and
    // 3 use the vertical position.
    case 0:  f = float(e->SliderGetRangeMin()) + (u + fDragValue - w) * fRange * Math::InvIfNotNull(1.0f - 2.0f * w); break;
    case 1:  f = float(e->SliderGetRangeMax()) - (u + fDragValue - w) * fRange * Math::InvIfNotNull(1.0f - 2.0f * w); break;
    case 2:  f = float(e->SliderGetRangeMin()) + (v + fDragValue - h) * fRange * Math::InvIfNotNull(1.0f - 2.0f * h); break;
    case 3:  f = float(e->SliderGetRangeMax()) - (v + fDragValue - h) * fRange * Math::InvIfNotNull(1.0f - 2.0f * h); break;
    default: return;
    }
    // A value that is not finite (the slider or an ancestor of zero size) leaves it unchanged; a
    // finite one beyond 16 bits is held at the range the value can take before the slider clamps it.
    f = Math::GetNearestInteger(f);
    if (!std::isfinite(f)) return;
    if (f < -32768.0f) f = -32768.0f;
    if (f > 32767.0f) f = 32767.0f;
    const int16_t iBefore = e->SliderGetValue();
    e->SliderSetValue(int16_t(f));
    // Compared with the value the slider actually kept, so dragging on past its end does not call
    // the action again.
    if (e->SliderGetValue() != iBefore) AddActionToCall(e->SliderGetOnChangedAction());
}

}} // namespace Corvane::EngineCore
