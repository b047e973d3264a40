/*
 * Holds a list of AI instances and passes frames, activation and resets on to them. Instances
 * enter through CreateInstance, reached from AddAIInstance, Load and Copy, and leave through
 * RemoveAIInstanceAt, the one place that deletes a listed instance. Lookups go by model pointer or
 * by the model's Lua name and give null when nothing matches. Save stores each model's name and
 * the instance's own section, and Load finds the model again by that name through the resource
 * factory.
 */
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

AIController::AIController( Object *pObject, GamePlayer *pPlayer )
    : pObject(pObject), pPlayer(pPlayer)
{
}

AIController::~AIController( )
{
    RemoveAllAIInstances();
}

// Instances ------------------------------------------------------------------------------------------

AIInstance *AIController::CreateInstance( AIModel *pModel )
{
    // Does not look for an instance of the same model: AddAIInstance and Copy do that before
    // calling.
    AIInstance *p = Memory::New<AIInstance>();
    if (p == nullptr) return nullptr;
    p->SetModel(pModel);
    p->pObject = pObject;
    p->pPlayer = pPlayer;
    p->iCurrentState = -1;              // Initialize enters the initial state by name
    // The list owns the instance only once Add succeeds; on failure it is deleted here, or it
    // would leak.
    if (aInstances.Add(p) == Array<AIInstance *, 11>::kInvalidIndex)
    {
        Memory::Delete(p);
        return nullptr;
    }
    return p;
}

AIInstance *AIController::AddAIInstance( AIModel *pModel )
{
    if (pModel == nullptr || GetAIInstance(pModel) != nullptr) return nullptr;
    return CreateInstance(pModel);
}

void AIController::RemoveAIInstanceAt( uint32_t i )
{
    if (i >= aInstances.GetCount()) return;
    AIInstance *p = aInstances[i];
    // Taken out of the list before deletion, so a lookup made while the instance is destroyed
    // cannot find it.
    aInstances.RemoveAt(i);
    Memory::Delete(p);
}

void AIController::RemoveAIInstance( const AIModel *pModel )
{
    for (uint32_t i = 0; i < aInstances.GetCount(); ++i)
        if (aInstances[i]->GetModel() == pModel) { RemoveAIInstanceAt(i); return; }
}

void AIController::RemoveAllAIInstances( )
{
    while (!aInstances.IsEmpty()) RemoveAIInstanceAt(aInstances.GetCount() - 1);
    aInstances.RemoveAll(true);
}

AIInstance *AIController::GetAIInstance( const AIModel *pModel ) const
{
    for (AIInstance *p : aInstances) if (p->GetModel() == pModel) return p;
    return nullptr;
}

AIInstance *AIController::GetAIInstance( const String &sLuaName ) const
{
    return GetAIInstanceByLuaName(sLuaName);
}

const String *AIController::GetAIModelNameAt( uint32_t i ) const
{
    // Null covers both a position past the end and an instance without a model. The string belongs
    // to the model, not to the caller.
    const AIInstance *p = GetAIInstanceAt(i);
    return (p && p->GetModel()) ? &p->GetModel()->GetName() : nullptr;
}

bool AIController::HasAIEventHandler( const String &sLuaName, const String &sHandler ) const
{
    const AIInstance *p = GetAIInstance(sLuaName);
    return p && p->GetModel() && p->GetModel()->HasHandler(sHandler);
}

AIVariable *AIController::GetAIVariable( const String &sLuaName, const String &sVariable ) const
{
    AIInstance *p = GetAIInstance(sLuaName);
    return p ? p->GetVariable(sVariable) : nullptr;
}

const char *AIController::GetAIState( const String &sLuaName ) const
{
    const AIInstance *p = GetAIInstance(sLuaName);
    return p ? p->GetCurrentStateName() : nullptr;
}

// Sizes, then bytes; an empty name matches a model whose Lua name is empty
AIInstance *AIController::GetAIInstanceByLuaName( const ConstString &sLuaName ) const
{
    const uint32_t n = sLuaName.GetLength();
    for (AIInstance *p : aInstances)
    {
        const AIModel *pModel = p->GetModel();
        if (pModel == nullptr || pModel->GetLuaName().GetLength() != n) continue;
        // With n zero memcmp is not called, so neither buffer has to be valid.
        if (n == 0 || std::memcmp(pModel->GetLuaName().GetBuffer(), sLuaName.GetBuffer(), n) == 0) return p;
    }
    return nullptr;
}

// Running ----------------------------------------------------------------------------------------------

bool AIController::RunOneFrame( float )
{
    // The count is read at every step: instances added by a handler run in the same frame.
    for (uint32_t i = 0; i < aInstances.GetCount(); ++i)
    {
        AIInstance *p = aInstances[i];
        if (p->IsEnabled()) p->RunOneFrame();
    }
    return true;
}

bool AIController::Reinit( )
{
    for (AIInstance *p : aInstances) p->Reinit();
    return true;
}

void AIController::OnObjectActivate( )
{
    // Walked by index with the count read again at each step, so a handler that adds an instance
    // leaves no stale iterator behind.
    for (uint32_t i = 0; i < aInstances.GetCount(); ++i) aInstances[i]->OnObjectActivate();
}

void AIController::OnObjectDeactivate( )
{
    for (uint32_t i = 0; i < aInstances.GetCount(); ++i) aInstances[i]->OnObjectDeactivate();
}

void AIController::InvalidateObjectReferences( const Object *p )
{
    for (AIInstance *q : aInstances) q->InvalidateObjectReferences(p);
}

bool AIController::SearchReferencedResources( uint32_t iType, Array<ResourceRef, 0> &aRefs, bool bModifiedOnly ) const
{
    bool bAdded = false;
    for (const AIInstance *p : aInstances)
    {
        const AIModel *pModel = p->GetModel();
        if (pModel == nullptr) continue;
        // With bModifiedOnly set an unmodified model is not listed itself, but the search below
        // still goes through its references.
        if ((iType == Resource::kTypeAIModel || iType == 0x7FFFFFFF) && (!bModifiedOnly || pModel->HasBeenModified()))
        {
            const ResourceRef oRef(Resource::kTypeAIModel, pModel->GetName());
            if (!aRefs.Contains(oRef)) { aRefs.Add(oRef); bAdded = true; }
        }
        if (pModel->SearchReferencedResources(Resource::Type(iType), aRefs, bModifiedOnly, false)) bAdded = true;
    }
    return bAdded;
}

// Persistence --------------------------------------------------------------------------------------------

bool AIController::Save( File &oFile ) const
{
    // The count is stored in one byte: of 300 instances the first 255 are written, and the loop
    // uses the same n so that count and entries agree.
    const uint32_t n = aInstances.GetCount() < 255 ? aInstances.GetCount() : 255;
    oFile.BeginWriteSection();
    oFile << uint8_t(kRecordVersion) << uint8_t(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        const AIInstance *p = aInstances[i];
        // An instance without a model still writes an empty name and its section, which keeps the
        // entries in step with the count.
        oFile << (p->GetModel() ? p->GetModel()->GetName() : String());
        oFile.BeginWriteSection();
        p->Save(oFile);
        oFile.EndWriteSection();
    }
    oFile.EndWriteSection();
    return true;
}

// Counts and names are bounded by the section: a short or corrupt record adds what it holds.
bool AIController::Load( File &oFile )
{
    // Without a section the call fails before anything is removed, so the current instances stay.
    if (!oFile.TryBeginReadSection()) return false;
    uint8_t iVersion = 0, n = 0;
    oFile >> iVersion >> n;
    RemoveAllAIInstances();
    aInstances.Reserve(n);
    ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    for (uint32_t i = 0; i < n && !oFile.HasReadError(); ++i)
    {
        String sName;
        if (!oFile.GetBoundedString(sName)) break;
        AIInstance *pInstance = nullptr;
        if (!sName.IsEmpty() && pFactory)
        {
            Resource *p = pFactory->GetResource(Resource::kTypeAIModel, Kernel::GetInstance()->GetPackName() + sName);
            if (p)
            {
                // Cast only after the type is confirmed. A second entry for the same model leaves
                // pInstance null, because AddAIInstance refuses it.
                if (p->GetType() == Resource::kTypeAIModel) pInstance = AddAIInstance(static_cast<AIModel *>(p));
                p->Release();
            }
        }
        // Up to version 1 an entry is just a name; later versions add a section after it. That
        // section is opened and closed even when no instance was made, so the next name is read
        // from the right place.
        if (iVersion > 1)
        {
            if (!oFile.TryBeginReadSection()) break;
            if (pInstance) pInstance->Load(oFile, iVersion);
            oFile.EndReadSection();
        }
    }
    oFile.EndReadSection();
    return true;
}

bool AIController::Copy( const AIController *pOther )
{
    // Existing instances go first, so a null pOther leaves this controller empty and returns
    // false.
    RemoveAllAIInstances();
    if (pOther == nullptr) return false;
    for (const AIInstance *pSource : pOther->aInstances)
    {
        AIModel *pModel = pSource->GetModel();
        if (pModel == nullptr || GetAIInstance(pModel) != nullptr) continue;
        // The copy gets this controller's object and player, then takes its state from the source.
        if (AIInstance *p = CreateInstance(pModel)) p->Copy(pSource);
    }
    return true;
}

}} // namespace Corvane::EngineCore
