/*
 * Fills the records of the draw queues and puts the queues in order. Each constructor sets the
 * keys its kind of draw has and leaves the rest at their header defaults, which then tie in the
 * sorts. The four orders all compare priority first, differ in the material and distance keys that
 * follow, and end in TailLess. The public Less functions and the Sort functions forward to the
 * same inline bodies, so a test through one agrees with a sort through the other. std::sort is not
 * stable: entries equal in every compared key may come out either way round.
 */
#include "EngineCore/HighLevel/Rendering/RenderInfo.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"

#include <algorithm>
#include <cmath>

namespace Corvane { namespace EngineCore {

// The full mesh entry, the only one that fills every field. The two booleans are packed into
// iFlags: both true gives 0x02 | 0x04 = 0x06.
RenderInfo::RenderInfo( Object *pObject_, GFXMeshInstance *pInstance_, uint8_t iVertexFormat_, uint32_t iSubset_,
                        GFXMaterial *pMaterial_, uint16_t iPriority_, float fDistance_, float fScreenSize_, float fFade_,
                        bool bBatchable, bool bHasColorVB )
    : iFlags(uint8_t((bBatchable ? kFlagBatchable : 0) | (bHasColorVB ? kFlagHasColorVB : 0))), iVertexFormat(iVertexFormat_),
      iPriority(iPriority_), pObject(pObject_), pMaterial(pMaterial_), pInstance(pInstance_), iSubset(iSubset_),
      fDistance(fDistance_), fScreenSize(fScreenSize_), fFade(fFade_)
{
}

// Material stays null, and priority, distance and fade stay 0, so entries made here differ only by
// object and subset in the orders.
RenderInfo::RenderInfo( Object *pObject_, GFXMeshInstance *pInstance_, uint32_t iSubset_, float fScreenSize_ )
    : pObject(pObject_), pInstance(pInstance_), iSubset(iSubset_), fScreenSize(fScreenSize_)
{
}

// iSubset stays 0: two systems of one object with equal priority and distance compare equal.
RenderInfo::RenderInfo( Object *pObject_, GFXParticleSystemInstance *pInstance_, uint16_t iPriority_, float fDistance_, float fFade_ )
    : iPriority(iPriority_), pObject(pObject_), pInstance(pInstance_), fDistance(fDistance_), fFade(fFade_)
{
}

// The distance stays 0, which the trail order does not read.
RenderInfo::RenderInfo( Object *pObject_, GFXPolygonTrailInstance *pInstance_, uint16_t iPriority_, float fFade_ )
    : iPriority(iPriority_), pObject(pObject_), pInstance(pInstance_), fFade(fFade_)
{
}

// pInstance is untyped and no field records the kind of draw: the reader must know from the queue
// what to cast it to.
RenderInfo::RenderInfo( Object *pObject_, GFXCurve *pCurve, float fScreenSize_, float fFade_ )
    : pObject(pObject_), pInstance(pCurve), fScreenSize(fScreenSize_), fFade(fFade_)
{
}

namespace {

// -1 nearer, 1 farther, 0 equal; NaN is farther than any number and equal to NaN. Ordered values
// decide in the first comparisons; only an unordered pair looks for the NaN.
inline int CompareDistance( float a, float b )
{
    if (a < b) return -1;
    if (b < a) return 1;
    if (a == b) return 0;
    // Every comparison above is false with a NaN, so only then is this reached: (NaN, 5) gives 1,
    // (5, NaN) gives -1, two NaN give 0. Were NaN equal to everything, 1 and 2 would both tie with
    // it while 1 < 2, which breaks the ordering std::sort relies on.
    const bool bNaNA = std::isnan(a), bNaNB = std::isnan(b);
    return bNaNA == bNaNB ? 0 : (bNaNA ? 1 : -1);
}

// A null pointer counts as serial 0, so it sorts ahead of anything with a higher serial.
inline uint64_t Serial( const Object *p )       { return p ? p->GetCreationSerial() : 0; }
inline uint64_t Serial( const GFXMaterial *p )  { return p ? p->GetCreationSerial() : 0; }

// The common tail of the orders: object, then subset. Reached only by ties, so kept out of the
// inlined comparisons.
[[gnu::noinline]] bool TailLess( const RenderInfo &a, const RenderInfo &b )
{
    // Equal pointers skip the serial reads, as for the subsets of one object. Different pointers
    // with equal serials still fall through to the subset.
    if (a.pObject != b.pObject)
    {
        const uint64_t sa = Serial(a.pObject), sb = Serial(b.pObject);
        if (sa != sb) return sa < sb;
    }
    return a.iSubset < b.iSubset;
}

// The orders' bodies, inlined into the sorts (a comparison called through a pointer for each step of
// the sort would cost more than the comparison itself).
[[gnu::always_inline]] inline bool MaterialFirst( const RenderInfo &a, const RenderInfo &b )
{
    // The higher priority is drawn first: 10 comes before 3.
    if (a.iPriority != b.iPriority) return a.iPriority > b.iPriority;
    // Entries sharing a material end up side by side within a priority. Materials follow each
    // other by creation serial, and distance only counts inside one material, nearest first.
    if (a.pMaterial != b.pMaterial)
    {
        const uint64_t sa = Serial(a.pMaterial), sb = Serial(b.pMaterial);
        if (sa != sb) return sa < sb;
    }
    if (const int d = CompareDistance(a.fDistance, b.fDistance)) return d < 0;
    return TailLess(a, b);
}

// The material is not compared, so near entries come first whatever they are drawn with.
[[gnu::always_inline]] inline bool DistanceFirst( const RenderInfo &a, const RenderInfo &b )
{
    if (a.iPriority != b.iPriority) return a.iPriority > b.iPriority;
    if (const int d = CompareDistance(a.fDistance, b.fDistance)) return d < 0;
    return TailLess(a, b);
}

[[gnu::always_inline]] inline bool BackToFront( const RenderInfo &a, const RenderInfo &b )
{
    if (a.iPriority != b.iPriority) return a.iPriority > b.iPriority;
    // The sign is turned round here: the farthest entry comes first, as blending needs, and a NaN
    // distance leads its priority. The tail keeps its ascending order.
    if (const int d = CompareDistance(a.fDistance, b.fDistance)) return d > 0;
    return TailLess(a, b);
}

[[gnu::always_inline]] inline bool Trail( const RenderInfo &a, const RenderInfo &b )
{
    if (a.iPriority != b.iPriority) return a.iPriority > b.iPriority;
    return TailLess(a, b);
}

} // namespace

bool RenderInfo::MaterialFirstLess( const RenderInfo &a, const RenderInfo &b )  { return MaterialFirst(a, b); }
bool RenderInfo::DistanceFirstLess( const RenderInfo &a, const RenderInfo &b )  { return DistanceFirst(a, b); }
bool RenderInfo::BackToFrontLess( const RenderInfo &a, const RenderInfo &b )    { return BackToFront(a, b); }
bool RenderInfo::TrailLess( const RenderInfo &a, const RenderInfo &b )          { return Trail(a, b); }

void RenderInfo::SortMaterialFirst( RenderInfo *p, uint32_t n )
{
    // Queues of 0 or 1 entries are left alone, and p is then not used. The lambda gives the sort a
    // type of its own, through which the comparison can be inlined.
    if (n > 1) std::sort(p, p + n, []( const RenderInfo &a, const RenderInfo &b ) { return MaterialFirst(a, b); });
}
void RenderInfo::SortDistanceFirst( RenderInfo *p, uint32_t n )
{
    if (n > 1) std::sort(p, p + n, []( const RenderInfo &a, const RenderInfo &b ) { return DistanceFirst(a, b); });
}
void RenderInfo::SortBackToFront( RenderInfo *p, uint32_t n )
{
    if (n > 1) std::sort(p, p + n, []( const RenderInfo &a, const RenderInfo &b ) { return BackToFront(a, b); });
}
void RenderInfo::SortTrails( RenderInfo *p, uint32_t n )
{
    if (n > 1) std::sort(p, p + n, []( const RenderInfo &a, const RenderInfo &b ) { return Trail(a, b); });
}

}} // namespace Corvane::EngineCore
