// The byte-code word scan over 1 MB of compiled chunks against a memchr walk over the same zero
// bytes (baseline: BM_ZeroScanBaseline, target at most 1.5x), and the stripping of 1 MB and 4 MB
// of source against a plain copy loop (baseline: BM_CopyLoopBaseline; the time per byte must stay
// flat as the text grows).
#include "EngineCore/HighLevel/Scripting/Script.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstring>
#include <string>

using namespace Corvane::EngineCore;

namespace {

// Builds synthetic Lua source and feeds it to two pairs of benchmarks. The byte-code pair shares
// one buffer, compiled on first use through Writer and then kept; the stripping pair makes its own
// text at the size its argument gives. All this set-up runs before the timed loops. Source appends
// whole blocks, so its text can run past iSize by part of a block.
std::string Source( size_t iSize )
{
    std::string s;
    for (int i = 0; s.size() < iSize; ++i)
    {
        const std::string n = std::to_string(i);
        s += "--------------------------------------------------------------------------------\n";
        s += "--  Function......... : update" + n + "\n";
        s += "function Hero.update" + n + " ( nDelta, hObject )\n";
        s += "    local x, y, z = object.getTranslation ( hObject, object.kGlobalSpace ) -- where\n";
        s += "    --[[ a block\n    comment ]]\n";
        s += "    if x > 10 then scene.getTaggedObject ( application.getCurrentUserScene ( ), \"tag " + n + "\" ) end\n";
        s += "    log.message ( 'moved ', x + nDelta * " + n + " )\n";
        s += "    return x, y\nend\n";
    }
    return s;
}

int Writer( lua_State *, const void *p, size_t n, void *pUser )
{
    // Lua passes the dump in pieces that it owns, so each is copied; returning 0 tells lua_dump to
    // go on.
    static_cast<std::string *>(pUser)->append(static_cast<const char *>(p), n);
    return 0;
}

// Chunks compiled from the source above, back to back, up to 1 MB.
const std::string &ByteCode( )
{
    static const std::string s = [] {
        std::string out;
        const std::string src = Source(64 * 1024);
        lua_State *L = luaL_newstate();
        while (out.size() < 1024 * 1024)
        {
            // A failed compile adds nothing to out, so without the break the size test would stay
            // true and the loop would not end.
            if (luaL_loadbuffer(L, src.data(), src.size(), "Hero_Function_update") != 0) break;
            lua_dump(L, Writer, &out);
            // lua_dump leaves the function on the stack, which would otherwise grow by one with
            // each chunk.
            lua_pop(L, 1);
        }
        lua_close(L);
        return out;
    }();
    return s;
}

void BM_ZeroScanBaseline( benchmark::State &state )
{
    const std::string &s = ByteCode();
    for (auto _ : state)
    {
        size_t n = 0;
        const char *p = s.data(), *pEnd = p + s.size();
        // Counts runs of 3 or more bytes ended by a zero: a zero 2 bytes after p adds 0, one 3
        // bytes after adds 1. Bytes behind the last zero are not counted.
        while (const char *z = static_cast<const char *>(std::memchr(p, 0, size_t(pEnd - p)))) { n += size_t(z - p) >= 3; p = z + 1; }
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}

void BM_FindStringsInByteCode( benchmark::State &state )
{
    const std::string &s = ByteCode();
    for (auto _ : state)
    {
        // A new table for each pass, so no pass finds the words of the one before.
        StringHashTable<uint32_t, 0> oWords;
        benchmark::DoNotOptimize(Script::FindStringsInBytes(reinterpret_cast<const uint8_t *>(s.data()), uint32_t(s.size()), 3, 64, oWords));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}

void BM_CopyLoopBaseline( benchmark::State &state )
{
    // The argument is in megabytes: 4 << 20 is 4,194,304 bytes.
    const std::string src = Source(size_t(state.range(0)) << 20);
    std::string out(src.size(), '\0');
    for (auto _ : state)
    {
        for (size_t i = 0; i < src.size(); ++i) out[i] = src[i];
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

void BM_BuildStrippedText( benchmark::State &state )
{
    const std::string src = Source(size_t(state.range(0)) << 20);
    const String sText(src.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(Script::BuildStrippedText(sText, false, false).GetLength());
    // Counts source bytes, not stripped ones, so the rate compares directly with the copy loop.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

} // namespace

BENCHMARK(BM_ZeroScanBaseline);
BENCHMARK(BM_FindStringsInByteCode);
BENCHMARK(BM_CopyLoopBaseline)->Arg(1)->Arg(4);
BENCHMARK(BM_BuildStrippedText)->Arg(1)->Arg(4);
