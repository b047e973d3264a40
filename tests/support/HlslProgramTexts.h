#pragma once
// Every stored HLSL text of the device, with its identifier and stage, and small readers of a text:
// the parameters of main with their semantics, the register declarations.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <string>
#include <vector>

namespace VelmoTest {

// The device's stored-text lookups, opened to the tests
struct HlslLookups : Corvane::EngineCore::GFXDevice
{
    using GFXDevice::GenGenericVertexProgramString_HLSL;
    using GFXDevice::GenGenericFragmentProgramString_HLSL;
    using GFXDevice::GenSpecialVertexProgramString_HLSL;
    using GFXDevice::GenSpecialFragmentProgramString_HLSL;
};

struct StoredHlsl
{
    std::string sName;          // "special vertex 12", "generic fragment 0x1100"
    bool        bFragment;
    bool        bSpecial;
    uint64_t    iId;
    std::string sText;
};

// Every identifier with a stored text (special numbers 0 to 0xFFFF, the generic fragment ones)
std::vector<StoredHlsl> AllStoredHlsl( );

struct HlslParameter { std::string sType, sName, sSemantic; bool bOut; };
std::vector<HlslParameter> MainParameters( const std::string &sText );
// Semantics of main's inputs or outputs (the return value of main as "COLOR" output; POSITION left out)
std::vector<std::string> MainSemantics( const std::string &sText, bool bOutputs );

struct HlslRegister { std::string sName; char cBank; int iRegister; };
std::vector<HlslRegister> Registers( const std::string &sText );

} // namespace VelmoTest
