#pragma once
// Package "string": the engine's text operations (tests, searches, cutting, case, numbers,
// digests and codings, and format), and, hidden, nine functions of Lua's own string library.
//
// The operations below hold the work of each script function, for the Lua binding and the native
// one alike. Texts come as C texts up to their first zero byte; a null text is a missing one and
// reads as the empty text. Whole numbers come truncated by the binding.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIScriptAPI_String : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_String)

    // Where format reads its arguments: by position, the format itself being position 1
    class FormatArguments
    {
    public:
        virtual            ~FormatArguments ( )                     { }
        virtual float       GetNumber       ( uint32_t iPosition ) = 0;     // 0 when missing
        virtual uint32_t    GetInteger      ( uint32_t iPosition ) = 0;     // the shared truncation, low 32 bits
        virtual const char *GetText         ( uint32_t iPosition ) = 0;     // null when missing or not a text
    };
    static constexpr uint32_t kFormatDirectiveSize = 20;  // characters of one conversion directive
    static constexpr uint32_t kFormatItemSize = 256;          // bytes of one formatted item

    // Tests and searches
    static bool         IsEmpty             ( const char *p )           { return p == nullptr || *p == '\0'; }
    static uint32_t     GetLength           ( const char *p );
    static int          GetByte             ( const char *p, uint32_t i );                  // signed byte; -1 out of range
    static bool         Contains            ( const char *p, const char *pPattern );
    static int          FindFirst           ( const char *p, const char *pPattern, uint32_t iStart );   // -1: none
    static bool         FindFirstMatching   ( const char *p, const char *pPattern, uint32_t iStart, int &iIndex, int &iLength );
    static int          Compare             ( const char *a, const char *b );               // -1, 0, 1; null reads ""

    // New texts
    static void         Format              ( String &sOut, const char *pFormat, FormatArguments &oArguments );
    static String       Replace             ( const char *p, const char *pFrom, const char *pTo );
    static bool         Explode             ( const char *p, AIVariable::TableType *pTable, const char *pDelimiter );
    static String       Lower               ( const char *p );
    static String       Upper               ( const char *p );
    static bool         ToNumber            ( const char *p, float &f );                   // false: nil
    static String       GetSubString        ( const char *p, int32_t iStart, int32_t iLength );
    static String       Reverse             ( const char *p );
    static String       EncodeHTML          ( const char *p );
    static String       DecodeHTML          ( const char *p );
    static String       EncodeURL           ( const char *p );
    static String       DecodeURL           ( const char *p );
    static String       EncodeBase64        ( const char *p, bool bHexadecimal );           // "" for bad hexadecimal

    // Digests, as lower-case hexadecimal texts
    static String       Crc32               ( const char *p );                              // "%#.8x"
    static String       Md5                 ( const char *p );
    static String       Sha1                ( const char *p );
    static String       HmacSha1            ( const char *p, const char *pKey );
};

}} // namespace Corvane::EngineCore
