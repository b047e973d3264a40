#pragma once
// Package "light": the light attribute of an object: its type, the dynamic and active switches,
// its colour and its 16-bit clip mask.
//
// The operations take the object resolved (null: a handle that did not resolve); an object
// without a light makes setters do nothing and getters give their neutral result.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Object;
class ObjectLightAttributes;

class AIScriptAPI_Light : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Light)

    static ObjectLightAttributes *GetLight( const Object *p );          // null without a light
    static bool         GetType         ( const Object *p, uint16_t &iType ); // false: no light (nil)
    static bool         IsDynamic       ( const Object *p );
    static void         SetDynamic      ( Object *p, bool b );
    static bool         IsActive        ( const Object *p );
    static void         SetActive       ( Object *p, bool b );
    static void         SetColor        ( Object *p, float r, float g, float b );   // alpha 1
    static void         GetColor        ( const Object *p, float (&aRGB)[3] );      // 0, 0, 0 without a light
    static void         SetClipMaskBit  ( Object *p, uint32_t iBit, bool b );      // bits 0 to 15 only
    static bool         GetClipMaskBit  ( const Object *p, uint32_t iBit );
};

}} // namespace Corvane::EngineCore
