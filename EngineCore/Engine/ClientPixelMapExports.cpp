// The exported pixel-map functions. A host finds a loaded pixel map by name (the handle keeps one
// reference for good, so a map once handed out stays loaded) and writes it between lock and unlock.
// A null map gives the neutral result and writes nothing.

#include "EngineCore/Engine/VLMClient.h"

#include "EngineCore/Engine/ClientEngine.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

namespace {

GFXPixelMap *Map( void *p ) { return static_cast<GFXPixelMap *>(p); }

} // namespace

void *VLMClient_GetPixelMapHandle( const char *pName )
{
    ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    if (ClientEngine::GetInstance() == nullptr || pName == nullptr || pFactory == nullptr) return nullptr;
    const String sName(pName);
    if (GFXPixelMap::FindLoaded(sName) == nullptr) return nullptr;
    // Loaded already: the factory hands it out with one more reference, which is never given back.
    return pFactory->GetResource(Resource::kTypePixelMap, sName);
}

bool VLMClient_LockPixelMap( void *p )
{
    return p != nullptr && Map(p)->Lock();
}

uint16_t VLMClient_GetPixelMapWidth( void *p )
{
    return p ? Map(p)->GetWidth() : 0;
}

uint16_t VLMClient_GetPixelMapHeight( void *p )
{
    return p ? Map(p)->GetHeight() : 0;
}

void VLMClient_GetPixelMapPixel( void *p, uint16_t x, uint16_t y, uint8_t *pRed, uint8_t *pGreen, uint8_t *pBlue, uint8_t *pAlpha )
{
    if (p == nullptr) return;
    // Outside the map the four outputs get 0 and nothing is read.
    const GFXPixelMap *m = Map(p);
    const bool bInside = x < m->GetWidth() && y < m->GetHeight() && m->GetPixels().GetCount() == uint32_t(m->GetWidth()) * m->GetHeight();
    const uint8_t *q = bInside ? m->GetPixelBytes() + (size_t(y) * m->GetWidth() + x) * 4 : nullptr;
    if (pRed) *pRed = q ? q[0] : 0;
    if (pGreen) *pGreen = q ? q[1] : 0;
    if (pBlue) *pBlue = q ? q[2] : 0;
    if (pAlpha) *pAlpha = q ? q[3] : 0;
}

void VLMClient_SetPixelMapPixel( void *p, uint16_t x, uint16_t y, uint8_t iRed, uint8_t iGreen, uint8_t iBlue, uint8_t iAlpha )
{
    if (p == nullptr) return;
    GFXColor c;
    c.SetR8G8B8A8((uint32_t(iRed) << 24) | (uint32_t(iGreen) << 16) | (uint32_t(iBlue) << 8) | iAlpha);
    Map(p)->SetPixel(x, y, c);
}

void VLMClient_SetPixelMapPixels( void *p, const uint8_t *pPixels )
{
    // Only while locked: the whole map becomes dirty (the map ignores it otherwise).
    if (p != nullptr && pPixels != nullptr) Map(p)->SetPixels(pPixels);
}

void VLMClient_UnlockPixelMap( void *p )
{
    if (p != nullptr) Map(p)->Unlock(true);
}
