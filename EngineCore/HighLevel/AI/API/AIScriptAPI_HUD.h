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
class String;

class AIScriptAPI_HUD : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_HUD)

    // Which tree
    static HUDTree     *TreeOf              ( const GamePlayer *p );    // null: no user or a distant one
    static HUDTree     *TreeOfOrDefault     ( const GamePlayer *p );    // no user: the game's default user
    static GamePlayer  *GetDefaultUser      ( );                        // of the running game, or null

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
    static float        GetComponentRotation( const HUDElement *c );    // degrees
    static HUDElement  *GetContainerChildAt ( const HUDElement *c, uint32_t i );
    // A point of the component's own space (-1 .. 1) in screen percent; false: no component
    static bool         GetComponentScreenSpacePoint( const HUDElement *c, float fLocalX, float fLocalY, float &fX, float &fY );

    // Appearance, state flags and event handlers
    static bool         SetComponentBackgroundImage( HUDElement *c, const char *pName );
    static String       GetComponentBackgroundImageName( const HUDElement *c );
    static void         SetComponentEventHandler( HUDElement *c, uint32_t iEventType, HUDAction *a ); // types 1 to 8; null empties
};

}} // namespace Corvane::EngineCore
