// Pack reader on hostile bytes held in memory: load (plug-in manifests included), then read every
// entry whole and in parts.
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/PakFile.h"

#include <cstdint>
#include <cstddef>

using namespace Corvane::EngineCore;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 20)) return 0;
    Log::Enable(false);
    // Entries of fuzzed packs claim any size: keep the cap small so that runs stay quick.
    PakFile::iMaxUnpackedSize = 1u << 22;
    Buffer oSource;
    oSource.AddData(uint32_t(iSize), pData);
    // The pack starts at 0, or after as many bytes as the first byte's low three bits say. The
    // plug-in manifests are checked too (strict or, by bit 3, lenient) but nothing is extracted.
    PakFile::bEnablePluginsExtraction = false;
    PakFile::bAllowUnsignedPlugins = iSize > 0 && (pData[0] & 8) != 0;
    PakFile oPak;
    String sGame("Games/"), sPlugins("plugins/");
    const uint32_t iStart = iSize > 0 ? pData[0] & 7 : 0;
    if (!oPak.LoadPakFile(oSource, false, &sGame, String("gam"), iStart, &sPlugins)
        && !oPak.LoadPakFile(oSource, false, &sGame, String("gam"), 0, &sPlugins)) return 0;
    oPak.SetUsePakSystem(true);
    for (uint32_t i = 0; i < oPak.GetFileCount() && i < 64; ++i)
    {
        const String sName = oPak.GetFileNameAt(i);
        Buffer oOut;
        uint32_t n = 0;
        oPak.OpenFile(sName, &oOut, n, 0, 0);
        oPak.OpenFile(sName, &oOut, n, 0, 100);
        oPak.OpenFile(sName, &oOut, n, 4000, 200);
        oPak.GetCRCFile(sName);
        Buffer oScratch, oStatic;
        oScratch.Reserve(4096);
        oStatic.Reserve(4096);
        oPak.StaticOpenFile(StaticString<1024, 0>(sName.GetSafeBuffer()), &oScratch, &oStatic, 0, 0);
    }
    return 0;
}
