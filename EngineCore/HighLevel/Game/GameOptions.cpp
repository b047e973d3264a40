// The game's option slots: the defaults of a new game and the effect of applying a value.

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

// Reinterprets the 32 bits of an option slot as a float, without converting the number: 0x3F800000
// gives 1.0. The copy through memcpy avoids the undefined behaviour of reading an integer through
// a float pointer.
float AsFloat( uint32_t iBits )
{
    float f;
    std::memcpy(&f, &iBits, sizeof f);
    return f;
}

// Defaults of a new game, applied in this order: option 1 also writes option 23, whose own default
// comes later and wins.
struct OptionDefault { uint32_t iOption, iValue; };
// Order matters here. Texture quality 1 stores anisotropy 2, and the later anisotropy entry puts 1
// in its place. An option without an entry, such as kOptionFullscreen or kOptionAudioMasterVolume,
// is left at zero by ApplyDefaultOptions and is not applied, so the device keeps the setting it
// has.
constexpr OptionDefault aDefaults[] =
{
    { Game::kOptionTexturesQuality, 1 },                    { Game::kOptionBloomFilterQuality, 1 },
    { Game::kOptionSwapInterval, 0 },                       { Game::kOptionTerrainsQuality, 0 },
    { Game::kOptionNetworkStreams, 1 },                     { Game::kOptionShadersQuality, 2 },
    { Game::kOptionViewportRotation, 0 },                   { Game::kOptionAutomaticVirtualKeyboard, 0 },
    { Game::kOptionDynamicShadowsBufferCount, 4 },          { Game::kOptionDynamicShadowsBufferSize, 1024 },
    { Game::kOptionDynamicShadowsScreenSpaceBlur, 1 },      { Game::kOptionDynamicShadowsPCFSampleCount, 0 },
    { Game::kOptionDynamicShadowsConstantSampling, 0 },     { Game::kOptionDynamicShadowsScreenSpaceBlurPassCount, 1 },
    { Game::kOptionDynamicShadowsScreenSpaceBlurBufferDownScaleU, 1 }, { Game::kOptionDynamicShadowsScreenSpaceBlurBufferDownScaleV, 1 },
    { Game::kOptionHardwareOcclusion, 1 },                  { Game::kOptionRenderingEnabled, 1 },
    { Game::kOptionMaxEventBouncesPerFrame, 512 },          { Game::kOptionMaxLightmapSize, 4096 },
    { Game::kOptionMaxDynamicFontSize, 4096 },              { Game::kOptionUseSoftParticles, 0 },
    { Game::kOptionUseLowResolutionParticles, 0 },          { Game::kOptionTexturesAnisotropyLevel, 1 },
    { Game::kOptionUseAutomaticRuntimeBatching, 1 },        { Game::kOptionUseSlopeScaleDepthBias, 1 },
    { Game::kOptionDynamicLightingMaxVertexLightsPerPass, 6 }, { Game::kOptionDynamicLightingMaxPixelLightsPerPass, 6 },
    { Game::kOptionParticlesRotationEnabled, 1 },           { Game::kOptionHomeButtonMenuAllowed, 1 },
    { Game::kOptionMaxJoypadsAllowed, 8 },                  { Game::kOptionNativeStringPoolSize, 0x100000 },
    { Game::kOptionAudioSpatializationEnabled, 1 },         { Game::kOptionNetworkSocketTimeout, 5 },
    { Game::kOptionDistantEnvironmentSendMethod, 1 },       { Game::kOptionStereoscopic3DSeparation, 0x3D3851ECu },
    { Game::kOptionStereoscopic3DConvergence, 0x3EE66666u },
};

// Shadow presets of kOptionDynamicShadowsQuality 1 to 5
struct ShadowPreset { uint8_t iCascades; bool bSoft; uint8_t iPCFSamples; };
// Indexed by quality minus one, so the array length must match the upper bound tested in
// ApplyOption. Quality 4, for example, reads entry 3: four cascades, soft shadows and 4 PCF
// samples.
constexpr ShadowPreset aShadowPresets[5] = { { 3, false, 0 }, { 3, true, 0 }, { 4, true, 0 }, { 4, true, 4 }, { 4, true, 8 } };

} // namespace

// Sends each default through SetOption with bApply set, so the host callback hears of it just as
// it would of a later change.
void Game::ApplyDefaultOptions( )
{
    // The clearing writes the slots directly: it triggers neither the callback nor ApplyOption,
    // and old values do not survive in slots that have no default.
    std::memset(aOptions, 0, sizeof aOptions);
    for (const OptionDefault &d : aDefaults) SetOption(d.iOption, d.iValue, true);
}

// Stores the value, then tells the host, then applies it to the engine. The range of a value is
// checked only in ApplyOption, so a swap interval of 9 stays readable in its slot but does not
// reach the device.
void Game::SetOption( uint32_t iOption, uint32_t iValue, bool bApply )
{
    // Scripts and plug-ins may pass any identifier: only the 64 slots exist.
    if (iOption >= kOptionCount)
    {
        Log::WarningF(0, "Invalid game option identifier: %u", iOption);
        return;
    }
    // Stored before the callback and ApplyOption run, because both may read the slots. With bApply
    // false the work ends here, which lets a caller prepare values that another option will use,
    // such as the fullscreen size.
    aOptions[iOption] = iValue;
    if (!bApply) return;
    if (oOption.pFunction) oOption.pFunction(this, iOption, iValue, oOption.pUserData);
    ApplyOption(iOption, iValue);
}

// Turns one option into calls on the engine's subsystems. Each of them may be absent, and its
// options then have no effect beyond the stored value. Presets write their dependent slots
// directly instead of calling SetOption, so the host callback is not called for those.
void Game::ApplyOption( uint32_t iOption, uint32_t iValue )
{
    Kernel *pKernel = Kernel::GetInstance();
    GFXDevice *pDevice = pKernel->pGFXDevice;
    INPDevice *pInput = pKernel->pINPDevice;
    SNDDevice *pSound = pKernel->pSNDDevice;
    // The renderer exists once the graphics device is initialised; before that its options are
    // only stored.
    Renderer *pRenderer = pKernel->GetMainRenderer();
    // The shadow manager and the render target are both reached through the renderer, so without a
    // renderer both are null and the cases below skip them.
    RendererShadowManager *pShadows = pRenderer ? pRenderer->GetShadowManager() : nullptr;
    GFXRenderTarget *pTarget = pRenderer && pRenderer->GetDevice() ? pRenderer->GetDevice()->GetCurrentRenderTarget() : nullptr;
    // Switch-like options treat any non-zero value as on.
    const bool b = iValue != 0;

    switch (iOption)
    {
    case kOptionFullscreen:
        if (oOption.pFunction || !pDevice) break;              // with a callback the host switches
        // The size comes from two other slots, which applying alone does not send anywhere. Width
        // and height must therefore be stored before fullscreen is turned on, and a later change
        // of size needs this option applied again.
        if (b) pDevice->SwitchToFullScreen(uint16_t(aOptions[kOptionFullscreenWidth]), uint16_t(aOptions[kOptionFullscreenHeight]));
        else   pDevice->SwitchToWindowed();
        break;
    case kOptionTexturesQuality:
        if (iValue <= 4)
        {
            // Quality 0 to 4 becomes a power of two: 0 gives 1, 3 gives 8 and 4 gives 16. These
            // are exactly the levels that kOptionTexturesAnisotropyLevel accepts.
            const uint32_t iAnisotropy = 1u << iValue;
            if (pDevice) pDevice->SetTextureAnisotropy(iAnisotropy);
            // Kept in step even without a device, so that reading the anisotropy option shows the
            // level this quality stands for.
            aOptions[kOptionTexturesAnisotropyLevel] = iAnisotropy;
        }
        break;
    case kOptionDynamicShadowsQuality:
        // Quality 0 only turns shadows off. The detailed shadow slots keep their values.
        if (iValue == 0)
        {
            if (pShadows) pShadows->Enable(false);
        }
        else if (iValue <= 5)
        {
            const ShadowPreset &p = aShadowPresets[iValue - 1];
            if (pShadows)
            {
                pShadows->Enable(true);
                pShadows->SetShadowCascadeCount(p.iCascades);
                pShadows->EnableSoftShadows(p.bSoft);
                pShadows->SetShadowPCFSampleCount(p.iPCFSamples);
                pShadows->SetShadowMapSize(1024);
            }
            // The preset is copied to the single shadow options whether or not a shadow manager
            // exists, so they report the same setup as the preset. A single option applied
            // afterwards overrides its part of it.
            aOptions[kOptionDynamicShadowsBufferCount]      = p.iCascades;
            aOptions[kOptionDynamicShadowsScreenSpaceBlur]  = p.bSoft ? 1 : 0;
            aOptions[kOptionDynamicShadowsPCFSampleCount]   = p.iPCFSamples;
            aOptions[kOptionDynamicShadowsBufferSize]       = 1024;
        }
        break;
    case kOptionSwapInterval:
        // Intervals above 4 are ignored without a warning.
        if (iValue <= 4 && pDevice) pDevice->SetSwapInterval(int(iValue));
        break;
    case kOptionBloomFilterQuality:
        if (pTarget) pTarget->SetFSFXBloomUseHighQualityDownsampling(b);
        break;
    case kOptionShadersQuality:
        if (iValue <= 2 && pDevice)
        {
            // The levels build on each other: 0 disables both kinds of program, 1 enables vertex
            // programs only, and 2 enables both.
            pDevice->EnableVertexPrograms(iValue >= 1);
            pDevice->EnableFragmentPrograms(iValue == 2);
        }
        break;
    case kOptionViewportRotation:
        if (iValue <= 3)
        {
            // Quarter turns as signed degrees: 1 gives -90 and 3 gives 90. Graphics and input
            // receive the same angle, so that input coordinates keep matching the rotated picture.
            static constexpr int16_t aDegrees[4] = { 0, -90, 180, 90 };
            if (pDevice) pDevice->SetViewportRotation(aDegrees[iValue]);
            if (pInput)  pInput->SetViewportRotation(aDegrees[iValue]);
        }
        break;
    case kOptionDynamicShadowsBufferCount:
        if (iValue > 4)
            Log::Warning(0, "kOptionDynamicShadowsBufferCount : invalid parameter (use 0, 1, 2, 3 or 4)");
        else if (pShadows)
        {
            // A count of 0 disables shadows and leaves the manager's cascade count as it was.
            // Counts 1 to 4 also enable them again, even after quality 0 turned them off.
            pShadows->Enable(iValue != 0);
            if (iValue != 0) pShadows->SetShadowCascadeCount(uint16_t(iValue));
        }
        break;
    case kOptionDynamicShadowsBufferSize:
        // Only the listed sizes pass. The largest, 4096, fits the 16-bit parameter, so the cast
        // loses nothing.
        if (iValue == 128 || iValue == 256 || iValue == 512 || iValue == 1024 || iValue == 2048 || iValue == 4096)
        {
            if (pShadows) pShadows->SetShadowMapSize(uint16_t(iValue));
        }
        else Log::Warning(0, "kOptionDynamicShadowsBufferSize : invalid parameter (use 128, 256, 512, 1024, 2048 or 4096)");
        break;
    case kOptionDynamicShadowsScreenSpaceBlur:
        if (pShadows) pShadows->EnableSoftShadows(b);
        break;
    case kOptionDynamicShadowsPCFSampleCount:
        // Other sample counts are dropped silently, and the manager keeps its last valid count.
        if ((iValue == 0 || iValue == 4 || iValue == 8) && pShadows) pShadows->SetShadowPCFSampleCount(uint16_t(iValue));
        break;
    case kOptionDynamicShadowsConstantSampling:
        if (pShadows) pShadows->EnableFixedResolution(b);
        break;
    case kOptionHardwareOcclusion:
        // The occlusion manager can be missing although the renderer exists, so it has its own
        // test.
        if (pRenderer && pRenderer->GetOcclusionManager()) pRenderer->GetOcclusionManager()->Enable(b);
        break;
    case kOptionAudioMasterVolume:
        // The slot holds a percentage: 50 becomes 0.5. There is no upper limit here, so 200 passes
        // 2.0.
        if (pSound) pSound->SetMasterVolume(float(iValue) * 0.01f);
        break;
    case kOptionTexturesAnisotropyLevel:
        // Sets the level directly and leaves the texture quality slot alone, so the two slots can
        // differ afterwards.
        if ((iValue == 1 || iValue == 2 || iValue == 4 || iValue == 8 || iValue == 16) && pDevice) pDevice->SetTextureAnisotropy(iValue);
        break;
    case kOptionTexturesMipmapBias:
        // The slot must hold the bit pattern of a float, not a whole number: 0xBF800000 means a
        // bias of -1.0, whereas the integer 1 would become a value close to zero. The shadow depth
        // bias below works the same way.
        if (pDevice) pDevice->SetTextureMipmapBias(AsFloat(iValue));
        break;
    case kOptionRenderingEnabled:
        // The sense is reversed: the option says whether rendering runs, the device call whether
        // it is suspended.
        if (pDevice) pDevice->Suspend(!b);
        break;
    case kOptionMaxEventBouncesPerFrame:
        if (pMessageManager) pMessageManager->SetMaxMessageBouncePerFrame(iValue);
        break;
    case kOptionPrioritizeEventBounces:
        if (pMessageManager) pMessageManager->SetPrioritizeEventBounces(b);
        break;
    case kOptionDumpShaders:
        if (pDevice) pDevice->EnableShadersDumping(b);
        break;
    case kOptionUseSoftParticles:
        if (pRenderer) pRenderer->SetUseSoftParticles(b);
        break;
    case kOptionDynamicShadowsDepthBias:
        if (pShadows) pShadows->SetShadowDepthBias(AsFloat(iValue));
        break;
    case kOptionDynamicShadowsScreenSpaceBlurPassCount:
        // The bound is tested on the full 32 bits before narrowing, so a value such as 257 is
        // rejected and cannot turn into 1. The two downscale options do the same with a limit of
        // 3.
        if (iValue <= 4 && pShadows) pShadows->SetShadowScreenSpaceBlurPassCount(uint8_t(iValue));
        break;
    case kOptionDynamicShadowsScreenSpaceBlurBufferDownScaleU:
        if (iValue <= 3 && pShadows) pShadows->SetShadowScreenSpaceBlurBufferDownScaleU(uint8_t(iValue));
        break;
    case kOptionDynamicShadowsScreenSpaceBlurBufferDownScaleV:
        if (iValue <= 3 && pShadows) pShadows->SetShadowScreenSpaceBlurBufferDownScaleV(uint8_t(iValue));
        break;
    case kOptionUseAutomaticRuntimeBatching:
        if (pRenderer) pRenderer->SetUseBatching(b);
        break;
    case kOptionUseSlopeScaleDepthBias:
        if (pDevice) pDevice->EnableSlopeScaleDepthBias(b);
        break;
    case kOptionDynamicLightingMaxVertexLightsPerPass:
        // Narrowed to eight bits without a range test, as are the pixel light count and the joypad
        // limit, so callers must stay within 0 to 255.
        if (pDevice) pDevice->SetMaxVertexLightPerPass(uint8_t(iValue));
        break;
    case kOptionDynamicLightingMaxPixelLightsPerPass:
        if (pDevice) pDevice->SetMaxPixelLightPerPass(uint8_t(iValue));
        break;
    case kOptionUseLowResolutionParticles:
        if (pRenderer) pRenderer->SetUseLowResolutionParticles(b);
        break;
    case kOptionUseOffscreenRendering:
        if (pTarget) pTarget->EnableOffscreenRendering(b);
        break;
    case kOptionOffscreenRenderingBufferWidth:
        // Width and height are narrowed to 16 bits, so callers must stay below 65536.
        if (pTarget) pTarget->SetOffscreenRenderingDesiredWidth(uint16_t(iValue));
        break;
    case kOptionOffscreenRenderingBufferHeight:
        if (pTarget) pTarget->SetOffscreenRenderingDesiredHeight(uint16_t(iValue));
        break;
    case kOptionOffscreenRenderingBlitToScreen:
        if (pTarget) pTarget->SetOffscreenRenderingBlitToScreen(b);
        break;
    case kOptionParticlesRotationEnabled:
        // A static setting shared by the particle system instances, so it takes effect without a
        // device or a renderer.
        GFXParticleSystemInstance::SetRotationsEnabled(b);
        break;
    case kOptionHomeButtonMenuAllowed:
        if (pInput) pInput->EnableHomeButtonCallback(b);
        break;
    case kOptionMaxJoypadsAllowed:
        if (pInput) pInput->SetMaxAllowedJoypads(uint8_t(iValue));
        break;
    case kOptionNativeStringPoolSize:
        if (pAIStack) pAIStack->SetNativeStringPoolSize(iValue);
        break;
    case kOptionAudioSpatializationEnabled:
        if (pSound) pSound->EnableAudioSpatialization(b);
        break;
    default:                                                    // stored only
        break;
    }
}

}} // namespace Corvane::EngineCore
