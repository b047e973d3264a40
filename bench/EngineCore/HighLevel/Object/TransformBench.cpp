// Transform::Update per node over chains of depth 1, 4 and 16 with scale and shear, beside the
// named baseline: the same local matrices composed by hand-written 4x4 float products.
#include "EngineCore/LowLevel/Core/Transform.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

class Node : public Transform
{
public:
    using Transform::SetParent;
};

void Setup( Transform &t, int i )
{
    Quaternion q;
    q.SetAxisAngle(Vector3(0.3f, 1.0f, 0.2f), 0.1f * float(i + 1));
    t.SetTranslation(Vector3(1.0f, 0.5f * float(i), -0.25f), Transform::kParentSpace);
    t.SetRotation(q, Transform::kParentSpace);
    t.SetScale(Vector3(1.1f, 0.9f, 1.05f));
    t.SetShear(Vector3(0.1f, -0.05f, 0.2f));
}

// Row-vector 4x4 product, r = a * b with b applied first (the engine's order), written out.
inline void Mul( float *r, const float *a, const float *b )
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[4 * i + j] = b[4 * i] * a[j] + b[4 * i + 1] * a[4 + j] + b[4 * i + 2] * a[8 + j] + b[4 * i + 3] * a[12 + j];
}

} // namespace

static void BM_Transform_UpdateChain( benchmark::State &oState )
{
    const int n = int(oState.range(0));
    std::vector<std::unique_ptr<Node>> aNodes;
    for (int i = 0; i < n; ++i)
    {
        aNodes.push_back(std::make_unique<Node>());
        Setup(*aNodes.back(), i);
        if (i > 0) aNodes.back()->SetParent(aNodes[i - 1].get(), false);
    }
    for (auto _ : oState)
    {
        // The root's change invalidates the chain; every node updates once, parents first.
        aNodes[0]->Translate(Vector3(0.0f, 0.0f, 1e-6f), Transform::kParentSpace);
        for (auto &p : aNodes) p->Update();
        benchmark::DoNotOptimize(aNodes.back()->GetGlobalMatrix());
    }
    oState.SetItemsProcessed(oState.iterations() * n);
}
BENCHMARK(BM_Transform_UpdateChain)->Arg(1)->Arg(4)->Arg(16);

static void BM_Transform_Baseline_HandMatrixProducts( benchmark::State &oState )
{
    const int n = int(oState.range(0));
    std::vector<Matrix44> aLocal(n), aGlobal(n);
    for (int i = 0; i < n; ++i)
    {
        Node t;
        Setup(t, i);
        t.Update();
        aLocal[i] = t.GetGlobalMatrix();
    }
    for (auto _ : oState)
    {
        aGlobal[0] = aLocal[0];
        for (int i = 1; i < n; ++i) Mul(aGlobal[i], aGlobal[i - 1], aLocal[i]);
        benchmark::DoNotOptimize(aGlobal[n - 1]);
    }
    oState.SetItemsProcessed(oState.iterations() * n);
}
BENCHMARK(BM_Transform_Baseline_HandMatrixProducts)->Arg(1)->Arg(4)->Arg(16);
