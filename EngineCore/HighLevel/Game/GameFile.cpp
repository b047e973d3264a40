// The game file: reading every version from 0 to 17 and writing version 17. The file comes from
// packs: counts are bounded by the bytes left, strings by their length, and a truncated file stops
// the reading where it ends.

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/EditionLevel/GameEditionData.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"

namespace Corvane { namespace EngineCore {

namespace {

// The options stored in the file, in their order; the last two from version 14 on
constexpr uint32_t aFileOptions[] = { 1, 4, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 23, 24 };

String GameFilePath( const String &sName )
{
    const Kernel *pKernel = Kernel::GetInstance();
    String s = pKernel->GetWorkPath();
    if (GameFactory *pFactory = pKernel->pGameFactory) s += pFactory->GetRootDirectory();
    s += sName;
    s += ".gam";
    return s;
}

// A count read from the file, refused when its entries cannot fit in the bytes left
bool ReadCount( File &f, uint32_t iMinEntrySize, uint32_t &n )
{
    n = 0;
    if (f.HasReadError() || f.GetReadBytesLeft() < 4) return false;
    f >> n;
    if (uint64_t(n) * iMinEntrySize > f.GetReadBytesLeft())
    {
        Log::WarningF(3, "Invalid entry count %u in game file '%s'", n, f.GetFilePath().GetSafeBuffer());
        n = 0;
        return false;
    }
    return true;
}

} // namespace

bool Game::Load( )
{
    Timer oTimer;
    oTimer.Reset();
    Log::MessageF(3, "Loading game '%s'", sName.GetSafeBuffer());
    if (sName.IsEmpty())
    {
        Log::Warning(3, "Trying to load a game file an empty file name");
        return false;
    }
    const String sPath = GameFilePath(sName);
    File f;
    if (!f.OpenForLoad(sPath.GetSafeBuffer(), true))
    {
        Log::WarningF(3, "Cannot open %s", sPath.GetSafeBuffer());
        return false;
    }
    String sTag;
    f.GetSecureString(sTag, 3);
    if (!(sTag == "NcX") && !(sTag == "NcI") && !(sTag == "NcP"))
    {
        Log::WarningF(3, "Trying to load game file '%s' with a bad magic number", sPath.GetSafeBuffer());
        f.Close();
        return false;
    }
    unsigned char iVersion = 0;
    f >> iVersion;
    if (iVersion > kGameFileVersion)
    {
        Log::WarningF(3, "Trying to load file '%s' which has been saved in a more recent format...", sPath.GetSafeBuffer());
        iVersion = kGameFileVersion;
    }
    Load(f, iVersion);
    f.Close();
    oTimer.Update();
    Log::MessageF(3, "Loaded game '%s' in %.1fs (memory used: %d)", sName.GetSafeBuffer(), double(oTimer.GetElapsed()), int(Memory::GetAllocSize()));
    SetModified(false);
    return true;
}

bool Game::Reload( )
{
    UnregisterAllNativePlugins();
    StopOverlayMovie();
    DestroyAllPlayers();
    DestroyAllRuntimeObjects();
    RemoveAllObjectModelsForcedToBeLoaded();
    RemoveAllResourcesForcedToBeLoaded();
    RemoveAllDefaultPlayerAIModels();
    SetDefaultPlayerMainObjectModel(nullptr);
    SetDefaultPlayerMainCameraModel(nullptr);
    SetGlobalAudioListenerObject(nullptr);
    RemoveAllReferencedScenes();
    return Load();
}

void Game::Load( File &f, uint8_t iVersion )
{
    if (iVersion >= 16) LoadGeneralOptions(f, iVersion);
    LoadDefaultPlayerAIModels(f, iVersion);
    LoadDefaultPlayerMainModels(f, iVersion);
    LoadReferencedScenes(f, iVersion);
    LoadAdditionalResourcesReferences(f, iVersion);
    LoadAdditionalModelsReferences(f, iVersion);
    LoadPlayerInitialEnvironment(f, iVersion);
    LoadOptionsData(f, iVersion);
    LoadEditionData(f, iVersion);
    if (iVersion < 16) LoadGeneralOptions(f, iVersion);
    LoadReferencedNativePlugins(f, iVersion);
    LoadReferencedShaders(f, iVersion);
}

void Game::LoadGeneralOptions( File &f, uint8_t iVersion )
{
    if (iVersion < 11 || f.HasReadError()) return;
    uint32_t i = 0;
    f >> i;
    if (f.HasReadError()) return;
    iNetworkID = i;
    if (iVersion < 13) return;
    String s;
    if (!f.GetBoundedString(s)) return;
    sProductID = s;
    unsigned char c = 0;
    f >> c;
    if (!f.HasReadError()) iParentalLevel = c;
}

void Game::LoadDefaultPlayerAIModels( File &f, uint8_t iVersion )
{
    if (f.HasReadError()) return;
    uint32_t n = 1;
    if (iVersion >= 8 && !ReadCount(f, 4, n)) return;
    ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    for (uint32_t i = 0; i < n; ++i)
    {
        String s;
        if (!f.GetBoundedString(s)) return;
        if (s.IsEmpty() || pFactory == nullptr) continue;
        if (Resource *p = pFactory->GetResource(Resource::kTypeAIModel, s))
        {
            AddDefaultPlayerAIModel(static_cast<AIModel *>(p));
            p->Release();
        }
    }
    if (iVersion < 4)
    {
        String sIgnored;
        f.GetBoundedString(sIgnored);
    }
}

void Game::LoadDefaultPlayerMainModels( File &f, uint8_t iVersion )
{
    if (iVersion < 3 || f.HasReadError()) return;
    ObjectModelFactory *pFactory = Kernel::GetInstance()->GetObjectModelFactory();
    for (int iModel = 0; iModel < 2; ++iModel)
    {
        String s;
        if (!f.GetBoundedString(s)) return;
        if (s.IsEmpty() || pFactory == nullptr) continue;
        ObjectModel *p = pFactory->GetObjectModel(Kernel::GetInstance()->GetPackName() + s);
        if (p == nullptr) continue;
        if (iModel == 0)
        {
            SetDefaultPlayerMainObjectModel(p);
            Log::Warning(3, "Detected use of a user main object model : this is a deprecated feature, please recreate your game");
        }
        else SetDefaultPlayerMainCameraModel(p);
        p->Release();
    }
}

void Game::LoadReferencedScenes( File &f, uint8_t iVersion )
{
    if (f.HasReadError()) return;
    // Emptied without releasing: Reload releases the scenes beforehand.
    aReferencedScenes.RemoveAll();
    MessageManager::InvalidateResolvedTargets();
    uint32_t n = 0;
    if (!ReadCount(f, iVersion >= 10 ? 8 : 4, n)) return;
    for (uint32_t i = 0; i < n; ++i)
    {
        String s;
        if (!f.GetBoundedString(s)) return;
        uint32_t iSceneFlags = 0;
        if (iVersion >= 10) f >> iSceneFlags;
        if (f.HasReadError()) return;
        if (s.IsEmpty()) Log::Warning(3, "Invalid Scene reference, discarding it");
        else AddReferencedScene(s, iSceneFlags);
    }
}

void Game::LoadAdditionalResourcesReferences( File &f, uint8_t iVersion )
{
    if (iVersion < 5 || f.HasReadError()) return;
    aAdditionalResources.RemoveAll();
    uint32_t n = 0;
    if (!ReadCount(f, 5, n)) return;
    for (uint32_t i = 0; i < n; ++i)
    {
        unsigned char iType = 0;
        f >> iType;
        String s;
        if (!f.GetBoundedString(s)) return;
        if (s.IsEmpty()) Log::Warning(3, "Invalid file reference, discarding it");
        else AddAdditionalResourceReference(iType, s);
    }
}

void Game::LoadAdditionalModelsReferences( File &f, uint8_t iVersion )
{
    if (iVersion < 7 || f.HasReadError()) return;
    aAdditionalModels.RemoveAll();
    uint32_t n = 0;
    if (!ReadCount(f, 4, n)) return;
    for (uint32_t i = 0; i < n; ++i)
    {
        String s;
        if (!f.GetBoundedString(s)) return;
        if (s.IsEmpty()) Log::Warning(3, "Invalid file reference, discarding it");
        else AddAdditionalObjectModelReference(s);
    }
}

void Game::LoadPlayerInitialEnvironment( File &f, uint8_t iVersion )
{
    if (iVersion < 9 || f.HasReadError()) return;
    if (!f.TryBeginReadSection()) { f.Forward(f.GetReadBytesLeft()); return; }
    // Not emptied first: a stored variable overwrites one of its name, the others stay.
    uint32_t n = 0;
    if (ReadCount(f, 5, n))
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            String sVariable;
            if (!f.GetBoundedString(sVariable) || f.GetReadBytesLeft() == 0) break;
            AIVariable oSpare;
            AIVariable *pVariable = AddPlayerInitialEnvironmentVariable(sVariable);
            (pVariable ? pVariable : &oSpare)->Load(f);
            if (f.HasReadError()) break;
        }
    }
    f.EndReadSection();
}

void Game::LoadOptionsData( File &f, uint8_t iVersion )
{
    if (iVersion < 12 || f.HasReadError()) return;
    if (!f.TryBeginReadSection()) { f.Forward(f.GetReadBytesLeft()); return; }
    const uint32_t nOptions = iVersion >= 14 ? 15 : 13;
    for (uint32_t i = 0; i < nOptions && f.GetReadBytesLeft() >= 4; ++i)
    {
        uint32_t v = 0;
        f >> v;
        SetOption(aFileOptions[i], v, true);
    }
    f.EndReadSection();
}

void Game::LoadEditionData( File &f, uint8_t iVersion )
{
    if (iVersion < 6 || f.HasReadError()) return;
    if (!f.TryBeginReadSection()) { f.Forward(f.GetReadBytesLeft()); return; }
    // The block is read inside its section only; the player skips it. A file read again replaces
    // the commands it held.
    if (pEditionData)
    {
        pEditionData->RemoveAllTestScriptCommands();
        if (f.GetCurrentSectionSize() != 0) pEditionData->Load(f);
    }
    f.EndReadSection();
}

void Game::LoadReferencedNativePlugins( File &f, uint8_t iVersion )
{
    if (iVersion < 15 || f.HasReadError()) return;
    if (!f.TryBeginReadSection()) { f.Forward(f.GetReadBytesLeft()); return; }
    aNativePluginReferences.RemoveAll();
    uint32_t n = 0;
    if (ReadCount(f, 4, n))
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            String s;
            if (!f.GetBoundedString(s)) break;
            if (s.IsEmpty()) Log::Warning(3, "Invalid native plugin reference, discarding it");
            else aNativePluginReferences.AddIfNotPresent(s);
        }
    }
    f.EndReadSection();
}

void Game::LoadReferencedShaders( File &f, uint8_t iVersion )
{
    if (iVersion < 17 || f.HasReadError()) return;
    if (!f.TryBeginReadSection()) { f.Forward(f.GetReadBytesLeft()); return; }
    aReferencedShaders.RemoveAll();
    uint32_t n = 0;
    if (ReadCount(f, 10, n))
    {
        aReferencedShaders.Reserve(n);
        for (uint32_t i = 0; i < n; ++i)
        {
            unsigned char iCategory = 0, iType = 0;
            uint32_t iHigh = 0, iLow = 0;
            f >> iCategory >> iType >> iHigh >> iLow;
            aReferencedShaders.Add(ShaderInfo{ iCategory, iType, (uint64_t(iHigh) << 32) | iLow });
        }
    }
    f.EndReadSection();
}

bool Game::Save( )
{
    if (sName.IsEmpty())
    {
        Log::Warning(3, "Trying to save a Game file an empty file name");
        return false;
    }
    File f;
    if (!f.OpenForSave(GameFilePath(sName).GetSafeBuffer(), true, 0x100000)) return false;
    f << String("NcX") << (unsigned char)kGameFileVersion;
    Save(f);
    f.Close();
    SetModified(false);
    return true;
}

void Game::Save( File &f )
{
    f << iNetworkID << sProductID << (unsigned char)iParentalLevel;

    f << aDefaultPlayerAIModels.GetCount();
    for (uint32_t i = 0; i < aDefaultPlayerAIModels.GetCount(); ++i) f << aDefaultPlayerAIModels[i]->GetNameForSave();

    f << (pDefaultPlayerMainObjectModel ? pDefaultPlayerMainObjectModel->GetName() : String());
    f << (pDefaultPlayerMainCameraModel ? pDefaultPlayerMainCameraModel->GetName() : String());

    uint32_t nScenes = 0;
    for (uint32_t i = 0; i < aReferencedScenes.GetCount(); ++i) if (!IsReferencedSceneRuntimeAt(i)) ++nScenes;
    f << nScenes;
    for (uint32_t i = 0; i < aReferencedScenes.GetCount(); ++i)
    {
        if (IsReferencedSceneRuntimeAt(i)) continue;
        const Scene *pScene = GetReferencedSceneAt(i);
        f << (pScene ? pScene->GetName() : String()) << GetReferencedSceneFlagsAt(i);
    }

    f << aAdditionalResources.GetCount();
    for (uint32_t i = 0; i < aAdditionalResources.GetCount(); ++i)
        f << (unsigned char)aAdditionalResources[i].GetType() << aAdditionalResources[i].GetName();

    f << aAdditionalModels.GetCount();
    for (uint32_t i = 0; i < aAdditionalModels.GetCount(); ++i) f << aAdditionalModels[i];

    f.BeginWriteSection();
    f << aPlayerInitialEnvironment.GetCount();
    for (uint32_t i = 0; i < aPlayerInitialEnvironment.GetCount(); ++i)
    {
        f << *aPlayerInitialEnvironment.GetKeyAt(i);
        aPlayerInitialEnvironment.GetAt(i)->Save(f);
    }
    f.EndWriteSection();

    f.BeginWriteSection();
    for (uint32_t iOption : aFileOptions) f << aOptions[iOption];
    f.EndWriteSection();

    f.BeginWriteSection();                                      // edition data: empty in the player
    if (pEditionData) pEditionData->Save(f);
    f.EndWriteSection();

    f.BeginWriteSection();
    f << aNativePluginReferences.GetCount();
    for (uint32_t i = 0; i < aNativePluginReferences.GetCount(); ++i) f << aNativePluginReferences[i];
    f.EndWriteSection();

    f.BeginWriteSection();
    f << aReferencedShaders.GetCount();
    for (uint32_t i = 0; i < aReferencedShaders.GetCount(); ++i)
    {
        const ShaderInfo &s = aReferencedShaders[i];
        f << (unsigned char)s.iCategory << (unsigned char)s.iType << uint32_t(s.iID >> 32) << uint32_t(s.iID);
    }
    f.EndWriteSection();
}

}} // namespace Corvane::EngineCore
