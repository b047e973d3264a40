#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Corvane { namespace EngineCore {

GFXDeviceContext *GFXDeviceContext::pCurrent = nullptr;

GFXDeviceContext::GFXDeviceContext( )
{
    ResetState(this);
}

bool GFXDeviceContext::SetCurrent( GFXDeviceContext *p )
{
    switch (GFXDevice::GetActiveDriver())
    {
    // The null back-end talks to no interface: the context only becomes the target of the
    // device's state writes.
    case GFXDevice::kDriverNULL:    pCurrent = p; return true;
    default:                        return false;   // back-end not built
    }
}

void GFXDeviceContext::ResetState( GFXDeviceContext *p )
{
    if (p == nullptr) return;
    p->aDirLights.RemoveAll(false);
    p->aPntLights.RemoveAll(false);
}

void GFXDeviceContext::CommitState( GFXDeviceContext *p )
{
    if (p == nullptr) return;
    // The null back-end sends nothing.
}

bool GFXDeviceContext::BeginScene( GFXDeviceContext *p )
{
    if (p == nullptr || (p->iFlags & kFlagInsideScene)) return false;
    switch (GFXDevice::GetActiveDriver())
    {
    case GFXDevice::kDriverOpenGL:
    case GFXDevice::kDriverDirect3D11:  p->iFlags |= kFlagInsideScene; return true;
    default:                            return false;   // null back-end: no scene to open
    }
}

bool GFXDeviceContext::EndScene( GFXDeviceContext *p )
{
    if (p == nullptr || !(p->iFlags & kFlagInsideScene)) return false;
    switch (GFXDevice::GetActiveDriver())
    {
    case GFXDevice::kDriverOpenGL:
    case GFXDevice::kDriverDirect3D11:  p->iFlags &= ~kFlagInsideScene; return true;
    default:                            return false;
    }
}

void GFXDeviceContext::Present( GFXDeviceContext * )
{
    // Null back-end: nothing to show.
}

void GFXDeviceContext::Clear( GFXDeviceContext *, bool, bool, bool, GFXColor, bool, bool, bool, bool )
{
    // Null back-end: nothing to clear.
}

void GFXDeviceContext::Flush( GFXDeviceContext *, bool )
{
    // Null back-end: nothing pending.
}

}} // namespace Corvane::EngineCore
