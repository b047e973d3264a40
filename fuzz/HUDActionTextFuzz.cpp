// HUD action text on hostile bytes: the input's first line is an instance name, the other lines are
// the lines of action "f" in a template with components of every kind (some nested), a sleeping
// action and a timer calling "f"; "f" is also the initial action. The template is instantiated
// into a user's tree of a running game under that name, five frames run, the actions are finished,
// then the instance is destroyed: nothing of it may stay in the tree.
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDTemplate.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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
        pUser = pGame->CreatePlayer(1, 0, 0);
    }
    Game       *pGame   = nullptr;
    GamePlayer *pUser   = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    // Finish may run the whole code once per step: keep the action small
    if (iSize > 4096) return 0;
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

    HUDTemplate *p = nullptr;
    if (!HUDTemplate::Create(&p)) return 0;
    const uint8_t aKinds[] = { 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 14, 15 };
    char sTag[8];
    for (uint8_t k : aKinds)
    {
        std::snprintf(sTag, sizeof(sTag), "c%u", k);
        HUDTemplate::ElementDesc *d = p->CreateElement(String(sTag), k);
        if (d == nullptr) { p->Release(); return 0; }
        d->SetVisible(true);
        d->SetActive(true);
        d->iZOrder = uint8_t(k * 37);
        if (k != 1 && k != 3) d->sParentTag = k % 2 ? "c1" : "c3";
        d->sOnGainFocusAction = "f";
        d->sButtonOnClickAction = "f";
    }
    HUDTemplate::ActionDesc *f = p->CreateAction(String("f"));
    HUDTemplate::ActionDesc *s = p->CreateAction(String("sleep"));
    HUDTemplate::TimerDesc *tm = p->CreateTimer(String("tm"));
    if (!f || !s || !tm) { p->Release(); return 0; }
    s->aLines.Add(String("<13><1,3>100"));
    tm->iPeriod = 50;
    tm->sOnTickAction = "f";
    p->SetInitialAction(String("f"));

    const std::string sInput(reinterpret_cast<const char *>(pData), iSize);
    size_t iLine = sInput.find('\n');
    const std::string sName = sInput.substr(0, iLine);
    while (iLine != std::string::npos)
    {
        const size_t iNext = sInput.find('\n', iLine + 1);
        const std::string sLine = sInput.substr(iLine + 1, iNext == std::string::npos ? std::string::npos : iNext - iLine - 1);
        String oLine;
        oLine.AddData(uint32_t(sLine.size()), sLine.data());
        f->aLines.Add(oLine);
        iLine = iNext;
    }

    if (!t->InstanciateTemplate(p, sName.c_str())) std::abort();
    p->Release();
    t->CallActionWithTag((sName + ".sleep").c_str());
    for (int i = 0; i < 5; ++i) t->RunOneFrame(0.04f);
    // Finishing f again from the start would repeat the same walk (an action that never completes
    // costs twice its code size in steps each time): f leaves before the others are finished
    if (HUDAction *a = t->GetActionFromTag((sName + ".f").c_str()))
    {
        a->Finish();
        t->StopAction(a, false);
    }
    t->FinishAllActions(false);
    t->RunOneFrame(0.04f);

    // A name cut by a zero byte is the name both operations see
    t->DestroyTemplateInstance(sName.c_str());
    if (t->GetElementCount() || t->GetActionCount() || t->GetTimerCount() || t->GetTopLevelElementCount()) std::abort();
    // What the input made goes with it: an input that leaves more blocks than it found would be
    // run again for a leak scan
    t->Reset();
    w.pGame->GetMessageManager()->Reset();
    return 0;
}
