#pragma once
// The resource types whose classes live in the low level (graphics, sound, movies): each class's
// create function, handed to the resource factory when the engine library loads.

namespace Corvane { namespace EngineCore {

class LowLevelResourceTypes
{
public:
    static void Register            ( );                            // types 1-4, 11-14, 16, 17, 20-22, 24
};

}} // namespace Corvane::EngineCore
