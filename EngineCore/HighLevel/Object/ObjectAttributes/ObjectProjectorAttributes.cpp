#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectProjectorAttributes.h"

namespace Corvane { namespace EngineCore {

bool ObjectProjectorAttributes::Load( File &oFile, uint8_t )
{
    return SkipSection(oFile);
}

bool ObjectProjectorAttributes::Save( File &oFile ) const
{
    return SaveEmptySection(oFile);
}

bool ObjectProjectorAttributes::ComputeBoundingBox( Box & ) const
{
    return false;
}

}} // namespace Corvane::EngineCore
