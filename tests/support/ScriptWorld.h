#pragma once
// A headless world for script package tests, fuzzing and benchmarks: the AIGame's running game
// with the graphics device on its null back-end (800 x 600), the sound device on a recording
// back-end, a fixed frame time (kFrameTime, set again after each frame), the log captured, local
// users 0 (the current user) and 1 and a distant user 2, and one AI model, "Harness", compiled at
// test time and running on the current user. The model names every record of the script API, so
// the packages reach Lua through the lazy registration that a pack's models go through.
//
//   ScriptWorld w;
//   w.Call("local h = hashtable.newInstance() hashtable.add(h, 'a', 1) return hashtable.get(h, 'a')") == "1"
//
// Each Call is one outermost AI call: handles made in it die when it returns. Values kept across
// calls go into the model's variables (Harness.n, s, b, t, o, h, x: number, string, boolean,
// table, object, hashtable, XML) or into Lua globals (their handles then resolve to nothing).
// Inside a call, __handle(kind) gives a handle on the world's live object of that kind (nil when
// the world has none), __text(n) a text of n letters and __nested(code) runs the code as an AI
// call nested in the running one.

#include "support/AIGame.h"
#include "support/RecordingAudioBackend.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane { namespace EngineCore {
class AIInstance;
class GamePlayer;
class Object;
class Resource;
class Scene;
class XMLObject;
}}

namespace VelmoTest {

class ScriptWorld : public AIGame
{
public:
    static constexpr uint16_t kWidth = 800, kHeight = 600;
    static constexpr float kFrameTime = 0.03125f;                   // 1/32 s, exact in binary
    static constexpr const char *kXMLText = "<root a=\"1\"><child/></root>";   // the live XML document as made

                ScriptWorld     ( );
               ~ScriptWorld     ( );

    // Runs the code as a chunk inside one outermost call of the harness instance; its results
    // printed canonically: nil, true, false, numbers "%.9g" of the float, quoted texts, <h:kind>
    // for a handle (<h:none> when it resolves to no entry), <table> and the like; a Lua error
    // gives "error: " and its message
    std::string Call            ( const std::string &sCode );
    uint32_t    GetResultCount  ( ) const                       { return iResultCount; }   // of the last Call
    void        Frames          ( uint32_t n );                  // game frames, then the rendering of each
    std::vector<std::string> TakeLog( );                         // "message|warning|error <category> <text>" since last taken
    void       *LiveObject      ( uint8_t iKind ) const;         // the object __handle(kind) names; null for none

    static std::string Canonical( lua_State *L, int iFirst, int iLast );

    RecordingAudioBackend           oAudio;
    TestSoundDevice                 oSound      { &oAudio };
    Corvane::EngineCore::AIModel   *pModel      = nullptr;
    Corvane::EngineCore::AIInstance *pInstance  = nullptr;
    Corvane::EngineCore::GamePlayer *pUser      = nullptr;      // 0, the current user
    Corvane::EngineCore::GamePlayer *pSecondUser = nullptr;     // 1, local
    Corvane::EngineCore::GamePlayer *pDistantUser = nullptr;    // 2
    Corvane::EngineCore::Scene     *pScene      = nullptr;
    Corvane::EngineCore::Object    *pObject     = nullptr;      // a runtime object of the game

private:
    static int  Report          ( lua_State *L );
    static int  MakeHandle      ( lua_State *L );
    static int  MakeText        ( lua_State *L );
    static int  CallNested      ( lua_State *L );

    Corvane::EngineCore::SNDDevice *pSavedSound = nullptr;
    FILE       *pSavedLogFile   = nullptr;
    std::string sResult;
    uint32_t    iResultCount    = 0;
    Corvane::EngineCore::AIVariable oTable, oHashTable, oXML;  // live values of kinds 8, 11, 12
    Corvane::EngineCore::Resource *pPixelMap = nullptr, *pMesh = nullptr;
    void       *aLive[17]       = { };
};

} // namespace VelmoTest
