/*
 * Converts script values between numbers and text, compares and joins them, and runs the shared
 * pool that holds the text produced. Formatting, joining and the copy helpers all take their bytes
 * from GetStringPoolBuffer, which only moves a cursor forward. ResetStringPool must first give the
 * pool its memory; each later call rewinds or replaces it, so pool text obtained earlier must no
 * longer be used. The pool state is static and has no lock.
 */
#include "EngineCore/Vlmx/AIVariable.h"

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace VLMX {

using Corvane::EngineCore::Log;
using Corvane::EngineCore::Memory;

AIVariable __lua_and_helper;
AIVariable __lua_or_helper;

// The cursor never exceeds the size, so the free space, size minus cursor, cannot wrap. Both start
// at 0, so a request for even one byte fails until the pool has been sized.
uint32_t    AIVariable::iStringPoolCursor   = 0;
uint32_t    AIVariable::iStringPoolSize     = 0;
char       *AIVariable::pStringPool         = nullptr;

namespace {

const char kEmptyText[] = "";

bool IsBlank( char c ) { return c == ' ' || (c >= 9 && c <= 13); }
bool IsDigit( char c ) { return c >= '0' && c <= '9'; }

// Length of the decimal number at p (sign, digits, optional fraction, optional exponent), 0 when
// there is none. Hexadecimal numbers, "inf" and "nan" are not decimal numbers.
size_t DecimalNumberLength( const char *p )
{
    size_t i = 0;
    if (p[i] == '+' || p[i] == '-') ++i;
    size_t iDigits = 0;
    while (IsDigit(p[i])) { ++i; ++iDigits; }
    if (p[i] == '.')
    {
        ++i;
        while (IsDigit(p[i])) { ++i; ++iDigits; }
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, while "." or a lone sign
    // gives 0.
    if (iDigits == 0) return 0;
    if (p[i] == 'e' || p[i] == 'E')
    {
        // The exponent counts only when a digit follows: "2e-3" has length 4, but "2e" has length
        // 1 and the caller then rejects the leftover e.
        size_t j = i + 1;
        if (p[j] == '+' || p[j] == '-') ++j;
        if (IsDigit(p[j]))
        {
            while (IsDigit(p[j])) ++j;
            i = j;
        }
    }
    return i;
}

// Number parsing must not follow the process locale: a decimal comma would change what reads.
locale_t CLocale( )
{
    static const locale_t oLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return oLocale;
}

} // namespace

int64_t AIVariable::TruncateToInteger( float f )
{
    // 2^63 is exactly representable; x86 conversion gives 0x8000000000000000 at or beyond it.
    if (std::isnan(f) || f >= 9223372036854775808.0f || f < -9223372036854775808.0f) return INT64_MIN;
    return int64_t(f);
}

// The whole text must be one decimal number, with blanks allowed around it: " 12 " gives 12, while
// "12x" fails. On failure fOut keeps its old value.
bool AIVariable::StringToFloat( const char *pText, float &fOut )
{
    const char *p = pText;
    while (IsBlank(*p)) ++p;
    const size_t n = DecimalNumberLength(p);
    if (n == 0) return false;
    const char *pEnd = p + n;
    while (IsBlank(*pEnd)) ++pEnd;
    if (*pEnd != '\0') return false;
    fOut = float(strtod_l(p, nullptr, CLocale()));
    return true;
}

const char *AIVariable::FloatToString( float f )
{
    // Takes 32 bytes from the pool however short the text is. %g keeps six significant digits, so
    // 1000001 becomes "1e+06".
    char *p = GetStringPoolBuffer(32);
    if (p == nullptr) return kEmptyText;
    snprintf(p, 32, "%g", double(f));
    return p;
}

float AIVariable::GetNumberValue( ) const
{
    if (iType == eTypeNumber) return uPayload.fNumber;
    if (iType == eTypeString && uPayload.pString != nullptr) return StringToFloat(uPayload.pString);
    return 0.0f;
}

const char *AIVariable::GetStringValue( ) const
{
    if (iType == eTypeString) return uPayload.pString ? uPayload.pString : kEmptyText;
    if (iType == eTypeNumber) return FloatToString(uPayload.fNumber);
    return nullptr;
}

bool AIVariable::CanConvertToNumber( ) const
{
    if (iType == eTypeNumber) return true;
    float f;
    return iType == eTypeString && uPayload.pString != nullptr && StringToFloat(uPayload.pString, f);
}

bool AIVariable::operator==( const char *p ) const
{
    const char *pOwn;
    // A number is compared by its formatted text, so each such comparison uses up pool space; when
    // the pool is full, the number compares as empty text.
    if (iType == eTypeString)       pOwn = uPayload.pString ? uPayload.pString : kEmptyText;
    else if (iType == eTypeNumber)  pOwn = FloatToString(uPayload.fNumber);
    else                            return false;
    return strcmp(pOwn, p ? p : kEmptyText) == 0;
}

bool AIVariable::operator==( const AIVariable &v ) const
{
    // No conversion here: the number 1 differs from the string "1", although comparing it with a
    // plain C text "1" matches.
    if (iType != v.iType) return false;
    if (iType == eTypeString)
        return strcmp(uPayload.pString ? uPayload.pString : kEmptyText, v.uPayload.pString ? v.uPayload.pString : kEmptyText) == 0;
    // Comparing bits makes 0 and -0 unequal and a NaN equal to an identical NaN. It works for the
    // narrower payloads because the setters clear all 8 bytes first.
    return uPayload.iBits == v.uPayload.iBits;
}

AIVariable AIVariable::Concat( const AIVariable &a, const AIVariable &b )
{
    const char *pA = a.GetStringValue();
    const char *pB = b.GetStringValue();
    // An operand without text (nil, boolean, handle) is dropped, and the result points at the
    // other operand's text without a further copy.
    if (pA == nullptr) return AIVariable(pB ? pB : kEmptyText);
    if (pB == nullptr) return AIVariable(pA);

    const size_t nA = strlen(pA), nB = strlen(pB);
    if (nA + nB + 1 > 0xFFFFFFFFu) return AIVariable(kEmptyText);
    char *p = GetStringPoolBuffer(uint32_t(nA + nB + 1));
    if (p == nullptr) return AIVariable(kEmptyText);
    memcpy(p, pA, nA);
    // The extra byte carries over the second text's terminator.
    memcpy(p + nA, pB, nB + 1);
    return AIVariable(static_cast<const char *>(p));
}

bool AIVariable::ResetStringPool( uint32_t iSize )
{
    // Every outermost AI call comes here and finds the pool large enough: that path stays short
    if (iSize <= iStringPoolSize) [[likely]]
    {
        iStringPoolCursor = 0;
        return true;
    }
    return [iSize]( ) __attribute__((noinline))
    {
        // The old block goes before the new one is requested, and its contents are not carried
        // over. If the allocation fails, the size stays 0 and later requests for pool bytes return
        // null.
        Memory::FreeSizedBlock(pStringPool);
        iStringPoolSize = 0;
        iStringPoolCursor = 0;
        if (!Memory::AllocSizedBlock(iSize, pStringPool)) { pStringPool = nullptr; return false; }
        iStringPoolSize = iSize;
        iStringPoolCursor = 0;
        return true;
    }();
}

char *AIVariable::GetStringPoolBuffer( uint32_t n )
{
    // Written as a subtraction: "cursor + n" wraps for large requests.
    if (n > iStringPoolSize - iStringPoolCursor)
    {
        Log::ErrorF(1, "VLMX::AIVariable::StringPool overflow: %d bytes requested, only %d on %d available",
                    int(n), int(iStringPoolSize - iStringPoolCursor), int(iStringPoolSize));
        return nullptr;
    }
    char *p = pStringPool + iStringPoolCursor;
    iStringPoolCursor += n;
    return p;
}

char *AIVariable::GetStringPoolBufferAndCopy( const char *pText )
{
    if (pText == nullptr) return nullptr;
    const size_t n = strlen(pText) + 1;
    char *p = GetStringPoolBuffer(n > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(n));
    if (p != nullptr) memcpy(p, pText, n);
    return p;
}

// n includes the terminator: n = 4 turns "abcdef" into "abc". All n bytes are taken from the pool
// even when the text is shorter.
char *AIVariable::GetStringPoolBufferAndCopy( uint32_t n, const char *pText )
{
    if (pText == nullptr || n == 0) return nullptr;
    char *p = GetStringPoolBuffer(n);
    if (p == nullptr) return nullptr;
    // Never read past the text's own terminator: a short text leaves the rest of the n bytes unread.
    const size_t iLength = strnlen(pText, n - 1);
    memcpy(p, pText, iLength);
    p[iLength] = '\0';
    return p;
}

} // namespace VLMX
