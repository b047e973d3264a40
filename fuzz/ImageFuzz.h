#pragma once
// Shared by the image file fuzz targets: a size limit for the outputs they allocate, and the texture
// loader of one extension run on the input bytes, as a file of a scratch folder, on an initialised
// null graphics device whose PVRTC, ETC1, ATC and S3TC capabilities are forced on. JPEGs are decoded
// on the caller, so that each run ends with its decode.

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils_JPGDecompressor.h"
#include "../tests/support/GFXDeviceTestAccess.h"
#include "ScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace ImageFuzz {

// Outputs of at most 4 Mpixel, so that a header alone cannot ask for gigabytes.
inline bool SmallEnough( uint32_t w, uint32_t h ) { return w != 0 && h != 0 && uint64_t(w) * h <= (4u << 20); }

class Texture : public GFXTexture
{
public:
    using GFXTexture::CreateFromFile;
    void Release( ) override            { if (DropReference()) { Texture *p = this; Memory::Delete(p); } }
};

struct Sandbox
{
    Sandbox( )
    {
        sRoot = FuzzSupport::MakeScratchFolder("velmo-imagefuzz");
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        oDevice.Init(0, 0, 64, 64, false, false, 0, false, nullptr, false, false, true);
        GFXDevice::Caps &c = oDevice.MutableCaps();
        c.iMaxTextureSize = c.iMaxRectangleTextureSize = 1024;
        c.bMipmaps = c.bNonPowerOfTwoTextures = true;
        c.bDXTCompression = c.bPVRTCCompression = c.bETCCompression = c.bATCCompression = true;
        c.bGraphicContextCanBeLost = true;
        c.eColorFormat16 = GFXTexture::kFormatR5G6B5;
        c.eColorFormat24 = GFXTexture::kFormatR8G8B8;
        c.eColorFormat32 = GFXTexture::kFormatR8G8B8A8;
        Kernel::GetInstance()->pGFXDevice = &oDevice;
        ImageUtils::JPGDecompressor::RefuseThreadsForTests(true);
    }
    ~Sandbox( )
    {
        Kernel::GetInstance()->pGFXDevice = nullptr;
        std::error_code e;
        if (!sRoot.empty()) std::filesystem::remove_all(sRoot, e);
    }
    std::string         sRoot;
    GFXDeviceTestAccess oDevice;
};

// The texture loader of the extension on the bytes; the texture is released at once.
inline void LoadAsTexture( const uint8_t *pData, size_t iSize, const char *pExtension )
{
    Log::Enable(false);
    static Sandbox oBox;
    if (oBox.sRoot.empty()) return;
    const std::string sPath = oBox.sRoot + "/F." + pExtension;
    FILE *f = std::fopen(sPath.c_str(), "wb");
    if (f == nullptr) return;
    const bool bOK = iSize == 0 || std::fwrite(pData, 1, iSize, f) == iSize;
    if (std::fclose(f) != 0 || !bOK) return;
    Texture *p = Memory::New<Texture>();
    if (p == nullptr) return;
    p->CreateFromFile(String(sPath.c_str()));
    p->Release();
}

} // namespace ImageFuzz
