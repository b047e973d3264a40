#pragma once
// A pop-up menu display for tests: installs itself, records each menu it is asked to show (a copy
// of the items, the position and the owner) and answers with a preset command.

#include "Platform/PopupMenu.h"

#include <vector>

namespace VelmoTest {

class RecordingMenuDisplay : public Corvane::EngineCore::PopupMenuDisplay
{
public:
    struct Shown
    {
        Corvane::EngineCore::PopupMenu  oMenu;
        int32_t                         x = 0, y = 0;
        Corvane::EngineCore::Win32::HWND hOwner = nullptr;
    };

                RecordingMenuDisplay    ( )     { Install(this); }
               ~RecordingMenuDisplay    ( )     { if (GetInstalled() == this) Install(nullptr); }

    uintptr_t   Track                   ( const Corvane::EngineCore::PopupMenu &oMenu, int32_t x, int32_t y,
                                          Corvane::EngineCore::Win32::HWND hOwner ) override
    {
        aShown.push_back({ oMenu, x, y, hOwner });
        return iAnswer;
    }

    std::vector<Shown>  aShown;
    uintptr_t           iAnswer = 0;                                // the command "chosen"
};

} // namespace VelmoTest
