// The ocean and road draws of a camera pass on the recording device: what reaches the device's
// ocean draw, in which state, and when nothing is drawn.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectReflectorAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/GFXRenderTargetTestAccess.h"
#include "support/RendererFixture.h"

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
// Drives single draw steps of the renderer directly and compares the text journal of device calls
// they leave behind. The access class calls the steps and sets the pass state they read, and a
// second one changes the device's capabilities and animation time. The fixture builds a scene with
// an ocean and a camera with known clip distances. Each check sets state, clears the journal, runs
// one step and reads the recorded calls. Renderer, device and scene keep their state between
// steps, so whatever a check changes must be put back or set again before the next one relies on
// it.
class RendererTestAccess
{
public:
    // The scene is assigned before the call because the ocean step takes no scene argument; the
    // other wrappers leave the renderer's scene as it is.
    static bool Ocean( Renderer *r, Scene *s, Object *c )          { r->pScene = s; return r->DrawOcean(c, true); }
    static bool Roads( Renderer *r, Object *c )                     { return r->DrawTerrainRoads(c, true); }
    static bool Tiled( Renderer *r, Object *c )                     { return r->DrawTerrainBase_TiledLayers(c, true); }
    static void Fog( Renderer *r, bool bHeight, bool bDistance, bool bModulated ) { r->SetPassFog(bHeight, bDistance, bModulated, 0.0f, 1.0f, 0.0f); }
    static void Mode( Renderer *r, uint32_t e )                     { r->eDisplayMode = Renderer::DisplayMode(e); }
};
}} // namespace Corvane::EngineCore

namespace {

struct DeviceAccess : GFXDevice
{
    // Naming the member through the derived struct passes the access check, yet the pointer's type
    // belongs to GFXDevice, so it applies to a plain device without a cast.
    static Caps &CapsOf( GFXDevice *d )                             { return d->*(&DeviceAccess::oCaps); }
    static float &AnimTimeOf( GFXDevice *d )                        { return d->*(&DeviceAccess::fAnimTime); }
};

// Gives a pointer the journal's spelling, so that expected texts can be compared as strings. A
// null pointer is expected there as "@(nil)".
std::string At( const void *p ) { char a[32]; std::snprintf(a, sizeof(a), "@%p", p); return a; }

// Argument i of a journal text (none of these arguments holds a vector)
std::string ArgOf( const std::string &s, size_t i )
{
    // Only the first parenthesis counts, so a leading "@(nil)" does not disturb the search.
    size_t b = s.find('(') + 1;
    // Each round skips one ", " separator, so a vector such as "(2, -1)" would count as two
    // arguments. In the ocean call the first vector is argument 11, so indices 0 to 10 can be
    // relied on.
    for (size_t k = 0; k < i; ++k) b = s.find(", ", b) + 2;
    // For the last argument the search finds no separator and the result runs to the end of the
    // text, closing parenthesis included.
    return s.substr(b, s.find(", ", b) - b);
}

} // namespace

class RendererOceanTest : public RendererFixture
{
protected:
    void SetUp( ) override
    {
        RendererFixture::SetUp();
        s = NewScene();
        ASSERT_NE(s, nullptr);
        pCamera = AddCamera(s, true);
        // The clip distances 0.5 and 800 come back as arguments 2 and 3 of the ocean draw.
        pCamera->GetCameraAttributes()->SetClipMin(0.5f);
        pCamera->GetCameraAttributes()->SetClipMax(800.0f);
        ASSERT_TRUE(s->CreateOcean(2, 1.0f, 1.0f));
        ASSERT_NE(s->GetOceanMeshInstance(), nullptr);
        ASSERT_NE(s->GetOceanReflector(), nullptr);
    }
    // Runs even when SetUp stopped at a failed assertion, hence the null check on the scene. The
    // capability is cleared because the depth copy test ends with it switched on, and the ocean
    // goes before the base class takes down the rest.
    void TearDown( ) override
    {
        DeviceAccess::CapsOf(Device()).bDepthEffects = false;
        if (s) s->DestroyOcean(false);
        RendererFixture::TearDown();
    }
    std::vector<std::string> OceanDraws( ) const                   { return Journal::Only(rec.Texts(), { "DrawOcean" }); }
    // Looks the texture up at the time of the call; without a render map it yields null, which At
    // then prints like any null pointer.
    GFXTexture *MapTexture( bool bReflection ) const
    {
        const ObjectReflectorAttributes *a = s->GetOceanReflector()->GetReflectorAttributes();
        const GFXRenderMap *p = bReflection ? a->GetReflectionRenderMap() : a->GetRefractionRenderMap();
        return p ? p->GetColorTexture() : nullptr;
    }

    Scene *s = nullptr;
    Object *pCamera = nullptr;
};

// The device's ocean draw gets its arguments in its order, from the scene, the camera and the time
TEST_F(RendererOceanTest, DrawOceanArguments)
{
    GFXColor c;
    // Colours are journalled as decimal numbers: 0x11223344 appears as 287454020 and 0x55667788 as
    // 1432778632.
    c.SetR8G8B8A8(0x11223344); s->SetOceanUnderwaterFogColor(c);
    s->SetOceanUnderwaterFogDensity(0.125f);
    c.SetR8G8B8A8(0x55667788); s->SetOceanReflectionColor(c);
    s->SetOceanNormalMapScrollingSpeed(Vector2(0.5f, -0.25f));
    s->SetOceanFoamMapScrollingSpeed(Vector2(2.0f, 1.0f));
    s->SetOceanNormalMapTiling(3.0f);
    s->SetOceanFoamMapTiling(5.0f);
    s->SetOceanReflectionNoiseScale(0.75f);
    s->SetOceanRefractionNoiseScale(0.375f);
    s->SetOceanFresnelPower(4.0f);
    s->SetOceanFresnelBias(0.0625f);
    s->SetOceanFullReflectionDistance(90.0f);
    // Scrolling offsets are speed times animation time: (0.5, -0.25) becomes (2, -1) and (2, 1)
    // becomes (8, 4) at time 4.
    DeviceAccess::AnimTimeOf(Device()) = 4.0f;
    // Amplitude and attenuation keep the scene's own values, so they are read back and printed
    // with nine significant digits, enough to identify a float exactly.
    const float fAmplitude = s->GetOceanWavesAmplitude();
    const float fAttenuation = s->GetOceanDepthAttenuationFactor();

    // The display mode should change the last argument and nothing else.
    for (uint32_t iMode : { 0u, 1u })
    {
        SCOPED_TRACE(iMode);
        RendererTestAccess::Mode(r.get(), iMode);
        rec.Clear();
        EXPECT_TRUE(RendererTestAccess::Ocean(r.get(), s, pCamera));
        const GFXMesh *pMesh = s->GetOceanMeshInstance()->GetMesh();
        // One draw is expected per mesh subset; the text of the first is compared in full.
        ASSERT_EQ(OceanDraws().size(), size_t(pMesh->GetSubsetCount()));
        char aText[512];
        std::snprintf(aText, sizeof(aText), "DrawOcean(@(nil), %.9g, 0.5, 800, 0, 287454020, 0.125, 1432778632, %s, %s, %s, (2, -1), 3, "
                      "%s, (8, 4), 5, %.9g, 0.75, 0.375, 4, 0.0625, 90, %u)", double(fAttenuation),
                      At(MapTexture(true)).c_str(), At(MapTexture(false)).c_str(), At(s->GetOceanNormalMap()).c_str(),
                      At(s->GetOceanFoamMap()).c_str(), double(fAmplitude), iMode);
        EXPECT_EQ(OceanDraws()[0], aText);
    }
    RendererTestAccess::Mode(r.get(), 0);
}

// The depth copy only with the device's capability, and the frame as refraction only with it
TEST_F(RendererOceanTest, DepthCopyAndFrameBufferRefraction)
{
    GFXTexture *pDepth = static_cast<GFXTexture *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeTexture));
    GFXTexture *pColor = static_cast<GFXTexture *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeTexture));
    ASSERT_TRUE(pDepth && pColor);
    GFXRenderTargetTestAccess::DepthCopy(*pTarget, 0) = pDepth;     // the target's from now on
    GFXRenderTargetTestAccess::ColorCopy(*pTarget, 0) = pColor;
    // The depth copy needs the capability plus a use for it, either a non-zero attenuation or
    // frame refraction. With attenuation 0.5 and the frame off, the depth is passed but refraction
    // still comes from its render map; without the capability both requests are ignored.
    struct Row { const char *sName; bool bCapability; float fAttenuation; bool bFrame; bool bDepth, bFrameRefraction; };
    const Row aRows[] = {
        { "no capability",                 false, 0.5f, true,  false, false },
        { "attenuation only",              true,  0.5f, false, true,  false },
        { "frame refraction",              true,  0.0f, true,  true,  true  },
        { "neither",                       true,  0.0f, false, false, false },
    };
    for (const Row &w : aRows)
    {
        SCOPED_TRACE(w.sName);
        DeviceAccess::CapsOf(Device()).bDepthEffects = w.bCapability;
        s->SetOceanDepthAttenuationFactor(w.fAttenuation);
        s->SetOceanUseFramebufferForRefraction(w.bFrame);
        rec.Clear();
        EXPECT_TRUE(RendererTestAccess::Ocean(r.get(), s, pCamera));
        ASSERT_FALSE(OceanDraws().empty());
        const std::string d = OceanDraws()[0];
        // Argument 0 is the depth copy, 4 the frame refraction switch, 8 the reflection texture
        // and 9 the refraction texture. Reflection comes from its render map in every row.
        EXPECT_EQ(ArgOf(d, 0), w.bDepth ? At(pDepth) : std::string("@(nil)")) << d;
        EXPECT_EQ(ArgOf(d, 4), w.bFrameRefraction ? "1" : "0") << d;
        EXPECT_EQ(ArgOf(d, 8), At(MapTexture(true))) << d;
        EXPECT_EQ(ArgOf(d, 9), w.bFrameRefraction ? At(pColor) : At(MapTexture(false))) << d;
    }
}

// Fog switches from the pass's fog state and the scene's, the model matrix and the material
TEST_F(RendererOceanTest, FogAndState)
{
    // Fog is on when the ocean receives it and the pass has height or distance fog. Modulation
    // needs both kinds but ignores the receive switch, so the last row expects EnableFog(0)
    // together with EnableModulatedFog(1).
    struct Row { bool bReceive, bHeight, bDistance, bModulated; const char *sFog; bool bModulatedOut; } aRows[] = {
        { true,  false, false, true, "EnableFog(0)", false },
        { true,  true,  false, true, "EnableFog(1)", false },
        { true,  false, true,  true, "EnableFog(1)", false },
        { true,  true,  true,  true, "EnableFog(1)", true  },
        { false, true,  true,  true, "EnableFog(0)", true  },
    };
    for (const Row &w : aRows)
    {
        s->SetOceanReceiveFog(w.bReceive);
        RendererTestAccess::Fog(r.get(), w.bHeight, w.bDistance, w.bModulated);
        rec.Clear();
        EXPECT_TRUE(RendererTestAccess::Ocean(r.get(), s, pCamera));
        const std::vector<std::string> a = Journal::Only(rec.Texts(), { "EnableFog", "EnableHeightFog", "EnableDistanceFog", "EnableModulatedFog" });
        // Comparing whole vectors also fixes the order of the four calls and that each occurs
        // once.
        EXPECT_EQ(a, (std::vector<std::string>{ w.sFog, "EnableHeightFog(" + std::to_string(w.bHeight) + ")",
                                                "EnableDistanceFog(" + std::to_string(w.bDistance) + ")",
                                                "EnableModulatedFog(" + std::to_string(w.bModulatedOut) + ")" }));
    }
    RendererTestAccess::Fog(r.get(), false, false, false);

    // Placed at the ocean's origin; the ocean material as the device's; no lights or projectors
    s->SetOceanWavesMeanHeight(-2.5f);
    // Recording alone would leave the device's matrix untouched, so calls are let through for this
    // draw and the matrix can be read back.
    rec.bRecordOnly = false;
    Device()->SetMaterial(nullptr);
    EXPECT_TRUE(RendererTestAccess::Ocean(r.get(), s, pCamera));
    rec.bRecordOnly = true;
    Matrix44 m;
    Device()->GetModelMatrix(&m);
    // Element 13 is the vertical translation, which must equal the mean wave height set above.
    EXPECT_EQ(static_cast<const float *>(m)[13], -2.5f);
    const GFXMaterial *pMaterial = r->GetOceanMaterial();
    ASSERT_NE(pMaterial, nullptr);
    EXPECT_EQ(pMaterial->GetDiffuse().GetR8G8B8A8(), 0x808080FFu);
    EXPECT_EQ(pMaterial->GetEmissive().GetR8G8B8A8(), 0x000000FFu);
    EXPECT_TRUE(pMaterial->IsPreLightingReceiver());
    EXPECT_EQ(pMaterial->GetPreLightingType(), 1);
    EXPECT_EQ(pMaterial->GetEffectMap0AlphaMode(), 3);
    EXPECT_TRUE(pMaterial->UseDepthWrite());
}

// Nothing in reflection or refraction passes or without an ocean; the time stamp with a mesh only
TEST_F(RendererOceanTest, WhenNothingIsDrawnAndTheRenderingTime)
{
    // A skipped pass still returns true: drawing nothing counts as success. Both flags are cleared
    // after each round so that the second tests refraction alone.
    for (int i = 0; i < 2; ++i)
    {
        (i == 0 ? r->SetReflectionPass(true) : r->SetRefractionPass(true));
        rec.Clear();
        EXPECT_TRUE(RendererTestAccess::Ocean(r.get(), s, pCamera));
        EXPECT_TRUE(rec.aCalls.empty());
        r->SetReflectionPass(false);
        r->SetRefractionPass(false);
    }

    GFXMeshInstance *pInstance = s->GetOceanMeshInstance();
    GFXMesh *pMesh = pInstance->GetMesh();
    // This extra reference keeps the mesh alive while the instance lets go of it; it is released
    // once the instance holds the mesh again.
    pMesh->AddRef();
    // Moving the timer back 100 seconds makes the instance's last rendering look old, so a delta
    // above 50 proves no new stamp and one below 1 proves a fresh one.
    k.GetMainTimer()->Backdate(100.0);
    k.GetMainTimer()->Update();
    GFXMesh *pEmpty = static_cast<GFXMesh *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMesh));
    ASSERT_NE(pEmpty, nullptr);
    pInstance->SetMesh(nullptr);                                    // no mesh: not stamped
    EXPECT_TRUE(RendererTestAccess::Ocean(r.get(), s, pCamera));
    EXPECT_GT(pInstance->GetLastRenderingTimeDelta(), 50.0f);
    pInstance->SetMesh(pEmpty);                                     // a mesh without subsets: stamped
    rec.Clear();
    EXPECT_TRUE(RendererTestAccess::Ocean(r.get(), s, pCamera));
    EXPECT_EQ(rec.Count("DrawOcean"), 0u);
    EXPECT_LT(pInstance->GetLastRenderingTimeDelta(), 1.0f);
    // The original mesh goes back before the empty one is released, so the instance does not point
    // at a mesh that may be gone.
    pInstance->SetMesh(pMesh);
    pMesh->Release();
    pEmpty->Release();

    // The instance belongs to the ocean, so pInstance must not be used from here on.
    s->DestroyOcean(false);
    rec.Clear();
    EXPECT_TRUE(RendererTestAccess::Ocean(r.get(), s, pCamera));
    EXPECT_TRUE(rec.aCalls.empty());
}

// The road step sets four device states and issues no draw. With distance fog on in both rounds,
// height fog turns the general switch off: false gives EnableFog(1) and EnableHeightFog(0), true
// gives the reverse.
TEST_F(RendererOceanTest, RoadsSetStateOnly)
{
    for (bool bHeight : { false, true })
    {
        RendererTestAccess::Fog(r.get(), bHeight, true, false);
        rec.Clear();
        EXPECT_TRUE(RendererTestAccess::Roads(r.get(), pCamera));
        const std::vector<std::string> a = rec.Names();
        // The names cover the whole journal, so any additional call, a draw included, would fail
        // here; it also makes indices 2 and 3 below sound.
        EXPECT_EQ(a, (std::vector<std::string>{ "SetModelMatrix", "SetColorBufferAcces", "EnableFog", "EnableHeightFog" }));
        EXPECT_EQ(rec.aCalls[2], "EnableFog(" + std::to_string(!bHeight) + ")");
        EXPECT_EQ(rec.aCalls[3], "EnableHeightFog(" + std::to_string(bHeight) + ")");
    }
    RendererTestAccess::Fog(r.get(), false, false, false);
    rec.Clear();
    // The tiled layers step must succeed without touching the device at all, not even to set
    // state.
    EXPECT_TRUE(RendererTestAccess::Tiled(r.get(), pCamera));
    EXPECT_TRUE(rec.aCalls.empty());
}
