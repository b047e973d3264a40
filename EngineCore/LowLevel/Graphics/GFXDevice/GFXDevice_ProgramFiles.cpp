/*
 * Converts program identifiers to and from names, and uses the names to dump program text, preload
 * packed programs and exchange lists of programs. A name is a kind letter, G or S, then sixteen
 * hexadecimal digits and a stage suffix. The two cache listings join such names with spaces, and
 * NextProgramToken with ParseProgramToken reads them back. A listing can therefore be widened by
 * GetShadersEstimatedVariationsAsString and then handed to CompileShadersList. Pack entries use
 * their own path pattern with a single stage letter and go straight to the program creators.
 */
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int           kLogRendering   = 2;
constexpr char          kPackedPrefix[] = "Resources/Shaders/2/";
constexpr uint32_t      kPackedPrefixLength = sizeof(kPackedPrefix) - 1;

int HexValue( char c )
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Exactly 16 hexadecimal digits, nothing else (no sign, blank or "0x")
bool ParseHex16( const char *p, uint64_t &iOut )
{
    uint64_t v = 0;
    for (uint32_t i = 0; i < 16; ++i)
    {
        const int d = HexValue(p[i]);
        // The first bad character ends the loop, terminator included, so a shorter zero-terminated
        // string is not read past its end, and iOut keeps its old value.
        if (d < 0) return false;
        v = (v << 4) | uint64_t(d);
    }
    iOut = v;
    return true;
}

// The light fields of a generic identifier: (shift, width), outermost first
struct LightField { uint32_t iShift, iWidth; };
// Each entry is a bit range: { 35, 4 } covers bits 35 to 38 and holds 0 to 15. The order also
// fixes the nesting of the loops in the estimate, and with it the order of the names written.
constexpr LightField kVertexLights[5]   = { { 3, 2 }, { 5, 2 }, { 32, 2 }, { 34, 2 }, { 36, 2 } };
constexpr LightField kFragmentLights[5] = { { 32, 3 }, { 35, 4 }, { 39, 4 }, { 43, 4 }, { 47, 4 } };

inline uint64_t GetField( uint64_t iId, const LightField &f )   { return (iId >> f.iShift) & ((uint64_t(1) << f.iWidth) - 1); }
inline uint64_t SetField( uint64_t iId, const LightField &f, uint64_t v )
{
    // Masking the shifted value keeps an oversized count from spilling into the neighbouring
    // field.
    const uint64_t m = ((uint64_t(1) << f.iWidth) - 1) << f.iShift;
    return (iId & ~m) | ((v << f.iShift) & m);
}

// Reduces each non-zero light count to 1 and leaves 0 alone, so counts 3, 0, 2, 0, 0 become 1, 0,
// 1, 0, 0 and variants that differ only in how many lights they take share one name.
uint64_t CollapseLights( uint64_t iId, bool bFragment )
{
    for (const LightField &f : bFragment ? kFragmentLights : kVertexLights)
        if (GetField(iId, f) != 0) iId = SetField(iId, f, 1);
    return iId;
}

String ToString( const std::string &s )
{
    String r;
    if (!s.empty()) r.AddData(uint32_t(s.size()), s.data());
    return r;
}

} // namespace

// Names and tokens

void GFXDevice::FormatProgramName( char cKind, uint64_t iId, bool bFragment, char (&aOut)[22] )
{
    // "%c%08x%08x.%s" by hand: the estimate writes up to a million of them
    static const char kDigits[] = "0123456789abcdef";
    aOut[0] = cKind;
    // Digits go out from the top four bits down, so 0x1f as a generic vertex program becomes
    // G000000000000001f.vps. The five bytes copied next include the terminator: 1 + 16 + 5 fills
    // the array exactly.
    for (int i = 0; i < 16; ++i) aOut[1 + i] = kDigits[(iId >> (60 - 4 * i)) & 0xF];
    std::memcpy(aOut + 17, bFragment ? ".fps" : ".vps", 5);
}

// Finds the next token, from a G or S up to the following space, and skips other characters before
// it. The token is not checked here; ParseProgramToken and the callers do that.
bool GFXDevice::NextProgramToken( const char *p, uint32_t n, uint32_t &iPos, uint32_t &iStart, uint32_t &iLength )
{
    while (iPos < n)
    {
        // Next kind letter
        uint32_t s = iPos;
        while (s < n && p[s] != 'G' && p[s] != 'S') ++s;
        if (s >= n) { iPos = n; return false; }
        const void *pSpace = std::memchr(p + s, ' ', n - s);
        if (!pSpace)
        {
            // A last token counts only when exactly one name's length is left
            iPos = n;
            // Text after a final name, such as a line break, makes the length differ, and the name
            // is not returned.
            if (n - s != kProgramNameLength) return false;
            iStart = s; iLength = kProgramNameLength;
            return true;
        }
        const uint32_t e = uint32_t(static_cast<const char *>(pSpace) - p);
        iStart = s; iLength = e - s;
        iPos = e;                                               // the scan resumes at the space
        return true;
    }
    return false;
}

bool GFXDevice::ParseProgramToken( const char *p, uint32_t n, char &cKind, uint64_t &iId )
{
    // The length test makes p[17] and the 16 digits readable. Kind letter and suffix are not
    // checked, so callers test those they depend on.
    if (n < 18 || p[17] != '.') return false;
    if (!ParseHex16(p + 1, iId)) return false;
    cKind = p[0];
    return true;
}

bool GFXDevice::MatchPackedProgramName( const char *p, uint32_t n, char &cKind, uint64_t &iId, char &cStage )
{
    // The 20-character prefix plus kind letter, 16 digits and stage letter makes exactly 38
    // characters; the exact length also keeps q[17] in range.
    if (n != kPackedPrefixLength + 18 || std::memcmp(p, kPackedPrefix, kPackedPrefixLength) != 0) return false;
    const char *q = p + kPackedPrefixLength;
    if (q[17] != 'V' && q[17] != 'F') return false;
    if (!ParseHex16(q + 1, iId)) return false;
    cKind  = q[0];
    cStage = q[17];
    return true;
}

// Dumps

void GFXDevice::DumpProgramToFile( uint64_t iId, const char *pText, bool bSpecial, bool bFragment )
{
    if (!bShadersDumping || !pText) return;
    const String sFolder = Kernel::GetInstance()->GetWorkPath() + "Shaders";
    if (!FileUtils::CreateDirectory(sFolder)) return;
    char aName[22];
    FormatProgramName(bSpecial ? 'S' : 'G', iId, bFragment, aName);
    const String sPath = sFolder + "/" + aName;
    FILE *f = std::fopen(sPath.GetSafeBuffer(), "w");
    if (!f) return;
    // setvbuf has to come before the first write. With a null buffer the library allocates the 1
    // MiB itself.
    std::setvbuf(f, nullptr, _IOFBF, 0x100000);
    std::fwrite(pText, 1, std::strlen(pText), f);
    std::fclose(f);
}

// Pack preload

bool GFXDevice::PreloadShadersFromPackFile( PakFile *pPak )
{
    VELMO_GFX_JOURNAL_BOOL("PreloadShadersFromPackFile", pPak)
    if (eDriver != kDriverDirect3D11 || !pPak) return false;
    const int64_t iMemoryBefore = int64_t(Memory::GetAllocSize());
    Timer oTimer;
    oTimer.Reset();

    FileManager *pManager = Kernel::GetInstance()->pFileManager;
    uint32_t iFound = 0;
    for (uint32_t i = 0; i < pPak->GetFileCount(); ++i)
    {
        const String &sEntry = pPak->GetFileNameAt(i);
        char cKind = 0, cStage = 0;
        uint64_t iId = 0;
        if (!MatchPackedProgramName(sEntry.GetSafeBuffer(), sEntry.GetLength(), cKind, iId, cStage)) continue;
        ++iFound;
        if (cKind != 'G' && cKind != 'S') continue;
        String sName(sEntry);
        Buffer oCode;
        uint32_t iSize = 0;
        const bool bRead = pManager ? pManager->OpenFileInPackFile(sName, oCode, iSize, nullptr, 0, 0)
                                    : pPak->OpenFile(sName, &oCode, iSize, 0, 0);
        if (!bRead) continue;
        const bool bSpecial = cKind == 'S';
        // The stage letter and kind pick one of four creators, each given the packed code, where
        // SetupFPU_PFP passes nullptr for a program made on demand.
        if (cStage == 'V') bSpecial ? CreateSpecialVertexProgram(iId, &oCode) : CreateGenericVertexProgram(iId, &oCode);
        else               bSpecial ? CreateSpecialFragmentProgram(iId, &oCode) : CreateGenericFragmentProgram(iId, &oCode);
    }

    oTimer.Update();
    // Signed arithmetic lets a drop in allocation show as negative, which is logged as 0; growth
    // is shifted by 20 bits, so 5242880 bytes is logged as 5.
    const int64_t iGrowth = int64_t(Memory::GetAllocSize()) - iMemoryBefore;
    Log::MessageF(kLogRendering, "Loaded %d packed programs from %s in %.2fs.", int(iFound), pPak->GetPakFileName().GetSafeBuffer(), double(oTimer.GetElapsed()));
    Log::MessageF(kLogRendering, "Memory used for programs: %dMo", int(iGrowth > 0 ? iGrowth >> 20 : 0));
    Timer *pMain = Kernel::GetInstance()->GetMainTimer();
    Log::MessageF(kLogRendering, "Time since engine startup: %.2fs", pMain ? double(pMain->GetElapsed()) : 0.0);
    return true;
}

// Lists

String GFXDevice::GetShadersThatFailedToCompileAsString( ) const
{
    // Names are written cache by cache: generic vertex, special vertex, generic fragment, special
    // fragment, with one space between them and none at the end.
    std::string s;
    char aName[22];
    auto Add = [&]( char cKind, uint64_t iId, bool bFragment )
    {
        FormatProgramName(cKind, iId, bFragment, aName);
        if (!s.empty()) s += ' ';
        s += aName;
    };
    for (uint32_t i = 0; i < oProgramCaches.oGenericVertex.GetCount(); ++i)
        if (oProgramCaches.oGenericVertex.GetAt(i)->iDeviceID == kProgramFailed) Add('G', *oProgramCaches.oGenericVertex.GetKeyAt(i), false);
    for (uint32_t i = 0; i < oProgramCaches.oSpecialVertex.GetCount(); ++i)
        if (oProgramCaches.oSpecialVertex.GetAt(i)->iDeviceID == kProgramFailed) Add('S', *oProgramCaches.oSpecialVertex.GetKeyAt(i), false);
    for (uint32_t i = 0; i < oProgramCaches.oGenericFragment.GetCount(); ++i)
        if (oProgramCaches.oGenericFragment.GetAt(i)->iDeviceID == kProgramFailed) Add('G', *oProgramCaches.oGenericFragment.GetKeyAt(i), true);
    for (uint32_t i = 0; i < oProgramCaches.oSpecialFragment.GetCount(); ++i)
        if (oProgramCaches.oSpecialFragment.GetAt(i)->iDeviceID == kProgramFailed) Add('S', *oProgramCaches.oSpecialFragment.GetKeyAt(i), true);
    return ToString(s);
}

String GFXDevice::GetShadersThatDidCompileAsString( bool bCollapse ) const
{
    std::string s;
    std::unordered_set<std::string> oSeen;
    char aName[22];
    auto Add = [&]( char cKind, uint64_t iId, bool bFragment )
    {
        // The light fields are defined for generic identifiers, so special ones keep their bits.
        if (bCollapse && cKind == 'G') iId = CollapseLights(iId, bFragment);
        FormatProgramName(cKind, iId, bFragment, aName);
        // Collapsing can give several programs the same name; the set lets the first through and
        // drops the rest.
        if (bCollapse && !oSeen.emplace(aName).second) return;
        if (!s.empty()) s += ' ';
        s += aName;
    };
    for (uint32_t i = 0; i < oProgramCaches.oGenericVertex.GetCount(); ++i)
        if (oProgramCaches.oGenericVertex.GetAt(i)->iDeviceID != kProgramFailed) Add('G', *oProgramCaches.oGenericVertex.GetKeyAt(i), false);
    for (uint32_t i = 0; i < oProgramCaches.oSpecialVertex.GetCount(); ++i)
        if (oProgramCaches.oSpecialVertex.GetAt(i)->iDeviceID != kProgramFailed) Add('S', *oProgramCaches.oSpecialVertex.GetKeyAt(i), false);
    for (uint32_t i = 0; i < oProgramCaches.oGenericFragment.GetCount(); ++i)
        if (oProgramCaches.oGenericFragment.GetAt(i)->iDeviceID != kProgramFailed) Add('G', *oProgramCaches.oGenericFragment.GetKeyAt(i), true);
    for (uint32_t i = 0; i < oProgramCaches.oSpecialFragment.GetCount(); ++i)
        if (oProgramCaches.oSpecialFragment.GetAt(i)->iDeviceID != kProgramFailed) Add('S', *oProgramCaches.oSpecialFragment.GetKeyAt(i), true);
    return ToString(s);
}

String GFXDevice::GetShadersEstimatedVariationsAsString( const String &sList, uint32_t iMaxNames ) const
{
    // Dedup through a set of identifiers per stage in place of a search of the growing text: the
    // same output in the same order, in time linear in the names written
    std::string sText;
    // One set per stage, because the same identifier can name both a vertex and a fragment
    // program.
    std::unordered_set<uint64_t> oSeen[2];
    std::unordered_set<std::string> oOther;
    uint32_t iNames = 0;
    bool bCapped = false;
    char aName[22];
    auto Put = [&]( const char *p, size_t n ) -> bool
    {
        // The cap is flagged when one more name is refused, so a list of exactly iMaxNames names
        // ends without the warning.
        if (iNames >= iMaxNames) { bCapped = true; return false; }
        if (!sText.empty()) sText += ' ';
        sText.append(p, n);
        ++iNames;
        return true;
    };

    const char *p = sList.GetSafeBuffer();
    const uint32_t n = sList.GetLength();
    uint32_t iPos = 0, iStart = 0, iLength = 0;
    while (!bCapped && NextProgramToken(p, n, iPos, iStart, iLength))
    {
        const char *t = p + iStart;
        char cKind = 0;
        uint64_t iId = 0;
        if (!ParseProgramToken(t, iLength, cKind, iId)) continue;
        // Special names are copied through unexpanded, repeats included.
        if (cKind == 'S') { Put(t, iLength); continue; }

        // A canonical name is known by its identifier (the expansion writes only those); any other
        // token by its text
        const std::string_view sToken(t, iLength);
        const bool bFragment = sToken.ends_with(".fps");
        FormatProgramName('G', iId, bFragment, aName);
        // Upper-case digits, for example, parse to an identifier but are not canonical; such a
        // token is remembered by text, and its lower-case form can still be written by the
        // expansion.
        const bool bCanonical = sToken == std::string_view(aName, kProgramNameLength);
        const bool bNew = bCanonical ? oSeen[bFragment].insert(iId).second : oOther.emplace(sToken).second;
        if (bNew && !Put(t, iLength)) break;
        if (!bFragment && !sToken.ends_with(".vps")) continue;

        const LightField *f = bFragment ? kFragmentLights : kVertexLights;
        // The token's own counts are the upper bounds. Vertex counts 2, 1, 0, 0, 0 give 3 * 2 = 6
        // combinations; a canonical token is already in the set, so up to 5 names are added. A
        // full fragment identifier gives 8 * 16 * 16 * 16 * 16 = 524288, which is why the cap is
        // tested at each level.
        const uint64_t m0 = GetField(iId, f[0]), m1 = GetField(iId, f[1]), m2 = GetField(iId, f[2]), m3 = GetField(iId, f[3]), m4 = GetField(iId, f[4]);
        for (uint64_t a = 0; a <= m0 && !bCapped; ++a)
        for (uint64_t b = 0; b <= m1 && !bCapped; ++b)
        for (uint64_t c = 0; c <= m2 && !bCapped; ++c)
        for (uint64_t d = 0; d <= m3 && !bCapped; ++d)
        for (uint64_t e = 0; e <= m4 && !bCapped; ++e)
        {
            uint64_t v = SetField(SetField(SetField(SetField(SetField(iId, f[0], a), f[1], b), f[2], c), f[3], d), f[4], e);
            if (!oSeen[bFragment].insert(v).second) continue;
            FormatProgramName('G', v, bFragment, aName);
            Put(aName, kProgramNameLength);
        }
    }
    if (bCapped) Log::WarningF(kLogRendering, "Estimated program variations stopped at %u names", iMaxNames);
    String r;
    if (!sText.empty()) r.AddData(uint32_t(sText.size()), sText.data());
    return r;
}

void GFXDevice::CompileShadersList( const String &sList )
{
    VELMO_GFX_JOURNAL_VOID("CompileShadersList", sList.GetSafeBuffer())
    const char *p = sList.GetSafeBuffer();
    const uint32_t n = sList.GetLength();
    uint32_t iPos = 0, iStart = 0, iLength = 0;
    while (NextProgramToken(p, n, iPos, iStart, iLength))
    {
        const std::string_view sToken(p + iStart, iLength);
        char cKind = 0;
        uint64_t iId = 0;
        if (!ParseProgramToken(sToken.data(), iLength, cKind, iId) || (cKind != 'G' && cKind != 'S')) continue;
        // ParseProgramToken leaves the suffix open, so it is checked before the stage is derived;
        // otherwise an unknown suffix would be compiled as a vertex program.
        if (!sToken.ends_with(".vps") && !sToken.ends_with(".fps")) continue;
        const uint8_t iKind  = cKind == 'S' ? 1 : 0;
        const uint8_t iStage = sToken.ends_with(".fps") ? 1 : 0;
        CompileShader(iKind, iStage, iId);          // creates only what no cache entry holds
    }
}

}} // namespace Corvane::EngineCore
