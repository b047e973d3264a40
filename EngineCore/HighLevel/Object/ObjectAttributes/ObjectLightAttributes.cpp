#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"

namespace Corvane { namespace EngineCore {

bool ObjectLightAttributes::Load( File &oFile, uint8_t )
{
    return SkipSection(oFile);
}

bool ObjectLightAttributes::Save( File &oFile ) const
{
    return SaveEmptySection(oFile);
}

bool ObjectLightAttributes::ComputeBoundingBox( Box & ) const
{
    return false;
}

}} // namespace Corvane::EngineCore
