#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringManager.h"

#include <cctype>
#include <cstdio>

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

}} // namespace Corvane::EngineCore
