/*
 * Forwards the creation, update and destruction of hardware vertex and index buffers to the
 * function table of the current driver, and keeps the buffers that the device draws from. A
 * missing table or entry makes creation and update return false. Destruction also takes the handle
 * off the device's live list and zeroes it for the Direct3D drivers. The source slots each hold a
 * counted reference, exchanged by the setters and given up together by ReleaseBufferSources.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

namespace Corvane { namespace EngineCore {

// ---------------------------------------------------------------------------------------------
// Hardware vertex and index buffers, through the back-end of the driver byte

bool GFXDevice::CreateHardwareVertexBuffer( GFXHandle &h, uint32_t iVertexSize, uint32_t iSize, uint32_t iUsage,
                                            uint32_t iDeviceFlags, uint32_t iFormat )
{
    VELMO_GFX_JOURNAL_BOOL("CreateHardwareVertexBuffer", h, iVertexSize, iSize, iUsage, iDeviceFlags, iFormat)
    const Variants *v = GetVariants();
    // Without a back-end function the call fails and h is not written here, so callers should go
    // by the result and not by the handle.
    return v && v->pCreateHardwareVertexBuffer ? v->pCreateHardwareVertexBuffer(*this, h, iVertexSize, iSize, iUsage, iDeviceFlags, iFormat) : false;
}

bool GFXDevice::UpdateHardwareVertexBuffer( GFXHandle h, uint32_t iOffset, uint32_t iSize, const void *pData, uint32_t iOption )
{
    VELMO_GFX_JOURNAL_BOOL("UpdateHardwareVertexBuffer", h, iOffset, iSize, pData, iOption)
    const Variants *v = GetVariants();
    // h is passed by value: an update changes the contents of the buffer, never its handle.
    return v && v->pUpdateHardwareVertexBuffer ? v->pUpdateHardwareVertexBuffer(*this, h, iOffset, iSize, pData, iOption) : false;
}

void GFXDevice::DestroyHardwareVertexBuffer( GFXHandle &h )
{
    VELMO_GFX_JOURNAL_VOID("DestroyHardwareVertexBuffer", h)
    if (!bInitialized) return;
    const Variants *v = GetVariants();
    if (v && v->pDestroyHardwareVertexBuffer) v->pDestroyHardwareVertexBuffer(*this, h);
    // The OpenGL variant forgets its handle itself; the Direct3D ones leave that to the device.
    if ((eDriver == kDriverDirect3D9 || eDriver == kDriverDirect3D11) && h != 0)
    {
        // The list is searched by handle, so the removal has to come before the zeroing. The zero
        // then makes a second destroy call skip this block.
        aLiveVertexBuffers.Remove(h);
        h = 0;
    }
}

bool GFXDevice::CreateHardwareIndexBuffer( GFXHandle &h, uint32_t iIndexSize, uint32_t iSize, uint32_t iUsage, uint32_t iDeviceFlags )
{
    VELMO_GFX_JOURNAL_BOOL("CreateHardwareIndexBuffer", h, iIndexSize, iSize, iUsage, iDeviceFlags)
    const Variants *v = GetVariants();
    return v && v->pCreateHardwareIndexBuffer ? v->pCreateHardwareIndexBuffer(*this, h, iIndexSize, iSize, iUsage, iDeviceFlags) : false;
}

bool GFXDevice::UpdateHardwareIndexBuffer( GFXHandle h, uint32_t iOffset, uint32_t iSize, const void *pData, uint32_t iOption )
{
    VELMO_GFX_JOURNAL_BOOL("UpdateHardwareIndexBuffer", h, iOffset, iSize, pData, iOption)
    const Variants *v = GetVariants();
    return v && v->pUpdateHardwareIndexBuffer ? v->pUpdateHardwareIndexBuffer(*this, h, iOffset, iSize, pData, iOption) : false;
}

void GFXDevice::DestroyHardwareIndexBuffer( GFXHandle &h )
{
    VELMO_GFX_JOURNAL_VOID("DestroyHardwareIndexBuffer", h)
    if (!bInitialized) return;
    const Variants *v = GetVariants();
    // The back-end gets the handle by reference and may zero it; the test of h below therefore
    // looks at the value left by this call.
    if (v && v->pDestroyHardwareIndexBuffer) v->pDestroyHardwareIndexBuffer(*this, h);
    if ((eDriver == kDriverDirect3D9 || eDriver == kDriverDirect3D11) && h != 0)
    {
        aLiveIndexBuffers.Remove(h);
        h = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Geometry sources

bool GFXDevice::SetCountedSource( GFXVertexBuffer *&pSlot, GFXVertexBuffer *p )
{
    // Setting the same buffer again must not touch its count: the release below could drop the
    // last reference and destroy the buffer before AddRef is reached. This also covers null on an
    // empty slot.
    if (p == pSlot) return true;
    if (pSlot != nullptr) pSlot->Release();
    pSlot = p;
    // The slot owns one reference, so the caller may release its own while the buffer is still
    // set. Null just empties the slot.
    if (p != nullptr) p->AddRef();
    return true;
}

bool GFXDevice::SetVertexSource( GFXVertexBuffer *p )
{
    VELMO_GFX_JOURNAL_BOOL("SetVertexSource", p)
    return SetCountedSource(pVertexSource, p);
}

bool GFXDevice::SetColorSource( GFXVertexBuffer *p )
{
    VELMO_GFX_JOURNAL_BOOL("SetColorSource", p)
    return SetCountedSource(pColorSource, p);
}

bool GFXDevice::SetTangentSource( GFXVertexBuffer *p )
{
    VELMO_GFX_JOURNAL_BOOL("SetTangentSource", p)
    return SetCountedSource(pTangentSource, p);
}

bool GFXDevice::SetLightMapSource( GFXVertexBuffer *p )
{
    VELMO_GFX_JOURNAL_BOOL("SetLightMapSource", p)
    return SetCountedSource(pLightMapSource, p);
}

bool GFXDevice::SetIndexSource( GFXIndexBuffer *p )
{
    VELMO_GFX_JOURNAL_BOOL("SetIndexSource", p)
    if (p == pIndexSource) return true;
    // Same exchange as SetCountedSource, written out because an index buffer is a different type;
    // the early return above protects it in the same way.
    if (pIndexSource != nullptr) pIndexSource->Release();
    pIndexSource = p;
    if (p != nullptr) p->AddRef();
    return true;
}

void GFXDevice::ReleaseBufferSources( )
{
    // Going through the addresses of the slots lets the loop null the members themselves, so a
    // later setter or a second call does not release the same buffer again.
    for (GFXVertexBuffer **pp : { &pVertexSource, &pColorSource, &pTangentSource, &pLightMapSource })
        if (*pp != nullptr) { (*pp)->Release(); *pp = nullptr; }
    if (pIndexSource != nullptr) { pIndexSource->Release(); pIndexSource = nullptr; }
}

}} // namespace Corvane::EngineCore
