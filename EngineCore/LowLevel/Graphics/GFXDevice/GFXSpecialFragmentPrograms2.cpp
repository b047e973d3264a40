// Special fragment programs of the screen-space passes, the ocean, 2D elements, particles and the
// stereo stencil (ARB assembly), constants of the program image
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXSpecialProgramTexts.h"

namespace Corvane { namespace EngineCore { namespace SpecialProgramTexts {

#define VELMO_FP_HEAD "!!ARBfp1.0\nOPTION ARB_precision_hint_fastest;\n"
#define VELMO_FP_C(N) "PARAM uFPCustom" #N " = program.local[" #N "];\n"

// Velocity blur on rectangle inputs: the pixel's world position rebuilt from its depth through the
// inverse current view-projection, projected by the previous one; eight decreasing weights along
// the screen velocity x c1.x. c0 holds the sizes of the colour (xy) and depth (zw) textures
const char kFragmentVelocityBlurR01[] = VELMO_FP_HEAD R"(ATTRIB vTexCoord0 = fragment.texcoord[0];
PARAM uFPCustom0 = program.local[0];
PARAM uFPCustom1 = program.local[1];
PARAM mPrevVP0 = program.local[2];
PARAM mPrevVP1 = program.local[3];
PARAM mPrevVP2 = program.local[4];
PARAM mPrevVP3 = program.local[5];
PARAM mCurrVPInv0 = program.local[6];
PARAM mCurrVPInv1 = program.local[7];
PARAM mCurrVPInv2 = program.local[8];
PARAM mCurrVPInv3 = program.local[9];
PARAM uFPConstant0 = { 0.089, 0.067, 0.044, 0.022 };
PARAM uFPConstant1 = { 0.285, 0.213, 0.160, 0.120 };
TEMP r0;
TEMP r1;
TEMP rPos;
TEMP rWorld;
TEMP rVel;
TEMP rUV;
TEMP rAcc;
MUL rUV, vTexCoord0, uFPCustom0.zwzw;
TEX r0, rUV, texture[1], RECT;
MAD rPos.xy, vTexCoord0, uFPCustom1.w, -uFPCustom1.z;
MAD rPos.z, r0.x, uFPCustom1.w, -uFPCustom1.z;
MOV rPos.w, uFPCustom1.z;
DP4 rWorld.x, mCurrVPInv0, rPos;
DP4 rWorld.y, mCurrVPInv1, rPos;
DP4 rWorld.z, mCurrVPInv2, rPos;
DP4 rWorld.w, mCurrVPInv3, rPos;
RCP rWorld.w, rWorld.w;
MUL rWorld.xyz, rWorld, rWorld.w;
MOV rWorld.w, uFPCustom1.z;
DP4 r1.x, mPrevVP0, rWorld;
DP4 r1.y, mPrevVP1, rWorld;
DP4 r1.w, mPrevVP3, rWorld;
RCP r1.w, r1.w;
MUL r1.xy, r1, r1.w;
MAD r1.xy, r1, uFPCustom1.y, uFPCustom1.y;
SUB rVel.xy, vTexCoord0, r1;
MUL rVel.xy, rVel, uFPCustom1.x;
MUL rVel.xy, rVel, uFPCustom0;
MUL rUV.xy, vTexCoord0, uFPCustom0;
TEX r0, rUV, texture[0], RECT;
MUL rAcc, r0, uFPConstant1.x;
ADD rUV.xy, rUV, rVel;
TEX r0, rUV, texture[0], RECT;
MAD rAcc, r0, uFPConstant1.y, rAcc;
ADD rUV.xy, rUV, rVel;
TEX r0, rUV, texture[0], RECT;
MAD rAcc, r0, uFPConstant1.z, rAcc;
ADD rUV.xy, rUV, rVel;
TEX r0, rUV, texture[0], RECT;
MAD rAcc, r0, uFPConstant1.w, rAcc;
ADD rUV.xy, rUV, rVel;
TEX r0, rUV, texture[0], RECT;
MAD rAcc, r0, uFPConstant0.x, rAcc;
ADD rUV.xy, rUV, rVel;
TEX r0, rUV, texture[0], RECT;
MAD rAcc, r0, uFPConstant0.y, rAcc;
ADD rUV.xy, rUV, rVel;
TEX r0, rUV, texture[0], RECT;
MAD rAcc, r0, uFPConstant0.z, rAcc;
ADD rUV.xy, rUV, rVel;
TEX r0, rUV, texture[0], RECT;
MAD rAcc, r0, uFPConstant0.w, rAcc;
MOV result.color, rAcc;
END)";

// Distortion: coordinates displaced by (cos, sin) of coordinate x c0.xy + c0.z, amount c0.w, faded to
// nothing at the edges (c1 = (2, -1, 1, 5): the coordinate in [-1, 1], the fade slope); a
// rectangle input scales the result by its size c2.xy
#define VELMO_FP_DISTORTION(T, SCALE) VELMO_FP_HEAD "ATTRIB vTexCoord0 = fragment.texcoord[0];\n" VELMO_FP_C(0) VELMO_FP_C(1) VELMO_FP_C(2) "TEMP r0;\n" \
    "TEMP r1;\n" \
    "TEMP rUV;\n" \
    "MAD r0.xy, vTexCoord0.yxyx, uFPCustom0.yxyx, uFPCustom0.z;\n" \
    "COS r1.x, r0.x;\n" \
    "SIN r1.y, r0.y;\n" \
    "MAD r0.xy, vTexCoord0, uFPCustom1.x, uFPCustom1.y;\n" \
    "ABS r0.xy, r0;\n" \
    "SUB r0.xy, uFPCustom1.z, r0;\n" \
    "MUL_SAT r0.xy, r0, uFPCustom1.w;\n" \
    "MUL r0.x, r0.x, r0.y;\n" \
    "MUL r0.x, r0.x, uFPCustom0.w;\n" \
    "MAD rUV, r1.xyxy, r0.x, vTexCoord0;\n" SCALE "TEX result.color, rUV, texture[0], " T ";\n" \
    "END"
const char kFragmentDistortion[] = VELMO_FP_DISTORTION("2D", "");
const char kFragmentDistortionR0[] = VELMO_FP_DISTORTION("RECT", "MUL rUV, rUV, uFPCustom2.xyxy;\n");

// Distortion map: coordinates displaced by texture 1 (value x c1.x + c1.y, amount c0.z); a
// rectangle input scales the result by its size c0.xy
#define VELMO_FP_DISTORTION_MAP(T, SCALE) VELMO_FP_HEAD "ATTRIB vTexCoord0 = fragment.texcoord[0];\n" \
    "ATTRIB vTexCoord1 = fragment.texcoord[1];\n" VELMO_FP_C(0) VELMO_FP_C(1) "TEMP r0;\n" \
    "TEMP rUV;\n" \
    "TEX r0, vTexCoord1, texture[1], 2D;\n" \
    "MAD r0.xy, r0, uFPCustom1.x, uFPCustom1.y;\n" \
    "MAD rUV, r0.xyxy, uFPCustom0.z, vTexCoord0;\n" SCALE "TEX result.color, rUV, texture[0], " T ";\n" \
    "END"
const char kFragmentDistortionMap[] = VELMO_FP_DISTORTION_MAP("2D", "");
const char kFragmentDistortionMapR0[] = VELMO_FP_DISTORTION_MAP("RECT", "MUL rUV, rUV, uFPCustom0.xyxy;\n");

// Depth outline on a rectangle depth texture: linear depth 1 / (depth x c0.y + c0.x) of the centre
// and of the neighbours at +- c3 and +- c5; an edge where the summed differences exceed the
// centre depth x c2.w, faded by c2.z - saturate((depth - c2.x) x c2.y); colour c1.rgb, alpha
// edge x c1.w
const char kFragmentDepthOutlineR0[] = VELMO_FP_HEAD R"(ATTRIB vTexCoord0 = fragment.texcoord[0];
PARAM uFPCustom0 = program.local[0];
PARAM uFPCustom1 = program.local[1];
PARAM uFPCustom2 = program.local[2];
PARAM uFPCustom3 = program.local[3];
PARAM uFPCustom5 = program.local[5];
PARAM uFPConstant0 = { -4.0, 0.0, 0.0, 0.0 };
TEMP r0;
TEMP r1;
TEMP rD;
TEMP rUV;
TEX r0, vTexCoord0, texture[0], RECT;
ADD rUV, vTexCoord0, uFPCustom3;
TEX r1, rUV, texture[0], RECT;
MOV rD.x, r1.x;
SUB rUV, vTexCoord0, uFPCustom3;
TEX r1, rUV, texture[0], RECT;
MOV rD.y, r1.x;
ADD rUV, vTexCoord0, uFPCustom5;
TEX r1, rUV, texture[0], RECT;
MOV rD.z, r1.x;
SUB rUV, vTexCoord0, uFPCustom5;
TEX r1, rUV, texture[0], RECT;
MOV rD.w, r1.x;
MAD r0.x, r0.x, uFPCustom0.y, uFPCustom0.x;
RCP r0.x, r0.x;
MAD rD, rD, uFPCustom0.y, uFPCustom0.x;
RCP rD.x, rD.x;
RCP rD.y, rD.y;
RCP rD.z, rD.z;
RCP rD.w, rD.w;
ADD r1.x, rD.x, rD.y;
ADD r1.x, r1.x, rD.z;
ADD r1.x, r1.x, rD.w;
MAD r1.x, r0.x, uFPConstant0.x, r1.x;
ABS r1.x, r1.x;
MUL r1.y, r0.x, uFPCustom2.w;
SLT r1.x, r1.y, r1.x;
SUB r1.z, r0.x, uFPCustom2.x;
MUL_SAT r1.z, r1.z, uFPCustom2.y;
SUB_SAT r1.z, uFPCustom2.z, r1.z;
MUL r1.x, r1.x, r1.z;
MOV r0.xyz, uFPCustom1;
MUL r0.w, r1.x, uFPCustom1.w;
MOV result.color, r0;
END)";

// Ocean surface. Units without a depth texture: 0 normal map, 1 foam map, 2 reflection,
// 3 refraction; with one, the depth (rectangle) on 0 and the others one unit up. The normal map
// perturbs the surface normal and the projective look-ups; a Fresnel term by POW (c2: power, bias,
// full reflection distance) mixes the reflection (tinted by c1) with the refraction; the foam map
// is blended by the vertex foam amount; fog by c8 (colour, density x log2 e) on the fog coordinate.
// With depth: the scene distance 1 / (depth x c4.y + c4.x) at the clip position mapped by c6, c5;
// alpha = saturate((scene distance - own distance) x c4.w). Refraction from the frame buffer reads
// the rectangle copy at the same screen place, fogged underwater by c7
#define VELMO_FP_OCEAN(DECLS, U_NORMAL, U_FOAM, U_REFL, DEPTH_CODE, REFRACTION_CODE, ALPHA_CODE) VELMO_FP_HEAD "ATTRIB vColor = fragment.color;\n" \
    "ATTRIB vTexCoord0 = fragment.texcoord[0];\n" \
    "ATTRIB vTexCoord1 = fragment.texcoord[1];\n" \
    "ATTRIB vTexCoord2 = fragment.texcoord[2];\n" \
    "ATTRIB vTexCoord3 = fragment.texcoord[3];\n" \
    "ATTRIB vNormal = fragment.texcoord[4];\n" \
    "ATTRIB vPos = fragment.texcoord[5];\n" \
    "ATTRIB vFogCoord = fragment.fogcoord;\n" \
    "PARAM uFPConstant0 = { 2.0, -1.0, 1.0, 0.0 };\n" VELMO_FP_C(0) VELMO_FP_C(1) VELMO_FP_C(2) VELMO_FP_C(3) VELMO_FP_C(8) DECLS "TEMP rN;\n" \
    "TEMP rV;\n" \
    "TEMP rFoam;\n" \
    "TEMP rRefl;\n" \
    "TEMP rRefr;\n" \
    "TEMP rT;\n" \
    "TEMP rOut;\n" DEPTH_CODE "TEX rN, vTexCoord2, texture[" U_NORMAL "], 2D;\n" \
    "MAD rN.xyz, rN, uFPConstant0.x, uFPConstant0.y;\n" \
    "TEX rFoam, vTexCoord3, texture[" U_FOAM "], 2D;\n" \
    "ADD rT.xz, vNormal, rN.xyyy;\n" \
    "MOV rT.y, vNormal.y;\n" \
    "DP3 rT.w, rT, rT;\n" \
    "RSQ rT.w, rT.w;\n" \
    "MUL rT.xyz, rT, rT.w;\n" \
    "SUB rV.xyz, uFPCustom0, vPos;\n" \
    "DP3 rV.w, rV, rV;\n" \
    "RSQ rV.w, rV.w;\n" \
    "MUL rV.xyz, rV, rV.w;\n" \
    "RCP rV.w, rV.w;\n" \
    "DP3_SAT rT.w, rT, rV;\n" \
    "SUB rT.w, uFPConstant0.z, rT.w;\n" \
    "POW rT.w, rT.w, uFPCustom2.x;\n" \
    "SUB rT.x, uFPConstant0.z, uFPCustom2.y;\n" \
    "MAD_SAT rT.w, rT.w, rT.x, uFPCustom2.y;\n" \
    "RCP rT.x, uFPCustom2.z;\n" \
    "MUL_SAT rT.x, rV.w, rT.x;\n" \
    "MAX rT.w, rT.w, rT.x;\n" \
    "MUL rT.xy, rN, uFPCustom3.x;\n" \
    "MAD rRefl, rT.xyyy, vTexCoord0.w, vTexCoord0;\n" \
    "TXP rRefl, rRefl, texture[" U_REFL "], 2D;\n" \
    "LRP rRefl.xyz, uFPCustom1.w, rRefl, uFPCustom1;\n" REFRACTION_CODE "LRP rOut.xyz, rT.w, rRefl, rRefr;\n" \
    "MUL rT.x, rFoam.w, vColor.x;\n" \
    "LRP rOut.xyz, rT.x, rFoam, rOut;\n" \
    "MUL rT.x, vFogCoord.x, uFPCustom8.w;\n" \
    "EX2 rT.x, -rT.x;\n" \
    "LRP rOut.xyz, rT.x, rOut, uFPCustom8;\n" ALPHA_CODE "MOV result.color, rOut;\n" \
    "END"

#define VELMO_FP_OCEAN_REFRACTION(U) "MUL rT.xy, rN, uFPCustom3.y;\n" \
    "MAD rRefr, rT.xyyy, vTexCoord1.w, vTexCoord1;\n" \
    "TXP rRefr, rRefr, texture[" U "], 2D;\n"

#define VELMO_FP_OCEAN_DEPTH_DECLS "ATTRIB vTexCoord6 = fragment.texcoord[6];\n" \
    "ATTRIB vEyePos = fragment.texcoord[7];\n" \
    "PARAM uFPCustom4 = program.local[4];\n" \
    "PARAM uFPCustom5 = program.local[5];\n" \
    "PARAM uFPCustom6 = program.local[6];\n" \
    "TEMP rScreen;\n" \
    "TEMP rDepth;\n"

// The screen place in texels and the water thickness (scene distance - own distance) in rDepth.x
#define VELMO_FP_OCEAN_DEPTH_CODE "RCP rScreen.w, vTexCoord6.w;\n" \
    "MUL rScreen.xy, vTexCoord6, rScreen.w;\n" \
    "MAD rScreen.xy, rScreen, uFPCustom6, uFPCustom5;\n" \
    "TEX rDepth, rScreen, texture[0], RECT;\n" \
    "MAD rDepth.x, rDepth.x, uFPCustom4.y, uFPCustom4.x;\n" \
    "RCP rDepth.x, rDepth.x;\n" \
    "ADD rDepth.x, rDepth.x, vEyePos.z;\n"

#define VELMO_FP_OCEAN_SHORE "MUL_SAT rOut.w, rDepth.x, uFPCustom4.w;\n"

const char kFragmentOcean[] = VELMO_FP_OCEAN("", "0", "1", "2", "", VELMO_FP_OCEAN_REFRACTION("3"), "MOV rOut.w, uFPConstant0.z;\n");
const char kFragmentOceanDepth[] = VELMO_FP_OCEAN(VELMO_FP_OCEAN_DEPTH_DECLS, "1", "2", "3", VELMO_FP_OCEAN_DEPTH_CODE,
                                                  VELMO_FP_OCEAN_REFRACTION("4"), VELMO_FP_OCEAN_SHORE);
const char kFragmentOceanDepthRefraction[] = VELMO_FP_OCEAN(VELMO_FP_OCEAN_DEPTH_DECLS "PARAM uFPCustom7 = program.local[7];\n",
    "1", "2", "3", VELMO_FP_OCEAN_DEPTH_CODE, R"(MUL rT.xy, rN, uFPCustom3.y;
MOV rRefr, rScreen;
MAD rRefr.xy, rT, uFPCustom6, rScreen;
TEX rRefr, rRefr, texture[4], RECT;
MUL rT.x, rDepth.x, uFPCustom7.w;
EX2 rT.x, -rT.x;
LRP rRefr.xyz, rT.x, rRefr, uFPCustom7;
)", VELMO_FP_OCEAN_SHORE);

// 2D elements, textured: texture 0 x (2, 2, 2, 1) x vColor
#define VELMO_FP_2D(T) VELMO_FP_HEAD "ATTRIB vColor = fragment.color;\n" \
    "ATTRIB vTexCoord0 = fragment.texcoord[0];\n" \
    "PARAM uFPConstant0 = { 2.0, 2.0, 2.0, 1.0 };\n" \
    "TEMP r0;\n" \
    "TEX r0, vTexCoord0, texture[0], " T ";\n" \
    "MUL r0, r0, uFPConstant0;\n" \
    "MUL result.color, r0, vColor;\n" \
    "END"
const char kFragment2D[] = VELMO_FP_2D("2D");
const char kFragment2DR0[] = VELMO_FP_2D("RECT");

const char kFragmentVertexColor[] = VELMO_FP_HEAD R"(ATTRIB vColor = fragment.color;
MOV result.color, vColor;
END)";

const char kFragmentVertexColor2x[] = VELMO_FP_HEAD R"(ATTRIB vColor = fragment.color;
PARAM uFPConstant0 = { 2.0, 2.0, 2.0, 1.0 };
MUL_SAT result.color, vColor, uFPConstant0;
END)";

const char kFragmentBlack[] = VELMO_FP_HEAD R"(PARAM uFPConstant0 = { 0.0, 0.0, 0.0, 1.0 };
MOV result.color, uFPConstant0;
END)";

const char kFragmentModulate[] = VELMO_FP_HEAD R"(ATTRIB vColor = fragment.color;
ATTRIB vTexCoord0 = fragment.texcoord[0];
TEMP r0;
TEX r0, vTexCoord0, texture[0], 2D;
MUL result.color, r0, vColor;
END)";

// Soft particles: texture 0 x vColor, alpha faded by the distance between the particle and the
// scene. The scene depth (texture 1, rectangle) is read at the particle's clip position mapped by
// c3.xy, c2.xy (viewport) and c1.xy (texture size), linearised as 1 / (c0.x + depth x c0.y); the
// particle's own distance is -eye z (texcoord 2); fade c4.x
#define VELMO_FP_SOFT_PARTICLE(T1) VELMO_FP_HEAD "ATTRIB vColor = fragment.color;\n" \
    "ATTRIB vTexCoord0 = fragment.texcoord[0];\n" \
    "ATTRIB vTexCoord1 = fragment.texcoord[1];\n" \
    "ATTRIB vTexCoord2 = fragment.texcoord[2];\n" VELMO_FP_C(0) VELMO_FP_C(1) VELMO_FP_C(2) VELMO_FP_C(3) VELMO_FP_C(4) "TEMP r0;\n" \
    "TEMP r1;\n" \
    "TEX r0, vTexCoord0, texture[0], 2D;\n" \
    "MUL r0, r0, vColor;\n" \
    "RCP r1.w, vTexCoord1.w;\n" \
    "MUL r1.xy, vTexCoord1, r1.w;\n" \
    "MAD r1.xy, r1, uFPCustom3, uFPCustom2;\n" \
    "MUL r1.xy, r1, uFPCustom1;\n" \
    "TEX r1, r1, texture[1], " T1 ";\n" \
    "MAD r1.x, r1.x, uFPCustom0.y, uFPCustom0.x;\n" \
    "RCP r1.x, r1.x;\n" \
    "ADD r1.x, r1.x, vTexCoord2.x;\n" \
    "MUL_SAT r1.x, r1.x, uFPCustom4.x;\n" \
    "MUL r0.w, r0.w, r1.x;\n" \
    "MOV result.color, r0;\n" \
    "END"
const char kFragmentSoftParticleR1[] = VELMO_FP_SOFT_PARTICLE("RECT");

// Smart blur: seven taps weighted c0.w, c0.z, c0.y, c0.x, c0.y, c0.z, c0.w, each outer tap also by
// c2.x - saturate(|its distance - the centre distance| x c1.y), a distance being the depth of
// texture 1 at the tap decoded by dot with c2, times c1.x; the sum over the sum of the weights,
// alpha c1.w
#define VELMO_FP_SMART_TAP(N, K) "TEX r1, vTexCoord" #N ", texture[0], " K ";\n" \
    "TEX r2, vTexCoord" #N ", texture[1], " K ";\n" \
    "DP4 r2.x, r2, uFPCustom2;\n" \
    "MAD r2.x, r2.x, uFPCustom1.x, -rC.x;\n" \
    "ABS r2.x, r2.x;\n" \
    "MUL_SAT r2.x, r2.x, uFPCustom1.y;\n" \
    "SUB r2.x, uFPCustom2.x, r2.x;\n"
#define VELMO_FP_SMART_ADD(W) "MUL r2.x, r2.x, uFPCustom0." W ";\n" \
    "MAD rAcc, r1, r2.x, rAcc;\n" \
    "ADD rC.y, rC.y, r2.x;\n"
#define VELMO_FP_SMART_BLUR(K) VELMO_FP_HEAD "ATTRIB vTexCoord0 = fragment.texcoord[0];\n" \
    "ATTRIB vTexCoord1 = fragment.texcoord[1];\n" \
    "ATTRIB vTexCoord2 = fragment.texcoord[2];\n" \
    "ATTRIB vTexCoord3 = fragment.texcoord[3];\n" \
    "ATTRIB vTexCoord4 = fragment.texcoord[4];\n" \
    "ATTRIB vTexCoord5 = fragment.texcoord[5];\n" \
    "ATTRIB vTexCoord6 = fragment.texcoord[6];\n" VELMO_FP_C(0) VELMO_FP_C(1) VELMO_FP_C(2) "TEMP r1;\n" \
    "TEMP r2;\n" \
    "TEMP rC;\n" \
    "TEMP rAcc;\n" \
    "TEX rAcc, vTexCoord3, texture[0], " K ";\n" \
    "TEX r2, vTexCoord3, texture[1], " K ";\n" \
    "DP4 rC.x, r2, uFPCustom2;\n" \
    "MUL rC.x, rC.x, uFPCustom1.x;\n" \
    "MUL rAcc, rAcc, uFPCustom0.x;\n" \
    "MOV rC.y, uFPCustom0.x;\n" VELMO_FP_SMART_TAP(0, K) VELMO_FP_SMART_ADD("w") VELMO_FP_SMART_TAP(1, K) VELMO_FP_SMART_ADD("z") \
   VELMO_FP_SMART_TAP(2, K) VELMO_FP_SMART_ADD("y") VELMO_FP_SMART_TAP(4, K) VELMO_FP_SMART_ADD("y") \
   VELMO_FP_SMART_TAP(5, K) VELMO_FP_SMART_ADD("z") VELMO_FP_SMART_TAP(6, K) VELMO_FP_SMART_ADD("w") "RCP rC.y, rC.y;\n" \
    "MUL rAcc, rAcc, rC.y;\n" \
    "MOV rAcc.w, uFPCustom1.w;\n" \
    "MOV result.color, rAcc;\n" \
    "END"
const char kFragmentSmartBlur[] = VELMO_FP_SMART_BLUR("2D");
const char kFragmentSmartBlurR01[] = VELMO_FP_SMART_BLUR("RECT");

// FXAA on a rectangle input whose alpha holds the luma: the four corner lumas give the edge
// direction; two taps along it at -1/6 and +1/6, then a wider pair at -1/2 and +1/2 kept only
// when its luma stays within the range of the corners and the centre. c0.zw is half a texel
const char kFragmentFXAAR0[] = VELMO_FP_HEAD R"(ATTRIB vPos = fragment.texcoord[0];
ATTRIB vPosPos = fragment.texcoord[1];
PARAM uFPCustom0 = program.local[0];
PARAM uFPConstant0 = { 0.03125, 0.0078125, 8.0, -8.0 };
PARAM uFPConstant1 = { -0.16666667, 0.16666667, -0.5, 0.5 };
PARAM uFPConstant2 = { 0.5, 0.5, 0.5, 0.5 };
TEMP rL;
TEMP rM;
TEMP rT;
TEMP rDir;
TEMP rA;
TEMP rB;
TEMP rUV;
TEX rT, vPosPos.xyyy, texture[0], RECT;
MOV rL.x, rT.w;
TEX rT, vPosPos.xwww, texture[0], RECT;
MOV rL.y, rT.w;
TEX rT, vPosPos.zyyy, texture[0], RECT;
MOV rL.z, rT.w;
TEX rT, vPosPos.zwww, texture[0], RECT;
MOV rL.w, rT.w;
TEX rM, vPos, texture[0], RECT;
ADD rT.x, rL.x, rL.z;
ADD rT.y, rL.y, rL.w;
SUB rDir.x, rT.y, rT.x;
ADD rT.x, rL.x, rL.y;
ADD rT.y, rL.z, rL.w;
SUB rDir.y, rT.x, rT.y;
ADD rT.x, rL.x, rL.y;
ADD rT.x, rT.x, rL.z;
ADD rT.x, rT.x, rL.w;
MUL rT.x, rT.x, uFPConstant0.x;
MAX rT.x, rT.x, uFPConstant0.y;
ABS rT.yz, rDir.xxyy;
MIN rT.y, rT.y, rT.z;
ADD rT.y, rT.y, rT.x;
RCP rT.y, rT.y;
MUL rDir.xy, rDir, rT.y;
MIN rDir.xy, rDir, uFPConstant0.z;
MAX rDir.xy, rDir, uFPConstant0.w;
ADD rT.xy, uFPCustom0.zwzw, uFPCustom0.zwzw;
MUL rDir.xy, rDir, rT;
MAD rUV, rDir.xyxy, uFPConstant1.x, vPos;
TEX rA, rUV, texture[0], RECT;
MAD rUV, rDir.xyxy, uFPConstant1.y, vPos;
TEX rT, rUV, texture[0], RECT;
ADD rA, rA, rT;
MUL rA, rA, uFPConstant2.w;
MAD rUV, rDir.xyxy, uFPConstant1.z, vPos;
TEX rB, rUV, texture[0], RECT;
MAD rUV, rDir.xyxy, uFPConstant1.w, vPos;
TEX rT, rUV, texture[0], RECT;
ADD rB, rB, rT;
MUL rB, rB, uFPConstant2.w;
ADD rB, rB, rA;
MUL rB, rB, uFPConstant2.w;
MIN rT.x, rL.x, rL.y;
MIN rT.y, rL.z, rL.w;
MIN rT.x, rT.x, rT.y;
MIN rT.x, rT.x, rM.w;
MAX rT.y, rL.x, rL.y;
MAX rT.z, rL.z, rL.w;
MAX rT.y, rT.y, rT.z;
MAX rT.y, rT.y, rM.w;
SLT rT.w, rB.w, rT.x;
SLT rT.z, rT.y, rB.w;
ADD_SAT rT.w, rT.w, rT.z;
LRP rA, rT.w, rA, rB;
MOV result.color, rA;
END)";

}}} // namespace Corvane::EngineCore::SpecialProgramTexts
