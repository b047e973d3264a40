#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/EditionLevel/GameEditionData.h"
#include "EngineCore/EditionLevel/Object/ObjectEditionData.h"
#include "EngineCore/EditionLevel/RendererEditionManager.h"
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/HighLevelResourceTypes.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneOceanUpdater.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/FileConfinement.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/HighLevel/Xml/Localization.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Perlin.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/StartupOrder.h"
#include "EngineCore/LowLevel/Core/SystemUtils.h"
#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"
#include "Platform/OpenAL/SoundLibraryMessages.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemUpdater.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/LowLevel/Location/LocationManager.h"
#include "EngineCore/LowLevel/LowLevelResourceTypes.h"
#include "EngineCore/LowLevel/Movie/MOVPlayer.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Video/VIDDevice.h"
#include "EngineCore/Vlmx/AINativeAPI.h"

#include <ode/ode.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <thread>

namespace Corvane { namespace EngineCore {

// Constructed right after the string manager and before the engine's other statics, so that its
// strings go back to live string pools when it is destroyed at exit.
VELMO_STARTUP(VELMO_STARTUP_STEP_KERNEL) Kernel Kernel::oTheKernel;

float Kernel::fPendingLoadWaitLimit = 10.0f;

namespace {

// The physics engine's messages go to the log (category 1); its errors and failed checks end the
// process after being logged, which the dynamics code keeps out of reach of any data.
void LogODEText( const char *pKind, int iNumber, const char *pFormat, va_list ap )
{
    char aText[512];
    vsnprintf(aText, sizeof(aText), pFormat, ap);
    Log::WarningF(1, "ODE %s %d: %s", pKind, iNumber, aText);
}

void OnODEMessage( int iNumber, const char *pFormat, va_list ap )    { LogODEText("message", iNumber, pFormat, ap); }
[[noreturn]] void OnODEError( int iNumber, const char *pFormat, va_list ap )
{
    va_list aq;
    va_copy(aq, ap);
    vfprintf(stderr, pFormat, aq);
    fputc('\n', stderr);
    va_end(aq);
    LogODEText("error", iNumber, pFormat, ap);
    std::abort();
}

} // namespace

// The layers above the core attach themselves here, as the engine library loads, so that whatever
// runs the engine (a host, the player, a test) finds them in place: each layer's resource classes
// register with the factory, and the edition level hooks itself into games, objects, scenes and
// renderers (which make their edition data in authoring mode only).
Kernel::Kernel( )
{
    iMainThreadID = Thread::GetCallingThreadID();
    LowLevelResourceTypes::Register();
    HighLevelResourceTypes::Register();
    GameEditionData::AttachToGames();
    ObjectEditionData::AttachToObjects();
    SceneEditionManager::AttachToScenes();
    RendererEditionManager::AttachToRenderers();
}

Kernel::~Kernel( )
{
    Shutdown();
}

// An object that cannot be allocated leaves its field null; the services are optional to their users.
template<class T> void Kernel::Create( T *&p )
{
    p = Memory::New<T>();
}

template<class T> void Kernel::Destroy( T *&p )
{
    Memory::Delete(p);
}

bool Kernel::Init( Mode eNewMode )
{
    if (bInitialized) return true;
    eMode = eNewMode;

    Crc32::Init();
    Math::Init();
    Perlin::Init();
    Log::Init();
    SystemUtils::Init();
    RegisterLogCategories();
    // The sound libraries read their message settings from the environment, which is set here,
    // while this thread is still the only one the engine runs
    SoundLibraryMessages::Prepare();
    SceneDynamicsManager::Init();                   // memory handlers, then the physics engine
    dSetMessageHandler(OnODEMessage);
    dSetErrorHandler(OnODEError);
    dSetDebugHandler(OnODEError);

    Create(pMainTimer);
    Create(pObjectFactory);
    Create(pObjectModelFactory);
    Create(pResourceFactory);
    Create(pSceneFactory);
    Create(pGameFactory);
    Create(pGFXDevice);                             // initialised later by the client, for its window
    Create(pINPDevice);
    Create(pSNDDevice);
    Create(pMoviePlayer);
    Create(pVideoDevice);
    Create(pParticleSystemUpdater);
    Create(pSceneOceanUpdater);
    Create(pAIScriptAPI);                           // registers the script packages
    Create(pAINativeAPI);                           // empty until an AI stack registers the callbacks
    Create(pFileManager);
    Create(pLocationManager);
    Create(pLocalization);
    Create(pNetworkInfos);

    pCurrentGame = nullptr;
    pSceneToRenderOnMainRenderTarget = nullptr;
    pMainRenderTarget = nullptr;
    pMainRenderer = nullptr;
    iLastAIErrorScriptLine = 0;
    pLastAIErrorScript = nullptr;
    pLastAIErrorModel = nullptr;
    {
        std::lock_guard<std::mutex> oGuard(oWorkPathLock);
        sWorkPath.Empty();
    }

    // The thread identifier is printed at its full width: it is never squeezed into 32 bits.
    Log::MessageF(1, "VLMKernel initialized (memory used: %d, main thread ID: %p)",
                  int(Memory::GetAllocSize()), reinterpret_cast<void *>(uintptr_t(iMainThreadID)));
    bInitialized = true;
    return true;
}

void Kernel::WaitForPendingLoads( )
{
    // The decoding threads finish the pending loads meanwhile. A stalled one must not hang the exit:
    // past the limit the pending references are given back and the shutdown goes on.
    if (pResourceFactory == nullptr) return;
    const auto tLimit = std::chrono::steady_clock::now() + std::chrono::duration<float>(fPendingLoadWaitLimit);
    while (pResourceFactory->FlushLoadPendingResources() != 0)
    {
        if (std::chrono::steady_clock::now() >= tLimit)
        {
            Log::WarningF(1, "Kernel::Shutdown : %u resource load(s) still pending after %.0f s, released",
                          pResourceFactory->GetLoadPendingResourceCount(), double(fPendingLoadWaitLimit));
            pResourceFactory->ReleaseLoadPendingResources();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void Kernel::Shutdown( )
{
    if (!bInitialized) return;

    WaitForPendingLoads();
    Destroy(pMainRenderer);

    iLastAIErrorScriptLine = 0;
    SetLastAIErrorScript(nullptr);
    SetLastAIErrorModel(nullptr);

    if (pCurrentGame) pCurrentGame->Release();
    pCurrentGame = nullptr;
    pSceneToRenderOnMainRenderTarget = nullptr;
    if (pMainRenderTarget) pMainRenderTarget->Release();
    pMainRenderTarget = nullptr;
    AIInstance::EmptyRunningInstanceStack();

    if (pSNDDevice) pSNDDevice->Shutdown();
    if (pVideoDevice) pVideoDevice->CaptureStop();
    if (pGFXDevice) pGFXDevice->Shutdown();

    Destroy(pGameFactory);
    Destroy(pMainTimer);

    if (pObjectFactory) pObjectFactory->DumpContent();
    if (pObjectModelFactory) pObjectModelFactory->DumpContent();
    if (pResourceFactory) pResourceFactory->DumpContent();
    if (pSceneFactory) pSceneFactory->DumpContent();

    Destroy(pObjectFactory);
    Destroy(pObjectModelFactory);
    Destroy(pResourceFactory);
    Destroy(pSceneFactory);
    Destroy(pAIScriptAPI);
    // Native code must not keep reaching the engine API object once it is gone.
    if (VLMX::__pVLMXEAPIMI == pAINativeAPI) VLMX::__pVLMXEAPIMI = nullptr;
    Destroy(pAINativeAPI);
    Destroy(pNetworkInfos);
    Destroy(pLocalization);
    Destroy(pFileManager);
    Destroy(pLocationManager);
    Destroy(pSceneOceanUpdater);
    Destroy(pParticleSystemUpdater);
    Destroy(pVideoDevice);
    Destroy(pMoviePlayer);
    Destroy(pINPDevice);
    Destroy(pSNDDevice);
    Destroy(pGFXDevice);

    SceneDynamicsManager::Shutdown();
    GFXFont::Shutdown();
    GFXTexture::ReleaseWorkBuffer();

    {
        std::lock_guard<std::mutex> oGuard(oWorkPathLock);
        sWorkPath.Empty();
    }
    aPackNames.RemoveAll();
    aClientOptions.RemoveAll();
    // The context-loss lists outlive their buffers' owners: their storage goes with the kernel.
    aContextLossVertexBuffers.RemoveAll();
    aContextLossIndexBuffers.RemoveAll();
    aContextLossTextures.RemoveAll();

    SystemUtils::Shutdown();
    Log::Shutdown();
    bInitialized = false;
    bWillShutdown = false;
}

void Kernel::RegisterLogCategories( )
{
    static const struct { int iCategory; const char *pName; } kNames[] = {
        { 1, "Debug" }, { 2, "Rendering" }, { 3, "Load/Save" }, { 4, "Import/Export" }, { 5, "Scripting" },
        { 6, "Game" }, { 7, "Sound" }, { 8, "HUD" }, { 9, "Animation" }, { 116, "Network" },
    };
    for (const auto &o : kNames)
        if (!Log::IsCategoryRegistered(o.iCategory)) Log::RegisterCategory(o.iCategory, o.pName);
}

ScriptAPI *Kernel::GetAIScriptAPI( ) const
{
    return pAIScriptAPI;
}

Renderer *Kernel::GetMainRenderer( )
{
    if (pMainRenderer == nullptr && pGFXDevice && pGFXDevice->IsInitialized()) CreateMainRenderer();
    return pMainRenderer;
}

bool Kernel::CreateMainRenderer( )
{
    pMainRenderer = Memory::New<Renderer>(pGFXDevice);
    return pMainRenderer != nullptr;
}

void Kernel::SetWorkPath( const String &sPath )
{
    String s = sPath;
    if (!s.IsEmpty())
    {
        const char c = s.GetAt(s.GetLength() - 1);
        if (c != '/' && c != '\\') s += '/';
    }
    std::lock_guard<std::mutex> oGuard(oWorkPathLock);
    sWorkPath = s;
}

void Kernel::SetAlternativeWorkPath( const String &sPath )
{
    std::lock_guard<std::mutex> oGuard(oWorkPathLock);
    sAlternativeWorkPath = sPath;
}

void Kernel::CopyWorkPaths( String &sWork, String &sAlternative ) const
{
    std::lock_guard<std::mutex> oGuard(oWorkPathLock);
    sWork = sWorkPath;
    sAlternative = sAlternativeWorkPath;
}

const String &Kernel::GetPackName( ) const
{
    static const String sNone;
    return aPackNames.IsEmpty() ? sNone : aPackNames.GetLast();
}

uint32_t Kernel::GetMaxDynamicFontSize( ) const
{
    return pCurrentGame ? pCurrentGame->GetOption(Game::kOptionMaxDynamicFontSize) : 0;
}

// The option's effect (and a host's option callback) takes the device back to windowed.
bool Kernel::LeaveFullScreenOption( )
{
    Game *pGame = pGameFactory != nullptr && pGameFactory->GetGameCount() != 0 ? pGameFactory->GetGameAt(0) : nullptr;
    if (pGame == nullptr) return false;
    pGame->SetOption(Game::kOptionFullscreen, 0, true);
    return true;
}

// The new object is taken before the old one goes, so setting the one already held keeps it alive.
static void ReplaceHeld( Resource *&pHeld, Resource *pNew )
{
    if (pNew) pNew->AddRef();
    if (pHeld) pHeld->Release();
    pHeld = pNew;
}

void Kernel::SetLastAIErrorScript( Script *pScript )
{
    Resource *pHeld = pLastAIErrorScript;
    ReplaceHeld(pHeld, pScript);
    pLastAIErrorScript = pScript;
}

void Kernel::SetLastAIErrorModel( Resource *pModel )
{
    ReplaceHeld(pLastAIErrorModel, pModel);
}

}} // namespace Corvane::EngineCore

namespace Corvane { namespace EngineCore {

// ---------------------------------------------------------------------------------------------
// Host services
// ---------------------------------------------------------------------------------------------

static const char kCacheUnavailable[]   = "Cache system not available...";
static const char kInstallUnavailable[] = "Pack install system not available...";
static const char kNetworkUnavailable[] = "Networking system not available...";

// "filename.ext": at least five characters with a dot before a three-letter extension.
static bool HasThreeLetterExtension( const String &sName )
{
    const uint32_t n = sName.GetLength();
    return n >= 5 && sName.GetAt(n - 4) == '.';
}

static String LowerExtension( const String &sName )
{
    String s = sName.Right(3);
    s.ToLower();
    return s;
}

String Kernel::BuildCompleteFileNameForCaching( const String &sName )
{
    // Names come from scripts and plug-ins: one that could leave the cache (a "..", an absolute
    // path, a drive, a control character) reaches no cache callback.
    if (!sName.IsEmpty() && !FileUtils::IsConfinedName(sName.GetBuffer(), sName.GetLength()))
    {
        Log::WarningF(1, "Cache : refused file name ( '%s' ) : it must be a relative name inside the cache", sName.GetSafeBuffer());
        return String();
    }
    // A "file://" name is a file of the cache's own: it must lie in the cache folder (the
    // confinement reports a refusal)
    String sResolved;
    if (FileConfinement::IsFileAddress(sName) && !FileConfinement::Resolve(sName, FileConfinement::kCacheFile, sResolved)) return String();
    // The download cache keeps its own temporary files under this prefix.
    if (sName.BeginsBy(ConstString("Corvane@@Cache@@Temp"))) return sName;
    if (!HasThreeLetterExtension(sName))
    {
        Log::WarningF(1, "Cache : invalid file name ( '%s' ) : format must be 'filename.ext'", sName.GetSafeBuffer());
        return String();
    }
    const Kernel *pKernel = GetInstance();
    const String sExtension = LowerExtension(sName);
    if (sExtension == "zvk") return sName;
    if (sExtension == "scn")
        return (pKernel->pSceneFactory ? pKernel->pSceneFactory->GetRootDirectory() : String("Scenes/")) + sName;
    if (sExtension == "mdo")
        return (pKernel->pObjectModelFactory ? pKernel->pObjectModelFactory->GetRootDirectory() : String("Models/")) + sName;
    const ResourceFactory *pFactory = pKernel->pResourceFactory;
    const uint32_t iType = pFactory ? pFactory->GetResourceTypeFromExtension(sExtension) : 0;
    if (iType == 0) return sName;
    return pFactory->GetRootDirectory() + pFactory->GetDirectory(iType) + sName;
}

void Kernel::AddCacheFile( const String &sName, const String &sURI, const String &sHeader, bool bStream )
{
    if (oCacheAddFile.pFunction == nullptr) return;
    const String sCacheName = BuildCompleteFileNameForCaching(sName);
    if (sCacheName.IsEmpty()) return;
    // Only movies are fetched as streams.
    const uint32_t iType = pResourceFactory ? pResourceFactory->GetResourceTypeFromExtension(LowerExtension(sName)) : 0;
    if (iType != Resource::kTypeMovie) bStream = false;
    oCacheAddFile.pFunction(sCacheName, sURI, sHeader, bStream, oCacheAddFile.pUserData);
}

void Kernel::PauseCacheFileReceive( const String &sName )
{
    if (oCachePauseFileReceive.pFunction == nullptr) { Log::Warning(0, kCacheUnavailable); return; }
    const String sCacheName = BuildCompleteFileNameForCaching(sName);
    if (!sCacheName.IsEmpty()) oCachePauseFileReceive.pFunction(sCacheName, oCachePauseFileReceive.pUserData);
}

void Kernel::ResumeCacheFileReceive( const String &sName )
{
    if (oCacheResumeFileReceive.pFunction == nullptr) { Log::Warning(0, kCacheUnavailable); return; }
    const String sCacheName = BuildCompleteFileNameForCaching(sName);
    if (!sCacheName.IsEmpty()) oCacheResumeFileReceive.pFunction(sCacheName, oCacheResumeFileReceive.pUserData);
}

// The name is made a cache name once, so that a refused one is reported once
void Kernel::CancelCacheFileReceive( const String &sName )
{
    float fStatus = -1.0f;
    if (oCacheGetFileStatus.pFunction == nullptr) Log::Warning(0, kCacheUnavailable);
    const String sCacheName = BuildCompleteFileNameForCaching(sName);
    if (sCacheName.IsEmpty()) return;
    if (oCacheGetFileStatus.pFunction) fStatus = oCacheGetFileStatus.pFunction(sCacheName, oCacheGetFileStatus.pUserData);
    // A "file://" name the cache no longer takes (a link put in its way since the check) was
    // reported by the status query: nothing to delete
    String sResolved;
    if (fStatus == -1.0f && FileConfinement::IsFileAddress(sCacheName)
        && !FileConfinement::Resolve(sCacheName, FileConfinement::kCacheFile, sResolved, false))
        return;
    if (fStatus < 1.0f && oCacheDeleteFile.pFunction) oCacheDeleteFile.pFunction(sCacheName, oCacheDeleteFile.pUserData);
}

float Kernel::GetCacheFileStatus( const String &sName )
{
    if (oCacheGetFileStatus.pFunction == nullptr) { Log::Warning(0, kCacheUnavailable); return -1.0f; }
    const String sCacheName = BuildCompleteFileNameForCaching(sName);
    if (sCacheName.IsEmpty()) return -1.0f;
    return oCacheGetFileStatus.pFunction(sCacheName, oCacheGetFileStatus.pUserData);
}

float Kernel::GetCacheFileSendStatus( const String &sName )
{
    if (oCacheGetFileSendStatus.pFunction == nullptr) { Log::Warning(0, kCacheUnavailable); return -1.0f; }
    const String sCacheName = BuildCompleteFileNameForCaching(sName);
    if (sCacheName.IsEmpty()) return -1.0f;
    return oCacheGetFileSendStatus.pFunction(sCacheName, oCacheGetFileSendStatus.pUserData);
}

bool Kernel::GetCacheFileProperty( const String &sName, FileProperty eProperty, float &fValue )
{
    if (!HasThreeLetterExtension(sName))
    {
        Log::WarningF(1, "Cache : invalid file name ( '%s' ) : format must be 'filename.ext'", sName.GetSafeBuffer());
        return false;
    }
    // Width and height read a local file of that name too: it must be confined as cache names are
    if (BuildCompleteFileNameForCaching(sName).IsEmpty()) return false;
    switch (eProperty)
    {
    case kPropertyWidth:
    case kPropertyHeight:
    {
        // The header of the local texture file ("Resources/" + texture folder + name, under the work
        // folder). The name comes from scripts: the file read is the one the confinement checked.
        if (pResourceFactory == nullptr) return false;
        const String sExtension = LowerExtension(sName);
        if (sExtension != "tga" && sExtension != "jpg" && sExtension != "dds" && sExtension != "ddz") return false;
        Buffer oBytes;
        if (FileConfinement::ReadFile(String("Resources/") + pResourceFactory->GetDirectory(Resource::kTypeTexture) + sName, oBytes)
            != FileConfinement::kDone || oBytes.GetDataSize() == 0)
            return false;
        const uint8_t *p = oBytes.GetData();
        const uint32_t n = oBytes.GetDataSize();
        uint32_t w = 0, h = 0, iBytesPerPixel = 0;
        bool bRead = false;
        if      (sExtension == "tga") bRead = ImageUtils::ReadHeaderInfosTGA(p, n, w, h, iBytesPerPixel);
        else if (sExtension == "jpg") bRead = ImageUtils::ReadHeaderInfosJPG(p, n, w, h);
        else if (sExtension == "dds") bRead = ImageUtils::ReadHeaderInfosDDS(p, n, w, h, iBytesPerPixel);
        else                          bRead = ImageUtils::ReadHeaderInfosDDZ(p, n, w, h);
        if (!bRead) return false;
        fValue = float(eProperty == kPropertyWidth ? w : h);
        return true;
    }
    case kPropertySize:
    {
        // The cached file (or a pack's); else a local file of that name, as the confinement allows
        const String sCacheName = BuildCompleteFileNameForCaching(sName);
        if (sCacheName.IsEmpty()) return false;
        File oFile;
        if (oFile.OpenForLoad(sCacheName.GetSafeBuffer(), true, "", true, nullptr, false, File::kDiskNone))
        {
            fValue = float(oFile.GetFileSize());
            oFile.Close();
            return true;
        }
        uint64_t iSize = 0;
        if (FileConfinement::GetFileSize(sName, iSize) != FileConfinement::kDone) return false;
        fValue = float(iSize);
        return true;
    }
    default:
        return false;
    }
}

bool Kernel::CreateCacheFile( const String &sName, const Buffer &oContents )
{
    if (oCacheCreateFile.pFunction == nullptr) return false;
    const String sCacheName = BuildCompleteFileNameForCaching(sName);
    return !sCacheName.IsEmpty() && oCacheCreateFile.pFunction(sCacheName, oContents, oCacheCreateFile.pUserData);
}

bool Kernel::DeleteCacheFile( const String &sName )
{
    if (oCacheDeleteFile.pFunction == nullptr) return false;
    const String sCacheName = BuildCompleteFileNameForCaching(sName);
    return !sCacheName.IsEmpty() && oCacheDeleteFile.pFunction(sCacheName, oCacheDeleteFile.pUserData);
}

bool Kernel::SendCacheFile( const String &sName, const String &sURI )
{
    if (oCacheSendFile.pFunction == nullptr) return false;
    const String sCacheName = BuildCompleteFileNameForCaching(sName);
    return !sCacheName.IsEmpty() && oCacheSendFile.pFunction(sCacheName, sURI, oCacheSendFile.pUserData);
}

void Kernel::ClearCache( )
{
    if (oCacheClear.pFunction) oCacheClear.pFunction(oCacheClear.pUserData);
}

void Kernel::Install( const String &sPackURI )
{
    if (oCacheAddFile.pFunction == nullptr) { Log::Warning(0, kInstallUnavailable); return; }
    oCacheAddFile.pFunction(String(), sPackURI, String(), false, oCacheAddFile.pUserData);
}

bool Kernel::IsInstalled( const String &sPackURI )
{
    if (oCacheGetFileStatus.pFunction == nullptr) { Log::Warning(0, kInstallUnavailable); return false; }
    return oCacheGetFileStatus.pFunction(sPackURI, oCacheGetFileStatus.pUserData) >= 1.0f;
}

float Kernel::GetInstallationStatus( const String &sPackURI )
{
    if (oCacheGetFileStatus.pFunction == nullptr) { Log::Warning(0, kInstallUnavailable); return 0.0f; }
    return oCacheGetFileStatus.pFunction(sPackURI, oCacheGetFileStatus.pUserData);
}

bool Kernel::Launch( const String &sPackURI, const String &sConfigURI )
{
    if (oPackLaunch.pFunction == nullptr) { Log::Warning(0, kInstallUnavailable); return false; }
    return oPackLaunch.pFunction(sPackURI, sConfigURI, oPackLaunch.pUserData);
}

void Kernel::OpenURL( const String &sURL, const String &sTarget )
{
    if (oOpenURL.pFunction == nullptr) { Log::Warning(0, "OpenURL system not available or did fail..."); return; }
    oOpenURL.pFunction(sURL, sTarget, oOpenURL.pUserData);
}

void Kernel::NetworkAuthenticate( const String &sURL, const String &sLogin, const String &sPassword )
{
    if (oNetworkAuthenticate.pFunction == nullptr) { Log::Warning(0, kNetworkUnavailable); return; }
    if (pNetworkInfos) pNetworkInfos->iStatus = NetworkInfos::kStatusPending;
    oNetworkAuthenticate.pFunction(sURL, sLogin, sPassword, oNetworkAuthenticate.pUserData);
}

void Kernel::NetworkCreateHost( uint16_t iPort )
{
    if (oNetworkCreateHost.pFunction == nullptr) { Log::Warning(0, kNetworkUnavailable); return; }
    if (pNetworkInfos) pNetworkInfos->iStatus = NetworkInfos::kStatusPending;
    oNetworkCreateHost.pFunction(iPort, oNetworkCreateHost.pUserData);
}

void Kernel::NetworkSearchLANServer( uint16_t iPort )
{
    if (oNetworkSearchLANServer.pFunction == nullptr || oNetworkSearchLANServer.pUserData == nullptr)
    {
        Log::Warning(0, kNetworkUnavailable);
        return;
    }
    oNetworkSearchLANServer.pFunction(iPort, oNetworkSearchLANServer.pUserData);
}

void Kernel::NetworkDisconnect( )
{
    if (oNetworkDisconnect.pFunction == nullptr) { Log::Warning(0, kNetworkUnavailable); return; }
    if (pNetworkInfos) pNetworkInfos->iStatus = NetworkInfos::kStatusIdle;
    oNetworkDisconnect.pFunction(oNetworkDisconnect.pUserData);
}

void Kernel::SetDebugAIScriptCallback( DebugAIScriptCallback pDebug, BreakAIScriptCallback pBreak, void *pData )
{
    pDebugAIScript = pDebug;
    pBreakAIScript = pBreak;
    pDebugAIScriptUserData = pData;
}

void Kernel::DebugAIScript( const char *pText, AIInstance *pInstance )
{
    if (pDebugAIScript) pDebugAIScript(pText, pInstance, pDebugAIScriptUserData);
}

bool Kernel::BreakAIScript( const char *pText, AIInstance *pInstance )
{
    return pBreakAIScript ? pBreakAIScript(pText, pInstance, pDebugAIScriptUserData) : false;
}

bool Kernel::HUDActionSendMessage( const char *pMessage, HUDAction *pAction )
{
    if (oHUDActionSendMessage.pFunction == nullptr) return false;
    return oHUDActionSendMessage.pFunction(pMessage, pAction, oHUDActionSendMessage.pUserData);
}

void Kernel::SetClientOption( String sKey, String sValue )
{
    if (pGameFactory == nullptr || pGameFactory->GetGameCount() == 0)
    {
        Log::Warning(1, "Kernel::SetClientOption called while no game is loaded, ignored.");
        return;
    }
    Log::MessageF(0, "Client option: %s = %s", sKey.GetSafeBuffer(), sValue.GetSafeBuffer());
    aClientOptions.Add(sKey, sValue);
}

const String *Kernel::GetClientOption( const String &sKey ) const
{
    return aClientOptions.Get(sKey);
}

bool Kernel::RegisterClientFunction( const String &sName, VLMX::AIFunction *pFunction )
{
    return aClientFunctions.Add(sName, pFunction);
}

VLMX::AIFunction *Kernel::GetClientFunction( const String &sName ) const
{
    VLMX::AIFunction *const *p = aClientFunctions.Get(sName);
    return p ? *p : nullptr;
}

String Kernel::GetCurrentDataProfileUID( ) const
{
    return pDataProfileGetUID ? pDataProfileGetUID(sCurrentDataProfileName) : sCurrentDataProfileName;
}

String Kernel::GetStartupDataProfileUID( ) const
{
    return pDataProfileGetUID ? pDataProfileGetUID(sStartupDataProfileName) : sStartupDataProfileName;
}

}} // namespace Corvane::EngineCore
