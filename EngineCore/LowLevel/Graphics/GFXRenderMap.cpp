/*
 * Manages a square off-screen colour target, with a depth texture and a render-to-texture object
 * where the device offers them. AdjustSizeToFrameBuffer derives the side from the desired size and
 * the frame buffer and rebuilds the set when the colour texture does not match. Load and Save
 * handle only the flags and the desired size, so loaded values reach the textures at the next
 * adjustment. A render-to-texture handle of 0 means there is none.
 */
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

namespace Corvane { namespace EngineCore {

// ---------------------------------------------------------------------------------------------
// Lifetime

GFXRenderMap::GFXRenderMap( ) : Resource(kTypeRenderMap)
{
    iFlags = kFlagSavable;
    // Starts with a temporary texture that has no storage made here; AdjustSizeToFrameBuffer
    // replaces it.
    if (ResourceFactory *pFactory = GetFactory())
        pColorTexture = static_cast<GFXTexture *>(pFactory->CreateTemporaryResource(kTypeTexture));
}

GFXRenderMap::~GFXRenderMap( )
{
    // The object is built on the two textures, so it goes before their references are dropped.
    if (iRenderToTextureObject != 0)
        if (GFXDevice *pDevice = Kernel::GetInstance()->pGFXDevice) pDevice->DestroyRenderToTextureObject(&iRenderToTextureObject);
    if (pColorTexture) pColorTexture->Release();
    if (pDepthTexture) pDepthTexture->Release();
}

bool GFXRenderMap::Create( GFXRenderMap **ppOut )
{
    GFXRenderMap *p = Memory::New<GFXRenderMap>();
    // Also written on failure, so the caller gets null and not an old value.
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate render map.");
        return false;
    }
    return true;
}

void GFXRenderMap::Release( )
{
    if (!DropReference()) return;
    GFXRenderMap *p = this;
    Memory::Delete(p);
}

// ---------------------------------------------------------------------------------------------
// Size

uint16_t GFXRenderMap::FloorPowerOfTwo( uint16_t n )
{
    // The result is never 0: an empty frame buffer side counts as 1.
    if (n == 0) return 1;
    // n & (n - 1) clears the lowest set bit, so only a power of two leaves zero.
    if ((n & (n - 1)) == 0) return n;
    // Held in 32 bits because the loop passes n before it stops: for 40000 it reaches 65536, which
    // would wrap to 0 in 16 bits, and the result is 32768.
    uint32_t p = 2;
    while (p < n) p <<= 1;
    return uint16_t(p >> 1);
}

// The smallest of four values, with only the frame buffer sides rounded down. A desired 512x512 in
// a 1920x1080 frame buffer compares 512, 1024, 512 and 1024 and gives 512.
uint16_t GFXRenderMap::ComputeSide( uint16_t w, uint16_t h ) const
{
    uint16_t s = iDesiredWidth;
    for (uint16_t v : { FloorPowerOfTwo(w), iDesiredHeight, FloorPowerOfTwo(h) })
        if (v < s) s = v;
    return s;
}

bool GFXRenderMap::AdjustSizeToFrameBuffer( uint16_t w, uint16_t h )
{
    const uint16_t s = ComputeSide(w, h);
    // Only the colour texture's size is compared; when it fits, the existing objects are all kept.
    if (pColorTexture != nullptr && pColorTexture->GetWidth() == s && pColorTexture->GetHeight() == s) return true;

    GFXDevice *pDevice = Kernel::GetInstance()->pGFXDevice;
    ResourceFactory *pFactory = GetFactory();
    // Destroyed before the textures it refers to are released.
    if (iRenderToTextureObject != 0 && pDevice != nullptr) pDevice->DestroyRenderToTextureObject(&iRenderToTextureObject);
    if (pColorTexture != nullptr) { pColorTexture->Release(); pColorTexture = nullptr; }
    if (pFactory != nullptr) pColorTexture = static_cast<GFXTexture *>(pFactory->CreateTemporaryResource(kTypeTexture));
    if (pColorTexture == nullptr || pDevice == nullptr) return false;

    const GFXDevice::Caps &oCaps = *pDevice->GetCaps();
    if (!pColorTexture->CreateFromMemory(GFXTexture::Format(oCaps.eColorFormat32), GFXTexture::kUsageRenderTarget, 0, s, s, 1,
                                         nullptr, 0, 0, 0))
        return false;
    Log::MessageF(0, "Resized RenderMap : %dx%d (desired : %dx%d)", int(s), int(s), int(iDesiredWidth), int(iDesiredHeight));

    // Without render-to-texture objects the map has a colour texture only.
    if (!oCaps.bFramebufferObjects) return true;

    if (pDepthTexture != nullptr) { pDepthTexture->Release(); pDepthTexture = nullptr; }
    pDepthTexture = static_cast<GFXTexture *>(pFactory->CreateTemporaryResource(kTypeTexture));
    // Without depth texture support a render buffer is requested instead.
    const GFXTexture::Usage eDepthUsage = oCaps.bDepthTextures ? GFXTexture::kUsageRenderTarget : GFXTexture::kUsageRenderBuffer;
    if (pDepthTexture != nullptr && !pDepthTexture->CreateDepth24(s, s, 1, eDepthUsage, 0, GFXColor()))
    {
        // A texture whose storage could not be made is dropped, so that this case and a failed
        // creation share the warning below.
        pDepthTexture->Release();
        pDepthTexture = nullptr;
    }
    if (pDepthTexture == nullptr)
    {
        Log::Warning(0, "Could not create RenderMap depth texture");
        // Still a success: the colour texture is ready, and the map goes without depth and without
        // a render-to-texture object.
        return true;
    }
    if (!pDevice->CreateRenderToTextureObject(pColorTexture, pDepthTexture, nullptr, &iRenderToTextureObject))
    {
        // Reset so that neither the destructor nor a later resize tries to destroy an object that
        // was never made.
        iRenderToTextureObject = 0;
        pDepthTexture->Release();
        pDepthTexture = nullptr;
        Log::Warning(0, "Could not create RenderMap RTT object");
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Files

bool GFXRenderMap::Load( )
{
    File oFile;
    uint8_t iVersion = 0;
    if (!OpenForLoadAndCheckHeader(oFile, iVersion, kFileVersion)) return false;
    unsigned int iReadFlags = 0;
    unsigned short iWidth = 0, iHeight = 0;
    oFile >> iReadFlags >> iWidth >> iHeight;
    // Kept in a local so that the file is closed on both paths before the result is acted on.
    const bool bCut = oFile.HasReadError();
    oFile.Close();
    // A file cut short leaves the map as it was.
    if (bCut)
    {
        Log::WarningF(3, "Trying to load corrupted resource file '%s'", sName.GetSafeBuffer());
        return false;
    }
    iFlagsWord = iReadFlags;
    // Only the wish is stored; the textures keep their size until AdjustSizeToFrameBuffer runs.
    iDesiredWidth = iWidth;
    iDesiredHeight = iHeight;
    return true;
}

bool GFXRenderMap::Save( )
{
    File oFile;
    if (!OpenForSaveAndSaveHeader(oFile, kFileVersion)) return false;
    // The casts fix the widths that Load expects: 32 bits of flags, then 16 bits each for width
    // and height.
    oFile << (unsigned int)iFlagsWord << (unsigned short)iDesiredWidth << (unsigned short)iDesiredHeight;
    oFile.Close();
    return true;
}

}} // namespace Corvane::EngineCore
