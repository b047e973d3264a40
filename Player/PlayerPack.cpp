#include "Player/PlayerPack.h"
#include "EngineCore/LowLevel/Core/SystemInfo.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "EngineCore/LowLevel/Core/URLScheme.h"
#include "EngineCore/Network/Http/HTTPTransferFailure.h"
#include "Platform/Posix/System_Posix.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Corvane { namespace Player {

using namespace EngineCore;

namespace {

const char kStartupPack[]   = "VLMStartup.zvk";
const char kOptionsPack[]   = "VLMOptions.zvk";
const char kFileScheme[]    = "file://";

int CompareNoCase( const char *a, const char *b )
{
    for (;; ++a, ++b)
    {
        // The cast keeps bytes above 127 from reaching tolower as negative values, which it does
        // not accept. Equal strings leave the loop at their common terminator with 0.
        const int x = std::tolower(uint8_t(*a)), y = std::tolower(uint8_t(*b));
        if (x != y || x == 0) return x - y;
    }
}

bool IsPackName( const String &s )
{
    const uint32_t n = s.GetLength();
    // The length is tested first, since n - 4 would wrap for a shorter name. Five characters is
    // the least, as in "a.zvk": a bare ".zvk" is no pack.
    return n >= 5 && s.GetAt(n - 4) == '.' && CompareNoCase(s.GetBuffer() + n - 3, "zvk") == 0 &&
           s != kStartupPack && s != kOptionsPack;
}

// Name order, without regard to case first: the listing order of the file system is arbitrary.
bool ComesBefore( const String &a, const String &b )
{
    const int i = CompareNoCase(a.GetBuffer(), b.GetBuffer());
    // Names that differ in case alone are settled by byte order, "A.zvk" before "a.zvk", so the
    // choice does not depend on the listing.
    return i != 0 ? i < 0 : std::strcmp(a.GetBuffer(), b.GetBuffer()) < 0;
}

void DebugOutput( const char *pText )
{
    std::fputs(pText, stderr);
}

String Quoted( const String &s )
{
    return String("\"") + s + "\"";
}

// Why a file that exists does not open, in the system's words
String OpenError( const String &sPath )
{
    // Opened once more just to set errno, which has to be read before another call can change it.
    // Should the file open this time, there is no system error to quote and a general text is
    // returned.
    FILE *pFile = std::fopen(sPath.GetSafeBuffer(), "rb");
    if (pFile != nullptr) { std::fclose(pFile); return String("the file cannot be read"); }
    return String(std::strerror(errno));
}

// "the current folder" for the empty name that stands for it
String FolderName( const String &sFolder )
{
    return sFolder.IsEmpty() || sFolder == "./" ? String("the current folder") : Quoted(sFolder);
}

} // namespace

bool FileOpens( const String &sPath )
{
    // Folders are ruled out beforehand because fopen can open a directory for reading on POSIX
    // systems.
    if (sPath.IsEmpty() || FileUtils::DirectoryExists(sPath)) return false;
    FILE *pFile = std::fopen(sPath.GetBuffer(), "rb");
    if (pFile == nullptr) return false;
    std::fclose(pFile);
    return true;
}

String FindFirstPackFile( const String &sFolder )
{
    Array<String, 0> aNames;
    // The pattern is appended directly, so sFolder has to end with its separator.
    FileUtils::FindFiles(sFolder + "*.zvk", aNames);
    const String *pFirst = nullptr;
    for (uint32_t i = 0; i < aNames.GetCount(); ++i)
    {
        // One pass keeps the smallest name. The pointer stays good because aNames is not changed
        // after the search; the caller gets a copy.
        if (IsPackName(aNames[i]) && (pFirst == nullptr || ComesBefore(aNames[i], *pFirst))) pFirst = &aNames[i];
    }
    if (pFirst == nullptr) return String();
    String sText = String("Find file : ") + *pFirst + "\n";
    DebugOutput(sText.GetBuffer());
    return *pFirst;
}

String GetProgramFolder( )
{
    String sPath;
    if (!System_Posix::GetExecutablePath(sPath)) return String("./");
    const int i = sPath.FindLast('/');
    // The slash is kept, as callers append file names directly: "/opt/game/player" has its last
    // slash at 9, and Left(10) gives "/opt/game/".
    return i < 0 ? String("./") : sPath.Left(uint32_t(i + 1));
}

bool ChoosePlayerPack( PlayerSettings &o, const String &sProgramFolder, const String &sCurrentFolder, String *pMissing )
{
    // Root folder: the folder of the named pack, else the program's.
    o.sRootFolder.Empty();
    // Read before the search below may fill in sPackName, so it tells a name the user gave from
    // one that was found.
    const bool bNamed = !o.sPackName.IsEmpty();
    if (bNamed && FileOpens(o.sPackName))
    {
        int i = o.sPackName.FindLast('\\');
        if (i < 0) i = o.sPackName.FindLast('/');
        if (i >= 0) o.sRootFolder = o.sPackName.Left(uint32_t(i + 1));
    }
    // Also reached by a named pack without a folder part: "game.zvk" may open from the current
    // folder, yet the root becomes the program's folder.
    if (o.sRootFolder.IsEmpty()) o.sRootFolder = sProgramFolder;
    if (!bNamed) o.sPackName = FindFirstPackFile(o.sRootFolder);
    const bool bHasPack = !o.sPackName.IsEmpty();

    o.sStartupPackAddress.Empty();
    o.sDataPackAddress.Empty();
    o.sConfigAddress.Empty();
    if (bHasPack)
    {
        const String sStartup = o.sRootFolder + kStartupPack;
        if (FileOpens(sStartup)) o.sStartupPackAddress = String(kFileScheme) + sStartup;

        // The pack as named, else beside the root; neither: a network address, kept as it is.
        String sTried = o.sPackName;
        if (FileOpens(sTried)) o.sDataPackAddress = String(kFileScheme) + sTried;
        else
        {
            // sTried keeps this path even when it does not open; the configuration look-up below
            // starts from it.
            sTried = o.sRootFolder + o.sPackName;
            o.sDataPackAddress = FileOpens(sTried) ? String(kFileScheme) + sTried : o.sPackName;
        }

        // A reference given by the user wins, even an empty one, and no document beside the pack
        // is looked for.
        if (o.bHasConfigReference) o.sConfigAddress = o.sConfigReference;
        else if (sTried.GetLength() > 3)
        {
            // Three letters go and the dot stays: "/opt/demo.zvk" gives "/opt/demo.xml". The
            // length test above keeps the subtraction from wrapping.
            const String sDocument = sTried.Left(sTried.GetLength() - 3) + "xml";
            if (FileOpens(sDocument)) o.sConfigAddress = String(kFileScheme) + sDocument;
        }
    }
    else if (o.bHasConfigReference) o.sConfigAddress = o.sConfigReference;

    // The options and about modes need the options pack even when a game pack was named; it then
    // replaces the data pack address set above. The first candidate that opens wins, so their
    // order is the order of preference.
    if (o.iMode != PlayerSettings::kModeGame || !bHasPack)
    {
        const String aCandidates[] = {
            sCurrentFolder + kOptionsPack,
            o.sRootFolder + kOptionsPack,
            ClientCore::GetUserPlayerFolder() + kOptionsPack,
        };
        bool bFound = false;
        for (const String &s : aCandidates)
        {
            if (!FileOpens(s)) continue;
            o.sDataPackAddress = String(kFileScheme) + s;
            bFound = true;
            break;
        }
        if (!bFound)
        {
            if (pMissing != nullptr)
            {
                const String sWhere = String(" in ") + FolderName(sCurrentFolder) + ", in " + Quoted(o.sRootFolder) + " or in " +
                                      Quoted(ClientCore::GetUserPlayerFolder());
                *pMissing = o.iMode != PlayerSettings::kModeGame ? String("no options pack ") + kOptionsPack + sWhere
                                     : String("nothing to play: no pack given, no .zvk file in ") + Quoted(o.sRootFolder) +
                                       ", and no " + kOptionsPack + sWhere;
            }
            return false;
        }
        // Without a game to play the mode changes, so that RunPlayer opens the options window and
        // skips CheckPlayerPack.
        if (!bHasPack) o.iMode = PlayerSettings::kModeOptions;
    }
    return true;
}

// The data pack address is "file://" and a path (a pack that opened, or a file address given as
// such), a network address, or the name as given when it opened nowhere (the client reads that as
// a file too). The last is looked at again to tell why: missing, a folder or unreadable. Schemes
// are taken in any case; one that nothing downloads (ftp, a typing error) is refused here.
String CheckPlayerPack( const PlayerSettings &o )
{
    const String &sAddress = o.sDataPackAddress;
    // sizeof counts the terminating zero, hence 8 - 1 = 7 characters to cut from the address.
    const uint32_t iSchemeLength = sizeof(kFileScheme) - 1;
    const bool bFileAddress = URLScheme::Is(sAddress, "file");
    if (URLScheme::IsNetwork(sAddress))
    {
        // A web address passes unchecked, as nothing is downloaded yet; a failure there shows up
        // later through VLMClient_GetFailure.
        if (URLScheme::IsWeb(sAddress)) return String();
        ClientCore::HTTPTransferFailure oWhy;
        oWhy.SetUnsupportedScheme(sAddress);
        return String("cannot open the pack ") + Quoted(sAddress) + ": " + oWhy.Describe();
    }
    const String sPath = bFileAddress ? sAddress.Mid(iSchemeLength, sAddress.GetLength() - iSchemeLength) : o.sPackName;
    const String sHead = String("cannot open the pack ") + Quoted(sPath) + ": ";
    if (!bFileAddress)
    {
        // The same two places ChoosePlayerPack tried. Folders are tested before missing files, so
        // each case gets its own reason.
        const String sBeside = o.sRootFolder + o.sPackName;
        if (FileUtils::DirectoryExists(sPath) || FileUtils::DirectoryExists(sBeside)) return sHead + "it is a folder, not a pack file";
        if (!FileUtils::FileExists(sPath) && !FileUtils::FileExists(sBeside)) return sHead + "no such file (nor " + Quoted(sBeside) + ")";
        return sHead + OpenError(FileUtils::FileExists(sPath) ? sPath : sBeside);
    }
    if (FileUtils::DirectoryExists(sPath)) return sHead + "it is a folder, not a pack file";
    FILE *pFile = std::fopen(sPath.GetSafeBuffer(), "rb");
    if (pFile == nullptr) return sHead + OpenError(sPath);
    // Opening proves nothing about the content, so the pack's structure is tested here, before a
    // window exists.
    const bool bPack = PakFile::IsValid(pFile, false, 0, false);
    std::fclose(pFile);
    return bPack ? String() : sHead + "not a game pack (no valid pack header and entry table)";
}

String BuildPlayerWindowTitle( const String &sAddress )
{
    const int iBack = sAddress.FindLast('\\'), iSlash = sAddress.FindLast('/');
    const int iCut = iBack > iSlash ? iBack : iSlash;
    String sTitle = iCut >= 0 ? sAddress.Mid(uint32_t(iCut + 1), sAddress.GetLength()) : sAddress;
    // A name that is nothing but ".zvk" is kept, or the title would be empty.
    if (sTitle.GetLength() > 4 && sTitle.EndsBy(String(".zvk"))) sTitle = sTitle.Left(sTitle.GetLength() - 4);
    return sTitle;
}

}} // namespace Corvane::Player
