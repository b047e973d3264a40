/*
 * Gives each TempTree its own directory under the system's temporary folder and does the file work
 * below it, with relative names resolved through Path.
 */
#include "support/TempTree.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace VelmoTest {

TempTree::TempTree( )
{
    // The process id separates test programs running at once, the counter separates trees within
    // one process.
    static std::atomic<unsigned> iCounter { 0 };
    const fs::path p = fs::temp_directory_path() / ("velmo_tree_" + std::to_string(::getpid()) + "_" + std::to_string(iCounter++));
    fs::remove_all(p);
    fs::create_directories(p);
    sRoot = p.string();
}

TempTree::~TempTree( )
{
    // The overload with an error_code reports a failed removal there instead of throwing out of
    // the destructor.
    std::error_code e;
    fs::remove_all(sRoot, e);
}

std::string TempTree::AddFile( const std::string &sRelative, const std::string &sContent )
{
    const fs::path p = Path(sRelative);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << sContent;
    return p.string();
}

std::string TempTree::AddFolder( const std::string &sRelative )
{
    fs::create_directories(Path(sRelative));
    return Path(sRelative);
}

std::string TempTree::Read( const std::string &sRelative ) const
{
    std::ifstream f(Path(sRelative), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool TempTree::Exists( const std::string &sRelative ) const
{
    std::error_code e;
    // symlink_status doesn't follow links, so a dangling link counts as existing.
    return fs::symlink_status(Path(sRelative), e).type() != fs::file_type::not_found;
}

} // namespace VelmoTest
