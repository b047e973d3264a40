/*
 * Checks a translation table addressed by language, category and reference string. Table 0 is the
 * global one and has to be filled first, because its numbered description entries fix how many
 * languages exist, and only those languages accept translations. A lookup that finds nothing hands
 * back the reference it was given, so most checks compare either the stored text or that fallback.
 * The same rules are then checked on tables read from XML files, which the fixture writes to the
 * temporary directory and removes after each test.
 */
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/HighLevel/Xml/Localization.h"
#include "EngineCore/LowLevel/Core/SystemUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace Corvane::EngineCore;

namespace {

// Copies by length, so a comparison covers the whole string.
std::string Str( const String &s ) { return std::string(s.GetSafeBuffer(), s.GetLength()); }

class LocalizationTest : public ::testing::Test
{
protected:
    void SetUp( ) override { Crc32::Init(); }

    // Two languages described in the global table: 1 FR, 2 US.
    static void Describe( Localization &o )
    {
        // The number at the end of a reference ties a short and a long description to one
        // language. These four entries therefore give two languages, and calling this again stores
        // the same four references without adding a language.
        o.SetTranslationFor(0, String(), String("Short_Language_Description_1"), String("FR"));
        o.SetTranslationFor(0, String(), String("Long_Language_Description_1"), String("French"));
        o.SetTranslationFor(0, String(), String("Short_Language_Description_2"), String("US"));
        o.SetTranslationFor(0, String(), String("Long_Language_Description_2"), String("English"));
    }

    // The name varies only with the process id, so a second call in one test replaces the first
    // file. Load each file before writing the next.
    std::string WriteFile( const std::string &sText )
    {
        const std::filesystem::path p = std::filesystem::temp_directory_path() / ("loc-" + std::to_string(getpid()) + ".xml");
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned.
        std::ofstream(p, std::ios::binary) << sText;
        sFile = p.string();
        return sFile;
    }
    // The path stays empty in tests that write no file, and then there is nothing to remove.
    void TearDown( ) override { if (!sFile.empty()) std::filesystem::remove(sFile); }

    std::string sFile;
};

} // namespace

TEST_F(LocalizationTest, UnknownReferencesComeBack)
{
    Localization o;
    const String sRef("Hello");
    // Addresses are compared, not text: the caller's own object comes back, so it must outlive any
    // use of the result.
    EXPECT_EQ(&o.GetTranslationFor(0, String("c"), sRef), &sRef);
    EXPECT_EQ(&o.GetTranslationFor(1, String("c"), sRef), &sRef);
    EXPECT_EQ(&o.GetTranslationFor(String("c"), sRef), &sRef);
    EXPECT_EQ(o.GetLanguageCount(), 0u);
}

TEST_F(LocalizationTest, LanguagesFromTheGlobalDescriptions)
{
    Localization o;
    EXPECT_EQ(o.FindLanguage(), 1u);
    o.SetTranslationFor(0, String(), String("Short_Language_Description_1"), String("FR"));
    o.SetTranslationFor(0, String(), String("Long_Language_Description_1"), String("French"));
    EXPECT_EQ(o.FindLanguage(), 1u);                                // two entries or fewer
    // The two French entries are set again and two more are added, which makes four entries and
    // two languages.
    Describe(o);
    EXPECT_EQ(o.GetLanguageCount(), 2u);
    EXPECT_EQ(o.GetLanguageFromShortDescription(String("US")), 2u);
    EXPECT_EQ(o.GetLanguageFromShortDescription(String("FR")), 1u);
    // An unknown description falls back to language 1 instead of reporting a failure.
    EXPECT_EQ(o.GetLanguageFromShortDescription(String("GER")), 1u);
    EXPECT_EQ(o.GetLanguageFromLongDescription(String("English")), 2u);
    // The system language is static state outside the object, so it is set right before each
    // lookup that depends on it.
    SystemUtils::SetLanguage(SystemUtils::kLanguageEnglish);
    EXPECT_EQ(o.FindLanguage(), 2u);
    SystemUtils::SetLanguage(SystemUtils::kLanguageFrench);
    EXPECT_EQ(o.FindLanguage(), 1u);
}

TEST_F(LocalizationTest, TranslationsPerLanguageAndCategory)
{
    Localization o;
    Describe(o);
    o.SetTranslationFor(2, String("Menu"), String("Quit"), String("Quit!"));
    o.SetTranslationFor(1, String("Menu"), String("Quit"), String("Quitter"));
    // On a miss the result would refer to the temporary reference, which lives until the end of
    // the full expression; Str copies the text before that.
    EXPECT_EQ(Str(o.GetTranslationFor(1, String("Menu"), String("Quit"))), "Quitter");
    EXPECT_EQ(Str(o.GetTranslationFor(2, String("Menu"), String("Quit"))), "Quit!");
    // The category is part of the key, so the same reference in another category is a miss.
    EXPECT_EQ(Str(o.GetTranslationFor(2, String("Other"), String("Quit"))), "Quit");
    // An empty translation does not overwrite
    o.SetTranslationFor(1, String("Menu"), String("Quit"), String());
    EXPECT_EQ(Str(o.GetTranslationFor(1, String("Menu"), String("Quit"))), "Quitter");
    // Language 3 of two stores nothing; asking for it gives the reference
    o.SetTranslationFor(3, String("Menu"), String("Quit"), String("X"));
    EXPECT_EQ(Str(o.GetTranslationFor(3, String("Menu"), String("Quit"))), "Quit");
    EXPECT_EQ(Str(o.GetTranslationFor(1000, String("Menu"), String("Quit"))), "Quit");
    SystemUtils::SetLanguage(SystemUtils::kLanguageFrench);
    // Without a language argument the system language decides: French leads to language 1, hence
    // "Quitter".
    EXPECT_EQ(Str(o.GetTranslationFor(String("Menu"), String("Quit"))), "Quitter");

    o.ResetCategory(String("Menu"));
    EXPECT_EQ(Str(o.GetTranslationFor(1, String("Menu"), String("Quit"))), "Quit");
    // Stored again so that the reset of all categories has an entry to remove.
    o.SetTranslationFor(1, String("Menu"), String("Quit"), String("Quitter"));
    o.ResetAllCategory();
    EXPECT_EQ(Str(o.GetTranslationFor(1, String("Menu"), String("Quit"))), "Quit");
    // The global descriptions survive the reset, so the count stays at 2 although the language
    // tables are gone.
    EXPECT_EQ(o.GetLanguageCount(), 2u);
    o.SetTranslationFor(2, String("Menu"), String("Quit"), String("Y"));     // no language tables left
    EXPECT_EQ(Str(o.GetTranslationFor(2, String("Menu"), String("Quit"))), "Quit");
}

TEST_F(LocalizationTest, EscapesAreStoredUnderBothReferences)
{
    Localization o;
    Describe(o);
    // The reference holds a backslash and an n, four characters in all. One call makes it readable
    // both in that form, with the text as written, and with a real line break, with the text's \t
    // turned into a real tab.
    o.SetTranslationFor(1, String("C"), String("A\\nB"), String("x\\ty"));
    EXPECT_EQ(Str(o.GetTranslationFor(1, String("C"), String("A\\nB"))), "x\\ty");
    EXPECT_EQ(Str(o.GetTranslationFor(1, String("C"), String("A\nB"))), "x\ty");
}

TEST_F(LocalizationTest, LoadsAndMergesFiles)
{
    Localization o;
    // S elements directly under the root go to table 0. Each L element stands for the next
    // language in order, so the first is 1 and the second 2, and the unknown X element is passed
    // over.
    o.Load(String(WriteFile(
        "<Loc>"
        "<S Ref=\"Short_Language_Description_1\">FR</S><S Ref=\"Long_Language_Description_1\">French</S>"
        "<S Ref=\"Short_Language_Description_2\">US</S><S Ref=\"Long_Language_Description_2\">English</S>"
        "<S Ref=\"Title\">Game</S>"
        "<X/>"
        "<L><C Cat=\"Menu\"><S Ref=\"Quit\">Quitter</S><S Ref=\"Empty\"></S><S Ref=\"A\\nB\">one\\ntwo</S></C></L>"
        "<L><C Cat=\"Menu\"><S Ref=\"Quit\">Exit</S></C></L>"
        "</Loc>").c_str()));
    EXPECT_EQ(Str(o.GetSource()), sFile);
    EXPECT_EQ(o.GetLanguageCount(), 2u);
    EXPECT_EQ(Str(o.GetTranslationFor(0, String(), String("Title"))), "Game");
    EXPECT_EQ(Str(o.GetTranslationFor(1, String("Menu"), String("Quit"))), "Quitter");
    EXPECT_EQ(Str(o.GetTranslationFor(2, String("Menu"), String("Quit"))), "Exit");
    // The empty S element stores nothing, so the reference itself comes back.
    EXPECT_EQ(Str(o.GetTranslationFor(1, String("Menu"), String("Empty"))), "Empty");
    EXPECT_EQ(Str(o.GetTranslationFor(1, String("Menu"), String("A\\nB"))), "one\\ntwo");
    EXPECT_EQ(Str(o.GetTranslationFor(1, String("Menu"), String("A\nB"))), "one\ntwo");

    // A second file merges; a broken one changes nothing
    o.Load(String(WriteFile("<Loc><L><C Cat=\"Menu\"><S Ref=\"Quit\">Sortir</S></C></L></Loc>").c_str()));
    // Counting of L elements starts at 1 again for each file, so this one replaces only the French
    // entry.
    EXPECT_EQ(Str(o.GetTranslationFor(1, String("Menu"), String("Quit"))), "Sortir");
    // The closing Loc tag is missing. The entry before the error is complete, yet it must not be
    // applied.
    o.Load(String(WriteFile("<Loc><L><C Cat=\"Menu\"><S Ref=\"Quit\">Broken</S></C></L>").c_str()));
    EXPECT_EQ(Str(o.GetTranslationFor(1, String("Menu"), String("Quit"))), "Sortir");
    o.Load(String());
    EXPECT_EQ(Str(o.GetTranslationFor(2, String("Menu"), String("Quit"))), "Exit");
}
