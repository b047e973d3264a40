// The user's viewport with its aspect ratio, and the offscreen outputs: top-level components drawn
// into a render map of the pack instead of onto the screen.

#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDOutput.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"

#include <cstdlib>

namespace Corvane { namespace EngineCore {

// Viewport

void HUDTree::SetViewport( const GFXViewport &o )
{
    oViewport = o;
    const Kernel *pKernel = Kernel::GetInstance();
    const GFXRenderTarget *pTarget = pKernel->pMainRenderTarget;
    if (pTarget == nullptr) return;                                 // the ratio keeps its value
    const float W = float(pTarget->GetWidth()), H = float(pTarget->GetHeight());
    const GFXDevice *pDevice = pKernel->pGFXDevice;
    const int iRotation = pDevice ? std::abs(int(pDevice->GetViewportRotation())) : 0;
    float fRatio = iRotation == 90 ? (H * o.fHeight) * Math::InvIfNotNull(W * o.fWidth)
                                   : (W * o.fWidth) * Math::InvIfNotNull(H * o.fHeight);
    if (pDevice) fRatio *= pDevice->GetDisplayHorizontalStretchFactor();
    fViewportAspectRatio = fRatio;
    fViewportAspectRatioInv = Math::InvIfNotNull(fRatio);
}

Vector2 HUDTree::ScreenToViewport( const Vector2 &v ) const
{
    return Vector2(2.0f * Math::InvIfNotNull(oViewport.fWidth) * (v.x * 0.5f + 0.5f - oViewport.fX) - 1.0f,
                   2.0f * Math::InvIfNotNull(oViewport.fHeight) * (v.y * 0.5f + 0.5f - oViewport.fY) - 1.0f);
}

Vector2 HUDTree::ViewportToScreen( const Vector2 &v ) const
{
    return Vector2(2.0f * (oViewport.fX + (v.x * 0.5f + 0.5f) * oViewport.fWidth) - 1.0f,
                   2.0f * (oViewport.fY + (v.y * 0.5f + 0.5f) * oViewport.fHeight) - 1.0f);
}

// Offscreen outputs

HUDOutput *HUDTree::CreateOffscreenOutput( const String &sName )
{
    if (HUDOutput *p = GetOffscreenOutput(sName)) return p;
    Kernel *pKernel = Kernel::GetInstance();
    ResourceFactory *pFactory = pKernel->pResourceFactory;
    if (pFactory == nullptr) return nullptr;
    // The pack's render map of that name; the resource layer keeps the name inside the pack.
    String sResource(pKernel->GetPackName());
    sResource += sName;
    GFXRenderMap *pMap = static_cast<GFXRenderMap *>(pFactory->GetResource(Resource::kTypeRenderMap, sResource));
    if (pMap == nullptr) return nullptr;
    HUDOutput *pOutput = Memory::New<HUDOutput>();
    if (pOutput && !oOutputs.Add(sName, pOutput)) Memory::Delete(pOutput);
    if (pOutput) pOutput->SetRenderMap(pMap);
    pMap->Release();
    return pOutput;
}

bool HUDTree::SetElementOffscreenOutput( HUDElement *p, const String &sOutput )
{
    // Only top-level components are redirected.
    if (!IsElementValid(p) || p->GetParent()) return false;
    if (!sOutput.IsEmpty())
    {
        HUDOutput *pOutput = CreateOffscreenOutput(sOutput);
        if (pOutput == nullptr) return false;
        if (!pOutput->AddElement(p))
        {
            // An output made for this component alone dies with the failed addition.
            if (pOutput->GetElementCount() == 0) DestroyOffscreenOutput(sOutput);
            return false;
        }
        RemoveTopLevel(p);
        return true;
    }
    for (uint32_t i = 0; i < oOutputs.GetCount(); ++i)
    {
        HUDOutput *pOutput = *oOutputs.GetAt(i);
        if (!pOutput->Contains(p)) continue;
        // Back at the end of the top-level list, whatever its z-order.
        AddTopLevel(p);
        pOutput->RemoveElement(p);
        if (pOutput->GetElementCount() == 0) DestroyOffscreenOutputAt(i);
        return true;
    }
    return false;
}

void HUDTree::RemoveFromOutputs( HUDElement *p )
{
    for (uint32_t i = oOutputs.GetCount(); i-- > 0; )
    {
        HUDOutput *pOutput = *oOutputs.GetAt(i);
        if (pOutput->RemoveElement(p) && pOutput->GetElementCount() == 0) DestroyOffscreenOutputAt(i);
    }
}

void HUDTree::DestroyOffscreenOutputAt( uint32_t i )
{
    if (i >= oOutputs.GetCount()) return;
    HUDOutput *pOutput = *oOutputs.GetAt(i);
    while (pOutput->GetElementCount())
    {
        HUDElement *p = pOutput->GetElementAt(0);
        // A component that has become a child since stays with its parent.
        if (p->GetParent() == nullptr) AddTopLevel(p);
        pOutput->RemoveElement(p);
    }
    oOutputs.RemoveAt(i);
    Memory::Delete(pOutput);
}

void HUDTree::DestroyOffscreenOutput( const String &sName )
{
    uint32_t i;
    if (oOutputs.GetIndex(sName, i)) DestroyOffscreenOutputAt(i);
}

}} // namespace Corvane::EngineCore
