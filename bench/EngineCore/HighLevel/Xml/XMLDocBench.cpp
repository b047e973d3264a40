// Parse and dump of a generated ~10 MB document (wide: many records; deep: a 40-level chain in
// each record) against libxml2 building and writing its own tree, loaded at run time when the
// system has it, and a plain byte scan of the text as the floor.
#include "EngineCore/HighLevel/Xml/XMLDoc.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <dlfcn.h>
#include <string>

using namespace Corvane::EngineCore;

namespace {

// Times parsing and writing of one XML text that is generated on first use and then shared by the
// benchmarks. Document builds that text before a timed loop starts, so generation stays out of the
// results. Xml2 loads its library once, and both benchmarks that use it check Ready first and skip
// with an error when a symbol is absent. The parse benchmarks build and free a tree in each pass,
// while the dump benchmarks parse once up front and time only the writing.
const std::string &Document( )
{
    static const std::string s = [] {
        std::string t = "<?xml version=\"1.0\"?>\n<!-- generated -->\n<root kind=\"bench\">\n";
        // The size is tested between records, so the last record is always completed and the text
        // ends slightly above 10 MiB.
        for (int i = 0; t.size() < 10u * 1024 * 1024; ++i)
        {
            t += "  <record id=\"" + std::to_string(i) + "\" name='item &amp; " + std::to_string(i * 7) + "' flag=\"true\">\n";
            t += "    <title>Record number " + std::to_string(i) + " &lt;with&gt; entities</title>\n";
            t += "    <values a=\"1.5\" b=\"-2\" c=\"text\"/>\n";
            // Records 0, 10, 20 and so on carry a comment node, so parsers meet that node type
            // throughout the text.
            if (i % 10 == 0) t += "    <!-- a comment inside record " + std::to_string(i) + " -->\n";
            t += "    <chain>";
            // Opens 40 nested elements, d from 0 to 39. The second loop must close exactly as
            // many, or the document is not well formed and the parsers refuse it.
            for (int d = 0; d < 40; ++d) t += "<n d=\"" + std::to_string(d) + "\">";
            t += "leaf";
            for (int d = 0; d < 40; ++d) t += "</n>";
            t += "</chain>\n  </record>\n";
        }
        t += "</root>\n";
        return t;
    }();
    return s;
}

// The few libxml2 entry points used, found at run time so that the benchmark builds without it.
struct LibXml2
{
    typedef void *(*ReadMemory)( const char *, int, const char *, const char *, int );
    typedef void  (*FreeDoc)( void * );
    typedef void  (*DumpMemory)( void *, unsigned char **, int * );
    typedef void  (*FreeFunc)( void * );

    LibXml2( )
    {
        // The handle is kept for the life of the process, which keeps the pointers below valid.
        // RTLD_LOCAL keeps the library's symbols from resolving references in libraries loaded
        // later.
        pLib = dlopen("libxml2.so.2", RTLD_NOW | RTLD_LOCAL);
        if (pLib == nullptr) return;
        pRead = reinterpret_cast<ReadMemory>(dlsym(pLib, "xmlReadMemory"));
        pFree = reinterpret_cast<FreeDoc>(dlsym(pLib, "xmlFreeDoc"));
        pDump = reinterpret_cast<DumpMemory>(dlsym(pLib, "xmlDocDumpMemory"));
        // xmlFree is a variable holding a function pointer, not a function, so dlsym returns the
        // variable's address and a call needs one more dereference.
        ppFree = reinterpret_cast<FreeFunc *>(dlsym(pLib, "xmlFree"));
    }
    bool Ready( ) const { return pRead && pFree && pDump && ppFree; }

    static constexpr int kOptions = (1 << 19) | (1 << 11);             // XML_PARSE_HUGE | XML_PARSE_NONET
    void       *pLib    = nullptr;
    ReadMemory  pRead   = nullptr;
    FreeDoc     pFree   = nullptr;
    DumpMemory  pDump   = nullptr;
    FreeFunc   *ppFree  = nullptr;
};

LibXml2 &Xml2( ) { static LibXml2 o; return o; }

void BM_ByteScan(benchmark::State &state)
{
    const std::string &s = Document();
    for (auto _ : state)
    {
        size_t n = 0;
        // The increment steps past the match, or strchr would find the same bracket forever. The
        // terminating zero ends the search with null.
        for (const char *p = s.c_str(); (p = std::strchr(p, '<')) != nullptr; ++p) ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}

void BM_ParseVelmo(benchmark::State &state)
{
    const std::string &s = Document();
    for (auto _ : state)
    {
        // Declared inside the loop so that destroying the tree is timed too, as the libxml2 row
        // times its freeing call.
        XMLDoc d;
        if (d.Parse(s.c_str(), nullptr) == nullptr) { state.SkipWithError(d.ErrorDesc()); break; }
        benchmark::DoNotOptimize(d.RootElement());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}

void BM_ParseLibXml2(benchmark::State &state)
{
    LibXml2 &x = Xml2();
    if (!x.Ready()) { state.SkipWithError("libxml2.so.2 not found"); return; }
    const std::string &s = Document();
    for (auto _ : state)
    {
        void *pDoc = x.pRead(s.c_str(), int(s.size()), "bench.xml", nullptr, LibXml2::kOptions);
        if (pDoc == nullptr) { state.SkipWithError("libxml2 refused the document"); break; }
        x.pFree(pDoc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}

// range(0) = 1: the default layout (CR LF and tab indentation); 0: no new lines, the size of the input.
void BM_DumpVelmo(benchmark::State &state)
{
    DisplayOptions oOptions;
    oOptions.bNewLine = state.range(0) != 0;
    XMLDoc d;
    if (d.Parse(Document().c_str(), nullptr) == nullptr) { state.SkipWithError(d.ErrorDesc()); return; }
    int64_t iBytes = 0;
    for (auto _ : state)
    {
        const String sText = d.GetXML(&oOptions);
        // The layout option changes the output's length, so throughput counts bytes written rather
        // than bytes parsed.
        iBytes += sText.GetLength();
        benchmark::DoNotOptimize(sText.GetBuffer());
    }
    state.SetBytesProcessed(iBytes);
}

void BM_DumpLibXml2(benchmark::State &state)
{
    LibXml2 &x = Xml2();
    if (!x.Ready()) { state.SkipWithError("libxml2.so.2 not found"); return; }
    const std::string &s = Document();
    void *pDoc = x.pRead(s.c_str(), int(s.size()), "bench.xml", nullptr, LibXml2::kOptions);
    if (pDoc == nullptr) { state.SkipWithError("libxml2 refused the document"); return; }
    int64_t iBytes = 0;
    for (auto _ : state)
    {
        unsigned char *pText = nullptr;
        int n = 0;
        // The library allocates a new buffer on each call, which must go back through its own
        // xmlFree.
        x.pDump(pDoc, &pText, &n);
        iBytes += n;
        (*x.ppFree)(pText);
    }
    x.pFree(pDoc);
    state.SetBytesProcessed(iBytes);
}

} // namespace

BENCHMARK(BM_ByteScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseVelmo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLibXml2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpVelmo)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpLibXml2)->Unit(benchmark::kMillisecond);
