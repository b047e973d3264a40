#include "EngineCore/Messaging/MessageParser_HTTP.h"

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Xml/XMLEntityTable.h"
#include "EngineCore/HighLevel/Xml/XMLNode.h"
#include "EngineCore/LowLevel/Core/Buffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

const char *AttributeOf( const XMLNode *p, const char *pName, const char *pAlternative )
{
    const char *v = p->Attribute(pName);
    return v ? v : p->Attribute(pAlternative);
}

bool IsVariableElement( const XMLNode *p )
{
    return p && p->GetType() == XMLNode::kTypeElement && (p->GetName() == "V" || p->GetName() == "Var");
}

// Appends to a buffer and remembers a failed growth
struct BufferSink
{
    Buffer &oOut;
    bool    bOk = true;
    void Append( const char *p, uint32_t n ) { bOk = oOut.AddData(n, p) && bOk; }
    void Text( const char *p ) { Append(p, uint32_t(std::strlen(p))); }
    void Escaped( const String &s ) { XMLEntityTable::GetDefault()->Encode(s.GetSafeBuffer(), s.GetLength(), *this); }
};

void WriteVariable( const AIVariable &v, const String &sName, BufferSink &o, uint32_t iDepth )
{
    char aNumber[64];
    std::snprintf(aNumber, sizeof(aNumber), "%i", int(v.GetType()));
    o.Text("<V t=\"");
    o.Text(aNumber);
    o.Text("\" ");
    if (!sName.IsEmpty())
    {
        o.Text("n=\"");
        o.Escaped(sName);
        o.Text("\" ");
    }
    o.Text(">");
    switch (v.GetType())
    {
        case AIVariable::eTypeNumber:
            std::snprintf(aNumber, sizeof(aNumber), "%f", double(v.GetNumberValue()));
            o.Text(aNumber);
            break;
        case AIVariable::eTypeString:  o.Escaped(v.GetStringValue()); break;
        case AIVariable::eTypeBoolean: o.Text(v.GetBooleanValue() ? "true" : "false"); break;
        case AIVariable::eTypeTable:
            // A table holding itself cannot be written; nesting is bounded like the readers' parser
            if (const AIVariable::TableType *a = v.GetTableValue(); a && iDepth < 64)
                for (uint32_t i = 0; i < a->GetCount(); ++i) WriteVariable((*a)[i], String(), o, iDepth + 1);
            break;
        default: break;
    }
    o.Text("</V>");
}

bool WriteEnvironment( const String &sName, Buffer *pOut, const GamePlayer *pPlayer, const String *pRequest )
{
    if (pOut == nullptr || pPlayer == nullptr) return false;
    const GamePlayer::Environment &oEnvironment = pPlayer->GetEnvironment();
    if (!pOut->Reserve(pOut->GetDataSize() + 100 * oEnvironment.GetCount())) return false;
    const bool bPattern = pRequest && pRequest->Contains('*');
    BufferSink o { *pOut };
    char aID[16];
    std::snprintf(aID, sizeof(aID), "%i", int32_t(pPlayer->GetID()));
    o.Text("<VE i=\"");
    o.Text(aID);
    o.Text("\" n=\"");
    o.Escaped(sName);
    o.Text("\">");
    for (uint32_t i = 0; i < oEnvironment.GetCount(); ++i)
    {
        const String &sVariable = *oEnvironment.GetKeyAt(i);
        if (pRequest && !(bPattern ? sVariable.Match(pRequest->GetSafeBuffer(), 0, true) : sVariable == *pRequest)) continue;
        WriteVariable(*oEnvironment.GetAt(i), sVariable, o, 0);
    }
    o.Text("</VE>");
    return o.bOk;
}

} // namespace

bool WriteEnvironmentVariable( const AIVariable &v, const String &sName, Buffer &oOut )
{
    BufferSink o { oOut };
    WriteVariable(v, sName, o, 0);
    return o.bOk;
}

bool WritePlayerEnvironment( const String &sName, Buffer *pOut, const GamePlayer *pPlayer )
{
    return WriteEnvironment(sName, pOut, pPlayer, nullptr);
}

bool WritePlayerEnvironmentMatching( const String &sName, Buffer *pOut, const GamePlayer *pPlayer, const String &sPattern )
{
    return WriteEnvironment(sName, pOut, pPlayer, &sPattern);
}

String ReadEnvironmentVariable( AIVariable &v, const XMLNode *pVariable )
{
    if (!IsVariableElement(pVariable)) return String();
    const char *pType = AttributeOf(pVariable, "t", "type");
    const char *pText = pVariable->GetValue().GetSafeBuffer();
    if (pType)
    {
        if (!std::strcmp(pType, "1") || !std::strcmp(pType, "NUMBER"))       v.Set(float(std::strtod(pText, nullptr)));
        else if (!std::strcmp(pType, "2") || !std::strcmp(pType, "STRING"))  v.SetStringValue(pVariable->GetValue());
        else if (!std::strcmp(pType, "3") || !std::strcmp(pType, "BOOLEAN")) v.Set(!std::strcmp(pText, "true") || !std::strcmp(pText, "1"));
        else if (!std::strcmp(pType, "4"))
        {
            AIVariable::TableType aTable;
            for (uint32_t i = 0; i < pVariable->GetChildCount(); ++i)
            {
                const XMLNode *c = pVariable->GetChild(i);
                if (c == nullptr || c->GetType() != XMLNode::kTypeElement) continue;
                AIVariable e;
                ReadEnvironmentVariable(e, c);
                aTable.Add(e);
            }
            v.SetTableValue(aTable);
        }
    }
    const char *pName = AttributeOf(pVariable, "n", "name");
    return String(pName ? pName : "");
}

bool ReadPlayerEnvironment( const XMLNode *pEnvironment, Game *pGame )
{
    if (pEnvironment == nullptr || pGame == nullptr) return false;
    const char *pID = AttributeOf(pEnvironment, "i", "userId");
    if (pID == nullptr || pID[0] == 0) return false;
    GamePlayer *pPlayer = pGame->GetPlayer(uint32_t(std::strtoul(pID, nullptr, 10)));
    if (pPlayer == nullptr) return false;
    const char *pName = AttributeOf(pEnvironment, "n", "name");
    pPlayer->SetEnvironmentName(String(pName ? pName : ""));
    if (!pEnvironment->HasChildren())
    {
        pPlayer->SetEnvironmentVariableA(String("__Dummy__"), AIVariable());
        return true;
    }
    for (uint32_t i = 0; i < pEnvironment->GetChildCount(); ++i)
    {
        AIVariable v;
        const String sName = ReadEnvironmentVariable(v, pEnvironment->GetChild(i));
        if (v.GetType() == AIVariable::eTypeNil) continue;
        pPlayer->SetEnvironmentVariableA(sName, v);
        pPlayer->SetEnvironmentVariableStatus(sName, GamePlayer::kVariableInStep);
    }
    return true;
}

}} // namespace Corvane::EngineCore
