/*
 * Owns the client's services and takes a game from a pack reference to a hooked-up Game object.
 * Init must come first: it sets pKernel and creates the options, network, environment and cache
 * objects that the rest uses. A request from the host or from a running game is stored as a
 * pending or launched pack, StartPendingPack or RequestLaunchedPack hands it to the cache, and
 * LoadPack opens it and connects the game. iState records which of these routes is under way, and
 * several methods choose by it. StopGame lets go of the game, and Shutdown then frees the
 * services. The static hooks get the engine back through their user pointer.
 */
#include "EngineCore/Engine/ClientEngine.h"

#include "EngineCore/Cache/CacheManager.h"
#include "EngineCore/Engine/ClientContextMenu.h"
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/Engine/ClientOptions.h"
#include "EngineCore/LowLevel/Core/SystemInfo.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/FileConfinement.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "EngineCore/LowLevel/Core/URLScheme.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/Network/Http/HTTPConnectionManager.h"
#include "EngineCore/Network/NetworkManager.h"
#include "Platform/Cursor.h"

#include <cstdlib>
#include <cstring>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

namespace {

const char *const kEngineVersion = "2.2.0.0";

// The pointer lives no longer than the string. For a temporary that is the end of the full
// statement, enough for a log call but not for keeping.
const char *Text( const String &s ) { return s.GetSafeBuffer(); }

bool IsEmptyText( const char *p ) { return p == nullptr || p[0] == 0; }

// Attribute and text values of the start-up document
void AppendEscaped( String &sOut, const char *p )
{
    // Each source character is looked at once, so the ampersand of an inserted entity is not
    // escaped again: "a&b" becomes "a&amp;b".
    for (; *p; ++p)
    {
        switch (*p)
        {
        case '&':  sOut += "&amp;";  break;
        case '<':  sOut += "&lt;";   break;
        case '>':  sOut += "&gt;";   break;
        case '"':  sOut += "&quot;"; break;
        case '\'': sOut += "&apos;"; break;
        default:   sOut += *p;       break;
        }
    }
}

String WithFileScheme( const char *p )
{
    String s(p);
    if (!s.Contains(ConstString("://"))) s = String("file://") + s;
    return s;
}

// The path in a local reference of a game's launch, taken as it is
String CheckedPath( const String &sReference )
{
    return FileConfinement::IsFileAddress(sReference) ? sReference.Mid(7, sReference.GetLength() - 7) : sReference;
}

// A pack of a game's launch, read from the path its check resolved, opened as it is (no link
// followed) rather than by the cache, whose local names follow links
bool LoadCheckedPack( PakFile &oPak, const String &sReference, String *pGameName, String *pPluginFolder, FileConfinement::Result &eOpened )
{
    const String sPath = CheckedPath(sReference);
    const int f = FileConfinement::OpenResolved(sPath, sReference, eOpened);
    // A failed open skips the loading. eOpened then tells the caller whether the file was refused,
    // which decides the message it reports.
    return f >= 0 && oPak.LoadPakFile(f, sPath, false, pGameName, String("gam"), 0, pPluginFolder, false);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifetime

ClientEngine *ClientEngine::pInstance = nullptr;

ClientEngine::ClientEngine( )
{
    // The monotonic clock needs no per-processor calibration: the first engine records it once.
    if (!Timer::bProcessorCalibrated)
    {
        Timer::bProcessorHRTimerAvailable = Timer::iProcessorFrequency > 0;
        Timer::bProcessorCalibrated = true;
    }
    oStartTimer.Reset();
}

ClientEngine::~ClientEngine( )
{
    // Only the cursors and the folder text are freed here. The services are freed by Shutdown,
    // which has to run before the engine is destroyed.
    FreeCursors();
    if (pWorkFolder) { Memory::FreeArray(pWorkFolder); pWorkFolder = nullptr; }
}

void ClientEngine::SetWorkFolder( const char *pFolder )
{
    // The engine keeps its own copy, so the caller may free its text afterwards. A null or empty
    // folder clears the setting, and Init then falls back to the user's player folder.
    if (pWorkFolder) Memory::FreeArray(pWorkFolder);
    pWorkFolder = nullptr;
    if (IsEmptyText(pFolder)) return;
    const uint32_t n = uint32_t(std::strlen(pFolder)) + 1;
    if (Memory::AllocArray(n, pWorkFolder) && pWorkFolder) std::memcpy(pWorkFolder, pFolder, n);
}

bool ClientEngine::Init( )
{
    pKernel = Kernel::GetInstance();
    // The Kernel is a shared instance and may have been initialised already.
    if (!pKernel->bInitialized) pKernel->Init(Kernel::kModeClient);

    // Work folder
    String sWork(pWorkFolder ? pWorkFolder : "");
    // An embedded client ignores the folder set by its host. The closing slash matters because
    // file names are appended to the work path without a separator.
    if (sWork.IsEmpty() || iClientType == kClientTypeEmbedded) sWork = GetUserPlayerFolder();
    else if (sWork.GetBuffer()[sWork.GetLength() - 1] != '/') sWork += '/';
    FileUtils::CreateDirectoryA(sWork);
    pKernel->SetWorkPath(sWork);

    File::SetOpenCacheFileCallback(nullptr, nullptr);
    File::SetCloseCacheFileCallback(nullptr, nullptr);
    // The engine itself is the user pointer, which OnPackLaunch casts back.
    pKernel->SetPackLaunchCallback(OnPackLaunch, this);

    // Options and the log
    pOptions = Memory::New<ClientOptions>();
    // A false return leaves in place what was created so far; Shutdown tests each pointer before
    // it frees it.
    if (pOptions == nullptr) return false;
    pOptions->sLogFilePath = pKernel->GetWorkPath() + "VLMClient.log";
    pOptions->bShowLog = true;
    pOptions->pOwner = this;
    pOptions->EnumerateDisplayModes();
    // This file comes from the user's player folder even when another work folder is set.
    // LoadPackFromHost may later load the one beside the data pack instead.
    pOptions->sConfigPath = GetUserPlayerFolder() + "VLMClient.cfg";
    pOptions->Load(pOptions->sConfigPath);

    // A stop or an ended game seen here returns before any network, environment or cache object
    // exists.
    if (bStopRequested || bGameEnded) return false;

    // Owned services
    pContextMenu = Memory::New<ClientContextMenu>(this);
    pNetworkManager = Memory::New<NetworkManager>();
    pClientEnvironment = Memory::New<ClientEnvironment>();
    if (pContextMenu == nullptr || pNetworkManager == nullptr || pClientEnvironment == nullptr) return false;
    // The order follows the dependencies: the network manager takes the environment, and the cache
    // manager below takes the network manager.
    pNetworkManager->Init(pKernel, pClientEnvironment);
    pClientEnvironment->SetNetworkManager(pNetworkManager);
    pNetworkManager->SetClientType(iClientType);
    pCacheManager = Memory::New<CacheManager>();
    if (pCacheManager == nullptr) return false;
    pCacheManager->Init(pKernel, pNetworkManager);
    pCacheManager->BuildCacheFolderPath(pKernel->GetWorkPath() + "Cache");
    pCacheManager->ResetEntryTable(String());
    // Uses an option's value, so the options must have been loaded by now.
    pCacheManager->SetEmptyOnChange(pOptions->bEmptyCacheOnQuit);

    // System lines
    for (uint32_t i = 0, n = GetProcessorCount(); i < n; ++i)
    {
        Log::MessageF(110, "Processor %i :", int(i));
        Log::MessageF(110, "Processor Type : %s", Text(GetProcessorName(i)));
        Log::MessageF(110, "Processor Speed : %s", Text(GetProcessorSpeed(i)));
    }
    Log::MessageF(110, "Display Settings : %s", Text(GetDisplayModeDescription()));
    Log::MessageF(110, "OSVersion : %s", Text(GetOSName()));
    Log::MessageF(110, "Plugin Version release : %s", kEngineVersion);
    return true;
}

void ClientEngine::Shutdown( )
{
    bStopRequested = true;
    if (pKernel) pKernel->SetWillShutdown();
    // Stopped while the environment and the cache still exist, because StopGame resets the one and
    // clears the folder of the other.
    if (pGame) StopGame(false);

    // The client environment first: its destructor unlinks it from the network manager.
    SetPackFolderName("");
    if (pClientEnvironment) Memory::Delete(pClientEnvironment);
    if (pNetworkManager)    Memory::Delete(pNetworkManager);
    if (pCacheManager)      Memory::Delete(pCacheManager);
    if (pOptions)           Memory::Delete(pOptions);
    if (pContextMenu)       { pContextMenu->Release(); Memory::Delete(pContextMenu); }

    if (pKernel)
    {
        sPendingPack = String();
        sLaunchedPack = String();
        sLaunchedEnvironment = String();
        sStartupDocument = String();
        // The pointer comes back before the window system goes; the cursors hold it until then.
        if (!bCursorShown) { Cursor::Show(true); bCursorShown = true; }
        FreeCursors();
        if (pKernel->bInitialized) pKernel->Shutdown();
    }
    // Set to null so that the destructor, which frees the same array, finds nothing left to free.
    if (pWorkFolder) { Memory::FreeArray(pWorkFolder); pWorkFolder = nullptr; }
    // Relative to the process's current directory, not to the work folder.
    FileUtils::DeleteFile(String("./VLMServerLife.pid"));
}

// ---------------------------------------------------------------------------------------------
// Packs

uint32_t ClientEngine::MapClientTypeToKernel( int32_t iEngineType, uint32_t iKernelType )
{
    // Two engine types force a Kernel type; with any other the Kernel keeps the one it had.
    if (iEngineType == kClientTypeGame) return Kernel::kClientTypeStandalone;
    if (iEngineType == kClientTypeEmbedded) return Kernel::kClientTypeEmbedded;
    return iKernelType;
}

bool ClientEngine::StartPendingPack( )
{
    bGameEnded = false;
    bStartPending = false;
    if (pKernel == nullptr) return false;
    pKernel->eClientType = Kernel::ClientType(MapClientTypeToKernel(iClientType, pKernel->eClientType));
    // Having no pending pack is not an error: the client goes on to wait for a launch by the host
    // or by a game.
    if (sPendingPack.IsEmpty())
    {
        Log::Message(102, "No Loading Pack");
        iState = kStateLaunchPending;
        return true;
    }
    if (pCacheManager && pNetworkManager)
    {
        // Loading of packs is switched off in the cache while the start-up pack is fetched.
        // LoadPack sets it again from iState.
        pCacheManager->SetLoadPacks(false);
        pNetworkManager->SetSourcePage(sPendingPack);
        const String sURL = pNetworkManager->MakeAbsoluteURL(sPendingPack, String());
        pCacheManager->AddFile(sPendingPack, sURL, String(), String(), false, false);
    }
    // LoadPack tests this state to tell a start-up pack from a launched one: it picks the cache
    // folder, the environment's root and the cache's pack loading by it.
    iState = kStateDownloading;
    return true;
}

String ClientEngine::PluginFolderFor( const String &sLocalFile ) const
{
    if (!PakFile::bEnableExternalPlugins) return pKernel->GetWorkPath();
    String s(sLocalFile);
    char *p = s.GetBuffer();
    // Backslashes become slashes in the local string, so one search finds the last separator of
    // either kind: "a\b\game.pak" gives "a/b/". A bare "game.pak" gives "./".
    for (uint32_t i = 0; i < s.GetLength(); ++i) if (p[i] == '\\') p[i] = '/';
    const int iSlash = s.FindLast('/');
    return iSlash >= 0 ? s.Left(uint32_t(iSlash) + 1) : String("./");
}

// Brings up the devices, opens the main pack and its parts, creates the game and connects it, in
// that order. bChecked means that the reference holds a path already resolved for a game's launch,
// so the cache's naming and data offsets are passed by. Needs pKernel, which Init sets.
bool ClientEngine::LoadPack( const String &sReference, bool bChecked )
{
    Log::MessageF(102, "Loading %s", Text(sReference));
    if (pNetworkManager) pNetworkManager->SetSourcePage(sPendingPack);

    // Devices
    if (pKernel->pGFXDevice && !pKernel->pGFXDevice->IsInitialized())
    {
        if (CreateGraphicsDevice(pGraphicContainer) == nullptr)
        {
            const String sAdapter = pKernel->pGFXDevice->DetectPrimaryDisplayAdapter();
            Log::ErrorF(114, "%s[HTTP]VENDOR=%s", "Cannot create Graphics Device", Text(sAdapter));
            sFailure = String("cannot create the graphics device (") + sAdapter + ")";
            return false;
        }
        ApplyDisplaySettings();
    }
    if (INPDevice *pInput = pKernel->pINPDevice)
    {
        if (!pInput->IsInitialized()) pInput->Init();
        LoadCursors();
        void *pWindow = pInputContainer;
        // Without an input window from the host, the window of the main render target receives the
        // input.
        if (pWindow == nullptr && pKernel->pMainRenderTarget) pWindow = pKernel->pMainRenderTarget->GetWindowDisplay();
        INPDevice::SetWindow(pWindow);
        pInput->EnableMouseHandling();
        pInput->EnableKeyboardHandling();
        pInput->EnableJoypadHandling();
    }
    if (pKernel->pSNDDevice && !pKernel->pSNDDevice->IsInitialized())
    {
        pKernel->pSNDDevice->Init();
        // The levels are pushed once the sound device is initialised; a device that was already
        // running keeps those it has.
        ApplyVolumes();
    }

    // The main pack
    PakFile *pPak = Memory::New<PakFile>();
    if (pPak == nullptr) return false;
    String sLocal = bChecked ? CheckedPath(sReference) : pCacheManager ? pCacheManager->BuildLocalFileName(sReference) : sReference;
    // A file in the cache may carry its pack data at an offset, which the cache knows. A checked
    // pack is opened directly and read from its start.
    const uint16_t iOffset = pCacheManager && !bChecked ? pCacheManager->GetFileDataOffset(sReference) : 0;
    String sPluginFolder = PluginFolderFor(sLocal);
    const String sRootFolder = pKernel->pGameFactory ? pKernel->pGameFactory->GetRootDirectory() : String();
    // Goes in as the root folder and comes back as the game's name; the comparison after the parts
    // relies on this starting value.
    String sGameName = sRootFolder;
    String sPakPath(sLocal);
    FileConfinement::Result eOpened = FileConfinement::kDone;
    if (bChecked ? !LoadCheckedPack(*pPak, sReference, &sGameName, &sPluginFolder, eOpened)
                 : !pPak->LoadPakFile(sPakPath, false, &sGameName, String("gam"), iOffset, &sPluginFolder, false))
    {
        Log::ErrorF(102, "%s failed to load", Text(sReference));
        sFailure = String("the pack \"") + sReference + (eOpened == FileConfinement::kRefused
                 ? "\" is refused: it is no longer the file that the game's launch checked"
                 : "\" failed to load: it is not a readable game pack");
        Memory::Delete(pPak);
        pGame = nullptr;
        // Detaches the environment, so it does not go on with a game that this engine no longer
        // has.
        if (pClientEnvironment) pClientEnvironment->AttachGame(nullptr, String());
        return false;
    }
    Log::MessageF(102, "%s loaded", Text(sReference));
    // From here on the pack is not deleted by this method, not even when a later step fails.
    if (pKernel->pFileManager) pKernel->pFileManager->AddPakFile(pPak);
    pPak->SetUsePakSystem(true);
    if (pKernel->pGFXDevice) pKernel->pGFXDevice->PreloadShadersFromPackFile(pPak);

    // Further parts: name.s01, name.s02, ... while the cache reports them complete
    if (iClientType == kClientTypeGame)
    {
        String sPart = sReference;
        const int iSep = sLocal.FindLastOf("/\\", 0, sLocal.GetLength() ? sLocal.GetLength() - 1 : 0, true);
        const String sFileName = iSep >= 0 ? sLocal.Mid(uint32_t(iSep) + 1, sLocal.GetLength() - uint32_t(iSep) - 1) : sLocal;
        // With an update path the parts are looked for there under the pack's own file name:
        // "upd/" and "game.pak" give "upd/game.pak". The reference then differs from the pack's,
        // so bCheckedParts below is false and the cache is asked for them.
        if (pOptions && !pOptions->sUpdatePath.IsEmpty() && !sFileName.IsEmpty()) sPart = pOptions->sUpdatePath + sFileName;
        // Beside a checked pack a part is there when it opens as the pack did; elsewhere when the
        // cache reports it complete
        const bool bCheckedParts = bChecked && sPart == sReference;
        for (uint32_t i = 1; ; ++i)
        {
            String sSuffix;
            // Part 1 gives "s01", part 9 "s09" and part 10 "s10". The suffix overwrites the end of
            // the name, so "game.pak" becomes "game.s01" and then "game.s02". The first part that
            // is absent ends the series, even if later ones exist.
            sSuffix.Format(i < 10 ? "s0%u" : "s%u", i);
            sPart.OverwriteRight(sSuffix);
            // Past this test an unchecked part implies a cache manager, which is why the lines
            // below use it without asking again.
            if (sPart.IsEmpty() || (!bCheckedParts && (pCacheManager == nullptr || pCacheManager->GetFileStatus(sPart, true) != 1.0f))) break;
            PakFile *pPart = Memory::New<PakFile>();
            if (pPart == nullptr) break;
            String sPartLocal = bCheckedParts ? CheckedPath(sPart) : pCacheManager->BuildLocalFileName(sPart);
            String sPartPlugins = PluginFolderFor(sPartLocal);
            // Each part gets its own name and plugin folder strings, so loading it cannot change
            // those found for the main pack.
            String sPartGame = sRootFolder;
            String sPartPath(sPartLocal);
            FileConfinement::Result ePart = FileConfinement::kDone;
            if (bCheckedParts ? !LoadCheckedPack(*pPart, sPart, &sPartGame, &sPartPlugins, ePart)
                              : !pPart->LoadPakFile(sPartPath, false, &sPartGame, String("gam"), pCacheManager->GetFileDataOffset(sPart), &sPartPlugins, false))
            {
                // A checked part that cannot be opened is the normal end of the series and is not
                // logged. One that opened but could not be read is, as is any failure of a part
                // from the cache.
                if (ePart == FileConfinement::kDone) Log::ErrorF(102, "%s failed to load", Text(sPartLocal));
                Memory::Delete(pPart);
                break;
            }
            Log::MessageF(102, "%s loaded", Text(sPartLocal));
            if (pKernel->pFileManager) pKernel->pFileManager->AddPakFile(pPart);
            pPart->SetUsePakSystem(true);
        }
    }

    // The game. The pack's reader leaves the name at the root folder when no game file was found.
    if (sGameName == sRootFolder)
    {
        sFailure = String("the pack \"") + sReference + "\" has no game file (no " + sRootFolder + "*.gam in it)";
        Log::ErrorF(113, "%s : %s", "Cannot load Application", Text(sFailure));
        return false;
    }
    Game *pNewGame = pKernel->pGameFactory ? pKernel->pGameFactory->GetGame(sGameName) : nullptr;
    if (pNewGame == nullptr)
    {
        Log::ErrorF(113, "%s : %s", "Cannot load Application", Text(sGameName));
        sFailure = String("the game file \"") + sRootFolder + sGameName + ".gam\" in the pack \"" + sReference + "\" is damaged or cut short";
        return false;
    }
    // Set only after the last check that can fail, and before ApplyStoredGameOptions, which is
    // given no game of its own.
    pGame = pNewGame;
    if (!sPluginFolder.IsEmpty()) pGame->SetNativePluginsDirectory(sPluginFolder);
    ApplyStoredGameOptions();

    // Per-pack work folder
    String sFolder(pWorkFolder ? pWorkFolder : "");
    // The base here is the application data folder, where Init falls back to the player folder.
    if (sFolder.IsEmpty() || iClientType == kClientTypeEmbedded) sFolder = GetUserAppDataFolder();
    if (sFolder.IsEmpty() || sFolder.GetBuffer()[sFolder.GetLength() - 1] != '/') sFolder += '/';
    String sPackFolder;
    // Eight hexadecimal digits name the folder: a network ID of 0x1a2b gives "00001a2b/". An ID of
    // zero is replaced by a checksum of the reference, so the same reference leads to the same
    // folder each time.
    sPackFolder.Format("%.8x/", pGame->GetNetworkID() ? pGame->GetNetworkID() : Crc32::Compute(Text(sReference), 0));
    SetPackFolderName(sPackFolder.GetBuffer());
    // Replaces the work path set by Init: whatever asks the Kernel from now on gets the pack's own
    // folder. The cache folder path was built earlier, from the old one.
    pKernel->SetWorkPath(sFolder + GetPackFolderName());

    // Empty for a start-up pack, the pack's own reference for a launched one.
    const String sRoot = iState == kStateDownloading ? String() : sReference;
    if (pCacheManager) pCacheManager->SetCacheFolder(sRoot);

    pGame->SetOption(Game::kOptionFullscreen, pOptions && pOptions->IsFullscreen() ? 1 : 0, false);
    pGame->SetOption(Game::kOptionNetworkStreamsUseBrowser, iClientType == kClientTypeEmbedded ? 1 : 0, false);
    // Set directly on the connection manager as well, because the hook that passes this option on
    // is installed only below.
    if (pNetworkManager && pNetworkManager->GetHTTPConnectionManager())
        pNetworkManager->GetHTTPConnectionManager()->SetUseBrowser(iClientType == kClientTypeEmbedded);

    // Hooks
    pGame->SetOptionCallback(OnGameOptionChanged, this);
    pGame->SetPackPath(sLocal);
    // The game calls the engine's static hook, which passes the call on with the host's own user
    // data. Without a host callback both pointers are null.
    pGame->SetPlayOverlayExternalMovieCallback(pPlayOverlayMovie ? OnPlayOverlayMovie : nullptr, pPlayOverlayMovie ? this : nullptr);
    pGame->SetStopOverlayExternalMovieCallback(pStopOverlayMovie ? OnStopOverlayMovie : nullptr, pStopOverlayMovie ? this : nullptr);

    ApplyCacheOptions();
    if (pCacheManager) pCacheManager->SetLoadPacks(iState != kStateDownloading);
    pGame->SetStopCallback(OnGameQuit, this);

    // Attached last, when the game already has its options, paths and hooks.
    if (pClientEnvironment) pClientEnvironment->AttachGame(pGame, sRoot);
    if (pOptions) pOptions->ForwardExtraKeys(String());
    return true;
}

bool ClientEngine::StopGame( bool bReset )
{
    Game *pOld = pGame;
    // Cleared before the teardown, so code that runs during it and asks the engine finds no game.
    // The old pointer is kept for the stop and the release, which come after the environment has
    // let go of it.
    pGame = nullptr;
    iState = kStateIdle;
    if (pClientEnvironment) pClientEnvironment->Reset(bReset);
    if (pCacheManager) pCacheManager->SetCacheFolder(String());
    if (pClientEnvironment) pClientEnvironment->AttachGame(nullptr, String());
    if (pOld)
    {
        if (pOld->IsRunning() || pOld->IsPaused())
        {
            pOld->Stop();
            pOld->SetPlayOverlayExternalMovieCallback(nullptr, nullptr);
            pOld->SetStopOverlayExternalMovieCallback(nullptr, nullptr);
        }
        pOld->Release();
    }
    // The launched pack is forgotten but sPendingPack is not, so a later StartPendingPack can
    // fetch the start-up pack again.
    sLaunchedPack = String();
    sLaunchedEnvironment = String();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The host's pack request

String ClientEngine::BuildStartupDocument( const char *pDataPack, const char *pConfig )
{
    String s("<VLMStartUp><VE i=\"0\" n=\"Startup\"><V t=\"2\" n=\"VLMStartUpOptions.PackURI\">");
    // The temporary string lives until AppendEscaped returns, which is all the raw pointer needs.
    AppendEscaped(s, WithFileScheme(pDataPack ? pDataPack : "").GetSafeBuffer());
    s += "</V><V t=\"2\" n=\"VLMStartUpOptions.ConfigURI\">";
    AppendEscaped(s, pConfig ? WithFileScheme(pConfig).GetSafeBuffer() : "none");
    s += "</V></VE></VLMStartUp>";
    return s;
}

void ClientEngine::LoadPackFromHost( const char *pStartupPack, const char *pDataPack, const char *pConfig )
{
    // The direct form needs a game client, a data pack that is not null and no start-up pack.
    // Otherwise the start-up pack becomes the pending one, and a data pack travels to it inside
    // the start-up document. Without a start-up pack nothing happens.
    if (iClientType != kClientTypeGame || !IsEmptyText(pStartupPack) || pDataPack == nullptr)
    {
        if (IsEmptyText(pStartupPack)) return;
        sPendingPack = pStartupPack;
        if (IsEmptyText(pDataPack)) return;
        sStartupDocument = BuildStartupDocument(pDataPack, pConfig);
        return;
    }

    // Direct form: the data pack becomes the launched pack
    String sData;
    if (pDataPack[0] != 0)
    {
        sData = WithFileScheme(pDataPack);
        if (pOptions)
        {
            const int iScheme = sData.FindFirst("://", 0, sData.GetLength(), true, false);
            String sPath = sData.Mid(uint32_t(iScheme) + 3, sData.GetLength() - uint32_t(iScheme) - 3);
            const int iSep = sPath.GetLength() ? sPath.FindLastOf("/\\", 0, sPath.GetLength() - 1, true) : -1;
            sPath = iSep >= 0 ? sPath.Left(uint32_t(iSep) + 1) : String("./");
            pOptions->sConfigPath = sPath + "VLMClient.cfg";
            pOptions->Load(pOptions->sConfigPath);
        }
    }
    const String sEnvironment = pConfig ? WithFileScheme(pConfig) : String("none");
    // With no pending pack left, StartPendingPack waits for the launch instead of fetching an
    // earlier start-up pack.
    sPendingPack = String();
    TakeLaunch(sData, sEnvironment, false);
}

// ---------------------------------------------------------------------------------------------
// Hooks

// The Kernel's hook: the game's launch, whose local names hold the paths their checks resolved
bool ClientEngine::OnPackLaunch( const String &sPack, const String &sEnvironment, void *pEngine )
{
    ClientEngine *e = static_cast<ClientEngine *>(pEngine);
    if (e == nullptr) return false;
    e->TakeLaunch(sPack, sEnvironment, true);
    return true;
}

void ClientEngine::TakeLaunch( const String &sPack, const String &sEnvironment, bool bByGame )
{
    sLaunchedPack = sPack;
    // "none" is how LoadPackFromHost spells a configuration that was not given; it is stored as an
    // empty string.
    sLaunchedEnvironment = sEnvironment == "none" ? String() : sEnvironment;
    bLaunchedByGame = bByGame;
    iState = kStateLaunchPending;
    RequestLaunchedPack();
}

// A launched pack at a network address is fetched into the cache as a start-up pack is, unless the
// game or the host asked for it already; an embedded host hands its packs over its own way. It is
// the game's main pack, as a script's request without a cache name makes it. An address of another
// scheme (ftp, a typing error) goes to the cache as well, which fails it with its reason: the
// client then stops with it, where it would wait for ever for a local file of that name.
void ClientEngine::RequestLaunchedPack( )
{
    if (iClientType == kClientTypeEmbedded || pCacheManager == nullptr || pNetworkManager == nullptr) return;
    // An entry under this name means that the pack was already asked for, so it is not queued a
    // second time.
    if (!URLScheme::IsNetwork(sLaunchedPack) || pCacheManager->FindEntry(sLaunchedPack) != nullptr) return;
    const String sURL = pNetworkManager->MakeAbsoluteURL(sLaunchedPack, String());
    pCacheManager->AddFile(sLaunchedPack, sURL, String(), String(), false, true);
}

void ClientEngine::OnGameQuit( Game *, void *pEngine )
{
    ClientEngine *e = static_cast<ClientEngine *>(pEngine);
    // Only the end of a launched game leaves full screen. StopGame sets the state to idle before
    // it stops the game, so a stop from there does not change the display through this hook.
    if (e && e->iState == kStateLaunchedRunning) e->SetFullscreen(false);
}

bool ClientEngine::OnPlayOverlayMovie( Game *, const String &sMovie, void *pEngine )
{
    ClientEngine *e = static_cast<ClientEngine *>(pEngine);
    if (e == nullptr || e->pPlayOverlayMovie == nullptr) return false;
    // The host receives a pointer into the game's string and must copy the text if it needs it
    // after the call.
    return e->pPlayOverlayMovie(sMovie.GetSafeBuffer(), e->pPlayOverlayMovieUserData);
}

void ClientEngine::OnStopOverlayMovie( Game *, void *pEngine )
{
    ClientEngine *e = static_cast<ClientEngine *>(pEngine);
    if (e && e->pStopOverlayMovie) e->pStopOverlayMovie(e->pStopOverlayMovieUserData);
}

void ClientEngine::OnGameOptionChanged( Game *, uint32_t iOption, uint32_t iValue, void *pEngine )
{
    ClientEngine *e = static_cast<ClientEngine *>(pEngine);
    if (e == nullptr) return;
    // The low 16 bits carry two settings for the network streams: the size is the number of
    // requests and the sign tells whether headers are checked. 4 gives 4 requests with the check,
    // 0xFFFC is -4 and gives 4 without it. Widening before the negation lets -32768 become 32768.
    const int16_t iLow = int16_t(iValue & 0xFFFF);
    switch (iOption)
    {
    case Game::kOptionFullscreen:
        e->SetFullscreen(iValue != 0);
        break;
    case Game::kOptionNetworkStreams:
        if (e->pNetworkManager) e->pNetworkManager->SetMaxRequests(iLow < 0 ? -int32_t(iLow) : int32_t(iLow));
        if (e->pCacheManager) e->pCacheManager->SetCheckHeaders(iLow > 0);
        break;
    case Game::kOptionViewportRotation:
        // This value and the two sizes below are only stored in the options; nothing on the
        // display changes here. The sizes keep their low 16 bits.
        if (e->pOptions) e->pOptions->iScreenOrientation = iValue;
        break;
    case Game::kOptionFullscreenWidth:
        if (e->pOptions) e->pOptions->iFullscreenWidth = uint16_t(iValue);
        break;
    case Game::kOptionFullscreenHeight:
        if (e->pOptions) e->pOptions->iFullscreenHeight = uint16_t(iValue);
        break;
    case Game::kOptionNetworkStreamsUseBrowser:
        if (e->pNetworkManager && e->pNetworkManager->GetHTTPConnectionManager())
            e->pNetworkManager->GetHTTPConnectionManager()->SetUseBrowser(iValue != 0);
        break;
    case Game::kOptionNetworkSocketTimeout:
        if (e->pNetworkManager) e->pNetworkManager->SetSocketTimeout(iValue);
        break;
    default:
        break;
    }
}

}} // namespace Corvane::ClientCore
