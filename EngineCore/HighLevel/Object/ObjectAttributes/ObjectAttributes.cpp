#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/File.h"

namespace Corvane { namespace EngineCore {

bool ObjectAttributes::Copy( const Object * )
{
    return true;
}

bool ObjectAttributes::SearchReferencedResources( Resource::Type, Array<ResourceRef, 0> &, bool, bool ) const
{
    return false;
}

bool ObjectAttributes::SearchReferencedObjectModels( uint32_t, Array<ObjectModel *, 0> & ) const
{
    return false;
}

bool ObjectAttributes::SkipSection( File &oFile )
{
    if (!oFile.BeginReadSection()) return false;
    return oFile.EndReadSection();
}

bool ObjectAttributes::SaveEmptySection( File &oFile )
{
    if (!oFile.BeginWriteSection()) return false;
    return oFile.EndWriteSection();
}

}} // namespace Corvane::EngineCore
