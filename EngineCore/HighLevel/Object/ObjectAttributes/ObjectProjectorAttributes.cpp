#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectProjectorAttributes.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"

namespace Corvane { namespace EngineCore {

ObjectProjectorAttributes::ObjectProjectorAttributes( )
{
    oColor.SetR8G8B8A8(0x7F7F7FFFu);
    mProj.SetIdentity();
}

ObjectProjectorAttributes::~ObjectProjectorAttributes( )
{
    if (iMapType >= kMapTexture && iMapType <= kMapPixelMap && pMap) pMap->Release();
    pMap = nullptr;
    iMapType = kMapNone;
}

GFXTexture     *ObjectProjectorAttributes::GetMapAsTexture    ( ) const { return static_cast<GFXTexture *>(pMap); }
GFXTextureClip *ObjectProjectorAttributes::GetMapAsTextureClip( ) const { return static_cast<GFXTextureClip *>(pMap); }
GFXRenderMap   *ObjectProjectorAttributes::GetMapAsRenderMap  ( ) const { return static_cast<GFXRenderMap *>(pMap); }
MOVMovie       *ObjectProjectorAttributes::GetMapAsMovie      ( ) const { return static_cast<MOVMovie *>(pMap); }
GFXPixelMap    *ObjectProjectorAttributes::GetMapAsPixelMap   ( ) const { return static_cast<GFXPixelMap *>(pMap); }

bool ObjectProjectorAttributes::Load( File &oFile, uint8_t )
{
    return SkipSection(oFile);
}

bool ObjectProjectorAttributes::Save( File &oFile ) const
{
    return SaveEmptySection(oFile);
}

bool ObjectProjectorAttributes::ComputeBoundingBox( Box & ) const
{
    return false;
}

}} // namespace Corvane::EngineCore
