// Reads arbitrary bytes through the typed readers, sections and compressed blocks of File. The
// first bytes of the input choose the mode and the sequence of reads; the whole input is the stream.
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Core/Wave.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstddef>
#include <cstdint>

using namespace Corvane::EngineCore;

// Bytes 0 and 1 serve as mode and read count, and byte 2 onward picks the reads, yet all of them
// also stay in the stream. The reads share one File, so each starts at the offset and section
// state that the ones before it left, and sections may be ended without having been begun. The
// test has no checks of its own: it relies on a crash or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 2 || iSize > (1u << 20)) return 0;
    File o;
    o.OpenForSave("", (pData[0] & 1) != 0);
    o.GetStream().AddData(uint32_t(iSize), pData);
    o.Goto(0);
    const uint32_t iOps = pData[1] % 64;
    static uint8_t aTarget[4096];
    for (uint32_t k = 0; k < iOps; ++k)
    {
        // The index wraps, so a short input reuses its bytes: with two bytes, the first read is
        // picked by byte 0.
        const uint8_t iOp = pData[(2 + k) % iSize];
        unsigned char c; short s; int i; float f; String t; Vector2 v2; Vector3 v3; Quaternion q; GFXColor oC; Wave w;
        FileUtils::FileTime oT;
        // The low four bits pick the read and the whole byte is its argument: 0x1C picks case 12
        // and goes to offset 196.
        switch (iOp % 16)
        {
        case 0:  o >> c; break;
        case 1:  o >> s; break;
        case 2:  o >> i; break;
        case 3:  o >> f; break;
        case 4:  o >> t; break;
        case 5:  o.GetSecureString(t, iOp); break;
        case 6:  o >> v2 >> v3 >> q; break;
        case 7:  o >> oC >> w >> oT; break;
        case 8:  o.BeginReadSection(); break;
        case 9:  o.EndReadSection(); break;
        // The largest byte that gets here is 250, which asks for 4000 bytes and so fits the 4096
        // of aTarget.
        case 10: o.ReadCompressedBuffer(aTarget, 1, iOp * 16u); break;
        case 11: o.ReadBuffer(aTarget, 3, iOp); break;
        case 12: o.Goto(uint32_t(iOp) * 7u); break;
        case 13: o.Forward(iOp); break;
        case 14: o.Backward(iOp); break;
        default: (void)o.GetCurrentSectionSize(); break;
        }
    }
    return 0;
}
