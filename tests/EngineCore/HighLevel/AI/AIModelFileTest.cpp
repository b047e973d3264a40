/*
 * Builds AIModel files byte by byte, loads them through a resource sandbox and checks what the
 * model then holds; in the other direction, it saves models and compares the bytes written. File
 * versions 0 to 11 are covered, with the fields each version has or lacks and the script names
 * that loading binds. The last test feeds in damaged files, which have to fail without leaving
 * items behind. Loaded stores the bytes under a resource name before the model is created and
 * read, and Model keeps the pointer so that TearDown can release it. Warnings gather in a static
 * list that all sandboxes share, so it is cleared before use.
 */
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "support/ByteWriter.h"
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;

namespace {

std::string Str( const String &s ) { return std::string(s.GetSafeBuffer(), s.GetLength()); }

class AIModelFileTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        VelmoTest::ResourceSandbox::aWarnings.clear();
        // Some tests save a model before any model file has been added, so the folder for the type
        // is set up here.
        oBox.Tree().AddFolder(std::string("Resources/") + oBox.Factory().GetDirectory(Resource::kTypeAIModel).GetSafeBuffer());
    }
    // Runs before the members are destroyed, so the models are released while the sandbox's
    // factory still exists.
    void TearDown( ) override { for (AIModel *p : aModels) p->Release(); }

    AIModel *Model( const char *pName )
    {
        // Creates the resource without reading its file; callers that want its content call Load
        // themselves.
        AIModel *p = static_cast<AIModel *>(oBox.Factory().CreatePersistantResource(Resource::kTypeAIModel, String(pName)));
        aModels.push_back(p);
        return p;
    }
    AIModel *Loaded( const char *pName, const ByteWriter &w )
    {
        // The bytes must be in place before Load looks for them. A failed load is reported but
        // does not end the test, and the model is returned all the same.
        oBox.AddResourceFile(Resource::kTypeAIModel, pName, w.String());
        AIModel *p = Model(pName);
        EXPECT_TRUE(p->Load());
        return p;
    }
    // An unbound script turns into readable text, so that a mismatch is reported instead of a null
    // pointer being followed.
    std::string ScriptName( const Script *p ) { return p ? Str(p->GetName()) : "(none)"; }

    VelmoTest::ResourceSandbox oBox;
    std::vector<AIModel *> aModels;
};

// One variable record of the current layout
ByteWriter &Variable( ByteWriter &w, const char *pName, uint32_t iType, const char *pDescription )
{
    // Leaves the section open on purpose: the caller adds the value and the later fields in the
    // version's layout and must then call EndSection itself.
    return w.BeginSection().Str(pName).U32(iType).Str(pDescription);
}

TEST_F(AIModelFileTest, AnEmptyModelIsHeaderFlagsAndFourCounts)
{
    AIModel *p = Model("Empty");
    p->SetModelFlags(0x12);
    ASSERT_TRUE(p->Save());
    ByteWriter w;
    // The five zeros after the flags are the counts of variables, functions and states, the length
    // of the empty initial state name, and the count of handlers.
    w.Header("NcX", 10).U32(0x12).U32(0).U32(0).U32(0).U32(0).U32(0);
    EXPECT_EQ(oBox.ReadResourceFile(Resource::kTypeAIModel, "Empty"), w.String());
}

TEST_F(AIModelFileTest, VersionTenRoundTrip)
{
    AIModel *p = Model("Hero");
    p->SetModelFlags(0xA5);
    ASSERT_NE(p->AddEmptyVariable(String("speed")), nullptr);
    p->GetVariable(String("speed"))->GetValue().Set(2.5f);
    p->GetVariable(String("speed"))->SetDescription(String("metres"));
    p->GetVariable(String("speed"))->SetDesignerViewType(3);
    p->GetVariable(String("speed"))->SetDesignerViewParams(String("0,10"));
    p->GetVariable(String("speed"))->SetExposedToDesigners(false);
    p->AddEmptyVariable(String("name"))->GetValue().SetStringValue(String("Bob"));
    p->AddEmptyVariable(String("alive"))->GetValue().Set(true);
    // The references t, h and x are each finished with before the next AddEmptyVariable, so the
    // test does not depend on whether adding a variable moves the earlier ones.
    AIVariable &t = p->AddEmptyVariable(String("list"))->GetValue();
    t.SetType(AIVariable::eTypeTable);
    // Setting the type gives an empty table; its two elements must exist before they can be
    // assigned by index.
    t.GetTableValue()->AddEmpty(2, true);
    (*t.GetTableValue())[0].Set(1.0f);
    (*t.GetTableValue())[1].SetStringValue(String("two"));
    AIVariable &h = p->AddEmptyVariable(String("map"))->GetValue();
    h.SetType(AIVariable::eTypeHashTable);
    AIVariable v;
    v.Set(3.0f);
    h.GetHashTableValue()->Add(String("k"), v);
    AIVariable &x = p->AddEmptyVariable(String("doc"))->GetValue();
    x.SetType(AIVariable::eTypeXMLObject);
    ASSERT_TRUE(x.GetXMLObjectValue()->CreateFromString("<a b=\"c\"/>"));
    p->AddEmptyVariable(String("target"))->GetValue().SetType(AIVariable::eTypeObject);
    p->AddEmptyFunction(String("update"));
    p->AddEmptyState(String("idle"))->SetFlags(5);
    p->AddEmptyState(String("run"));
    p->SetInitialStateName(String("idle"));
    p->AddEmptyHandler(String("onInit"))->SetFlags(6);
    ASSERT_TRUE(p->Save());

    const std::string sBytes = oBox.ReadResourceFile(Resource::kTypeAIModel, "Hero");
    // The saved bytes go in unchanged under another name. The file does not hold the model's own
    // name, which is why the scripts below start with "Copy" and the second save can match the
    // first byte for byte.
    AIModel *q = Loaded("Copy", ByteWriter().Bytes(sBytes.data(), sBytes.size()));
    EXPECT_EQ(q->GetModelFlags(), 0xA5u);
    ASSERT_EQ(q->GetVariablesCount(), 7u);
    const AIVariableTemplate *s = q->GetVariable(String("speed"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetValue().GetNumberValue(), 2.5f);
    EXPECT_EQ(Str(s->GetDescription()), "metres");
    EXPECT_EQ(s->GetDesignerViewType(), 3);
    EXPECT_EQ(Str(s->GetDesignerViewParams()), "0,10");
    EXPECT_FALSE(s->IsExposedToDesigners());
    EXPECT_EQ(Str(q->GetVariable(String("name"))->GetValue().GetStringValue()), "Bob");
    EXPECT_TRUE(q->GetVariable(String("alive"))->GetValue().GetBooleanValue());
    const AIVariable::TableType *pList = q->GetVariable(String("list"))->GetValue().GetTableValue();
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->GetCount(), 2u);
    EXPECT_EQ(Str((*pList)[1].GetStringValue()), "two");
    const AIVariable &oMap = q->GetVariable(String("map"))->GetValue();
    EXPECT_TRUE(oMap.IsHashTable());
    EXPECT_EQ(oMap.GetHashTableValue()->GetCount(), 0u);          // contents are not stored
    String sDoc;
    ASSERT_TRUE(q->GetVariable(String("doc"))->GetValue().GetXMLObjectValue()->DumpToString(sDoc));
    EXPECT_NE(Str(sDoc).find("<a b=\"c\""), std::string::npos);
    EXPECT_TRUE(q->GetVariable(String("target"))->GetValue().IsObject());
    EXPECT_TRUE(q->HasFunction(String("update")));
    EXPECT_EQ(q->GetState(String("idle"))->GetFlags(), 5);
    EXPECT_EQ(Str(q->GetInitialStateName()), "idle");
    EXPECT_EQ(q->GetHandler(String("onInit"))->GetFlags(), 6);
    // every item bound to its script by the naming rule
    EXPECT_EQ(ScriptName(q->GetFunction(String("update"))->GetScript()), "Copy_Function_update");
    EXPECT_EQ(ScriptName(q->GetState(String("run"))->GetOnLoopScript()), "Copy_State_run_onLoop");
    EXPECT_EQ(ScriptName(q->GetHandler(String("onInit"))->GetScript()), "Copy_Handler_onInit");

    // saving the loaded copy gives the same bytes
    ASSERT_TRUE(q->Save());
    // Holds although the hash table lost its entry on loading, since that entry was never written
    // in the first place.
    EXPECT_EQ(oBox.ReadResourceFile(Resource::kTypeAIModel, "Copy"), sBytes);
}

// The same model in versions 5 to 10: which fields each version holds
ByteWriter Gated( uint8_t iVersion )
{
    ByteWriter w;
    w.Header("NcP", iVersion).U32(1);
    w.U32(2);
    Variable(w, "list", 4, "");
    // From version 6 on a table stores its element count and its elements, each in a section. In
    // version 5 the record goes straight on, and the table loads empty.
    if (iVersion >= 6) { w.U32(1).BeginSection().U8(1).U32(0).F32(7.0f).EndSection(); }
    // View type, a flag and the view parameters. The flag works in the negative: 1 means hidden
    // from designers, so IsExposedToDesigners is false here.
    if (iVersion >= 7) w.U8(2).U8(1).Str("p");
    w.EndSection();
    Variable(w, "doc", 7, "");
    if (iVersion >= 8) w.Str(iVersion >= 10 ? "<r/>" : "<r/>");
    if (iVersion >= 7) w.U8(0).U8(0).Str("");
    w.EndSection();
    w.U32(0);
    w.U32(1).BeginSection().Str("idle");
    // State flags begin with version 9, while the handler flags further down are present in all
    // six versions. The initial state's name follows the list of states, outside their sections.
    if (iVersion >= 9) w.U8(3);
    w.EndSection().Str("idle");
    w.U32(1).BeginSection().Str("onInit").U8(1).EndSection();
    return w;
}

TEST_F(AIModelFileTest, FieldGatesOfVersionsFiveToTen)
{
    for (uint8_t iVersion = 5; iVersion <= 10; ++iVersion)
    {
        const std::string sName = "Gate" + std::to_string(iVersion);
        AIModel *p = Loaded(sName.c_str(), Gated(iVersion));
        SCOPED_TRACE(sName);
        const AIVariableTemplate *pList = p->GetVariable(String("list"));
        ASSERT_NE(pList, nullptr);
        ASSERT_NE(pList->GetValue().GetTableValue(), nullptr);
        EXPECT_EQ(pList->GetValue().GetTableValue()->GetCount(), iVersion >= 6 ? 1u : 0u);
        EXPECT_EQ(pList->GetDesignerViewType(), iVersion >= 7 ? 2 : 0);
        // A file too old to hold the flag leaves the variable exposed. The other absent fields
        // fall back to an empty table, view type 0, an empty document and flags 0.
        EXPECT_EQ(pList->IsExposedToDesigners(), iVersion < 7);
        EXPECT_EQ(p->GetVariable(String("doc"))->GetValue().GetXMLObjectValue()->IsEmpty(), iVersion < 8);
        EXPECT_EQ(p->GetState(String("idle"))->GetFlags(), iVersion >= 9 ? 3 : 0);
        EXPECT_EQ(Str(p->GetInitialStateName()), "idle");
        EXPECT_EQ(p->GetHandler(String("onInit"))->GetFlags(), 1);
    }
}

TEST_F(AIModelFileTest, XMLByNameInVersionTenAndAsTextBefore)
{
    oBox.AddResourceFile(Resource::kTypeXMLTemplate, "Config", "<config size=\"3\"/>");
    for (uint8_t iVersion : { uint8_t(9), uint8_t(10) })
    {
        ByteWriter w;
        w.Header("NcX", iVersion).U32(0).U32(1);
        // The same text in both versions. Version 10 takes "Config" as the name of the XML
        // template added above; version 9 parses it as XML, which it is not, so the document stays
        // empty while the load still succeeds.
        Variable(w, "doc", 7, "").Str("Config").U8(0).U8(0).Str("").EndSection();
        w.U32(0).U32(0).U32(0).U32(0);
        const std::string sName = "Xml" + std::to_string(iVersion);
        AIModel *p = Loaded(sName.c_str(), w);
        const XMLObject *pXML = p->GetVariable(String("doc"))->GetValue().GetXMLObjectValue();
        ASSERT_NE(pXML, nullptr);
        EXPECT_EQ(pXML->IsEmpty(), iVersion == 9) << int(iVersion);
    }
}

TEST_F(AIModelFileTest, LegacySectionsAndCustomHandlerFlags)
{
    for (uint8_t iVersion : { uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(3), uint8_t(4) })
    {
        ByteWriter w;
        w.Header("NcI", iVersion);
        // The flags word exists from version 4 on; older files go straight to the variables, and
        // the flags read as 0.
        if (iVersion >= 4) w.U32(9);
        // base variables: name, type, description, ignored byte, value
        w.U32(2).BeginSection().Str("hp").U32(1).Str("health").U8(0).F32(10.0f).EndSection()
                .BeginSection().Str("tag").U32(2).Str("").U8(0).Str("blue").EndSection();
        // base functions
        w.U32(1).BeginSection().Str("walk").U8(0);
        // Versions 0 and 1 carry extra texts: one per function and handler, four per state. They
        // have to be read past, and their content does not show up in the model.
        if (iVersion <= 1) w.Str("ignored");
        w.EndSection();
        // base states and the initial state
        w.U32(1).BeginSection().Str("idle");
        if (iVersion <= 1) w.Str("a").Str("b").Str("c").Str("d");
        w.EndSection().Str("idle");
        // meta variables
        w.U32(1).BeginSection().Str("ok").U32(3).Str("").U8(0).U8(7).EndSection();
        // meta functions
        w.U32(1).BeginSection().Str("jump");
        if (iVersion <= 1) w.Str("ignored");
        w.EndSection();
        // meta handlers
        w.U32(2);
        for (const char *pName : { "onInit", "onPlayerHit" })
        {
            w.BeginSection().Str(pName);
            if (iVersion <= 1) w.Str("ignored");
            // Handler flags exist from version 3 on. Without them onInit gets 0 and onPlayerHit, a
            // custom handler, gets 2.
            if (iVersion >= 3) w.U8(4);
            w.EndSection();
        }
        const std::string sName = "Old" + std::to_string(iVersion);
        AIModel *p = Loaded(sName.c_str(), w);
        SCOPED_TRACE(sName);
        EXPECT_EQ(p->GetModelFlags(), iVersion >= 4 ? 9u : 0u);
        // The base and meta lists end up in one: hp and tag from the first, ok from the second.
        ASSERT_EQ(p->GetVariablesCount(), 3u);
        EXPECT_EQ(p->GetVariable(String("hp"))->GetValue().GetNumberValue(), 10.0f);
        EXPECT_EQ(Str(p->GetVariable(String("tag"))->GetValue().GetStringValue()), "blue");
        // The byte stored was 7, so a value other than 1 also reads as true.
        EXPECT_TRUE(p->GetVariable(String("ok"))->GetValue().GetBooleanValue());
        EXPECT_TRUE(p->HasFunction(String("walk")));
        EXPECT_TRUE(p->HasFunction(String("jump")));
        EXPECT_EQ(Str(p->GetInitialStateName()), "idle");
        EXPECT_EQ(p->GetHandler(String("onInit"))->GetFlags(), iVersion >= 3 ? 4 : 0);
        EXPECT_EQ(p->GetHandler(String("onPlayerHit"))->GetFlags(), iVersion >= 3 ? 4 : 2);
        // the player binds the legacy names
        EXPECT_EQ(ScriptName(p->GetFunction(String("walk"))->GetScript()), sName + "_BaseFunction_walk");
        EXPECT_EQ(ScriptName(p->GetFunction(String("jump"))->GetScript()), sName + "_MetaFunction_jump");
        EXPECT_EQ(ScriptName(p->GetState(String("idle"))->GetOnLeaveScript()), sName + "_BaseState_idle_onLeave");
        EXPECT_EQ(ScriptName(p->GetHandler(String("onInit"))->GetScript()), sName + "_MetaHandler_onInit");
    }
}

TEST_F(AIModelFileTest, AuthoringCopiesLegacyScriptsUnderCurrentNames)
{
    // A second sandbox, in authoring mode, beside the fixture's own. There a legacy script is
    // found under its old name and the handler is bound to Old_Handler_onInit, whereas the
    // previous test keeps the legacy names.
    VelmoTest::ResourceSandbox oAuthoring(Kernel::kModeAuthoring);
    oAuthoring.AddResourceFile(Resource::kTypeScript, "Old_MetaHandler_onInit", "");
    ByteWriter w;
    // Version 3 has no flags word. The zeros are the base variables, functions and states, then
    // the empty initial state name, then the meta variables and functions.
    w.Header("NcI", 3).U32(0).U32(0).U32(0).Str("").U32(0).U32(0);
    w.U32(1).BeginSection().Str("onInit").U8(0).EndSection();
    oAuthoring.AddResourceFile(Resource::kTypeAIModel, "Old", w.String());
    AIModel *p = static_cast<AIModel *>(oAuthoring.Factory().CreatePersistantResource(Resource::kTypeAIModel, String("Old")));
    ASSERT_TRUE(p->Load());
    EXPECT_EQ(ScriptName(p->GetHandler(String("onInit"))->GetScript()), "Old_Handler_onInit");
    // This model is not in aModels, so it is released by hand, and before oAuthoring and its
    // factory are destroyed at the end of the test.
    p->Release();
}

TEST_F(AIModelFileTest, ReadingTwiceDoublesNothingAndReloadStartsAfresh)
{
    AIModel *p = Loaded("Twice", Gated(10));
    // The second read must replace what the first one stored, inside the table variable as well:
    // adding to it would give four variables and two elements.
    ASSERT_TRUE(p->Load());
    EXPECT_EQ(p->GetVariablesCount(), 2u);
    EXPECT_EQ(p->GetVariable(String("list"))->GetValue().GetTableValue()->GetCount(), 1u);
    EXPECT_EQ(p->GetStatesCount(), 1u);
    EXPECT_EQ(p->GetHandlersCount(), 1u);
    p->AddEmptyVariable(String("extra"));
    // Returns to the file's content, so the variable added in memory is gone.
    ASSERT_TRUE(p->Reload());
    EXPECT_EQ(p->GetVariablesCount(), 2u);
    EXPECT_FALSE(p->GetVariable(String("extra")));
}

TEST_F(AIModelFileTest, HostileBytes)
{
    struct Case { const char *pName; ByteWriter w; bool bLoads; };
    std::vector<Case> aCases;
    aCases.push_back({ "BadTag", ByteWriter().Header("Nope", 10), false });
    // Counts, sections and texts that the bytes left cannot hold, and files cut short, fail the load
    aCases.push_back({ "HugeCount", ByteWriter().Header("NcX", 10).U32(0).U32(0xFFFFFFFF).U32(7), false });
    aCases.push_back({ "HugeSection", ByteWriter().Header("NcX", 10).U32(0).U32(3).U32(0x7FFFFFF0).Str("a"), false });
    aCases.push_back({ "HugeString", ByteWriter().Header("NcX", 10).U32(0).U32(1).BeginSection().U32(0xFFFFFF00).EndSection(), false });
    aCases.push_back({ "HugeTable", [] { ByteWriter w; w.Header("NcX", 10).U32(0).U32(1); Variable(w, "t", 4, "").U32(0xFFFFFFFF).EndSection(); return w; }(), false });
    aCases.push_back({ "Truncated", ByteWriter().Header("NcX", 10).U32(0).U32(2), false });
    // The one variable is complete, but the file ends where the count of functions should follow.
    // The load fails and even that variable must not remain.
    aCases.push_back({ "CutAfterVariables", [] { ByteWriter w; w.Header("NcX", 10).U32(0).U32(1); Variable(w, "t", 1, "").F32(1).U8(0).U8(0).Str("").EndSection(); return w; }(), false });
    // An unknown type reads as nil
    aCases.push_back({ "BadType", [] { ByteWriter w; w.Header("NcX", 10).U32(0).U32(1); Variable(w, "t", 99, "").U8(0).U8(0).Str("").EndSection(); return w.U32(0).U32(0).Str("").U32(0); }(), true });
    // A version above 10 is not refused; it is read in the layout of version 10.
    aCases.push_back({ "Newer", ByteWriter().Header("NcX", 11).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0), true });
    for (Case &c : aCases)
    {
        oBox.AddResourceFile(Resource::kTypeAIModel, c.pName, c.w.String());
        AIModel *p = Model(c.pName);
        // Drops warnings from earlier cases, so that the last one found below belongs to this
        // load.
        VelmoTest::ResourceSandbox::aWarnings.clear();
        EXPECT_EQ(p->Load(), c.bLoads) << c.pName;
        // The limit of 1 is for BadType, whose single variable is kept; Newer has none.
        EXPECT_LE(p->GetVariablesCount(), c.bLoads ? 1u : 0u) << c.pName;     // a failed load leaves no item
        if (!c.bLoads)
        {
            // An ASSERT, because calling back() on an empty vector is undefined.
            ASSERT_FALSE(VelmoTest::ResourceSandbox::aWarnings.empty()) << c.pName;
            EXPECT_EQ(VelmoTest::ResourceSandbox::aWarnings.back(), std::string("Trying to load corrupted resource file '") + c.pName + "'");
        }
    }
    // No file was added under this name, so the load fails.
    EXPECT_FALSE(Model("Missing")->Load());
}

} // namespace
