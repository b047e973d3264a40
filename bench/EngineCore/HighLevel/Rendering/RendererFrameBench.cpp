// Frames of the renderer on Mesa llvmpipe (SDL's offscreen driver, one rasteriser thread), 256 x 192,
// each iteration closed by glFinish, against a raw-GL baseline in the same run that draws the same
// vertex and index data from its own buffer objects with the same lighting (one fixed-function
// directional light, or none) and one glDrawElements per object:
//   BM_Engine_LitBoxes400       / BM_RawGL_LitBoxes400        400 lit boxes, four materials (target 1.5x)
//   BM_Engine_UnlitBoxes400     / BM_RawGL_UnlitBoxes400      400 unlit boxes, four materials, batching on (target 1x)
//   BM_Engine_HeavyMeshes4      / BM_RawGL_HeavyMeshes4       four lit meshes of about 50,000 triangles (target 1.03x)
// Each engine benchmark reports "allocs_per_frame": the growth of the live allocation count per
// frame (general and device counters; target 0). Both sides report "covered_pixels", the pixels of
// their last frame that differ from the clear colour, to show that they draw the same.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint16_t kWidth = 256, kHeight = 192;
const uint32_t kMaterialColors[4] = { 0xE04030FFu, 0x40C060FFu, 0x4060E0FFu, 0xE0C040FFu };

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

// The kernel with its device on OpenGL (Mesa), a renderer and one scene of shapes at a time
class Bench
{
public:
    Bench( )
    {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("LP_NUM_THREADS", "1", 0);
        Log::SetOutputFile(nullptr);
        Log::Enable(false);
        bOK = k.Init(Kernel::kModeClient) &&
              k.pGFXDevice->Init(0, 0, kWidth, kHeight, false, false, 0, false, nullptr, false, false, false) &&
              k.pGFXDevice->GetDriver() == GFXDevice::kDriverOpenGL;
        if (!bOK) return;
        GFXRenderTarget *t = k.pGFXDevice->GetDefaultRenderTarget();
        if (k.pGFXDevice->GetCurrentRenderTarget() != t) k.pGFXDevice->SetRenderTarget(t);
        r = std::make_unique<Renderer>(k.pGFXDevice);
    }
    ~Bench( )
    {
        Clear();
        r.reset();
        if (bOK) k.Shutdown();
    }
    void Clear( )
    {
        if (s) { s->Release(); s = nullptr; }
        for (Resource *p : aResources) p->Release();
        aResources.clear();
        aObjects.clear();
    }

    // A scene seen from above and in front, with one directional light when lit
    void NewScene( bool bLight )
    {
        Clear();
        s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
        s->SetBackgroundColor(Color(0x102030FF));
        s->SetAmbientColor(Color(0x303030FF));
        r->SetDefaultClearColor(Color(0x102030FF));
        Object *c = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        s->AddObject(c);
        c->Release();
        s->SetActiveCamera(c);
        Place(c, Vector3(0.0f, 14.0f, 22.0f), Vector3(0.6f, 0.0f, 0.0f));
        if (bLight)
        {
            Object *l = k.GetObjectFactory()->CreateObject(Object::kTypeLight, 0);
            ObjectLightAttributes *a = l->GetLightAttributes();
            a->SetType(ObjectLightAttributes::kTypeDirectional);
            a->SetColor(Color(0xFFFFFFFF));
            a->SetActive(true);
            a->SetDynamic(true);
            Place(l, Vector3(0.0f, 10.0f, 0.0f), Vector3(1.0f, 0.5f, 0.0f));
            s->AddObject(l);
            l->Release();
            const Matrix44 &m = l->GetTransform().GetGlobalMatrix();
            vLightDirection = Vector3(-m.e[8], -m.e[9], -m.e[10]);
        }
    }
    static void Place( Object *o, const Vector3 &p, const Vector3 &vAngles )
    {
        o->SetVisible(true);
        o->GetTransform().SetTranslation(p, Transform::kGlobalSpace);
        Quaternion q;
        q.SetAngles(vAngles.x, vAngles.y, vAngles.z);
        o->GetTransform().SetRotation(q, Transform::kGlobalSpace);
    }
    GFXMesh *Mesh( bool bSphere )
    {
        GFXMesh *m = static_cast<GFXMesh *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMesh));
        aResources.push_back(m);
        GFXMeshGenerator &g = *GFXMeshGenerator::GetInstance();
        if (bSphere) g.GenerateSphere(m->CreateSubset(), Vector3(0.0f), 2.0f, 158);       // 49,928 triangles
        else         g.GenerateBox(m->CreateSubset(), Vector3(0.8f), Vector3(0.0f));
        m->ComputeBoundingVolumes();
        return m;
    }
    GFXMaterial *Material( uint32_t iColor, bool bLit )
    {
        GFXMaterial *m = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
        aResources.push_back(m);
        m->SetDiffuse(Color(iColor));
        m->SetAmbient(Color(iColor));
        m->SetUseDepthTest(true);
        m->SetUseDepthWrite(true);
        m->SetDynLightingReceiver(bLit);
        return m;
    }
    void Shape( GFXMesh *pMesh, GFXMaterial *pMaterial, const Vector3 &p )
    {
        Object *o = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
        o->GetShapeAttributes()->CreateMeshInstance(pMesh);
        o->GetShapeAttributes()->GetMeshInstance()->SetMaterial(0, pMaterial);
        Place(o, p, Vector3(0.0f));
        s->AddObject(o);
        o->Release();
        aObjects.push_back({ p, pMaterial->GetDiffuse().GetR8G8B8A8() });
    }
    // 400 boxes in a 20 x 20 grid, the four materials in turn; or four heavy spheres
    void Boxes( bool bLit )
    {
        NewScene(bLit);
        GFXMesh *m = Mesh(false);
        GFXMaterial *a[4];
        for (int i = 0; i < 4; ++i)
        {
            a[i] = Material(kMaterialColors[i], bLit);
            // The opaque queue sorts by material priority first: one priority per material keeps each
            // material's boxes together, so unlit boxes of one material join one batch
            a[i]->SetPriority(uint8_t(i + 1));
        }
        for (int z = 0; z < 20; ++z)
            for (int x = 0; x < 20; ++x) Shape(m, a[(x + z) & 3], Vector3(float(x) - 9.5f, 0.0f, float(z) - 9.5f));
        pMesh = m;
    }
    void Spheres( )
    {
        NewScene(true);
        GFXMesh *m = Mesh(true);
        for (int i = 0; i < 4; ++i) Shape(m, Material(kMaterialColors[i], true), Vector3(float(i) * 4.5f - 6.75f, 0.0f, 0.0f));
        pMesh = m;
    }

    Kernel &k = *Kernel::GetInstance();
    bool bOK = false;
    std::unique_ptr<Renderer> r;
    Scene *s = nullptr;
    GFXMesh *pMesh = nullptr;
    Vector3 vLightDirection { 0.0f, -1.0f, 0.0f };
    struct Placed { Vector3 p; uint32_t iColor; };
    std::vector<Placed> aObjects;
    std::vector<Resource *> aResources;
};

Bench &TheBench( )
{
    static Bench o;
    return o;
}

const GLEntryPoints &GL( ) { return GLEntryPoints::oTable; }

// How many pixels of the last frame differ from the clear colour: both sides must draw the same
double CoveredPixels( )
{
    std::vector<uint8_t> a(size_t(kWidth) * kHeight * 4);
    GL().glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, a.data());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i += 4) n += !(a[i] == 16 && a[i + 1] == 32 && a[i + 2] == 48);
    return double(n);
}

void EngineFrames( benchmark::State &state, Bench &b )
{
    if (!b.bOK) { state.SkipWithError("no OpenGL"); return; }
    for (int i = 0; i < 10; ++i) b.r->Draw(b.s, true);             // warm-up: programs, buffers, queues
    GL().glFinish();
    const uint32_t iCount = Memory::GetAllocCount(), iDevice = Memory::GetDeviceAllocCount();
    for (auto _ : state)
    {
        b.r->Draw(b.s, true);
        GL().glFinish();
    }
    const double fGrowth = double(Memory::GetAllocCount() - iCount) + double(Memory::GetDeviceAllocCount() - iDevice);
    state.counters["allocs_per_frame"] = fGrowth / double(state.iterations());
    state.counters["covered_pixels"] = CoveredPixels();
}

// The baseline: the same vertices and indices in its own buffer objects, fixed-function lighting
// with one directional light (or none), the engine's camera matrices, one glDrawElements per object
void RawFrames( benchmark::State &state, Bench &b, bool bLit )
{
    if (!b.bOK || b.pMesh == nullptr) { state.SkipWithError("no OpenGL"); return; }
    b.r->Draw(b.s, true);                                           // the camera's matrices
    Matrix44 mView, mProj;
    b.k.pGFXDevice->GetViewMatrix(&mView);
    b.k.pGFXDevice->GetProjMatrix(&mProj);
    const GFXMeshSubset *pSubset = b.pMesh->GetSubsetAt(0);
    const GFXVertexBuffer *vb = pSubset->GetVB();
    const GFXIndexBuffer *ib = pSubset->GetIB();
    if (vb == nullptr || ib == nullptr || vb->GetSystemData() == nullptr || ib->GetSystemData() == nullptr)
    {
        state.SkipWithError("the mesh keeps no system copy");
        return;
    }
    const GLEntryPoints &gl = GL();
    // The device's state stays as it is: the baseline binds what it uses and unbinds it afterwards
    gl.glDisable(GL_VERTEX_PROGRAM_ARB);
    gl.glDisable(GL_FRAGMENT_PROGRAM_ARB);
    GLuint aBuffers[2] = { 0, 0 };
    gl.glGenBuffersARB(2, aBuffers);
    gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, aBuffers[0]);
    gl.glBufferDataARB(GL_ARRAY_BUFFER_ARB, vb->GetBufferSize(), vb->GetSystemData(), GL_STATIC_DRAW_ARB);
    gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, aBuffers[1]);
    gl.glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, ib->GetBufferSize(), ib->GetSystemData(), GL_STATIC_DRAW_ARB);
    const GLsizei iStride = vb->GetVertexSize();
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glVertexPointer(3, GL_FLOAT, iStride, reinterpret_cast<const void *>(intptr_t(vb->GetPositionOffset())));
    if (vb->GetNormalOffset() >= 0)
    {
        gl.glEnableClientState(GL_NORMAL_ARRAY);
        gl.glNormalPointer(GL_FLOAT, iStride, reinterpret_cast<const void *>(intptr_t(vb->GetNormalOffset())));
    }
    const GLenum eIndexType = ib->GetIndexSize() == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const GLsizei iIndices = GLsizei(ib->GetIndexCount());

    gl.glViewport(0, 0, kWidth, kHeight);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthMask(GL_TRUE);
    gl.glDisable(GL_BLEND);
    gl.glEnable(GL_CULL_FACE);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadMatrixf(static_cast<const float *>(mProj));
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadMatrixf(static_cast<const float *>(mView));
    if (bLit)
    {
        // Directional: the position is the direction towards the light, in view space once loaded
        const float aPosition[4] = { -b.vLightDirection.x, -b.vLightDirection.y, -b.vLightDirection.z, 0.0f };
        const float aWhite[4] = { 1.0f, 1.0f, 1.0f, 1.0f }, aAmbient[4] = { 0.19f, 0.19f, 0.19f, 1.0f };
        gl.glLightfv(GL_LIGHT0, GL_POSITION, aPosition);
        gl.glLightfv(GL_LIGHT0, GL_DIFFUSE, aWhite);
        gl.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, aAmbient);
        gl.glEnable(GL_LIGHT0);
        gl.glEnable(GL_LIGHTING);
    }
    auto Frame = [&]
    {
        gl.glClearColor(16.0f / 255.0f, 32.0f / 255.0f, 48.0f / 255.0f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const Bench::Placed &o : b.aObjects)
        {
            const float c[4] = { float(o.iColor >> 24) / 255.0f, float((o.iColor >> 16) & 0xFF) / 255.0f, float((o.iColor >> 8) & 0xFF) / 255.0f, 1.0f };
            if (bLit) gl.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c);
            else      gl.glColor4f(c[0], c[1], c[2], c[3]);
            Matrix44 m;
            m.SetIdentity();
            m.SetTranslation(o.p);
            gl.glLoadMatrixf(static_cast<const float *>(mView));
            gl.glMultMatrixf(static_cast<const float *>(m));
            gl.glDrawElements(GL_TRIANGLES, iIndices, eIndexType, nullptr);
        }
    };
    for (int i = 0; i < 10; ++i) Frame();
    gl.glFinish();
    for (auto _ : state)
    {
        Frame();
        gl.glFinish();
    }
    state.counters["covered_pixels"] = CoveredPixels();
    gl.glDisable(GL_LIGHTING);
    gl.glDisable(GL_LIGHT0);
    gl.glDisableClientState(GL_VERTEX_ARRAY);
    gl.glDisableClientState(GL_NORMAL_ARRAY);
    gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    gl.glDeleteBuffersARB(2, aBuffers);
    // The device's context starts over from a known state
    GFXDeviceContext::ResetState(GFXDeviceContext::GetCurrent());
}

void BM_Engine_LitBoxes400( benchmark::State &state )    { Bench &b = TheBench(); if (b.bOK) b.Boxes(true);  EngineFrames(state, b); }
void BM_RawGL_LitBoxes400( benchmark::State &state )     { Bench &b = TheBench(); if (b.bOK) b.Boxes(true);  RawFrames(state, b, true); }
void BM_Engine_UnlitBoxes400( benchmark::State &state )  { Bench &b = TheBench(); if (b.bOK) b.Boxes(false); EngineFrames(state, b); }
void BM_RawGL_UnlitBoxes400( benchmark::State &state )   { Bench &b = TheBench(); if (b.bOK) b.Boxes(false); RawFrames(state, b, false); }
void BM_Engine_HeavyMeshes4( benchmark::State &state )   { Bench &b = TheBench(); if (b.bOK) b.Spheres();    EngineFrames(state, b); }
void BM_RawGL_HeavyMeshes4( benchmark::State &state )    { Bench &b = TheBench(); if (b.bOK) b.Spheres();    RawFrames(state, b, true); }

BENCHMARK(BM_Engine_LitBoxes400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawGL_LitBoxes400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_UnlitBoxes400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawGL_UnlitBoxes400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_HeavyMeshes4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawGL_HeavyMeshes4)->Unit(benchmark::kMicrosecond);

} // namespace
