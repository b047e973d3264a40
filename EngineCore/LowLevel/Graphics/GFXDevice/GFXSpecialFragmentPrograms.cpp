// Special fragment programs of the one- and two-input post effects (ARB assembly), constants of the
// program image. A program that reads a rectangle texture is built from the same source as its
// normalised twin: the target, and where the coordinates arrive normalised their scaling to texels,
// are the parameters.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXSpecialProgramTexts.h"

namespace Corvane { namespace EngineCore { namespace SpecialProgramTexts {

#define VELMO_FP_HEAD "!!ARBfp1.0\nOPTION ARB_precision_hint_fastest;\n"
#define VELMO_FP_T0 "ATTRIB vTexCoord0 = fragment.texcoord[0];\n"
#define VELMO_FP_C(N) "PARAM uFPCustom" #N " = program.local[" #N "];\n"

// Luminance: dot(rgb, c0.rgb), alpha c0.w
#define VELMO_FP_LUMINANCE(T) VELMO_FP_HEAD VELMO_FP_T0 VELMO_FP_C(0) "TEMP r0;\n" \
    "TEX r0, vTexCoord0, texture[0], " T ";\n" \
    "DP3 r0.xyz, r0, uFPCustom0;\n" \
    "MOV r0.w, uFPCustom0.w;\n" \
    "MOV result.color, r0;\n" \
    "END"
const char kFragmentLuminance[] = VELMO_FP_LUMINANCE("2D");
const char kFragmentLuminanceR0[] = VELMO_FP_LUMINANCE("RECT");

// Monochrome: grey tinted by c0, alpha c0.w
#define VELMO_FP_MONOCHROME(T) VELMO_FP_HEAD VELMO_FP_T0 VELMO_FP_C(0) "PARAM uFPConstant0 = { 0.299, 0.587, 0.114, 1.0 };\n" \
    "TEMP r0;\n" \
    "TEX r0, vTexCoord0, texture[0], " T ";\n" \
    "DP3 r0, r0, uFPConstant0;\n" \
    "MUL r0.xyz, r0, uFPCustom0;\n" \
    "MOV r0.w, uFPCustom0.w;\n" \
    "MOV result.color, r0;\n" \
    "END"
const char kFragmentMonochrome[] = VELMO_FP_MONOCHROME("2D");
const char kFragmentMonochromeR0[] = VELMO_FP_MONOCHROME("RECT");

// Contrast: saturate((colour - c0) x c1 + colour), alpha 1
#define VELMO_FP_CONTRAST(T) VELMO_FP_HEAD VELMO_FP_T0 VELMO_FP_C(0) VELMO_FP_C(1) "PARAM uFPConstant0 = { 0.0, 0.5, 1.0, 2.0 };\n" \
    "TEMP r0;\n" \
    "TEMP r1;\n" \
    "TEX r0, vTexCoord0, texture[0], " T ";\n" \
    "SUB r1, r0, uFPCustom0;\n" \
    "MAD_SAT r0.xyz, r1, uFPCustom1, r0;\n" \
    "MOV r0.w, uFPConstant0.z;\n" \
    "MOV result.color, r0;\n" \
    "END"
const char kFragmentContrast[] = VELMO_FP_CONTRAST("2D");
const char kFragmentContrastR0[] = VELMO_FP_CONTRAST("RECT");

// Blur: seven taps weighted c0.w, c0.z, c0.y, c0.x, c0.y, c0.z, c0.w; alpha c1.w
#define VELMO_FP_BLUR(T) VELMO_FP_HEAD "ATTRIB vTexCoord0 = fragment.texcoord[0];\n" \
    "ATTRIB vTexCoord1 = fragment.texcoord[1];\n" \
    "ATTRIB vTexCoord2 = fragment.texcoord[2];\n" \
    "ATTRIB vTexCoord3 = fragment.texcoord[3];\n" \
    "ATTRIB vTexCoord4 = fragment.texcoord[4];\n" \
    "ATTRIB vTexCoord5 = fragment.texcoord[5];\n" \
    "ATTRIB vTexCoord6 = fragment.texcoord[6];\n" VELMO_FP_C(0) VELMO_FP_C(1) "TEMP r0;\n" \
    "TEMP r1;\n" \
    "TEMP r2;\n" \
    "TEMP r3;\n" \
    "TEMP r4;\n" \
    "TEMP r5;\n" \
    "TEMP r6;\n" \
    "TEX r0, vTexCoord0, texture[0], " T ";\n" \
    "TEX r1, vTexCoord1, texture[0], " T ";\n" \
    "TEX r2, vTexCoord2, texture[0], " T ";\n" \
    "TEX r3, vTexCoord3, texture[0], " T ";\n" \
    "TEX r4, vTexCoord4, texture[0], " T ";\n" \
    "TEX r5, vTexCoord5, texture[0], " T ";\n" \
    "TEX r6, vTexCoord6, texture[0], " T ";\n" \
    "MUL r0, r0, uFPCustom0.w;\n" \
    "MAD r0, r1, uFPCustom0.z, r0;\n" \
    "MAD r0, r2, uFPCustom0.y, r0;\n" \
    "MAD r0, r3, uFPCustom0.x, r0;\n" \
    "MAD r0, r4, uFPCustom0.y, r0;\n" \
    "MAD r0, r5, uFPCustom0.z, r0;\n" \
    "MAD r0, r6, uFPCustom0.w, r0;\n" \
    "MOV r0.w, uFPCustom1.w;\n" \
    "MOV result.color, r0;\n" \
    "END"
const char kFragmentBlur[] = VELMO_FP_BLUR("2D");
const char kFragmentBlurR0[] = VELMO_FP_BLUR("RECT");

// Three taps of textures 0 to 2 around texcoord 0 (offsets.xy or offsets.zw), weighted by coefs;
// each component kept where the sum reaches color. The inputs share the coordinate, so the
// rectangle variant reads all three as rectangles
#define VELMO_FP_THREE_TAPS(T, OFS) VELMO_FP_HEAD VELMO_FP_T0 "PARAM coefs = program.local[0];\n" \
    "PARAM offsets = program.local[1];\n" \
    "PARAM color = program.local[2];\n" \
    "TEMP r0;\n" \
    "TEMP r1;\n" \
    "TEMP r2;\n" \
    "TEMP rUV;\n" \
    "SUB rUV, vTexCoord0, offsets." OFS ";\n" \
    "TEX r0, rUV, texture[0], " T ";\n" \
    "TEX r1, vTexCoord0, texture[1], " T ";\n" \
    "ADD rUV, vTexCoord0, offsets." OFS ";\n" \
    "TEX r2, rUV, texture[2], " T ";\n" \
    "MUL r0, r0, coefs.x;\n" \
    "MAD r0, r1, coefs.y, r0;\n" \
    "MAD r0, r2, coefs.z, r0;\n" \
    "SGE r1, r0, color;\n" \
    "MUL result.color, r0, r1;\n" \
    "END"
const char kFragmentThreeTapsU[] = VELMO_FP_THREE_TAPS("2D", "xyxy");
const char kFragmentThreeTapsUR0[] = VELMO_FP_THREE_TAPS("RECT", "xyxy");
const char kFragmentThreeTapsV[] = VELMO_FP_THREE_TAPS("2D", "zwzw");
const char kFragmentThreeTapsVR0[] = VELMO_FP_THREE_TAPS("RECT", "zwzw");

// Copy: rgb of texture 0, alpha c0.w
#define VELMO_FP_COPY(T) VELMO_FP_HEAD VELMO_FP_T0 VELMO_FP_C(0) "TEMP r0;\n" \
    "TEX r0, vTexCoord0, texture[0], " T ";\n" \
    "MOV r0.w, uFPCustom0.w;\n" \
    "MOV result.color, r0;\n" \
    "END"
const char kFragmentCopy[] = VELMO_FP_COPY("2D");
const char kFragmentCopyR0[] = VELMO_FP_COPY("RECT");

// High-pass of r0 into r0: t = mix(c1.w, rgb, luminance by c1.rgb); components below c0.x become 0
#define VELMO_FP_HIGH_PASS "DP3 r1, r0, uFPCustom1;\n" \
    "LRP r0.xyz, uFPCustom1.w, r0, r1;\n" \
    "SGE r1.xyz, r0, uFPCustom0.x;\n" \
    "MUL r0.xyz, r0, r1;\n"

#define VELMO_FP_HIGH_PASS_ONE(T) VELMO_FP_HEAD VELMO_FP_T0 VELMO_FP_C(0) VELMO_FP_C(1) "TEMP r0;\n" \
    "TEMP r1;\n" \
    "TEX r0, vTexCoord0, texture[0], " T ";\n" VELMO_FP_HIGH_PASS "MOV r0.w, uFPCustom0.w;\n" \
    "MOV result.color, r0;\n" \
    "END"
const char kFragmentHighPass[] = VELMO_FP_HIGH_PASS_ONE("2D");
const char kFragmentHighPassR0[] = VELMO_FP_HIGH_PASS_ONE("RECT");

// Saturation: texture 0 + c0 x texture 1, alpha c0.w; a rectangle input reads the shared
// normalised coordinate scaled by c1 (xy for unit 0, zw for unit 1)
#define VELMO_FP_SATURATION(T0, UV0, T1, UV1) VELMO_FP_HEAD VELMO_FP_T0 VELMO_FP_C(0) VELMO_FP_C(1) "TEMP r0;\n" \
    "TEMP r1;\n" \
    "TEMP rUV;\n" UV0 "TEX r0, rUV, texture[0], " T0 ";\n" UV1 "TEX r1, rUV, texture[1], " T1 ";\n" \
    "MAD r0, r1, uFPCustom0, r0;\n" \
    "MOV r0.w, uFPCustom0.w;\n" \
    "MOV result.color, r0;\n" \
    "END"
#define VELMO_FP_UV_PLAIN "MOV rUV, vTexCoord0;\n"
#define VELMO_FP_UV_SCALED(P, S) "MUL rUV, vTexCoord0, " P "." S ";\n"
const char kFragmentSaturation[] = VELMO_FP_SATURATION("2D", VELMO_FP_UV_PLAIN, "2D", VELMO_FP_UV_PLAIN);
const char kFragmentSaturationR0[] = VELMO_FP_SATURATION("RECT", VELMO_FP_UV_SCALED("uFPCustom1", "xyxy"), "2D", VELMO_FP_UV_PLAIN);
const char kFragmentSaturationR1[] = VELMO_FP_SATURATION("2D", VELMO_FP_UV_PLAIN, "RECT", VELMO_FP_UV_SCALED("uFPCustom1", "zwzw"));
const char kFragmentSaturationR01[] = VELMO_FP_SATURATION("RECT", VELMO_FP_UV_SCALED("uFPCustom1", "xyxy"), "RECT", VELMO_FP_UV_SCALED("uFPCustom1", "zwzw"));

// Depth blend: colour of texture 0; d = c3.z / (depth x c3.y + c3.x),
// alpha = saturate(c1.z - saturate(d x c0.x) + saturate(d - c1.y) x c1.x) x c0.w.
// A rectangle input scales the coordinate by c2 (xy for unit 0, zw for unit 1)
#define VELMO_FP_DEPTH_BLEND(T0, UV0, T1, UV1) VELMO_FP_HEAD VELMO_FP_T0 VELMO_FP_C(0) VELMO_FP_C(1) VELMO_FP_C(2) VELMO_FP_C(3) "TEMP r0;\n" \
    "TEMP r1;\n" \
    "TEMP rUV;\n" UV0 "TEX r0, rUV, texture[0], " T0 ";\n" UV1 "TEX r1, rUV, texture[1], " T1 ";\n" \
    "MAD r1.x, r1.x, uFPCustom3.y, uFPCustom3.x;\n" \
    "RCP r1.x, r1.x;\n" \
    "MUL r1.x, r1.x, uFPCustom3.z;\n" \
    "MUL_SAT r1.y, r1.x, uFPCustom0.x;\n" \
    "SUB_SAT r1.z, r1.x, uFPCustom1.y;\n" \
    "MUL r1.z, r1.z, uFPCustom1.x;\n" \
    "SUB r1.w, uFPCustom1.z, r1.y;\n" \
    "ADD_SAT r1.w, r1.w, r1.z;\n" \
    "MUL r0.w, r1.w, uFPCustom0.w;\n" \
    "MOV result.color, r0;\n" \
    "END"
const char kFragmentDepthBlend[] = VELMO_FP_DEPTH_BLEND("2D", VELMO_FP_UV_PLAIN, "2D", VELMO_FP_UV_PLAIN);
const char kFragmentDepthBlendR0[] = VELMO_FP_DEPTH_BLEND("RECT", VELMO_FP_UV_SCALED("uFPCustom2", "xyxy"), "2D", VELMO_FP_UV_PLAIN);
const char kFragmentDepthBlendR1[] = VELMO_FP_DEPTH_BLEND("2D", VELMO_FP_UV_PLAIN, "RECT", VELMO_FP_UV_SCALED("uFPCustom2", "zwzw"));
const char kFragmentDepthBlendR01[] = VELMO_FP_DEPTH_BLEND("RECT", VELMO_FP_UV_SCALED("uFPCustom2", "xyxy"), "RECT", VELMO_FP_UV_SCALED("uFPCustom2", "zwzw"));

// Alpha replicate: texture 0 alpha in all four channels
#define VELMO_FP_ALPHA_REPLICATE(T) VELMO_FP_HEAD VELMO_FP_T0 "TEMP r0;\n" \
    "TEX r0, vTexCoord0, texture[0], " T ";\n" \
    "MOV result.color, r0.w;\n" \
    "END"
const char kFragmentAlphaReplicate[] = VELMO_FP_ALPHA_REPLICATE("2D");
const char kFragmentAlphaReplicateR0[] = VELMO_FP_ALPHA_REPLICATE("RECT");

// Soft shadows: mix(shadow term, c0, opaque white)
#define VELMO_FP_SOFT_SHADOWS(T) VELMO_FP_HEAD VELMO_FP_T0 VELMO_FP_C(0) "PARAM uFPConstant0 = { 1.0, 1.0, 1.0, 1.0 };\n" \
    "TEMP r0;\n" \
    "TEX r0, vTexCoord0, texture[0], " T ";\n" \
    "LRP result.color, r0.x, uFPCustom0, uFPConstant0;\n" \
    "END"
const char kFragmentSoftShadows[] = VELMO_FP_SOFT_SHADOWS("2D");
const char kFragmentSoftShadowsR0[] = VELMO_FP_SOFT_SHADOWS("RECT");

// Colour copy: texture 0 as it stands
#define VELMO_FP_COLOR_COPY(T) VELMO_FP_HEAD VELMO_FP_T0 "TEX result.color, vTexCoord0, texture[0], " T ";\n" \
    "END"
const char kFragmentColorCopy[] = VELMO_FP_COLOR_COPY("2D");
const char kFragmentColorCopyR0[] = VELMO_FP_COLOR_COPY("RECT");

// Gamma: rgb raised to c0.x, alpha kept
#define VELMO_FP_GAMMA(T) VELMO_FP_HEAD VELMO_FP_T0 VELMO_FP_C(0) "TEMP r0;\n" \
    "TEX r0, vTexCoord0, texture[0], " T ";\n" \
    "POW r0.x, r0.x, uFPCustom0.x;\n" \
    "POW r0.y, r0.y, uFPCustom0.x;\n" \
    "POW r0.z, r0.z, uFPCustom0.x;\n" \
    "MOV result.color, r0;\n" \
    "END"
const char kFragmentGamma[] = VELMO_FP_GAMMA("2D");
const char kFragmentGammaR0[] = VELMO_FP_GAMMA("RECT");

// Luma into alpha: rgb = sqrt(rgb), alpha = dot(rgb, lumacoefs)
#define VELMO_FP_LUMA_IN_ALPHA(T) VELMO_FP_HEAD VELMO_FP_T0 "PARAM lumacoefs = { 0.299, 0.587, 0.114, 0.0 };\n" \
    "TEMP r0;\n" \
    "TEX r0, vTexCoord0, texture[0], " T ";\n" \
    "RSQ r0.x, r0.x;\n" \
    "RSQ r0.y, r0.y;\n" \
    "RSQ r0.z, r0.z;\n" \
    "RCP r0.x, r0.x;\n" \
    "RCP r0.y, r0.y;\n" \
    "RCP r0.z, r0.z;\n" \
    "DP3 r0.w, r0, lumacoefs;\n" \
    "MOV result.color, r0;\n" \
    "END"
const char kFragmentLumaInAlphaR0[] = VELMO_FP_LUMA_IN_ALPHA("RECT");

// Monochrome with strength: mix(c0.w, grey x c0, colour), alpha 1
#define VELMO_FP_MONOCHROME_MIX(T) VELMO_FP_HEAD VELMO_FP_T0 VELMO_FP_C(0) "PARAM uFPConstant0 = { 0.299, 0.587, 0.114, 1.0 };\n" \
    "TEMP r0;\n" \
    "TEMP r1;\n" \
    "TEX r0, vTexCoord0, texture[0], " T ";\n" \
    "DP3 r1, r0, uFPConstant0;\n" \
    "MUL r1, r1, uFPCustom0;\n" \
    "LRP r0.xyz, uFPCustom0.w, r1, r0;\n" \
    "MOV r0.w, uFPConstant0.w;\n" \
    "MOV result.color, r0;\n" \
    "END"
const char kFragmentMonochromeMix[] = VELMO_FP_MONOCHROME_MIX("2D");
const char kFragmentMonochromeMixR0[] = VELMO_FP_MONOCHROME_MIX("RECT");

// Depth linearise and pack: d = 1 / ((depth x c0.z + c0.w) x c0.y + c0.x); packed = frac(c1 x d);
// result = packed - packed.yzww x c2
#define VELMO_FP_DEPTH_PACK(T) VELMO_FP_HEAD VELMO_FP_T0 VELMO_FP_C(0) VELMO_FP_C(1) VELMO_FP_C(2) "TEMP r0;\n" \
    "TEMP r1;\n" \
    "TEX r0, vTexCoord0, texture[0], " T ";\n" \
    "MAD r0.x, r0.x, uFPCustom0.z, uFPCustom0.w;\n" \
    "MAD r0.x, r0.x, uFPCustom0.y, uFPCustom0.x;\n" \
    "RCP r0.x, r0.x;\n" \
    "MUL r0, uFPCustom1, r0.x;\n" \
    "FRC r0, r0;\n" \
    "MUL r1, r0.yzww, uFPCustom2;\n" \
    "SUB result.color, r0, r1;\n" \
    "END"
const char kFragmentDepthPack[] = VELMO_FP_DEPTH_PACK("2D");
const char kFragmentDepthPackR0[] = VELMO_FP_DEPTH_PACK("RECT");

// Colour grading: the volume at colour x c0.x + c0.y (the texel centres), alpha c0.z
#define VELMO_FP_GRADING(T) VELMO_FP_HEAD VELMO_FP_T0 VELMO_FP_C(0) "TEMP r0;\n" \
    "TEX r0, vTexCoord0, texture[0], " T ";\n" \
    "MAD r0, r0, uFPCustom0.x, uFPCustom0.y;\n" \
    "TEX r0, r0, texture[1], 3D;\n" \
    "MOV r0.w, uFPCustom0.z;\n" \
    "MOV result.color, r0;\n" \
    "END"
const char kFragmentGrading[] = VELMO_FP_GRADING("2D");
const char kFragmentGradingR0[] = VELMO_FP_GRADING("RECT");

// Two volumes blended: mix(c1.z, first, second), alpha c0.z
#define VELMO_FP_GRADING2(T) VELMO_FP_HEAD VELMO_FP_T0 VELMO_FP_C(0) VELMO_FP_C(1) "TEMP r0;\n" \
    "TEMP r1;\n" \
    "TEMP r2;\n" \
    "TEX r0, vTexCoord0, texture[0], " T ";\n" \
    "MAD r1, r0, uFPCustom0.x, uFPCustom0.y;\n" \
    "MAD r2, r0, uFPCustom1.x, uFPCustom1.y;\n" \
    "TEX r1, r1, texture[1], 3D;\n" \
    "TEX r2, r2, texture[2], 3D;\n" \
    "LRP r0, uFPCustom1.z, r1, r2;\n" \
    "MOV r0.w, uFPCustom0.z;\n" \
    "MOV result.color, r0;\n" \
    "END"
const char kFragmentGrading2[] = VELMO_FP_GRADING2("2D");
const char kFragmentGrading2R0[] = VELMO_FP_GRADING2("RECT");

#define VELMO_FP_T1 "ATTRIB vTexCoord1 = fragment.texcoord[1];\n"

// High-pass of two inputs: high-pass of texture 0, then the maximum with texture 1 x c0.w; alpha c0.z
#define VELMO_FP_HIGH_PASS2(T) VELMO_FP_HEAD VELMO_FP_T0 VELMO_FP_T1 VELMO_FP_C(0) VELMO_FP_C(1) "TEMP r0;\n" \
    "TEMP r1;\n" \
    "TEX r0, vTexCoord0, texture[0], " T ";\n" VELMO_FP_HIGH_PASS "TEX r1, vTexCoord1, texture[1], 2D;\n" \
    "MUL r1, r1, uFPCustom0.w;\n" \
    "MAX r0, r0, r1;\n" \
    "MOV r0.w, uFPCustom0.z;\n" \
    "MOV result.color, r0;\n" \
    "END"
const char kFragmentHighPass2[] = VELMO_FP_HIGH_PASS2("2D");
const char kFragmentHighPass2R0[] = VELMO_FP_HIGH_PASS2("RECT");

// Accumulation: mix(c0.w, texture 0, texture 1), alpha c0.z
#define VELMO_FP_ACCUMULATE(T) VELMO_FP_HEAD VELMO_FP_T0 VELMO_FP_T1 VELMO_FP_C(0) "TEMP r0;\n" \
    "TEMP r1;\n" \
    "TEX r0, vTexCoord0, texture[0], " T ";\n" \
    "TEX r1, vTexCoord1, texture[1], 2D;\n" \
    "LRP r0, uFPCustom0.w, r0, r1;\n" \
    "MOV r0.w, uFPCustom0.z;\n" \
    "MOV result.color, r0;\n" \
    "END"
const char kFragmentAccumulate[] = VELMO_FP_ACCUMULATE("2D");
const char kFragmentAccumulateR0[] = VELMO_FP_ACCUMULATE("RECT");

// Bloom composite: c0.x x texture 0 + c0.y x texture 1, alpha c0.z
#define VELMO_FP_BLOOM_COMPOSITE(T) VELMO_FP_HEAD VELMO_FP_T0 VELMO_FP_T1 VELMO_FP_C(0) "TEMP r0;\n" \
    "TEMP r1;\n" \
    "TEX r0, vTexCoord0, texture[0], " T ";\n" \
    "TEX r1, vTexCoord1, texture[1], 2D;\n" \
    "MUL r0, r0, uFPCustom0.x;\n" \
    "MAD r0, r1, uFPCustom0.y, r0;\n" \
    "MOV r0.w, uFPCustom0.z;\n" \
    "MOV result.color, r0;\n" \
    "END"
const char kFragmentBloomComposite[] = VELMO_FP_BLOOM_COMPOSITE("2D");
const char kFragmentBloomCompositeR0[] = VELMO_FP_BLOOM_COMPOSITE("RECT");

// Four-tap average of texture 0 into r0
#define VELMO_FP_FOUR_TAPS(T) "ATTRIB vTexCoord0 = fragment.texcoord[0];\n" \
    "ATTRIB vTexCoord1 = fragment.texcoord[1];\n" \
    "ATTRIB vTexCoord2 = fragment.texcoord[2];\n" \
    "ATTRIB vTexCoord3 = fragment.texcoord[3];\n" \
    "PARAM uFPConstant0 = { 0.25, 0.25, 0.25, 0.25 };\n" \
    "TEMP r0;\n" \
    "TEMP r1;\n" \
    "TEMP r2;\n" \
    "TEMP r3;\n" \
    "TEX r0, vTexCoord0, texture[0], " T ";\n" \
    "TEX r1, vTexCoord1, texture[0], " T ";\n" \
    "TEX r2, vTexCoord2, texture[0], " T ";\n" \
    "TEX r3, vTexCoord3, texture[0], " T ";\n" \
    "ADD r0, r0, r1;\n" \
    "ADD r0, r0, r2;\n" \
    "ADD r0, r0, r3;\n" \
    "MUL r0, r0, uFPConstant0;\n"

#define VELMO_FP_DOWNSAMPLE(T) VELMO_FP_HEAD VELMO_FP_FOUR_TAPS(T) "MOV result.color, r0;\n" \
    "END"
const char kFragmentDownsample[] = VELMO_FP_DOWNSAMPLE("2D");
const char kFragmentDownsampleR0[] = VELMO_FP_DOWNSAMPLE("RECT");

// Downsample and high-pass of two inputs (the second at texcoord 4): as 80 after the average
#define VELMO_FP_DOWNSAMPLE_HIGH_PASS2(T) VELMO_FP_HEAD "ATTRIB vTexCoord4 = fragment.texcoord[4];\n" VELMO_FP_C(0) VELMO_FP_C(1) \
    VELMO_FP_FOUR_TAPS(T) VELMO_FP_HIGH_PASS "TEX r1, vTexCoord4, texture[1], 2D;\n" \
    "MUL r1, r1, uFPCustom0.w;\n" \
    "MAX r0, r0, r1;\n" \
    "MOV r0.w, uFPCustom0.z;\n" \
    "MOV result.color, r0;\n" \
    "END"
const char kFragmentDownsampleHighPass2[] = VELMO_FP_DOWNSAMPLE_HIGH_PASS2("2D");
const char kFragmentDownsampleHighPass2R0[] = VELMO_FP_DOWNSAMPLE_HIGH_PASS2("RECT");

// Downsample and high-pass: as 7 after the average
#define VELMO_FP_DOWNSAMPLE_HIGH_PASS(T) VELMO_FP_HEAD VELMO_FP_C(0) VELMO_FP_C(1) VELMO_FP_FOUR_TAPS(T) VELMO_FP_HIGH_PASS "MOV r0.w, uFPCustom0.w;\n" \
    "MOV result.color, r0;\n" \
    "END"
const char kFragmentDownsampleHighPass[] = VELMO_FP_DOWNSAMPLE_HIGH_PASS("2D");
const char kFragmentDownsampleHighPassR0[] = VELMO_FP_DOWNSAMPLE_HIGH_PASS("RECT");

}}} // namespace Corvane::EngineCore::SpecialProgramTexts
