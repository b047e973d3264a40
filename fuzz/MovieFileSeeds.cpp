// Writes the movie seeds of MovieFileFuzz into the folder given: movies of the test fixture
// generator (sizes that are powers of two and not, with and without sound, solid and detailed
// frames), each after the byte that makes it arrive whole (even) or streamed (odd).
#include "support/MovieFixtures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main( int argc, char **argv )
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: MovieFileSeeds <folder>\n");
        return 2;
    }
    const std::filesystem::path oFolder(argv[1]);
    std::filesystem::create_directories(oFolder);
    struct Seed { const char *pName; char cMode; uint32_t w, h, iFrames, iChannels; bool bPattern; };
    const Seed aSeeds[] = {
        { "whole_32x32_grey",           0x00, 32, 32, 3, 0, false },
        { "whole_48x32_stereo",         0x02, 48, 32, 4, 2, false },
        { "streamed_32x32_mono",        0x01, 32, 32, 3, 1, false },
        { "whole_64x48_detail",         0x04, 64, 48, 3, 0, true },
        { "streamed_16x16_detail_sound", 0x07, 16, 16, 5, 1, true },
    };
    for (const Seed &s : aSeeds)
    {
        VelmoTest::MovieFixture o;
        o.iWidth = s.w;
        o.iHeight = s.h;
        o.iFrames = s.iFrames;
        o.iChannels = s.iChannels;
        o.iRate = 8000;
        o.bPattern = s.bPattern;
        o.iQuality = 20;
        o.aColors = { { 60, 100, 160 }, { 200, 128, 90 } };
        const std::string sBytes = VelmoTest::MakeMovie(o);
        if (sBytes.empty())
        {
            std::fprintf(stderr, "the encoder refused %s\n", s.pName);
            return 1;
        }
        std::ofstream oOut(oFolder / s.pName, std::ios::binary);
        oOut.put(s.cMode);
        oOut.write(sBytes.data(), std::streamsize(sBytes.size()));
        if (!oOut)
        {
            std::fprintf(stderr, "cannot write %s\n", s.pName);
            return 1;
        }
    }
    return 0;
}
