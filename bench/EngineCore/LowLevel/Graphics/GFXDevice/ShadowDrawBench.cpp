// CPU set-up of one shadow receiver (DrawShadow with one map, a 4-tap filtered overlay, normal
// attenuation) on OpenGL with cached programs and no-op GL thunks, against its baseline
// BM_LitPassSetUp: one generic lit pass of the same subset (the processing configuration, the
// vertex and fragment set-up with cached programs, the primitive draw and the clean-up). Target
// <= 1.5x.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXLight.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"
#include "support/GLRecorder.h"

#include <benchmark/benchmark.h>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;

namespace {

// The fixture texture with a square size; iWidth and iHeight are inherited, so they are assigned
// in the constructor body, not in the initialiser list.
struct MapTexture : DrawFixtures::Texture
{
    MapTexture( GFXHandle h, uint16_t iSize ) : DrawFixtures::Texture(h) { iWidth = iHeight = iSize; }
};

// One scene for both benchmarks, so that they differ only in the calls they time. Members die in
// reverse order of declaration: the device d goes last, after the textures, buffers and light
// whose addresses it was given.
struct Receiver
{
    GFXDeviceTestAccess         d;
    Ctx                         ctx;
    GFXMaterial                *pMaterial = nullptr;
    DrawFixtures::Texture       oBase { 21 };
    MapTexture                  oMap { 31, 1024 };
    DrawFixtures::VertexBuffer  vb { 32, { 0, 12, 24 }, 4 };
    // Read three at a time, the indices give two triangles that share the edge 0-2, over vertices
    // 0 to 3.
    DrawFixtures::IndexBuffer   ib { 2, { 0, 1, 2, 2, 3, 0 } };
    GFXLight                    oLight;
    Vector3                     vDirection = Vector3(0.0f, -1.0f, 0.0f);

    Receiver( )
    {
        d.SetDriver(GFXDevice::kDriverOpenGL);
        GFXDevice::Caps &c = d.MutableCaps();
        c.bMultitexture = c.bFixedFunction = c.bVertexPrograms = c.bFragmentPrograms = true;
        c.iMaxTextureUnits = 4;
        c.iMaxVertexProgramParameters = 256;
        ctx.pDevice = &d;
        Ctx::ResetCurrentForTests();
        // The context is made current while the null driver is active; OpenGL is selected only
        // after that, before the state is reset.
        GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
        Ctx::SetCurrent(&ctx);
        GFXDevice::SetActiveDriver(GFXDevice::kDriverOpenGL);
        Ctx::ResetState(&ctx);

        GFXMaterial::Create(&pMaterial);
        pMaterial->SetEffectMap0Texture(&oBase);
        oLight.iType = GFXLight::kTypeDirectional;
        oLight.vDirection = vDirection;
        oLight.oColor.SetR8G8B8A8(0xFFFFFFFFu);
        d.EnableVertexPrograms(true);
        d.EnableFragmentPrograms(true);
        d.SetVertexSource(&vb);
        d.SetIndexSource(&ib);
        d.SetMaterial(pMaterial);
        // The list receives the address of a member, so it must be emptied before oLight is
        // destroyed.
        d.aPassDirLights.Add(&oLight);
        d.SetShadowDepthTexture(0, &oMap);
        d.SetShadowPCFSamples(4);
        d.SetShadowNormalAttenuation(true);
    }
    // Detaches everything from the device while the members still exist, as this body runs before
    // their destructors. The material also lets go of oBase, which is a member of this struct,
    // before its own reference is released.
    ~Receiver( )
    {
        d.aPassDirLights.RemoveAll(false);
        d.SetShadowDepthTexture(0, nullptr);
        d.SetVertexSource(nullptr);
        d.SetIndexSource(nullptr);
        d.SetMaterial(nullptr);
        pMaterial->SetEffectMap0Texture(nullptr);
        pMaterial->Release();
        Ctx::ResetCurrentForTests();
    }
    // No program back-end is installed: every program made by the warm-up failed; mark them usable
    void CacheProgramsAsUsable( )
    {
        GFXDevice::ProgramCaches &k = d.GetProgramCaches();
        // The counter runs on through both loops and is incremented before use, so the entries get
        // distinct, non-zero handles: 1001, 1002 and so on.
        GFXHandle h = 1000;
        for (auto *t : { &k.oGenericVertex, &k.oSpecialVertex })
            for (uint32_t i = 0; i < t->GetCount(); ++i) t->GetAt(i)->iDeviceID = ++h;
        for (auto *t : { &k.oGenericFragment, &k.oSpecialFragment })
            for (uint32_t i = 0; i < t->GetCount(); ++i) t->GetAt(i)->iDeviceID = ++h;
    }
    // One whole pass, from configuration to clean-up. The first call, made before timing, also
    // fills the program caches that CacheProgramsAsUsable then marks.
    void LitPass( )
    {
        d.SetupVPUConfig();
        d.SetupVPU_PFP();
        d.SetupFPUConfig();
        d.SetupFPU_PFP();
        d.SetupVPU2_PFP();
        d.DrawPrimitives();
        d.PostDrawCleanup();
    }
};

void BM_ShadowReceiverSetUp( benchmark::State &state )
{
    Receiver r;
    GLRecorder::InstallNoOp();
    r.d.DrawShadowBegin(false);
    // Warm-up with the same arguments as the timed call. Other arguments could select programs
    // that CacheProgramsAsUsable has not marked, and the loop would then no longer measure cached
    // set-up.
    r.d.DrawShadow(false, &r.vDirection, nullptr, 0.0f, 0.001f, true);
    r.CacheProgramsAsUsable();
    for (auto _ : state)
    {
        r.d.DrawShadow(false, &r.vDirection, nullptr, 0.0f, 0.001f, true);
        benchmark::ClobberMemory();
    }
    r.d.DrawShadowEnd();
    // The destructor of r runs after this line, so nothing in it may depend on the no-op entries.
    GLEntryPoints::oTable.Clear();
}
BENCHMARK(BM_ShadowReceiverSetUp);

void BM_LitPassSetUp( benchmark::State &state )
{
    Receiver r;
    GLRecorder::InstallNoOp();
    // Must come before CacheProgramsAsUsable, which changes only entries already in the caches.
    r.LitPass();
    r.CacheProgramsAsUsable();
    for (auto _ : state)
    {
        r.LitPass();
        benchmark::ClobberMemory();
    }
    GLEntryPoints::oTable.Clear();
}
BENCHMARK(BM_LitPassSetUp);

} // namespace
