/*
 * Loads translated texts from XML, stores them under hashed keys and looks them up by language,
 * category and reference. Global entries determine how many languages there are and describe them;
 * language n uses the table at index n - 1. Loading and SetTranslationFor also store an unescaped
 * form of a text that contains a backslash, so a lookup succeeds with either spelling. Lookups by
 * system language first match a short code against the global descriptions, so those must be
 * loaded beforehand. A failed lookup hands back the caller's own reference.
 */
#include "EngineCore/HighLevel/Xml/Localization.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/SystemUtils.h"

#include <cstdio>

namespace Corvane { namespace EngineCore {

// Short codes of the system languages, index = SystemUtils::Language.
static const char *const kShortCodes[] = {
    "Unknown", "ALB", "ARA", "BAH", "BUL", "CAT", "CHI", "CZE", "DAN", "DUT", "US", "FIN", "FR", "GER",
    "GRE", "HEB", "HUN", "ICE", "ITA", "JAP", "KOR", "NOR", "POL", "POR", "RHA", "ROM", "RUS", "SER",
    "SLO", "SPA", "SWE", "THA", "TUR", "URD", "CHI", "Unknown",
};

// Two texts with the same CRC-32 would share one entry, since only the hash is kept as the key.
uint32_t Localization::Key( const String &s )
{
    return Crc32::Compute(s.GetLength(), s.GetSafeBuffer(), 0);
}

// Returns true as soon as the input holds any backslash, even if no pair was replaced. sOut is set
// in both cases, so callers can use it without testing the result.
bool Localization::Unescape( const String &sIn, String &sOut )
{
    const uint32_t n = sIn.GetLength();
    bool bBackslash = false;
    for (uint32_t i = 0; i < n && !bBackslash; ++i) bBackslash = sIn.GetAt(i) == '\\';
    sOut = sIn;
    if (!bBackslash) return false;
    String sWork;
    for (uint32_t i = 0; i < n; ++i)
    {
        const char c = sIn.GetAt(i);
        // The bound on i + 1 keeps a trailing backslash as it is. A doubled backslash is not an
        // escape: for two backslashes and an n, the first stays and the second joins the n into a
        // line feed.
        if (c == '\\' && i + 1 < n && (sIn.GetAt(i + 1) == 't' || sIn.GetAt(i + 1) == 'n'))
        {
            sWork += sIn.GetAt(i + 1) == 't' ? '\t' : '\n';
            ++i;
        }
        else sWork += c;
    }
    sOut = sWork;
    return true;
}

void Localization::StoreGlobal( uint32_t iKey, const String &sText )
{
    // Overwriting leaves the entry count alone, and with it the language count, so the array needs
    // no look.
    if (String *p = oGlobal.Get(iKey)) { *p = sText; return; }
    oGlobal.Add(iKey, sText);
    // The language count is half the global entries, so the second new entry makes room for
    // language 1 and the fourth for language 2. At most one table is added per new entry.
    if (GetLanguageCount() > aLanguages.GetCount()) aLanguages.AddEmpty(1, true);
}

void Localization::StoreTranslation( uint32_t iLanguage, const String &sCategory, const String &sReference, const String &sTranslation )
{
    if (iLanguage == 0) { StoreGlobal(Key(sReference), sTranslation); return; }
    // Also bounded by the array: after ResetAllCategory it may hold fewer entries than the count.
    if (iLanguage > GetLanguageCount() || iLanguage > aLanguages.GetCount()) return;
    Language &oLanguage = aLanguages[iLanguage - 1];
    const uint32_t iCategory = Key(sCategory);
    Category *pCategory = oLanguage.Get(iCategory);
    if (pCategory == nullptr)
    {
        // AddEmpty yields no pointer, so the new category is looked up again before use.
        if (!oLanguage.AddEmpty(iCategory) || (pCategory = oLanguage.Get(iCategory)) == nullptr) return;
    }
    const uint32_t iKey = Key(sReference);
    // An empty translation does not wipe out one that is already stored.
    if (String *p = pCategory->Get(iKey)) { if (!sTranslation.IsEmpty()) *p = sTranslation; }
    else pCategory->Add(iKey, sTranslation);
}

void Localization::SetTranslationFor( uint32_t iLanguage, const String &sCategory, const String &sReference, const String &sTranslation )
{
    StoreTranslation(iLanguage, sCategory, sReference, sTranslation);
    String sRef, sText;
    const bool bRef = Unescape(sReference, sRef);
    const bool bText = Unescape(sTranslation, sText);
    // Either text may hold the backslash; the other is then a plain copy. The unescaped pair is
    // stored beside the literal one.
    if (bRef || bText) StoreTranslation(iLanguage, sCategory, sRef, sText);
}

// The result refers either to a stored text or to sReference itself. Do not pass a temporary and
// keep the result, and do not hold it across changes to the tables.
const String &Localization::GetTranslationFor( uint32_t iLanguage, const String &sCategory, const String &sReference ) const
{
    if (iLanguage == 0)
    {
        // The global table has no categories, so sCategory plays no part for language 0.
        const String *p = oGlobal.Get(Key(sReference));
        return p ? *p : sReference;
    }
    // A language past the tables gives the reference: nothing is read out of range.
    if (iLanguage > aLanguages.GetCount()) return sReference;
    const Category *pCategory = aLanguages[iLanguage - 1].Get(Key(sCategory));
    if (pCategory == nullptr) return sReference;
    const String *p = pCategory->Get(Key(sReference));
    return p ? *p : sReference;
}

const String &Localization::GetTranslationFor( const String &sCategory, const String &sReference ) const
{
    const uint32_t iLanguage = FindLanguage();
    // Language 0 is turned away here because the other overload would search the global table for
    // it.
    if (iLanguage == 0 || iLanguage > aLanguages.GetCount() || aLanguages[iLanguage - 1].IsEmpty()) return sReference;
    return GetTranslationFor(iLanguage, sCategory, sReference);
}

void Localization::ResetCategory( const String &sCategory )
{
    const uint32_t iKey = Key(sCategory);
    // Language tables stay in place and lose only this category, so language numbers keep their
    // meaning.
    for (uint32_t i = 0; i < aLanguages.GetCount(); ++i) aLanguages[i].Remove(iKey);
}

void Localization::ResetAllCategory( )
{
    aLanguages.RemoveAll();
}

uint32_t Localization::FindLanguage( ) const
{
    // Fewer than three global entries describe one language at most, so there is nothing to choose
    // between.
    if (oGlobal.GetCount() < 3) return 1;
    const uint32_t e = uint32_t(SystemUtils::GetLanguage());
    // A language value past the end of the table is treated as unknown instead of being read out
    // of range.
    const char *pCode = e < sizeof(kShortCodes) / sizeof(kShortCodes[0]) ? kShortCodes[e] : "Unknown";
    return GetLanguageFromShortDescription(String(pCode));
}

// Builds the reference for each language in turn, such as Short_Language_Description_2, and
// returns the first whose global text equals sText. Without a match it falls back to language 1 if
// there is any language, else 0.
uint32_t Localization::GetLanguageFromDescription( const char *pFormat, const String &sText ) const
{
    const bool bAnyLanguage = aLanguages.GetCount() > 0 || GetLanguageCount() > 0;
    if (oGlobal.IsEmpty()) return aLanguages.GetCount() > 0 ? 1 : 0;
    const String sCategory("_Localization");
    for (uint32_t i = 1; i <= GetLanguageCount(); ++i)
    {
        char aReference[64];
        std::snprintf(aReference, sizeof(aReference), pFormat, int(i));
        const String sReference(aReference);
        if (GetTranslationFor(0, sCategory, sReference) == sText) return i;
    }
    return bAnyLanguage ? 1 : 0;
}

uint32_t Localization::GetLanguageFromShortDescription( const String &sText ) const
{
    return GetLanguageFromDescription("Short_Language_Description_%i", sText);
}

uint32_t Localization::GetLanguageFromLongDescription( const String &sText ) const
{
    return GetLanguageFromDescription("Long_Language_Description_%i", sText);
}

void Localization::Load( const String &sPath )
{
    sSource = sPath;
    if (sPath.IsEmpty()) return;
    XMLObject oXML;
    if (!oXML.CreateFromFile(sPath.GetSafeBuffer())) return;
    const XMLNode *pRoot = oXML.GetDocument().RootElement();
    if (pRoot == nullptr) return;

    uint32_t iLanguage = 0;
    // Global entries and languages may be interleaved. A language's number is its position among
    // the L elements, so reordering them in the file renumbers the languages.
    for (uint32_t i = 0; i < pRoot->GetChildCount(); ++i)
    {
        const XMLNode *pChild = pRoot->GetChild(i);
        if (pChild->GetName() == "S")
        {
            const char *pRef = pChild->Attribute("Ref");
            StoreGlobal(Key(String(pRef ? pRef : "")), pChild->GetValue());
            continue;
        }
        if (!(pChild->GetName() == "L")) continue;
        ++iLanguage;
        if (aLanguages.GetCount() < iLanguage) aLanguages.AddEmpty(iLanguage - aLanguages.GetCount(), true);
        // If the array still has no slot for this language, loading stops and keeps what was
        // merged so far.
        if (aLanguages.GetCount() < iLanguage) return;
        for (uint32_t c = 0; c < pChild->GetChildCount(); ++c)
        {
            const XMLNode *pCategoryNode = pChild->GetChild(c);
            if (!(pCategoryNode->GetName() == "C")) continue;
            const char *pCat = pCategoryNode->Attribute("Cat");
            const uint32_t iCategory = Key(String(pCat ? pCat : ""));
            Language &oLanguage = aLanguages[iLanguage - 1];
            if (!oLanguage.Contains(iCategory) && !oLanguage.AddEmpty(iCategory)) continue;
            for (uint32_t s = 0; s < pCategoryNode->GetChildCount(); ++s)
            {
                const XMLNode *pEntry = pCategoryNode->GetChild(s);
                if (!(pEntry->GetName() == "S")) continue;
                const char *pRef = pEntry->Attribute("Ref");
                const String sReference(pRef ? pRef : "");
                const String &sTranslation = pEntry->GetValue();
                // The table may move when entries are added: look the category up for each store.
                auto Store = [&]( const String &sRef, const String &sText ) {
                    Category *pCategory = aLanguages[iLanguage - 1].Get(iCategory);
                    if (pCategory == nullptr) return;
                    // Here an empty translation becomes the reference text and replaces an
                    // existing entry, unlike in StoreTranslation.
                    const String &sValue = sText.IsEmpty() ? sRef : sText;
                    const uint32_t iKey = Key(sRef);
                    if (String *p = pCategory->Get(iKey)) *p = sValue;
                    else pCategory->Add(iKey, sValue);
                };
                Store(sReference, sTranslation);
                String sRef, sText;
                const bool bRef = Unescape(sReference, sRef);
                const bool bText = Unescape(sTranslation, sText);
                // A reference spelled with a backslash and n ends up under two keys, the literal
                // spelling and the one with a real line feed.
                if (bRef || bText) Store(sRef, sText);
            }
        }
    }
}

}} // namespace Corvane::EngineCore
