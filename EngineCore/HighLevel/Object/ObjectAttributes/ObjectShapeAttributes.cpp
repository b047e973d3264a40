#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"

namespace Corvane { namespace EngineCore {

bool ObjectShapeAttributes::Load( File &oFile, uint8_t )
{
    return SkipSection(oFile);
}

bool ObjectShapeAttributes::Save( File &oFile ) const
{
    return SaveEmptySection(oFile);
}

bool ObjectShapeAttributes::ComputeBoundingBox( Box & ) const
{
    return false;
}

}} // namespace Corvane::EngineCore
