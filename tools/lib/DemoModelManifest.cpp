/*
 * Reads the text manifest of an AI model and checks it against the folder it lies in. Read loads
 * the file, lets Parse fill the model's name, variables, states and handlers, and only then
 * compares the files they imply with those present. Both append messages to the caller's list and
 * go on where they can, so one run reports many faults. Their result tells whether this call added
 * any, whatever the list held before.
 */
#include "tools/lib/DemoModelManifest.h"

#include "EngineCore/HighLevel/AI/AIVariable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

using Corvane::EngineCore::AIVariable;
namespace fs = std::filesystem;

namespace Corvane { namespace Tools {

const char *const DemoModelManifest::kStateParts[3] = { "onEnter", "onLoop", "onLeave" };

// Help text for users that restates the rules Parse and Read apply, so a change to the statements,
// types or file names there has to be made here too.
const char *const DemoModelManifest::kFormat =
    "The model's manifest (model.txt, one statement a line; '#' starts a comment line):\n"
    "  model NAME                     the AI model's name (once)\n"
    "  variable NAME TYPE [VALUE]     TYPE: number string boolean table object hashtable xml;\n"
    "                                 VALUE, the initial one, for number (0), string (the rest of\n"
    "                                 the line, blanks kept; empty) and boolean (true or false)\n"
    "  state NAME [initial]           bodies in NAME.onEnter.lua, NAME.onLoop.lua, NAME.onLeave.lua\n"
    "                                 (each file optional); one state may be the initial one\n"
    "  handler NAME [PARAMETERS]      body in NAME.lua; PARAMETERS: names separated by commas\n"
    "Names are letters, digits and '_', not starting with a digit. Every other file of the folder\n"
    "is an error.\n";

namespace {

// Links the type words of the manifest to the engine's type values. The same words are spelled out
// in kFormat and in two messages of Parse, which a new type must also reach.
const std::map<std::string, uint8_t> kTypes = {
    { "number", AIVariable::eTypeNumber }, { "string", AIVariable::eTypeString }, { "boolean", AIVariable::eTypeBoolean },
    { "table", AIVariable::eTypeTable }, { "object", AIVariable::eTypeObject }, { "hashtable", AIVariable::eTypeHashTable },
    { "xml", AIVariable::eTypeXMLObject },
};

// Compares character ranges directly, so the outcome does not depend on the locale and letters
// beyond ASCII are refused. Names also become file names, and this rule keeps dots and slashes out
// of them.
bool IsName( const std::string &s )
{
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    return std::all_of(s.begin(), s.end(), []( char c ) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

// The words of a line, and the text after its first n words (blanks around it dropped)
std::vector<std::string> Words( const std::string &s )
{
    std::istringstream in(s);
    return std::vector<std::string>(std::istream_iterator<std::string>(in), std::istream_iterator<std::string>());
}

// Keeps the blanks inside the rest, which splitting into words would lose. For "variable hp number
// 10" and n = 3 the index passes 8, 11 and 18, then stops at 19, and the result is "10". If the
// line ends within the first n words, the result is empty.
std::string After( const std::string &s, size_t n )
{
    size_t i = 0;
    for (size_t k = 0; k < n; ++k)
    {
        i = s.find_first_not_of(" \t", i);
        i = i == std::string::npos ? s.size() : s.find_first_of(" \t", i);
        if (i == std::string::npos) return std::string();
    }
    i = s.find_first_not_of(" \t", i);
    if (i == std::string::npos) return std::string();
    return s.substr(i, s.find_last_not_of(" \t") + 1 - i);
}

} // namespace

// Goes through the text line by line; a faulty statement is reported and skipped, and the next
// line is read as usual. The results are added to the object's fields without emptying them first,
// so it expects a freshly made object.
bool DemoModelManifest::Parse( const std::string &sText, const std::string &sFile, std::vector<std::string> &aErrors )
{
    const size_t iErrors = aErrors.size();
    std::set<std::string> aItems, aVariableNames;                   // handlers and states share the model's names
    uint32_t iLine = 0, iModelLine = 0;
    std::istringstream in(sText);
    for (std::string s; std::getline(in, s); )
    {
        ++iLine;
        // The file is read in binary mode, so a Windows line end leaves a carriage return here.
        // Without this step it would become part of a string variable's value.
        if (!s.empty() && s.back() == '\r') s.pop_back();
        auto Fail = [&]( const std::string &sWhat ) { aErrors.push_back(sFile + ":" + std::to_string(iLine) + ": " + sWhat); };
        const std::vector<std::string> w = Words(s);
        // Only a '#' that starts the first word makes a comment; further along the line it is
        // ordinary text, as in a string value.
        if (w.empty() || w[0][0] == '#') continue;
        const std::string &k = w[0];
        // Shared check for the word after the keyword. It reports the fault itself, so callers
        // just move on to the next line.
        auto Named = [&]( const char *pWhat ) -> bool
        {
            if (w.size() < 2) { Fail(std::string("'") + k + "' needs " + pWhat + " name"); return false; }
            if (!IsName(w[1])) { Fail("'" + w[1] + "' is not a name (letters, digits and '_', not starting with a digit)"); return false; }
            return true;
        };
        if (k == "model")
        {
            if (!Named("the model's")) continue;
            if (w.size() > 2) { Fail("'model' takes one name"); continue; }
            if (iModelLine != 0) { Fail("a second 'model' (the first is on line " + std::to_string(iModelLine) + ")"); continue; }
            sModel = w[1];
            iModelLine = iLine;
        }
        else if (k == "variable")
        {
            if (!Named("a variable")) continue;
            if (w.size() < 3) { Fail("the variable '" + w[1] + "' needs a type: number string boolean table object hashtable xml"); continue; }
            const auto t = kTypes.find(w[2]);
            if (t == kTypes.end()) { Fail("unknown type '" + w[2] + "' (number string boolean table object hashtable xml)"); continue; }
            // Variables have a set of their own, so one may bear the same name as a state or
            // handler. The name is taken before the value is checked, so it counts as declared
            // even if the value is then refused.
            if (!aVariableNames.insert(w[1]).second) { Fail("the variable '" + w[1] + "' is declared twice"); continue; }
            Variable v;
            v.sName = w[1];
            v.iType = t->second;
            const std::string sValue = After(s, 3);
            if (v.iType == AIVariable::eTypeString) v.sText = sValue;
            else if (v.iType == AIVariable::eTypeNumber)
            {
                if (!sValue.empty())
                {
                    char *pEnd = nullptr;
                    v.fNumber = std::strtof(sValue.c_str(), &pEnd);
                    // The whole text must be used up and the result finite: "10x" stops at the x,
                    // while "inf", "nan" and an overflowing "1e99" fail the last test. An empty
                    // value skips this and leaves the default.
                    if (pEnd == sValue.c_str() || *pEnd != '\0' || !std::isfinite(v.fNumber)) { Fail("'" + sValue + "' is not a number"); continue; }
                }
            }
            else if (v.iType == AIVariable::eTypeBoolean)
            {
                if (sValue != "true" && sValue != "false" && !sValue.empty()) { Fail("'" + sValue + "' is not true or false"); continue; }
                v.bBoolean = sValue == "true";
            }
            else if (!sValue.empty()) { Fail("a variable of type " + w[2] + " takes no initial value"); continue; }
            aVariables.push_back(v);
        }
        else if (k == "state")
        {
            if (!Named("a state")) continue;
            if (w.size() > 3 || (w.size() == 3 && w[2] != "initial")) { Fail("'state' takes a name and, for the initial state, the word initial"); continue; }
            if (!aItems.insert(w[1]).second) { Fail("'" + w[1] + "' is declared twice"); continue; }
            if (w.size() == 3)
            {
                // An empty sInitialState means none chosen yet, which works because IsName never
                // lets an empty name through.
                if (!sInitialState.empty()) { Fail("a second initial state (the first is '" + sInitialState + "')"); continue; }
                sInitialState = w[1];
            }
            aStates.push_back({ w[1], iLine });
        }
        else if (k == "handler")
        {
            if (!Named("a handler")) continue;
            if (!aItems.insert(w[1]).second) { Fail("'" + w[1] + "' is declared twice"); continue; }
            Handler h{ w[1], std::string(), iLine };
            const std::string sList = After(s, 2);
            bool bOk = true;
            // Takes one piece between commas per round. "a, b" gives a, then b, and is stored as
            // "a, b" whatever the blanks were. An empty piece has no word, so "a,,b" and a
            // trailing comma are refused; an empty list skips the loop.
            for (size_t i = 0; !sList.empty() && bOk; )
            {
                const size_t j = std::min(sList.find(',', i), sList.size());
                const std::vector<std::string> p = Words(sList.substr(i, j - i));
                if (p.size() != 1 || !IsName(p[0])) { Fail("the parameters of '" + w[1] + "' are not names separated by commas"); bOk = false; break; }
                h.sParameters += (h.sParameters.empty() ? "" : ", ") + p[0];
                if (j == sList.size()) break;
                i = j + 1;
            }
            if (bOk) aHandlers.push_back(h);
        }
        else Fail("unknown statement '" + k + "' (model, variable, state, handler)");
    }
    // Has no line number, as it concerns the whole file. It also appears when a model line was
    // present but refused.
    if (iModelLine == 0) aErrors.push_back(sFile + ": no 'model NAME' line");
    return aErrors.size() == iErrors;
}

bool DemoModelManifest::Read( const std::string &sFolder, std::vector<std::string> &aErrors )
{
    const size_t iErrors = aErrors.size();
    const fs::path oFolder(sFolder), oManifest = oFolder / kFileName;
    std::ifstream f(oManifest, std::ios::binary);
    if (!f)
    {
        aErrors.push_back(oManifest.string() + ": missing (the model's manifest: its name, variables, states and handlers)");
        return false;
    }
    const std::string sText((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Stops here on a faulty manifest: with names missing, the check below would blame files that
    // belong to the refused statements.
    if (!Parse(sText, oManifest.string(), aErrors)) return false;

    // The files the manifest names: handlers' required, states' optional
    std::map<std::string, bool> aNamed = { { kFileName, false } };
    for (const Handler &h : aHandlers)
    {
        aNamed[h.sName + ".lua"] = true;
        if (!fs::is_regular_file(oFolder / (h.sName + ".lua")))
            aErrors.push_back(oManifest.string() + ":" + std::to_string(h.iLine) + ": the handler '" + h.sName + "' has no body: " +
                              h.sName + ".lua is missing from this folder");
    }
    // These names are entered without looking for the files, so a missing part is no error and a
    // present one is not reported as unknown.
    for (const State &s : aStates)
        for (const char *p : kStateParts) aNamed[s.sName + "." + p + ".lua"] = false;
    std::error_code e;
    std::vector<std::string> aUnknown;
    // If the folder cannot be opened, the iterator starts at its end and e is set, which is
    // reported after the loop. A subfolder is unknown even if it bears an expected name.
    for (const fs::directory_entry &d : fs::directory_iterator(oFolder, e))
        if (aNamed.count(d.path().filename().string()) == 0 || !d.is_regular_file()) aUnknown.push_back(d.path().string());
    if (e) aErrors.push_back(sFolder + ": cannot be listed");
    // Directory order is unspecified; sorting gives the same messages in the same order on each
    // run.
    std::sort(aUnknown.begin(), aUnknown.end());
    for (const std::string &s : aUnknown)
        aErrors.push_back(s + (fs::path(s).extension() == ".lua" ? ": a Lua file that " + oManifest.string() + " does not name (no such handler or state)"
                                                                 : ": unknown file (the folder holds " + std::string(kFileName) + " and the Lua files it names)"));
    return aErrors.size() == iErrors;
}

}} // namespace Corvane::Tools
