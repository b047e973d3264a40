// A draw's worth of device state setting (two matrices, two lights, ambient, fog and the depth
// access) x 1,000 with no journal attached, against the same stores into the same containers on a
// local struct (baseline BM_PlainStateStores): the price of the journal's branch, the calls and the
// device's own bookkeeping (six light lists to empty, capability and context checks).
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Graphics/GFXLight.h"

#include <benchmark/benchmark.h>

#include <memory>


using namespace Corvane::EngineCore;

namespace {

constexpr int kDraws = 1000;

struct Inputs
{
    Matrix44    oProj, oModel, oModelInv;
    GFXLight    aLights[2];
    GFXColor    oAmbient;
    Inputs( )
    {
        oProj.SetIdentity();
        oModel.SetIdentity();
        oModel.SetTranslation(1.0f, 2.0f, 3.0f);
        oModelInv.SetInverse(oModel);
        aLights[0].iType = GFXLight::kTypeDirectional;
        aLights[0].oColor.SetR8G8B8A8(0xFFFFFFFFu);
        aLights[1].oColor.SetR8G8B8A8(0x808080FFu);
        oAmbient.SetR8G8B8A8(0x202020FFu);
    }
};

void BM_DeviceStateSetting( benchmark::State &state )
{
    Inputs in;
    std::unique_ptr<GFXDevice> pDevice = std::make_unique<GFXDevice>();   // on the heap, as the kernel keeps it
    GFXDevice &d = *pDevice;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            d.SetProjMatrix(&in.oProj);
            d.SetModelMatrix(&in.oModel, &in.oModelInv);
            d.AddLight(&in.aLights[0]);
            d.AddLight(&in.aLights[1]);
            d.SetGlobalAmbient(in.oAmbient);
            d.EnableFog(i & 1);
            d.SetDepthBufferAcces(true, true);
            d.RemoveAllLights();
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(&d);
    }
}
BENCHMARK(BM_DeviceStateSetting);

struct PlainState
{
    Matrix44                oProj, oModel, oModelInv;
    Array<GFXLight *, 0>    aDir, aPnt;
    GFXColor                oAmbient;
    bool                    bFog = false, bDepthTest = false, bDepthWrite = false;
};

void BM_PlainStateStores( benchmark::State &state )
{
    Inputs in;
    PlainState s;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            s.oProj = in.oProj;
            s.oModel = in.oModel;
            s.oModelInv = in.oModelInv;
            if (in.aLights[0].oColor.GetR8G8B8A8() >= 256u) s.aDir.Add(&in.aLights[0]);
            if (in.aLights[1].oColor.GetR8G8B8A8() >= 256u) s.aPnt.Add(&in.aLights[1]);
            s.oAmbient = in.oAmbient;
            s.bFog = i & 1;
            s.bDepthTest = s.bDepthWrite = true;
            s.aDir.RemoveAll(false);
            s.aPnt.RemoveAll(false);
            benchmark::ClobberMemory();                     // each draw's stores happen, as on the device
        }
        benchmark::DoNotOptimize(&s);
    }
}
BENCHMARK(BM_PlainStateStores);

} // namespace
