// Shadow overlays (ARB assembly), constants of the program image. An overlay is drawn over a shadow
// receiver with the frame multiplied by its colour: c0 (the shadow colour) where the receiver is fully
// in shadow, white with alpha 0 where it is not, mixed by the shadow amount s times the fade.
//
// Inputs: shadow map k on unit k (depth in x) at texcoord k (x, y the map position, z the receiver's
// depth in the map), the eye position in texcoord 7, the eye normal in texcoord 4 for the lit
// overlays. A map sample is shadowed when its stored depth is below the receiver's map depth minus
// the bias. Cascades are chosen by the eye depth -z against the split distances in c1.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXSpecialProgramTexts.h"

namespace Corvane { namespace EngineCore { namespace SpecialProgramTexts {

#define VELMO_SFP_HEAD_FOG  "!!ARBfp1.0\nOPTION ARB_fog_exp;\n"
#define VELMO_SFP_HEAD      "!!ARBfp1.0\n"
#define VELMO_SFP_C(N)      "PARAM uFPCustom" #N " = program.local[" #N "];\n"
#define VELMO_SFP_LIGHT(N)  "PARAM uFPLight0Dir = program.local[" #N "];\n"
#define VELMO_SFP_TC(K)     "ATTRIB vTexCoord" #K " = fragment.texcoord[" #K "];\n"
#define VELMO_SFP_NORMAL    "ATTRIB vNormal = fragment.texcoord[4];\n"
#define VELMO_SFP_COMMON    "ATTRIB vEyePos = fragment.texcoord[7];\n" \
    "PARAM white0 = { 1.0, 1.0, 1.0, 0.0 };\n" \
    "PARAM uFPConstant0 = { 1.0, 0.25, 0.125, 0.0 };\n" \
    "PARAM uFPConstant1 = { 1e-12, 0.0, 0.0, 0.0 };\n" \
    "TEMP rS;\nTEMP rF;\nTEMP rM;\nTEMP rC;\nTEMP rZ;\nTEMP rN;\nTEMP rB;\nTEMP rW;\nTEMP rT;\nTEMP rO;\nTEMP rP;\nTEMP rE;\nTEMP rG;\nTEMP rH;\n"

// s x= the Lambert term of the light direction
#define VELMO_SFP_LAMBERT \
    "DP3 rN.w, vNormal, vNormal;\n" \
    "RSQ rN.w, rN.w;\n" \
    "MUL rN.xyz, vNormal, rN.w;\n" \
    "DP3_SAT rN.x, rN, uFPLight0Dir;\n" \
    "MUL rS.x, rS.x, rN.x;\n"
// s x= BASE - saturate((-z - P.x) x P.y)
#define VELMO_SFP_FADE(P, BASE) \
    "ADD rF.x, -vEyePos.z, -" P ".x;\n" \
    "MUL_SAT rF.x, rF.x, " P ".y;\n" \
    "SUB rF.x, " BASE ", rF.x;\n" \
    "MUL rS.x, rS.x, rF.x;\n"
#define VELMO_SFP_OUT "LRP result.color, rS.x, uFPCustom0, white0;\nEND"
// Discard where s + P (P negative: where the receiver is not in shadow)
#define VELMO_SFP_KIL(P) "ADD rC.x, rS.x, " P ";\nKIL rC.x;\n"

// One map, one sample, bias c1.w: s in rS.x
#define VELMO_SFP_ONE_MAP \
    "TEX rM, vTexCoord0, texture[0], 2D;\n" \
    "SUB rZ.x, vTexCoord0.z, uFPCustom1.w;\n" \
    "SLT rS.x, rM.x, rZ.x;\n"
#define VELMO_SFP_ONE_MAP_PARAMS VELMO_SFP_HEAD_FOG VELMO_SFP_TC(0) VELMO_SFP_COMMON VELMO_SFP_C(0) VELMO_SFP_C(1) VELMO_SFP_C(2)

// 13: fade from c2.x; 24 lit; 81 and 82 the same without the fade
const char kFragmentShadow13[] = VELMO_SFP_ONE_MAP_PARAMS
    VELMO_SFP_ONE_MAP VELMO_SFP_KIL("uFPCustom2.w") VELMO_SFP_FADE("uFPCustom1", "uFPCustom2.x") VELMO_SFP_OUT;
const char kFragmentShadow24[] = VELMO_SFP_ONE_MAP_PARAMS VELMO_SFP_NORMAL VELMO_SFP_LIGHT(3)
    VELMO_SFP_ONE_MAP VELMO_SFP_KIL("uFPCustom2.w") VELMO_SFP_LAMBERT VELMO_SFP_FADE("uFPCustom1", "uFPCustom2.x") VELMO_SFP_OUT;
const char kFragmentShadow81[] = VELMO_SFP_ONE_MAP_PARAMS
    VELMO_SFP_ONE_MAP VELMO_SFP_KIL("uFPCustom2.w") VELMO_SFP_OUT;
const char kFragmentShadow82[] = VELMO_SFP_ONE_MAP_PARAMS VELMO_SFP_NORMAL VELMO_SFP_LIGHT(3)
    VELMO_SFP_ONE_MAP VELMO_SFP_KIL("uFPCustom2.w") VELMO_SFP_LAMBERT VELMO_SFP_OUT;

// Spot light: the map coordinate divided by (w + c3.y), counted only in front of the light
// (w >= c3.y); the fade from c3.x times the distance attenuation c3.x - saturate(|p - c2| / c2.w)^2
#define VELMO_SFP_SPOT \
    "ADD rC.w, vTexCoord0.w, uFPCustom3.y;\n" \
    "RCP rC.w, rC.w;\n" \
    "MUL rC.xyz, vTexCoord0, rC.w;\n" \
    "TEX rM, rC, texture[0], 2D;\n" \
    "SUB rZ.x, rC.z, uFPCustom1.w;\n" \
    "SLT rS.x, rM.x, rZ.x;\n" \
    "SGE rS.y, vTexCoord0.w, uFPCustom3.y;\n" \
    "MUL rS.x, rS.x, rS.y;\n" \
    VELMO_SFP_KIL("uFPCustom3.w")
#define VELMO_SFP_SPOT_ATTENUATION \
    "SUB rB.xyz, vEyePos, uFPCustom2;\n" \
    "DP3 rB.x, rB, rB;\n" \
    "MAX rB.x, rB.x, uFPConstant1.x;\n" \
    "RSQ rB.y, rB.x;\n" \
    "MUL rB.x, rB.x, rB.y;\n" \
    "RCP rB.z, uFPCustom2.w;\n" \
    "MUL_SAT rB.x, rB.x, rB.z;\n" \
    "MUL rB.x, rB.x, rB.x;\n" \
    "SUB rB.x, uFPCustom3.x, rB.x;\n" \
    "MUL rS.x, rS.x, rB.x;\n"
// The light direction of the spot is the one from the receiver to the light position c2
#define VELMO_SFP_SPOT_LAMBERT \
    "SUB rW.xyz, uFPCustom2, vEyePos;\n" \
    "DP3 rW.w, rW, rW;\n" \
    "MAX rW.w, rW.w, uFPConstant1.x;\n" \
    "RSQ rW.w, rW.w;\n" \
    "MUL rW.xyz, rW, rW.w;\n" \
    "DP3 rN.w, vNormal, vNormal;\n" \
    "RSQ rN.w, rN.w;\n" \
    "MUL rN.xyz, vNormal, rN.w;\n" \
    "DP3_SAT rN.x, rN, rW;\n" \
    "MUL rS.x, rS.x, rN.x;\n"
#define VELMO_SFP_SPOT_PARAMS VELMO_SFP_HEAD_FOG VELMO_SFP_TC(0) VELMO_SFP_COMMON VELMO_SFP_C(0) VELMO_SFP_C(1) VELMO_SFP_C(2) VELMO_SFP_C(3)

const char kFragmentShadow14[] = VELMO_SFP_SPOT_PARAMS
    VELMO_SFP_SPOT VELMO_SFP_FADE("uFPCustom1", "uFPCustom3.x") VELMO_SFP_SPOT_ATTENUATION VELMO_SFP_OUT;
const char kFragmentShadow25[] = VELMO_SFP_SPOT_PARAMS VELMO_SFP_NORMAL
    VELMO_SFP_SPOT VELMO_SFP_SPOT_LAMBERT VELMO_SFP_FADE("uFPCustom1", "uFPCustom3.x") VELMO_SFP_SPOT_ATTENUATION VELMO_SFP_OUT;

// Cascades: band masks rB = (-z < c1.x, c1.y, c1.z, c1.w), the weight of map k in rW (1 in its band),
// the test of map k in component k of rT; s = dot(rT, rW). Bias c2.w
#define VELMO_SFP_BANDS \
    "MOV rZ.y, -vEyePos.z;\n" \
    "SLT rB, rZ.y, uFPCustom1;\n" \
    "MOV rT, uFPConstant0.w;\n" \
    "MOV rW, uFPConstant0.w;\n" \
    "MOV rW.x, rB.x;\n"
#define VELMO_SFP_WEIGHTS2 "SUB rW.y, uFPConstant0.x, rB.x;\n"
#define VELMO_SFP_WEIGHTS3 "SUB rW.yz, rB.yyzz, rB.xxyy;\n"
#define VELMO_SFP_WEIGHTS4 "SUB rW.yzw, rB.yyzw, rB.xxyz;\n"
#define VELMO_SFP_MAP_TEST(K, COMP) \
    "TEX rM, vTexCoord" #K ", texture[" #K "], 2D;\n" \
    "SUB rZ.x, vTexCoord" #K ".z, uFPCustom2.w;\n" \
    "SLT rT." COMP ", rM.x, rZ.x;\n"
#define VELMO_SFP_CASCADE_SUM "DP4 rS.x, rT, rW;\n"

#define VELMO_SFP_CASCADES2 VELMO_SFP_BANDS VELMO_SFP_WEIGHTS2 VELMO_SFP_MAP_TEST(0, "x") VELMO_SFP_MAP_TEST(1, "y") VELMO_SFP_CASCADE_SUM
#define VELMO_SFP_CASCADES3 VELMO_SFP_BANDS VELMO_SFP_WEIGHTS3 VELMO_SFP_MAP_TEST(0, "x") VELMO_SFP_MAP_TEST(1, "y") \
    VELMO_SFP_MAP_TEST(2, "z") VELMO_SFP_CASCADE_SUM
#define VELMO_SFP_CASCADES4 VELMO_SFP_BANDS VELMO_SFP_WEIGHTS4 VELMO_SFP_MAP_TEST(0, "x") VELMO_SFP_MAP_TEST(1, "y") \
    VELMO_SFP_MAP_TEST(2, "z") VELMO_SFP_MAP_TEST(3, "w") VELMO_SFP_CASCADE_SUM
#define VELMO_SFP_CASCADE_PARAMS(TCS) VELMO_SFP_HEAD_FOG TCS VELMO_SFP_COMMON VELMO_SFP_C(0) VELMO_SFP_C(1) VELMO_SFP_C(2) VELMO_SFP_C(3)
#define VELMO_SFP_TC2 VELMO_SFP_TC(0) VELMO_SFP_TC(1)
#define VELMO_SFP_TC3 VELMO_SFP_TC(0) VELMO_SFP_TC(1) VELMO_SFP_TC(2)
#define VELMO_SFP_TC4 VELMO_SFP_TC(0) VELMO_SFP_TC(1) VELMO_SFP_TC(2) VELMO_SFP_TC(3)
#define VELMO_SFP_CASCADE_END VELMO_SFP_KIL("uFPCustom3.w") VELMO_SFP_FADE("uFPCustom2", "uFPCustom3.x") VELMO_SFP_OUT
#define VELMO_SFP_CASCADE_LIT_END VELMO_SFP_KIL("uFPCustom3.w") VELMO_SFP_LAMBERT VELMO_SFP_FADE("uFPCustom2", "uFPCustom3.x") VELMO_SFP_OUT

const char kFragmentShadow15[] = VELMO_SFP_CASCADE_PARAMS(VELMO_SFP_TC2) VELMO_SFP_CASCADES2 VELMO_SFP_CASCADE_END;
const char kFragmentShadow18[] = VELMO_SFP_CASCADE_PARAMS(VELMO_SFP_TC3) VELMO_SFP_CASCADES3 VELMO_SFP_CASCADE_END;
const char kFragmentShadow21[] = VELMO_SFP_CASCADE_PARAMS(VELMO_SFP_TC4) VELMO_SFP_CASCADES4 VELMO_SFP_CASCADE_END;
const char kFragmentShadow26[] = VELMO_SFP_CASCADE_PARAMS(VELMO_SFP_TC2) VELMO_SFP_NORMAL VELMO_SFP_LIGHT(4) VELMO_SFP_CASCADES2 VELMO_SFP_CASCADE_LIT_END;
const char kFragmentShadow29[] = VELMO_SFP_CASCADE_PARAMS(VELMO_SFP_TC3) VELMO_SFP_NORMAL VELMO_SFP_LIGHT(4) VELMO_SFP_CASCADES3 VELMO_SFP_CASCADE_LIT_END;
const char kFragmentShadow32[] = VELMO_SFP_CASCADE_PARAMS(VELMO_SFP_TC4) VELMO_SFP_NORMAL VELMO_SFP_LIGHT(4) VELMO_SFP_CASCADES4 VELMO_SFP_CASCADE_LIT_END;

// Percentage-closer filtering of map K at ± the offsets rO.xy, rO.zw (and rP.xy, rP.zw for 8 taps),
// each tap weighted W; the filtered amount goes into component COMP of rT
// (a masked lookup would keep the texel's own component: each tap's depth x moves into its place)
#define VELMO_SFP_TAPS(K, REG) \
    "ADD rC.xy, vTexCoord" #K ", " REG ";\nTEX rM, rC, texture[" #K "], 2D;\n" \
    "SUB rC.xy, vTexCoord" #K ", " REG ";\nTEX rE, rC, texture[" #K "], 2D;\n" \
    "ADD rC.xy, vTexCoord" #K ", " REG ".zwzw;\nTEX rG, rC, texture[" #K "], 2D;\n" \
    "SUB rC.xy, vTexCoord" #K ", " REG ".zwzw;\nTEX rH, rC, texture[" #K "], 2D;\n" \
    "MOV rM.y, rE.x;\nMOV rM.z, rG.x;\nMOV rM.w, rH.x;\n" \
    "SLT rM, rM, rZ.x;\n"
#define VELMO_SFP_PCF4(K, COMP, BIAS) \
    "SUB rZ.x, vTexCoord" #K ".z, " BIAS ";\n" \
    VELMO_SFP_TAPS(K, "rO") "DP4 rT." COMP ", rM, uFPConstant0.y;\n"
#define VELMO_SFP_PCF8(K, COMP, BIAS) \
    "SUB rZ.x, vTexCoord" #K ".z, " BIAS ";\n" \
    VELMO_SFP_TAPS(K, "rO") "DP4 rT." COMP ", rM, uFPConstant0.z;\n" \
    VELMO_SFP_TAPS(K, "rP") "DP4 rM.x, rM, uFPConstant0.z;\nADD rT." COMP ", rT." COMP ", rM.x;\n"
// Offsets scaled by S: rO from A and B, rP from C and D
#define VELMO_SFP_OFFSETS4(A, B, S) "MUL rO.xy, " A ", " S ";\nMUL rO.zw, " B ".xxxy, " S ";\n"
#define VELMO_SFP_OFFSETS8(A, B, C, D, S) VELMO_SFP_OFFSETS4(A, B, S) "MUL rP.xy, " C ", " S ";\nMUL rP.zw, " D ".xxxy, " S ";\n"

// Four filtered cascades: offsets c4, c5 (c6, c7) x c3.x, bias c2.w, fade from 1, no discard
#define VELMO_SFP_FILTERED4(PCF) VELMO_SFP_BANDS VELMO_SFP_WEIGHTS4 \
    PCF(0, "x", "uFPCustom2.w") PCF(1, "y", "uFPCustom2.w") PCF(2, "z", "uFPCustom2.w") PCF(3, "w", "uFPCustom2.w") VELMO_SFP_CASCADE_SUM
#define VELMO_SFP_FILTERED_END VELMO_SFP_FADE("uFPCustom2", "uFPConstant0.x") VELMO_SFP_OUT
#define VELMO_SFP_PARAMS22 VELMO_SFP_CASCADE_PARAMS(VELMO_SFP_TC4) VELMO_SFP_C(4) VELMO_SFP_C(5)
#define VELMO_SFP_PARAMS23 VELMO_SFP_PARAMS22 VELMO_SFP_C(6) VELMO_SFP_C(7)
#define VELMO_SFP_CODE22 VELMO_SFP_OFFSETS4("uFPCustom4", "uFPCustom5", "uFPCustom3.x") VELMO_SFP_FILTERED4(VELMO_SFP_PCF4)
#define VELMO_SFP_CODE23 VELMO_SFP_OFFSETS8("uFPCustom4", "uFPCustom5", "uFPCustom6", "uFPCustom7", "uFPCustom3.x") VELMO_SFP_FILTERED4(VELMO_SFP_PCF8)

const char kFragmentShadow22[] = VELMO_SFP_PARAMS22 VELMO_SFP_CODE22 VELMO_SFP_FILTERED_END;
const char kFragmentShadow23[] = VELMO_SFP_PARAMS23 VELMO_SFP_CODE23 VELMO_SFP_FILTERED_END;
const char kFragmentShadow33[] = VELMO_SFP_PARAMS22 VELMO_SFP_NORMAL VELMO_SFP_LIGHT(6) VELMO_SFP_CODE22 VELMO_SFP_LAMBERT VELMO_SFP_FILTERED_END;
const char kFragmentShadow34[] = VELMO_SFP_PARAMS23 VELMO_SFP_NORMAL VELMO_SFP_LIGHT(8) VELMO_SFP_CODE23 VELMO_SFP_LAMBERT VELMO_SFP_FILTERED_END;

// One filtered map: offsets c3, c4 (c5, c6) x c2.x, bias c1.w, fade from 1 (none in 83 to 86), no
// discard, no fog
#define VELMO_SFP_PARAMS47 VELMO_SFP_HEAD VELMO_SFP_TC(0) VELMO_SFP_COMMON VELMO_SFP_C(0) VELMO_SFP_C(1) VELMO_SFP_C(2) VELMO_SFP_C(3) VELMO_SFP_C(4)
#define VELMO_SFP_PARAMS48 VELMO_SFP_PARAMS47 VELMO_SFP_C(5) VELMO_SFP_C(6)
#define VELMO_SFP_CODE47 VELMO_SFP_OFFSETS4("uFPCustom3", "uFPCustom4", "uFPCustom2.x") VELMO_SFP_PCF4(0, "x", "uFPCustom1.w") "MOV rS.x, rT.x;\n"
#define VELMO_SFP_CODE48 VELMO_SFP_OFFSETS8("uFPCustom3", "uFPCustom4", "uFPCustom5", "uFPCustom6", "uFPCustom2.x") \
    VELMO_SFP_PCF8(0, "x", "uFPCustom1.w") "MOV rS.x, rT.x;\n"
#define VELMO_SFP_ONE_FILTERED_END VELMO_SFP_FADE("uFPCustom1", "uFPConstant0.x") VELMO_SFP_OUT

const char kFragmentShadow47[] = VELMO_SFP_PARAMS47 VELMO_SFP_CODE47 VELMO_SFP_ONE_FILTERED_END;
const char kFragmentShadow48[] = VELMO_SFP_PARAMS48 VELMO_SFP_CODE48 VELMO_SFP_ONE_FILTERED_END;
const char kFragmentShadow49[] = VELMO_SFP_PARAMS47 VELMO_SFP_NORMAL VELMO_SFP_LIGHT(5) VELMO_SFP_CODE47 VELMO_SFP_LAMBERT VELMO_SFP_ONE_FILTERED_END;
const char kFragmentShadow50[] = VELMO_SFP_PARAMS48 VELMO_SFP_NORMAL VELMO_SFP_LIGHT(7) VELMO_SFP_CODE48 VELMO_SFP_LAMBERT VELMO_SFP_ONE_FILTERED_END;
const char kFragmentShadow83[] = VELMO_SFP_PARAMS47 VELMO_SFP_CODE47 VELMO_SFP_OUT;
const char kFragmentShadow84[] = VELMO_SFP_PARAMS48 VELMO_SFP_CODE48 VELMO_SFP_OUT;
const char kFragmentShadow85[] = VELMO_SFP_PARAMS47 VELMO_SFP_NORMAL VELMO_SFP_LIGHT(5) VELMO_SFP_CODE47 VELMO_SFP_LAMBERT VELMO_SFP_OUT;
const char kFragmentShadow86[] = VELMO_SFP_PARAMS48 VELMO_SFP_NORMAL VELMO_SFP_LIGHT(7) VELMO_SFP_CODE48 VELMO_SFP_LAMBERT VELMO_SFP_OUT;

}}} // namespace Corvane::EngineCore::SpecialProgramTexts
