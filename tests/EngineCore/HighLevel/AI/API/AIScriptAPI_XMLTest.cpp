// Package "xml": records, documents, elements and attributes through the Lua harness, handles
// kept past destroying operations, and send/receive against a fake host cache.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_XML.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIFunction.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "support/FakeHostCache.h"
#include "support/ScriptHarness.h"
#include "support/TempTree.h"

#include <lua.hpp>

#include <cstring>
#include <map>
#include <memory>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ScriptCaseTest;

namespace {

// Transcribed by hand from the package's table: name, parameters, results
const struct { const char *pName, *pParameters, *pResults; } aGolden[] = {
    { "getRootElement", "hXML", "hXMLElement" },
    { "getElementName", "hXMLElement", "sName" },
    { "setElementName", "hXMLElement, sName", "" },
    { "getElementValue", "hXMLElement", "sValue" },
    { "setElementValue", "hXMLElement, sValue", "" },
    { "getElementChildCount", "hXMLElement", "nCount" },
    { "getElementChildAt", "hXMLElement, nChild", "hXMLElement" },
    { "getElementAttributeCount", "hXMLElement", "nCount" },
    { "getElementAttributeAt", "hXMLElement, nAttribute", "hXMLAttribute" },
    { "getElementAttributeWithName", "hXMLElement, sName", "hXMLAttribute" },
    { "getElementParent", "hXMLElement", "hXMLElement" },
    { "getElementFirstChild", "hXMLElement", "hXMLElement" },
    { "getElementNextSibling", "hXMLElement", "hXMLElement" },
    { "getElementFirstChildWithName", "hXMLElement, sName", "hXMLElement" },
    { "getElementNextSiblingWithName", "hXMLElement, sName", "hXMLElement" },
    { "appendElementChild", "hXMLElement, sName, sValue", "hXMLElement" },
    { "insertElementChildAt", "hXMLElement, nIndex, sName, sValue", "hXMLElement" },
    { "appendElementChildElement", "hXMLElement, hChild", "hXMLElement" },
    { "insertElementChildElementAt", "hXMLElement, nIndex, hChild", "hXMLElement" },
    { "removeElementChildAt", "hXMLElement, nIndex", "" },
    { "removeElementChild", "hXMLElement, hChild", "" },
    { "appendElementAttribute", "hXMLElement, sName, sValue", "hXMLAttribute" },
    { "removeElementAttributeAt", "hXMLElement, nIndex", "" },
    { "removeElementAttribute", "hXMLElement, hAttribute", "" },
    { "getAttributeName", "hXMLAttribute", "sName" },
    { "setAttributeName", "hXMLAttribute, sName", "" },
    { "getAttributeValue", "hXMLAttribute", "sValue" },
    { "setAttributeValue", "hXMLAttribute, sValue", "" },
    { "empty", "hXML", "" },
    { "toString", "hXMLElement", "sValue" },
    { "createFromString", "hXML, sValue", "bOK" },
    { "createFromResource", "hXML, sName", "bOK" },
    { "send", "hXML, sURI", "bOK" },
    { "receive", "hXML, sURI, sOptionalHeader", "bOK" },
    { "getSendStatus", "hXML", "nStatus" },
    { "getReceiveStatus", "hXML", "nStatus" },
    { "newInstance", "", "hXML" },
    { "copy", "hXML, hXMLToCopy", "" },
};

// Compares the package with the table above by position, so a function that is added, dropped,
// renamed or moved fails here until the table is changed by hand to match. The texts must agree to
// the letter, including the comma and space between two parameter names, as in "hXMLElement,
// sName".
TEST(AIScriptAPI_XMLRecordsTest, RecordsMatchTheTranscribedTable)
{
    // The records are read straight from the package's shared instance, so this test needs neither
    // a Lua state nor the script harness.
    const AIScriptAPI_XML &p = AIScriptAPI_XML::oInstance;
    EXPECT_STREQ(p.GetName(), "xml");
    // The table above has rows for functions alone. A constant added to the package would go
    // unnoticed by the loop, so the count is pinned at zero.
    EXPECT_EQ(p.GetConstantCount(), 0u);
    // This has to be an ASSERT: the loop below indexes the table with the package's own count, and
    // going on with a larger count would read past the table's end. With a smaller count the last
    // rows would go unchecked.
    ASSERT_EQ(p.GetFunctionCount(), std::size(aGolden));
    for (uint32_t i = 0; i < p.GetFunctionCount(); ++i)
    {
        const ScriptAPIFunction &f = *p.GetFunctionAt(i);
        // The expectations below run for every record from the same source lines, so the trace
        // puts the record's name into a failure message.
        SCOPED_TRACE(aGolden[i].pName);
        EXPECT_STREQ(f.pName, aGolden[i].pName);
        EXPECT_EQ(int(f.bHidden), 0);
        // A function without parameters or results must carry an empty text and not a null
        // pointer, since EXPECT_STREQ treats the two as different. The rows of newInstance (no
        // parameters) and empty (no results) cover both sides.
        EXPECT_STREQ(f.pParameterNames, aGolden[i].pParameters);
        EXPECT_STREQ(f.pResultNames, aGolden[i].pResults);
        EXPECT_STREQ(f.pNote, "");
    }
}

// A document with children A, B, C under the root, kept in global D of the Lua state
#define ABC "D = xml.newInstance() xml.createFromString(D, '<r><A/><B/><C/></r>') local r = xml.getRootElement(D) "
// Lua helper that joins the names of an element's children in index order, so one short string
// shows both which children there are and where they stand: "ABnC" means that n sits between B and
// C. With no children the loop would run from 0 to -1, that is not at all, and the result is an
// empty string. Both macros end in a space because the next piece of Lua text is pasted straight
// after them.
#define NAMES "local function names(e) local s = '' for i = 0, xml.getElementChildCount(e) - 1 do " \
              "s = s .. xml.getElementName(xml.getElementChildAt(e, i)) end return s end "

// Each row pairs a script with the text its returned values must render to. On insertion, index 0
// puts the new child in front, while index 1 puts it after the child at index 1, so ABC becomes
// ABnC. An index with no child appends, whether it equals the count (3), lies past it (5) or is
// -1. When reading, 1.9 and '1' both reach child 1, -1 gives nil, and 0/0 still finds a child.
const ScriptCase aCases[] = {
    // Documents
    { "NewInstanceHoldsTheRootElement", "", 0,
      "local x = xml.newInstance() local r = xml.getRootElement(x) "
      "return x, xml.getElementName(r), xml.toString(r), xml.getElementParent(r), xml.getElementChildCount(r), xml.getElementValue(r)",
      "<h:12>, \"xml\", \"<xml/>\", nil, 0, \"\"", "" },
    { "CreateFromStringResults", "", 0,
      "local x = xml.newInstance() local a = xml.createFromString(x, '<a><b/></a>') "
      "local e, n = xml.createFromString(x, ''), xml.createFromString(x) local kept = xml.getElementName(xml.getRootElement(x)) "
      "local bad = xml.createFromString(x, '<a><b></a>') local r = xml.getRootElement(x) "
      "return a, e, n, kept, bad, xml.getElementName(r), xml.getElementChildCount(r)",
      "true, false, false, \"a\", false, \"xml\", 0", "" },
    { "EmptyLeavesOnlyTheRoot", "", 0,
      "local x = xml.newInstance() xml.createFromString(x, '<a><b/><c/></a>') xml.empty(x) "
      "local r = xml.getRootElement(x) return xml.getElementName(r), xml.getElementChildCount(r)",
      "\"xml\", 0", "" },
    { "CopyBetweenDocumentsAndOntoItself", "", 0,
      "local x, y = xml.newInstance(), xml.newInstance() xml.createFromString(y, '<a k=\"1\"><b/></a>') xml.copy(x, y) "
      "xml.setElementName(xml.getRootElement(y), 'changed') xml.copy(y, y) "
      "return xml.toString(xml.getRootElement(x)), xml.toString(xml.getRootElement(y))",
      "\"<a k=\\\"1\\\" >\\013\\010\\009<b/>\\013\\010</a>\", \"<changed k=\\\"1\\\" >\\013\\010\\009<b/>\\013\\010</changed>\"", "" },
    { "CreateFromMissingResource", "", 0,
      "local x = xml.newInstance() local k = xml.createFromString(x, '<keep/>') local n0 = xml.getElementName(xml.getRootElement(x)) "
      "return k, n0, xml.createFromResource(x, 'Nothing'), xml.getElementName(xml.getRootElement(x)), xml.createFromResource(x, '../up'), xml.createFromResource(x), "
      "xml.getElementName(xml.getRootElement(x))",
      "true, \"keep\", false, \"keep\", false, false, \"keep\"", nullptr },
    { "ToStringTrimsLineBreaksAndSpaces", "", 0,
      "local x = xml.newInstance() local r = xml.getRootElement(x) xml.setElementValue(r, '\\n  v  \\r\\n') "
      "local c = xml.newInstance() local e = xml.appendElementChild(xml.getRootElement(c), 'e', '') "
      "return xml.toString(r), xml.toString(e)",
      "\"<xml>\\010  v  \\013\\010</xml>\", \"<e/>\"", "" },
    // Walks
    { "WalksOverChildrenAndSiblings", "", 0,
      "local x = xml.newInstance() xml.createFromString(x, '<r><a/><b/><a>1</a></r>') local r = xml.getRootElement(x) "
      "local f = xml.getElementFirstChild(r) local s = xml.getElementNextSibling(f) local a2 = xml.getElementNextSiblingWithName(f, 'a') "
      "return xml.getElementName(f), xml.getElementName(s), xml.getElementValue(a2), xml.getElementNextSibling(a2), "
      "xml.getElementName(xml.getElementFirstChildWithName(r, 'b')), xml.getElementName(xml.getElementFirstChildWithName(r)), "
      "xml.getElementFirstChildWithName(r, 'z'), xml.getElementName(xml.getElementParent(s)), xml.getElementNextSibling(r)",
      "\"a\", \"b\", \"1\", nil, \"b\", \"a\", nil, \"r\", nil", "" },
    { "ChildIndexes", "", 0,
      ABC "return xml.getElementName(xml.getElementChildAt(r, 2)), xml.getElementChildAt(r, 3), xml.getElementChildAt(r, -1), "
      "xml.getElementName(xml.getElementChildAt(r, 1.9)), xml.getElementName(xml.getElementChildAt(r, '1')), xml.getElementChildAt(r, 0/0) ~= nil",
      "\"C\", nil, nil, \"B\", \"B\", true", "" },
    // Insertion rule
    { "InsertByIndex", "", 0,
      NAMES ABC "xml.insertElementChildAt(r, 1, 'n', '') local s1 = names(r) "
      "xml.insertElementChildAt(r, 0, 'm', '') local s0 = names(r) "
      "xml.insertElementChildAt(r, 5, 'z', '') local s5 = names(r) "
      "local e = xml.appendElementChild(r, 'E', '') xml.insertElementChildAt(e, 5, 'q', '') "
      "return s1, s0, s5, names(e)",
      "\"ABnC\", \"mABnC\", \"mABnCz\", \"q\"", "" },
    { "InsertAtTheCountAppends", "", 0,
      NAMES ABC "xml.insertElementChildAt(r, 3, 'n', '') xml.insertElementChildAt(r, -1, 'm', '') return names(r)",
      "\"ABCnm\"", "" },
    { "ElementWithAValueRefusesChildren", "", 0,
      NAMES ABC "local a = xml.getElementChildAt(r, 0) xml.setElementValue(a, '1') "
      "return xml.appendElementChild(a, 'x', ''), xml.insertElementChildAt(a, 0, 'x', ''), "
      "xml.appendElementChildElement(a, r), xml.insertElementChildElementAt(a, 0, r), xml.getElementChildCount(a)",
      "nil, nil, nil, nil, 0", "" },
    { "BranchCopiesLeaveTheSourceInPlace", "", 0,
      NAMES ABC "local y = xml.newInstance() xml.createFromString(y, '<s><t u=\"1\"/></s>') local ys = xml.getRootElement(y) "
      "local c = xml.appendElementChildElement(r, ys) local d = xml.insertElementChildElementAt(r, 0, xml.getElementChildAt(ys, 0)) "
      "return names(r), xml.toString(c), xml.toString(d), xml.toString(ys), xml.getElementName(xml.getElementParent(c))",
      "\"tABCs\", \"<s>\\013\\010\\009<t u=\\\"1\\\" />\\013\\010</s>\", \"<t u=\\\"1\\\" />\", \"<s>\\013\\010\\009<t u=\\\"1\\\" />\\013\\010</s>\", \"r\"", "" },
    { "CopyOfAnAncestorIntoItsChild", "", 0,
      ABC "local a = xml.getElementChildAt(r, 0) xml.appendElementChildElement(a, r) xml.insertElementChildElementAt(r, 1, r) "
      "return xml.toString(r)",
      // index 1 places the copy after B; the copy is taken before it is attached
      "\"<r>\\013\\010\\009<A>\\013\\010\\009\\009<r>\\013\\010\\009\\009\\009<A/>\\013\\010\\009\\009\\009<B/>\\013\\010\\009\\009\\009<C/>\\013\\010\\009\\009</r>\\013\\010\\009</A>\\013\\010\\009<B/>\\013\\010"
      "\\009<r>\\013\\010\\009\\009<A>\\013\\010\\009\\009\\009<r>\\013\\010\\009\\009\\009\\009<A/>\\013\\010\\009\\009\\009\\009<B/>\\013\\010\\009\\009\\009\\009<C/>\\013\\010\\009\\009\\009</r>\\013\\010\\009\\009</A>\\013\\010"
      "\\009\\009<B/>\\013\\010\\009\\009<C/>\\013\\010\\009</r>\\013\\010\\009<C/>\\013\\010</r>\"", "" },
    // Removal
    { "RemoveChildren", "", 0,
      NAMES ABC "xml.removeElementChildAt(r, 3) local s3 = names(r) xml.removeElementChildAt(r, 1) local s1 = names(r) "
      "local y = xml.newInstance() xml.removeElementChild(r, xml.getRootElement(y)) xml.removeElementChild(r, r) "
      "xml.removeElementChild(r, xml.getElementChildAt(r, 1)) return s3, s1, names(r), xml.getElementName(xml.getRootElement(y))",
      "\"ABC\", \"AC\", \"A\", \"xml\"", "" },
    // Attributes
    { "AttributesKeepDuplicates", "", 0,
      "local x = xml.newInstance() local r = xml.getRootElement(x) local a = xml.appendElementAttribute(r, 'k', '1') "
      "local b = xml.appendElementAttribute(r, 'k', '2') local w = xml.getElementAttributeWithName(r, 'k') "
      "xml.setAttributeName(b, 'j') xml.setAttributeValue(b, 'v') "
      "return xml.getElementAttributeCount(r), xml.getAttributeValue(w), xml.getAttributeName(xml.getElementAttributeAt(r, 1)), "
      "xml.getAttributeValue(xml.getElementAttributeAt(r, 1)), xml.getElementAttributeAt(r, 2), xml.getElementAttributeWithName(r, 'z'), "
      "xml.getElementAttributeWithName(r), xml.toString(r)",
      "2, \"1\", \"j\", \"v\", nil, nil, nil, \"<xml k=\\\"1\\\" j=\\\"v\\\" />\"", "" },
    { "RemoveAttributes", "", 0,
      "local x = xml.newInstance() local r = xml.getRootElement(x) local a = xml.appendElementAttribute(r, 'a', '') "
      "local b = xml.appendElementAttribute(r, 'b', '') local y = xml.newInstance() local o = xml.appendElementAttribute(xml.getRootElement(y), 'o', '') "
      "xml.removeElementAttributeAt(r, 2) xml.removeElementAttribute(r, o) local n2 = xml.getElementAttributeCount(r) "
      "xml.removeElementAttribute(r, a) xml.removeElementAttributeAt(r, 0) "
      "return n2, xml.getElementAttributeCount(r), xml.getAttributeName(o)",
      "2, 0, \"o\"", "" },
    // Hand-written texts: what the writer makes of markup characters in values and attributes
    { "MarkupCharactersAreWrittenEscaped", "", 0,
      "local x = xml.newInstance() local r = xml.getRootElement(x) xml.setElementName(r, 'doc') "
      "local e = xml.appendElementChild(r, 'v', 'a<b & \"c\"') xml.appendElementAttribute(e, 'q', '1<2 & \"3\"') "
      "xml.appendElementChild(r, 'w', '') return xml.toString(r)",
      "\"<doc>\\013\\010\\009<v q=\\\"1&lt;2 &amp; &quot;3&quot;\\\" >a&lt;b &amp; &quot;c&quot;</v>\\013\\010\\009<w/>\\013\\010</doc>\"", "" },
    { "ParsedTextEditedAndWritten", "", 0,
      "local x = xml.newInstance() xml.createFromString(x, '<?xml version=\"1.0\"?>\\n<list n=\"2\">\\n <item id=\"a\">one</item>\\n <item id=\"b\">two &amp; more</item>\\n</list>') "
      "local r = xml.getRootElement(x) local b = xml.getElementChildAt(r, 1) xml.setElementValue(b, 'x<y') "
      "xml.setAttributeValue(xml.getElementAttributeAt(r, 0), '3') xml.appendElementChild(r, 'item', 'three') "
      "xml.removeElementChildAt(r, 0) return xml.toString(r), xml.getElementValue(b)",
      "\"<list n=\\\"3\\\" >\\013\\010\\009<item id=\\\"b\\\" >x&lt;y</item>\\013\\010\\009<item>three</item>\\013\\010</list>\", \"x<y\"", "" },
    // Kept handles into destroyed nodes resolve to nothing
    { "KeptHandlesDieWithTheirNodes", "", 0,
      ABC "local a = xml.getElementChildAt(r, 0) local g = xml.appendElementChild(a, 'g', 'v') local at = xml.appendElementAttribute(g, 'k', 'v') "
      "local b = xml.getElementChildAt(r, 1) local ba = xml.appendElementAttribute(b, 'k', 'v') "
      "xml.removeElementChildAt(r, 0) local r1 = { xml.getElementName(a), xml.getElementName(g), xml.getAttributeName(at), xml.getElementChildCount(a) } "
      "xml.removeElementAttributeAt(b, 0) local r2 = xml.getAttributeValue(ba) "
      "local c = xml.getElementChildAt(r, 1) xml.empty(D) local r3 = { xml.getElementName(c), xml.getElementName(r) } "
      "local e = xml.appendElementChild(xml.getRootElement(D), 'e', '') xml.createFromString(D, '<n/>') local r4 = xml.getElementName(e) "
      "local f = xml.getRootElement(D) local y = xml.newInstance() xml.copy(D, y) local r5 = xml.toString(f) "
      "return r1[1], r1[2], r1[3], r1[4], r2, r3[1], r3[2], r4, r5, xml.getElementName(xml.getRootElement(D))",
      "\"\", \"\", \"\", 0, \"\", \"\", \"\", \"\", \"\", \"xml\"", "" },
    { "KeptHandlesDieWithTheDocumentVariable", "", 0,
      "local ok = xml.createFromString(Harness.x(), '<a><b/></a>') local r = xml.getRootElement(Harness.x()) local b = xml.getElementChildAt(r, 0) local n = xml.getElementName(r) .. xml.getElementName(b) "
      "local y = xml.newInstance() xml.createFromString(y, '<c/>') Harness.x(y) "
      "return ok, n, xml.getElementName(b), xml.getElementName(r), xml.getElementName(xml.getRootElement(Harness.x()))",
      "true, \"ab\", \"\", \"\", \"c\"", nullptr },
    // Wrong kinds and hostile arguments
    { "HandlesOfTheWrongKindAreBad", "", 0,
      "local x = xml.newInstance() local r = xml.getRootElement(x) local a = xml.appendElementAttribute(r, 'k', 'v') "
      "return xml.getRootElement(r), xml.getElementName(x), xml.getElementName(a), xml.getAttributeName(r), "
      "xml.getElementChildCount(__handle(2)), xml.createFromString(r, '<a/>'), xml.toString(x), xml.getReceiveStatus(r), "
      "xml.getSendStatus(a), xml.send(r, 'http://h/'), xml.getElementName(xml.getRootElement(x))",
      "nil, \"\", \"\", \"\", 0, false, \"\", -1, -1, false, \"xml\"", nullptr },
    { "MissingAndHostileArguments", "", 0,
      "xml.empty() xml.copy() xml.setElementName() xml.removeElementChildAt() xml.appendElementChild() xml.setAttributeValue({}) "
      "local x = xml.newInstance() local r = xml.getRootElement(x) xml.setElementName(r) xml.appendElementChild(r, {}, print) "
      "xml.setElementValue(r, 12) xml.copy(x, {}) xml.copy({}, x) "
      "return xml.getElementName(r), xml.getElementValue(r), xml.getElementChildCount(r), xml.toString(), xml.getRootElement(0), "
      "xml.appendElementChild(r), xml.insertElementChildElementAt(r, 0), xml.getElementAttributeAt(r, {})",
      "\"\", \"12\", 1, \"\", nil, nil, nil, nil", nullptr },
};
// These rows run on the plain script fixture, without the fake cache set up further down. They
// therefore call send and the two status functions only with handles of the wrong kind, which give
// false and -1. A case that really transfers something belongs in the transfer table.
VELMO_SCRIPT_CASES(ScriptCaseTest, XML, aCases)

VelmoTest::FakeHostCache *pCache = nullptr;

// Copies an engine string into a std::string, so that the name test can use rfind, substr and
// comparison by content. The copy ends at the first zero byte.
std::string N( const String &s ) { return s.GetSafeBuffer(); }

// Lua's __cache(): hands over the calls logged so far and clears them, so a script can check one
// step at a time. In ReceiveParsesOnceWhenComplete the last __cache() gives "", which proves that
// the second status query after completion did not touch the cache. lua_pushstring makes its own
// copy, so the temporary string may die at the end of the statement. Like the helpers below, it
// needs pCache to be set.
int Calls( lua_State *L ) { lua_pushstring(L, pCache->TakeCalls().c_str()); return 1; }
// Lua's __status(n): sets the state that the fake cache reports for a download. The scripts use
// 0.25 for one under way, 1 for a complete one and -2 for a failed one, values that a float holds
// exactly, so they compare equal when they come back. An argument that is no number counts as 0,
// by lua_tonumber.
int Status( lua_State *L ) { pCache->fStatus = float(lua_tonumber(L, 1)); return 0; }
// __file(text): every temporary file gets that text, as a finished download would
int FillFile( lua_State *L ) { pCache->Fill(lua_tostring(L, 1)); return 0; }
// __sent(): the text of the only temporary file
int Sent( lua_State *L ) { lua_pushstring(L, pCache->Sent().c_str()); return 1; }
// Lua's __files(): how many temporary files the fake cache holds now. It shows who cleans up: 0
// after a finished receive, whether its text parsed or not, but 1 after a failed transfer, whose
// file stays.
int FileCount( lua_State *L ) { lua_pushinteger(L, lua_Integer(pCache->aFiles.size())); return 1; }

// Fixture for cases that send and receive. Each case gets its own fake cache and its own folder
// tree, so calls, files and states do not carry over from one case to the next. The Lua helpers
// above are plain C functions that cannot see the fixture, which is why the cache is also
// reachable through the global pCache.
class XMLTransferTest : public ScriptCaseTest
{
protected:
    // Builds what the scripts rely on: the cache, a work folder with one file, the helper
    // functions and the global WORK. The helpers and WORK belong to this world's Lua state, so
    // they have to be set again for every world.
    void Prepare( VelmoTest::ScriptWorld &w ) override
    {
        // Hooked() is virtual and is asked here rather than in a constructor, where a derived
        // class's answer would not be used yet. When it says no, oCache stays empty.
        if (Hooked()) oCache = std::make_unique<VelmoTest::FakeHostCache>();
        // Becomes null when no cache was made, so that the global never keeps pointing at a cache
        // from an earlier case.
        pCache = oCache.get();
        oTree = std::make_unique<VelmoTest::TempTree>();
        // The file that LocalPathsInsideTheWorkFolder receives by its relative name 'in.xml'. No
        // out.xml is added, yet that case expects sending to it to be accepted: the target need
        // not exist beforehand.
        oTree->AddFile("work/in.xml", "<a/>");
        // Relative names such as 'in.xml' resolve against the kernel's work path, so it must point
        // into the temporary tree before a script runs. The refusals of '../out.xml' and of
        // absolute paths depend on the same setting.
        Kernel::GetInstance()->SetWorkPath(String(oTree->Path("work").c_str()));
        sWork = oTree->Path("work");
        // The names registered here are the ones the scripts call. Renaming one means changing the
        // scripts too, because Lua looks up a global by its name only when the call runs, and a
        // missing one is an error inside the script, not at build time.
        lua_register(w.L(), "__cache", Calls);
        lua_register(w.L(), "__status", Status);
        lua_register(w.L(), "__file", FillFile);
        lua_register(w.L(), "__sent", Sent);
        lua_register(w.L(), "__files", FileCount);
        // lua_setglobal takes its value from the top of the stack and pops it, so the push has to
        // come right before it; together they leave the stack as it was. Scripts join WORK with a
        // file name to form absolute paths.
        lua_pushstring(w.L(), sWork.c_str());
        lua_setglobal(w.L(), "WORK");
    }
    // Undoes Prepare in an order that leaves nothing pointing at a dead object: first the kernel
    // lets go of the folder and the global of the cache, then the cache and the tree themselves
    // are destroyed.
    void Finish( VelmoTest::ScriptWorld & ) override
    {
        // The kernel is one object for the whole process. Without this reset, later tests would
        // start with a work path into a folder that belonged to this case.
        Kernel::GetInstance()->SetWorkPath(String());
        // pCache only borrows the object that oCache owns, so it is cleared first and never
        // dangles.
        pCache = nullptr;
        oCache.reset();
        oTree.reset();
    }
    // Whether a case runs with a cache. It is the one point in which the derived fixture differs,
    // so both share the same tree, work path and helpers.
    virtual bool Hooked( ) const { return true; }

    // Owns the cache that pCache points to; empty when Hooked() is false.
    std::unique_ptr<VelmoTest::FakeHostCache> oCache;
    std::unique_ptr<VelmoTest::TempTree> oTree;
    // Absolute path of the work folder, kept as a std::string so that its c_str() stays valid
    // while Lua copies it into WORK.
    std::string sWork;
};

// The same surroundings with no cache behind them, so a different result can come only from its
// absence. The helpers are still registered but would go through a null pCache here, so scripts of
// this fixture must not call them.
class XMLWithoutCacheTest : public XMLTransferTest
{
protected:
    bool Hooked( ) const override { return false; }
};

// In the expected logs T stands for the temporary file's name. A receive first deletes a leftover
// file, then creates it and adds the download: "delete T | create T | add T". Each status query
// asks the cache until it reports 1; that query opens the file, parses it and deletes it. From
// then on the result is remembered and later queries make no cache calls. In these scripts
// __file() must come before __status(1) and the query, since the text is read just once.
const ScriptCase aTransferCases[] = {
    { "SendUploadsTheTrimmedText", "", 0,
      "local x = xml.newInstance() xml.createFromString(x, '  <a k=\"&amp;\"><b>1</b></a>\\n') "
      "local ok = xml.send(x, 'http://127.0.0.1/up') return ok, __sent(), __cache(), xml.getSendStatus(x), __cache()",
      "true, \"<a k=\\\"&amp;\\\" >\\013\\010\\009<b>1</b>\\013\\010</a>\", \"create T | send T http://127.0.0.1/up\", 0.25, \"send status T\"", "" },
    { "SendAfterAFailedParseUploadsAnEmptyFileUntilAnEdit", "", 0,
      "local x = xml.newInstance() xml.createFromString(x, '<a>') xml.send(x, 'http://h/') local s1 = __sent() "
      "xml.appendElementChild(xml.getRootElement(x), 'n', '') xml.send(x, 'http://h/') return s1, __sent()",
      "\"\", \"<xml>\\013\\010\\009<n/>\\013\\010</xml>\"", "" },
    { "ReceiveParsesOnceWhenComplete", "", 0,
      "local x = xml.newInstance() local ok = xml.receive(x, 'https://h/doc', 'X-A: 1') local c1 = __cache() "
      "local p = xml.getReceiveStatus(x) local before = xml.getElementName(xml.getRootElement(x)) "
      "__file('<got><v>2</v></got>') __status(1) local s1 = xml.getReceiveStatus(x) local c2 = __cache() "
      "local s2 = xml.getReceiveStatus(x) "
      "return ok, c1, p, before, s1, c2, s2, __cache(), __files(), xml.toString(xml.getRootElement(x))",
      "true, \"delete T | create T | add T https://h/doc [X-A: 1]\", 0.5, \"xml\", 1, \"status T | status T | open T | delete T\", 1, \"\", 0, "
      "\"<got>\\013\\010\\009<v>2</v>\\013\\010</got>\"", "" },
    { "ReceiveWithTwoArgumentsSendsNoPostData", "", 0,
      "local x = xml.newInstance() xml.receive(x, 'http://h/a') xml.receive(x, 'http://h/b', 5) xml.receive(x, 'http://h/c', {}) return __cache()",
      "\"delete T | create T | add T http://h/a [] | delete T | create T | add T http://h/b [5] | delete T | create T | add T http://h/c []\"", "" },
    { "TransferFailurePassesThrough", "", 0,
      "local x = xml.newInstance() xml.receive(x, 'http://h/a') __status(-2) return xml.getReceiveStatus(x), xml.getReceiveStatus(x), __files()",
      "-2, -2, 1", "" },
    { "ParseFailureThenANewReceive", "", 0,
      "local x = xml.newInstance() xml.receive(x, 'http://h/a') __file('not xml <') __status(1) local s1 = xml.getReceiveStatus(x) "
      "local n = __files() local s2 = xml.getReceiveStatus(x) local root = xml.getRootElement(x) __status(0.25) xml.receive(x, 'http://h/b') "
      "return s1, n, s2, root, xml.getReceiveStatus(x)",
      "-3, 0, -3, nil, 0.25", nullptr },
    { "ParseFailureIsLogged", "", 0,
      "local x = xml.newInstance() xml.receive(x, 'http://h/a') __file('<a><b></a>') __status(1) return xml.getReceiveStatus(x)",
      "-3", "warning 102 Parse XML failed : b is not closed." },
    { "RefusedURIsCreateNothing", "", 0,
      "local x = xml.newInstance() "
      "return xml.send(x, 'file:///etc/passwd'), xml.send(x, '../out.xml'), xml.send(x, 'http://h/\\n'), xml.receive(x, 'ftp://h/a'), "
      "xml.receive(x, 'javascript:x'), xml.receive(x, ''), xml.receive(x), xml.receive(x, 'http://'), __cache(), __files()",
      "false, false, false, false, false, false, false, false, \"\", 0",
      "warning 0 Local file 'file:///etc/passwd' is outside the allowed folders\nwarning 0 Local file '../out.xml' is outside the allowed folders" },
    { "LocalPathsInsideTheWorkFolder", "", 0,
      "local x = xml.newInstance() return xml.receive(x, 'in.xml'), xml.send(x, 'file://out.xml'), xml.send(x, 'file://' .. WORK .. '/out.xml'), "
      "xml.send(x, WORK .. '/../out.xml'), xml.send(x, 'HTTPS://h/a')",
      "true, true, true, false, true", nullptr },      // one refusal: of a name holding the work folder's path (the table of ScriptFileConfinementTest)
};
// Two kinds of failure are kept apart in the rows above. A negative state from the cache, such as
// -2, is passed on as it is and the file stays. A complete download whose text does not parse
// gives -3, and its file is gone. In ParseFailureThenANewReceive that -3 holds, and the root is
// nil, until another receive starts; the next query then gives the cache's 0.25 again.
VELMO_SCRIPT_CASES(XMLTransferTest, Transfers, aTransferCases)

const ScriptCase aNoCacheCases[] = {
    { "WithoutACacheNothingTransfers", "", 0,
      "local x = xml.newInstance() return xml.send(x, 'http://h/'), xml.receive(x, 'http://h/'), xml.getReceiveStatus(x)",
      "false, false, -1", nullptr },
};
// With no cache, send and receive report false even for an address the transfer cases accept, and
// the status afterwards is -1, not a progress value.
VELMO_SCRIPT_CASES(XMLWithoutCacheTest, NoCache, aNoCacheCases)

// The temporary name: the same for one document, different for two living at once
TEST(AIScriptAPI_XMLTransferNameTest, OneNamePerLivingDocument)
{
    // Both documents live until the end of the test, which the last expectation needs: names have
    // to differ only between documents that exist at the same time.
    XMLObject a, b;
    const String s = AIScriptAPI_XML::GetTemporaryFileName(&a);
    // rfind with position 0 can match only at the very start, so this is a test for the prefix. On
    // a mismatch it gives npos, not 0.
    EXPECT_EQ(N(s).rfind("Corvane@@Cache@@Temp/", 0), 0u);
    // A name with the expected prefix has at least 21 characters, so size() - 4 does not wrap
    // below zero.
    EXPECT_EQ(N(s).substr(N(s).size() - 4), ".xml");
    // Asking twice must give the same name, because separate calls have to meet at one file:
    // receive creates it, and a later status query opens and deletes it.
    EXPECT_EQ(N(s), N(AIScriptAPI_XML::GetTemporaryFileName(&a)));
    EXPECT_NE(N(s), N(AIScriptAPI_XML::GetTemporaryFileName(&b)));
}

} // namespace
