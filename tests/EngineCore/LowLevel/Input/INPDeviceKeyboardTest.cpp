// The keyboard of the input device over a scripted input source: key translation, the event queue
// and the polled key state.
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "Platform/Keyboard.h"
#include "support/FakeInputSource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

struct Seen
{
    uint16_t iCharacter; uint8_t iKey; uint8_t iDown;
    bool operator==( const Seen &o ) const { return iCharacter == o.iCharacter && iKey == o.iKey && iDown == o.iDown; }
};

void PrintTo( const Seen &s, std::ostream *p ) { *p << "{" << s.iCharacter << ", " << int(s.iKey) << ", " << int(s.iDown) << "}"; }

// Scancodes by their USB HID usage numbers
constexpr uint16_t kA = 4, kQ = 20, kE = 8, k1 = 30, kMinus = 45, kGrave = 53, kLShift = 225;

class INPDeviceKeyboardTest : public ::testing::Test
{
protected:
    FakeInputSource s;
    int iWindow = 0;
    INPDevice d;

    void SetUp( ) override
    {
        INPDevice::SetWindow(&iWindow);
        d.EnableMouseHandling();
        d.EnableKeyboardHandling();
    }
    void TearDown( ) override { INPDevice::SetWindow(nullptr); }

    // One frame: Update, then every event the frame may hand out
    std::vector<Seen> Frame( )
    {
        d.Update();
        std::vector<Seen> a;
        while (const INPDevice::KeyboardEvent *p = d.PeekNextKeyboardEvent()) a.push_back({ p->iCharacter, p->iKey, p->iDown });
        return a;
    }
    // Frames until one hands out nothing
    std::vector<Seen> Drain( )
    {
        std::vector<Seen> a;
        for (int i = 0; i < 200; ++i)
        {
            const std::vector<Seen> f = Frame();
            if (f.empty()) break;
            a.insert(a.end(), f.begin(), f.end());
        }
        return a;
    }
    // A press with the text that follows it, and the release
    std::vector<Seen> Type( uint16_t iScancode, uint32_t iKeycode, const char *pText )
    {
        s.KeyDown(iScancode, iKeycode);
        if (pText) s.Text(pText);
        s.KeyUp(iScancode, iKeycode);
        return Drain();
    }
};

std::vector<Seen> PressAndRelease( uint16_t c, uint8_t k )
{
    return { { c, k, 0x80 }, { c, k, 0 } };
}

} // namespace

// Each fixed key: its number from the scancode, the keypad's character, any text ignored
TEST_F(INPDeviceKeyboardTest, FixedScancodesGiveTheirKeys)
{
    struct Row { uint16_t iScancode; uint8_t iKey; char cCharacter; const char *pText; };
    const Row aRows[] = {
        { 224,  26, 0, nullptr }, { 228,  27, 0, nullptr },                         // left, right Control
        { 225,  28, 0, nullptr }, { 229,  29, 0, nullptr },                         // left, right Shift
        {  82,  30, 0, nullptr }, {  81,  31, 0, nullptr },                         // Up, Down
        {  79,  32, 0, nullptr }, {  80,  33, 0, nullptr },                         // Right, Left
        {  41,  34, 0, nullptr }, {  40,  35, 0, nullptr }, {  44,  36, 0, " " },   // Escape, Return, Space
        {  75,  37, 0, nullptr }, {  78,  38, 0, nullptr },                         // Page Up, Page Down
        {  74,  39, 0, nullptr }, {  77,  40, 0, nullptr },                         // Home, End
        {  73,  41, 0, nullptr }, {  76,  42, 0, nullptr }, {  43,  43, 0, nullptr },   // Insert, Delete, Tab
        {  58,  44, 0, nullptr }, {  59,  45, 0, nullptr }, {  60,  46, 0, nullptr }, {  61,  47, 0, nullptr },  // F1 to F4
        {  62,  48, 0, nullptr }, {  63,  49, 0, nullptr }, {  64,  50, 0, nullptr }, {  65,  51, 0, nullptr },  // F5 to F8
        {  66,  52, 0, nullptr }, {  67,  53, 0, nullptr }, {  68,  54, 0, nullptr }, {  69,  55, 0, nullptr },  // F9 to F12
        {  98,  66, '0', "0" }, {  89,  67, '1', "1" }, {  90,  68, '2', "2" }, {  91,  69, '3', "3" },        // keypad digits
        {  92,  70, '4', "4" }, {  93,  71, '5', "5" }, {  94,  72, '6', "6" }, {  95,  73, '7', "7" },
        {  96,  74, '8', "8" }, {  97,  75, '9', nullptr },                         // (with Num Lock off: no text)
        {  42,  76, 0, nullptr },                                                   // Backspace
        { 226, 112, 0, nullptr }, { 230, 113, 0, nullptr },                         // left, right Alt
        { 101, 115, 0, nullptr },                                                   // Menu
        {  85, 130, '*', "*" }, {  87, 131, '+', "+" }, {  86, 132, '-', "-" },     // keypad * + -
        {  84, 133, '/', "/" }, {  99, 134, '.', "." },                             // keypad / .
    };
    for (const Row &r : aRows)
        EXPECT_EQ(Type(r.iScancode, 0, r.pText), PressAndRelease(uint16_t(uint8_t(r.cCharacter)), r.iKey)) << r.iScancode;
}

TEST_F(INPDeviceKeyboardTest, LettersComeFromTheLayoutKeycode)
{
    for (uint8_t i = 0; i < 26; ++i)
    {
        const char aText[2] = { char('a' + i), 0 };
        // The scancode says nothing: a layout puts letters anywhere
        EXPECT_EQ(Type(kMinus, uint32_t('a' + i), aText), PressAndRelease(uint16_t('a' + i), i)) << aText;
    }
    EXPECT_EQ(Type(kA, 'q', "Q"), PressAndRelease('Q', 16));                          // shifted
    EXPECT_EQ(Type(kA, 'a', nullptr), PressAndRelease(0, 0));                         // with Control: no text
}

// Every other key takes its number from its character: Unicode, then Windows-1252, then the rows
TEST_F(INPDeviceKeyboardTest, OtherKeysTakeTheirNumberFromTheirCharacter)
{
    struct Row { const char *pText; uint8_t iKey; uint16_t iCharacter; };
    const Row aRows[] = {
        { " ", 36, 0x20 },
        { "0", 56, '0' }, { "1", 57, '1' }, { "2", 58, '2' }, { "3", 59, '3' }, { "4", 60, '4' },
        { "5", 61, '5' }, { "6", 62, '6' }, { "7", 63, '7' }, { "8", 64, '8' }, { "9", 65, '9' },
        { ",", 77, ',' }, { "!", 78, '!' }, { ":", 79, ':' }, { ";", 80, ';' }, { "<", 81, '<' },
        { "=", 82, '=' }, { ">", 83, '>' }, { "?", 84, '?' }, { "@", 85, '@' }, { "[", 86, '[' },
        { "]", 87, ']' }, { "{", 88, '{' }, { "}", 89, '}' }, { "(", 90, '(' }, { ")", 91, ')' },
        { "_", 92, '_' }, { ".", 93, '.' }, { "#", 94, '#' }, { "/", 95, '/' }, { "\\", 96, '\\' },
        { "$", 97, '$' },
        { "\xE2\x82\xAC", 98, 0x20AC },                                                // euro: 0x80 in Windows-1252
        { "&", 99, '&' }, { "-", 100, '-' }, { "+", 101, '+' }, { "*", 102, '*' }, { "'", 103, '\'' },
        { "`", 104, '`' }, { "\"", 105, '"' }, { "|", 106, '|' },
        { "\xC3\xA8", 107, 0xE8 }, { "\xC3\xA9", 108, 0xE9 }, { "\xC3\xA0", 109, 0xE0 },   // è é à
        { "\xC3\xA7", 110, 0xE7 }, { "\xC3\xB9", 111, 0xF9 },                              // ç ù
        { "%", 114, '%' },
        // Characters without a row
        { "~", 255, '~' }, { "\xC3\xBC", 255, 0xFC }, { "\xC2\xA7", 255, 0xA7 },           // ~ ü §
        { "\xE6\x97\xA5", 255, 0x65E5 },                                                   // a CJK ideograph
        { "\xF0\x9F\x98\x80", 255, 0xD83D },                                               // beyond 16 bits: its first unit
    };
    for (const Row &r : aRows)
        EXPECT_EQ(Type(kGrave, '`', r.pText), PressAndRelease(r.iCharacter, r.iKey)) << r.pText;
}

TEST_F(INPDeviceKeyboardTest, ADeadKeyMakesNoEventAndTheComposedLetterKeepsItsKey)
{
    s.KeyDown(kGrave, 0);                               // dead circumflex: no text
    s.KeyUp(kGrave, 0);
    s.KeyDown(kE, 'e');
    s.Text("\xC3\xAA");                                 // ê, composed by the input method
    s.KeyUp(kE, 'e');
    EXPECT_EQ(Drain(), PressAndRelease(0xEA, 4));
}

TEST_F(INPDeviceKeyboardTest, TheReleaseRepeatsThePress)
{
    s.KeyDown(kLShift);
    s.KeyDown(k1, '1');
    s.Text("!");
    s.KeyUp(kLShift);                                   // Shift goes first
    s.KeyUp(k1, '1');                                   // the release alone would read as '1'
    EXPECT_EQ(Drain(), (std::vector<Seen>{ { 0, 28, 0x80 }, { '!', 78, 0x80 }, { 0, 28, 0 }, { '!', 78, 0 } }));

    // A release without a press that made an event: nothing
    s.KeyUp(kQ, 'q');
    EXPECT_TRUE(Drain().empty());
}

TEST_F(INPDeviceKeyboardTest, ExtraCharactersOfOneTextArePressedAndReleasedAsKey255)
{
    // A key-down and an input method's commit of three characters
    s.KeyDown(kMinus, 0);
    s.Text("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");     // 日本語
    s.KeyUp(kMinus, 0);
    EXPECT_EQ(Drain(), (std::vector<Seen>{ { 0x65E5, 255, 0x80 }, { 0x672C, 255, 0x80 }, { 0x672C, 255, 0 },
                                           { 0x8A9E, 255, 0x80 }, { 0x8A9E, 255, 0 }, { 0x65E5, 255, 0 } }));
    // A commit no key-down owns
    s.Text("a\xC3\xA9");
    EXPECT_EQ(Drain(), (std::vector<Seen>{ { 'a', 255, 0x80 }, { 'a', 255, 0 }, { 0xE9, 255, 0x80 }, { 0xE9, 255, 0 } }));
    // Bytes that are not UTF-8 are skipped
    s.Text("\xFF\x80z");
    EXPECT_EQ(Drain(), PressAndRelease('z', 255));
}

TEST_F(INPDeviceKeyboardTest, AKeyChangesOncePerFrame)
{
    s.KeyDown(kA, 'a');
    s.Text("a");
    s.KeyUp(kA, 'a');
    s.KeyDown(kQ, 'q');
    s.Text("q");
    EXPECT_EQ(Frame(), (std::vector<Seen>{ { 'a', 0, 0x80 } }));   // the release waits: 'q' behind it too
    EXPECT_TRUE(d.IsKeyDown(INPDevice::kKeyA));
    EXPECT_EQ(Frame(), (std::vector<Seen>{ { 'a', 0, 0 }, { 'q', 16, 0x80 } }));
    EXPECT_FALSE(d.IsKeyDown(INPDevice::kKeyA));
    EXPECT_TRUE(d.IsKeyDown(16));
    EXPECT_TRUE(Frame().empty());

    // Handed out only with the queue switch; held keys read down only with keyboard handling
    d.DisableKeyboardEventQueueHandling();
    s.KeyUp(kQ, 'q');
    EXPECT_TRUE(Frame().empty());
    d.EnableKeyboardEventQueueHandling();
    EXPECT_EQ(Frame(), (std::vector<Seen>{ { 'q', 16, 0 } }));
    d.SetKeyState(16, true);
    d.DisableKeyboardHandling();
    EXPECT_FALSE(d.IsKeyDown(16));
}

TEST_F(INPDeviceKeyboardTest, KeysTypedWithoutTheFocusAreDropped)
{
    s.FocusLost();
    s.KeyDown(kA, 'a');
    s.Text("a");
    s.KeyUp(kA, 'a');
    s.Text("xyz");
    s.FocusGained();
    s.KeyDown(kQ, 'q');
    s.Text("q");
    EXPECT_EQ(Drain(), (std::vector<Seen>{ { 'q', 16, 0x80 } }));

    // Focus lost between a key-down and its text: the key-down still counts, without the text
    s.KeyDown(kE, 'e');
    s.FocusLost();
    s.Text("e");
    EXPECT_EQ(Drain(), (std::vector<Seen>{ { 0, 4, 0x80 } }));
    EXPECT_FALSE(d.HasFocus());
}

TEST_F(INPDeviceKeyboardTest, RepeatsOfAHeldKeyMakeNoEvents)
{
    s.KeyDown(kA, 'a');
    s.Text("a");
    s.KeyDown(kA, 'a', true);
    s.Text("a");
    s.KeyDown(kA, 'a', true);
    s.Text("a");
    s.KeyUp(kA, 'a');
    EXPECT_EQ(Drain(), PressAndRelease('a', 0));

    // Keys that make no text repeat too
    s.KeyDown(82);
    s.KeyDown(82, 0, true);
    s.KeyDown(82, 0, true);
    s.KeyUp(82);
    EXPECT_EQ(Drain(), PressAndRelease(0, 30));
}

TEST_F(INPDeviceKeyboardTest, TheQueueHoldsSixtyFourEvents)
{
    EXPECT_FALSE(d.PushKeyboardEvent(nullptr));
    const INPDevice::KeyboardEvent e = { 0, 0, 0x80 };
    for (uint32_t i = 0; i < INPDevice::kQueueSize; ++i) EXPECT_TRUE(d.PushKeyboardEvent(&e));
    EXPECT_FALSE(d.PushKeyboardEvent(&e));
    s.KeyDown(kQ, 'q');
    d.Update();                                         // dropped: no room
    d.ClearKeyboardEventQueue();
    EXPECT_TRUE(Frame().empty());
}

// Without a keyboard reader the key state is polled every frame
TEST_F(INPDeviceKeyboardTest, KeysArePolledWithoutAReader)
{
    d.Shutdown();
    s.bRefuseAttach = true;
    d.EnableKeyboardHandling();
    ASSERT_FALSE(d.IsKeyboardEventQueueHandled());
    s.aLayout = { { 'q', kA }, { '1', k1 }, { '&', kMinus }, { 0xE9, kGrave }, { 0x20AC, kE } };   // keys of a French layout

    struct Case { std::vector<uint16_t> aDown; std::vector<uint8_t> aKeysDown; };
    const Case aCases[] = {
        { { 41, 226, 101, 89 },             { 34, 67, 112, 115 } },  // Escape, keypad 1, left Alt, Menu: by scancode
        { { kA },                           { 16 } },                // the letter the layout puts there
        { { kA, kLShift },                  { 16, 28 } },            // letters whatever the modifiers
        { { k1, kMinus, kGrave, kE },       { 57, 98, 99, 108 } },  // 1, euro, &, é: by character, unmodified
        { { k1, kMinus, kLShift },          { 28 } },                // by character needs no modifier
        { { k1, 224 },                      { 26 } },
        { { 230, kGrave },                  { 113 } },
        { { 46, 47, 0 },                    { } },                   // keys without an entry
    };
    for (const Case &c : aCases)
    {
        s.aDown = std::set<uint16_t>(c.aDown.begin(), c.aDown.end());
        d.Update();
        std::vector<uint8_t> aSeen;
        for (uint32_t k = 0; k < 256; ++k) if (d.IsKeyDown(uint8_t(k))) aSeen.push_back(uint8_t(k));
        EXPECT_EQ(aSeen, c.aKeysDown) << c.aDown[0];
    }

    // Without the focus the bits stay as they were
    s.aDown = { 41 };
    d.Update();
    s.bFocus = false;
    s.aDown = { };
    d.Update();
    EXPECT_TRUE(d.IsKeyDown(34));
}
