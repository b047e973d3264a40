#pragma once
// Checks over the graphics device journal (GFXRecordingDevice texts or names) with a readable
// expected/actual listing on failure.
//
//   EXPECT_TRUE(Journal::InOrder(rec.Names(), { "BeginScene", "BlendColor", "EndScene" }));
//   EXPECT_TRUE(Journal::NothingBetween(rec.Names(), "Draw2DBegin", "Draw2DEnd", { "SetMaterial" }));
//   auto v = Journal::Only(rec.Texts(), { "BeginScene", "EndScene" });     // the listed calls, in order

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace Journal {

// The name of a journal text: what stands before its opening parenthesis
inline std::string NameOf( const std::string &s )
{
    const size_t i = s.find('(');
    return i == std::string::npos ? s : s.substr(0, i);
}

inline std::string Listing( const std::vector<std::string> &v )
{
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += "  " + std::to_string(i) + ": " + v[i] + "\n";
    return s.empty() ? std::string("  (none)\n") : s;
}

// The entries whose name is one of the listed names, in journal order
inline std::vector<std::string> Only( const std::vector<std::string> &v, std::initializer_list<const char *> aNames )
{
    std::vector<std::string> o;
    for (const std::string &s : v)
        for (const char *p : aNames)
            if (NameOf(s) == p) { o.push_back(s); break; }
    return o;
}

// The entries that satisfy a predicate
inline std::vector<std::string> Where( const std::vector<std::string> &v, const std::function<bool( const std::string & )> &f )
{
    std::vector<std::string> o;
    for (const std::string &s : v) if (f(s)) o.push_back(s);
    return o;
}

// These entries (names or full texts) occur in this order, other entries between them allowed
inline ::testing::AssertionResult InOrder( const std::vector<std::string> &v, const std::vector<std::string> &aExpected )
{
    size_t j = 0;
    for (size_t i = 0; i < v.size() && j < aExpected.size(); ++i)
        if (v[i] == aExpected[j] || NameOf(v[i]) == aExpected[j]) ++j;
    if (j == aExpected.size()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "missing from entry " << j << " (" << aExpected[j] << ")\nexpected, in order:\n"
                                         << Listing(aExpected) << "actual:\n" << Listing(v);
}

// None of the named calls occurs between the first sFrom and the next sTo
inline ::testing::AssertionResult NothingBetween( const std::vector<std::string> &v, const std::string &sFrom, const std::string &sTo,
                                                  std::initializer_list<const char *> aNames )
{
    bool bIn = false, bSeen = false;
    for (const std::string &s : v)
    {
        const std::string n = NameOf(s);
        if (!bIn && !bSeen && n == sFrom) { bIn = bSeen = true; continue; }
        if (bIn && n == sTo) return ::testing::AssertionSuccess();
        if (bIn)
            for (const char *p : aNames)
                if (n == p) return ::testing::AssertionFailure() << s << " between " << sFrom << " and " << sTo << "\nactual:\n" << Listing(v);
    }
    return ::testing::AssertionFailure() << "no " << sFrom << " ... " << sTo << " span\nactual:\n" << Listing(v);
}

} // namespace Journal
