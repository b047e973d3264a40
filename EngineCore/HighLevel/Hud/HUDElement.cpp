/*
 * Carries out the component operations that reach beyond one field: reference counts, the tree's
 * focus and drawing order, the text cache and the links between parent and child. A change of kind
 * passes through LeaveType and EnterType, which give back and take what a kind needs. SetText,
 * SetTextEncoding and SetTextFont share one order: store, empty the cache, then let a dynamic font
 * make glyphs. Parent links change on both sides first, and the tree is told afterwards.
 */
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Wave.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Video/VIDDevice.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// Counted references: the same object again changes nothing; otherwise the old one is released and
// the new one, when there is one, gains a reference.
template<class R> void Swap( R *&pSlot, R *p )
{
    // Without this test, setting the object already held could release its last reference before
    // AddRef is reached.
    if (pSlot == p) return;
    if (pSlot) pSlot->Release();
    pSlot = p;
    if (p) p->AddRef();
}

VIDDevice *VideoDevice( )
{
    return Kernel::GetInstance()->GetVideoDevice();
}

} // namespace

// Lifetime

HUDElement::HUDElement( HUDTree *pOwner, uint8_t iComponentType ) : pTree(pOwner)
{
    oScrollClock.Reset();
    // iType is still 0 here, so LeaveType finds nothing to undo and only the new kind's setup
    // runs.
    SetType(iComponentType);
}

// The parent lets go first, so it can no longer reach a component whose references are being
// dropped. The text cache and the actions are left alone, since they are not owned.
HUDElement::~HUDElement( )
{
    // 1. Out of the parent's children and cells.
    if (pParent) pParent->DetachChild(this);
    // 2. Every counted reference.
    Swap<MOVMovie>(pMovie, nullptr);
    SetTexture(pIcon, nullptr);
    SetTexture(pUncheckedIcon, nullptr);
    SetTexture(pBackgroundImage, nullptr);
    Swap<GFXFont>(pFont, nullptr);
    SetTexture(pListItemsImage, nullptr);
    SetTexture(pListItemsImageSelected, nullptr);
    for (GFXTexture *&p : aScrollImages) SetTexture(p, nullptr);
    Swap<GFXRenderMap>(pRenderMap, nullptr);
    Swap<GFXPixelMap>(pPixelMap, nullptr);
    // 3. The camera picture.
    if (iType == kComponentTypeCameraCapture)
        if (VIDDevice *pVideo = VideoDevice()) pVideo->CaptureToTextureRelease();
    // 4. The rows, with the children they hold.
    ListRemoveAllItems();
    // 5. The waves.
    for (Wave *&p : aWaves) if (p) Memory::Delete(p);
    // 6. The other children, last first, each through its tree so that no table keeps it.
    while (aChildren.GetCount())
    {
        HUDElement *p = aChildren.GetLast();
        if (pTree) pTree->DestroyElement(p);
        // Each pass must shorten aChildren or the loop would not end. A child that is still last
        // after the call is unlinked by hand and taken off the tree's top level.
        if (aChildren.GetCount() && aChildren.GetLast() == p) { DetachChild(p); if (pTree) pTree->RemoveTopLevel(p); }
    }
}

// Kinds

void HUDElement::SetType( uint8_t i )
{
    // This also runs when i is the current kind: a list set to list again loses its rows and
    // columns and comes back with one new column.
    LeaveType();
    iType = i;
    EnterType();
}

void HUDElement::LeaveType( )
{
    if (iType == kComponentTypeCameraCapture)
    {
        // Gives back the reference EnterType took, so that the device's count stays balanced.
        if (VIDDevice *pVideo = VideoDevice()) pVideo->CaptureToTextureRelease();
    }
    else if (iType == kComponentTypeList)
    {
        ListRemoveAllItems();
        aColumns.RemoveAll();
    }
}

void HUDElement::EnterType( )
{
    // Flags are added here and not cleared, so a button turned into a label stays focusable until
    // SetFocusable(false).
    switch (iType)
    {
    case kComponentTypeContainer:
        SetFlag(kFlagActive, true);
        break;
    case kComponentTypeButton: case kComponentTypeEdit: case kComponentTypeSlider: case kComponentTypeCheck:
        SetFlag(kFlagActive | kFlagFocusable, true);
        break;
    case kComponentTypeList:
        SetFlag(kFlagActive | kFlagFocusable, true);
        ListAddColumn();
        break;
    case kComponentTypeCameraCapture:
        if (VIDDevice *pVideo = VideoDevice()) pVideo->CaptureToTextureAddRef();
        break;
    default:
        break;
    }
}

// Common setters with side effects

void HUDElement::ClearFocusIfFocused( )
{
    // Only this component is compared. Hiding the parent of the focused component clears nothing
    // here; CanKeepFocus is what looks at the ancestors.
    if (pTree && pTree->GetFocusedElement() == this) pTree->ClearFocus();
}

void HUDElement::SetVisible( bool b )
{
    SetFlag(kFlagVisible, b);
    if (!b) ClearFocusIfFocused();
}

void HUDElement::SetActive( bool b )
{
    SetFlag(kFlagActive, b);
    if (!b) ClearFocusIfFocused();
}

void HUDElement::SetAspectInvariant( bool b )
{
    if (b == IsAspectInvariant()) return;
    SetFlag(kFlagAspectInvariant, b);
    // The effective width depends on this flag, so text laid out under the old setting cannot be
    // kept.
    InvalidateTextVBCache();
}

void HUDElement::SetOpacity( uint8_t i )
{
    iOpacity = i;
    if (i == 0) ClearFocusIfFocused();
}

void HUDElement::SetSize( const Vector2 &v )
{
    if (v.x == vSize.x && v.y == vSize.y) return;
    vSize = v;
    // Both extents must be zero: (0, 0.5) keeps the focus. CanKeepFocus uses the same test.
    if (v.x == 0.0f && v.y == 0.0f) ClearFocusIfFocused();
    InvalidateTextVBCache();
}

void HUDElement::SetRotation( float f )
{
    const float kTwoPi = 6.2831855f;
    // fmod keeps the sign of its first argument: 7.0 becomes about 0.717 and -7.0 about -0.717.
    fRotation = std::fabs(f) >= kTwoPi ? std::fmod(f, kTwoPi) : f;
}

void HUDElement::SetZOrder( uint8_t i )
{
    if (i == iZOrder) return;
    iZOrder = i;
    if (pTree) pTree->OnElementZOrderChanged(this);
}

void HUDElement::SliderSetValue( int16_t i )
{
    // With a minimum of 10 and a maximum of 5, a 7 becomes 5 here and 10 on the next line.
    if (i >= iSliderMax) i = iSliderMax;
    if (i <= iSliderMin) i = iSliderMin;
    iSliderValue = i;
}

// Counted references

void HUDElement::SetTexture( GFXTexture *&pSlot, GFXTexture *p )        { Swap<GFXTexture>(pSlot, p); }
void HUDElement::SetBackgroundImage( GFXTexture *p )                    { SetTexture(pBackgroundImage, p); }
void HUDElement::CheckSetUncheckedIcon( GFXTexture *p )                 { SetTexture(pUncheckedIcon, p); }
void HUDElement::MovieSetClip( MOVMovie *p )                            { Swap<MOVMovie>(pMovie, p); }
void HUDElement::RenderMapSetRenderMap( GFXRenderMap *p )               { Swap<GFXRenderMap>(pRenderMap, p); }
void HUDElement::PixelMapSetPixelMap( GFXPixelMap *p )                  { Swap<GFXPixelMap>(pPixelMap, p); }

// Text

void HUDElement::SetText( const String &s )
{
    if (s == sText) return;
    sText = s;
    InvalidateTextVBCache();
    GenerateMissingFontGlyphs();
}

void HUDElement::SetTextEncoding( uint8_t i )
{
    if (i == iEncoding) return;
    iEncoding = i;
    InvalidateTextVBCache();
    GenerateMissingFontGlyphs();
}

void HUDElement::SetTextFont( GFXFont *p )
{
    if (p == pFont) return;
    Swap<GFXFont>(pFont, p);
    InvalidateTextVBCache();
    GenerateMissingFontGlyphs();
}

void HUDElement::ListSetTextFont( GFXFont *p )
{
    // Unlike SetTextFont, this path leaves the text cache as it is.
    if (p == pFont) return;
    Swap<GFXFont>(pFont, p);
    GenerateMissingFontGlyphs();
}

void HUDElement::InvalidateTextVBCache( )
{
    // The buffer stays allocated because it belongs elsewhere; only its usable count goes to zero.
    if (pTextVBCache) pTextVBCache->SetUsableVertexCount(0);
}

void HUDElement::GenerateMissingFontGlyphs( )
{
    if (pFont && pFont->IsDynamic() && !sText.IsEmpty())
        pFont->DynamicFontGenerateGlyphs(sText.GetBuffer(), sText.GetLength(), iEncoding == 1);
}

// Waves

bool HUDElement::SetWaveMod( uint8_t i, uint8_t iShape, float fBase, float fAmplitude, float fPhase, float fFrequency )
{
    if (i >= kWaveCount) return false;
    // A slot is filled on first use and then reused, so a pointer from GetWaveMod stays valid
    // while the parameters change. A failed allocation leaves the slot null.
    if (aWaves[i] == nullptr && (aWaves[i] = Memory::New<Wave>()) == nullptr) return false;
    aWaves[i]->SetShapeType(Wave::ShapeType(iShape));
    aWaves[i]->SetBase(fBase);
    aWaves[i]->SetAmplitude(fAmplitude);
    aWaves[i]->SetPhase(fPhase);
    aWaves[i]->SetFrequency(fFrequency);
    return true;
}

// Containers

bool HUDElement::CanKeepFocus( ) const
{
    if (!IsFocusable()) return false;
    // Starts at the component itself, so it meets the same tests as its ancestors. The ancestors
    // need not be focusable.
    for (const HUDElement *k = this; k; k = k->pParent)
    {
        if (!k->IsActive() || !k->IsVisible() || k->iOpacity == 0) return false;
        if (k->vSize.x == 0.0f && k->vSize.y == 0.0f) return false;
    }
    return true;
}

bool HUDElement::IsSelfOrAncestor( const HUDElement *p ) const
{
    for (const HUDElement *q = this; q; q = q->pParent)
        if (q == p) return true;
    return false;
}

bool HUDElement::ContainerAddChild( HUDElement *p )
{
    if (!IsContainerOrList())
    {
        Log::Warning(0, "Trying to add a child to an element that is not a container");
        return false;
    }
    if (p == nullptr || p->pTree != pTree) return false;
    // A cycle would make every walk up or down the parent links endless.
    if (IsSelfOrAncestor(p))
    {
        Log::Warning(0, "Trying to add an element as a child of itself or of one of its children");
        return false;
    }
    if (p->pParent == this) return true;
    // Its old parent lets it go whatever that parent's kind has become since.
    if (p->pParent) p->pParent->DetachChild(p);
    if (aChildren.Contains(p)) return true;
    // By now the old parent has let the component go, so on failure it is handed to the top level
    // and stays within the tree's reach.
    if (aChildren.Add(p) == kInvalidIndex) { if (pTree) pTree->AddTopLevel(p); return false; }
    // Set before the tree is told, so that the calls below already see the new parent.
    p->pParent = this;
    if (pTree)
    {
        pTree->RemoveTopLevel(p);
        // A child is drawn with its parent, never into an offscreen output of its own.
        pTree->RemoveFromOutputs(p);
        pTree->OnElementZOrderChanged(p);
    }
    return true;
}

bool HUDElement::ContainerRemoveChild( HUDElement *p )
{
    if (!IsContainerOrList())
    {
        Log::Warning(0, "Trying to remove a child from an element that is not a container");
        return false;
    }
    if (!DetachChild(p)) return false;
    if (pTree)
    {
        // DetachChild has cleared pParent; without this step the component would hang under
        // neither a parent nor the top level.
        pTree->AddTopLevel(p);
        pTree->OnElementZOrderChanged(p);
    }
    return true;
}

bool HUDElement::DetachChild( HUDElement *p )
{
    uint32_t i;
    if (p == nullptr || !aChildren.Search(p, i)) return false;
    aChildren.RemoveAt(i);
    p->pParent = nullptr;
    // A cell naming a child that has gone would be drawn after the child is freed.
    RemoveElementFromListItems(p);
    return true;
}

void HUDElement::RemoveElementFromListItems( HUDElement *p )
{
    // The scan goes on after a match, so a child named by several cells is cleared from all of
    // them.
    for (ListItem &o : aItems)
        for (ListCell &c : o.aCells)
            if (c.pChild == p) c.pChild = nullptr;
}

}} // namespace Corvane::EngineCore
