#pragma once
// Package "group": the sub-objects of group objects, in the group's order.
//
// Each function's work is a static operation below on a resolved object (null: no object); the
// Lua binding and the native callbacks only read arguments, call it and push results.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Object;

class AIScriptAPI_Group : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Group)

    static uint32_t     GetSubObjectCount   ( const Object *p );                // 0 when not a group
    static Object      *GetSubObjectAt      ( const Object *p, uint32_t i );    // null past the count
};

}} // namespace Corvane::EngineCore
