/*
 * Builds small Ogg files in memory and measures them. MakeMovie feeds generated frames to a Theora
 * encoder and a sine tone to a Vorbis encoder, puts their packets into two Ogg streams, and
 * gathers the pages of both into one string. Header pages must come before data pages, and each
 * frame's sound is encoded before the frame itself. LengthsOf walks the pages of such a file and
 * reads the lengths back from granule positions. The last two functions skip the encoders: one
 * writes a Theora identification header byte by byte, the other wraps given packets in pages.
 */
#include "support/MovieFixtures.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VelmoTest {

namespace {

// The page points into memory that libogg owns and reuses, so header and body are copied out at
// once.
void AppendPage( std::string &s, const ogg_page &g )
{
    s.append(reinterpret_cast<const char *>(g.header), size_t(g.header_len));
    s.append(reinterpret_cast<const char *>(g.body), size_t(g.body_len));
}

// Forces out everything queued, even a page that is not full. It loops because a large packet can
// need several pages: one page holds at most 255 segments of 255 bytes.
void Flush( std::string &s, ogg_stream_state &o )
{
    ogg_page g;
    while (ogg_stream_flush(&o, &g) > 0) AppendPage(s, g);
}

struct Planes
{
    std::vector<uint8_t> aY, aU, aV;
};

// Frame n of the fixture, planes of the encoded frame size.
void FillFrame( const MovieFixture &o, uint32_t n, uint32_t fw, uint32_t fh, Planes &p )
{
    // 4:2:0 chroma is halved both ways: a 32 x 32 frame has 1024 luma bytes and 256 in each chroma
    // plane.
    p.aY.assign(size_t(fw) * fh, 0);
    p.aU.assign(size_t(fw / 2) * (fh / 2), 0);
    p.aV.assign(size_t(fw / 2) * (fh / 2), 0);
    if (!o.bPattern)
    {
        // Testing for an empty list first keeps the modulo from dividing by zero. With two
        // colours, frames 0, 1, 2 take colours 0, 1, 0.
        const MovieColor c = o.aColors.empty() ? MovieColor{ 128, 128, 128 } : o.aColors[n % o.aColors.size()];
        std::memset(p.aY.data(), c.y, p.aY.size());
        std::memset(p.aU.data(), c.u, p.aU.size());
        std::memset(p.aV.data(), c.v, p.aV.size());
        return;
    }
    // The seed depends on the frame number alone, so a given frame comes out the same on each run
    // while its noise differs from its neighbour's.
    uint32_t iSeed = 0x9E3779B9u * (n + 1);
    for (uint32_t y = 0; y < fh; ++y)
        for (uint32_t x = 0; x < fw; ++x)
        {
            iSeed = iSeed * 1664525u + 1013904223u;
            // The gradient gives at most 127 and the top six bits of the seed at most 63, so the
            // sum peaks at 190 and never wraps the byte.
            p.aY[size_t(y) * fw + x] = uint8_t(((x + 2 * y + 3 * n) & 0xFF) / 2 + (iSeed >> 26));
        }
    for (uint32_t y = 0; y < fh / 2; ++y)
        for (uint32_t x = 0; x < fw / 2; ++x)
        {
            p.aU[size_t(y) * (fw / 2) + x] = uint8_t(64 + ((x + n) & 0x7F));
            p.aV[size_t(y) * (fw / 2) + x] = uint8_t(64 + ((y * 3) & 0x7F));
        }
}

// Owns the encoder context with its info and comment structures, and frees all three together. A
// null pEncoder means libtheora refused the settings, so users test it before encoding.
struct TheoraEncoder
{
    explicit TheoraEncoder( const MovieFixture &o )
    {
        th_info_init(&oInfo);
        // Theora codes whole 16 x 16 macroblocks: a width of 33 gives a frame of 48, while 32
        // stays 32. The picture size below keeps the exact value.
        oInfo.frame_width = (o.iWidth + 15) & ~15u;
        oInfo.frame_height = (o.iHeight + 15) & ~15u;
        oInfo.pic_width = o.iWidth;
        oInfo.pic_height = o.iHeight;
        oInfo.pic_x = 0;
        oInfo.pic_y = 0;
        oInfo.fps_numerator = o.iFpsNumerator;
        oInfo.fps_denominator = o.iFpsDenominator;
        oInfo.aspect_numerator = 1;
        oInfo.aspect_denominator = 1;
        oInfo.colorspace = TH_CS_UNSPECIFIED;
        oInfo.pixel_fmt = TH_PF_420;
        oInfo.target_bitrate = 0;
        oInfo.quality = o.iQuality;
        oInfo.keyframe_granule_shift = o.iKeyframeShift;
        pEncoder = th_encode_alloc(&oInfo);
        th_comment_init(&oComment);
    }
    ~TheoraEncoder( )
    {
        if (pEncoder) th_encode_free(pEncoder);
        th_comment_clear(&oComment);
        th_info_clear(&oInfo);
    }
    // A copy would free the same encoder context twice.
    TheoraEncoder( const TheoraEncoder & ) = delete;
    TheoraEncoder &operator=( const TheoraEncoder & ) = delete;

    std::vector<std::string> Headers( )
    {
        std::vector<std::string> a;
        // The encoder keeps ownership of the packet bytes, so each header is copied into its own
        // string before the next one is asked for.
        ogg_packet p;
        while (pEncoder && th_encode_flushheader(pEncoder, &oComment, &p) > 0)
            a.emplace_back(reinterpret_cast<const char *>(p.packet), size_t(p.bytes));
        return a;
    }

    th_info         oInfo;
    th_comment      oComment;
    th_enc_ctx     *pEncoder = nullptr;
};

} // namespace

// Returns an empty list when the encoder refuses the fixture.
std::vector<std::string> TheoraHeaderPackets( const MovieFixture &o )
{
    TheoraEncoder e(o);
    return e.Headers();
}

std::string MakeMovie( const MovieFixture &o )
{
    TheoraEncoder e(o);
    if (e.pEncoder == nullptr) return std::string();
    const uint32_t fw = e.oInfo.frame_width, fh = e.oInfo.frame_height;

    ogg_stream_state oVideo, oAudio;
    ogg_stream_init(&oVideo, int(o.iTheoraSerial));
    ogg_stream_init(&oAudio, int(o.iVorbisSerial));
    const bool bSound = o.iChannels > 0;
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_info_init(&vi);
    vorbis_comment_init(&vc);
    // Set once the Vorbis analysis state and block both exist; the cleanup at the end reads it so
    // as not to clear structures that were never initialised.
    bool bVorbisReady = false;
    std::string s;
    bool bOk = true;

    // Beginning-of-stream pages first, then the other headers, in the order of the streams.
    std::string sVideoFirst, sAudioFirst, sVideoRest, sAudioRest;
    ogg_packet p;
    // The first header packet is flushed alone, because an Ogg beginning-of-stream page may hold
    // nothing but that packet.
    if (th_encode_flushheader(e.pEncoder, &e.oComment, &p) <= 0) bOk = false;
    else
    {
        ogg_stream_packetin(&oVideo, &p);
        Flush(sVideoFirst, oVideo);
    }
    ogg_packet h1, h2, h3;
    if (bOk && bSound)
    {
        // Each step needs the one before it, and the && chain stops at the first failure.
        bOk = vorbis_encode_init_vbr(&vi, long(o.iChannels), long(o.iRate), 0.1f) == 0
           && vorbis_analysis_init(&vd, &vi) == 0 && vorbis_block_init(&vd, &vb) == 0;
        bVorbisReady = bOk;
        if (bOk && vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3) == 0)
        {
            ogg_stream_packetin(&oAudio, &h1);
            Flush(sAudioFirst, oAudio);
        }
        else bOk = false;
    }
    // Flushing after the remaining headers makes the first frame or sound packet start on a fresh
    // page, as both codecs' Ogg mappings require.
    if (bOk)
    {
        while (th_encode_flushheader(e.pEncoder, &e.oComment, &p) > 0) ogg_stream_packetin(&oVideo, &p);
        Flush(sVideoRest, oVideo);
        if (bSound)
        {
            ogg_stream_packetin(&oAudio, &h2);
            ogg_stream_packetin(&oAudio, &h3);
            Flush(sAudioRest, oAudio);
        }
    }
    s = o.bVorbisFirst ? sAudioFirst + sVideoFirst + sAudioRest + sVideoRest : sVideoFirst + sAudioFirst + sVideoRest + sAudioRest;

    // Frames, each with the sound up to its end time before it; the pages cut every few frames.
    const uint64_t iSoundTotal = o.fSoundSeconds > 0.0 ? uint64_t(o.fSoundSeconds * o.iRate)
                                                       : uint64_t(double(o.iFrames) * o.iFpsDenominator / o.iFpsNumerator * o.iRate);
    // Counts samples per channel already handed to the encoder; it is also the position at which
    // the tone resumes.
    uint64_t iSamplesDone = 0;
    bool bSoundEnded = false;
    const double fTwoPi = 6.283185307179586;
    auto AddSound = [&]( uint64_t iUntil ) {
        // The target is capped at the total. With 1000 samples in all and targets of 882 and 1764,
        // the calls add 882 and then 118, and later ones add none.
        const int iCount = int(std::min(iUntil, iSoundTotal) - std::min(iSamplesDone, iUntil));
        if (iCount > 0)
        {
            float **pp = vorbis_analysis_buffer(&vd, iCount);
            for (int i = 0; i < iCount; ++i)
            {
                // The phase comes from the absolute sample index, so the tone runs on without a
                // jump between calls.
                const float v = float(o.fAmplitude * std::sin(fTwoPi * o.fToneHz * double(iSamplesDone + i) / o.iRate));
                for (uint32_t c = 0; c < o.iChannels; ++c) pp[c][i] = v;
            }
            vorbis_analysis_wrote(&vd, iCount);
            iSamplesDone += uint64_t(iCount);
        }
        if (iSamplesDone == iSoundTotal && !bSoundEnded)
        {
            // Writing zero samples tells libvorbis that the input has ended, which lets it release
            // the last blocks and mark the final packet. The flag keeps this to one time.
            vorbis_analysis_wrote(&vd, 0);
            bSoundEnded = true;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1)
        {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet a;
            while (vorbis_bitrate_flushpacket(&vd, &a) > 0) ogg_stream_packetin(&oAudio, &a);
        }
    };
    // A setting of 0 counts as 1, which keeps the modulo below valid.
    const uint32_t iPerPage = std::max(o.iFramesPerPage, 1u);
    for (uint32_t n = 0; bOk && n < o.iFrames; ++n)
    {
        // With 3 frames per page and 4 frames, pages are cut after frames 2 and 3, counted from 0;
        // the last frame always cuts, so nothing stays queued.
        const bool bCut = (n + 1) % iPerPage == 0 || n + 1 == o.iFrames;
        if (bSound)
        {
            // The end time of frame n in samples: at 25 frames/s and 22050 Hz, frame 0 needs 882.
            // For the last frame this is the same formula as the default total, so sound of
            // default length ends inside the loop.
            AddSound(uint64_t(double(n + 1) * o.iFpsDenominator / o.iFpsNumerator * o.iRate));
            if (bCut) Flush(s, oAudio);
        }
        Planes oPlanes;
        FillFrame(o, n, fw, fh, oPlanes);
        th_ycbcr_buffer b;
        // Width, height, stride, data. The planes are packed, so stride equals width, and they
        // must outlive the encode call that reads them.
        b[0] = { int(fw), int(fh), int(fw), oPlanes.aY.data() };
        b[1] = { int(fw / 2), int(fh / 2), int(fw / 2), oPlanes.aU.data() };
        b[2] = { int(fw / 2), int(fh / 2), int(fw / 2), oPlanes.aV.data() };
        if (th_encode_ycbcr_in(e.pEncoder, b) != 0) { bOk = false; break; }
        while (th_encode_packetout(e.pEncoder, n + 1 == o.iFrames, &p) > 0) ogg_stream_packetin(&oVideo, &p);
        if (bCut) Flush(s, oVideo);
    }
    // Sound longer than the frames: its last pages after the last frame's
    if (bOk && bSound && !bSoundEnded)
    {
        AddSound(iSoundTotal);
        Flush(s, oAudio);
    }

    if (bVorbisReady)
    {
        // The block goes before the analysis state, and that before the info it was set up from.
        vorbis_block_clear(&vb);
        vorbis_dsp_clear(&vd);
    }
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    ogg_stream_clear(&oVideo);
    ogg_stream_clear(&oAudio);
    // A failure at any stage drops the pages gathered so far.
    return bOk ? s : std::string();
}

MovieLengths LengthsOf( const std::string &sFile, const MovieFixture &o )
{
    MovieLengths n;
    ogg_sync_state y;
    ogg_sync_init(&y);
    if (char *p = ogg_sync_buffer(&y, long(sFile.size())))
    {
        std::memcpy(p, sFile.data(), sFile.size());
        ogg_sync_wrote(&y, long(sFile.size()));
    }
    ogg_page g;
    // A Theora granule holds the keyframe number above the shift and the frames since it below.
    // With shift 6 and one keyframe, frame 4 has granule 67: 67 >> 6 is 1, 67 & 63 is 3, total 4.
    const int64_t iMask = (int64_t(1) << o.iKeyframeShift) - 1;
    for (int r; (r = ogg_sync_pageout(&y, &g)) != 0; )
    {
        // A negative result means bytes were skipped to find a page, and a granule of -1 means no
        // packet ends on it; neither gives a length. Later pages overwrite earlier ones, so the
        // last one counts.
        const int64_t iGranule = r > 0 ? int64_t(ogg_page_granulepos(&g)) : -1;
        if (iGranule < 0) continue;
        // The frame count of a Theora granule: keyframes are numbered from 1
        if (uint32_t(ogg_page_serialno(&g)) == o.iTheoraSerial) n.iFrames = (iGranule >> o.iKeyframeShift) + (iGranule & iMask);
        else if (uint32_t(ogg_page_serialno(&g)) == o.iVorbisSerial) n.iSoundFrames = iGranule;
    }
    ogg_sync_clear(&y);
    return n;
}

std::string TheoraIdentificationHeader( const TheoraIdentification &o )
{
    std::string s;
    // Writes the low iBytes bytes of v, highest first, as Theora headers are big-endian: Put(25,
    // 4) gives 00 00 00 19.
    auto Put = [&s]( uint64_t v, int iBytes ) { for (int i = iBytes - 1; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF); };
    s += '\x80';
    s += "theora";
    Put(3, 1); Put(2, 1); Put(1, 1);                                // version 3.2.1
    Put(o.iFrameWidth / 16, 2);                                     // frame size in macroblocks
    Put(o.iFrameHeight / 16, 2);
    Put(o.iPictureWidth, 3);
    Put(o.iPictureHeight, 3);
    Put(0, 1);                                                      // picture offset x
    Put(0, 1);                                                      // picture offset y (from the bottom)
    Put(o.iFpsNumerator, 4);
    Put(o.iFpsDenominator, 4);
    Put(1, 3);                                                      // pixel aspect 1:1
    Put(1, 3);
    Put(0, 1);                                                      // colour space unspecified
    Put(0, 3);                                                      // nominal bit rate
    // quality (6 bits), keyframe shift (5), pixel format (2), reserved (3)
    Put((uint64_t(o.iQuality & 0x3F) << 10) | (uint64_t(o.iKeyframeShift & 0x1F) << 5) | (uint64_t(o.iPixelFormat & 3) << 3), 2);
    // With the defaults the last two bytes are FC C0: quality 63 << 10 plus shift 6 << 5.
    return s;
}

std::string OggPages( uint32_t iSerial, const std::vector<OggPacket> &aPackets, bool bEndStream )
{
    ogg_stream_state o;
    ogg_stream_init(&o, int(iSerial));
    std::string s;
    for (size_t i = 0; i < aPackets.size(); ++i)
    {
        ogg_packet p;
        std::memset(&p, 0, sizeof(p));
        // libogg's field is not const, but ogg_stream_packetin only reads the bytes and copies
        // them into the stream.
        p.packet = reinterpret_cast<unsigned char *>(const_cast<char *>(aPackets[i].sBytes.data()));
        p.bytes = long(aPackets[i].sBytes.size());
        p.b_o_s = i == 0;
        // Without bEndStream the stream stays open, so pages from another call can follow.
        p.e_o_s = bEndStream && i + 1 == aPackets.size();
        p.granulepos = aPackets[i].iGranule;
        p.packetno = int64_t(i);
        ogg_stream_packetin(&o, &p);
        Flush(s, o);
    }
    ogg_stream_clear(&o);
    return s;
}

} // namespace VelmoTest
