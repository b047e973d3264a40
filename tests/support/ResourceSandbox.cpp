/*
 * Points the one shared kernel at this object's own factory, folder and mode, and puts the former
 * values back at destruction. File names are built from the folder and extension the factory gives
 * for a type. The warning list is static, so a new sandbox empties what an earlier one collected.
 */
#include "support/ResourceSandbox.h"
#include "EngineCore/LowLevel/Core/Log.h"

using namespace Corvane::EngineCore;

namespace VelmoTest {

std::vector<std::string> ResourceSandbox::aWarnings;

namespace {
void OnWarning( int, const char *p ) { ResourceSandbox::aWarnings.push_back(p); }
}

ResourceSandbox::ResourceSandbox( Kernel::Mode eMode )
{
    Kernel *k = Kernel::GetInstance();
    pOldFactory = k->pResourceFactory;
    sOldWorkPath = k->GetWorkPath();
    eOldMode = k->eMode;
    k->pResourceFactory = &oFactory;
    k->SetWorkPath(String(oTree.Root().c_str()));
    k->eMode = eMode;
    aWarnings.clear();
    Log::SetWarningCallback(OnWarning);
}

ResourceSandbox::~ResourceSandbox( )
{
    Log::SetWarningCallback(nullptr);
    Kernel *k = Kernel::GetInstance();
    // Done in the body, because oFactory is destroyed right after it and the kernel must not keep
    // pointing there.
    k->pResourceFactory = pOldFactory;
    k->SetWorkPath(sOldWorkPath);
    k->eMode = eOldMode;
}

std::string ResourceSandbox::AddResourceFile( uint32_t iType, const std::string &sName, const std::string &sBytes )
{
    const size_t iSlash = sName.rfind('/');
    // The last slash ends the pack part and stays with it: "A/B/Rock" gives "A/B/" and "Rock".
    const std::string sPack = iSlash == std::string::npos ? std::string() : sName.substr(0, iSlash + 1);
    const std::string sBase = iSlash == std::string::npos ? sName : sName.substr(iSlash + 1);
    return oTree.AddFile(sPack + "Resources/" + oFactory.GetDirectory(iType).GetSafeBuffer() + sBase + "."
                         + oFactory.GetExtension(iType, 0).GetSafeBuffer(), sBytes);
}

std::string ResourceSandbox::ReadResourceFile( uint32_t iType, const std::string &sName ) const
{
    // Unlike AddResourceFile, no pack part is split off: the whole name follows the type folder.
    return oTree.Read(std::string("Resources/") + oFactory.GetDirectory(iType).GetSafeBuffer() + sName + "."
                      + oFactory.GetExtension(iType, 0).GetSafeBuffer());
}

uint32_t ResourceSandbox::LoadedCount( ) const
{
    return oFactory.GetLoadedPersistantResourceCount() + oFactory.GetLoadedTemporaryResourceCount();
}

} // namespace VelmoTest
