#include "tools/lib/DemoScene.h"

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "tools/lib/OggVorbisWriter.h"
#include "tools/lib/SceneWriter.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

using namespace Corvane::EngineCore;
namespace fs = std::filesystem;

namespace Corvane { namespace Tools {

namespace {

constexpr float kDropBoxSize = 0.5f;                                // metres along each side

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

// A picture drawn by code: w x h pixels of n bytes (RGB or RGBA), top row first
struct Picture
{
    uint32_t iWidth, iHeight, iBytes;
    std::vector<uint8_t> a;
    Picture( uint32_t w, uint32_t h, uint32_t n ) : iWidth(w), iHeight(h), iBytes(n), a(size_t(w) * h * n, 0) { }
    void Set( uint32_t x, uint32_t y, uint32_t iRGBA )
    {
        uint8_t *p = &a[(size_t(y) * iWidth + x) * iBytes];
        p[0] = uint8_t(iRGBA >> 24); p[1] = uint8_t(iRGBA >> 16); p[2] = uint8_t(iRGBA >> 8);
        if (iBytes == 4) p[3] = uint8_t(iRGBA);
    }
};

Picture Checker( )
{
    Picture o(64, 64, 3);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) o.Set(x, y, (((x / 8) ^ (y / 8)) & 1) ? 0xE0E0E0FFu : 0x404850FFu);
    return o;
}

Picture Gradient( )
{
    Picture o(64, 64, 3);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            o.Set(x, y, (uint32_t(x * 4) << 24) | (uint32_t(y * 4) << 16) | (uint32_t(255 - x * 2) << 8) | 0xFFu);
    return o;
}

// A sky box face: its own colour, and a white bar along its top rows so that up and down differ
Picture SkyFace( uint32_t iRGB )
{
    Picture o(32, 32, 3);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) o.Set(x, y, y < 4 ? 0xFFFFFFFFu : ((iRGB << 8) | 0xFFu));
    return o;
}

// A pane: a frame of opaque green around a half-transparent middle, with a fully clear hole that
// alpha testing cuts out
Picture Pane( )
{
    Picture o(32, 32, 4);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
        {
            const bool bFrame = x < 3 || y < 3 || x > 28 || y > 28;
            const bool bHole  = x > 11 && x < 20 && y > 11 && y < 20;
            o.Set(x, y, bFrame ? 0x30C040FFu : bHole ? 0xFFFFFF00u : 0x80C0FF80u);
        }
    return o;
}

// Grass: a few blades, light at their tips, on a clear ground that alpha testing cuts out
Picture Grass( )
{
    Picture o(32, 32, 4);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) o.Set(x, y, 0x00000000u);
    static const uint32_t kBlades[5][2] = { { 4, 20 }, { 10, 8 }, { 16, 2 }, { 22, 10 }, { 27, 16 } };   // base column, top row
    for (const auto &b : kBlades)
        for (uint32_t y = b[1]; y < 32; ++y)
        {
            const uint32_t w = 1 + (y - b[1]) * 2 / (32 - b[1]);    // wider toward the ground
            const uint32_t g = 110 + (31 - y) * 4;                  // lighter toward the tip
            for (uint32_t x = b[0] - w / 2; x <= b[0] + w / 2 && x < 32; ++x) o.Set(x, y, (0x40u << 24) | (g << 16) | (0x30u << 8) | 0xFFu);
        }
    return o;
}

class Builder
{
public:
    Builder( const std::string &sWork, std::string &sError ) : sWork(sWork), sError(sError) { }
   ~Builder( )
    {
        for (auto &p : aTextures)  p.second->Release();
        for (auto &p : aMeshes)    p.second->Release();
        for (auto &p : aMaterials) p.second->Release();
    }

    bool Fail( const std::string &s ) { if (sError.empty()) sError = s; return false; }

    bool Texture( const char *pName, const Picture &o, bool bJpeg )
    {
        const std::string sPath = sWork + "/Resources/Textures/" + pName + (bJpeg ? ".jpg" : ".tga");
        const bool bWritten = bJpeg ? ImageUtils::WriteJPG(sPath.c_str(), o.iWidth, o.iHeight, o.iBytes, o.a.data(), 95, false)
                                    : ImageUtils::WriteTGA(sPath.c_str(), o.iWidth, o.iHeight, o.iBytes, o.a.data(), false, false);
        if (!bWritten) return Fail("cannot write " + sPath);
        Resource *r = Kernel::GetInstance()->pResourceFactory->CreatePersistantResource(Resource::kTypeTexture, String(pName));
        if (r == nullptr) return Fail(std::string("cannot create texture ") + pName);
        aTextures[pName] = static_cast<GFXTexture *>(r);
        return true;
    }

    template<class F> bool Mesh( const char *pName, F fGenerate )
    {
        Resource *r = Kernel::GetInstance()->pResourceFactory->CreatePersistantResource(Resource::kTypeMesh, String(pName));
        if (r == nullptr) return Fail(std::string("cannot create mesh ") + pName);
        GFXMesh *m = static_cast<GFXMesh *>(r);
        aMeshes[pName] = m;
        GFXMeshSubset *s = m->CreateSubset();
        if (s == nullptr || !fGenerate(*GFXMeshGenerator::GetInstance(), s)) return Fail(std::string("cannot generate mesh ") + pName);
        m->ComputeBoundingVolumes();
        if (!m->Save()) return Fail(std::string("cannot save mesh ") + pName);
        return true;
    }

    GFXMaterial *Material( const char *pName )
    {
        Resource *r = Kernel::GetInstance()->pResourceFactory->CreatePersistantResource(Resource::kTypeMaterial, String(pName));
        if (r == nullptr) { Fail(std::string("cannot create material ") + pName); return nullptr; }
        GFXMaterial *m = static_cast<GFXMaterial *>(r);
        aMaterials[pName] = m;
        m->SetUseDepthTest(true);
        m->SetUseFog(false);
        // Textures blend between their mip levels: the checkered ground seen at a grazing angle
        // stays smooth toward the horizon instead of breaking into stripes
        m->SetTextureFilteringMode(GFXMaterial::kTextureFilteringModeTrilinear);
        return m;
    }

    bool SaveMaterials( )
    {
        for (auto &p : aMaterials) if (!p.second->Save()) return Fail("cannot save material " + p.first);
        return true;
    }

    // At v, turned by the angles (radians; a positive angle about x turns the view down), and
    // visible (new objects are not)
    static void Place( Object *p, const Vector3 &v, const Vector3 &vAngles = Vector3(0.0f) )
    {
        p->SetVisible(true);
        p->GetTransform().SetTranslation(v, Transform::kParentSpace);
        Quaternion q;
        q.SetAngles(vAngles.x, vAngles.y, vAngles.z);
        p->GetTransform().SetRotation(q, Transform::kParentSpace);
    }

    // iMoreTypes: more attributes, such as a collider (the shape's mesh becomes static collision geometry)
    bool Shape( Scene &oScene, const char *pMesh, const char *pMaterial, const Vector3 &v, const Vector3 &vAngles = Vector3(0.0f),
                uint32_t iMoreTypes = 0 )
    {
        Object *p = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeShape | iMoreTypes, 0);
        if (p == nullptr) return Fail("out of memory");
        ObjectShapeAttributes *s = p->GetShapeAttributes();
        bool bOk = s && s->CreateMeshInstance(aMeshes[pMesh]);
        if (bOk) s->GetMeshInstance()->SetMaterial(0, aMaterials[pMaterial]);
        Place(p, v, vAngles);
        bOk = bOk && oScene.AddObject(p);
        p->Release();
        return bOk || Fail(std::string("cannot add a shape of ") + pMesh);
    }

    bool Light( Scene &oScene, uint16_t iType, uint32_t iColor, bool bShadows, const Vector3 &v, const Vector3 &vAngles )
    {
        Object *p = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeLight, 0);
        if (p == nullptr) return Fail("out of memory");
        ObjectLightAttributes *l = p->GetLightAttributes();
        l->SetType(iType);
        l->SetColor(Color(iColor));
        l->SetActive(true);
        l->SetDynamic(true);
        l->ProjectDynamicShadows(bShadows);
        Place(p, v, vAngles);
        const bool bOk = oScene.AddObject(p);
        p->Release();
        return bOk || Fail("cannot add a light");
    }

    std::map<std::string, GFXTexture *>  aTextures;
    std::map<std::string, GFXMesh *>     aMeshes;
    std::map<std::string, GFXMaterial *> aMaterials;

private:
    const std::string sWork;
    std::string &sError;
};

bool Assets( Builder &b )
{
    // Textures: one of them through the JPEG writer
    static const struct { const char *pName; uint32_t iRGB; } kSky[6] = {
        { "DemoSkyPosX", 0xC04040 }, { "DemoSkyNegX", 0x40C040 }, { "DemoSkyPosY", 0x4060E0 },
        { "DemoSkyNegY", 0x806040 }, { "DemoSkyPosZ", 0xC0C040 }, { "DemoSkyNegZ", 0x40C0C0 },
    };
    if (!b.Texture("DemoChecker", Checker(), false) || !b.Texture("DemoGradient", Gradient(), true) ||
        !b.Texture("DemoPane", Pane(), false) || !b.Texture("DemoGrass", Grass(), false))
        return false;
    for (const auto &f : kSky) if (!b.Texture(f.pName, SkyFace(f.iRGB), false)) return false;

    // Meshes
    const Vector3 vZero(0.0f);
    if (!b.Mesh("DemoGround", [&]( GFXMeshGenerator &g, GFXMeshSubset *s )
                { return g.GeneratePlane(s, vZero, Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), 12.0f, 12.0f, 2.0f); }) ||
        !b.Mesh("DemoBox", [&]( GFXMeshGenerator &g, GFXMeshSubset *s ) { return g.GenerateBox(s, Vector3(1.0f), vZero); }) ||
        !b.Mesh("DemoSphere", [&]( GFXMeshGenerator &g, GFXMeshSubset *s ) { return g.GenerateSphere(s, vZero, 0.75f, 24); }) ||
        !b.Mesh("DemoTorus", [&]( GFXMeshGenerator &g, GFXMeshSubset *s ) { return g.GenerateTorus(s, 0.6f, 0.2f, 24, 12); }) ||
        !b.Mesh("DemoPaneMesh", [&]( GFXMeshGenerator &g, GFXMeshSubset *s )
                { return g.GeneratePlane(s, vZero, Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 1.5f, 1.5f, 1.5f); }) ||
        !b.Mesh("DemoDropBox", [&]( GFXMeshGenerator &g, GFXMeshSubset *s ) { return g.GenerateBox(s, Vector3(kDropBoxSize), vZero); }) ||
        !b.Mesh("DemoTree", [&]( GFXMeshGenerator &g, GFXMeshSubset *s )
                { return g.GenerateCone(s, 0.9f, 3.0f, Vector3(0.0f, 1.0f, 0.0f), vZero, 12, 1, true); }))
        return false;

    // Materials: lit opaque (two), transparent, emissive, alpha-tested
    GFXMaterial *m = b.Material("DemoGround");
    if (m == nullptr) return false;
    m->SetDiffuse(Color(0xFFFFFFFF)); m->SetAmbient(Color(0xFFFFFFFF));
    m->SetUseDepthWrite(true); m->SetDynLightingReceiver(true); m->SetDynLightingShadowReceiver(true);
    m->SetEffectMap0Texture(b.aTextures["DemoChecker"]);

    if ((m = b.Material("DemoLit")) == nullptr) return false;
    m->SetDiffuse(Color(0xFFFFFFFF)); m->SetAmbient(Color(0xFFFFFFFF)); m->SetSpecular(Color(0x404040FF)); m->SetShininess(0.3f);
    m->SetUseDepthWrite(true); m->SetDynLightingReceiver(true); m->SetDynLightingShadowCaster(true); m->SetDynLightingShadowReceiver(true);
    m->SetEffectMap0Texture(b.aTextures["DemoGradient"]);

    if ((m = b.Material("DemoRed")) == nullptr) return false;
    m->SetDiffuse(Color(0xD03020FF)); m->SetAmbient(Color(0xD03020FF));
    m->SetUseDepthWrite(true); m->SetDynLightingReceiver(true); m->SetDynLightingShadowCaster(true); m->SetDynLightingShadowReceiver(true);

    if ((m = b.Material("DemoGlass")) == nullptr) return false;
    m->SetDiffuse(Color(0x80C0FFFF)); m->SetAmbient(Color(0x80C0FFFF)); m->SetOpacity(0.5f);
    m->SetDoubleSided(true); m->SetDynLightingReceiver(true);
    m->SetEffectMap0Texture(b.aTextures["DemoPane"]);

    if ((m = b.Material("DemoGlow")) == nullptr) return false;
    m->SetEmissive(Color(0xFFC040FF)); m->SetDiffuse(Color(0x000000FF));
    m->SetUseDepthWrite(true); m->SetDynLightingShadowCaster(true);

    if ((m = b.Material("DemoLeaf")) == nullptr) return false;
    m->SetDiffuse(Color(0xFFFFFFFF)); m->SetAmbient(Color(0xFFFFFFFF));
    m->SetUseDepthWrite(true); m->SetDoubleSided(true); m->SetDynLightingReceiver(true); m->SetDynLightingShadowCaster(true);
    m->SetUseAlphaTest(true); m->SetAlphaRef(0.5f);
    m->SetEffectMap0Texture(b.aTextures["DemoPane"]);

    if ((m = b.Material("DemoFoliage")) == nullptr) return false;
    m->SetDiffuse(Color(0x2F6A2AFF)); m->SetAmbient(Color(0x2F6A2AFF));
    m->SetUseDepthWrite(true); m->SetDynLightingReceiver(true); m->SetDynLightingShadowReceiver(true);
    return b.SaveMaterials();
}

bool Objects( Builder &b, Scene &s )
{
    s.SetAmbientColor(Color(0x404858FF));
    s.SetBackgroundColor(Color(0x203040FF));
    s.SetShadowAmbientColor(Color(0x202028FF));
    s.SetSkyBoxColor(Color(0xFFFFFFFF));
    s.SetSkyBoxTexturePositiveX(b.aTextures["DemoSkyPosX"]);
    s.SetSkyBoxTextureNegativeX(b.aTextures["DemoSkyNegX"]);
    s.SetSkyBoxTexturePositiveY(b.aTextures["DemoSkyPosY"]);
    s.SetSkyBoxTextureNegativeY(b.aTextures["DemoSkyNegY"]);
    s.SetSkyBoxTexturePositiveZ(b.aTextures["DemoSkyPosZ"]);
    s.SetSkyBoxTextureNegativeZ(b.aTextures["DemoSkyNegZ"]);

    // The ground plate is a collider too: dropped boxes land on it
    return b.Shape(s, "DemoGround", "DemoGround", Vector3(0.0f), Vector3(0.0f), Object::kTypeCollider) &&
           b.Shape(s, "DemoBox", "DemoLit", Vector3(-2.5f, 0.5f, 0.0f)) &&
           b.Shape(s, "DemoBox", "DemoRed", Vector3(-1.0f, 0.5f, 1.5f), Vector3(0.0f, 0.5f, 0.0f)) &&
           b.Shape(s, "DemoBox", "DemoLit", Vector3(-2.5f, 1.5f, 0.0f), Vector3(0.0f, 0.8f, 0.0f)) &&
           b.Shape(s, "DemoSphere", "DemoRed", Vector3(1.0f, 0.75f, 0.0f)) &&
           b.Shape(s, "DemoTorus", "DemoGlow", Vector3(3.0f, 1.0f, -1.5f), Vector3(1.2f, 0.0f, 0.0f)) &&
           b.Shape(s, "DemoPaneMesh", "DemoLeaf", Vector3(2.5f, 0.75f, 1.5f)) &&
           b.Shape(s, "DemoPaneMesh", "DemoGlass", Vector3(-0.5f, 1.0f, 3.0f)) &&
           b.Shape(s, "DemoPaneMesh", "DemoGlass", Vector3(0.25f, 1.25f, 3.5f)) &&
           b.Light(s, ObjectLightAttributes::kTypeDirectional, 0xFFF0E0FF, true, Vector3(0.0f, 8.0f, 4.0f), Vector3(1.0f, 0.4f, 0.0f)) &&
           b.Light(s, ObjectLightAttributes::kTypePoint, 0x60A0FFFF, false, Vector3(2.0f, 2.0f, 2.0f), Vector3(0.0f));
}

// A shape of one mesh and material saved as the object model pName (fnMore adds to the object
// first); the caller releases it. Null, with the reason, when it cannot be made.
ObjectModel *ShapeModel( Builder &b, const char *pMesh, const char *pMaterial, const char *pName,
                         const std::function<bool( Object & )> &fnMore = nullptr )
{
    Kernel *k = Kernel::GetInstance();
    Object *p = k->GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
    if (p == nullptr) { b.Fail("out of memory"); return nullptr; }
    ObjectShapeAttributes *s = p->GetShapeAttributes();
    bool bOk = s && s->CreateMeshInstance(b.aMeshes[pMesh]) && (!fnMore || fnMore(*p));
    if (bOk) s->GetMeshInstance()->SetMaterial(0, b.aMaterials[pMaterial]);
    ObjectModel *m = bOk ? k->GetObjectModelFactory()->CreateObjectModel(Object::kTypeShape) : nullptr;
    bOk = m && m->UpdateDefaultObject(p);
    p->Release();
    if (bOk)
    {
        m->SetName(String(pName));
        bOk = m->SaveToDisk();
    }
    if (!bOk)
    {
        if (m) m->Release();
        b.Fail(std::string("cannot save the model ") + pName);
        return nullptr;
    }
    return m;
}

// The tree that the terrain's model layer places: a cone, saved as the object model DemoTree
ObjectModel *TreeModel( Builder &b )
{
    return ShapeModel(b, "DemoTree", "DemoFoliage", DemoScene::kTreeModelName);
}

// Around and under the ground plate: 4 x 4 chunks of 16 m, at least half a metre below the plate
// where it lies (grass blades stay hidden under it) and rising gently toward the back, so that the
// wide, low camera sees terrain beside the plate and up to the horizon rather than sky. Streamed
// albedo maps per tree node, grass and trees; the origin keeps every tree off the plate and off the
// camera's line of sight to the objects (anchors are placed by a fixed sequence).
bool AddTerrain( Builder &b, Scene &s, const std::string &sWorkFolder, std::string &sError )
{
    ObjectModel *pTree = TreeModel(b);
    if (pTree == nullptr) return false;
    SceneWriter::TerrainOptions o;
    o.iChunksX = 4; o.iChunksZ = 4;
    o.fWidth = 16.0f; o.iVertices = 17; o.fRelief = 1.0f;
    o.aOrigin[0] = -28.0f; o.aOrigin[1] = -2.3f; o.aOrigin[2] = -49.0f;
    o.aSlope[1] = -0.08f;
    o.sMaps = DemoScene::kTerrainMapName;
    o.pGrassTexture = b.aTextures["DemoGrass"];
    o.oGrass.iCount = 150; o.oGrass.fViewDistance = 30.0f; o.oGrass.aSize[0] = 0.6f; o.oGrass.aSize[1] = 0.5f;
    o.oGrass.iColor = 0xA0D080FFu;
    o.pModel = pTree;
    o.oModels.iCount = 2; o.oModels.fViewDistance = 90.0f;
    const bool bOk = SceneWriter::AddTerrain(s, o, sWorkFolder, sError);
    pTree->Release();
    return bOk;
}

// The camera that the default user plays with, framing the scene from the front and above
bool CameraModel( Builder &b, Game &oGame )
{
    Kernel *k = Kernel::GetInstance();
    Object *p = k->GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
    if (p == nullptr) return b.Fail("out of memory");
    if (ObjectCameraAttributes *c = p->GetCameraAttributes()) c->SetFov(0.9f);
    ObjectModel *m = k->GetObjectModelFactory()->CreateObjectModel(Object::kTypeCamera);
    bool bOk = m && m->UpdateDefaultObject(p);
    p->Release();
    if (bOk)
    {
        m->SetName(String(DemoScene::kCameraModelName));
        Builder::Place(m->GetDefaultObject(), Vector3(0.0f, 1.9f, 4.6f), Vector3(0.3f, 0.0f, 0.0f));
        bOk = m->SaveToDisk();
        if (bOk) oGame.SetDefaultPlayerMainCameraModel(m);
    }
    if (m) m->Release();
    return bOk || b.Fail("cannot save the camera model");
}

// The HUD's font: a dynamic font that keeps the TrueType file's bytes; the player draws its glyphs
// with FreeType when it first needs them
bool Font( Builder &b, const std::string &sFontFile )
{
    if (!std::ifstream(sFontFile, std::ios::binary))
        return b.Fail("cannot read the font file " + sFontFile + " (Debian's fonts-dejavu-core has it)");
    Resource *r = Kernel::GetInstance()->pResourceFactory->CreatePersistantResource(Resource::kTypeFont, String(DemoScene::kFontName));
    if (r == nullptr) return b.Fail("cannot create the font");
    GFXFont *f = static_cast<GFXFont *>(r);
    f->SetType(GFXFont::kFontTypeDynamic);
    // The bytes are kept whatever the face does: without a graphics device here its first glyph
    // page cannot be made, which is not worth a warning
    const bool bEnabled = Log::IsEnabled();
    Log::Enable(false);
    f->DynamicFontImportData(String(sFontFile.c_str()));
    Log::Enable(bEnabled);
    const bool bOk = f->Save();
    f->Release();
    return bOk || b.Fail("cannot save the font");
}

// Sounds drawn by code, 22050 samples a second, mono
constexpr uint32_t kSoundRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

// The hit: a low tone with two overtones, dying away in a quarter of a second
std::vector<float> HitSound( )
{
    std::vector<float> a(kSoundRate * 3 / 10);
    for (size_t i = 0; i < a.size(); ++i)
    {
        const double t = double(i) / kSoundRate;
        const double v = std::sin(kTwoPi * 220.0 * t) + 0.5 * std::sin(kTwoPi * 440.0 * t) + 0.25 * std::sin(kTwoPi * 660.0 * t);
        a[i] = float(0.45 * std::min(1.0, t / 0.002) * std::exp(-18.0 * t) * v);
    }
    return a;
}

// The music: 8 s that loop, a slow arpeggio of quarter-second notes over a soft low drone
std::vector<float> Music( )
{
    static const int kNotes[32] = { 0, 3, 5, 7, 10, 7, 5, 3,  0, 3, 5, 7, 12, 10, 7, 5,
                                    -2, 2, 5, 9, 10, 9, 5, 2,  -4, 0, 3, 7, 8, 7, 3, 0 };  // semitones from A 220 Hz
    const size_t iNote = kSoundRate / 4;
    std::vector<float> a(iNote * 32);
    for (size_t i = 0; i < a.size(); ++i)
    {
        const double t = double(i % iNote) / kSoundRate, fLength = double(iNote) / kSoundRate;
        const double f = 220.0 * std::pow(2.0, kNotes[i / iNote] / 12.0);
        const double fNote = std::exp(-6.0 * t) * (1.0 - t / fLength) * std::min(1.0, t / 0.005) * std::sin(kTwoPi * f * t);
        const double fDrone = std::sin(kTwoPi * 55.0 * double(i) / kSoundRate);    // whole periods in 8 s: the loop joins
        a[i] = float(0.3 * fNote + 0.1 * fDrone);
    }
    return a;
}

bool WriteFile( Builder &b, const std::string &sPath, const std::string &sBytes )
{
    std::ofstream f(sPath, std::ios::binary | std::ios::trunc);
    f.write(sBytes.data(), std::streamsize(sBytes.size()));
    return (!sBytes.empty() && f) || b.Fail("cannot write " + sPath);
}

// Sound and music resources are the Ogg Vorbis files themselves; the sound bank names the hit as
// its sound 0
SoundBank *Sounds( Builder &b, const std::string &sWorkFolder )
{
    std::error_code e;
    for (const char *p : { "Resources/Sounds", "Resources/Musics", "Resources/SoundBanks" }) fs::create_directories(fs::path(sWorkFolder) / p, e);
    if (!WriteFile(b, sWorkFolder + "/Resources/Sounds/" + DemoScene::kHitSoundName + ".snd", OggVorbisWriter::Encode(HitSound(), kSoundRate, 0.2f)) ||
        !WriteFile(b, sWorkFolder + "/Resources/Musics/" + DemoScene::kMusicName + ".mus", OggVorbisWriter::Encode(Music(), kSoundRate, 0.0f)))
        return nullptr;
    ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
    SNDSound *pHit = static_cast<SNDSound *>(f->CreatePersistantResource(Resource::kTypeSound, String(DemoScene::kHitSoundName)));
    SoundBank *pBank = static_cast<SoundBank *>(f->CreatePersistantResource(Resource::kTypeSoundBank, String(DemoScene::kDropBoxModelName)));
    const bool bOk = pHit && pBank && pBank->SetSound(0, pHit) && pBank->Save();
    if (pHit) pHit->Release();
    if (!bOk)
    {
        if (pBank) pBank->Release();
        b.Fail("cannot save the sound bank");
        return nullptr;
    }
    return pBank;
}

// The box that the game drops: a shape that plays the sounds of its bank. The script gives it its
// rigid body when it drops it.
bool DropBoxModel( Builder &b, SoundBank &oBank )
{
    ObjectModel *m = ShapeModel(b, "DemoDropBox", "DemoLit", DemoScene::kDropBoxModelName, [&]( Object &o )
    {
        Builder::Place(&o, Vector3(0.0f));                          // visible
        if (!o.CreateSoundController()) return false;
        o.GetSoundController()->SetSoundBank(&oBank);
        return true;
    });
    if (m) m->Release();
    return m != nullptr;
}

} // namespace

bool DemoScene::Author( const std::string &sWorkFolder, const std::string &sFontFile, Game &oGame, std::string &sError )
{
    std::error_code e;
    for (const char *p : { "Resources/Textures", "Resources/Meshes", "Resources/Materials", "Resources/Fonts", "Models", "Scenes" })
        fs::create_directories(fs::path(sWorkFolder) / p, e);
    if (e) { sError = "cannot create the asset folders"; return false; }

    Builder b(sWorkFolder, sError);
    if (!Assets(b) || !Font(b, sFontFile)) return false;
    SoundBank *pBank = Sounds(b, sWorkFolder);
    if (pBank == nullptr) return false;
    const bool bBox = DropBoxModel(b, *pBank);
    pBank->Release();
    if (!bBox) return false;
    SceneFactory *f = Kernel::GetInstance()->GetSceneFactory();
    Scene *s = f ? f->CreatePersistantScene(String(kSceneName)) : nullptr;
    if (s == nullptr) return b.Fail("cannot create the scene");
    bool bOk = Objects(b, *s) && AddTerrain(b, *s, sWorkFolder, sError) && (s->Save() || b.Fail("cannot save the scene"));
    s->Release();
    if (!bOk) return false;
    oGame.AddReferencedScene(String(kSceneName), 0);
    return CameraModel(b, oGame);
}

}} // namespace Corvane::Tools
