#pragma once
// Shared by the resource file fuzz targets: a scratch work folder holding the "Resources"
// sub-folders of the given resource types, a resource factory, and the kernel pointed at both for
// the sandbox's lifetime. Plus the small file helpers that the targets use to stage their input.

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "ScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

namespace ResourceFuzz {

using namespace Corvane::EngineCore;

class Sandbox
{
public:
    explicit Sandbox( std::initializer_list<uint32_t> aTypes )
    {
        sRoot = FuzzSupport::MakeScratchFolder("velmo-resfuzz");
        if (sRoot.empty()) return;
        for (uint32_t t : aTypes) std::filesystem::create_directories(Folder(t));
        pPrevious = Kernel::GetInstance()->pResourceFactory;
        Kernel::GetInstance()->pResourceFactory = &oFactory;
        Kernel::GetInstance()->SetWorkPath(String(sRoot.c_str()));
    }
    ~Sandbox( )
    {
        if (sRoot.empty()) return;
        Kernel::GetInstance()->pResourceFactory = pPrevious;
        std::error_code e;
        std::filesystem::remove_all(sRoot, e);
    }
    Sandbox( const Sandbox & ) = delete;
    Sandbox &operator=( const Sandbox & ) = delete;

    bool IsReady( ) const { return !sRoot.empty(); }

    // The folder of a resource type, with its trailing '/'.
    std::string Folder( uint32_t iType ) const
    {
        return sRoot + "/Resources/" + oFactory.GetDirectory(iType).GetSafeBuffer();
    }
    // The file that the factory reads for resource pName of the type (first extension).
    std::string Path( uint32_t iType, const char *pName ) const
    {
        return Folder(iType) + pName + "." + oFactory.GetExtension(iType, 0).GetSafeBuffer();
    }

    std::string      sRoot;
    ResourceFactory  oFactory;
    ResourceFactory *pPrevious = nullptr; // the kernel's own factory, given back on exit
};

inline bool WriteAll( const std::string &sPath, const void *p, size_t n )
{
    FILE *f = std::fopen(sPath.c_str(), "wb");
    if (f == nullptr) return false;
    const bool bOK = n == 0 || std::fwrite(p, 1, n, f) == n;
    return std::fclose(f) == 0 && bOK;
}

inline std::string ReadAll( const std::string &sPath )
{
    std::ifstream f(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

} // namespace ResourceFuzz
