/*
 * Turns each device call into one line of text, then decides whether the call runs or gets a
 * prepared answer. OnCall appends the text to aCalls before that decision, so calls that run and
 * calls that are answered both leave an entry. Names and Count read the same strings back and
 * depend on the "(" that OnCall puts straight after the name.
 */
#include "support/GFXRecordingDevice.h"

#include <cstdio>

bool GFXRecordingDevice::OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer )
{
    std::string s = std::string(pName) + "(";
    char aBuf[96];
    for (uint32_t i = 0; i < iCount; ++i)
    {
        const Arg &a = pArgs[i];
        if (i) s += ", ";
        switch (a.eKind)
        {
        case Arg::kInteger: std::snprintf(aBuf, sizeof(aBuf), "%lld", (long long)a.iValue); break;
        case Arg::kFloat:   std::snprintf(aBuf, sizeof(aBuf), "%.9g", a.fValue); break;
        case Arg::kPointer: std::snprintf(aBuf, sizeof(aBuf), "@%p", a.pValue); break;
        // The text is cut at 80 characters, so with its quotes and terminator it needs at most 83
        // of the 96 bytes. A null pointer reads as "".
        case Arg::kText:    std::snprintf(aBuf, sizeof(aBuf), "\"%.80s\"", a.pValue ? static_cast<const char *>(a.pValue) : ""); break;
        case Arg::kVector:
            // A size other than 2 is printed with three components.
            if (a.iVectorSize == 2) std::snprintf(aBuf, sizeof(aBuf), "(%.9g, %.9g)", double(a.aVector[0]), double(a.aVector[1]));
            else                    std::snprintf(aBuf, sizeof(aBuf), "(%.9g, %.9g, %.9g)", double(a.aVector[0]), double(a.aVector[1]), double(a.aVector[2]));
            break;
        }
        s += aBuf;
    }
    s += ")";
    aCalls.push_back(s);
    // False lets the call run. iAnswer stays unset and no queued answer is used up.
    if (!bRecordOnly || oPassThrough.count(pName) != 0) return false;
    auto it = oAnswers.find(pName);
    // Each answer is used once: with { 0, 5 } queued the first call gets 0, the second 5 and the
    // third iDefaultAnswer.
    if (it != oAnswers.end() && !it->second.empty()) { iAnswer = it->second.front(); it->second.pop_front(); }
    else iAnswer = iDefaultAnswer;
    return true;
}

std::vector<std::string> GFXRecordingDevice::Names( ) const
{
    std::vector<std::string> a;
    for (const std::string &s : aCalls) a.push_back(s.substr(0, s.find('(')));
    return a;
}

size_t GFXRecordingDevice::Count( const char *pName ) const
{
    size_t n = 0;
    // With the "(" in the prefix, counting "Draw" does not pick up "DrawMesh(...)". rfind from
    // position 0 tests just the start of the text.
    const std::string sPrefix = std::string(pName) + "(";
    for (const std::string &s : aCalls) n += s.rfind(sPrefix, 0) == 0;
    return n;
}
