// A network configuration reply of 64 KiB listing 200 relay servers: the whole load (decoding, the
// logged text with its sessions hidden, parsing, the server entries) beside parsing the same
// decoded text alone with XMLObject::CreateFromString (the baseline; target at most 1.5 times).
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/Network/NetworkManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

using namespace Corvane::EngineCore;
using Corvane::ClientCore::ClientEnvironment;
using Corvane::ClientCore::NetworkManager;

namespace {

void Quiet( int, const char * ) { }

// 200 relay servers, each with a name, an address, a session and a description, padded to 64 KiB
std::string MakeReply( )
{
    std::string s = "<R><N>";
    char a[512];
    for (unsigned i = 0; i < 200; ++i)
    {
        std::snprintf(a, sizeof(a), "<SS n=\"Server %03u\" u=\"relay%03u.example.test:%u\" s=\"session-%03u-0123456789abcdef0123456789abcdef\" "
                      "d=\"A relay server for the players of region %03u, open all day, with voice and sessions\"/>", i, i, 6000 + i, i, i);
        s += a;
    }
    s += "<ES u=\"http://env.example.test/env\" s=\"env-session\" m=\"POST\"/></N><U><L idu=\"42\"/></U>";
    while (s.size() < 65536 - 16) s += "<P/>";
    return s + "</R>";
}

void BM_NetworkConfig_Load( benchmark::State &s )
{
    Log::SetMessageCallback(Quiet);
    Log::SetWarningCallback(Quiet);
    const std::string sReply = MakeReply();
    ClientEnvironment e;
    NetworkManager n;
    n.Init(nullptr, &e);
    for (auto _ : s)
    {
        benchmark::DoNotOptimize(n.LoadNetworkConfiguration(sReply.data(), int32_t(sReply.size()), true));
        benchmark::DoNotOptimize(n.GetServerTables().aServers.GetCount());
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(sReply.size()));
    Log::SetMessageCallback(nullptr);
    Log::SetWarningCallback(nullptr);
}

void BM_NetworkConfig_Baseline_CreateFromString( benchmark::State &s )
{
    String sText;
    const std::string sReply = MakeReply();
    sText.AddData(uint32_t(sReply.size()), sReply.data());
    sText.URLDecode();
    XMLObject o;
    for (auto _ : s)
    {
        o.Empty();
        benchmark::DoNotOptimize(o.CreateFromString(sText.GetSafeBuffer()));
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(sReply.size()));
}

} // namespace

BENCHMARK(BM_NetworkConfig_Load);
BENCHMARK(BM_NetworkConfig_Baseline_CreateFromString);
