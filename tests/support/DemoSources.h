#pragma once
// A demo folder of a test's own for the demo tool: the user model "DemoUser" with the demo's
// start-up variables, the states Counting (initial) and Idle without bodies, and the handlers the
// test gives (name, body), each declared in the manifest with the demo's parameters.
//
//   AddDemoSources(t, "sources", kHandlers);                // then Options::sSources = t.Path("sources")

#include "support/TempTree.h"
#include "tools/lib/DemoPack.h"

#include <cstddef>
#include <map>
#include <string>

template<size_t N>
void AddDemoSources( VelmoTest::TempTree &t, const std::string &sFolder, const char *const (&aHandlers)[N][2] )
{
    static const std::map<std::string, std::string> kParameters = { { "onHello", " sFrom, nValue" }, { "onTick", " nTick" } };
    std::string sManifest = "model DemoUser\n"
                            "variable nFrames number 0\nvariable nTicks number 0\n"
                            "variable sGreeting string Hello from the demo\nvariable bVerbose boolean true\n"
                            "state Counting initial\nstate Idle\n";
    const std::string sModel = sFolder + "/" + Corvane::Tools::DemoPack::kUserModelFolder + "/";
    for (const auto &h : aHandlers)
    {
        const auto p = kParameters.find(h[0]);
        sManifest += std::string("handler ") + h[0] + (p == kParameters.end() ? "" : p->second) + "\n";
        t.AddFile(sModel + h[0] + ".lua", h[1]);
    }
    t.AddFile(sModel + "model.txt", sManifest);
}
