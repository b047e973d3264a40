#pragma once
// Named resources for the shape look tests, made in the world's factory (one reference each, kept
// in the map until Release): textures "Bark", "Shine", clip "Ripples", render map "Mirror", pixel map
// "Canvas", movies "Reel" and "Reel2"; materials "Wood" (effect map 0 "Bark", normal map "Ripples",
// specular map "Shine", emissive bytes 204, 51, 0, 255), "Screen" (effect map 0 "Reel"), "Pool"
// (effect map 0 "Canvas", effect map 1 "Mirror") and "Glass" (the frame buffer).

#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"

#include <map>
#include <string>

namespace ShapeLookFixtures {

using namespace Corvane::EngineCore;

class Resources
{
public:
    bool Make( )
    {
        GFXTexture *pBark = Add<GFXTexture>(Resource::kTypeTexture, "Bark");
        GFXTexture *pShine = Add<GFXTexture>(Resource::kTypeTexture, "Shine");
        GFXTextureClip *pRipples = Add<GFXTextureClip>(Resource::kTypeTextureClip, "Ripples");
        GFXRenderMap *pMirror = Add<GFXRenderMap>(Resource::kTypeRenderMap, "Mirror");
        GFXPixelMap *pCanvas = Add<GFXPixelMap>(Resource::kTypePixelMap, "Canvas");
        MOVMovie *pReel = Add<MOVMovie>(Resource::kTypeMovie, "Reel");
        MOVMovie *pReel2 = Add<MOVMovie>(Resource::kTypeMovie, "Reel2");
        GFXMaterial *pWood = Add<GFXMaterial>(Resource::kTypeMaterial, "Wood");
        GFXMaterial *pScreen = Add<GFXMaterial>(Resource::kTypeMaterial, "Screen");
        GFXMaterial *pPool = Add<GFXMaterial>(Resource::kTypeMaterial, "Pool");
        GFXMaterial *pGlass = Add<GFXMaterial>(Resource::kTypeMaterial, "Glass");
        if (!(pBark && pShine && pRipples && pMirror && pCanvas && pReel && pReel2 && pWood && pScreen && pPool && pGlass)) return false;
        pWood->SetEffectMap0Texture(pBark);
        pWood->SetNormalMapTextureClip(pRipples);
        pWood->SetSpecularMapTexture(pShine);
        GFXColor c;
        c.SetR8G8B8A8(0xCC3300FFu);
        pWood->SetEmissive(c);
        pScreen->SetEffectMap0Movie(pReel);
        pPool->SetEffectMap0PixelMap(pCanvas);
        pPool->SetEffectMap1RenderMap(pMirror);
        pGlass->SetEffectMap0UseFramebuffer(true);
        return true;
    }
    void Release( )
    {
        for (auto &e : oMade) e.second->Release();
        oMade.clear();
    }
    Resource *At( const char *pName ) const                 { return oMade.at(pName); }

private:
    template<class T> T *Add( uint32_t iType, const char *pName )
    {
        ResourceFactory *f = Resource::GetFactory();
        Resource *r = f ? f->CreatePersistantResource(iType, String(pName)) : nullptr;
        if (r) oMade[pName] = r;
        return static_cast<T *>(r);
    }

    std::map<std::string, Resource *> oMade;
};

} // namespace ShapeLookFixtures
