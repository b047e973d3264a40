// The user's initial environment: named script values that the game file carries and that the
// default user receives when it is created.

#include "EngineCore/HighLevel/Game/Game.h"

namespace Corvane { namespace EngineCore {

AIVariable *Game::AddPlayerInitialEnvironmentVariable( const String &sName )
{
    if (AIVariable *p = aPlayerInitialEnvironment.Get(sName)) return p;
    if (!aPlayerInitialEnvironment.AddEmpty(sName)) return nullptr;
    SetModified(true);
    return aPlayerInitialEnvironment.Get(sName);
}

AIVariable *Game::SetPlayerInitialEnvironmentVariable( const String &sName, const AIVariable &v )
{
    AIVariable *p = aPlayerInitialEnvironment.Get(sName);
    if (p == nullptr)
    {
        if (!aPlayerInitialEnvironment.Add(sName, v)) return nullptr;
        p = aPlayerInitialEnvironment.Get(sName);
    }
    else if (p != &v) *p = v;
    SetModified(true);
    return p;
}

void Game::RemovePlayerInitialEnvironmentVariable( const String &sName )
{
    aPlayerInitialEnvironment.Remove(sName);
    SetModified(true);
}

void Game::RemovePlayerInitialEnvironmentVariableAt( uint32_t i )
{
    aPlayerInitialEnvironment.RemoveAt(i);
    SetModified(true);
}

void Game::RemoveAllPlayerInitialEnvironmentVariables( )
{
    aPlayerInitialEnvironment.RemoveAll();
    SetModified(true);
}

}} // namespace Corvane::EngineCore
