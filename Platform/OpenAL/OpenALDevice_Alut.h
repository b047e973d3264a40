#pragma once
// The platform's default OpenAL output, opened by freealut, with the default capture device.

#include "Platform/OpenALDevice.h"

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
    bool        IsCaptureOpen           ( ) const override      { return pCapture != nullptr; }
    void        StartCapture            ( ) override;
    void        StopCapture             ( ) override;
    int32_t     GetCapturedSampleCount  ( ) override;
    void        ReadCapturedSamples     ( void *pOut, int32_t n ) override;

protected:
    ALCdevice  *pDevice     = nullptr;                          // of the current context, while open
    ALCcontext *pContext    = nullptr;
    ALCdevice  *pCapture    = nullptr;
};

}} // namespace Corvane::EngineCore
