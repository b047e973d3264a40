#include "EngineCore/HighLevel/Object/ObjectFactory.h"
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
    // Attributes join the type mask as their classes are built: until then every object is a dummy.
    (void)iType;
    if (iID != 0) RecursivelyAssignID(p, iID);
    return p;
}

uint32_t ObjectFactory::RecursivelyAssignID( Object *pObject, uint32_t iNext )
{
    // A new object has no sub-objects yet: it takes the one identifier.
    pObject->SetID(iNext);
    return iNext + 1;
}

bool ObjectFactory::RemoveObject( Object *pObject )
{
    if (!oPool.Delete(pObject) && pObject != nullptr) Memory::Delete(pObject);
    return true;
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
