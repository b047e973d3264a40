/*
 * Exercises the XML tree in memory and then the text written from it. The node tests build small
 * trees by hand and check attachment, positions, lookups, attributes, removal and copying. The
 * writer tests mostly parse a text into a document and compare the output byte for byte, so a
 * changed blank or line break fails them. Nodes belong to the tree they are attached to; whatever
 * a test detaches, it must delete itself.
 */
#include "EngineCore/HighLevel/Xml/XMLDoc.h"
#include "EngineCore/HighLevel/Xml/XMLNode.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <gtest/gtest.h>

#include <string>

using namespace Corvane::EngineCore;

namespace {

std::string Str( const String &s ) { return std::string(s.GetSafeBuffer(), s.GetLength()); }

// Joins each direct child's name with its stored position, so "x0a0b1" shows list order and
// positions at once. The two may disagree, which is what the position tests look for.
std::string Names( const XMLNode &n )
{
    std::string s;
    for (uint32_t i = 0; i < n.GetChildCount(); ++i) s += Str(n.GetChild(i)->GetName()) + std::to_string(n.GetChild(i)->GetPosition());
    return s;
}

} // namespace

TEST(XMLNode, AttachRefusedWhileTheNodeHasAValue)
{
    XMLNode a("a");
    a.SetValue("text");
    // This node starts without a parent. The refused calls below leave it with the test, which can
    // therefore still attach the same pointer once the value is gone.
    XMLNode *b = XMLNode::CreateNode("b", nullptr);
    EXPECT_EQ(a.AppendChild(b), nullptr);
    EXPECT_EQ(a.AppendChild("c", nullptr), nullptr);
    EXPECT_EQ(a.InsertBeforeChild(nullptr, b), nullptr);
    EXPECT_EQ(a.AppendChild(XMLNode("d")), nullptr);
    // Copies that cannot be attached are freed and never handed back
    EXPECT_EQ(a.InsertAfterChild(nullptr, XMLNode("e")), nullptr);
    EXPECT_EQ(a.ReplaceChild(nullptr, XMLNode("f")), nullptr);
    EXPECT_EQ(a.ReplaceChild(nullptr, b), nullptr);
    EXPECT_FALSE(a.HasChildren());
    // The value alone blocked the attachment: as soon as it is removed, the same call with the
    // same node succeeds.
    a.RemoveValue();
    EXPECT_EQ(a.AppendChild(b), b);
    EXPECT_EQ(b->Parent(), &a);
    EXPECT_EQ(a.GetChildCount(), 1u);
}

TEST(XMLNode, PositionsAreGivenAtAttachmentOnly)
{
    XMLNode r("r");
    XMLNode *a = r.AppendChild("a", nullptr);
    XMLNode *b = r.AppendChild("b", nullptr);
    // The new node takes index 0, the place where it lands, and the nodes behind it are not
    // renumbered. That leaves x and a both at 0 and b still at 1.
    r.InsertBeforeChild(a, XMLNode::CreateNode("x", nullptr));
    EXPECT_EQ(Names(r), "x0a0b1");
    // Here y lands at index 3 of the list x, a, b, y and so gets 3, although its neighbour b still
    // says 1.
    r.InsertAfterChild(b, XMLNode::CreateNode("y", nullptr));
    r.InsertAfterChild(nullptr, XMLNode::CreateNode("z", nullptr));        // no reference: appended
    EXPECT_EQ(Names(r), "x0a0b1y3z4");
    // The replacement takes the slot of the replaced node, index 1, and b keeps its old 1. The
    // pointer a must not be used after this call.
    XMLNode *w = r.ReplaceChild(a, XMLNode::CreateNode("w", nullptr));
    EXPECT_EQ(Names(r), "x0w1b1y3z4");
    EXPECT_EQ(w->Parent(), &r);
    EXPECT_EQ(r.ReplaceChild(w, w), w);                                 // by itself: stays
    EXPECT_EQ(Names(r), "x0w1b1y3z4");
    XMLNode oBranch("v");
    oBranch.AppendChild("leaf", "1");
    // Passing a node by value attaches a deep copy and returns the copy. The local oBranch stays
    // the test's own, so the checks go through the returned pointer.
    XMLNode *v = r.InsertBeforeChild(b, oBranch);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(Names(r), "x0w1v2b1y3z4");
    EXPECT_STREQ(v->GetChildValue("leaf"), "1");
}

TEST(XMLNode, ReplaceByANodeAlreadyInTheTree)
{
    // By a grandchild: it leaves the replaced branch before that branch is destroyed.
    XMLNode r("r");
    XMLNode *a = r.AppendChild("a", nullptr);
    XMLNode *g = a->AppendChild("g", nullptr);
    g->AppendChild("leaf", "1");
    r.AppendChild("b", nullptr);
    // The new child sits inside the branch it replaces. It takes slot 0 together with its own
    // subtree, so the leaf must still be readable afterwards.
    EXPECT_EQ(r.ReplaceChild(a, g), g);
    EXPECT_EQ(Names(r), "g0b1");
    EXPECT_EQ(g->Parent(), &r);
    EXPECT_STREQ(g->GetChildValue("leaf"), "1");

    // By a sibling: it moves, the list never holds it twice.
    XMLNode *b = r.GetChild("b");
    // The list is g, b before the call. Taking b out and putting it in g's slot leaves one entry
    // with position 0, not two entries for b.
    EXPECT_EQ(r.ReplaceChild(g, b), b);
    EXPECT_EQ(Names(r), "b0");
    EXPECT_EQ(r.GetChildCount(), 1u);
}

TEST(XMLNode, LookupsByName)
{
    XMLNode r("r");
    r.AppendChild("a", nullptr);
    XMLNode *b1 = r.AppendChild("b", "1");
    XMLNode *b2 = r.AppendChild("b", nullptr);
    b2->AppendChild("deep", "d");
    XMLNode *e = r.AppendChild("", nullptr);
    EXPECT_EQ(r.GetChild("b"), b1);
    EXPECT_EQ(r.GetChildCount("b"), 2u);
    EXPECT_EQ(r.GetChilds("b").GetSize(), 2u);
    // A null name counts as the empty name here, so it finds the child named "" and not simply the
    // first child.
    EXPECT_EQ(r.GetChild(static_cast<const char *>(nullptr)), e);
    EXPECT_EQ(r.GetChild(""), e);
    EXPECT_EQ(r.GetChild(9u), nullptr);
    EXPECT_EQ(r[1u], b1);
    EXPECT_EQ(b1->NextSiblingElement("b"), b2);
    EXPECT_EQ(b2->NextSiblingElement("b"), nullptr);
    // For sibling and first-child steps a null name means no filter, unlike in GetChild: the next
    // node is returned whatever it is called.
    EXPECT_EQ(b2->NextSiblingElement(nullptr), e);
    EXPECT_EQ(r.FirstChildElement(nullptr), r.FirstChild());
    EXPECT_STREQ(r.GetChildValue("b"), "1");
    // A child without a value gives an empty string, while a missing child gives null. Callers can
    // tell the two apart.
    EXPECT_STREQ(r.GetChildValue("a"), "");
    EXPECT_EQ(r.GetChildValue("none"), nullptr);
    EXPECT_EQ(r.Find("deep"), b2->FirstChild());
    // Searching by pointer looks at direct children and returns the index: a is 0, the first b is
    // 1, b2 is 2. The grandchild is not found and gives -1.
    EXPECT_EQ(r.Find(b2), 2);
    EXPECT_EQ(r.Find(b2->FirstChild()), -1);
    // Counts the whole subtree without r itself: a, both b nodes, the nameless child and "deep"
    // make 5.
    EXPECT_EQ(r.GetSubChildCount(), 5u);
    EXPECT_EQ(r.RootElement(), nullptr);
}

TEST(XMLNode, FindComparesEachChildBeforeItsDescendants)
{
    XMLNode r("r");
    XMLNode *a = r.AppendChild("a", nullptr);
    XMLNode *deep = a->AppendChild("x", nullptr);
    r.AppendChild("x", nullptr);
    // The search goes down into a before it reaches the second child of r, so the deeper x wins
    // over the direct child of the same name.
    EXPECT_EQ(r.Find("x"), deep);
}

TEST(XMLNode, AttributesAsNumbers)
{
    XMLNode n("n");
    n.SetAttribute("f", " 2.5");
    n.SetAttribute("i", "42abc");
    n.SetAttribute("blank", "                   7");
    float f = -1;
    int i = -1;
    // The number goes to the out parameter and the returned text stays as stored, leading blank
    // included.
    EXPECT_STREQ(n.Attribute("f", &f), " 2.5");
    EXPECT_FLOAT_EQ(f, 2.5f);
    EXPECT_STREQ(n.Attribute("i", &i), "42abc");
    // Conversion stops at the first character that is not part of the number, so "42abc" reads as
    // 42.
    EXPECT_EQ(i, 42);
    EXPECT_NE(n.Attribute("blank", &f), nullptr);
    // A long run of blanks before the digit reads as 0, although the attribute exists and its text
    // is returned.
    EXPECT_EQ(f, 0.0f);
    // Both variables are reset to -1 so that the zeros below prove the call writes its output even
    // when the attribute is missing.
    f = -1; i = -1;
    EXPECT_EQ(n.Attribute("missing", &f), nullptr);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(n.Attribute("missing", &i), nullptr);
    EXPECT_EQ(i, 0);
    n.SetValue("v");
    // A null attribute name asks for the value of the node itself.
    EXPECT_STREQ(n.Attribute(nullptr), "v");
}

TEST(XMLNode, SetAttributeAppendsThenReplaces)
{
    XMLNode n("n");
    n.SetAttribute("n", 3);
    EXPECT_EQ(n.GetAttrCount(), 1u);
    EXPECT_STREQ(n.Attribute("n"), "3");
    n.SetAttribute("n", 1.5f);
    EXPECT_EQ(n.GetAttrCount(), 1u);
    // Floats are stored with six decimals, so 1.5f becomes "1.500000". The type of the new value
    // may differ from the old one, as the attribute holds text.
    EXPECT_STREQ(n.Attribute("n"), "1.500000");
    // Unlike SetAttribute, appending does not look for an existing name, so two attributes called
    // "n" now stand side by side.
    n.AppendAttr("n", "dup");
    EXPECT_EQ(n.GetAttrs("n").GetSize(), 2u);
    EXPECT_TRUE(n.RemoveAttrAt(0));
    EXPECT_FALSE(n.RemoveAttrAt(5));
    XMLAttr *p = n.GetAttr(0u);
    // Detaching hands the attribute to the caller. It is no longer in the list, so RemoveAttr
    // refuses it, and the test has to delete it.
    EXPECT_EQ(n.DetachAttr(p), p);
    EXPECT_EQ(n.GetAttrCount(), 0u);
    EXPECT_FALSE(n.RemoveAttr(p));
    Memory::Delete(p);
}

TEST(XMLNode, RemovalAndDetaching)
{
    XMLNode r("r");
    XMLNode *a = r.AppendChild("a", nullptr);
    r.AppendChild("b", nullptr);
    // An index past the end answers true here and removes nothing, whereas RemoveAttrAt answers
    // false in the same case.
    EXPECT_TRUE(r.RemoveChildAt(5));
    EXPECT_EQ(r.GetChildCount(), 2u);
    // The detached node is still alive, so the pointer a may be passed to the two calls that must
    // refuse it. It is deleted after them, not before.
    XMLNode *d = r.DetachChild(a);
    EXPECT_EQ(d, a);
    EXPECT_EQ(d->Parent(), nullptr);
    EXPECT_FALSE(r.RemoveChild(a));
    EXPECT_EQ(r.DetachChild(a), nullptr);
    Memory::Delete(d);
    EXPECT_TRUE(r.RemoveChildAt(0));
    EXPECT_FALSE(r.HasChildren());
}

TEST(XMLNode, BlankValuesThroughStringAreEmpty)
{
    XMLNode n("n");
    // Text of blanks and line breaks given as a String counts as no value. The same kind of text
    // given as a character pointer is kept as it is.
    n.SetValue(String("  \r\n"));
    EXPECT_FALSE(n.HasValue());
    n.SetValue("  ");
    EXPECT_TRUE(n.HasValue());
    EXPECT_TRUE(n.GetValue() == "  ");
}

TEST(XMLNode, KindKeepsBit31AndPosition)
{
    XMLNode n;
    EXPECT_EQ(n.GetType(), XMLNode::kTypeElement);
    n.SetPosition(0x123456);
    n.SetType(XMLNode::kTypeCDATA);
    EXPECT_EQ(n.GetPosition(), 0x123456u);
    EXPECT_EQ(n.GetType(), XMLNode::kTypeCDATA);
    // The position has 24 bits: 0x1FFFFFF is cut to 0xFFFFFF, and the surplus bit must not spill
    // into the node type stored before.
    n.SetPosition(0x1FFFFFF);
    EXPECT_EQ(n.GetPosition(), 0xFFFFFFu);
    EXPECT_EQ(n.GetType(), XMLNode::kTypeCDATA);
}

TEST(XMLNode, CopiesAreDeepAndIndependent)
{
    XMLNode r("r");
    r.SetAttribute("k", "v");
    XMLNode *a = r.AppendChild("a", nullptr);
    a->AppendChild("b", "t");
    XMLNode c(r);
    // The original is changed after the copy was made, so the old "t" in the copy proves that
    // grandchildren are not shared.
    a->GetChild(0u)->SetValue("changed");
    EXPECT_STREQ(c.GetChild(0u)->GetChildValue("b"), "t");
    EXPECT_STREQ(c.Attribute("k"), "v");
    // Copied children must point to their new parent, not to the node they were copied from.
    EXPECT_EQ(c.GetChild(0u)->Parent(), &c);
    // Assigning a node's own descendant to it
    r = *r.GetChild(0u);
    // The source was a child of the node it was assigned to, so its name and children have to be
    // taken over before the old subtree goes.
    EXPECT_TRUE(r.GetName() == "a");
    EXPECT_STREQ(r.GetChildValue("b"), "changed");
}

// ------------------------------------------------------------------------------------------
// Writing
// ------------------------------------------------------------------------------------------

TEST(XMLWriter, DefaultLayoutIsByteExact)
{
    // The default layout starts with two line breaks and puts a blank after each attribute, hence
    // the gap before "?>" and ">". An element with just a value stays on one line, and one with
    // neither value nor children closes itself.
    XMLDoc d;
    XMLNode *pi = XMLNode::CreateNode("xml", nullptr);
    pi->SetType(XMLNode::kTypeProcessingInstruction);
    pi->SetAttribute("version", "1.0");
    d.AppendChild(pi);
    XMLNode *root = d.AppendChild("root", nullptr);
    root->SetAttribute("a", "1");
    root->AppendChild("b", "t");
    root->AppendChild("c", nullptr);
    EXPECT_EQ(Str(d.GetXML(nullptr)),
              "\r\n\r\n<?xml version=\"1.0\" ?>\r\n<root a=\"1\" >\r\n\t<b>t</b>\r\n\t<c/>\r\n</root>");
}

TEST(XMLWriter, LayoutCases)
{
    DisplayOptions oFlat;
    oFlat.bNewLine = false;
    DisplayOptions oRaw;
    // With this switched off, characters such as & and < are written as they are instead of as
    // references.
    oRaw.bReferenceValue = false;
    oRaw.bNewLine = false;
    DisplayOptions oSingle;
    // The chosen mark applies to attributes that have text. An empty value is still written with
    // double quotes, as the row with y='' shows.
    oSingle.cQuotationMark = '\'';
    oSingle.bNewLine = false;
    // A null options pointer selects the defaults. Comments and CDATA sections are written without
    // references even then, as the row with "c&<" shows.
    struct Case { const char *pText; const DisplayOptions *pOptions; const char *pXML; } aCases[] = {
        { "<a><b/>text</a>",                        nullptr,    "\r\n\r\n<a>\r\n\t<b/>text\r\n</a>" },
        { "<a><b><c/></b></a>",                     nullptr,    "\r\n\r\n<a>\r\n\t<b>\r\n\t\t<c/>\r\n\t</b>\r\n</a>" },
        { "<a><b><c/></b></a>",                     &oFlat,     "<a><b><c/></b></a>" },
        { "<a x='&lt;&quot;&apos;' y=''>&amp;</a>", &oFlat,     "<a x=\"&lt;&quot;&apos;\" y=\"\" >&amp;</a>" },
        { "<a x='&lt;'>&amp;</a>",                  &oRaw,      "<a x=\"<\" >&</a>" },
        { "<a x='1' y=''/>",                        &oSingle,   "<a x='1' y=\"\" />" },
        { "<r><!-- c&< --><![CDATA[<&>]]></r>",     nullptr,    "\r\n\r\n<r>\r\n\t<!-- c&< -->\r\n\t<![CDATA[<&>]]>\r\n</r>" },
        { "<!DOCTYPE r><r/>",                       nullptr,    "\r\n\r\n<!DOCTYPE r>\r\n<r/>" },
        { "<?pi?><r/>",                             &oFlat,     "<?pi?><r/>" },
    };
    for (const Case &c : aCases)
    {
        XMLDoc d;
        ASSERT_NE(d.Parse(c.pText, nullptr), nullptr) << c.pText;
        EXPECT_EQ(Str(d.GetXML(c.pOptions)), c.pXML) << c.pText;
    }
}

TEST(XMLWriter, AttributeText)
{
    XMLAttr a;
    // An attribute without a name writes nothing at all, while a named one without a value still
    // writes its quotes and the trailing blank.
    EXPECT_EQ(Str(a.GetXML(nullptr)), "");
    a.SetName("n");
    EXPECT_EQ(Str(a.GetXML(nullptr)), "n=\"\" ");
    a.SetValue("a\"b");
    EXPECT_EQ(Str(a.GetXML(nullptr)), "n=\"a&quot;b\" ");
    EXPECT_FALSE(a.IsEmpty());
    a.Empty();
    EXPECT_TRUE(a.IsEmpty());
}

TEST(XMLWriter, TextContent)
{
    XMLDoc d;
    ASSERT_NE(d.Parse("<r><a>x&lt;</a><!--c--><b><c>y</c></b><![CDATA[<z>]]></r>", nullptr), nullptr);
    // Values are joined in document order, without tags. The comment adds nothing, and the CDATA
    // text is not turned into references, so "<z>" stays beside "x&lt;".
    EXPECT_EQ(Str(d.GetText(nullptr)), "x&lt;y<z>");
    DisplayOptions oRaw;
    oRaw.bReferenceValue = false;
    EXPECT_EQ(Str(d.RootElement()->GetChild(0u)->GetText(&oRaw)), "x<");
    // Children always use the default options
    EXPECT_EQ(Str(d.RootElement()->GetText(&oRaw)), "x&lt;y<z>");
    EXPECT_EQ(Str(d.RootElement()->GetChildText("b", nullptr)), "y");
    // A missing child gives an empty string, so the caller needs no null check.
    EXPECT_EQ(Str(d.RootElement()->GetChildText("none", nullptr)), "");
}

TEST(XMLWriter, RoundTripIsStable)
{
    const char *aDocs[] = {
        "<?xml version=\"1.0\" encoding='utf-8'?><!DOCTYPE r><!--top--><r a=\"1 &amp; 2\" b='&lt;'>"
        "<x>t&gt;</x><y><z k=\"v\"/>tail</y><![CDATA[ raw <> ]]><!-- inner --><e/></r><!--after-->",
        "<a><b><c><d>deep</d></c></b></a>",
    };
    for (const char *p : aDocs)
    {
        XMLDoc d;
        ASSERT_NE(d.Parse(p, nullptr), nullptr) << d.ErrorDesc();
        const String s1 = d.GetXML(nullptr);
        XMLDoc e;
        ASSERT_NE(e.Parse(s1.GetSafeBuffer(), nullptr), nullptr) << e.ErrorDesc();
        const String s2 = e.GetXML(nullptr);
        // The second output is compared with the first and not with the source, because quote
        // marks and layout may change on the first pass. From then on the text must stay the same.
        EXPECT_EQ(Str(s1), Str(s2));
    }
}
