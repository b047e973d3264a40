#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDOutput.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

void HUDOutput::SetRenderMap( GFXRenderMap *p )
{
    if (p == pRenderMap) return;
    if (p) p->AddRef();
    if (pRenderMap) pRenderMap->Release();
    pRenderMap = p;
}

void HUDTree::Release( )
{
    if (!DropReference()) return;
    HUDTree *pThis = this;
    Memory::Delete(pThis);
}

void HUDTree::SetViewport( const GFXViewport *p )
{
    oViewport = p ? *p : GFXViewport(0.0f, 0.0f, 1.0f, 1.0f);
}

bool HUDTree::UpdateFromInput( bool )
{
    return true;
}

bool HUDTree::RunOneFrame( float )
{
    return true;
}

void HUDTree::Reset( )
{
    pFocusedElement = nullptr;
    DestroyAllOffscreenOutputs();
    while (aElements.GetCount()) DestroyElement(aElements[aElements.GetCount() - 1]);
    aElements.RemoveAll();
    aElementTags.RemoveAll();
    aTopLevel.RemoveAll();
    aOutputs.RemoveAll();
    aOutputNames.RemoveAll();
    SetDefaultFont(nullptr);
    oDefaultTextShadowColor = ShadowColor();
    fAnimTime = 0.0f;
}

HUDAction *HUDTree::GetActionFromTag( const String & ) const
{
    return nullptr;
}

bool HUDTree::CallAction( HUDAction *pAction )
{
    if (pAction == nullptr) return false;
    return pAction->Run();
}

bool HUDTree::SetFocusedElement( HUDElement *p )
{
    if (p == nullptr || !aElements.Contains(p)) { pFocusedElement = nullptr; return true; }
    if (!p->IsVisible() || !p->IsActive() || !p->IsFocusable()) return false;
    pFocusedElement = p;
    return true;
}

// Components

HUDElement *HUDTree::GetElement( const char *pTag ) const
{
    if (pTag == nullptr || pTag[0] == '\0') return nullptr;
    for (uint32_t i = 0; i < aElementTags.GetCount(); ++i)
        if (std::strcmp(aElementTags[i].GetSafeBuffer(), pTag) == 0) return aElements[i];
    return nullptr;
}

HUDElement *HUDTree::CreateElement( uint8_t iType, const char *pTag )
{
    if (GetElement(pTag))
    {
        Log::WarningF(3, "Could not create component : tag '%s' already in use", pTag);
        return nullptr;
    }
    HUDElement *p = Memory::New<HUDElement>(this, iType);
    if (p == nullptr) return nullptr;
    if (aElements.Add(p) == Array<HUDElement *, kMemHUD>::kInvalidIndex) { Memory::Delete(p); return nullptr; }
    if (aElementTags.Add(String(pTag ? pTag : "")) == Array<String, kMemHUD>::kInvalidIndex
     || aTopLevel.Add(p) == Array<HUDElement *, kMemHUD>::kInvalidIndex)
    {
        aElements.RemoveAt(aElements.GetCount() - 1);
        if (aElementTags.GetCount() > aElements.GetCount()) aElementTags.RemoveAt(aElementTags.GetCount() - 1);
        Memory::Delete(p);
        return nullptr;
    }
    return p;
}

void HUDTree::DestroyElement( HUDElement *p )
{
    uint32_t i;
    if (p == nullptr || !aElements.Search(p, i)) return;
    SetElementOffscreenOutput(p, String());
    if (pFocusedElement == p) pFocusedElement = nullptr;
    // Children go first, last child first; the element then leaves its parent
    while (p->aChildren.GetCount()) DestroyElement(p->aChildren[p->aChildren.GetCount() - 1]);
    if (p->pParent) p->pParent->ContainerRemoveChild(p);
    RemoveTopLevel(p);
    if (aElements.Search(p, i)) { aElements.RemoveAt(i); aElementTags.RemoveAt(i); }
    Memory::Delete(p);
}

void HUDTree::SetDefaultFont( GFXFont *p )
{
    if (p == pDefaultFont) return;
    if (p) p->AddRef();
    if (pDefaultFont) pDefaultFont->Release();
    pDefaultFont = p;
}

// Offscreen outputs

HUDOutput *HUDTree::GetOffscreenOutput( const String &sName ) const
{
    for (uint32_t i = 0; i < aOutputs.GetCount(); ++i)
        if (std::strcmp(aOutputNames[i].GetSafeBuffer(), sName.GetSafeBuffer()) == 0) return aOutputs[i];
    return nullptr;
}

HUDOutput *HUDTree::CreateOffscreenOutput( const String &sName )
{
    if (HUDOutput *p = GetOffscreenOutput(sName)) return p;
    Kernel *pKernel = Kernel::GetInstance();
    ResourceFactory *pFactory = pKernel ? pKernel->pResourceFactory : nullptr;
    if (pFactory == nullptr) return nullptr;
    String sResource(pKernel->GetPackName());
    sResource += sName;
    GFXRenderMap *pMap = static_cast<GFXRenderMap *>(pFactory->GetResource(Resource::kTypeRenderMap, sResource));
    if (pMap == nullptr) return nullptr;
    HUDOutput *pOutput = Memory::New<HUDOutput>();
    if (pOutput == nullptr || aOutputNames.Add(sName) == Array<String, kMemHUD>::kInvalidIndex
     || aOutputs.Add(pOutput) == Array<HUDOutput *, kMemHUD>::kInvalidIndex)
    {
        if (aOutputNames.GetCount() > aOutputs.GetCount()) aOutputNames.RemoveAt(aOutputNames.GetCount() - 1);
        Memory::Delete(pOutput);
        pMap->Release();
        return nullptr;
    }
    pOutput->SetRenderMap(pMap);
    pMap->Release();
    return pOutput;
}

bool HUDTree::SetElementOffscreenOutput( HUDElement *p, const String &sOutput )
{
    if (p == nullptr || !aElements.Contains(p)) return false;
    if (sOutput.IsEmpty())
    {
        for (uint32_t i = 0; i < aOutputs.GetCount(); ++i)
        {
            HUDOutput *pOutput = aOutputs[i];
            if (!pOutput->RemoveElement(p)) continue;
            AddTopLevel(p);
            if (pOutput->GetElementCount() == 0) DestroyOffscreenOutputAt(i);
            return true;
        }
        return false;
    }
    if (!aTopLevel.Contains(p)) return false;                       // only top-level components are redirected
    HUDOutput *pOutput = CreateOffscreenOutput(sOutput);
    if (pOutput == nullptr || !pOutput->AddElement(p)) return false;
    RemoveTopLevel(p);
    return true;
}

void HUDTree::DestroyOffscreenOutputAt( uint32_t i )
{
    if (i >= aOutputs.GetCount()) return;
    HUDOutput *pOutput = aOutputs[i];
    while (pOutput->GetElementCount())
    {
        HUDElement *p = pOutput->GetElementAt(0);
        AddTopLevel(p);
        pOutput->RemoveElement(p);
    }
    Memory::Delete(pOutput);
    aOutputs.RemoveAt(i);
    aOutputNames.RemoveAt(i);
}

void HUDTree::DestroyOffscreenOutput( const String &sName )
{
    for (uint32_t i = 0; i < aOutputs.GetCount(); ++i)
        if (std::strcmp(aOutputNames[i].GetSafeBuffer(), sName.GetSafeBuffer()) == 0) { DestroyOffscreenOutputAt(i); return; }
}

}} // namespace Corvane::EngineCore
