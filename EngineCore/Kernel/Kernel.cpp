#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/StartupOrder.h"
#include "EngineCore/LowLevel/Core/Thread.h"

namespace Corvane { namespace EngineCore {

// Constructed right after the string manager and before the engine's other statics, so that its
// strings go back to live string pools when it is destroyed at exit.
VELMO_STARTUP(VELMO_STARTUP_STEP_KERNEL) Kernel Kernel::oTheKernel;

Kernel::Kernel( )
{
    iMainThreadID = Thread::GetCallingThreadID();
}

Kernel::~Kernel( )
{
}

void Kernel::SetWorkPath( const String &sPath )
{
    sWorkPath = sPath;
    if (sWorkPath.IsEmpty()) return;
    const char c = sWorkPath.GetAt(sWorkPath.GetLength() - 1);
    if (c != '/' && c != '\\') sWorkPath += '/';
}

const String &Kernel::GetPackName( ) const
{
    static const String sNone;
    return aPackNames.IsEmpty() ? sNone : aPackNames.GetLast();
}

}} // namespace Corvane::EngineCore
