/*
 * Loads, saves, copies and repairs a named object template kept in a ".mdo" file. Reading checks
 * the tag and header, walks the layout that belongs to the file's version, fills the default
 * object and then cuts looping references. Writing emits the header, the reference table, the
 * stored word and the default object, in the order the version 6 branch of the reader expects, so
 * both sides must change together. The default object is the state nearly every method shares: it
 * is made once, reused by later loads and copies, and may be null.
 */
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

namespace {

constexpr char     kImportPrefix[]      = "@@ImPOrT@@";
// Character count of kImportPrefix without its terminating zero; the two must change together,
// since saving strips this many characters.
constexpr uint32_t kImportPrefixLength  = 10;
constexpr uint32_t kSaveSizeHint        = 1048576;
constexpr uint32_t kReferenceMinSize    = 5;                        // type byte and an empty name
constexpr uint32_t kMaxIntegrityDepth   = 64;                       // the nesting a group record may have

bool IsModelTag( const String &s )
{
    return s == "NcP" || s == "NcI" || s == "NcX";
}

// A model name forms disk paths: it must stay below the work folder.
bool IsSafeModelName( const String &s )
{
    // The empty test comes first, so GetAt(0) always has a character to read. A leading ':' is
    // refused here, before the confinement test.
    if (s.IsEmpty() || s.GetAt(0) == ':') return false;
    return FileUtils::IsConfinedName(s.GetBuffer(), s.GetLength());
}

bool ReadModelTag( File &oFile )
{
    String sTag;
    if (oFile.GetBoundedString(sTag) && IsModelTag(sTag)) return true;
    Log::Warning(3, "Trying to load a model file with a bad magic number");
    return false;
}

} // namespace

ObjectModelFactory *ObjectModel::GetFactory( )
{
    return Kernel::GetInstance()->GetObjectModelFactory();
}

ObjectModel::~ObjectModel( )
{
    // The model leaves the factory's list before its default object goes, so a search cannot find
    // it half destroyed. The factory may already be gone, hence the test.
    if (ObjectModelFactory *pFactory = GetFactory()) pFactory->RemoveObjectModel(this);
    DestroyDefaultObject();
}

void ObjectModel::Release( )
{
    // The count starts at 1 for the creator, so a model nobody else has referenced is destroyed by
    // its creator's single Release.
    if (--iRefCount != 0) return;
    ObjectModel *pThis = this;
    Memory::Delete(pThis);
}

String ObjectModel::ExtractPackName( bool bWithoutSlash ) const
{
    const int i = sName.FindLast('/');
    if (i < 0) return String();
    // For "Pack/Sub/Door" the last slash is at index 8: Left(8) gives "Pack/Sub" and Left(9) gives
    // "Pack/Sub/".
    return sName.Left(uint32_t(i) + (bWithoutSlash ? 0 : 1));
}

// ------------------------------------------------------------------------------------------------
// Default object

bool ObjectModel::CreateDefaultObject( uint32_t iType )
{
    // An existing default object is kept whatever its type; iType counts only for the first
    // creation. Pointers to the template therefore stay valid across Reload.
    if (pDefaultObject) return true;
    ObjectFactory *pObjects = Kernel::GetInstance()->GetObjectFactory();
    Object *p = pObjects ? pObjects->CreateObject(iType, 0) : nullptr;
    if (p == nullptr) return false;
    p->SetModelLink(this);
    p->SetID(0);
    pDefaultObject = p;
    return true;
}

void ObjectModel::DestroyDefaultObject( )
{
    if (pDefaultObject == nullptr) return;
    // The template's model link holds no reference: cut it before the object goes.
    Object *p = pDefaultObject;
    // The member is cleared before the release, so nothing reached from Release can find the dying
    // object through this model.
    pDefaultObject = nullptr;
    p->SetModelLink(nullptr);
    p->Release();
}

bool ObjectModel::UpdateDefaultObject( Object *pObject )
{
    // The object's own type is used if the template has yet to be created.
    if (pObject == nullptr || !CreateDefaultObject(pObject->GetType())) return false;
    // Copying the template onto itself is skipped, and its transform is then left as it is.
    if (pObject == pDefaultObject) return true;
    if (!pDefaultObject->Copy(*pObject, false)) return false;
    // The copy brings the source's placement with it. A template has none of its own, so
    // translation and rotation go back to identity in parent space; scale is not touched here.
    Transform &t = pDefaultObject->GetTransform();
    t.SetTranslation(Vector3(0.0f, 0.0f, 0.0f), Transform::kParentSpace);
    t.SetRotation(Quaternion(0.0f, 0.0f, 0.0f, 1.0f), Transform::kParentSpace);
    t.Invalidate();
    pDefaultObject->SetTemporary(false);
    pDefaultObject->SetID(0);
    return true;
}

bool ObjectModel::CheckIntegrity( bool bRepair )
{
    return pDefaultObject == nullptr || CheckObjectIntegrityRecursive(bRepair, pDefaultObject, 0);
}

// Looks for sub-objects that use this very model, which would make the template contain itself.
// The root is not tested, because its own link to this model is normal. With bRepair the links are
// cut and the result stays true; without it nothing changes and false reports a loop.
bool ObjectModel::CheckObjectIntegrityRecursive( bool bRepair, Object *pObject, uint32_t iDepth )
{
    const ObjectGroupAttributes *pGroup = pObject->GetGroupAttributes();
    // Objects that are not groups end the recursion. The root has depth 0, so groups down to depth
    // 63 are examined and deeper ones are accepted unseen, which bounds the stack used by a deeply
    // nested file.
    if (pGroup == nullptr || iDepth >= kMaxIntegrityDepth) return true;
    bool bGood = true;
    const uint32_t n = pGroup->GetSubObjectCount();
    // The count is read again on each turn, so the index stays in range even if SetModel makes the
    // group shorter.
    for (uint32_t i = 0; i < n && i < pGroup->GetSubObjectCount(); ++i)
    {
        Object *pSub = pGroup->GetSubObjectAt(i);
        if (pSub->GetModel() == this)
        {
            if (bRepair)
            {
                Log::WarningF(3, "Model '%s' had an integrity problem (looping references): fixed.", sName.GetSafeBuffer());
                pSub->SetModel(nullptr);
            }
            else bGood = false;
        }
        if (pSub->GetGroupAttributes() && !CheckObjectIntegrityRecursive(bRepair, pSub, iDepth + 1)) bGood = false;
    }
    return bGood;
}

// ------------------------------------------------------------------------------------------------
// Paths

bool ObjectModel::GetReadPath( const String &sName, String &sPath )
{
    if (!IsSafeModelName(sName)) return false;
    const ObjectModelFactory *pFactory = GetFactory();
    const String sRoot = pFactory ? pFactory->GetRootDirectory() : String("Models/");
    const int i = sName.FindLast('/');
    const String sPack = i < 0 ? String() : sName.Left(uint32_t(i) + 1);
    const String sShort = i < 0 ? sName : sName.Right(sName.GetLength() - uint32_t(i) - 1);
    // The root directory goes between pack and short name: with root "Models/", "Pack/Door"
    // becomes "Pack/Models/Door.mdo" under the work path, and plain "Door" becomes
    // "Models/Door.mdo".
    sPath = Kernel::GetInstance()->GetWorkPath() + sPack + sRoot + sShort + ".mdo";
    return true;
}

bool ObjectModel::GetWritePath( const String &sName, String &sPath )
{
    if (!IsSafeModelName(sName)) return false;
    const ObjectModelFactory *pFactory = GetFactory();
    const String sRoot = pFactory ? pFactory->GetRootDirectory() : String("Models/");
    // Here the pack part stays behind the root: "Pack/Door" becomes "Models/Pack/Door.mdo" under
    // the work path.
    sPath = Kernel::GetInstance()->GetWorkPath() + sRoot + sName + ".mdo";
    return true;
}

// ------------------------------------------------------------------------------------------------
// Reading

bool ObjectModel::Load( File &oFile )
{
    Kernel *pKernel = Kernel::GetInstance();
    // The pack name must be in place before anything is read and is popped on success and failure
    // alike, so the kernel's stack stays balanced. Do not return between the two calls.
    pKernel->PushPackName(ExtractPackName(false));
    FileHeader oHeader;
    const bool bOk = LoadHeader(oFile, oHeader) && Load(oFile, oHeader.iVersion);
    pKernel->PopPackName();
    return bOk;
}

bool ObjectModel::LoadHeader( File &oFile, FileHeader &oHeader )
{
    if (!ReadModelTag(oFile)) return false;
    unsigned int iReserved0 = 0;
    unsigned char iVersion = 0, iReserved1 = 0;
    unsigned short iReserved2 = 0;
    oFile >> iReserved0 >> iVersion >> iReserved1 >> iReserved2;
    // One test covers all four reads, and oHeader is filled only after it, so a file cut short
    // leaves the caller's header unchanged.
    if (oFile.HasReadError())
    {
        Log::WarningF(3, "Trying to load corrupted model file '%s'", sName.GetSafeBuffer());
        return false;
    }
    oHeader.iReserved0 = iReserved0;
    oHeader.iVersion   = iVersion;
    oHeader.iReserved1 = iReserved1;
    oHeader.iReserved2 = iReserved2;
    return true;
}

// Each version test consumes exactly what that version stored, to keep the read position right for
// the next field. A version 3 file holds a dropped word, the stored word, a string, four floats
// and the object section; a version 6 file holds the reference section, the stored word and the
// object section.
bool ObjectModel::Load( File &oFile, uint8_t v )
{
    if (v == 0)
    {
        Log::Warning(3, "Trying to load a model with an unknown file version number");
        return false;
    }
    // A file cut short fails the load with this warning (the factory keeps the model listed).
    const auto Corrupted = [this]( ) {
        Log::WarningF(3, "Trying to load corrupted model file '%s'", sName.GetSafeBuffer());
        return false;
    };
    if (v < 6)
    {
        unsigned int iDropped = 0;
        oFile >> iDropped;
    }
    else if (!SkipReferencedResources(oFile, v)) return Corrupted();
    unsigned int iWord = 0;
    oFile >> iWord;
    iStoredWord = iWord;
    if (v < 4)
    {
        String sDropped;
        oFile.GetBoundedString(sDropped);
    }
    if (v < 5)
    {
        float a[4];
        oFile >> a[0] >> a[1] >> a[2] >> a[3];
    }
    if (!LoadDefaultObject(oFile) || oFile.HasReadError()) return Corrupted();
    CheckIntegrity(true);
    // Old files are brought up to date where they are authored; the player only reads them.
    if (v < 3 && Kernel::GetInstance()->GetMode() == Kernel::kModeAuthoring) SaveToDisk();
    return true;
}

bool ObjectModel::LoadDefaultObject( File &oFile )
{
    if (!oFile.TryBeginReadSection()) return false;
    // An empty section is valid: it is what saving a model without a default object leaves, and no
    // object is created for it.
    if (oFile.GetCurrentSectionSize() != 0 && CreateDefaultObject(Object::kTypeDummy))
    {
        pDefaultObject->Load(oFile);
        // The ID and model link are set after the load, so they override whatever the record
        // brought in.
        pDefaultObject->SetID(0);
        pDefaultObject->SetModel(this);
    }
    oFile.EndReadSection();
    return true;
}

bool ObjectModel::SkipReferencedResources( File &oFile, uint8_t v )
{
    if (v <= 5) return true;
    // Opening and closing the section at once passes over the table, whose content is only needed
    // by ReadReferencedResources.
    if (!oFile.TryBeginReadSection()) return false;
    oFile.EndReadSection();
    return true;
}

bool ObjectModel::ReadReferencedResources( File &oFile, Array<ResourceRef, 0> &aOut )
{
    // This can be called in the middle of a read: the offset is kept, the file is read from its
    // start, and the offset is restored even when the tag or version does not fit.
    const uint32_t iPosition = oFile.GetOffset();
    oFile.Goto(0);
    bool bAdded = false;
    if (ReadModelTag(oFile))
    {
        unsigned int iReserved0 = 0;
        unsigned char iVersion = 0, iReserved1 = 0;
        unsigned short iReserved2 = 0;
        oFile >> iReserved0 >> iVersion >> iReserved1 >> iReserved2;
        if (iVersion > 5 && oFile.TryBeginReadSection())
        {
            unsigned int n = 0;
            oFile >> n;
            const uint32_t iRoom = oFile.GetReadBytesLeft() / kReferenceMinSize;
            // The stored count is capped by the bytes left before it sizes the array. With 23
            // bytes left, at most 23 / 5 = 4 entries can exist, however large the count. The loop
            // tests the room again because real names take more than the minimum.
            if (n > iRoom) n = iRoom;
            aOut.Reserve(n);
            for (uint32_t i = 0; i < n && oFile.GetReadBytesLeft() >= kReferenceMinSize; ++i)
            {
                unsigned char iType = 0;
                String sResource;
                oFile >> iType;
                if (!oFile.GetBoundedString(sResource)) break;
                const ResourceRef oRef(iType, sResource);
                // Duplicates are not added, so the result is false when aOut already held every
                // resource listed.
                if (aOut.AddIfNotPresent(oRef)) bAdded = true;
            }
            oFile.EndReadSection();
        }
    }
    oFile.Goto(iPosition);
    return bAdded;
}

bool ObjectModel::Reload( )
{
    String sPath;
    if (!GetReadPath(sName, sPath)) return false;
    File oFile;
    if (!oFile.OpenForLoad(sPath.GetBuffer(), true)) return false;
    const bool bOk = Load(oFile);
    oFile.Close();
    return bOk;
}

// ------------------------------------------------------------------------------------------------
// Writing

bool ObjectModel::SaveToDisk( )
{
    String sPath;
    if (!GetWritePath(sName, sPath))
    {
        Log::WarningF(3, "Refused to save model '%s': its name leaves the work folder", sName.GetSafeBuffer());
        return false;
    }
    File oFile;
    if (!oFile.OpenForSave(sPath.GetBuffer(), true, kSaveSizeHint)) return false;
    oFile << String("NcP") << (unsigned int)0 << (unsigned char)kFileVersion << (unsigned char)0 << (unsigned short)0;
    const bool bOk = Save(oFile);
    oFile.Close();
    return bOk;
}

bool ObjectModel::Save( File &oFile )
{
    // Loops are cut before writing, so neither the reference table nor the object record is built
    // from a template that contains itself.
    CheckIntegrity(true);
    SaveReferencedResources(oFile);
    oFile << (unsigned int)iStoredWord;
    return SaveDefaultObject(oFile);
}

bool ObjectModel::SaveReferencedResources( File &oFile )
{
    Array<ResourceRef, 0> aRefs;
    if (pDefaultObject) pDefaultObject->SearchReferencedResources(Resource::Type(Object::kTypeAny), aRefs, false, false);
    oFile.BeginWriteSection();
    // The count is written even when it is 0, as it is without a default object, so the section
    // always starts with one.
    oFile << (unsigned int)aRefs.GetCount();
    for (const ResourceRef &r : aRefs)
    {
        const String &s = r.GetName();
        oFile << (unsigned char)r.GetType();
        // The import marker is not stored: "@@ImPOrT@@Door" has 14 characters, and Right(14 - 10)
        // leaves "Door".
        if (s.BeginsBy(ConstString(kImportPrefix))) oFile << s.Right(s.GetLength() - kImportPrefixLength);
        else oFile << s;
    }
    oFile.EndWriteSection();
    return true;
}

bool ObjectModel::SaveDefaultObject( File &oFile )
{
    oFile.BeginWriteSection();
    if (pDefaultObject == nullptr)
    {
        Log::WarningF(3, "Trying to save model '%s' without default object", sName.GetSafeBuffer());
        // The section is closed even on this failure, so the file keeps its structure and reads
        // back as having no object.
        oFile.EndWriteSection();
        return false;
    }
    Object *p = pDefaultObject;
    p->SetID(0);
    // This extra reference keeps the object alive while its model link is taken off and put back.
    p->AddRef();
    // Written detached, so that the record holds the whole object rather than a link to this model.
    p->SetModelLink(nullptr);
    p->GetTransform().Invalidate();
    p->OnModelChanged();
    const bool bOk = p->Save(oFile);
    // The link is restored whether or not the save succeeded; returning earlier would leave the
    // template detached.
    p->SetModel(this);
    p->Release();
    oFile.EndWriteSection();
    return bOk;
}

// ------------------------------------------------------------------------------------------------
// Copies and searches

bool ObjectModel::Copy( const ObjectModel &oOther )
{
    bReady      = oOther.bReady;
    iStoredWord = oOther.iStoredWord;
    sName       = oOther.sName;
    // Name, stored word and ready flag are copied by now, but not the reference count. With no
    // source object, this model keeps the default object it has.
    if (oOther.pDefaultObject == nullptr) return true;
    if (!CreateDefaultObject(oOther.pDefaultObject->GetType())) return false;
    return pDefaultObject->Copy(*oOther.pDefaultObject, false);
}

bool ObjectModel::SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool ) const
{
    if (pDefaultObject == nullptr) return false;
    // The last parameter is ignored: false is passed on whatever the caller gave.
    return pDefaultObject->SearchReferencedResources(eType, aOut, bOnlyModified, false);
}

bool ObjectModel::SearchReferencedObjectModels( uint32_t iType, Array<ObjectModel *, 0> &aOut ) const
{
    if (pDefaultObject == nullptr) return false;
    return pDefaultObject->SearchReferencedObjectModels(iType, aOut);
}

}} // namespace Corvane::EngineCore
