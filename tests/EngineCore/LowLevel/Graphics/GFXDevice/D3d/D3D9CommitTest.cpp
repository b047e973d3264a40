// The Direct3D 9 half of the device context against the recording stand-in: the commit's mapping
// step by step (one case per step, as expected calls), making a context current, scenes, present
// (also on a lost device) and clear.

#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "Platform/Window.h"
#include "support/D3DStandIn.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;

namespace {

// Checks which Direct3D 9 calls the device context makes by comparing text. The fixture attaches a
// context to a recording device, resets and commits it, then empties the recording, so that a test
// sees what its own changes cause. Tests change state through the context's setters or fields, run
// a commit, scene, clear or present call, and compare the recorded strings with expected ones,
// order included. Small formatting helpers build those expected strings. Since a commit sends its
// lighting calls even when nothing changed, most expectations are a list of changed states joined
// to a standard lighting block. The device capabilities and the results the recording device
// returns can be altered within a test to reach fall-back and failure paths.
GFXColor Rgba( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

// The value is printed in decimal, so float states appear as their bit pattern: 0.25f is
// 0x3E800000 and prints as 1048576000. The text has to equal the recorded call character for
// character, spaces included.
std::string RS( D3DRENDERSTATETYPE e, DWORD v ) { return std::string("SetRenderState ") + D3D9StateName(e) + " " + std::to_string(v); }
std::string TSS( int u, D3DTEXTURESTAGESTATETYPE e, DWORD v ) { return "SetTextureStageState " + std::to_string(u) + " " + D3D9StageName(e) + " " + std::to_string(v); }
std::string SS( int u, D3DSAMPLERSTATETYPE e, DWORD v ) { return "SetSamplerState " + std::to_string(u) + " " + D3D9SamplerName(e) + " " + std::to_string(v); }

// Calls that every commit makes (viewport, transforms and the lighting block) left out
bool IsFixed( const std::string &s )
{
    // `rfind(prefix, 0) == 0` matches only at the start of the string. Texture transforms
    // ("SetTransform TEXTURE0 ...") do not match and stay in the list, and so do the lighting
    // calls, which is why tests add `Unlit()` to what they expect.
    return s.rfind("SetTransform WORLD", 0) == 0 || s.rfind("SetTransform VIEW", 0) == 0 || s.rfind("SetTransform PROJECTION", 0) == 0 ||
           s.rfind("SetViewport", 0) == 0;
}

class D3D9Commit : public ::testing::Test
{
protected:
    // Order matters here: the devices and capabilities are in place before the first commit,
    // because that commit already sends calls through them. Resetting makes all state pending,
    // committing flushes it, and clearing the recording drops those calls. After that an unchanged
    // context yields just the fixed calls and the lighting block.
    void SetUp( ) override
    {
        // The current context is shared by all tests in the process, while `ctx` lives only as
        // long as one fixture object. It is cleared here and again in `TearDown`, so no test
        // starts with a pointer to a destroyed context.
        GFXDeviceContext::ResetCurrentForTests();
        GFXDevice::SetActiveDriver(GFXDevice::kDriverDirect3D9);
        GFXDevice::Caps &c = d.MutableCaps();
        // Two units are enough to show that a full commit goes past unit 0. The capabilities below
        // start switched on so that mirror, border, mipmap and anisotropy settings map directly;
        // the texture test later turns them off. googletest builds a new fixture for each test, so
        // such changes need no undoing.
        c.iMaxTextureUnits = 2;
        c.bTextureCombine = true;
        c.bMipmaps = true;
        c.bTextureMirroredRepeat = true;
        c.bTextureBorderClamp = true;
        c.bAnisotropicFiltering = true;
        ctx.pDevice = &d;
        ctx.pD3D9Device = s.Device9();
        ctx.iWidth = 640;
        // The viewport test depends on this height, since the top edge is computed from it.
        ctx.iHeight = 480;
        Ctx::ResetState(&ctx);
        Ctx::CommitState(&ctx);
        s.aCalls.clear();
    }
    void TearDown( ) override { GFXDeviceContext::ResetCurrentForTests(); }

    // The commit's calls without the ones every commit makes
    std::vector<std::string> Commit( )
    {
        // Dropping earlier calls first means the result belongs to this one commit, whatever the
        // setters or previous commits recorded.
        s.aCalls.clear();
        Ctx::CommitState(&ctx);
        std::vector<std::string> a;
        for (const std::string &x : s.aCalls)
            if (!IsFixed(x)) a.push_back(x);
        return a;
    }
    // The lighting block of a commit without lights and without colour material
    static std::vector<std::string> Unlit( uint32_t iCurrentColor = 0 )
    {
        // The current colour is expected as the emissive part of an otherwise black material. For
        // 0xFF8000FF this gives E(1,0.501961,0,1); the default 0 gives E(0,0,0,0).
        const GFXColor c = Rgba(iCurrentColor);
        char a[128];
        std::snprintf(a, sizeof(a), "SetMaterial D(0,0,0,0) A(0,0,0,0) S(0,0,0,0) E(%g,%g,%g,%g) P0", double(c.GetRF()), double(c.GetGF()),
                      double(c.GetBF()), double(c.GetAF()));
        std::vector<std::string> v = { RS(D3DRS_LIGHTING, 1), a };
        // All eight light slots are switched off in each such commit, which makes the block ten
        // entries long. The texture test relies on that length to find where the unit calls begin.
        for (int i = 0; i < 8; ++i) v.push_back("LightEnable " + std::to_string(i) + " 0");
        return v;
    }
    // `a` is taken by value, so the caller's list stays as it was.
    static std::vector<std::string> Cat( std::vector<std::string> a, const std::vector<std::string> &b ) { a.insert(a.end(), b.begin(), b.end()); return a; }

    // `ctx` refers to both objects above it. Members are destroyed in reverse order, so it must
    // stay declared last to go away before them.
    D3DStandIn          s;
    GFXDeviceTestAccess d;
    Ctx                 ctx;
};

} // namespace

TEST_F(D3D9Commit, RenderStatesOneCaseEach)
{
    // Each case pairs a change with the exact calls expected from a freshly committed baseline.
    // Values still at their reset setting are not listed: "cull back" sets no face, because back
    // is what a reset leaves. The multiply preset expects ZERO and SRCCOLOR, so the result is
    // destination times source. The write mask 0x15 (binary 10101) expects 5, as bit 4 is not
    // passed on.
    struct Case { const char *pName; std::function<void( Ctx & )> fSet; std::vector<std::string> aCalls; } aCases[] = {
        { "nothing changed", []( Ctx & ) { }, { } },
        { "blend", []( Ctx &c ) { c.SetRenderState(Ctx::kRSBlendEnable, 1); c.SetBlendPreset(2); },
          { RS(D3DRS_ALPHABLENDENABLE, 1), RS(D3DRS_DESTBLEND, D3DBLEND_ONE) } },
        { "blend multiply", []( Ctx &c ) { c.SetBlendPreset(1); }, { RS(D3DRS_SRCBLEND, D3DBLEND_ZERO), RS(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR) } },
        { "alpha test and reference", []( Ctx &c ) { c.SetRenderState(Ctx::kRSAlphaTestEnable, 1); c.SetRenderState(Ctx::kRSAlphaFunc, Ctx::kCmpLessEqual);
                                                     // The reference is scaled to 0..255 and truncated:
                                                     // 0.5 * 255 = 127.5 becomes 127, not 128.
                                                     c.SetRenderStateF(Ctx::kRSAlphaRef, 0.5f); },
          { RS(D3DRS_ALPHATESTENABLE, 1), RS(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL), RS(D3DRS_ALPHAREF, 127) } },
        { "colour material", []( Ctx &c ) { c.SetRenderState(Ctx::kRSColorMaterial, 1); },
          { RS(D3DRS_COLORVERTEX, 1), RS(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1), RS(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL),
            RS(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1), RS(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL), RS(D3DRS_AMBIENT, 0xFFFFFFFFu),
            RS(D3DRS_LIGHTING, 0) } },
        { "colour writes", []( Ctx &c ) { c.SetRenderState(Ctx::kRSColorWriteMask, 0x15); }, { RS(D3DRS_COLORWRITEENABLE, 5) } },
        { "cull front", []( Ctx &c ) { c.SetRenderState(Ctx::kRSCullEnable, 1); c.SetRenderState(Ctx::kRSCullFace, Ctx::kCullFront); },
          { RS(D3DRS_CULLMODE, D3DCULL_CCW) } },
        { "cull back", []( Ctx &c ) { c.SetRenderState(Ctx::kRSCullEnable, 1); }, { RS(D3DRS_CULLMODE, D3DCULL_CW) } },
        { "depth", []( Ctx &c ) { c.SetRenderState(Ctx::kRSDepthTestEnable, 1); c.SetRenderState(Ctx::kRSDepthFunc, Ctx::kCmpGreater);
                                  c.SetRenderState(Ctx::kRSDepthWriteEnable, 1); },
          { RS(D3DRS_ZENABLE, 1), RS(D3DRS_ZFUNC, D3DCMP_GREATER), RS(D3DRS_ZWRITEENABLE, 1) } },
        { "fog", []( Ctx &c ) { c.SetRenderState(Ctx::kRSFogEnable, 1); c.SetRenderStateF(Ctx::kRSFogDensity, 0.25f);
                                // Colours are held as RGBA and sent as ARGB, so the lowest byte
                                // moves to the top: 0x11223344 becomes 0x44112233.
                                c.SetRenderState(Ctx::kRSFogColor, 0x11223344u); },
          { RS(D3DRS_FOGENABLE, 1), RS(D3DRS_FOGTABLEMODE, D3DFOG_EXP2), RS(D3DRS_FOGDENSITY, std::bit_cast<DWORD>(0.25f)),
            RS(D3DRS_FOGCOLOR, 0x44112233u) } },
        { "switches, fill, shading", []( Ctx &c ) { c.SetRenderState(Ctx::kRSNormalizeNormals, 1); c.SetRenderState(Ctx::kRSFillMode, Ctx::kFillWireframe);
                                                    c.SetRenderState(Ctx::kRSLineAntialias, 1); c.SetRenderState(Ctx::kRSShadeModel, Ctx::kShadeSmooth); },
          { RS(D3DRS_NORMALIZENORMALS, 1), RS(D3DRS_FILLMODE, D3DFILL_WIREFRAME), RS(D3DRS_ANTIALIASEDLINEENABLE, 1), RS(D3DRS_SHADEMODE, D3DSHADE_GOURAUD) } },
        { "depth bias on", []( Ctx &c ) { c.SetRenderState(Ctx::kRSDepthBiasEnable, 1); c.SetRenderStateF(Ctx::kRSDepthBias, 0.5f); },
          { RS(D3DRS_SLOPESCALEDEPTHBIAS, std::bit_cast<DWORD>(0.5f)) } },
        { "depth bias off", []( Ctx &c ) { c.SetRenderStateF(Ctx::kRSDepthBias, 0.5f); }, { RS(D3DRS_SLOPESCALEDEPTHBIAS, 0) } },
        { "never sent: scissor, stencil, separate alpha, line width, fog parameters",
          []( Ctx &c ) { c.SetScissorRect(1, 2, 3, 4); c.SetRenderState(Ctx::kRSStencilEnable, 1); c.SetRenderState(Ctx::kRSStencilFunc, Ctx::kCmpEqual);
                         // These states have no counterpart in the expected calls, yet the loop
                         // still requires their dirty bits to be cleared by the commit.
                         c.SetRenderState(Ctx::kRSSeparateAlphaBlend, 1); c.SetRenderStateF(Ctx::kRSLineWidth, 3.0f);
                         c.SetRenderState(Ctx::kRSFogParam2, 7); c.SetRenderState(Ctx::kRSFogParam3, 8); }, { } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        // Resetting and committing before each case keeps the settings of the previous one out of
        // the result.
        Ctx::ResetState(&ctx);
        Ctx::CommitState(&ctx);
        c.fSet(ctx);
        // With no units to visit, the commit adds no texture calls to the list.
        ctx.iTextureUnitCount = 0;
        const bool bColorMaterial = ctx.aRequested[Ctx::kRSColorMaterial] != 0;
        // Colour material replaces the lighting block: that case expects LIGHTING 0 and no
        // material or light calls, so `Unlit()` is not appended.
        EXPECT_EQ(Commit(), bColorMaterial ? c.aCalls : Cat(c.aCalls, Unlit()));
        EXPECT_EQ(ctx.iDirtyA | ctx.iDirtyB, 0u);
    }
    // The texture factor follows the lighting block
    ctx.SetRenderState(Ctx::kRSTextureFactor, 0x80402010u);
    // The same RGBA to ARGB move applies: 0x80402010 is sent as 0x10804020.
    EXPECT_EQ(Commit(), Cat(Unlit(), { RS(D3DRS_TEXTUREFACTOR, 0x10804020u) }));
}

TEST_F(D3D9Commit, ViewportTopEdgeFlippedAndTransforms)
{
    ctx.SetViewportRect(10, 20, 300, 200);
    Matrix44 m;
    m.SetIdentity();
    m.Translate(1.0f, 2.0f, 3.0f);
    ctx.oModelMatrix = m;
    // The raw recording is read here instead of `Commit()`, which would filter out the very calls
    // under test.
    s.aCalls.clear();
    Ctx::CommitState(&ctx);
    // The indexed checks below need four entries, so a shorter list has to end the test here.
    ASSERT_GE(s.aCalls.size(), 4u);
    // The context measures y from the bottom and Direct3D from the top: 480 - 20 - 200 = 260.
    EXPECT_EQ(s.aCalls[0], "SetViewport 10 260 300 200 0 1");
    // The translation 1 2 3 stands in elements 12 to 14, the last row in Direct3D's row-vector
    // layout.
    EXPECT_EQ(s.aCalls[1], "SetTransform WORLD 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1");
    EXPECT_EQ(s.aCalls[2], "SetTransform VIEW 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1");
    EXPECT_EQ(s.aCalls[3].rfind("SetTransform PROJECTION", 0), 0u);
    // A zero-sized viewport sends none
    ctx.SetViewportRect(0, 0, 0, 200);
    s.aCalls.clear();
    Ctx::CommitState(&ctx);
    // The first call is now the world transform, so no viewport call came before it.
    EXPECT_EQ(s.aCalls[0].rfind("SetTransform WORLD", 0), 0u);
}

TEST_F(D3D9Commit, LightingBlock)
{
    ctx.SetRenderState(Ctx::kRSLightingEnable, 1);
    // The diffuse colour is expected in the lights and not in the material, which gets D(1,1,1,1).
    // Each light colour is multiplied by it: white becomes k,k,k with k = 128/255, and red becomes
    // k,0,0.
    ctx.SetRenderState(Ctx::kRSMaterialDiffuse, 0x808080FFu);
    // 0x33 is 51, so each channel becomes 51/255 = 0.2. The alpha byte is set as well, but the
    // expected ambient alpha is 0.
    ctx.SetRenderState(Ctx::kRSMaterialAmbient, 0x33333333u);
    ctx.SetRenderState(Ctx::kRSMaterialSpecular, 0xFF000000u);
    ctx.SetRenderState(Ctx::kRSMaterialShininess, 32);
    ctx.AddDirLight(Rgba(0xFFFFFFFFu), Vector3(0.0f, -1.0f, 0.0f));
    ctx.AddPntLight(Rgba(0xFF0000FFu), Vector3(1.0f, 2.0f, 3.0f), 0.5f);
    ctx.iTextureUnitCount = 0;
    const float k = 128.0f / 255.0f, a = 51.0f / 255.0f;
    char aMaterial[160];
    std::snprintf(aMaterial, sizeof(aMaterial), "SetMaterial D(1,1,1,1) A(%g,%g,%g,0) S(1,0,0,0) E(0,0,0,0) P32", double(a), double(a), double(a));
    char aDir[160], aPnt[200];
    std::snprintf(aDir, sizeof(aDir), "SetLight 0 DIRECTIONAL D(%g,%g,%g,1) S(1,1,1,1) V(0,-1,0)", double(k), double(k), double(k));
    // The falloff 0.5 is expected as both the linear and the quadratic attenuation factor, with
    // the constant factor at 1.
    std::snprintf(aPnt, sizeof(aPnt), "SetLight 1 POINT D(%g,0,0,1) S(1,1,1,1) P(1,2,3) A(1,0.5,0.5)", double(k));
    std::vector<std::string> aExpected = { RS(D3DRS_LIGHTING, 1), RS(D3DRS_SPECULARENABLE, 1), aMaterial, RS(D3DRS_LOCALVIEWER, 1),
                                           aDir, "LightEnable 0 1", aPnt, "LightEnable 1 1" };
    // Slots without a light are switched off explicitly, so lights from an earlier commit cannot
    // stay on.
    for (int i = 2; i < 8; ++i) aExpected.push_back("LightEnable " + std::to_string(i) + " 0");
    EXPECT_EQ(Commit(), aExpected);

    // Lighting on without lights: the current colour through a black material
    Ctx::RemoveAllLights(&ctx);
    ctx.SetRenderState(Ctx::kRSCurrentColor, 0xFF8000FFu);
    // The diffuse, ambient and specular values set above remain in the context but must not show
    // in this material.
    EXPECT_EQ(Commit(), Unlit(0xFF8000FFu));
}

TEST_F(D3D9Commit, TextureUnits)
{
    // Recorded handles are printed in decimal, so this one appears as 4096.
    const GFXHandle hTexture = 0x1000;
    // No texture: disabled, the operations sent again once one is bound
    ctx.iTextureUnitCount = 1;
    std::vector<std::string> a = Commit();
    // Unit calls follow the lighting block, so skipping `Unlit().size()` entries leaves just them.
    // This holds because no render state was changed before the commit.
    std::vector<std::string> aUnit(a.begin() + long(Unlit().size()), a.end());
    EXPECT_EQ(aUnit, (std::vector<std::string> { "SetTexture 0 0", TSS(0, D3DTSS_COLOROP, D3DTOP_DISABLE), TSS(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE) }));
    // Bits 1 and 7 have to survive the commit. Sending DISABLE does not deliver the requested
    // operations, and if the bits were cleared the unit would stay disabled after a texture is
    // bound.
    EXPECT_EQ(ctx.aTextureUnits[0].iDirtyStates & 0x82u, 0x82u);

    ctx.SetTexture(0, hTexture, 0);
    ctx.SetTextureStageState(Ctx::kTSColorOp, 0, Ctx::kOpModulate2x);
    // The engine counts arguments from 0 and Direct3D from 1, so this one is expected as
    // COLORARG2. Direct3D's COLORARG0 is the third argument.
    ctx.SetTextureStageState(Ctx::kTSColorArg1, 0, Ctx::kArgTextureFactor);
    ctx.SetTextureStageState(Ctx::kTSAddressU, 0, Ctx::kAddressMirror);
    ctx.SetTextureStageState(Ctx::kTSAddressV, 0, Ctx::kAddressBorder);
    // One engine filter value is split into two sampler states, MINFILTER and MIPFILTER.
    ctx.SetTextureStageState(Ctx::kTSMinFilter, 0, Ctx::kFilterLinearMipLinear);
    ctx.SetTextureStageState(Ctx::kTSMagFilter, 0, Ctx::kFilterMagLinear);
    ctx.SetTextureStageState(Ctx::kTSMaxAnisotropy, 0, 4);
    a = Commit();
    aUnit.assign(a.begin() + long(Unlit().size()), a.end());
    const std::vector<std::string> aExpected = {
        "SetTexture 0 4096", TSS(0, D3DTSS_TEXCOORDINDEX, 0), "SetTransform TEXTURE0 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",
        TSS(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE),
        // every combiner state is still dirty from the reset: all are sent once the texture is there
        TSS(0, D3DTSS_COLORARG1, D3DTA_CURRENT), TSS(0, D3DTSS_COLORARG2, D3DTA_TFACTOR), TSS(0, D3DTSS_COLORARG0, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE),
        TSS(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X), TSS(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT), TSS(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT),
        TSS(0, D3DTSS_ALPHAARG0, D3DTA_CURRENT), TSS(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),
        SS(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR), SS(0, D3DSAMP_ADDRESSV, D3DTADDRESS_BORDER), SS(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR),
        SS(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR), SS(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), SS(0, D3DSAMP_MAXANISOTROPY, 4) };
    EXPECT_EQ(aUnit, aExpected);

    // Capability fall-backs, generation with the texture matrix, and no combiners under a pixel shader
    GFXDevice::Caps &c = d.MutableCaps();
    // Without these capabilities mirror becomes WRAP, border becomes CLAMP, the mip filter becomes
    // NONE and no anisotropy is sent. The address modes are expected again although no setter has
    // touched them since the last commit, so the changed capabilities take effect without one.
    c.bTextureMirroredRepeat = c.bTextureBorderClamp = c.bMipmaps = c.bAnisotropicFiltering = false;
    // With a fragment program set, the new colour operation below must not lead to any combiner
    // call.
    ctx.hFragmentProgram = 7;
    ctx.SetTextureStageState(Ctx::kTSColorOp, 0, Ctx::kOpAdd);
    ctx.SetTextureStageState(Ctx::kTSTexGen, 0, Ctx::kTexGenEyeLinear);
    ctx.SetTextureStageState(Ctx::kTSTextureMatrix, 0, 1);
    // Identity planes leave the texture matrix as it is, so the expected transform is simply the
    // matrix with its two scales of 2. Generation from the eye position selects
    // CAMERASPACEPOSITION, and the flags ask for three projected coordinates.
    float aPlanes[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    float aMatrix[16] = { 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    ctx.SetTextureGenPlanes(0, aPlanes);
    ctx.SetTextureMatrix(0, aMatrix);
    ctx.SetTextureStageState(Ctx::kTSMinFilter, 0, Ctx::kFilterNearestMipLinear);
    a = Commit();
    aUnit.assign(a.begin() + long(Unlit().size()), a.end());
    const std::vector<std::string> aFallBack = {
        "SetTexture 0 4096", TSS(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION), "SetTransform TEXTURE0 2 0 0 0 0 2 0 0 0 0 1 0 0 0 0 1",
        TSS(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED),
        SS(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP), SS(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP), SS(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR),
        SS(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE), SS(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR) };
    EXPECT_EQ(aUnit, aFallBack);
    // A commit uses up the count of units to visit, leaving zero for the next one.
    EXPECT_EQ(ctx.iTextureUnitCount, 0u);
}

TEST_F(D3D9Commit, AfterResetEverythingIsSent)
{
    Ctx::ResetState(&ctx);
    // The name searched for below ends in a space, so a state cannot be counted through another
    // whose name merely begins the same way.
    const std::vector<std::string> a = Commit();
    // Every render state this back-end sends, once (the lighting block adds LIGHTING again)
    for (D3DRENDERSTATETYPE e : { D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_ALPHATESTENABLE, D3DRS_ALPHAFUNC, D3DRS_ALPHAREF,
                                  D3DRS_COLORVERTEX, D3DRS_COLORWRITEENABLE, D3DRS_CULLMODE, D3DRS_ZENABLE, D3DRS_ZFUNC, D3DRS_ZWRITEENABLE,
                                  D3DRS_FOGENABLE, D3DRS_FOGTABLEMODE, D3DRS_FOGDENSITY, D3DRS_FOGCOLOR, D3DRS_NORMALIZENORMALS, D3DRS_FILLMODE,
                                  D3DRS_SLOPESCALEDEPTHBIAS, D3DRS_ANTIALIASEDLINEENABLE, D3DRS_SHADEMODE, D3DRS_TEXTUREFACTOR })
        EXPECT_EQ(std::count_if(a.begin(), a.end(), [e]( const std::string &x ) { return x.rfind(std::string("SetRenderState ") + D3D9StateName(e) + " ", 0) == 0; }), 1)
            << D3D9StateName(e);
    // Index 1 is the last unit, as the fixture sets the limit to 2; with no texture bound its
    // handle is 0.
    EXPECT_EQ(std::count(a.begin(), a.end(), "SetTexture 1 0"), 1);     // both units visited
}

TEST_F(D3D9Commit, CurrentScenesClearAndPresent)
{
    // Making current: the old one back to defaults, the new one reset and committed; the same one: nothing
    Ctx other;
    other.pDevice = &d;
    other.pD3D9Device = s.Device9();
    s.aCalls.clear();
    // No context is current yet, so the recorded calls come from resetting and committing `ctx`.
    EXPECT_TRUE(Ctx::SetCurrent(&ctx));
    EXPECT_FALSE(s.aCalls.empty());
    s.aCalls.clear();
    EXPECT_TRUE(Ctx::SetCurrent(&ctx));
    EXPECT_TRUE(s.aCalls.empty());
    EXPECT_TRUE(Ctx::SetCurrent(&other));
    EXPECT_EQ(Ctx::GetCurrent(), &other);
    // Null is accepted and leaves no context current, so `other`, a local, is no longer referenced
    // when it goes out of scope.
    EXPECT_TRUE(Ctx::SetCurrent(nullptr));

    // Scenes: a failing begin leaves the scene closed, a failing end leaves it open
    s.hBeginScene = E_FAIL;
    EXPECT_FALSE(Ctx::BeginScene(&ctx));
    EXPECT_EQ(ctx.iFlags & Ctx::kFlagInsideScene, 0u);
    s.hBeginScene = S_OK;
    EXPECT_TRUE(Ctx::BeginScene(&ctx));
    // Scenes do not nest: a second begin is refused while one is open, just as a second end is
    // refused below once it is closed.
    EXPECT_FALSE(Ctx::BeginScene(&ctx));
    s.hEndScene = E_FAIL;
    EXPECT_FALSE(Ctx::EndScene(&ctx));
    // Keeping the flag after a failed end is what lets the later `EndScene` try again and succeed.
    EXPECT_NE(ctx.iFlags & Ctx::kFlagInsideScene, 0u);
    s.hEndScene = S_OK;
    EXPECT_TRUE(Ctx::EndScene(&ctx));
    EXPECT_FALSE(Ctx::EndScene(&ctx));

    // Clear: the viewport as the commit sets it, the colour as 0xAARRGGBB, no dirty bit touched
    ctx.SetViewportRect(0, 0, 640, 480);
    // Taken after the viewport change, so the comparison covers only what `Clear` itself does.
    const uint32_t iDirtyB = ctx.iDirtyB;
    s.aCalls.clear();
    // Colour and stencil are requested without depth, recorded as "T-S". The colour 0x10203040
    // goes out as 0x40102030.
    Ctx::Clear(&ctx, true, false, true, Rgba(0x10203040u), false, false, false, false);
    EXPECT_EQ(s.aCalls, (std::vector<std::string> { "SetViewport 0 0 640 480 0 1", "Clear 0 T-S 0x40102030 1 0" }));
    EXPECT_EQ(ctx.iDirtyB, iDirtyB);

    // Present: the client rectangle of the device's window; a lost device waits and hands the
    // loss to the kernel when it can be reset
    ScopedEnv oDriver { "SDL_VIDEODRIVER", "offscreen" };
    GFXRenderTarget *pTarget = Memory::New<GFXRenderTarget>();
    pTarget->pWindow = Window::Create("", 0, 0, 200, 150, Window::kFlagHidden, 0);
    // A failed window ends the test before the target is given to the device and before the hooks
    // are replaced.
    ASSERT_NE(pTarget->pWindow, nullptr);
    // Present takes its rectangle from the window of this target, hence the 200 by 150 expected
    // below.
    d.SetDefaultRenderTargetForTests(pTarget);
    // The hooks are lambdas without captures, so they can reach these counters only because they
    // are static.
    static int iSleeps, iLosses;
    static uint32_t iSlept;
    iSleeps = iLosses = 0;
    const D3D9LostDeviceHooks oPrevious = SetD3D9LostDeviceHooks({ []( uint32_t n ) { ++iSleeps; iSlept = n; }, []( ) { ++iLosses; return true; } });
    // The second column is the device's answer when asked about its state. Still lost means one
    // wait and nothing else; ready for reset means one wait and then one reported loss. A
    // successful present does neither.
    struct Case { HRESULT hPresent, hTest; int iSleeps, iLosses; } aCases[] = {
        { S_OK, S_OK, 0, 0 }, { D3DERR_DEVICELOST, D3DERR_DEVICELOST, 1, 0 }, { D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET, 1, 1 },
    };
    for (const Case &c : aCases)
    {
        iSleeps = iLosses = 0;
        s.hPresent = c.hPresent;
        s.hTestCooperativeLevel = c.hTest;
        s.aCalls.clear();
        Ctx::Present(&ctx);
        EXPECT_EQ(s.aCalls[0], "Present 0 0 200 150 / 0 0 200 150");
        // A lost device leads to exactly one further recorded call after the failed present.
        EXPECT_EQ(s.aCalls.size(), c.iSleeps ? 2u : 1u);
        EXPECT_EQ(iSleeps, c.iSleeps);
        EXPECT_EQ(iLosses, c.iLosses);
        // `iSlept` keeps its value from the previous case, so it is checked only where a wait took
        // place.
        if (c.iSleeps) { EXPECT_EQ(iSlept, 100u); }
    }
    SetD3D9LostDeviceHooks(oPrevious);
    // The device must let go of the target before the release below destroys it.
    d.SetDefaultRenderTargetForTests(nullptr);
    pTarget->Release();                                                 // destroys its window
}
