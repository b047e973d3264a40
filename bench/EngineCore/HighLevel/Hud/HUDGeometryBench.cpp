// HUD hit testing and coordinate conversion, each beside a named baseline of the same run:
// - FindUnderCursorElement over 1,000 top-level components plus one branch of 10 nested containers,
//   against a plain loop over the same components' boxes (read from them, no validity search, no
//   flags). Target: at most 2x.
// - LocalToGlobal through 8 nested containers against the same arithmetic written inline over the
//   same parent links. Target: at most 1.5x.
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Times picking a component under a point and converting a point up a parent chain. Scene and
// Chain build fixed component trees, and each pair of benchmarks constructs the same one, so the
// engine call and the handwritten loop work on equal data. A container's children live in its own
// space, which runs from -1 to 1 across its box. Picking therefore converts points downwards
// through the branch, and LocalToGlobal converts them upwards.
constexpr uint32_t kTopLevel = 1000, kDepth = 10, kPoints = 256, kChain = 8;

struct Scene
{
    Scene( )
    {
        t = Memory::New<HUDTree>();
        std::mt19937 g(11);
        std::uniform_real_distribution<float> oPos(-1.0f, 1.0f), oSize(0.02f, 0.2f);
        for (uint32_t i = 0; i < kTopLevel; ++i)
        {
            HUDElement *e = t->CreateElement(HUDElement::kComponentTypeLabel, nullptr);
            e->SetPosition(Vector2(oPos(g), oPos(g)));
            e->SetSize(Vector2(oSize(g), oSize(g)));
            // Four z orders among 1,000 labels make ties common, so the rule for equal z orders
            // matters to the pick.
            e->SetZOrder(uint8_t(g() % 4));
        }
        // The branch: nested containers, each covering the middle of its parent, on top
        HUDElement *p = nullptr;
        for (uint32_t d = 0; d < kDepth; ++d)
        {
            HUDElement *c = t->CreateElement(HUDElement::kComponentTypeContainer, nullptr);
            // A child of size 1.6 covers 80% of its parent's span of 2, so the tenth container is
            // about 0.8^9 = 0.13 as wide as the first.
            c->SetSize(d == 0 ? Vector2(1.0f, 1.0f) : Vector2(1.6f, 1.6f));
            // Above the labels' highest z order of 3, so the branch wins wherever its first
            // container is hit.
            c->SetZOrder(200);
            if (p) p->ContainerAddChild(c);
            p = c;
        }
        for (uint32_t i = 0; i < kPoints; ++i) aPoints.push_back(Vector2(oPos(g), oPos(g)));
    }
    ~Scene( )                   { t->Release(); }
    HUDTree    *t               = nullptr;
    std::vector<Vector2> aPoints;
};

} // namespace

static void BM_HUDGeometry_FindUnderCursorElement( benchmark::State &oState )
{
    Scene s;
    for (auto _ : oState)
    {
        uintptr_t n = 0;
        for (const Vector2 &v : s.aPoints)
        {
            HUDTree::SubElement e = HUDTree::kSubElementNone;
            int32_t i = -1;
            // Summing the returned pointers gives each call a used result at almost no cost.
            n += reinterpret_cast<uintptr_t>(s.t->FindUnderCursorElement(v, e, i));
        }
        benchmark::DoNotOptimize(n);
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kPoints);
}
BENCHMARK(BM_HUDGeometry_FindUnderCursorElement)->Unit(benchmark::kMicrosecond);

static void BM_HUDGeometry_Baseline_BoxLoop( benchmark::State &oState )
{
    Scene s;
    // The same components' boxes (centre origin), read from the components in list order
    auto Pick = []( HUDElement *const *a, uint32_t n, float x, float y ) -> HUDElement *
    {
        HUDElement *pBest = nullptr;
        for (uint32_t i = 0; i < n; ++i)
        {
            HUDElement *e = a[i];
            const float hw = e->GetSize().x * 0.5f, hh = e->GetSize().y * 0.5f, cx = e->GetPosition().x, cy = e->GetPosition().y;
            // Edges count as inside, and >= lets the later component in the list win when z orders
            // are equal.
            if (cx - hw <= x && x <= cx + hw && cy - hh <= y && y <= cy + hh && (pBest == nullptr || e->GetZOrder() >= pBest->GetZOrder())) pBest = e;
        }
        return pBest;
    };
    std::vector<HUDElement *> aTop;
    for (uint32_t i = 0; i < s.t->GetTopLevelElementCount(); ++i) aTop.push_back(s.t->GetTopLevelElementAt(i));
    for (auto _ : oState)
    {
        uintptr_t n = 0;
        for (const Vector2 &v : s.aPoints)
        {
            HUDElement *e = Pick(aTop.data(), uint32_t(aTop.size()), v.x, v.y);
            float x = v.x, y = v.y;
            // Down the branch of containers
            while (e && e->GetType() == HUDElement::kComponentTypeContainer && e->ContainerGetChildCount())
            {
                // Converts the point into the container's space. With the containers centred at 0,
                // x = 0.25 becomes 0.5 in the first, then 0.625, 0.78125 and 0.977.
                x = 2.0f * (x - e->GetPosition().x) / e->GetSize().x;
                y = 2.0f * (y - e->GetPosition().y) / e->GetSize().y;
                HUDElement *c = e->ContainerGetChildAt(0);
                HUDElement *const a[1] = { c };
                // The point misses the child, so e stays the deepest container that holds it. In
                // the example above 0.977 lies beyond the half width 0.8, and the fourth container
                // is the result.
                if (Pick(a, 1, x, y) == nullptr) break;
                e = c;
            }
            n += reinterpret_cast<uintptr_t>(e);
        }
        benchmark::DoNotOptimize(n);
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kPoints);
}
BENCHMARK(BM_HUDGeometry_Baseline_BoxLoop)->Unit(benchmark::kMicrosecond);

namespace {

struct Chain
{
    Chain( )
    {
        t = Memory::New<HUDTree>();
        HUDElement *p = nullptr;
        // The bound is inclusive: eight containers and then the label as leaf, nine components in
        // all.
        for (uint32_t d = 0; d <= kChain; ++d)
        {
            HUDElement *c = t->CreateElement(d < kChain ? HUDElement::kComponentTypeContainer : HUDElement::kComponentTypeLabel, nullptr);
            c->SetPosition(Vector2(0.1f * float(d), -0.05f * float(d)));
            c->SetSize(Vector2(1.5f, 1.2f));
            // With nine components each origin from 0 to 8 occurs once, so the conversion passes
            // through all of them.
            c->SetOrigin(uint8_t(d % 9));
            if (p) p->ContainerAddChild(c);
            p = c;
        }
        pLeaf = p;
    }
    ~Chain( )                   { t->Release(); }
    HUDTree    *t               = nullptr;
    HUDElement *pLeaf           = nullptr;
    // Indexed by origin, in units of half the size. The tenth entry is the zero offset used for an
    // origin of 9 or more.
    const Vector2 aOffsets[10] = { Vector2(0, 0), Vector2(1, 0), Vector2(-1, 0), Vector2(0, -1), Vector2(0, 1),
                                   Vector2(1, -1), Vector2(-1, -1), Vector2(1, 1), Vector2(-1, 1), Vector2(0, 0) };
};

} // namespace

static void BM_HUDGeometry_LocalToGlobal( benchmark::State &oState )
{
    Chain c;
    Vector2 v(0.25f, -0.5f);
    for (auto _ : oState)
    {
        // Makes the compiler treat v as changed, so the conversion can't be computed once and
        // reused.
        benchmark::DoNotOptimize(v);
        const Vector2 g = c.pLeaf->LocalToGlobal(v, 1.0f);
        benchmark::DoNotOptimize(g);
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()));
}
BENCHMARK(BM_HUDGeometry_LocalToGlobal)->Unit(benchmark::kNanosecond);

static void BM_HUDGeometry_Baseline_InlineChain( benchmark::State &oState )
{
    Chain c;
    Vector2 v(0.25f, -0.5f);
    for (auto _ : oState)
    {
        benchmark::DoNotOptimize(v);
        float x = v.x, y = v.y;
        // The same components up the parent links, the offsets of their origins from a table
        for (const HUDElement *e = c.pLeaf; e; e = e->GetParent())
        {
            const Vector2 &p = e->GetPosition(), &z = e->GetSize();
            const Vector2 &o = c.aOffsets[e->GetOrigin() < 9 ? e->GetOrigin() : 9];
            // Position, plus the origin's offset, plus the local point scaled by half the size.
            // For a leaf at x = 0.8 with width 1.5 and offset -1, the local 0.25 gives 0.8 - 0.75
            // + 0.1875 = 0.2375, which is then the local x for its parent.
            x = p.x + o.x * z.x / 2.0f + x * z.x / 2.0f;
            y = p.y + o.y * z.y / 2.0f + y * z.y / 2.0f;
        }
        const Vector2 g(x, y);
        benchmark::DoNotOptimize(g);
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()));
}
BENCHMARK(BM_HUDGeometry_Baseline_InlineChain)->Unit(benchmark::kNanosecond);
