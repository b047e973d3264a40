// Ogg Vorbis: the header reader and the decoder of sound files, and the encoder of recordings.
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "External/Ogg/OGGMemoryWrapper.h"

#include <vorbis/vorbisenc.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <random>

namespace Corvane { namespace EngineCore {

namespace {

constexpr uint32_t kDecodeBlockSize     = 32768;
constexpr uint32_t kEncodeBlockSamples  = 8192;
constexpr uint64_t kMaxEncodedReserve   = 67108864;

bool StartsWithOggS( const char *pData, uint32_t iSize )
{
    return pData != nullptr && iSize > 3 && std::memcmp(pData, "OggS", 4) == 0;
}

// Appends a page, header then body; false when the output cannot grow.
bool AppendPage( Buffer &oOut, const ogg_page &oPage )
{
    return oOut.AddData(uint32_t(oPage.header_len), oPage.header) && oOut.AddData(uint32_t(oPage.body_len), oPage.body);
}

} // namespace

bool SNDDevice::ReadHeaderInfosOGG( const char *pData, uint32_t iSize, uint32_t &iChannels, uint32_t &iRate,
                                    float &fLength, uint32_t &iDecodedSize )
{
    if (!StartsWithOggS(pData, iSize)) return false;
    OGGMemoryWrapper oReader;
    if (!oReader.Open(pData, iSize)) return false;
    iChannels = oReader.GetChannelCount();
    iRate = oReader.GetRate();
    fLength = oReader.GetTotalTime();
    // The size comes from the file's last granule; one that does not fit 32 bits reads as unknown.
    const int64_t iSize64 = oReader.GetTotalDecodedSize();
    iDecodedSize = (iSize64 < 0 || iSize64 >= int64_t(0xFFFFFFFF)) ? 0xFFFFFFFFu : uint32_t(iSize64);
    oReader.Close();
    return true;
}

bool SNDDevice::DecompressOGG( const char *pData, uint32_t iSize, uint32_t iCapacity, char *pOutput,
                               uint32_t &iOutputSize, bool &bOverflow )
{
    bOverflow = false;
    iOutputSize = 0;
    if (!StartsWithOggS(pData, iSize)) return false;
    OGGMemoryWrapper oReader;
    if (!oReader.Open(pData, iSize)) return false;
    // A block that does not fit is dropped and the decoding stops: what was written stays one piece,
    // and a file that decodes to far more than it announced costs no more than the capacity. While a
    // whole block fits, it is decoded in place.
    char aBlock[kDecodeBlockSize];
    bool bError = false;
    for (;;)
    {
        const bool bInPlace = pOutput != nullptr && iCapacity - iOutputSize >= kDecodeBlockSize;
        const int32_t n = oReader.Read(bInPlace ? pOutput + iOutputSize : aBlock, kDecodeBlockSize);
        if (n <= 0)
        {
            bError = n < 0;
            break;
        }
        if (!bInPlace)
        {
            if (pOutput == nullptr || uint64_t(iOutputSize) + uint64_t(n) > iCapacity)
            {
                bOverflow = true;
                break;
            }
            std::memcpy(pOutput + iOutputSize, aBlock, size_t(n));
        }
        iOutputSize += uint32_t(n);
    }
    oReader.Close();
    return !bOverflow && !bError;
}

// The recording buffer holds signed 16-bit little-endian mono samples at the capture frequency.
bool SNDDevice::VorbisEncodeCapturedData( )
{
    oRecordingLock.Lock();
    const uint32_t iSamples = oRecordingBuffer.GetDataSize() / 2;
    const uint8_t *pIn = oRecordingBuffer.GetData();

    oEncodedRecording.Empty(false);
    const double fReserve = double(oRecordingBuffer.GetDataSize()) * double(fRecordingQuality);
    if (fReserve > 0.0) oEncodedRecording.Reserve(uint32_t(fReserve < double(kMaxEncodedReserve) ? fReserve : double(kMaxEncodedReserve)));

    vorbis_info oInfo;
    vorbis_info_init(&oInfo);
    if (vorbis_encode_setup_vbr(&oInfo, 1, long(iCaptureFrequency), fRecordingQuality) != 0
        || vorbis_encode_setup_init(&oInfo) != 0)
    {
        vorbis_info_clear(&oInfo);
        oRecordingLock.Unlock();
        return false;
    }
    vorbis_comment oComment;
    vorbis_comment_init(&oComment);
    vorbis_comment_add_tag(&oComment, "ENCODER", "Velmo/Fenlux");

    vorbis_dsp_state oDSP;
    vorbis_block oBlock;
    vorbis_analysis_init(&oDSP, &oInfo);
    vorbis_block_init(&oDSP, &oBlock);
    // A generator of the encoder's own: the C one belongs to the scripts' seeded sequences.
    std::minstd_rand oSerials(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ uint32_t(std::time(nullptr)));
    ogg_stream_state oStream;
    ogg_stream_init(&oStream, int(oSerials() & 0x7FFFFFFF));

    bool bOK = true;
    {
        ogg_packet aHeaders[3];
        vorbis_analysis_headerout(&oDSP, &oComment, &aHeaders[0], &aHeaders[1], &aHeaders[2]);
        for (ogg_packet &oPacket : aHeaders) ogg_stream_packetin(&oStream, &oPacket);
        ogg_page oPage;
        while (bOK && ogg_stream_flush(&oStream, &oPage) != 0) bOK = AppendPage(oEncodedRecording, oPage);
    }

    bool bEnd = false;
    uint32_t iDone = 0;
    while (bOK && !bEnd)
    {
        // Blocks of at most 8192 samples, then an empty one that marks the end.
        const uint32_t n = iSamples - iDone < kEncodeBlockSamples ? iSamples - iDone : kEncodeBlockSamples;
        if (n > 0)
        {
            float **pBuffer = vorbis_analysis_buffer(&oDSP, int(n));
            for (uint32_t i = 0; i < n; ++i)
            {
                const uint8_t *p = pIn + size_t(iDone + i) * 2;
                pBuffer[0][i] = float(int16_t(uint16_t(p[0] | (p[1] << 8)))) * (1.0f / 32768.0f);
            }
            iDone += n;
        }
        vorbis_analysis_wrote(&oDSP, int(n));
        while (bOK && !bEnd && vorbis_analysis_blockout(&oDSP, &oBlock) == 1)
        {
            vorbis_analysis(&oBlock, nullptr);
            vorbis_bitrate_addblock(&oBlock);
            ogg_packet oPacket;
            while (bOK && !bEnd && vorbis_bitrate_flushpacket(&oDSP, &oPacket) == 1)
            {
                ogg_stream_packetin(&oStream, &oPacket);
                ogg_page oPage;
                while (bOK && !bEnd && ogg_stream_pageout(&oStream, &oPage) != 0)
                {
                    bOK = AppendPage(oEncodedRecording, oPage);
                    bEnd = ogg_page_eos(&oPage) != 0;
                }
            }
        }
        // Every sample given and the end marked, yet no last page: nothing more will come.
        if (n == 0 && !bEnd) break;
    }

    ogg_stream_clear(&oStream);
    vorbis_block_clear(&oBlock);
    vorbis_dsp_clear(&oDSP);
    vorbis_comment_clear(&oComment);
    vorbis_info_clear(&oInfo);
    if (!bOK || !bEnd) oEncodedRecording.Empty(false);
    oRecordingLock.Unlock();
    return bOK && bEnd;
}

}} // namespace Corvane::EngineCore
