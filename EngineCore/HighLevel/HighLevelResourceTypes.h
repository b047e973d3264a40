#pragma once
// The resource types whose classes live in the high level (scripts, XML templates, AI models,
// animation, HUD, sound banks, height maps): each class's create function, handed to the resource
// factory when the engine library loads.

namespace Corvane { namespace EngineCore {

class HighLevelResourceTypes
{
public:
    static void Register            ( );                            // types 5, 6, 8-10, 15, 18, 19, 23
};

}} // namespace Corvane::EngineCore
