#include "tools/lib/DemoPack.h"

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "tools/lib/DemoModelManifest.h"
#include "tools/lib/DemoScene.h"
#include "tools/lib/HUDTemplateText.h"
#include "tools/lib/PakWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

using namespace Corvane::EngineCore;
namespace fs = std::filesystem;

namespace Corvane { namespace Tools {

namespace {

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

// Where a generated script's body comes from: the user's file, and the generated line of its first line
struct BodySource
{
    fs::path    oFile;
    uint32_t    iFirstLine  = 0;                                    // 1 once the script is aligned to it, else 0
};
typedef std::map<std::string, BodySource> BodySources;             // by script name

// The authoring half: model, scripts as source text and game file, below the kernel's work path.
bool Author( const DemoPack::Options &o, const DemoModelManifest *pManifest, BodySources &aBodies, std::string &sError )
{
    ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    const String sModel(pManifest ? pManifest->sModel.c_str() : DemoPack::kUserModelName);
    AIModel *m = static_cast<AIModel *>(pFactory->CreatePersistantResource(Resource::kTypeAIModel, sModel));
    if (m == nullptr) { sError = "cannot create the user model"; return false; }
    bool bOk = true;
    if (pManifest)
    {
        const fs::path oFolder = fs::path(o.sSources) / DemoPack::kUserModelFolder;
        for (const DemoModelManifest::Variable &v : pManifest->aVariables)
        {
            uint32_t i = 0;
            if (!m->AddVariable(String(v.sName.c_str())) || !m->GetVariableIndex(String(v.sName.c_str()), i)) { sError = "cannot add variable " + v.sName; bOk = false; break; }
            m->SetVariableType(i, v.iType);
            if (v.iType == AIVariable::eTypeNumber)  m->SetVariableNumberInitValue(i, v.fNumber);
            if (v.iType == AIVariable::eTypeString)  m->SetVariableStringInitValue(i, String(v.sText.c_str()));
            if (v.iType == AIVariable::eTypeBoolean) m->SetVariableBooleanInitValue(i, v.bBoolean);
        }
        for (const DemoModelManifest::Handler &h : pManifest->aHandlers)
        {
            if (!bOk) break;
            std::string sBody;
            const fs::path oFile = oFolder / (h.sName + ".lua");
            bOk = ReadText(oFile, sBody, false, sError);
            if (bOk && !m->AddHandler(String(h.sName.c_str()), String(h.sParameters.c_str()), AIModel::IsValidCustomHandlerName(String(h.sName.c_str())),
                                      String("demo"), String(sBody.c_str())))
            {
                sError = "cannot add handler " + h.sName;
                bOk = false;
            }
            aBodies[pManifest->sModel + "_Handler_" + h.sName].oFile = oFile;
        }
        for (const DemoModelManifest::State &st : pManifest->aStates)
        {
            if (!bOk) break;
            std::string a[3];
            for (int i = 0; i < 3 && bOk; ++i)
            {
                const fs::path oFile = oFolder / (st.sName + "." + DemoModelManifest::kStateParts[i] + ".lua");
                bOk = ReadText(oFile, a[i], true, sError);
                aBodies[pManifest->sModel + "_State_" + st.sName + "_" + DemoModelManifest::kStateParts[i]].oFile = oFile;
            }
            if (bOk && !m->AddState(String(st.sName.c_str()), String("demo"), String(a[0].c_str()), String(a[1].c_str()), String(a[2].c_str())))
            {
                sError = "cannot add state " + st.sName;
                bOk = false;
            }
        }
        uint32_t iInitial = 0;
        if (bOk && !pManifest->sInitialState.empty() && m->GetStateIndex(String(pManifest->sInitialState.c_str()), iInitial)) m->SetStateAsInitial(iInitial);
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
        const std::string sFont = o.sFontFile.empty() ? DemoScene::kDefaultFontFile : o.sFontFile;
        if (pManifest && !DemoScene::Author(o.sWorkFolder, sFont, *g, sError)) bOk = false;
        if (bOk && o.fnAuthor && !o.fnAuthor(sError)) bOk = false;
        if (bOk && !g->Save()) { sError = "cannot save the game file"; bOk = false; }
        g->Release();
    }
    m->Release();
    return bOk;
}

// The model's template puts a body after a header of comments, the function's first line and a line
// that holds a tab alone. Before it is compiled, the function's first line is joined to the body's
// first line and the rest of the header dropped, so that the lines of run-time errors (and of the
// compiler's messages) are the lines of the user's own file.
void AlignBodyLines( const fs::path &oScripts, BodySources &aBodies )
{
    for (auto &[sScript, oBody] : aBodies)
    {
        const fs::path oPath = oScripts / (sScript + ".lua");
        std::vector<std::string> aLines;
        {
            std::ifstream f(oPath, std::ios::binary);
            for (std::string s; std::getline(f, s); ) aLines.push_back(s);
        }
        size_t iFunction = aLines.size(), iBody = aLines.size();
        for (size_t i = 0; i < aLines.size(); ++i)
        {
            if (iFunction == aLines.size() && aLines[i].rfind("function ", 0) == 0) iFunction = i;
            if (iFunction < i && aLines[i] == "\t") { iBody = i + 1; break; }
        }
        if (iBody >= aLines.size()) continue;                       // not the template's shape: left as it is
        std::string sText = aLines[iFunction] + " " + aLines[iBody] + "\n";
        for (size_t i = iBody + 1; i < aLines.size(); ++i) sText += aLines[i] + "\n";
        std::ofstream f(oPath, std::ios::binary | std::ios::trunc);
        f << sText;
        if (f) oBody.iFirstLine = 1;
    }
}

// A compiler message about a chunk whose line iFirstLine is the first line of the user's file,
// told of that file: vlmluac writes "vlmluac: [string "CHUNK"]:LINE: what" (and "at line N"
// inside the text for other lines). Lines past the file's end are its last line. Empty when the
// message is not of that form.
std::string UserMessage( const std::string &sMessage, const std::string &sChunk, const fs::path &oFile, uint32_t iFirstLine )
{
    const std::string sHead = "[string \"" + sChunk + "\"]:";
    const size_t iHead = sMessage.find(sHead);
    if (iFirstLine == 0 || iHead == std::string::npos) return std::string();
    std::ifstream f(oFile, std::ios::binary);
    uint32_t iLines = 0;
    for (std::string s; std::getline(f, s); ) ++iLines;
    auto UserLine = [&]( unsigned long iGenerated )
    {
        const long i = long(iGenerated) - long(iFirstLine) + 1;
        return std::to_string(std::max(1L, std::min(i, long(std::max(iLines, 1u)))));
    };
    size_t i = iHead + sHead.size(), j = i;
    while (j < sMessage.size() && sMessage[j] >= '0' && sMessage[j] <= '9') ++j;
    if (j == i) return std::string();
    std::string sText = sMessage.substr(j);
    for (size_t k = 0; (k = sText.find("at line ", k)) != std::string::npos; )
    {
        size_t e = k + 8;
        while (e < sText.size() && sText[e] >= '0' && sText[e] <= '9') ++e;
        if (e == k + 8) { k = e; continue; }
        const std::string sLine = UserLine(std::stoul(sText.substr(k + 8, e - k - 8)));
        sText.replace(k + 8, e - k - 8, sLine);
        k += 8 + sLine.size();
    }
    while (!sText.empty() && (sText.back() == '\n' || sText.back() == '\r')) sText.pop_back();
    return oFile.string() + ":" + UserLine(std::stoul(sMessage.substr(i, j - i))) + sText;
}

struct CompileJob
{
    fs::path    oSource, oOutput;
    std::string sChunk;                                             // the chunk's name, which messages quote
};

// vlmluac --name <chunk> --output <out> <in> for every job at once (each a process of its own, its
// messages in <out>.err), then waited for. aMessages[i] is empty when job i compiled, else what the
// compiler said. False with sError when a compiler could not be started or waited for.
bool RunCompilers( const std::string &sCompiler, const std::vector<CompileJob> &aJobs, std::vector<std::string> &aMessages, std::string &sError )
{
    struct Running { pid_t iPid; fs::path oMessages; };
    std::vector<Running> aRunning;
    for (const CompileJob &j : aJobs)
    {
        const std::string sOut = j.oOutput.string(), sIn = j.oSource.string();
        const std::string sMessages = sOut + ".err";
        std::vector<char *> aArgs = { const_cast<char *>(sCompiler.c_str()), const_cast<char *>("--name"), const_cast<char *>(j.sChunk.c_str()),
                                      const_cast<char *>("--output"), const_cast<char *>(sOut.c_str()), const_cast<char *>(sIn.c_str()), nullptr };
        posix_spawn_file_actions_t oActions;
        posix_spawn_file_actions_init(&oActions);
        posix_spawn_file_actions_addopen(&oActions, 2, sMessages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t iPid = 0;
        const int iSpawn = ::posix_spawn(&iPid, sCompiler.c_str(), &oActions, nullptr, aArgs.data(), environ);
        posix_spawn_file_actions_destroy(&oActions);
        if (iSpawn != 0)
        {
            sError = "cannot start " + sCompiler;
            break;
        }
        aRunning.push_back({ iPid, sMessages });
    }
    // Every started compiler is waited for, also after a failure
    aMessages.assign(aJobs.size(), std::string());
    for (size_t k = 0; k < aRunning.size(); ++k)
    {
        const Running &r = aRunning[k];
        int iStatus = 0;
        pid_t iDone = 0;
        while ((iDone = ::waitpid(r.iPid, &iStatus, 0)) < 0 && errno == EINTR) { }
        std::string sMessages;
        ReadBinary(r.oMessages, sMessages);
        std::error_code e;
        fs::remove(r.oMessages, e);
        if (iDone < 0 && sError.empty()) sError = "cannot wait for " + sCompiler;
        if (iDone < 0 || (WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0)) continue;
        while (!sMessages.empty() && sMessages.back() == '\n') sMessages.pop_back();
        aMessages[k] = sMessages.empty() ? "no message" : sMessages;
    }
    return sError.empty();
}

// Every generated script compiled, and the user's body of each as a chunk of its own (aBodies),
// all at once. A body is compiled alone so that a block it leaves open at its end is named as the
// user wrote it: inside the generated function, the function's 'end' would close that block and
// the compiler would blame the function. A failure is reported with the user's file and line, the
// body's own message first.
bool Compile( const std::string &sCompiler, const std::vector<std::pair<fs::path, fs::path>> &aScripts, const BodySources &aBodies,
              const fs::path &oScratch, std::string &sError )
{
    std::vector<CompileJob> aJobs;
    std::map<std::string, size_t> aBodyJobs;                       // by script name
    for (const auto &[oSource, oOutput] : aScripts) aJobs.push_back({ oSource, oOutput, oSource.stem().string() });
    std::error_code e;
    for (const auto &[sScript, oBody] : aBodies)
        if (fs::is_regular_file(oBody.oFile, e))
        {
            aBodyJobs[sScript] = aJobs.size();
            aJobs.push_back({ oBody.oFile, oScratch / (sScript + ".lub"), sScript });
        }
    std::vector<std::string> aMessages;
    if (!RunCompilers(sCompiler, aJobs, aMessages, sError)) return false;
    for (size_t i = 0; i < aScripts.size(); ++i)
    {
        const std::string &sScript = aJobs[i].sChunk;
        const auto pBody = aBodies.find(sScript);
        const auto pAlone = aBodyJobs.find(sScript);
        std::string sFault;
        if (pAlone != aBodyJobs.end() && !aMessages[pAlone->second].empty())
        {
            const std::string &sMessage = aMessages[pAlone->second];
            const fs::path &oFile = aJobs[pAlone->second].oSource;
            sFault = UserMessage(sMessage, sScript, oFile, 1);
            if (sFault.empty()) sFault = "compiling " + oFile.string() + " failed: " + sMessage;
        }
        else if (!aMessages[i].empty())
        {
            if (pBody != aBodies.end()) sFault = UserMessage(aMessages[i], sScript, pBody->second.oFile, pBody->second.iFirstLine);
            if (sFault.empty()) sFault = "compiling " + aJobs[i].oSource.string() + " failed: " + aMessages[i];
        }
        if (!sFault.empty()) sError += (sError.empty() ? "" : "\n") + sFault;
    }
    return sError.empty();
}

// The HUD templates: every HUD/NAME.txt of the demo folder, built as the vlmhud tool builds them
bool AuthorHUD( const DemoPack::Options &o, const DemoModelManifest &oManifest, std::string &sError )
{
    // What the HUD's events may be sent to: the folder's user model and its handlers
    HUDTemplateText::EventTargets aTargets(1);
    aTargets[0].first = oManifest.sModel;
    for (const DemoModelManifest::Handler &h : oManifest.aHandlers) aTargets[0].second.push_back(h.sName);
    const fs::path oFolder = fs::path(o.sSources) / DemoPack::kHUDFolder;
    std::error_code e;
    if (!fs::exists(oFolder, e)) return true;
    std::vector<fs::path> aFiles;
    for (const fs::directory_entry &d : fs::directory_iterator(oFolder, e)) aFiles.push_back(d.path());
    std::sort(aFiles.begin(), aFiles.end());
    for (const fs::path &p : aFiles)
    {
        std::string sText, sFault;
        if (p.extension() != ".txt" || !fs::is_regular_file(p, e)) { sError = p.string() + ": unknown file (the HUD folder holds NAME.txt descriptions)"; return false; }
        if (!ReadBinary(p, sText)) { sError = "cannot read " + p.string(); return false; }
        if (!HUDTemplateText::Build(sText, o.sWorkFolder + "/", p.stem().string(), sFault, &aTargets))
        {
            sError = HUDTemplateText::InFile(p.string(), sFault);
            return false;
        }
    }
    return true;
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

    // The demo folder, read and checked before anything is written: every fault is reported
    DemoModelManifest oManifest;
    if (!o.bEmptyUserModel)
    {
        std::vector<std::string> aFaults;
        const fs::path oSources(o.sSources);
        if (!fs::is_directory(oSources, e)) aFaults.push_back(o.sSources + ": no such folder");
        else
        {
            std::vector<std::string> aUnknown;
            for (const fs::directory_entry &d : fs::directory_iterator(oSources, e))
                if (d.path().filename() != DemoPack::kUserModelFolder && d.path().filename() != DemoPack::kHUDFolder) aUnknown.push_back(d.path().string());
            std::sort(aUnknown.begin(), aUnknown.end());
            for (const std::string &s : aUnknown)
                aFaults.push_back(s + ": unknown file (the demo folder holds " + kUserModelFolder + "/ and " + kHUDFolder + "/)");
            oManifest.Read((oSources / kUserModelFolder).string(), aFaults);
        }
        for (const std::string &s : aFaults) sError += (sError.empty() ? "" : "\n") + s;
        if (!aFaults.empty()) return false;
    }

    for (const char *p : { "Games", "Resources/AIModels", "Resources/Scripts" }) fs::create_directories(oWork / p, e);
    if (e) { sError = "cannot create " + o.sWorkFolder; return false; }

    k.Init(Kernel::kModeAuthoring);
    k.SetWorkPath(String((oWork.string() + "/").c_str()));
    BodySources aBodies;
    bool bOk = Author(o, o.bEmptyUserModel ? nullptr : &oManifest, aBodies, sError);
    k.Shutdown();
    if (!bOk || (!o.bEmptyUserModel && !AuthorHUD(o, oManifest, sError))) return false;
    AlignBodyLines(oWork / "Resources/Scripts", aBodies);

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
    // The bodies compiled alone leave their byte code in a scratch folder, which the pack does not take
    const fs::path oScratch = oWork / "BodyChecks";
    fs::create_directories(oScratch, e);
    if (e) { sError = "cannot create " + oScratch.string(); return false; }
    const bool bCompiled = Compile(o.sCompiler, aJobs, aBodies, oScratch, sError);
    fs::remove_all(oScratch, e);
    if (!bCompiled) return false;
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
