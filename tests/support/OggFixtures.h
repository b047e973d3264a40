#pragma once
// Ogg Vorbis files made at test time with libvorbisenc (nothing is checked in): a sine or silence,
// mono or stereo, at any rate the encoder takes, decoding to exactly the frames asked. Made by the
// tools' OggVorbisWriter; nothing of the engine's, so that benchmarks and the fuzz seed maker use it too.

#include <cstdint>
#include <string>
#include <vector>

namespace VelmoTest {

struct OggFixture
{
    uint32_t    iChannels   = 1;
    uint32_t    iRate       = 44100;                                // Hz
    uint32_t    iFrames     = 4410;                                 // decoded length, exactly
    float       fFrequency  = 440.0f;                               // of the sine (the second channel a fifth above); 0: silence
    float       fAmplitude  = 0.5f;
    float       fQuality    = 0.1f;                                 // variable bit rate, -0.1 .. 1
    int         iSerial     = 1;
    uint32_t    iPacketsPerPage = 0;                                // 0: libogg's pages; else a page after that many sound packets
};

// The file's bytes; empty when the encoder refuses the settings
std::string MakeOggVorbis       ( const OggFixture &o );
// The same file with the granule position of its last page replaced (the page checksum redone):
// what a file that lies about its decoded length looks like
std::string WithLastGranule     ( const std::string &sFile, int64_t iGranule );
// The sample the fixture holds before encoding, for checks of the decoded sound
float       FixtureSample       ( const OggFixture &o, uint32_t iChannel, uint32_t iFrame );

// A file decoded by vorbisfile alone, through its own stdio reader over the bytes: the reference the
// engine's decoding is compared with
struct PlainDecoding
{
    bool        bOpened     = false;
    long        iStreams    = 0;
    int         iChannels   = 0;                                    // of the first stream
    long        iRate       = 0;
    int64_t     iFrames     = -1;                                   // vorbisfile's total
    std::vector<std::string> aComments;                             // "TAG=value"
    std::string sPCM;                                               // ov_read: signed 16-bit little-endian, interleaved
};
PlainDecoding DecodeWithVorbisfile( const std::string &sFile );

} // namespace VelmoTest
