/*
 * Turns template records into the bytes of a chosen version. Write puts out four sections in a
 * fixed order: initial action, elements, actions, timers. WriteElement gives each element its
 * common fields and then those of its kind. The fields carry no names, so their order and the
 * version checks alone define the layout, and moving one shifts all that follows in its section.
 */
#include "support/HUDTemplateWriter.h"

namespace VelmoTest {

ByteWriter HUDTemplateWriter::Write( const HUDTemplateRecords &o, uint8_t v )
{
    ByteWriter w;
    w.Header("NcX", v);
    w.BeginSection().Str(o.sInitialAction).EndSection();
    w.BeginSection().U32(uint32_t(o.aElements.size()));
    for (const HUDElementRecord &e : o.aElements) WriteElement(w, e, v);
    w.EndSection();
    // Counts of actions, lines and timers are 16 bits wide, that of elements 32, so those three
    // lists must stay at 65535 entries or fewer.
    w.BeginSection().U16(uint16_t(o.aActions.size()));
    for (const HUDActionRecord &a : o.aActions)
    {
        w.Str(a.sTag).U16(uint16_t(a.aLines.size()));
        for (const std::string &s : a.aLines) w.Str(s);
        if (v >= 9) w.Str(a.sNote);
    }
    w.EndSection();
    w.BeginSection().U16(uint16_t(o.aTimers.size()));
    for (const HUDTimerRecord &t : o.aTimers) w.Str(t.sTag).U32(t.iPeriod).Str(t.sOnTick);
    w.EndSection();
    return w;
}

// The version must be the one given in the header, as nothing in the element itself tells which
// fields are present.
void HUDTemplateWriter::WriteElement( ByteWriter &w, const HUDElementRecord &o, uint8_t v )
{
    w.Str(o.sTag).U8(o.iKind).Str(o.sParent).U32(o.iFlags);
    // A field newer than the version is left out altogether, not written as zero: below 5, the
    // position follows the flags directly.
    if (v >= 5) w.U8(o.iOrigin);
    // The reserved float goes out in every version; without it the opacity would land four bytes
    // early.
    w.F32(o.aPosition[0]).F32(o.aPosition[1]).F32(o.aSize[0]).F32(o.aSize[1]).F32(o.fRotation).F32(o.fReserved);
    w.U8(o.iOpacity).U8(o.iFillMode);
    if (v >= 7) w.U8(o.iBlendMode);
    w.U8(o.iShapeType).U8(o.iZOrder);
    if (v >= 4) w.F32(o.fRoundRectangleFactor);
    w.U32(o.aColors[0]).U32(o.aColors[1]).U32(o.aColors[2]).Str(o.sBackgroundImage);
    if (v >= 11)
        w.F32(o.aImageOffset[0]).F32(o.aImageOffset[1]).F32(o.aImageScale[0]).F32(o.aImageScale[1]).U8(o.iWrapU).U8(o.iWrapV);
    // The four events have fixed places, so an unset one still goes out, as an empty string.
    if (v >= 2)
        for (const std::string &s : o.aEvents) w.Str(s);

    // Text, height, spacings, case, encoding, direction (and the alignments when bAligned)
    auto Text = [&]( bool bAligned )
    {
        // Shared by button, label, edit and check. A version 0 text has neither line spacing,
        // encoding nor direction; version 8 adds the first, 11 the second and 12 the third.
        w.Str(o.sText).F32(o.fTextHeight).F32(o.fLetterSpacing);
        if (v >= 8) w.F32(o.fLineSpacing);
        w.U8(o.iCase);
        if (v >= 11) w.U8(o.iEncoding);
        if (v >= 12) w.U8(o.iDirection);
        if (bAligned) w.U8(o.iHAlign).U8(o.iVAlign);
    };
    switch (o.iKind)
    {
    case 2:                                                         // button
        Text(true);
        if (v >= 1) w.Str(o.sFont);
        // The first action came later than the second but stands before it: versions 1 and 2 hold
        // only aKindActions[1], and version 0 ends after the alignments.
        if (v >= 3) w.Str(o.aKindActions[0]);
        if (v >= 1) w.Str(o.aKindActions[1]);
        break;
    case 3:                                                         // list: no text, no alignments
        // The run from height to direction is the same as in Text, but flags come before it in
        // every version and margins after it.
        w.U8(o.iKindFlags).F32(o.fTextHeight).F32(o.fLetterSpacing);
        if (v >= 8) w.F32(o.fLineSpacing);
        w.U8(o.iCase);
        if (v >= 11) w.U8(o.iEncoding);
        if (v >= 12) w.U8(o.iDirection);
        w.F32(o.fLeftMargin).F32(o.fRightMargin).Str(o.sFont).Str(o.aKindActions[0]).F32(o.fItemsHeight);
        if (v >= 6)
        {
            w.Str(o.sItemsImage).Str(o.sItemsImageSelected);
            // Seven colours come first, then the eight scroll bar images, in the order of the
            // record's arrays.
            for (uint32_t c : o.aListColors) w.U32(c);
            for (const std::string &s : o.aScrollImages) w.Str(s);
        }
        if (v >= 10) w.F32(o.fScrollBarWidth).F32(o.fArrowsHeight);
        break;
    case 4:                                                         // label
        Text(true);
        if (v >= 1) w.Str(o.sFont);
        break;
    case 6:                                                         // edit
        // Unlike the list, whose flags are in every version, edit and check have them only from
        // 12, ahead of the text.
        if (v >= 12) w.U8(o.iKindFlags);
        Text(true);
        if (v >= 1) w.Str(o.sFont).Str(o.aKindActions[0]);
        break;
    case 7: case 12: case 14:                                       // movie, render map, pixel map
        w.Str(o.sResource);
        break;
    case 8:                                                         // progress
        w.U8(o.iValue).U8(o.iSubType);
        break;
    case 11:                                                        // slider
        // The range and the value are signed 16-bit numbers, so a slider can run from -100 to 100.
        w.U8(o.iSubType).I16(o.iRangeMin).I16(o.iRangeMax).I16(o.iSliderValue).Str(o.aKindActions[0]).Str(o.sResource);
        break;
    case 15:                                                        // check
        if (v >= 12) w.U8(o.iKindFlags);
        Text(true);
        // These five strings have no version check, so a check element holds them even in version
        // 0.
        w.Str(o.sFont).Str(o.aKindActions[0]).Str(o.aKindActions[1]).Str(o.aIcons[0]).Str(o.aIcons[1]);
        break;
    // Any other kind ends with the common fields.
    default:
        break;
    }
}

} // namespace VelmoTest
