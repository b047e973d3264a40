#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

ObjectModelFactory *ObjectModel::GetFactory( )
{
    return Kernel::GetInstance()->GetObjectModelFactory();
}

ObjectModel::~ObjectModel( )
{
    if (ObjectModelFactory *pFactory = GetFactory()) pFactory->RemoveObjectModel(this);
    if (pDefaultObject)
    {
        // The template's model link holds no reference: cut it before the object goes.
        Object *p = pDefaultObject;
        pDefaultObject = nullptr;
        p->SetModelLink(nullptr);
        p->Release();
    }
    (void)iStoredWord;
}

void ObjectModel::Release( )
{
    if (--iRefCount != 0) return;
    ObjectModel *pThis = this;
    Memory::Delete(pThis);
}

}} // namespace Corvane::EngineCore
