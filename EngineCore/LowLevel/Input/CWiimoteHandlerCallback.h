#pragma once
// What a Wii remote reader calls after every report it handled, on its own thread.

namespace Corvane { namespace EngineCore {

class Wiimote;

class CWiimoteHandlerCallback
{
public:
    virtual            ~CWiimoteHandlerCallback ( )         { }
    virtual void        OnReport                ( Wiimote &oRemote ) = 0;   // the remote's state after the report
};

}} // namespace Corvane::EngineCore
