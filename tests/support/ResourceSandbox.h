#pragma once
// A resource factory of its own for one test, over a temporary work folder: the kernel points at
// both while the sandbox lives and gets its former factory, work path and mode back afterwards.
// Warnings logged meanwhile are collected.

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "support/TempTree.h"

#include <string>
#include <vector>

namespace VelmoTest {

class ResourceSandbox
{
public:
    explicit    ResourceSandbox ( Corvane::EngineCore::Kernel::Mode eMode = Corvane::EngineCore::Kernel::kModeClient );
               ~ResourceSandbox ( );
                ResourceSandbox ( const ResourceSandbox & )     = delete;
    ResourceSandbox &operator=  ( const ResourceSandbox & )     = delete;

    Corvane::EngineCore::ResourceFactory &Factory( )            { return oFactory; }
    TempTree   &Tree            ( )                             { return oTree; }
    // Writes the file of a resource: work path + pack part + "Resources/" + type folder + base name + extension
    std::string AddResourceFile ( uint32_t iType, const std::string &sName, const std::string &sBytes );
    std::string ReadResourceFile( uint32_t iType, const std::string &sName ) const; // where Save puts it
    uint32_t    LoadedCount     ( ) const;                      // persistent and temporary resources

    static std::vector<std::string> aWarnings;

private:
    TempTree                                oTree;
    Corvane::EngineCore::ResourceFactory    oFactory;
    Corvane::EngineCore::ResourceFactory   *pOldFactory;
    Corvane::EngineCore::String             sOldWorkPath;
    Corvane::EngineCore::Kernel::Mode       eOldMode;
};

} // namespace VelmoTest
