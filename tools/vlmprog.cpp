// vlmprog: prints the text of a generated GPU program for an identifier.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace Corvane::EngineCore;

namespace {

const char *const kHelp =
    "Usage:\n"
    "  vlmprog vertex <identifier> [--options WORD] [--units N] [--parameters N] [--hlsl]\n"
    "  vlmprog fragment <identifier> [--options WORD] [--hlsl]\n"
    "  vlmprog special-vertex <identifier> [--hlsl]\n"
    "  vlmprog special-fragment <identifier> [--hlsl]\n"
    "  vlmprog --help\n"
    "\n"
    "Prints the generic vertex or fragment program (ARB assembly) that the engine generates for\n"
    "a 64-bit program identifier, given in hexadecimal (16 digits as in program names, or fewer).\n"
    "\n"
    "  --options WORD     options word of the back-end, hexadecimal. Vertex: 100 OpenGL\n"
    "                     (default), 83 Direct3D 9, 483 Direct3D 11. Fragment: 0 OpenGL\n"
    "                     (default), 23 Direct3D 9, 63 Direct3D 11\n"
    "                     The fragment text is followed on standard error by its texture units\n"
    "                     (\"Units: light base effect normal specular\" in unit order).\n"
    "  --units N          texture units usable by generic programs (default 8; at most 4 are used)\n"
    "  --parameters N     vertex program parameter limit (default 256), which sizes the skin\n"
    "                     matrix array of a skinned program\n"
    "  --hlsl             print the program as the Direct3D back-ends compile it, in place\n"
    "                     of the ARB text: the engine's stored HLSL text where it keeps one,\n"
    "                     else the ARB text translated to HLSL (exit status 1 when the\n"
    "                     translation is empty)\n"
    "\n"
    "Special programs (post effects, ocean, grass, particles, 2D) are printed for a device that\n"
    "meets every requirement (rectangle and volume textures, 128 ALU and 16 texture instructions);\n"
    "an identifier without a program exits with status 1.\n"
    "\n"
    "The skin matrix count is printed on standard error as \"Mat:N\". An empty text (a program\n"
    "that would not fit the 64 KiB text buffer) exits with status 1.\n";

// The generators are the device's own; this opens them to the tool
class ToolDevice : public GFXDevice
{
public:
    // No graphics device is opened: the capabilities are filled in by hand, the first two from
    // --units and --parameters and the rest fixed, so the output does not depend on the machine.
    ToolDevice( int iUnits, int iParameters )
    {
        oCaps.iMaxTextureUnits = iUnits;
        oCaps.iMaxVertexProgramParameters = iParameters;
        oCaps.bVertexPrograms = oCaps.bFragmentPrograms = true;
        oCaps.bRectangleTextures = oCaps.bVolumeTextures = true;
        oCaps.iMaxFragmentProgramAluInstructions = 128;
        oCaps.iMaxFragmentProgramTexInstructions = 16;
        oCaps.iVersion = 14;
    }
    using GFXDevice::GenGenericVertexProgramString_ARBVP;
    using GFXDevice::GenGenericFragmentProgramString_ARBFP;
    using GFXDevice::GenSpecialVertexProgramString_ARBVP;
    using GFXDevice::GenSpecialFragmentProgramString_ARBFP;
    using GFXDevice::TranslateProgramString_ARB_to_HLSL;
    using GFXDevice::GenGenericVertexProgramString_HLSL;
    using GFXDevice::GenGenericFragmentProgramString_HLSL;
    using GFXDevice::GenSpecialVertexProgramString_HLSL;
    using GFXDevice::GenSpecialFragmentProgramString_HLSL;
};

// Set by main while it reads the arguments and read by Print afterwards; as all arguments are
// parsed before anything is generated, --hlsl may stand anywhere on the line.
bool bHLSL = false;

// The text as generated or, with --hlsl, the stored HLSL text (when there is one) or the
// translation; false when the translation is empty
bool Print( const ToolDevice &d, uint64_t iId, const char *pText, const char *pStored )
{
    // The stored text wins without a look at pText, which may be null or empty here for a special
    // program that exists only as HLSL.
    if (bHLSL && pStored && *pStored)
    {
        std::fputs(pStored, stdout);
        return true;
    }
    if (bHLSL)
    {
        // Keeps a null or empty text from the translator; main has already turned such programs
        // away unless a stored text exists.
        if (!pText || !*pText) { std::fprintf(stderr, "vlmprog: no special program has this identifier\n"); return false; }
        pText = d.TranslateProgramString_ARB_to_HLSL(iId, pText);
        if (!*pText) { std::fprintf(stderr, "vlmprog: the translation is empty (the text passes the translator's bounds)\n"); return false; }
        std::fputs(pText, stdout);
        return true;
    }
    // Without --hlsl the pointer is used unchecked: callers must have ruled out null.
    std::fputs(pText, stdout);
    return true;
}

// Accepts 1 to 16 digits in either case, so 64 bits are never exceeded. A "0x" prefix is refused,
// since x is no digit. On a bad digit v keeps the part read so far, so it must not be used after
// false.
bool ParseHex( const char *p, uint64_t &v )
{
    if (!*p || std::strlen(p) > 16) return false;
    v = 0;
    for (; *p; ++p)
    {
        const char c = *p;
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        // Each digit moves the earlier ones up by four bits: "1f" gives 1, then 1 x 16 + 15 = 31.
        v = (v << 4) | uint64_t(d);
    }
    return true;
}

// Takes a decimal count from 0 to 65536 and leaves v untouched on failure, so the caller's default
// survives.
bool ParseCount( const char *p, int &v )
{
    char *pEnd = nullptr;
    const long n = std::strtol(p, &pEnd, 10);
    // *pEnd catches trailing characters as in "12x", and *p the empty string. A number too large
    // for long is clamped by strtol and then fails the range test.
    if (!*p || *pEnd || n < 0 || n > 65536) return false;
    v = int(n);
    return true;
}

} // namespace

int main( int argc, char **argv )
{
    std::string sKind;
    // All 64 bits set means "no --options given". The option itself is limited to 32 bits, so no
    // typed word can be mistaken for it, and the default can be chosen later by program kind.
    uint64_t iId = 0, iOptions = ~uint64_t(0);
    int iUnits = 8, iParameters = 256;
    // A flag of its own is needed because 0 is an identifier that can be typed.
    bool bHaveId = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") { std::fputs(kHelp, stdout); return 0; }
        if (a == "--hlsl") { bHLSL = true; continue; }
        const bool bValue = i + 1 < argc;
        // ParseHex alone would let 16 digits through; the upper half would be lost in the cast to
        // uint32_t below, so a longer value is refused here.
        if (a == "--options" && bValue)          { if (!ParseHex(argv[++i], iOptions) || iOptions > 0xFFFFFFFFu) { std::fprintf(stderr, "vlmprog: bad options word\n"); return 2; } }
        else if (a == "--units" && bValue)       { if (!ParseCount(argv[++i], iUnits)) { std::fprintf(stderr, "vlmprog: bad unit count\n"); return 2; } }
        else if (a == "--parameters" && bValue)  { if (!ParseCount(argv[++i], iParameters)) { std::fprintf(stderr, "vlmprog: bad parameter limit\n"); return 2; } }
        else if (sKind.empty() && a[0] != '-')   sKind = a;
        else if (!bHaveId && a[0] != '-')        { if (!ParseHex(argv[i], iId)) { std::fprintf(stderr, "vlmprog: bad identifier\n"); return 2; } bHaveId = true; }
        else { std::fprintf(stderr, "vlmprog: unexpected argument %s\n%s", argv[i], kHelp); return 2; }
    }
    // The first plain argument was taken as the kind without a check, so a misspelt kind is caught
    // only here.
    if ((sKind != "vertex" && sKind != "fragment" && sKind != "special-vertex" && sKind != "special-fragment") || !bHaveId)
    {
        std::fputs(kHelp, stderr);
        return 2;
    }

    auto d = std::make_unique<ToolDevice>(iUnits, iParameters);
    if (sKind == "special-vertex" || sKind == "special-fragment")
    {
        const bool bVertex = sKind == "special-vertex";
        const char *pText = bVertex ? d->GenSpecialVertexProgramString_ARBVP(iId) : d->GenSpecialFragmentProgramString_ARBFP(iId);
        const char *pStored = bVertex ? ToolDevice::GenSpecialVertexProgramString_HLSL(iId) : ToolDevice::GenSpecialFragmentProgramString_HLSL(iId);
        // Either text will do with --hlsl; without it the ARB text must exist, even if a stored
        // HLSL text does. pStored is read only when bHLSL is set.
        if ((!pText || !*pText) && !(bHLSL && *pStored)) { std::fprintf(stderr, "vlmprog: no special program has this identifier\n"); return 1; }
        if (!Print(*d, iId, pText, pStored)) return 1;
        // Ends the ARB text with a newline; HLSL text is printed exactly as it is, and so is the
        // ARB text of the fragment kind below.
        if (!bHLSL) std::fputc('\n', stdout);
        return 0;
    }
    if (sKind == "fragment")
    {
        const char *pText = d->GenGenericFragmentProgramString_ARBFP(iId, BitField32(iOptions == ~uint64_t(0) ? 0u : uint32_t(iOptions)));
        // Also applies with --hlsl: a generic program whose ARB text is empty is refused before
        // its stored HLSL text is considered.
        if (!*pText) { std::fprintf(stderr, "vlmprog: the text does not fit the program text buffer\n"); return 1; }
        if (!Print(*d, iId, pText, ToolDevice::GenGenericFragmentProgramString_HLSL(iId))) return 1;
        static const char *const kMaps[] = { "light", "base", "effect", "normal", "specular" };
        const GFXDevice::ProgramUnits u = GFXDevice::GetGenericFragmentProgramUnits(iId);
        std::fputs("Units:", stderr);
        // Each unit holds an index into kMaps: aMaps of 1, 3 prints "Units: base normal". It goes
        // to standard error so that standard output can be redirected as pure program text.
        for (uint32_t i = 0; i < u.iCount; ++i) std::fprintf(stderr, " %s", kMaps[u.aMaps[i]]);
        std::fputc('\n', stderr);
        return 0;
    }
    // Set only here because the fragment branch above has a different default, 0; an explicit
    // "--options 0" is kept as 0.
    if (iOptions == ~uint64_t(0)) iOptions = 0x100;
    uint16_t iMatrices = 0;
    // The generator also writes the skin matrix count through the pointer; it is reported after
    // the text.
    const char *pText = d->GenGenericVertexProgramString_ARBVP(iId, &iMatrices, BitField32(uint32_t(iOptions)));
    if (!*pText) { std::fprintf(stderr, "vlmprog: the text does not fit the program text buffer\n"); return 1; }
    if (!Print(*d, iId, pText, ToolDevice::GenGenericVertexProgramString_HLSL(iId))) return 1;
    if (!bHLSL) std::fputc('\n', stdout);
    std::fprintf(stderr, "Mat:%d\n", int(iMatrices));
    return 0;
}
