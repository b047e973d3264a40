#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectColliderAttributes.h"

namespace Corvane { namespace EngineCore {

bool ObjectColliderAttributes::Load( File &oFile, uint8_t )
{
    return SkipSection(oFile);
}

bool ObjectColliderAttributes::Save( File &oFile ) const
{
    return SaveEmptySection(oFile);
}

bool ObjectColliderAttributes::ComputeBoundingBox( Box & ) const
{
    return false;
}

}} // namespace Corvane::EngineCore
