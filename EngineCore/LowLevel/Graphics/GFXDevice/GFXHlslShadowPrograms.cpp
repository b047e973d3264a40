// Stored HLSL texts of the shadow overlays, the depth copies and the three generic fragment programs,
// constants of the program image. An overlay multiplies the frame by its colour: uFPCustom0 where the
// receiver is fully in shadow, white with alpha 0 where it is not, mixed by the shadow amount times
// the fade f = 1 - saturate((-z - start) x scale) (start and scale in uFPCustom1.xy, uFPCustom2.xy
// for two maps). Map k arrives on TEXCOORDk, the eye position on the next, the eye normal after it,
// as the receivers write them.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXHlslProgramTexts.h"

namespace Corvane { namespace EngineCore { namespace HlslProgramTexts {

// Declares uFPCustomN on register cR. The # operator turns both arguments into text unexpanded, so
// they must be plain digits. The texts below keep R = N + 5, from custom 0 on c5 to custom 6 on
// c11.
#define VELMO_HS_C(N, R) "uniform float4 uFPCustom" #N " :register(c" #R ");\n"
#define VELMO_HS_S(N) "uniform sampler2D uFPTexture" #N " :register(s" #N ");\n"
#define VELMO_HS_LIGHT "uniform float4 uFPLight0Dir :register(c15);\n"
// Where __NO_TEXLOD__ is defined for the compile, tex2Dlod becomes tex2D on the xy part and the
// level is dropped. The directives need lines of their own and must come before the first tap, so
// this goes into DECLS.
#define VELMO_HS_TEXLOD "#ifdef __NO_TEXLOD__\n#define tex2Dlod(s, t) tex2D(s, (t).xy)\n#endif\n"
#define VELMO_HS_WHITE0 "static const float4 kWhite0 = float4( 1.0f, 1.0f, 1.0f, 0.0f );\n"
// The weights are 1, 1/255, 1/255^2 and 1/255^3, the reciprocals of kPack below, so a dot product
// with the four channels puts a packed depth together again. A text with packed lookups has to
// list this in its DECLS.
#define VELMO_HS_UNPACK "static const float4 kUnpack = float4( 1.0f, 1.0f/255.0f, 1.0f/65025.0f, 1.0f/16581375.0f );\n"
#define VELMO_HS_ONE_MAP_DECLS VELMO_HS_C(0, 5) VELMO_HS_C(1, 6) VELMO_HS_S(0) VELMO_HS_WHITE0
#define VELMO_HS_INPUTS "float4 main(float4 vTexCoord0 : TEXCOORD0, float4 vEyePos : TEXCOORD1"
#define VELMO_HS_INPUTS_LIT VELMO_HS_INPUTS ", float3 vNormal : TEXCOORD2"
// -vEyePos.z is the distance in front of the eye. With start 50 and scale 0.1, f is 1 up to 50,
// 0.5 at 55 and 0 from 60 on.
#define VELMO_HS_FADE "    float f = 1.0f - saturate((-vEyePos.z - uFPCustom1.x) * uFPCustom1.y);\n"
#define VELMO_HS_NO_FADE "    float f = 1.0f;\n"
// Scales the f declared by the fade line, so it must follow FADE or NO_FADE. A surface turned away
// from the light gets f = 0 and stays white with alpha 0, even where the map puts it in shadow.
// Interpolation can shorten the normal, hence normalize; the light direction is used with the
// length it has.
#define VELMO_HS_LAMBERT "    f *= max(dot(normalize(vNormal), uFPLight0Dir.xyz), 0.0f);\n"

// One map without filtering: white with alpha 0 outside the shadow
#define VELMO_HS_ONE_MAP(DECLS, INPUTS, STORED, FADE, LAMBERT) VELMO_HS_ONE_MAP_DECLS DECLS INPUTS ") : COLOR\n{\n" \
    "    if (!(" STORED " < vTexCoord0.z - uFPCustom1.w)) return kWhite0;\n" FADE LAMBERT \
    "    return lerp(kWhite0, uFPCustom0, f);\n}\n"
#define VELMO_HS_DEPTH "tex2D(uFPTexture0, vTexCoord0.xy).x"
#define VELMO_HS_PACKED "dot(tex2D(uFPTexture0, vTexCoord0.xy), kUnpack)"

// With bias c1.w = 0.01 and stored depth 0.50, a pixel at 0.52 passes 0.50 < 0.51 and is shaded,
// while one at 0.505 fails 0.50 < 0.495 and returns white. The bias thus keeps small depth
// differences from making a surface shadow itself. The kShadow arrays are const without an extern
// declaration, so they are local to this file and reached through ShadowFragmentText.
const char kShadow13[] = VELMO_HS_ONE_MAP("", VELMO_HS_INPUTS, VELMO_HS_DEPTH, VELMO_HS_FADE, "");
const char kShadow24[] = VELMO_HS_ONE_MAP(VELMO_HS_LIGHT, VELMO_HS_INPUTS_LIT, VELMO_HS_DEPTH, VELMO_HS_FADE, VELMO_HS_LAMBERT);
const char kShadow81[] = VELMO_HS_ONE_MAP("", VELMO_HS_INPUTS, VELMO_HS_DEPTH, VELMO_HS_NO_FADE, "");
const char kShadow82[] = VELMO_HS_ONE_MAP(VELMO_HS_LIGHT, VELMO_HS_INPUTS_LIT, VELMO_HS_DEPTH, VELMO_HS_NO_FADE, VELMO_HS_LAMBERT);
const char kShadow67[] = VELMO_HS_ONE_MAP(VELMO_HS_UNPACK, VELMO_HS_INPUTS, VELMO_HS_PACKED, VELMO_HS_FADE, "");
const char kShadow68[] = VELMO_HS_ONE_MAP(VELMO_HS_UNPACK VELMO_HS_LIGHT, VELMO_HS_INPUTS_LIT, VELMO_HS_PACKED, VELMO_HS_FADE, VELMO_HS_LAMBERT);
const char kShadow87[] = VELMO_HS_ONE_MAP(VELMO_HS_UNPACK, VELMO_HS_INPUTS, VELMO_HS_PACKED, VELMO_HS_NO_FADE, "");
const char kShadow88[] = VELMO_HS_ONE_MAP(VELMO_HS_UNPACK VELMO_HS_LIGHT, VELMO_HS_INPUTS_LIT, VELMO_HS_PACKED, VELMO_HS_NO_FADE, VELMO_HS_LAMBERT);

// Two maps, the first while the eye depth is below c1.x; outside the shadow discarded; fade by c2.xy
#define VELMO_HS_TWO_MAPS(DECLS, NORMAL, LAMBERT) VELMO_HS_C(0, 5) VELMO_HS_C(1, 6) VELMO_HS_C(2, 7) VELMO_HS_S(0) VELMO_HS_S(1) \
    VELMO_HS_WHITE0 DECLS "float4 main(float4 vTexCoord0 : TEXCOORD0, float4 vTexCoord1 : TEXCOORD1, float4 vEyePos : TEXCOORD2" NORMAL ") : COLOR\n" \
    "{\n" \
    "    bool bFirst = -vEyePos.z < uFPCustom1.x;\n" \
    "    float z = bFirst ? vTexCoord0.z : vTexCoord1.z;\n" \
    "    float stored = bFirst ? tex2D(uFPTexture0, vTexCoord0.xy).x : tex2D(uFPTexture1, vTexCoord1.xy).x;\n" \
    "    clip(z - stored - uFPCustom2.w);\n" \
    "    float f = 1.0f - saturate((-vEyePos.z - uFPCustom2.x) * uFPCustom2.y);\n" LAMBERT \
    "    return lerp(kWhite0, uFPCustom0, f);\n" \
    "}\n"
// clip drops the pixel when z - stored - c2.w is below 0, which leaves the frame untouched. With
// bias 0.01 and z 0.50, a stored 0.48 gives 0.01 and stays, a stored 0.495 gives -0.005 and goes.
// c1.x is the split depth here, so bias and fade sit in c2.
const char kShadow15[] = VELMO_HS_TWO_MAPS("", "", "");
const char kShadow26[] = VELMO_HS_TWO_MAPS(VELMO_HS_LIGHT, ", float3 vNormal : TEXCOORD3", VELMO_HS_LAMBERT);

// Spot-light, three- and four-map overlays are not available here: opaque magenta shows them
const char kShadowPlaceholder[] = R"(float4 main() : COLOR
{
    return float4( 1.0f, 0.0f, 1.0f, 1.0f );
}
)";

// One map filtered with 4 or 8 taps at +- c3.xy, +- c4.xy (+- c5.xy, +- c6.xy), each weighing W.
// Depth maps: level-0 lookups, no bias; packed-depth maps: plain lookups, bias c1.w
#define VELMO_HS_LOD_TAP(C, SIGN, W) "    s += tex2Dlod(uFPTexture0, float4(vTexCoord0.xy " SIGN " uFPCustom" #C ".xy, 0.0f, 0.0f)).x < z ? " W " : 0.0f;\n"
#define VELMO_HS_PACKED_TAP(C, SIGN, W) "    s += dot(tex2D(uFPTexture0, vTexCoord0.xy " SIGN " uFPCustom" #C ".xy), kUnpack) < z ? " W " : 0.0f;\n"
// TAP arrives as a bare macro name and expands only here, where it meets its arguments. W has to
// be 1 divided by the number of taps so that s ends between 0 and 1: with four taps of 0.25, three
// in shadow give 0.75.
#define VELMO_HS_TAPS4(TAP, W) TAP(3, "+", W) TAP(3, "-", W) TAP(4, "+", W) TAP(4, "-", W)
#define VELMO_HS_TAPS8(TAP, W) VELMO_HS_TAPS4(TAP, W) TAP(5, "+", W) TAP(5, "-", W) TAP(6, "+", W) TAP(6, "-", W)
#define VELMO_HS_C4 VELMO_HS_C(3, 8) VELMO_HS_C(4, 9)
#define VELMO_HS_C8 VELMO_HS_C4 VELMO_HS_C(5, 10) VELMO_HS_C(6, 11)
// TAPS relies on the locals z and s declared just before it. There is no early return: a pixel
// without a tap in shadow keeps s = 0 and lerps to white. With s = 0.75 and f = 0.5 the result
// lies 0.375 of the way to custom 0.
#define VELMO_HS_FILTERED(DECLS, INPUTS, Z, TAPS, FADE, LAMBERT) DECLS VELMO_HS_ONE_MAP_DECLS INPUTS ") : COLOR\n{\n" \
    "    float z = " Z ";\n    float s = 0.0f;\n" TAPS FADE LAMBERT "    return lerp(kWhite0, uFPCustom0, s * f);\n}\n"
#define VELMO_HS_DEPTH_Z "vTexCoord0.z"
#define VELMO_HS_PACKED_Z "vTexCoord0.z - uFPCustom1.w"

// Each group of four numbers runs 4 taps, 8 taps, 4 taps lit, 8 taps lit. 47 to 50 read depth maps
// with the fade; 83 to 86, 36 higher, are the same without it.
const char kShadow47[] = VELMO_HS_FILTERED(VELMO_HS_TEXLOD VELMO_HS_C4, VELMO_HS_INPUTS, VELMO_HS_DEPTH_Z, VELMO_HS_TAPS4(VELMO_HS_LOD_TAP, "0.25f"), VELMO_HS_FADE, "");
const char kShadow48[] = VELMO_HS_FILTERED(VELMO_HS_TEXLOD VELMO_HS_C8, VELMO_HS_INPUTS, VELMO_HS_DEPTH_Z, VELMO_HS_TAPS8(VELMO_HS_LOD_TAP, "0.125f"), VELMO_HS_FADE, "");
const char kShadow49[] = VELMO_HS_FILTERED(VELMO_HS_TEXLOD VELMO_HS_C4 VELMO_HS_LIGHT, VELMO_HS_INPUTS_LIT, VELMO_HS_DEPTH_Z,
                                           VELMO_HS_TAPS4(VELMO_HS_LOD_TAP, "0.25f"), VELMO_HS_FADE, VELMO_HS_LAMBERT);
const char kShadow50[] = VELMO_HS_FILTERED(VELMO_HS_TEXLOD VELMO_HS_C8 VELMO_HS_LIGHT, VELMO_HS_INPUTS_LIT, VELMO_HS_DEPTH_Z,
                                           VELMO_HS_TAPS8(VELMO_HS_LOD_TAP, "0.125f"), VELMO_HS_FADE, VELMO_HS_LAMBERT);
const char kShadow83[] = VELMO_HS_FILTERED(VELMO_HS_TEXLOD VELMO_HS_C4, VELMO_HS_INPUTS, VELMO_HS_DEPTH_Z, VELMO_HS_TAPS4(VELMO_HS_LOD_TAP, "0.25f"), VELMO_HS_NO_FADE, "");
const char kShadow84[] = VELMO_HS_FILTERED(VELMO_HS_TEXLOD VELMO_HS_C8, VELMO_HS_INPUTS, VELMO_HS_DEPTH_Z, VELMO_HS_TAPS8(VELMO_HS_LOD_TAP, "0.125f"), VELMO_HS_NO_FADE, "");
const char kShadow85[] = VELMO_HS_FILTERED(VELMO_HS_TEXLOD VELMO_HS_C4 VELMO_HS_LIGHT, VELMO_HS_INPUTS_LIT, VELMO_HS_DEPTH_Z,
                                           VELMO_HS_TAPS4(VELMO_HS_LOD_TAP, "0.25f"), VELMO_HS_NO_FADE, VELMO_HS_LAMBERT);
const char kShadow86[] = VELMO_HS_FILTERED(VELMO_HS_TEXLOD VELMO_HS_C8 VELMO_HS_LIGHT, VELMO_HS_INPUTS_LIT, VELMO_HS_DEPTH_Z,
                                           VELMO_HS_TAPS8(VELMO_HS_LOD_TAP, "0.125f"), VELMO_HS_NO_FADE, VELMO_HS_LAMBERT);
// The packed groups are 69 to 72 with the fade and 89 to 92, 20 higher, without it. They need
// kUnpack but not the tex2Dlod replacement, as their taps are plain tex2D lookups.
const char kShadow69[] = VELMO_HS_FILTERED(VELMO_HS_UNPACK VELMO_HS_C4, VELMO_HS_INPUTS, VELMO_HS_PACKED_Z, VELMO_HS_TAPS4(VELMO_HS_PACKED_TAP, "0.25f"), VELMO_HS_FADE, "");
const char kShadow70[] = VELMO_HS_FILTERED(VELMO_HS_UNPACK VELMO_HS_C8, VELMO_HS_INPUTS, VELMO_HS_PACKED_Z, VELMO_HS_TAPS8(VELMO_HS_PACKED_TAP, "0.125f"), VELMO_HS_FADE, "");
const char kShadow71[] = VELMO_HS_FILTERED(VELMO_HS_UNPACK VELMO_HS_C4 VELMO_HS_LIGHT, VELMO_HS_INPUTS_LIT, VELMO_HS_PACKED_Z,
                                           VELMO_HS_TAPS4(VELMO_HS_PACKED_TAP, "0.25f"), VELMO_HS_FADE, VELMO_HS_LAMBERT);
const char kShadow72[] = VELMO_HS_FILTERED(VELMO_HS_UNPACK VELMO_HS_C8 VELMO_HS_LIGHT, VELMO_HS_INPUTS_LIT, VELMO_HS_PACKED_Z,
                                           VELMO_HS_TAPS8(VELMO_HS_PACKED_TAP, "0.125f"), VELMO_HS_FADE, VELMO_HS_LAMBERT);
const char kShadow89[] = VELMO_HS_FILTERED(VELMO_HS_UNPACK VELMO_HS_C4, VELMO_HS_INPUTS, VELMO_HS_PACKED_Z, VELMO_HS_TAPS4(VELMO_HS_PACKED_TAP, "0.25f"), VELMO_HS_NO_FADE, "");
const char kShadow90[] = VELMO_HS_FILTERED(VELMO_HS_UNPACK VELMO_HS_C8, VELMO_HS_INPUTS, VELMO_HS_PACKED_Z, VELMO_HS_TAPS8(VELMO_HS_PACKED_TAP, "0.125f"), VELMO_HS_NO_FADE, "");
const char kShadow91[] = VELMO_HS_FILTERED(VELMO_HS_UNPACK VELMO_HS_C4 VELMO_HS_LIGHT, VELMO_HS_INPUTS_LIT, VELMO_HS_PACKED_Z,
                                           VELMO_HS_TAPS4(VELMO_HS_PACKED_TAP, "0.25f"), VELMO_HS_NO_FADE, VELMO_HS_LAMBERT);
const char kShadow92[] = VELMO_HS_FILTERED(VELMO_HS_UNPACK VELMO_HS_C8 VELMO_HS_LIGHT, VELMO_HS_INPUTS_LIT, VELMO_HS_PACKED_Z,
                                           VELMO_HS_TAPS8(VELMO_HS_PACKED_TAP, "0.125f"), VELMO_HS_NO_FADE, VELMO_HS_LAMBERT);

// 46 depth copy: opaque black, depth of texture 0
const char kDepthCopy[] = VELMO_HS_S(0) R"(void main(float4 vTexCoord0 : TEXCOORD0, out float4 oColor : COLOR0, out float oDepth : DEPTH)
{
    oColor = float4( 0.0f, 0.0f, 0.0f, 1.0f );
    oDepth = tex2D(uFPTexture0, vTexCoord0.xy).x;
}
)";

// 51 colour and depth copy: colour of texture 0, depth of texture 1
const char kColorDepthCopy[] = VELMO_HS_S(0) VELMO_HS_S(1) R"(void main(float4 vTexCoord0 : TEXCOORD0, out float4 oColor : COLOR0, out float oDepth : DEPTH)
{
    oColor = tex2D(uFPTexture0, vTexCoord0.xy);
    oDepth = tex2D(uFPTexture1, vTexCoord0.xy).x;
}
)";

// Generic fragment programs: vertex colour doubled with the alpha parameter; the eye depth packed
// into the four channels (optionally after the alpha test of texture 0)
#define VELMO_HS_PACK "static const float4 kPack = float4( 1.0f, 255.0f, 65025.0f, 16581375.0f );\n" \
    "static const float4 kCarry = float4( 1.0f/255.0f, 1.0f/255.0f, 1.0f/255.0f, 0.0f );\n"
// The extern declaration in the header gives this const array external linkage; without it the
// array would be local to this file. The vertex alpha is not used, and a colour of 0.5 comes out
// as 1.0.
const char kGenericVertexColor2x[] = R"(uniform float4 uFPAlphaParams :register(c2);
float4 main(float4 vColor : COLOR0) : COLOR
{
    return float4(vColor.rgb * 2.0f, uFPAlphaParams.w);
}
)";
// Each channel holds a fraction 255 times finer than the one before, and kCarry takes off the part
// the next channel carries, so nothing counts twice. For z = 0.5 all four fractions are 0.5, x
// becomes 0.5 - 0.5/255, and the dot product with kUnpack adds up to 0.5 again. Only a z from 0 to
// below 1 comes back, as frac(1.0) is 0.
const char kGenericPackedDepth[] = VELMO_HS_PACK R"(float4 main(float4 vEyePos : TEXCOORD7) : COLOR
{
    float4 p = frac(vEyePos.z * kPack);
    return p - p.yzww * kCarry;
}
)";
// An alpha equal to the reference in c2.x passes; only a lower one is dropped, and such a pixel
// writes no packed depth.
const char kGenericPackedDepthAlphaTest[] = VELMO_HS_PACK R"(uniform float4 uFPAlphaParams :register(c2);
uniform sampler2D uFPTexture0 :register(s0);
float4 main(float4 vTexCoord0 : TEXCOORD0, float4 vEyePos : TEXCOORD7) : COLOR
{
    clip(tex2D(uFPTexture0, vTexCoord0.xy).a - uFPAlphaParams.x);
    float4 p = frac(vEyePos.z * kPack);
    return p - p.yzww * kCarry;
}
)";

const char *ShadowFragmentText( uint32_t iNumber )
{
    switch (iNumber)
    {
    case 13: return kShadow13;
    case 15: return kShadow15;
    case 24: return kShadow24;
    case 26: return kShadow26;
    case 14: case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 23: case 25:
    case 27: case 28: case 29: case 30: case 31: case 32: case 33: case 34:
        return kShadowPlaceholder;
    case 46: return kDepthCopy;
    case 47: return kShadow47;
    case 48: return kShadow48;
    case 49: return kShadow49;
    case 50: return kShadow50;
    case 51: return kColorDepthCopy;
    case 67: return kShadow67;
    case 68: return kShadow68;
    case 69: return kShadow69;
    case 70: return kShadow70;
    case 71: return kShadow71;
    case 72: return kShadow72;
    case 81: return kShadow81;
    case 82: return kShadow82;
    case 83: return kShadow83;
    case 84: return kShadow84;
    case 85: return kShadow85;
    case 86: return kShadow86;
    case 87: return kShadow87;
    case 88: return kShadow88;
    case 89: return kShadow89;
    case 90: return kShadow90;
    case 91: return kShadow91;
    case 92: return kShadow92;
    // Numbers below 13, 35 to 45, 52 to 66, 73 to 80 and above 92 end here. The result is an empty
    // text, not null, so a caller has to test the first character.
    default: return "";
    }
}

}}} // namespace Corvane::EngineCore::HlslProgramTexts
