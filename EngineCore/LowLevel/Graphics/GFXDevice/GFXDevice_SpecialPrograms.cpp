/*
 * Turns the number of a built-in program into its assembly text, with one lookup for vertex
 * programs and one for fragment programs. Both read constant tables; the fragment lookup then
 * compares the needs of the entry with the capability record of the device. Its result has three
 * forms: a text, an empty text when the number has no program, and null when the device lacks
 * something the entry requires. Ambient occlusion programs have no stored text and are assembled
 * on request into buffers owned by the device.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXSpecialProgramTexts.h"

namespace Corvane { namespace EngineCore {

// Special identifiers: bits 0-15 the number, bit 16 a rectangle texture on unit 0, bit 17 on unit
// 1. Only the identifiers listed below have a text; any other, and any with a bit above 17 set,
// gives an empty text.
namespace {

using namespace SpecialProgramTexts;

// Requirements of a fragment program, read from the capability record
enum : uint8_t
{
    // Each need is one bit, so an entry can combine several and has to meet them all.
    kNeedRectangle      = 1,    // rectangle textures
    kNeedVolume         = 2,    // volume textures
    kNeedPower          = 4,    // 128 ALU and 16 texture instructions, version 1.4 or later
    kNeedNineTexInstr   = 8,    // 9 texture instructions
    kOcclusion          = 16,   // the ambient occlusion program, assembled (its own requirements)
};

// Vertex programs carry no requirements, so a number and a text are enough.
struct SpecialVertex { uint32_t iId; const char *pText; };
struct SpecialFragment
{
    // Sort key of the table, including the rectangle bits: 0x10003 is program 3 with a rectangle
    // texture on unit 0.
    uint32_t    iId;
    const char *pText;          // null: the identifier has no program when the requirements hold
    // A sum of the kNeed bits, or kOcclusion on its own; 0 means that no capability is checked.
    uint8_t     iNeeds;
};

// This table is searched from front to back, so its order does not matter. Two numbers may share
// one text, as 53 and 58 do.
constexpr SpecialVertex kVertexPrograms[] =
{
    { 0, kVertexGrass }, { 1, kVertexBlurU }, { 2, kVertexBlurV }, { 3, kVertexOcean }, { 4, kVertexOceanDepth },
    { 5, kVertexParticle }, { 6, kVertexSoftParticle }, { 7, kVertex2D }, { 8, kVertexTwoInputs },
    { 9, kVertexPositionOnly }, { 53, kVertexOneInput }, { 54, kVertexFXAA }, { 55, kVertexAmbientOcclusion },
    { 58, kVertexOneInput }, { 59, kVertexFlatColor }, { 60, kVertexDownsample }, { 61, kVertexDownsample2 },
};

// Short forms that keep the rows of the table below readable; R | P asks for both sets of
// capabilities.
constexpr uint8_t R = kNeedRectangle, V = kNeedVolume, P = kNeedPower;

// Sorted by identifier
constexpr SpecialFragment kFragmentPrograms[] =
{
    { 0, kFragmentLuminance, 0 }, { 1, kFragmentMonochrome, 0 }, { 2, kFragmentContrast, 0 }, { 3, kFragmentBlur, 0 },
    { 4, kFragmentThreeTapsU, 0 }, { 5, kFragmentThreeTapsV, 0 }, { 6, kFragmentCopy, 0 }, { 7, kFragmentHighPass, 0 },
    { 8, kFragmentSaturation, 0 }, { 9, kFragmentDepthBlend, 0 }, { 11, kFragmentDistortion, 0 },
    { 12, kFragmentDistortionMap, 0 },
    { 13, kFragmentShadow13, 0 }, { 14, kFragmentShadow14, 0 }, { 15, kFragmentShadow15, 0 }, { 18, kFragmentShadow18, 0 },
    { 21, kFragmentShadow21, 0 }, { 22, kFragmentShadow22, P }, { 23, kFragmentShadow23, P }, { 24, kFragmentShadow24, 0 },
    { 25, kFragmentShadow25, 0 }, { 26, kFragmentShadow26, 0 }, { 29, kFragmentShadow29, 0 }, { 32, kFragmentShadow32, 0 },
    { 33, kFragmentShadow33, P }, { 34, kFragmentShadow34, P },
    { 35, nullptr, P },                                 // no program for a 2D depth input; null without P
    { 36, nullptr, kOcclusion },                        // 8 samples
    { 37, nullptr, P },                                 // no program; null without P
    { 38, kFragmentOcean, 0 }, { 39, kFragmentOceanDepth, 0 }, { 40, kFragment2D, 0 }, { 41, kFragmentVertexColor, 0 },
    { 42, kFragmentVertexColor2x, 0 }, { 43, kFragmentBlack, 0 }, { 44, kFragmentModulate, 0 },
    { 47, kFragmentShadow47, 0 }, { 48, kFragmentShadow48, 0 }, { 49, kFragmentShadow49, 0 }, { 50, kFragmentShadow50, 0 },
    { 56, kFragmentOceanDepthRefraction, 0 }, { 57, kFragmentAlphaReplicate, 0 }, { 58, kFragmentSoftShadows, 0 },
    { 59, kFragmentSmartBlur, P }, { 60, kFragmentColorCopy, 0 }, { 61, kFragmentGamma, R }, { 65, kFragmentModulate, 0 },
    { 66, kFragmentMonochromeMix, 0 }, { 73, nullptr, P }, { 74, nullptr, P }, { 75, nullptr, P },
    { 76, kFragmentDepthPack, 0 }, { 77, kFragmentGrading, V },
    { 78, kFragmentGrading2, V }, { 80, kFragmentHighPass2, 0 },
    { 81, kFragmentShadow81, 0 }, { 82, kFragmentShadow82, 0 }, { 83, kFragmentShadow83, 0 }, { 84, kFragmentShadow84, 0 },
    { 85, kFragmentShadow85, 0 }, { 86, kFragmentShadow86, 0 }, { 93, kFragmentAccumulate, 0 },
    { 94, kFragmentBloomComposite, 0 }, { 95, kFragmentDownsample, 0 }, { 96, kFragmentDownsampleHighPass2, 0 },
    { 97, kFragmentDownsampleHighPass, 0 },
    { 0x10000, kFragmentLuminanceR0, R }, { 0x10001, kFragmentMonochromeR0, R }, { 0x10002, kFragmentContrastR0, R },
    { 0x10003, kFragmentBlurR0, R }, { 0x10004, kFragmentThreeTapsUR0, R }, { 0x10005, kFragmentThreeTapsVR0, R },
    { 0x10006, kFragmentCopyR0, R }, { 0x10007, kFragmentHighPassR0, R }, { 0x10008, kFragmentSaturationR0, R },
    { 0x10009, kFragmentDepthBlendR0, R },
    { 0x1000a, nullptr, R },                            // no program; null without R
    { 0x1000b, kFragmentDistortionR0, R }, { 0x1000c, kFragmentDistortionMapR0, R },
    { 0x10025, kFragmentDepthOutlineR0, R | P }, { 0x10028, kFragment2DR0, R },
    { 0x1002d, kFragmentSoftParticleR1, 0 },
    { 0x10039, kFragmentAlphaReplicateR0, 0 }, { 0x1003a, kFragmentSoftShadowsR0, 0 },
    { 0x1003b, kFragmentSmartBlurR01, R | P }, { 0x1003c, kFragmentColorCopyR0, R }, { 0x1003d, kFragmentGammaR0, R },
    { 0x1003e, kFragmentLumaInAlphaR0, R }, { 0x1003f, kFragmentLumaInAlphaR0, R },
    { 0x10040, kFragmentFXAAR0, R | kNeedNineTexInstr },
    { 0x10042, kFragmentMonochromeMixR0, 0 },
    { 0x10049, nullptr, kOcclusion }, { 0x1004a, nullptr, kOcclusion }, { 0x1004b, nullptr, kOcclusion },   // 16, 24, 32 samples
    { 0x1004c, kFragmentDepthPackR0, 0 },
    { 0x1004d, kFragmentGradingR0, R | V }, { 0x1004e, kFragmentGrading2R0, R | V },
    { 0x10050, kFragmentHighPass2R0, 0 }, { 0x1005d, kFragmentAccumulateR0, 0 }, { 0x1005e, kFragmentBloomCompositeR0, 0 },
    { 0x1005f, kFragmentDownsampleR0, 0 }, { 0x10060, kFragmentDownsampleHighPass2R0, 0 },
    { 0x10061, kFragmentDownsampleHighPassR0, 0 },
    { 0x20008, kFragmentSaturationR1, R }, { 0x20009, kFragmentDepthBlendR1, R },
    { 0x2000a, nullptr, R },                            // no program; null without R
    { 0x30008, kFragmentSaturationR01, R }, { 0x30009, kFragmentDepthBlendR01, R },
    { 0x3000a, kFragmentVelocityBlurR01, R | P },
};

} // namespace

// An unknown number gives an empty text and not null, and no capability is consulted.
const char *GFXDevice::GenSpecialVertexProgramString_ARBVP( uint64_t iId )
{
    for (const SpecialVertex &v : kVertexPrograms)
        if (v.iId == iId) return v.pText;
    return "";
}

// Looks the number up first and checks the capabilities afterwards, so an unknown number gives an
// empty text on every device, while a known one may give null on a weaker device.
const char *GFXDevice::GenSpecialFragmentProgramString_ARBFP( uint64_t iId )
{
    // Leaves numbers up to 0x3FFFF, that is the 16 number bits and the two rectangle bits.
    if (iId >> 18) return "";
    // Bisection over the sorted table
    const SpecialFragment *pBegin = kFragmentPrograms, *pEnd = kFragmentPrograms + sizeof(kFragmentPrograms) / sizeof(kFragmentPrograms[0]);
    // Entries before pBegin have smaller numbers than iId, and entries from pEnd on have equal or
    // larger ones. The range shrinks until both meet at the first entry that is not smaller. This
    // relies on the table order: a row added out of place can become impossible to find.
    while (pBegin < pEnd)
    {
        const SpecialFragment *pMid = pBegin + (pEnd - pBegin) / 2;
        if (pMid->iId < iId) pBegin = pMid + 1;
        else pEnd = pMid;
    }
    // The end is tested before the entry is read, since a number above the last row leaves pBegin
    // behind the table. Number 10 stops at the row of 11, does not match and gives an empty text.
    if (pBegin == kFragmentPrograms + sizeof(kFragmentPrograms) / sizeof(kFragmentPrograms[0]) || pBegin->iId != iId) return "";
    const uint8_t n = pBegin->iNeeds;
    // These entries are settled completely in this branch. The sample count follows from the
    // number: 36 means 8, and 0x1004a is one past 0x10049, so 16 + 8 = 24 samples, which need 27
    // texture instructions.
    if (n & kOcclusion)
    {
        // R, 128 ALU and samples + 3 texture instructions, version 1.4 or later
        const uint32_t iSamples = iId == 36 ? 8 : 16 + 8 * uint32_t(iId - 0x10049);
        if (!oCaps.bRectangleTextures || oCaps.iMaxFragmentProgramAluInstructions < 128
            || oCaps.iMaxFragmentProgramTexInstructions < int32_t(iSamples + 3) || oCaps.iVersion < 14)
            return nullptr;
        // The text is built in buffers that belong to the device and are shared by all sample
        // counts, so it should be used before another one is assembled.
        return AssembleAmbientOcclusionProgram(iSamples, aProgramText, kProgramTextSize, aProgramLine, kProgramLineSize);
    }
    // The needs are tested before the text is looked at. An entry without a program, such as
    // 0x2000a, therefore gives null without rectangle textures and an empty text with them.
    if ((n & kNeedRectangle) && !oCaps.bRectangleTextures) return nullptr;
    if ((n & kNeedVolume) && !oCaps.bVolumeTextures) return nullptr;
    // Missing any one of the three limits is enough to refuse; iVersion holds 14 for version 1.4.
    if ((n & kNeedPower) && (oCaps.iMaxFragmentProgramAluInstructions < 128 || oCaps.iMaxFragmentProgramTexInstructions < 16 || oCaps.iVersion < 14))
        return nullptr;
    // A separate, lower limit than that of kNeedPower: an entry with this bit alone asks for
    // nothing about ALU instructions or the version.
    if ((n & kNeedNineTexInstr) && oCaps.iMaxFragmentProgramTexInstructions < 9) return nullptr;
    // At this point the device meets the needs, so a null text in the table means that there is no
    // program and becomes an empty text. Null stays reserved for missing capabilities.
    return pBegin->pText ? pBegin->pText : "";
}

}} // namespace Corvane::EngineCore
