// The scene file: a tag, a version byte and 25 blocks (settings, ocean, objects, tags, the
// managers' sections, terrain, sectors, edition data), written at version 42 and read back to
// version 1. Every count and text from the file is bounded by the bytes left in its section.

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

namespace Corvane { namespace EngineCore {

namespace {

constexpr char     kImportPrefix[]      = "@@ImPOrT@@";
// Must stay the length of kImportPrefix without its closing zero, here 2 + 6 + 2 characters,
// because SaveReferencedResources cuts this many characters off the front of a name.
constexpr uint32_t kImportPrefixLength  = 10;
constexpr uint32_t kSaveSizeHint        = 0x4000000;
// Written in place of an object ID when no camera is active; Load takes it as "none" and does not
// look it up.
constexpr uint32_t kNoCamera            = 0xFFFFFFFFu;
constexpr uint32_t kAnyResourceType     = 0x7FFFFFFF;
constexpr uint32_t kMaxGroupDepth       = 64;
constexpr uint32_t kMinObjectRecordSize = 12;       // size field and the record header an object needs
constexpr uint32_t kObjectRoomMargin    = 1024;     // free slots kept ahead of a record and its sub-objects

bool IsSceneTag( const String &s )
{
    // The header check accepts three tags, while Save writes only the first.
    return s == "NcX" || s == "NcI" || s == "NcP";
}

// A scene name forms disk paths: it must stay below the work folder.
bool IsSafeSceneName( const String &s )
{
    // An empty name would give a path ending in a bare ".scn", and a colon can name a drive on
    // Windows, so both are refused before the confinement test.
    if (s.IsEmpty() || s.Contains(':')) return false;
    return FileUtils::IsConfinedName(s.GetBuffer(), s.GetLength());
}

// Reads of one field inside a section: a field the section no longer holds keeps its value.
bool Get( File &f, float &v )           { if (f.GetReadBytesLeft() < 4) return false; f >> v; return true; }
// In these overloads the size test comes before the read, so a short or old section leaves the
// value alone and raises no read error. That matters because Load fails the whole scene once the
// file reports one.
bool Get( File &f, uint8_t &v )         { if (f.GetReadBytesLeft() < 1) return false; f >> v; return true; }
bool Get( File &f, uint16_t &v )        { if (f.GetReadBytesLeft() < 2) return false; f >> v; return true; }
// The value passes through an unsigned int, the type the saving side also streams for 32-bit
// counts and IDs.
bool Get( File &f, uint32_t &v )        { if (f.GetReadBytesLeft() < 4) return false; unsigned int i = 0; f >> i; v = i; return true; }
bool Get( File &f, GFXColor &v )        { if (f.GetReadBytesLeft() < 4) return false; f >> v; return true; }
bool Get( File &f, Vector2 &v )         { if (f.GetReadBytesLeft() < 8) return false; f >> v; return true; }

// Reads a float and hands it to a setter
template<class Setter> void GetInto( File &f, Setter set )
{
    // This zero is never handed on: with fewer than four bytes left the setter is not called and
    // the scene keeps its current setting.
    float x = 0.0f;
    if (Get(f, x)) set(x);
}

// A section a reader may leave alone when it is empty
bool BeginSection( File &f, bool &bEmpty )
{
    // False means that the section could not be opened, which fails the scene. An empty section
    // returns true and is open, so the caller still has to close it.
    if (!f.TryBeginReadSection()) return false;
    bEmpty = f.GetCurrentSectionSize() == 0;
    return true;
}

// A texture named by the file, under the pack being loaded; one reference for the caller
GFXTexture *FetchTexture( const String &sName )
{
    ResourceFactory *pFactory = Resource::GetFactory();
    if (sName.IsEmpty() || pFactory == nullptr) return nullptr;
    // Names in the file are relative to their pack, so the pack name pushed by Load(File) goes in
    // front. The two are joined as they stand, with no separator added.
    Resource *p = pFactory->GetResource(Resource::kTypeTexture, Kernel::GetInstance()->GetPackName() + sName);
    if (p == nullptr) return nullptr;
    // The cast below is valid only for a texture. Any other resource gives its reference back, and
    // the caller sees it as a missing texture.
    if (p->GetType() != Resource::kTypeTexture)
    {
        p->Release();
        return nullptr;
    }
    return static_cast<GFXTexture *>(p);
}

String NameForSave( const Resource *p )
{
    // No resource is stored as an empty text, which the loading side takes as "no texture". The
    // field is still written, so those behind it keep their place.
    return p ? p->GetNameForSave() : String();
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Paths and header

bool Scene::GetLoadPath( String &sPath ) const
{
    // On false sPath is not written, so callers must not use it.
    if (!IsSafeSceneName(sName)) return false;
    const SceneFactory *pFactory = GetFactory();
    const String sRoot = pFactory ? pFactory->GetRootDirectory() : String("Scenes/");
    // The pack is everything up to the last slash, and the root directory goes between it and the
    // short name. For "Forest/Level1" with root "Scenes/", i is 6, sPack is "Forest/", sShort
    // takes the last 13 - 6 - 1 = 6 characters, "Level1", and the path ends in
    // "Forest/Scenes/Level1.scn".
    const int i = sName.FindLast('/');
    const String sPack = i < 0 ? String() : sName.Left(uint32_t(i) + 1);
    const String sShort = i < 0 ? sName : sName.Right(sName.GetLength() - uint32_t(i) - 1);
    sPath = Kernel::GetInstance()->GetWorkPath() + sPack + sRoot + sShort + ".scn";
    return true;
}

bool Scene::GetSavePath( String &sPath ) const
{
    // Tested here as well because Save creates a folder and a file at this path; a refused name
    // stops it before it creates either.
    if (!IsSafeSceneName(sName)) return false;
    const SceneFactory *pFactory = GetFactory();
    const String sRoot = pFactory ? pFactory->GetRootDirectory() : String("Scenes/");
    sPath = Kernel::GetInstance()->GetWorkPath() + sRoot + sName + ".scn";
    return true;
}

bool Scene::OpenForLoadAndCheckHeader( File &oFile, uint8_t &iVersion, uint8_t iMaxVersion )
{
    // GetLoadPath would refuse an empty name too; catching it first lets the log tell the two
    // causes apart.
    if (sName.IsEmpty())
    {
        Log::Warning(3, "Trying to load a scene file an empty file name");
        return false;
    }
    String sPath;
    if (!GetLoadPath(sPath))
    {
        Log::WarningF(3, "Refused to load scene '%s': its name leaves the work folder", sName.GetSafeBuffer());
        return false;
    }
    if (!oFile.OpenForLoad(sPath.GetBuffer(), true))
    {
        Log::WarningF(3, "Cannot open scene file '%s' of scene '%s'", sPath.GetSafeBuffer(), sName.GetSafeBuffer());
        return false;
    }
    // A file that ends before the version byte has no header either.
    String sTag;
    // IsSceneTag runs only on a tag that could be read. The version byte is read in either case,
    // and the two are judged together below.
    const bool bTag = oFile.GetBoundedString(sTag) && IsSceneTag(sTag);
    unsigned char v = 0;
    oFile >> v;
    if (!bTag || oFile.HasReadError())
    {
        Log::WarningF(3, "Trying to load scene file '%s' with a bad magic number", sPath.GetSafeBuffer());
        oFile.Close();
        return false;
    }
    // Set only once the header is good. The file stays open just behind the version byte, where
    // Load(File) expects the first block.
    iVersion = v;
    // A newer file draws a warning but is not refused. All version gates pass for it, and fields
    // appended to a known section are passed over when that section is closed.
    if (v > iMaxVersion)
        Log::WarningF(3, "Trying to load file '%s' which has been saved in a more recent format...", sPath.GetSafeBuffer());
    return true;
}

// ------------------------------------------------------------------------------------------------
// Loading

bool Scene::Reload( )
{
    // Dropping the flag gets Load past its early exit. Load clears the scene before it reads, so a
    // failed reload leaves an empty scene and not the former content.
    iStateFlags &= ~kStateLoaded;
    return Load();
}

bool Scene::Load( )
{
    // A second call succeeds without reading anything; Reload is the way to read the file again.
    if (IsLoaded())
    {
        Log::Warning(3, "Scene already loaded...");
        return true;
    }
    Kernel *pKernel = Kernel::GetInstance();
    if (pKernel->WillShutdown())
    {
        Log::Warning(3, "Cancelled scene loading because engine will shutdown");
        return false;
    }
    Timer oTimer;
    oTimer.Reset();
    // Clear resets the state flags; persistence is the factory's, not the file's.
    const uint32_t iKeep = iStateFlags & kStatePersistent;
    Clear();
    iStateFlags |= iKeep;

    uint8_t iVersion = 0;
    // An open file with no preload path set has had its header read already, and its version was
    // kept. It must stand at the first block. In the other case the file is closed and opened
    // afresh, header included.
    if (oSceneFile.IsOpen() && sPreloadPath.IsEmpty()) iVersion = iPreloadFileVersion;
    else
    {
        oSceneFile.Close();
        if (!OpenForLoadAndCheckHeader(oSceneFile, iVersion, kFileVersion)) return false;
    }
    if (!Load(oSceneFile, iVersion))
    {
        oSceneFile.Close();
        Log::WarningF(3, "Scene '%s' could not be loaded", sName.GetSafeBuffer());
        // Nothing half read stays behind.
        Clear();
        iStateFlags |= iKeep;
        return false;
    }
    oSceneFile.Close();
    UpdateAllObjects();

    if (pSectorManager)
    {
        // Sectors are built when there are none or when the first one has no volume. A first box
        // of size (50, 0, 50) is flat in y, so the scene is sectorized again.
        bool bSectorize = pSectorManager->GetSectorsCount() == 0;
        if (!bSectorize)
        {
            const Vector3 vSize = pSectorManager->GetSectorBoundingBox(0).GetSize();
            bSectorize = vSize.x == 0.0f || vSize.y == 0.0f || vSize.z == 0.0f;
        }
        // Objects are placed in their sectors by Reinit below, which walks every object anyway.
        if (bSectorize)
        {
            Log::MessageF(3, "Sectorizing scene '%s'", sName.GetSafeBuffer());
            if (!pSectorManager->Sectorize(false)) Log::WarningF(3, "Scene '%s' sectorization failed", sName.GetSafeBuffer());
        }
    }
    // Has to follow the sectorizing above, which may have changed the sectors that the terrain's
    // nodes belong to.
    if (pTerrain) pTerrain->GetChunkTree()->UpdateNodesSectors();

    // GetObjectModel returns a model with a reference, which the list keeps once the model is
    // added. Only a model that could not be added is released here.
    if (ObjectModelFactory *pModels = GetObjectModelFactory())
        for (const String &s : aPreloadModelsToKeep)
            if (ObjectModel *pModel = pModels->GetObjectModel(s))
                if (aPreloadedModels.Add(pModel) == Array<ObjectModel *, 0>::kInvalidIndex) pModel->Release();

    // The statistics walk every object: only for a log that prints them.
    if (Log::IsEnabled())
    {
        oTimer.Update();
        // Temporary objects are taken off because SaveObjects does not write them; the number is
        // then comparable to the one Save logs.
        const uint32_t iObjects = GetObjectCount() - SearchTemporaryObjectCount(Object::kTypeAny);
        Log::MessageF(3, "Scene '%s' loaded in %.1fs (%d objects, memory used: %dKo, allocs count: %d)", sName.GetSafeBuffer(),
                      double(oTimer.GetElapsed()), int(iObjects), int(Memory::GetAllocSize() / 1024), int(Memory::GetAllocCount()));
        const ResourceFactory *pResources = Resource::GetFactory();
        const ObjectModelFactory *pModels = GetObjectModelFactory();
        Log::MessageF(3, "Total persistent resources loaded: %d", int(pResources ? pResources->GetLoadedPersistantResourceCount() : 0));
        Log::MessageF(3, "Total temporary  resources loaded: %d", int(pResources ? pResources->GetLoadedTemporaryResourceCount() : 0));
        Log::MessageF(3, "Total models loaded: %d", int(pModels ? pModels->GetLoadedObjectModelCount() : 0));
        if (iPreloadSortDone) LogPreloadingStatistics();
    }

    Reinit();
    // Set only after Reinit, so code that asks IsLoaded during the load gets false, and a failed
    // load never reaches this line.
    iStateFlags |= kStateLoaded;
    // Old files are brought up to date where they are authored; the player only reads them.
    if (iVersion < 7 && pKernel->GetMode() == Kernel::kModeAuthoring) Save();
    // The scene now stands as its file gave it, so changes made by the loading itself do not count
    // as edits.
    SetModified(false);
    StopPreloading(false);
    // The host is told last, when the scene is flagged as loaded and preloading has been stopped,
    // so its callback meets a finished scene.
    if (SceneFactory *pFactory = GetFactory()) pFactory->OnSceneLoaded(this);
    return true;
}

// Reads the blocks in the fixed order in which Save(File) writes them. Blocks carry no name, so
// each gate must hold the first version that has the block: a wrong one would take the next
// block's bytes. A version 12 file yields visibility, fog, ambient, background, shadow, objects,
// active camera, tags, navigation, sound and edition data. After the first failure bOk makes the
// remaining blocks fall through.
bool Scene::Load( File &oFile, uint8_t v )
{
    Kernel *pKernel = Kernel::GetInstance();
    // Must be in place before the first texture is fetched, as FetchTexture puts the pack name
    // before each name. The method has a single exit, so the pop below is reached after a failure
    // too.
    pKernel->PushPackName(ExtractPackName(false));
    bool bOk = SkipReferencedResources(oFile, v);
    if (bOk && v >= 10) bOk = LoadVisibilitySettings(oFile, v);
    if (bOk)            bOk = LoadFogSettings(oFile, v);
    if (bOk && v >= 17) bOk = LoadLevelsSettings(oFile, v);
    if (bOk && v >= 17) bOk = LoadSaturationSettings(oFile, v);
    if (bOk && v >= 32) bOk = LoadContrastSettings(oFile, v);
    if (bOk && v >= 42) bOk = LoadGammaSettings(oFile, v);
    if (bOk && v >= 13) bOk = LoadBloomSettings(oFile, v);
    if (bOk && v >= 20) bOk = LoadMonochromeSettings(oFile, v);
    if (bOk && v >= 29) bOk = LoadSSAOSettings(oFile, v);
    if (bOk && v >= 29) bOk = LoadDepthOutlineSettings(oFile, v);
    if (bOk && v >= 2)  bOk = LoadAmbientSettings(oFile, v);
    if (bOk && v >= 3)  bOk = LoadBackgroundSettings(oFile, v);
    if (bOk && v >= 19) bOk = LoadSkyBoxSettings(oFile, v);
    if (bOk && v >= 31) bOk = LoadOceanSettings(oFile, v);
    if (bOk && v >= 4)  bOk = LoadShadowSettings(oFile, v);
    if (bOk)            bOk = LoadObjects(oFile, v);
    if (bOk && v >= 6)
    {
        // The camera is a bare 4-byte ID without a section, and it follows the objects so that it
        // can be looked up. An unknown ID, or one of an object that is no camera, leaves the scene
        // without an active camera but does not fail the load.
        uint32_t iCamera = kNoCamera;
        bOk = Get(oFile, iCamera);
        SetActiveCamera(nullptr);
        Object *pCamera = iCamera != kNoCamera ? GetObjectWithID(iCamera) : nullptr;
        if (pCamera && (pCamera->GetType() & Object::kTypeCamera)) SetActiveCamera(pCamera);
    }
    if (bOk && v >= 12) bOk = LoadObjectTags(oFile, v);
    if (bOk && v >= 8)  bOk = LoadNavigationData(oFile, v);
    if (bOk && v >= 9)  bOk = LoadSoundData(oFile, v);
    if (bOk && v >= 16) bOk = LoadLightmapData(oFile, v);
    if (bOk && v >= 18) bOk = LoadTerrainData(oFile, v);
    if (bOk && v >= 22) bOk = LoadSectoringData(oFile, v);
    if (bOk)            bOk = LoadEditionData(oFile, v);
    pKernel->PopPackName();
    // A read past the end of the file fails the scene, whatever section it happened in.
    return bOk && !oFile.HasReadError();
}

bool Scene::SkipReferencedResources( File &oFile, uint8_t v )
{
    // Older files do not have this block, so nothing may be consumed for them.
    if (v < 24) return true;
    if (!oFile.TryBeginReadSection()) return false;
    // Nothing is read from the list; closing the section moves on to the block behind it. Later
    // blocks fetch the textures they need by name.
    oFile.EndReadSection();
    return true;
}

bool Scene::LoadVisibilitySettings( File &oFile, uint8_t v )
{
    // New fields were appended, so an older section is a prefix of the current one. By the gates
    // below it grows from 8 bytes at version 10 to 16 at 14, 32 at 26, 36 at 27 and 44 at 28. A
    // field inserted in the middle would break the older files.
    if (!oFile.TryBeginReadSection()) return false;
    GetInto(oFile, [this]( float f ) { SetClipVisibilityScreenSize(f); });
    GetInto(oFile, [this]( float f ) { SetFadeVisibilityScreenSize(f); });
    if (v >= 14)
    {
        GetInto(oFile, [this]( float f ) { SetClipShadowScreenSize(f); });
        GetInto(oFile, [this]( float f ) { SetFadeShadowScreenSize(f); });
    }
    if (v >= 26)
    {
        GetInto(oFile, [this]( float f ) { SetClipPerPixelLightingScreenSize(f); });
        GetInto(oFile, [this]( float f ) { SetClipSpecularLightingScreenSize(f); });
        GetInto(oFile, [this]( float f ) { SetFadeSpecularLightingScreenSize(f); });
        GetInto(oFile, [this]( float f ) { SetClipNormalMappingScreenSize(f); });
    }
    if (v >= 27) GetInto(oFile, [this]( float f ) { SetFadeNormalMappingScreenSize(f); });
    if (v >= 28)
    {
        GetInto(oFile, [this]( float f ) { SetShadowFadeDistance(f); });
        GetInto(oFile, [this]( float f ) { SetShadowClipDistance(f); });
    }
    oFile.EndReadSection();
    return true;
}

bool Scene::LoadFogSettings( File &oFile, uint8_t v )
{
    bool bEmpty = false;
    // An empty section leaves the fog as it is. From version 38 a full one holds 4 + 4 + 1 + 4 + 4
    // + 4 = 21 bytes.
    if (!BeginSection(oFile, bEmpty)) return false;
    if (!bEmpty)
    {
        GetInto(oFile, [this]( float f ) { SetFogDensity(f); });
        GFXColor c;
        if (Get(oFile, c)) SetFogColor(c);
        // Files before version 21 know distance fog only.
        uint8_t iFlags = 0;
        if (v >= 21 && Get(oFile, iFlags))
        {
            // Each flag is passed on whether it is set or clear, so a byte of 0 switches all three
            // off. Bits other than these three are ignored.
            SetUseDistanceFog((iFlags & kFogDistance) != 0);
            SetUseHeightFog((iFlags & kFogHeight) != 0);
            SetUseModulatedDistanceAndHeightFog((iFlags & kFogModulated) != 0);
            GetInto(oFile, [this]( float f ) { SetHeightFogLevel(f); });
        }
        if (v >= 38)
        {
            GetInto(oFile, [this]( float f ) { SetHeightFogDensityFactor(f); });
            GetInto(oFile, [this]( float f ) { SetDistanceFogStart(f); });
        }
    }
    oFile.EndReadSection();
    return true;
}

bool Scene::LoadLevelsSettings( File &oFile, uint8_t )
{
    // Load has run Clear before, so the values that an empty section leaves alone are the ones
    // Clear left in the scene.
    bool bEmpty = false;
    if (!BeginSection(oFile, bEmpty)) return false;
    if (!bEmpty)
    {
        GetInto(oFile, [this]( float f ) { SetLevelsMaster(f); });
        GetInto(oFile, [this]( float f ) { SetLevelsRed(f); });
        GetInto(oFile, [this]( float f ) { SetLevelsGreen(f); });
        GetInto(oFile, [this]( float f ) { SetLevelsBlue(f); });
    }
    oFile.EndReadSection();
    return true;
}

bool Scene::LoadSaturationSettings( File &oFile, uint8_t )
{
    bool bEmpty = false;
    if (!BeginSection(oFile, bEmpty)) return false;
    if (!bEmpty)
    {
        // The four floats come in the order of SaveSaturationSettings. Swapped lines would still
        // read without an error, but would exchange the channels.
        GetInto(oFile, [this]( float f ) { SetSaturationMaster(f); });
        GetInto(oFile, [this]( float f ) { SetSaturationRed(f); });
        GetInto(oFile, [this]( float f ) { SetSaturationGreen(f); });
        GetInto(oFile, [this]( float f ) { SetSaturationBlue(f); });
    }
    oFile.EndReadSection();
    return true;
}

bool Scene::LoadContrastSettings( File &oFile, uint8_t )
{
    // No test for an empty section is needed here: GetInto finds fewer than four bytes and calls
    // no setter.
    if (!oFile.TryBeginReadSection()) return false;
    GetInto(oFile, [this]( float f ) { SetContrastMaster(f); });
    oFile.EndReadSection();                                         // the two unused floats
    return true;
}

bool Scene::LoadGammaSettings( File &oFile, uint8_t )
{
    // This block exists from version 42 on. For a version 41 file Load goes from contrast straight
    // to bloom and the gamma stays as it is.
    if (!oFile.TryBeginReadSection()) return false;
    GetInto(oFile, [this]( float f ) { SetGammaMaster(f); });
    oFile.EndReadSection();
    return true;
}

bool Scene::LoadBloomSettings( File &oFile, uint8_t v )
{
    bool bEmpty = false;
    if (!BeginSection(oFile, bEmpty)) return false;
    if (!bEmpty)
    {
        // The section holds three floats, 12 bytes, at version 13, then 16 bytes from version 15
        // and 20 from version 25.
        GetInto(oFile, [this]( float f ) { SetBloomExposure(f); });
        GetInto(oFile, [this]( float f ) { SetBloomThreshold(f); });
        GetInto(oFile, [this]( float f ) { SetBloomBlurPasses(f); });
        if (v >= 15) GetInto(oFile, [this]( float f ) { SetBloomColoring(f); });
        if (v >= 25) GetInto(oFile, [this]( float f ) { SetBloomMotionBlur(f); });
    }
    oFile.EndReadSection();
    return true;
}

bool Scene::LoadMonochromeSettings( File &oFile, uint8_t )
{
    bool bEmpty = false;
    if (!BeginSection(oFile, bEmpty)) return false;
    if (!bEmpty)
    {
        // Master comes first, then red, green and blue, as SaveMonochromeSettings writes them.
        GetInto(oFile, [this]( float f ) { SetMonochromeMaster(f); });
        GetInto(oFile, [this]( float f ) { SetMonochromeRed(f); });
        GetInto(oFile, [this]( float f ) { SetMonochromeGreen(f); });
        GetInto(oFile, [this]( float f ) { SetMonochromeBlue(f); });
    }
    oFile.EndReadSection();
    return true;
}

bool Scene::LoadSSAOSettings( File &oFile, uint8_t v )
{
    bool bEmpty = false;
    if (!BeginSection(oFile, bEmpty)) return false;
    // Sections before version 41 hold values of an older meaning: skipped.
    if (!bEmpty && v >= 41)
    {
        // From version 41 on the section holds these nine floats, 36 bytes in all.
        GetInto(oFile, [this]( float f ) { SetSSAOMaster(f); });
        GetInto(oFile, [this]( float f ) { SetSSAODistance(f); });
        GetInto(oFile, [this]( float f ) { SetSSAOSamples(f); });
        GetInto(oFile, [this]( float f ) { SetSSAODepthBias(f); });
        GetInto(oFile, [this]( float f ) { SetSSAORed(f); });
        GetInto(oFile, [this]( float f ) { SetSSAOGreen(f); });
        GetInto(oFile, [this]( float f ) { SetSSAOBlue(f); });
        GetInto(oFile, [this]( float f ) { SetSSAOFadeDistance(f); });
        GetInto(oFile, [this]( float f ) { SetSSAOClipDistance(f); });
    }
    // Also closes the sections of versions 29 to 40, whose content was not read, so that the depth
    // outline block starts at the right place.
    oFile.EndReadSection();
    return true;
}

bool Scene::LoadDepthOutlineSettings( File &oFile, uint8_t v )
{
    bool bEmpty = false;
    if (!BeginSection(oFile, bEmpty)) return false;
    if (!bEmpty)
    {
        GetInto(oFile, [this]( float f ) { SetDepthOutlineMaster(f); });
        GetInto(oFile, [this]( float f ) { SetDepthOutlineRed(f); });
        GetInto(oFile, [this]( float f ) { SetDepthOutlineGreen(f); });
        GetInto(oFile, [this]( float f ) { SetDepthOutlineBlue(f); });
        GetInto(oFile, [this]( float f ) { SetDepthOutlineThreshold(f); });
        // The first five floats, 20 bytes, are in each version that has the block; these three
        // bring it to 32 bytes.
        if (v >= 37)
        {
            GetInto(oFile, [this]( float f ) { SetDepthOutlineThickness(f); });
            GetInto(oFile, [this]( float f ) { SetDepthOutlineFadeDistance(f); });
            GetInto(oFile, [this]( float f ) { SetDepthOutlineClipDistance(f); });
        }
    }
    oFile.EndReadSection();
    return true;
}

bool Scene::LoadAmbientSettings( File &oFile, uint8_t )
{
    bool bEmpty = false;
    if (!BeginSection(oFile, bEmpty)) return false;
    GFXColor c;
    // The colour is applied only when all four of its bytes were there, so the default-made c
    // never reaches the scene.
    if (!bEmpty && Get(oFile, c)) SetAmbientColor(c);
    oFile.EndReadSection();
    return true;
}

bool Scene::LoadBackgroundSettings( File &oFile, uint8_t v )
{
    if (!oFile.TryBeginReadSection()) return false;
    GFXColor c;
    if (Get(oFile, c)) SetBackgroundColor(c);
    String sTexture;
    // The name exists since version 11, and a text takes at least the four bytes tested here. An
    // empty name is consumed as well, so the UV values behind it are found.
    if (v >= 11 && oFile.GetReadBytesLeft() >= 4 && oFile.GetBoundedString(sTexture) && !sTexture.IsEmpty())
    {
        GFXTexture *p = FetchTexture(sTexture);
        if (p)
        {
            // FetchTexture's reference is given back right after this call, so the setter must
            // hold one of its own for the texture to stay.
            SetBackgroundTexture(p);
            p->Release();
        }
        else Log::Warning(3, "Could not load texture");
    }
    if (v >= 23)
    {
        // Two pairs of 8 bytes each. They are read even when the texture could not be fetched,
        // since their place in the file does not depend on that.
        Vector2 vOffset, vScale;
        if (Get(oFile, vOffset)) SetBackgroundTextureUVOffset(vOffset);
        if (Get(oFile, vScale)) SetBackgroundTextureUVScale(vScale);
    }
    oFile.EndReadSection();
    return true;
}

bool Scene::LoadSkyBoxSettings( File &oFile, uint8_t )
{
    if (!oFile.TryBeginReadSection()) return false;
    GFXColor c;
    if (Get(oFile, c)) SetSkyBoxColor(c);
    // File order -X, -Y, -Z, +X, +Y, +Z; stored +X, -X, +Y, -Y, +Z, -Z
    for (uint32_t k : { 1u, 3u, 5u, 0u, 2u, 4u })
    {
        String sTexture;
        // When the section ends early the remaining faces stay as they are, and the load goes on
        // with the next block.
        if (oFile.GetReadBytesLeft() < 4 || !oFile.GetBoundedString(sTexture)) break;
        // An empty name has been consumed already, so the loop only moves on to the next face.
        if (sTexture.IsEmpty()) continue;
        GFXTexture *p = FetchTexture(sTexture);
        if (p)
        {
            // The first name of the file lands at index 1, the second at 3 and the last at 4.
            // SaveSkyBoxSettings walks the same index list; changing one of the two alone would
            // swap the faces.
            SetCountedTexture(apSkyBoxTextures[k], p);
            p->Release();
        }
        else Log::Warning(3, "Could not load skybox texture");
    }
    oFile.EndReadSection();
    return true;
}

bool Scene::LoadShadowSettings( File &oFile, uint8_t v )
{
    bool bEmpty = false;
    if (!BeginSection(oFile, bEmpty)) return false;
    if (!bEmpty)
    {
        GFXColor c;
        if (Get(oFile, c)) SetShadowAmbientColor(c);
        uint8_t iMode = 0;
        // The mode byte exists since version 34. For older files the version test fails first and
        // the mode stays as it is.
        if (v >= 34 && Get(oFile, iMode)) SetShadowAttenuationMode(iMode);
    }
    oFile.EndReadSection();
    return true;
}

bool Scene::LoadObjectRecord( File &oFile, Object *&pObject )
{
    // Callers tell three results apart: false when the record's section cannot be opened, true
    // with null for a record that is passed over, and true with an object whose reference belongs
    // to the caller.
    pObject = nullptr;
    if (!oFile.TryBeginReadSection()) return false;
    ObjectFactory *pFactory = GetObjectFactory();
    // The 8-byte record header at least
    if (oFile.GetCurrentSectionSize() >= 8 && pFactory && (pObject = pFactory->CreateObject(Object::kTypeDummy, 0)) != nullptr)
        pObject->Load(oFile);
    // Closing goes by the size of the section, so the next record is found however much of this
    // one was read.
    oFile.EndReadSection();
    return true;
}

bool Scene::AddLoadedObjectWithNewID( Object *pObject, bool bLogNewID )
{
    // The second argument of AddObject asks for a new ID. An object loaded meanwhile may hold the
    // next ID already, so a free one is looked for first. Runtime objects are added without a new
    // ID and need no such step.
    if (!pObject->IsRuntime() && GetObjectWithID(iNextObjectID)) ComputeNextValidObjectID();
    const bool bAdded = AddObject(pObject, !pObject->IsRuntime());
    // AddObject can return false although the object itself is in the scene, when only some of its
    // sub-objects were refused. The lookup recognizes that case, and the missing ones are then
    // added one by one.
    if (bAdded && bLogNewID) Log::WarningF(3, "Changed ID of object '%s' to %#.8x", "", pObject->GetID());
    else if (GetObjectWithID(pObject->GetID()) == pObject) AddMissingSubObjects(pObject, 0);
    return bAdded;
}

// A group added with its ID whose sub-objects could not all keep theirs: the others take new ones.
void Scene::AddMissingSubObjects( Object *pGroup, uint32_t iDepth )
{
    const ObjectGroupAttributes *g = pGroup->GetGroupAttributes();
    // An object without group attributes has no sub-objects and ends the walk. The depth limit
    // keeps a deeply nested file from using up the stack.
    if (g == nullptr || iDepth >= kMaxGroupDepth) return;
    for (uint32_t i = 0; i < g->GetSubObjectCount(); ++i)
    {
        Object *pSub = g->GetSubObjectAt(i);
        // The lookup must return this very object. If the sub-object carries ID 7 and another
        // object holds 7 in the scene, the sub-object is not in the scene yet and goes to the
        // other branch.
        if (GetObjectWithID(pSub->GetID()) == pSub) AddMissingSubObjects(pSub, iDepth + 1);
        else
        {
            // Done anew for each object, since the one added before may have used up the last free
            // ID.
            ComputeNextValidObjectID();
            if (AddObject(pSub, true)) Log::WarningF(3, "Changed ID of object '%s' to %#.8x", "", pSub->GetID());
        }
    }
}

bool Scene::LoadObjects( File &oFile, uint8_t v )
{
    // Before version 7 the objects are stored as seven lists in a row, each with its own count;
    // since then there is a single list.
    const uint32_t iLists = v >= 7 ? 1 : 7;
    Array<Object *, 0> aAside;
    bool bOk = true;
    for (uint32_t l = 0; l < iLists && bOk; ++l)
    {
        // This count stands outside any section. When it is missing the scene fails, unlike a
        // field missing inside a settings section.
        uint32_t n = 0;
        if (!Get(oFile, n)) { bOk = false; break; }
        // Every record is a section of at least its size field.
        if (n > oFile.GetReadBytesLeft() / 4) { bOk = false; break; }
        // The object table takes the listed objects at once rather than growing 1,024 slots at a
        // time, each step a copy of the whole table; a count the bytes left cannot carry reserves
        // no more than they can. Sub-objects come inside their groups' records, beyond the count:
        // the room then doubles ahead of them.
        const uint32_t iFit = oFile.GetReadBytesLeft() / kMinObjectRecordSize;
        // With 1,200 bytes left a count of 150 passes the test above, as 1,200 / 4 is 300, but
        // only 1,200 / 12 = 100 slots are reserved for it.
        aObjects.Reserve(n < iFit ? n : iFit);
        uint32_t iRoom = aObjects.GetCount() + (n < iFit ? n : iFit);
        for (uint32_t i = 0; i < n; ++i)
        {
            // The count promised more records than the file holds, so the load fails instead of
            // keeping a part of the objects.
            if (oFile.GetReadBytesLeft() < 4) { bOk = false; break; }
            Object *p = nullptr;
            if (!LoadObjectRecord(oFile, p)) { bOk = false; break; }
            // A record that gave no object is passed over and the others are still loaded.
            if (p == nullptr) continue;
            if (aObjects.GetCount() + kObjectRoomMargin > iRoom)
            {
                // With 5,000 objects and room for 6,000, 5,000 + 1,024 exceeds the room, so 5,000
                // more slots are reserved and the room becomes 10,000. Below 1,024 objects the
                // step is 1,024.
                const uint32_t k = aObjects.GetCount() > kObjectRoomMargin ? aObjects.GetCount() : kObjectRoomMargin;
                // When the reservation fails the room keeps its value, so the next record tries
                // again and the load itself goes on.
                if (aObjects.Reserve(k)) iRoom = aObjects.GetCount() + k;
            }
            // An ID of 0 counts as none: such an object skips the attempt to keep its ID and gets
            // a new one.
            const uint32_t iID = p->GetID();
            bool bInScene = false;
            // AddObject refuses an ID already taken before it changes anything.
            if (iID != 0)
            {
                if (AddObject(p, false)) bInScene = true;
                else if (GetObjectWithID(iID) == p)
                {
                    // The group has kept its ID and is in the scene, so it is not set aside; only
                    // its refused sub-objects need new IDs.
                    AddMissingSubObjects(p, 0);
                    bInScene = true;
                }
            }
            if (!bInScene)
            {
                if (v >= 7)
                {
                    // Take records with the IDs 5, 5 and 6. The second 5 waits here while 6 is
                    // added, and only then gets a free ID. Renumbered at once it could take 6, and
                    // the last record would lose the ID that the camera and tag blocks may refer
                    // to. The reference stays with the list until the loop at the end.
                    aAside.Add(p);
                    continue;                                       // held until the IDs are known
                }
                Log::WarningF(3, "Changed ID of object '%s'", "");
                AddLoadedObjectWithNewID(p, false);
            }
            p->Release();                                           // the scene's reference remains
        }
        // Run after each list, so that the next ID is clear of the loaded ones before the objects
        // set aside ask for theirs.
        ComputeNextValidObjectID();
    }
    for (Object *p : aAside)
    {
        // After a failure these objects are only released, because Load is going to clear the
        // scene.
        if (bOk) AddLoadedObjectWithNewID(p, true);
        p->Release();
    }
    return bOk;
}

bool Scene::LoadObjectTags( File &oFile, uint8_t )
{
    if (!oFile.TryBeginReadSection()) return false;
    // Stays 0 for an empty section, so the loop does not run. A count that the section cannot hold
    // is dropped altogether: 100 bytes have room for 12 pairs, and a count of 13 reads none.
    uint32_t n = 0;
    Get(oFile, n);
    // A pair takes at least an empty text and an ID.
    if (n > oFile.GetReadBytesLeft() / 8) n = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        String sTag;
        uint32_t iID = 0;
        // A pair that cannot be read whole ends the loop. The tags read before it stay, and the
        // load goes on with the next block.
        if (!oFile.GetBoundedString(sTag) || !Get(oFile, iID)) break;
        // Tags refer to objects by ID, which is why this block has to come after the objects.
        AddObjectTag(sTag, iID);
    }
    oFile.EndReadSection();
    return true;
}

bool Scene::LoadNavigationData( File &oFile, uint8_t )
{
    // An empty section is no mesh.
    if (!oFile.TryBeginReadSection()) return false;
    // Without a manager the section is passed over, and the blocks behind it are still read.
    if (pNavigationManager)
    {
        if (oFile.GetCurrentSectionSize() != 0) pNavigationManager->Load(oFile);
        else pNavigationManager->Clear();
    }
    oFile.EndReadSection();
    return true;
}

bool Scene::LoadSoundData( File &oFile, uint8_t )
{
    if (!oFile.TryBeginReadSection()) return false;
    // Unlike navigation data, an empty section leaves the manager as it is. Closing the section
    // finds the next block wherever the manager stopped reading.
    if (pSoundManager && oFile.GetCurrentSectionSize() != 0) pSoundManager->Load(oFile);
    oFile.EndReadSection();
    return true;
}

bool Scene::LoadLightmapData( File &oFile, uint8_t )
{
    if (!oFile.TryBeginReadSection()) return false;
    // SaveLightmapData writes an empty section when there is no manager; the size test keeps such
    // a section from being parsed.
    if (pLightmapManager && oFile.GetCurrentSectionSize() != 0) pLightmapManager->Load(oFile);
    oFile.EndReadSection();
    return true;
}

bool Scene::LoadTerrainData( File &oFile, uint8_t )
{
    // The tests below run from left to right. An empty section creates no terrain, and a terrain
    // that cannot be created lets the section pass as good. Only an existing terrain reads the
    // section, and only its failure fails the scene.
    bool bEmpty = false;
    if (!BeginSection(oFile, bEmpty)) return false;
    // A damaged terrain fails the scene as any damaged section does (the scene is then cleared).
    const bool bOk = bEmpty || !CreateTerrain() || pTerrain->Load(oFile);
    if (!bOk) Log::WarningF(3, "The terrain of scene '%s' is damaged", sName.GetSafeBuffer());
    // Closed after a failure too, so that each opened section has its end before Load gives up.
    oFile.EndReadSection();
    return bOk;
}

bool Scene::LoadSectoringData( File &oFile, uint8_t v )
{
    if (!oFile.TryBeginReadSection()) return false;
    // This manager is also given the file version, so it can tell the layouts of different
    // versions apart. If it ends up without sectors, Load builds them afterwards.
    if (pSectorManager && oFile.GetCurrentSectionSize() != 0) pSectorManager->Load(oFile, v);
    oFile.EndReadSection();
    return true;
}

// Authoring mode reads the edition settings inside the section's bounds; the player skips them.
// Damaged settings are reported and the scene goes on loading.
bool Scene::LoadEditionData( File &oFile, uint8_t )
{
    bool bEmpty = false;
    if (!BeginSection(oFile, bEmpty)) return false;
    // Without an edition manager the section is passed over. The hook is called without a test, so
    // oEditionHooks must be filled in before pEditionManager is set.
    if (bEmpty) Log::Message(3, "No edition data found");
    else if (pEditionManager != nullptr && !oEditionHooks.pLoad(*pEditionManager, oFile))
        Log::Warning(3, "Edition settings of the scene are damaged: read up to the damage");
    oFile.EndReadSection();
    return true;
}

// ------------------------------------------------------------------------------------------------
// Ocean settings section

bool Scene::LoadOceanSettings( File &oFile, uint8_t v )
{
    if (!oFile.TryBeginReadSection()) return false;
    uint8_t iPresent = 0;
    // Stays 0 for an empty section, and then no ocean is created. The settings behind it are read
    // whatever its value, so a scene without an ocean keeps them through a save and a load.
    Get(oFile, iPresent);
    Get(oFile, vOceanOrigin.x);
    Get(oFile, vOceanOrigin.y);
    Get(oFile, vOceanOrigin.z);
    // Read straight into the member; if the section ends before it, the former grid size remains.
    Get(oFile, iOceanGridSize);
    Get(oFile, fOceanUnitSize);
    Get(oFile, fOceanWavesAmplitude);
    Get(oFile, fOceanWavesTiling);
    Get(oFile, fOceanWavesWindSpeed);
    Get(oFile, vOceanWindDirection);
    GFXColor c;
    // Each setter runs only after its own read has succeeded, so sharing c cannot pass the first
    // colour on as the second.
    if (Get(oFile, c)) SetOceanReflectionColor(c);
    if (Get(oFile, c)) SetOceanUnderwaterFogColor(c);
    GetInto(oFile, [this]( float f ) { SetOceanUnderwaterFogDensity(f); });
    GetInto(oFile, [this]( float f ) { SetOceanReflectionNoiseScale(f); });
    GetInto(oFile, [this]( float f ) { SetOceanRefractionNoiseScale(f); });
    GetInto(oFile, [this]( float f ) { SetOceanFullReflectionDistance(f); });
    GetInto(oFile, [this]( float f ) { SetOceanNormalMapTiling(f); });
    GetInto(oFile, [this]( float f ) { SetOceanFoamMapTiling(f); });
    GetInto(oFile, [this]( float f ) { SetOceanFresnelPower(f); });
    GetInto(oFile, [this]( float f ) { SetOceanFresnelBias(f); });
    String sFoam;
    // An empty name, as saved for a scene without a foam map, is consumed and the current map is
    // left alone.
    if (oFile.GetReadBytesLeft() >= 4 && oFile.GetBoundedString(sFoam) && !sFoam.IsEmpty())
    {
        GFXTexture *p = FetchTexture(sFoam);
        if (p)
        {
            SetOceanFoamMap(p);
            p->Release();
        }
        else Log::Warning(3, "Could not load ocean foam texture");
    }
    // These tests stand for versions 33, 36 and 40. A version 36 file holds the offset and the
    // attenuation factor but not the flags.
    if (v > 32) GetInto(oFile, [this]( float f ) { SetOceanReflectorOffset(f); });
    if (v > 35) GetInto(oFile, [this]( float f ) { SetOceanDepthAttenuationFactor(f); });
    if (v > 39) Get(oFile, iOceanFlags);
    // Comes last because it needs the grid size, unit size and tiling read above; called earlier,
    // it would work with the former values.
    if (iPresent) CreateOcean(iOceanGridSize, fOceanUnitSize, fOceanWavesTiling);
    oFile.EndReadSection();
    return true;
}

bool Scene::SaveOceanSettings( File &oFile ) const
{
    // Order and widths must mirror LoadOceanSettings. The casts fix one byte for the presence mark
    // and two each for the grid size and the flags; another width would shift every field behind
    // it.
    oFile.BeginWriteSection();
    oFile << (unsigned char)(HasOcean() ? 1 : 0) << vOceanOrigin.x << vOceanOrigin.y << vOceanOrigin.z
          << (unsigned short)iOceanGridSize << fOceanUnitSize << fOceanWavesAmplitude << fOceanWavesTiling
          << fOceanWavesWindSpeed << vOceanWindDirection << oOceanReflectionColor << oOceanUnderwaterFogColor
          << fOceanUnderwaterFogDensity << fOceanReflectionNoiseScale << fOceanRefractionNoiseScale
          << fOceanFullReflectionDistance << fOceanNormalMapTiling << fOceanFoamMapTiling << fOceanFresnelPower
          << fOceanFresnelBias << NameForSave(pOceanFoamMap) << fOceanReflectorOffset << fOceanDepthAttenuationFactor
          << (unsigned short)iOceanFlags;
    oFile.EndWriteSection();
    return true;
}

// ------------------------------------------------------------------------------------------------
// Saving

bool Scene::Save( )
{
    if (sName.IsEmpty())
    {
        Log::Warning(3, "Trying to save a scene file an empty file name");
        return false;
    }
    // Runs before anything is counted or written, so the file shows the scene as this call leaves
    // it.
    CheckIntegrity(true);
    String sPath;
    if (!GetSavePath(sPath))
    {
        Log::WarningF(3, "Refused to save scene '%s': its name leaves the work folder", sName.GetSafeBuffer());
        return false;
    }
    // A new scene's folder is made on its first save.
    const int iSlash = sPath.FindLast('/');
    // A path "Work/Scenes/A.scn" has its last slash at 11, so "Work/Scenes" is created. With no
    // slash, or one only at the start, there is no folder to make.
    if (iSlash > 0) FileUtils::CreateDirectory(sPath.Left(uint32_t(iSlash)));
    File oFile;
    if (!oFile.OpenForSave(sPath.GetBuffer(), true, kSaveSizeHint)) return false;
    // The header is a text followed by a single byte, as OpenForLoadAndCheckHeader reads it, so
    // the version number can never go beyond 255.
    oFile << String("NcX") << (unsigned char)kFileVersion;
    Save(oFile);
    oFile.Close();
    // Reached only after the file was written and closed; the early returns above leave the mark
    // as it was.
    SetModified(false);
    const uint32_t iObjects = GetObjectCount() - SearchTemporaryObjectCount(Object::kTypeAny);
    Log::MessageF(3, "Saved scene '%s' ( %d objects )", sName.GetSafeBuffer(), int(iObjects));
    return true;
}

// Writes each block without a gate, since the file is saved at the current version, and in the
// order of Load(File). A block with nothing to store still writes an empty section, because the
// reader knows blocks by position alone. A new block needs a higher kFileVersion and a gate with
// that number in Load(File).
bool Scene::Save( File &oFile )
{
    SaveReferencedResources(oFile);
    SaveVisibilitySettings(oFile);
    SaveFogSettings(oFile);
    SaveLevelsSettings(oFile);
    SaveSaturationSettings(oFile);
    SaveContrastSettings(oFile);
    SaveGammaSettings(oFile);
    SaveBloomSettings(oFile);
    SaveMonochromeSettings(oFile);
    SaveSSAOSettings(oFile);
    SaveDepthOutlineSettings(oFile);
    SaveAmbientSettings(oFile);
    SaveBackgroundSettings(oFile);
    SaveSkyBoxSettings(oFile);
    SaveOceanSettings(oFile);
    SaveShadowSettings(oFile);
    SaveObjects(oFile);
    // Written without a section, just behind the objects, which is where Load(File) reads it.
    oFile << (unsigned int)(pActiveCamera ? pActiveCamera->GetID() : kNoCamera);
    SaveObjectTags(oFile);
    SaveNavigationData(oFile);
    SaveSoundData(oFile);
    SaveLightmapData(oFile);
    SaveTerrainData(oFile);
    SaveSectoringData(oFile);
    SaveEditionData(oFile);
    return true;
}

bool Scene::SaveReferencedResources( File &oFile ) const
{
    Array<ResourceRef, 0> aRefs;
    SearchReferencedResources(Object::kTypeAny, kAnyResourceType, aRefs, false, true, true);
    oFile.BeginWriteSection();
    // The count is followed by one type byte and one name for each resource.
    oFile << (unsigned int)aRefs.GetCount();
    for (const ResourceRef &r : aRefs)
    {
        const String &s = r.GetName();
        oFile << (unsigned char)r.GetType();
        // The prefix is left out of the stored name: "@@ImPOrT@@Tree" has 14 characters, of which
        // the last 14 - 10 = 4, "Tree", are written.
        if (s.BeginsBy(ConstString(kImportPrefix))) oFile << s.Right(s.GetLength() - kImportPrefixLength);
        else oFile << s;
    }
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveVisibilitySettings( File &oFile ) const
{
    oFile.BeginWriteSection();
    // Fields stand in the order in which the versions added them. LoadVisibilitySettings depends
    // on it, as it stops earlier in the section for an older file.
    oFile << GetClipVisibilityScreenSize() << GetFadeVisibilityScreenSize() << GetClipShadowScreenSize()
          << GetFadeShadowScreenSize() << GetClipPerPixelLightingScreenSize() << GetClipSpecularLightingScreenSize()
          << GetFadeSpecularLightingScreenSize() << GetClipNormalMappingScreenSize() << GetFadeNormalMappingScreenSize()
          << fShadowFadeDistance << fShadowClipDistance;
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveFogSettings( File &oFile ) const
{
    oFile.BeginWriteSection();
    // The flags are narrowed to one byte, so a fog flag has to lie within the lowest eight bits to
    // be stored.
    oFile << fFogDensity << oFogColor << (unsigned char)iFogFlags << fHeightFogLevel << fHeightFogDensityFactor << fDistanceFogStart;
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveLevelsSettings( File &oFile ) const
{
    oFile.BeginWriteSection();
    oFile << fLevelsMaster << fLevelsRed << fLevelsGreen << fLevelsBlue;
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveSaturationSettings( File &oFile ) const
{
    oFile.BeginWriteSection();
    oFile << fSaturationMaster << fSaturationRed << fSaturationGreen << fSaturationBlue;
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveContrastSettings( File &oFile ) const
{
    oFile.BeginWriteSection();
    // The two constants fill the 12-byte layout of the section; LoadContrastSettings reads the
    // first float and passes over them.
    oFile << fContrastMaster << 1.0f << 1.0f;
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveGammaSettings( File &oFile ) const
{
    oFile.BeginWriteSection();
    oFile << fGammaMaster;
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveBloomSettings( File &oFile ) const
{
    oFile.BeginWriteSection();
    oFile << fBloomExposure << fBloomThreshold << fBloomBlurPasses << fBloomColoring << fBloomMotionBlur;
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveMonochromeSettings( File &oFile ) const
{
    oFile.BeginWriteSection();
    oFile << fMonochromeMaster << fMonochromeRed << fMonochromeGreen << fMonochromeBlue;
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveSSAOSettings( File &oFile ) const
{
    oFile.BeginWriteSection();
    oFile << fSSAOMaster << fSSAODistance << fSSAOSamples << fSSAODepthBias << fSSAORed << fSSAOGreen << fSSAOBlue
          << fSSAOFadeDistance << fSSAOClipDistance;
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveDepthOutlineSettings( File &oFile ) const
{
    oFile.BeginWriteSection();
    oFile << fDepthOutlineMaster << fDepthOutlineRed << fDepthOutlineGreen << fDepthOutlineBlue << fDepthOutlineThreshold
          << fDepthOutlineThickness << fDepthOutlineFadeDistance << fDepthOutlineClipDistance;
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveAmbientSettings( File &oFile ) const
{
    oFile.BeginWriteSection();
    oFile << oAmbientColor;
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveBackgroundSettings( File &oFile ) const
{
    oFile.BeginWriteSection();
    // A missing texture still takes its place as an empty text, so the UV offset and scale are
    // read back from the right position.
    oFile << oBackgroundColor << NameForSave(pBackgroundTexture) << vBackgroundTextureUVOffset << vBackgroundTextureUVScale;
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveSkyBoxSettings( File &oFile ) const
{
    oFile.BeginWriteSection();
    oFile << oSkyBoxColor;
    // The order is that of the loader, index 1 first and index 4 last. All six names are written,
    // empty ones included, because the reader assigns them by position.
    for (uint32_t k : { 1u, 3u, 5u, 0u, 2u, 4u }) oFile << NameForSave(apSkyBoxTextures[k]);
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveShadowSettings( File &oFile ) const
{
    oFile.BeginWriteSection();
    // The mode is stored in one byte, so only values up to 255 can be kept.
    oFile << oShadowAmbientColor << (unsigned char)iShadowAttenuationMode;
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveObjects( File &oFile )
{
    // Must equal the number of records the loop writes, so the counting has to leave out the same
    // objects as the test below. With a difference the reader would take the camera ID for a
    // record, or a record for the camera ID.
    oFile << (unsigned int)SearchSaveableObjectCount(Object::kTypeAny);
    for (uint32_t i = 0; i < aObjects.GetCount(); ++i)
    {
        Object *p = *aObjects.GetAt(i);
        // Objects with a parent get no record of their own, since they are stored within the
        // record of their group; a second copy would come back with an ID already taken.
        if (p->IsTemporary() || p->HasParent()) continue;
        // The section around each object gives its record a size, which lets LoadObjectRecord step
        // over one it cannot turn into an object.
        oFile.BeginWriteSection();
        p->Save(oFile);
        oFile.EndWriteSection();
    }
    return true;
}

bool Scene::SaveObjectTags( File &oFile ) const
{
    oFile.BeginWriteSection();
    oFile << (unsigned int)aTaggedObjects.GetCount();
    // A pair is the tag text followed by a 4-byte ID. The object is dereferenced for its ID, so an
    // entry must not outlive the object it points to.
    for (uint32_t i = 0; i < aTaggedObjects.GetCount(); ++i)
        oFile << *aTaggedObjects.GetKeyAt(i) << (unsigned int)(*aTaggedObjects.GetAt(i))->GetID();
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveNavigationData( File &oFile ) const
{
    oFile.BeginWriteSection();
    // Without a manager the section stays empty, and LoadNavigationData then clears the mesh.
    if (pNavigationManager) pNavigationManager->Save(oFile);
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveSoundData( File &oFile ) const
{
    oFile.BeginWriteSection();
    // An empty section stands for a missing manager and keeps the lightmap block behind it in its
    // place.
    if (pSoundManager) pSoundManager->Save(oFile);
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveLightmapData( File &oFile ) const
{
    oFile.BeginWriteSection();
    if (pLightmapManager) pLightmapManager->Save(oFile);
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveTerrainData( File &oFile ) const
{
    oFile.BeginWriteSection();
    // A scene without a terrain writes an empty section, for which LoadTerrainData creates none.
    if (pTerrain) pTerrain->Save(oFile);
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveSectoringData( File &oFile ) const
{
    oFile.BeginWriteSection();
    // If nothing is written here, a scene that has a sector manager without sectors gets them
    // built when it is loaded.
    if (pSectorManager) pSectorManager->Save(oFile);
    oFile.EndWriteSection();
    return true;
}

bool Scene::SaveEditionData( File &oFile ) const
{
    oFile.BeginWriteSection();
    // A scene without an edition manager writes an empty section, so edition data passed over
    // while loading is not carried into the new file. The hook is called without a test, as in
    // LoadEditionData.
    if (pEditionManager != nullptr) oEditionHooks.pSave(*pEditionManager, oFile);
    oFile.EndWriteSection();
    return true;
}

}} // namespace Corvane::EngineCore
