// Reading a 2 KiB response head: the split and the six header kinds, beside the baseline of one
// memmem pass per looked-for name over the same text (target: at most 2 times the baseline).
// Building a GET request text, beside snprintf of the same bytes (target: at most 2 times).
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Messaging/MessageParser_HTTP.h"
#include "EngineCore/Network/Http/HTTPRequest.h"
#include "EngineCore/Network/NetworkManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

namespace {

// The looked-for headers, apart from the status, come after the filler, so a search has to pass
// most of the head to reach them. There is no Transfer-Encoding line, which makes the chunked
// lookup a miss.
std::string MakeResponse( )
{
    std::string s = "HTTP/1.0 200 OK\r\n"
                    "Date: Tue, 15 Dec 2026 08:00:00 GMT\r\n"
                    "Server: loopback\r\n"
                    "Content-Type: application/octet-stream\r\n";
    // The four fixed lines take 112 bytes; ten fillers of 54 bytes and twenty of 55 bring the text
    // to 1752, where the loop stops.
    for (int i = 0; s.size() < 1700; ++i) s += "X-Filler-" + std::to_string(i) + ": " + std::string(40, 'a' + char(i % 26)) + "\r\n";
    s += "Set-Cookie: sid=0123456789abcdef; Path=/; HttpOnly\r\n"
         "Set-Cookie: lang=en; Path=/\r\n"
         "Last-Modified: Tue, 15 Dec 2026 08:00:00 GMT\r\n"
         "ETag: \"0123456789abcdef\"\r\n"
         "Accept-Ranges: bytes\r\n";
    while (s.size() < 2000) s += "X-Pad: x\r\n";
    // The length announces 1 MiB while 256 body bytes follow, like a first read that ends early in
    // the body.
    s += "Content-Length: 1048576\r\nConnection: close\r\n\r\n";
    s += std::string(256, 'b');
    return s;
}

// Built during static initialisation, before any benchmark runs, and shared by the parser and its
// baseline.
const std::string kResponse = MakeResponse();

void ParseHead( benchmark::State &s )
{
    String sHead;
    Buffer oBody;
    oBody.Reserve(4096);
    for (auto _ : s)
    {
        // Declared inside the loop so that every pass starts from empty results; sHead and oBody
        // outlive the passes.
        bool bOK = false, bChunked = false;
        uint32_t iLength = 0;
        String sCookies, sModified, sTag;
        // Has to run first: the lookups below search sHead, which is empty until the split.
        SplitHTTPResponse(sHead, reinterpret_cast<const uint8_t *>(kResponse.data()), uint32_t(kResponse.size()), oBody);
        // Each kind goes with its own result type: bool for status and chunked, uint32_t for the
        // length, String for the others.
        GetHTTPHeaderField(kHTTPStatusOK, sHead, &bOK);
        GetHTTPHeaderField(kHTTPCookies, sHead, &sCookies);
        GetHTTPHeaderField(kHTTPContentLength, sHead, &iLength);
        GetHTTPHeaderField(kHTTPLastModified, sHead, &sModified);
        GetHTTPHeaderField(kHTTPETag, sHead, &sTag);
        GetHTTPHeaderField(kHTTPChunked, sHead, &bChunked);
        benchmark::DoNotOptimize(bOK);
        benchmark::DoNotOptimize(iLength);
        benchmark::DoNotOptimize(sCookies.GetBuffer());
        benchmark::DoNotOptimize(bChunked);
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(kResponse.size()));
}

// One needle for the end of the head and one for each of the six kinds. Each pass stops at its
// first match, so the second cookie is not sought, and the absent Transfer-Encoding costs a scan
// of the whole text, body included.
void ParseHeadMemmemBaseline( benchmark::State &s )
{
    static const char *const aNames[] = { "\r\n\r\n", "200 OK", "Set-Cookie", "Content-Length", "Last-Modified", "ETag", "Transfer-Encoding" };
    for (auto _ : s)
    {
        size_t iFound = 0;
        for (const char *pName : aNames)
        {
            const void *p = memmem(kResponse.data(), kResponse.size(), pName, std::strlen(pName));
            // Summing the offsets makes every search count towards the result; "200 OK" adds 9, a
            // missing name 0.
            iFound += p ? size_t(static_cast<const char *>(p) - kResponse.data()) : 0;
        }
        benchmark::DoNotOptimize(iFound);
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(kResponse.size()));
}

// Created on first use and kept until the process ends, so requests can refer to it at any time.
NetworkManager &Owner( )
{
    static NetworkManager *p = nullptr;
    if (p == nullptr)
    {
        p = new NetworkManager();
        p->Init(nullptr, nullptr);
    }
    return *p;
}

// The scheme (7), host (21) and port (5) fill the first 33 characters; the baseline skips them
// with kURL + 33, so that number must follow any change to the host or port.
const char kURL[] = "http://downloads.example.com:8080/packs/game/level-01.pak?version=12&user=guest";
const char kCookie[] = "sid=0123456789abcdef; lang=en; ";

// Creating the request stays outside the clock; only rebuilding its text is timed.
void BuildGetText( benchmark::State &s )
{
    HTTPRequest *p = HTTPRequest::CreateGet(&Owner(), String(kURL), String(kCookie));
    for (auto _ : s)
    {
        p->BuildRequestText();
        benchmark::DoNotOptimize(p->GetIOBuffer().GetData());
    }
    // The inputs never change, so the final buffer size stands for every build. It must be read
    // before the request is deleted.
    s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(p->GetIOBuffer().GetDataSize()));
    Memory::Delete(p);
}

void BuildGetTextSnprintfBaseline( benchmark::State &s )
{
    char aText[1024];
    int n = 0;
    for (auto _ : s)
    {
        // snprintf returns the length without the terminator, which is the byte count used for the
        // rate.
        n = std::snprintf(aText, sizeof(aText),
                          "GET %s HTTP/1.0\r\nHost: %s\r\nUser-Agent: Fenlux WebPlayer\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\nCookie: %s\r\nReferer: %s\r\n\r\n",
                          kURL + 33, "downloads.example.com", kCookie, "localhost");
        benchmark::DoNotOptimize(aText);
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(n));
}

} // namespace

BENCHMARK(ParseHead);
BENCHMARK(ParseHeadMemmemBaseline);
BENCHMARK(BuildGetText);
BENCHMARK(BuildGetTextSnprintfBaseline);
// Defines main, so a program that links this file can't have another.
BENCHMARK_MAIN();
