// The player program links the engine statically and exports the plug-in interface (namespace
// VLMX) to the plug-ins it opens, as the engine library does, and none of the engine's own
// symbols. Read from the program's dynamic symbol table (ELF64, little-endian, field by field).

#include "EngineCore/Vlmx/AIEngineAPI.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

uint64_t Read( const std::vector<uint8_t> &a, size_t i, size_t n )
{
    uint64_t v = 0;
    if (i + n > a.size()) return 0;
    for (size_t k = 0; k < n; ++k) v |= uint64_t(a[i + k]) << (8 * k);
    return v;
}

// Names of the defined symbols of the dynamic symbol table; empty when the file is no ELF64 file
std::set<std::string> DefinedDynamicSymbols( const std::string &sPath )
{
    std::ifstream f(sPath, std::ios::binary);
    const std::vector<uint8_t> a((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::set<std::string> o;
    if (a.size() < 64 || std::memcmp(a.data(), "\x7F" "ELF", 4) != 0 || a[4] != 2 || a[5] != 1) return o;
    const uint64_t iSections = Read(a, 0x28, 8), iEntrySize = Read(a, 0x3A, 2), iCount = Read(a, 0x3C, 2);
    for (uint64_t s = 0; s < iCount; ++s)
    {
        const size_t h = size_t(iSections + s * iEntrySize);
        if (Read(a, h + 4, 4) != 11) continue;                          // SHT_DYNSYM
        const uint64_t iOffset = Read(a, h + 0x18, 8), iSize = Read(a, h + 0x20, 8), iSymSize = Read(a, h + 0x38, 8);
        const size_t hStrings = size_t(iSections + Read(a, h + 0x28, 4) * iEntrySize);
        const uint64_t iStrings = Read(a, hStrings + 0x18, 8), iStringsSize = Read(a, hStrings + 0x20, 8);
        for (uint64_t e = 0; iSymSize && e < iSize / iSymSize; ++e)
        {
            const size_t p = size_t(iOffset + e * iSymSize);
            const uint64_t iName = Read(a, p, 4), iSection = Read(a, p + 6, 2);
            if (iSection == 0 || iName >= iStringsSize || iStrings + iName >= a.size()) continue;   // undefined
            const char *pName = reinterpret_cast<const char *>(a.data() + iStrings + iName);
            o.insert(std::string(pName, strnlen(pName, size_t(a.size() - iStrings - iName))));
        }
    }
    return o;
}

} // namespace

TEST(VLMEngineExportsTest, ThePlayerExportsThePluginInterfaceOnly)
{
    const std::set<std::string> o = DefinedDynamicSymbols(VELMO_PLAYER_PROGRAM);
    ASSERT_FALSE(o.empty()) << VELMO_PLAYER_PROGRAM;
    const char *aWanted[] = {
        "_ZN4VLMX13__pVLMXEAPIMIE",         // VLMX::__pVLMXEAPIMI
        "_ZN4VLMX16__lua_and_helperE",
        "_ZTIN4VLMX6PluginE",               // typeinfo for VLMX::Plugin
        "_ZNK4VLMX10AIVariable14GetNumberValueEv",
    };
    for (const char *p : aWanted) EXPECT_TRUE(o.count(p)) << p;
    int iRecords = 0;
#define VLMX_ENGINE_API_PACKAGE(package, Type) \
    EXPECT_TRUE(o.count("_ZN4VLMX" + std::to_string(std::strlen(#package)) + #package "E")) << #package; ++iRecords;
#define VLMX_ENGINE_API_CONSTANT(name, value)
#define VLMX_ENGINE_API_PACKAGE_END(package)
#include "EngineCore/Vlmx/AIEngineAPIConstants.inc"
#undef VLMX_ENGINE_API_PACKAGE
#undef VLMX_ENGINE_API_CONSTANT
#undef VLMX_ENGINE_API_PACKAGE_END
    EXPECT_EQ(iRecords, 35);
    for (const std::string &s : o)
        EXPECT_EQ(s.find("Corvane"), std::string::npos) << "an engine symbol: " << s;
}
