/*
 * Gives tests a chained way to write HUD actions and a record of what the engine logs meanwhile.
 * The two classes are independent: one forwards each call to an action, the other routes the log
 * callbacks into a list shared by the whole program.
 */
#pragma once
// Writes HUD action code through the action's own public writing operations, one command per
// chain: Code(a).Cmd(7).P(c).N(50).N(50).End(). Log lines are captured per category while a
// LogCapture lives.

#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <string>
#include <vector>

namespace VelmoTest {

// Holds the action without owning it, so the action must outlive the chain. The order is the
// caller's duty: Cmd, then the arguments in sequence, then End.
class HUDActionCode
{
public:
    explicit    HUDActionCode   ( Corvane::EngineCore::HUDAction *p ) : a(p) { }
    // The number is cast without a range check, so the test answers for its value.
    HUDActionCode &Cmd          ( uint8_t i )       { a->BeginCommand(Corvane::EngineCore::HUDAction::CommandType(i)); return *this; }
    HUDActionCode &B            ( bool b )          { a->PushCommandArgumentBoolean(b); return *this; }
    HUDActionCode &N            ( float f )         { a->PushCommandArgumentNumber(f); return *this; }
    HUDActionCode &S            ( const char *p )   { a->PushCommandArgumentString(p); return *this; }
    HUDActionCode &P            ( const void *p )   { a->PushCommandArgumentPointer(p); return *this; }
    HUDActionCode &R            ( uint8_t e )       { a->PushCommandRuntimeArgument(Corvane::EngineCore::HUDAction::RuntimeValue(e)); return *this; }
    HUDActionCode &End          ( )                 { a->EndCommand(); return *this; }

private:
    Corvane::EngineCore::HUDAction *a;
};

// Warnings and messages logged while it lives, as "category:text"
class LogCapture
{
public:
                // Lines of an earlier capture are dropped before the callbacks are set, so each
                // capture starts empty.
                LogCapture      ( )                 { aLines().clear(); Corvane::EngineCore::Log::Enable(true);
                                                      Corvane::EngineCore::Log::SetOutputFile(nullptr);
                                                      Corvane::EngineCore::Log::SetWarningCallback(On);
                                                      Corvane::EngineCore::Log::SetMessageCallback(On); }
               // Only the callbacks are removed; the lines stay readable until the next capture
               // begins.
               ~LogCapture      ( )                 { Corvane::EngineCore::Log::SetWarningCallback(nullptr);
                                                      Corvane::EngineCore::Log::SetMessageCallback(nullptr); }
    // One list serves all captures, because the callback is a plain function without an object.
    // Captures should therefore not overlap: the first to end stops the logging of both.
    static std::vector<std::string> &aLines( )      { static std::vector<std::string> a; return a; }

private:
    // A line of category 3 with the text "x" is stored as "3:x".
    static void On              ( int c, const char *p ) { aLines().push_back(std::to_string(c) + ":" + p); }
};

} // namespace VelmoTest
