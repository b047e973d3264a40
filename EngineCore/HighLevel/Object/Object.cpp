#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

Object::~Object( )
{
    // The key stops resolving before anything of the object is torn down.
    ObjectKeyTable::Unregister(GetKey());
    DestroyAIController();
    if (pModel == nullptr) return;
    ObjectModel *pOld = pModel;
    pModel = nullptr;
    if (pOld->GetDefaultObject() != this) pOld->Release();
    oTransform.Invalidate();
}

bool Object::CreateAIController( )
{
    oAIController.p = Memory::New<AIController>(this, nullptr);
    SetBit(iStatusFlags, kStatusHasAIController, oAIController.p != nullptr);
    return oAIController.p != nullptr;
}

void Object::DestroyAIController( )
{
    if (oAIController.p) Memory::Delete(oAIController.p);
    SetBit(iStatusFlags, kStatusHasAIController, false);
}

Object *Object::FindByKey( uint32_t iKey )
{
    return static_cast<Object *>(ObjectKeyTable::Find(iKey));
}

ObjectFactory *Object::GetFactory( )
{
    return Kernel::GetInstance()->GetObjectFactory();
}

void Object::Release( )
{
    if (--iRefCount != 0) return;
    // The factory takes the object back into its pool slot, or frees a heap object. Nothing of this
    // object may be touched afterwards: the slot already holds a fresh object.
    if (ObjectFactory *pFactory = GetFactory())
    {
        pFactory->RemoveObject(this);
        return;
    }
    Object *pThis = this;
    Memory::Delete(pThis);
}

bool Object::IsKindOf( uint32_t iMask ) const
{
    if (iMask == kTypeAny) return true;
    if (iMask == kTypeDummy) return iType == kTypeDummy;
    return (iType & iMask) != 0;
}

void Object::SetToBeDeleted( bool b )
{
    SetBit(iState, kStateToBeDeleted, b && IsRuntime());
}

void Object::SetParent( Object *pNewParent )
{
    if (pNewParent == GetParent()) return;
    pParent = pNewParent;
    if (pNewParent)
    {
        AddRef();
        iStatusFlags |= kStatusHasParent;
        oTransform.Invalidate();
        return;
    }
    iStatusFlags &= ~kStatusHasParent;
    oTransform.Invalidate();
    Release();
}

void Object::SetScene( Scene *pNewScene )
{
    if (pNewScene == pScene) return;
    pScene = pNewScene;
    if (pNewScene) AddRef();
    else Release();
}

}} // namespace Corvane::EngineCore
