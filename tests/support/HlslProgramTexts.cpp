/*
 * Gathers the device's HLSL texts into labelled records and reads declarations out of a text by
 * plain string search, not a parser. The readers therefore rely on the spelling of the texts, down
 * to single spaces. MainSemantics filters what MainParameters splits out, while Registers scans
 * the whole text on its own.
 */
#include "support/HlslProgramTexts.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

using namespace Corvane::EngineCore;

namespace VelmoTest {

std::vector<StoredHlsl> AllStoredHlsl( )
{
    std::vector<StoredHlsl> a;
    char aName[64];
    for (uint64_t i = 0; i <= 0xFFFF; ++i)
    {
        // An empty text means the number has no program, so it gets no record.
        if (const char *p = HlslLookups::GenSpecialVertexProgramString_HLSL(i); *p)
        {
            std::snprintf(aName, sizeof aName, "special vertex %u", unsigned(i));
            a.push_back({ aName, false, true, i, p });
        }
        if (const char *p = HlslLookups::GenSpecialFragmentProgramString_HLSL(i); *p)
        {
            std::snprintf(aName, sizeof aName, "special fragment %u", unsigned(i));
            a.push_back({ aName, true, true, i, p });
        }
    }
    for (uint64_t i : { 0x100ull, 0x20100ull, 0x1100ull, 0x40001101ull })
    {
        std::snprintf(aName, sizeof aName, "generic fragment 0x%llx", static_cast<unsigned long long>(i));
        a.push_back({ aName, true, false, i, HlslLookups::GenGenericFragmentProgramString_HLSL(i) });
    }
    return a;
}

std::vector<HlslParameter> MainParameters( const std::string &s )
{
    std::vector<HlslParameter> a;
    const size_t iOpen = s.find(" main(");
    if (iOpen == std::string::npos) return a;
    // The list ends at the first closing parenthesis, so a parameter containing one would cut it
    // short.
    const size_t iClose = s.find(')', iOpen);
    std::stringstream list(s.substr(iOpen + 6, iClose - iOpen - 6));
    std::string p;
    while (std::getline(list, p, ','))
    {
        // [out] type name : semantic
        std::stringstream words(p);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.empty()) continue;
        const bool bOut = w[0] == "out";
        if (bOut) w.erase(w.begin());
        // Needs spaces around the colon: "out float4 c : COLOR0" gives type float4, name c,
        // semantic COLOR0 with bOut set. Any other word count keeps the raw piece as the name,
        // between question marks.
        if (w.size() == 4 && w[2] == ":") a.push_back({ w[0], w[1], w[3], bOut });
        else a.push_back({ "?", p, "?", bOut });
    }
    return a;
}

std::vector<std::string> MainSemantics( const std::string &s, bool bOutputs )
{
    std::vector<std::string> a;
    for (const HlslParameter &p : MainParameters(s))
        if (p.bOut == bOutputs && p.sSemantic != "POSITION") a.push_back(p.sSemantic);
    if (bOutputs && s.find(" main(") != std::string::npos && s.find("void main(") == std::string::npos) a.push_back("COLOR");
    return a;
}

std::vector<HlslRegister> Registers( const std::string &s )
{
    std::vector<HlslRegister> a;
    const auto IsName = []( char c ) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t i = s.find(":register("); i != std::string::npos; i = s.find(":register(", i + 1))
    {
        // name [N] :register(cN)
        size_t e = i;
        while (e > 0 && s[e - 1] == ' ') --e;
        // Steps back over an array size, so "vC[4] :register(c12)" yields name vC, bank c and
        // register 12.
        if (e > 0 && s[e - 1] == ']') e = s.rfind('[', e);
        size_t b = e;
        while (b > 0 && IsName(s[b - 1])) --b;
        a.push_back({ s.substr(b, e - b), s[i + 10], std::atoi(s.c_str() + i + 11) });
    }
    return a;
}

} // namespace VelmoTest
