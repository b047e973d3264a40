/*
 * Creates, indexes and destroys the objects of a HUD tree, checks the references between them, and
 * keeps the focus, modal stack, cursor and default font. Creation goes through MakeObject, then
 * gives the object its place or owner, then TagObject. Destruction runs the other way: the object
 * leaves its table and the lists that name it, script handles to it are dropped, and its memory is
 * freed last. Validity is membership in these tables, so a pointer must leave its table before it
 * is freed. Reset does this for the whole content, and the destructor relies on it.
 */
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTimer.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"

namespace Corvane { namespace EngineCore {

namespace {

// The first steps of creating a tree object: the tag must be free and the object made and entered in
// the address table. The tag is given afterwards (TagObject), once the object has its place.
template<class T, class Make> T *MakeObject( HUDObjectTable<T> &oTable, const char *pTag, const char *pKind, Make fMake )
{
    // Testing the tag before anything is made means that a clash leaves nothing to undo. A null
    // tag skips the test and gives an untagged object.
    if (pTag && oTable.GetFromTag(String(pTag)))
    {
        Log::WarningF(0, "Could not create %s : tag '%s' already in use", pKind, pTag);
        return nullptr;
    }
    T *p = fMake();
    // An object that the table cannot take is given up at once, since nothing else would own it.
    // Both failures share the message below, which relies on the delete leaving p null.
    if (p && !oTable.Add(p)) Memory::Delete(p);
    if (p == nullptr) Log::WarningF(0, "Could not create %s : no memory left", pKind);
    return p;
}

// A script call may hold a handle to an object of the tree: the handle dies with the object, so that
// a later use in the same call finds nothing instead of freed memory.
void ForgetHandles( const void *p )
{
    // Without a current game, or without an AI stack in it, there are no handles to drop and the
    // call does nothing. The address serves only as a key, but callers pass it before they free
    // the object.
    const Game *pGame = Kernel::GetInstance()->GetCurrentGame();
    if (AIStack *pStack = pGame ? pGame->GetAIStack() : nullptr) pStack->ForgetTemporaryHandles(p);
}

// A failure here is only logged: the object stays in the tree and the caller still gets it,
// reachable by address but not by this tag.
template<class T> void TagObject( HUDObjectTable<T> &oTable, T *p, const char *pTag, const char *pKind )
{
    if (pTag && !oTable.AddTag(p, String(pTag))) Log::WarningF(0, "Could not tag %s : tag '%s' already in use", pKind, pTag);
}

} // namespace

// Lifetime

HUDTree::~HUDTree( )
{
    Reset();
    // Reset does not touch the sound channel table, so it is emptied here.
    oSoundChannels.RemoveAll(true);
    aRunningActions.RemoveAll(true);
    aActionsToStop.RemoveAll(true);
    aActionsToCall.RemoveAll(true);
}

void HUDTree::Release( )
{
    // Earlier releases only lower the count. After the last one the object is gone, so nothing may
    // follow the delete that uses a member.
    if (!DropReference()) return;
    HUDTree *pThis = this;
    Memory::Delete(pThis);
}

void HUDTree::Reset( )
{
    // The outputs go first because they refer to components; the destruction of the components
    // below then has no output left to search.
    DestroyAllOffscreenOutputs();

    // Components: each top-level one takes its children along; then any the lists did not reach.
    while (aTopLevel.GetCount())
    {
        HUDElement *p = aTopLevel.GetLast();
        // Both branches shorten the list, so the loop ends: DestroyElement takes a valid component
        // out of aTopLevel itself, while an address that is no longer in the table is just dropped
        // without being read.
        if (IsElementValid(p)) DestroyElement(p); else aTopLevel.RemoveLast();
    }
    while (oElements.GetCount()) DestroyElement(oElements.GetAt(oElements.GetCount() - 1));
    oElements.RemoveAll();
    aTopLevel.RemoveAll(true);
    aModalStack.RemoveAll(true);
    aScratchElements.RemoveAll(true);

    // The table is left unchanged while its objects are deleted, so the index stays right; it is
    // cleared in one go afterwards. The lists of running and waiting actions are emptied next,
    // before anything can walk them.
    for (uint32_t i = 0; i < oActions.GetCount(); ++i) { HUDAction *p = oActions.GetAt(i); ForgetHandles(p); Memory::Delete(p); }
    oActions.RemoveAll();
    aRunningActions.RemoveAll(true);
    // This counts the paused entries of the running list, so it has to return to zero together
    // with that list.
    iPausedRunningActions = 0;
    bRunningActionsSettled = false;
    aActionsToStop.RemoveAll(true);
    aActionsToCall.RemoveAll(true);

    for (uint32_t i = 0; i < oTimers.GetCount(); ++i) { HUDTimer *p = oTimers.GetAt(i); ForgetHandles(p); Memory::Delete(p); }
    oTimers.RemoveAll();
    aScratchTimers.RemoveAll(true);
    aScratchActions.RemoveAll(true);

    aInputEventMappings.RemoveAll(true);

    pHilightedElement = pPreviousFocusedElement = pFocusedElement = pClickedElement = pPressedElement = nullptr;
    pUnderCursorElement = nullptr;
    iMouseButtonsDown = 0;
    fAnimTime = 0.0f;
    pDefaultOnClickAction = pDefaultOnClickedAction = nullptr;
    // Passing null gives back the tree's reference on the font.
    SetDefaultFont(nullptr);
    if (pSoundBank)
    {
        // Sounds are addressed by their index in the bank, so they are stopped while the tree
        // still holds its reference to it.
        StopAllSounds();
        pSoundBank->Release();
        pSoundBank = nullptr;
    }
}

// Each reference is looked up by address before anything is read through it, so a dangling one can
// be reported without touching freed memory. The walk goes on after a finding, so one call logs
// them all and returns false if there was at least one.
bool HUDTree::CheckValidity( ) const
{
    bool bValid = true;
    const HUDObjectTable<HUDElement>::TagTable &oElementTags = oElements.GetTagTable();
    for (uint32_t i = 0; i < oElementTags.GetCount(); ++i)
        if (!IsElementValid(*oElementTags.GetAt(i)))
        {
            Log::WarningF(1, "Component with tagged as '%s' has been destroyed but is already referenced", oElementTags.GetKeyAt(i)->GetSafeBuffer());
            bValid = false;
        }
    const HUDObjectTable<HUDAction>::TagTable &oActionTags = oActions.GetTagTable();
    for (uint32_t i = 0; i < oActionTags.GetCount(); ++i)
        if (!IsActionValid(*oActionTags.GetAt(i)))
        {
            Log::WarningF(1, "Action with tagged as '%s' has been destroyed but is already referenced", oActionTags.GetKeyAt(i)->GetSafeBuffer());
            bValid = false;
        }
    const HUDObjectTable<HUDTimer>::TagTable &oTimerTags = oTimers.GetTagTable();
    for (uint32_t i = 0; i < oTimerTags.GetCount(); ++i)
        if (!IsTimerValid(*oTimerTags.GetAt(i)))
        {
            Log::WarningF(1, "Timer with tagged as '%s' has been destroyed but is already referenced", oTimerTags.GetKeyAt(i)->GetSafeBuffer());
            bValid = false;
        }

    for (uint32_t i = 0; i < oElements.GetCount(); ++i)
    {
        const HUDElement *p = oElements.GetAt(i);
        // A null parent is normal and passes. The number in the message is the position in the
        // component table, not a tag or a lasting identifier.
        if (p->GetParent() && !IsElementValid(p->GetParent()))
        {
            Log::WarningF(1, "Component %d has a parent that have been destroyed but that is already referenced", int(i));
            bValid = false;
        }
    }
    for (uint32_t i = 0; i < oElements.GetCount(); ++i)
    {
        const HUDElement *p = oElements.GetAt(i);
        // Children are checked for containers and lists only; the other types are skipped.
        if (p->GetType() != HUDElement::kComponentTypeContainer && p->GetType() != HUDElement::kComponentTypeList) continue;
        for (uint32_t c = 0; c < p->aChildren.GetCount(); ++c)
            if (!IsElementValid(p->aChildren[c]))
            {
                Log::WarningF(1, "Component %d has a child that have been destroyed but that is already referenced", int(i));
                bValid = false;
            }
    }
    for (uint32_t j = 0; j < oTimers.GetCount(); ++j)
    {
        const HUDAction *pAction = oTimers.GetAt(j)->GetOnTickAction();
        if (pAction && !IsActionValid(pAction))
        {
            Log::WarningF(1, "Timer %d is referencing an action that has been destroyed", int(j));
            bValid = false;
        }
    }
    for (uint32_t j = 0; j < oElements.GetCount(); ++j)
    {
        const HUDElement *p = oElements.GetAt(j);
        // The four key handlers and the movie's on-stop action are not walked.
        const HUDAction *aWalked[6] = { p->GetEventHandlerOnGainFocus(), p->GetEventHandlerOnLooseFocus(),
                                        p->GetEventHandlerOnMouseEnter(), p->GetEventHandlerOnMouseLeave() };
        // The first four slots hold the handlers common to all types, and a type adds two at most,
        // which is why the array has six. A button fills slots 4 and 5 and ends with n at 6; a
        // list ends with n at 5. A type that gains another action needs a larger array.
        uint32_t n = 4;
        switch (p->GetType())
        {
        case HUDElement::kComponentTypeButton: aWalked[n++] = p->ButtonGetOnClickAction(); aWalked[n++] = p->ButtonGetOnClickedAction(); break;
        case HUDElement::kComponentTypeList:   aWalked[n++] = p->ListGetOnSelectionChangedAction(); break;
        case HUDElement::kComponentTypeEdit:   aWalked[n++] = p->EditGetOnChangedAction(); break;
        case HUDElement::kComponentTypeSlider: aWalked[n++] = p->SliderGetOnChangedAction(); break;
        case HUDElement::kComponentTypeCheck:  aWalked[n++] = p->CheckGetOnCheckedAction(); aWalked[n++] = p->CheckGetOnUncheckedAction(); break;
        default: break;
        }
        for (uint32_t k = 0; k < n; ++k)
            if (aWalked[k] && !IsActionValid(aWalked[k]))
            {
                Log::WarningF(1, "Component %d is referencing an action that has been destroyed", int(j));
                bValid = false;
            }
    }
    return bValid;
}

// Components

HUDElement *HUDTree::CreateElement( uint8_t iType, const char *pTag )
{
    HUDElement *p = MakeObject(oElements, pTag, "component", [&] { return Memory::New<HUDElement>(this, iType); });
    if (p == nullptr) return nullptr;
    // A new component starts at top level. If the list cannot take it, the table entry is removed
    // before the delete, so that no freed address counts as valid.
    if (aTopLevel.Add(p) == ElementList::kInvalidIndex)
    {
        oElements.Remove(p);
        Memory::Delete(p);
        Log::Warning(0, "Could not create component : no memory left");
        return nullptr;
    }
    // Behind every top-level component of strictly higher z-order: after those of lower or equal one.
    OnElementZOrderChanged(p);
    // The tag was found free in MakeObject, so this normally succeeds.
    TagObject(oElements, p, pTag, "component");
    return p;
}

void HUDTree::DestroyElement( HUDElement *p )
{
    // This also ends a repeated call, for example one made for the same component while its
    // destructor runs, because the component has left the table by then.
    if (!IsElementValid(p)) return;
    // Out of every output that holds it, not only the first: an output left with it would be drawn
    // after it is freed.
    RemoveFromOutputs(p);
    oElements.Remove(p);
    RemoveTopLevel(p);
    RemoveFromList(aModalStack, p);
    ForgetElement(p);
    ForgetHandles(p);
    // Its destructor leaves its parent and destroys its children through this tree.
    Memory::Delete(p);
}

bool HUDTree::RemoveFromList( ElementList &a, HUDElement *p )
{
    // The index is tested and then lowered, so with three entries it takes 2, 1, 0, and an empty
    // list is never read. Only the last match is removed, which is enough for lists that hold an
    // entry once.
    for (uint32_t i = a.GetCount(); i-- > 0; )
        if (a[i] == p) { a.RemoveAt(i); return true; }
    return false;
}

void HUDTree::ForgetElement( HUDElement *p )
{
    // One component can be in several of these roles at once, for example focused and pressed, so
    // every field is tested on its own.
    if (pHilightedElement == p)         pHilightedElement = nullptr;
    if (pPreviousFocusedElement == p)   pPreviousFocusedElement = nullptr;
    if (pFocusedElement == p)           pFocusedElement = nullptr;
    if (pClickedElement == p)           pClickedElement = nullptr;
    if (pPressedElement == p)           pPressedElement = nullptr;
    if (pUnderCursorElement == p)       pUnderCursorElement = nullptr;
    if (pPreviousUnderCursorElement == p) pPreviousUnderCursorElement = nullptr;
}

// Actions and timers: made and destroyed here, run in HUDTree_Actions.cpp

HUDAction *HUDTree::CreateAction( const char *pTag )
{
    HUDAction *p = MakeObject(oActions, pTag, "action", [] { return Memory::New<HUDAction>(); });
    if (p == nullptr) return nullptr;
    p->SetTree(this);
    TagObject(oActions, p, pTag, "action");
    return p;
}

void HUDTree::DestroyAction( HUDAction *p )
{
    // Removal doubles as the ownership test: an action of another tree, or one already destroyed,
    // ends the call here. Timers and components may keep the address afterwards, so it needs
    // IsActionValid before use.
    if (!oActions.Remove(p)) return;
    RemoveRunning(p);
    aActionsToStop.Remove(p);
    aActionsToCall.Remove(p);
    ForgetHandles(p);
    Memory::Delete(p);
}

HUDTimer *HUDTree::CreateTimer( const char *pTag )
{
    HUDTimer *p = MakeObject(oTimers, pTag, "timer", [] { return Memory::New<HUDTimer>(); });
    if (p == nullptr) return nullptr;
    p->SetTree(this);
    TagObject(oTimers, p, pTag, "timer");
    return p;
}

void HUDTree::DestroyTimer( HUDTimer *p )
{
    if (!oTimers.Remove(p)) return;
    ForgetHandles(p);
    Memory::Delete(p);
}

// Frame and input

void HUDTree::ForwardInputEvent( InputEventType eType, uint32_t iCode, uint32_t iTarget, const String &sModel )
{
    InputEventMapping o;
    // The type takes the top eight bits and the code the lower 24: a key down (4) with code 30
    // gives 0x0400001E. The code must stay below 1 << 24 or it would alter the type.
    o.iEvent = (uint32_t(eType) << 24) | iCode;
    o.iTarget = iTarget;
    o.sModel = sModel;
    aInputEventMappings.Add(o);
}

// Focus and modal stack

bool HUDTree::SetFocusedElement( HUDElement *p )
{
    // A component that is not in this tree clears the focus and counts as success. One that is
    // refused below leaves the former focus in place.
    if (!IsElementValid(p)) { pFocusedElement = nullptr; return true; }
    if (!p->IsVisible() || !p->IsActive() || !p->IsFocusable()) return false;
    pFocusedElement = p;
    return true;
}

bool HUDTree::EnterModalLoop( HUDElement *p )
{
    // The stack holds a component once at most, which lets LeaveModalLoop remove a single entry.
    // That entry may lie anywhere in the stack, not just on top.
    if (!IsElementValid(p) || aModalStack.Contains(p)) return false;
    return aModalStack.Add(p) != ElementList::kInvalidIndex;
}

bool HUDTree::LeaveModalLoop( HUDElement *p )
{
    RemoveFromList(aModalStack, p);
    return true;
}

bool HUDTree::IsVirtualKeyboardNeeded( ) const
{
    if (pFocusedElement == nullptr || pFocusedElement->GetType() != HUDElement::kComponentTypeEdit) return false;
    const GameFactory *pFactory = Kernel::GetInstance()->pGameFactory;
    if (pFactory == nullptr || pFactory->GetGameCount() == 0) return false;
    // The option is read from the first game of the factory, not from the current game that
    // ForgetHandles asks for.
    const Game *pGame = pFactory->GetGameAt(0);
    return pGame && pGame->GetOption(Game::kOptionAutomaticVirtualKeyboard) != 0;
}

// Cursor and drawing defaults

void HUDTree::SetCursorPosition( const Vector2 &v )
{
    INPDevice *pInput = Kernel::GetInstance()->pINPDevice;
    // The flag is raised only when the device was really told to move the pointer. Without a ready
    // device the position is still stored for the tree.
    if (pInput && pInput->IsInitialized())
    {
        pInput->SetMousePos(v);
        bCursorMovedByScript = true;
    }
    vCursorPosition = v;
}

void HUDTree::SetDefaultFont( GFXFont *p )
{
    // Setting the same font again must stop here: the release below could drop its last reference
    // before the new one is taken.
    if (p == pDefaultFont) return;
    if (pDefaultFont) pDefaultFont->Release();
    pDefaultFont = p;
    if (p) p->AddRef();
}

}} // namespace Corvane::EngineCore
