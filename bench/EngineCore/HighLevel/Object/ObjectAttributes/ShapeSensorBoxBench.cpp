// Bounding boxes of shape and sensor attributes beside their named baselines: 10,000 shape objects
// (one shared mesh each, placed, turned and scaled) against a plain loop carrying the same eight
// corners through the same matrices (target: at most 1.5x), and 100 objects of 100 box sensors
// against a plain loop carrying each sensor's eight corners as directions (target: at most 2x).
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Four benchmarks share AttributeScene, which starts the kernel, builds either the shape objects
// or the sensor objects, and tears everything down when the benchmark function returns. The two
// engine benchmarks call ComputeBoundingBox on each object's attributes. The two baselines first
// copy matrices and local boxes into plain structs, then rebuild the boxes corner by corner with
// Grow. Setup and copying happen before the timed loop, so only the box work is measured. Each
// engine benchmark and its baseline report the same item count, so their rates compare directly.
constexpr uint32_t kShapes = 10000;
constexpr uint32_t kSensorObjects = 100;
constexpr uint32_t kSensorsEach = 100;

// Derives a repeatable pose from the index, so both sides of a comparison see the same data.
// Object 257 lands at (57, 2, 5), turned by (0.2, 0.4, 0.2) and scaled by (1.1, 1.4, 1). Update
// comes after the setters because the baselines read global transforms later without updating
// again.
void Place( Object *p, uint32_t i )
{
    Transform &t = p->GetTransform();
    t.SetTranslation(Vector3(float(i % 100), float(i / 100), float(i % 7)), Transform::kParentSpace);
    t.Rotate(Vector3(0.1f * float(i % 5), 0.2f * float(i % 3), 0.05f * float(i % 11)), Transform::kParentSpace);
    t.SetScale(Vector3(1.0f + 0.1f * float(i % 4), 1.0f + 0.2f * float(i % 3), 1.0f));
    p->Update(true);
}

// Owns the kernel's running state as well as the objects, so only one scene may be alive at a
// time. It must also outlive the attribute pointers that the benchmarks collect from it.
struct AttributeScene
{
    std::vector<Object *> aObjects;
    GFXMesh *pMesh = nullptr;

    explicit AttributeScene( bool bShapes )
    {
        Log::Enable(false);
        Kernel::GetInstance()->Init(Kernel::kModeClient);
        ObjectFactory *pFactory = Kernel::GetInstance()->GetObjectFactory();
        if (bShapes)
        {
            GFXMesh::Create(&pMesh);
            GFXVertexBuffer *v = nullptr;
            // Two opposite corners are enough to give the mesh a box from (-1, -2, -0.5) to (1, 2,
            // 0.5). ComputeBoundingVolumes has to run after the buffer is attached and filled.
            GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatPNT, GFXVertexBuffer::kUsageStatic, 0, 2, &v);
            if (v && v->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone))
            {
                v->SetPosition(0, -1.0f, -2.0f, -0.5f);
                v->SetPosition(1, 1.0f, 2.0f, 0.5f);
                v->Unlock();
            }
            pMesh->CreateSubset()->SetVB(v);
            if (v) v->Release();
            pMesh->ComputeBoundingVolumes();
        }
        const uint32_t n = bShapes ? kShapes : kSensorObjects;
        for (uint32_t i = 0; i < n; ++i)
        {
            Object *p = pFactory->CreateObject(bShapes ? Object::kTypeShape : Object::kTypeSensor, i + 1);
            if (bShapes) p->GetShapeAttributes()->CreateMeshInstance(pMesh);
            else
            {
                ObjectSensorAttributes *s = p->GetSensorAttributes();
                for (uint32_t k = 0; k < kSensorsEach; ++k)
                {
                    uint32_t j = 0;
                    s->CreateSensor(j);
                    s->SetSensorShapeTypeAt(j, ObjectSensorAttributes::kShapeBox);
                    // Centres form a 10 x 10 grid with three depths, and the boxes are not
                    // symmetric about them. Sensor 57 has centre (7, 5, 0) and a box from (6.5,
                    // 4.5, -0.5) to (7.5, 6, 1.5).
                    const Vector3 c(float(k % 10), float(k / 10), float(k % 3));
                    s->SetSensorLocalBoxAt(j, Box(c - Vector3(0.5f), c + Vector3(0.5f, 1.0f, 1.5f)));
                }
            }
            Place(p, i);
            aObjects.push_back(p);
        }
    }
    ~AttributeScene( )
    {
        // Objects go before the mesh they share, and both go before the kernel shuts down.
        for (Object *p : aObjects) p->Release();
        if (pMesh) pMesh->Release();
        Kernel::GetInstance()->Shutdown();
        Log::Enable(true);
    }
};

// With bFirst set, the box collapses onto the point and whatever it held before is dropped, so
// callers can reuse one Box without clearing it. After (1, 2, 3) and then (0, 5, 3) the box runs
// from (0, 2, 3) to (1, 5, 3).
inline void Grow( Box &b, const Vector3 &c, bool bFirst )
{
    if (bFirst) { b = Box(c, c); return; }
    b.min.Set(std::min(b.min.x, c.x), std::min(b.min.y, c.y), std::min(b.min.z, c.z));
    b.max.Set(std::max(b.max.x, c.x), std::max(b.max.y, c.y), std::max(b.max.z, c.z));
}

} // namespace

static void BM_ShapeAttributes_ComputeBoundingBox( benchmark::State &oState )
{
    AttributeScene oScene(true);
    std::vector<const ObjectShapeAttributes *> aShapes;
    for (Object *p : oScene.aObjects) aShapes.push_back(p->GetShapeAttributes());
    Box b;
    for (auto _ : oState)
    {
        for (const ObjectShapeAttributes *s : aShapes) s->ComputeBoundingBox(b);
        benchmark::DoNotOptimize(b);
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kShapes);
}
BENCHMARK(BM_ShapeAttributes_ComputeBoundingBox)->Unit(benchmark::kMicrosecond);

static void BM_ShapeAttributes_Baseline_CornerLoop( benchmark::State &oState )
{
    AttributeScene oScene(true);
    struct Plain { Matrix44 m; Box oLocal; };
    std::vector<Plain> aPlain;
    // Matrix and box are stored side by side by value, which keeps object and mesh lookups out of
    // the timed loop.
    for (Object *p : oScene.aObjects) aPlain.push_back({ p->GetTransform().GetGlobalMatrix(), oScene.pMesh->GetBoundingBox() });
    Box b;
    for (auto _ : oState)
    {
        for (const Plain &o : aPlain)
        {
            const Vector3 &l = o.oLocal.min, &h = o.oLocal.max;
            // The three low bits of i choose max or min for x, y and z: i = 5 gives (h.x, l.y,
            // h.z), here (1, -2, 0.5) before the transform. Corner 0 restarts the box for each
            // shape.
            for (uint32_t i = 0; i < 8; ++i)
                Grow(b, o.m.TransformVector34(Vector3((i & 1) ? h.x : l.x, (i & 2) ? h.y : l.y, (i & 4) ? h.z : l.z)), i == 0);
        }
        benchmark::DoNotOptimize(b);
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kShapes);
}
BENCHMARK(BM_ShapeAttributes_Baseline_CornerLoop)->Unit(benchmark::kMicrosecond);

static void BM_SensorAttributes_ComputeBoundingBox( benchmark::State &oState )
{
    AttributeScene oScene(false);
    std::vector<const ObjectSensorAttributes *> aSensors;
    for (Object *p : oScene.aObjects) aSensors.push_back(p->GetSensorAttributes());
    Box b;
    for (auto _ : oState)
    {
        for (const ObjectSensorAttributes *s : aSensors) s->ComputeBoundingBox(b);
        benchmark::DoNotOptimize(b);
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kSensorObjects * kSensorsEach);
}
BENCHMARK(BM_SensorAttributes_ComputeBoundingBox)->Unit(benchmark::kMicrosecond);

// The same corners, scaled, carried as directions by a plain rotation matrix and moved to the
// object's position
static void BM_SensorAttributes_Baseline_CornerLoop( benchmark::State &oState )
{
    AttributeScene oScene(false);
    // Scale is kept apart from the rotation because it is applied to the corners first, along the
    // object's own axes.
    struct Plain { Matrix44 mRotation; Vector3 vPosition, vScale; std::vector<Box> aBoxes; };
    std::vector<Plain> aPlain;
    for (Object *p : oScene.aObjects)
    {
        Plain o;
        const Transform &t = p->GetTransform();
        o.mRotation.CreateRotation(t.GetRotation(Transform::kGlobalSpace));
        o.vPosition = t.GetTranslation(Transform::kGlobalSpace);
        o.vScale = t.GetScale();
        const ObjectSensorAttributes *s = p->GetSensorAttributes();
        for (uint32_t k = 0; k < s->GetSensorCount(); ++k) o.aBoxes.push_back(s->GetSensorLocalBoxAt(k));
        aPlain.push_back(o);
    }
    Box b;
    for (auto _ : oState)
    {
        for (const Plain &o : aPlain)
        {
            // Declared outside the sensor loop, so one box grows over all 100 sensors of an
            // object, 800 corners in total, and starts again with the next object.
            bool bFirst = true;
            for (const Box &l : o.aBoxes)
            {
                const Vector3 s = o.vScale;
                const Vector3 lo(l.min.x * s.x, l.min.y * s.y, l.min.z * s.z), hi(l.max.x * s.x, l.max.y * s.y, l.max.z * s.z);
                for (uint32_t i = 0; i < 8; ++i)
                {
                    // TransformVector33 leaves translation out, so the position is added
                    // afterwards.
                    Grow(b, o.vPosition + o.mRotation.TransformVector33(Vector3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z)), bFirst);
                    bFirst = false;
                }
            }
        }
        benchmark::DoNotOptimize(b);
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kSensorObjects * kSensorsEach);
}
BENCHMARK(BM_SensorAttributes_Baseline_CornerLoop)->Unit(benchmark::kMicrosecond);
