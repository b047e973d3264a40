#pragma once
// An audio back-end that a native plug-in offers to the sound device. The device only names,
// starts and stops it; no sound goes through it.

#include "EngineCore/Vlmx/Export.h"

namespace VLMX {

class VLMX_EXPORT AudioBackend
{
public:
    virtual            ~AudioBackend        ( )                         { }     // never called by the engine
    virtual const char *GetName             ( ) = 0;                    // may be null or empty: never made current by name
    virtual bool        Initialize          ( ) = 0;
    virtual void        Shutdown            ( ) = 0;
};

} // namespace VLMX
