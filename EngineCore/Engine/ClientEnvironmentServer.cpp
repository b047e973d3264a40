// The client environment's requests to the environment and data servers that a network
// configuration names: environments and variables loaded (the reply is a configuration document
// whose environment element the next update applies), saved as an XML document or as form
// fields, and player files uploaded. The server entries are table entries that a new request may
// move: the network manager copies their texts before it makes a request.
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Messaging/MessageParser_HTTP.h"
#include "EngineCore/Network/Http/HTTPConnectionManager.h"
#include "EngineCore/Network/NetworkManager.h"

#include <cstdio>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

namespace {

constexpr int kLogNetwork = 102;

String Unsigned( uint32_t i )
{
    char a[16];
    std::snprintf(a, sizeof(a), "%u", i);
    return String(a);
}

// The text of a field value: numbers with six decimals, booleans as words, other types empty
String ValueText( const AIVariable &v )
{
    switch (v.GetType())
    {
        case AIVariable::eTypeNumber:
        {
            char a[64];
            std::snprintf(a, sizeof(a), "%f", double(v.GetNumberValue()));
            return String(a);
        }
        case AIVariable::eTypeString:  return v.GetStringValue();
        case AIVariable::eTypeBoolean: return String(v.GetBooleanValue() ? "true" : "false");
        default:                       return String();
    }
}

} // namespace

const ServerInfos *ClientEnvironment::GetEnvironmentServer( ) const
{
    return pNetworkManager ? pNetworkManager->FindEnvironmentServer() : nullptr;
}

const ServerInfos *ClientEnvironment::GetDataServer( ) const
{
    return pNetworkManager ? pNetworkManager->FindDataServer() : nullptr;
}

bool ClientEnvironment::PostEnvironmentLoad( const ServerInfos &oServer, const GamePlayer &oPlayer, const String &sName, const String *pVariable )
{
    HTTPConnectionManager *pHTTP = pNetworkManager ? pNetworkManager->GetHTTPConnectionManager() : nullptr;
    if (pHTTP == nullptr) return true;
    pHTTP->AddPostValue(String("ENVNAME"), 0, sName);
    pHTTP->AddPostValue(String("PLAYER"), 0, Unsigned(oPlayer.GetID()));
    if (pVariable) pHTTP->AddPostValue(String("VAR"), 0, *pVariable);
    pNetworkManager->CreateHTTPPostRequest(oServer.sHost, oServer.sSession, true);
    return true;
}

bool ClientEnvironment::PostEnvironmentSave( const ServerInfos &oServer, const GamePlayer &oPlayer, const String &sName, const String *pVariable )
{
    HTTPConnectionManager *pHTTP = pNetworkManager ? pNetworkManager->GetHTTPConnectionManager() : nullptr;
    if (pGame && pGame->GetOption(Game::kOptionDistantEnvironmentSendMethod) == 0)
    {
        Buffer oDocument;
        const bool bBuilt = pVariable ? WritePlayerEnvironmentMatching(sName, &oDocument, &oPlayer, *pVariable)
                                      : WritePlayerEnvironment(sName, &oDocument, &oPlayer);
        if (!bBuilt)
        {
            Log::Warning(kLogNetwork, "fail to build XML Player Environment");
            return false;
        }
        if (pHTTP == nullptr) return true;
        pHTTP->AddPostData(String("zvm"), 0, oDocument);
    }
    else
    {
        if (pHTTP == nullptr) return true;
        pHTTP->AddPostValue(String("SAVE_ENVNAME"), 0, sName);
        pHTTP->AddPostValue(String("SAVE_PLAYER"), 0, Unsigned(oPlayer.GetID()));
        const GamePlayer::Environment &oEnvironment = oPlayer.GetEnvironment();
        for (uint32_t i = 0; i < oEnvironment.GetCount(); ++i)
        {
            const String &s = *oEnvironment.GetKeyAt(i);
            if (pVariable && !(pVariable->Contains('*') ? s.Match(pVariable->GetSafeBuffer(), 0, true) : s == *pVariable)) continue;
            pHTTP->AddPostValue(s, 0, ValueText(*oEnvironment.GetAt(i)));
        }
    }
    pNetworkManager->CreateHTTPPostRequest(oServer.sHost, oServer.sSession, false);
    return true;
}

bool ClientEnvironment::UploadPlayerFile( const ServerInfos &oServer, const String &sFileName, const Buffer &oData )
{
    if (pNetworkManager) pNetworkManager->CreateHTTPFilePostRequest(oData, sFileName, oServer.sHost, oServer.sSession);
    return true;
}

}} // namespace Corvane::ClientCore
