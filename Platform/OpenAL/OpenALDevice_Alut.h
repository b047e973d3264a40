#pragma once
// The platform's default OpenAL output, opened by freealut, with the default capture device.
// Tests script the capture instead through a seam that only test programs set: with a scripted
// capture file, opening the capture reads that file (signed 16-bit little-endian mono samples,
// taken as being at the frequency asked), and each poll of a started capture finds the next
// kTestCaptureBlock samples of it ready (the rest at the end), until it is used up.

#include "Platform/OpenALDevice.h"

#include <cstddef>
#include <vector>

typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

namespace Corvane { namespace EngineCore {

class OpenALDevice_Alut : public OpenALDevice
{
public:
    bool        Open                    ( ) override;
    void        Close                   ( ) override;
    bool        HasExtension            ( const char *pName ) override;
    const char *GetOutputSpecifier      ( ) override;
    const char *GetCaptureSpecifier     ( ) override;
    int32_t     GetMaxAuxiliarySends    ( ) override;
    void        SuspendContext          ( bool bSuspend ) override;
    uint32_t    CreateBufferFromFileImage( const void *pData, int32_t iSize, int32_t &iError ) override;
    bool        OpenCapture             ( uint32_t iFrequency, uint32_t iBufferSamples ) override;
    void        CloseCapture            ( ) override;
    bool        IsCaptureOpen           ( ) const override      { return pCapture != nullptr || bTestCapture; }
    void        StartCapture            ( ) override;
    void        StopCapture             ( ) override;
    int32_t     GetCapturedSampleCount  ( ) override;
    void        ReadCapturedSamples     ( void *pOut, int32_t n ) override;

    static constexpr uint32_t kTestCaptureBlock = 1024;        // samples ready at each poll of a scripted capture

    // Test seam: the file that later captures read instead of a microphone; null or empty for none
    static void SetScriptedCaptureFile  ( const char *pPath );

protected:
    ALCdevice  *pDevice     = nullptr;                          // of the current context, while open
    ALCcontext *pContext    = nullptr;
    ALCdevice  *pCapture    = nullptr;
    bool        bTestCapture = false;                       // the capture reads the scripted file
    bool        bTestCaptureStarted = false;
    std::vector<uint8_t> aTestCapture;                      // its bytes, whole samples only
    size_t      iTestCaptureRead = 0;                       // bytes handed out
};

}} // namespace Corvane::EngineCore
