/*
 * Turns a 64-bit fragment identifier into the text of an ARB fragment program, and into the list
 * of maps that program reads, in texture unit order. FragmentFeatures unpacks the identifier, and
 * both functions decide from its flags and derived tests, which keeps the unit numbers in the text
 * in step with the list. The generator appends the text stage by stage: declarations, base maps,
 * normal, lighting, finishing, outputs. Registers such as rOut0, rTmp0 and rBaseUV carry results
 * between stages, so the stages cannot be reordered freely.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXProgramText.h"

namespace Corvane { namespace EngineCore {

namespace {

// Fields of a generic fragment identifier
struct FragmentFeatures
{
    explicit FragmentFeatures( uint64_t i )
    {
        // Shifts the field down to bit 0 and masks it to its width. For i = 0x300000042, Bits(0,
        // 6) gives effect type 2, Bits(6, 1) gives 1 for vertex alpha and Bits(32, 3) gives 3
        // directional lights. Bits 8, 27 and 51 upwards are not read.
        const auto Bits = [i]( uint32_t iShift, uint32_t iWidth ) { return uint32_t((i >> iShift) & ((uint64_t(1) << iWidth) - 1)); };
        iEffectType         = Bits(0, 6);
        bVertexAlpha        = Bits(6, 1);
        bFramebufferMap     = Bits(7, 1);
        bFog                = Bits(9, 1);
        bAlphaMode3         = Bits(10, 1);
        bEyeNormalToRT1     = Bits(11, 1);
        bPackedDepth        = Bits(12, 1);
        bEyeNormalToRT0     = Bits(13, 1);
        bSpecularMap        = Bits(14, 1);
        bNormalMap          = Bits(15, 1);
        bSharpLighting      = Bits(16, 1);
        bPixelSpecular      = Bits(17, 1);
        bNormalMapMap0UVs   = Bits(18, 1);
        bSpecularMapMap0UVs = Bits(19, 1);
        bMap0Modifier5      = Bits(20, 1);
        bLightMap           = Bits(21, 1);
        bNormalMapAlpha     = Bits(22, 1);
        bAlphaMode2         = Bits(23, 1);
        bFresnelOpacity     = Bits(24, 1);
        bFresnel            = Bits(25, 1);
        bFresnelInvOpacity  = Bits(26, 1);
        bEffectIntensity    = Bits(28, 1);
        bNormalMapIntensity = Bits(29, 1);
        bAlphaTest          = Bits(30, 1);
        bMap1Modifier5      = Bits(31, 1);
        iDirLights          = Bits(32, 3);
        iPntLights          = Bits(35, 4);
        iAttLights          = Bits(39, 4);
        // The strong counts are not extra lights: they say how many lights at the front of the
        // point and attenuated groups use the other falloff curve.
        iPntLightsStrong    = Bits(43, 4);
        iAttLightsStrong    = Bits(47, 4);
    }
    bool    HasFresnel      ( ) const   { return bFresnelOpacity || bFresnel || bFresnelInvOpacity; }
    // Type 10 needs the frame even without a normal map, because it turns the eye vector into
    // tangent space to shift the base coordinates.
    bool    HasTangentFrame ( ) const   { return bNormalMap || iEffectType == 10; }
    // The base coordinates need a register of their own when a light map pushes the base map off
    // unit 0, or when types 5 and 10 compute them.
    bool    HasBaseUV       ( ) const   { return bLightMap || iEffectType == 5 || iEffectType == 10; }
    bool    HasTwoMaps      ( ) const   { return iEffectType >= 2 && iEffectType <= 10; }
    uint32_t NormalLights   ( ) const   { return iDirLights + iPntLights; }
    uint32_t Lights         ( ) const   { return iDirLights + iPntLights + iAttLights; }
    // Attenuated lights ignore the surface normal, so they alone do not cause the normal map to be
    // read, while the specular map is read with a light of any kind.
    bool    ReadsNormalMap  ( ) const   { return bNormalMap && NormalLights() > 0; }
    bool    ReadsSpecularMap( ) const   { return bSpecularMap && Lights() > 0; }

    uint32_t iEffectType, iDirLights, iPntLights, iAttLights, iPntLightsStrong, iAttLightsStrong;
    bool bVertexAlpha, bFramebufferMap, bFog, bAlphaMode3, bEyeNormalToRT1, bPackedDepth, bEyeNormalToRT0, bSpecularMap;
    bool bNormalMap, bSharpLighting, bPixelSpecular, bNormalMapMap0UVs, bSpecularMapMap0UVs, bMap0Modifier5, bLightMap;
    bool bNormalMapAlpha, bAlphaMode2, bFresnelOpacity, bFresnel, bFresnelInvOpacity, bEffectIntensity, bNormalMapIntensity;
    bool bAlphaTest, bMap1Modifier5;
};

} // namespace

// Must take the same decisions in the same order as the generator's unit counter. With a light
// map, type 5, a normal map and one directional light, the result is light 0, effect 1, base 2,
// normal 3.
GFXDevice::ProgramUnits GFXDevice::GetGenericFragmentProgramUnits( uint64_t iId )
{
    // Unit order: light map, the effect type's maps, normal map, specular map (each only when the
    // program reads it); every listed map takes the next unit whether or not it can be bound
    const FragmentFeatures f(iId);
    ProgramUnits o;
    // Appends at iCount, so it relies on a new ProgramUnits starting at zero. At most five maps
    // are added: light, two for the effect type, normal and specular.
    auto Add = [&o]( ProgramMap e ) { o.aMaps[o.iCount++] = e; };
    if (f.bLightMap) Add(kProgramMapLight);
    // Types 5 and 10 put the effect map first because its sample offsets the coordinates used to
    // read the base map. Types 0 and above 10 add nothing here.
    if (f.iEffectType == 1) Add(kProgramMapBase);
    else if (f.iEffectType == 5 || f.iEffectType == 10) { Add(kProgramMapEffect); Add(kProgramMapBase); }
    else if (f.HasTwoMaps()) { Add(kProgramMapBase); Add(kProgramMapEffect); }
    if (f.ReadsNormalMap()) Add(kProgramMapNormal);
    if (f.ReadsSpecularMap()) Add(kProgramMapSpecular);
    return o;
}

// The text is built in aProgramText, which is not local to the call, so a later call writes over
// the earlier text.
const char *GFXDevice::GenGenericFragmentProgramString_ARBFP( uint64_t iId, BitField32 oOptions )
{
    const FragmentFeatures f(iId);
    const bool bDsc         = oOptions.Get(6);
    const bool bNrm         = oOptions.Get(1);
    // Fog has two routes: with option bit 5 the program computes it from its own parameters,
    // otherwise the ARB_fog_exp option line leaves it to the GL.
    const bool bFogMath     = oOptions.Get(5) && f.bFog;
    // TXP divides the coordinates by their last component before sampling, so the modifier bits
    // select projected lookups for each map separately.
    const char *pBaseFetch  = f.bMap0Modifier5 ? "TXP" : "TEX";
    const char *pEffFetch   = f.bMap1Modifier5 ? "TXP" : "TEX";
    // RECT textures are addressed in texels rather than 0 to 1, so the base coordinates must be
    // supplied in that scale when this bit is set.
    const char *pBaseTarget = f.bFramebufferMap ? "RECT" : "2D";
    const bool bFresnel     = f.HasFresnel();
    const bool bTangent     = f.HasTangentFrame();
    const bool bBaseUV      = f.HasBaseUV();
    const uint32_t iType    = f.iEffectType;
    const uint32_t P        = f.iPntLights + f.iAttLights;
    const uint32_t iLights  = f.Lights();
    // Next free texture unit. Each stage that samples a map moves it on, and the later normal and
    // specular fetches take whatever number it has reached.
    uint32_t u              = 0;

    GFXProgramText t(aProgramText, kProgramTextSize, aProgramLine, kProgramLineSize);

    // 1-3. Header, parameters, temporaries
    t.Line("!!ARBfp1.0");
    t.Line("OPTION ARB_precision_hint_fastest;");
    if (f.bEyeNormalToRT1) t.Line("OPTION ARB_draw_buffers;");
    if (f.bFog && !oOptions.Get(5)) t.Line("OPTION ARB_fog_exp;");
    // Holds the straight-ahead normal (0, 0, 1), which only the fresnel term and the normal map
    // intensity blend refer to.
    if (bFresnel || f.bNormalMapIntensity) t.Line("PARAM  uFPConstant0 = { 0.0, 0.0, 1.0, 0.0 };");
    // uFPConstant1 supplies the common numbers: x doubles, y halves, z is the small threshold 0.01
    // and w is one. Changing a component affects many unrelated lines below.
    t.Raw("PARAM  uFPConstant1 = { 2.0, 0.5, 0.01, 1.0 };\nPARAM  uFPAlphaParams  = program.local[0];\nPARAM  uFPEffectParams = program.local[1];\n");
    if (bFogMath) t.Raw("ATTRIB vFogCoord = fragment.fogcoord;\nPARAM uFPFogParams = program.local[2];\n");
    t.Raw("TEMP rOut0;\nTEMP rTmp0;\n");
    if (bBaseUV) t.Line("TEMP rBaseUV;");
    t.Line("ATTRIB vColor = fragment.color;");

    // 4. Eye position
    if (f.bPackedDepth || iType == 10 || P > 0)
    {
        t.Line("ATTRIB vEyePos = fragment.texcoord[7];");
        // Only the half vector of point lights with specular uses the normalized eye position.
        if (f.iPntLights > 0 && f.bPixelSpecular)
        {
            t.Line("TEMP rNormalizedEyePos;");
            if (bNrm) t.Line("NRM rNormalizedEyePos.xyz, vEyePos.xyz;");
            else
            {
                t.Line("DP3 rNormalizedEyePos.w, vEyePos, vEyePos;");
                t.Line("RSQ rNormalizedEyePos.w, rNormalizedEyePos.w;");
                t.Line("MUL rNormalizedEyePos,   vEyePos, rNormalizedEyePos.w;");
            }
        }
    }

    // 5. Tangent frame
    if (bTangent)
    {
        t.Line("TEMP   rNormal;");
        t.Line("TEMP   rBitangent;");
        t.Line("TEMP   rTangent;");
        t.Line("ATTRIB vNormal    = fragment.texcoord[4];");
        t.Line("ATTRIB vTangent   = fragment.texcoord[6];");
        // Option bit 1 chooses a single NRM. The other path does the same for xyz in three steps:
        // squared length, reciprocal square root, then scale.
        if (bNrm)
        {
            t.Line("NRM rNormal.xyz,    vNormal.xyz;");
            t.Line("NRM rTangent.xyz,   vTangent.xyz;");
        }
        else
        {
            t.Line("DP3 rNormal.w,    vNormal,        vNormal;");
            t.Line("RSQ rNormal.w,    rNormal.w;");
            t.Line("MUL rNormal,      vNormal,        rNormal.w;");
            t.Line("DP3 rTangent.w,   vTangent,       vTangent;");
            t.Line("RSQ rTangent.w,   rTangent.w;");
            t.Line("MUL rTangent,     vTangent,       rTangent.w;");
        }
        // The bitangent is rebuilt as a cross product, and vTangent.w scales it, so a sign there
        // can flip it for mirrored texture coordinates.
        t.Line("XPD rBitangent.xyz, rTangent,   rNormal;");
        t.Line("MUL rBitangent.xyz, rBitangent, vTangent.w;");
    }

    // 6-8. Half vector, light map, burst and overlay maps
    if (f.NormalLights() > 0) t.Line("TEMP   rHalf;");
    if (f.bLightMap)
    {
        t.Line("TEMP rLightMap;");
        t.Line("TEX  rLightMap, fragment.texcoord[0], texture[0], 2D;");
        // The light map occupies unit 0, so the maps that follow start at 1: a type 2 program then
        // reads its base from unit 1 and its effect map from unit 2.
        u = 1;
    }
    // The burst and overlay samples are used again only in the finishing stage, and rTmp0 is
    // overwritten before then, so they get their own registers.
    if (iType == 7) t.Line("TEMP rBurstMap;");
    if (iType == 9) t.Line("TEMP rOverlayMap;");

    // 9. Base stage
    const auto BaseFetch = [&]( )
    {
        // Keeping a copy in rBaseUV lets the normal and specular maps reuse the base coordinates
        // later, whatever unit the base map landed on.
        if (bBaseUV)
        {
            t.LineF(iType == 7 ? "MOV  rBaseUV, fragment.texcoord[%u];" : "MOV rBaseUV, fragment.texcoord[%u];", u);
            t.LineF("%s  rOut0, rBaseUV, texture[%u], %s;", pBaseFetch, u, pBaseTarget);
        }
        else t.LineF("%s  rOut0, fragment.texcoord[%u], texture[%u], %s;", pBaseFetch, u, u, pBaseTarget);
    };
    // Taken before the switch moves u on. For types 5 and 10 the roles swap: u is the effect map
    // and this is the base map.
    const uint32_t e = u + 1;       // unit of the second map
    switch (iType)
    {
    case 1:
        BaseFetch();
        u += 1;
        break;
    case 2:
        BaseFetch();
        t.LineF("%s  rTmp0.xyz, fragment.texcoord[%u], texture[%u], 2D;", pEffFetch, e, e);
        // Both blends pull the second map towards white as the mask or intensity falls, so at zero
        // the multiply below leaves the base colour unchanged.
        if (f.bAlphaMode2) t.Line("LRP rTmp0.xyz, rOut0.w, rTmp0, uFPConstant1.wwww;");
        if (f.bEffectIntensity) t.Line("LRP rTmp0.xyz, uFPEffectParams.x, rTmp0, uFPConstant1.wwww;");
        t.Line("MUL  rOut0.xyz, rOut0, rTmp0;");
        u += 2;
        break;
    case 3:
        BaseFetch();
        t.LineF("%s  rTmp0.xyz, fragment.texcoord[%u], texture[%u], 2D;", pEffFetch, e, e);
        // Here the neutral value is the base colour itself, so at zero mask or intensity the
        // vertex alpha blend below mixes two equal colours.
        if (f.bAlphaMode2) t.Line("LRP rTmp0.xyz, rOut0.w, rTmp0, rOut0;");
        if (f.bEffectIntensity) t.Line("LRP rTmp0.xyz, uFPEffectParams.x, rTmp0, rOut0;");
        t.Line("LRP  rOut0.xyz, vColor.w, rOut0, rTmp0;");
        u += 2;
        break;
    case 4:
        BaseFetch();
        t.LineF("%s  rTmp0, fragment.texcoord[%u], texture[%u], 2D;", pEffFetch, e, e);
        if (f.bAlphaMode2) t.Line("MUL rTmp0.w, rOut0.w, rTmp0.w;");
        if (f.bEffectIntensity) t.Line("MUL rTmp0.w, uFPEffectParams.x, rTmp0.w;");
        t.Line("LRP  rOut0.xyz, rTmp0.w, rTmp0, rOut0;");
        u += 2;
        break;
    case 5:
        t.LineF("%s  rOut0, fragment.texcoord[%u], texture[%u], 2D;", pEffFetch, u, u);
        // Gives (r-g, g-r, 0, 0), so a sample with r = 0.75 and g = 0.25 shifts by 0.5 and -0.5
        // times the effect parameters. The zero z and w leave those coordinates intact for a
        // projected fetch.
        t.Line("SUB  rBaseUV, rOut0.xyzw, rOut0.yxzw;");
        t.LineF("MAD  rBaseUV, rBaseUV, uFPEffectParams.xyzz, fragment.texcoord[%u];", e);
        t.LineF("%s  rOut0, rBaseUV, texture[%u], %s;", pBaseFetch, e, pBaseTarget);
        u += 2;
        break;
    case 6:
        BaseFetch();
        t.LineF("%s  rTmp0.xyz, fragment.texcoord[%u], texture[%u], 2D;", pEffFetch, e, e);
        if (f.bAlphaMode2)
        {
            // Base alpha can serve as scratch here because in this mode the finishing stage
            // replaces it with the material alpha.
            if (f.bEffectIntensity) t.Line("MUL rOut0.w, rOut0.w, uFPEffectParams.x;");
            t.Line("MAD rOut0.xyz, rOut0.w, rTmp0, rOut0;");
        }
        else if (f.bEffectIntensity) t.Line("MAD rOut0.xyz, rTmp0, uFPEffectParams.x, rOut0;");
        else t.Line("ADD rOut0.xyz, rTmp0, rOut0;");
        u += 2;
        break;
    case 7:
        BaseFetch();
        t.LineF("%s  rBurstMap, fragment.texcoord[%u], texture[%u], 2D;", pEffFetch, e, e);
        u += 2;
        break;
    case 8:
        BaseFetch();
        t.LineF("%s  rTmp0.w, fragment.texcoord[%u], texture[%u], 2D;", pEffFetch, e, e);
        if (f.bAlphaMode2) t.Line("LRP rTmp0.w, rOut0.w, rTmp0, uFPConstant1.wwww;");
        if (f.bEffectIntensity) t.Line("LRP rTmp0.w, uFPEffectParams.x, rTmp0, uFPConstant1.wwww;");
        t.Line("MUL  rOut0.w, rOut0.w, rTmp0.w;");
        u += 2;
        break;
    case 9:
        BaseFetch();
        t.LineF("%s  rOverlayMap, fragment.texcoord[%u], texture[%u], 2D;", pEffFetch, e, e);
        t.Line("MUL rOut0.w, rOut0.w, rOverlayMap.w;");
        u += 2;
        break;
    case 10:
        t.Line("DP3 rTmp0.x, rTangent,  -vEyePos;");
        t.Line("DP3 rTmp0.y, rBitangent, vEyePos;");
        t.Line("DP3 rTmp0.z, rNormal,    vEyePos;");
        if (bNrm)
        {
            t.Line("NRM rTmp0.xyz, rTmp0.xyz;");
            t.Line("MOV rTmp0.w,   uFPConstant1.w;");
        }
        else
        {
            t.Line("DP3 rTmp0.w, rTmp0, rTmp0;");
            t.Line("RSQ rTmp0.w, rTmp0.w;");
            t.Line("MUL rTmp0,   rTmp0, rTmp0.w;");
        }
        t.LineF("%s  rOut0, fragment.texcoord[%u], texture[%u], 2D;", pEffFetch, u, u);
        // Scales and biases the sampled height, then moves the base coordinates along the
        // tangent-space eye direction by that amount. With scale 0.04, bias -0.02 and a height of
        // 0.5 the shift is zero.
        t.Line("MAD rOut0, rOut0.x, uFPEffectParams.x, uFPEffectParams.y;");
        t.LineF("MAD rBaseUV, rOut0, rTmp0, fragment.texcoord[%u];", e);
        t.LineF("%s  rOut0, rBaseUV, texture[%u], %s;", pBaseFetch, e, pBaseTarget);
        u += 2;
        break;
    default:
        // No map is sampled and u stays put, yet the coordinates are still loaded because a normal
        // or specular map may ask for them.
        if (bBaseUV) t.LineF("MOV rBaseUV, fragment.texcoord[%u];", u);
        t.Line("MOV rOut0, uFPConstant1.w;");
        break;
    }

    // The normal and specular maps read with the base map's coordinates or their own unit's
    const auto MapFetch = [&]( const char *pRegister, bool bMap0UVs )
    {
        // Reading through rBaseUV means that any offset made by types 5 or 10 also moves these
        // maps, keeping them aligned with the base map.
        if (bMap0UVs && bBaseUV) t.LineF("%s %s, rBaseUV, texture[%u], 2D;", pBaseFetch, pRegister, u);
        else if (bMap0UVs)       t.LineF("%s %s, fragment.texcoord[0], texture[%u], 2D;", pBaseFetch, pRegister, u);
        else                     t.LineF("TEX %s, fragment.texcoord[%u], texture[%u], 2D;", pRegister, u, u);
        u += 1;
    };

    // 10. Eye-space normal
    if (bFresnel || iType == 10 || iLights > 0 || f.bEyeNormalToRT0 || f.bEyeNormalToRT1)
    {
        t.Line("TEMP rEyeSpaceNormal;");
        if (f.ReadsNormalMap())
        {
            if (f.bNormalMapAlpha)
            {
                t.Line("TEMP rNormalMapHD;");
                MapFetch("rNormalMapHD", f.bNormalMapMap0UVs);
                // The swizzle takes x from alpha and y from green, then maps 0..1 to -1..1. z is
                // rebuilt as the square root of 1 - x*x - y*y: for x = 0.6 and y = 0, RSQ of 0.64
                // gives 1.25 and RCP gives 0.8.
                t.Line("MAD rEyeSpaceNormal, rNormalMapHD.wyzx, uFPConstant1.x, -uFPConstant1.w;");
                t.Line("MAD rEyeSpaceNormal.z, -rEyeSpaceNormal.x, rEyeSpaceNormal.x, uFPConstant1.w;");
                t.Line("MAD rEyeSpaceNormal.z, -rEyeSpaceNormal.y, rEyeSpaceNormal.y, rEyeSpaceNormal.z;");
                t.Line("RSQ rEyeSpaceNormal.z, rEyeSpaceNormal.z;");
                t.Line("RCP rEyeSpaceNormal.z, rEyeSpaceNormal.z;");
            }
            else
            {
                t.Line("TEMP rNormalMap;");
                MapFetch("rNormalMap", f.bNormalMapMap0UVs);
                t.Line("MAD rEyeSpaceNormal, rNormalMap, uFPConstant1.x, -uFPConstant1.w;");
            }
            // Intensity 1 keeps the sampled normal, and 0 flattens it to (0, 0, 1).
            if (f.bNormalMapIntensity) t.Line("LRP rEyeSpaceNormal, uFPEffectParams.w, rEyeSpaceNormal, uFPConstant0;");
        }
        else
        {
            // The tangent frame stage has already declared vNormal when it ran, and a name may be
            // declared only once in a program.
            if (!bTangent) t.Line("ATTRIB vNormal = fragment.texcoord[4];");
            t.Line("MOV rEyeSpaceNormal, vNormal;");
        }
        if (bTangent)
        {
            // Sums tangent * x, bitangent * y and normal * z. x must be read last, since the final
            // MAD overwrites the register that holds it.
            t.Line("MUL rTmp0.xyz, rNormal, rEyeSpaceNormal.z;");
            t.Line("MAD rTmp0.xyz, rBitangent, rEyeSpaceNormal.y, rTmp0;");
            t.Line("MAD rEyeSpaceNormal.xyz, rTangent, rEyeSpaceNormal.x, rTmp0;");
        }
        if (bNrm) t.Line("NRM rEyeSpaceNormal.xyz, rEyeSpaceNormal.xyz;");
        else
        {
            t.Line("DP3 rEyeSpaceNormal.w,  rEyeSpaceNormal, rEyeSpaceNormal;");
            t.Line("RSQ rEyeSpaceNormal.w,  rEyeSpaceNormal.w;");
            t.Line("MUL rEyeSpaceNormal,    rEyeSpaceNormal, rEyeSpaceNormal.w;");
        }
        if (bFresnel)
        {
            t.Line("TEMP rFresnelTerm;");
            // The term is (1 - z) squared, with z clamped to 0..1: a normal facing along z gives
            // 0, z = 0.5 gives 0.25 and an edge-on one gives 1.
            t.Line("DP3_SAT rFresnelTerm.x, rEyeSpaceNormal, uFPConstant0;");
            t.Line("SUB rFresnelTerm.x, uFPConstant1.w, rFresnelTerm.x;");
            t.Line("MUL rFresnelTerm.x, rFresnelTerm.x, rFresnelTerm.x;");
        }
    }

    // 11-12. Lighting
    if (iLights > 0)
    {
        t.Line("TEMP   rTmp1;");
        t.Line("TEMP   rTmp2;");
        if (f.bPixelSpecular) t.Line("PARAM  uFPSpecular  = program.local[3];");
        if (P > 0) t.Line("TEMP   rTmp4;");
        if (f.bSpecularMap)
        {
            t.Line("TEMP rSpecularMap;");
            MapFetch("rSpecularMap", f.bSpecularMapMap0UVs);
        }
        // rTmp2 is the running light sum and starts from the vertex colour. For each light rTmp0.y
        // holds the diffuse factor, rTmp0.z the specular factor and rTmp1 the coloured diffuse
        // result.
        t.Line("MOV rTmp2.xyz, vColor;");
        const auto Accumulate = [&]( bool bSpecular )
        {
            // With a specular map, diffuse is added and clamped first, because rTmp1 is then
            // reused for the tinted highlight. The path without a map overwrites rTmp0, which is
            // fine only because each light computes its factors anew.
            if (bSpecular && f.bSpecularMap)
            {
                t.Line("ADD_SAT rTmp2.xyz, rTmp1, rTmp2;");
                t.Line("MUL     rTmp1.xyz, rSpecularMap, uFPSpecular;");
                t.Line("MAD     rTmp2.xyz, rTmp0.z, rTmp1, rTmp2;");
            }
            else if (bSpecular)
            {
                t.Line("MAD     rTmp0.xyz, rTmp0.z, uFPSpecular, rTmp1;");
                t.Line("ADD     rTmp2.xyz, rTmp0, rTmp2;");
            }
            else t.Line("ADD rTmp2.xyz, rTmp1, rTmp2;");
        };
        for (uint32_t n = 0; n < f.iDirLights; ++n)
        {
            // Directional lights take three parameters each from slot 5: direction, half vector,
            // colour. Light 1 therefore uses slots 8, 9 and 10.
            t.LineF("PARAM  uFPLight%uDir  = program.local[%u];", n, 5 + 3 * n);
            if (f.bPixelSpecular)
            {
                t.LineF("PARAM  uFPLight%uHalf = program.local[%u];", n, 6 + 3 * n);
                t.LineF("DP3_SAT rTmp0.y, rEyeSpaceNormal, uFPLight%uDir;", n);
                t.LineF("DP3_SAT rTmp0.z, rEyeSpaceNormal, uFPLight%uHalf;", n);
                t.Line("POW     rTmp0.z, rTmp0.z, uFPSpecular.w;");
            }
            else t.LineF("DP3_SAT rTmp0.y, rEyeSpaceNormal, uFPLight%uDir;", n);
            if (f.bSharpLighting)
            {
                // Turns the smooth factor into a hard step: 0.3 becomes 1 and 0.005 becomes 0.
                t.Line("SGE rTmp0.y, rTmp0.y, uFPConstant1.z;");
                if (f.bPixelSpecular) t.Line("SGE rTmp0.z, rTmp0.z, uFPConstant1.z;");
            }
            t.LineF("PARAM  uFPLight%uColor = program.local[%u];", n, 7 + 3 * n);
            t.LineF("MUL rTmp1, uFPLight%uColor, rTmp0.y;", n);
            Accumulate(f.bPixelSpecular);
        }
        for (uint32_t m = 0; m < P; ++m)
        {
            const uint32_t n = f.iDirLights + m;
            const bool bPoint  = m < f.iPntLights;
            // Lights run point first, then attenuated. With 3 point lights of which 1 is strong,
            // and 2 strong attenuated lights, m = 0, 3 and 4 are strong.
            const bool bStrong = bPoint ? m < f.iPntLightsStrong : m < f.iPntLights + f.iAttLightsStrong;
            // These lights take two parameters each after the directional block. With 2
            // directional lights, m = 1 has its position in slot 13 and its colour in slot 14.
            t.LineF("PARAM  uFPLight%uPos  = program.local[%u];", n, 3 * f.iDirLights + 5 + 2 * m);
            t.LineF("SUB rTmp4.xyz,   uFPLight%uPos, vEyePos;", n);
            t.Line("DP3 rTmp4.w, rTmp4, rTmp4;");
            t.Line("RSQ rTmp4.w, rTmp4.w;");
            if (bPoint)
            {
                t.Line("MUL rTmp1, rTmp4, rTmp4.w;");
                if (f.bPixelSpecular)
                {
                    // The eye position points from the eye to the surface, so subtracting it adds
                    // the direction back to the viewer.
                    t.Line("SUB rHalf.xyz, rTmp1, rNormalizedEyePos;");
                    if (bNrm) t.Line("NRM rHalf.xyz, rHalf.xyz;");
                    else
                    {
                        t.Line("DP3 rHalf.w, rHalf,       rHalf;");
                        t.Line("RSQ rHalf.w, rHalf.w;");
                        t.Line("MUL rHalf,   rHalf,       rHalf.w;");
                    }
                    t.Line("DP3_SAT rTmp0.y, rEyeSpaceNormal, rTmp1;");
                    t.Line("DP3_SAT rTmp0.z, rEyeSpaceNormal, rHalf;");
                    t.Line("POW     rTmp0.z, rTmp0.z, uFPSpecular.w;");
                }
                else t.Line("DP3_SAT rTmp0.y, rEyeSpaceNormal, rTmp1;");
            }
            // rTmp4.w held one over the distance for normalizing, and this turns it back into the
            // distance that the falloff needs.
            t.Line("RCP rTmp4.w, rTmp4.w;");
            if (bStrong)
            {
                t.LineF("MAD rTmp4.w, -rTmp4.w, uFPLight%uPos.w, uFPConstant1.w;", n);
                // The square would make a negative value positive again, so a floor of 0 in
                // uFPAlphaParams.z keeps a light dark beyond its range. At half range this curve
                // gives 0.25.
                t.Line("MAX rTmp4.w, rTmp4.w, uFPAlphaParams.z;");
                t.Line("MUL rTmp4.w, rTmp4.w, rTmp4.w;");
            }
            else
            {
                // Clamping the distance ratio to 1 makes the result reach exactly 0 at the range
                // and stay there. At half range it gives 0.75.
                t.LineF("MUL_SAT rTmp4.w, rTmp4.w, uFPLight%uPos.w;", n);
                t.Line("MAD rTmp4.w, -rTmp4.w, rTmp4.w, uFPConstant1.w;");
            }
            t.Line(bPoint ? "MUL rTmp0.y, rTmp0.y, rTmp4.w;" : "MOV rTmp0.y, rTmp4.w;");
            if (f.bSharpLighting)
            {
                t.Line("SGE rTmp0.y, rTmp0.y, uFPConstant1.z;");
                if (bPoint && f.bPixelSpecular) t.Line("SGE rTmp0.z, rTmp0.z, uFPConstant1.z;");
            }
            t.LineF("PARAM  uFPLight%uColor = program.local[%u];", n, 3 * f.iDirLights + 6 + 2 * m);
            t.LineF("MUL rTmp1, uFPLight%uColor, rTmp0.y;", n);
            // Attenuated lights must pass false, since they never set rTmp0.z and would otherwise
            // add a leftover value as specular.
            Accumulate(bPoint && f.bPixelSpecular);
        }
        if (f.bLightMap) t.Line("ADD rTmp2.xyz, rTmp2, rLightMap;");
        // The limit of 1 applies to the light sum before the texture multiply. The finishing stage
        // doubles the colour, so a sum of 0.5 shows the texture at its own brightness.
        t.Line("MIN     rTmp2.xyz, rTmp2, uFPConstant1.w;");
        t.Line("MUL_SAT rOut0.xyz, rOut0, rTmp2;");
    }
    else if (f.bLightMap)
    {
        t.Line("ADD_SAT rTmp0.xyz, vColor, rLightMap;");
        t.Line("MUL rOut0.xyz, rOut0, rTmp0;");
    }
    else t.Line("MUL rOut0.xyz, rOut0, vColor;");

    // 13. Finishing: fresnel colour, burst, alpha, vertex alpha, alpha test, scale, overlay, fog
    if (bFresnel)
    {
        t.Line("PARAM uFPFresnel = program.local[4];");
        t.Line("MUL rTmp0.x, rFresnelTerm.x, uFPFresnel.w;");
        t.Line("LRP rOut0.xyz, rTmp0.x, uFPFresnel, rOut0;");
    }
    if (iType == 7)
    {
        if (f.bAlphaMode2)
        {
            if (f.bEffectIntensity) t.Line("MUL rOut0.w, rOut0.w, uFPEffectParams.x;");
            t.Line("MAD_SAT rOut0.xyz, rOut0.w, rBurstMap, rOut0;");
        }
        else if (f.bEffectIntensity) t.Line("MAD_SAT rOut0.xyz, uFPEffectParams.x, rBurstMap, rOut0;");
        else t.Line("ADD_SAT rOut0.xyz, rBurstMap, rOut0;");
    }
    // In these modes base alpha is not opacity, so the material alpha replaces it rather than
    // scaling it.
    if (f.bAlphaMode2 || f.bAlphaMode3)
    {
        // The inverse bit wins when both fresnel opacity bits are set. It fades from the material
        // alpha, where the term is 0, to 0.01 where it is 1, and the other bit does the reverse.
        if (f.bFresnelInvOpacity)   t.Line("LRP rOut0.w, rFresnelTerm.x, uFPConstant1.z, uFPAlphaParams.w;");
        else if (f.bFresnelOpacity) t.Line("LRP rOut0.w, rFresnelTerm.x, uFPAlphaParams.w, uFPConstant1.z;");
        else                        t.Line("MOV rOut0.w, uFPAlphaParams.w;");
    }
    else
    {
        t.Line("MUL rOut0.w, rOut0.w, uFPAlphaParams.w;");
        if (f.bFresnelInvOpacity)   t.Line("LRP rOut0.w, rFresnelTerm.x, uFPConstant1.z, rOut0.w;");
        else if (f.bFresnelOpacity) t.Line("LRP rOut0.w, rFresnelTerm.x, rOut0.w, uFPConstant1.z;");
    }
    if (f.bVertexAlpha) t.Line("MUL rOut0.w, rOut0.w, vColor.w;");
    // The alpha test bit adds nothing to the text unless option bit 6 is set too.
    if (f.bAlphaTest && bDsc) t.Line("DSC rOut0.w, uFPAlphaParams.x;");
    if (iType == 9)
    {
        // The overlay is blended after the doubling, so it is neither lit nor brightened, and fog
        // comes last so that it covers both.
        t.Line("MUL_SAT rOut0.xyz, rOut0, uFPConstant1.x;");
        if (bFogMath)
        {
            t.Line("LRP rOut0.xyz, rOut0.w, rOut0, rOverlayMap;");
            t.Line("MUL rTmp0.x, vFogCoord.x, uFPFogParams.w;");
            t.Line("EX2 rTmp0.x, -rTmp0.x;");
            t.Line("LRP rOut0.xyz, rTmp0.x, rOut0, uFPFogParams;");
        }
        else t.Line("LRP  rOut0.xyz, rOut0.w, rOut0, rOverlayMap;");
    }
    else if (bFogMath)
    {
        // Clamping before the fog blend keeps overbright colours from showing through it. The
        // weight is 2 to the power of minus coordinate * density, so a product of 1 mixes colour
        // and fog equally.
        t.Line("MUL_SAT rOut0.xyz, rOut0, uFPConstant1.x;");
        t.Line("MUL     rTmp0.x, vFogCoord.x, uFPFogParams.w;");
        t.Line("EX2     rTmp0.x, -rTmp0.x;");
        t.Line("LRP     rOut0.xyz, rTmp0.x, rOut0, uFPFogParams;");
    }
    else t.Line("MUL rOut0.xyz, rOut0, uFPConstant1.x;");

    // 14. Outputs
    if (f.bEyeNormalToRT1 && f.bPackedDepth)
    {
        // no colour output
    }
    else if (f.bEyeNormalToRT0)
    {
        // Maps each component from -1..1 to 0..1 so that it fits a colour target. This branch is
        // tested before the two-target one and so wins if both bits are set.
        t.Line("MAD rEyeSpaceNormal, rEyeSpaceNormal, uFPConstant1.y, uFPConstant1.y;");
        t.Line("MOV result.color,    rEyeSpaceNormal;");
    }
    else if (f.bEyeNormalToRT1)
    {
        t.Line("MOV result.color[0], rOut0;");
        t.Line("MAD rEyeSpaceNormal, rEyeSpaceNormal, uFPConstant1.y, uFPConstant1.y;");
        t.Line("MOV result.color[1], rEyeSpaceNormal;");
    }
    else
    {
        if (f.bPackedDepth)
        {
            t.Line("PARAM uFPConstant2 = { 1.0, 255.0, 65025.0, 16581375.0 };");
            t.Line("PARAM uFPConstant3 = { 0.003921568627451, 0.003921568627451, 0.003921568627451, 0.0 };");
            t.Line("MAD rOut0.z, vEyePos.z, uFPConstant1.y, uFPConstant1.y;");
            // Spreads depth over four channels in steps of 255, then removes from each the part
            // the next one carries. An eye z of 0 becomes 0.5, every fraction is 0.5, and x, y and
            // z end as 127/255 while w keeps 0.5.
            t.Line("MUL rOut0, uFPConstant2, rOut0.z;");
            t.Line("FRC rOut0, rOut0;");
            t.Line("MUL rTmp0, rOut0.yzww, uFPConstant3;");
            t.Line("SUB rOut0, rOut0, rTmp0;");
        }
        t.Line("MOV result.color, rOut0;");
    }
    t.Line("END");
    return t.Finish();
}

}} // namespace Corvane::EngineCore
