#pragma once
// A journal that records the graphics device's calls, for tests of code that draws.
//
//   GFXRecordingDevice rec;                         // attached for its lifetime
//   rec.bRecordOnly = true;                         // answer every call instead of running it
//   rec.oAnswers["BeginScene"] = { 0 };             // next answers of a call (front first), else iDefaultAnswer
//   rec.oPassThrough = { "SetOutputRoute" };        // calls that run even when recording only
//   ... code under test calls the device ...
//   EXPECT_EQ(rec.Texts(), (std::vector<std::string>{ "BeginScene(1, 1, 0)", "EndScene()" }));
//
// A call reads "Name(arg, arg)": integers (bools, enums, colours as 0xRRGGBBAA) exactly, floats with
// %.9g, vectors as (x, y[, z]), texts in quotes, objects and pointers as "@" and their address. Device
// context writers are named "GFXDeviceContext::...". Calls made by a call that runs are recorded too.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceJournal.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

class GFXRecordingDevice : public Corvane::EngineCore::GFXDeviceJournal
{
public:
                GFXRecordingDevice      ( )                 { Attach(this); }
               ~GFXRecordingDevice      ( ) override        { if (pActive == this) Attach(nullptr); }
                GFXRecordingDevice      ( const GFXRecordingDevice & ) = delete;
    GFXRecordingDevice &operator=       ( const GFXRecordingDevice & ) = delete;

    bool        OnCall                  ( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override;

    std::vector<std::string> Texts      ( ) const           { return aCalls; }
    std::vector<std::string> Names      ( ) const;
    void        Clear                   ( )                 { aCalls.clear(); }
    size_t      Count                   ( const char *pName ) const;

    bool                                        bRecordOnly     = false;
    int64_t                                     iDefaultAnswer  = 1;
    std::map<std::string, std::deque<int64_t>>  oAnswers;
    std::set<std::string>                       oPassThrough;
    std::vector<std::string>                    aCalls;
};
