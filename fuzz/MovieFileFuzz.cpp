// Movie files on hostile bytes. The first byte chooses how the file arrives: even, with a file
// manager that ends its streaming (the movie may be retried until the whole file is there); odd,
// without one (the file stays a stream to the end). Its bits also choose the device's picture
// format. The rest is the movie file, loaded through the resource factory from a scratch work
// folder, then played for a few passes of the player on a fake clock, the texture taken after
// each, its sound drained as the sound device does, keyed, stopped, rewound and played again.
// One input is a whole movie load (stream set-up, headers, frame buffers sized from them) and a
// dozen passes of its player: the target runs a few hundred inputs a second, not the thousand of
// the parsers.
#include "ResourceSandbox.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Movie/MOVPlayerThread.h"
#include "../tests/support/GFXDeviceTestAccess.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kFormats[8] = { 3, 5, 7, 9, 1, 2, 4, 10 };

struct World
{
    World( ) : oBox({ Resource::kTypeMovie })
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        oDevice.Init(0, 0, 64, 64, false, false, 0, false, nullptr, false, false, true);
        GFXDevice::Caps &c = oDevice.MutableCaps();
        c.iMaxTextureSize = 256;                                    // larger frames are refused: runs stay short
        c.bNonPowerOfTwoTextures = true;
        Kernel::GetInstance()->pGFXDevice = &oDevice;
    }
    ResourceFuzz::Sandbox   oBox;
    GFXDeviceTestAccess     oDevice;
    FileManager             oFiles;
};

void Check( MOVMovie *p )
{
    const float a[3] = { p->GetPlaybackProgress(), p->GetBufferringProgress(), p->GetClock() };
    if (!(a[0] >= 0.0f && a[0] <= 1.0f) || !(a[1] >= 0.0f && a[1] <= 1.0f) || !(a[2] >= 0.0f)) std::abort();
    if ((p->GetFrameBuffer() == nullptr) != (p->GetTextureWidth() == 0)) std::abort();
    p->LockDecodedAudioBuffer();
    if (p->GetDecodedAudioBuffer().GetCount() % (p->GetAudioChannelCount() ? p->GetAudioChannelCount() : 1) != 0) std::abort();
    p->ClearDecodedAudioBuffer();
    p->UnlockDecodedAudioBuffer();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 16)) return 0;
    Log::Enable(false);
    static World oWorld;
    if (!oWorld.oBox.IsReady()) return 0;
    const bool bWhole = (pData[0] & 1) == 0;
    oWorld.oDevice.MutableCaps().eColorFormat32 = kFormats[(pData[0] >> 1) & 7];
    Kernel::GetInstance()->pFileManager = bWhole ? &oWorld.oFiles : nullptr;
    if (!ResourceFuzz::WriteAll(oWorld.oBox.Path(Resource::kTypeMovie, "F"), pData + 1, iSize - 1)) return 0;

    MOVMovie *p = static_cast<MOVMovie *>(oWorld.oBox.oFactory.GetResource(Resource::kTypeMovie, String("F")));
    if (p != nullptr)
    {
        // The file manager's thread ends the streaming of a whole file at once: waited for as its passes end
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (bWhole && p->IsStreamed() && std::chrono::steady_clock::now() < tEnd) oWorld.oFiles.WaitForProgress(10);
        MOVPlayerThread oPlayer;
        oPlayer.RegisterMovie(p);
        p->GetTexture();
        const float aSteps[] = { 0.0f, 0.04f, 0.04f, 2.5f, 0.0f, 0.04f, 0.5f, 0.04f };
        for (float f : aSteps)
        {
            oPlayer.RunOneFrame(f);
            p->GetTexture();
            Check(p);
        }
        GFXColor oKey;
        oKey.SetR8G8B8A8(0x80808040);
        p->EnableTransparentColorKey(oKey);
        p->Stop();
        p->GetTexture();
        p->Play();
        for (int i = 0; i < 3; ++i)
        {
            oPlayer.RunOneFrame(0.04f);
            p->GetTexture();
            Check(p);
        }
        p->DisableTransparentColorKey();
        oPlayer.UnregisterMovie(p);
        p->Release();
    }
    Kernel::GetInstance()->pFileManager = nullptr;
    return 0;
}
