// The game file: reading every version from 0 to 17 and writing version 17. The file comes from
// packs: counts are bounded by the bytes left, strings by their length, and a file that ends early
// or holds a count or section that does not fit fails the load (the factory then drops the game).

#include "EngineCore/HighLevel/AI/AIModel.h"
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

// Joins the parts without adding separators: with the default root, a game named Demo gives the
// work path followed by Games/Demo.gam, so a new root folder has to end with its own slash.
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
    // The product is taken in 64 bits. A damaged count of 0x40000001 with 4-byte entries gives
    // 0x100000004, which 32 bits would wrap to 4 and let through. The entry size is a minimum, so
    // callers with strings still check their reads.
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
    // A newer file is not refused outright: it is read as the newest layout known here, and fails
    // below only if its blocks do not fit.
    if (iVersion > kGameFileVersion)
    {
        Log::WarningF(3, "Trying to load file '%s' which has been saved in a more recent format...", sPath.GetSafeBuffer());
        iVersion = kGameFileVersion;
    }
    if (!Load(f, iVersion))
    {
        Log::WarningF(3, "Game file '%s' is cut short or damaged: the game is not loaded", sPath.GetSafeBuffer());
        f.Close();
        return false;
    }
    f.Close();
    oTimer.Update();
    Log::MessageF(3, "Loaded game '%s' in %.1fs (memory used: %d)", sName.GetSafeBuffer(), double(oTimer.GetElapsed()), int(Memory::GetAllocSize()));
    // Comes last, because loading goes through methods that mark the game as modified, such as
    // AddPlayerInitialEnvironmentVariable.
    SetModified(false);
    return true;
}

// Empties the game before reading its file again, because the loaders do not do it all themselves:
// an empty main model name, for one, leaves the previous model in place. The initial environment
// is not emptied, so variables the file no longer holds survive. If the load fails, the game stays
// emptied.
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

// A block that cannot be read whole fails the body: the game is not loaded in part.
bool Game::Load( File &f, uint8_t iVersion )
{
    // A block starts where the one before it ended, so this order is the file format. After a
    // failure the position means nothing, and the && chain skips the remaining readers.
    bool b = true;
    if (iVersion >= 16) b = LoadGeneralOptions(f, iVersion);
    b = b && LoadDefaultPlayerAIModels(f, iVersion);
    b = b && LoadDefaultPlayerMainModels(f, iVersion);
    b = b && LoadReferencedScenes(f, iVersion);
    b = b && LoadAdditionalResourcesReferences(f, iVersion);
    b = b && LoadAdditionalModelsReferences(f, iVersion);
    b = b && LoadPlayerInitialEnvironment(f, iVersion);
    b = b && LoadOptionsData(f, iVersion);
    b = b && LoadEditionData(f, iVersion);
    // Files before version 16 hold the general options here, after the edition data, instead of at
    // the start.
    if (iVersion < 16) b = b && LoadGeneralOptions(f, iVersion);
    b = b && LoadReferencedNativePlugins(f, iVersion);
    b = b && LoadReferencedShaders(f, iVersion);
    return b && !f.HasReadError();
}

// Versions 11 and 12 hold the network ID alone; version 13 adds the product ID and the parental
// level. A value is stored after its read has been checked, so a failed read leaves that member as
// it was.
bool Game::LoadGeneralOptions( File &f, uint8_t iVersion )
{
    if (iVersion < 11) return true;
    uint32_t i = 0;
    f >> i;
    if (f.HasReadError()) return false;
    iNetworkID = i;
    if (iVersion < 13) return true;
    String s;
    if (!f.GetBoundedString(s)) return false;
    sProductID = s;
    unsigned char c = 0;
    f >> c;
    if (f.HasReadError()) return false;
    iParentalLevel = c;
    return true;
}

bool Game::LoadDefaultPlayerAIModels( File &f, uint8_t iVersion )
{
    // Before version 8 the file holds a single name with no count in front of it, hence the 1.
    uint32_t n = 1;
    if (iVersion >= 8 && !ReadCount(f, 4, n)) return false;
    ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    for (uint32_t i = 0; i < n; ++i)
    {
        String s;
        if (!f.GetBoundedString(s)) return false;
        // The name has been read by now, so skipping it keeps the position right for the next
        // entry.
        if (s.IsEmpty() || pFactory == nullptr) continue;
        if (Resource *p = pFactory->GetResource(Resource::kTypeAIModel, s))
        {
            AddDefaultPlayerAIModel(static_cast<AIModel *>(p));
            p->Release();
        }
        else Log::WarningF(3, "Game '%s' runs the AI model '%s', which cannot be loaded", sName.GetSafeBuffer(), s.GetSafeBuffer());
    }
    // Files before version 4 carry one more string here. It is read and dropped so that the next
    // block starts at the right byte.
    if (iVersion < 4)
    {
        String sIgnored;
        if (!f.GetBoundedString(sIgnored)) return false;
    }
    return true;
}

bool Game::LoadDefaultPlayerMainModels( File &f, uint8_t iVersion )
{
    if (iVersion < 3) return true;
    ObjectModelFactory *pFactory = Kernel::GetInstance()->GetObjectModelFactory();
    // Two names in a fixed order, the object model and then the camera model. One that cannot be
    // found is skipped and the game still loads.
    for (int iModel = 0; iModel < 2; ++iModel)
    {
        String s;
        if (!f.GetBoundedString(s)) return false;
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
    return true;
}

bool Game::LoadReferencedScenes( File &f, uint8_t iVersion )
{
    // Emptied without releasing: Reload releases the scenes beforehand.
    aReferencedScenes.RemoveAll();
    MessageManager::InvalidateResolvedTargets();
    uint32_t n = 0;
    // From version 10 an entry is a name and 4 bytes of flags, so at least 8 bytes: with 40 bytes
    // left a count of 5 passes and 6 is refused. Older files hold names alone.
    if (!ReadCount(f, iVersion >= 10 ? 8 : 4, n)) return false;
    for (uint32_t i = 0; i < n; ++i)
    {
        String s;
        if (!f.GetBoundedString(s)) return false;
        uint32_t iSceneFlags = 0;
        if (iVersion >= 10) f >> iSceneFlags;
        if (f.HasReadError()) return false;
        if (s.IsEmpty()) Log::Warning(3, "Invalid Scene reference, discarding it");
        else AddReferencedScene(s, iSceneFlags);
    }
    return true;
}

bool Game::LoadAdditionalResourcesReferences( File &f, uint8_t iVersion )
{
    if (iVersion < 5) return true;
    aAdditionalResources.RemoveAll();
    uint32_t n = 0;
    if (!ReadCount(f, 5, n)) return false;
    for (uint32_t i = 0; i < n; ++i)
    {
        unsigned char iType = 0;
        f >> iType;
        String s;
        if (!f.GetBoundedString(s)) return false;
        if (s.IsEmpty()) Log::Warning(3, "Invalid file reference, discarding it");
        else AddAdditionalResourceReference(iType, s);
    }
    return true;
}

bool Game::LoadAdditionalModelsReferences( File &f, uint8_t iVersion )
{
    if (iVersion < 7) return true;
    aAdditionalModels.RemoveAll();
    uint32_t n = 0;
    if (!ReadCount(f, 4, n)) return false;
    for (uint32_t i = 0; i < n; ++i)
    {
        String s;
        if (!f.GetBoundedString(s)) return false;
        if (s.IsEmpty()) Log::Warning(3, "Invalid file reference, discarding it");
        else AddAdditionalObjectModelReference(s);
    }
    return true;
}

bool Game::LoadPlayerInitialEnvironment( File &f, uint8_t iVersion )
{
    if (iVersion < 9) return true;
    if (!f.TryBeginReadSection()) return false;
    // Not emptied first: a stored variable overwrites one of its name, the others stay.
    uint32_t n = 0;
    // From here failures set b instead of returning, because the section has to be ended on the
    // way out. The minimum of 5 is 4 bytes for the name and one for the value.
    bool b = ReadCount(f, 5, n);
    for (uint32_t i = 0; b && i < n; ++i)
    {
        String sVariable;
        if (!f.GetBoundedString(sVariable) || f.GetReadBytesLeft() == 0) { b = false; break; }
        // Takes the value when the variable cannot be added, so that its bytes are still consumed
        // and the next variable is read from the right place.
        AIVariable oSpare;
        AIVariable *pVariable = AddPlayerInitialEnvironmentVariable(sVariable);
        (pVariable ? pVariable : &oSpare)->Load(f);
        b = !f.HasReadError();
    }
    f.EndReadSection();
    return b;
}

bool Game::LoadOptionsData( File &f, uint8_t iVersion )
{
    if (iVersion < 12) return true;
    if (!f.TryBeginReadSection()) return false;
    // Files of versions 12 and 13 stop at option 21, before options 23 and 24. Values are matched
    // by position, so the third one goes to option 9. A section that ends sooner is accepted, and
    // the options it lacks keep their current values.
    const uint32_t nOptions = iVersion >= 14 ? 15 : 13;
    for (uint32_t i = 0; i < nOptions && f.GetReadBytesLeft() >= 4; ++i)
    {
        uint32_t v = 0;
        f >> v;
        SetOption(aFileOptions[i], v, true);
    }
    f.EndReadSection();
    return true;
}

bool Game::LoadEditionData( File &f, uint8_t iVersion )
{
    if (iVersion < 6) return true;
    if (!f.TryBeginReadSection()) return false;
    // The block is read inside its section only; the player skips it. A file read again replaces
    // the commands it held.
    if (pEditionData) oEditionHooks.pLoad(*pEditionData, f);
    f.EndReadSection();
    return true;
}

bool Game::LoadReferencedNativePlugins( File &f, uint8_t iVersion )
{
    if (iVersion < 15) return true;
    if (!f.TryBeginReadSection()) return false;
    // Names alone are gathered here; registering the plug-ins is left to RegisterAllNativePlugins.
    // A name stored twice is kept once.
    aNativePluginReferences.RemoveAll();
    uint32_t n = 0;
    bool b = ReadCount(f, 4, n);
    for (uint32_t i = 0; b && i < n; ++i)
    {
        String s;
        if (!f.GetBoundedString(s)) { b = false; break; }
        if (s.IsEmpty()) Log::Warning(3, "Invalid native plugin reference, discarding it");
        else aNativePluginReferences.AddIfNotPresent(s);
    }
    f.EndReadSection();
    return b;
}

bool Game::LoadReferencedShaders( File &f, uint8_t iVersion )
{
    if (iVersion < 17) return true;
    if (!f.TryBeginReadSection()) return false;
    aReferencedShaders.RemoveAll();
    uint32_t n = 0;
    // Two bytes and two 32-bit halves make exactly 10 bytes an entry, so a count that passes needs
    // no further check in the loop, and it also bounds the Reserve below.
    const bool b = ReadCount(f, 10, n);
    if (b)
    {
        aReferencedShaders.Reserve(n);
        for (uint32_t i = 0; i < n; ++i)
        {
            unsigned char iCategory = 0, iType = 0;
            uint32_t iHigh = 0, iLow = 0;
            f >> iCategory >> iType >> iHigh >> iLow;
            // The high half comes first. It is widened before the shift because shifting a 32-bit
            // value by 32 is undefined; halves of 1 and 2 give 0x100000002.
            aReferencedShaders.Add(ShaderInfo{ iCategory, iType, (uint64_t(iHigh) << 32) | iLow });
        }
    }
    f.EndReadSection();
    return b;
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

// Must write the blocks in the order in which Load reads them for version 17, general options
// first. A change on one side needs the same change on the other.
void Game::Save( File &f )
{
    f << iNetworkID << sProductID << (unsigned char)iParentalLevel;

    f << aDefaultPlayerAIModels.GetCount();
    for (uint32_t i = 0; i < aDefaultPlayerAIModels.GetCount(); ++i) f << aDefaultPlayerAIModels[i]->GetNameForSave();

    f << (pDefaultPlayerMainObjectModel ? pDefaultPlayerMainObjectModel->GetName() : String());
    f << (pDefaultPlayerMainCameraModel ? pDefaultPlayerMainCameraModel->GetName() : String());

    // Runtime scenes are left out. They are counted in a pass of their own because the count
    // stands before the entries, and both loops must apply the same test or the reader loses its
    // place.
    uint32_t nScenes = 0;
    for (uint32_t i = 0; i < aReferencedScenes.GetCount(); ++i) if (!IsReferencedSceneRuntimeAt(i)) ++nScenes;
    f << nScenes;
    for (uint32_t i = 0; i < aReferencedScenes.GetCount(); ++i)
    {
        if (IsReferencedSceneRuntimeAt(i)) continue;
        const Scene *pScene = GetReferencedSceneAt(i);
        // A missing scene has been counted, so it is still written, with an empty name; the loader
        // discards such entries.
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
    // LoadOptionsData maps the values back through the same array, so reordering it would give the
    // values of existing files to other options.
    for (uint32_t iOption : aFileOptions) f << aOptions[iOption];
    f.EndWriteSection();

    f.BeginWriteSection();                                      // edition data: empty in the player
    if (pEditionData) oEditionHooks.pSave(*pEditionData, f);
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
