// Processing configuration of one lit pass, and skinning on the processor.
//
// BM_PassSetUp: SetupVPUConfig, SetupVPU_PFP, SetupFPUConfig, SetupFPU_PFP and SetupVPU2_PFP of a
// textured, normal-mapped pass with a directional and a point light (programs cached, a context of
// its own, no-op GL thunks, programs of a counting back-end), against its baseline
// BM_PassSetUpDirectSetters: every context writer call that one set-up makes (recorded through the
// device journal: stage states, units, constants, render states, texture matrices and planes),
// its streams and program bindings, issued straight to the context. Target <= 1.5x.
//
// BM_SkinOnProcessor/W: SetupVPU_SkinningC over 100,000 vertices (position, normal, uv, colour,
// W = 1 or 4 weights) against BM_SkinReferenceLoop/W, a plain loop of the same arithmetic over the
// same bytes. Target <= 1.1x. BM_SkinMemcpy copies the source and destination bytes once, for scale.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceJournal.h"
#include "EngineCore/LowLevel/Graphics/GFXLight.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "support/CountingProgramBackEnd.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"
#include "support/GLRecorder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;

namespace {

// One lit pass ready to be configured: a device with hand-set capabilities, its own context, and
// the material, vertex buffer and lights it points to. The constructor wires these together, SetUp
// runs the configuration as often as wanted, and the destructor takes the wiring apart before the
// members go.
struct Pass
{
    GFXDeviceTestAccess         d;
    Ctx                         ctx;
    GFXMaterial                *pMaterial = nullptr;
    DrawFixtures::Texture       oBase { 21 }, oNormal { 22 };
    // A 44-byte vertex with position at 0, normal at 12 and uv at 24; the last offset, 32, leaves
    // 12 bytes up to the stride. The same buffer serves as vertex source and tangent source.
    DrawFixtures::VertexBuffer  vb { 44, { 0, 12, 24, -1, -1, -1, -1, -1, 32 }, 4 };
    GFXLight                    oSun, oLamp;

    Pass( )
    {
        d.SetDriver(GFXDevice::kDriverOpenGL);
        // Init is not called on this device, so the capabilities that the set-up depends on are
        // filled in by hand.
        GFXDevice::Caps &c = d.MutableCaps();
        c.bMultitexture = c.bFixedFunction = c.bVertexPrograms = c.bFragmentPrograms = true;
        c.iMaxTextureUnits = 4;
        c.iMaxVertexProgramParameters = 256;
        ctx.pDevice = &d;
        Ctx::ResetCurrentForTests();
        // The context is made current while the NULL driver is active. OpenGL becomes the active
        // driver after that, and before ResetState.
        GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
        Ctx::SetCurrent(&ctx);
        GFXDevice::SetActiveDriver(GFXDevice::kDriverOpenGL);
        Ctx::ResetState(&ctx);

        GFXMaterial::Create(&pMaterial);
        pMaterial->SetEffectMap0Texture(&oBase);
        pMaterial->SetNormalMapTexture(&oNormal);
        pMaterial->SetUsePerPixelDynLighting(true);
        pMaterial->SetDiffuse(GFXColor(1.0f, 1.0f, 1.0f, 1.0f));
        pMaterial->SetSpecular(GFXColor(0.5f, 0.5f, 0.5f, 1.0f));
        oSun.iType = GFXLight::kTypeDirectional;
        oSun.vDirection = Vector3(0.0f, -1.0f, 0.0f);
        oSun.oColor.SetR8G8B8A8(0xFFFFFFFFu);
        oLamp.iType = GFXLight::kTypePoint;
        oLamp.vPosition = Vector3(1.0f, 2.0f, 3.0f);
        oLamp.fAttenuation = 0.25f;
        oLamp.oColor.SetR8G8B8A8(0xFF8040FFu);
        d.EnableVertexPrograms(true);
        d.EnableFragmentPrograms(true);
        d.EnablePerPixelLighting(true);
        d.SetVertexSource(&vb);
        d.SetTangentSource(&vb);
        d.SetMaterial(pMaterial);
        // The pass lists receive addresses of members of this struct, so the destructor has to
        // empty them without deleting the lights.
        d.aPassDirLights.Add(&oSun);
        d.aPassPntLights.Add(&oLamp);
        // SetUp begins at the processing configuration, so the final colours and opacity of the
        // pass are written straight into the device here.
        d.oFinalDiffuse = pMaterial->GetDiffuse();
        d.oFinalSpecular = pMaterial->GetSpecular();
        d.fFinalOpacity = 1.0f;
    }
    // Members are destroyed in reverse order, so lights, vertex buffer and textures go before the
    // device. Everything the device was given is therefore detached first. The material loses its
    // textures before Release, since they are members here and not heap objects.
    ~Pass( )
    {
        d.aPassDirLights.RemoveAll(false);
        d.aPassPntLights.RemoveAll(false);
        d.SetVertexSource(nullptr);
        d.SetTangentSource(nullptr);
        d.SetMaterial(nullptr);
        pMaterial->SetEffectMap0Texture(nullptr);
        pMaterial->SetNormalMapTexture(nullptr);
        pMaterial->Release();
        Ctx::ResetCurrentForTests();
    }
    // Configures the pass from scratch and returns true if both the vertex and the fragment step
    // succeeded. The order matters: each configuration is worked out before the PFP call that
    // follows it, and SetupVPU2_PFP comes after both.
    bool SetUp( )
    {
        // Both configurations go back to their defaults, so every call starts from the same state
        // and not from what the previous call left.
        d.oVPUConfig = GFXDevice::VPUConfig();
        d.oFPUConfig = GFXDevice::FPUConfig();
        d.SetupVPUConfig();
        bool b = d.SetupVPU_PFP();
        d.SetupFPUConfig();
        // The call stands on the left of &&, so the fragment step runs even when the vertex step
        // failed.
        b = d.SetupFPU_PFP() && b;
        d.SetupVPU2_PFP();
        return b;
    }
    // Declared last, so it is in place before the constructor's body runs and is destroyed before
    // the device.
    CountingProgramBackEnd      oPrograms { GFXDevice::kDriverOpenGL };    // the warm-up's programs stay cached
};

void BM_PassSetUp( benchmark::State &state )
{
    Pass p;
    GLRecorder::InstallNoOp();
    // The first call fills the program caches; the second, whose result is checked, already runs
    // in the state that the loop times.
    p.SetUp();
    if (!p.SetUp()) state.SkipWithError("the pass set-up failed");
    for (auto _ : state)
    {
        p.SetUp();
        benchmark::ClobberMemory();
    }
    // The entry-point table is shared by the whole program, so the no-op thunks are taken out
    // again at the end.
    GLEntryPoints::oTable.Clear();
}
BENCHMARK(BM_PassSetUp);

// Every context writer call of one set-up, recorded through the device journal and replayed
struct SetterCalls : GFXDeviceJournal
{
    enum Kind : uint8_t { kStageState, kTexture, kVPConstant, kFPConstant, kRenderState, kTextureMatrix, kGenPlanes };
    // One recorded call: up to three integer arguments in a, b and c, and in f either the four
    // components of a constant or the sixteen floats of a matrix or set of planes.
    struct Call { Kind e; uint32_t a, b, c; float f[16]; };
    std::vector<Call> aCalls;
    // Counts context calls that have no Kind and so are not replayed. It is reported as
    // "unreplayed"; at 0 the replay covers every context call the journal saw.
    uint32_t iOther = 0;

    // Sorts calls by name and stores those that Replay can repeat. Names without the context's
    // prefix are ignored and not counted. Each path returns false and leaves the result argument
    // untouched.
    bool OnCall( const char *pName, const Arg *p, uint32_t n, int64_t & ) override
    {
        // sizeof counts the terminating zero, hence the - 1: the prefix is 18 characters long.
        constexpr size_t kPrefix = sizeof("GFXDeviceContext::") - 1;
        if (std::strncmp(pName, "GFXDeviceContext::", kPrefix) != 0) return false;
        const std::string s = pName + kPrefix;
        Call c = { };
        // Arguments beyond the n supplied read as zero, so a call with fewer arguments than
        // expected is still recorded in full.
        const auto I = [&]( uint32_t i ) { return i < n ? uint32_t(p[i].iValue) : 0u; };
        const auto F = [&]( uint32_t i ) { return i < n ? float(p[i].fValue) : 0.0f; };
        // For the two program constants, s[3] is the first letter after "Set", V or F, and picks
        // the kind. Their arguments 2 to 5 are the four components.
        if (s == "SetTextureStageState")            c = { kStageState, I(0), I(1), I(2), { } };
        else if (s == "SetTexture")                 c = { kTexture, I(0), I(1), I(2), { } };
        else if (s == "SetVertexProgramConstant" || s == "SetFragmentProgramConstant")
            c = { s[3] == 'V' ? kVPConstant : kFPConstant, I(0), I(1), 0, { F(2), F(3), F(4), F(5) } };
        else if (s == "SetRenderState")             c = { kRenderState, I(0), I(1), 0, { } };
        else if (s == "SetTextureMatrix" || s == "SetTextureGenPlanes")
        {
            c = { s == "SetTextureMatrix" ? kTextureMatrix : kGenPlanes, I(0), 0, 0, { } };
            // The sixteen floats are copied, because the caller's array need not outlive the call.
            // With a null pointer the entry keeps its zeros.
            if (n > 1 && p[1].pValue) std::memcpy(c.f, p[1].pValue, sizeof(c.f));
        }
        else { ++iOther; return false; }
        aCalls.push_back(c);
        return false;
    }
    // Issues the calls in recorded order, so a later write to the same state wins just as it did
    // in the set-up.
    void Replay( Ctx *x ) const
    {
        for (const Call &c : aCalls)
            switch (c.e)
            {
            case kStageState:   x->SetTextureStageState(c.a, c.b, c.c); break;
            case kTexture:      x->SetTexture(c.a, c.b, uint8_t(c.c)); break;
            case kVPConstant:   x->SetVertexProgramConstant(c.a, c.b, c.f[0], c.f[1], c.f[2], c.f[3]); break;
            case kFPConstant:   x->SetFragmentProgramConstant(c.a, c.b, c.f[0], c.f[1], c.f[2], c.f[3]); break;
            case kRenderState:  x->SetRenderState(c.a, c.b); break;
            case kTextureMatrix: x->SetTextureMatrix(c.a, c.f); break;
            case kGenPlanes:    x->SetTextureGenPlanes(c.a, c.f); break;
            }
    }
};

void BM_PassSetUpDirectSetters( benchmark::State &state )
{
    Pass p;
    GLRecorder::InstallNoOp();
    // The warm-up caches the programs, so the set-up recorded next is one with cached programs,
    // like those BM_PassSetUp times.
    p.SetUp();
    // One set-up recorded: its context writer calls, then its streams and programs as they stand
    SetterCalls oCalls;
    // Attached for a single set-up. It must be detached before the loop: a journal still listening
    // during Replay would append to aCalls while that vector is being walked.
    GFXDeviceJournal::Attach(&oCalls);
    const bool bSetUp = p.SetUp();
    GFXDeviceJournal::Attach(nullptr);
    if (!bSetUp) state.SkipWithError("the pass set-up failed");
    struct Stream { uint32_t iSlot; const void *pData; uint32_t iOffset, iStride; };
    std::vector<Stream> aStreams;
    // Streams are read from the context as the set-up left them, enabled slots only, and are set
    // again through SetStreamMemory in the loop.
    for (uint32_t i = 0; i < Ctx::kStreamCount; ++i)
        if (p.ctx.IsStreamEnabled(i)) aStreams.push_back({ i, p.ctx.pStreamMemory[i], p.ctx.iStreamOffset[i], p.ctx.iStreamStride[i] });
    const GFXHandle hVertex = p.ctx.hVertexProgram, hFragment = p.ctx.hFragmentProgram;
    // Recorded calls plus streams; the two program handles, which are plain assignments, are not
    // counted.
    state.counters["calls"] = double(oCalls.aCalls.size() + aStreams.size());
    state.counters["unreplayed"] = double(oCalls.iOther);
    for (auto _ : state)
    {
        Ctx *c = Ctx::GetCurrent();
        c->hVertexProgram = hVertex;
        c->hFragmentProgram = hFragment;
        for (const Stream &s : aStreams) Ctx::SetStreamMemory(c, s.iSlot, s.pData, s.iOffset, s.iStride);
        oCalls.Replay(c);
        benchmark::ClobberMemory();
    }
    GLEntryPoints::oTable.Clear();
}
BENCHMARK(BM_PassSetUpDirectSetters);

// Skinning: 100,000 vertices of position, normal, uv, colour, 4 weight bytes, 4 index bytes over 32
// matrices, one directional light (normals skinned)
constexpr uint32_t kVertices = 100000;
constexpr uint32_t kMatrices = 32;

// The input shared by both skinning benchmarks: source vertices, 32 matrices and one light, tied
// to a device on the NULL driver. Since both build it the same way, they read the same bytes for a
// given weight count.
struct Skin
{
    GFXDeviceTestAccess         d;
    std::unique_ptr<Ctx>        ctx = std::make_unique<Ctx>();
    // Offsets in the 44-byte vertex: position 0, normal 12, uv 24, colour 32, weights 36, matrix
    // indices 40. The reference loop has these numbers written out, so a change here must be made
    // there too.
    DrawFixtures::VertexBuffer  src { 44, { 0, 12, 24, -1, -1, 32, 36, 40 }, kVertices };
    Matrix44                    aM[kMatrices];
    GFXLight                    oSun;

    explicit Skin( uint8_t iWeights )
    {
        d.SetDriver(GFXDevice::kDriverNULL);
        GFXDevice::Caps &c = d.MutableCaps();
        c.bFixedFunction = true;
        ctx->pDevice = &d;
        Ctx::ResetCurrentForTests();
        GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
        Ctx::SetCurrent(ctx.get());
        for (uint32_t i = 0; i < kMatrices; ++i)
        {
            // Each matrix differs, so a wrong index would change the result: matrix 4 has shears
            // 0.04, 0.02, -0.04 and translation (4, 2, -4).
            aM[i].CreateShear(0.01f * float(i), 0.02f, -0.01f * float(i));
            aM[i].SetTranslation(Vector3(float(i), 0.5f * float(i), -float(i)));
            d.AddSkinMatrix(&aM[i]);
        }
        uint8_t *b = src.Bytes();
        for (uint32_t v = 0; v < kVertices; ++v, b += 44)
        {
            // Position, normal (0, 1, 0) and uv, 32 bytes together. Vertex 100 gets position (3,
            // 9, 0.5) and uv (0.390625, 0.5).
            const float f[8] = { float(v % 97), float(v % 13), 0.25f * float(v % 7), 0.0f, 1.0f, 0.0f, float(v & 255) / 256.0f, 0.5f };
            std::memcpy(b, f, 32);
            const uint32_t iColor = 0xFF000000u | v;
            std::memcpy(b + 32, &iColor, 4);
            // Both sets add up to 255 (64 + 64 + 64 + 63), which stands for a total weight of 1.
            const uint8_t w[4] = { 64, 64, 64, 63 }, w1[4] = { 255, 0, 0, 0 };
            std::memcpy(b + 36, iWeights == 1 ? w1 : w, 4);
            // Four different matrices per vertex, wrapped at 32: vertex 30 uses 30, 31, 3 and 7.
            const uint8_t k[4] = { uint8_t(v % kMatrices), uint8_t((v + 1) % kMatrices), uint8_t((v + 5) % kMatrices), uint8_t((v + 9) % kMatrices) };
            std::memcpy(b + 40, k, 4);
        }
        src.iSkinningMaxWeights = iWeights;
        oSun.iType = GFXLight::kTypeDirectional;
        d.aPassDirLights.Add(&oSun);
        d.SetVertexSource(&src);
        d.CheckSkinningBuffer(kVertices);
    }
    // Lights, source and matrices are members destroyed before the device, so they are detached
    // from it first.
    ~Skin( )
    {
        d.aPassDirLights.RemoveAll(false);
        d.SetVertexSource(nullptr);
        d.RemoveAllSkinMatrices();
        Ctx::ResetCurrentForTests();
    }
};

void BM_SkinOnProcessor( benchmark::State &state )
{
    Skin s(uint8_t(state.range(0)));
    // One run before timing checks that skinning works on this input; results inside the loop are
    // not tested.
    if (!s.d.SetupVPU_SkinningC()) state.SkipWithError("skinning failed");
    for (auto _ : state)
    {
        s.d.SetupVPU_SkinningC();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(BM_SkinOnProcessor)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// The same arithmetic as a plain loop over the same bytes, into a destination of the skinning
// buffer's layout (position, normal, colour, uv: 36 bytes)
void BM_SkinReferenceLoop( benchmark::State &state )
{
    Skin s(uint8_t(state.range(0)));
    const uint32_t iWeights = uint32_t(state.range(0));
    std::vector<uint8_t> aDst(size_t(kVertices) * 36);
    // Sized for every value an index byte can hold. Only the first 32 entries are filled, which is
    // enough because the fixture's indices are taken modulo 32.
    const float *aM[256] = { };
    for (uint32_t i = 0; i < kMatrices; ++i) aM[i] = static_cast<const float *>(s.aM[i]);
    for (auto _ : state)
    {
        const uint8_t *pS = s.src.Bytes();
        uint8_t *pD = aDst.data();
        for (uint32_t v = 0; v < kVertices; ++v, pS += 44, pD += 36)
        {
            float p[3], q[3], P[3] = { 0.0f, 0.0f, 0.0f }, N[3] = { 0.0f, 0.0f, 0.0f };
            std::memcpy(p, pS, 12);
            std::memcpy(q, pS + 12, 12);
            for (uint32_t j = 0; j < iWeights; ++j)
            {
                const uint8_t w8 = pS[36 + j];
                // The first zero weight ends the vertex, so used weights must be packed at the
                // front.
                if (w8 == 0) break;
                const float *m = aM[pS[40 + j]];
                const float w = float(w8);
                // Row vector times matrix, with the translation in elements 12 to 14. The normal's
                // sums below leave the translation out.
                P[0] += w * (p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12]);
                P[1] += w * (p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13]);
                P[2] += w * (p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14]);
                N[0] += w * (q[0] * m[0] + q[1] * m[4] + q[2] * m[8]);
                N[1] += w * (q[0] * m[1] + q[1] * m[5] + q[2] * m[9]);
                N[2] += w * (q[0] * m[2] + q[1] * m[6] + q[2] * m[10]);
            }
            // About 1/255. Weights are summed as raw bytes and scaled once at the end, so 255 in
            // total comes out as 1.
            constexpr float kScale = 0.003921569f;
            for (float &x : P) x *= kScale;
            for (float &x : N) x *= kScale;
            const float l2 = N[0] * N[0] + N[1] * N[1] + N[2] * N[2];
            // Shear and blending change the normal's length, so it is normalised again. A
            // near-zero normal becomes the zero vector, which avoids a division by zero.
            const float f = l2 > 1e-20f ? 1.0f / std::sqrt(l2) : 0.0f;
            for (float &x : N) x *= f;
            std::memcpy(pD, P, 12);
            std::memcpy(pD + 12, N, 12);
            // Colour and uv swap places: colour moves from 32 to 24, uv from 24 to 28, filling the
            // 36 bytes.
            std::memcpy(pD + 24, pS + 32, 4);
            std::memcpy(pD + 28, pS + 24, 8);
        }
        benchmark::DoNotOptimize(aDst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(BM_SkinReferenceLoop)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// Copying the source and the destination bytes once
void BM_SkinMemcpy( benchmark::State &state )
{
    // 44 source bytes plus 36 destination bytes per vertex, 8,000,000 in all.
    std::vector<uint8_t> aSrc(size_t(kVertices) * (44 + 36), 1), aDst(aSrc.size());
    for (auto _ : state)
    {
        std::memcpy(aDst.data(), aSrc.data(), aSrc.size());
        benchmark::DoNotOptimize(aDst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(aSrc.size()));
}
BENCHMARK(BM_SkinMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace
