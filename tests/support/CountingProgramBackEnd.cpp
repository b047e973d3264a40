#include "support/CountingProgramBackEnd.h"

#include "EngineCore/LowLevel/Core/Memory.h"

#include <cinttypes>
#include <cstdio>

using namespace Corvane::EngineCore;

namespace {

CountingProgramBackEnd *pActive = nullptr;

void Record( const char *pName, uint64_t iId )
{
    char a[96];
    std::snprintf(a, sizeof(a), "%s %016" PRIx64, pName, iId);
    pActive->aCalls.emplace_back(a);
}

void Record( const char *pName, const uint128 &k )
{
    char a[96];
    std::snprintf(a, sizeof(a), "%s %016" PRIx64 "%016" PRIx64, pName, k.GetHigh(), k.GetLow());
    pActive->aCalls.emplace_back(a);
}

void SeeCode( const Buffer *pCode )
{
    if (pCode) pActive->aCodeSeen.emplace_back(pCode->GetData(), pCode->GetData() + pCode->GetDataSize());
}

bool CreateVertex( GFXDevice &d, uint64_t iId, const Buffer *pCode, bool bSpecial )
{
    Record(bSpecial ? "CreateSpecialVertexProgram" : "CreateGenericVertexProgram", iId);
    SeeCode(pCode);
    auto &t = bSpecial ? d.GetProgramCaches().oSpecialVertex : d.GetProgramCaches().oGenericVertex;
    GFXDevice::VertexProgram v;
    if (pActive->oFailVertex.count(iId))
    {
        if (pActive->eFailMode == CountingProgramBackEnd::kStoreNothing) return false;
        v.iDeviceID = GFXDevice::kProgramFailed;
        t.Add(iId, v);
        return false;
    }
    v.iDeviceID = pActive->iNextDeviceID++;
    if (d.GetDriver() == GFXDevice::kDriverOpenGL)
    {
        v.iLength = pActive->iProgramLength;
        Memory::AddDeviceAlloc(0, v.iLength);
    }
    else
    {
        v.pByteCode = Memory::New<Buffer>();
        const uint8_t aCode[4] = { uint8_t(iId), 0xC0, 0xDE, uint8_t(bSpecial) };
        v.pByteCode->AddData(4, aCode);
        v.iByteCodeSize = d.GetDriver() == GFXDevice::kDriverDirect3D11 ? 4 : 0;
    }
    t.Add(iId, v);
    return true;
}

bool CreateFragment( GFXDevice &d, uint64_t iId, const Buffer *pCode, bool bSpecial )
{
    Record(bSpecial ? "CreateSpecialFragmentProgram" : "CreateGenericFragmentProgram", iId);
    SeeCode(pCode);
    auto &t = bSpecial ? d.GetProgramCaches().oSpecialFragment : d.GetProgramCaches().oGenericFragment;
    GFXDevice::FragmentProgram f;
    if (pActive->oFailFragment.count(iId))
    {
        if (pActive->eFailMode == CountingProgramBackEnd::kStoreNothing) return false;
        f.iDeviceID = GFXDevice::kProgramFailed;
        t.Add(iId, f);
        return false;
    }
    f.iDeviceID = pActive->iNextDeviceID++;
    if (d.GetDriver() == GFXDevice::kDriverOpenGL)
    {
        f.iLength = pActive->iProgramLength;
        Memory::AddDeviceAlloc(0, f.iLength);
    }
    t.Add(iId, f);
    return true;
}

bool CreateLinked( GFXDevice &d, const uint128 &k, bool bSpecial )
{
    Record(bSpecial ? "CreateSpecialLinkedProgram" : "CreateGenericLinkedProgram", k);
    if (pActive->bFailLinked) return false;
    GFXDevice::ProgramCaches &c = d.GetProgramCaches();
    const GFXDevice::VertexProgram *v = (bSpecial ? c.oSpecialVertex : c.oGenericVertex).Get(k.GetLow());
    const GFXDevice::FragmentProgram *f = (bSpecial ? c.oSpecialFragment : c.oGenericFragment).Get(k.GetHigh());
    if (!v || !f) return false;
    GFXDevice::LinkedProgram l;
    l.pByteCode = v->pByteCode;
    return (bSpecial ? c.oSpecialLinked : c.oGenericLinked).Add(k, l);
}

} // namespace

CountingProgramBackEnd::CountingProgramBackEnd( GFXDevice::Driver e ) : eDriver(e)
{
    pActive = this;
    oTable.pCompileVertexProgram = []( GFXDevice &, GFXDevice::VertexProgram &, const char *, const Buffer * ) { pActive->aCalls.emplace_back("CompileVertexProgram"); return true; };
    oTable.pCompileFragmentProgram = []( GFXDevice &, GFXDevice::FragmentProgram &, const char *, const Buffer * ) { pActive->aCalls.emplace_back("CompileFragmentProgram"); return true; };
    oTable.pCreateGenericVertexProgram   = []( GFXDevice &d, uint64_t i, const Buffer *p ) { return CreateVertex(d, i, p, false); };
    oTable.pCreateSpecialVertexProgram   = []( GFXDevice &d, uint64_t i, const Buffer *p ) { return CreateVertex(d, i, p, true); };
    oTable.pCreateGenericFragmentProgram = []( GFXDevice &d, uint64_t i, const Buffer *p ) { return CreateFragment(d, i, p, false); };
    oTable.pCreateSpecialFragmentProgram = []( GFXDevice &d, uint64_t i, const Buffer *p ) { return CreateFragment(d, i, p, true); };
    oTable.pCreateGenericLinkedProgram   = []( GFXDevice &d, const uint128 &k ) { return CreateLinked(d, k, false); };
    oTable.pCreateSpecialLinkedProgram   = []( GFXDevice &d, const uint128 &k ) { return CreateLinked(d, k, true); };
    oTable.pDestroyVertexProgram   = []( GFXDevice &, GFXHandle h ) { Record("DestroyVertexProgram", h); return h != 0; };
    oTable.pDestroyFragmentProgram = []( GFXDevice &, GFXHandle h ) { Record("DestroyFragmentProgram", h); return h != 0; };
    oTable.pDestroyLinkedProgram   = []( GFXDevice &, GFXHandle h ) { Record("DestroyLinkedProgram", h); return true; };
    pPrevious = GFXDevice::SetProgramBackEnd(e, &oTable);
}

CountingProgramBackEnd::~CountingProgramBackEnd( )
{
    GFXDevice::SetProgramBackEnd(eDriver, pPrevious);
    if (pActive == this) pActive = nullptr;
}

int CountingProgramBackEnd::Count( const std::string &sPrefix ) const
{
    int n = 0;
    for (const std::string &s : aCalls) n += s.compare(0, sPrefix.size(), sPrefix) == 0;
    return n;
}
