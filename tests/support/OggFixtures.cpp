/*
 * Makes Ogg Vorbis test files from a computed sine, rewrites their last granule position, and
 * decodes files to PCM. FixtureSample feeds the encoder and can be called again afterwards, so a
 * test can compare decoded sound with the same formula. All of it works on byte strings in memory,
 * without temporary files.
 */
#include "support/OggFixtures.h"
#include "tools/lib/OggVorbisWriter.h"

#include <ogg/ogg.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace VelmoTest {

float FixtureSample( const OggFixture &o, uint32_t iChannel, uint32_t iFrame )
{
    if (o.fFrequency <= 0.0f) return 0.0f;
    // Odd channels run at 1.5 times the frequency: with 440 Hz, channel 0 gets 440 and channel 1
    // gets 660.
    const double f = double(o.fFrequency) * (iChannel % 2 == 0 ? 1.0 : 1.5);
    return float(double(o.fAmplitude) * std::sin(2.0 * 3.14159265358979323846 * f * double(iFrame) / double(o.iRate)));
}

std::string MakeOggVorbis( const OggFixture &o )
{
    Corvane::Tools::OggVorbisWriter::Settings w;
    w.iChannels = o.iChannels;
    w.iRate = o.iRate;
    w.iFrames = o.iFrames;
    w.fQuality = o.fQuality;
    w.iSerial = o.iSerial;
    w.iPacketsPerPage = o.iPacketsPerPage;
    w.aComments = { { "TITLE", "fixture" } };
    return Corvane::Tools::OggVorbisWriter::Encode(w, [&]( uint32_t c, uint32_t i ) { return FixtureSample(o, c, i); });
}

std::string WithLastGranule( const std::string &sFile, int64_t iGranule )
{
    // Walk the pages: a 27-byte header with the segment count at 26, the segment table, the body.
    size_t iLast = std::string::npos, iLastHeader = 0, iLastBody = 0;
    for (size_t i = 0; i + 27 <= sFile.size() && sFile.compare(i, 4, "OggS") == 0;)
    {
        const size_t iSegments = uint8_t(sFile[i + 26]);
        if (i + 27 + iSegments > sFile.size()) break;
        size_t iBody = 0;
        // The body length is the sum of the segment table: entries 255, 255 and 10 make 520 bytes.
        for (size_t k = 0; k < iSegments; ++k) iBody += uint8_t(sFile[i + 27 + k]);
        iLast = i;
        iLastHeader = 27 + iSegments;
        iLastBody = iBody;
        i += iLastHeader + iBody;
    }
    std::string s = sFile;
    // With no page found, or a last page cut short, the bytes go back unchanged.
    if (iLast == std::string::npos || iLast + iLastHeader + iLastBody > s.size()) return s;
    for (int k = 0; k < 8; ++k) s[iLast + 6 + k] = char(uint64_t(iGranule) >> (8 * k));
    ogg_page oPage;
    oPage.header = reinterpret_cast<unsigned char *>(&s[iLast]);
    oPage.header_len = long(iLastHeader);
    oPage.body = reinterpret_cast<unsigned char *>(&s[iLast + iLastHeader]);
    oPage.body_len = long(iLastBody);
    // Must follow the granule write, since the checksum covers the header too; oPage points into
    // s, so it is stored there directly.
    ogg_page_checksum_set(&oPage);
    return s;
}

PlainDecoding DecodeWithVorbisfile( const std::string &sFile )
{
    PlainDecoding d;
    FILE *f = sFile.empty() ? nullptr : fmemopen(const_cast<char *>(sFile.data()), sFile.size(), "rb");
    if (f == nullptr) return d;
    OggVorbis_File oFile;
    if (ov_open(f, &oFile, nullptr, 0) != 0)
    {
        // A failed ov_open leaves the file to the caller; after a success ov_clear closes it.
        std::fclose(f);
        return d;
    }
    d.bOpened = true;
    d.iStreams = ov_streams(&oFile);
    if (const vorbis_info *v = ov_info(&oFile, 0))
    {
        d.iChannels = v->channels;
        d.iRate = v->rate;
    }
    d.iFrames = ov_pcm_total(&oFile, -1);
    if (const vorbis_comment *c = ov_comment(&oFile, 0))
        for (int i = 0; i < c->comments; ++i) d.aComments.emplace_back(c->user_comments[i], size_t(c->comment_lengths[i]));
    if (d.iFrames > 0 && d.iChannels > 0) d.sPCM.reserve(size_t(d.iFrames) * size_t(d.iChannels) * 2);
    char aBlock[32768];
    int iLink = 0;
    for (;;)
    {
        const long n = ov_read(&oFile, aBlock, int(sizeof(aBlock)), 0, 2, 1, &iLink);
        // 0 is the end and a negative value an error; both stop here and keep the PCM read so far.
        if (n <= 0) break;
        d.sPCM.append(aBlock, size_t(n));
    }
    ov_clear(&oFile);                                               // closes the file too
    return d;
}

} // namespace VelmoTest
