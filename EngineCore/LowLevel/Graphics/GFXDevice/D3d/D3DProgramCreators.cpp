/*
 * Finds or makes the program for an identifier and stores it in one of the device's caches,
 * generic or special. The vertex and fragment creators call back into the device to compile. A
 * linked program is only a record joining two programs already cached, so both must be created
 * before it. A cached vertex program owns its copied byte code, and the linked record borrows that
 * pointer. Shader handles are COM references, given back through ReleaseObject.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3DProgramCreators.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "Platform/Direct3D/D3DTypes.h"

namespace Corvane { namespace EngineCore {

namespace {

// The result is false in every case, so a creator can return it directly. With the marker stored,
// the next request for iId meets kProgramFailed and does not compile again.
template <typename Program, typename Cache> bool Fail( Cache &oCache, const D3DProgramCreators::Row &r, uint64_t iId )
{
    // The identifier goes out as two 32-bit halves, high first, for formats with two %08x:
    // 0x500000012 prints as 0x0000000500000012.
    if (r.pWarning) Log::WarningF(2, r.pWarning, uint32_t(iId >> 32), uint32_t(iId));
    if (r.bMarker)
    {
        Program o;
        o.iDeviceID = GFXDevice::kProgramFailed;
        oCache.Add(iId, o);
    }
    return false;
}

} // namespace

const char *D3DProgramCreators::Translated( const GFXDevice &d, uint64_t iId, const char *pSource )
{
    if (!pSource || !*pSource) return nullptr;
    const char *p = d.TranslateProgramString_ARB_to_HLSL(iId, pSource);
    return p && *p ? p : nullptr;
}

GFXDeviceContext *D3DProgramCreators::WindowContext( const GFXDevice &d )
{
    return d.pDefaultRenderTarget ? d.pDefaultRenderTarget->GetDeviceContext() : nullptr;
}

// Adds one shader and its time to the frame's totals; t must have been started before the work it
// measures.
void D3DProgramCreators::CountCompile( GFXDevice &d, Timer &t )
{
    t.Update();
    ++d.aFrameCounts[GFXDevice::kStatCompiledShaders];
    d.aFrameTimes[GFXDevice::kStatCompileTime] += t.GetElapsed();
}

Buffer *D3DProgramCreators::CopyCode( const void *p, size_t n )
{
    // AddData takes a 32-bit size, so a larger n is refused here; cast as it is, 0x100000001 would
    // become 1.
    if (n > 0xFFFFFFFFu) return nullptr;
    Buffer *pCopy = Memory::New<Buffer>();
    if (pCopy && pCopy->AddData(uint32_t(n), p)) return pCopy;
    if (pCopy) Memory::Delete(pCopy);
    return nullptr;
}

// Expects a handle made from an IUnknown pointer and gives back one reference, so it must be
// called once per stored handle.
bool D3DProgramCreators::ReleaseObject( GFXHandle iDeviceID )
{
    if (!iDeviceID || iDeviceID == GFXDevice::kProgramFailed) return false;
    reinterpret_cast<IUnknown *>(iDeviceID)->Release();
    return true;
}

bool D3DProgramCreators::CreateVertexProgram( GFXDevice &d, const Rows &r, bool bSpecial, uint64_t iId, const Buffer *pCode )
{
    IntegerHashTable64<GFXDevice::VertexProgram, 0> &oCache = bSpecial ? d.oProgramCaches.oSpecialVertex : d.oProgramCaches.oGenericVertex;
    // Zero means not cached yet. The failed marker is not zero, so an earlier failure ends here
    // with false.
    if (const GFXHandle h = bSpecial ? d.GetSpecialVertexProgramDeviceID(iId) : d.GetGenericVertexProgramDeviceID(iId))
        return h != GFXDevice::kProgramFailed;

    GFXDevice::VertexProgram o;
    // Until the cache takes the record, o is the sole holder of the shader and its code; when Add
    // refuses, both are given back here.
    const auto Add = [&]( )
    {
        if (oCache.Add(iId, o)) return true;
        d.DestroyVertexProgram(o.iDeviceID);
        if (o.pByteCode) Memory::Delete(o.pByteCode);
        return false;
    };
    // Rejected code is no failure yet: no warning is given, and the text path below gets its turn.
    if (pCode && d.CompileVertexProgram(o, nullptr, pCode)) return Add();

    const Row &oRow = bSpecial ? r.oSpecialVertex : r.oGenericVertex;
    const char *pText = nullptr;
    // Generic vertex programs are always generated and translated; stored HLSL is looked up just
    // for the special ones.
    if (!bSpecial)
        pText = Translated(d, iId, d.GenGenericVertexProgramString_ARBVP(iId, nullptr, BitField32(r.iVertexOptions)));
    else if (const char *pStored = GFXDevice::GenSpecialVertexProgramString_HLSL(iId); pStored && *pStored)
        pText = pStored;
    else
        pText = Translated(d, iId, GFXDevice::GenSpecialVertexProgramString_ARBVP(iId));
    if (!pText) return Fail<GFXDevice::VertexProgram>(oCache, oRow, iId);

    d.DumpProgramToFile(iId, pText, bSpecial, false);
    if (!d.CompileVertexProgram(o, pText, nullptr)) return Fail<GFXDevice::VertexProgram>(oCache, oRow, iId);
    return Add();
}

bool D3DProgramCreators::CreateFragmentProgram( GFXDevice &d, const Rows &r, bool bSpecial, uint64_t iId, const Buffer *pCode )
{
    IntegerHashTable64<GFXDevice::FragmentProgram, 0> &oCache = bSpecial ? d.oProgramCaches.oSpecialFragment : d.oProgramCaches.oGenericFragment;
    if (const GFXHandle h = bSpecial ? d.GetSpecialFragmentProgramDeviceID(iId) : d.GetGenericFragmentProgramDeviceID(iId))
        return h != GFXDevice::kProgramFailed;

    GFXDevice::FragmentProgram o;
    // Fragment records carry no byte code, so the shader is all there is to undo.
    const auto Add = [&]( )
    {
        if (oCache.Add(iId, o)) return true;
        d.DestroyFragmentProgram(o.iDeviceID);
        return false;
    };
    if (pCode && d.CompileFragmentProgram(o, nullptr, pCode)) return Add();

    const Row &oRow = bSpecial ? r.oSpecialFragment : r.oGenericFragment;
    const char *pStored = bSpecial ? GFXDevice::GenSpecialFragmentProgramString_HLSL(iId) : GFXDevice::GenGenericFragmentProgramString_HLSL(iId);
    // An empty stored text counts as none and falls back to the translated one.
    const char *pText = pStored && *pStored ? pStored
                      : Translated(d, iId, bSpecial ? d.GenSpecialFragmentProgramString_ARBFP(iId)
                                                    : d.GenGenericFragmentProgramString_ARBFP(iId, BitField32(r.iFragmentOptions)));
    if (!pText) return Fail<GFXDevice::FragmentProgram>(oCache, oRow, iId);

    d.DumpProgramToFile(iId, pText, bSpecial, true);
    if (!d.CompileFragmentProgram(o, pText, nullptr)) return Fail<GFXDevice::FragmentProgram>(oCache, oRow, iId);
    return Add();
}

bool D3DProgramCreators::CreateLinkedProgram( GFXDevice &d, bool bSpecial, const uint128 &k )
{
    GFXDevice::ProgramCaches &c = d.oProgramCaches;
    // A special link counts as present only when it carries byte code; otherwise it is built
    // below.
    if (bSpecial)
        if (const GFXDevice::LinkedProgram *p = d.FindLinkedProgram(true, k); p && p->pByteCode) return true;
    // The key holds the vertex identifier in its low half, the fragment identifier in its high half
    const GFXDevice::VertexProgram *v = d.FindVertexProgram(bSpecial, k.GetLow());
    const GFXDevice::FragmentProgram *f = d.FindFragmentProgram(bSpecial, k.GetHigh());
    if (!v || !v->iDeviceID || !f || !f->iDeviceID) return false;
    GFXDevice::LinkedProgram l;
    // Borrowed, not copied: the vertex program has to outlive the link, and DestroyLinkedProgram
    // frees nothing.
    l.pByteCode = v->pByteCode;
    return (bSpecial ? c.oSpecialLinked : c.oGenericLinked).Add(k, l);
}

}} // namespace Corvane::EngineCore
