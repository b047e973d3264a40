// A sound's decoding thread against the main thread, for ThreadSanitizer: sounds destroyed while
// they decode, and plays that wait for the decoding and find the whole sound loaded.
#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "support/OggFixtures.h"
#include "support/RecordingAudioBackend.h"
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::RecordingAudioBackend;
using VelmoTest::ResourceSandbox;
using VelmoTest::TestSoundDevice;

TEST(SNDSoundThread, DestroyedOrPlayedWhileDecoding)
{
    ResourceSandbox oBox;
    RecordingAudioBackend oBackend;
    TestSoundDevice oDevice(&oBackend);
    SNDDevice *pOld = Kernel::GetInstance()->pSNDDevice;
    Kernel::GetInstance()->pSNDDevice = &oDevice;
    ASSERT_TRUE(oDevice.Init());

    // One second of stereo at 44100 Hz: long enough that the decoding is still running below
    const std::string sFile = VelmoTest::MakeOggVorbis({ 2, 44100, 44100, 440.0f, 0.5f, 0.1f, 1 });
    const std::string sPCM = VelmoTest::DecodeWithVorbisfile(sFile).sPCM;
    oBox.AddResourceFile(Resource::kTypeSound, "Long", sFile);
    for (int i = 0; i < 4; ++i)
    {
        SNDSound *p = static_cast<SNDSound *>(oBox.Factory().GetResource(Resource::kTypeSound, String("Long")));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->IsLoading());
        if (i % 2 == 1)
        {
            EXPECT_GE(oDevice.Play(p, 1.0f, false, 1.0f, 0.0f, false, nullptr, 1.0f, 1.0f), 0);
            ASSERT_EQ(oBackend.aSamples.size(), 1u);
            EXPECT_TRUE(oBackend.aSamples.begin()->second == sPCM);
        }
        p->Release();
        oBox.Factory().ReleaseLoadPendingResources();               // the last reference: destroyed, after the decoding
        ASSERT_EQ(oBackend.CountJournal("SampleLoad"), 1u) << i;
        ASSERT_EQ(oBackend.CountJournal("SampleFree"), 1u) << i;
        oBackend.TakeJournal();
    }
    Kernel::GetInstance()->pSNDDevice = pOld;
}
