/*
 * Derives 64-bit identifiers from the vertex and fragment configuration records, caches programs
 * under them and binds the cached programs to the current device context. Compiling, creating and
 * destroying go through a per-driver table of functions, so a back end has to be registered before
 * a cache miss can be filled. The two set-up methods share one path: look the program up, ask the
 * back end for it if it is absent, look it up again, then copy its handles into the context.
 * Special programs arrive with ready identifiers, while generic ones are derived from the device's
 * current records.
 */
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"

#include <cstdio>
#include <cstring>

namespace Corvane { namespace EngineCore {

// One slot per driver value, shared by all devices because it is static. A slot is null until a
// back end is registered for that driver.
const GFXDevice::ProgramBackEnd *GFXDevice::aProgramBackEnds[16] = { };

namespace {

// One field of a record, masked to its width so that an oversized byte cannot reach its neighbour
inline uint64_t Field( uint8_t v, uint32_t iWidth, uint32_t iShift )
{
    // Masking wraps a value, it does not clamp it: 9 in a field of 3 bits is stored as 9 & 7 = 1.
    // The widening to 64 bits comes before the shift, since shifts of 32 and more are used below.
    return uint64_t(v & ((1u << iWidth) - 1u)) << iShift;
}

bool IsProgramDriver( GFXDevice::Driver e )
{
    // Also the bounds check for aProgramBackEnds: both its reader and its writer index the array
    // only after this test passes.
    return e == GFXDevice::kDriverOpenGL || e == GFXDevice::kDriverDirect3D9 || e == GFXDevice::kDriverDirect3D11;
}

void ClearVertexSlot( GFXDeviceContext *p )
{
    if (!p) return;
    p->hVertexProgram = 0;
    p->aVertexProgramData[0] = p->aVertexProgramData[1] = 0;
}

void ClearFragmentSlot( GFXDeviceContext *p )
{
    if (!p) return;
    p->hFragmentProgram = 0;
    p->iFragmentProgramData = 0;
}

// The context receives the address of the byte code, not a copy. The buffer belongs to the cache
// entry and has to stay alive while the slot can still be used.
void SetVertexSlot( GFXDeviceContext *p, const GFXDevice::VertexProgram &v )
{
    if (!p) return;
    p->hVertexProgram = v.iDeviceID;
    p->aVertexProgramData[0] = reinterpret_cast<GFXHandle>(v.pByteCode);
    p->aVertexProgramData[1] = v.iByteCodeSize;
}

// A null pair clears every field, so a failed look-up cannot leave the tables of the previous pair
// bound.
void SetLinkedSlot( GFXDeviceContext *p, const GFXDevice::LinkedProgram *l )
{
    if (!p) return;
    p->pLinkedProgramCode       = l ? l->pByteCode : nullptr;
    p->iLinkedProgramEntryCount = l ? l->iEntryCount : 0;
    p->iLinkedProgramReserved   = 0;
    for (uint32_t i = 0; i < 3; ++i) p->aLinkedProgramTables[i] = l ? l->aTables[i] : nullptr;
}

// The two unusable values differ for the set-up methods: 0 means not created yet and is tried
// again at the next set-up, while kProgramFailed is remembered and not retried.
inline bool IsUsable( GFXHandle h ) { return h != 0 && h != GFXDevice::kProgramFailed; }

// Multiplying spreads the key's bits upwards, and the upper half of the product is kept, so keys
// that differ in a few flags still land in different regions of the index.
inline uint32_t Hash( uint64_t k )       { return uint32_t((k * 0x9E3779B97F4A7C15ull) >> 32); }
inline uint32_t Hash( const uint128 &k ) { return Hash(k.GetLow() ^ (k.GetHigh() * 0xC2B2AE3D27D4EB4Full)); }

// Builds an open-addressed index over the table's positions. Slots hold position + 1, which leaves
// 0 free to mean empty. The capacity is a power of two so that the mask can replace a modulo, and
// at least twice the count, so a probe always reaches an empty slot and ends. For 20 entries the
// capacity grows from 16 through 32 to 64, and the mask is 63.
template<class T> void Rebuild( const T &t, GFXDevice::LookupIndex &x )
{
    const uint32_t n = t.GetCount();
    x.iBuiltCount = n;
    x.iMask = 0;
    x.aSlots.RemoveAll(false);
    if (n == 0) return;
    uint32_t iCapacity = 16;
    while (iCapacity < 2 * n) iCapacity <<= 1;
    // With the mask left at 0, Find skips the index and uses the table's own search, so a failed
    // allocation costs speed, not correctness.
    if (x.aSlots.AddEmpty(iCapacity, false) == Array<uint32_t, 0>::kInvalidIndex) return;
    std::memset(x.aSlots.GetData(), 0, iCapacity * sizeof(uint32_t));
    x.iMask = iCapacity - 1;
    for (uint32_t i = 0; i < n; ++i)
    {
        uint32_t s = Hash(*t.GetKeyAt(i)) & x.iMask;
        while (x.aSlots[s] != 0) s = (s + 1) & x.iMask;
        x.aSlots[s] = i + 1;
    }
}

// The index is rebuilt when the table's count has changed. A replacement that leaves the count
// equal goes unnoticed, but it cannot give a wrong answer: a hit is confirmed against the key now
// in the table, and a miss still falls through to GetIndex. An absent key therefore pays for both
// searches.
template<class T, class K> auto *Find( T &t, GFXDevice::LookupIndex &x, const K &k )
{
    using P = decltype(t.GetAt(0));
    const uint32_t n = t.GetCount();
    if (n != x.iBuiltCount) Rebuild(t, x);
    if (x.iMask)
    {
        for (uint32_t s = Hash(k) & x.iMask; ; s = (s + 1) & x.iMask)
        {
            const uint32_t v = x.aSlots[s];
            if (v == 0) break;
            if (*t.GetKeyAt(v - 1) == k) return t.GetAt(v - 1);     // v - 1 < n: built for this count
        }
    }
    uint32_t i = 0;
    return t.GetIndex(k, i) ? t.GetAt(i) : P(nullptr);
}
} // namespace

// Identifiers

uint64_t GFXDevice::GetGenericVertexProgramID( const VPUConfig &c ) const
{
    // Each field has its own bit range, up to bit 37, so records that differ within the field
    // widths get different identifiers. Moving a field changes the identifiers of existing
    // programs. For example iSkinWeights 2, iDirLights 1 and bPerPixelLighting 1, the rest zero,
    // give 2 + 8 + 256 = 0x10A.
    if (!oCaps.bVertexPrograms) return 0;
    return Field(c.iSkinWeights, 3, 0) | Field(c.iDirLights, 2, 3) | Field(c.iPntLights, 2, 5)
         | Field(c.bVertexColorPreLighting, 1, 7) | Field(c.bPerPixelLighting, 1, 8)
         | Field(c.aTexGen[0], 2, 9)  | Field(c.aTexMatrix[0], 1, 11)
         | Field(c.aTexGen[1], 2, 12) | Field(c.aTexMatrix[1], 1, 14)
         | Field(c.aTexGen[2], 2, 15) | Field(c.aTexMatrix[2], 1, 17)
         | Field(c.aTexGen[3], 2, 18) | Field(c.aTexMatrix[3], 1, 20)
         | Field(c.bTangentSpace, 1, 21) | Field(c.bLightMap, 1, 22) | Field(c.bVertexAlpha, 1, 23)
         | Field(c.bDistanceFog, 1, 24) | Field(c.bHeightFog, 1, 25) | Field(c.bTexCoord1, 1, 26)
         | Field(c.bVertexSpecular, 1, 27) | Field(c.bEyePosition, 1, 28) | Field(c.bEyeNormal, 1, 29)
         | Field(c.bModulatedFog, 1, 30) | Field(c.bPackedDepth, 1, 31)
         | Field(c.iAttLights, 2, 32) | Field(c.iPntLightsStrong, 2, 34) | Field(c.iAttLightsStrong, 2, 36);
}

// Light counts are wider here than in the vertex identifier: three bits for iDirLights and four
// for the other light fields, ending at bit 50.
uint64_t GFXDevice::GetGenericFragmentProgramID( const FPUConfig &c ) const
{
    if (!oCaps.bFragmentPrograms) return 0;
    // Bit 8 marks a generic identifier whatever the record says; bit 27 stays clear
    return Field(c.iEffectType, 6, 0) | Field(c.bVertexAlpha, 1, 6) | Field(c.bFramebufferMap, 1, 7)
         | (uint64_t(1) << 8) | Field(c.bFog, 1, 9) | Field(c.bEffectMap0AlphaMode3, 1, 10)
         | Field(c.bEyeNormalToRT1, 1, 11) | Field(c.bPackedDepth, 1, 12) | Field(c.bEyeNormalToRT0, 1, 13)
         | Field(c.bSpecularMap, 1, 14) | Field(c.bNormalMap, 1, 15) | Field(c.bSharpLighting, 1, 16)
         | Field(c.bPixelSpecular, 1, 17) | Field(c.bNormalMapUsesMap0UVs, 1, 18)
         | Field(c.bSpecularMapUsesMap0UVs, 1, 19) | Field(c.bEffectMap0Modifier5, 1, 20)
         | Field(c.bLightMap, 1, 21) | Field(c.bNormalMapAlpha, 1, 22) | Field(c.bEffectMap0AlphaMode2, 1, 23)
         | Field(c.bFresnelOpacity, 1, 24) | Field(c.bFresnel, 1, 25) | Field(c.bFresnelInvOpacity, 1, 26)
         | Field(c.bEffectIntensity, 1, 28) | Field(c.bNormalMapIntensity, 1, 29) | Field(c.bAlphaTest, 1, 30)
         | Field(c.bEffectMap1Modifier5, 1, 31)
         | Field(c.iDirLights, 3, 32) | Field(c.iPntLights, 4, 35) | Field(c.iAttLights, 4, 39)
         | Field(c.iPntLightsStrong, 4, 43) | Field(c.iAttLightsStrong, 4, 47);
}

// Clears flags that do not apply, so two identifiers that differ in them alone become one. Kind 0
// is generic and 1 special, stage 1 is fragment, as in CompileShader. A generic fragment
// identifier 0x180 becomes 0x100; vertex identifiers pass unchanged.
uint64_t GFXDevice::GetPlatformValidShaderID( uint32_t, uint8_t iKind, uint8_t iStage, uint64_t iId )
{
    if (iStage != 1) return iId;
    if (iKind == 0) return iId & ~uint64_t(0x80);           // the frame buffer map flag
    if (iKind == 1) return iId & ~uint64_t(0x30000);        // the rectangle texture flags of units 0 and 1
    return iId;
}

// Sixteen lower-case digits with leading zeros plus the terminator fill the 17 characters exactly.
// Printing two 32-bit halves avoids a length modifier for 64-bit values: 0x10000010A gives
// 000000010000010a.
void GFXDevice::FormatProgramID( uint64_t iId, char (&aOut)[17] )
{
    std::snprintf(aOut, sizeof(aOut), "%08x%08x", unsigned(iId >> 32), unsigned(iId & 0xFFFFFFFFu));
}

// Cache look-ups

GFXDevice::VertexProgram *GFXDevice::FindVertexProgram( bool bSpecial, uint64_t i ) const
{
    // Although the method is const, a look-up can rebuild the index, so it counts as a write when
    // calls from several threads are considered. The cast is needed to hand out a pointer through
    // which the entry can be changed.
    ProgramCaches &c = const_cast<ProgramCaches &>(oProgramCaches);
    return bSpecial ? Find(c.oSpecialVertex, aLookupIndices[kCacheSpecialVertex], i)
                    : Find(c.oGenericVertex, aLookupIndices[kCacheGenericVertex], i);
}

GFXDevice::FragmentProgram *GFXDevice::FindFragmentProgram( bool bSpecial, uint64_t i ) const
{
    ProgramCaches &c = const_cast<ProgramCaches &>(oProgramCaches);
    return bSpecial ? Find(c.oSpecialFragment, aLookupIndices[kCacheSpecialFragment], i)
                    : Find(c.oGenericFragment, aLookupIndices[kCacheGenericFragment], i);
}

GFXDevice::LinkedProgram *GFXDevice::FindLinkedProgram( bool bSpecial, const uint128 &k ) const
{
    ProgramCaches &c = const_cast<ProgramCaches &>(oProgramCaches);
    return bSpecial ? Find(c.oSpecialLinked, aLookupIndices[kCacheSpecialLinked], k)
                    : Find(c.oGenericLinked, aLookupIndices[kCacheGenericLinked], k);
}

// These getters return 0 or null for an absent program. A cached failure comes back as
// kProgramFailed, so a non-zero handle is not yet a usable one.
GFXHandle GFXDevice::GetGenericVertexProgramDeviceID( uint64_t i ) const      { const VertexProgram *p = FindVertexProgram(false, i); return p ? p->iDeviceID : 0; }
GFXHandle GFXDevice::GetSpecialVertexProgramDeviceID( uint64_t i ) const      { const VertexProgram *p = FindVertexProgram(true, i); return p ? p->iDeviceID : 0; }
GFXHandle GFXDevice::GetGenericFragmentProgramDeviceID( uint64_t i ) const    { const FragmentProgram *p = FindFragmentProgram(false, i); return p ? p->iDeviceID : 0; }
GFXHandle GFXDevice::GetSpecialFragmentProgramDeviceID( uint64_t i ) const    { const FragmentProgram *p = FindFragmentProgram(true, i); return p ? p->iDeviceID : 0; }
const Buffer *GFXDevice::GetGenericLinkedProgramDeviceID( const uint128 &k ) const { const LinkedProgram *p = FindLinkedProgram(false, k); return p ? p->pByteCode : nullptr; }
const Buffer *GFXDevice::GetSpecialLinkedProgramDeviceID( const uint128 &k ) const { const LinkedProgram *p = FindLinkedProgram(true, k); return p ? p->pByteCode : nullptr; }

// Dispatch

const GFXDevice::ProgramBackEnd *GFXDevice::SetProgramBackEnd( Driver e, const ProgramBackEnd *p )
{
    // The table is kept by pointer and has to outlive its registration; passing null unregisters
    // the driver. A null result can mean either an empty slot before the call or a driver that
    // takes no programs.
    if (!IsProgramDriver(e)) return nullptr;
    const ProgramBackEnd *pOld = aProgramBackEnds[e];
    aProgramBackEnds[e] = p;
    return pOld;
}

const GFXDevice::ProgramBackEnd *GFXDevice::GetProgramBackEnd( ) const
{
    return IsProgramDriver(eDriver) ? aProgramBackEnds[eDriver] : nullptr;
}

// A missing back end and a back end that leaves this entry null both end in false, so a driver may
// implement just a part of the table.
#define VELMO_PROGRAM_DISPATCH(member, ...) \
    const ProgramBackEnd *b = GetProgramBackEnd(); \
    return b && b->member ? b->member(*this, __VA_ARGS__) : false;

bool GFXDevice::CompileVertexProgram( VertexProgram &o, const char *pText, const Buffer *pCode )        { VELMO_PROGRAM_DISPATCH(pCompileVertexProgram, o, pText, pCode) }
bool GFXDevice::CompileFragmentProgram( FragmentProgram &o, const char *pText, const Buffer *pCode )    { VELMO_PROGRAM_DISPATCH(pCompileFragmentProgram, o, pText, pCode) }
bool GFXDevice::CreateGenericVertexProgram( uint64_t iId, const Buffer *pCode )     { VELMO_PROGRAM_DISPATCH(pCreateGenericVertexProgram, iId, pCode) }
bool GFXDevice::CreateSpecialVertexProgram( uint64_t iId, const Buffer *pCode )     { VELMO_PROGRAM_DISPATCH(pCreateSpecialVertexProgram, iId, pCode) }
bool GFXDevice::CreateGenericFragmentProgram( uint64_t iId, const Buffer *pCode )   { VELMO_PROGRAM_DISPATCH(pCreateGenericFragmentProgram, iId, pCode) }
bool GFXDevice::CreateSpecialFragmentProgram( uint64_t iId, const Buffer *pCode )   { VELMO_PROGRAM_DISPATCH(pCreateSpecialFragmentProgram, iId, pCode) }
bool GFXDevice::CreateGenericLinkedProgram( const uint128 &k )                      { VELMO_PROGRAM_DISPATCH(pCreateGenericLinkedProgram, k) }
bool GFXDevice::CreateSpecialLinkedProgram( const uint128 &k )                      { VELMO_PROGRAM_DISPATCH(pCreateSpecialLinkedProgram, k) }
bool GFXDevice::DestroyVertexProgram( GFXHandle iDeviceID )                         { VELMO_PROGRAM_DISPATCH(pDestroyVertexProgram, iDeviceID) }
bool GFXDevice::DestroyFragmentProgram( GFXHandle iDeviceID )                       { VELMO_PROGRAM_DISPATCH(pDestroyFragmentProgram, iDeviceID) }
bool GFXDevice::DestroyLinkedProgram( GFXHandle iDeviceID )                         { VELMO_PROGRAM_DISPATCH(pDestroyLinkedProgram, iDeviceID) }

#undef VELMO_PROGRAM_DISPATCH

// Destruction

void GFXDevice::RemoveProgramCount( uint16_t iLength ) const
{
    // Only the OpenGL creators count their programs in the device memory counters
    if (eDriver == kDriverOpenGL && iLength) Memory::RemoveDeviceAlloc(0, iLength);
}

// The tables are emptied after the loops, because the device handles have to be read from the
// entries first. Entries without a usable handle skip the device call.
void GFXDevice::DestroyPrograms( bool bFragment )
{
    if (!bFragment)
    {
        for (IntegerHashTable64<VertexProgram, 0> *t : { &oProgramCaches.oGenericVertex, &oProgramCaches.oSpecialVertex })
        {
            for (uint32_t i = 0; i < t->GetCount(); ++i)
            {
                VertexProgram &v = *t->GetAt(i);
                if (IsUsable(v.iDeviceID))
                {
                    RemoveProgramCount(v.iLength);
                    DestroyVertexProgram(v.iDeviceID);
                }
                // Outside the handle test on purpose of ownership: an entry whose creation failed
                // may still hold byte code that has to be freed.
                if (v.pByteCode) { Memory::Delete(v.pByteCode); v.pByteCode = nullptr; }
            }
            t->RemoveAll();
        }
        return;
    }
    for (IntegerHashTable64<FragmentProgram, 0> *t : { &oProgramCaches.oGenericFragment, &oProgramCaches.oSpecialFragment })
    {
        for (uint32_t i = 0; i < t->GetCount(); ++i)
        {
            const FragmentProgram &f = *t->GetAt(i);
            if (!IsUsable(f.iDeviceID)) continue;
            RemoveProgramCount(f.iLength);
            DestroyFragmentProgram(f.iDeviceID);
        }
        t->RemoveAll();
    }
}

void GFXDevice::DestroyVertexPrograms( )    { DestroyPrograms(false); }
void GFXDevice::DestroyFragmentPrograms( )  { DestroyPrograms(true); }

void GFXDevice::DestroyLinkedPrograms( )
{
    oProgramCaches.oGenericLinked.RemoveAll();
    oProgramCaches.oSpecialLinked.RemoveAll();
}

bool GFXDevice::ReloadShaders( )
{
    VELMO_GFX_JOURNAL_BOOL("ReloadShaders")
    // The pairs refer to the vertex programs' code: they go first
    DestroyLinkedPrograms();
    // Nothing is compiled again here. The emptied caches make the next set-up or CompileShader
    // call miss, and that miss creates the program anew.
    DestroyVertexPrograms();
    DestroyFragmentPrograms();
    return true;
}

// Kind 0 is generic and 1 special; stage 0 is vertex and 1 fragment. An entry already in the cache
// is enough for true, without a look at its handle. The creators get null for the code, so the
// identifier is all the back end has to go by.
bool GFXDevice::CompileShader( uint8_t iKind, uint8_t iStage, uint64_t iId )
{
    VELMO_GFX_JOURNAL_BOOL("CompileShader", iKind, iStage, iId)
    if (iKind > 1 || iStage > 1) return false;
    if (iStage == 0)
    {
        if (FindVertexProgram(iKind, iId)) return true;
        return iKind ? CreateSpecialVertexProgram(iId, nullptr) : CreateGenericVertexProgram(iId, nullptr);
    }
    if (FindFragmentProgram(iKind, iId)) return true;
    return iKind ? CreateSpecialFragmentProgram(iId, nullptr) : CreateGenericFragmentProgram(iId, nullptr);
}

// Binding

bool GFXDevice::SetupSpecialLinkedProgram( uint64_t iVertexId, uint64_t iFragmentId )
{
    // The context is optional: without one the programs are still created and cached, and the
    // result still tells whether they are usable. A failure stops at that stage, so when the
    // fragment program fails the new vertex program stays in its slot.
    VELMO_GFX_JOURNAL_BOOL("SetupSpecialLinkedProgram", iVertexId, iFragmentId)
    GFXDeviceContext *pContext = GFXDeviceContext::GetCurrent();

    const VertexProgram *v = FindVertexProgram(true, iVertexId);
    if (!v || v->iDeviceID == 0)
    {
        CreateSpecialVertexProgram(iVertexId, nullptr);
        // The creator reports through the cache, so the entry is fetched again and the creator's
        // return value is not needed.
        v = FindVertexProgram(true, iVertexId);
    }
    if (!v || !IsUsable(v->iDeviceID)) { ClearVertexSlot(pContext); return false; }
    SetVertexSlot(pContext, *v);

    const FragmentProgram *f = FindFragmentProgram(true, iFragmentId);
    if (!f || f->iDeviceID == 0)
    {
        CreateSpecialFragmentProgram(iFragmentId, nullptr);
        f = FindFragmentProgram(true, iFragmentId);
    }
    if (!f || !IsUsable(f->iDeviceID)) { ClearFragmentSlot(pContext); return false; }
    if (pContext)
    {
        pContext->hFragmentProgram     = f->iDeviceID;
        pContext->iFragmentProgramData = f->iData;
    }

    if (oCaps.bLinkedPrograms)
    {
        // The pair is keyed by both identifiers and looked up last, when both of its programs are
        // known to exist.
        const uint128 k = GetLinkedProgramID(iVertexId, iFragmentId);
        const LinkedProgram *l = FindLinkedProgram(true, k);
        if (!l)
        {
            CreateSpecialLinkedProgram(k);
            l = FindLinkedProgram(true, k);
        }
        SetLinkedSlot(pContext, l);
        if (!l) return false;
    }
    return true;
}

// Binds a generic vertex program alone; the fragment slot is not touched. The identifier comes
// from oVPUConfig, which has to be filled in before the call.
bool GFXDevice::SetupVPU2_PFP( )
{
    VELMO_GFX_JOURNAL_BOOL("SetupVPU2_PFP")
    GFXDeviceContext *pContext = GFXDeviceContext::GetCurrent();

    const uint64_t iVertexId = GetGenericVertexProgramID(oVPUConfig);
    const VertexProgram *v = FindVertexProgram(false, iVertexId);
    if (!v || v->iDeviceID == 0)
    {
        CreateGenericVertexProgram(iVertexId, nullptr);
        v = FindVertexProgram(false, iVertexId);
    }
    if (!v || !IsUsable(v->iDeviceID)) { ClearVertexSlot(pContext); return false; }
    SetVertexSlot(pContext, *v);
    if (!oCaps.bLinkedPrograms) return true;

    // The fragment record still takes part in the pair's key, although no fragment program is
    // looked up or bound. Without fragment program support that half is 0.
    const uint128 k = GetLinkedProgramID(iVertexId, GetGenericFragmentProgramID(oFPUConfig));
    const LinkedProgram *l = FindLinkedProgram(false, k);
    if (!l)
    {
        CreateGenericLinkedProgram(k);
        l = FindLinkedProgram(false, k);
    }
    SetLinkedSlot(pContext, l);
    return l != nullptr;
}

}} // namespace Corvane::EngineCore
