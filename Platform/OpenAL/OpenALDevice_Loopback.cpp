/*
 * Opens an output that mixes into memory, using loopback entry points looked up at run time.
 * Unlike its base class, it creates and destroys the device and context itself, and starts
 * freealut without a context. Open and Close leave pDevice and pContext both set or both null, as
 * the inherited methods expect.
 */
#include "Platform/OpenAL/OpenALDevice_Loopback.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/alut.h>

namespace Corvane { namespace EngineCore {

bool OpenALDevice_Loopback::Open( )
{
    if (pContext != nullptr) return true;
    const auto pOpen = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (pOpen == nullptr || !alutInitWithoutContext(nullptr, nullptr)) return false;
    pDevice = pOpen(nullptr);
    const ALCint aAttributes[] = { ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                   ALC_FREQUENCY, ALCint(kFrequency), 0 };
    pContext = pDevice != nullptr ? alcCreateContext(pDevice, aAttributes) : nullptr;
    // Failures after freealut has started meet here and are undone in reverse order: context,
    // device, freealut.
    if (pContext == nullptr || !alcMakeContextCurrent(pContext))
    {
        if (pContext != nullptr) alcDestroyContext(pContext);
        if (pDevice != nullptr) alcCloseDevice(pDevice);
        pContext    = nullptr;
        pDevice     = nullptr;
        alutExit();
        return false;
    }
    return true;
}

void OpenALDevice_Loopback::Close( )
{
    CloseCapture();
    if (pContext == nullptr) return;
    // A context must not be current when it is destroyed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(pContext);
    alcCloseDevice(pDevice);
    pContext    = nullptr;
    pDevice     = nullptr;
    alutExit();
}

bool OpenALDevice_Loopback::Render( int16_t *pOut, uint32_t iFrames )
{
    if (pDevice == nullptr) return false;
    const auto pRender = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(pDevice, "alcRenderSamplesSOFT"));
    if (pRender == nullptr) return false;
    // One frame is two values: 100 frames fill 200 int16_t, or 400 bytes, of pOut.
    pRender(pDevice, pOut, ALCsizei(iFrames));
    return true;
}

}} // namespace Corvane::EngineCore
