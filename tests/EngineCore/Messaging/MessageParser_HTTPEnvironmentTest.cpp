#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Xml/XMLDoc.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/Messaging/MessageParser_HTTP.h"

#include <gtest/gtest.h>

#include <string>

using namespace Corvane::EngineCore;

namespace {

// A value as text: n:1.5 s:'x' b:true nil t[...]
std::string Dump( const AIVariable &v )
{
    switch (v.GetType())
    {
        case AIVariable::eTypeNumber:  { char a[32]; std::snprintf(a, sizeof(a), "n:%g", double(v.GetNumberValue())); return a; }
        case AIVariable::eTypeString:  return "s:'" + std::string(v.GetStringValue().GetSafeBuffer()) + "'";
        case AIVariable::eTypeBoolean: return v.GetBooleanValue() ? "b:true" : "b:false";
        case AIVariable::eTypeTable:
        {
            std::string s = "t[";
            const AIVariable::TableType *a = v.GetTableValue();
            for (uint32_t i = 0; a && i < a->GetCount(); ++i) s += (i ? " " : "") + Dump((*a)[i]);
            return s + "]";
        }
        default: return "nil";
    }
}

// Tables nested d deep around a number: t[t[...n:1...]]
std::string NestedText( uint32_t d )
{
    std::string s;
    for (uint32_t i = 0; i < d; ++i) s += "<V t=\"4\"" + std::string(i ? "" : " n=\"deep\"") + ">";
    s += d ? "<V t=\"1\">1</V>" : "<V t=\"1\" n=\"deep\">1</V>";
    for (uint32_t i = 0; i < d; ++i) s += "</V>";
    return s;
}

uint32_t Depth( const AIVariable &v )
{
    const AIVariable::TableType *a = v.IsTable() ? v.GetTableValue() : nullptr;
    return a && a->GetCount() ? 1 + Depth((*a)[0]) : 0;
}

class PlayerEnvironmentXMLTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    Game *g = nullptr;
    GamePlayer *p = nullptr;

    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        g = k.pGameFactory->CreateEmptyGame();
        ASSERT_TRUE(g->Run());
        ASSERT_TRUE(g->SetPlayerID(g->GetDefaultPlayerID(), 7));
        p = g->GetPlayer(7);
        ASSERT_NE(p, nullptr);
    }
    void TearDown( ) override
    {
        g->Release();
        k.Shutdown();
    }
    // Reads a "VE" element text into the player, whose environment is emptied first
    bool Read( const std::string &sElement )
    {
        p->RemoveAllEnvironmentVariables();
        XMLObject o;
        if (!o.CreateFromString(("<R>" + sElement + "</R>").c_str())) return false;
        return ReadPlayerEnvironment(o.GetDocument().RootElement()->GetChild("VE"), g);
    }
    std::string Variables( )
    {
        std::string s;
        for (uint32_t i = 0; i < p->GetEnvironmentVariableCount(); ++i)
            s += (i ? " " : "") + std::string(p->GetEnvironmentVariableNameAt(i).GetSafeBuffer()) + "=" + Dump(*p->GetEnvironmentVariableAt(i));
        return s;
    }
};

} // namespace

TEST_F(PlayerEnvironmentXMLTest, ElementsReadIntoThePlayer)
{
    struct Case { const char *pName; std::string sElement; bool bRead; std::string sVariables; };
    const Case aCases[] = {
        { "booleans", "<VE i=\"7\" n=\"e\"><V t=\"3\" n=\"f\">false</V><V t=\"BOOLEAN\" n=\"o\">1</V><V type=\"3\" name=\"x\">yes</V></VE>",
          true, "f=b:false o=b:true x=b:false" },
        { "a table of two numbers", "<VE i=\"7\"><Var t=\"4\" n=\"t\"><V t=\"1\">1.5</V><V t=\"NUMBER\">-2</V></Var></VE>", true, "t=t[n:1.5 n:-2]" },
        { "table items that are no variables read as nil", "<VE i=\"7\"><V t=\"4\" n=\"t\"><W t=\"1\">1</W><V t=\"9\">2</V></V></VE>", true, "t=t[nil nil]" },
        { "an empty element", "<VE userId=\"7\" name=\"e\"/>", true, "__Dummy__=nil" },
        { "type 7 and no type are skipped", "<VE i=\"7\"><V t=\"7\" n=\"a\">x</V><V n=\"b\">y</V><V t=\"2\" n=\"c\">z</V></VE>", true, "c=s:'z'" },
        { "escaped names and values", "<VE i=\"7\"><V t=\"2\" n=\"a&lt;b&amp;\">x &amp; &quot;y&quot; &lt;/V&gt;</V></VE>", true,
          "a<b&=s:'x & \"y\" </V>'" },
        { "an unknown player", "<VE i=\"8\"><V t=\"1\" n=\"a\">1</V></VE>", false, "" },
        { "no id", "<VE i=\"\"><V t=\"1\" n=\"a\">1</V></VE>", false, "" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(Read(c.sElement), c.bRead);
        EXPECT_EQ(Variables(), c.sVariables);
        for (uint32_t i = 0; i < p->GetEnvironmentVariableCount(); ++i) EXPECT_EQ(p->GetEnvironmentVariableAt(i)->GetStatus(), 0);
    }
}

TEST_F(PlayerEnvironmentXMLTest, TablesNestAsDeepAsTheWriterWrites)
{
    // 64 tables around the number: every level reads; 65: the innermost item reads as nil
    ASSERT_TRUE(Read("<VE i=\"7\">" + NestedText(64) + "</VE>"));
    ASSERT_NE(p->GetEnvironmentVariableA(String("deep")), nullptr);
    EXPECT_EQ(Depth(*p->GetEnvironmentVariableA(String("deep"))), 64u);
    ASSERT_TRUE(Read("<VE i=\"7\">" + NestedText(65) + "</VE>"));
    const AIVariable *v = p->GetEnvironmentVariableA(String("deep"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(Depth(*v), 65u);
    for (uint32_t i = 0; i < 65; ++i) v = &(*v->GetTableValue())[0];
    EXPECT_EQ(v->GetType(), AIVariable::eTypeNil);

    // What the writer makes of 70 levels reads back as it was written
    AIVariable oDeep;
    oDeep.Set(1.0f);
    for (int i = 0; i < 70; ++i)
    {
        AIVariable::TableType a;
        a.Add(oDeep);
        AIVariable t;
        t.SetTableValue(a);
        oDeep = t;
    }
    p->RemoveAllEnvironmentVariables();
    p->SetEnvironmentVariableA(String("deep"), oDeep);
    Buffer oOut;
    ASSERT_TRUE(WritePlayerEnvironment(String("e"), &oOut, p));
    const std::string sWritten(reinterpret_cast<const char *>(oOut.GetData()), oOut.GetDataSize());
    ASSERT_TRUE(Read(sWritten));
    oOut.Empty(false);
    ASSERT_TRUE(WritePlayerEnvironment(String("e"), &oOut, p));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(oOut.GetData()), oOut.GetDataSize()), sWritten);
    EXPECT_EQ(Depth(*p->GetEnvironmentVariableA(String("deep"))), 64u);
}

TEST_F(PlayerEnvironmentXMLTest, WriterBytes)
{
    AIVariable v;
    v.Set(12.5f);
    p->SetEnvironmentVariableA(String("score"), v);
    Buffer oOut;
    ASSERT_TRUE(WritePlayerEnvironment(String("save"), &oOut, p));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(oOut.GetData()), oOut.GetDataSize()),
              "<VE i=\"7\" n=\"save\"><V t=\"1\" n=\"score\" >12.500000</V></VE>");
}
