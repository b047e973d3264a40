// Shadows on the machine's own OpenGL driver (Mesa llvmpipe through SDL's offscreen video driver).
// The software renderer reports neither hardware acceleration nor depth comparison, so as it stands
// the shadow pass draws nothing; with both forced on, a box standing on a white ground under a slanted
// light darkens the ground on the side away from the light and nowhere else; with soft shadows the
// darkening is blurred in screen space through half-size render textures and stays beside the box.

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GoldenImage.h"
#include "support/RendererMesaFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint16_t kWidth = 256, kHeight = 192;

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

void ForceShadowCapabilities( GFXDevice::Caps &c )
{
    c.bHardwareRendering = c.bShadowComparison = true;
}

class RendererShadowMesa : public RendererMesaFixture
{
protected:
    // The kernel's device on OpenGL, with the shadow capabilities forced or as reported
    void Start( bool bForce )
    {
        StartKernel(kWidth, kHeight, bForce ? &ForceShadowCapabilities : nullptr);
        if (!Started()) return;
        k.pGFXDevice->EnableVertexPrograms(true);
        k.pGFXDevice->EnableFragmentPrograms(true);
        r = std::make_unique<Renderer>(k.pGFXDevice);
        BuildScene();
    }
    void ReleaseResources( ) override
    {
        for (GFXMaterial *p : aMaterials) p->Release();
        for (GFXMesh *p : aMeshes) p->Release();
        if (s) s->Release();
        aMaterials.clear();
        aMeshes.clear();
        s = nullptr;
    }
    // One shadow map with iTaps filter taps, the scene drawn twice (the map is made by the first frame)
    GoldenImage::Image OneMap( uint16_t iTaps )
    {
        RendererShadowManager *m = r->GetShadowManager();
        m->EnableSoftShadows(false);
        m->SetShadowCascadeCount(1);
        m->SetShadowPCFSampleCount(iTaps);
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(r->Draw(s, true));
        EXPECT_EQ(m->GetShadowPCFSampleCount(), iTaps);
        return Read();
    }

    GFXMaterial *Material( uint32_t iEmissive, bool bCaster, bool bReceiver )
    {
        GFXMaterial *p = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
        EXPECT_NE(p, nullptr);
        p->SetEmissive(Color(iEmissive));
        p->SetAmbient(Color(0x000000FF));
        p->SetDiffuse(Color(0x000000FF));
        p->SetSpecular(Color(0x000000FF));
        p->SetTextureEffectType(0);
        p->SetDynLightingShadowCaster(bCaster);
        p->SetDynLightingShadowReceiver(bReceiver);
        aMaterials.push_back(p);
        return p;
    }
    // A box shape of the given size standing at its centre
    Object *Box( const Vector3 &vSize, const Vector3 &vCenter, GFXMaterial *pMaterial )
    {
        GFXMesh *pMesh = nullptr;
        EXPECT_TRUE(GFXMesh::Create(&pMesh));
        aMeshes.push_back(pMesh);
        EXPECT_TRUE(GFXMeshGenerator::GetInstance()->GenerateBox(pMesh->CreateSubset(), vSize, Vector3(0.0f)));
        pMesh->UpdateBoundingVolumes();
        Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
        EXPECT_NE(p, nullptr);
        p->GetTransform().SetTranslation(vCenter, Transform::kGlobalSpace);
        EXPECT_TRUE(p->GetShapeAttributes()->CreateMeshInstance(pMesh));
        p->GetShapeAttributes()->GetMeshInstance()->SetMaterial(0, pMaterial);
        p->SetVisible(true);
        EXPECT_TRUE(s->AddObject(p));
        p->Release();
        p->UpdateBoundingVolumes();
        return p;
    }
    void BuildScene( )
    {
        s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
        ASSERT_NE(s, nullptr);
        s->SetBackgroundColor(Color(0x000000FF));
        s->SetShadowAmbientColor(Color(0x404040FF));
        s->SetShadowClipDistance(1000.0f);
        s->SetShadowFadeDistance(1000.0f);
        s->SetClipShadowScreenSize(0.0f);
        Object *c = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(s->AddObject(c));
        c->Release();
        s->SetActiveCamera(c);
        c->GetTransform().SetTranslation(Vector3(0.0f, 10.0f, 12.0f), Transform::kGlobalSpace);
        c->GetTransform().Target(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 1.0f, Transform::kGlobalSpace);
        c->GetCameraAttributes()->SetClipMin(0.5f);
        c->GetCameraAttributes()->SetClipMax(100.0f);

        Box(Vector3(20.0f, 0.2f, 20.0f), Vector3(0.0f, -0.1f, 0.0f), Material(0xFFFFFFFF, false, true));    // the ground
        Box(Vector3(2.0f, 2.0f, 2.0f), Vector3(0.0f, 1.0f, 0.0f), Material(0xFF0000FF, true, false));      // the box

        Object *l = k.GetObjectFactory()->CreateObject(Object::kTypeLight, 0);
        ASSERT_NE(l, nullptr);
        ASSERT_TRUE(s->AddObject(l));
        l->Release();
        ObjectLightAttributes *a = l->GetLightAttributes();
        a->SetType(ObjectLightAttributes::kTypeDirectional);
        a->SetColor(Color(0xFFFFFFFF));
        a->SetDynamic(true);
        a->SetActive(true);
        a->ProjectDynamicShadows(true);
        l->SetVisible(true);
        // Down and towards -X: the shadow falls on the left of the box
        l->GetTransform().SetTranslation(Vector3(0.0f, 20.0f, 0.0f), Transform::kGlobalSpace);
        l->GetTransform().Target(Vector3(-1.0f, 19.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), 1.0f, Transform::kGlobalSpace);
    }
    // Pixels of the ground in shadow: grey, neither white ground nor the red box nor the background
    static bool IsShadow( const uint8_t *p ) { return p[0] == p[1] && p[1] == p[2] && p[0] > 16 && p[0] < 160; }

    Scene *s = nullptr;
    std::vector<GFXMaterial *> aMaterials;
    std::vector<GFXMesh *> aMeshes;
};

} // namespace

TEST_F(RendererShadowMesa, ForcedCapabilitiesDarkenTheGroundBesideTheBoxOnly)
{
    Start(true);
    if (IsSkipped() || HasFatalFailure()) return;
    r->GetShadowManager()->EnableSoftShadows(false);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(r->Draw(s, true));
    const GoldenImage::Image a = Read();
    // Where the box stands on screen: its red pixels
    int iBoxLeft = kWidth, iBoxRight = -1, nRed = 0, nWhite = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const uint8_t *p = a.At(x, y);
            if (p[0] > 200 && p[1] < 60 && p[2] < 60) { ++nRed; iBoxLeft = std::min(iBoxLeft, x); iBoxRight = std::max(iBoxRight, x); }
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) ++nWhite;
        }
    ASSERT_GT(nRed, 100);
    ASSERT_GT(nWhite, 1000);
    // The shadow: grey ground pixels, all of them left of the box's right edge, most left of its middle
    int nShadow = 0, nLeft = 0, nRight = 0;
    const int iMiddle = (iBoxLeft + iBoxRight) / 2;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (IsShadow(a.At(x, y)))
            {
                ++nShadow;
                if (x < iMiddle) ++nLeft;
                if (x > iBoxRight) ++nRight;
            }
    EXPECT_GT(nShadow, 100);
    EXPECT_GT(nLeft, nShadow * 9 / 10) << nShadow;
    EXPECT_EQ(nRight, 0);
}

TEST_F(RendererShadowMesa, AsReportedNoShadowIsDrawn)
{
    Start(false);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_FALSE(k.pGFXDevice->GetCaps()->bHardwareRendering && k.pGFXDevice->GetCaps()->bShadowComparison);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(r->Draw(s, true));
    const GoldenImage::Image a = Read();
    int nShadow = 0, nWhite = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            nShadow += IsShadow(a.At(x, y));
            const uint8_t *p = a.At(x, y);
            nWhite += p[0] == 255 && p[1] == 255 && p[2] == 255;
        }
    EXPECT_GT(nWhite, 1000);
    EXPECT_EQ(nShadow, 0);
}

// One shadow map, unfiltered and with four taps, against their reference frames
TEST_F(RendererShadowMesa, OneMapUnfilteredAndFourTapsMatchTheirGoldenImages)
{
    Start(true);
    if (IsSkipped() || HasFatalFailure()) return;
    for (uint16_t iTaps : { 0, 4 }) EXPECT_TRUE(GoldenImage::MatchesGolden(OneMap(iTaps), "renderer_shadow_box_pcf" + std::to_string(iTaps)));
}

// Both golden frames drawn twice, each time from scratch on a kernel started afresh: the same pixels
TEST_F(RendererShadowMesa, OneMapFramesDrawTheSamePixelsTwice)
{
    for (uint16_t iTaps : { 0, 4 })
    {
        GoldenImage::Image a[2];
        for (GoldenImage::Image &o : a)
        {
            Stop();
            Start(true);
            if (IsSkipped() || HasFatalFailure()) return;
            o = OneMap(iTaps);
        }
        EXPECT_TRUE(GoldenImage::Identical(a[0], a[1])) << iTaps << " taps";
    }
}

// Soft shadows: the shadow term blurred in screen space darkens the same ground as the hard shadow,
// with a graded edge that reaches a little past it, and nothing anywhere else
TEST_F(RendererShadowMesa, SoftShadowsDarkenTheGroundBesideTheBoxSoftly)
{
    Start(true);
    if (IsSkipped() || HasFatalFailure()) return;
    RendererShadowManager *m = r->GetShadowManager();
    ASSERT_TRUE(m->IsSoftShadowsRequested());
    // The first frame finds no soft textures yet and switches to soft shadows for the next
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(r->Draw(s, true));
    ASSERT_TRUE(m->SupportSoftShadows());
    ASSERT_TRUE(m->IsSoftShadowsEnabled());
    const GoldenImage::Image oSoft = Read();
    m->EnableSoftShadows(false);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(r->Draw(s, true));
    ASSERT_FALSE(m->IsSoftShadowsEnabled());
    const GoldenImage::Image oHard = Read();

    // Grey ground pixels of each frame and the box's right edge
    int iBoxRight = -1, nHard = 0, nSoft = 0, nPenumbra = 0, nStray = 0, nBeyondBox = 0;
    std::vector<bool> aLevels(256, false);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const uint8_t *p = oSoft.At(x, y);
            if (p[0] > 200 && p[1] < 60 && p[2] < 60) iBoxRight = std::max(iBoxRight, x);
        }
    ASSERT_GT(iBoxRight, 0);
    // The hard shadow's pixels, grown by 12 pixels: where the soft edge may reach
    auto NearHard = [&]( int x, int y )
    {
        for (int v = std::max(0, y - 12); v <= std::min(kHeight - 1, y + 12); ++v)
            for (int u = std::max(0, x - 12); u <= std::min(kWidth - 1, x + 12); ++u)
                if (IsShadow(oHard.At(u, v))) return true;
        return false;
    };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const uint8_t *h = oHard.At(x, y), *p = oSoft.At(x, y);
            const bool bHard = IsShadow(h);
            const bool bDarkened = p[0] == p[1] && p[1] == p[2] && p[0] > 16 && p[0] < 250;
            nHard += bHard;
            if (!bDarkened) continue;
            ++nSoft;
            aLevels[p[0]] = true;
            if (p[0] > 100) ++nPenumbra;
            if (x > iBoxRight) ++nBeyondBox;
            if (!NearHard(x, y)) ++nStray;
        }
    // Over the hard shadow's pixels the soft frame is dark: as dark at its deepest, dark on average
    int iHardLevel = 255, iSoftDeepest = 255;
    long iSoftSum = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (IsShadow(oHard.At(x, y)))
            {
                iHardLevel = std::min(iHardLevel, int(oHard.At(x, y)[0]));
                iSoftDeepest = std::min(iSoftDeepest, int(oSoft.At(x, y)[0]));
                iSoftSum += oSoft.At(x, y)[0];
            }
    const int nLevels = int(std::count(aLevels.begin(), aLevels.end(), true));
    EXPECT_GT(nHard, 100);
    EXPECT_GT(nSoft, nHard) << "the soft edge reaches past the hard one";
    EXPECT_GT(nPenumbra, 100) << "a graded edge, lighter than the shadow's core";
    EXPECT_GT(nLevels, 20);
    EXPECT_LE(iSoftDeepest, iHardLevel + 4);
    EXPECT_LT(iSoftSum, long(nHard) * 128);
    EXPECT_EQ(nStray, 0) << "darkened pixels far from the box's shadow";
    EXPECT_EQ(nBeyondBox, 0);
}
