/*
 * Hands out models by name, so that users of one name share a single instance. A request first
 * searches the list of live models and adds a reference to a match; otherwise the file is opened,
 * a new model is created, listed, named and filled from it. Callers own one reference to what they
 * receive and give it back with Release, and the model takes itself off the list when its count
 * reaches 0.
 */
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

static const char kSeparatorLine[] = "============================================================";

ObjectModelFactory::ObjectModelFactory( )
{
    sRootDirectory = "Models/";
}

ObjectModelFactory::~ObjectModelFactory( )
{
    // Only the list is emptied; models still referenced elsewhere are not released here.
    aModels.RemoveAll();
}

ObjectModel *ObjectModelFactory::GetObjectModel( const String &sName )
{
    if (sName.GetLength() == 0) return nullptr;
    if (ObjectModel *p = SearchObjectModel(sName))
    {
        p->AddRef();
        return p;
    }
    // No AddRef on this path: a new model starts with a count of 1, which goes to the caller.
    ObjectModel *p = LoadObjectModel(sName);
    if (p == nullptr) Log::WarningF(0, "Cannot load object model '%s'", sName.GetSafeBuffer());
    return p;
}

ObjectModel *ObjectModelFactory::CreateObjectModel( uint32_t iObjectType )
{
    ObjectModel *p = Memory::New<ObjectModel>();
    if (p == nullptr)
    {
        Log::Warning(0, "Cannot allocate memory for a model object");
        return nullptr;
    }
    // Without an object factory, or when it creates nothing, the model is still listed and
    // returned, so GetDefaultObject can give null.
    if (ObjectFactory *pObjects = Kernel::GetInstance()->GetObjectFactory())
    {
        if (Object *pObject = pObjects->CreateObject(iObjectType, 0))
        {
            // A link rather than a counted reference: the model owns the object, and a counted
            // link back would keep the model's count from reaching 0.
            pObject->SetModelLink(p);
            pObject->SetID(0);
            p->pDefaultObject = pObject;
        }
    }
    AddObjectModel(p);
    p->bReady = true;
    return p;
}

ObjectModel *ObjectModelFactory::SearchObjectModel( const String &sName ) const
{
    for (ObjectModel *p : aModels)
        if (p->GetName() == sName) return p;
    return nullptr;
}

ObjectModel *ObjectModelFactory::LoadObjectModel( const String &sName )
{
    if (Kernel::GetInstance()->WillShutdown())
    {
        Log::Warning(3, "Cancelled model loading because engine will shutdown");
        return nullptr;
    }
    if (sName.IsEmpty())
    {
        Log::Warning(0, "Trying to load a model with an empty name");
        return nullptr;
    }
    String sPath;
    if (!ObjectModel::GetReadPath(sName, sPath))
    {
        Log::WarningF(3, "Refused to load model '%s': its name leaves the work folder", sName.GetSafeBuffer());
        return nullptr;
    }
    File oFile;
    // The file is opened before the model is created, so a missing file leaves nothing in the
    // list.
    if (!oFile.OpenForLoad(sPath.GetBuffer(), true)) return nullptr;
    // The model stays listed even when its file reads badly: the reader's warnings tell.
    ObjectModel *p = CreateObjectModel(0);
    if (p == nullptr) return nullptr;
    // The name must be set before Load, which takes the pack name from it and prints it in
    // warnings.
    p->SetName(sName);
    p->Load(oFile);
    oFile.Close();
    return p;
}

ObjectModel *ObjectModelFactory::CloneObjectModel( const ObjectModel *pSource )
{
    if (pSource == nullptr) return nullptr;
    ObjectModel *p = CreateObjectModel(0);
    if (p == nullptr) return nullptr;
    // Copy also takes over the name, so source and clone are both listed under it and a search
    // returns whichever comes first.
    p->Copy(*pSource);
    return p;
}

void ObjectModelFactory::DumpContent( ) const
{
    Log::Message(0, kSeparatorLine);
    Log::Message(0, "Dumping Object Model Factory :");
    Log::Message(0, kSeparatorLine);
    for (uint32_t i = 0; i < aModels.GetCount(); ++i)
    {
        const ObjectModel *p = aModels[i];
        // The index is padded to three digits, so entry 7 prints as [007].
        Log::MessageF(0, "    [%.3d] '%s' (ref:%d)", int(i), p->GetName().IsEmpty() ? "Unknown" : p->GetName().GetSafeBuffer(), int(p->GetRefCount()));
    }
    Log::Message(0, kSeparatorLine);
}

}} // namespace Corvane::EngineCore
