// A game file body from arbitrary bytes, read as each version: never crashes or over-reads. The
// first byte's top bit gives the game edition data, as an authoring host has it.
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"

#include <cstdint>

using namespace Corvane::EngineCore;

namespace {
struct GameBody : Game
{
    static void Read( Game *g, File &f, uint8_t v, bool bEdition )
    {
        bool (Game::*pCreateEditionData)( ) = &GameBody::CreateEditionData;
        if (bEdition) (g->*pCreateEditionData)();
        bool (Game::*pLoad)( File &, uint8_t ) = &GameBody::Load;
        void (Game::*pSave)( File & ) = &GameBody::Save;
        (g->*pLoad)(f, v);
        File oOut;
        oOut.OpenForSave("", true);
        (g->*pSave)(oOut);
    }
};
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 16)) return 0;
    static const bool bKernel = Kernel::GetInstance()->Init(Kernel::kModeClient);
    if (!bKernel) return 0;
    Game *g = Kernel::GetInstance()->pGameFactory->CreateEmptyGame();
    File f;
    f.OpenForSave("", true);
    if (iSize > 1) f.GetStream().AddData(uint32_t(iSize - 1), pData + 1);
    f.Goto(0);
    GameBody::Read(g, f, uint8_t((pData[0] & 0x7F) % 18), (pData[0] & 0x80) != 0);
    g->Release();
    return 0;
}
