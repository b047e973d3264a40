// AI message records as the network layer hands them in: checked on entry, then rewritten by the
// maintenance passes (object invalidation, user ID change, pause backup and restore) and delivered
// to a user running a model with a handler, a state and a variable named "h", "s" and "v".
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

#include <cstddef>
#include <cstdint>

using namespace Corvane::EngineCore;

namespace {

struct World
{
    World( )
    {
        Kernel &k = *Kernel::GetInstance();
        k.Init(Kernel::kModeClient);
        pGame = k.pGameFactory->CreateEmptyGame();
        k.pCurrentGame = pGame;
        AIModel *p = static_cast<AIModel *>(k.pResourceFactory->CreatePersistantResource(Resource::kTypeAIModel, String("M")));
        p->AddEmptyHandler(String("h"));
        p->AddEmptyState(String("s"));
        p->AddEmptyVariable(String("v"));
        pGame->AddDefaultPlayerAIModel(p);
        pGame->CreatePlayer(1, 0, 0);
        p->Release();
        pObject = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    }
    Game   *pGame   = nullptr;
    Object *pObject = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 20)) return 0;
    Log::Enable(false);
    static World oWorld;
    MessageManager &m = *oWorld.pGame->GetMessageManager();
    m.Reset();
    CommandBuffer oIn;
    oIn.AddData(uint32_t(iSize), pData);
    m.SendAIMessageBuffer(oIn);
    for (uint32_t i = 0; i < m.GetAIMessageBufferSize(); )
    {
        const uint32_t n = MessageManager::CheckRecord(m.GetAIMessageBuffer().GetData() + i, m.GetAIMessageBufferSize() - i);
        if (n == 0) __builtin_trap();                       // only whole, well-formed records are queued
        i += n;
    }
    m.InvalidateObjectReferences(oWorld.pObject);
    m.ChangePlayerIDReferences(2, 1);
    CommandBuffer oBackup;
    m.BackupObjectAIMessages(oBackup);
    m.RestoreObjectAIMessages(oBackup);
    m.UpdateAIPendingMessages(1.0f);
    m.FlushAIMessages();
    return 0;
}
