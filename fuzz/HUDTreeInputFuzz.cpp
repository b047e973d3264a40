// A HUD tree's input dispatch on recorded input: the bytes are a recording of one window's input,
// records replayed in order into the input device: the window system's events through the scripted
// input source (keys, composed text, wheel, focus, pointer), a host's records (mouse moves, buttons
// and wheel, queued key events, touches, joypads), the device's switches, the tree's input event
// mappings and the edits that scripts make between frames. A frame record runs the device's Update
// and the user's HUDTree::UpdateFromInput. The tree holds a component of each kind that takes input
// (button, check, an edit of each encoding, a clicked and a finger-scrolled list, the four slider
// types, a container with a child, a label over the button) whose actions move the focus, the
// cursor and the modal stack; the user has a camera and a main object, and AI models that handle
// every input event.
//
// The kernel, the game, the user and the tree are made once. Each input gets a new input device, an
// empty message queue and the tree as it was made (its input state, mappings and modal stack reset,
// each component's settings put back; after a destruction every component made again in order).
// A frame costs about as much as all of that (two walks of the 256 keys): an input runs at most
// eight, which keeps the target above 1,000 inputs a second and reaches every press, drag, release
// and typing sequence.
//
// Record: a code byte (its value modulo the record count) and the record's fields, little-endian;
// positions are 16-bit, 1/16384 of the window's half size. A record cut short ends the input.
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIHandler.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "support/FakeInputSource.h"
#include "support/HUDTreeTestAccess.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace Corvane::EngineCore;

namespace {

// What a host or the platform sets and this platform's device never does from outside
struct DeviceAccess : INPDevice
{
    static constexpr bool INPDevice::*pJoypadHandled = &DeviceAccess::bJoypadHandled;
    static constexpr bool INPDevice::*pMultiTouchHandled = &DeviceAccess::bMultiTouchHandled;
    static constexpr bool INPDevice::*pWheelAvailable = &DeviceAccess::bMouseWheelAvailable;
    static constexpr Joypad (INPDevice::*pJoypads)[kJoypadCount] = &DeviceAccess::aJoypads;
};

const char *const kHandlers[] =
{
    "onMouseMove", "onMouseButtonDown", "onMouseButtonUp", "onMouseWheel", "onKeyboardKeyDown", "onKeyboardKeyUp",
    "onJoypadStickMove", "onJoypadMove", "onJoypadIRMove", "onJoypadIRPointerMove", "onJoypadButtonDown",
    "onJoypadButtonUp", "onJoypadButtonPressureChange", "onTouchSequenceBegin", "onTouchSequenceChange", "onTouchSequenceEnd",
};

// The user's tree, built once; Restore puts back between inputs what an input may have changed
struct Tree
{
    enum Part { kContainer, kChild, kButton, kCheck, kEdit, kEditUTF8, kList, kFingerList, kSlider0, kSlider1, kSlider2, kSlider3, kLabel, kPartCount };
    struct Spec { const char *pTag; uint8_t iType; float x, y, w, h; };
    static constexpr uint8_t kContainerType = HUDElement::kComponentTypeContainer, kButtonType = HUDElement::kComponentTypeButton,
                             kListType = HUDElement::kComponentTypeList, kSliderType = HUDElement::kComponentTypeSlider;
    static constexpr Spec kSpecs[kPartCount] =
    {
        { "m",  kContainerType, 0.5f, 0.5f, 0.4f, 0.4f },       { "m.b", kButtonType, 0.0f, 0.0f, 0.5f, 0.5f },
        { "b",  kButtonType, 0.0f, 0.0f, 0.3f, 0.3f },          { "c", HUDElement::kComponentTypeCheck, -0.5f, 0.5f, 0.3f, 0.2f },
        { "e",  HUDElement::kComponentTypeEdit, -0.5f, -0.5f, 0.4f, 0.2f }, { "u", HUDElement::kComponentTypeEdit, -0.5f, -0.8f, 0.4f, 0.2f },
        { "l",  kListType, 0.5f, -0.5f, 0.4f, 0.4f },           { "f", kListType, 0.8f, 0.0f, 0.3f, 0.6f },
        { "s0", kSliderType, 0.0f, -0.8f, 0.6f, 0.1f },         { "s1", kSliderType, 0.0f, 0.8f, 0.6f, 0.1f },
        { "s2", kSliderType, -0.9f, 0.0f, 0.1f, 0.6f },         { "s3", kSliderType, -0.75f, 0.0f, 0.1f, 0.6f },
        { "x",  HUDElement::kComponentTypeLabel, 0.1f, 0.1f, 0.3f, 0.3f },
    };
    enum Handler { kEnter, kLeave, kGain, kLoose, kKeyUp, kKeyDown, kHandlerCount };

    HUDTree    *t = nullptr;
    HUDElement *aParts[kPartCount] = { };
    HUDAction  *aHandlers[kPartCount][kHandlerCount] = { };
    HUDAction  *aKind[kPartCount][2] = { };                     // the kind's own actions
    HUDAction  *pStop = nullptr;

    HUDAction *Action( const char *pTag, const char *pWhat )
    {
        char s[32];
        std::snprintf(s, sizeof(s), "%s.%s", pTag, pWhat);
        return t->CreateAction(s);
    }
    // An action of one command, its component first when it has one; the caller adds the rest
    static HUDAction *Command( HUDAction *a, HUDAction::CommandType eCommand, const void *pTarget )
    {
        if (a == nullptr) return nullptr;
        a->BeginCommand(eCommand);
        if (pTarget) a->PushCommandArgumentPointer(pTarget);
        return a;
    }

    bool Build( HUDTree *pTree )
    {
        t = pTree;
        t->SetDefaultOnClickAction(t->CreateAction("defclick"));
        t->SetDefaultOnClickedAction(t->CreateAction("defclicked"));
        static const char *const aHandlerNames[kHandlerCount] = { "enter", "leave", "gain", "loose", "up", "down" };
        for (uint8_t i = 0; i < kPartCount; ++i)
        {
            for (uint8_t h = 0; h < kHandlerCount; ++h) aHandlers[i][h] = Action(kSpecs[i].pTag, aHandlerNames[h]);
            aKind[i][0] = Action(kSpecs[i].pTag, "kind1");
            aKind[i][1] = Action(kSpecs[i].pTag, "kind2");
        }
        return MakeAll();
    }

    // Every component as it starts, then the commands that name them, given to them again
    bool MakeAll( )
    {
        for (uint8_t i = 0; i < kPartCount; ++i) if (!Make(Part(i))) return false;
        if (!WriteCommands()) return false;
        for (uint8_t i = 0; i < kPartCount; ++i) if (!Make(Part(i))) return false;
        return true;
    }

    // The actions whose commands name components or actions, made anew for the components of now
    bool WriteCommands( )
    {
        auto Fresh = [ & ]( Part e, uint8_t k, HUDAction::CommandType eCommand, const void *pTarget )
        {
            HUDAction *&a = aKind[e][k];
            if (a) t->DestroyAction(a);
            a = Command(Action(kSpecs[e].pTag, k ? "kind2" : "kind1"), eCommand, pTarget);
            return a;
        };
        HUDAction *a;
        // The button's click moves the focus to the edit; the child's release leaves the modal mode
        if ((a = Fresh(kButton, 0, HUDAction::kCommandTypeSetFocus, aParts[kEdit])) == nullptr) return false;
        a->EndCommand();
        if ((a = Fresh(kChild, 1, HUDAction::kCommandTypeLeaveModalMode, aParts[kContainer])) == nullptr) return false;
        a->EndCommand();
        // Checking enters the container's modal mode; unchecking moves the cursor
        if ((a = Fresh(kCheck, 0, HUDAction::kCommandTypeEnterModalMode, aParts[kContainer])) == nullptr) return false;
        a->EndCommand();
        if ((a = Fresh(kCheck, 1, HUDAction::kCommandTypeSetCursorPosition, nullptr)) == nullptr) return false;
        a->PushCommandArgumentNumber(0.25f); a->PushCommandArgumentNumber(-0.25f); a->EndCommand();
        // The non-UTF-8 edit hides the button when changed, the UTF-8 one sets the other's text
        if ((a = Fresh(kEdit, 1, HUDAction::kCommandTypeSetVisible, aParts[kButton])) == nullptr) return false;
        a->PushCommandArgumentBoolean(false); a->EndCommand();
        if ((a = Fresh(kEditUTF8, 1, HUDAction::kCommandTypeSetEditText, aParts[kEdit])) == nullptr) return false;
        a->PushCommandArgumentString("typed"); a->EndCommand();
        // A selection in the clicked list deactivates a slider; a change of s2 moves it
        if ((a = Fresh(kList, 0, HUDAction::kCommandTypeSetActive, aParts[kSlider0])) == nullptr) return false;
        a->PushCommandArgumentBoolean(false); a->EndCommand();
        if ((a = Fresh(kSlider2, 1, HUDAction::kCommandTypeSetPosition, aParts[kSlider2])) == nullptr) return false;
        a->PushCommandArgumentNumber(-90.0f); a->PushCommandArgumentNumber(50.0f); a->EndCommand();
        // An action that stops the button's click action
        if (pStop) t->DestroyAction(pStop);
        if ((pStop = Command(t->CreateAction("stop"), HUDAction::kCommandTypeStopAction, aKind[kButton][0])) == nullptr) return false;
        pStop->EndCommand();
        return true;
    }

    // A component of the part as it starts, made again after a script destroyed it
    bool Make( Part e )
    {
        const Spec &o = kSpecs[e];
        HUDElement *p = aParts[e];
        if (p == nullptr && (p = aParts[e] = t->CreateElement(o.iType, o.pTag)) == nullptr) return false;
        if (e == kChild && aParts[kContainer]) aParts[kContainer]->ContainerAddChild(p);
        p->SetVisible(true);
        p->SetActive(true);
        p->SetFocusable(o.iType != HUDElement::kComponentTypeLabel);
        p->SetOpacity(255);
        p->SetRotation(0.0f);
        p->SetPosition(Vector2(o.x, o.y));
        p->SetSize(Vector2(o.w, o.h));
        HUDAction *const *h = aHandlers[e];
        p->SetEventHandlerOnMouseEnter(h[kEnter]);
        p->SetEventHandlerOnMouseLeave(h[kLeave]);
        p->SetEventHandlerOnGainFocus(h[kGain]);
        p->SetEventHandlerOnLooseFocus(h[kLoose]);
        p->SetEventHandlerOnKeyUp(h[kKeyUp]);
        p->SetEventHandlerOnKeyDown(h[kKeyDown]);
        switch (o.iType)
        {
        case HUDElement::kComponentTypeButton:
            p->ButtonSetOnClickAction(aKind[e][0]);
            p->ButtonSetOnClickedAction(aKind[e][1]);
            break;
        case HUDElement::kComponentTypeCheck:
            p->CheckSetChecked(false);
            p->CheckSetOnCheckedAction(aKind[e][0]);
            p->CheckSetOnUncheckedAction(aKind[e][1]);
            break;
        case HUDElement::kComponentTypeEdit:
            p->EditSetTextEncoding(e == kEditUTF8 ? 1 : 0);
            p->EditSetMaxLength(1024);
            p->EditSetText(String(e == kEditUTF8 ? "\xc3\xa9t\xc3\xa9" : ""));
            p->EditSetOnChangedAction(aKind[e][1]);
            break;
        case kListType:
            p->ListRemoveAllItems();
            p->ListSetItemsHeight(0.25f);
            p->ListSetVScrollBarWidth(0.1f);
            for (int i = 0; i < 12; ++i) p->ListAddItem(String("item"));
            p->ListSetVScrollPos(0.0f);
            p->ListSetVScrollVelocity(0.0f);
            p->ListEnableMouseScrollWheel(e == kList);
            p->ListEnableFingerScrolling(e == kFingerList);
            p->ListSetOnSelectionChangedAction(aKind[e][0]);
            break;
        case kSliderType:
        {
            const uint8_t i = uint8_t(e - kSlider0);
            p->SliderSetType(i);
            p->SliderSetRange(int16_t(i == 3 ? -32768 : 0), int16_t(i == 3 ? 32767 : 100));
            p->SliderSetValue(0);
            p->SliderSetOnChangedAction(aKind[e][1]);
            break;
        }
        default: break;
        }
        return true;
    }

    // Between inputs: no action running, the input state as new, every component as it starts
    bool Restore( )
    {
        t->StopAllActions(false);
        HUDTreeTestAccess::ResetInput(t);
        // After a destruction all are made again in the first order (the later one is drawn and hit on
        // top), and the commands that named them are written again
        bool bDestroyed = false;
        for (HUDElement *p : aParts) bDestroyed = bDestroyed || p == nullptr;
        if (!bDestroyed)
        {
            for (uint8_t i = 0; i < kPartCount; ++i) if (!Make(Part(i))) return false;
            return true;
        }
        for (uint8_t i = kPartCount; i-- > 0; ) Destroy(Part(i));
        return MakeAll();
    }

    // A script's destruction: the component and its children
    void Destroy( Part e )
    {
        if (aParts[e] == nullptr) return;
        t->DestroyElement(aParts[e]);
        for (HUDElement *&p : aParts) if (p && !t->IsElementValid(p)) p = nullptr;
    }
};

// The kernel, the user with its AI, its main object and camera, and its tree: made once
struct World
{
    World( )
    {
        Kernel &k = *Kernel::GetInstance();
        k.Init(Kernel::kModeClient);
        pGame = k.pGameFactory->CreateEmptyGame();
        k.pCurrentGame = pGame;
        pUser = pGame ? pGame->CreatePlayer(1, 0, 0) : nullptr;
        if (pUser == nullptr) return;
        // Model A handles every event, B only the key presses (and the moves as a custom handler)
        for (const char *pName : { "AI/A", "AI/B" })
        {
            AIModel *m = static_cast<AIModel *>(k.pResourceFactory->CreatePersistantResource(Resource::kTypeAIModel, String(pName)));
            if (m == nullptr) return;
            aModels[pName[3] - 'A'] = m;
        }
        for (const char *p : kHandlers) aModels[0]->AddEmptyHandler(String(p))->SetAsEmpty(true);
        aModels[1]->AddEmptyHandler(String("onKeyboardKeyDown"))->SetAsEmpty(true);
        AIHandler *h = aModels[1]->AddEmptyHandler(String("onMouseMove"));
        h->SetAsEmpty(true);
        h->SetAsCustom(true);
        pUser->GetAIController()->AddAIInstance(aModels[0]);
        pUser->GetAIController()->AddAIInstance(aModels[1]);
        // A main object with B, a camera for the pick rays
        pObject = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x80000020u);
        if (pObject && pObject->CreateAIController()) pObject->GetAIController()->AddAIInstance(aModels[1]);
        pUser->SetMainObject(pObject);
        pCamera = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0x80000030u);
        if (pCamera && pCamera->GetCameraAttributes()) pCamera->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
        pUser->SetMainCamera(pCamera);
        // The layout's unmodified characters: letters and digits
        for (uint16_t i = 0; i < 26; ++i) oSource.aLayout['a' + i] = uint16_t(4 + i);
        for (uint16_t i = 0; i < 10; ++i) oSource.aLayout['0' + i] = uint16_t(i == 0 ? 39 : 29 + i);
        INPDevice::SetWindow(&iWindow);
        bReady = pUser->GetHUDTree() != nullptr && oTree.Build(pUser->GetHUDTree());
    }

    FakeInputSource oSource;
    Tree        oTree;
    int         iWindow     = 0;
    Game       *pGame       = nullptr;
    GamePlayer *pUser       = nullptr;
    AIModel    *aModels[2]  = { };
    Object     *pObject     = nullptr;
    Object     *pCamera     = nullptr;
    bool        bReady      = false;
};

// The recording's reader
struct Reader
{
    const uint8_t *p;
    size_t n;
    bool Take( size_t k ) { if (n < k) { n = 0; return false; } return true; }
    uint8_t U8( ) { const uint8_t v = *p; ++p; --n; return v; }
    uint16_t U16( ) { const uint16_t v = uint16_t(p[0] | p[1] << 8); p += 2; n -= 2; return v; }
    uint32_t U32( ) { const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; p += 4; n -= 4; return v; }
    float Position( ) { return float(int16_t(U16())) / 16384.0f; }
    float Raw( ) { const uint32_t u = U32(); float f; std::memcpy(&f, &u, 4); return f; }
};

enum Record : uint8_t
{
    kFrame,             // flags: 1 no focus, 2 a frame of the tree's actions after it
    kKeyDown,           // scancode u16, keycode u32, repeat u8: the window system's
    kKeyUp,             // scancode u16, keycode u32
    kText,              // length u8 (at most 31), the UTF-8 bytes
    kWheel,             // steps: position
    kFocus,             // gained u8
    kPointer,           // x, y: i16 pixels of a 100 x 100 client area; buttons u8
    kHostMove,          // x, y: positions
    kHostMoveRaw,       // x, y: f32, any bits
    kHostButton,        // button u8, down u8
    kHostWheel,         // steps: position
    kKeyState,          // key u8, down u8: the key bits
    kQueuedKey,         // character u16, key u8, down u8: a host's queued key event
    kSwitches,          // bits u8: mouse, keyboard, key queue, virtual mouse, joypads, touches, wheel, pointer inside
    kVirtualMouse,      // x, y: positions; button 0 u8
    kStick,             // joypad u8, stick u8, x, y: positions
    kPressure,          // joypad u8, button u8, pressure: position
    kAxis,              // joypad u8, axis u8, x, y, z: positions
    kIRPoint,           // joypad u8, point u8, x, y, z: positions
    kTouch,             // touch u8, status u8, status u8, x, y: positions
    kRotation,          // degrees: i16
    kMapping,           // event type u8, code u16, target u8, model u8
    kEdit,              // part u8, edit u8, value u8: what a script does between frames
    kWindow,            // read u8: the window's input is read (the player), or only the host's records (a host)
    kRecordCount
};

void Switches( INPDevice &d, uint8_t b )
{
    if (b & 1) d.EnableMouseHandling(); else d.DisableMouseHandling();
    if (b & 2) d.EnableKeyboardHandling(); else d.DisableKeyboardHandling();
    if (b & 4) d.EnableKeyboardEventQueueHandling(); else d.DisableKeyboardEventQueueHandling();
    if (b & 8) d.EnableVirtualMouseHandling(); else d.DisableVirtualMouseHandling();
    d.*DeviceAccess::pJoypadHandled = (b & 16) != 0;
    d.*DeviceAccess::pMultiTouchHandled = (b & 32) != 0;
    d.*DeviceAccess::pWheelAvailable = (b & 64) != 0;
    d.ExternalSetMouseInsideWindow((b & 128) != 0);
}

// A script's change between frames
void Edit( Tree &o, uint8_t iPart, uint8_t iEdit, uint8_t v )
{
    HUDTree *t = o.t;
    HUDElement *e = o.aParts[iPart % Tree::kPartCount];
    switch (iEdit % 16)
    {
    case 0:  if (e) e->SetVisible(v & 1); break;
    case 1:  if (e) e->SetActive(v & 1); break;
    case 2:  if (e) e->SetFocusable(v & 1); break;
    case 3:  if (e) e->SetOpacity(v); break;
    case 4:  if (e) e->SetPosition(Vector2(float(int8_t(v)) / 64.0f, float(int8_t(v * 37)) / 64.0f)); break;
    case 5:  if (e) e->SetSize(Vector2(float(v & 15) / 8.0f, float(v >> 4) / 8.0f)); break;
    case 6:  if (e) e->SetRotation(float(v) / 16.0f); break;
    case 7:  if (e) t->EnterModalLoop(e); break;
    case 8:  if (e) t->LeaveModalLoop(e); break;
    case 9:  t->SetFocusedElement(e); break;
    case 10: o.Destroy(Tree::Part(iPart % Tree::kPartCount)); break;
    case 11: if (e && e->GetType() == HUDElement::kComponentTypeList) { if (v & 1) e->ListRemoveItemAt(v >> 1); else e->ListAddItem(String("new")); } break;
    case 12: if (e && e->GetType() == HUDElement::kComponentTypeSlider) e->SliderSetRange(int16_t(int8_t(v) * 300), int16_t(v * 7)); break;
    case 13: if (e && e->GetType() == HUDElement::kComponentTypeEdit) e->EditSetMaxLength(v); break;
    case 14: t->SetCursorPosition(Vector2(float(int8_t(v)) / 100.0f, float(int8_t(v * 13)) / 100.0f)); break;
    default: t->CallAction(o.pStop); break;
    }
}

constexpr uint32_t kMaxFrames = 8;

// Field sizes after the code byte, by record
const uint8_t kSizes[kRecordCount] = { 1, 7, 6, 1, 2, 1, 5, 4, 8, 2, 2, 2, 4, 1, 5, 6, 4, 8, 8, 7, 2, 5, 3, 1 };

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > 4096) return 0;
    Log::Enable(false);
    static World w;
    if (!w.bReady) return 0;
    Kernel &k = *Kernel::GetInstance();

    // What an input changes: the device (a new one), the tree, the queued messages, the source's script
    INPDevice d;
    INPDevice *pKernelDevice = k.pINPDevice;
    k.pINPDevice = &d;
    w.pGame->GetMessageManager()->Reset();
    FakeInputSource &s = w.oSource;
    s.bFocus = true;
    s.iCursorX = s.iCursorY = 50;
    s.iButtons = 0;
    s.aDown.clear();
    s.aWarps.clear();
    s.Detach();                                                 // events left queued while no window was read
    INPDevice::SetWindow(&w.iWindow);
    Tree &o = w.oTree;
    if (o.Restore())
    {
        d.EnableMouseHandling();
        d.EnableKeyboardHandling();
        HUDTree *t = o.t;
        Reader r { pData, iSize };
        uint32_t iFrames = 0;
        while (r.n > 0 && iFrames < kMaxFrames)
        {
            const uint8_t iCode = uint8_t(r.U8() % kRecordCount);
            if (!r.Take(kSizes[iCode])) break;
            switch (iCode)
            {
            case kFrame:
            {
                const uint8_t f = r.U8();
                d.Update();
                t->UpdateFromInput(f & 1);
                if (f & 2) t->RunOneFrame(0.02f);
                ++iFrames;
                break;
            }
            case kKeyDown: { const uint16_t c = r.U16(); const uint32_t kc = r.U32(); s.KeyDown(c, kc, r.U8() & 1); break; }
            case kKeyUp: { const uint16_t c = r.U16(); s.KeyUp(c, r.U32()); break; }
            case kText:
            {
                char a[InputSource::kTextSize] = { };
                const uint8_t n = uint8_t(r.U8() % InputSource::kTextSize);
                if (!r.Take(n)) break;
                for (uint8_t i = 0; i < n; ++i) a[i] = char(r.U8());
                s.Text(a);
                break;
            }
            case kWheel: s.Wheel(r.Position()); break;
            case kFocus: if (r.U8() & 1) s.FocusGained(); else s.FocusLost(); break;
            case kPointer: s.iCursorX = int16_t(r.U16()); s.iCursorY = int16_t(r.U16()); s.iButtons = r.U8(); break;
            case kHostMove: { const float x = r.Position(); d.ExternalSetMousePos(Vector2(x, r.Position())); break; }
            case kHostMoveRaw: { const float x = r.Raw(); d.ExternalSetMousePos(Vector2(x, r.Raw())); break; }
            case kHostButton: { const uint8_t b = r.U8(); d.ExternalSetMouseButtonState(b, r.U8() & 1); break; }
            case kHostWheel: d.ExternalSetMouseWheelDelta(0.0f, r.Position()); break;
            case kKeyState: { const uint8_t i = r.U8(); d.SetKeyState(i, r.U8() & 1); break; }
            case kQueuedKey:
            {
                INPDevice::KeyboardEvent e;
                e.iCharacter = r.U16();
                e.iKey = r.U8();
                e.iDown = r.U8();
                d.PushKeyboardEvent(&e);
                break;
            }
            case kSwitches: Switches(d, r.U8()); break;
            case kVirtualMouse:
            {
                const float x = r.Position(), y = r.Position();
                d.SetVirtualMousePos(Vector2(x, y));
                d.SetVirtualMouseButtonState(0, r.U8() & 1);
                break;
            }
            case kStick: { const uint8_t j = r.U8(), i = r.U8(); const float x = r.Position(); d.ExternalSetJoypadStickAxis(j, i, Vector2(x, r.Position())); break; }
            case kPressure: { const uint8_t j = r.U8(), i = r.U8(); d.ExternalSetJoypadButtonPressure(j, i, r.Position()); break; }
            case kAxis:
            {
                const uint8_t j = r.U8(), i = r.U8();
                const float x = r.Position(), y = r.Position();
                d.ExternalSetJoypadAxis(j, i, Vector3(x, y, r.Position()));
                break;
            }
            case kIRPoint:
            {
                const uint8_t j = r.U8(), i = r.U8();
                const float x = r.Position(), y = r.Position(), z = r.Position();
                if (j < INPDevice::kJoypadCount && i < INPDevice::kJoypadIRPointCount) (d.*DeviceAccess::pJoypads)[j].aIRPoints[i].Set(x, y, z);
                break;
            }
            case kTouch:
            {
                const uint8_t i = r.U8(), a = r.U8(), b = r.U8();
                const float x = r.Position();
                d.ExternalSetTouchState(i, a, b, Vector2(x, r.Position()));
                break;
            }
            case kRotation: d.SetViewportRotation(int16_t(r.U16())); break;
            case kMapping:
            {
                const uint8_t e = r.U8();
                const uint16_t c = r.U16();
                const uint8_t iTarget = r.U8(), m = r.U8();
                t->ForwardInputEvent(HUDTree::InputEventType(e % 10), c, iTarget, String(m & 1 ? "B" : "A"));
                break;
            }
            case kEdit: { const uint8_t i = r.U8(), e = r.U8(); Edit(o, i, e, r.U8()); break; }
            case kWindow:
            {
                // The readers attach when handling is switched on again
                const bool bMouse = d.IsMouseHandled(), bKeyboard = d.IsKeyboardHandled();
                d.DisableMouseHandling();
                d.DisableKeyboardHandling();
                INPDevice::SetWindow(r.U8() & 1 ? &w.iWindow : nullptr);
                if (bMouse) d.EnableMouseHandling();
                if (bKeyboard) d.EnableKeyboardHandling();
                break;
            }
            default: break;
            }
        }
        // What is still queued is read by one more frame
        d.Update();
        t->UpdateFromInput(false);
        t->FinishAllActions(false);
    }
    k.pINPDevice = pKernelDevice;
    return 0;
}
