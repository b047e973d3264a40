/*
 * Checks the built-in client texts twice: first as a table read row by row, then as translations
 * looked up in a Localization. The table rows are grouped by language number, 0 to 3. Registration
 * copies nothing until a target has been set, and that target stays set between calls, so the
 * second test sets it, registers, and clears it again.
 */
#include "EngineCore/Engine/ClientTexts.h"
#include "EngineCore/HighLevel/Xml/Localization.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Corvane;
using Corvane::EngineCore::String;

namespace {

// Compares language, category and key exactly, case included; the text itself plays no part, so a
// true result says only that a row exists.
bool HasRow( uint32_t iLanguage, const char *pCategory, const char *pKey )
{
    for (uint32_t i = 0; i < ClientCore::GetClientTextCount(); ++i)
    {
        const ClientCore::ClientText &t = ClientCore::GetClientTextAt(i);
        if (t.iLanguage == iLanguage && std::strcmp(t.pCategory, pCategory) == 0 && std::strcmp(t.pKey, pKey) == 0) return true;
    }
    return false;
}

} // namespace

TEST(ClientTexts, RowsPerLanguageInOrder)
{
    // The four counts below add up to this total: 6 + 41 + 44 + 53 = 144.
    ASSERT_EQ(ClientCore::GetClientTextCount(), 144u);
    uint32_t aCount[4] = { 0, 0, 0, 0 };
    uint32_t iPrevious = 0;
    for (uint32_t i = 0; i < ClientCore::GetClientTextCount(); ++i)
    {
        const uint32_t iLanguage = ClientCore::GetClientTextAt(i).iLanguage;
        // Must be an ASSERT: it ends the test before a larger number could index past aCount.
        ASSERT_LT(iLanguage, 4u);
        EXPECT_GE(iLanguage, iPrevious) << "row " << i;             // descriptions, French, US, fallback
        iPrevious = iLanguage;
        ++aCount[iLanguage];
    }
    EXPECT_EQ(aCount[0], 6u);
    EXPECT_EQ(aCount[1], 41u);
    EXPECT_EQ(aCount[2], 44u);
    EXPECT_EQ(aCount[3], 53u);
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the "a"
    // of "ais" would join \xE7.
    EXPECT_STREQ(ClientCore::GetClientTextAt(3).pText, "Fran\xE7" "ais");   // one Windows-1252 byte

    // Languages don't share one set of keys: "Mute" has a row for 1 but none for 3, "Show Log" one
    // for 3 but none for 2.
    EXPECT_FALSE(HasRow(3, "Menu_Options", "Mute"));
    EXPECT_TRUE(HasRow(1, "Menu_Options", "Mute"));
    EXPECT_TRUE(HasRow(3, "Menu_Options", "Show Log"));
    EXPECT_FALSE(HasRow(2, "Menu_Options", "Show Log"));
    EXPECT_TRUE(HasRow(1, "Console", "Copy to Clipbloard"));
    EXPECT_FALSE(HasRow(1, "Console", "Copy to Clipboard"));
    EXPECT_FALSE(HasRow(1, "About", "Version"));
}

TEST(ClientTexts, RegisteredIntoTheTarget)
{
    EngineCore::Localization oLocalization;
    ClientCore::SetClientTextsTarget(nullptr);
    ClientCore::RegisterClientTexts();                              // no target: nothing happens
    ClientCore::SetClientTextsTarget(&oLocalization);
    ClientCore::RegisterClientTexts();
    // oLocalization dies with this test, so the target must not keep pointing at it.
    ClientCore::SetClientTextsTarget(nullptr);

    // Three languages from four row numbers: the rows numbered 0 describe languages and don't
    // count as one.
    EXPECT_EQ(oLocalization.GetLanguageCount(), 3u);
    EXPECT_EQ(oLocalization.GetLanguageFromLongDescription(String("Fran\xE7" "ais")), 1u);
    const String sCategory("ClientCore_Error"), sKey("Cannot create Graphics Device");
    EXPECT_STREQ(oLocalization.GetTranslationFor(1, sCategory, sKey).GetSafeBuffer(),
                 "Votre mat\xE9" "riel ne permet pas d'afficher des graphismes 3D en temps r\xE9" "el. Tentez de mettre \xE0 jour vos pilotes d'affichage.");
    EXPECT_STREQ(oLocalization.GetTranslationFor(2, sCategory, sKey).GetSafeBuffer(),
                 "Sorry, but your hardware is too old, or your drivers not up-to-date to handle realtime 3D graphics.");
    // The key is only a lookup name and may differ from the text shown; the two spaces in the
    // result are compared too.
    EXPECT_STREQ(oLocalization.GetTranslationFor(3, String("Menu_Options"), String("About Quarryfen...")).GetSafeBuffer(),
                 "About  Fenlux Player...");
    EXPECT_STREQ(oLocalization.GetTranslationFor(3, String("Menu_Options"), String("Options")).GetSafeBuffer(),
                 "Fenlux Web Player Options");
    EXPECT_STREQ(oLocalization.GetTranslationFor(2, String("About"), String("Version")).GetSafeBuffer(), "ver. 2.2.0.0");
}
