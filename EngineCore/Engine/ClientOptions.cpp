/*
 * Holds the client's settings and turns them into the values the rest of the client works with.
 * EnumerateDisplayModes records the desktop size that later caps the full-screen size, and Load
 * fills the fields from the configuration file. ForwardExtraKeys reads the file again and passes
 * on the keys the client does not own. The getters combine user, application and fail-safe choices
 * on each call, so the stored fields keep the original choices. sConfigPath and sLogFilePath must
 * be set before Load can use them.
 */
#include "EngineCore/Engine/ClientOptions.h"
#include "EngineCore/Engine/ClientConfigFile.h"
#include "EngineCore/Engine/ClientTexts.h"
#include "EngineCore/LowLevel/Core/SystemInfo.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "Platform/Display.h"

#include <cstring>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

namespace {

// Keys of "VLMClient.cfg" that the client or the shell reads itself; the others go to the Kernel.
const char *const aOwnKeys[] = {
    "ResWidth", "ResHeight", "RenderLevel", "AALevel", "PostRELevel", "ShadowLevel", "ReflectLevel",
    "SoundLevel", "MusicLevel", "ShowLog", "EmptyCacheOnQuit", "WindowResWidth", "WindowResHeight",
    "Fullscreen", "UpdatePath", "ExtractPlugins",
};

// Exact, case-sensitive match: "reswidth" is not an own key and would go to the Kernel.
bool IsOwnKey( const char *pKey )
{
    for (const char *p : aOwnKeys)
    {
        if (std::strcmp(p, pKey) == 0) return true;
    }
    return false;
}

// An out-of-range value is replaced, not clamped to the nearest limit: AALevel 7 gives 0, the
// application's choice, while RenderLevel -1 gives 2.
uint32_t Level( int32_t v, int32_t iMax, uint32_t iOutOfRange )
{
    return (v < 0 || v > iMax) ? iOutOfRange : uint32_t(v);
}

// Drops the sign and caps at 100: -30 gives 30, 250 gives 100. The 64-bit step is needed because
// the lowest int32_t has no positive counterpart in 32 bits.
int32_t Volume( int32_t v )
{
    const int64_t a = v < 0 ? -int64_t(v) : int64_t(v);
    return a > 100 ? 100 : int32_t(a);
}

} // namespace

ClientOptions::ClientOptions( )
{
    // 255 fills only the lowest byte, the alpha, so red, green and blue are 0.
    oClearColor.SetR8G8B8A8(255);
}

ClientOptions::~ClientOptions( )
{
    oStoredGameOptions.RemoveAll();
    CloseLogFile();
}

void ClientOptions::CloseLogFile( )
{
    if (pLogFile == nullptr) return;
    // Detach the log before closing, or it would go on writing to a closed file. An output that
    // someone else has set since is left alone.
    if (Log::pOutputFile == pLogFile) Log::SetOutputFile(nullptr);
    std::fclose(pLogFile);
    pLogFile = nullptr;
}

void ClientOptions::EnumerateDisplayModes( )
{
    Kernel *pKernel = Kernel::GetInstance();
    if (pKernel->pLocalization != nullptr)
    {
        SetClientTextsTarget(pKernel->pLocalization);
        RegisterClientTexts();
    }
    // Emptied first so that a second call does not add to the old list; without a graphics device
    // the list stays empty.
    aDisplayModes.RemoveAll(false);
    if (pKernel->pGFXDevice != nullptr) pKernel->pGFXDevice->DetectValidDisplayModes(aDisplayModes);

    Display::Mode m;
    const bool bCurrent = Display::EnumSettings(Display::kCurrentSettings, m);
    // 0 stands for an unknown desktop size and switches off the cap in the full-screen getters.
    iDesktopWidth  = bCurrent ? m.iWidth : 0;
    iDesktopHeight = bCurrent ? m.iHeight : 0;
}

bool ClientOptions::Load( const String &sPath )
{
    const ClientConfigFile oFile(!sPath.IsEmpty() ? sPath : sConfigPath);
    // An explicit path with no entries still goes on to the sticky keys and the log below.
    if (oFile.GetCount() == 0 && sPath.IsEmpty()) return false;

    // Each known key is looked up again, so the first entry with that key gives the value.
    for (uint32_t i = 0; i < oFile.GetCount(); ++i)
    {
        const String sKey = oFile.GetKeyAt(i);
        const char *pKey = sKey.GetSafeBuffer();
        int32_t v = 0;
        // The one key taken as text, so it is handled before the integer read that the other keys
        // must pass. An entry that fails that read leaves its field unchanged.
        if (std::strcmp(pKey, "UpdatePath") == 0)               oFile.GetString(pKey, sUpdatePath);
        else if (!IsOwnKey(pKey) && std::strcmp(pKey, "ExternalPlugins") != 0) continue;
        else if (!oFile.GetInteger(pKey, v))                    continue;
        else if (std::strcmp(pKey, "ResWidth") == 0)            iFullscreenWidth = uint16_t(v);
        else if (std::strcmp(pKey, "ResHeight") == 0)           iFullscreenHeight = uint16_t(v);
        else if (std::strcmp(pKey, "RenderLevel") == 0)         iRenderLevel = int32_t(Level(v, 2, 2));
        else if (std::strcmp(pKey, "AALevel") == 0)             iAALevel = Level(v, 3, 0);
        else if (std::strcmp(pKey, "PostRELevel") == 0)         iPostRELevel = Level(v, 1, 0);
        else if (std::strcmp(pKey, "ShadowLevel") == 0)         iShadowLevel = Level(v, 1, 0);
        else if (std::strcmp(pKey, "ReflectLevel") == 0)        iReflectLevel = Level(v, 1, 0);
        else if (std::strcmp(pKey, "SoundLevel") == 0)          iSoundLevel = Volume(v);
        else if (std::strcmp(pKey, "MusicLevel") == 0)          iMusicLevel = Volume(v);
        else if (std::strcmp(pKey, "ShowLog") == 0)             bShowLog = v > 0;
        else if (std::strcmp(pKey, "EmptyCacheOnQuit") == 0)    bEmptyCacheOnQuit = v == 1;
        else if (std::strcmp(pKey, "ExtractPlugins") == 0)      PakFile::EnablePluginsExtraction(v == 1);
        else if (std::strcmp(pKey, "ExternalPlugins") == 0)     PakFile::EnableExternalPlugins(v == 1);
    }

    // Sticky keys: the client would set the accessibility value it wants; where the system has no
    // such setting the read fails, the saved value stays as wanted and nothing is written.
    iSavedStickyKeysFlags = kStickyKeysFlags;
    ReadUserRegistryDword("Control Panel\\Accessibility\\StickyKeys", "Flags", iSavedStickyKeysFlags);
    if (iSavedStickyKeysFlags != kStickyKeysFlags) WriteStickyKeysFlags();

    if (bShowLog && !sLogFilePath.IsEmpty())
    {
        // A repeated Load closes the earlier file first, otherwise its handle would be lost; "w"
        // then empties the log.
        CloseLogFile();
        pLogFile = std::fopen(sLogFilePath.GetBuffer(), "w");
        if (pLogFile != nullptr) Log::SetOutputFile(pLogFile);
    }
    return true;
}

void ClientOptions::ForwardExtraKeys( const String &sPath )
{
    const ClientConfigFile oFile(!sPath.IsEmpty() ? sPath : sConfigPath);
    for (uint32_t i = 0; i < oFile.GetCount(); ++i)
    {
        const String sKey = oFile.GetKeyAt(i);
        if (IsOwnKey(sKey.GetSafeBuffer())) continue;
        // Sends this entry's own value, so a repeated key is forwarded once per entry, in file
        // order. "ExternalPlugins" is not an own key: Load applies it and it is forwarded too.
        Kernel::GetInstance()->SetClientOption(sKey, oFile.GetValueAt(i));
    }
}

void ClientOptions::SetGameOption( uint32_t iId, uint32_t iValue )
{
    // Set fails for an id not stored yet, and only then is the pair added, so each id keeps one
    // value, the latest.
    if (!oStoredGameOptions.Set(iId, iValue)) oStoredGameOptions.Add(iId, iValue);
}

bool ClientOptions::GetGameOption( uint32_t iId, uint32_t &iValue ) const
{
    const uint32_t *p = oStoredGameOptions.Get(iId);
    if (p == nullptr) return false;
    iValue = *p;
    return true;
}

void ClientOptions::SetFullscreen( bool bFullscreen )
{
    bFullscreenRequested = bFullscreen;
    // The running game keeps the request as its own full-screen option.
    const GameFactory *pFactory = Kernel::GetInstance()->pGameFactory;
    // Without a game only the request is recorded; IsFullscreen also needs bFullscreenAllowed.
    if (pFactory != nullptr && pFactory->GetGameCount() > 0)
        pFactory->GetGameAt(0)->SetOption(Game::kOptionFullscreen, bFullscreen ? 1 : 0, false);
}

void ClientOptions::SetClearColor( uint8_t r, uint8_t g, uint8_t b )
{
    // Red goes in the top byte and alpha stays in the lowest: 255, 128, 0 with alpha 255 gives
    // 0xFF8000FF.
    oClearColor.SetR8G8B8A8((uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | (oClearColor.GetR8G8B8A8() & 0xFF));
}

uint16_t ClientOptions::GetFullscreenWidth( ) const
{
    // With a desktop width of 1920, a setting of 1280 gives 1280, while 2560 or 0 gives 1920.
    if (iFullscreenWidth != 0 && (iDesktopWidth == 0 || iFullscreenWidth < iDesktopWidth)) return iFullscreenWidth;
    return iDesktopWidth;
}

uint16_t ClientOptions::GetFullscreenHeight( ) const
{
    if (iFullscreenHeight != 0 && (iDesktopHeight == 0 || iFullscreenHeight < iDesktopHeight)) return iFullscreenHeight;
    return iDesktopHeight;
}

int32_t ClientOptions::GetEffectiveRenderLevel( ) const
{
    // Fail-safe in effect outranks the forced one, which only lowers 2 to 1 and leaves 0 and 1 as
    // they are.
    if (bFailSafeInEffect) return 0;
    return (bForcedFailSafe && iRenderLevel > 1) ? 1 : iRenderLevel;
}

int32_t ClientOptions::GetEffectiveAALevel( ) const
{
    // Tested before the user's level, so -1 from the application overrides even an explicit choice
    // of four samples.
    if (iAppAALevel == -1)
    {
        Log::MessageF(0, "Antialias disabled to enable Post Render Effects based on Zbuffer.");
        return 1;
    }
    return iAALevel != 0 ? int32_t(iAALevel) : int32_t(iAppAALevel);
}

}} // namespace Corvane::ClientCore
