#pragma once
// The keyboard's current key state, read at any time (not through events). Without a video
// subsystem no key reads as down. Tests may install their own source. Main thread only.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Keyboard
{
public:
    enum Key : uint32_t { kKeyEnter = 0, kKeyLeftAlt = 1, kKeyF4 = 2 };
    typedef bool (*StateSource)( Key eKey );

    static bool         IsKeyDown       ( Key eKey );
    static void         SetStateSource  ( StateSource p )   { pSource = p; }   // null: the window system's state

private:
    static StateSource  pSource;
};

}} // namespace Corvane::EngineCore
