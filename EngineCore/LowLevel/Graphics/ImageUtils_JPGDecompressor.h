#pragma once
// Decodes the JPEG of a texture being loaded on a thread of its own ("JPGDecompressorThread"), so
// that a large image does not stall the frame. The owner fills the source, the output (width x height
// x 3 bytes, bottom row first) and the size, then calls StartOrRun; it reads the output only once
// IsRunning is false. The destructor waits for the thread, then frees both counted blocks.

#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"

namespace Corvane { namespace EngineCore {

class ImageUtils::JPGDecompressor : public Thread
{
public:
                        JPGDecompressor     ( );
                       ~JPGDecompressor     ( ) override;

    // 0 when decoded, 1 when the decoding failed (the output is then all zeros)
    uint32_t            Run                 ( ) override;
    // True when the thread started; otherwise the decoding has run on the caller
    bool                StartOrRun          ( );

    // Test seam: every start is refused while set, as when the system has no thread to give
    static void         RefuseThreadsForTests( bool b ) { bRefuseThreads = b; }

    uint8_t            *pSource             = nullptr;  // counted sized block, owned
    uint32_t            iSourceSize         = 0;
    uint8_t            *pOutput             = nullptr;  // counted sized block, owned
    uint32_t            iWidth              = 0;
    uint32_t            iHeight             = 0;
    uint32_t            iResult             = 0;        // Run's result, read once the thread is done

private:
    static inline bool  bRefuseThreads      = false;
};

}} // namespace Corvane::EngineCore
