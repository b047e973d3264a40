#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Wave.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

template<class R> void Swap( R *&pSlot, R *p )
{
    if (pSlot == p) return;
    if (p) p->AddRef();
    if (pSlot) pSlot->Release();
    pSlot = p;
}

} // namespace

HUDElement::~HUDElement( )
{
    if (pParent) pParent->DetachChild(this);
    ListRemoveAll();
    SetTexture(pBackgroundImage, nullptr);
    SetTexture(pIcon, nullptr);
    SetTexture(pUncheckedIcon, nullptr);
    SetTexture(pListItemsImage, nullptr);
    SetTexture(pListItemsImageSelected, nullptr);
    for (GFXTexture *&p : aScrollImages) SetTexture(p, nullptr);
    Swap<GFXFont>(pFont, nullptr);
    Swap<MOVMovie>(pMovie, nullptr);
    Swap<GFXRenderMap>(pRenderMap, nullptr);
    Swap<GFXPixelMap>(pPixelMap, nullptr);
    for (uint8_t i = 0; i < kWaveCount; ++i) RemoveWaveMod(i);
    // The children go with it, last first, each through its tree so that no table keeps it.
    while (aChildren.GetCount())
    {
        HUDElement *p = aChildren.GetLast();
        if (pTree) pTree->DestroyElement(p);
        if (aChildren.GetCount() && aChildren.GetLast() == p) { DetachChild(p); if (pTree) pTree->RemoveTopLevel(p); }
    }
}

void HUDElement::SetZOrder( uint8_t i )
{
    if (i == iZOrder) return;
    iZOrder = i;
    if (pTree) pTree->OnElementZOrderChanged(this);
}

void HUDElement::SetType( uint8_t i )
{
    if (iType == kComponentTypeList && i != kComponentTypeList) { ListRemoveAll(); aColumns.RemoveAll(); }
    const bool bWasList = iType == kComponentTypeList;
    iType = i;
    if (i == kComponentTypeList && !bWasList)
    {
        ListSetColumnCount(1);
        SetActive(true);
        SetFocusable(true);
    }
}

void HUDElement::SetTexture( GFXTexture *&pSlot, GFXTexture *p )        { Swap<GFXTexture>(pSlot, p); }
void HUDElement::SetBackgroundImage( GFXTexture *p )                    { SetTexture(pBackgroundImage, p); }
void HUDElement::CheckSetUncheckedIcon( GFXTexture *p )                 { SetTexture(pUncheckedIcon, p); }
void HUDElement::SetTextFont( GFXFont *p )                              { Swap<GFXFont>(pFont, p); InvalidateTextVBCache(); }
void HUDElement::MovieSetClip( MOVMovie *p )                            { Swap<MOVMovie>(pMovie, p); }
void HUDElement::RenderMapSetRenderMap( GFXRenderMap *p )               { Swap<GFXRenderMap>(pRenderMap, p); }
void HUDElement::PixelMapSetPixelMap( GFXPixelMap *p )                  { Swap<GFXPixelMap>(pPixelMap, p); }

void HUDElement::InvalidateTextVBCache( )
{
    if (pTextVBCache) pTextVBCache->SetUsableVertexCount(0);
}

bool HUDElement::SetWaveMod( uint8_t i, uint8_t iShape, float fBase, float fAmplitude, float fPhase, float fFrequency )
{
    if (i >= kWaveCount) return false;
    if (aWaves[i] == nullptr && (aWaves[i] = Memory::New<Wave>()) == nullptr) return false;
    aWaves[i]->SetShapeType(Wave::ShapeType(iShape));
    aWaves[i]->SetBase(fBase);
    aWaves[i]->SetAmplitude(fAmplitude);
    aWaves[i]->SetPhase(fPhase);
    aWaves[i]->SetFrequency(fFrequency);
    return true;
}

void HUDElement::RemoveWaveMod( uint8_t i )
{
    if (i < kWaveCount && aWaves[i]) Memory::Delete(aWaves[i]);
}

bool HUDElement::ContainerAddChild( HUDElement *p )
{
    if (p == nullptr || p == this || p->pTree != pTree) return false;
    if (p->pParent == this) return true;
    if (p->pParent) p->pParent->ContainerRemoveChild(p);
    if (aChildren.Add(p) == Array<HUDElement *, kMemHUD>::kInvalidIndex) return false;
    p->pParent = this;
    if (pTree) pTree->RemoveTopLevel(p);
    return true;
}

bool HUDElement::ContainerRemoveChild( HUDElement *p )
{
    if (!DetachChild(p)) return false;
    if (pTree) pTree->AddTopLevel(p);
    return true;
}

bool HUDElement::DetachChild( HUDElement *p )
{
    uint32_t i;
    if (p == nullptr || !aChildren.Search(p, i)) return false;
    aChildren.RemoveAt(i);
    p->pParent = nullptr;
    for (uint32_t r = 0; r < aItems.GetCount(); ++r)
        for (uint32_t c = 0; c < aItems[r]->aCells.GetCount(); ++c)
            if (aItems[r]->aCells[c] && aItems[r]->aCells[c]->pChild == p) aItems[r]->aCells[c]->pChild = nullptr;
    return true;
}

void HUDElement::SliderSetValue( int16_t i )
{
    const int16_t a = iSliderMin < iSliderMax ? iSliderMin : iSliderMax;
    const int16_t b = iSliderMin < iSliderMax ? iSliderMax : iSliderMin;
    iSliderValue = i < a ? a : (i > b ? b : i);
}

uint16_t HUDElement::EditGetCursorPos( bool bCharacters ) const
{
    if (!bCharacters || iEncoding == 0) return iEditCursor;
    uint16_t n = 0;
    const char *p = sText.GetSafeBuffer();
    for (uint16_t i = 0; i < iEditCursor && p[i]; ++i)
        if ((uint8_t(p[i]) & 0xC0) != 0x80) ++n;
    return n;
}

// List items and cells

HUDElement::ListCell *HUDElement::Cell( uint32_t i, uint32_t c ) const
{
    if (i >= aItems.GetCount() || c >= aItems[i]->aCells.GetCount()) return nullptr;
    return aItems[i]->aCells[c];
}

HUDElement::ListCell *HUDElement::MakeCell( uint32_t i, uint32_t c )
{
    if (i >= aItems.GetCount() || c >= aColumns.GetCount()) return nullptr;
    ListItem *pItem = aItems[i];
    while (pItem->aCells.GetCount() <= c)
        if (pItem->aCells.Add(nullptr) == Array<ListCell *, kMemHUD>::kInvalidIndex) return nullptr;
    if (pItem->aCells[c] == nullptr) pItem->aCells[c] = Memory::New<ListCell>();
    return pItem->aCells[c];
}

uint32_t HUDElement::ListAddItem( const String &sItemText )
{
    ListItem *pItem = Memory::New<ListItem>();
    if (pItem == nullptr) return Array<ListItem *, kMemHUD>::kInvalidIndex;
    const uint32_t i = aItems.Add(pItem);
    if (i == Array<ListItem *, kMemHUD>::kInvalidIndex) { Memory::Delete(pItem); return i; }
    if (!sItemText.IsEmpty()) ListSetItemTextAt(i, 0, sItemText);
    return i;
}

bool HUDElement::ListRemoveItemAt( uint32_t i )
{
    if (i >= aItems.GetCount()) return false;
    ListItem *pItem = aItems[i];
    for (uint32_t c = 0; c < pItem->aCells.GetCount(); ++c)
    {
        ListCell *pCell = pItem->aCells[c];
        if (pCell == nullptr) continue;
        SetTexture(pCell->pIcon, nullptr);
        Memory::Delete(pCell);
    }
    Memory::Delete(pItem);
    aItems.RemoveAt(i);
    ListSetVScrollPos(fScrollTarget);
    return true;
}

void HUDElement::ListRemoveAll( )
{
    while (aItems.GetCount()) ListRemoveItemAt(aItems.GetCount() - 1);
    fScrollTarget = fScrollPos = fScrollVelocity = 0.0f;
}

bool HUDElement::ListSelectItemAt( uint32_t i, bool b )
{
    if (i >= aItems.GetCount()) return false;
    aItems[i]->iFlags = b ? uint8_t(aItems[i]->iFlags | 2) : uint8_t(aItems[i]->iFlags & ~2);
    return true;
}

bool HUDElement::ListSetItemTextAt( uint32_t i, uint32_t c, const String &s )
{
    ListCell *p = MakeCell(i, c);
    if (p == nullptr) return false;
    p->sText = s;
    return true;
}

bool HUDElement::ListSetItemIconAt( uint32_t i, uint32_t c, GFXTexture *pTexture )
{
    ListCell *p = MakeCell(i, c);
    if (p == nullptr) return false;
    SetTexture(p->pIcon, pTexture);
    return true;
}

bool HUDElement::ListSetItemChildAt( uint32_t i, uint32_t c, HUDElement *pChild )
{
    ListCell *p = MakeCell(i, c);
    if (p == nullptr) return false;
    if (pChild && !ContainerAddChild(pChild)) return false;
    p->pChild = pChild;
    return true;
}

bool HUDElement::ListSetColumnCount( uint32_t n )
{
    while (aColumns.GetCount() > n) aColumns.RemoveAt(aColumns.GetCount() - 1);
    while (aColumns.GetCount() < n)
    {
        ListColumn o;
        o.fWidth = 1.0f;
        if (aColumns.Add(o) == Array<ListColumn, kMemHUD>::kInvalidIndex) return false;
    }
    return true;
}

bool HUDElement::ListSetColumnTextAlignmentAt( uint32_t c, uint8_t h, uint8_t v )
{
    if (c >= aColumns.GetCount()) return false;
    aColumns[c].iHAlign = h;
    aColumns[c].iVAlign = v;
    return true;
}

// List scrolling

float HUDElement::ListGetVScrollRange( ) const
{
    const float H = float(aItems.GetCount()) * fListItemsHeight;
    return H > 1.0000009537f ? 1.0f - 1.0f / H : 0.0f;
}

void HUDElement::ListSetVScrollPos( float p )
{
    const float R = ListGetVScrollRange();
    const float c = !(p > 0.0f) ? 0.0f : (!(p < R) ? R : p);
    fScrollTarget = c;
    fScrollPos = c;                                                 // no smooth scrolling
    fScrollVelocity = 0.0f;
}

void HUDElement::ListUpdateVScrollPos( )
{
    if (std::fabs(fScrollTarget - fScrollPos) < 0.000001f && std::fabs(fScrollVelocity) < 0.000001f) return;
    oScrollClock.Update();
    float dt = oScrollClock.GetElapsed();
    if (dt > 0.1f) dt = 0.1f;
    if (std::fabs(fScrollVelocity) >= 0.000001f)
    {
        const float R = ListGetVScrollRange(), p = fScrollVelocity + fScrollTarget;
        fScrollTarget = !(p > 0.0f) ? 0.0f : (!(p < R) ? R : p);
    }
    fScrollPos = fScrollPos + (fScrollTarget - fScrollPos) * dt * 5.0f;
    if (std::fabs(fScrollVelocity) >= 0.000001f)
    {
        if (fScrollInertia >= 0.001f) { const float k = dt / fScrollInertia; fScrollVelocity -= fScrollVelocity * (k < 1.0f ? k : 1.0f); }
        else fScrollVelocity = 0.0f;
    }
    oScrollClock.Reset();
}

int32_t HUDElement::ListGetFirstVisibleItem( float *pClip ) const
{
    *pClip = 0.0f;
    if (aItems.GetCount() == 0) return -1;
    const float R = ListGetVScrollRange();
    if (R == 0.0f || fScrollPos == 0.0f || fListItemsHeight <= 0.0f) return 0;
    const float H = float(aItems.GetCount()) * fListItemsHeight;
    const float c = H * fScrollPos;
    int32_t i = int32_t(c / fListItemsHeight);
    if (i < 0) i = 0;
    *pClip = std::fmod(c, fListItemsHeight) / fListItemsHeight;
    return i;
}

int32_t HUDElement::ListGetLastVisibleItem( float *pClip ) const
{
    *pClip = 0.0f;
    const int32_t n = int32_t(aItems.GetCount());
    if (n == 0) return -1;
    const float R = ListGetVScrollRange();
    if (R == 0.0f || fScrollPos == R || fListItemsHeight <= 0.0f) return n - 1;
    const float H = float(n) * fListItemsHeight;
    const float L = ((H - 1.0f) * fScrollPos / R + 1.0f) / fListItemsHeight;
    const int32_t i = int32_t(L);
    if (i > n - 1) return n - 1;
    *pClip = 1.0f - (L - float(i));
    return i;
}

Vector2 HUDElement::ListGetVScrollBarForegroundMin( ) const
{
    const float a = fScrollBarArrowsHeight, R = ListGetVScrollRange();
    return Vector2(1.0f - fScrollBarWidth, (1.0f - a) - (1.0f - R) * (1.0f - 2.0f * a) - (1.0f - 2.0f * a) * fScrollPos);
}

Vector2 HUDElement::ListGetVScrollBarForegroundMax( ) const
{
    const float a = fScrollBarArrowsHeight;
    return Vector2(1.0f, (1.0f - a) - (1.0f - 2.0f * a) * fScrollPos);
}

}} // namespace Corvane::EngineCore
