// An authoring tool end to end, as a host program drives the engine it links statically: the kernel
// in authoring mode on the machine's own OpenGL driver (Mesa llvmpipe); a scene built through the
// engine's factories (camera, lights, a sensor, a group and shapes on two editing layers) saved to
// a work folder and loaded again; a mouse ray through a known pixel picks a shape, which is
// selected; a drag on the translation gizmo's X handle moves it; a prepare-draw callback queues a
// text; the frame and its editing overlay are compared with a reference image; the scene is saved
// and loaded again with its editing settings, layers and selection.

#include "EngineCore/EditionLevel/RendererEditionManager.h"
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "support/RendererMesaFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using M = SceneEditionManager;

namespace {

constexpr uint16_t kWidth = 128, kHeight = 96;
constexpr const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr uint32_t kCameraID = 1, kLeftShapeID = 10, kRightShapeID = 11, kGroupID = 12, kGroupShapeID = 13,
                   kSensorID = 14, kSunID = 15, kLampID = 16, kSecondCameraID = 17;

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

// A material of one emitted colour, unlit
void Flat( GFXMaterial &m, uint32_t v )
{
    m.SetEmissive(Color(v));
    m.SetAmbient(Color(0x000000FF));
    m.SetDiffuse(Color(0x000000FF));
    m.SetSpecular(Color(0x000000FF));
}

class AuthoringHostMesa : public RendererMesaFixture
{
protected:
    Kernel::Mode KernelMode( ) const override                       { return Kernel::kModeAuthoring; }
    void SetUp( ) override
    {
        char aFolder[] = "/tmp/velmo-authoring-XXXXXX";
        ASSERT_NE(mkdtemp(aFolder), nullptr);
        sWork = aFolder;
        StartRenderer(kWidth, kHeight);
        if (!Started()) return;
        k.SetWorkPath(String(sWork.c_str()));
        // The work folder's layout, as an authoring tool keeps it: scenes, meshes and materials
        const std::string sResources = sWork + "/" + k.pResourceFactory->GetRootDirectory().GetSafeBuffer();
        for (const std::string &d : { sWork + "/" + k.GetSceneFactory()->GetRootDirectory().GetSafeBuffer(),
                                      sResources + k.pResourceFactory->GetDirectory(Resource::kTypeMesh).GetSafeBuffer(),
                                      sResources + k.pResourceFactory->GetDirectory(Resource::kTypeMaterial).GetSafeBuffer() })
        {
            std::error_code e;
            std::filesystem::create_directories(d, e);
            ASSERT_TRUE(std::filesystem::is_directory(d)) << d;
        }
        ASSERT_NE(r->GetEditionManager(), nullptr) << "the renderer has an editing overlay in authoring mode";
        // The overlay's texts use the device's default font, which the host chooses
        std::ifstream f(kDejaVu, std::ios::binary);
        const std::string sFont((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(sFont.empty()) << kDejaVu << " (fonts-dejavu-core)";
        GFXFont *pFont = nullptr;
        ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeDynamic, &pFont));
        pFont->DynamicFontSetPreferredTextureSize(512);
        const bool bFont = pFont->DynamicFontSetData(sFont.data(), uint32_t(sFont.size())) && k.pGFXDevice->SetDefaultFont(pFont);
        pFont->Release();
        ASSERT_TRUE(bFont);
    }
    void TearDown( ) override
    {
        RendererMesaFixture::TearDown();
        std::error_code e;
        if (!sWork.empty()) std::filesystem::remove_all(sWork, e);
    }

    // A persistent resource of the work folder, written to it and held until the scene is saved
    template<class T> T *SaveResource( uint32_t iType, const char *pName, void (*pFill)( T & ) )
    {
        T *p = static_cast<T *>(k.pResourceFactory->CreatePersistantResource(iType, String(pName)));
        if (p == nullptr) return nullptr;
        aHeld.push_back(p);
        pFill(*p);
        return p->Save() ? p : nullptr;
    }
    void ReleaseResources( ) override
    {
        if (s) s->Release();
        s = nullptr;
        for (Resource *p : aHeld) p->Release();
        aHeld.clear();
    }

    Object *Add( uint32_t iType, uint32_t iID, const Vector3 &v, Object *pParent = nullptr )
    {
        Object *p = k.GetObjectFactory()->CreateObject(iType, iID);
        EXPECT_NE(p, nullptr);
        if (p == nullptr) return nullptr;
        p->GetTransform().SetTranslation(v, Transform::kParentSpace);
        p->SetVisible(true);
        // In a group, or in the scene with its own ID
        const bool bAdded = pParent ? pParent->GetGroupAttributes()->AddSubObject(p, false) : s->RestoreObject(p);
        EXPECT_TRUE(bAdded) << iID;
        p->Release();
        return bAdded ? p : nullptr;
    }
    Object *Shape( uint32_t iID, const Vector3 &v, GFXMaterial *pMaterial, Object *pParent = nullptr )
    {
        Object *p = Add(Object::kTypeShape, iID, v, pParent);
        if (p && pMesh && pMaterial)
        {
            EXPECT_TRUE(p->GetShapeAttributes()->CreateMeshInstance(pMesh));
            p->GetShapeAttributes()->GetMeshInstance()->SetMaterial(0, pMaterial);
        }
        return p;
    }

    // The scene of the test, saved to the work folder in authoring mode
    void BuildAndSave( )
    {
        pMesh = SaveResource<GFXMesh>(Resource::kTypeMesh, "AuthoringBox", []( GFXMesh &m ) {
            EXPECT_TRUE(GFXMeshGenerator::GetInstance()->GenerateBox(m.CreateSubset(), Vector3(1.0f), Vector3(0.0f)));
            m.ComputeBoundingVolumes();
        });
        ASSERT_NE(pMesh, nullptr);
        GFXMaterial *pRed = SaveResource<GFXMaterial>(Resource::kTypeMaterial, "AuthoringRed", []( GFXMaterial &m ) { Flat(m, 0xC02020FF); });
        GFXMaterial *pBlue = SaveResource<GFXMaterial>(Resource::kTypeMaterial, "AuthoringBlue", []( GFXMaterial &m ) { Flat(m, 0x2040C0FF); });
        ASSERT_TRUE(pRed && pBlue);

        s = k.GetSceneFactory()->CreatePersistantScene(String("AuthoringLevel"));
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->GetEditionManager(), nullptr);
        s->SetBackgroundColor(Color(0x202020FF));
        s->SetAmbientColor(Color(0x000000FF));
        Object *c = Add(Object::kTypeCamera, kCameraID, Vector3(0.0f, 0.0f, 0.0f));
        ASSERT_NE(c, nullptr);
        s->SetActiveCamera(c);
        Add(Object::kTypeCamera, kSecondCameraID, Vector3(2.5f, 1.5f, -7.0f));
        Object *pSun = Add(Object::kTypeLight, kSunID, Vector3(-2.5f, 1.5f, -7.0f));
        pSun->GetLightAttributes()->SetType(ObjectLightAttributes::kTypeDirectional);
        Object *pLamp = Add(Object::kTypeLight, kLampID, Vector3(0.0f, 1.8f, -6.0f));
        pLamp->GetLightAttributes()->SetType(ObjectLightAttributes::kTypePoint);
        Object *pSensor = Add(Object::kTypeSensor, kSensorID, Vector3(2.0f, -1.5f, -6.0f));
        uint32_t iSensor = 0;
        ASSERT_TRUE(pSensor->GetSensorAttributes()->CreateSensor(iSensor));
        pSensor->GetSensorAttributes()->SetSensorShapeTypeAt(iSensor, ObjectSensorAttributes::kShapeBox);
        pSensor->GetSensorAttributes()->SetSensorLocalBoxAt(iSensor, Box(Vector3(-0.4f), Vector3(0.4f)));
        Shape(kLeftShapeID, Vector3(-1.5f, 0.0f, -6.0f), pRed);
        Shape(kRightShapeID, Vector3(1.5f, 0.0f, -6.0f), pBlue);
        Object *pGroup = k.GetObjectFactory()->CreateObject(Object::kTypeGroup, kGroupID);
        ASSERT_NE(pGroup, nullptr);
        pGroup->GetTransform().SetTranslation(Vector3(-1.0f, -1.5f, -6.0f), Transform::kParentSpace);
        pGroup->SetVisible(true);
        Shape(kGroupShapeID, Vector3(0.0f, 0.0f, 0.0f), pBlue, pGroup);
        ASSERT_TRUE(s->RestoreObject(pGroup));
        pGroup->Release();
        s->ComputeNextValidObjectID();

        // Editing state: a second layer holding the left shape and the sensor, settings unlike the defaults
        M &m = *s->GetEditionManager();
        uint16_t iLayer = 0;
        ASSERT_TRUE(m.AddLayer(iLayer));
        ASSERT_EQ(iLayer, 1u);
        ASSERT_TRUE(m.SetLayerName(1, String("Props")));
        ASSERT_TRUE(m.SetLayerColor(1, Color(0x336699FF)));
        ASSERT_TRUE(m.SetObjectLayer(s->GetObjectWithID(kLeftShapeID), 1));
        ASSERT_TRUE(m.SetObjectLayer(pSensor, 1));
        m.SetGridCellSize(2.5f);
        m.SetGridCellCount(12);
        m.SetPrelightingClipDistance(7.5f);
        m.SetPrelightingLightmapUseBlur(true);
        ASSERT_TRUE(s->Save());
        // What the scene uses is loaded from the work folder again
        ReleaseResources();
        pMesh = nullptr;
    }

    Scene *Load( )
    {
        Scene *p = k.GetSceneFactory()->CreatePersistantScene(String("AuthoringLevel"));
        EXPECT_NE(p, nullptr);
        if (p == nullptr) return nullptr;
        EXPECT_TRUE(p->Load());
        return p;
    }

    // The ray from the camera (at the origin, looking down -Z) through the centre of pixel (x, y)
    Ray3 PixelRay( float x, float y ) const
    {
        const float fTan = std::tan(s->GetActiveCamera()->GetCameraAttributes()->GetFov());
        const float fX = ((x + 0.5f) / kWidth * 2.0f - 1.0f) * fTan * (float(kWidth) / kHeight);
        const float fY = (1.0f - (y + 0.5f) / kHeight * 2.0f) * fTan;
        return Ray3(Vector3(0.0f), Vector3(fX, fY, -1.0f) * 100.0f);
    }
    // The pixel of a point seen from that camera
    static void Pixel( const Vector3 &v, float fFov, float &x, float &y )
    {
        const float fTan = std::tan(fFov);
        x = (v.x / -v.z / (fTan * (float(kWidth) / kHeight)) + 1.0f) * 0.5f * kWidth - 0.5f;
        y = (1.0f - v.y / -v.z / fTan) * 0.5f * kHeight - 0.5f;
    }

    std::string sWork;
    Scene *s = nullptr;
    GFXMesh *pMesh = nullptr;
    std::vector<Resource *> aHeld;
    ScopedEnv oRequireMesa { "VELMO_REQUIRE_MESA", "1" };           // a host test draws or fails
};

// The editing settings, layers (with their objects' IDs) and selected objects' IDs of a scene, as text
std::string EditingState( const M &m )
{
    char a[160];
    std::snprintf(a, sizeof(a), "grid %g x %u, display 0x%08X, filter %u, clip %g, blur %d\n", double(m.GetGridCellSize()),
                  m.GetGridCellCount(), m.GetDisplayFilterMask(), uint32_t(m.GetSelectionFilter()),
                  double(m.GetPrelightingClipDistance()), int(m.GetPrelightingLightmapUseBlur()));
    std::string o = a;
    for (uint16_t i = 0; i < m.GetLayerCount(); ++i)
    {
        std::snprintf(a, sizeof(a), "layer %u \"%s\" 0x%08X hide %d freeze %d:", unsigned(i), m.GetLayerName(i).GetSafeBuffer(),
                      m.GetLayerColor(i).GetR8G8B8A8(), int(m.GetLayerHide(i)), int(m.GetLayerFreeze(i)));
        o += a;
        for (uint32_t j = 0; j < m.GetLayerObjectCount(i); ++j)
            o += " " + (m.GetLayerObjectAt(i, j) ? std::to_string(m.GetLayerObjectAt(i, j)->GetID()) : std::string("gone"));
        o += "\n";
    }
    o += "selected:";
    for (uint32_t i = 0; i < m.GetSelectedObjectCount(); ++i) o += " " + std::to_string(m.GetSelectedItemAt(M::kItemObject, i).iKey);
    return o;
}

void QueueCaption( RendererEditionManager *m, void *pText )
{
    m->QueryDraw2DText(static_cast<const char *>(pText), Vector2(-0.6f, 0.8f), 0.1f, Color(0xFFFF00FF));
}

TEST_F(AuthoringHostMesa, PickDragDrawSaveAndReload)
{
    ASSERT_TRUE(Started());
    BuildAndSave();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(std::filesystem::exists(sWork + "/Scenes/AuthoringLevel.scn"));

    // Loaded again: objects, layers and settings as saved
    s = Load();
    ASSERT_NE(s, nullptr);
    M &m = *s->GetEditionManager();
    ASSERT_NE(s->GetActiveCamera(), nullptr);
    EXPECT_EQ(s->GetActiveCamera()->GetID(), kCameraID);
    Object *pLeft = s->GetObjectWithID(kLeftShapeID);
    ASSERT_NE(pLeft, nullptr);
    ASSERT_NE(pLeft->GetShapeAttributes()->GetMeshInstance(), nullptr);
    ASSERT_NE(pLeft->GetShapeAttributes()->GetMeshInstance()->GetMesh(), nullptr);
    ASSERT_NE(pLeft->GetShapeAttributes()->GetMeshInstance()->GetMaterial(0), nullptr);
    EXPECT_EQ(pLeft->GetShapeAttributes()->GetMeshInstance()->GetMaterial(0)->GetEmissive().GetR8G8B8A8(), 0xC02020FFu);
    for (uint32_t i : { kRightShapeID, kGroupID, kGroupShapeID, kSensorID, kSunID, kLampID, kSecondCameraID })
        EXPECT_NE(s->GetObjectWithID(i), nullptr) << i;
    ASSERT_EQ(m.GetLayerCount(), 2u);
    EXPECT_STREQ(m.GetLayerName(1).GetSafeBuffer(), "Props");
    EXPECT_EQ(m.GetLayerObjectCount(1), 2u);
    EXPECT_EQ(m.GetObjectLayer(pLeft), 1u);
    EXPECT_EQ(m.GetGridCellSize(), 2.5f);
    for (uint32_t i = 0; i < s->GetObjectCount(); ++i) s->GetObjectAt(i)->Update(true);

    // A mouse ray through the background picks nothing; one through the left shape's pixel picks
    // the shape, which is selected
    const float fFov = s->GetActiveCamera()->GetCameraAttributes()->GetFov();
    m.SetMouseRay(PixelRay(120.0f, 4.0f));
    m.ComputePickedObject();
    EXPECT_EQ(m.GetPickedObject(), nullptr);
    float x = 0.0f, y = 0.0f;
    Pixel(Vector3(-1.5f, 0.0f, -5.5f), fFov, x, y);
    const Ray3 oPick = PixelRay(std::floor(x), std::floor(y));
    m.SetMouseRay(oPick);
    m.ComputePickedObject();
    ASSERT_EQ(m.GetPickedObject(), pLeft) << "pixel " << x << ", " << y;
    m.SelectObject(m.GetPickedObject(), true);
    EXPECT_TRUE(m.IsObjectSelected(pLeft));

    // The translation tool: a ray over the X handle picks the X axis, a drag of 8 pixels to the right
    // gives a translation along X, applied to the shape
    m.SetToolMode(M::ToolMode(1));
    m.ComputeToolScale();
    const float fScale = m.GetToolScale();
    ASSERT_GT(fScale, 0.0f);
    Pixel(Vector3(-1.5f + 0.75f * fScale, 0.0f, -6.0f), fFov, x, y);
    m.SetMouseRay(PixelRay(std::floor(x), std::floor(y)));
    m.ComputeToolAxisOnMouseRay();
    ASSERT_EQ(m.GetToolSelectedAxis(), 1u) << "handle pixel " << x << ", " << y;
    m.StartToolUsage();
    m.SetMouseRay(PixelRay(std::floor(x) + 8.0f, std::floor(y)));
    const Vector3 vMove = m.ComputeTranslationVector(m.GetPreviousMouseRay(), m.GetMouseRay());
    m.StopToolUsage();
    EXPECT_GT(vMove.x, 0.3f);
    EXPECT_LT(vMove.x, 0.6f);
    EXPECT_EQ(vMove.y, 0.0f);
    EXPECT_EQ(vMove.z, 0.0f);
    const Vector3 vMoved = pLeft->GetTransform().GetTranslation(Transform::kGlobalSpace) + vMove;
    pLeft->GetTransform().SetTranslation(vMoved, Transform::kGlobalSpace);
    pLeft->Update(true);
    m.SetMouseRay(PixelRay(std::floor(x) + 8.0f, std::floor(y)));
    m.ComputeToolAxisOnMouseRay();
    EXPECT_EQ(m.GetToolSelectedAxis(), 1u) << "the handle moved with the shape";

    // A prepare-draw callback queues a caption; the scene is drawn, then its overlay
    RendererEditionManager &o = *r->GetEditionManager();
    static const char aCaption[] = "Props";
    o.RegisterPrepareDrawCallback(&QueueCaption, const_cast<char *>(aCaption), 1);
    ASSERT_TRUE(r->Draw(s, true));
    ASSERT_TRUE(o.Draw(s, s->GetActiveCamera()));
    EXPECT_EQ(o.GetDrawQuery2DCount(), 0u) << "the queued caption was drawn and discarded";
    o.UnregisterPrepareDrawCallback(&QueueCaption, const_cast<char *>(aCaption));
    EXPECT_TRUE(GoldenImage::MatchesGolden(Read(), "authoring_host_overlay"));

    // Saved and loaded again: settings, layers, selection and the move
    const std::string sEdited = EditingState(m);
    ASSERT_TRUE(s->Save());
    s->Release();
    s = Load();
    ASSERT_NE(s, nullptr);
    M &n = *s->GetEditionManager();
    n.RebuildObjectSelectionFromScene();
    EXPECT_EQ(EditingState(n), sEdited);
    EXPECT_NE(sEdited.find("layer 1 \"Props\" 0x336699FF hide 0 freeze 0: 10 14\nselected: 10"), std::string::npos) << sEdited;
    const Vector3 vLoaded = s->GetObjectWithID(kLeftShapeID)->GetTransform().GetTranslation(Transform::kGlobalSpace);
    EXPECT_EQ(vLoaded.x, vMoved.x);
    EXPECT_EQ(vLoaded.y, vMoved.y);
    EXPECT_EQ(vLoaded.z, vMoved.z);
}

} // namespace
