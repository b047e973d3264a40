// vlmpak: builds game packs from a folder, lists them and extracts entries.
#include "EngineCore/LowLevel/Core/Log.h"
#include "tools/lib/PakTool.h"

#include <cstdio>

namespace {

void PrintWarning( int, const char *p )
{
    std::fprintf(stderr, "%s\n", p);
}

} // namespace

int main( int argc, char **argv )
{
    Corvane::EngineCore::Log::SetWarningCallback(PrintWarning);
    return Corvane::Tools::PakTool::Run(argc, argv, stdout, stderr);
}
