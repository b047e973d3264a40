#pragma once
// The native plug-in callbacks of package "hud", declared from their records
// (AIScriptAPI_HUD_Native.inc) so that the package's record tables can name them. Each reads its
// arguments, calls the operation that the script function calls and pushes the results; the
// definitions are in AIScriptAPI_HUD_Native.cpp. A record that names another function's callback
// (an alias) declares a name that is never defined nor used.

#include "EngineCore/Vlmx/AIVariable.h"

namespace Corvane { namespace EngineCore { namespace HUDNative {

#define VELMO_NATIVE_CALLBACK( Package, Function, Callback ) int Function( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results );
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD_Native.inc"
#undef VELMO_NATIVE_CALLBACK

}}} // namespace Corvane::EngineCore::HUDNative
