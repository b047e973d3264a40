/*
 * Keeps the whole state of a HUD component in one object and offers one family of calls per kind
 * over shared fields. Setters come in three sorts: plain stores, stores that also empty the text
 * cache, and stores that swap a counted reference. Calls such as LabelSetText and ButtonSetText
 * forward to the same setter, so the last write wins whichever family made it. The kind changes
 * through SetType, which also gives up what the former kind held. Parents, children and the tree
 * know each other through plain pointers, so links have to be undone before a component is freed.
 */
#pragma once
// One component of a HUD tree: a rectangle in its parent's space that draws a background and, by
// its kind, a text, an image, a list, an edit field, a slider, a movie, a render map, a pixel map or
// the camera picture. One class serves every kind; the fields that only some kinds use share their
// storage, and no setter checks the kind. Created and destroyed only by its tree.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

// Forward declarations are enough because the header only stores and passes pointers to these
// types. Code that calls through such a pointer, like InvalidateTextVBCache, has to live in a
// source file that includes the full type.
class GFXFont;
class GFXPixelMap;
class GFXRenderMap;
class GFXTexture;
class GFXVertexBuffer;
class HUDAction;
class HUDElement;
class HUDTree;
class MOVMovie;
class Wave;

// One cell of a list row: a text, an icon and a child component, each optional
struct HUDListCell
{
    // A new cell names no icon and no child. Copying a cell copies pIcon as a plain pointer
    // without adding a reference, so code that duplicates or drops a cell has to settle the count
    // itself.
    String      sText;
    GFXTexture *pIcon           = nullptr;                          // counted
    HUDElement *pChild          = nullptr;                          // not counted; also a child of the list
};

}} // namespace Corvane::EngineCore

// Written at global scope with the full name, which is why the namespace closes before it and
// opens again after it.
VELMO_RELOCATABLE(Corvane::EngineCore::HUDListCell);

namespace Corvane { namespace EngineCore {

// One list row: its flags (bit 1 selected, bit 2 selection disabled) and its cells, which may be
// fewer than the list's columns
struct HUDListItem
{
    // ListItemFlag names the bits: selected is 2 and selection disabled is 4, so a row with both
    // holds 6. Bit 0 has no name.
    uint32_t    iFlags          = 0;
    // The index is the column. A short row is normal, so a cell has to be looked up with a range
    // check before it is read.
    Array<HUDListCell, kMemHUD> aCells;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::HUDListItem);

namespace Corvane { namespace EngineCore {

// Pointers follow fixed rules: fonts, images, the movie and the maps are counted and released by
// the destructor; waves are owned and deleted there; parent, tree, children and actions are plain
// pointers; the text cache belongs to someone else. A new pointer member has to join one of these
// groups, and a counted one needs its own line in the destructor.
class HUDElement
{
public:
    enum Type : uint8_t
    {
        // The numbers have gaps: 9 and 13 have no name, and 0 is what iType holds until the
        // constructor has called SetType. An unnamed value is not refused; LeaveType and EnterType
        // simply do nothing for it.
        kComponentTypeContainer = 1, kComponentTypeButton = 2, kComponentTypeList = 3, kComponentTypeLabel = 4,
        kComponentTypePicture = 5, kComponentTypeEdit = 6, kComponentTypeMovie = 7, kComponentTypeProgress = 8,
        kComponentTypeCameraCapture = 10, kComponentTypeSlider = 11, kComponentTypeRenderMap = 12,
        kComponentTypePixelMap = 14, kComponentTypeCheck = 15,
    };
    enum Origin : uint8_t
    {
        // OriginOffset uses the value directly as an index into aOriginOffsets, so the order here
        // and the order of that table belong together. Values 0 to 8 have an entry each.
        kOriginCenter = 0, kOriginLeft = 1, kOriginRight = 2, kOriginTop = 3, kOriginBottom = 4,
        kOriginTopLeft = 5, kOriginTopRight = 6, kOriginBottomLeft = 7, kOriginBottomRight = 8,
    };
    // The rounding factor and the ellipse angles live in fields of their own, so switching between
    // shapes and back loses neither.
    enum ShapeType : uint8_t { kShapeTypeRectangle = 0, kShapeTypeRoundRectangle = 1, kShapeTypeEllipsoid = 2 };
    enum Flag : uint32_t
    {
        // Single bits, so they can be joined in one call: EnterType passes active and focusable
        // together, and a new button ends with 1 + 2 + 4 = 7 because visible is set from the
        // start.
        kFlagVisible = 1u << 0, kFlagActive = 1u << 1, kFlagFocusable = 1u << 2, kFlagAspectInvariant = 1u << 3,
        kFlagTextAntialiased = 1u << 4, kFlagIgnoredByMouse = 1u << 5, kFlagAdjustToNearestPixels = 1u << 6,
    };
    // Bits of the kind flags byte: bit 1 is a container's clipping, a check's state and an edit's
    // secure mode; a list uses bits 1 to 6
    enum KindFlag : uint8_t
    {
        // The same bit answers a different question for each kind. On a list,
        // ContainerSetClipChildren(true) and ListEnableSingleSelection(true) both set value 2, so
        // the caller has to know the kind. SetType leaves the byte alone, and the bit carries over
        // into the next kind.
        kKindFlagBit1 = 1u << 1,
        // Selection and toggling are stored as disabled bits, the others as enabled bits. A byte
        // of 0 therefore means a list with selection and toggling allowed, several rows
        // selectable, and smooth, wheel and finger scrolling off.
        kListFlagSingleSelection = 1u << 1, kListFlagSmoothScrolling = 1u << 2, kListFlagSelectionDisabled = 1u << 3,
        kListFlagMouseScrollWheel = 1u << 4, kListFlagSingleSelectionTogglingDisabled = 1u << 5, kListFlagFingerScrolling = 1u << 6,
    };
    // These belong to a row and not to the list's own byte, where the same positions mean
    // something else: value 4 is selection disabled in a row but smooth scrolling in the list.
    enum ListItemFlag : uint32_t { kListItemSelected = 1u << 1, kListItemSelectionDisabled = 1u << 2 };
    // Each value is a slot in aWaves, and kWaveCount sizes that array. A new modifier goes before
    // kWaveCount; GetWaveMod and SetWaveMod then accept it, since they test against the count.
    enum WaveMod : uint8_t { kWaveOpacity = 0, kWaveBackground = 1, kWaveForeground = 2, kWaveBorder = 3, kWaveSize = 4, kWaveCount = 5 };
    // Also compared with the result of Array::Add. Being the largest 32-bit value, it fails tests
    // such as i < GetCount(), so handing it on to a range-checked getter gives the usual
    // out-of-range answer.
    static constexpr uint32_t kInvalidIndex = 0xFFFFFFFF;
    static constexpr uint32_t kMaxListCellsBeyondColumns = 256;     // a row's cells reach this or the column count

    typedef HUDListCell ListCell;
    typedef HUDListItem ListItem;
    struct ListColumn
    {
        // Each column starts at the full width, so a second one begins at the right edge of the
        // items area until the first is made narrower.
        float       fWidth          = 1.0f;                         // fraction of the items area's width
        uint8_t     iHAlign         = 0;
        uint8_t     iVAlign         = 0;
    };

    // Common
    HUDTree    *GetTree         ( ) const                           { return pTree; }
    HUDElement *GetParent       ( ) const                           { return pParent; }
    uint8_t     GetType         ( ) const                           { return iType; }
    uint8_t     GetComponentType( ) const                           { return iType; }
    bool        IsEdit          ( ) const                           { return iType == kComponentTypeEdit; }
    // The gate for ContainerAddChild and ContainerRemoveChild. It looks at the present kind only:
    // a container that changes its kind keeps its children, which is why DetachChild does without
    // this test.
    bool        IsContainerOrList( ) const                          { return iType == kComponentTypeContainer || iType == kComponentTypeList; }
    void        SetType         ( uint8_t i );                      // leaves the old kind, enters the new one (sets flags only)
    uint32_t    GetFlags        ( ) const                           { return iFlags; }
    bool        IsVisible       ( ) const                           { return (iFlags & kFlagVisible) != 0; }
    bool        IsActive        ( ) const                           { return (iFlags & kFlagActive) != 0; }
    bool        IsFocusable     ( ) const                           { return (iFlags & kFlagFocusable) != 0; }
    // Only answers and clears nothing, so the caller decides what follows. A component whose
    // parent is hidden gets false although its own visible flag is still set.
    bool        CanKeepFocus    ( ) const;                          // focusable; it and its ancestors shown, active, sized, not transparent
    bool        IsAspectInvariant( ) const                          { return (iFlags & kFlagAspectInvariant) != 0; }
    bool        IsTextAntialiased( ) const                          { return (iFlags & kFlagTextAntialiased) != 0; }
    bool        IsIgnoredByMouse( ) const                           { return (iFlags & kFlagIgnoredByMouse) != 0; }
    bool        IsAdjustedToNearestPixels( ) const                  { return (iFlags & kFlagAdjustToNearestPixels) != 0; }
    void        SetVisible      ( bool b );                         // hiding the focused component clears the focus
    void        SetActive       ( bool b );                         // so does deactivating it
    // A plain store, unlike SetVisible and SetActive: taking the flag from the focused component
    // leaves the tree's focus where it is, while CanKeepFocus gives false from then on.
    void        SetFocusable    ( bool b )                          { SetFlag(kFlagFocusable, b); }
    void        SetAspectInvariant( bool b );                       // a change empties the text cache
    // Empties the cache on each call, even when the flag already has this value. IsTextAntialiased
    // lets a caller skip a call that would change nothing.
    void        SetTextAntialiased( bool b )                        { SetFlag(kFlagTextAntialiased, b); InvalidateTextVBCache(); }
    void        SetIgnoredByMouse( bool b )                         { SetFlag(kFlagIgnoredByMouse, b); }
    void        SetAdjustedToNearestPixels( bool b )                { SetFlag(kFlagAdjustToNearestPixels, b); }

    // Gives a reference to the member and not a copy, so what the caller holds changes with the
    // next SetPosition and ends with the component. GetSize and the background image's offset and
    // scale work the same way.
    const Vector2 &GetPosition  ( ) const                           { return vPosition; }
    void        SetPosition     ( const Vector2 &v )                { vPosition = v; }
    const Vector2 &GetSize      ( ) const                           { return vSize; }
    // An equal size is ignored; another one empties the text cache as well. SetPosition has no
    // such effect, since it changes no extent.
    void        SetSize         ( const Vector2 &v );               // (0, 0) on the focused component clears the focus
    // SetSize stores negative extents as they are, so the sign can be asked for here. Zero counts
    // as not negative.
    bool        HasNegativeWidth( ) const                           { return vSize.x < 0.0f; }
    bool        HasNegativeHeight( ) const                          { return vSize.y < 0.0f; }
    float       GetRotation     ( ) const                           { return fRotation; }
    void        SetRotation     ( float f );                        // radians, reduced below 2 pi in magnitude, sign kept
    uint8_t     GetOrigin       ( ) const                           { return iOrigin; }
    // The value is not checked: 12 is stored and handed back by GetOrigin, and only OriginOffset
    // maps it to the last table entry.
    void        SetOrigin       ( uint8_t i )                       { iOrigin = i; }
    uint8_t     GetOpacity      ( ) const                           { return iOpacity; }
    void        SetOpacity      ( uint8_t i );                      // 0 on the focused component clears the focus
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
    void        SetShapeEllipseMinAngle( float f )                  { fEllipseMinAngle = f; }
    void        SetShapeEllipseMaxAngle( float f )                  { fEllipseMaxAngle = f; }
    // Neither reduced nor put in order, unlike the rotation: a minimum above the maximum is stored
    // as given. The defaults, 0 and 6.2831855, span one full turn in radians.
    void        SetShapeEllipseAngles( float fMin, float fMax )     { fEllipseMinAngle = fMin; fEllipseMaxAngle = fMax; }
    uint8_t     GetZOrder       ( ) const                           { return iZOrder; }
    // The tree is told only when the value really changes, and by then the new value is stored, so
    // the tree already finds it in place.
    void        SetZOrder       ( uint8_t i );                      // re-placed among its siblings
    uint32_t    GetSortIndex    ( ) const                           { return iSortIndex; }
    void        SetSortIndex    ( uint32_t i )                      { iSortIndex = i; }

    GFXColor    GetBackgroundColor( ) const                         { return oBackgroundColor; }
    void        SetBackgroundColor( GFXColor c )                    { oBackgroundColor = c; }
    GFXColor    GetForegroundColor( ) const                         { return oForegroundColor; }
    // The one colour setter that empties the text cache, and it does so even when the colour is
    // the same as before. Background, border and list colours are plain stores.
    void        SetForegroundColor( GFXColor c )                    { oForegroundColor = c; InvalidateTextVBCache(); }
    GFXColor    GetBorderColor  ( ) const                           { return oBorderColor; }
    void        SetBorderColor  ( GFXColor c )                      { oBorderColor = c; }

    // Like the other getters of counted objects, this adds no reference. A caller that keeps the
    // pointer past the next set or past this component's life has to add its own.
    GFXTexture *GetBackgroundImage( ) const                         { return pBackgroundImage; }
    void        SetBackgroundImage( GFXTexture *p );                // counted
    const Vector2 &GetBackgroundImageOffset( ) const                { return vBackgroundImageOffset; }
    void        SetBackgroundImageOffset( const Vector2 &v )        { vBackgroundImageOffset = v; }
    const Vector2 &GetBackgroundImageScale( ) const                 { return vBackgroundImageScale; }
    void        SetBackgroundImageScale( const Vector2 &v )         { vBackgroundImageScale = v; }
    uint8_t     GetBackgroundImageWrapU( ) const                    { return iWrapU; }
    uint8_t     GetBackgroundImageWrapV( ) const                    { return iWrapV; }
    void        SetBackgroundImageWrapU( uint8_t i )                { iWrapU = i; }
    void        SetBackgroundImageWrapV( uint8_t i )                { iWrapV = i; }
    void        SetBackgroundImageWrap( uint8_t u, uint8_t v )      { iWrapU = u; iWrapV = v; }
    uint8_t     GetBackgroundImageFilter( ) const                   { return iBackgroundImageFilter; }
    void        SetBackgroundImageFilter( uint8_t i )               { iBackgroundImageFilter = i; }

    // Geometry. Local space runs from -1 to 1 across the component (y up), in its parent's local
    // space; global space is the viewport's. x is the tree's inverse viewport aspect ratio. Rotation
    // is never applied; a component of zero width or height gives 0 on that axis.
    Vector2     GetPositionOffsetDependingOfOrigin( ) const         { return OriginOffset(); } // from the position to the centre, in half extents
    // Both factors apply only with the aspect-invariant flag. In a 16:9 viewport x is 0.5625, so a
    // width of 0.5 under a parent aspect of 1 becomes 0.5 * 0.5625 = 0.28125; without the flag it
    // stays 0.5.
    float       GetEffectiveWidth( float x, float fParentAspect ) const { return IsAspectInvariant() ? vSize.x * x * fParentAspect : vSize.x; } // aspect invariant: scaled
    float       GetAspectFactor ( float x ) const;                  // height over effective width along the parent chain
    Vector2     LocalToGlobal   ( const Vector2 &p, float x ) const;
    // Starts with an aspect of 1 and drops the one that comes out. Code that goes on to convert a
    // point into a component inside this one needs the other overload, which hands the aspect
    // back.
    Vector2     GlobalToLocal   ( const Vector2 &g, float x ) const { float s = 1.0f; return GlobalToLocal(g, x, s); }
    Vector2     GlobalToLocal   ( const Vector2 &g, float x, float &fAspect ) const; // fAspect: in the space above, out this one's
    Vector2     LocalToListItem ( const Vector2 &p, uint32_t, uint32_t ) const { return p; }
    Vector2     ListItemToLocal ( const Vector2 &p, uint32_t iRow, uint32_t iColumn ) const;
    // Moves this component's position onto the other's centre or corner, or gives it the other's
    // width or height; nothing without a tree, for null or another tree's component
    void        MatchElementScreenSpaceCenter( const HUDElement *p )            { MatchPoint(p, Vector2(0.0f, 0.0f)); }
    // The second argument is a point in local space, where y points up: the bottom left corner is
    // (-1, -1) and the top left one (-1, 1). These wrappers differ only in the point they name.
    void        MatchElementScreenSpaceBottomLeftCorner( const HUDElement *p )  { MatchPoint(p, Vector2(-1.0f, -1.0f)); }
    void        MatchElementScreenSpaceTopLeftCorner( const HUDElement *p )     { MatchPoint(p, Vector2(-1.0f, 1.0f)); }
    void        MatchElementScreenSpaceBottomRightCorner( const HUDElement *p ) { MatchPoint(p, Vector2(1.0f, -1.0f)); }
    void        MatchElementScreenSpaceTopRightCorner( const HUDElement *p )    { MatchPoint(p, Vector2(1.0f, 1.0f)); }
    // MatchExtent takes one axis at a time, true for the width and false for the height, so
    // matching a whole size needs both calls.
    void        MatchElementScreenSpaceWidth( const HUDElement *p )             { MatchExtent(p, true); }
    void        MatchElementScreenSpaceHeight( const HUDElement *p )            { MatchExtent(p, false); }
    Vector2     SliderGetThumbMin( float r ) const;                 // unit space; r: displayed height over width
    Vector2     SliderGetThumbMax( float r ) const;
    uint32_t    ComputeTextTotalLineCount( ) const;                 // lines the text takes in the component's box
    // Useful because sizes start at (0, 0): a plain 1 / 0 would give infinity and spread into each
    // later result, whereas 0 stays harmless in sums and products.
    static float SafeRatio      ( float a, float b );               // a / b, or 0 when b is 0 or the quotient is not finite

    // Wave modifiers: created zeroed on first set and owned; none is removed before destruction
    Wave       *GetWaveMod      ( uint8_t i ) const                 { return i < kWaveCount ? aWaves[i] : nullptr; }
    // The arguments run shape, base, amplitude, phase, frequency. An index past the last slot
    // gives false too. All five values are written on each call, so changing one means passing the
    // other four again.
    bool        SetWaveMod      ( uint8_t i, uint8_t iShape, float fBase, float fAmplitude, float fPhase, float fFrequency ); // false: no memory
    // Null until the matching setter has succeeded once. The index is a constant below kWaveCount,
    // so no range test is needed.
    Wave       *GetOpacityWaveMod( ) const                          { return aWaves[kWaveOpacity]; }
    Wave       *GetBackgroundLuminanceWaveMod( ) const              { return aWaves[kWaveBackground]; }
    Wave       *GetForegroundLuminanceWaveMod( ) const              { return aWaves[kWaveForeground]; }
    Wave       *GetBorderLuminanceWaveMod( ) const                  { return aWaves[kWaveBorder]; }
    Wave       *GetSizeWaveMod  ( ) const                           { return aWaves[kWaveSize]; }
    // The result of SetWaveMod is dropped here, so a failed first allocation shows only as null
    // from the matching getter. An amplitude of 0 does not remove the wave; its slot stays filled.
    void        SetOpacityWaveMod( uint8_t s, float b, float a, float p, float f )             { SetWaveMod(kWaveOpacity, s, b, a, p, f); }
    void        SetBackgroundLuminanceWaveMod( uint8_t s, float b, float a, float p, float f ) { SetWaveMod(kWaveBackground, s, b, a, p, f); }
    void        SetForegroundLuminanceWaveMod( uint8_t s, float b, float a, float p, float f ) { SetWaveMod(kWaveForeground, s, b, a, p, f); }
    void        SetBorderLuminanceWaveMod( uint8_t s, float b, float a, float p, float f )     { SetWaveMod(kWaveBorder, s, b, a, p, f); }
    void        SetSizeWaveMod  ( uint8_t s, float b, float a, float p, float f )              { SetWaveMod(kWaveSize, s, b, a, p, f); }

    // Text fields, shared by label, button, check, edit and list. Each setter does nothing when the
    // value is unchanged; otherwise it empties the text cache, and the text, encoding and font
    // setters let a dynamic font make the glyphs the text lacks.
    const String &GetText       ( ) const                           { return sText; }
    void        SetText         ( const String &s );
    GFXFont    *GetTextFont     ( ) const                           { return pFont; }
    void        SetTextFont     ( GFXFont *p );                     // counted
    float       GetTextHeight   ( ) const                           { return fTextHeight; }
    // The comparison is exact, so the smallest change empties the cache. A NaN differs from any
    // stored value, itself included, and empties it on each call.
    void        SetTextHeight   ( float f )                         { if (f != fTextHeight) { fTextHeight = f; InvalidateTextVBCache(); } }
    float       GetTextLetterSpacing( ) const                       { return fLetterSpacing; }
    void        SetTextLetterSpacing( float f )                     { if (f != fLetterSpacing) { fLetterSpacing = f; InvalidateTextVBCache(); } }
    float       GetTextLineSpacing( ) const                         { return fLineSpacing; }
    void        SetTextLineSpacing( float f )                       { if (f != fLineSpacing) { fLineSpacing = f; InvalidateTextVBCache(); } }
    uint8_t     GetTextHorizontalAlignment( ) const                 { return iHAlign; }
    void        SetTextHorizontalAlignment( uint8_t i )             { if (i != iHAlign) { iHAlign = i; InvalidateTextVBCache(); } }
    uint8_t     GetTextVerticalAlignment( ) const                   { return iVAlign; }
    void        SetTextVerticalAlignment( uint8_t i )               { if (i != iVAlign) { iVAlign = i; InvalidateTextVBCache(); } }
    uint8_t     GetTextCase     ( ) const                           { return iCase; }
    void        SetTextCase     ( uint8_t i )                       { if (i != iCase) { iCase = i; InvalidateTextVBCache(); } }
    uint8_t     GetTextEncoding ( ) const                           { return iEncoding; }
    void        SetTextEncoding ( uint8_t i );
    uint8_t     GetTextDirection( ) const                           { return iDirection; }
    void        SetTextDirection( uint8_t i )                       { if (i != iDirection) { iDirection = i; InvalidateTextVBCache(); } }
    GFXVertexBuffer *GetTextVBCache( ) const                        { return pTextVBCache; }
    // The old buffer is neither released nor emptied when it is replaced. Whoever owns the buffer
    // has to set null here before freeing it, because InvalidateTextVBCache and the setters that
    // use it call through this pointer.
    void        SetTextVBCache  ( GFXVertexBuffer *p )              { pTextVBCache = p; }   // not owned
    void        InvalidateTextVBCache( );                           // marks the cache empty
    // Needed after a change of text, font or encoding, and the setters of these three call it
    // themselves. It works from sText alone; the texts of list cells are not looked at.
    void        GenerateMissingFontGlyphs( );                       // a dynamic font makes the text's glyphs

    // Label
    const String &LabelGetText  ( ) const                           { return sText; }
    // The Label, Button and Check families work on the same fields without testing the kind:
    // LabelSetText on a check changes what CheckGetText returns.
    void        LabelSetText    ( const String &s )                 { SetText(s); }
    float       LabelGetTextHeight( ) const                         { return fTextHeight; }
    void        LabelSetTextHeight( float f )                       { SetTextHeight(f); }
    float       LabelGetTextLetterSpacing( ) const                  { return fLetterSpacing; }
    void        LabelSetTextLetterSpacing( float f )                { SetTextLetterSpacing(f); }
    float       LabelGetTextLineSpacing( ) const                    { return fLineSpacing; }
    void        LabelSetTextLineSpacing( float f )                  { SetTextLineSpacing(f); }
    uint8_t     LabelGetTextHorizontalAlignment( ) const            { return iHAlign; }
    void        LabelSetTextHorizontalAlignment( uint8_t i )        { SetTextHorizontalAlignment(i); }
    uint8_t     LabelGetTextVerticalAlignment( ) const              { return iVAlign; }
    void        LabelSetTextVerticalAlignment( uint8_t i )          { SetTextVerticalAlignment(i); }
    uint8_t     LabelGetTextCase( ) const                           { return iCase; }
    void        LabelSetTextCase( uint8_t i )                       { SetTextCase(i); }
    uint8_t     LabelGetTextEncoding( ) const                       { return iEncoding; }
    void        LabelSetTextEncoding( uint8_t i )                   { SetTextEncoding(i); }
    uint8_t     LabelGetTextDirection( ) const                      { return iDirection; }
    void        LabelSetTextDirection( uint8_t i )                  { SetTextDirection(i); }
    uint16_t    LabelGetTextDisplayRangeMin( ) const                { return iDisplayRangeMin; }
    uint16_t    LabelGetTextDisplayRangeMax( ) const                { return iDisplayRangeMax; }
    void        LabelSetTextDisplayRangeMin( uint16_t i )           { if (i != iDisplayRangeMin) { iDisplayRangeMin = i; InvalidateTextVBCache(); } }
    void        LabelSetTextDisplayRangeMax( uint16_t i )           { if (i != iDisplayRangeMax) { iDisplayRangeMax = i; InvalidateTextVBCache(); } }
    // Going through the two single setters keeps the cache when both bounds are unchanged and
    // empties it when either differs. The bounds are not compared with each other, so they may be
    // set in either order.
    void        LabelSetTextDisplayRange( uint16_t a, uint16_t b )  { LabelSetTextDisplayRangeMin(a); LabelSetTextDisplayRangeMax(b); }
    GFXTexture *LabelGetIcon    ( ) const                           { return pIcon; }
    // Swaps the counted reference in pIcon and leaves the text cache alone. The button's icon, the
    // picture's image, the checked icon and the slider's thumb use the same slot, so the image
    // stays when the kind changes.
    void        LabelSetIcon    ( GFXTexture *p )                   { SetIcon(p); }
    GFXFont    *LabelGetFont    ( ) const                           { return pFont; }
    void        LabelSetFont    ( GFXFont *p )                      { SetTextFont(p); }

    // Button
    const String &ButtonGetText ( ) const                           { return sText; }
    void        ButtonSetText   ( const String &s )                 { SetText(s); }
    float       ButtonGetTextHeight( ) const                        { return fTextHeight; }
    void        ButtonSetTextHeight( float f )                      { SetTextHeight(f); }
    float       ButtonGetTextLetterSpacing( ) const                 { return fLetterSpacing; }
    void        ButtonSetTextLetterSpacing( float f )               { SetTextLetterSpacing(f); }
    float       ButtonGetTextLineSpacing( ) const                   { return fLineSpacing; }
    void        ButtonSetTextLineSpacing( float f )                 { SetTextLineSpacing(f); }
    uint8_t     ButtonGetTextHorizontalAlignment( ) const           { return iHAlign; }
    void        ButtonSetTextHorizontalAlignment( uint8_t i )       { SetTextHorizontalAlignment(i); }
    uint8_t     ButtonGetTextVerticalAlignment( ) const             { return iVAlign; }
    void        ButtonSetTextVerticalAlignment( uint8_t i )         { SetTextVerticalAlignment(i); }
    uint8_t     ButtonGetTextCase( ) const                          { return iCase; }
    void        ButtonSetTextCase( uint8_t i )                      { SetTextCase(i); }
    uint8_t     ButtonGetTextEncoding( ) const                      { return iEncoding; }
    void        ButtonSetTextEncoding( uint8_t i )                  { SetTextEncoding(i); }
    uint8_t     ButtonGetTextDirection( ) const                     { return iDirection; }
    void        ButtonSetTextDirection( uint8_t i )                 { SetTextDirection(i); }
    GFXTexture *ButtonGetIcon   ( ) const                           { return pIcon; }
    void        ButtonSetIcon   ( GFXTexture *p )                   { SetIcon(p); }
    GFXFont    *ButtonGetFont   ( ) const                           { return pFont; }
    void        ButtonSetFont   ( GFXFont *p )                      { SetTextFont(p); }

    // Check
    const String &CheckGetText  ( ) const                           { return sText; }
    void        CheckSetText    ( const String &s )                 { SetText(s); }
    float       CheckGetTextHeight( ) const                         { return fTextHeight; }
    void        CheckSetTextHeight( float f )                       { SetTextHeight(f); }
    float       CheckGetTextLetterSpacing( ) const                  { return fLetterSpacing; }
    void        CheckSetTextLetterSpacing( float f )                { SetTextLetterSpacing(f); }
    float       CheckGetTextLineSpacing( ) const                    { return fLineSpacing; }
    void        CheckSetTextLineSpacing( float f )                  { SetTextLineSpacing(f); }
    uint8_t     CheckGetTextHorizontalAlignment( ) const            { return iHAlign; }
    void        CheckSetTextHorizontalAlignment( uint8_t i )        { SetTextHorizontalAlignment(i); }
    uint8_t     CheckGetTextVerticalAlignment( ) const              { return iVAlign; }
    void        CheckSetTextVerticalAlignment( uint8_t i )          { SetTextVerticalAlignment(i); }
    uint8_t     CheckGetTextCase( ) const                           { return iCase; }
    void        CheckSetTextCase( uint8_t i )                       { SetTextCase(i); }
    uint8_t     CheckGetTextEncoding( ) const                       { return iEncoding; }
    void        CheckSetTextEncoding( uint8_t i )                   { SetTextEncoding(i); }
    uint8_t     CheckGetTextDirection( ) const                      { return iDirection; }
    void        CheckSetTextDirection( uint8_t i )                  { SetTextDirection(i); }
    GFXFont    *CheckGetFont    ( ) const                           { return pFont; }
    void        CheckSetFont    ( GFXFont *p )                      { SetTextFont(p); }
    bool        CheckIsChecked  ( ) const                           { return (iKindFlags & kKindFlagBit1) != 0; }
    // Sets the bit and nothing more. The on-checked and on-unchecked actions are not run from
    // here, so a caller who needs them has to run them.
    void        CheckSetChecked ( bool b )                          { SetKindFlag(kKindFlagBit1, b); }
    GFXTexture *CheckGetCheckedIcon( ) const                        { return pIcon; }
    void        CheckSetCheckedIcon( GFXTexture *p )                { SetIcon(p); }
    // This icon has a slot of its own, so setting a label's or button's icon replaces the checked
    // icon but not this one.
    GFXTexture *CheckGetUncheckedIcon( ) const                      { return pUncheckedIcon; }
    void        CheckSetUncheckedIcon( GFXTexture *p );             // counted

    // Picture, movie, render map, pixel map (counted)
    GFXTexture *PictureGetImage ( ) const                           { return pIcon; }
    void        PictureSetImage ( GFXTexture *p )                   { SetIcon(p); }
    MOVMovie   *MovieGetClip    ( ) const                           { return pMovie; }
    // Null is accepted and only drops the movie held so far. The render map and pixel map setters
    // go through the same swap.
    void        MovieSetClip    ( MOVMovie *p );
    GFXRenderMap *RenderMapGetRenderMap( ) const                    { return pRenderMap; }
    void        RenderMapSetRenderMap( GFXRenderMap *p );
    GFXPixelMap *PixelMapGetPixelMap( ) const                       { return pPixelMap; }
    void        PixelMapSetPixelMap( GFXPixelMap *p );

    // Container (also a list's children). Children of another tree, this component itself and its
    // ancestors are refused; a child that leaves a list leaves its cells too.
    uint32_t    ContainerGetChildCount( ) const                     { return aChildren.GetCount(); }
    // Siblings are re-placed when a z-order changes, so an index is good only until the next
    // change of children or z-order. Keep the pointer rather than the number across such calls.
    HUDElement *ContainerGetChildAt( uint32_t i ) const             { return i < aChildren.GetCount() ? aChildren[i] : nullptr; }
    bool        ContainerAddChild( HUDElement *p );                 // true when the child is here afterwards
    // The component lives on in the tree. Its position and size are not converted: the stored
    // numbers stay the same but now refer to the space above and no longer to this component's.
    bool        ContainerRemoveChild( HUDElement *p );              // true when it was here; it becomes top-level
    bool        ContainerGetClipChildren( ) const                   { return (iKindFlags & kKindFlagBit1) != 0; }
    void        ContainerSetClipChildren( bool b )                  { SetKindFlag(kKindFlagBit1, b); }
    // DetachChild calls this for any kind; without rows there is nothing to visit. Only the child
    // pointer is cleared, and the cell keeps its text and icon.
    void        RemoveElementFromListItems( HUDElement *p );        // a list's cells naming it become empty

    // Actions: plain pointers to actions of the same tree, not counted
    enum EventHandler : uint8_t
    {
        // The values are slots in aEventHandlers, which kHandlerCount sizes, so the count has to
        // stay last. The named getters and setters below use these constants and need no range
        // test.
        kHandlerKeyUp = 0, kHandlerKeyDown, kHandlerKeyRight, kHandlerKeyLeft, kHandlerGainFocus, kHandlerLooseFocus,
        kHandlerMouseEnter, kHandlerMouseLeave, kHandlerCount
    };
    HUDAction  *GetEventHandler ( uint8_t i ) const                 { return i < kHandlerCount ? aEventHandlers[i] : nullptr; }
    // An index of kHandlerCount or more is dropped without a report, so the caller gets no sign
    // that nothing was stored. Null empties a slot.
    void        SetEventHandler ( uint8_t i, HUDAction *p )         { if (i < kHandlerCount) aEventHandlers[i] = p; }
    HUDAction  *GetEventHandlerOnKeyUp( ) const                     { return aEventHandlers[kHandlerKeyUp]; }
    HUDAction  *GetEventHandlerOnKeyDown( ) const                   { return aEventHandlers[kHandlerKeyDown]; }
    HUDAction  *GetEventHandlerOnKeyRight( ) const                  { return aEventHandlers[kHandlerKeyRight]; }
    HUDAction  *GetEventHandlerOnKeyLeft( ) const                   { return aEventHandlers[kHandlerKeyLeft]; }
    HUDAction  *GetEventHandlerOnGainFocus( ) const                 { return aEventHandlers[kHandlerGainFocus]; }
    HUDAction  *GetEventHandlerOnLooseFocus( ) const                { return aEventHandlers[kHandlerLooseFocus]; }
    HUDAction  *GetEventHandlerOnMouseEnter( ) const                { return aEventHandlers[kHandlerMouseEnter]; }
    HUDAction  *GetEventHandlerOnMouseLeave( ) const                { return aEventHandlers[kHandlerMouseLeave]; }
    // Since the action is not counted, the slot has to be emptied before the action is freed, or
    // it would be left pointing at freed memory.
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
    // Edits and sliders use the second slot, so an action stored through
    // ListSetOnSelectionChangedAction, which goes to the first, does not show up here.
    HUDAction  *EditGetOnChangedAction( ) const                     { return pKindAction2; }
    void        EditSetOnChangedAction( HUDAction *p )              { pKindAction2 = p; }
    HUDAction  *SliderGetOnChangedAction( ) const                   { return pKindAction2; }
    void        SliderSetOnChangedAction( HUDAction *p )            { pKindAction2 = p; }
    HUDAction  *MovieGetOnStopAction( ) const                       { return pKindAction2; }
    void        MovieSetOnStopAction( HUDAction *p )                { pKindAction2 = p; }

    // Progress and slider
    uint8_t     ProgressGetValue( ) const                           { return iProgressValue; }
    // One byte holds 0 to 255, and the conversion cuts off larger numbers before they arrive: 256
    // becomes 0. Callers working with wider types have to limit the value first.
    void        ProgressSetValue( uint8_t i )                       { iProgressValue = i; }
    uint8_t     ProgressGetType ( ) const                           { return iProgressType; }
    void        ProgressSetType ( uint8_t i )                       { iProgressType = i; }
    // The type is shared with the progress kind while the value is not. A progress bar turned into
    // a slider keeps its type but takes its value from iSliderValue.
    uint8_t     SliderGetType   ( ) const                           { return iProgressType; }
    void        SliderSetType   ( uint8_t i )                       { iProgressType = i; }
    int16_t     SliderGetRangeMin( ) const                          { return iSliderMin; }
    int16_t     SliderGetRangeMax( ) const                          { return iSliderMax; }
    // Set the range before the value. With a value of 80, SliderSetRange(0, 50) leaves 80 in
    // place, and only a later SliderSetValue(80) brings it down to 50.
    void        SliderSetRange  ( int16_t a, int16_t b )            { iSliderMin = a; iSliderMax = b; }   // the value stays
    int16_t     SliderGetValue  ( ) const                           { return iSliderValue; }
    void        SliderSetValue  ( int16_t i );                      // clamped: maximum first, so the minimum wins
    GFXTexture *SliderGetThumbImage( ) const                        { return pIcon; }
    void        SliderSetThumbImage( GFXTexture *p )                { SetIcon(p); }

    // Edit: the text is the shared text field; the cursor is a byte offset. Every operation first
    // brings the cursor back within the text, which the other families may have shortened.
    void        EditSetText     ( const String &s );                // cut at the maximum; cursor at the end
    const String &EditGetText   ( ) const                           { return sText; }
    GFXFont    *EditGetFont     ( ) const                           { return pFont; }
    void        EditSetFont     ( GFXFont *p )                      { SetTextFont(p); }
    uint8_t     EditGetTextEncoding( ) const                        { return iEncoding; }
    void        EditSetTextEncoding( uint8_t i )                    { SetTextEncoding(i); }
    bool        EditIsSecure    ( ) const                           { return (iKindFlags & kKindFlagBit1) != 0; }
    // Setting the same mode again keeps the cache; only a real change empties it.
    void        EditSetSecure   ( bool b )                          { if (b != EditIsSecure()) { SetKindFlag(kKindFlagBit1, b); InvalidateTextVBCache(); } }
    // The two counts part as soon as a character takes more than one byte: after an accented
    // letter of two bytes and a plain one, the offset is 3 in bytes and 2 in characters.
    uint16_t    EditGetCursorPos( bool bCharacters ) const;         // bytes, or characters of a UTF-8 text
    // Without the second argument, i is a byte offset. A count of characters passed that way would
    // land too far left in a text with multi-byte characters.
    void        EditSetCursorPos( uint16_t i, bool bCharacters = false );
    void        EditIncreaseCursorPos( );                           // one character right
    void        EditDecreaseCursorPos( );                           // one character left
    void        EditAddCharAfterCursor( char c );                   // one byte
    // Takes a character's bytes in one call, so the text does not pass through a state with half a
    // character in it, as it does when they come one at a time.
    void        EditAddCharAfterCursor( const char *p, uint32_t n ); // the bytes of one character
    void        EditRemoveCharAfterCursor( );
    void        EditRemoveCharBeforeCursor( );
    String      EditGetTextBeforeCursor( ) const;
    String      EditGetTextAfterCursor( ) const;
    uint16_t    EditFindNearestCursorPos( const Vector2 &g ) const; // glyph position nearest to a global point
    uint16_t    EditGetTextDisplayRangeMin( ) const                 { return iDisplayRangeMin; }
    uint16_t    EditGetTextDisplayRangeMax( ) const                 { return iDisplayRangeMax; }
    // Forwards to the label's setter because both kinds keep the range in the same two fields; a
    // change empties the text cache there.
    void        EditSetTextDisplayRangeMin( uint16_t i )            { LabelSetTextDisplayRangeMin(i); }
    void        EditSetTextDisplayRangeMax( uint16_t i )            { LabelSetTextDisplayRangeMax(i); }
    void        EditSetTextDisplayRange( uint16_t a, uint16_t b )   { LabelSetTextDisplayRange(a, b); }
    uint16_t    EditGetSelectionStart( ) const                      { return iSelectionStart; }
    uint16_t    EditGetSelectionEnd( ) const                        { return iSelectionEnd; }
    void        EditSetSelectionStart( uint16_t i )                 { iSelectionStart = SelectionBound(i); }   // at most the length + 1
    void        EditSetSelectionEnd( uint16_t i )                   { iSelectionEnd = SelectionBound(i); }
    // Stores both bounds as given, while the two single setters pass theirs through
    // SelectionBound. Passing 0xFFFF twice brings back the values a new component starts with.
    void        EditSetSelection( uint16_t a, uint16_t b )          { iSelectionStart = a; iSelectionEnd = b; }
    uint16_t    EditGetMaxLength( ) const                           { return iEditMaxLength; }
    // Changes the limit only: a longer text already present is not cut here, and the cache stays.
    // EditSetTextMaxChars writes the same field and also empties the cache when the limit changes.
    void        EditSetMaxLength( uint16_t i )                      { iEditMaxLength = i; }
    uint16_t    EditGetTextMaxChars( ) const                        { return iEditMaxLength; }
    void        EditSetTextMaxChars( uint16_t i )                   { if (i != iEditMaxLength) { iEditMaxLength = i; InvalidateTextVBCache(); } }
    float       EditGetTextHeight( ) const                          { return fTextHeight; }
    void        EditSetTextHeight( float f )                        { SetTextHeight(f); }
    float       EditGetTextLetterSpacing( ) const                   { return fLetterSpacing; }
    void        EditSetTextLetterSpacing( float f )                 { SetTextLetterSpacing(f); }
    float       EditGetTextLineSpacing( ) const                     { return fLineSpacing; }
    void        EditSetTextLineSpacing( float f )                   { SetTextLineSpacing(f); }
    uint8_t     EditGetTextHorizontalAlignment( ) const             { return iHAlign; }
    void        EditSetTextHorizontalAlignment( uint8_t i )         { SetTextHorizontalAlignment(i); }
    uint8_t     EditGetTextVerticalAlignment( ) const               { return iVAlign; }
    void        EditSetTextVerticalAlignment( uint8_t i )           { SetTextVerticalAlignment(i); }
    uint8_t     EditGetTextCase ( ) const                           { return iCase; }
    void        EditSetTextCase ( uint8_t i )                       { SetTextCase(i); }
    uint8_t     EditGetTextDirection( ) const                       { return iDirection; }
    void        EditSetTextDirection( uint8_t i )                   { SetTextDirection(i); }

    // List items. Out-of-range rows give null, an empty text or false; a cell child is also a child
    // of the list, and removing its row destroys it while it is still there.
    uint32_t    ListGetItemCount( ) const                           { return aItems.GetCount(); }
    uint32_t    ListAddItem     ( const String &sText, GFXTexture *pItemIcon = nullptr ); // kInvalidIndex on failure
    void        ListRemoveItemAt( uint32_t i );
    void        ListRemoveAllItems( );                              // last first; scroll state back to 0
    // The cell setters give whether the cell holds the value afterwards (false: no such row).
    bool        ListSetItemTextAt( uint32_t i, uint32_t c, const String &s );
    bool        ListSetItemIconAt( uint32_t i, uint32_t c, GFXTexture *p );       // counted
    bool        ListSetItemChildAt( uint32_t i, uint32_t c, HUDElement *p );      // a replaced child becomes top-level
    const String &ListGetItemTextAt( uint32_t i, uint32_t c ) const;
    // Null can mean that the row is missing, that the row has no such cell, or that the cell has
    // no icon; the answer does not tell these apart.
    GFXTexture *ListGetItemIconAt( uint32_t i, uint32_t c ) const   { const ListCell *p = Cell(i, c); return p ? p->pIcon : nullptr; }
    HUDElement *ListGetItemChildAt( uint32_t i, uint32_t c ) const  { const ListCell *p = Cell(i, c); return p ? p->pChild : nullptr; }

    // List selection
    bool        ListSelectItemAt( uint32_t i, bool b );             // true when the item changed
    bool        ListToggleSelectItemAt( uint32_t i );
    void        ListSelectAllItems( bool b );
    // The range test stands first so that && keeps a bad index from reaching aItems. A missing row
    // reads as not selected.
    bool        ListIsItemSelected( uint32_t i ) const              { return i < aItems.GetCount() && (aItems[i].iFlags & kListItemSelected) != 0; }
    void        ListSetItemSelectionDisabledAt( uint32_t i, bool b );
    bool        ListIsItemSelectionDisabledAt( uint32_t i ) const   { return i < aItems.GetCount() && (aItems[i].iFlags & kListItemSelectionDisabled) != 0; }
    uint32_t    ListGetSelectedItemCount( ) const;
    // k counts selected rows and not rows: with rows 2 and 5 selected, k = 0 gives 2 and k = 1
    // gives 5. The result is signed to make room for -1.
    int32_t     ListGetSelectedItemAt( uint32_t k ) const;          // row of the k-th selected item, -1 when none
    void        ListEnableSelection( bool b );                      // disabling deselects every item
    bool        ListIsSelectionDisabled( ) const                    { return (iKindFlags & kListFlagSelectionDisabled) != 0; }
    // Only the bit changes. Rows that are already selected stay so, and several may remain
    // selected after this is switched on.
    void        ListEnableSingleSelection( bool b )                 { SetKindFlag(kListFlagSingleSelection, b); }
    bool        ListIsSingleSelectionEnabled( ) const               { return (iKindFlags & kListFlagSingleSelection) != 0; }
    // The stored bit has the opposite sense, hence the !b here and the == 0 in the getter. Keep
    // the two in step.
    void        ListEnableSingleSelectionToggling( bool b )         { SetKindFlag(kListFlagSingleSelectionTogglingDisabled, !b); }
    bool        ListIsSingleSelectionTogglingEnabled( ) const       { return (iKindFlags & kListFlagSingleSelectionTogglingDisabled) == 0; }
    void        ListEnableSmoothScrolling( bool b )                 { SetKindFlag(kListFlagSmoothScrolling, b); }
    bool        ListIsSmoothScrollingEnabled( ) const               { return (iKindFlags & kListFlagSmoothScrolling) != 0; }
    void        ListEnableFingerScrolling( bool b )                 { SetKindFlag(kListFlagFingerScrolling, b); }
    bool        ListIsFingerScrollingEnabled( ) const               { return (iKindFlags & kListFlagFingerScrolling) != 0; }
    void        ListEnableMouseScrollWheel( bool b )                { SetKindFlag(kListFlagMouseScrollWheel, b); }
    bool        ListIsMouseScrollWheelEnabled( ) const              { return (iKindFlags & kListFlagMouseScrollWheel) != 0; }
    // The raw byte, for testing several list flags at once. On another kind the same bits mean
    // other things, so check the kind first.
    uint8_t     ListGetFlags    ( ) const                           { return iKindFlags; }

    // List columns: out-of-range columns are ignored by the setters and read as 0
    uint32_t    ListAddColumn   ( );                                // width 1, alignments 0; kInvalidIndex on failure
    uint32_t    ListGetColumnCount( ) const                         { return aColumns.GetCount(); }
    // A 0 for a missing column looks the same as a column set to width 0; only ListGetColumnCount
    // tells them apart.
    float       ListGetColumnWidth( uint32_t c ) const              { return c < aColumns.GetCount() ? aColumns[c].fWidth : 0.0f; }
    void        ListSetColumnWidth( uint32_t c, float f )           { if (c < aColumns.GetCount()) aColumns[c].fWidth = f; }
    // Widths of 0.25 and 0.5 put the third column at 0.75. Widths are not made to add up to 1, so
    // the caller has to see to that.
    float       ListGetColumnPosition( uint32_t c ) const;          // sum of the widths before it
    // Here too the 0 for a missing column is also a value a real column can have, and the one a
    // new column starts with.
    uint8_t     ListGetColumnTextHorizontalAlignmentAt( uint32_t c ) const { return c < aColumns.GetCount() ? aColumns[c].iHAlign : 0; }
    uint8_t     ListGetColumnTextVerticalAlignmentAt( uint32_t c ) const   { return c < aColumns.GetCount() ? aColumns[c].iVAlign : 0; }
    void        ListSetColumnTextHorizontalAlignmentAt( uint32_t c, uint8_t i ) { if (c < aColumns.GetCount()) aColumns[c].iHAlign = i; }
    void        ListSetColumnTextVerticalAlignmentAt( uint32_t c, uint8_t i )   { if (c < aColumns.GetCount()) aColumns[c].iVAlign = i; }

    // List look: plain stores, except the counted images, the font and the encoding
    float       ListGetItemsHeight( ) const                         { return fListItemsHeight; }
    // Measured against the list's own height: at 0.125, eight rows fill it exactly. The scroll
    // range depends on this value, yet neither the range nor the scroll position is adjusted here.
    void        ListSetItemsHeight( float f )                       { fListItemsHeight = f; }
    float       ListGetIconsHeight( ) const                         { return fListIconsHeight; }
    void        ListSetIconsHeight( float f )                       { fListIconsHeight = f; }
    GFXTexture *ListGetItemsBackgroundImage( ) const                { return pListItemsImage; }
    GFXTexture *ListGetItemsBackgroundImageSelected( ) const        { return pListItemsImageSelected; }
    // The plain and the selected image are separate slots with a reference each, so the same image
    // may sit in both and is released once for each.
    void        ListSetItemsBackgroundImage( GFXTexture *p )        { SetTexture(pListItemsImage, p); }
    void        ListSetItemsBackgroundImageSelected( GFXTexture *p ) { SetTexture(pListItemsImageSelected, p); }
    GFXColor    ListGetItemsBackgroundColorOdd( ) const             { return oListOdd; }
    GFXColor    ListGetItemsBackgroundColorEven( ) const            { return oListEven; }
    GFXColor    ListGetItemsBackgroundColorSelected( ) const        { return oListSelected; }
    GFXColor    ListGetItemsForegroundColorSelected( ) const        { return oListTextSelected; }
    void        ListSetItemsBackgroundColorOdd( GFXColor c )        { oListOdd = c; }
    void        ListSetItemsBackgroundColorEven( GFXColor c )       { oListEven = c; }
    void        ListSetItemsBackgroundColorSelected( GFXColor c )   { oListSelected = c; }
    void        ListSetItemsForegroundColorSelected( GFXColor c )   { oListTextSelected = c; }
    // The order is odd, even, selected, selected text. The first three are backgrounds and the
    // last is a text colour; as all have the same type, the compiler would not notice a swap.
    void        ListSetItemsColors( GFXColor odd, GFXColor even, GFXColor selected, GFXColor textSelected )
                                                                    { oListOdd = odd; oListEven = even; oListSelected = selected; oListTextSelected = textSelected; }
    float       ListGetTextLeftMargin( ) const                      { return fListLeftMargin; }
    float       ListGetTextRightMargin( ) const                     { return fListRightMargin; }
    void        ListSetTextLeftMargin( float f )                    { fListLeftMargin = f; }
    void        ListSetTextRightMargin( float f )                   { fListRightMargin = f; }
    void        ListSetTextMargins( float l, float r )              { fListLeftMargin = l; fListRightMargin = r; }
    float       ListGetTextHeight( ) const                          { return fTextHeight; }
    // Writes the same field as SetTextHeight but leaves the text cache alone. Letter spacing, line
    // spacing, case and direction are handled the same way in this family.
    void        ListSetTextHeight( float f )                        { fTextHeight = f; }
    float       ListGetTextLetterSpacing( ) const                   { return fLetterSpacing; }
    void        ListSetTextLetterSpacing( float f )                 { fLetterSpacing = f; }
    float       ListGetTextLineSpacing( ) const                     { return fLineSpacing; }
    void        ListSetTextLineSpacing( float f )                   { fLineSpacing = f; }
    uint8_t     ListGetTextCase ( ) const                           { return iCase; }
    void        ListSetTextCase ( uint8_t i )                       { iCase = i; }
    uint8_t     ListGetTextDirection( ) const                       { return iDirection; }
    void        ListSetTextDirection( uint8_t i )                   { iDirection = i; }
    uint8_t     ListGetTextEncoding( ) const                        { return iEncoding; }
    // Does not test for an unchanged value, unlike SetTextEncoding, so a dynamic font is asked for
    // glyphs on each call. The text cache is not touched.
    void        ListSetTextEncoding( uint8_t i )                    { iEncoding = i; GenerateMissingFontGlyphs(); }
    GFXFont    *ListGetTextFont ( ) const                           { return pFont; }
    void        ListSetTextFont ( GFXFont *p );                     // counted

    // List scroll bar
    float       ListGetVScrollBarWidth( ) const                     { return fScrollBarWidth; }
    // The bar takes its width from the items: at 0.05 the items area ends at x = 0.95. The value
    // is not limited, and 0 leaves the bar no width at all.
    void        ListSetVScrollBarWidth( float f )                   { fScrollBarWidth = f; }
    float       ListGetVScrollBarArrowsHeight( ) const              { return fScrollBarArrowsHeight; }
    // Applied at the top and at the bottom, so a height of 0.05 leaves 0.9 of the list's height
    // for the bar's background.
    void        ListSetVScrollBarArrowsHeight( float f )            { fScrollBarArrowsHeight = f; }
    GFXColor    ListGetScrollBarBackgroundColor( ) const            { return oScrollBackground; }
    GFXColor    ListGetScrollBarForegroundColor( ) const            { return oScrollForeground; }
    GFXColor    ListGetScrollBarArrowColor( ) const                 { return oScrollArrow; }
    void        ListSetScrollBarBackgroundColor( GFXColor c )       { oScrollBackground = c; }
    void        ListSetScrollBarForegroundColor( GFXColor c )       { oScrollForeground = c; }
    void        ListSetScrollBarArrowColor( GFXColor c )            { oScrollArrow = c; }
    void        ListSetScrollBarColors( GFXColor bg, GFXColor fg, GFXColor arrow ) { oScrollBackground = bg; oScrollForeground = fg; oScrollArrow = arrow; }
    enum ScrollBarImage : uint8_t
    {
        // The values are slots in aScrollImages. The destructor walks the whole array, so an image
        // added before kScrollImageCount is released without further code.
        kScrollArrowTop = 0, kScrollArrowBottom, kScrollBackgroundTop, kScrollBackgroundMiddle, kScrollBackgroundBottom,
        kScrollForegroundTop, kScrollForegroundMiddle, kScrollForegroundBottom, kScrollImageCount
    };
    GFXTexture *ListGetScrollBarImage( uint8_t i ) const            { return i < kScrollImageCount ? aScrollImages[i] : nullptr; }
    // An index out of range is ignored, and p gains no reference then. Null empties the slot and
    // releases what it held.
    void        ListSetScrollBarImage( uint8_t i, GFXTexture *p )   { if (i < kScrollImageCount) SetTexture(aScrollImages[i], p); }
    GFXTexture *ListGetScrollBarArrowTopImage( ) const              { return aScrollImages[kScrollArrowTop]; }
    GFXTexture *ListGetScrollBarArrowBottomImage( ) const           { return aScrollImages[kScrollArrowBottom]; }
    GFXTexture *ListGetScrollBarBackgroundTopImage( ) const         { return aScrollImages[kScrollBackgroundTop]; }
    GFXTexture *ListGetScrollBarBackgroundMiddleImage( ) const      { return aScrollImages[kScrollBackgroundMiddle]; }
    GFXTexture *ListGetScrollBarBackgroundBottomImage( ) const      { return aScrollImages[kScrollBackgroundBottom]; }
    GFXTexture *ListGetScrollBarForegroundTopImage( ) const         { return aScrollImages[kScrollForegroundTop]; }
    GFXTexture *ListGetScrollBarForegroundMiddleImage( ) const      { return aScrollImages[kScrollForegroundMiddle]; }
    GFXTexture *ListGetScrollBarForegroundBottomImage( ) const      { return aScrollImages[kScrollForegroundBottom]; }
    void        ListSetScrollBarArrowTopImage( GFXTexture *p )      { SetTexture(aScrollImages[kScrollArrowTop], p); }
    void        ListSetScrollBarArrowBottomImage( GFXTexture *p )   { SetTexture(aScrollImages[kScrollArrowBottom], p); }
    void        ListSetScrollBarBackgroundTopImage( GFXTexture *p ) { SetTexture(aScrollImages[kScrollBackgroundTop], p); }
    void        ListSetScrollBarBackgroundMiddleImage( GFXTexture *p ) { SetTexture(aScrollImages[kScrollBackgroundMiddle], p); }
    void        ListSetScrollBarBackgroundBottomImage( GFXTexture *p ) { SetTexture(aScrollImages[kScrollBackgroundBottom], p); }
    void        ListSetScrollBarForegroundTopImage( GFXTexture *p ) { SetTexture(aScrollImages[kScrollForegroundTop], p); }
    void        ListSetScrollBarForegroundMiddleImage( GFXTexture *p ) { SetTexture(aScrollImages[kScrollForegroundMiddle], p); }
    void        ListSetScrollBarForegroundBottomImage( GFXTexture *p ) { SetTexture(aScrollImages[kScrollForegroundBottom], p); }

    // List scrolling. The position is the fraction of the items' total height hidden above the top;
    // the geometry is in list coordinates (0 to 1, bottom left to top right)
    float       ListGetVScrollRange( ) const;                       // 1 - 1 / (total height), or 0 when all fit
    void        ListSetVScrollPos( float f );                       // clamped; the position follows without smooth scrolling
    // This is where the list stands now, while the target is where it is heading; the two can
    // differ while smooth scrolling is on.
    float       ListGetVScrollPos( ) const                          { return fScrollPos; }
    float       ListGetVScrollTargetPos( ) const                    { return fScrollTarget; }
    float       ListGetVScrollVelocity( ) const                     { return fScrollVelocity; }
    void        ListSetVScrollVelocity( float f )                   { fScrollVelocity = f; }
    // Adds to the present velocity instead of replacing it, so 0.2 followed by 0.3 gives 0.5 from
    // rest. There is no limit here.
    void        ListAddVScrollVelocity( float f )                   { fScrollVelocity += f; }
    float       ListGetFingerScrollingInertia( ) const              { return fScrollInertia; }
    void        ListSetFingerScrollingInertia( float f );           // seconds, 0 to 9999
    void        ListScrollUp    ( );                                // one item
    void        ListScrollDown  ( );
    void        ListUpdateVScrollPos( );                            // one step of the smooth scrolling
    int32_t     ListGetFirstVisibleItem( float *pClip ) const;      // -1 without items; clip: hidden part above
    int32_t     ListGetLastVisibleItem( float *pClip ) const;       // -1 without items; clip: hidden part below
    // The items area spans the full height. Only the scroll bar's width is taken off, on the
    // right, and it is taken off even when all rows fit.
    Vector2     ListGetItemsMin ( ) const                           { return Vector2(0.0f, 0.0f); }
    Vector2     ListGetItemsMax ( ) const                           { return Vector2(1.0f - fScrollBarWidth, 1.0f); }
    // The three bar rectangles share edges and leave no gap. With both settings at 0.05, the
    // bottom arrow covers y from 0 to 0.05, the background 0.05 to 0.95 and the top arrow 0.95 to
    // 1, all with x from 0.95 to 1.
    Vector2     ListGetVScrollBarBackgroundMin( ) const             { return Vector2(1.0f - fScrollBarWidth, fScrollBarArrowsHeight); }
    Vector2     ListGetVScrollBarBackgroundMax( ) const             { return Vector2(1.0f, 1.0f - fScrollBarArrowsHeight); }
    Vector2     ListGetVScrollBarTopArrowMin( ) const               { return Vector2(1.0f - fScrollBarWidth, 1.0f - fScrollBarArrowsHeight); }
    Vector2     ListGetVScrollBarTopArrowMax( ) const               { return Vector2(1.0f, 1.0f); }
    Vector2     ListGetVScrollBarBottomArrowMin( ) const            { return Vector2(1.0f - fScrollBarWidth, 0.0f); }
    Vector2     ListGetVScrollBarBottomArrowMax( ) const            { return Vector2(1.0f, fScrollBarArrowsHeight); }
    Vector2     ListGetVScrollBarForegroundMin( ) const;
    Vector2     ListGetVScrollBarForegroundMax( ) const;

private:
    // The constructor and destructor are private, so the classes that create and destroy
    // components need friendship. A component therefore cannot be made on the stack or as a member
    // elsewhere.
    friend class HUDTree;
    friend class Memory;
    friend struct HUDElementTestAccess;

                HUDElement      ( HUDTree *pOwner, uint8_t iComponentType );
               ~HUDElement      ( );
                // A copy would hold counted pointers without references of its own and the same
                // wave pointers, so both destructors would release and delete the same objects.
                HUDElement      ( const HUDElement & )              = delete;
    HUDElement &operator=       ( const HUDElement & )              = delete;

    // f may be a mask of several bits, and the others stay as they are: 7 with f = 4 and b = false
    // becomes 3.
    void        SetFlag         ( uint32_t f, bool b )              { iFlags = b ? (iFlags | f) : (iFlags & ~f); }
    // The bit operations work on int, so the result is cast back to the byte it is stored in.
    void        SetKindFlag     ( uint8_t f, bool b )               { iKindFlags = b ? uint8_t(iKindFlags | f) : uint8_t(iKindFlags & ~f); }
    void        ClearFocusIfFocused( );
    void        LeaveType       ( );
    void        EnterType       ( );
    void        SetIcon         ( GFXTexture *p )                   { SetTexture(pIcon, p); }
    // The slot comes by reference, so one function serves single members and array entries alike,
    // and the old pointer is replaced in place.
    static void SetTexture      ( GFXTexture *&pSlot, GFXTexture *p );
    bool        IsSelfOrAncestor( const HUDElement *p ) const;
    const ListCell *Cell        ( uint32_t i, uint32_t c ) const;
    ListCell   *MakeCell        ( uint32_t i, uint32_t c );         // extends the row up to the column
    // The caller sees to the rest: ContainerRemoveChild makes the component top-level,
    // ContainerAddChild gives it a new parent, and a dying component needs neither.
    bool        DetachChild     ( HUDElement *p );                  // out of the children and list cells; the tree not told
    // Clears the state of the scrolling and leaves its settings alone: the inertia, the bar's
    // width and the arrows' height stay.
    void        ClearListScroll ( )                                 { fScrollTarget = fScrollPos = fScrollVelocity = 0.0f; }
    // A cursor at 10 in a text cut to 4 bytes moves to 4. The cast loses nothing, because it is
    // reached only when the length is below a 16-bit cursor.
    void        ClampEditCursor ( )                                 { if (iEditCursor > sText.GetLength()) iEditCursor = uint16_t(sText.GetLength()); }
    // The 0 lets cursor moves tell the inside of a character from its start, so that the cursor
    // does not stop between the bytes of one character.
    uint8_t     EditCharBytesAt ( uint32_t i ) const;               // UTF-8: 0 for a byte that starts no character; ASCII: 1
    uint16_t    SelectionBound  ( uint16_t i ) const;
    // Any stored origin gives an index inside the ten entries: 0 to 8 pick their own and
    // everything above picks entry 9. The reference stays valid because the table is static.
    const Vector2 &OriginOffset ( ) const                           { return aOriginOffsets[iOrigin < 9 ? iOrigin : 9]; }
    static const Vector2 aOriginOffsets[10];
    bool        CanMatch        ( const HUDElement *p ) const;
    void        MatchPoint      ( const HUDElement *p, const Vector2 &k );
    void        MatchExtent     ( const HUDElement *p, bool bWidth );
    void        SliderGetThumb  ( float r, Vector2 &vCentre, Vector2 &vHalf ) const;
    // A child named by the cells (0, 1) and (1, 0) is found at row 1, column 0, since that cell
    // comes later in the order.
    bool        FindListCell    ( const HUDElement *p, uint32_t &iRow, uint32_t &iColumn ) const; // the last in row-major order

    uint32_t    iSortIndex      = 0;                                // place among its siblings before the last sort
    // Visible from the start; SetType in the constructor then adds what the kind needs.
    uint32_t    iFlags          = kFlagVisible;
    Vector2     vPosition       = Vector2(0.0f, 0.0f);
    // A component of size (0, 0) fails CanKeepFocus, so a new one cannot hold the focus until it
    // has been given a size.
    Vector2     vSize           = Vector2(0.0f, 0.0f);
    // Set through SetRotation, which keeps the magnitude below one full turn, so readers need not
    // reduce it again.
    float       fRotation       = 0.0f;
    uint8_t     iOrigin         = 0;
    // The initial 0 matters: SetType runs LeaveType before its first assignment, and LeaveType
    // reads this field.
    uint8_t     iType           = 0;
    uint8_t     iOpacity        = 255;
    uint8_t     iFillMode       = 0;
    uint8_t     iBlendMode      = 0;
    uint8_t     iShapeType      = 0;
    // A byte offset into sText. Setters outside the Edit family can shorten the text without
    // moving it, which is what ClampEditCursor is for.
    uint16_t    iEditCursor     = 0;
    float       fRoundRectangleFactor = 0.05f;
    float       fEllipseMinAngle = 0.0f;
    float       fEllipseMaxAngle = 6.2831855f;
    String      sText;
    GFXTexture *pBackgroundImage = nullptr;                         // counted
    GFXTexture *pIcon           = nullptr;                          // counted: label, button, picture, checked icon, slider thumb
    GFXTexture *pUncheckedIcon  = nullptr;                          // counted
    // Kept in step with the parent's aChildren by ContainerAddChild and DetachChild. It is null
    // for a top-level component, which is where walks up the chain end.
    HUDElement *pParent         = nullptr;                          // not counted
    HUDTree    *pTree           = nullptr;                          // not counted
    // No reference is held, yet the destructor destroys the children still listed here. A child
    // meant to survive has to be removed first.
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
    // Kept inside the range only by SliderSetValue; a new range does not move it.
    int16_t     iSliderValue    = 0;
    float       fListIconsHeight = 1.0f;
    float       fTextHeight     = 0.5f;
    float       fLetterSpacing  = 0.05f;
    float       fLineSpacing    = 0.05f;
    float       fListLeftMargin = 0.0f;
    float       fListRightMargin = 0.0f;
    // The defaults cover the whole span of a 16-bit position, so a component shows its text
    // without a range being set.
    uint16_t    iDisplayRangeMin = 0;
    uint16_t    iDisplayRangeMax = 0xFFFF;
    uint16_t    iEditMaxLength  = 1024;
    uint8_t     iCase           = 0;
    // Near the middle of the byte's range, which leaves 127 values below and 128 above for
    // components that must go behind or in front.
    uint8_t     iZOrder         = 127;
    // 0xFFFF in both bounds is the state before any selection is set.
    uint16_t    iSelectionStart = 0xFFFF;
    uint16_t    iSelectionEnd   = 0xFFFF;
    // One font for the whole component, whichever family sets it. SetTextFont and ListSetTextFont
    // differ only in whether the text cache is emptied.
    GFXFont    *pFont           = nullptr;                          // counted
    GFXTexture *pListItemsImage = nullptr;                          // counted
    GFXColor    oListOdd        = Color(0x444444CC);
    GFXColor    oListEven       = Color(0x444444CC);
    GFXTexture *pListItemsImageSelected = nullptr;                  // counted
    GFXColor    oListSelected   = Color(0x444444FF);
    GFXColor    oListTextSelected = Color(0xFFFF00FF);
    float       fListItemsHeight = 0.125f;
    // Rows hold counted icons and plain child pointers, so LeaveType and the destructor empty them
    // through ListRemoveAllItems rather than leaving it to the array.
    Array<ListItem, kMemHUD> aItems;
    Array<ListColumn, kMemHUD> aColumns;
    float       fScrollTarget   = 0.0f;
    float       fScrollPos      = 0.0f;
    float       fScrollVelocity = 0.0f;
    float       fScrollBarWidth = 0.05f;
    float       fScrollBarArrowsHeight = 0.05f;
    // The empty braces make each entry null, which SetTexture relies on when it compares the slot
    // and releases what it finds.
    GFXTexture *aScrollImages[kScrollImageCount] = { };             // counted
    float       fScrollInertia  = 0.0f;
    // Starting at 0, a container does not clip, a check is unchecked and an edit is not secure.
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
    // Null until SetWaveMod first fills a slot, so code reading a modifier has to test the
    // pointer.
    Wave       *aWaves[kWaveCount] = { };                           // owned

    // Lets the colour fields above have a packed literal as their initial value. It is static and
    // touches no member, so it may run while the object is still being built.
    static GFXColor Color       ( uint32_t v )                      { GFXColor c; c.SetR8G8B8A8(v); return c; }
};

}} // namespace Corvane::EngineCore
