// Recovery of the device's objects after a lost graphic context: every registered buffer and texture
// gives up its device copy, the off-screen drawing objects are taken apart with their owners'
// handles zeroed, the Direct3D 9 device is reset, then everything comes back from the system copies
// and the objects are rebuilt under new handles written into their owners' variables.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

namespace Corvane { namespace EngineCore {

namespace {

// Identifiers of Direct3D 11 framebuffer objects, shared with that back-end
GFXHandle gNextD3D11FramebufferId = 1;

} // namespace

GFXHandle GFXDevice::NextD3D11FramebufferId( )
{
    return gNextD3D11FramebufferId++;
}

bool GFXDevice::HandleGraphicContextLoss( uint32_t nVertexBuffers, GFXVertexBuffer *const *pVertexBuffers,
                                          uint32_t nIndexBuffers, GFXIndexBuffer *const *pIndexBuffers,
                                          uint32_t nTextures, GFXTexture *const *pTextures )
{
    VELMO_GFX_JOURNAL_BOOL("HandleGraphicContextLoss", nVertexBuffers, nIndexBuffers, nTextures)
    // Process-wide scratch copies of the two tables, emptied (and freed) after each recovery
    static Array<FBOData, 0> aRenderToTexture, aFramebuffers;
    aRenderToTexture.Reserve(oRenderToTextureObjects.GetCount());
    aFramebuffers.Reserve(oFramebufferObjects.GetCount());
    const Variants *v = GetVariants();

    // Device copies of buffers and textures
    for (uint32_t i = 0; i < nVertexBuffers; ++i)
    {
        GFXVertexBuffer *b = pVertexBuffers[i];
        if (b == nullptr || b->hDevice == 0) continue;
        if (bInitialized)
        {
            GFXHandle h = b->hDevice;
            if (v && v->pDestroyHardwareVertexBuffer) v->pDestroyHardwareVertexBuffer(*this, h);
            aLiveVertexBuffers.Remove(b->hDevice);
        }
        b->iFlags |= GFXVertexBuffer::kFlagDeviceLost;
        b->hDevice = 0;
        Memory::RemoveDeviceAlloc(0, b->GetBufferSize());
    }
    for (uint32_t i = 0; i < nIndexBuffers; ++i)
    {
        GFXIndexBuffer *b = pIndexBuffers[i];
        if (b == nullptr || b->hDevice == 0) continue;
        if (bInitialized)
        {
            GFXHandle h = b->hDevice;
            if (v && v->pDestroyHardwareIndexBuffer) v->pDestroyHardwareIndexBuffer(*this, h);
            aLiveIndexBuffers.Remove(b->hDevice);
        }
        b->hDevice = 0;
        Memory::RemoveDeviceAlloc(0, b->GetBufferSize());
    }
    for (uint32_t i = 0; i < nTextures; ++i)
        if (pTextures[i] != nullptr) pTextures[i]->FreeDeviceData();

    // Off-screen drawing objects: copied out, then taken apart with their owners' handles zeroed
    for (uint32_t i = 0; i < oRenderToTextureObjects.GetCount(); ++i) aRenderToTexture.Add(*oRenderToTextureObjects.GetAt(i));
    for (uint32_t i = 0; i < oFramebufferObjects.GetCount(); ++i) aFramebuffers.Add(*oFramebufferObjects.GetAt(i));
    for (uint32_t i = 0; i < aRenderToTexture.GetCount(); ++i)
    {
        GFXHandle *p = aRenderToTexture[i].pHandle;
        if (p == nullptr) continue;
        if (bInitialized && *p != 0)
        {
            GFXHandle h = *p;
            if (eDriver == kDriverOpenGL && v && v->pDestroyRenderToTextureObject) v->pDestroyRenderToTextureObject(*this, &h);
            oRenderToTextureObjects.Remove(uint32_t(*p));
        }
        *p = 0;
    }
    for (uint32_t i = 0; i < aFramebuffers.GetCount(); ++i)
    {
        GFXHandle *p = aFramebuffers[i].pHandle;
        if (p == nullptr) continue;
        if (bInitialized && *p != 0)
        {
            GFXHandle h = *p;
            if (eDriver == kDriverOpenGL && v && v->pDestroyRenderToFramebufferObject) v->pDestroyRenderToFramebufferObject(*this, &h);
            oFramebufferObjects.Remove(uint32_t(*p));
        }
        *p = 0;
    }

    if (eDriver == kDriverDirect3D9) HandleGraphicContextLoss_DX9(*this);

    if (eDriver == kDriverOpenGL || eDriver == kDriverDirect3D9 || eDriver == kDriverDirect3D11 || eDriver == kDriverNULL)
    {
        // Device copies again, from the system copies
        for (uint32_t i = 0; i < nVertexBuffers; ++i) if (pVertexBuffers[i] != nullptr) pVertexBuffers[i]->AllocDeviceData(true);
        for (uint32_t i = 0; i < nIndexBuffers; ++i)  if (pIndexBuffers[i] != nullptr)  pIndexBuffers[i]->AllocDeviceData(true);
        for (uint32_t i = 0; i < nTextures; ++i)      if (pTextures[i] != nullptr)      pTextures[i]->AllocDeviceData(true);

        // The objects again, without their third texture, under new handles in their owners' variables
        for (uint32_t i = 0; i < aRenderToTexture.GetCount(); ++i)
        {
            const FBOData &o = aRenderToTexture[i];
            if (o.pHandle != nullptr && v && v->pCreateRenderToTextureObject) v->pCreateRenderToTextureObject(*this, o.pColor, o.pDepth, nullptr, o.pHandle);
        }
        for (uint32_t i = 0; i < aFramebuffers.GetCount(); ++i)
        {
            const FBOData &o = aFramebuffers[i];
            if (o.pHandle == nullptr) continue;
            if (eDriver == kDriverOpenGL)
            {
                if (v && v->pCreateRenderToFramebufferObject) v->pCreateRenderToFramebufferObject(*this, o.pColor, o.pDepth, nullptr, o.pHandle);
            }
            else if (eDriver == kDriverDirect3D11)
            {
                *o.pHandle = 0;
                if (o.pColor != nullptr && o.pDepth != nullptr && o.pColor->GetUsage() == GFXTexture::kUsageRenderTarget &&
                    (o.pDepth->GetUsage() == GFXTexture::kUsageRenderTarget || o.pDepth->GetUsage() == GFXTexture::kUsageRenderBuffer) &&
                    oCaps.bFramebufferObjects)
                {
                    *o.pHandle = NextD3D11FramebufferId();
                    FBOData n = o;
                    n.pColor2 = nullptr;
                    oFramebufferObjects.Add(uint32_t(*o.pHandle), n);
                }
            }
        }
    }
    aRenderToTexture.RemoveAll(true);
    aFramebuffers.RemoveAll(true);
    if (eDriver != kDriverOpenGL && eDriver != kDriverDirect3D9 && eDriver != kDriverDirect3D11 && eDriver != kDriverNULL) return true;

    // Programs are made again when next used
    DestroyLinkedPrograms();
    DestroyVertexPrograms();
    DestroyFragmentPrograms();
    return true;
}

}} // namespace Corvane::EngineCore
