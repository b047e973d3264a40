/*
 * Maintains the ordered child list of a group object and keeps it in step with the parent links
 * stored in the children. Adding moves a child into the owner's scene, drops its former parent
 * link, then sets the new link and lists it; removal takes the entry off the list before releasing
 * the link. Changes of membership mark the owner's bounding volumes out of date and notify its
 * parent. Load and Copy create new objects through the object factory and pass them to
 * AddSubObject, so nested groups recurse through the object's own load and copy.
 */
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

ObjectGroupAttributes::~ObjectGroupAttributes( )
{
    RemoveAllSubObjects(true);
}

uint32_t ObjectGroupAttributes::FindSubObjectIndex( const Object *p ) const
{
    for (uint32_t i = 0; i < aSubObjects.GetCount(); ++i)
        if (aSubObjects[i] == p) return i;
    return kNotFound;
}

void ObjectGroupAttributes::Unlink( Object *p, bool bKeepGlobal )
{
    p->UnlinkFromParent(bKeepGlobal);
}

void ObjectGroupAttributes::InvalidateOwnerBoundingVolumes( )
{
    Object *pOwner = GetObject();
    if (pOwner == nullptr) return;
    pOwner->iState |= Object::kStateBoundingVolumesOutOfDate;
    if (Object *pParent = pOwner->GetParent()) pParent->InvalidateBoundingVolumes(false);
}

bool ObjectGroupAttributes::AddSubObject( Object *p, bool bKeepGlobal, uint32_t iIndex )
{
    Object *pOwner = GetObject();
    if (p == nullptr || pOwner == nullptr) return false;
    // Already a child: this succeeds without moving it, so iIndex has no effect here;
    // SwapSubObjects changes the order.
    if (p->GetParent() == pOwner) return true;
    // An index past the count is refused before anything changes.
    if (iIndex != kAppend && iIndex > aSubObjects.GetCount()) return false;
    // The walk starts at the owner itself, so adding an object to itself is refused as well as
    // adding one of its ancestors. With A holding B, adding A to B meets A on the second step.
    for (Object *q = pOwner; q; q = q->GetParent())
        if (q == p) return false;

    // Unlink drops the old parent link's reference, which may be the last; this one keeps p alive
    // until the new parent link holds its own.
    p->AddRef();
    Scene *pScene = pOwner->GetScene();
    if (pScene != p->GetScene())
    {
        if (Scene *pOld = p->GetScene()) pOld->RemoveObject(p, true);
        if (pScene) pScene->AddObject(p);
    }
    if (p->HasParent()) Unlink(p, bKeepGlobal);
    p->SetParent(pOwner, bKeepGlobal);
    // kAppend is the largest uint32_t, so it lands in the append branch, as does an index equal to
    // the count.
    if (iIndex >= aSubObjects.GetCount()) aSubObjects.Add(p);
    else aSubObjects.InsertAt(iIndex, p);
    InvalidateOwnerBoundingVolumes();
    p->Release();
    return true;
}

bool ObjectGroupAttributes::RemoveSubObject( Object *p, bool bKeepGlobal )
{
    const uint32_t i = FindSubObjectIndex(p);
    return i != kNotFound && RemoveSubObjectAt(i, bKeepGlobal);
}

bool ObjectGroupAttributes::RemoveSubObjectAt( uint32_t i, bool bKeepGlobal )
{
    if (i >= aSubObjects.GetCount()) return false;
    Object *p = aSubObjects[i];
    // Taken off the list first because Unlink may destroy p; p is not used after it.
    aSubObjects.RemoveAt(i);
    // A stale entry (the object has since been given another parent) only leaves the list: its
    // link and reference belong to the other group.
    if (p->GetParent() == GetObject()) Unlink(p, bKeepGlobal);
    InvalidateOwnerBoundingVolumes();
    return true;
}

void ObjectGroupAttributes::RemoveAllSubObjects( bool bKeepGlobal )
{
    // The list is emptied first: releasing a link may destroy an object whose own destruction
    // walks back here.
    Array<Object *, 0> aOld;
    aOld = aSubObjects;
    aSubObjects.RemoveAll(true);
    for (Object *p : aOld)
        if (p->GetParent() == GetObject()) Unlink(p, bKeepGlobal);
    InvalidateOwnerBoundingVolumes();
}

void ObjectGroupAttributes::SwapSubObjects( uint32_t a, uint32_t b )
{
    if (a == b || a >= aSubObjects.GetCount() || b >= aSubObjects.GetCount()) return;
    aSubObjects.Swap(a, b);
}

void ObjectGroupAttributes::SetAllSubObjectsVisible( bool b )
{
    for (Object *p : aSubObjects) p->SetVisible(b);
}

namespace {

// Group records nest through the object record; the depth is bounded so that a hostile file cannot
// exhaust the stack.
constexpr uint32_t kMaxLoadDepth    = 64;
constexpr uint32_t kEntryMinSize    = 4;                            // an entry's own size field
uint32_t iLoadDepth = 0;

bool IsSaved( const Object *p, const Object *pOwner )
{
    return !(p->GetStatusFlags() & Object::kStatusTemporary) && !p->IsRuntime() && p->GetParent() == pOwner;
}

} // namespace

bool ObjectGroupAttributes::Load( File &oFile, uint8_t )
{
    if (!oFile.TryBeginReadSection()) return false;
    // Depths 0 to 63 are read and the 65th nested group is refused. The counter is shared by all
    // groups, so each way out after the increment has to undo it.
    if (iLoadDepth >= kMaxLoadDepth)
    {
        Log::WarningF(3, "Group record nested deeper than %u levels refused", kMaxLoadDepth);
        oFile.EndReadSection();
        return false;
    }
    ++iLoadDepth;
    unsigned int n = 0;
    oFile >> n;
    // An entry takes at least the four bytes of its size field, so the room left bounds the count:
    // with 40 bytes left, a stored count of 1000 becomes 10.
    const uint32_t iRoom = oFile.GetReadBytesLeft() / kEntryMinSize;
    if (n > iRoom) n = iRoom;
    ObjectFactory *pFactory = Object::GetFactory();
    for (uint32_t i = 0; i < n && pFactory && oFile.TryBeginReadSection(); ++i)
    {
        if (oFile.GetCurrentSectionSize() != 0)
        {
            // A dummy is created first because the type is known only once the header is read; its
            // attributes are then replaced by those of the recorded type. If the header cannot be
            // read, the dummy is still added.
            if (Object *p = pFactory->CreateObject(Object::kTypeDummy, 0))
            {
                Object::FileHeader oHeader;
                if (Object::LoadHeader(oFile, oHeader))
                {
                    p->DestroyAttributes(Object::kTypeAny, false);
                    p->CreateAttributes(oHeader.iType, false);
                    p->Load(oFile, oHeader.iVersion);
                }
                AddSubObject(p, false);
                p->Release();
            }
        }
        oFile.EndReadSection();
    }
    --iLoadDepth;
    oFile.EndReadSection();
    return true;
}

bool ObjectGroupAttributes::Save( File &oFile ) const
{
    const Object *pOwner = GetObject();
    uint32_t n = 0;
    // The count precedes the entries in the section, so it has to use the same test as the writing
    // loop below, or Load would expect a different number of entries.
    for (const Object *p : aSubObjects) n += IsSaved(p, pOwner) ? 1 : 0;
    oFile.BeginWriteSection();
    oFile << (unsigned int)n;
    for (Object *p : aSubObjects)
    {
        if (!IsSaved(p, pOwner)) continue;
        oFile.BeginWriteSection();
        p->Save(oFile);
        oFile.EndWriteSection();
    }
    oFile.EndWriteSection();
    return true;
}

bool ObjectGroupAttributes::Copy( const Object *pSource )
{
    RemoveAllSubObjects(true);
    const ObjectGroupAttributes *pGroup = pSource ? pSource->GetGroupAttributes() : nullptr;
    ObjectFactory *pFactory = Object::GetFactory();
    if (pGroup == nullptr || pFactory == nullptr) return true;
    for (Object *pSub : pGroup->aSubObjects)
    {
        Object *pCopy = pFactory->CreateObject(pSub->GetType(), 0);
        if (pCopy == nullptr) continue;
        pCopy->Copy(*pSub, true);
        AddSubObject(pCopy, false);
        pCopy->Release();
    }
    return true;
}

bool ObjectGroupAttributes::SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool bSkipModels ) const
{
    bool bFound = false;
    // The |= calls each sub-object even after a hit, so aOut collects from all of them; a || would
    // stop at the first.
    for (const Object *p : aSubObjects) bFound |= p->SearchReferencedResources(eType, aOut, bOnlyModified, bSkipModels);
    return bFound;
}

bool ObjectGroupAttributes::SearchReferencedObjectModels( uint32_t iType, Array<ObjectModel *, 0> &aOut ) const
{
    bool bFound = false;
    for (const Object *p : aSubObjects) bFound |= p->SearchReferencedObjectModels(iType, aOut);
    return bFound;
}

bool ObjectGroupAttributes::ComputeBoundingBox( Box &oBox ) const
{
    if (aSubObjects.IsEmpty()) return false;
    // Starting from the first box rather than a zero one keeps the origin out: x ranges 2..3 and
    // 5..6 give 2..6, not 0..6.
    oBox = aSubObjects[0]->GetBoundingBox();
    for (uint32_t i = 1; i < aSubObjects.GetCount(); ++i)
    {
        const Box &b = aSubObjects[i]->GetBoundingBox();
        oBox.min.Set(std::min(oBox.min.x, b.min.x), std::min(oBox.min.y, b.min.y), std::min(oBox.min.z, b.min.z));
        oBox.max.Set(std::max(oBox.max.x, b.max.x), std::max(oBox.max.y, b.max.y), std::max(oBox.max.z, b.max.z));
    }
    return true;
}

}} // namespace Corvane::EngineCore
