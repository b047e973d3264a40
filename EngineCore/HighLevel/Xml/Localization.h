#pragma once
// Translated texts for several languages: a global table (language descriptions and language 0)
// and, per language, categories of references to translations. Every key is the CRC-32 of its
// text, so lookups never compare texts. Unknown references fall back to the reference itself.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Localization
{
public:
    using Category  = IntegerHashTable<String, 0>;                  // CRC-32 of a reference -> translation
    using Language  = IntegerHashTable<Category, 0>;                // CRC-32 of a category -> its table

    // Lifetime
                Localization        ( )                             { }
               ~Localization        ( )                             { }

    // Tables from a file, merged into what is there
    void        Load                ( const String &sPath );
    void        Save                ( )                             { }

    // Entries (language 0: the global table; languages count from 1)
    void        SetTranslationFor   ( uint32_t iLanguage, const String &sCategory, const String &sReference, const String &sTranslation );
    const String &GetTranslationFor ( uint32_t iLanguage, const String &sCategory, const String &sReference ) const;
    const String &GetTranslationFor ( const String &sCategory, const String &sReference ) const;  // system language
    void        ResetCategory       ( const String &sCategory );    // in every language
    void        ResetAllCategory    ( );                            // every language's tables; the global table stays

    // Languages
    uint32_t    FindLanguage        ( ) const;                      // the language of the operating system
    uint32_t    GetLanguageCount    ( ) const                       { return oGlobal.GetCount() / 2; }
    uint32_t    GetLanguageFromShortDescription ( const String &sText ) const;
    uint32_t    GetLanguageFromLongDescription  ( const String &sText ) const;
    const String &GetSource         ( ) const                       { return sSource; }

private:
    static uint32_t Key             ( const String &s );
    static bool     Unescape        ( const String &sIn, String &sOut ); // "\\t", "\\n" -> tab, LF; false when no backslash
    void        StoreGlobal         ( uint32_t iKey, const String &sText );
    void        StoreTranslation    ( uint32_t iLanguage, const String &sCategory, const String &sReference, const String &sTranslation );
    uint32_t    GetLanguageFromDescription( const char *pFormat, const String &sText ) const;

    String              sSource;
    Category            oGlobal;
    Array<Language, 0>  aLanguages;
};

}} // namespace Corvane::EngineCore
