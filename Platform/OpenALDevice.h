#pragma once
// The OpenAL output device and context that the OpenAL sound back-end plays through, the capture
// device, and freealut's sound file loader. The back-end makes its own al* calls on the current
// context; everything that needs the ALC or freealut headers is reached through this class, so that
// tests can open a loopback device (rendered on demand) or a capture device of their own.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class OpenALDevice
{
public:
    virtual            ~OpenALDevice            ( )             { }

    // Output
    virtual bool        Open                    ( ) = 0;        // a device and a current context; false when none opens
    virtual void        Close                   ( ) = 0;        // context, device and freealut released
    virtual bool        HasExtension            ( const char *pName ) = 0;  // an ALC extension of the open device
    virtual const char *GetOutputSpecifier      ( ) = 0;        // the default output device; null when unknown
    virtual const char *GetCaptureSpecifier     ( ) = 0;        // the default capture device; null when unknown
    virtual int32_t     GetMaxAuxiliarySends    ( ) = 0;        // 0 when unknown
    virtual void        SuspendContext          ( bool bSuspend ) = 0;  // no context current and suspended, or current and processing

    // freealut's loader (RIFF WAVE, Sun AU and raw files): a buffer, or 0 with freealut's error code
    virtual uint32_t    CreateBufferFromFileImage( const void *pData, int32_t iSize, int32_t &iError ) = 0;

    // Capture of signed 16-bit mono samples
    virtual bool        OpenCapture             ( uint32_t iFrequency, uint32_t iBufferSamples ) = 0;  // the default capture device
    virtual void        CloseCapture            ( ) = 0;
    virtual bool        IsCaptureOpen           ( ) const = 0;
    virtual void        StartCapture            ( ) = 0;
    virtual void        StopCapture             ( ) = 0;
    virtual int32_t     GetCapturedSampleCount  ( ) = 0;        // samples ready
    virtual void        ReadCapturedSamples     ( void *pOut, int32_t n ) = 0;  // n ready samples, 2n bytes

    // The device of the platform's default output (freealut opens it)
    static OpenALDevice *GetDefault             ( );
};

}} // namespace Corvane::EngineCore
