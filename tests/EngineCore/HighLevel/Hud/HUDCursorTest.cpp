/*
 * Checks a resource type that has a name, a type and a reference count but no file format, so
 * loading it fails while saving it leaves an empty file. Cursors come either straight from the
 * static Create or, named, from the factory of a sandbox that keeps its files in a folder tree of
 * its own. Each test releases the cursors it gets, and the fixture confirms at the end that none
 * is still registered. Failures are judged by return value, by the exact log lines or warnings,
 * and by what is left in the files.
 */
#include "EngineCore/HighLevel/Hud/HUDCursor.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "support/HUDActionCode.h"
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::LogCapture;
using VelmoTest::ResourceSandbox;

namespace {

class HUDCursorTest : public ::testing::Test
{
protected:
    // Runs after each test and before oBox is destroyed, so a cursor that a test forgot to release
    // fails that test.
    ~HUDCursorTest( ) override  { EXPECT_EQ(oBox.LoadedCount(), 0u); }

    // A named cursor made by the factory, not loaded
    HUDCursor *Make( const char *pName )
    {
        // The caller owns the one reference and must release it. A null from the factory passes
        // through the cast as null, which most callers check for.
        Resource *p = oBox.Factory().CreatePersistantResource(Resource::kTypeCursor, String(pName));
        return dynamic_cast<HUDCursor *>(p);
    }
    std::string Path( const std::string &sRelative ) { return oBox.Tree().Path(sRelative); }

    ResourceSandbox oBox;
};

TEST_F(HUDCursorTest, CreateAndRelease)
{
    // Taken before Create, so that the equal count after the last Release shows that the cursor
    // gave back all its memory.
    const uint32_t iAllocs = Memory::GetAllocCount();
    HUDCursor *p = nullptr;
    ASSERT_TRUE(HUDCursor::Create(&p));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetType(), Resource::kTypeCursor);
    EXPECT_EQ(p->GetRefCount(), 1u);
    EXPECT_TRUE(p->GetName().IsEmpty());
    EXPECT_FALSE(p->IsReady());
    EXPECT_FALSE(p->CanBeSaved());
    p->AddRef();
    p->Release();
    EXPECT_EQ(p->GetRefCount(), 1u);
    p->Release();
    EXPECT_EQ(Memory::GetAllocCount(), iAllocs);

    // The factory makes cursors of type 15 through the same function.
    HUDCursor *c = Make("Arrow");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetName(), String("Arrow"));
    EXPECT_EQ(c->GetRefCount(), 1u);
    // The copy takes the name and type but starts with a reference count of its own. It lives on
    // the stack and is never released; as the zero count after c is released shows, it is not
    // registered either.
    HUDCursor oCopy(*c);
    EXPECT_EQ(oCopy.GetType(), Resource::kTypeCursor);
    EXPECT_EQ(oCopy.GetName(), String("Arrow"));
    EXPECT_EQ(oCopy.GetRefCount(), 1u);
    c->Release();
    EXPECT_EQ(oBox.LoadedCount(), 0u);          // unregistered when freed
}

TEST_F(HUDCursorTest, LoadReloadAndAnimatedFilesFail)
{
    // Even with a file in place: there is no cursor format.
    oBox.AddResourceFile(Resource::kTypeCursor, "Arrow", "data");
    HUDCursor *p = Make("Arrow");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->Load());
    EXPECT_FALSE(p->Reload());
    EXPECT_FALSE(p->CreateFromFileANI(String(Path("Resources/Cursors/Arrow.cur").c_str())));
    EXPECT_FALSE(p->IsReady());
    EXPECT_EQ(oBox.ReadResourceFile(Resource::kTypeCursor, "Arrow"), "data");
    p->Release();

    EXPECT_EQ(oBox.Factory().GetResource(Resource::kTypeCursor, String("Arrow")), nullptr);
    // One warning in all, although the calls on the cursor itself failed too: those report only
    // through their return value.
    EXPECT_EQ(ResourceSandbox::aWarnings, (std::vector<std::string>{ "Could not load resource 'Arrow'" }));
}

TEST_F(HUDCursorTest, SaveWritesAnEmptyFile)
{
    oBox.Tree().AddFolder("Resources/Cursors");
    for (const char *pName : { "Arrow", "Hand" })
    {
        HUDCursor *p = Make(pName);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->Save()) << pName;
        // Checked apart from the content, so the empty text read next is known to come from a file
        // that exists.
        EXPECT_TRUE(oBox.Tree().Exists(std::string("Resources/Cursors/") + pName + ".cur")) << pName;
        EXPECT_EQ(oBox.ReadResourceFile(Resource::kTypeCursor, pName), "") << pName;
        p->Release();
    }
    // A file already there is replaced by an empty one.
    oBox.AddResourceFile(Resource::kTypeCursor, "Arrow", "old content");
    HUDCursor *p = Make("Arrow");
    EXPECT_TRUE(p->Save());
    EXPECT_TRUE(oBox.Tree().Exists("Resources/Cursors/Arrow.cur"));
    EXPECT_EQ(oBox.ReadResourceFile(Resource::kTypeCursor, "Arrow"), "");
    p->Release();
    EXPECT_TRUE(ResourceSandbox::aWarnings.empty());
}

TEST_F(HUDCursorTest, SaveRefusesNamesLeavingTheFolderAndUnwritablePlaces)
{
    // Files a hostile name would reach: they keep their content.
    oBox.Tree().AddFile("Resources/Escaped.cur", "keep");
    oBox.Tree().AddFile("Escaped.cur", "keep");
    oBox.Tree().AddFile("Resources/Blocked", "a file where the folder should be");
    struct Row { const char *pName; bool bBlockFolder; std::vector<std::string> aLog; } aRows[] = {
        { "../Escaped",         false, { "3:Refusing resource file name '../Escaped'", "3:Counld not save HUDCursor '../Escaped'" } },
        { "../../Escaped",      false, { "3:Refusing resource file name '../../Escaped'", "3:Counld not save HUDCursor '../../Escaped'" } },
        { "a/../../Escaped",    false, { "3:Refusing resource file name 'a/../../Escaped'", "3:Counld not save HUDCursor 'a/../../Escaped'" } },
        { "Arrow",              true,  { "3:Counld not save HUDCursor '" + Path("Resources/Cursors/Arrow.cur") + "'" } },
    };
    // Seen from Resources/Cursors, "../Escaped" and "a/../../Escaped" lead to
    // Resources/Escaped.cur and "../../Escaped" to Escaped.cur. Those are refused by name, so the
    // log quotes the name; the last row has a good name but no usable folder, so the log gives the
    // full path.
    for (const Row &r : aRows)
    {
        // The file put in place of the folder stays for the rest of the test, so this row has to
        // come last.
        if (r.bBlockFolder) oBox.Tree().AddFile("Resources/Cursors", "a file where the folder should be");
        HUDCursor *p = Make(r.pName);
        ASSERT_NE(p, nullptr);
        {
            // Captures only what Save logs; making and releasing the cursor stay outside this
            // scope.
            LogCapture oLog;
            EXPECT_FALSE(p->Save()) << r.pName;
            EXPECT_EQ(LogCapture::aLines(), r.aLog) << r.pName;
        }
        EXPECT_EQ(p->GetName(), String(r.pName));
        p->Release();
    }
    EXPECT_EQ(oBox.Tree().Read("Resources/Escaped.cur"), "keep");
    EXPECT_EQ(oBox.Tree().Read("Escaped.cur"), "keep");
}

} // namespace
