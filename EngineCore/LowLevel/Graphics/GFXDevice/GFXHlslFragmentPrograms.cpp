// Stored HLSL texts of the special fragment programs of the post effects, the ocean, 2D elements and
// particles, constants of the program image. Each computes what the assembly program of the same
// number computes, on 2D textures; custom parameters sit in uFPCustomN (c5 + N), samplers in s0-s7.
// Colour-only effects run in half precision.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXHlslProgramTexts.h"

namespace Corvane { namespace EngineCore { namespace HlslProgramTexts {

namespace {

#define VELMO_HF_C(N, R) "uniform float4 uFPCustom" #N " :register(c" #R ");\n"
#define VELMO_HF_H(N, R) "uniform half4 uFPCustom" #N " :register(c" #R ");\n"
#define VELMO_HF_S(N) "uniform sampler2D uFPTexture" #N " :register(s" #N ");\n"
#define VELMO_HF_TEXLOD "#ifdef __NO_TEXLOD__\n#define tex2Dlod(s, t) tex2D(s, (t).xy)\n#endif\n"

// 0 luminance: dot(rgb, c0.rgb), alpha c0.w
const char kLuminance[] = VELMO_HF_C(0, 5) VELMO_HF_S(0) R"(float4 main(float4 vTexCoord0 : TEXCOORD0) : COLOR
{
    float4 c = tex2D(uFPTexture0, vTexCoord0.xy);
    return float4(dot(c.rgb, uFPCustom0.rgb).xxx, uFPCustom0.w);
}
)";

// 1 monochrome: grey tinted by c0, alpha c0.w
const char kMonochrome[] = VELMO_HF_C(0, 5) VELMO_HF_S(0) R"(static const float3 kGrey = float3( 0.299f, 0.587f, 0.114f );
float4 main(float4 vTexCoord0 : TEXCOORD0) : COLOR
{
    float4 c = tex2D(uFPTexture0, vTexCoord0.xy);
    return float4(dot(c.rgb, kGrey) * uFPCustom0.rgb, uFPCustom0.w);
}
)";

// 2 contrast: saturate((colour - c0) x c1 + colour), alpha 1
const char kContrast[] = VELMO_HF_C(0, 5) VELMO_HF_C(1, 6) VELMO_HF_S(0) R"(float4 main(float4 vTexCoord0 : TEXCOORD0) : COLOR
{
    float4 c = tex2D(uFPTexture0, vTexCoord0.xy);
    return float4(saturate((c.rgb - uFPCustom0.rgb) * uFPCustom1.rgb + c.rgb), 1.0f);
}
)";

// 3 blur: seven taps weighted c0.w, c0.z, c0.y, c0.x, c0.y, c0.z, c0.w; alpha c1.w
const char kBlur[] = VELMO_HF_C(0, 5) VELMO_HF_C(1, 6) VELMO_HF_S(0) R"(float4 main(float4 vTexCoord0 : TEXCOORD0, float4 vTexCoord1 : TEXCOORD1, float4 vTexCoord2 : TEXCOORD2,
            float4 vTexCoord3 : TEXCOORD3, float4 vTexCoord4 : TEXCOORD4, float4 vTexCoord5 : TEXCOORD5,
            float4 vTexCoord6 : TEXCOORD6) : COLOR
{
    float4 r = tex2D(uFPTexture0, vTexCoord0.xy) * uFPCustom0.w;
    r += tex2D(uFPTexture0, vTexCoord1.xy) * uFPCustom0.z;
    r += tex2D(uFPTexture0, vTexCoord2.xy) * uFPCustom0.y;
    r += tex2D(uFPTexture0, vTexCoord3.xy) * uFPCustom0.x;
    r += tex2D(uFPTexture0, vTexCoord4.xy) * uFPCustom0.y;
    r += tex2D(uFPTexture0, vTexCoord5.xy) * uFPCustom0.z;
    r += tex2D(uFPTexture0, vTexCoord6.xy) * uFPCustom0.w;
    return float4(r.rgb, uFPCustom1.w);
}
)";

// 6 copy: rgb of texture 0, alpha c0.w
const char kCopy[] = VELMO_HF_C(0, 5) VELMO_HF_S(0) R"(float4 main(float4 vTexCoord0 : TEXCOORD0) : COLOR
{
    return float4(tex2D(uFPTexture0, vTexCoord0.xy).rgb, uFPCustom0.w);
}
)";

// High-pass: t = mix(c1.w, rgb, luminance by c1.rgb); components below c0.x become 0
#define VELMO_HF_HIGH_PASS(T) "    " T " l = dot(c.rgb, uFPCustom1.rgb);\n" \
    "    c.rgb = lerp(l.xxx, c.rgb, uFPCustom1.w);\n" \
    "    c.rgb *= step(uFPCustom0.x, c.rgb);\n"

// 7 high-pass, alpha c0.w
const char kHighPass[] = VELMO_HF_C(0, 5) VELMO_HF_C(1, 6) VELMO_HF_S(0) R"(float4 main(float4 vTexCoord0 : TEXCOORD0) : COLOR
{
    float4 c = tex2D(uFPTexture0, vTexCoord0.xy);
)" VELMO_HF_HIGH_PASS("float") R"(    return float4(c.rgb, uFPCustom0.w);
}
)";

// 8 saturation: texture 0 + c0 x texture 1, alpha c0.w
const char kSaturation[] = VELMO_HF_C(0, 5) VELMO_HF_S(0) VELMO_HF_S(1) R"(float4 main(float4 vTexCoord0 : TEXCOORD0) : COLOR
{
    float4 c = tex2D(uFPTexture0, vTexCoord0.xy) + tex2D(uFPTexture1, vTexCoord0.xy) * uFPCustom0;
    return float4(c.rgb, uFPCustom0.w);
}
)";

// 9 depth blend: colour of texture 0; d = c3.z / (depth x c3.y + c3.x),
// alpha = saturate(c1.z - saturate(d x c0.x) + saturate(d - c1.y) x c1.x) x c0.w
const char kDepthBlend[] = VELMO_HF_C(0, 5) VELMO_HF_C(1, 6) VELMO_HF_C(3, 8) VELMO_HF_S(0) VELMO_HF_S(1) R"(float4 main(float4 vTexCoord0 : TEXCOORD0) : COLOR
{
    float4 c = tex2D(uFPTexture0, vTexCoord0.xy);
    float d = uFPCustom3.z / (tex2D(uFPTexture1, vTexCoord0.xy).x * uFPCustom3.y + uFPCustom3.x);
    float a = saturate(uFPCustom1.z - saturate(d * uFPCustom0.x) + saturate(d - uFPCustom1.y) * uFPCustom1.x);
    return float4(c.rgb, a * uFPCustom0.w);
}
)";

// 10 velocity blur: the pixel's world position rebuilt from its depth through the inverse current
// view-projection (customs 6-9), projected by the previous one (customs 2-5); eight decreasing
// weights along the screen velocity x c1.x
const char kVelocityBlur[] = VELMO_HF_C(1, 6) VELMO_HF_C(2, 7) VELMO_HF_C(3, 8) VELMO_HF_C(5, 10)
    VELMO_HF_C(6, 11) VELMO_HF_C(7, 12) VELMO_HF_C(8, 13) VELMO_HF_C(9, 14) VELMO_HF_S(0) VELMO_HF_S(1) R"(static const float4 kWeights0 = float4( 0.285f, 0.213f, 0.160f, 0.120f );
static const float4 kWeights1 = float4( 0.089f, 0.067f, 0.044f, 0.022f );
float4 main(float4 vTexCoord0 : TEXCOORD0) : COLOR
{
    float depth = tex2D(uFPTexture1, vTexCoord0.xy).x;
    float4 p = float4(vTexCoord0.xy * uFPCustom1.w - uFPCustom1.z, depth * uFPCustom1.w - uFPCustom1.z, uFPCustom1.z);
    float4 w = float4(dot(uFPCustom6, p), dot(uFPCustom7, p), dot(uFPCustom8, p), dot(uFPCustom9, p));
    w = float4(w.xyz / w.w, uFPCustom1.z);
    float3 q = float3(dot(uFPCustom2, w), dot(uFPCustom3, w), dot(uFPCustom5, w));
    float2 prev = q.xy / q.z * uFPCustom1.y + uFPCustom1.y;
    float2 vel = (vTexCoord0.xy - prev) * uFPCustom1.x;
    float2 uv = vTexCoord0.xy;
    float4 r = tex2D(uFPTexture0, uv) * kWeights0.x;
    uv += vel; r += tex2D(uFPTexture0, uv) * kWeights0.y;
    uv += vel; r += tex2D(uFPTexture0, uv) * kWeights0.z;
    uv += vel; r += tex2D(uFPTexture0, uv) * kWeights0.w;
    uv += vel; r += tex2D(uFPTexture0, uv) * kWeights1.x;
    uv += vel; r += tex2D(uFPTexture0, uv) * kWeights1.y;
    uv += vel; r += tex2D(uFPTexture0, uv) * kWeights1.z;
    uv += vel; r += tex2D(uFPTexture0, uv) * kWeights1.w;
    return r;
}
)";

// 11 distortion: coordinates displaced by (cos, sin) of coordinate x c0.xy + c0.z, amount c0.w,
// faded to nothing at the edges by c1
const char kDistortion[] = VELMO_HF_C(0, 5) VELMO_HF_C(1, 6) VELMO_HF_S(0) R"(float4 main(float4 vTexCoord0 : TEXCOORD0) : COLOR
{
    float2 a = vTexCoord0.yx * uFPCustom0.yx + uFPCustom0.z;
    float2 d = float2(cos(a.x), sin(a.y));
    float2 e = saturate((uFPCustom1.z - abs(vTexCoord0.xy * uFPCustom1.x + uFPCustom1.y)) * uFPCustom1.w);
    return tex2D(uFPTexture0, d * (e.x * e.y * uFPCustom0.w) + vTexCoord0.xy);
}
)";

// 12 distortion map: coordinates displaced by texture 1 (value x c1.x + c1.y, amount c0.z)
const char kDistortionMap[] = VELMO_HF_H(0, 5) VELMO_HF_H(1, 6) VELMO_HF_S(0) VELMO_HF_S(1) R"(half4 main(half4 vTexCoord0 : TEXCOORD0, half4 vTexCoord1 : TEXCOORD1) : COLOR
{
    half2 d = tex2D(uFPTexture1, vTexCoord1.xy).xy * uFPCustom1.x + uFPCustom1.y;
    return tex2D(uFPTexture0, d * uFPCustom0.z + vTexCoord0.xy);
}
)";

// 37 depth outline: linear depth 1 / (depth x c0.y + c0.x) of the centre and of the neighbours at
// +- c3 and +- c5; an edge where |sum of the neighbours - 4 x centre| exceeds the centre depth x c2.w,
// faded by c2.z - saturate((depth - c2.x) x c2.y); colour c1.rgb, alpha edge x c1.w
const char kDepthOutline[] = VELMO_HF_H(0, 5) VELMO_HF_H(1, 6) VELMO_HF_H(2, 7) VELMO_HF_H(3, 8) VELMO_HF_H(5, 10) VELMO_HF_S(0) R"(half4 main(half4 vTexCoord0 : TEXCOORD0) : COLOR
{
    half c = 1.0h / (tex2D(uFPTexture0, vTexCoord0.xy).x * uFPCustom0.y + uFPCustom0.x);
    half4 n = half4(tex2D(uFPTexture0, vTexCoord0.xy + uFPCustom3.xy).x, tex2D(uFPTexture0, vTexCoord0.xy - uFPCustom3.xy).x,
                    tex2D(uFPTexture0, vTexCoord0.xy + uFPCustom5.xy).x, tex2D(uFPTexture0, vTexCoord0.xy - uFPCustom5.xy).x);
    n = 1.0h / (n * uFPCustom0.y + uFPCustom0.x);
    half edge = c * uFPCustom2.w < abs(dot(n, 1.0h) - 4.0h * c) ? 1.0h : 0.0h;
    half fade = saturate(uFPCustom2.z - saturate((c - uFPCustom2.x) * uFPCustom2.y));
    return half4(uFPCustom1.rgb, edge * fade * uFPCustom1.w);
}
)";

// Ocean surface: 0 normal map, 1 foam map, 2 reflection, 3 refraction; with a depth texture, depth
// on 0 and the others one unit up. Fresnel by c2 (power, bias, full reflection distance) mixes the
// reflection (tinted by c1) with the refraction; foam by the vertex foam amount; fog by c8
#define VELMO_HF_OCEAN(DECLS, INPUTS, S_NORMAL, S_FOAM, S_REFL, DEPTH_CODE, REFRACTION_CODE, ALPHA_CODE) \
    VELMO_HF_C(0, 5) VELMO_HF_C(1, 6) VELMO_HF_C(2, 7) VELMO_HF_C(3, 8) VELMO_HF_C(8, 13) DECLS \
    "float4 main(float4 vColor : COLOR0, float vFogCoord : FOG, float4 vTexCoord0 : TEXCOORD0, float4 vTexCoord1 : TEXCOORD1,\n" \
    "            float4 vTexCoord2 : TEXCOORD2, float4 vTexCoord3 : TEXCOORD3, float4 vNormal : TEXCOORD4, float4 vPos : TEXCOORD5" INPUTS ") : COLOR\n" \
    "{\n" DEPTH_CODE \
    "    float3 bump = tex2D(" S_NORMAL ", vTexCoord2.xy).xyz * 2.0f - 1.0f;\n" \
    "    float4 foam = tex2D(" S_FOAM ", vTexCoord3.xy);\n" \
    "    float3 n = normalize(float3(vNormal.x + bump.x, vNormal.y, vNormal.z + bump.y));\n" \
    "    float3 v = uFPCustom0.xyz - vPos.xyz;\n" \
    "    float dist = length(v);\n" \
    "    float fresnel = saturate(pow(1.0f - saturate(dot(n, v / dist)), uFPCustom2.x) * (1.0f - uFPCustom2.y) + uFPCustom2.y);\n" \
    "    fresnel = max(fresnel, saturate(dist / uFPCustom2.z));\n" \
    "    float4 refl = tex2Dproj(" S_REFL ", float4(bump.xy * uFPCustom3.x * vTexCoord0.w, 0.0f, 0.0f) + vTexCoord0);\n" \
    "    refl.rgb = lerp(uFPCustom1.rgb, refl.rgb, uFPCustom1.w);\n" REFRACTION_CODE \
    "    float4 o = float4(lerp(refr.rgb, refl.rgb, fresnel), 1.0f);\n" \
    "    o.rgb = lerp(o.rgb, foam.rgb, foam.w * vColor.x);\n" \
    "    o.rgb = lerp(uFPCustom8.rgb, o.rgb, exp2(-vFogCoord * uFPCustom8.w));\n" ALPHA_CODE \
    "    return o;\n" \
    "}\n"
#define VELMO_HF_OCEAN_REFRACTION(S) "    float4 refr = tex2Dproj(" S ", float4(bump.xy * uFPCustom3.y * vTexCoord1.w, 0.0f, 0.0f) + vTexCoord1);\n"
#define VELMO_HF_OCEAN_DEPTH_DECLS VELMO_HF_C(4, 9) VELMO_HF_C(5, 10) VELMO_HF_C(6, 11) VELMO_HF_S(0) VELMO_HF_S(1) VELMO_HF_S(2) VELMO_HF_S(3) VELMO_HF_S(4)
#define VELMO_HF_OCEAN_DEPTH_INPUTS ", float4 vTexCoord6 : TEXCOORD6, float4 vEyePos : TEXCOORD7"
// The screen place and the water thickness (scene distance - own distance)
#define VELMO_HF_OCEAN_DEPTH_CODE "    float2 screen = vTexCoord6.xy / vTexCoord6.w * uFPCustom6.xy + uFPCustom5.xy;\n" \
    "    float thickness = 1.0f / (tex2D(uFPTexture0, screen).x * uFPCustom4.y + uFPCustom4.x) + vEyePos.z;\n"
#define VELMO_HF_OCEAN_SHORE "    o.w = saturate(thickness * uFPCustom4.w);\n"

const char kOcean[] = VELMO_HF_OCEAN(VELMO_HF_S(0) VELMO_HF_S(1) VELMO_HF_S(2) VELMO_HF_S(3), "", "uFPTexture0", "uFPTexture1", "uFPTexture2", "",
                                     VELMO_HF_OCEAN_REFRACTION("uFPTexture3"), "");
const char kOceanDepth[] = VELMO_HF_OCEAN(VELMO_HF_OCEAN_DEPTH_DECLS, VELMO_HF_OCEAN_DEPTH_INPUTS, "uFPTexture1", "uFPTexture2", "uFPTexture3",
                                          VELMO_HF_OCEAN_DEPTH_CODE, VELMO_HF_OCEAN_REFRACTION("uFPTexture4"), VELMO_HF_OCEAN_SHORE);
// Refraction from the frame-buffer copy at the same screen place, fogged underwater by c7
const char kOceanDepthRefraction[] = VELMO_HF_OCEAN(VELMO_HF_OCEAN_DEPTH_DECLS VELMO_HF_C(7, 12), VELMO_HF_OCEAN_DEPTH_INPUTS, "uFPTexture1", "uFPTexture2",
    "uFPTexture3", VELMO_HF_OCEAN_DEPTH_CODE,
    "    float4 refr = tex2D(uFPTexture4, bump.xy * uFPCustom3.y * uFPCustom6.xy + screen);\n"
    "    refr.rgb = lerp(uFPCustom7.rgb, refr.rgb, exp2(-thickness * uFPCustom7.w));\n", VELMO_HF_OCEAN_SHORE);

// 40 2D elements, textured: texture 0 x (2, 2, 2, 1) x vColor
const char k2D[] = VELMO_HF_S(0) R"(float4 main(float4 vColor : COLOR0, float4 vTexCoord0 : TEXCOORD0) : COLOR
{
    return tex2D(uFPTexture0, vTexCoord0.xy) * float4( 2.0f, 2.0f, 2.0f, 1.0f ) * vColor;
}
)";

const char kVertexColor[] = R"(float4 main(float4 vColor : COLOR0) : COLOR
{
    return vColor;
}
)";

const char kVertexColor2x[] = R"(float4 main(float4 vColor : COLOR0) : COLOR
{
    return saturate(vColor * float4( 2.0f, 2.0f, 2.0f, 1.0f ));
}
)";

const char kBlack[] = R"(float4 main() : COLOR
{
    return float4( 0.0f, 0.0f, 0.0f, 1.0f );
}
)";

// 44, 65 modulate
const char kModulate[] = VELMO_HF_S(0) R"(float4 main(float4 vColor : COLOR0, float4 vTexCoord0 : TEXCOORD0) : COLOR
{
    return tex2D(uFPTexture0, vTexCoord0.xy) * vColor;
}
)";

// 45 soft particles: texture 0 x vColor, alpha faded by the distance between the particle and the
// scene depth (texture 1 at the particle's clip position mapped by c3.xy, c2.xy, c1.xy), linearised
// as 1 / (c0.x + depth x c0.y); fade c4.x
const char kSoftParticle[] = VELMO_HF_C(0, 5) VELMO_HF_C(1, 6) VELMO_HF_C(2, 7) VELMO_HF_C(3, 8) VELMO_HF_C(4, 9) VELMO_HF_S(0) VELMO_HF_S(1)
    R"(float4 main(float4 vColor : COLOR0, float4 vTexCoord0 : TEXCOORD0, float4 vTexCoord1 : TEXCOORD1, float4 vTexCoord2 : TEXCOORD2) : COLOR
{
    float4 c = tex2D(uFPTexture0, vTexCoord0.xy) * vColor;
    float2 uv = (vTexCoord1.xy / vTexCoord1.w * uFPCustom3.xy + uFPCustom2.xy) * uFPCustom1.xy;
    float d = 1.0f / (tex2D(uFPTexture1, uv).x * uFPCustom0.y + uFPCustom0.x);
    c.a *= saturate((d + vTexCoord2.x) * uFPCustom4.x);
    return c;
}
)";

// 55 2D text: t = texture alpha x vColor alpha; colour mix(t, texture rgb x vColor rgb x 2, white)
const char kText2D[] = VELMO_HF_S(0) R"(float4 main(float4 vColor : COLOR0, float4 vTexCoord0 : TEXCOORD0) : COLOR
{
    float4 c = tex2D(uFPTexture0, vTexCoord0.xy);
    float t = c.a * vColor.a;
    return float4(lerp(float3( 1.0f, 1.0f, 1.0f ), c.rgb * vColor.rgb * 2.0f, t), t);
}
)";

// 57 alpha replicate
const char kAlphaReplicate[] = VELMO_HF_S(0) R"(float4 main(float4 vTexCoord0 : TEXCOORD0) : COLOR
{
    return tex2D(uFPTexture0, vTexCoord0.xy).wwww;
}
)";

// 58 soft shadows: mix(shadow term, c0, opaque white)
const char kSoftShadows[] = VELMO_HF_C(0, 5) VELMO_HF_S(0) R"(float4 main(float4 vTexCoord0 : TEXCOORD0) : COLOR
{
    return lerp(float4( 1.0f, 1.0f, 1.0f, 1.0f ), uFPCustom0, tex2D(uFPTexture0, vTexCoord0.xy).x);
}
)";

// 59 smart blur: seven taps weighted c0.w, c0.z, c0.y, c0.x, c0.y, c0.z, c0.w, each outer tap also by
// c2.x - saturate(|its distance - the centre distance| x c1.y), a distance being the packed depth of
// texture 1 decoded by dot with c2, times c1.x; the sum over the sum of the weights, alpha c1.w
#define VELMO_HF_SMART_TAP(N, W) "    d = tex2Dlod(uFPTexture1, float4(vTexCoord" #N ".xy, 0.0h, 0.0h));\n" \
    "    k = (uFPCustom2.x - saturate(abs(dot(d, uFPCustom2) * uFPCustom1.x - centre) * uFPCustom1.y)) * uFPCustom0." W ";\n" \
    "    acc += tex2Dlod(uFPTexture0, float4(vTexCoord" #N ".xy, 0.0h, 0.0h)) * k;\n" \
    "    sum += k;\n"
const char kSmartBlur[] = VELMO_HF_TEXLOD VELMO_HF_H(0, 5) VELMO_HF_H(1, 6) VELMO_HF_H(2, 7) VELMO_HF_S(0) VELMO_HF_S(1)
    R"(half4 main(half4 vTexCoord0 : TEXCOORD0, half4 vTexCoord1 : TEXCOORD1, half4 vTexCoord2 : TEXCOORD2,
           half4 vTexCoord3 : TEXCOORD3, half4 vTexCoord4 : TEXCOORD4, half4 vTexCoord5 : TEXCOORD5,
           half4 vTexCoord6 : TEXCOORD6) : COLOR
{
    half4 d = tex2Dlod(uFPTexture1, float4(vTexCoord3.xy, 0.0h, 0.0h));
    half centre = dot(d, uFPCustom2) * uFPCustom1.x;
    half4 acc = tex2Dlod(uFPTexture0, float4(vTexCoord3.xy, 0.0h, 0.0h)) * uFPCustom0.x;
    half sum = uFPCustom0.x;
    half k;
)" VELMO_HF_SMART_TAP(0, "w") VELMO_HF_SMART_TAP(1, "z") VELMO_HF_SMART_TAP(2, "y") VELMO_HF_SMART_TAP(4, "y")
   VELMO_HF_SMART_TAP(5, "z") VELMO_HF_SMART_TAP(6, "w") R"(    return half4(acc.rgb / sum, uFPCustom1.w);
}
)";

// 60 colour copy
const char kColorCopy[] = VELMO_HF_S(0) R"(float4 main(float4 vTexCoord0 : TEXCOORD0) : COLOR
{
    return tex2D(uFPTexture0, vTexCoord0.xy);
}
)";

// 61 gamma: rgb raised to c0.x, alpha kept
const char kGamma[] = VELMO_HF_H(0, 5) VELMO_HF_S(0) R"(half4 main(half4 vTexCoord0 : TEXCOORD0) : COLOR
{
    half4 c = tex2D(uFPTexture0, vTexCoord0.xy);
    return half4(pow(c.rgb, uFPCustom0.xxx), c.a);
}
)";

// 62, 63 luma into alpha: rgb = sqrt(rgb), alpha = dot(rgb, luma coefficients)
const char kLumaInAlpha[] = VELMO_HF_S(0) R"(half4 main(half4 vTexCoord0 : TEXCOORD0) : COLOR
{
    half3 c = sqrt(tex2D(uFPTexture0, vTexCoord0.xy).rgb);
    return half4(c, dot(c, half3( 0.299h, 0.587h, 0.114h )));
}
)";

// 64 FXAA on an input whose alpha holds the luma: the four corner lumas give the edge direction; two
// taps along it at -1/6 and +1/6, then a wider pair at -1/2 and +1/2 kept only when its luma stays
// within the range of the corners and the centre. c0.zw is half a texel
const char kFXAA[] = VELMO_HF_TEXLOD VELMO_HF_H(0, 5) VELMO_HF_S(0) R"(half4 main(half4 vPos : TEXCOORD0, half4 vPosPos : TEXCOORD1) : COLOR
{
    half4 l = half4(tex2Dlod(uFPTexture0, float4(vPosPos.xy, 0.0h, 0.0h)).w, tex2Dlod(uFPTexture0, float4(vPosPos.xw, 0.0h, 0.0h)).w,
                    tex2Dlod(uFPTexture0, float4(vPosPos.zy, 0.0h, 0.0h)).w, tex2Dlod(uFPTexture0, float4(vPosPos.zw, 0.0h, 0.0h)).w);
    half4 m = tex2Dlod(uFPTexture0, float4(vPos.xy, 0.0h, 0.0h));
    half2 dir = half2((l.y + l.w) - (l.x + l.z), (l.x + l.y) - (l.z + l.w));
    half reduce = max((l.x + l.y + l.z + l.w) * 0.03125h, 0.0078125h);
    half inv = 1.0h / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * inv, -8.0h, 8.0h) * (uFPCustom0.zw + uFPCustom0.zw);
    half4 a = (tex2Dlod(uFPTexture0, float4(vPos.xy - dir * 0.16666667h, 0.0h, 0.0h))
             + tex2Dlod(uFPTexture0, float4(vPos.xy + dir * 0.16666667h, 0.0h, 0.0h))) * 0.5h;
    half4 b = (tex2Dlod(uFPTexture0, float4(vPos.xy - dir * 0.5h, 0.0h, 0.0h))
             + tex2Dlod(uFPTexture0, float4(vPos.xy + dir * 0.5h, 0.0h, 0.0h))) * 0.5h;
    b = (b + a) * 0.5h;
    half lo = min(min(min(l.x, l.y), min(l.z, l.w)), m.w);
    half hi = max(max(max(l.x, l.y), max(l.z, l.w)), m.w);
    return (b.w < lo || hi < b.w) ? a : b;
}
)";

// 66 monochrome with strength: mix(c0.w, grey x c0, colour), alpha 1
const char kMonochromeMix[] = VELMO_HF_C(0, 5) VELMO_HF_S(0) R"(float4 main(float4 vTexCoord0 : TEXCOORD0) : COLOR
{
    float4 c = tex2D(uFPTexture0, vTexCoord0.xy);
    float3 grey = dot(c.rgb, float3( 0.299f, 0.587f, 0.114f )) * uFPCustom0.rgb;
    return float4(lerp(c.rgb, grey, uFPCustom0.w), 1.0f);
}
)";

// 77 colour grading: the volume at colour x c0.x + c0.y (the texel centres), alpha c0.z
const char kGrading[] = VELMO_HF_H(0, 5) VELMO_HF_S(0) R"(uniform sampler3D uFPTexture1 :register(s1);
half4 main(half4 vTexCoord0 : TEXCOORD0) : COLOR
{
    half4 c = tex2D(uFPTexture0, vTexCoord0.xy);
    return half4(tex3D(uFPTexture1, c.rgb * uFPCustom0.x + uFPCustom0.y).rgb, uFPCustom0.z);
}
)";

// 78 two volumes blended: mix(c1.z, first, second), alpha c0.z
const char kGrading2[] = VELMO_HF_H(0, 5) VELMO_HF_H(1, 6) VELMO_HF_S(0) R"(uniform sampler3D uFPTexture1 :register(s1);
uniform sampler3D uFPTexture2 :register(s2);
half4 main(half4 vTexCoord0 : TEXCOORD0) : COLOR
{
    half4 c = tex2D(uFPTexture0, vTexCoord0.xy);
    half3 a = tex3D(uFPTexture1, c.rgb * uFPCustom0.x + uFPCustom0.y).rgb;
    half3 b = tex3D(uFPTexture2, c.rgb * uFPCustom1.x + uFPCustom1.y).rgb;
    return half4(lerp(b, a, uFPCustom1.z), uFPCustom0.z);
}
)";

// 80 high-pass of two inputs: high-pass of texture 0, then the maximum with texture 1 x c0.w; alpha c0.z
const char kHighPass2[] = VELMO_HF_H(0, 5) VELMO_HF_H(1, 6) VELMO_HF_S(0) VELMO_HF_S(1) R"(half4 main(half4 vTexCoord0 : TEXCOORD0, half4 vTexCoord1 : TEXCOORD1) : COLOR
{
    half4 c = tex2D(uFPTexture0, vTexCoord0.xy);
)" VELMO_HF_HIGH_PASS("half") R"(    c.rgb = max(c.rgb, tex2D(uFPTexture1, vTexCoord1.xy).rgb * uFPCustom0.w);
    return half4(c.rgb, uFPCustom0.z);
}
)";

// 93 accumulation: mix(c0.w, texture 0, texture 1), alpha c0.z
const char kAccumulate[] = VELMO_HF_H(0, 5) VELMO_HF_S(0) VELMO_HF_S(1) R"(half4 main(half4 vTexCoord0 : TEXCOORD0, half4 vTexCoord1 : TEXCOORD1) : COLOR
{
    half3 c = lerp(tex2D(uFPTexture1, vTexCoord1.xy).rgb, tex2D(uFPTexture0, vTexCoord0.xy).rgb, uFPCustom0.w);
    return half4(c, uFPCustom0.z);
}
)";

// 94 bloom composite: c0.x x texture 0 + c0.y x texture 1, alpha c0.z
const char kBloomComposite[] = VELMO_HF_H(0, 5) VELMO_HF_S(0) VELMO_HF_S(1) R"(half4 main(half4 vTexCoord0 : TEXCOORD0, half4 vTexCoord1 : TEXCOORD1) : COLOR
{
    half3 c = tex2D(uFPTexture0, vTexCoord0.xy).rgb * uFPCustom0.x + tex2D(uFPTexture1, vTexCoord1.xy).rgb * uFPCustom0.y;
    return half4(c, uFPCustom0.z);
}
)";

#define VELMO_HF_FOUR_TAPS(T) "    " T "4 c = (tex2D(uFPTexture0, vTexCoord0.xy) + tex2D(uFPTexture0, vTexCoord1.xy)\n" \
    "            + tex2D(uFPTexture0, vTexCoord2.xy) + tex2D(uFPTexture0, vTexCoord3.xy)) * 0.25f;\n"
#define VELMO_HF_FOUR_INPUTS(T) T "4 vTexCoord0 : TEXCOORD0, " T "4 vTexCoord1 : TEXCOORD1, " T "4 vTexCoord2 : TEXCOORD2, " T "4 vTexCoord3 : TEXCOORD3"

// 95 four-tap downsample
const char kDownsample[] = VELMO_HF_S(0) "float4 main(" VELMO_HF_FOUR_INPUTS("float") ") : COLOR\n{\n" VELMO_HF_FOUR_TAPS("float") "    return c;\n}\n";

// 96 downsample and high-pass of two inputs (the second at texcoord 4): as 80 after the average
const char kDownsampleHighPass2[] = VELMO_HF_H(0, 5) VELMO_HF_H(1, 6) VELMO_HF_S(0) VELMO_HF_S(1)
    "half4 main(" VELMO_HF_FOUR_INPUTS("half") ", half4 vTexCoord4 : TEXCOORD4) : COLOR\n{\n" VELMO_HF_FOUR_TAPS("half") VELMO_HF_HIGH_PASS("half")
    R"(    c.rgb = max(c.rgb, tex2D(uFPTexture1, vTexCoord4.xy).rgb * uFPCustom0.w);
    return half4(c.rgb, uFPCustom0.z);
}
)";

// 97 downsample and high-pass: as 7 after the average
const char kDownsampleHighPass[] = VELMO_HF_H(0, 5) VELMO_HF_H(1, 6) VELMO_HF_S(0)
    "half4 main(" VELMO_HF_FOUR_INPUTS("half") ") : COLOR\n{\n" VELMO_HF_FOUR_TAPS("half") VELMO_HF_HIGH_PASS("half")
    R"(    return half4(c.rgb, uFPCustom0.w);
}
)";

struct Entry { uint32_t iNumber; const char *pText; };

// Sorted by number
constexpr Entry kEntries[] =
{
    { 0, kLuminance }, { 1, kMonochrome }, { 2, kContrast }, { 3, kBlur }, { 6, kCopy }, { 7, kHighPass },
    { 8, kSaturation }, { 9, kDepthBlend }, { 10, kVelocityBlur }, { 11, kDistortion }, { 12, kDistortionMap },
    { 37, kDepthOutline }, { 38, kOcean }, { 39, kOceanDepth }, { 40, k2D }, { 41, kVertexColor }, { 42, kVertexColor2x },
    { 43, kBlack }, { 44, kModulate }, { 45, kSoftParticle }, { 55, kText2D }, { 56, kOceanDepthRefraction },
    { 57, kAlphaReplicate }, { 58, kSoftShadows }, { 59, kSmartBlur }, { 60, kColorCopy }, { 61, kGamma },
    { 62, kLumaInAlpha }, { 63, kLumaInAlpha }, { 64, kFXAA }, { 65, kModulate }, { 66, kMonochromeMix },
    { 77, kGrading }, { 78, kGrading2 }, { 80, kHighPass2 }, { 93, kAccumulate }, { 94, kBloomComposite },
    { 95, kDownsample }, { 96, kDownsampleHighPass2 }, { 97, kDownsampleHighPass },
};

} // namespace

const char *SpecialFragmentText( uint32_t iNumber )
{
    for (const Entry &e : kEntries)
        if (e.iNumber == iNumber) return e.pText;
    return ShadowFragmentText(iNumber);
}

}}} // namespace Corvane::EngineCore::HlslProgramTexts
