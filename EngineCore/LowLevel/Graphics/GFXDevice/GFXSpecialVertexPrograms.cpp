// Special vertex programs (ARB assembly), constants of the program image
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXSpecialProgramTexts.h"

namespace Corvane { namespace EngineCore { namespace SpecialProgramTexts {

// The !!ARBvp1.0 marker has to be the very first characters of a program string, so this macro
// opens each vertex text and nothing may be put before it. It also declares aPosition and the four
// rows of the modelview-projection matrix, names that the text after it must not declare again.
// The rows are bound to GL matrix state, so they follow the current matrices and take no
// program.local slots; the local numbering of each program therefore starts at 0 for its own
// constants.
#define VELMO_VP_HEAD "!!ARBvp1.0\n" \
    "ATTRIB aPosition = vertex.position;\n" \
    "PARAM uVPModelViewProjRow0 = state.matrix.mvp.row[0];\n" \
    "PARAM uVPModelViewProjRow1 = state.matrix.mvp.row[1];\n" \
    "PARAM uVPModelViewProjRow2 = state.matrix.mvp.row[2];\n" \
    "PARAM uVPModelViewProjRow3 = state.matrix.mvp.row[3];\n"

// Each DP4 of a matrix row with the position gives one clip component; a row 3 of (0, 0, -1, 0)
// and a z of -5, for example, give w = 5. The macro writes straight to result.position, which a
// vertex program cannot read back. Programs that need the clip position again, such as the ocean,
// grass and soft particle texts, therefore compute it in a temporary and copy it instead of using
// this macro. It also transforms the unmodified aPosition, so a program that displaces the vertex
// cannot use it.
#define VELMO_VP_CLIP "DP4 result.position.x, uVPModelViewProjRow0, aPosition;\n" \
    "DP4 result.position.y, uVPModelViewProjRow1, aPosition;\n" \
    "DP4 result.position.z, uVPModelViewProjRow2, aPosition;\n" \
    "DP4 result.position.w, uVPModelViewProjRow3, aPosition;\n"

// Grass: every position component swings on the wind (vWind.x the phase, vWind.y the amplitude);
// sine and cosine by power series whose coefficients come in vSin and vCos
const char kVertexGrass[] = VELMO_VP_HEAD R"(ATTRIB aColor = vertex.color;
ATTRIB aTexCoord0 = vertex.texcoord[0];
PARAM  vWind  = program.local[0];
PARAM  vSin   = program.local[1];
PARAM  vCos   = program.local[2];
PARAM  c0 = { 3.141592, 0.5, 6.283184, 0.159154 };
OUTPUT vColor = result.color;
OUTPUT vTexCoord0 = result.texcoord[0];
OUTPUT vFogCoord = result.fogcoord;
TEMP rPos;
TEMP rA;
TEMP rA2;
TEMP rS;
TEMP rC;
TEMP rT;
ADD rA.xyz, aPosition, vWind.x;
MAD rA.xyz, rA, c0.w, c0.y;
FRC rA.xyz, rA;
MAD rA.xyz, rA, c0.z, -c0.x;
MUL rA2.xyz, rA, rA;
MAD rS.xyz, rA2, vSin.w, vSin.z;
MAD rS.xyz, rS, rA2, vSin.y;
MUL rS.xyz, rS, rA2;
MAD rS.xyz, rS, rA, rA;
MAD rC.xyz, rA2, vCos.w, vCos.z;
MAD rC.xyz, rC, rA2, vCos.y;
MAD rC.xyz, rC, rA2, vCos.x;
MAD rC.xyz, rC, rA2, vSin.x;
MUL rT.x, rS.x, rC.z;
MUL rT.y, rC.x, rS.z;
SUB rT.z, vSin.x, aTexCoord0.x;
MUL rT.x, rT.x, rT.z;
MAD rT.x, rT.y, aTexCoord0.x, rT.x;
MUL rT.x, rT.x, aTexCoord0.y;
MUL rT.x, rT.x, vWind.y;
ADD rPos.xyz, aPosition, rT.x;
MOV rPos.w, aPosition.w;
DP4 rT.x, uVPModelViewProjRow0, rPos;
DP4 rT.y, uVPModelViewProjRow1, rPos;
DP4 rT.z, uVPModelViewProjRow2, rPos;
DP4 rT.w, uVPModelViewProjRow3, rPos;
MOV result.position, rT;
MOV vFogCoord.x, rT.w;
MOV vColor, aColor;
MOV vTexCoord0, aTexCoord0;
END)";

// Seven taps along one axis: t - z, t - y, t - x, t, t + x, t + y, t + z of uVPCustom0
#define VELMO_VP_BLUR(AXIS) VELMO_VP_HEAD "ATTRIB aTexCoord0 = vertex.texcoord[0];\n" \
    "PARAM uVPCustom0 = program.local[0];\n" \
    "PARAM uVPCustom1 = program.local[1];\n" \
    "OUTPUT vTexCoord0 = result.texcoord[0];\n" \
    "OUTPUT vTexCoord1 = result.texcoord[1];\n" \
    "OUTPUT vTexCoord2 = result.texcoord[2];\n" \
    "OUTPUT vTexCoord3 = result.texcoord[3];\n" \
    "OUTPUT vTexCoord4 = result.texcoord[4];\n" \
    "OUTPUT vTexCoord5 = result.texcoord[5];\n" \
    "OUTPUT vTexCoord6 = result.texcoord[6];\n" \
    "TEMP rT;\n" VELMO_VP_CLIP "MUL rT, aTexCoord0, uVPCustom1;\n" \
    "MOV vTexCoord0, rT;\n" \
    "MOV vTexCoord1, rT;\n" \
    "MOV vTexCoord2, rT;\n" \
    "MOV vTexCoord3, rT;\n" \
    "MOV vTexCoord4, rT;\n" \
    "MOV vTexCoord5, rT;\n" \
    "MOV vTexCoord6, rT;\n" \
    "SUB vTexCoord0." AXIS ", rT." AXIS ", uVPCustom0.z;\n" \
    "SUB vTexCoord1." AXIS ", rT." AXIS ", uVPCustom0.y;\n" \
    "SUB vTexCoord2." AXIS ", rT." AXIS ", uVPCustom0.x;\n" \
    "ADD vTexCoord4." AXIS ", rT." AXIS ", uVPCustom0.x;\n" \
    "ADD vTexCoord5." AXIS ", rT." AXIS ", uVPCustom0.y;\n" \
    "ADD vTexCoord6." AXIS ", rT." AXIS ", uVPCustom0.z;\n" \
    "END"

// The coordinate is first multiplied by uVPCustom1 and the offsets are applied afterwards, so they
// are in units of the scaled coordinate: 0.5 scaled by 640 is 320, and offsets (1, 2, 3) give x =
// 317, 318, 319, 320, 321, 322, 323. The full MOV to each output has to come before the SUB or ADD
// that replaces its x, or the offset would be overwritten. The centre lands in texcoord 3, where
// the smart blur expects it, with the farthest taps in 0 and 6.
const char kVertexBlurU[] = VELMO_VP_BLUR("x");
// Here only y is offset and x keeps the scaled value, so running this after the horizontal text
// blurs in two passes of seven taps instead of one pass of 49. A scaled coordinate of (320, 240)
// with offsets (1, 2, 3) gives y from 237 to 243 at x = 320. The offsets come from the same
// uVPCustom0 components as in the horizontal text, so the caller has to supply them in vertical
// units when the two axes differ in scale.
const char kVertexBlurV[] = VELMO_VP_BLUR("y");

// Ocean: projective reflection and refraction coordinates, world position, scrolled normal-map and
// foam coordinates, foam amount from the wave height, fog coordinate of distance and height fog
#define VELMO_VP_OCEAN(DEPTH_DECLS, DEPTH_CODE) VELMO_VP_HEAD "ATTRIB aNormal = vertex.normal;\n" \
    "ATTRIB aTexCoord0 = vertex.texcoord[0];\n" \
    "PARAM uVPTexGen0Row0 = program.local[0];\n" \
    "PARAM uVPTexGen0Row1 = program.local[1];\n" \
    "PARAM uVPTexGen0Row2 = program.local[2];\n" \
    "PARAM uVPTexGen0Row3 = program.local[3];\n" \
    "PARAM uVPTexGen1Row0 = program.local[4];\n" \
    "PARAM uVPTexGen1Row1 = program.local[5];\n" \
    "PARAM uVPTexGen1Row2 = program.local[6];\n" \
    "PARAM uVPTexGen1Row3 = program.local[7];\n" \
    "PARAM uVPCustom0 = program.local[8];\n" \
    "PARAM uVPCustom1 = program.local[9];\n" \
    "PARAM uVPCustom2 = program.local[10];\n" \
    "PARAM uVPCustom3 = program.local[11];\n" \
    "PARAM uVPCustom4 = program.local[12];\n" \
    "OUTPUT vColor = result.color;\n" \
    "OUTPUT vTexCoord0 = result.texcoord[0];\n" \
    "OUTPUT vTexCoord1 = result.texcoord[1];\n" \
    "OUTPUT vTexCoord2 = result.texcoord[2];\n" \
    "OUTPUT vTexCoord3 = result.texcoord[3];\n" \
    "OUTPUT vNormal = result.texcoord[4];\n" \
    "OUTPUT vPos = result.texcoord[5];\n" \
    "OUTPUT vFogCoord = result.fogcoord;\n" DEPTH_DECLS "TEMP rClip;\n" \
    "TEMP rWorld;\n" \
    "TEMP rT;\n" \
    "DP4 rClip.x, uVPModelViewProjRow0, aPosition;\n" \
    "DP4 rClip.y, uVPModelViewProjRow1, aPosition;\n" \
    "DP4 rClip.z, uVPModelViewProjRow2, aPosition;\n" \
    "DP4 rClip.w, uVPModelViewProjRow3, aPosition;\n" \
    "MOV result.position, rClip;\n" \
    "DP4 vTexCoord0.x, uVPTexGen0Row0, aPosition;\n" \
    "DP4 vTexCoord0.y, uVPTexGen0Row1, aPosition;\n" \
    "DP4 vTexCoord0.z, uVPTexGen0Row2, aPosition;\n" \
    "DP4 vTexCoord0.w, uVPTexGen0Row3, aPosition;\n" \
    "DP4 vTexCoord1.x, uVPTexGen1Row0, aPosition;\n" \
    "DP4 vTexCoord1.y, uVPTexGen1Row1, aPosition;\n" \
    "DP4 vTexCoord1.z, uVPTexGen1Row2, aPosition;\n" \
    "DP4 vTexCoord1.w, uVPTexGen1Row3, aPosition;\n" \
    "MOV vNormal, aNormal;\n" \
    "ADD rWorld.xyz, aPosition, uVPCustom0;\n" \
    "MOV rWorld.w, uVPCustom1.w;\n" \
    "MOV vPos, rWorld;\n" \
    "MAD vTexCoord2, rWorld.xzww, uVPCustom1.x, uVPCustom2;\n" \
    "MAD vTexCoord3, rWorld.xzww, uVPCustom1.y, uVPCustom3;\n" \
    "SUB rT.x, uVPCustom4.x, rWorld.y;\n" \
    "MUL rT.x, rT.x, uVPCustom4.y;\n" \
    "ADD rT.y, rClip.w, uVPCustom4.z;\n" \
    "MAX rT.xy, rT, uVPCustom1.z;\n" \
    "MAX rT.z, rT.x, rT.y;\n" \
    "MIN rT.w, rT.x, rT.y;\n" \
    "SUB rT.x, rT.w, rT.z;\n" \
    "MAD vFogCoord.x, rT.x, uVPCustom4.w, rT.z;\n" \
    "MAX rT.x, aPosition.y, uVPCustom1.z;\n" \
    "MUL rT.x, rT.x, uVPCustom0.w;\n" \
    "MUL vColor, rT.x, rT.x;\n" DEPTH_CODE "END"

// World position is aPosition plus uVPCustom0, a translation without rotation or scale, and the
// normal passes through unchanged. The fog coordinate blends the larger and smaller of the height
// and distance terms by uVPCustom4.w: terms 2 and 10 with 0.25 give (2 - 10) x 0.25 + 10 = 8. Foam
// takes the height before the translation, clamps it from below by uVPCustom1.z, scales it by
// uVPCustom0.w and squares it. With a floor of 0, a height of 2 scaled by 0.5 gives 1 and a trough
// gives 0; without the clamp the square would put foam in troughs too.
const char kVertexOcean[] = VELMO_VP_OCEAN("", "");
// Adds the clip position and eye z for the depth look-up of the fragment side. The division by w
// is left to the fragment program, because a position divided per vertex would not interpolate
// correctly across a triangle seen in perspective. Eye z is negative in front of the camera, so
// adding it to the scene distance gives the water thickness: 12 and -9 leave 3. The added code
// reads rClip, which the shared body has filled and not changed since. The remaining components of
// vEyePos are only filled in; the ocean fragment texts read its z alone.
const char kVertexOceanDepth[] = VELMO_VP_OCEAN(R"(PARAM uVPModelViewRow2 = state.matrix.modelview.row[2];
OUTPUT vTexCoord6 = result.texcoord[6];
OUTPUT vEyePos = result.texcoord[7];
)", R"(MOV vTexCoord6, rClip;
DP4 vEyePos.z, uVPModelViewRow2, aPosition;
MOV vEyePos.xyw, rClip;
)");

// Trails and particles: colour and coordinates passed on
const char kVertexParticle[] = VELMO_VP_HEAD R"(ATTRIB aColor = vertex.color;
ATTRIB aTexCoord0 = vertex.texcoord[0];
OUTPUT vColor = result.color;
OUTPUT vTexCoord0 = result.texcoord[0];
)" VELMO_VP_CLIP R"(MOV vColor, aColor;
MOV vTexCoord0, aTexCoord0;
END)";

// Soft particles: the clip position again as texcoord 1, the view depth (eye z) as texcoord 2
const char kVertexSoftParticle[] = VELMO_VP_HEAD R"(ATTRIB aColor = vertex.color;
ATTRIB aTexCoord0 = vertex.texcoord[0];
PARAM uVPModelViewRow2 = state.matrix.modelview.row[2];
OUTPUT vColor = result.color;
OUTPUT vTexCoord0 = result.texcoord[0];
OUTPUT vTexCoord1 = result.texcoord[1];
OUTPUT vTexCoord2 = result.texcoord[2];
TEMP rClip;
DP4 rClip.x, uVPModelViewProjRow0, aPosition;
DP4 rClip.y, uVPModelViewProjRow1, aPosition;
DP4 rClip.z, uVPModelViewProjRow2, aPosition;
DP4 rClip.w, uVPModelViewProjRow3, aPosition;
MOV result.position, rClip;
MOV vTexCoord1, rClip;
DP4 vTexCoord2.x, uVPModelViewRow2, aPosition;
MOV vTexCoord2.yzw, rClip.w;
MOV vColor, aColor;
MOV vTexCoord0, aTexCoord0;
END)";

// 2D elements: scaled and offset coordinates, colour of the material emission
const char kVertex2D[] = VELMO_VP_HEAD R"(ATTRIB aTexCoord0 = vertex.texcoord[0];
PARAM uVPCustom0 = program.local[0];
PARAM uVPCustom1 = program.local[1];
PARAM uVPEmissive = state.material.emission;
OUTPUT vColor = result.color;
OUTPUT vTexCoord0 = result.texcoord[0];
)" VELMO_VP_CLIP R"(MAD vTexCoord0, aTexCoord0, uVPCustom1, uVPCustom0;
MOV vColor, uVPEmissive;
END)";

// Two-input post effects: two coordinate sets
const char kVertexTwoInputs[] = VELMO_VP_HEAD R"(ATTRIB aTexCoord0 = vertex.texcoord[0];
PARAM uVPCustom0 = program.local[0];
PARAM uVPCustom1 = program.local[1];
PARAM uVPCustom2 = program.local[2];
PARAM uVPCustom3 = program.local[3];
PARAM uVPEmissive = state.material.emission;
OUTPUT vColor = result.color;
OUTPUT vTexCoord0 = result.texcoord[0];
OUTPUT vTexCoord1 = result.texcoord[1];
)" VELMO_VP_CLIP R"(MAD vTexCoord0, aTexCoord0, uVPCustom1, uVPCustom0;
MAD vTexCoord1, aTexCoord0, uVPCustom3, uVPCustom2;
MOV vColor, uVPEmissive;
END)";

// Stereo stencil: the position only
const char kVertexPositionOnly[] = VELMO_VP_HEAD VELMO_VP_CLIP "END";

// One-input post effects
const char kVertexOneInput[] = VELMO_VP_HEAD R"(ATTRIB aTexCoord0 = vertex.texcoord[0];
PARAM uVPCustom0 = program.local[0];
PARAM uVPCustom1 = program.local[1];
OUTPUT vTexCoord0 = result.texcoord[0];
)" VELMO_VP_CLIP R"(MAD vTexCoord0, aTexCoord0, uVPCustom1, uVPCustom0;
END)";

// FXAA: the centre and the four corner coordinates around it
const char kVertexFXAA[] = VELMO_VP_HEAD R"(ATTRIB aTexCoord0 = vertex.texcoord[0];
PARAM uVPCustom0 = program.local[0];
PARAM uVPCustom1 = program.local[1];
PARAM uVPCustom2 = program.local[2];
OUTPUT vPos = result.texcoord[0];
OUTPUT vPosPos = result.texcoord[1];
TEMP rT;
)" VELMO_VP_CLIP R"(MAD rT, aTexCoord0, uVPCustom1, uVPCustom0;
MOV vPos, rT;
SUB vPosPos.x, rT.x, uVPCustom2.x;
ADD vPosPos.y, rT.y, uVPCustom2.y;
ADD vPosPos.z, rT.x, uVPCustom2.x;
SUB vPosPos.w, rT.y, uVPCustom2.y;
END)";

// Ambient occlusion: depth, noise and normal coordinates, and the view ray through the inverse
// projection rows (uVPCustom3 to uVPCustom6) of the coordinate mapped by uVPCustom0
const char kVertexAmbientOcclusion[] = VELMO_VP_HEAD R"(ATTRIB aTexCoord0 = vertex.texcoord[0];
PARAM uVPCustom0 = program.local[0];
PARAM uVPCustom1 = program.local[1];
PARAM uVPCustom2 = program.local[2];
PARAM uVPCustom3 = program.local[3];
PARAM uVPCustom4 = program.local[4];
PARAM uVPCustom5 = program.local[5];
PARAM uVPCustom6 = program.local[6];
PARAM uVPCustom7 = program.local[7];
PARAM uVPEmissive = state.material.emission;
OUTPUT vColor = result.color;
OUTPUT vTexCoord0 = result.texcoord[0];
OUTPUT vTexCoord1 = result.texcoord[1];
OUTPUT vTexCoord2 = result.texcoord[2];
OUTPUT vTexCoord3 = result.texcoord[3];
TEMP rT;
TEMP rRay;
)" VELMO_VP_CLIP R"(MUL vTexCoord0, aTexCoord0, uVPCustom1;
MUL vTexCoord2, aTexCoord0, uVPCustom2;
MUL vTexCoord3, aTexCoord0, uVPCustom7;
MAD rT.xy, aTexCoord0, uVPCustom0.x, uVPCustom0.y;
MOV rT.zw, uVPCustom0.z;
DP4 rRay.x, uVPCustom3, rT;
DP4 rRay.y, uVPCustom4, rT;
DP4 rRay.z, uVPCustom5, rT;
DP4 rRay.w, uVPCustom6, rT;
RCP rRay.w, rRay.w;
MUL vTexCoord1.xyz, rRay, rRay.w;
MOV vTexCoord1.w, uVPCustom0.z;
MOV vColor, uVPEmissive;
END)";

// Flat colour of the material emission
const char kVertexFlatColor[] = VELMO_VP_HEAD R"(PARAM uVPEmissive = state.material.emission;
OUTPUT vColor = result.color;
)" VELMO_VP_CLIP R"(MOV vColor, uVPEmissive;
END)";

// All four coordinates share the scale uVPCustom4 and differ only in the offset added afterwards,
// so offsets are in units of the scaled coordinate: 0.5 scaled by 1024 with offsets of -1 and +1
// gives 511 and 513. The two parameters extend the program and may be empty strings. Names have to
// be declared before use in ARB assembly, so SECOND_DECLS goes ahead of the instructions, and
// SECOND_CODE has to stay in front of END, which closes the program. Each added statement needs
// its own semicolon.
#define VELMO_VP_DOWNSAMPLE(SECOND_DECLS, SECOND_CODE) VELMO_VP_HEAD "ATTRIB aTexCoord0 = vertex.texcoord[0];\n" \
    "PARAM uVPCustom0 = program.local[0];\n" \
    "PARAM uVPCustom1 = program.local[1];\n" \
    "PARAM uVPCustom2 = program.local[2];\n" \
    "PARAM uVPCustom3 = program.local[3];\n" \
    "PARAM uVPCustom4 = program.local[4];\n" \
    "OUTPUT vTexCoord0 = result.texcoord[0];\n" \
    "OUTPUT vTexCoord1 = result.texcoord[1];\n" \
    "OUTPUT vTexCoord2 = result.texcoord[2];\n" \
    "OUTPUT vTexCoord3 = result.texcoord[3];\n" SECOND_DECLS VELMO_VP_CLIP "MAD vTexCoord0, aTexCoord0, uVPCustom4, uVPCustom0;\n" \
    "MAD vTexCoord1, aTexCoord0, uVPCustom4, uVPCustom1;\n" \
    "MAD vTexCoord2, aTexCoord0, uVPCustom4, uVPCustom2;\n" \
    "MAD vTexCoord3, aTexCoord0, uVPCustom4, uVPCustom3;\n" SECOND_CODE "END"

// 4-tap downsample, and with a fifth coordinate for a second input
const char kVertexDownsample[] = VELMO_VP_DOWNSAMPLE("", "");
// The fifth coordinate is a plain multiplication by uVPCustom5, without an offset, so the second
// input is read at the pixel's own place while the first is read at four offset places. Its
// separate scale lets the second input differ in size from the first: at 0.5, a scale of 1024 and
// offset of -1 give 511 in the first, and a scale of 512 gives 256 in the second. The raw strings
// end in a line break so that the macro text following them starts on a new line.
const char kVertexDownsample2[] = VELMO_VP_DOWNSAMPLE(R"(PARAM uVPCustom5 = program.local[5];
OUTPUT vTexCoord4 = result.texcoord[4];
)", R"(MUL vTexCoord4, aTexCoord0, uVPCustom5;
)");

}}} // namespace Corvane::EngineCore::SpecialProgramTexts
