#include "Platform/OpenAL/SoundLibraryMessages.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

namespace Corvane { namespace EngineCore {

namespace {

// libasound's error handler and the functions that set it and word an error code, declared here:
// the library is opened at run time, so the program needs neither it nor its headers.
typedef void        (*AlsaErrorHandler)     ( const char *pFile, int iLine, const char *pFunction, int iError, const char *pFormat, ... );
typedef int         (*AlsaSetErrorHandler)  ( AlsaErrorHandler pHandler );
typedef const char *(*AlsaStrError)         ( int iError );

constexpr int kSoundCategory = 7;
AlsaStrError pAlsaStrError = nullptr;                                // set before the handler is

// One ALSA message, as ALSA's own handler writes it to standard error, into the log
void LogAlsaMessage( const char *pFile, int iLine, const char *pFunction, int iError, const char *pFormat, ... )
{
    char aText[1024] = { };
    if (pFormat != nullptr)
    {
        va_list a;
        va_start(a, pFormat);
        if (std::vsnprintf(aText, sizeof(aText), pFormat, a) < 0) aText[0] = 0;
        va_end(a);
    }
    const char *pReason = iError != 0 && pAlsaStrError != nullptr ? pAlsaStrError(iError) : nullptr;
    Log::MessageF(kSoundCategory, "ALSA lib %s:%i:(%s) %s%s%s", pFile ? pFile : "", iLine, pFunction ? pFunction : "", aText,
                  pReason ? ": " : "", pReason ? pReason : "");
}

void PrepareOnce( )
{
    // OpenAL Soft: silent unless the user chose its level or its log file
    if (std::getenv("ALSOFT_LOGLEVEL") == nullptr && std::getenv("ALSOFT_LOGFILE") == nullptr) ::setenv("ALSOFT_LOGLEVEL", "0", 0);

    // ALSA: loaded now (it stays loaded, so the libraries that open it later share its handler)
    void *h = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) return;                                       // no ALSA: nothing of it to route
    pAlsaStrError = reinterpret_cast<AlsaStrError>(::dlsym(h, "snd_strerror"));
    if (auto pSet = reinterpret_cast<AlsaSetErrorHandler>(::dlsym(h, "snd_lib_error_set_handler"))) pSet(LogAlsaMessage);
}

} // namespace

void SoundLibraryMessages::Prepare( )
{
    static std::once_flag oOnce;
    std::call_once(oOnce, PrepareOnce);
}

}} // namespace Corvane::EngineCore
