#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectReflectorAttributes.h"

namespace Corvane { namespace EngineCore {

bool ObjectReflectorAttributes::Load( File &oFile, uint8_t )
{
    return SkipSection(oFile);
}

bool ObjectReflectorAttributes::Save( File &oFile ) const
{
    return SaveEmptySection(oFile);
}

bool ObjectReflectorAttributes::ComputeBoundingBox( Box & ) const
{
    return false;
}

}} // namespace Corvane::EngineCore
