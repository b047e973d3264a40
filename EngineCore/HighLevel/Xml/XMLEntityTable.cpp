/*
 * Converts between characters and their references by a linear search over a small table of rows.
 * Both directions build the result in an XMLTextBuilder and take a short path when there is
 * nothing to convert. Decoding makes a single pass, so what a reference produces is not decoded
 * again.
 */
#include "EngineCore/HighLevel/Xml/XMLEntityTable.h"
#include "EngineCore/HighLevel/Xml/XMLTextBuilder.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

// Lengths leave out the terminator: "&amp;" counts 5. Encode tests kDefaultMask before it looks
// here, so a changed character needs the mask changed too.
const XmlEntity XMLEntityTable::kDefaultEntities[5] = {
    { '&',  "&amp;",  5 },
    { '"',  "&quot;", 6 },
    { '\'', "&apos;", 6 },
    { '<',  "&lt;",   4 },
    { '>',  "&gt;",   4 },
};

const XMLEntityTable XMLEntityTable::oDefault;

const XmlEntity *XMLEntityTable::GetEntity( char c ) const
{
    for (uint32_t i = 0; i < iCount; ++i)
        if (pEntities[i].cEntity == c) return &pEntities[i];
    return nullptr;
}

const XmlEntity *XMLEntityTable::GetReference( const char *p ) const
{
    if (p == nullptr || *p != '&') return nullptr;
    for (uint32_t i = 0; i < iCount; ++i)
        if (std::strncmp(p, pEntities[i].aRef, size_t(pEntities[i].iRefSize)) == 0) return &pEntities[i];
    return nullptr;
}

uint32_t XMLEntityTable::GetEntityCount( const char *p ) const
{
    uint32_t n = 0;
    if (p == nullptr) return 0;
    for (; *p; ++p)
        if (GetEntity(*p)) ++n;
    return n;
}

// One pass means that "&amp;lt;" becomes "&lt;" and stays so.
void XMLEntityTable::Ref2Entity( const char *p, uint32_t n, String &sOut ) const
{
    const char *pAmp = n ? static_cast<const char *>(std::memchr(p, '&', n)) : nullptr;
    if (pAmp == nullptr)
    {
        sOut.Empty();
        if (n) sOut.AddData(n, p);
        return;
    }
    XMLTextBuilder oText;
    uint32_t i = 0;
    oText.Append(p, uint32_t(pAmp - p));
    i = uint32_t(pAmp - p);
    while (i < n)
    {
        if (p[i] == '&')
        {
            // A reference must lie wholly inside the range: compare against what is left.
            const XmlEntity *pFound = nullptr;
            for (uint32_t k = 0; k < iCount; ++k)
            {
                const uint32_t iRef = uint32_t(pEntities[k].iRefSize);
                if (iRef <= n - i && std::memcmp(p + i, pEntities[k].aRef, iRef) == 0) { pFound = &pEntities[k]; break; }
            }
            if (pFound) { oText.Append(pFound->cEntity); i += uint32_t(pFound->iRefSize); continue; }
        }
        // Reached for plain text and for an ampersand that starts no known reference. Searching
        // from i + 1 keeps such an ampersand as text and makes sure that i moves forward.
        const char *pNext = static_cast<const char *>(std::memchr(p + i + 1, '&', n - i - 1));
        const uint32_t iEnd = pNext ? uint32_t(pNext - p) : n;
        oText.Append(p + i, iEnd - i);
        i = iEnd;
    }
    oText.ToString(sOut);
}

void XMLEntityTable::Ref2Entity( const String &sIn, String &sOut ) const
{
    if (&sIn == &sOut)
    {
        // The plain path empties sOut before it reads the input, so a shared string needs a copy
        // first.
        String sCopy(sIn);
        Ref2Entity(sCopy.GetBuffer(), sCopy.GetLength(), sOut);
        return;
    }
    Ref2Entity(sIn.GetBuffer(), sIn.GetLength(), sOut);
}

void XMLEntityTable::Entity2Ref( const String &sIn, String &sOut ) const
{
    const uint32_t n = sIn.GetLength();
    bool bAny = false;
    for (uint32_t i = 0; i < n && !bAny; ++i) bAny = GetEntity(sIn.GetAt(i)) != nullptr;
    if (!bAny)
    {
        if (&sIn != &sOut) sOut = sIn;
        return;
    }
    // The builder holds the result apart from both strings, so sIn may be sOut here.
    XMLTextBuilder oText;
    Encode(sIn.GetBuffer(), n, oText);
    oText.ToString(sOut);
}

}} // namespace Corvane::EngineCore
