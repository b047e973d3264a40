#pragma once
// A function that a plug-in package offers to scripts. Plug-in code owns the record; the engine
// only points to it and reads these leading fields (a record may carry more after them).

#include "EngineCore/Vlmx/NativeCallback.h"

namespace VLMX {

struct AIFunction
{
    const char         *pName;                  // NUL-terminated function name
    NativeCallback      pCallback;              // may be null
};

} // namespace VLMX
