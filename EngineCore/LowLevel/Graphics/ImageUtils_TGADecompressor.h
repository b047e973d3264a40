#pragma once
// The TGA twin of the JPEG decoder thread ("TGADecompressorThread"): same fields, decodes with
// DecompressTGA. No loader starts it.

#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"

namespace Corvane { namespace EngineCore {

class ImageUtils::TGADecompressor : public Thread
{
public:
                        TGADecompressor     ( );
                       ~TGADecompressor     ( ) override;        // waits for the thread, frees both blocks
    uint32_t            Run                 ( ) override;        // 0 whatever the outcome

    uint8_t            *pSource             = nullptr;  // counted sized block, owned
    uint32_t            iSourceSize         = 0;
    uint8_t            *pOutput             = nullptr;  // counted sized block, owned
    uint32_t            iWidth              = 0;
    uint32_t            iHeight             = 0;
};

}} // namespace Corvane::EngineCore
