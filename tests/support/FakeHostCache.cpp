/*
 * Backs the plain function callbacks of Kernel and File with an in-memory map of files and a text
 * log of calls. The hooks are registered with a null user pointer, so they find the fake through
 * one file-scope pointer. Only one instance can therefore live at a time: a second would take over
 * the pointer, and destroying either removes the hooks for both.
 */
#include "support/FakeHostCache.h"

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/String.h"

using namespace Corvane::EngineCore;

namespace VelmoTest {

namespace {

FakeHostCache *pCache = nullptr;

std::string N( const String &s ) { return s.GetSafeBuffer(); }
// A name without a slash comes back whole, because npos + 1 wraps to 0; "a/b.txt" gives "b.txt".
std::string Leaf( const String &s ) { const std::string t = N(s); return t.substr(t.rfind('/') + 1); }
void Note( const std::string &s ) { pCache->sCalls += (pCache->sCalls.empty() ? "" : " | ") + s; }
bool IsTemporary( const String &s ) { return Leaf(s).size() > 4 && N(s).find("Corvane@@Cache@@Temp/") != std::string::npos; }
std::string Short( const String &s ) { return IsTemporary(s) ? "T" : N(s); }

bool OnCreate( const String &sName, const Buffer &o, void * )
{
    Note("create " + Short(sName));
    // The empty literal stands in for a null data pointer, which assign does not accept. An
    // existing file of the same name is replaced.
    pCache->aFiles[Leaf(sName)].assign(reinterpret_cast<const char *>(o.GetData(0)) ? reinterpret_cast<const char *>(o.GetData(0)) : "", o.GetDataSize());
    return true;
}
// The request is logged even when no such file exists; only the result tells the difference.
bool OnDelete( const String &sName, void * )    { Note("delete " + Short(sName)); return pCache->aFiles.erase(Leaf(sName)) > 0; }
bool OnSend( const String &sName, const String &sURI, void * ) { Note("send " + Short(sName) + " " + N(sURI)); return true; }
void OnAdd( const String &sName, const String &sURI, const String &sHeader, bool bStream, void * )
{
    Note("add " + Short(sName) + " " + N(sURI) + " [" + N(sHeader) + "]" + (bStream ? " stream" : ""));
}
float OnStatus( const String &sName, void * )     { Note("status " + Short(sName)); return pCache->fStatus; }
float OnSendStatus( const String &sName, void * ) { Note("send status " + Short(sName)); return pCache->fSendStatus; }
bool OnOpen( String &sPath, Buffer &oStream, float &fProgress, uint32_t &, uint32_t &iSize, void * )
{
    const auto it = pCache->aFiles.find(Leaf(sPath));
    // An unknown name returns before Note, so a failed open leaves no trace in the log.
    if (it == pCache->aFiles.end()) return false;
    Note("open " + Short(sPath));
    oStream.Empty(false);
    if (!it->second.empty()) oStream.AddData(uint32_t(it->second.size()), it->second.data());
    iSize = uint32_t(it->second.size());
    fProgress = 1.0f;
    return true;
}

void SetHooks( bool bOn )
{
    Kernel &k = *Kernel::GetInstance();
    k.SetCacheCreateFileCallback(bOn ? OnCreate : nullptr, nullptr);
    k.SetCacheDeleteFileCallback(bOn ? OnDelete : nullptr, nullptr);
    k.SetCacheSendFileCallback(bOn ? OnSend : nullptr, nullptr);
    k.SetCacheAddFileCallback(bOn ? OnAdd : nullptr, nullptr);
    k.SetCacheGetFileStatusCallback(bOn ? OnStatus : nullptr, nullptr);
    k.SetCacheGetFileSendStatusCallback(bOn ? OnSendStatus : nullptr, nullptr);
    File::SetOpenCacheFileCallback(bOn ? OnOpen : nullptr, nullptr);
}

} // namespace

FakeHostCache::FakeHostCache( )     { pCache = this; SetHooks(true); }
// The hooks come out first, since they use pCache without a null check.
FakeHostCache::~FakeHostCache( )    { SetHooks(false); pCache = nullptr; }

std::string FakeHostCache::TakeCalls( )
{
    std::string s;
    s.swap(sCalls);
    return s;
}

std::string FakeHostCache::Sent( ) const
{
    return aFiles.size() == 1 ? aFiles.begin()->second : std::string("<files>");
}

void FakeHostCache::Fill( const std::string &s )
{
    // Changes existing entries only, so the files must have been created beforehand.
    for (auto &f : aFiles) f.second = s;
}

} // namespace VelmoTest
