#include "Platform/Desktop.h"
#include "Platform/Desktop_InProcess.h"

namespace Corvane { namespace EngineCore {

Desktop *Desktop::pInstalled = nullptr;

Desktop *Desktop::GetInstance( )
{
    // Built on first use, so that it is destroyed before the string manager that holds its text.
    static Desktop_InProcess oStandIn;
    return pInstalled ? pInstalled : &oStandIn;
}

void Desktop::Install( Desktop *p )
{
    pInstalled = p;
}

}} // namespace Corvane::EngineCore
