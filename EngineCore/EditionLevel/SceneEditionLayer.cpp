/*
 * Copies one layer into another, for assignment and, through it, for the copy constructor.
 */
#include "EngineCore/EditionLevel/SceneEditionLayer.h"

namespace Corvane { namespace EngineCore {

SceneEditionLayer &SceneEditionLayer::operator=( const SceneEditionLayer &o )
{
    // Self-assignment would otherwise empty the ID list before appending it.
    if (this == &o) return *this;
    sName = o.sName;
    oColor = o.oColor;
    iFlags = o.iFlags;
    aObjectIDs.RemoveAll(false);
    aObjectIDs.Append(o.aObjectIDs);
    return *this;
}

}} // namespace Corvane::EngineCore
