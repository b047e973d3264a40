// The player program's run for tests that need a fixed number of frames: the same configuration,
// command line, pack choice, window and frame loop, with the client calls wrapped so that the loop
// ends after the frames asked for (or earlier when the game quits). After every hundredth frame it
// prints the process's peak resident memory so far.
// With a script (tests that play a game) it also puts around the run:
// - time: every frame lasts exactly 1/60 s (every timer of the process reads a clock that the
//   harness moves on before each frame), so physics and movement are the same on every run;
// - input: the window system's keyboard, pointer and a joystick are replaced by scripted ones;
// - sound: the OpenAL back-end plays into a loopback device that mixes 1/60 s after each frame.
//
// Usage: PlayerFrameHarness FRAMES [--script SCRIPT [--platform-sound]] [player options] [ZVKfile]
// (--platform-sound: the platform's default sound output instead of the loopback device)
// SCRIPT holds one command a line, "FRAME COMMAND ...", run before that frame (frames count from 1):
//   FRAME key down|up SCANCODE [C]      a key event (Platform/Keyboard.h scancodes); C: the character
//                                       the layout gives the key (letters and digits need it)
//   FRAME pointer X Y                   the pointer, in pixels of the 640 x 480 client area
//   FRAME button down|up                the left button
//   FRAME stick X Y                     the joystick's first two axes, -32768 to 32767
//   FRAME report                        prints the camera, the terrain's height below it and every
//                                       rigid body after that frame
//   FRAME label TAG                     prints the text of the current user's HUD label TAG after that frame
// It prints, besides the game's own lines, after every frame in which it happens:
//   "frame N: sound starts at X Y Z"    a sound source starts (its position; relative ones at 0 0 0)
//   "frame N: music starts"             a streamed source starts
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/LowLevel/Sound/AudioBackend_OpenAL.h"
#include "Platform/OpenAL/OpenALDevice_Loopback.h"
#include "Player/PlayerMain.h"
#include "Player/PlayerWindow.h"
#include "support/FakeInputSource.h"
#include "support/FakeJoypadSource.h"

#include <AL/al.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::Player;

namespace {

constexpr int64_t kFrameNanoseconds = 16666667;                     // the clock counts nanoseconds
constexpr int32_t kClientWidth = 640, kClientHeight = 480;
constexpr ALuint kMostSources = 1024;                               // source names are looked for up to this

PlayerClientCalls oExported, oCounting;
bool bScripted = false;
long iFrames = 0, iLimit = 0;
int64_t iClock = 1000000000;
std::multimap<long, std::vector<std::string>> aScript;             // by frame
FakeInputSource *pInput = nullptr;
FakeJoypadSource::Fake *pStick = nullptr;
OpenALDevice_Loopback oLoopback;
std::map<ALuint, ALint> aSourceStates;

long PeakResidentKiB( )
{
    rusage o;
    return getrusage(RUSAGE_SELF, &o) == 0 ? o.ru_maxrss : -1;
}

int64_t ReadClock( )
{
    return iClock;
}

GamePlayer *CurrentUser( )
{
    GameFactory *f = Kernel::GetInstance()->pGameFactory;
    Game *g = f && f->GetGameCount() > 0 ? f->GetGameAt(0) : nullptr;
    return g ? g->GetDefaultPlayer() : nullptr;
}

void PrintPosition( const char *pWhat, const Object *p )
{
    const Vector3 v = p->GetTransform().GetTranslation(Transform::kGlobalSpace);
    std::printf("frame %ld: %s at %.3f %.3f %.3f\n", iFrames, pWhat, double(v.x), double(v.y), double(v.z));
}

void Report( )
{
    GamePlayer *u = CurrentUser();
    if (u == nullptr || u->GetActiveCamera() == nullptr) { std::printf("frame %ld: no user\n", iFrames); return; }
    PrintPosition("camera", u->GetActiveCamera());
    Scene *s = u->GetScene();
    const Vector3 v = u->GetActiveCamera()->GetTransform().GetTranslation(Transform::kGlobalSpace);
    float fHeight = 0.0f;
    if (s && s->GetTerrain() && s->GetTerrain()->GetHeight(v.x, v.z, fHeight)) std::printf("frame %ld: terrain at %.3f\n", iFrames, double(fHeight));
    for (uint32_t i = 0, n = 0; s && i < s->GetObjectCount(); ++i)
        if (const Object *p = s->GetObjectAt(i); p && p->HasDYNController()) PrintPosition(("body " + std::to_string(++n)).c_str(), p);
}

void PrintLabel( const std::string &sTag )
{
    GamePlayer *u = CurrentUser();
    const HUDElement *e = u && u->GetHUDTree() ? u->GetHUDTree()->GetElementFromTag(sTag.c_str()) : nullptr;
    if (e == nullptr) std::printf("frame %ld: label %s: none\n", iFrames, sTag.c_str());
    else std::printf("frame %ld: label %s: %s\n", iFrames, sTag.c_str(), e->LabelGetText().GetSafeBuffer());
}

// Sources that started playing since the last look: sounds with their position, musics
void WatchSources( )
{
    for (ALuint i = 1; i < kMostSources; ++i)
    {
        if (!alIsSource(i)) continue;
        ALint iState = AL_INITIAL, iType = AL_UNDETERMINED, iRelative = AL_FALSE;
        alGetSourcei(i, AL_SOURCE_STATE, &iState);
        alGetSourcei(i, AL_SOURCE_TYPE, &iType);
        alGetSourcei(i, AL_SOURCE_RELATIVE, &iRelative);
        const ALint iBefore = aSourceStates.count(i) ? aSourceStates[i] : AL_INITIAL;
        aSourceStates[i] = iState;
        if (iState != AL_PLAYING || iBefore == AL_PLAYING) continue;
        if (iType == AL_STREAMING) { std::printf("frame %ld: music starts\n", iFrames); continue; }
        ALfloat x = 0, y = 0, z = 0;
        if (!iRelative) alGetSource3f(i, AL_POSITION, &x, &y, &z);
        std::printf("frame %ld: sound starts at %.3f %.3f %.3f\n", iFrames, double(x), double(y), double(z));
    }
}

// The script's commands of the frame about to run; those that print are kept for after it
std::vector<std::vector<std::string>> Play( )
{
    std::vector<std::vector<std::string>> aAfter;
    const auto r = aScript.equal_range(iFrames);
    for (auto it = r.first; it != r.second; ++it)
    {
        const std::vector<std::string> &w = it->second;
        const std::string sArgument = w.size() > 1 ? w[1] : std::string();
        if (w[0] == "key" && (w.size() == 3 || w.size() == 4))
        {
            const uint16_t iCode = uint16_t(std::atoi(w[2].c_str()));
            const uint32_t iCharacter = w.size() == 4 ? uint8_t(w[3][0]) : 0;
            if (iCharacter != 0) pInput->aLayout[iCharacter] = iCode;
            if (sArgument == "down") { pInput->KeyDown(iCode, iCharacter); pInput->aDown.insert(iCode); }
            else { pInput->KeyUp(iCode, iCharacter); pInput->aDown.erase(iCode); }
        }
        else if (w[0] == "pointer" && w.size() == 3) { pInput->iCursorX = std::atoi(w[1].c_str()); pInput->iCursorY = std::atoi(w[2].c_str()); }
        else if (w[0] == "button") pInput->iButtons = sArgument == "down" ? 1 : 0;
        else if (w[0] == "stick" && w.size() == 3 && pStick)
        {
            pStick->oStick.aAxes[0] = int16_t(std::atoi(w[1].c_str()));
            pStick->oStick.aAxes[1] = int16_t(std::atoi(w[2].c_str()));
        }
        else aAfter.push_back(w);
    }
    return aAfter;
}

bool RunOneFrame( )
{
    ++iFrames;
    if (!bScripted)
    {
        const bool b = oExported.RunOneFrame();
        if (iFrames % 100 == 0) std::printf("PlayerFrameHarness: frame %ld, peak resident %ld kB\n", iFrames, PeakResidentKiB());
        return b;
    }
    iClock += kFrameNanoseconds;
    const std::vector<std::vector<std::string>> aAfter = Play();
    const bool b = oExported.RunOneFrame();
    std::vector<int16_t> aMix(2 * (OpenALDevice_Loopback::kFrequency / 60));
    if (oLoopback.Render(aMix.data(), uint32_t(aMix.size() / 2))) WatchSources();     // false while the device is closed
    for (const std::vector<std::string> &w : aAfter)
    {
        if (w[0] == "report") Report();
        else if (w[0] == "label" && w.size() == 2) PrintLabel(w[1]);
        else std::printf("frame %ld: unknown script command %s\n", iFrames, w[0].c_str());
    }
    return b;
}

// Stopped once the frames are done: the loop ends and the player shuts the client down as usual.
bool Stopped( )
{
    return iFrames >= iLimit || oExported.Stopped();
}

bool ReadScript( const char *pFile )
{
    std::ifstream oScript(pFile);
    if (!oScript) return false;
    for (std::string s; std::getline(oScript, s); )
    {
        std::istringstream in(s);
        long iFrame = 0;
        std::vector<std::string> w;
        if (!(in >> iFrame)) continue;
        for (std::string x; in >> x; ) w.push_back(x);
        if (!w.empty()) aScript.emplace(iFrame, w);
    }
    return true;
}

} // namespace

int main( int argc, char **argv )
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 2 || (iLimit = std::atol(argv[1])) <= 0)
    {
        std::fputs("usage: PlayerFrameHarness FRAMES [--script SCRIPT [--platform-sound]] [player options] [ZVKfile]\n", stderr);
        return 2;
    }
    int iFirst = 1;                                                 // the argument before the player's own
    bool bLoopback = false;
    if (argc > 3 && std::string(argv[2]) == "--script")
    {
        if (!ReadScript(argv[3])) { std::fprintf(stderr, "PlayerFrameHarness: cannot read %s\n", argv[3]); return 2; }
        bScripted = bLoopback = true;
        iFirst = 3;
        if (argc > 4 && std::string(argv[4]) == "--platform-sound") { bLoopback = false; iFirst = 4; }
    }

    // The scripted time, input and sound (the fakes install themselves)
    std::optional<FakeInputSource> oInput;
    std::optional<FakeJoypadSource> oJoypads;
    if (bScripted)
    {
        Timer::SetClock(ReadClock);
        pInput = &oInput.emplace();
        pInput->iClientWidth = kClientWidth;
        pInput->iClientHeight = kClientHeight;
        pInput->iCursorX = kClientWidth / 2;
        pInput->iCursorY = kClientHeight / 2;
        pStick = &oJoypads.emplace().Attach(false, "Scripted stick", 0x03);
        pStick->oStick.iHat = JoypadSource::kHatCentred;
    }
    if (bLoopback) AudioBackend_OpenAL::GetInstance()->SetDevice(&oLoopback);

    oExported = oCounting = GetPlayerClientCalls();
    oCounting.RunOneFrame = RunOneFrame;
    oCounting.Stopped = Stopped;
    SetPlayerClientCalls(&oCounting);
    // The player sees its own name and its own arguments.
    argv[iFirst] = argv[0];
    const int iStatus = RunPlayer(argc - iFirst, argv + iFirst);
    if (bLoopback) AudioBackend_OpenAL::GetInstance()->SetDevice(nullptr);
    Timer::SetClock(nullptr);
    return iStatus;
}
