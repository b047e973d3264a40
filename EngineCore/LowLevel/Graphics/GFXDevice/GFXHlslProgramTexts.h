#pragma once
// Stored HLSL texts of the Direct3D back-ends, constants of the program image (see
// GFXDevice_HlslPrograms.cpp for which identifier gets which text). They follow the conventions of
// the translated programs: entry point main, the translator's names, semantics and registers, so a
// stored and a translated program mix in one pair.

#include <cstdint>

namespace Corvane { namespace EngineCore { namespace HlslProgramTexts {

// Generic fragment programs
extern const char kGenericVertexColor2x[];      // 0x100, 0x20100
extern const char kGenericPackedDepth[];        // 0x1100
extern const char kGenericPackedDepthAlphaTest[];   // 0x40001101

// Special vertex programs, by number
extern const char kVertexGrass[];           // 0
extern const char kVertexBlurU[];           // 1
extern const char kVertexBlurV[];           // 2
extern const char kVertexOcean[];           // 3
extern const char kVertexOceanDepth[];      // 4
extern const char kVertexParticle[];        // 5
extern const char kVertexSoftParticle[];    // 6
extern const char kVertex2D[];              // 7
extern const char kVertexTwoInputs[];       // 8
extern const char kVertexPositionOnly[];    // 9
extern const char kVertexCurve[];           // 52
extern const char kVertexOneInputHalf[];    // 53
extern const char kVertexFXAA[];            // 54
extern const char kVertexAmbientOcclusion[];// 55
extern const char kVertexOneInput[];        // 58
extern const char kVertexFlatColor[];       // 59
extern const char kVertexDownsample[];      // 60
extern const char kVertexDownsample2[];     // 61

// Shadow receivers 10 to 49: maps m (1-4), eye normal n (0, 1), bone weights w (0 unskinned, 1-4)
uint32_t    ShadowReceiverNumber( uint32_t m, uint32_t n, uint32_t w );
const char *ShadowReceiverText  ( uint32_t iNumber );      // empty outside 10-49

// Special fragment programs: the text of a number, empty when none is stored
const char *SpecialFragmentText ( uint32_t iNumber );
const char *ShadowFragmentText  ( uint32_t iNumber );       // the overlays and depth copies; empty for others

}}} // namespace Corvane::EngineCore::HlslProgramTexts
