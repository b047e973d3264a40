#pragma once
// An empty scratch work folder for the kernel, removed again on exit: names met in a fuzz input look
// there and find nothing.

#include "EngineCore/Kernel/Kernel.h"
#include "ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace FuzzSupport {

struct ScratchWorkPath
{
    std::string sRoot;
    ScratchWorkPath( )
    {
        sRoot = FuzzSupport::MakeScratchFolder("velmo-objfuzz");
        if (!sRoot.empty()) Corvane::EngineCore::Kernel::GetInstance()->SetWorkPath(Corvane::EngineCore::String(sRoot.c_str()));
    }
    ~ScratchWorkPath( )
    {
        std::error_code e;
        if (!sRoot.empty()) std::filesystem::remove_all(sRoot, e);
    }
};

} // namespace FuzzSupport
