// Texture stage set-up: the map each unit gets, its addressing and filters, generated coordinates
// and the UV transform, as requested on the current context.

#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceJournal.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXRenderTargetTestAccess.h"
#include "support/GFXDrawFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;
using DrawFixtures::Texture;

namespace {

// Owns the reference that Create gives. The loops make a new one for each row, so no setting
// carries over from the row before.
struct MaterialRef
{
    MaterialRef( ) { GFXMaterial::Create(&p); }
    ~MaterialRef( ) { p->Release(); }
    GFXMaterial *operator->( ) const { return p; }
    GFXMaterial *p = nullptr;
};

// Puts a test texture into a real pixel map. The constructor saves the map's own texture before
// replacing it, and the destructor puts it back before the base class destructor runs, so the base
// never cleans up a texture that belongs to the test. Passing nullptr gives a map without a
// texture.
struct PixelMap : GFXPixelMap
{
    explicit PixelMap( GFXTexture *p ) : pOwn(pTexture) { pTexture = p; }
    ~PixelMap( ) override { pTexture = pOwn; }                 // its own texture goes with it
    GFXTexture *pOwn;
};

// The same exchange for the colour texture of a render map.
struct RenderMap : GFXRenderMap
{
    explicit RenderMap( GFXTexture *p ) : pOwn(pColorTexture) { pColorTexture = p; }
    ~RenderMap( ) override { pColorTexture = pOwn; }           // its own texture goes with it
    GFXTexture *pOwn;
};

// Copies exactly 16 floats, so that EXPECT_EQ can compare and print whole matrices. The comparison
// has no tolerance: expected matrices must be built with the same operations in the same order as
// the device uses, or rounding alone makes them differ.
std::vector<float> Floats( const float *p ) { return std::vector<float>(p, p + 16); }
std::vector<float> Floats( const Matrix44 &m ) { return Floats(static_cast<const float *>(m)); }

class GFXDeviceTextureStages : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        d.SetDriver(GFXDevice::kDriverOpenGL);
        d.MutableCaps().iMaxTextureUnits = 4;
        d.MutableCaps().bHardwareRendering = true;
        d.SetDummyTexture(&oDummy);
        ctx.pDevice = &d;
        Ctx::ResetCurrentForTests();
        // The null driver is the active one, while the device itself reports OpenGL. The tests
        // read the requested states from ctx and need no graphics output.
        GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
        Ctx::SetCurrent(&ctx);
    }
    void TearDown( ) override
    {
        d.SetMaterial(nullptr);
        d.SetLightMap(nullptr);
        for (uint32_t i = 0; i < 4; ++i) d.SetMaterialOverriddenBaseMap(nullptr, 0);
        d.SetDummyTexture(nullptr);
        d.SetCurrentRenderTargetForTests(nullptr);
        Ctx::ResetCurrentForTests();
    }
    // States are raw 32-bit values. One that holds a float, such as the LOD bias, has to be
    // converted bit by bit by the caller.
    uint32_t St( uint32_t s, uint32_t u = 0 ) const { return ctx.aTextureUnits[u].aStates[s]; }
    GFXHandle Bound( uint32_t u = 0 ) const { return ctx.aTextureUnits[u].hTexture; }

    // Declared before the device and the context, so it is destroyed after both.
    Texture             oDummy { 1 };
    GFXDeviceTestAccess d;
    Ctx                 ctx;
};

} // namespace

// Shows the order of choice for the base map: a usable override first, then the material's map,
// then the dummy texture. An override that yields no texture does not end the search.
TEST_F(GFXDeviceTextureStages, MapChoiceByOverrideAndMaterialKind)
{
    // The handle tells which source was chosen. These textures have 4 levels each, so a filter
    // without mipmaps must come from the kind of map, not from a lack of levels.
    Texture oBase(10, 4), oOverride(11, 4), oPixels(12, 4), oRender(13, 4), oClipFrame(14, 4), oNoHandle(0, 4);
    PixelMap oPixelMap(&oPixels), oEmptyPixelMap(nullptr);
    RenderMap oRenderMap(&oRender);
    GFXTextureClip *pClip = nullptr, *pEmptyClip = nullptr;
    ASSERT_TRUE(GFXTextureClip::Create(&pClip) && GFXTextureClip::Create(&pEmptyClip));
    pClip->AddTexture(&oClipFrame);

    // No material, no override: the dummy texture, nothing generated, no texture matrix
    d.SetupBaseTexture(0);
    EXPECT_EQ(Bound(), 1u);
    EXPECT_EQ(St(Ctx::kTSTexGen), uint32_t(Ctx::kTexGenNone));
    EXPECT_EQ(St(Ctx::kTSTextureMatrix), 0u);

    // Two separate numberings: iKind is the kind passed to the device with the override (1
    // texture, 2 clip, 3 render map, 5 pixel map), while iMaterial only selects a case in the
    // switch below. A 2 is a clip in the first and a pixel map in the second.
    struct Row { const char *pName; Resource *pOverride; uint8_t iKind; int iMaterial; GFXHandle hOut; bool bNoMipmaps; };
    // Material base: 0 none, 1 texture, 2 pixel map, 3 render map, 4 clip, 5 texture without handle
    for (const Row &r : { Row{ "material texture", nullptr, 0, 1, 10, false },
                          Row{ "override texture", &oOverride, 1, 1, 11, false },
                          Row{ "override pixel map", &oPixelMap, 5, 1, 12, true },
                          Row{ "override render map", &oRenderMap, 3, 1, 13, true },
                          Row{ "override clip", pClip, 2, 1, 14, false },
                          Row{ "empty override clip falls through", pEmptyClip, 2, 1, 10, false },
                          Row{ "override pixel map without texture falls through", &oEmptyPixelMap, 5, 1, 10, false },
                          Row{ "unknown override kind falls through", &oOverride, 7, 1, 10, false },
                          Row{ "material pixel map", nullptr, 0, 2, 12, true },
                          Row{ "material render map", nullptr, 0, 3, 13, true },
                          Row{ "material clip", nullptr, 0, 4, 14, false },
                          Row{ "no map", nullptr, 0, 0, 1, false },
                          Row{ "texture without handle", nullptr, 0, 5, 1, false } })
    {
        SCOPED_TRACE(r.pName);
        MaterialRef m;
        // Mode 2 asks for linear filtering between mipmaps, so the min filter alone shows whether
        // mipmaps were allowed for the chosen map.
        m->SetTextureFilteringMode(2);
        switch (r.iMaterial)
        {
        case 1: m->SetEffectMap0Texture(&oBase); break;
        case 2: m->SetEffectMap0PixelMap(&oPixelMap); break;
        case 3: m->SetEffectMap0RenderMap(&oRenderMap); break;
        case 4: m->SetEffectMap0TextureClip(pClip); break;
        case 5: m->SetEffectMap0Texture(&oNoHandle); break;
        default: break;
        }
        d.SetMaterial(m.p);
        d.SetMaterialOverriddenBaseMap(r.pOverride, r.iKind);
        // Clears what the previous row bound, or a set-up that did nothing could pass on old
        // state.
        Ctx::ResetState(&ctx);
        d.SetupBaseTexture(0);
        EXPECT_EQ(Bound(), r.hOut);
        // The last two rows end on the dummy texture and still expect the mipmapped filter: with a
        // material set, its filtering mode applies to the fallback too.
        EXPECT_EQ(St(Ctx::kTSMinFilter), r.bNoMipmaps ? uint32_t(Ctx::kFilterLinear) : uint32_t(Ctx::kFilterLinearMipLinear));
        // The override and the material are taken off the device before m releases its reference
        // at the end of the round.
        d.SetMaterialOverriddenBaseMap(nullptr, 0);
        d.SetMaterial(nullptr);
        m->SetEffectMap0Texture(nullptr);
    }
    // Create gave the test a reference to each clip. They are released only now, because several
    // rows use them.
    pClip->Release();
    pEmptyClip->Release();
}

TEST_F(GFXDeviceTextureStages, FramebufferBaseMap)
{
    Texture oCopy(20, 1, false, 0, true);
    GFXRenderTarget *pTarget = Memory::New<GFXRenderTarget>();
    // The target's colour copy is this texture, and copying the frame into it succeeds
    GFXRenderTargetTestAccess::ColorCopy(*pTarget, 0) = &oCopy;
    // Answers CopyToTexture with 1 and returns true, so the call counts as handled and succeeds
    // without a frame to copy. Calls with other names return false and run as usual.
    struct CopyAnswers : GFXDeviceJournal
    {
        bool OnCall( const char *pName, const Arg *, uint32_t, int64_t &iAnswer ) override
        {
            if (std::string(pName) != "CopyToTexture") return false;
            iAnswer = 1;
            return true;
        }
    } oCopies;
    // The journal is reached through a pointer to this local object, so it has to be detached
    // before the test ends.
    GFXDeviceJournal::Attach(&oCopies);
    // Four parts that give different products, so swapped axes show up. With the 800 x 600 surface
    // the "rectangle texels" row follows: scale 0.5 * 800 = 400 and 0.25 * 600 = 150, offset 0.25
    // * 800 = 200 and 0.5 * 600 = 300.
    pTarget->GetViewport()->Set(0.25f, 0.5f, 0.5f, 0.25f);
    d.SetCurrentRenderTargetForTests(pTarget);
    d.SetSurfaceSize(800, 600);
    MaterialRef m;
    m->SetEffectMap0UseFramebuffer(true);
    // Mode 0 is repeat. The rows that bind the frame copy still expect clamping, so the copy
    // overrides the material here.
    m->SetTextureAddressingMode(0);
    d.SetMaterial(m.p);

    struct Row { const char *pName; bool bRtt, bRect, bD3D; GFXHandle h; uint32_t iAddress; float aMatrix[16]; };
    const Row aRows[] = {
        { "rendering to a texture", true, false, false, 1, Ctx::kAddressRepeat, { } },
        { "fractions", false, false, false, 20, Ctx::kAddressClamp, { 0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1, 0, 0.25f, 0.5f, 0, 1 } },
        { "rectangle texels", false, true, false, 20, Ctx::kAddressClamp, { 400, 0, 0, 0, 0, 150, 0, 0, 0, 0, 1, 0, 200, 300, 0, 1 } },
        { "top-left origin", false, false, true, 20, Ctx::kAddressClamp, { 0.5f, 0, 0, 0, 0, -0.25f, 0, 0, 0, 0, 1, 0, 0.25f, 1.5f, 0, 1 } },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        // Any value other than 0 means that a texture is being rendered to. The frame copy is then
        // not used: the dummy texture is bound and the material's repeat mode stays.
        d.SetRenderingToTexture(r.bRtt ? 5 : 0);
        d.MutableCaps().bRectangleTextures = r.bRect;
        d.MutableCaps().bDirect3DImageConvention = r.bD3D;
        Ctx::ResetState(&ctx);
        d.SetupBaseTexture(0);
        EXPECT_EQ(Bound(), r.h);
        EXPECT_EQ(St(Ctx::kTSAddressU), r.iAddress);
        // The dummy texture has neither the rectangle kind nor a matrix, so the remaining checks
        // do not apply to this row.
        if (r.bRtt) { EXPECT_EQ(St(Ctx::kTSTextureMatrix), 0u); continue; }
        EXPECT_EQ(ctx.aTextureUnits[0].iTextureKind, Ctx::kTextureKindRectangle);
        EXPECT_EQ(St(Ctx::kTSTextureMatrix), 1u);
        EXPECT_EQ(Floats(ctx.aTextureUnits[0].aTextureMatrix), Floats(r.aMatrix));
    }
    d.SetRenderingToTexture(0);
    d.SetMaterial(nullptr);
    d.SetCurrentRenderTargetForTests(nullptr);
    GFXDeviceJournal::Attach(nullptr);
    // oCopy lives on the stack, so the target must no longer refer to it when it is released.
    GFXRenderTargetTestAccess::ColorCopy(*pTarget, 0) = nullptr;
    pTarget->Release();
}

TEST_F(GFXDeviceTextureStages, FilteringAddressingAndFixedSetUps)
{
    const uint32_t N = Ctx::kFilterNearest, NM = Ctx::kFilterNearestMipNearest, L = Ctx::kFilterLinear, LM = Ctx::kFilterLinearMipNearest,
                   LL = Ctx::kFilterLinearMipLinear, MN = Ctx::kFilterMagNearest, ML = Ctx::kFilterMagLinear;
    d.SetTextureAnisotropy(1);
    d.MutableCaps().iMaxAnisotropy = 8;
    d.MutableCaps().bAnisotropicFiltering = true;
    d.SetTextureAnisotropy(4);
    d.MutableCaps().bTextureLodBias = true;
    d.MutableCaps().fMaxLodBias = 4.0f;
    d.SetTextureMipmapBias(1.5f);
    // The bias and the anisotropy are read back instead of being taken as 1.5 and 4, so the rows
    // compare with what the device really kept.
    float fBias = 0.0f;
    d.GetTextureMipmapBias(&fBias);
    uint32_t iAniso = 0;
    d.GetTextureAnisotropy(&iAniso);

    // Without hardware rendering, linear filters drop to nearest: mode 1 gives LM and ML with it,
    // NM and MN without. With bNoMips the min filter loses its mipmap part, so LM becomes L. The
    // bias goes with mipmaps, which is why modes 3 and 4 have none, and modes 0 and 3 keep an
    // anisotropy of 1.
    struct Row { uint8_t iMode; bool hw, bNoMips; uint32_t iMin, iMag; bool bDeviceAniso, bBias; };
    for (const Row &r : { Row{ 0, true, false, NM, MN, false, true }, Row{ 0, true, true, N, MN, false, false },
                          Row{ 1, true, false, LM, ML, true, true }, Row{ 1, true, true, L, ML, true, false },
                          Row{ 1, false, false, NM, MN, true, true }, Row{ 1, false, true, N, MN, true, false },
                          Row{ 2, true, false, LL, ML, true, true }, Row{ 2, true, true, L, ML, true, false },
                          Row{ 2, false, false, NM, MN, true, true },
                          Row{ 3, true, false, N, MN, false, false }, Row{ 4, true, false, L, ML, true, false },
                          Row{ 4, false, false, N, MN, true, false }, Row{ 9, true, false, 23, 29, true, true } })
    {
        MaterialRef m;
        m->SetTextureFilteringMode(r.iMode);
        d.MutableCaps().bHardwareRendering = r.hw;
        Ctx::ResetState(&ctx);
        // Uses unit 1, so a set-up that ignored the unit number and wrote to unit 0 would fail.
        d.SetupTextureFilteringAndAddressing(m.p, 1, r.bNoMips, false);
        const std::string s = std::to_string(r.iMode) + (r.hw ? " hw" : " sw") + (r.bNoMips ? " no mips" : " mips");
        EXPECT_EQ(St(Ctx::kTSMinFilter, 1), r.iMin) << s;
        EXPECT_EQ(St(Ctx::kTSMagFilter, 1), r.iMag) << s;
        EXPECT_EQ(St(Ctx::kTSMaxAnisotropy, 1), r.bDeviceAniso ? iAniso : 1u) << s;
        // The state carries the bits of a float: 1.5 would be stored as 0x3FC00000, which means
        // nothing when read as an integer.
        EXPECT_EQ(std::bit_cast<float>(St(Ctx::kTSLodBias, 1)), r.bBias ? fBias : 0.0f) << s;
    }
    // The clamp flag overrides repeat and mirror, so modes 0 and 2 both become clamp. It does not
    // change the value that mode 5 gives.
    struct Address { uint8_t iMode; bool bClamp; uint32_t iOut; };
    for (const Address &r : { Address{ 0, false, Ctx::kAddressRepeat }, Address{ 0, true, Ctx::kAddressClamp }, Address{ 1, false, Ctx::kAddressClamp },
                              Address{ 2, false, Ctx::kAddressMirror }, Address{ 2, true, Ctx::kAddressClamp }, Address{ 5, true, 19 } })
    {
        MaterialRef m;
        m->SetTextureAddressingMode(r.iMode);
        Ctx::ResetState(&ctx);
        d.SetupTextureFilteringAndAddressing(m.p, 0, false, r.bClamp);
        EXPECT_EQ(St(Ctx::kTSAddressU), r.iOut) << int(r.iMode);
        EXPECT_EQ(St(Ctx::kTSAddressV), r.iOut) << int(r.iMode);
    }
    // The normal map and light map checks below expect linear filters, which need hardware
    // rendering, whichever row ran last.
    d.MutableCaps().bHardwareRendering = true;

    // A normal map with mipmaps is always sampled 28 / 30; a single-level one keeps the mode's filters
    Texture oNormal(30, 5), oFlat(31, 1);
    MaterialRef m;
    // Mode 0 is the nearest mode, so the linear filters expected for the normal map with 5 levels
    // cannot have come from the material.
    m->SetTextureFilteringMode(0);
    m->SetNormalMapTexture(&oNormal);
    d.SetMaterial(m.p);
    d.SetupNormalTexture(2);
    EXPECT_EQ(Bound(2), 30u);
    EXPECT_EQ(St(Ctx::kTSMinFilter, 2), LL);
    EXPECT_EQ(St(Ctx::kTSMagFilter, 2), ML);
    m->SetNormalMapTexture(&oFlat);
    // There is no reset between the two set-ups, so this one has to replace the linear filter by
    // itself.
    d.SetupNormalTexture(2);
    EXPECT_EQ(St(Ctx::kTSMinFilter, 2), N);
    m->SetNormalMapTexture(nullptr);

    // Fixed set-ups: dummy, lightmap (always clamped), noise
    Texture oLight(40, 1, false, 0, true), oNoise(41);
    d.SetLightMap(&oLight);
    // The nearest switch changes only the filters. Clamping, the rectangle kind and the absence of
    // a matrix must hold in both rounds.
    for (bool bNearest : { false, true })
    {
        d.EnableLightmapNearestFiltering(bNearest);
        Ctx::ResetState(&ctx);
        d.SetupLightMapTexture(3);
        EXPECT_EQ(Bound(3), 40u);
        EXPECT_EQ(ctx.aTextureUnits[3].iTextureKind, Ctx::kTextureKindRectangle);
        EXPECT_EQ(St(Ctx::kTSAddressU, 3), uint32_t(Ctx::kAddressClamp));
        EXPECT_EQ(St(Ctx::kTSMinFilter, 3), bNearest ? N : L);
        EXPECT_EQ(St(Ctx::kTSMagFilter, 3), bNearest ? MN : ML);
        EXPECT_EQ(St(Ctx::kTSTextureMatrix, 3), 0u);
    }
    // Moving the light map by half a texture width is enough to switch the matrix on. With a scale
    // of 1, element 12 is the offset itself.
    d.SetLightMapMappingModifier(Vector2(0.5f, 0.0f), Vector2(1.0f, 1.0f));
    d.SetupLightMapTexture(3);
    EXPECT_EQ(St(Ctx::kTSTextureMatrix, 3), 1u);
    EXPECT_EQ(ctx.aTextureUnits[3].aTextureMatrix[12], 0.5f);
    Ctx::ResetState(&ctx);
    // The 7 is a marker: SetupDummyTexture sets the filters but must leave the anisotropy of the
    // unit as it finds it.
    ctx.SetTextureStageState(Ctx::kTSMaxAnisotropy, 1, 7);
    d.SetupDummyTexture(1);
    EXPECT_EQ(Bound(1), 1u);
    EXPECT_EQ(St(Ctx::kTSMinFilter, 1), N);
    EXPECT_EQ(St(Ctx::kTSMaxAnisotropy, 1), 7u);                   // untouched
    d.SetNoiseTexture(&oNoise);
    EXPECT_TRUE(d.SetupNoiseTexture(2));
    EXPECT_EQ(Bound(2), 41u);
    d.SetNoiseTexture(nullptr);
    d.SetLightMap(nullptr);
}

TEST_F(GFXDeviceTextureStages, GeneratedCoordinatesAndUVTransforms)
{
    Matrix44 oModel, oModelInv, oView, oViewInv, oProj;
    // A translation together with a scale on one axis makes the matrix neither symmetric nor its
    // own inverse, so a missing transpose or inversion changes the expected planes.
    oModel.CreateTranslation(1.0f, 2.0f, 3.0f);
    oModel.Scale(2.0f, 1.0f, 1.0f);
    oView.CreateTranslation(0.0f, 0.0f, -5.0f);
    oProj.CreatePersp(1.0f, 0.6f, 1.0f, 50.0f, false);
    d.SetModelMatrix(&oModel, nullptr);
    d.SetViewMatrix(&oView, nullptr);
    d.SetProjMatrix(&oProj);
    // The view inverse is taken from the device rather than computed here, so rounding cannot
    // cause a difference in the exact comparison.
    d.GetViewMatrixInv(&oViewInv);
    oModelInv = oModel;
    oModelInv.Invert();
    d.SetTileOffsetAndScale(Vector2(0.1f, 0.2f), Vector2(0.5f, 0.25f));

    // The list must hold 16 values, one whole matrix.
    auto Rows = []( std::initializer_list<float> a ) { Matrix44 m; m.Set(std::data(a)); return m; };
    const Matrix44 S3 = Rows({ 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1 });
    Matrix44 I;
    I.SetIdentity();
    Matrix44 oModelT = oModel;
    oModelT.Transpose();
    // The tile offset and scale set above, as a matrix: scale 0.5 and 0.25, offset 0.1 and 0.2 in
    // elements 3 and 7.
    const Matrix44 L = Rows({ 0.5f, 0, 0, 0.1f, 0, 0.25f, 0, 0.2f, 0, 0, 1, 0, 0, 0, 0, 1 });
    // Brings the range -1 to 1 into 0 to 1: -1 * 0.5 + 0.5 = 0 and 1 * 0.5 + 0.5 = 1.
    const Matrix44 B = Rows({ 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1 });
    Matrix44 oScreen = L * B * oProj * oView * oModel;
    oScreen.Transpose();
    // The Direct3D 11 form leaves out view and model, which the OpenGL form multiplies in.
    Matrix44 oScreen11 = L * B * oProj;
    oScreen11.Transpose();
    // Direct3D 9 generates coordinates from camera space. The inverse view leads back to world
    // space, and for the object planes the inverse model then leads on to object space.
    Matrix44 oD3DWorld = S3;
    oD3DWorld.Transpose33();
    oD3DWorld = oD3DWorld * oViewInv;
    Matrix44 oD3DObject = S3;
    oD3DObject.Transpose33();
    oD3DObject = oD3DObject * oModelInv * oViewInv;
    const float *p = oProj;
    // Takes only the two scale elements, [0] and [5], from the projection. p points into oProj,
    // which must stay unchanged until here.
    const Matrix44 oD3DScreen = Rows({ -0.5f * p[0], 0, 0.5f, 0, 0, -0.5f * p[5], 0.5f, 0, 0, 0, 1, 0, 0, 0, 0, 1 });

    // iKind is what the vertex configuration records for the generation mode: 0 none, 1 sphere
    // map, 2 object linear, 3 eye linear. Several mapping types share one mode and differ only in
    // their planes, as types 3, 6 and 7 do.
    struct Row { const char *pName; GFXDevice::Driver e; uint8_t iType; uint32_t iGen; uint8_t iKind; Matrix44 oPlanes; };
    const Row aRows[] = {
        { "sphere", GFXDevice::kDriverOpenGL, 1, Ctx::kTexGenSphereMap, 1, Matrix44() },
        { "world planes", GFXDevice::kDriverOpenGL, 3, Ctx::kTexGenObjectLinear, 2, oModelT * S3 },
        { "object planes", GFXDevice::kDriverOpenGL, 7, Ctx::kTexGenObjectLinear, 2, S3 },
        { "object identity", GFXDevice::kDriverOpenGL, 6, Ctx::kTexGenObjectLinear, 2, I },
        { "screen", GFXDevice::kDriverOpenGL, 5, Ctx::kTexGenEyeLinear, 3, oScreen },
        { "screen, Direct3D 11", GFXDevice::kDriverDirect3D11, 5, Ctx::kTexGenEyeLinear, 3, oScreen11 },
        { "world planes, Direct3D 9", GFXDevice::kDriverDirect3D9, 3, Ctx::kTexGenObjectLinear, 2, oD3DWorld },
        { "object planes, Direct3D 9", GFXDevice::kDriverDirect3D9, 7, Ctx::kTexGenObjectLinear, 2, oD3DObject },
        { "screen, Direct3D 9", GFXDevice::kDriverDirect3D9, 5, Ctx::kTexGenEyeLinear, 3, oD3DScreen },
        { "type 0", GFXDevice::kDriverOpenGL, 0, Ctx::kTexGenNone, 0, Matrix44() },
        { "type 9", GFXDevice::kDriverOpenGL, 9, Ctx::kTexGenNone, 0, Matrix44() },
    };
    d.MutableCaps().bFixedFunction = true;
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        d.SetDriver(r.e);
        // A fresh configuration for each row, so that the rows expecting 0 cannot see the kind
        // left by an earlier one.
        d.oVPUConfig = GFXDevice::VPUConfig();
        Ctx::ResetState(&ctx);
        GFXMaterial::TextureMappingModifier oMod;
        oMod.iMappingType = r.iType;
        // Offset 0, scale 1 and angle 0 leave the UV transform out, so only the generated
        // coordinates are tested. The two matrix checks below confirm it.
        d.SetupTextureMappingModifier(&oMod, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f), 1);
        EXPECT_EQ(St(Ctx::kTSTexGen, 1), r.iGen);
        EXPECT_EQ(d.oVPUConfig.aTexGen[1], r.iKind);
        // The sphere map and "none" use no planes, so their rows hold an empty matrix that is not
        // compared.
        if (r.iKind >= 2) { EXPECT_EQ(Floats(ctx.aTextureUnits[1].aTexGenPlanes), Floats(r.oPlanes)); }
        EXPECT_EQ(St(Ctx::kTSTextureMatrix, 1), 0u);
        EXPECT_EQ(d.oVPUConfig.aTexMatrix[1], 0);
    }

    // UV transforms: identity and an angle within 1e-6 change nothing
    d.SetDriver(GFXDevice::kDriverOpenGL);
    d.oVPUConfig = GFXDevice::VPUConfig();
    Ctx::ResetState(&ctx);
    // A pivot has no effect without a rotation: with the angle at 1e-7 the pivot of 0.3 must not
    // switch the matrix on.
    d.SetupTextureMappingModifier(nullptr, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), Vector3(0.3f, 0.3f, 1e-7f), 0);
    EXPECT_EQ(St(Ctx::kTSTextureMatrix), 0u);
    // Translation only
    d.SetupTextureMappingModifier(nullptr, Vector2(0.5f, 0.0f), Vector2(1.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(St(Ctx::kTSTextureMatrix), 1u);
    EXPECT_EQ(d.oVPUConfig.aTexMatrix[0], 1);
    EXPECT_EQ(Floats(ctx.aTextureUnits[0].aTextureMatrix), Floats(Rows({ 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1 })));

    // Animated scale and offset from the frame timer (not the animation time), both forms
    GFXMaterial::TextureMappingModifier oMod;
    // 1 | 4 = 5 enables the U translation and the U scale. V has no wave, so its offset of 0.2 and
    // scale of 0.5 appear unchanged in the expected matrix.
    oMod.iAnimationBits = 1 | 4;
    for (Wave *w : { &oMod.oTranslationU, &oMod.oScaleU })
    {
        w->SetShapeType(Wave::kShapeTypeSawtooth);
        w->SetAmplitude(1.0f);
        w->SetFrequency(0.1f);
    }
    oMod.oScaleU.SetBase(2.0f);
    // Makes sure the test can tell the clocks apart. If the wave had equal values at 2 and 7, a
    // set-up that used the animation time would pass unnoticed.
    ASSERT_NE(oMod.oScaleU.Evaluate(2.0f), oMod.oScaleU.Evaluate(7.0f));
    d.FrameTimer().SetElapsed(2.0f);
    d.SetAnimTime(7.0f);
    // The waves work on the values passed in: the scale is multiplied by its wave, and the offset
    // has its wave added.
    const float su = 2.0f * oMod.oScaleU.Evaluate(2.0f), ou = 0.1f + oMod.oTranslationU.Evaluate(2.0f);
    d.SetupTextureMappingModifier(&oMod, Vector2(0.1f, 0.2f), Vector2(2.0f, 0.5f), Vector3(0.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(Floats(ctx.aTextureUnits[0].aTextureMatrix), Floats(Rows({ su, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, ou, 0.2f, 0, 1 })));
    d.SetDriver(GFXDevice::kDriverDirect3D9);
    d.SetupTextureMappingModifier(&oMod, Vector2(0.1f, 0.2f), Vector2(2.0f, 0.5f), Vector3(0.0f, 0.0f, 0.0f), 0);
    // Same numbers, other places: for Direct3D 9 the offset sits in elements 8 and 9, where OpenGL
    // has it in 12 and 13.
    EXPECT_EQ(Floats(ctx.aTextureUnits[0].aTextureMatrix), Floats(Rows({ su, 0, 0, 0, 0, 0.5f, 0, 0, ou, 0.2f, 1, 0, 0, 0, 0, 1 })));

    // A quarter turn about the pivot (0.5, 0.5): (u, v) -> the same texel turned, in both forms
    const float kQuarter = 1.5707963f;
    for (GFXDevice::Driver e : { GFXDevice::kDriverOpenGL, GFXDevice::kDriverDirect3D9 })
    {
        d.SetDriver(e);
        d.SetupTextureMappingModifier(nullptr, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), Vector3(0.5f, 0.5f, kQuarter), 0);
        const float *m = ctx.aTextureUnits[0].aTextureMatrix;
        // The pivot stays where it is, the corner (0, 0) goes to a neighbouring corner
        const bool bD3D = e == GFXDevice::kDriverDirect3D9;
        const float tx = bD3D ? m[8] : m[12], ty = bD3D ? m[9] : m[13];
        // Transforms the point (0.5, 0.5). For a turn with m[1] = 1 and m[4] = -1 the offset is
        // (1, 0), giving px = -0.5 + 1 = 0.5 and py = 0.5 + 0 = 0.5.
        const float px = 0.5f * m[0] + 0.5f * m[4] + tx, py = 0.5f * m[1] + 0.5f * m[5] + ty;
        EXPECT_NEAR(px, 0.5f, 1e-5f) << e;
        EXPECT_NEAR(py, 0.5f, 1e-5f) << e;
        // The first axis must turn fully onto the other one. Absolute values accept either
        // direction, and the tolerance is needed because the cosine of a float quarter turn is not
        // exactly 0.
        EXPECT_NEAR(std::fabs(m[0]), 0.0f, 1e-5f) << e;
        EXPECT_NEAR(std::fabs(m[1]), 1.0f, 1e-5f) << e;
        // The corner (0, 0) lands on (tx, ty), which is (1, 0) or (0, 1) depending on the
        // direction. The sum is 1 in both cases.
        EXPECT_NEAR(tx + ty, 1.0f, 1e-5f) << e;
    }
}
