/*
 * Checks how an XML template is created, how its name becomes a file path, and how it loads,
 * reloads and saves its text. Tests that touch files use a fixture that builds a temporary work
 * path and points the kernel at it and at a factory. Warnings are collected through a callback and
 * compared as a list. Each template is released by the test that made it.
 */
#include "EngineCore/HighLevel/Xml/XMLTemplate.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

using namespace Corvane::EngineCore;

namespace {

// The callback is a plain function without a data pointer, so the messages land in this shared
// list. The fixture clears it before each test.
std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// The factory names resources; the tests name them the same way.
class NamedTemplate : public XMLTemplate
{
public:
    // Returns a template with one reference, named before use because loading and saving build the
    // path from the name.
    static NamedTemplate *Make( const char *pName )
    {
        NamedTemplate *p = Memory::New<NamedTemplate>();
        p->SetName(String(pName));
        return p;
    }
    NamedTemplate( ) { }
};
// Objects of this class are freed by the release code of the base, so a data member added here
// would break that. The check stops the build instead.
static_assert(sizeof(NamedTemplate) == sizeof(XMLTemplate), "released as an XMLTemplate");

class TestFactory : public ResourceFactory
{
public:
    using ResourceFactory::CreateGenericResource;
};

class XMLTemplateFiles : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        oRoot = std::filesystem::temp_directory_path() / ("xmltemplate-" + std::to_string(getpid()));
        std::filesystem::create_directories(oRoot / "Pack/Resources/XML");
        std::filesystem::create_directories(oRoot / "Resources/XML/Sub");
        Kernel::GetInstance()->SetWorkPath(String(oRoot.c_str()));
        Kernel::GetInstance()->pResourceFactory = &oFactory;
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        // The factory is a member of the fixture, so the kernel must let go of it before the
        // fixture is destroyed.
        Kernel::GetInstance()->pResourceFactory = nullptr;
        Kernel::GetInstance()->SetWorkPath(String());
        std::error_code e;
        std::filesystem::remove_all(oRoot, e);
    }
    void Write( const std::filesystem::path &p, const std::string &s ) { std::ofstream(p, std::ios::binary) << s; }
    std::string Read( const std::filesystem::path &p )
    {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::filesystem::path   oRoot;
    TestFactory             oFactory;
};

} // namespace

TEST(XMLTemplate, CreatedEmptyAndSavable)
{
    XMLTemplate *p = nullptr;
    // Create hands over one reference. The AddRef and Release pair further down returns to that
    // count, and the last Release ends the object.
    ASSERT_TRUE(XMLTemplate::Create(&p));
    EXPECT_EQ(p->GetType(), Resource::kTypeXMLTemplate);
    EXPECT_EQ(p->GetRefCount(), 1u);
    EXPECT_TRUE(p->CanBeSaved());
    EXPECT_FALSE(p->IsReady());
    EXPECT_FALSE(p->IsPersistant());
    EXPECT_TRUE(p->GetName().IsEmpty());
    EXPECT_FALSE(p->HasText());
    EXPECT_TRUE(p->SetText(String("<a/>")));
    EXPECT_TRUE(p->HasText());
    p->AddRef();
    p->Release();
    EXPECT_EQ(p->GetRefCount(), 1u);
    p->Release();
}

TEST(XMLTemplate, FactoryCreatesTemplatesForType6)
{
    TestFactory oFactory;
    Resource *p = oFactory.CreateGenericResource(Resource::kTypeXMLTemplate);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetType(), Resource::kTypeXMLTemplate);
    EXPECT_EQ(p->GetRefCount(), 1u);
    p->Release();
}

TEST_F(XMLTemplateFiles, LoadsFromThePackPartBeforeTheRoot)
{
    Write(oRoot / "Pack/Resources/XML/Doc.xml", "<doc/>");
    // The first part of the name comes before the type folder: "Pack/Doc" is read from
    // Pack/Resources/XML/Doc.xml.
    NamedTemplate *p = NamedTemplate::Make("Pack/Doc");
    EXPECT_TRUE(p->Load());
    EXPECT_EQ(std::string(p->GetText().GetSafeBuffer()), "<doc/>");
    // A missing file keeps the text and still succeeds
    NamedTemplate *q = NamedTemplate::Make("Missing");
    q->SetText(String("kept"));
    EXPECT_TRUE(q->Load());
    EXPECT_TRUE(q->GetText() == "kept");
    // Reload drops the old text first, so the same missing file that Load tolerated now leaves the
    // template without text.
    EXPECT_TRUE(q->Reload());
    EXPECT_FALSE(q->HasText());
    p->Release();
    q->Release();
}

TEST_F(XMLTemplateFiles, NamesMayNotClimbOutOfTheWorkPath)
{
    Write(oRoot / "Resources/XML/Secret.xml", "<secret/>");
    NamedTemplate *p = NamedTemplate::Make("../Resources/XML/Secret");
    p->SetText(String("kept"));
    // A name that climbs up is treated like a missing file on loading: the call succeeds and the
    // text stays. Saving under such a name fails.
    EXPECT_TRUE(p->Load());
    EXPECT_TRUE(p->GetText() == "kept");
    EXPECT_FALSE(p->Save());
    p->Release();
}

TEST_F(XMLTemplateFiles, SavesTheTextUnderTheTypeFolder)
{
    NamedTemplate *p = NamedTemplate::Make("Sub/Out");
    p->SetText(String("<out>1</out>"));
    EXPECT_TRUE(p->Save());
    // "Sub" has no resource folder of its own, and the file ends up in the Sub folder below
    // Resources/XML.
    EXPECT_EQ(Read(oRoot / "Resources/XML/Sub/Out.xml"), "<out>1</out>");
    p->Release();

    XMLTemplate *q = nullptr;
    ASSERT_TRUE(XMLTemplate::Create(&q));
    EXPECT_FALSE(q->Save());
    // The order matters: the cause is reported first, then the failed save with the empty name
    // between the quotes.
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "Trying to save a resource with no file name", "Could not save XMLTemplate ''" }));
    q->Release();
}
