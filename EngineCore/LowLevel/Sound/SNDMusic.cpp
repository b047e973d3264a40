#include "EngineCore/LowLevel/Sound/SNDMusic.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

bool SNDMusic::Create( SNDMusic **ppOut )
{
    SNDMusic *p = Memory::New<SNDMusic>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate music");
        return false;
    }
    return true;
}

void SNDMusic::Release( )
{
    if (!DropReference()) return;
    SNDMusic *p = this;
    Memory::Delete(p);
}

float SNDMusic::GetCursor( ) const
{
    SNDDevice *d = Kernel::GetInstance()->pSNDDevice;
    return (iStreamHandle != 0 && d != nullptr) ? d->StreamGetCursor(iStreamHandle) : 0.0f;
}

}} // namespace Corvane::EngineCore
