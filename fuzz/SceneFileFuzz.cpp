// The scene file reader (".scn", every version) through Scene::Load from a scratch work folder on
// hostile bytes; a scene that loads is saved, and what was saved must load again and save to the
// same length from its second writing on. The top bit of the first byte runs the input in authoring
// mode (scenes with their edition manager and settings), the file being the input with that bit
// cleared. One input is up to three whole scene loads (the input, then what it saved, twice), each
// building the scene's terrain, ocean and sectors: the target runs a few hundred inputs a second,
// not the thousand of the parsers. Oceans past a 256 grid are refused as oversized ones are: a 1,024
// grid builds the same way, a million points three times over (seconds an input under the
// sanitizers).
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "ScratchWorkPath.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Corvane::EngineCore;

using FuzzSupport::ScratchWorkPath;

namespace {

// The scene's body written into memory behind the current header (Scene::Save itself reserves a
// large stream up front, which the sanitizers make slow)
struct SceneBody : Scene
{
    static std::string Write( Scene *p )
    {
        bool (Scene::*pSave)( File & ) = &SceneBody::Save;
        File f;
        f.OpenForSave("", true);
        f << String("NcX") << (unsigned char)Scene::kFileVersion;
        (p->*pSave)(f);
        return std::string(reinterpret_cast<const char *>(f.GetStream().GetData()), f.GetLength());
    }
};

void WriteFile( const std::string &sPath, const uint8_t *pData, size_t iSize )
{
    std::ofstream o(sPath, std::ios::binary | std::ios::trunc);
    if (iSize) o.write(reinterpret_cast<const char *>(pData), std::streamsize(iSize));
}

// Loads the scene of that name afresh; the caller releases it
Scene *LoadScene( SceneFactory *pScenes, const char *pName, bool &bLoaded )
{
    Scene *p = pScenes->CreatePersistantScene(String(pName));
    bLoaded = p && p->Load();
    return p;
}

// Loads what was written under a new name and writes it again; false when it does not load
bool Cycle( SceneFactory *pScenes, const std::string &sFolder, const char *pName, std::string &sBytes )
{
    WriteFile(sFolder + pName + ".scn", reinterpret_cast<const uint8_t *>(sBytes.data()), sBytes.size());
    bool bLoaded = false;
    Scene *p = LoadScene(pScenes, pName, bLoaded);
    if (p == nullptr) return false;
    if (bLoaded) sBytes = SceneBody::Write(p);
    p->Release();
    return bLoaded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 20)) return 0;
    Log::Enable(false);
    static const bool bKernel = Kernel::GetInstance()->Init(Kernel::kModeClient);
    static const bool bOceanLimited = (Scene::LimitOceanGridForTests(256), true);
    (void)bOceanLimited;
    static ScratchWorkPath oScratch;
    if (!bKernel || oScratch.sRoot.empty()) return 0;
    const std::string sFolder = oScratch.sRoot + "/Scenes/";
    std::error_code e;
    std::filesystem::create_directories(sFolder, e);
    std::string sInput(reinterpret_cast<const char *>(pData), iSize);
    const bool bAuthoring = iSize > 0 && (pData[0] & 0x80) != 0;
    if (bAuthoring) sInput[0] = char(pData[0] & 0x7F);
    WriteFile(sFolder + "F.scn", reinterpret_cast<const uint8_t *>(sInput.data()), sInput.size());
    struct ModeScope
    {
        explicit ModeScope( bool b )    { Kernel::GetInstance()->eMode = b ? Kernel::kModeAuthoring : Kernel::kModeClient; }
        ~ModeScope( )                   { Kernel::GetInstance()->eMode = Kernel::kModeClient; }
    } oMode(bAuthoring);

    SceneFactory *pScenes = Kernel::GetInstance()->GetSceneFactory();
    bool bLoaded = false;
    Scene *p = LoadScene(pScenes, "F", bLoaded);
    if (p == nullptr) return 0;
    if (bLoaded)
    {
        // What was written loads again; from the second writing on (a record normalised once) the
        // layout stays the same.
        std::string sFirst = SceneBody::Write(p);
        if (!Cycle(pScenes, sFolder, "G", sFirst)) std::abort();
        std::string sThird = sFirst;
        if (!Cycle(pScenes, sFolder, "H", sThird) || sThird.size() != sFirst.size()) std::abort();
    }
    p->Release();
    return 0;
}
