// Writes the Ogg Vorbis seeds of SoundFileFuzz into the folder given: short files of the test fixture
// generator (mono and stereo, several rates, silence and sine) and one that lies about its length.
#include "support/OggFixtures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main( int argc, char **argv )
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: SoundFileSeeds <folder>\n");
        return 2;
    }
    const std::filesystem::path oFolder(argv[1]);
    std::filesystem::create_directories(oFolder);
    struct Seed { const char *pName; VelmoTest::OggFixture o; int64_t iGranule; };
    const Seed aSeeds[] = {
        { "ogg_mono_8000_sine",      { 1,  8000,  800, 440.0f, 0.5f, 0.1f, 1 }, -1 },
        { "ogg_stereo_22050_silence", { 2, 22050, 1000,   0.0f, 0.5f, 0.1f, 2 }, -1 },
        { "ogg_stereo_44100_sine",   { 2, 44100, 2000, 440.0f, 0.8f, 0.1f, 3 }, -1 },
        { "ogg_mono_11025_long_granule", { 1, 11025, 4000, 440.0f, 0.5f, 0.1f, 4, 2 }, int64_t(1) << 40 },
    };
    for (const Seed &s : aSeeds)
    {
        std::string sBytes = VelmoTest::MakeOggVorbis(s.o);
        if (sBytes.empty())
        {
            std::fprintf(stderr, "the encoder refused %s\n", s.pName);
            return 1;
        }
        if (s.iGranule >= 0) sBytes = VelmoTest::WithLastGranule(sBytes, s.iGranule);
        std::ofstream oOut(oFolder / s.pName, std::ios::binary);
        oOut.write(sBytes.data(), std::streamsize(sBytes.size()));
        if (!oOut)
        {
            std::fprintf(stderr, "cannot write %s\n", s.pName);
            return 1;
        }
    }
    return 0;
}
