#pragma once
// The script resource (type 5): the code of one AI model item, as Lua source text (".lua", for
// authoring tools) and as compiled byte code (".lub", what the player loads). Also the source
// analyses of authoring tools and the searches in byte code that collect the script API names a
// model uses.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Script : public Resource
{
public:
    // Creation (by the resource factory) and references
    static bool     Create                  ( Script **ppOut );             // false, logged, when out of memory
    void            Release                 ( ) override;

    // Files
    bool            Load                    ( ) override;                   // byte code only; always true
    bool            LoadByteCode            ( const String &sPath );        // false: no byte code kept
    bool            Reload                  ( ) override;                   // clears text and byte code, then Load
    bool            Save                    ( ) override;                   // the text, as ".lua"

    // Text and byte code
    bool            HasText                 ( ) const                       { return sText.GetLength() > 0; }
    const String   &GetText                 ( ) const                       { return sText; }
    void            SetText                 ( const String &s )             { sText = s; }
    bool            HasByteCode             ( ) const                       { return oByteCode.GetDataSize() != 0; }
    const Buffer   &GetByteCode             ( ) const                       { return oByteCode; }
    bool            SetByteCode             ( const Buffer &o );
    void            ClearByteCode           ( )                             { oByteCode.Empty(true); }
    // Byte code whose header is not this engine's Lua build; null when it is acceptable. The
    // text names what was found ("Lua 5.0 byte code").
    static const char *CheckByteCodeHeader  ( const uint8_t *p, uint32_t n, char *pReason, uint32_t iReasonSize );

    // Comments removed and spaces reduced. bStripStrings (S): string contents dropped; bJoinLines
    // (J): line breaks become spaces.
    String          BuildStrippedText       ( bool bStripStrings, bool bJoinLines ) const   { return BuildStrippedText(sText, bStripStrings, bJoinLines); }
    static String   BuildStrippedText       ( const String &sText, bool bStripStrings, bool bJoinLines );

    // Source analyses: each empties its output first; true when something was found
    static bool     FindFunctionMetatable   ( const String &sText, String &sOut );
    static bool     FindFunctionName        ( const String &sText, String &sOut );
    static bool     FindFunctionParameters  ( const String &sText, Array<String, 0> &aOut );
    static bool     FindFunctionReturns     ( const String &sText, uint32_t &iOut );
    static bool     FindLocalVariables      ( const String &sText, Array<String, 0> &aOut );
    static bool     FindIfBodyIsEmpty       ( const String &sText, bool &bEmpty );   // true when it could decide
    bool            FindFunctionMetatable   ( String &sOut ) const              { return FindFunctionMetatable(sText, sOut); }
    bool            FindFunctionName        ( String &sOut ) const              { return FindFunctionName(sText, sOut); }
    bool            FindFunctionParameters  ( Array<String, 0> &aOut ) const    { return FindFunctionParameters(sText, aOut); }
    bool            FindFunctionReturns     ( uint32_t &iOut ) const            { return FindFunctionReturns(sText, iOut); }
    bool            FindLocalVariables      ( Array<String, 0> &aOut ) const    { return FindLocalVariables(sText, aOut); }
    bool            FindIfBodyIsEmpty       ( bool &bEmpty ) const              { return FindIfBodyIsEmpty(sText, bEmpty); }
    bool            ReplaceFunctionName     ( const String &sNewName );
    bool            ReplaceFunctionMetatable( const String &sNewName );

    // Byte code searches
    int32_t         FindTextInByteCode      ( const String &sText, uint32_t iStart, int32_t iMaxLength ) const;  // from iStart, -1 when absent
    uint32_t        FindStringsInByteCode   ( uint32_t iMinLength, uint32_t iMaxLength, StringHashTable<uint32_t, 0> &oOut ) const;
    static uint32_t FindStringsInBytes      ( const uint8_t *p, uint32_t n, uint32_t iMinLength, uint32_t iMaxLength,
                                              StringHashTable<uint32_t, 0> &oOut );

protected:
                    Script                  ( );                            // type 5, count 1, savable
                   ~Script                  ( ) override;

private:
    friend class Memory;

                    Script                  ( const Script & )              = delete;
    Script         &operator=               ( const Script & )              = delete;

    String          sText;
    Buffer          oByteCode;
};

}} // namespace Corvane::EngineCore
