/*
 * Simulates one ribbon as a ring buffer of segments in global space. RunOneFrame drives it: it
 * matches the ring to the trail's segment count, adds a segment when enough time has passed, ages
 * and retires the oldest, moves the newest with the anchors and updates the bounding box. Play,
 * Pause and Stop mostly set state bits that the next step acts on. Living segments occupy
 * iSegmentAliveCount slots from iSegmentAliveFirst, modulo iSegmentCount, and each method that
 * touches the ring must keep that true. Load and Save handle only the trail's name and the two
 * anchors, never the segments.
 */
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailInstance.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrail.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {

// Fixed, so the cost of the box per frame does not grow with the length of the ribbon.
constexpr int kBoundingBoxSamples = 16;

// A face that moved outward takes its new place at once; one that moved inward goes only part of
// the way, so that the box estimated from random segments does not flicker.
float EaseMin( float fOld, float fNew, float f ) { return fNew < fOld ? fNew : fOld + f * (fNew - fOld); }
// With f = 1 the face lands on the new value in either direction. With f = 0.016, a maximum of 10
// and a new value of 0 give 9.84, while a new value of 12 is taken at once.
float EaseMax( float fOld, float fNew, float f ) { return fNew > fOld ? fNew : fOld + f * (fNew - fOld); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifetime

GFXPolygonTrailInstance::GFXPolygonTrailInstance( )
{
}

GFXPolygonTrailInstance::~GFXPolygonTrailInstance( )
{
    if (pPolygonTrail) pPolygonTrail->Release();
    pPolygonTrail = nullptr;
    DestroySegmentList();
}

// The ring is left as it is here; the next RunOneFrame rebuilds it if the new trail has another
// segment count.
void GFXPolygonTrailInstance::SetPolygonTrail( GFXPolygonTrail *p )
{
    if (p == pPolygonTrail) return;
    if (p) p->AddRef();
    if (pPolygonTrail) pPolygonTrail->Release();
    pPolygonTrail = p;
    // Only the stopping side is handled: a trail with auto start does not lift a pause set
    // earlier, which takes a call to Play.
    if (p && !p->UseAutoStart()) Stop();
}

// Segments keep the converted result, so those already dropped stay where they are when the parent
// moves. Without a parent the point is taken as global already.
Vector3 GFXPolygonTrailInstance::ToGlobal( const Vector3 &v ) const
{
    Vector3 w = v;
    if (pParentTransform) pParentTransform->LocalToGlobal(w, true, true, true, true);
    return w;
}

// ---------------------------------------------------------------------------------------------
// Ring

bool GFXPolygonTrailInstance::CreateSegmentList( )
{
    const uint16_t n = pPolygonTrail ? pPolygonTrail->GetSegmentMaxCount() : 0;
    iSegmentCount = 0;
    // A count of 0 skips the allocation. Each failure leaves a null list and a count of 0, so the
    // two agree and RunOneFrame tries again at its next step.
    if (n == 0 || !Memory::AllocArray(n, pSegmentList) || pSegmentList == nullptr) { pSegmentList = nullptr; return false; }
    // Records are written before they are read; zeroing keeps a stray read defined.
    for (uint32_t i = 0; i < n; ++i) pSegmentList[i] = GFXPolygonTrailSegment{ 0, 0.0f, Vector3(0.0f), Vector3(0.0f) };
    // Set last, so a nonzero count implies a usable list; the modulo arithmetic elsewhere depends
    // on it.
    iSegmentCount = n;
    return true;
}

// May be called with no ring. The alive range is cleared along with the memory, so no index into
// the old ring carries over to a new one.
void GFXPolygonTrailInstance::DestroySegmentList( )
{
    if (pSegmentList) Memory::FreeArray(pSegmentList);
    pSegmentList = nullptr;
    iSegmentCount = 0;
    iSegmentAliveCount = 0;
    iSegmentAliveFirst = 0;
}

// ---------------------------------------------------------------------------------------------
// Running

bool GFXPolygonTrailInstance::RunOneFrame( float dt )
{
    if (pPolygonTrail == nullptr)
    {
        DestroySegmentList();
        return false;
    }
    // A ring of another size (first step, another trail, a changed max count) is rebuilt empty.
    if (iSegmentCount != pPolygonTrail->GetSegmentMaxCount())
    {
        DestroySegmentList();
        if (CreateSegmentList()) Reinit();
        // Nothing is alive after the rebuild, so this gives false and the first segment can come
        // at the next step at the earliest.
        return iSegmentAliveCount != 0;
    }
    // Reached when the trail's count is 0: the sizes agree but there is no list. Leaving here
    // keeps the code below from dividing by a zero count.
    if (pSegmentList == nullptr)
    {
        if (CreateSegmentList()) Reinit();
        return false;
    }
    // Stop asks for this. The step only resets and makes no segment, and the pause bit stays as it
    // was.
    if (iState & kStateReinitPending)
    {
        Reinit();
        return false;
    }
    // A pause halts only the births; the ageing below goes on, so a paused ribbon still dies out.
    if (!(iState & kStatePaused)) CreateSomeSegments(dt);
    if (iSegmentAliveCount == 0) return false;

    // Ageing, oldest first: ages never decrease along the ring, so only the oldest retire.
    const float fLifeTime = pPolygonTrail->GetSegmentLifeTime();
    // Copied because the loop lowers the member while it walks. Example with 4 slots, first 3 and
    // 2 alive: slots 3 and 0 are visited, and if slot 3 retires, first becomes 0.
    const uint16_t iAlive = iSegmentAliveCount;
    for (uint32_t k = 0, i = iSegmentAliveFirst; k < iAlive; ++k, i = (i + 1) % iSegmentCount)
    {
        GFXPolygonTrailSegment &s = pSegmentList[i];
        // A segment made earlier in this same step is aged too, so it ends its first frame at dt
        // and not at 0.
        s.fAge += dt;
        if (s.fAge > fLifeTime)
        {
            --iSegmentAliveCount;
            iSegmentAliveFirst = uint16_t((i + 1) % iSegmentCount);
        }
    }

    // The head follows the anchors until its strip is ended.
    if (iSegmentAliveCount != 0 && !(iState & kStatePaused))
    {
        // The newest segment: with 32 slots, first 30 and 5 alive, this is slot 34 % 32 = 2.
        GFXPolygonTrailSegment &s = pSegmentList[(uint32_t(iSegmentAliveFirst) + iSegmentAliveCount - 1) % iSegmentCount];
        // After Pause and Play the old head is marked and stays put until a new segment takes
        // over, so the ribbon does not stretch across the gap.
        if (s.iEndMarker == 0)
        {
            s.vPosition0 = ToGlobal(vAnchorPosition0);
            s.vPosition1 = ToGlobal(vAnchorPosition1);
        }
    }
    // The frame time serves as the easing factor, so the box shrinks by a small share per frame.
    UpdateBoundingBox(dt);
    return iSegmentAliveCount != 0;
}

void GFXPolygonTrailInstance::CreateSomeSegments( float dt )
{
    // The excess over the step is dropped: at most one segment per frame.
    fGenerationAccumulator += dt;
    // Example with a step of 0.1 and frames of 0.04 s: the sums are 0.04, 0.08 and 0.12, so the
    // third frame makes a segment and the extra 0.02 is lost.
    if (!(fGenerationAccumulator > pPolygonTrail->GetSegmentGenerationStep())) return;
    fGenerationAccumulator = 0.0f;

    // The slot after the newest. In a full ring this is the oldest one: with 32 slots, first 5 and
    // 32 alive, slot 37 % 32 = 5 is reused and first moves on to 6.
    const uint32_t iNew = (uint32_t(iSegmentAliveFirst) + iSegmentAliveCount) % iSegmentCount;
    if (uint32_t(iSegmentAliveCount) + 1 > iSegmentCount)
        iSegmentAliveFirst = uint16_t((uint32_t(iSegmentAliveFirst) + 1) % iSegmentCount);    // oldest overwritten
    else
        ++iSegmentAliveCount;

    GFXPolygonTrailSegment &s = pSegmentList[iNew];
    // The slot may still carry a marker from an earlier lap, which would cut the new strip.
    s.iEndMarker = 0;
    s.fAge       = 0.0f;
    s.vPosition0 = ToGlobal(vAnchorPosition0);
    s.vPosition1 = ToGlobal(vAnchorPosition1);
}

void GFXPolygonTrailInstance::UpdateBoundingBox( float f )
{
    // With nothing alive the box is set straight to the two anchors and f has no effect.
    if (iSegmentAliveCount == 0 || pSegmentList == nullptr)
    {
        const Vector3 a = ToGlobal(vAnchorPosition0), b = ToGlobal(vAnchorPosition1);
        oBoundingBox = Box(a, a);
        oBoundingBox.Extend(b);
        return;
    }
    // The oldest segment and a random sample of the others stand for the whole ribbon.
    const GFXPolygonTrailSegment &o = pSegmentList[iSegmentAliveFirst];
    Box n(o.vPosition0, o.vPosition0);
    for (int k = 0; k < kBoundingBoxSamples; ++k)
    {
        const float r = Math::Rand(1.0f, float(iSegmentAliveCount - 1));
        // With one segment alive the random range runs from 1 to 0, and the limit brings the
        // offset back to 0. The test on r avoids converting a negative float to unsigned, which is
        // undefined.
        const uint32_t iOffset = std::min<uint32_t>(r > 0.0f ? uint32_t(r) : 0u, iSegmentAliveCount - 1u);
        const GFXPolygonTrailSegment &s = pSegmentList[(iSegmentAliveFirst + iOffset) % iSegmentCount];
        n.Extend(s.vPosition0);
        n.Extend(s.vPosition1);
    }
    Box &b = oBoundingBox;
    b.min = Vector3(EaseMin(b.min.x, n.min.x, f), EaseMin(b.min.y, n.min.y, f), EaseMin(b.min.z, n.min.z, f));
    b.max = Vector3(EaseMax(b.max.x, n.max.x, f), EaseMax(b.max.y, n.max.y, f), EaseMax(b.max.z, n.max.z, f));
}

// Empties the ribbon but keeps the ring's memory and the pause bit.
void GFXPolygonTrailInstance::Reinit( )
{
    fGenerationAccumulator = 0.0f;
    iSegmentAliveCount = 0;
    iSegmentAliveFirst = 0;
    // The alive count has to be zero by now, so that the box jumps to the anchors instead of
    // easing from old segments.
    UpdateBoundingBox(1.0f);
    iState &= ~kStateReinitPending;
}

void GFXPolygonTrailInstance::Play( )
{
    // A pending reinit is kept: after Stop and Play, the next step resets and the one after it can
    // make segments.
    iState &= ~kStatePaused;
}

void GFXPolygonTrailInstance::Pause( )
{
    iState |= kStatePaused;
    // Ends the strip at the current head, which no longer follows the anchors; segments made after
    // Play start a separate strip.
    if (iSegmentAliveCount != 0 && pSegmentList != nullptr)
        pSegmentList[(uint32_t(iSegmentAliveFirst) + iSegmentAliveCount - 1) % iSegmentCount].iEndMarker = 1;
}

void GFXPolygonTrailInstance::Stop( )
{
    iState |= kStatePaused | kStateReinitPending;
    // Cleared at once, so a draw before the next step finds no segments. The box and the first
    // index wait for Reinit.
    iSegmentAliveCount = 0;
}

// ---------------------------------------------------------------------------------------------
// Record and references

bool GFXPolygonTrailInstance::Load( File &f )
{
    if (!f.TryBeginReadSection()) return false;
    unsigned char iVersion = 0;
    f >> iVersion;
    String sName;
    bool bFound = false;
    // An empty name is what Save writes for an instance without a trail. The trail already
    // attached then stays, and Load returns false.
    if (!f.HasReadError() && f.GetBoundedString(sName) && !sName.IsEmpty())
    {
        String sFull = Kernel::GetInstance()->GetPackName();
        sFull += sName;
        ResourceFactory *pFactory = Resource::GetFactory();
        Resource *p = pFactory ? pFactory->GetResource(Resource::kTypeTrail, sFull) : nullptr;
        if (p != nullptr && p->GetType() == Resource::kTypeTrail)
        {
            // This can also stop the instance, when the trail does not use auto start.
            SetPolygonTrail(static_cast<GFXPolygonTrail *>(p));
            bFound = true;
        }
        // Returns the lookup's reference; SetPolygonTrail has added the instance's own.
        if (p != nullptr) p->Release();
    }
    // The anchors are read whether or not the trail was found, and kept only when whole.
    Vector3 a0, a1;
    f >> a0 >> a1;
    if (!f.HasReadError())
    {
        vAnchorPosition0 = a0;
        vAnchorPosition1 = a1;
    }
    const bool bWhole = !f.HasReadError();
    // Reached on each path once the section was opened, so the calls stay paired even when the
    // trail is missing or the data is short.
    f.EndReadSection();
    return bFound && bWhole;
}

bool GFXPolygonTrailInstance::Save( File &f ) const
{
    if (!f.BeginWriteSection()) return false;
    // Load reads in this order: version byte, trail name, anchor 0, anchor 1.
    f << (unsigned char)1 << (pPolygonTrail ? pPolygonTrail->GetNameForSave() : String()) << vAnchorPosition0 << vAnchorPosition1;
    f.EndWriteSection();
    return true;
}

bool GFXPolygonTrailInstance::SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified ) const
{
    if (pPolygonTrail == nullptr) return false;
    bool bAdded = false;
    if ((eType == Resource::kTypeTrail || uint32_t(eType) == 0x7FFFFFFFu) && (!bOnlyModified || pPolygonTrail->HasBeenModified()))
    {
        const ResourceRef oRef(uint8_t(Resource::kTypeTrail), pPolygonTrail->GetName());
        if (aRefs.AddIfNotPresent(oRef)) bAdded = true;
    }
    // Asked whatever the type and modified state of the trail itself, since a search for textures
    // has to pass through it and an unmodified trail can hold a modified texture.
    if (pPolygonTrail->SearchReferencedResources(eType, aRefs, bOnlyModified, false)) bAdded = true;
    return bAdded;
}

}} // namespace Corvane::EngineCore
