// The game's native plug-ins: references, registration of the plug-ins linked into the program and
// of those shipped in the game's plug-in folder, their manifests and trust, unregistering, forced
// loading and the engine events they follow.

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Xml/XMLNode.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/CodeSigning.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "EngineCore/LowLevel/Core/SharedLibrary.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/Vlmx/Plugin.h"
#include "EngineCore/Vlmx/PluginRegistry.h"

#include <cstring>
#include <exception>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int       kLogPlugins     = 3;
// This build's entry of a manifest and the folder of its libraries under "Contents"
constexpr char      kPlatform[]     = "Linux";
// Selects the manifest entry but is not part of the library path, so libraries for several
// architectures share one folder and need different file names.
constexpr char      kArchitecture[] = "x86_64";

// A name from a game file or a manifest that becomes one component of a path: letters, digits,
// '.', '_' and '-', never "." or "..".
bool IsPlainName( const String &s )
{
    const uint32_t n = s.GetLength();
    // The length limit is that of one file name on Linux. A slash is not among the accepted
    // characters, so a name that passes stays a single path component: my-plugin.1 passes, a/b and
    // the empty name do not.
    if (n == 0 || n > 255 || s == "." || s == "..") return false;
    for (uint32_t i = 0; i < n; ++i)
    {
        const char c = s.GetAt(i);
        const bool bOk = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!bOk) return false;
    }
    return true;
}

// The first child of that name whose attribute "type" has that value (and, when asked, which has
// no "toolset")
XMLNode *ChildOfType( const XMLNode *pParent, const char *pName, const char *pType, bool bWithoutToolset )
{
    for (uint32_t i = 0, n = pParent->GetChildCount(); i < n; ++i)
    {
        XMLNode *p = pParent->GetChild(i);
        if (p == nullptr || !(p->GetName() == pName)) continue;
        const char *pValue = p->Attribute("type");
        if (pValue == nullptr || std::strcmp(pValue, pType) != 0) continue;
        // An entry that carries a toolset is passed over and the search goes on, so a plain entry
        // further down is still found.
        if (bWithoutToolset && p->Attribute("toolset") != nullptr) continue;
        return p;
    }
    return nullptr;
}

// What a plug-in is handed before it is registered, by its interface version. This platform has
// no Java VM, Direct3D device, XAudio2 or NaCl module: those setters get null.
void HandEnvironment( VLMX::Plugin *pPlugin, uint32_t iVersion, const String &sContents )
{
    pPlugin->SetContentsDirectory(sContents.GetSafeBuffer());
    // The version tests keep a plug-in from being called through functions that its interface does
    // not have.
    if (VLMX::TakesJavaVM(iVersion)) pPlugin->SetJavaVM(nullptr);
    if (VLMX::TakesDeviceAndEvents(iVersion))
    {
        pPlugin->SetDirect3DDevice(nullptr);
        pPlugin->SetXAudio2(nullptr);
    }
    if (VLMX::TakesNaClModuleInstance(iVersion)) pPlugin->SetNaClModuleInstance(nullptr);
}

bool IsEngineEvent( uint32_t e )
{
    for (uint32_t k : { VLMX::kEngineEventGameRun, VLMX::kEngineEventGamePause, VLMX::kEngineEventGameResume,
                        VLMX::kEngineEventGameStop, VLMX::kEngineEventFrameStart, VLMX::kEngineEventFrameEnd,
                        VLMX::kEngineEventRenderStart, VLMX::kEngineEventRenderEnd })
        if (e == k) return true;
    return false;
}

} // namespace

// One entry of the plug-in table, owned by oNativePlugins or, after a late failure, by
// aRetiredNativePlugins. pPlugin is not owned: for a library it comes from that library's
// GetPlugin, so it is usable only while oLibrary stays open.
struct Game::PluginInfo
{
    SharedLibrary   oLibrary;                               // not opened for a plug-in linked into the program
    VLMX::Plugin   *pPlugin         = nullptr;
    String          sName;                                  // the manifest's name, or the registry identifier
};

// ---------------------------------------------------------------------------------------------
// References

void Game::AddNativePluginReference( const String &sName )
{
    aNativePluginReferences.AddIfNotPresent(sName);
}

void Game::RemoveNativePluginReference( const String &sName )
{
    aNativePluginReferences.Remove(sName);
}

// An index out of range is ignored.
void Game::RemoveNativePluginReferenceAt( uint32_t i )
{
    if (i < aNativePluginReferences.GetCount()) aNativePluginReferences.RemoveAt(i);
}

bool Game::HasNativePluginReference( const String &sName ) const
{
    return aNativePluginReferences.Contains(sName);
}

// ---------------------------------------------------------------------------------------------
// Registration

bool Game::IsNativePluginRegistered( const String &sName ) const
{
    return oNativePlugins.Contains(sName);
}

// Looked up by the table key, which is the folder name for a library and the registry identifier
// for a linked-in plug-in, not the name in the manifest. The result is null for an unknown key and
// for an entry still being registered, whose plug-in has not been obtained yet.
VLMX::Plugin *Game::GetRegisteredNativePlugin( const String &sName ) const
{
    PluginInfo *const *p = oNativePlugins.Get(sName);
    return p && *p ? (*p)->pPlugin : nullptr;
}

bool Game::RegisterAllNativePlugins( )
{
    const uint32_t n = VLMX::GetStaticallyLinkedNativePluginCount();
    Log::MessageF(kLogPlugins, "Found %d statically linked native plugin", int(n));
    bool bAll = true;
    // The call stands left of && so that one failure does not skip the rest. Linked-in plug-ins go
    // first: a reference with the same name then finds its entry in the table, and no library is
    // opened for it.
    for (uint32_t i = 0; i < n; ++i) bAll = RegisterStaticallyLinkedNativePluginAt(i) && bAll;
    for (uint32_t i = 0; i < aNativePluginReferences.GetCount(); ++i) bAll = RegisterNativePlugin(aNativePluginReferences[i]) && bAll;
    return bAll;
}

void Game::DropNativePluginEntry( const String &sKey, PluginInfo *pInfo, bool bReachedScripts )
{
    oNativePlugins.Remove(sKey);
    // Once the script stack has seen the plug-in its functions may still be reached from there
    // until every plug-in is unregistered: the library stays loaded until then.
    if (bReachedScripts) aRetiredNativePlugins.Add(pInfo);
    else Memory::Delete(pInfo);
}

// Registers a plug-in from its folder in steps: manifest and certificate, library name, signature,
// opening, entry point, then the script stack and the sound device. The checks on the files come
// before the opening, since loading a shared library may already run its initialisers.
bool Game::RegisterNativePlugin( const String &sName )
{
    if (oNativePlugins.Contains(sName)) return true;
    if (!IsPlainName(sName))
    {
        Log::WarningF(kLogPlugins, "Could not register native plugin : %s", sName.GetSafeBuffer());
        return false;
    }
    PluginInfo *pInfo = Memory::New<PluginInfo>();
    if (pInfo == nullptr) return false;
    // The entry is listed before anything is opened, so from here on a failure has to go through
    // DropNativePluginEntry to take it out again.
    if (!oNativePlugins.Add(sName, pInfo))
    {
        Memory::Delete(pInfo);
        return false;
    }

    String sFolder, sPluginName, sLibraryName;
    if (!FileUtils::JoinConfined(sNativePluginsDirectory, sName, sFolder))
    {
        Log::WarningF(kLogPlugins, "Could not register native plugin : %s", sName.GetSafeBuffer());
        DropNativePluginEntry(sName, pInfo, false);
        return false;
    }
    sFolder += "/";
    // For a plug-in named Foo whose manifest names libfoo.so, the library is
    // Foo/Contents/Linux/libfoo.so in the plug-ins folder.
    const String sContents = sFolder + "Contents";
    const String sManifest = sFolder + "Manifest.xml";
    if (!ParseAndValidateNativePluginManifest(sManifest, sPluginName, sLibraryName))
    {
        DropNativePluginEntry(sName, pInfo, false);
        return false;
    }

    // Only a library that a verified signature of its pack covered is opened (or any, under the
    // development setting for unsigned plug-ins); the name from the manifest is one file name.
    const String sLibrary = sContents + "/" + kPlatform + "/" + sLibraryName;
    if (!IsPlainName(sLibraryName))
    {
        Log::WarningF(kLogPlugins, "Could not open native plugin file : %s", sLibrary.GetSafeBuffer());
        DropNativePluginEntry(sName, pInfo, false);
        return false;
    }
    if (!PakFile::bAllowUnsignedPlugins && !PakFile::IsVerifiedPluginFile(sLibrary))
    {
        Log::WarningF(kLogPlugins, "Refusing native plugin file not covered by a verified signature : %s", sLibrary.GetSafeBuffer());
        DropNativePluginEntry(sName, pInfo, false);
        return false;
    }
    if (!pInfo->oLibrary.Open(sLibrary))
    {
        Log::WarningF(kLogPlugins, "Could not open native plugin file : %s", sLibrary.GetSafeBuffer());
        DropNativePluginEntry(sName, pInfo, false);
        return false;
    }
    typedef VLMX::Plugin *(*EntryPoint)( );
    EntryPoint pfnGetPlugin = reinterpret_cast<EntryPoint>(pInfo->oLibrary.GetSymbol(String("GetPlugin")));
    if (pfnGetPlugin == nullptr)
    {
        Log::WarningF(kLogPlugins, "Could not find valid entry point in native plugin file : %s", sLibrary.GetSafeBuffer());
        DropNativePluginEntry(sName, pInfo, false);
        return false;
    }

    bool bReachedScripts = false;
    bool bRegistered = false;
    try
    {
        VLMX::Plugin *pPlugin = pfnGetPlugin();
        if (pPlugin != nullptr)
        {
            pInfo->pPlugin = pPlugin;
            pInfo->sName   = sPluginName;
            const uint32_t iVersion = pPlugin->GetSDKVersion();
            if (VLMX::IsNewerThanEngine(iVersion))
                Log::WarningF(kLogPlugins, "Native plugin file has been compiled with a more recent SDK version : %s", sLibrary.GetSafeBuffer());
            HandEnvironment(pPlugin, iVersion, sContents);

            // Set before the call, not after it: a plug-in that throws halfway through registering
            // may already have left functions with the script stack, and its library must then
            // stay loaded.
            bReachedScripts = pAIStack != nullptr;
            bRegistered = pAIStack != nullptr && pAIStack->RegisterNativePlugin(pPlugin);
            SNDDevice *pSound = Kernel::GetInstance()->pSNDDevice;
            // A plug-in that offers audio back ends must be accepted by the sound device too.
            // Without a sound device that condition is waived; without a script stack the
            // registration fails.
            if (VLMX::OffersAudioBackends(iVersion) && pSound != nullptr && !pSound->RegisterNativePlugin(pPlugin))
                bRegistered = false;
        }
    }
    catch (const std::exception &)
    {
        bRegistered = false;
    }
    if (!bRegistered)
    {
        // The manifest's name is stored once GetPlugin has returned an instance; until then the
        // reference name stands in for it.
        Log::WarningF(kLogPlugins, "Could not register native plugin : %s",
                      (pInfo->sName.IsEmpty() ? sName : pInfo->sName).GetSafeBuffer());
        DropNativePluginEntry(sName, pInfo, bReachedScripts);
        return false;
    }
    Log::MessageF(kLogPlugins, "Registered native plugin : %s", pInfo->sName.GetSafeBuffer());
    return true;
}

// Differs from a library in two ways: there is no manifest, certificate or signature to check, as
// the code is part of the program, and the table entry is made after the script stack has accepted
// the plug-in, not before.
bool Game::RegisterStaticallyLinkedNativePluginAt( uint32_t i )
{
    VLMX::Plugin *pPlugin = VLMX::GetStaticallyLinkedNativePluginAt(i);
    const char *pIdentifier = VLMX::GetStaticallyLinkedNativePluginNameAt(i);
    if (pIdentifier == nullptr || *pIdentifier == 0)
    {
        Log::WarningF(kLogPlugins, "Failed to register statically linked native plugin %d : no identifier found.", int(i));
        return false;
    }
    if (pPlugin == nullptr)
    {
        Log::WarningF(kLogPlugins, "Failed to register statically linked native plugin %d (%s) : no instance found.", int(i), pIdentifier);
        return false;
    }
    const String sIdentifier(pIdentifier);
    // Still registered while the plug-ins are forced loaded: nothing to do again.
    if (const PluginInfo *const *p = oNativePlugins.Get(sIdentifier))
        if (*p && (*p)->pPlugin == pPlugin) return true;

    try
    {
        const uint32_t iVersion = pPlugin->GetSDKVersion();
        if (VLMX::IsNewerThanEngine(iVersion))
            Log::WarningF(kLogPlugins, "Statically linked native plugin file %d (%s) has been compiled with a more recent SDK version", int(i), pIdentifier);
        HandEnvironment(pPlugin, iVersion, sNativePluginsDirectory + sIdentifier + "/Contents");
        if (pAIStack != nullptr && pAIStack->RegisterNativePlugin(pPlugin))
        {
            PluginInfo *pInfo = Memory::New<PluginInfo>();
            if (pInfo != nullptr && oNativePlugins.Add(sIdentifier, pInfo))
            {
                pInfo->pPlugin = pPlugin;
                pInfo->sName   = sIdentifier;
                Log::MessageF(kLogPlugins, "Registered statically linked native plugin %d (%s)", int(i), pIdentifier);
                return true;
            }
            Memory::Delete(pInfo);
        }
    }
    catch (const std::exception &)
    {
    }
    // Reached when the script stack refuses the plug-in, when no table entry can be made and when
    // the plug-in throws a standard exception.
    Log::WarningF(kLogPlugins, "Could not register statically linked native plugin %d (%s)", int(i), pIdentifier);
    return false;
}

// Lets go in a fixed order: the sound device and the script stack drop the plug-ins first, and the
// libraries are closed after that. The other way round, both could still hold pointers into code
// that is no longer mapped.
void Game::UnregisterAllNativePlugins( )
{
    // While loading is forced this does nothing, so a call such as the one in Reload leaves the
    // plug-ins in place.
    if (bNativePluginsForcedLoaded) return;
    if (SNDDevice *pSound = Kernel::GetInstance()->pSNDDevice) pSound->UnregisterAllNativePlugins();
    if (pAIStack) pAIStack->UnregisterAllNativePlugins();
    for (uint32_t i = 0; i < oNativePlugins.GetCount(); ++i)
    {
        PluginInfo *pInfo = *oNativePlugins.GetAt(i);
        if (pInfo == nullptr) continue;
        pInfo->oLibrary.Close();
        Log::MessageF(kLogPlugins, "Unregistered native plugin file : %s", pInfo->sName.GetSafeBuffer());
        Memory::Delete(pInfo);
    }
    oNativePlugins.RemoveAll();
    // Plug-ins that failed after reaching the script stack can go now that the stack has dropped
    // its plug-ins.
    for (uint32_t i = 0; i < aRetiredNativePlugins.GetCount(); ++i) Memory::Delete(aRetiredNativePlugins[i]);
    aRetiredNativePlugins.RemoveAll();
}

// Returns the state reached, not whether the request was carried out. Asking for true ends in
// false when one plug-in fails to register, and those that did register stay in the table without
// being held there.
bool Game::ForceAllNativePluginsToBeLoaded( bool b )
{
    if (b == bNativePluginsForcedLoaded) return bNativePluginsForcedLoaded;
    if (b)
    {
        bNativePluginsForcedLoaded = RegisterAllNativePlugins();
        return bNativePluginsForcedLoaded;
    }
    // Cleared before the call below, which would return at once while the flag is set. A running
    // or paused game keeps its plug-ins until a later unregistering.
    bNativePluginsForcedLoaded = false;
    if (!bRunning && !bPaused) UnregisterAllNativePlugins();
    return false;
}

// ---------------------------------------------------------------------------------------------
// Manifests

bool Game::ParseAndValidateNativePluginManifest( const String &sPath, String &sPluginName, String &sLibraryName ) const
{
    // Both names are filled in before the certificate is judged, so they are to be used only when
    // the result is true.
    sPluginName.Empty();
    sLibraryName.Empty();
    const char *pPath = sPath.GetSafeBuffer();

    // An extracted manifest carries its pack's signature records after the document.
    Buffer oFile;
    XMLObject oXML;
    bool bParsed = oFile.LoadFromFile(sPath.GetSafeBuffer(), 0, 0);
    if (bParsed)
    {
        // The end tag is 11 characters long. Found at offset 200, it makes the text the first 211
        // bytes, which leaves the records behind it out of the parse. With no end tag the whole
        // file goes to the parser.
        const int32_t iEnd = oFile.FindData(11, "</manifest>", 0);
        String sText;
        if (iEnd >= 0) sText.AddData(uint32_t(iEnd) + 11, reinterpret_cast<const char *>(oFile.GetData()));
        else sText.AddData(oFile.GetDataSize(), reinterpret_cast<const char *>(oFile.GetData()));
        bParsed = oXML.CreateFromString(sText.GetSafeBuffer());
    }
    if (!bParsed)
    {
        Log::WarningF(kLogPlugins, "Could not open or parse native plugin manifest file : %s", pPath);
        return false;
    }
    // Expected shape: manifest, then plugin with a name attribute, then files, then platform of
    // type Linux without a toolset, then arch of type x86_64, whose text is the library file name.
    // A lookup yields null when the one before it did, so the single test of pFiles covers the
    // four steps up to it.
    const XMLNode *pManifest = oXML.GetDocument().GetChild("manifest");
    const XMLNode *pPlugin = pManifest ? pManifest->GetChild("plugin") : nullptr;
    const char *pName = pPlugin ? pPlugin->Attribute("name") : nullptr;
    const XMLNode *pFiles = pName ? pPlugin->GetChild("files") : nullptr;
    if (pFiles == nullptr)
    {
        Log::WarningF(kLogPlugins, "Malformed native plugin manifest file : %s", pPath);
        return false;
    }
    const XMLNode *pPlatform = ChildOfType(pFiles, "platform", kPlatform, true);
    if (pPlatform == nullptr)
    {
        Log::WarningF(kLogPlugins, "No native library file found for this platform in native plugin manifest file : %s", pPath);
        return false;
    }
    const XMLNode *pArch = ChildOfType(pPlatform, "arch", kArchitecture, false);
    if (pArch == nullptr)
    {
        Log::WarningF(kLogPlugins, "No native library file found for this architecture in native plugin manifest file : %s", pPath);
        return false;
    }
    if (pArch->GetValue().IsEmpty())
    {
        Log::WarningF(kLogPlugins, "Empty library file name for this platform/architecture in native plugin manifest file : %s", pPath);
        return false;
    }
    sPluginName  = pName;
    sLibraryName = pArch->GetValue();

    // The certificate: required and valid whatever the client, unless the development setting
    // for unsigned plug-ins is on (then a warning only).
    const bool bLenient = PakFile::bAllowUnsignedPlugins;
    const XMLNode *pCertificate = pPlugin->GetChild("certificate");
    if (pCertificate == nullptr)
    {
        Log::WarningF(kLogPlugins, "No certificate found in native plugin manifest file : %s", pPath);
        return bLenient;
    }
    String sBody;
    const String &sText = pCertificate->GetValue();
    // Spaces from the XML layout are dropped and line breaks kept, since the text between PEM
    // markers may be split into lines.
    for (uint32_t i = 0; i < sText.GetLength(); ++i)
        if (sText.GetAt(i) != ' ') sBody += sText.GetAt(i);
    if (sBody.IsEmpty())
    {
        Log::WarningF(kLogPlugins, "Empty certificate found in native plugin manifest file : %s", pPath);
        return bLenient;
    }
    const String sPem = String("-----BEGIN CERTIFICATE-----\n") + sBody + "\n-----END CERTIFICATE-----";
    if (CodeSigning::ValidateCertificate(sPem, true, false))
    {
        Log::MessageF(kLogPlugins, "Valid certificate found in native plugin manifest file : %s", pPath);
        return true;
    }
    Log::WarningF(kLogPlugins, "Invalid certificate found in native plugin manifest file : %s", pPath);
    return bLenient;
}

// ---------------------------------------------------------------------------------------------
// Events

void Game::SendNativePluginsEvent( uint32_t iEvent )
{
    // An unknown event number is ignored, and with no plug-in registered the string pool and the
    // stack are left alone.
    if (!IsEngineEvent(iEvent) || oNativePlugins.GetCount() == 0) return;
    // Outside any AI call the plug-ins' code is bracketed as an outermost call: the string pool
    // starts afresh and the handles their callbacks made are cleared, so none pile up per frame.
    const bool bOutermost = pAIStack != nullptr && AIInstance::GetRunningInstanceCount() == 0;
    if (bOutermost) pAIStack->ResetNativeStringPool();
    for (uint32_t i = 0; i < oNativePlugins.GetCount(); ++i)
    {
        const PluginInfo *pInfo = *oNativePlugins.GetAt(i);
        VLMX::Plugin *pPlugin = pInfo ? pInfo->pPlugin : nullptr;
        // The version decides whether the plug-in takes engine events at all; the others get no
        // call.
        if (pPlugin != nullptr && VLMX::TakesDeviceAndEvents(pPlugin->GetSDKVersion())) pPlugin->OnEngineEvent(iEvent, 0, nullptr);
    }
    // The count is read again after the handlers have run: the stack is reset only if no AI
    // instance is running at that point.
    if (bOutermost && AIInstance::GetRunningInstanceCount() == 0) pAIStack->Reset();
}

}} // namespace Corvane::EngineCore
