/*
 * Shares one camera capture between a single pixel map and any number of counted texture users.
 * The first user starts the capture thread, and the capture stops once the map is gone and the
 * texture count is zero. Frames reach the map through Update, paced by the desired rate, and the
 * texture whenever CaptureGetTexture is called; both pass through a picture buffer owned by this
 * class. Init must come first, since the start methods refuse to work without it.
 */
#include "EngineCore/LowLevel/Video/VIDDevice.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "Platform/CaptureSource.h"

#include <cstring>
#include <string>
#include <vector>

namespace Corvane { namespace EngineCore {

// SetDeviceName writes at index times slot size, so this keeps its last slot inside the array.
static_assert(VIDDevice::kMaxDeviceNames * VIDDevice::kDeviceNameSlotSize <= sizeof(VIDDevice::Caps::aNames), "name slots must fit the area");
static_assert(VIDDevice::kMaxDeviceNames == CaptureSource::kMaxDevices && VIDDevice::kMaxDeviceNames == VIDDeviceThread::kMaxDevices, "one device limit");

namespace {

// A picture of n bytes filled with the 4-byte pattern 0, 0, 0, 255 (opaque black for 4-byte pixels)
uint8_t *NewBlackPicture( uint64_t n )
{
    uint8_t *p = nullptr;
    // The size must fit the allocator's 32-bit count, and an empty picture counts as a failure.
    // The caller owns the result and frees it with Memory::FreeArray.
    if (n == 0 || n > 0xFFFFFFFFu || !Memory::AllocArray(uint32_t(n), p)) return nullptr;
    for (uint64_t i = 0; i < n; ++i) p[i] = (i & 3) == 3 ? 255 : 0;
    return p;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifetime

VIDDevice::VIDDevice( )
{
    UpdateCaps();
}

VIDDevice::~VIDDevice( )
{
    CaptureStop();
}

bool VIDDevice::Init( )
{
    // Lists the devices again, as the set may have changed since construction.
    UpdateCaps();
    bInitialized = true;
    return true;
}

bool VIDDevice::Shutdown( )
{
    if (bInitialized) CaptureStop();
    return true;
}

void VIDDevice::Reset( )
{
    // Capture goes on if texture users remain. The values below reach the thread only when it is
    // next started, so a running capture keeps its old size and rate.
    CaptureToPixelMapStop();
    iDesiredWidth = 320;
    iDesiredHeight = 240;
    iDesiredRate = 15;
    iDesiredDevice = 0;
}

// ---------------------------------------------------------------------------------------------
// Device names

void VIDDevice::SetDeviceName( uint32_t i, const char *pName )
{
    if (i >= kMaxDeviceNames) return;
    char *pSlot = oCaps.aNames + i * kDeviceNameSlotSize;
    // Clearing the whole slot removes the rest of a longer earlier name and supplies the
    // terminator for the copy below. A null name leaves the slot empty.
    std::memset(pSlot, 0, kDeviceNameSlotSize);
    if (pName == nullptr) return;
    // A long name is cut before a character's first byte, never inside a character.
    size_t n = strnlen(pName, kDeviceNameSlotSize);
    if (n >= kDeviceNameSlotSize)
    {
        // One byte is kept for the terminator. If the cut falls on the third byte of a UTF-8
        // character, the loop steps back two bytes and the whole character is left out.
        n = kDeviceNameSlotSize - 1;
        while (n > 0 && (static_cast<unsigned char>(pName[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(pSlot, pName, n);
}

void VIDDevice::UpdateCaps( )
{
    // Starts from fresh caps so that no name from an earlier listing survives; devices beyond the
    // slot limit are dropped.
    oCaps = Caps();
    std::vector<std::string> aNames;
    CaptureSource::GetInstance()->ListDevices(aNames);
    const uint32_t n = uint32_t(std::min<size_t>(aNames.size(), kMaxDeviceNames));
    for (uint32_t i = 0; i < n; ++i) SetDeviceName(i, aNames[i].c_str());
    oCaps.iDeviceCount = uint8_t(n);
}

void VIDDevice::ExternalSetCaptureDeviceCount( uint8_t n )
{
    oCaps.iDeviceCount = uint8_t(std::min<uint32_t>(n, kMaxDeviceNames));
}

void VIDDevice::ExternalSetCaptureDeviceName( uint8_t i, const char *pName )
{
    // The count is set separately: a name at or beyond it is stored but not returned until the
    // count covers it.
    SetDeviceName(i, pName);
}

const char *VIDDevice::GetCaptureDeviceNameAt( uint32_t i ) const
{
    if (i >= oCaps.iDeviceCount || i >= kMaxDeviceNames) return "";
    // Points into the caps, so the text changes when the list is refreshed or the slot is renamed.
    return oCaps.aNames + i * kDeviceNameSlotSize;
}

// ---------------------------------------------------------------------------------------------
// Starting and stopping

bool VIDDevice::HasMainWindow( )
{
    const GFXDevice *d = Kernel::GetInstance()->pGFXDevice;
    const GFXRenderTarget *t = d ? d->GetDefaultRenderTarget() : nullptr;
    return t != nullptr && t->GetWindow() != nullptr;
}

void VIDDevice::CaptureStart( )
{
    if (!bInitialized || bCapturing) return;
    // A thread that is already running is taken over as it is, without the current desired
    // settings.
    if (!oThread.IsStarted())
    {
        if (!HasMainWindow())
        {
            Log::Warning(0, "You must have a main window in order to use video device...");
            return;
        }
        oThread.CaptureStart(iDesiredDevice, iDesiredWidth, iDesiredHeight, iDesiredRate);
    }
    // The thread's own state decides, so a start that failed leaves the device not capturing.
    bCapturing = oThread.IsStarted();
}

void VIDDevice::CaptureStop( )
{
    bCapturing = false;
    ReleaseTexture();
    ReleasePixelMap();
    // Stopping drops every texture user at once. A release that arrives later finds zero and
    // leaves it there instead of wrapping.
    iTextureUsers = 0;
    oThread.CaptureStop();
}

void VIDDevice::ReleaseTexture( )
{
    if (pCaptureTexture != nullptr) pCaptureTexture->Release();
    pCaptureTexture = nullptr;
    Memory::FreeArray(pTexturePicture);
    // Size and buffer are cleared together, so a later copy is never given a stale size.
    iTexturePictureSize = 0;
}

void VIDDevice::ReleasePixelMap( )
{
    if (pPixelMap != nullptr) pPixelMap->Release();
    pPixelMap = nullptr;
    Memory::FreeArray(pPixelMapPicture);
    iPixelMapPictureSize = 0;
}

// ---------------------------------------------------------------------------------------------
// Users

bool VIDDevice::CaptureToPixelMapStart( GFXPixelMap *pMap )
{
    if (pMap == nullptr || !bInitialized) return false;
    // Started before the map is touched, so a failed start leaves the previous map in place.
    CaptureStart();
    if (!bCapturing) return false;

    // The new map is held before the old one goes: the same map given again stays alive.
    pMap->AddRef();
    ReleasePixelMap();
    pPixelMap = pMap;
    // Sized for the map, not the camera image: 320 by 240 at 4 bytes per pixel is 307200 bytes.
    // The 64-bit product lets NewBlackPicture reject sizes that do not fit.
    const uint64_t n = uint64_t(pMap->GetWidth()) * pMap->GetHeight() * 4;
    pPixelMapPicture = NewBlackPicture(n);
    if (pPixelMapPicture == nullptr)
    {
        ReleasePixelMap();
        return false;
    }
    iPixelMapPictureSize = uint32_t(n);
    return true;
}

void VIDDevice::CaptureToPixelMapStop( )
{
    ReleasePixelMap();
    if (iTextureUsers == 0) CaptureStop();
}

bool VIDDevice::CaptureToTextureAddRef( )
{
    if (!bInitialized) return false;
    CaptureStart();
    if (!bCapturing) return false;
    // Counted only on success, so a caller that got false must not release.
    ++iTextureUsers;
    return true;
}

void VIDDevice::CaptureToTextureRelease( )
{
    // From 2 the count drops to 1 and capture goes on. From 1 or 0 it ends at 0, and the thread
    // stops unless a pixel map still needs it.
    if (iTextureUsers < 2)
    {
        iTextureUsers = 0;
        if (pPixelMap == nullptr) CaptureStop();
    }
    else --iTextureUsers;
}

// ---------------------------------------------------------------------------------------------
// The picture

bool VIDDevice::CaptureGetImageSize( uint16_t &iWidth, uint16_t &iHeight )
{
    // Cleared first, so both sides read 0 when nothing is being captured.
    iWidth = iHeight = 0;
    return bCapturing && oThread.CaptureGetImageSize(iWidth, iHeight);
}

bool VIDDevice::CaptureGetImageData( uint8_t *pPixels, size_t iBytes )
{
    return bCapturing && oThread.CaptureGetImageData(pPixels, iBytes);
}

bool VIDDevice::Update( )
{
    if (!bInitialized) return false;
    if (!bCapturing || pPixelMap == nullptr || pPixelMapPicture == nullptr) return true;

    oRateTimer.Update();
    // At a rate of 15 a frame is taken about every 0.067 seconds; calls in between still report
    // success.
    if (oRateTimer.GetElapsed() < Math::InvIfNotNull(float(iDesiredRate))) return true;
    // Restarted before the checks below, so a frame that cannot be used is retried after a full
    // interval, not on the next call.
    oRateTimer.Reset();

    // A frame is copied only into a map that holds the whole image.
    uint16_t w = 0, h = 0;
    if (!CaptureGetImageSize(w, h) || pPixelMap->GetWidth() < w || pPixelMap->GetHeight() < h) return true;
    // Copied to the side buffer before the map is locked, so a failed copy leaves the map's
    // picture untouched.
    if (!CaptureGetImageData(pPixelMapPicture, iPixelMapPictureSize)) return true;

    // A lock that a script already holds stays held.
    const bool bWasLocked = pPixelMap->IsLocked();
    if (pPixelMap->Lock())
    {
        pPixelMap->SetPixels(pPixelMapPicture, w, h);
        pPixelMap->UploadDeviceData();                      // only when the map is marked changed; clears the mark
        if (!bWasLocked) pPixelMap->Unlock(false);
    }
    return true;
}

GFXTexture *VIDDevice::CaptureGetTexture( )
{
    uint16_t w = 0, h = 0;
    if (!bCapturing || iTextureUsers == 0 || !bInitialized || !CaptureGetImageSize(w, h) || w == 0 || h == 0)
    {
        // Null is returned here, because the release clears the pointer.
        ReleaseTexture();
        return pCaptureTexture;
    }

    // A texture larger than the image is reused, so a shrinking image causes no new allocation.
    if (pCaptureTexture == nullptr || pCaptureTexture->GetWidth() < w || pCaptureTexture->GetHeight() < h)
    {
        ReleaseTexture();
        // Sides rounded to the next power of two, which lies strictly above a side that already is one.
        const uint32_t tw = Math::GetNextPowerOf2(w), th = Math::GetNextPowerOf2(h);
        ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
        const GFXDevice *pDevice = Kernel::GetInstance()->pGFXDevice;
        // A 640 by 480 image gets a 1024 by 512 texture. Creation takes 16-bit sides, so an image
        // side of 32768 or more, which rounds to at least 65536, is refused.
        if (tw > 0xFFFF || th > 0xFFFF || pFactory == nullptr || pDevice == nullptr) return nullptr;
        pCaptureTexture = static_cast<GFXTexture *>(pFactory->CreateTemporaryResource(Resource::kTypeTexture));
        if (pCaptureTexture == nullptr) return nullptr;
        const GFXTexture::Format e = GFXTexture::Format(pDevice->GetCaps()->eColorFormat32);
        if (!pCaptureTexture->CreateFromMemory(e, GFXTexture::kUsageDynamic, 0, uint16_t(tw), uint16_t(th), 1, nullptr, 0, 1, 0))
        {
            ReleaseTexture();
            return nullptr;
        }
        const uint64_t n = uint64_t(tw) * th * pCaptureTexture->GetTexelSize();
        pTexturePicture = NewBlackPicture(n);
        if (pTexturePicture == nullptr)
        {
            // The texture goes too, so an existing texture always has its picture buffer and the
            // next call starts over.
            ReleaseTexture();
            return nullptr;
        }
        iTexturePictureSize = uint32_t(n);
    }

    // When no frame can be copied, the texture is still returned with its earlier content.
    if (CaptureGetImageData(pTexturePicture, iTexturePictureSize))
        pCaptureTexture->UpdateData(pTexturePicture, 0, 0, 0, w, h, 0, 1);
    // No reference is added for the caller, and a later call may release this texture. The image
    // covers only w by h texels of it.
    return pCaptureTexture;
}

}} // namespace Corvane::EngineCore
