// Stored HLSL texts of the shadow receivers 10 to 49, made at compile time by one function of the
// variant (maps, eye normal, bone weights): constants of the program image. A receiver writes the
// clip position, one shadow-map coordinate per map (the four texture-generation rows of the map
// dotted with the skinned position) on TEXCOORD0 up, the eye position on the next and the eye normal
// on the one after.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXHlslProgramTexts.h"

namespace Corvane { namespace EngineCore { namespace HlslProgramTexts {

namespace {

struct ReceiverText
{
    char        a[4096] = { };
    uint32_t    n = 0;

    constexpr void Put( const char *p )         { while (*p) a[n++] = *p++; }
    constexpr void Put( uint32_t i )
    {
        char d[12] = { };
        int k = 0;
        do { d[k++] = char('0' + i % 10); i /= 10; } while (i != 0);
        while (k > 0) a[n++] = d[--k];
    }
};

constexpr const char kXyzw[] = "xyzw";

// m maps (1-4), n = 1 with the eye normal, w bone weights (0 unskinned)
constexpr ReceiverText MakeReceiver( uint32_t m, uint32_t n, uint32_t w )
{
    ReceiverText t;
    for (uint32_t r = 0; r < 4; ++r) { t.Put("uniform float4 uVPModelViewRow"); t.Put(r); t.Put(" :register(c"); t.Put(r); t.Put(");\n"); }
    if (n)
        for (uint32_t r = 0; r < 3; ++r) { t.Put("uniform float4 uVPModelViewITRow"); t.Put(r); t.Put(" :register(c"); t.Put(4 + r); t.Put(");\n"); }
    for (uint32_t r = 0; r < 4; ++r) { t.Put("uniform float4 uVPModelViewProjRow"); t.Put(r); t.Put(" :register(c"); t.Put(7 + r); t.Put(");\n"); }
    for (uint32_t k = 0; k < m; ++k)
        for (uint32_t r = 0; r < 4; ++r)
        {
            t.Put("uniform float4 uVPTexGen"); t.Put(k); t.Put("Row"); t.Put(r); t.Put(" :register(c"); t.Put(12 + 4 * r + k); t.Put(");\n");
        }
    if (w) t.Put("uniform float4 uVPSkinMatrices[180] :register(c72);\n");
    // Skinned receivers of three and four maps leave the depth-order hint out
    if (w == 0 || m <= 2) t.Put("[optimizeAutoZ(true)]\n");
    t.Put("void main(float4 aPosition : POSITION");
    if (n) t.Put(", float4 aNormal : NORMAL");
    if (w) t.Put(", float4 aWeight : BLENDWEIGHT, uint4 aMatrix : BLENDINDICES");
    t.Put(", out float4 oPosition : POSITION");
    for (uint32_t k = 0; k < m; ++k) { t.Put(", out float4 vTexCoord"); t.Put(k); t.Put(" : TEXCOORD"); t.Put(k); }
    t.Put(", out float4 vEyePos : TEXCOORD"); t.Put(m);
    if (n) { t.Put(", out float3 vNormal : TEXCOORD"); t.Put(m + 1); }
    t.Put(")\n{\n");
    if (w)
    {
        // Three rows per bone: the indices times 3 select them
        t.Put("    uint4 i = aMatrix * 3;\n");
        t.Put("    float4 p = float4(0.0f, 0.0f, 0.0f, aPosition.w);\n");
        if (n) t.Put("    float3 q = float3(0.0f, 0.0f, 0.0f);\n");
        for (uint32_t b = 0; b < w; ++b)
        {
            const char c[2] = { kXyzw[b], 0 };
            t.Put("    p.xyz += aWeight."); t.Put(c); t.Put(" * float3(dot(uVPSkinMatrices[i."); t.Put(c); t.Put("], aPosition), dot(uVPSkinMatrices[i.");
            t.Put(c); t.Put(" + 1], aPosition), dot(uVPSkinMatrices[i."); t.Put(c); t.Put(" + 2], aPosition));\n");
            if (n)
            {
                t.Put("    q += aWeight."); t.Put(c); t.Put(" * float3(dot(uVPSkinMatrices[i."); t.Put(c); t.Put("].xyz, aNormal.xyz), dot(uVPSkinMatrices[i.");
                t.Put(c); t.Put(" + 1].xyz, aNormal.xyz), dot(uVPSkinMatrices[i."); t.Put(c); t.Put(" + 2].xyz, aNormal.xyz));\n");
            }
        }
    }
    else
    {
        t.Put("    float4 p = aPosition;\n");
        if (n) t.Put("    float3 q = aNormal.xyz;\n");
    }
    t.Put("    oPosition = float4(dot(uVPModelViewProjRow0, p), dot(uVPModelViewProjRow1, p), dot(uVPModelViewProjRow2, p), dot(uVPModelViewProjRow3, p));\n");
    for (uint32_t k = 0; k < m; ++k)
    {
        t.Put("    vTexCoord"); t.Put(k); t.Put(" = float4(");
        for (uint32_t r = 0; r < 4; ++r)
        {
            t.Put(r ? ", dot(uVPTexGen" : "dot(uVPTexGen"); t.Put(k); t.Put("Row"); t.Put(r); t.Put(", p)");
        }
        t.Put(");\n");
    }
    t.Put("    vEyePos = float4(dot(uVPModelViewRow0, p), dot(uVPModelViewRow1, p), dot(uVPModelViewRow2, p), dot(uVPModelViewRow3, p));\n");
    if (n) t.Put("    vNormal = float3(dot(uVPModelViewITRow0.xyz, q), dot(uVPModelViewITRow1.xyz, q), dot(uVPModelViewITRow2.xyz, q));\n");
    t.Put("}\n");
    return t;
}

struct ReceiverTable
{
    ReceiverText a[40];
    constexpr ReceiverTable( )
    {
        for (uint32_t m = 1; m <= 4; ++m)
            for (uint32_t n = 0; n <= 1; ++n)
                for (uint32_t w = 0; w <= 4; ++w)
                    a[ShadowReceiverNumberOf(m, n, w) - 10] = MakeReceiver(m, n, w);
    }
    static constexpr uint32_t ShadowReceiverNumberOf( uint32_t m, uint32_t n, uint32_t w )
    {
        return w == 0 ? 10 + 2 * (m - 1) + n : 18 + 8 * (m - 1) + 4 * n + (w - 1);
    }
};

constexpr ReceiverTable kReceivers;

} // namespace

uint32_t ShadowReceiverNumber( uint32_t m, uint32_t n, uint32_t w )
{
    return ReceiverTable::ShadowReceiverNumberOf(m, n, w);
}

const char *ShadowReceiverText( uint32_t iNumber )
{
    return iNumber >= 10 && iNumber <= 49 ? kReceivers.a[iNumber - 10].a : "";
}

}}} // namespace Corvane::EngineCore::HlslProgramTexts
