// Ambient occlusion program text (ARB assembly), assembled per sample count
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXProgramText.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXSpecialProgramTexts.h"

namespace Corvane { namespace EngineCore { namespace SpecialProgramTexts {

// Ambient occlusion in screen space. Inputs: the packed linear depth (eye distance / far, base-255
// digits) on unit 0 and the eye normals (packed x 2 - 1) on unit 1, both rectangles read at
// texcoords 0 and 3; a noise vector on unit 2 at texcoord 2; the view ray to the far plane in
// texcoord 1. Parameters: c0 (depth size, -, radius), c1 (far, 1 / radius, 0.5, strength / samples),
// c2 (1, bias, 2, -), c3 to c5 the projection rows giving x, y and w, c6 (fade start, 1 / fade
// length), c7 the unpacking weights, c8 the occlusion colour; the kernel vectors from local 9.
// The text is the head (which evaluates sample 0), one block per further sample and the tail.
namespace {

#define VELMO_AO_SAMPLE(I) \
    "MUL rV.xyz, rT, uFPKernel[" I "].x;\n" \
    "MAD rV.xyz, rB, uFPKernel[" I "].y, rV;\n" \
    "MAD rV.xyz, rN, uFPKernel[" I "].z, rV;\n" \
    "MAD rP.xyz, rV, uFPCustom0.w, rO;\n" \
    "DP4 rQ.x, uFPCustom3, rP;\n" \
    "DP4 rQ.y, uFPCustom4, rP;\n" \
    "DP4 rQ.w, uFPCustom5, rP;\n" \
    "RCP rQ.w, rQ.w;\n" \
    "MUL rQ.xy, rQ, rQ.w;\n" \
    "MAD rQ.xy, rQ, uFPCustom1.z, uFPCustom1.z;\n" \
    "MUL rQ.xy, rQ, uFPCustom0;\n" \
    "TEX rS, rQ, texture[0], RECT;\n" \
    "DP4 rS.x, rS, uFPCustom7;\n" \
    "MUL rS.x, rS.x, uFPCustom1.x;\n" \
    "ADD rS.y, rS.x, uFPCustom2.y;\n" \
    "SLT rS.y, rS.y, -rP.z;\n" \
    "ADD rS.z, rS.x, -rD.x;\n" \
    "ABS rS.z, rS.z;\n" \
    "MUL_SAT rS.z, rS.z, uFPCustom1.y;\n" \
    "SUB rS.z, uFPCustom2.x, rS.z;\n"

// The centre: its distance rD.x, packed distance rD.y, range attenuation rD.z; the view-space
// origin rO; the frame (tangent rT, bitangent rB, normal rN) turned about the normal by the noise
const char kHead[] = R"(!!ARBfp1.0
ATTRIB vTexCoord0 = fragment.texcoord[0];
ATTRIB vTexCoord1 = fragment.texcoord[1];
ATTRIB vTexCoord2 = fragment.texcoord[2];
ATTRIB vTexCoord3 = fragment.texcoord[3];
PARAM uFPCustom0 = program.local[0];
PARAM uFPCustom1 = program.local[1];
PARAM uFPCustom2 = program.local[2];
PARAM uFPCustom3 = program.local[3];
PARAM uFPCustom4 = program.local[4];
PARAM uFPCustom5 = program.local[5];
PARAM uFPCustom6 = program.local[6];
PARAM uFPCustom7 = program.local[7];
PARAM uFPCustom8 = program.local[8];
PARAM  uFPKernel[] = { program.local[9..40] };
TEMP rD;
TEMP rO;
TEMP rN;
TEMP rR;
TEMP rT;
TEMP rB;
TEMP rV;
TEMP rP;
TEMP rQ;
TEMP rS;
TEMP rSum;
TEX rD, vTexCoord0, texture[0], RECT;
DP4 rD.y, rD, uFPCustom7;
MUL rD.x, rD.y, uFPCustom1.x;
ADD rD.z, rD.x, -uFPCustom6.x;
MUL_SAT rD.z, rD.z, uFPCustom6.y;
SUB rD.z, uFPCustom2.x, rD.z;
MUL rO.xyz, vTexCoord1, rD.y;
MOV rP.w, uFPCustom2.x;
TEX rN, vTexCoord3, texture[1], RECT;
MAD rN.xyz, rN, uFPCustom2.z, -uFPCustom2.x;
DP3 rN.w, rN, rN;
RSQ rN.w, rN.w;
MUL rN.xyz, rN, rN.w;
TEX rR, vTexCoord2, texture[2], 2D;
MAD rR.xyz, rR, uFPCustom2.z, -uFPCustom2.x;
DP3 rT.w, rR, rN;
MAD rT.xyz, -rN, rT.w, rR;
DP3 rT.w, rT, rT;
RSQ rT.w, rT.w;
MUL rT.xyz, rT, rT.w;
XPD rB.xyz, rT, rN;
)" VELMO_AO_SAMPLE("0") "MUL rSum.x, rS.y, rS.z;\n";

const char kBlock[] = VELMO_AO_SAMPLE("%u") "MAD rSum.x, rS.y, rS.z, rSum.x;";

const char kTail[] = R"(MUL_SAT rSum.x, rSum.x, uFPCustom1.w;
MUL rSum.x, rSum.x, rD.z;
LRP rSum.xyz, rSum.x, uFPCustom8, uFPCustom2.x;
MOV rSum.w, uFPCustom2.x;
MOV result.color, rSum;
END)";

} // namespace

const char *AssembleAmbientOcclusionProgram( uint32_t iSamples, char *pText, uint32_t iTextSize, char *pLine, uint32_t iLineSize )
{
    if (iSamples == 0 || iSamples > 32) return "";
    GFXProgramText t(pText, iTextSize, pLine, iLineSize);
    t.Raw(kHead);
    for (uint32_t i = 1; i < iSamples; ++i) t.LineF(kBlock, i, i, i);
    t.Raw(kTail);
    return t.Finish();
}

}}} // namespace Corvane::EngineCore::SpecialProgramTexts
