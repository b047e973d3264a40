#pragma once
// Small Ogg Theora movies, with or without Vorbis sound, made at test time with libtheoraenc,
// libvorbisenc and libogg; and the pieces of hand-made files: Ogg pages around given packets and a
// Theora identification header typed field by field. Nothing here uses the engine.
//
//   VelmoTest::MovieFixture o;                      // 32 x 32, 4 frames of mid grey at 25 frames/s
//   o.aColors = { { 60, 128, 128 }, { 200, 90, 160 } };    // frames take these colours in turn
//   o.iChannels = 2;                                // with a stereo sine tone
//   o.bVorbisFirst = true;                          // its beginning-of-stream page before the pictures'
//   o.iFramesPerPage = 8;                           // pages of 8 frames: the last page holds several
//   std::string sBytes = VelmoTest::MakeMovie(o);
//   VelmoTest::MovieLengths n = VelmoTest::LengthsOf(sBytes, o);    // what the file says it holds

#include <cstdint>
#include <string>
#include <vector>

namespace VelmoTest {

struct MovieColor
{
    uint8_t     y, u, v;
};

struct MovieFixture
{
    uint32_t    iWidth          = 32;                   // picture size; the encoded frame is rounded up to 16
    uint32_t    iHeight         = 32;
    uint32_t    iFrames         = 4;
    uint32_t    iFpsNumerator   = 25;
    uint32_t    iFpsDenominator = 1;
    std::vector<MovieColor> aColors { { 128, 128, 128 } };  // solid frames, colour i % count for frame i
    bool        bPattern        = false;                // frames with detail (gradients and noise) instead
    int         iQuality        = 63;                   // 0 to 63
    int         iKeyframeShift  = 6;                    // a keyframe at least every 2^shift frames
    uint32_t    iFramesPerPage  = 1;                    // frames gathered in one page (the sound's pages follow the same cut)
    uint32_t    iChannels       = 0;                    // 0: no sound
    uint32_t    iRate           = 22050;
    double      fSoundSeconds   = 0.0;                  // length of the sound; 0: as long as the frames. Sound past the
                                                        // last frame comes in pages after the last frame's
    bool        bVorbisFirst    = false;                // the sound's beginning-of-stream page and headers first
    float       fToneHz         = 440.0f;
    float       fAmplitude      = 0.5f;
    uint32_t    iTheoraSerial   = 0x1000;
    uint32_t    iVorbisSerial   = 0x2000;
};

// The file, beginning-of-stream pages first, one page per frame; empty when an encoder refuses.
std::string MakeMovie( const MovieFixture &o );

// Frames and sound samples (per channel) that a file made for that fixture holds, read from the
// granule positions of each stream's last page; -1 for a stream it lacks.
struct MovieLengths
{
    int64_t     iFrames         = -1;
    int64_t     iSoundFrames    = -1;
};
MovieLengths LengthsOf( const std::string &sFile, const MovieFixture &o );

// The encoder's three Theora header packets (identification, comment, setup) of that fixture.
std::vector<std::string> TheoraHeaderPackets( const MovieFixture &o );

// A Theora identification header written field by field (42 bytes, version 3.2.1).
struct TheoraIdentification
{
    uint32_t    iFrameWidth     = 32;                   // multiple of 16, up to 16 bits of macroblocks
    uint32_t    iFrameHeight    = 32;
    uint32_t    iPictureWidth   = 32;
    uint32_t    iPictureHeight  = 32;
    uint32_t    iFpsNumerator   = 25;
    uint32_t    iFpsDenominator = 1;
    uint32_t    iPixelFormat    = 0;                    // 0 4:2:0, 2 4:2:2, 3 4:4:4
    uint32_t    iKeyframeShift  = 6;
    uint32_t    iQuality        = 63;
};
std::string TheoraIdentificationHeader( const TheoraIdentification &o );

// Ogg pages of one logical stream: one page per packet, the first one beginning the stream.
struct OggPacket
{
    std::string sBytes;
    int64_t     iGranule        = 0;
};
// Pages of several calls follow each other in the order a file needs them.
std::string OggPages( uint32_t iSerial, const std::vector<OggPacket> &aPackets, bool bEndStream = false );

} // namespace VelmoTest
