/*
 * Turns a name received from outside into an absolute path with its links resolved, allows it only
 * below one of the configured folders, and then works on it through descriptors opened without
 * following links. Names go through Check, which decodes and normalises them, compares them with
 * the cache, work and pack folders and fills sResolved; the operations then open that path or its
 * parent folder. The cache and pack roots are shared static texts that a mutex guards while Check
 * copies them. A refusal is logged once and returned as kRefused, while an allowed name that can't
 * be opened or read gives kMissing. Descriptors opened inside an operation are closed there,
 * except the ones OpenFile and OpenResolved hand to their caller.
 */
#include "EngineCore/LowLevel/Core/FileConfinement.h"

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/ConstString.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "Platform/Posix/FileSystem_Posix.h"

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int       kCategory       = 0;
constexpr uint32_t  kShownLength    = 256;                          // of a refused name in the log

const char kOutside[]   = "is outside the allowed folders";
const char kNotAFile[]  = "is not a regular file";
const char kNotAFolder[]= "is not a folder";

std::mutex oRootsLock;                                              // the roots' texts
FileConfinement::CheckedHook pCheckedHook = nullptr;
void *pCheckedUser = nullptr;

// Function-local statics are built on first use, so a root can be set while other global objects
// are still being constructed.
String &CacheRoot( )    { static String s; return s; }
String &PackRoot( )     { static String s; return s; }

// The name as given, short and printable, inside one warning
void Refuse( const String &sName, const char *pWhy )
{
    std::string s;
    const uint32_t n = sName.GetLength();
    for (uint32_t i = 0; i < n && i < kShownLength; ++i)
    {
        // The cast to unsigned keeps bytes from 0x80 up, such as UTF-8 sequences, out of the
        // control range. Control characters turn into '?', so a name holding a newline can't break
        // the warning over two log lines.
        const uint8_t c = uint8_t(sName.GetAt(i));
        s += (c < 0x20 || c == 0x7F) ? '?' : char(c);
    }
    // A name of 300 characters is logged as its first 256 followed by the dots.
    if (n > kShownLength) s += "...";
    Log::WarningF(kCategory, "Local file '%s' %s", s.c_str(), pWhy);
}

int HexValue( char c )
{
    // Or-ing 0x20 folds upper case to lower: 'F' becomes 'f' and gives 15. Anything that is no hex
    // digit gives -1, which Check uses to leave a malformed escape as plain text.
    if (c >= '0' && c <= '9') return c - '0';
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
    return -1;
}

// Absolute, links resolved where the path exists, the rest normalised; empty when that fails
std::string Canonical( const std::string &s )
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // Made absolute first, as weakly_canonical may leave a path relative when none of its
    // components exist, and the later prefix test needs absolute texts on both sides.
    const fs::path a = fs::absolute(fs::path(s), ec);
    if (ec) return std::string();
    const fs::path p = fs::weakly_canonical(a, ec);
    if (ec) return std::string();
    // lexically_normal keeps a trailing slash, so "/a/b/" is cut to "/a/b" by the loop below.
    // IsBelow expects roots in that form; the size test leaves "/" itself alone.
    std::string r = p.lexically_normal().string();
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    return r;
}

bool Exists( const std::string &s )
{
    // With an error_code the query doesn't throw; a path that can't be examined counts as not
    // there.
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(s), ec);
}

// A name for a file must not name a folder, nor one for a folder a file (when there is something)
const char *Mismatch( const std::string &s, FileConfinement::Access e )
{
    std::error_code ec;
    const std::filesystem::file_status o = std::filesystem::status(std::filesystem::path(s), ec);
    // A path that doesn't exist yet is no mismatch, otherwise no new file could be written. The
    // open that follows reports the missing one.
    if (ec || !std::filesystem::exists(o)) return nullptr;
    if (e == FileConfinement::kList) return std::filesystem::is_directory(o) ? nullptr : kNotAFolder;
    // Stricter than "not a folder": devices, pipes and sockets are turned down for file access as
    // well.
    return std::filesystem::is_regular_file(o) ? nullptr : kNotAFile;
}

void Report( const String &sName, const char *pWhy, bool bReport )
{
    if (bReport) Refuse(sName, pWhy);
}

// The check passed: the kind of what the name found, then the test seam
bool Checked( const String &sName, const std::string &sPath, FileConfinement::Access e, String &sResolved, bool bReport )
{
    if (const char *pWhy = Mismatch(sPath, e)) { Report(sName, pWhy, bReport); return false; }
    // Set only once the kind matches, so a refused name leaves the caller's string as it was.
    sResolved = String(sPath.c_str());
    if (pCheckedHook) pCheckedHook(sPath.c_str(), pCheckedUser);
    return true;
}

std::string Slashed( const String &s )
{
    // Roots may be given with either kind of slash; they are brought to the form that Canonical
    // and IsBelow work on.
    std::string r(s.GetSafeBuffer());
    for (char &c : r) if (c == '\\') c = '/';
    return r;
}

// Under the pack's folder only plain relative names: no "..", nothing starting with "."
bool IsPlainRelative( const std::string &s )
{
    size_t i = 0;
    while (i <= s.size())
    {
        const size_t j = s.find('/', i) == std::string::npos ? s.size() : s.find('/', i);
        // Looks at the first character of each component: "a/../b", "a/./b" and ".x/b" fail, while
        // "a..b/c" passes. Empty components, as in "a//b", are skipped because j equals i there.
        if (j > i && s[i] == '.') return false;
        // After the last component j is s.size(), so i becomes one more than the size and ends the
        // loop.
        i = j + 1;
    }
    return true;
}

bool IsBelow( const std::string &sPath, const std::string &sRoot, bool bRootItself )
{
    // An empty root or "/" never contains anything here; otherwise a root that failed to resolve,
    // or the file system's root, would admit every path.
    if (sRoot.size() < 2 || sPath.empty()) return false;
    if (sPath == sRoot) return bRootItself;
    // The slash test keeps siblings out: "/data/workshop/a" starts with "/data/work", but its
    // character at index 10 is 's', not '/'. Both texts must come from Canonical for this
    // comparison to mean anything.
    return sPath.size() > sRoot.size() + 1 && sPath.compare(0, sRoot.size(), sRoot) == 0 && sPath[sRoot.size()] == '/';
}

// The path's folder and last name
void Split( const std::string &s, std::string &sFolder, std::string &sName )
{
    // Needs a path with at least one slash, which a resolved path has. "/a" gives the folder "/"
    // and the name "a"; "/a/b" gives "/a" and "b".
    const size_t i = s.rfind('/');
    sFolder = i == 0 ? std::string("/") : s.substr(0, i);
    sName = s.substr(i + 1);
}

// Sorts the error of a failed step into refused or missing. The caller passes the errno it took
// right after that step. ELOOP means that a link was met where none may be followed, and is logged
// as outside the folders; a wrong kind of file is refused too. Everything else, such as ENOENT or
// EACCES, becomes kMissing without a warning.
FileConfinement::Result Failed( const String &sName, int iError, bool bFolder )
{
    if (iError == ELOOP) { Refuse(sName, kOutside); return FileConfinement::kRefused; }
    if (!bFolder && (iError == EISDIR || iError == EINVAL)) { Refuse(sName, kNotAFile); return FileConfinement::kRefused; }
    if (bFolder && iError == ENOTDIR) { Refuse(sName, kNotAFolder); return FileConfinement::kRefused; }
    return FileConfinement::kMissing;
}

} // namespace

void FileConfinement::SetCacheFolder( const String &sFolder )
{
    std::lock_guard<std::mutex> oGuard(oRootsLock);
    // Kept as given and resolved anew by each Check, so a folder created later, or a link in its
    // path that changes, is taken into account.
    CacheRoot() = sFolder;
}

void FileConfinement::SetPackFolder( const String &sFolder )
{
    std::lock_guard<std::mutex> oGuard(oRootsLock);
    PackRoot() = sFolder;
}

const String &FileConfinement::GetCacheFolder( )    { return CacheRoot(); }
const String &FileConfinement::GetPackFolder( )     { return PackRoot(); }

void FileConfinement::SetCheckedHook( CheckedHook p, void *pUser )
{
    pCheckedHook = p;
    pCheckedUser = pUser;
}

bool FileConfinement::IsFileAddress( const String &sName )
{
    static const char kScheme[] = "file://";
    if (sName.GetLength() < 7) return false;
    // Only the four letters are folded to lower case; "://" must match exactly.
    for (uint32_t i = 0; i < 7; ++i)
        if ((sName.GetAt(i) | (i < 4 ? 0x20 : 0)) != kScheme[i]) return false;
    return true;
}

String FileConfinement::ToAddress( const String &sPath )
{
    String s("file://");
    for (uint32_t i = 0; i < sPath.GetLength(); ++i)
    {
        if (sPath.GetAt(i) == '%') s += "%25";
        else s += sPath.GetAt(i);
    }
    return s;
}

bool FileConfinement::Resolve( const String &sName, Access e, String &sResolved, bool bReport )
{
    return Check(sName, sName, e, sResolved, bReport);
}

// Does the whole check for Resolve and OpenFile. sName is what gets resolved and sShown appears
// only in warnings. An empty name returns false without a log entry, and the callers turn that
// case into kMissing.
bool FileConfinement::Check( const String &sName, const String &sShown, Access e, String &sResolved, bool bReport )
{
    const uint32_t n = sName.GetLength();
    if (n == 0) return false;
    if (n > kMaxNameLength) { Report(sShown, kOutside, bReport); return false; }

    // The local path: an address loses its scheme and has its escapes decoded
    std::string sPath;
    const bool bAddress = IsFileAddress(sName);
    for (uint32_t i = bAddress ? 7 : 0; i < n; ++i)
    {
        const char c = sName.GetAt(i);
        // Only addresses are decoded, and only once: "%41" gives 'A', while "%2541" gives the text
        // "%41". An incomplete or malformed escape stays as written.
        if (bAddress && c == '%' && i + 2 < n && HexValue(sName.GetAt(i + 1)) >= 0 && HexValue(sName.GetAt(i + 2)) >= 0)
        {
            sPath += char(HexValue(sName.GetAt(i + 1)) * 16 + HexValue(sName.GetAt(i + 2)));
            i += 2;
        }
        else sPath += c == '\\' ? '/' : c;
    }
    bool bPlain = !sPath.empty();
    for (const char c : sPath) bPlain = bPlain && uint8_t(c) >= 0x20 && uint8_t(c) != 0x7F;
    // A drive prefix names nothing here: never a file below the work folder by accident
    if (sPath.size() >= 2 && sPath[1] == ':' && ((sPath[0] | 0x20) >= 'a' && (sPath[0] | 0x20) <= 'z')) bPlain = false;
    if (!bPlain) { Report(sShown, kOutside, bReport); return false; }

    std::string sCache, sPack;
    {
        // Only the copies are made under the lock; the file system calls below run without it.
        std::lock_guard<std::mutex> oGuard(oRootsLock);
        sCache = Slashed(CacheRoot());
        sPack = Slashed(PackRoot());
    }
    const Kernel *k = Kernel::GetInstance();
    const std::string sWork = k ? Slashed(k->GetWorkPath()) : std::string();

    std::vector<std::string> aRoots;
    const std::string *aTexts[] = { &sCache, &sWork };
    for (const std::string *p : aTexts)
    {
        // A cache file may lie in the cache folder alone, so the work folder is passed over for
        // it. For all other kinds of access both roots count.
        if ((e == kCacheFile && p != &sCache) || p->empty()) continue;
        const std::string r = Canonical(*p);
        if (r.size() > 1) aRoots.push_back(r);
    }

    // Stays empty for a relative name when there is no work folder or the path can't be resolved;
    // IsBelow then rejects it for every root.
    std::string sCandidate;
    if (sPath[0] == '/') sCandidate = Canonical(sPath);
    else if (!sWork.empty()) sCandidate = Canonical(sWork + "/" + sPath);
    // A relative name not found under the work folder may name a file beside the pack: read only
    // when the name is plain and the file lies below the pack's folder
    if (sPath[0] != '/' && (e == kRead || e == kList) && !sPack.empty() && (sCandidate.empty() || !Exists(sCandidate)))
    {
        const std::string sRoot = Canonical(sPack);
        const std::string sBeside = Canonical(sPack + "/" + sPath);
        // The pack's folder is used only when something is really there. Otherwise the check goes
        // on with the work folder's candidate, so that a file found in neither place is reported
        // as missing and not as refused.
        if (sRoot.size() > 1 && !sBeside.empty() && Exists(sBeside))
        {
            if (!IsPlainRelative(sPath) || !IsBelow(sBeside, sRoot, e == kList)) { Report(sShown, kOutside, bReport); return false; }
            return Checked(sShown, sBeside, e, sResolved, bReport);
        }
    }
    // Only a listing may name a root itself; a file has to lie strictly below one.
    for (const std::string &r : aRoots)
        if (IsBelow(sCandidate, r, e == kList)) return Checked(sShown, sCandidate, e, sResolved, bReport);
    Report(sShown, kOutside, bReport);
    return false;
}

int FileConfinement::OpenFile( const String &sName, Result &eResult, const String *pShown )
{
    const String &sShown = pShown ? *pShown : sName;
    String sResolved;
    // sShown goes along so that the warning shows the name the caller's own user gave. On success
    // the descriptor belongs to the caller.
    if (!Check(sName, sShown, kRead, sResolved, true)) { eResult = sName.IsEmpty() ? kMissing : kRefused; return -1; }
    return OpenResolved(sResolved, sShown, eResult);
}

FileConfinement::Result FileConfinement::ReadOpened( int f, Buffer &oData )
{
    // Takes over the descriptor and closes it on success and failure alike. An empty file just
    // empties the buffer, with no read; a size beyond 0xFFFFFFFF gives kMissing.
    uint64_t iSize = 0;
    const bool bRead = FileSystem_Posix::GetRegularFileSize(f, iSize) && iSize <= 0xFFFFFFFFull
                    && (iSize == 0 ? (oData.Empty(false), true) : oData.LoadFromDescriptor(f, iSize, 0, 0));
    FileSystem_Posix::Close(f);
    return bRead ? kDone : kMissing;
}

FileConfinement::Result FileConfinement::ReadFile( const String &sName, Buffer &oData, const String *pShown )
{
    Result e = kMissing;
    const int f = OpenFile(sName, e, pShown);
    return f < 0 ? e : ReadOpened(f, oData);
}

FileConfinement::Result FileConfinement::GetFileSize( const String &sName, uint64_t &iSize, const String *pShown )
{
    Result e = kMissing;
    const int f = OpenFile(sName, e, pShown);
    if (f < 0) return e;
    // Measured on the open descriptor and not by path, so the size belongs to the very file that
    // was checked and opened.
    const bool bSized = FileSystem_Posix::GetRegularFileSize(f, iSize);
    FileSystem_Posix::Close(f);
    return bSized ? kDone : kMissing;
}

FileConfinement::Result FileConfinement::CheckFile( const String &sName, String &sResolved )
{
    Result e = kMissing;
    if (!Resolve(sName, kRead, sResolved)) return sName.IsEmpty() ? kMissing : kRefused;
    const int f = OpenResolved(sResolved, sName, e);
    if (f >= 0) FileSystem_Posix::Close(f);
    return e;
}

int FileConfinement::OpenResolved( const String &sResolved, const String &sShown, Result &eResult )
{
    // A relative path would depend on the process's current folder, so it is refused before any
    // open.
    if (sResolved.IsEmpty() || sResolved.GetAt(0) != '/') { Refuse(sShown, kOutside); eResult = kRefused; return -1; }
    const int f = FileSystem_Posix::OpenFileNoFollow(sResolved.GetSafeBuffer());
    eResult = f >= 0 ? kDone : Failed(sShown, errno, false);
    return f;
}

FileConfinement::Result FileConfinement::ReadResolved( const String &sResolved, const String &sShown, Buffer &oData )
{
    Result e = kMissing;
    const int f = OpenResolved(sResolved, sShown, e);
    return f < 0 ? e : ReadOpened(f, oData);
}

// The folder of a file the name leads to, opened without following links, and the file's own name
int FileConfinement::OpenFolderOf( const String &sName, Access e, bool bCreate, std::string &sLeaf, Result &eResult )
{
    String sResolved;
    // Any access other than kCacheFile is treated as kWrite, so even a caller that passes kRead
    // can't reach the pack's folder when writing or removing.
    if (!Resolve(sName, e == kCacheFile ? kCacheFile : kWrite, sResolved)) { eResult = sName.IsEmpty() ? kMissing : kRefused; return -1; }
    std::string sFolder;
    // The full name has been checked, and the operation then uses the leaf relative to the open
    // folder. Renaming or replacing a folder on the path after this open doesn't redirect it.
    Split(sResolved.GetSafeBuffer(), sFolder, sLeaf);
    const int iFolder = FileSystem_Posix::OpenFolderNoFollow(sFolder.c_str(), bCreate);
    eResult = iFolder >= 0 ? kDone : Failed(sName, errno, true);
    return iFolder;
}

FileConfinement::Result FileConfinement::WriteFile( const String &sName, Access e, const Buffer &oData )
{
    std::string sLeaf;
    Result eResult = kMissing;
    const int iFolder = OpenFolderOf(sName, e, true, sLeaf, eResult);
    if (iFolder < 0) return eResult;
    const bool bWritten = FileSystem_Posix::WriteFileIn(iFolder, sLeaf.c_str(), oData.GetData(), oData.GetDataSize());
    // Saved before Close, which may overwrite errno, as Failed decides by it.
    const int iError = errno;
    FileSystem_Posix::Close(iFolder);
    return bWritten ? kDone : Failed(sName, iError, false);
}

FileConfinement::Result FileConfinement::RemoveFile( const String &sName, Access e )
{
    std::string sLeaf;
    Result eResult = kMissing;
    // Missing folders aren't created here: removing a file from a folder that isn't there ends as
    // kMissing.
    const int iFolder = OpenFolderOf(sName, e, false, sLeaf, eResult);
    if (iFolder < 0) return eResult;
    const bool bRemoved = FileSystem_Posix::RemoveFileIn(iFolder, sLeaf.c_str());
    const int iError = errno;
    FileSystem_Posix::Close(iFolder);
    return bRemoved ? kDone : Failed(sName, iError, false);
}

namespace {

// Carries ListFolder's choices through the callback's void pointer. It owns nothing: the pattern
// and the name array must outlive the listing call.
struct Listing
{
    const char         *pPattern;
    bool                bFolders;
    Array<String, 0>   *pNames;
};

bool ListEntry( const char *pName, bool bDirectory, bool, void *pUser )
{
    Listing &o = *static_cast<Listing *>(pUser);
    // A listing gives either folders or files, never both, depending on bFolders. A null pattern
    // takes every name.
    if (bDirectory == o.bFolders && (o.pPattern == nullptr || FileSystem_Posix::MatchPattern(o.pPattern, pName))) o.pNames->Add(String(pName));
    return true;
}

} // namespace

FileConfinement::Result FileConfinement::ListFolder( const String &sName, const String &sPattern, bool bFolders, Array<String, 0> &aNames )
{
    String sResolved;
    if (!Resolve(sName, kList, sResolved)) return sName.IsEmpty() ? kMissing : kRefused;
    const int iFolder = FileSystem_Posix::OpenFolderNoFollow(sResolved.GetSafeBuffer(), false);
    if (iFolder < 0) return Failed(sName, errno, true);
    // "*.*" matches every name, with or without a dot, as the Windows search has it
    const bool bAll = sPattern.IsEmpty() || sPattern == "*.*";
    Listing o = { bAll ? nullptr : sPattern.GetSafeBuffer(), bFolders, &aNames };
    const bool bListed = FileSystem_Posix::ListFolder(iFolder, ListEntry, &o);
    FileSystem_Posix::Close(iFolder);
    return bListed ? kDone : kMissing;
}

FileConfinement::Result FileConfinement::GetFreeSpace( const String &sName, uint64_t &iBytes )
{
    String sResolved;
    // Checked as a listing, so the name must be a folder and may be a root itself.
    if (!Resolve(sName, kList, sResolved)) return sName.IsEmpty() ? kMissing : kRefused;
    const int iFolder = FileSystem_Posix::OpenFolderNoFollow(sResolved.GetSafeBuffer(), false);
    if (iFolder < 0) return Failed(sName, errno, true);
    const bool bKnown = FileSystem_Posix::GetFreeSpace(iFolder, iBytes);
    FileSystem_Posix::Close(iFolder);
    return bKnown ? kDone : kMissing;
}

}} // namespace Corvane::EngineCore
