#pragma once
// The strict reading of a scene description (the XML that vlmscene takes) before anything is
// built: well-formed XML, known elements where they may stand, known attributes, and values that
// parse as their kind. The first fault is reported with its line, its element and its attribute.

#include <string>

namespace Corvane { namespace Tools {

class SceneDescriptionCheck
{
public:
    // False with "line N: ..." in sError at the first fault
    static bool Check( const std::string &sXML, std::string &sError );
};

}} // namespace Corvane::Tools
