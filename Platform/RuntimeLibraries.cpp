/*
 * Keeps a process-wide table from library names to function pointers and hands out its entries as
 * handles. Register fills an entry, Load returns its address, GetProcAddress searches its exports
 * and Free lowers its load count. Entries outlive Unregister, so handles stay usable as pointers.
 * Nothing here locks.
 */
#include "Platform/RuntimeLibraries.h"

#include <map>
#include <string>

namespace Corvane { namespace EngineCore {

namespace {

struct Library
{
    std::map<std::string, void *>   oExports;
    bool                            bRegistered = false;
    uint32_t                        iLoaded     = 0;
    uint32_t                        iAttempts   = 0;
};

// Entries are never erased, so a handle (the entry's address) stays valid
std::map<std::string, Library> &Libraries( )
{
    // Built on the first call, so static initialisers elsewhere can register safely in any order.
    static std::map<std::string, Library> o;
    return o;
}

} // namespace

void RuntimeLibraries::Register( const char *pLibrary, std::initializer_list<Export> aExports )
{
    if (pLibrary == nullptr) return;
    Library &l = Libraries()[pLibrary];
    // Old exports go first; if a name occurs twice in the list, the last one wins.
    l.oExports.clear();
    for (const Export &e : aExports)
        if (e.pName != nullptr && e.pFunction != nullptr) l.oExports[e.pName] = e.pFunction;
    l.bRegistered = true;
}

void RuntimeLibraries::Unregister( const char *pLibrary )
{
    auto it = pLibrary ? Libraries().find(pLibrary) : Libraries().end();
    if (it == Libraries().end()) return;
    // The entry itself stays: a handle still held finds no functions, and its Free still counts.
    it->second.oExports.clear();
    it->second.bRegistered = false;
}

void RuntimeLibraries::UnregisterAll( )
{
    for (auto &e : Libraries()) { e.second.oExports.clear(); e.second.bRegistered = false; e.second.iLoaded = 0; e.second.iAttempts = 0; }
}

void *RuntimeLibraries::Load( const char *pLibrary )
{
    if (pLibrary == nullptr) return nullptr;
    // Creates the entry for an unknown name, so that refused attempts are counted too.
    Library &l = Libraries()[pLibrary];
    ++l.iAttempts;
    if (!l.bRegistered) return nullptr;
    ++l.iLoaded;
    return &l;
}

void *RuntimeLibraries::GetProcAddress( void *hLibrary, const char *pFunction )
{
    if (hLibrary == nullptr || pFunction == nullptr) return nullptr;
    // The cast is unchecked: only pointers returned by Load may come in.
    const Library &l = *static_cast<Library *>(hLibrary);
    auto it = l.oExports.find(pFunction);
    return it != l.oExports.end() ? it->second : nullptr;
}

void RuntimeLibraries::Free( void *hLibrary )
{
    if (hLibrary == nullptr) return;
    Library &l = *static_cast<Library *>(hLibrary);
    // After UnregisterAll has zeroed the count, a late Free leaves it at 0 instead of wrapping
    // round.
    if (l.iLoaded > 0) --l.iLoaded;
}

uint32_t RuntimeLibraries::GetLoadedCount( const char *pLibrary )
{
    // Uses find, since asking must not add an entry.
    auto it = pLibrary ? Libraries().find(pLibrary) : Libraries().end();
    return it != Libraries().end() ? it->second.iLoaded : 0;
}

uint32_t RuntimeLibraries::GetAttemptCount( const char *pLibrary )
{
    auto it = pLibrary ? Libraries().find(pLibrary) : Libraries().end();
    return it != Libraries().end() ? it->second.iAttempts : 0;
}

}} // namespace Corvane::EngineCore
