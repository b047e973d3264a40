/*
 * Loads animation banks from files built byte by byte, edits and saves them, and follows the
 * reference counts of the clips they hold. The fixture provides four clip files, a bank loader and
 * an empty bank, all through one resource sandbox. Banks and clips obtained from the factory
 * belong to the test, which must release them before it ends, since the fixture's destructor
 * expects nothing to remain loaded. A bank holds its own references to its clips and gives them up
 * when it is released.
 */
#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "support/ByteWriter.h"
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

#include <string>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::ResourceSandbox;

namespace {

class AnimBankTest : public ::testing::Test
{
protected:
    AnimBankTest( )
    {
        // Clips of no channel, enough to be found
        for (const char *p : { "Idle", "Run", "Jump", "Pack/Wave" })
            oBox.AddResourceFile(Resource::kTypeAnimClip, p, ByteWriter().Header("NcX", 5).U32(0).String());
    }
    ~AnimBankTest( ) override { EXPECT_EQ(oBox.LoadedCount(), 0u); }

    AnimBank *Load( const std::string &sName, const ByteWriter &w )
    {
        // The file must exist before the factory is asked for it. A bank that fails to load comes
        // back as null.
        oBox.AddResourceFile(Resource::kTypeAnimBank, sName, w.String());
        return static_cast<AnimBank *>(oBox.Factory().GetResource(Resource::kTypeAnimBank, String(sName.c_str())));
    }
    AnimClip *Clip( const char *p )
    {
        // Each call hands the test a reference that it must release itself, apart from the one a
        // bank takes in SetClip.
        return static_cast<AnimClip *>(oBox.Factory().GetResource(Resource::kTypeAnimClip, String(p)));
    }
    AnimBank *NewBank( )
    {
        return static_cast<AnimBank *>(oBox.Factory().CreatePersistantResource(Resource::kTypeAnimBank, String("New")));
    }

    ResourceSandbox oBox { Kernel::kModeClient };
};

} // namespace

TEST_F(AnimBankTest, VersionOneNumbersByPosition)
{
    // A version 1 file holds a count and then names only, with no IDs: a clip's position becomes
    // its ID.
    AnimBank *p = Load("Old", ByteWriter().Header("NcI", 1).U32(3).Str("Idle").Str("Run").Str("Jump"));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetClipCount(), 3u);
    const char *aNames[] = { "Idle", "Run", "Jump" };
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(p->GetClipIDAt(i), i);
        EXPECT_STREQ(p->GetClip(i)->GetName().GetSafeBuffer(), aNames[i]);
        EXPECT_EQ(p->GetClip(i)->GetRefCount(), 1u);                // the bank's: the factory holds none
    }
    p->Release();                                                   // releases its clips too
}

TEST_F(AnimBankTest, CurrentVersionSkipsMissingClipsAndSavesByteForByte)
{
    ByteWriter w;
    // Four entries of ID and name. Two cannot give a clip: 11 names a clip without a file, 12 has
    // an empty name. The two warnings expected below both belong to 11, so the empty name is
    // passed over silently.
    w.Header("NcX", 2).U32(4).U32(4).Str("Run").U32(9).Str("Idle").U32(11).Str("Missing").U32(12).Str("");
    AnimBank *p = Load("Bank", w);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ResourceSandbox::aWarnings.size(), 2u);               // the missing clip: opening it, loading it
    ASSERT_EQ(p->GetClipCount(), 2u);
    EXPECT_EQ(p->GetClipIDAt(0), 4u);
    EXPECT_EQ(p->GetClipIDAt(1), 9u);
    // A skipped entry leaves no empty place behind: its ID is simply unknown to the bank.
    EXPECT_EQ(p->GetClip(11), nullptr);
    EXPECT_EQ(p->GetClip(12), nullptr);
    EXPECT_EQ(p->GetClipID(p->GetClip(9)), 9u);
    // 0 is also a valid ID, the first one of a version 1 bank, so this result alone does not prove
    // that a clip is absent; HasClip does.
    EXPECT_EQ(p->GetClipID(nullptr), 0u);

    // Saving writes what the bank holds, not what the file held: the count drops from 4 to 2 and
    // entries 11 and 12 are gone from the file.
    ASSERT_TRUE(p->Save());
    EXPECT_EQ(oBox.ReadResourceFile(Resource::kTypeAnimBank, "Bank"),
              ByteWriter().Header("NcX", 2).U32(2).U32(4).Str("Run").U32(9).Str("Idle").String());
    p->Release();
}

TEST_F(AnimBankTest, ClipNamesResolveInTheBanksPack)
{
    // The file stores the name without its pack. "Wave" takes the "Pack/" of the bank's own name,
    // and the sandbox has no clip called plain "Wave".
    AnimBank *p = Load("Pack/Bank", ByteWriter().Header("NcX", 2).U32(1).U32(3).Str("Wave"));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetClipCount(), 1u);
    EXPECT_STREQ(p->GetClip(3)->GetName().GetSafeBuffer(), "Pack/Wave");
    p->Release();
}

TEST_F(AnimBankTest, HostileCountsAndLengths)
{
    // In turn: a count far beyond the single entry present, a name length of 0x7FFFFFFF with three
    // characters behind it, and a version 1 file whose second name claims 50 characters but has 4.
    const ByteWriter aFiles[] = {
        ByteWriter().Header("NcX", 2).U32(0x20000000).U32(1).Str("Run"),
        ByteWriter().Header("NcX", 2).U32(1).U32(1).U32(0x7FFFFFFF).Chars("Run"),
        ByteWriter().Header("NcX", 1).U32(2).Str("Run").U32(50).Chars("Idle"),
    };
    for (const ByteWriter &w : aFiles)
    {
        // The warnings are shared by all loads, so they are cleared for front() to be this file's
        // first one.
        ResourceSandbox::aWarnings.clear();
        // One bad entry refuses the whole bank, even where "Run" before it is readable. A clip
        // taken on the way and not given back would fail the fixture's final check.
        EXPECT_EQ(Load("Bad", w), nullptr);
        EXPECT_EQ(ResourceSandbox::aWarnings.front(), "Corrupted animation bank file 'Bad'");
    }
}

TEST_F(AnimBankTest, SetClipReferences)
{
    AnimBank *p = NewBank();
    AnimClip *pRun = Clip("Run"), *pIdle = Clip("Idle");
    ASSERT_TRUE(pRun && pIdle);
    EXPECT_TRUE(p->SetClip(3, pRun));
    EXPECT_TRUE(p->SetClip(3, pRun));                               // the same clip: one reference only
    // One reference is the test's own from Clip, the other the bank's. Setting the same clip again
    // must not add a third.
    EXPECT_EQ(pRun->GetRefCount(), 2u);
    EXPECT_TRUE(p->HasClip(pRun));
    EXPECT_FALSE(p->HasClip(pIdle));
    EXPECT_TRUE(p->SetClip(3, pIdle));                              // replaced: the old one released
    EXPECT_EQ(pRun->GetRefCount(), 1u);
    EXPECT_EQ(pIdle->GetRefCount(), 2u);
    EXPECT_TRUE(p->SetClip(3, nullptr));                            // removed
    EXPECT_EQ(pIdle->GetRefCount(), 1u);
    EXPECT_FALSE(p->HasClips());
    EXPECT_TRUE(p->SetClip(4, nullptr));                            // absent and null: nothing
    EXPECT_EQ(p->GetClipCount(), 0u);

    ASSERT_TRUE(p->SetClip(1, pRun));
    ASSERT_TRUE(p->SetClip(2, pIdle));
    // Both counts fall from 2 to 1: the bank gives up its references and the test's remain.
    p->RemoveAllClips();
    EXPECT_EQ(pRun->GetRefCount(), 1u);
    EXPECT_EQ(pIdle->GetRefCount(), 1u);
    pRun->Release();
    pIdle->Release();
    p->Release();
}

TEST_F(AnimBankTest, ReferencedClips)
{
    AnimBank *p = NewBank();
    Array<ResourceRef, 0> aRefs;
    EXPECT_FALSE(p->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false, false));   // no clip
    AnimClip *pRun = Clip("Run"), *pIdle = Clip("Idle");
    p->SetClip(1, pRun);
    p->SetClip(2, pIdle);
    p->SetClip(3, pRun);
    EXPECT_FALSE(p->SearchReferencedResources(Resource::kTypeTexture, aRefs, false, false));
    EXPECT_FALSE(p->SearchReferencedResources(Resource::kTypeAnimClip, aRefs, true, false));      // none modified
    // With "Idle" listed beforehand, the search may add only "Run", and only once although the
    // bank has it under IDs 1 and 3. That gives 1 + 1 = 2 entries.
    aRefs.Add(ResourceRef(Resource::kTypeAnimClip, String("Idle")));
    EXPECT_TRUE(p->SearchReferencedResources(Resource::kTypeAnimClip, aRefs, false, false));
    ASSERT_EQ(aRefs.GetCount(), 2u);                                // each clip once
    EXPECT_STREQ(aRefs[1].GetName().GetSafeBuffer(), "Run");
    EXPECT_EQ(aRefs[1].GetType(), Resource::kTypeAnimClip);
    // The result tells whether the list grew, not whether the bank refers to anything: both clips
    // are listed by now, hence false.
    EXPECT_FALSE(p->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false, false));  // nothing new
    pRun->Release();
    pIdle->Release();
    p->Release();
}
