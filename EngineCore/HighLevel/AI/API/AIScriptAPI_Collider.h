#pragma once
// Package "collider": an object's collider attribute, which makes its geometry static collision
// geometry of its scene, and the two switches that turn that geometry off.
//
// Each function's work is a static operation below on a resolved object (null: no object); the
// Lua binding and the native callbacks only read arguments, call it and push results.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

namespace Corvane { namespace EngineCore {

class Object;

class AIScriptAPI_Collider : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Collider)

    static bool         Create                          ( Object *p );      // false when present already
    static void         Destroy                         ( Object *p );
    static void         SetAlwaysDisabled               ( Object *p, bool b );
    static bool         IsAlwaysDisabled                ( const Object *p );
    static void         SetDisabledWhenObjectInactive   ( Object *p, bool b );
    static bool         IsDisabledWhenObjectInactive    ( const Object *p );
};

}} // namespace Corvane::EngineCore
