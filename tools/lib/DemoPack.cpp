#include "tools/lib/DemoPack.h"

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "tools/lib/DemoScene.h"
#include "tools/lib/PakWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

using namespace Corvane::EngineCore;
namespace fs = std::filesystem;

namespace Corvane { namespace Tools {

namespace {

// The user model: its handlers (body in "<handler>.lua"), states (bodies in "<state>.onEnter.lua",
// ".onLoop.lua", ".onLeave.lua"; a missing file is an empty body) and variables.
struct HandlerItem  { const char *pName; const char *pParameters; };
const HandlerItem kHandlers[] = {
    { "onInit",                     "" },
    { "onHello",                    "sFrom, nValue" },
    { "onTick",                     "nTick" },
    { "onApplicationWillPause",     "" },
    { "onApplicationHasResumed",    "" },
    { "onApplicationWillQuit",      "" },
};
const char *const kStates[] = { "Counting", "Idle" };
const char *const kInitialState = "Counting";
const char *const kStateParts[3] = { "onEnter", "onLoop", "onLeave" };

struct VariableItem { const char *pName; uint8_t iType; const char *pText; float fNumber; bool bBoolean; };
const VariableItem kVariables[] = {
    { "nFrames",    AIVariable::eTypeNumber,  nullptr,               0.0f, false },
    { "nTicks",     AIVariable::eTypeNumber,  nullptr,               0.0f, false },
    { "sGreeting",  AIVariable::eTypeString,  "Hello from the demo", 0.0f, false },
    { "bVerbose",   AIVariable::eTypeBoolean, nullptr,               0.0f, true  },
};

bool ReadText( const fs::path &oPath, std::string &sOut, bool bOptional, std::string &sError )
{
    std::ifstream f(oPath, std::ios::binary);
    if (!f)
    {
        if (bOptional && !fs::exists(oPath)) { sOut.clear(); return true; }
        sError = "cannot read " + oPath.string();
        return false;
    }
    sOut.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

bool ReadBinary( const fs::path &oPath, std::string &sOut )
{
    std::ifstream f(oPath, std::ios::binary);
    if (!f) return false;
    sOut.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// The authoring half: model, scripts as source text and game file, below the kernel's work path.
bool Author( const DemoPack::Options &o, std::string &sError )
{
    ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    AIModel *m = static_cast<AIModel *>(pFactory->CreatePersistantResource(Resource::kTypeAIModel, String(DemoPack::kUserModelName)));
    if (m == nullptr) { sError = "cannot create the user model"; return false; }
    bool bOk = true;
    if (!o.bEmptyUserModel)
    {
        const fs::path oFolder = fs::path(o.sSources) / DemoPack::kUserModelName;
        for (const VariableItem &v : kVariables)
        {
            uint32_t i = 0;
            if (!m->AddVariable(String(v.pName)) || !m->GetVariableIndex(String(v.pName), i)) { sError = std::string("cannot add variable ") + v.pName; bOk = false; break; }
            m->SetVariableType(i, v.iType);
            if (v.iType == AIVariable::eTypeNumber)  m->SetVariableNumberInitValue(i, v.fNumber);
            if (v.iType == AIVariable::eTypeString)  m->SetVariableStringInitValue(i, String(v.pText));
            if (v.iType == AIVariable::eTypeBoolean) m->SetVariableBooleanInitValue(i, v.bBoolean);
        }
        for (const HandlerItem &h : kHandlers)
        {
            if (!bOk) break;
            std::string sBody;
            bOk = ReadText(oFolder / (std::string(h.pName) + ".lua"), sBody, false, sError);
            if (bOk && !m->AddHandler(String(h.pName), String(h.pParameters), AIModel::IsValidCustomHandlerName(String(h.pName)),
                                      String("demo"), String(sBody.c_str())))
            {
                sError = std::string("cannot add handler ") + h.pName;
                bOk = false;
            }
        }
        for (const char *pState : kStates)
        {
            if (!bOk) break;
            std::string a[3];
            for (int i = 0; i < 3 && bOk; ++i) bOk = ReadText(oFolder / (std::string(pState) + "." + kStateParts[i] + ".lua"), a[i], true, sError);
            if (bOk && !m->AddState(String(pState), String("demo"), String(a[0].c_str()), String(a[1].c_str()), String(a[2].c_str())))
            {
                sError = std::string("cannot add state ") + pState;
                bOk = false;
            }
        }
        uint32_t iInitial = 0;
        if (bOk && m->GetStateIndex(String(kInitialState), iInitial)) m->SetStateAsInitial(iInitial);
        if (bOk) m->Optimize();                                     // marks the empty bodies
    }
    if (bOk && !m->Save()) { sError = "cannot save the user model"; bOk = false; }

    Game *g = bOk ? Kernel::GetInstance()->pGameFactory->CreateEmptyGame() : nullptr;
    if (bOk && g == nullptr) { sError = "cannot create the game"; bOk = false; }
    if (g)
    {
        g->SetName(String(DemoPack::kGameName));
        g->SetNetworkID(DemoPack::kNetworkID);
        g->AddDefaultPlayerAIModel(m);
        for (const std::string &s : o.aNativePlugins) g->AddNativePluginReference(String(s.c_str()));
        if (!o.bEmptyUserModel && !DemoScene::Author(o.sWorkFolder, *g, sError)) bOk = false;
        if (bOk && o.fnAuthor && !o.fnAuthor(sError)) bOk = false;
        if (bOk && !g->Save()) { sError = "cannot save the game file"; bOk = false; }
        g->Release();
    }
    m->Release();
    return bOk;
}

// vlmluac --name <chunk> --output <out> <in> for every source at once (each a process of its own),
// then waited for; true when every one exits with 0
bool Compile( const std::string &sCompiler, const std::vector<std::pair<fs::path, fs::path>> &aJobs, std::string &sError )
{
    std::vector<std::pair<pid_t, std::string>> aRunning;
    for (const auto &[oSource, oOutput] : aJobs)
    {
        const std::string sName = oSource.stem().string(), sOut = oOutput.string(), sIn = oSource.string();
        std::vector<char *> aArgs = { const_cast<char *>(sCompiler.c_str()), const_cast<char *>("--name"), const_cast<char *>(sName.c_str()),
                                      const_cast<char *>("--output"), const_cast<char *>(sOut.c_str()), const_cast<char *>(sIn.c_str()), nullptr };
        pid_t iPid = 0;
        if (::posix_spawn(&iPid, sCompiler.c_str(), nullptr, nullptr, aArgs.data(), environ) != 0)
        {
            sError = "cannot start " + sCompiler;
            break;
        }
        aRunning.emplace_back(iPid, sIn);
    }
    // Every started compiler is waited for, also after a failure
    for (const auto &[iPid, sIn] : aRunning)
    {
        int iStatus = 0;
        pid_t iDone = 0;
        while ((iDone = ::waitpid(iPid, &iStatus, 0)) < 0 && errno == EINTR) { }
        if (!sError.empty()) continue;
        if (iDone < 0) sError = "cannot wait for " + sCompiler;
        else if (!WIFEXITED(iStatus) || WEXITSTATUS(iStatus) != 0) sError = "compiling " + sIn + " failed";
    }
    return sError.empty();
}

} // namespace

bool DemoPack::Build( const Options &o, std::string &sError )
{
    sError.clear();
    Kernel &k = *Kernel::GetInstance();
    if (k.bInitialized) { sError = "the kernel is already initialised"; return false; }
    if (!o.bEmptyUserModel && (o.sSources.empty() || o.sCompiler.empty())) { sError = "no sources or no compiler"; return false; }
    std::error_code e;
    const fs::path oWork(o.sWorkFolder);
    if (o.sWorkFolder.empty() || (fs::exists(oWork, e) && !fs::is_empty(oWork, e))) { sError = "the work folder must be new or empty"; return false; }
    for (const char *p : { "Games", "Resources/AIModels", "Resources/Scripts" }) fs::create_directories(oWork / p, e);
    if (e) { sError = "cannot create " + o.sWorkFolder; return false; }

    k.Init(Kernel::kModeAuthoring);
    k.SetWorkPath(String((oWork.string() + "/").c_str()));
    bool bOk = Author(o, sError);
    k.Shutdown();
    if (!bOk) return false;

    // Scripts: every authored source compiled; the pack carries the byte code only
    PakWriter w;
    std::vector<fs::path> aSources;
    for (const fs::directory_entry &d : fs::directory_iterator(oWork / "Resources/Scripts", e))
        if (d.path().extension() == ".lua") aSources.push_back(d.path());
    std::sort(aSources.begin(), aSources.end());
    std::vector<std::pair<std::string, fs::path>> aEntries;
    std::vector<std::pair<fs::path, fs::path>> aJobs;
    for (const fs::path &p : aSources)
    {
        const fs::path oByteCode = fs::path(p).replace_extension(".lub");
        aJobs.emplace_back(p, oByteCode);
        aEntries.push_back({ "Resources/Scripts/" + oByteCode.filename().string(), oByteCode });
    }
    if (!Compile(o.sCompiler, aJobs, sError)) return false;
    // Everything else that was authored (game, model, scene, models, textures, meshes, materials)
    std::vector<fs::path> aAuthored;
    for (const fs::directory_entry &d : fs::recursive_directory_iterator(oWork, e))
        if (d.is_regular_file(e) && d.path().parent_path() != oWork / "Resources/Scripts") aAuthored.push_back(d.path());
    std::sort(aAuthored.begin(), aAuthored.end());
    for (const fs::path &p : aAuthored) aEntries.push_back({ fs::relative(p, oWork, e).generic_string(), p });
    for (const auto &oEntry : aEntries)
    {
        std::string sData;
        if (!ReadBinary(oEntry.second, sData)) { sError = "cannot read " + oEntry.second.string(); return false; }
        w.Add(oEntry.first, sData);
        if (o.pEntries) o.pEntries->emplace_back(oEntry.first, sData);
    }
    if (o.sOutput.empty()) return true;

    const std::string sTemporary = o.sOutput + ".tmp" + std::to_string(::getpid());
    if (!w.Write(sTemporary, PakWriter::Options()))
    {
        fs::remove(sTemporary, e);
        sError = "cannot write " + o.sOutput;
        return false;
    }
    fs::rename(sTemporary, o.sOutput, e);
    if (e) { fs::remove(sTemporary, e); sError = "cannot write " + o.sOutput; return false; }
    return true;
}

}} // namespace Corvane::Tools
