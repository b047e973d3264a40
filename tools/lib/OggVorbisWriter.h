#pragma once
// Encodes mono sound, floats from -1 to 1, as an Ogg Vorbis file with libvorbisenc (variable bit
// rate at a quality from -0.1 to 1). One stream of a fixed serial number, so that the same samples
// always give the same bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane { namespace Tools {

class OggVorbisWriter
{
public:
    // The file's bytes; empty when the encoder refuses the rate or the quality
    static std::string Encode( const std::vector<float> &aSamples, uint32_t iRate, float fQuality );
};

}} // namespace Corvane::Tools
