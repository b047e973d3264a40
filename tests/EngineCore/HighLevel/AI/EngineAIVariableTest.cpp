// The engine-side AIVariable (the plug-in value has its own AIVariableTest).
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Xml/XMLNodeStore.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/HighLevel/Xml/XMLTemplate.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "support/ByteWriter.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;

namespace {

// An in-memory binary file holding the bytes, cursor at 0.
void OpenMemory( File &o, const ByteWriter &w )
{
    o.OpenForSave("", true);
    // An empty writer adds no data, so the "empty file" case below loads from a stream of length
    // 0.
    if (w.Size()) o.GetStream().AddData(uint32_t(w.Size()), w.Ptr());
    // Load reads from the file's cursor, so the cursor has to stand on the first byte before the
    // file is handed over.
    o.Goto(0);
}

// Gives the stored form of v as plain bytes for comparison with a ByteWriter. The bytes are copied
// into the vector because the stream belongs to the local file, which is gone on return.
std::vector<uint8_t> Saved( const AIVariable &v )
{
    File o;
    o.OpenForSave("", true);
    v.Save(o);
    const uint8_t *p = o.GetStream().GetData();
    return std::vector<uint8_t>(p, p + o.GetLength());
}

// Builds a variable from hand-written bytes. The check on Load means that the damaged forms in
// HostileStoredForms must also count as successful loads: they come out shortened or empty and do
// not fail. It is an EXPECT because an ASSERT returns without a value and does not compile in a
// function that returns one.
AIVariable Loaded( const ByteWriter &w )
{
    File o;
    OpenMemory(o, w);
    AIVariable v;
    EXPECT_TRUE(v.Load(o));
    return v;
}

// Set has overloads for float and bool. Taking the argument as a float makes Number(1) a number
// and leaves no int to choose between the two.
AIVariable Number( float f ) { AIVariable v; v.Set(f); return v; }
AIVariable Text( const char *p ) { AIVariable v; v.SetStringValue(String(p)); return v; }

// Builds a table value by copying the elements, so nested calls build from the inside out: Table({
// Table({ Number(7) }), Number(8) }) is [[7], 8]. It does not suit object references, which are
// resolved when copied; those tests fill their elements in place with Element.
AIVariable Table( std::initializer_list<AIVariable> a )
{
    AIVariable::TableType t;
    for (const AIVariable &e : a) t.Add(e);
    AIVariable v;
    v.SetTableValue(t);
    return v;
}

} // namespace

// Walks one variable through the types in turn, so each change also starts from the payload the
// step before left behind.
TEST(AIVariable, TypesAndSetters)
{
    AIVariable v;
    EXPECT_EQ(v.GetType(), AIVariable::eTypeNil);
    v.Set(2.5f);
    EXPECT_TRUE(v.IsNumber());
    EXPECT_EQ(v.GetNumberValue(), 2.5f);
    v.Set(true);
    EXPECT_TRUE(v.IsBoolean());
    EXPECT_TRUE(v.GetBooleanValue());
    v.SetStringValue(String(""));
    EXPECT_TRUE(v.IsString());
    EXPECT_EQ(v.GetStringValue().GetSize(), 0u);                    // the empty text holds no buffer
    EXPECT_EQ(v.GetStringValue().GetBuffer(), nullptr);
    v.SetStringValue(String("abc"));
    EXPECT_TRUE(v.GetStringValue() == "abc");
    v.SetStringValue(v.GetStringValue());                           // its own text
    EXPECT_TRUE(v.GetStringValue() == "abc");
    // SetType is not a reset: asking for the type the variable already has leaves its value alone.
    // The other calls below change the type and give a new, empty payload.
    v.SetType(AIVariable::eTypeString);                             // same type: payload stays
    EXPECT_TRUE(v.GetStringValue() == "abc");
    v.SetType(AIVariable::eTypeTable);
    ASSERT_NE(v.GetTableValue(), nullptr);
    EXPECT_TRUE(v.GetTableValue()->IsEmpty());
    // A getter for another type answers with an empty value. The text "abc" is gone once the
    // variable is a table.
    EXPECT_TRUE(v.GetStringValue().IsEmpty());
    v.SetType(AIVariable::eTypeHashTable);
    ASSERT_NE(v.GetHashTableValue(), nullptr);
    // Table and hashtable are separate types, so the table getter gives null here although the
    // variable holds a container.
    EXPECT_EQ(v.GetTableValue(), nullptr);
    v.SetType(AIVariable::eTypeXMLObject);
    ASSERT_NE(v.GetXMLObjectValue(), nullptr);
    EXPECT_TRUE(v.GetXMLObjectValue()->IsEmpty());
    v.SetType(AIVariable::eTypeObject);
    EXPECT_EQ(v.GetObjectValue(), nullptr);                         // no game runs
    EXPECT_EQ(v.GetObjectID(), 0u);
}

TEST(AIVariable, CustomFlagsSurviveTypeChangesAndCopies)
{
    AIVariable v;
    v.SetCustomFlag(3, true);
    v.SetCustomFlag(35, true);                                      // modulo 32: bit 3 again
    v.SetCustomFlag(20, true);                                      // no such flag
    // Only bit 3 is set: 1 << 3 = 0x8. Had flag 20 been stored, 0x100000 would be there too.
    EXPECT_EQ(v.GetCustomFlags().GetBits(), 0x8u);
    EXPECT_TRUE(v.GetCustomFlag(3));
    EXPECT_FALSE(v.GetCustomFlag(20));
    // Both a new value and a bare type change replace the payload; the flags must live outside it
    // to come through.
    v.SetStringValue(String("x"));
    v.SetType(AIVariable::eTypeTable);
    EXPECT_EQ(v.GetCustomFlags().GetBits(), 0x8u);
    AIVariable w;
    w = v;
    EXPECT_EQ(w.GetCustomFlags().GetBits(), 0x8u);
}

// Changes the copy two levels down, in a nested table and in a nested hashtable, and checks that
// the source keeps its values. Shared payloads at either level would let the change show through.
TEST(AIVariable, CopiesAreDeep)
{
    AIVariable::HashTableType h;
    h.Add(String("k"), Text("v"));
    AIVariable hv;
    hv.SetHashTableValue(h);
    // The value is [1, ["inner", 2], { k: "v" }], so index 1 is the nested table and index 2 the
    // hashtable.
    const AIVariable a = Table({ Number(1), Table({ Text("inner"), Number(2) }), hv });
    AIVariable b(a);
    ASSERT_TRUE(b == a);
    (*(*b.GetTableValue())[1].GetTableValue())[0].SetStringValue(String("changed"));
    // This turns the copy's "v" from a text into a number, so the check on the source only has to
    // look at the type.
    b.GetTableValue()->GetAt(2).GetHashTableValue()->GetAt(0)->Set(5.0f);
    EXPECT_TRUE((*(*a.GetTableValue())[1].GetTableValue())[0].GetStringValue() == "inner");
    EXPECT_TRUE(a.GetTableValue()->GetAt(2).GetHashTableValue()->GetAt(0)->IsString());
    EXPECT_FALSE(b == a);

    // A table set from an element of its own table.
    AIVariable c = Table({ Table({ Number(7) }), Number(8) });
    // The source lies inside the table that is being replaced. If the old table were emptied
    // before the source had been copied, the source would go with it; the result must be [7].
    c.SetTableValue(*(*c.GetTableValue())[0].GetTableValue());
    EXPECT_TRUE(c == Table({ Number(7) }));

    AIVariable x;
    x.SetType(AIVariable::eTypeXMLObject);
    ASSERT_TRUE(x.GetXMLObjectValue()->CreateFromString("<a b=\"1\"/>"));
    AIVariable y = x;
    // Comparing the two variables would prove nothing here, as equality ignores XML contents. The
    // test therefore checks that the objects are distinct and that the copy has the element.
    ASSERT_NE(y.GetXMLObjectValue(), x.GetXMLObjectValue());
    String s;
    EXPECT_TRUE(y.GetXMLObjectValue()->DumpToString(s));
    EXPECT_TRUE(s.Contains(ConstString("<a")));
}

TEST(AIVariable, Equality)
{
    // bEqual is the expected result of a == b, and pTitle names the row when it fails.
    struct Case { AIVariable a, b; bool bEqual; const char *pTitle; };
    AIVariable x1, x2, nil1, nil2, o1, o2;
    x1.SetType(AIVariable::eTypeXMLObject);
    x2.SetType(AIVariable::eTypeXMLObject);
    // x1 stays empty while x2 gets an element, yet the row with both expects them to be equal: for
    // XML objects the type alone decides.
    x2.GetXMLObjectValue()->CreateFromString("<other/>");
    o1.SetType(AIVariable::eTypeObject);
    o2.SetType(AIVariable::eTypeObject);
    AIVariable bTrue, bFalse;
    bTrue.Set(true);
    bFalse.Set(false);
    // The NaN row follows the float rule that NaN equals nothing, itself included, so a variable
    // holding NaN differs from its own copy. Number(0) and false differ because the types are
    // compared before any value could match.
    const Case aCases[] = {
        { nil1, nil2, true, "nil" },
        { Number(1), Number(1), true, "numbers" },
        { Number(NAN), Number(NAN), false, "NaN" },
        { Number(0), bFalse, false, "types differ" },
        { Text("ab"), Text("ab"), true, "strings" },
        { Text("ab"), Text("abc"), false, "string sizes" },
        { bTrue, bTrue, true, "booleans" },
        { bTrue, bFalse, false, "booleans differ" },
        { Table({ Number(1), Text("a") }), Table({ Number(1), Text("a") }), true, "tables" },
        { Table({ Number(1) }), Table({ Number(1), Number(1) }), false, "table counts" },
        { x1, x2, true, "XML contents are not compared" },
        { o1, o2, true, "vanished objects" },
    };
    for (const Case &c : aCases) EXPECT_EQ(c.a == c.b, c.bEqual) << c.pTitle;

    AIVariable h1, h2;
    h1.SetType(AIVariable::eTypeHashTable);
    h2.SetType(AIVariable::eTypeHashTable);
    // Hashtables are compared by contents: { a: 1 } differs from { }, equals { a: 1 } and differs
    // from { a: 2 }.
    h1.GetHashTableValue()->Add(String("a"), Number(1));
    EXPECT_FALSE(h1 == h2);
    h2.GetHashTableValue()->Add(String("a"), Number(1));
    EXPECT_TRUE(h1 == h2);
    h2.GetHashTableValue()->GetAt(0)->Set(2.0f);
    EXPECT_FALSE(h1 == h2);
}

// Pins the stored bytes, then loads the same bytes back. Checking both directions against a
// hand-written form catches a change made to Save and Load alike, which a plain round trip would
// miss.
TEST(AIVariable, StoredFormRoundTrips)
{
    AIVariable x;
    x.SetType(AIVariable::eTypeXMLObject);
    ASSERT_TRUE(x.GetXMLObjectValue()->CreateFromString("<doc><e/></doc>"));
    AIVariable bv;
    bv.Set(true);
    const AIVariable a = Table({ Number(1.5f), Text("hi"), bv, Table({ Text(""), AIVariable() }), x });

    // A value is a type byte followed by its payload. A table's payload is a 32-bit count and then
    // one section per element, holding that element's own type byte and payload. The first section
    // here has 1 + 4 = 5 bytes, for the type and the float.
    ByteWriter w;
    w.U8(4).U32(5)
        .BeginSection().U8(1).F32(1.5f).EndSection()
        .BeginSection().U8(2).Str("hi").EndSection()
        .BeginSection().U8(3).U8(1).EndSection()
        .BeginSection().U8(4).U32(2)
            .BeginSection().U8(2).Str("").EndSection()
            .BeginSection().U8(0).EndSection()
        .EndSection()
        .BeginSection().U8(7);
    String sXml;
    ASSERT_TRUE(x.GetXMLObjectValue()->DumpToString(sXml));
    // An XML object created from a string is stored as its text. The expected text is taken from
    // DumpToString, so the test does not depend on how the document is laid out when written.
    w.Str(std::string(sXml.GetSafeBuffer(), sXml.GetLength())).EndSection();
    EXPECT_EQ(Saved(a), w.Data());

    const AIVariable b = Loaded(w);
    // This comparison passes whatever the XML element holds, so the document's text is compared
    // separately below.
    EXPECT_TRUE(b == a);
    ASSERT_TRUE(b.IsTable());
    String sBack;
    ASSERT_TRUE(b.GetTableValue()->GetAt(4).GetXMLObjectValue()->DumpToString(sBack));
    EXPECT_TRUE(sBack == sXml);

    // Object and hashtable contents are not stored: they load as the null reference and empty.
    AIVariable o, h;
    o.SetType(AIVariable::eTypeObject);
    h.SetType(AIVariable::eTypeHashTable);
    h.GetHashTableValue()->Add(String("k"), Number(1));
    // The type byte is the whole stored form here. The entry "k" of the hashtable leaves no trace
    // in it.
    EXPECT_EQ(Saved(o), std::vector<uint8_t>{ 5 });
    EXPECT_EQ(Saved(h), std::vector<uint8_t>{ 6 });
    EXPECT_TRUE(Loaded(ByteWriter().U8(6)).GetHashTableValue()->IsEmpty());
    EXPECT_EQ(Loaded(ByteWriter().U8(5)).GetObjectID(), 0u);
    EXPECT_TRUE(Loaded(ByteWriter().U8(3).U8(7)).GetBooleanValue());   // any non-zero byte
}

// Loading into a variable that already holds a table must not append. From [1, 2, 3] and a stored
// [3] the result is [3], not four elements.
TEST(AIVariable, LoadReplacesATable)
{
    File o;
    OpenMemory(o, ByteWriter().U8(4).U32(1).BeginSection().U8(1).F32(3).EndSection());
    AIVariable v = Table({ Number(1), Number(2), Number(3) });
    v.Load(o);
    EXPECT_TRUE(v == Table({ Number(3) }));
}

// Loads damaged forms and pins what is kept. At the top level a cut payload leaves the type with
// an empty value, such as 0 or an empty text. Inside a table the damaged element is left out, and
// loading goes on where a next section can still be found.
TEST(AIVariable, HostileStoredForms)
{
    struct Case { const char *pTitle; ByteWriter w; AIVariable oExpected; };
    // 80 nested tables, each holding the next: everything below the depth limit is dropped.
    ByteWriter oDeep;
    // Each level is a table with a count of 1 and one open section. The sections are closed again
    // below, so their sizes are right and nothing but the depth limit stops the load. The 80
    // levels have to stay above kMaxLoadDepth, or nothing would be cut.
    for (int i = 0; i < 80; ++i) oDeep.U8(4).U32(1).BeginSection();
    oDeep.U8(1).F32(1);
    for (int i = 0; i < 80; ++i) oDeep.EndSection();
    AIVariable oDeepExpected;
    {
        AIVariable inner = Table({ });
        // The empty table is the first level and each pass wraps one more around it, so starting
        // at 1 gives exactly kMaxLoadDepth tables. A limit of 3 would give [[[]]].
        for (uint32_t i = 1; i < AIVariable::kMaxLoadDepth; ++i) inner = Table({ inner });
        oDeepExpected = inner;
    }
    // The "string past its section" row writes its section by hand: size 7 covers the type byte,
    // the 4-byte length and "ab". The text asks for 6 bytes where 2 remain, so the element is
    // dropped; the next section starts where size 7 says, and 4 is still found. A count of
    // 0xFFFFFFFF ends when the data runs out, with the one element that was there.
    const Case aCases[] = {
        { "empty file",                 ByteWriter(),                                           AIVariable() },
        { "number cut",                 ByteWriter().U8(1).U16(0),                              Number(0) },
        { "string longer than the file", ByteWriter().U8(2).U32(1000).Chars("abc"),             Text("") },
        { "string length 0xFFFFFFFF",   ByteWriter().U8(2).U32(0xFFFFFFFF),                     Text("") },
        { "table count 0xFFFFFFFF",     ByteWriter().U8(4).U32(0xFFFFFFFF).BeginSection().U8(1).F32(2).EndSection(), Table({ Number(2) }) },
        { "section past its parent",    ByteWriter().U8(4).U32(2).BeginSection().U8(1).F32(2).EndSection().U32(500).U8(1), Table({ Number(2) }) },
        { "string past its section",    ByteWriter().U8(4).U32(2).U32(7).U8(2).U32(6).Chars("ab").BeginSection().U8(1).F32(4).EndSection(),
                                        Table({ Number(4) }) },
        { "empty section",              ByteWriter().U8(4).U32(2).U32(0).BeginSection().U8(1).F32(4).EndSection(), Table({ Number(4) }) },
        { "nesting too deep",           oDeep,                                                  oDeepExpected },
    };
    for (const Case &c : aCases)
    {
        const AIVariable v = Loaded(c.w);
        EXPECT_TRUE(v == c.oExpected) << c.pTitle;
    }
    // An unknown type byte is kept with an empty payload.
    EXPECT_EQ(Loaded(ByteWriter().U8(9)).GetType(), 9);
}

// Tables and hashtables count as levels, their elements (nested ones included) against the budget,
// which keeps what is left; anything else is one element and no level
TEST(AIVariable, FitsWithinCountsLevelsAndElements)
{
    AIVariable h;
    h.SetType(AIVariable::eTypeHashTable);
    h.GetHashTableValue()->Add(String("a"), Table({ Number(1), Text("x") }));
    // The count goes through all levels: 0, h and the empty table make 3, the entry "a" makes 4,
    // and its two values make 6. The deepest path is the outer table, h and the table under "a".
    const AIVariable oMixed = Table({ Number(0), h, Table({ }) });     // 3 + 1 + 2 elements, 3 levels
    // iElements is the budget handed in and iLeft what must remain of it. iLeft has no meaning in
    // rows that do not fit.
    struct Case { const char *pTitle; uint32_t iDepth, iElements; bool bFits; uint32_t iLeft; };
    const Case aCases[] = {
        { "room to spare",          4, 10, true,  4 },
        { "exact depth and count",  3, 6,  true,  0 },
        { "one level short",        2, 10, false, 0 },
        { "one element short",      3, 5,  false, 0 },
        { "no level at all",        0, 10, false, 0 },
    };
    for (const Case &c : aCases)
    {
        // FitsWithin takes the budget by reference and uses it up, so each row works on a copy.
        uint32_t iElements = c.iElements;
        EXPECT_EQ(AIVariable::FitsWithin(*oMixed.GetTableValue(), c.iDepth, iElements), c.bFits) << c.pTitle;
        // After a refusal the budget is not checked, so callers should not rely on its value then.
        if (c.bFits) { EXPECT_EQ(iElements, c.iLeft) << c.pTitle; }
    }
    // The hashtable overload counts the same way: the entry "a" and its two values are 3 elements,
    // and h and the table inside it are 2 levels.
    uint32_t iElements = 3;
    EXPECT_TRUE(AIVariable::FitsWithin(*h.GetHashTableValue(), 2, iElements));
    EXPECT_EQ(iElements, 0u);
    // The call before used the budget up, so it is set again. Now the elements fit, and the depth
    // of 1 alone refuses the inner table.
    iElements = 3;
    EXPECT_FALSE(AIVariable::FitsWithin(*h.GetHashTableValue(), 1, iElements));
}

// An XML document weighs its nodes and attributes and the store they live in: a table of documents
// copied into itself stops long before a million documents
TEST(AIVariable, FitsWithinWeighsXMLDocuments)
{
    AIVariable x;
    x.SetType(AIVariable::eTypeXMLObject);
    ASSERT_TRUE(x.GetXMLObjectValue()->CreateFromString("<root a=\"1\"><child/></root>"));
    const XMLNodeStore *s = x.GetXMLObjectValue()->GetDocument().GetNodeStore();
    ASSERT_NE(s, nullptr);
    ASSERT_GE(s->GetObjectCount(), 3u);                                 // root, its attribute, child
    // The weight is worked out from the store's own count, since the store may hold more objects
    // than the three asked for above. The table below holds a copy of x, so a copy has to weigh as
    // much as its source.
    const uint32_t iWeight = AIVariable::kXMLObjectWeight + s->GetObjectCount();
    const AIVariable t = Table({ x, Number(1) });                       // 2 elements and the document's weight
    uint32_t iElements = 2 + iWeight;
    // A depth of 1 is enough for the table, because a document uses up budget but no level,
    // however deeply its nodes are nested.
    EXPECT_TRUE(AIVariable::FitsWithin(*t.GetTableValue(), 1, iElements));
    EXPECT_EQ(iElements, 0u);
    iElements = 1 + iWeight;
    EXPECT_FALSE(AIVariable::FitsWithin(*t.GetTableValue(), 1, iElements));
    AIVariable e;
    e.SetType(AIVariable::eTypeXMLObject);                              // an empty document still has its weight
    // This covers the document's weight but not the element that holds it, so the budget is one
    // short.
    iElements = AIVariable::kXMLObjectWeight;
    EXPECT_FALSE(AIVariable::FitsWithin(*Table({ e }).GetTableValue(), 1, iElements));
}

// The stored text of an XML object can also be the name of a resource. "Doc" is looked up as
// Resources/XML/Doc.xml under the work path, and the loaded value then refers to that template.
TEST(AIVariable, StoredXMLNamesAResource)
{
    VelmoTest::TempTree oTree;
    oTree.AddFile("Resources/XML/Doc.xml", "<doc>resource</doc>");
    ResourceFactory oFactory;
    Kernel::GetInstance()->SetWorkPath(String((oTree.Root() + "/").c_str()));
    // The kernel keeps a plain pointer to a factory that lives on this test's stack.
    Kernel::GetInstance()->pResourceFactory = &oFactory;
    {
        const AIVariable v = Loaded(ByteWriter().U8(7).Str("Doc"));
        ASSERT_TRUE(v.IsXMLObject());
        ASSERT_NE(v.GetXMLObjectValue()->GetXMLTemplate(), nullptr);
        EXPECT_TRUE(v.GetXMLObjectValue()->GetXMLTemplate()->GetName() == "Doc");
        EXPECT_EQ(Saved(v), ByteWriter().U8(7).Str("Doc").Data());      // stored by its resource name
        const AIVariable c = v;
        // Copies share the template of a resource, unlike a document made from a string, which is
        // copied.
        EXPECT_EQ(c.GetXMLObjectValue()->GetXMLTemplate(), v.GetXMLObjectValue()->GetXMLTemplate());
        EXPECT_TRUE(Loaded(ByteWriter().U8(7).Str("")).GetXMLObjectValue()->IsEmpty());
    }
    // The values above are gone by now, so no variable of this test holds the template when the
    // factory is taken away. The kernel outlives the test and must not keep a pointer to the local
    // factory.
    Kernel::GetInstance()->pResourceFactory = nullptr;
    Kernel::GetInstance()->SetWorkPath(String());
}

namespace {

// Deriving from Game is what allows a protected member to be named. The result is a pointer to a
// member of Game and works on an ordinary Game; no GameAccess object is made.
struct GameAccess : Game
{
    static constexpr auto pRuntimeObjects = &GameAccess::aRuntimeObjects;
};

// A fresh element of a table value, filled in place (a copy would resolve the reference).
AIVariable &Element( AIVariable &t )
{
    // An empty variable becomes a table on first use, which is why Element(Element(t)) adds a
    // nested table and gives its first element.
    if (!t.IsTable()) t.SetType(AIVariable::eTypeTable);
    const uint32_t i = t.GetTableValue()->AddEmpty(1, true);
    // The reference points into t's own table, so the tests finish with it before they add to that
    // table again.
    return (*t.GetTableValue())[i];
}

} // namespace

// A variable holds an object by its IDs and looks it up when asked. The same variable therefore
// gives null without a current game, the object while the game runs, and null while the object is
// marked for deletion.
TEST(AIVariableObjects, ReferencesResolveThroughTheCurrentGame)
{
    Kernel &k = *Kernel::GetInstance();
    ASSERT_TRUE(k.Init(Kernel::kModeClient));
    Game *g = k.pGameFactory->CreateEmptyGame();
    Object *r = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x80000008u);
    (g->*GameAccess::pRuntimeObjects).Add(0x80000008u, r);
    {
        AIVariable v;
        // Setting the reference reads the IDs from the object itself and needs no running game.
        // The scene ID is 0 because r was put into no scene.
        v.SetObjectValue(r);
        EXPECT_EQ(v.GetObjectID(), 0x80000008u);
        EXPECT_EQ(v.GetObjectSceneID(), 0u);
        EXPECT_EQ(v.GetObjectValue(), nullptr);                     // no current game
        const AIVariable c = v;
        EXPECT_TRUE(c.IsObject());
        EXPECT_EQ(c.GetObjectID(), 0u);                             // copied while no game runs: the null reference

        k.pCurrentGame = g;                                         // the kernel takes the creation reference
        EXPECT_EQ(v.GetObjectValue(), r);
        // The same copy made while the game runs keeps the reference, because the object can be
        // found at that moment.
        const AIVariable d = v;
        EXPECT_EQ(d.GetObjectValue(), r);
        EXPECT_TRUE(d == v);
        EXPECT_FALSE(d == c);
        r->SetToBeDeleted(true);
        EXPECT_EQ(v.GetObjectValue(), nullptr);
        EXPECT_TRUE(d == c);                                        // both resolve to no object
        r->SetToBeDeleted(false);
        AIVariable n;
        n.SetObjectValue(nullptr);
        EXPECT_TRUE(n.IsObject());
        EXPECT_EQ(n.GetObjectValue(), nullptr);
    }
    // The test releases neither the game, which the kernel took over above, nor r, which was added
    // to the game's runtime objects.
    k.Shutdown();
}

TEST(AIVariableObjects, InvalidationClearsEveryReferenceToTheObject)
{
    Kernel &k = *Kernel::GetInstance();
    ASSERT_TRUE(k.Init(Kernel::kModeClient));
    Scene *s1 = k.GetSceneFactory()->GetScene(String("One"));
    Scene *s2 = k.GetSceneFactory()->GetScene(String("Two"));
    // An ID of 0 at creation leaves it to the scene to give one. Both scenes start fresh and hand
    // out the same ID, which the test needs to show that the scene is compared too.
    Object *a = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    Object *b = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    Object *r = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x80000003u);
    Object *loose = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    ASSERT_TRUE(s1->AddObject(a));
    ASSERT_TRUE(s2->AddObject(b));
    ASSERT_EQ(a->GetID(), b->GetID());                              // one ID in two scenes
    {
        // The table becomes [a, b, r, [a], { k: a }], so a is referenced at the top, in a nested
        // table and in a hashtable.
        AIVariable t;
        Element(t).SetObjectValue(a);
        Element(t).SetObjectValue(b);
        Element(t).SetObjectValue(r);
        Element(Element(t)).SetObjectValue(a);
        AIVariable &h = Element(t);
        h.SetType(AIVariable::eTypeHashTable);
        // The entry is made empty and filled in place, as in Element, because no game runs here
        // and a copied reference would turn into the null one.
        h.GetHashTableValue()->AddEmpty(String("k"));
        h.GetHashTableValue()->GetAt(0)->SetObjectValue(a);

        t.InvalidateObjectReferences(a);
        const AIVariable::TableType &e = *t.GetTableValue();
        EXPECT_EQ(e[0].GetObjectID(), 0u);
        EXPECT_EQ(e[0].GetObjectSceneID(), 0u);
        // Only the IDs are cleared. The variable stays of object type, so a script sees a null
        // object and not nil.
        EXPECT_TRUE(e[0].IsObject());
        EXPECT_EQ(e[1].GetObjectID(), b->GetID());                  // same ID, other scene: kept
        EXPECT_EQ(e[3].GetTableValue()->GetAt(0).GetObjectID(), 0u);
        EXPECT_EQ(e[4].GetHashTableValue()->GetAt(0)->GetObjectID(), 0u);
        t.InvalidateObjectReferences(r);                            // a runtime object: by its ID alone
        EXPECT_EQ(e[2].GetObjectID(), 0u);
        t.InvalidateObjectReferences(loose);                        // in no scene and not runtime: clears nothing
        EXPECT_EQ(e[1].GetObjectID(), b->GetID());
        // Null is accepted and there is nothing to look for.
        t.InvalidateObjectReferences(nullptr);
    }
    // The test gives back the references it got from the factories before the kernel shuts down.
    a->Release();
    b->Release();
    r->Release();
    loose->Release();
    s1->Release();
    s2->Release();
    k.Shutdown();
}
