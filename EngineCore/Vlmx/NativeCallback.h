#pragma once
// The one form of every engine function offered to native code and of every plug-in function:
// (argument count, first argument value, first result value) -> number of results written.

#include "EngineCore/Vlmx/AIVariable.h"

#include <cstdint>

namespace VLMX {

// Room the engine gives a callback's results: no callback writes more, and a plug-in function
// called from a script has this many values for its arguments and for its results.
constexpr uint32_t kMaxResultCount = 32;

typedef int (*NativeCallback)( int iArgumentCount, const AIVariable *pArguments, AIVariable *pResults );

} // namespace VLMX
