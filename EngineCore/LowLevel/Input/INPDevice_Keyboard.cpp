// The keyboard of the input device: key translation, the event queue and the polled key state.
#include "EngineCore/LowLevel/Input/INPDevice.h"

#include "EngineCore/LowLevel/Core/Unicode.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"

namespace Corvane { namespace EngineCore {

namespace {

// Keys that a scancode gives whatever the layout; the keypad's also give their character.
struct FixedRow { uint16_t iScancode; uint8_t iKey; char cCharacter; };

constexpr FixedRow kFixedRows[] =
{
    { Keyboard::kScancodeLCtrl,       INPDevice::kKeyLControl,    0   },
    { Keyboard::kScancodeRCtrl,       INPDevice::kKeyRControl,    0   },
    { Keyboard::kScancodeLShift,      INPDevice::kKeyLShift,      0   },
    { Keyboard::kScancodeRShift,      INPDevice::kKeyRShift,      0   },
    { Keyboard::kScancodeUp,          INPDevice::kKeyUp,          0   },
    { Keyboard::kScancodeDown,        INPDevice::kKeyDown,        0   },
    { Keyboard::kScancodeRight,       INPDevice::kKeyRight,       0   },
    { Keyboard::kScancodeLeft,        INPDevice::kKeyLeft,        0   },
    { Keyboard::kScancodeEscape,      INPDevice::kKeyEscape,      0   },
    { Keyboard::kScancodeReturn,      INPDevice::kKeyReturn,      0   },
    { Keyboard::kScancodeSpace,       INPDevice::kKeySpace,       0   },
    { Keyboard::kScancodePageUp,      INPDevice::kKeyPageUp,      0   },
    { Keyboard::kScancodePageDown,    INPDevice::kKeyPageDown,    0   },
    { Keyboard::kScancodeHome,        INPDevice::kKeyHome,        0   },
    { Keyboard::kScancodeEnd,         INPDevice::kKeyEnd,         0   },
    { Keyboard::kScancodeInsert,      INPDevice::kKeyInsert,      0   },
    { Keyboard::kScancodeDelete,      INPDevice::kKeyDelete,      0   },
    { Keyboard::kScancodeTab,         INPDevice::kKeyTab,         0   },
    { Keyboard::kScancodeF1 + 0,      INPDevice::kKeyF1 + 0,      0   },
    { Keyboard::kScancodeF1 + 1,      INPDevice::kKeyF1 + 1,      0   },
    { Keyboard::kScancodeF1 + 2,      INPDevice::kKeyF1 + 2,      0   },
    { Keyboard::kScancodeF1 + 3,      INPDevice::kKeyF1 + 3,      0   },
    { Keyboard::kScancodeF1 + 4,      INPDevice::kKeyF1 + 4,      0   },
    { Keyboard::kScancodeF1 + 5,      INPDevice::kKeyF1 + 5,      0   },
    { Keyboard::kScancodeF1 + 6,      INPDevice::kKeyF1 + 6,      0   },
    { Keyboard::kScancodeF1 + 7,      INPDevice::kKeyF1 + 7,      0   },
    { Keyboard::kScancodeF1 + 8,      INPDevice::kKeyF1 + 8,      0   },
    { Keyboard::kScancodeF1 + 9,      INPDevice::kKeyF1 + 9,      0   },
    { Keyboard::kScancodeF1 + 10,     INPDevice::kKeyF11,         0   },
    { Keyboard::kScancodeF1 + 11,     INPDevice::kKeyF12,         0   },
    { Keyboard::kScancodePad0,        INPDevice::kKeyPad0,        '0' },
    { Keyboard::kScancodePad1 + 0,    INPDevice::kKeyPad0 + 1,    '1' },
    { Keyboard::kScancodePad1 + 1,    INPDevice::kKeyPad0 + 2,    '2' },
    { Keyboard::kScancodePad1 + 2,    INPDevice::kKeyPad0 + 3,    '3' },
    { Keyboard::kScancodePad1 + 3,    INPDevice::kKeyPad0 + 4,    '4' },
    { Keyboard::kScancodePad1 + 4,    INPDevice::kKeyPad0 + 5,    '5' },
    { Keyboard::kScancodePad1 + 5,    INPDevice::kKeyPad0 + 6,    '6' },
    { Keyboard::kScancodePad1 + 6,    INPDevice::kKeyPad0 + 7,    '7' },
    { Keyboard::kScancodePad1 + 7,    INPDevice::kKeyPad0 + 8,    '8' },
    { Keyboard::kScancodePad1 + 8,    INPDevice::kKeyPad9,        '9' },
    { Keyboard::kScancodeBackspace,   INPDevice::kKeyBackspace,   0   },
    { Keyboard::kScancodeLAlt,        INPDevice::kKeyLAlt,        0   },
    { Keyboard::kScancodeRAlt,        INPDevice::kKeyRAlt,        0   },
    { Keyboard::kScancodeMenu,        INPDevice::kKeyMenu,        0   },
    { Keyboard::kScancodePadMultiply, INPDevice::kKeyPadMultiply, '*' },
    { Keyboard::kScancodePadPlus,     INPDevice::kKeyPadAdd,      '+' },
    { Keyboard::kScancodePadMinus,    INPDevice::kKeyPadSubtract, '-' },
    { Keyboard::kScancodePadDivide,   INPDevice::kKeyPadDivide,   '/' },
    { Keyboard::kScancodePadPeriod,   INPDevice::kKeyPadDecimal,  '.' },
};

// The by-character rows, keyed by the character's Windows-1252 byte, and the way back; with the
// fixed keys' scancodes for polling.
struct KeyTables
{
    uint8_t     aKeyOfByte      [256];                  // kKeyOther: no row
    uint8_t     aByteOfKey      [256];                  // 0: not a by-character key
    uint16_t    aScancodeOfKey  [256];                  // 0: not a fixed key

    constexpr KeyTables( ) : aKeyOfByte(), aByteOfKey(), aScancodeOfKey()
    {
        for (uint8_t &k : aKeyOfByte) k = INPDevice::kKeyOther;
        const char aFirst[]  = ",!:;<=>?@[]{}()_.#/\\$";              // keys 77 to 97
        const char aSecond[] = "&-+*'`\"|";                           // keys 99 to 106
        const uint8_t aAccented[] = { 0xE8, 0xE9, 0xE0, 0xE7, 0xF9 };  // keys 107 to 111
        Row(' ', INPDevice::kKeySpace);
        for (uint8_t i = 0; i < 10; ++i) Row(uint8_t('0' + i), uint8_t(INPDevice::kKey0 + i));
        for (uint8_t i = 0; aFirst[i] != 0; ++i) Row(uint8_t(aFirst[i]), uint8_t(77 + i));
        Row(0x80, 98);
        for (uint8_t i = 0; aSecond[i] != 0; ++i) Row(uint8_t(aSecond[i]), uint8_t(99 + i));
        for (uint8_t i = 0; i < 5; ++i) Row(aAccented[i], uint8_t(107 + i));
        Row('%', 114);
        for (const FixedRow &r : kFixedRows) aScancodeOfKey[r.iKey] = r.iScancode;
    }
    constexpr void Row( uint8_t iByte, uint8_t iKey ) { aKeyOfByte[iByte] = iKey; aByteOfKey[iKey] = iByte; }
};

constexpr KeyTables kTables;

uint8_t FixedKey( uint16_t iScancode, uint16_t &iCharacter )
{
    for (const FixedRow &r : kFixedRows)
    {
        if (r.iScancode != iScancode) continue;
        iCharacter = uint16_t(uint8_t(r.cCharacter));
        return r.iKey;
    }
    iCharacter = 0;
    return INPDevice::kKeyOther;
}

// Unicode through Windows-1252 to the by-character rows.
uint8_t KeyOfCharacter( uint32_t iCharacter )
{
    if (iCharacter < 0x80) return kTables.aKeyOfByte[iCharacter];
    const uint32_t *pCodePage = GFXFont::GetCodePageTable(GFXFont::kCodePageWindows1252);
    for (uint32_t b = 0x80; b < 256; ++b)
        if (pCodePage[b] == iCharacter) return kTables.aKeyOfByte[b];
    return INPDevice::kKeyOther;
}

uint16_t FirstUTF16Unit( uint32_t iCharacter )
{
    if (iCharacter < 0x10000) return uint16_t(iCharacter);
    if (iCharacter > 0x10FFFF) return 0xFFFD;
    return uint16_t(0xD800 + ((iCharacter - 0x10000) >> 10));
}

bool IsDown( uint16_t iScancode )
{
    return iScancode != Keyboard::kScancodeUnknown && Keyboard::IsScancodeDown(iScancode);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The queue

bool INPDevice::PushKeyboardEvent( const KeyboardEvent *p )
{
    return p != nullptr && oKeyboardEvents.PushBack(*p);
}

// A key changes at most once per frame: a press and a release within one frame are handed out in
// two frames.
const INPDevice::KeyboardEvent *INPDevice::PeekNextKeyboardEvent( )
{
    if (!bKeyboardQueueHandled) return nullptr;
    const KeyboardEvent *p = oKeyboardEvents.GetFirst();
    if (p == nullptr || oKeyChanged.Get(p->iKey)) return nullptr;
    oKeyDown.Set(p->iKey, p->iDown != 0);
    oKeyChanged.Set(p->iKey, true);
    oCurrentKeyboardEvent = *p;
    oKeyboardEvents.PopFirst();
    return &oCurrentKeyboardEvent;
}

// ---------------------------------------------------------------------------------------------
// Translation of the source's key events. A key-down waits for the text that follows it: the two
// make one event. Fixed keys ignore that text; letters take their character from it; every other
// key takes its key number from it, and makes no event without it (a dead key, which the input
// method composes into the text of the next key).

void INPDevice::OnKeyDown( const InputSource::Event &e )
{
    FlushPendingKey();
    if (!IsKeyboardRead()) return;
    PendingKey p = PendingKey();
    p.bActive   = true;
    p.bRepeat   = e.bRepeat;
    p.iScancode = e.iScancode;
    p.iKey      = FixedKey(e.iScancode, p.iCharacter);
    p.bFixed    = p.iKey != kKeyOther;
    if (!p.bFixed && e.iKeycode >= 'a' && e.iKeycode <= 'z') p.iKey = uint8_t(kKeyA + (e.iKeycode - 'a'));
    oPendingKey = p;
}

// The release repeats what the press made.
void INPDevice::OnKeyUp( const InputSource::Event &e )
{
    FlushPendingKey();
    if (!IsKeyboardRead() || e.iScancode >= Keyboard::kScancodeCount) return;
    PressRecord &r = aPressed[e.iScancode];
    if (!r.bPressed) return;
    r.bPressed = false;
    const KeyboardEvent o = { r.iCharacter, r.iKey, 0 };
    oKeyboardEvents.PushBack(o);
}

void INPDevice::OnText( const char *pText )
{
    if (!IsKeyboardRead())
    {
        oPendingKey.bActive = false;
        return;
    }
    uint32_t aCharacters[InputSource::kTextSize];
    uint32_t n = 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(pText);
    while (p[0] != 0 && n < InputSource::kTextSize)
    {
        unsigned int iCode = 0;
        const uint8_t iBytes = Unicode::UTF8toUCS4(p, &iCode);
        if (iBytes == 0) { ++p; continue; }         // not UTF-8: skipped
        aCharacters[n++] = iCode;
        p += iBytes;
    }
    if (n == 0)
    {
        FlushPendingKey();
        return;
    }
    uint32_t i = 0;
    if (oPendingKey.bActive)
    {
        const PendingKey k = oPendingKey;
        oPendingKey.bActive = false;
        if (k.bRepeat) return;                      // a held key's text again
        const uint32_t c = aCharacters[i++];
        if (k.bFixed)                   PushKey(k.iScancode, k.iKey, k.iCharacter);
        else if (k.iKey != kKeyOther)   PushKey(k.iScancode, k.iKey, FirstUTF16Unit(c));
        else                            PushKey(k.iScancode, KeyOfCharacter(c), FirstUTF16Unit(c));
    }
    // Characters no key-down owns (an input method's commit)
    for (; i < n; ++i) PushOtherCharacter(aCharacters[i]);
}

void INPDevice::FlushPendingKey( )
{
    if (!oPendingKey.bActive) return;
    const PendingKey k = oPendingKey;
    oPendingKey.bActive = false;
    if (k.bRepeat) return;
    if (k.bFixed)                   PushKey(k.iScancode, k.iKey, k.iCharacter);
    else if (k.iKey != kKeyOther)   PushKey(k.iScancode, k.iKey, 0);
}

void INPDevice::PushKey( uint16_t iScancode, uint8_t iKey, uint16_t iCharacter )
{
    const KeyboardEvent o = { iCharacter, iKey, 0x80 };
    oKeyboardEvents.PushBack(o);
    if (iScancode < Keyboard::kScancodeCount) aPressed[iScancode] = { iCharacter, iKey, true };
}

void INPDevice::PushOtherCharacter( uint32_t iCharacter )
{
    const KeyboardEvent o = { FirstUTF16Unit(iCharacter), kKeyOther, 0x80 };
    oKeyboardEvents.PushBack(o);
    const KeyboardEvent r = { o.iCharacter, kKeyOther, 0 };
    oKeyboardEvents.PushBack(r);
}

// ---------------------------------------------------------------------------------------------
// Polling, without a keyboard reader: fixed keys by scancode, letters by the key that makes them,
// the other characters by the key that makes them without Shift, Control or Alt (a character
// that needs one reads as up).

void INPDevice::PollKeyboard( )
{
    if (!bKeyboardHandled || bKeyboardReader || !bWindowFocused) return;
    const bool bModified = IsDown(Keyboard::kScancodeLShift) || IsDown(Keyboard::kScancodeRShift) ||
                           IsDown(Keyboard::kScancodeLCtrl)  || IsDown(Keyboard::kScancodeRCtrl)  ||
                           IsDown(Keyboard::kScancodeLAlt)   || IsDown(Keyboard::kScancodeRAlt);
    const uint32_t *pCodePage = GFXFont::GetCodePageTable(GFXFont::kCodePageWindows1252);
    for (uint32_t k = 0; k < 256; ++k)
    {
        bool bDown = false;
        if (kTables.aScancodeOfKey[k] != 0)     bDown = IsDown(kTables.aScancodeOfKey[k]);
        else if (k <= kKeyZ)                    bDown = IsDown(Keyboard::GetScancodeOfCharacter('a' + k));
        else if (kTables.aByteOfKey[k] != 0)    bDown = !bModified && IsDown(Keyboard::GetScancodeOfCharacter(pCodePage[kTables.aByteOfKey[k]]));
        oKeyDown.Set(k, bDown);
    }
}

}} // namespace Corvane::EngineCore
