/*
 * Walks a scene's objects one call at a time, by position in either the whole object table or one
 * fast access list. A First call resets the position and the mask and picks the source; each later
 * GetNextObject resumes there until it returns null.
 */
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"

namespace Corvane { namespace EngineCore {

Object *SceneObjectIterator::GetFirstObject( uint32_t iType )
{
    iIndex = 0;
    iTypeMask = iType;
    pFastList = nullptr;
    // Exactly one of the ten attribute bits: that kind's list holds exactly the matching objects.
    if (pScene && iType != 0 && (iType & (iType - 1)) == 0 && iType <= Object::kTypeProjector)
        pFastList = &pScene->GetFastAccessList(uint32_t(__builtin_ctz(iType)));
    return GetNextObject();
}

Object *SceneObjectIterator::FirstInList( uint32_t iList, uint32_t iType )
{
    iIndex = 0;
    iTypeMask = iType;
    pFastList = pScene ? &pScene->GetFastAccessList(iList) : nullptr;
    // Going straight to the fast walk makes a null scene end at once, with no fall back to the
    // table.
    return GetNextObjectFast();
}

Object *SceneObjectIterator::GetNextObject( )
{
    if (pFastList) return GetNextObjectFast();
    if (pScene == nullptr) return nullptr;
    const uint32_t n = pScene->GetObjectCount();
    while (iIndex < n)
    {
        Object *p = pScene->GetObjectAt(iIndex++);
        if (Accepts(p)) return p;
    }
    return nullptr;
}

Object *SceneObjectIterator::GetNextObjectFast( )
{
    if (pFastList == nullptr) return nullptr;
    const uint32_t n = pFastList->GetCount();
    while (iIndex < n)
    {
        Object *p = *pFastList->GetAt(iIndex++);
        if (Accepts(p)) return p;
    }
    return nullptr;
}

}} // namespace Corvane::EngineCore
