#include "tools/lib/OggVorbisWriter.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace Corvane { namespace Tools {

namespace {

void AppendPage( std::string &s, const ogg_page &oPage )
{
    s.append(reinterpret_cast<const char *>(oPage.header), size_t(oPage.header_len));
    s.append(reinterpret_cast<const char *>(oPage.body), size_t(oPage.body_len));
}

} // namespace

std::string OggVorbisWriter::Encode( const std::vector<float> &aSamples, uint32_t iRate, float fQuality )
{
    vorbis_info oInfo;
    vorbis_info_init(&oInfo);
    if (vorbis_encode_init_vbr(&oInfo, 1, long(iRate), fQuality) != 0)
    {
        vorbis_info_clear(&oInfo);
        return std::string();
    }
    vorbis_comment oComment;
    vorbis_comment_init(&oComment);
    vorbis_dsp_state oDSP;
    vorbis_block oBlock;
    vorbis_analysis_init(&oDSP, &oInfo);
    vorbis_block_init(&oDSP, &oBlock);
    ogg_stream_state oStream;
    ogg_stream_init(&oStream, 1);

    std::string sOut;
    ogg_packet aHeaders[3];
    vorbis_analysis_headerout(&oDSP, &oComment, &aHeaders[0], &aHeaders[1], &aHeaders[2]);
    for (ogg_packet &p : aHeaders) ogg_stream_packetin(&oStream, &p);
    ogg_page oPage;
    while (ogg_stream_flush(&oStream, &oPage) != 0) AppendPage(sOut, oPage);

    // Blocks of samples, then an empty write that ends the stream
    const size_t kBlock = 4096;
    bool bEnd = false;
    for (size_t iDone = 0; !bEnd; )
    {
        const size_t n = std::min(kBlock, aSamples.size() - iDone);
        if (n > 0)
        {
            float **pBuffer = vorbis_analysis_buffer(&oDSP, int(n));
            std::copy(aSamples.begin() + long(iDone), aSamples.begin() + long(iDone + n), pBuffer[0]);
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
                while (!bEnd && ogg_stream_pageout(&oStream, &oPage) != 0)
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

}} // namespace Corvane::Tools
