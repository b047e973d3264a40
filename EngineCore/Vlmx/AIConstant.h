#pragma once
// A constant that a plug-in package offers to scripts. Plug-in code owns the record; the engine
// only points to it and reads these leading fields (a record may carry more after them).

#include "EngineCore/Vlmx/AIVariable.h"

namespace VLMX {

struct AIConstant
{
    const char         *pName;                  // NUL-terminated; a constant without a name gets no entry in Lua
    AIVariable          oValue;
};

} // namespace VLMX
