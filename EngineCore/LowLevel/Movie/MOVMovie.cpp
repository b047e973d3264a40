#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

namespace Corvane { namespace EngineCore {

MOVMovie::~MOVMovie( )
{
    if (pTexture) pTexture->Release();
}

bool MOVMovie::Create( MOVMovie **ppOut )
{
    MOVMovie *p = Memory::New<MOVMovie>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate movie.");
        return false;
    }
    return true;
}

void MOVMovie::Release( )
{
    if (!DropReference()) return;
    MOVMovie *p = this;
    Memory::Delete(p);
}

}} // namespace Corvane::EngineCore
