/*
 * Carries out file and folder work with POSIX calls and reports failure through return values.
 * Many calls turn backslashes into slashes with MapPath first, while the NoFollow calls walk an
 * absolute path from the root one folder at a time and give back descriptors for the calls that
 * work inside a folder. Safe replacement writes a temporary file beside the target, syncs it and
 * renames it into place; Step can fail each stage of that. List, ListFolder and Search all pass
 * through ListEntries.
 */
#include "Platform/Posix/FileSystem_Posix.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Corvane { namespace EngineCore {

FileSystem_Posix::FaultHook FileSystem_Posix::pFaultHook = nullptr;

namespace {

// Folders nested deeper than this are not removed: guards the recursion against hostile trees.
constexpr uint32_t kMaxTreeDepth = 256;

// write may take only part of the data: if 4 of 10 bytes go out, the loop continues with the other
// 6. A result of 0 counts as failure, so the loop cannot spin.
bool WriteAll( int iFile, const void *pData, size_t iSize )
{
    const uint8_t *p = static_cast<const uint8_t *>(pData);
    while (iSize > 0)
    {
        const ssize_t n = ::write(iFile, p, iSize);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        iSize -= size_t(n);
    }
    return true;
}

void FillInfo( const struct stat &s, FileSystem_Posix::Info &o )
{
    o.bDirectory    = S_ISDIR(s.st_mode);
    o.bSymbolicLink = S_ISLNK(s.st_mode);
    o.iSize         = uint64_t(s.st_size);
    o.iAccessTime   = int64_t(s.st_atim.tv_sec);
    o.iAccessNs     = uint32_t(s.st_atim.tv_nsec);
    o.iWriteTime    = int64_t(s.st_mtim.tv_sec);
    o.iWriteNs      = uint32_t(s.st_mtim.tv_nsec);
    // struct stat has no birth time, so the time of the last status change is used. GetInfo
    // replaces it when statx knows better; GetOpenInfo keeps it.
    o.iCreationTime = int64_t(s.st_ctim.tv_sec);
    o.iCreationNs   = uint32_t(s.st_ctim.tv_nsec);
}

} // namespace

// pOut needs room for kMaxPathLength bytes. The copy includes the terminator, which is why a path
// of exactly that length is refused.
bool FileSystem_Posix::MapPath( const char *pPath, char *pOut )
{
    if (pPath == nullptr || pPath[0] == 0) return false;
    const size_t n = std::strlen(pPath);
    if (n >= kMaxPathLength) return false;
    for (size_t i = 0; i <= n; ++i) pOut[i] = (pPath[i] == '\\') ? '/' : pPath[i];
    return true;
}

bool FileSystem_Posix::GetInfo( const char *pPath, Info &oInfo, bool bFollowLinks )
{
    char aPath[kMaxPathLength];
    if (!MapPath(pPath, aPath)) return false;
    struct stat s;
    // A link whose target is gone fails when links are followed, and is described as a link when
    // they are not.
    if ((bFollowLinks ? ::stat(aPath, &s) : ::lstat(aPath, &s)) != 0) return false;
    FillInfo(s, oInfo);
#if defined(STATX_BTIME)
    // The birth time, where the file system keeps one, is the closest match to a creation time.
    struct statx x;
    // statx can succeed without supplying a birth time, so the returned mask is checked as well.
    if (::statx(AT_FDCWD, aPath, bFollowLinks ? 0 : AT_SYMLINK_NOFOLLOW, STATX_BTIME, &x) == 0 && (x.stx_mask & STATX_BTIME))
    {
        oInfo.iCreationTime = int64_t(x.stx_btime.tv_sec);
        oInfo.iCreationNs   = x.stx_btime.tv_nsec;
    }
#endif
    return true;
}

bool FileSystem_Posix::Exists( const char *pPath )
{
    char aPath[kMaxPathLength];
    if (!MapPath(pPath, aPath)) return false;
    struct stat s;
    // lstat looks at the name itself, so a link that leads nowhere still exists here, while
    // IsDirectory and IsRegularFile judge what a link leads to.
    return ::lstat(aPath, &s) == 0;
}

bool FileSystem_Posix::IsDirectory( const char *pPath )
{
    char aPath[kMaxPathLength];
    if (!MapPath(pPath, aPath)) return false;
    struct stat s;
    return ::stat(aPath, &s) == 0 && S_ISDIR(s.st_mode);
}

bool FileSystem_Posix::IsRegularFile( const char *pPath )
{
    char aPath[kMaxPathLength];
    if (!MapPath(pPath, aPath)) return false;
    struct stat s;
    return ::stat(aPath, &s) == 0 && S_ISREG(s.st_mode);
}

bool FileSystem_Posix::GetFreeSpace( const char *pPath, uint64_t &iBytes )
{
    char aPath[kMaxPathLength];
    if (!MapPath(pPath, aPath)) return false;
    struct statvfs s;
    if (::statvfs(aPath, &s) != 0) return false;
    // f_bavail is the space open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes give 4096000. Both are widened before multiplying.
    iBytes = uint64_t(s.f_bavail) * uint64_t(s.f_frsize);
    return true;
}

int64_t FileSystem_Posix::GetCurrentTime( uint32_t &iNanoseconds )
{
    struct timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    iNanoseconds = uint32_t(t.tv_nsec);
    return int64_t(t.tv_sec);
}

void FileSystem_Posix::ToLocalTime( int64_t iSeconds, uint32_t iNanoseconds, LocalTime &oOut )
{
    const time_t t = time_t(iSeconds);
    struct tm oTm;
    // Zeroed so that a failed conversion gives fixed values and not stack contents.
    std::memset(&oTm, 0, sizeof(oTm));
    ::localtime_r(&t, &oTm);
    // struct tm counts years from 1900 and months from 0, so a tm_year of 100 and a tm_mon of 0
    // come out as 2000 and 1.
    oOut.iYear          = uint16_t(oTm.tm_year + 1900);
    oOut.iMonth         = uint16_t(oTm.tm_mon + 1);
    oOut.iDayOfWeek     = uint16_t(oTm.tm_wday);
    oOut.iDay           = uint16_t(oTm.tm_mday);
    oOut.iHour          = uint16_t(oTm.tm_hour);
    oOut.iMinute        = uint16_t(oTm.tm_min);
    oOut.iSecond        = uint16_t(oTm.tm_sec);
    oOut.iMilliseconds  = uint16_t(iNanoseconds / 1000000u);
}

bool FileSystem_Posix::List( const char *pFolder, EntryCallback pCallback, void *pUser )
{
    char aPath[kMaxPathLength];
    if (!MapPath(pFolder, aPath)) return false;
    DIR *pDir = ::opendir(aPath);
    if (pDir == nullptr) return false;
    return ListEntries(pDir, ::dirfd(pDir), pCallback, pUser);
}

bool FileSystem_Posix::ListFolder( int iFolder, EntryCallback pCallback, void *pUser )
{
    // The stream takes a descriptor of its own: the caller's stays open and positioned as it was
    const int iOwn = iFolder < 0 ? -1 : ::fcntl(iFolder, F_DUPFD_CLOEXEC, 0);
    if (iOwn < 0) return false;
    // On success the stream owns iOwn, and ListEntries closes both through closedir. Only when
    // fdopendir fails is iOwn closed by hand.
    DIR *pDir = ::fdopendir(iOwn);
    if (pDir == nullptr) { ::close(iOwn); return false; }
    ::rewinddir(pDir);
    return ListEntries(pDir, iOwn, pCallback, pUser);
}

// Takes over pStream and closes it; iDir must be the descriptor of that stream. The result is true
// even when the callback stops the listing early.
bool FileSystem_Posix::ListEntries( void *pStream, int iDir, EntryCallback pCallback, void *pUser )
{
    DIR *pDir = static_cast<DIR *>(pStream);
    while (struct dirent *e = ::readdir(pDir))
    {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        // A link to a folder lists as a folder, as the Windows search reports a junction; walkers
        // that recurse are told it is a link so that they never follow it.
        // Plain files and folders that the directory entry names as such need no status call.
        bool bLink = false, bDirectory = e->d_type == DT_DIR;
        // Links come here, and so do entries whose type the file system does not report. The first
        // call asks about the name itself, the second about what it leads to, so a broken link
        // lists as a link and not as a folder.
        if (e->d_type != DT_REG && e->d_type != DT_DIR)
        {
            struct stat s;
            bLink = ::fstatat(iDir, e->d_name, &s, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(s.st_mode);
            bDirectory = ::fstatat(iDir, e->d_name, &s, 0) == 0 && S_ISDIR(s.st_mode);
        }
        if (!pCallback(e->d_name, bDirectory, bLink, pUser)) break;
    }
    ::closedir(pDir);
    return true;
}

bool FileSystem_Posix::MatchPattern( const char *pPattern, const char *pName )
{
    // Iterative glob with one back-track point: linear in practice, no recursion on hostile input.
    const char *p = pPattern, *n = pName;
    // pStar is the last star seen and pResume the place in the name where the text after it was
    // last tried. For "*ab" and "aab", the first try fails at the second "a", the star then takes
    // one letter, and "ab" matches.
    const char *pStar = nullptr, *pResume = nullptr;
    while (*n)
    {
        if (*p == '*') { pStar = p++; pResume = n; continue; }
        // Letters compare without case, byte by byte, so "?" stands for one byte and not for a
        // whole multi-byte character. The casts keep negative char values away from tolower.
        if (*p && (*p == '?' || std::tolower(uint8_t(*p)) == std::tolower(uint8_t(*n)))) { ++p; ++n; continue; }
        if (pStar == nullptr) return false;
        p = pStar + 1;
        // The last star swallows one more character and the rest of the pattern is tried again
        // from there.
        n = ++pResume;
    }
    while (*p == '*') ++p;
    // The name is used up, so only stars may remain: "a*" matches "a", but "a?" does not.
    return *p == 0;
}

namespace {

struct SearchContext
{
    const char                         *pPattern;
    FileSystem_Posix::EntryCallback     pCallback;
    void                               *pUser;
    bool                                bFound;
};

bool SearchEntry( const char *pName, bool bDirectory, bool bLink, void *pUser )
{
    SearchContext &c = *static_cast<SearchContext *>(pUser);
    // True here means carry on with the listing; a name that does not match must not end it.
    if (!FileSystem_Posix::MatchPattern(c.pPattern, pName)) return true;
    c.bFound = true;
    return c.pCallback(pName, bDirectory, bLink, c.pUser);
}

} // namespace

// Only the part after the last slash is a pattern; the folder is taken literally. "Data\*.txt"
// lists "Data" and matches names against "*.txt". The result is true only if some name matched.
bool FileSystem_Posix::Search( const char *pPattern, EntryCallback pCallback, void *pUser )
{
    char aPath[kMaxPathLength];
    if (!MapPath(pPattern, aPath)) return false;
    char *pSlash = std::strrchr(aPath, '/');
    const char *pFolder = ".";
    const char *pName = aPath;
    if (pSlash != nullptr)
    {
        *pSlash = 0;
        // Cutting "/x" at its slash leaves an empty folder name, so the root is put back.
        pFolder = (pSlash == aPath) ? "/" : aPath;
        pName = pSlash + 1;
    }
    if (pName[0] == 0) return false;
    // "*.*" matches every name on Windows, with or without a dot.
    if (std::strcmp(pName, "*.*") == 0) pName = "*";
    SearchContext c = { pName, pCallback, pUser, false };
    if (!List(pFolder, SearchEntry, &c)) return false;
    return c.bFound;
}

FILE *FileSystem_Posix::Open( const char *pPath, const char *pMode )
{
    char aPath[kMaxPathLength];
    if (pMode == nullptr || !MapPath(pPath, aPath)) return nullptr;
    return std::fopen(aPath, pMode);
}

int FileSystem_Posix::OpenRead( const char *pPath )
{
    char aPath[kMaxPathLength];
    if (!MapPath(pPath, aPath)) return -1;
    int f;
    do f = ::open(aPath, O_RDONLY | O_CLOEXEC);
    while (f < 0 && errno == EINTR);
    return f;
}

bool FileSystem_Posix::GetRegularFileSize( int iFile, uint64_t &iSize )
{
    struct stat oStat;
    // Pipes, devices and folders are refused, since their st_size is not a length of readable
    // contents.
    if (::fstat(iFile, &oStat) != 0 || !S_ISREG(oStat.st_mode)) return false;
    iSize = uint64_t(oStat.st_size);
    return true;
}

bool FileSystem_Posix::GetOpenInfo( int iFile, Info &oInfo )
{
    struct stat s;
    if (::fstat(iFile, &s) != 0) return false;
    FillInfo(s, oInfo);
    return true;
}

// pread leaves the descriptor's own position alone, so reads may come in any order. The result can
// be less than n; it is 0 at the end of the file and -1 on an error.
int64_t FileSystem_Posix::ReadAt( int iFile, void *p, uint32_t n, uint64_t iOffset )
{
    ssize_t iGot;
    do iGot = ::pread(iFile, p, n, off_t(iOffset));
    while (iGot < 0 && errno == EINTR);
    return int64_t(iGot);
}

void FileSystem_Posix::Close( int iFile )
{
    if (iFile >= 0) ::close(iFile);
}

bool FileSystem_Posix::RemoveFile( const char *pPath )
{
    char aPath[kMaxPathLength];
    if (!MapPath(pPath, aPath)) return false;
    return ::unlink(aPath) == 0;
}

bool FileSystem_Posix::CopyFile( const char *pFrom, const char *pTo, bool bFailIfExists )
{
    char aFrom[kMaxPathLength], aTo[kMaxPathLength];
    if (!MapPath(pFrom, aFrom) || !MapPath(pTo, aTo)) return false;
    const int iIn = ::open(aFrom, O_RDONLY | O_CLOEXEC);
    if (iIn < 0) return false;
    struct stat s;
    // The check is made on the opened descriptor, so it holds for the very file that is read.
    if (::fstat(iIn, &s) != 0 || !S_ISREG(s.st_mode)) { ::close(iIn); return false; }
    // A target that is the source itself (same name, a link or another name of it) would be
    // emptied by the truncating open: refused, as the system's copy refuses it.
    struct stat t;
    // Device and inode together identify a file whatever its name. If stat fails, typically
    // because there is no target yet, the copy goes on.
    if (::stat(aTo, &t) == 0 && t.st_dev == s.st_dev && t.st_ino == s.st_ino) { ::close(iIn); return false; }
    // O_EXCL makes the test for an existing target and its creation one step. The source's mode
    // applies only to a newly created target, less the umask.
    const int iOut = ::open(aTo, O_WRONLY | O_CREAT | O_CLOEXEC | (bFailIfExists ? O_EXCL : O_TRUNC), s.st_mode & 0777);
    if (iOut < 0) { ::close(iIn); return false; }
    bool bOk = true;
    uint8_t aChunk[65536];
    for (;;)
    {
        const ssize_t n = ::read(iIn, aChunk, sizeof(aChunk));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) { bOk = false; break; }
        if (n == 0) break;
        if (!WriteAll(iOut, aChunk, size_t(n))) { bOk = false; break; }
    }
    ::close(iIn);
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(iOut) != 0) bOk = false;
    return bOk;
}

bool FileSystem_Posix::ProbeWritable( const char *pPath )
{
    char aPath[kMaxPathLength];
    if (!MapPath(pPath, aPath)) return false;
    struct stat s;
    if (::stat(aPath, &s) == 0)
    {
        if (S_ISDIR(s.st_mode)) return false;
        // Open without truncation: the probe must never cost the file its contents.
        const int f = ::open(aPath, O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        // Because of O_NONBLOCK, a pipe with no reader fails at once here and does not hold up the
        // probe.
        if (f < 0) return false;
        ::close(f);
        return true;
    }
    // Not there yet: create it exclusively and remove it again.
    const int f = ::open(aPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // O_EXCL lets this succeed only when the call itself made the file, so the removal below does
    // not take away one that was there before.
    if (f < 0) return false;
    ::close(f);
    ::unlink(aPath);
    return true;
}

bool FileSystem_Posix::WriteFileAtomic( const char *pPath, const void *pData, size_t iSize )
{
    char aPath[kMaxPathLength], aTemp[kMaxPathLength];
    if (!MapPath(pPath, aPath)) return false;
    const size_t n = std::strlen(aPath);
    // The 5 is ".tmp" with its terminator, which the memcpy below copies along.
    if (n + 5 >= kMaxPathLength) return false;
    std::memcpy(aTemp, aPath, n);
    std::memcpy(aTemp + n, ".tmp", 5);

    // One save at a time in this process: two saves of one file (the file manager's thread and the
    // main thread) would otherwise share "<path>.tmp" and rename a mix or a cut copy into place.
    static std::mutex oSaveLock;
    const std::lock_guard<std::mutex> oGuard(oSaveLock);

    // Keep the mode of a file that is replaced.
    mode_t iMode = 0644;
    struct stat s;
    if (::stat(aPath, &s) == 0)
    {
        if (S_ISDIR(s.st_mode)) return false;
        iMode = s.st_mode & 0777;
    }

    // When Step returns false the real call is skipped and the stage counts as failed. O_TRUNC
    // empties a temporary file left over from before.
    const int f = Step("open") ? ::open(aTemp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, iMode) : -1;
    if (f < 0) return false;
    // Null data is accepted only with size 0, which writes an empty file.
    bool bOk = Step("write") && (iSize == 0 || (pData != nullptr && WriteAll(f, pData, iSize)));
    // The contents must be on the disk before the rename; otherwise a crash could leave the final
    // name on a file whose data never arrived.
    bOk = bOk && Step("sync") && ::fsync(f) == 0;
    // Closed whatever happened above, so that no failure leaks the descriptor.
    const bool bClosed = ::close(f) == 0;
    bOk = bOk && Step("close") && bClosed;
    // Both names are in one folder, so the rename swaps the file in one step: a reader opens
    // either the old contents or the new.
    bOk = bOk && Step("rename") && ::rename(aTemp, aPath) == 0;
    // On any failure the target keeps its old contents and the partial copy goes away.
    if (!bOk) ::unlink(aTemp);
    return bOk;
}

// One open, write and close on the descriptor: no stream buffer between the caller's bytes and the file.
bool FileSystem_Posix::AppendToFile( const char *pPath, const void *pData, size_t iSize )
{
    char aPath[kMaxPathLength];
    if (!MapPath(pPath, aPath)) return false;
    int f;
    // O_APPEND puts each write at the end of the file as it is at that moment, even when others
    // append too.
    do f = ::open(aPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    while (f < 0 && errno == EINTR);
    if (f < 0) return false;
    const bool bOk = iSize == 0 || (pData != nullptr && WriteAll(f, pData, iSize));
    // close stands first in the test so that it runs after a failed write as well.
    return ::close(f) == 0 && bOk;
}

// ---------------------------------------------------------------------------------------------
// Paths without links

int FileSystem_Posix::OpenNoFollow( const char *pPath, bool bFolder, bool bCreate )
{
    // The path is used as given, without MapPath, so a backslash is an ordinary character here.
    // Failures set errno, which lets callers tell the reasons apart.
    if (pPath == nullptr || pPath[0] != '/') { errno = EINVAL; return -1; }
    const size_t n = std::strlen(pPath);
    if (n >= kMaxPathLength) { errno = ENAMETOOLONG; return -1; }
    int iAt;
    do iAt = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (iAt < 0 && errno == EINTR);
    if (iAt < 0) return -1;
    char aName[kMaxPathLength];
    // Starts just past the leading slash. Through the loop, iAt is the folder reached so far and
    // the one descriptor held between steps.
    size_t i = 1;
    while (i < n)
    {
        size_t j = i;
        while (j < n && pPath[j] != '/') ++j;
        const size_t iLength = j - i;
        // For "/a/b/", n is 5 and "b" ends at j = 4, so j + 1 reaches n and "b" counts as the last
        // name.
        const bool bLast = j >= n || j + 1 >= n;                    // a trailing "/" ends the path too
        // An empty name comes from a doubled slash. It is refused along with "." and "..", so each
        // step goes exactly one named level down.
        if (iLength == 0 || (iLength == 1 && pPath[i] == '.') || (iLength == 2 && pPath[i] == '.' && pPath[i + 1] == '.'))
        {
            ::close(iAt);
            errno = EINVAL;
            return -1;
        }
        std::memcpy(aName, pPath + i, iLength);
        aName[iLength] = 0;
        int iNext;
        if (bLast && !bFolder)
        {
            // Non-blocking: a pipe or a device put in the file's place must not hold the open
            do iNext = ::openat(iAt, aName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            while (iNext < 0 && errno == EINTR);
            // Zeroed so that a failed fstat reads as "not a folder" below and reports EINVAL.
            struct stat s { };
            if (iNext >= 0 && (::fstat(iNext, &s) != 0 || !S_ISREG(s.st_mode)))
            {
                // Worked out before the close, which may change errno.
                const int iError = S_ISDIR(s.st_mode) ? EISDIR : EINVAL;
                ::close(iNext);
                iNext = -1;
                errno = iError;
            }
            // O_NONBLOCK served only the open; it is cleared so that the caller gets an ordinary
            // blocking descriptor.
            if (iNext >= 0) ::fcntl(iNext, F_SETFL, ::fcntl(iNext, F_GETFL) & ~O_NONBLOCK);
        }
        else
        {
            do iNext = ::openat(iAt, aName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            while (iNext < 0 && errno == EINTR);
            // With bCreate, each missing folder along the way is made, not just the last. The new
            // one is opened with O_NOFOLLOW like the others.
            if (iNext < 0 && errno == ENOENT && bCreate && ::mkdirat(iAt, aName, 0755) == 0)
                iNext = ::openat(iAt, aName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // A link where a folder is expected reads as "not a folder": it is told apart as a link
            struct stat s;
            if (iNext < 0 && errno == ENOTDIR && ::fstatat(iAt, aName, &s, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(s.st_mode)) errno = ELOOP;
        }
        // Kept across the close of the parent, so the caller sees why the step failed and not what
        // close left in errno.
        const int iError = errno;
        ::close(iAt);
        if (iNext < 0) { errno = iError; return -1; }
        iAt = iNext;
        i = j + 1;
    }
    // i is still 1 only when the loop never ran. For a folder request, "/" gives the root's own
    // descriptor.
    if (!bFolder && i == 1) { ::close(iAt); errno = EISDIR; return -1; }   // "/" alone names no file
    return iAt;
}

int FileSystem_Posix::OpenFileNoFollow( const char *pPath )
{
    return OpenNoFollow(pPath, false, false);
}

// Takes over iFile: the stream owns it on success, and it is closed on failure, so the caller must
// not close it. A negative value passes through as null, which lets OpenStreamNoFollow nest the
// two calls.
FILE *FileSystem_Posix::OpenStream( int iFile )
{
    FILE *pStream = iFile >= 0 ? ::fdopen(iFile, "rb") : nullptr;
    if (pStream == nullptr && iFile >= 0) ::close(iFile);
    return pStream;
}

FILE *FileSystem_Posix::OpenStreamNoFollow( const char *pPath )
{
    return OpenStream(OpenNoFollow(pPath, false, false));
}

int FileSystem_Posix::OpenFolderNoFollow( const char *pPath, bool bCreate )
{
    return OpenNoFollow(pPath, true, bCreate);
}

bool FileSystem_Posix::WriteFileIn( int iFolder, const char *pName, const void *pData, size_t iSize )
{
    // A slash would lead out of iFolder or below it, so only a single name is accepted.
    if (iFolder < 0 || pName == nullptr || pName[0] == 0 || std::strchr(pName, '/') != nullptr) return false;
    const size_t n = std::strlen(pName);
    if (n + 5 >= kMaxPathLength) return false;
    char aTemp[kMaxPathLength];
    std::memcpy(aTemp, pName, n);
    std::memcpy(aTemp + n, ".tmp", 5);

    // Keep the mode of a file that is replaced; a folder is never replaced
    mode_t iMode = 0644;
    struct stat s;
    if (::fstatat(iFolder, pName, &s, AT_SYMLINK_NOFOLLOW) == 0)
    {
        if (S_ISDIR(s.st_mode)) { errno = EISDIR; return false; }
        // The mode of a link or a device says nothing useful about the new file, so 0644 stays in
        // those cases.
        if (S_ISREG(s.st_mode)) iMode = s.st_mode & 0777;
    }
    // A left-over temporary file (or a link in its place) goes first: the new one is made exclusively
    ::unlinkat(iFolder, aTemp, 0);
    // O_EXCL and O_NOFOLLOW make the open fail if anything takes the temporary name again after
    // the unlink.
    const int f = Step("open") ? ::openat(iFolder, aTemp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, iMode) : -1;
    if (f < 0) return false;
    bool bOk = Step("write") && (iSize == 0 || (pData != nullptr && WriteAll(f, pData, iSize)));
    bOk = bOk && Step("sync") && ::fsync(f) == 0;
    const bool bClosed = ::close(f) == 0;
    bOk = bOk && Step("close") && bClosed;
    // The rename replaces a link of that name, never what it points to
    bOk = bOk && Step("rename") && ::renameat(iFolder, aTemp, iFolder, pName) == 0;
    if (!bOk) ::unlinkat(iFolder, aTemp, 0);
    return bOk;
}

bool FileSystem_Posix::RemoveFileIn( int iFolder, const char *pName )
{
    if (iFolder < 0 || pName == nullptr || pName[0] == 0 || std::strchr(pName, '/') != nullptr) return false;
    // Without AT_REMOVEDIR this fails on a folder, and a link is removed itself, not its target.
    return ::unlinkat(iFolder, pName, 0) == 0;
}

bool FileSystem_Posix::GetFreeSpace( int iFolder, uint64_t &iBytes )
{
    struct statvfs s;
    if (iFolder < 0 || ::fstatvfs(iFolder, &s) != 0) return false;
    iBytes = uint64_t(s.f_bavail) * uint64_t(s.f_frsize);
    return true;
}

// Builds the final name and the working name together: "Data\a.bin" gives "Data/a.bin" and
// "Data/a.bin.part". The 6 is ".part" with its terminator, and both buffers need kMaxPathLength
// bytes.
bool FileSystem_Posix::TransferPath( const char *pPath, char *pOut, char *pPart )
{
    if (!MapPath(pPath, pOut)) return false;
    const size_t n = std::strlen(pOut);
    if (n + 6 >= kMaxPathLength) return false;
    std::memcpy(pPart, pOut, n);
    std::memcpy(pPart + n, ".part", 6);
    return true;
}

// Each transfer starts from an empty ".part" file. The descriptor does not carry the name, so
// FinishTransferFile or AbandonTransferFile must be given the same path.
int FileSystem_Posix::OpenTransferFile( const char *pPath )
{
    char aPath[kMaxPathLength], aPart[kMaxPathLength];
    if (!TransferPath(pPath, aPath, aPart) || !Step("open")) return -1;
    int f;
    do f = ::open(aPart, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    while (f < 0 && errno == EINTR);
    return f;
}

bool FileSystem_Posix::WriteToDescriptor( int iFile, const void *pData, size_t iSize )
{
    return iFile >= 0 && Step("write") && (iSize == 0 || (pData != nullptr && WriteAll(iFile, pData, iSize)));
}

// Written pages go to the disk while the transfer goes on, so that the sync at its end has little
// left to wait for
void FileSystem_Posix::StartWriteBack( int iFile )
{
    // Offset 0 with length 0 covers the whole file. The call starts the writing without waiting
    // for it and promises nothing about a crash, so the sync in FinishTransferFile is still
    // needed.
    if (iFile >= 0) ::sync_file_range(iFile, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool FileSystem_Posix::FinishTransferFile( int iFile, const char *pPath )
{
    char aPath[kMaxPathLength], aPart[kMaxPathLength];
    if (iFile < 0) return false;
    // fdatasync writes the data and the size needed to read it back, but may leave out details
    // such as times.
    bool bOk = TransferPath(pPath, aPath, aPart) && Step("sync") && ::fdatasync(iFile) == 0;
    // A valid iFile is closed here on success and on failure alike, so the caller must not use it
    // again.
    const bool bClosed = ::close(iFile) == 0;
    bOk = bOk && Step("close") && bClosed;
    bOk = bOk && Step("rename") && ::rename(aPart, aPath) == 0;
    // bOk may be false because the names could not be built, so aPart is built again and used only
    // if that works.
    if (!bOk && TransferPath(pPath, aPath, aPart)) ::unlink(aPart);
    return bOk;
}

void FileSystem_Posix::AbandonTransferFile( int iFile, const char *pPath )
{
    if (iFile >= 0) ::close(iFile);
    char aPath[kMaxPathLength], aPart[kMaxPathLength];
    // Only the ".part" file goes; a file already under the final name stays as it was.
    if (TransferPath(pPath, aPath, aPart)) ::unlink(aPart);
}

bool FileSystem_Posix::MakeDirectory( const char *pPath )
{
    char aPath[kMaxPathLength];
    if (!MapPath(pPath, aPath)) return false;
    // Makes one level only: a missing parent or an existing name gives false.
    return ::mkdir(aPath, 0755) == 0;
}

bool FileSystem_Posix::RemoveDirectory( const char *pPath )
{
    char aPath[kMaxPathLength];
    if (!MapPath(pPath, aPath)) return false;
    return ::rmdir(aPath) == 0;
}

// Empties a folder but leaves the folder itself to the caller. The result says only that it could
// be opened and walked, not that all of it went.
bool FileSystem_Posix::RemoveTreeAt( int iParent, const char *pName, uint32_t iDepth )
{
    // A folder below the limit stays in place, so the folders above it are not empty, their
    // removal fails too, and RemoveDirectoryTree returns false.
    if (iDepth > kMaxTreeDepth) return false;
    // O_NOFOLLOW: a link put in place of a folder is never entered.
    const int iDir = ::openat(iParent, pName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (iDir < 0) return false;
    // The stream now owns iDir, which stays usable for the calls below until closedir.
    DIR *pDir = ::fdopendir(iDir);
    if (pDir == nullptr) { ::close(iDir); return false; }
    while (struct dirent *e = ::readdir(pDir))
    {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat s;
        if (::fstatat(iDir, e->d_name, &s, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // The status was read without following links, so a link to a folder takes the other
        // branch and only the link is removed.
        if (S_ISDIR(s.st_mode))
        {
            // The result is not needed: if anything is left inside, the removal on the next line
            // fails because the folder is not empty.
            RemoveTreeAt(iDir, e->d_name, iDepth + 1);
            ::unlinkat(iDir, e->d_name, AT_REMOVEDIR);
        }
        else
        {
            ::unlinkat(iDir, e->d_name, 0);
        }
    }
    ::closedir(pDir);
    return true;
}

bool FileSystem_Posix::RemoveDirectoryTree( const char *pPath )
{
    char aPath[kMaxPathLength];
    if (!MapPath(pPath, aPath)) return false;
    struct stat s;
    // lstat makes a link to a folder fail here, so a tree is not emptied through a link given as
    // the path.
    if (::lstat(aPath, &s) != 0 || !S_ISDIR(s.st_mode)) return false;
    RemoveTreeAt(AT_FDCWD, aPath, 0);
    // Succeeds only if the folder is now empty, which makes it the verdict on the whole removal.
    return ::rmdir(aPath) == 0;
}

}} // namespace Corvane::EngineCore
