/*
 * Turns samples fetched through a callback into the bytes of an Ogg Vorbis file held in memory.
 * Samples go into libvorbis's analysis buffer, come out as blocks and then packets, and libogg
 * gathers these into pages that are appended to the result. The header packets go first, and an
 * empty write ends the stream. The mono overload fills a Settings and hands over to the general
 * one.
 */
#include "tools/lib/OggVorbisWriter.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

namespace Corvane { namespace Tools {

namespace {

void AppendPage( std::string &s, const ogg_page &oPage )
{
    s.append(reinterpret_cast<const char *>(oPage.header), size_t(oPage.header_len));
    s.append(reinterpret_cast<const char *>(oPage.body), size_t(oPage.body_len));
}

} // namespace

std::string OggVorbisWriter::Encode( const Settings &o, const Samples &fnSample )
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
    for (const auto &c : o.aComments) vorbis_comment_add_tag(&oComment, c.first.c_str(), c.second.c_str());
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
    // Flushing, rather than waiting for full pages, puts the headers out now, so that sound begins
    // on a fresh page as Ogg Vorbis requires.
    ogg_page oPage;
    while (ogg_stream_flush(&oStream, &oPage) != 0) AppendPage(sOut, oPage);

    // Blocks of samples, then an empty write that ends the stream
    const uint32_t kBlock = 4096;
    uint32_t iDone = 0, iPackets = 0;
    bool bEnd = false;
    while (!bEnd)
    {
        // 10000 frames come as 4096, 4096, 1808 and then 0, the empty round that signals the end.
        const uint32_t n = o.iFrames - iDone < kBlock ? o.iFrames - iDone : kBlock;
        if (n > 0)
        {
            float **pBuffer = vorbis_analysis_buffer(&oDSP, int(n));
            for (uint32_t c = 0; c < o.iChannels; ++c)
                for (uint32_t i = 0; i < n; ++i) pBuffer[c][i] = fnSample(c, iDone + i);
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
                // With 3 packets per page, pages are flushed after packets 3, 6 and 9. With 0 the
                // counter never moves and libogg picks the breaks.
                const bool bFlush = o.iPacketsPerPage != 0 && ++iPackets % o.iPacketsPerPage == 0;
                while (!bEnd && (bFlush ? ogg_stream_flush(&oStream, &oPage) : ogg_stream_pageout(&oStream, &oPage)) != 0)
                {
                    AppendPage(sOut, oPage);
                    bEnd = ogg_page_eos(&oPage) != 0;
                }
            }
        }
        // No page with the end mark followed the empty write: stop here instead of looping
        // forever, and return an empty string.
        if (n == 0 && !bEnd) break;
    }
    ogg_stream_clear(&oStream);
    vorbis_block_clear(&oBlock);
    vorbis_dsp_clear(&oDSP);
    vorbis_comment_clear(&oComment);
    vorbis_info_clear(&oInfo);
    return bEnd ? sOut : std::string();
}

std::string OggVorbisWriter::Encode( const std::vector<float> &aSamples, uint32_t iRate, float fQuality )
{
    Settings o;
    o.iRate = iRate;
    o.iFrames = uint32_t(aSamples.size());
    o.fQuality = fQuality;
    return Encode(o, [&]( uint32_t, uint32_t i ) { return aSamples[i]; });
}

}} // namespace Corvane::Tools
