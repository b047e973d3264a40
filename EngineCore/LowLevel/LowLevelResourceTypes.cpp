/*
 * Binds each resource type of the low level to the static create function of its class, so the
 * factory can make an object from the type number alone. Class and function are template
 * arguments, fixed when this is compiled. A type added to the low level needs its own line here.
 */
#include "EngineCore/LowLevel/LowLevelResourceTypes.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrail.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureCube.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Sound/SNDMusic.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"

namespace Corvane { namespace EngineCore {

void LowLevelResourceTypes::Register( )
{
    using F = ResourceFactory;
    // MOVMovie::OnOpenStream asks the factory for this type and casts the result to GFXTexture
    // without a check, so the type and class must stay paired. It then gives the empty texture its
    // size and format through CreateFromMemory.
    F::SetCreateFunction(Resource::kTypeTexture,        F::CreateWith<GFXTexture, &GFXTexture::CreateEmpty>);
    F::SetCreateFunction(Resource::kTypeMesh,           F::CreateWith<GFXMesh, &GFXMesh::Create>);
    F::SetCreateFunction(Resource::kTypeMaterial,       F::CreateWith<GFXMaterial, &GFXMaterial::Create>);
    F::SetCreateFunction(Resource::kTypeFont,           F::CreateWith<GFXFont, &GFXFont::CreateStatic>);
    F::SetCreateFunction(Resource::kTypeSkeleton,       F::CreateWith<GFXSkeleton, &GFXSkeleton::Create>);
    F::SetCreateFunction(Resource::kTypeSound,          F::CreateWith<SNDSound, &SNDSound::Create>);
    F::SetCreateFunction(Resource::kTypeMusic,          F::CreateWith<SNDMusic, &SNDMusic::Create>);
    F::SetCreateFunction(Resource::kTypeParticleSystem, F::CreateWith<GFXParticleSystem, &GFXParticleSystem::Create>);
    // MOVMovie::Create shows the form of such a function: it stores the new object, or null when
    // memory runs out, through its pointer argument and returns whether it succeeded.
    F::SetCreateFunction(Resource::kTypeMovie,          F::CreateWith<MOVMovie, &MOVMovie::Create>);
    F::SetCreateFunction(Resource::kTypeTextureClip,    F::CreateWith<GFXTextureClip, &GFXTextureClip::Create>);
    F::SetCreateFunction(Resource::kTypeTrail,          F::CreateWith<GFXPolygonTrail, &GFXPolygonTrail::Create>);
    F::SetCreateFunction(Resource::kTypeTextureCube,    F::CreateWith<GFXTextureCube, &GFXTextureCube::Create>);
    F::SetCreateFunction(Resource::kTypeRenderMap,      F::CreateWith<GFXRenderMap, &GFXRenderMap::Create>);
    F::SetCreateFunction(Resource::kTypePixelMap,       F::CreateWith<GFXPixelMap, &GFXPixelMap::Create>);
}

}} // namespace Corvane::EngineCore
