#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectOccluderAttributes.h"

namespace Corvane { namespace EngineCore {

bool ObjectOccluderAttributes::Load( File &oFile, uint8_t )
{
    return SkipSection(oFile);
}

bool ObjectOccluderAttributes::Save( File &oFile ) const
{
    return SaveEmptySection(oFile);
}

bool ObjectOccluderAttributes::ComputeBoundingBox( Box & ) const
{
    return false;
}

}} // namespace Corvane::EngineCore
