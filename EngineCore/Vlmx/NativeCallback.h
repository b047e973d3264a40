#pragma once
// The one form of every engine function offered to native code and of every plug-in function:
// (argument count, first argument value, first result value) -> number of results written.

#include "EngineCore/Vlmx/AIVariable.h"

namespace VLMX {

typedef int (*NativeCallback)( int iArgumentCount, const AIVariable *pArguments, AIVariable *pResults );

} // namespace VLMX
