/*
 * Ties nine high-level resource types to the classes that implement them by giving the resource
 * factory a create function for each. The calls are static, so no factory object is needed, and
 * nothing is loaded or created here: each line only pairs a type constant with a class's own
 * Create.
 */
#include "EngineCore/HighLevel/HighLevelResourceTypes.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/HighLevel/Hud/HUDCursor.h"
#include "EngineCore/HighLevel/Hud/HUDTemplate.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Terrain/TerrainHeightMap.h"
#include "EngineCore/HighLevel/Xml/XMLTemplate.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

namespace Corvane { namespace EngineCore {

void HighLevelResourceTypes::Register( )
{
    using F = ResourceFactory;
    // The class and its Create are template arguments, so each line names a separate function and
    // carries no state. The type constant and the class must agree: a mismatched pair would
    // compile and make the wrong class for that type.
    F::SetCreateFunction(Resource::kTypeScript,         F::CreateWith<Script, &Script::Create>);
    F::SetCreateFunction(Resource::kTypeXMLTemplate,    F::CreateWith<XMLTemplate, &XMLTemplate::Create>);
    F::SetCreateFunction(Resource::kTypeAIModel,        F::CreateWith<AIModel, &AIModel::Create>);
    F::SetCreateFunction(Resource::kTypeAnimClip,       F::CreateWith<AnimClip, &AnimClip::Create>);
    F::SetCreateFunction(Resource::kTypeAnimBank,       F::CreateWith<AnimBank, &AnimBank::Create>);
    F::SetCreateFunction(Resource::kTypeCursor,         F::CreateWith<HUDCursor, &HUDCursor::Create>);
    F::SetCreateFunction(Resource::kTypeSoundBank,      F::CreateWith<SoundBank, &SoundBank::Create>);
    F::SetCreateFunction(Resource::kTypeHUDTemplate,    F::CreateWith<HUDTemplate, &HUDTemplate::Create>);
    F::SetCreateFunction(Resource::kTypeHeightMap,      F::CreateWith<TerrainHeightMap, &TerrainHeightMap::Create>);
}

}} // namespace Corvane::EngineCore
