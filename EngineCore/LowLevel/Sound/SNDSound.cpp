#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

bool SNDSound::Create( SNDSound **ppOut )
{
    SNDSound *p = Memory::New<SNDSound>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate sound");
        return false;
    }
    return true;
}

void SNDSound::Release( )
{
    if (!DropReference()) return;
    SNDSound *p = this;
    Memory::Delete(p);
}

}} // namespace Corvane::EngineCore
