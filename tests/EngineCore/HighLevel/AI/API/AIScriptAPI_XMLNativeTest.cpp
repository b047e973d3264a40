// The native callbacks of package "xml", called through the kernel's engine API object inside one
// AI call: documents from hand-written texts edited natively and printed back, kept handles after
// removals, send and receive against a fake host cache, and documents read through both bindings.

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "support/FakeHostCache.h"
#include "support/NativeCallHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;
typedef VLMX::AIVariable Value;

namespace {

Value Num( float f )            { Value v; v.SetNumberValue(f); return v; }
Value Txt( const char *p )      { Value v; v.SetStringValue(p); return v; }
Value Bool( bool b )            { Value v; v.SetBooleanValue(b); return v; }
Value Nil( )                    { return Value(); }

// One callback, its results printed ("xml." in front of the name)
std::string Do( const char *pName, std::initializer_list<Value> a )
{
    // Canonical puts strings in quotes and writes control characters as three-digit decimal
    // escapes, so a line break with a tab reads \013\010\009 in the expected texts.
    const std::vector<Value> r = NativeCallHarness::Invoke((std::string("xml.") + pName).c_str(), a);
    return NativeCallHarness::Canonical(r.data(), int(r.size()));
}

// A handle result
Value One( const char *pName, std::initializer_list<Value> a )
{
    const std::vector<Value> r = NativeCallHarness::Invoke((std::string("xml.") + pName).c_str(), a);
    // A Google Test ASSERT cannot be used in a function that returns a value, so a wrong count is
    // recorded here and the next line returns nil instead of indexing an empty vector.
    EXPECT_EQ(r.size(), 1u) << pName;
    return r.empty() ? Nil() : r[0];
}

// The handle is resolved at the time of printing. The same constant Value therefore prints as
// <h:none> once the thing it refers to has been removed.
std::string Print( const Value &v ) { return NativeCallHarness::Canonical(&v, 1); }

// The names of an element's children, by index
std::string Children( const Value &e )
{
    std::string s;
    // The count is read directly from the first result, since a printed text would have to be
    // parsed back. The names below go through Do and so keep their quotes.
    const uint32_t n = uint32_t(NativeCallHarness::Invoke("xml.getElementChildCount", { e })[0].GetNumberValue());
    for (uint32_t i = 0; i < n; ++i) s += (i ? " " : "") + Do("getElementName", { One("getElementChildAt", { e, Num(float(i)) }) });
    return s;
}

class XMLNativeTest : public ::testing::Test
{
protected:
    // Taking the log here throws away what the harness wrote while starting, so a later TakeLog
    // shows just what the test caused.
    void SetUp( ) override      { w = std::make_unique<NativeCallHarness>(); w->TakeLog(); }
    void TearDown( ) override   { w.reset(); }

    // Makes a temporary handle to the harness's own object of that kind, unlike newInstance, which
    // creates a document. The handle's number, not an address, is stored in the pointer value.
    Value Live( uint8_t iKind ) { Value v; v.SetHandleValue(reinterpret_cast<const void *>(uintptr_t(w->pStack->CreateTemporaryHandle(iKind, w->LiveObject(iKind), false)))); return v; }

    std::unique_ptr<NativeCallHarness> w;
};

} // namespace

TEST_F(XMLNativeTest, DocumentsAreWalkedEditedAndPrinted)
{
    w->Within([&]( )
    {
        const Value x = One("newInstance", { });
        // The pointer value carries a handle number, so it is cast back to an integer and looked
        // up on the stack.
        EXPECT_EQ(w->pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(x.GetHandleValue())))->iKind, 0x10C);
        EXPECT_EQ(Do("getElementName", { One("getRootElement", { x }) }), "\"xml\"");
        EXPECT_EQ(Do("createFromString", { x, Txt("<a><b/><c/></a>") }), "true");
        const Value r = One("getRootElement", { x });
        EXPECT_EQ(Print(One("getElementParent", { r })), "nil");

        // The insertion rule: 0 before the first child, i inside the list after child i, else appended
        Do("insertElementChildAt", { r, Num(0), Txt("n0"), Txt("") });
        // Inserting n0 has moved b to index 1, so n1 lands behind b: n0 b c becomes n0 b n1 c. The
        // indices -1 and 99 lie outside the list and both append, giving m and then e.
        Do("insertElementChildAt", { r, Num(1), Txt("n1"), Txt("") });
        Do("insertElementChildAt", { r, Num(-1), Txt("m"), Txt("") });
        Do("insertElementChildAt", { r, Num(99), Txt("e"), Txt("v") });
        EXPECT_EQ(Children(r), "\"n0\" \"b\" \"n1\" \"c\" \"m\" \"e\"");
        // Elements without content are printed in the short form and a value stays on its
        // element's line. Children go on lines of their own, one tab deeper.
        EXPECT_EQ(Do("toString", { r }), "\"<a>\\013\\010\\009<n0/>\\013\\010\\009<b/>\\013\\010\\009<n1/>\\013\\010\\009<c/>\\013\\010\\009<m/>\\013\\010\\009<e>v</e>\\013\\010</a>\"");

        // An element holding a value refuses children
        const Value e = One("getElementChildAt", { r, Num(5) });
        // Both ways of adding are refused, index 0 included, and the two checks after them show
        // that the value and the child count are untouched.
        EXPECT_EQ(Do("appendElementChild", { e, Txt("z"), Txt("") }), "nil");
        EXPECT_EQ(Do("insertElementChildAt", { e, Num(0), Txt("z"), Txt("") }), "nil");
        EXPECT_EQ(Do("getElementChildCount", { e }), "0");
        EXPECT_EQ(Do("getElementValue", { e }), "\"v\"");

        // Walks
        const Value b = One("getElementFirstChildWithName", { r, Txt("b") });
        EXPECT_EQ(Do("getElementName", { One("getElementNextSibling", { b }) }), "\"n1\"");
        EXPECT_EQ(Do("getElementName", { One("getElementNextSiblingWithName", { b, Txt("m") }) }), "\"m\"");
        // A name that is not a string means no filter: nil here gives the plain next sibling, and
        // true below gives the first child. A string that matches nothing gives nil instead.
        EXPECT_EQ(Do("getElementName", { One("getElementNextSiblingWithName", { b, Nil() }) }), "\"n1\"");
        EXPECT_EQ(Do("getElementName", { One("getElementFirstChildWithName", { r, Bool(true) }) }), "\"n0\"");
        EXPECT_EQ(Do("getElementName", { One("getElementFirstChild", { r }) }), "\"n0\"");
        EXPECT_EQ(Do("getElementFirstChildWithName", { r, Txt("none") }), "nil");
        EXPECT_EQ(Do("getElementNextSibling", { e }), "nil");
        EXPECT_EQ(Do("getElementName", { One("getElementParent", { b }) }), "\"a\"");
        // The list has six children, so index 6 is the first one past the end.
        EXPECT_EQ(Do("getElementChildAt", { r, Num(6) }), "nil");

        // Attributes: names may repeat; removed ones clear their handles
        const Value k1 = One("appendElementAttribute", { b, Txt("k"), Txt("1") });
        const Value k2 = One("appendElementAttribute", { b, Txt("k"), Txt("2") });
        EXPECT_EQ(Do("getElementAttributeCount", { b }), "2");
        // With two attributes named k, the lookup by name returns the first, whose value is 1.
        EXPECT_EQ(Do("getAttributeValue", { One("getElementAttributeWithName", { b, Txt("k") }) }), "\"1\"");
        Do("setAttributeName", { k2, Txt("j") });
        Do("setAttributeValue", { k2, Txt("<&>") });
        // The change made through k2 is seen when the attribute is fetched again by index, so both
        // handles refer to one attribute and not to copies.
        EXPECT_EQ(Do("getAttributeName", { One("getElementAttributeAt", { b, Num(1) }) }), "\"j\"");
        EXPECT_EQ(Do("getElementAttributeAt", { b, Num(-1) }), "nil");
        // The index equals the count of 2, so it is out of range and nothing is removed.
        Do("removeElementAttributeAt", { b, Num(2) });
        Do("removeElementAttribute", { r, k1 });                // not the element's: kept
        EXPECT_EQ(Do("getElementAttributeCount", { b }), "2");
        Do("removeElementAttribute", { b, k1 });
        EXPECT_EQ(Print(k1), "<h:none>");
        // A cleared handle may still be passed to a callback, which answers with its default, here
        // an empty string.
        EXPECT_EQ(Do("getAttributeName", { k1 }), "\"\"");
        // Removing k1 has moved k2 from index 1 to 0.
        Do("removeElementAttributeAt", { b, Num(0) });
        EXPECT_EQ(Print(k2), "<h:none>");
        EXPECT_EQ(Do("getElementAttributeCount", { b }), "0");

        // Children removed, by index and by handle, clear the handles into their branches
        const Value c = One("getElementChildAt", { r, Num(3) });
        const Value cc = One("appendElementChild", { c, Txt("deep"), Txt("") });
        const Value ca = One("appendElementAttribute", { cc, Txt("q"), Txt("") });
        Do("removeElementChildAt", { r, Num(6) });              // the count: nothing
        Do("removeElementChild", { b, c });                     // not b's child: nothing
        EXPECT_EQ(Do("getElementChildCount", { r }), "6");
        Do("removeElementChild", { r, c });
        EXPECT_EQ(Print(c) + Print(cc) + Print(ca), "<h:none><h:none><h:none>");
        // Index 0 is n0. With c gone as well, b n1 m e remain, and the handle b still works in the
        // lines below.
        Do("removeElementChildAt", { r, Num(0) });
        EXPECT_EQ(Children(r), "\"b\" \"n1\" \"m\" \"e\"");
        Do("setElementName", { b, Txt("B") });
        Do("setElementValue", { b, Txt("text") });
        // Both attributes of b were removed earlier, so the new name and value are all that is
        // printed.
        EXPECT_EQ(Do("toString", { b }), "\"<B>text</B>\"");

        // Empty: one root "xml"; the old content's handles die
        Do("empty", { x });
        EXPECT_EQ(Print(r) + Print(b), "<h:none><h:none>");
        // The root has to be fetched again, because emptying the document cleared r.
        const Value r2 = One("getRootElement", { x });
        EXPECT_EQ(Do("getElementName", { r2 }), "\"xml\"");
        EXPECT_EQ(Do("getElementChildCount", { r2 }), "0");
        EXPECT_EQ(Do("createFromString", { x, Txt("") }), "false");
        // After a failed load, from a text or from a resource, the document still has a root named
        // "xml", so callers can go on using it.
        EXPECT_EQ(Do("getElementName", { One("getRootElement", { x }) }), "\"xml\"");
        EXPECT_EQ(Do("createFromResource", { x, Txt("NoSuchResource") }), "false");
        EXPECT_EQ(Do("getElementName", { One("getRootElement", { x }) }), "\"xml\"");
    });
}

TEST_F(XMLNativeTest, BranchesAreCopiedAndSourcesStayInPlace)
{
    w->Within([&]( )
    {
        const Value x = One("newInstance", { });
        const Value y = One("newInstance", { });
        Do("createFromString", { x, Txt("<a><p/></a>") });
        Do("createFromString", { y, Txt("<s><t k=\"1\">v</t></s>") });
        const Value r = One("getRootElement", { x });
        const Value s = One("getRootElement", { y });
        const Value t = One("getElementFirstChild", { s });
        // The branch is copied: renaming c1 below leaves t with its old name, and t stays under s.
        const Value c1 = One("appendElementChildElement", { r, t });
        // Index 0 puts this copy before p, while the earlier one was appended behind p, hence the
        // order t p changed.
        const Value c0 = One("insertElementChildElementAt", { r, Num(0), t });
        Do("setElementName", { c1, Txt("changed") });
        EXPECT_EQ(Children(r), "\"t\" \"p\" \"changed\"");
        EXPECT_EQ(Do("getElementName", { t }), "\"t\"");
        EXPECT_EQ(Do("getElementChildCount", { s }), "1");
        EXPECT_EQ(Do("getElementName", { One("getElementParent", { t }) }), "\"s\"");
        // Attributes are copied with the branch, so the copy has its own k with the value 1.
        EXPECT_EQ(Do("getAttributeValue", { One("getElementAttributeAt", { c0, Num(0) }) }), "\"1\"");
        EXPECT_EQ(Do("appendElementChildElement", { r, Nil() }), "nil");
        // x is a document handle where an element is expected, so nothing is inserted and the
        // count stays at 3.
        EXPECT_EQ(Do("insertElementChildElementAt", { r, Num(0), x }), "nil");
        EXPECT_EQ(Do("getElementChildCount", { r }), "3");

        // Documents: onto itself unchanged; a copy replaces the content and kills its handles
        Do("copy", { x, x });
        EXPECT_EQ(Children(One("getRootElement", { x })), "\"t\" \"p\" \"changed\"");
        Do("copy", { x, y });
        // The handles into x's old content are cleared. Those into the source y live on, as s is
        // still printed two lines below.
        EXPECT_EQ(Print(r) + Print(c1), "<h:none><h:none>");
        EXPECT_EQ(Do("toString", { One("getRootElement", { x }) }), "\"<s>\\013\\010\\009<t k=\\\"1\\\" >v</t>\\013\\010</s>\"");
        EXPECT_EQ(Do("toString", { s }), Do("toString", { One("getRootElement", { x }) }));
    });
}

TEST_F(XMLNativeTest, BadHandlesGiveTheDefaults)
{
    w->Within([&]( )
    {
        // One handle of each kind, document, element and attribute, is then passed where another
        // kind is wanted. Nil stands for no handle at all.
        const Value x = One("newInstance", { });
        const Value r = One("getRootElement", { x });
        const Value a = One("appendElementAttribute", { r, Txt("k"), Txt("v") });
        EXPECT_EQ(Do("getRootElement", { r }), "nil");
        EXPECT_EQ(Do("getElementName", { x }), "\"\"");
        EXPECT_EQ(Do("getAttributeName", { r }), "\"\"");
        EXPECT_EQ(Do("getElementChildCount", { a }), "0");
        EXPECT_EQ(Do("createFromString", { r, Txt("<a/>") }), "false");
        EXPECT_EQ(Do("toString", { x }), "\"\"");
        // A status of -1 marks a bad handle, which differs from the progress values and from the
        // -3 of a failed parse.
        EXPECT_EQ(Do("getReceiveStatus", { r }), "-1");
        EXPECT_EQ(Do("getSendStatus", { Nil() }), "-1");
        EXPECT_EQ(Do("send", { r, Txt("http://h/") }), "false");
        EXPECT_EQ(Do("receive", { Nil(), Txt("http://h/") }), "false");
        EXPECT_EQ(Do("appendElementChild", { Nil(), Txt("a"), Txt("") }), "nil");
        EXPECT_EQ(Do("appendElementAttribute", { x, Txt("a"), Txt("") }), "nil");
        Do("empty", { r });
        Do("copy", { x, r });
        Do("setElementName", { a, Txt("z") });
        Do("setAttributeValue", { r, Txt("z") });
        // The five calls above went to wrong kinds of handle, so the element and the attribute
        // must still have their names. The two printed names are compared as one text.
        EXPECT_EQ(Do("getElementName", { r }) + Do("getAttributeName", { a }), "\"xml\"\"k\"");
    });
    // Wrong handles are answered silently, without a warning in the log.
    EXPECT_TRUE(w->TakeLog().empty());
}

TEST_F(XMLNativeTest, SendAndReceiveGoThroughTheHostCache)
{
    VelmoTest::FakeHostCache oCache;
    w->Within([&]( )
    {
        const Value x = One("newInstance", { });
        Do("createFromString", { x, Txt("<a k=\"&amp;\"><b>1</b></a>") });
        EXPECT_EQ(Do("send", { x, Txt("http://127.0.0.1/up") }), "true");
        // The ampersand was decoded on reading and must be escaped again on writing. The sent text
        // has the same line breaks and tabs as toString.
        EXPECT_EQ(oCache.Sent(), "<a k=\"&amp;\" >\r\n\t<b>1</b>\r\n</a>");
        EXPECT_EQ(oCache.TakeCalls(), "create T | send T http://127.0.0.1/up");
        EXPECT_EQ(Do("getSendStatus", { x }), "0.25");
        EXPECT_EQ(oCache.TakeCalls(), "send status T");
        EXPECT_EQ(Do("send", { x, Txt("file:///etc/passwd") }), "false");
        // The refusal of a local file leaves exactly one warning. The empty call list below covers
        // this send and the one with nil, so neither reached the cache.
        EXPECT_EQ(w->TakeLog(), std::vector<std::string>{ "warning 0 Local file 'file:///etc/passwd' is outside the allowed folders" });
        EXPECT_EQ(Do("send", { x, Nil() }), "false");
        EXPECT_EQ(oCache.TakeCalls(), "");

        // Receive: progress, then exactly one parse when complete, and the file deleted
        EXPECT_EQ(Do("receive", { x, Txt("https://h/doc"), Txt("X-A: 1") }), "true");
        // The old temporary file is deleted before a new one is created and the request is added,
        // so a new receive does not start on earlier content.
        EXPECT_EQ(oCache.TakeCalls(), "delete T | create T | add T https://h/doc [X-A: 1]");
        EXPECT_EQ(Do("getReceiveStatus", { x }), "0.5");
        oCache.Fill("<got><v>2</v></got>");
        oCache.fStatus = 1.0f;
        EXPECT_EQ(Do("getReceiveStatus", { x }), "1");
        // The two status calls belong to the 0.5 and the 1. The file is opened after the second,
        // once the download is complete, and deleted after parsing.
        EXPECT_EQ(oCache.TakeCalls(), "status T | status T | open T | delete T");
        // The finished result is remembered: asking again gives 1 without a call to the cache and
        // without a second parse.
        EXPECT_EQ(Do("getReceiveStatus", { x }), "1");
        EXPECT_EQ(oCache.TakeCalls(), "");
        EXPECT_EQ(oCache.aFiles.size(), 0u);
        EXPECT_EQ(Do("toString", { One("getRootElement", { x }) }), "\"<got>\\013\\010\\009<v>2</v>\\013\\010</got>\"");

        // Headers: none with two arguments, a number's text, nothing for other values
        Do("receive", { x, Txt("http://h/a") });
        Do("receive", { x, Txt("http://h/b"), Num(5) });
        Do("receive", { x, Txt("http://h/c"), Bool(true) });
        EXPECT_EQ(oCache.TakeCalls(), "delete T | create T | add T http://h/a [] | delete T | create T | add T http://h/b [5] | delete T | create T | add T http://h/c []");

        // A failed parse: -3, logged once, the file deleted, kept until the next receive
        oCache.Fill("<a><b></a>");
        EXPECT_EQ(Do("getReceiveStatus", { x }), "-3");
        EXPECT_EQ(Do("getReceiveStatus", { x }), "-3");
        EXPECT_EQ(oCache.aFiles.size(), 0u);
        EXPECT_EQ(oCache.TakeCalls(), "status T | open T | delete T");
        EXPECT_EQ(w->TakeLog(), std::vector<std::string>{ "warning 102 Parse XML failed : b is not closed." });
        // Lowered so that the receive two lines below is seen as unfinished. The 0.25 then shows
        // that the remembered -3 is gone.
        oCache.fStatus = 0.25f;
        EXPECT_EQ(Do("receive", { x, Txt("ftp://h/a") }), "false");
        EXPECT_EQ(Do("receive", { x, Txt("http://h/d") }), "true");
        EXPECT_EQ(Do("getReceiveStatus", { x }), "0.25");

        // Two live documents never share a temporary file
        const Value y = One("newInstance", { });
        oCache.TakeCalls();
        Do("send", { y, Txt("http://h/y") });
        // One file belongs to x, whose last receive is unfinished, and one to y. A shared name
        // would leave one file here.
        EXPECT_EQ(oCache.aFiles.size(), 2u);
    });
}

// A document built through one binding reads the same through the other
TEST_F(XMLNativeTest, BothBindingsSeeTheSameDocument)
{
    // Declared outside the call so that the text printed natively can be compared with what Lua
    // prints afterwards.
    std::string sNative;
    w->Within([&]( )
    {
        const Value x = Live(AIStack::kHandleXMLObject);
        Do("createFromString", { x, Txt("<n a=\"1\"><c>t</c></n>") });
        const Value r = One("getRootElement", { x });
        Do("appendElementChild", { r, Txt("d"), Txt("u") });
        Do("appendElementAttribute", { r, Txt("b"), Txt("2") });
        sNative = Do("toString", { r });
    });
    // Lua reaches the same object that Live handed out. The 2 counts a from the text and b
    // appended natively, and child 1 is the appended d, behind c.
    EXPECT_EQ(w->Call("local r = xml.getRootElement(__handle(12)) return xml.toString(r), xml.getElementAttributeCount(r), xml.getElementName(xml.getElementChildAt(r, 1))"),
              sNative + ", 2, \"d\"");
    // Now the other direction: Lua replaces the whole content and the native side reads it. The
    // root is fetched anew below, since the earlier one belonged to the replaced content.
    w->Call("local x = __handle(12) xml.createFromString(x, '<lua/>') xml.appendElementChild(xml.getRootElement(x), 'k', 'v')");
    w->Within([&]( )
    {
        const Value r = One("getRootElement", { Live(AIStack::kHandleXMLObject) });
        EXPECT_EQ(Do("toString", { r }), "\"<lua>\\013\\010\\009<k>v</k>\\013\\010</lua>\"");
    });
}
