#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

namespace Corvane { namespace EngineCore {

GFXPixelMap::~GFXPixelMap( )
{
    if (pTexture) pTexture->Release();
}

bool GFXPixelMap::Create( GFXPixelMap **ppOut )
{
    GFXPixelMap *p = Memory::New<GFXPixelMap>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate pixel map.");
        return false;
    }
    return true;
}

void GFXPixelMap::Release( )
{
    if (!DropReference()) return;
    GFXPixelMap *p = this;
    Memory::Delete(p);
}

}} // namespace Corvane::EngineCore
