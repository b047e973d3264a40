/*
 * Turns a line-based text description into a HUD template file and checks the command lines that
 * its actions hold. Build starts the kernel, creates the template and hands the text to a Builder,
 * which splits it line by line and applies each statement to the template, to the open component
 * or to the open action. The first fault ends the run, and the template is saved only when the
 * whole text has been read. Command lines go through one shared reader, used both for their form
 * and for the names that a user event is sent to. Faults come back as text with a line number,
 * which InFile joins to a file name.
 */
#include "tools/lib/HUDTemplateText.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTemplate.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

namespace Corvane { namespace Tools {

using namespace EngineCore;
typedef HUDTemplate::ElementDesc Desc;

// Adjacent literals join into one string, so each piece has to end its own line with \n. The
// keywords are spelled out again in Statement and Field: a keyword added or renamed there needs
// the same change here, since nothing ties the two together.
const char *const HUDTemplateText::kFormat =
    "Description (one statement a line; '#' starts a comment line; words are separated by blanks,\n"
    "the last value of a line may hold blanks; colours are 0xRRGGBBAA):\n"
    "  initial TAG                        the action that instantiation calls last\n"
    "  element TAG KIND                   KIND: container button list label picture edit movie progress\n"
    "                                     slider rendermap pixelmap check; the lines below set its fields\n"
    "    parent TAG | origin N | position X Y | size X Y | rotation R | opacity N | fill N | blend N\n"
    "    shape N | zorder N | roundness F | background C | foreground C | border C | image NAME\n"
    "    imageoffset X Y | imagescale X Y | wrap U V | visible B | active B | aspectinvariant B\n"
    "    antialiased B | ignoredbymouse B | nearestpixels B | ongainfocus TAG | onlosefocus TAG\n"
    "    onmouseenter TAG | onmouseleave TAG\n"
    "    text kinds (button, list, label, edit, check): text T | textheight F | letterspacing F\n"
    "    linespacing F | case N | encoding N | direction N | align H V | font NAME\n"
    "    button: onclick TAG | onclicked TAG      edit: secure B | onchanged TAG\n"
    "    check: checkflags N | onchecked TAG | onunchecked TAG | checkedicon NAME | uncheckedicon NAME\n"
    "    progress: value N | progresstype N       slider: slidertype N | range MIN MAX | value N\n"
    "    onchanged TAG | thumb NAME               movie: movie NAME   rendermap: map NAME   pixelmap: map NAME\n"
    "    list: listflags N | margins L R | itemsheight F | onselectionchanged TAG | scrollbar W H\n"
    "    itemscolors ODD EVEN SELECTED TEXTSELECTED | scrollbarcolors BACKGROUND FOREGROUND ARROW\n"
    "  action TAG                         the lines below are its commands, one a line:\n"
    "    line COMMAND | note TEXT\n"
    "    COMMAND is written with nothing between its items: the command's code <CODE>, then each\n"
    "    argument as <TYPE,LENGTH>VALUE, LENGTH the number of characters of VALUE. TYPE: 1 number,\n"
    "    2 text, 3 boolean (0 or 1), 4 component tag, 5 timer tag, 6 action tag, 7 number, 8 run-time\n"
    "    value (13 the current user, 5 its main object, 6 its main camera). For example\n"
    "      line <23><8,2>13<2,6>MyUser<2,9>onDropBox\n"
    "    (command 23) sends the event onDropBox to the current user's AI model MyUser, a name of 6\n"
    "    characters. A line whose lengths leave characters unread or run past its end is refused,\n"
    "    with the length to write.\n"
    "  timer TAG PERIOD [ONTICK]          period in milliseconds\n"
    "Booleans are true or false; NAME is a resource name as the template stores it.\n"
    "Coordinates: a top-level component's position and size are in the viewport's space, x and y from\n"
    "-1 to 1 across it (y up, 0 0 the centre); inside a container they are in the container's space,\n"
    "the same way. position places the point that origin names (0 centre, 1 left, 2 right, 3 top,\n"
    "4 bottom, 5 top left, 6 top right, 7 bottom left, 8 bottom right); size is the whole width and\n"
    "height (2 2 covers the parent); rotation is in radians; opacity runs from 0 (transparent) to 255.\n"
    "Defaults: every field not given is 0, false or empty, so a component starts invisible, inactive,\n"
    "with opacity 0 and size 0 0, and shows nothing. To make one show, give it at least:\n"
    "    visible true | opacity 255 | size W H | and something to draw: a background colour whose\n"
    "    alpha is above 0, an image, or a text (with its font); active true lets it take input.\n";

namespace {

// Maps the KIND word of an element statement to the type given to CreateElement. Field later
// chooses by that same type, so a kind added here is accepted at once, but takes only the common
// fields until Field has entries for it.
const std::map<std::string, uint8_t> kKinds = {
    { "container", HUDElement::kComponentTypeContainer }, { "button", HUDElement::kComponentTypeButton },
    { "list", HUDElement::kComponentTypeList }, { "label", HUDElement::kComponentTypeLabel },
    { "picture", HUDElement::kComponentTypePicture }, { "edit", HUDElement::kComponentTypeEdit },
    { "movie", HUDElement::kComponentTypeMovie }, { "progress", HUDElement::kComponentTypeProgress },
    { "slider", HUDElement::kComponentTypeSlider }, { "rendermap", HUDElement::kComponentTypeRenderMap },
    { "pixelmap", HUDElement::kComponentTypePixelMap }, { "check", HUDElement::kComponentTypeCheck },
};

// One statement: its words, and the text after the keyword for values that may hold blanks
struct Line
{
    // Split at white space; the keyword is word 0. Statements with a fixed number of values use
    // these.
    std::vector<std::string> aWords;
    // Keeps the blanks inside the value as typed, which command lines, notes and texts need. Empty
    // when only the keyword is there.
    std::string sRest;
};

// Reads the line twice: once into words, once for the raw text after the keyword. For example
// "text Hello  you" gives the words text, Hello and you, and a rest of "Hello  you" with both
// blanks kept.
Line Split( const std::string &s )
{
    Line o;
    std::istringstream in(s);
    std::string w;
    while (in >> w) o.aWords.push_back(w);
    // On a blank line iKey is npos; a search that starts at npos finds nothing, so iAfter and
    // iValue become npos as well and the rest stays empty.
    const size_t iKey = s.find_first_not_of(" \t");
    const size_t iAfter = s.find_first_of(" \t", iKey);
    const size_t iValue = iAfter == std::string::npos ? std::string::npos : s.find_first_not_of(" \t", iAfter);
    if (iValue != std::string::npos)
    {
        // Trailing blanks and the carriage return of a CRLF file are cut from the end, so a value
        // cannot end in a blank. A keyword followed by blanks alone gives an empty rest.
        o.sRest = s.substr(iValue);
        while (!o.sRest.empty() && (o.sRest.back() == ' ' || o.sRest.back() == '\t' || o.sRest.back() == '\r')) o.sRest.pop_back();
    }
    return o;
}

// A short excerpt of a command line for a message
std::string Excerpt( const std::string &s )
{
    // The result never exceeds 40 characters: one of 41 is cut to 37 and gets three dots.
    return s.size() <= 40 ? s : s.substr(0, 37) + "...";
}

// The end of the digits at s[i], which give v (at most 9 digits count: more make no sense here)
size_t Digits( const std::string &s, size_t i, uint64_t &v )
{
    // No digit at all gives 0 and returns i unchanged; callers compare the returned index with the
    // start to tell that apart from a written 0.
    v = 0;
    // Once v has reached 1000000000 further digits are passed over without being added, so v
    // cannot overflow while the index still moves past them. For example 12345678901 gives
    // 1234567890 and the index after all eleven digits.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v < 1000000000u ? v * 10u + uint64_t(s[i] - '0') : v;
    return i;
}

// Where the next argument header written the plain way (<DIGITS,DIGITS>) starts, from i on; the
// end of the line when none does. Only gives the length that a faulty value most likely has.
size_t NextPlainHeader( const std::string &s, size_t i )
{
    // Only receives the numbers that Digits insists on giving; this search needs just the
    // positions.
    uint64_t v;
    for (; i < s.size(); ++i)
    {
        // A '<' that opens no complete header is taken as part of the value and the search goes on
        // behind it. In "a<b<2,1>x" the first '<' has no digits after it, so the result is 3, the
        // start of <2,1>.
        if (s[i] != '<') continue;
        const size_t iComma = Digits(s, i + 1, v);
        if (iComma == i + 1 || iComma >= s.size() || s[iComma] != ',') continue;
        const size_t iClose = Digits(s, iComma + 1, v);
        if (iClose != iComma + 1 && iClose < s.size() && s[iClose] == '>') return i;
    }
    return s.size();
}

// Applies the statements of one description to a template that it does not own. It remembers which
// component or action is open, as the lines below a header belong to it. The unnamed namespace
// keeps it apart from the class of the same name in DemoScene.cpp.
class Builder
{
public:
    Builder( HUDTemplate *p, const HUDTemplateText::EventTargets *pTargets, std::string &sError ) : pTemplate(p), pTargets(pTargets), sError(sError) { }

    // Stops at the first false, with the reason already in sError. What was applied up to then
    // stays in the template, so the caller must not save it after a failure.
    bool Run( const std::string &sText )
    {
        std::istringstream in(sText);
        std::string s;
        while (std::getline(in, s))
        {
            // Counted before any test, so numbers start at 1 and blank and comment lines count
            // too, matching what an editor shows.
            ++iLine;
            // The strings are handed on through c_str(), where a zero byte would end them early
            // and drop the remainder.
            if (s.find('\0') != std::string::npos) return Fail("a zero byte");
            const Line o = Split(s);
            // A word read with >> is never empty, so its first character can be looked at once the
            // list is known to hold one.
            if (o.aWords.empty() || o.aWords[0][0] == '#') continue;
            if (!Statement(o)) return false;
        }
        return true;
    }

    // Gives false so that callers can report and leave in one return. InFile relies on the exact
    // start "line N:" to build its file position.
    bool Fail( const std::string &s )
    {
        sError = "line " + std::to_string(iLine) + ": " + s;
        return false;
    }

private:
    // The header keywords are tested before the open component or action, so they start a new item
    // wherever they stand. At most one of pElement and pAction is set: opening one clears the
    // other, and a timer clears both because it has no lines below it. The initial statement
    // leaves both as they are.
    bool Statement( const Line &o )
    {
        const std::string &k = o.aWords[0];
        // Count is given the number of words with the keyword included, so 2 means one value. The
        // comma expression turns the call into true, and it runs only when the count fits.
        if (k == "initial") return Count(o, 2) && (pTemplate->SetInitialAction(String(o.aWords[1].c_str())), true);
        if (k == "element")
        {
            if (!Count(o, 3)) return false;
            auto it = kKinds.find(o.aWords[2]);
            if (it == kKinds.end()) return Fail("unknown component kind '" + o.aWords[2] + "'");
            // A null result is taken to mean that the tag exists already. On success the fields on
            // the lines that follow are written straight into this description.
            pElement = pTemplate->CreateElement(String(o.aWords[1].c_str()), it->second);
            pAction = nullptr;
            return pElement ? true : Fail("the component tag '" + o.aWords[1] + "' is used twice");
        }
        if (k == "action")
        {
            if (!Count(o, 2)) return false;
            pAction = pTemplate->CreateAction(String(o.aWords[1].c_str()));
            pElement = nullptr;
            return pAction ? true : Fail("the action tag '" + o.aWords[1] + "' is used twice");
        }
        if (k == "timer")
        {
            if (o.aWords.size() != 3 && o.aWords.size() != 4) return Fail("timer takes a tag, a period and an optional action tag");
            uint32_t iPeriod = 0;
            // The period is read before the timer is created, so a bad number leaves no
            // half-filled timer in the template.
            if (!Unsigned(o.aWords[2], 0xFFFFFFFFu, iPeriod)) return false;
            HUDTemplate::TimerDesc *p = pTemplate->CreateTimer(String(o.aWords[1].c_str()));
            if (p == nullptr) return Fail("the timer tag '" + o.aWords[1] + "' is used twice");
            p->iPeriod = iPeriod;
            if (o.aWords.size() == 4) p->sOnTickAction = o.aWords[3].c_str();
            pElement = nullptr;
            pAction = nullptr;
            return true;
        }
        if (pAction)
        {
            if (k == "line")
            {
                // The raw rest is used rather than the words, because values inside a command may
                // hold blanks and their lengths count every character.
                if (o.sRest.empty()) return Fail("an empty command line");
                std::string sFault;
                // The form is checked while the line number is at hand: instantiation would
                // silently drop the rest of a malformed line, and the mistake would show only as
                // an action that does too little.
                if (!HUDTemplateText::CheckCommandLine(o.sRest, sFault)) return Fail(sFault);
                // Without a list of targets the names in events pass unchecked; the form has been
                // checked either way.
                if (pTargets && !HUDTemplateText::CheckEventTarget(o.sRest, *pTargets, sFault)) return Fail(sFault);
                // Tested before adding, so an action holds at most kMaxFileEntries lines.
                if (pAction->aLines.GetCount() >= HUDTemplate::kMaxFileEntries) return Fail("too many lines in one action");
                pAction->aLines.Add(String(o.sRest.c_str()));
                return true;
            }
            // A second note in the same action replaces the first, and a note without text empties
            // it.
            if (k == "note") { pAction->sNote = o.sRest.c_str(); return true; }
            return Fail("unknown action statement '" + k + "'");
        }
        if (pElement) return Field(o);
        return Fail("'" + k + "' outside a component");
    }

    // Works in two steps: it first points at the members that belong to the component's kind, then
    // looks the keyword up in a table of small functions and runs the one that matches. A known
    // keyword on the wrong kind ends in Other, an unknown one in its own message.
    bool Field( const Line &o )
    {
        Desc &d = *pElement;
        const std::string &k = o.aWords[0];
        const uint8_t t = d.iType;
        const bool bText = t == HUDElement::kComponentTypeButton || t == HUDElement::kComponentTypeList || t == HUDElement::kComponentTypeLabel ||
                           t == HUDElement::kComponentTypeEdit || t == HUDElement::kComponentTypeCheck;
        // The text fields of the component's own kind
        String *pText = t == HUDElement::kComponentTypeButton ? &d.sButtonText : t == HUDElement::kComponentTypeLabel ? &d.sLabelText
                      : t == HUDElement::kComponentTypeEdit ? &d.sEditText : t == HUDElement::kComponentTypeCheck ? &d.sCheckText : nullptr;
        // The text fields exist once per kind under different names. These pointers let one table
        // entry serve all text kinds: floats are height, letter spacing and line spacing; bytes
        // are case, encoding, direction, and horizontal and vertical alignment. An entry left null
        // means the kind has no such field.
        float *pTextFloats[3] = { };
        uint8_t *pTextBytes[5] = { };
        // kSlotCount stands for no font slot. The font entry tests bText before it uses eFont, and
        // each kind that bText covers sets it in the switch.
        Desc::ResourceSlot eFont = Desc::kSlotCount;
        switch (t)
        {
        case HUDElement::kComponentTypeButton:
            pTextFloats[0] = &d.fButtonTextHeight; pTextFloats[1] = &d.fButtonTextLetterSpacing; pTextFloats[2] = &d.fButtonTextLineSpacing;
            pTextBytes[0] = &d.iButtonTextCase; pTextBytes[1] = &d.iButtonTextEncoding; pTextBytes[2] = &d.iButtonTextDirection;
            pTextBytes[3] = &d.iButtonTextHAlign; pTextBytes[4] = &d.iButtonTextVAlign; eFont = Desc::kSlotButtonFont; break;
        case HUDElement::kComponentTypeLabel:
            pTextFloats[0] = &d.fLabelTextHeight; pTextFloats[1] = &d.fLabelTextLetterSpacing; pTextFloats[2] = &d.fLabelTextLineSpacing;
            pTextBytes[0] = &d.iLabelTextCase; pTextBytes[1] = &d.iLabelTextEncoding; pTextBytes[2] = &d.iLabelTextDirection;
            pTextBytes[3] = &d.iLabelTextHAlign; pTextBytes[4] = &d.iLabelTextVAlign; eFont = Desc::kSlotLabelFont; break;
        case HUDElement::kComponentTypeEdit:
            pTextFloats[0] = &d.fEditTextHeight; pTextFloats[1] = &d.fEditTextLetterSpacing; pTextFloats[2] = &d.fEditTextLineSpacing;
            pTextBytes[0] = &d.iEditTextCase; pTextBytes[1] = &d.iEditTextEncoding; pTextBytes[2] = &d.iEditTextDirection;
            pTextBytes[3] = &d.iEditTextHAlign; pTextBytes[4] = &d.iEditTextVAlign; eFont = Desc::kSlotEditFont; break;
        case HUDElement::kComponentTypeCheck:
            pTextFloats[0] = &d.fCheckTextHeight; pTextFloats[1] = &d.fCheckTextLetterSpacing; pTextFloats[2] = &d.fCheckTextLineSpacing;
            pTextBytes[0] = &d.iCheckTextCase; pTextBytes[1] = &d.iCheckTextEncoding; pTextBytes[2] = &d.iCheckTextDirection;
            pTextBytes[3] = &d.iCheckTextHAlign; pTextBytes[4] = &d.iCheckTextVAlign; eFont = Desc::kSlotCheckFont; break;
        // A list leaves the two alignment entries null, which is what the align entry tests
        // instead of bText.
        case HUDElement::kComponentTypeList:
            pTextFloats[0] = &d.fListTextHeight; pTextFloats[1] = &d.fListTextLetterSpacing; pTextFloats[2] = &d.fListTextLineSpacing;
            pTextBytes[0] = &d.iListTextCase; pTextBytes[1] = &d.iListTextEncoding; pTextBytes[2] = &d.iListTextDirection;
            eFont = Desc::kSlotListFont; break;
        default: break;
        }
        // Kind-specific action tags
        String *pOnChanged = t == HUDElement::kComponentTypeEdit ? &d.sEditOnChangedAction : t == HUDElement::kComponentTypeSlider ? &d.sSliderOnChangedAction : nullptr;

        // The table is built anew for each field line because its functions capture this call's
        // locals by reference. It must not be made static or outlive the call, or they would point
        // at a component that is no longer the current one.
        const std::map<std::string, std::function<bool()>> aFields = {
            { "parent",         [&] { return Tag(o, d.sParentTag); } },
            { "origin",         [&] { return Byte(o, d.iOrigin); } },
            { "position",       [&] { return Vec(o, d.vPosition); } },
            { "size",           [&] { return Vec(o, d.vSize); } },
            { "rotation",       [&] { return Floats(o, { &d.fRotation }); } },
            { "opacity",        [&] { return Byte(o, d.iOpacity); } },
            { "fill",           [&] { return Byte(o, d.iFillMode); } },
            { "blend",          [&] { return Byte(o, d.iBlendMode); } },
            { "shape",          [&] { return Byte(o, d.iShapeType); } },
            { "zorder",         [&] { return Byte(o, d.iZOrder); } },
            { "roundness",      [&] { return Floats(o, { &d.fShapeRoundRectangleFactor }); } },
            { "background",     [&] { return Colors(o, { &d.oBackgroundColor }); } },
            { "foreground",     [&] { return Colors(o, { &d.oForegroundColor }); } },
            { "border",         [&] { return Colors(o, { &d.oBorderColor }); } },
            { "image",          [&] { return Ref(o, Desc::kSlotBackgroundImage); } },
            { "imageoffset",    [&] { return Vec(o, d.vBackgroundImageOffset); } },
            { "imagescale",     [&] { return Vec(o, d.vBackgroundImageScale); } },
            { "wrap",           [&] { return Bytes(o, { &d.iBackgroundImageWrapU, &d.iBackgroundImageWrapV }); } },
            { "visible",        [&] { return Flag(o, [&](bool b) { d.SetVisible(b); }); } },
            { "active",         [&] { return Flag(o, [&](bool b) { d.SetActive(b); }); } },
            { "aspectinvariant",[&] { return Flag(o, [&](bool b) { d.SetAspectInvariant(b); }); } },
            { "antialiased",    [&] { return Flag(o, [&](bool b) { d.SetTextAntialiased(b); }); } },
            { "ignoredbymouse", [&] { return Flag(o, [&](bool b) { d.SetIgnoredByMouse(b); }); } },
            { "nearestpixels",  [&] { return Flag(o, [&](bool b) { d.SetAdjustedToNearestPixels(b); }); } },
            { "ongainfocus",    [&] { return Tag(o, d.sOnGainFocusAction); } },
            { "onlosefocus",    [&] { return Tag(o, d.sOnLoseFocusAction); } },
            { "onmouseenter",   [&] { return Tag(o, d.sOnMouseEnterAction); } },
            { "onmouseleave",   [&] { return Tag(o, d.sOnMouseLeaveAction); } },
            { "text",           [&] { return pText ? (*pText = o.sRest.c_str(), true) : Other(k); } },
            { "textheight",     [&] { return bText ? Floats(o, { pTextFloats[0] }) : Other(k); } },
            { "letterspacing",  [&] { return bText ? Floats(o, { pTextFloats[1] }) : Other(k); } },
            { "linespacing",    [&] { return bText ? Floats(o, { pTextFloats[2] }) : Other(k); } },
            { "case",           [&] { return bText ? Bytes(o, { pTextBytes[0] }) : Other(k); } },
            { "encoding",       [&] { return bText ? Bytes(o, { pTextBytes[1] }) : Other(k); } },
            { "direction",      [&] { return bText ? Bytes(o, { pTextBytes[2] }) : Other(k); } },
            { "align",          [&] { return pTextBytes[3] ? Bytes(o, { pTextBytes[3], pTextBytes[4] }) : Other(k); } },
            { "font",           [&] { return bText ? Ref(o, eFont) : Other(k); } },
            { "onclick",        [&] { return t == HUDElement::kComponentTypeButton ? Tag(o, d.sButtonOnClickAction) : Other(k); } },
            { "onclicked",      [&] { return t == HUDElement::kComponentTypeButton ? Tag(o, d.sButtonOnClickedAction) : Other(k); } },
            { "secure",         [&] { return t == HUDElement::kComponentTypeEdit ? Flag(o, [&](bool b) { d.SetEditIsSecure(b); }) : Other(k); } },
            { "onchanged",      [&] { return pOnChanged ? Tag(o, *pOnChanged) : Other(k); } },
            { "checkflags",     [&] { return t == HUDElement::kComponentTypeCheck ? Byte(o, d.iCheckFlags) : Other(k); } },
            { "onchecked",      [&] { return t == HUDElement::kComponentTypeCheck ? Tag(o, d.sCheckOnCheckedAction) : Other(k); } },
            { "onunchecked",    [&] { return t == HUDElement::kComponentTypeCheck ? Tag(o, d.sCheckOnUncheckedAction) : Other(k); } },
            { "checkedicon",    [&] { return t == HUDElement::kComponentTypeCheck ? Ref(o, Desc::kSlotCheckCheckedIcon) : Other(k); } },
            { "uncheckedicon",  [&] { return t == HUDElement::kComponentTypeCheck ? Ref(o, Desc::kSlotCheckUncheckedIcon) : Other(k); } },
            { "value",          [&] { return t == HUDElement::kComponentTypeProgress ? Byte(o, d.iProgressValue)
                                           : t == HUDElement::kComponentTypeSlider ? Shorts(o, { &d.iSliderValue }) : Other(k); } },
            { "progresstype",   [&] { return t == HUDElement::kComponentTypeProgress ? Byte(o, d.iProgressType) : Other(k); } },
            { "slidertype",     [&] { return t == HUDElement::kComponentTypeSlider ? Byte(o, d.iSliderType) : Other(k); } },
            { "range",          [&] { return t == HUDElement::kComponentTypeSlider ? Shorts(o, { &d.iSliderRangeMin, &d.iSliderRangeMax }) : Other(k); } },
            { "thumb",          [&] { return t == HUDElement::kComponentTypeSlider ? Ref(o, Desc::kSlotSliderThumbImage) : Other(k); } },
            { "movie",          [&] { return t == HUDElement::kComponentTypeMovie ? Ref(o, Desc::kSlotMovieClip) : Other(k); } },
            { "map",            [&] { return t == HUDElement::kComponentTypeRenderMap ? Ref(o, Desc::kSlotRenderMap)
                                           : t == HUDElement::kComponentTypePixelMap ? Ref(o, Desc::kSlotPixelMap) : Other(k); } },
            { "listflags",      [&] { return t == HUDElement::kComponentTypeList ? Byte(o, d.iListFlags) : Other(k); } },
            { "margins",        [&] { return t == HUDElement::kComponentTypeList ? Floats(o, { &d.fListTextLeftMargin, &d.fListTextRightMargin }) : Other(k); } },
            { "itemsheight",    [&] { return t == HUDElement::kComponentTypeList ? Floats(o, { &d.fListItemsHeight }) : Other(k); } },
            { "onselectionchanged", [&] { return t == HUDElement::kComponentTypeList ? Tag(o, d.sListOnSelectionChangedAction) : Other(k); } },
            { "scrollbar",      [&] { return t == HUDElement::kComponentTypeList ? Floats(o, { &d.fListVScrollBarWidth, &d.fListVScrollBarArrowsHeight }) : Other(k); } },
            { "itemscolors",    [&] { return t == HUDElement::kComponentTypeList ? Colors(o, { &d.oListItemsBackgroundColorOdd, &d.oListItemsBackgroundColorEven,
                                                                                             &d.oListItemsBackgroundColorSelected, &d.oListItemsForegroundColorSelected }) : Other(k); } },
            { "scrollbarcolors",[&] { return t == HUDElement::kComponentTypeList ? Colors(o, { &d.oListScrollBarBackgroundColor, &d.oListScrollBarForegroundColor,
                                                                                             &d.oListScrollBarArrowColor }) : Other(k); } },
        };
        auto it = aFields.find(k);
        if (it == aFields.end()) return Fail("unknown component field '" + k + "'");
        // Only this function runs; building the table changes nothing in the component.
        return it->second();
    }

    bool Other( const std::string &k ) { return Fail("'" + k + "' is not a field of this component's kind"); }
    // Here n counts the keyword as well, while the message counts values: with n = 3, a wrong size
    // line reports that 'size' takes 2 values.
    bool Count( const Line &o, size_t n )
    {
        if (o.aWords.size() == n) return true;
        return Fail("'" + o.aWords[0] + "' takes " + std::to_string(n - 1) + " value" + (n == 2 ? "" : "s"));
    }
    // Stores the name alone. Whether a component or action of that name exists is not looked up
    // here, so a tag may refer to something declared further down.
    bool Tag( const Line &o, String &s ) { if (!Count(o, 2)) return false; s = o.aWords[1].c_str(); return true; }
    // Reads the whole word or refuses it. v is written only on success.
    bool Unsigned( const std::string &s, uint32_t iMax, uint32_t &v )
    {
        char *pEnd = nullptr;
        // strtoull sets errno on overflow but never resets it, so an older error would otherwise
        // be taken for one of this number.
        errno = 0;
        // Base 0 takes hexadecimal with 0x, which colours use, and also reads a leading 0 as
        // octal: 010 is 8, and 08 is refused because reading stops at the 8.
        const unsigned long long x = std::strtoull(s.c_str(), &pEnd, 0);
        // A minus sign needs its own test: strtoull accepts it and wraps, so -1 would come out as
        // a huge positive number. *pEnd is non-zero when characters are left over, as in 12px.
        if (s.empty() || s[0] == '-' || *pEnd || errno || x > iMax) return Fail("'" + s + "' is not a number from 0 to " + std::to_string(iMax));
        v = uint32_t(x);
        return true;
    }
    bool Byte( const Line &o, uint8_t &v ) { return Bytes(o, { &v }); }
    // Takes one value for each pointer, in order, so the order of the list is the order in the
    // text. Fields before a faulty value are already written when it fails, which does no harm as
    // the template is then not saved.
    bool Bytes( const Line &o, std::initializer_list<uint8_t *> a )
    {
        if (!Count(o, a.size() + 1)) return false;
        size_t i = 1;
        for (uint8_t *p : a)
        {
            uint32_t x = 0;
            // The limit of 255 makes the narrowing to a byte lossless; 256 is refused rather than
            // becoming 0.
            if (!Unsigned(o.aWords[i++], 255, x)) return false;
            *p = uint8_t(x);
        }
        return true;
    }
    bool Shorts( const Line &o, std::initializer_list<int16_t *> a )
    {
        if (!Count(o, a.size() + 1)) return false;
        size_t i = 1;
        for (int16_t *p : a)
        {
            const std::string &s = o.aWords[i++];
            char *pEnd = nullptr;
            errno = 0;
            // Base 10 only, unlike Unsigned: 0x10 stops at the x and is refused. The sign is
            // allowed, since slider values and ranges may be negative.
            const long x = std::strtol(s.c_str(), &pEnd, 10);
            if (s.empty() || *pEnd || errno || x < -32768 || x > 32767) return Fail("'" + s + "' is not a number from -32768 to 32767");
            *p = int16_t(x);
        }
        return true;
    }
    bool Floats( const Line &o, std::initializer_list<float *> a )
    {
        if (!Count(o, a.size() + 1)) return false;
        size_t i = 1;
        for (float *p : a)
        {
            const std::string &s = o.aWords[i++];
            char *pEnd = nullptr;
            errno = 0;
            const float x = std::strtof(s.c_str(), &pEnd);
            // strtof also accepts the word nan; x != x is true for that value alone and refuses
            // it. errno catches numbers outside the range of a float, such as 1e50.
            if (s.empty() || *pEnd || errno || x != x) return Fail("'" + s + "' is not a number");
            *p = x;
        }
        return true;
    }
    bool Vec( const Line &o, Vector2 &v ) { return Floats(o, { &v.x, &v.y }); }
    bool Colors( const Line &o, std::initializer_list<GFXColor *> a )
    {
        if (!Count(o, a.size() + 1)) return false;
        size_t i = 1;
        for (GFXColor *p : a)
        {
            uint32_t x = 0;
            // The word is one 32-bit number with alpha in its lowest byte, so all eight digits
            // matter: 0xFF0000 is read as 0x00FF0000, a green with alpha 0, not a red.
            if (!Unsigned(o.aWords[i++], 0xFFFFFFFFu, x)) return false;
            p->SetR8G8B8A8(x);
        }
        return true;
    }
    // Takes a function instead of a pointer because the flags are set through methods of the
    // description. Only the exact lower-case words count; 1, yes and True are refused.
    bool Flag( const Line &o, const std::function<void(bool)> &set )
    {
        if (!Count(o, 2)) return false;
        if (o.aWords[1] != "true" && o.aWords[1] != "false") return Fail("'" + o.aWords[1] + "' is not true or false");
        set(o.aWords[1] == "true");
        return true;
    }
    // A named resource that the template stores by name: made, not loaded
    bool Ref( const Line &o, Desc::ResourceSlot e )
    {
        // The slot decides the resource type, so the same name can stand for an image in one field
        // and a font in another.
        if (!Count(o, 2)) return false;
        ResourceFactory *f = Resource::GetFactory();
        Resource *r = f ? f->CreatePersistantResource(Desc::GetSlotType(e), String(o.aWords[1].c_str())) : nullptr;
        if (r == nullptr) return Fail("cannot refer to the resource '" + o.aWords[1] + "'");
        pElement->SetResource(e, r);
        // Gives back the reference obtained above; it has to come after SetResource, which still
        // needs the resource.
        r->Release();
        return true;
    }

    // Borrowed from Build, which releases it after the run.
    HUDTemplate    *pTemplate;
    const HUDTemplateText::EventTargets *pTargets;                 // null: events are not checked
    std::string    &sError;
    // The component that field lines go to; null before the first element and after an action or
    // timer statement.
    Desc           *pElement = nullptr;
    // The action that line and note statements go to; null whenever a component is open.
    HUDTemplate::ActionDesc *pAction = nullptr;
    uint32_t        iLine = 0;
};

} // namespace

namespace {

// One argument of a command line: its header as written, its type and its value
struct Argument
{
    // With its brackets, as typed, so that messages can quote it.
    std::string sHeader;
    // The digits after '<'; CheckEventTarget looks for 2, a text.
    uint64_t    iType   = 0;
    std::string sValue;
};

// A command line read the way template instantiation reads it: the code header '<' CODE ... '>',
// then arguments, each a header '<' TYPE ... ',' LENGTH ... '>' and exactly LENGTH characters of
// value. Instantiation drops the rest of a line at the first item that does not fit there, without
// a word; here that is a fault. A length that does not fit its value is reported with the length
// of the value up to the next plain header (or the end of the line), which is what was meant
// unless the value itself holds such a header.
bool ReadCommandLine( const std::string &s, uint64_t &iCode, std::vector<Argument> &aArguments, std::string &sFault )
{
    // Both results are cleared first, so callers can pass used variables. After a fault aArguments
    // still holds the arguments read before it.
    sFault.clear();
    aArguments.clear();
    const size_t iCodeEnd = !s.empty() && s[0] == '<' ? s.find('>') : std::string::npos;
    if (iCodeEnd == std::string::npos) { sFault = "a command starts with its code, as in <23>"; return false; }
    Digits(s, 1, iCode);
    size_t i = iCodeEnd + 1;
    // Anything between the code and the first argument is refused. A command with no arguments at
    // all, such as <23>, ends here with i at the end of the line and skips the loop.
    if (i < s.size() && s[i] != '<')
    {
        sFault = "'" + Excerpt(s.substr(i)) + "' after the code: each argument is written <TYPE,LENGTH>VALUE";
        return false;
    }
    for (uint32_t iArgument = 1; i < s.size(); ++iArgument)
    {
        const std::string sArgument = "argument " + std::to_string(iArgument);
        uint64_t iType = 0, iLength = 0;
        const size_t iTypeEnd = Digits(s, i + 1, iType);            // the type itself is not checked
        // Searching for the comma, and below for the closing bracket, lets other characters follow
        // the digits, as the header's loose form allows. A missing comma is carried on as npos so
        // that one test covers both.
        const size_t iComma = s.find(',', iTypeEnd);
        const size_t iLengthEnd = iComma == std::string::npos ? iComma : Digits(s, iComma + 1, iLength);
        const size_t iClose = iComma == std::string::npos ? iComma : s.find('>', iLengthEnd);
        if (iClose == std::string::npos)
        {
            sFault = sArgument + " '" + Excerpt(s.substr(i)) + "' has no header <TYPE,LENGTH>";
            return false;
        }
        const size_t iValue = iClose + 1;
        // The first half makes sure the value fits before the second adds the length to the
        // position. After the value there must be the end of the line or another '<': with
        // <2,5>MyUser the character behind five is r, so the length is refused.
        if (iLength > s.size() - iValue || (iValue + iLength < s.size() && s[iValue + iLength] != '<'))
        {
            // Measures what the value most likely is, for the advice only. For
            // <2,5>MyUser<2,9>onDropBox it finds MyUser, six characters, and the message says to
            // write <2,6>MyUser.
            const std::string sValue = s.substr(iValue, NextPlainHeader(s, iValue) - iValue);
            const std::string sType = s.substr(i + 1, iTypeEnd - i - 1), sLength = s.substr(iComma + 1, iLengthEnd - iComma - 1);
            const std::string sCount = std::to_string(sValue.size());
            sFault = sArgument + " " + Excerpt(s.substr(i, iValue - i)) + ": the length " + (sLength.empty() ? "0" : sLength) +
                     " does not match its value " + Excerpt(sValue) + " (" + sCount + " characters): write <" + sType + "," + sCount + ">" +
                     Excerpt(sValue);
            return false;
        }
        // Taken by length, so a value may itself contain '<' or '>' as long as its count is right.
        aArguments.push_back({ s.substr(i, iValue - i), iType, s.substr(iValue, size_t(iLength)) });
        i = iValue + size_t(iLength);
    }
    return true;
}

// "a, b and c"
std::string Listed( const std::vector<std::string> &a )
{
    std::string s;
    // The separator depends on the position: one name stands alone, two give "a and b", three give
    // "a, b and c". An empty list gives an empty string.
    for (size_t i = 0; i < a.size(); ++i) s += (i == 0 ? "" : i + 1 == a.size() ? " and " : ", ") + a[i];
    return s;
}

} // namespace

// Checks the form only and drops what was read: neither the command code nor the argument types
// are compared with known ones.
bool HUDTemplateText::CheckCommandLine( const std::string &s, std::string &sFault )
{
    uint64_t iCode = 0;
    std::vector<Argument> aArguments;
    return ReadCommandLine(s, iCode, aArguments, sFault);
}

// An event sent to a user is delivered at run time to the AI model of that name on the user, and
// there to the handler of that name; a name that matches nothing drops the event without a word.
// Only a text argument gives a name: any other kind gives the empty one.
bool HUDTemplateText::CheckEventTarget( const std::string &s, const EventTargets &aTargets, std::string &sFault )
{
    uint64_t iCode = 0;
    std::vector<Argument> a;
    if (!ReadCommandLine(s, iCode, a, sFault)) return false;
    // Commands other than this one carry no names to check and pass once their form is right.
    if (iCode != HUDAction::kCommandTypeSendEventToUser) return true;
    std::vector<std::string> aModels;
    for (const auto &oTarget : aTargets) aModels.push_back(oTarget.first);
    // Prepared once because several messages below end with it, so that the reader sees at once
    // which names would work.
    const std::string sModels = aModels.empty() ? "the folder has no AI model" : aModels.size() == 1 ? "the folder's AI model is " + aModels[0]
                                                                                                    : "the folder's AI models are " + Listed(aModels);
    // More than three arguments are accepted; the first three are the user, the model and the
    // handler, and the user is not checked here.
    if (a.size() < 3)
    {
        sFault = "command 23 sends an event to a user: it takes the user, the AI model and the handler; " + sModels;
        return false;
    }
    // A name of the right kind, or else how to write it
    auto Text = []( const std::string &sName ) { return "<2," + std::to_string(sName.size()) + ">" + sName; };
    auto Named = [&]( const Argument &o, const std::vector<std::string> &aNames )
    {
        // The whole name must match, upper and lower case included.
        return std::find(aNames.begin(), aNames.end(), o.sValue) != aNames.end();
    };
    const Argument &oModel = a[1], &oHandler = a[2];
    const std::string sModelArgument = "argument 2 " + Excerpt(oModel.sHeader + oModel.sValue) + ": ";
    // A right name with a wrong type is caught before the lookup, so the message can give the
    // exact spelling: <4,6>MyUser leads to <2,6>MyUser. Past this test, a model that is found is
    // known to be a text argument.
    if (Named(oModel, aModels) && oModel.iType != 2)
    {
        sFault = sModelArgument + "the AI model's name is a text: write " + Text(oModel.sValue);
        return false;
    }
    const auto pModel = std::find_if(aTargets.begin(), aTargets.end(), [&]( const auto &o ) { return o.first == oModel.sValue; });
    if (pModel == aTargets.end())
    {
        // A correction is offered only when there is a single model, since with several there is
        // no telling which one was meant.
        sFault = sModelArgument + "no AI model " + Excerpt(oModel.sValue) + "; " + sModels +
                 (aModels.size() == 1 ? ": write " + Text(aModels[0]) : "");
        return false;
    }
    const std::vector<std::string> &aHandlers = pModel->second;
    const std::string sHandlerArgument = "argument 3 " + Excerpt(oHandler.sHeader + oHandler.sValue) + ": ";
    // Same order as for the model: first a known name of the wrong type, then an unknown name.
    if (Named(oHandler, aHandlers) && oHandler.iType != 2)
    {
        sFault = sHandlerArgument + "the handler's name is a text: write " + Text(oHandler.sValue);
        return false;
    }
    if (!Named(oHandler, aHandlers))
    {
        sFault = sHandlerArgument + "the AI model " + pModel->first + " has no handler " + Excerpt(oHandler.sValue) + "; " +
                 (aHandlers.empty() ? "it has none" : "its handlers are " + Listed(aHandlers));
        return false;
    }
    return true;
}

std::string HUDTemplateText::InFile( const std::string &sFile, const std::string &sFault )
{
    const size_t iColon = sFault.find(':');
    const bool bLine = sFault.rfind("line ", 0) == 0 && iColon != std::string::npos;
    return sFile + (bLine ? ":" + sFault.substr(5) : ": " + sFault);
}

bool HUDTemplateText::Build( const std::string &sText, const std::string &sWorkFolder, const std::string &sName, std::string &sError,
                             const EventTargets *pTargets )
{
    // An old message would otherwise remain after a successful run.
    sError.clear();
    // The name becomes part of a path below Resources/HUD. Any two dots in a row are refused, even
    // in the middle as in a..b, while a single slash inside is allowed and makes a subfolder.
    // Tested before the kernel starts, so this return has nothing to shut down.
    if (sName.empty() || sName.find("..") != std::string::npos || sName[0] == '/')
    {
        sError = "the template name must stay inside the work folder";
        return false;
    }
    Kernel *k = Kernel::GetInstance();
    if (!k->Init(Kernel::kModeAuthoring))
    {
        sError = "the engine could not start";
        return false;
    }
    // Set before the template is created and saved, as Save is given no path of its own.
    k->SetWorkPath(String(sWorkFolder.c_str()));
    bool bOk = false;
    ResourceFactory *f = Resource::GetFactory();
    // The reference obtained here is held until the Release below, through both a successful and a
    // failed run.
    HUDTemplate *p = f ? static_cast<HUDTemplate *>(f->CreatePersistantResource(Resource::kTypeHUDTemplate, String(sName.c_str()))) : nullptr;
    if (p == nullptr) sError = "could not create the template";
    else
    {
        // Keeps a reference to sError, so the messages of its statements land directly in the
        // caller's string.
        Builder b(p, pTargets, sError);
        bOk = b.Run(sText);
        if (bOk)
        {
            std::error_code e;
            // Only the parent folder of this path is used. For the name menus/main it is
            // Resources/HUD/menus, which has to exist before the template is saved.
            const std::filesystem::path oFile = std::filesystem::path(sWorkFolder) / "Resources" / "HUD" / (sName + ".hud");
            std::filesystem::create_directories(oFile.parent_path(), e);
            if (!p->Save()) { sError = "could not save the template"; bOk = false; }
        }
        // Reached whether the run succeeded or not, and placed before Shutdown so that the
        // template is let go while the kernel still runs.
        p->Release();
    }
    // Each path after a successful Init comes through here, so the kernel that Build started is
    // also stopped by it.
    k->Shutdown();
    return bOk;
}

}} // namespace Corvane::Tools
