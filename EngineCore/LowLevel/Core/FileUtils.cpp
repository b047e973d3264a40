/*
 * Does disk work on paths given as String, hands the access to the POSIX layer FS and turns the
 * results into bools, FileTime fields and name arrays. Folder walks share one pattern: a callback
 * copies a listing into a local EntryList, then a loop works on that copy and calls itself for
 * real subfolders down to a fixed depth. Names from outside go through JoinConfined, which
 * decodes, then checks with IsConfinedName, and only then joins. Time differences are taken by
 * turning FileTime fields back into seconds. The persistent-pool fields are static state shared by
 * all callers, with no lock around them.
 */
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "Platform/Posix/FileSystem_Posix.h"

#include <cctype>
#include <cstring>
#include <zlib.h>

namespace Corvane { namespace EngineCore {

typedef FileSystem_Posix FS;

// The pool settings start zero-filled, so a text field reads as an empty string until its setter
// has run.
char        FileUtils::aPersistentPoolProductID[16]             = { };
uint32_t    FileUtils::iPersistentPoolUserID                    = 0;
char        FileUtils::aPersistentPoolProductName[128]          = { };
uint8_t     FileUtils::iPersistentPoolProductParentalLevel      = 0;
uint32_t    FileUtils::iPersistentPoolNuiSkeletonTrackingID     = 0;
char        FileUtils::aPersistentPoolSavedataTitle[128]        = { };
char        FileUtils::aPersistentPoolSavedataDetails[1024]     = { };
bool        FileUtils::bPersistentPoolFailIfExists              = false;
bool        FileUtils::bPersistentPoolManagerRunning            = false;
bool        FileUtils::bPersistentPoolBusy                      = false;
int         FileUtils::iPersistentPoolLastOperationResult       = 0;
uint32_t    FileUtils::iPersistentPoolLastOperationMissingSpace = 0;
uint32_t    FileUtils::iPersistentPoolDeviceID                  = 0;

namespace {

// Folder walks stop this deep: a hostile or looping tree cannot exhaust the stack.
constexpr uint32_t kMaxWalkDepth = 256;

// POSIX itself splits paths at '/' only, but the checks here count both characters: a\b is two
// segments, just like a/b.
bool IsSeparator( char c )                  { return c == '/' || c == '\\'; }

// Gives 0 to 15, or -1 for a character that is no hexadecimal digit. Callers rule out the negative
// value before they combine two digits, as in '4' and '1' to 4 * 16 + 1 = 65, the letter A.
int HexValue( char c )
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "a" and "a/" both give "a/b" for the name "b". An empty folder gives just "b": a separator there
// would turn a relative name into one at the root.
String Joined( const String &sFolder, const char *pName )
{
    String s(sFolder);
    if (!s.IsEmpty() && !IsSeparator(s.GetAt(s.GetLength() - 1))) s += '/';
    s += pName;
    return s;
}

// Replaces the text by its first n bytes.
void Assign( String &sText, const char *p, uint32_t n )
{
    // The bytes are gathered in a separate string first, so p may point into sText's own text.
    String s;
    s.AddData(n, p);
    sText = s;
}

// State that CollectName reaches through the untyped user pointer. It lives on the stack of
// FindFiles or FindDirectories for the length of one search.
struct NameList
{
    Array<String, 0>   *pNames;
    bool                bDirectories;       // collect folders (else files)
    // Tells whether this search found something; the array's count cannot, because it may hold
    // names from before.
    bool                bAdded;
};

// Keeps the names of the wanted kind and passes over the others. The link flag is ignored here,
// unlike in CollectEntry.
bool CollectName( const char *pName, bool bDirectory, bool, void *pUser )
{
    NameList &l = *static_cast<NameList *>(pUser);
    if (bDirectory != l.bDirectories) return true;
    l.pNames->Add(String(pName));
    l.bAdded = true;
    return true;
}

// Index i means the same entry in both arrays, so names and kinds must be added in pairs.
struct EntryList                            // names with their kinds, copied out of a listing
{
    Array<String, 0>    aNames;
    Array<bool, 0>      aDirectories;       // a real folder, not a link to one
};

bool CollectEntry( const char *pName, bool bDirectory, bool bLink, void *pUser )
{
    EntryList &l = *static_cast<EntryList *>(pUser);
    l.aNames.Add(String(pName));
    // A link to a folder is stored as a non-folder. The walks therefore do not descend through
    // links, which could lead back to a parent and go round in circles.
    l.aDirectories.Add(bDirectory && !bLink);
    return true;
}

// Adds up the files below a folder, one call for each level. The sum is kept in 64 bits so that
// GetDirectorySize can clamp it at the end instead of wrapping on the way. A level beyond the
// depth limit counts as 0 and does not stop the rest of the walk.
uint64_t DirectorySize( const String &sFolder, uint32_t iDepth )
{
    if (iDepth > kMaxWalkDepth) return 0;
    EntryList l;
    FS::List(sFolder.GetSafeBuffer(), CollectEntry, &l);
    uint64_t iTotal = 0;
    for (uint32_t i = 0; i < l.aNames.GetCount(); ++i)
    {
        const String sPath = Joined(sFolder, l.aNames[i].GetSafeBuffer());
        if (l.aDirectories[i]) { iTotal += DirectorySize(sPath, iDepth + 1); continue; }
        FS::Info o;
        // An entry whose information cannot be read, or that is a link, adds nothing.
        if (FS::GetInfo(sPath.GetSafeBuffer(), o, false) && !o.bSymbolicLink) iTotal += o.iSize & 0xFFFFFFFFu;
    }
    return iTotal;
}

// Copies a folder's entries into a target that should already exist at the top level. The listing
// is complete before the first copy, so files created during the loop are not picked up by it,
// even when the target lies inside the source.
bool CopyContent( const String &sFrom, const String &sTo, bool bFailIfExists, uint32_t iDepth )
{
    if (iDepth > kMaxWalkDepth) return false;
    EntryList l;
    FS::List(sFrom.GetSafeBuffer(), CollectEntry, &l);
    for (uint32_t i = 0; i < l.aNames.GetCount(); ++i)
    {
        const char *pName = l.aNames[i].GetSafeBuffer();
        const String sSource = Joined(sFrom, pName);
        const String sTarget = Joined(sTo, pName);
        if (l.aDirectories[i])
        {
            // The subfolder has to be there before its content is copied. One that exists already
            // is kept and merged into.
            if (!FS::IsDirectory(sTarget.GetSafeBuffer())) FS::MakeDirectory(sTarget.GetSafeBuffer());
            CopyContent(sSource, sTarget, bFailIfExists, iDepth + 1);
        }
        else
        {
            // Links arrive here too, those to folders included, since CollectEntry marks them as
            // non-folders.
            FS::CopyFile(sSource.GetSafeBuffer(), sTarget.GetSafeBuffer(), bFailIfExists);
        }
    }
    return true;
}

void CopyField( char *pField, size_t iFieldSize, const char *pText )
{
    // Copied up to the field's size; a text that fills the field stays unterminated.
    std::memset(pField, 0, iFieldSize);
    // strnlen stops at the field's size, so a longer text is cut and never written past the field.
    // A null text just leaves the field cleared.
    if (pText) std::memcpy(pField, pText, strnlen(pText, iFieldSize));
}

// Splits a count of seconds and its nanoseconds into local calendar fields. Both file times and
// the current time pass through here, which keeps them comparable.
void ToFileTime( int64_t iSeconds, uint32_t iNs, FileUtils::FileTime &o )
{
    FS::LocalTime t;
    FS::ToLocalTime(iSeconds, iNs, t);
    o.iYear = t.iYear; o.iMonth = t.iMonth; o.iDayOfWeek = t.iDayOfWeek; o.iDay = t.iDay;
    o.iHour = t.iHour; o.iMinute = t.iMinute; o.iSecond = t.iSecond; o.iMilliseconds = t.iMilliseconds;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil( int64_t y, int64_t m, int64_t d )
{
    // The year is counted from March, so January and February belong to the year before and the
    // leap day falls at the very end of a year.
    y -= m <= 2;
    // Eras are blocks of 400 years with 146097 days each. The y - 399 makes the division round
    // down for negative years, so yoe stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0. The factor 153 / 5 reproduces the month lengths of 31
    // and 30 days: 1 January gives (153 * 10 + 2) / 5 + 1 - 1 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The last constant moves day 0 to 1970-01-01. For that date y is 1969, era 4, yoe 369 and doe
    // 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// Takes the fields as they stand, with no time zone applied and the milliseconds left out. The
// result is meant for differences between two such times.
int64_t ToSeconds( const FileUtils::FileTime &t )
{
    // A month outside 1 to 12, such as the 0 of a default FileTime, is read as January, because
    // the day formula holds only for real months.
    const int64_t iMonth = (t.iMonth >= 1 && t.iMonth <= 12) ? t.iMonth : 1;
    return DaysFromCivil(t.iYear, iMonth, t.iDay) * 86400 + int64_t(t.iHour) * 3600 + int64_t(t.iMinute) * 60 + t.iSecond;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Queries and single files

bool FileUtils::FileExists( const String &sPath )
{
    if (sPath.IsEmpty()) return false;
    return FS::Exists(sPath.GetBuffer());
}

bool FileUtils::GetFileSize( const String &sPath, uint32_t &iSize )
{
    if (sPath.IsEmpty()) return false;
    FS::Info o;
    if (!FS::GetInfo(sPath.GetBuffer(), o, true) || o.bDirectory) return false;
    // A size that does not fit 32 bits is not available rather than cut.
    if (o.iSize > 0xFFFFFFFFull) return false;
    // The size is known by now; opening the file makes sure that it can be read as well. iSize is
    // written only after that.
    FILE *f = FS::Open(sPath.GetBuffer(), "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    iSize = uint32_t(o.iSize);
    return true;
}

bool FileUtils::ComputeFileCrc32( const String &sPath, uint32_t &iCrc )
{
    if (sPath.IsEmpty()) return false;
    FILE *f = FS::Open(sPath.GetBuffer(), "rb");
    if (f == nullptr) return false;
    // With a null buffer zlib returns its starting value. An empty file never enters the loop and
    // so succeeds with that value, 0.
    uLong iValue = ::crc32(0L, Z_NULL, 0);
    uint8_t aChunk[65536];
    size_t n;
    while ((n = std::fread(aChunk, 1, sizeof(aChunk), f)) > 0) iValue = ::crc32(iValue, aChunk, uInt(n));
    // fread returns 0 both at the end and on an error, so ferror has to tell them apart, and it
    // must be asked before the stream is closed. After an error iCrc keeps its old value.
    const bool bOk = std::ferror(f) == 0;
    std::fclose(f);
    if (bOk) iCrc = uint32_t(iValue);
    return bOk;
}

bool FileUtils::CopyFile( const String &sFrom, const String &sTo, bool bFailIfExists )
{
    if (sFrom.IsEmpty() || sTo.IsEmpty()) return false;
    return FS::CopyFile(sFrom.GetBuffer(), sTo.GetBuffer(), bFailIfExists);
}

bool FileUtils::DeleteFile( const String &sPath )
{
    if (sPath.IsEmpty()) return false;
    return FS::RemoveFile(sPath.GetBuffer());
}

// Common body of the three public time getters. oTime is left alone when the path is empty or its
// information cannot be read.
bool FileUtils::GetFileTime( const String &sPath, TimeKind eKind, FileTime &oTime )
{
    if (sPath.IsEmpty()) return false;
    FS::Info o;
    if (!FS::GetInfo(sPath.GetBuffer(), o, true)) return false;
    switch (eKind)
    {
        case kCreationTime: ToFileTime(o.iCreationTime, o.iCreationNs, oTime); break;
        case kAccessTime:   ToFileTime(o.iAccessTime, o.iAccessNs, oTime);     break;
        case kWriteTime:    ToFileTime(o.iWriteTime, o.iWriteNs, oTime);       break;
    }
    return true;
}

bool FileUtils::GetFileCreationTime( const String &sPath, FileTime &oTime )     { return GetFileTime(sPath, kCreationTime, oTime); }
bool FileUtils::GetFileLastAccessTime( const String &sPath, FileTime &oTime )   { return GetFileTime(sPath, kAccessTime, oTime); }
bool FileUtils::GetFileLastWriteTime( const String &sPath, FileTime &oTime )    { return GetFileTime(sPath, kWriteTime, oTime); }

int FileUtils::CompareFileTime( const FileTime &a, const FileTime &b )
{
    // The day of the week is not compared.
    const uint16_t aA[7] = { a.iYear, a.iMonth, a.iDay, a.iHour, a.iMinute, a.iSecond, a.iMilliseconds };
    // The fields run from the largest unit to the smallest, so the first difference decides and
    // later fields no longer matter.
    const uint16_t aB[7] = { b.iYear, b.iMonth, b.iDay, b.iHour, b.iMinute, b.iSecond, b.iMilliseconds };
    for (int i = 0; i < 7; ++i)
    {
        if (aA[i] < aB[i]) return -1;
        if (aA[i] > aB[i]) return 1;
    }
    return 0;
}

int FileUtils::CompareFileTime( const FileTime &a, const FileTime &b, const FileTime &t )
{
    const int aA[7] = { a.iYear, a.iMonth, a.iDay, a.iHour, a.iMinute, a.iSecond, a.iMilliseconds };
    const int aB[7] = { b.iYear, b.iMonth, b.iDay, b.iHour, b.iMinute, b.iSecond, b.iMilliseconds };
    const int aT[7] = { t.iYear, t.iMonth, t.iDay, t.iHour, t.iMinute, t.iSecond, t.iMilliseconds };
    for (int i = 0; i < 7; ++i)
    {
        const int d = aA[i] - aB[i];
        if (d < -aT[i]) return -1;
        if (d > aT[i]) return 1;
    }
    return 0;
}

int64_t FileUtils::DeltaFileTime( const FileTime &a, const FileTime &b )
{
    return ToSeconds(a) - ToSeconds(b);
}

int64_t FileUtils::DeltaFileTimeFromNow( const FileTime &a )
{
    uint32_t iNs;
    const int64_t iNow = FS::GetCurrentTime(iNs);
    FileTime oNow;
    // The current time takes the same way into local fields as a file's time does. Otherwise the
    // zone's offset would show up in the difference.
    ToFileTime(iNow, iNs, oNow);
    return DeltaFileTime(oNow, a);
}

bool FileUtils::IsValidFileName( const String &sName )
{
    for (uint32_t i = 0; i < sName.GetLength(); ++i)
    {
        const char c = sName.GetAt(i);
        // Plain ranges instead of isalnum keep the answer independent of the locale; bytes outside
        // ASCII are refused.
        const bool bOk = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!bOk) return false;
    }
    return true;
}

void FileUtils::ConvertToValidFileName( String &sText )
{
    if (sText.IsEmpty()) return;
    String sWork(sText);
    char *p = sWork.GetBuffer();
    uint32_t n = sWork.GetLength();
    uint32_t iStart = 0;
    if (n >= 8 && std::strncmp(p, "file:///", 8) == 0) iStart = 8;
    if (n - iStart >= 7 && std::strncmp(p + iStart, "file://", 7) == 0) iStart += 7;
    if (iStart) { std::memmove(p, p + iStart, n - iStart); n -= iStart; }

    if (n >= 3)
    {
        // n shrinks with each decoded escape, so the bound is worked out again every round, and n
        // >= 2 keeps the unsigned n - 2 from wrapping. A decoded character is not looked at again:
        // "%2541" becomes "%41" and stays so.
        for (uint32_t i = 0; n >= 2 && i < n - 2; ++i)
        {
            if (p[i] != '%') continue;
            // Both characters must be hexadecimal digits; a zero byte is never decoded.
            const int h = HexValue(p[i + 1]), l = HexValue(p[i + 2]);
            if (h < 0 || l < 0 || (h == 0 && l == 0)) continue;
            p[i] = char(h * 16 + l);
            std::memmove(p + i + 1, p + i + 3, n - (i + 3));
            n -= 2;
        }
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        // Runs after the decoding, so a '/' or '$' that came from an escape is mapped too.
        if (p[i] == '/') p[i] = '\\';
        else if (p[i] == '$') p[i] = ':';
    }
    if (n > 0 && p[n - 1] == '\\') --n;
    Assign(sText, p, n);
}

// ---------------------------------------------------------------------------------------------
// Confinement

namespace {

// Whether one of the 8 bytes is a control (NUL included), DEL or a separator: the only bytes a
// name's check looks at. Exact for a word without one; a word with one is then read byte by byte.
bool HasNameMark( uint64_t w )
{
    // Subtracting from a byte below the limit borrows and sets its high bit. The ~w term drops
    // bytes that had that bit already, so UTF-8 bytes raise no flag. A borrow can spill into the
    // next byte, but only from a byte that is itself a mark.
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const auto HasZero = [&]( uint64_t x ) { return ((x - kOnes) & ~x & kHigh) != 0; };
    return ((w - kOnes * 0x20) & ~w & kHigh) != 0                                   // a byte below 0x20
        || HasZero(w ^ (kOnes * 0x7F)) || HasZero(w ^ (kOnes * '/')) || HasZero(w ^ (kOnes * '\\'));
}

// The range excludes iTo. The length must be exactly two, so "..." and "a..b" are ordinary names.
bool IsParentSegment( const char *p, uint32_t iFrom, uint32_t iTo )    { return iTo - iFrom == 2 && p[iFrom] == '.' && p[iFrom + 1] == '.'; }

} // namespace

// Names reach this from scripts at any length: the bytes between marks are skipped 8 at a time
bool FileUtils::IsConfinedName( const char *pName, uint32_t iLength )
{
    if (pName == nullptr || iLength == 0) return false;
    if (IsSeparator(pName[0])) return false;                                            // absolute
    // The cast matters: isalpha is undefined for a negative char.
    if (iLength >= 2 && pName[1] == ':' && std::isalpha(uint8_t(pName[0]))) return false; // drive prefix
    uint32_t iSegment = 0;
    for (uint32_t i = 0; i < iLength; )
    {
        uint64_t w;
        // memcpy reads the word at any alignment. A skipped word holds no separator, so iSegment
        // still marks the start of the current segment. A word with a mark is walked one byte at a
        // time, and the test is tried again at each step.
        if (iLength - i >= 8 && (std::memcpy(&w, pName + i, 8), !HasNameMark(w))) { i += 8; continue; }
        const char c = pName[i];
        if (uint8_t(c) < 0x20 || uint8_t(c) == 0x7F) return false;                     // NUL and controls
        if (IsSeparator(c))
        {
            // In "a/../b" the separator at index 4 closes the segment from 2 to 4, which is "..",
            // and the name is refused.
            if (IsParentSegment(pName, iSegment, i)) return false;
            iSegment = i + 1;
        }
        ++i;
    }
    // Without this a name such as "a/.." would pass, because no separator follows its last
    // segment.
    return !IsParentSegment(pName, iSegment, iLength);                                  // the end closes the last segment
}

// Decodes first, then checks the decoded bytes and joins those same bytes. With decoding on,
// "%2e%2e/x" is thus seen as "../x" and refused. sOut is written only on success. sRoot is taken
// as given, without a check.
bool FileUtils::JoinConfined( const String &sRoot, const String &sName, String &sOut, bool bDecodeEscapes )
{
    const uint32_t n = sName.GetLength();
    if (n == 0) return false;
    String sWork(sName);
    char *p = sWork.GetBuffer();
    uint32_t iLength = n;
    if (bDecodeEscapes)
    {
        uint32_t o = 0;
        for (uint32_t i = 0; i < n; ++i)
        {
            // An incomplete or malformed escape is kept as plain text. The decoded text is never
            // longer than the source, so o cannot overtake i and the work can be done in place.
            // Decoding happens once: "%252e" becomes "%2e".
            if (p[i] == '%' && i + 2 < n && HexValue(p[i + 1]) >= 0 && HexValue(p[i + 2]) >= 0)
            {
                p[o++] = char(HexValue(p[i + 1]) * 16 + HexValue(p[i + 2]));
                i += 2;
            }
            else
            {
                p[o++] = p[i];
            }
        }
        iLength = o;
    }
    // Must stay behind the decoding: a separator, dot or NUL can be hidden in an escape until
    // then.
    if (!IsConfinedName(p, iLength)) return false;
    // The check has treated both separators alike, so making them one kind adds no new segment.
    for (uint32_t i = 0; i < iLength; ++i) if (p[i] == '\\') p[i] = '/';
    String sJoined(sRoot);
    if (!sJoined.IsEmpty() && !IsSeparator(sJoined.GetAt(sJoined.GetLength() - 1))) sJoined += '/';
    sJoined.AddData(iLength, p);
    sOut = sJoined;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Folders

bool FileUtils::IsRegularFile( const String &sPath )
{
    return !sPath.IsEmpty() && FS::IsRegularFile(sPath.GetBuffer());
}

bool FileUtils::DirectoryExists( const String &sPath )
{
    if (sPath.IsEmpty()) return false;
    return FS::IsDirectory(sPath.GetBuffer());
}

// Creates the path level by level, so that each parent exists before its child: "a/b/c" tries "a",
// "a/b" and "a/b/c".
bool FileUtils::CreateDirectory( const String &sPath )
{
    if (sPath.IsEmpty()) return false;
    if (DirectoryExists(sPath)) return true;
    const char *p = sPath.GetBuffer();
    const uint32_t n = sPath.GetLength();
    uint32_t i = 0;
    // Starts behind "C:/" or the leading separator, so that the root itself is not handled as a
    // folder to create.
    if (n >= 3 && p[1] == ':') i = 3;
    else if (IsSeparator(p[0])) i = 1;
    for (; i <= n; ++i)
    {
        // i == n counts as a separator, which closes the last level when the path has none at its
        // end.
        if (i < n && !IsSeparator(p[i])) continue;
        String sPrefix;
        sPrefix.AddData(i, p);
        if (!sPrefix.IsEmpty() && !FS::Exists(sPrefix.GetBuffer())) FS::MakeDirectory(sPrefix.GetBuffer());
    }
    // Report what the disk holds now rather than success regardless.
    return DirectoryExists(sPath);
}

bool FileUtils::DeleteDirectory( const String &sPath, bool bRecursive )
{
    if (sPath.IsEmpty()) return false;
    return bRecursive ? FS::RemoveDirectoryTree(sPath.GetBuffer()) : FS::RemoveDirectory(sPath.GetBuffer());
}

bool FileUtils::CopyDirectoryContent( const String &sFrom, const String &sTo, bool bFailIfExists )
{
    if (sFrom.IsEmpty() || sTo.IsEmpty()) return false;
    // Compares the texts, not the folders: two spellings of the same folder go on to the copy.
    if (sFrom == sTo) return true;
    if (!DirectoryExists(sFrom) || !DirectoryExists(sTo)) return false;
    return CopyContent(sFrom, sTo, bFailIfExists, 0);
}

bool FileUtils::FindFiles( const String &sPattern, Array<String, 0> &aNames )
{
    if (sPattern.IsEmpty()) return false;
    NameList l = { &aNames, false, false };
    FS::Search(sPattern.GetBuffer(), CollectName, &l);
    return l.bAdded;
}

bool FileUtils::FindDirectories( const String &sFolder, Array<String, 0> &aNames )
{
    if (sFolder.IsEmpty()) return false;
    String sPattern(sFolder);
    const uint32_t n = sPattern.GetLength();
    if (!(n >= 2 && IsSeparator(sPattern.GetAt(n - 2)) && sPattern.GetAt(n - 1) == '*')) sPattern = Joined(sFolder, "*");
    NameList l = { &aNames, true, false };
    FS::Search(sPattern.GetBuffer(), CollectName, &l);
    return l.bAdded;
}

bool FileUtils::GetDirectoryFreeSpace( const String &sPath, uint32_t &iKiB )
{
    uint64_t iBytes;
    if (!FS::GetFreeSpace(sPath.GetSafeBuffer(), iBytes)) return false;
    // More than 4 TiB free reads as the largest value rather than a wrapped small one.
    const uint64_t k = iBytes / 1024;
    iKiB = k > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(k);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Storage-pool forms

bool FileUtils::SaveFileBuffer( Pool, const String &sPath, const Buffer &oBuffer )
{
    // Written beside the target and renamed over it: an interrupted save keeps the old file.
    return FS::WriteFileAtomic(sPath.GetSafeBuffer(), oBuffer.GetData(), oBuffer.GetDataSize());
}

bool FileUtils::LoadFileBuffer( Pool, const String &sPath, Buffer &oBuffer )
{
    FILE *f = FS::Open(sPath.GetSafeBuffer(), "rb");
    if (f == nullptr) return false;
    const bool bOk = oBuffer.LoadFromFile(f, 0, 0);
    std::fclose(f);
    return bOk;
}

bool FileUtils::FileWritable( Pool ePool, const String &sPath )
{
    // The pool has no bearing on the path; a value outside the enumeration is simply refused.
    if (uint32_t(ePool) > 2) return false;
    return FS::ProbeWritable(sPath.GetSafeBuffer());
}

bool FileUtils::GetDirectorySize( Pool, const String &sFolder, uint32_t &iBytes )
{
    if (!DirectoryExists(sFolder)) return false;
    const uint64_t iTotal = DirectorySize(sFolder, 0);
    // A total of 4 GiB or more reads as the largest 32-bit value, not as a small remainder.
    iBytes = iTotal > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(iTotal);
    return true;
}

// Appends joined paths to aPaths. A recursive search enters a matching subfolder and does not list
// the folder itself; without recursion its path is listed like a file's. Links to folders are
// listed in both cases.
bool FileUtils::FindInDirectory( const String &sFolder, const String &sPattern, bool bRecursive, Array<String, 0> &aPaths, uint32_t iDepth )
{
    if (iDepth > kMaxWalkDepth) return false;
    EntryList l;
    const String sSearch = Joined(sFolder, sPattern.GetSafeBuffer());
    FS::Search(sSearch.GetSafeBuffer(), CollectEntry, &l);
    for (uint32_t i = 0; i < l.aNames.GetCount(); ++i)
    {
        const String sPath = Joined(sFolder, l.aNames[i].GetSafeBuffer());
        // Only subfolders that match the pattern are entered, as the search returns them.
        if (bRecursive && l.aDirectories[i]) FindInDirectory(sPath, sPattern, bRecursive, aPaths, iDepth + 1);
        else aPaths.Add(sPath);
    }
    return true;
}

bool FileUtils::FindFilesInDirectory( Pool, const String &sFolder, const String &sPattern, bool bRecursive, Array<String, 0> &aPaths )
{
    if (!DirectoryExists(sFolder)) return false;
    // The result covers the folder's existence, so a search without a match is still true and
    // leaves aPaths as it was.
    FindInDirectory(sFolder, sPattern, bRecursive, aPaths, 0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Persistent pool

bool FileUtils::SetPersistentPoolProductID( const char *pText )       { CopyField(aPersistentPoolProductID, sizeof(aPersistentPoolProductID), pText); return true; }
// sizeof needs the real array here; through a pointer it would give the pointer's size.
bool FileUtils::SetPersistentPoolProductName( const char *pText )     { CopyField(aPersistentPoolProductName, sizeof(aPersistentPoolProductName), pText); return true; }
bool FileUtils::SetPersistentPoolSavedataTitle( const char *pText )   { CopyField(aPersistentPoolSavedataTitle, sizeof(aPersistentPoolSavedataTitle), pText); return true; }
bool FileUtils::SetPersistentPoolSavedataDetails( const char *pText ) { CopyField(aPersistentPoolSavedataDetails, sizeof(aPersistentPoolSavedataDetails), pText); return true; }

// While the busy flag is set the result is kept and the call returns false.
bool FileUtils::ClearPersistentPoolLastOperationResult( )
{
    if (bPersistentPoolBusy) return false;
    iPersistentPoolLastOperationResult = 0;
    return true;
}

}} // namespace Corvane::EngineCore

// Goes to the end, reads the position there and returns to where the stream stood. This needs a
// stream that can seek; a null stream gives 0.
extern "C" long _FSIZE( FILE *pStream )
{
    if (pStream == nullptr) return 0;
    const long iPosition = std::ftell(pStream);
    std::fseek(pStream, 0, SEEK_END);
    const long iSize = std::ftell(pStream);
    std::fseek(pStream, iPosition, SEEK_SET);
    return iSize;
}

// iOffset counts from the start of the file, whatever the current position. The result is the
// number of whole items, not bytes, and the stream is left behind the data read.
extern "C" size_t _FREAD( void *pTarget, size_t iSize, size_t iCount, FILE *pStream, long iOffset )
{
    if (pStream == nullptr || pTarget == nullptr) return 0;
    if (std::fseek(pStream, iOffset, SEEK_SET) != 0) return 0;
    return std::fread(pTarget, iSize, iCount, pStream);
}
