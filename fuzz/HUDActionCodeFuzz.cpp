// HUD action code on hostile bytes: the input is the code of one action of a user's tree in a
// running game, with tagged components of several kinds, actions (one sleeping, one restarting, one
// calling the fuzzed action back), a timer and a runtime object. A pointer payload whose first byte
// is below the number of known addresses is rewritten to that address (tree objects, the user, the
// object, null or a stranger), so that commands reach real targets. Five frames, then Finish.
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTimer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

struct GameAccess : Game
{
    static constexpr auto pRuntimeObjects = &GameAccess::aRuntimeObjects;
};

struct World
{
    World( )
    {
        Kernel &k = *Kernel::GetInstance();
        k.Init(Kernel::kModeClient);
        pGame = k.pGameFactory->CreateEmptyGame();
        k.pCurrentGame = pGame;
        pUser = pGame->CreatePlayer(1, 0, 0);
        pObject = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x80000010u);
        if (pObject) (pGame->*GameAccess::pRuntimeObjects).Add(0x80000010u, pObject);
    }
    Game       *pGame   = nullptr;
    GamePlayer *pUser   = nullptr;
    Object     *pObject = nullptr;
    int         iStranger = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    // Finish may run the whole code once per step, and takes up to twice the code size in steps
    if (iSize > 2048) return 0;
    // An action that restarts runs its whole code at each step of a Finish, up to twice its size in
    // steps: 64 steps reach the same give-up, at a fraction of the cost
    static const bool bCap = (HUDAction::SetMaxFinishStepsForTests(64), true);
    (void)bCap;
    Log::Enable(false);
    static World w;
    HUDTree *t = w.pUser ? w.pUser->GetHUDTree() : nullptr;
    if (t == nullptr) return 0;
    t->Reset();
    w.pGame->GetMessageManager()->Reset();

    const uint8_t aKinds[] = { 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14, 15 };
    std::vector<const void *> aTargets;
    char sTag[8];
    for (uint8_t k : aKinds)
    {
        std::snprintf(sTag, sizeof(sTag), "c%u", k);
        HUDElement *e = t->CreateElement(k, sTag);
        if (e == nullptr) return 0;
        aTargets.push_back(e);
    }
    static_cast<HUDElement *>(const_cast<void *>(aTargets[2]))->ListAddItem(String("item"));
    HUDAction *f = t->CreateAction("f");
    HUDAction *s = t->CreateAction("sleep");
    HUDAction *r = t->CreateAction("restart");
    HUDAction *b = t->CreateAction("back");
    HUDTimer *tm = t->CreateTimer("tm");
    if (!f || !s || !r || !b || !tm) return 0;
    s->BeginCommand(HUDAction::kCommandTypeSleep); s->PushCommandArgumentNumber(100.0f); s->EndCommand();
    r->BeginCommand(HUDAction::kCommandTypeRestart); r->EndCommand();
    b->BeginCommand(HUDAction::kCommandTypeFinishAction); b->PushCommandArgumentPointer(f); b->EndCommand();
    b->BeginCommand(HUDAction::kCommandTypeCallAction); b->PushCommandArgumentPointer(f); b->PushCommandArgumentBoolean(true); b->EndCommand();
    tm->SetOnTickAction(b);
    tm->SetTickTime(0.05f);
    for (const void *p : { static_cast<const void *>(f), static_cast<const void *>(s), static_cast<const void *>(r),
                           static_cast<const void *>(b), static_cast<const void *>(tm), static_cast<const void *>(w.pUser),
                           static_cast<const void *>(w.pObject), static_cast<const void *>(nullptr), static_cast<const void *>(&w.iStranger) })
        aTargets.push_back(p);

    std::vector<uint8_t> aCode(pData, pData + iSize);
    for (size_t i = 0; i + CommandBuffer::kPointerSize < aCode.size(); ++i)
    {
        if (aCode[i] != HUDAction::kTagPointer || aCode[i + 1] >= aTargets.size()) continue;
        const void *p = aTargets[aCode[i + 1]];
        std::memcpy(&aCode[i + 1], &p, CommandBuffer::kPointerSize);
        i += CommandBuffer::kPointerSize;
    }
    CommandBuffer &oCode = const_cast<CommandBuffer &>(f->GetCode());
    if (!aCode.empty()) oCode.AddData(uint32_t(aCode.size()), aCode.data());

    t->CallAction(s);
    t->CallAction(r);
    t->CallAction(f);
    for (int i = 0; i < 5; ++i) t->RunOneFrame(0.04f);
    // Finishing f again from the start would repeat the same walk (an action that never completes
    // costs twice its code size in steps each time): f leaves before the others are finished
    f->Finish();
    t->StopAction(f, false);
    t->FinishAllActions(false);
    // What the input made goes with it: an input that leaves more blocks than it found would be
    // run again for a leak scan
    t->Reset();
    w.pGame->GetMessageManager()->Reset();
    return 0;
}
