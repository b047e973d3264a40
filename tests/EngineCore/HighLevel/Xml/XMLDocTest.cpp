/*
 * Runs an XML parser over short texts and compares the outcome with tables of expected trees or
 * errors. Trees are flattened by Describe and DescribeDoc into one-line strings, so a whole result
 * is checked with one comparison. A null return from Parse means failure, and the code, message
 * and position are then read from the parse report. The later tests cover limits, copying,
 * progress and memory, including nodes that are detached from one document and live on in another.
 */
#include "EngineCore/HighLevel/Xml/XMLDoc.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "support/StringPools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Compact picture of a branch: element name, "?" instruction, "#C" comment, "#D" CDATA,
// "#T" declaration; then [attributes], 'value' and {children}.
std::string Describe( const XMLNode *n )
{
    // The parts are written in a fixed order whatever their order in the text, so a'x'{b} does not
    // tell whether the value came before or after the child.
    std::string s;
    switch (n->GetType())
    {
    case XMLNode::kTypeProcessingInstruction: s = "?"; s += n->GetName().GetSafeBuffer(); break;
    case XMLNode::kTypeComment:               s = "#C"; break;
    case XMLNode::kTypeCDATA:                 s = "#D"; break;
    case XMLNode::kTypeDocumentType:          s = "#T"; break;
    default:                                  s = n->GetName().GetSafeBuffer(); break;
    }
    if (n->GetAttrCount())
    {
        s += "[";
        for (uint32_t i = 0; i < n->GetAttrCount(); ++i)
        {
            // Separators differ by level: semicolons between attributes, commas between children
            // and, in DescribeDoc, spaces between top-level nodes.
            if (i) s += ";";
            s += std::string(n->GetAttr(i)->GetName().GetSafeBuffer()) + "=" + n->GetAttr(i)->GetValue().GetSafeBuffer();
        }
        s += "]";
    }
    // A node without a value gets no quotes at all, which is how a blank body such as <a>   </a>
    // shows up as plain a.
    if (n->HasValue()) s += std::string("'") + n->GetValue().GetSafeBuffer() + "'";
    if (n->HasChildren())
    {
        s += "{";
        // Recurses into each child, so the braces nest as deep as the tree.
        for (uint32_t i = 0; i < n->GetChildCount(); ++i) s += (i ? "," : "") + Describe(n->GetChild(i));
        s += "}";
    }
    return s;
}

std::string DescribeDoc( const XMLDoc &d )
{
    std::string s;
    for (uint32_t i = 0; i < d.GetChildCount(); ++i) s += (i ? " " : "") + Describe(d.GetChild(i));
    return s;
}

} // namespace

// Fixes what the parser accepts, including input that strict XML would refuse, such as unquoted
// attribute values, an attribute without a value before another one, or loose text after the root.
TEST(XMLDoc, ParsesTreesByTheRules)
{
    // Text ends the content of an element: in <a><b/>x<c/>y</a> the child b and the value x are
    // kept, while c and y are dropped. Line breaks around a value go even without trimming, but
    // spaces go only with bTrim. Entities are decoded once and only by name, so &amp;amp; becomes
    // &amp; and &#65; stays as it is. An instruction inside an element lands in the document ahead
    // of that element.
    struct Case { const char *pText; const char *pTree; bool bTrim; bool bForce; } aCases[] = {
        { "<a x='1' y=\"2\">hi</a>",                    "a[x=1;y=2]'hi'",               false, false },
        { "<a>\r\n  hi  \r\n</a>",                      "a'  hi  '",                    false, false },
        { "<a>\r\n  hi  \r\n</a>",                      "a'hi'",                        true,  false },
        { "<a>&lt;b&gt; &amp;amp;</a>",                 "a'<b> &amp;'",                 false, false },
        { "<a>&#65;&bogus;&quot;&apos;</a>",            "a'&#65;&bogus;\"''",           false, false },
        { "<a><b/>text</a>",                            "a'text'{b}",                   false, false },
        { "<a>text<b/></a>",                            "a'text'",                      false, false },
        { "<a><b/>x<c/>y</a>",                          "a'x'{b}",                      false, false },
        { "<a></b>",                                    "a",                            false, true  },
        { "<a x=1>v</a>",                               "a[x=1]'v'",                    false, false },
        { "<a y=2/></a>",                               "a[y=2/]",                      false, false },
        { "<?xml version=\"1.0\"?><r/>",                "?xml[version=1.0] r",          false, false },
        { "<!-- c --><r><!--x--></r>",                  "#C' c ' r{#C'x'}",             false, false },
        { "<r><![CDATA[<&>]]></r>",                     "r{#D'<&>'}",                   false, false },
        { "<!doctype html><r/>",                        "#T' html' r",                  false, false },
        { "<r>t<!--c--></r>",                           "r't'",                         false, false },
        { "<r><?p a=1?><b/></r>",                       "?p[a=1] r{b}",                 false, false },
        { "<r/><!--t-->junk<x/>",                       "r #C't'",                      false, false },
        { "<a>   </a>",                                 "a",                            false, false },
        { "<a><b><c/></b></a>",                         "a{b{c}}",                      false, false },
        { "<a></ a >",                                  "a",                            false, false },
        { "<a b c=\"1\"/>",                             "a[b=;c=1]",                    false, false },
        { "<a x=\"1\\\"2\" y=' &lt; '/>",               "a[x=1\\\"2;y= < ]",            false, false },
        { "<a x=' v '/>",                               "a[x=v]",                       true,  false },
        { "<!-- a \\--> b --><r/>",                     "#C' a \\--> b ' r",            false, false },
        { "<a>x\\<y</a>",                               "a'x\\<y'",                     false, false },
        { "<a>\t</a>",                                  "a",                            false, false },
        { "<!--c--><></>",                              "#C'c'",                        false, false },
    };
    for (const Case &c : aCases)
    {
        // A fresh document per case keeps options and errors from carrying over.
        XMLDoc d;
        // Options belong to the document's own report, which Parse uses when its second argument
        // is null, so they must be set before the call.
        d.GetParseInfo().bTrimValue = c.bTrim;
        d.GetParseInfo().bForceParse = c.bForce;
        EXPECT_NE(d.Parse(c.pText, nullptr), nullptr) << c.pText << ": " << d.ErrorDesc();
        EXPECT_FALSE(d.Error()) << c.pText;
        EXPECT_EQ(d.ErrorId(), 0) << c.pText;
        EXPECT_EQ(DescribeDoc(d), c.pTree) << c.pText;
    }
}

// The message alone does not identify an error. "a is not closed." comes with code 3 when another
// closing tag is met, as in <a></b>, and with code 2 when the text runs out, as in <a>.
TEST(XMLDoc, ReportsTheFirstErrorWithCodeAndMessage)
{
    // Code 4 covers attributes and code 5 a text that stops between complete parts. So <a b=1
    // gives 4, as the unquoted value has no end, while <a b='1' gives 5, as the value is complete
    // but the tag is not. In <r><a></b> the inner element is named, not r: the first error is the
    // one kept.
    struct Case { const char *pText; int iCode; const char *pMessage; } aCases[] = {
        { "no tag",                     3, "'<' not found." },
        { "",                           3, "'<' not found." },
        { "<a",                         3, "'>' not found." },
        { "<a></b>",                    3, "a is not closed." },
        { "<a>",                        2, "a is not closed." },
        { "<a/",                        2, "a is not closed." },
        { "<a></",                      2, "a is not closed." },
        { "<a></a",                     2, "a is not closed." },
        { "<a>t<b/>u",                  3, "'<' not found." },
        { "<a b>x</a>",                 4, "a has an attribute without value." },
        { "<a b=\"1>x</a>",             4, "End of \"b\" value not found." },
        { "<a b=1",                     4, "End of \"b\" value not found." },
        { "<?xml version",              3, "?> expected." },
        { "<?xml v=\"1?>",              4, "End of \"v\" value not found." },
        { "<!-- x",                     3, "--> expected." },
        { "<!-- x\\",                   3, "--> expected." },
        { "<![CDATA[x",                 3, "]]> expected." },
        { "<!DOCTYPE x",                3, "> expected." },
        { "<r/><!-- open",              3, "--> expected." },
        // The text stops inside the document: our own code, so that the failure is never silent.
        { "<a b='1'",                   5, "Unexpected end of text." },
        { "<a><b/>",                    5, "Unexpected end of text." },
        { "<r><a></b>",                 3, "a is not closed." },
    };
    for (const Case &c : aCases)
    {
        XMLDoc d;
        EXPECT_EQ(d.Parse(c.pText, nullptr), nullptr) << c.pText;
        EXPECT_TRUE(d.Error()) << c.pText;
        EXPECT_EQ(d.ErrorId(), c.iCode) << c.pText;
        EXPECT_STREQ(d.ErrorDesc(), c.pMessage) << c.pText;
        // Elements read before the error must not be left behind as a root.
        EXPECT_EQ(d.RootElement(), nullptr) << c.pText;
        EXPECT_GE(d.ErrorIndex(), 0);
        // The index may equal the length, which means that the error was met at the end of the
        // text.
        EXPECT_LE(size_t(d.ErrorIndex()), strlen(c.pText));
    }
}

TEST(XMLDoc, ErrorIndexPointsIntoTheText)
{
    XMLDoc d;
    d.Parse("<a></b>", nullptr);
    // Offset 3 is the start of </b>, just after the three characters of <a>.
    EXPECT_EQ(d.ErrorIndex(), 3);
    d.Parse("<a><b/>", nullptr);
    // Here the text ends while a is open: 3 characters for <a> and 4 for <b/> give 7, the full
    // length. The second parse also replaces the position left by the first.
    EXPECT_EQ(d.ErrorIndex(), 7);
    d.ClearError();
    EXPECT_FALSE(d.Error());
    // Without an error ErrorDesc gives an empty string, although the report itself holds a text.
    EXPECT_STREQ(d.ErrorDesc(), "");
    EXPECT_STREQ(d.GetParseInfo().sErrorText.GetSafeBuffer(), "no error occurs");
}

TEST(XMLDoc, ForcedParseOfATruncatedChildStillFails)
{
    XMLDoc d;
    // Forcing lets the wrong closing tag </b> pass for a, but the text then ends with r still
    // open. Hence code 5 here, and 3 for the same text without forcing.
    d.GetParseInfo().bForceParse = true;
    EXPECT_EQ(d.Parse("<r><a></b>", nullptr), nullptr);
    EXPECT_EQ(d.ErrorId(), 5);
}

TEST(XMLDoc, NestingIsLimited)
{
    // Builds n elements, each inside the one before: 2 gives <a><a></a></a>.
    auto Nested = []( uint32_t n ) {
        std::string s;
        for (uint32_t i = 0; i < n; ++i) s += "<a>";
        for (uint32_t i = 0; i < n; ++i) s += "</a>";
        return s;
    };
    XMLDoc d;
    EXPECT_NE(d.Parse(Nested(ParseInfo::kMaxDepth).c_str(), nullptr), nullptr);
    // The root counts as a level but not as its own descendant, so the deepest accepted text has
    // one descendant fewer than the limit.
    EXPECT_EQ(d.RootElement()->GetSubChildCount(), ParseInfo::kMaxDepth - 1);

    // One level too many and a depth far beyond the limit must end in the same error.
    for (uint32_t n : { ParseInfo::kMaxDepth + 1, 100000u })
    {
        XMLDoc e;
        EXPECT_EQ(e.Parse(Nested(n).c_str(), nullptr), nullptr);
        EXPECT_EQ(e.ErrorId(), 6);
        EXPECT_STREQ(e.ErrorDesc(), "a is nested deeper than 256 levels.");
    }
}

TEST(XMLDoc, EveryTruncationFailsWithAnError)
{
    // The text mixes all node kinds so that the cuts fall inside each of them. It has to end with
    // the root's closing tag: with anything after it, some shorter piece would already be a
    // complete document and would parse.
    const std::string sFull = "<?xml version=\"1.0\"?><!DOCTYPE r><r a='1' b=\"x &amp; y\"><!--c--><b>t</b>"
                              "<c/><![CDATA[d]]><e f=g>h</e>tail</r>";
    {
        XMLDoc d;
        // The whole text must parse first, otherwise the failures below would prove nothing about
        // the cuts.
        ASSERT_NE(d.Parse(sFull.c_str(), nullptr), nullptr) << d.ErrorDesc();
    }
    // Starts with the empty text and stops one character short of the full one.
    for (size_t n = 0; n < sFull.size(); ++n)
    {
        const std::string sPart = sFull.substr(0, n);
        XMLDoc d;
        EXPECT_EQ(d.Parse(sPart.c_str(), nullptr), nullptr) << sPart;
        EXPECT_TRUE(d.Error()) << sPart;
        EXPECT_NE(d.ErrorId(), 0) << sPart;
        EXPECT_EQ(d.RootElement(), nullptr) << sPart;
    }
}

TEST(XMLDoc, TheEscapeCharacterIsAnOption)
{
    XMLDoc d;
    d.GetParseInfo().cEscape = '#';
    // The # hides the first --> from the parser, so the comment runs on to the second. The escape
    // character stays in the value.
    ASSERT_NE(d.Parse("<!-- a #--> b --><r/>", nullptr), nullptr) << d.ErrorDesc();
    // GetChild takes a name or an index. The suffix makes the index explicit, since a plain 0 is
    // also a null pointer constant.
    EXPECT_STREQ(d.GetChild(0u)->GetValue().GetSafeBuffer(), " a #--> b ");
    XMLDoc e;
    e.GetParseInfo().cEscape = '#';
    // With # as the escape character a backslash is ordinary text, so the first --> ends the
    // comment.
    ASSERT_NE(e.Parse("<!-- a \\--><r/>", nullptr), nullptr);
    EXPECT_STREQ(e.GetChild(0u)->GetValue().GetSafeBuffer(), " a \\");
}

TEST(XMLDoc, ParseIntoAnotherReport)
{
    XMLDoc d;
    ParseInfo oInfo;
    oInfo.ClearError();
    // The error goes to the report passed in, and the document's own report stays without one.
    EXPECT_EQ(d.Parse("<a>", &oInfo), nullptr);
    EXPECT_TRUE(oInfo.bError);
    EXPECT_EQ(oInfo.iErrorCode, 2);
    EXPECT_FALSE(d.Error());
}

TEST(XMLDoc, RootElementSkipsLeadingNodes)
{
    XMLDoc d;
    ASSERT_NE(d.Parse("<?xml version='1.0'?><!--c--><root/>", nullptr), nullptr);
    ASSERT_NE(d.RootElement(), nullptr);
    EXPECT_TRUE(d.RootElement()->GetName() == "root");
    // The instruction and the comment are children of the document too, so the root is the third
    // child and not the first.
    EXPECT_EQ(d.GetChildCount(), 3u);
    EXPECT_EQ(d.GetType(), XMLNode::kTypeDocument);
}

// A root without a name is no parse error: Parse succeeds, but the node is not kept. Nodes read
// before it stay, which is why the last case counts one.
TEST(XMLDoc, NamelessRootIsDiscarded)
{
    struct Case { const char *pText; uint32_t iNodes; } aCases[] = { { "</x>", 0 }, { "<></>", 0 }, { " <!--c--></x>", 1 } };
    for (const Case &c : aCases)
    {
        XMLDoc d;
        EXPECT_NE(d.Parse(c.pText, nullptr), nullptr) << c.pText;
        EXPECT_EQ(d.RootElement(), nullptr) << c.pText;
        EXPECT_EQ(d.GetChildCount(), c.iNodes) << c.pText;
        // An empty element name must not reach the written XML either.
        EXPECT_EQ(strstr(d.GetXML(nullptr).GetSafeBuffer(), "</>"), nullptr) << c.pText;
    }
}

TEST(XMLDoc, CopyIsDeep)
{
    XMLDoc d;
    ASSERT_NE(d.Parse("<r x='1'><a>t</a></r>", nullptr), nullptr);
    XMLDoc e(d);
    // Changed after the copy was made, so an attribute shared by both documents would show up as
    // x=2 in the copy.
    d.RootElement()->SetAttribute("x", "2");
    EXPECT_EQ(DescribeDoc(e), "r[x=1]{a't'}");
    EXPECT_EQ(e.GetType(), XMLNode::kTypeDocument);
    // Pins the default output byte for byte: the line breaks, the tab before the child and the
    // space after the last attribute.
    EXPECT_STREQ(e.GetXML(nullptr).GetSafeBuffer(), "\r\n\r\n<r x=\"1\" >\r\n\t<a>t</a>\r\n</r>");
    XMLDoc f;
    f = e;
    EXPECT_EQ(DescribeDoc(f), "r[x=1]{a't'}");
    // Assigned nodes must point to their new document; a parent pointer still leading to e would
    // dangle once e is gone.
    EXPECT_EQ(f.RootElement()->Parent(), static_cast<XMLNode *>(&f));
}

TEST(XMLDoc, ProgressReachesTheEnd)
{
    XMLDoc d;
    const char *p = "<r><a/><b/></r>";
    // The maximum is set before parsing. The position then ends at the length of the text, 15
    // characters here, which shows that all of it was consumed.
    d.SetProgressMaxPosition(uint32_t(strlen(p)));
    ASSERT_NE(d.Parse(p, nullptr), nullptr);
    EXPECT_EQ(d.GetProgressPosition(), strlen(p));
}

TEST(XMLDoc, ParsedNodesAreCountedPerBlockAndAllGoBack)
{
    std::string s = "<r>";
    for (int i = 0; i < 2000; ++i) s += "<e/>";
    s += "</r>";
    VelmoTest::MakeStringPools();                               // they stay once made: not counted as the document's
    // The starting values are taken after the text and the pools exist, so the differences below
    // come from the document.
    const uint32_t iCount = Memory::GetAllocCount();
    const uint32_t iSize = Memory::GetAllocSize();
    {
        XMLDoc d;
        ASSERT_NE(d.Parse(s.c_str(), nullptr), nullptr);
        ASSERT_EQ(d.RootElement()->GetChildCount(), 2000u);
        // 2000 nodes: a few dozen blocks, not one allocation each, and at least the nodes' bytes.
        EXPECT_LT(Memory::GetAllocCount() - iCount, 100u);
        // Checks the lower side as well: the byte count must include the memory of the nodes, not
        // just the few blocks being counted.
        EXPECT_GT(Memory::GetAllocSize() - iSize, 2000u * uint32_t(sizeof(XMLNode)));
        // Emptying keeps the store for the next parse. The count is still compared with the first
        // baseline, so both parses together must stay under 100 allocations.
        d.Empty();
        ASSERT_NE(d.Parse(s.c_str(), nullptr), nullptr);             // into the same, idle store
        EXPECT_LT(Memory::GetAllocCount() - iCount, 100u);
    }
    // The document is destroyed by now, and both totals must be back to exactly the starting
    // values; a single block left over fails the test.
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
}

// Nodes and attributes from a parse share the document's store, yet may be detached and kept. The
// test takes some out, parses again, destroys the document and then still reads them.
TEST(XMLDoc, ParsedNodesOutliveTheirDocumentWhereverTheyGo)
{
    XMLDoc oOther;
    XMLNode *pKept = nullptr;
    XMLAttr *pAttr = nullptr;
    {
        XMLDoc d;
        ASSERT_NE(d.Parse("<r><a x='1'><b/></a><c y='2'/></r>", nullptr), nullptr);
        XMLNode *r = d.RootElement();
        // The detached element keeps its attribute and its child b, and no document holds it until
        // it is appended again below.
        pKept = r->DetachChild(r->GetChild("a"));
        // The attribute is taken off before c moves, so c arrives in the other document bare.
        pAttr = r->GetChild("c")->DetachAttr(r->GetChild("c")->GetAttr("y"));
        ASSERT_NE(oOther.AppendChild(r->DetachChild(r->GetChild("c"))), nullptr);
        // A free-standing node in a parsed document, and a parse while nodes live elsewhere
        r->AppendChild(XMLNode::CreateNode("f", "v"));
        EXPECT_TRUE(r->RemoveChild(r->GetChild("f")));
        // Parsing into a document that is not empty appends: r, by now without children, stays in
        // front of s. The new nodes must not overwrite a, c and the attribute, which are still in
        // use elsewhere.
        ASSERT_NE(d.Parse("<s><t/></s>", nullptr), nullptr);
        EXPECT_EQ(DescribeDoc(d), "r s{t}");
    }
    // The document that parsed these nodes no longer exists here.
    EXPECT_EQ(Describe(pKept), "a[x=1]{b}");
    EXPECT_STREQ(pAttr->GetValue().GetSafeBuffer(), "2");
    EXPECT_EQ(DescribeDoc(oOther), "c");
    // Both kept pieces are handed to the other document, so the test does not release them itself.
    // The element becomes child 1, behind c, and the attribute is added after x.
    ASSERT_NE(oOther.AppendChild(pKept), nullptr);
    oOther.GetChild(1u)->AppendAttr(pAttr);
    EXPECT_EQ(DescribeDoc(oOther), "c a[x=1;y=2]{b}");
    XMLDoc oCopy(oOther);                                           // copied into the copy's own store
    // Emptying the source must leave the copy whole, including the nodes that came from the
    // destroyed document.
    oOther.Empty();
    EXPECT_EQ(DescribeDoc(oCopy), "c a[x=1;y=2]{b}");
}
