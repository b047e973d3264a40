// The object record: how one object is stored in scenes, groups and model files. Written at the
// current version; every older version is read field by field.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

namespace Corvane { namespace EngineCore {

namespace {

constexpr char     kImportPrefix[]      = "@@ImPOrT@@";
constexpr uint32_t kImportPrefixLength  = 10;
constexpr uint32_t kLinkedEntryMinSize  = 5;                        // type byte and an empty name

// Type numbers of the oldest records, mapped to masks.
uint32_t MapOldType( uint32_t iNumber )
{
    switch (iNumber)
    {
        case 1:  return Object::kTypeCamera;
        case 2:  return Object::kTypeShape;
        case 3:  return Object::kTypeGroup;
        case 4:  return Object::kTypeDummy;
        case 5:  return Object::kTypeLight;
        case 6:  return Object::kTypeSfx;
        case 7:  return Object::kTypeSensor;
        default: return iNumber;
    }
}

void ControllerWarning( const char *pKind )
{
    Log::WarningF(3, "Unable to create %s when loading object '%s'", pKind, "");
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Writing

bool Object::Save( File &oFile )
{
    CheckIntegrity(true);
    oFile << (unsigned int)iType << (unsigned char)kFileVersion << (unsigned char)0 << (unsigned short)0;
    oFile << (unsigned int)iID << (unsigned int)iStatusFlags;
    oFile << fActivationDistanceIn << fClippingDistanceIn << fClippingDistanceOut << fClippingFadeTime;
    oFile << (unsigned int)oTransform.iFlags;
    oFile << oTransform.vTranslation << oTransform.qRotation << oTransform.vScale << oTransform.vShear;
    oFile << (pModel ? pModel->GetName() : String());
    oFile.BeginWriteSection();                                      // edition data: empty in the player
    if (oEditionData.p) oEditionHooks.pSave(*oEditionData.p, oFile);
    oFile.EndWriteSection();

    if (oAIController.p) oAIController.p->Save(oFile);
    if (pAnimController) pAnimController->Save(oFile);
    if (pNAVController)
    {
        oFile.BeginWriteSection();
        oFile.EndWriteSection();
    }
    if (pDYNController) pDYNController->Save(oFile);
    if (pSoundController) pSoundController->Save(oFile);

    for (const ObjectAttributes *p : apAttributes)
        if (p) p->Save(oFile);
    SaveLinkedResources(oFile);
    return true;
}

bool Object::SaveLinkedResources( File &oFile ) const
{
    oFile.BeginWriteSection();
    oFile << (unsigned int)aLinkedResources.GetCount();
    for (const Resource *p : aLinkedResources)
    {
        if (p == nullptr)
        {
            oFile << (unsigned char)0 << String();
            continue;
        }
        // Imported resources are stored under the name they have in their own pack.
        const String &sName = p->GetName();
        oFile << (unsigned char)p->GetType();
        if (sName.BeginsBy(ConstString(kImportPrefix))) oFile << sName.Right(sName.GetLength() - kImportPrefixLength);
        else oFile << sName;
    }
    oFile.EndWriteSection();
    return true;
}

// ------------------------------------------------------------------------------------------------
// Reading

bool Object::LoadHeader( File &oFile, FileHeader &oHeader )
{
    unsigned int iType = 0;
    unsigned char iVersion = 0, iReserved0 = 0;
    unsigned short iReserved1 = 0;
    oFile >> iType >> iVersion >> iReserved0 >> iReserved1;
    oHeader.iType       = iVersion <= 7 ? MapOldType(iType) : iType;
    oHeader.iVersion    = iVersion;
    oHeader.iReserved0  = iReserved0;
    oHeader.iReserved1  = iReserved1;
    return true;
}

bool Object::Load( File &oFile )
{
    FileHeader oHeader;
    LoadHeader(oFile, oHeader);
    DestroyAttributes(kTypeAny, false);
    CreateAttributes(oHeader.iType, false);
    return Load(oFile, oHeader.iVersion);
}

bool Object::Load( File &oFile, uint8_t v )
{
    DestroyAIController();
    DestroyAnimController();
    DestroyNAVController();
    DestroyDYNController();
    DestroySoundController();
    RemoveAllLinkedResources();

    // The parent link is the object's own business, never the record's: the stored bit is
    // dropped and the object keeps the bit it has (a linked object would otherwise lose its flag
    // while its parent still holds it).
    unsigned int iReadID = 0, iReadStatus = 0;
    oFile >> iReadID >> iReadStatus;
    iID = iReadID;
    iStatusFlags = (iReadStatus & ~kStatusHasParent) | (iStatusFlags & kStatusHasParent);

    if (v <= 16)
    {
        String sDiscarded;
        oFile.GetBoundedString(sDiscarded);
    }
    if (v >= 21)
    {
        oFile >> fActivationDistanceIn;
        fActivationDistanceOut = fActivationDistanceIn;
    }
    if (v >= 22 && v <= 25)
    {
        oFile >> fClippingDistanceIn;
        fClippingDistanceOut = fClippingDistanceIn + 5.0f;
    }
    else if (v >= 26)
    {
        oFile >> fClippingDistanceIn >> fClippingDistanceOut >> fClippingFadeTime;
        if (fClippingDistanceOut < fClippingDistanceIn) fClippingDistanceOut = fClippingDistanceIn + 5.0f;
    }
    if (v >= 10)
    {
        // Has-parent and needs-update are the transform's own state: the stored bits are dropped.
        unsigned int iFlags = 0;
        oFile >> iFlags;
        oTransform.iFlags = (iFlags & ~(Transform::kFlagHasParent | Transform::kFlagNeedsUpdate))
                          | (oTransform.iFlags & Transform::kFlagHasParent);
    }
    if (v <= 19)
    {
        oTransform.SetTranslationAffectedByParentRotation(oTransform.InheritsRotation());
        oTransform.SetTranslationAffectedByParentScale(oTransform.InheritsScale());
    }
    oFile >> oTransform.vTranslation >> oTransform.qRotation >> oTransform.vScale;
    if (v >= 35) oFile >> oTransform.vShear;

    String sModel;
    oFile.GetBoundedString(sModel);
    if (!sModel.IsEmpty())
    {
        Kernel *pKernel = Kernel::GetInstance();
        const String sFullName = pKernel->GetPackName() + sModel;
        ObjectModelFactory *pModels = pKernel->GetObjectModelFactory();
        ObjectModel *pFound = pModels ? pModels->GetObjectModel(sFullName) : nullptr;
        if (pFound == nullptr && pModels && pKernel->GetMode() != Kernel::kModeAuthoring)
        {
            // The player keeps the link by name even when the model file is missing.
            pFound = pModels->CreateObjectModel(kTypeDummy);
            if (pFound) pFound->SetName(sFullName);
        }
        SetModel(pFound);
        if (pFound && pModel) pFound->Release();
    }

    // The edition block is read inside its section only; the player skips it. The block appends
    // the levels of detail it holds: a record read again replaces those the object had.
    if (oFile.TryBeginReadSection())
    {
        if (oEditionData.p && oFile.GetCurrentSectionSize() != 0) oEditionHooks.pLoad(*oEditionData.p, oFile);
        oFile.EndReadSection();
    }

    if (iStatusFlags & kStatusHasAIController)
    {
        if (!CreateAIController()) ControllerWarning("AIController");
        else if (oAIController.p->Load(oFile) && oAIController.p->GetAIInstanceCount() == 0) DestroyAIController();
    }
    if (iStatusFlags & kStatusHasAnimController)
    {
        if (!CreateAnimController()) ControllerWarning("AnimController");
        else
        {
            // A controller without a bank plays nothing: it goes, whether or not its section read
            pAnimController->Load(oFile, v);
            if (pAnimController->GetAnimBank() == nullptr) DestroyAnimController();
        }
    }
    if (iStatusFlags & kStatusHasNAVController)
    {
        if (!CreateNAVController()) ControllerWarning("NAVController");
        else if (oFile.TryBeginReadSection()) oFile.EndReadSection();
    }
    if (iStatusFlags & kStatusHasDYNController)
    {
        if (!CreateDYNController()) ControllerWarning("DYNController");
        else pDYNController->Load(oFile, v);
    }
    if (iStatusFlags & kStatusHasSoundController)
    {
        if (!CreateSoundController()) ControllerWarning("SoundController");
        else if (pSoundController->Load(oFile, v) && pSoundController->GetSoundBank() == nullptr) DestroySoundController();
    }

    oTransform.Invalidate();
    for (ObjectAttributes *p : apAttributes)
        if (p) p->Load(oFile, v);
    LoadLinkedResources(oFile, v);
    // Records sit in sections: a read past the end of the file means the file was cut short.
    return !oFile.HasReadError();
}

bool Object::LoadLinkedResources( File &oFile, uint8_t v )
{
    if (v <= 43 || !oFile.TryBeginReadSection()) return true;
    unsigned int n = 0;
    oFile >> n;
    const uint32_t iRoom = oFile.GetReadBytesLeft() / kLinkedEntryMinSize;
    if (n > iRoom) n = iRoom;
    aLinkedResources.Reserve(n);
    Kernel *pKernel = Kernel::GetInstance();
    ResourceFactory *pFactory = pKernel->pResourceFactory;
    for (uint32_t i = 0; i < n && oFile.GetReadBytesLeft() >= kLinkedEntryMinSize; ++i)
    {
        unsigned char iType = 0;
        String sName;
        oFile >> iType;
        if (!oFile.GetBoundedString(sName)) break;
        if (iType == 0 || sName.IsEmpty() || pFactory == nullptr) continue;
        if (Resource *p = pFactory->GetResource(iType, pKernel->GetPackName() + sName))
        {
            AddLinkedResource(p);
            p->Release();
        }
    }
    oFile.EndReadSection();
    return true;
}

// ------------------------------------------------------------------------------------------------
// Models

bool Object::CreateModel( )
{
    ObjectModelFactory *pModels = Kernel::GetInstance()->GetObjectModelFactory();
    ObjectModel *p = pModels ? pModels->CreateObjectModel(iType) : nullptr;
    if (p == nullptr) return false;
    // The creation reference becomes this object's link.
    if (pModel && pModel->GetDefaultObject() != this) pModel->Release();
    pModel = p;
    oTransform.Invalidate();
    OnModelChanged();
    return p->UpdateDefaultObject(this);
}

}} // namespace Corvane::EngineCore
