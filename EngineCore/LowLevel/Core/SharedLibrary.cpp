/*
 * Opens a library through the Posix layer, records its folder and looks up its exports. Open first
 * closes what was open and the destructor closes too, so one object holds at most one library.
 */
#include "EngineCore/LowLevel/Core/SharedLibrary.h"

#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "Platform/Posix/SharedLibrary_Posix.h"

namespace Corvane { namespace EngineCore {

SharedLibrary::~SharedLibrary( )
{
    Close();
    sFolder.Empty();
}

bool SharedLibrary::Open( const String &sPath )
{
    Close();
    // Close leaves the handle of the own module in place, so it is cleared here before the new
    // attempt.
    pHandle = nullptr;
    bSelf   = false;
    if (sPath.IsEmpty())
    {
        pHandle = SharedLibrary_Posix::OpenSelf();
        bSelf   = pHandle != nullptr;
        return bSelf;
    }

    String sConverted(sPath);
    FileUtils::ConvertToValidFileName(sConverted);

    // The folder is recorded for the caller; it is not added to any search path.
    const char *p = sPath.GetBuffer();
    int32_t iSeparator = -1;
    for (uint32_t i = 0; i < sPath.GetLength(); ++i)
        if (p[i] == '/' || p[i] == '\\') iSeparator = int32_t(i);
    // "/opt/a/x.so" has its last separator at index 6 and gives "/opt/a"; with the separator at 0,
    // or none, the folder stays empty.
    if (iSeparator > 0) sFolder.AddData(uint32_t(iSeparator), p);

    pHandle = SharedLibrary_Posix::Open(sConverted.GetSafeBuffer());
    return pHandle != nullptr;
}

void SharedLibrary::Close( )
{
    if (pHandle && !bSelf)
    {
        SharedLibrary_Posix::Close(pHandle);
        pHandle = nullptr;
    }
    sFolder.Empty();
}

void *SharedLibrary::GetSymbol( const String &sName ) const
{
    if (pHandle == nullptr || sName.IsEmpty()) return nullptr;
    return SharedLibrary_Posix::GetSymbol(pHandle, sName.GetBuffer());
}

}} // namespace Corvane::EngineCore
