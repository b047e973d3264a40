#pragma once
// The attributes of an object that is a projected texture. Their data comes with their own kind; until
// then the kind gives no bounding box and its file section is skipped on reading and written empty.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"

namespace Corvane { namespace EngineCore {

class ObjectProjectorAttributes : public ObjectAttributes
{
public:
    bool        Load            ( File &oFile, uint8_t iRecordVersion ) override;
    bool        Save            ( File &oFile ) const override;
    bool        ComputeBoundingBox( Box &oBox ) const override;    // false: no box of its own yet
};

}} // namespace Corvane::EngineCore
