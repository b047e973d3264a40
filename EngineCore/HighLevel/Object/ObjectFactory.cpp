#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

ObjectFactory::ObjectFactory( )
{
    oPool.Create(kPoolSize);
}

ObjectFactory::~ObjectFactory( )
{
    oPool.Destroy();
}

Object *ObjectFactory::CreateObject( uint32_t iType, uint32_t iID )
{
    // A free slot holds a freshly constructed object; past the pool each object is one heap block.
    Object *p = oPool.New();
    if (p == nullptr) p = Memory::New<Object>();
    if (p == nullptr) return nullptr;
    p->CreateAttributes(iType, true);
    if (Kernel::GetInstance()->GetMode() == Kernel::kModeAuthoring) p->CreateEditionData();
    if (iID != 0) RecursivelyAssignID(p, iID);
    return p;
}

Object *ObjectFactory::CreateObject( const Object *pSource, uint32_t iID )
{
    if (pSource == nullptr) return nullptr;
    Object *p = CreateObject(pSource->GetType(), iID);
    if (p) p->Copy(*pSource, true);
    return p;
}

Object *ObjectFactory::CreateObject( ObjectModel *pModel, uint32_t iID )
{
    Object *p = CreateObject(uint32_t(Object::kTypeDummy), iID);
    if (p && pModel)
        if (const Object *pDefault = pModel->GetDefaultObject()) p->Copy(*pDefault, true);
    return p;
}

uint32_t ObjectFactory::RecursivelyAssignID( Object *pObject, uint32_t iNext )
{
    pObject->SetID(iNext++);
    for (uint32_t i = 0, n = pObject->GetChildCount(); i < n; ++i) iNext = RecursivelyAssignID(pObject->GetChildAt(i), iNext);
    return iNext;
}

bool ObjectFactory::RemoveObject( Object *pObject )
{
    if (!oPool.Delete(pObject) && pObject != nullptr) Memory::Delete(pObject);
    return true;
}

// Any address may be asked (a plug-in's reference): only an object on the list in use counts
bool ObjectFactory::IsLiveInPool( const void *p ) const
{
    if (p == nullptr || !oPool.IsInStorage(p)) return false;
    for (const Object *o = oPool.GetFirst(); o != nullptr; o = oPool.GetNext(const_cast<Object *>(o)))
        if (o == p) return true;
    return false;
}

void ObjectFactory::DumpContent( ) const
{
    Log::Message(1, "========================");
    Log::Message(1, "Dumping Object Factory :");
    Log::Message(1, "========================");
    Log::MessageF(1, "%d Objects :", int(oPool.GetCount()));
    for (const Object *p = oPool.GetFirst(); p; p = oPool.GetNext(const_cast<Object *>(p)))
        Log::MessageF(1, "    -> '%s' (%d)", "", int(p->GetRefCount()));
    Log::Message(1, "========================");
}

}} // namespace Corvane::EngineCore
