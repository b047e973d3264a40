// The exported package constant records: every member's name, type and value bits against the
// transcription in tests/data/vlmx/ConstantRecords.txt, the member orders that differ from the
// script tables, the records' byte layout and sizes.

#include "EngineCore/Vlmx/AIEngineAPI.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

using VLMX::AIEngineAPI;
using VLMX::AIVariable;

namespace {

struct Member
{
    const char         *pPackage;
    const char         *pName;
    const AIVariable   *pValue;     // null for an empty record's line
};

// Walks the records through their own members, in declaration order
const std::vector<Member> &Members( )
{
    // Only the package macro yields an element here. The constant macro expands to nothing, so the
    // list has one entry per package, with null name and value, and its size is the number of
    // packages.
    static const std::vector<Member> a = {
#define VLMX_ENGINE_API_PACKAGE(package, Type) { #package, nullptr, nullptr },
#define VLMX_ENGINE_API_CONSTANT(name, value)
#define VLMX_ENGINE_API_PACKAGE_END(package)
#include "EngineCore/Vlmx/AIEngineAPIConstants.inc"
#undef VLMX_ENGINE_API_PACKAGE
#undef VLMX_ENGINE_API_CONSTANT
#undef VLMX_ENGINE_API_PACKAGE_END
    };
    return a;
}

// Writes one text line per member, in the order of the .inc file: package, name, type byte in
// decimal, float bits in hex. The network port 5354.0f comes out as "network kDefaultServerPort 1
// 45A75000". The other helpers and tests parse this text, so a change of format must be made in
// them and in the transcription too.
std::string Dump( )
{
    std::string s;
    auto Line = [&]( const char *pPackage, const char *pName, const AIVariable &v )
    {
        // The value is read as raw bytes, the type at offset 0 and the number at offset 8, so that
        // the dump shows what native code would find in memory. memcpy avoids reading the float
        // through a pointer of another type.
        const uint8_t *b = reinterpret_cast<const uint8_t *>(&v);
        uint32_t iBits;
        std::memcpy(&iBits, b + 8, 4);
        // snprintf cuts a line that does not fit, and the cut would take the newline with it and
        // join two lines. Package and member name together must stay well below 160 characters.
        char a[160];
        std::snprintf(a, sizeof a, "%s %s %u %08X\n", pPackage, pName, unsigned(b[0]), iBits);
        s += a;
    };
// The package macro opens a block that the end macro closes, which gives every package its own r
// and bAny. The cast to void keeps r used in a package that has no constants.
#define VLMX_ENGINE_API_PACKAGE(package, Type) { const char *pPackage = #package; const auto &r = VLMX::package; (void)r; bool bAny = false;
#define VLMX_ENGINE_API_CONSTANT(name, value) Line(pPackage, #name, r.name); bAny = true;
// An empty record still gets a line, with "-" in place of the name and neither type nor bits after
// it. The space before the newline is part of the text compared with the transcription.
#define VLMX_ENGINE_API_PACKAGE_END(package) if (!bAny) s += std::string(pPackage) + " - \n"; }
#include "EngineCore/Vlmx/AIEngineAPIConstants.inc"
#undef VLMX_ENGINE_API_PACKAGE
#undef VLMX_ENGINE_API_CONSTANT
#undef VLMX_ENGINE_API_PACKAGE_END
    return s;
}

std::string Transcription( )
{
    // Without the environment variable the path is relative, so the test must run from the
    // directory that holds tests/data. A file that cannot be opened gives an empty string, which
    // the caller has to check for.
    const char *pData = std::getenv("VELMO_TEST_DATA");
    std::ifstream f(std::string(pData ? pData : "tests/data") + "/vlmx/ConstantRecords.txt");
    std::string s, sLine;
    while (std::getline(f, sLine)) if (!sLine.empty() && sLine[0] != '#') s += sLine + "\n";
    return s;
}

// The members of one record, by name, in order
template<class R> std::vector<std::string> NamesOf( const char *pPackage )
{
    // Splits the dump at white space and keeps the names of the asked package in declaration
    // order. A package name that does not occur gives an empty list, not an error.
    std::vector<std::string> a;
    std::istringstream i(Dump());
    std::string p, n, t, b;
    while (i >> p >> n)
    {
        // This must come before the next extraction: an empty record's line has only two words,
        // and reading a type and bits would swallow the start of the following line.
        if (n == "-") continue;
        i >> t >> b;
        if (p == pPackage) a.push_back(n);
    }
    return a;
}

struct ScriptConstant
{
    std::string sPackage;
    std::string sName;
    float       fValue;
};

// The script packages' constants, from their own record files (transcribed apart from the records)
std::vector<ScriptConstant> ScriptConstants( )
{
    std::vector<ScriptConstant> a;
    std::string sPackage;
// The package macro sets the name that each following constant is stored under, so a file's
// package line must come before its constants. Functions and callbacks expand to nothing.
#define VELMO_SCRIPT_PACKAGE( Class, Name ) sPackage = Name;
#define VELMO_SCRIPT_FUNCTION( Name, Function, Results, Parameters, Note, Hidden )
#define VELMO_SCRIPT_CONSTANT( Name, Value, Hidden ) a.push_back({ sPackage, #Name, float(Value) });
#define VELMO_NATIVE_CALLBACK( Package, Function, Callback )
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_AI.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Animation.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Application.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Cache.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Camera.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Collider.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Debug.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Dynamics.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Group.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HashTable.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Input.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Light.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Log.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Math.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Mesh.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Microphone.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Music.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Navigation.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Network.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Object.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_PixelMap.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Projector.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Scene.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Sensor.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Server.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Session.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Sfx.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Shape.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Sound.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_String.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_System.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Table.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_User.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Video.inc"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_XML.inc"
#undef VELMO_SCRIPT_PACKAGE
#undef VELMO_SCRIPT_FUNCTION
#undef VELMO_SCRIPT_CONSTANT
#undef VELMO_NATIVE_CALLBACK
    return a;
}

} // namespace

TEST(VlmxConstantRecordsTest, MembersAgreeWithTheScriptConstantsOfTheSameName)
{
    std::istringstream i(Dump());
    std::map<std::string, uint32_t> aBits;
    std::string p, n, t, b;
    while (i >> p >> n)
    {
        if (n == "-") continue;
        i >> t >> b;
        // The key joins package and name, since the same member name may occur in two packages.
        // The bits are parsed as hex: "45A75000" becomes 0x45A75000.
        aBits[p + "." + n] = uint32_t(std::stoul(b, nullptr, 16));
    }
    std::map<std::string, int> aMatched;
    for (const ScriptConstant &c : ScriptConstants())
    {
        const auto it = aBits.find(c.sPackage + "." + c.sName);
        // Script constants without a member of that name are passed over, so a match is not
        // required for each one. The counts checked after the loop keep the test from passing with
        // nothing compared.
        if (it == aBits.end()) continue;
        uint32_t iBits;
        // Comparing bits is stricter than comparing floats: 0.0f and -0.0f are equal as numbers
        // but differ here.
        std::memcpy(&iBits, &c.fValue, 4);
        EXPECT_EQ(it->second, iBits) << c.sPackage << "." << c.sName;
        ++aMatched[c.sPackage];
    }
    // Indexing the map creates a zero for a package that never matched, so such a package fails
    // the check instead of being missed.
    for (const char *pPackage : { "cache", "debug", "light", "math", "object", "projector", "scene", "sensor" })
        EXPECT_GT(aMatched[pPackage], 0) << pPackage;
}

TEST(VlmxConstantRecordsTest, EveryMemberMatchesTheTranscription)
{
    const std::string sExpected = Transcription();
    // Stops here when the file is absent or holds only comments, instead of printing the whole
    // dump as a difference.
    ASSERT_FALSE(sExpected.empty()) << "tests/data/vlmx/ConstantRecords.txt";
    // One comparison of the full text covers names, types, bits and order, and also catches a
    // member that is missing or extra on either side.
    EXPECT_EQ(Dump(), sExpected);
    EXPECT_EQ(Members().size(), 35u) << "one record per package but ai";
}

TEST(VlmxConstantRecordsTest, RecordSizesAndLayout)
{
    // Each member takes 16 bytes and nothing is added around them, so the size gives the member
    // count: 79 members make 1264 bytes, 161 make 2576.
    struct Size { const char *pPackage; size_t iSize; size_t iMembers; } aSizes[] = {
        { "application", sizeof(AIEngineAPI::ApplicationPackage), 79 },
        { "hud",         sizeof(AIEngineAPI::HudPackage),         161 },
        { "input",       sizeof(AIEngineAPI::InputPackage),       134 },
        { "object",      sizeof(AIEngineAPI::ObjectPackage),      24 },
        { "system",      sizeof(AIEngineAPI::SystemPackage),      80 },
        { "user",        sizeof(AIEngineAPI::UserPackage),        18 },
        { "animation",   sizeof(AIEngineAPI::AnimationPackage),   10 },
        { "math",        sizeof(AIEngineAPI::MathPackage),        3 },
    };
    for (const Size &s : aSizes) EXPECT_EQ(s.iSize, s.iMembers * 16) << s.pPackage;
    // An empty class still has a nonzero sizeof, so the product of members and 16 cannot describe
    // it and the trait is used.
    EXPECT_TRUE(std::is_empty_v<AIEngineAPI::XmlPackage>);
    EXPECT_TRUE(std::is_empty_v<AIEngineAPI::ColliderPackage>);
    // A distance of exactly one member means that nothing stands between the two.
    EXPECT_EQ(offsetof(AIEngineAPI::ObjectPackage, kTypeCollider), offsetof(AIEngineAPI::ObjectPackage, kTypeSensor) + 16);

    // Type byte, zero padding, float bits, zero upper payload
    const uint8_t aPort[16] = { 0x01, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x50, 0xA7, 0x45, 0, 0, 0, 0 };   // 5354.0f
    EXPECT_EQ(std::memcmp(&VLMX::network.kDefaultServerPort, aPort, 16), 0);
    // -1.0f is 0xBF800000, stored with the low byte first. Comparing all 16 bytes also fixes the
    // padding, which native code may copy or compare along with the value.
    const uint8_t aMinusOne[16] = { 0x01, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0xBF, 0, 0, 0, 0 };
    EXPECT_EQ(std::memcmp(&VLMX::user.kResultError, aMinusOne, 16), 0);
    EXPECT_EQ(VLMX::hud.kCursorShapeIBeam.GetNumberValue(), 7.0f);
    EXPECT_EQ(VLMX::object.kControllerTypeAny.GetNumberValue(), 0.0f);
}

TEST(VlmxConstantRecordsTest, OrdersThatDifferFromTheScriptTables)
{
    const auto a = NamesOf<AIEngineAPI::ApplicationPackage>("application");
    // A fatal check, because the fixed indices below would read past the end of a shorter list.
    ASSERT_EQ(a.size(), 79u);
    EXPECT_EQ(std::vector<std::string>(a.begin(), a.begin() + 4),
              (std::vector<std::string>{ "kStatusSaving", "kStatusLoading", "kStatusReady", "kStatusNone" }));
    // rfind with position 0 can match only at the start, so a result of 0 means that the name
    // begins with this prefix.
    EXPECT_EQ(a[77].rfind("kDistantEnvironmentSendMethod", 0), 0u);
    EXPECT_EQ(a[78].rfind("kDistantEnvironmentSendMethod", 0), 0u);
    const auto h = NamesOf<AIEngineAPI::HudPackage>("hud");
    ASSERT_EQ(h.size(), 161u);
    EXPECT_EQ(h[158], "kCommandTypeFinishAction");
    EXPECT_EQ(h[159], "kFilteringModeNearestNoMipmaps");
    EXPECT_EQ(h[160], "kFilteringModeBilinearNoMipmaps");
    const auto m = NamesOf<AIEngineAPI::MeshPackage>("mesh");
    // kLockModeReadWrite and kLockReadWrite are two separate members, and both have to be present.
    EXPECT_EQ(m, (std::vector<std::string>{ "kLockModeRead", "kLockModeWrite", "kLockModeReadWrite", "kLockReadWrite" }));
    const auto o = NamesOf<AIEngineAPI::ObjectPackage>("object");
    ASSERT_EQ(o.size(), 24u);
    // The bound is written as i + 1 < size so that o[i + 1] exists and an empty list does not wrap
    // below zero.
    for (size_t i = 0; i + 1 < o.size(); ++i)
        if (o[i] == "kTypeSensor") { EXPECT_EQ(o[i + 1], "kTypeCollider") << "kTypeOccluder has no member"; }
    EXPECT_EQ(NamesOf<AIEngineAPI::InputPackage>("input").size(), 134u);
    EXPECT_EQ(NamesOf<AIEngineAPI::SystemPackage>("system").size(), 80u);
    EXPECT_EQ(NamesOf<AIEngineAPI::UserPackage>("user").size(), 18u);
}
