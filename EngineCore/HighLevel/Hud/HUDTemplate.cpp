#include "EngineCore/HighLevel/Hud/HUDTemplate.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

typedef HUDTemplate::ElementDesc ElementDesc;

namespace {

// Per resource slot, in slot order: the type it holds and whether a reference search asks the
// resource for its own references (and with which deep flag).
struct SlotInfo
{
    Resource::Type  eType;
    bool            bAskNested;
    bool            bNestedDeep;                                    // false: deep passed as false
};
const SlotInfo kSlots[ElementDesc::kSlotCount] = {
    { Resource::kTypeTexture,   false, true  },                     // background image
    { Resource::kTypeFont,      true,  true  },                     // label font
    { Resource::kTypeFont,      true,  true  },                     // edit font
    { Resource::kTypeFont,      true,  true  },                     // check font
    { Resource::kTypeTexture,   true,  true  },                     // check checked icon
    { Resource::kTypeTexture,   true,  true  },                     // check unchecked icon
    { Resource::kTypeFont,      true,  true  },                     // button font
    { Resource::kTypeFont,      true,  true  },                     // list font
    { Resource::kTypeMovie,     true,  false },                     // movie clip
    { Resource::kTypeRenderMap, true,  false },                     // render map
    { Resource::kTypePixelMap,  true,  false },                     // pixel map
    { Resource::kTypeTexture,   false, true  },                     // list items background image
    { Resource::kTypeTexture,   false, true  },                     // list items background image, selected
    { Resource::kTypeTexture,   false, true  },                     // list scroll bar images (eight)
    { Resource::kTypeTexture,   false, true  },
    { Resource::kTypeTexture,   false, true  },
    { Resource::kTypeTexture,   false, true  },
    { Resource::kTypeTexture,   false, true  },
    { Resource::kTypeTexture,   false, true  },
    { Resource::kTypeTexture,   false, true  },
    { Resource::kTypeTexture,   false, true  },
    { Resource::kTypeTexture,   false, true  },                     // slider thumb image
};

template<class V> void FreeAt( StringHashTable<V *, 0> &oTable, uint32_t i )
{
    if (i >= oTable.GetCount()) return;
    V *p = *oTable.GetAt(i);
    oTable.RemoveAt(i);
    Memory::Delete(p);
}

template<class V> void FreeAll( StringHashTable<V *, 0> &oTable )
{
    for (uint32_t i = 0; i < oTable.GetCount(); ++i)
    {
        V *p = *oTable.GetAt(i);
        Memory::Delete(p);
    }
    oTable.RemoveAll(true);
}

template<class V> V *CreateIn( StringHashTable<V *, 0> &oTable, const String &sTag )
{
    if (sTag.IsEmpty() || oTable.Contains(sTag)) return nullptr;
    V *p = Memory::New<V>();
    if (p == nullptr) return nullptr;
    if (!oTable.Add(sTag, p))
    {
        Memory::Delete(p);
        return nullptr;
    }
    return p;
}

template<class V> V *Find( const StringHashTable<V *, 0> &oTable, const String &sTag )
{
    V *const *pp = oTable.Get(sTag);
    return pp ? *pp : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Element descriptions

ElementDesc::~ElementDesc( )
{
    for (Resource *&p : aResources)
        if (p) { p->Release(); p = nullptr; }
}

Resource::Type ElementDesc::GetSlotType( ResourceSlot e )
{
    return e < kSlotCount ? kSlots[e].eType : kTypeNone;
}

void ElementDesc::SetResource( ResourceSlot e, Resource *p )
{
    if (e >= kSlotCount || aResources[e] == p) return;
    if (aResources[e]) aResources[e]->Release();
    aResources[e] = p;
    if (p) p->AddRef();
}

void ElementDesc::Copy( const ElementDesc &o )
{
    if (&o == this) return;
    for (uint8_t i = 0; i < kSlotCount; ++i) SetResource(ResourceSlot(i), o.aResources[i]);
    // Every plain field, strings duplicated
    sParentTag = o.sParentTag; iType = o.iType; iOrigin = o.iOrigin; iOpacity = o.iOpacity; iFillMode = o.iFillMode;
    iBlendMode = o.iBlendMode; iShapeType = o.iShapeType; iZOrder = o.iZOrder; iFlags = o.iFlags;
    vPosition = o.vPosition; vSize = o.vSize; fRotation = o.fRotation; fShapeRoundRectangleFactor = o.fShapeRoundRectangleFactor;
    oBackgroundColor = o.oBackgroundColor; oForegroundColor = o.oForegroundColor; oBorderColor = o.oBorderColor;
    vBackgroundImageOffset = o.vBackgroundImageOffset; vBackgroundImageScale = o.vBackgroundImageScale;
    iBackgroundImageWrapU = o.iBackgroundImageWrapU; iBackgroundImageWrapV = o.iBackgroundImageWrapV;
    sOnGainFocusAction = o.sOnGainFocusAction; sOnLoseFocusAction = o.sOnLoseFocusAction;
    sOnMouseEnterAction = o.sOnMouseEnterAction; sOnMouseLeaveAction = o.sOnMouseLeaveAction;

    iLabelTextCase = o.iLabelTextCase; iLabelTextEncoding = o.iLabelTextEncoding; iLabelTextDirection = o.iLabelTextDirection;
    iLabelTextHAlign = o.iLabelTextHAlign; iLabelTextVAlign = o.iLabelTextVAlign; sLabelText = o.sLabelText;
    fLabelTextHeight = o.fLabelTextHeight; fLabelTextLetterSpacing = o.fLabelTextLetterSpacing; fLabelTextLineSpacing = o.fLabelTextLineSpacing;

    sEditText = o.sEditText; fEditTextHeight = o.fEditTextHeight; fEditTextLetterSpacing = o.fEditTextLetterSpacing;
    fEditTextLineSpacing = o.fEditTextLineSpacing; sEditOnChangedAction = o.sEditOnChangedAction; iEditFlags = o.iEditFlags;
    iEditTextCase = o.iEditTextCase; iEditTextEncoding = o.iEditTextEncoding; iEditTextDirection = o.iEditTextDirection;
    iEditTextHAlign = o.iEditTextHAlign; iEditTextVAlign = o.iEditTextVAlign;

    iCheckTextCase = o.iCheckTextCase; iCheckTextEncoding = o.iCheckTextEncoding; iCheckTextDirection = o.iCheckTextDirection;
    iCheckTextHAlign = o.iCheckTextHAlign; iCheckTextVAlign = o.iCheckTextVAlign; iCheckFlags = o.iCheckFlags;
    sCheckText = o.sCheckText; fCheckTextHeight = o.fCheckTextHeight; fCheckTextLetterSpacing = o.fCheckTextLetterSpacing;
    fCheckTextLineSpacing = o.fCheckTextLineSpacing; sCheckOnCheckedAction = o.sCheckOnCheckedAction;
    sCheckOnUncheckedAction = o.sCheckOnUncheckedAction;

    sButtonText = o.sButtonText; fButtonTextHeight = o.fButtonTextHeight; fButtonTextLetterSpacing = o.fButtonTextLetterSpacing;
    fButtonTextLineSpacing = o.fButtonTextLineSpacing; sButtonOnClickAction = o.sButtonOnClickAction;
    sButtonOnClickedAction = o.sButtonOnClickedAction; iButtonTextCase = o.iButtonTextCase;
    iButtonTextEncoding = o.iButtonTextEncoding; iButtonTextDirection = o.iButtonTextDirection;
    iButtonTextHAlign = o.iButtonTextHAlign; iButtonTextVAlign = o.iButtonTextVAlign;

    iProgressValue = o.iProgressValue; iProgressType = o.iProgressType; iSliderType = o.iSliderType;
    iSliderValue = o.iSliderValue; iSliderRangeMin = o.iSliderRangeMin; iSliderRangeMax = o.iSliderRangeMax;
    sSliderOnChangedAction = o.sSliderOnChangedAction;

    fListTextHeight = o.fListTextHeight; fListTextLetterSpacing = o.fListTextLetterSpacing; fListTextLineSpacing = o.fListTextLineSpacing;
    iListTextCase = o.iListTextCase; iListTextEncoding = o.iListTextEncoding; iListTextDirection = o.iListTextDirection;
    iListFlags = o.iListFlags; fListTextLeftMargin = o.fListTextLeftMargin; fListTextRightMargin = o.fListTextRightMargin;
    sListOnSelectionChangedAction = o.sListOnSelectionChangedAction; fListItemsHeight = o.fListItemsHeight;
    oListItemsBackgroundColorOdd = o.oListItemsBackgroundColorOdd; oListItemsBackgroundColorEven = o.oListItemsBackgroundColorEven;
    oListItemsBackgroundColorSelected = o.oListItemsBackgroundColorSelected;
    oListItemsForegroundColorSelected = o.oListItemsForegroundColorSelected;
    oListScrollBarBackgroundColor = o.oListScrollBarBackgroundColor; oListScrollBarForegroundColor = o.oListScrollBarForegroundColor;
    oListScrollBarArrowColor = o.oListScrollBarArrowColor;
    fListVScrollBarWidth = o.fListVScrollBarWidth; fListVScrollBarArrowsHeight = o.fListVScrollBarArrowsHeight;
}

// Typed access to the slots: each setter takes only its slot's class.
#define VELMO_HUD_SLOT(Name, T, Slot)                                                                   \
    T *ElementDesc::Get##Name( ) const      { return static_cast<T *>(aResources[Slot]); }            \
    void ElementDesc::Set##Name( T *p )     { SetResource(Slot, p); }
VELMO_HUD_SLOT(BackgroundImage, GFXTexture, kSlotBackgroundImage)
VELMO_HUD_SLOT(LabelFont, GFXFont, kSlotLabelFont)
VELMO_HUD_SLOT(EditFont, GFXFont, kSlotEditFont)
VELMO_HUD_SLOT(CheckFont, GFXFont, kSlotCheckFont)
VELMO_HUD_SLOT(ButtonFont, GFXFont, kSlotButtonFont)
VELMO_HUD_SLOT(ListFont, GFXFont, kSlotListFont)
VELMO_HUD_SLOT(ListItemsBackgroundImage, GFXTexture, kSlotListItemsBackgroundImage)
VELMO_HUD_SLOT(ListItemsBackgroundImageSelected, GFXTexture, kSlotListItemsBackgroundImageSelected)
VELMO_HUD_SLOT(ListScrollBarArrowTopImage, GFXTexture, kSlotListScrollBarArrowTopImage)
VELMO_HUD_SLOT(ListScrollBarArrowBottomImage, GFXTexture, kSlotListScrollBarArrowBottomImage)
VELMO_HUD_SLOT(ListScrollBarBackgroundTopImage, GFXTexture, kSlotListScrollBarBackgroundTopImage)
VELMO_HUD_SLOT(ListScrollBarBackgroundMiddleImage, GFXTexture, kSlotListScrollBarBackgroundMiddleImage)
VELMO_HUD_SLOT(ListScrollBarBackgroundBottomImage, GFXTexture, kSlotListScrollBarBackgroundBottomImage)
VELMO_HUD_SLOT(ListScrollBarForegroundTopImage, GFXTexture, kSlotListScrollBarForegroundTopImage)
VELMO_HUD_SLOT(ListScrollBarForegroundMiddleImage, GFXTexture, kSlotListScrollBarForegroundMiddleImage)
VELMO_HUD_SLOT(ListScrollBarForegroundBottomImage, GFXTexture, kSlotListScrollBarForegroundBottomImage)
VELMO_HUD_SLOT(MovieClip, MOVMovie, kSlotMovieClip)
VELMO_HUD_SLOT(SliderThumbImage, GFXTexture, kSlotSliderThumbImage)
VELMO_HUD_SLOT(RenderMap, GFXRenderMap, kSlotRenderMap)
VELMO_HUD_SLOT(PixelMap, GFXPixelMap, kSlotPixelMap)
VELMO_HUD_SLOT(CheckCheckedIcon, GFXTexture, kSlotCheckCheckedIcon)
VELMO_HUD_SLOT(CheckUncheckedIcon, GFXTexture, kSlotCheckUncheckedIcon)
#undef VELMO_HUD_SLOT

// ---------------------------------------------------------------------------------------------
// Lifetime

HUDTemplate::HUDTemplate( )
    : Resource(kTypeHUDTemplate)
{
    iFlags |= kFlagSavable;
}

HUDTemplate::~HUDTemplate( )
{
    RemoveAllElements();
    RemoveAllActions();
    RemoveAllTimers();
}

bool HUDTemplate::Create( HUDTemplate **ppOut )
{
    HUDTemplate *p = Memory::New<HUDTemplate>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate hud template");
        return false;
    }
    return true;
}

void HUDTemplate::Release( )
{
    if (!DropReference()) return;
    HUDTemplate *p = this;
    Memory::Delete(p);
}

// ---------------------------------------------------------------------------------------------
// Element descriptions

ElementDesc *HUDTemplate::CreateElement( const String &sTag, uint8_t iKind )
{
    if (sTag.IsEmpty() || oElements.Contains(sTag)) return nullptr;
    ElementDesc *p = Memory::New<ElementDesc>(iKind);
    if (p == nullptr) return nullptr;
    if (!AddElement(sTag, p))
    {
        Memory::Delete(p);
        return nullptr;
    }
    return p;
}

bool HUDTemplate::AddElement( const String &sTag, ElementDesc *p )
{
    return !sTag.IsEmpty() && oElements.Add(sTag, p);
}

ElementDesc *HUDTemplate::GetElement( const String &sTag )                  { return Find(oElements, sTag); }
const ElementDesc *HUDTemplate::GetElement( const String &sTag ) const      { return Find(oElements, sTag); }

void HUDTemplate::FreeElementAt( uint32_t i )
{
    FreeAt(oElements, i);
}

void HUDTemplate::RemoveElementAt( uint32_t i )
{
    FreeElementAt(i);
}

// The description of the tag and every description below it, each once, children before their
// parents; the step runs also when the tag itself has no description. Parent tags are plain data
// and may form cycles: a visited mark ends the walk. Children are found through an index of the
// table sorted by parent tag, so a large subtree costs n log n, not a scan per description.
void HUDTemplate::RemoveElement( String sTag )
{
    const uint32_t n = oElements.GetCount();
    Array<uint32_t, 0> aByParent;                                   // table indices ordered by parent tag
    Array<uint8_t, 0> aVisited;
    Array<uint32_t, 0> aFound;                                      // breadth-first: parents before children
    if (n && (!aByParent.Reserve(n) || !aVisited.Reserve(n) || !aFound.Reserve(n))) return;
    for (uint32_t i = 0; i < n; ++i)
    {
        aByParent.Add(i);
        aVisited.Add(0);
    }
    auto ParentOf = [&]( uint32_t i ) -> const String & { return (*oElements.GetAt(i))->sParentTag; };
    uint32_t *pBegin = aByParent.GetData(), *pEnd = pBegin + n;
    std::stable_sort(pBegin, pEnd, [&]( uint32_t a, uint32_t b ) { return ParentOf(a).CompareFast(ParentOf(b)) < 0; });

    auto AddChildrenOf = [&]( const String &sParent )
    {
        if (sParent.IsEmpty()) return;
        uint32_t *p = std::lower_bound(pBegin, pEnd, sParent,
                                       [&]( uint32_t i, const String &s ) { return ParentOf(i).CompareFast(s) < 0; });
        for (; p != pEnd && ParentOf(*p) == sParent; ++p)
            if (!aVisited[*p]) { aVisited[*p] = 1; aFound.Add(*p); }
    };
    uint32_t iSelf;
    if (oElements.GetIndex(sTag, iSelf)) aVisited[iSelf] = 1;       // its own description goes last
    AddChildrenOf(sTag);
    for (uint32_t k = 0; k < aFound.GetCount(); ++k) AddChildrenOf(*oElements.GetKeyAt(aFound[k]));

    // Released deepest first; the table entries then leave from the highest index down
    for (uint32_t k = aFound.GetCount(); k-- > 0;)
    {
        ElementDesc *&p = *oElements.GetAt(aFound[k]);
        Memory::Delete(p);
    }
    if (oElements.GetIndex(sTag, iSelf))
    {
        ElementDesc *&p = *oElements.GetAt(iSelf);
        Memory::Delete(p);
        aFound.Add(iSelf);
    }
    std::sort(aFound.GetData(), aFound.GetData() + aFound.GetCount());
    for (uint32_t k = aFound.GetCount(); k-- > 0;) oElements.RemoveAt(aFound[k]);
}

// Every description goes: the result of removing the first tag until none is left, without its
// subtree scans.
void HUDTemplate::RemoveAllElements( )
{
    FreeAll(oElements);
}

// ---------------------------------------------------------------------------------------------
// Action and timer descriptions

HUDTemplate::ActionDesc *HUDTemplate::CreateAction( const String &sTag )                 { return CreateIn(oActions, sTag); }
HUDTemplate::ActionDesc *HUDTemplate::GetAction( const String &sTag )                    { return Find(oActions, sTag); }
const HUDTemplate::ActionDesc *HUDTemplate::GetAction( const String &sTag ) const        { return Find(oActions, sTag); }
void HUDTemplate::RemoveAction( const String &sTag )        { uint32_t i; if (oActions.GetIndex(sTag, i)) FreeAt(oActions, i); }
void HUDTemplate::RemoveActionAt( uint32_t i )              { FreeAt(oActions, i); }
void HUDTemplate::RemoveAllActions( )                       { FreeAll(oActions); }

HUDTemplate::TimerDesc *HUDTemplate::CreateTimer( const String &sTag )                   { return CreateIn(oTimers, sTag); }
HUDTemplate::TimerDesc *HUDTemplate::GetTimer( const String &sTag )                      { return Find(oTimers, sTag); }
const HUDTemplate::TimerDesc *HUDTemplate::GetTimer( const String &sTag ) const          { return Find(oTimers, sTag); }
void HUDTemplate::RemoveTimer( const String &sTag )         { uint32_t i; if (oTimers.GetIndex(sTag, i)) FreeAt(oTimers, i); }
void HUDTemplate::RemoveTimerAt( uint32_t i )               { FreeAt(oTimers, i); }
void HUDTemplate::RemoveAllTimers( )                        { FreeAll(oTimers); }

// ---------------------------------------------------------------------------------------------
// References

bool HUDTemplate::SearchReferencedResources( Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified, bool bDeep ) const
{
    bool bResult = false;
    for (uint32_t i = 0; i < oElements.GetCount(); ++i)
    {
        const ElementDesc *pDesc = *oElements.GetAt(i);
        for (uint8_t s = 0; s < ElementDesc::kSlotCount; ++s)
        {
            const Resource *p = pDesc->GetResource(ElementDesc::ResourceSlot(s));
            if (p == nullptr) continue;
            const SlotInfo &o = kSlots[s];
            if ((uint32_t(eType) == 0x7FFFFFFFu || eType == o.eType) && (!bOnlyModified || p->HasBeenModified()))
            {
                const ResourceRef oRef(uint8_t(o.eType), p->GetName());
                if (aRefs.AddIfNotPresent(oRef)) bResult = true;
            }
            if (o.bAskNested && p->SearchReferencedResources(eType, aRefs, bOnlyModified, o.bNestedDeep && bDeep))
                bResult = true;
        }
    }
    return bResult;
}

}} // namespace Corvane::EngineCore
