#pragma once
// Package "application": the running game as a whole, its users and the current user (the game's
// default user) with that user's scene. Built so far: changing the current user's scene.

#include "EngineCore/HighLevel/AI/API/ScriptAPIPackage.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_Application : public ScriptAPIPackage
{
public:
    const char             *GetName             ( ) const override  { return "application"; }
    uint32_t                GetFunctionCount    ( ) const override;
    uint32_t                GetConstantCount    ( ) const override  { return 0; }
    const ScriptAPIFunction *GetFunctionAt      ( uint32_t i ) const override;
    const ScriptAPIConstant *GetConstantAt      ( uint32_t ) const override { return nullptr; }

    static AIScriptAPI_Application oInstance;
};

}} // namespace Corvane::EngineCore
