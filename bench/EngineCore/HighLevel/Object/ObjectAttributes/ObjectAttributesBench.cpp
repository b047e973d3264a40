// Object::UpdateBoundingVolumes of 10,000 objects, a third each point lights, occluders and
// reflectors, beside the named baseline: the same boxes (and the sphere around each) computed in a
// plain loop over plain copies of the same data (the same sphere and centre distance too). Target: at most 2x the baseline.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectOccluderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectReflectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Not a multiple of three, so the split is 3,334 lights, 3,333 occluders and 3,333 reflectors.
constexpr uint32_t kObjects = 10000;

// The scene both benchmarks build, so that they work on equal data. It owns its objects and
// releases them, the template included, before the kernel shuts down.
struct BoxScene
{
    std::vector<Object *> aObjects;
    Object *pTemplate = nullptr;                                    // the occluders copy its triangles

    BoxScene( )
    {
        Log::Enable(false);
        Kernel::GetInstance()->Init(Kernel::kModeClient);
        ObjectFactory *pFactory = Kernel::GetInstance()->GetObjectFactory();
        pTemplate = pFactory->CreateObject(Object::kTypeOccluder, 0);
        File f;
        f.OpenForSave("", true);
        f.BeginWriteSection();
        // The layout the occluder's Load expects: the triangle count, then 2 * 3 * 3 = 18 floats,
        // three per corner. The corners span (-1, 0, -1) to (1, 3, 1). The cast fixes the width of
        // the count in the stream.
        f << (unsigned int)2;
        for (float v : { -1.0f, 0.0f, -1.0f, 1.0f, 0.0f, -1.0f, 1.0f, 2.0f, 0.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 3.0f, 0.5f }) f << v;
        f.EndWriteSection();
        // Back to the start, because Load reads through the same File that was just written.
        f.Goto(0);
        pTemplate->GetOccluderAttributes()->Load(f, Object::kFileVersion);
        for (uint32_t i = 0; i < kObjects; ++i)
        {
            static const uint32_t aKinds[3] = { Object::kTypeLight, Object::kTypeOccluder, Object::kTypeReflector };
            // Numbered from 1, as the template already took 0.
            Object *p = pFactory->CreateObject(aKinds[i % 3], i + 1);
            Transform &t = p->GetTransform();
            // A grid of 100 by 100 with small varied depths, turns and scales, so that the boxes
            // differ. Object 1234 stands at (34, 12, 2), turned by (0.4, 0.2, 0.1) and scaled by
            // (1.2, 1.2, 1).
            t.SetTranslation(Vector3(float(i % 100), float(i / 100), float(i % 7)), Transform::kParentSpace);
            t.Rotate(Vector3(0.1f * float(i % 5), 0.2f * float(i % 3), 0.05f * float(i % 11)), Transform::kParentSpace);
            t.SetScale(Vector3(1.0f + 0.1f * float(i % 4), 1.0f + 0.2f * float(i % 3), 1.0f));
            // The attribute getters return null for objects of another kind, so these two tests
            // pick out the lights and the occluders; reflectors need no further setup.
            if (ObjectLightAttributes *l = p->GetLightAttributes()) l->SetType(ObjectLightAttributes::kTypePoint);
            if (ObjectOccluderAttributes *o = p->GetOccluderAttributes()) o->Copy(pTemplate);
            // Brings the object up to date after the transform changes, before the baseline copies
            // its global matrix and position.
            p->Update(true);
            aObjects.push_back(p);
        }
    }
    ~BoxScene( )
    {
        for (Object *p : aObjects) p->Release();
        pTemplate->Release();
        Kernel::GetInstance()->Shutdown();
        Log::Enable(true);
    }
};

// The baseline's plain copy of what each box needs
struct PlainObject
{
    uint32_t    iKind;                                              // 0 light, 1 occluder, 2 reflector
    Matrix44    mGlobal;
    Vector3     vPosition, vScale;
    Box         oLocalBox;
    float       fRange;
    Box         oBox;
    Vector3     vSphereCenter;
    float       fSphereRadius;
    float       fSphereCenterDistance;
};

// Widens the box, axis by axis, to take in c. The caller must first set both ends to a real
// corner, since there is no special value for an empty box.
inline void Grow( Vector3 &vMin, Vector3 &vMax, const Vector3 &c )
{
    vMin.Set(std::min(vMin.x, c.x), std::min(vMin.y, c.y), std::min(vMin.z, c.z));
    vMax.Set(std::max(vMax.x, c.x), std::max(vMax.y, c.y), std::max(vMax.z, c.z));
}

} // namespace

static void BM_ObjectAttributes_UpdateBoundingVolumes( benchmark::State &oState )
{
    BoxScene oScene;
    for (auto _ : oState)
    {
        // Marked out of date and brought up to date in one pass, as a moving object is each frame
        for (Object *p : oScene.aObjects)
        {
            // Needed in each pass: without it the volumes would still be valid from the pass
            // before and the update would have little to do. The cost of marking is part of the
            // measurement.
            p->InvalidateBoundingVolumes(false);
            p->UpdateBoundingVolumes();
        }
        benchmark::DoNotOptimize(oScene.aObjects.back()->GetBoundingSphere());
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kObjects);
}
BENCHMARK(BM_ObjectAttributes_UpdateBoundingVolumes)->Unit(benchmark::kMicrosecond);

static void BM_ObjectAttributes_Baseline_PlainBoxLoop( benchmark::State &oState )
{
    BoxScene oScene;
    std::vector<PlainObject> aPlain;
    for (Object *p : oScene.aObjects)
    {
        PlainObject o{};
        // Repeats the scene's order of kinds by testing which attributes exist: 0 for a light, 1
        // for an occluder, otherwise 2.
        o.iKind = p->GetLightAttributes() ? 0 : p->GetOccluderAttributes() ? 1 : 2;
        o.mGlobal = p->GetTransform().GetGlobalMatrix();
        o.vPosition = p->GetTransform().GetTranslation(Transform::kGlobalSpace);
        o.vScale = p->GetTransform().GetScale();
        o.oLocalBox = o.iKind == 1 ? p->GetOccluderAttributes()->GetLocalBoundingBox() : Box();
        o.fRange = o.iKind == 0 ? p->GetLightAttributes()->GetRange() : 0.0f;
        aPlain.push_back(o);
    }
    for (auto _ : oState)
    {
        for (PlainObject &o : aPlain)
        {
            Vector3 vMin, vMax;
            if (o.iKind == 0)
            {
                // A point light reaches equally far in all directions, so rotation and scale do
                // not matter: position 5 with range 2 gives 3 to 7 on that axis.
                vMin = o.vPosition - Vector3(o.fRange);
                vMax = o.vPosition + Vector3(o.fRange);
            }
            else if (o.iKind == 1)
            {
                const Vector3 &a = o.oLocalBox.min, &b = o.oLocalBox.max;
                // A rotated box no longer lies along the axes, so transforming just its two ends
                // would not bound it. Corner 0 starts the box and the other seven widen it. Each
                // bit of i picks the far end on one axis: i = 5 gives (b.x, a.y, b.z).
                vMin = vMax = o.mGlobal.TransformVector34(a);
                for (uint32_t i = 1; i < 8; ++i)
                    Grow(vMin, vMax, o.mGlobal.TransformVector34(Vector3((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z)));
            }
            else
            {
                const Vector3 &s = o.vScale;
                // A reflector is a flat rectangle at local z = 0 with the scale as its half
                // extents, so four corners are enough: i = 2 gives (-s.x, s.y, 0).
                vMin = vMax = o.mGlobal.TransformVector34(Vector3(-s.x, -s.y, 0.0f));
                for (uint32_t i = 1; i < 4; ++i)
                    Grow(vMin, vMax, o.mGlobal.TransformVector34(Vector3((i & 1) ? s.x : -s.x, (i & 2) ? s.y : -s.y, 0.0f)));
            }
            o.oBox = Box(vMin, vMax);
            // The sphere passes through the corners of the box: its radius is half the diagonal.
            // For a box from (0, 0, 0) to (2, 4, 4) the centre is (1, 2, 2), the radius 6 / 2 = 3
            // and the centre's distance from the origin 3.
            o.vSphereCenter = (vMin + vMax) * 0.5f;
            o.fSphereRadius = (vMax - vMin).Length() * 0.5f;
            o.fSphereCenterDistance = o.vSphereCenter.Length();
        }
        benchmark::DoNotOptimize(aPlain.back().fSphereRadius);
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kObjects);
}
BENCHMARK(BM_ObjectAttributes_Baseline_PlainBoxLoop)->Unit(benchmark::kMicrosecond);

