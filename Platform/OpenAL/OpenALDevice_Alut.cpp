/*
 * Borrows the context and device that freealut creates, so pContext and pDevice are set or null
 * together and alutExit is what releases them. Capture runs apart from the output, on its own ALC
 * device or on bytes loaded from a scripted file. Both kinds go through the same start, count,
 * read and stop methods, which branch on bTestCapture. OpenCapture chooses the kind, and
 * CloseCapture resets the state of both.
 */
#include "Platform/OpenAL/OpenALDevice_Alut.h"
#include "Platform/OpenAL/SoundLibraryMessages.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace Corvane { namespace EngineCore {

OpenALDevice *OpenALDevice::GetDefault( )
{
    // Built on the first call and kept until the program ends; callers share this one object and
    // must not delete it.
    static OpenALDevice_Alut oDevice;
    return &oDevice;
}

bool OpenALDevice_Alut::Open( )
{
    // An open device stays as it is, so alutInit is not run a second time.
    if (pContext != nullptr) return true;
    SoundLibraryMessages::Prepare();
    if (!alutInit(nullptr, nullptr)) return false;
    pContext    = alcGetCurrentContext();
    pDevice     = pContext != nullptr ? alcGetContextsDevice(pContext) : nullptr;
    if (pDevice == nullptr)
    {
        // alutInit has succeeded by now, so it is undone here; otherwise the next Open would fail
        // on a freealut that is already initialised.
        alutExit();
        pContext = nullptr;
        return false;
    }
    return true;
}

void OpenALDevice_Alut::Close( )
{
    // Capture can be open while the output is not, so it is closed before the early return below.
    CloseCapture();
    if (pContext == nullptr) return;
    alutExit();
    pContext    = nullptr;
    pDevice     = nullptr;
}

bool OpenALDevice_Alut::HasExtension( const char *pName )
{
    return pDevice != nullptr && alcIsExtensionPresent(pDevice, pName) == ALC_TRUE;
}

const char *OpenALDevice_Alut::GetOutputSpecifier( )
{
    SoundLibraryMessages::Prepare();
    return alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
}

const char *OpenALDevice_Alut::GetCaptureSpecifier( )
{
    SoundLibraryMessages::Prepare();
    return alcGetString(nullptr, ALC_CAPTURE_DEFAULT_DEVICE_SPECIFIER);
}

int32_t OpenALDevice_Alut::GetMaxAuxiliarySends( )
{
    constexpr ALCenum kMaxAuxiliarySends = 0x20003;                 // ALC_MAX_AUXILIARY_SENDS of the EFX extension
    ALCint n = 0;
    if (pDevice != nullptr) alcGetIntegerv(pDevice, kMaxAuxiliarySends, 1, &n);
    // A device without EFX leaves an error behind; reading it here clears it for later checks, and
    // n is still 0 then.
    alcGetError(pDevice);
    return n;
}

void OpenALDevice_Alut::SuspendContext( bool bSuspend )
{
    if (pContext == nullptr) return;
    if (bSuspend)
    {
        // pContext is kept while no context is current, which lets the other branch bring the same
        // one back.
        alcMakeContextCurrent(nullptr);
        alcSuspendContext(pContext);
    }
    else
    {
        alcMakeContextCurrent(pContext);
        alcProcessContext(pContext);
    }
}

uint32_t OpenALDevice_Alut::CreateBufferFromFileImage( const void *pData, int32_t iSize, int32_t &iError )
{
    // Drops any older freealut error, so that the code read after a failure belongs to this load.
    alutGetError();
    const ALuint iBuffer = alutCreateBufferFromFileImage(pData, iSize);
    iError = iBuffer == AL_NONE ? int32_t(alutGetError()) : 0;
    return iBuffer;
}

// The scripted capture's file, set by test programs only
static std::mutex oScriptedCaptureLock;
static std::string sScriptedCaptureFile;

void OpenALDevice_Alut::SetScriptedCaptureFile( const char *pPath )
{
    std::lock_guard<std::mutex> oGuard(oScriptedCaptureLock);
    sScriptedCaptureFile = pPath ? pPath : "";
}

// The scripted capture: the whole file, whole samples only; false when it cannot be read
static bool ReadTestCaptureFile( const char *pPath, std::vector<uint8_t> &aOut )
{
    aOut.clear();
    std::FILE *f = std::fopen(pPath, "rb");
    if (f == nullptr) return false;
    uint8_t a[4096];
    // fread returns 0 both at the end and on an error, so ferror has to tell the two apart
    // afterwards.
    for (size_t n; (n = std::fread(a, 1, sizeof(a), f)) > 0; ) aOut.insert(aOut.end(), a, a + n);
    const bool bRead = std::ferror(f) == 0;
    std::fclose(f);
    // Clears the lowest bit of the size: 4097 bytes become 4096, which is 2048 samples.
    aOut.resize(aOut.size() & ~size_t(1));
    return bRead;
}

bool OpenALDevice_Alut::OpenCapture( uint32_t iFrequency, uint32_t iBufferSamples )
{
    CloseCapture();
    std::string sScripted;
    {
        std::lock_guard<std::mutex> oGuard(oScriptedCaptureLock);
        // Copied under the lock, so the file is read without holding it and a later change of path
        // does not touch this capture.
        sScripted = sScriptedCaptureFile;
    }
    if (!sScripted.empty())
    {
        // A file that cannot be read fails the open; there is no fall back to the real device. An
        // empty file opens with no samples.
        bTestCapture = ReadTestCaptureFile(sScripted.c_str(), aTestCapture);
        return bTestCapture;
    }
    SoundLibraryMessages::Prepare();
    const char *pName = alcGetString(nullptr, ALC_CAPTURE_DEFAULT_DEVICE_SPECIFIER);
    pCapture = alcCaptureOpenDevice(pName, ALCuint(iFrequency), AL_FORMAT_MONO16, ALCsizei(iBufferSamples));
    return pCapture != nullptr;
}

void OpenALDevice_Alut::CloseCapture( )
{
    bTestCapture = bTestCaptureStarted = false;
    aTestCapture.clear();
    iTestCaptureRead = 0;
    if (pCapture == nullptr) return;
    alcCaptureCloseDevice(pCapture);
    pCapture = nullptr;
}

void OpenALDevice_Alut::StartCapture( )
{
    // The read position is not reset, so a start after a stop carries on where reading ended.
    bTestCaptureStarted = bTestCapture;
    if (pCapture != nullptr) alcCaptureStart(pCapture);
}

void OpenALDevice_Alut::StopCapture( )
{
    bTestCaptureStarted = false;
    if (pCapture != nullptr) alcCaptureStop(pCapture);
}

int32_t OpenALDevice_Alut::GetCapturedSampleCount( )
{
    if (bTestCapture)
    {
        // With 5000 bytes (2500 samples) and each poll read in full, the counts are 1024, 1024,
        // 452, then 0. Polling alone moves nothing on.
        const size_t iLeft = bTestCaptureStarted ? (aTestCapture.size() - iTestCaptureRead) / 2 : 0;
        return int32_t(iLeft < kTestCaptureBlock ? iLeft : kTestCaptureBlock);
    }
    ALCint n = 0;
    if (pCapture != nullptr) alcGetIntegerv(pCapture, ALC_CAPTURE_SAMPLES, 1, &n);
    return n;
}

void OpenALDevice_Alut::ReadCapturedSamples( void *pOut, int32_t n )
{
    if (bTestCapture)
    {
        const size_t iBytes = n > 0 ? size_t(n) * 2 : 0;
        // A request for more than is left copies nothing and leaves pOut as it was. Since reads
        // stop at the end, the subtraction cannot go below zero.
        if (!bTestCaptureStarted || iBytes > aTestCapture.size() - iTestCaptureRead) return;
        std::memcpy(pOut, aTestCapture.data() + iTestCaptureRead, iBytes);
        iTestCaptureRead += iBytes;
        return;
    }
    if (pCapture != nullptr && n > 0) alcCaptureSamples(pCapture, pOut, n);
}

}} // namespace Corvane::EngineCore
