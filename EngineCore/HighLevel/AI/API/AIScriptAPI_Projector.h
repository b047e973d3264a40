#pragma once
// Package "projector": the projector attribute of an object: colour and opacity, field of view
// and clip distances, the projected map with playback of a movie map, and the 16-bit clip mask.
//
// The operations take the object resolved (null: a handle that did not resolve); an object
// without a projector makes setters do nothing and getters give 0 or false. Angles are degrees.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class MOVMovie;
class Object;
class ObjectProjectorAttributes;
class String;

class AIScriptAPI_Projector : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Projector)

    static ObjectProjectorAttributes *GetProjector( const Object *p );  // null without a projector
    static MOVMovie    *GetMapMovie     ( const Object *p );            // null unless the map is a movie

    static void         SetColor        ( Object *p, float r, float g, float b );  // the opacity stays
    static void         GetColor        ( const Object *p, float (&aRGB)[3] );
    static void         SetOpacity      ( Object *p, float f );                     // the colour stays
    static float        GetOpacity      ( const Object *p );
    static void         SetFieldOfView  ( Object *p, float fDegrees );
    static float        GetFieldOfView  ( const Object *p );                        // degrees
    static void         SetMinClipDistance( Object *p, float f );
    static float        GetMinClipDistance( const Object *p );
    static void         SetMaxClipDistance( Object *p, float f );
    static float        GetMaxClipDistance( const Object *p );
    // An empty name drops the map; else types 1 to 5 take the resource of that name completed
    // against the running model, and a name not found keeps the map
    static void         SetMap          ( Object *p, const String &sName, uint8_t iMapType );
    static void         PlayMapMovie    ( Object *p );
    static void         PauseMapMovie   ( Object *p );
    static void         StopMapMovie    ( Object *p );
    static void         SetClipMaskBit  ( Object *p, uint32_t iBit, bool b );      // bit iBit mod 32: 16 to 31 name none
    static bool         GetClipMaskBit  ( const Object *p, uint32_t iBit );
};

}} // namespace Corvane::EngineCore
