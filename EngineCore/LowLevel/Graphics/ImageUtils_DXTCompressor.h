#pragma once
// The shell of a block compressor thread ("DXTCompressorThread") whose job is empty. No one starts it.

#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"

namespace Corvane { namespace EngineCore {

class ImageUtils::DXTCompressor : public Thread
{
public:
                        DXTCompressor       ( );
                       ~DXTCompressor       ( ) override;        // waits for the thread, frees both blocks
    uint32_t            Run                 ( ) override        { return 0; }

    uint8_t            *pSource             = nullptr;  // counted sized block, owned
    uint32_t            iValue0             = 0;
    uint32_t            iValue1             = 0;
    uint8_t             iBytesPerPixel      = 3;
    uint8_t            *pOutput             = nullptr;  // counted sized block, owned
};

}} // namespace Corvane::EngineCore
