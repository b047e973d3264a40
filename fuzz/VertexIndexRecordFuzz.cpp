// Vertex and index buffer records from arbitrary bytes. The first byte chooses the kind (even:
// vertex buffer, odd: index buffer), the rest is the record. A record that loads is saved and
// loaded again; a second save must give the bytes of the first (for vertex buffers when the first
// save kept the raw body: a quantised body is re-quantised from decoded values).
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

void Open( File &o, const uint8_t *p, size_t n )
{
    o.OpenForSave("", true);
    if (n) o.GetStream().AddData(uint32_t(n), p);
    o.Goto(0);
}

template<class B> std::vector<uint8_t> Save( B &b )
{
    File o;
    o.OpenForSave("", true);
    if (!b.Save(o)) __builtin_trap();
    const uint8_t *p = o.GetStream().GetData();
    return std::vector<uint8_t>(p, p + o.GetLength());
}

template<class B> void RoundTrip( const uint8_t *pData, size_t iSize, bool bVertex )
{
    B *p = nullptr, *q = nullptr;
    if (!B::CreateEmpty(&p) || !B::CreateEmpty(&q)) __builtin_trap();
    File o;
    Open(o, pData, iSize);
    const bool bLoaded = p->Load(o);
    const bool bSaves = bLoaded && p->GetSystemData() != nullptr;
    if (bSaves)
    {
        const std::vector<uint8_t> a = Save(*p);
        File o2;
        Open(o2, a.data(), a.size());
        if (!q->Load(o2) || o2.GetOffset() != a.size()) __builtin_trap();
        const std::vector<uint8_t> b = Save(*q);
        if ((!bVertex || a[11] == 0) && a != b) __builtin_trap();
        if (a.size() != b.size()) __builtin_trap();
    }
    p->Release();
    q->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 20)) return 0;
    Log::Enable(false);
    if ((pData[0] & 1) == 0) RoundTrip<GFXVertexBuffer>(pData + 1, iSize - 1, true);
    else                     RoundTrip<GFXIndexBuffer>(pData + 1, iSize - 1, false);
    return 0;
}
