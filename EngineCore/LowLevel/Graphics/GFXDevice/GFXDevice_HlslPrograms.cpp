#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXHlslProgramTexts.h"

namespace Corvane { namespace EngineCore {

// Every generic vertex program reaches Direct3D translated
const char *GFXDevice::GenGenericVertexProgramString_HLSL( uint64_t )
{
    return "";
}

// Three feature combinations have a stored text: vertex colour doubled (with or without pixel
// specular), packed depth, packed depth behind the alpha test
const char *GFXDevice::GenGenericFragmentProgramString_HLSL( uint64_t iId )
{
    using namespace HlslProgramTexts;
    switch (iId)
    {
    case 0x100: case 0x20100:   return kGenericVertexColor2x;
    case 0x1100:                return kGenericPackedDepth;
    case 0x40001101:            return kGenericPackedDepthAlphaTest;
    default:                    return "";
    }
}

// Special identifiers with a stored text: the number alone, no rectangle variant, no high half
const char *GFXDevice::GenSpecialVertexProgramString_HLSL( uint64_t iId )
{
    using namespace HlslProgramTexts;
    if (iId > 0xFFFF) return "";
    switch (iId)
    {
    case 0:  return kVertexGrass;
    case 1:  return kVertexBlurU;
    case 2:  return kVertexBlurV;
    case 3:  return kVertexOcean;
    case 4:  return kVertexOceanDepth;
    case 5:  return kVertexParticle;
    case 6:  return kVertexSoftParticle;
    case 7:  return kVertex2D;
    case 8:  return kVertexTwoInputs;
    case 9:  return kVertexPositionOnly;
    case 52: return kVertexCurve;
    case 53: return kVertexOneInputHalf;
    case 54: return kVertexFXAA;
    case 55: return kVertexAmbientOcclusion;
    case 58: return kVertexOneInput;
    case 59: return kVertexFlatColor;
    case 60: return kVertexDownsample;
    case 61: return kVertexDownsample2;
    default: return ShadowReceiverText(uint32_t(iId));
    }
}

const char *GFXDevice::GenSpecialFragmentProgramString_HLSL( uint64_t iId )
{
    return iId > 0xFFFF ? "" : HlslProgramTexts::SpecialFragmentText(uint32_t(iId));
}

}} // namespace Corvane::EngineCore
