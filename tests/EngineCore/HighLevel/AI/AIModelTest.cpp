/*
 * Drives AI models through their whole life on a folder tree made for the test: naming, sorted
 * item tables, generated scripts, empty-body marking, reference searches, API dependencies and
 * duplication. The fixture points the kernel's work path at that tree and installs its own
 * resource factory, so models and scripts are read and written under Resources/. Model() hands out
 * a counted model, which the test releases before it ends. The kernel and the warning callback are
 * shared by the whole process, so TearDown has to undo what SetUp set.
 */
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIPackage.h"
#include "EngineCore/HighLevel/AI/ScriptAPI.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// Takes the length from the String rather than from a terminator, so comparisons cover the full
// text and gtest can print both sides.
std::string Str( const String &s ) { return std::string(s.GetSafeBuffer(), s.GetLength()); }

// Reads a compiled script whole, in binary mode so that no byte is translated. Without the
// environment variable the fixtures folder is looked for beside the test binary, which relies on
// /proc and so on Linux. A file that can't be opened gives an empty string rather than an error,
// so the failure shows up later, in the test that uses the bytes.
std::string Fixture( const char *pName )
{
    const char *pDir = std::getenv("VELMO_TEST_FIXTURES");
    const std::string sDir = pDir ? std::string(pDir) : std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/fixtures";
    std::ifstream in(sDir + "/scripts/" + pName + ".lub", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A script package of the test: functions and constants by name only.
class TestPackage : public ScriptAPIPackage
{
public:
    // Keeps the name pointers without copying the text, so callers must pass strings that outlive
    // the package, such as literals. The parameters hide the members of the same name, hence the
    // this-> on each push.
    TestPackage( const char *pName, std::vector<const char *> aFunctions, std::vector<const char *> aConstants ) : pName(pName)
    {
        for (const char *p : aFunctions) this->aFunctions.push_back(ScriptAPIFunction { p, nullptr, "", "", "", 0 });
        for (const char *p : aConstants)
        {
            ScriptAPIConstant c { };
            c.pName = p;
            c.iType = ScriptAPIConstant::kTypeNumber;
            this->aConstants.push_back(c);
        }
    }
    const char *GetName( ) const override { return pName; }
    uint32_t GetFunctionCount( ) const override { return uint32_t(aFunctions.size()); }
    uint32_t GetConstantCount( ) const override { return uint32_t(aConstants.size()); }
    // The addresses handed out stay valid because the vectors grow in the constructor only.
    const ScriptAPIFunction *GetFunctionAt( uint32_t i ) const override { return &aFunctions[i]; }
    const ScriptAPIConstant *GetConstantAt( uint32_t i ) const override { return &aConstants[i]; }
private:
    const char *pName;
    std::vector<ScriptAPIFunction> aFunctions;
    std::vector<ScriptAPIConstant> aConstants;
};

class AIModelTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        oTree.AddFolder("Resources/Scripts");
        oTree.AddFolder("Resources/AIModels");
        Kernel::GetInstance()->SetWorkPath(String((oTree.Root() + "/").c_str()));
        Kernel::GetInstance()->pResourceFactory = &oFactory;
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        // The kernel outlives the fixture, while the factory is a member of it: leaving the
        // pointer set would have the kernel point at a destroyed factory once the test ends.
        Log::SetWarningCallback(nullptr);
        Kernel::GetInstance()->pResourceFactory = nullptr;
        Kernel::GetInstance()->SetWorkPath(String());
    }
    // A registered model of that name (count 1 for the test).
    AIModel *Model( const char *pName )
    {
        // The cast is unchecked and relies on the factory building an AIModel for this type; the
        // first test confirms the type through GetType().
        return static_cast<AIModel *>(oFactory.CreatePersistantResource(Resource::kTypeAIModel, String(pName)));
    }
    // Declared before the factory so that it is destroyed after it: the folders still exist while
    // the factory goes away.
    VelmoTest::TempTree oTree;
    ResourceFactory     oFactory;
};

} // namespace

TEST_F(AIModelTest, CreatedByTheFactoryWithLuaNames)
{
    struct Case { const char *pName, *pLua, *pNamespace; };
    // The part after the last slash is the Lua name, and all that precedes it forms one namespace
    // entry. "Folder/Sub/Hero" gives "Hero" with the single namespace "Folder/Sub", not two nested
    // ones; a name without a slash has none.
    const Case aCases[] = { { "Hero", "Hero", nullptr }, { "Folder/Sub/Hero", "Hero", "Folder/Sub" }, { "A/B", "B", "A" } };
    for (const Case &c : aCases)
    {
        AIModel *p = Model(c.pName);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetType(), Resource::kTypeAIModel);
        EXPECT_TRUE(p->CanBeSaved());
        EXPECT_EQ(Str(p->GetLuaName()), c.pLua);
        ASSERT_EQ(p->GetLuaNamespaceCount(), c.pNamespace ? 1u : 0u);
        if (c.pNamespace) { EXPECT_EQ(Str(p->GetLuaNamespaceAt(0)), c.pNamespace); }
        EXPECT_FALSE(p->CanCreateNativeInstance());
        EXPECT_EQ(p->CreateNativeInstance(), nullptr);
        EXPECT_FALSE(p->HasSuperClass());
        p->Release();
    }
}

// The check compares whole names and minds the case: "onInit" is reserved, while "oninit" and
// "onInitX" are free. It looks for reserved names only, so the empty name passes here and is
// refused later, when an item is added. The functions are static, so no fixture is needed.
TEST(AIModel, ReservedNames)
{
    EXPECT_FALSE(AIModel::IsValidCustomHandlerName(String("onInit")));
    EXPECT_FALSE(AIModel::IsValidCustomHandlerName(String("onApplicationHasResumed")));
    EXPECT_TRUE(AIModel::IsValidCustomHandlerName(String("oninit")));
    EXPECT_TRUE(AIModel::IsValidCustomHandlerName(String("")));
    EXPECT_TRUE(AIModel::IsValidCustomHandlerName(String("onInitX")));
    EXPECT_FALSE(AIModel::IsValidCustomFunctionName(String("sendEvent")));
    EXPECT_FALSE(AIModel::IsValidCustomFunctionName(String("callNativePluginFunction")));
    EXPECT_TRUE(AIModel::IsValidCustomFunctionName(String("getObject")));
}

TEST_F(AIModelTest, ItemsAreOrderedByLengthThenBytes)
{
    AIModel *p = Model("M");
    // Added as b, aa, c but stored as b, c, aa, since length counts before the bytes; plain
    // alphabetical order would put "aa" first. An index is thus a sorted position, not the order
    // of adding, and can shift with each new item.
    for (const char *s : { "b", "aa", "c" }) EXPECT_TRUE(p->AddState(String(s), String("me"), String(""), String(""), String("")));
    // A duplicate and an empty name are both refused and leave the count at 3.
    EXPECT_FALSE(p->AddState(String("aa"), String("me"), String(""), String(""), String("")));
    EXPECT_FALSE(p->AddState(String(""), String("me"), String(""), String(""), String("")));
    ASSERT_EQ(p->GetStatesCount(), 3u);
    EXPECT_EQ(Str(p->GetStateNameAt(0)), "b");
    EXPECT_EQ(Str(p->GetStateNameAt(1)), "c");
    EXPECT_EQ(Str(p->GetStateNameAt(2)), "aa");
    // Starts at a value that no state has, so the 2 checked below must come from the lookup.
    uint32_t i = 9;
    EXPECT_TRUE(p->GetStateIndex(String("aa"), i));
    EXPECT_EQ(i, 2u);
    EXPECT_FALSE(p->GetStateIndex(String("zz"), i));
    // Index 1 is "c" in sorted order. The model remembers the name and looks the state up when
    // asked, which is why removing "c" makes the lookup give null.
    p->SetStateAsInitial(1);
    EXPECT_EQ(Str(p->GetInitialStateName()), "c");
    EXPECT_EQ(p->GetInitialState(), p->GetStateAt(1));
    EXPECT_TRUE(p->RemoveState(String("c")));
    EXPECT_EQ(p->GetInitialState(), nullptr);                       // the name stays, naming nothing
    EXPECT_EQ(Str(p->GetInitialStateName()), "c");

    EXPECT_TRUE(p->AddVariable(String("speed")));
    // Two letters against five: "hp" goes in front of "speed", so index 0 below is "hp" and index
    // 1 is "speed".
    EXPECT_TRUE(p->AddVariable(String("hp")));
    EXPECT_FALSE(p->AddVariable(String("hp")));
    EXPECT_EQ(Str(p->GetVariableNameAt(0)), "hp");
    EXPECT_TRUE(p->GetVariableAt(0)->GetValue().IsNumber());
    p->SetVariableExposedToDesigners(0, false);
    EXPECT_FALSE(p->GetVariableAt(0)->IsExposedToDesigners());
    // A new variable starts out as a number; giving it a string value changes its type as well.
    p->SetVariableStringInitValue(1, String("fast"));
    EXPECT_TRUE(p->GetVariable(String("speed"))->GetValue().GetStringValue() == "fast");
    p->Release();
}

TEST_F(AIModelTest, AddedItemsGetTemplateScripts)
{
    AIModel *p = Model("M");
    ASSERT_TRUE(p->AddFunction(String("f"), String("me"), String("x = 1\n")));
    // The refused second add must leave the first script alone; the full text comparison below
    // would show a lost "x = 1" body.
    EXPECT_FALSE(p->AddFunction(String("f"), String("me"), String("")));
    const std::string L(80, '-');
    // The exact template, whitespace included: a header between two 80-dash rules, then the
    // function line prefixed with the model name, then the given body set between two lines that
    // hold a single tab. The body brings its own line break, so "x = 1\n" fills exactly one line.
    const std::string sExpected =
        L + "\n--  Function......... : f\n--  Author........... : me\n--  Description...... : \n" + L + "\n\n" +
        L + "\nfunction M.f ( )\n" + L + "\n\t\nx = 1\n\t\n" + L + "\nend\n" + L + "\n";
    Script *s = p->GetFunction(String("f"))->GetScript();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Str(s->GetName()), "M_Function_f");
    EXPECT_EQ(s->GetRefCount(), 1u);                                // the item holds the only reference
    EXPECT_EQ(Str(s->GetText()), sExpected);
    // Adding the item already writes the file, with no save call. Its name is built from model,
    // kind and item: M, Function, f.
    EXPECT_EQ(oTree.Read("Resources/Scripts/M_Function_f.lua"), sExpected);

    // The argument list is pasted into the function line as given, and the flag marks the handler
    // as custom.
    ASSERT_TRUE(p->AddHandler(String("onHit"), String("nDamage, hFrom"), true, String("me"), String("")));
    const AIHandler *h = p->GetHandler(String("onHit"));
    EXPECT_TRUE(h->IsCustom());
    EXPECT_EQ(Str(h->GetScript()->GetName()), "M_Handler_onHit");
    EXPECT_NE(Str(h->GetScript()->GetText()).find("--  Handler.......... : onHit\n"), std::string::npos);
    EXPECT_NE(Str(h->GetScript()->GetText()).find("\nfunction M.onHit ( nDamage, hFrom )\n"), std::string::npos);

    ASSERT_TRUE(p->AddState(String("idle"), String("me"), String("a"), String("b"), String("c")));
    const AIState *st = p->GetState(String("idle"));
    // Both arrays follow the callback index: 0 is enter, 1 is loop, 2 is leave. A state's
    // functions carry the state name in front, as in M.idle_onEnter, so that several states can
    // share the model's table.
    const char *aNames[] = { "M_State_idle_onEnter", "M_State_idle_onLoop", "M_State_idle_onLeave" };
    const char *aLines[] = { "\nfunction M.idle_onEnter ( )\n", "\nfunction M.idle_onLoop ( )\n", "\nfunction M.idle_onLeave ( )\n" };
    for (uint8_t i = 0; i < AIState::kCallbackCount; ++i)
    {
        ASSERT_NE(st->GetScript(i), nullptr);
        EXPECT_EQ(Str(st->GetScript(i)->GetName()), aNames[i]);
        EXPECT_NE(Str(st->GetScript(i)->GetText()).find(aLines[i]), std::string::npos);
        EXPECT_NE(Str(st->GetScript(i)->GetText()).find("--  State............ : idle\n"), std::string::npos);
    }
    p->Release();
}

TEST_F(AIModelTest, OptimizeMarksEmptyBodies)
{
    AIModel *p = Model("M");
    // Bits 0 and 2 are set. Optimize must clear bit 0 and leave bit 2 alone, which gives the 0x4
    // checked below.
    p->SetModelFlags(0x5);
    AIState *s = p->AddEmptyState(String("idle"));
    Script *a = nullptr;
    ASSERT_TRUE(Script::Create(&a));
    a->SetText(String("function M.idle_onEnter ( )\n  x = 1\nend\n"));
    s->SetOnEnterScript(a);
    s->SetOnLeaveScript(a);
    // Set wrongly on purpose: the script has a body, so Optimize has to work the mark out afresh
    // and take it back. The same goes for h2 below.
    s->SetOnLeaveScriptAsEmpty(true);
    a->Release();
    p->AddEmptyHandler(String("onInit"));
    p->AddEmptyHandler(String("onHit"));
    AIHandler *h1 = p->GetHandler(String("onInit"));                // items move as the table grows
    AIHandler *h2 = p->GetHandler(String("onHit"));
    Script *b = nullptr, *c = nullptr;
    ASSERT_TRUE(Script::Create(&b));
    ASSERT_TRUE(Script::Create(&c));
    // Holds a line comment and a block comment spread over two lines, but no statement, so it must
    // count as empty.
    b->SetText(String("function M.onInit ( )\n-- nothing\n--[[ at\nall ]]\nend\n"));
    c->SetText(String("function M.onHit\n  x = 1\nend\n"));                 // no ")": cannot decide
    h1->SetScript(b);
    h2->SetScript(c);
    h2->SetAsEmpty(true);
    b->Release();
    c->Release();

    // Where the body can't be found, as in c, the script is taken as not empty: leaving out a
    // script that does something would be worse than keeping an idle one.
    p->Optimize();
    EXPECT_FALSE(s->IsOnEnterScriptEmpty());
    EXPECT_TRUE(s->IsOnLoopScriptEmpty());                          // no script
    EXPECT_FALSE(s->IsOnLeaveScriptEmpty());
    EXPECT_TRUE(h1->IsEmpty());
    EXPECT_FALSE(h2->IsEmpty());
    EXPECT_EQ(p->GetModelFlags(), 0x4u);

    // References: empty bodies are left out of the scripts, never out of the resources.
    Array<Script *, 0> aScripts;
    EXPECT_TRUE(p->SearchReferencedScripts(aScripts));
    EXPECT_EQ(aScripts.GetCount(), 3u);                             // onEnter, onLeave (same script), onHit
    // Resources are told apart by type and name. The scripts made here have no name, so the three
    // different ones, the empty onInit among them, give a single entry.
    Array<ResourceRef, 0> aRefs;
    EXPECT_TRUE(p->SearchReferencedResources(Resource::kTypeScript, aRefs, false, false));
    EXPECT_EQ(aRefs.GetCount(), 1u);                                // every script is the unnamed one: added once
    // The result tells whether something new was added. The one entry is already in the array, so
    // the same search now gives false.
    EXPECT_FALSE(p->SearchReferencedResources(Resource::kTypeScript, aRefs, false, false));
    p->Release();
}

TEST_F(AIModelTest, XMLVariablesReferenceTheirResource)
{
    oTree.AddFile("Resources/XML/Doc.xml", "<doc/>");
    AIModel *p = Model("M");
    ASSERT_TRUE(p->AddVariable(String("x")));
    Resource *r = oFactory.GetResource(Resource::kTypeXMLTemplate, String("Doc"));
    ASSERT_NE(r, nullptr);
    XMLObject o;
    ASSERT_TRUE(o.CreateFromResource(r));
    r->Release();
    p->SetVariableXMLObjectInitValue(0, o);
    Array<ResourceRef, 0> aRefs;
    // This type value lets the XML template through although it isn't that type's own constant,
    // whereas the search for scripts below adds nothing and returns false.
    EXPECT_TRUE(p->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, true, false));
    ASSERT_EQ(aRefs.GetCount(), 1u);
    EXPECT_EQ(aRefs[0].GetType(), Resource::kTypeXMLTemplate);
    EXPECT_EQ(Str(aRefs[0].GetName()), "Doc");
    EXPECT_FALSE(p->SearchReferencedResources(Resource::kTypeScript, aRefs, false, false));
    p->Release();
}

TEST_F(AIModelTest, APIDependenciesFromTheByteCode)
{
    // The packages offer more than the script uses, and "getObject" exists in both ai and object.
    // The expected list has only object.getObject, so a function must be matched together with its
    // package and not by its bare name.
    TestPackage oAI("ai", { "getObject" }, { });
    TestPackage oObject("object", { "getTranslation", "setTranslation", "getObject" }, { "kGlobalSpace", "kLocalSpace" });
    TestPackage oScene("scene", { "getTaggedObject" }, { });
    TestPackage oLog("log", { "message", "warning" }, { });
    ScriptAPI oAPI;
    for (ScriptAPIPackage *p : std::initializer_list<ScriptAPIPackage *>{ &oAI, &oObject, &oScene, &oLog }) oAPI.RegisterPackage(p);

    AIModel *p = Model("Hero");
    AIHandler *h = p->AddEmptyHandler(String("onInit"));
    Script *s = nullptr;
    ASSERT_TRUE(Script::Create(&s));
    const std::string sCode = Fixture("Hero_Handler_onInit");
    Buffer b;
    b.AddData(uint32_t(sCode.size()), sCode.data());
    ASSERT_TRUE(s->SetByteCode(b));
    h->SetScript(s);
    s->Release();

    EXPECT_TRUE(p->RebuildAPIDependencies(&oAPI));
    std::vector<std::string> aFunctions, aConstants;
    for (uint32_t i = 0; i < p->GetAPIFunctionsDependencyCount(); ++i) aFunctions.push_back(Str(p->GetAPIFunctionsDependencyNameAt(i)));
    for (uint32_t i = 0; i < p->GetAPIConstantsDependencyCount(); ++i) aConstants.push_back(Str(p->GetAPIConstantsDependencyNameAt(i)));
    // The order doesn't follow registration, where log came last: log.message is at index 0 and
    // object.getTranslation at index 2, as the checks by index below rely on.
    EXPECT_EQ(aFunctions, (std::vector<std::string>{ "log.message", "object.getObject", "object.getTranslation" }));
    EXPECT_EQ(aConstants, (std::vector<std::string>{ "object.kGlobalSpace" }));
    ASSERT_EQ(p->GetAPIFunctionsDependencyCount(), 3u);
    EXPECT_EQ(p->GetAPIFunctionsDependencyPackageAt(0), &oLog);
    EXPECT_STREQ(p->GetAPIFunctionsDependencyFunctionAt(2)->pName, "getTranslation");

    // Without an API, or after the byte code is gone, nothing is recorded.
    EXPECT_TRUE(p->RebuildAPIDependencies(nullptr));
    EXPECT_EQ(p->GetAPIFunctionsDependencyCount(), 0u);
    p->UnloadAllScripts();
    EXPECT_FALSE(h->GetScript()->HasByteCode());
    EXPECT_EQ(p->GetRuntimeFlags(), AIModel::kRuntimeFlagScriptsUnloaded);
    // The byte code is put back by hand while the model is still marked as unloaded, so the second
    // unload must leave it in place.
    h->GetScript()->SetByteCode(b);
    p->UnloadAllScripts();                                          // once only
    EXPECT_TRUE(h->GetScript()->HasByteCode());
    p->Release();
}

TEST_F(AIModelTest, DuplicateCopiesFilesAndRebindsScripts)
{
    oTree.AddFile("Resources/AIModels/M.aim", "model file");
    oTree.AddFile("Resources/AIModels/N.aim", "old target");
    AIModel *p = Model("M");
    ASSERT_TRUE(p->AddFunction(String("f"), String("me"), String("x = 1\n")));
    ASSERT_TRUE(p->AddHandler(String("onInit"), String(""), false, String("me"), String("")));
    ASSERT_TRUE(p->AddState(String("idle"), String("me"), String(""), String(""), String("")));
    // The model file reader is not there to fill the new model: it exists with the same items.
    AIModel *n = Model("N");
    // The items need the same names as in M, since the copied scripts are attached to the new
    // model's items by name.
    n->AddEmptyFunction(String("f"));
    n->AddEmptyHandler(String("onInit"));
    n->AddEmptyState(String("idle"));

    // Replaces an existing N.aim, copies each script to a file named after N and rewrites the
    // function prefix, so M.f becomes N.f. The new scripts are then attached to N's items, while
    // M's own script keeps its text.
    ASSERT_TRUE(p->Duplicate(String("N")));
    EXPECT_EQ(oTree.Read("Resources/AIModels/N.aim"), "model file");
    const std::string sFunction = oTree.Read("Resources/Scripts/N_Function_f.lua");
    EXPECT_NE(sFunction.find("\nfunction N.f ( )\n"), std::string::npos) << sFunction;
    EXPECT_NE(oTree.Read("Resources/Scripts/N_State_idle_onLoop.lua").find("\nfunction N.idle_onLoop ( )\n"), std::string::npos);
    ASSERT_NE(n->GetFunction(String("f"))->GetScript(), nullptr);
    EXPECT_EQ(Str(n->GetFunction(String("f"))->GetScript()->GetName()), "N_Function_f");
    ASSERT_NE(n->GetHandler(String("onInit"))->GetScript(), nullptr);
    EXPECT_EQ(Str(n->GetHandler(String("onInit"))->GetScript()->GetName()), "N_Handler_onInit");
    for (uint8_t c = 0; c < AIState::kCallbackCount; ++c) EXPECT_NE(n->GetState(String("idle"))->GetScript(c), nullptr);
    EXPECT_TRUE(p->GetFunction(String("f"))->GetScript()->GetText().Contains(ConstString("function M.f")));

    // Names from outside may not leave the folder; a missing model file fails.
    EXPECT_FALSE(p->Duplicate(String("../Escape")));
    // Q lives in memory only, with no Q.aim on disk to copy.
    AIModel *q = Model("Q");
    EXPECT_FALSE(q->Duplicate(String("R")));
    q->Release();
    n->Release();
    p->Release();
}
