/*
 * Turns a 64-bit feature identifier into the text of an ARB vertex program, writing it line by
 * line in the order declarations, object-space vertex, clip and eye space, fog, colour, texture
 * coordinates. The identifier is first unpacked into a struct of fields, and those decide which
 * lines are emitted. Later stages read temporaries that earlier ones left behind, so the order of
 * the emitting blocks matters as much as their content. While parameters are declared, a running
 * count of free slots is kept, and what remains sets how many skin matrices fit. The option bits
 * change only how some steps are spelled, for drivers or targets that want other forms.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXProgramText.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {

// Fields of a generic vertex identifier
struct VertexFeatures
{
    // Unpacks by position, so this layout must agree with whoever composes the identifier. With i
    // = 0xA the low three bits give 2 skin weights and the next two give 1 directional light.
    explicit VertexFeatures( uint64_t i )
    {
        // The mask is built from a 64-bit one and i is shifted as 64 bits, which the fields from
        // bit 32 upwards rely on.
        const auto Bits = [i]( uint32_t iShift, uint32_t iWidth ) { return uint32_t((i >> iShift) & ((uint64_t(1) << iWidth) - 1)); };
        // Three bits can hold up to 7, but weights and matrix indices are read from the four
        // components of one attribute, so larger values become 4.
        iSkinWeights        = std::min(Bits(0, 3), 4u);
        iDirLights          = Bits(3, 2);
        iPntLights          = Bits(5, 2);
        bPreLighting        = Bits(7, 1);
        bPerPixel           = Bits(8, 1);
        // Three bits per unit: two for the generation mode, one for the texture matrix. Unit 1
        // uses bits 12 to 14, and unit 3 ends at bit 20, just below the tangent flag.
        for (uint32_t n = 0; n < 4; ++n) { aTexGen[n] = Bits(9 + 3 * n, 2); aTexMatrix[n] = Bits(11 + 3 * n, 1); }
        bTangentSpace       = Bits(21, 1);
        bLightMap           = Bits(22, 1);
        bVertexAlpha        = Bits(23, 1);
        bDistanceFog        = Bits(24, 1);
        bHeightFog          = Bits(25, 1);
        bTexCoord1          = Bits(26, 1);
        bVertexSpecular     = Bits(27, 1);
        bEyePosition        = Bits(28, 1);
        bEyeNormal          = Bits(29, 1);
        bModulatedFog       = Bits(30, 1);
        bPackedDepth        = Bits(31, 1);
        iAttLights          = Bits(32, 2);
        iPntLightsStrong    = Bits(34, 2);
        iAttLightsStrong    = Bits(36, 2);
    }
    uint32_t iSkinWeights, iDirLights, iPntLights, iAttLights, iPntLightsStrong, iAttLightsStrong;
    uint32_t aTexGen[4], aTexMatrix[4];
    bool bPreLighting, bPerPixel, bTangentSpace, bLightMap, bVertexAlpha, bDistanceFog, bHeightFog, bTexCoord1;
    bool bVertexSpecular, bEyePosition, bEyeNormal, bModulatedFog, bPackedDepth;
};

// Picks the attribute a unit reads when it generates no coordinates. With a light map and a second
// set, units 0 to 3 read aLmpCoord, aTexCoord0, aTexCoord1, aTexCoord0; without the light map they
// read aTexCoord0, aTexCoord1, aTexCoord0, aTexCoord0. The names must match the ATTRIB lines of
// the generator, which declares the optional ones under the same flags.
const char *SourceSet( const VertexFeatures &f, uint32_t n )
{
    if (n == 0 && f.bLightMap) return "aLmpCoord";
    if (f.bTexCoord1 && ((n == 2 && f.bLightMap) || (n == 1 && !f.bLightMap))) return "aTexCoord1";
    return "aTexCoord0";
}

} // namespace

// The text is assembled in the device's own aProgramText, the same storage on each call.
// pSkinMatrixCount may be null; otherwise it receives the number of matrices the program declares,
// which is 0 without skinning or when fewer than three slots are left.
const char *GFXDevice::GenGenericVertexProgramString_ARBVP( uint64_t iId, uint16_t *pSkinMatrixCount, BitField32 oOptions )
{
    const VertexFeatures f(iId);
    // Bit 1 replaces the DP3, RSQ, MUL sequence with a single NRM. Bits 7 and 8 fill output
    // components that would otherwise stay unwritten, and bit 10 builds texture coordinates from a
    // constant (0, 0, 0, 1) first.
    const bool bNrm     = oOptions.Get(1);
    const bool bWhole   = oOptions.Get(7);
    const bool bFull    = oOptions.Get(8);
    const bool bTwo     = oOptions.Get(10);

    // Light indices run through the groups in this order: directional, point, attenuated. The
    // declarations and the lighting loops both count this way, and state.light must be filled to
    // match.
    const uint32_t iLights = f.iDirLights + f.iPntLights + f.iAttLights;
    bool bAnyMode1 = false, bAnyMode3 = false;
    uint32_t iGenSum = 0;
    for (uint32_t n = 0; n < 4; ++n) { bAnyMode1 |= f.aTexGen[n] == 1; bAnyMode3 |= f.aTexGen[n] == 3; iGenSum += f.aTexGen[n]; }
    // These two flags gate both the matrix rows and the code that uses them. A new use of rEyePos
    // or of the eye normal in rTmp3 must be added here too, or the program will refer to
    // undeclared names or unset registers.
    const bool bEyePosNeeded    = f.bEyePosition || f.iPntLights || f.iAttLights || f.bTangentSpace || bAnyMode1 || bAnyMode3;
    const bool bEyeNormalNeeded = f.iDirLights + f.iPntLights > 0 || bAnyMode1 || f.bEyeNormal || f.bPerPixel;
    const bool bFog             = f.bDistanceFog || f.bHeightFog;
    const bool bAnyGen          = iGenSum != 0;
    // With per-pixel lighting the light parameters are left out, which frees their slots for skin
    // matrices.
    const bool bLit             = iLights > 0 && !f.bPerPixel;
    // Four is the number of units the identifier describes. It also keeps the vTexCoord outputs at
    // result.texcoord 0 to 3, clear of 4, 6 and 7, which carry normal, tangent and position.
    const uint32_t iUnits       = uint32_t(std::clamp(oCaps.iMaxTextureUnits, 0, 4));
    // Signed on purpose: without skinning it starts at 0 and the subtractions below take it
    // negative. Each new PARAM has to be subtracted as well, or the skin array could claim more
    // slots than exist.
    int32_t iSlots              = f.iSkinWeights ? oCaps.iMaxVertexProgramParameters : 0;

    GFXProgramText t(aProgramText, kProgramTextSize, aProgramLine, kProgramLineSize);
    t.Line("!!ARBvp1.0");

    // Attributes
    t.Line("ATTRIB aPosition = vertex.position;");
    t.Line("ATTRIB aNormal = vertex.normal;");
    if (f.bLightMap)
    {
        // The light map takes coordinate set 0, which moves the base set to 1 and the extra set to
        // 2.
        t.Line("ATTRIB aTexCoord0 = vertex.texcoord[1];");
        t.Line("ATTRIB aLmpCoord = vertex.texcoord[0];");
        if (f.bTexCoord1) t.Line("ATTRIB aTexCoord1 = vertex.texcoord[2];");
    }
    else
    {
        t.Line("ATTRIB aTexCoord0 = vertex.texcoord[0];");
        if (f.bTexCoord1) t.Line("ATTRIB aTexCoord1 = vertex.texcoord[1];");
    }
    if (f.bPreLighting || f.bVertexAlpha) t.Line("ATTRIB aColor = vertex.color;");
    if (f.iSkinWeights)
    {
        // ARB programs may not bind a generic attribute together with the conventional one it
        // aliases. Numbers 1, 5 and 6 stay clear of position, normal, colour and the texture sets
        // bound here.
        t.Line("ATTRIB aWeight = vertex.attrib[1];");
        t.Line("ATTRIB aMatrix = vertex.attrib[5];");
    }
    if (f.bTangentSpace) t.Line("ATTRIB aTangent = vertex.attrib[6];");

    // Parameters
    if (bEyePosNeeded || (f.bPerPixel && f.bTangentSpace))
    {
        for (int r = 0; r < 4; ++r) t.LineF("PARAM uVPModelViewRow%d = state.matrix.modelview.row[%d];", r, r);
        iSlots -= 4;
    }
    if (bEyeNormalNeeded)
    {
        for (int r = 0; r < 3; ++r) t.LineF("PARAM uVPModelViewITRow%d = state.matrix.modelview.invtrans.row[%d];", r, r);
        iSlots -= 3;
    }
    for (int r = 0; r < 4; ++r) t.LineF("PARAM uVPModelViewProjRow%d = state.matrix.mvp.row[%d];", r, r);
    // Source of the small constants used further down: x = 3 scales matrix indices, y = 2 serves
    // the reflection, z = 1 and w = 0. The swizzle wwwz therefore reads (0, 0, 0, 1).
    t.Line("PARAM uVPConstant0 = { 3.0, 2.0, 1.0, 0.0 };");
    iSlots -= 5;
    // Locals 0 and 1 stay reserved for fog even when it is off, so the skin matrices start at
    // local 2 in either case.
    if (f.bHeightFog) { t.Line("PARAM uVPModelMatrixRow1 = program.local[0];"); iSlots -= 1; }
    if (bFog)         { t.Line("PARAM uVPHeightFogParams = program.local[1];"); iSlots -= 1; }
    for (uint32_t n = 0; n < iUnits; ++n)
    {
        // Mode 2 uses object planes for s and t only, costing two slots; mode 3 uses eye planes
        // for four coordinates, costing four. Mode 1 needs no planes.
        if (f.aTexGen[n] == 2)
        {
            t.LineF("PARAM uVPTexGen%uRow0 = state.texgen[%u].object.s ;", n, n);
            t.LineF("PARAM uVPTexGen%uRow1 = state.texgen[%u].object.t ;", n, n);
            iSlots -= 2;
        }
        else if (f.aTexGen[n] == 3)
        {
            static const char kRows[] = "strq";
            for (int r = 0; r < 4; ++r) t.LineF("PARAM uVPTexGen%uRow%d = state.texgen[%u].eye.%c ;", n, r, n, kRows[r]);
            iSlots -= 4;
        }
        if (f.aTexMatrix[n])
        {
            t.LineF("PARAM uVPTexMod%uRow0 = state.matrix.texture[%u].row[0] ;", n, n);
            t.LineF("PARAM uVPTexMod%uRow1 = state.matrix.texture[%u].row[1] ;", n, n);
            iSlots -= 2;
        }
    }
    t.Line("PARAM uVPEmissive = state.material.emission;");
    iSlots -= 1;
    if (bLit)
    {
        if (f.bVertexSpecular)
        {
            t.Line("PARAM uVPShininess = state.material.shininess;");
            t.Line("PARAM uVPSpecular = state.material.specular;");
            iSlots -= 2;
        }
        for (uint32_t n = 0; n < f.iDirLights; ++n)
        {
            t.LineF("PARAM uVPLight%uDir = state.light[%u].position;", n, n);
            t.LineF("PARAM uVPLight%uColor = state.light[%u].diffuse;", n, n);
            iSlots -= 2;
            // Only directional lights can take a ready half vector from the state; for point
            // lights it depends on the vertex and is computed in the program.
            if (f.bVertexSpecular) { t.LineF("PARAM uVPLight%uHalf = state.light[%u].half;", n, n); iSlots -= 1; }
        }
        for (uint32_t n = f.iDirLights; n < iLights; ++n)
        {
            t.LineF("PARAM uVPLight%uPos = state.light[%u].position;", n, n);
            t.LineF("PARAM uVPLight%uColor = state.light[%u].diffuse;", n, n);
            iSlots -= 2;
        }
    }

    // Skin matrices: three rows each from local 2, as many as the remaining slots allow (at most 64)
    uint16_t iSkinMatrices = 0;
    // The test also keeps a negative slot count out of the unsigned conversion below.
    if (f.iSkinWeights && iSlots >= 3)
    {
        // With 96 slots and only the mandatory parameters, 96 - 5 - 1 = 90 slots remain, giving 30
        // matrices in locals 2 to 91.
        iSkinMatrices = uint16_t(std::min(iSlots / 3, 64));
        t.LineF("PARAM uVPSkinMatrices[] = { program.local[2..%d] };", 3 * iSkinMatrices + 1);
    }
    if (pSkinMatrixCount) *pSkinMatrixCount = iSkinMatrices;

    // Outputs, temporaries
    t.Line("OUTPUT vColor = result.color;");
    if (bFog) t.Line("OUTPUT vFogCoord = result.fogcoord;");
    if (f.bTangentSpace)
    {
        t.Line("OUTPUT vNormal    = result.texcoord[4];");
        t.Line("OUTPUT vTangent   = result.texcoord[6];");
    }
    else if (f.bPerPixel || f.bEyeNormal) t.Line("OUTPUT vNormal =  result.texcoord[4];");
    for (uint32_t n = 0; n < iUnits; ++n) t.LineF("OUTPUT vTexCoord%u = result.texcoord[%u];", n, n);
    // One output serves two purposes: packed depth puts the clip-space position here, and takes
    // precedence over the eye position when both are requested.
    if (f.bEyePosition || f.bPackedDepth) t.Line("OUTPUT vEyePos = result.texcoord[7];");
    t.Line("TEMP     rTmp1;");
    t.Line("TEMP     rTmp2;");
    t.Line("TEMP     rTmp3;");
    t.Line("TEMP     rTmp4;");
    t.Line("TEMP     rObjPos;");
    if (f.bTangentSpace) t.Line("TEMP rTmp5;");
    if (bEyePosNeeded) t.Line("TEMP rEyePos;");
    if (f.iPntLights && !f.bPerPixel && f.bVertexSpecular) t.Line("TEMP rHalf;");
    if (f.iSkinWeights) t.Line("ADDRESS  a0;");

    // Object-space vertex
    static const char kXyz[] = "xyz";
    if (!f.iSkinWeights)
    {
        t.Line("MOV rObjPos, aPosition;");
        // From here on rTmp4 holds the object-space normal and rTmp5 the tangent. Both skinning
        // paths must leave them there for the eye-space steps.
        t.Line("MOV rTmp4,   aNormal;");
        if (f.bTangentSpace) t.Line("MOV rTmp5, aTangent;");
    }
    else
    {
        const bool bNormals = bEyeNormalNeeded || f.bTangentSpace;
        // Matrices are stored as three rows, so index 5 becomes row offset 15 and addresses rows
        // 15 to 17. The four scaled indices stay in rTmp1 until the last weight is done, so the
        // blend must not use that register as scratch.
        t.Line("MUL rTmp1, aMatrix, uVPConstant0.x;");
        t.Line("ARL a0.x, rTmp1.x;");
        for (int c = 0; c < 3; ++c) t.LineF("DP4 rObjPos.%c, uVPSkinMatrices[a0.x+%d], aPosition;", kXyz[c], c);
        // With a single weight the multiplication is left out, so that matrix counts in full
        // whatever aWeight.x holds.
        if (f.iSkinWeights > 1) t.Line("MUL rObjPos, rObjPos, aWeight.x;");
        if (bNormals)
        {
            for (int c = 0; c < 3; ++c) t.LineF("DP3 rTmp4.%c,    uVPSkinMatrices[a0.x+%d], aNormal;", kXyz[c], c);
            if (f.iSkinWeights > 1) t.Line("MUL rTmp4.xyz, rTmp4, aWeight.x;");
        }
        if (f.bTangentSpace)
        {
            for (int c = 0; c < 3; ++c) t.LineF("DP3 rTmp5.%c,    uVPSkinMatrices[a0.x+%d], aTangent;", kXyz[c], c);
            if (f.iSkinWeights > 1) t.Line("MUL rTmp5.xyz,  rTmp5,                   aWeight.x;");
        }
        for (uint32_t k = 2; k <= f.iSkinWeights; ++k)
        {
            // The first weight, x, was handled above, so k = 2 reads y and k = 4 reads w, from the
            // index and weight attributes alike.
            const char w = "yzw"[k - 2];
            t.LineF("ARL a0.x,       rTmp1.%c;", w);
            for (int c = 0; c < 3; ++c) t.LineF("DP4 rTmp3.%c,    uVPSkinMatrices[a0.x+%d], aPosition;", kXyz[c], c);
            t.LineF("MAD rObjPos,    rTmp3,      aWeight.%c,   rObjPos;", w);
            if (bNormals)
            {
                for (int c = 0; c < 3; ++c) t.LineF("DP3 rTmp3.%c,    uVPSkinMatrices[a0.x+%d], aNormal;", kXyz[c], c);
                t.LineF("MAD rTmp4.xyz,  rTmp3,      aWeight.%c,   rTmp4;", w);
            }
            if (f.bTangentSpace)
            {
                for (int c = 0; c < 3; ++c) t.LineF("DP3 rTmp3.%c,    uVPSkinMatrices[a0.x+%d],   aTangent;", kXyz[c], c);
                t.LineF("MAD rTmp5.xyz,  rTmp3,      aWeight.%c,     rTmp5;", w);
            }
        }
        // The blend gives meaningful values for x, y and z only. The following DP4 instructions
        // need the original w for the translation column to apply.
        t.Line("MOV rObjPos.w, aPosition.w;");
        t.Line("MOV rTmp4.w, aNormal.w;");
    }

    // Clip-space position, eye position, eye normal
    static const char kXyzw[] = "xyzw";
    // The position goes to a temporary first because program outputs cannot be read back, and the
    // fog code needs its w.
    for (int c = 0; c < 4; ++c) t.LineF("DP4 rTmp1.%c, uVPModelViewProjRow%d, rObjPos;", kXyzw[c], c);
    if (f.bPackedDepth) t.Line("MOV vEyePos, rTmp1;");
    if (bEyePosNeeded)
    {
        for (int c = 0; c < 4; ++c) t.LineF("DP4 rEyePos.%c, uVPModelViewRow%d, rObjPos;", kXyzw[c], c);
        if (f.bEyePosition && !f.bPackedDepth) t.Line("MOV vEyePos, rEyePos;");
    }
    if (bEyeNormalNeeded)
    {
        // rTmp3, scratch during skinning, now becomes the eye normal. Lighting, sphere mapping and
        // the normal output read it later, so nothing after this may overwrite it.
        for (int c = 0; c < 3; ++c) t.LineF("DP3 rTmp3.%c, uVPModelViewITRow%d, rTmp4;", kXyz[c], c);
        if (bNrm)
        {
            t.Line("NRM rTmp3.xyz, rTmp3.xyz;");
            // NRM writes only xyz here, while vNormal is later copied from the whole register;
            // this gives w a defined value of 1.
            if (bWhole) t.Line("MOV rTmp3.w, uVPConstant0.z;");
        }
        else
        {
            t.Line("DP3 rTmp3.w, rTmp3,   rTmp3;");
            t.Line("RSQ rTmp3.w, rTmp3.w;");
            t.Line("MUL rTmp3,   rTmp3,   rTmp3.w;");
        }
    }
    t.Line("MOV result.position, rTmp1;");

    // Fog coordinate
    if (f.bHeightFog && f.bDistanceFog)
    {
        // Height fog is (params.x - height) * params.y, held at 0 or above; distance fog is clip w
        // + params.z. With params (10, 0.5, -20), height 4 and w = 22 they give 3 and 2, so the
        // modulated form yields 2 and the other 3.
        t.Line("DP4 rTmp1.y, uVPModelMatrixRow1, rObjPos;");
        t.Line("SUB rTmp1.x, uVPHeightFogParams.x, rTmp1.y;");
        t.Line("MUL rTmp1.x, rTmp1.x, uVPHeightFogParams.y;");
        t.Line("MAX rTmp1.x, rTmp1.x, uVPConstant0.w;");
        t.Line("ADD rTmp1.y, rTmp1.w, uVPHeightFogParams.z;");
        if (f.bModulatedFog)
        {
            // The minimum needs this clamp, since a negative distance term would win. The maximum
            // form does without it because the height term is already at least 0.
            t.Line("MAX rTmp1.y,     rTmp1.y, uVPConstant0.w;");
            t.Line("MIN vFogCoord.x, rTmp1.x, rTmp1.y;");
        }
        else t.Line("MAX vFogCoord.x, rTmp1.x, rTmp1.y;");
    }
    else if (f.bHeightFog)
    {
        t.Line("DP4 rTmp1.y, uVPModelMatrixRow1, rObjPos;");
        t.Line("SUB rTmp1.x,     uVPHeightFogParams.x, rTmp1.y;");
        t.Line("MUL rTmp1.x,     rTmp1.x, uVPHeightFogParams.y;");
        t.Line("MAX vFogCoord.x, rTmp1.x, uVPConstant0.w;");
    }
    else if (f.bDistanceFog)
    {
        t.Line("ADD rTmp1.x,     rTmp1.w, uVPHeightFogParams.z;");
        t.Line("MAX vFogCoord.x, rTmp1.x, uVPConstant0.w;");
    }

    // Normal and tangent outputs
    if (f.bTangentSpace)
    {
        // This must come before the lighting, which reuses rTmp4 as scratch. Normal and tangent
        // both go through the model-view rows, without renormalising.
        for (int c = 0; c < 3; ++c) t.LineF("DP3 vNormal.%c, uVPModelViewRow%d, rTmp4;", kXyz[c], c);
        if (bWhole) t.Line("MOV vNormal.w, uVPConstant0.z;");
        for (int c = 0; c < 3; ++c) t.LineF("DP3 vTangent.%c, uVPModelViewRow%d, rTmp5;", kXyz[c], c);
        // Skinning fills only xyz of the tangent, so w is taken straight from the attribute.
        t.Line("MOV vTangent.w, aTangent.w;");
    }
    else if (f.bEyeNormal || f.bPerPixel) t.Line("MOV vNormal, rTmp3;");

    // Colour
    if (iLights > 0)
    {
        // rTmp1 collects the colour from here on; its clip-space content has served its purpose
        // once the fog is written. With per-pixel lighting this base colour is passed on without
        // adding lights.
        t.Line(f.bPreLighting ? "MOV rTmp1, aColor;" : "MOV rTmp1, uVPEmissive;");
        if (!f.bPerPixel)
        {
            for (uint32_t n = 0; n < f.iDirLights; ++n)
            {
                if (f.bVertexSpecular)
                {
                    t.LineF("DP3 rTmp4.y, rTmp3, uVPLight%uDir;", n);
                    t.LineF("DP3 rTmp4.z, rTmp3, uVPLight%uHalf;", n);
                    // Clamping comes before POW, whose result is undefined for a negative base,
                    // and it also keeps surfaces facing away from being darkened.
                    t.Line("MAX rTmp4,   rTmp4, uVPConstant0.w;");
                    t.Line("POW rTmp4.z, rTmp4.z, uVPShininess.x;");
                    t.LineF("MUL rTmp2, rTmp4.y, uVPLight%uColor;", n);
                    t.Line("MAD rTmp4, rTmp4.z, uVPSpecular, rTmp2;");
                    t.Line("ADD rTmp1, rTmp1, rTmp4;");
                }
                else
                {
                    t.LineF("DP3 rTmp4.w, rTmp3, uVPLight%uDir;", n);
                    t.Line("MAX rTmp4.w, rTmp4.w, uVPConstant0.w;");
                    t.LineF("MAD rTmp1, rTmp4.w, uVPLight%uColor, rTmp1;", n);
                }
            }
            for (uint32_t n = f.iDirLights; n < iLights; ++n)
            {
                const bool bPoint  = n < f.iDirLights + f.iPntLights;
                // Within each group the strong lights come first. With 1 directional light and 2
                // point lights, 1 of them strong, light 1 is strong and light 2 is not.
                const bool bStrong = bPoint ? n < f.iDirLights + f.iPntLightsStrong : n < f.iDirLights + f.iPntLights + f.iAttLightsStrong;
                t.LineF("SUB rTmp4, uVPLight%uPos, rEyePos;", n);
                t.Line("DP3 rTmp2.w, rTmp4,   rTmp4;");
                t.Line("RSQ rTmp2.w, rTmp2.w;");
                // At this moment rTmp2.w is the reciprocal of the distance, which normalises the
                // light direction. The RCP that follows turns it into the distance itself, so the
                // two cannot be swapped. Attenuated lights use no direction and skip this.
                if (bPoint) t.Line("MUL rTmp4, rTmp4, rTmp2.w;");
                t.Line("RCP rTmp2.w, rTmp2.w;");
                // The w of the light colour acts as the reciprocal of the range. Strong lights use
                // max(1 - d*w, 0) squared, the others max(1 - (d*w) squared, 0). For w = 0.1 and d
                // = 5 that is 0.25 against 0.75; both reach 0 at d = 10.
                if (bStrong)
                {
                    t.LineF("MAD rTmp2.z, -rTmp2.w, uVPLight%uColor.w, uVPConstant0.z;", n);
                    t.Line("MAX rTmp2.z, rTmp2.z, uVPConstant0.w;");
                    t.Line("MUL rTmp2.z, rTmp2.z, rTmp2.z;");
                }
                else
                {
                    t.LineF("MUL rTmp2.z, rTmp2.w, uVPLight%uColor.w;", n);
                    t.Line("MAD rTmp2.z, -rTmp2.z, rTmp2.z, uVPConstant0.z;");
                    t.Line("MAX rTmp2.z, rTmp2.z, uVPConstant0.w;");
                }
                // Attenuated lights add their colour by distance alone, regardless of the normal.
                if (!bPoint)
                {
                    t.LineF("MAD rTmp1, rTmp2.z, uVPLight%uColor, rTmp1;", n);
                }
                else if (f.bVertexSpecular)
                {
                    // The eye sits at the origin, so the direction to the viewer is the negated,
                    // normalised rEyePos. Adding the light direction and normalising again gives
                    // the half vector.
                    if (bNrm)
                    {
                        t.Line("NRM rHalf.xyz, rEyePos.xyz;");
                        t.Line("SUB rHalf.xyz, rTmp4, rHalf;");
                        t.Line("NRM rHalf.xyz, rHalf.xyz;");
                    }
                    else
                    {
                        t.Line("DP3 rHalf.w, rEyePos, rEyePos;");
                        t.Line("RSQ rHalf.w, rHalf.w;");
                        t.Line("MAD rHalf,  -rEyePos, rHalf.w, rTmp4;");
                        t.Line("DP3 rHalf.w, rHalf,   rHalf;");
                        t.Line("RSQ rHalf.w, rHalf.w;");
                        t.Line("MUL rHalf,   rHalf,   rHalf.w;");
                    }
                    t.Line("DP3 rTmp4.y, rTmp3, rTmp4;");
                    t.Line("DP3 rTmp4.z, rTmp3, rHalf;");
                    t.Line("MAX rTmp4, rTmp4, uVPConstant0.w;");
                    t.Line("POW rTmp4.z, rTmp4.z, uVPShininess.x;");
                    // Applies the falloff to the diffuse and specular terms together, and has to
                    // happen before the next instruction overwrites rTmp2.
                    t.Line("MUL rTmp4, rTmp4, rTmp2.z;");
                    t.LineF("MUL rTmp2, rTmp4.y, uVPLight%uColor;", n);
                    t.Line("MAD rTmp4, rTmp4.z, uVPSpecular, rTmp2;");
                    t.Line("ADD rTmp1, rTmp1, rTmp4;");
                }
                else
                {
                    t.Line("DP3 rTmp4.w, rTmp3, rTmp4;");
                    t.Line("MAX rTmp4.w, rTmp4.w, uVPConstant0.w;");
                    t.Line("MUL rTmp4, rTmp4, rTmp2.z;");
                    t.LineF("MAD rTmp1, rTmp4.w, uVPLight%uColor, rTmp1;", n);
                }
            }
        }
        // Alpha is set last because the light sums above also add into w.
        t.Line(f.bVertexAlpha ? "MOV rTmp1.w, aColor.w;" : "MOV rTmp1.w, uVPConstant0.z;");
        t.Line("MOV vColor, rTmp1;");
    }
    else
    {
        if (f.bEyeNormal) t.Line("MOV vNormal, rTmp3;");
        t.Line(f.bPreLighting ? "MOV vColor, aColor;" : "MOV vColor,   uVPEmissive;");
        // Overrides the alpha that the full copy just above brought along from the vertex colour
        // or the material.
        t.Line(f.bVertexAlpha ? "MOV vColor.w, aColor.w;" : "MOV vColor.w, uVPConstant0.z;");
    }

    // Texture coordinates
    for (uint32_t n = 0; n < iUnits; ++n)
    {
        const char *pSource = SourceSet(f, n);
        switch (f.aTexGen[n])
        {
        // Sphere mapping: with u the normalised eye position and n the normal, the reflection is r
        // = u - 2(n.u)n.
        case 1:
            if (bNrm) t.Line("NRM rTmp4.xyz, rEyePos.xyz;");
            else
            {
                t.Line("DP3 rTmp4.w, rEyePos, rEyePos;");
                t.Line("RSQ rTmp4.w, rTmp4.w;");
                t.Line("MUL rTmp4, rEyePos, rTmp4.w;");
            }
            t.Line("DP3 rTmp4.w, -rTmp4, rTmp3 ;");
            t.Line("MUL rTmp4.w, rTmp4.w, uVPConstant0.y;");
            t.Line("MAD rTmp4,   rTmp4.w, rTmp3, rTmp4;");
            // Adds 1 to z, as the sphere-map formula divides by the length of (rx, ry, rz + 1).
            t.Line("ADD rTmp4,   rTmp4, uVPConstant0.wwzw;");
            t.Line("DP3 rTmp4.w, rTmp4, rTmp4;");
            t.Line("RSQ rTmp4.w, rTmp4.w;");
            // Gives 0.5, used as both scale and bias: s = 0.5 * rx / length + 0.5. A reflection of
            // (0, 0, 1) lands in the centre at (0.5, 0.5).
            t.Line("RCP rTmp2,    uVPConstant0.y;");
            t.Line("MUL rTmp4.xy, rTmp4, rTmp2;");
            t.Line("MAD rTmp4.xy, rTmp4.w, rTmp4, rTmp2;");
            t.Line("MOV rTmp4.zw, uVPConstant0.wzwz;");
            break;
        case 2:
            // Presets z = 0 and w = 1, since the two object planes supply only x and y and a
            // texture matrix may read the rest.
            t.Line("MOV rTmp4, uVPConstant0.wwwz;");
            t.LineF("DP4 rTmp4.x, rObjPos, uVPTexGen%uRow0;", n);
            t.LineF("DP4 rTmp4.y, rObjPos, uVPTexGen%uRow1;", n);
            break;
        case 3:
            for (int c = 0; c < 4; ++c) t.LineF("DP4 rTmp4.%c, rEyePos, uVPTexGen%uRow%d;", kXyzw[c], n, c);
            break;
        default:
            break;
        }
        if (f.aTexGen[n] != 0)
        {
            // The full copy comes first so that z and w keep their generated values when the
            // matrix then replaces x and y.
            t.LineF("MOV vTexCoord%u, rTmp4;", n);
            if (f.aTexMatrix[n])
            {
                t.LineF("DP4 vTexCoord%u.x, rTmp4, uVPTexMod%uRow0;", n, n);
                t.LineF("DP4 vTexCoord%u.y, rTmp4, uVPTexMod%uRow1;", n, n);
            }
        }
        else if (f.aTexMatrix[n])
        {
            // The matrix rows write only x and y; this supplies z and w where the options ask for
            // complete outputs. It must precede those writes, or it would erase them.
            if (bFull || (bWhole && bAnyGen)) t.LineF("MOV vTexCoord%u, uVPConstant0.wwwz;", n);
            if (bTwo)
            {
                // rTmp1 is free again because vColor has already been written.
                t.Line("MOV rTmp1, uVPConstant0.wwwz;");
                t.LineF("MOV rTmp1.xy, %s;", pSource);
                t.LineF("DP4 vTexCoord%u.x, rTmp1, uVPTexMod%uRow0;", n, n);
                t.LineF("DP4 vTexCoord%u.y, rTmp1, uVPTexMod%uRow1;", n, n);
            }
            else
            {
                t.LineF("DP4 vTexCoord%u.x, %s, uVPTexMod%uRow0;", n, pSource, n);
                t.LineF("DP4 vTexCoord%u.y, %s, uVPTexMod%uRow1;", n, pSource, n);
            }
        }
        else if (bTwo)
        {
            t.LineF("MOV vTexCoord%u,    uVPConstant0.wwwz;", n);
            t.LineF("MOV vTexCoord%u.xy, %s;", n, pSource);
        }
        else if (bFull) t.LineF("MOV vTexCoord%u,    %s;", n, pSource);
        else            t.LineF("MOV vTexCoord%u.xy, %s;", n, pSource);
    }

    // The ARB grammar requires END as the closing token, so further instructions must be emitted
    // before this.
    t.Raw("END");
    return t.Finish();
}

}} // namespace Corvane::EngineCore
