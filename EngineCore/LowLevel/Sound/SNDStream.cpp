/*
 * Holds a sound stream's settings, its play flags and the two byte buffers between which its codec
 * works. A caller sets the channel count and frequency, opens the stream for decoding or encoding
 * and fills the input; Convert then advances the clock and runs one codec step, which appends to
 * the output. Where both locks are held together, the input lock is taken first, and Convert keeps
 * it for the whole step. The buffer-clearing methods take no lock themselves, so their callers
 * must hold the matching one.
 */
#include "EngineCore/LowLevel/Sound/SNDStream.h"
#include "EngineCore/LowLevel/Sound/SNDConverterThread.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Corvane { namespace EngineCore {

namespace {

bool HasSampleCodec( uint32_t iCodec )
{
    return iCodec == SNDStream::kCodecADPCM || iCodec == SNDStream::kCodecPCM;
}

} // namespace

SNDStream::SNDStream( )
{
}

SNDStream::~SNDStream( )
{
    // Done before the input lock is taken: Convert needs that lock, so a converter waiting for its
    // current pass to end would otherwise be blocked by this thread.
    if (pConverter != nullptr) pConverter->UnregisterStream(this);
    ScopedLock oInputLocked(oInputLock);
    CloseCodec();
}

// ---------------------------------------------------------------------------------------------
// Play state and settings

bool SNDStream::Play( )
{
    // Only the pause bit goes; a stop already requested stays pending until ReallyStop clears it.
    iFlags.fetch_and(~uint32_t(kFlagPaused));
    return true;
}

void SNDStream::Pause( )
{
    iFlags.fetch_or(kFlagPaused);
}

void SNDStream::Stop( )
{
    iFlags.fetch_or(kFlagPaused | kFlagStopWanted);
}

void SNDStream::SetAudioChannelCount( int n )
{
    ScopedLock oInputLocked(oInputLock);
    ScopedLock oOutputLocked(oOutput.oLock);
    // Only the low 8 bits are kept, so 256 becomes 0, which both open methods refuse.
    iChannelCount           = uint8_t(n);
    oOutput.iChannelCount   = uint8_t(n);
}

void SNDStream::SetAudioFrequency( int n )
{
    ScopedLock oInputLocked(oInputLock);
    ScopedLock oOutputLocked(oOutput.oLock);
    // Only the low 16 bits are kept: 96000 would be stored as 30464.
    iFrequency              = uint16_t(n);
    oOutput.iFrequency      = uint16_t(n);
}

void SNDStream::SetAudioPanning( float fLeft, float fRight )
{
    ScopedLock oOutputLocked(oOutput.oLock);
    // 0.5 is stored as 32768. Gains too large for 32 bits saturate in ToInt32.
    iLeftPan    = ToInt32(fLeft * 65536.0f);
    iRightPan   = ToInt32(fRight * 65536.0f);
}

void SNDStream::GetAudioPanning( float &fLeft, float &fRight )
{
    ScopedLock oOutputLocked(oOutput.oLock);
    fLeft   = float(iLeftPan) / 65536.0f;
    fRight  = float(iRightPan) / 65536.0f;
}

// ---------------------------------------------------------------------------------------------
// Queries

int SNDStream::GetAudioChannelCount( ) const
{
    return HasSampleCodec(iCodec) ? iChannelCount : 0;
}

int SNDStream::GetAudioFrequency( ) const
{
    return HasSampleCodec(iCodec) ? iFrequency : 0;
}

float SNDStream::GetPlaybackCursorInSeconds( )
{
    ScopedLock oInputLocked(oInputLock);
    return HasSampleCodec(iCodec) ? fCursor : 0.0f;
}

float SNDStream::GetPlaybackProgress( )
{
    ScopedLock oInputLocked(oInputLock);
    const uint32_t iSize = oInput.GetDataSize();
    if (!HasSampleCodec(iCodec) || iSize == 0) return 0.0f;
    // The read offset can pass the input's size: 300 of 200 gives 1.5, reported as 0.99. The ratio
    // covers only what the buffer holds now, so it drops back when consumed input is cleared.
    return std::min(float(iInputReadOffset) / float(iSize), 0.99f);
}

float SNDStream::GetBufferringProgress( ) const
{
    return HasSampleCodec(iCodec) ? 1.0f : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Codecs. PCM decoding has the same conditions as ADPCM and would be tried only after ADPCM failed,
// so it is never chosen here; the Ogg codec cannot be opened.

bool SNDStream::OpenStreamForDecode( const char *, bool bFlag )
{
    ScopedLock oInputLocked(oInputLock);
    ScopedLock oOutputLocked(oOutput.oLock);
    // The offset and the output description are reset even when the open is then refused.
    iInputReadOffset        = 0;
    oOutput.iChannelCount   = iChannelCount;
    oOutput.iFrequency      = iFrequency;
    if (!bFlag || iChannelCount == 0 || iFrequency == 0) return false;
    iCodec = kCodecADPCM;
    ResetCodecState();
    // One second of 16-bit mono, 32000 bytes at 16000 Hz. Longer output is handled by GrowOutput.
    oOutput.oBuffer.Reserve(2u * iFrequency);
    iFlags.fetch_and(~uint32_t(kFlagClosed));
    // Added to the existing bits, so a mix request made earlier through SetTask survives.
    iTaskBits.fetch_or(kTaskDecode);
    return true;
}

bool SNDStream::OpenStreamForEncode( const char *, bool bFlag )
{
    ScopedLock oInputLocked(oInputLock);
    ScopedLock oOutputLocked(oOutput.oLock);
    iInputReadOffset = 0;
    if (!bFlag || iChannelCount == 0 || iFrequency == 0 || fEncodeQuality == 0.0f) return false;
    iCodec = kCodecADPCM;
    ResetCodecState();
    oOutput.oBuffer.Reserve(iFrequency);
    aWork.Reserve(iFrequency);
    // The encoder takes no block while this bit is set, so a stream finished earlier must have it
    // cleared.
    iFlags.fetch_and(~uint32_t(kFlagClosed));
    iTaskBits.fetch_or(kTaskEncode);
    return true;
}

// A codec opened again starts a new voice: a block counter left in the middle of a block would put
// the first header in the wrong place.
void SNDStream::ResetCodecState( )
{
    iPredictor      = 0;
    iStepIndex      = 0;
    iBlockCounter   = 0;
    // Zero makes the first decode step only note the input and align the cursor with the clock;
    // samples come from a later step.
    iPendingInput   = 0;
}

void SNDStream::CloseCodec( )
{
    iCodec              = kCodecNone;
    iInputReadOffset    = 0;
    aWork.RemoveAll(true, true);
}

void SNDStream::ReallyStop( )
{
    // A closed stream skips all of this and keeps its unread output; only the stop request is
    // cleared.
    if ((iFlags.load() & kFlagClosed) == 0)
    {
        if (pConverter != nullptr) pConverter->UnregisterStream(this);
        {
            ScopedLock oInputLocked(oInputLock);
            fClock = 0.0f;
            CloseCodec();
        }
        ScopedLock oOutputLocked(oOutput.oLock);
        // Passing exactly the current size empties the buffer and leaves no skip owed.
        ClearOutputAudioBuffer(oOutput.oBuffer.GetDataSize());
    }
    iFlags.fetch_and(~uint32_t(kFlagStopWanted));
}

// ---------------------------------------------------------------------------------------------
// Input and output

void SNDStream::ClearInputAudioBuffer( )
{
    if (iInputReadOffset == 0) return;
    const uint32_t iSize = oInput.GetDataSize();
    if (iInputReadOffset < iSize)
    {
        // With 100 bytes held and 60 read, 40 remain and the offset returns to 0.
        oInput.RemoveLeft(iInputReadOffset);
        iInputReadOffset = 0;
    }
    else
    {
        // With 100 bytes held and an offset of 130, the input is emptied and 30 stays owed, so the
        // next 30 bytes to arrive are passed over.
        iInputReadOffset -= iSize;
        oInput.Empty(false);
    }
}

// Dropping at least the whole output leaves a decoded stream owing the bytes beyond it: the skip.
void SNDStream::ClearOutputAudioBuffer( uint32_t n )
{
    Buffer &o = oOutput.oBuffer;
    const uint32_t iSize = o.GetDataSize();
    if (n < iSize)
    {
        o.RemoveLeft(n);
        iOutputSkip = 0;
        return;
    }
    if (bDecoded)
    {
        // With 100 bytes held and 20 already owed, dropping 150 leaves 30 owed. The sum is 64-bit
        // so that it cannot wrap.
        const uint64_t iHeld = uint64_t(iOutputSkip) + iSize;
        if (iSize == 0)         iOutputSkip = n;
        else if (n > iHeld)     iOutputSkip = uint32_t(n - iHeld);
        else                    iOutputSkip = 0;
    }
    o.Empty(false);
    iOutputPeak = 0;
}

bool SNDStream::GrowOutput( Buffer &o, uint64_t iSize )
{
    if (iSize > 0xFFFFFFFFull) return false;
    if (iSize <= o.GetCapacity()) return true;
    // Appends come a little at a time: doubling keeps them from copying the whole buffer each time.
    const uint64_t iDouble = uint64_t(o.GetCapacity()) * 2;
    // A capacity of 1000 that must hold 1010 becomes 2000, while a need of 5000 gets 5000.
    return o.Reserve(uint32_t(std::min<uint64_t>(std::max(iSize, iDouble), 0xFFFFFFFFull)));
}

// ---------------------------------------------------------------------------------------------
// Conversion

void SNDStream::Convert( float fDt )
{
    ScopedLock oInputLocked(oInputLock);
    fClock += fDt;
    // Read once, so both tests see the same bits. Decoding wins when both are set.
    const uint32_t iTask = iTaskBits.load();
    if (iTask & kTaskDecode)
    {
        if (iCodec == kCodecADPCM)      DecodeADPCM();
        else if (iCodec == kCodecPCM)   DecodePCM();
    }
    else if ((iTask & kTaskEncode) && iCodec == kCodecADPCM)
    {
        EncodeADPCM();
    }
}

// Raw samples: all pending input goes to the output as it is.
void SNDStream::DecodePCM( )
{
    if (iFlags.load() & (kFlagClosed | kFlagWaiting)) return;
    const uint32_t iSize = oInput.GetDataSize();
    // Also catches an offset beyond the size, which would wrap the subtraction below.
    if (iInputReadOffset >= iSize) return;
    const uint32_t n = iSize - iInputReadOffset;
    ScopedLock oOutputLocked(oOutput.oLock);
    Buffer &o = oOutput.oBuffer;
    // On failure the offset has not moved, so the same bytes are tried again at the next step.
    if (!GrowOutput(o, uint64_t(o.GetDataSize()) + n) || !o.AddData(n, oInput.GetData() + iInputReadOffset)) return;
    iInputReadOffset += n;
    // Whole seconds only: a chunk shorter than a second leaves the cursor where it was.
    const uint32_t iBytesPerSecond = uint32_t(iChannelCount) * iFrequency * 2u;
    if (iBytesPerSecond != 0) fCursor += float(n / iBytesPerSecond);
}

// ---------------------------------------------------------------------------------------------
// Conversions

int32_t SNDStream::ToInt32( double f )
{
    // NaN is the only value unequal to itself. It and the out-of-range values must be caught
    // before the cast, whose result would be undefined for them.
    if (!(f == f)) return 0;
    if (f >= 2147483647.0) return INT32_MAX;
    if (f <= -2147483648.0) return INT32_MIN;
    return int32_t(f);
}

}} // namespace Corvane::EngineCore
