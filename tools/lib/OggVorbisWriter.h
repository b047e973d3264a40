#pragma once
// Encodes sound, floats from -1 to 1, as an Ogg Vorbis file with libvorbisenc (variable bit rate at
// a quality from -0.1 to 1). One stream of the serial number given, so that the same samples always
// give the same bytes. The demo tool's sounds and the tests' Ogg fixtures are made with it.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Corvane { namespace Tools {

class OggVorbisWriter
{
public:
    struct Settings
    {
        uint32_t    iChannels       = 1;
        uint32_t    iRate           = 44100;                        // Hz
        uint32_t    iFrames         = 0;                            // samples of each channel
        float       fQuality        = 0.1f;
        int         iSerial         = 1;
        uint32_t    iPacketsPerPage = 0;                            // 0: libogg's pages; else a page after that many sound packets
        std::vector<std::pair<std::string, std::string>> aComments; // tag, value
    };
    // The sample of a channel at a frame
    typedef std::function<float( uint32_t iChannel, uint32_t iFrame )> Samples;

    // The file's bytes; empty when the encoder refuses the settings
    static std::string Encode( const Settings &o, const Samples &fnSample );
    // Mono samples
    static std::string Encode( const std::vector<float> &aSamples, uint32_t iRate, float fQuality );
};

}} // namespace Corvane::Tools
