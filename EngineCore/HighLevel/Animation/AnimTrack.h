#pragma once
// One kind of motion of a channel: a key curve. The kind (translation, rotation, scale) is the key
// under which the channel keeps the track.

#include "EngineCore/HighLevel/Animation/AnimCurve.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;

class AnimTrack
{
public:
    enum Type : uint32_t
    {
        kTypeTranslation    = 1,
        kTypeRotation       = 2,
        kTypeScale          = 3,
        kTypeCount          = 16,                                   // types 0 to 15 fit the channel's masks
    };

    AnimCurve          &GetCurve    ( )                             { return oCurve; }
    const AnimCurve    &GetCurve    ( ) const                       { return oCurve; }

private:
    friend class AnimChannel;

    bool        Load                ( File &oFile, uint8_t iVersion ) { return oCurve.Load(oFile, iVersion); }
    bool        Save                ( File &oFile ) const           { return oCurve.Save(oFile); }

    AnimCurve   oCurve;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::AnimTrack);
