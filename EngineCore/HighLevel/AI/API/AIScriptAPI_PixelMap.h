#pragma once
// Package "pixelmap": pixel maps: pixels, pens, brushes and drawing. Its records are added as its functions land.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_PixelMap : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_PixelMap)
};

}} // namespace Corvane::EngineCore
