#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"

namespace Corvane { namespace EngineCore {

bool ObjectSfxAttributes::Load( File &oFile, uint8_t )
{
    return SkipSection(oFile);
}

bool ObjectSfxAttributes::Save( File &oFile ) const
{
    return SaveEmptySection(oFile);
}

bool ObjectSfxAttributes::ComputeBoundingBox( Box & ) const
{
    return false;
}

}} // namespace Corvane::EngineCore
