// A 1280 x 720 movie frame: its conversion into a 2048 x 1024 frame buffer of 4-byte texels with the
// colour key on, against the baseline of decoding the same movie's intra frame with libtheora
// (th_decode_packetin, then th_decode_ycbcr_out). Target: the conversion at most 1 times the decode.
// The movie comes from the test fixture generator, with detailed frames.
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "support/MovieFixtures.h"

#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Times the decoding of one frame and the conversion of its planes separately. Both cases build an
// IntraFrame, which unpacks a generated one-frame file in memory into a decoder and one kept
// packet. The decode case feeds that packet again in each iteration; the conversion case decodes
// once and then converts the same planes repeatedly. Those planes belong to the decoder, so the
// IntraFrame must live as long as they are read.
constexpr uint32_t kWidth = 1280, kHeight = 720, kTextureWidth = 2048, kTextureHeight = 1024;

// The generated movie's decoder, set up from its headers, and its first frame's packet.
class IntraFrame
{
public:
    // Runs the file through libogg as bytes, pages and packets. The first three packets must be
    // the Theora headers and the next is kept as the frame. If either is not found, pDecoder stays
    // null, which the benchmarks check through it or through Decode.
    IntraFrame( )
    {
        VelmoTest::MovieFixture o;
        o.iWidth = kWidth;
        o.iHeight = kHeight;
        o.iFrames = 1;
        o.bPattern = true;
        o.iQuality = 48;
        sFile = VelmoTest::MakeMovie(o);
        th_info_init(&oInfo);
        th_comment_init(&oComment);
        ogg_sync_init(&oSync);
        char *p = ogg_sync_buffer(&oSync, long(sFile.size()));
        std::memcpy(p, sFile.data(), sFile.size());
        ogg_sync_wrote(&oSync, long(sFile.size()));
        ogg_page g;
        bool bStream = false;
        int iHeaders = 0;
        while (ogg_sync_pageout(&oSync, &g) == 1)
        {
            // The stream takes its serial number from the first page, so it can only be
            // initialised once that page is read.
            if (!bStream) { ogg_stream_init(&oStream, ogg_page_serialno(&g)); bStream = true; }
            ogg_stream_pagein(&oStream, &g);
            ogg_packet k;
            while (ogg_stream_packetout(&oStream, &k) == 1)
            {
                // A positive result means a header was consumed. After three, the count test skips
                // the call and packets fall through to the frame branch.
                if (iHeaders < 3 && th_decode_headerin(&oInfo, &oComment, &pSetup, &k) > 0) { ++iHeaders; continue; }
                if (aPacket.empty())
                {
                    // The packet's bytes lie in the stream's own storage, which later pages may
                    // overwrite and ogg_stream_clear frees, so they are copied.
                    aPacket.assign(k.packet, k.packet + k.bytes);
                    oPacket = k;
                }
            }
        }
        if (iHeaders == 3 && !aPacket.empty()) pDecoder = th_decode_alloc(&oInfo, pSetup);
        // oPacket still holds the pointer into that storage; it is turned to the copy before the
        // stream is cleared.
        oPacket.packet = aPacket.data();
        if (bStream) ogg_stream_clear(&oStream);
    }
    ~IntraFrame( )
    {
        if (pDecoder) th_decode_free(pDecoder);
        if (pSetup) th_setup_free(pSetup);
        th_comment_clear(&oComment);
        th_info_clear(&oInfo);
        ogg_sync_clear(&oSync);
    }
    // A copy would free the same decoder and setup twice.
    IntraFrame( const IntraFrame & ) = delete;
    IntraFrame &operator=( const IntraFrame & ) = delete;

    // Can be called repeatedly with the one packet, because an intra frame needs no earlier
    // picture. Returns false without a decoder; packetin reports errors as negative values,
    // ycbcr_out as anything but 0.
    bool Decode( th_ycbcr_buffer aPicture )
    {
        ogg_int64_t iGranule = 0;
        return pDecoder && th_decode_packetin(pDecoder, &oPacket, &iGranule) >= 0 && th_decode_ycbcr_out(pDecoder, aPicture) == 0;
    }

    th_dec_ctx             *pDecoder    = nullptr;

private:
    std::string             sFile;
    ogg_sync_state          oSync;
    ogg_stream_state        oStream;
    th_info                 oInfo;
    th_comment              oComment;
    th_setup_info          *pSetup      = nullptr;
    std::vector<unsigned char> aPacket;
    ogg_packet              oPacket;
};

void BM_TheoraIntraFrameDecode( benchmark::State &state )
{
    IntraFrame o;
    if (o.pDecoder == nullptr) { state.SkipWithError("no decoder"); return; }
    th_ycbcr_buffer aPicture;
    for (auto _ : state)
    {
        if (!o.Decode(aPicture)) { state.SkipWithError("decode failed"); return; }
        benchmark::DoNotOptimize(aPicture[0].data);
    }
}
BENCHMARK(BM_TheoraIntraFrameDecode)->Unit(benchmark::kMillisecond);

void BM_MovieFrameConversionWithColorKey( benchmark::State &state )
{
    IntraFrame o;
    th_ycbcr_buffer aPicture;
    if (!o.Decode(aPicture)) { state.SkipWithError("decode failed"); return; }
    MOVMovie::PicturePlane aPlanes[3];
    // The strides come from the decoder and may exceed the plane width, so they are passed on with
    // the pointers.
    for (int i = 0; i < 3; ++i) aPlanes[i] = { aPicture[i].data, ptrdiff_t(aPicture[i].stride) };
    std::vector<uint8_t> aFrame(size_t(kTextureWidth) * kTextureHeight * 4, 0);
    GFXColor oKey;
    oKey.SetR8G8B8A8(0x20C04010);
    for (auto _ : state)
    {
        // Rows lie 2048 * 4 = 8192 bytes apart, of which the picture uses 1280 * 4 = 5120.
        // Converting anew each time gives the colour key fresh texels, not ones it has already
        // keyed.
        MOVMovie::ConvertPicture(aPlanes, kWidth, kHeight, GFXTexture::kFormatR8G8B8A8, aFrame.data(), size_t(kTextureWidth) * 4);
        MOVMovie::ApplyColorKey(aFrame.data(), size_t(kTextureWidth) * 4, kWidth, kHeight, GFXTexture::kFormatR8G8B8A8, oKey);
        benchmark::DoNotOptimize(aFrame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MovieFrameConversionWithColorKey)->Unit(benchmark::kMillisecond);

} // namespace
