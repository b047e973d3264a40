#pragma once
// The engine's script API: the kernel owns the one object, whose constructor registers the script
// packages in their fixed order. The AI stack registers only the first one ("ai") whole, so the
// order matters.

#include "EngineCore/HighLevel/AI/ScriptAPI.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI : public ScriptAPI
{
public:
                        AIScriptAPI         ( );
                       ~AIScriptAPI         ( ) override;
};

}} // namespace Corvane::EngineCore
