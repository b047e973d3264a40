#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/StringManager.h"
#include "EngineCore/LowLevel/Core/Unicode.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Corvane { namespace EngineCore {

static StringManager &Manager( ) { return *StringManager::GetInstance(); }

String::String( const char *p )
{
    if (p && *p) AssignBytes(p, uint32_t(std::strlen(p)) + 1);
}

String::String( const String &o )
{
    *this = o;
}

String::String( const ConstString &o )
{
    // A view may carry text after an embedded zero: keep all of its size.
    if (o.GetSize() > 1 && o.GetBuffer()) AssignBytes(o.GetBuffer(), o.GetSize());
}

String::String( uint32_t iValue, uint8_t iBase )
{
    if (iBase < 2 || iBase > 16) iBase = 10;
    static const char kDigits[] = "0123456789abcdef";
    // Base 2 needs 32 digits: the work buffer is sized for the smallest base.
    char aDigits[33];
    uint32_t n = 0;
    do { aDigits[n++] = kDigits[iValue % iBase]; iValue /= iBase; } while (iValue);
    char aText[33];
    for (uint32_t i = 0; i < n; ++i) aText[i] = aDigits[n - 1 - i];
    aText[n] = 0;
    AssignBytes(aText, n + 1);
}

String::String( int iValue )
{
    // Work on the magnitude as unsigned so that the most negative value has its full text.
    uint32_t iMagnitude = iValue < 0 ? 0u - uint32_t(iValue) : uint32_t(iValue);
    char aDigits[12];
    uint32_t n = 0;
    do { aDigits[n++] = char('0' + iMagnitude % 10); iMagnitude /= 10; } while (iMagnitude);
    if (iValue < 0) aDigits[n++] = '-';
    char aText[12];
    for (uint32_t i = 0; i < n; ++i) aText[i] = aDigits[n - 1 - i];
    aText[n] = 0;
    AssignBytes(aText, n + 1);
}

String::String( float fValue )
{
    // "%f" of a large float has up to 47 characters: measure, then format at the exact size.
    char aText[64];
    const int n = std::snprintf(aText, sizeof(aText), "%f", double(fValue));
    if (n > 0 && n < int(sizeof(aText))) AssignBytes(aText, uint32_t(n) + 1);
}

void String::Empty( )
{
    if (iSize != 0)
    {
        Manager().ReleaseBuffer(iSize, pBuffer);
        pBuffer = nullptr;
        iSize = 0;
    }
}

bool String::Reallocate( uint32_t iNewSize )
{
    Empty();
    if (iNewSize == 0) return true;
    pBuffer = Manager().GetBuffer(iNewSize);
    if (pBuffer == nullptr) return false;
    iSize = iNewSize;
    return true;
}

void String::AssignBytes( const char *p, uint32_t iNewSize )
{
    if (iNewSize != iSize && !Reallocate(iNewSize)) return;
    if (iNewSize) std::memcpy(pBuffer, p, iNewSize);
}

String &String::operator=( const String &o )
{
    if (&o == this) return *this;
    if (o.iSize == 0) { Empty(); return *this; }
    AssignBytes(o.pBuffer, o.iSize);
    return *this;
}

String &String::operator=( const char *p )
{
    if (p == nullptr || *p == 0) { Empty(); return *this; }
    if (p >= pBuffer && pBuffer && p < pBuffer + iSize)
    {
        String oCopy(p);                // the text lies in our own buffer
        return *this = oCopy;
    }
    AssignBytes(p, uint32_t(std::strlen(p)) + 1);
    return *this;
}

String &String::operator=( char c )
{
    Empty();
    return *this += c;
}

String &String::Append( const char *p, uint32_t iOtherSize )
{
    if (iOtherSize < 2 || p == nullptr) return *this;
    const uint32_t iNewSize = iSize ? iSize + iOtherSize - 1 : iOtherSize;
    char *pNew = Manager().GetBuffer(iNewSize);
    if (pNew == nullptr) return *this;
    const uint32_t iOwn = GetLength();
    if (iOwn) std::memcpy(pNew, pBuffer, iOwn);
    std::memcpy(pNew + iOwn, p, iOtherSize - 1);
    pNew[iNewSize - 1] = 0;
    Empty();
    pBuffer = pNew;
    iSize = iNewSize;
    return *this;
}

String &String::operator+=( const char *p )
{
    if (p == nullptr) return *this;
    return Append(p, uint32_t(std::strlen(p)) + 1);
}

String &String::operator+=( char c )
{
    return AppendBytes(&c, 1);
}

String &String::AddData( const char *p )
{
    if (p == nullptr || *p == 0) return *this;
    return *this += p;
}

String &String::AddData( uint32_t n, const char *p )
{
    if (n == 0 || p == nullptr || *p == 0) return *this;
    return AppendBytes(p, n);
}

String &String::AppendBytes( const char *p, uint32_t n )
{
    const uint64_t iWanted = iSize ? uint64_t(iSize) + n : uint64_t(n) + 1;
    if (iWanted > 0xFFFFFFFFull) return *this;
    const uint32_t iNewSize = uint32_t(iWanted);
    char *pNew = Manager().GetBuffer(iNewSize);
    if (pNew == nullptr) return *this;
    const uint32_t iOwn = GetLength();
    if (iOwn) std::memcpy(pNew, pBuffer, iOwn);
    std::memcpy(pNew + iOwn, p, n);
    pNew[iNewSize - 1] = 0;
    Empty();
    pBuffer = pNew;
    iSize = iNewSize;
    return *this;
}

int String::CompareFast( const String &o ) const
{
    if (iSize != o.iSize) return iSize > o.iSize ? 1 : -1;
    if (iSize < 2) return 0;
    const int r = std::memcmp(pBuffer, o.pBuffer, iSize - 1);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int String::Compare( const String &o, bool bCaseSensitive ) const
{
    if (bCaseSensitive)
    {
        const int r = std::strcmp(GetSafeBuffer(), o.GetSafeBuffer());
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    const uint32_t a = GetLength(), b = o.GetLength();
    const uint32_t n = a < b ? a : b;
    for (uint32_t i = 0; i < n; ++i)
    {
        const signed char x = static_cast<signed char>(std::toupper(static_cast<unsigned char>(pBuffer[i])));
        const signed char y = static_cast<signed char>(std::toupper(static_cast<unsigned char>(o.pBuffer[i])));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a == b) return 0;
    return a < b ? -1 : 1;
}

bool String::operator==( const String &o ) const
{
    if (iSize < 2 && o.iSize < 2) return true;
    if (iSize != o.iSize) return false;
    return std::memcmp(pBuffer, o.pBuffer, iSize - 1) == 0;
}

bool String::operator==( const char *p ) const
{
    if (iSize <= 1) return p == nullptr || *p == 0;
    if (p == nullptr) return false;
    const size_t n = std::strlen(p);
    return n + 1 == iSize && std::memcmp(pBuffer, p, n) == 0;
}

String operator+( const String &a, const String &b ) { String r(a); r += b; return r; }
String operator+( const String &a, const char *b )   { String r(a); r += b; return r; }
String operator+( const String &a, char b )          { String r(a); r += b; return r; }

// ---------------------------------------------------------------------------------------------
// Sub-strings and editing

static inline unsigned char Byte( char c )   { return static_cast<unsigned char>(c); }
static inline char UpperByte( char c )       { return static_cast<char>(std::toupper(Byte(c))); }
static inline bool IsAlnumByte( char c )     { return std::isalnum(Byte(c)) != 0; }

// Whether c is one of the characters of a C text; the zero byte never is.
static inline bool InSet( char c, const char *pSet )
{
    return c != 0 && std::strchr(pSet, c) != nullptr;
}

static bool InSetCase( char c, const char *pSet, bool bCaseSensitive )
{
    if (bCaseSensitive) return InSet(c, pSet);
    const char u = UpperByte(c);
    for (; *pSet; ++pSet)
        if (UpperByte(*pSet) == u) return true;
    return false;
}

void String::TakeBuffer( char *pNew, uint32_t iNewSize )
{
    Empty();
    pBuffer = pNew;
    iSize = iNewSize;
}

String String::Left( uint32_t n ) const
{
    return Mid(0, n);
}

String String::Right( uint32_t n ) const
{
    const uint32_t iLength = GetLength();
    if (n > iLength) n = iLength;
    return Mid(iLength - n, n);
}

String String::Mid( uint32_t iStart, uint32_t n ) const
{
    String oResult;
    const uint32_t iLength = GetLength();
    if (iStart > iLength) iStart = iLength;
    if (n > iLength - iStart) n = iLength - iStart;
    if (n) oResult.AppendBytes(pBuffer + iStart, n);
    return oResult;
}

String &String::InsertData( const ConstString &oText, uint32_t iPos )
{
    const uint32_t n = oText.GetLength();
    if (oText.GetSize() < 2 || oText.GetBuffer() == nullptr) return *this;
    const uint32_t iLength = GetLength();
    if (iPos > iLength) iPos = iLength;
    const uint64_t iWanted = uint64_t(iLength) + n + 1;
    if (iWanted > 0xFFFFFFFFull) return *this;
    char *pNew = Manager().GetBuffer(uint32_t(iWanted));
    if (pNew == nullptr) return *this;
    if (iPos) std::memcpy(pNew, pBuffer, iPos);
    std::memcpy(pNew + iPos, oText.GetBuffer(), n);
    if (iLength > iPos) std::memcpy(pNew + iPos + n, pBuffer + iPos, iLength - iPos);
    pNew[iWanted - 1] = 0;
    TakeBuffer(pNew, uint32_t(iWanted));
    return *this;
}

String &String::RemoveData( uint32_t iPos, uint32_t iCount )
{
    const uint32_t iLength = GetLength();
    if (iSize == 0 || iPos >= iLength) return *this;
    if (iCount > iLength - iPos) iCount = iLength - iPos;
    if (iCount == 0) return *this;
    // Removing everything leaves a size of 1: a one-byte buffer holding the terminator.
    const uint32_t iNewSize = iSize - iCount;
    char *pNew = Manager().GetBuffer(iNewSize);
    if (pNew == nullptr) return *this;
    if (iPos) std::memcpy(pNew, pBuffer, iPos);
    std::memcpy(pNew + iPos, pBuffer + iPos + iCount, iLength - iPos - iCount);
    pNew[iNewSize - 1] = 0;
    TakeBuffer(pNew, iNewSize);
    return *this;
}

String &String::Reverse( )
{
    // Swapping in place needs no scratch buffer.
    const uint32_t iLength = GetLength();
    for (uint32_t i = 0, j = iLength; i + 1 < j; ++i, --j)
    {
        const char c = pBuffer[i];
        pBuffer[i] = pBuffer[j - 1];
        pBuffer[j - 1] = c;
    }
    return *this;
}

String &String::Replace( char cFrom, char cTo )
{
    const uint32_t iLength = GetLength();
    for (uint32_t i = 0; i < iLength; ++i)
        if (pBuffer[i] == cFrom) pBuffer[i] = cTo;
    return *this;
}

String &String::Replace( const ConstString &oFrom, const ConstString &oTo, bool bGuarded, const ConstString &oSeparators )
{
    if (oFrom.GetSize() < 2 || oFrom.GetBuffer() == nullptr || iSize < 2) return *this;
    const char *pFrom = oFrom.GetBuffer();
    const uint32_t m = oFrom.GetLength(), iLength = GetLength();
    const uint32_t iToLength = oTo.GetBuffer() ? oTo.GetLength() : 0;
    const uint32_t iSepLength = oSeparators.GetBuffer() ? oSeparators.GetLength() : 0;
    auto IsSeparator = [&]( char c ) { return iSepLength && std::memchr(oSeparators.GetBuffer(), c, iSepLength) != nullptr; };

    // Two passes over the same scan: the first counts the result, the second writes it.
    auto Scan = [&]( char *pOut ) -> uint64_t
    {
        uint64_t iOut = 0;
        uint32_t iCopied = 0, i = 0;
        while (i < iLength)
        {
            uint32_t k = 0;
            while (k < m && i + k < iLength && pBuffer[i + k] == pFrom[k]) ++k;
            if (k < m)
            {
                // Partly matched characters are not tried again as starting points.
                i += k ? k : 1;
                continue;
            }
            const bool bKept = bGuarded && ((i > 0 && IsSeparator(pBuffer[i - 1])) || (i + m < iLength && IsSeparator(pBuffer[i + m])));
            if (!bKept)
            {
                if (pOut) std::memcpy(pOut + iOut, pBuffer + iCopied, i - iCopied);
                iOut += i - iCopied;
                if (pOut && iToLength) std::memcpy(pOut + iOut, oTo.GetBuffer(), iToLength);
                iOut += iToLength;
                iCopied = i + m;
            }
            i += m;
        }
        if (pOut && iLength > iCopied) std::memcpy(pOut + iOut, pBuffer + iCopied, iLength - iCopied);
        return iOut + (iLength - iCopied);
    };

    const uint64_t iNewLength = Scan(nullptr);
    if (iNewLength == 0) { Empty(); return *this; }
    if (iNewLength >= 0xFFFFFFFFull) return *this;
    char *pNew = Manager().GetBuffer(uint32_t(iNewLength) + 1);
    if (pNew == nullptr) return *this;
    Scan(pNew);
    pNew[iNewLength] = 0;
    if (uint32_t(iNewLength) + 1 == iSize)
    {
        // Same size: keep the own buffer.
        std::memcpy(pBuffer, pNew, iSize);
        Manager().ReleaseBuffer(uint32_t(iNewLength) + 1, pNew);
    }
    else TakeBuffer(pNew, uint32_t(iNewLength) + 1);
    return *this;
}

String &String::TrimLeft( const char *pSet )
{
    if (pSet == nullptr || iSize < 2) return *this;
    const uint32_t iLength = GetLength();
    uint32_t k = 0;
    while (k < iLength && InSet(pBuffer[k], pSet)) ++k;
    if (k == 0) return *this;
    if (k == iLength) { Empty(); return *this; }
    return *this = Right(iLength - k);
}

String &String::TrimRight( const char *pSet )
{
    if (pSet == nullptr || iSize < 2) return *this;
    const uint32_t iLength = GetLength();
    uint32_t k = 0;
    while (k < iLength && InSet(pBuffer[iLength - 1 - k], pSet)) ++k;
    if (k == 0) return *this;
    if (k == iLength) { Empty(); return *this; }
    return *this = Left(iLength - k);
}

String &String::ToLower( )
{
    const uint32_t iLength = GetLength();
    for (uint32_t i = 0; i < iLength; ++i) pBuffer[i] = static_cast<char>(std::tolower(Byte(pBuffer[i])));
    return *this;
}

String &String::ToUpper( )
{
    const uint32_t iLength = GetLength();
    for (uint32_t i = 0; i < iLength; ++i) pBuffer[i] = UpperByte(pBuffer[i]);
    return *this;
}

String &String::OverwriteRight( const ConstString &oOther )
{
    // A longer text would start before the buffer: nothing is written then.
    if (iSize > 2 && oOther.GetSize() > 2 && oOther.GetBuffer() && oOther.GetSize() <= iSize)
        std::memmove(pBuffer + (iSize - oOther.GetSize()), oOther.GetBuffer(), oOther.GetLength());
    return *this;
}

String &String::Format( const char *pFormat, ... )
{
    if (pFormat == nullptr) { Empty(); return *this; }
    // Format into a work area on the stack, then keep the text at its exact size; a longer text is
    // formatted again straight into a buffer of its size. No shared scratch buffer (safe on any
    // thread) and no length limit. The arguments may point into this string's own buffer, so it is
    // released only after formatting.
    char aWork[512];
    va_list oArgs, oCopy;
    va_start(oArgs, pFormat);
    va_copy(oCopy, oArgs);
    const int n = std::vsnprintf(aWork, sizeof(aWork), pFormat, oArgs);
    va_end(oArgs);
    char *pNew = n > 0 ? Manager().GetBuffer(uint32_t(n) + 1) : nullptr;
    if (pNew)
    {
        if (size_t(n) < sizeof(aWork)) std::memcpy(pNew, aWork, size_t(n) + 1);
        else std::vsnprintf(pNew, size_t(n) + 1, pFormat, oCopy);
    }
    va_end(oCopy);
    if (pNew == nullptr) { Empty(); return *this; }
    TakeBuffer(pNew, uint32_t(n) + 1);
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Search

bool String::BeginsBy( const ConstString &oPrefix ) const
{
    if (oPrefix.GetSize() < 2) return true;
    if (oPrefix.GetSize() > iSize) return false;
    return std::memcmp(pBuffer, oPrefix.GetBuffer(), oPrefix.GetLength()) == 0;
}

bool String::EndsBy( const ConstString &oSuffix ) const
{
    if (oSuffix.GetSize() < 2) return true;
    if (oSuffix.GetSize() > iSize) return false;
    return std::memcmp(pBuffer + (iSize - oSuffix.GetSize()), oSuffix.GetBuffer(), oSuffix.GetLength()) == 0;
}

bool String::Contains( const ConstString &oText ) const
{
    if (oText.GetSize() == 0) return true;
    if (oText.GetSize() > iSize || oText.GetBuffer() == nullptr) return false;
    if (oText.GetSize() == iSize) return std::memcmp(pBuffer, oText.GetBuffer(), iSize - 1) == 0;
    return std::strstr(pBuffer, oText.GetBuffer()) != nullptr;
}

bool String::Contains( char c ) const
{
    return iSize >= 2 && std::memchr(pBuffer, c, iSize - 1) != nullptr;
}

bool String::ContainsOnly( const char *pSet ) const
{
    if (iSize < 2) return true;
    if (pSet == nullptr || *pSet == 0) return false;
    for (uint32_t i = 0; i + 1 < iSize; ++i)
        if (!InSet(pBuffer[i], pSet)) return false;
    return true;
}

static inline bool SameBytes( const char *a, const char *b, uint32_t n, bool bCaseSensitive )
{
    if (bCaseSensitive) return std::memcmp(a, b, n) == 0;
    for (uint32_t i = 0; i < n; ++i)
        if (UpperByte(a[i]) != UpperByte(b[i])) return false;
    return true;
}

// A whole word has no letter or digit right before it, nor right after it unless it sits at the
// last candidate position of the range.
static inline bool IsWholeWord( const char *pText, uint32_t p, uint32_t n, uint32_t iLastCandidate )
{
    if (p > 0 && IsAlnumByte(pText[p - 1])) return false;
    return p == iLastCandidate || !IsAlnumByte(pText[p + n]);
}

int String::FindFirstIn( const char *pText, uint32_t iSz, const char *pWhat, uint32_t iStart, uint32_t iEnd,
                         bool bCaseSensitive, bool bWholeWord )
{
    if (pWhat == nullptr || *pWhat == 0 || iSz < 2 || pText == nullptr) return -1;
    if (iEnd == 0xFFFFFFFFu) iEnd = iSz - 1;
    if (iStart >= iSz || iEnd >= iSz || iEnd < iStart) return -1;
    const size_t n = std::strlen(pWhat);
    if (iEnd - iStart < n) return -1;
    const uint32_t iLast = iEnd - uint32_t(n);
    for (uint32_t p = iStart; p <= iLast; ++p)
    {
        if (bCaseSensitive)
        {
            // Jump to the next occurrence of the first character.
            const void *pHit = std::memchr(pText + p, pWhat[0], iLast - p + 1);
            if (pHit == nullptr) return -1;
            p = uint32_t(static_cast<const char *>(pHit) - pText);
            if (std::memcmp(pText + p + 1, pWhat + 1, n - 1) != 0) continue;
        }
        else if (!SameBytes(pText + p, pWhat, uint32_t(n), false)) continue;
        if (bWholeWord && !IsWholeWord(pText, p, uint32_t(n), iLast)) continue;
        return int(p);
    }
    return -1;
}

int String::FindFirst( const char *pText, uint32_t iStart, uint32_t iEnd, bool bCaseSensitive, bool bWholeWord ) const
{
    return FindFirstIn(pBuffer, iSize, pText, iStart, iEnd, bCaseSensitive, bWholeWord);
}

int String::FindLast( const char *pText, uint32_t iStart, uint32_t iEnd, bool bCaseSensitive, bool bWholeWord ) const
{
    if (pText == nullptr || *pText == 0 || iSize < 2) return -1;
    if (iStart >= iSize) return -1;
    if (iEnd >= iSize) iEnd = iSize - 1;
    if (iEnd < iStart) return -1;
    const size_t n = std::strlen(pText);
    if (iEnd - iStart < n) return -1;
    const uint32_t iLast = iEnd - uint32_t(n);
    for (uint32_t p = iLast; ; --p)
    {
        if (SameBytes(pBuffer + p, pText, uint32_t(n), bCaseSensitive) && (!bWholeWord || IsWholeWord(pBuffer, p, uint32_t(n), iLast)))
            return int(p);
        if (p == iStart) break;
    }
    return -1;
}

int String::FindFirstOf( const char *pSet, uint32_t iStart, uint32_t iEnd, bool bCaseSensitive ) const
{
    if (pSet == nullptr || *pSet == 0 || iSize < 2 || iStart >= iSize) return -1;
    if (iEnd >= iSize) iEnd = iSize - 1;
    for (uint32_t p = iStart; p < iEnd; ++p)
        if (InSetCase(pBuffer[p], pSet, bCaseSensitive)) return int(p);
    return -1;
}

int String::FindLastOf( const char *pSet, uint32_t iStart, uint32_t iEnd, bool bCaseSensitive ) const
{
    if (pSet == nullptr || *pSet == 0 || iSize < 2 || iStart >= iSize) return -1;
    if (iEnd >= iSize - 1) iEnd = iSize - 2;
    if (iEnd < iStart) return -1;
    for (uint32_t p = iEnd; ; --p)
    {
        if (InSetCase(pBuffer[p], pSet, bCaseSensitive)) return int(p);
        if (p == iStart) break;
    }
    return -1;
}

int String::FindFirst( char c ) const
{
    if (iSize == 0) return -1;
    const void *pHit = std::memchr(pBuffer, c, iSize);
    return pHit ? int(static_cast<const char *>(pHit) - pBuffer) : -1;
}

int String::FindLast( char c ) const
{
    if (iSize < 2) return -1;
    for (uint32_t p = iSize - 1; ; --p)
    {
        if (pBuffer[p] == c) return int(p);
        if (p == 0) break;
    }
    return -1;
}

bool String::Match( const char *pPattern, uint32_t iStart, bool bCaseSensitive ) const
{
    if (pPattern == nullptr || *pPattern == 0 || iSize < 2) return false;
    const uint32_t iLength = iSize - 1;
    if (iStart > iLength) return false;
    // Iterative wildcard match: on a mismatch, go back to the last "*" and let it take one more
    // character. Same results as trying every split recursively, in linear space and no recursion.
    const char *t = pBuffer + iStart, *pTextEnd = pBuffer + iLength, *p = pPattern;
    const char *pStarPattern = nullptr, *pStarText = nullptr;
    while (t < pTextEnd)
    {
        if (*p == '*')
        {
            while (*p == '*') ++p;
            if (*p == 0) return true;
            pStarPattern = p;
            pStarText = t;
            continue;
        }
        if (*p && (bCaseSensitive ? *p == *t : UpperByte(*p) == UpperByte(*t))) { ++p; ++t; continue; }
        if (pStarPattern == nullptr) return false;
        p = pStarPattern;
        t = ++pStarText;
    }
    while (*p == '*') ++p;
    return *p == 0;
}

// ---------------------------------------------------------------------------------------------
// Paths

bool String::SplitAfterLastSlash( String &oFolder, String &oName, bool bDropSlash ) const
{
    const int i = FindLast('/');
    if (i < 0) return false;
    // Built apart first: either output may be this string.
    String oNewFolder = Left(bDropSlash ? uint32_t(i) : uint32_t(i) + 1);
    String oNewName = Mid(uint32_t(i) + 1, GetLength() - uint32_t(i) - 1);
    oFolder = oNewFolder;
    oName = oNewName;
    return true;
}

String String::TrimAfterLastSlash( bool bDropSlash, bool bEmptyWhenNoSlash ) const
{
    const int i = FindLast('/');
    if (i < 0) return bEmptyWhenNoSlash ? String() : *this;
    return Left(bDropSlash ? uint32_t(i) : uint32_t(i) + 1);
}

// ---------------------------------------------------------------------------------------------
// Pattern search: the pattern language of the Lua string library, bounded for patterns that come
// from scripts (captures, sets, "%b" and "%f(" never read past the pattern; recursion is limited).

namespace {

const int kMaxCaptures      = 32;
const int kMaxMatchDepth    = 200;      // nested match calls per attempt
const uint64_t kMinMatchBudget = uint64_t(1) << 24;  // steps per search, at least (see MatchState)
uint64_t iMinMatchBudget = kMinMatchBudget;           // lowered by tests only
const ptrdiff_t kCapOpen    = -1;       // capture still open
const ptrdiff_t kCapPosition = -2;      // "()" position capture

enum PatternProblem
{
    kEndsWithEscape, kMissingBracket, kUnbalanced, kFrontier, kMissingParen, kTooManyCaptures,
    kCaptureIndex, kTooComplex, kProblemCount
};

const char *const kProblemText[kProblemCount] = {
    "malformed pattern (ends with `%')",
    "malformed pattern (missing `]')",
    "unbalanced pattern",
    "missing `[' or `(' after `%f' in pattern",
    "malformed pattern (missing `)')",
    "too many captures",
    "invalid capture index",
    "pattern too complex",
};

struct MatchState
{
    const char *pSubjectStart;
    const char *pSubjectEnd;
    const char *pRequiredEnd;           // inside a look-behind: a match must end here
    int         iLevel;
    int         iDepth;
    bool        bAborted;               // the attempt has failed on a malformed pattern
    uint32_t    iReported;              // problems already logged during this search
    // Work done by the whole search, in match calls and characters looked at. A pattern that
    // backtracks without end (nested "*" items that never complete) stops at the budget instead
    // of hanging: linear patterns stay far below it.
    uint64_t    iSteps;
    uint64_t    iBudget;
    struct { const char *pStart; ptrdiff_t iLength; } aCaptures[kMaxCaptures];
};

// Logs a problem once per search; every problem but a bad capture index ends the attempt.
void Problem( MatchState &ms, PatternProblem e )
{
    if (!(ms.iReported & (1u << e)))
    {
        ms.iReported |= 1u << e;
        Log::Warning(0, kProblemText[e]);
    }
    if (e != kCaptureIndex) ms.bAborted = true;
}

// Charges n steps to the search; false (and the attempt ends) once the budget is spent.
inline bool Spend( MatchState &ms, uint64_t n )
{
    ms.iSteps += n;
    if (ms.iSteps <= ms.iBudget) return true;
    Problem(ms, kTooComplex);
    return false;
}

bool MatchClass( unsigned char c, unsigned char cl )
{
    bool r;
    switch (cl | 0x20)
    {
        case 'a': r = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); break;
        case 'c': r = std::iscntrl(c) != 0; break;
        case 'd': r = c >= '0' && c <= '9'; break;
        case 'l': r = c >= 'a' && c <= 'z'; break;
        case 'p': r = std::ispunct(c) != 0; break;
        case 's': r = c == ' ' || (c >= '\t' && c <= '\r'); break;
        case 'u': r = c >= 'A' && c <= 'Z'; break;
        case 'w': r = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); break;
        case 'x': r = std::isxdigit(c) != 0; break;
        case 'z': r = c == 0; break;
        default:  return cl == c;
    }
    return (cl >= 'A' && cl <= 'Z') ? !r : r;
}

// p on "[", pClose on its "]".
bool MatchSet( unsigned char c, const char *p, const char *pClose )
{
    bool bIn = true;
    if (p[1] == '^') { bIn = false; ++p; }
    while (++p < pClose)
    {
        if (*p == '%')
        {
            ++p;
            if (MatchClass(c, Byte(*p))) return bIn;
        }
        else if (p[1] == '-' && p + 2 < pClose)
        {
            p += 2;
            if (Byte(p[-2]) <= c && c <= Byte(*p)) return bIn;
        }
        else if (Byte(*p) == c) return bIn;
    }
    return !bIn;
}

// End of the single-character item at p (p < pEnd), or null on a malformed item.
const char *ItemEnd( MatchState &ms, const char *p, const char *pEnd )
{
    const char c = *p++;
    if (c == '%')
    {
        if (p >= pEnd) { Problem(ms, kEndsWithEscape); return nullptr; }
        return p + 1;
    }
    if (c == '[')
    {
        if (p < pEnd && *p == '^') ++p;
        // The first character is a member even when it is "]".
        do
        {
            if (p >= pEnd) { Problem(ms, kMissingBracket); return nullptr; }
            if (*p++ == '%' && p < pEnd) ++p;
        } while (p >= pEnd || *p != ']');
        return p + 1;
    }
    return p;
}

bool SingleMatch( unsigned char c, const char *p, const char *ep )
{
    switch (*p)
    {
        case '.': return true;
        case '%': return MatchClass(c, Byte(p[1]));
        case '[': return MatchSet(c, p, ep - 1);
        default:  return Byte(*p) == c;
    }
}

// The ")" closing the "(" just before p, with nesting and "%" escapes; null when missing.
const char *ClosingParen( const char *p, const char *pEnd )
{
    int iDepth = 1;
    for (; p < pEnd; ++p)
    {
        if (*p == '%')
        {
            if (++p >= pEnd) return nullptr;
        }
        else if (*p == '(') ++iDepth;
        else if (*p == ')' && --iDepth == 0) return p;
    }
    return nullptr;
}

const char *DoMatch( MatchState &ms, const char *s, const char *p, const char *pEnd );

const char *StartCapture( MatchState &ms, const char *s, const char *p, const char *pEnd, ptrdiff_t iWhat )
{
    if (ms.iLevel >= kMaxCaptures) { Problem(ms, kTooManyCaptures); return nullptr; }
    ms.aCaptures[ms.iLevel].pStart = s;
    ms.aCaptures[ms.iLevel].iLength = iWhat;
    ++ms.iLevel;
    const char *r = DoMatch(ms, s, p, pEnd);
    if (r == nullptr) --ms.iLevel;
    return r;
}

const char *EndCapture( MatchState &ms, const char *s, const char *p, const char *pEnd )
{
    int l = ms.iLevel - 1;
    while (l >= 0 && ms.aCaptures[l].iLength != kCapOpen) --l;
    if (l < 0)
    {
        Problem(ms, kCaptureIndex);
        l = 0;
        if (ms.iLevel == 0 || s < ms.aCaptures[0].pStart) return nullptr;
    }
    const ptrdiff_t iOld = ms.aCaptures[l].iLength;
    ms.aCaptures[l].iLength = s - ms.aCaptures[l].pStart;
    const char *r = DoMatch(ms, s, p, pEnd);
    if (r == nullptr) ms.aCaptures[l].iLength = iOld;
    return r;
}

const char *MatchCapture( MatchState &ms, const char *s, char cIndex )
{
    int l = cIndex - '1';
    if (l < 0 || l >= ms.iLevel || ms.aCaptures[l].iLength == kCapOpen)
    {
        Problem(ms, kCaptureIndex);
        l = 0;
        if (ms.iLevel == 0) return nullptr;         // nothing recorded to compare against
    }
    const ptrdiff_t n = ms.aCaptures[l].iLength;
    if (n < 0) return nullptr;                      // still open, or a position
    if (!Spend(ms, uint64_t(n))) return nullptr;
    if (ms.pSubjectEnd - s >= n && std::memcmp(ms.aCaptures[l].pStart, s, size_t(n)) == 0) return s + n;
    return nullptr;
}

const char *MatchBalance( MatchState &ms, const char *s, const char *p, const char *pEnd )
{
    if (p + 1 >= pEnd) { Problem(ms, kUnbalanced); return nullptr; }
    if (s >= ms.pSubjectEnd || *s != *p) return nullptr;
    const char cOpen = p[0], cClose = p[1], *pFrom = s;
    int iCount = 1;
    while (++s < ms.pSubjectEnd)
    {
        if (*s == cClose) { if (--iCount == 0) break; }
        else if (*s == cOpen) ++iCount;
    }
    if (!Spend(ms, uint64_t(s - pFrom)) || s >= ms.pSubjectEnd) return nullptr;
    return s + 1;
}

// Whether the sub-pattern [p, pEnd) has a match that ends exactly at s, starting anywhere from
// the subject start up to s. Captures made inside are dropped afterwards.
bool LookBehind( MatchState &ms, const char *s, const char *p, const char *pEnd )
{
    const char *pOldEnd = ms.pSubjectEnd, *pOldRequired = ms.pRequiredEnd;
    const int iOldLevel = ms.iLevel;
    ms.pSubjectEnd = s;
    ms.pRequiredEnd = s;
    bool bFound = false;
    for (const char *q = s; ; --q)
    {
        if (DoMatch(ms, q, p, pEnd)) { bFound = true; break; }
        if (ms.bAborted || q == ms.pSubjectStart) break;
    }
    ms.pSubjectEnd = pOldEnd;
    ms.pRequiredEnd = pOldRequired;
    ms.iLevel = iOldLevel;
    return bFound;
}

const char *MaxExpand( MatchState &ms, const char *s, const char *p, const char *ep, const char *pEnd )
{
    ptrdiff_t i = 0;
    while (s + i < ms.pSubjectEnd && SingleMatch(Byte(s[i]), p, ep)) ++i;
    if (!Spend(ms, uint64_t(i))) return nullptr;
    for (; i >= 0; --i)
    {
        if (const char *r = DoMatch(ms, s + i, ep + 1, pEnd)) return r;
        if (ms.bAborted) return nullptr;
    }
    return nullptr;
}

const char *MinExpand( MatchState &ms, const char *s, const char *p, const char *ep, const char *pEnd )
{
    for (;;)
    {
        if (const char *r = DoMatch(ms, s, ep + 1, pEnd)) return r;
        if (ms.bAborted) return nullptr;
        if (s < ms.pSubjectEnd && SingleMatch(Byte(*s), p, ep)) ++s;
        else return nullptr;
    }
}

const char *MatchHere( MatchState &ms, const char *s, const char *p, const char *pEnd )
{
    for (;;)
    {
        if (ms.bAborted) return nullptr;
        if (p == pEnd) return (ms.pRequiredEnd && s != ms.pRequiredEnd) ? nullptr : s;
        switch (*p)
        {
            case '(':
                if (p + 1 < pEnd && p[1] == ')') return StartCapture(ms, s, p + 2, pEnd, kCapPosition);
                return StartCapture(ms, s, p + 1, pEnd, kCapOpen);
            case ')':
                return EndCapture(ms, s, p + 1, pEnd);
            case '$':
                if (p + 1 == pEnd) return s == ms.pSubjectEnd ? s : nullptr;
                break;
            case '%':
                if (p + 1 >= pEnd) break;           // reported by ItemEnd below
                if (p[1] == 'b')
                {
                    s = MatchBalance(ms, s, p + 2, pEnd);
                    if (s == nullptr) return nullptr;
                    p += 4;
                    continue;
                }
                if (p[1] == 'f')
                {
                    p += 2;
                    if (p >= pEnd || (*p != '[' && *p != '(')) { Problem(ms, kFrontier); return nullptr; }
                    if (*p == '[')
                    {
                        const char *ep = ItemEnd(ms, p, pEnd);
                        if (ep == nullptr) return nullptr;
                        // Before the subject start stands a zero byte, and after its end too.
                        const unsigned char cPrev = s == ms.pSubjectStart ? 0 : Byte(s[-1]);
                        const unsigned char cCur = s < ms.pSubjectEnd ? Byte(*s) : 0;
                        if (MatchSet(cPrev, p, ep - 1) || !MatchSet(cCur, p, ep - 1)) return nullptr;
                        p = ep;
                        continue;
                    }
                    const char *pClose = ClosingParen(p + 1, pEnd);
                    if (pClose == nullptr) { Problem(ms, kMissingParen); return nullptr; }
                    if (!LookBehind(ms, s, p + 1, pClose)) return nullptr;
                    p = pClose + 1;
                    continue;
                }
                if (p[1] >= '0' && p[1] <= '9')
                {
                    s = MatchCapture(ms, s, p[1]);
                    if (s == nullptr) return nullptr;
                    p += 2;
                    continue;
                }
                break;
            default:
                break;
        }

        // A single-character item and its quantifier.
        const char *ep = ItemEnd(ms, p, pEnd);
        if (ep == nullptr) return nullptr;
        const bool bMatched = s < ms.pSubjectEnd && SingleMatch(Byte(*s), p, ep);
        switch (ep < pEnd ? *ep : 0)
        {
            case '?':
                if (bMatched)
                {
                    if (const char *r = DoMatch(ms, s + 1, ep + 1, pEnd)) return r;
                    if (ms.bAborted) return nullptr;
                }
                p = ep + 1;
                continue;
            case '*':
                return MaxExpand(ms, s, p, ep, pEnd);
            case '+':
                return bMatched ? MaxExpand(ms, s + 1, p, ep, pEnd) : nullptr;
            case '-':
                return MinExpand(ms, s, p, ep, pEnd);
            default:
                if (!bMatched) return nullptr;
                ++s;
                p = ep;
                continue;
        }
    }
}

const char *DoMatch( MatchState &ms, const char *s, const char *p, const char *pEnd )
{
    // Scripts write the patterns: the depth is bounded so that none can exhaust the stack.
    if (ms.iDepth >= kMaxMatchDepth) { Problem(ms, kTooComplex); return nullptr; }
    if (!Spend(ms, 1)) return nullptr;
    ++ms.iDepth;
    const char *r = MatchHere(ms, s, p, pEnd);
    --ms.iDepth;
    return r;
}

} // namespace

void String::SetMinMatchBudgetForTests( uint64_t n )
{
    iMinMatchBudget = n ? n : kMinMatchBudget;
}

bool String::FindFirstMatching( const char *pPattern, int &iMatchStart, int &iMatchEnd, uint32_t iStart, uint32_t iEnd ) const
{
    if (pPattern == nullptr || *pPattern == 0 || iSize < 2) return false;
    if (iEnd == 0xFFFFFFFFu) iEnd = iSize - 1;
    if (iStart >= iSize) return false;
    if (iEnd >= iSize) iEnd = iSize - 1;
    if (iEnd < iStart) return false;

    const bool bAnchored = *pPattern == '^';
    const char *p = pPattern + (bAnchored ? 1 : 0);
    const char *pEnd = p + std::strlen(p);

    // A pattern that starts with a plain character, taken at least once, can only match where that
    // character stands: the other positions are skipped without an attempt.
    const bool bLiteralLead = !bAnchored && p < pEnd && std::strchr("^$*+?.([%-)", *p) == nullptr
                              && (p + 1 == pEnd || std::strchr("*?-", p[1]) == nullptr);

    MatchState ms;
    ms.pSubjectStart = pBuffer;
    ms.pSubjectEnd = pBuffer + iEnd;
    ms.pRequiredEnd = nullptr;
    ms.iReported = 0;
    ms.iSteps = 0;
    ms.iBudget = iMinMatchBudget + uint64_t(256) * (iEnd - iStart + 1);
    for (uint32_t s = iStart; ms.iSteps <= ms.iBudget; ++s)
    {
        if (bLiteralLead)
        {
            const void *pHit = s < iEnd ? std::memchr(pBuffer + s, *p, iEnd - s) : nullptr;
            if (pHit == nullptr) break;
            s = uint32_t(static_cast<const char *>(pHit) - pBuffer);
        }
        ms.iLevel = 0;
        ms.iDepth = 0;
        ms.bAborted = false;
        if (const char *e = DoMatch(ms, pBuffer + s, p, pEnd))
        {
            iMatchStart = int(s);
            iMatchEnd = int(e - pBuffer);
            return true;
        }
        if (bAnchored || s >= iEnd) break;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Encodings. Each rewrites the text in one pass into a work block, then cuts the result to its
// exact size once. The encoders measure their output first, so that the block is made once at its
// size; the decoders never lengthen the text and write into a block a quarter larger than it.

struct String::Sink
{
    char       *pOut    = nullptr;      // counted work block (sized storage of bytes)
    uint32_t    iLength = 0;
    uint32_t    iRoom   = 0;
    bool        bFailed = false;        // out of memory or past a 32-bit size: nothing more is kept
    char        cLast   = 0;            // last byte written so far

    bool Grow( uint64_t iNeed )
    {
        if (bFailed) return false;
        uint64_t iNew = uint64_t(iRoom) * 2 + 64;
        if (iNew < iNeed) iNew = iNeed;
        if (iNew > 0xFFFFFFF0ull) iNew = 0xFFFFFFF0ull;
        char *p = iNew >= iNeed ? static_cast<char *>(Memory::ReallocSized(pOut, uint32_t(iNew), 1)) : nullptr;
        if (p == nullptr) { bFailed = true; return false; }
        pOut = p;
        iRoom = uint32_t(iNew);
        return true;
    }
    void Put( char c )
    {
        if (iLength == iRoom && !Grow(uint64_t(iLength) + 1)) return;
        pOut[iLength++] = c;
        cLast = c;
    }
    void Put( const char *p, uint32_t n )
    {
        if (!n) return;
        if (iRoom - iLength < n && !Grow(uint64_t(iLength) + n)) return;
        std::memcpy(pOut + iLength, p, n);
        iLength += n;
        cLast = p[n - 1];
    }
    void PutDecimal( uint32_t v )
    {
        char aDigits[10];
        uint32_t n = 0;
        do { aDigits[n++] = char('0' + v % 10); v /= 10; } while (v);
        char aText[10];
        for (uint32_t i = 0; i < n; ++i) aText[i] = aDigits[n - 1 - i];
        Put(aText, n);
    }
};

// The same writes as a Sink, counted only
struct String::Tally
{
    uint32_t    iLength = 0;
    bool        bFailed = false;        // past what a Sink can hold
    char        cLast   = 0;

    void Put( char c )
    {
        if (iLength >= kMaxLength) { bFailed = true; return; }
        ++iLength;
        cLast = c;
    }
    void Put( const char *p, uint32_t n )
    {
        if (!n) return;
        if (n > kMaxLength - iLength) { bFailed = true; return; }
        iLength += n;
        cLast = p[n - 1];
    }
    void PutDecimal( uint32_t v )
    {
        cLast = char('0' + v % 10);
        uint32_t n = 1;
        while (v >= 10) { v /= 10; ++n; }
        if (n > kMaxLength - iLength) { bFailed = true; return; }
        iLength += n;
    }
    static constexpr uint32_t kMaxLength = 0xFFFFFFF0u - 1;     // a Sink's room, with the terminator
};

template<bool bMeasureFirst, class F> String &String::Rewrite( F fRewrite )
{
    if (iSize < 2) return *this;
    const uint32_t iLength = iSize - 1;
    Sink oOut;
    if constexpr (bMeasureFirst)
    {
        // Growing by steps would copy the text and let the heap hand pages back and forth between
        // calls: the pass is measured, and the block made once at its size with the terminator.
        Tally oTally;
        fRewrite(pBuffer, iLength, oTally);
        if (oTally.bFailed || !oOut.Grow(uint64_t(oTally.iLength) + 1))
        {
            if (oOut.pOut) Memory::FreeSized(oOut.pOut, 1);
            return *this;
        }
    }
    else oOut.Grow(uint64_t(iLength) + iLength / 4 + 16);
    fRewrite(pBuffer, iLength, oOut);
    char *pWork = oOut.pOut;
    if (oOut.bFailed)
    {
        if (pWork) Memory::FreeSized(pWork, 1);
        return *this;
    }
    AdoptWorkBlock(pWork, oOut.iLength);
    return *this;
}

bool String::AdoptWorkBlock( char *pWork, uint32_t iLength )
{
    if (iLength == 0 || iLength > 0xFFFFFFFEu)
    {
        if (pWork) Memory::FreeSized(pWork, 1);
        if (iLength) return false;
        Empty();
        return true;
    }
    const uint32_t iNewSize = iLength + 1;
    char *pNew;
    if (iNewSize > 256)
    {
        // The manager serves this size from the counted heap on every thread: the work block, cut
        // to the size, is that buffer.
        pNew = static_cast<char *>(Memory::ReallocSized(pWork, iNewSize, 1));
        if (pNew == nullptr) { Memory::FreeSized(pWork, 1); return false; }
    }
    else
    {
        pNew = Manager().GetBuffer(iNewSize);
        if (pNew) std::memcpy(pNew, pWork, iLength);
        Memory::FreeSized(pWork, 1);
        if (pNew == nullptr) return false;
    }
    pNew[iNewSize - 1] = 0;
    TakeBuffer(pNew, iNewSize);
    return true;
}

static inline bool IsAsciiAlnum( unsigned char c )
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

static inline int HexValue( unsigned char c )
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads a number as the 32-bit C run time's strtoul does: leading white space, an optional sign,
// the digits of the base ("0x" allowed before hexadecimal digits). A value past 32 bits saturates at
// 0xFFFFFFFF; a negative one wraps to its two's complement. No locale is involved.
static uint32_t ReadUnsigned32( const char *p, uint32_t iBase )
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-') bNegative = *p++ == '-';
    if (iBase == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexValue(Byte(p[2])) >= 0) p += 2;
    uint64_t iValue = 0;
    bool bOverflow = false;
    for (;; ++p)
    {
        const int d = HexValue(Byte(*p));
        if (d < 0 || uint32_t(d) >= iBase) break;
        iValue = iValue * iBase + uint32_t(d);
        if (iValue > 0xFFFFFFFFull) { bOverflow = true; iValue = 0xFFFFFFFFull; }
    }
    if (bOverflow) return 0xFFFFFFFFu;
    return bNegative ? 0u - uint32_t(iValue) : uint32_t(iValue);
}

String &String::HTMLEncode( )
{
    return Rewrite<true>([]( const char *pText, uint32_t iLength, auto &oOut )
    {
        for (uint32_t i = 0; i < iLength; )
        {
            const unsigned char c = Byte(pText[i]);
            if (IsAsciiAlnum(c)) { oOut.Put(char(c)); ++i; continue; }
            // A space right after a space of the text written so far (so every second one of a run).
            if (c == ' ' && oOut.iLength && oOut.cLast == ' ') { oOut.Put("&#160;", 6); ++i; continue; }
            if (c <= 32) { oOut.Put(char(c)); ++i; continue; }
            // A valid UTF-8 sequence becomes its code point, any other byte its own value. The
            // terminator stops the decoder at the end of the text.
            unsigned int iCode;
            uint32_t n = Unicode::UTF8toUCS4(reinterpret_cast<const unsigned char *>(pText + i), &iCode);
            if (n == 0) { iCode = c; n = 1; }
            oOut.Put("&#", 2);
            oOut.PutDecimal(iCode);
            oOut.Put(';');
            i += n;
        }
    });
}

namespace {

struct NamedReference { const char *pName; unsigned char iByte; };

// Each name decodes to the Windows-1252 byte of its character ("nbsp" to a plain space).
const NamedReference kNamedReferences[] = {
    { "gt", 0x3E }, { "lt", 0x3C }, { "reg", 0xAE }, { "yen", 0xA5 }, { "amp", 0x26 }, { "nbsp", 0x20 },
    { "euro", 0x80 }, { "copy", 0xA9 }, { "Auml", 0xC4 }, { "sect", 0xA7 }, { "Ouml", 0xD6 }, { "euml", 0xEB },
    { "Euml", 0xCB }, { "auml", 0xE4 }, { "uuml", 0xFC }, { "ouml", 0xF6 }, { "yuml", 0xFF }, { "Uuml", 0xDC },
    { "iuml", 0xEF }, { "Iuml", 0xCF }, { "cent", 0xA2 }, { "para", 0xB6 }, { "quot", 0x22 }, { "mdash", 0x97 },
    { "micro", 0xB5 }, { "pound", 0xA3 }, { "iexcl", 0xA1 }, { "Ocirc", 0xD4 }, { "acirc", 0xE2 }, { "ocirc", 0xF4 },
    { "aring", 0xE5 }, { "icirc", 0xEE }, { "laquo", 0xAB }, { "Ecirc", 0xCA }, { "AElig", 0xC6 }, { "ucirc", 0xFB },
    { "szlig", 0xDF }, { "ecirc", 0xEA }, { "raquo", 0xBB }, { "Acirc", 0xC2 }, { "Ucirc", 0xDB }, { "Aring", 0xC5 },
    { "aelig", 0xE6 }, { "iquest", 0xBF }, { "divide", 0xF7 }, { "middot", 0xB7 }, { "plusmn", 0xB1 }, { "aacute", 0xE1 },
    { "agrave", 0xE0 }, { "atilde", 0xE3 }, { "ccedil", 0xE7 }, { "eacute", 0xE9 }, { "egrave", 0xE8 }, { "iacute", 0xED },
    { "igrave", 0xEC }, { "ntilde", 0xF1 }, { "oacute", 0xF3 }, { "ograve", 0xF2 }, { "oslash", 0xF8 }, { "otilde", 0xF5 },
    { "uacute", 0xFA }, { "ugrave", 0xF9 }, { "Aacute", 0xC1 }, { "Agrave", 0xC0 }, { "Atilde", 0xC3 }, { "Ccedil", 0xC7 },
    { "Eacute", 0xC9 }, { "Egrave", 0xC8 }, { "Iacute", 0xCD }, { "Igrave", 0xCC }, { "Icirc", 0xCE }, { "Ntilde", 0xD1 },
    { "Oacute", 0xD3 }, { "Ograve", 0xD2 }, { "Oslash", 0xD8 }, { "Otilde", 0xD5 }, { "Uacute", 0xDA }, { "Ugrave", 0xD9 },
};

} // namespace

String &String::HTMLDecode( )
{
    return Rewrite<false>([]( const char *pText, uint32_t iLength, Sink &oOut )
    {
        uint32_t iCopied = 0;               // bytes of the text before this are handled
        uint32_t iSearch = 0;               // where the next "&" is looked for
        for (;;)
        {
            const void *pAmp = iSearch < iLength ? std::memchr(pText + iSearch, '&', iLength - iSearch) : nullptr;
            if (pAmp == nullptr) break;
            const uint32_t n = uint32_t(static_cast<const char *>(pAmp) - pText);
            // A reference ends with a ";" among the 7 characters after the "&".
            const uint32_t iReach = n + 8 < iLength ? n + 8 : iLength;
            const void *pSemi = n + 1 < iReach ? std::memchr(pText + n + 1, ';', iReach - n - 1) : nullptr;
            if (pSemi == nullptr) { iSearch = n + 1; continue; }
            const uint32_t iSemi = uint32_t(static_cast<const char *>(pSemi) - pText);

            unsigned char aBytes[4];
            uint32_t iBytes = 0, iStop = 0;
            if (pText[n + 1] == '#')
            {
                if (iSemi == n + 5 && std::memcmp(pText + n + 1, "#160", 4) == 0)
                {
                    aBytes[0] = ' ';
                    iBytes = 1;
                }
                else
                {
                    const uint32_t v = ReadUnsigned32(pText + n + 2, 10);
                    if (v == 0) iBytes = 0;
                    else if (v <= 254) { aBytes[0] = static_cast<unsigned char>(v); iBytes = 1; }
                    else iBytes = Unicode::UCS4toUTF8(v, aBytes);
                }
                iStop = iSemi + 1;
            }
            else
            {
                const NamedReference *pFound = nullptr;
                for (const NamedReference &r : kNamedReferences)
                {
                    const uint32_t k = uint32_t(std::strlen(r.pName));
                    if (n + 1 + k == iSemi && std::memcmp(pText + n + 1, r.pName, k) == 0) { pFound = &r; break; }
                }
                if (pFound == nullptr) { iSearch = n + 1; continue; }
                aBytes[0] = pFound->iByte;
                iBytes = 1;
                iStop = iSemi + 1;
            }

            if (n > iCopied) oOut.Put(pText + iCopied, n - iCopied);
            if (iBytes) oOut.Put(reinterpret_cast<const char *>(aBytes), iBytes);
            iCopied = iStop;
            // The search goes on one byte after where the "&" stood, in the decoded text: right
            // after the inserted bytes, or one byte further when nothing was inserted.
            iSearch = iBytes ? iStop : iStop + 1;
        }
        if (iLength > iCopied) oOut.Put(pText + iCopied, iLength - iCopied);
    });
}

// Letters and digits stay, a space becomes "+", any other byte "%XX". The output is measured by a
// table in a pass without branches, made once at its size and written in a second pass.
String &String::URLEncode( )
{
    if (iSize < 2) return *this;
    static constexpr struct Classes
    {
        uint8_t a[256] = { };                   // 0: kept, 1: "+", 2: escaped (two more bytes)
        constexpr Classes( )
        {
            for (int c = 0; c < 256; ++c)
                a[c] = ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ? 0 : (c == ' ' ? 1 : 2);
        }
    } kClasses;
    const uint32_t iLength = iSize - 1;
    const unsigned char *pText = reinterpret_cast<const unsigned char *>(pBuffer);
    uint64_t iOut = iLength;
    for (uint32_t i = 0; i < iLength; ++i) iOut += kClasses.a[pText[i]] & 2u;
    if (iOut > 0xFFFFFFEEull) return *this;                 // past what a String can hold
    char *pWork = static_cast<char *>(Memory::AllocSized(uint32_t(iOut) + 1, 1));
    if (pWork == nullptr) return *this;
    static const char kHex[] = "0123456789ABCDEF";
    char *q = pWork;
    for (uint32_t i = 0; i < iLength; ++i)
    {
        const unsigned char c = pText[i];
        switch (kClasses.a[c])
        {
            case 0:  *q++ = char(c); break;
            case 1:  *q++ = '+'; break;
            default: q[0] = '%'; q[1] = kHex[c >> 4]; q[2] = kHex[c & 15]; q += 3; break;
        }
    }
    AdoptWorkBlock(pWork, uint32_t(iOut));
    return *this;
}

// Decoding never lengthens the text: it is written over itself, then cut to its size, so a long
// text is decoded without a second block.
String &String::URLDecode( )
{
    if (iSize < 2) return *this;
    const uint32_t iLength = iSize - 1;
    char *p = pBuffer;
    uint32_t o = 0;
    for (uint32_t i = 0; i < iLength; )
    {
        const char c = p[i];
        if (c == '+') { p[o++] = ' '; ++i; continue; }
        if (c == '%' && i + 2 < iLength)
        {
            const int h = HexValue(Byte(p[i + 1])), l = HexValue(Byte(p[i + 2]));
            if (h >= 0 && l >= 0)
            {
                // "%00" decodes to nothing.
                if (h || l) p[o++] = char(h * 16 + l);
                i += 3;
                continue;
            }
        }
        p[o++] = c;
        ++i;
    }
    if (o == iLength) return *this;
    if (o == 0) { Empty(); return *this; }
    const uint32_t iNewSize = o + 1;
    if (iSize > 256 && iNewSize > 256)
    {
        // A heap buffer (the manager's pools stop at 256 bytes), shrunk where it lies
        if (char *pNew = static_cast<char *>(Memory::ReallocSized(pBuffer, iNewSize, 1)))
        {
            pBuffer = pNew;
            pBuffer[o] = 0;
            iSize = iNewSize;
            return *this;
        }
    }
    else if (char *pNew = Manager().GetBuffer(iNewSize))
    {
        std::memcpy(pNew, pBuffer, o);
        pNew[o] = 0;
        TakeBuffer(pNew, iNewSize);
        return *this;
    }
    // Out of memory: the larger buffer stays, the text ends at its terminator
    pBuffer[o] = 0;
    iSize = iNewSize;
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Values

bool String::IsInt( uint32_t *pValue ) const
{
    if (iSize < 2) return false;
    const uint32_t iLength = iSize - 1;
    const bool bHex = iLength >= 3 && pBuffer[0] == '0' && pBuffer[1] == 'x';
    const uint32_t iFirst = bHex ? 2 : (pBuffer[0] == '-' ? 1 : 0);
    // A sign alone is not a number.
    if (iFirst >= iLength) return false;
    for (uint32_t i = iFirst; i < iLength; ++i)
    {
        const char c = pBuffer[i];
        if (!((c >= '0' && c <= '9') || (bHex && c >= 'A' && c <= 'F'))) return false;
    }
    if (pValue) *pValue = ReadUnsigned32(pBuffer, bHex ? 16 : 10);
    return true;
}

bool String::IsUint( uint32_t *pValue ) const
{
    if (iSize < 2) return false;
    const uint32_t iLength = iSize - 1;
    const bool bHex = iLength >= 3 && pBuffer[0] == '0' && pBuffer[1] == 'x';
    for (uint32_t i = bHex ? 2 : 0; i < iLength; ++i)
    {
        const char c = pBuffer[i];
        if (!((c >= '0' && c <= '9') || (bHex && HexValue(Byte(c)) >= 0))) return false;
    }
    if (pValue) *pValue = ReadUnsigned32(pBuffer, bHex ? 16 : 10);
    return true;
}

bool String::ParseFloat( const char *pText, uint32_t iLength, bool bStrict, float *pValue )
{
    float fValue = 0.0f;
    if (pValue) *pValue = 0.0f;
    if (pText == nullptr || iLength == 0) return false;
    uint32_t i = 0;
    if (!bStrict)
        while (i < iLength && (pText[i] == ' ' || (pText[i] >= '\t' && pText[i] <= '\r'))) ++i;

    float fMantissa = 0.0f, fWeight = 0.0f;
    bool bFraction = false, bExponent = false, bNegativeExponent = false, bNegative = false;
    int iExponent = 0;
    for (; i < iLength; ++i)
    {
        const char c = pText[i];
        if (c == '+') continue;
        if (c == '-')
        {
            if (bExponent) bNegativeExponent = true;
            else if (fMantissa == 0.0f) bNegative = true;
            else return false;
        }
        else if (c == '.') { bFraction = true; fWeight = 1.0f; }
        else if (c == 'E' || c == 'e') bExponent = true;
        else if (c >= '0' && c <= '9')
        {
            const int d = c - '0';
            // Exponents far past the float range give the same result; the cap avoids an overflow.
            if (bExponent) { if (iExponent < 100000) iExponent = iExponent * 10 + d; }
            else if (bFraction) { fWeight = fWeight * 0.1f; fMantissa += float(d) * fWeight; }
            else fMantissa = fMantissa * 10.0f + float(d);
        }
        else if (bStrict) return false;
        else break;
    }
    if (bExponent) fValue = float(double(fMantissa) * std::pow(10.0, bNegativeExponent ? -iExponent : iExponent));
    else fValue = fMantissa;
    if (bNegative) fValue = -fValue;
    if (pValue) *pValue = fValue;
    return true;
}

bool String::IsFloat( float *pValue ) const
{
    if (iSize < 2) return false;
    if (pValue) return ParseFloat(pBuffer, iSize - 1, true, pValue);
    for (uint32_t i = 0; i + 1 < iSize; ++i)
        if (!InSet(pBuffer[i], "+-.0123456789Ee")) return false;
    return true;
}

bool String::IsBoolean( bool *pValue ) const
{
    if (*this == "true")  { if (pValue) *pValue = true;  return true; }
    if (*this == "false") { if (pValue) *pValue = false; return true; }
    return false;
}

}} // namespace Corvane::EngineCore
