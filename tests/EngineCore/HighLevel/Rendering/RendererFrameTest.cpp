#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Rendering/RendererEffectManager.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Rendering/RendererReflectionManager.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Plane.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/RendererFixture.h"
#include "support/TerrainChunkFixture.h"

#include <string>
#include <vector>

namespace Corvane { namespace EngineCore {

// Stands for a manager whose allocation failed: it is left null
class RendererTestAccess
{
public:
    static void DropManager( Renderer *r, int i )
    {
        switch (i)
        {
        case 0: Memory::Delete(r->pEffectManager); r->pEffectManager = nullptr; break;
        case 1: Memory::Delete(r->pShadowManager); r->pShadowManager = nullptr; break;
        case 2: Memory::Delete(r->pHUDManager); r->pHUDManager = nullptr; break;
        case 3: Memory::Delete(r->pOcclusionManager); r->pOcclusionManager = nullptr; break;
        default: Memory::Delete(r->pReflectionManager); r->pReflectionManager = nullptr; break;
        }
    }
};

}} // namespace Corvane::EngineCore

using namespace Corvane::EngineCore;

namespace {

using Names = std::vector<std::string>;

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

// The frame's own calls: the steps, the 2D shapes and the camera pass's device state
Names FrameCalls( const GFXRecordingDevice &rec )
{
    return Journal::Only(rec.Texts(), { "BeginScene", "EndScene", "BlendColor", "Draw2DBegin", "Draw2DEnd", "Draw2DRectangle",
                                        "SetViewMatrix", "SetProjMatrix", "SetGlobalAmbient", "SetFogDensity", "SetFogColor",
                                        "SetHeightFogLevel", "SetHeightFogDensityFactor", "SetDistanceFogStart" });
}

// The same without the matrices that the HUD pass saves and restores (their addresses vary)
Names FrameCallsWithoutMatrices( const GFXRecordingDevice &rec )
{
    return Journal::Where(FrameCalls(rec), []( const std::string &c ) { return c.rfind("SetViewMatrix", 0) != 0 && c.rfind("SetProjMatrix", 0) != 0; });
}

class RendererFrameTest : public RendererFixture
{
protected:
    HUDTree *QueueHUD( )
    {
        if (pTree == nullptr) pTree = Corvane::EngineCore::Memory::New<HUDTree>();
        r->GetHUDManager()->DrawTree(pTree);
        return pTree;
    }
    void TearDown( ) override
    {
        if (pTree) { EXPECT_EQ(pTree->GetRefCount(), 1u); pTree->Release(); }
        RendererFixture::TearDown();
    }
    HUDTree *pTree = nullptr;
};

TEST_F(RendererFrameTest, NullSceneClearsWithTheDefaultColourAndDrawsNoCameraPass)
{
    r->SetDefaultClearColor(Color(0x11223344));
    QueueHUD();
    EXPECT_TRUE(r->Draw(static_cast<Scene *>(nullptr), true));
    EXPECT_EQ(FrameCallsWithoutMatrices(rec), (Names{ "BeginScene(1, 1, 1)", "Draw2DBegin(0, 1)", "Draw2DEnd()", "EndScene()" }));
    EXPECT_EQ(Device()->GetClearColor()->GetR8G8B8A8(), 0x11223344u);
    EXPECT_EQ(r->GetHUDManager()->GetQueuedTreeCount(), 0u);      // drawn with the frame
    EXPECT_EQ(r->GetScene(), nullptr);

    rec.Clear();
    EXPECT_TRUE(r->Draw(static_cast<Scene *>(nullptr), false));
    EXPECT_EQ(FrameCallsWithoutMatrices(rec), (Names{ "BeginScene(0, 0, 0)", "Draw2DBegin(0, 1)", "Draw2DEnd()", "EndScene()" }));
}

TEST_F(RendererFrameTest, SceneWithoutActiveCameraIsClearedWithItsBackground)
{
    Scene *s = NewScene();
    ASSERT_NE(s, nullptr);
    s->SetBackgroundColor(Color(0x336699FF));
    AddCamera(s, false);
    EXPECT_TRUE(r->Draw(s, true));
    EXPECT_EQ(FrameCallsWithoutMatrices(rec), (Names{ "BeginScene(1, 1, 1)", "Draw2DBegin(0, 1)", "Draw2DEnd()", "EndScene()" }));
    EXPECT_EQ(Device()->GetClearColor()->GetR8G8B8A8(), 0x336699FFu);
    EXPECT_EQ(r->GetScene(), s);
}

TEST_F(RendererFrameTest, CameraPassSetsCameraAmbientAndFogThenResetsTheAmbient)
{
    Scene *s = NewScene();
    ASSERT_NE(s, nullptr);
    s->SetAmbientColor(Color(0x404040FF));
    s->SetFogDensity(0.25f);
    s->SetFogColor(Color(0x808080FF));
    s->SetUseDistanceFog(true);
    s->SetUseHeightFog(true);
    Object *c = AddCamera(s, true);
    ASSERT_NE(c, nullptr);
    const float fMin = c->GetCameraAttributes()->GetClipMin(), fMax = c->GetCameraAttributes()->GetClipMax();
    char aFog[96];
    std::snprintf(aFog, sizeof(aFog), "SetFogDensity(%.9g, %.9g, %.9g)", 0.25, double(fMin), double(fMax));

    EXPECT_TRUE(r->Draw(s, true));
    EXPECT_TRUE(Journal::InOrder(FrameCalls(rec), { "BeginScene(1, 1, 1)", "SetViewMatrix", "SetProjMatrix",
                                                    "SetGlobalAmbient(1077952767)", aFog, "SetFogColor(2155905279)",
                                                    "SetHeightFogLevel", "SetHeightFogDensityFactor", "SetDistanceFogStart",
                                                    "SetGlobalAmbient(0)", "EndScene()" }));
    EXPECT_TRUE(r->UseDistanceFog());
    EXPECT_TRUE(r->UseHeightFog());
    EXPECT_FALSE(r->UseModulatedFog());

    // Fog left alone while the reflection passes hold it
    rec.Clear();
    r->SetSkipFogSetup(true);
    EXPECT_TRUE(r->Draw(c, nullptr, nullptr));
    EXPECT_TRUE(Journal::Only(rec.Names(), { "SetFogDensity", "SetFogColor" }).empty());
}

TEST_F(RendererFrameTest, FadeModes)
{
    struct Case { uint32_t iMode; Names aExpected; bool bHUDEmptied; } aCases[] = {
        { 0, { "BeginScene(1, 1, 1)", "Draw2DBegin(0, 1)", "Draw2DEnd()", "EndScene()" }, true },
        { 1, { "BeginScene(1, 1, 1)", "Draw2DBegin(0, 1)", "Draw2DEnd()", "BlendColor(4278190335, 0.5)", "EndScene()" }, true },
        { 2, { }, true },                               // the frame is not drawn at all
        { 7, { }, true },
    };
    for (const Case &k : aCases)
    {
        rec.Clear();
        r->GetEffectManager()->SetFadeMode(RendererEffectManager::FadeMode(k.iMode));
        r->GetEffectManager()->SetFadeColor(Color(0xFF0000FF));
        r->GetEffectManager()->SetFadeFactor(0.5f);
        QueueHUD();
        EXPECT_TRUE(r->Draw(static_cast<Scene *>(nullptr), true)) << k.iMode;
        EXPECT_EQ(FrameCallsWithoutMatrices(rec), k.aExpected) << k.iMode;
        EXPECT_EQ(r->GetHUDManager()->GetQueuedTreeCount(), 0u) << k.iMode;
    }
}

TEST_F(RendererFrameTest, MaskModesDrawBlackBandsBeforeTheFade)
{
    const char *kRect = "Draw2DRectangle(";
    struct Case { uint32_t iMode; Names aRects; } aCases[] = {
        { 1, { "(-1, 0.800000012), (1, 1)", "(-1, -1), (1, -0.800000012)" } },
        { 2, { "(-1, -1), (-0.800000012, 1)", "(0.800000012, -1), (1, 1)" } },
        { 3, { } },
    };
    for (const Case &k : aCases)
    {
        rec.Clear();
        r->GetEffectManager()->SetMaskMode(RendererEffectManager::MaskMode(k.iMode));
        r->GetEffectManager()->SetFadeMode(RendererEffectManager::kFadeModeBlend);
        EXPECT_TRUE(r->Draw(static_cast<Scene *>(nullptr), true));
        const Names v = FrameCalls(rec);
        EXPECT_TRUE(Journal::InOrder(v, { "BeginScene", "Draw2DBegin(0, 1)", "Draw2DEnd()", "BlendColor", "EndScene" })) << k.iMode;
        const Names aRects = Journal::Only(v, { "Draw2DRectangle" });
        ASSERT_EQ(aRects.size(), k.aRects.size()) << k.iMode;
        for (size_t i = 0; i < aRects.size(); ++i)
        {
            // corners, no rotation, filled, opaque black, alpha blend, no texture
            EXPECT_EQ(aRects[i].rfind(std::string(kRect) + k.aRects[i] + ", 0, 1, 255, 0, @", 0), 0u) << aRects[i];
        }
    }
}

TEST_F(RendererFrameTest, NothingIsStartedOnShutdownOrAZeroSizedTarget)
{
    QueueHUD();
    k.SetWillShutdown();
    EXPECT_FALSE(r->Draw(static_cast<Scene *>(nullptr), true));
    EXPECT_TRUE(FrameCalls(rec).empty());
    EXPECT_EQ(r->GetHUDManager()->GetQueuedTreeCount(), 0u);
    k.bWillShutdown = false;

    GFXDeviceContext *c = pTarget->GetDeviceContext();
    ASSERT_NE(c, nullptr);
    const uint16_t w = c->iWidth;
    c->iWidth = 0;
    EXPECT_FALSE(r->Draw(static_cast<Scene *>(nullptr), true));
    c->iWidth = w;
    EXPECT_TRUE(FrameCalls(rec).empty());
}

TEST_F(RendererFrameTest, FailedBeginSceneSkipsTheFrame)
{
    rec.oAnswers["BeginScene"] = { 0 };
    Scene *s = NewScene();
    AddCamera(s, true);
    QueueHUD();
    r->GetEffectManager()->SetFadeMode(RendererEffectManager::kFadeModeBlend);
    EXPECT_TRUE(r->Draw(s, true));
    EXPECT_EQ(FrameCalls(rec), (Names{ "BeginScene(1, 1, 1)" }));
    EXPECT_EQ(r->GetHUDManager()->GetQueuedTreeCount(), 0u);
}

TEST_F(RendererFrameTest, ClipPlaneMakesAnObliqueProjectionAndReplacesFrustumPlanes)
{
    Scene *s = NewScene();
    Object *c = AddCamera(s, true);
    ASSERT_NE(c, nullptr);
    r->Draw(s, false);                              // the scene of the passes
    rec.bRecordOnly = false;                        // the device keeps the matrices
    const Plane oClip(Vector3(0.0f, 1.0f, 0.0f), -2.0f), oSecond(Vector3(1.0f, 0.0f, 0.0f), 3.0f);
    ObjectCameraAttributes *a = c->GetCameraAttributes();

    for (bool bFlip : { false, true })
    {
        Device()->EnableVerticalFlip(bFlip);
        ASSERT_TRUE(r->Draw(c, &oClip, &oSecond));
        Matrix44 mOblique;
        mOblique.CreateOblique(a->GetViewProjMatrix(), oClip, Device()->GetCaps()->bZeroToOneClipDepth);
        if (bFlip) mOblique.SetAt(1, 2, -mOblique.GetAt(1, 2));
        const Matrix44 mExpected = mOblique * a->GetProjMatrix();
        Matrix44 mProj;
        Device()->GetProjMatrix(&mProj);
        for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(static_cast<const float *>(mProj)[i], static_cast<const float *>(mExpected)[i]) << bFlip << i;
        EXPECT_EQ(r->GetFrustum().GetPlane(5).distance, -2.0f);
        EXPECT_EQ(r->GetFrustum().GetPlane(4).distance, 3.0f);
    }
    Device()->EnableVerticalFlip(false);

    // Without a plane: the camera's own projection and frustum
    ASSERT_TRUE(r->Draw(c, nullptr, nullptr));
    Matrix44 mProj;
    Device()->GetProjMatrix(&mProj);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(static_cast<const float *>(mProj)[i], static_cast<const float *>(a->GetProjMatrix())[i]);
    EXPECT_EQ(r->GetFrustum().GetPlane(5).distance, a->GetFrustum().GetPlane(5).distance);
}

TEST_F(RendererFrameTest, DriverSixKeepsTheCameraProjectionUnderAClipPlane)
{
    Scene *s = NewScene();
    Object *c = AddCamera(s, true);
    ASSERT_NE(c, nullptr);
    rec.bRecordOnly = false;                        // the devices run
    GFXDeviceTestAccess d;                          // a second device whose driver byte the test sets
    ASSERT_TRUE(d.Init(0, 0, kWidth, kHeight, false, true, 0, false, nullptr, false, false, true));
    ASSERT_NE(d.GetDefaultRenderTarget(), nullptr);
    if (d.GetCurrentRenderTarget() == nullptr) d.SetRenderTarget(d.GetDefaultRenderTarget());
    ASSERT_NE(d.GetCurrentRenderTarget(), nullptr);
    d.SetDriver(GFXDevice::Driver(6));
    Renderer r6(&d);
    const Plane oClip(Vector3(0.0f, 1.0f, 0.0f), -2.0f);
    ASSERT_TRUE(r6.Draw(c, &oClip, nullptr));
    Matrix44 mProj;
    d.GetProjMatrix(&mProj);
    const Matrix44 &mCamera = c->GetCameraAttributes()->GetProjMatrix();
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(static_cast<const float *>(mProj)[i], static_cast<const float *>(mCamera)[i]) << i;
    EXPECT_EQ(r6.GetFrustum().GetPlane(5).distance, -2.0f);    // the frustum still takes the plane
    d.SetDriver(GFXDevice::kDriverNULL);
}

TEST_F(RendererFrameTest, FullPassesHandTheSceneShadowSettingsToTheShadowManager)
{
    Scene *s = NewScene();
    AddCamera(s, true);
    s->SetClipShadowScreenSize(0.05f);
    s->SetShadowClipDistance(120.0f);
    s->SetShadowFadeDistance(90.0f);
    RendererShadowManager *m = r->GetShadowManager();
    for (uint8_t iMode : { 1, 0, 2 })
    {
        s->SetShadowAttenuationMode(iMode);
        EXPECT_TRUE(r->Draw(s, true));
        EXPECT_EQ(m->IsNormalAttenuationEnabled(), iMode == 1) << int(iMode);
    }
    EXPECT_EQ(m->GetClipScreenSize(), 0.05f);
    EXPECT_EQ(m->GetClipDistance(), 120.0f);
    EXPECT_EQ(m->GetFadeDistance(), 90.0f);

    // A disabled manager keeps its settings
    m->Enable(false);
    s->SetShadowClipDistance(10.0f);
    EXPECT_TRUE(r->Draw(s, true));
    EXPECT_EQ(m->GetClipDistance(), 120.0f);
}

TEST_F(RendererFrameTest, TerrainUpdatesForThePlayersCamerasOrTheActiveOne)
{
    Scene *s = NewScene();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->CreateTerrain());
    Terrain &t = *s->GetTerrain();
    ASSERT_TRUE(AddTestGrid(t, 1, 1, 64.0f));
    uint32_t l = 0;
    ASSERT_TRUE(t.AddVegetationLayer(l));
    t.SetVegetationLayerGrassViewDistanceAt(l, 1000.0f);
    ASSERT_TRUE(t.AddChunkVegetationLayerInfluence(0, l));
    ASSERT_TRUE(t.AddChunkVegetationAnchor(0, l, Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), 1.0f, Color(0xFFFFFFFF)));
    // Looking at the chunk along -Z, or away from it
    Object *pToward = AddCamera(s, true), *pAway = AddCamera(s, false);
    pToward->GetTransform().SetTranslation(Vector3(32, 4, 120), Transform::kGlobalSpace);
    pAway->GetTransform().SetTranslation(Vector3(32, 4, 120), Transform::kGlobalSpace);
    pAway->GetTransform().Rotate(Vector3(0, 1, 0), 3.14159265f, Transform::kGlobalSpace);
    for (Object *c : { pToward, pAway }) { c->Update(true); c->GetCameraAttributes()->ComputeMatrices(1.0f, 0); }

    // No player camera: the active camera joins the list, once
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(r->Draw(s, true));
        ASSERT_EQ(s->GetLocalPlayersActiveCameras().GetCount(), 1u);
        EXPECT_EQ(s->GetLocalPlayersActiveCameras()[0], pToward);
        EXPECT_EQ(t.GetVegetationLayerVisibleAnchors(l).GetCount(), 1u);
        EXPECT_GT(t.GetChunkTree()->GetActiveNodeCount(), 0u);
    }
    // A player's camera is used as it is
    s->ClearLocalPlayersActiveCameras();
    s->AddLocalPlayersActiveCamera(pAway);
    EXPECT_TRUE(r->Draw(s, true));
    ASSERT_EQ(s->GetLocalPlayersActiveCameras().GetCount(), 1u);
    EXPECT_EQ(t.GetVegetationLayerVisibleAnchors(l).GetCount(), 0u);
    s->ClearLocalPlayersActiveCameras();
}

TEST_F(RendererFrameTest, TerrainChunksWithMeshesCastAndVisibleOnesReceive)
{
    Scene *s = NewScene();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->CreateTerrain());
    Terrain &t = *s->GetTerrain();
    // Ahead of the camera, behind it, and ahead without a mesh
    uint32_t a = 0, b = 0, c = 0;
    ASSERT_TRUE(AddTestChunk(t, Box(Vector3(0, 0, 0), Vector3(64, 8, 64)), Vector3(32, 0, 32), 0, nullptr, &a));
    ASSERT_TRUE(AddTestChunk(t, Box(Vector3(0, 0, 140), Vector3(64, 8, 204)), Vector3(32, 0, 172), 0, nullptr, &b));
    ASSERT_TRUE(AddTestChunk(t, Box(Vector3(64, 0, 0), Vector3(128, 8, 64)), Vector3(96, 0, 32), 0, nullptr, &c));
    std::vector<GFXMesh *> aMeshes;
    for (uint32_t i : { a, b })
    {
        GFXMesh *pMesh = nullptr;
        ASSERT_TRUE(GFXMesh::Create(&pMesh));
        aMeshes.push_back(pMesh);
        ASSERT_NE(pMesh->CreateSubset(), nullptr);
        ASSERT_TRUE(t.SetChunkMeshAt(i, pMesh));
        t.GetChunkObjectAt(i)->Update(true);
    }
    Object *pCamera = AddCamera(s, true);
    pCamera->GetTransform().SetTranslation(Vector3(32, 4, 120), Transform::kGlobalSpace);
    pCamera->Update(true);
    const RendererShadowManager *m = r->GetShadowManager();
    auto List = []( const Array<Object *, 0> &l ) { std::vector<Object *> v; for (Object *p : l) v.push_back(p); return v; };
    struct Case { bool bCaster, bReceiver; };
    for (const Case &k : { Case{ true, true }, Case{ true, false }, Case{ false, true }, Case{ false, false } })
    {
        SCOPED_TRACE(testing::Message() << k.bCaster << k.bReceiver);
        t.SetDynamicShadowCaster(k.bCaster);
        t.SetDynamicShadowReceiver(k.bReceiver);
        EXPECT_TRUE(r->Draw(s, true));
        EXPECT_EQ(List(m->GetShadowCasters()), k.bCaster ? (std::vector<Object *>{ t.GetChunkObjectAt(a), t.GetChunkObjectAt(b) }) : std::vector<Object *>{ });
        EXPECT_EQ(List(m->GetShadowReceivers()), k.bReceiver ? (std::vector<Object *>{ t.GetChunkObjectAt(a) }) : std::vector<Object *>{ });
    }
    for (GFXMesh *p : aMeshes) p->Release();
    s->ClearLocalPlayersActiveCameras();
}

TEST_F(RendererFrameTest, AMissingManagerSkipsItsSteps)
{
    // Each manager in turn missing: full frames with a camera pass still draw, without its steps
    Scene *s = NewScene();
    AddCamera(s, true);
    for (int i = 0; i < 5; ++i)
    {
        RendererTestAccess::DropManager(r.get(), i);
        rec.Clear();
        EXPECT_TRUE(r->Draw(s, true)) << i;
        EXPECT_TRUE(r->Draw(static_cast<Scene *>(nullptr), false)) << i;
        const Names a = FrameCallsWithoutMatrices(rec);
        ASSERT_FALSE(a.empty()) << i;
        EXPECT_EQ(a.front(), "BeginScene(1, 1, 1)") << i;
        EXPECT_EQ(a.back(), "EndScene()") << i;
    }
}

TEST_F(RendererFrameTest, CameraPassesMarkTheSectorsInTheirFrustum)
{
    Scene *s = NewScene();
    Object *c = AddCamera(s, true);
    ASSERT_NE(c, nullptr);
    Object *pShape = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
    ASSERT_TRUE(s->AddObject(pShape));
    pShape->Release();
    SceneSectorManager *m = s->GetSectorManager();
    ASSERT_NE(m, nullptr);
    const uint8_t iBefore = m->GetFrustumMarkCounter();
    EXPECT_TRUE(r->Draw(s, true));
    EXPECT_EQ(m->GetFrustumMarkCounter(), iBefore);        // no sectors: nothing marked
    m->SetMaxDepth(0);
    ASSERT_TRUE(m->Sectorize());
    EXPECT_TRUE(r->Draw(s, true));
    EXPECT_EQ(m->GetFrustumMarkCounter(), uint8_t(iBefore + 1));
    EXPECT_EQ(c->GetSector(), 0u);
    c->GetTransform().SetTranslation(Vector3(1000.0f), Transform::kGlobalSpace);
    EXPECT_TRUE(r->Draw(s, true));                  // the frame updates the camera's box first
    EXPECT_EQ(c->GetSector(), 0xFFFFFFFFu);                 // outside the root sector
}

TEST_F(RendererFrameTest, RenderMapCamerasDrawBeforeTheMainPassAndAreCopied)
{
    Scene *s = NewScene();
    AddCamera(s, true);
    Object *pMapCamera = AddCamera(s, false);
    ASSERT_NE(pMapCamera, nullptr);
    GFXRenderMap *pMap = nullptr;
    ASSERT_TRUE(GFXRenderMap::Create(&pMap));
    pMap->SetDesiredWidth(64);
    pMap->SetDesiredHeight(64);
    pMapCamera->GetCameraAttributes()->SetRenderMap(pMap);
    pMap->Release();                                // the camera holds it
    // Render-to-texture support; the null device makes no texture, so the map has a colour texture
    // object and no depth texture: copy mode
    GFXDevice::Caps &oCaps = const_cast<GFXDevice::Caps &>(*Device()->GetCaps());
    oCaps.bFramebufferObjects = true;
    oCaps.bDirect3DImageConvention = true;
    const float fAspect = pMapCamera->GetCameraAttributes()->GetAspect();
    pTarget->GetViewport()->Set(0.0f, 0.0f, 1.0f, 1.0f);

    EXPECT_TRUE(r->Draw(s, true));
    EXPECT_EQ(rec.Count("BeginScene"), 1u);         // an invisible camera draws no map
    pMapCamera->SetVisible(true);

    // The null device keeps the map's colour and depth texture objects without device copies: the
    // map draws straight into them when the device takes its render-to-texture object, else into
    // the target and copied; a failed scene start still switches render-to-texture off.
    struct Case { int iEnable, iBegin; Names aExpected; } aCases[] = {
        { 1, 1, { "EnableRenderToTexture", "BeginScene(1, 1, 1)", "EnableVerticalFlip(1)", "SetGlobalAmbient", "SetFogDensity",
                  "SetGlobalAmbient(0)", "EnableVerticalFlip(0)", "EndScene()", "DisableRenderToTexture()",
                  "BeginScene(1, 1, 1)", "SetGlobalAmbient", "SetFogDensity", "SetGlobalAmbient(0)", "EndScene()" } },
        { 0, 1, { "EnableRenderToTexture", "BeginScene(1, 1, 1)", "EnableVerticalFlip(1)", "SetGlobalAmbient", "SetFogDensity",
                  "SetGlobalAmbient(0)", "EnableVerticalFlip(0)", "EndScene()", "CopyToTexture",
                  "BeginScene(1, 1, 1)", "SetGlobalAmbient", "SetFogDensity", "SetGlobalAmbient(0)", "EndScene()" } },
        { 1, 0, { "EnableRenderToTexture", "BeginScene(1, 1, 1)", "DisableRenderToTexture()",
                  "BeginScene(1, 1, 1)", "SetGlobalAmbient", "SetFogDensity", "SetGlobalAmbient(0)", "EndScene()" } },
    };
    // Display mode 0 runs the full-screen effects in the main pass (the target's effect passes flip
    // the device as its convention asks); display mode 1 runs none, which keeps the listing short
    rec.Clear();
    EXPECT_TRUE(r->Draw(s, true));
    EXPECT_GT(rec.Count("EnableVerticalFlip"), 2u);
    r->SetDisplayMode(Renderer::DisplayMode(1));
    rec.Clear();
    EXPECT_TRUE(r->Draw(s, true));
    EXPECT_EQ(rec.Count("EnableVerticalFlip"), 2u);     // the render map's pass only
    for (const Case &c : aCases)
    {
        rec.Clear();
        rec.oAnswers["EnableRenderToTexture"] = { c.iEnable };
        rec.oAnswers["BeginScene"] = { c.iBegin };
        EXPECT_TRUE(r->Draw(s, true));
        const Names v = Journal::Only(rec.Texts(), { "BeginScene", "EndScene", "EnableVerticalFlip", "SetGlobalAmbient", "CopyToTexture",
                                                     "EnableRenderToTexture", "DisableRenderToTexture", "SetFogDensity" });
        // Entries listed without arguments are compared by name
        std::vector<std::string> aNames;
        for (size_t i = 0; i < v.size(); ++i)
            aNames.push_back(c.aExpected.size() > i && c.aExpected[i].find('(') == std::string::npos ? Journal::NameOf(v[i]) : v[i]);
        EXPECT_EQ(aNames, c.aExpected) << c.iEnable << c.iBegin << "\n" << Journal::Listing(v);
        EXPECT_EQ(pMapCamera->GetCameraAttributes()->GetAspect(), fAspect);      // restored
        EXPECT_TRUE(pTarget->GetViewport()->HasFullArea());
    }
    oCaps.bFramebufferObjects = false;
    oCaps.bDirect3DImageConvention = false;
    pMapCamera->GetCameraAttributes()->SetRenderMap(nullptr);
}

TEST_F(RendererFrameTest, CameraPassRefusesWhatItCannotSetUp)
{
    Scene *s = NewScene();
    Object *c = AddCamera(s, true);
    EXPECT_FALSE(r->Draw(static_cast<Object *>(nullptr), nullptr, nullptr));
    pTarget->GetViewport()->Set(0.0f, 0.0f, 0.0005f, 1.0f);
    EXPECT_FALSE(r->Draw(c, nullptr, nullptr));
    pTarget->GetViewport()->Set(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(r->Draw(c, nullptr, nullptr));
}

TEST_F(RendererFrameTest, OverlayCoversTheWholeTargetAndRestoresItsViewport)
{
    pTarget->GetViewport()->Set(0.25f, 0.25f, 0.5f, 0.5f);
    EXPECT_TRUE(r->DrawOverlayMovieTexture(nullptr));
    const Names v = Journal::Only(rec.Texts(), { "Draw2DBegin", "Draw2DRectangle", "Draw2DEnd", "SetColorBufferAcces", "SetDepthBufferAcces" });
    ASSERT_EQ(v.size(), 5u) << Journal::Listing(v);
    EXPECT_EQ(v[0], "Draw2DBegin(0, 1)");
    EXPECT_EQ(v[1], "SetColorBufferAcces(1, 1, 1, 1)");
    EXPECT_EQ(v[2], "SetDepthBufferAcces(0, 0)");
    EXPECT_EQ(v[3].rfind("Draw2DRectangle((-1, -1), (1, 1), 0, 1, 255, 0, @", 0), 0u) << v[3];
    EXPECT_EQ(v[4], "Draw2DEnd()");
    EXPECT_EQ(pTarget->GetViewport()->fX, 0.25f);   // restored
    EXPECT_EQ(pTarget->GetViewport()->fWidth, 0.5f);

    // A failed 2D batch draws nothing and still restores the viewport
    rec.Clear();
    rec.oAnswers["Draw2DBegin"] = { 0 };
    EXPECT_TRUE(r->DrawOverlayMovie(nullptr));
    EXPECT_EQ(Journal::Only(rec.Names(), { "Draw2DRectangle", "Draw2DEnd" }).size(), 0u);
    EXPECT_EQ(pTarget->GetViewport()->fY, 0.25f);
}

TEST_F(RendererFrameTest, StencilStereoDrawsOnlyTheCurrentEyesPixels)
{
    Scene *s = NewScene();
    AddCamera(s, true);
    const std::string kSet = "GFXDeviceContext::SetRenderState";
    rec.oPassThrough = { "SetOutputRoute" };
    for (uint8_t iMode : { 1, 3, 4 })
    {
        rec.Clear();
        EXPECT_TRUE(r->DrawStereo(s, 0.045f, 0.45f, iMode, true));
        const Names v = Journal::Where(rec.Texts(), [&]( const std::string &t ) {
            return t.rfind(kSet + "(17,", 0) == 0 || t.rfind(kSet + "(19,", 0) == 0 || t.rfind(kSet + "(20,", 0) == 0
                || t.rfind(kSet + "(21,", 0) == 0 || t.rfind(kSet + "(22,", 0) == 0 || t.rfind(kSet + "(23,", 0) == 0
                || t.rfind(kSet + "(24,", 0) == 0; });
        if (iMode == 1) { EXPECT_TRUE(v.empty()) << Journal::Listing(v); continue; }
        // enable, equal, reference 0 for the first eye (output route 1) and 1 for the second (route 2),
        // mask 1, keep on every outcome
        Names aExpected;
        for (const char *pRef : { "0", "1" })
            aExpected.insert(aExpected.end(), { kSet + "(17, 1)", kSet + "(19, 65536)", kSet + "(20, " + pRef + ")", kSet + "(21, 1)",
                                                kSet + "(22, 262144)", kSet + "(24, 262144)", kSet + "(23, 262144)" });
        EXPECT_EQ(v, aExpected) << int(iMode);
    }
}

} // namespace

namespace {

// A texture of a size, for the draws that read only its size
struct SizedTexture : GFXTexture
{
    SizedTexture( uint16_t w, uint16_t h ) { iWidth = w; iHeight = h; }
};

class RendererSkyBoxTest : public RendererFixture
{
protected:
    GFXTexture *NewTexture( )
    {
        GFXTexture *t = static_cast<GFXTexture *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeTexture));
        EXPECT_NE(t, nullptr);
        aTextures.push_back(t);
        return t;
    }
    void TearDown( ) override
    {
        for (GFXTexture *t : aTextures) t->Release();
        RendererFixture::TearDown();
    }
    std::vector<GFXTexture *> aTextures;
};

TEST_F(RendererSkyBoxTest, InternalResourcesHaveTheirColoursAndFlags)
{
    ASSERT_NE(r->GetDefaultMaterial(), nullptr);
    ASSERT_NE(r->GetOutlineMaterial(), nullptr);
    ASSERT_NE(r->GetGeometryMaterial(), nullptr);
    ASSERT_NE(r->GetTerrainMaterial(), nullptr);
    ASSERT_NE(r->GetOceanMaterial(), nullptr);
    GFXMaterial *m = r->GetSkyBoxMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(r->GetDefaultMaterial()->GetEmissive().GetR8G8B8A8(), 0xFF00FFFFu);
    EXPECT_EQ(r->GetOutlineMaterial()->GetAmbient().GetR8G8B8A8(), 0x000000FFu);
    EXPECT_EQ(r->GetOutlineMaterial()->GetDiffuse().GetR8G8B8A8(), 0x000000FFu);
    EXPECT_EQ(m->GetEmissive().GetR8G8B8A8(), 0x7F7F7FFFu);
    EXPECT_EQ(m->GetSpecular().GetR8G8B8A8(), 0x000000FFu);
    EXPECT_EQ(m->GetTextureAddressingMode(), 1);
    EXPECT_EQ(m->GetTextureFilteringMode(), 4);
    EXPECT_EQ(m->GetTextureEffectType(), 1);
    EXPECT_FALSE(m->UseDepthWrite());
    EXPECT_FALSE(m->UseFog());
    EXPECT_TRUE(m->IsDoubleSided());
    ASSERT_NE(r->GetSkyBoxMesh(), nullptr);
    EXPECT_EQ(r->GetSkyBoxMesh()->GetSubsetCount(), 6u);
}

TEST_F(RendererSkyBoxTest, OnlyTexturedFacesAreDrawnInFaceOrder)
{
    Scene *s = NewScene();
    Object *c = AddCamera(s, true);
    ASSERT_NE(c, nullptr);
    r->Draw(s, true);
    EXPECT_EQ(rec.Count("Draw"), 0u);               // no sky box texture: nothing drawn

    GFXTexture *pUp = NewTexture(), *pFront = NewTexture();
    s->SetSkyBoxTexturePositiveY(pUp);
    s->SetSkyBoxColor(Color(0x204060FF));
    rec.Clear();
    r->Draw(s, true);
    GFXMesh *pMesh = r->GetSkyBoxMesh();
    char aVB[64];
    std::snprintf(aVB, sizeof(aVB), "SetVertexSource(@%p)", static_cast<void *>(pMesh->GetSubsetAt(4)->GetVB()));
    EXPECT_EQ(rec.Count("Draw"), 1u);
    EXPECT_TRUE(Journal::InOrder(rec.Texts(), { "SetProjMatrix", "SetModelMatrix", "SetDepthBufferAcces(1, 0)", "EnableFog(0)",
                                                "SetMaterial", aVB, "Draw(0, 0, 15, 1, 0, 1)", "SetProjMatrix", "EndScene" }));
    EXPECT_EQ(r->GetSkyBoxMaterial()->GetEmissive().GetR8G8B8A8(), 0x204060FFu);

    // Negative Z (subset 0) comes before positive Y (subset 4)
    s->SetSkyBoxTextureNegativeZ(pFront);
    rec.Clear();
    r->Draw(s, true);
    std::snprintf(aVB, sizeof(aVB), "SetVertexSource(@%p)", static_cast<void *>(pMesh->GetSubsetAt(0)->GetVB()));
    char aVB4[64];
    std::snprintf(aVB4, sizeof(aVB4), "SetVertexSource(@%p)", static_cast<void *>(pMesh->GetSubsetAt(4)->GetVB()));
    EXPECT_EQ(rec.Count("Draw"), 2u);
    EXPECT_TRUE(Journal::InOrder(rec.Texts(), { aVB, "Draw", aVB4, "Draw" }));
    s->SetSkyBoxTexturePositiveY(nullptr);
    s->SetSkyBoxTextureNegativeZ(nullptr);
}

TEST_F(RendererSkyBoxTest, BackgroundTextureDrawsUnderTheSceneWithItsMappingAndKeepsTheMatrices)
{
    Scene *s = NewScene();
    AddCamera(s, true);
    GFXTexture *t = NewTexture();
    s->SetBackgroundTexture(t);
    r->Draw(s, true);
    char aRect[160];
    std::snprintf(aRect, sizeof(aRect), "Draw2DRectangle((-1, -1), (1, 1), 0, 1, 2155905279, 0, @%p, 0, 0, 0, 0, %.9g, %.9g, %.9g, %.9g, %d, %d, %d)",
                  static_cast<void *>(t), double(s->GetBackgroundTextureUVOffset().x), double(s->GetBackgroundTextureUVOffset().y),
                  double(s->GetBackgroundTextureUVScale().x), double(s->GetBackgroundTextureUVScale().y), int(s->GetBackgroundTextureWrapU()),
                  int(s->GetBackgroundTextureWrapV()), int(s->GetBackgroundTextureFilteringMode()));
    const Names v = rec.Texts();
    EXPECT_TRUE(Journal::InOrder(v, { "SetGlobalAmbient", "SetFogDensity", "SetColorBufferAcces(1, 1, 1, 1)", "SetDepthBufferAcces(1, 0)",
                                      "Draw2DBegin(0, 1)", aRect, "Draw2DEnd()", "SetViewMatrix", "SetProjMatrix", "SetGlobalAmbient(0)" }));
    EXPECT_EQ(Journal::Only(v, { "Draw2DRectangle" }).size(), 1u);
    s->SetBackgroundTexture(nullptr);
}

TEST_F(RendererSkyBoxTest, SteadyFramesAllocateNothing)
{
    Scene *s = NewScene();
    AddCamera(s, true);
    GFXTexture *t = NewTexture();
    s->SetSkyBoxTexturePositiveY(t);
    s->SetSkyBoxTextureNegativeX(t);
    r->GetEffectManager()->SetMaskMode(RendererEffectManager::kMaskModeHorizontal);
    r->GetEffectManager()->SetFadeMode(RendererEffectManager::kFadeModeBlend);
    for (int i = 0; i < 3; ++i) r->Draw(s, true);  // the first frames size what they need
    rec.Clear();
    const uint32_t iCount = Memory::GetAllocCount();
    const uint32_t iSize = Memory::GetAllocSize();
    for (int i = 0; i < 1000; ++i)
    {
        r->Draw(s, true);
        if (i % 100 == 0) rec.Clear();              // the journal is the test's own
    }
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
    s->SetSkyBoxTexturePositiveY(nullptr);
    s->SetSkyBoxTextureNegativeX(nullptr);
}

TEST_F(RendererSkyBoxTest, OverlayTextureIsLetterboxedUpsideDown)
{
    // The 256 x 192 target has the ratio 1.333
    struct Case { uint16_t w, h; const char *pCorners; } aCases[] = {
        { 640, 360, "(-1, -0.75), (1, 0.75)" },                 // wider: full width, three quarters of the height
        { 128, 96,  "(-1, -1), (1, 1)" },                        // same ratio: the whole viewport
        { 96,  96,  "(-0.75, -1), (0.75, 1)" },                  // narrower: full height
    };
    for (const Case &c : aCases)
    {
        SizedTexture oTexture(c.w, c.h);
        GFXTexture *t = &oTexture;
        rec.Clear();
        EXPECT_TRUE(r->DrawOverlayMovieTexture(t));
        const Names v = Journal::Only(rec.Texts(), { "Draw2DRectangle" });
        ASSERT_EQ(v.size(), 2u);
        char aExpected[200];
        std::snprintf(aExpected, sizeof(aExpected), "Draw2DRectangle(%s, 0, 1, 2139062271, 0, @%p, 0, 0, 0, 0, 0, 0, 1, -1, 0, 0, 4)",
                      c.pCorners, static_cast<void *>(t));
        EXPECT_EQ(v[1], aExpected);
    }
}

} // namespace
