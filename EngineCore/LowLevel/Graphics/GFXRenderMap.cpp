#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

namespace Corvane { namespace EngineCore {

// ---------------------------------------------------------------------------------------------
// Lifetime

GFXRenderMap::GFXRenderMap( ) : Resource(kTypeRenderMap)
{
    iFlags = kFlagSavable;
    if (ResourceFactory *pFactory = GetFactory())
        pColorTexture = static_cast<GFXTexture *>(pFactory->CreateTemporaryResource(kTypeTexture));
}

GFXRenderMap::~GFXRenderMap( )
{
    if (pColorTexture) pColorTexture->Release();
    if (pDepthTexture) pDepthTexture->Release();
}

bool GFXRenderMap::Create( GFXRenderMap **ppOut )
{
    GFXRenderMap *p = Memory::New<GFXRenderMap>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate render map.");
        return false;
    }
    return true;
}

void GFXRenderMap::Release( )
{
    if (!DropReference()) return;
    GFXRenderMap *p = this;
    Memory::Delete(p);
}

// ---------------------------------------------------------------------------------------------
// Size

uint16_t GFXRenderMap::FloorPowerOfTwo( uint16_t n )
{
    if (n == 0) return 1;
    if ((n & (n - 1)) == 0) return n;
    uint32_t p = 2;
    while (p < n) p <<= 1;
    return uint16_t(p >> 1);
}

uint16_t GFXRenderMap::ComputeSide( uint16_t w, uint16_t h ) const
{
    uint16_t s = iDesiredWidth;
    for (uint16_t v : { FloorPowerOfTwo(w), iDesiredHeight, FloorPowerOfTwo(h) })
        if (v < s) s = v;
    return s;
}

// ---------------------------------------------------------------------------------------------
// Files

bool GFXRenderMap::Load( )
{
    File oFile;
    uint8_t iVersion = 0;
    if (!OpenForLoadAndCheckHeader(oFile, iVersion, kFileVersion)) return false;
    unsigned int iReadFlags = 0;
    unsigned short iWidth = 0, iHeight = 0;
    oFile >> iReadFlags >> iWidth >> iHeight;
    iFlagsWord = iReadFlags;
    iDesiredWidth = iWidth;
    iDesiredHeight = iHeight;
    oFile.Close();
    return true;
}

bool GFXRenderMap::Save( )
{
    File oFile;
    if (!OpenForSaveAndSaveHeader(oFile, kFileVersion)) return false;
    oFile << (unsigned int)iFlagsWord << (unsigned short)iDesiredWidth << (unsigned short)iDesiredHeight;
    oFile.Close();
    return true;
}

}} // namespace Corvane::EngineCore
