/*
 * Declares the texts of the special programs as arrays of unknown length, so an including file can
 * pass one on as a pointer but cannot take its sizeof. A const array at namespace scope has
 * internal linkage in C++ unless an extern declaration comes first, so a source file that defines
 * one of these texts must include this header or the linker will not find it. A vertex text and a
 * fragment text work together only when the colour, fog and texcoord outputs of the first cover
 * what the second reads. The ambient occlusion text is instead built at run time into buffers the
 * caller supplies.
 */
#pragma once
// Texts of the special programs, constants of the program image (see GFXDevice_SpecialPrograms.cpp
// for the identifier rules). Each text is defined once; rectangle twins come from one source with
// the texture target as a parameter.

#include <cstdint>

namespace Corvane { namespace EngineCore { namespace SpecialProgramTexts {

// Vertex programs, by number
extern const char kVertexGrass[];           // 0
extern const char kVertexBlurU[];           // 1
extern const char kVertexBlurV[];           // 2
extern const char kVertexOcean[];           // 3
// Fragment texts 39 and 56 read the clip position in texcoord 6 and eye z in texcoord 7; of the
// two ocean vertex texts only this one writes them, so number 3 cannot stand in for it.
extern const char kVertexOceanDepth[];      // 4
extern const char kVertexParticle[];        // 5
// Feeds kFragmentSoftParticleR1, which adds eye z, negative in front of the camera, to the scene
// distance: scene 10 and eye z -9.5 leave 0.5, and a fade factor of 1 then halves the alpha.
extern const char kVertexSoftParticle[];    // 6
// The colour comes from the material emission, so vertex colours have no effect. kFragment2D
// doubles rgb, so an emission of 0.5 shows the texture unchanged.
extern const char kVertex2D[];              // 7
extern const char kVertexTwoInputs[];       // 8
extern const char kVertexPositionOnly[];    // 9
extern const char kVertexOneInput[];        // 53, 58
extern const char kVertexFXAA[];            // 54
extern const char kVertexAmbientOcclusion[];// 55
extern const char kVertexFlatColor[];       // 59
extern const char kVertexDownsample[];      // 60
extern const char kVertexDownsample2[];     // 61

// Fragment programs: a name per number, suffix R for the twin reading rectangle textures (the
// suffix names the units: R0 unit 0, R1 unit 1, R01 both)
extern const char kFragmentLuminance[], kFragmentLuminanceR0[];                 // 0
extern const char kFragmentMonochrome[], kFragmentMonochromeR0[];               // 1
extern const char kFragmentContrast[], kFragmentContrastR0[];                   // 2
extern const char kFragmentBlur[], kFragmentBlurR0[];                           // 3
extern const char kFragmentThreeTapsU[], kFragmentThreeTapsUR0[];               // 4
extern const char kFragmentThreeTapsV[], kFragmentThreeTapsVR0[];               // 5
extern const char kFragmentCopy[], kFragmentCopyR0[];                           // 6
extern const char kFragmentHighPass[], kFragmentHighPassR0[];                   // 7
extern const char kFragmentSaturation[], kFragmentSaturationR0[], kFragmentSaturationR1[], kFragmentSaturationR01[];    // 8
extern const char kFragmentDepthBlend[], kFragmentDepthBlendR0[], kFragmentDepthBlendR1[], kFragmentDepthBlendR01[];    // 9
// The eight weights add up to 1.0 (0.778 for the first four taps, 0.222 for the rest), so a still
// pixel keeps its brightness; changing one weight means rebalancing the others.
extern const char kFragmentVelocityBlurR01[];                                   // 10
extern const char kFragmentDistortion[], kFragmentDistortionR0[];               // 11
extern const char kFragmentDistortionMap[], kFragmentDistortionMapR0[];         // 12
// With a centre distance of 10 and neighbours at 10, 10, 10 and 14, the difference is 44 - 40 = 4;
// a c2.w of 0.3 puts the threshold at 3, so this pixel is an edge.
extern const char kFragmentDepthOutlineR0[];                                    // 37
extern const char kFragmentOcean[];                                             // 38
extern const char kFragmentOceanDepth[];                                        // 39
extern const char kFragmentOceanDepthRefraction[];                              // 56
extern const char kFragment2D[], kFragment2DR0[];                               // 40
extern const char kFragmentVertexColor[];                                       // 41
extern const char kFragmentVertexColor2x[];                                     // 42
extern const char kFragmentBlack[];                                             // 43
extern const char kFragmentModulate[];                                          // 44, 65
extern const char kFragmentSoftParticleR1[];                                    // 45
extern const char kFragmentAlphaReplicate[], kFragmentAlphaReplicateR0[];       // 57
extern const char kFragmentSoftShadows[], kFragmentSoftShadowsR0[];             // 58
extern const char kFragmentSmartBlur[], kFragmentSmartBlurR01[];                // 59
extern const char kFragmentColorCopy[], kFragmentColorCopyR0[];                 // 60
extern const char kFragmentGamma[], kFragmentGammaR0[];                         // 61
extern const char kFragmentLumaInAlphaR0[];                                     // 62, 63
// The edge direction is clamped to 8 texels per axis, so the wide taps at half of it reach at most
// 4 texels from the centre.
extern const char kFragmentFXAAR0[];                                            // 64
extern const char kFragmentMonochromeMix[], kFragmentMonochromeMixR0[];         // 66
extern const char kFragmentDepthPack[], kFragmentDepthPackR0[];                 // 76
extern const char kFragmentGrading[], kFragmentGradingR0[];                     // 77
extern const char kFragmentGrading2[], kFragmentGrading2R0[];                   // 78
extern const char kFragmentHighPass2[], kFragmentHighPass2R0[];                 // 80
extern const char kFragmentAccumulate[], kFragmentAccumulateR0[];               // 93
extern const char kFragmentBloomComposite[], kFragmentBloomCompositeR0[];       // 94
extern const char kFragmentDownsample[], kFragmentDownsampleR0[];               // 95
extern const char kFragmentDownsampleHighPass2[], kFragmentDownsampleHighPass2R0[];  // 96
extern const char kFragmentDownsampleHighPass[], kFragmentDownsampleHighPassR0[];    // 97


// Shadow overlays (GFXShadowFragmentPrograms.cpp), by number
extern const char kFragmentShadow13[], kFragmentShadow14[], kFragmentShadow15[], kFragmentShadow18[], kFragmentShadow21[];
extern const char kFragmentShadow22[], kFragmentShadow23[];
extern const char kFragmentShadow24[], kFragmentShadow25[], kFragmentShadow26[], kFragmentShadow29[], kFragmentShadow32[];
extern const char kFragmentShadow33[], kFragmentShadow34[];
extern const char kFragmentShadow47[], kFragmentShadow48[], kFragmentShadow49[], kFragmentShadow50[];
extern const char kFragmentShadow81[], kFragmentShadow82[], kFragmentShadow83[], kFragmentShadow84[], kFragmentShadow85[], kFragmentShadow86[];

// The ambient occlusion program of 1 to 32 samples assembled into the given text buffer (the device's);
// empty when it does not fit
const char *AssembleAmbientOcclusionProgram( uint32_t iSamples, char *pText, uint32_t iTextSize, char *pLine, uint32_t iLineSize );

}}} // namespace Corvane::EngineCore::SpecialProgramTexts
