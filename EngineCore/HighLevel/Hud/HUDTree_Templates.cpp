// Template instances: a template copied into the tree under an instance name, and removed again by
// that name. Every pass walks the template's tables in tag order; the action text is translated into
// command code once every object of the instance exists, so that references in it resolve.

#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTemplate.h"
#include "EngineCore/HighLevel/Hud/HUDTimer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Corvane { namespace EngineCore {

namespace {

// Builds an instance in passes, and the passes find each other's objects only by tag, which is the
// instance name, a dot and the template's own tag. InstanciateTemplate creates the components,
// parents and sorts them, creates timers and actions, fills in the actions' code, attaches actions
// to events and finally calls the initial action; each pass relies on the ones before it.
// ApplyDescription copies a component's look, while TranslateLine and WriteArgument turn a line of
// action text into one command. No record of an instance is kept: DestroyTemplateInstance collects
// whatever bears the prefix.
typedef HUDTemplate::ElementDesc ElementDesc;

// Labels, edits, checks and buttons share these setters, although a description stores a separate
// set of values for each kind. Lists have setters of their own and do not come through here.
void ApplyTextLook( HUDElement &e, float fHeight, float fLetterSpacing, float fLineSpacing, uint8_t iHAlign,
                    uint8_t iVAlign, uint8_t iCase, uint8_t iEncoding, uint8_t iDirection )
{
    e.SetTextHeight(fHeight);
    e.SetTextLetterSpacing(fLetterSpacing);
    e.SetTextLineSpacing(fLineSpacing);
    e.SetTextHorizontalAlignment(iHAlign);
    e.SetTextVerticalAlignment(iVAlign);
    e.SetTextCase(iCase);
    e.SetTextEncoding(iEncoding);
    e.SetTextDirection(iDirection);
}

// The description's fields, in the order the setters must see them (resources are counted by the
// component). Check flags and key handlers are not taken from templates.
void ApplyDescription( HUDElement &e, const ElementDesc &d )
{
    // The fields up to the switch apply to every kind of component. Parent and event actions are
    // missing on purpose: they refer to other objects of the instance, which may not exist yet,
    // and are set by later passes.
    e.SetOrigin(d.iOrigin);
    e.SetPosition(d.vPosition);
    e.SetRotation(d.fRotation);
    e.SetSize(d.vSize);
    e.SetVisible(d.IsVisible());
    e.SetActive(d.IsActive());
    e.SetAspectInvariant(d.IsAspectInvariant());
    e.SetTextAntialiased(d.IsTextAntialiased());
    e.SetIgnoredByMouse(d.IsIgnoredByMouse());
    e.SetAdjustedToNearestPixels(d.IsAdjustedToNearestPixels());
    e.SetOpacity(d.iOpacity);
    e.SetBackgroundImageOffset(d.vBackgroundImageOffset);
    e.SetBackgroundImageScale(d.vBackgroundImageScale);
    e.SetBackgroundImageWrapU(d.iBackgroundImageWrapU);
    e.SetBackgroundImageWrapV(d.iBackgroundImageWrapV);
    e.SetBackgroundImage(d.GetBackgroundImage());
    e.SetBackgroundColor(d.oBackgroundColor);
    e.SetForegroundColor(d.oForegroundColor);
    e.SetBorderColor(d.oBorderColor);
    e.SetFillMode(d.iFillMode);
    e.SetBlendMode(d.iBlendMode);
    e.SetShapeType(d.iShapeType);
    e.SetShapeRoundRectangleFactor(d.fShapeRoundRectangleFactor);
    // Sorting is off while InstanciateTemplate applies descriptions, so this only records the
    // value; the siblings are put in order once, after parenting.
    e.SetZOrder(d.iZOrder);

    // The component was created with this same type, so each case calls only setters that belong
    // to its kind.
    switch (d.iType)
    {
    // The text kinds share their text setters (height to direction, in this order)
    case HUDElement::kComponentTypeLabel:
        e.LabelSetText(d.sLabelText);
        ApplyTextLook(e, d.fLabelTextHeight, d.fLabelTextLetterSpacing, d.fLabelTextLineSpacing, d.iLabelTextHAlign,
                      d.iLabelTextVAlign, d.iLabelTextCase, d.iLabelTextEncoding, d.iLabelTextDirection);
        e.LabelSetFont(d.GetLabelFont());
        break;
    case HUDElement::kComponentTypeEdit:
        // Set before the text, so that the text never sits in an edit not yet marked as secure.
        e.EditSetSecure(d.IsEditSecure());
        e.EditSetText(d.sEditText);
        ApplyTextLook(e, d.fEditTextHeight, d.fEditTextLetterSpacing, d.fEditTextLineSpacing, d.iEditTextHAlign,
                      d.iEditTextVAlign, d.iEditTextCase, d.iEditTextEncoding, d.iEditTextDirection);
        e.EditSetFont(d.GetEditFont());
        break;
    case HUDElement::kComponentTypeCheck:
        e.CheckSetText(d.sCheckText);
        ApplyTextLook(e, d.fCheckTextHeight, d.fCheckTextLetterSpacing, d.fCheckTextLineSpacing, d.iCheckTextHAlign,
                      d.iCheckTextVAlign, d.iCheckTextCase, d.iCheckTextEncoding, d.iCheckTextDirection);
        e.CheckSetCheckedIcon(d.GetCheckCheckedIcon());
        e.CheckSetUncheckedIcon(d.GetCheckUncheckedIcon());
        e.CheckSetFont(d.GetCheckFont());
        break;
    case HUDElement::kComponentTypeButton:
        e.ButtonSetText(d.sButtonText);
        ApplyTextLook(e, d.fButtonTextHeight, d.fButtonTextLetterSpacing, d.fButtonTextLineSpacing, d.iButtonTextHAlign,
                      d.iButtonTextVAlign, d.iButtonTextCase, d.iButtonTextEncoding, d.iButtonTextDirection);
        e.ButtonSetFont(d.GetButtonFont());
        break;
    case HUDElement::kComponentTypeProgress:
        e.ProgressSetType(d.iProgressType);
        e.ProgressSetValue(d.iProgressValue);
        break;
    case HUDElement::kComponentTypeSlider:
        e.SliderSetType(d.iSliderType);
        // The range precedes the value, so the value arrives when the bounds it was written for
        // are in place.
        e.SliderSetRange(d.iSliderRangeMin, d.iSliderRangeMax);
        e.SliderSetValue(d.iSliderValue);
        e.SliderSetThumbImage(d.GetSliderThumbImage());
        break;
    case HUDElement::kComponentTypeMovie:     e.MovieSetClip(d.GetMovieClip()); break;
    case HUDElement::kComponentTypeRenderMap: e.RenderMapSetRenderMap(d.GetRenderMap()); break;
    case HUDElement::kComponentTypePixelMap:  e.PixelMapSetPixelMap(d.GetPixelMap()); break;
    case HUDElement::kComponentTypeList:
        e.ListSetTextHeight(d.fListTextHeight);
        e.ListSetTextLetterSpacing(d.fListTextLetterSpacing);
        e.ListSetTextLineSpacing(d.fListTextLineSpacing);
        e.ListSetTextLeftMargin(d.fListTextLeftMargin);
        e.ListSetTextRightMargin(d.fListTextRightMargin);
        e.ListSetTextCase(d.iListTextCase);
        e.ListSetTextEncoding(d.iListTextEncoding);
        e.ListSetTextDirection(d.iListTextDirection);
        e.ListSetTextFont(d.GetListFont());
        e.ListEnableMouseScrollWheel(d.UseListMouseScrollWheel());
        e.ListEnableSingleSelection(d.UseListSingleSelection());
        e.ListEnableSmoothScrolling(d.UseListSmoothScrolling());
        e.ListEnableFingerScrolling(d.UseListFingerScrolling());
        // The description stores this and the toggling option as "disabled" flags, hence the
        // negation: a description without the flag gives a list with selection enabled.
        e.ListEnableSelection(!d.IsListSelectionDisabled());
        e.ListEnableSingleSelectionToggling(!d.IsSingleSelectionTogglingDisabled());
        e.ListSetItemsHeight(d.fListItemsHeight);
        e.ListSetVScrollBarWidth(d.fListVScrollBarWidth);
        e.ListSetVScrollBarArrowsHeight(d.fListVScrollBarArrowsHeight);
        e.ListSetItemsBackgroundImage(d.GetListItemsBackgroundImage());
        e.ListSetItemsBackgroundImageSelected(d.GetListItemsBackgroundImageSelected());
        e.ListSetItemsBackgroundColorEven(d.oListItemsBackgroundColorEven);
        e.ListSetItemsBackgroundColorOdd(d.oListItemsBackgroundColorOdd);
        e.ListSetItemsBackgroundColorSelected(d.oListItemsBackgroundColorSelected);
        e.ListSetItemsForegroundColorSelected(d.oListItemsForegroundColorSelected);
        e.ListSetScrollBarBackgroundColor(d.oListScrollBarBackgroundColor);
        e.ListSetScrollBarForegroundColor(d.oListScrollBarForegroundColor);
        e.ListSetScrollBarArrowColor(d.oListScrollBarArrowColor);
        e.ListSetScrollBarArrowTopImage(d.GetListScrollBarArrowTopImage());
        e.ListSetScrollBarArrowBottomImage(d.GetListScrollBarArrowBottomImage());
        e.ListSetScrollBarBackgroundTopImage(d.GetListScrollBarBackgroundTopImage());
        e.ListSetScrollBarBackgroundMiddleImage(d.GetListScrollBarBackgroundMiddleImage());
        e.ListSetScrollBarBackgroundBottomImage(d.GetListScrollBarBackgroundBottomImage());
        e.ListSetScrollBarForegroundTopImage(d.GetListScrollBarForegroundTopImage());
        e.ListSetScrollBarForegroundMiddleImage(d.GetListScrollBarForegroundMiddleImage());
        e.ListSetScrollBarForegroundBottomImage(d.GetListScrollBarForegroundBottomImage());
        break;
    default: break;                                                 // container, picture: nothing more
    }
}

// The leading run of decimal digits at p[i..n), i moved past it. Values wrap modulo 2^32, which
// keeps every low byte exact; bAny tells whether a digit other than '0' was seen.
uint32_t ReadDigits( const char *p, uint32_t n, uint32_t &i, bool *pAny = nullptr, bool *pHuge = nullptr )
{
    // With no digit at p[i] the result is 0 and i does not move, so a caller cannot tell a missing
    // number from a zero by the value alone.
    uint32_t v = 0;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i)
    {
        // Kept apart from the value because the value can wrap: 4294967296 ends up as 0 but still
        // counts as non-zero.
        if (p[i] != '0' && pAny) *pAny = true;
        // Checked before the multiplication, against 429496728, the largest value that can take
        // any further digit without wrapping. 4294967289 passes; 4294967290 is already flagged,
        // slightly early, which costs nothing for a length.
        if (pHuge && v > (0xFFFFFFFFu - 9u) / 10u) *pHuge = true;
        v = v * 10u + uint32_t(p[i] - '0');
    }
    return v;
}

// On success i stands on the character itself, so callers step over it with ++. On failure i is
// unchanged.
bool Find( const char *p, uint32_t n, uint32_t &i, char c )
{
    // The test of i keeps n - i from wrapping to a huge size when i is already at or past the end.
    const void *q = i < n ? std::memchr(p + i, c, n - i) : nullptr;
    if (q == nullptr) return false;
    i = uint32_t(static_cast<const char *>(q) - p);
    return true;
}

// One argument of the type the header gave, from its value text; nothing for a number that does
// not convert or an unknown type
void WriteArgument( HUDTree &oTree, HUDAction &oAction, const String &sPrefix, String &sLookup,
                    uint32_t iType, const char *pValue, uint32_t iLength )
{
    switch (iType)
    {
    case 1: case 7:
    {
        float f;
        // At most 16 characters are given to the conversion. If it fails nothing is pushed, and
        // the command has one argument fewer.
        if (String::ParseFloat(pValue, iLength < 16 ? iLength : 16, false, &f)) oAction.PushCommandArgumentNumber(f);
        break;
    }
    case 2:
    {
        String s;
        // The value lies inside the line with no terminator of its own, so it is copied first, cut
        // to 1023 characters.
        s.AddData(iLength < 1023 ? iLength : 1023, pValue);
        oAction.PushCommandArgumentString(s.GetSafeBuffer());
        break;
    }
    case 3:
    {
        uint32_t i = 0;
        // True when the leading digits include one other than 0: "0" and "00" are false, "10" is
        // true, and a word such as "true" is false because it has no leading digits.
        bool bAny = false;
        ReadDigits(pValue, iLength, i, &bAny);
        oAction.PushCommandArgumentBoolean(bAny);
        break;
    }
    case 4: case 5: case 6:
    {
        // Grown to fit: a name and value of any length are looked up whole.
        sLookup = sPrefix;
        // The text names an object by its tag within the template. With the instance name "menu",
        // the value "ok" is looked up as "menu.ok", so each instance refers to its own objects and
        // not to those of another copy.
        sLookup.AddData(iLength, pValue);
        const void *pObject = iType == 4 ? static_cast<const void *>(oTree.GetElementFromTag(sLookup))
                            : iType == 5 ? static_cast<const void *>(oTree.GetTimerFromTag(sLookup))
                            :              static_cast<const void *>(oTree.GetActionFromTag(sLookup));
        // A tag that finds nothing still pushes a null pointer, so the arguments after it keep
        // their places.
        oAction.PushCommandArgumentPointer(pObject);
        break;
    }
    case 8:
    {
        uint32_t i = 0;
        // Only the low byte counts, so 258 selects the same runtime value as 2. Wrapping in
        // ReadDigits does not alter that byte.
        oAction.PushCommandRuntimeArgument(HUDAction::RuntimeValue(ReadDigits(pValue, iLength, i) & 0xFFu));
        break;
    }
    default: break;
    }
}

// One line of action text appended to the action's code as one command. A malformed line (an
// argument position without '<', a header without its ',' or '>', a length past the line) ends
// its arguments there; the command is closed either way, so the code stays well formed.
void TranslateLine( HUDTree &oTree, HUDAction &oAction, const String &sPrefix, String &sLookup, const String &sLine )
{
    const char *p = sLine.GetSafeBuffer();
    // The text ends at the first zero character or at the string's length, whichever comes first,
    // and every index below is checked against this n.
    const uint32_t n = uint32_t(strnlen(p, sLine.GetLength()));
    uint32_t i = 0, iCode = 0;
    bool bHeader = true;
    // A line begins with its command code in angle brackets. A line without that header, an empty
    // one included, becomes command 0 with no arguments, since the loop below also needs a '<' at
    // i.
    if (n && p[0] == '<')
    {
        i = 1;
        iCode = ReadDigits(p, n, i);
        // Anything between the digits and the '>' is skipped. Without a '>' the header is
        // unfinished and no argument is read.
        bHeader = Find(p, n, i, '>');
        ++i;
    }
    oAction.BeginCommand(HUDAction::CommandType(iCode & 0xFFu));
    // Each argument is <type,length> followed directly by its value. In "<12><1,3>2.5<3,1>1" the
    // code is 12, then come the number 2.5, read from index 9, and the boolean 1, read from index
    // 17. Because the length is given, a value may itself contain '<' or '>'.
    while (bHeader && i < n && p[i] == '<')
    {
        uint32_t j = i + 1;
        const uint32_t iType = ReadDigits(p, n, j);
        if (!Find(p, n, j, ',')) break;
        ++j;
        bool bHuge = false;
        const uint32_t iLength = ReadDigits(p, n, j, nullptr, &bHuge);
        if (!Find(p, n, j, '>')) break;
        ++j;
        // j is at most n here, so n - j cannot wrap. The overflow flag matters because a wrapped
        // length can look plausible: 4294967299 would come out as 3.
        if (bHuge || iLength > n - j) break;
        WriteArgument(oTree, oAction, sPrefix, sLookup, iType, p + j, iLength);
        // Moves at least past the header just read, so the loop ends even when the values are
        // empty.
        i = j + iLength;
    }
    oAction.EndCommand();
}

} // namespace

// Returns false only for a null template or name. An object that cannot be created is skipped by
// the later passes and the result is still true, so true does not mean that the instance is
// complete.
bool HUDTree::InstanciateTemplate( const HUDTemplate *pTemplate, const char *pName )
{
    if (pTemplate == nullptr || pName == nullptr) return false;
    String sPrefix(pName);
    sPrefix += '.';
    // Buffers reused by all passes, to spare a new string per tag.
    String sTag, sOther, sLookup;
    // Writes into the string it is given and returns that same string, so two tags needed at once
    // must use different buffers. That is why parents and actions go through sOther while sTag
    // holds the object's own tag.
    const auto TagOf = [&]( String &s, const String &t ) -> const String & { s = sPrefix; s += t; return s; };

    // Turned off so that each creation and change of parent does not reorder siblings that are
    // about to change again.
    EnableSortingByZOrder(false);

    // Components, then their parents
    for (uint32_t i = 0; i < pTemplate->GetElementCount(); ++i)
    {
        const ElementDesc *d = pTemplate->GetElementAt(i);
        HUDElement *e = CreateElement(d->iType, TagOf(sTag, *pTemplate->GetElementTagAt(i)).GetSafeBuffer());
        if (e) ApplyDescription(*e, *d);
    }
    // A separate pass because the tables are in tag order, not in hierarchy order: a child "a"
    // comes before its parent "b". A child whose parent is not found stays where it was created.
    for (uint32_t i = 0; i < pTemplate->GetElementCount(); ++i)
    {
        const ElementDesc *d = pTemplate->GetElementAt(i);
        if (d->sParentTag.IsEmpty()) continue;
        HUDElement *pParent = GetElementFromTag(TagOf(sOther, d->sParentTag));
        HUDElement *pChild = GetElementFromTag(TagOf(sTag, *pTemplate->GetElementTagAt(i)));
        if (pParent && pChild) pParent->ContainerAddChild(pChild);
    }
    // Must come before the sort, which does nothing while sorting is disabled. The sort is
    // recursive, so children of containers and lists are ordered along with the top level.
    EnableSortingByZOrder(true);
    SortElementsByZOrder(true);

    // Timers and actions, then the actions' code: every object of the instance exists by now
    for (uint32_t i = 0; i < pTemplate->GetTimerCount(); ++i)
        if (HUDTimer *t = CreateTimer(TagOf(sTag, *pTemplate->GetTimerTagAt(i)).GetSafeBuffer()))
            t->SetTickTime(float(pTemplate->GetTimerAt(i)->iPeriod) * 0.001f);
    // All actions are created empty before any code is written, so a command can refer to an
    // action that comes later in the table, or to its own.
    for (uint32_t i = 0; i < pTemplate->GetActionCount(); ++i)
        CreateAction(TagOf(sTag, *pTemplate->GetActionTagAt(i)).GetSafeBuffer());
    for (uint32_t i = 0; i < pTemplate->GetActionCount(); ++i)
    {
        HUDAction *a = GetActionFromTag(TagOf(sTag, *pTemplate->GetActionTagAt(i)));
        if (a == nullptr) continue;
        const HUDTemplate::ActionDesc *d = pTemplate->GetActionAt(i);
        // Lines become commands in the order of the text, one each. sLookup is passed along so
        // that its storage serves all the lookups.
        for (uint32_t k = 0; k < d->aLines.GetCount(); ++k) TranslateLine(*this, *a, sPrefix, sLookup, d->aLines[k]);
    }

    // Component and timer actions
    const auto ActionOf = [&]( const String &t ) { return GetActionFromTag(TagOf(sOther, t)); };
    for (uint32_t i = 0; i < pTemplate->GetElementCount(); ++i)
    {
        HUDElement *e = GetElementFromTag(TagOf(sTag, *pTemplate->GetElementTagAt(i)));
        if (e == nullptr) continue;
        const ElementDesc *d = pTemplate->GetElementAt(i);
        // A handler is set only if the template names an action; otherwise the component keeps
        // what it had after creation.
        if (!d->sOnGainFocusAction.IsEmpty())  e->SetEventHandlerOnGainFocus(ActionOf(d->sOnGainFocusAction));
        if (!d->sOnLoseFocusAction.IsEmpty())  e->SetEventHandlerOnLooseFocus(ActionOf(d->sOnLoseFocusAction));
        if (!d->sOnMouseEnterAction.IsEmpty()) e->SetEventHandlerOnMouseEnter(ActionOf(d->sOnMouseEnterAction));
        if (!d->sOnMouseLeaveAction.IsEmpty()) e->SetEventHandlerOnMouseLeave(ActionOf(d->sOnMouseLeaveAction));
        // Goes by the type of the component found, so the setters called always suit that object.
        switch (e->GetType())
        {
        case HUDElement::kComponentTypeButton:
            if (!d->sButtonOnClickAction.IsEmpty())   e->ButtonSetOnClickAction(ActionOf(d->sButtonOnClickAction));
            if (!d->sButtonOnClickedAction.IsEmpty()) e->ButtonSetOnClickedAction(ActionOf(d->sButtonOnClickedAction));
            break;
        case HUDElement::kComponentTypeList:
            if (!d->sListOnSelectionChangedAction.IsEmpty()) e->ListSetOnSelectionChangedAction(ActionOf(d->sListOnSelectionChangedAction));
            break;
        case HUDElement::kComponentTypeEdit:
            if (!d->sEditOnChangedAction.IsEmpty()) e->EditSetOnChangedAction(ActionOf(d->sEditOnChangedAction));
            break;
        case HUDElement::kComponentTypeSlider:
            if (!d->sSliderOnChangedAction.IsEmpty()) e->SliderSetOnChangedAction(ActionOf(d->sSliderOnChangedAction));
            break;
        case HUDElement::kComponentTypeCheck:
            if (!d->sCheckOnCheckedAction.IsEmpty())   e->CheckSetOnCheckedAction(ActionOf(d->sCheckOnCheckedAction));
            if (!d->sCheckOnUncheckedAction.IsEmpty()) e->CheckSetOnUncheckedAction(ActionOf(d->sCheckOnUncheckedAction));
            break;
        default: break;
        }
    }
    // Timers get their tick action only now, through the same lookup as the components.
    for (uint32_t i = 0; i < pTemplate->GetTimerCount(); ++i)
        if (HUDTimer *t = GetTimerFromTag(TagOf(sTag, *pTemplate->GetTimerTagAt(i))))
            t->SetOnTickAction(ActionOf(pTemplate->GetTimerAt(i)->sOnTickAction));

    // Called last, when parents, code and handlers are all in place, because its commands may use
    // any object of the instance.
    if (!pTemplate->GetInitialAction().IsEmpty()) CallAction(ActionOf(pTemplate->GetInitialAction()));
    return true;
}

// Works from tags alone, so it takes every valid object whose tag starts with the prefix,
// including one that was added under the same prefix after the instance was made.
void HUDTree::DestroyTemplateInstance( const char *pName )
{
    String sPrefix(pName ? pName : "");
    // The dot ends the name: "menu." matches "menu.ok" but not "menu2.ok". It also matches
    // "menu.sub.ok", so an instance named "menu.sub" goes together with "menu".
    sPrefix += '.';
    // Objects are gathered in these lists first and destroyed afterwards, because destroying one
    // while walking the tag tables would change the tables under the loop. They are members shared
    // between calls, so they are emptied before use.
    aScratchElements.RemoveAll(false);
    aScratchActions.RemoveAll(false);
    aScratchTimers.RemoveAll(false);

    const HUDObjectTable<HUDElement>::TagTable &oElementTags = oElements.GetTagTable();
    for (uint32_t i = 0; i < oElementTags.GetCount(); ++i)
        if (oElementTags.GetKeyAt(i)->BeginsBy(sPrefix) && IsElementValid(*oElementTags.GetAt(i))) aScratchElements.Add(*oElementTags.GetAt(i));
    const HUDObjectTable<HUDAction>::TagTable &oActionTags = oActions.GetTagTable();
    for (uint32_t i = 0; i < oActionTags.GetCount(); ++i)
        if (oActionTags.GetKeyAt(i)->BeginsBy(sPrefix) && IsActionValid(*oActionTags.GetAt(i))) aScratchActions.Add(*oActionTags.GetAt(i));
    const HUDObjectTable<HUDTimer>::TagTable &oTimerTags = oTimers.GetTagTable();
    for (uint32_t i = 0; i < oTimerTags.GetCount(); ++i)
        if (oTimerTags.GetKeyAt(i)->BeginsBy(sPrefix) && IsTimerValid(*oTimerTags.GetAt(i))) aScratchTimers.Add(*oTimerTags.GetAt(i));

    // The instance's top-level components leave the top-level list in one pass: destroying them one
    // by one would search the list for each.
    if (aScratchElements.GetCount() > 1 && aTopLevel.GetCount())
    {
        // A sorted copy of the pointers allows a binary search for each top-level entry, while the
        // scratch list keeps its own order for the destruction below.
        std::vector<const HUDElement *> aGoing(aScratchElements.GetData(), aScratchElements.GetData() + aScratchElements.GetCount());
        std::sort(aGoing.begin(), aGoing.end());
        // j is where the next kept entry goes, so the list closes up in place and the z-order of
        // the rest is preserved. With x and y going, [A, x, B, y] becomes [A, B] with j = 2, and
        // the last two entries are cut. The components themselves still exist at this point.
        uint32_t j = 0;
        for (uint32_t i = 0; i < aTopLevel.GetCount(); ++i)
            if (!std::binary_search(aGoing.begin(), aGoing.end(), aTopLevel[i])) aTopLevel[j++] = aTopLevel[i];
        // Cuts the leftover tail in one call, and is skipped when no entry was dropped.
        if (j < aTopLevel.GetCount()) aTopLevel.RemoveAt(j, aTopLevel.GetCount() - j);
    }

    // Last first. A component its container has taken along is no longer valid and is skipped.
    while (aScratchElements.GetCount()) { HUDElement *p = aScratchElements.GetLast(); aScratchElements.RemoveLast(); DestroyElement(p); }
    // Each pointer is taken off the list before its object is destroyed, so the list never holds a
    // destroyed one and the loop always gets shorter. Components go first, then actions, then
    // timers.
    while (aScratchActions.GetCount())  { HUDAction *p = aScratchActions.GetLast(); aScratchActions.RemoveLast(); DestroyAction(p); }
    while (aScratchTimers.GetCount())   { HUDTimer *p = aScratchTimers.GetLast(); aScratchTimers.RemoveLast(); DestroyTimer(p); }
}

}} // namespace Corvane::EngineCore
