/*
 * Routes occlusion queries and render target changes to the back-end that the device runs on. Each
 * call picks a table of function pointers by the device's driver, looks up its entry and hands
 * over the device itself as the first argument. Without a table or an entry, the call returns
 * false or does nothing. The target changes also set up the viewport again once the back-end
 * reports success.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"

namespace Corvane { namespace EngineCore {

// Each back-end fills its own table (the null one when its file loads, the others when they
// initialise); an empty entry answers as a back-end without the operation.
GFXDevice::Variants GFXDevice::oVariantsGL;
// The tables are static, so devices on the same driver share one, and anything particular to a
// device has to come from the device passed in.
GFXDevice::Variants GFXDevice::oVariantsDX9;
GFXDevice::Variants GFXDevice::oVariantsDX11;
GFXDevice::Variants GFXDevice::oVariantsNULL;

// Looked up again on each call, so it follows eDriver. A driver outside the four gives null, which
// the callers test before they read an entry.
const GFXDevice::Variants *GFXDevice::GetVariants( ) const
{
    switch (eDriver)
    {
    case kDriverOpenGL:     return &oVariantsGL;
    case kDriverDirect3D9:  return &oVariantsDX9;
    case kDriverDirect3D11: return &oVariantsDX11;
    case kDriverNULL:       return &oVariantsNULL;
    default:                return nullptr;
    }
}

bool GFXDevice::CreateOcclusionQuery( GFXHandle &hQuery )
{
    VELMO_GFX_JOURNAL_BOOL("CreateOcclusionQuery", hQuery)
    if (!oCaps.bOcclusionQueries) return false;
    // Reached only when the capability is set, so a filled table entry alone does not make queries
    // available.
    const Variants *v = GetVariants();
    return v && v->pCreateOcclusionQuery ? v->pCreateOcclusionQuery(*this, hQuery) : false;
}

void GFXDevice::DestroyOcclusionQuery( GFXHandle hQuery )
{
    VELMO_GFX_JOURNAL_VOID("DestroyOcclusionQuery", hQuery)
    if (!bInitialized) return;
    // Past the check above, so a handle released when the device is not initialised never reaches
    // the back-end.
    const Variants *v = GetVariants();
    if (v && v->pDestroyOcclusionQuery) v->pDestroyOcclusionQuery(*this, hQuery);
}

bool GFXDevice::BeginOcclusionQuery( GFXHandle hQuery )
{
    VELMO_GFX_JOURNAL_BOOL("BeginOcclusionQuery", hQuery)
    const Variants *v = GetVariants();
    return v && v->pBeginOcclusionQuery ? v->pBeginOcclusionQuery(*this, hQuery) : false;
}

void GFXDevice::EndOcclusionQuery( GFXHandle hQuery )
{
    VELMO_GFX_JOURNAL_VOID("EndOcclusionQuery", hQuery)
    const Variants *v = GetVariants();
    if (v && v->pEndOcclusionQuery) v->pEndOcclusionQuery(*this, hQuery);
}

bool GFXDevice::CheckOcclusionQuery( GFXHandle hQuery, uint32_t &iSamples )
{
    VELMO_GFX_JOURNAL_BOOL("CheckOcclusionQuery", hQuery)
    const Variants *v = GetVariants();
    // False also covers a back-end without the operation, and iSamples is then not written here;
    // read it only after true.
    return v && v->pCheckOcclusionQuery ? v->pCheckOcclusionQuery(*this, hQuery, iSamples) : false;
}

bool GFXDevice::EnableRenderToFramebuffer( GFXHandle hObject )
{
    VELMO_GFX_JOURNAL_BOOL("EnableRenderToFramebuffer", hObject)
    const Variants *v = GetVariants();
    const bool bOk = v && v->pEnableRenderToFramebuffer ? v->pEnableRenderToFramebuffer(*this, hObject) : false;
    // Only after a successful change: on failure the former target stays in use with its viewport.
    // The result returned is the back-end's alone.
    if (bOk) SetupViewport(1.0f);
    return bOk;
}

bool GFXDevice::DisableRenderToFramebuffer( )
{
    VELMO_GFX_JOURNAL_BOOL("DisableRenderToFramebuffer")
    const Variants *v = GetVariants();
    const bool bOk = v && v->pDisableRenderToFramebuffer ? v->pDisableRenderToFramebuffer(*this) : false;
    if (bOk) SetupViewport(1.0f);
    return bOk;
}

bool GFXDevice::EnableRenderToTexture( GFXHandle hObject )
{
    VELMO_GFX_JOURNAL_BOOL("EnableRenderToTexture", hObject)
    if (GFXDeviceContext *p = GFXDeviceContext::GetCurrent())
    {
        // Both rectangles are zeroed before the back-end changes target, as the old ones were
        // meant for the former target. This happens even if the change then fails.
        p->SetViewportRect(0, 0, 0, 0);
        p->SetScissorRect(0, 0, 0, 0);
    }
    const Variants *v = GetVariants();
    const bool bOk = v && v->pEnableRenderToTexture ? v->pEnableRenderToTexture(*this, hObject) : false;
    if (bOk) SetupViewport(1.0f);
    return bOk;
}

bool GFXDevice::DisableRenderToTexture( )
{
    VELMO_GFX_JOURNAL_BOOL("DisableRenderToTexture")
    if (GFXDeviceContext *p = GFXDeviceContext::GetCurrent())
    {
        p->SetViewportRect(0, 0, 0, 0);
        p->SetScissorRect(0, 0, 0, 0);
    }
    const Variants *v = GetVariants();
    const bool bOk = v && v->pDisableRenderToTexture ? v->pDisableRenderToTexture(*this) : false;
    if (bOk) SetupViewport(1.0f);
    return bOk;
}

}} // namespace Corvane::EngineCore
