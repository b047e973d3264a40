// String beside plain baselines: short-string churn against malloc/free and std::string, formatting
// against snprintf, search against std::string::find and memmem, and the encoders against a
// single-pass loop (all must stay linear; the encoders at most 1.3x at every size).
#include "EngineCore/LowLevel/Core/String.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;

// Lengths 1, 6, 18 and 46. The benchmarks registered with DenseRange(0, 3) use the argument as an
// index here, and both ends of that range are included, so the array needs at least four entries.
static const char *const kTexts[] = { "a", "object", "Resources/Textures", "a somewhat longer resource name used in scenes", };

static void BM_String_CreateDestroy( benchmark::State &oState )
{
    const char *pText = kTexts[oState.range(0)];
    for (auto _ : oState)
    {
        // The string dies at the end of each pass, so one iteration measures construction and
        // destruction together.
        String s(pText);
        benchmark::DoNotOptimize(s.GetBuffer());
    }
}
BENCHMARK(BM_String_CreateDestroy)->DenseRange(0, 3);

static void BM_Baseline_MallocFree( benchmark::State &oState )
{
    const char *pText = kTexts[oState.range(0)];
    // One more byte for the terminator. The length is taken once, outside the loop, so this
    // baseline times no strlen; BM_Baseline_MallocFreeShort does.
    const size_t n = std::strlen(pText) + 1;
    for (auto _ : oState)
    {
        char *p = static_cast<char *>(std::malloc(n));
        std::memcpy(p, pText, n);
        // Letting the pointer escape stops the compiler from dropping the malloc, memcpy and free
        // as a pair without effect.
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_Baseline_MallocFree)->DenseRange(0, 3);

static void BM_Baseline_StdString( benchmark::State &oState )
{
    const char *pText = kTexts[oState.range(0)];
    for (auto _ : oState)
    {
        // Standard libraries commonly keep short texts inside the object itself, so the shortest
        // cases here may not touch the heap at all.
        std::string s(pText);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_Baseline_StdString)->DenseRange(0, 3);

// Short pooled text from one and from four threads at once: thread 0 is the main thread, which owns
// the pools; the others take the counted heap.
static void BM_String_CreateDestroyShort( benchmark::State &oState )
{
    for (auto _ : oState)
    {
        String s(kTexts[1]);
        benchmark::DoNotOptimize(s.GetBuffer());
    }
}
// Wall-clock time is the measure here, so the runs with one and with four threads are compared by
// elapsed time and not by CPU time.
BENCHMARK(BM_String_CreateDestroyShort)->Threads(1)->Threads(4)->UseRealTime();

// The same work as the string: measure the text, allocate, copy, free.
static void BM_Baseline_MallocFreeShort( benchmark::State &oState )
{
    for (auto _ : oState)
    {
        const char *pText = kTexts[1];
        // Hides the pointer's value from the optimiser, so that strlen runs in each pass and is
        // not folded to the constant 6.
        benchmark::DoNotOptimize(pText);
        const size_t n = std::strlen(pText) + 1;
        char *p = static_cast<char *>(std::malloc(n));
        std::memcpy(p, pText, n);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_Baseline_MallocFreeShort)->Threads(1)->Threads(4)->UseRealTime();

// 1000 short strings made on the main thread and released on a second thread; the main thread
// takes their blocks back on its next request.
static void BM_String_CrossThreadRelease1000( benchmark::State &oState )
{
    // The vector outlives the passes. The second thread empties each element, so the next pass
    // assigns to empty strings again and has to obtain new storage.
    std::vector<String> a(1000);
    for (auto _ : oState)
    {
        for (String &s : a) s = kTexts[1];
        // join makes the two threads take turns on the vector, which is why it needs no lock.
        // Starting and joining the thread is part of the measured time, as it is in the baseline
        // below.
        std::thread([&a] { for (String &s : a) s.Empty(); }).join();
    }
}
// Real time is needed because the releases run on another thread, whose work the CPU time of the
// main thread would leave out.
BENCHMARK(BM_String_CrossThreadRelease1000)->UseRealTime();

static void BM_Baseline_CrossThreadFree1000( benchmark::State &oState )
{
    std::vector<char *> a(1000);
    const size_t n = std::strlen(kTexts[1]) + 1;
    for (auto _ : oState)
    {
        for (char *&p : a) { p = static_cast<char *>(std::malloc(n)); std::memcpy(p, kTexts[1], n); }
        std::thread([&a] { for (char *p : a) std::free(p); }).join();
    }
}
BENCHMARK(BM_Baseline_CrossThreadFree1000)->UseRealTime();

// Many live strings at once, released in creation order.
static void BM_String_Batch1000( benchmark::State &oState )
{
    // Static, so the array is constructed once even though the library may call this function
    // several times while it settles on an iteration count. Each pass leaves the strings empty for
    // the next one.
    static String aStrings[1000];
    for (auto _ : oState)
    {
        // Two separate loops, so that all 1000 texts are alive before the first is released; one
        // merged loop would reuse a single block over and over.
        for (String &s : aStrings) s = kTexts[2];
        for (String &s : aStrings) s.Empty();
    }
}
BENCHMARK(BM_String_Batch1000);

static void BM_Baseline_StdStringBatch1000( benchmark::State &oState )
{
    static std::string aStrings[1000];
    for (auto _ : oState)
    {
        for (std::string &s : aStrings) s = kTexts[2];
        // clear alone keeps the capacity, and the next pass would then copy without allocating.
        // shrink_to_fit asks for the block to be given back.
        for (std::string &s : aStrings) { s.clear(); s.shrink_to_fit(); }
    }
}
BENCHMARK(BM_Baseline_StdStringBatch1000);

// Mixed text: words, punctuation, runs of spaces and a few UTF-8 sequences.
static std::string MixedText( size_t n )
{
    // "neediest" shares its first four letters with "needle" and so gives the searches false
    // starts, while no sequence of pieces can form "needle" itself. In the accented piece, the 't'
    // ends the hex escape before it because it is no hex digit.
    static const char *const kPieces[] = { "hello", " ", "world", ",", "  ", "a<b>&c", "\xc3\xa9t\xc3\xa9", "42", "/path?q=1", "neediest" };
    std::string s;
    uint32_t x = 1;
    // A linear congruential generator that wraps at 32 bits. The piece is chosen from the upper
    // bits, as the lowest bits of such a generator repeat after very few steps. The first step
    // gives x = 1103527590, x >> 16 = 16838, and so piece 8, "/path?q=1". The fixed start makes a
    // longer text begin with the shorter one.
    while (s.size() < n) { x = x * 1103515245u + 12345u; s += kPieces[(x >> 16) % 10]; }
    // Cuts to exactly n bytes, which may split the last piece and even leave half of a two-byte
    // character at the end.
    s.resize(n);
    return s;
}

// ---- Format ----------------------------------------------------------------------------------

static void BM_String_Format( benchmark::State &oState )
{
    // Declared outside the loop, so from the second pass on Format replaces a text of the same
    // length. The result is "Resources/Textures/1234/0000beef/2.500", 38 characters.
    String s;
    for (auto _ : oState)
    {
        s.Format("%s/%d/%08x/%.3f", "Resources/Textures", 1234, 0xBEEFu, 2.5);
        benchmark::DoNotOptimize(s.GetBuffer());
    }
}
BENCHMARK(BM_String_Format);

static void BM_Baseline_Snprintf( benchmark::State &oState )
{
    char aBuffer[2048];
    for (auto _ : oState)
    {
        std::snprintf(aBuffer, sizeof(aBuffer), "%s/%d/%08x/%.3f", "Resources/Textures", 1234, 0xBEEFu, 2.5);
        benchmark::DoNotOptimize(aBuffer);
    }
}
BENCHMARK(BM_Baseline_Snprintf);

// ---- Search ----------------------------------------------------------------------------------

static void BM_String_FindFirst( benchmark::State &oState )
{
    // The only match stands at the very end, so a search has to go through the whole text. With an
    // argument of 65536 it begins at offset 65536.
    const std::string sText = MixedText(size_t(oState.range(0))) + "needle";
    const String s(sText.c_str());
    for (auto _ : oState) benchmark::DoNotOptimize(s.FindFirst("needle", 0, 0xFFFFFFFFu, true, false));
    // Reported as bytes per second, a linear search shows about the same rate at 64 KiB and at 1
    // MiB; a falling rate would reveal worse growth.
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(sText.size()));
}
BENCHMARK(BM_String_FindFirst)->Arg(64 << 10)->Arg(1 << 20);

static void BM_Baseline_StdStringFind( benchmark::State &oState )
{
    const std::string sText = MixedText(size_t(oState.range(0))) + "needle";
    for (auto _ : oState) benchmark::DoNotOptimize(sText.find("needle"));
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(sText.size()));
}
BENCHMARK(BM_Baseline_StdStringFind)->Arg(64 << 10)->Arg(1 << 20);

static void BM_String_FindFirstMatching( benchmark::State &oState )
{
    const std::string sText = MixedText(size_t(oState.range(0))) + "needle";
    const String s(sText.c_str());
    int iFrom, iTo;
    for (auto _ : oState) benchmark::DoNotOptimize(s.FindFirstMatching("needle", iFrom, iTo, 0, 0xFFFFFFFFu));
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(sText.size()));
}
BENCHMARK(BM_String_FindFirstMatching)->Arg(64 << 10)->Arg(1 << 20);

static void BM_Baseline_Memmem( benchmark::State &oState )
{
    const std::string sText = MixedText(size_t(oState.range(0))) + "needle";
    // memmem works on lengths and not on terminators, hence the 6 for "needle" without its closing
    // zero.
    for (auto _ : oState) benchmark::DoNotOptimize(memmem(sText.data(), sText.size(), "needle", 6));
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(sText.size()));
}
BENCHMARK(BM_Baseline_Memmem)->Arg(64 << 10)->Arg(1 << 20);

// ---- Encoders --------------------------------------------------------------------------------

template<String &(String::*Edit)( )>
static void EncodeBench( benchmark::State &oState, const std::string &sText )
{
    for (auto _ : oState)
    {
        // Edit changes the string in place, so each pass needs a fresh copy of the source;
        // otherwise the second pass would encode text that is already encoded. Making the copy is
        // not timed, but the destruction of s at the end of the pass is.
        oState.PauseTiming();
        String s(sText.c_str());
        oState.ResumeTiming();
        (s.*Edit)();
        benchmark::DoNotOptimize(s.GetBuffer());
    }
    // Counts input bytes. For the two decoders that is the encoded length, so their rates don't
    // compare directly with those of the encoders.
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(sText.size()));
}

static void BM_String_HTMLEncode( benchmark::State &oState )   { EncodeBench<&String::HTMLEncode>(oState, MixedText(size_t(oState.range(0)))); }
static void BM_String_URLEncode( benchmark::State &oState )    { EncodeBench<&String::URLEncode>(oState, MixedText(size_t(oState.range(0)))); }
static void BM_String_HTMLDecode( benchmark::State &oState )
{
    // The input for the decoder is made by the matching encoder before timing starts, so the
    // argument gives the size of the plain text and not of the text decoded.
    String s(MixedText(size_t(oState.range(0))).c_str());
    s.HTMLEncode();
    EncodeBench<&String::HTMLDecode>(oState, std::string(s.GetSafeBuffer()));
}
static void BM_String_URLDecode( benchmark::State &oState )
{
    String s(MixedText(size_t(oState.range(0))).c_str());
    s.URLEncode();
    EncodeBench<&String::URLDecode>(oState, std::string(s.GetSafeBuffer()));
}
BENCHMARK(BM_String_HTMLEncode)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_String_HTMLDecode)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_String_URLEncode)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_String_URLDecode)->Arg(64 << 10)->Arg(1 << 20);

// Baseline: one pass appending to a std::string, the cheapest shape any encoder can have.
static void BM_Baseline_EncodeLoop( benchmark::State &oState )
{
    const std::string sText = MixedText(size_t(oState.range(0)));
    static const char kHex[] = "0123456789ABCDEF";
    for (auto _ : oState)
    {
        std::string sOut;
        // Three bytes per input byte is the worst case, "%XX" for each, so appending never has to
        // reallocate.
        sOut.reserve(sText.size() * 3);
        // The bytes must be unsigned: 0xC3 gives the digits 12 and 3, thus "%C3", while a negative
        // char would index kHex out of range. c | 0x20 folds capitals onto small letters, so one
        // range test covers both cases.
        for (unsigned char c : sText)
        {
            if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) sOut += char(c);
            else if (c == ' ') sOut += '+';
            else { sOut += '%'; sOut += kHex[c >> 4]; sOut += kHex[c & 15]; }
        }
        benchmark::DoNotOptimize(sOut.data());
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(sText.size()));
}
BENCHMARK(BM_Baseline_EncodeLoop)->Arg(64 << 10)->Arg(1 << 20);

// Baselines of the other three: the same rules in one pass appending to a std::string.
static void BM_Baseline_HTMLEncodeLoop( benchmark::State &oState )
{
    const std::string sText = MixedText(size_t(oState.range(0)));
    for (auto _ : oState)
    {
        std::string sOut;
        // A first guess and not a bound: '<' grows to the five characters "&#60;", so the string
        // may still reallocate.
        sOut.reserve(sText.size() * 3);
        for (size_t i = 0; i < sText.size(); ++i)
        {
            // The space rule looks at the output written so far. In a run of three, the first
            // space stays, the second becomes "&#160;", and the third follows a ';' and stays a
            // plain space again.
            const unsigned char c = static_cast<unsigned char>(sText[i]);
            if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) sOut += char(c);
            else if (c == ' ' && !sOut.empty() && sOut.back() == ' ') sOut += "&#160;";
            else if (c <= 32) sOut += char(c);
            else
            {
                unsigned int iCode = c;
                // Number of input bytes used up by this character; the loop's own ++i accounts for
                // one of them, hence n - 1 below.
                size_t n = 1;
                // Joins a two-byte UTF-8 sequence into one code: 0xC3 0xA9 gives (3 << 6) | 0x29 =
                // 233, written as "&#233;". The bounds test covers a lead byte cut off at the end
                // of the text, which is then written by its own value, 195.
                if (c >= 0xC0 && c < 0xE0 && i + 1 < sText.size()) { iCode = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(sText[i + 1]) & 0x3Fu); n = 2; }
                char aNumber[16];
                // The largest code is 2047, so at most 7 characters and the terminator go into the
                // 16 bytes. The result k leaves out the terminator, as append needs.
                const int k = std::snprintf(aNumber, sizeof(aNumber), "&#%u;", iCode);
                sOut.append(aNumber, size_t(k));
                i += n - 1;
            }
        }
        benchmark::DoNotOptimize(sOut.data());
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(sText.size()));
}
BENCHMARK(BM_Baseline_HTMLEncodeLoop)->Arg(64 << 10)->Arg(1 << 20);

static void BM_Baseline_HTMLDecodeLoop( benchmark::State &oState )
{
    String sEncoded(MixedText(size_t(oState.range(0))).c_str());
    sEncoded.HTMLEncode();
    const std::string sText(sEncoded.GetSafeBuffer());
    for (auto _ : oState)
    {
        std::string sOut;
        sOut.reserve(sText.size());
        size_t iFrom = 0;
        // Jumps from one '&' to the next and copies the plain text between them in one piece.
        // iFrom marks the first byte not yet handled.
        for (size_t iAmp; (iAmp = sText.find('&', iFrom)) != std::string::npos; )
        {
            const size_t iSemi = sText.find(';', iAmp + 1);
            sOut.append(sText, iFrom, iAmp - iFrom);
            // An '&' with no ';' within the next 7 characters is taken as plain text: it is copied
            // alone and the scan goes on right behind it. The longest number the encoder loop
            // writes, "&#2047;", has its ';' 6 characters after the '&' and so passes.
            if (iSemi == std::string::npos || iSemi > iAmp + 7) { sOut += '&'; iFrom = iAmp + 1; continue; }
            if (sText[iAmp + 1] == '#')
            {
                // strtoul stops at the ';' by itself, so the digits need not be cut out first.
                const unsigned long v = std::strtoul(sText.c_str() + iAmp + 2, nullptr, 10);
                // Undoes the encoder's replacement for repeated spaces: 160 comes back as an
                // ordinary space.
                if (v == 160) sOut += ' ';
                else if (v < 255) sOut += char(v);
                else { sOut += char(0xC0 | (v >> 6)); sOut += char(0x80 | (v & 0x3F)); }
            }
            iFrom = iSemi + 1;
        }
        // Copies what follows the last entity, or the whole text if it holds no '&'.
        sOut.append(sText, iFrom, std::string::npos);
        benchmark::DoNotOptimize(sOut.data());
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(sText.size()));
}
BENCHMARK(BM_Baseline_HTMLDecodeLoop)->Arg(64 << 10)->Arg(1 << 20);

static void BM_Baseline_URLDecodeLoop( benchmark::State &oState )
{
    String sEncoded(MixedText(size_t(oState.range(0))).c_str());
    sEncoded.URLEncode();
    const std::string sText(sEncoded.GetSafeBuffer());
    // Expects a valid hex digit and does not check for one. '7' gives 7; 'C' becomes 'c' through |
    // 0x20 and gives 12.
    auto Hex = []( char c ) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (auto _ : oState)
    {
        std::string sOut;
        sOut.reserve(sText.size());
        for (size_t i = 0; i < sText.size(); ++i)
        {
            // "%C3" turns into 12 * 16 + 3 = 195, and i moves on by two more to skip the digits. A
            // '%' without two characters after it is copied unchanged, which keeps the reads
            // inside the text.
            const char c = sText[i];
            if (c == '+') sOut += ' ';
            else if (c == '%' && i + 2 < sText.size()) { sOut += char(Hex(sText[i + 1]) * 16 + Hex(sText[i + 2])); i += 2; }
            else sOut += c;
        }
        benchmark::DoNotOptimize(sOut.data());
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * int64_t(sText.size()));
}
BENCHMARK(BM_Baseline_URLDecodeLoop)->Arg(64 << 10)->Arg(1 << 20);
