/*
 * Replays queued input events in order and answers polled queries from public fields that the test
 * sets. Push appends an event and PollEvent takes the oldest, while focus, pointer and button
 * queries read their fields directly and so can run ahead of the queue. Keyboard takes plain
 * functions, which reach the live instance through pCurrent.
 */
#include "support/FakeInputSource.h"

#include "Platform/Keyboard.h"

#include <cstring>

using namespace Corvane::EngineCore;

namespace {

FakeInputSource *pCurrent = nullptr;

bool IsDown( uint16_t iScancode )
{
    return pCurrent && pCurrent->aDown.count(iScancode) != 0;
}

uint16_t ScancodeOf( uint32_t iCharacter )
{
    if (pCurrent == nullptr) return Keyboard::kScancodeUnknown;
    auto i = pCurrent->aLayout.find(iCharacter);
    // Looking up with find keeps a query for an unmapped character from adding an entry to the
    // test's layout.
    return i == pCurrent->aLayout.end() ? uint16_t(Keyboard::kScancodeUnknown) : i->second;
}

} // namespace

FakeInputSource::FakeInputSource( )
{
    pCurrent = this;
    InputSource::Install(this);
    Keyboard::SetScancodeSource(IsDown, ScancodeOf);
}

FakeInputSource::~FakeInputSource( )
{
    Keyboard::SetScancodeSource(nullptr, nullptr);
    InputSource::Install(nullptr);
    pCurrent = nullptr;
}

bool FakeInputSource::Attach( void *pWindow )
{
    // A refused attach leaves the previous window and the count as they were.
    if (bRefuseAttach || pWindow == nullptr) return false;
    pAttached = pWindow;
    ++iAttachCount;
    return true;
}

void FakeInputSource::Detach( )
{
    pAttached = nullptr;
    ++iDetachCount;
    // Events not yet polled are dropped, so they cannot show up after a later attach.
    aEvents.clear();
}

bool FakeInputSource::PollEvent( Event &oOut )
{
    if (aEvents.empty()) return false;
    oOut = aEvents.front();
    aEvents.pop_front();
    return true;
}

bool FakeInputSource::GetCursorPos( int32_t &x, int32_t &y )
{
    x = iCursorX;
    y = iCursorY;
    return bCursorKnown;
}

bool FakeInputSource::GetClientRect( int32_t &x, int32_t &y, int32_t &iWidth, int32_t &iHeight )
{
    x = iClientX;
    y = iClientY;
    iWidth = iClientWidth;
    iHeight = iClientHeight;
    return bClientKnown && pAttached != nullptr;
}

bool FakeInputSource::WarpPointer( int32_t x, int32_t y )
{
    if (pAttached == nullptr) return false;
    aWarps.push_back({ x, y });
    // The target is relative to the client area: with its origin at (50, 20), a warp to (10, 5)
    // puts the cursor at (60, 25). Nothing is clamped.
    iCursorX = iClientX + x;
    iCursorY = iClientY + y;
    return true;
}

void FakeInputSource::KeyDown( uint16_t iScancode, uint32_t iKeycode, bool bRepeat )
{
    Push(Event::kKeyDown, iScancode, iKeycode, bRepeat);
}

void FakeInputSource::KeyUp( uint16_t iScancode, uint32_t iKeycode )
{
    Push(Event::kKeyUp, iScancode, iKeycode, false);
}

void FakeInputSource::Text( const char *pUTF8 )
{
    Event &e = Push(Event::kText, 0, 0, false);
    std::strncpy(e.aText, pUTF8, sizeof(e.aText) - 1);
}

void FakeInputSource::Wheel( float fY, float fX )
{
    Event &e = Push(Event::kWheel, 0, 0, false);
    e.fWheelX = fX;
    e.fWheelY = fY;
}

void FakeInputSource::FocusGained( )
{
    Push(Event::kFocusGained, 0, 0, false);
    // Takes effect at once, so HasFocus changes before the queued event is polled.
    bFocus = true;
}

void FakeInputSource::FocusLost( )
{
    Push(Event::kFocusLost, 0, 0, false);
    bFocus = false;
}

FakeInputSource::Event &FakeInputSource::Push( Event::Kind eKind, uint16_t iScancode, uint32_t iKeycode, bool bRepeat )
{
    Event e;
    e.eKind = eKind;
    e.iScancode = iScancode;
    e.iKeycode = iKeycode;
    e.bRepeat = bRepeat;
    aEvents.push_back(e);
    // Callers fill in further fields through this reference; it holds until the event is polled or
    // Detach clears the queue.
    return aEvents.back();
}
