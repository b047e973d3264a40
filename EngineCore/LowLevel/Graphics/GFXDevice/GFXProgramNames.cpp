/*
 * Defines the three tables that tie parameter names to Direct3D registers by position alone, so
 * inserting or removing an entry shifts the register of those after it. The translator finds a
 * declaration's register by searching the vertex table, then the fragment table, for the first
 * name the statement contains, which works because no name here is part of another. In the
 * fragment table lights 0 to 22 start at 15 + 4 * n and lights 24 to 31 at 13 + 4 * n, so
 * uFPLight24Color is 13 + 96 + 2 = c111.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXProgramNames.h"

namespace Corvane { namespace EngineCore {

// Texture rows are grouped by row first and unit second: uVPTexGen2Row1 is 12 + 4 * 1 + 2 = c18.
// Lights take four registers each from c40, in the order Dir, Half, Color, Pos, so uVPLight3Color
// is 40 + 4 * 3 + 2 = c54. uVPSkinMatrices must stay last: the translator declares it as an array
// of 180 registers from c72, which reaches c251. The list needs exactly kVertexConstantCount
// names, as a shorter one compiles but leaves null pointers that the translator's search would
// hand to strstr.
const char *const GFXProgramNames::aVertexConstants[kVertexConstantCount] =
{
    "uVPModelViewRow0", "uVPModelViewRow1", "uVPModelViewRow2", "uVPModelViewRow3",
    "uVPModelViewITRow0", "uVPModelViewITRow1", "uVPModelViewITRow2", "uVPModelViewProjRow0",
    "uVPModelViewProjRow1", "uVPModelViewProjRow2", "uVPModelViewProjRow3", "uVPModelMatrixRow1",
    "uVPTexGen0Row0", "uVPTexGen1Row0", "uVPTexGen2Row0", "uVPTexGen3Row0",
    "uVPTexGen0Row1", "uVPTexGen1Row1", "uVPTexGen2Row1", "uVPTexGen3Row1",
    "uVPTexGen0Row2", "uVPTexGen1Row2", "uVPTexGen2Row2", "uVPTexGen3Row2",
    "uVPTexGen0Row3", "uVPTexGen1Row3", "uVPTexGen2Row3", "uVPTexGen3Row3",
    "uVPTexMod0Row0", "uVPTexMod1Row0", "uVPTexMod2Row0", "uVPTexMod3Row0",
    "uVPTexMod0Row1", "uVPTexMod1Row1", "uVPTexMod2Row1", "uVPTexMod3Row1",
    "uVPHeightFogParams", "uVPEmissive", "uVPShininess", "uVPSpecular",
    "uVPLight0Dir", "uVPLight0Half", "uVPLight0Color", "uVPLight0Pos",
    "uVPLight1Dir", "uVPLight1Half", "uVPLight1Color", "uVPLight1Pos",
    "uVPLight2Dir", "uVPLight2Half", "uVPLight2Color", "uVPLight2Pos",
    "uVPLight3Dir", "uVPLight3Half", "uVPLight3Color", "uVPLight3Pos",
    "uVPLight4Dir", "uVPLight4Half", "uVPLight4Color", "uVPLight4Pos",
    "uVPLight5Dir", "uVPLight5Half", "uVPLight5Color", "uVPLight5Pos",
    "uVPCustom0", "uVPCustom1", "uVPCustom2", "uVPCustom3",
    "uVPCustom4", "uVPCustom5", "uVPCustom6", "uVPCustom7",
    "uVPSkinMatrices",
};

// Light 23 lies two registers lower than the others' pattern (no direction or half vector)
const char *const GFXProgramNames::aFragmentConstants[kFragmentConstantCount] =
{
    "uFPEffectParams", "uFPFogParams", "uFPAlphaParams", "uFPSpecular",
    "uFPFresnel", "uFPCustom0", "uFPCustom1", "uFPCustom2",
    "uFPCustom3", "uFPCustom4", "uFPCustom5", "uFPCustom6",
    "uFPCustom7", "uFPCustom8", "uFPCustom9", "uFPLight0Dir",
    "uFPLight0Half", "uFPLight0Color", "uFPLight0Pos", "uFPLight1Dir",
    "uFPLight1Half", "uFPLight1Color", "uFPLight1Pos", "uFPLight2Dir",
    "uFPLight2Half", "uFPLight2Color", "uFPLight2Pos", "uFPLight3Dir",
    "uFPLight3Half", "uFPLight3Color", "uFPLight3Pos", "uFPLight4Dir",
    "uFPLight4Half", "uFPLight4Color", "uFPLight4Pos", "uFPLight5Dir",
    "uFPLight5Half", "uFPLight5Color", "uFPLight5Pos", "uFPLight6Dir",
    "uFPLight6Half", "uFPLight6Color", "uFPLight6Pos", "uFPLight7Dir",
    "uFPLight7Half", "uFPLight7Color", "uFPLight7Pos", "uFPLight8Dir",
    "uFPLight8Half", "uFPLight8Color", "uFPLight8Pos", "uFPLight9Dir",
    "uFPLight9Half", "uFPLight9Color", "uFPLight9Pos", "uFPLight10Dir",
    "uFPLight10Half", "uFPLight10Color", "uFPLight10Pos", "uFPLight11Dir",
    "uFPLight11Half", "uFPLight11Color", "uFPLight11Pos", "uFPLight12Dir",
    "uFPLight12Half", "uFPLight12Color", "uFPLight12Pos", "uFPLight13Dir",
    "uFPLight13Half", "uFPLight13Color", "uFPLight13Pos", "uFPLight14Dir",
    "uFPLight14Half", "uFPLight14Color", "uFPLight14Pos", "uFPLight15Dir",
    "uFPLight15Half", "uFPLight15Color", "uFPLight15Pos", "uFPLight16Dir",
    "uFPLight16Half", "uFPLight16Color", "uFPLight16Pos", "uFPLight17Dir",
    "uFPLight17Half", "uFPLight17Color", "uFPLight17Pos", "uFPLight18Dir",
    "uFPLight18Half", "uFPLight18Color", "uFPLight18Pos", "uFPLight19Dir",
    "uFPLight19Half", "uFPLight19Color", "uFPLight19Pos", "uFPLight20Dir",
    "uFPLight20Half", "uFPLight20Color", "uFPLight20Pos", "uFPLight21Dir",
    "uFPLight21Half", "uFPLight21Color", "uFPLight21Pos", "uFPLight22Dir",
    "uFPLight22Half", "uFPLight22Color", "uFPLight22Pos", "uFPLight23Color",
    "uFPLight23Pos", "uFPLight24Dir", "uFPLight24Half", "uFPLight24Color",
    "uFPLight24Pos", "uFPLight25Dir", "uFPLight25Half", "uFPLight25Color",
    "uFPLight25Pos", "uFPLight26Dir", "uFPLight26Half", "uFPLight26Color",
    "uFPLight26Pos", "uFPLight27Dir", "uFPLight27Half", "uFPLight27Color",
    "uFPLight27Pos", "uFPLight28Dir", "uFPLight28Half", "uFPLight28Color",
    "uFPLight28Pos", "uFPLight29Dir", "uFPLight29Half", "uFPLight29Color",
    "uFPLight29Pos", "uFPLight30Dir", "uFPLight30Half", "uFPLight30Color",
    "uFPLight30Pos", "uFPLight31Dir", "uFPLight31Half", "uFPLight31Color",
    "uFPLight31Pos",
};

// The translator does not read this table but builds both the name and the s register from the
// unit number. Entry n therefore has to stay uFPTexture followed by n, or look-ups here would
// disagree with the translated program.
const char *const GFXProgramNames::aFragmentTextures[kFragmentTextureCount] =
{
    "uFPTexture0", "uFPTexture1", "uFPTexture2", "uFPTexture3",
    "uFPTexture4", "uFPTexture5", "uFPTexture6", "uFPTexture7",
};

}} // namespace Corvane::EngineCore
