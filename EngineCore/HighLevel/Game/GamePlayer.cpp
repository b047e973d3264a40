#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

GamePlayer::GamePlayer( )
{
    pAIController = Memory::New<AIController>(nullptr, this);
}

GamePlayer::~GamePlayer( )
{
    if (pAIController) Memory::Delete(pAIController);
}

void GamePlayer::Release( )
{
    if (!DropReference()) return;
    GamePlayer *pThis = this;
    Memory::Delete(pThis);
}

}} // namespace Corvane::EngineCore
