// Program objects and their translation, each beside a named baseline:
// - translating a skinned, lit generic vertex text to HLSL (BM_TranslateVertex) against generating
//   its ARB text under the same options (BM_GenerateVertex); target <= 20x;
// - a program-cache hit on the Direct3D 11 back-end, vertex and fragment (BM_CacheHit), against
//   generating and translating the same two texts (BM_RegenerateAndTranslate); target: the hit at
//   least 100x faster;
// - OpenGL creation of the vertex program through the back-end, then its deletion (BM_GLCreate),
//   against a bare generate, load and delete of the same text (BM_GLBareProgramString); target
//   <= 1.2x. Both skip without a Mesa context.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "support/ArbProgramHarness.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <type_traits>

using namespace Corvane::EngineCore;

namespace {

class BenchDevice : public GFXDevice
{
public:
    explicit BenchDevice( Driver e = kDriverNone )
    {
        eDriver = e;
        oCaps.iMaxTextureUnits = 8;
        oCaps.iMaxVertexProgramParameters = 256;
        oCaps.bVertexPrograms = oCaps.bFragmentPrograms = true;
    }
    using GFXDevice::GenGenericVertexProgramString_ARBVP;
    using GFXDevice::GenGenericFragmentProgramString_ARBFP;
    using GFXDevice::TranslateProgramString_ARB_to_HLSL;
};

// Four bones, one directional and two point lights (one strong), specular, distance fog
constexpr uint64_t kSkinnedLitVertex = 0x4ull | (1ull << 3) | (2ull << 5) | (1ull << 27) | (1ull << 24) | (1ull << 34);
// Type 1, normal and specular maps, per-pixel specular, a directional and two point lights
constexpr uint64_t kLitFragment = 0x100 | 1 | (1u << 14) | (1u << 15) | (1u << 17) | (uint64_t(1) << 32) | (uint64_t(2) << 35);

void BM_GenerateVertex( benchmark::State &state )
{
    auto d = std::make_unique<BenchDevice>();
    for (auto _ : state) benchmark::DoNotOptimize(d->GenGenericVertexProgramString_ARBVP(kSkinnedLitVertex, nullptr, BitField32(0x483)));
}
BENCHMARK(BM_GenerateVertex);

void BM_TranslateVertex( benchmark::State &state )
{
    auto d = std::make_unique<BenchDevice>();
    const std::string sArb = d->GenGenericVertexProgramString_ARBVP(kSkinnedLitVertex, nullptr, BitField32(0x483));
    for (auto _ : state) benchmark::DoNotOptimize(d->TranslateProgramString_ARB_to_HLSL(kSkinnedLitVertex, sArb.c_str()));
}
BENCHMARK(BM_TranslateVertex);

void BM_RegenerateAndTranslate( benchmark::State &state )
{
    auto d = std::make_unique<BenchDevice>();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(d->TranslateProgramString_ARB_to_HLSL(kSkinnedLitVertex,
                                 d->GenGenericVertexProgramString_ARBVP(kSkinnedLitVertex, nullptr, BitField32(0x483))));
        benchmark::DoNotOptimize(d->TranslateProgramString_ARB_to_HLSL(kLitFragment,
                                 d->GenGenericFragmentProgramString_ARBFP(kLitFragment, BitField32(0x63))));
    }
}
BENCHMARK(BM_RegenerateAndTranslate);

void BM_CacheHit( benchmark::State &state )
{
    auto d = std::make_unique<BenchDevice>(GFXDevice::kDriverDirect3D11);
    const GFXDevice::ProgramBackEnd *pOld = GFXDevice::SetProgramBackEnd(GFXDevice::kDriverDirect3D11, GetDirect3D11ProgramBackEnd());
    GFXDevice::VertexProgram v;
    v.iDeviceID = 1;
    GFXDevice::FragmentProgram f;
    f.iDeviceID = 1;
    d->GetProgramCaches().oGenericVertex.Add(kSkinnedLitVertex, v);
    d->GetProgramCaches().oGenericFragment.Add(kLitFragment, f);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(d->CreateGenericVertexProgram(kSkinnedLitVertex, nullptr));
        benchmark::DoNotOptimize(d->CreateGenericFragmentProgram(kLitFragment, nullptr));
    }
    d->GetProgramCaches().oGenericVertex.RemoveAll();
    d->GetProgramCaches().oGenericFragment.RemoveAll();
    GFXDevice::SetProgramBackEnd(GFXDevice::kDriverDirect3D11, pOld);
}
BENCHMARK(BM_CacheHit);

// The ARB program entries of the GL table from the Mesa context; false without one
bool FillGLTable( )
{
    if (!ArbProgramHarness::Get()) return false;
    GLEntryPoints &gl = GLEntryPoints::oTable;
    const auto Load = []( auto &f, const char *pName ) { f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(ArbProgramHarness::GetProcAddress(pName)); };
    Load(gl.glGenProgramsARB, "glGenProgramsARB");
    Load(gl.glBindProgramARB, "glBindProgramARB");
    Load(gl.glProgramStringARB, "glProgramStringARB");
    Load(gl.glGetProgramivARB, "glGetProgramivARB");
    Load(gl.glDeleteProgramsARB, "glDeleteProgramsARB");
    Load(gl.glGetIntegerv, "glGetIntegerv");
    Load(gl.glGetString, "glGetString");
    return gl.glGenProgramsARB && gl.glProgramStringARB;
}

void BM_GLCreate( benchmark::State &state )
{
    if (!FillGLTable()) { state.SkipWithError("no Mesa context"); return; }
    auto d = std::make_unique<BenchDevice>(GFXDevice::kDriverOpenGL);
    const GFXDevice::ProgramBackEnd *pOld = GFXDevice::SetProgramBackEnd(GFXDevice::kDriverOpenGL, GetOpenGLProgramBackEnd());
    const std::string sText = d->GenGenericVertexProgramString_ARBVP(kSkinnedLitVertex, nullptr, BitField32(0x100));
    for (auto _ : state)
    {
        GFXDevice::VertexProgram v;
        benchmark::DoNotOptimize(d->CompileVertexProgram(v, sText.c_str(), nullptr));
        d->DestroyVertexProgram(v.iDeviceID);
    }
    GFXDevice::SetProgramBackEnd(GFXDevice::kDriverOpenGL, pOld);
}
BENCHMARK(BM_GLCreate);

void BM_GLBareProgramString( benchmark::State &state )
{
    if (!FillGLTable()) { state.SkipWithError("no Mesa context"); return; }
    auto d = std::make_unique<BenchDevice>();
    const std::string sText = d->GenGenericVertexProgramString_ARBVP(kSkinnedLitVertex, nullptr, BitField32(0x100));
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    for (auto _ : state)
    {
        GLuint iName = 0;
        gl.glGenProgramsARB(1, &iName);
        gl.glBindProgramARB(GL_VERTEX_PROGRAM_ARB, iName);
        gl.glProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(sText.size()), sText.c_str());
        gl.glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
        gl.glDeleteProgramsARB(1, &iName);
    }
}
BENCHMARK(BM_GLBareProgramString);

} // namespace
