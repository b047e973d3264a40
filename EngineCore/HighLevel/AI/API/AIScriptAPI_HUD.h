#pragma once
// Package "hud": the users' HUD trees: components, actions and timers, their creation and
// enumeration, and template instances. Its constants are the component types, addressing and
// filtering modes, event types, fill, blend and shape modes, unit types, keys, origins, wave shapes
// and cursor shapes.
//
// Which tree: a user handle (kind 3) names its user's tree; a distant user, or none, gives the
// function's default. A few functions fall back to the game's default user when the handle gives
// no user (the "OrDefault" resolution). Component, action and timer handles (kinds 5, 6, 7) work on
// their object's own tree and never look at users; a handle of another kind, or one whose object
// was destroyed (the tree forgets its handles), resolves to nothing.
//
// Script numbers: positions and sizes in percent, angles in degrees, bytes as the low 8 bits of
// the truncated number. Each multiplier is a single-precision constant applied in double
// precision; the result is stored once as a float.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GamePlayer;
class HUDAction;
class HUDElement;
class HUDTimer;
class HUDTree;
class MOVMovie;
class Resource;
class String;

class AIScriptAPI_HUD : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_HUD)

    // Which tree
    static HUDTree     *TreeOf              ( const GamePlayer *p );    // null: no user or a distant one
    static HUDTree     *TreeOfOrDefault     ( const GamePlayer *p );    // no user: the game's default user
    static GamePlayer  *GetDefaultUser      ( );                        // of the running game, or null
    static Resource    *LookUp              ( uint32_t iType, const char *pName );  // completed name; the caller releases

    // Conversions between script numbers and engine values
    static float        PositionFromScript  ( float n )                 { return float(double(n) * double(0.02f) - 1.0); }
    static float        PositionToScript    ( float v )                 { return float(double(v) * 50.0 + 50.0); }
    static float        SizeFromScript      ( float n )                 { return float(double(n) * double(0.02f)); }
    static float        SizeToScript        ( float v )                 { return float(double(v) * 50.0); }
    static float        AngleFromScript     ( float fDegrees );         // radians
    static float        AngleToScript       ( float fRadians );         // degrees
    static uint32_t     ColorFromBytes      ( uint8_t r, uint8_t g, uint8_t b, uint8_t a )
                                                                        { return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | a; }
    static float        VolumeFromScript    ( float n );                // n / 255 held to 0 .. 1, NaN gives 0
    static float        ProgressToScript    ( float f )                 { return float(double(f) * 255.0); }
    static float        CornerRadiusFromScript( uint8_t n );            // n x 0.01 held to 0 .. 0.5
    static float        CornerRadiusToScript( float f )                 { return float(double(f) * 100.0); }

    // Templates, creation, destruction and enumeration (a null tree does nothing or answers its default)
    static bool         CheckValidity       ( const GamePlayer *p );
    static bool         NewTemplateInstance ( const GamePlayer *p, const char *pTemplate, const char *pPrefix );
    static void         DestroyTemplateInstance( const GamePlayer *p, const char *pPrefix );
    static HUDElement  *NewComponent        ( const GamePlayer *p, uint32_t iType, const char *pTag );   // null tag: untagged
    static HUDAction   *NewAction           ( const GamePlayer *p, const char *pTag );
    static HUDTimer    *NewTimer            ( const GamePlayer *p );
    static void         DestroyComponent    ( HUDElement *c );
    static void         DestroyAction       ( HUDAction *a );
    static void         DestroyTimer        ( HUDTimer *t );
    static uint32_t     GetComponentCount   ( const GamePlayer *p );
    static uint32_t     GetActionCount      ( const GamePlayer *p );
    static uint32_t     GetTimerCount       ( const GamePlayer *p );
    static HUDElement  *GetComponentAt      ( const GamePlayer *p, uint32_t i );
    static HUDAction   *GetActionAt         ( const GamePlayer *p, uint32_t i );
    static HUDTimer    *GetTimerAt          ( const GamePlayer *p, uint32_t i );
    static HUDElement  *GetComponent        ( const GamePlayer *p, const char *pTag );   // null tag: none
    static HUDAction   *GetAction           ( const GamePlayer *p, const char *pTag );
    static const char  *GetComponentTag     ( const HUDElement *c );    // null when untagged
    static const char  *GetActionTag        ( const HUDAction *a );
    static void         SetInitialAction    ( const GamePlayer *p, HUDAction *a );

    // User defaults, focus, sounds and cursor. Resource names: empty or null clears and answers true
    static bool         SetDefaultFont      ( const GamePlayer *p, const char *pName );
    static String       GetDefaultFontName  ( const GamePlayer *p );    // empty: none
    static void         SetDefaultTextShadowColor( const GamePlayer *p, uint32_t iColor );
    static uint32_t     GetDefaultTextShadowColor( const GamePlayer *p );   // 0xRRGGBBAA; 0 for no user
    static bool         SetFocus            ( HUDElement *c );
    static bool         KillFocus           ( const GamePlayer *p );
    static bool         SetSoundBank        ( const GamePlayer *p, const char *pName );
    static String       GetSoundBankName    ( const GamePlayer *p );
    static void         PlaySound           ( const GamePlayer *p, uint32_t iIndex, float fVolume, bool bLoop );   // volume 0 .. 1
    static void         PauseSound          ( const GamePlayer *p, uint32_t iIndex );
    static void         ResumeSound         ( const GamePlayer *p, uint32_t iIndex );
    static void         StopSound           ( const GamePlayer *p, uint32_t iIndex );
    static void         StopAllSounds       ( const GamePlayer *p );
    static void         SetSoundVolume      ( const GamePlayer *p, uint32_t iIndex, float fVolume );
    static float        GetSoundPlaybackProgress( const GamePlayer *p, uint32_t iIndex );   // 0 .. 1
    static bool         IsSoundPlaying      ( const GamePlayer *p, uint32_t iIndex );
    static bool         IsSoundPaused       ( const GamePlayer *p, uint32_t iIndex );
    static String       GetSoundName        ( const GamePlayer *p, uint32_t iIndex );
    static void         SetCursorVisible    ( const GamePlayer *p, bool b );
    static void         SetCursorPosition   ( const GamePlayer *p, float fX, float fY );   // HUD space
    static bool         GetCursorPosition   ( const GamePlayer *p, float &fX, float &fY ); // HUD space; false: no user
    static void         ForceCursorShape    ( const GamePlayer *p, uint8_t iShape );

    // Geometry, containers and screen-space points (HUD space; a null component does nothing)
    static bool         SetComponentContainer( HUDElement *c, HUDElement *pContainer );   // null: top-level again
    static bool         SetComponentOffscreenOutput( HUDElement *c, const char *pName );  // top-level components only
    static void         SetComponentRotation( HUDElement *c, float fDegrees );
    static void         SetComponentZOrder  ( HUDElement *c, uint8_t iZOrder );      // stored and re-sorted on change only
    // c matches itself onto a point of o (a MatchElementScreenSpace... member); only within one tree
    static void         MatchComponentScreenSpace( HUDElement *c, const HUDElement *o, void (HUDElement::*Match)( const HUDElement * ) );
    static float        GetComponentRotation( const HUDElement *c );    // degrees
    static HUDElement  *GetContainerChildAt ( const HUDElement *c, uint32_t i );
    // A point of the component's own space (-1 .. 1) in screen percent; false: no component
    static bool         GetComponentScreenSpacePoint( const HUDElement *c, float fLocalX, float fLocalY, float &fX, float &fY );

    // Appearance, state flags and event handlers
    static bool         SetComponentBackgroundImage( HUDElement *c, const char *pName );
    static String       GetComponentBackgroundImageName( const HUDElement *c );
    static void         SetComponentEventHandler( HUDElement *c, uint32_t iEventType, HUDAction *a ); // types 1 to 8; null empties

    // Texts: heights and spacings in percent (x 0.01 in double, stored as float; read x 100). The
    // text fields are shared by every text kind; a component of any kind is accepted
    static float        TextPercentFromScript( float n )                { return float(double(n) * 0.01); }
    static float        TextPercentToScript( float f )                  { return float(double(f) * 100.0); }
    static void         SetComponentText    ( HUDElement *c, const char *pText );   // null: the empty text; the same text makes no copy
    static void         SetEditText         ( HUDElement *c, const char *pText );   // cut at the maximum length; cursor at the end
    static bool         SetComponentFont    ( HUDElement *c, const char *pName );   // empty or null unbinds: true; unknown: false, kept
    static String       GetComponentFontName( const HUDElement *c );    // empty: none

    // Edit, check and button. The cursor functions act on edits only and count UTF-8 characters
    static void         SetEditCursorPosition( HUDElement *c, uint16_t iPosition );
    static uint16_t     GetEditCursorPosition( const HUDElement *c );
    static String       GetEditTextBeforeCursor( const HUDElement *c );
    static String       GetEditTextAfterCursor( const HUDElement *c );
    static bool         SetLabelIcon        ( HUDElement *c, const char *pName );   // empty or null unbinds: true
    static bool         SetCheckIcons       ( HUDElement *c, const char *pChecked, const char *pUnchecked ); // true: a name bound a texture
    // A button's on-click (or on-clicked) action; null when none or no longer an action of its tree
    static HUDAction   *GetButtonAction     ( const HUDElement *c, bool bClicked );

    // Movie, render map, pixel map and progress. The clip functions other than the two binders act
    // on movies holding a clip; the progress setters on progress bars
    static bool         SetMovieClip        ( HUDElement *c, const char *pName );   // the old clip goes first; empty: true
    static bool         SetMovieExternalClip( HUDElement *c, const char *pPath );
    static MOVMovie    *GetMovieClip        ( const HUDElement *c );    // null unless a movie with a clip
    static float        GetMovieBufferingProgress( const HUDElement *c );   // 0 .. 1
    static float        GetMoviePlaybackProgress( const HUDElement *c );
    static float        GetMoviePlaybackCursor( const HUDElement *c );  // milliseconds
    static void         SetMovieTransparentColor( HUDElement *c, uint8_t r, uint8_t g, uint8_t b, int16_t iTolerance ); // negative: no key
    static void         PlayMovie           ( HUDElement *c );
    static void         PauseMovie          ( HUDElement *c );
    static void         StopMovie           ( HUDElement *c );
    static void         SetRenderMap        ( HUDElement *c, const char *pName );   // empty or null unbinds; unknown keeps
    static String       GetRenderMapName    ( const HUDElement *c );
    static void         SetPixelMap         ( HUDElement *c, const char *pName );
    static String       GetPixelMapName     ( const HUDElement *c );
    static void         SetProgressValue    ( HUDElement *c, uint8_t i );
    static void         SetProgressType     ( HUDElement *c, uint8_t i );

    // Actions built by scripts: one command byte, typed argument records, the end mark. Arguments
    // go through the action's typed pushes, which refuse them (and log) while no command is open
    static void         BeginActionCommand  ( HUDAction *a, uint8_t iCommand );
    static void         PushActionCommandRuntimeArgument( HUDAction *a, uint8_t iValue );
    static void         EndActionCommand    ( HUDAction *a );

    // Action control. Tag functions take the default user when hUser gives none; the four
    // all-actions functions need a local user. A call argument: kind 0 unsupported, 1 boolean,
    // 2 number, 3 text (not copied; the action copies it)
    struct CallArgument { uint8_t iKind = 0; bool b = false; float f = 0.0f; const char *p = nullptr; };
    static constexpr uint32_t kMaxCallArguments = 4;
    static bool         CallAction          ( const GamePlayer *p, const char *pTag, const CallArgument *pArguments, uint32_t iCount );
    static void         StopAction          ( const GamePlayer *p, const char *pTag );
    static void         FinishAction        ( const GamePlayer *p, const char *pTag );
    static void         PauseAction         ( const GamePlayer *p, const char *pTag );
    static void         ResumeAction        ( const GamePlayer *p, const char *pTag );
    static bool         IsActionRunning     ( const GamePlayer *p, const char *pTag, bool &bRunning );   // false: no HUD
    static bool         IsActionPaused      ( const GamePlayer *p, const char *pTag, bool &bPaused );
    static void         StopAllActions      ( const GamePlayer *p );
    static void         PauseAllActions     ( const GamePlayer *p );
    static void         ResumeAllActions    ( const GamePlayer *p );
    static void         FinishAllActions    ( const GamePlayer *p );

    // Under the cursor, focus and modal mode (no default user, except the two default click actions)
    static HUDElement  *GetUnderCursorComponent( const GamePlayer *p );
    static bool         GetUnderCursorListItem( const GamePlayer *p, uint32_t &iIndex );  // false: not over a list's items
    static HUDElement  *GetComponentAtPoint ( const GamePlayer *p, float fX, float fY );   // HUD space
    static HUDElement  *GetFocusedComponent ( const GamePlayer *p );
    static bool         EnterModalMode      ( HUDElement *c );
    static void         LeaveModalMode      ( HUDElement *c );
    static void         SetDefaultOnClickAction( const GamePlayer *p, HUDAction *a );     // null keeps the old one
    static void         SetDefaultOnClickedAction( const GamePlayer *p, HUDAction *a );

    // Lists: items, columns and selection. The component's kind is not checked: any component has
    // its own list state. Item and column numbers are unsigned; a null component does nothing
    static uint32_t     AddListItem         ( HUDElement *c, const char *pText );   // null: the empty text; kInvalidIndex: not added
    static void         SelectListItemAt    ( HUDElement *c, float fItem, bool bSelect );   // acts above -0.000001 only
    static String       GetListItemIconName ( const HUDElement *c, uint32_t iItem, uint32_t iColumn );
    static void         SetListItemTextAt   ( HUDElement *c, uint32_t iItem, uint32_t iColumn, const char *pText );
    static bool         SetListItemIconAt   ( HUDElement *c, uint32_t iItem, uint32_t iColumn, const char *pName );   // empty removes: false
    // Refused (false): a missing item, a child of another tree, the list itself or one of its
    // ancestors, a child for a component that cannot hold children. Null empties the cell (true)
    static bool         SetListItemChildAt  ( HUDElement *c, uint32_t iItem, uint32_t iColumn, HUDElement *pChild );
    static uint32_t     AddListColumn       ( HUDElement *c );          // kInvalidIndex: not added or no component
    static void         RemoveListColumnAt  ( HUDElement *c, uint32_t iColumn );   // removes nothing; logs
    static void         SetListOnSelectionChangedAction( HUDElement *c, HUDAction *a );   // null removes

    // List appearance: percents x the single-precision 0.01 in double, stored as float, read x 100.
    // Image and font names: empty or null removes, unknown keeps
    static float        ListPercentFromScript( float n )                { return float(double(n) * double(0.01f)); }
    static float        ListPercentToScript( float f )                  { return float(double(f) * 100.0); }
    static bool         SetListItemsBackgroundImage( HUDElement *c, const char *pName, bool bSelected );
    static String       GetListItemsBackgroundImageName( const HUDElement *c, bool bSelected );
    static bool         SetListTextFont     ( HUDElement *c, const char *pName );   // empty: true; unknown: false

    // List scrolling: the script's position is a percentage of the scroll range
    static void         SetListVerticalScrollPos( HUDElement *c, float fPercent );
    static float        GetListVerticalScrollPos( const HUDElement *c );   // 0 .. 100; 0 when all rows fit
    // Images by slot (HUDElement::ScrollBarImage), in order; true when at least one was set or removed
    static bool         SetListScrollBarImages( HUDElement *c, const uint8_t *pSlots, const char *const *pNames, uint32_t n );

    // Sliders: every operation but the on-changed action acts on sliders only. Bounds and value are
    // script numbers truncated to 32 bits and stored as their low 16 bits
    static void         SetSliderType       ( HUDElement *c, uint8_t iType );
    static uint8_t      GetSliderType       ( const HUDElement *c );
    static void         SetSliderRange      ( HUDElement *c, int32_t iMin, int32_t iMax );   // neither ordered nor applied to the value
    static bool         GetSliderRange      ( const HUDElement *c, int32_t &iMin, int32_t &iMax );   // false: not a slider
    static int16_t      SliderValueInRange  ( int32_t v, int16_t iMin, int16_t iMax );   // inside kept, else the maximum or the minimum
    static void         SetSliderValue      ( HUDElement *c, int32_t iValue );
    static int32_t      GetSliderValue      ( const HUDElement *c );
    static bool         SetSliderThumbImage ( HUDElement *c, const char *pName );   // empty removes: true
    static void         SetSliderOnChangedAction( HUDElement *c, HUDAction *a );   // any kind; null removes
};

}} // namespace Corvane::EngineCore
