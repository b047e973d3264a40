/*
 * Validates scene XML by streaming it through expat against a fixed table of elements, allowed
 * parents and attribute kinds. Check creates the parser and hands it a Reader, whose address comes
 * back to the three callbacks as their user data. Start looks the element up and pushes its name
 * and OnEnd pops it, so the top of aOpen is the parent of the next element. The first fault is
 * stored in the Reader and stops the parser, and Check then copies it out. SceneWriter::Build
 * relies on this having passed before it starts the engine.
 */
#include "tools/lib/SceneDescriptionCheck.h"

#include <expat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Corvane { namespace Tools {

namespace {

// Parses decides what a value of a kind may look like and KindText words the complaint, so a new
// kind needs a case in both; without one the default accepts any value as text.
enum Kind { kText, kNumber, kTwoNumbers, kThreeNumbers, kColor, kIdentifier, kCount, kSwitch, kLightType };

struct Attribute    { const char *pName; Kind eKind; };
struct Element      { const char *pName; const char *pParents; std::vector<Attribute> aAttributes; };

// Parents are listed between blanks; the root has none
const std::vector<Attribute> kObject = { { "id", kIdentifier }, { "tag", kText }, { "model", kText },
                                         { "position", kThreeNumbers }, { "angles", kThreeNumbers }, { "scale", kThreeNumbers } };
const char kObjectParents[] = " scene group model ";

std::vector<Attribute> WithObjectAttributes( std::vector<Attribute> aMore )
{
    aMore.insert(aMore.begin(), kObject.begin(), kObject.end());
    return aMore;
}

const std::vector<Element> &Elements( )
{
    // Built on the first call rather than at program start, since WithObjectAttributes copies
    // kObject, which must have been constructed by then.
    static const std::vector<Element> a = {
        { "scene", "", { { "name", kText } } },
        { "settings", " scene ", { { "fogDensity", kNumber }, { "fogColor", kColor }, { "ambientColor", kColor },
                                   { "backgroundColor", kColor }, { "shadowAmbientColor", kColor }, { "skyBoxColor", kColor },
                                   { "gamma", kNumber }, { "contrast", kNumber }, { "bloomExposure", kNumber },
                                   { "bloomThreshold", kNumber } } },
        { "background", " scene ", { { "texture", kText } } },
        { "skybox", " scene ", { { "negx", kText }, { "negy", kText }, { "negz", kText }, { "posx", kText },
                                 { "posy", kText }, { "posz", kText } } },
        { "model", " scene ", { { "name", kText } } },
        { "dummy", kObjectParents, WithObjectAttributes({ }) },
        { "camera", kObjectParents, WithObjectAttributes({ { "fov", kNumber }, { "active", kSwitch } }) },
        { "light", kObjectParents, WithObjectAttributes({ { "type", kLightType }, { "color", kColor } }) },
        { "group", kObjectParents, WithObjectAttributes({ }) },
        { "terrain", " scene ", { { "chunks", kTwoNumbers }, { "width", kNumber }, { "vertices", kNumber },
                                  { "relief", kNumber }, { "origin", kThreeNumbers }, { "slope", kTwoNumbers },
                                  { "maps", kText } } },
        { "grass", " terrain ", { { "texture", kText }, { "count", kCount }, { "size", kTwoNumbers },
                                  { "viewDistance", kNumber }, { "color", kColor } } },
        { "vegetation", " terrain ", { { "model", kText }, { "count", kCount }, { "size", kTwoNumbers },
                                       { "viewDistance", kNumber }, { "color", kColor } } },
    };
    return a;
}

const char *KindText( Kind e )
{
    switch (e)
    {
    case kNumber:           return "a number";
    case kTwoNumbers:       return "two numbers separated by blanks";
    case kThreeNumbers:     return "three numbers separated by blanks";
    case kColor:            return "a colour 0xRRGGBBAA";
    case kIdentifier:       return "a whole number from 0";
    case kCount:            return "a whole number from 0 to 4096";
    case kSwitch:           return "true or false";
    case kLightType:        return "point or directional";
    default:                return "a text";
    }
}

bool IsBlank( char c ) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Each number but the last must be followed by a blank and nothing may follow the last, so "1,2"
// and "1 2 3" both fail as two numbers. ERANGE refuses values outside a float's range such as
// 1e50, and isfinite refuses inf and nan, which strtof itself would take.
bool Numbers( const char *p, int n )
{
    for (int i = 0; i < n; ++i)
    {
        while (IsBlank(*p)) ++p;
        char *pEnd = nullptr;
        errno = 0;
        const float f = std::strtof(p, &pEnd);
        if (pEnd == p || errno == ERANGE || !std::isfinite(f)) return false;
        p = pEnd;
        if (i + 1 < n && !IsBlank(*p)) return false;
    }
    while (IsBlank(*p)) ++p;
    return *p == 0;
}

bool Whole( const char *p, unsigned long iMax, int iBase )
{
    // Asking for a leading digit shuts out the blanks and signs that strtoul would skip; "-1"
    // would otherwise wrap to a huge value.
    if (*p < '0' || *p > '9') return false;
    char *pEnd = nullptr;
    errno = 0;
    // Base 0 lets a colour be hexadecimal, decimal or, after a leading 0, octal. "0x" alone fails
    // because parsing stops at the x. The ERANGE test matters where unsigned long has 32 bits: an
    // overflow then returns 0xFFFFFFFF, which is within the colour limit.
    const unsigned long v = std::strtoul(p, &pEnd, iBase);
    return pEnd != p && *pEnd == 0 && errno != ERANGE && v <= iMax;
}

bool Parses( const char *p, Kind e )
{
    switch (e)
    {
    case kNumber:           return Numbers(p, 1);
    case kTwoNumbers:       return Numbers(p, 2);
    case kThreeNumbers:     return Numbers(p, 3);
    case kColor:            return Whole(p, 0xFFFFFFFFul, 0);
    case kIdentifier:       return Whole(p, INT_MAX, 10);
    case kCount:            return Whole(p, 4096, 10);
    case kSwitch:           return std::strcmp(p, "true") == 0 || std::strcmp(p, "false") == 0;
    case kLightType:        return std::strcmp(p, "point") == 0 || std::strcmp(p, "directional") == 0;
    default:                return true;
    }
}

struct Reader
{
    XML_Parser                  p           = nullptr;
    std::string                 sError;
    std::vector<std::string>    aOpen;                              // elements open, outermost first

    void Fail( const std::string &s )
    {
        // expat may still deliver a few callbacks after a stop, such as the end of an empty
        // element, so a later complaint must not replace the first.
        if (!sError.empty()) return;
        sError = "line " + std::to_string(XML_GetCurrentLineNumber(p)) + ": " + s;
        XML_StopParser(p, XML_FALSE);
    }

    void Start( const char *pName, const char **aAttributes )
    {
        const std::string sParent = aOpen.empty() ? std::string() : aOpen.back();
        const Element *pElement = nullptr;
        for (const Element &e : Elements()) if (std::strcmp(e.pName, pName) == 0) pElement = &e;
        const std::string sWhere = sParent.empty() ? std::string("as the root") : "in <" + sParent + ">";
        if (pElement == nullptr) return Fail("unknown element <" + std::string(pName) + "> " + sWhere);
        // The root needs an empty parent list. Elsewhere the parent is searched with a blank on
        // each side, so it matches as a whole name; a scene inside a scene looks for " scene " in
        // an empty list and is refused.
        const bool bPlace = sParent.empty() ? pElement->pParents[0] == 0
                                            : std::strstr(pElement->pParents, (" " + sParent + " ").c_str()) != nullptr;
        if (!bPlace) return Fail("element <" + std::string(pName) + "> cannot stand " + sWhere);
        // expat passes names and values in turn, ended by a null, and refuses a repeated attribute
        // itself as malformed XML.
        for (const char **a = aAttributes; a[0] != nullptr; a += 2)
        {
            const Attribute *pAttribute = nullptr;
            for (const Attribute &o : pElement->aAttributes) if (std::strcmp(o.pName, a[0]) == 0) pAttribute = &o;
            if (pAttribute == nullptr) return Fail("<" + std::string(pName) + ">: unknown attribute " + a[0]);
            if (!Parses(a[1], pAttribute->eKind))
                return Fail("<" + std::string(pName) + "> " + a[0] + "=\"" + a[1] + "\": not " + KindText(pAttribute->eKind));
        }
        aOpen.push_back(pName);
    }

    void Text( const char *p, int n )
    {
        for (int i = 0; i < n; ++i)
            if (!IsBlank(p[i])) return Fail("text inside <" + (aOpen.empty() ? std::string("?") : aOpen.back()) + ">: only elements and blanks may stand there");
    }
};

void XMLCALL OnStart( void *pUser, const XML_Char *pName, const XML_Char **aAttributes )
{
    static_cast<Reader *>(pUser)->Start(pName, aAttributes);
}

void XMLCALL OnEnd( void *pUser, const XML_Char * )
{
    Reader &r = *static_cast<Reader *>(pUser);
    // The end of a refused empty root can still arrive although Start pushed nothing, so the stack
    // may be empty here.
    if (!r.aOpen.empty()) r.aOpen.pop_back();
}

void XMLCALL OnText( void *pUser, const XML_Char *p, int n )
{
    static_cast<Reader *>(pUser)->Text(p, n);
}

} // namespace

bool SceneDescriptionCheck::Check( const std::string &sXML, std::string &sError )
{
    sError.clear();
    // XML_Parse takes the length as an int, so a larger text could not be passed in one call.
    if (sXML.size() > size_t(INT_MAX)) { sError = "the description is too large"; return false; }
    Reader r;
    r.p = XML_ParserCreate(nullptr);
    if (r.p == nullptr) { sError = "out of memory"; return false; }
    XML_SetUserData(r.p, &r);
    XML_SetElementHandler(r.p, OnStart, OnEnd);
    XML_SetCharacterDataHandler(r.p, OnText);
    const XML_Status e = XML_Parse(r.p, sXML.data(), int(sXML.size()), XML_TRUE);
    // A stop from Fail also makes XML_Parse return an error, so expat's own message is used just
    // when the Reader has none.
    if (e == XML_STATUS_ERROR && r.sError.empty())
        r.sError = "line " + std::to_string(XML_GetCurrentLineNumber(r.p)) + ": malformed XML: " + XML_ErrorString(XML_GetErrorCode(r.p));
    XML_ParserFree(r.p);
    sError = r.sError;
    return sError.empty();
}

}} // namespace Corvane::Tools
