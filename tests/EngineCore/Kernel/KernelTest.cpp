#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Corvane::EngineCore;

namespace {

// Reaches the protected registration step on its own.
struct KernelAccess : Kernel
{
    static void Register( ) { RegisterLogCategories(); }
};

std::string Name( int iCategory )
{
    const char *p = Log::GetCategoryName(iCategory);
    return p ? p : "<none>";
}

} // namespace

TEST(Kernel, InitBuildsTablesAndNamesTheLogCategories)
{
    Kernel &k = *Kernel::GetInstance();
    ASSERT_TRUE(k.Init(Kernel::kModeClient));
    EXPECT_TRUE(k.bInitialized);
    EXPECT_NE(k.GetMainTimer(), nullptr);
    EXPECT_EQ(Crc32::GetTable()[1], 0x77073096u);
    struct Case { int iCategory; const char *pName; } aCases[] = {
        { 0, "None" }, { 1, "Debug" }, { 2, "Rendering" }, { 3, "Load/Save" }, { 4, "Import/Export" },
        { 5, "Scripting" }, { 6, "Game" }, { 7, "Sound" }, { 8, "HUD" }, { 9, "Animation" }, { 116, "Network" },
        { 10, "<none>" }, { 102, "<none>" }, { 115, "<none>" },
    };
    for (const Case &c : aCases) EXPECT_EQ(Name(c.iCategory), c.pName) << c.iCategory;

    // A second Init changes nothing, not even the mode.
    EXPECT_TRUE(k.Init(Kernel::kModeAuthoring));
    EXPECT_EQ(k.GetMode(), Kernel::kModeClient);

    k.Shutdown();
    EXPECT_FALSE(k.bInitialized);
    EXPECT_EQ(k.GetMainTimer(), nullptr);
    EXPECT_EQ(Log::GetCategoryName(1), nullptr);
    k.Shutdown();                                   // not initialised: nothing
}

TEST(Kernel, RegistrationKeepsNamesGivenBefore)
{
    Log::Init();
    Log::RegisterCategory(7, "Audio");
    KernelAccess::Register();
    EXPECT_EQ(Name(7), "Audio");
    EXPECT_EQ(Name(8), "HUD");
    Log::Shutdown();
}

TEST(Kernel, WorkPathGetsATrailingSeparator)
{
    struct Case { const char *pIn, *pOut; } aCases[] = {
        { "data", "data/" }, { "data/", "data/" }, { "data\\", "data\\" }, { "", "" },
    };
    Kernel &k = *Kernel::GetInstance();
    for (const Case &c : aCases)
    {
        k.SetWorkPath(String(c.pIn));
        EXPECT_STREQ(k.GetWorkPath().GetSafeBuffer(), c.pOut) << c.pIn;
    }
    k.SetWorkPath(String());
}
