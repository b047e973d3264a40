// Direct3D 11 capability record: fixed values, three of them by the device's feature level.
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11Driver.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

// Fills the record without asking the device for anything but its feature level; a null device is
// accepted and counts as a low level.
bool QueryCapsDX11( GFXDevice::Caps &c, ID3D11Device *pDevice )
{
    // The reset comes first, so any field not assigned below keeps its default instead of a value
    // from an earlier query.
    c = GFXDevice::Caps();
    Log::Message(2, "--------------------------------------------");
    Log::Message(2, "D3D Vendor : Microsoft");
    c.eVendor = GFXDevice::kVendorMicrosoft;
    // The copy is unbounded: the text takes 23 bytes with its terminator, and aDriverVersion must
    // hold at least that many.
    std::strcpy(c.aDriverVersion, "Microsoft DirectX 11.0");
    c.iVersion = 110;
    // The comparison is strict: level 9_3 itself gives false, 10_0 and above give true. The three
    // capabilities on the next line are switched together by it.
    const bool bAbove93 = pDevice != nullptr && pDevice->GetFeatureLevel() > D3D_FEATURE_LEVEL_9_3;
    c.bTextureBorderClamp = c.bDepthTextures = c.bDepthEffects = bAbove93;

    c.iMaxTextureUnits = 8;
    c.iMaxTextureSize = 4096;
    c.iMaxCubeMapTextureSize = 256;
    c.iMaxPointSize = 1;
    // Equal limits leave 1.0 as the only line width reported.
    c.fMinLineWidth = c.fMaxLineWidth = 1.0f;
    c.iMaxDrawBuffers = 4;
    c.iMaxVertexStreams = 16;
    c.iMaxVertexProgramParameters = c.iMaxVertexProgramLocalParameters = 256;
    c.iMaxVertexProgramAttributes = 16;
    c.iMaxFragmentProgramParameters = c.iMaxFragmentProgramLocalParameters = 256;
    c.iMaxFragmentProgramTextureImageUnits = 8;
    c.iMaxAnisotropy = 16;
    c.eColorFormat24 = 4;
    c.eColorFormat32 = 3;
    c.bMultitexture = true;
    c.bStaticVertexBuffers = c.bStaticIndexBuffers = c.bDynamicVertexBuffers = c.bDynamicIndexBuffers = true;
    c.bDXTCompression = true;
    c.bBGRAPixels = true;
    c.bTextureEdgeClamp = true;
    c.bTextureMirroredRepeat = true;
    c.bMipmaps = true;
    c.bTextureLodBias = true;
    c.bProjectedTextures = true;
    c.bAnisotropicFiltering = true;
    c.bSphereMapTexGen = true;
    c.bCubeMapTextures = true;
    c.bNonPowerOfTwoTextures = true;
    c.bShadowComparison = true;
    c.bSwapControl = true;
    c.bVertexPrograms = c.bFragmentPrograms = true;
    c.bFramebufferObjects = true;
    c.bLines = true;
    c.bOcclusionQueries = true;
    c.bBlendFuncSeparate = true;
    c.bHardwareRendering = true;
    c.bFullScreenChangesDisplayMode = true;
    c.bManagedPool = true;
    c.bZeroToOneClipDepth = true;
    c.bLinkedPrograms = true;
    c.bDirect3DImageConvention = true;
    c.bMaterialFirstSort = c.bZShellPass = true;
    // No step here can report failure, so the result carries no information about the device.
    return true;
}

}} // namespace Corvane::EngineCore
