#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectColliderAttributes.h"

namespace Corvane { namespace EngineCore {

void ObjectColliderAttributes::RemoveSceneStaticGeomID( uint32_t iID )
{
    for (uint32_t i = 0; i < aSceneStaticGeomIDs.GetCount(); ++i)
        if (aSceneStaticGeomIDs[i] == iID)
        {
            aSceneStaticGeomIDs.RemoveAt(i);
            return;
        }
}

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
