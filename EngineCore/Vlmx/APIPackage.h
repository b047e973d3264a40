#pragma once
// One package of functions and constants that a plug-in offers to scripts: a global Lua table of
// the package's name whose functions call back into the plug-in.

#include "EngineCore/Vlmx/AIConstant.h"
#include "EngineCore/Vlmx/AIFunction.h"
#include "EngineCore/Vlmx/Export.h"

#include <cstdint>

namespace VLMX {

class VLMX_EXPORT APIPackage
{
public:
    virtual                    ~APIPackage          ( )                 { }     // never called by the engine
    virtual const char         *GetName             ( ) = 0;
    virtual uint32_t            GetFunctionCount    ( ) = 0;
    virtual uint32_t            GetConstantCount    ( ) = 0;
    virtual const AIFunction   *GetFunctionAt       ( uint32_t i ) = 0;  // may be null
    virtual const AIConstant   *GetConstantAt       ( uint32_t i ) = 0;  // may be null
};

} // namespace VLMX
