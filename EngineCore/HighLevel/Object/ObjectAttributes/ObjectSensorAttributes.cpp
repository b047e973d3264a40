#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"

namespace Corvane { namespace EngineCore {

bool ObjectSensorAttributes::Load( File &oFile, uint8_t )
{
    return SkipSection(oFile);
}

bool ObjectSensorAttributes::Save( File &oFile ) const
{
    return SaveEmptySection(oFile);
}

bool ObjectSensorAttributes::ComputeBoundingBox( Box & ) const
{
    return false;
}

}} // namespace Corvane::EngineCore
