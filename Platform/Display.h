#pragma once
// Display settings of the window system: the primary display's description and its modes. Each
// query starts the video subsystem for its own duration when nobody holds it (VideoSubsystem);
// without a usable video driver every query fails cleanly.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Display
{
public:
    struct Mode
    {
        uint16_t    iWidth          = 0;
        uint16_t    iHeight         = 0;
        uint8_t     iBitsPerPixel   = 0;                    // storage bits of a pixel (32 for 8-bit RGB in 4 bytes)
        uint16_t    iFrequency      = 0;                    // refresh rate in Hz; 0 when the system does not say
    };

    static constexpr int32_t kCurrentSettings = -1;

    // Modes of the primary display: kCurrentSettings, else 0, 1, 2 ... until the call fails
    static bool         EnumSettings        ( int32_t iNumber, Mode &oOut );
    // Description of the primary display adapter; false when the window system has none
    static bool         GetPrimaryAdapter   ( String &sOut );
};

}} // namespace Corvane::EngineCore
