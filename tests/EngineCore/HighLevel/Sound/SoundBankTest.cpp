/*
 * Tests how a SoundBank maps identifiers to sounds: reading both file versions, refusing corrupted
 * files, saving, and holding references. Banks and sounds come from the sandbox's resource
 * factory, and a creation function registered for the sound type supplies TestSound objects that
 * need no sound files. Bank files are built in memory with ByteWriter and handed to the sandbox.
 * Tests must release what they obtain, because the fixture's destructor expects no loaded resource
 * to be left.
 */
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "support/ByteWriter.h"
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::ResourceSandbox;

namespace {

// Sounds load unless their name holds "Missing"; no file is read.
class TestSound : public SNDSound
{
public:
    bool Load( ) override { return std::string(GetName().GetSafeBuffer()).find("Missing") == std::string::npos; }
    // DropReference is true when the last reference has gone. The object is then deleted as a
    // TestSound, the same type that CreateTestSound allocated.
    void Release( ) override { if (DropReference()) { TestSound *p = this; Memory::Delete(p); } }
};
Resource *CreateTestSound( ) { return Memory::New<TestSound>(); }

class SoundBankTest : public ::testing::Test
{
protected:
    // The creation function is static state of ResourceFactory, so it is registered before a test
    // loads anything and taken back in the destructor.
    SoundBankTest( )            { ResourceFactory::SetCreateFunction(Resource::kTypeSound, CreateTestSound); }
    ~SoundBankTest( ) override
    {
        // Checked in the destructor body, while oBox still exists. A bank that kept a reference to
        // one of its sounds would show up here.
        EXPECT_EQ(oBox.LoadedCount(), 0u);
        ResourceFactory::SetCreateFunction(Resource::kTypeSound, nullptr);
    }

    // Returns a reference the caller must release, or null when the factory could not load the
    // bank.
    SoundBank *Load( const std::string &sName, const ByteWriter &w )
    {
        oBox.AddResourceFile(Resource::kTypeSoundBank, sName, w.String());
        return static_cast<SoundBank *>(oBox.Factory().GetResource(Resource::kTypeSoundBank, String(sName.c_str())));
    }
    SNDSound *Sound( const char *p )
    {
        return static_cast<SNDSound *>(oBox.Factory().GetResource(Resource::kTypeSound, String(p)));
    }
    std::vector<uint32_t> IDs( const SoundBank *p )
    {
        std::vector<uint32_t> a;
        for (uint32_t i = 0; i < p->GetSoundCount(); ++i) a.push_back(p->GetSoundIDAt(i));
        return a;
    }

    ResourceSandbox oBox;
};

} // namespace

TEST_F(SoundBankTest, Versions)
{
    // Version 1 stores names alone and the position becomes the identifier. Version 2 stores an
    // identifier before each name, in any order: 9 then 4 is read back as 4, 9. The limit is the
    // highest kept identifier plus one, so entries with an empty name or a sound that fails to
    // load don't raise it: the third case keeps just 4 and has limit 5.
    const struct { ByteWriter w; std::vector<uint32_t> aIDs; uint32_t iLimit; } aCases[] = {
        { ByteWriter().Header("NcX", 1).U32(3).Str("A").Str("B").Str("C"),                 { 0, 1, 2 }, 3 },
        { ByteWriter().Header("NcP", 2).U32(2).U32(9).Str("B").U32(4).Str("A"),            { 4, 9 },   10 },
        { ByteWriter().Header("NcX", 2).U32(3).U32(4).Str("A").U32(7).Str("").U32(8).Str("Missing"), { 4 }, 5 },
        { ByteWriter().Header("NcX", 2).U32(0),                                            { },        0 },
    };
    int iCase = 0;
    for (const auto &c : aCases)
    {
        // A new name per case keeps each load on its own file.
        SoundBank *p = Load("Bank" + std::to_string(iCase), c.w);
        ASSERT_NE(p, nullptr) << iCase;
        EXPECT_EQ(IDs(p), c.aIDs) << iCase;
        EXPECT_EQ(p->GetSoundIDLimit(), c.iLimit) << iCase;
        EXPECT_EQ(p->HasSounds(), !c.aIDs.empty());
        // No case stores identifier 5. In the second it lies below the limit of 10, so a gap must
        // give null just like a value past the end.
        EXPECT_EQ(p->GetSound(5), nullptr);
        if (!c.aIDs.empty())
        {
            EXPECT_EQ(p->GetSound(c.aIDs[0]), p->GetSoundAt(0));
        }
        p->Release();
        ++iCase;
    }
    // Only the missing sound warns, in the factory's words
    ASSERT_FALSE(ResourceSandbox::aWarnings.empty());
    EXPECT_EQ(ResourceSandbox::aWarnings.back(), "Could not load resource 'Missing'");
}

TEST_F(SoundBankTest, NamesResolveInThePackAndSaveAsStored)
{
    SNDSound *pLoaded = Sound("Pack/Step");                         // already loaded: shared
    ASSERT_NE(pLoaded, nullptr);
    // The file says "Step", but the bank sits in "Pack", so the entry means "Pack/Step", which is
    // the sound loaded above.
    SoundBank *p = Load("Pack/Steps", ByteWriter().Header("NcX", 2).U32(2).U32(3).Str("Step").U32(1).Str("Jump"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetSound(3), pLoaded);
    // One reference belongs to the test and one to the bank.
    EXPECT_EQ(pLoaded->GetRefCount(), 2u);
    EXPECT_STREQ(p->GetSound(1)->GetName().GetSafeBuffer(), "Pack/Jump");
    EXPECT_EQ(p->GetSound(1)->GetRefCount(), 1u);                   // the bank's only
    pLoaded->Release();

    // Saved with the sounds' own names, in identifier order
    oBox.Tree().AddFolder("Resources/SoundBanks/Pack");
    ASSERT_TRUE(p->Save());
    EXPECT_EQ(oBox.ReadResourceFile(Resource::kTypeSoundBank, "Pack/Steps"),
              ByteWriter().Header("NcX", 2).U32(2).U32(1).Str("Pack/Jump").U32(3).Str("Pack/Step").String());
    p->Release();
}

TEST_F(SoundBankTest, HostileCountsAndLengths)
{
    // The first count promises far more entries than the file has, the second asks for five names
    // where two exist, and the third gives a name length far beyond the end of the file. Each must
    // be refused as a whole, without keeping the entries that were readable.
    const ByteWriter aFiles[] = {
        ByteWriter().Header("NcX", 2).U32(0x40000000).U32(1).Str("A"),
        ByteWriter().Header("NcX", 1).U32(5).Str("A").Str("B"),
        ByteWriter().Header("NcX", 2).U32(2).U32(1).Str("A").U32(2).U32(0xFFFFFFF0).Chars("B"),
    };
    for (const ByteWriter &w : aFiles)
    {
        // The warnings are static and shared, and front() reads the oldest one, so they are
        // cleared for each file.
        ResourceSandbox::aWarnings.clear();
        EXPECT_EQ(Load("Bad", w), nullptr);
        EXPECT_EQ(ResourceSandbox::aWarnings.front(), "Corrupted sound bank file 'Bad'");
    }
}

TEST_F(SoundBankTest, SetSoundReferencesAndLimit)
{
    SoundBank *p = static_cast<SoundBank *>(oBox.Factory().CreatePersistantResource(Resource::kTypeSoundBank, String("New")));
    ASSERT_NE(p, nullptr);
    // Each call gives the test one reference, so a count of 2 further down means that the bank
    // holds exactly one more.
    SNDSound *a = Sound("A"), *b = Sound("B");
    EXPECT_TRUE(p->SetSound(4, a));
    EXPECT_TRUE(p->SetSound(9, b));
    EXPECT_EQ(p->GetSoundIDLimit(), 10u);
    EXPECT_TRUE(p->SetSound(9, b));                                 // already stored: no new reference
    EXPECT_EQ(b->GetRefCount(), 2u);
    // With 9 gone the highest identifier is 4, so the limit drops from 10 to 5.
    EXPECT_TRUE(p->SetSound(9, nullptr));                           // removed and released
    EXPECT_EQ(b->GetRefCount(), 1u);
    EXPECT_EQ(p->GetSoundIDLimit(), 5u);
    EXPECT_TRUE(p->SetSound(12, nullptr));                          // absent and null: nothing
    EXPECT_EQ(p->GetSoundCount(), 1u);
    EXPECT_TRUE(p->SetSound(4, b));                                 // replaced
    EXPECT_EQ(a->GetRefCount(), 1u);
    EXPECT_EQ(b->GetRefCount(), 2u);
    p->RemoveSoundEntryAt(0);                                       // does nothing
    EXPECT_EQ(p->GetSoundCount(), 1u);

    Array<ResourceRef, 0> aRefs;
    EXPECT_FALSE(p->SearchReferencedResources(Resource::kTypeTexture, aRefs, false, false));
    EXPECT_FALSE(p->SearchReferencedResources(Resource::kTypeSound, aRefs, true, false));
    // This call adds "B" and returns true. The calls that add nothing return false, including the
    // next one, which finds "B" already in the list.
    EXPECT_TRUE(p->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false, false));
    EXPECT_FALSE(p->SearchReferencedResources(Resource::kTypeSound, aRefs, false, false));  // already listed
    ASSERT_EQ(aRefs.GetCount(), 1u);
    EXPECT_EQ(aRefs[0], ResourceRef(Resource::kTypeSound, String("B")));

    // Gives back the bank's reference to b and resets the limit. The test's own references to a
    // and b remain and are released last.
    p->RemoveAllSounds();
    EXPECT_EQ(p->GetSoundIDLimit(), 0u);
    EXPECT_EQ(b->GetRefCount(), 1u);
    a->Release();
    b->Release();
    p->Release();
}
