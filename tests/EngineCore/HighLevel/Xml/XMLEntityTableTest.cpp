/*
 * Checks the default entity table through single lookups by index, character and reference text,
 * then through conversion of whole strings. Both tests use the table that GetDefault returns and
 * set up nothing else. Converted text goes through Str, so that a mismatch prints readably.
 */
#include "EngineCore/HighLevel/Xml/XMLEntityTable.h"

#include <gtest/gtest.h>

#include <string>

using namespace Corvane::EngineCore;

namespace {
std::string Str( const String &s ) { return std::string(s.GetSafeBuffer(), s.GetLength()); }
}

TEST(XMLEntityTable, DefaultRows)
{
    const XMLEntityTable *t = XMLEntityTable::GetDefault();
    ASSERT_EQ(t->GetSize(), 5u);
    const char *aRefs[] = { "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" };
    const char aChars[] = { '&', '"', '\'', '<', '>' };
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(t->GetEntityAt(i)->cEntity, aChars[i]);
        EXPECT_STREQ(t->GetEntityAt(i)->aRef, aRefs[i]);
        EXPECT_EQ(size_t(t->GetEntityAt(i)->iRefSize), strlen(aRefs[i]));
        EXPECT_EQ(t->GetEntity(aChars[i]), t->GetEntityAt(i));
        EXPECT_EQ(t->GetReference(aRefs[i]), t->GetEntityAt(i));
    }
    EXPECT_EQ(t->GetEntityAt(5), nullptr);
    EXPECT_EQ(t->GetEntity('a'), nullptr);
    // Lookup needs the whole reference at the start of the text: a cut "&am" and a shifted
    // "x&amp;" both find no row.
    EXPECT_EQ(t->GetReference("&am"), nullptr);
    EXPECT_EQ(t->GetReference("x&amp;"), nullptr);
    EXPECT_EQ(t->GetEntityCount("a<b>&\"'"), 5u);
}

TEST(XMLEntityTable, ConversionsBothWays)
{
    const XMLEntityTable *t = XMLEntityTable::GetDefault();
    struct Case { const char *pRefs; const char *pChars; } aCases[] = {
        { "plain",                          "plain" },
        { "&lt;a&gt; &amp;amp; &#65; &x",   "<a> &amp; &#65; &x" },
        { "&quot;&apos;&",                  "\"'&" },
        { "&amp",                           "&amp" },
    };
    // In the second row "&amp;amp;" becomes "&amp;" and is not converted again, while "&#65;" and
    // "&x" have no row and pass unchanged.
    for (const Case &c : aCases)
    {
        String s;
        t->Ref2Entity(String(c.pRefs), s);
        EXPECT_EQ(Str(s), c.pChars) << c.pRefs;
    }
    String s("a<b&c");
    // Source and destination are the same String here, so the input must survive until the result
    // is complete.
    t->Entity2Ref(s, s);
    EXPECT_EQ(Str(s), "a&lt;b&amp;c");
    t->Ref2Entity(s, s);
    EXPECT_EQ(Str(s), "a<b&c");
    String u("none");
    t->Entity2Ref(u, s);
    EXPECT_EQ(Str(s), "none");
}
