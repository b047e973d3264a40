#include "EngineCore/Messaging/MessageParser_HTTP.h"

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Xml/XMLNode.h"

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

} // namespace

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
