#pragma once
// Test access to voice streams and the converter: a stream whose codec state can be read and set,
// and a converter whose thread does nothing, so that a test (or a fuzz target) runs the passes itself
// with exact clock steps.

#include "EngineCore/LowLevel/Sound/SNDConverterThread.h"
#include "EngineCore/LowLevel/Sound/SNDStream.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace VelmoTest {

// The samples an encoded voice carries: a 4-byte header (0x55 first) before each 256 data bytes,
// two samples a data byte; -1 when a header is missing
inline int64_t EncodedSampleCount( const uint8_t *p, size_t iSize )
{
    int64_t iData = 0;
    for (size_t i = 0; i < iSize; )
    {
        if (p[i] != 0x55 || iSize - i < 5) return -1;
        const size_t n = iSize - i - 4 < 256 ? iSize - i - 4 : 256;
        iData += int64_t(n);
        i += 4 + n;
    }
    return 2 * iData;
}

class StreamProbe : public Corvane::EngineCore::SNDStream
{
public:
    typedef Corvane::EngineCore::SNDStream SNDStream;

    // A mono stream with the task, frequency and codec given, as registration or an open leaves it
    static void Setup( SNDStream &s, uint32_t iTask, int iFrequency, float fQuality = 0.0f )
    {
        s.SetTask(iTask);
        s.SetAudioChannelCount(1);
        s.SetAudioFrequency(iFrequency);
        s.SetAudioEncodeQuality(fQuality);
    }

    // Input: bytes, or signed 16-bit samples little-endian
    void    AddInput( const std::vector<uint8_t> &a )               { LockInputAudioBuffer(); GetInputAudioBuffer().AddData(uint32_t(a.size()), a.data()); UnlockInputAudioBuffer(); }
    void    AddSamples( const std::vector<int16_t> &a )             { AddInput(Bytes(a)); }
    std::vector<uint8_t> Output( )
    {
        LockOutputAudioBuffer();
        const Corvane::EngineCore::Buffer &b = GetOutputAudioBuffer().oBuffer;
        std::vector<uint8_t> a(b.GetData(), b.GetData() + b.GetDataSize());
        UnlockOutputAudioBuffer();
        return a;
    }
    std::vector<int16_t> OutputSamples( )                           { return Samples(Output()); }
    void    SetOutput( const std::vector<int16_t> &a, uint16_t iPeak ) // as if decoded
    {
        LockOutputAudioBuffer();
        const std::vector<uint8_t> b = Bytes(a);
        GetOutputAudioBuffer().oBuffer.Empty(false);
        GetOutputAudioBuffer().oBuffer.AddData(uint32_t(b.size()), b.data());
        iOutputPeak = iPeak;
        bDecoded = true;
        UnlockOutputAudioBuffer();
    }

    static std::vector<uint8_t> Bytes( const std::vector<int16_t> &a )
    {
        std::vector<uint8_t> b;
        for (int16_t v : a) { b.push_back(uint8_t(uint16_t(v) & 0xFF)); b.push_back(uint8_t(uint16_t(v) >> 8)); }
        return b;
    }
    static std::vector<int16_t> Samples( const std::vector<uint8_t> &b )
    {
        std::vector<int16_t> a;
        for (size_t i = 0; i + 1 < b.size(); i += 2) a.push_back(int16_t(uint16_t(b[i] | (b[i + 1] << 8))));
        return a;
    }

    // State
    float       Clock( )                                            { LockInputAudioBuffer(); const float f = fClock; UnlockInputAudioBuffer(); return f; }
    uint32_t    Flags( ) const                                      { return iFlags.load(); }
    uint32_t    ReadOffset( ) const                                 { return iInputReadOffset; }
    uint32_t    Skip( ) const                                       { return iOutputSkip; }
    uint16_t    Peak( ) const                                       { return iOutputPeak; }
    bool        Decoded( ) const                                    { return bDecoded; }
    bool        MixedInThisPass( ) const                            { return bMixedInThisPass; }
    int32_t     Pending( ) const                                    { return iPendingInput; }
    float       Cursor( ) const                                     { return fCursor; }
    float       Lag( ) const                                        { return fLag; }
    float       LastStep( ) const                                   { return fLastStep; }
    int16_t     Predictor( ) const                                  { return iPredictor; }
    uint8_t     StepIndex( ) const                                  { return iStepIndex; }
    uint8_t     BlockCounter( ) const                               { return iBlockCounter; }
    float       NoiseFloor( ) const                                 { return fNoiseFloor; }
    int32_t     EncodeGain( ) const                                 { return iEncodeGain; }
    int32_t     LeftPan( ) const                                    { return iLeftPan; }
    int32_t     RightPan( ) const                                   { return iRightPan; }
    bool        OwnPCMStream( ) const                               { return bOwnPCMStream; }
    void        SetCodec( uint32_t i )                              { iCodec = i; }
    void        SetReadOffset( uint32_t i )                         { iInputReadOffset = i; }
    void        SetSkip( uint32_t i )                               { iOutputSkip = i; }
    void        SetDecoded( bool b )                                { bDecoded = b; }
    void        SetNoiseFloor( float f )                            { fNoiseFloor = f; }
    void        SetFlags( uint32_t i )                              { iFlags.store(i); }
    void        SetLag( float f )                                   { fLag = f; }
};

// No thread serves it (registration finds one serving already, and its body would end at once): the
// test drives RunPass. The mix buffer counts as played by the back-end.
class ManualConverter : public Corvane::EngineCore::SNDConverterThread
{
public:
    explicit ManualConverter( Corvane::EngineCore::SNDDevice *p = nullptr ) : SNDConverterThread(p) { bServing = true; bMixBufferPlayed = true; }
   ~ManualConverter( ) override                                     { while (IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
    uint32_t Run( ) override                                        { return 0; }

    std::vector<int16_t> TakeMix( )                                 // the mixed frames, left and right
    {
        oMixBuffer.oLock.Lock();
        std::vector<int16_t> a = StreamProbe::Samples(std::vector<uint8_t>(oMixBuffer.oBuffer.GetData(),
                                                      oMixBuffer.oBuffer.GetData() + oMixBuffer.oBuffer.GetDataSize()));
        oMixBuffer.oBuffer.Empty(false);
        oMixBuffer.oLock.Unlock();
        return a;
    }
    uint32_t    MixFrequency( ) const                               { return oMixBuffer.iFrequency; }
    float       MixClock( ) const                                   { return fMixClock; }
    float       MixedUntil( ) const                                 { return fMixedUntil; }
    float       MixLag( ) const                                     { return fMixLag; }
    float       LastMixStep( ) const                                { return fLastMixStep; }
    void        SetMixBufferPlayed( bool b )                        { bMixBufferPlayed = b; }
};

} // namespace VelmoTest
