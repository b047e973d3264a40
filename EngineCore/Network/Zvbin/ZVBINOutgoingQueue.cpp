/*
 * Keeps own bytes in one buffer and shared frames in a table beside it, each entry holding the
 * own-byte offset it precedes, so wire order is a merge of the two. GetSlices walks that merge
 * without changing anything, and Consume walks it the same way to advance the sent positions. Sent
 * data stays in storage until Compact or Clear removes it. Changes of storage reach the two
 * counters through Recount.
 */
#include "EngineCore/Network/Zvbin/ZVBINOutgoingQueue.h"

#include "EngineCore/Network/Zvbin/ZVBINSharedFrames.h"

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

namespace {

constexpr uint32_t kKeptShared = 64;                                // table entries an emptied queue keeps

} // namespace

static_assert(sizeof(ZVBINOutgoingQueue) == 64, "a queue fills one cache line");

void ZVBINOutgoingQueue::SetCounters( std::atomic<int64_t> *pNewOwner, std::atomic<int64_t> *pNewTotal )
{
    // The old counters give back exactly what was added to them; with iCounted at zero, Recount
    // then adds the whole storage to the new ones.
    if (pOwner) *pOwner -= int64_t(iCounted);
    if (pTotal) *pTotal -= int64_t(iCounted);
    pOwner = pNewOwner;
    pTotal = pNewTotal;
    iCounted = 0;
    Recount();
}

void ZVBINOutgoingQueue::Recount( )
{
    const uint64_t n = GetStorage();
    if (n == iCounted) return;
    if (pOwner) *pOwner += int64_t(n) - int64_t(iCounted);
    if (pTotal) *pTotal += int64_t(n) - int64_t(iCounted);
    iCounted = uint32_t(n);
}

bool ZVBINOutgoingQueue::AppendShared( ZVBINSharedFrames *p )
{
    if (p == nullptr) return false;
    const Shared e = { oBytes.GetDataSize(), 0, p };
    if (aShared.Add(e) == Array<Shared, 0>::kInvalidIndex) return false;
    // Retained only once the table holds the entry, so a failed add leaves no reference behind.
    p->Retain();
    iSharedUnsent += p->GetSize();
    Recount();
    return true;
}

// The sent bytes and frames leave the storage, so that a front insert lands before what is unsent
void ZVBINOutgoingQueue::Compact( )
{
    if (iFirstShared)
    {
        aShared.RemoveAt(0, iFirstShared);
        iFirstShared = 0;
    }
    if (iSent == 0) return;
    oBytes.RemoveLeft(iSent);
    // Cannot wrap below zero: Consume stops iSent at the offset of the first unsent frame.
    for (Shared &e : aShared) e.iAt -= iSent;
    iSent = 0;
}

bool ZVBINOutgoingQueue::InsertAhead( uint32_t n, const void *p )
{
    if (n == 0) return true;
    Compact();
    if (!oBytes.InsertDataAt(n, p, 0)) return false;
    for (Shared &e : aShared) e.iAt += n;
    Recount();
    return true;
}

// With 100 own bytes, 20 sent, and a 5000-byte frame at offset 60, the slices are 40, 5000 and 40
// bytes.
uint32_t ZVBINOutgoingQueue::GetSlices( Socket_Posix::Slice *p, uint32_t n ) const
{
    uint32_t k = 0, iPos = iSent;
    const uint8_t *pBytes = oBytes.GetData();
    for (uint32_t i = iFirstShared; i < aShared.GetCount() && k < n; ++i)
    {
        const Shared &e = aShared[i];
        if (e.iAt > iPos)
        {
            p[k].p = pBytes + iPos;
            p[k++].n = e.iAt - iPos;
            iPos = e.iAt;
            if (k == n) return k;
        }
        p[k].p = e.p->GetData() + e.iSkip;
        p[k++].n = e.p->GetSize() - e.iSkip;
    }
    if (k < n && iPos < oBytes.GetDataSize())
    {
        p[k].p = pBytes + iPos;
        p[k++].n = oBytes.GetDataSize() - iPos;
    }
    return k;
}

void ZVBINOutgoingQueue::Consume( uint64_t n, uint32_t iKept )
{
    while (n)
    {
        // A frame at or before iSent is due ahead of the next own byte. In that example, consuming
        // 3000 takes 40 own bytes, then 2960 of the frame, leaving iSkip at 2960.
        if (iFirstShared < aShared.GetCount() && aShared[iFirstShared].iAt <= iSent)
        {
            Shared &e = aShared[iFirstShared];
            const uint32_t iLeft = e.p->GetSize() - e.iSkip;
            const uint32_t iTaken = n < iLeft ? uint32_t(n) : iLeft;
            e.iSkip += iTaken;
            iSharedUnsent -= iTaken;
            n -= iTaken;
            if (e.iSkip == e.p->GetSize())
            {
                ZVBINSharedFrames::Release(e.p);
                ++iFirstShared;
            }
            continue;
        }
        const uint32_t iEnd = iFirstShared < aShared.GetCount() ? aShared[iFirstShared].iAt : oBytes.GetDataSize();
        const uint32_t iTaken = uint64_t(iEnd - iSent) < n ? iEnd - iSent : uint32_t(n);
        if (iTaken == 0) break;                                     // more than was queued: nothing left to consume
        iSent += iTaken;
        n -= iTaken;
    }
    if (IsEmpty()) Clear(iKept);
}

void ZVBINOutgoingQueue::Clear( uint32_t iKept )
{
    // Starts at iFirstShared because Consume already released the frames before it; releasing them
    // again would drop references this queue no longer holds.
    for (uint32_t i = iFirstShared; i < aShared.GetCount(); ++i) ZVBINSharedFrames::Release(aShared[i].p);
    aShared.RemoveAll(aShared.GetCapacity() > (iKept ? kKeptShared : 0));
    oBytes.Empty(oBytes.GetCapacity() > iKept);
    iSent = 0;
    iFirstShared = 0;
    iSharedUnsent = 0;
    Recount();
}

}} // namespace Corvane::ClientCore
