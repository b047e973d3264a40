#pragma once
// Everything a movie needs around it for one test: a resource factory over a temporary work folder,
// an initialised null graphics device whose textures are recorded, a file manager (its thread ends
// the streaming of files read whole), and a sound device on a recording back-end. The kernel points
// at them while the sandbox lives; it has no movie player unless the test gives it one, so that a
// test drives the passes of the player itself.
//
//   VelmoTest::MovieSandbox s;
//   MOVMovie *m = s.Load("Intro", VelmoTest::MakeMovie(VelmoTest::MovieFixture()));   // a whole file
//   MOVMovie *p = s.Load("Big", sBytes, false);     // streamed: s.WaitUntilWhole(p) once it has all come

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "support/HangBound.h"
#include "support/RecordingAudioBackend.h"
#include "support/ResourceSandbox.h"
#include "support/TextureBackend.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

namespace VelmoTest {

class MovieSandbox
{
public:
    explicit MovieSandbox( uint32_t ePictureFormat = Corvane::EngineCore::GFXTexture::kFormatR8G8B8A8 )
        : oSound(&oAudio)
    {
        Corvane::EngineCore::Kernel *k = Corvane::EngineCore::Kernel::GetInstance();
        oTextures.Caps().iMaxTextureSize = 2048;
        oTextures.Caps().bNonPowerOfTwoTextures = true;
        oTextures.Caps().eColorFormat32 = ePictureFormat;
        pSavedFiles = k->pFileManager;
        pSavedSound = k->pSNDDevice;
        pSavedPlayer = k->pMoviePlayer;
        k->pFileManager = &oFiles;
        k->pSNDDevice = &oSound;
        k->pMoviePlayer = nullptr;
        oSound.Init();
        oResources.Tree().AddFolder("Resources/Movies");
    }
    ~MovieSandbox( )
    {
        oSound.Shutdown();
        Corvane::EngineCore::Kernel *k = Corvane::EngineCore::Kernel::GetInstance();
        k->pFileManager = pSavedFiles;
        k->pSNDDevice = pSavedSound;
        k->pMoviePlayer = pSavedPlayer;
    }
    MovieSandbox( const MovieSandbox & ) = delete;
    MovieSandbox &operator=( const MovieSandbox & ) = delete;

    // The file of movie resource sName, then the movie loaded through the factory (null on failure)
    std::string AddMovie( const std::string &sName, const std::string &sBytes )
    {
        return oResources.AddResourceFile(Corvane::EngineCore::Resource::kTypeMovie, sName, sBytes);
    }
    // Preloaded first, the movie reads a whole file; otherwise its file streams in.
    Corvane::EngineCore::MOVMovie *Load( const std::string &sName, const std::string &sBytes, bool bWhole = true )
    {
        const std::string sPath = AddMovie(sName, sBytes);
        if (bWhole && !Preload(sPath)) return nullptr;
        return static_cast<Corvane::EngineCore::MOVMovie *>(oResources.Factory().GetResource(Corvane::EngineCore::Resource::kTypeMovie,
                                                                                              Corvane::EngineCore::String(sName.c_str())));
    }

    // The file read into memory by the file manager: opened from there, it is a whole file.
    bool Preload( const std::string &sPath, double fSeconds = kHangSeconds )
    {
        const Corvane::EngineCore::String n(sPath.c_str());
        if (!oFiles.PreloadFile(n)) return false;
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(fSeconds);
        for (;;)
        {
            oFiles.Update();
            if (oFiles.IsFilePreloaded(n)) return true;
            if (std::chrono::steady_clock::now() > tEnd) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Takes what the movie decoded, as a sound back-end refilling its buffers would: how many samples.
    static size_t TakeSound( Corvane::EngineCore::MOVMovie *p )
    {
        size_t n = 0;
        p->LockDecodedAudioBuffer();
        if (p->IsDecodedAudioBufferReady())
        {
            n = p->GetDecodedAudioBuffer().GetCount();
            p->ClearDecodedAudioBuffer();
        }
        p->UnlockDecodedAudioBuffer();
        return n;
    }

    // The file manager's thread has delivered the whole of a streamed file.
    static bool WaitUntilWhole( const Corvane::EngineCore::MOVMovie *p, double fSeconds = kHangSeconds )
    {
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(fSeconds);
        while (p->IsStreamed())
        {
            if (std::chrono::steady_clock::now() > tEnd) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    ResourceSandbox         oResources;
    TextureBackend          oTextures;
    Corvane::EngineCore::FileManager oFiles;
    RecordingAudioBackend   oAudio;
    TestSoundDevice         oSound;

private:
    Corvane::EngineCore::FileManager   *pSavedFiles;
    Corvane::EngineCore::SNDDevice     *pSavedSound;
    Corvane::EngineCore::MOVPlayer     *pSavedPlayer;
};

} // namespace VelmoTest
