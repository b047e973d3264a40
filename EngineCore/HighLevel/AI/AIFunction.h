#pragma once
// One function of an AI model: a counted reference to its script. Functions have no native form.

#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"

namespace Corvane { namespace EngineCore {

class AIFunction
{
public:
                AIFunction          ( )                             { }
               ~AIFunction          ( )                             { SetScript(nullptr); }
                AIFunction          ( const AIFunction & )          = delete;   // items are never copied whole
    AIFunction &operator=           ( const AIFunction & )          = delete;

    Script     *GetScript           ( ) const                       { return pScript; }
    void        SetScript           ( Script *p );                  // releases the old script, references the new one

private:
    Script     *pScript             = nullptr;
};

inline void AIFunction::SetScript( Script *p )
{
    if (p) p->AddRef();
    if (pScript) pScript->Release();
    pScript = p;
}

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::AIFunction);
