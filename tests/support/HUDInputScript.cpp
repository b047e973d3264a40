/*
 * Feeds scripted mouse, keyboard, joypad and touch input to the kernel's input device and reports
 * how the HUD tree responds. The setters change the device at once, Frame then updates it and runs
 * the dispatch, and Messages drains the AI messages that have queued up. The device belongs to the
 * kernel and outlives the script, so the constructor and destructor switch its handling on and off
 * around each test.
 */
#include "support/HUDInputScript.h"

#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/Kernel/Kernel.h"
#include "support/HUDTreeTestAccess.h"

#include <cstdio>
#include <cstring>

using namespace Corvane::EngineCore;

namespace {

// The device's switches and joypad records that this platform never sets from outside
struct DeviceAccess : INPDevice
{
    // A derived struct may name protected members, and as the pointers are of type INPDevice::*,
    // they work on the kernel's device without a cast.
    static constexpr bool INPDevice::*pJoypadHandled = &DeviceAccess::bJoypadHandled;
    static constexpr bool INPDevice::*pMultiTouchHandled = &DeviceAccess::bMultiTouchHandled;
    static constexpr bool INPDevice::*pWheelAvailable = &DeviceAccess::bMouseWheelAvailable;
    static constexpr Joypad (INPDevice::*pJoypads)[kJoypadCount] = &DeviceAccess::aJoypads;
};

// Reads the lowest byte first, one at a time, so the address needs no alignment: 01 02 00 00 gives
// 513.
uint32_t U32( const uint8_t *p ) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

} // namespace

namespace VelmoTest {

// The tree is not owned and must outlive the script. The pointer is put at the centre so that the
// position left by an earlier script does not count.
HUDInputScript::HUDInputScript( HUDTree *pTree ) : t(pTree)
{
    INPDevice &d = Device();
    d.EnableMouseHandling();
    d.EnableKeyboardHandling();
    d.ExternalSetMousePos(Vector2(0.0f, 0.0f));
}

// Everything is switched off, whether or not this script had switched it on. Clearing the queue
// keeps unread key events from the next test.
HUDInputScript::~HUDInputScript( )
{
    INPDevice &d = Device();
    d.DisableMouseHandling();
    d.DisableKeyboardHandling();
    d.DisableVirtualMouseHandling();
    d.*DeviceAccess::pJoypadHandled = false;
    d.*DeviceAccess::pMultiTouchHandled = false;
    d.*DeviceAccess::pWheelAvailable = false;
    d.ClearKeyboardEventQueue();
}

INPDevice &HUDInputScript::Device( ) const
{
    // Looked up on each call and not stored; a kernel with an input device must exist whenever a
    // method runs, the destructor included.
    return *Kernel::GetInstance()->pINPDevice;
}

HUDInputScript &HUDInputScript::MoveTo( float x, float y )          { Device().ExternalSetMousePos(Vector2(x, y)); return *this; }
HUDInputScript &HUDInputScript::Button( bool b, uint8_t i )         { Device().ExternalSetMouseButtonState(i, b); return *this; }
// Without a window the device has no wheel of its own: the host's turns count all the same
HUDInputScript &HUDInputScript::Wheel( float f )
{
    Device().*DeviceAccess::pWheelAvailable = true;
    Device().ExternalSetMouseWheelDelta(0.0f, f);
    return *this;
}
HUDInputScript &HUDInputScript::Key( uint8_t k, bool b )            { Device().SetKeyState(k, b); return *this; }

HUDInputScript &HUDInputScript::Event( uint8_t k, uint16_t c, bool b )
{
    // The state byte is 0x80 for a key going down and 0 for one going up.
    const INPDevice::KeyboardEvent e = { c, k, uint8_t(b ? 0x80 : 0) };
    Device().PushKeyboardEvent(&e);
    return *this;
}

HUDInputScript &HUDInputScript::Queue( bool b )
{
    if (b) Device().EnableKeyboardEventQueueHandling(); else Device().DisableKeyboardEventQueueHandling();
    return *this;
}

HUDInputScript &HUDInputScript::VirtualMouse( bool bOn, float x, float y, bool bButton0 )
{
    // Position and button are set in either case, so VirtualMouse(false) also moves the virtual
    // pointer to (0, 0) and releases its button 0.
    INPDevice &d = Device();
    if (bOn) d.EnableVirtualMouseHandling(); else d.DisableVirtualMouseHandling();
    d.SetVirtualMousePos(Vector2(x, y));
    d.SetVirtualMouseButtonState(0, bButton0);
    return *this;
}

HUDInputScript &HUDInputScript::Joypads( bool b )                   { Device().*DeviceAccess::pJoypadHandled = b; return *this; }
HUDInputScript &HUDInputScript::Stick( uint8_t j, uint8_t s, float x, float y ) { Device().ExternalSetJoypadStickAxis(j, s, Vector2(x, y)); return *this; }
HUDInputScript &HUDInputScript::Pressure( uint8_t j, uint8_t b, float f ) { Device().ExternalSetJoypadButtonPressure(j, b, f); return *this; }

// Writes straight into the joypad record, with no range check: j must be below kJoypadCount and p
// within the points of one joypad.
HUDInputScript &HUDInputScript::IRPoint( uint8_t j, uint8_t p, float x, float y, float z )
{
    (Device().*DeviceAccess::pJoypads)[j].aIRPoints[p].Set(x, y, z);
    return *this;
}

HUDInputScript &HUDInputScript::Touches( bool b )                   { Device().*DeviceAccess::pMultiTouchHandled = b; return *this; }
HUDInputScript &HUDInputScript::Touch( uint8_t i, uint8_t s, float x, float y ) { Device().ExternalSetTouchState(i, 0, s, Vector2(x, y)); return *this; }

std::vector<std::string> HUDInputScript::Frame( bool bNoFocus )
{
    // The order matters. Actions of the previous frame are stopped first, so that the running list
    // read at the end shows this frame's; the device is updated next, so that the dispatch sees
    // the new input.
    t->StopAllActions(false);
    Device().Update();
    t->UpdateFromInput(bNoFocus);
    std::vector<std::string> a;
    for (uint32_t i = 0; i < HUDTreeTestAccess::GetRunningCount(t); ++i)
    {
        const char *pTag = t->GetActionTag(HUDTreeTestAccess::GetRunningAt(t, i));
        // An action without a tag is listed as "?", since a string cannot be made from a null
        // pointer.
        a.push_back(pTag ? pTag : "?");
    }
    return a;
}

std::vector<std::string> HUDInputScript::Messages( )
{
    Game *g = Kernel::GetInstance()->GetCurrentGame();
    // Without a game or a message manager there is nothing to read, and the list is empty.
    if (g == nullptr || g->GetMessageManager() == nullptr) return { };
    CommandBuffer &b = g->GetMessageManager()->GetAIMessageBuffer();
    // Decoding reads the buffer's own memory and copies the texts out, so it must come before the
    // buffer is emptied.
    std::vector<std::string> a = Decode(b.GetData(), b.GetSize());
    b.Empty(false);
    return a;
}

// The message records (MessageManager.h): a record that does not decode ends the list with "?"
std::vector<std::string> HUDInputScript::Decode( const uint8_t *p, uint32_t n )
{
    std::vector<std::string> a;
    uint32_t i = 0;
    while (i + 2 <= n)
    {
        // A record is a 16-bit size, a type byte, the target, a name with its length, an argument
        // count and the tagged arguments. The size does not count its own two bytes: 20 at offset
        // 0 ends the record at 22.
        const uint32_t iSize = uint32_t(p[i]) | uint32_t(p[i + 1]) << 8;
        const uint32_t iEnd = i + 2 + iSize;
        // The shortest record is that of a user with an empty name: type 1, id 4, name length 4
        // and count 1 make 10 bytes.
        if (iEnd > n || iSize < 10) { a.push_back("?"); break; }
        uint32_t k = i + 2;
        const uint8_t iType = p[k++];
        char aText[64];
        std::string s;
        // An object target takes two 32-bit words, of which the second is printed; a user target
        // takes one.
        if (iType == MessageManager::kTypeObjectHandler) { std::snprintf(aText, sizeof(aText), "o%u", U32(p + k + 4)); k += 8; }
        else { std::snprintf(aText, sizeof(aText), "u%u", U32(p + k)); k += 4; }
        s = aText;
        const uint32_t iName = U32(p + k); k += 4;
        // Stored lengths include the closing zero, so "Hero" has length 5 and gives 4 characters.
        // A length of 0 gives an empty text.
        s += "/" + std::string(reinterpret_cast<const char *>(p + k), iName ? iName - 1 : 0) + "/";
        k += iName;
        const uint8_t iCount = p[k++];
        // Argument 0 is the handler's name; argument 1 opens the bracket and later ones follow a
        // comma.
        for (uint8_t j = 0; j < iCount && k < iEnd; ++j)
        {
            const uint8_t iTag = p[k++];
            if (iTag == MessageManager::kTagFloat)
            {
                // The four bytes are the bits of the float, so they are copied, not converted.
                float f; const uint32_t u = U32(p + k); std::memcpy(&f, &u, 4); k += 4;
                std::snprintf(aText, sizeof(aText), "%g", double(f));
                s += (j == 1 ? "(" : ",") + std::string(aText);
            }
            else if (iTag == MessageManager::kTagString)
            {
                const uint32_t iLength = U32(p + k); k += 4;
                const std::string sText(reinterpret_cast<const char *>(p + k), iLength ? iLength - 1 : 0);
                k += iLength;
                s += j == 0 ? sText : (j == 1 ? "(" : ",") + sText;
            }
            else { s += "?"; break; }
        }
        // With only the handler's name no bracket has been opened, so both are added here.
        s += iCount > 1 ? ")" : "()";
        a.push_back(s);
        // The next record is found from the stored size, not from k. An argument with an unknown
        // tag, whose length cannot be known, therefore spoils only its own record.
        i = iEnd;
    }
    return a;
}

} // namespace VelmoTest
