// Package "hud": the operations of lists (items, columns, selection, appearance, scrolling and the
// scroll bar) and sliders.

#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

namespace Corvane { namespace EngineCore {

namespace {

constexpr int kCategoryScripting = 5;

bool IsEmptyName( const char *p )                           { return p == nullptr || p[0] == '\0'; }

// The texture of that name with one reference the caller releases, or null
GFXTexture *FindTexture( const char *pName )
{
    return static_cast<GFXTexture *>(AIScriptAPI_HUD::LookUp(Resource::kTypeTexture, pName));
}

// Empty or null: bSet(nullptr), true. A found texture: bound, the lookup's reference released,
// true. Not found: nothing bound, false
template <class Bind>
bool BindTexture( const char *pName, Bind fBind )
{
    if (IsEmptyName(pName)) { fBind(nullptr); return true; }
    GFXTexture *t = FindTexture(pName);
    if (t == nullptr) return false;
    fBind(t);
    t->Release();
    return true;
}

String NameOf( const Resource *r )                          { return r ? r->GetName() : String(); }

bool IsSlider( const HUDElement *c )                        { return c && c->GetType() == HUDElement::kComponentTypeSlider; }

} // namespace

// Items, columns and selection --------------------------------------------------------------------

uint32_t AIScriptAPI_HUD::AddListItem( HUDElement *c, const char *pText )
{
    return c ? c->ListAddItem(String(pText ? pText : "")) : HUDElement::kInvalidIndex;
}

// Truncated after the test, so -0.5 is refused and 0.5 is item 0
void AIScriptAPI_HUD::SelectListItemAt( HUDElement *c, float fItem, bool bSelect )
{
    if (c == nullptr || !(double(fItem) + 0.000001 > 0.0)) return;
    const double d = double(fItem);
    c->ListSelectItemAt(d < 4294967296.0 ? uint32_t(d) : HUDElement::kInvalidIndex, bSelect);
}

String AIScriptAPI_HUD::GetListItemIconName( const HUDElement *c, uint32_t iItem, uint32_t iColumn )
{
    return NameOf(c ? c->ListGetItemIconAt(iItem, iColumn) : nullptr);
}

void AIScriptAPI_HUD::SetListItemTextAt( HUDElement *c, uint32_t iItem, uint32_t iColumn, const char *pText )
{
    if (c && iItem < c->ListGetItemCount()) c->ListSetItemTextAt(iItem, iColumn, String(pText ? pText : ""));
}

// An empty name removes the icon but answers false
bool AIScriptAPI_HUD::SetListItemIconAt( HUDElement *c, uint32_t iItem, uint32_t iColumn, const char *pName )
{
    if (c == nullptr || iItem >= c->ListGetItemCount()) return false;
    if (IsEmptyName(pName)) { c->ListSetItemIconAt(iItem, iColumn, nullptr); return false; }
    bool bSet = false;
    BindTexture(pName, [&]( GFXTexture *t ) { bSet = c->ListSetItemIconAt(iItem, iColumn, t); });
    return bSet;
}

bool AIScriptAPI_HUD::SetListItemChildAt( HUDElement *c, uint32_t iItem, uint32_t iColumn, HUDElement *pChild )
{
    if (c == nullptr || iItem >= c->ListGetItemCount()) return false;
    if (pChild)
    {
        if (!c->IsContainerOrList() || pChild->GetTree() != c->GetTree()) return false;
        for (const HUDElement *a = c; a; a = a->GetParent()) if (a == pChild) return false;
    }
    return c->ListSetItemChildAt(iItem, iColumn, pChild);
}

uint32_t AIScriptAPI_HUD::AddListColumn( HUDElement *c )    { return c ? c->ListAddColumn() : HUDElement::kInvalidIndex; }

void AIScriptAPI_HUD::RemoveListColumnAt( HUDElement *c, uint32_t )
{
    if (c) Log::Error(kCategoryScripting, "TODO");
}

void AIScriptAPI_HUD::SetListOnSelectionChangedAction( HUDElement *c, HUDAction *a )
{
    if (c) c->ListSetOnSelectionChangedAction(a);
}

// Appearance --------------------------------------------------------------------------------------

bool AIScriptAPI_HUD::SetListItemsBackgroundImage( HUDElement *c, const char *pName, bool bSelected )
{
    if (c == nullptr) return false;
    return BindTexture(pName, [&]( GFXTexture *t ) {
        if (bSelected) c->ListSetItemsBackgroundImageSelected(t); else c->ListSetItemsBackgroundImage(t);
    });
}

String AIScriptAPI_HUD::GetListItemsBackgroundImageName( const HUDElement *c, bool bSelected )
{
    if (c == nullptr) return String();
    return NameOf(bSelected ? c->ListGetItemsBackgroundImageSelected() : c->ListGetItemsBackgroundImage());
}

bool AIScriptAPI_HUD::SetListTextFont( HUDElement *c, const char *pName )
{
    if (c == nullptr) return false;
    if (IsEmptyName(pName)) { c->ListSetTextFont(nullptr); return true; }
    Resource *r = LookUp(Resource::kTypeFont, pName);
    if (r == nullptr) return false;
    c->ListSetTextFont(static_cast<GFXFont *>(r));
    r->Release();
    return true;
}

// Scrolling ---------------------------------------------------------------------------------------

void AIScriptAPI_HUD::SetListVerticalScrollPos( HUDElement *c, float fPercent )
{
    if (c == nullptr) return;
    const float fRange = c->ListGetVScrollRange();
    c->ListSetVScrollPos(float(double(fRange) * double(fPercent) * double(0.01f)));
}

float AIScriptAPI_HUD::GetListVerticalScrollPos( const HUDElement *c )
{
    if (c == nullptr) return 0.0f;
    return c->ListGetVScrollPos() * Math::InvIfNotNull(c->ListGetVScrollRange()) * 100.0f;
}

bool AIScriptAPI_HUD::SetListScrollBarImages( HUDElement *c, const uint8_t *pSlots, const char *const *pNames, uint32_t n )
{
    if (c == nullptr) return false;
    bool bOK = false;
    for (uint32_t i = 0; i < n; ++i)
        bOK |= BindTexture(pNames[i], [&]( GFXTexture *t ) { c->ListSetScrollBarImage(pSlots[i], t); });
    return bOK;
}

// Sliders -----------------------------------------------------------------------------------------

void AIScriptAPI_HUD::SetSliderType( HUDElement *c, uint8_t iType )       { if (IsSlider(c)) c->SliderSetType(iType); }
uint8_t AIScriptAPI_HUD::GetSliderType( const HUDElement *c )           { return IsSlider(c) ? c->SliderGetType() : 0; }

void AIScriptAPI_HUD::SetSliderRange( HUDElement *c, int32_t iMin, int32_t iMax )
{
    if (IsSlider(c)) c->SliderSetRange(int16_t(uint16_t(uint32_t(iMin) & 0xFFFFu)), int16_t(uint16_t(uint32_t(iMax) & 0xFFFFu)));
}

bool AIScriptAPI_HUD::GetSliderRange( const HUDElement *c, int32_t &iMin, int32_t &iMax )
{
    if (!IsSlider(c)) return false;
    iMin = c->SliderGetRangeMin();
    iMax = c->SliderGetRangeMax();
    return true;
}

// Compared as 32-bit values: a number past 16 bits is held, not wrapped into the range
int16_t AIScriptAPI_HUD::SliderValueInRange( int32_t v, int16_t iMin, int16_t iMax )
{
    if (iMin < v && v < iMax) return int16_t(v);
    if (v >= iMax && iMin < iMax) return iMax;
    return iMin;
}

void AIScriptAPI_HUD::SetSliderValue( HUDElement *c, int32_t iValue )
{
    if (IsSlider(c)) c->SliderSetValue(SliderValueInRange(iValue, c->SliderGetRangeMin(), c->SliderGetRangeMax()));
}

int32_t AIScriptAPI_HUD::GetSliderValue( const HUDElement *c )          { return IsSlider(c) ? c->SliderGetValue() : 0; }

bool AIScriptAPI_HUD::SetSliderThumbImage( HUDElement *c, const char *pName )
{
    return IsSlider(c) && BindTexture(pName, [c]( GFXTexture *t ) { c->SliderSetThumbImage(t); });
}

void AIScriptAPI_HUD::SetSliderOnChangedAction( HUDElement *c, HUDAction *a )
{
    if (c) c->SliderSetOnChangedAction(a);
}

}} // namespace Corvane::EngineCore
