// The overlay movie on the machine's own OpenGL driver: a Theora movie of one colour, its picture
// 100 x 40 in a frame of 112 x 48 (the encoder's blocks of 16) and a texture of 128 x 64, decoded by a movie player driven by the test and drawn letterboxed over black on
// a wide and a tall target. Only the frame's part of the texture may show: the texture's black
// padding would appear as a band inside the picture.

#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Movie/MOVPlayerThread.h"
#include "support/HangBound.h"
#include "support/MovieFixtures.h"
#include "support/RendererMesaFixture.h"
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

class RendererOverlayMovieMesa : public RendererMesaFixture
{
protected:
    // The kernel at w x h, with a resource sandbox over it (made before the renderer, whose
    // temporaries then live and go in the sandbox's factory); the kernel's movie player is set aside
    // for a thread of the test's that never starts, so that frames are decoded when the test says.
    void Start( uint16_t w, uint16_t h )
    {
        StartKernel(w, h);
        if (!Started()) return;
        pSavedPlayer = k.pMoviePlayer;
        k.pMoviePlayer = nullptr;
        pSandbox = std::make_unique<VelmoTest::ResourceSandbox>();
        pSandbox->Tree().AddFolder("Resources/Movies");
        r = std::make_unique<Renderer>(k.pGFXDevice);
    }
    void ReleaseResources( ) override
    {
        if (pMovie) oPlayer.UnregisterMovie(pMovie);
        if (pMovie) pMovie->Release();
        pMovie = nullptr;
        pSandbox.reset();
        if (pSavedPlayer) k.pMoviePlayer = pSavedPlayer;
        pSavedPlayer = nullptr;
    }

    // The movie's file, read whole by the kernel's file manager, then loaded through the factory
    MOVMovie *Load( const std::string &sName, const std::string &sBytes )
    {
        const std::string sPath = pSandbox->AddResourceFile(Resource::kTypeMovie, sName, sBytes);
        const String n(sPath.c_str());
        EXPECT_TRUE(k.pFileManager->PreloadFile(n));
        const auto tEnd = VelmoTest::HangDeadline();
        while (!k.pFileManager->IsFilePreloaded(n) && std::chrono::steady_clock::now() < tEnd)
        {
            k.pFileManager->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        MOVMovie *m = static_cast<MOVMovie *>(pSandbox->Factory().GetResource(Resource::kTypeMovie, String(sName.c_str())));
        if (m) oPlayer.RegisterMovie(m);
        return m;
    }

    // The first frame decoded and uploaded: the movie starts on first use, a player pass decodes,
    // and the texture takes the frame once a frame's time has passed
    void ShowFirstFrame( MOVMovie *m )
    {
        m->GetTexture();
        oPlayer.RunOneFrame(0.0f);
        m->GetTexture();
        oPlayer.RunOneFrame(0.04f);
        m->GetTexture();
    }

    MOVPlayerThread oPlayer;
    MOVPlayer *pSavedPlayer = nullptr;
    std::unique_ptr<VelmoTest::ResourceSandbox> pSandbox;
    MOVMovie *pMovie = nullptr;
};

// Near red: Y 82, U 90, V 240 converts to about (255, 0, 0)
VelmoTest::MovieFixture RedMovie( )
{
    VelmoTest::MovieFixture o;
    o.iWidth = 100;
    o.iHeight = 40;
    o.iFrames = 3;
    o.aColors = { { 82, 90, 240 } };
    return o;
}

bool IsBlack( const uint8_t *p )                                    { return p[0] == 0 && p[1] == 0 && p[2] == 0; }
bool IsMovieRed( const uint8_t *p )                                 { return p[0] >= 100 && p[1] <= 24 && p[2] <= 24; }

} // namespace

// The frame keeps its 7:3 ratio: on a 4:1 target it spans the height with bars at the sides
// (half-width 7/3 / 4), on a 2:3 target the width with bars above and below (half-height
// 2/3 / 7/3). Inside the rectangle every pixel is the movie's colour (the grey modulation is doubled).
TEST_F(RendererOverlayMovieMesa, FrameIsLetterboxedOverBlack)
{
    struct Case { uint16_t w, h; float hx, hy; } aCases[] = {
        { 256, 64, (112.0f / 48.0f) / 4.0f, 1.0f },
        { 128, 192, 1.0f, (2.0f / 3.0f) / (112.0f / 48.0f) },
    };
    for (const Case &c : aCases)
    {
        Start(c.w, c.h);
        if (!Started()) return;
        pMovie = Load("Red", VelmoTest::MakeMovie(RedMovie()));
        ASSERT_NE(pMovie, nullptr);
        ShowFirstFrame(pMovie);
        ASSERT_NE(pMovie->GetTexture(), nullptr);
        EXPECT_EQ(pMovie->GetWidth(), 112);
        EXPECT_EQ(pMovie->GetHeight(), 48);
        EXPECT_EQ(pMovie->GetTextureWidth(), 128);                  // the frame does not fill its texture
        EXPECT_EQ(pMovie->GetTextureHeight(), 64);

        ASSERT_TRUE(r->DrawOverlayMovie(pMovie));
        const GoldenImage::Image a = Read();
        // Pixel rectangle of the picture, and a margin of one pixel for the edges' rounding
        const float x0 = (1.0f - c.hx) * 0.5f * c.w, x1 = (1.0f + c.hx) * 0.5f * c.w;
        const float y0 = (1.0f - c.hy) * 0.5f * c.h, y1 = (1.0f + c.hy) * 0.5f * c.h;
        size_t iInsideWrong = 0, iOutsideWrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
            {
                const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
                const bool bInside = fx > x0 + 1.0f && fx < x1 - 1.0f && fy > y0 + 1.0f && fy < y1 - 1.0f;
                const bool bOutside = fx < x0 - 1.0f || fx > x1 + 1.0f || fy < y0 - 1.0f || fy > y1 + 1.0f;
                if (bInside && !IsMovieRed(a.At(x, y))) ++iInsideWrong;
                if (bOutside && !IsBlack(a.At(x, y))) ++iOutsideWrong;
            }
        EXPECT_EQ(iInsideWrong, 0u) << c.w << " x " << c.h << ", centre " << int(a.At(c.w / 2, c.h / 2)[0]) << ","
                                    << int(a.At(c.w / 2, c.h / 2)[1]) << "," << int(a.At(c.w / 2, c.h / 2)[2]);
        EXPECT_EQ(iOutsideWrong, 0u) << c.w << " x " << c.h;
        if (c.hx < 1.0f) { EXPECT_TRUE(IsBlack(a.At(2, c.h / 2))); }
        if (c.hy < 1.0f) { EXPECT_TRUE(IsBlack(a.At(c.w / 2, 2))); }
        Stop();
    }
}

// A movie whose file cannot be decoded gives no picture: the overlay stays black, with the load's warning.
TEST_F(RendererOverlayMovieMesa, UndecodableMovieKeepsTheScreenBlack)
{
    Start(128, 96);
    if (!Started()) return;
    std::string sBroken = VelmoTest::MakeMovie(RedMovie());
    ASSERT_GT(sBroken.size(), 200u);
    for (size_t i = 28; i < sBroken.size(); ++i) sBroken[i] = char(0x5A ^ (i * 7));   // the first page's header kept
    pMovie = Load("Broken", sBroken);
    if (pMovie) ShowFirstFrame(pMovie);
    const std::vector<std::string> &w = VelmoTest::ResourceSandbox::aWarnings;
    EXPECT_NE(std::find(w.begin(), w.end(), "Error while opening movie 'Broken'"), w.end());
    ASSERT_TRUE(r->DrawOverlayMovie(pMovie));
    EXPECT_EQ(GoldenImage::CountColor(Read(), 0x000000), size_t(128) * 96);
}
