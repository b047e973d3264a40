// Sound resources loaded through the factory onto a recording back-end: the engine decodes Ogg Vorbis
// on a thread, or the back-end decodes, or the silent back-end takes everything; the size cap, the
// big-file warning, waiting for a decoding, reloads and destruction.
#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Sound/AudioBackend_NULL.h"
#include "EngineCore/LowLevel/Sound/SNDDevice_OGGDecompressor.h"
#include "support/OggFixtures.h"
#include "support/RecordingAudioBackend.h"
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::RecordingAudioBackend;
using VelmoTest::ResourceSandbox;
using VelmoTest::TestSoundDevice;

namespace {

typedef std::vector<std::string> Lines;

// A decoding that waits until the test opens the gate
std::atomic<bool> bGateOpen { false };
std::atomic<bool> bDecoding { false };
bool GatedDecode( const char *pData, uint32_t iSize, uint32_t iCapacity, char *pOutput, uint32_t &iOutputSize, bool &bOverflow )
{
    bDecoding = true;
    while (!bGateOpen.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return SNDDevice::DecompressOGG(pData, iSize, iCapacity, pOutput, iOutputSize, bOverflow);
}
bool FailingDecode( const char *, uint32_t, uint32_t, char *, uint32_t &iOutputSize, bool &bOverflow )
{
    iOutputSize = 0;
    bOverflow = false;
    return false;
}
bool OverflowingDecode( const char *pData, uint32_t iSize, uint32_t, char *pOutput, uint32_t &iOutputSize, bool &bOverflow )
{
    return SNDDevice::DecompressOGG(pData, iSize, 40000, pOutput, iOutputSize, bOverflow);
}
bool ThrowingDecode( const char *, uint32_t, uint32_t, char *, uint32_t &, bool & )
{
    throw std::runtime_error("decoder");
}

// 0.5 s of mono at 8000 Hz: 8000 decoded bytes, on several pages
const std::string &HalfSecond( )
{
    static const std::string s = VelmoTest::MakeOggVorbis({ 1, 8000, 4000, 440.0f, 0.5f, 0.1f, 1, 4 });
    return s;
}

class ThrowingBackend : public RecordingAudioBackend
{
public:
    void    SampleFree( uint32_t ) override                         { throw std::runtime_error("host"); }
};

class SNDSoundTest : public ::testing::Test
{
protected:
    SNDSoundTest( )
    {
        pOldDevice = Kernel::GetInstance()->pSNDDevice;
        Kernel::GetInstance()->pSNDDevice = &oDevice;
        bGateOpen = false;
        bDecoding = false;
    }
    ~SNDSoundTest( ) override
    {
        oBox.Factory().ReleaseLoadPendingResources();
        EXPECT_EQ(oBox.LoadedCount(), 0u);
        Kernel::GetInstance()->pSNDDevice = pOldDevice;
        SNDDevice::OGGDecompressor::SetDecodeFunctionForTests(nullptr);
        SNDDevice::OGGDecompressor::RefuseThreadsForTests(false);
    }

    // Initialises the device with a back-end that decodes sound files itself, or not
    void    Start( bool bBackendDecodes )
    {
        SNDDevice::Caps oCaps;
        oCaps.bBackendDecodesSounds = bBackendDecodes;
        oCaps.bMusicFromMemory = true;
        oBackend.oInitCaps = oCaps;
        ASSERT_TRUE(oDevice.Init());
        oBackend.TakeJournal();
    }
    SNDSound *Get( const std::string &sName, const std::string &sBytes )
    {
        oBox.AddResourceFile(Resource::kTypeSound, sName, sBytes);
        return static_cast<SNDSound *>(oBox.Factory().GetResource(Resource::kTypeSound, String(sName.c_str())));
    }
    static void WaitLoaded( SNDSound *p )
    {
        while (!p->FinishLoading()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Lines   Samples( )                                              // the journal's sample operations
    {
        Lines a;
        for (const std::string &s : oBackend.TakeJournal()) if (s.compare(0, 6, "Sample") == 0) a.push_back(s);
        return a;
    }

    ResourceSandbox         oBox;
    RecordingAudioBackend   oBackend;
    TestSoundDevice         oDevice { &oBackend };
    SNDDevice              *pOldDevice;
};

} // namespace

TEST_F(SNDSoundTest, LoadsByWhoDecodes)
{
    const std::string sRiff = "RIFF" + std::string(496, '\x01');
    const struct { const char *pCase; bool bBackendDecodes; const std::string *pFile; float fBackendLength; bool bSampleOK;
                   bool bLoaded; Lines aSamples; float fLength; uint32_t iHandle; } aCases[] = {
        { "engine decodes Ogg",   false, &HalfSecond(), 2.5f, true, true,  { "SampleLoad 8000 raw 8000 1 -> true 1" }, 0.5f, 1 },
        { "engine refused",       false, &HalfSecond(), 2.5f, false, true, { "SampleLoad 8000 raw 8000 1 -> false 0" }, 0.5f, 0 },
        { "engine passes others", false, &sRiff, 2.5f, true, true,  { "SampleLoad 500 file 0 0 -> true 1", "SampleGetLength 1 -> 2.5" }, 2.5f, 1 },
        { "back-end decodes Ogg", true, &HalfSecond(), 2.5f, true, true,
          { "SampleLoad " + std::to_string(HalfSecond().size()) + " file 0 0 -> true 1", "SampleGetLength 1 -> 2.5" }, 2.5f, 1 },
        { "back-end length 0",    true, &HalfSecond(), 0.0f, true, true,
          { "SampleLoad " + std::to_string(HalfSecond().size()) + " file 0 0 -> true 1", "SampleGetLength 1 -> 0" }, 0.5f, 1 },
        { "back-end, not Ogg",    true, &sRiff, 0.0f, true, true,  { "SampleLoad 500 file 0 0 -> true 1", "SampleGetLength 1 -> 0" }, 0.0f, 1 },
        { "back-end refused",     true, &sRiff, 2.5f, false, false, { "SampleLoad 500 file 0 0 -> false 0" }, 0.0f, 0 },
    };
    for (const auto &c : aCases)
    {
        SCOPED_TRACE(c.pCase);
        oDevice.Shutdown();
        oBackend.iNextSample = 1;
        oBackend.fSampleLength = c.fBackendLength;
        oBackend.bSampleLoadResult = c.bSampleOK;
        Start(c.bBackendDecodes);
        SNDSound *p = Get("Pack/Shot", *c.pFile);
        ASSERT_EQ(p != nullptr, c.bLoaded);
        if (p == nullptr)
        {
            EXPECT_EQ(Samples(), c.aSamples);
            continue;
        }
        WaitLoaded(p);
        EXPECT_FALSE(p->IsLoading());
        EXPECT_EQ(Samples(), c.aSamples);
        EXPECT_FLOAT_EQ(p->GetLength(), c.fLength);
        EXPECT_EQ(p->GetDeviceObject(), c.iHandle);
        EXPECT_EQ(p->ComputeSystemMemoryUsed(), 28u);
        // The back-end got the decoded sound, or the file as it is
        if (c.iHandle != 0)
        {
            const bool bDecoded = !c.bBackendDecodes && c.pFile == &HalfSecond();
            EXPECT_EQ(oBackend.aSamples[1], bDecoded ? VelmoTest::DecodeWithVorbisfile(HalfSecond()).sPCM : *c.pFile);
        }
        oBox.Factory().ReleaseLoadPendingResources();
        p->Release();
        EXPECT_EQ(Samples(), c.iHandle ? Lines{ "SampleFree 1" } : Lines{ });
    }
}

// Decoded sound of more than two channels would be taken for stereo, longer than it is: it is
// refused with one warning naming it, and the sound gets no sample. Mono and stereo load whole.
TEST_F(SNDSoundTest, MoreThanTwoChannelsAreRefused)
{
    Start(false);
    for (uint32_t iChannels : { 1u, 2u, 3u, 6u })
    {
        SCOPED_TRACE(iChannels);
        const std::string sFile = VelmoTest::MakeOggVorbis({ iChannels, 22050, 11025, 440.0f, 0.5f, 0.1f, 1 });
        ASSERT_EQ(VelmoTest::DecodeWithVorbisfile(sFile).iChannels, int(iChannels));
        const bool bRefused = iChannels > 2;
        oBackend.iNextSample = 1;
        ResourceSandbox::aWarnings.clear();
        SNDSound *p = Get("Pack/Surround", sFile);
        ASSERT_NE(p, nullptr);
        WaitLoaded(p);
        EXPECT_EQ(ResourceSandbox::aWarnings, bRefused ? Lines{ "Too many audio channels (1 or 2 supported) : 'Pack/Surround'" } : Lines{ });
        const std::string sLoad = "SampleLoad " + std::to_string(11025 * 2 * iChannels) + " raw 22050 " + std::to_string(iChannels) + " -> true 1";
        EXPECT_EQ(Samples(), bRefused ? Lines{ } : Lines{ sLoad });
        EXPECT_EQ(p->GetDeviceObject(), bRefused ? 0u : 1u);
        oBox.Factory().ReleaseLoadPendingResources();
        p->Release();
        oBackend.TakeJournal();
    }
}

TEST_F(SNDSoundTest, SilentBackEndTakesEverything)
{
    oDevice.UseBackend(AudioBackend_NULL::GetInstance());
    ASSERT_TRUE(oDevice.Init());
    // Capabilities untouched: the engine decodes Ogg Vorbis, and the sample has no handle
    SNDSound *p = Get("Shot", HalfSecond());
    ASSERT_NE(p, nullptr);
    WaitLoaded(p);
    EXPECT_EQ(p->GetDeviceObject(), 0u);
    EXPECT_FLOAT_EQ(p->GetLength(), 0.5f);
    p->Release();
    p = Get("Beep", "RIFF" + std::string(100, '\0'));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetDeviceObject(), 0u);
    EXPECT_EQ(p->GetLength(), 0.0f);
    p->Release();
}

TEST_F(SNDSoundTest, NothingLoadsWithoutAnInitialisedDevice)
{
    EXPECT_EQ(Get("Shot", HalfSecond()), nullptr);
    Kernel::GetInstance()->pSNDDevice = nullptr;
    EXPECT_EQ(Get("Shot", HalfSecond()), nullptr);
    Kernel::GetInstance()->pSNDDevice = &oDevice;
    Start(false);
    EXPECT_EQ(Get("Missing", std::string()), nullptr);              // an empty file does not open
    EXPECT_EQ(Samples(), Lines{ });
}

TEST_F(SNDSoundTest, BigFileWarning)
{
    const struct { uint32_t iSize; bool bBackendDecodes; bool bWarned; } aCases[] = {
        { 102400, false, false }, { 102401, false, true }, { 102400, true, false }, { 102401, true, true },
    };
    for (const auto &c : aCases)
    {
        oDevice.Shutdown();
        Start(c.bBackendDecodes);
        ResourceSandbox::aWarnings.clear();
        SNDSound *p = Get("Big", "RIFF" + std::string(c.iSize - 4, '\x02'));
        ASSERT_NE(p, nullptr);
        const Lines aExpected = c.bWarned ? Lines{ "Loading a big sound file : 'Big' (102401 bytes)" } : Lines{ };
        EXPECT_EQ(ResourceSandbox::aWarnings, aExpected) << c.iSize;
        p->Release();
    }
}

TEST_F(SNDSoundTest, DecodedSizeCap)
{
    Start(false);
    const std::string sFile = VelmoTest::MakeOggVorbis({ 1, 8000, 4000, 440.0f, 0.5f, 0.1f, 1, 4 });
    const struct { int64_t iFrames; bool bLoaded; bool bWarned; } aCases[] = {
        { 33554432, true, false },                                  // 64 MiB exactly
        { 33554433, false, true },
        { int64_t(1) << 40, false, true },                          // beyond 32 bits: unknown
        { 0, false, false },                                        // nothing to decode
    };
    for (const auto &c : aCases)
    {
        ResourceSandbox::aWarnings.clear();
        SNDSound *p = Get("Lie", VelmoTest::WithLastGranule(sFile, c.iFrames));
        EXPECT_EQ(p != nullptr, c.bLoaded) << c.iFrames;
        const Lines aRefused = { "Cannot load sound file 'Lie' : its decoded size is unknown or above 67108864 bytes", "Could not load resource 'Lie'" };
        if (c.bWarned)
        {
            EXPECT_EQ(ResourceSandbox::aWarnings, aRefused) << c.iFrames;
        }
        if (p == nullptr)
        {
            EXPECT_EQ(Samples(), Lines{ }) << c.iFrames;
            continue;
        }
        // The file lied: what it holds is loaded
        WaitLoaded(p);
        EXPECT_EQ(Samples(), Lines{ "SampleLoad 8192 raw 8000 1 -> true 1" });
        oBox.Factory().ReleaseLoadPendingResources();
        p->Release();
        oBackend.TakeJournal();
    }
}

TEST_F(SNDSoundTest, IsLoadingUntilFinishedAndPlayWaits)
{
    Start(false);
    SNDDevice::OGGDecompressor::SetDecodeFunctionForTests(&GatedDecode);
    SNDSound *p = Get("Shot", HalfSecond());
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsLoading());
    EXPECT_FLOAT_EQ(p->GetLength(), 0.5f);                         // from the header, at once
    EXPECT_EQ(oBox.Factory().GetLoadPendingResourceCount(), 1u);
    EXPECT_FALSE(p->FinishLoading());
    EXPECT_EQ(oBox.Factory().FlushLoadPendingResources(), 1u);
    EXPECT_EQ(Samples(), Lines{ });

    std::thread oOpener([]( ) {
        while (!bDecoding.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bGateOpen = true;
    });
    EXPECT_EQ(oDevice.Play(p, 1.0f, false, 1.0f, 0.0f, false, nullptr, 1.0f, 1.0f), 0);
    oOpener.join();
    EXPECT_FALSE(p->IsLoading());
    const Lines aJournal = oBackend.TakeJournal();
    ASSERT_EQ(aJournal.size(), 2u);
    EXPECT_EQ(aJournal[0], "SampleLoad 8000 raw 8000 1 -> true 1");
    EXPECT_EQ(aJournal[1].compare(0, 15, "PlaySound Shot "), 0);
    EXPECT_EQ(oBox.Factory().FlushLoadPendingResources(), 0u);
    p->Release();
}

TEST_F(SNDSoundTest, DestructionWaitsForTheDecoding)
{
    Start(false);
    SNDDevice::OGGDecompressor::SetDecodeFunctionForTests(&GatedDecode);
    SNDSound *p = Get("Shot", HalfSecond());
    ASSERT_NE(p, nullptr);
    p->Release();                                                   // the pending list holds the last reference
    std::atomic<bool> bOpened { false };
    std::thread oOpener([&bOpened]( ) {
        while (!bDecoding.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bOpened = true;
        bGateOpen = true;
    });
    oBox.Factory().ReleaseLoadPendingResources();
    EXPECT_TRUE(bOpened.load());
    oOpener.join();
    EXPECT_EQ(Samples(), (Lines{ "SampleLoad 8000 raw 8000 1 -> true 1", "SampleFree 1" }));
}

TEST_F(SNDSoundTest, DecodedOnTheCallerWhenNoThreadStarts)
{
    Start(false);
    SNDDevice::OGGDecompressor::RefuseThreadsForTests(true);
    SNDSound *p = Get("Shot", HalfSecond());
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->IsLoading());
    EXPECT_EQ(oBox.Factory().GetLoadPendingResourceCount(), 0u);
    EXPECT_EQ(Samples(), Lines{ "SampleLoad 8000 raw 8000 1 -> true 1" });
    EXPECT_FLOAT_EQ(p->GetLength(), 0.5f);
    p->Release();
    Samples();
    // A sample the back-end refuses fails the load
    oBackend.bSampleLoadResult = false;
    EXPECT_EQ(Get("Shot", HalfSecond()), nullptr);
    EXPECT_EQ(Samples(), Lines{ "SampleLoad 8000 raw 8000 1 -> false 0" });
}

TEST_F(SNDSoundTest, DecodingThatFailsOrOverflows)
{
    Start(false);
    // 64000 decoded bytes, of which an output of 40000 takes the first block of 32768
    const std::string sLong = VelmoTest::MakeOggVorbis({ 1, 16000, 32000, 440.0f, 0.5f, 0.1f, 1 });
    const struct { const char *pCase; SNDDevice::OGGDecompressor::DecodeFunction p; Lines aSamples; bool bWarned; } aCases[] = {
        { "error", &FailingDecode, { }, true },
        { "exception", &ThrowingDecode, { }, true },
        { "full output", &OverflowingDecode, { "SampleLoad 32768 raw 16000 1 -> true 1" }, false },
    };
    for (const auto &c : aCases)
    {
        SNDDevice::OGGDecompressor::SetDecodeFunctionForTests(c.p);
        ResourceSandbox::aWarnings.clear();
        SNDSound *p = Get("Shot", sLong);
        ASSERT_NE(p, nullptr) << c.pCase;
        WaitLoaded(p);
        EXPECT_EQ(Samples(), c.aSamples) << c.pCase;
        EXPECT_EQ(ResourceSandbox::aWarnings, c.bWarned ? Lines{ "Cannot decode sound file 'Shot'" } : Lines{ }) << c.pCase;
        EXPECT_EQ(p->GetDeviceObject(), c.bWarned ? 0u : 1u) << c.pCase;
        oBox.Factory().ReleaseLoadPendingResources();
        p->Release();
        Samples();
        oBackend.iNextSample = 1;
    }
}

TEST_F(SNDSoundTest, ReloadFreesTheSampleFirst)
{
    Start(true);
    oBackend.fSampleLength = 1.0f;
    SNDSound *p = Get("Shot", "RIFF" + std::string(60, '\0'));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Samples(), (Lines{ "SampleLoad 64 file 0 0 -> true 1", "SampleGetLength 1 -> 1" }));
    EXPECT_TRUE(p->Reload());
    EXPECT_EQ(Samples(), (Lines{ "SampleFree 1", "SampleLoad 64 file 0 0 -> true 2", "SampleGetLength 2 -> 1" }));
    // While suspended the back-end is not reached; the handle is let go all the same
    oDevice.SetSuspended(true);
    EXPECT_FALSE(p->Reload());
    EXPECT_EQ(p->GetDeviceObject(), 0u);
    EXPECT_EQ(Samples(), Lines{ });
    oDevice.SetSuspended(false);
    p->Release();
}

TEST_F(SNDSoundTest, DestructorSwallowsTheBackEndsException)
{
    ThrowingBackend oThrowing;
    oDevice.Shutdown();
    oDevice.UseBackend(&oThrowing);
    ASSERT_TRUE(oDevice.Init());
    SNDSound *p = Get("Shot", "RIFF" + std::string(60, '\0'));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetDeviceObject(), 1u);
    p->Release();
    oDevice.Shutdown();
    oDevice.UseBackend(&oBackend);
}
