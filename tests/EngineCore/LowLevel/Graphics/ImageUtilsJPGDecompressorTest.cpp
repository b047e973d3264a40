/*
 * Drives the JPG decompressor as a thread, as a plain call and while it is being destroyed, and
 * checks the basics of its TGA and DXT siblings. Make fills the source, output and sizes before
 * the start, and Memory::Delete ends each object.
 */
#include "EngineCore/LowLevel/Graphics/ImageUtils_DXTCompressor.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils_JPGDecompressor.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils_TGADecompressor.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace Corvane::EngineCore;
using namespace VelmoTest;

namespace {

// A decompressor holding its own copies of the JPEG and a zeroed output of w x h x 3 bytes.
ImageUtils::JPGDecompressor *Make( const ImageBytes &aJPEG, uint32_t w, uint32_t h )
{
    // The caller has to release the object with Memory::Delete, the counterpart of this New.
    auto *p = Memory::New<ImageUtils::JPGDecompressor>();
    Memory::AllocSizedBlock(uint32_t(aJPEG.size()), p->pSource);
    std::memcpy(p->pSource, aJPEG.data(), aJPEG.size());
    p->iSourceSize = uint32_t(aJPEG.size());
    Memory::AllocSizedBlock(w * h * 3, p->pOutput);
    std::memset(p->pOutput, 0, size_t(w) * h * 3);
    p->iWidth = w;
    p->iHeight = h;
    return p;
}

// Polls once a millisecond and has no time limit, so a thread that never ends hangs the test.
void WaitFor( const Thread &t ) { while (t.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

} // namespace

TEST(ImageUtilsJPGDecompressor, DecodesOnItsThreadAndCanRunOnTheCaller)
{
    const ImageBytes aJPEG = MakeJPEG(64, 64, ImageBytes(64 * 64 * 3, 180));
    for (bool bRefuse : { false, true })
    {
        ImageUtils::JPGDecompressor::RefuseThreadsForTests(bRefuse);
        ImageUtils::JPGDecompressor *p = Make(aJPEG, 64, 64);
        EXPECT_STREQ(p->GetName(), "JPGDecompressorThread");
        EXPECT_EQ(p->GetProcessor(), 4u);
        // True means that a thread was started, false that the decoding ran on the caller and is
        // already finished.
        EXPECT_EQ(p->StartOrRun(), !bRefuse);
        if (bRefuse) { EXPECT_FALSE(p->IsRunning()); }
        WaitFor(*p);
        EXPECT_NEAR(p->pOutput[0], 180, 2);
        EXPECT_NEAR(p->pOutput[64 * 64 * 3 - 1], 180, 2);
        Memory::Delete(p);
    }
    // The switch is static and outlives this test, so threads are allowed again for the tests that
    // follow.
    ImageUtils::JPGDecompressor::RefuseThreadsForTests(false);
}

TEST(ImageUtilsJPGDecompressor, CorruptDataGivesBlackAndDestroyWaits)
{
    ImageBytes aBad = MakeJPEG(32, 32, ImageBytes(32 * 32 * 3, 200));
    aBad.resize(aBad.size() / 3);
    // Cutting the data to a third and clearing byte 2, right behind the start marker, makes the
    // decode fail early.
    aBad[2] = 0;
    ImageUtils::JPGDecompressor *p = Make(aBad, 32, 32);
    // Without this fill the zeros from Make would pass for black output.
    std::memset(p->pOutput, 0x77, 32 * 32 * 3);
    // Run is called directly, without a thread; 1 reports the failure.
    EXPECT_EQ(p->Run(), 1u);
    for (size_t i = 0; i < 32 * 32 * 3; ++i) ASSERT_EQ(p->pOutput[i], 0) << i;
    Memory::Delete(p);

    // Several decoders at once, each destroyed while it may still run: the destructor waits.
    const ImageBytes aBig = MakeJPEG(512, 512, MakePattern(512, 512, 3));
    ImageUtils::JPGDecompressor *a[4];
    // Scaling 512 x 512 up to 1024 x 1024 makes it likely that a thread is still busy when its
    // object is deleted.
    for (auto &q : a) { q = Make(aBig, 1024, 1024); q->StartOrRun(); }
    for (auto &q : a) Memory::Delete(q);
}

TEST(ImageUtilsJPGDecompressor, SiblingShells)
{
    ImageUtils::TGADecompressor t;
    EXPECT_STREQ(t.GetName(), "TGADecompressorThread");
    EXPECT_EQ(t.Run(), 0u);                                     // nothing to decode: still 0
    ImageUtils::DXTCompressor d;
    EXPECT_STREQ(d.GetName(), "DXTCompressorThread");
    EXPECT_EQ(d.iBytesPerPixel, 3);
    EXPECT_EQ(d.GetProcessor(), 0u);
    EXPECT_EQ(d.Run(), 0u);
}
