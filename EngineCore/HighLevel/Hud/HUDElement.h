#pragma once
// One component of a HUD tree: a rectangle in its parent's space that draws a background and, by
// its kind, a text, an image, a list, an edit field, a slider, a movie, a render map or a pixel map.
// One class serves every kind; created and destroyed only by its tree. Holds what the drawing reads;
// templates, actions, input and hit testing come with the rest of the HUD.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXFont;
class GFXPixelMap;
class GFXRenderMap;
class GFXTexture;
class GFXVertexBuffer;
class HUDAction;
class HUDTree;
class MOVMovie;
class Wave;

class HUDElement
{
public:
    enum Type : uint8_t
    {
        kComponentTypeContainer = 1, kComponentTypeButton = 2, kComponentTypeList = 3, kComponentTypeLabel = 4,
        kComponentTypePicture = 5, kComponentTypeEdit = 6, kComponentTypeMovie = 7, kComponentTypeProgress = 8,
        kComponentTypeCameraCapture = 10, kComponentTypeSlider = 11, kComponentTypeRenderMap = 12,
        kComponentTypePixelMap = 14, kComponentTypeCheck = 15,
    };
    enum Origin : uint8_t
    {
        kOriginCenter = 0, kOriginLeft = 1, kOriginRight = 2, kOriginTop = 3, kOriginBottom = 4,
        kOriginTopLeft = 5, kOriginTopRight = 6, kOriginBottomLeft = 7, kOriginBottomRight = 8,
    };
    enum ShapeType : uint8_t { kShapeTypeRectangle = 0, kShapeTypeRoundRectangle = 1, kShapeTypeEllipsoid = 2 };
    enum Flag : uint32_t
    {
        kFlagVisible = 1u << 0, kFlagActive = 1u << 1, kFlagFocusable = 1u << 2, kFlagAspectInvariant = 1u << 3,
        kFlagTextAntialiased = 1u << 4, kFlagIgnoredByMouse = 1u << 5, kFlagAdjustToNearestPixels = 1u << 6,
    };
    enum WaveMod : uint8_t { kWaveOpacity = 0, kWaveBackground = 1, kWaveForeground = 2, kWaveBorder = 3, kWaveSize = 4, kWaveCount = 5 };

    // One list row: flags (bit 1 selected) and one cell per column
    struct ListCell
    {
        String       sText;
        GFXTexture  *pIcon          = nullptr;                       // counted
        HUDElement  *pChild         = nullptr;                       // not counted
    };
    struct ListItem
    {
        uint8_t      iFlags         = 0;
        Array<ListCell *, kMemHUD> aCells;
    };
    struct ListColumn
    {
        float        fWidth         = 0.0f;                          // fraction of the row width
        uint8_t      iHAlign        = 0;
        uint8_t      iVAlign        = 0;
    };

    // Common
    HUDTree    *GetTree         ( ) const                           { return pTree; }
    HUDElement *GetParent       ( ) const                           { return pParent; }
    uint8_t     GetType         ( ) const                           { return iType; }
    uint8_t     GetComponentType( ) const                           { return iType; }
    bool        IsEdit          ( ) const                           { return iType == kComponentTypeEdit; }
    void        SetType         ( uint8_t i );
    uint32_t    GetFlags        ( ) const                           { return iFlags; }
    void        SetFlag         ( uint32_t f, bool b )              { iFlags = b ? (iFlags | f) : (iFlags & ~f); }
    bool        IsVisible       ( ) const                           { return (iFlags & kFlagVisible) != 0; }
    bool        IsActive        ( ) const                           { return (iFlags & kFlagActive) != 0; }
    bool        IsFocusable     ( ) const                           { return (iFlags & kFlagFocusable) != 0; }
    bool        IsAspectInvariant( ) const                          { return (iFlags & kFlagAspectInvariant) != 0; }
    bool        IsTextAntialiased( ) const                          { return (iFlags & kFlagTextAntialiased) != 0; }
    bool        IsAdjustedToNearestPixels( ) const                  { return (iFlags & kFlagAdjustToNearestPixels) != 0; }
    void        SetVisible      ( bool b )                          { SetFlag(kFlagVisible, b); }
    void        SetActive       ( bool b )                          { SetFlag(kFlagActive, b); }
    void        SetFocusable    ( bool b )                          { SetFlag(kFlagFocusable, b); }
    void        SetAspectInvariant( bool b )                        { SetFlag(kFlagAspectInvariant, b); }
    void        SetTextAntialiased( bool b )                        { SetFlag(kFlagTextAntialiased, b); InvalidateTextVBCache(); }
    void        SetAdjustedToNearestPixels( bool b )                { SetFlag(kFlagAdjustToNearestPixels, b); }

    const Vector2 &GetPosition  ( ) const                           { return vPosition; }
    void        SetPosition     ( const Vector2 &v )                { vPosition = v; }
    const Vector2 &GetSize      ( ) const                           { return vSize; }
    void        SetSize         ( const Vector2 &v )                { vSize = v; InvalidateTextVBCache(); }
    bool        HasNegativeWidth( ) const                           { return vSize.x < 0.0f; }
    bool        HasNegativeHeight( ) const                          { return vSize.y < 0.0f; }
    float       GetRotation     ( ) const                           { return fRotation; }
    void        SetRotation     ( float f )                         { fRotation = f; }
    uint8_t     GetOrigin       ( ) const                           { return iOrigin; }
    void        SetOrigin       ( uint8_t i )                       { iOrigin = i; }
    uint8_t     GetOpacity      ( ) const                           { return iOpacity; }
    void        SetOpacity      ( uint8_t i )                       { iOpacity = i; }
    uint8_t     GetFillMode     ( ) const                           { return iFillMode; }
    void        SetFillMode     ( uint8_t i )                       { iFillMode = i; }
    uint8_t     GetBlendMode    ( ) const                           { return iBlendMode; }
    void        SetBlendMode    ( uint8_t i )                       { iBlendMode = i; }
    uint8_t     GetShapeType    ( ) const                           { return iShapeType; }
    void        SetShapeType    ( uint8_t i )                       { iShapeType = i; }
    float       GetShapeRoundRectangleFactor( ) const               { return fRoundRectangleFactor; }
    void        SetShapeRoundRectangleFactor( float f )             { fRoundRectangleFactor = f; }
    float       GetShapeEllipseMinAngle( ) const                    { return fEllipseMinAngle; }
    float       GetShapeEllipseMaxAngle( ) const                    { return fEllipseMaxAngle; }
    void        SetShapeEllipseAngles( float fMin, float fMax )     { fEllipseMinAngle = fMin; fEllipseMaxAngle = fMax; }
    uint8_t     GetZOrder       ( ) const                           { return iZOrder; }
    void        SetZOrder       ( uint8_t i );                      // re-placed among its siblings
    uint32_t    GetSortIndex    ( ) const                           { return iSortIndex; }
    void        SetSortIndex    ( uint32_t i )                      { iSortIndex = i; }

    GFXColor    GetBackgroundColor( ) const                         { return oBackgroundColor; }
    void        SetBackgroundColor( GFXColor c )                    { oBackgroundColor = c; }
    GFXColor    GetForegroundColor( ) const                         { return oForegroundColor; }
    void        SetForegroundColor( GFXColor c )                    { oForegroundColor = c; InvalidateTextVBCache(); }
    GFXColor    GetBorderColor  ( ) const                           { return oBorderColor; }
    void        SetBorderColor  ( GFXColor c )                      { oBorderColor = c; }

    GFXTexture *GetBackgroundImage( ) const                         { return pBackgroundImage; }
    void        SetBackgroundImage( GFXTexture *p );
    const Vector2 &GetBackgroundImageOffset( ) const                { return vBackgroundImageOffset; }
    void        SetBackgroundImageOffset( const Vector2 &v )        { vBackgroundImageOffset = v; }
    const Vector2 &GetBackgroundImageScale( ) const                 { return vBackgroundImageScale; }
    void        SetBackgroundImageScale( const Vector2 &v )         { vBackgroundImageScale = v; }
    uint8_t     GetBackgroundImageWrapU( ) const                    { return iWrapU; }
    uint8_t     GetBackgroundImageWrapV( ) const                    { return iWrapV; }
    void        SetBackgroundImageWrap( uint8_t u, uint8_t v )      { iWrapU = u; iWrapV = v; }
    uint8_t     GetBackgroundImageFilter( ) const                   { return iBackgroundImageFilter; }
    void        SetBackgroundImageFilter( uint8_t i )               { iBackgroundImageFilter = i; }

    // Wave modifiers: created on first set (the component owns them)
    Wave       *GetWaveMod      ( uint8_t i ) const                 { return i < kWaveCount ? aWaves[i] : nullptr; }
    Wave       *GetOpacityWaveMod( ) const                          { return aWaves[kWaveOpacity]; }
    bool        SetWaveMod      ( uint8_t i, uint8_t iShape, float fBase, float fAmplitude, float fPhase, float fFrequency );
    void        RemoveWaveMod   ( uint8_t i );

    // Text
    const String &GetText       ( ) const                           { return sText; }
    void        SetText         ( const String &s )                 { sText = s; InvalidateTextVBCache(); }
    GFXFont    *GetTextFont     ( ) const                           { return pFont; }
    void        SetTextFont     ( GFXFont *p );
    float       GetTextHeight   ( ) const                           { return fTextHeight; }
    void        SetTextHeight   ( float f )                         { fTextHeight = f; InvalidateTextVBCache(); }
    float       GetTextLetterSpacing( ) const                       { return fLetterSpacing; }
    void        SetTextLetterSpacing( float f )                     { fLetterSpacing = f; InvalidateTextVBCache(); }
    float       GetTextLineSpacing( ) const                         { return fLineSpacing; }
    void        SetTextLineSpacing( float f )                       { fLineSpacing = f; InvalidateTextVBCache(); }
    uint8_t     GetTextHorizontalAlignment( ) const                 { return iHAlign; }
    uint8_t     GetTextVerticalAlignment( ) const                   { return iVAlign; }
    void        SetTextAlignment( uint8_t h, uint8_t v )            { iHAlign = h; iVAlign = v; InvalidateTextVBCache(); }
    uint8_t     GetTextCase     ( ) const                           { return iCase; }
    void        SetTextCase     ( uint8_t i )                       { iCase = i; InvalidateTextVBCache(); }
    uint8_t     GetTextEncoding ( ) const                           { return iEncoding; }
    void        SetTextEncoding ( uint8_t i )                       { iEncoding = i; InvalidateTextVBCache(); }
    uint8_t     GetTextDirection( ) const                           { return iDirection; }
    void        SetTextDirection( uint8_t i )                       { iDirection = i; InvalidateTextVBCache(); }
    GFXVertexBuffer *GetTextVBCache( ) const                        { return pTextVBCache; }
    void        SetTextVBCache  ( GFXVertexBuffer *p )              { pTextVBCache = p; }
    void        InvalidateTextVBCache( );

    // Label
    uint16_t    LabelGetTextDisplayRangeMin( ) const                { return iDisplayRangeMin; }
    uint16_t    LabelGetTextDisplayRangeMax( ) const                { return iDisplayRangeMax; }
    void        LabelSetTextDisplayRange( uint16_t a, uint16_t b )  { iDisplayRangeMin = a; iDisplayRangeMax = b; InvalidateTextVBCache(); }

    // Container
    uint32_t    ContainerGetChildCount( ) const                     { return aChildren.GetCount(); }
    HUDElement *ContainerGetChildAt( uint32_t i ) const             { return aChildren[i]; }
    bool        ContainerAddChild( HUDElement *p );
    bool        ContainerRemoveChild( HUDElement *p );
    bool        ContainerGetClipChildren( ) const                   { return (iKindFlags & 2) != 0; }
    void        ContainerSetClipChildren( bool b )                  { SetKindFlag(2, b); }

    // Actions: plain pointers to actions of the same tree, not counted
    enum EventHandler : uint8_t
    {
        kHandlerKeyUp = 0, kHandlerKeyDown, kHandlerKeyRight, kHandlerKeyLeft, kHandlerGainFocus, kHandlerLooseFocus,
        kHandlerMouseEnter, kHandlerMouseLeave, kHandlerCount
    };
    HUDAction  *GetEventHandler ( uint8_t i ) const                 { return i < kHandlerCount ? aEventHandlers[i] : nullptr; }
    void        SetEventHandler ( uint8_t i, HUDAction *p )         { if (i < kHandlerCount) aEventHandlers[i] = p; }
    HUDAction  *GetEventHandlerOnKeyUp( ) const                     { return aEventHandlers[kHandlerKeyUp]; }
    HUDAction  *GetEventHandlerOnKeyDown( ) const                   { return aEventHandlers[kHandlerKeyDown]; }
    HUDAction  *GetEventHandlerOnKeyRight( ) const                  { return aEventHandlers[kHandlerKeyRight]; }
    HUDAction  *GetEventHandlerOnKeyLeft( ) const                   { return aEventHandlers[kHandlerKeyLeft]; }
    HUDAction  *GetEventHandlerOnGainFocus( ) const                 { return aEventHandlers[kHandlerGainFocus]; }
    HUDAction  *GetEventHandlerOnLooseFocus( ) const                { return aEventHandlers[kHandlerLooseFocus]; }
    HUDAction  *GetEventHandlerOnMouseEnter( ) const                { return aEventHandlers[kHandlerMouseEnter]; }
    HUDAction  *GetEventHandlerOnMouseLeave( ) const                { return aEventHandlers[kHandlerMouseLeave]; }
    void        SetEventHandlerOnKeyUp( HUDAction *p )              { aEventHandlers[kHandlerKeyUp] = p; }
    void        SetEventHandlerOnKeyDown( HUDAction *p )            { aEventHandlers[kHandlerKeyDown] = p; }
    void        SetEventHandlerOnKeyRight( HUDAction *p )           { aEventHandlers[kHandlerKeyRight] = p; }
    void        SetEventHandlerOnKeyLeft( HUDAction *p )            { aEventHandlers[kHandlerKeyLeft] = p; }
    void        SetEventHandlerOnGainFocus( HUDAction *p )          { aEventHandlers[kHandlerGainFocus] = p; }
    void        SetEventHandlerOnLooseFocus( HUDAction *p )         { aEventHandlers[kHandlerLooseFocus] = p; }
    void        SetEventHandlerOnMouseEnter( HUDAction *p )         { aEventHandlers[kHandlerMouseEnter] = p; }
    void        SetEventHandlerOnMouseLeave( HUDAction *p )         { aEventHandlers[kHandlerMouseLeave] = p; }
    // The two kind actions share their slots: the first is a button's on-click, a check's on-checked
    // and a list's on-selection-changed; the second a button's on-clicked, a check's on-unchecked, an
    // edit's and a slider's on-changed and a movie's on-stop.
    HUDAction  *ButtonGetOnClickAction( ) const                     { return pKindAction1; }
    HUDAction  *ButtonGetOnClickedAction( ) const                   { return pKindAction2; }
    void        ButtonSetOnClickAction( HUDAction *p )              { pKindAction1 = p; }
    void        ButtonSetOnClickedAction( HUDAction *p )            { pKindAction2 = p; }
    HUDAction  *CheckGetOnCheckedAction( ) const                    { return pKindAction1; }
    HUDAction  *CheckGetOnUncheckedAction( ) const                  { return pKindAction2; }
    void        CheckSetOnCheckedAction( HUDAction *p )             { pKindAction1 = p; }
    void        CheckSetOnUncheckedAction( HUDAction *p )           { pKindAction2 = p; }
    HUDAction  *ListGetOnSelectionChangedAction( ) const            { return pKindAction1; }
    void        ListSetOnSelectionChangedAction( HUDAction *p )     { pKindAction1 = p; }
    HUDAction  *EditGetOnChangedAction( ) const                     { return pKindAction2; }
    void        EditSetOnChangedAction( HUDAction *p )              { pKindAction2 = p; }
    HUDAction  *SliderGetOnChangedAction( ) const                   { return pKindAction2; }
    void        SliderSetOnChangedAction( HUDAction *p )            { pKindAction2 = p; }
    HUDAction  *MovieGetOnStopAction( ) const                       { return pKindAction2; }
    void        MovieSetOnStopAction( HUDAction *p )                { pKindAction2 = p; }

    // Progress and slider
    uint8_t     ProgressGetValue( ) const                           { return iProgressValue; }
    void        ProgressSetValue( uint8_t i )                       { iProgressValue = i; }
    uint8_t     ProgressGetType ( ) const                           { return iProgressType; }
    void        ProgressSetType ( uint8_t i )                       { iProgressType = i; }
    uint8_t     SliderGetType   ( ) const                           { return iProgressType; }
    void        SliderSetType   ( uint8_t i )                       { iProgressType = i; }
    int16_t     SliderGetRangeMin( ) const                          { return iSliderMin; }
    int16_t     SliderGetRangeMax( ) const                          { return iSliderMax; }
    void        SliderSetRange  ( int16_t a, int16_t b )            { iSliderMin = a; iSliderMax = b; SliderSetValue(iSliderValue); }
    int16_t     SliderGetValue  ( ) const                           { return iSliderValue; }
    void        SliderSetValue  ( int16_t i );
    GFXTexture *SliderGetThumbImage( ) const                        { return pIcon; }
    void        SliderSetThumbImage( GFXTexture *p )                { SetIcon(p); }

    // Check
    bool        CheckIsChecked  ( ) const                           { return (iKindFlags & 2) != 0; }
    void        CheckSetChecked ( bool b )                          { SetKindFlag(2, b); }
    GFXTexture *CheckGetCheckedIcon( ) const                        { return pIcon; }
    void        CheckSetCheckedIcon( GFXTexture *p )                { SetIcon(p); }
    GFXTexture *CheckGetUncheckedIcon( ) const                      { return pUncheckedIcon; }
    void        CheckSetUncheckedIcon( GFXTexture *p );

    // Movie, render map, pixel map
    MOVMovie   *MovieGetClip    ( ) const                           { return pMovie; }
    void        MovieSetClip    ( MOVMovie *p );
    GFXRenderMap *RenderMapGetRenderMap( ) const                    { return pRenderMap; }
    void        RenderMapSetRenderMap( GFXRenderMap *p );
    GFXPixelMap *PixelMapGetPixelMap( ) const                       { return pPixelMap; }
    void        PixelMapSetPixelMap( GFXPixelMap *p );

    // Edit
    void        EditSetText     ( const String &s )                 { if (IsEdit()) SetText(s); }
    const String &EditGetText   ( ) const                           { return sText; }
    bool        EditIsSecure    ( ) const                           { return (iKindFlags & 2) != 0; }
    void        EditSetSecure   ( bool b )                          { SetKindFlag(2, b); InvalidateTextVBCache(); }
    uint16_t    EditGetCursorPos( bool bCharacters ) const;         // byte offset, or characters of a UTF-8 text
    void        EditSetCursorPos( uint16_t i )                      { iEditCursor = i <= sText.GetLength() ? i : uint16_t(sText.GetLength()); }
    uint16_t    EditGetTextDisplayRangeMin( ) const                 { return iDisplayRangeMin; }
    uint16_t    EditGetTextDisplayRangeMax( ) const                 { return iDisplayRangeMax; }
    void        EditSetTextDisplayRange( uint16_t a, uint16_t b )   { LabelSetTextDisplayRange(a, b); }
    uint16_t    EditGetSelectionStart( ) const                      { return iSelectionStart; }
    uint16_t    EditGetSelectionEnd( ) const                        { return iSelectionEnd; }
    void        EditSetSelection( uint16_t a, uint16_t b )          { iSelectionStart = a; iSelectionEnd = b; }
    uint16_t    EditGetMaxLength( ) const                           { return iEditMaxLength; }
    void        EditSetMaxLength( uint16_t i )                      { iEditMaxLength = i; }

    // List: items, columns and look
    uint32_t    ListGetItemCount( ) const                           { return aItems.GetCount(); }
    uint32_t    ListAddItem     ( const String &sText );            // the text goes to column 0; kInvalidIndex on failure
    bool        ListRemoveItemAt( uint32_t i );
    void        ListRemoveAll   ( );
    bool        ListIsItemSelected( uint32_t i ) const              { return i < aItems.GetCount() && (aItems[i]->iFlags & 2) != 0; }
    bool        ListSelectItemAt( uint32_t i, bool b );
    bool        ListSetItemTextAt( uint32_t i, uint32_t c, const String &s );
    bool        ListSetItemIconAt( uint32_t i, uint32_t c, GFXTexture *p );
    bool        ListSetItemChildAt( uint32_t i, uint32_t c, HUDElement *p );
    const String *ListGetItemTextAt( uint32_t i, uint32_t c ) const { const ListCell *p = Cell(i, c); return p ? &p->sText : nullptr; }
    GFXTexture *ListGetItemIconAt( uint32_t i, uint32_t c ) const   { const ListCell *p = Cell(i, c); return p ? p->pIcon : nullptr; }
    HUDElement *ListGetItemChildAt( uint32_t i, uint32_t c ) const  { const ListCell *p = Cell(i, c); return p ? p->pChild : nullptr; }
    uint32_t    ListGetColumnCount( ) const                         { return aColumns.GetCount(); }
    bool        ListSetColumnCount( uint32_t n );
    float       ListGetColumnWidth( uint32_t c ) const              { return c < aColumns.GetCount() ? aColumns[c].fWidth : 0.0f; }
    bool        ListSetColumnWidth( uint32_t c, float f )           { if (c >= aColumns.GetCount()) return false; aColumns[c].fWidth = f; return true; }
    uint8_t     ListGetColumnTextHorizontalAlignmentAt( uint32_t c ) const { return c < aColumns.GetCount() ? aColumns[c].iHAlign : 0; }
    uint8_t     ListGetColumnTextVerticalAlignmentAt( uint32_t c ) const   { return c < aColumns.GetCount() ? aColumns[c].iVAlign : 0; }
    bool        ListSetColumnTextAlignmentAt( uint32_t c, uint8_t h, uint8_t v );
    float       ListGetItemsHeight( ) const                         { return fListItemsHeight; }
    void        ListSetItemsHeight( float f )                       { fListItemsHeight = f; }
    GFXTexture *ListGetItemsBackgroundImage( ) const                { return pListItemsImage; }
    GFXTexture *ListGetItemsBackgroundImageSelected( ) const        { return pListItemsImageSelected; }
    void        ListSetItemsBackgroundImage( GFXTexture *p )        { SetTexture(pListItemsImage, p); }
    void        ListSetItemsBackgroundImageSelected( GFXTexture *p ) { SetTexture(pListItemsImageSelected, p); }
    GFXColor    ListGetItemsBackgroundColorOdd( ) const             { return oListOdd; }
    GFXColor    ListGetItemsBackgroundColorEven( ) const            { return oListEven; }
    GFXColor    ListGetItemsBackgroundColorSelected( ) const        { return oListSelected; }
    GFXColor    ListGetItemsForegroundColorSelected( ) const        { return oListTextSelected; }
    void        ListSetItemsColors( GFXColor odd, GFXColor even, GFXColor selected, GFXColor textSelected )
                                                                    { oListOdd = odd; oListEven = even; oListSelected = selected; oListTextSelected = textSelected; }
    float       ListGetTextLeftMargin( ) const                      { return fListLeftMargin; }
    float       ListGetTextRightMargin( ) const                     { return fListRightMargin; }
    void        ListSetTextMargins( float l, float r )              { fListLeftMargin = l; fListRightMargin = r; }
    float       ListGetTextHeight( ) const                          { return fTextHeight; }
    float       ListGetTextLetterSpacing( ) const                   { return fLetterSpacing; }
    float       ListGetTextLineSpacing( ) const                     { return fLineSpacing; }
    uint8_t     ListGetTextCase ( ) const                           { return iCase; }
    uint8_t     ListGetTextEncoding( ) const                        { return iEncoding; }
    uint8_t     ListGetTextDirection( ) const                       { return iDirection; }
    GFXFont    *ListGetTextFont ( ) const                           { return pFont; }

    // List: scroll bar
    float       ListGetVScrollBarWidth( ) const                     { return fScrollBarWidth; }
    void        ListSetVScrollBarWidth( float f )                   { fScrollBarWidth = f; }
    float       ListGetVScrollBarArrowsHeight( ) const              { return fScrollBarArrowsHeight; }
    void        ListSetVScrollBarArrowsHeight( float f )            { fScrollBarArrowsHeight = f; }
    GFXColor    ListGetScrollBarBackgroundColor( ) const            { return oScrollBackground; }
    GFXColor    ListGetScrollBarForegroundColor( ) const            { return oScrollForeground; }
    GFXColor    ListGetScrollBarArrowColor( ) const                 { return oScrollArrow; }
    void        ListSetScrollBarColors( GFXColor bg, GFXColor fg, GFXColor arrow ) { oScrollBackground = bg; oScrollForeground = fg; oScrollArrow = arrow; }
    enum ScrollBarImage : uint8_t
    {
        kScrollArrowTop = 0, kScrollArrowBottom, kScrollBackgroundTop, kScrollBackgroundMiddle, kScrollBackgroundBottom,
        kScrollForegroundTop, kScrollForegroundMiddle, kScrollForegroundBottom, kScrollImageCount
    };
    GFXTexture *ListGetScrollBarImage( uint8_t i ) const            { return i < kScrollImageCount ? aScrollImages[i] : nullptr; }
    void        ListSetScrollBarImage( uint8_t i, GFXTexture *p )   { if (i < kScrollImageCount) SetTexture(aScrollImages[i], p); }
    GFXTexture *ListGetScrollBarArrowTopImage( ) const              { return aScrollImages[kScrollArrowTop]; }
    GFXTexture *ListGetScrollBarArrowBottomImage( ) const           { return aScrollImages[kScrollArrowBottom]; }
    GFXTexture *ListGetScrollBarBackgroundTopImage( ) const         { return aScrollImages[kScrollBackgroundTop]; }
    GFXTexture *ListGetScrollBarBackgroundMiddleImage( ) const      { return aScrollImages[kScrollBackgroundMiddle]; }
    GFXTexture *ListGetScrollBarBackgroundBottomImage( ) const      { return aScrollImages[kScrollBackgroundBottom]; }
    GFXTexture *ListGetScrollBarForegroundTopImage( ) const         { return aScrollImages[kScrollForegroundTop]; }
    GFXTexture *ListGetScrollBarForegroundMiddleImage( ) const      { return aScrollImages[kScrollForegroundMiddle]; }
    GFXTexture *ListGetScrollBarForegroundBottomImage( ) const      { return aScrollImages[kScrollForegroundBottom]; }

    // List: scrolling. The position is the fraction of the items' total height hidden above the top;
    // the geometry is in list coordinates (0 to 1, bottom left to top right)
    void        ListSetVScrollPos( float f );
    float       ListGetVScrollPos( ) const                          { return fScrollPos; }
    float       ListGetVScrollRange( ) const;                       // rows that can be scrolled out
    void        ListUpdateVScrollPos( );                            // moves the position towards its target
    int32_t     ListGetFirstVisibleItem( float *pClip ) const;      // -1 without items; clip: hidden part above
    int32_t     ListGetLastVisibleItem( float *pClip ) const;       // -1 without items; clip: hidden part below
    Vector2     ListGetVScrollBarBackgroundMin( ) const             { return Vector2(1.0f - fScrollBarWidth, fScrollBarArrowsHeight); }
    Vector2     ListGetVScrollBarBackgroundMax( ) const             { return Vector2(1.0f, 1.0f - fScrollBarArrowsHeight); }
    Vector2     ListGetVScrollBarTopArrowMin( ) const               { return Vector2(1.0f - fScrollBarWidth, 1.0f - fScrollBarArrowsHeight); }
    Vector2     ListGetVScrollBarForegroundMin( ) const;
    Vector2     ListGetVScrollBarForegroundMax( ) const;

private:
    friend class HUDTree;
    friend class Memory;

                HUDElement      ( HUDTree *pOwner, uint8_t iComponentType ) : pTree(pOwner) { SetType(iComponentType); }
               ~HUDElement      ( );
                HUDElement      ( const HUDElement & )              = delete;
    HUDElement &operator=       ( const HUDElement & )              = delete;

    void        SetKindFlag     ( uint8_t f, bool b )               { iKindFlags = b ? uint8_t(iKindFlags | f) : uint8_t(iKindFlags & ~f); }
    void        SetIcon         ( GFXTexture *p )                   { SetTexture(pIcon, p); }
    static void SetTexture      ( GFXTexture *&pSlot, GFXTexture *p );
    ListCell   *Cell            ( uint32_t i, uint32_t c ) const;
    ListCell   *MakeCell        ( uint32_t i, uint32_t c );
    bool        DetachChild     ( HUDElement *p );                  // out of the children and list cells; the tree not told

    uint32_t    iSortIndex      = 0;                                // place among its siblings before the last sort
    uint32_t    iFlags          = kFlagVisible;
    Vector2     vPosition       = Vector2(0.0f, 0.0f);
    Vector2     vSize           = Vector2(0.0f, 0.0f);
    float       fRotation       = 0.0f;
    uint8_t     iOrigin         = 0;
    uint8_t     iType           = 0;
    uint8_t     iOpacity        = 255;
    uint8_t     iFillMode       = 0;
    uint8_t     iBlendMode      = 0;
    uint8_t     iShapeType      = 0;
    uint16_t    iEditCursor     = 0;
    float       fRoundRectangleFactor = 0.05f;
    float       fEllipseMinAngle = 0.0f;
    float       fEllipseMaxAngle = 6.2831855f;
    String      sText;
    GFXTexture *pBackgroundImage = nullptr;                         // counted
    GFXTexture *pIcon           = nullptr;                          // counted: checked icon, slider thumb
    GFXTexture *pUncheckedIcon  = nullptr;                          // counted
    HUDElement *pParent         = nullptr;                          // not counted
    HUDTree    *pTree           = nullptr;                          // not counted
    Array<HUDElement *, kMemHUD> aChildren;                         // not counted
    GFXColor    oBackgroundColor = Color(0x444444CC);
    GFXColor    oForegroundColor = Color(0xFFFFFFFF);
    GFXColor    oBorderColor    = Color(0x000000FF);
    MOVMovie   *pMovie          = nullptr;                          // counted
    Vector2     vBackgroundImageOffset = Vector2(0.0f, 0.0f);
    Vector2     vBackgroundImageScale = Vector2(1.0f, 1.0f);
    uint8_t     iWrapU          = 1;
    uint8_t     iWrapV          = 1;
    uint8_t     iProgressValue  = 0;
    uint8_t     iProgressType   = 0;
    uint8_t     iHAlign         = 0;
    uint8_t     iVAlign         = 0;
    int16_t     iSliderMin      = 0;
    int16_t     iSliderMax      = 255;
    int16_t     iSliderValue    = 0;
    float       fTextHeight     = 0.5f;
    float       fLetterSpacing  = 0.05f;
    float       fLineSpacing    = 0.05f;
    float       fListLeftMargin = 0.0f;
    float       fListRightMargin = 0.0f;
    uint16_t    iDisplayRangeMin = 0;
    uint16_t    iDisplayRangeMax = 0xFFFF;
    uint16_t    iEditMaxLength  = 1024;
    uint8_t     iCase           = 0;
    uint8_t     iZOrder         = 127;
    uint16_t    iSelectionStart = 0xFFFF;
    uint16_t    iSelectionEnd   = 0xFFFF;
    GFXFont    *pFont           = nullptr;                          // counted
    GFXTexture *pListItemsImage = nullptr;                          // counted
    GFXTexture *pListItemsImageSelected = nullptr;                  // counted
    GFXColor    oListOdd        = Color(0x00000000);
    GFXColor    oListEven       = Color(0x00000000);
    GFXColor    oListSelected   = Color(0x0000FF80);
    GFXColor    oListTextSelected = Color(0xFFFFFFFF);
    float       fListItemsHeight = 0.1f;
    Array<ListItem *, kMemHUD> aItems;
    Array<ListColumn, kMemHUD> aColumns;
    float       fScrollTarget   = 0.0f;
    float       fScrollPos      = 0.0f;
    float       fScrollVelocity = 0.0f;
    float       fScrollInertia  = 0.0f;
    float       fScrollBarWidth = 0.05f;
    float       fScrollBarArrowsHeight = 0.05f;
    GFXTexture *aScrollImages[kScrollImageCount] = { };             // counted
    uint8_t     iKindFlags      = 0;
    uint8_t     iEncoding       = 0;
    uint8_t     iDirection      = 0;
    uint8_t     iBackgroundImageFilter = 4;
    GFXColor    oScrollBackground = Color(0x000000FF);
    GFXColor    oScrollForeground = Color(0x666666FF);
    GFXColor    oScrollArrow    = Color(0x555555FF);
    Timer       oScrollClock;
    GFXRenderMap *pRenderMap    = nullptr;                          // counted
    GFXPixelMap *pPixelMap      = nullptr;                          // counted
    GFXVertexBuffer *pTextVBCache = nullptr;                        // not owned
    HUDAction  *pKindAction1    = nullptr;                          // not counted
    HUDAction  *pKindAction2    = nullptr;                          // not counted
    HUDAction  *aEventHandlers[kHandlerCount] = { };                // not counted
    Wave       *aWaves[kWaveCount] = { };                           // owned

    static GFXColor Color       ( uint32_t v )                      { GFXColor c; c.SetR8G8B8A8(v); return c; }
};

}} // namespace Corvane::EngineCore
