#pragma once
// Decodes the Ogg Vorbis file of a sound being loaded on a thread of its own
// ("OGGDecompressorThread"), so that a long sound does not stall the frame. The owner fills the
// compressed copy, the output and its capacity, then calls StartOrRun; it reads the output only once
// IsRunning is false. The destructor waits for the thread, then frees both counted blocks.

#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class SNDDevice::OGGDecompressor : public Thread
{
public:
    typedef bool (*DecodeFunction)( const char *pData, uint32_t iSize, uint32_t iCapacity, char *pOutput,
                                    uint32_t &iOutputSize, bool &bOverflow );

                        OGGDecompressor     ( uint32_t iCompressedSize, uint32_t iChannels, uint32_t iRate );
                       ~OGGDecompressor     ( ) override;

    uint32_t            Run                 ( ) override;   // 0; 1 when the decoding raised an exception
    bool                StartOrRun          ( );            // true when the thread started; else the decoding ran on the caller

    // Test seams: every start refused, as when the system has no thread to give; the decoding
    // replaced (null restores DecompressOGG)
    static void         RefuseThreadsForTests( bool b )             { bRefuseThreads = b; }
    static void         SetDecodeFunctionForTests( DecodeFunction p ) { pDecode = p ? p : &SNDDevice::DecompressOGG; }

    char               *pCompressed         = nullptr;      // counted sized block, owned: a copy of the sound file
    uint32_t            iCompressedSize     = 0;
    uint32_t            iCapacity           = 0;            // of the output
    char               *pOutput             = nullptr;      // counted sized block, owned
    uint32_t            iOutputSize         = 0;
    uint32_t            iRate               = 0;            // Hz
    uint32_t            iChannels           = 0;
    bool                bOverflow           = false;        // the output was full: the end is missing
    bool                bDecoded            = false;        // the decoding's answer
    uint32_t            iResult             = 0;            // Run's answer

private:
    static inline bool  bRefuseThreads      = false;
    static inline DecodeFunction pDecode    = &SNDDevice::DecompressOGG;
};

}} // namespace Corvane::EngineCore
