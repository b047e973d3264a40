// Value parsing, HTML and URL encodings and UTF-8 decoding of arbitrary bytes.
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Unicode.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Corvane::EngineCore;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    const std::string sBytes(reinterpret_cast<const char *>(pData), iSize);
    const String s(sBytes.c_str());                 // up to the first zero byte

    uint32_t iValue;
    float fValue;
    bool bValue;
    s.IsInt(&iValue);
    s.IsUint(&iValue);
    s.IsFloat(&fValue);
    s.IsFloat();
    s.IsBoolean(&bValue);
    String::ParseFloat(sBytes.data(), uint32_t(iSize), true, &fValue);
    String::ParseFloat(sBytes.data(), uint32_t(iSize), false, &fValue);

    // URL encoding round-trips every text without a zero byte.
    String u(s);
    u.URLEncode();
    u.URLDecode();
    if (!(u == s)) std::abort();

    // Decoding never lengthens the text.
    String h(s);
    h.HTMLDecode();
    if (h.GetLength() > s.GetLength()) std::abort();
    String e(s);
    e.HTMLEncode();
    e.HTMLDecode();

    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s.GetSafeBuffer()); *p; ++p)
    {
        unsigned int iCode;
        Unicode::UTF8toUCS4(p, &iCode);
    }
    Unicode::UTF8StringCharCount(reinterpret_cast<const unsigned char *>(s.GetSafeBuffer()));
    return 0;
}
