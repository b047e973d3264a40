#pragma once
// Package "ai": the bridge between the Lua glue generated for every AI model and the running AI
// instance: its variables, the object or user it runs on, events and state changes sent to it, and
// the functions of native plug-in packages. Its records are hidden; scripts reach them through
// the glue.

#include "EngineCore/HighLevel/AI/API/ScriptAPIPackage.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_AI : public ScriptAPIPackage
{
public:
    static constexpr uint32_t kMaxNativeValues = 32;                // inputs and results of a plug-in call

    const char             *GetName             ( ) const override  { return "ai"; }
    uint32_t                GetFunctionCount    ( ) const override;
    uint32_t                GetConstantCount    ( ) const override  { return 0; }
    const ScriptAPIFunction *GetFunctionAt      ( uint32_t i ) const override;
    const ScriptAPIConstant *GetConstantAt      ( uint32_t ) const override { return nullptr; }

    static AIScriptAPI_AI   oInstance;
};

}} // namespace Corvane::EngineCore
