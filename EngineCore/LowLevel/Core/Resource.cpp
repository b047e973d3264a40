#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

namespace Corvane { namespace EngineCore {

Resource::~Resource( )
{
    // Persistent: leave the table of the type (only an entry that is this resource) and report the
    // unload; temporary: leave the temporary list.
    if (ResourceFactory *pFactory = GetFactory())
    {
        if (IsPersistant()) pFactory->RemovePersistantResource(this);
        else if (bListedTemporary) pFactory->RemoveTemporaryResource(this);
    }
    sName.Empty();
}

String Resource::ExtractPackName( bool bDropSlash ) const
{
    String s;
    uint32_t i = sName.GetLength();
    while (i > 0 && sName.GetAt(i - 1) != '/') --i;
    if (i == 0) return s;
    const uint32_t n = bDropSlash ? i - 1 : i;
    if (n) s.AddData(n, sName.GetBuffer());
    return s;
}

String Resource::ExtractRealName( ) const
{
    uint32_t i = sName.GetLength();
    while (i > 0 && sName.GetAt(i - 1) != '/') --i;
    if (i == 0) return sName;
    String s;
    if (i < sName.GetLength()) s.AddData(sName.GetLength() - i, sName.GetBuffer() + i);
    return s;
}

bool Resource::OpenForLoad( File &oFile, bool bBinary, const char *pExtension, bool bSkipAlternativePath )
{
    if (sName.IsEmpty())
    {
        Log::Warning(3, "Trying to load a resource file with an empty name");
        return false;
    }
    ResourceFactory *pFactory = GetFactory();
    if (pFactory == nullptr) return false;
    // The name comes from packs and scripts: it must stay below the work path.
    if (!FileUtils::IsConfinedName(sName.GetBuffer(), sName.GetLength()))
    {
        Log::WarningF(3, "Refusing resource file name '%s'", sName.GetSafeBuffer());
        return false;
    }

    // Pack part (up to and with the last "/") in front of the root folder, base name after the type folder.
    String sPrefix = ExtractPackName(false);
    String sBase = ExtractRealName();
    if (sBase.IsEmpty()) sBase = sName;
    String sTail = pFactory->GetRootDirectory();
    sTail += pFactory->GetDirectory(eType);
    sTail += sBase;
    sTail += '.';
    if (pExtension) sTail += pExtension;
    else sTail += pFactory->GetExtension(eType, 0);

    const Kernel *pKernel = Kernel::GetInstance();
    String sPath;
    if (pKernel->HasAlternativeWorkPath() && !bSkipAlternativePath)
    {
        String sAlternative = pKernel->GetAlternativeWorkPath();
        sAlternative += sPrefix;
        sAlternative += sTail;
        if (FileUtils::FileExists(sAlternative)) sPath = sAlternative;
    }
    if (sPath.IsEmpty())
    {
        sPath = pKernel->GetWorkPath();
        sPath += sPrefix;
        sPath += sTail;
    }

    if (!oFile.OpenForLoad(sPath.GetSafeBuffer(), bBinary, "", false, nullptr, eType == kTypeMovie))
    {
        Log::WarningF(3, "Cannot open resource file '%s' for load", sPath.GetSafeBuffer());
        return false;
    }
    // A file that holds nothing fails without a message, unless it is streamed and its bytes are
    // on their way (a size is known): the movie that reads it tries again later.
    oFile.LockStream(true);
    const bool bEmpty = oFile.GetStream().GetDataSize() == 0 && !(oFile.IsStreaming() && oFile.GetFileSize() > 0);
    oFile.LockStream(false);
    if (bEmpty)
    {
        oFile.Close();
        return false;
    }
    return true;
}

// Text resources read their one file from the work path only. False when there is no factory, or
// (with a warning) when the name is empty or would climb out of the work path: names come from
// packs and scripts.
bool Resource::BuildWorkFilePath( String &sPath ) const
{
    const ResourceFactory *pFactory = GetFactory();
    if (pFactory == nullptr) return false;
    const char *pName = sName.GetSafeBuffer();
    const uint32_t n = sName.GetLength();
    if (n == 0 || !FileUtils::IsConfinedName(pName, n))
    {
        Log::WarningF(3, "Refusing resource file name '%s'", pName);
        return false;
    }
    uint32_t iSlash = n;
    while (iSlash > 0 && pName[iSlash - 1] != '/') --iSlash;
    sPath = Kernel::GetInstance()->GetWorkPath();
    if (iSlash) sPath.AddData(iSlash, pName);
    sPath += pFactory->GetRootDirectory();
    sPath += pFactory->GetDirectory(eType);
    if (n > iSlash) sPath.AddData(n - iSlash, pName + iSlash);
    sPath += '.';
    sPath += pFactory->GetExtension(eType, 0);
    return true;
}

bool Resource::CheckHeader( File &oFile, uint8_t &iVersion, uint8_t iSupportedVersion )
{
    // The tag is three letters: a longer length is refused without reading its bytes. A file that
    // ends before the version byte has no header either.
    String sTag;
    oFile.GetSecureString(sTag, 3);
    unsigned char c = 0;
    oFile >> c;
    if ((!(sTag == "NcX") && !(sTag == "NcI") && !(sTag == "NcP")) || oFile.HasReadError())
    {
        Log::WarningF(3, "Trying to load corrupted resource file '%s'", sName.GetSafeBuffer());
        return false;
    }
    iVersion = c;
    if (iVersion > iSupportedVersion)
        Log::WarningF(3, "Trying to load resource file '%s' which has been saved in a more recent format", sName.GetSafeBuffer());
    return true;
}

bool Resource::OpenForLoadAndCheckHeader( File &oFile, uint8_t &iVersion, uint8_t iSupportedVersion )
{
    if (!OpenForLoad(oFile, true, nullptr, false)) return false;
    return CheckHeader(oFile, iVersion, iSupportedVersion);
}

bool Resource::OpenForSaveAndSaveHeader( File &oFile, uint8_t iVersion )
{
    if (!OpenForSave(oFile, true)) return false;
    oFile << String("NcX") << (unsigned char)iVersion;
    return true;
}

void Resource::SetName( const String &s )
{
    // The factory counts the names of its temporary resources: it sees the old name leave.
    if (bListedTemporary)
        if (ResourceFactory *pFactory = GetFactory()) pFactory->OnTemporaryResourceRenamed(this, s);
    sName = s;
}

Resource &Resource::operator=( const Resource &o )
{
    if (&o == this) return *this;
    RefCounter::operator=(o);
    Resource::SetName(o.sName);
    eType = o.eType;
    iFlags = o.iFlags;
    return *this;
}

ResourceFactory *Resource::GetFactory( )
{
    return Kernel::GetInstance()->pResourceFactory;
}

bool Resource::SearchReferencedResources( Type, Array<ResourceRef, 0> &, bool, bool ) const
{
    return false;
}

bool Resource::OpenForSave( File &oFile, bool bBinary )
{
    if (sName.IsEmpty())
    {
        Log::Warning(3, "Trying to save a resource with no file name");
        return false;
    }
    if (!CanBeSaved())
    {
        Log::Warning(3, "Trying to save a resource that cannot be saved");
        return false;
    }
    String sPath;
    if (!BuildSaveFilePath(sPath)) return false;
    return oFile.OpenForSave(sPath.GetSafeBuffer(), bBinary, 1048576);
}

bool Resource::BuildSaveFilePath( String &sPath ) const
{
    const ResourceFactory *pFactory = GetFactory();
    if (pFactory == nullptr) return false;
    // The name comes from packs and scripts: it must stay below the type's folder.
    String sFolder = Kernel::GetInstance()->GetWorkPath();
    sFolder += pFactory->GetRootDirectory();
    sFolder += pFactory->GetDirectory(eType);
    if (!FileUtils::JoinConfined(sFolder, GetNameForSave(), sPath))
    {
        Log::WarningF(3, "Refusing resource file name '%s'", sName.GetSafeBuffer());
        return false;
    }
    sPath += '.';
    sPath += pFactory->GetExtension(eType, 0);
    return true;
}

}} // namespace Corvane::EngineCore
