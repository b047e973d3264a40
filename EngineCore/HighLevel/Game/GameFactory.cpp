/*
 * Keeps one list of games and applies run, pause, resume and stop to the whole of it. GetGame
 * looks for a listed game of the same name before it loads a new one, and such a game enters the
 * list only after its file has loaded. Callers own the references they receive and give them back
 * with Release. Teardown releases whatever is still listed.
 */
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

GameFactory::GameFactory( )
{
    sRootDirectory = "Games/";
}

GameFactory::~GameFactory( )
{
    // Dumped first, while the list still shows the games left over and their reference counts.
    DumpContent();
    RemoveAllGames();
    aGames.RemoveAll();
}

Game *GameFactory::CreateEmptyGame( )
{
    Game *p = Memory::New<Game>();
    if (p == nullptr) return nullptr;
    aGames.Add(p);
    return p;
}

Game *GameFactory::GetGame( const String &sName )
{
    for (uint32_t i = 0; i < aGames.GetCount(); ++i)
    {
        if (aGames[i]->GetName() == sName)
        {
            aGames[i]->AddRef();
            return aGames[i];
        }
    }
    Game *p = Memory::New<Game>();
    if (p == nullptr) return nullptr;
    // The name comes before Load, which builds the file path from it.
    p->SetName(sName);
    if (!p->Load())
    {
        p->Release();                                           // unlisted: nothing else to undo
        return nullptr;
    }
    aGames.Add(p);
    return p;
}

bool GameFactory::RunAllGames( )
{
    bool bResult = true;
    // A game that fails to run does not end the loop; the later ones are still run.
    for (uint32_t i = 0; i < aGames.GetCount(); ++i) if (!aGames[i]->Run()) bResult = false;
    return bResult;
}

void GameFactory::PauseAllGames( )
{
    for (uint32_t i = 0; i < aGames.GetCount(); ++i) aGames[i]->Pause();
}

void GameFactory::ResumeAllGames( )
{
    for (uint32_t i = 0; i < aGames.GetCount(); ++i) aGames[i]->Resume();
}

void GameFactory::StopAllGames( )
{
    for (uint32_t i = 0; i < aGames.GetCount(); ++i) aGames[i]->Stop();
}

void GameFactory::RestartAllGames( )
{
    for (uint32_t i = 0; i < aGames.GetCount(); ++i)
    {
        aGames[i]->Stop();
        aGames[i]->Run();
    }
}

void GameFactory::RemoveAllGames( )
{
    // A game leaves the list in its destructor, so a game held several times is released until it goes.
    while (!aGames.IsEmpty()) aGames[0]->Release();
}

void GameFactory::DumpContent( ) const
{
    Log::Message(0, "========================");
    Log::Message(0, "Dumping Game Factory :");
    Log::Message(0, "========================");
    Log::MessageF(0, "Games (%d) :", int(aGames.GetCount()));
    for (const Game *p : aGames)
        Log::MessageF(0, "    -> '%s' (%d)", p->GetName().IsEmpty() ? "Unknown" : p->GetName().GetSafeBuffer(), int(p->GetRefCount()));
    Log::Message(0, "========================");
}

}} // namespace Corvane::EngineCore
