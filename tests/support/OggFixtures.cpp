#include "support/OggFixtures.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace VelmoTest {

namespace {

void AppendPage( std::string &s, const ogg_page &oPage )
{
    s.append(reinterpret_cast<const char *>(oPage.header), size_t(oPage.header_len));
    s.append(reinterpret_cast<const char *>(oPage.body), size_t(oPage.body_len));
}

} // namespace

float FixtureSample( const OggFixture &o, uint32_t iChannel, uint32_t iFrame )
{
    if (o.fFrequency <= 0.0f) return 0.0f;
    const double f = double(o.fFrequency) * (iChannel % 2 == 0 ? 1.0 : 1.5);
    return float(double(o.fAmplitude) * std::sin(2.0 * 3.14159265358979323846 * f * double(iFrame) / double(o.iRate)));
}

std::string MakeOggVorbis( const OggFixture &o )
{
    vorbis_info oInfo;
    vorbis_info_init(&oInfo);
    if (vorbis_encode_init_vbr(&oInfo, long(o.iChannels), long(o.iRate), o.fQuality) != 0)
    {
        vorbis_info_clear(&oInfo);
        return std::string();
    }
    vorbis_comment oComment;
    vorbis_comment_init(&oComment);
    vorbis_comment_add_tag(&oComment, "TITLE", "fixture");
    vorbis_dsp_state oDSP;
    vorbis_block oBlock;
    vorbis_analysis_init(&oDSP, &oInfo);
    vorbis_block_init(&oDSP, &oBlock);
    ogg_stream_state oStream;
    ogg_stream_init(&oStream, o.iSerial);

    std::string sOut;
    ogg_packet aHeaders[3];
    vorbis_analysis_headerout(&oDSP, &oComment, &aHeaders[0], &aHeaders[1], &aHeaders[2]);
    for (ogg_packet &p : aHeaders) ogg_stream_packetin(&oStream, &p);
    ogg_page oPage;
    while (ogg_stream_flush(&oStream, &oPage) != 0) AppendPage(sOut, oPage);

    const uint32_t kBlock = 4096;
    uint32_t iDone = 0, iPackets = 0;
    bool bEnd = false;
    while (!bEnd)
    {
        const uint32_t n = o.iFrames - iDone < kBlock ? o.iFrames - iDone : kBlock;
        if (n > 0)
        {
            float **pBuffer = vorbis_analysis_buffer(&oDSP, int(n));
            for (uint32_t c = 0; c < o.iChannels; ++c)
                for (uint32_t i = 0; i < n; ++i) pBuffer[c][i] = FixtureSample(o, c, iDone + i);
            iDone += n;
        }
        vorbis_analysis_wrote(&oDSP, int(n));
        while (vorbis_analysis_blockout(&oDSP, &oBlock) == 1)
        {
            vorbis_analysis(&oBlock, nullptr);
            vorbis_bitrate_addblock(&oBlock);
            ogg_packet oPacket;
            while (vorbis_bitrate_flushpacket(&oDSP, &oPacket) == 1)
            {
                ogg_stream_packetin(&oStream, &oPacket);
                const bool bFlush = o.iPacketsPerPage != 0 && ++iPackets % o.iPacketsPerPage == 0;
                while (!bEnd && (bFlush ? ogg_stream_flush(&oStream, &oPage) : ogg_stream_pageout(&oStream, &oPage)) != 0)
                {
                    AppendPage(sOut, oPage);
                    bEnd = ogg_page_eos(&oPage) != 0;
                }
            }
        }
        if (n == 0 && !bEnd) break;
    }
    ogg_stream_clear(&oStream);
    vorbis_block_clear(&oBlock);
    vorbis_dsp_clear(&oDSP);
    vorbis_comment_clear(&oComment);
    vorbis_info_clear(&oInfo);
    return bEnd ? sOut : std::string();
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
        for (size_t k = 0; k < iSegments; ++k) iBody += uint8_t(sFile[i + 27 + k]);
        iLast = i;
        iLastHeader = 27 + iSegments;
        iLastBody = iBody;
        i += iLastHeader + iBody;
    }
    std::string s = sFile;
    if (iLast == std::string::npos || iLast + iLastHeader + iLastBody > s.size()) return s;
    for (int k = 0; k < 8; ++k) s[iLast + 6 + k] = char(uint64_t(iGranule) >> (8 * k));
    ogg_page oPage;
    oPage.header = reinterpret_cast<unsigned char *>(&s[iLast]);
    oPage.header_len = long(iLastHeader);
    oPage.body = reinterpret_cast<unsigned char *>(&s[iLast + iLastHeader]);
    oPage.body_len = long(iLastBody);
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
        if (n <= 0) break;
        d.sPCM.append(aBlock, size_t(n));
    }
    ov_clear(&oFile);                                               // closes the file too
    return d;
}

} // namespace VelmoTest
