// HUD action code as bytes: the writers against hand-written fixtures (a record that finds no room
// is left out whole), the readers over every tag, reads that would leave the code, call arguments,
// registers and run-time values, the easing curves and the float-to-integer conversion.

#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "support/ByteWriter.h"
#include "support/HUDActionCode.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::HUDActionCode;
using VelmoTest::LogCapture;

namespace {

std::vector<uint8_t> Bytes( const HUDAction &a )
{
    const CommandBuffer &c = a.GetCode();
    return std::vector<uint8_t>(c.GetData(), c.GetData() + c.GetSize());
}

std::vector<uint8_t> Hex( const char *p )
{
    return ByteWriter().Hex(p).Data();
}

uint32_t Bits( float f )
{
    uint32_t i;
    std::memcpy(&i, &f, 4);
    return i;
}

// A text of 4 GiB letters and its terminator, which costs one small run of memory: the run is
// mapped again and again over the address space, and a page of zeros follows it
class LongText
{
public:
    static constexpr size_t kRun = size_t(1) << 20, kLength = size_t(1) << 32, kPage = 4096;

    LongText( )
    {
        const int f = memfd_create("LongText", 0);
        if (f < 0) return;
        pText = Map(f);
        close(f);
    }
    ~LongText( )                    { if (pText) munmap(const_cast<char *>(pText), kLength + kPage); }

    const char *pText = nullptr;

private:
    static const char *Map( int f )
    {
        if (ftruncate(f, kRun) != 0) return nullptr;
        void *pRun = mmap(nullptr, kRun, PROT_READ | PROT_WRITE, MAP_SHARED, f, 0);
        if (pRun == MAP_FAILED) return nullptr;
        std::memset(pRun, 'x', kRun);
        munmap(pRun, kRun);
        void *p = mmap(nullptr, kLength + kPage, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        char *s = static_cast<char *>(p);
        for (size_t i = 0; i < kLength; i += kRun)
            if (mmap(s + i, kRun, PROT_READ, MAP_SHARED | MAP_FIXED, f, 0) == MAP_FAILED) { munmap(p, kLength + kPage); return nullptr; }
        return s;
    }
};

class HUDActionTest : public ::testing::Test
{
protected:
    void SetUp( ) override      { t = Memory::New<HUDTree>(); a = t->CreateAction("a"); }
    void TearDown( ) override   { t->Release(); }
    // Code made of raw bytes, read from the start
    void Load( const std::vector<uint8_t> &v )
    {
        t->DestroyAction(a);
        a = t->CreateAction("a");
        for (uint8_t b : v) const_cast<CommandBuffer &>(a->GetCode()).Write_uint8(b);
    }
    HUDTree    *t               = nullptr;
    HUDAction  *a               = nullptr;
};

} // namespace

TEST_F(HUDActionTest, WritersProduceTheFixtureBytes)
{
    const void *pAddress = reinterpret_cast<const void *>(uintptr_t(0x1122334455667788ull));
    HUDActionCode(a).Cmd(HUDAction::kCommandTypeSetPosition).N(1.5f).B(true).B(false).S("ab").S(nullptr)
                    .R(HUDAction::kRuntimeValueCurrentCursorScreenPointX).P(pAddress).End();
    EXPECT_EQ(Bytes(*a), Hex("07 08 0000C03F 01 01 01 00 09 03000000 616200 09 00000000 0B 0B 0A 8877665544332211 FF"));

    // The untyped push: a number passes its float bits, any other type appends nothing
    HUDAction *b = t->CreateAction("b");
    b->BeginCommand(HUDAction::kCommandTypeSleep);
    EXPECT_TRUE(b->PushCommandArgument(HUDAction::kArgumentTypeNumber, Bits(250.0f)));
    EXPECT_TRUE(b->PushCommandArgument(HUDAction::kArgumentTypeBoolean, 7));
    EXPECT_TRUE(b->PushCommandArgument(HUDAction::kArgumentTypeString, reinterpret_cast<uintptr_t>("x")));
    EXPECT_TRUE(b->PushCommandArgument(HUDAction::kArgumentTypePointer, uintptr_t(0x10)));
    EXPECT_TRUE(b->PushCommandArgument(HUDAction::ArgumentType(9), 1));
    b->EndCommand();
    EXPECT_EQ(Bytes(*b), Hex("0D 08 00007A43 01 01 09 02000000 7800 0A 1000000000000000 FF"));
}

// An argument record that finds no room in the code (a text past 4 GiB) is left out whole, its tag
// included: the records after it read as they were written
TEST_F(HUDActionTest, ARecordThatFindsNoRoomLeavesNoPartBehind)
{
    const LongText oText;
    ASSERT_NE(oText.pText, nullptr);
    ASSERT_EQ(std::strlen(oText.pText), LongText::kLength);
    a->BeginCommand(HUDAction::kCommandTypeSetPosition);
    EXPECT_TRUE(a->PushCommandArgumentNumber(1.5f));
    EXPECT_TRUE(a->PushCommandArgumentString(oText.pText));
    EXPECT_TRUE(a->PushCommandArgumentNumber(2.0f));
    a->EndCommand();
    EXPECT_EQ(Bytes(*a), Hex("07 08 0000C03F 08 00000040 FF"));
}

TEST_F(HUDActionTest, APushWithNoOpenCommandIsRefusedAndLogged)
{
    LogCapture oLog;
    HUDActionCode(a).Cmd(HUDAction::kCommandTypeRestart).End();
    EXPECT_FALSE(a->IsCommandOpen());
    EXPECT_FALSE(a->PushCommandArgumentNumber(1.0f));
    EXPECT_FALSE(a->PushCommandArgument(HUDAction::kArgumentTypeBoolean, 1));
    EXPECT_FALSE(a->PushCommandRuntimeArgument(HUDAction::kRuntimeValueRegister0));
    EXPECT_FALSE(a->PushCommandArgumentString("x"));
    EXPECT_FALSE(a->PushCommandArgumentPointer(nullptr));
    EXPECT_EQ(Bytes(*a), Hex("43 FF"));
    ASSERT_EQ(oLog.aLines().size(), 5u);
    EXPECT_EQ(oLog.aLines()[0], "5:HUD : Trying to push an argument into a locked action...");
}

// Every tag read as each kind: the value, and the cursor after it
TEST_F(HUDActionTest, ReadersOverEveryTag)
{
    struct Row { const char *pHex; uint8_t iKind; float fNumber; bool bBoolean; uint32_t iLength; } aRows[] = {
        { "00",               0,   0.0f,   false, 1 },
        { "01 05",            1,   5.0f,   true,  2 },
        { "01 00",            1,   0.0f,   false, 2 },
        { "02 FE",            2,  -2.0f,   true,  2 },
        { "03 C8",            2, 200.0f,   true,  2 },
        { "04 18FC",          2, -1000.0f, true,  3 },
        { "05 E803",          2, 1000.0f,  true,  3 },
        { "06 00000000",      2,   0.0f,   false, 5 },
        { "07 FFFFFFFF",      2, 4294967295.0f, true, 5 },
        { "08 000000BF",      2,  -0.5f,   false, 5 },           // a float is true only above 0
        { "08 0000003F",      2,   0.5f,   true,  5 },
        { "09 03000000 616200", 3, 0.0f,   false, 8 },
        { "0A 0000000000000000", 4, 0.0f, false, 9 },
        { "0B 0B",            2,   0.0f,   false, 2 },           // the current cursor x
        { "0B 01",            0,   0.0f,   false, 2 },           // the last clicked zone: nothing
        { "0B 07",            0,   0.0f,   false, 2 },           // an empty call argument
        { "0B 63",            0,   0.0f,   false, 2 },
        { "0C",               0,   0.0f,   false, 1 },
        { "FF",             255,   0.0f,   false, 1 },
    };
    for (const Row &r : aRows)
    {
        const std::vector<uint8_t> v = Hex(r.pHex);
        Load(v);
        CommandBuffer &c = const_cast<CommandBuffer &>(a->GetCode());
        EXPECT_EQ(a->CommandCheck_Type(), r.iKind) << r.pHex;
        EXPECT_EQ(c.GetReadCursorPosition(), 0u) << r.pHex;  // a check never consumes
        EXPECT_EQ(a->CommandRead_Number(), r.fNumber) << r.pHex;
        EXPECT_EQ(c.GetReadCursorPosition(), r.iLength) << r.pHex;
        c.SetReadCursorPosition(0);
        EXPECT_EQ(a->CommandRead_Boolean(), r.bBoolean) << r.pHex;
        EXPECT_EQ(c.GetReadCursorPosition(), r.iLength) << r.pHex;
        c.SetReadCursorPosition(0);
        const char *s = a->CommandRead_String();
        EXPECT_EQ(s != nullptr && std::strcmp(s, "ab") == 0, r.iKind == 3) << r.pHex;
        EXPECT_EQ(c.GetReadCursorPosition(), r.iLength) << r.pHex;
        c.SetReadCursorPosition(0);
        EXPECT_EQ(a->CommandRead_Pointer(), nullptr) << r.pHex;
        EXPECT_EQ(c.GetReadCursorPosition(), r.iLength) << r.pHex;
        c.SetReadCursorPosition(0);
        a->CommandRead_Unknown();
        EXPECT_EQ(c.GetReadCursorPosition(), r.iLength) << r.pHex;
        EXPECT_FALSE(c.HasReadError()) << r.pHex;
    }
    // A stored address reads back whole (eight bytes)
    Load(Hex("0A 8877665544332211"));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a->CommandRead_Pointer()), uintptr_t(0x1122334455667788ull));
    // A text of length 0 is no text
    Load(Hex("09 00000000"));
    EXPECT_EQ(a->CommandRead_String(), nullptr);
}

// Reads never leave the code: a value cut short or a text without its terminator reads as
// nothing and raises the read error that ends the action
TEST_F(HUDActionTest, ReadsThatWouldLeaveTheCodeFail)
{
    const char *aCases[] = { "08 0000", "09 05000000 6162", "09 02000000 6162", "09 FFFFFFFF 00", "0A 00112233", "04 01", "0B" };
    for (const char *p : aCases)
    {
        Load(Hex(p));
        const CommandBuffer &c = a->GetCode();
        EXPECT_EQ(a->CommandRead_String(), nullptr) << p;
        EXPECT_TRUE(c.HasReadError()) << p;
        EXPECT_LE(c.GetReadCursorPosition(), c.GetSize()) << p;
    }
    Load(Hex(""));
    EXPECT_EQ(a->CommandCheck_Type(), HUDAction::kKindNone);
    EXPECT_EQ(a->CommandRead_Number(), 0.0f);
}

TEST_F(HUDActionTest, CallArgumentsAndRegisters)
{
    EXPECT_TRUE(a->PushCallArgumentNumber(2.5f));
    EXPECT_TRUE(a->PushCallArgumentString("hello"));
    EXPECT_TRUE(a->PushCallArgumentBoolean(true));
    EXPECT_TRUE(a->PushCallArgumentPointer(a));
    EXPECT_FALSE(a->PushCallArgumentNumber(9.0f));              // a fifth is dropped
    EXPECT_EQ(a->GetCallArgumentCount(), 4u);
    const uint8_t aTypes[] = { 2, 3, 1, 4 };
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(a->CallArgumentGet_Type(i), aTypes[i]);
    EXPECT_EQ(a->CallArgumentGet_Number(0), 2.5f);
    EXPECT_STREQ(a->CallArgumentGet_String(1), "hello");
    EXPECT_TRUE(a->CallArgumentGet_Boolean(2));
    EXPECT_EQ(a->CallArgumentGet_Pointer(3), nullptr);

    // Run-time values read a slot only as its own kind; pointers never
    Load(Hex("0B 07 0B 07 0B 08 0B 08 0B 09 0B 0A"));
    a->PushCallArgumentNumber(2.5f); a->PushCallArgumentString("hello"); a->PushCallArgumentBoolean(true); a->PushCallArgumentPointer(a);
    EXPECT_EQ(a->CommandRead_Number(), 2.5f);
    EXPECT_EQ(a->CommandRead_String(), nullptr);
    EXPECT_STREQ(a->CommandRead_String(), "hello");
    EXPECT_EQ(a->CommandRead_Number(), 0.0f);
    EXPECT_TRUE(a->CommandRead_Boolean());
    EXPECT_EQ(a->CommandRead_Pointer(), nullptr);

    a->ClearCallArguments();
    EXPECT_EQ(a->GetCallArgumentCount(), 0u);
    EXPECT_EQ(a->CallArgumentGet_Type(0), 0u);

    a->RegisterSet_String(2, "r");
    a->RegisterSet_String(2, a->RegisterGet_String(2));         // from its own storage
    EXPECT_STREQ(a->RegisterGet_String(2), "r");
    a->SetRegisterAsNumber(3, -1.0f);
    a->RegisterSet_Number(4, 1.0f);                             // no such register
    EXPECT_EQ(a->RegisterGet_Type(2), 3u);
    EXPECT_EQ(a->RegisterGet_Number(3), -1.0f);
    a->SetRegisterAsUnknown(2);
    EXPECT_EQ(a->RegisterGet_Type(2), 0u);
    EXPECT_EQ(a->RegisterGet_Type(4), 0u);
}

TEST_F(HUDActionTest, CopyingTakesCodeCursorAndSlots)
{
    HUDActionCode(a).Cmd(HUDAction::kCommandTypeSleep).N(10.0f).End();
    a->PushCallArgumentString("x");
    a->RegisterSet_Number(1, 4.0f);
    const_cast<CommandBuffer &>(a->GetCode()).SetReadCursorPosition(2);
    HUDAction *b = t->CreateAction("b");
    *b = *a;
    EXPECT_EQ(Bytes(*b), Bytes(*a));
    EXPECT_EQ(b->GetCode().GetReadCursorPosition(), 2u);
    EXPECT_STREQ(b->CallArgumentGet_String(0), "x");
    EXPECT_EQ(b->RegisterGet_Number(1), 4.0f);
    EXPECT_EQ(b->GetTree(), t);
    EXPECT_FALSE(b->IsRunning());
}

TEST(HUDActionNumbersTest, ToIntegerTruncatesAndRejectsWhatDoesNotFit)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const struct { float f; int32_t i; } aRows[] = {
        { 2.7f, 2 }, { -2.7f, -2 }, { 300.0f, 300 }, { fNaN, 0 }, { 3e9f, 0 }, { -3e9f, 0 },
        { std::numeric_limits<float>::infinity(), 0 }, { -2147483648.0f, INT32_MIN }, { 2147483520.0f, 2147483520 },
    };
    for (const auto &r : aRows) EXPECT_EQ(HUDAction::ToInteger(r.f), r.i) << r.f;
}

TEST(HUDActionNumbersTest, DeltaFactors)
{
    HUDAction a;
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // The worked example: linear, quarters of one second
    EXPECT_FLOAT_EQ(a.ComputeDeltaFactor(1, 0.0f, 0.25f, 1.0f), 0.25f);
    EXPECT_FLOAT_EQ(a.ComputeDeltaFactor(1, 0.25f, 0.5f, 1.0f), 0.25f / 0.75f);
    EXPECT_FLOAT_EQ(a.ComputeDeltaFactor(1, 0.75f, 1.0f, 1.0f), 1.0f);
    const struct { uint32_t i; float t0, t1, f; } aRows[] = {
        { 2, 0.0f, 0.5f, 0.25f }, { 3, 0.0f, 0.5f, 0.125f }, { 4, 0.0f, 0.5f, 0.0625f },
        { 5, 0.0f, 0.25f, 0.5f }, { 6, 0.0f, 0.125f, std::pow(0.125f, 0.33333334f) }, { 7, 0.0f, 0.0625f, 0.5f },
        { 2, 0.5f, 1.0f, 1.0f },
        { 0, 0.0f, 0.5f, 0.0f }, { 14, 0.0f, 0.5f, 0.0f }, { 99, 0.2f, 0.9f, 0.0f },
        { 1, 0.0f, 0.5f, 0.0f },                                // reached with a zero duration below
    };
    for (const auto &r : aRows)
    {
        const float fDuration = (&r == &aRows[10]) ? 0.0f : 1.0f;
        EXPECT_FLOAT_EQ(a.ComputeDeltaFactor(r.i, r.t0, r.t1, fDuration), r.f) << r.i << " " << r.t1;
    }
    // Springs: 1 - 10^(-5x) (cos kx + sin kx), clamped; Spring1 overshoots 1 early on
    for (uint32_t i = 8; i <= 13; ++i)
    {
        const float k = 10.0f * float(i - 7), x = 0.3f;
        const float g = 1.0f - std::pow(10.0f, -5.0f * x) * (std::cos(k * x) + std::sin(k * x));
        EXPECT_FLOAT_EQ(a.ComputeDeltaFactor(i, 0.0f, 0.3f, 1.0f), g) << i;
    }
    EXPECT_GT(a.ComputeDeltaFactor(8, 0.0f, 0.3f, 1.0f), 1.0f);
    EXPECT_TRUE(std::isnan(a.ComputeDeltaFactor(1, 0.0f, fNaN, 1.0f)));
}
