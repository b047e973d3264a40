// Stored HLSL texts of the special vertex programs, constants of the program image. Each computes
// what the assembly program of the same number computes; custom parameters sit in uVPCustomN (c64 + N)
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXHlslProgramTexts.h"

namespace Corvane { namespace EngineCore { namespace HlslProgramTexts {

// Rows of the model-view-projection matrix on c7 to c10, the registers the shadow receivers also
// declare for them. Each text in this file starts with this block. Adjacent string literals join
// without a separator, so every piece has to bring its own line breaks, and the raw strings stop
// and resume around the macros.
#define VELMO_HV_MVP "uniform float4 uVPModelViewProjRow0 :register(c7);\n" \
    "uniform float4 uVPModelViewProjRow1 :register(c8);\n" \
    "uniform float4 uVPModelViewProjRow2 :register(c9);\n" \
    "uniform float4 uVPModelViewProjRow3 :register(c10);\n"
// Each component of the clip position is one matrix row dotted with P, so P.w decides how far the
// translation counts. P is pasted as text four times and has to be the name of a float4 in scope.
// Code that reads oPosition must come after this line: grass takes its fog coordinate from
// oPosition.w, and soft particles copy the whole value.
#define VELMO_HV_CLIP(P) "    oPosition = float4(dot(uVPModelViewProjRow0, " P "), dot(uVPModelViewProjRow1, " P "), " \
    "dot(uVPModelViewProjRow2, " P "), dot(uVPModelViewProjRow3, " P "));\n"
// The attribute belongs to the function that follows, so it has to stand directly before main.
// Texts with further uniforms therefore write it out inside their own string, after the last
// declaration. The blur, half-precision, FXAA, ambient occlusion and downsample texts go without
// it.
#define VELMO_HV_AUTOZ "[optimizeAutoZ(true)]\n"

// Grass: every position component swings on the wind (custom 0: x the phase, y the amplitude); sine
// and cosine by power series with the coefficients of customs 1 and 2
const char kVertexGrass[] = VELMO_HV_MVP R"(uniform float4 uVPCustom0 :register(c64);
uniform float4 uVPCustom1 :register(c65);
uniform float4 uVPCustom2 :register(c66);
[optimizeAutoZ(true)]
void main(float4 aPosition : POSITION, float4 aColor : COLOR0, float4 aTexCoord0 : TEXCOORD0,
          out float4 oPosition : POSITION, out float4 vColor : COLOR0, out float vFogCoord : FOG, out float4 vTexCoord0 : TEXCOORD0)
{
    float3 a = frac((aPosition.xyz + uVPCustom0.x) * 0.159154f + 0.5f) * 6.283184f - 3.141592f;
    float3 a2 = a * a;
    float3 s = ((a2 * uVPCustom1.w + uVPCustom1.z) * a2 + uVPCustom1.y) * a2 * a + a;
    float3 c = (((a2 * uVPCustom2.w + uVPCustom2.z) * a2 + uVPCustom2.y) * a2 + uVPCustom2.x) * a2 + uVPCustom1.x;
    float t = s.x * c.z * (uVPCustom1.x - aTexCoord0.x);
    t = (c.x * s.z * aTexCoord0.x + t) * aTexCoord0.y * uVPCustom0.y;
    float4 p = float4(aPosition.xyz + t, aPosition.w);
)" VELMO_HV_CLIP("p") R"(    vFogCoord = oPosition.w;
    vColor = aColor;
    vTexCoord0 = aTexCoord0;
}
)";

// Seven taps along one axis: t - z, t - y, t - x, t, t + x, t + y, t + z of custom 0
#define VELMO_HV_BLUR(AXIS) VELMO_HV_MVP "uniform float4 uVPCustom0 :register(c64);\n" \
    "uniform float4 uVPCustom1 :register(c65);\n" \
    "void main(float4 aPosition : POSITION, float4 aTexCoord0 : TEXCOORD0, out float4 oPosition : POSITION,\n" \
    "          out float4 vTexCoord0 : TEXCOORD0, out float4 vTexCoord1 : TEXCOORD1, out float4 vTexCoord2 : TEXCOORD2,\n" \
    "          out float4 vTexCoord3 : TEXCOORD3, out float4 vTexCoord4 : TEXCOORD4, out float4 vTexCoord5 : TEXCOORD5,\n" \
    "          out float4 vTexCoord6 : TEXCOORD6)\n" \
    "{\n" VELMO_HV_CLIP("aPosition") \
    "    float4 t = aTexCoord0 * uVPCustom1;\n" \
    "    vTexCoord0 = t; vTexCoord1 = t; vTexCoord2 = t; vTexCoord3 = t; vTexCoord4 = t; vTexCoord5 = t; vTexCoord6 = t;\n" \
    "    vTexCoord0." AXIS " = t." AXIS " - uVPCustom0.z;\n" \
    "    vTexCoord1." AXIS " = t." AXIS " - uVPCustom0.y;\n" \
    "    vTexCoord2." AXIS " = t." AXIS " - uVPCustom0.x;\n" \
    "    vTexCoord4." AXIS " = t." AXIS " + uVPCustom0.x;\n" \
    "    vTexCoord5." AXIS " = t." AXIS " + uVPCustom0.y;\n" \
    "    vTexCoord6." AXIS " = t." AXIS " + uVPCustom0.z;\n" \
    "}\n"
// AXIS is pasted as a component name, so only x differs between the seven coordinates. All of them
// are first set to t, which gives the other components a value and leaves vTexCoord3 as the
// centre. The scale of custom 1 is applied before the offsets, so the offsets count in scaled
// units. With t.x = 0.5 and custom 0 = (0.01, 0.02, 0.03), the taps 0 to 6 lie at 0.47, 0.48,
// 0.49, 0.50, 0.51, 0.52 and 0.53.
const char kVertexBlurU[] = VELMO_HV_BLUR("x");
// The same seven taps along y, with x equal in all of them. The offsets come from the same x, y
// and z of custom 0, so here those hold vertical distances.
const char kVertexBlurV[] = VELMO_HV_BLUR("y");

// Ocean: projective reflection and refraction coordinates (texture generation rows of maps 0 and 1),
// world position, scrolled normal-map and foam coordinates, foam amount from the wave height, fog
// coordinate of distance and height fog
#define VELMO_HV_OCEAN(DECLS, OUTPUTS, CODE) VELMO_HV_MVP "uniform float4 uVPTexGen0Row0 :register(c12);\n" \
    "uniform float4 uVPTexGen1Row0 :register(c13);\n" \
    "uniform float4 uVPTexGen0Row1 :register(c16);\n" \
    "uniform float4 uVPTexGen1Row1 :register(c17);\n" \
    "uniform float4 uVPTexGen0Row2 :register(c20);\n" \
    "uniform float4 uVPTexGen1Row2 :register(c21);\n" \
    "uniform float4 uVPTexGen0Row3 :register(c24);\n" \
    "uniform float4 uVPTexGen1Row3 :register(c25);\n" \
    "uniform float4 uVPCustom0 :register(c64);\n" \
    "uniform float4 uVPCustom1 :register(c65);\n" \
    "uniform float4 uVPCustom2 :register(c66);\n" \
    "uniform float4 uVPCustom3 :register(c67);\n" \
    "uniform float4 uVPCustom4 :register(c68);\n" DECLS "[optimizeAutoZ(true)]\n" \
    "void main(float4 aPosition : POSITION, float4 aNormal : NORMAL, out float4 oPosition : POSITION, out float4 vColor : COLOR0,\n" \
    "          out float vFogCoord : FOG, out float4 vTexCoord0 : TEXCOORD0, out float4 vTexCoord1 : TEXCOORD1,\n" \
    "          out float4 vTexCoord2 : TEXCOORD2, out float4 vTexCoord3 : TEXCOORD3, out float4 vNormal : TEXCOORD4,\n" \
    "          out float4 vPos : TEXCOORD5" OUTPUTS ")\n" \
    "{\n" VELMO_HV_CLIP("aPosition") "    vTexCoord0 = float4(dot(uVPTexGen0Row0, aPosition), dot(uVPTexGen0Row1, aPosition), dot(uVPTexGen0Row2, aPosition), dot(uVPTexGen0Row3, aPosition));\n" \
    "    vTexCoord1 = float4(dot(uVPTexGen1Row0, aPosition), dot(uVPTexGen1Row1, aPosition), dot(uVPTexGen1Row2, aPosition), dot(uVPTexGen1Row3, aPosition));\n" \
    "    vNormal = aNormal;\n" \
    "    float4 w = float4(aPosition.xyz + uVPCustom0.xyz, uVPCustom1.w);\n" \
    "    vPos = w;\n" \
    "    vTexCoord2 = w.xzww * uVPCustom1.x + uVPCustom2;\n" \
    "    vTexCoord3 = w.xzww * uVPCustom1.y + uVPCustom3;\n" \
    "    float2 t = max(float2((uVPCustom4.x - w.y) * uVPCustom4.y, oPosition.w + uVPCustom4.z), uVPCustom1.z);\n" \
    "    float tMax = max(t.x, t.y);\n" \
    "    vFogCoord = (min(t.x, t.y) - tMax) * uVPCustom4.w + tMax;\n" \
    "    float h = max(aPosition.y, uVPCustom1.z) * uVPCustom0.w;\n" \
    "    vColor = h * h;\n" CODE "}\n"
// Row r of map k sits on c(12 + 4r + k), as in the shadow receivers: row 2 of map 1 is c21. The
// two fog values are first raised to at least c1.z, then c4.w blends from the larger (0) to the
// smaller (1): for 2 and 6 with c4.w = 0.25 the result is 6 - 4 x 0.25 = 5. The same c1.z is the
// floor of the wave height. With a floor of 0 and c0.w = 0.5, a height of 2 gives foam 1, a height
// of 1 gives 0.25 and a trough gives 0.
const char kVertexOcean[] = VELMO_HV_OCEAN("", "", "");
// The three arguments land before the attribute, before the closing parenthesis of main and at the
// end of its body, so the added code can read the finished oPosition. vEyePos mixes two spaces: x,
// y and w are those of the clip position, and only z is the eye depth, from row 2 of the
// model-view matrix. It goes out on TEXCOORD7, where the generic packed-depth fragment programs
// read vEyePos.z.
const char kVertexOceanDepth[] = VELMO_HV_OCEAN("uniform float4 uVPModelViewRow2 :register(c2);\n",
    ", out float4 vTexCoord6 : TEXCOORD6, out float4 vEyePos : TEXCOORD7",
    "    vTexCoord6 = oPosition;\n    vEyePos = float4(oPosition.xy, dot(uVPModelViewRow2, aPosition), oPosition.w);\n");

// Trails and particles: colour and coordinates passed on
const char kVertexParticle[] = VELMO_HV_MVP VELMO_HV_AUTOZ R"(void main(float4 aPosition : POSITION, float4 aColor : COLOR0, float4 aTexCoord0 : TEXCOORD0,
          out float4 oPosition : POSITION, out float4 vColor : COLOR0, out float4 vTexCoord0 : TEXCOORD0)
{
)" VELMO_HV_CLIP("aPosition") R"(    vColor = aColor;
    vTexCoord0 = aTexCoord0;
}
)";

// Soft particles: the clip position again as texcoord 1, the eye z as texcoord 2
const char kVertexSoftParticle[] = VELMO_HV_MVP R"(uniform float4 uVPModelViewRow2 :register(c2);
[optimizeAutoZ(true)]
void main(float4 aPosition : POSITION, float4 aColor : COLOR0, float4 aTexCoord0 : TEXCOORD0,
          out float4 oPosition : POSITION, out float4 vColor : COLOR0, out float4 vTexCoord0 : TEXCOORD0,
          out float4 vTexCoord1 : TEXCOORD1, out float4 vTexCoord2 : TEXCOORD2)
{
)" VELMO_HV_CLIP("aPosition") R"(    vTexCoord1 = oPosition;
    vTexCoord2 = float4(dot(uVPModelViewRow2, aPosition), oPosition.www);
    vColor = aColor;
    vTexCoord0 = aTexCoord0;
}
)";

// 2D elements: scaled and offset coordinates, colour of the material emission
const char kVertex2D[] = VELMO_HV_MVP R"(uniform float4 uVPEmissive :register(c37);
uniform float4 uVPCustom0 :register(c64);
uniform float4 uVPCustom1 :register(c65);
[optimizeAutoZ(true)]
void main(float4 aPosition : POSITION, float4 aTexCoord0 : TEXCOORD0, out float4 oPosition : POSITION, out float4 vColor : COLOR0,
          out float4 vTexCoord0 : TEXCOORD0)
{
)" VELMO_HV_CLIP("aPosition") R"(    vTexCoord0 = aTexCoord0 * uVPCustom1 + uVPCustom0;
    vColor = uVPEmissive;
}
)";

// Two-input post effects: two coordinate sets
const char kVertexTwoInputs[] = VELMO_HV_MVP R"(uniform float4 uVPEmissive :register(c37);
uniform float4 uVPCustom0 :register(c64);
uniform float4 uVPCustom1 :register(c65);
uniform float4 uVPCustom2 :register(c66);
uniform float4 uVPCustom3 :register(c67);
[optimizeAutoZ(true)]
void main(float4 aPosition : POSITION, float4 aTexCoord0 : TEXCOORD0, out float4 oPosition : POSITION, out float4 vColor : COLOR0,
          out float4 vTexCoord0 : TEXCOORD0, out float4 vTexCoord1 : TEXCOORD1)
{
)" VELMO_HV_CLIP("aPosition") R"(    vTexCoord0 = aTexCoord0 * uVPCustom1 + uVPCustom0;
    vTexCoord1 = aTexCoord0 * uVPCustom3 + uVPCustom2;
    vColor = uVPEmissive;
}
)";

// Stereo stencil: the position only
const char kVertexPositionOnly[] = VELMO_HV_MVP VELMO_HV_AUTOZ R"(void main(float4 aPosition : POSITION, out float4 oPosition : POSITION)
{
)" VELMO_HV_CLIP("aPosition") "}\n";

// Curves: the vertex colour passed on
const char kVertexCurve[] = VELMO_HV_MVP VELMO_HV_AUTOZ R"(void main(float4 aPosition : POSITION, float4 aColor : COLOR0, out float4 oPosition : POSITION, out float4 vColor : COLOR0)
{
)" VELMO_HV_CLIP("aPosition") R"(    vColor = aColor;
}
)";

// One-input post effects; 53 is the same in half precision (no depth-order hint)
const char kVertexOneInput[] = VELMO_HV_MVP R"(uniform float4 uVPCustom0 :register(c64);
uniform float4 uVPCustom1 :register(c65);
[optimizeAutoZ(true)]
void main(float4 aPosition : POSITION, float4 aTexCoord0 : TEXCOORD0, out float4 oPosition : POSITION, out float4 vTexCoord0 : TEXCOORD0)
{
)" VELMO_HV_CLIP("aPosition") R"(    vTexCoord0 = aTexCoord0 * uVPCustom1 + uVPCustom0;
}
)";
// The registers and semantics are those of kVertexOneInput, so the same constants serve both
// texts. Only the coordinate and its two customs are half; the position and the matrix rows stay
// float, since a loss of precision there would move the vertices. The scale comes before the
// offset: 0.5 with scale 0.5 and offset 0.25 gives 0.5.
const char kVertexOneInputHalf[] = VELMO_HV_MVP R"(uniform half4 uVPCustom0 :register(c64);
uniform half4 uVPCustom1 :register(c65);
void main(float4 aPosition : POSITION, half4 aTexCoord0 : TEXCOORD0, out float4 oPosition : POSITION, out half4 vTexCoord0 : TEXCOORD0)
{
)" VELMO_HV_CLIP("aPosition") R"(    vTexCoord0 = aTexCoord0 * uVPCustom1 + uVPCustom0;
}
)";

// FXAA: the centre and the four corner coordinates around it
const char kVertexFXAA[] = VELMO_HV_MVP R"(uniform float4 uVPCustom0 :register(c64);
uniform float4 uVPCustom1 :register(c65);
uniform float4 uVPCustom2 :register(c66);
void main(float4 aPosition : POSITION, float4 aTexCoord0 : TEXCOORD0, out float4 oPosition : POSITION, out float4 vPos : TEXCOORD0,
          out float4 vPosPos : TEXCOORD1)
{
)" VELMO_HV_CLIP("aPosition") R"(    float4 t = aTexCoord0 * uVPCustom1 + uVPCustom0;
    vPos = t;
    vPosPos = float4(t.x - uVPCustom2.x, t.y + uVPCustom2.y, t.x + uVPCustom2.x, t.y - uVPCustom2.y);
}
)";

// Ambient occlusion: depth, noise and normal coordinates, and the view ray through the inverse
// projection rows (customs 3 to 6) of the coordinate mapped by custom 0
const char kVertexAmbientOcclusion[] = VELMO_HV_MVP R"(uniform float4 uVPCustom0 :register(c64);
uniform float4 uVPCustom1 :register(c65);
uniform float4 uVPCustom2 :register(c66);
uniform float4 uVPCustom3 :register(c67);
uniform float4 uVPCustom4 :register(c68);
uniform float4 uVPCustom5 :register(c69);
uniform float4 uVPCustom6 :register(c70);
uniform float4 uVPCustom7 :register(c71);
void main(float4 aPosition : POSITION, float4 aTexCoord0 : TEXCOORD0, out float4 oPosition : POSITION,
          out float4 vDepthTexCoord : TEXCOORD0, out float3 vViewRay : TEXCOORD1, out float4 vNoiseTexCoord : TEXCOORD2,
          out float4 vNormalTexCoord : TEXCOORD3)
{
)" VELMO_HV_CLIP("aPosition") R"(    vDepthTexCoord = aTexCoord0 * uVPCustom1;
    vNoiseTexCoord = aTexCoord0 * uVPCustom2;
    vNormalTexCoord = aTexCoord0 * uVPCustom7;
    float4 t = float4(aTexCoord0.xy * uVPCustom0.x + uVPCustom0.y, uVPCustom0.zz);
    float4 r = float4(dot(uVPCustom3, t), dot(uVPCustom4, t), dot(uVPCustom5, t), dot(uVPCustom6, t));
    vViewRay = r.xyz / r.w;
}
)";

// Flat colour of the material emission
const char kVertexFlatColor[] = VELMO_HV_MVP R"(uniform float4 uVPEmissive :register(c37);
[optimizeAutoZ(true)]
void main(float4 aPosition : POSITION, out float4 oPosition : POSITION, out float4 vColor : COLOR0)
{
)" VELMO_HV_CLIP("aPosition") R"(    vColor = uVPEmissive;
}
)";

// 4-tap downsample, and with a fifth coordinate for a second input
#define VELMO_HV_DOWNSAMPLE(DECLS, OUTPUTS, CODE) VELMO_HV_MVP "uniform float4 uVPCustom0 :register(c64);\n" \
    "uniform float4 uVPCustom1 :register(c65);\n" \
    "uniform float4 uVPCustom2 :register(c66);\n" \
    "uniform float4 uVPCustom3 :register(c67);\n" \
    "uniform float4 uVPCustom4 :register(c68);\n" DECLS "void main(float4 aPosition : POSITION, float4 aTexCoord0 : TEXCOORD0, out float4 oPosition : POSITION,\n" \
    "          out float4 vTexCoord0 : TEXCOORD0, out float4 vTexCoord1 : TEXCOORD1, out float4 vTexCoord2 : TEXCOORD2,\n" \
    "          out float4 vTexCoord3 : TEXCOORD3" OUTPUTS ")\n" \
    "{\n" VELMO_HV_CLIP("aPosition") "    vTexCoord0 = aTexCoord0 * uVPCustom4 + uVPCustom0;\n" \
    "    vTexCoord1 = aTexCoord0 * uVPCustom4 + uVPCustom1;\n" \
    "    vTexCoord2 = aTexCoord0 * uVPCustom4 + uVPCustom2;\n" \
    "    vTexCoord3 = aTexCoord0 * uVPCustom4 + uVPCustom3;\n" CODE "}\n"
// All four coordinates share the scale of custom 4 and differ only in their offsets, customs 0 to
// 3. With scale 1 and x offsets of -0.01 and 0.01, an input of 0.5 gives taps at 0.49 and 0.51.
// The sums cover all four components, so z and w of the customs reach the outputs too. The empty
// arguments add nothing to the text.
const char kVertexDownsample[] = VELMO_HV_DOWNSAMPLE("", "", "");
// The fifth coordinate has a scale of its own in custom 5 and no offset, so the second input can
// cover a different part of its texture and is read at the unshifted position. Custom 5 is
// declared only in this variant, which leaves the other one without c69.
const char kVertexDownsample2[] = VELMO_HV_DOWNSAMPLE("uniform float4 uVPCustom5 :register(c69);\n", ", out float4 vTexCoord4 : TEXCOORD4",
    "    vTexCoord4 = aTexCoord0 * uVPCustom5;\n");

}}} // namespace Corvane::EngineCore::HlslProgramTexts
