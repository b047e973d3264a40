// The template file: resource header, then the general, element, action and timer sections.
// Older versions are read field by field with the defaults of the fields they lack; a newer file is
// read as the current version and each section's end skips the rest.
#include "EngineCore/HighLevel/Hud/HUDTemplate.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

namespace Corvane { namespace EngineCore {

typedef HUDTemplate::ElementDesc ElementDesc;

// Reads of one load, each bounded by the end of the innermost open section. A value that would
// run past it is not read: the record it belongs to is overrun, and the section ends there.
class HUDTemplate::Reader
{
public:
                // Keeps references to the file and the name, so both must outlive the reader. Load
                // caps the version at kFileVersion beforehand, which is why the version tests need
                // no upper bound.
                Reader          ( File &f, uint8_t v, const String &sResource ) : oFile(f), iVersion(v), sName(sResource) { }

    // An overrun lasts until the next BeginSection: after the first value that does not fit, later
    // reads give zero or an empty string and leave the file where it is. A record can therefore be
    // read straight through and tested once at its end. With 3 bytes left a U32 fails, and so does
    // a U8 after it, although a byte is there.
    bool        Has             ( uint32_t n )                      { if (!bOverrun && oFile.GetReadBytesLeft() < n) bOverrun = true; return !bOverrun; }
    uint8_t     U8              ( )                                 { unsigned char v = 0; if (Has(1)) oFile >> v; return v; }
    uint16_t    U16             ( )                                 { unsigned short v = 0; if (Has(2)) oFile >> v; return v; }
    // Takes the same two bytes as signed: 0xFFF6 is read as 65526 and becomes -10.
    int16_t     I16             ( )                                 { return int16_t(U16()); }
    uint32_t    U32             ( )                                 { unsigned int v = 0; if (Has(4)) oFile >> v; return v; }
    float       F32             ( )                                 { float v = 0.0f; if (Has(4)) oFile >> v; return v; }
    // x is read in a statement of its own because C++ does not fix the order in which arguments
    // are evaluated. Two F32 calls inside the constructor call could swap x and y.
    Vector2     Vec2            ( )                                 { const float x = F32(); return Vector2(x, F32()); }
    GFXColor    Color           ( )                                 { GFXColor c; c.SetR8G8B8A8(U32()); return c; }
    void        Str             ( String &s );                      // refused when longer than what is left

    // Section bounds: a section must lie inside the file (one that does not: the file is cut short)
    bool        BeginSection    ( )                                 { bOverrun = false; return oFile.TryBeginReadSection(); }
    // Goes to the end of the section wherever reading stopped, so the next one starts in the right
    // place. The overrun flag is left alone, since the loaders still test it afterwards for their
    // result.
    void        EndSection      ( )                                 { oFile.EndReadSection(); }
    bool        Overrun         ( ) const                           { return bOverrun; }
    void        Corrupted       ( );                                // logged once per load

    File       &oFile;
    const uint8_t iVersion;
    const String &sName;

private:
    bool        bOverrun        = false;
    bool        bLogged         = false;
};

// A string is stored as a 32-bit length followed by that many bytes, so even an empty one takes 4
// bytes. The minimum record sizes used by the loaders count on this.
void HUDTemplate::Reader::Str( String &s )
{
    // AddData appends, and LoadActions reads line after line into the same string, so the old text
    // has to go first. It also leaves the string empty when the read fails.
    s.Empty();
    const uint32_t n = U32();
    // A length that could not be read is 0 and ends here too. A length beyond the section's end
    // sets the overrun before anything is allocated or copied.
    if (n == 0 || !Has(n)) return;
    // Copies straight from the file's buffer, which does not advance the file. Forward must follow
    // with the same n, or the next value would be read out of this text.
    s.AddData(n, reinterpret_cast<const char *>(oFile.GetStream().GetData(oFile.GetOffset())));
    oFile.Forward(n);
}

void HUDTemplate::Reader::Corrupted( )
{
    if (bLogged) return;
    bLogged = true;
    Log::WarningF(3, "Trying to load corrupted resource file '%s'", sName.GetSafeBuffer());
}

namespace {

// Must match the number of section loaders that Load calls and of section writers that Save calls.
constexpr uint8_t kSectionCount = 4;                                // general, elements, actions, timers

// The smallest element record of a version: tag and parent empty, no resource, a kind without part.
uint32_t MinElementRecord( uint8_t v )
{
    // Adds up tag, kind, parent tag, flags, position, size, rotation, the reserved float, four
    // single bytes, three colours and the image name: 57 bytes. Empty strings count as their
    // 4-byte length. The additions below bring versions 11 and 12 to 97 bytes. The result must not
    // exceed the true minimum, or LoadElements would reserve too few places.
    uint32_t n = 4 + 1 + 4 + 4 + 8 + 8 + 4 + 4 + 1 + 1 + 1 + 1 + 12 + 4;
    if (v >= 2)  n += 16;                                           // the four event tags
    if (v >= 4)  n += 4;                                            // round rectangle factor
    if (v >= 5)  n += 1;                                            // origin
    if (v >= 7)  n += 1;                                            // blend mode
    if (v >= 11) n += 18;                                           // background image mapping
    return n;
}

// Each text takes one string, the name as it is stored in the file. Pixel maps fall to the
// default, so a further slot type needs a case of its own here.
const char *WarningOf( Resource::Type e )
{
    switch (e)
    {
    case Resource::kTypeTexture:    return "Could not load texture : '%s'";
    case Resource::kTypeFont:       return "Could not load font : '%s'";
    case Resource::kTypeMovie:      return "Could not load movie : '%s'";
    case Resource::kTypeRenderMap:  return "Could not load rendermap : '%s'";
    default:                        return "Could not load pixelmap : '%s'";
    }
}

// The whole skeleton first: every section must lie inside the file, so that a file cut short
// fails before anything is added to the tables.
bool SectionsFit( File &f, uint32_t iCount )
{
    // Opening and closing a section moves the file on to the next one without reading the content.
    // The start is restored whatever the result, because Load begins reading the general section
    // from there.
    const uint32_t iStart = f.GetOffset();
    bool bFit = true;
    for (uint32_t i = 0; i < iCount && bFit; ++i)
    {
        bFit = f.TryBeginReadSection();
        if (bFit) f.EndReadSection();
    }
    f.Goto(iStart);
    return bFit;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Loading

bool HUDTemplate::Reload( )
{
    // Load adds to what is there, so without this step reloaded components would come in under
    // tags with "0" added, and existing actions and timers would win over those in the file. The
    // tables are emptied before the file is opened, so a load that fails leaves them empty.
    RemoveAllElements();
    RemoveAllActions();
    RemoveAllTimers();
    return Load();
}

bool HUDTemplate::Load( )
{
    File oFile;
    uint8_t iVersion = 0;
    if (!OpenForLoadAndCheckHeader(oFile, iVersion, kFileVersion))
    {
        oFile.Close();
        return false;
    }
    if (oFile.HasReadError() || !SectionsFit(oFile, kSectionCount))
    {
        Log::WarningF(3, "Trying to load corrupted resource file '%s'", sName.GetSafeBuffer());
        oFile.Close();
        return false;
    }
    Reader r(oFile, iVersion > kFileVersion ? kFileVersion : iVersion, sName);
    // Sections are told apart by their position alone, so these calls must keep the order in which
    // Save writes them.
    LoadGeneralAttributes(r);
    LoadElements(r);
    LoadActions(r);
    LoadTimers(r);
    // Has to wait until the components are in the table, since a parent may be stored after its
    // child.
    ClearParentCycles();
    oFile.Close();
    return true;
}

bool HUDTemplate::LoadGeneralAttributes( Reader &r )
{
    if (!r.BeginSection()) return false;
    String s;
    // Read into a local string, so that a damaged section leaves the present initial action as it
    // was.
    r.Str(s);
    if (r.Overrun()) r.Corrupted();
    else sInitialAction = s;
    r.EndSection();
    return !r.Overrun();
}

bool HUDTemplate::LoadElements( Reader &r )
{
    if (!r.BeginSection()) return false;
    uint32_t iCount = r.U32();
    // The stored count may be anything, so the reservation is limited to what the remaining bytes
    // could hold. With 970 bytes left in a version 12 section, a count of one million reserves 10
    // places. The count itself is not lowered: the loop ends when a record overruns.
    const uint32_t iMax = r.oFile.GetReadBytesLeft() / MinElementRecord(r.iVersion);
    oElements.Reserve(iCount < iMax ? iCount : iMax);
    for (uint32_t i = 0; i < iCount && !r.Overrun(); ++i)
    {
        String sTag;
        r.Str(sTag);
        // The kind is read ahead of the other fields because the constructor needs it and
        // ReadElement branches on it. When memory runs out, the components already added stay.
        ElementDesc *p = Memory::New<ElementDesc>(r.U8());
        if (p == nullptr) break;
        if (!ReadElement(r, *p))
        {
            // The description is not in the table yet, so it must be deleted here. Its destructor
            // also releases the resources the partial read has set.
            Memory::Delete(p);
            break;
        }
        // An empty or used tag takes "0"s until it is free; a bounded number of them, since each
        // try costs a longer tag
        uint32_t iTry = 0;
        while (!AddElement(sTag, p) && iTry++ < kMaxTagSuffixes) sTag += '0';
        // The counter goes past 64 only when the last try has failed as well: the stored tag and
        // 64 longer ones make 65 tries. Success on the last one leaves it at exactly 64, and the
        // table then owns the description.
        if (iTry > kMaxTagSuffixes)
        {
            Memory::Delete(p);
            r.Corrupted();
        }
    }
    if (r.Overrun()) r.Corrupted();
    r.EndSection();
    return !r.Overrun();
}

void HUDTemplate::ReadResource( Reader &r, ElementDesc &o, ElementDesc::ResourceSlot e )
{
    String sStored;
    r.Str(sStored);
    // An empty name is how an empty slot is stored, so it passes without a warning.
    if (sStored.IsEmpty() || r.Overrun()) return;
    const Type eType = ElementDesc::GetSlotType(e);
    ResourceFactory *pFactory = GetFactory();
    Resource *p = pFactory ? pFactory->GetResource(eType, Kernel::GetInstance()->GetPackName() + sStored) : nullptr;
    // A name can lead to a resource of another type. The reference just obtained is given back,
    // and the slot is then handled as if nothing had been found.
    if (p && p->GetType() != eType)
    {
        p->Release();
        p = nullptr;
    }
    if (p == nullptr)
    {
        // A resource that cannot be loaded costs a warning, not the component. Its name has
        // already been read, so reading goes on at the next field with the slot left null.
        Log::WarningF(3, WarningOf(eType), sStored.GetSafeBuffer());
        return;
    }
    // The slot must take its reference before the local one is released, or a resource held by
    // nobody else could be destroyed in between.
    o.SetResource(e, p);
    p->Release();                                                   // the description holds its own
}

bool HUDTemplate::ReadElement( Reader &r, ElementDesc &o )
{
    typedef ElementDesc D;
    const uint8_t v = r.iVersion;
    // The order of these reads is the file format. Fields of later versions can stand in the
    // middle of the record, so each version test sits where its field is stored; moving one shifts
    // every value after it.
    r.Str(o.sParentTag);
    o.iFlags = r.U32();
    if (v >= 5) o.iOrigin = r.U8();
    o.vPosition = r.Vec2();
    o.vSize = r.Vec2();
    o.fRotation = r.F32();
    r.F32();                                                        // reserved
    o.iOpacity = r.U8();
    o.iFillMode = r.U8();
    if (v >= 7) o.iBlendMode = r.U8();
    o.iShapeType = r.U8();
    o.iZOrder = r.U8();
    o.fShapeRoundRectangleFactor = v >= 4 ? r.F32() : 0.05f;
    o.oBackgroundColor = r.Color();
    o.oForegroundColor = r.Color();
    o.oBorderColor = r.Color();
    ReadResource(r, o, D::kSlotBackgroundImage);
    if (v >= 11)
    {
        o.vBackgroundImageOffset = r.Vec2();
        o.vBackgroundImageScale = r.Vec2();
        o.iBackgroundImageWrapU = r.U8();
        o.iBackgroundImageWrapV = r.U8();
    }
    else
    {
        o.vBackgroundImageOffset = Vector2(0.0f, 0.0f);
        o.vBackgroundImageScale = Vector2(1.0f, 1.0f);
        o.iBackgroundImageWrapU = o.iBackgroundImageWrapV = 1;
    }
    if (v >= 2)
    {
        r.Str(o.sOnGainFocusAction);
        r.Str(o.sOnLoseFocusAction);
        r.Str(o.sOnMouseEnterAction);
        r.Str(o.sOnMouseLeaveAction);
    }

    // The common part ends here. For a kind without a case the next byte already belongs to the
    // following record, so a case added here needs its twin in WriteElement, with the same fields
    // in the same order.
    switch (o.iType)
    {
    case HUDElement::kComponentTypeButton:
        r.Str(o.sButtonText);
        o.fButtonTextHeight = r.F32();
        o.fButtonTextLetterSpacing = r.F32();
        o.fButtonTextLineSpacing = v >= 8 ? r.F32() : 0.05f;
        o.iButtonTextCase = r.U8();
        // The two tests change the length of this run of bytes: version 10 stores case and both
        // alignments in three bytes, version 11 adds the encoding for four, and version 12 the
        // direction for five.
        if (v >= 11) o.iButtonTextEncoding = r.U8();
        if (v >= 12) o.iButtonTextDirection = r.U8();
        o.iButtonTextHAlign = r.U8();
        o.iButtonTextVAlign = r.U8();
        if (v >= 1) ReadResource(r, o, D::kSlotButtonFont);
        if (v >= 3) r.Str(o.sButtonOnClickAction);
        if (v >= 1) r.Str(o.sButtonOnClickedAction);
        break;

    case HUDElement::kComponentTypeList:
        o.iListFlags = r.U8();
        o.fListTextHeight = r.F32();
        o.fListTextLetterSpacing = r.F32();
        o.fListTextLineSpacing = v >= 8 ? r.F32() : 0.05f;
        o.iListTextCase = r.U8();
        if (v >= 11) o.iListTextEncoding = r.U8();
        if (v >= 12) o.iListTextDirection = r.U8();
        o.fListTextLeftMargin = r.F32();
        o.fListTextRightMargin = r.F32();
        ReadResource(r, o, D::kSlotListFont);
        r.Str(o.sListOnSelectionChangedAction);
        o.fListItemsHeight = r.F32();
        // From version 6 the list part carries ten image names and seven colours here, at least 68
        // bytes even when no image is set.
        if (v >= 6)
        {
            ReadResource(r, o, D::kSlotListItemsBackgroundImage);
            ReadResource(r, o, D::kSlotListItemsBackgroundImageSelected);
            o.oListItemsBackgroundColorOdd = r.Color();
            o.oListItemsBackgroundColorEven = r.Color();
            o.oListItemsBackgroundColorSelected = r.Color();
            o.oListItemsForegroundColorSelected = r.Color();
            o.oListScrollBarBackgroundColor = r.Color();
            o.oListScrollBarForegroundColor = r.Color();
            o.oListScrollBarArrowColor = r.Color();
            ReadResource(r, o, D::kSlotListScrollBarArrowTopImage);
            ReadResource(r, o, D::kSlotListScrollBarArrowBottomImage);
            ReadResource(r, o, D::kSlotListScrollBarBackgroundTopImage);
            ReadResource(r, o, D::kSlotListScrollBarBackgroundMiddleImage);
            ReadResource(r, o, D::kSlotListScrollBarBackgroundBottomImage);
            ReadResource(r, o, D::kSlotListScrollBarForegroundTopImage);
            ReadResource(r, o, D::kSlotListScrollBarForegroundMiddleImage);
            ReadResource(r, o, D::kSlotListScrollBarForegroundBottomImage);
        }
        else
        {
            o.oListItemsBackgroundColorOdd.SetR8G8B8A8(0x444444CC);
            o.oListItemsBackgroundColorEven.SetR8G8B8A8(0x444444CC);
            o.oListItemsBackgroundColorSelected.SetR8G8B8A8(0x444444FF);
            o.oListItemsForegroundColorSelected.SetR8G8B8A8(0xFFFF00FF);
            o.oListScrollBarBackgroundColor.SetR8G8B8A8(0x000000FF);
            o.oListScrollBarForegroundColor.SetR8G8B8A8(0x666666FF);
            o.oListScrollBarArrowColor.SetR8G8B8A8(0x555555FF);
        }
        o.fListVScrollBarWidth = v >= 10 ? r.F32() : 0.05f;
        o.fListVScrollBarArrowsHeight = v >= 10 ? r.F32() : 0.05f;
        break;

    case HUDElement::kComponentTypeLabel:
        r.Str(o.sLabelText);
        o.fLabelTextHeight = r.F32();
        o.fLabelTextLetterSpacing = r.F32();
        o.fLabelTextLineSpacing = v >= 8 ? r.F32() : 0.05f;
        o.iLabelTextCase = r.U8();
        if (v >= 11) o.iLabelTextEncoding = r.U8();
        if (v >= 12) o.iLabelTextDirection = r.U8();
        o.iLabelTextHAlign = r.U8();
        o.iLabelTextVAlign = r.U8();
        if (v >= 1) ReadResource(r, o, D::kSlotLabelFont);
        break;

    case HUDElement::kComponentTypeEdit:
        // Stands before the text in the file, so it must be read first; otherwise this byte would
        // be taken as part of the text's length.
        if (v >= 12) o.iEditFlags = r.U8();
        r.Str(o.sEditText);
        o.fEditTextHeight = r.F32();
        o.fEditTextLetterSpacing = r.F32();
        o.fEditTextLineSpacing = v >= 8 ? r.F32() : 0.05f;
        o.iEditTextCase = r.U8();
        if (v >= 11) o.iEditTextEncoding = r.U8();
        if (v >= 12) o.iEditTextDirection = r.U8();
        o.iEditTextHAlign = r.U8();
        o.iEditTextVAlign = r.U8();
        if (v >= 1) ReadResource(r, o, D::kSlotEditFont);
        if (v >= 1) r.Str(o.sEditOnChangedAction);
        break;

    case HUDElement::kComponentTypeMovie:
        ReadResource(r, o, D::kSlotMovieClip);
        break;

    case HUDElement::kComponentTypeProgress:
        o.iProgressValue = r.U8();
        o.iProgressType = r.U8();
        break;

    case HUDElement::kComponentTypeSlider:
        o.iSliderType = r.U8();
        // The range comes before the value, unlike the order in which the fields are declared. The
        // three have the same size, so a swap would load without an overrun and merely mix up the
        // numbers.
        o.iSliderRangeMin = r.I16();
        o.iSliderRangeMax = r.I16();
        o.iSliderValue = r.I16();
        r.Str(o.sSliderOnChangedAction);
        ReadResource(r, o, D::kSlotSliderThumbImage);
        break;

    case HUDElement::kComponentTypeRenderMap:
        ReadResource(r, o, D::kSlotRenderMap);
        break;

    case HUDElement::kComponentTypePixelMap:
        ReadResource(r, o, D::kSlotPixelMap);
        break;

    case HUDElement::kComponentTypeCheck:
        if (v >= 12) o.iCheckFlags = r.U8();
        r.Str(o.sCheckText);
        o.fCheckTextHeight = r.F32();
        o.fCheckTextLetterSpacing = r.F32();
        o.fCheckTextLineSpacing = v >= 8 ? r.F32() : 0.05f;
        o.iCheckTextCase = r.U8();
        if (v >= 11) o.iCheckTextEncoding = r.U8();
        if (v >= 12) o.iCheckTextDirection = r.U8();
        o.iCheckTextHAlign = r.U8();
        o.iCheckTextVAlign = r.U8();
        ReadResource(r, o, D::kSlotCheckFont);
        r.Str(o.sCheckOnCheckedAction);
        r.Str(o.sCheckOnUncheckedAction);
        ReadResource(r, o, D::kSlotCheckCheckedIcon);
        ReadResource(r, o, D::kSlotCheckUncheckedIcon);
        break;

    default:                                                        // container, picture and the rest: no part
        break;
    }
    // One test covers the whole record, because nothing is read after an overrun.
    return !r.Overrun();
}

// Records whose tag is empty or already used are read whole and skipped.
bool HUDTemplate::LoadActions( Reader &r )
{
    if (!r.BeginSection()) return false;
    const uint32_t iCount = r.U16();
    // Tag length 4, line count 2 and note length 4 make 10 bytes; without the note it is 6. With
    // 100 bytes left, a version 9 section reserves at most 10 places, whatever its count says.
    const uint32_t iMin = r.iVersion >= 9 ? 10 : 6;
    const uint32_t iMax = r.oFile.GetReadBytesLeft() / iMin;
    oActions.Reserve(iCount < iMax ? iCount : iMax);
    Array<String, 0> aLines;
    for (uint32_t i = 0; i < iCount && !r.Overrun(); ++i)
    {
        String sTag, sNote, sLine;
        r.Str(sTag);
        const uint32_t iLines = r.U16();
        // One array serves the whole section, so the lines of the previous action must go before
        // this one's are added.
        aLines.RemoveAll(false);
        // A line takes at least the 4 bytes of its length, which bounds the reservation when the
        // line count is wrong.
        const uint32_t iMaxLines = r.oFile.GetReadBytesLeft() / 4;
        aLines.Reserve(iLines < iMaxLines ? iLines : iMaxLines);
        for (uint32_t k = 0; k < iLines && !r.Overrun(); ++k)
        {
            r.Str(sLine);
            if (!sLine.IsEmpty()) aLines.Add(sLine);
        }
        if (r.iVersion >= 9) r.Str(sNote);
        // Tested before the action is created, so one that was cut off midway does not enter the
        // table.
        if (r.Overrun()) break;
        ActionDesc *p = CreateAction(sTag);
        // The record has been read to its end, so skipping it leaves the file at the next one.
        // Components with a used tag are renamed instead.
        if (p == nullptr) continue;
        p->aLines.Copy(aLines);
        p->sNote = sNote;
    }
    if (r.Overrun()) r.Corrupted();
    r.EndSection();
    return !r.Overrun();
}

bool HUDTemplate::LoadTimers( Reader &r )
{
    if (!r.BeginSection()) return false;
    const uint32_t iCount = r.U16();
    // A timer takes at least 12 bytes: tag length, period and action tag length, 4 bytes each.
    const uint32_t iMax = r.oFile.GetReadBytesLeft() / 12;
    oTimers.Reserve(iCount < iMax ? iCount : iMax);
    for (uint32_t i = 0; i < iCount && !r.Overrun(); ++i)
    {
        String sTag, sOnTick;
        r.Str(sTag);
        const uint32_t iPeriod = r.U32();
        r.Str(sOnTick);
        if (r.Overrun()) break;
        TimerDesc *p = CreateTimer(sTag);
        if (p == nullptr) continue;
        p->iPeriod = iPeriod;
        p->sOnTickAction = sOnTick;
    }
    if (r.Overrun()) r.Corrupted();
    r.EndSection();
    return !r.Overrun();
}

// Parent tags come from the file and may form cycles. Each description's parent chain is walked
// once; a chain that meets itself is opened at the description whose parent closes it.
void HUDTemplate::ClearParentCycles( )
{
    const uint32_t n = oElements.GetCount();
    Array<uint32_t, 0> aStamp;                                      // 0: not walked; else the walk that reached it
    if (n == 0 || !aStamp.Reserve(n)) return;
    for (uint32_t i = 0; i < n; ++i) aStamp.Add(0);
    for (uint32_t iStart = 0; iStart < n; ++iStart)
    {
        // Walks are numbered from 1 so that 0 can mean not walked. The number tells a description
        // met earlier on this walk, which is a cycle, from one reached by an earlier walk, which
        // is not.
        const uint32_t iWalk = iStart + 1;
        uint32_t i = iStart;
        // Also stops at a description stamped by an earlier walk, which has already followed the
        // chain from there. Each description is stamped once, so the work grows with their number
        // and not with the depth of the chains.
        while (aStamp[i] == 0)
        {
            aStamp[i] = iWalk;
            ElementDesc *p = *oElements.GetAt(i);
            uint32_t iParent;
            // A chain ends at a top-level description or at a parent tag that is not in the table.
            // Such a tag is left alone here; SaveElements clears it if it still names nothing.
            if (p->sParentTag.IsEmpty() || !oElements.GetIndex(p->sParentTag, iParent)) break;
            // With a under b, b under c and c under a, the walk from a stamps all three with 1. At
            // c it finds its parent a stamped 1, so c loses its parent and a, b, c remain as a
            // chain. A description that is its own parent is caught in the first step.
            if (aStamp[iParent] == iWalk)
            {
                Log::WarningF(3, "Parent of component '%s' forms a cycle in '%s'", oElements.GetKeyAt(i)->GetSafeBuffer(), sName.GetSafeBuffer());
                // The tag the description is stored under does not change, so the indices and the
                // stamps stay valid for the walks that follow.
                p->sParentTag.Empty();
                break;
            }
            i = iParent;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Saving

bool HUDTemplate::Save( )
{
    // The counts of actions, timers and lines are 16-bit: a template beyond them is refused whole
    bool bTooMany = oActions.GetCount() > kMaxFileEntries || oTimers.GetCount() > kMaxFileEntries;
    // Runs before the file is opened for writing, so a refusal leaves the file on disk as it was.
    for (uint32_t i = 0; i < oActions.GetCount() && !bTooMany; ++i)
        bTooMany = (*oActions.GetAt(i))->aLines.GetCount() > kMaxFileEntries;
    if (bTooMany)
    {
        Log::WarningF(3, "Could not save hud template '%s' : too many entries", sName.GetSafeBuffer());
        return false;
    }

    File oFile;
    if (!OpenForSaveAndSaveHeader(oFile, kFileVersion)) return false;
    SaveGeneralAttributes(oFile);
    SaveElements(oFile);
    SaveActions(oFile);
    SaveTimers(oFile);
    oFile.Close();
    return true;
}

bool HUDTemplate::SaveGeneralAttributes( File &f )
{
    f.BeginWriteSection();
    f << sInitialAction;
    return f.EndWriteSection();
}

bool HUDTemplate::SaveElements( File &f )
{
    f.BeginWriteSection();
    // Written in 32 bits, as LoadElements reads it. The casts in the save functions choose the
    // width that goes into the file, so they must agree with the Reader call on the other side.
    f << (unsigned int)oElements.GetCount();
    for (uint32_t i = 0; i < oElements.GetCount(); ++i)
    {
        // Not const, because saving can change the template: a parent tag that names nothing is
        // emptied in memory as well, so that memory and file agree afterwards. No table key is
        // touched, so the indices of this loop hold.
        ElementDesc *p = *oElements.GetAt(i);
        // A parent removed on its own leaves its children a tag that names nothing: cleared here
        if (!p->sParentTag.IsEmpty() && !oElements.Contains(p->sParentTag)) p->sParentTag.Empty();
        f << *oElements.GetKeyAt(i) << (unsigned char)p->iType;
        WriteElement(f, *p);
    }
    return f.EndWriteSection();
}

void HUDTemplate::WriteElement( File &f, const ElementDesc &o )
{
    typedef ElementDesc D;
    // A slot is stored as the name of its resource. A null slot becomes an empty string, which
    // ReadResource takes as no resource.
    auto Ref = [&]( D::ResourceSlot e ) { const Resource *p = o.GetResource(e); f << (p ? p->GetName() : String()); };
    auto U8 = [&]( uint8_t v ) { f << (unsigned char)v; };
    auto I16 = [&]( int16_t v ) { f << (short)v; };
    f << o.sParentTag << (unsigned int)o.iFlags;
    U8(o.iOrigin);
    // The last value fills the reserved place that ReadElement reads and drops. It must stay a
    // float literal: 0.0 would be a double and would not match the 4 bytes read there.
    f << o.vPosition << o.vSize << o.fRotation << 0.0f;
    U8(o.iOpacity); U8(o.iFillMode); U8(o.iBlendMode); U8(o.iShapeType); U8(o.iZOrder);
    f << o.fShapeRoundRectangleFactor << o.oBackgroundColor << o.oForegroundColor << o.oBorderColor;
    Ref(D::kSlotBackgroundImage);
    f << o.vBackgroundImageOffset << o.vBackgroundImageScale;
    U8(o.iBackgroundImageWrapU); U8(o.iBackgroundImageWrapV);
    f << o.sOnGainFocusAction << o.sOnLoseFocusAction << o.sOnMouseEnterAction << o.sOnMouseLeaveAction;

    // No version tests are needed, since a file is saved as kFileVersion whatever version it was
    // loaded from. Each case must write what the version 12 path of ReadElement reads.
    switch (o.iType)
    {
    case HUDElement::kComponentTypeButton:
        f << o.sButtonText << o.fButtonTextHeight << o.fButtonTextLetterSpacing << o.fButtonTextLineSpacing;
        U8(o.iButtonTextCase); U8(o.iButtonTextEncoding); U8(o.iButtonTextDirection); U8(o.iButtonTextHAlign); U8(o.iButtonTextVAlign);
        Ref(D::kSlotButtonFont);
        f << o.sButtonOnClickAction << o.sButtonOnClickedAction;
        break;

    case HUDElement::kComponentTypeList:
        U8(o.iListFlags);
        f << o.fListTextHeight << o.fListTextLetterSpacing << o.fListTextLineSpacing;
        U8(o.iListTextCase); U8(o.iListTextEncoding); U8(o.iListTextDirection);
        f << o.fListTextLeftMargin << o.fListTextRightMargin;
        Ref(D::kSlotListFont);
        f << o.sListOnSelectionChangedAction << o.fListItemsHeight;
        Ref(D::kSlotListItemsBackgroundImage);
        Ref(D::kSlotListItemsBackgroundImageSelected);
        f << o.oListItemsBackgroundColorOdd << o.oListItemsBackgroundColorEven << o.oListItemsBackgroundColorSelected
          << o.oListItemsForegroundColorSelected << o.oListScrollBarBackgroundColor << o.oListScrollBarForegroundColor
          << o.oListScrollBarArrowColor;
        // Top comes before bottom, as in ReadElement and unlike the slot numbers. All these names
        // are stored alike, so a swap would load without any warning and put the images in the
        // wrong slots.
        Ref(D::kSlotListScrollBarArrowTopImage);
        Ref(D::kSlotListScrollBarArrowBottomImage);
        Ref(D::kSlotListScrollBarBackgroundTopImage);
        Ref(D::kSlotListScrollBarBackgroundMiddleImage);
        Ref(D::kSlotListScrollBarBackgroundBottomImage);
        Ref(D::kSlotListScrollBarForegroundTopImage);
        Ref(D::kSlotListScrollBarForegroundMiddleImage);
        Ref(D::kSlotListScrollBarForegroundBottomImage);
        f << o.fListVScrollBarWidth << o.fListVScrollBarArrowsHeight;
        break;

    case HUDElement::kComponentTypeLabel:
        f << o.sLabelText << o.fLabelTextHeight << o.fLabelTextLetterSpacing << o.fLabelTextLineSpacing;
        U8(o.iLabelTextCase); U8(o.iLabelTextEncoding); U8(o.iLabelTextDirection); U8(o.iLabelTextHAlign); U8(o.iLabelTextVAlign);
        Ref(D::kSlotLabelFont);
        break;

    case HUDElement::kComponentTypeEdit:
        U8(o.iEditFlags);
        f << o.sEditText << o.fEditTextHeight << o.fEditTextLetterSpacing << o.fEditTextLineSpacing;
        U8(o.iEditTextCase); U8(o.iEditTextEncoding); U8(o.iEditTextDirection); U8(o.iEditTextHAlign); U8(o.iEditTextVAlign);
        Ref(D::kSlotEditFont);
        f << o.sEditOnChangedAction;
        break;

    case HUDElement::kComponentTypeMovie:
        Ref(D::kSlotMovieClip);
        break;

    case HUDElement::kComponentTypeProgress:
        U8(o.iProgressValue); U8(o.iProgressType);
        break;

    case HUDElement::kComponentTypeSlider:
        U8(o.iSliderType); I16(o.iSliderRangeMin); I16(o.iSliderRangeMax); I16(o.iSliderValue);
        f << o.sSliderOnChangedAction;
        Ref(D::kSlotSliderThumbImage);
        break;

    case HUDElement::kComponentTypeRenderMap:
        Ref(D::kSlotRenderMap);
        break;

    case HUDElement::kComponentTypePixelMap:
        Ref(D::kSlotPixelMap);
        break;

    case HUDElement::kComponentTypeCheck:
        U8(o.iCheckFlags);
        f << o.sCheckText << o.fCheckTextHeight << o.fCheckTextLetterSpacing << o.fCheckTextLineSpacing;
        U8(o.iCheckTextCase); U8(o.iCheckTextEncoding); U8(o.iCheckTextDirection); U8(o.iCheckTextHAlign); U8(o.iCheckTextVAlign);
        Ref(D::kSlotCheckFont);
        f << o.sCheckOnCheckedAction << o.sCheckOnUncheckedAction;
        Ref(D::kSlotCheckCheckedIcon);
        Ref(D::kSlotCheckUncheckedIcon);
        break;

    // Such a kind has its common part written and nothing more, which is what ReadElement expects.
    default:
        break;
    }
}

bool HUDTemplate::SaveActions( File &f )
{
    f.BeginWriteSection();
    // The cast loses nothing, because Save has already refused larger counts; the same goes for
    // the line counts below and for the timers.
    f << (unsigned short)oActions.GetCount();
    for (uint32_t i = 0; i < oActions.GetCount(); ++i)
    {
        const ActionDesc *p = *oActions.GetAt(i);
        // The line count includes empty lines, and each of them is written. The loader must read
        // as many strings as are counted to find the note, even though it drops the empty ones.
        f << *oActions.GetKeyAt(i) << (unsigned short)p->aLines.GetCount();
        for (uint32_t k = 0; k < p->aLines.GetCount(); ++k) f << p->aLines[k];
        // Written even when empty, since the loader expects a note in each record from version 9
        // on.
        f << p->sNote;
    }
    return f.EndWriteSection();
}

bool HUDTemplate::SaveTimers( File &f )
{
    f.BeginWriteSection();
    f << (unsigned short)oTimers.GetCount();
    for (uint32_t i = 0; i < oTimers.GetCount(); ++i)
    {
        const TimerDesc *p = *oTimers.GetAt(i);
        // The period stands between the two tags, as LoadTimers reads it.
        f << *oTimers.GetKeyAt(i) << (unsigned int)p->iPeriod << p->sOnTickAction;
    }
    return f.EndWriteSection();
}

}} // namespace Corvane::EngineCore
