/*
 * Walks a table that pairs each resource type number with a check for its C++ class, asks the
 * factory for a temporary resource of that type, and verifies both the reported type and the real
 * class. Each object is released before the next is made. Types without a class must yield null,
 * and at the end nothing may count as loaded.
 */
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/HighLevel/Hud/HUDCursor.h"
#include "EngineCore/HighLevel/Hud/HUDTemplate.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Terrain/TerrainHeightMap.h"
#include "EngineCore/HighLevel/Xml/XMLTemplate.h"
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
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

namespace {

// Turns a class into a plain function whose address fits in a table. The cast also succeeds for
// classes derived from T, and gives false for a null pointer.
template <class T> bool IsA( const Resource *p ) { return dynamic_cast<const T *>(p) != nullptr; }

} // namespace

// Every resource type is created as its own class, whichever layer the class lives in; the types
// without a class give nothing.
TEST(ResourceFactoryTest, EachTypeCreatesItsClass)
{
    struct Case { uint32_t iType; bool (*pIsClass)( const Resource * ); };
    // The loop covers just the types listed here, so a new resource type needs its own row to be
    // tested.
    const Case aCases[] = {
        { Resource::kTypeTexture,        IsA<GFXTexture> },
        { Resource::kTypeMesh,           IsA<GFXMesh> },
        { Resource::kTypeMaterial,       IsA<GFXMaterial> },
        { Resource::kTypeFont,           IsA<GFXFont> },
        { Resource::kTypeScript,         IsA<Script> },
        { Resource::kTypeXMLTemplate,    IsA<XMLTemplate> },
        { Resource::kTypeAIModel,        IsA<AIModel> },
        { Resource::kTypeAnimClip,       IsA<AnimClip> },
        { Resource::kTypeAnimBank,       IsA<AnimBank> },
        { Resource::kTypeSkeleton,       IsA<GFXSkeleton> },
        { Resource::kTypeSound,          IsA<SNDSound> },
        { Resource::kTypeMusic,          IsA<SNDMusic> },
        { Resource::kTypeParticleSystem, IsA<GFXParticleSystem> },
        { Resource::kTypeCursor,         IsA<HUDCursor> },
        { Resource::kTypeMovie,          IsA<MOVMovie> },
        { Resource::kTypeTextureClip,    IsA<GFXTextureClip> },
        { Resource::kTypeSoundBank,      IsA<SoundBank> },
        { Resource::kTypeHUDTemplate,    IsA<HUDTemplate> },
        { Resource::kTypeTrail,          IsA<GFXPolygonTrail> },
        { Resource::kTypeTextureCube,    IsA<GFXTextureCube> },
        { Resource::kTypeRenderMap,      IsA<GFXRenderMap> },
        { Resource::kTypeHeightMap,      IsA<TerrainHeightMap> },
        { Resource::kTypePixelMap,       IsA<GFXPixelMap> },
    };
    // One sandbox serves every case, so anything a case left loaded would still show in the final
    // count.
    VelmoTest::ResourceSandbox oSandbox;
    for (const Case &c : aCases)
    {
        Resource *p = oSandbox.Factory().CreateTemporaryResource(c.iType);
        // ASSERT leaves the test at once, because the lines below dereference p.
        ASSERT_NE(p, nullptr) << c.iType;
        EXPECT_EQ(p->GetType(), c.iType);
        // Checked apart from GetType, since an object could report the right number and still be
        // of the wrong class.
        EXPECT_TRUE(c.pIsClass(p)) << c.iType;
        // Gives up the reference received from the factory, so p must not be used after this.
        p->Release();
    }
    for (uint32_t iType : { uint32_t(Resource::kTypeNone), uint32_t(Resource::kTypeUnused), uint32_t(Resource::kTypeCount) })
        EXPECT_EQ(oSandbox.Factory().CreateTemporaryResource(iType), nullptr) << iType;
    // Temporary resources stay out of the loaded count, and the refused types must not have left
    // an entry either.
    EXPECT_EQ(oSandbox.LoadedCount(), 0u);
}
