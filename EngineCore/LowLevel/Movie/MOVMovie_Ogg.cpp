// The movie's Ogg stream: feeding the Ogg reader from the (possibly streamed) file buffer, opening
// with stream identification and the 3 + 3 headers, frame pacing with post-processing control,
// Vorbis sound decoding with its time base, and closing. Everything here runs under the movie lock;
// the file lock guards the file buffer against the file manager's streaming thread, the sound lock
// the decoded sound against the sound device.

#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

// Room reserved for one second of sound stops here: the rate and channel count come from the file.
constexpr uint64_t kMaxSoundReserve = 1u << 21;

// Samples waiting for the sound device stop growing here (8 MiB): a stream of tiny packets that
// each decode to thousands of samples on hundreds of channels must not take all memory.
constexpr uint32_t kMaxDecodedSound = 1u << 22;

} // namespace

struct MOVMovie::OggState
{
    OggState( )
    {
        std::memset(&oSync, 0, sizeof(oSync));
        std::memset(&oPage, 0, sizeof(oPage));
        std::memset(&oPacket, 0, sizeof(oPacket));
        std::memset(&oTheoraStream, 0, sizeof(oTheoraStream));
        std::memset(&oVorbisStream, 0, sizeof(oVorbisStream));
        std::memset(&oVorbisDsp, 0, sizeof(oVorbisDsp));
        std::memset(&oVorbisBlock, 0, sizeof(oVorbisBlock));
        ogg_sync_init(&oSync);
        th_info_init(&oTheoraInfo);
        th_comment_init(&oTheoraComment);
        vorbis_info_init(&oVorbisInfo);
        vorbis_comment_init(&oVorbisComment);
    }
    ~OggState( )
    {
        ClearVorbis(false);
        if (pTheoraDecoder) th_decode_free(pTheoraDecoder);
        if (pTheoraSetup) th_setup_free(pTheoraSetup);
        if (iTheoraHeaders > 0) ogg_stream_clear(&oTheoraStream);
        th_comment_clear(&oTheoraComment);
        th_info_clear(&oTheoraInfo);
        ogg_sync_clear(&oSync);
    }
    OggState( const OggState & ) = delete;
    OggState &operator=( const OggState & ) = delete;

    // No sound: the Vorbis stream and decoder go; the info is made empty again when asked (its
    // initialisation allocates).
    void ClearVorbis( bool bReinitialise )
    {
        if (bVorbisDecoding)
        {
            vorbis_block_clear(&oVorbisBlock);
            vorbis_dsp_clear(&oVorbisDsp);
            bVorbisDecoding = false;
        }
        if (iVorbisHeaders > 0) ogg_stream_clear(&oVorbisStream);
        iVorbisHeaders = 0;
        vorbis_comment_clear(&oVorbisComment);
        vorbis_info_clear(&oVorbisInfo);
        if (!bReinitialise) return;
        vorbis_info_init(&oVorbisInfo);
        vorbis_comment_init(&oVorbisComment);
    }

    // A whole packet waits in the stream; a hole, which the next read would skip, is passed over.
    static bool HoldsPacket( ogg_stream_state &oStream )
    {
        int r;
        while ((r = ogg_stream_packetpeek(&oStream, nullptr)) < 0) { }
        return r > 0;
    }

    // Each logical stream keeps only its own pages.
    void QueuePage( )
    {
        if (iTheoraHeaders > 0) ogg_stream_pagein(&oTheoraStream, &oPage);
        if (iVorbisHeaders > 0) ogg_stream_pagein(&oVorbisStream, &oPage);
    }

    // The granule position of the frame after the last decoded one (frame index 0 before any),
    // without decoding: the same keyframe with the next offset, or a keyframe form of the next
    // index once the offset bits are full.
    bool NextGranule( int64_t iLast, int64_t &iNext ) const
    {
        const int iShift = oTheoraInfo.keyframe_granule_shift;
        if (iShift < 0 || iShift > 31) return false;
        const int64_t iMask = (int64_t(1) << iShift) - 1;
        const th_info &t = oTheoraInfo;
        const int64_t iBias = (t.version_major > 3 || (t.version_major == 3 && (t.version_minor > 2 || (t.version_minor == 2 && t.version_subminor >= 1)))) ? 1 : 0;
        if (iLast >= 0 && (iLast & iMask) != iMask)
        {
            iNext = iLast + 1;
            return true;
        }
        const int64_t iFrame = iLast < 0 ? 0 : th_granule_frame(pTheoraDecoder, iLast) + 1;
        if (iFrame < 0 || iFrame + iBias > (INT64_MAX >> iShift)) return false;
        iNext = (iFrame + iBias) << iShift;
        return true;
    }

    ogg_sync_state      oSync;
    ogg_page            oPage;
    ogg_packet          oPacket;
    ogg_stream_state    oTheoraStream;
    ogg_stream_state    oVorbisStream;
    th_info             oTheoraInfo;
    th_comment          oTheoraComment;
    th_setup_info      *pTheoraSetup    = nullptr;
    th_dec_ctx         *pTheoraDecoder  = nullptr;
    vorbis_info         oVorbisInfo;
    vorbis_comment      oVorbisComment;
    vorbis_dsp_state    oVorbisDsp;
    vorbis_block        oVorbisBlock;
    int                 iTheoraHeaders  = 0;                        // 0 without a Theora stream
    int                 iVorbisHeaders  = 0;                        // 0 without a Vorbis stream
    bool                bIdentified     = false;
    bool                bVorbisDecoding = false;                    // synthesis and block state made
    bool                bPicture        = false;                    // a frame was decoded: the decoder has a picture to give
    double              fQuarterFrame   = 0.0;                      // a quarter of the frame duration, from the rate fraction
};

// ---------------------------------------------------------------------------------------------
// Feeding the Ogg reader

MOVMovie::FeedStep MOVMovie::PlanFeed( uint32_t iByteCount, uint32_t iReadPosition, bool bConsumed, bool bStreamed,
                                       uint32_t iMaxStreamSize, uint32_t &iCopy )
{
    iCopy = 0;
    if (bConsumed && iByteCount == 0) return kFeedEnded;
    // The buffer is emptied once every byte was read: a whole file gives all of its bytes, or its
    // last page would never be whole. A streamed buffer keeps its last byte back until more comes.
    if (iReadPosition >= iByteCount) return kFeedMarkEmpty;
    if (bStreamed)
    {
        if (uint64_t(iReadPosition) * 4 > iMaxStreamSize) return kFeedRemoveConsumed;
        if (iByteCount - iReadPosition < kFeedChunkSize) return kFeedWait;
    }
    iCopy = std::min(kFeedChunkSize, iByteCount - iReadPosition - (bStreamed ? 1 : 0));
    return kFeedCopy;
}

MOVMovie::FeedStep MOVMovie::OGGStreamFeed( )
{
    const FileManager *pManager = Kernel::GetInstance()->pFileManager;
    const uint32_t iMaxStream = pManager ? pManager->GetMaxStreamSize() : 0;
    oFile.LockStream(true);
    Buffer &oBuffer = oFile.GetStream();
    const bool bStreamed = IsStreamed();
    uint32_t iCopy = 0;
    FeedStep e = PlanFeed(oBuffer.GetDataSize(), iReadPosition, iBytesConsumed.load(std::memory_order_relaxed) != 0,
                          bStreamed, iMaxStream, iCopy);
    switch (e)
    {
    case kFeedMarkEmpty:
        oBuffer.Empty(false);                                       // the capacity stays for the streaming thread
        iReadPosition = 0;
        break;
    case kFeedRemoveConsumed:
        oBuffer.RemoveLeft(iReadPosition);
        iReadPosition = 0;
        break;
    case kFeedCopy:
        if (char *p = ogg_sync_buffer(&pOgg->oSync, long(iCopy)))
        {
            std::memcpy(p, oBuffer.GetData(iReadPosition), iCopy);
            ogg_sync_wrote(&pOgg->oSync, long(iCopy));
            iReadPosition += iCopy;
        }
        else
        {
            e = kFeedWait;                                          // the reader has no room: nothing this time
        }
        break;
    case kFeedEnded:
        if (!bStreamed) iFileSize.store(oFile.GetFileSize(), std::memory_order_release);
        break;
    case kFeedWait:
        break;
    }
    oFile.LockStream(false);

    if (e == kFeedEnded)
    {
        if (bStreamed)
        {
            SetFlags(kStateWaiting);
        }
        else if (!OGGStreamHoldsMore())
        {
            // A whole file ends once the frames and the sound already read have been played out.
            SetFlags(kStatePaused);
            ClearFlags(kStateStartOnFirstUse);
            iBytesConsumed.store(iFileSize.load(std::memory_order_relaxed), std::memory_order_release);
        }
    }
    return e;
}

bool MOVMovie::OGGStreamHoldsMore( )
{
    if (OGGStreamQueuePages() > 0) return true;
    OggState &o = *pOgg;
    if (o.iTheoraHeaders > 0 && OggState::HoldsPacket(o.oTheoraStream)) return true;
    // Sound that the device has stopped taking falls behind the clock: the end does not wait for it.
    if (!o.bVorbisDecoding || IsSoundLate()) return false;
    return OggState::HoldsPacket(o.oVorbisStream) || vorbis_synthesis_pcmout(&o.oVorbisDsp, nullptr) > 0;
}

uint32_t MOVMovie::OGGStreamQueuePages( )
{
    uint32_t n = 0;
    for (;;)
    {
        const int r = ogg_sync_pageout(&pOgg->oSync, &pOgg->oPage);
        if (r == 0) break;
        if (r > 0)
        {
            pOgg->QueuePage();
            ++n;
        }
    }
    return n;
}

void MOVMovie::RemoveConsumedBytes( )
{
    const FileManager *pManager = Kernel::GetInstance()->pFileManager;
    const uint64_t iMaxStream = pManager ? pManager->GetMaxStreamSize() : 0;
    oFile.LockStream(true);
    if (IsStreamed() && uint64_t(iReadPosition) * 4 > iMaxStream)
    {
        oFile.GetStream().RemoveLeft(iReadPosition);
        iReadPosition = 0;
    }
    oFile.LockStream(false);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

bool MOVMovie::OGGStreamOpen( )
{
    try
    {
        if (pOgg) OGGStreamClose();

        // 1. The file, streamed. A retry goes on with the file it kept open, and the bytes that came
        // meanwhile: opened again, a file that has finished streaming would be streamed once more.
        const bool bOpened = oFile.IsOpen() || (sExternalName.IsEmpty() ? OpenForLoad(oFile, true, nullptr, false)
                                                                       : oFile.OpenForLoad(sExternalName.GetSafeBuffer(), true, "", true, nullptr, true, File::kDiskNoLinks));
        ClearFlags(kStateStreamClosed);
        if (!bOpened) return false;
        oFile.LockStream(true);
        const bool bNoBytes = oFile.GetStream().GetDataSize() == 0;
        iFileSize.store(oFile.GetFileSize(), std::memory_order_release);
        oFile.LockStream(false);
        if (bNoBytes)
        {
            SetFlags(kStateStreamClosed);
            return true;
        }

        // 2. Fresh decoders and a fresh time base.
        pOgg = Memory::New<OggState>();
        if (pOgg == nullptr)
        {
            oFile.Close();
            return false;
        }
        iReadPosition = 0;
        iBytesConsumed.store(0, std::memory_order_release);
        fFrameTime.store(0.0, std::memory_order_release);
        fSoundTime = 0.0;
        iLastGranule = -1;
        bFrameReady = false;

        // 3 and 4. A streamed file that has not delivered its headers yet is tried again later.
        if (!OGGStreamReadHeaders() || pOgg->iTheoraHeaders == 0)
        {
            if (IsStreamed())
            {
                SetFlags(kStateStreamClosed);
                OGGStreamClose();
                return true;
            }
            OGGStreamClose();
            oFile.Close();
            return false;
        }

        // 5 and 6.
        if (!OGGStreamStartDecoders())
        {
            OGGStreamClose();
            oFile.Close();
            return false;
        }
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool MOVMovie::OGGStreamReadHeaders( )
{
    OggState &o = *pOgg;
    // A feed that brought nothing new ends the attempt: the headers are not all there.
    auto Feed = [this]( ) { const FeedStep e = OGGStreamFeed(); return e == kFeedCopy || e == kFeedRemoveConsumed; };

    // 3. Identification on the beginning-of-stream pages: Theora first, then Vorbis, others dropped.
    while (!o.bIdentified)
    {
        const int r = ogg_sync_pageout(&o.oSync, &o.oPage);
        if (r < 0) continue;
        if (r == 0)
        {
            if (!Feed()) return false;
            continue;
        }
        if (!ogg_page_bos(&o.oPage))
        {
            o.QueuePage();
            o.bIdentified = true;
            break;
        }
        ogg_stream_state oStream;
        if (ogg_stream_init(&oStream, ogg_page_serialno(&o.oPage)) != 0) return false;
        ogg_stream_pagein(&oStream, &o.oPage);
        bool bKept = false;
        if (ogg_stream_packetout(&oStream, &o.oPacket) == 1)
        {
            if (o.iTheoraHeaders == 0 && th_decode_headerin(&o.oTheoraInfo, &o.oTheoraComment, &o.pTheoraSetup, &o.oPacket) > 0)
            {
                std::memcpy(&o.oTheoraStream, &oStream, sizeof(oStream));
                o.iTheoraHeaders = 1;
                bKept = true;
            }
            else if (o.iVorbisHeaders == 0 && vorbis_synthesis_headerin(&o.oVorbisInfo, &o.oVorbisComment, &o.oPacket) == 0)
            {
                std::memcpy(&o.oVorbisStream, &oStream, sizeof(oStream));
                o.iVorbisHeaders = 1;
                bKept = true;
            }
        }
        if (!bKept) ogg_stream_clear(&oStream);
    }

    // 4. The remaining headers of each stream found, pages fed as needed.
    for (;;)
    {
        while (o.iTheoraHeaders > 0 && o.iTheoraHeaders < 3)
        {
            const int r = ogg_stream_packetout(&o.oTheoraStream, &o.oPacket);
            if (r == 0) break;
            if (r < 0 || th_decode_headerin(&o.oTheoraInfo, &o.oTheoraComment, &o.pTheoraSetup, &o.oPacket) <= 0) return false;
            ++o.iTheoraHeaders;
        }
        while (o.iVorbisHeaders > 0 && o.iVorbisHeaders < 3)
        {
            const int r = ogg_stream_packetout(&o.oVorbisStream, &o.oPacket);
            if (r == 0) break;
            if (r < 0 || vorbis_synthesis_headerin(&o.oVorbisInfo, &o.oVorbisComment, &o.oPacket) != 0) return false;
            ++o.iVorbisHeaders;
        }
        const bool bTheoraDone = o.iTheoraHeaders == 0 || o.iTheoraHeaders == 3;
        const bool bVorbisDone = o.iVorbisHeaders == 0 || o.iVorbisHeaders == 3;
        if (bTheoraDone && bVorbisDone) return true;
        const int r = ogg_sync_pageout(&o.oSync, &o.oPage);
        if (r > 0) o.QueuePage();
        else if (r == 0 && !Feed()) return false;
    }
}

bool MOVMovie::OGGStreamStartDecoders( )
{
    OggState &o = *pOgg;
    const th_info &t = o.oTheoraInfo;

    // The picture is converted from 4:2:0 only, and its frame must fit a texture of the device.
    uint32_t iMaxSide = 0xFFFF;
    if (const GFXDevice *pDevice = Kernel::GetInstance()->pGFXDevice)
        if (pDevice->GetCaps()->iMaxTextureSize > 0) iMaxSide = std::min<uint32_t>(iMaxSide, uint32_t(pDevice->GetCaps()->iMaxTextureSize));
    if (t.pixel_fmt != TH_PF_420 || t.frame_width == 0 || t.frame_height == 0 || t.frame_width > iMaxSide || t.frame_height > iMaxSide)
        return false;

    o.pTheoraDecoder = th_decode_alloc(&t, o.pTheoraSetup);
    if (o.pTheoraDecoder == nullptr) return false;
    th_setup_free(o.pTheoraSetup);
    o.pTheoraSetup = nullptr;
    int iMax = 0;
    th_decode_ctl(o.pTheoraDecoder, TH_DECCTL_GET_PPLEVEL_MAX, &iMax, sizeof(iMax));
    iPostProcessingMax = iMax;
    iPostProcessingLevel = iMax;
    iPostProcessingAdjust = 0;
    th_decode_ctl(o.pTheoraDecoder, TH_DECCTL_SET_PPLEVEL, &iPostProcessingLevel, sizeof(iPostProcessingLevel));

    // A sound stream whose decoder cannot start leaves a silent movie.
    if (o.iVorbisHeaders == 3 && vorbis_synthesis_init(&o.oVorbisDsp, &o.oVorbisInfo) == 0)
    {
        vorbis_block_init(&o.oVorbisDsp, &o.oVorbisBlock);
        o.bVorbisDecoding = true;
        const uint64_t n = uint64_t(std::max(o.oVorbisInfo.channels, 0)) * uint64_t(std::max(o.oVorbisInfo.rate, 0L));
        oSoundLock.Lock();
        if (n <= kMaxSoundReserve) aDecodedSound.Reserve(uint32_t(n));
        oSoundLock.Unlock();
    }
    else
    {
        o.ClearVorbis(true);
    }

    const double fRate = t.fps_denominator != 0 ? double(t.fps_numerator) / double(t.fps_denominator) : 0.0;
    fFrameRate.store(float(fRate), std::memory_order_release);
    fFrameDuration = fRate < 1e-6 ? 0.0f : float(1.0 / fRate);
    o.fQuarterFrame = t.fps_numerator != 0 ? double(t.fps_denominator) * 0.25 / double(t.fps_numerator) : 0.0;
    fSkippedTime = fFrameDuration;
    iFrameWidth = uint16_t(t.frame_width);
    iFrameHeight = uint16_t(t.frame_height);
    return true;
}

void MOVMovie::OGGStreamClose( )
{
    try
    {
        oSoundLock.Lock();
        aDecodedSound.RemoveAll();
        iSoundReady.store(0, std::memory_order_release);
        oSoundLock.Unlock();
        if (pOgg)
        {
            OggState *p = pOgg;
            pOgg = nullptr;
            Memory::Delete(p);
        }
        iBytesConsumed.store(0, std::memory_order_release);
        iPostProcessingMax = iPostProcessingLevel = iPostProcessingAdjust = 0;
        // A stream marked closed keeps its file: the bytes streamed so far serve the retry.
        if (!(GetStateFlags() & kStateStreamClosed)) oFile.Close();
        oFile.LockStream(true);
        iReadPosition = 0;
        oFile.LockStream(false);
        fFrameRate.store(0.0f, std::memory_order_release);
    }
    catch (...)
    {
    }
}

// ---------------------------------------------------------------------------------------------
// Frame pacing

bool MOVMovie::OGGStreamBufferFrame( )
{
    if (pOgg == nullptr || pOgg->pTheoraDecoder == nullptr || (GetStateFlags() & kStateStreamClosed)) return false;
    if (double(GetClock()) + fFrameDuration < GetFrameTime()) return false;     // the next frame is not due yet

    OggState &o = *pOgg;
    th_dec_ctx *pDecoder = o.pTheoraDecoder;
    bFrameReady = false;
    int iZero = 0;
    th_decode_ctl(pDecoder, TH_DECCTL_SET_PPLEVEL, &iZero, sizeof(iZero));
    // Kept between 0 and the maximum: an adjustment that no frame revised since would otherwise move
    // the level out of the decoder's range, where setting it fails.
    iPostProcessingLevel = std::clamp(iPostProcessingLevel + iPostProcessingAdjust, 0, std::max(iPostProcessingMax, 0));
    uint32_t k = 1;

    while (o.iTheoraHeaders > 0 && !bFrameReady)
    {
        const int r = ogg_stream_packetout(&o.oTheoraStream, &o.oPacket);
        if (r < 0) continue;                                        // a hole in the stream: the next packet follows
        if (r == 0)
        {
            // Pages the reader holds already come before new bytes.
            if (OGGStreamQueuePages() > 0) continue;
            const FeedStep e = OGGStreamFeed();
            if (e == kFeedCopy) continue;
            if (e == kFeedWait && IsStreamed())
            {
                if (double(GetClock()) - GetFrameTime() > 2.0) SetFlags(kStateWaiting);
                else ClearFlags(kStateWaiting);
            }
            break;
        }

        int64_t iGranule = 0;
        if (!o.NextGranule(iLastGranule, iGranule) || th_decode_ctl(pDecoder, TH_DECCTL_SET_GRANPOS, &iGranule, sizeof(iGranule)) != 0)
            continue;
        iLastGranule = iGranule;
        iBytesConsumed.fetch_add(uint32_t(std::max<long>(o.oPacket.bytes, 0)), std::memory_order_acq_rel);

        double fTime = GetFrameTime();
        double d = 0.0;
        if (fTime > 0.0)
        {
            fTime = double(th_granule_frame(pDecoder, iGranule) + 1) * fFrameDuration;
            fFrameTime.store(fTime, std::memory_order_release);
            d = fTime - double(GetClock());
            if (d < 0.0)
            {
                // Late: decoded without post-processing, so that the reference frames stay whole,
                // and never shown.
                ogg_int64_t iOut = -1;
                const int iDecoded = th_decode_packetin(pDecoder, &o.oPacket, &iOut);
                if (iDecoded >= 0 && iOut >= 0) iLastGranule = iOut;
                o.bPicture |= iDecoded == 0;
                iPostProcessingAdjust = iPostProcessingLevel > 0 ? -1 : 0;
                ++k;
                continue;
            }
        }

        th_decode_ctl(pDecoder, TH_DECCTL_SET_PPLEVEL, &iPostProcessingLevel, sizeof(iPostProcessingLevel));
        // A packet the decoder refuses still counts as the next frame: the previous picture is shown.
        ogg_int64_t iOut = -1;
        const int iDecoded = th_decode_packetin(pDecoder, &o.oPacket, &iOut);
        if (iDecoded >= 0 && iOut >= 0) iLastGranule = iOut;
        o.bPicture |= iDecoded == 0;
        if (fTime <= 0.0)
        {
            fTime = double(th_granule_frame(pDecoder, iLastGranule) + 1) * fFrameDuration;
            fFrameTime.store(fTime, std::memory_order_release);
            d = fTime - double(GetClock());
        }
        if (d > o.fQuarterFrame) iPostProcessingAdjust = iPostProcessingLevel < iPostProcessingMax ? 1 : 0;

        // Skip bookkeeping; the count never wraps below 0.
        if (k < iSkipCount || double(k) >= double(GetFrameRate()))
        {
            fSkippedTime = 0.0f;
            if (iSkipCount > 0) --iSkipCount;
        }
        else
        {
            iSkipCount = k;
            fSkippedTime = float(k) * fFrameDuration;
        }
        bFrameReady = true;
    }

    RemoveConsumedBytes();
    return bFrameReady;
}

// ---------------------------------------------------------------------------------------------
// Picture of the decoder into the frame buffer

bool MOVMovie::OGGStreamDecodeFrame( )
{
    if (pOgg == nullptr || pOgg->pTheoraDecoder == nullptr || (GetStateFlags() & kStateStreamClosed)) return false;
    if (!bFrameBuffered || pFrameBuffer == nullptr || pTexture == nullptr) return false;
    // Before its first decoded frame the decoder has no picture: what it would give is not memory
    // of its own.
    if (!pOgg->bPicture) return false;
    th_ycbcr_buffer aPicture;
    if (th_decode_ycbcr_out(pOgg->pTheoraDecoder, aPicture) != 0) return false;
    const uint32_t w = std::min(iFrameWidth, iTextureWidth);
    const uint32_t h = std::min(iFrameHeight, iTextureHeight);
    if (w <= 1 || h == 0) return false;
    // The planes of a 4:2:0 frame: luma of the frame's size, chroma of half of it.
    if (uint32_t(aPicture[0].width) < w || uint32_t(aPicture[0].height) < h
     || uint32_t(aPicture[1].width) < w / 2 || uint32_t(aPicture[1].height) < (h + 1) / 2
     || uint32_t(aPicture[2].width) < w / 2 || uint32_t(aPicture[2].height) < (h + 1) / 2)
        return false;

    PicturePlane aPlanes[3];
    for (int i = 0; i < 3; ++i)
    {
        aPlanes[i].pData = aPicture[i].data;
        aPlanes[i].iStride = aPicture[i].stride;
    }
    const size_t iRowBytes = size_t(iTextureWidth) * iTexelSize;
    if (!ConvertPicture(aPlanes, w, h, eTextureFormat, pFrameBuffer, iRowBytes)) return false;
    if ((GetStateFlags() & kStateColorKey) && iTexelSize == 4) ApplyColorKey(pFrameBuffer, iRowBytes, w & ~1u, h, eTextureFormat, oColorKey);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Sound

int16_t MOVMovie::SampleToShort( float f )
{
    if (f > 1.0f) return 32767;
    if (f < -1.0f) return -32767;
    if (!(f == f)) return 0;                                        // NaN from a damaged stream
    return int16_t(std::floor(double(f) * 32767.0 + 0.5));
}

bool MOVMovie::IsSoundLate( ) const
{
    return double(GetClock()) > double(fSkippedTime) + fSoundTime + double(fFrameDuration);
}

bool MOVMovie::OGGStreamBufferAndDecodeAudio( )
{
    if (pOgg == nullptr || !pOgg->bVorbisDecoding || (GetStateFlags() & kStateStreamClosed)) return false;
    OggState &o = *pOgg;

    // 1. Samples the sound device has not taken yet.
    oSoundLock.Lock();
    const bool bPending = !aDecodedSound.IsEmpty();
    oSoundLock.Unlock();
    if (bPending)
    {
        iSoundReady.store(1, std::memory_order_release);
        return true;
    }

    // 2. The time base starts at the clock, less the frames skipped.
    if (fSoundTime == 0.0)
    {
        fSoundTime = double(GetClock()) - fSkippedTime;
        return false;
    }

    // 3. The target is truncated before the multiplication: 0 for any frame duration under 2 s.
    const long iRate = o.oVorbisInfo.rate;
    const int iChannels = o.oVorbisInfo.channels;
    int64_t iTarget = int64_t(fFrameDuration * 0.5f) * int64_t(iRate);
    do
    {
        float **ppPCM = nullptr;
        const int n = vorbis_synthesis_pcmout(&o.oVorbisDsp, &ppPCM);
        if (n >= 1)
        {
            const bool bDrop = IsWaiting() || IsSoundLate();
            if (!bDrop && iChannels > 0)
            {
                oSoundLock.Lock();
                const uint32_t iCount = uint32_t(n) * uint32_t(iChannels);
                const uint32_t iFirst = aDecodedSound.GetCount() + iCount <= kMaxDecodedSound ? aDecodedSound.AddEmpty(iCount, false)
                                                                                              : aDecodedSound.kInvalidIndex;
                if (iFirst != aDecodedSound.kInvalidIndex)
                {
                    int16_t *pOut = aDecodedSound.GetData() + iFirst;
                    for (int i = 0; i < n; ++i)
                        for (int c = 0; c < iChannels; ++c) *pOut++ = SampleToShort(ppPCM[c][i]);
                }
                oSoundLock.Unlock();
            }
            vorbis_synthesis_read(&o.oVorbisDsp, n);
            iTarget -= n;
            fSoundTime += double(n) / double(iRate);
        }
        else
        {
            const int r = ogg_stream_packetout(&o.oVorbisStream, &o.oPacket);
            if (r > 0)
            {
                if (vorbis_synthesis(&o.oVorbisBlock, &o.oPacket) == 0) vorbis_synthesis_blockin(&o.oVorbisDsp, &o.oVorbisBlock);
            }
            else if (r == 0 && OGGStreamQueuePages() == 0)
            {
                const FeedStep e = OGGStreamFeed();
                if (e != kFeedCopy && e != kFeedRemoveConsumed) break;  // the end, an emptied buffer, or too little yet
            }
        }
    }
    while (iTarget > 0 || double(GetClock()) + double(fSkippedTime) >= fSoundTime);

    // 4.
    oSoundLock.Lock();
    const bool bStored = !aDecodedSound.IsEmpty();
    oSoundLock.Unlock();
    const bool bReady = !IsWaiting() && bStored;
    iSoundReady.store(bReady ? 1 : 0, std::memory_order_release);
    return bReady;
}

bool MOVMovie::IsDecodedAudioBufferReady( ) const
{
    return eStreamKind == kStreamOgg && iSoundReady.load(std::memory_order_acquire) == 1;
}

void MOVMovie::ClearDecodedAudioBuffer( )
{
    if (eStreamKind != kStreamOgg) return;
    aDecodedSound.RemoveAll(false);
    iSoundReady.store(0, std::memory_order_release);
}

bool MOVMovie::HasVorbisAudioData( ) const
{
    return eStreamKind == kStreamOgg && pOgg != nullptr && pOgg->bVorbisDecoding;
}

uint32_t MOVMovie::GetAudioChannelCount( ) const
{
    return HasVorbisAudioData() ? uint32_t(std::max(pOgg->oVorbisInfo.channels, 0)) : 0;
}

uint32_t MOVMovie::GetAudioFrequency( ) const
{
    return HasVorbisAudioData() ? uint32_t(std::clamp<long>(pOgg->oVorbisInfo.rate, 0, INT32_MAX)) : 0;
}

int32_t MOVMovie::GetAudioMinimalBitRate( ) const
{
    return HasVorbisAudioData() ? int32_t(std::clamp<long>(pOgg->oVorbisInfo.bitrate_lower, INT32_MIN, INT32_MAX)) : 0;
}

int32_t MOVMovie::GetAudioNominalBitRate( ) const
{
    return HasVorbisAudioData() ? int32_t(std::clamp<long>(pOgg->oVorbisInfo.bitrate_nominal, INT32_MIN, INT32_MAX)) : 0;
}

int32_t MOVMovie::GetAudioMaximalBitRate( ) const
{
    return HasVorbisAudioData() ? int32_t(std::clamp<long>(pOgg->oVorbisInfo.bitrate_upper, INT32_MIN, INT32_MAX)) : 0;
}

}} // namespace Corvane::EngineCore
