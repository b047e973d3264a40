// The demo game played through the player program, headless (no graphics device, the window
// system's offscreen driver), by the test's harness: frames of exactly 1/60 s, scripted keys,
// pointer, button and joystick, sound into an OpenAL loopback device. The camera walks, boxes drop
// from a key and from the HUD's button, fall and rest on the floor, their collision reaches the
// user's AI and starts the hit sound where the box is, the status label follows, and Escape quits
// with exit 0. Without a sound device the same game goes on, silent.
#include "Platform/Keyboard.h"
#include "support/ChildProgram.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using Corvane::EngineCore::Keyboard;
using VelmoTest::TempTree;

namespace {

struct Position { double x = 0, y = 0, z = 0; };

// What the harness and the game printed
struct GameRun
{
    int         iStatus = -1;
    std::string sOut, sErr, sLog;
    std::map<long, Position> aCamera;                               // by report frame
    std::map<long, double> aTerrain;                                // the terrain's height below the camera, by report frame
    std::map<long, std::vector<Position>> aBodies;                  // by report frame, in scene order
    std::map<long, std::string> aLabels;                            // by frame
    std::vector<std::pair<long, Position>> aSounds;                 // frame, where
    std::vector<std::string> aGame;                                 // the game's lines, in order
    size_t      iMusic = 0;

    size_t      Index( const std::string &s ) const                 // of the first game line starting so; npos when none
    {
        for (size_t i = 0; i < aGame.size(); ++i) if (aGame[i].rfind(s, 0) == 0) return i;
        return std::string::npos;
    }
};

GameRun Play( const std::string &sScript, bool bLoopback, long iFrames )
{
    TempTree t;
    t.AddFolder("home");
    t.AddFolder("run");
    t.AddFile("script.txt", sScript);
    std::vector<std::string> aArguments = { std::to_string(iFrames), "--script", t.Path("script.txt") };
    if (!bLoopback) aArguments.push_back("--platform-sound");
    for (const char *p : { "-w=640", "-h=480", "-f=0", VELMO_DEMO_PACK }) aArguments.push_back(p);
    // No sound device at all when the loopback is not used: OpenAL finds no driver
    VelmoTest::ChildProgram p(VELMO_PLAYER_FRAME_HARNESS, t, t.Path("run"), aArguments,
                              { "HOME=" + t.Path("home"), "SDL_VIDEODRIVER=offscreen", "VLM_GFX_NULL=1", "ALSOFT_DRIVERS=none" });
    GameRun r;
    r.iStatus = p.Wait(120);
    r.sOut = t.Read("stdout.txt");
    r.sErr = t.Read("stderr.txt");
    r.sLog = t.Read("home/.config/Quarryfen/Player/VLMClient.log");
    std::istringstream in(r.sOut);
    for (std::string s; std::getline(in, s); )
    {
        long iFrame = 0;
        int n = 0;
        Position v;
        char aWhat[64] = { };
        if (s.rfind("Demo: ", 0) == 0) r.aGame.push_back(s.substr(6));
        else if (std::sscanf(s.c_str(), "frame %ld: camera at %lf %lf %lf", &iFrame, &v.x, &v.y, &v.z) == 4) r.aCamera[iFrame] = v;
        else if (std::sscanf(s.c_str(), "frame %ld: body %d at %lf %lf %lf", &iFrame, &n, &v.x, &v.y, &v.z) == 5) r.aBodies[iFrame].push_back(v);
        else if (std::sscanf(s.c_str(), "frame %ld: terrain at %lf", &iFrame, &v.y) == 2) r.aTerrain[iFrame] = v.y;
        else if (std::sscanf(s.c_str(), "frame %ld: sound starts at %lf %lf %lf", &iFrame, &v.x, &v.y, &v.z) == 4) r.aSounds.emplace_back(iFrame, v);
        else if (std::sscanf(s.c_str(), "frame %ld: label %63s", &iFrame, aWhat) == 2)
            r.aLabels[iFrame] = s.substr(s.find(": ", s.find(aWhat)) + 2);
        else if (s.find(": music starts") != std::string::npos) ++r.iMusic;
    }
    return r;
}

std::string Line( long iFrame, const std::string &s ) { return std::to_string(iFrame) + " " + s + "\n"; }
// A key held for some frames; a letter's key with its character
std::string Key( long iFrame, uint16_t iScancode, long iFrames = 1, const std::string &sCharacter = std::string() )
{
    const std::string sKey = std::to_string(iScancode) + (sCharacter.empty() ? "" : " " + sCharacter);
    return Line(iFrame, "key down " + sKey) + Line(iFrame + iFrames, "key up " + sKey);
}

// Where a box dropped with the camera at (x, z) turned by the yaw lands: 3 m ahead
bool NearXZ( const Position &a, const Position &b, double fTolerance ) { return std::hypot(a.x - b.x, a.z - b.z) <= fTolerance; }

constexpr double kRestHeight = 0.25;                                // half of the box's half-metre side

} // namespace

TEST(DemoGameTest, KeysButtonAndStickPlayTheGameWithSoundAndEscapeQuits)
{
    // The game starts by frame 5 (three ticks); the button sits at the screen's top right
    const std::string sScript =
        Line(20, "report") + Line(20, "label HUD.status") +
        Key(30, Keyboard::kScancodeUp, 30) + Line(61, "report") +                 // half a second forward
        Key(70, Keyboard::kScancodeSpace) + Line(150, "report") + Line(150, "label HUD.status") +
        Key(160, Keyboard::kScancodeRight, 20) +                                  // a third of a second to the right
        Line(185, "pointer 550 24") + Line(190, "button down") + Line(192, "button up") +
        Line(300, "report") + Line(300, "label HUD.status") +
        Line(310, "stick 0 -32767") + Line(340, "stick 0 0") + Line(341, "report") +
        Key(350, Keyboard::kScancodeEscape);
    GameRun r = Play(sScript, true, 600);
    ASSERT_EQ(r.iStatus, 0) << r.sErr << r.sOut;                    // Escape: the game quits, exit 0
    ASSERT_FALSE(r.aGame.empty());
    EXPECT_EQ(r.aGame.back(), "quit after 3 ticks") << r.sOut;
    EXPECT_EQ(r.aCamera.count(341), 1u) << "the game ended before Escape\n" << r.sOut;

    // The camera walks: 1.5 m forward (half a second at 3 m/s along -Z), eyes 1.9 m above the plate
    ASSERT_TRUE(r.aCamera.count(20) && r.aCamera.count(61)) << r.sOut;
    EXPECT_NEAR(r.aCamera.at(20).z, 4.6, 1e-3);
    EXPECT_NEAR(r.aCamera.at(61).z, 3.1, 0.06);
    EXPECT_NEAR(r.aCamera.at(61).x, 0.0, 1e-3);
    EXPECT_NEAR(r.aCamera.at(61).y, 1.9, 1e-3);

    // Space drops box 1, 3 m ahead of the camera: it falls, its collision reaches the AI, and it
    // rests on the floor
    const size_t i1 = r.Index("box 1 dropped"), j1 = r.Index("box 1 landed at height 0.2");
    ASSERT_NE(i1, std::string::npos) << r.sOut;
    ASSERT_NE(j1, std::string::npos) << r.sOut;
    EXPECT_LT(i1, j1);
    ASSERT_EQ(r.aBodies[150].size(), 1u) << r.sOut;
    const Position b1 = r.aBodies[150][0];
    EXPECT_NEAR(b1.y, kRestHeight, 0.01);
    EXPECT_TRUE(NearXZ(b1, { 0.0, 0.0, 0.1 }, 0.05)) << b1.x << " " << b1.z;

    // The hit sound starts on the back-end where the box hit the floor; the music plays on
    ASSERT_GE(r.aSounds.size(), 1u) << r.sOut;
    EXPECT_TRUE(NearXZ(r.aSounds[0].second, b1, 0.05));
    EXPECT_NEAR(r.aSounds[0].second.y, kRestHeight, 0.05);
    EXPECT_GT(r.aSounds[0].first, 80);                              // after a fall of 3 m
    EXPECT_LT(r.aSounds[0].first, 150);
    EXPECT_EQ(r.iMusic, 1u);

    // The key to the right and the pointer's move to the button turn the view; the click drops box 2
    // there, which lands away from box 1 and rests too, with its own sound. Box 1 has not moved.
    const size_t i2 = r.Index("box 2 dropped"), j2 = r.Index("box 2 landed at height 0.2");
    ASSERT_NE(i2, std::string::npos) << r.sOut;
    ASSERT_NE(j2, std::string::npos) << r.sOut;
    ASSERT_EQ(r.aBodies[300].size(), 2u) << r.sOut;
    const Position b2 = r.aBodies[300][1];
    EXPECT_NEAR(b2.y, kRestHeight, 0.01);
    EXPECT_GT(std::hypot(b2.x - b1.x, b2.z - b1.z), 1.5);
    EXPECT_TRUE(NearXZ(r.aBodies[300][0], b1, 1e-3));
    EXPECT_NEAR(r.aBodies[300][0].y, b1.y, 1e-3);
    ASSERT_EQ(r.aSounds.size(), 2u) << r.sOut;
    EXPECT_TRUE(NearXZ(r.aSounds[1].second, b2, 0.05));

    // The status label follows: frame rate and counters
    EXPECT_EQ(r.aLabels[20], "60 fps   boxes 0   landed 0");
    EXPECT_EQ(r.aLabels[150], "60 fps   boxes 1   landed 1");
    EXPECT_EQ(r.aLabels[300], "60 fps   boxes 2   landed 2");

    // The stick walks the camera too
    ASSERT_TRUE(r.aCamera.count(300) && r.aCamera.count(341)) << r.sOut;
    EXPECT_GT(std::hypot(r.aCamera.at(341).x - r.aCamera.at(300).x, r.aCamera.at(341).z - r.aCamera.at(300).z), 1.0);
}

// Walking backwards (S) off the plate, the eyes follow the terrain's height below them
TEST(DemoGameTest, TheCameraWalksOntoTheTerrain)
{
    GameRun r = Play(Line(10, "report") + Key(20, uint16_t(Keyboard::kScancodeA + ('s' - 'a')), 150, "s") + Line(180, "report"), true, 180);
    ASSERT_EQ(r.iStatus, 0) << r.sErr << r.sOut;
    ASSERT_TRUE(r.aCamera.count(10) && r.aCamera.count(180) && r.aTerrain.count(180)) << r.sOut;
    EXPECT_NEAR(r.aCamera.at(10).y, 1.9, 1e-3);                     // on the plate
    EXPECT_GT(r.aCamera.at(180).z, 6.5);                            // off it: 2.5 s back at 3 m/s, to the terrain's edge
    EXPECT_NEAR(r.aCamera.at(180).y, r.aTerrain.at(180) + 1.9, 1e-3);
    EXPECT_GT(std::fabs(r.aTerrain.at(180)), 0.1);                  // the terrain lies below the plate
}

TEST(DemoGameTest, WithoutASoundDeviceTheGameGoesOnSilent)
{
    GameRun r = Play(Key(20, Keyboard::kScancodeSpace) + Line(110, "report"), false, 110);
    ASSERT_EQ(r.iStatus, 0) << r.sErr << r.sOut;
    EXPECT_NE(r.Index("box 1 landed at height 0.2"), std::string::npos) << r.sOut;
    ASSERT_EQ(r.aBodies[110].size(), 1u) << r.sOut;
    EXPECT_NEAR(r.aBodies[110][0].y, kRestHeight, 0.01);
    EXPECT_TRUE(r.aSounds.empty());
    EXPECT_EQ(r.iMusic, 0u);
    EXPECT_NE(r.sLog.find("OpenAL could not be initialized"), std::string::npos) << r.sLog;
}
