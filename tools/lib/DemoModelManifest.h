#pragma once
// The manifest of the demo's user AI model ("model.txt", beside the model's Lua files): the model's
// name, its variables (name, type, initial value), its states and its handlers. Read like any
// outside input: every fault is reported as "FILE:LINE: what" and nothing is built from a manifest
// with faults. The folder is checked against it: each handler's Lua file must be there, and a file
// the manifest does not name is an error (an extra handler file is not silently dropped).

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane { namespace Tools {

class DemoModelManifest
{
public:
    static constexpr const char *kFileName = "model.txt";
    static const char *const kFormat;                               // the format, for the tool's help

    struct Variable
    {
        std::string sName;
        uint8_t     iType       = 0;                                // AIVariable's type numbers
        std::string sText;                                          // a string's initial value
        float       fNumber     = 0.0f;
        bool        bBoolean    = false;
    };
    struct State
    {
        std::string sName;
        uint32_t    iLine       = 0;
    };
    struct Handler
    {
        std::string sName;
        std::string sParameters;                                    // "a, b" (blanks normalised)
        uint32_t    iLine       = 0;
    };

    std::string             sModel;
    std::vector<Variable>   aVariables;
    std::vector<State>      aStates;
    std::string             sInitialState;                          // empty: none
    std::vector<Handler>    aHandlers;

    // The three bodies of a state, in this order, each in "<state>.<part>.lua" (optional files)
    static const char *const kStateParts[3];

    // Parses the text of the manifest sFile (sFile names it in the messages). False with one message
    // a line in aErrors.
    bool    Parse           ( const std::string &sText, const std::string &sFile, std::vector<std::string> &aErrors );
    // Reads sFolder/model.txt and parses it, then checks the folder: a handler's file missing is an
    // error at the handler's line of the manifest, a file that is neither the manifest nor a body it
    // names an error naming that file.
    bool    Read            ( const std::string &sFolder, std::vector<std::string> &aErrors );
};

}} // namespace Corvane::Tools
