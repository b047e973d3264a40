/*
 * Checks the object that wraps a parsed document and moves it between strings, buffers, files and
 * template resources. Parsing comes first, and its outcome decides what follows: after a failed
 * parse the dump calls must refuse and leave their target alone. File tests work in a temporary
 * folder that cleans up after itself. The resource test follows reference counts while the object
 * takes, swaps and copies its template.
 */
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/HighLevel/Xml/XMLTemplate.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using namespace Corvane::EngineCore;

namespace {

std::string Str( const String &s ) { return std::string(s.GetSafeBuffer(), s.GetLength()); }

// Reads in binary mode, so that the "\r\n" pairs in the expected texts are compared unchanged on
// any platform.
std::string ReadFile( const std::filesystem::path &p )
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The process id in the name keeps parallel test processes apart. The destructor passes an error
// code, so a failed removal does not throw during cleanup.
struct TempDir
{
    TempDir( ) : oPath(std::filesystem::temp_directory_path() / ("xmlobject-" + std::to_string(getpid()))) { std::filesystem::create_directories(oPath); }
    ~TempDir( ) { std::error_code e; std::filesystem::remove_all(oPath, e); }
    std::filesystem::path oPath;
};

// A template whose text the test sets (templates are made by the factory's create function).
XMLTemplate *NewTemplate( const char *pText )
{
    XMLTemplate *p = nullptr;
    // The caller receives the template with one reference and has to release it.
    EXPECT_TRUE(XMLTemplate::Create(&p));
    p->SetText(String(pText));
    return p;
}

// Smallest resource of another type, used to show that the type is checked. It deletes itself when
// its last reference is dropped.
class OtherResource : public Resource
{
public:
    OtherResource( ) : Resource(kTypeMesh) { }
    void Release( ) override { if (DropReference()) { OtherResource *p = this; Memory::Delete(p); } }
    bool Load( ) override { return true; }
    bool Reload( ) override { return true; }
    bool Save( ) override { return false; }
};

} // namespace

TEST(XMLObject, CreateFromStringTellsWhetherItParsed)
{
    XMLObject o;
    EXPECT_TRUE(o.IsEmpty());
    EXPECT_EQ(o.GetStatus(), 0);
    EXPECT_TRUE(o.CreateFromString("<a/>"));
    EXPECT_FALSE(o.IsEmpty());
    EXPECT_FALSE(o.CreateFromString(""));
    EXPECT_FALSE(o.CreateFromString(nullptr));
    EXPECT_FALSE(o.IsEmpty());                                      // refused texts leave the document alone
}

TEST(XMLObject, DumpRefusedAfterAFailedParse)
{
    XMLObject o;
    String s("untouched");
    EXPECT_FALSE(o.CreateFromString("<a>"));
    // A text that is parsed and fails leaves the document empty, unlike the empty and null texts,
    // which are refused before anything changes.
    EXPECT_TRUE(o.IsEmpty());
    EXPECT_FALSE(o.DumpToString(s));
    EXPECT_EQ(Str(s), "untouched");
    Buffer b;
    EXPECT_FALSE(o.DumpToBuffer(b));
    EXPECT_EQ(b.GetDataSize(), 0u);
    EXPECT_TRUE(o.CreateFromString("<r><b>t</b></r>"));
    EXPECT_TRUE(o.DumpToString(s));
    // The dumped text starts directly with the first tag, without the two line breaks that GetXML
    // writes with default options.
    EXPECT_EQ(Str(s), "<r>\r\n\t<b>t</b>\r\n</r>");
}

TEST(XMLObject, DumpToBufferAppends)
{
    XMLObject o;
    ASSERT_TRUE(o.CreateFromString("<?xml version='1.0'?><r x='1'/>"));
    Buffer b;
    // Three bytes are already in the buffer, and the dump must keep them and write behind them.
    b.AddData(3, "abc");
    EXPECT_TRUE(o.DumpToBuffer(b));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(b.GetData()), b.GetDataSize()),
              "abc<?xml version=\"1.0\" ?>\r\n<r x=\"1\" />");
}

TEST(XMLObject, TruncatedTextsNeverDump)
{
    TempDir oTemp;
    const std::filesystem::path oFile = oTemp.oPath / "keep.xml";
    const std::string sFull = "<r a='1'><b>t</b><!--c--><c/></r>";
    XMLObject oGood;
    ASSERT_TRUE(oGood.CreateFromString(sFull.c_str()));
    ASSERT_TRUE(oGood.DumpToFile(oFile.c_str()));
    const std::string sSaved = ReadFile(oFile);
    ASSERT_FALSE(sSaved.empty());
    // Cuts the text at each length from one character up to one short of the whole. Even a missing
    // final ">" must make the parse fail.
    for (size_t n = 1; n < sFull.size(); ++n)
    {
        XMLObject o;
        const std::string sPart = sFull.substr(0, n);
        EXPECT_FALSE(o.CreateFromString(sPart.c_str())) << sPart;
        String s;
        EXPECT_FALSE(o.DumpToString(s)) << sPart;
        EXPECT_FALSE(o.DumpToFile(oFile.c_str())) << sPart;
    }
    // A refused dump must not even open the target for writing, since that could empty a good file
    // saved earlier.
    EXPECT_EQ(ReadFile(oFile), sSaved);
}

TEST(XMLObject, FileRoundTrip)
{
    TempDir oTemp;
    const std::filesystem::path oPath = oTemp.oPath / "doc.xml";
    XMLObject a;
    ASSERT_TRUE(a.CreateFromString("<r><i n='1'>x &amp; y</i><i n='2'/></r>"));
    ASSERT_TRUE(a.DumpToFile(oPath.c_str()));
    EXPECT_EQ(ReadFile(oPath), "<r>\r\n\t<i n=\"1\" >x &amp; y</i>\r\n\t<i n=\"2\" />\r\n</r>");
    XMLObject b;
    ASSERT_TRUE(b.CreateFromFile(oPath.c_str()));
    EXPECT_STREQ(b.GetDocument().RootElement()->GetChild(0u)->GetValue().GetSafeBuffer(), "x & y");
    EXPECT_FALSE(b.CreateFromFile((oTemp.oPath / "missing.xml").c_str()));
    EXPECT_FALSE(b.CreateFromFile(nullptr));
    // Failed loads from a file clear the earlier document, while refused strings leave it alone.
    EXPECT_TRUE(b.IsEmpty());
}

TEST(XMLObject, LoadAndSaveThroughAFile)
{
    XMLObject o;
    ASSERT_TRUE(o.CreateFromString("<a/>"));
    File oEmpty;
    // An empty file is a valid load that results in an empty document, so the earlier <a/> is gone
    // although the call succeeds.
    EXPECT_TRUE(o.Load(oEmpty));
    EXPECT_TRUE(o.IsEmpty());
    File oFull;
    oFull.GetStream().AddData(6, "<b>t</b>");
    EXPECT_FALSE(o.Load(oFull));                                    // "<b>t</": the end tag is cut
    File oSaved;
    ASSERT_TRUE(o.CreateFromString("<c>1</c>"));
    EXPECT_TRUE(o.Save(oSaved));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(oSaved.GetStream().GetData()), oSaved.GetStream().GetDataSize()), "<c>1</c>");
}

TEST(XMLObject, ResourcesOfOtherTypesAreRefused)
{
    XMLTemplate *t = NewTemplate("<x/>");
    XMLObject o;
    EXPECT_TRUE(o.CreateFromResource(t));
    EXPECT_EQ(o.GetXMLTemplate(), t);
    // One reference belongs to the test, the other to the object.
    EXPECT_EQ(t->GetRefCount(), 2u);

    OtherResource *m = Memory::New<OtherResource>();
    EXPECT_FALSE(o.CreateFromResource(m));
    // A refused resource must not push out the template already held.
    EXPECT_EQ(o.GetXMLTemplate(), t);
    EXPECT_FALSE(o.CreateFromResource(nullptr));
    m->Release();

    XMLTemplate *e = NewTemplate("");
    EXPECT_FALSE(o.CreateFromResource(e));
    EXPECT_EQ(o.GetXMLTemplate(), e);                               // held although empty
    EXPECT_EQ(e->GetRefCount(), 2u);
    // Taking the new template gave back the reference on the old one, which leaves the test's own.
    EXPECT_EQ(t->GetRefCount(), 1u);
    {
        XMLObject c(o);
        // The copy holds a reference of its own, so test, original and copy make 3. It is given
        // back when the inner scope ends.
        EXPECT_EQ(e->GetRefCount(), 3u);
    }
    EXPECT_EQ(e->GetRefCount(), 2u);
    t->Release();
    // The object still holds this template, so the release does not free it; the reference held by
    // o is given back when o leaves scope.
    e->Release();
}
