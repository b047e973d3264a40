#pragma once
// Test access to a HUD tree's private state: its viewport aspect ratio, set without a render target;
// its running actions in the order they were called; its input event mappings; its input state put
// back as a new tree has it.

#include "EngineCore/HighLevel/Hud/HUDTree.h"

namespace Corvane { namespace EngineCore {

struct HUDTreeTestAccess
{
    static void SetAspect( HUDTree *t, float r ) { t->fViewportAspectRatio = r; t->fViewportAspectRatioInv = 1.0f / r; }
    static uint32_t GetRunningCount( const HUDTree *t ) { return t->aRunningActions.GetCount(); }
    static HUDAction *GetRunningAt( const HUDTree *t, uint32_t i ) { return t->aRunningActions[i]; }
    static uint32_t GetInputEventMappingCount( const HUDTree *t ) { return t->aInputEventMappings.GetCount(); }
    static const HUDTree::InputEventMapping &GetInputEventMappingAt( const HUDTree *t, uint32_t i ) { return t->aInputEventMappings[i]; }

    // What the input step reads and writes, the mappings and the modal stack: as the constructor leaves them
    static void ResetInput( HUDTree *t )
    {
        t->aInputEventMappings.RemoveAll(false);
        t->aModalStack.RemoveAll(false);
        t->aActionsToCall.RemoveAll(false);
        t->pHilightedElement = t->pPreviousFocusedElement = t->pFocusedElement = t->pClickedElement = t->pPressedElement = nullptr;
        t->pUnderCursorElement = t->pPreviousUnderCursorElement = nullptr;
        t->eUnderCursorSubElement = t->ePressSubElement = HUDTree::kSubElementNone;
        t->iUnderCursorSubElementParam = t->iPressSubElementParam = -1;
        t->vCursorPosition = t->vPreviousCursorPosition = Vector2(0.0f, 0.0f);
        t->iCursorShape = HUDTree::kCursorShapeDefault;
        t->iForcedCursorShape = HUDTree::kCursorShapeNone;
        t->bCursorVisible = true;
        t->bCursorInside = false;
        t->bCursorMovedByScript = true;
        t->iMouseButtonsDown = t->iMouseButtonsPressed = t->iMouseButtonsReleased = 0;
        t->fDragValue = t->fFingerVelocity = 0.0f;
        t->iFramesSincePress = 0;
        t->bTap = false;
        for (Vector2 &v : t->aPressPositions) v.SetNull();
        for (HUDTree::InputJoypad &j : t->aJoypads) j = HUDTree::InputJoypad();
        t->bKeyboardHandled = t->bMouseHandled = t->bJoypadHandled = t->bMouseMoved = t->bKeyboardEventQueue = false;
        t->iWheel = 0;
        t->bTouchBegun = t->bTouchChanged = t->bTouchEnded = false;
        t->oKeysDown.SetAll(false);
        t->oKeysPressed.SetAll(false);
        t->oKeysReleased.SetAll(false);
        t->aKeyboardEvents.RemoveAll(false);
        for (INPDevice::Touch &o : t->aTouches) { o.iStatus1 = o.iStatus2 = 0; o.iUnused = 0; o.vPosition.SetNull(); }
        for (uint8_t i = 0; i < 8; ++i) t->aPrevTouches[i] = t->aTouches[i];
        t->oMousePickRay = Ray3();
    }
};

}} // namespace Corvane::EngineCore
